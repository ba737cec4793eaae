/*
 * Counts the loyalty points of an open basket and sends a sale's loyalty line. `calculer` reads
 * the settings, then applies one of two rules: points by amount, from per-currency totals folded
 * into one base less the discount, or points by product, from quantities times each product's
 * points. Offline, the figures come from SQL on `ventes`; online, from the server through the
 * `api` callback. Role points travel beside the total in the result, and `rolesDuPanier` can
 * supply them from either source. `CopiePoints` decides where the checkout and the till part ways.
 */
#include "caisse/points_panier.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "caisse/panier_caisse.h"
#include "core/api_http.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"

namespace pointsPanier {
namespace {

// Lines of the basket: the user's, or the table's.
QString filtrePanier(const PanierPoints& p, QVariantList& args) {
  // The values follow the order of the placeholders below, so a caller must put no other `?`
  // before this filter and must alias `ventes` as `v`. The assignment replaces whatever the list
  // held.
  args = {p.idm, p.idSuc, 3, p.parTable ? p.tableIu : p.facture};
  return p.parTable ? QStringLiteral("v.idm = ? AND v.id_suc = ? AND v.status = ? AND v.tableid = ?")
                    : QStringLiteral("v.idm = ? AND v.id_suc = ? AND v.status = ? AND v.facture = ?");
}

// The product row of a line: its own branch's, else the firm's lowest id.
const QString& jointureProduit() {
  // MIN keeps a single product row per line: if a barcode has ids 12 and 15 in the branch, only 12
  // joins and the line is not summed twice. When the branch has none, the inner MIN is NULL and
  // COALESCE moves on to the firm. A line without any product drops out of the sums.
  static const QString j = QStringLiteral(
      " JOIN produits p ON p.id = COALESCE("
      "(SELECT MIN(q.id) FROM produits q WHERE q.idm = v.idm AND q.barcode = v.barcode AND "
      "q.id_suc = v.id_suc), "
      "(SELECT MIN(q.id) FROM produits q WHERE q.idm = v.idm AND q.barcode = v.barcode)) ");
  return j;
}

// A role that is absent or gives no number counts as 0. The values are placed by position, so
// their order must stay that of the fields of PointsParRole.
PointsParRole rolesDeJson(const QJsonObject& o) {
  const auto n = [&](const char* c) {
    return lecteurNombre::valeur(o.value(QLatin1String(c)).toVariant()).value_or(0);
  };
  return {n("acheteur"), n("parrain1"), n("parrain2")};
}

void journal(const QString& texte) { qInfo().noquote() << QStringLiteral("[FIDELITE] ") + texte; }

// The branch's key is a parameter because the actions spell it differently: get_totals_by_devise
// is sent `idsuc`, the two points actions `id_suc`.
ChampsAppercu champsBase(const EntreePoints& e, const char* cleSuc) {
  ChampsAppercu c{{QStringLiteral("idm"), e.panier.idm}, {QString::fromLatin1(cleSuc), e.panier.idSuc}};
  return c;
}

// The till always names its user's basket; the checkout only outside the table sectors.
bool avecFacture(const EntreePoints& e) { return e.copie == CopiePoints::Caisse || !e.panier.parTable; }

}  // namespace
}  // namespace pointsPanier

// Only the exact text "oui" selects the amount rule; an empty or different preference leaves the
// product rule.
ReglagesPoints ReglagesPoints::depuisStore() {
  const auto& s = PreferencesStore::instance();
  ReglagesPoints r;
  r.mode = s.texte(QStringLiteral("ne_pas_considerer_point_par_produit"));
  r.regleMontant = r.mode == QLatin1String("oui");
  r.pointsFidelite = s.texte(QStringLiteral("points_fidelite"), QStringLiteral("0"));
  r.montantPoints = s.texte(QStringLiteral("montant_points"), QStringLiteral("0"));
  const QString d = s.texte(QStringLiteral("devise"));
  r.deviseCible = d.isEmpty() ? QStringLiteral("USD") : d;
  return r;
}

// The settings stay text so that they can be sent unchanged, and become numbers only here. Text
// that gives no number counts as 0, and a step of 0 makes `calculer` give 0 points.
double ReglagesPoints::pointsParPas() const { return lecteurNombre::valeur(pointsFidelite).value_or(0); }
double ReglagesPoints::montantDuPas() const { return lecteurNombre::valeur(montantPoints).value_or(0); }

