/*
 * Builds the recovery report of a branch, one row per member plus totals, for savings or for
 * credit. Figures come either from the local database, read by a Lecture job on a worker, or from
 * the server, whose answer is checked and converted first. Both paths end in calculer, so derived
 * columns and totals follow the same rules whatever the source. A type other than kEpargne is
 * treated as credit throughout.
 */
#include "secteurs/cooperative/rapport_recouvrement.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "secteurs/cooperative/operations_cooperative.h"

namespace cooperativeRapportRecouvrement {
namespace {
// The worker is built on the first call and then shared by every local report.
TravailleurBase& travailleur() {
  static TravailleurBase fil;
  return fil;
}

// calculer sets each of these to 0 first, so a reader finds every key whatever the type: a savings
// report still has totalOctroi, at 0.
const char* const kTotaux[] = {
    "totalDepot",       "totalRetrait",           "totalOctroi",     "totalRembours",   "totalSolde",
    "totalCotisation",  "totalResteApresRetrait", "totalResteTotal", "totalValeurTaux", "totalCreditTotal",
    "totalSoldeCalcule"};
}  // namespace
}  // namespace cooperativeRapportRecouvrement

namespace rapportRecouvrement {

// Sums each member's operations in one query. The operation filters sit in the join condition, not
// in WHERE, so a member without operations still appears, with zeros. Savings of 100 paid in and
// 30 withdrawn give a solde of 70; for credit, calculer replaces this solde.
Rows lignesLocales(Executor& base, const QString& type, const QString& devise, const QString& iuProduit,
                   const QString& idm, const QString& idSuc, double montantCotisation, const Tables& t) {
  const bool epargne = type == kEpargne;
  const QString entree = epargne ? QStringLiteral("depot") : QStringLiteral("octroi");
  const QString sortie = epargne ? QStringLiteral("retrait") : QStringLiteral("rembours");
  // The rate is read per operation: a join on produit_credit counted every operation once per
  // row holding its product.
  // A loan's balance needs the interest booked with its grants and the penalties paid.
  const QString colonnes = epargne ? QStringLiteral("? AS montant_cotisation, ")
                                   : QStringLiteral(
                                         "COALESCE((SELECT p.taux FROM %1 p WHERE p.iu = o.iu_produit "
                                         "ORDER BY p.rowid LIMIT 1), 0) AS taux, "
                                         "COALESCE(SUM(CASE WHEN o.operation = 'Taux interet' THEN o.montant "
                                         "END), 0) AS interet, "
                                         "COALESCE(SUM(CASE WHEN o.operation = 'penalite' THEN o.montant "
                                         "END), 0) AS penalite, ")
                                         .arg(t.produitsCredit);
  const QString a = epargne ? QStringLiteral("total_depot") : QStringLiteral("total_octroi");
  const QString b = epargne ? QStringLiteral("total_retrait") : QStringLiteral("total_rembours");
  const QString sql = QStringLiteral(
                          "SELECT m.iu, m.nom, m.postnom, m.prenom, m.civilite, m.telephone, %1"
                          "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) AS %2, "
                          "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) AS %3, "
                          "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) - "
                          "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) AS solde "
                          "FROM %4 m LEFT JOIN %5 o ON o.iu_membre = m.iu AND o.devise = ? "
                          "AND o.status != '1' AND (? = '' OR o.iu_produit = ?) "
                          "WHERE m.idm = ? AND m.id_suc = ? AND m.status != '1' "
                          // Rows sharing an iu are one member: join her operations once.
                          "AND m.rowid = (SELECT MIN(x.rowid) FROM %4 x WHERE x.iu = m.iu AND x.idm = m.idm "
                          "AND x.id_suc = m.id_suc AND x.status != '1') GROUP BY m.iu ORDER BY m.nom")
                          .arg(colonnes, a, b, t.membres, t.operations);
  // Values are bound in the order of the question marks in the final text. The savings column list
  // comes first and holds one of its own; the credit list holds none. iuProduit is bound twice,
  // once to test for empty, which means all products, and once to compare.
  QVariantList args;
  if (epargne) args << (iuProduit.isEmpty() ? 0.0 : montantCotisation);
  args << entree << sortie << entree << sortie << devise << iuProduit << iuProduit << idm << idSuc;
  return base.rawQuery(sql, args);
}

// Adds the derived columns to a copy of each row and sums the totals in the same pass, so totals
// and rows cannot disagree.
Donnees calculer(const Rows& lignes, const QString& type, const QString& iuProduit, bool estCotisation,
                 double montantCotisation) {
  Donnees d;
  d.produitIu = iuProduit;
  d.estCotisation = type == kEpargne && estCotisation;
  for (const char* k : cooperativeRapportRecouvrement::kTotaux) d.totaux.insert(QString::fromLatin1(k), 0.0);
  const bool unProduit = !iuProduit.isEmpty();
  auto ajouter = [&](const char* total, double v) { d.totaux[QString::fromLatin1(total)] += v; };
  for (const Row& source : lignes) {
    Row l = source;
    if (type == kEpargne) {
      const double depot = lecteurNombre::champ(l, "total_depot"),
                   retrait = lecteurNombre::champ(l, "total_retrait");
      ajouter("totalDepot", depot);
      ajouter("totalRetrait", retrait);
      ajouter("totalSolde", lecteurNombre::champ(l, "solde"));
      // Contribution figures make sense for one chosen product only; without one, these columns
      // are not added and their totals stay 0.
      if (unProduit) {
        ajouter("totalCotisation", lecteurNombre::champ(l, "montant_cotisation"));
        if (d.estCotisation) {
          // With a contribution of 500, 300 paid in and 100 withdrawn, reste_apres_retrait is 400
          // and reste_total is 200. Nothing is clamped: 600 paid in gives a reste_total of -100.
          l.insert(QStringLiteral("reste_apres_retrait"), montantCotisation - retrait);
          l.insert(QStringLiteral("reste_total"), montantCotisation - depot);
          ajouter("totalResteApresRetrait", montantCotisation - retrait);
          ajouter("totalResteTotal", montantCotisation - depot);
        }
      }
    } else {
      const double octroi = lecteurNombre::champ(l, "total_octroi"),
                   rembours = lecteurNombre::champ(l, "total_rembours");
      // The interest is what was booked with the grants, as on the member's screens: the same
      // balance everywhere.
      const operationsCooperative::ChiffresPret c = operationsCooperative::chiffresPret(
          octroi, lecteurNombre::champ(l, "interet"), rembours, lecteurNombre::champ(l, "penalite"));
      const double interet = c.interet, solde = c.reste;
      // Overwrites the solde from the source, which for local rows is only grants minus repayments
      // and leaves out interest and penalties.
      l.insert(QStringLiteral("solde"), solde);
      l.insert(QStringLiteral("valeur_taux"), interet);
      ajouter("totalOctroi", octroi);
      ajouter("totalValeurTaux", interet);
      ajouter("totalRembours", rembours);
      ajouter("totalSolde", solde);
      if (unProduit) {
        // Grants of 1000 with an interest of 100 give a total_credit of 1100.
        l.insert(QStringLiteral("total_credit"), octroi + interet);
        l.insert(QStringLiteral("solde_calcule"), solde);
        ajouter("totalCreditTotal", octroi + interet);
        ajouter("totalSoldeCalcule", solde);
      }
    }
    d.membres << l;
  }
  return d;
}
}  // namespace rapportRecouvrement

