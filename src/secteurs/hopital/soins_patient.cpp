/*
 * Records hospital consultations, further payments on them and admissions to a bed, and runs the
 * lookups that feed their forms. A recording first checks the typed values and throws RefusHopital
 * on a bad one; when a bed is involved it then claims that bed through prendreLit, and last writes
 * its rows in one transaction, where occuperLit judges the bed again. A further payment goes
 * through plafonds::tirerPuisEcrire instead, which is handed the write as a closure. The firm and
 * branch come from the preferences "idm" and "idsuc", with "no" when missing, and scope most
 * reads. The suggestion search has a waiting form and a coroutine form that share one query
 * through Suggestions.
 */
#include "secteurs/hopital/soins_patient.h"

#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "core/transmission_recu.h"
#include "core/travailleur_base.h"
#include "core/une_fois.h"
#include "secteurs/hopital/ligne_vente_hopital.h"
#include "secteurs/hopital/tables_hopital.h"

namespace soinsPatient {
namespace {
// The same format admettre parses typed dates with, so a day written here reads back.
QString jourIso(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

// Money received on a consultation: its line pays the consultation `consultation`.
ligneVenteHopital::Versement versement(const QString& consultation, const QString& iu, double montant,
                                       const QString& client, const QString& mode,
                                       const std::optional<QString>& telephone) {
  ligneVenteHopital::Versement v;
  v.produit = QStringLiteral("Consultation");
  v.compte = consultation;
  v.categorie = v.nature = QStringLiteral("CONSULTATION");
  v.montant = montant;
  v.client = client;
  // Optional on purpose: a first payment carries the phone of the form, a further one passes
  // nullopt.
  v.telephone = telephone;
  v.modePaiement = mode;
  v.iu = iu;
  return v;
}

// The lookup's result is dereferenced as it comes, so kLitHopital has to stay a declared event
// name.
const uneFois::Evenement& litHopital() { return *uneFois::parNom(QLatin1String(uneFois::kLitHopital)); }

// The branch's bed `code` as this device holds it; empty when it is gone.
Rows litLocal(Executor& t, const QString& code) {
  // Both the check before the claim and the one inside the write read the bed through here, so
  // they judge the same row. LIMIT 1 means the callers need only test for empty and take the
  // first.
  return t.query(QStringLiteral("admissionHopital"),
                 {{},
                  QStringLiteral("code = ? AND idm = ? AND id_suc = ? LIMIT 1"),
                  {code, preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                   preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))}});
}

// The bed's row once the stay fills it, as the declaration judges it.
Row litOccupe(const Row& lit, const Row& sejour) {
  // The stay's columns replace those of the same name and the bed's other columns stay: a free
  // bed's codepatient "no" becomes the patient's iu, while its code and id are kept.
  Row l = lit;
  for (auto it = sejour.cbegin(); it != sejour.cend(); ++it) l.insert(it.key(), it.value());
  return l;
}

// Fills the bed with the stay, which the declaration gave it; read again inside the write, since a
// pull may have brought another device's admission meanwhile.
void occuperLit(Executor& t, const QString& code, Row sejour) {
  // Runs inside the caller's transaction: either throw below also undoes the patient and
  // consultation rows written before it. The stay comes by value because two columns are added to
  // it here, and the caller's row must not change.
  const Rows lit = litLocal(t, code);
  if (lit.isEmpty()) throw RefusHopital(QStringLiteral("Lit introuvable."));
  const uneFois::Evenement& e = litHopital();
  // Compares the bed as stored with the bed as it would become, the same test prendreLit made
  // before its request.
  if (uneFois::tenuePar(e, lit, litOccupe(lit.first(), sejour)))
    throw RefusHopital(QString::fromUtf8(e.dejaFait) + QLatin1Char('.'));
  // Added only after the judgement, so tenuePar sees the stay's own columns merged into the bed
  // and nothing else.
  sejour.insert(QStringLiteral("etat"), QStringLiteral("no"));
  // The bed falls with its stay's other rows should another device have given it first.
  sejour.insert(QLatin1String(evenementRefuse::kColonne), sejour.value(QStringLiteral("iu_hospital")));
  // Aimed at the id of the row just judged, not at the bed's code, so exactly the row that passed
  // the test is filled.
  t.update(QStringLiteral("admissionHopital"), sejour, QStringLiteral("id = ?"),
           {lit.first().value(QStringLiteral("id"))});
}
}  // namespace
}  // namespace soinsPatient

