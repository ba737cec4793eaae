#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
struct ReglagesProfil;

// The section "Marge commerciale": reprices every live product of the branch from its purchase
// price, once an administrator's password confirms it.
class SectionMargeCommerciale : public QWidget {
  Q_OBJECT
 public:
  static const QString kMessageInternetSeul;

  // `recharger` reloads the screen's settings after a run.
  SectionMargeCommerciale(ReglagesProfil& reglages, std::function<void()> recharger,
                          QWidget* parent = nullptr);

  void appliquer();
  // The screen's settings were read again.
  void actualiser();

 Q_SIGNALS:
  void termine();  // a run has ended, done or not (tests)

 private:
  QCoro::Task<> confirmer(double marge, QString idm, QString idsuc);
  QDialog* construireConfirmation(double marge, const QString& idm, const QString& idsuc);
  void montrerResultat(int nombre, double marge);

  ReglagesProfil& _r;
  std::function<void()> _recharger;
  QWidget* _carte = nullptr;
  QLabel* _actuelle = nullptr;
  QLineEdit* _champ = nullptr;
  QString _saisie;  // the field's text when the run was asked for
};
