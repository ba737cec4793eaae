#include "succursales/app_update_service.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "succursales/plateforme_poste.h"
#include "sync/auto_sync_service.h"

namespace {

PreferencesStore& prefsMaj() { return PreferencesStore::instance(); }

qint64 entierMaj(const QString& cle) { return prefsMaj().getInt(cle).value_or(0); }

void journalMaj(const QString& ligne) { qInfo().noquote() << QStringLiteral("[AppUpdate] ") + ligne; }

// The hexadecimal SHA-256 of a file, read piece by piece on a worker.
QCoro::Task<std::optional<QString>> empreinteMaj(QString chemin) {
  QFuture<std::optional<QString>> f = QtConcurrent::run([chemin]() -> std::optional<QString> {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&fichier)) return std::nullopt;
    return QString::fromLatin1(h.result().toHex());
  });
  co_return co_await f;
}

// Two updates can never share one moment: a whole second of milliseconds.
QString maintenantMsMaj() { return QString::number(horloge::epochMs()); }

}  // namespace

const QString AppUpdateService::kChemin = QStringLiteral("/meruva/mob/app_update.php");
const QString AppUpdateService::kCheminManifeste = QStringLiteral("/meruva/app/version.json");

AppUpdateService& AppUpdateService::instance() {
  static AppUpdateService* s = new AppUpdateService;
  return *s;
}

AppUpdateService::AppUpdateService() {
  _minuteurInfo.setSingleShot(true);
  connect(&_minuteurInfo, &QTimer::timeout, this, [this] { _cacherBandeau(); });
  connect(&_minuteurPeriodique, &QTimer::timeout, this,
          [this] { lancerTache(verifierAuto(), QStringLiteral("Mise à jour")); });
}

void AppUpdateService::reinitialiser() {
  _minuteurPeriodique.stop();
  _cacherBandeau();
  _demarre = false;
  _interrogationEnCours = false;
  _telechargementEnCours = false;
  _annulation.reset();
  _versionAttendue.reset();
  _info.reset();
  _device.reset();
  _identitePrete = false;
  derniereVersion.reset();
  derniereVerification = {};
  _confirmation = {};
}

QString AppUpdateService::_dossierMaj() {
  const QString d = chemins::dossierDonnees() + QStringLiteral("/maj");
  QDir().mkpath(d);
  return d;
}

QString AppUpdateService::_nomPaquet(qint64 build) {
  return QStringLiteral("Quovane_Meruva_") + QString::number(build) + QStringLiteral(".exe");
}

QString AppUpdateService::_mo(qint64 octets) {
  return QString::number(double(octets) / 1048576.0, 'f', 1) + QStringLiteral(" Mo");
}

const AppUpdateService::InfoPaquet& AppUpdateService::infoLocale() {
  if (!_info) {
    const QString v = QCoreApplication::applicationVersion();
    _info = InfoPaquet{v.isEmpty() ? QStringLiteral("1.0.0") : v,
                       QCoreApplication::instance()
                           ? QCoreApplication::instance()->property("buildNumber").toString()
                           : QString(),
                       {}};
  }
  return *_info;
}

qint64 AppUpdateService::buildDe(const InfoPaquet& info) {
  return lecteurNombre::entier(info.buildNumber).value_or(0);
}

QString AppUpdateService::sourceInstallation() { return infoLocale().store; }

bool AppUpdateService::estPlusRecente(const VersionDistante& d) const {
  return buildDe(const_cast<AppUpdateService*>(this)->infoLocale()) < d.build;
}

bool AppUpdateService::estObligatoire(const VersionDistante& d) const {
  return d.obligatoire ||
         (d.build_min >= 1 && buildDe(const_cast<AppUpdateService*>(this)->infoLocale()) < d.build_min);
}

void AppUpdateService::_preparerIdentiteAppareil() {
  if (_identitePrete) return;
  _identitePrete = true;
  QString id = prefsMaj().getString(QStringLiteral("maj_device_id")).value_or(QString());
  if (id.isEmpty()) {
    auto* alea = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i) id += QString::number(alea->bounded(16), 16);
    prefsMaj().setString(QStringLiteral("maj_device_id"), id);
  }
  _device = id;
