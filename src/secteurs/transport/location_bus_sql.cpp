/*
 * Runs the bus-hire reads and writes on the device's tables, through SQL whose values are bound
 * and whose table names pass verifierIdentifiant first. In the sales table a hire line still owed
 * has status '6', and a collected one has status '0' with a number in `facture`; the other tables
 * mark their live rows '0'. Deletions and collection are handed to ecritureVente, so this code
 * only reads by itself. The list of collected invoices has two routes, a walk of the sales table
 * and a search by number through an index; facturesPayees picks the cheaper, and both must give
 * the same rows in the same order.
 */
#include "secteurs/transport/location_bus_sql.h"

#include <algorithm>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/motif_like.h"
#include "core/recherche_trigrammes.h"
#include "vente/ecriture_vente.h"

namespace locationBusSql {
namespace {
// The lines of one collection share its date: grouped by it too, a page walks idx_ventes_payees
// backwards and stops once full, instead of grouping and sorting the branch's every invoice.
constexpr const char* kGroupesPayees =
    " GROUP BY v.date_expiration, v.facture, v.client, v.devise ORDER BY v.date_expiration DESC, "
    "v.facture DESC, v.client DESC, v.devise DESC";
// Its two placeholders come first in each statement built on it, so `idm` then `id_suc` must head
// the bound values.
constexpr const char* kLignesPayees =
    "v.idm = ? AND v.id_suc = ? AND v.status = '0' AND v.facture IS NOT NULL AND v.facture != ''";

// The collected invoices' statement up to its conditions, those on the lines (`ventes v`) and the pattern
// of the number, if any.
struct LecturePayees {
  // `lignes` and `argsLignes` grow together: a condition added to one needs its values added to
  // the other at the same place, since placeholders are bound by position.
  QString select, lignes;
  QVariantList argsLignes;
  // Null means no search on the number. numero() then adds no text and argsNumero() no value, so a
  // statement that uses one must use the other.
  QVariant motifNumero;

