#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// What the desk recorded, as the parent is told about it.
struct AvisPaiementEcole {
  QString matricule;
  QString nomEleve;
  QString devise;
  QString facture;
  QString codeFrais;  // "FRSC" for the pupil's own school fee
  QString libelleFrais;
  double montant = 0;
  QString idm;
  QString idSuc;
  QString anneeScolaire;
  QString telephone;  // as typed at the desk
  QString totFrais;   // the pupil row's tot_frais as text, empty when absent
  bool enLigne = false;
};

// Tells the parent that a fee was paid: a push message through the firm's server and, when the firm
// sends SMS, a text. Never fails towards the caller, which does not wait for it: every outcome is a
// log line.
QCoro::Task<> notifierPaiementParentEcole(AvisPaiementEcole a);
QCoro::Task<> _smsPaiementFraisParent(AvisPaiementEcole a);

namespace notifPaiementEcole {
inline const QString kCheminPush = QStringLiteral("/meruva/mob/api_push.php");
constexpr int kDelaiMs = 20000;
// The digits of a telephone, every other character removed.
QString chiffres(const QString& telephone);
QString messagePush(const QString& nom, double montant, const QString& devise, const QString& quand,
                    double du, double paye);
QString messageSms(const QString& nom, double montant, const QString& devise, const QString& libelle,
                   double total, double paye, double reste);
}  // namespace notifPaiementEcole
