#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>
#include <optional>

#include "profil/jetons_reglage.h"

class QCheckBox;
class QPushButton;
struct ReglagesProfil;

// The owner's section "Reçus et comptabilité": the admin-password gate on basket changes, the
// financial-messaging option of exchange firms and the tithe column of the profit report.
class SectionRecusComptabilite : public QWidget {
  Q_OBJECT
 public:
  // `poserMdpAdmin` hands a new admin password to the identity form's field.
  SectionRecusComptabilite(ReglagesProfil& reglages, std::function<void(const QString&)> poserMdpAdmin,
                           QWidget* parent = nullptr);

  QCoro::Task<> basculerGarde(bool on);
  QCoro::Task<> basculerMessagerie(bool on);
  QCoro::Task<> basculerDime(bool on);
  // The new admin password, or nothing when cancelled.
  QCoro::Task<std::optional<QString>> demanderNouveauMdpAdmin();

 Q_SIGNALS:
  void termine(const QString& cle);  // a handler has ended (tests)

 private:
  ReglagesProfil& _r;
  std::function<void(const QString&)> _poserMdpAdmin;
  JetonsReglage _jetons;
  QCheckBox* _garde = nullptr;
  QCheckBox* _messagerie = nullptr;
  QCheckBox* _dime = nullptr;
  QPushButton* _generer = nullptr;
};
