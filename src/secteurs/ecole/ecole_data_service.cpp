/*
 * Reads and writes a school's records through the web endpoint or the local SQLite base, the
 * `internet_only` preference choosing between them. A reader tests online(), then either builds a
 * form with base() and sends it through postRaw(), or waits for database() and runs its own SQL;
 * both ways end in the same type, so the caller need not know the mode. The methods ending in
 * Online do not look at the mode: choosing them is up to the caller. The firm, branch and mode are
 * read once from the preferences and kept until refresh() runs again. Card templates and the bulk
 * photo import and export go to the server whatever the mode.
 */
#include "secteurs/ecole/ecole_data_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/horloge.h"
#include "core/iu_aleatoire.h"
#include "core/lecteur_nombre.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"

const QString EcoleDataService::kEndpoint = QStringLiteral("/meruva/mob/api_ecole_mobile.php");
const QString EcoleDataService::kEndpointCartes = QStringLiteral("/meruva/mob/api_card_templates.php");
const QString EcoleDataService::kDossierPhotos = QStringLiteral("images_apprenants");

namespace {
const QString kDossierPublicPhotosEcole = QStringLiteral("/meruva/images_apprenants/");

// Every field of the row as text; a field already in the form takes the row's value in its place.
void ajouterLigneEcole(ChampsFormulaire& champs, const Row& ligne) {
  for (auto it = ligne.cbegin(); it != ligne.cend(); ++it) {
    const QString valeur = enTexte::valeur(it.value());
    bool remplace = false;
    // The row's value wins over one already placed by base() or the caller: with id_suc=3 in the
    // form and id_suc=7 in the row, the form keeps a single id_suc, in its old position, holding
    // 7.
    for (auto& c : champs)
      if (c.first == it.key()) {
        c.second = valeur;
        remplace = true;
      }
    if (!remplace) champs.append({it.key(), valeur});
  }
}

// Lenient on purpose of shape: a missing or non-array `data` gives no rows instead of an error,
// and elements that are not objects are skipped, so [{"nom":"A"}, null, 3] yields one row.
Rows lignesDeDataEcole(const QJsonValue& data) {
  Rows lignes;
  if (!data.isArray()) return lignes;
  for (const QJsonValue& v : data.toArray())
    if (v.isObject()) lignes << v.toObject().toVariantMap();
  return lignes;
}

// Decodes an answer read whatever its status (photo upload, card templates): the object when its
// status is "success"; otherwise its message, or `echec` when there is none or it is no object.
QJsonObject reponseSansStatutEcole(const ReponseServeur& r, const QString& echec) {
  // A zero status means no HTTP answer came, so there is no body to decode and the transport's own
  // failure is passed on. Any other status goes on to the body, where an error page that is no
  // JSON object ends up as `echec`.
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurServeur(EchecServeur::ReponseIllisible, echec);
  const QJsonObject o = doc.object();
  if (serveur::status(o)) return o;
  const QString message = serveur::message(o);
  throw ErreurServeur(EchecServeur::ReponseIllisible, message.isEmpty() ? echec : message);
}

// Adds one optional filter. `condition` is appended as SQL text, so it must be a literal with
// exactly one "?"; the value itself is bound. Calls must follow the order of the placeholders,
// since SQL and arguments grow together.
void filtrerEleves(QString& sql, QVariantList& args, const QString& valeur, const char* condition) {
  if (valeur.isEmpty()) return;
  sql += QLatin1String(condition);
  args << valeur;
}

// The pupil's rows of the firm take the photo (marked to send).
int majPhotoEleve(const QString& idm, const QString& code, const QString& photo) {
  // The condition has no `id_suc`: firm and code are enough, as in getApprenantByMatricule(). The
  // count returned is how updateApprenantPhoto() learns that no row matched.
  return DatabaseService::instance().update(QStringLiteral("apprenants"), {{QStringLiteral("photo"), photo}},
                                            QStringLiteral("idm=? AND code=?"), {idm, code});
}

// GCC 12 destroys the temporaries of a conditional expression twice inside a coroutine: the choices
// between values are made in these plain functions.
QString ouEcole(const QString& valeur, const QString& defaut) { return valeur.isEmpty() ? defaut : valeur; }

// Counts may arrive as numbers or as text. A native number is cut to its integer part (3.9 gives
// 3), text is parsed, and what cannot be read counts as 0.
int entierEcole(const QVariant& n) {
  if (lecteurNombre::nombreNatif(n)) return int(n.toDouble());
  return int(lecteurNombre::lireEntier(n.toString()).value_or(0));
}

// A null or absent status is taken as "0", the value the SQL here filters on, so a payment row
// that comes without the field is still counted by getPayesParCategorie().
QString statutPaiementEcole(const QVariant& st) {
  return st.isNull() ? QStringLiteral("0") : enTexte::valeur(st);
}

PreferencesStore& prefsEcole() { return PreferencesStore::instance(); }
}  // namespace

