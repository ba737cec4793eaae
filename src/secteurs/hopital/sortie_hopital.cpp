/*
 * Closes a patient's hospital stay and follows what is still owed on it. A discharge freezes the
 * stay's figures into a litigeHopital row, and the slip, the debt list and later payments all work
 * from that row. Payments go the other way: they become sale lines in ventes, whose sum is written
 * back to the debt row and the patient. The writes of a discharge or a payment share one
 * transaction, so bed, patient, debt and sales agree. Nearly all reads are limited to the current
 * firm and branch. The PDF builders wait for the database first, then read and lay out
 * synchronously.
 */
#include "secteurs/hopital/sortie_hopital.h"

#include <algorithm>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "impression/blocs_pdf.h"
#include "impression/format_pdf.h"
#include "impression/impression_routee.h"
#include "secteurs/hopital/ligne_vente_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/tables_hopital.h"

namespace sortieHopital {
namespace {
// One format serves both the date_sortie written at discharge and the day compared with date_fin
// in soinsAAdministrer, so the stored texts and the bound value must keep the same shape.
QString jourIso(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

double sommePayee(Executor& t, const QString& iuHospital) {
  const Rows r = t.rawQuery(
      QStringLiteral("SELECT SUM(pv) as count FROM ventes WHERE status = ? AND idm = ? AND id_suc = ? AND "
                     "id_produit = ?"),
      {QStringLiteral("0"), sejourHopital::idm(), sejourHopital::idSuc(), iuHospital});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toDouble();
}

}  // namespace

// Discharges the patient of one bed: the debt row is written, the patient's stay fields are reset,
// the care and billing lines are archived and the bed is emptied. The returned figures are the
// very ones stored, so the caller can show them without reading again.
SortieEnregistree sortir(const LitSejour& lit, const QDateTime& moment) {
  SortieEnregistree r;
  // This identifier becomes the iu of the debt row; lireBon needs it together with the stay's
  // iu_hospital to find the slip again.
  r.iu = identifiantHopital(QStringLiteral("BS"));
  const QString idm = sejourHopital::idm(), idSuc = sejourHopital::idSuc();
  // Declared outside the transaction so that it is still alive when the transaction ends.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().transaction([&](Executor& t) {
    // What was paid during the visit counts: the figures are those of this moment.
    r.chiffres = sejourHopital::chiffresSejour(t, lit, moment);
    const ChiffresSejour& c = r.chiffres;
    // The row is written even when nothing is left to pay, since the discharge slip is read from
    // it; litigesOuverts is what leaves settled stays out of the debt list.
    t.insert(QStringLiteral("litigeHopital"),
             {{QStringLiteral("date_debut"), c.dateDebut},
              {QStringLiteral("iu_hospital"), lit.iuHospital},
              {QStringLiteral("montant"), c.totalAPayer},
              {QStringLiteral("paye"), c.totalPaye},
              {QStringLiteral("patient"), lit.nomPatient},
              {QStringLiteral("date_sortie"), jourIso(moment.date())},
              {QStringLiteral("telephone"), c.telephonePatient},
              {QStringLiteral("idpatient"), lit.idPatient},
              {QStringLiteral("nbrejours"), c.nbreJours},
              {QStringLiteral("user"), preference::texte(QStringLiteral("nom"), QStringLiteral("no"))},
              {QStringLiteral("id_user"), preference::texte(QStringLiteral("email"), QStringLiteral("no"))},
              {QStringLiteral("status"), 0},
              {QStringLiteral("idm"), idm},
              {QStringLiteral("id_suc"), idSuc},
              {QStringLiteral("iu"), r.iu}},
             Conflit::Replace);
    // The text "no" stands for "none" in these columns. The totals stay on the patient, while
    // room, bed and stay are cleared so that the record no longer points to the bed freed below.
    t.update(QStringLiteral("patients"),
             {{QStringLiteral("total_paye_hospit"), c.totalPaye},
              {QStringLiteral("total_hospit"), c.totalAPayer},
              {QStringLiteral("code_chambre"), QStringLiteral("no")},
              {QStringLiteral("iu_hospital"), QStringLiteral("no")},
              {QStringLiteral("code_lit"), QStringLiteral("no")},
              {QStringLiteral("etat"), QStringLiteral("no")}},
             QStringLiteral("iu = ?"), {lit.idPatient});
    // Every line of the patient, of all stays and branches.
    for (const char* table : {"facturepatient", "soins"})
      t.update(QString::fromLatin1(table),
               {{QStringLiteral("archive"), 1}, {QStringLiteral("etat"), QStringLiteral("no")}},
               QStringLiteral("idpatient = ?"), {lit.idPatient});
    // The row is found by patient and room, and the same statement then overwrites codepatient;
    // the condition is tested on the old values, so this is sound. The row itself is kept, ready
    // for the next admission.
    t.update(QStringLiteral("admissionHopital"),
             {{QStringLiteral("codepatient"), QStringLiteral("no")},
              {QStringLiteral("nompatient"), QStringLiteral("no")},
              {QStringLiteral("date_debut"), QStringLiteral("no")},
              {QStringLiteral("date_sortie"), QStringLiteral("no")},
              {QStringLiteral("nombrejour"), 0},
              {QStringLiteral("etat"), QStringLiteral("no")}},
             QStringLiteral("codepatient = ? AND codechambre = ?"), {lit.idPatient, lit.codeChambre});
  });
  return r;
}