  // The condition on the number held by `colonne`, with its value.
  QString numero(QLatin1String colonne) const {
    if (motifNumero.isNull()) return {};
    return QStringLiteral(" AND ") + colonne + QStringLiteral(" LIKE ?") +
           QLatin1String(motifLike::kEchappement);
  }
  QVariantList argsNumero() const {
    return motifNumero.isNull() ? QVariantList{} : QVariantList{motifNumero};
  }
};

LecturePayees lecturePayees(const TablesLocationBus& t, const PorteeLocationBus& p, const QString& debut,
                            const QString& fin, const QString& recherche) {
  LecturePayees l{QStringLiteral("SELECT v.facture AS facture, v.client AS client, SUM(v.tot_pv) AS total, "
                                 "v.devise AS devise, v.date_expiration AS date_expiration, v.id_produit AS "
                                 "client_iu FROM ") +
                      verifierIdentifiant(t.ventes) + QStringLiteral(" v"),
                  QLatin1String(kLignesPayees),
                  {p.idm, p.idSuc},
                  {}};
  // The period applies only when both bounds are given; one alone is ignored. date() drops the
  // time, so lines dated during the last day are kept, while a NULL date or one SQLite cannot read
  // fails the test and leaves the list.
  if (!debut.isEmpty() && !fin.isEmpty()) {
    l.lignes += QStringLiteral(" AND date(v.date_expiration) BETWEEN ? AND ?");
    l.argsLignes << debut << fin;
  }
  if (!recherche.isEmpty()) l.motifNumero = motifLike::contient(recherche);
  return l;
}

// The branch's invoices whose number the index finds for `motif`.
constexpr const char* kCorrespondances =
    "SELECT n.idm, n.id_suc, n.facture FROM factures_recherche r CROSS JOIN _meruva_numeros_factures n ON "
    "n.id = r.rowid WHERE factures_recherche MATCH ? AND n.idm = ? AND n.id_suc = ?";

// The LIMIT sits inside the subquery, so SQLite stops reading at `plafond` rows and the result is
// the smaller of the two: 5000 matches under a ceiling of 1001 give 1001. A negative ceiling
// counts everything. `args` is taken by value because the ceiling is appended as the last bound
// value.
qint64 compterJusqua(Executor& ex, const QString& sql, QVariantList args, qint64 plafond) {
  args << plafond;
  const Rows r =
      ex.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM (") + sql + QStringLiteral(" LIMIT ?)"), args);
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toLongLong();
}

// Whether reading the invoices the index finds costs less than walking the branch's newest invoices until
// `voulues` groups are found (every one when negative). A found invoice costs about two steps of the walk;
// the walk, about as many steps as invoices times the page over the matches. Both counts stop once the
// answer is known.
bool indexMoinsCher(Executor& ex, const PorteeLocationBus& p, const QString& motif, qint64 voulues) {
  constexpr qint64 kPasParFacture = 2;
  // Past twenty matches per group wanted the walk wins, short of millions of invoices in the branch.
  const qint64 m = compterJusqua(ex, QLatin1String(kCorrespondances), {motif, p.idm, p.idSuc},
                                 voulues < 0 ? -1 : 20 * voulues + 1);
  // With no match the index route ends at once with an empty list, whereas the walk would go
  // through the whole branch to find nothing.
  if (m == 0) return true;
  // For 50 groups wanted the count above stops at 1001, which is enough to know that 1000 has been
  // passed.
  if (voulues >= 0 && m > 20 * voulues) return false;
  // The last factor is the matches over the page, rounded up. With 50 groups wanted and 120
  // matches it is (120 + 49) / 50 = 3, so the threshold is 2 * 120 * 3 = 720 and the index wins
  // from 721 invoices in the branch. When every group is wanted, or the matches fit in the page,
  // the factor is 1.
  const qint64 seuil = kPasParFacture * m * (voulues <= 0 || m <= voulues ? 1 : (m + voulues - 1) / voulues);
  return compterJusqua(ex,
                       QStringLiteral("SELECT 1 FROM _meruva_numeros_factures WHERE idm = ? AND id_suc = ?"),
                       {p.idm, p.idSuc}, seuil + 1) > seuil;
}

// The invoices the index finds, newest first, then each one's groups read alone. Every such read walks
// idx_ventes_payees as the whole list does, in the same order, so totals add up line by line as they do
// there and the rows are the same to the last digit. All the lines of a read share its number and date:
// the conditions on them were checked once, on the invoice.
Rows payeesParNumeros(Executor& ex, const PorteeLocationBus& p, const LecturePayees& l, const QString& motif,
                      int decalage, int limite) {
  // The loop below tests the size only after adding a row, so a limit of 0 could still return one.
  if (limite == 0) return {};
  // Each invoice gives one group at least: the first decalage + limite of them fill the page.
  const Rows numeros = ex.rawQuery(
      QStringLiteral("SELECT DISTINCT v.date_expiration AS d, v.facture AS f FROM (") +
          QLatin1String(kCorrespondances) + l.numero(QLatin1String("n.facture")) +
          QStringLiteral(") n CROSS JOIN ventes v ON v.idm = n.idm AND v.id_suc = n.id_suc AND v.facture = "
                         "n.facture WHERE ") +
          l.lignes + QStringLiteral(" ORDER BY d DESC, f DESC LIMIT ?"),
      QVariantList{motif, p.idm, p.idSuc} + l.argsNumero() + l.argsLignes +
          QVariantList{limite < 0 ? qint64(-1) : qint64(decalage) + limite});
  // The date is compared with IS because `=` is never true against NULL, and an invoice without a
  // collection date would lose its lines. An invoice here is a date and number pair: a number
  // found under two dates is read twice, once for each date.
  const QString uneFacture = l.select + QStringLiteral(" WHERE ") + QLatin1String(kLignesPayees) +
                             QStringLiteral(" AND v.date_expiration IS ? AND v.facture = ?") +
                             QLatin1String(kGroupesPayees);
  Rows lignes;
  // Counts groups, not invoices, since one invoice may hold several clients or currencies. With an
  // offset of 2 and a limit of 2, a first invoice of three groups has two skipped and one kept,
  // and the next invoice's first group completes the page.
  qint64 passees = 0;
  for (const Row& n : numeros)
    for (Row& g : ex.rawQuery(uneFacture,
                              {p.idm, p.idSuc, n.value(QStringLiteral("d")), n.value(QStringLiteral("f"))})) {
      if (passees++ < decalage) continue;
      lignes << std::move(g);
      if (limite >= 0 && lignes.size() >= limite) return lignes;
    }
  return lignes;
}

// Counts the branch's rows with status '0'.
int compter(Executor& ex, const QString& table, const PorteeLocationBus& p) {
  const Rows r = ex.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + verifierIdentifiant(table) +
                                 QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ?"),
                             {p.idm, p.idSuc});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

// Groups as SQL gives them, in the order their currency was first met.
TotauxDevises totaux(const Rows& groupes) {
  TotauxDevises t;
  for (const Row& g : groupes) {
    const QString devise = g.value(QStringLiteral("devise")).toString();
    const QVariant somme = g.value(QStringLiteral("total"));
    // SUM gives NULL when all the amounts of a group are NULL. One such group, or lines without a
    // currency, fails the whole call, so a partial total is never returned as if it were complete.
    if (devise.isEmpty() || somme.isNull())
      throw ErreurMeruva(QStringLiteral("Total sans devise ou sans montant"));
    t.append({devise, somme.toDouble()});
  }
  return t;
}

// Ends on "FROM " so that the table name can follow directly. Both users get rows of the same
// shape, whether the lines are owed or invoiced.
const QString kColonnesLigne = QStringLiteral(
    "SELECT produit, qte, pv, devise, tot_pv, date_operation, heure, client, tel_client FROM ");
}  // namespace

int compterServices(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return compter(ex, t.produits, p);
}
int compterBus(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return compter(ex, t.bus, p);
}
int compterClients(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return compter(ex, t.clients, p);
}

// The first ten characters are compared as text, so both bounds must be "yyyy-MM-dd". Cutting the
// time keeps the last day whole: "2024-03-31 18:20" uncut would sort after "2024-03-31" and drop
// out. Lines still owed, at status '6', are not counted. The period is tested on `date_operation`,
// while the collected invoices are filtered on `date_expiration`.
TotauxDevises entreesMois(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                          const QString& debut, const QString& fin) {
  return totaux(ex.rawQuery(
      QStringLiteral("SELECT devise, SUM(tot_pv) AS total FROM ") + verifierIdentifiant(t.ventes) +
          QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '0' AND substr(date_operation, 1, 10) "
                         "BETWEEN ? AND ? GROUP BY devise ORDER BY MIN(id)"),
      {p.idm, p.idSuc, debut, fin}));
}

