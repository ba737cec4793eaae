/*
 * Keeps rentable goods, their rentals and their rent payments in the database, and hands each
 * finished payment over to the receipt. A rental runs in three stages: its input is checked and
 * computed into one structure, its months are claimed from the server when it is by the month or
 * year, then its rows are written in a single transaction. A rent payment follows the same path
 * for one period. The invoice number and stamps are drawn inside the transaction, and the receipt
 * data is written only after it has returned. Rows refer to a good by its iu, and a good is free
 * exactly when its client column holds "no".
 */
#include "secteurs/location/biens_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include "core/categories_produits.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/reglement_du.h"
#include "core/schema/etapes_23_a_25.h"
#include "core/transmission_recu.h"
#include "core/une_fois.h"
#include "recus/contexte_secteurs.h"
#include "recus/donnees_facture.h"
#include "vente/ecriture_vente.h"

namespace biensService {
// A rental checked and computed before anything is written.
struct Location {
  // The count as entered, kept as a double for the sale line's quantities and for apercu; n is the
  // same value as an integer, for dates and loops. preparer has already refused fractions and
  // negatives, so the two agree.
  double nombre = 0;
  qint64 n = 0;
  // What the client hands over now. When n is above zero it has been checked against the total;
  // garantie is recorded on the client row and enters neither the total nor the balance.
  double recu = 0;
  double garantie = 0;
  double prix = 0;
  QString frequence;
  QString debut;
  // Filled only for an hourly rental; for the other frequencies it stays empty and is written
  // empty to the good and to the client row.
  QString heureDebut;
  QString devise;
  ApercuLocation a;
  // True when at least one cent of the total is still owed. It decides between a part payment and
  // a sale line in ecrireLocation, and whether the client row carries amounts or zeros.
  bool reste = false;
  // The answer given back by louer. preparer fills the end date and the two flags; the invoice is
  // added by ecrireLocation.
  ResultatLocation res;
  // The rent rows of the first periods, by the month or the year; facture and day set when written.
  QList<Row> loyers;
};
}  // namespace biensService

namespace biensService {
namespace {
// The text stored in place of an empty value. loue compares the client column with it, so the
// writes that free a good and that test must use the same constant.
const QString kNo = QStringLiteral("no");

// The moment of a recording: its stamps, and its invoice number unique on the device.
struct Moment {
  // One reading of the clock feeds the stamp, the day, the invoice and the iu, so the rows of one
  // recording cannot fall on two sides of midnight.
  QDateTime t;
  QString tampon;
  QString facture;
  QString iu;
  QString jour;
};

// Call it with the executor of the transaction that will write the rows: the lookup then sees that
// transaction's own lines. An invoice number is refused if sales, journals or rents already hold
// it, because each of the three tables may be the only one to know it.
Moment moment(Executor& db) {
  // Numbers already handed out by this process, for recordings that wrote no line of their own.
  static QSet<QString> donnes;
  Moment m;
  m.t = horloge::maintenant();
  m.tampon = m.t.toString(formatsDate::kHorodatage);
  m.jour = m.t.toString(formatsDate::kJourStocke);
  m.iu = m.tampon + queueIu();
  const QString base = QStringLiteral("FS") + m.tampon;
  QString n = base;
  // The suffix starts at 2, since the bare number counts as the first: if FS plus the stamp is
  // taken, the next tries are the same text with -2, then -3.
  for (int i = 2;; ++i) {
    const bool pris =
        donnes.contains(n) ||
        !db.rawQuery(
               QStringLiteral("SELECT 1 FROM ventes WHERE facture = ? UNION ALL SELECT 1 FROM journaliers "
                              "WHERE facture = ? UNION ALL SELECT 1 FROM paiementloyer WHERE facture = ? "
                              "LIMIT 1"),
               {n, n, n})
             .isEmpty();
    if (!pris) break;
    n = base + QLatin1Char('-') + QString::number(i);
  }
  // The number stays reserved even if the caller's transaction is rolled back; a second try under
  // the same stamp simply takes the next suffix.
  donnes.insert(n);
  m.facture = n;
  return m;
}

// A rate in percent; empty is none.
double tauxTva(const QString& texte) {
  // Blank text reads as 0 and the ceiling is 100, so a rate outside the range is refused with
  // RefusBiens before the good is written.
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  regles.maximum = 100;
  return lecteurNombre::exigerMontant<RefusBiens>(texte, QStringLiteral("TVA"), regles);
}

// The row is first reduced to the columns the table has, so a key unknown to it does not make the
// insert fail. portee must stay a named local: its scope has to cover the insert in the return
// statement.
qint64 ecrire(Executor& tx, const QString& table, const Row& r) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::location);
  return tx.insert(table, DatabaseService::filtrerColonnes(tx, table, r), Conflit::Replace);
}

// Column values that end a rental on the good itself. cloturer, liberer and reglerRetard share
// them, so a column added to the rental's part of the good must be reset here too. The client row
// is left alone and keeps the history.
Row libre() {
  return {{QStringLiteral("client"), kNo},    {QStringLiteral("date_debut"), kNo},
          {QStringLiteral("date_fin"), kNo},  {QStringLiteral("heure_debut"), kNo},
          {QStringLiteral("heure_fin"), kNo}, {QStringLiteral("etat"), kNo}};
}

// Rows written without a currency take the firm's (the schema gives older tables the column).
void reparerDevise(DatabaseService& db, const QString& table) {
  // The preference is read at each call; USD stands in when the firm has chosen no currency, so
  // the update never writes an empty one back.
  QString devise = preference::texte(QStringLiteral("devise"));
  if (devise.isEmpty()) devise = QStringLiteral("USD");
  try {
    const proprietaires::Portee portee(proprietaires::Proprietaire::location);
    // A table name cannot be bound as a parameter, hence the concatenation. The callers pass
    // literals; do not pass text that comes from input.
    const int n = db.rawUpdate(QStringLiteral("UPDATE ") + table +
                                   QStringLiteral(" SET devise = ? WHERE devise IS NULL OR devise = ''"),
                               {devise});
    qInfo().noquote()
        << (n > 0 ? QStringLiteral("✅ %1 enregistrement(s) mis à jour avec la devise: %2").arg(n).arg(devise)
                  : QStringLiteral("ℹ️ Tous les enregistrements ont déjà une devise"));
  } catch (const std::exception& e) {
    // The failure is logged and goes no further, so preparerTables still repairs its second table
    // when the first one fails.
    qWarning().noquote() << QStringLiteral("❌ Erreur lors de la mise à jour de la table %1 : ").arg(table) +
                                texteErreur(e);
  }
}

bool parAn(const QString& frequence) { return DonneesFacture::estFrequenceAnnuelle(frequence); }
// Only these frequencies produce rent rows and month claims. An hourly or daily rental leaves the
// list of rents empty, and the checks built on that list are then skipped.
bool loyerMensuel(const QString& frequence) { return frequence == QLatin1String("Mois") || parAn(frequence); }