// Coroutine frames hold the job: it needs a name outside the file's anonymous namespace.
namespace rapport_recouvrement_detail {
// Carries its inputs by value to the worker, then does the whole local report there on the
// connection it is given.
struct Lecture {
  QString type, devise, iuProduit, idm, idSuc;
  rapportRecouvrement::Donnees operator()(ConnexionSqlite& c) const {
    bool cotisation = false;
    double montant = 0;
    if (type == rapportRecouvrement::kEpargne && !iuProduit.isEmpty()) {
      const Rows p =
          c.rawQuery(QStringLiteral("SELECT categorie, montant_cotisation FROM produit_epargne WHERE iu = ?"),
                     {iuProduit});
      // An unknown product leaves the contribution at 0 and the flag false, so the report is still
      // produced, without the reste columns.
      if (!p.isEmpty()) {
        cotisation =
            p.first().value(QStringLiteral("categorie")).toString() == QLatin1String("COTISATION FERMEE");
        montant = lecteurNombre::champ(p.first(), "montant_cotisation");
      }
    }
    return rapportRecouvrement::calculer(
        rapportRecouvrement::lignesLocales(c, type, devise, iuProduit, idm, idSuc, montant), type, iuProduit,
        cotisation, montant);
  }
};
}  // namespace rapport_recouvrement_detail