// Outside the anonymous namespace: the coroutine frames that hold them.
namespace soins_patient_detail {
// One stay asks its bed of the whole firm before it is written: refused here when this device already
// knows another stay in it, by the server when another device gave it first.
struct PriseLit {
  // The request is kept beside its outcome because RenduSiEchec needs both. A consultation without
  // a bed never calls prendreLit and hands this default, SansReponse with an empty request, to the
  // guard.
  uneFois::Demande demande;
  uneFois::Issue issue = uneFois::Issue::SansReponse;
};

// The parameters are taken by value: the coroutine suspends twice, and a reference to a caller's
// temporary could dangle by the time it resumes. Nothing is written to the local database here;
// that is left to occuperLit.
QCoro::Task<PriseLit> prendreLit(QString code, Row sejour, double montant) {
  using namespace soinsPatient;
  const Rows lit = litLocal(*co_await DatabaseService::instance().database(), code);
  if (lit.isEmpty()) throw RefusHopital(QStringLiteral("Lit introuvable."));
  const Row apres = litOccupe(lit.first(), sejour);
  const uneFois::Evenement& e = litHopital();
  // Refused before any request leaves, so a bed this device already knows to be held costs no
  // exchange.
  if (uneFois::tenuePar(e, lit, apres)) throw RefusHopital(QString::fromUtf8(e.dejaFait) + QLatin1Char('.'));
  PriseLit p;
  // The values are positional and must keep this order. What is asked for is drawn from the merged
  // row, the bed as it will be once occupied, while the bed's own iu comes from the stored row.
  p.demande = {uneFois::kLitHopital,
               uneFois::choses(e, QJsonObject::fromVariantMap(apres)),
               sejour.value(QStringLiteral("iu_hospital")).toString(),
               lit.first().value(QStringLiteral("iu")).toString(),
               montant,
               preference::texte(QStringLiteral("devise")),
               sejour.value(QStringLiteral("nompatient")).toString()};
  p.issue = co_await uneFois::prendre(p.demande);
  co_return p;
}

// One search as a callable value: it carries its column and text, so a copy can run on the worker
// with the connection given there. The query and its arguments are built apart from the run, which
// lets searchInDatabase use them on the main service and give the same answers.
struct Suggestions {
  QString colonne;  // one of colonnesRecherche()
  QString texte;
  static QStringList valeurs(const Rows& lignes);
  QString sql() const;
  QVariantList args() const;
  QStringList operator()(ConnexionSqlite& x) const;
};
}  // namespace soins_patient_detail

namespace soinsPatient {
namespace {
// Built at the first search and shared by the later ones; the language makes this first
// construction thread-safe.
TravailleurBase& travailleur() {
  static TravailleurBase fil;
  return fil;
}
}  // namespace
}  // namespace soinsPatient

// Reads the alias "v" that sql() gives the column, whatever column was searched. Repeated values
// stay repeated, in the order of the rows.
QStringList soins_patient_detail::Suggestions::valeurs(const Rows& lignes) {
  QStringList v;
  v.reserve(lignes.size());
  for (const Row& l : lignes) v << l.value(QStringLiteral("v")).toString();
  return v;
}

