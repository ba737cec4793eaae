/*
 * Produces the texts of the home cards, either by SQL on the local database or by one request to
 * the account server. loadAll reads the preferences and picks the route. The local one runs
 * calculerLocal on a worker, where one RequetesStats adds the status, firm and branch filter and
 * sums money per currency, so two currencies are never added together. The online one fills the
 * same struct by key, through two lists that must stay in the same order. A failed query leaves
 * its own figure at zero, and a failed request leaves every figure at its default.
 */
#include "accueil/dashboard_stats_service.h"

#include <QDate>
#include <QDebug>
#include <QJsonDocument>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/serveur_client.h"
#include "core/termes_secteur.h"
#include "core/travailleur_base.h"

const QString DashboardStatsService::kChemin = QStringLiteral("/meruva/mob/api_dashboard_stats.php");

namespace {

// Every figure's queries: one failing query gives an empty result, the others go on.
class RequetesStats {
 public:
  // Keeps a reference to the database, which must outlive this object; calculerLocal meets this by
  // holding it as a local variable.
  RequetesStats(Executor& db, QString idm, QString idSuc)
      : _db(db), _idm(std::move(idm)), _idSuc(std::move(idSuc)) {}

  // An empty result stands for both "no rows" and "query failed": the helpers turn either into a
  // zero, and the warning in the log is what tells them apart.
  Rows qq(const QString& sql, const QVariantList& args) {
    try {
      return _db.rawQuery(sql, args);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Dashboard offline — stat ignorée: ") +
                                  QString::fromUtf8(e.what());
      return {};
    }
  }

  // `status` 0 (or the statuses given), the firm, and the branch when asked and one is set.
  QString filtre(QVariantList& args, bool branche, const QString& prefixe = {},
                 const QString& statut = QStringLiteral("= 0")) const {
    // prefixe and statut are pasted into the SQL as text, so they must come from constants in the
    // code; values go through args. With a branch set and the defaults, the clause reads " WHERE
    // status = 0 AND idm = ? AND id_suc = ?".
    QString w = QStringLiteral(" WHERE ") + prefixe + QStringLiteral("status ") + statut +
                QStringLiteral(" AND ") + prefixe + QStringLiteral("idm = ?");
    // Values are appended in the order of their placeholders: the firm first, then the branch.
    // Callers add their own conditions after this clause and so must add their values after these.
    // tauxAbsence also relies on the firm being the first value.
    args << _idm;
    if (branche && !_idSuc.isEmpty()) {
      w += QStringLiteral(" AND ") + prefixe + QStringLiteral("id_suc = ?");
      args << _idSuc;
    }
    return w;
  }

  // With `branche` false the count covers the whole firm even when a branch is set. An empty
  // result or a null count gives "0", so a card always gets a number.
  QString compte(const QString& table, bool branche) {
    QVariantList args;
    const Rows r = qq(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table + filtre(args, branche), args);
    if (r.isEmpty() || r.first().value(QStringLiteral("n")).isNull()) return QStringLiteral("0");
    return QString::number(r.first().value(QStringLiteral("n")).toLongLong());
  }

  // Rows of (devise, total) from a query ending in its own WHERE clause.
  Rows parDevise(const QString& selection, const QString& table, const QString& conditions, QVariantList args,
                 bool branche = true, const QString& statut = QStringLiteral("= 0")) {
    // The filter's values are placed before the caller's because `conditions` is written after the
    // WHERE clause; swapping them would bind the date to the firm. `conditions` must therefore
    // start with " AND " or be empty.
    QVariantList a;
    const QString w = filtre(a, branche, {}, statut);
    a << args;
    return qq(QStringLiteral("SELECT devise, ") + selection + QStringLiteral(" AS total FROM ") + table + w +
                  conditions + QStringLiteral(" GROUP BY devise"),
              a);
  }

  QString idSuc() const { return _idSuc; }
  Executor& db() { return _db; }

