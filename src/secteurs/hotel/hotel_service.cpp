/*
 * Answers the hotel's reads and carries its server calls, choosing between the local database and
 * the remote endpoint by the device's mode. A public read first calls `_ensure` to load the firm,
 * branch and mode, then prepares both the online form and the local statement and hands them to
 * `_lire`, which uses one of the two. Online answers go through `_post`, which turns refusals into
 * exceptions, and `_list`, which turns `data` into rows. Writes can be gathered through the shared
 * `_etapes` pointer and sent together by `_enUnAppel`. Billing and conflict rules are delegated to
 * `hotelCalculs`, fed here with settings, rows and the current time.
 */
#include "secteurs/hotel/hotel_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <algorithm>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/tables_hotel.h"

namespace hotelService {
namespace {
QString chemin() { return QString::fromLatin1(HotelService::kChemin); }

// The settings in force: the six keys, each its default when the row lacks it.
Row config(const Row& ligne) {
  // A missing key yields an invalid variant, which counts as null and takes the default. A stored
  // text that is empty but not null is kept, so it does not fall back to "24h" or "10:00".
  const auto valeur = [&ligne](const char* cle, const QString& defaut) {
    const QVariant v = ligne.value(QLatin1String(cle));
    return v.isNull() ? defaut : v.toString();
  };
  // Rebuilds the row from a fixed set of keys: other columns of the table, such as its local `id`,
  // do not reach the callers of `getConfig`.
  return Row{{QStringLiteral("nuitee_type"), valeur("nuitee_type", QStringLiteral("24h"))},
             {QStringLiteral("heure_cutoff"), valeur("heure_cutoff", QStringLiteral("10:00"))},
             {QStringLiteral("devise_defaut"), valeur("devise_defaut", QStringLiteral("FC"))},
             {QStringLiteral("entete_facture"), valeur("entete_facture", {})},
             {QStringLiteral("pied_facture"), valeur("pied_facture", {})},
             {QStringLiteral("iu"), valeur("iu", {})}};
}

// Statements built outside the coroutines (GCC 12 cannot initialise these inside one).
const QString kSql1 = QStringLiteral(
    "SELECT * FROM hotel_config WHERE idm = ? AND status = '0' "
    "ORDER BY id DESC LIMIT 1");
// Numbers sort as text here, so room "10" comes before room "2"; a list that needs natural order
// must sort again.
const QString kSql2 = QStringLiteral(
    "SELECT * FROM hotel_chambres WHERE idm = ? AND id_suc = ? AND "
    "status = '0' ORDER BY numero COLLATE NOCASE ASC");
const QString kSql3 = QStringLiteral(
    "SELECT * FROM hotel_tarifs WHERE idm = ? AND id_suc = ? AND "
    "status = '0' ORDER BY libelle COLLATE NOCASE ASC");
// The `statut` condition mirrors the field `getReservations` posts online; change both together or
// the two modes list different reservations.
const QString kSql4 = QStringLiteral(
    "SELECT * FROM hotel_reservations WHERE idm = ? AND id_suc = ? AND "
    "status = '0' AND statut = 'reservee' ORDER BY date_debut DESC");
const QString kSql5 = QStringLiteral(
    "SELECT * FROM hotel_sejours WHERE idm = ? AND id_suc = ? AND "
    "status = '0' AND statut = ? ORDER BY date_entree DESC");
// A long list's stays: what its search looks in, the rest read for the cards made.
const QString kSqlSejoursAbreges = QStringLiteral(
    "SELECT id, client_nom, chambre_numero, societe, client_tel FROM hotel_sejours WHERE idm = ? AND "
    "id_suc = ? AND status = '0' AND statut = ? ORDER BY date_entree DESC");
// The ids travel as one JSON array in a single bound value, so the statement stays the same for
// one id or a thousand and does not meet SQLite's limit on bound parameters. It has no ORDER BY
// because the rows end up in a hash.
const QString kSqlSejoursEntiers =
    QStringLiteral("SELECT * FROM hotel_sejours WHERE idm = ? AND id IN (SELECT value FROM json_each(?))");
// The same lists, one room's rows only: a conflict check reads nothing else of them.
const QString kSqlReservationsChambre = QStringLiteral(
    "SELECT * FROM hotel_reservations WHERE idm = ? AND id_suc = ? AND "
    "status = '0' AND statut = 'reservee' AND chambre_numero = ? ORDER BY date_debut DESC");
const QString kSqlSejoursChambre = QStringLiteral(
    "SELECT * FROM hotel_sejours WHERE idm = ? AND id_suc = ? AND "
    "status = '0' AND statut = 'en_cours' AND chambre_numero = ? ORDER BY date_entree DESC");
// `id_sejour` holds the stay's local row number, not its `iu`; `_lire` looks that number up and
// binds it as the second value.
const QString kSql6 = QStringLiteral(
    "SELECT * FROM hotel_consommations WHERE idm = ? AND id_sejour = ? AND status = '0' "
    "ORDER BY id DESC");
const QString kSql7 = QStringLiteral(
    "SELECT * FROM hotel_factures WHERE idm = ? AND id_suc = ? AND "
    "status = '0' ORDER BY id DESC");
// An instalment names its invoice by key (the local id differs between devices); one stored before the
// key by the local id.
const QString kSql8 = tablesHotel::parCleOuIdLocal(
    QStringLiteral("SELECT *"),
    QStringLiteral("SELECT * FROM hotel_paiements WHERE idm = ?1 AND status = '0'"),
    QStringLiteral("SELECT * FROM hotel_paiements WHERE idm = ?1 AND status = '0'"),
    QStringLiteral("iu_facture"), QStringLiteral("= ?2"), QStringLiteral("id_facture"),
    QStringLiteral("= ?3"), QStringLiteral("ORDER BY id DESC"));
// At most 60 products come back, the first by name, so a broad search is cut short and the user
// has to type more to reach the rest.
const QString kSql9 = QStringLiteral(
    "SELECT id, produit, pv, qte, devise FROM produits WHERE idm = ? AND id_suc = ? AND "
    "status = '0' AND produit LIKE ? ORDER BY produit COLLATE NOCASE LIMIT 60");
}  // namespace
}  // namespace hotelService

