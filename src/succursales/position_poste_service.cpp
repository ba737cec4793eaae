#include "succursales/position_poste_service.h"

#include "auth/position_service.h"
#include "auth/preferences_protegees.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"

namespace {
QCoro::Task<> releveParDefautPoste() { co_await LocationService::instance().pushLocationToServer(); }
}  // namespace

PositionPosteService& PositionPosteService::instance() {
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
  co_return !geo || *geo == QStringLiteral("oui");
}

QCoro::Task<> PositionPosteService::demarrer() {
  if (_minuterie.isActive()) co_return;
  // Awaited apart from the test: GCC 12 leaks the frame of a co_await inside a condition.
  const bool estActif = co_await actif();
  if (!estActif || _minuterie.isActive()) co_return;  // another caller may have started it meanwhile
  _minuterie.stop();
  _minuterie.start(horloge::delaiMs(kIntervalleMs));
  relever();
}

void PositionPosteService::relever() {
  lancerTache(_releve ? _releve() : releveParDefautPoste(), QStringLiteral("Position de ce poste"));
}

void PositionPosteService::setReleve(Releve releve) { _releve = std::move(releve); }

void PositionPosteService::arreter() { _minuterie.stop(); }

void PositionPosteService::definirActif(bool on) {
  PreferencesStore::instance().setString(QStringLiteral("geo_postes_active"),
                                         on ? QStringLiteral("oui") : QStringLiteral("non"));
  if (!on) arreter();
}

const QString PositionPosteService::kCheminJeton = QStringLiteral("/meruva/mob/api_fidelite_positions.php");
const QString PositionPosteService::kCheminCarte = QStringLiteral("/meruva/mob/carte_positions.php");

QCoro::Task<std::optional<QString>> PositionPosteService::jetonCarte() {
  try {
    const auto& prefs = PreferencesStore::instance();
    QString email = prefs.texte(QStringLiteral("username"));
    if (email.isEmpty()) email = prefs.texte(QStringLiteral("email"));
    const ChampsFormulaire champs{
        {QStringLiteral("action"), QStringLiteral("jeton_carte")},
        {QStringLiteral("idm"), prefs.texte(QStringLiteral("idm"))},
        {QStringLiteral("email"), email},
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