 private:
  Executor& _db;
  QString _idm;
  QString _idSuc;
};

// One line per row, without adding rows together, so it suits a single grouped query. Rows (USD,
// 5) and (blank, 2000) with `devise` FC give 5 in USD, then 2000 in FC. No row gives a zero in the
// default currency.
QString multiDevise(const Rows& rows, const QString& devise) {
  if (rows.isEmpty()) return montants::formatMontant(0, devise);
  QString s;
  for (const Row& r : rows) {
    const QString d = r.value(QStringLiteral("devise")).toString();
    s += montants::formatMontant(lecteurNombre::champ(r, "total"), d.isEmpty() ? devise : d) +
         QLatin1Char('\n');
  }
  return s.trimmed();
}

// Adds to totals that may already hold other queries' rows, which is how sales and cash movements
// from several tables end up in one sum per currency. A blank currency counts as the default one.
void cumuler(monnaie::Sommes& totaux, const Rows& rows, const QString& devise) {
  for (const Row& r : rows) {
    const QString d = r.value(QStringLiteral("devise")).toString();
    totaux.ajouter(d.isEmpty() ? devise : d, lecteurNombre::champ(r, "total"));
  }
}

// Unlike multiDevise, this writes the currency code in capitals before each amount, one currency
// per line. Without any sum it falls back to the same zero amount.
QString listeFr(const monnaie::Sommes& totaux, const QString& devise) {
  if (totaux.vide()) return montants::formatMontant(0, devise);
  QStringList l;
  for (const auto& [d, m] : totaux) l << d.toUpper() + QStringLiteral(": ") + montants::formatFr(m);
  return l.join(QLatin1Char('\n'));
}

// qte_vente wins over qte unless it is null or 0; the discount and tax apply once per line, not
// per unit. With pv 100, qte_vente 0, qte 3, remise 20 and tva 10 the line is 300 - 20 + 10 = 290.
// The IFNULLs matter: one null operand would make the whole line null, and SUM would skip it.
const QString kMontantLigneVente = QStringLiteral(
    "SUM(IFNULL(pv, 0) * (CASE WHEN IFNULL(qte_vente, 0) != 0 THEN qte_vente ELSE IFNULL(qte, 0) END) "
    "- IFNULL(remise, 0) + IFNULL(tva, 0))");

// Expected presences are the pupils times the days of the month on which at least one arrival was
// recorded; real ones are the distinct pupil and day pairs. With 20 pupils, 5 such days and 90
// pairs, (100 - 90) / 100 gives "10%". Days without any arrival, such as holidays, do not count as
// absences.
QString tauxAbsence(RequetesStats& q, const QString& aujourdhui) {
  const qint64 n = q.compte(QStringLiteral("apprenants"), true).toLongLong();
  // Seven characters cover year and month, as in "2024-05"; the query cuts date_presence the same
  // way, so both dates must start with that form.
  const QString mois = aujourdhui.left(7);
  QVariantList args;
  QString w = QStringLiteral(
      " WHERE status = '0' AND idm = ? AND heure_arrivee IS NOT NULL AND heure_arrivee != '' "
      "AND substr(date_presence, 1, 7) = ?");
  // Holds the first position, since the firm's placeholder comes before the month's in the text
  // above.
  args << QVariant();  // the firm, set below
  args << mois;
  // The firm comes from the shared filter, so both counts read the same rows.
  QVariantList f;
  // Called for its value alone; the clause it returns is dropped, because this table's conditions
  // are written out above.
  q.filtre(f, false);
  args[0] = f.first();
  if (!q.idSuc().isEmpty()) {
    w += QStringLiteral(" AND id_suc = ?");
    args << q.idSuc();
  }
  // Both queries share the same conditions and values. The second needs a subquery because
  // SQLite's COUNT(DISTINCT ...) takes a single column, and a pupil recorded twice on one day must
  // count once.
  const Rows rd =
      q.qq(QStringLiteral("SELECT COUNT(DISTINCT date_presence) AS n FROM presences_ecole") + w, args);
  const Rows rp =
      q.qq(QStringLiteral(
               "SELECT COUNT(*) AS n FROM (SELECT DISTINCT matricule, date_presence FROM presences_ecole") +
               w + QLatin1Char(')'),
           args);
  const qint64 d = rd.isEmpty() ? 0 : rd.first().value(QStringLiteral("n")).toLongLong();
  const qint64 p = rp.isEmpty() ? 0 : rp.first().value(QStringLiteral("n")).toLongLong();
  const qint64 e = d * n;
  // Without pupils, or before the month's first arrival, nothing is expected; returning here also
  // avoids a division by zero.
  if (e <= 0) return QStringLiteral("0%");
  // Presences are not matched against the live pupils, so those of a pupil since removed still
  // count. With 10 pupils, 1 day and 12 pairs the rate would be -20%; the clamp makes it 0%.
  const double taux = std::clamp(double(e - p) / double(e) * 100.0, 0.0, 100.0);
  return QString::number(taux, 'f', 0) + QLatin1Char('%');
}

}  // namespace