// Sums what remains on the patient's live consultations, in whole cents. Each one is floored at
// zero, so an overpayment never lowers another's debt: 50 paid 60 counts 0, 30 paid 10 counts 20,
// and the result is 20, not 10. A NULL status counts as live, and the status is accepted as number
// or text.
double soldeConsultations(Executor& t, const QString& idPatient) {
  qint64 du = 0;
  for (const Row& c :
       t.rawQuery(QStringLiteral(
                      "SELECT cout_consultation, montant_paye FROM consultations WHERE id_patient = ? AND "
                      "idm = ? AND id_suc = ? AND COALESCE(status, '0') IN (0, '0')"),
                  {idPatient, sejourHopital::idm(), sejourHopital::idSuc()}))
    du += std::max<qint64>(0, montants::centimes(lecteurNombre::champ(c, "cout_consultation")) -
                                  montants::centimes(lecteurNombre::champ(c, "montant_paye")));
  return double(du) / 100.0;
}

// Previews what the patient owes before leaving, without writing anything. Both parts are read in
// one transaction, so a payment cannot fall between the stay's balance and that of the
// consultations.
DuSortie duSortie(const LitSejour& lit, const QDateTime& moment) {
  return DatabaseService::instance().transaction([&](Executor& t) {
    DuSortie d;
    d.sejour = sejourHopital::chiffresSejour(t, lit, moment);
    d.consultations = soldeConsultations(t, lit.idPatient);
    d.total = montants::arrondi(d.sejour.solde + d.consultations);
    return d;
  });
}

// Gathers the texts of the discharge slip, or nothing when the patient or the debt row is not in
// the current firm and branch. `moment` only dates the heading; the stay's dates and amounts come
// from the stored row.
std::optional<BonSortie> lireBon(const QString& idPatient, const QString& iuHospital, const QString& iu,
                                 bool avecDuree, const QDateTime& moment) {
  auto& db = DatabaseService::instance();
  const QString idm = sejourHopital::idm(), idSuc = sejourHopital::idSuc();
  const Rows p =
      db.rawQuery(QStringLiteral("SELECT * FROM patients WHERE iu = ? AND idm=? AND id_suc=? LIMIT 1"),
                  {idPatient, idm, idSuc});
  const Rows l = db.rawQuery(
      QStringLiteral(
          "SELECT * FROM litigeHopital WHERE iu_hospital = ? AND iu = ? AND idm=? AND id_suc=? LIMIT 1"),
      {iuHospital, iu, idm, idSuc});
  if (p.isEmpty() || l.isEmpty()) return std::nullopt;
  const Row& pa = p.first();
  const Row& li = l.first();
  const QString devise = preference::texte(QStringLiteral("devise"));
  const double montant = li.value(QStringLiteral("montant")).toDouble();
  const double paye = li.value(QStringLiteral("paye")).toDouble();
  BonSortie b;
  b.entete = documentsSejour::enTete(QStringLiteral("Bon de Sortie"), moment);
  b.patient = enTexte::champ(pa, "nom") + QLatin1Char(' ') + enTexte::champ(pa, "prenom");
  b.telephone = enTexte::champ(li, "telephone");
  b.genre = enTexte::champ(pa, "genre");
  b.dateNaissance = enTexte::champ(pa, "date_naissance");
  b.dateDebut = enTexte::champ(li, "date_debut");
  b.dateSortie = enTexte::champ(li, "date_sortie");
  // Left unset when the caller wants no duration, and pdfBon then skips that line; a stay of 0
  // days would still be printed.
  if (avecDuree) b.duree = li.value(QStringLiteral("nbrejours")).toInt();
  b.totalFacture = montants::formatMontant(montant, devise);
  b.totalPaye = montants::formatMontant(paye, devise);
  b.solde = montants::formatMontant(montant - paye, devise);
  // The consultations are read afresh, so a slip printed again later shows what is owed on them by
  // then. The transaction is there to provide the executor the shared helper expects.
  const double consultations = db.transaction([&](Executor& t) { return soldeConsultations(t, idPatient); });
  // Left empty below one cent, which is how pdfBon knows to omit both the consultations and the
  // grand total.
  if (montants::centimes(consultations) > 0) b.consultations = montants::formatMontant(consultations, devise);
  // With 100 billed, 80 paid and 15 due on consultations, solde reads 20 and reste 35.
  b.reste = montants::formatMontant(montants::arrondi(montant - paye + consultations), devise);
  return b;
}

