/*
 * Records a member's savings, contribution and loan operations, opens the accounts they run on and
 * keeps the totals shown beside them. _modeEnLigne picks the road: the server records an operation
 * whole, or the local database does so in one transaction, after the firm has been asked about
 * ceilings and a new account's opening. The rows of operations are the source, and the totals in
 * comptes_epargne and comptes_credit are summed from them again after a local recording. Products
 * load first, then accounts, then statistics, as the later requests need the firm's id set by the
 * first.
 */
#include "secteurs/cooperative/operations_cooperative.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <tuple>

#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/reglement_du.h"
#include "core/reponse_api.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/une_fois.h"

namespace operationsCooperative {
// Builds a query that gives one row of totals for one account. The placeholders are member,
// number, product and currency, in the order of kCleCompte, so callers pass their account key as
// it is; the loan form takes the type as a fifth value. COALESCE turns an account without
// operations into zeros instead of nulls.
QString sqlSommesCompte(bool credit, const QString& operations) {
  if (credit)
    return QStringLiteral(
               "SELECT COALESCE(SUM(CASE WHEN operation = 'octroi' THEN montant END),0) AS octroi, "
               "COALESCE(SUM(CASE WHEN operation IN ('rembours','remboursement') THEN montant END),0) "
               "AS rembours, COALESCE(SUM(CASE WHEN operation = 'penalite' THEN montant END),0) AS penalite, "
               "COALESCE(SUM(CASE WHEN operation = 'Taux interet' THEN montant END),0) AS taux "
               "FROM %1 WHERE iu_membre = ? AND numero_compte = ? AND iu_produit = ? AND devise = ? "
               "AND type = ? AND status = '0'")
        .arg(verifierIdentifiant(operations));
  // Interest counts in entree and again alone in interet. A deposit of 100, interest of 5, a
  // withdrawal of 30 and a fee of 1 give entree 105, sortie 31 and interet 5, so interet must not
  // be added to entree again.
  return QStringLiteral(
             "SELECT COALESCE(SUM(CASE WHEN operation IN ('depot','interet') THEN montant END),0) AS entree, "
             "COALESCE(SUM(CASE WHEN operation IN ('retrait','frais') THEN montant END),0) AS sortie, "
             "COALESCE(SUM(CASE WHEN operation = 'interet' THEN montant END),0) AS interet FROM %1 "
             "WHERE iu_membre = ? AND numero_compte = ? AND iu_produit = ? AND devise = ? "
             "AND type IN ('Epargne','Cotisation') AND status = '0'")
      .arg(verifierIdentifiant(operations));
}
}  // namespace operationsCooperative

namespace operationsCooperative {
namespace {
QString maintenant() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }
// Gives 0 when the query returned no row and when the value cannot be read as a number.
double somme(const Rows& l, const char* cle) {
  return l.isEmpty() ? 0 : operationsCooperative::nombre(l.first().value(QString::fromLatin1(cle)));
}
const QString kSommesEpargne = operationsCooperative::sqlSommesCompte(false);
// The four values are bound in this order wherever a cle list is built: member, number, product,
// currency. ecrireCompte also takes them from cle by position, so changing the order here means
// changing it there.
const QString kCleCompte =
    QStringLiteral("iu_membre = ? AND numero_compte = ? AND iu_produit = ? AND devise = ? AND status = '0'");
// Gives an empty text when the member has no live savings account; a loan account is then written
// with an empty numero_epargne.
QString premierEpargne(Executor& ex, const QString& membre) {
  const Rows l = ex.rawQuery(
      QStringLiteral(
          "SELECT numero_compte FROM comptes_epargne WHERE iu_membre = ? AND status = '0' LIMIT 1"),
      {membre});
  return l.isEmpty() ? QString() : enTexte::champ(l.first(), "numero_compte");
}
// A product that is not found, or has no name, yields a single space, so nom_produit is not
// written empty.
QString nomProduit(Executor& ex, const char* table, const QString& iu) {
  const Rows l = ex.rawQuery(
      QStringLiteral("SELECT produit FROM %1 WHERE iu = ? LIMIT 1").arg(QLatin1String(table)), {iu});
  const QString n = l.isEmpty() ? QString() : enTexte::champ(l.first(), "produit");
  return n.isEmpty() ? QStringLiteral(" ") : n;
}
const QString kSommesCredit = operationsCooperative::sqlSommesCompte(true);
// cle = member, number, product, currency: the account row is updated, or made with its product's name.
void ecrireCompte(Executor& ex, const char* table, const char* tableProduit, Row r, const QVariantList& cle,
                  const QString& membreIdSuc) {
  const QString t = QLatin1String(table);
  if (!ex.rawQuery(QStringLiteral("SELECT id FROM %1 WHERE ").arg(t) + kCleCompte, cle).isEmpty()) {
    // An existing account takes the branch of this device's preferences, while a new one, below,
    // takes the branch passed for the member. The other key columns are left alone, since they are
    // what found the row.
    r.insert(QStringLiteral("id_suc"), preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("no")));
    ex.update(t, r, kCleCompte, cle);
    return;
  }
  r.insert(QStringLiteral("iu_membre"), cle.at(0));
  r.insert(QStringLiteral("iu_produit"), cle.at(2));
  r.insert(QStringLiteral("nom_produit"),
           operationsCooperative::nomProduit(ex, tableProduit, cle.at(2).toString()));
  r.insert(QStringLiteral("numero_compte"), cle.at(1));
  r.insert(QStringLiteral("devise"), cle.at(3));
  r.insert(QStringLiteral("id_suc"), membreIdSuc);
  r.insert(QStringLiteral("status"), QStringLiteral("0"));
  ex.insert(t, r, Conflit::Replace);
}
// Each open account of the member gets the totals `totaux` gives it, then its log line; a failure is
// logged and rethrown.
void pourChaqueCompte(Executor& ex, const QString& membre, const char* table, const QString& genre,
                      const std::function<std::pair<Row, QString>(const Row&, const QVariantList&)>& totaux) {
  const QString titre = QStringLiteral("COMPTES ") + genre.toUpper();
  try {
    qInfo().noquote() << QStringLiteral("========== DÉBUT MISE À JOUR %1 ==========").arg(titre);
    qInfo().noquote() << QStringLiteral("Membre: ") + membre + QStringLiteral(" - ") + maintenant();
    const Rows comptes = ex.rawQuery(
        QStringLiteral("SELECT DISTINCT numero_compte, iu_produit, devise FROM %1 WHERE iu_membre = ? AND "
                       "status = '0'")
            .arg(QLatin1String(table)),
        {membre});
    if (comptes.isEmpty()) {
      qInfo().noquote() << QStringLiteral("Aucun compte %1 trouvé pour ce membre.").arg(genre);
      return;
    }
    // Firm, branch and time are read once before the loop, so the accounts of one run all carry
    // the same values.
    const QString idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("no")),
                  suc = preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("no"));
    const QString sys = maintenant();
    for (const Row& c : comptes) {
      const QVariantList cle{membre, c.value("numero_compte"), c.value("iu_produit"), c.value("devise")};
      // totaux supplies only the total columns and the text to log; the columns common to savings
      // and loans are added here, for both kinds alike.
      auto [r, journal] = totaux(c, cle);
      r.insert(QStringLiteral("sys"), sys);
      r.insert(QStringLiteral("idm"), idm);
      r.insert(QStringLiteral("id_suc"), suc);
      ex.update(QLatin1String(table), r, kCleCompte, cle);
      qInfo().noquote() << journal;
    }
    qInfo().noquote() << QStringLiteral("========== FIN MISE À JOUR %1 ==========").arg(titre);
  } catch (const std::exception& e) {
    const QString cause = QString::fromUtf8(e.what());
    qWarning().noquote()
        << QStringLiteral("❌ Erreur lors de la mise à jour globale des comptes %1: ").arg(genre) + cause;
    // Rethrown so that the transaction in _chargerStatistiques ends on the failure; a failure on
    // savings also keeps the loans from being updated.
    throw ErreurMeruva(QStringLiteral("Erreur mise à jour globale comptes %1: ").arg(genre) + cause);
  }
}
// An account row with nothing on it yet; a credit account is tied to the member's first savings account.
struct Compte {
  // The callers fill this by position, so the order of the fields is part of its use: swapping two
  // of them would still compile, as all are texts.
  QString membre, iuProduit, nomProduit, numero, devise, sys, idm, idSuc;
};
Row compteVide(Executor& ex, bool credit, const Compte& c) {
  Row r{{QStringLiteral("iu_membre"), c.membre},
        {QStringLiteral("iu_produit"), c.iuProduit},
        {QStringLiteral("nom_produit"), c.nomProduit},
        {QStringLiteral("numero_compte"), c.numero},
        {QStringLiteral("devise"), c.devise},
        {QStringLiteral("sys"), c.sys},
        {QStringLiteral("idm"), c.idm},
        {QStringLiteral("id_suc"), c.idSuc},
        {QStringLiteral("status"), QStringLiteral("0")}};
  // The totals are set to 0.0, not left null. In enregistrerLocal the sums replace them later in
  // the same transaction; in creerCompte they stay until an operation is recorded.
  const QStringList zeros =
      credit ? QStringList{QStringLiteral("octroi"), QStringLiteral("rembours"), QStringLiteral("penalite")}
             : QStringList{QStringLiteral("entree"), QStringLiteral("sortie"), QStringLiteral("interet")};
  for (const QString& z : zeros) r.insert(z, 0.0);
  if (credit) r.insert(QStringLiteral("numero_epargne"), premierEpargne(ex, c.membre));
  return r;
}