// Must run before `_base` or any argument list is built, since both copy these members. Without
// stored preferences the firm and branch are "0" and the device counts as local.
void HotelService::_ensure() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"), QStringLiteral("0"));
  _idSuc = p.texte(QStringLiteral("idsuc"), QStringLiteral("0"));
  _internetOnly = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _user = p.texte(QStringLiteral("email"));
}

ChampsFormulaire HotelService::_base(const QString& action) const {
  return {
      {QStringLiteral("action"), action}, {QStringLiteral("idm"), _idm}, {QStringLiteral("id_suc"), _idSuc}};
}

// Sends one form and gives back the decoded object, or, while a collector is alive, stores a write
// for later and answers at once.
QCoro::Task<QJsonObject> HotelService::_post(ChampsFormulaire champs) {
  // Reads are never gathered: what they answer is needed now.
  const bool lecture = std::any_of(champs.cbegin(), champs.cend(), [](const auto& c) {
    // Reads are recognised by their action name alone. A new read whose name neither starts with
    // "get_" nor is listed here would be stored instead of sent while steps are gathered, and
    // `_list` would then return no rows without failing.
    return c.first == QLatin1String("action") &&
           (c.second.startsWith(QLatin1String("get_")) || c.second == QLatin1String("search_clients") ||
            c.second == QLatin1String("solde_garantie"));
  });
  if (_etapes && !lecture) {
    _etapes->append(champs);
    // This answer holds only a status: code that runs under a collector cannot count on any value
    // the server would compute.
    co_return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
  }
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(hotelService::chemin(), champs,
                                                                             horloge::delaiMs(kDelaiMs));
  const QJsonDocument doc = serveur::document(r);
  // A body that is not a JSON object, such as a bare list, becomes an error answer here and so
  // throws just below with the generic text.
  const QJsonObject reponse =
      doc.isObject() ? doc.object() : QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}};
  // A refusal is a failure the screen shows; an answer without a status is taken as it comes.
  if (reponse.contains(QStringLiteral("status")) && !serveur::status(reponse)) {
    const QString m = serveur::message(reponse).trimmed();
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
  }
  co_return reponse;
}