#ifdef Q_OS_WIN
  _modele = QHostInfo::localHostName().trimmed();
  _os = (QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion()).trimmed();
#endif
}

ChampsFormulaire AppUpdateService::champsIdentite(const QString& action) {
  _preparerIdentiteAppareil();
  const InfoPaquet& info = infoLocale();
  ChampsFormulaire c{{QStringLiteral("action"), action},
                     {QStringLiteral("plateforme"), QStringLiteral("windows")}};
  if (action == QLatin1String("derniere"))
    c.append(
        {QStringLiteral("canal"), prefsMaj().texte(QStringLiteral("maj_canal"), QStringLiteral("stable"))});
  c.append({QStringLiteral("build"), QString::number(buildDe(info))});
  if (action == QLatin1String("installee"))
    c.append({QStringLiteral("build_precedent"),
              QString::number(entierMaj(QStringLiteral("maj_build_precedent")))});
  c.append({QStringLiteral("version"), info.version});
  c.append({QStringLiteral("device"), _device.value_or(QString())});
  c.append({QStringLiteral("idm"), preference::texte("idm")});
  c.append({QStringLiteral("idsuc"), preference::texte("idsuc")});
  c.append({QStringLiteral("username"), preference::texte("username")});
  c.append({QStringLiteral("secteur"), preference::texte("secteur")});
  c.append({QStringLiteral("modele"), _modele});
  c.append({QStringLiteral("os"), _os});
  c.append({QStringLiteral("source"), sourceInstallation()});
  if (action == QLatin1String("derniere")) c.append({QStringLiteral("build_type"), QStringLiteral("play")});
  c.append({QStringLiteral("t"), maintenantMsMaj()});
  return c;
}

QCoro::Task<std::optional<VersionDistante>> AppUpdateService::derniere() {
  ReponseServeur r =
      co_await ServeurClient::instance().get(kChemin, champsIdentite(QStringLiteral("derniere")), 30000);
  if (!r.ok() || !r.lireJson()) {
    journalMaj(QStringLiteral("API MySQL indisponible: ") + (r.detail.isEmpty() ? r.texteEchec() : r.detail));
    co_return std::nullopt;
  }
  if (r.json.value(QStringLiteral("status")).toString() != QLatin1String("ok")) {
    journalMaj(QStringLiteral("API MySQL indisponible: statut ") +
               serveur::texte(r.json.value(QStringLiteral("status"))));
    co_return std::nullopt;
  }
  const QJsonValue v = r.json.value(QStringLiteral("version"));
  if (!v.isObject()) {
    // Nothing published for this device: up to date, the manifest has nothing to add.
    VersionDistante vide;
    vide.url = QStringLiteral("-");
    co_return vide;
  }
  const VersionDistante d = VersionDistante::fromJson(v.toObject());
  if (!d.utilisable()) co_return std::nullopt;
  co_return d;
}

QCoro::Task<std::optional<VersionDistante>> AppUpdateService::manifeste() {
  ChampsFormulaire parametres;
  parametres.append({QStringLiteral("t"), maintenantMsMaj()});
  ReponseServeur r = co_await ServeurClient::instance().get(kCheminManifeste, parametres, 30000);
  if (!r.ok() || !r.lireJson()) {
    journalMaj(QStringLiteral("secours version.json: ") + (r.detail.isEmpty() ? r.texteEchec() : r.detail));
    co_return std::nullopt;
  }
  const QJsonValue w = r.json.value(QStringLiteral("windows"));
  if (!w.isObject()) co_return std::nullopt;
  const VersionDistante d = VersionDistante::fromJson(w.toObject());
  if (!d.utilisable()) co_return std::nullopt;
  co_return d;
}