// Lays out the slip from ready-made texts; it reads no database, so all amounts and dates must
// already be formatted by lireBon.
QByteArray pdfBon(const BonSortie& b, const FormatPdf& format) {
  DocumentPdf doc(format.avecMarge(10));
  documentsSejour::ouvrir(doc, b.entete);
  doc.ajouter<TextePdf>(QStringLiteral("Patient (e) : ") + b.patient);
  doc.ajouter<TextePdf>(QStringLiteral("Téléphone : ") + b.telephone);
  doc.ajouter<TextePdf>(QStringLiteral("Genre : ") + b.genre);
  doc.ajouter<TextePdf>(QStringLiteral("Date de naissance : ") + b.dateNaissance);
  doc.ajouter<FiletPdf>();
  doc.ajouter<TextePdf>(QStringLiteral("Date de debut : ") + b.dateDebut);
  doc.ajouter<TextePdf>(QStringLiteral("Date de Sortie : ") + b.dateSortie);
  if (b.duree)
    doc.ajouter<TextePdf>(QStringLiteral("Durée : ") + QString::number(*b.duree) +
                          QStringLiteral(" jour(s)"));
  const StylePdf gras{10, true};
  doc.ajouter<TextePdf>(QStringLiteral("Total Facture : ") + b.totalFacture, gras);
  doc.ajouter<TextePdf>(QStringLiteral("Total payé : ") + b.totalPaye, gras);
  doc.ajouter<TextePdf>(QStringLiteral("Solde : ") + b.solde, gras);
  // Without unpaid consultations the remainder would only repeat the balance above.
  if (!b.consultations.isEmpty()) {
    doc.ajouter<TextePdf>(QStringLiteral("Consultations non soldées : ") + b.consultations, gras);
    doc.ajouter<TextePdf>(QStringLiteral("Reste à payer : ") + b.reste, gras);
  }
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<EspacePdf>(20);
  documentsSejour::fermer(doc, b.entete);
  return doc.produire();
}

// The arguments are taken by value because the coroutine suspends before using them: references
// could outlive the caller's objects.
QCoro::Task<QByteArray> construireBon(QString idPatient, QString iuHospital, QString iu, bool avecDuree,
                                      FormatPdf format) {
  co_await DatabaseService::instance().database();
  const std::optional<BonSortie> b = lireBon(idPatient, iuHospital, iu, avecDuree, horloge::maintenant());
  // lireBon tells a missing record by an empty optional; here it becomes a refusal, so no blank
  // slip is produced.
  if (!b) throw RefusHopital(QStringLiteral("Dossier du patient introuvable."));
  co_return pdfBon(*b, format);
}

// The raw difference, negative when more was paid than billed; it is not rounded to cents as in
// litigesOuverts.
double solde(const Row& litige) {
  return litige.value(QStringLiteral("montant")).toDouble() - litige.value(QStringLiteral("paye")).toDouble();
}

// SQL selects the live rows and the balance is tested here. A payment does not change status, so a
// settled row stays live in the table and is dropped only by this test.
Rows litigesOuverts() {
  const Rows tous = DatabaseService::instance().query(
      QStringLiteral("litigeHopital"), {{},
                                        QStringLiteral("status=? AND idm = ? AND id_suc = ?"),
                                        {QStringLiteral("0"), sejourHopital::idm(), sejourHopital::idSuc()}});
  Rows r;
  // In cents: 0.7 + 0.1 paid on 0.8 leaves nothing owed.
  for (const Row& l : tous)
    if (montants::centimes(l.value(QStringLiteral("montant")).toDouble()) -
            montants::centimes(l.value(QStringLiteral("paye")).toDouble()) >
        0)
      r << l;
  return r;
}