// A missing or non-list `data` gives an empty result, so callers cannot tell it from a list with
// nothing in it.
QCoro::Task<Rows> HotelService::_list(ChampsFormulaire champs) {
  const QJsonObject reponse = co_await _post(std::move(champs));
  const QJsonValue data = reponse.value(QStringLiteral("data"));
  Rows lignes;
  if (!data.isArray()) co_return lignes;
  for (const QJsonValue& v : data.toArray()) {
    // One malformed element fails the whole read, rather than returning a list that is silently a
    // row short.
    if (!v.isObject())
      throw ErreurServeur(EchecServeur::ReponseIllisible, texteEchecServeur(EchecServeur::ReponseIllisible));
    lignes << v.toObject().toVariantMap();
  }
  co_return lignes;
}

// The fixed columns are inserted last and replace any of the same name in `colonnes`, so a row
// copied from an existing one does not keep its old `id_enligne` or `status`.
Row HotelService::_nouvelleLigne(Row colonnes, const QString& idm, const QString& idSuc,
                                 const QString& maintenant) {
  colonnes.insert(QStringLiteral("idm"), idm);
  colonnes.insert(QStringLiteral("id_suc"), idSuc);
  colonnes.insert(QStringLiteral("status"), QStringLiteral("0"));
  colonnes.insert(QStringLiteral("etat"), QStringLiteral("no"));
  colonnes.insert(QStringLiteral("id_enligne"), 0);
  colonnes.insert(QStringLiteral("date_creation"), maintenant);
  return colonnes;
}

QString HotelService::_iu(const QString& prefixe) {
  // Two rows written in one clock tick (one money row per currency) each take the next value.
  return prefixe + iuMicro12() + queueIu();
}

// Turns a shared `iu` into this device's row number, or 0 when the firm has no such row. If
// several rows carry the `iu`, the lowest id wins. The table name cannot be a bound value, hence
// its check before it joins the statement.
qint64 HotelService::_idLocal(const QString& table, const QString& iu) const {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT id FROM ") + verifierIdentifiant(table) +
          QStringLiteral(" WHERE idm = ? AND iu = ? ORDER BY id LIMIT 1"),
      {_idm, iu});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("id")).toLongLong();
}

QString HotelService::fmtDateConso(const QVariant& valeur) { return hotelCalculs::fmtDateConso(valeur); }

// ---- reads -------------------------------------------------------------------------------------

// Builds no braced list or literal inside an awaited expression: GCC 12 rejects them in coroutines.
QCoro::Task<Rows> HotelService::_lire(ChampsFormulaire enLigne, QString sql, QVariantList args,
                                      QString tableLien, QString iuLien) {
  // Online, the statement, its arguments and the link are all ignored; the `iu` already stands in
  // the form's fields.
  if (online()) co_return co_await _list(std::move(enLigne));
  // Awaited before the synchronous queries below, including the lookup made by `_idLocal`.
  co_await DatabaseService::instance().database();
  // Links between local rows hold local ids.
  if (!tableLien.isEmpty()) args << _idLocal(tableLien, iuLien);
  // The linked id was appended last, so a statement used with a link table must keep its
  // placeholder for that id in last position.
  co_return DatabaseService::instance().rawQuery(sql, args);
}

QCoro::Task<Row> HotelService::getConfig() {
  _ensure();
  const QVariantList args{_idm};
  const Rows r = co_await _lire(_base(QStringLiteral("get_config")), hotelService::kSql1, args);
  // Without a settings row the defaults apply in full, so the caller gets "24h", "10:00" and "FC"
  // rather than a failure.
  co_return hotelService::config(r.isEmpty() ? Row() : r.first());
}

// An ordinary function, not a coroutine: it builds the braced argument list itself and returns the
// task of `_lire`, which takes its parameters by value and so does not depend on these
// temporaries.
QCoro::Task<Rows> HotelService::getChambres() {
  _ensure();
  return _lire(_base(QStringLiteral("get_chambres")), hotelService::kSql2, {_idm, _idSuc});
}

QCoro::Task<Rows> HotelService::getTarifs() {
  _ensure();
  return _lire(_base(QStringLiteral("get_tarifs")), hotelService::kSql3, {_idm, _idSuc});
}

