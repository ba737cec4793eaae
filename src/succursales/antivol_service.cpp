#include "succursales/antivol_service.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>

#include "auth/preferences_protegees.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "succursales/plateforme_poste.h"

namespace {
const QString kCleSerieAntivol = QStringLiteral("antivol_serie");
const QString kCleBloqueAntivol = QStringLiteral("antivol_bloque");
const QString kCleAppareilAntivol = QStringLiteral("antivol_appareil");

bool vraiAntivol(const QJsonValue& v) { return v.isBool() && v.toBool(); }
}  // namespace

const QString AntivolService::kChemin = QStringLiteral("/meruva/mob/api_antivol_wumio.php");

AntivolService& AntivolService::instance() {
  static AntivolService* s = new AntivolService;
  return *s;
}

AntivolService::AntivolService() : _dernierSignal(QDateTime::fromMSecsSinceEpoch(0)) {
  connect(&_timer, &Minuterie::ecoulee, this, [this] {
    if (_premierCoup) {
      // The spread first delay is over: from now on, the regular period.
      _premierCoup = false;
      _timer.setRepetee(true);
      _timer.demarrer(horloge::delaiMs(_bloque ? kPeriodeBloqueMs : kPeriodeLibreMs));
    }
    lancerTache(signaler(QStringLiteral("periodique")), QStringLiteral("Antivol"));
  });
}

void AntivolService::reinitialiser() {
  _timer.arreter();
  _premierCoup = false;
  _enCours = false;
  _dernierSignal = QDateTime::fromMSecsSinceEpoch(0);
  _bloque = false;
  Q_EMIT blocageAMontrer(false);
}

QString AntivolService::serie() {
  return PreferencesStore::instance().getString(kCleSerieAntivol).value_or(QString());
}

ChampsFormulaire AntivolService::compte(bool proprietaire) {
  const auto& prefs = PreferencesStore::instance();
  QString email = prefs.texte(QStringLiteral("username"));
  if (email.isEmpty()) email = prefs.texte(QStringLiteral("email"));
  ChampsFormulaire c{{QStringLiteral("idm"), prefs.texte(QStringLiteral("idm"))},
                     {QStringLiteral("email"), email}};
  if (proprietaire)
    c.append({QStringLiteral("password"),
              PreferencesProtegees::lire(PreferencesProtegees::kPassword).value_or(QString())});
  return c;
}

bool AntivolService::estDemande(const QVariantMap& donnees) {
  return donnees.value(QStringLiteral("type")).toString() == QLatin1String("terminal_localiser");
}