QCoro::Task<std::optional<VersionDistante>> AppUpdateService::interroger() {
  if (_interrogationEnCours) co_return derniereVersion;
  _interrogationEnCours = true;
  try {
    std::optional<VersionDistante> d = co_await derniere();
    if (!d) d = co_await manifeste();
    if (!d) {
      _interrogationEnCours = false;
      co_return std::nullopt;
    }
    derniereVersion = d;
    derniereVerification = horloge::maintenant();
    prefsMaj().setInt(QStringLiteral("maj_derniere_verif"), horloge::epochMs());
    _interrogationEnCours = false;
    co_return d;
  } catch (const std::exception& e) {
    journalMaj(QStringLiteral("interrogation: ") + QString::fromUtf8(e.what()));
  }
  _interrogationEnCours = false;
  co_return std::nullopt;
}

QCoro::Task<> AppUpdateService::verifierAuto() {
  if (_interrogationEnCours || _telechargementEnCours || _bandeau) co_return;
  // A clock set back waits for six hours after the stored moment.
  if (horloge::epochMs() - entierMaj(QStringLiteral("maj_derniere_verif")) < kIntervalleVerifMs) co_return;
  const auto d = co_await interroger();
  if (!d || !estPlusRecente(*d)) co_return;
  const bool obligatoire = estObligatoire(*d);
  if (!obligatoire && entierMaj(QStringLiteral("maj_reportee_build")) == d->build &&
      horloge::epochMs() - entierMaj(QStringLiteral("maj_reportee_a")) < kReportMs)
    co_return;
  proposer(*d, obligatoire);
}

QCoro::Task<> AppUpdateService::surNotificationMaj(bool force) {
  if (_telechargementEnCours) co_return;
  const auto d = co_await interroger();
  if (!d) {
    if (force) _infoBandeau(QStringLiteral("Serveur injoignable : réessayez avec une connexion."), 8000);
    co_return;
  }
  if (estPlusRecente(*d)) {
    proposer(*d, estObligatoire(*d));
  } else if (force) {
    _infoBandeau(QStringLiteral("Votre application est déjà à jour (version ") + infoLocale().version +
                 QStringLiteral(")."));
  }
}

QCoro::Task<EtatMaj> AppUpdateService::verifierManuel() {
  const auto d = co_await interroger();
  if (!d) co_return EtatMaj::injoignable;
  co_return estPlusRecente(*d) ? EtatMaj::disponible : EtatMaj::aJour;
}

void AppUpdateService::proposer(const VersionDistante& distante, bool obligatoire) {
  _minuteurInfo.stop();
  lancerTache(
      [](AppUpdateService* s, VersionDistante d, bool o) -> QCoro::Task<> {
        const auto pret = co_await s->paquetPret(d);
        MajBandeau b;
        b.phase = pret ? MajPhase::pret : MajPhase::proposition;
        b.distante = d;
        b.obligatoire = o;
        b.play = false;
        s->publier(b);
        s->_montrerBandeau();
      }(this, distante, obligatoire),
      QStringLiteral("Mise à jour"));
}

QCoro::Task<std::optional<QString>> AppUpdateService::paquetPret(VersionDistante distante) {
  try {
    const QString chemin = _dossierMaj() + QLatin1Char('/') + _nomPaquet(distante.build);
    const QFileInfo info(chemin);
    if (!info.exists()) co_return std::nullopt;
    bool bon = info.size() > 0 && (distante.taille < 1 || info.size() == distante.taille) && distante.sha256;
    if (bon) {
      const auto h = co_await empreinteMaj(chemin);
      bon = h && *h == *distante.sha256;
    }
    if (bon) co_return chemin;
    QFile::remove(chemin);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Mise à jour non téléchargée : ") + texteErreur(e);
  }
  co_return std::nullopt;
}

void AppUpdateService::publier(MajBandeau b) {
  if (b.phase != MajPhase::info) _minuteurInfo.stop();
  _bandeau = std::move(b);
  Q_EMIT bandeauChange();
}

void AppUpdateService::_montrerBandeau() { Q_EMIT bandeauAMontrer(); }

void AppUpdateService::_cacherBandeau() {
  _minuteurInfo.stop();
  _bandeau.reset();
  Q_EMIT bandeauChange();
}

