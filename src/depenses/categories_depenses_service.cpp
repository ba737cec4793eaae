/*
 * Reads, adds and removes a firm's expense categories, either in the local table or through the
 * server; _ctx() picks the side anew for each call from the preferences. Online requests go
 * through _post(), which throws on a failed exchange and otherwise yields a JSON object.
 * getCategories() also completes the list: on the local side it seeds the defaults, then adds the
 * cross-border labels through ajouter(), then reads. Two preferences, cat_dep_seeded and
 * cat_dep_transfront, hold the idm last treated, so that these steps are not repeated at each
 * read.
 */
#include "depenses/categories_depenses_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"

const QString CategoriesDepensesService::kChemin = QStringLiteral("/meruva/mob/api_categories_depenses.php");

namespace categoriesDepensesService {
namespace {
const QString kTable = QStringLiteral("categories_depenses");

// Qt formats times to the millisecond at finest; the added zeros widen the fraction, .123 becoming
// .123000.
QString maintenantIso() {
  return horloge::maintenant().toString(formatsDate::kMomentIsoMs) + QStringLiteral("000");
}

// A new row as both seeding and adding write it. status "0" marks it live, which is what
// lignesLocales() and the duplicate test in ajouter() select; supprimer() sets it to "1".
Row ligne(const QString& iu, const QString& libelle, const QString& idm, const QString& date) {
  return {{QStringLiteral("iu"), iu},
          {QStringLiteral("libelle"), libelle},
          {QStringLiteral("type_defaut"), QStringLiteral("Charge")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("id_enligne"), 0},
          {QStringLiteral("date_creation"), date}};
}

Rows lignesLocales(const QString& idm) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM categories_depenses WHERE idm = ? AND status = '0' "
                     "ORDER BY libelle COLLATE NOCASE"),
      {idm});
}

// An answer without a data array gives no rows, and elements that are not objects are skipped, so
// the error object _post() builds reads as an empty list.
Rows objets(const QJsonObject& reponse) {
  Rows r;
  const QJsonValue d = reponse.value(QStringLiteral("data"));
  if (!d.isArray()) return r;
  for (const QJsonValue& v : d.toArray())
    if (v.isObject()) r << v.toObject().toVariantMap();
  return r;
}
}  // namespace
}  // namespace categoriesDepensesService

// Changing this list does not reach a device whose cat_dep_seeded already names the firm; the
// in-memory fallback follows it at once.
const QStringList& CategoriesDepensesService::defauts() {
  static const QStringList d{QStringLiteral("Logiciel"),
                             QStringLiteral("Frais Generaux"),
                             QStringLiteral("Salaires et Charges Sociales"),
                             QStringLiteral("Avance sur Salaire"),
                             QStringLiteral("Soins médicaux"),
                             QStringLiteral("Autres Charges du Personnel"),
                             QStringLiteral("Frais de Mission"),
                             QStringLiteral("Primes"),
                             QStringLiteral("Frais de Transport"),
                             QStringLiteral("Achat de Marchandises et Matieres Premieres"),
                             QStringLiteral("Impots et Taxes"),
                             QStringLiteral("Marketing et Publicite"),
                             QStringLiteral("Frais Bancaires et Financiers"),
                             QStringLiteral("Materiels de Bureau"),
                             QStringLiteral("Fourniture de Bureau"),
                             QStringLiteral("Assurances"),
                             QStringLiteral("Depenses Informatiques"),
                             QStringLiteral("Frais de Formation et Developpement"),
                             QStringLiteral("Frais Juridiques et Administratifs"),
                             QStringLiteral("Dons et Responsabilité Sociétale"),
                             QStringLiteral("Marchandises"),
                             QStringLiteral("Matières et fournitures consommées"),
                             QStringLiteral("Energie - Courant"),
                             QStringLiteral("Loyer"),
                             QStringLiteral("Autres services consommés"),
                             QStringLiteral("Communication"),
                             QStringLiteral("Autres Depenses")};
  return d;
}

const QStringList& CategoriesDepensesService::transfrontalieres() {
  static const QStringList t{QStringLiteral("Frais Bancaires Sortants (RDC)"),
                             QStringLiteral("Frais Bancaires Entrants (Ouganda)"),
                             QStringLiteral("Transport et Logistique")};
  return t;
}

// A missing internet_only counts as "non", so the local table is used unless the preference is
// exactly "oui".
CategoriesDepensesService::Ctx CategoriesDepensesService::_ctx() {
  const PreferencesStore& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("internet_only"), QStringLiteral("non"))};
}

QString CategoriesDepensesService::_genIu() { return QStringLiteral("CDP") + iuMicro12() + queueIu(); }

// The empty iu tells these rows apart from stored ones: the screen offers no removal for them, and
// supprimer() returns at once on it.
Rows CategoriesDepensesService::_defautsMemoire() {
  Rows r;
  for (const QString& l : defauts())
    r << Row{{QStringLiteral("libelle"), l},
             {QStringLiteral("type_defaut"), QStringLiteral("Charge")},
             {QStringLiteral("iu"), QString()}};
  return r;
}

// Two kinds of failure leave here differently: a failed exchange or a status other than 200
// throws, while a 200 whose body is not a JSON object comes back as status "error", without data.
QCoro::Task<QJsonObject> CategoriesDepensesService::_post(ChampsFormulaire champs) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
  r.leverSiEchec();
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  const QJsonDocument d = QJsonDocument::fromJson(r.corps);
  if (!d.isObject()) co_return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}};
  co_return d.object();
}

