#include "ui/lecteur_son.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include "core/erreur.h"

// Q_INIT_RESOURCE must be called outside any namespace.
static void initialiserRessourcesSons() { Q_INIT_RESOURCE(meruva_sons); }

// One effect per sound, loaded at its first use and kept: a repeated beep starts at once. The
// effects belong to the application, which outlives every screen but not this static player.
struct LecteurSon::Sons {
  QHash<QString, QPointer<QSoundEffect>> effets;
};

LecteurSon& LecteurSon::instance() {
  static LecteurSon lecteur;
  return lecteur;
}

LecteurSon::LecteurSon() : _sons(std::make_unique<Sons>()) { initialiserRessourcesSons(); }

LecteurSon::~LecteurSon() = default;

bool LecteurSon::sortieDisponible() { return !QMediaDevices::defaultAudioOutput().isNull(); }

void LecteurSon::setSortie(Sortie sortie) { _sortie = std::move(sortie); }

void LecteurSon::setSansSortie(bool sansSortie) {
  _sansSortieSimulee = sansSortie;
  _sansSortieDit = false;
}

bool LecteurSon::sansSortie() const {
  if (_sansSortieSimulee) return true;
  return !_sortie && !sortieDisponible();
}

void LecteurSon::jouer(const QString& nom) {
  const QString fichier = QStringLiteral(":/sons/") + nom + QStringLiteral(".wav");
  if (!QFile::exists(fichier)) throw ErreurMeruva(QStringLiteral("Son introuvable : ") + nom);
  if (sansSortie()) {
    if (!_sansSortieDit)
      qInfo().noquote() << QStringLiteral(
          "Aucune sortie audio sur cet appareil : les sons ne sont pas joués.");
    _sansSortieDit = true;
    return;
  }
  if (_sortie) {
    _sortie(nom);
    return;
  }
  QPointer<QSoundEffect>& effet = _sons->effets[nom];
  if (!effet) {
    effet = new QSoundEffect(QCoreApplication::instance());
    effet->setSource(QUrl(QStringLiteral("qrc") + fichier));
  }
  if (effet->status() == QSoundEffect::Error) throw ErreurMeruva(QStringLiteral("Son illisible : ") + nom);
  // An effect still loading plays as soon as it is ready.
  effet->play();
}

EnregistreurSons::EnregistreurSons() {
  LecteurSon::instance().setSortie([sons = _sons, refus = _refus](const QString& nom) {
    sons->append(nom);
    if (!refus->isEmpty()) throw ErreurMeruva(*refus);
  });
}

EnregistreurSons::~EnregistreurSons() {
  LecteurSon::instance().setSortie({});
  LecteurSon::instance().setSansSortie(false);
}

void EnregistreurSons::sansSortie(bool oui) { LecteurSon::instance().setSansSortie(oui); }