void AppUpdateService::_infoBandeau(const QString& message, int dureeMs) {
  MajBandeau b;
  b.phase = MajPhase::info;
  b.message = message;
  publier(b);
  _montrerBandeau();
  _minuteurInfo.stop();
  _minuteurInfo.start(horloge::delaiMs(dureeMs));
}

QCoro::Task<bool> AppUpdateService::_confirmerFermetureWindows(Confirmer confirmer,
                                                               VersionDistante distante) {
  if (_confirmation) co_return _confirmation(distante);
  if (!confirmer) co_return false;
  co_return co_await confirmer(distante);
}

QCoro::Task<> AppUpdateService::telechargerEtInstaller(VersionDistante distante, Confirmer confirmer) {
  if (_telechargementEnCours) co_return;
  const bool confirme = co_await _confirmerFermetureWindows(confirmer, distante);
  if (!confirme || _telechargementEnCours) co_return;  // another confirmation may have won meanwhile
  const auto pret = co_await paquetPret(distante);
  if (pret) {
    MajBandeau b;
    b.phase = MajPhase::verification;
    b.distante = distante;
    b.message = QStringLiteral("Fichier déjà téléchargé · installation…");
    publier(b);
    try {
      _memoriserAttente(distante);
      _cacherBandeau();
      co_await _lancerInstallation(*pret, distante);
    } catch (const std::exception& e) {
      _infoBandeau(QStringLiteral("Installation impossible : ") + QString::fromUtf8(e.what()), 8000);
    }
    co_return;
  }
  _telechargementEnCours = true;
  auto annulation = std::make_shared<AnnulationServeur>();
  _annulation = annulation;
  MajBandeau b;
  b.phase = MajPhase::telechargement;
  b.distante = distante;
  b.message = QStringLiteral("Connexion…");
  publier(b);
  _montrerBandeau();
  QString cible;
  std::optional<QString> erreur;
  try {
    const QString dossier = _dossierMaj();
    const QString nom = _nomPaquet(distante.build);
    _viderDossierSauf(dossier, nom);
    cible = dossier + QLatin1Char('/') + nom;
    QPointer<AppUpdateService> self(this);
    const std::function<void(qint64, qint64)> progression = [self, distante](qint64 recu, qint64 annonce) {
      if (!self) return;
      const qint64 total = annonce > 0 ? annonce : distante.taille;
      MajBandeau p;
      p.phase = MajPhase::telechargement;
      p.distante = distante;
      if (total <= 0) {
        p.message = _mo(recu) + QStringLiteral(" téléchargés");
      } else {
        const double x = std::clamp(double(recu) / double(total), 0.0, 1.0);
        p.progression = x;
        p.message = QString::number(qRound(x * 100)) + QStringLiteral(" % · ") + _mo(recu) +
                    QStringLiteral(" / ") + _mo(total);
      }
      self->publier(p);
    };
    // The package is the size the release announced; hours over a slow line, never for ever.
    const ReponseServeur r = co_await ServeurClient::instance().telecharger(
        distante.url, cible, progression, annulation, 900000, distante.taille >= 1 ? distante.taille : 0,
        4 * 3600 * 1000);
    if (r.echec == EchecServeur::Annule || annulation->annulee()) {
      QFile::remove(cible);
      _infoBandeau(QStringLiteral("Téléchargement annulé."));
    } else if (r.statutHttp == 404) {
      QFile::remove(cible);
      _infoBandeau(
          QStringLiteral("Le fichier de cette version n'est plus sur le serveur. Signalez-le, rien à "
                         "faire de votre côté."),
          10000);
    } else if (r.statutHttp != 0 && (r.statutHttp < 200 || r.statutHttp > 299)) {
      QFile::remove(cible);
      _infoBandeau(QStringLiteral("Le serveur a refusé le téléchargement (code ") +
                       QString::number(r.statutHttp) + QStringLiteral(")."),
                   10000);
    } else if (!r.ok()) {
      QFile::remove(cible);
      _infoBandeau(QStringLiteral("Téléchargement interrompu : la connexion n'a pas tenu. Réessayez sur un "
                                  "meilleur réseau."),
                   8000);
    } else {
      MajBandeau v;
      v.phase = MajPhase::verification;
      v.distante = distante;
      v.message = QStringLiteral("Vérification du fichier…");
      publier(v);
      const qint64 longueur = QFileInfo(cible).size();
      if (distante.taille >= 1 && longueur != distante.taille)
        throw ErreurMeruva(QStringLiteral("Exception: taille inattendue (") + QString::number(longueur) +
                           QStringLiteral(" ≠ ") + QString::number(distante.taille) + QLatin1Char(')'));
      // Never started unchecked: a version without a published hash is refused.
      std::optional<QString> h;
      if (distante.sha256) h = co_await empreinteMaj(cible);
      if (!h || *h != *distante.sha256)
        throw ErreurMeruva(QStringLiteral("Exception: empreinte SHA-256 différente"));
      _memoriserAttente(distante);
      _cacherBandeau();
      _telechargementEnCours = false;
      _annulation.reset();
      co_await _lancerInstallation(cible, distante);
      co_return;
    }
  } catch (const std::exception& e) {
    erreur = QString::fromUtf8(e.what());
  }
  if (erreur) {
    // No damaged installer stays behind.
    const QString texte = *erreur;
    std::optional<QString> garde;
    if (!cible.isEmpty()) garde = co_await paquetPret(distante);
    if (!garde) QFile::remove(cible);
    if (texte.contains(QStringLiteral("space"), Qt::CaseInsensitive) ||
        texte.contains(QStringLiteral("espace"), Qt::CaseInsensitive))
      _infoBandeau(
          QStringLiteral("Espace insuffisant sur l'appareil pour la mise à jour. Libérez de la place, puis "
                         "réessayez."),
          10000);
    else
      _infoBandeau(QStringLiteral("Mise à jour impossible : ") + texte, 10000);
  }
  _telechargementEnCours = false;
  _annulation.reset();
}