QCoro::Task<Rows> HotelService::getReservations() {
  _ensure();
  ChampsFormulaire c = _base(QStringLiteral("get_reservations"));
  c.append({QStringLiteral("statut"), QStringLiteral("reservee")});
  return _lire(c, hotelService::kSql4, {_idm, _idSuc});
}

QCoro::Task<Rows> HotelService::getSejours(QString statut) {
  _ensure();
  ChampsFormulaire c = _base(QStringLiteral("get_sejours"));
  c.append({QStringLiteral("statut"), statut});
  return _lire(c, hotelService::kSql5, {_idm, _idSuc, statut});
}

// Locally the short rows lack `iu`, which is how `sejourAbrege` recognises them; adding that
// column to the short statement would make them pass for whole rows. Online it falls back on
// `getSejours`.
QCoro::Task<Rows> HotelService::sejoursAbreges(QString statut) {
  _ensure();
  if (online()) co_return co_await getSejours(statut);
  const QVariantList args{_idm, _idSuc, statut};
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(hotelService::kSqlSejoursAbreges, args);
}

// Reads the local database whatever the mode, and synchronously. An id without a row of the firm
// is simply absent from the result, so callers must look up each id rather than assume it is
// there.
QHash<qint64, Row> HotelService::sejoursEntiers(const QList<qint64>& ids) {
  _ensure();
  QHash<qint64, Row> r;
  if (ids.isEmpty()) return r;
  QString liste = QStringLiteral("[");
  for (const qint64 id : ids) {
    // A size above 1 means an id already follows the bracket: ids 4 and 9 give "[4,9]", and 4
    // alone gives "[4]".
    if (liste.size() > 1) liste += QLatin1Char(',');
    liste += QString::number(id);
  }
  liste += QLatin1Char(']');
  for (Row& s : DatabaseService::instance().rawQuery(hotelService::kSqlSejoursEntiers, {_idm, liste})) {
    // The id is taken out before the row is moved into the hash, as a moved-from row can no longer
    // be relied on.
    const qint64 id = s.value(QStringLiteral("id")).toLongLong();
    r.insert(id, std::move(s));
  }
  return r;
}

QCoro::Task<Rows> HotelService::getConsommations(QString iuSejour) {
  _ensure();
  ChampsFormulaire c = _base(QStringLiteral("get_consommations"));
  c.append({QStringLiteral("iu_sejour"), iuSejour});
  // Only the firm is given here; `_lire` adds the stay's local id to complete the two values the
  // statement expects.
  return _lire(c, hotelService::kSql6, {_idm}, tablesHotel::kSejours, iuSejour);
}

QCoro::Task<Rows> HotelService::getFactures() {
  _ensure();
  return _lire(_base(QStringLiteral("get_factures")), hotelService::kSql7, {_idm, _idSuc});
}

QCoro::Task<Rows> HotelService::getPaiements(QString iuFacture) {
  _ensure();
  ChampsFormulaire c = _base(QStringLiteral("get_paiements"));
  c.append({QStringLiteral("iu_facture"), iuFacture});
  // The values fill ?1 (firm), ?2 (the invoice's `iu`) and, through `_lire`, ?3 (its local id), so
  // both ways of naming an invoice are covered by one statement.
  return _lire(c, hotelService::kSql8, {_idm, iuFacture}, tablesHotel::kFactures, iuFacture);
}

QCoro::Task<Rows> HotelService::getProduits(QString recherche) {
  _ensure();
  ChampsFormulaire c = _base(QStringLiteral("get_produits_conso"));
  c.append({QStringLiteral("q"), recherche});
  // Locally the trimmed text is matched anywhere in the name. An empty search becomes "%%" and
  // lists the first products by name; a "%" or "_" typed by the user acts as a wildcard.
  return _lire(c, hotelService::kSql9,
               {_idm, _idSuc, QStringLiteral("%") + recherche.trimmed() + QStringLiteral("%")});
}

// ---- billing arithmetic --------------------------------------------------------------------------

double HotelService::calculerUnites(const QDateTime& entree, const QString& cutoff, const QString& mode,
                                    const QString& nuiteeType, const QDateTime& sortie) {
  return hotelCalculs::calculerUnites(entree, cutoff, mode, nuiteeType, sortie);
}

