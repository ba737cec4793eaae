/*
 * Stores and reads a car park's tariffs, places, subscribers, tickets and takings, through forms
 * posted to the server or in the local database, as online() decides. Lists and simple writes go
 * through postRaw, which throws unless the server reports success. The user, firm and branch
 * copied by refresh() go into the rows and forms, so methods that start an operation call
 * _ensure() first. Overloads taking an Executor work inside the caller's transaction, which lets a
 * local exit write its takings and close its ticket together. Prices and durations are pure
 * calculations at the end of the ticket section.
 */
#include "secteurs/parking/parking_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <cmath>

#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"

namespace parkingService {
namespace {

// Shared by both creerEntree overloads, so the refusal reads the same online and locally. The
// plate is shown trimmed and in capitals, the form in which ticketEnCoursDe compares it.
QString dejaDedans(const QString& plaque, const Row& ticket) {
  return QStringLiteral("Le véhicule ") + plaque.trimmed().toUpper() +
         QStringLiteral(" est déjà dans le parking (ticket ") +
         ticket.value(QStringLiteral("code_ticket")).toString() + QStringLiteral(").");
}

// One function object for the whole process, in a local static so that it is built at its first
// use. It is empty until setTirage fills it, and storing an empty one brings the random generator
// back.
ParkingService::Tirage& tirage() {
  static ParkingService::Tirage t;
  return t;
}

// Both bounds are included. A replacement source is clamped so its value keeps the number of
// digits callers rely on: two for genCodeTicket, three for corpsIu. bounded() leaves out its upper
// limit, hence the added one: tirer(10, 99) asks for bounded(10, 100).
int tirer(int min, int max) {
  if (const auto& t = tirage()) return std::clamp(t(min, max), min, max);
  return int(QRandomGenerator::global()->bounded(min, max + 1));
}

// Today in the format in which date_operation is written, so it can be compared with the column
// directly.
QString aujourdHui() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }

// " AND id_suc = ?" and its value, only for a chosen branch.
QString sucClause(const QString& idSuc, QVariantList& args) {
  // The value is appended as the text is made, so this clause must hold the last placeholder of
  // the statement and be built once the earlier values are in the list. With {idm} and branch 7
  // the list becomes {idm, 7}; an empty branch adds nothing and the query covers the whole firm.
  if (idSuc.isEmpty()) return {};
  args << idSuc;
  return QStringLiteral(" AND id_suc = ?");
}

// Row entries over the base fields: an entry the row also holds takes the row's value.
void ajouterLigne(ChampsFormulaire& champs, const Row& row) {
  // A replaced field keeps its position and appears once: a base id_suc of 3 with a row id_suc of
  // 5 sends a single id_suc, 5. Appending blindly would send the key twice and leave the choice to
  // the receiver.
  for (auto it = row.cbegin(); it != row.cend(); ++it) {
    const QString valeur = enTexte::lisible(it.value());
    bool remplace = false;
    for (auto& [cle, v] : champs)
      if (cle == it.key()) {
        v = valeur;
        remplace = true;
      }
    if (!remplace) champs.append({it.key(), valeur});
  }
}

// There is no filter on status, so a ticket marked as deleted still holds its code and the code is
// not given to another stay.
const QString kSqlTicketCode =
    QStringLiteral("SELECT 1 FROM parking_tickets WHERE idm = ? AND code_ticket = ? LIMIT 1");

}  // namespace
}  // namespace parkingService

// Acts on all instances of the service, because the source behind tirage() is shared.
void ParkingService::setTirage(Tirage tirage) { parkingService::tirage() = std::move(tirage); }

// Takes a snapshot of the preferences. Later changes to them show only after another call, because
// _ensure() loads just once. Without a stored value the currency is FC and internet_only is non.
void ParkingService::refresh() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _nom = p.texte(QStringLiteral("nom"));
  _role = p.texte(QStringLiteral("role"));
  _devise = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  _internetOnly = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _loaded = true;
}

// Lets a service be used without a prior refresh(). It has to come before _idm or _idSuc are read,
// otherwise rows and filters would be built with empty ones.
void ParkingService::_ensure() {
  if (!_loaded) refresh();
}

// Case does not matter: Admin and ADMIN both count. This reads the loaded copy without calling
// _ensure(), so refresh() must have run before, as the report screen does in its _init.
bool ParkingService::isAdmin() const { return _role.toLower() == QLatin1String("admin"); }

// ---- server -------------------------------------------------------------------------------------

ChampsFormulaire ParkingService::_base(const QString& action, std::optional<QString> sucOverride) const {
  // An override that is given but empty is kept, since value_or falls back to _idSuc only when
  // there is none. A list asked for with an empty branch therefore posts an empty id_suc, while
  // _base(action) alone posts the user's own branch.
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), _idm},
          {QStringLiteral("id_suc"), sucOverride.value_or(_idSuc)}};
}

// Returns the whole answer, not just its data, because callers also read other keys such as the id
// of a new ticket. Once it returns, the status need not be checked again.
QCoro::Task<QJsonObject> ParkingService::postRaw(ChampsFormulaire champs) {
  const QString chemin = QString::fromLatin1(kChemin);
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, std::move(champs),
                                                                             horloge::delaiMs(kDelaiMs));
  const QJsonDocument doc = serveur::document(r);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide"));
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
    // The message may be text, another type, null or absent. A message of 12 is thrown as the text
    // 12; a null, missing or empty one gives the general wording instead.
    const QJsonValue m = o.value(QStringLiteral("message"));
    const QString texte = m.isString()                    ? m.toString()
                          : m.isUndefined() || m.isNull() ? QString()
                                                          : m.toVariant().toString();
    throw ErreurMeruva(texte.isEmpty() ? QStringLiteral("Erreur serveur") : texte);
  }
  co_return o;
}

// A missing data, or one that is not an array, gives an empty list and no error. Elements that are
// not objects are dropped: one object and a number yield one row.
QCoro::Task<Rows> ParkingService::_list(ChampsFormulaire champs) {
  const QJsonObject o = co_await postRaw(std::move(champs));
  Rows lignes;
  const QJsonValue data = o.value(QStringLiteral("data"));
  if (!data.isArray()) co_return lignes;
  for (const QJsonValue& v : data.toArray())
    if (v.isObject()) lignes << v.toObject().toVariantMap();
  co_return lignes;
}

// For writes whose answer holds nothing the caller needs. A refusal still reaches the caller as
// the exception of postRaw.
QCoro::Task<> ParkingService::_poster(ChampsFormulaire champs) { co_await postRaw(std::move(champs)); }