// A column name cannot be bound as a parameter, so it is joined into the text. That is why both
// searches compare it with colonnesRecherche() before building a Suggestions; a new caller must do
// the same.
QString soins_patient_detail::Suggestions::sql() const {
  return QStringLiteral("SELECT ") + colonne + QStringLiteral(" AS v FROM consultations WHERE ") + colonne +
         QStringLiteral(" LIKE ? LIMIT ?");
}

// In the order of the two placeholders, pattern then limit. The text may stand anywhere in the
// value: "toux" becomes "%toux%".
QVariantList soins_patient_detail::Suggestions::args() const {
  return {QLatin1Char('%') + texte + QLatin1Char('%'), soinsPatient::kSuggestionsMax};
}

// Uses the connection it is given and not DatabaseService, since it is run through the worker.
QStringList soins_patient_detail::Suggestions::operator()(ConnexionSqlite& x) const {
  return valeurs(x.rawQuery(sql(), args()));
}

namespace soinsPatient {
// The closed list of columns a search may name, and what keeps sql() to known text. A column
// missing here makes both searches throw, even if the table has it.
const QStringList& colonnesRecherche() {
  static const QStringList c = {
      QStringLiteral("motif_consultation"), QStringLiteral("antecedents"),
      QStringLiteral("symptomes"),          QStringLiteral("examens_physique"),
      QStringLiteral("examens_cliniques"),  QStringLiteral("diagnostic"),
      QStringLiteral("traitement"),         QStringLiteral("examens_complementaires"),
      QStringLiteral("observations")};
  return c;
}

// Answers in the calling thread, which waits for the query; chercherSuggestions is the form that
// does not block. The column is tested before the text, so an unknown column throws even when
// nothing was typed.
QStringList searchInDatabase(const QString& colonne, const QString& texte) {
  if (!colonnesRecherche().contains(colonne))
    throw ErreurMeruva(QStringLiteral("Colonne de recherche inconnue : ") + colonne);
  // An empty text would give the pattern "%%", which matches every value that is not null, so it
  // returns no suggestion instead.
  if (texte.isEmpty()) return {};
  const soins_patient_detail::Suggestions lecture{colonne, texte};
  return lecture.valeurs(DatabaseService::instance().rawQuery(lecture.sql(), lecture.args()));
}

// Column and text are held by value in the coroutine's frame, as they are used after a suspension.
QCoro::Task<QStringList> chercherSuggestions(QString colonne, QString texte) {
  if (!colonnesRecherche().contains(colonne))
    throw ErreurMeruva(QStringLiteral("Colonne de recherche inconnue : ") + colonne);
  if (texte.isEmpty()) co_return QStringList();
  // The worker's query must find the database ready, so its opening is awaited first.
  co_await DatabaseService::instance().database();
  // Named first: a temporary aggregate in the awaited call is destroyed twice by the compiler.
  const soins_patient_detail::Suggestions lecture{std::move(colonne), std::move(texte)};
  co_return co_await soinsPatient::travailleur().executer(lecture);
}

// Amounts are compared in centimes so that floating-point residue cannot leave a settled bill
// "Incomplet". For a cost of 5000, 0 paid gives "Non Payé", 2000 "Incomplet", 5000 or more "Payé".
// The zero test comes first, so a free consultation with nothing paid is "Non Payé".
QString statutPaiement(double cout, double paye) {
  if (montants::centimes(paye) == 0) return QStringLiteral("Non Payé");
  return montants::centimes(cout) <= montants::centimes(paye) ? QStringLiteral("Payé")
                                                              : QStringLiteral("Incomplet");
}

// One entry of the patient's running history, as a single line of text. Antecedents, symptoms and
// the physical examination are not part of it; they stay in the consultation's own row.
QString entreeHistorique(const QDate& jour, const SaisieConsultation& s, double cout) {
  return QStringLiteral("✦ Date : ") + jourIso(jour) + QStringLiteral(" ● Motif : ") + s.motif +
         QStringLiteral(" ● Examens : ") + s.examensCliniques + QStringLiteral(" ● Diagnostic : ") +
         s.diagnostic + QStringLiteral(" ● Traitement : ") + s.traitement +
         QStringLiteral(" ● Examens complémentaires : ") + s.examensComplementaires +
         QStringLiteral(" ● Observation: ") + s.observations + QStringLiteral(" ● Coût : ") +
         montants::formatSimple(montants::arrondi(cout));
}

// requis turns both rules at once: an optional amount reads empty as 0 and may be 0, a required
// one may be neither. A refusal is thrown as RefusHopital, with the field's name passed on for its
// text.
double lireMontant(const QString& texte, const QString& champ, bool requis) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = !requis;
  regles.nonNul = requis;
  return lecteurNombre::exigerMontant<RefusHopital>(texte, champ, regles);
}