void AppUpdateService::annulerTelechargement() {
  if (_annulation) _annulation->annuler();
}

QCoro::Task<bool> AppUpdateService::installerPaquetPret(VersionDistante distante, Confirmer confirmer) {
  const auto pret = co_await paquetPret(distante);
  if (!pret) {
    _infoBandeau(QStringLiteral("Le fichier téléchargé n'était plus utilisable : téléchargement à nouveau."),
                 5000);
    co_await telechargerEtInstaller(distante, confirmer);
    co_return false;
  }
  const bool confirme = co_await _confirmerFermetureWindows(confirmer, distante);
  if (!confirme) {
    _infoBandeau(QStringLiteral("Installation reportée. Le fichier est conservé."));
    co_return false;
  }
  try {
    _memoriserAttente(distante);
    _cacherBandeau();
    co_await _lancerInstallation(*pret, distante);
    co_return true;
  } catch (const std::exception& e) {
    _infoBandeau(QStringLiteral("Installation impossible : ") + QString::fromUtf8(e.what()), 8000);
  }
  co_return false;
}

void AppUpdateService::_memoriserAttente(const VersionDistante& d) {
  const qint64 courant = buildDe(infoLocale());
  prefsMaj().ecrireEnLot([&] {
    prefsMaj().setInt(QStringLiteral("maj_build_attendu"), d.build);
    prefsMaj().setString(QStringLiteral("maj_version_attendue"), d.version);
    prefsMaj().setInt(QStringLiteral("maj_build_precedent"), courant);
  });
}

QCoro::Task<> AppUpdateService::_lancerInstallation(QString fichier, VersionDistante distante) {
  _versionAttendue = distante;
  co_await _lancerInstalleurWindows(fichier);
}