// COALESCE gives 0 instead of NULL when the branch has no live row.
double totalLitiges() {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT COALESCE(SUM(montant - paye), 0) AS total FROM litigeHopital WHERE status = ? AND "
          "idm = ? AND id_suc = ?"),
      {QStringLiteral("0"), sejourHopital::idm(), sejourHopital::idSuc()});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("total")).toDouble();
}

// Keeps the rows where one of five columns contains the text, ignoring case. An empty text returns
// the whole list, and the order is unchanged.
Rows filtrerLitiges(const Rows& litiges, const QString& texte) {
  if (texte.isEmpty()) return litiges;
  const QString t = texte.toLower();
  Rows r;
  for (const Row& l : litiges)
    for (const char* c : {"patient", "date_debut", "date_sortie", "iu_hospital", "iu"})
      if (enTexte::champ(l, c).toLower().contains(t)) {
        r << l;
        // One matching column is enough; without this stop a row matching on both patient and date
        // would be listed twice.
        break;
      }
  return r;
}

// Returns column and value pairs in the table's own column order, for any columns it has. A NULL
// is shown as the word "null", and an unknown id gives an empty list.
QList<std::pair<QString, QString>> detailLitige(qint64 id) {
  const LignesBrutes b = DatabaseService::instance().rawQueryListes(
      QStringLiteral("SELECT * FROM litigeHopital WHERE id = ?"), {id});
  QList<std::pair<QString, QString>> d;
  if (b.lignes.isEmpty()) return d;
  for (int i = 0; i < b.colonnes.size(); ++i) {
    const QVariant v = b.lignes.first().value(i);
    d.append({b.colonnes.at(i), v.isNull() ? QStringLiteral("null") : v.toString()});
  }
  return d;
}

// Records a payment on a debt: the amount is checked first, before anything is written, then the
// sale line, the patient and the debt row are written together. The row passed in gives the
// patient, the stay and the billed amount, while the amount paid is recomputed from the sales.
PaiementLitige payer(const Row& litige, const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  PaiementLitige r;
  r.montant = lecteurNombre::exigerMontant<RefusHopital>(texte, QStringLiteral("Montant"), regles);
  const QString idPatient = enTexte::champ(litige, "idpatient"),
                sejour = enTexte::champ(litige, "iu_hospital");
  const double montant = litige.value(QStringLiteral("montant")).toDouble();
  const QString iu = identifiantHopital();
  r.facture = ligneVenteHopital::facture(iu);
  const QDateTime moment = horloge::maintenant();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().transaction([&](Executor& t) {
    const Rows p =
        t.rawQuery(QStringLiteral("SELECT nom, prenom, date_naissance, genre, telephone FROM patients "
                                  "WHERE iu = ? AND idm=? AND id_suc=? LIMIT 1"),
                   {idPatient, sejourHopital::idm(), sejourHopital::idSuc()});
    // value(0) yields an empty row when the patient was not found, so the payment can still be
    // recorded.
    ligneVenteHopital::Versement v =
        sejourHopital::versementSejour(kProduitLitige, sejour, r.montant, p.value(0), iu);
    // No patient record in the branch: no phone of his to name.
    if (p.isEmpty()) v.telephone.reset();
    r.client = v.client;
    ligneVenteHopital::ecrire(t, v, moment);
    // Must follow the writing of the sale line, so that the sum includes it: lines of 30 and 20
    // plus a payment of 10 give 60. Recomputing also avoids relying on the paid amount in the
    // caller's row, which may be out of date.
    r.paye = sommePayee(t, sejour);
    t.update(QStringLiteral("patients"),
             {{QStringLiteral("total_paye_hospit"), r.paye},
              {QStringLiteral("total_hospit"), montant},
              {QStringLiteral("etat"), QStringLiteral("no")}},
             QStringLiteral("iu = ?"), {idPatient});
    // No row touched means the debt is gone. Throwing inside the transaction keeps the sale line
    // and the patient's totals from being saved without it.
    if (t.update(QStringLiteral("litigeHopital"),
                 {{QStringLiteral("paye"), r.paye},
                  {QStringLiteral("montant"), montant},
                  {QStringLiteral("etat"), QStringLiteral("no")}},
                 QStringLiteral("idpatient = ? AND iu_hospital = ?"), {idPatient, sejour}) < 1)
      throw ErreurMeruva(QStringLiteral("Litige introuvable."));
  });
  return r;
}