// The year belongs in the key: "2024/Mars" and "2025/Mars" are two different months to pay.
QString cleMois(const MoisLoyer& m) { return m.annee + QLatin1Char('/') + m.mois; }

// The month of one good, not of the branch: two tenants each pay their own March. A month is paid by
// a rent row or by the rental that paid its first periods, whichever row says it.
void exigerMoisLibre(Executor& db, const ContexteBiens& c, const QString& iuBien,
                     const QList<MoisLoyer>& voulus) {
  // Stored rows are expanded before comparing. A yearly row that starts in Mars 2024 also covers
  // Avril 2024, so a payment for Avril 2024 is refused although no row names that month. Only rows
  // with status 0 count.
  QSet<QString> payes;
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT mois, annee, frequence FROM paiementloyer WHERE idm=? "
                                  "AND id_suc=? AND status=? AND idbien = ?"),
                   {c.idm, c.idSuc, 0, iuBien}))
    for (const MoisLoyer& m : BiensService::moisRegles(
             enTexte::champ(r, "frequence"), {enTexte::champ(r, "mois"), enTexte::champ(r, "annee")}))
      payes.insert(cleMois(m));
  // The first month in common refuses the whole request; a rental of six months is not accepted
  // for the five that are free.
  for (const MoisLoyer& m : voulus)
    if (payes.contains(cleMois(m)))
      throw RefusBiens(QStringLiteral("Un paiement existe déjà pour ce mois et cette année."));
}

// One take per rent row: the server holds each month by the row that pays it.
QList<uneFois::Demande> prisesDesMois(const QList<Row>& loyers) {
  // The event is looked up once for the whole list. It defines how a row is turned into the text
  // the server holds, so it must stay the same event as in payerLoyer: otherwise the two ways of
  // paying one month would not meet.
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kLoyerBien));
  QList<uneFois::Demande> d;
  for (const Row& r : loyers) {
    const QString chose = uneFois::chose(e, QJsonObject::fromVariantMap(r));
    // A row for which the event gives no text has nothing to claim and is left out, so the result
    // can be shorter than the list of rents.
    if (chose.isEmpty()) continue;
    d << uneFois::Demande{e.nom,
                          {chose},
                          enTexte::champ(r, "iu"),
                          enTexte::champ(r, "iu"),
                          lecteurNombre::champ(r, "paye"),
                          enTexte::champ(r, "devise"),
                          enTexte::champ(r, "client")};
  }
  return d;
}

// Turns the rent rows back into calendar months, the form exigerMoisLibre compares. A monthly row
// gives its own month, a yearly one the months of its year.
QList<MoisLoyer> moisDesLignes(const QList<Row>& loyers) {
  QList<MoisLoyer> m;
  for (const Row& r : loyers)
    m += BiensService::moisRegles(enTexte::champ(r, "frequence"),
                                  {enTexte::champ(r, "mois"), enTexte::champ(r, "annee")});
  return m;
}

// Nothing is written here and neither the database nor the server is asked, so any refusal leaves
// no trace. The good's price, rate, currency and frequency come from the row the caller holds.
Location preparer(const ContexteBiens& c, const Row& bien, const SaisieLocation& s) {
  if (s.client.isEmpty() || s.tel.isEmpty())
    throw RefusBiens(QStringLiteral("Veuillez remplir tous les champs obligatoires."));
  // An unreadable or fractional count throws ErreurMeruva, while a negative one throws RefusBiens.
  // Zero passes all three tests and gives a rental without an end, marked incomplete further down.
  const std::optional<double> nombre = lecteurNombre::lire(s.nombre);
  if (!nombre) throw ErreurMeruva(QStringLiteral("Nombre invalide"));
  if (*nombre != std::trunc(*nombre))
    throw ErreurMeruva(QStringLiteral("Le nombre doit être un nombre entier"));
  if (*nombre < 0) throw RefusBiens(QStringLiteral("Le nombre ne peut pas être négatif"));
  Location l;
  l.nombre = *nombre;
  l.n = qint64(*nombre);
  l.recu = lecteurNombre::exigerMontant<RefusBiens>(s.montant, QStringLiteral("Montant"));
  // The guarantee is read only when it is asked for and its field is not blank; otherwise it stays
  // 0 and unreadable text cannot block the rental.
  if (s.garantie && !s.valeurGarantie.trimmed().isEmpty())
    l.garantie =
        lecteurNombre::exigerMontant<RefusBiens>(s.valeurGarantie, QStringLiteral("Valeur de la garantie"));
  // Must come before calculerFin and moisDe, which count from this date; moisDe would index
  // outside the month names with an invalid one.
  if (!s.dateDebut.isValid()) throw RefusBiens(QStringLiteral("Date de début invalide"));
  l.frequence = enTexte::champ(bien, "frequence");
  // The start hour matters for hourly rentals alone, so whatever the field holds is ignored for
  // the other frequencies instead of being refused.
  const bool horaire = l.frequence == QLatin1String("Heure");
  if (horaire && !QTime::fromString(s.heureDebut, formatsDate::kHeure).isValid())
    throw RefusBiens(QStringLiteral("Heure de début invalide"));
  l.debut = s.dateDebut.toString(formatsDate::kJourStocke);
  l.heureDebut = horaire ? s.heureDebut : QString();
  // With a count of zero the end equals the start date; ecrireLocation does not copy it to the
  // good in that case.
  l.res.fin = BiensService::calculerFin(l.frequence, s.dateDebut, l.heureDebut, l.n);
  l.prix = lecteurNombre::champ(bien, "prix");
  l.a = BiensService::apercu(bien, l.nombre);
  l.devise = enTexte::champ(bien, "devise");
  // The sale line carries the rental's total: money above it would be taken with no line to show it.
  if (l.n > 0) try {
      // An amount above the total is refused, not kept as change. The check is skipped for a count
      // of zero, where the total is zero too and any payment would be refused.
      reglementDu::verifier(l.recu, l.a.total, l.devise, reglementDu::Exces::refuse,
                            QStringLiteral("Montant"));
    } catch (const ErreurMeruva& e) {
      // Rethrown as RefusBiens, the type the unreadable amount above already uses, with its
      // message unchanged.
      throw RefusBiens(e.message());
    }
  // Compared in whole cents: a total of 348 and a receipt that differs from it by a binary
  // rounding remainder count as equal and leave no debt.
  l.reste = montants::centimes(l.a.total) > montants::centimes(l.recu);
  l.res.payeEnEntier = !l.reste;
  l.res.complete = l.n > 0;
  // Rentals by the hour or day, and those with no period, leave here without rent rows. The
  // division by n just after relies on this exit.
  if (!l.res.complete || !loyerMensuel(l.frequence)) return l;
  // Each period's rent row takes what was received in order: the first periods are paid first, the
  // rest of the rental is the client's credit.
  const double tvaPeriode = l.a.tva / double(l.n);
  // The tax is spread evenly over the periods. Price 100 at 16 percent for 3 periods gives a tax
  // of 48, so 16 per period and 116 due for each.
  const double duPeriode = l.prix + tvaPeriode;
  // Counted down in integer cents so that the shares add up to the amount received. With 116 due
  // per period and 250 received for 3, the rows take 116, 116 and 18, leaving balances of 0, 0 and
  // 98.
  qint64 restant = montants::centimes(l.recu);
  // The months are always asked for one by one, twelve per year for a yearly rental, so the start
  // of each year can be picked from the list. Two years from Mars 2024 give 24 entries, and
  // entries 0 and 12 are Mars 2024 and Mars 2025.
  const QList<MoisLoyer> debuts = BiensService::moisRegles(
      QStringLiteral("Mois"), BiensService::moisDe(s.dateDebut), parAn(l.frequence) ? l.n * 12 : l.n);
  // One stamp serves all the rent rows of the rental; their index, added at the end of each iu,
  // keeps them apart.
  const QString tampon = horloge::maintenant().toString(formatsDate::kHorodatage);
  for (qint64 i = 0; i < l.n; ++i) {
    const MoisLoyer& m = debuts.at(parAn(l.frequence) ? i * 12 : i);
    // Never more than the period's due and never below zero. Once the money is used up, the later
    // rows are still created with 0 paid and the full balance, so their months are held as well.
    const qint64 paye = std::min(restant, montants::centimes(duPeriode));
    restant -= paye;
    // The invoice, the day and the event key are missing on purpose: they depend on the
    // transaction and are inserted by ecrireLocation. The iu is needed already, because the
    // server's claim refers to it.
    l.loyers << Row{{QStringLiteral("client"), s.client},
                    {QStringLiteral("frequence"), l.frequence},
                    {QStringLiteral("solde"), montants::arrondi(duPeriode - double(paye) / 100.0)},
                    {QStringLiteral("paye"), double(paye) / 100.0},
                    {QStringLiteral("tva"), tvaPeriode},
                    {QStringLiteral("prix"), l.prix},
                    {QStringLiteral("mois"), m.mois},
                    {QStringLiteral("annee"), m.annee},
                    {QStringLiteral("user"), c.nom},
                    {QStringLiteral("status"), QStringLiteral("0")},
                    {QStringLiteral("idm"), c.idm},
                    {QStringLiteral("id_suc"), c.idSuc},
                    {QStringLiteral("idbien"), enTexte::champ(bien, "iu")},
                    {QStringLiteral("id_user"), c.email},
                    {QStringLiteral("devise"), l.devise},
                    {QStringLiteral("iu"), tampon + queueIu() + QString::number(i)}};
  }
  return l;
}