// These names are both the keys of the server's answer and the ones accepted by valeur. A name's
// position selects the member in membreStats, so the two lists must change together.
const QStringList& DashboardStats::cles() {
  static const QStringList c = {QStringLiteral("total_produits"),     QStringLiteral("total_biens"),
                                QStringLiteral("total_ventes"),       QStringLiteral("total_clients"),
                                QStringLiteral("total_categories"),   QStringLiteral("total_entrees"),
                                QStringLiteral("totaux_tresorerie"),  QStringLiteral("total_depenses"),
                                QStringLiteral("solde_tresorerie"),   QStringLiteral("total_benefices"),
                                QStringLiteral("total_tables"),       QStringLiteral("total_medecins"),
                                QStringLiteral("total_frais_autres"), QStringLiteral("total_proformas"),
                                QStringLiteral("total_options"),      QStringLiteral("total_annees"),
                                QStringLiteral("taux_absence_mois")};
  return c;
}

namespace {
// Maps a position in cles() to its member: 2 is total_ventes in both lists. There is no range
// check, so the index must come from cles(), as it does in both callers.
QString DashboardStats::*membreStats(int i) {
  static QString DashboardStats::*const m[] = {
      &DashboardStats::total_produits,     &DashboardStats::total_biens,
      &DashboardStats::total_ventes,       &DashboardStats::total_clients,
      &DashboardStats::total_categories,   &DashboardStats::total_entrees,
      &DashboardStats::totaux_tresorerie,  &DashboardStats::total_depenses,
      &DashboardStats::solde_tresorerie,   &DashboardStats::total_benefices,
      &DashboardStats::total_tables,       &DashboardStats::total_medecins,
      &DashboardStats::total_frais_autres, &DashboardStats::total_proformas,
      &DashboardStats::total_options,      &DashboardStats::total_annees,
      &DashboardStats::taux_absence_mois};
  return m[i];
}
}  // namespace

// An unknown key gives a null string, unlike a known figure, which has at least its default text.
QString DashboardStats::valeur(const QString& cle) const {
  const int i = cles().indexOf(cle);
  return i < 0 ? QString() : this->*membreStats(i);
}

// Walks the known keys only, so extra fields in the answer, such as the debug ones, are ignored.
DashboardStats DashboardStats::fromJson(const QJsonObject& data) {
  DashboardStats s;
  for (int i = 0; i < cles().size(); ++i) {
    const QJsonValue v = data.value(cles()[i]);
    if (v.isUndefined() || v.isNull()) continue;
    // QJsonValue::toString gives an empty text for a number, which would blank the card without a
    // trace; throwing makes _loadOnline log it and return the defaults instead.
    if (!v.isString()) throw ErreurMeruva(QStringLiteral("valeur non texte pour ") + cles()[i]);
    s.*membreStats(i) = v.toString();
  }
  return s;
}

