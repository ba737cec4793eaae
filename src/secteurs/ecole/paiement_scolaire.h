#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>

#include "core/lecteur_nombre.h"
#include "core/types.h"

class EcoleDataService;
class InscriptionEcoleService;

// One school fee payment as the desk takes it: the sale row "PAIEMENT FRAIS" that receipts,
// histories, reports, the parents' portal and the local-network service read, written locally or on
// the firm's server, then the enrolment's paid total and the receipt hand-over. No widget: the cash
// dialog and the mobile-money screen both record through it.
class PaiementScolaire {
 public:
  // The moment a payment is recorded, as its row carries it.
  struct Horodatage {
    QString mois;     // "01".."12"
    QString annee;    // "yyyy"
    QString iu;       // "yyyyMMddHHmmss" and a random tail: the merge key with the server
    QString facture;  // "FS" + 14 digits, never twice on this device
  };

  // What the desk typed or chose; `apprenant` is the register's pupil row.
  struct Saisie {
    Row apprenant;
    QString codeFrais;
    QString libelleFrais;
    double montant = 0;
    QString devise;
    QString date;  // "yyyy-MM-dd"
    QString payePar;
    QString telephone;
    QString modePaiement;
    QString anneeScolaire;
    bool excesConfirme = false;  // the user confirmed paying above what the fee still owes
    // Firm, branch, user name and e-mail as read when "Enregistrer" was pressed.
    QString idm, idSuc, user, email;
  };

  static bool estModeMobileMoney(const QString& mode);
  // The firm's live payment accounts, each once, in the order read; `precedents` when they cannot be
  // read, ["Cash"] when there are none.
  static QStringList modesPaiement(const QStringList& precedents = {QStringLiteral("Cash")});
  static QString nomComplet(const Row& apprenant);
  // A typed payment: nothing at or below zero ("Montant doit être supérieur à 0"), then held to the
  // rules of any amount (a number, cents at most).
  static lecteurNombre::MontantSaisi montantSaisi(const QString& texte);
  // Later than any stamp already given on this device, so two payments of one second differ.
  static Horodatage horodater(const QDateTime& maintenant);

  // The 29 columns (and the confirmed excess, when one was); class and section as resolved by
  // classeEtSection.
  static Row ligneVente(const Saisie& s, const Horodatage& h, const QString& classe, const QString& section);
  // The class and the section a payment of that year belongs to: that year's enrolment when the year
  // is not the current one and it names them, else the pupil's own. Never fails.
  static QCoro::Task<std::pair<QString, QString>> classeEtSection(InscriptionEcoleService& inscriptions,
                                                                  Row apprenant, QString annee);

  // The row and the enrolment's paid total it changes. Locally one transaction: both or neither, the
  // firm's fee ceiling drawn first: above what the fee still owes, for this device or the server,
  // and not confirmed, throws plafonds::Depasse with what is left, nothing written.
  // Online the server takes the row, then the total: when only the total fails, the payment stands
  // and the text to show is given back (empty when all was written). Throws when the row is not.
  static QCoro::Task<QString> ecrireAvecTotal(EcoleDataService& ecole, InscriptionEcoleService& inscriptions,
                                              Row ligne, QString matricule, QString annee);
  // The preferences the receipt screen prints from.
  static void remettreRecu(const QString& facture, const QString& mode, const QString& client,
                           const QString& annee);
  // Starts the parent notice of a recorded payment, not awaited.
  static void lancerNotice(const Saisie& s, const QString& facture, bool enLigne);
  // At opening: what was paid on "FRSC" this year into the pupil row of this firm and branch (local
  // mode only). Logged on failure.
  static QCoro::Task<> rafraichirPaye(EcoleDataService& ecole, QString matricule, QString annee);

  struct Enregistre {
    Row ligne;
    QString avertissement;  // the paid total not written online, to show; empty when it was
  };
  // A cash-like payment: row, paid total, hand-over, daily register. The notice and the sound are
  // the caller's. Throws (nothing recorded) when the row cannot be written.
  static QCoro::Task<Enregistre> enregistrerCaisse(EcoleDataService& ecole,
                                                   InscriptionEcoleService& inscriptions, Saisie s,
                                                   Horodatage h);
};