namespace parkingService {
namespace {
// The firm, "yyMMddHHmmss" and three digits.
QString corpsIu(const QString& idm) {
  // Three digits drawn within one second may repeat; keep every draw of the current second apart.
  static QMutex verrou;
  // reelle is the clock second last seen, seconde the one written into the key. They part when a
  // second runs out of numbers and seconde moves ahead, which is why the clock is compared with
  // reelle.
  static QDateTime reelle;
  static QDateTime seconde;
  static QSet<int> tires;
  // Held over both the draw and its recording: without it two threads could find the same number
  // free and both use it.
  QMutexLocker l(&verrou);
  const QDateTime maintenant = horloge::maintenant();
  // Milliseconds are cut off, so 10:00:05.120 and 10:00:05.900 count as one second and share one
  // set of drawn numbers.
  const QDateTime s = maintenant.addMSecs(-maintenant.time().msec());
  if (s != reelle) {
    reelle = seconde = s;
    tires.clear();
  }
  // 100 to 999 makes 900 values. Once all are taken the stamp moves on by a second and the set
  // starts empty; otherwise the walk below would look for a free number without end.
  if (tires.size() >= 900) {
    seconde = seconde.addSecs(1);
    tires.clear();
  }
  int n = parkingService::tirer(100, 999);
  // Up to five new draws, then a walk upwards that wraps from 999 to 100. The walk ends even when
  // the source keeps returning one number, because fewer than 900 are taken at this point.
  for (int essai = 0; tires.contains(n) && essai < 5; ++essai) n = parkingService::tirer(100, 999);
  while (tires.contains(n)) n = n == 999 ? 100 : n + 1;
  tires.insert(n);
  return idm + seconde.toString(formatsDate::kHorodatageCourt) + QString::number(n);
}
}  // namespace
}  // namespace parkingService

QString ParkingService::_genIu(const QString& prefixe) const {
  // A ticket's key is PKTK, the firm, the stamp, three digits and whatever queueIu() adds. Each
  // call mints another key, so one that must survive a second try has to be in the row before
  // _completer runs, as abonneEnLigne arranges.
  return prefixe + parkingService::corpsIu(_idm) + queueIu();
}

QString ParkingService::genCodeTicket() const {
  // Only 90 numbers exist per second, so codes can repeat and the local creerEntree checks them
  // against the stored tickets. It also reads the number back from the last two characters, so
  // this part must stay two digits long.
  return QStringLiteral("PK") + horloge::maintenant().toString(formatsDate::kHorodatageCourt) +
         QString::number(parkingService::tirer(10, 99));
}

// ---- reference data -----------------------------------------------------------------------------

QCoro::Task<Rows> ParkingService::_lire(QString action, QString table, QString ordre, QString idSuc) {
  // The strings are taken by value because the callers return as soon as they have the task, and
  // references to their temporaries would dangle after a wait. table and ordre are joined into the
  // SQL as they are, so they must be fixed names from the code.
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(action, idSuc);
    co_return co_await _list(std::move(c));
  }
  co_await DatabaseService::instance().database();
  QVariantList args{_idm};
  // The sort ignores case, so b12 comes after A3 and before C1. The branch clause stands after the
  // firm's placeholder, matching the order of the values.
  const QString sql = QStringLiteral("SELECT * FROM ") + table +
                      QStringLiteral(" WHERE idm = ? AND status = '0'") +
                      parkingService::sucClause(idSuc, args) + QStringLiteral(" ORDER BY ") + ordre +
                      QStringLiteral(" COLLATE NOCASE ASC");
  co_return DatabaseService::instance().rawQuery(sql, args);
}

QCoro::Task<Rows> ParkingService::getTarifs(QString idSuc) {
  return _lire(QStringLiteral("get_tarifs"), QStringLiteral("parking_tarifs"), QStringLiteral("libelle"),
               idSuc);
}
QCoro::Task<Rows> ParkingService::getPlaces(QString idSuc) {
  return _lire(QStringLiteral("get_places"), QStringLiteral("parking_places"), QStringLiteral("code_place"),
               idSuc);
}
QCoro::Task<Rows> ParkingService::getAbonnes(QString idSuc) {
  return _lire(QStringLiteral("get_abonnes"), QStringLiteral("parking_abonnes"), QStringLiteral("nom"),
               idSuc);
}

// Fills in what a form leaves out before the row is sent or stored. idm is overwritten whatever
// the row holds, while id_suc and status keep a value already there, so a caller can save for a
// branch other than its own.
Row ParkingService::_completer(const QString& table, const QString& prefixe, Row row,
                               bool modification) const {
  row.insert(QStringLiteral("idm"), _idm);
  if (!row.contains(QStringLiteral("id_suc"))) row.insert(QStringLiteral("id_suc"), _idSuc);
  if (!row.contains(QStringLiteral("status"))) row.insert(QStringLiteral("status"), QStringLiteral("0"));
  // This applies to updates as well: an edit that should keep a subscriber's badge must carry it
  // in the row, since a missing or empty one is minted anew.
  if (table == QLatin1String("parking_abonnes") && row.value(QStringLiteral("badge")).toString().isEmpty())
    row.insert(QStringLiteral("badge"), QStringLiteral("BADGE") + parkingService::corpsIu(_idm));
  // An update gets no new key, because the stored row must keep the one it was created with.
  if (!modification && !row.contains(QStringLiteral("iu"))) row.insert(QStringLiteral("iu"), _genIu(prefixe));
  // An update receives its id separately, as a condition or a form field. In a new row a leftover
  // id could overwrite an existing record under Conflit::Replace.
  row.remove(QStringLiteral("id"));
  return row;
}

// For a caller that already holds a transaction, so the subscriber can be stored together with its
// other writes. It treats the row as new, so a missing key is minted, and it returns what
// tx.insert gives.
qint64 ParkingService::saveAbonne(Executor& tx, Row row) {
  _ensure();
  row = _completer(QStringLiteral("parking_abonnes"), QStringLiteral("PKA"), std::move(row), false);
  const QString table = QStringLiteral("parking_abonnes");
  return tx.insert(table, DatabaseService::filtrerColonnes(tx, table, row), Conflit::Replace);
}

