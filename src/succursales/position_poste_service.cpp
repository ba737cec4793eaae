/*
 * Takes a position reading at each tick of a timer, stores it in the table positions_attente, then
 * posts the oldest rows to the account server. demarrer() starts the timer and the first reading;
 * _relever() chains the check of actif(), the reading, the queueing and the sending. Rows leave
 * the table once the server has accepted them, or when the queue overflows, so readings made
 * offline go out later. The member _enCours keeps two runs of _relever() from overlapping.
 */
#include "succursales/position_poste_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "succursales/plateforme_poste.h"

namespace {
// Keeps four decimals, about 11 m of latitude: 12.34567 becomes 123456.7, rounds to 123457 and
// gives 12.3457.
double arrondi4Poste(double x) { return std::round(x * 10000.0) / 10000.0; }

QString emailPoste() {
  const auto& prefs = PreferencesStore::instance();
  QString email = prefs.texte(QStringLiteral("username"));
  return email.isEmpty() ? prefs.texte(QStringLiteral("email")) : email;
}
}  // namespace

PositionPosteService& PositionPosteService::instance() {
  // Allocated once and never deleted, so its timer is not destroyed during static destruction,
  // after the Qt application has gone.
  static PositionPosteService* s = new PositionPosteService;
  return *s;
}

PositionPosteService::PositionPosteService() {
  connect(&_minuterie, &QTimer::timeout, this, [this] { relever(); });
}

QCoro::Task<bool> PositionPosteService::actif() {
  const auto& prefs = PreferencesStore::instance();
  if (prefs.getString(QStringLiteral("idm")).value_or(QString()).isEmpty()) co_return false;
  const auto geo = prefs.getString(QStringLiteral("geo_postes_active"));
  // An unset choice counts as on. Once set, only the exact text "oui" does, which is what
  // definirActif(true) writes.
  co_return !geo || *geo == QStringLiteral("oui");
}

QCoro::Task<> PositionPosteService::demarrer() {
  if (_minuterie.isActive()) co_return;
  // Awaited apart from the test: GCC 12 leaks the frame of a co_await inside a condition.
  const bool estActif = co_await actif();
  if (!estActif || _minuterie.isActive()) co_return;  // another caller may have started it meanwhile
  _minuterie.stop();
  _minuterie.start(horloge::delaiMs(kIntervalleMs));
  // The timer first fires after a whole interval, so the first reading is launched here.
  relever();
}

void PositionPosteService::relever() {
  // Launched without being awaited, as a timer slot cannot wait. A function given to setReleve()
  // takes the place of the whole reading, its overlap guard included.
  lancerTache(_releve ? _releve() : _relever(), QStringLiteral("Position de ce poste"));
}

QCoro::Task<std::optional<Row>> PositionPosteService::_position() {
  try {
    auto& p = plateformePoste::courantes();
    if (!p.localisationActive()) co_return std::nullopt;
    // A platform that cannot tell is treated as a plain refusal, which leads to one request below.
    // A final refusal is never asked again.
    auto etat = p.permission().value_or(plateformePoste::Permission::Refusee);
    if (etat == plateformePoste::Permission::Refusee) etat = p.demanderPermission();
    if (etat == plateformePoste::Permission::Refusee ||
        etat == plateformePoste::Permission::RefuseeDefinitivement)
      co_return std::nullopt;
    const auto pos = co_await p.position(false, 20000);
    if (!pos) co_return std::nullopt;
    co_return Row{{QStringLiteral("latitude"), arrondi4Poste(pos->latitude)},
                  {QStringLiteral("longitude"), arrondi4Poste(pos->longitude)},
                  {QStringLiteral("precision_m"), pos->precisionM}};
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[POSITION] lecture : ") + QString::fromUtf8(e.what());
  }
  co_return std::nullopt;
}

void PositionPosteService::_mettreEnAttente(const Row& ligne) {
  auto& db = DatabaseService::instance();
  db.insert(QStringLiteral("positions_attente"), ligne);
  try {
    // Keeps the 200 highest ids: with rows 1 to 201 queued, row 1 is deleted. A long time offline
    // therefore loses the oldest readings first.
    db.rawUpdate(QStringLiteral("DELETE FROM positions_attente WHERE id NOT IN "
                                "(SELECT id FROM positions_attente ORDER BY id DESC LIMIT ?)"),
                 {kTailleFile});
  } catch (const std::exception&) {
    // The next reading trims again.
  }
}

