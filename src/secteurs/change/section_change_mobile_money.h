#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/serveur_client.h"
#include "profil/jetons_reglage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
struct ReglagesProfil;

// The section "Change et mobile money": the exchange desk's firm-wide rules (owner only) and this
// device's two cash-ledger switches.
class SectionChangeMobileMoney : public QWidget {
  Q_OBJECT
 public:
  SectionChangeMobileMoney(ReglagesProfil& reglages, const QString& role, QWidget* parent = nullptr);

  // Reads the currencies and the four rules (the screen's settings loader runs it).
  QCoro::Task<> chargerReglesChange();
  bool reglesLues() const { return _lues; }
  QCoro::Task<> changerDeviseLocale(QString code);
  QCoro::Task<> basculerRegle(QString cle, bool on);

 Q_SIGNALS:
  void charge();
  void termine(const QString& cle);  // a rule's save has ended or was refused by the gate (tests)

 private:
  QCoro::Task<> enregistrerRegleChange(ChampsFormulaire valeurs, QString libelle, QString cle);
  void construireRegles();

  ReglagesProfil& _r;
  bool _admin;
  JetonsReglage _jetons;
  QString _deviseLocale = QStringLiteral("FC");
  QStringList _devises;
  QHash<QString, bool> _regles;
  bool _lues = false;
  QWidget* _blocRegles = nullptr;
  QVBoxLayout* _placeRegles = nullptr;
  QWidget* _contenuRegles = nullptr;
};