const char* tableCompte(bool credit) { return credit ? "comptes_credit" : "comptes_epargne"; }
// The result of parNom is dereferenced at once, so both names must stay known to uneFois.
const uneFois::Evenement& ouverture(bool credit) {
  return *uneFois::parNom(QLatin1String(credit ? uneFois::kCompteCredit : uneFois::kCompteEpargne));
}
// The account row an opening writes, as its declaration reads it.
Row compteOuvert(const QString& membre, const QString& produit, const QString& devise,
                 const QString& numero) {
  return {{QStringLiteral("iu_membre"), membre},
          {QStringLiteral("iu_produit"), produit},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("numero_compte"), numero},
          {QStringLiteral("status"), QStringLiteral("0")}};
}
bool compteExiste(Executor& ex, bool credit, const QVariantList& cle) {
  return !ex.rawQuery(QStringLiteral("SELECT id FROM %1 WHERE ").arg(QLatin1String(tableCompte(credit))) +
                          kCleCompte,
                      cle)
              .isEmpty();
}
// The key of the live account `cle` names, its opening's (empty for an account made before keys); none
// when there is no such account.
std::optional<QString> evenementDuCompte(Executor& ex, bool credit, const QVariantList& cle) {
  const Rows l =
      ex.rawQuery(QStringLiteral("SELECT %1 FROM %2 WHERE ")
                          .arg(QLatin1String(evenementRefuse::kColonne), QLatin1String(tableCompte(credit))) +
                      kCleCompte + QStringLiteral(" LIMIT 1"),
                  cle);
  if (l.isEmpty()) return std::nullopt;
  // An empty key is still a value here. enregistrerLocal opens an account only on nullopt, so an
  // old account without a key is not opened a second time.
  return l.first().value(QLatin1String(evenementRefuse::kColonne)).toString();
}
// Whether the member holds a live account of the kind for the product and currency.
bool compteDuProduit(Executor& ex, bool credit, const QString& membre, const QString& produit,
                     const QString& devise) {
  // The account number is not part of this test, unlike compteExiste: a live account under any
  // number blocks a second one for the same product and currency.
  return !ex.query(QLatin1String(tableCompte(credit)),
                   {{QStringLiteral("id")},
                    QStringLiteral("iu_membre = ? AND devise = ? AND iu_produit = ? AND status = ?"),
                    {membre, devise, produit, QStringLiteral("0")}})
              .isEmpty();
}
// The refusal of an opening when this device already holds another live account of the member for the
// product and currency; empty when it may open.
QString dejaOuvert(Executor& ex, bool credit, const Row& compte) {
  const uneFois::Evenement& e = ouverture(credit);
  // The columns read are the five that compteOuvert fills, so tenuePar can set the stored rows
  // against the wanted account field by field.
  const Rows l = ex.rawQuery(
      QStringLiteral(
          "SELECT iu_membre, iu_produit, devise, numero_compte, status FROM %1 WHERE iu_membre = ? "
          "AND iu_produit = ? AND devise = ? AND status = '0'")
          .arg(QLatin1String(tableCompte(credit))),
      {compte.value("iu_membre"), compte.value("iu_produit"), compte.value("devise")});
  return uneFois::tenuePar(e, l, compte) ? QString::fromUtf8(e.dejaFait) + QLatin1Char('.') : QString();
}

// A repeated currency keeps its last item.
template <class S>
void placer(QList<S>& liste, const S& item) {
  // The item keeps the place of the first and the figures of the last: USD, FC, USD leaves two
  // items, USD first with the values of its second appearance.
  for (S& x : liste)
    if (x.devise == item.devise) {
      x = item;
      return;
    }
  liste << item;
}

// Form fields from alternating names and values; a braced list cannot cross a co_await here.
template <class... T>
QList<QPair<QString, QString>> paires(const T&... t) {
  // Names and values must alternate. The loop needs a full pair, so a last name without its value
  // is dropped: five texts give two pairs.
  const QStringList l{QString(t)...};
  QList<QPair<QString, QString>> r;
  for (qsizetype i = 0; i + 1 < l.size(); i += 2) r.append({l[i], l[i + 1]});
  return r;
}
}  // namespace

// The first digit tells the currency: 2 for USD, 1 for FC, 3 for anything else, including no
// currency at all. The clock follows, then two random digits from 00 to 98, as bounded(99) leaves
// out 99; a draw of 7 is written 07 so the tail keeps its width.
QString genererNumeroCompte(const QString& devise) {
  const QString chiffre = devise == QLatin1String("USD")  ? QStringLiteral("2")
                          : devise == QLatin1String("FC") ? QStringLiteral("1")
                                                          : QStringLiteral("3");
  return chiffre + horloge::maintenant().toString(formatsDate::kHorodatage) +
         QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(99), 2, 10, QLatin1Char('0'));
}

// The leading C marks the main line of an operation. referenceCompagnon relies on the letter being
// exactly one character.
QString referenceOperation() {
  return QStringLiteral("C") + horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu();
}

// Swaps only the first letter: F and C123 give F123. A fee or interest line can thus be traced to
// its operation, and a retry with the same main reference yields the same companion reference.
QString referenceCompagnon(QChar lettre, const QString& referenceC) {
  return QString(lettre) + referenceC.mid(1);
}

// Text that cannot be read as a number counts as 0, so an empty rate means no fee and no failure.
double nombre(const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); }

// The rate is a percentage: 200 at 2.5 gives 200 * 2.5 / 100 = 5. The result is not rounded here.
double fraisAuTaux(double montant, const QVariant& taux) { return montant * nombre(taux) / 100; }

// Works in whole hundredths, so that fractions a double cannot hold do not leave a remainder on a
// settled loan. With 1000 granted, 100 of interest, 350.50 repaid and no penalty: 100000 + 10000 -
// 35050 = 74950, that is 749.50.
double soldePret(double octroi, double interet, double rembours, double penalite) {
  const qint64 c = montants::centimes(octroi) + montants::centimes(interet) - montants::centimes(rembours) -
                   montants::centimes(penalite);
  return double(c) / 100.0;
}

ChiffresPret chiffresPret(double octroi, double interet, double rembours, double penalite) {
  return {montants::arrondi(octroi), montants::arrondi(interet), montants::arrondi(rembours),
          montants::arrondi(penalite), soldePret(octroi, interet, rembours, penalite)};
}

// The rest is worked out again from the four totals and not taken from s, so a balance sent by the
// server has no part in it.
ChiffresPret chiffresPret(const StatCredit& s) {
  return chiffresPret(s.total_octroi, s.total_interet, s.total_rembours, s.total_penalite);
}

QList<std::pair<QString, QString>> lignesPret(const ChiffresPret& c, const QString& devise) {
  const auto m = [&devise](double v) { return montants::formatMontant(v, devise); };
  QList<std::pair<QString, QString>> l{{QStringLiteral("Octroi"), m(c.octroi)},
                                       {QStringLiteral("Intérêts"), m(c.interet)},
                                       {QStringLiteral("Remboursé"), m(c.rembours)}};
  // Tested in hundredths and not on the double, so a tiny remainder does not bring up a line that
  // would read zero.
  if (montants::centimes(c.penalite) != 0) l.append({QStringLiteral("Pénalités"), m(c.penalite)});
  l.append({QStringLiteral("Reste à payer"), m(c.reste)});
  return l;
}

// Sums the account's whole history again instead of adding the last amount, so a repeated call
// gives the same totals. It must run after the operation's rows are inserted, and with the same
// executor, or the sums would miss them.
void mettreAJourCompteEpargne(Executor& ex, const QString& membre, const QString& numero,
                              const QString& produit, const QString& devise, const QString& membreIdSuc) {
  const QVariantList cle{membre, numero, produit, devise};
  const Rows s = ex.rawQuery(kSommesEpargne, cle);
  const double entree = somme(s, "entree"), sortie = somme(s, "sortie"), interet = somme(s, "interet");
  ecrireCompte(ex, "comptes_epargne", "produit_epargne",
               {{QStringLiteral("entree"), entree},
                {QStringLiteral("sortie"), sortie},
                {QStringLiteral("interet"), interet},
                {QStringLiteral("sys"), maintenant()},
                {QStringLiteral("idm"), preference::renseigne(QStringLiteral("idm"), QStringLiteral("no"))}},
               cle, membreIdSuc);
  qInfo().noquote() << QStringLiteral("Compte épargne mis à jour: Entrée=%1, Sortie=%2, Interet=%3")
                           .arg(montants::formatSimple(entree), montants::formatSimple(sortie),
                                montants::formatSimple(interet));
}

void mettreAJourCompteCredit(Executor& ex, const QString& membre, const QString& numero,
                             const QString& produit, const QString& devise, const QString& type,
                             const QString& membreIdSuc) {
  const QVariantList cle{membre, numero, produit, devise};
  // The type is appended to a copy: the sum query wants five values, but ecrireCompte must still
  // receive the four of the account key.
  const Rows s = ex.rawQuery(kSommesCredit, QVariantList(cle) << type);
  const double octroi = somme(s, "octroi"), rembours = somme(s, "rembours"), penalite = somme(s, "penalite");
  ecrireCompte(ex, "comptes_credit", "produit_credit",
               {{QStringLiteral("octroi"), octroi},
                {QStringLiteral("rembours"), rembours},
                {QStringLiteral("penalite"), penalite},
                {QStringLiteral("taux"), somme(s, "taux")},
                {QStringLiteral("numero_epargne"), premierEpargne(ex, membre)},
                {QStringLiteral("sys"), maintenant()},
                {QStringLiteral("idm"), preference::renseigne(QStringLiteral("idm"), QStringLiteral("no"))}},
               cle, membreIdSuc);
  qInfo().noquote() << QStringLiteral("Compte crédit mis à jour: Octroi=%1, Rembours=%2, Pénalité=%3")
                           .arg(montants::formatSimple(octroi), montants::formatSimple(rembours),
                                montants::formatSimple(penalite));
}