// Empty or blank counts as 0 days. The bounds are tested on the 64-bit value, before the cast, so
// the int always holds it: "99999" passes, "100000" and "-1" are refused.
int lireJours(const QString& texte) {
  if (texte.trimmed().isEmpty()) return 0;
  const std::optional<qint64> n = lecteurNombre::lireEntier(texte);
  if (!n || *n < 0 || *n >= 100000)
    throw RefusHopital(QStringLiteral("Nombre de jours : un nombre entier de 0 à 99 999 est attendu."));
  return int(*n);
}

Rows medecins() {
  return DatabaseService::instance().query(
      QStringLiteral("medecins"), {{},
                                   QStringLiteral("idm = ? AND id_suc = ? AND status=0"),
                                   {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                                    preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))}});
}

Rows chambres() {
  return DatabaseService::instance().query(
      QStringLiteral("chambresHopital"),
      {{},
       QStringLiteral("idm = ? AND id_suc = ? AND status=0"),
       {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
        preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))}});
}

// A bed is free while its codepatient is "no"; occuperLit puts the patient's iu there, which takes
// the bed out of this list. An empty room gives the free beds of the whole branch.
Rows litsLibres(const QString& chambre) {
  Requete q{{},
            QStringLiteral("idm = ? AND id_suc = ? AND codepatient=? AND status=0 "),
            {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
             preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), QStringLiteral("no")}};
  if (!chambre.isEmpty()) {
    // The condition and its argument are added together and last, because arguments bind by
    // position.
    q.where += QStringLiteral(" AND codechambre = ?");
    q.whereArgs << chambre;
  }
  return DatabaseService::instance().query(QStringLiteral("admissionHopital"), q);
}

