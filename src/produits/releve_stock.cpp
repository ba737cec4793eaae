/*
 * Builds a product's stock sheet by merging sale rows and journal rows into one dated list with a
 * running balance. charger() gets the movements and the balance before the period from the server
 * or the local database, then both paths meet in construire(), which sorts, labels and
 * accumulates. The local queries share one sales condition, and the signs used for the earlier
 * balance match those used for the lines, so the sheet continues where the past stopped.
 */
#include "produits/releve_stock.h"

#include <QDate>
#include <QJsonObject>
#include <algorithm>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "produits/catalogue_service.h"

const QString ReleveStock::kSoldeReporte = QStringLiteral("Solde reporté");

namespace produitsReleveStock {
namespace {

const QString kSourceVente = QStringLiteral("vente");

bool estVente(const Row& r) { return r.value(QStringLiteral("source")).toString() == kSourceVente; }

// Conditions shared by the sales rows of the sheet and of the carried-over balance.
const QString& ventesComptees() {
  // A NULL vendre_sans_stock is accepted explicitly because in SQL NULL <> 'oui' isn't true and
  // would drop the sale. For the same reason a sale whose status is NULL isn't counted.
  static const QString c = QStringLiteral(
      "idm = ? AND barcode = ? AND id_suc = ? AND CAST(status AS TEXT) <> '1' AND nature IS NOT NULL AND "
      "nature <> 'Service' AND (vendre_sans_stock IS NULL OR vendre_sans_stock <> 'oui')");
  return c;
}

}  // namespace
}  // namespace produitsReleveStock

// Orders movements of the same date so that stock comes in before it goes out. With an entry of 5
// and a sale of 3 on one day the balance reads 5 then 2, not -3 then 2.
int ReleveStock::_rangMouvementFiche(const Row& row) {
  if (produitsReleveStock::estVente(row)) return 3;
  const QString op = row.value(QStringLiteral("operation")).toString();
  if (op == QLatin1String("Report initial")) return 0;
  if (op == QLatin1String("Entree") || op == QLatin1String("Retour") || op == QLatin1String("Inventaire"))
    return 1;
  return 2;
}

int ReleveStock::_comparerMouvementsFiche(const Row& a, const Row& b) {
  const int d = QString::compare(a.value(QStringLiteral("date_operation")).toString(),
                                 b.value(QStringLiteral("date_operation")).toString());
  if (d != 0) return d;
  return _rangMouvementFiche(a) - _rangMouvementFiche(b);
}

QList<LigneReleve> ReleveStock::construire(const Rows& mouvements, double report, const QString& debut) {
  // The keys of _comparerMouvementsFiche read once per row rather than at every comparison.
  struct Cle {
    QString date;
    int rang;
    qsizetype indice;
  };
  QList<Cle> ordre;
  ordre.reserve(mouvements.size());
  for (qsizetype i = 0; i < mouvements.size(); ++i)
    ordre.append({mouvements[i].value(QStringLiteral("date_operation")).toString(),
                  _rangMouvementFiche(mouvements[i]), i});
  // Dates compare as text, which is chronological for year-first dates of fixed width. The sort
  // must stay stable so that rows with equal date and rank keep the order they were fetched in.
  std::stable_sort(ordre.begin(), ordre.end(), [](const Cle& a, const Cle& b) {
    const int d = QString::compare(a.date, b.date);
    return d != 0 ? d < 0 : a.rang < b.rang;
  });
  QList<LigneReleve> lignes;
  lignes.reserve(mouvements.size() + 1);
  // A zero balance gets no line of its own. The amount goes in the balance column, not in entries,
  // so that totaux() counts just the period's movements.
  if (report != 0) lignes.append({debut, kSoldeReporte, 0, 0, report, std::nullopt});
  double solde = report;
  for (const Cle& cle : ordre) {
    const Row& r = mouvements[cle.indice];
    LigneReleve l;
    l.date = cle.date;
    l.motif = QString();
    const double q = lecteurNombre::champ(r, "qte");
    const QString op = r.value(QStringLiteral("operation")).toString();
    // Tested before the operation because local sale rows are selected without that column; their
    // source alone identifies them.
    if (produitsReleveStock::estVente(r)) {
      l.libelle = QStringLiteral("Vente");
      l.sortie = q;
    } else if (op == QLatin1String("Entree") || op == QLatin1String("Retour")) {
      l.libelle = op == QLatin1String("Entree") ? QStringLiteral("Entrée") : op;
      l.entree = q;
    } else if (op == QLatin1String("Sortie") || op == QLatin1String("Perdu") ||
               op == QLatin1String("Avarie") || op == QLatin1String("Transfert")) {
      l.libelle = op;
      l.sortie = q;
    } else if (op == QLatin1String("Report initial") || op == QLatin1String("Inventaire")) {
      // These quantities are signed: an inventory gap of -4 becomes an exit of 4, so the columns
      // stay positive and the balance still drops by 4.
      l.libelle = op == QLatin1String("Inventaire") ? QStringLiteral("Inventaire (écart)") : op;
      (q >= 0 ? l.entree : l.sortie) = q >= 0 ? q : -q;
      l.motif = r.value(QStringLiteral("motif")).toString();
    }
    // An operation matched by none of the branches keeps an empty label and leaves the balance
    // unchanged, in line with the ELSE 0 of reportLocal().
    solde += l.entree - l.sortie;
    l.solde = solde;
    lignes.append(l);
  }
  return lignes;
}

// The net of these totals is the change over the period; adding the carried-over balance gives the
// last line's balance. With 10 carried over, 5 in and 3 out, net is 2 and the sheet ends at 12.
TotauxReleve ReleveStock::totaux(const QList<LigneReleve>& lignes) {
  TotauxReleve t;
  for (const LigneReleve& l : lignes) {
    t.entree += l.entree;
    t.sortie += l.sortie;
  }
  return t;
}