QCoro::Task<> AppUpdateService::_lancerInstalleurWindows(QString fichier) {
  try {
    // Nothing may write while the file is folded and closed.
    co_await AutoSyncService::pauserEnvoi();
    auto& db = DatabaseService::instance();
    try {
      db.rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const std::exception&) {
      // Best effort: the close below folds the journal too.
    }
    db.close();
    journalMaj(QStringLiteral("base SQLite fermée proprement avant installation"));
  } catch (const std::exception& e) {
    journalMaj(QStringLiteral("fermeture base : ") + QString::fromUtf8(e.what()));
  }
  QString erreur;
  const QStringList arguments{QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
                              QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/NORESTART"),
                              QStringLiteral("/MAJAUTO")};
  if (plateformePoste::courantes().lancerDetache(fichier, arguments, &erreur)) {
    QTimer::singleShot(horloge::delaiMs(4000), this, [] { plateformePoste::courantes().quitter(0); });
    co_return;
  }
  _infoBandeau(
      QStringLiteral("Installation impossible : ") + erreur + QStringLiteral(". Ouvrez le fichier ") +
          QDir::toNativeSeparators(QFileInfo(fichier).absoluteFilePath()) + QStringLiteral(" manuellement."),
      12000);
  // The application keeps running: its database and its sending come back at once.
  try {
    co_await DatabaseService::instance().database();
  } catch (const std::exception& e) {
    journalMaj(QStringLiteral("réouverture base : ") + QString::fromUtf8(e.what()));
  }
  AutoSyncService::reprendreEnvoi();
}