// Must name every table that calculerLocal and tauxAbsence query. A table added there but not here
// would leave the cards unchanged when new rows of it are received.
const QStringList& DashboardStatsService::tablesLues() {
  static const QStringList t = {QStringLiteral("anneescolaire"),
                                QStringLiteral("apprenants"),
                                QStringLiteral("approvisionner_caisse"),
                                QStringLiteral("biens"),
                                QStringLiteral("categories"),
                                QStringLiteral("chambresHopital"),
                                QStringLiteral("classes"),
                                QStringLiteral("clients"),
                                QStringLiteral("depenses"),
                                QStringLiteral("entre_sorties"),
                                QStringLiteral("fraisAutres"),
                                QStringLiteral("journaliers"),
                                QStringLiteral("medecins"),
                                QStringLiteral("optionsEcole"),
                                QStringLiteral("patients"),
                                QStringLiteral("presences_ecole"),
                                QStringLiteral("produits"),
                                QStringLiteral("proforma"),
                                QStringLiteral("sections"),
                                QStringLiteral("services_salon"),
                                QStringLiteral("solde_caisse"),
                                QStringLiteral("tbl"),
                                QStringLiteral("ventes")};
  return t;
}

// Takes the rights, sector, currency and day as arguments and reads no preference or clock, so it
// can run on a worker thread. `aujourdhui` is compared for equality with date_operation and must
// have exactly its stored form. Steps are independent except the cash ones, where the balance uses
// the sums built just before it.
DashboardStats DashboardStatsService::calculerLocal(Executor& db, const QString& idm, const QString& idSuc,
                                                    const QString& secteur, const QString& voirRapportVente,
                                                    const QString& voirVenteJour, const QString& devise,
                                                    const QString& aujourdhui) {
  RequetesStats q(db, idm, idSuc);
  DashboardStats s;
  // School is tested before the medical sector in the choices below, so it wins should both hold.
  const bool ecole = estSecteurEcole(secteur);
  const bool sante = secteurMedical(secteur);
  // Brings one placeholder, so each query using it must bind the day after the filter's values.
  const QString duJour = QStringLiteral(" AND date_operation = ?");

  // The card's meaning depends on the sector: number of pupils for a school, number of services
  // for a salon, else the value of the stock, pv times qte, per currency. Without the report right
  // it shows "-" and no query runs.
  if (voirRapportVente != QStringLiteral("oui"))
    s.total_produits = QStringLiteral("-");
  else if (ecole)
    s.total_produits = q.compte(QStringLiteral("apprenants"), true);
  else if (estSecteur(secteur, u"SALON DE COIFFURE MIXTE"))
    s.total_produits = q.compte(QStringLiteral("services_salon"), true);
  else
    s.total_produits = multiDevise(q.parDevise(QStringLiteral("SUM(IFNULL(pv, 0) * IFNULL(qte, 0))"),
                                               QStringLiteral("produits"), {}, {}),
                                   devise);

  {
    // Goods let in dollars and in francs are two sums, each with its currency.
    monnaie::Sommes biens;
    // No date condition: this covers all live rows of the table, not just today's.
    cumuler(biens, q.parDevise(QStringLiteral("SUM(valeur)"), QStringLiteral("biens"), {}, {}), devise);
    s.total_biens = listeFr(biens, devise);
  }

  // Either right is enough to see the day's sales, whereas the products card above needs the
  // report right.
  if (voirRapportVente != QStringLiteral("oui") && voirVenteJour != QStringLiteral("oui")) {
    s.total_ventes = QStringLiteral("-");
  } else {
    monnaie::Sommes v;
    cumuler(v, q.parDevise(kMontantLigneVente, QStringLiteral("ventes"), duJour, {aujourdhui}), devise);
    // Added to the same sums as the sales, so a currency found in both tables gives one total.
    cumuler(v,
            q.parDevise(QStringLiteral("SUM(montant)"), QStringLiteral("journaliers"), duJour, {aujourdhui}),
            devise);
    s.total_ventes = v.texte(QStringLiteral("\n"), montants::formatMontant(0, devise));
  }

  // The school and medical counts follow the branch; clients are counted for the whole firm even
  // when a branch is set. The categories below follow the same rule.
  s.total_clients = ecole   ? q.compte(QStringLiteral("sections"), true)
                    : sante ? q.compte(QStringLiteral("patients"), true)
                            : q.compte(QStringLiteral("clients"), false);
  s.total_categories = ecole   ? q.compte(QStringLiteral("classes"), true)
                       : sante ? q.compte(QStringLiteral("chambresHopital"), true)
                               : q.compte(QStringLiteral("categories"), false);

  {
    // Each movement once, valued in the currency of its own branch's product (another branch's when
    // its own has none), and only while that product is live: a deleted product's entries no longer
    // stand for stock. Today's entries are taken first and the products narrowed to their barcodes in
    // one pass: no index leads with the barcode, so a lookup per movement would scan the products.
    QVariantList a{aujourdhui, idm};
    // rowid gives each movement its own number, which the ranking below needs to keep two
    // identical movements apart. The day, the firm and the optional branch are bound in the order
    // they appear here.
    QString entreesDuJour = QStringLiteral(
        "SELECT rowid AS n, barcode, idm, id_suc, pa, qte FROM entre_sorties WHERE status = 0 AND "
        "date_operation = ? AND idm = ? AND operation = 'Entree'");
    if (!idSuc.isEmpty()) {
      entreesDuJour += QStringLiteral(" AND id_suc = ?");
      a << idSuc;
    }
    // Ranks the products sharing a movement's barcode and keeps the first: own branch, then own
    // firm, then live, then lowest id. A movement of 10 at pa 5 whose barcode exists in USD at its
    // branch and in FC at another counts once, as 50 USD. Branch comes before live, so if its own
    // branch has only a deleted product, the movement is dropped rather than valued elsewhere. A
    // barcode without a product drops out in the join. The cast lets a status stored as number or
    // text compare alike.
    s.total_entrees = multiDevise(
        q.qq(QStringLiteral("WITH e AS MATERIALIZED (") + entreesDuJour +
                 QStringLiteral(
                     "), p AS MATERIALIZED (SELECT id, barcode, idm, id_suc, devise, CAST(status AS TEXT) = "
                     "'0' AS vivant FROM produits WHERE barcode IN (SELECT barcode FROM e)) "
                     "SELECT devise, SUM(IFNULL(pa, 0) * IFNULL(qte, 0)) AS total FROM (SELECT e.pa, e.qte, "
                     "p.devise, p.vivant, ROW_NUMBER() OVER (PARTITION BY e.n ORDER BY (p.idm = e.idm AND "
                     "p.id_suc = e.id_suc) DESC, p.idm = e.idm DESC, p.vivant DESC, p.id) AS rang FROM e "
                     "JOIN p ON p.barcode = e.barcode) WHERE rang = 1 AND vivant GROUP BY 1"),
             a),
        devise);
  }

  // Money received today: the sales, valued as on the sales card, plus the amounts of three other
  // tables.
  monnaie::Sommes entrees;
  cumuler(entrees, q.parDevise(kMontantLigneVente, QStringLiteral("ventes"), duJour, {aujourdhui}), devise);
  for (const char* t : {"approvisionner_caisse", "solde_caisse", "journaliers"})
    cumuler(entrees,
            q.parDevise(QStringLiteral("SUM(montant)"), QString::fromLatin1(t), duJour, {aujourdhui}),
            devise);
  s.totaux_tresorerie = listeFr(entrees, devise);

  // Declared outside the block because the balance below needs it too.
  monnaie::Sommes sorties;
  {
    const Rows r =
        q.parDevise(QStringLiteral("SUM(montant)"), QStringLiteral("depenses"), duJour, {aujourdhui});
    cumuler(sorties, r, devise);
    s.total_depenses = listeFr(sorties, devise);
  }

  // Uses the very sums shown on the two cards above, so the three agree; it must come after both
  // are complete.
  s.solde_tresorerie = listeFr(entrees.moins(sorties), devise);

  // The margin of the goods sold today, paid or on credit: a credit sale's goods left the shop on
  // its day, and its repayment later is money received, not a second sale.
  s.total_benefices = multiDevise(
      q.parDevise(
          QStringLiteral("SUM(IFNULL(tot_pv, 0)) - SUM(IFNULL(tot_pa, 0)) - SUM(IFNULL(remise, 0))"),
          QStringLiteral("ventes"),
          duJour + QStringLiteral(" AND LOWER(IFNULL(nature, '')) NOT IN ('paiement frais', 'consultation', "
                                  "'hospitalisation', 'abonnement', 'bien', 'location', 'acompte hotel', "
                                  "'paiement sejour hotel', 'paiement loyer', 'garantie locataire')"),
          {aujourdhui}, true, QStringLiteral("IN ('0', '5')")),
      devise);

  s.total_tables = q.compte(QStringLiteral("tbl"), true);
  s.total_medecins = q.compte(QStringLiteral("medecins"), true);
  // Follows the branch in a school only; in other sectors it counts the whole firm.
  s.total_frais_autres = q.compte(QStringLiteral("fraisAutres"), ecole);
  {
    QVariantList a;
    const QString w = q.filtre(a, true);
    a << aujourdhui;
    // Counts distinct facture values, so a proforma of several rows sharing one facture counts
    // once.
    const Rows r = q.qq(QStringLiteral("SELECT COUNT(DISTINCT facture) AS n FROM proforma") + w + duJour, a);
    s.total_proformas = r.isEmpty() ? QStringLiteral("0")
                                    : QString::number(r.first().value(QStringLiteral("n")).toLongLong());
  }
  // Outside a school these three are not queried and keep their defaults, "0", "0" and "0%".
  if (ecole) {
    s.total_options = q.compte(QStringLiteral("optionsEcole"), true);
    s.total_annees = q.compte(QStringLiteral("anneescolaire"), true);
    s.taux_absence_mois = tauxAbsence(q, aujourdhui);
  }
  return s;
}

