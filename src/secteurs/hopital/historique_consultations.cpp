/*
 * Reads, searches, soft-deletes and edits rows of the consultations table through free functions
 * that keep no state of their own. The two queries take the firm and branch from the preferences
 * at each call, and a row is live while its status is "0". A search goes in two steps:
 * cleRecherche makes a row's key, then filtrer gives positions in the key list, so the keys must
 * stay in the same order as the rows they came from.
 */
#include "secteurs/hopital/historique_consultations.h"

#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "secteurs/hopital/soins_patient.h"

namespace historiqueConsultations {

Rows charger() {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM consultations WHERE status = ? AND idm=? and id_suc=? ORDER BY id DESC"),
      {QStringLiteral("0"), preference::texte(QStringLiteral("idm")),
       preference::texte(QStringLiteral("idsuc"))});
}

double totalDuJour(const QDate& jour) {
  // The day is matched by equality with its text in the kJourStocke format, so a date_consultation
  // stored in another form is left out of the sum.
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT SUM(montant_paye) as count FROM consultations WHERE status = ? AND idm = ? AND "
                     "id_suc = ? AND date_consultation = ?"),
      {QStringLiteral("0"), preference::texte(QStringLiteral("idm")),
       preference::texte(QStringLiteral("idsuc")), jour.toString(formatsDate::kJourStocke)});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toDouble();
}

QString cleRecherche(const Row& ligne) {
  const QVariant iu = ligne.value(QStringLiteral("iu"));
  // An iu takes the place of the name: a row with iu "AB12" gets the key "ab12", and its nom is
  // then not searched.
  if (!iu.isNull() && !iu.toString().isEmpty()) return iu.toString().toLower();
  return ligne.value(QStringLiteral("nom")).toString().toLower();
}

QList<int> filtrer(const QStringList& cles, const QString& texte) {
  QList<int> rangs;
  rangs.reserve(cles.size());
  for (int i = 0; i < cles.size(); ++i) {
    const QString& c = cles.at(i);
    // contains() is case-sensitive, so the text must already be in lower case like the keys. With
    // keys "ab1", "" and "b2", the text "b" gives ranks 0 and 2, and an empty text gives 0, 1 and
    // 2.
    if (texte.isEmpty() || (!c.isEmpty() && c.contains(texte))) rangs.append(i);
  }
  return rangs;
}

bool supprimer(qint64 id, const QString& role) {
  if (role != QLatin1String("Admin")) return false;
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  // The test on status makes a second deletion of the same id match no row, so the count tells a
  // first deletion from a late one.
  const int n = DatabaseService::instance().update(
      QStringLiteral("consultations"), {{QStringLiteral("status"), QStringLiteral("1")}},
      QStringLiteral("id = ? AND status = ?"), {id, QStringLiteral("0")});
  // Another device or screen may have removed it meanwhile: saying "deleted" would be false.
  if (n == 0) throw RefusHopital(QStringLiteral("Cette consultation n'existe plus."));
  return true;
}

// The edit's amounts follow the consultation form's rule.
double lireMontant(const QString& texte, const QString& champ) {
  return soinsPatient::lireMontant(texte, champ);
}

int modifier(const QString& iu, const EditionConsultation& e) {
  // Both amounts are read before the update, so a refused one throws while the row is still
  // untouched.
  const double cout = lireMontant(e.cout, QStringLiteral("Coût"));
  const double paye = lireMontant(e.paye, QStringLiteral("Montant Payé"));
  const Row valeurs{{QStringLiteral("motif_consultation"), e.motif},
                    {QStringLiteral("antecedents"), e.antecedents},
                    {QStringLiteral("symptomes"), e.symptomes},
                    {QStringLiteral("examens_cliniques"), e.examensCliniques},
                    {QStringLiteral("examens_physique"), e.examensPhysique},
                    {QStringLiteral("diagnostic"), e.diagnostic},
                    {QStringLiteral("traitement"), e.traitement},
                    {QStringLiteral("examens_complementaires"), e.examensComplementaires},
                    {QStringLiteral("observations"), e.observations},
                    {QStringLiteral("prochaine_consultation"), e.prochaine},
                    {QStringLiteral("heure_prochain"), e.heure},
                    {QStringLiteral("medecin"), e.medecin},
                    {QStringLiteral("id_medecin"), e.idMedecin},
                    {QStringLiteral("telephone"), e.telephone},
                    {QStringLiteral("cout_consultation"), cout},
                    {QStringLiteral("montant_paye"), paye}};
  // Held in a named local so that it lasts through the update; an unnamed temporary would end with
  // its own statement.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  return DatabaseService::instance().update(QStringLiteral("consultations"), valeurs,
                                            QStringLiteral("iu = ?"), {iu});
}
}  // namespace historiqueConsultations