// Runs inside the caller's transaction, and an exception thrown here must leave it so that the
// rows written before are undone together. It sets the invoice in l, which louer reads once the
// transaction has returned.
void ecrireLocation(Executor& tx, const ContexteBiens& c, const Row& bien, const SaisieLocation& s,
                    Location& l) {
  // Re-read here: a pull may have brought one of the months while the server was asked.
  if (!l.loyers.isEmpty()) exigerMoisLibre(tx, c, enTexte::champ(bien, "iu"), moisDesLignes(l.loyers));
  const Moment m = moment(tx);
  // Set before the branch on an incomplete rental, so that one has an invoice number too, on its
  // client row.
  l.res.facture = m.facture;
  // A rental by the month is one event with its months: should another device have taken one of them
  // first, the rental, its months and its money fall together.
  const QVariant cle = l.loyers.isEmpty() ? QVariant() : QVariant(m.iu);
  // Written for each rental, complete or not. The amounts are stored only while something is owed
  // and are zero when it is paid in full; resteDu reads this balance, and finsLocation the end
  // date, through iutable.
  ecritureVente::inscrireClient(tx, s.client, c.idm, c.idSuc, m.iu,
                                {{QStringLiteral("tel"), s.tel},
                                 {QStringLiteral("email"), QString()},
                                 {QStringLiteral("date_debut"), l.debut},
                                 {QStringLiteral("date_depot"), l.debut},
                                 {QStringLiteral("date_fin"), l.res.fin.date},
                                 {QStringLiteral("date_retrait"), l.res.fin.date},
                                 {QStringLiteral("heure_debut"), l.heureDebut},
                                 {QStringLiteral("heure_fin"), l.res.fin.heure},
                                 {QStringLiteral("montant"), l.reste ? l.a.total : 0.0},
                                 {QStringLiteral("montant_paye"), l.reste ? l.recu : 0.0},
                                 {QStringLiteral("montant_restant"), l.reste ? l.a.total - l.recu : 0.0},
                                 {QStringLiteral("frequence"), l.frequence},
                                 {QStringLiteral("iutable"), enTexte::champ(bien, "iu")},
                                 {QStringLiteral("bien"), enTexte::champ(bien, "nom")},
                                 {QStringLiteral("numero_ticket"), m.facture},
                                 {QStringLiteral("prix_loyer"), l.prix},
                                 {QStringLiteral("garantie"), s.garantie ? l.garantie : 0.0},
                                 {QStringLiteral("nature_garantie"),
                                  s.natureGarantie.isEmpty() ? QStringLiteral("inconnu") : s.natureGarantie},
                                 {QStringLiteral("description_garantie"), s.descriptionGarantie},
                                 // The table's defaults would print "inconnu" on the receipt and leave the
                                 // amounts without their currency.
                                 {QStringLiteral("description"), QString()},
                                 {QStringLiteral("devise"), l.devise},
                                 {QLatin1String(evenementRefuse::kColonne), cle}});
  // No period means no end date to announce and no money line: the good just receives its client
  // and its start. The rent rows are empty here, since preparer fills them only for a complete
  // rental.
  if (!l.res.complete) {
    tx.update(QStringLiteral("biens"),
              {{QStringLiteral("client"), s.client},
               {QStringLiteral("date_debut"), l.debut},
               {QStringLiteral("etat"), kNo}},
              QStringLiteral("id = ?"), {bien.value(QStringLiteral("id"))});
    return;
  }
  // Money that does not cover the rental is recorded as a payment against the invoice, not as a
  // sale. The two branches exclude each other, so the same receipt is not counted twice.
  if (l.reste) {
    PreferencesVente vendeur;
    vendeur.email = c.email;
    vendeur.nom = c.nom;
    vendeur.idm = c.idm;
    vendeur.idSuc = c.idSuc;
    SaisieVente saisie;
    saisie.client = s.client;
    saisie.modePaiement = QStringLiteral("Cash");
    MontantsVente recu;
    recu.devise = l.devise;
    recu.recu = l.recu;
    ecritureVente::ecrireVersement(tx, vendeur, saisie, recu, m.jour, m.facture, m.iu, Conflit::Replace, cle);
  } else {
    // tot_pv is the rent before tax and the tax has its own column: price 100, 3 periods and 16
    // percent give 300 and 48. The good's iu goes into barcode, as ligneVente also does.
    ecritureVente::ecrireLigneSecteur(tx,
                                      {{QStringLiteral("client"), s.client},
                                       {QStringLiteral("produit"), enTexte::champ(bien, "nom")},
                                       {QStringLiteral("id_produit"), bien.value(QStringLiteral("id"))},
                                       {QStringLiteral("qte"), l.nombre},
                                       {QStringLiteral("pa"), l.prix},
                                       {QStringLiteral("pv"), l.prix},
                                       {QStringLiteral("mois"), m.t.toString(formatsDate::kMois)},
                                       {QStringLiteral("annee"), m.t.toString(formatsDate::kAnnee)},
                                       {QStringLiteral("id_categorie"), enTexte::champ(bien, "categorie")},
                                       {QStringLiteral("facture"), m.facture},
                                       {QStringLiteral("date_operation"), m.jour},
                                       {QStringLiteral("tva"), l.a.tva},
                                       {QStringLiteral("user"), c.nom},
                                       {QStringLiteral("status"), QStringLiteral("0")},
                                       {QStringLiteral("idm"), c.idm},
                                       {QStringLiteral("id_suc"), c.idSuc},
                                       {QStringLiteral("tot_pa"), 0},
                                       {QStringLiteral("tot_pv"), l.prix * double(l.n)},
                                       {QStringLiteral("qte_vente"), l.nombre},
                                       {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
                                       {QStringLiteral("tel_client"), s.tel},
                                       {QStringLiteral("barcode"), enTexte::champ(bien, "iu")},
                                       {QStringLiteral("id_user"), c.email},
                                       {QStringLiteral("devise"), l.devise},
                                       {QStringLiteral("iu"), m.iu},
                                       {QStringLiteral("nature"), QStringLiteral("BIEN")},
                                       {QLatin1String(evenementRefuse::kColonne), cle}},
                                      Conflit::Replace);
  }
  // Under the rental's invoice: the receipt prints its first month, and deleting the invoice in the
  // sales history frees its months as it frees a rent payment's.
  for (Row r : l.loyers) {
    // r is a copy, so the rows kept in l stay as they were claimed while the written ones receive
    // the values known only now.
    r.insert(QStringLiteral("facture"), m.facture);
    r.insert(QStringLiteral("date_operation"), m.jour);
    r.insert(QLatin1String(evenementRefuse::kColonne), cle);
    ecrire(tx, QStringLiteral("paiementloyer"), r);
  }
  // This is what marks the good as rented: its client is no longer "no". The etat column is
  // written as "no" even here, so it cannot be used to tell whether a good is taken.
  tx.update(QStringLiteral("biens"),
            {{QStringLiteral("client"), s.client},
             {QStringLiteral("date_debut"), l.debut},
             {QStringLiteral("heure_debut"), l.heureDebut},
             {QStringLiteral("date_fin"), l.res.fin.date},
             {QStringLiteral("heure_fin"), l.res.fin.heure},
             {QStringLiteral("etat"), kNo}},
            QStringLiteral("id = ?"), {bien.value(QStringLiteral("id"))});
}

}  // namespace
}  // namespace biensService