// Sends a new subscriber and its payment as steps of one operation. The order matters: the
// fingerprint is taken from the form first, the key is obtained with it, and completion comes
// last. Completion can add a freshly minted badge, so a fingerprint taken after it would differ at
// each try.
QCoro::Task<> ParkingService::abonneEnLigne(Row row, QString libelle, double montant, QString devise) {
  _ensure();
  QString empreinte = QStringLiteral("abonne|") + _idm;
  for (auto it = row.cbegin(); it != row.cend(); ++it)
    empreinte += QLatin1Char('|') + it.key() + QLatin1Char('=') + enTexte::valeur(it.value());
  // The same form sent again names the subscriber it was sent with.
  if (!row.contains(QStringLiteral("iu")))
    row.insert(QStringLiteral("iu"), operationUnique::reprise(empreinte, _genIu(QStringLiteral("PKA"))));
  row = _completer(QStringLiteral("parking_abonnes"), QStringLiteral("PKA"), std::move(row), false);
  ChampsFormulaire abonne{{QStringLiteral("action"), QStringLiteral("add_abonne")}};
  parkingService::ajouterLigne(abonne, row);
  operationUnique::Appel a;
  a.chemin = QString::fromLatin1(kChemin);
  a.base = _base(QStringLiteral("operation"));
  // Built from the subscriber's key, so a form that gets its earlier key back also gets the same
  // operation key.
  a.cle = QStringLiteral("abonne:") + row.value(QStringLiteral("iu")).toString();
  a.empreinte = empreinte;
  a.etapes << abonne;
  // A free subscription creates no takings row; an amount that comes to zero or less in
  // montants::centimes counts as free.
  if (montants::centimes(montant) > 0) {
    ChampsFormulaire encaissement{{QStringLiteral("action"), QStringLiteral("add_encaissement")}};
    parkingService::ajouterLigne(
        encaissement,
        _encaissement(libelle, QStringLiteral("Cash"), row.value(QStringLiteral("plaque")).toString(),
                      QStringLiteral("abonnement"), montant, {}, devise, {}));
    a.etapes << encaissement;
  }
  a.delaiMs = kDelaiMs;
  co_await operationUnique::envoyer(std::move(a));
  // Reached only when envoyer has not thrown, so a failed sending is not marked as done and the
  // form can be tried again.
  operationUnique::faite(empreinte);
}

// Common path for tariffs, places and subscribers. The id decides between changing and adding: for
// tarif the server is asked for update_tarif when there is one and add_tarif when there is none.
QCoro::Task<> ParkingService::_save(QString table, QString prefixe, QString action, Row row,
                                    std::optional<qint64> id) {
  _ensure();
  row = _completer(table, prefixe, std::move(row), id.has_value());
  if (online()) {
    ChampsFormulaire c = _base((id ? QStringLiteral("update_") : QStringLiteral("add_")) + action);
    parkingService::ajouterLigne(c, row);
    if (id) {
      // Added by hand because _completer has taken any id out of the row.
      c.append({QStringLiteral("id"), QString::number(*id)});
      co_await _poster(std::move(c));
      co_return;
    }
    // A new row's key and badge are minted again by a new try: the same row is not added twice.
    const QStringList sauf{QStringLiteral("iu"), QStringLiteral("badge")};
    const QString chemin = QString::fromLatin1(kChemin);
    const QString empreinte = operationUnique::empreinte(chemin, c, sauf);
    co_await operationUnique::ecrireSansCle(chemin, std::move(c), empreinte, kDelaiMs);
    co_return;
  }
  co_await DatabaseService::instance().database();
  auto& db = DatabaseService::instance();
  if (id)
    db.update(table, row, QStringLiteral("id = ?"), {*id});
  else
    db.insert(table, row, Conflit::Replace);
}

QCoro::Task<> ParkingService::saveTarif(Row row, std::optional<qint64> id) {
  _ensure();
  // Two tariffs of one name cannot be told apart at the entry: the branch's names stay unique.
  const QString nom = row.value(QStringLiteral("libelle")).toString().trimmed();
  // Hourly tariffs bill by slices, so a slice that is empty, unreadable or below one minute is
  // refused. computeMontant would raise it to 1 and charge each minute as a slice: 60 minutes at
  // 500, with none free, would come to 30000.
  if (row.value(QStringLiteral("mode")).toString() == QLatin1String("horaire") &&
      lecteurNombre::entier(row.value(QStringLiteral("tranche_minutes"))).value_or(0) < 1)
    throw ErreurMeruva(QStringLiteral("Tranche : au moins 1 minute."));
  // Names are compared within the branch the row is meant for, or the user's own when the row
  // names none.
  const QString suc = row.value(QStringLiteral("id_suc")).toString();
  const Rows existants = co_await getTarifs(suc.isEmpty() ? _idSuc : suc);
  // Case and outer spaces do not count, so Moto and moto are one name. When editing, the tariff
  // being saved is passed over by its id; otherwise it would clash with itself and could not keep
  // its name.
  for (const Row& t : existants)
    if (t.value(QStringLiteral("libelle")).toString().trimmed().compare(nom, Qt::CaseInsensitive) == 0 &&
        (!id || lecteurNombre::entierTronque(t.value(QStringLiteral("id"))).value_or(0) != *id))
      throw ErreurMeruva(QStringLiteral("Un tarif « ") + nom + QStringLiteral(" » existe déjà."));
  co_await _save(QStringLiteral("parking_tarifs"), QStringLiteral("PKT"), QStringLiteral("tarif"),
                 std::move(row), id);
}
QCoro::Task<> ParkingService::savePlace(Row row, std::optional<qint64> id) {
  return _save(QStringLiteral("parking_places"), QStringLiteral("PKP"), QStringLiteral("place"),
               std::move(row), id);
}
// Unlike the overload taking an Executor, this one chooses between server and database itself and
// can also update.
QCoro::Task<> ParkingService::saveAbonne(Row row, std::optional<qint64> id) {
  return _save(QStringLiteral("parking_abonnes"), QStringLiteral("PKA"), QStringLiteral("abonne"),
               std::move(row), id);
}

// Locally the row stays in its table with status 1, which the lists and counts leave out. Tickets
// that refer to it keep a valid reference: tarifDuTicket still finds a deleted tariff there.
QCoro::Task<> ParkingService::_supprimer(QString table, QString action, qint64 id) {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(action);
    c.append({QStringLiteral("id"), QString::number(id)});
    co_await _poster(std::move(c));
    co_return;
  }
  co_await DatabaseService::instance().database();
  const Row valeurs{{QStringLiteral("status"), QStringLiteral("1")}};
  DatabaseService::instance().update(table, valeurs, QStringLiteral("id = ?"), {id});
}

QCoro::Task<> ParkingService::deleteTarif(qint64 id) {
  return _supprimer(QStringLiteral("parking_tarifs"), QStringLiteral("delete_tarif"), id);
}
QCoro::Task<> ParkingService::deletePlace(qint64 id) {
  return _supprimer(QStringLiteral("parking_places"), QStringLiteral("delete_place"), id);
}
QCoro::Task<> ParkingService::deleteAbonne(qint64 id) {
  return _supprimer(QStringLiteral("parking_abonnes"), QStringLiteral("delete_abonne"), id);
}