void mettreAJourCompteEpargneTout(Executor& ex, const QString& membre) {
  pourChaqueCompte(
      ex, membre, "comptes_epargne", QStringLiteral("épargne"), [&](const Row& c, const QVariantList& cle) {
        const Rows s = ex.rawQuery(kSommesEpargne, cle);
        const double entree = somme(s, "entree"), sortie = somme(s, "sortie");
        // The balance, entree - sortie, appears only in the log line; the account row keeps the
        // two totals and not their difference.
        return std::pair{Row{{QStringLiteral("entree"), entree},
                             {QStringLiteral("sortie"), sortie},
                             {QStringLiteral("interet"), somme(s, "interet")}},
                         QStringLiteral("Compte %1 (%2, %3): entrée %4, sortie %5, solde %6")
                             .arg(enTexte::champ(c, "numero_compte"), enTexte::champ(c, "iu_produit"),
                                  enTexte::champ(c, "devise"), montants::formatFr(entree),
                                  montants::formatFr(sortie), montants::formatFr(entree - sortie))};
      });
}

void mettreAJourCompteCreditTout(Executor& ex, const QString& membre) {
  // Read once before the loop, since the same savings account is tied to each of the member's
  // loans. The text is empty when there is none, and the log then shows Aucun.
  const QString epargne = premierEpargne(ex, membre);
  pourChaqueCompte(
      ex, membre, "comptes_credit", QStringLiteral("crédit"), [&](const Row& c, const QVariantList& cle) {
        const Rows s = ex.rawQuery(kSommesCredit, QVariantList(cle) << QStringLiteral("Credit"));
        const double octroi = somme(s, "octroi"), rembours = somme(s, "rembours"),
                     penalite = somme(s, "penalite"), taux = somme(s, "taux");
        return std::pair{Row{{QStringLiteral("octroi"), octroi},
                             {QStringLiteral("rembours"), rembours},
                             {QStringLiteral("penalite"), penalite},
                             {QStringLiteral("taux"), taux},
                             {QStringLiteral("numero_epargne"), epargne}},
                         QStringLiteral("Compte %1 (%2, %3): solde %4, compte lié %5")
                             .arg(enTexte::champ(c, "numero_compte"), enTexte::champ(c, "iu_produit"),
                                  enTexte::champ(c, "devise"),
                                  montants::formatFr(soldePret(octroi, taux, rembours, penalite)),
                                  epargne.isEmpty() ? QStringLiteral("Aucun") : epargne)};
      });
}

SommesMembre sommesLocales(const QString& membre) {
  // One pass in the order of the account index, summed here per currency: the member's rows are
  // read from the index alone.
  SommesMembre sommes;
  // The groups are finer than a currency, so one currency may come back several times and is added
  // up by ajouterOperation: deposits of 50 on one USD account and 20 on another end as a single
  // 70.
  for (const Row& l : DatabaseService::instance().rawQuery(
           QStringLiteral(
               "SELECT devise, operation, SUM(montant) AS s FROM operations WHERE iu_membre = ? AND "
               "status = '0' GROUP BY numero_compte, iu_produit, devise, type, operation"),
           {membre}))
    ajouterOperation(sommes, enTexte::champ(l, "devise"), enTexte::champ(l, "operation"),
                     nombre(l.value("s")));
  return sommes;
}

// Used both for the full load and for adding one new operation to sums already held, so the two
// cannot sort a code differently. Its groups must stay in step with sqlSommesCompte, which gathers
// the same codes for the account rows. lower_bound keeps the currencies sorted, each listed once.
void ajouterOperation(SommesMembre& s, const QString& devise, const QString& operation, double montant) {
  // A currency of any operation has its figures, at nothing when none of its operations counts.
  if (!s.devises.contains(devise))
    s.devises.insert(std::lower_bound(s.devises.begin(), s.devises.end(), devise), devise);
  if (operation == QLatin1String("depot") || operation == QLatin1String("interet"))
    s.depot.ajouter(devise, montant);
  else if (operation == QLatin1String("retrait") || operation == QLatin1String("frais"))
    s.retrait.ajouter(devise, montant);
  else if (operation == QLatin1String("octroi"))
    s.octroi.ajouter(devise, montant);
  else if (operation == QLatin1String("Taux interet"))
    s.interets.ajouter(devise, montant);
  else if (operation == QLatin1String("rembours") || operation == QLatin1String("remboursement"))
    s.rembours.ajouter(devise, montant);
  else if (operation == QLatin1String("penalite"))
    s.penalite.ajouter(devise, montant);
}

std::pair<QList<StatEpargne>, QList<StatCredit>> statsDepuisSommes(const SommesMembre& s) {
  std::pair<QList<StatEpargne>, QList<StatCredit>> r;
  // Each currency gives one savings entry and one loan entry, even when one of them is all zeros,
  // so both lists have the same length and order.
  for (const QString& d : s.devises) {
    const double depot = s.depot.valeur(d), retrait = s.retrait.valeur(d);
    r.first << StatEpargne{d, depot, retrait, s.depot.moins(s.retrait).valeur(d)};
    const ChiffresPret c =
        chiffresPret(s.octroi.valeur(d), s.interets.valeur(d), s.rembours.valeur(d), s.penalite.valeur(d));
    r.second << StatCredit{d, c.octroi, c.rembours, c.penalite, c.reste, c.interet};
  }
  return r;
}

std::pair<QList<StatEpargne>, QList<StatCredit>> statsLocales(const QString& membre) {
  return statsDepuisSommes(sommesLocales(membre));
}

QList<StatEpargne> statsEpargneLocales(const QString& membre) { return statsLocales(membre).first; }
QList<StatCredit> statsCreditLocales(const QString& membre) { return statsLocales(membre).second; }
}  // namespace operationsCooperative

namespace oc = operationsCooperative;

// The arguments are looked up by name, and a missing key leaves an empty text. The members set
// from them describe the person for the whole life of the state and are copied into the operation
// rows and receipts.
OperationsScreenState::OperationsScreenState(const QVariantMap& a, QObject* parent)
    : QObject(parent),
      membreIu(a.value("iu").toString()),
      membreTelephone(a.value("telephone").toString()),
      membreNomComplet(a.value("nom").toString()),
      membreType(a.value("type_membre").toString()),
      secteurFirme(a.value("secteur").toString()),
      membreIdSuc(a.value("id_suc").toString()),
      membreNomSuccursale(a.value("nom_succursal").toString()) {
  // An organisation for which estOng is true starts on contributions, any other on savings. The
  // type is never left empty here, as _enregistrerOperation refuses an empty one.
  _typeOperation = estOng() ? QStringLiteral("Cotisation") : QStringLiteral("Epargne");
  _typeOperationController = _typeOperation;
  _paymentController = QStringLiteral("Cash");
}

// Anything but Credit counts as savings, so contributions use the savings side as well.
bool OperationsScreenState::typeEpargne() const { return _typeOperation != QLatin1String("Credit"); }