namespace biensService {
// Held in a function so that the sender exists from its first use, whatever the order in which
// static objects are built. It starts empty.
static BiensService::Envoi& envoi() {
  static BiensService::Envoi e;
  return e;
}
}  // namespace biensService

// The values are placed by position and must follow the order of the structure's fields. It is a
// snapshot: a service built from it does not see a later change of branch or user.
ContexteBiens ContexteBiens::lire() {
  return {preference::texte(QStringLiteral("idm")), preference::texte(QStringLiteral("idsuc")),
          preference::texte(QStringLiteral("nom")), preference::texte(QStringLiteral("email"))};
}

// One sender for the whole process; setting it again replaces the earlier one for later calls.
void BiensService::setEnvoi(Envoi envoi) { biensService::envoi() = std::move(envoi); }

QCoro::Task<bool> BiensService::envoyer() {
  // A local copy is awaited, so replacing the sender while this one is suspended does not destroy
  // the function being run. Without a sender the answer is false.
  const Envoi e = biensService::envoi();
  if (!e) co_return false;
  co_return co_await e();
}

const QStringList& BiensService::devises() { return devisesEntreprise::toutes(); }

const QStringList& BiensService::frequences() {
  // These texts are stored on goods, clients and rents and compared letter by letter in the
  // computations here. Changing a spelling would send existing rows down the branch for days, or
  // give them no lateness.
  static const QStringList f{QStringLiteral("Heure"), QStringLiteral("Jour"), QStringLiteral("Mois"),
                             QStringLiteral("Année")};
  return f;
}

const QStringList& BiensService::mois() {
  // The position gives the month number, and the spelling, without accents, is what rent rows
  // store. moisRegles looks names up by exact match, so neither the order nor a single letter may
  // change.
  static const QStringList m{"Janvier", "Fevrier", "Mars",      "Avril",   "Mai",      "Juin",
                             "Juillet", "Aout",    "Septembre", "Octobre", "Novembre", "Decembre"};
  return m;
}

QString BiensService::libelleNombre(const QString& frequence) {
  if (frequence == QLatin1String("Heure")) return QStringLiteral("Nombre d'heures");
  if (frequence == QLatin1String("Jour")) return QStringLiteral("Nombre de jours");
  if (frequence == QLatin1String("Mois")) return QStringLiteral("Nombre de mois");
  if (frequence == QStringLiteral("Année")) return QStringLiteral("Nombre d'années");
  // Reached for an empty or unknown frequency, so the field still has a label.
  return QStringLiteral("Quantité");
}

QCoro::Task<> BiensService::preparerTables() {
  // The database has to be open before the repairs, which use it directly. They come one after the
  // other and log their own failures.
  co_await DatabaseService::instance().database();
  auto& db = DatabaseService::instance();
  biensService::reparerDevise(db, QStringLiteral("paiementloyer"));
  biensService::reparerDevise(db, QStringLiteral("biens"));
}

Rows BiensService::biens() const {
  auto& db = DatabaseService::instance();
  // Without a firm or a branch there is nothing to select by, so the list is empty instead of the
  // query running with blank keys.
  if (_c.idm.isEmpty() || _c.idSuc.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Valeurs 'idm' ou 'id_suc' manquantes dans SharedPreferences.");
    return {};
  }
  // Status 1 is the mark left by supprimer; such rows stay in the table and are only left out of
  // the list.
  return db.rawQuery(QStringLiteral("SELECT * FROM biens WHERE idm = ? AND id_suc = ? AND status != ?"),
                     {_c.idm, _c.idSuc, 1});
}

// Uses the same filter as biens, so both agree on what is on the board. The result -1 says that
// the count could not be taken, which a caller must tell apart from 0, an empty branch.
int BiensService::compter() const {
  auto& db = DatabaseService::instance();
  if (preference::texte(QStringLiteral("id")).isEmpty()) {
    qDebug().noquote() << QStringLiteral("L'identifiant de facture est vide dans les SharedPreferences.");
    return -1;
  }
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT COUNT(*) as count FROM biens WHERE  idm = ? AND id_suc = ? AND status != ?"),
      {_c.idm, _c.idSuc, 1});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toInt();
}