// Must be called again after the firm, branch or mode changes in the preferences, because
// charger() does not reread them once loaded. The mode falls back to "non", which means the local
// base.
void EcoleDataService::refresh() {
  _idm = prefsEcole().texte(QStringLiteral("idm"));
  _idSuc = prefsEcole().texte(QStringLiteral("idsuc"));
  _mode = prefsEcole().texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _charge = true;
}

// Loads on first use. Code that reads `_idm` or `_idSuc` directly needs an earlier call to this,
// to online() or to base(); otherwise its query would be bound to unset identifiers and find
// nothing.
void EcoleDataService::charger() {
  if (!_charge) refresh();
}

bool EcoleDataService::online() {
  charger();
  // The comparison is exact: just "oui" selects the server, and any other text, such as "Oui" or
  // "1", leaves the service on the local base.
  return _mode == QLatin1String("oui");
}

QString EcoleDataService::idm() {
  charger();
  return _idm;
}

QString EcoleDataService::idSuc() {
  charger();
  return _idSuc;
}

// Amounts come as native numbers from SQLite or as text from the server. Null and unreadable
// values become 0, so one bad row adds nothing to a sum instead of stopping it.
double EcoleDataService::_d(const QVariant& v) {
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  if (!v.isValid() || v.isNull()) return 0;
  return lecteurNombre::valeur(v.toString()).value_or(0);
}

// The order is part of the contract: action, idm, then id_suc if asked. The ref_* calls rely on it
// when they insert the table at index 1, straight after the action.
ChampsFormulaire EcoleDataService::base(const QString& action, bool avecSuc) {
  charger();
  ChampsFormulaire c{{QStringLiteral("action"), action}, {QStringLiteral("idm"), _idm}};
  if (avecSuc) c.append({QStringLiteral("id_suc"), _idSuc});
  return c;
}

// The form is taken by value because a coroutine's reference parameter could dangle once it is
// suspended on the network. A caller that gets an object back knows its status was a success;
// every other outcome leaves through an exception.
QCoro::Task<QJsonObject> EcoleDataService::postRaw(ChampsFormulaire champs) {
  charger();
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kEndpoint, champs, horloge::delaiMs(kDelaiMs));
  // Tested before the 200 check, otherwise a lost connection would be reported as "HTTP 0" and the
  // transport's explanation would be lost.
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  if (r.statutHttp != 200)
    throw ErreurServeur(EchecServeur::ErreurHttp, QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError)
    throw ErreurServeur(EchecServeur::ReponseIllisible,
                        QStringLiteral("Réponse illisible : ") + erreur.errorString());
  if (!doc.isObject())
    throw ErreurServeur(EchecServeur::ReponseIllisible, QStringLiteral("Réponse invalide"));
  const QJsonObject o = doc.object();
  // A refusal can come with HTTP 200, so the status inside the body decides. The server's message
  // becomes the error text, with a general one in its place when it is empty.
  if (serveur::status(o)) co_return o;
  const QString message = serveur::message(o);
  throw ErreurServeur(EchecServeur::ReponseIllisible, ouEcole(message, QStringLiteral("Réponse invalide")));
}

QCoro::Task<Rows> EcoleDataService::_postAction(ChampsFormulaire champs) {
  const QJsonObject o = co_await postRaw(std::move(champs));
  co_return lignesDeDataEcole(o.value(QStringLiteral("data")));
}

QCoro::Task<Rows> EcoleDataService::_fetchOnline(QString action) { return _postAction(base(action)); }

// `action` serves the online way, `table` and `ordre` the local one. Both of the latter are joined
// into the SQL because a table name and a sort clause cannot be bound; the callers here pass
// literals, and that has to stay so.
QCoro::Task<Rows> EcoleDataService::lireReference(QString table, QString action, QString ordre) {
  if (online()) co_return co_await _fetchOnline(action);
  // Waiting for database() comes before the first query in each local branch of this class; keep
  // that order when adding one. The online() call above has also loaded the identifiers bound
  // below.
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM ") + table +
          QStringLiteral(" WHERE idm=? AND id_suc=? AND status=0 ORDER BY ") + ordre,
      {_idm, _idSuc});
}