// The status and the subscriber are written together on both paths. An empty abonneId therefore
// overwrites the one stored with the place; to keep the link, pass it again.
QCoro::Task<> ParkingService::setPlaceStatut(qint64 id, QString statut, QString abonneId) {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("set_place_statut"));
    c.append({QStringLiteral("id"), QString::number(id)});
    c.append({QStringLiteral("statut"), statut});
    c.append({QStringLiteral("abonne_id"), abonneId});
    co_await _poster(std::move(c));
    co_return;
  }
  co_await DatabaseService::instance().database();
  const Row valeurs{{QStringLiteral("statut"), statut}, {QStringLiteral("abonne_id"), abonneId}};
  DatabaseService::instance().update(QStringLiteral("parking_places"), valeurs, QStringLiteral("id = ?"),
                                     {id});
}

// A row without statut counts as actif, and an empty end date means no end. The last day is
// included: a date_fin equal to today still passes.
bool ParkingService::abonneValide(const Row& abonne) {
  if (abonne.value(QStringLiteral("statut"), QStringLiteral("actif")).toString() != QLatin1String("actif"))
    return false;
  const QString fin = abonne.value(QStringLiteral("date_fin")).toString();
  if (fin.isEmpty()) return true;
  // A comparison of texts: date_fin must be in the format of kJourStocke, and the result is right
  // as long as that format sorts in calendar order.
  return fin >= parkingService::aujourdHui();
}

// ---- money --------------------------------------------------------------------------------------

QCoro::Task<QStringList> ParkingService::getComptes() {
  _ensure();
  QStringList noms;
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("get_comptes"));
    const Rows lignes = co_await _list(std::move(c));
    for (const Row& l : lignes) {
      const QString n = enTexte::lisible(l.value(QStringLiteral("compte")));
      if (!n.isEmpty()) noms << n;
    }
  } else {
    co_await DatabaseService::instance().database();
    noms = comptesPaiement::noms(_idm);
  }
  // Cash stands in when no account has a name, so the returned list has at least one entry on both
  // paths.
  if (noms.isEmpty()) noms << QStringLiteral("Cash");
  co_return noms;
}

// Builds the takings row for server and database alike and stores nothing. An empty deviseEnc
// falls back to _devise. Each call mints a new PKE key, so two calls describe two separate
// takings, even with equal arguments.
Row ParkingService::_encaissement(const QString& libelle, const QString& modePaiement, const QString& plaque,
                                  const QString& typeOperation, double montant, const QString& codeTicket,
                                  const QString& deviseEnc, const QString& ticketId) const {
  // Read once for both the day and the time: two readings around midnight could pair the old day
  // with 00:00:00.
  const QDateTime maintenant = horloge::maintenant();
  return Row{{QStringLiteral("ticket_id"), ticketId},
             {QStringLiteral("code_ticket"), codeTicket},
             {QStringLiteral("abonne_id"), QString()},
             {QStringLiteral("type_operation"), typeOperation},
             {QStringLiteral("libelle"), libelle},
             {QStringLiteral("plaque"), plaque},
             {QStringLiteral("montant"), montant},
             {QStringLiteral("devise"), deviseEnc.isEmpty() ? _devise : deviseEnc},
             {QStringLiteral("mode_paiement"), modePaiement},
             {QStringLiteral("date_operation"), maintenant.toString(formatsDate::kJourStocke)},
             {QStringLiteral("heure"), maintenant.toString(formatsDate::kHeureSecondes)},
             {QStringLiteral("user"), _nom},
             {QStringLiteral("idm"), _idm},
             {QStringLiteral("id_suc"), _idSuc},
             {QStringLiteral("iu"), _genIu(QStringLiteral("PKE"))},
             {QStringLiteral("status"), QStringLiteral("0")}};
}

QCoro::Task<> ParkingService::enregistrerEncaissement(QString libelle, QString modePaiement, QString plaque,
                                                      QString typeOperation, double montant,
                                                      QString codeTicket, QString deviseEnc,
                                                      QString ticketId) {
  // Writes the takings alone and leaves any ticket as it is. sortieEnLigne and sortieLocale are
  // the ways to record takings and close the ticket in one operation.
  _ensure();
  const Row row =
      _encaissement(libelle, modePaiement, plaque, typeOperation, montant, codeTicket, deviseEnc, ticketId);
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("add_encaissement"));
    parkingService::ajouterLigne(c, row);
    co_await _poster(std::move(c));
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().insert(QStringLiteral("parking_encaissements"), row, Conflit::Replace);
}

// Returns the key of the new row. sortieLocale passes it to cloturerSortie, which writes it in the
// same evenementRefuse column of the ticket, so the takings and the exit carry one common key.
QString ParkingService::enregistrerEncaissement(Executor& tx, const QString& libelle,
                                                const QString& modePaiement, const QString& plaque,
                                                const QString& typeOperation, double montant,
                                                const QString& codeTicket, const QString& deviseEnc,
                                                const QString& ticketId) {
  _ensure();
  const QString table = QStringLiteral("parking_encaissements");
  Row row =
      _encaissement(libelle, modePaiement, plaque, typeOperation, montant, codeTicket, deviseEnc, ticketId);
  const QString iu = row.value(QStringLiteral("iu")).toString();
  row.insert(QLatin1String(evenementRefuse::kColonne), iu);
  tx.insert(table, DatabaseService::filtrerColonnes(tx, table, row), Conflit::Replace);
  return iu;
}

// ---- dashboard ----------------------------------------------------------------------------------

namespace parkingService {
namespace {
// Counts rows of the firm with status 0. The values of the condition must follow idm in args, in
// the order of its question marks, and the branch comes last: {idm, jour} becomes {idm, jour,
// idSuc}. The condition is joined into the SQL, so it must be text from the code. args is a copy,
// so the caller's list is not changed.
qint64 compter(const QString& table, const QString& condition, QVariantList args, const QString& idSuc) {
  const QString suc = sucClause(idSuc, args);
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT COUNT(*) FROM ") + table +
          QStringLiteral(" WHERE idm = ? AND status = '0' AND ") + condition + suc,
      args);
  return r.isEmpty() ? 0 : lecteurNombre::entierTronque(r.first().first()).value_or(0);
}

// Returns the same keys as the server path of statsDashboard, so its caller need not know which
// one ran. presents counts tickets still en_cours whatever their day, ticketsJour those of the
// given day whatever their state.
Row statsLocales(const QString& idm, const QString& idSuc, const QString& devise, const QString& jour) {
  Row stats;
  stats.insert(QStringLiteral("presents"),
               compter(QStringLiteral("parking_tickets"), QStringLiteral("etat = 'en_cours'"), {idm}, idSuc));
  stats.insert(
      QStringLiteral("ticketsJour"),
      compter(QStringLiteral("parking_tickets"), QStringLiteral("date_operation = ?"), {idm, jour}, idSuc));
  stats.insert(QStringLiteral("abonnesActifs"),
               compter(QStringLiteral("parking_abonnes"), QStringLiteral("statut = 'actif'"), {idm}, idSuc));
  // devise comes first because its placeholder is in the SELECT list, ahead of the WHERE. Takings
  // without a currency are counted under it: with FC as default, 500 with a NULL currency and 200
  // in FC give one FC total of 700.
  QVariantList args{devise, idm, jour};
  const QString suc = sucClause(idSuc, args);
  const Rows groupes = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT COALESCE(devise, ?) AS devise, SUM(montant) AS total FROM parking_encaissements "
                     "WHERE idm = ? AND status = '0' AND date_operation = ?") +
          suc + QStringLiteral(" GROUP BY 1"),
      args);
  QVariantMap recette;
  for (const Row& g : groupes)
    recette.insert(g.value(QStringLiteral("devise")).toString(), lecteurNombre::champ(g, "total"));
  stats.insert(QStringLiteral("recetteJour"), recette);
  return stats;
}
}  // namespace
}  // namespace parkingService