namespace {

// The day's figures group the day's sales and movements of a firm of years: read off the UI
// thread. Not a coroutine: no frame holds the job's lambda.
QCoro::Task<DashboardStats> chiffresSurFilStats(QString idm, QString idSuc, QString secteur,
                                                QString voirRapport, QString voirJour, QString devise,
                                                QString aujourdhui) {
  // Created on the first call and shared by all later ones, whichever home asks.
  static TravailleurBase lecteur;
  // Captures by copy: this function returns the task at once, and its parameters are gone before
  // the worker may have finished.
  return lecteur.executer([=](ConnexionSqlite& c) {
    return DashboardStatsService::calculerLocal(c, idm, idSuc, secteur, voirRapport, voirJour, devise,
                                                aujourdhui);
  });
}
}  // namespace

// An override holding an empty text is not the same as none: the first widens the figures to all
// branches, the second uses the stored one.
QCoro::Task<DashboardStats> DashboardStatsService::loadAll(std::optional<QString> idSucOverride) {
  const QString idSuc = idSucOverride ? *idSucOverride : preference::texte("idsuc");
  const QString idm = preference::texte("idm"), secteur = preference::texte("secteur"),
                voirRapport = preference::texte("voir_rapport_vente"),
                voirJour = preference::texte("voir_vente_jour");
  if (preference::texte("internet_only", QStringLiteral("non")) == QStringLiteral("oui"))
    co_return co_await _loadOnline(idm, idSuc, secteur, voirRapport, voirJour, preference::texte("devise"));
  const QString devise = preference::texte("devise", QStringLiteral("FC"));
  // Awaited before the job is handed over, so the worker does not start reading until the opening
  // has completed. The day is then fixed once, and all figures refer to the same date even if
  // midnight passes during the calculation.
  co_await DatabaseService::instance().database();
  co_return co_await chiffresSurFilStats(idm, idSuc, secteur, voirRapport, voirJour, devise,
                                         horloge::maintenant().date().toString(formatsDate::kJourStocke));
}