QString ReleveStock::texteAide(const LigneReleve& ligne) {
  QString texte;
  if (ligne.libelle == QLatin1String("Report initial"))
    texte = QStringLiteral(
        "Solde de départ posé automatiquement : il fait coïncider l'historique des mouvements avec le stock "
        "réel "
        "du produit à cette date. C'est le point de départ du calcul, pas une entrée physique.");
  else if (ligne.libelle == QStringLiteral("Inventaire (écart)"))
    texte = QStringLiteral(
        "Ajustement issu d'un inventaire physique : différence entre le stock compté et le stock théorique "
        "(en "
        "Entrée si surplus, en Sortie si manquant).");
  else
    return {};
  // Trimming serves the emptiness test alone: a reason made of spaces adds no detail, while a real
  // one is shown as stored.
  const QString motif = ligne.motif.value_or(QString()).trimmed();
  if (!motif.isEmpty()) texte += QStringLiteral("\n\nDétail : ") + ligne.motif.value_or(QString());
  return texte;
}

// Both bounds are inclusive, whereas reportLocal() stops strictly before debut, so a movement
// dated debut is counted once. The rows come back unsorted; construire() orders them.
Rows ReleveStock::mouvementsLocaux(Executor& db, const QString& barcode, const QString& idm,
                                   const QString& idSuc, const QString& debut, const QString& fin) {
  Rows rows = db.rawQuery(QStringLiteral("SELECT date_operation, qte, 'vente' AS source FROM ventes WHERE ") +
                              produitsReleveStock::ventesComptees() +
                              QStringLiteral(" AND date_operation BETWEEN ? AND ?"),
                          {idm, barcode, idSuc, debut, fin});
  rows += db.rawQuery(
      QStringLiteral(
          "SELECT date_operation, operation, qte, motif, 'entre_sorties' AS source FROM entre_sorties "
          "WHERE idm = ? AND barcode = ? AND id_suc = ? AND CAST(status AS TEXT) = '0' AND "
          "date_operation BETWEEN ? AND ?"),
      {idm, barcode, idSuc, debut, fin});
  return rows;
}

// Journal quantities are added or subtracted by operation, then sales are subtracted. 'Inventaire'
// is added with its own sign, so a shortage lowers the result. COALESCE is needed because SUM over
// no rows gives NULL.
double ReleveStock::reportLocal(Executor& db, const QString& barcode, const QString& idm,
                                const QString& idSuc, const QString& debut) {
  const Rows j = db.rawQuery(
      QStringLiteral(
          "SELECT COALESCE(SUM(CASE WHEN operation IN ('Entree', 'Retour', 'Report initial', "
          "'Inventaire') THEN qte WHEN operation IN ('Sortie', 'Perdu', 'Avarie', 'Transfert') THEN "
          "-qte ELSE 0 END), 0) AS s FROM entre_sorties WHERE idm = ? AND barcode = ? AND id_suc = ? "
          "AND CAST(status AS TEXT) = '0' AND date_operation < ?"),
      {idm, barcode, idSuc, debut});
  const Rows v =
      db.rawQuery(QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS s FROM ventes WHERE ") +
                      produitsReleveStock::ventesComptees() + QStringLiteral(" AND date_operation < ?"),
                  {idm, barcode, idSuc, debut});
  return j.value(0).value(QStringLiteral("s")).toDouble() - v.value(0).value(QStringLiteral("s")).toDouble();
}

QCoro::Task<QList<LigneReleve>> ReleveStock::charger(ContexteCatalogue c, QString barcode, QString debut,
                                                     QString fin) {
  // Done before either path, since the bounds are compared as text in the local queries and debut
  // is also printed on the carried-over line. The parameters are taken by value so that they
  // outlive the suspensions.
  debut = normaliserDate(debut);
  fin = normaliserDate(fin);
  if (c.enLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("barcode"), barcode},
                                  {QStringLiteral("idm"), c.idm},
                                  {QStringLiteral("id_suc"), c.idSuc},
                                  {QStringLiteral("startDate"), debut},
                                  {QStringLiteral("endDate"), fin}};
    const QJsonObject rep =
        co_await CatalogueService::appelerLeServeur(c.internetOnly, QStringLiteral("get_mouvements"), champs);
    const double report =
        lecteurNombre::valeur(serveur::texte(rep.value(QStringLiteral("report")))).value_or(0);
    Rows rows = CatalogueService::lignesJson(rep.value(QStringLiteral("data")));
    // Server quantities are turned into numbers here. The rows must also carry the same source and
    // operation words as the local ones, as construire() classifies by them.
    for (Row& r : rows) r.insert(QStringLiteral("qte"), lecteurNombre::champ(r, "qte"));
    co_return construire(rows, report, debut);
  }
  Executor* db = co_await DatabaseService::instance().database();
  const Rows rows = mouvementsLocaux(*db, barcode, c.idm, c.idSuc, debut, fin);
  const double report = reportLocal(*db, barcode, c.idm, c.idSuc, debut);
  co_return construire(rows, report, debut);
}

// Tries the stored format, then its short variant, and writes a valid date back in the stored one.
// Text that matches neither is returned trimmed, not rejected.
QString ReleveStock::normaliserDate(const QString& texte) {
  const QString t = texte.trimmed();
  for (const QString& format : {formatsDate::kJourStocke, formatsDate::kJourStockeCourt}) {
    const QDate d = QDate::fromString(t, format);
    if (d.isValid()) return d.toString(formatsDate::kJourStocke);
  }
  return t;
}
