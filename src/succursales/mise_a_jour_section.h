#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QFrame>
#include <optional>
#include <utility>

#include "succursales/app_update_service.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

// The "Mise à jour" part of the profile: the installed version, a check by hand, the update
// itself and the list of published versions.
class MiseAJourSection : public QFrame {
  Q_OBJECT
 public:
  explicit MiseAJourSection(QWidget* parent = nullptr);

  void _verifier();
  void _mettreAJour();
  void _voirHistorique();
  static QString _fmt(const QDateTime& moment);

  // Tests: the store answers (installed from the store, store variant) in place of the service's.
  static void forcerMagasin(std::optional<std::pair<bool, bool>> reponses);

 private:
  QCoro::Task<> verifier();
  QCoro::Task<> voirHistorique();
  void build();
  void ouvrirHistorique(const QList<VersionDistante>& versions);

  std::optional<AppUpdateService::InfoPaquet> _info;
  bool _enCours = false;
  std::optional<EtatMaj> _etat;
  std::optional<VersionDistante> _distante;
  bool _dejaTelechargee = false;
  bool _installeeParPlay = false;
  bool _modePlay = true;
  QVBoxLayout* _corps = nullptr;
};