namespace rapportRecouvrement {

// A missing or null list counts as empty, but a wrong type is an error: one element that is not an
// object refuses the whole list rather than being dropped.
Rows _apiListe(const QVariant& valeur) {
  if (valeur.isNull() || !valeur.isValid()) return {};
  if (valeur.typeId() != QMetaType::QVariantList) throw ErreurMeruva(QStringLiteral("Liste attendue"));
  Rows l;
  for (const QVariant& e : valeur.toList()) {
    if (e.typeId() != QMetaType::QVariantMap) throw ErreurMeruva(QStringLiteral("Objet attendu"));
    l << e.toMap();
  }
  return l;
}

double _apiNum(const QVariant& valeur, const QString& champ) { return lecteurNombre::exiger(valeur, champ); }

// Posts the form and returns the answer's object, or throws. The checks go from transport to
// content: no HTTP status, unreadable JSON, not an object, then a refusal by the server. Other
// HTTP codes are not tested here, so an error page in HTML ends as unreadable, while a JSON
// refusal keeps the server's message.
QCoro::Task<QVariantMap> _apiEpargnePost(ChampsRecouvrement champs) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php"), std::move(champs),
      horloge::delaiMs(30000));
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  const QJsonDocument d = QJsonDocument::fromJson(r.corps);
  if (d.isNull()) throw ErreurMeruva(QStringLiteral("Réponse illisible"));
  if (!d.isObject()) throw ErreurMeruva(QStringLiteral("Exception: Réponse invalide"));
  const QJsonObject o = d.object();
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(QStringLiteral("Exception: ") + (m.isEmpty() ? QStringLiteral("Erreur serveur") : m));
  }
  co_return o.toVariantMap();
}

QCoro::Task<Donnees> donneesEnLigne(QString type, QString devise, QString iuProduit, QString idm,
                                    QString idSuc) {
  ChampsRecouvrement champs{
      {QStringLiteral("action"), QStringLiteral("get_rapport_recouvrement")},
      {QStringLiteral("type"), type == kEpargne ? QStringLiteral("epargne") : QStringLiteral("credit")},
      {QStringLiteral("devise"), devise},
      {QStringLiteral("iu_produit"), iuProduit},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), idSuc}};
  const QVariantMap o = co_await _apiEpargnePost(std::move(champs));
  bool cotisation = false;
  double montant = 0;
  const QVariant produit = o.value(QStringLiteral("produit"));
  // The product is read for savings only. If the answer has none, the flag stays false and the
  // amount 0, as in the local path.
  if (type == kEpargne && produit.typeId() == QMetaType::QVariantMap) {
    const QVariantMap p = produit.toMap();
    cotisation = p.value(QStringLiteral("categorie")).toString() == QLatin1String("COTISATION FERMEE");
    montant = _apiNum(p.value(QStringLiteral("montant_cotisation")), QStringLiteral("montant_cotisation"));
  }
  Rows lignes = _apiListe(o.value(QStringLiteral("membres")));
  // Numeric columns are converted in place before calculer adds them up. Absent keys are skipped,
  // since savings and credit rows carry different columns.
  for (Row& l : lignes)
    for (const char* cle : {"montant_cotisation", "total_depot", "total_retrait", "total_octroi",
                            "total_rembours", "taux", "solde", "interet", "penalite"})
      if (l.contains(QString::fromLatin1(cle)))
        l.insert(QString::fromLatin1(cle),
                 _apiNum(l.value(QString::fromLatin1(cle)), QString::fromLatin1(cle)));
  co_return calculer(lignes, type, iuProduit, cotisation, montant);
}

QCoro::Task<Donnees> donneesLocales(QString type, QString devise, QString iuProduit, QString idm,
                                    QString idSuc) {
  qInfo().noquote() << QStringLiteral("Début chargement données...");
  QElapsedTimer chrono;
  chrono.start();
  // Awaited before the job is handed over, so the worker reads only once database() has completed.
  co_await DatabaseService::instance().database();
  // Named first: a temporary aggregate in the awaited call is destroyed twice by the compiler.
  rapport_recouvrement_detail::Lecture lecture{type, devise, iuProduit, idm, idSuc};
  Donnees d = co_await cooperativeRapportRecouvrement::travailleur().executer(lecture);
  qInfo().noquote() << QStringLiteral("Chargement terminé en %1ms").arg(chrono.elapsed());
  qInfo().noquote() << QStringLiteral("Nombre de membres: %1").arg(d.membres.size());
  co_return d;
}
}  // namespace rapportRecouvrement