QStringList BiensService::categories() const {
  if (_c.idm.isEmpty()) {
    qDebug().noquote() << QStringLiteral("Erreur : 'idm' n'a pas été trouvé dans SharedPreferences.");
    return {};
  }
  QStringList noms;
  for (const Row& r : categoriesProduits::vivantes(_c.idm)) {
    const QString n = enTexte::champ(r, "categorie");
    // An unnamed category keeps its place under a visible name, so the list has as many entries as
    // there are living categories.
    noms << (n.isEmpty() ? QStringLiteral("Nom inconnu") : n);
  }
  return noms;
}

// Gives, by the good's iu, the end written on its latest client row. Free goods are skipped, and a
// rented one without a client row is simply absent; retard takes that case as an empty optional
// and reports no delay.
QHash<QString, FinLocation> BiensService::finsLocation(const Rows& biens) {
  auto& db = DatabaseService::instance();
  QJsonArray ius;
  for (const Row& b : biens)
    if (loue(b)) ius.append(enTexte::champ(b, "iu"));
  QHash<QString, FinLocation> fins;
  // With no rented good the query is spared.
  if (ius.isEmpty()) return fins;
  // The list of iu travels as one JSON parameter opened by json_each, so the statement stays the
  // same for any number of goods. The inner query keeps the highest client id per good: the
  // current rental, not an older one.
  const Rows r = db.rawQuery(
      QStringLiteral(
          "SELECT c.iutable, c.date_fin, c.heure_fin FROM clients c JOIN (SELECT MAX(id) AS m FROM "
          "clients WHERE iutable IN (SELECT value FROM json_each(?)) GROUP BY iutable) d ON c.id = d.m"),
      {QString::fromUtf8(QJsonDocument(ius).toJson(QJsonDocument::Compact))});
  for (const Row& l : r)
    fins.insert(enTexte::champ(l, "iutable"),
                {enTexte::champ(l, "date_fin"), enTexte::champ(l, "heure_fin")});
  return fins;
}

// The single test for "rented": whatever differs from "no" in the client column counts as a
// tenant.
bool BiensService::loue(const Row& bien) { return enTexte::champ(bien, "client") != biensService::kNo; }

// Tells whether a rental is past its end and by how many whole units. The moment is passed in, so
// one reading of the clock can serve a whole board. A free good, a missing end or an unreadable
// date all give "not late".
Retard BiensService::retard(const Row& bien, const std::optional<FinLocation>& fin,
                            const QDateTime& maintenant) {
  if (!loue(bien) || !fin) return {};
  const QString f = enTexte::champ(bien, "frequence");
  const QDate jour = QDate::fromString(fin->dateFin, formatsDate::kJourStocke);
  if (!jour.isValid()) return {};
  QDateTime bout;
  qint64 unite = 0;
  if (f == QLatin1String("Heure")) {
    // Missing or unreadable parts count as 0, so an empty hour means midnight at the start of the
    // end date.
    const QStringList hm = fin->heureFin.split(QLatin1Char(':'));
    bout = jour.startOfDay().addSecs(lecteurNombre::entier(hm.value(0)).value_or(0) * 3600 +
                                     lecteurNombre::entier(hm.value(1)).value_or(0) * 60);
    unite = 3600;
  } else if (f == QLatin1String("Jour")) {
    // For days the limit is the start of the end date. Three days from the 10th end on the 13th;
    // on the 14th at noon 36 hours have passed, which makes 1 full day late.
    bout = jour.startOfDay();
    unite = 86400;
  } else {
    // Goods let by the month or year have no lateness here, however old their end date is.
    return {};
  }
  // The exact minute of the end is still on time.
  if (maintenant <= bout) return {};
  // The division drops the started unit: an hourly rental ending at 10:00 is 2 units late at
  // 12:30, and late with 0 units at 10:30. Callers must therefore accept a delay of zero units.
  return {true, bout.secsTo(maintenant) / unite};
}

// The end is returned as stored text, the date and the hour. The hour is computed only for hourly
// rentals; the others end at 23:59 of the computed date.
FinCalculee BiensService::calculerFin(const QString& frequence, const QDate& debut, const QString& heureDebut,
                                      qint64 nombre) {
  const QString fin = QStringLiteral("23:59");
  if (frequence == QLatin1String("Heure")) {
    const QStringList hm = heureDebut.split(QLatin1Char(':'));
    const QDateTime d = debut.startOfDay().addSecs(lecteurNombre::entier(hm.value(0)).value_or(0) * 3600 +
                                                   lecteurNombre::entier(hm.value(1)).value_or(0) * 60);
    // Hours carry over midnight: 5 hours from 22:00 on the 31st end at 03:00 on the 1st, so both
    // the date and the hour are taken from the result.
    const QDateTime b = d.addSecs(nombre * 3600);
    return {b.date().toString(formatsDate::kJourStocke), b.time().toString(formatsDate::kHeure)};
  }
  QDate b;
  // Qt shortens the day when the target month lacks it: one month from 31 January 2024 ends on 29
  // February 2024.
  if (frequence == QLatin1String("Mois"))
    b = debut.addMonths(int(nombre));
  else if (frequence == QStringLiteral("Année"))
    b = debut.addYears(int(nombre));
  else
    b = debut.addDays(nombre);
  return {b.toString(formatsDate::kJourStocke), fin};
}

ApercuLocation BiensService::apercu(const Row& bien, double nombre) {
  const double prix = lecteurNombre::champ(bien, "prix");
  const double taux = lecteurNombre::champ(bien, "tva");
  ApercuLocation a;
  // The rate is a percentage of the rent before tax, and a zero or negative rate adds nothing.
  // Price 100, rate 16 and 3 periods give a tax of 48 and a total of 348.
  a.tva = taux > 0 ? taux * prix * nombre / 100 : 0;
  a.total = prix * nombre + a.tva;
  return a;
}

// Works back from the stored dates to the number of periods, the reverse of calculerFin. 0 means
// that the texts could not be read, or that start and end coincide; ligneRecu treats both alike.
qint64 BiensService::nombrePeriodes(const QString& frequence, const QString& debut, const QString& heureDebut,
                                    const QString& fin, const QString& heureFin) {
  const QDate d = QDate::fromString(debut, formatsDate::kJourStocke);
  const QDate f = QDate::fromString(fin, formatsDate::kJourStocke);
  if (!d.isValid() || !f.isValid()) return 0;
  if (frequence == QLatin1String("Heure")) {
    const QTime hd = QTime::fromString(heureDebut, formatsDate::kHeure);
    const QTime hf = QTime::fromString(heureFin, formatsDate::kHeure);
    if (!hd.isValid() || !hf.isValid()) return 0;
    // Started hours are dropped, and an end before the start gives a count that is not positive.
    return QDateTime(d, hd).secsTo(QDateTime(f, hf)) / 3600;
  }
  if (frequence == QLatin1String("Mois") || DonneesFacture::estFrequenceAnnuelle(frequence)) {
    // The day of the month is ignored, which undoes the shortening made by addMonths: from 31
    // January to 29 February still counts as 1 month. Years are whole groups of twelve of these.
    const int mois = (f.year() - d.year()) * 12 + f.month() - d.month();
    return DonneesFacture::estFrequenceAnnuelle(frequence) ? mois / 12 : mois;
  }
  return d.daysTo(f);
}

