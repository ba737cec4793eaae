#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/erreur.h"
#include "core/types.h"

// What the patient register does for one patient without any widget: a consultation recorded, a
// further payment on it, an admission to a bed. Each business event is one transaction.

// A refusal of what was typed or chosen, shown as is (a database error gets "erreur : " first).
class RefusHopital : public ErreurMeruva {
 public:
  using ErreurMeruva::ErreurMeruva;
};

// The consultation form's values, as typed.
struct SaisieConsultation {
  QString iuPatient, nom, prenom, telephone;
  QString motif, antecedents, symptomes, examensPhysique, examensCliniques, diagnostic, traitement,
      examensComplementaires, observations;
  QString type = QStringLiteral("Ambulatoire");
  QString chambre, lit, jours;
  QString dateProchaine, heureProchaine;
  QString cout, paye;
  QString mode = QStringLiteral("Cash");
  QString medecin, idMedecin;
};

struct ConsultationEnregistree {
  QString iu;       // the consultation, its sale line's iu, barcode and id_produit
  QString facture;  // "FS" + iu
  double cout = 0;
  double paye = 0;
  QString statut;
  bool venteEcrite = false;
};

struct SaisiePaiement {
  QString nom, prenom, consultation, iuPatient;
  double cout = 0;
  QString montant;
  QString mode = QStringLiteral("Cash");
};

struct PaiementEnregistre {
  QString iu, facture;
  double montant = 0;
  double totalPaye = 0;
  QString statut;
};

struct SaisieAdmission {
  QString iuPatient, nom, prenom;
  QString chambre, lit, jours, dateDebut;
};

namespace soinsPatient {
inline const QString kHospitalise = QStringLiteral("Hospitalisé");

// The nine clinical columns a suggestion may come from, in the form's order.
const QStringList& colonnesRecherche();
// The stored values of the column that hold the text, any firm or branch, duplicates kept, in the
// database's order, at most kSuggestionsMax; none for an empty text. A column off the list throws.
inline constexpr int kSuggestionsMax = 50;
QStringList searchInDatabase(const QString& colonne, const QString& texte);
// The same read on the database worker: a keystroke over tens of thousands of consultations.
QCoro::Task<QStringList> chercherSuggestions(QString colonne, QString texte);

// "Non Payé", "Payé" or "Incomplet", compared in cents.
QString statutPaiement(double cout, double paye);
QString entreeHistorique(const QDate& jour, const SaisieConsultation& s, double cout);
// An amount field named `champ`: empty is 0 unless `requis` (then it must be above 0); any other
// refusal of the typed amount throws RefusHopital with its reason.
double lireMontant(const QString& texte, const QString& champ, bool requis = false);
// A number of days: 0 when empty or no whole number.
int lireJours(const QString& texte);

// The doctors, rooms and beds the pickers offer (firm and branch, "no" when missing; live rows).
Rows medecins();
Rows chambres();
// Free beds, of the room when one is given.
Rows litsLibres(const QString& chambre);

// Writes the consultation, the patient's row, the bed when a hospitalised patient gets one, and
// the sale line when something is paid, all or nothing; the bed is first asked of the whole firm.
// Throws RefusHopital for a mandatory field left empty, an amount that is no number or a bed another
// stay holds, here or on another device.
QCoro::Task<ConsultationEnregistree> enregistrerConsultation(SaisieConsultation s);

// The sum of the consultation's live sale lines.
double dejaPaye(const QString& consultation);
// One more sale line and the two totals, drawn on the consultation's cost for the whole firm. Throws
// RefusHopital when the amount is not above 0, passes the cost with what was paid before on any
// device, or the consultation or patient is gone.
QCoro::Task<PaiementEnregistre> payer(SaisiePaiement s);

// Fills the bed with the patient, both rows in one go, once the whole firm gave the bed to this stay;
// throws RefusHopital when a field is missing, the patient is gone or another stay holds the bed, here
// or on another device.
QCoro::Task<> admettre(SaisieAdmission s);

// The receipt hand-over read by the receipt screen and the consultation sheet.
void remettreRecu(const QString& facture, const QString& client, const QString& mode, const QString& iup);
void remettreFiche(const QString& consultation, const QString& client);
}  // namespace soinsPatient