QCoro::Task<Row> ParkingService::statsDashboard() {
  _ensure();
  const QString jour = parkingService::aujourdHui();
  Row stats;
  QVariantMap recette;
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("stats"));
    c.append({QStringLiteral("date"), jour});
    const QJsonObject o = co_await postRaw(std::move(c));
    const QVariantMap data = o.value(QStringLiteral("data")).toObject().toVariantMap();
    // A counter that is missing or unreadable becomes 0, so the three keys are present in every
    // result of this path.
    for (const char* cle : {"presents", "ticketsJour", "abonnesActifs"})
      stats.insert(QLatin1String(cle),
                   lecteurNombre::entierTronque(data.value(QLatin1String(cle))).value_or(0));
    // The takings are expected as an object from currency to amount. Another shape, an empty list
    // for instance, leaves the map empty and raises no error.
    const QVariant r = data.value(QStringLiteral("recetteJour"));
    if (r.typeId() == QMetaType::QVariantMap) {
      const QVariantMap m = r.toMap();
      for (auto it = m.cbegin(); it != m.cend(); ++it)
        recette.insert(it.key(), lecteurNombre::valeur(it.value()).value_or(0));
    }
    stats.insert(QStringLiteral("recetteJour"), recette);
    co_return stats;
  }
  co_await DatabaseService::instance().database();
  co_return parkingService::statsLocales(_idm, _idSuc, _devise, jour);
}

QCoro::Task<Rows> ParkingService::recette7Jours() {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("recette_7j"));
    co_return co_await _list(std::move(c));
  }
  co_await DatabaseService::instance().database();
  const QDate jour = horloge::maintenant().date();
  // Today and the six days before it make seven, both ends included: on the 15th the range runs
  // from the 9th to the 15th. A day without takings has no row, so the result can have gaps.
  QVariantList args{_idm, jour.addDays(-6).toString(formatsDate::kJourStocke),
                    jour.toString(formatsDate::kJourStocke)};
  const QString suc = parkingService::sucClause(_idSuc, args);
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT date_operation, devise, SUM(montant) AS total FROM parking_encaissements "
                     "WHERE idm = ? AND status = '0' AND date_operation BETWEEN ? AND ?") +
          suc + QStringLiteral(" GROUP BY date_operation, devise ORDER BY date_operation, devise"),
      args);
}

QCoro::Task<Rows> ParkingService::repartitionJour() {
  _ensure();
  // Fixed before the first wait, so a call made around midnight keeps to the day on which it
  // began.
  const QString jour = parkingService::aujourdHui();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("repartition"));
    c.append({QStringLiteral("date"), jour});
    co_return co_await _list(std::move(c));
  }
  co_await DatabaseService::instance().database();
  QVariantList args{_idm, jour};
  const QString suc = parkingService::sucClause(_idSuc, args);
  // Per currency too: francs and dollars never make one total.
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT type_operation, devise, SUM(montant) AS total FROM parking_encaissements "
                     "WHERE idm = ? AND status = '0' AND date_operation = ?") +
          suc + QStringLiteral(" GROUP BY type_operation, devise ORDER BY type_operation, devise"),
      args);
}

// ---- tickets ------------------------------------------------------------------------------------

Row ParkingService::_ticketEntree(const QString& devise, const QString& modePaiement, const QString& place,
                                  const QString& plaque, const QString& tarifId, double montant,
                                  const QString& typeVehicule) const {
  // The entry price goes into both montant_du and montant_paye, while etat stays en_cours and the
  // exit time empty; _sortie later gives new values for all of these. A single clock reading keeps
  // heure_entree and date_operation on the same day.
  const QDateTime maintenant = horloge::maintenant();
  return Row{{QStringLiteral("plaque"), plaque},
             {QStringLiteral("type_vehicule"), typeVehicule},
             {QStringLiteral("place_id"), place},
             {QStringLiteral("tarif_id"), tarifId},
             {QStringLiteral("abonne_id"), QString()},
             {QStringLiteral("heure_entree"), maintenant.toString(formatsDate::kMomentStocke)},
             {QStringLiteral("heure_sortie"), QString()},
             {QStringLiteral("date_operation"), maintenant.toString(formatsDate::kJourStocke)},
             {QStringLiteral("duree_minutes"), 0},
             {QStringLiteral("montant_du"), montant},
             {QStringLiteral("montant_paye"), montant},
             {QStringLiteral("devise"), devise},
             {QStringLiteral("mode_paiement"), modePaiement},
             {QStringLiteral("etat"), QStringLiteral("en_cours")},
             {QStringLiteral("agent_entree"), _nom},
             {QStringLiteral("agent_sortie"), QString()},
             {QStringLiteral("idm"), _idm},
             {QStringLiteral("id_suc"), _idSuc},
             {QStringLiteral("iu"), _genIu(QStringLiteral("PKTK"))},
             {QStringLiteral("status"), QStringLiteral("0")}};
}