// Only the "Admin" role may do this. The row is marked with status 1, not erased: it leaves the
// debt list and its total, while the sale lines are untouched. The result tells whether the role
// was accepted, not whether a row had this id.
bool supprimer(qint64 id, const QString& role) {
  if (role != QLatin1String("Admin")) return false;
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().update(QStringLiteral("litigeHopital"),
                                     {{QStringLiteral("status"), QStringLiteral("1")}},
                                     QStringLiteral("id = ?"), {id});
  return true;
}

// Care ending on the given day is still listed. IFNULL matters: a NULL status compared with '1'
// would give NULL and hide the row. Sorting by room sets the order of the printed list.
Rows soinsAAdministrer(const QDate& jour) {
  // Cancelled care and patients gone home are no work for the nurses.
  return DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT * FROM soins WHERE idm=? AND id_suc=? AND date_fin>=? AND IFNULL(status, '') <> '1' "
          "AND archive = 0 ORDER BY codechambre ASC"),
      {preference::texte(QStringLiteral("idm")), preference::texte(QStringLiteral("idsuc")), jourIso(jour)});
}

QByteArray pdfListeSoins(const Rows& soins, const QDateTime& moment) {
  DocumentPdf doc(FormatPdf::a4().avecMarge(10));
  doc.setTitre(QStringLiteral("Liste des soins à administrer"));
  doc.ajouter<TextePdf>(QStringLiteral("Liste des soins à administrer"),
                        StylePdf{16, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<FiletPdf>();
  doc.ajouter<TextePdf>(QStringLiteral("Date: ") + moment.toString(formatsDate::kMomentDocument));
  doc.ajouter<TextePdf>(QStringLiteral("Établissement: ") + preference::texte(QStringLiteral("entreprise")));
  doc.ajouter<TextePdf>(QStringLiteral("Adresse: ") + preference::texte(QStringLiteral("adresse")));
  doc.ajouter<TextePdf>(QStringLiteral("Tél: ") + preference::texte(QStringLiteral("telephone")));
  doc.ajouter<EspacePdf>(10);
  std::vector<ColonnePdf> colonnes;
  // The order of these headings must match the cells built for each row below.
  const std::pair<const char*, double> entetes[] = {{"N°", 0.6},        {"Patient", 2},  {"Chambre", 1.2},
                                                    {"Lit", 1},         {"Heure", 1.2},  {"Description", 2.6},
                                                    {"Infirmier", 1.8}, {"Posologie", 2}};
  for (const auto& [titre, poids] : entetes)
    colonnes.push_back({QString::fromUtf8(titre), 0, poids, AlignementPdf::centre});
  auto& t = doc.ajouter<TableauPdf>(std::move(colonnes));
  t.styleEntete = StylePdf{9, true};
  t.styleCorps = StylePdf{9};
  t.fondEntete = Qt::white;
  t.couleurBordure = Qt::black;
  t.epaisseurBordure = 1;
  // A NULL value and a column absent from the row both print as "null".
  const auto cellule = [](const Row& r, const char* c) {
    const QVariant v = r.value(QString::fromLatin1(c));
    return v.isNull() ? QStringLiteral("null") : v.toString();
  };
  int n = 0;
  for (const Row& s : soins) {
    QStringList l{QString::number(++n),
                  cellule(s, "patient"),
                  cellule(s, "codechambre"),
                  cellule(s, "codelit"),
                  cellule(s, "heures"),
                  cellule(s, "description") + QLatin1Char('\n') + cellule(s, "dosage") + QLatin1Char('\n') +
                      cellule(s, "forme_pharmac"),
                  cellule(s, "medecin"),
                  cellule(s, "frequence")};
    // Qt's text layout breaks lines inside a paragraph at this separator. The replacement covers
    // the breaks joining description, dosage and form as well as those typed in the stored texts.
    for (QString& c : l) c.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.ajouterLigne(std::move(l));
  }
  return doc.produire();
}

// The requested format is ignored, as the list is always laid out on A4; the parameter only fits
// the builder signature. The time is read once, so the day used to select the care and the date
// printed agree even around midnight.
QCoro::Task<QByteArray> construireListeSoins(FormatPdf) {
  co_await DatabaseService::instance().database();
  const QDateTime moment = horloge::maintenant();
  co_return pdfListeSoins(soinsAAdministrer(moment.date()), moment);
}
QCoro::Task<> _openBonsdeSortie() {
  // The builder is passed rather than finished bytes, so the care is read when the printing side
  // calls it.
  co_await ImpressionRoutee::layoutPdf(&construireListeSoins, UsageImpression::document);
}
}  // namespace sortieHopital