// Every typed value is checked before the first await, so a refused form has claimed no bed. The
// bed is then claimed outside the transaction, whose plain lambda cannot suspend, and the rows
// follow together.
QCoro::Task<ConsultationEnregistree> enregistrerConsultation(SaisieConsultation s) {
  if (s.motif.isEmpty() || s.diagnostic.isEmpty() || s.traitement.isEmpty())
    throw RefusHopital(QStringLiteral("Veuillez remplir les champs obligatoires."));
  ConsultationEnregistree r;
  r.cout = lireMontant(s.cout, QStringLiteral("Coût de la consultation"));
  r.paye = lireMontant(s.paye, QStringLiteral("Montant payé"));
  r.statut = statutPaiement(r.cout, r.paye);
  const bool hospitalise = s.type == kHospitalise;
  // The days field is read only for a hospitalised patient; for another type, whatever it holds is
  // ignored and cannot cause a refusal.
  const int jours = hospitalise ? lireJours(s.jours) : 0;
  // Taken once and used for the row, the stay, the history and the payment, so they agree even if
  // the claim is awaited past midnight.
  const QDateTime moment = horloge::maintenant();
  const QString aujourdhui = jourIso(moment.date());
  // Admission on the 10th for 3 days gives the 13th; 0 days gives the day itself.
  const QString sortie = jourIso(moment.date().addDays(jours));
  // One identifier serves as the consultation's key, the source of its bill number and the stamp
  // of its first payment.
  r.iu = identifiantHopital();
  r.facture = ligneVenteHopital::facture(r.iu);
  const QString idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                idSuc = preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"));
  const QString client = s.nom + QLatin1Char(' ') + s.prenom;

  const Row consultation{
      {QStringLiteral("id_patient"), s.iuPatient},
      {QStringLiteral("nom"), s.nom},
      {QStringLiteral("prenom"), s.prenom},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), idSuc},
      {QStringLiteral("iu"), r.iu},
      {QStringLiteral("id_medecin"), s.idMedecin},
      {QStringLiteral("medecin"), s.medecin},
      {QStringLiteral("heure_prochain"), s.heureProchaine},
      {QStringLiteral("date_consultation"), aujourdhui},
      {QStringLiteral("motif_consultation"), s.motif},
      {QStringLiteral("antecedents"), s.antecedents},
      {QStringLiteral("symptomes"), s.symptomes},
      {QStringLiteral("examens_cliniques"), s.examensCliniques},
      {QStringLiteral("examens_physique"), s.examensPhysique},
      {QStringLiteral("diagnostic"), s.diagnostic},
      {QStringLiteral("traitement"), s.traitement},
      {QStringLiteral("examens_complementaires"), s.examensComplementaires},
      {QStringLiteral("type_consultation"), s.type},
      {QStringLiteral("cout_consultation"), r.cout},
      {QStringLiteral("montant_paye"), r.paye},
      {QStringLiteral("statut_paiement"), r.statut},
      {QStringLiteral("mode_paiement"), s.mode},
      {QStringLiteral("observations"), s.observations},
      {QStringLiteral("telephone"), s.telephone},
      {QStringLiteral("user"), preference::texte(QStringLiteral("nom"), QStringLiteral("no"))},
      {QStringLiteral("iduser"), preference::texte(QStringLiteral("email"), QStringLiteral("no"))},
      {QStringLiteral("prochaine_consultation"), s.dateProchaine},
      {QStringLiteral("etat"), QStringLiteral("no")}};

  // A hospitalised patient's bed is asked of the firm first; the consultation, the patient's record
  // and the payment are that admission's event and fall with it.
  const bool avecLit = hospitalise && !s.lit.isEmpty();
  // Empty without a bed; the blocks that store it in the consultation, patient and bed rows are
  // therefore guarded by avecLit.
  const QString sejour = avecLit ? identifiantHopital(QStringLiteral("UH")) : QString();
  // The same row is judged by prendreLit and written by occuperLit, so what was asked for is what
  // gets stored.
  const Row occupation{{QStringLiteral("codepatient"), s.iuPatient}, {QStringLiteral("nompatient"), client},
                       {QStringLiteral("date_debut"), aujourdhui},   {QStringLiteral("nombrejour"), jours},
                       {QStringLiteral("date_sortie"), sortie},      {QStringLiteral("iu_hospital"), sejour}};
  soins_patient_detail::PriseLit prise;
  if (avecLit) prise = co_await soins_patient_detail::prendreLit(s.lit, occupation, r.paye);
  // Built once the claim is answered and before any write. fait() is called only after the
  // transaction, so a throw in between leaves the guard without it.
  uneFois::RenduSiEchec rendu(prise.issue, prise.demande);
  // Needed here too: without a bed, prendreLit has not awaited the database.
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().transaction([&](Executor& t) {
    Row ligne = consultation;
    if (avecLit) ligne.insert(QLatin1String(evenementRefuse::kColonne), sejour);
    t.insert(QStringLiteral("consultations"), ligne, Conflit::Replace);
    const QString cle = QStringLiteral("iu = ? AND idm = ? AND id_suc = ?");
    // The old history is read inside the transaction, so the new entry is appended to the text as
    // it stands at the write and not to one loaded with the form.
    const Rows p =
        t.query(QStringLiteral("patients"), {{QStringLiteral("historique")}, cle, {s.iuPatient, idm, idSuc}});
    const QString ancien = p.isEmpty() ? QString() : p.first().value(QStringLiteral("historique")).toString();
    const QString entree = entreeHistorique(moment.date(), s, r.cout);
    // The two totals take this consultation's own figures and are not added to earlier ones. The
    // history grows by one entry, set off by a blank line, or starts with it when empty.
    Row patient{
        {QStringLiteral("derniere_consultation"), r.iu},
        {QStringLiteral("type"), s.type},
        {QStringLiteral("total_paye"), r.paye},
        {QStringLiteral("total_facture"), r.cout},
        {QStringLiteral("historique"), ancien.isEmpty() ? entree : ancien + QStringLiteral("\n\n") + entree},
        {QStringLiteral("etat"), QStringLiteral("no")}};
    // Another type leaves the stay as it stands: an outpatient visit of an inpatient keeps his bed.
    if (hospitalise) {
      patient.insert(QStringLiteral("date_sortie"), sortie);
      patient.insert(QStringLiteral("date_debut"), aujourdhui);
      patient.insert(QStringLiteral("nbre_jours"), jours);
      // A patient may be hospitalised before a bed is chosen: the dates are stored, both codes
      // fall back to "no", and iu_hospital is left untouched.
      patient.insert(QStringLiteral("code_lit"), s.lit.isEmpty() ? QStringLiteral("no") : s.lit);
      patient.insert(QStringLiteral("code_chambre"), s.chambre.isEmpty() ? QStringLiteral("no") : s.chambre);
    }
    if (avecLit) {
      patient.insert(QStringLiteral("iu_hospital"), sejour);
      patient.insert(QLatin1String(evenementRefuse::kColonne), sejour);
      // In the same transaction as the patient's row, so the two cannot disagree about who holds
      // the bed.
      occuperLit(t, s.lit, occupation);
    }
    t.update(QStringLiteral("patients"), patient, cle, {s.iuPatient, idm, idSuc});
    // Tested in centimes, so a zero payment writes no sale line. venteEcrite is set only where a
    // line is written, which tells the caller whether there is one.
    if (montants::centimes(r.paye) > 0) {
      ligneVenteHopital::Versement v = versement(r.iu, r.iu, r.paye, client, s.mode, s.telephone);
      v.evenement = sejour;
      ligneVenteHopital::ecrire(t, v, moment);
      r.venteEcrite = true;
    }
  });
  // Must stay after the transaction: called earlier, it would mark as done an admission whose rows
  // could still be undone.
  rendu.fait();
  co_return r;
}