// Looks up the plate, settles the code and inserts, all through the caller's tx, so the checks and
// the insert belong to one transaction. The returned row carries the code and the id.
Row ParkingService::creerEntree(Executor& tx, const QString& devise, const QString& modePaiement,
                                const QString& place, const QString& plaque, const QString& tarifId,
                                double montant, const QString& typeVehicule) {
  _ensure();
  // A named local, so its scope lasts until the method returns and covers the insert; an unnamed
  // temporary would end on this line.
  const proprietaires::Portee portee(proprietaires::Proprietaire::parking);
  if (const auto dedans = ticketEnCoursDe(tx, plaque))
    throw ErreurMeruva(parkingService::dejaDedans(plaque, *dedans));
  Row row = _ticketEntree(devise, modePaiement, place, plaque, tarifId, montant, typeVehicule);
  // A scanned code must lead to one stay only: draw again while a ticket of the firm holds it, then
  // walk the two digits, then the next second, so that a source that keeps repeating still ends.
  QString code = genCodeTicket();
  // Looks through the whole firm and not just the branch, because getTicketByCode searches locally
  // by firm and code alone.
  const auto pris = [&](const QString& c) {
    return !tx.rawQuery(parkingService::kSqlTicketCode, {_idm, c}).isEmpty();
  };
  for (int essai = 0; essai < 5 && pris(code); ++essai) code = genCodeTicket();
  QDateTime seconde = horloge::maintenant();
  int n = code.right(2).toInt();
  // Ninety steps go once through 10 to 99, then the stamp moves on by a second. Starting from a
  // number of 98, the walk tries 99, 10, 11 and so on up to 98 before the second changes.
  for (int pas = 0; pris(code); ++pas) {
    if (pas > 0 && pas % 90 == 0) seconde = seconde.addSecs(1);
    n = n >= 99 ? 10 : n + 1;
    code = QStringLiteral("PK") + seconde.toString(formatsDate::kHorodatageCourt) + QString::number(n);
  }
  row.insert(QStringLiteral("code_ticket"), code);
  const QString table = QStringLiteral("parking_tickets");
  // The id exists only after the insert; it is added to the row so the caller can later close this
  // ticket.
  row.insert(QStringLiteral("id"),
             tx.insert(table, DatabaseService::filtrerColonnes(tx, table, row), Conflit::Replace));
  return row;
}

QCoro::Task<Row> ParkingService::creerEntree(QString devise, QString modePaiement, QString place,
                                             QString plaque, QString tarifId, double montant,
                                             QString typeVehicule) {
  _ensure();
  if (online()) {
    const std::optional<Row> dedans = co_await ticketEnCoursDe(plaque);
    if (dedans) throw ErreurMeruva(parkingService::dejaDedans(plaque, *dedans));
    // The server draws the code itself; one draw, as the endpoint expects.
    Row row = _ticketEntree(devise, modePaiement, place, plaque, tarifId, montant, typeVehicule);
    row.insert(QStringLiteral("code_ticket"), genCodeTicket());
    ChampsFormulaire c = _base(QStringLiteral("add_ticket"));
    parkingService::ajouterLigne(c, row);
    const QJsonObject o = co_await postRaw(std::move(c));
    // When the answer has no id, the returned row has none either, so a caller has to allow for
    // that.
    if (o.contains(QStringLiteral("id")))
      row.insert(QStringLiteral("id"), o.value(QStringLiteral("id")).toVariant());
    co_return row;
  }
  co_await DatabaseService::instance().database();
  // The plate is not checked before the transaction opens: the Executor overload does it inside,
  // and its exception leaves through the transaction before a ticket has been inserted.
  co_return DatabaseService::instance().transaction([&](Executor& tx) {
    return creerEntree(tx, devise, modePaiement, place, plaque, tarifId, montant, typeVehicule);
  });
}

// du is the price worked out and montant the sum paid; without du they are taken as equal. With du
// 1500 and montant 1000 the ticket shows 1500 due and 1000 paid. An empty heureSortie means the
// present moment.
Row ParkingService::_sortie(int minutes, const QString& modePaiement, double montant,
                            const QString& heureSortie, std::optional<double> du) const {
  return Row{
      {QStringLiteral("heure_sortie"),
       heureSortie.isEmpty() ? horloge::maintenant().toString(formatsDate::kMomentStocke) : heureSortie},
      {QStringLiteral("duree_minutes"), minutes},
      {QStringLiteral("montant_du"), du.value_or(montant)},
      {QStringLiteral("montant_paye"), montant},
      {QStringLiteral("mode_paiement"), modePaiement},
      {QStringLiteral("etat"), QStringLiteral("paye")},
      {QStringLiteral("agent_sortie"), _nom}};
}

// Closes a ticket through the caller's transaction. Let its exception for a ticket already paid
// pass through that transaction; catching it inside would keep takings for an exit that did not
// take place.
void ParkingService::cloturerSortie(Executor& tx, int minutes, const QString& modePaiement, qint64 ticketId,
                                    double montant, const QString& heureSortie, std::optional<double> du,
                                    const QString& cleEvenement) {
  _ensure();
  const proprietaires::Portee portee(proprietaires::Proprietaire::parking);
  Row valeurs = _sortie(minutes, modePaiement, montant, heureSortie, du);
  // Inside a transaction nothing marks the row: its sync flag is set here.
  valeurs.insert(QStringLiteral("etat_sync"), QStringLiteral("no"));
  // Another device's exit of the ticket refuses this one's takings with it.
  valeurs.insert(QLatin1String(evenementRefuse::kColonne),
                 cleEvenement.isEmpty() ? QVariant() : QVariant(cleEvenement));
  const QString table = QStringLiteral("parking_tickets");
  // Read inside the exit's write: the ticket may have been cashed since its sheet opened.
  const Rows t = tx.rawQuery(QStringLiteral("SELECT etat FROM parking_tickets WHERE id = ?"), {ticketId});
  if (!t.isEmpty() && t.first().value(QStringLiteral("etat")).toString() == QLatin1String("paye"))
    throw ErreurMeruva(QStringLiteral("Ticket déjà encaissé."));
  tx.update(table, DatabaseService::filtrerColonnes(tx, table, valeurs), QStringLiteral("id = ?"),
            {ticketId});
}

QCoro::Task<> ParkingService::sortieEnLigne(SortieEnLigne s) {
  // The closing and the takings are steps of one operation, closing first. Both are built from the
  // same s, so the amount and payment mode agree between the ticket and the takings.
  _ensure();
  ChampsFormulaire ticket{{QStringLiteral("action"), QStringLiteral("cloturer_ticket")},
                          {QStringLiteral("id"), QString::number(s.ticketId)}};
  parkingService::ajouterLigne(ticket, _sortie(s.minutes, s.modePaiement, s.montant, s.heureSortie, s.du));
  // The exit's route tells another device letting the same ticket out where and by whom it left.
  uneFois::signer(ticket);
  ChampsFormulaire encaissement{{QStringLiteral("action"), QStringLiteral("add_encaissement")}};
  parkingService::ajouterLigne(
      encaissement, _encaissement(s.libelle, s.modePaiement, s.plaque, s.type, s.montant, s.codeTicket,
                                  s.devise, QString::number(s.ticketId)));
  operationUnique::Appel a;
  a.chemin = QString::fromLatin1(kChemin);
  a.base = _base(QStringLiteral("operation"));
  // Made from the ticket and uneFois::poste(), with no time or random part: a second try for
  // ticket 42 from the same poste gives the same key, starting with sortie:42:.
  a.cle = QStringLiteral("sortie:%1:").arg(s.ticketId) + uneFois::poste();
  a.etapes = {ticket, encaissement};
  a.delaiMs = kDelaiMs;
  co_await operationUnique::envoyer(std::move(a));
}