QCoro::Task<Rows> EcoleDataService::getSections() {
  return lireReference(QStringLiteral("sections"), QStringLiteral("get_sections"),
                       QStringLiteral("nom COLLATE NOCASE"));
}
QCoro::Task<Rows> EcoleDataService::getOptions() {
  return lireReference(QStringLiteral("optionsEcole"), QStringLiteral("get_options"),
                       QStringLiteral("nom COLLATE NOCASE"));
}
QCoro::Task<Rows> EcoleDataService::getClasses() {
  return lireReference(QStringLiteral("classes"), QStringLiteral("get_classes"),
                       QStringLiteral("nom COLLATE NOCASE"));
}
QCoro::Task<Rows> EcoleDataService::getAnnees() {
  // Years are sorted as text in descending order, so "2024-2025" comes before "2023-2024".
  return lireReference(QStringLiteral("anneescolaire"), QStringLiteral("get_annees"),
                       QStringLiteral("nom DESC"));
}
QCoro::Task<Rows> EcoleDataService::getFrais() {
  return lireReference(QStringLiteral("fraisAutres"), QStringLiteral("get_frais"),
                       QStringLiteral("nom COLLATE NOCASE"));
}
QCoro::Task<Rows> EcoleDataService::getHorairesClasse() {
  return lireReference(QStringLiteral("horaires_classe"), QStringLiteral("get_horaires_classe"),
                       QStringLiteral("nom COLLATE NOCASE"));
}
QCoro::Task<Rows> EcoleDataService::getJoursFeries() {
  return lireReference(QStringLiteral("jours_feries"), QStringLiteral("get_jours_feries"),
                       QStringLiteral("date_ferie DESC"));
}
QCoro::Task<Rows> EcoleDataService::getVacancesEcole() {
  return lireReference(QStringLiteral("vacances_ecole"), QStringLiteral("get_vacances_ecole"),
                       QStringLiteral("date_debut DESC"));
}

// Creation sends the branch, while update and delete leave it out and designate the record by its
// `iu`. The form reads action, table, idm, id_suc, then the row's own fields; the result is the
// `iu` found in the answer.
QCoro::Task<QString> EcoleDataService::addRefOnline(QString table, Row ligne) {
  ChampsFormulaire c = base(QStringLiteral("ref_add"));
  c.insert(1, {QStringLiteral("table"), table});
  ajouterLigneEcole(c, ligne);
  const QJsonObject o = co_await postRaw(std::move(c));
  co_return serveur::texte(o.value(QStringLiteral("iu")));
}

QCoro::Task<> EcoleDataService::updateRefOnline(QString table, QString iu, Row changements) {
  ChampsFormulaire c = base(QStringLiteral("ref_update"), false);
  c.insert(1, {QStringLiteral("table"), table});
  // Set before the changes are merged, so an `iu` inside `changements` would take the place of the
  // argument. Pass the edited columns alone.
  c.append({QStringLiteral("iu"), iu});
  ajouterLigneEcole(c, changements);
  co_await postRaw(std::move(c));
}

QCoro::Task<> EcoleDataService::deleteRefOnline(QString table, QString iu) {
  ChampsFormulaire c = base(QStringLiteral("ref_delete"), false);
  c.insert(1, {QStringLiteral("table"), table});
  c.append({QStringLiteral("iu"), iu});
  co_await postRaw(std::move(c));
}

// `colonne` is written twice into the SQL, as output and as grouping, so it must be a literal
// column name. It is also the key looked up in each row, which means the server's rows have to use
// the same name.
QCoro::Task<QMap<QString, int>> EcoleDataService::compter(QString colonne, QString action) {
  Rows lignes;
  if (online()) {
    lignes = co_await _fetchOnline(action);
  } else {
    co_await DatabaseService::instance().database();
    lignes = DatabaseService::instance().rawQuery(
        QStringLiteral(
            "SELECT %1, COUNT(*) n FROM apprenants WHERE idm=? AND id_suc=? AND status=0 GROUP BY %1")
            .arg(colonne),
        {_idm, _idSuc});
  }
  QMap<QString, int> comptes;
  for (const Row& l : lignes) {
    const QVariant n = l.value(QStringLiteral("n"));
    // Adding instead of assigning keeps the total right if two groups turn into the same text key:
    // counts of 3 and 2 under one key give 5.
    comptes[enTexte::valeur(l.value(colonne))] += entierEcole(n);
  }
  co_return comptes;
}

QCoro::Task<QMap<QString, int>> EcoleDataService::countApprenantsByAnnee() {
  return compter(QStringLiteral("annee_entree"), QStringLiteral("count_apprenants_by_annee"));
}
QCoro::Task<QMap<QString, int>> EcoleDataService::countApprenantsBySection() {
  return compter(QStringLiteral("section"), QStringLiteral("count_apprenants_by_section"));
}
QCoro::Task<QMap<QString, int>> EcoleDataService::countApprenantsByOption() {
  return compter(QStringLiteral("optiona"), QStringLiteral("count_apprenants_by_option"));
}