// The sale lines hold the consultation's iu in id_produit, and status "0" picks the ones that
// count. SUM over no line gives one row holding NULL, which reads as 0. ecriturePaiement repeats
// this sum inside its write; a change to the filter belongs in both.
double dejaPaye(const QString& consultation) {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT SUM(pv) as count FROM ventes WHERE status = ? AND idm = ? AND id_suc = ? AND "
                     "id_produit = ?"),
      {QStringLiteral("0"), preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
       preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), consultation});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toDouble();
}

namespace {
const plafonds::Plafond& coutConsultation() {
  return *plafonds::parNom(QString::fromLatin1(plafonds::kCoutConsultation));
}

// The payment's line and the two totals, all or none, once its draw is granted or left to this
// device. Built outside the coroutine, which GCC 12 cannot hand a lambda.
std::function<bool()> ecriturePaiement(SaisiePaiement s, ligneVenteHopital::Versement v, QDateTime moment,
                                       PaiementEnregistre& r) {
  // The inputs are copied because the closure runs later, but r is a reference into payer's frame.
  // That holds only while payer is suspended on the call that runs it; the closure must not be
  // kept beyond that.
  return [s, v, moment, &r] {
    const QString idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no"));
    const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
    DatabaseService::instance().transaction([&](Executor& t) {
      // Read again inside the write: a pull may have brought another device's payment meanwhile.
      const plafonds::Plafond& p = coutConsultation();
      const plafonds::Etat e = plafonds::etatLocal(t, p, idm, s.consultation);
      // An empty text means the payment fits; otherwise it is the reason shown. The amount is
      // converted to the limit's own units before the comparison.
      if (const QString non = plafonds::refus(p, e, QString(), plafonds::unites(p.tirages, r.montant));
          !non.isEmpty())
        throw RefusHopital(non + QLatin1Char('.'));
      // Summed before the new line is written; after it, the payment would be counted twice.
      const Rows somme = t.rawQuery(
          QStringLiteral(
              "SELECT SUM(pv) as count FROM ventes WHERE status = ? AND idm = ? AND id_suc = ? AND "
              "id_produit = ?"),
          {QStringLiteral("0"), idm, preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")),
           s.consultation});
      const double avant = somme.isEmpty() ? 0 : somme.first().value(QStringLiteral("count")).toDouble();
      // With 3000 already paid, 2000 more gives 5000: "Payé" for a cost of 5000, "Incomplet" for
      // 6000. "Non Payé" has no place here, since payer refuses an amount of zero.
      r.totalPaye = montants::arrondi(avant + r.montant);
      r.statut = montants::centimes(r.totalPaye) >= montants::centimes(s.cout) ? QStringLiteral("Payé")
                                                                               : QStringLiteral("Incomplet");
      // The payment is its own event: a draw the push refuses sets its line aside on this device.
      ligneVenteHopital::Versement paiement = v;
      // Set on a copy, because what a non-mutable lambda captures by value is const.
      paiement.evenement = v.iu;
      ligneVenteHopital::ecrire(t, paiement, moment);
      const int patient = t.update(
          QStringLiteral("patients"),
          {{QStringLiteral("total_paye"), r.totalPaye}, {QStringLiteral("etat"), QStringLiteral("no")}},
          QStringLiteral("iu = ?"), {s.iuPatient});
      const int consultation = t.update(QStringLiteral("consultations"),
                                        {{QStringLiteral("montant_paye"), r.totalPaye},
                                         {QStringLiteral("statut_paiement"), r.statut},
                                         {QStringLiteral("etat"), QStringLiteral("no")}},
                                        QStringLiteral("iu = ?"), {s.consultation});
      // Both rows must have been found. The throw leaves the transaction, so the sale line written
      // above does not remain without its totals.
      if (patient == 0 || consultation == 0)
        throw RefusHopital(QStringLiteral("Échec de la mise à jour du paiement"));
    });
    // A refusal leaves by exception, so reaching this point means the write went through.
    return true;
  };
}
}  // namespace

