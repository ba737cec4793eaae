/*
 * Keeps the care lines and the account of a hospital stay: care is planned, edited and
 * administered, payments are recorded, and the balance is worked out. Two sums feed the account,
 * the patient's unarchived billing lines and the sales recorded for the stay. administrer() and
 * payer() write their line, then call recalculerTotaux() in the same transaction, so the totals on
 * the patient's row follow the lines. chiffresSejour() does not read those totals: it sums the
 * lines again and adds the accommodation, which grows with the days.
 */
#include "secteurs/hopital/sejour_hopital.h"

#include <QDebug>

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
#include "depenses/immobilisation.h"
#include "secteurs/hopital/ligne_vente_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/tables_hopital.h"

namespace sejourHopital {
namespace {
QString jour(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

// The statement must name its result s. SQLite's TOTAL gives 0 and not null when no row matches,
// so an account without lines reads as 0.
double somme(Executor& t, const QString& sql, const QVariantList& args) {
  const Rows r = t.rawQuery(sql, args);
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("s")).toDouble();
}

// Only a discharge takes a line out of the stay.
const QString& horsArchive() {
  // Shared by the bill and the list of care, so that both leave out a line on the same condition.
  static const QString c = QStringLiteral("archive = 0");
  return c;
}

QString sqlFactures() {
  return QStringLiteral(
             "SELECT TOTAL(prix) AS s FROM facturepatient WHERE status = '0' AND idpatient = ? AND idm = ? "
             "AND id_suc = ? AND ") +
         horsArchive();
}

// Payments are matched by the stay, whose iuHospital is looked up in id_produit, whereas billing
// lines are matched by the patient. The first value bound therefore differs between the two sums.
QString sqlPaiements() {
  return QStringLiteral(
      "SELECT TOTAL(pv) AS s FROM ventes WHERE id_produit = ? AND status = '0' AND idm = ? AND id_suc = ?");
}

// Takes a day alone or a full ISO date-time, of which the day is kept. The first ten characters
// are not enough: "2024-05-03abc" starts with a good date but is neither form, and gives an
// invalid date.
QDate date(const QString& texte) {
  const QString t = texte.trimmed();
  QDate d = QDate::fromString(t.left(10), Qt::ISODate);
  return t.size() == 10 || QDateTime::fromString(t, Qt::ISODate).isValid() ? d : QDate();
}

// The columns shared by adding and editing. iu and date_admi stay out, so an edit changes neither
// the identity of the line nor the day it was last administered.
Row valeursSoin(const LitSejour& lit, const SaisieSoin& s, const QDate& aujourdhui) {
  const double prix = sejourHopital::lirePrix(s.prix);
  // A price that cannot be read is refused, but a quantity or a duration that cannot be read
  // becomes 0.
  const int quantite = sejourHopital::lireEntier(s.quantite);
  const int duree = sejourHopital::lireEntier(s.jours);
  // The duration does not enter the cost: 3 units at 1500 cost 4500 whether spread over one day or
  // five.
  const double cout = quantite * prix;
  return {{QStringLiteral("description"), s.description},
          {QStringLiteral("idpatient"), lit.idPatient},
          {QStringLiteral("idmedecin"), s.idInfirmier},
          {QStringLiteral("patient"), lit.nomPatient},
          {QStringLiteral("medecin"), s.infirmier},
          {QStringLiteral("heures"), s.heures},
          {QStringLiteral("codechambre"), lit.codeChambre},
          {QStringLiteral("codelit"), lit.codeLit},
          {QStringLiteral("cout"), cout},
          {QStringLiteral("paye"), 0.0},
          {QStringLiteral("prix_unitaire"), prix},
          {QStringLiteral("sous_total"), cout},
          {QStringLiteral("quantite"), quantite},
          {QStringLiteral("duree"), duree},
          {QStringLiteral("date_debut"), s.dateDebut},
          {QStringLiteral("date_fin"), sejourHopital::dateFin(s.dateDebut, duree, aujourdhui)},
          {QStringLiteral("frequence"), s.posologie},
          {QStringLiteral("dosage"), s.dosage},
          {QStringLiteral("forme_pharmac"), s.forme},
          {QStringLiteral("type"), QStringLiteral("Traitement")},
          {QStringLiteral("idm"), sejourHopital::idm()},
          {QStringLiteral("id_suc"), sejourHopital::idSuc()},
          {QStringLiteral("status"), QStringLiteral("no")}};
}

const QString& echecSoin() {
  static const QString m = QStringLiteral("❌ Échec de l'insertion dans soins.");
  return m;
}
const QString& requis() {
  static const QString m = QStringLiteral("Tous les champs sont requis!");
  return m;
}
const QString& patientIntrouvable() {
  static const QString m = QStringLiteral("Dossier du patient introuvable.");
  return m;
}
}  // namespace

QString idm() { return preference::texte(QStringLiteral("idm"), QStringLiteral("no")); }
QString idSuc() { return preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")); }

// In soins a live line has the status 'no', and supprimerSoin() changes it to '1'.
Rows soinsDuLit(const QString& codeChambre, const QString& codeLit) {
  return DatabaseService::instance().query(
      QStringLiteral("soins"),
      {{},
       QStringLiteral("codechambre = ? AND codelit = ? AND status = 'no' AND ") + horsArchive(),
       {codeChambre, codeLit}});
}

Rows filtrerSoins(const Rows& soins, const QString& texte) {
  if (texte.isEmpty()) return soins;
  const QString t = texte.toLower();
  Rows r;
  for (const Row& l : soins)
    for (const char* c : {"description", "frequence", "dosage", "date_debut", "date_fin"})
      if (enTexte::champ(l, c).toLower().contains(t)) {
        r << l;
        // One matching column is enough; without this stop, a line whose description and dosage
        // both hold the text would be listed twice.
        break;
      }
  return r;
}

// Administered is a state of one day: with date_admi on 3 May the line is done on the 3rd and
// waits again on the 4th. Both ends of the period count.
QString statutSoin(const Row& soin, const QDate& aujourdhui) {
  const QString admi = enTexte::champ(soin, "date_admi");
  if (admi == QLatin1String("no")) return kEnAttente;
  const QDate debut = date(enTexte::champ(soin, "date_debut")), fin = date(enTexte::champ(soin, "date_fin"));
  // A start or end that is no date cannot frame today: the line waits.
  if (debut.isValid() && fin.isValid() && aujourdhui >= debut && aujourdhui <= fin &&
      date(admi) == aujourdhui)
    return kAdministre;
  return kEnAttente;
}

// Counts whole periods of 24 hours and drops the rest: from 1 May 18:00 to 3 May 12:00 is 42
// hours, hence 1 day. A start further ahead than a day gives a negative count, and a text that is
// no date gives no value.
std::optional<int> joursDepuis(const QString& dateDebut, const QDateTime& moment) {
  const QString t = dateDebut.trimmed();
  QDateTime debut = QDateTime::fromString(t, Qt::ISODate);
  // Ten characters hold a day without a time, which then counts from local midnight: 1 May to 3
  // May 12:00 is 60 hours, hence 2 days.
  if (!debut.isValid() || t.size() == 10) {
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    debut = QDateTime(d, QTime(0, 0));
  }
  return int(debut.msecsTo(moment) / 86400000);
}

ChiffresSejour chiffresSejour(Executor& t, const LitSejour& lit, const QDateTime& moment) {
  ChiffresSejour c;
  // Set before the early returns, so the currency is there even when the patient is not found.
  c.deviseFirme = PreferencesStore::instance().texte(QStringLiteral("devise"));
  const Rows p = t.rawQuery(
      QStringLiteral(
          "SELECT telephone, date_debut FROM patients WHERE iu = ? AND idm = ? AND id_suc = ? LIMIT 1"),
      {lit.idPatient, idm(), idSuc()});
  if (p.isEmpty()) return c;
  const std::optional<int> jours = joursDepuis(enTexte::champ(p.first(), "date_debut"), moment);
  if (!jours) return c;
  // Reached only with a patient row and a readable start date; callers must look at trouve before
  // using the amounts.
  c.trouve = true;
  c.dateDebut = enTexte::champ(p.first(), "date_debut");
  c.telephonePatient = enTexte::champ(p.first(), "telephone");
  c.nbreJours = *jours;
  // With 3 days at 10000 the accommodation is 30000; 12000 of billing lines bring the total to
  // 42000, and 20000 paid leave a balance of 22000. A negative balance means that more was paid
  // than is owed.
  c.fraisHebergement = c.nbreJours * lit.tarifJournalier;
  c.totalAPayer = somme(t, sqlFactures(), {lit.idPatient, idm(), idSuc()}) + c.fraisHebergement;
  c.totalPaye = somme(t, sqlPaiements(), {lit.iuHospital, idm(), idSuc()});
  c.solde = c.totalAPayer - c.totalPaye;
  return c;
}

ChiffresSejour infoPatient(const LitSejour& lit, const QDateTime& moment) {
  // One read transaction: the three reads see the same state.
  return DatabaseService::instance().transaction([&](Executor& t) { return chiffresSejour(t, lit, moment); });
}

const QStringList& formesPharmaceutiques() {
  static const QStringList f = {QStringLiteral("Comprimé"),
                                QStringLiteral("Gélule"),
                                QStringLiteral("Sirop"),
                                QStringLiteral("Injection"),
                                QStringLiteral("Poudre"),
                                QStringLiteral("Granulés"),
                                QStringLiteral("Capsule molle"),
                                QStringLiteral("Pastille"),
                                QStringLiteral("Solution buvable"),
                                QStringLiteral("Suspension buvable"),
                                QStringLiteral("Élixir"),
                                QStringLiteral("Crème"),
                                QStringLiteral("Pommade"),
                                QStringLiteral("Gel"),
                                QStringLiteral("Lotion"),
                                QStringLiteral("Baume"),
                                QStringLiteral("Patch transdermique"),
                                QStringLiteral("Collyre"),
                                QStringLiteral("Gouttes auriculaires"),
                                QStringLiteral("Spray nasal"),
                                QStringLiteral("Aérosol doseur"),
                                QStringLiteral("Suppositoire"),
                                QStringLiteral("Ovule vaginal"),
                                QStringLiteral("Comprimé sublingual"),
                                QStringLiteral("Autre")};
  return f;
}

// An empty price counts as 0, unlike an empty payment in lireMontantPaiement(); the reader throws
// RefusHopital for a text it does not accept.
double lirePrix(const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::exigerMontant<RefusHopital>(texte, kChampPrix, regles);
}

int lireEntier(const QString& texte) {
  const std::optional<qint64> n = lecteurNombre::lireEntier(texte.trimmed());
  // The bounds keep the conversion to int from overflowing: 999999 passes, while 1000000 gives 0
  // like a text that is no number.
  return n && *n > -1000000 && *n < 1000000 ? int(*n) : 0;
}

// A start of 28 May and a duration of 5 give 2 June. A start not written in the stored format is
// replaced by today.
QString dateFin(const QString& dateDebut, int duree, const QDate& aujourdhui) {
  const QDate debut = QDate::fromString(dateDebut.trimmed(), formatsDate::kJourStocke);
  return jour((debut.isValid() ? debut : aujourdhui).addDays(duree));
}

qint64 ajouterSoin(const LitSejour& lit, const SaisieSoin& s) {
  if (s.description.isEmpty() || s.forme.isEmpty()) throw RefusHopital(requis());
  // A screen opened before the discharge may still offer the form: care belongs to a stay in course.
  if (DatabaseService::instance()
          .rawQuery(QStringLiteral("SELECT 1 FROM patients WHERE iu = ? AND iu_hospital = ? LIMIT 1"),
                    {lit.idPatient, lit.iuHospital})
          .isEmpty())
    throw RefusHopital(kSortieFaite);
  Row v = valeursSoin(lit, s, horloge::maintenant().date());
  // Added here and not in valeursSoin(), so that an edit never gives a line a new identity.
  v.insert(QStringLiteral("iu"), identifiantHopital());
  const qint64 id = DatabaseService::instance().insert(QStringLiteral("soins"), v, Conflit::Replace);
  if (id < 1) throw RefusHopital(echecSoin());
  return id;
}

void modifierSoin(qint64 id, const LitSejour& lit, const SaisieSoin& s) {
  // The required fields are not those of an add: the start date, the frequency and the dosage are
  // asked for, the form is not.
  if (s.description.isEmpty() || s.dateDebut.isEmpty() || s.posologie.isEmpty() || s.dosage.isEmpty())
    throw RefusHopital(requis());
  const Row v = valeursSoin(lit, s, horloge::maintenant().date());
  // No row changed means that the id matches nothing, which is reported as a failure.
  if (DatabaseService::instance().update(QStringLiteral("soins"), v, QStringLiteral("id = ?"), {id}) < 1)
    throw RefusHopital(echecSoin());
}

void supprimerSoin(qint64 id) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  // The row stays in the table and only leaves the lists that filter on status; an id that matches
  // nothing raises no error.
  DatabaseService::instance().update(QStringLiteral("soins"),
                                     {{QStringLiteral("status"), QStringLiteral("1")}},
                                     QStringLiteral("id = ?"), {id});
}

QList<ProduitSoin> rechercherProduits(const QString& texte) {
  const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
  const LignesBrutes b = DatabaseService::instance().rawQueryListes(
      QStringLiteral("SELECT produit, pv FROM produits WHERE (produit LIKE ? OR id_categorie LIKE ?) AND "
                     "idm = ? AND id_suc = ? AND status = '0'"),
      {motif, motif, idm(), idSuc()});
  // Every product for an empty text: no map per row.
  QList<ProduitSoin> r;
  r.reserve(b.lignes.size());
  // Values come by position, in the order of the SELECT: 0 is produit, 1 is pv. Changing the
  // columns there means changing them here.
  for (const QVariantList& l : b.lignes) r.append({l.value(0).toString(), l.value(1).toDouble()});
  return r;
}

Rows infirmiers() {
  return DatabaseService::instance().query(
      QStringLiteral("personnelsHopital"),
      {{QStringLiteral("nom"), QStringLiteral("prenom"), QStringLiteral("iu")},
       QStringLiteral("idm = ? AND id_suc = ? AND status = '0'"),
       {idm(), idSuc()}});
}

// Spreads the cost of a line over its days: 1500 times 4 over 3 days is 2000 per administration. A
// duration of 0 or less counts as 1, which avoids dividing by zero and bills the whole cost at
// once.
double fraisJournalier(double prixUnitaire, int quantite, int duree) {
  return prixUnitaire * quantite / (duree > 0 ? duree : 1);
}

// Sums the lines afresh instead of adding to the old totals, so a second call changes nothing.
// Call it after the new line is written and on the same executor, or that line is missed.
// total_hospit leaves out the accommodation. The result is the number of patient rows changed;
// callers treat 0 as an unknown patient and throw.
int recalculerTotaux(Executor& t, const QString& idPatient, const QString& iuHospital) {
  const double facture = somme(t, sqlFactures(), {idPatient, idm(), idSuc()});
  const double paye = somme(t, sqlPaiements(), {iuHospital, idm(), idSuc()});
  return t.update(QStringLiteral("patients"),
                  {{QStringLiteral("total_hospit"), facture},
                   {QStringLiteral("total_paye_hospit"), paye},
                   {QStringLiteral("etat"), QStringLiteral("no")}},
                  QStringLiteral("iu = ?"), {idPatient});
}

void administrer(const SoinAdministre& soin, const QString& iuHospital, const QString& paiement,
                 const QString& montant) {
  if (paiement.isEmpty() || montant.isEmpty()) throw RefusHopital(requis());
  // Read whatever the choice of payment, so an amount that cannot be read is refused even when
  // nothing is billed.
  const double paye = lecteurNombre::exigerMontant<RefusHopital>(montant, kChampMontantSoin);
  // With another choice the line is still written, with price and payment at 0: the care leaves a
  // trace without weighing on the account.
  const bool facture = paiement == kAjouterFacture;
  // Taken once, so that the billing line and date_admi carry the same day even when midnight
  // passes between the writes.
  const QDateTime moment = horloge::maintenant();
  // The namespace is needed: the variable jour is already in scope in its own initialiser and
  // hides the function.
  const QString jour = sejourHopital::jour(moment.date());
  const Row ligne{
      {QStringLiteral("patient"), soin.patient},
      {QStringLiteral("idpatient"), soin.idPatient},
      {QStringLiteral("medecin"), soin.medecin},
      {QStringLiteral("date_operation"), jour},
      {QStringLiteral("designation"), soin.description},
      {QStringLiteral("prix"), facture ? fraisJournalier(soin.prixUnitaire, soin.quantite, soin.duree) : 0.0},
      {QStringLiteral("paye"), facture ? paye : 0.0},
      {QStringLiteral("idm"), idm()},
      {QStringLiteral("id_suc"), idSuc()},
      {QStringLiteral("iu"), identifiantHopital()},
      {QStringLiteral("status"), QStringLiteral("0")},
      // The column's default is no state the engine sends: the other devices would bill the stay short.
      {QStringLiteral("etat"), QStringLiteral("no")}};
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  // The billing line, the totals and the care line are written together; a patient or a care line
  // that is missing throws from inside the transaction.
  DatabaseService::instance().transaction([&](Executor& t) {
    t.insert(QStringLiteral("facturepatient"), ligne);
    if (recalculerTotaux(t, soin.idPatient, iuHospital) < 1) throw ErreurMeruva(patientIntrouvable());
    // This is the day statutSoin() compares with today to show the care as administered.
    if (t.update(QStringLiteral("soins"),
                 {{QStringLiteral("date_admi"), jour}, {QStringLiteral("etat"), QStringLiteral("no")}},
                 QStringLiteral("id = ?"), {soin.id}) < 1)
      throw ErreurMeruva(QStringLiteral("Ligne de soin introuvable."));
  });
}

double lireMontantPaiement(const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  // A payment of zero is refused.
  regles.nonNul = true;
  return lecteurNombre::exigerMontant<RefusHopital>(texte, QStringLiteral("Montant"), regles);
}

ligneVenteHopital::Versement versementSejour(const QString& produit, const QString& iuHospital,
                                             double montant, const Row& patient, const QString& iu) {
  // Only fills the record, to be written by ligneVenteHopital::ecrire(). The patient row must hold
  // nom, prenom and telephone, the three columns payer() selects.
  ligneVenteHopital::Versement v;
  v.produit = produit;
  v.compte = iuHospital;
  // The leading space is part of this value; the nature below has none.
  v.categorie = QStringLiteral(" HOSPITALISATION");
  v.nature = QStringLiteral("HOSPITALISATION");
  v.montant = montant;
  v.client = enTexte::champ(patient, "nom") + QLatin1Char(' ') + enTexte::champ(patient, "prenom");
  v.telephone = enTexte::champ(patient, "telephone");
  v.iu = iu;
  return v;
}

// Expects an amount already read by lireMontantPaiement(), as nothing here tests its range.
PaiementSejour payer(const LitSejour& lit, double montant) {
  PaiementSejour r;
  r.montant = montant;
  // Made before the transaction because the sale line, the invoice number and the result handed to
  // the caller all depend on it.
  r.iu = identifiantHopital();
  r.facture = ligneVenteHopital::facture(r.iu);
  const QDateTime moment = horloge::maintenant();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().transaction([&](Executor& t) {
    const Rows p = t.rawQuery(QStringLiteral("SELECT nom, prenom, telephone FROM patients WHERE iu = ? AND "
                                             "idm = ? AND id_suc = ? LIMIT 1"),
                              {lit.idPatient, idm(), idSuc()});
    if (p.isEmpty()) throw RefusHopital(patientIntrouvable());
    ligneVenteHopital::ecrire(t, versementSejour(kProduitPaiement, lit.iuHospital, montant, p.first(), r.iu),
                              moment);
    // Comes after the sale, so that the new payment is part of total_paye_hospit.
    if (recalculerTotaux(t, lit.idPatient, lit.iuHospital) < 1) throw ErreurMeruva(patientIntrouvable());
  });
  return r;
}
}  // namespace sejourHopital