// An empty filter is left out, not matched against empty values. A `limit` of zero or less means
// no paging, and `offset` is then ignored in both modes; limit 50 with offset 100 gives the 101st
// to the 150th pupil.
QCoro::Task<Rows> EcoleDataService::getApprenants(QString classe, QString optiona, QString section, QString q,
                                                  int limit, int offset) {
  const QString recherche = q.trimmed();
  if (online()) {
    ChampsFormulaire c = base(QStringLiteral("get_apprenants"));
    if (!section.isEmpty()) c.append({QStringLiteral("section"), section});
    if (!optiona.isEmpty()) c.append({QStringLiteral("optiona"), optiona});
    if (!classe.isEmpty()) c.append({QStringLiteral("classe"), classe});
    if (!recherche.isEmpty()) c.append({QStringLiteral("q"), recherche});
    if (limit > 0) {
      c.append({QStringLiteral("limit"), QString::number(limit)});
      c.append({QStringLiteral("offset"), QString::number(offset)});
    }
    co_return co_await _postAction(std::move(c));
  }
  QString sql = QStringLiteral("SELECT * FROM apprenants WHERE idm=? AND id_suc=? AND status=0");
  // These arguments must keep the order of the "?" in the text: firm, branch, section, option,
  // class, the seven search patterns, then limit and offset.
  QVariantList args{_idm, _idSuc};
  filtrerEleves(sql, args, section, " AND section=?");
  filtrerEleves(sql, args, optiona, " AND optiona=?");
  filtrerEleves(sql, args, classe, " AND classe=?");
  if (!recherche.isEmpty()) {
    sql += QStringLiteral(
        " AND (nom LIKE ? OR postnom LIKE ? OR prenom LIKE ? OR code LIKE ? OR tel_tutaire LIKE ? OR "
        "tel_pere LIKE ? OR tel_mere LIKE ?)");
    const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
    // One pattern for each of the seven LIKE conditions above; adding or removing a searched
    // column means changing this count too. The search "ama" becomes "%ama%" and finds "Amani", as
    // SQLite's LIKE ignores ASCII case by default.
    for (int i = 0; i < 7; ++i) args << motif;
  }
  sql += QStringLiteral(" ORDER BY nom COLLATE NOCASE, postnom COLLATE NOCASE");
  if (limit > 0) {
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    args << limit << offset;
  }
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(sql, args);
}

QCoro::Task<std::optional<Row>> EcoleDataService::getApprenantByMatricule(QString matricule) {
  if (online()) {
    ChampsFormulaire c = base(QStringLiteral("get_apprenant_by_matricule"));
    c.append({QStringLiteral("matricule"), matricule});
    const QJsonObject o = co_await postRaw(std::move(c));
    const QJsonValue data = o.value(QStringLiteral("data"));
    // An answer whose `data` is no object means the pupil was not found and gives an empty
    // optional. Network and server failures do not come this way: postRaw() throws them.
    if (data.isObject()) co_return data.toObject().toVariantMap();
    co_return std::nullopt;
  }
  co_await DatabaseService::instance().database();
  // Any branch of the firm: a pupil who moved keeps one file.
  const Rows l = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM apprenants WHERE idm=? AND code=? AND status=0 LIMIT 1"),
      {_idm, matricule});
  if (l.isEmpty()) co_return std::nullopt;
  co_return l.first();
}

QCoro::Task<Row> EcoleDataService::addApprenantOnline(Row ligne) {
  ChampsFormulaire c = base(QStringLiteral("add_apprenant"));
  ajouterLigneEcole(c, ligne);
  const QJsonObject o = co_await postRaw(std::move(c));
  // The whole answer is handed back as a row, its status field included, not just a `data` part.
  co_return o.toVariantMap();
}

QCoro::Task<> EcoleDataService::updateApprenantOnline(QString code, Row changements) {
  ChampsFormulaire c = base(QStringLiteral("update_apprenant"), false);
  c.append({QStringLiteral("code"), code});
  ajouterLigneEcole(c, changements);
  co_await postRaw(std::move(c));
}

QCoro::Task<> EcoleDataService::deleteApprenantOnline(QString code) {
  ChampsFormulaire c = base(QStringLiteral("delete_apprenant"), false);
  c.append({QStringLiteral("code"), code});
  co_await postRaw(std::move(c));
}

// Sums one fee for one year over the whole branch in a single read, giving pupil, then currency,
// then amount. payeEn() picks a pupil's figure out of it, which spares a query per pupil.
QCoro::Task<EcoleDataService::PayesParDevise> EcoleDataService::getPayeResume(QString codeFrais,
                                                                              QString annee) {
  Rows lignes;
  if (online()) {
    ChampsFormulaire c = base(QStringLiteral("get_paye_resume"));
    // In the sales rows the fee's code is stored in `id_categorie` and the school year in
    // `operation`; the payment queries below use the same two columns.
    c.append({QStringLiteral("id_categorie"), codeFrais});
    c.append({QStringLiteral("operation"), annee});
    lignes = co_await _postAction(std::move(c));
  } else {
    co_await DatabaseService::instance().database();
    lignes = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT barcode, UPPER(TRIM(COALESCE(devise, ''))) AS devise, COALESCE(SUM(pv),0) t "
                       "FROM ventes WHERE idm=? AND id_suc=? AND id_categorie=? AND operation=? AND status=0 "
                       "GROUP BY barcode, UPPER(TRIM(COALESCE(devise, '')))"),
        {_idm, _idSuc, codeFrais, annee});
  }
  // The currency is trimmed and put in upper case again because online rows do not pass through
  // the SQL above. Rows of 10 under " usd" and 5 under "USD" add up to 15 under "USD"; a payment
  // without currency stays under the empty key.
  PayesParDevise payes;
  for (const Row& l : lignes)
    payes[enTexte::valeur(l.value(QStringLiteral("barcode")))]
         [enTexte::valeur(l.value(QStringLiteral("devise"))).trimmed().toUpper()] +=
        _d(l.value(QStringLiteral("t")));
  co_return payes;
}