QCoro::Task<> OperationsScreenState::_initApp() {
  QPointer<OperationsScreenState> self(this);
  // Must be set before the loads below, since each of the first three asks the server or the local
  // tables according to it.
  _modeEnLigne =
      preference::renseigne(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  // Awaited before the accounts and statistics because it sets _idmFirme, which their requests
  // send. After each await the object may be gone, hence the checks before a further member call.
  co_await chargerProduits();
  if (!self) co_return;
  co_await _chargerComptesMembre();
  if (!self) co_return;
  co_await _chargerStatistiques();
  if (!self) co_return;
  chargerModesPaiement();
}

QCoro::Task<> OperationsScreenState::chargerProduits() {
  QPointer<OperationsScreenState> self(this);
  try {
    _idmFirme = preference::texte(QStringLiteral("idm"));
    if (_modeEnLigne) {
      const QString suc = preference::texte(QStringLiteral("idsuc"));
      const QJsonObject e = co_await _apiEpargnePost(operationsCooperative::paires(
          QStringLiteral("action"), QStringLiteral("get_produits"), QStringLiteral("idm"), _idmFirme,
          QStringLiteral("id_suc"), suc, QStringLiteral("type"), QStringLiteral("epargne")));
      if (!self) co_return;
      // Stored before the second request: if that one fails, the savings products are already
      // replaced while the loan products keep their former list.
      _produitsEpargne = _apiListe(e.value(QStringLiteral("data")));
      const QJsonObject c = co_await _apiEpargnePost(operationsCooperative::paires(
          QStringLiteral("action"), QStringLiteral("get_produits"), QStringLiteral("idm"), _idmFirme,
          QStringLiteral("id_suc"), suc, QStringLiteral("type"), QStringLiteral("credit")));
      if (!self) co_return;
      _produitsCredit = _apiListe(c.value(QStringLiteral("data")));
    } else {
      auto& db = DatabaseService::instance();
      const QString sql = QStringLiteral("SELECT * FROM %1 WHERE status = '0' AND idm = ? ORDER BY id");
      _produitsEpargne = db.rawQuery(sql.arg(QLatin1String("produit_epargne")), {_idmFirme});
      _produitsCredit = db.rawQuery(sql.arg(QLatin1String("produit_credit")), {_idmFirme});
    }
    Q_EMIT change();
  } catch (const std::exception& e) {
    // The failure is logged and goes no further, so _initApp still loads the accounts and
    // statistics. Logging only needs the text, but it is left out once the screen is gone.
    if (self)
      qWarning().noquote() << QStringLiteral("Erreur chargement produits: ") + QString::fromUtf8(e.what());
  }
}

void OperationsScreenState::chargerModesPaiement() {
  try {
    _idmFirme = preference::texte(QStringLiteral("idm"));
    _role = preference::texte(QStringLiteral("role"));
    const QStringList modes = comptesPaiement::noms(_idmFirme);
    // When no payment account is found, Cash remains as the one choice, matching the value set in
    // the constructor.
    _modesPaiement = modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : modes;
    Q_EMIT change();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement modes paiement: ") +
                                QString::fromUtf8(e.what());
  }
}

QCoro::Task<> OperationsScreenState::_chargerComptesMembre() {
  QPointer<OperationsScreenState> self(this);
  // The lists are replaced when the answer comes, so a recording meanwhile still sees them.
  try {
    Rows epargne, credit;
    if (_modeEnLigne) {
      const QJsonObject r = co_await _apiEpargnePost(operationsCooperative::paires(
          QStringLiteral("action"), QStringLiteral("get_situation_membre"), QStringLiteral("idm"), _idmFirme,
          QStringLiteral("iu_membre"), membreIu));
      if (!self) co_return;
      epargne = _apiListe(r.value(QStringLiteral("comptes_epargne")));
      credit = _apiListe(r.value(QStringLiteral("comptes_credit")));
    } else {
      auto& db = DatabaseService::instance();
      epargne = db.rawQuery(
          QStringLiteral(
              "SELECT * FROM comptes_epargne WHERE iu_membre = ? AND status = '0' ORDER BY id ASC"),
          {membreIu});
      // Savings come oldest first and loans newest first. As the first row becomes the chosen
      // account below, the preselected savings account is the oldest and the preselected loan the
      // latest.
      credit = db.rawQuery(
          QStringLiteral(
              "SELECT * FROM comptes_credit WHERE iu_membre = ? AND status = '0' ORDER BY id DESC"),
          {membreIu});
    }
    _comptesEpargneMembre = epargne;
    // A member without an account gets a freshly drawn number as a proposal for the form. It does
    // not stand for an existing account: numeroPour ignores it as long as the list is empty.
    _numeroCompteEpargne =
        epargne.isEmpty() ? _genererNumeroCompte() : enTexte::champ(epargne.first(), "numero_compte");
    _comptesCreditMembre = credit;
    _numeroCompteCredit =
        credit.isEmpty() ? _genererNumeroCompte() : enTexte::champ(credit.first(), "numero_compte");
    _compteEpargneController = _numeroCompteEpargne.value_or(QString());
    _compteCreditController = _numeroCompteCredit.value_or(QString());
    Q_EMIT change();
  } catch (const std::exception& e) {
    if (!self) co_return;
    // The chosen numbers are not cleared, but with empty lists numeroPour no longer returns them,
    // so a recording looks the account up again or draws a number.
    _comptesEpargneMembre.clear();
    _comptesCreditMembre.clear();
    qWarning().noquote() << QStringLiteral("Erreur lors du chargement des comptes: ") +
                                QString::fromUtf8(e.what());
  }
}

// Before a currency is chosen the text is empty, so the number drawn begins with 3.
QString OperationsScreenState::_genererNumeroCompte() const {
  return oc::genererNumeroCompte(_deviseChoisie.value_or(QString()));
}

QCoro::Task<> OperationsScreenState::_chargerStatistiques() {
  QPointer<OperationsScreenState> self(this);
  _chargement = true;
  Q_EMIT change();
  try {
    if (_modeEnLigne) {
      // The running sums belong to the local road only: they are built from the rows of this
      // device, not from the server's answer.
      _sommesLocales.reset();
      const QJsonObject r = co_await _apiEpargnePost(operationsCooperative::paires(
          QStringLiteral("action"), QStringLiteral("get_stats_membre"), QStringLiteral("idm"), _idmFirme,
          QStringLiteral("iu_membre"), membreIu));
      if (!self) co_return;
      QList<StatEpargne> e;
      for (const Row& l : _apiListe(r.value(QStringLiteral("epargne"))))
        operationsCooperative::placer(
            e, StatEpargne{enTexte::champ(l, "devise"), oc::nombre(l.value("total_depot")),
                           oc::nombre(l.value("total_retrait")), oc::nombre(l.value("solde"))});
      _statsEpargne = e;
      QList<StatCredit> c;
      for (const Row& l : _apiListe(r.value(QStringLiteral("credit")))) {
        // The server's granted figure carries the interest; it is split out where the answer names it.
        const double interet = oc::nombre(l.value("total_interet"));
        // An answer with 1100 granted and 100 of interest becomes 1000 and 100. If total_interet
        // is absent it reads as 0, and the granted figure stays at 1100.
        operationsCooperative::placer(
            c, StatCredit{enTexte::champ(l, "devise"), oc::nombre(l.value("total_octroi")) - interet,
                          oc::nombre(l.value("total_rembours")), oc::nombre(l.value("total_penalite")),
                          oc::nombre(l.value("solde")), interet});
      }
      _statsCredit = c;
    } else {
      // Dropped before the query, so that if it throws no old sums remain to which
      // _enregistrerOperation would add; it then reloads everything instead.
      _sommesLocales.reset();
      _sommesLocales = oc::sommesLocales(membreIu);
      std::tie(_statsEpargne, _statsCredit) = oc::statsDepuisSommes(*_sommesLocales);
      const proprietaires::Portee cooperative(proprietaires::Proprietaire::cooperative);
      // The figures on screen are already set from the sums above, so a failure here leaves them
      // in place and concerns only the totals stored in the account rows. Both kinds are rewritten
      // in one transaction.
      DatabaseService::instance().transaction([&](Executor& ex) {
        oc::mettreAJourCompteEpargneTout(ex, membreIu);
        oc::mettreAJourCompteCreditTout(ex, membreIu);
      });
    }
  } catch (const std::exception& e) {
    if (self)
      qWarning().noquote() << QStringLiteral("Erreur lors du chargement des statistiques: ") +
                                  QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  // Reached after a success and after a caught failure alike, so the loading flag does not stay on
  // when a query or a request fails.
  _chargement = false;
  Q_EMIT change();
}

// ---- form choices ----

void OperationsScreenState::rechargerComptes() {
  // Started without being awaited, so the caller goes on at once and the lists change later, when
  // _chargerComptesMembre emits its own signal.
  lancerTache(_chargerComptesMembre(), QStringLiteral("Comptes du membre"));
}

// Product and operation are dropped because they belong to the kind just left: a loan product must
// not stay chosen for a deposit. The currency, the amount and the payment mode are kept.
void OperationsScreenState::_onTypeOperationChange(const QString& kind) {
  _typeOperation = kind;
  _typeOperationController = kind;
  _nomProduitChoisi.reset();
  _operationChoisie.reset();
  _produitChoisi.reset();
  _produitController.clear();
  _operationController.clear();
  Q_EMIT change();
  rechargerComptes();
}

void OperationsScreenState::choisirProduit(const Row& produit) {
  _nomProduitChoisi = enTexte::champ(produit, "produit");
  _produitChoisi = produit;
  // The first operation is preselected, so _getOperationsList must not be empty when a product is
  // chosen.
  _operationChoisie = _getOperationsList().first();
  _produitController = *_nomProduitChoisi;
  _operationController = libellesCodes::libelleCode(*_operationChoisie);
  Q_EMIT change();
}

// The code is what gets recorded and compared; the controller holds only its label for display and
// must not be used in its place.
void OperationsScreenState::choisirOperation(const QString& code) {
  _operationChoisie = code;
  _operationController = libellesCodes::libelleCode(code);
  Q_EMIT change();
}

void OperationsScreenState::choisirDevise(const QString& devise) {
  _deviseChoisie = devise;
  _deviseController = devise;
  Q_EMIT change();
}

void OperationsScreenState::choisirCompteEpargne(const QString& numero) {
  _numeroCompteEpargne = numero;
  _compteEpargneController = numero;
  Q_EMIT change();
}

void OperationsScreenState::choisirCompteCredit(const QString& numero) {
  _numeroCompteCredit = numero;
  _compteCreditController = numero;
  Q_EMIT change();
}

// ---- recording ----

QString OperationsScreenState::numeroPour(bool credit) const {
  // Returns a number only if the member really has an account of the kind. The number drawn as a
  // proposal when the list is empty is not returned, which tells the callers to search or draw for
  // themselves.
  const Rows& comptes = credit ? _comptesCreditMembre : _comptesEpargneMembre;
  const auto& numero = credit ? _numeroCompteCredit : _numeroCompteEpargne;
  return !comptes.isEmpty() && numero ? *numero : QString();
}

namespace operationsCooperative {
// A check that refuses the operation before anything is written (held across an await: not file-local).
struct Refus {
  // Not derived from std::exception, so a handler for std::exception does not catch it. Code that
  // may receive a refusal needs a handler of its own for this type.
  QString message;
};

// An account's opening asked of the whole firm before it is written.
struct PriseCompte {
  uneFois::Demande demande;
  // Stays at this value, with an empty request beside it, when no opening had to be asked, as for
  // an operation on an existing account.
  uneFois::Issue issue = uneFois::Issue::SansReponse;
};

// Refused as Refus in this device's words when it already holds another account for the member's
// product and currency, in the server's (where and when) when another device opened one first.
QCoro::Task<PriseCompte> prendreOuverture(bool credit, Row compte, QString libelle) {
  // The local check comes first, so an account this device already knows of is refused without a
  // request to the firm.
  Executor& ex = *co_await DatabaseService::instance().database();
  if (const QString non = dejaOuvert(ex, credit, compte); !non.isEmpty()) throw Refus{non};
  PriseCompte p;
  p.demande = {credit ? uneFois::kCompteCredit : uneFois::kCompteEpargne,
               uneFois::choses(ouverture(credit), QJsonObject::fromVariantMap(compte)),
               compte.value(QStringLiteral("numero_compte")).toString(),
               compte.value(QStringLiteral("iu")).toString(),
               0,
               compte.value(QStringLiteral("devise")).toString(),
               libelle};
  // The server's text is taken out of its exception and thrown again as Refus, so callers handle
  // one type for a refusal from either side. Other exceptions pass through unchanged.
  QString refus;
  try {
    p.issue = co_await uneFois::prendre(p.demande);
  } catch (const ErreurMeruva& e) {
    refus = e.message();
  }
  if (!refus.isEmpty()) throw Refus{refus};
  co_return p;
}
}  // namespace operationsCooperative

QString OperationsScreenState::numeroLocal(Executor& ex, bool credit) const {
  // Takes the first that exists: the chosen account, then a live account stored for the product
  // and currency, then a new number. Currency and product are dereferenced, so both must be
  // chosen; _enregistrerOperation checks that beforehand.
  QString numero = numeroPour(credit);
  if (!numero.isEmpty()) return numero;
  const Rows existant = ex.rawQuery(
      QStringLiteral("SELECT numero_compte FROM %1 WHERE iu_membre = ? AND devise = ? AND iu_produit = ? "
                     "AND status = '0' LIMIT 1")
          .arg(QLatin1String(oc::tableCompte(credit))),
      {membreIu, *_deviseChoisie, enTexte::champ(*_produitChoisi, "iu")});
  return existant.isEmpty() ? _genererNumeroCompte() : enTexte::champ(existant.first(), "numero_compte");
}

// Checks the form, then hands the operation to the server or to the local database, and returns
// whether it was recorded. On the local road the firm's answers come first, the rows second, and
// figures, receipt and notice last, so nothing is announced before the rows are written.
QCoro::Task<bool> OperationsScreenState::_enregistrerOperation() {
  QPointer<OperationsScreenState> self(this);
  // A second press during a recording ends here without a notice, so one form is not recorded
  // twice.
  if (_enregistrementEnCours) co_return false;
  const QString montantTexte = _montantController.trimmed();
  if (_typeOperation.isEmpty() || !_nomProduitChoisi || _nomProduitChoisi->isEmpty() || !_operationChoisie ||
      !_deviseChoisie || !_produitChoisi || montantTexte.isEmpty()) {
    avis(QStringLiteral("Veuillez remplir tous les champs !"), Genre::Erreur);
    co_return false;
  }
  lecteurNombre::ReglesMontant regles;
  // An amount of zero is refused along with unreadable text, with the reason added to the notice.
  regles.nonNul = true;
  const lecteurNombre::MontantSaisi lu =
      lecteurNombre::montant(montantTexte, QStringLiteral("Montant"), regles);
  if (!lu) {
    avis(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide !"), lu.refus), Genre::Erreur);
    co_return false;
  }
  // Set only after the form's checks, so that a refused entry can be corrected and sent again at
  // once.
  _enregistrementEnCours = true;
  Q_EMIT change();
  bool fait = false;
  if (_modeEnLigne) {
    // The online road shows its own receipt and notices, so only the flag is left to clear here.
    fait = co_await _enregistrerOperationEnLigne(*lu);
    if (!self) co_return fait;
  } else {
    QVariantMap transaction;
    QList<QPair<QString, double>> lignes;
    // The firm's ceiling first: another device may have taken the loan's rest or the balance.
    const QString reference = oc::referenceOperation();
    const bool credit = _typeOperation == QLatin1String("Credit");
    const bool compte =
        credit || _typeOperation == QLatin1String("Epargne") || _typeOperation == QLatin1String("Cotisation");
    QList<plafonds::Demande> demandes;
    plafonds::Issue issue = plafonds::Issue::SansReponse;
    oc::PriseCompte prise;
    QString numero;
    QString refus;
    try {
      // The requests are made under the reference that the rows will carry, so what was drawn from
      // a ceiling and what is then stored name the same operation.
      demandes = tiragesLocaux(*lu, reference);
      // The firm is asked out here because the body of the local transaction is a plain function
      // and cannot await an answer.
      issue = co_await plafonds::tirer(demandes);
      if (compte) {
        Executor& ex = *co_await DatabaseService::instance().database();
        // The number is settled now and passed on to enregistrerLocal. Drawing it again there
        // would open an account under another number than the one the firm was asked about.
        numero = numeroLocal(ex, credit);
        const QString iuProduit = enTexte::champ(*_produitChoisi, "iu");
        // An operation on a number the member has no account under opens it, for the whole firm.
        if (!oc::compteExiste(ex, credit, {membreIu, numero, iuProduit, *_deviseChoisie})) {
          Row c = oc::compteOuvert(membreIu, iuProduit, *_deviseChoisie, numero);
          c.insert(QStringLiteral("iu"), newIu());
          prise = co_await oc::prendreOuverture(credit, c, membreNomComplet);
        }
      }
    } catch (const oc::Refus& r) {
      // The refusal is kept as a text and shown later, because the guards below must be built
      // first: the ceiling may already have been drawn when the opening is refused.
      refus = r.message;
    } catch (const plafonds::Depasse& d) {
      refus = d.message();
    }
    // Both guards come before the check on self, so a screen closed during the requests is covered
    // too. They are told fait only once enregistrerLocal has written the rows; every earlier way
    // out leaves them unconfirmed.
    plafonds::RenduSiEchec rendu(issue, demandes);
    uneFois::RenduSiEchec renduCompte(prise.issue, prise.demande);
    if (!self) co_return false;
    if (!refus.isEmpty()) {
      avis(refus, Genre::Erreur);
      _enregistrementEnCours = false;
      Q_EMIT change();
      co_return false;
    }
    fait = enregistrerLocal(*lu, reference, numero, prise.demande.iuLigne, transaction, lignes);
    if (fait) {
      rendu.fait();
      renduCompte.fait();
    }
    // With running sums at hand only the new lines are added, without reading the table again: a
    // withdrawal of 100 with a fee of 2 arrives as retrait 100 and frais 2, and raises the
    // withdrawn total by 102.
    if (fait && _sommesLocales) {
      // The recording already brought its account's totals up to date in its transaction.
      for (const auto& [operation, m] : std::as_const(lignes))
        oc::ajouterOperation(*_sommesLocales, *_deviseChoisie, operation, m);
      std::tie(_statsEpargne, _statsCredit) = oc::statsDepuisSommes(*_sommesLocales);
    } else if (fait) {
      // No running sums means the last load failed, so there is nothing to add to and all figures
      // are read again.
      co_await _chargerStatistiques();
      if (!self) co_return fait;
    }
    if (fait) {
      // Comes after the statistics are refreshed, as the loan figures on the receipt are taken
      // from them and must include this operation.
      ajouterPret(transaction);
      Q_EMIT ouvrirRecu(transaction);
      rechargerComptes();
      avis(QStringLiteral("Opération enregistrée avec succès !"), Genre::Succes);
    }
  }
  _enregistrementEnCours = false;
  Q_EMIT change();
  co_return fait;
}

namespace operationsCooperative {
namespace {
// A new operation's references, as the retries of the same one reuse them: its reference, its moment,
// its account number and whether that number was drawn here.
QString tirage(const QString& numero, bool genere) {
  // The four parts are read back by position after a split on the same bar, so none of them may
  // contain one. The last part, 1 or 0, is what allows a retry to arrive with a different drawn
  // number.
  return QStringList{referenceOperation(), horloge::maintenant().toString(formatsDate::kMomentStocke), numero,
                     genere ? QStringLiteral("1") : QStringLiteral("0")}
      .join(QLatin1Char('|'));
}
// The refusal of a withdrawal and its fee above the savings balance as `e` holds it, this device's
// rows or the all-online route's balance; empty when they fit.
QString soldeInsuffisant(const plafonds::Etat& e, double montant, double frais, const QString& devise) {
  const plafonds::Plafond& p = *plafonds::parNom(QString::fromLatin1(plafonds::kSoldeEpargne));
  // No deposit in the currency holds nothing.
  const double solde = plafonds::reste(p, e, devise).value_or(0);
  // Compared in hundredths, and equality fits: with a balance of 100, a withdrawal of 98 with a
  // fee of 2 passes, while 98.01 with the same fee is refused.
  if (montants::centimes(montant + frais) <= montants::centimes(solde)) return {};
  return QStringLiteral("Solde insuffisant ! Solde actuel: %1, Total requis: %2 (Montant: %3 + Frais: %4)")
      .arg(montants::formatSimpleDevise(solde, devise), montants::formatSimpleDevise(montant + frais, devise),
           montants::formatSimple(montant), montants::formatSimple(frais));
}
// Both spellings count as repayments in the sums as well, so a code accepted here also lowers the
// loan's balance.
bool estRemboursement(const QString& operation) {
  return operation == QLatin1String("rembours") || operation == QLatin1String("remboursement");
}
// A repayment never takes the account's loan below nothing: what it still owes is read in the
// recording's transaction, so a repayment recorded meanwhile on the same account counts.
void verifierRemboursement(Executor& ex, const QString& idm, const QString& compte, double montant,
                           const QString& devise) {
  const plafonds::Plafond& p = *plafonds::parNom(QString::fromLatin1(plafonds::kRemboursementPret));
  const double reste = plafonds::reste(p, plafonds::etatLocal(ex, p, idm, compte), devise).value_or(0);
  try {
    reglementDu::verifier(montant, reste, devise, reglementDu::Exces::refuse,
                          QStringLiteral("Remboursement"));
  } catch (const ErreurMeruva& e) {
    // Turned into Refus so that enregistrerLocal shows the text as it stands, without the prefix
    // it gives to unexpected failures.
    throw Refus{e.message()};
  }
}
}  // namespace
}  // namespace operationsCooperative

// Builds what is asked of the firm's ceilings: a savings withdrawal draws on the balance, a loan
// repayment on what is still owed. Any other operation gives an empty list. It throws Refus when
// this device's rows already show that the amount does not fit.
QList<plafonds::Demande> OperationsScreenState::tiragesLocaux(double montant, const QString& reference) {
  const QString type = _typeOperation, devise = *_deviseChoisie, operation = *_operationChoisie;
  const bool retrait = type == QLatin1String("Epargne") && operation == QLatin1String("retrait");
  const bool rembours = type == QLatin1String("Credit") && oc::estRemboursement(operation);
  if (!retrait && !rembours) return {};
  DatabaseService& ex = DatabaseService::instance();
  const QString iuProduit = enTexte::champ(*_produitChoisi, "iu");
  // The two cases exclude each other here, so rembours also tells which kind of account is meant:
  // true for a loan, false for savings.
  QString numero = numeroPour(rembours);
  if (numero.isEmpty()) {
    const Rows existant = ex.rawQuery(
        QStringLiteral(
            "SELECT numero_compte FROM %1 WHERE iu_membre = ? AND devise = ? AND iu_produit = ? AND "
            "status = '0' LIMIT 1")
            .arg(rembours ? QLatin1String("comptes_credit") : QLatin1String("comptes_epargne")),
        {membreIu, devise, iuProduit});
    // No account yet: nothing to draw on, the device refuses it alone.
    if (existant.isEmpty()) return {};
    numero = enTexte::champ(existant.first(), "numero_compte");
  }
  // These lines describe the rows that enregistrerLocal will write later, with the same member,
  // account and references. A field changed on one side must be changed on the other.
  const QJsonObject commun{{QStringLiteral("iu_membre"), membreIu},
                           {QStringLiteral("numero_compte"), numero},
                           {QStringLiteral("iu_produit"), iuProduit},
                           {QStringLiteral("type"), type},
                           {QStringLiteral("devise"), devise},
                           {QStringLiteral("status"), QStringLiteral("0")},
                           {QStringLiteral("depose_par"), membreNomComplet}};
  QJsonObject principal = commun;
  principal.insert(QStringLiteral("operation"), operation);
  principal.insert(QStringLiteral("montant"), montant);
  principal.insert(QStringLiteral("iu"), reference);
  QList<QJsonObject> lignes{principal};
  double frais = 0;
  if (retrait) {
    const Rows p = ex.rawQuery(
        QStringLiteral("SELECT pourcentage_retrait FROM produit_epargne WHERE iu = ? LIMIT 1"), {iuProduit});
    // A product that is not found leaves the fee at 0 here; enregistrerLocal then refuses the
    // withdrawal for want of a product.
    if (!p.isEmpty())
      frais = oc::fraisAuTaux(montant, p.first().value(QStringLiteral("pourcentage_retrait")));
    QJsonObject second = commun;
    second.insert(QStringLiteral("operation"), QStringLiteral("frais"));
    second.insert(QStringLiteral("montant"), frais);
    second.insert(QStringLiteral("iu"), oc::referenceCompagnon(QLatin1Char('F'), reference));
    lignes << second;
  }
  const plafonds::Plafond& p = *plafonds::parNom(
      QString::fromLatin1(retrait ? plafonds::kSoldeEpargne : plafonds::kRemboursementPret));
  // What this device already knows is refused in its own words, before the server is asked.
  const QString idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("no"));
  // Member, number and product joined by slashes name the account to the ceilings.
  // enregistrerLocal builds the same text for its own check, so the order must stay the same in
  // both places.
  const QString compte = membreIu + QLatin1Char('/') + numero + QLatin1Char('/') + iuProduit;
  const plafonds::Etat etat = DatabaseService::instance().transaction(
      [&](Executor& t) { return plafonds::etatLocal(t, p, idm, compte); });
  const double reste = plafonds::reste(p, etat, devise).value_or(0);
  // This first check saves a request. It does not decide alone: other recordings can run while the
  // firm answers, so enregistrerLocal checks again inside its transaction.
  if (retrait) {
    if (const QString non = oc::soldeInsuffisant(etat, montant, frais, devise); !non.isEmpty())
      throw oc::Refus{non};
  } else if (montants::centimes(montant) > montants::centimes(reste)) {
    throw oc::Refus{QStringLiteral("Remboursement : il dépasse ce qui reste dû (") +
                    montants::formatMontant(reste, devise) + QStringLiteral(").")};
  }
  return plafonds::demandes(p, lignes);
}

// Writes in one transaction the account if it is missing, the main line, the fee or interest line
// and the account's new totals. transaction and lignes are outputs: the receipt's data, and each
// line written with its amount for the running sums. On false the notice has already been shown
// and the caller uses neither.
bool OperationsScreenState::enregistrerLocal(double montant, const QString& reference,
                                             const QString& numeroPrevu, const QString& iuCompte,
                                             QVariantMap& transaction,
                                             QList<QPair<QString, double>>& lignes) {
  const QString idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("no")),
                email = preference::renseigne(QStringLiteral("email"), QStringLiteral("no"));
  // One reading of the clock gives both the moment and the day, so the two cannot fall on
  // different sides of midnight.
  const QDateTime t = horloge::maintenant();
  const QString sys = t.toString(formatsDate::kMomentStocke), jour = t.toString(formatsDate::kJourStocke);
  const QString type = _typeOperation, devise = *_deviseChoisie, operation = *_operationChoisie;
  const QString iuProduit = enTexte::champ(*_produitChoisi, "iu");
  const bool epargne = type == QLatin1String("Epargne") || type == QLatin1String("Cotisation");
  const bool credit = type == QLatin1String("Credit");
  double frais = 0;
  QString numero;
  // Held back until the transaction has ended, so that no fee is announced for an operation that
  // was then refused or failed.
  QStringList toasts;
  try {
    const proprietaires::Portee cooperative(proprietaires::Proprietaire::cooperative);
    DatabaseService::instance().transaction([&](Executor& ex) {
      // Checks first, so that a refusal leaves nothing behind.
      const bool retraitEpargne = type == QLatin1String("Epargne") && operation == QLatin1String("retrait");
      const bool octroi = credit && operation == QLatin1String("octroi");
      // Only these two cases use a rate of the product, so only they need its row: a withdrawal
      // the fee's rate, a loan grant the interest's. A grant of 1000 at a taux of 10 gives 100 of
      // interest.
      if (retraitEpargne || octroi) {
        const Rows p = ex.rawQuery(
            QStringLiteral("SELECT * FROM %1 WHERE iu = ? LIMIT 1")
                .arg(retraitEpargne ? QLatin1String("produit_epargne") : QLatin1String("produit_credit")),
            {iuProduit});
        if (p.isEmpty())
          throw operationsCooperative::Refus{QStringLiteral("Informations produit non trouvées !")};
        frais = oc::fraisAuTaux(
            montant,
            p.first().value(retraitEpargne ? QStringLiteral("pourcentage_retrait") : QStringLiteral("taux")));
      }
      // The number settled before the firm was asked is used when there is one, so that the rows
      // match the opening that was asked.
      if (epargne || credit) numero = numeroPrevu.isEmpty() ? numeroLocal(ex, credit) : numeroPrevu;
      // What the firm's ceilings hold, as this device's rows give it.
      const QString compte = membreIu + QLatin1Char('/') + numero + QLatin1Char('/') + iuProduit;
      if (retraitEpargne) {
        const plafonds::Plafond& p = *plafonds::parNom(QString::fromLatin1(plafonds::kSoldeEpargne));
        if (const QString non = operationsCooperative::soldeInsuffisant(
                plafonds::etatLocal(ex, p, idm, compte), montant, frais, devise);
            !non.isEmpty())
          throw operationsCooperative::Refus{non};
      }
      if (credit && oc::estRemboursement(operation))
        oc::verifierRemboursement(ex, idm, compte, montant, devise);
      // The account this operation opens and the operation stand or fall together, under its reference.
      // On an account already there, the operation and its companion stand under the account's key: if
      // the firm refuses the opening they go with it, while a ceiling refusing them takes them alone. An
      // opening the firm kept is never refused afterwards, so the key is harmless once it is accepted.
      QString evenement;
      // Three outcomes: nullopt means no such account and leads to an opening below, a key ties
      // the operation to the account's event, and an empty key belongs to an account without one.
      const std::optional<QString> cleCompte =
          epargne || credit ? oc::evenementDuCompte(ex, credit, {membreIu, numero, iuProduit, devise})
                            : std::nullopt;
      if (cleCompte) evenement = evenementRefuse::sousEvenement(*cleCompte, reference);
      if ((epargne || credit) && !cleCompte) {
        // Read again here: a reception may have brought another device's account meanwhile.
        if (const QString non =
                oc::dejaOuvert(ex, credit, oc::compteOuvert(membreIu, iuProduit, devise, numero));
            !non.isEmpty())
          throw operationsCooperative::Refus{non};
        evenement = reference;
        // Inserted before the operation with zero totals. The update at the end of the transaction
        // finds this row by its key and fills in the sums, and does not create a second one.
        Row c = operationsCooperative::compteVide(
            ex, credit, {membreIu, iuProduit, *_nomProduitChoisi, numero, devise, sys, idm, membreIdSuc});
        // The account takes the iu given in the opening's request, so the stored row and what the
        // firm was asked refer to the same account.
        if (!iuCompte.isEmpty()) c.insert(QStringLiteral("iu"), iuCompte);
        c.insert(QLatin1String(evenementRefuse::kColonne), evenement);
        ex.insert(QString::fromLatin1(oc::tableCompte(credit)), c, Conflit::Replace);
      }
      // The base of both lines: each takes a copy and adds only its operation, its amount and its
      // reference. A column set here therefore appears on the fee or interest line too.
      Row commun{{QStringLiteral("iu_membre"), membreIu},
                 {QStringLiteral("iu_produit"), iuProduit},
                 {QStringLiteral("nom_produit"), *_nomProduitChoisi},
                 {QStringLiteral("numero_compte"), numero},
                 {QStringLiteral("type"), type},
                 {QStringLiteral("devise"), devise},
                 {QStringLiteral("sys"), sys},
                 {QStringLiteral("id_user"), email},
                 {QStringLiteral("date_operation"), jour},
                 {QStringLiteral("telephone"), membreTelephone},
                 {QStringLiteral("depose_par"), membreNomComplet},
                 {QStringLiteral("idm"), idm},
                 {QStringLiteral("id_suc"), membreIdSuc},
                 {QStringLiteral("mode_paiement"), _paymentController},
                 {QStringLiteral("status"), QStringLiteral("0")}};
      if (!evenement.isEmpty()) commun.insert(QLatin1String(evenementRefuse::kColonne), evenement);
      Row principal = commun;
      principal.insert("operation", operation);
      principal.insert("montant", montant);
      principal.insert("iu", reference);
      ex.insert(QStringLiteral("operations"), principal, Conflit::Replace);
      lignes = {{operation, montant}};
      // Only a withdrawal or a grant can reach this, as the fee stays 0 for the rest, and a rate
      // of 0 writes no second line. Reference C123 gives F123 for a withdrawal fee and I123 for a
      // loan's interest.
      if (frais > 0) {
        Row second = commun;
        second.insert("operation", retraitEpargne ? QStringLiteral("frais") : QStringLiteral("Taux interet"));
        second.insert("montant", frais);
        second.insert("iu", oc::referenceCompagnon(QLatin1Char(retraitEpargne ? 'F' : 'I'), reference));
        ex.insert(QStringLiteral("operations"), second, Conflit::Replace);
        lignes.append({second.value(QStringLiteral("operation")).toString(), frais});
        toasts << (retraitEpargne ? QStringLiteral("Frais de retrait appliqués: ")
                                  : QStringLiteral("Intérêts appliqués: ")) +
                      montants::formatMontant(frais, devise);
      }
      if (epargne) oc::mettreAJourCompteEpargne(ex, membreIu, numero, iuProduit, devise, membreIdSuc);
      if (credit) oc::mettreAJourCompteCredit(ex, membreIu, numero, iuProduit, devise, type, membreIdSuc);
    });
  } catch (const operationsCooperative::Refus& r) {
    // A refusal is an ordinary answer: it is shown in its own words and not logged. The failures
    // caught below are logged and shown with a prefix.
    avis(r.message, Genre::Erreur);
    return false;
  } catch (const std::exception& e) {
    const QString cause = QString::fromUtf8(e.what());
    qWarning().noquote() << QStringLiteral("Erreur détaillée: ") + cause;
    avis(QStringLiteral("Erreur lors de l'enregistrement: ") + cause, Genre::Erreur);
    return false;
  }
  for (const QString& t : toasts) avis(t, Genre::Info);
  // Built after the transaction, so a receipt exists only for rows that were written. It carries
  // the main reference and the same moment as the rows.
  transaction = recu(type, operation, montant, devise, numero, frais, sys, reference);
  return true;
}

QVariantMap OperationsScreenState::recu(const QString& type, const QString& operation, double montant,
                                        const QString& devise, const QString& numero, double frais,
                                        const QString& sys, const QString& reference) const {
  // Both roads build their receipt here, from the form as it stands, so the chosen product must
  // still be set when this runs. The key date holds the stored moment, and the whole product row
  // goes along under produit_details.
  return {{QStringLiteral("type"), type},
          {QStringLiteral("produit"), _nomProduitChoisi.value_or(QString())},
          {QStringLiteral("operation"), operation},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("client"), membreNomComplet},
          {QStringLiteral("type_client"), membreType},
          {QStringLiteral("numero_compte"), numero},
          {QStringLiteral("frais"), frais > 0 ? frais : 0.0},
          {QStringLiteral("mode_paiement"), _paymentController},
          {QStringLiteral("succursaleNom"), membreNomSuccursale},
          {QStringLiteral("date"), sys},
          {QStringLiteral("iu"), reference},
          {QStringLiteral("produit_details"), *_produitChoisi}};
}