namespace pointsPanier {

double convertirPourPoints(double montant, const QString& devise, const QString& cible, double taux) {
  return conversionDevise::usdFc(montant, devise, cible.isEmpty() ? QStringLiteral("USD") : cible, taux);
}

// Each line counts with its tax and less its own discount; the discount typed at payment comes off
// later, in `calculer`. Amounts stay in their own currency here.
QList<QPair<QString, double>> totauxParDevise(Executor& db, const PanierPoints& p) {
  QVariantList args;
  const QString filtre = filtrePanier(p, args);
  QList<QPair<QString, double>> t;
  for (const Row& r :
       db.rawQuery(QStringLiteral(
                       "SELECT v.devise AS devise, SUM(v.tot_pv + v.tva - v.remise) AS total FROM ventes v "
                       "WHERE ") +
                       filtre + QStringLiteral(" GROUP BY v.devise"),
                   args))
    t.append(
        {r.value(QStringLiteral("devise")).toString(), lecteurNombre::valeur(r.value("total")).value_or(0)});
  // Through GROUP BY an empty basket gives an empty list, not a zero total, which is how
  // `calculer` knows that nothing was found.
  return t;
}

// Three units at 2 points and one at 5 give 11. Without GROUP BY, an empty basket still returns
// one row holding NULL, which is read as 0.
double sommePointsProduits(Executor& db, const PanierPoints& p) {
  QVariantList args;
  const QString filtre = filtrePanier(p, args);
  const Rows r = db.rawQuery(QStringLiteral("SELECT SUM(v.qte * p.point) AS total_points FROM ventes v") +
                                 jointureProduit() + QStringLiteral("WHERE ") + filtre,
                             args);
  return r.isEmpty() ? 0 : lecteurNombre::valeur(r.first().value(QStringLiteral("total_points"))).value_or(0);
}

// One pass over the basket gives the three sums. The aliases are the keys read back below, and
// COALESCE makes a role with no points set on the product count as 0.
PointsParRole pointsParRole(Executor& db, const PanierPoints& p) {
  QVariantList args;
  const QString filtre = filtrePanier(p, args);
  const Rows r =
      db.rawQuery(QStringLiteral("SELECT SUM(COALESCE(p.point_acheteur, 0) * v.qte) AS acheteur, "
                                 "SUM(COALESCE(p.point_parrain1, 0) * v.qte) AS parrain1, "
                                 "SUM(COALESCE(p.point_parrain2, 0) * v.qte) AS parrain2 FROM ventes v") +
                      jointureProduit() + QStringLiteral("WHERE ") + filtre,
                  args);
  if (r.isEmpty()) return {};
  const Row& l = r.first();
  return {lecteurNombre::valeur(l.value("acheteur")).value_or(0),
          lecteurNombre::valeur(l.value("parrain1")).value_or(0),
          lecteurNombre::valeur(l.value("parrain2")).value_or(0)};
}

bool aucunRole(const PointsParRole& r) { return r.acheteur <= 0 && r.parrain1 <= 0 && r.parrain2 <= 0; }

// The arguments are taken by value since the coroutine can outlive the caller's own copies while
// it waits. A failure is logged and gives zero roles, so a caller can await this without losing
// the points it already has.
QCoro::Task<PointsParRole> rolesDuPanier(EntreePoints e, AppelApiAppercu api) {
  try {
    if (!e.enLigne) {
      Executor* db = co_await DatabaseService::instance().database();
      co_return pointsParRole(*db, e.panier);
    }
    ChampsAppercu c = champsBase(e, "id_suc");
    if (avecFacture(e)) c.append({QStringLiteral("facture"), e.panier.facture});
    const QJsonValue r = co_await api(QStringLiteral("get_points_roles_panier"), c);
    // An answer that is not an object, such as a list, counts as no role points rather than as a
    // failure.
    if (!r.isObject()) co_return PointsParRole{};
    co_return rolesDeJson(r.toObject());
  } catch (const std::exception& ex) {
    journal(QStringLiteral("points par rôle impossibles : ") + texteErreur(ex));
  }
  co_return PointsParRole{};
}

QCoro::Task<ResultatPoints> calculer(EntreePoints e, AppelApiAppercu api) {
  const bool caisse = e.copie == CopiePoints::Caisse;
  ResultatPoints res;
  // The till starts from the roles it already had, because the amount rule never computes them for
  // it; the product rule replaces them below.
  res.roles = caisse ? e.rolesPrecedents : PointsParRole{};
  try {
    const ReglagesPoints reg = ReglagesPoints::depuisStore();
    const double taux = tauxChange::effectif(e.taux);
    // Offline, the checkout gets its roles here for both rules, which is why the local product
    // branch below fills them for the till only.
    if (!caisse && !e.enLigne) res.roles = co_await rolesDuPanier(e, api);

    if (reg.regleMontant) {
      double base = 0;
      bool trouve = false;
      if (!caisse && e.convertedTotal > 0) {
        // Used as it stands, without conversion, so it must already be in the target currency. It
        // also spares a query or a request.
        base = e.convertedTotal;
        trouve = true;
      } else if (e.enLigne) {
        try {
          ChampsAppercu c = champsBase(e, "idsuc");
          if (avecFacture(e)) c.append({QStringLiteral("facture"), e.panier.facture});
          const QJsonValue r = co_await api(QStringLiteral("get_totals_by_devise"), c);
          const QJsonObject totaux = r.toObject().value(QStringLiteral("totals")).toObject();
          for (auto it = totaux.begin(); it != totaux.end(); ++it)
            base += convertirPourPoints(lecteurNombre::valeur(it.value().toVariant()).value_or(0), it.key(),
                                        reg.deviseCible, taux);
          // Set once the server has answered, even with no totals: a base of 0 then stands, and
          // only a failed call sends the till to its `totalTTC`.
          trouve = true;
        } catch (const std::exception& ex) {
          journal(QStringLiteral("totaux par devise impossibles : ") + texteErreur(ex));
        }
      } else {
        Executor* db = co_await DatabaseService::instance().database();
        const auto totaux = totauxParDevise(*db, e.panier);
        for (const auto& [devise, total] : totaux)
          base += convertirPourPoints(total, devise, reg.deviseCible, taux);
        trouve = !totaux.isEmpty();
      }
      // The till's last resort, taken without conversion; a negative total counts as 0.
      if (caisse && !trouve) base = e.totalTTC > 0 ? e.totalTTC : 0;
      // The till takes the discount as being in the base's currency, while the checkout converts
      // it first: 20 USD less 4600 FC at 2300 leaves 18. A discount above the base leaves 0, not
      // negative points.
      const double remise = lecteurNombre::lire(e.remise).value_or(0);
      if (remise > 0)
        base = std::max(
            0.0,
            base - (caisse ? remise : convertirPourPoints(remise, e.deviseRemise, reg.deviseCible, taux)));
      // Parts of a step count too, with no rounding: a base of 18, a step of 10 and 5 points per
      // step give 9. The test on the step avoids a division by zero.
      const double pas = reg.montantDuPas();
      res.totalPoint = pas > 0 ? base / pas * reg.pointsParPas() : 0;
      if (!caisse && e.enLigne) res.roles = co_await rolesDuPanier(e, api);
      journal(QStringLiteral("points (MONTANT) = ") + QString::number(res.totalPoint));
      co_return res;
    }

    if (!e.enLigne) {
      Executor* db = co_await DatabaseService::instance().database();
      res.totalPoint = sommePointsProduits(*db, e.panier);
      if (caisse) res.roles = pointsParRole(*db, e.panier);
    } else {
      // This inner catch clears the roles as well as the points, whereas the outer one keeps the
      // roles already set.
      try {
        ChampsAppercu c = champsBase(e, "id_suc");
        c.append({QStringLiteral("mode"), reg.mode});
        c.append({QStringLiteral("points_fidelite"), reg.pointsFidelite});
        c.append({QStringLiteral("montant_points"), reg.montantPoints});
        if (avecFacture(e)) c.append({QStringLiteral("facture"), e.panier.facture});
        const QJsonValue r = co_await api(QStringLiteral("get_points_panier"), c);
        const QJsonObject o = r.toObject();
        const QJsonValue brut = o.value(QStringLiteral("totalpoint"));
        if (caisse) {
          // The till refuses a total that `nombreNatif` does not accept, and the throw lands in
          // the catch below. The checkout reads the same value leniently, takes 0 at worst and
          // still goes on to the roles.
          const std::optional<double> n = lecteurNombre::nombreNatif(brut.toVariant());
          if (!n) throw ErreurMeruva(QStringLiteral("totalpoint n'est pas un nombre"));
          res.totalPoint = *n;
        } else {
          res.totalPoint = lecteurNombre::valeur(brut.toVariant()).value_or(0);
        }
        // Kept out of a conditional expression: GCC 12 would run the co_await on both sides.
        if (r.isObject() && o.contains(QStringLiteral("acheteur")))
          res.roles = rolesDeJson(o);
        else
          res.roles = co_await rolesDuPanier(e, api);
      } catch (const std::exception& ex) {
        journal(QStringLiteral("get_points_panier impossible : ") + texteErreur(ex));
        res.totalPoint = 0;
        res.roles = {};
      }
    }
    journal(QStringLiteral("points (PRODUIT) = ") + QString::number(res.totalPoint));
  } catch (const std::exception& ex) {
    qWarning().noquote() << (caisse ? QStringLiteral("Erreur calculerSommePointsVentesOptimise: ")
                                    : QStringLiteral("Erreur calculSommePointsVentesOptimise: ")) +
                                texteErreur(ex);
    // Only the total is reset; the till's earlier roles, or those already read, go back to the
    // caller.
    res.totalPoint = 0;
  }
  co_return res;
}

QCoro::Task<QJsonValue> appelerApiFidelite(QString action, ChampsAppercu champs) {
  ChampsFormulaire formulaire{{QStringLiteral("action"), action}};
  for (const auto& [nom, valeur] : champs) formulaire.append({nom, enTexte::formulaire(valeur)});
  const ReponseServeur rep =
      co_await ApiHttp::post(apiAppercu::kChemin, formulaire, horloge::delaiMs(apiAppercu::kDelaiMs));
  // Status 0 has no HTTP code to report, so the transport's own failure text is raised instead.
  if (rep.statutHttp != 200) {
    if (rep.statutHttp == 0) throw ErreurMeruva(rep.texteEchec());
    throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(rep.statutHttp));
  }
  const QString texte = rep.texte().trimmed();
  const QString invalide = QStringLiteral("Réponse serveur invalide pour '") + action + QLatin1Char('\'');
  // Checked before parsing, so that an empty body or a plain-text page gets the same error as
  // broken JSON.
  if (texte.isEmpty() || !(texte.startsWith(QLatin1Char('{')) || texte.startsWith(QLatin1Char('['))))
    throw ErreurMeruva(invalide);
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8(), &erreur);
  if (erreur.error != QJsonParseError::NoError) throw ErreurMeruva(invalide);
  if (doc.isArray()) co_return QJsonValue(doc.array());
  const QJsonObject o = doc.object();
  // A refusal can arrive with HTTP 200, so it is turned into an exception here. Callers then have
  // one failure path; a list carries no status and is returned before this test.
  if (o.value(QStringLiteral("status")).toString() == QLatin1String("error")) {
    const QString m = o.value(QStringLiteral("message")).toString();
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur API") : m);
  }
  co_return QJsonValue(o);
}

// The line must carry `iu`, `idm` and `id_suc`: an `iu` of 42 gives the key "fidelite:42", which
// has to be the same on every retry. Errors from `api` are not caught here and reach the caller.
QCoro::Task<> crediterUneFois(AppelApiAppercu api, ChampsAppercu ligne) {
  operationUnique::Appel a;
  QString idm, idSuc;
  for (const auto& [nom, valeur] : ligne) {
    if (nom == QLatin1String("iu")) a.cle = QStringLiteral("fidelite:") + enTexte::valeur(valeur);
    if (nom == QLatin1String("idm")) idm = enTexte::valeur(valeur);
    if (nom == QLatin1String("id_suc")) idSuc = enTexte::valeur(valeur);
  }
  // The insertion is not posted directly: it travels whole as a step of the "operation" request,
  // whose own fields repeat the firm and branch.
  a.etapes << apiAppercu::formulaire(QStringLiteral("insert_gestion_fidelite"), ligne);
  ChampsAppercu champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  for (const auto& [nom, valeur] : operationUnique::champs(a)) champs.append({nom, valeur});
  co_await api(QStringLiteral("operation"), std::move(champs));
}
}  // namespace pointsPanier