double EcoleDataService::payeEn(const PayesParDevise& payes, const QString& matricule,
                                const QString& devise) {
  const QHash<QString, double> eleve = payes.value(matricule);
  const QString d = devise.trimmed().toUpper();
  // Payments without a currency count towards whichever one is asked. With 5 under the empty key,
  // 20 under USD and 1000 under CDF, " usd " gives 25. An empty currency gives 5: the test keeps
  // the empty key from being added twice.
  return eleve.value(QString()) + (d.isEmpty() ? 0.0 : eleve.value(d));
}

QCoro::Task<double> EcoleDataService::getPayeEleve(QString matricule, QString annee, QString devise) {
  if (online()) {
    ChampsFormulaire c = base(QStringLiteral("get_paye_eleve"));
    c.append({QStringLiteral("barcode"), matricule});
    c.append({QStringLiteral("id_categorie"), QStringLiteral("FRSC")});
    c.append({QStringLiteral("operation"), annee});
    const QJsonObject o = co_await postRaw(std::move(c));
    co_return _d(o.value(QStringLiteral("paye")).toVariant());
  }
  co_await DatabaseService::instance().database();
  // The IN list applies the rule of payeEn(): the currency asked, plus payments that have none.
  // COALESCE turns the null sum of a pupil without payments into 0.
  const Rows l = DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT COALESCE(SUM(pv),0) t FROM ventes WHERE idm=? AND id_suc=? AND barcode=? AND "
          "id_categorie=? AND operation=? AND status=0 AND UPPER(TRIM(COALESCE(devise, ''))) IN (?, '')"),
      {_idm, _idSuc, matricule, QStringLiteral("FRSC"), annee, devise.trimmed().toUpper()});
  co_return l.isEmpty() ? 0.0 : _d(l.first().value(QStringLiteral("t")));
}

// Returns the payments of all years and currencies, latest first, with `id` settling the order
// within one date. getPayesParCategorie() does its sorting out on top of this list.
QCoro::Task<Rows> EcoleDataService::getPaiementsEleve(QString matricule) {
  if (online()) {
    ChampsFormulaire c = base(QStringLiteral("get_paiements_eleve"));
    c.append({QStringLiteral("barcode"), matricule});
    co_return co_await _postAction(std::move(c));
  }
  co_await DatabaseService::instance().database();
  // "+date_operation": without it SQLite walks the branch's whole date index to spare sorting the
  // pupil's few rows found through the barcode index.
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM ventes WHERE idm=? AND id_suc=? AND barcode=? AND status=0 ORDER BY "
                     "+date_operation DESC, id DESC"),
      {_idm, _idSuc, matricule});
}

QCoro::Task<QMap<QString, double>> EcoleDataService::getPayesParCategorie(QString matricule, QString annee,
                                                                          QString devise) {
  // With a currency, a payment in another one is no part of it; one without a currency always is.
  const QString voulue = devise.trimmed().toUpper();
  // Going through getPaiementsEleve() lets one loop serve both modes. The filters therefore live
  // here in C++ and not in SQL.
  const Rows paiements = co_await getPaiementsEleve(matricule);
  QMap<QString, double> payes;
  for (const Row& p : paiements) {
    const QString operation = enTexte::valeur(p.value(QStringLiteral("operation")));
    const QVariant st = p.value(QStringLiteral("status"));
    const QString status = statutPaiementEcole(st);
    // The local query has already kept status 0; this check is for rows received from the server.
    if (status != QLatin1String("0")) continue;
    const QString sienne = enTexte::valeur(p.value(QStringLiteral("devise"))).trimmed().toUpper();
    // With "USD" asked, a USD payment and one without currency pass while a CDF one is skipped. An
    // empty request turns the filter off and adds up all currencies, unlike payeEn(), which then
    // keeps just the payments without one.
    if (!voulue.isEmpty() && !sienne.isEmpty() && sienne != voulue) continue;
    const QString frais = enTexte::valeur(p.value(QStringLiteral("id_categorie")));
    const double pv = _d(p.value(QStringLiteral("pv")));
    // The year must match character for character. A negative amount under the right year lowers
    // the total; under another year, zero and negative amounts are passed over without a log line.
    if (operation == annee) {
      payes[frais] += pv;
    } else if (pv > 0) {
      // A payment booked under another year is the usual reason for a balance that looks wrong.
      qInfo().noquote() << QStringLiteral("[SOLDE-DIAG] paiement NON compté : operation_paiement=\"") +
                               operation + QStringLiteral("\" ≠ annee_calcul=\"") + annee +
                               QStringLiteral("\" | frais=") + frais + QStringLiteral(" | montant=") +
                               QString::number(pv, 'g', 15) + QStringLiteral(" | barcode=") + matricule;
    }
  }
  co_return payes;
}