// Rebuilds the receipt's line from the client row, for an invoice that has that row to tell what
// was rented. The filters on "inconnu" keep out client rows that carry no rental; without a match
// the caller gets no line.
std::optional<Row> BiensService::ligneRecu(const QString& facture, const QString& idm, const QString& idSuc) {
  const Row c = contexteSecteurs::premiereLigne(
      QStringLiteral(
          "SELECT bien, iutable, frequence, date_debut, heure_debut, date_fin, heure_fin, montant, "
          "prix_loyer, devise FROM clients WHERE numero_ticket = ? AND idm = ? AND id_suc = ? "
          "AND iutable <> 'inconnu' AND bien <> 'inconnu' AND frequence <> 'inconnu' LIMIT 1"),
      {facture, idm, idSuc});
  if (c.isEmpty()) return std::nullopt;
  const double total = lecteurNombre::champ(c, "montant");
  const double prix = lecteurNombre::champ(c, "prix_loyer");
  qint64 n = nombrePeriodes(enTexte::champ(c, "frequence"), enTexte::champ(c, "date_debut"),
                            enTexte::champ(c, "heure_debut"), enTexte::champ(c, "date_fin"),
                            enTexte::champ(c, "heure_fin"));
  // Periods that do not match the rent would print lines that do not add up to it: one line of the whole.
  const bool lisible = n > 0 && montants::centimes(prix * double(n)) <= montants::centimes(total);
  const double qte = lisible ? double(n) : 1;
  const double pv = lisible ? prix : total;
  return Row{{QStringLiteral("produit"), c.value(QStringLiteral("bien"))},
             {QStringLiteral("qte"), qte},
             {QStringLiteral("pv"), pv},
             {QStringLiteral("total"), qte * pv},
             {QStringLiteral("barcode"), c.value(QStringLiteral("iutable"))},
             {QStringLiteral("devise"), c.value(QStringLiteral("devise"))},
             {QStringLiteral("remise"), 0.0},
             {QStringLiteral("tva"), montants::arrondi(total - qte * pv)}};
}

Rows BiensService::filtrer(const Rows& biens, const QString& texte) {
  const QString q = texte.toLower();
  // Without a search text the list comes back whole and in its order. The text is not trimmed, so
  // a single space does filter.
  if (q.isEmpty()) return biens;
  Rows r;
  for (const Row& b : biens)
    if (enTexte::champ(b, "categorie").toLower().contains(q) ||
        enTexte::champ(b, "nom").toLower().contains(q) || enTexte::champ(b, "client").toLower().contains(q))
      r << b;
  return r;
}

// There are two ways of saying no: input that cannot be used throws RefusBiens, while a name
// already taken in the branch returns false and writes nothing.
bool BiensService::ajouter(const SaisieBien& s) const {
  if (s.nom.isEmpty() || s.categorie.isEmpty() || s.frequence.isEmpty() || s.prix.trimmed().isEmpty())
    throw RefusBiens(QStringLiteral("Veuillez remplir tous les champs."));
  // The price is one of the fields required: its refusal says so, with the reason after it.
  const lecteurNombre::MontantSaisi prixLu = lecteurNombre::montant(s.prix, QStringLiteral("Prix"));
  if (!prixLu)
    throw RefusBiens(
        lecteurNombre::refusAvecRaison(QStringLiteral("Veuillez remplir tous les champs."), prixLu.refus));
  const double prix = *prixLu;
  const double tva = biensService::tauxTva(s.tva);
  auto& db = DatabaseService::instance();
  // The lookup does not consider the status, so a deleted good still holds its name. It compares
  // the name exactly, case and spaces included.
  if (!db.rawQuery(QStringLiteral("SELECT 1 FROM biens WHERE nom = ? AND idm = ? AND id_suc = ? LIMIT 1"),
                   {s.nom, _c.idm, _c.idSuc})
           .isEmpty())
    return false;
  // This iu is the good's lasting identity: client rows, rent rows and sales refer to it, so it is
  // set once here and modifier leaves it alone.
  const QString iu = horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu();
  db.insert(QStringLiteral("biens"),
            {{QStringLiteral("nom"), s.nom},
             {QStringLiteral("idm"), _c.idm},
             {QStringLiteral("id_suc"), _c.idSuc},
             {QStringLiteral("prix"), prix},
             {QStringLiteral("composition"), QString()},
             {QStringLiteral("frequence"), s.frequence},
             {QStringLiteral("categorie"), s.categorie},
             {QStringLiteral("devise"), s.devise},
             {QStringLiteral("valeur"), 0.0},
             {QStringLiteral("tva"), tva},
             {QStringLiteral("iu"), iu}},
            Conflit::Replace);
  return true;
}

// Both figures are read before the update, so a refusal leaves the good as it was. Rentals already
// written keep the price and currency copied into their own rows.
void BiensService::modifier(qint64 id, const SaisieBien& s) const {
  const double prix = lecteurNombre::exigerMontant<RefusBiens>(s.prix, QStringLiteral("Prix"));
  const double tva = biensService::tauxTva(s.tva);
  DatabaseService::instance().update(QStringLiteral("biens"),
                                     {{QStringLiteral("nom"), s.nom},
                                      {QStringLiteral("prix"), prix},
                                      {QStringLiteral("tva"), tva},
                                      {QStringLiteral("categorie"), s.categorie},
                                      {QStringLiteral("devise"), s.devise},
                                      {QStringLiteral("frequence"), s.frequence}},
                                     QStringLiteral("id = ?"), {id});
}

void BiensService::supprimer(qint64 id) const {
  // The role is read at the moment of the call, so a change of user counts at once, even for a
  // service built earlier.
  if (preference::texte(QStringLiteral("role")) != QLatin1String("Admin"))
    throw RefusBiens(QStringLiteral(
        "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer."));
  // The row is marked, not removed: its rentals, rents and sales keep a good to refer to. biens
  // and compter leave it out from then on.
  DatabaseService::instance().update(
      QStringLiteral("biens"), {{QStringLiteral("status"), 1}, {QStringLiteral("etat"), biensService::kNo}},
      QStringLiteral("id = ?"), {id});
}