namespace parkingService {
namespace {
// Another device may be letting the same vehicle out: the server gives the exit of the ticket `iu` to one
// of them. The exit's moment is its occurrence, as its row will carry it.
QCoro::Task<uneFois::Issue> prendreSortie(uneFois::Demande d) {
  // A ticket without a key cannot be named to the server, so no request is made and the result is
  // the one used for no answer. Calling first() needs a list that is not empty, which
  // demandeSortie provides by putting exactly one entry in it, even an empty one.
  if (d.choses.first().isEmpty()) co_return uneFois::Issue::SansReponse;
  co_return co_await uneFois::prendre(d);
}
uneFois::Demande demandeSortie(const QString& iu, const QString& heure, double montant, const QString& devise,
                               const QString& plaque) {
  return {uneFois::kSortieTicketParking, QStringList{iu}, heure, iu, montant, devise, plaque};
}
}  // namespace
}  // namespace parkingService

QCoro::Task<> ParkingService::sortieLocale(SortieEnLigne s, QString iuTicket) {
  _ensure();
  // Settled before the request, because the request and the ticket row must carry the same moment.
  // Left empty, it would be filled in later by _sortie with a time the request did not mention.
  if (s.heureSortie.isEmpty()) s.heureSortie = horloge::maintenant().toString(formatsDate::kMomentStocke);
  const uneFois::Demande sortie =
      parkingService::demandeSortie(iuTicket, s.heureSortie, s.montant, s.devise, s.plaque);
  // This wait has to come before the transaction, whose body is an ordinary lambda and cannot
  // suspend. If the request throws, nothing has been written yet.
  uneFois::RenduSiEchec rendu(co_await parkingService::prendreSortie(sortie), sortie);
  co_await DatabaseService::instance().database();
  // The takings go in first because closing the ticket needs their key. cloturerSortie can still
  // refuse the exit after that, so both writes share one transaction and no takings are left for a
  // refused exit.
  DatabaseService::instance().transaction([&](Executor& tx) {
    const QString encaissement =
        enregistrerEncaissement(tx, s.libelle, s.modePaiement, s.plaque, s.type, s.montant, s.codeTicket,
                                s.devise, QString::number(s.ticketId));
    cloturerSortie(tx, s.minutes, s.modePaiement, s.ticketId, s.montant, s.heureSortie, s.du, encaissement);
  });
  // Called only after the transaction has returned. If something throws before, rendu is destroyed
  // without this call, which is how it can tell a failed exit from a completed one.
  rendu.fait();
}

QCoro::Task<> ParkingService::cloturerSortie(int minutes, QString modePaiement, qint64 ticketId,
                                             double montant, QString heureSortie, std::optional<double> du) {
  _ensure();
  // This overload closes the ticket without recording takings. The values are built once, before
  // the waits, so an exit time left empty by the caller is read here and not after the server has
  // answered.
  const Row valeurs = _sortie(minutes, modePaiement, montant, heureSortie, du);
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("cloturer_ticket"));
    c.append({QStringLiteral("id"), QString::number(ticketId)});
    parkingService::ajouterLigne(c, valeurs);
    uneFois::signer(c);
    co_await _poster(std::move(c));
    co_return;
  }
  Executor* db = co_await DatabaseService::instance().database();
  // The caller gives only the ticket's id, so the key, plate and currency for the request are read
  // from the stored row. Without such a row the key is empty and prendreSortie asks the server
  // nothing.
  const Rows t =
      db->rawQuery(QStringLiteral("SELECT iu, plaque, devise FROM parking_tickets WHERE id = ?"), {ticketId});
  const uneFois::Demande sortie = parkingService::demandeSortie(
      t.isEmpty() ? QString() : enTexte::champ(t.first(), "iu"), enTexte::champ(valeurs, "heure_sortie"),
      montant, t.isEmpty() ? QString() : enTexte::champ(t.first(), "devise"),
      t.isEmpty() ? QString() : enTexte::champ(t.first(), "plaque"));
  uneFois::RenduSiEchec rendu(co_await parkingService::prendreSortie(sortie), sortie);
  const proprietaires::Portee portee(proprietaires::Proprietaire::parking);
  // Written directly and not through a transaction, so etat_sync is not set by hand here as it is
  // in the Executor overload.
  DatabaseService::instance().update(QStringLiteral("parking_tickets"), valeurs, QStringLiteral("id = ?"),
                                     {ticketId});
  rendu.fait();
}

QCoro::Task<Rows> ParkingService::getTicketsEnCours(QString idSuc) {
  // An empty idSuc lists the vehicles inside for the whole firm on the local path, latest entry
  // first. Online the empty value is posted and the server's order is kept.
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("get_tickets"), idSuc);
    c.append({QStringLiteral("etat"), QStringLiteral("en_cours")});
    co_return co_await _list(std::move(c));
  }
  co_await DatabaseService::instance().database();
  QVariantList args{_idm};
  const QString suc = parkingService::sucClause(idSuc, args);
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM parking_tickets WHERE idm = ? AND status = '0' AND etat = 'en_cours'") +
          suc + QStringLiteral(" ORDER BY heure_entree DESC"),
      args);
}

// Searches all branches of the firm and gives the ticket with the highest id when several match.
// Case and outer spaces do not count but inner spaces do: ab 12 finds AB 12 and not AB12.
std::optional<Row> ParkingService::ticketEnCoursDe(Executor& tx, const QString& plaque) {
  _ensure();
  const QString p = plaque.trimmed().toUpper();
  // A blank plate matches nothing, so vehicles entered without one do not block each other in
  // creerEntree.
  if (p.isEmpty()) return std::nullopt;
  const Rows r = tx.rawQuery(
      QStringLiteral("SELECT * FROM parking_tickets WHERE idm = ? AND status = '0' AND etat = 'en_cours' AND "
                     "UPPER(TRIM(plaque)) = ? ORDER BY id DESC LIMIT 1"),
      {_idm, p});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

QCoro::Task<std::optional<Row>> ParkingService::ticketEnCoursDe(QString plaque) {
  _ensure();
  const QString p = plaque.trimmed().toUpper();
  if (p.isEmpty()) co_return std::nullopt;
  if (online()) {
    // The server's list is filtered on this side, with plates put in the same form as in the SQL
    // of the other overload. The first match in the server's order is returned.
    const Rows tickets = co_await getTicketsEnCours(_idSuc);
    for (const Row& t : tickets)
      if (t.value(QStringLiteral("plaque")).toString().trimmed().toUpper() == p) co_return t;
    co_return std::nullopt;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return ticketEnCoursDe(*db, p);
}

QCoro::Task<std::optional<Row>> ParkingService::getTicketByCode(QString code) {
  // The local query filters neither etat nor status, so a ticket already paid is found too and the
  // caller has to look at its state. Should several share the code, the one with the highest id is
  // taken.
  _ensure();
  Rows r;
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("get_tickets"));
    c.append({QStringLiteral("code_ticket"), code});
    r = co_await _list(std::move(c));
  } else {
    co_await DatabaseService::instance().database();
    const QVariantList args{_idm, code};
    r = DatabaseService::instance().rawQuery(
        QStringLiteral(
            "SELECT * FROM parking_tickets WHERE idm = ? AND code_ticket = ? ORDER BY id DESC LIMIT 1"),
        args);
  }
  if (r.isEmpty()) co_return std::nullopt;
  co_return r.first();
}