QCoro::Task<> AppUpdateService::_confirmerApresMaj() {
  try {
    const qint64 attendu = entierMaj(QStringLiteral("maj_build_attendu"));
    if (attendu < 1 || buildDe(infoLocale()) < attendu) co_return;
    lancerTache(_confirmerAuServeur(), QStringLiteral("Mise à jour"));
    // The report above has read the previous build: the pending keys go now.
    prefsMaj().ecrireEnLot([] {
      for (const char* cle :
           {"maj_build_attendu", "maj_version_attendue", "maj_build_precedent", "maj_reportee_build"})
        prefsMaj().remove(QString::fromLatin1(cle));
    });
    Q_EMIT majInstallee(infoLocale().version, infoLocale().buildNumber);
  } catch (const std::exception& e) {
    journalMaj(QStringLiteral("confirmation: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> AppUpdateService::_confirmerAuServeur() {
  const ChampsFormulaire champs = champsIdentite(QStringLiteral("installee"));
  const ReponseServeur r = co_await ServeurClient::instance().get(kChemin, champs, 0);
  if (r.ok())
    journalMaj(QStringLiteral("installation confirmée au serveur (build ") +
               QString::number(buildDe(infoLocale())) + QLatin1Char(')'));
  else
    journalMaj(QStringLiteral("confirmation serveur: ") + (r.detail.isEmpty() ? r.texteEchec() : r.detail));
}

void AppUpdateService::_redemarrerOrdinateur() {
  const bool ok = plateformePoste::courantes().executer(
      QStringLiteral("shutdown"),
      {QStringLiteral("/r"), QStringLiteral("/t"), QStringLiteral("20"), QStringLiteral("/c"),
       QStringLiteral("Quovane MERUVA : redemarrage pour appliquer la mise a jour. "
                      "Enregistrez vos autres travaux.")});
  if (ok)
    _infoBandeau(
        QStringLiteral("Redémarrage dans 20 secondes. Pour annuler, ouvrez l'invite de commandes et tapez : "
                       "shutdown /a"),
        18000);
  else
    _infoBandeau(
        QStringLiteral("Redémarrage impossible depuis l'application : redémarrez l'ordinateur par le menu "
                       "Démarrer."),
        10000);
}

void AppUpdateService::_viderDossier(const QString& dossier) { _viderDossierSauf(dossier, {}); }

void AppUpdateService::_viderDossierSauf(const QString& dossier, const QString& nom) {
  const QDir d(dossier);
  for (const QFileInfo& e :
       d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    if (!nom.isEmpty() && e.fileName() == nom) continue;
    if (e.isDir() && !e.isSymLink())
      QDir(e.absoluteFilePath()).removeRecursively();
    else
      QFile::remove(e.absoluteFilePath());
  }
}

QCoro::Task<> AppUpdateService::_nettoyerAnciensApk() {
  const QString dossier = chemins::dossierDonnees() + QStringLiteral("/maj");
  if (!QFileInfo(dossier).isDir()) co_return;
  const qint64 attendu = entierMaj(QStringLiteral("maj_build_attendu"));
  if (attendu >= 1 && buildDe(infoLocale()) < attendu)
    _viderDossierSauf(dossier, _nomPaquet(attendu));
  else
    _viderDossier(dossier);
}

void AppUpdateService::reporter() {
  const std::optional<VersionDistante> d = _bandeau ? _bandeau->distante : std::nullopt;
  _cacherBandeau();
  if (!d) return;
  prefsMaj().ecrireEnLot([&] {
    prefsMaj().setInt(QStringLiteral("maj_reportee_build"), d->build);
    prefsMaj().setInt(QStringLiteral("maj_reportee_a"), horloge::epochMs());
  });
}

QCoro::Task<QList<VersionDistante>> AppUpdateService::historique() {
  QList<VersionDistante> l;
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("historique")},
                                {QStringLiteral("plateforme"), QStringLiteral("windows")},
                                {QStringLiteral("limite"), QStringLiteral("20")},
                                {QStringLiteral("t"), maintenantMsMaj()}};
  ReponseServeur r = co_await ServeurClient::instance().get(kChemin, champs, 30000);
  if (!r.ok() || !r.lireJson()) {
    if (r.statutHttp == 0) journalMaj(QStringLiteral("historique: ") + r.texteEchec());
    co_return l;
  }
  for (const QJsonValue& v : r.json.value(QStringLiteral("versions")).toArray())
    if (v.isObject()) l << VersionDistante::fromJson(v.toObject());
  co_return l;
}

void AppUpdateService::didChangeAppLifecycleState(Qt::ApplicationState etat) {
  if (etat == Qt::ApplicationActive) lancerTache(_surRetourAuPremierPlan(), QStringLiteral("Mise à jour"));
}

QCoro::Task<> AppUpdateService::_surRetourAuPremierPlan() {
  if (!_versionAttendue) co_return;
  try {
    QTimer attente;
    attente.setSingleShot(true);
    attente.start(horloge::delaiMs(2000));
    co_await attente;
    if (!_versionAttendue) co_return;
    const VersionDistante v = *_versionAttendue;
    if (buildDe(infoLocale()) >= v.build) {
      _versionAttendue.reset();
      co_await _nettoyerAnciensApk();
      co_return;
    }
    const auto pret = co_await paquetPret(v);
    _versionAttendue.reset();
    if (!pret) co_return;
    _minuteurInfo.stop();
    MajBandeau b;
    b.phase = MajPhase::pret;
    b.distante = v;
    publier(b);
    _montrerBandeau();
  } catch (const std::exception&) {
    _versionAttendue.reset();
  }
}

void AppUpdateService::demarrer(const QStringList& arguments) {
  if (_demarre) return;
  _demarre = true;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this,
            &AppUpdateService::didChangeAppLifecycleState);
  for (const QString& a : arguments) {
    const QString bas = a.toLower();
    if (bas.startsWith(QStringLiteral("meruva:")) && bas.contains(QStringLiteral("maj"))) {
      QTimer::singleShot(horloge::delaiMs(3000), this,
                         [this] { lancerTache(surNotificationMaj(true), QStringLiteral("Mise à jour")); });
      break;
    }
  }
  lancerTache(_nettoyerAnciensApk(), QStringLiteral("Mise à jour"));
  QTimer::singleShot(horloge::delaiMs(12000), this,
                     [this] { lancerTache(_confirmerApresMaj(), QStringLiteral("Mise à jour")); });
  QTimer::singleShot(horloge::delaiMs(40000), this,
                     [this] { lancerTache(verifierAuto(), QStringLiteral("Mise à jour")); });
  _minuteurPeriodique.stop();
  _minuteurPeriodique.start(horloge::delaiMs(3'600'000));
}