// Same period rule as entreesMois, on `montant`. A month without expenses gives an empty list, not
// a zero, because GROUP BY then returns no row.
TotauxDevises depensesMois(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                           const QString& debut, const QString& fin) {
  return totaux(ex.rawQuery(
      QStringLiteral("SELECT devise, SUM(montant) AS total FROM ") + verifierIdentifiant(t.depenses) +
          QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '0' AND substr(date_operation, 1, 10) "
                         "BETWEEN ? AND ? GROUP BY devise ORDER BY MIN(id)"),
      {p.idm, p.idSuc, debut, fin}));
}

// The totals are added from the rows just read rather than by a second query, so they always match
// the lines returned with them.
FacturesLocation factures(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  FacturesLocation f;
  f.lignes =
      ex.rawQuery(QStringLiteral("SELECT id, produit, client, id_produit, devise, tot_pv, date_operation, "
                                 "heure FROM ") +
                      verifierIdentifiant(t.ventes) +
                      QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '6' "
                                     "ORDER BY date_operation DESC, heure DESC"),
                  {p.idm, p.idSuc});
  // Summed in the order met, newest line first, as the list reads.
  monnaie::Sommes totaux;
  for (const Row& l : f.lignes)
    totaux.ajouter(l.value(QStringLiteral("devise")).toString(), lecteurNombre::champ(l, "tot_pv"));
  f.totaux = totaux.liste();
  return f;
}

int supprimerFacture(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p, qint64 id) {
  return ecritureVente::supprimerLigneDeLaSuccursale(ex, t.ventes, id, p.idm, p.idSuc);
}

// `id_produit` holds the client's number on these lines. Without a number, the name is matched
// exactly, and only among lines that carry no number, so a numbered client of the same name is not
// mixed in. COALESCE lets NULL and the empty text count alike.
Rows ventesClient(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                  const QString& iuClient, const QString& nomClient) {
  if (iuClient.isEmpty())
    return ex.rawQuery(kColonnesLigne + verifierIdentifiant(t.ventes) +
                           QStringLiteral(" WHERE COALESCE(id_produit, '') = '' AND COALESCE(client, '') = ? "
                                          "AND idm = ? AND id_suc = ? AND status = '6'"),
                       {nomClient, p.idm, p.idSuc});
  return ex.rawQuery(kColonnesLigne + verifierIdentifiant(t.ventes) +
                         QStringLiteral(" WHERE id_produit = ? AND idm = ? AND id_suc = ? AND status = '6'"),
                     {iuClient, p.idm, p.idSuc});
}