// Adds the loan figures for a credit receipt and leaves others alone. They cover all the member's
// loans in the receipt's currency, not the single account. When the statistics hold no entry for
// that currency, the receipt goes out without the key pret.
void OperationsScreenState::ajouterPret(QVariantMap& t) const {
  if (t.value(QStringLiteral("type")).toString() != QLatin1String("Credit")) return;
  const QString devise = t.value(QStringLiteral("devise")).toString();
  for (const StatCredit& s : _statsCredit) {
    if (s.devise != devise) continue;
    const oc::ChiffresPret c = oc::chiffresPret(s);
    t.insert(QStringLiteral("pret"), QVariantMap{{QStringLiteral("octroi"), c.octroi},
                                                 {QStringLiteral("interet"), c.interet},
                                                 {QStringLiteral("rembours"), c.rembours},
                                                 {QStringLiteral("penalite"), c.penalite}});
    return;
  }
}

// Sends the operation, its fee or interest and the account number in one request and writes
// nothing to the local tables. It returns true as soon as the server has accepted it, even if the
// screen closes before the receipt is shown.
QCoro::Task<bool> OperationsScreenState::_enregistrerOperationEnLigne(double montant) {
  QPointer<OperationsScreenState> self(this);
  const QString idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("no")),
                email = preference::renseigne(QStringLiteral("email"), QStringLiteral("no"));
  const QString type = _typeOperation, devise = *_deviseChoisie, operation = *_operationChoisie;
  const QString iuProduit = enTexte::champ(*_produitChoisi, "iu");
  const bool epargne = type == QLatin1String("Epargne") || type == QLatin1String("Cotisation");
  const bool credit = type == QLatin1String("Credit");
  QString numero;
  bool numeroGenere = false;
  if (epargne || credit) {
    numero = numeroPour(credit);
    // No listed account of the kind means the number is drawn here and changes at each try. The
    // flag remembers this, so that a retry is not taken for an operation on another account.
    numeroGenere = numero.isEmpty();
    if (numeroGenere) numero = _genererNumeroCompte();
  }
  double frais = 0;
  QString fraisOperation;
  bool verifier = false;
  const bool retraitEpargne = type == QLatin1String("Epargne") && operation == QLatin1String("retrait");
  if (retraitEpargne || (credit && operation == QLatin1String("octroi"))) {
    const Rows& liste = retraitEpargne ? _produitsEpargne : _produitsCredit;
    const Row* produit = nullptr;
    for (const Row& p : liste)
      if (enTexte::champ(p, "iu") == iuProduit) {
        // This points into the member list itself, which a reload may replace, so it must be used
        // before the first await, as it is just below.
        produit = &p;
        break;
      }
    if (!produit) {
      avis(QStringLiteral("Informations produit non trouvées !"), Genre::Erreur);
      co_return false;
    }
    frais = oc::fraisAuTaux(montant, produit->value(retraitEpargne ? "pourcentage_retrait" : "taux"));
    if (frais > 0) fraisOperation = retraitEpargne ? QStringLiteral("frais") : QStringLiteral("Taux interet");
    // For a withdrawal the server is asked to check the balance, since on this road the device
    // does not check it before sending.
    verifier = retraitEpargne;
  }
  // The values that make the operation; a retry of a lost answer with the same ones reuses its references.
  const QStringList valeurs{idm,
                            membreIdSuc,
                            membreIu,
                            iuProduit,
                            _nomProduitChoisi.value_or(QString()),
                            type,
                            montants::formatSimple(montant),
                            devise,
                            operation,
                            email,
                            _paymentController};
  // Until the receipt is shown, the same operation typed again (after a lost answer, or the app killed
  // after the server answered) carries the references of the first: the server does it once. A number
  // drawn for a member without account is drawn again at each try: the first one is kept.
  const QString empreinte = (QStringList{QStringLiteral("cooperative")} + valeurs).join(QLatin1Char('|'));
  // Example of a retry: the first try drew number N1 and kept it with the mark 1, its answer was
  // lost, and the second try draws N2. The kept references come back, N2 is dropped, and the
  // request goes out again with N1 and the first reference.
  QStringList repris =
      operationUnique::reprise(empreinte, oc::tirage(numero, numeroGenere)).split(QLatin1Char('|'));
  // The same account, or a number drawn again for the account the first try opened: the same operation.
  if (repris.value(2) != numero && !(repris.value(3) == QLatin1String("1") && numeroGenere)) {
    // The form's values match, but another account is chosen: references kept for account A must
    // not serve an operation on account B. The old entry is closed and fresh references are taken
    // for this one.
    operationUnique::faite(empreinte);
    repris = operationUnique::reprise(empreinte, oc::tirage(numero, numeroGenere)).split(QLatin1Char('|'));
  }
  // The moment also comes from the first try. date_operation is its first ten characters, so a
  // retry after midnight still carries the first try's day.
  const QString reference = repris.value(0), sys = repris.value(1);
  numero = repris.value(2);
  const QString fraisIu = fraisOperation.isEmpty()
                              ? QString()
                              : oc::referenceCompagnon(QLatin1Char(retraitEpargne ? 'F' : 'I'), reference);
  QList<QPair<QString, QString>> champs{
      {QStringLiteral("action"), QStringLiteral("save_operation")},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), membreIdSuc},
      {QStringLiteral("iu"), reference},
      {QStringLiteral("iu_membre"), membreIu},
      {QStringLiteral("iu_produit"), iuProduit},
      {QStringLiteral("nom_produit"), _nomProduitChoisi.value_or(QString())},
      {QStringLiteral("numero_compte"), numero},
      {QStringLiteral("type"), type},
      {QStringLiteral("montant"), montants::formatSimple(montant)},
      {QStringLiteral("devise"), devise},
      {QStringLiteral("operation"), operation},
      {QStringLiteral("sys"), sys},
      {QStringLiteral("id_user"), email},
      {QStringLiteral("date_operation"), sys.left(10)},
      {QStringLiteral("telephone"), membreTelephone},
      {QStringLiteral("depose_par"), membreNomComplet},
      {QStringLiteral("mode_paiement"), _paymentController},
      {QStringLiteral("frais_montant"), montants::formatSimple(frais)},
      {QStringLiteral("frais_operation"), fraisOperation},
      {QStringLiteral("frais_iu"), fraisIu},
      {QStringLiteral("verifier_solde"), verifier ? QStringLiteral("1") : QStringLiteral("0")}};
  // The route that opens the member's account says to another device where and by whom.
  uneFois::signer(champs);
  QJsonObject reponse;
  bool refusLu = false;
  try {
    const ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(oc::kEndpoint, champs, oc::kDelaiEnregistrementMs);
    if (!self) co_return false;
    reponse = reponseApi::objet(r);
    // Set only when the answer has been read as an object. If the request or the reading throws
    // before this, the references are kept and the next try sends them again.
    refusLu = true;
    if (reponse.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
      if (reponse.value(QStringLiteral("code")).toString() == QLatin1String("solde_insuffisant")) {
        // The server has clearly refused, so the kept references are released: the same values
        // entered later count as a new operation.
        operationUnique::faite(empreinte);
        // The route's balance stands for the account's ceiling, nothing drawn beyond it.
        const plafonds::Etat e{
            .plafond = {{devise.trimmed().toUpper(),
                         montants::centimes(oc::nombre(reponse.value(QStringLiteral("solde")).toVariant()))}},
            .tire = {}};
        QString non = operationsCooperative::soldeInsuffisant(e, montant, frais, devise);
        // The refusal is worded from the balance the server sent. Should the amount fit that
        // balance after all, or the words come out empty for another reason, the server's own
        // message is shown instead.
        if (non.isEmpty()) non = serveur::message(reponse);
        avis(non, Genre::Erreur);
        co_return false;
      }
      const QString m = reponse.value(QStringLiteral("message")).toString();
      // A repayment above the loan, or an account another device opened: the server says what and where.
      const QString code = reponse.value(QStringLiteral("code")).toString();
      if ((code == QLatin1String("depasse_du") || code == QLatin1String("compte_deja_ouvert")) &&
          !m.isEmpty()) {
        operationUnique::faite(empreinte);
        avis(m, Genre::Erreur);
        co_return false;
      }
      // Any other refusal goes to the handler below with refusLu already true, so it releases the
      // references, unlike a lost answer.
      throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
    }
  } catch (const std::exception& e) {
    if (!self) co_return false;
    // Only an unread answer may have been stored: a read refusal was not.
    if (refusLu) operationUnique::faite(empreinte);
    qWarning().noquote() << QStringLiteral("Erreur save_operation: ") + QString::fromUtf8(e.what());
    avis(QStringLiteral(
             "Échec de l'enregistrement (réseau/serveur) — RIEN n'a été enregistré. Vérifiez la connexion "
             "puis réessayez."),
         Genre::Erreur);
    co_return false;
  }
  // Tells whether the server already had this operation from an earlier try. Only the closing
  // notice depends on it; the figures and the receipt are treated as for a first recording.
  const bool dejaFaite = operationUnique::dejaFaite(reponse);
  if (frais > 0)
    avis((fraisOperation == QLatin1String("frais") ? QStringLiteral("Frais de retrait appliqués: ")
                                                   : QStringLiteral("Intérêts appliqués: ")) +
             montants::formatMontant(frais, devise),
         Genre::Info);
  // Awaited before the receipt is built, because ajouterPret reads the loan figures from the
  // statistics and they must include this operation.
  co_await _chargerStatistiques();
  if (!self) co_return true;
  QVariantMap transaction = recu(type, operation, montant, devise, numero, frais, sys, reference);
  ajouterPret(transaction);
  Q_EMIT ouvrirRecu(transaction);
  // Released only after the receipt has been emitted. From here on, the same values entered again
  // get new references and count as a second operation.
  operationUnique::faite(empreinte);
  rechargerComptes();
  avis(dejaFaite ? QString::fromUtf8(operationUnique::kDejaFaite)
                 : QStringLiteral("Opération enregistrée avec succès !"),
       Genre::Succes);
  co_return true;
}