QCoro::Task<> EcoleDataService::addPaiementScolaireOnline(Row vente) {
  ChampsFormulaire c = base(QStringLiteral("add_paiement_scolaire"));
  ajouterLigneEcole(c, vente);
  // Its key and invoice number are minted again by a new try: the same payment is not paid twice.
  const QStringList sauf{QStringLiteral("iu"), QStringLiteral("facture"), QStringLiteral("cle_evenement")};
  // Computed before the form is moved away on the next line. The three excluded fields differ
  // between two tries, so leaving them in would give the same payment two fingerprints.
  const QString empreinte = operationUnique::empreinte(kEndpoint, c, sauf);
  co_await operationUnique::ecrireSansCle(kEndpoint, std::move(c), empreinte, kDelaiMs);
}

QCoro::Task<QString> EcoleDataService::downloadCardTemplates(QString kind) {
  ChampsFormulaire c = base(QStringLiteral("get"), false);
  c.append({QStringLiteral("kind"), kind});
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kEndpointCartes, c, horloge::delaiMs(kDelaiCartesMs));
  // Read through the helper that ignores the HTTP status, so a message sent with an error code
  // still reaches the user. The bundle is returned as text, without being parsed here.
  const QJsonObject o = reponseSansStatutEcole(r, QStringLiteral("Récupération échouée"));
  co_return serveur::texte(o.value(QStringLiteral("bundle")));
}

QCoro::Task<> EcoleDataService::uploadCardTemplates(QString bundle, QString kind) {
  ChampsFormulaire c = base(QStringLiteral("save"), false);
  c.append({QStringLiteral("kind"), kind});
  // The bundle travels as a file part made from memory: the bytes are filled in and the path is
  // left empty. uploadPhotoOnline() does the reverse, giving a path and no bytes.
  PieceJointe piece{QStringLiteral("bundle"),
                    QStringLiteral("bundle.json"),
                    bundle.toUtf8(),
                    {},
                    QStringLiteral("text/plain; charset=utf-8")};
  QList<PieceJointe> pieces;
  pieces << piece;
  const ReponseServeur r = co_await ServeurClient::instance().envoyerFichiers(
      kEndpointCartes, c, pieces, horloge::delaiMs(kDelaiCartesMs));
  // The object is not needed; the call is there for the exception it throws on a refusal.
  reponseSansStatutEcole(r, QStringLiteral("Envoi échoué"));
}

// Photos ------------------------------------------------------------------------------------------

QString EcoleDataService::photoUrl(const QString& nom) {
  // An empty name and "no" both mean that the pupil has no photo, and give an empty address. Other
  // names are percent-encoded as a single path segment: "a b.jpg" becomes "a%20b.jpg", and a slash
  // would become "%2F".
  if (nom.isEmpty() || nom == QLatin1String("no")) return {};
  return ServeurClient::adresseBase() + kDossierPublicPhotosEcole +
         QString::fromUtf8(QUrl::toPercentEncoding(nom));
}

// The `photo` column holds either a path on this device or a bare file name on the server. A
// separator of either kind marks the path; importImagesApprenants() uses this to leave local
// photos alone.
bool EcoleDataService::estCheminLocal(const QString& photo) {
  return photo.contains(QLatin1Char('/')) || photo.contains(QLatin1Char('\\'));
}

// Gives the real path of a photo that lies directly in the photo folder, and an empty string for
// anything else: a bare server name, a file elsewhere or in a subfolder, or one that no longer
// exists.
QString EcoleDataService::photoStockee(const QString& photo) {
  if (photo.isEmpty() || photo.contains(QLatin1String(".."))) return {};
  QString dossier;
  // A missing documents folder is an error for the other callers, but here it just means that
  // there is no stored photo.
  try {
    dossier = dossierPhotos();
  } catch (const std::exception&) {
    return {};
  }
  const QFileInfo f(photo);
  // A relative name would be resolved against the working directory, hence the test for an
  // absolute path. Cleaning both sides keeps a doubled separator or a "." from making equal
  // folders look different.
  if (!f.isAbsolute() || QDir::cleanPath(f.absolutePath()) != QDir::cleanPath(dossier)) return {};
  // A link in the folder could still lead elsewhere.
  const QFileInfo reel(f.canonicalFilePath());
  // The folder is resolved too, so a documents folder that is itself reached through a link still
  // compares equal. For a vanished file the canonical path is empty and isFile() is false.
  if (!reel.isFile() || reel.absolutePath() != QFileInfo(dossier).canonicalFilePath()) return {};
  return reel.filePath();
}