// The row and the input are taken by value because the coroutine can be suspended while the server
// answers, when references to the caller's objects could already be dangling.
QCoro::Task<ResultatLocation> BiensService::louer(Row bien, SaisieLocation s) const {
  // The board may close while the server answers: the call works on its own copy.
  const ContexteBiens c = _c;
  // Comes first, so invalid input is refused before any month is claimed from the server.
  biensService::Location l = biensService::preparer(c, bien, s);
  QList<uneFois::Demande> prises;
  // Keeps this value for rentals without rent rows, which go straight to the transaction without
  // asking the server.
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  if (!l.loyers.isEmpty()) {
    const QString iuBien = enTexte::champ(bien, "iu");
    // A month this device already holds is refused without asking the server.
    biensService::exigerMoisLibre(*co_await DatabaseService::instance().database(), c, iuBien,
                                  biensService::moisDesLignes(l.loyers));
    // Another device may be taking one of these months: the server gives each to one of them.
    prises = biensService::prisesDesMois(l.loyers);
    QString refus;
    try {
      // The months are claimed in one request for the whole rental, before anything is written on
      // this device.
      issue = co_await uneFois::prendreTout(prises);
    } catch (const ErreurMeruva& x) {
      // The message is carried out of the handler and thrown again as RefusBiens, so a refused
      // month looks like the local refusal. Other exception types pass through unchanged.
      refus = x.message();
    }
    if (!refus.isEmpty()) throw RefusBiens(refus);
  }
  // Must exist before the transaction starts: if writing fails after the server has granted the
  // months, this object is destroyed without fait having been called.
  uneFois::RenduSiEchec rendu(issue, prises);
  co_await DatabaseService::instance().database();
  // The body runs without suspending, so capturing by reference is sound. It fills l with the
  // invoice, used just below.
  DatabaseService::instance().transaction(
      [&](Executor& tx) { biensService::ecrireLocation(tx, c, bien, s, l); });
  // To be called only once the transaction has returned; earlier, a failed write would pass for a
  // success.
  rendu.fait();
  // An incomplete rental has neither a sale nor a payment to print, so no receipt data is left for
  // it.
  if (!l.res.complete) co_return l.res;
  // Written after the commit, so the receipt never points to an invoice that was rolled back.
  TransmissionRecu h;
  h.facture = l.res.facture;
  h.client = s.client;
  h.modepai = QStringLiteral("Cash");
  h.datedebut = l.debut;
  h.heuredebut = l.heureDebut;
  h.frequence = l.frequence;
  h.expirationdate = l.res.fin.date;
  h.expirationheure = l.res.fin.heure;
  h.ecrire();
  co_return l.res;
}

// Only the latest client row counts, so the debt of an earlier tenant does not show up under the
// present one. Without a row nothing is owed, and a negative balance reads as 0.
double BiensService::resteDu(const Row& bien) {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT montant_restant FROM clients WHERE iutable = ? AND idm = ? AND id_suc = ? "
                     "ORDER BY id DESC LIMIT 1"),
      {bien.value(QStringLiteral("iu")), bien.value(QStringLiteral("idm")),
       bien.value(QStringLiteral("id_suc"))});
  return r.isEmpty() ? 0 : std::max(0.0, lecteurNombre::champ(r.first(), "montant_restant"));
}

// Lists the calendar months covered by a payment that starts at the given month: one month per
// period, or twelve per period for a yearly frequency. The result is never empty.
QList<MoisLoyer> BiensService::moisRegles(const QString& frequence, const MoisLoyer& premier,
                                          qint64 periodes) {
  const int rang = mois().indexOf(premier.mois);
  const std::optional<qint64> annee = lecteurNombre::entier(premier.annee);
  // A month the board does not name is only itself.
  if (rang < 0 || !annee) return {premier};
  // A period count of zero or less still covers one period.
  const qint64 n = std::max<qint64>(1, periodes) * (biensService::parAn(frequence) ? 12 : 1);
  QList<MoisLoyer> m;
  for (qint64 i = 0; i < n; ++i) {
    // Counts months from January of the first year, so the remainder gives the name and the
    // quotient the years to add. From Octobre 2024, rank 9, the fourth month is k = 12: Janvier
    // 2025.
    const qint64 k = rang + i;
    m << MoisLoyer{mois().at(int(k % 12)), QString::number(*annee + k / 12)};
  }
  return m;
}

// Needs a valid date: Qt gives month 0 for an invalid one, which would index before the first
// name.
MoisLoyer BiensService::moisDe(const QDate& jour) {
  return {mois().at(jour.month() - 1), QString::number(jour.year())};
}

// Frees the good found by its iu without any sale; reglerRetard uses it when no money is taken.
// The client row is not touched, so a balance still owed stays readable by resteDu.
void BiensService::cloturer(const Row& bien) const {
  DatabaseService::instance().update(QStringLiteral("biens"), biensService::libre(), QStringLiteral("iu = ?"),
                                     {bien.value(QStringLiteral("iu"))});
}

// Same reset as cloturer, with the row found by its local id.
void BiensService::liberer(const Row& bien) const {
  DatabaseService::instance().update(QStringLiteral("biens"), biensService::libre(), QStringLiteral("id = ?"),
                                     {bien.value(QStringLiteral("id"))});
}

// Only the columns shared by a rent payment and a settled delay. The caller must still add the
// quantity, unit price, total, tax and telephone before writing it. Month, year and day come from
// t, which should be the moment that gave the invoice.
Row BiensService::ligneVente(const Row& bien, const QString& facture, const QString& iu,
                             const QDateTime& t) const {
  return {{QStringLiteral("client"), enTexte::champ(bien, "client")},
          {QStringLiteral("produit"), enTexte::champ(bien, "nom")},
          {QStringLiteral("id_produit"), bien.value(QStringLiteral("id"))},
          {QStringLiteral("pa"), 0},
          {QStringLiteral("mois"), t.toString(formatsDate::kMois)},
          {QStringLiteral("annee"), t.toString(formatsDate::kAnnee)},
          {QStringLiteral("id_categorie"), enTexte::champ(bien, "categorie")},
          {QStringLiteral("facture"), facture},
          {QStringLiteral("date_operation"), t.toString(formatsDate::kJourStocke)},
          {QStringLiteral("user"), _c.nom},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("idm"), _c.idm},
          {QStringLiteral("id_suc"), _c.idSuc},
          {QStringLiteral("tot_pa"), 0},
          {QStringLiteral("mode_paiement"), QStringLiteral("CASH")},
          {QStringLiteral("barcode"), enTexte::champ(bien, "iu")},
          {QStringLiteral("id_user"), _c.email},
          {QStringLiteral("devise"), enTexte::champ(bien, "devise")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("nature"), QStringLiteral("BIEN")}};
}