// The preference holds a single firm, so going from firm A to B and back to A runs the count
// again, which then finds rows and inserts nothing.
void CategoriesDepensesService::_seedLocalSiVide(const QString& idm) {
  PreferencesStore& p = PreferencesStore::instance();
  if (p.texte(QStringLiteral("cat_dep_seeded")) == idm) return;
  DatabaseService& db = DatabaseService::instance();
  // Removed rows count too, as there is no test on status: a firm that has removed all its
  // categories does not get the defaults back.
  const Rows n =
      db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM categories_depenses WHERE idm = ?"), {idm});
  if (n.value(0).value(QStringLiteral("n")).toLongLong() < 1) {
    const QString date = categoriesDepensesService::maintenantIso();
    // One transaction, so that the defaults go in together; with only a part of them stored, the
    // count would no longer be zero and the rest would not follow.
    db.transaction([&](Executor& ex) {
      for (int i = 0; i < defauts().size(); ++i)
        ex.insert(categoriesDepensesService::kTable,
                  categoriesDepensesService::ligne(_genIu(), defauts().at(i), idm, date), Conflit::Replace);
    });
  }
  // Set last: an exception above leaves the firm unmarked, and the next read tries again.
  p.setString(QStringLiteral("cat_dep_seeded"), idm);
}

// Any failure gives an empty list here, on which the caller tries to add all three labels; on the
// local side ajouter() still refuses those that exist.
QCoro::Task<Rows> CategoriesDepensesService::_brutes(QString idm) {
  try {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get")},
                                  {QStringLiteral("idm"), idm}};
    if (_ctx().online()) co_return categoriesDepensesService::objets(co_await _post(champs));
    co_return categoriesDepensesService::lignesLocales(idm);
  } catch (...) {
    co_return Rows{};
  }
}

QCoro::Task<> CategoriesDepensesService::_assurerCategoriesTransfrontalieres(QString idm) {
  PreferencesStore& p = PreferencesStore::instance();
  if (p.texte(QStringLiteral("cat_dep_transfront")) == idm) co_return;
  // No mark is set on this way out, so a firm that turns the option on later still gets the
  // labels.
  if (!OptionsTenant::active(QStringLiteral("messagerie_financiere"))) co_return;
  QSet<QString> presentes;
  const Rows brutes = co_await _brutes(idm);
  // Both sides are compared in lower case and the stored one trimmed: " transport et logistique "
  // counts as present for "Transport et Logistique".
  for (const Row& r : brutes)
    presentes.insert(r.value(QStringLiteral("libelle")).toString().trimmed().toLower());
  for (const QString& l : transfrontalieres())
    if (!presentes.contains(l.toLower())) co_await ajouter(l);
  p.setString(QStringLiteral("cat_dep_transfront"), idm);
}

QCoro::Task<Rows> CategoriesDepensesService::getCategories() {
  const Ctx ctx = _ctx();
  if (ctx.idm.isEmpty()) co_return Rows{};
  if (ctx.online()) {
    co_await _assurerCategoriesTransfrontalieres(ctx.idm);
    try {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get")},
                                    {QStringLiteral("idm"), ctx.idm}};
      const Rows r = categoriesDepensesService::objets(co_await _post(champs));
      // An empty answer and a failure end alike, in the defaults from memory, which are not
      // written anywhere.
      if (!r.isEmpty()) co_return r;
    } catch (...) {
      qWarning().noquote() << QStringLiteral(
                                  "Catégories de dépenses non reçues, celles par défaut servent : ") +
                                  texteErreurCourante(std::current_exception());
    }
    co_return _defautsMemoire();
  }
  co_await DatabaseService::instance().database();
  // The defaults first: the cross-border step would otherwise leave the firm with only its three.
  _seedLocalSiVide(ctx.idm);
  co_await _assurerCategoriesTransfrontalieres(ctx.idm);
  co_return categoriesDepensesService::lignesLocales(ctx.idm);
}

QCoro::Task<bool> CategoriesDepensesService::ajouter(QString libelle) {
  libelle = libelle.trimmed();
  const Ctx ctx = _ctx();
  if (libelle.isEmpty() || ctx.idm.isEmpty()) co_return false;
  const QString iu = _genIu();
  if (ctx.online()) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("add")},
                                  {QStringLiteral("idm"), ctx.idm},
                                  {QStringLiteral("libelle"), libelle},
                                  {QStringLiteral("type_defaut"), QStringLiteral("Charge")},
                                  {QStringLiteral("iu"), iu}};
    const QJsonObject r = co_await _post(champs);
    co_return serveur::status(r);
  }
  co_await DatabaseService::instance().database();
  DatabaseService& db = DatabaseService::instance();
  // Only live rows count as duplicates: "loyer" is refused beside "Loyer", but a removed label may
  // be added again and gets a new row and iu.
  if (!db.rawQuery(QStringLiteral("SELECT id FROM categories_depenses WHERE idm = ? AND status = '0' AND "
                                  "LOWER(libelle) = LOWER(?) LIMIT 1"),
                   {ctx.idm, libelle})
           .isEmpty())
    co_return false;
  db.insert(
      categoriesDepensesService::kTable,
      categoriesDepensesService::ligne(iu, libelle, ctx.idm, categoriesDepensesService::maintenantIso()),
      Conflit::Replace);
  co_return true;
}

QCoro::Task<> CategoriesDepensesService::supprimer(QString iu) {
  if (iu.isEmpty()) co_return;
  const Ctx ctx = _ctx();
  if (ctx.online()) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("delete")},
                                  {QStringLiteral("idm"), ctx.idm},
                                  {QStringLiteral("iu"), iu}};
    co_await _post(champs);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // The row is kept and only marked: lignesLocales() no longer returns it, while the seeding count
  // still sees it. etat goes back to "no", as in a new row.
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE categories_depenses SET status='1', etat='no' WHERE iu=? AND idm=?"),
      {iu, ctx.idm});
}