// Prepares the sale line, derives the draw from it, then lets tirerPuisEcrire run the write. The
// closure fills totalPaye and statut in r during that await; the amount, iu and bill number are
// set before it.
QCoro::Task<PaiementEnregistre> payer(SaisiePaiement s) {
  PaiementEnregistre r;
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  const lecteurNombre::MontantSaisi m = lecteurNombre::montant(s.montant, QStringLiteral("Montant"), regles);
  // The result tests false when the amount was refused, and then carries the reason that is joined
  // to the message.
  if (!m)
    throw RefusHopital(lecteurNombre::refusAvecRaison(QStringLiteral("Veuillez saisir le montant"), m.refus));
  r.montant = *m;
  const QDateTime moment = horloge::maintenant();
  r.iu = identifiantHopital();
  r.facture = ligneVenteHopital::facture(r.iu);
  // A further payment names no phone.
  const ligneVenteHopital::Versement v =
      versement(s.consultation, r.iu, r.montant, s.nom + QLatin1Char(' ') + s.prenom, s.mode, std::nullopt);
  // Built from the same payment and moment the closure will write, so the draw is computed on the
  // line to come. Status "0" is added because it is the value the paid sums filter on.
  Row ligne = ligneVenteHopital::colonnes(v, moment);
  ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
  const QList<QJsonObject> lignes{QJsonObject::fromVariantMap(ligne)};
  const QList<plafonds::Demande> tirage = plafonds::demandes(coutConsultation(), lignes);
  try {
    co_await plafonds::tirerPuisEcrire(tirage, preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                                       ecriturePaiement(s, v, moment, r));
  } catch (const plafonds::Depasse& d) {
    // Turned into RefusHopital so that a limit reached shows like the other refusals; other
    // exceptions pass through unchanged.
    throw RefusHopital(d.message());
  }
  co_return r;
}