QCoro::Task<QString> BiensService::payerLoyer(Row bien, QString moisNom, QString annee,
                                              QString montant) const {
  // Read before the first suspension, so an unusable amount is refused without touching the
  // database or the server.
  const double recu = lecteurNombre::exigerMontant<RefusBiens>(montant, QStringLiteral("Montant"));
  const double prix = lecteurNombre::champ(bien, "prix");
  const double taux = lecteurNombre::champ(bien, "tva");
  // Tax on one period only, since a payment covers one. Price 100 at 16 percent with 50 received
  // leaves a balance of 66.
  const double tva = taux > 0 ? taux * prix / 100 : 0;
  // The board may close while the server answers: the call works on its own copy.
  const ContexteBiens c = _c;
  const QString iuBien = enTexte::champ(bien, "iu");
  const QDateTime t = horloge::maintenant();
  // Drawn before the server is asked, because the claim, the rent row and the sale must carry the
  // same iu. The invoice is drawn later, inside the transaction.
  const QString iu = t.toString(formatsDate::kHorodatage) + queueIu();
  Row loyer{{QStringLiteral("client"), enTexte::champ(bien, "client")},
            {QStringLiteral("frequence"), enTexte::champ(bien, "frequence")},
            {QStringLiteral("solde"), prix + tva - recu},
            {QStringLiteral("paye"), recu},
            {QStringLiteral("tva"), tva},
            {QStringLiteral("prix"), prix},
            {QStringLiteral("mois"), moisNom},
            {QStringLiteral("annee"), annee},
            {QStringLiteral("user"), c.nom},
            {QStringLiteral("status"), QStringLiteral("0")},
            {QStringLiteral("idm"), c.idm},
            {QStringLiteral("id_suc"), c.idSuc},
            {QStringLiteral("idbien"), iuBien},
            {QStringLiteral("id_user"), c.email},
            {QStringLiteral("devise"), enTexte::champ(bien, "devise")},
            {QStringLiteral("iu"), iu},
            // The month's payment and its sale fall together should another device have paid it.
            {QLatin1String(evenementRefuse::kColonne), iu}};
  // For a yearly good the month chosen is only the first of those paid, and each month of that
  // year has to be free.
  const QList<MoisLoyer> voulus = moisRegles(enTexte::champ(bien, "frequence"), {moisNom, annee});
  // A month this device already holds is refused without asking the server.
  biensService::exigerMoisLibre(*co_await DatabaseService::instance().database(), c, iuBien, voulus);
  // Another device may be recording the same month of the good: the server gives it to one of them.
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kLoyerBien));
  // Only the starting month's row is claimed; the wider check over the voulus list is made on this
  // device, before and after the call.
  const uneFois::Demande prise{e.nom,
                               {uneFois::chose(e, QJsonObject::fromVariantMap(loyer))},
                               iu,
                               iu,
                               recu,
                               enTexte::champ(bien, "devise"),
                               enTexte::champ(bien, "client")};
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  QString refus;
  try {
    // When the event gives no text for this row the server is not asked, and the issue stays at
    // SansReponse.
    if (!prise.choses.first().isEmpty()) issue = co_await uneFois::prendre(prise);
  } catch (const ErreurMeruva& x) {
    refus = x.message();
  }
  // The server's no is a refusal like the board's own: shown as it stands, the dialog kept.
  if (!refus.isEmpty()) throw RefusBiens(refus);
  // Built before the write, as in louer, so that a transaction that throws leaves it without its
  // call to fait.
  uneFois::RenduSiEchec rendu(issue, prise);
  co_await DatabaseService::instance().database();
  QString facture;
  DatabaseService::instance().transaction([&](Executor& tx) {
    // Re-read here: a pull may have brought the month while the server was asked.
    biensService::exigerMoisLibre(tx, c, iuBien, voulus);
    // A second reading of the clock: the sale and the rent row are dated when they are written,
    // which can be later than the stamp inside iu.
    const biensService::Moment m = biensService::moment(tx);
    facture = m.facture;
    // Uses a service made from the local copy of the context, because the object that started the
    // coroutine may be gone by now.
    Row v = BiensService(c).ligneVente(bien, m.facture, iu, m.t);
    v.insert(QStringLiteral("qte"), 1);
    // The sale carries the money received, not the price: a part payment of 50 on a rent of 116 is
    // sold as 1 at 50, and the balance stays on the rent row.
    v.insert(QStringLiteral("pv"), recu);
    v.insert(QStringLiteral("tot_pv"), recu);
    v.insert(QStringLiteral("tva"), tva);
    v.insert(QStringLiteral("tel_client"), QStringLiteral(" "));
    v.insert(QLatin1String(evenementRefuse::kColonne), iu);
    ecritureVente::ecrireLigneSecteur(tx, v, Conflit::Replace);
    // Completes the row prepared before the wait with the sale's own invoice, which ties the two
    // together.
    loyer.insert(QStringLiteral("facture"), m.facture);
    loyer.insert(QStringLiteral("date_operation"), m.jour);
    biensService::ecrire(tx, QStringLiteral("paiementloyer"), loyer);
  });
  rendu.fait();
  // Only after the commit. No dates are given here, unlike a new rental's receipt.
  TransmissionRecu h;
  h.facture = facture;
  h.client = enTexte::champ(bien, "client");
  h.frequence = enTexte::champ(bien, "frequence");
  h.ecrire();
  co_return facture;
}

// Takes the charge for a delay and ends the rental. The returned invoice is empty when nothing was
// charged, so a caller must test it before opening a receipt.
QString BiensService::reglerRetard(const Row& bien, qint64 unites, const QString& montant) const {
  // Clearing the amount settles without charge.
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  const double m = lecteurNombre::exigerMontant<RefusBiens>(montant, QStringLiteral("Montant"), regles);
  // Tested in cents, so an amount that rounds to zero closes the rental without creating a sale of
  // nothing.
  if (montants::centimes(m) <= 0) {
    cloturer(bien);
    return {};
  }
  QString facture;
  DatabaseService::instance().transaction([&](Executor& tx) {
    const biensService::Moment t = biensService::moment(tx);
    facture = t.facture;
    Row v = ligneVente(bien, t.facture, t.iu, t.t);
    v.insert(QStringLiteral("qte"), unites);
    // The total is split over the late units: 50 for 4 units gives 12.5 each. A delay shorter than
    // one unit arrives as 0, and the whole amount then serves as the unit price, avoiding a
    // division by zero.
    v.insert(QStringLiteral("pv"), unites > 0 ? m / double(unites) : m);
    v.insert(QStringLiteral("tot_pv"), m);
    v.insert(QStringLiteral("tva"), 0);
    v.insert(QStringLiteral("tel_client"), QString());
    ecritureVente::ecrireLigneSecteur(tx, v, Conflit::Replace);
    // In the same transaction as the sale: the good cannot become free with its charge lost, nor
    // stay rented after the charge was recorded.
    tx.update(QStringLiteral("biens"), biensService::libre(), QStringLiteral("iu = ?"),
              {bien.value(QStringLiteral("iu"))});
  });
  // Left for the receipt once both writes are committed.
  TransmissionRecu h;
  h.facture = facture;
  h.client = enTexte::champ(bien, "client");
  h.ecrire();
  return facture;
}