double HotelService::unitesFacturees(const Row& sejour, const Row& config,
                                     std::optional<QDateTime> sortie) const {
  // Without an exit the units run to the current time, so two calls on the same stay can give
  // different figures.
  return hotelCalculs::unitesFacturees(sejour, config, sortie.value_or(horloge::maintenant()));
}

QCoro::Task<double> HotelService::montantChambre(Row sejour) {
  const Row config = co_await getConfig();
  // The settings are read again at each call, so a changed cutoff hour or night type counts from
  // the next amount on.
  co_return hotelCalculs::montantChambre(sejour, config, horloge::maintenant());
}

QDateTime HotelService::finDepuisQuantite(const QDateTime& debut, const QString& mode, int quantite) {
  return hotelCalculs::finDepuisQuantite(debut, mode, quantite);
}

QCoro::Task<Row> HotelService::estimerSejour(QDateTime debut, QDateTime fin, QString mode,
                                             double prixUnitaire) {
  _ensure();
  const Row config = co_await getConfig();
  const double unites =
      hotelCalculs::calculerUnites(debut, config.value(QStringLiteral("heure_cutoff")).toString(), mode,
                                   config.value(QStringLiteral("nuitee_type")).toString(), fin);
  // The plain product, without rounding or discount: 3 units at 50 give a total of 150, in
  // whatever currency the price was in.
  co_return Row{{QStringLiteral("unites"), unites}, {QStringLiteral("total"), unites * prixUnitaire}};
}

QString HotelService::lignesPeriode(const QVariant& debut, const QVariant& fin, const QString& libelleDebut,
                                    const QString& libelleFin) {
  return hotelCalculs::lignesPeriode(debut, fin, libelleDebut, libelleFin);
}

QCoro::Task<std::optional<QString>> HotelService::conflitChambre(QString numero, QDateTime debut,
                                                                 QDateTime fin, QString excludeReservationIu,
                                                                 QString excludeSejourIu) {
  _ensure();
  ChampsFormulaire enLigneR = _base(QStringLiteral("get_reservations"));
  enLigneR.append({QStringLiteral("statut"), QStringLiteral("reservee")});
  ChampsFormulaire enLigneS = _base(QStringLiteral("get_sejours"));
  enLigneS.append({QStringLiteral("statut"), QStringLiteral("en_cours")});
  // Both local statements take the same three values in the same order, so one list serves the two
  // reads.
  const QVariantList args{_idm, _idSuc, numero};
  const Rows reservations = co_await _lire(enLigneR, hotelService::kSqlReservationsChambre, args);
  const Rows sejours = co_await _lire(enLigneS, hotelService::kSqlSejoursChambre, args);
  // The online forms above name no room, so `numero` is passed here as well to pick out the rows
  // that matter. The two excluded `iu` keep a booking or stay being changed from clashing with
  // itself.
  co_return hotelCalculs::conflitChambre(reservations, sejours, numero, debut, fin, horloge::maintenant(),
                                         excludeReservationIu, excludeSejourIu);
}

QCoro::Task<QJsonObject> HotelService::_enUnAppel(QString cle, QList<ChampsFormulaire> etapes,
                                                  QString empreinte) {
  // Part of a larger operation: its posts go with that one's.
  if (_etapes) {
    // With a collector alive the steps join it in order and nothing is sent. A caller that
    // gathered its own steps must therefore let its collector end before calling this, or they go
    // back into its own list. The empty object returned carries no server answer.
    _etapes->append(etapes);
    co_return QJsonObject{};
  }
  operationUnique::Appel a;
  a.chemin = hotelService::chemin();
  a.base = _base(QStringLiteral("operation"));
  // The key identifies the operation to the server, so a retry must reuse the same one; a fresh
  // key would have the steps done a second time.
  a.cle = cle;
  a.etapes = std::move(etapes);
  a.delaiMs = kDelaiMs;
  a.empreinte = empreinte;
  const QJsonObject reponse = co_await operationUnique::envoyer(std::move(a));
  // Reached only when the sending did not throw: after a failure the fingerprint is not marked as
  // done.
  operationUnique::faite(empreinte);
  co_return reponse;
}