// The name depends on the matricule alone, so a later import replaces the pupil's earlier download
// instead of piling up files. Characters outside letters, digits and "_" are dropped: "AB-12/3"
// gives "srv_AB123.jpg".
QString EcoleDataService::nomPhotoServeur(const QString& matricule) {
  static const QRegularExpression horsNom(QStringLiteral("[^A-Za-z0-9_]"));
  return QStringLiteral("srv_") + QString(matricule).remove(horsNom) + QStringLiteral(".jpg");
}

QString EcoleDataService::dossierPhotos() {
  const QString d = chemins::dossierDocuments(kDossierPhotos);
  if (d.isEmpty()) throw ErreurMeruva(QStringLiteral("Dossier des documents introuvable"));
  return d;
}

QCoro::Task<QString> EcoleDataService::uploadPhotoOnline(QString matricule, QString chemin) {
  ChampsFormulaire c = base(QStringLiteral("upload_photo"), false);
  c.append({QStringLiteral("matricule"), matricule});
  PieceJointe piece{
      QStringLiteral("photo"), QFileInfo(chemin).fileName(), {}, chemin, QStringLiteral("image/jpeg")};
  QList<PieceJointe> pieces;
  pieces << piece;
  const ReponseServeur r = co_await ServeurClient::instance().envoyerFichiers(
      kEndpoint, c, pieces, horloge::delaiMs(kDelaiPhotoMs));
  const QJsonObject o = reponseSansStatutEcole(r, QStringLiteral("Upload échoué"));
  co_return serveur::texte(o.value(QStringLiteral("photo")));
}

QCoro::Task<QString> EcoleDataService::updateApprenantPhoto(QString matricule, QString chemin,
                                                            Row apprenant) {
  if (online()) {
    // The file and the pupil's row that names it: one call the server does whole, once for this photo.
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) throw ErreurMeruva(QStringLiteral("Photo illisible"));
    // Read once, so the bytes that are fingerprinted are the very bytes that are sent, even if the
    // file changes meanwhile.
    const QByteArray octets = fichier.readAll();
    // Firm, pupil and content together identify the operation: trying the same picture again gives
    // the same fingerprint, and another picture for the same pupil gives a new one.
    const QString empreinte =
        QStringLiteral("photo|") + _idm + QLatin1Char('|') + matricule + QLatin1Char('|') +
        QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Sha1).toHex());
    ChampsFormulaire envoi{{QStringLiteral("action"), QStringLiteral("upload_photo")},
                           {QStringLiteral("matricule"), matricule}};
    ChampsFormulaire fiche{{QStringLiteral("action"), QStringLiteral("update_apprenant")},
                           {QStringLiteral("code"), matricule}};
    // The caller's `photo` may be a path on this device, which means nothing to the server. It is
    // removed and the field is left to reprendre().
    apprenant.remove(QStringLiteral("photo"));
    ajouterLigneEcole(fiche, apprenant);
    operationUnique::reprendre(fiche, QStringLiteral("photo"));
    operationUnique::Appel a;
    a.chemin = kEndpoint;
    a.base = base(QStringLiteral("operation"));
    a.cle = QStringLiteral("photo:") + matricule + QLatin1Char(':') +
            operationUnique::reprise(empreinte, iuAleatoire(12));
    a.etapes = {envoi, fiche};
    a.delaiMs = kDelaiPhotoMs;
    a.fichiers << PieceJointe{
        QStringLiteral("photo"), QFileInfo(chemin).fileName(), octets, {}, QStringLiteral("image/jpeg")};
    a.empreinte = empreinte;
    const QJsonObject o = co_await operationUnique::envoyer(std::move(a));
    // Reached only when envoyer() has not thrown. After a failure the fingerprint is not marked as
    // done, so a new try is still tied to the same operation.
    operationUnique::faite(empreinte);
    co_return serveur::texte(o.value(QStringLiteral("photo")));
  }
  const QString dossier = dossierPhotos();
  // The clock names the file; a photo stored in the same millisecond takes the next free one.
  qint64 ms = horloge::epochMs();
  QString cible;
  do {
    cible = QDir(dossier).filePath(QStringLiteral("apr_%1.jpg").arg(ms++));
  } while (QFileInfo::exists(cible));
  // QFile::copy() refuses to overwrite, which is why the loop above first looks for a free name.
  if (!QFile::copy(chemin, cible)) throw ErreurMeruva(QStringLiteral("Copie de la photo impossible"));
  co_await DatabaseService::instance().database();
  // No row took it (a pupil of another device): not a success; the copy stays.
  if (majPhotoEleve(_idm, matricule, cible) == 0)
    throw ErreurMeruva(QStringLiteral("aucun enregistrement trouvé."));
  // The full path is what the row now holds, and its separators are what make estCheminLocal()
  // recognise the photo as local.
  co_return cible;
}