// Admission without a consultation: no money is taken, and the start date is the typed one, not
// today. Checks, claim and writes follow the same order as in enregistrerConsultation.
QCoro::Task<> admettre(SaisieAdmission s) {
  // Read first, so a bad number of days is reported before a missing field.
  const int jours = lireJours(s.jours);
  if (s.chambre.isEmpty() || s.dateDebut.isEmpty() || s.lit.isEmpty())
    throw RefusHopital(QStringLiteral("Tous les champs sont requis!"));
  const QDate debut = QDate::fromString(s.dateDebut, formatsDate::kJourStocke);
  // A text that is no date in the stored format gets the same refusal as an empty field, before
  // addDays could work on an invalid date.
  if (!debut.isValid()) throw RefusHopital(QStringLiteral("Tous les champs sont requis!"));
  const QString sortie = jourIso(debut.addDays(jours));
  const QString sejour = identifiantHopital(QStringLiteral("UH"));
  const Row occupation{{QStringLiteral("codepatient"), s.iuPatient},
                       {QStringLiteral("nompatient"), s.nom + QLatin1Char(' ') + s.prenom},
                       {QStringLiteral("date_debut"), s.dateDebut},
                       {QStringLiteral("nombrejour"), jours},
                       {QStringLiteral("iu_hospital"), sejour},
                       {QStringLiteral("date_sortie"), sortie}};
  // The amount is 0 because nothing is collected with this claim.
  const soins_patient_detail::PriseLit prise =
      co_await soins_patient_detail::prendreLit(s.lit, occupation, 0);
  uneFois::RenduSiEchec rendu(prise.issue, prise.demande);
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().transaction([&](Executor& t) {
    const int patient = t.update(QStringLiteral("patients"),
                                 {{QStringLiteral("code_chambre"), s.chambre},
                                  {QStringLiteral("code_lit"), s.lit},
                                  {QStringLiteral("nbre_jours"), jours},
                                  {QStringLiteral("iu_hospital"), sejour},
                                  {QStringLiteral("date_debut"), s.dateDebut},
                                  {QStringLiteral("date_sortie"), sortie},
                                  {QLatin1String(evenementRefuse::kColonne), sejour},
                                  {QStringLiteral("etat"), QStringLiteral("no")}},
                                 QStringLiteral("iu = ?"), {s.iuPatient});
    // Without a patient row the bed must not be filled: the throw ends the transaction and skips
    // fait() below.
    if (patient == 0) throw RefusHopital(QStringLiteral("Dossier du patient introuvable."));
    occuperLit(t, s.lit, occupation);
  });
  rendu.fait();
}

void remettreRecu(const QString& facture, const QString& client, const QString& mode, const QString& iup) {
  TransmissionRecu h;
  h.facture = facture;
  h.client = client;
  h.modepai = mode;
  h.iup = iup;
  h.ecrire();
}

// The consultation's identifier travels in the bill field; payment mode and iup keep their
// defaults, unlike in remettreRecu.
void remettreFiche(const QString& consultation, const QString& client) {
  TransmissionRecu h;
  h.facture = consultation;
  h.client = client;
  h.ecrire();
}
}  // namespace soinsPatient