QCoro::Task<std::optional<Row>> ParkingService::tarifDuTicket(Row ticket) {
  _ensure();
  // The tariff's id is compared as text on both paths, so a number 7 and a text 7 name the same
  // tariff; locally the CAST does this. A ticket without a tariff gives no value and no error.
  const QString id = enTexte::lisible(ticket.value(QStringLiteral("tarif_id")));
  if (id.isEmpty()) co_return std::nullopt;
  if (online()) {
    // The tariff is looked for in the branch of the ticket, which may differ from the user's own.
    const Rows tarifs = co_await getTarifs(enTexte::lisible(ticket.value(QStringLiteral("id_suc"))));
    for (const Row& t : tarifs)
      if (enTexte::lisible(t.value(QStringLiteral("id"))) == id) co_return t;
    co_return std::nullopt;
  }
  co_await DatabaseService::instance().database();
  const QVariantList args{_idm, id};
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM parking_tarifs WHERE idm = ? AND CAST(id AS TEXT) = ? LIMIT 1"), args);
  if (r.isEmpty()) co_return std::nullopt;
  co_return r.first();
}

// A mode other than forfait_jour is billed by slices: free minutes come off, a slice begun counts
// whole, and a cap may apply. For 130 minutes with 15 free, 115 remain; in slices of 60 that makes
// 2, at 500 each 1000, and a daily cap of 800 brings it down to 800.
double ParkingService::computeMontant(const Row& tarif, int minutes) {
  const QString mode = tarif.value(QStringLiteral("mode"), QStringLiteral("horaire")).toString();
  const double prix = lecteurNombre::champ(tarif, "prix");
  const qint64 franchise =
      lecteurNombre::entierTronque(tarif.value(QStringLiteral("franchise_minutes"))).value_or(0);
  // At least 1, because it divides the billable minutes below and an unreadable value would
  // otherwise make it 0.
  const qint64 tranche = std::max<qint64>(
      lecteurNombre::entierTronque(tarif.value(QStringLiteral("tranche_minutes"))).value_or(0), 1);
  const double plafond = lecteurNombre::champ(tarif, "plafond_jour");
  // Days begun, with a minimum of one: 0 and 1440 minutes give 1 day, 1441 give 2. Dividing by
  // 1440.0 keeps the fraction that ceil needs; an integer division would turn 1441 into 1.
  const double jours = std::max(std::ceil(minutes / 1440.0), 1.0);
  // The day rate returns before the free minutes and the cap are applied: at 3000 a day, 1500
  // minutes are 2 days and cost 6000.
  if (mode == QLatin1String("forfait_jour")) return prix * jours;
  const qint64 facturable = minutes - franchise;
  // The last free minute is included: with 15 free, a stay of 15 minutes costs nothing and the
  // 16th starts the first slice.
  if (facturable <= 0) return 0;
  const double montant = std::ceil(double(facturable) / double(tranche)) * prix;
  // A cap that is absent, zero or negative means no limit; without this test a tariff with no cap
  // would come out as free.
  if (montants::centimes(plafond) <= 0) return montant;
  // The cap grows with the days begun: at 800 a day, a stay of 1500 minutes is limited to 1600.
  const double cap = plafond * jours;
  return montants::centimes(montant) > montants::centimes(cap) ? cap : montant;
}

// Whole minutes, rounded down: 119 seconds give 1. An unreadable moment gives 0, and so does an
// exit at or before the entry, so the result is not negative when clocks disagree.
int ParkingService::dureeMinutes(const QString& entree, const QString& sortie) {
  const QDateTime e = QDateTime::fromString(entree, formatsDate::kMomentStocke);
  const QDateTime s = QDateTime::fromString(sortie, formatsDate::kMomentStocke);
  if (!e.isValid() || !s.isValid()) return 0;
  const qint64 secondes = e.secsTo(s);
  return secondes <= 0 ? 0 : int(secondes / 60);
}

// ---- cash report --------------------------------------------------------------------------------

QCoro::Task<Rows> ParkingService::_periode(QString action, QString sql, QString debut, QString fin,
                                           QString idSuc) {
  // sql must hold %1 where the branch clause goes and its placeholders in the order firm, start,
  // end, then branch. The strings are taken by value because getEncaissements and getDepenses
  // return the task at once, and references to their temporaries would not last through a wait.
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(action, idSuc);
    c.append({QStringLiteral("startDate"), debut});
    c.append({QStringLiteral("endDate"), fin});
    co_return co_await _list(std::move(c));
  }
  co_await DatabaseService::instance().database();
  QVariantList args{_idm, debut, fin};
  const QString suc = parkingService::sucClause(idSuc, args);
  co_return DatabaseService::instance().rawQuery(sql.arg(suc), args);
}

// Nothing separates the last placeholder from %1 because the branch clause brings its own leading
// space. BETWEEN includes both ends, so the same day given twice returns the takings of that day.
QCoro::Task<Rows> ParkingService::getEncaissements(QString debut, QString fin, QString idSuc) {
  return _periode(QStringLiteral("get_encaissements"),
                  QStringLiteral("SELECT * FROM parking_encaissements WHERE idm = ? AND status = '0' AND "
                                 "date_operation BETWEEN ? AND ?%1 ORDER BY date_operation, heure"),
                  debut, fin, idSuc);
}

// Locally the rows come from depenses with no filter on the kind of expense, so all expenses of
// the firm or branch in the period are returned. Only the listed columns are read, so a report
// that needs another one must add it here.
QCoro::Task<Rows> ParkingService::getDepenses(QString debut, QString fin, QString idSuc) {
  return _periode(QStringLiteral("get_depenses"),
                  QStringLiteral("SELECT montant, devise, motif, beneficiaire, date_operation FROM depenses "
                                 "WHERE idm = ? AND status = '0' AND date_operation BETWEEN ? AND ?%1 "
                                 "ORDER BY date_operation"),
                  debut, fin, idSuc);
}