// Neither status nor branch is tested, so a client who is no longer live, or who belongs to
// another branch of the same `idm`, is still found.
std::optional<Row> clientParIu(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                               const QString& iu) {
  const Rows r =
      ex.rawQuery(QStringLiteral("SELECT client, adresse, tel FROM ") + verifierIdentifiant(t.clients) +
                      QStringLiteral(" WHERE iu = ? AND idm = ? LIMIT 1"),
                  {iu, p.idm});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

int encaisserClient(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                    const QString& iuClient, const QString& facture, const QString& datePaie,
                    const QString& nomClient) {
  return ecritureVente::encaisserLignesAFacturer(ex, t.ventes, p.idm, p.idSuc, iuClient, nomClient, facture,
                                                 datePaie);
}

// Takes the invoice's lines whatever their status, and sets no order on them.
Rows ventesFacture(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                   const QString& facture) {
  return ex.rawQuery(kColonnesLigne + verifierIdentifiant(t.ventes) +
                         QStringLiteral(" WHERE facture = ? AND idm = ? AND id_suc = ?"),
                     {facture, p.idm, p.idSuc});
}

// A negative `limite` returns every row from `decalage` on, as SQLite reads a negative LIMIT as
// none.
Rows facturesPayees(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                    const QString& debut, const QString& fin, const QString& recherche, int decalage,
                    int limite) {
  const LecturePayees l = lecturePayees(t, p, debut, fin, recherche);
  // The index route names `ventes` in its own SQL, so it can serve only when that is the table
  // asked for. When motif() yields nothing for the text, or the walk costs less, control falls
  // through to the plain query below.
  if (t.ventes == QLatin1String("ventes") && !recherche.isEmpty())
    if (const std::optional<QString> m =
            rechercheTrigrammes::motif(ex, recherche, false, rechercheTrigrammes::kIndexFactures))
      if (indexMoinsCher(ex, p, *m, limite < 0 ? -1 : qint64(decalage) + limite))
        return payeesParNumeros(ex, p, l, *m, decalage, limite);
  // Values follow the placeholders: conditions on the lines, pattern of the number, then limit and
  // offset.
  return ex.rawQuery(l.select + QStringLiteral(" WHERE ") + l.lignes + l.numero(QLatin1String("v.facture")) +
                         QLatin1String(kGroupesPayees) + QStringLiteral(" LIMIT ? OFFSET ?"),
                     l.argsLignes + l.argsNumero() + QVariantList{limite, decalage});
}

// Takes the index route without weighing its cost. nullopt means that the text gives no index
// pattern, which differs from an empty list, where the search ran and found nothing.
std::optional<Rows> facturesPayeesParNumeros(Executor& ex, const PorteeLocationBus& p, const QString& debut,
                                             const QString& fin, const QString& recherche, int decalage,
                                             int limite) {
  const std::optional<QString> m =
      rechercheTrigrammes::motif(ex, recherche, false, rechercheTrigrammes::kIndexFactures);
  if (!m) return std::nullopt;
  return payeesParNumeros(ex, p, lecturePayees({}, p, debut, fin, recherche), *m, decalage, limite);
}

int supprimerFacturePayee(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                          const QString& facture) {
  return ecritureVente::supprimerFacture(ex, t.ventes, facture, p.idm, p.idSuc);
}

QStringList chercherClients(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                            const QString& texte) {
  QStringList noms;
  // An empty text suggests no one instead of querying for every client.
  if (texte.isEmpty()) return noms;
  for (const Row& r :
       ex.rawQuery(QStringLiteral("SELECT client FROM ") + verifierIdentifiant(t.clients) +
                       QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? AND client LIKE ?") +
                       QLatin1String(motifLike::kEchappement) + QStringLiteral(" ORDER BY id"),
                   {p.idm, p.idSuc, motifLike::contient(texte)}))
    noms << r.value(QStringLiteral("client")).toString();
  return noms;
}

// The name must match exactly; among live namesakes the lowest `id` wins. nullopt means no such
// client, while a client found without a number gives an empty text.
std::optional<QString> iuClientParNom(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                                      const QString& nom) {
  const Rows r =
      ex.rawQuery(QStringLiteral("SELECT iu FROM ") + verifierIdentifiant(t.clients) +
                      QStringLiteral(" WHERE client = ? AND status = '0' AND idm = ? AND id_suc = ? "
                                     "ORDER BY id LIMIT 1"),
                  {nom, p.idm, p.idSuc});
  if (r.isEmpty()) return std::nullopt;
  return r.first().value(QStringLiteral("iu")).toString();
}

// `marque` and `modele` are read because the entry form keeps them from the chosen bus.
Rows busVivants(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return ex.rawQuery(QStringLiteral("SELECT id, immatriculation, marque, modele, nb_places, iu FROM ") +
                         verifierIdentifiant(t.bus) +
                         QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY id"),
                     {p.idm, p.idSuc});
}

// `barcode` and `id_categorie` are there for the entry form, which keeps them with the chosen
// service.
Rows produitsVivants(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return ex.rawQuery(QStringLiteral("SELECT produit, pv, devise, barcode, id_categorie FROM ") +
                         verifierIdentifiant(t.produits) +
                         QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY id"),
                     {p.idm, p.idSuc});
}
}  // namespace locationBusSql