// Strings are taken by value because the coroutine keeps using them after its first suspension.
// Every failure inside the try, from the network to a value of the wrong type, ends in the catch.
QCoro::Task<DashboardStats> DashboardStatsService::_loadOnline(QString idm, QString idSuc, QString secteur,
                                                               QString voirRapport, QString voirJour,
                                                               QString devise) {
  try {
    ChampsFormulaire champs;
    champs << qMakePair(QString::fromLatin1("action"), QString::fromLatin1("get_all_stats"))
           << qMakePair(QString::fromLatin1("idm"), idm) << qMakePair(QString::fromLatin1("id_suc"), idSuc)
           << qMakePair(QString::fromLatin1("secteur"), secteur)
           << qMakePair(QString::fromLatin1("voir_rapport_vente"), voirRapport)
           << qMakePair(QString::fromLatin1("voir_vente_jour"), voirJour)
           << qMakePair(QString::fromLatin1("devise"), devise);
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kChemin, champs, kDelaiMs);
    if (r.statutHttp != 200) {
      // Status 0 first goes to leverSiEchec, which can raise a more precise error; whatever it
      // does, the throw below stops any status but 200 from being read as figures.
      if (r.statutHttp == 0) r.leverSiEchec();
      throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
    }
    // A page of HTML or a bare error text is refused here, with its first 100 characters kept for
    // the log.
    const QString corps = r.texte().trimmed();
    if (!corps.startsWith(QLatin1Char('{')))
      throw ErreurMeruva(QStringLiteral("Reponse non-JSON: ") + corps.left(100));
    // Malformed text that starts with a brace becomes an empty object here, without an exception,
    // so the status check that follows has to decide.
    const QJsonObject o = QJsonDocument::fromJson(corps.toUtf8()).object();
    if (!serveur::status(o)) throw ErreurMeruva(serveur::message(o));
    const QJsonObject data = o.value(QStringLiteral("data")).toObject();
    qInfo().noquote() << QStringLiteral("=== DEBUG ENTREES STOCK ===");
    qInfo().noquote() << QStringLiteral("barcodes dans entre_sorties : ") +
                             serveur::texte(data.value(QStringLiteral("debug_barcodes")));
    qInfo().noquote() << QStringLiteral("liste entrées du jour       : ") +
                             serveur::texte(data.value(QStringLiteral("debug_entrees_list")));
    qInfo().noquote() << QStringLiteral("liste produits trouvés      : ") +
                             serveur::texte(data.value(QStringLiteral("debug_produits_list")));
    qInfo().noquote() << QStringLiteral("total_entrees calculé       : ") +
                             serveur::texte(data.value(QStringLiteral("total_entrees")));
    qInfo().noquote() << QStringLiteral("===========================");
    co_return DashboardStats::fromJson(data);
  } catch (const std::exception& e) {
    const auto* m = dynamic_cast<const ErreurMeruva*>(&e);
    qWarning().noquote() << QStringLiteral("_loadOnline erreur: ") +
                                (m ? m->message() : QString::fromUtf8(e.what()));
  }
  // Reached only after a failure: the cards then show "-" and zeros instead of an error.
  co_return DashboardStats{};
}