std::optional<bool> AntivolService::localisationToujours() {
  try {
    return plateformePoste::courantes().toujours();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool AntivolService::demanderToujours() {
  try {
    auto& p = plateformePoste::courantes();
    auto etat = p.permission().value_or(plateformePoste::Permission::Refusee);
    if (etat == plateformePoste::Permission::Refusee) etat = p.demanderPermission();
    if (etat == plateformePoste::Permission::EnUtilisation)
      return p.demanderPermission() == plateformePoste::Permission::Toujours;
    if (etat == plateformePoste::Permission::Toujours) return true;
    p.ouvrirReglagesApplication();
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

QCoro::Task<QJsonObject> AntivolService::appeler(QString action, ChampsFormulaire champs, bool proprietaire) {
  ChampsFormulaire tout{{QStringLiteral("action"), action}};
  tout += compte(proprietaire);
  tout += champs;
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kChemin, tout, kDelaiMs);
  // Whatever the status, the body says what happened; only a missing answer is the network's.
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &e);
  if (e.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurMeruva(QStringLiteral("Réponse illisible du serveur"));
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("status")).toString() == QLatin1String("success")) co_return o;
  QString message = serveur::texte(o.value(QStringLiteral("message")));
  if (message.isEmpty()) message = serveur::texte(o.value(QStringLiteral("raison")));
  if (message.isEmpty()) message = QStringLiteral("Échec");
  throw ErreurMeruva(message);
}

QString AntivolService::_appareilId() {
  auto& prefs = PreferencesStore::instance();
  QString id = prefs.getString(kCleAppareilAntivol).value_or(QString());
  if (!id.isEmpty()) return id;
  auto* alea = QRandomGenerator::system();
  for (int i = 0; i < 32; ++i) id += QString::number(alea->bounded(16), 16);
  prefs.setString(kCleAppareilAntivol, id);
  return id;
}

QCoro::Task<ChampsFormulaire> AntivolService::_champsTrace(bool avecPosition) {
  std::optional<plateformePoste::Position> position;
  try {
    auto& p = plateformePoste::courantes();
    if (p.localisationActive()) {
      auto etat = p.permission().value_or(plateformePoste::Permission::Refusee);
      if (avecPosition && etat == plateformePoste::Permission::Refusee) etat = p.demanderPermission();
      if (etat == plateformePoste::Permission::Toujours || etat == plateformePoste::Permission::EnUtilisation)
        position = co_await p.position(true, 20000);
    }
  } catch (const std::exception&) {
    position.reset();
  }
  ChampsFormulaire c{{QStringLiteral("appareil"), _appareilId()}};
  if (position) {
    c.append(
        {QStringLiteral("lat"), QString::number(position->latitude, 'g', QLocale::FloatingPointShortest)});
    c.append(
        {QStringLiteral("lng"), QString::number(position->longitude, 'g', QLocale::FloatingPointShortest)});
    c.append({QStringLiteral("precision"), QString::number(qRound64(position->precisionM))});
  }
  if (const auto toujours = localisationToujours())
    c.append({QStringLiteral("toujours"), *toujours ? QStringLiteral("1") : QStringLiteral("0")});
  co_return c;
}

QCoro::Task<> AntivolService::signaler(QString motif, bool avecPosition) {
  if (_enCours) co_return;
  const QDateTime maintenant = horloge::maintenant();
  if (motif != QLatin1String("demande") && !avecPosition &&
      _dernierSignal.msecsTo(maintenant) < kIntervalleMinMs)
    co_return;
  _dernierSignal = maintenant;
  _enCours = true;
  try {
    const QString s = serie();
    if (!s.isEmpty()) {
      ChampsFormulaire champs{{QStringLiteral("serie"), s}, {QStringLiteral("motif"), motif}};
      champs += co_await _champsTrace(avecPosition);
      const QJsonObject rep = co_await appeler(QStringLiteral("signal"), champs);
      _poserBlocage(vraiAntivol(rep.value(QStringLiteral("bloquer"))));
      if (vraiAntivol(rep.value(QStringLiteral("demande"))) && motif != QLatin1String("demande")) {
        _enCours = false;
        co_await signaler(QStringLiteral("demande"), true);
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[ANTIVOL] trace non partie : ") + QString::fromUtf8(e.what());
  }
  _enCours = false;
}

QCoro::Task<> AntivolService::appairer(QString numero) {
  auto& prefs = PreferencesStore::instance();
  QString jeton = prefs.getString(QStringLiteral("fcm_token")).value_or(QString());
  if (jeton.isEmpty()) {
    try {
      jeton = plateformePoste::courantes().jetonPush();
    } catch (const std::exception&) {
      jeton.clear();
    }
  }
  ChampsFormulaire champs{{QStringLiteral("serie"), numero}, {QStringLiteral("fcm"), jeton}};
  champs += co_await _champsTrace(true);
  co_await appeler(QStringLiteral("appairer"), champs);
  prefs.setString(kCleSerieAntivol, numero);
  demarrer();
}

void AntivolService::demarrer() {
  _relireBlocage();
  lancerTache(signaler(QStringLiteral("ouverture")), QStringLiteral("Antivol"));
  if (!serie().isEmpty()) _programmer();
}

void AntivolService::_poserBlocage(bool bloquer) {
  PreferencesStore::instance().setBool(kCleBloqueAntivol, bloquer);
  _montrerBlocage(bloquer);
  if (bloquer != _bloque) {
    _bloque = bloquer;
    if (!serie().isEmpty()) _programmer(true);
  }
}

void AntivolService::_montrerBlocage(bool bloquer) { Q_EMIT blocageAMontrer(bloquer); }

void AntivolService::_relireBlocage() {
  _montrerBlocage(PreferencesStore::instance().getBool(kCleBloqueAntivol).value_or(false));
}

void AntivolService::_programmer(bool force) {
  if (!force && _timer.active()) return;
  // Terminals switched on together spread their traces over two minutes.
  const int premierS = 90 + horloge::maintenant().time().msec() % 120;
  _premierCoup = true;
  _timer.setRepetee(false);
  _timer.demarrer(horloge::delaiMs(premierS * 1000));
}