// ---- account opening ----

Rows OperationsScreenState::produitsOuverture(const QString& kind) {
  // Any kind other than Credit reads the savings products. Only the number and name are selected,
  // sorted by name, and a failed query is logged and gives an empty list.
  try {
    return DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT iu, produit FROM %1 WHERE status = '0' AND idm = ? ORDER BY produit ASC")
            .arg(kind == QLatin1String("Credit") ? QLatin1String("produit_credit")
                                                 : QLatin1String("produit_epargne")),
        {preference::texte(QStringLiteral("idm"))});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors du chargement des produits : ") +
                                QString::fromUtf8(e.what());
    return {};
  }
}

QCoro::Task<QString> OperationsScreenState::creerCompte(QString kind, QString numero, QString produit,
                                                        QString iuProduit, QString devise) {
  if (_creationEnCours) co_return QString();
  // These checks come before the flag is set and the refusal is returned as text, not shown here,
  // so the caller can display it next to the form.
  if (produit.isEmpty() || devise.isEmpty())
    co_return QStringLiteral("Veuillez sélectionner un produit et une devise !");
  if (numero.isEmpty()) co_return QStringLiteral("Le numéro de compte est requis !");
  const bool credit = kind == QLatin1String("Credit");
  _creationEnCours = true;
  Q_EMIT change();
  QString refus;
  try {
    if (_modeEnLigne) {
      // Online, nothing is sent at this point. The account is added to the list in memory, which
      // makes numeroPour return its number, and the server receives that number with the first
      // operation recorded on it.
      for (const Row& c : credit ? _comptesCreditMembre : _comptesEpargneMembre)
        if (enTexte::champ(c, "devise") == devise && enTexte::champ(c, "iu_produit") == iuProduit)
          refus = QStringLiteral("Un compte existe déjà pour ce produit et cette devise !");
      if (refus.isEmpty())
        (credit ? _comptesCreditMembre : _comptesEpargneMembre)
            << Row{{QStringLiteral("numero_compte"), numero},
                   {QStringLiteral("nom_produit"), produit},
                   {QStringLiteral("iu_produit"), iuProduit},
                   {QStringLiteral("devise"), devise}};
    } else {
      const QString table = QLatin1String(oc::tableCompte(credit));
      const QString dejaLa = QStringLiteral("Un compte existe déjà pour ce produit et cette devise !");
      oc::PriseCompte prise;
      Row compte = oc::compteOuvert(membreIu, iuProduit, devise, numero);
      // Drawn once and used three times: in the request for the opening, as the account row's iu
      // and as its event key. All three must be the same value.
      compte.insert(QStringLiteral("iu"), newIu());
      // What this device knows is said in its own words; the firm is asked only of a new account.
      if (oc::compteDuProduit(*co_await DatabaseService::instance().database(), credit, membreIu, iuProduit,
                              devise)) {
        refus = dejaLa;
      } else {
        try {
          prise = co_await oc::prendreOuverture(credit, compte, membreNomComplet);
        } catch (const oc::Refus& r) {
          refus = r.message;
        }
      }
      // Confirmed by fait only after the insert went through without a refusal; an exception from
      // the transaction skips that line as well.
      uneFois::RenduSiEchec rendu(prise.issue, prise.demande);
      // Check and insert in one transaction: a second creation cannot slip between them.
      const proprietaires::Portee cooperative(proprietaires::Proprietaire::cooperative);
      if (refus.isEmpty())
        DatabaseService::instance().transaction([&](Executor& ex) {
          // The same test was made before the firm was asked, but other work may have run during
          // that await, so it is repeated where the row is written.
          if (oc::compteDuProduit(ex, credit, membreIu, iuProduit, devise)) {
            refus = dejaLa;
            return;
          }
          Row r = operationsCooperative::compteVide(
              ex, credit,
              {membreIu, iuProduit, produit, numero, devise, operationsCooperative::maintenant(),
               preference::texte(QStringLiteral("idm")), membreIdSuc});
          r.insert(QStringLiteral("iu"), compte.value(QStringLiteral("iu")));
          // An opening alone is its own event.
          r.insert(QLatin1String(evenementRefuse::kColonne), compte.value(QStringLiteral("iu")));
          ex.insert(table, r, Conflit::Replace);
        });
      if (refus.isEmpty()) rendu.fait();
    }
  } catch (const std::exception& e) {
    const QString cause = QString::fromUtf8(e.what());
    qWarning().noquote() << QStringLiteral("Erreur détaillée: ") + cause;
    // Unexpected failures come back to the caller as text too, in the same way as refusals, so no
    // exception from the creation itself leaves this block.
    refus = QStringLiteral("Erreur lors de la création du compte: ") + cause;
  }
  _creationEnCours = false;
  // After a refusal only the flag has changed: the chosen product, currency and number stay as the
  // user left them.
  if (!refus.isEmpty()) {
    Q_EMIT change();
    co_return refus;
  }
  if (credit)
    _numeroCompteCredit = numero;
  else
    _numeroCompteEpargne = numero;
  _nomProduitChoisi = produit;
  // If another product was chosen, a row holding only its iu takes its place. That is enough for
  // recording, where the rate is looked up again by this iu and not read from the chosen row.
  if (!_produitChoisi || enTexte::champ(*_produitChoisi, "iu") != iuProduit)
    _produitChoisi = Row{{QStringLiteral("iu"), iuProduit}};
  _deviseChoisie = devise;
  _produitController = produit;
  _deviseController = devise;
  if (!_modeEnLigne) {
    // Online the account exists only in the list in memory, so a reload here would replace that
    // list; it is done on the local road alone.
    QPointer<OperationsScreenState> self(this);
    co_await _chargerComptesMembre();
    // The account has already been written, so a screen closed during the reload is not reported
    // as a refusal.
    if (!self) co_return QString();
    // The reload picks the first account; the one just opened stays the chosen one.
    if (credit)
      _numeroCompteCredit = numero;
    else
      _numeroCompteEpargne = numero;
  }
  (credit ? _compteCreditController : _compteEpargneController) = numero;
  Q_EMIT change();
  co_return QString();
}

// ---- server envelope ----

QCoro::Task<QJsonObject> OperationsScreenState::_apiEpargnePost(QList<QPair<QString, QString>> champs,
                                                                int delaiMs) {
  // Whatever is not a success leaves as an exception, with the server's message or a general one,
  // so callers read the answer's fields without testing the status again.
  // _enregistrerOperationEnLigne does not use this method, as it has to read the refusal's code.
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(oc::kEndpoint, champs, delaiMs);
  const QJsonObject o = reponseApi::objet(r);
  if (o.value(QStringLiteral("status")).toString() == QLatin1String("success")) co_return o;
  const QString m = o.value(QStringLiteral("message")).toString();
  throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
}

// A missing value, or one that is not an array, gives an empty list. An element that is not an
// object gives an empty row, so the number of rows still matches the answer.
Rows OperationsScreenState::_apiListe(const QJsonValue& valeur) {
  Rows r;
  for (const QJsonValue& v : valeur.toArray()) r.append(v.toObject().toVariantMap());
  return r;
}
