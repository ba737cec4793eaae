#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

class Executor;
namespace ligneVenteHopital {
struct Versement;
}

// One occupied bed as the room detail hands it to the inpatient file.
struct LitSejour {
  QString codeLit, codeChambre;
  double tarifJournalier = 0;
  QString idPatient, nomPatient, iuHospital;
};

// What the file computes of the stay: lodging since admission, bill lines, payments.
struct ChiffresSejour {
  bool trouve = false;  // the patient row was read and its admission date is a date
  int nbreJours = 0;
  double fraisHebergement = 0, totalAPayer = 0, totalPaye = 0, solde = 0;
  QString dateDebut, telephonePatient, deviseFirme;
};

// The care form's fields, as typed.
struct SaisieSoin {
  QString description, prix, quantite, jours, dosage, posologie, heures, forme, dateDebut, infirmier,
      idInfirmier;
};

// The care line an administration starts from.
struct SoinAdministre {
  qint64 id = 0;
  QString description, idPatient, patient, medecin;
  double prixUnitaire = 0;
  int quantite = 0, duree = 0;
};

// A catalogue product offered as a medicine name with its price.
struct ProduitSoin {
  QString produit;
  double pv = 0;
};

struct PaiementSejour {
  QString iu, facture;
  double montant = 0;
};

// The stay of one bed without any widget: its care plan, the day's administrations on the bill,
// payments against the stay and the patient's hospital totals. Every business event is one
// transaction; a refusal throws RefusHopital with the text to show.
namespace sejourHopital {
inline const QString kEnAttente = QStringLiteral("en attente");
inline const QString kAdministre = QStringLiteral("administré");
inline const QString kAjouterFacture = QStringLiteral("Ajouter à la facture");
inline const QString kExterne = QStringLiteral("Externe");
inline const QString kProduitPaiement = QStringLiteral("Paiement frais hospitalisation");

// ---- the file ----
// The bed's live lines of the current stay (not archived by a discharge), in stored order.
Rows soinsDuLit(const QString& codeChambre, const QString& codeLit);
// Lines whose description, posology, dosage or dates hold the text, case ignored.
Rows filtrerSoins(const Rows& soins, const QString& texte);
// "administré" only for a line given today within its treatment dates, else "en attente".
QString statutSoin(const Row& soin, const QDate& aujourdhui);
// Whole days from the admission date to the moment, truncated; none when it is no date.
std::optional<int> joursDepuis(const QString& dateDebut, const QDateTime& moment);
ChiffresSejour infoPatient(const LitSejour& lit, const QDateTime& moment);
ChiffresSejour chiffresSejour(Executor& t, const LitSejour& lit, const QDateTime& moment);

// ---- care lines ----
const QStringList& formesPharmaceutiques();
// The amount fields' names, which start their refusals.
inline const QString kChampPrix = QStringLiteral("Prix unitaire");
inline const QString kChampMontantSoin = QStringLiteral("Montant à payer");
// Unit price: empty is 0, any other refusal of the typed amount throws RefusHopital.
double lirePrix(const QString& texte);
// Quantity or days: 0 when empty or no whole number.
int lireEntier(const QString& texte);
// From the start date when it is one, else from today.
QString dateFin(const QString& dateDebut, int duree, const QDate& aujourdhui);
inline const QString kSortieFaite =
    QStringLiteral("La sortie de ce patient est enregistrée : aucun traitement ne peut plus être ajouté.");
// The new line's id. Throws RefusHopital "Tous les champs sont requis!" for a missing label or
// form, kSortieFaite when the patient's stay is no longer in course, "❌ Échec de l'insertion dans
// soins." when nothing was written.
qint64 ajouterSoin(const LitSejour& lit, const SaisieSoin& s);
// Also wants the start date, posology and dosage.
void modifierSoin(qint64 id, const LitSejour& lit, const SaisieSoin& s);
void supprimerSoin(qint64 id);
// Live products of the branch whose name or category holds the text; every one for an empty text.
QList<ProduitSoin> rechercherProduits(const QString& texte);
// Live staff of the branch, for the nurse picker.
Rows infirmiers();

// ---- administrations and payments ----
// The day's share of a line; a line of 0 days or fewer counts one day.
double fraisJournalier(double prixUnitaire, int quantite, int duree);
// One bill line, the patient's totals and the line marked given today, all or nothing.
// Throws RefusHopital for an empty field or an amount that is no number, ErreurMeruva when the
// patient or the line is gone (nothing then stays written).
void administrer(const SoinAdministre& soin, const QString& iuHospital, const QString& paiement,
                 const QString& montant);
// The payment's amount: empty, 0 or below refused with the reader's reason.
double lireMontantPaiement(const QString& texte);
// Money received against the stay `iuHospital` from the patient of the row (nom, prenom, telephone);
// `iu` is the recording's stamp.
ligneVenteHopital::Versement versementSejour(const QString& produit, const QString& iuHospital,
                                             double montant, const Row& patient, const QString& iu);
// The sale row and the patient's totals, all or nothing.
PaiementSejour payer(const LitSejour& lit, double montant);
// total_hospit (bill lines of the stay) and total_paye_hospit (the stay's payments) written again.
// Gives the number of patient rows changed.
int recalculerTotaux(Executor& t, const QString& idPatient, const QString& iuHospital);

// The firm and branch of the writes and reads, "no" when missing.
QString idm();
QString idSuc();
}  // namespace sejourHopital
