/*
 * Reads products and branches for one firm, from the account server or the local database. The
 * branch list picks its source from a context read out of the preferences, and its server call
 * goes through one helper that adds the action and checks the reply. The local count, page and
 * search queries run on an Executor given by the caller and share one filter, so they cover the
 * same set of products.
 */
#include "produits/catalogue_service.h"

#include <QDebug>
#include <QJsonArray>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/recherche_trigrammes.h"
#include "core/reponse_api.h"
#include "core/termes_secteur.h"

const QString CatalogueService::kChemin = QStringLiteral("/meruva/mob/api_produits.php");

namespace catalogueService {
namespace {

// Its two placeholders open every query that uses it, so idm then idSuc must be bound first.
const QString& filtreBranche() {
  static const QString f = QStringLiteral("status = '0' AND idm = ? AND id_suc = ?");
  return f;
}

}  // namespace
}  // namespace catalogueService

// Takes a copy of the settings, which later preference changes do not reach. An unset
// internet_only reads as "non", which makes appelerLeServeur throw.
ContexteCatalogue ContexteCatalogue::lire() {
  ContexteCatalogue c;
  c.internetOnly = preference::texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  c.idm = preference::texte(QStringLiteral("idm"));
  c.idSuc = preference::texte(QStringLiteral("idsuc"));
  c.role = preference::texte(QStringLiteral("role"));
  c.secteur = preference::texte(QStringLiteral("secteur"));
  return c;
}

bool ContexteCatalogue::secteurSante() const { return secteurMedical(secteur); }

// Throws before any network access unless internetOnly is exactly "oui". The parameters are taken
// by value so that they outlive the suspension at co_await.
QCoro::Task<QJsonObject> CatalogueService::appelerLeServeur(QString internetOnly, QString action,
                                                            ChampsFormulaire champs) {
  if (internetOnly != QLatin1String("oui")) throw ErreurMeruva(QStringLiteral("Mode hors ligne"));
  champs.prepend(qMakePair(QStringLiteral("action"), action));
  ReponseServeur rep =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiApiMs));
  co_return reponseApi::exiger(rep);
}

QCoro::Task<Rows> CatalogueService::_loadSuccursals(ContexteCatalogue c) {
  if (c.enLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("idm"), c.idm}};
    const QJsonObject rep =
        co_await appelerLeServeur(c.internetOnly, QStringLiteral("get_succursales"), champs);
    Rows liste = lignesJson(rep.value(QStringLiteral("data")));
    // A row with id 7 and no id_suc gets id_suc 7; an existing id_suc is kept.
    for (Row& r : liste)
      if (!r.contains(QStringLiteral("id_suc")) && r.contains(QStringLiteral("id")))
        r.insert(QStringLiteral("id_suc"), r.value(QStringLiteral("id")));
    co_return liste;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(QStringLiteral("SELECT * FROM succursal WHERE idm = ?"), {c.idm});
}

int CatalogueService::compterLocal(Executor& db, const QString& idm, const QString& idSuc) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM produits WHERE ") + catalogueService::filtreBranche(),
      {idm, idSuc});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

// Pages count from 0, so page 2 skips 2 * kPageSize rows. The final sort on id settles ties in
// quantity and name, which could otherwise repeat or drop rows between pages.
Rows CatalogueService::pageLocale(Executor& db, const QString& idm, const QString& idSuc, int page) {
  return db.rawQuery(
      QStringLiteral("SELECT * FROM produits WHERE ") + catalogueService::filtreBranche() +
          QStringLiteral(" ORDER BY qte DESC, produit COLLATE NOCASE ASC, id ASC LIMIT ? OFFSET ?"),
      {idm, idSuc, kPageSize, page * kPageSize});
}

Rows CatalogueService::rechercheLocale(Executor& db, const QString& idm, const QString& idSuc,
                                       const QString& texte) {
  // instr, not LIKE: "%" and "_" typed by the user are looked for as they are.
  const QString q = texte.toLower();
  QVariantList args{idm, idSuc};
  QString filtre = catalogueService::filtreBranche();
  // When there is a pattern, it only narrows the candidates; instr below still decides. Its
  // argument must stay between idSuc and the four copies of q.
  if (const std::optional<QString> motif = rechercheTrigrammes::motif(db, q, false)) {
    filtre += QStringLiteral(" AND p.") + QLatin1String(rechercheTrigrammes::kCondition);
    args << *motif;
  }
  // For "lait", "Lait entier" ranks 0, a barcode starting with it 1, and "Chocolat au lait" 2.
  Rows rows = db.rawQuery(
      QStringLiteral("SELECT * FROM (SELECT p.*, minuscule_unicode(p.produit) AS _nom_bas, "
                     "minuscule_unicode(p.barcode) AS _code_bas FROM produits p WHERE ") +
          filtre +
          QStringLiteral(") WHERE instr(_nom_bas, ?) > 0 OR instr(_code_bas, ?) > 0 ORDER BY CASE WHEN "
                         "instr(_nom_bas, ?) = 1 THEN 0 WHEN instr(_code_bas, ?) = 1 THEN 1 ELSE 2 END, "
                         "produit COLLATE NOCASE ASC LIMIT ?"),
      args + QVariantList{q, q, q, q, kMaxRecherche});
  for (Row& r : rows) {
    r.remove(QStringLiteral("_nom_bas"));
    r.remove(QStringLiteral("_code_bas"));
  }
  return rows;
}

// A value that is not an array gives no rows, and elements that are not objects are skipped.
Rows CatalogueService::lignesJson(const QJsonValue& valeur) {
  Rows rows;
  for (const QJsonValue& v : valeur.toArray())
    if (v.isObject()) rows.append(v.toObject().toVariantMap());
  return rows;
}