QCoro::Task<> PositionPosteService::_relever() {
  // No suspension separates the test from the assignment, so a second call on the same thread sees
  // the flag. The awaits below can outlast a tick, and that tick is then skipped.
  if (_enCours) co_return;
  _enCours = true;
  try {
    const bool estActif = co_await actif();
    if (!estActif) {
      // The choice or the firm may have gone since the last tick. Once stopped, the timer needs
      // another demarrer() to run again.
      arreter();
    } else {
      std::optional<Row> ligne = co_await _position();
      if (ligne) {
        const auto& prefs = PreferencesStore::instance();
        const QDateTime t = horloge::maintenant();
        // Time, user, firm and branch are fixed now and stored with the row, since it may be sent
        // much later, when another user is signed in.
        ligne->insert(QStringLiteral("date_operation"), t.toString(formatsDate::kJourStocke));
        ligne->insert(QStringLiteral("heure"), t.toString(formatsDate::kHeure));
        ligne->insert(QStringLiteral("user"), prefs.texte(QStringLiteral("nom")));
        ligne->insert(QStringLiteral("idm"), prefs.texte(QStringLiteral("idm")));
        ligne->insert(QStringLiteral("id_suc"), prefs.texte(QStringLiteral("idsuc")));
        // _mettreEnAttente() uses the database synchronously, so it is awaited first.
        co_await DatabaseService::instance().database();
        _mettreEnAttente(*ligne);
      }
      // Runs even when no position came, so rows left by earlier failures still get their chance.
      co_await viderLaFile();
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[POSITION] relevé : ") + QString::fromUtf8(e.what());
  }
  _enCours = false;
}

QCoro::Task<int> PositionPosteService::viderLaFile() {
  const auto& prefs = PreferencesStore::instance();
  // Read once before the awaits, so the rows selected and the form sent name the same firm.
  // Another firm's rows stay queued.
  const QString idm = prefs.texte(QStringLiteral("idm"));
  if (idm.isEmpty()) co_return 0;
  Rows lignes;
  try {
    Executor* ex = co_await DatabaseService::instance().database();
    // One lot per call: 120 queued rows need three successful calls, of 50, 50 and 20.
    lignes = ex->rawQuery(QStringLiteral("SELECT * FROM positions_attente WHERE idm = ? ORDER BY id LIMIT ?"),
                          {idm, kTailleLot});
  } catch (const std::exception&) {
    co_return 0;
  }
  if (lignes.isEmpty()) co_return 0;
  try {
    QJsonArray data;
    QVariantList ids;
    // Each row is copied because take() removes the local id from it: the server gets the row
    // without its id, and ids keeps it for the deletion.
    for (Row r : lignes) {
      ids << r.take(QStringLiteral("id"));
      data.append(QJsonObject::fromVariantMap(r));
    }
    const ChampsFormulaire champs{
        {QStringLiteral("action"), QStringLiteral("envoyer")},
        {QStringLiteral("idm"), idm},
        {QStringLiteral("id_suc"), prefs.texte(QStringLiteral("idsuc"))},
        {QStringLiteral("email"), emailPoste()},
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
    ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kCheminJeton, champs, kDelaiEnvoiMs);
    // Every early return from here leaves the rows queued for a later call. A lot that was stored
    // but whose reply got lost is therefore sent again.
    if (r.statutHttp != 200) {
      if (r.statutHttp == 0) qInfo().noquote() << QStringLiteral("[POSITION] envoi : ") + r.texteEchec();
      co_return 0;
    }
    if (!r.lireJson() || !serveur::status(r.json)) co_return 0;
    // Only the rows sent: readings queued meanwhile wait for the next lot.
    QStringList marques;
    // One placeholder for each id, so three rows give "?,?,?". The list is never empty here, as an
    // empty lot returned earlier.
    for (int i = 0; i < ids.size(); ++i) marques << QStringLiteral("?");
    DatabaseService::instance().rawUpdate(QStringLiteral("DELETE FROM positions_attente WHERE id IN (") +
                                              marques.join(QLatin1Char(',')) + QLatin1Char(')'),
                                          ids);
    co_return static_cast<int>(ids.size());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[POSITION] envoi : ") + QString::fromUtf8(e.what());
  }
  co_return 0;
}

void PositionPosteService::setReleve(Releve releve) { _releve = std::move(releve); }

void PositionPosteService::arreter() { _minuterie.stop(); }

void PositionPosteService::definirActif(bool on) {
  PreferencesStore::instance().setString(QStringLiteral("geo_postes_active"),
                                         on ? QStringLiteral("oui") : QStringLiteral("non"));
  // Turning it on only stores the choice; the timer waits for demarrer().
  if (!on) arreter();
}

const QString PositionPosteService::kCheminJeton = QStringLiteral("/meruva/mob/api_fidelite_positions.php");
const QString PositionPosteService::kCheminCarte = QStringLiteral("/meruva/mob/carte_positions.php");

QCoro::Task<std::optional<QString>> PositionPosteService::jetonCarte() {
  try {
    const auto& prefs = PreferencesStore::instance();
    // Posted to the same path as the readings; the "action" field tells the two requests apart.
    const ChampsFormulaire champs{
        {QStringLiteral("action"), QStringLiteral("jeton_carte")},
        {QStringLiteral("idm"), prefs.texte(QStringLiteral("idm"))},
        {QStringLiteral("email"), emailPoste()},
        {QStringLiteral("password"),
         PreferencesProtegees::lire(PreferencesProtegees::kPassword).value_or(QString())}};
    ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kCheminJeton, champs, kDelaiJetonMs);
    if (r.statutHttp != 200 || !r.lireJson() || !serveur::status(r.json)) co_return std::nullopt;
    const QString jeton = serveur::texte(r.json.value(QStringLiteral("jeton")));
    if (jeton.isEmpty()) co_return std::nullopt;
    co_return jeton;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}