QCoro::Task<EcoleDataService::ComptesImages> EcoleDataService::importImagesApprenants(
    Progression progression) {
  const Rows serveurLignes = co_await _postAction(base(QStringLiteral("get_apprenants")));
  const QString dossier = dossierPhotos();
  Rows retenus;
  for (const Row& l : serveurLignes) {
    const QString photo = enTexte::valeur(l.value(QStringLiteral("photo")));
    // Keeps bare server names. Pupils without a photo, or whose value is a path from some device,
    // are left out before the total is taken, so they do not count as failures.
    if (!photo.isEmpty() && photo != QLatin1String("no") && !estCheminLocal(photo)) retenus << l;
  }
  co_await DatabaseService::instance().database();
  ComptesImages comptes;
  comptes.total = int(retenus.size());
  for (int i = 0; i < retenus.size(); ++i) {
    const Row& l = retenus.at(i);
    const QString code = enTexte::valeur(l.value(QStringLiteral("code")));
    const QString photoUrlServeur = enTexte::valeur(l.value(QStringLiteral("photo_url")));
    // An address given by the server has priority; otherwise one is built from the stored name.
    const QString adresse = photoUrlServeur.isEmpty()
                                ? photoUrl(enTexte::valeur(l.value(QStringLiteral("photo"))))
                                : photoUrlServeur;
    bool reussi = false;
    // The try sits inside the loop so that one pupil's failure is logged and counted while the
    // import goes on with the next.
    try {
      // Only the web: another scheme would copy into the folder a local file the server names.
      const QUrl url(adresse);
      const QString schema = url.scheme().toLower();
      if (url.isValid() && (schema == QLatin1String("http") || schema == QLatin1String("https"))) {
        const ReponseServeur r =
            co_await ServeurClient::instance().get(adresse, {}, horloge::delaiMs(kDelaiPhotoMs));
        if (r.ok() && r.statutHttp == 200 && !r.corps.isEmpty()) {
          const QString cible = QDir(dossier).filePath(nomPhotoServeur(code));
          // QSaveFile writes to a temporary file and puts it in place at commit(), so a cut or
          // partial write leaves the earlier photo intact. The row is updated after the commit and
          // thus points to a finished file.
          QSaveFile f(cible);
          if (f.open(QIODevice::WriteOnly) && f.write(r.corps) == r.corps.size() && f.commit()) {
            majPhotoEleve(_idm, code, cible);
            reussi = true;
          }
        }
      }
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Photo de ") + code + QStringLiteral(" non importée : ") +
                                  texteErreur(e);
    }
    // The conditional yields the field itself, not a copy, so the increment reaches `comptes`.
    // Each retained pupil raises one of the two counters, and at the end ok + fail equals total.
    ++(reussi ? comptes.ok : comptes.fail);
    if (progression) progression(i + 1, comptes.total);
  }
  co_return comptes;
}

QCoro::Task<EcoleDataService::ComptesImages> EcoleDataService::exportImagesApprenants(
    Progression progression) {
  // Needed here because the query below reads `_idm` before any call to online() or base().
  charger();
  co_await DatabaseService::instance().database();
  const Rows lignes = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT code, photo FROM apprenants WHERE idm=? AND status=0 ORDER BY id"), {_idm});
  Rows retenus;
  for (const Row& l : lignes) {
    // Replaces the stored value by the checked real path, or drops the pupil. The upload loop then
    // works on files found in the photo folder, and `total` covers just those.
    const QString fichier = photoStockee(enTexte::valeur(l.value(QStringLiteral("photo"))));
    if (!fichier.isEmpty())
      retenus << Row{{QStringLiteral("code"), l.value(QStringLiteral("code"))},
                     {QStringLiteral("photo"), fichier}};
  }
  ComptesImages comptes;
  comptes.total = int(retenus.size());
  for (int i = 0; i < retenus.size(); ++i) {
    const QString code = enTexte::valeur(retenus.at(i).value(QStringLiteral("code")));
    bool reussi = false;
    try {
      // An upload that raises no error but returns an empty photo name counts as a failure.
      reussi =
          !(co_await uploadPhotoOnline(code, enTexte::valeur(retenus.at(i).value(QStringLiteral("photo")))))
               .isEmpty();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Photo de ") + code + QStringLiteral(" non exportée : ") +
                                  texteErreur(e);
    }
    ++(reussi ? comptes.ok : comptes.fail);
    if (progression) progression(i + 1, comptes.total);
  }
  co_return comptes;
}
