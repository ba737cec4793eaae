#include "succursales/maj_vues.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/taches.h"
#include "succursales/app_update_service.h"
#include "ui/clavier.h"
#include "ui/navigateur.h"
#include "ui/voile.h"

namespace {

QLabel* texteMaj(const QString& texte, QWidget* parent, const char* role = nullptr) {
  auto* l = new QLabel(texte, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (role) l->setProperty("role", QString::fromLatin1(role));
  return l;
}

QPushButton* boutonMaj(const QString& texte, const QString& nom, const char* role, QWidget* parent) {
  auto* b = new QPushButton(texte, parent);
  b->setObjectName(nom);
  b->setProperty("role", QString::fromLatin1(role));
  return b;
}

class BandeauMaj : public QFrame {
 public:
  BandeauMaj() {
    setObjectName(QStringLiteral("MajBandeau"));
    setProperty("role", QStringLiteral("carte"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(8);
    _titre = texteMaj({}, this, "sous-titre");
    _titre->setObjectName(QStringLiteral("titreBandeauMaj"));
    _message = texteMaj({}, this);
    _message->setObjectName(QStringLiteral("messageBandeauMaj"));
    _barre = new QProgressBar(this);
    _barre->setObjectName(QStringLiteral("progressionMaj"));
    _barre->setTextVisible(false);
    _barre->setFixedHeight(6);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    _plusTard = boutonMaj(QStringLiteral("Plus tard"), QStringLiteral("boutonPlusTardMaj"), "discret", this);
    _annuler = boutonMaj(QStringLiteral("Annuler"), QStringLiteral("boutonAnnulerMaj"), "discret", this);
    _action = boutonMaj({}, QStringLiteral("boutonActionMaj"), "primaire", this);
    boutons->addWidget(_plusTard);
    boutons->addWidget(_annuler);
    boutons->addWidget(_action);
    l->addWidget(_titre);
    l->addWidget(_message);
    l->addWidget(_barre);
    l->addLayout(boutons);
    auto& s = AppUpdateService::instance();
    connect(&s, &AppUpdateService::bandeauChange, this, [this] { afficher(); });
    connect(_plusTard, &QPushButton::clicked, this, [] { AppUpdateService::instance().reporter(); });
    connect(_annuler, &QPushButton::clicked, this,
            [] { AppUpdateService::instance().annulerTelechargement(); });
    connect(_action, &QPushButton::clicked, this, [this] { agir(); });
    afficher();
  }

 private:
  void agir() {
    auto& s = AppUpdateService::instance();
    const auto& b = s.bandeau();
    if (!b || !b->distante) return;
    QPointer<QWidget> contexte = window();
    if (b->phase == MajPhase::pret)
      lancerTache(
          [](VersionDistante d, QPointer<QWidget> c) -> QCoro::Task<> {
            co_await AppUpdateService::instance().installerPaquetPret(d, c);
          }(*b->distante, contexte),
          QStringLiteral("Mise à jour"));
    else
      lancerTache(s.telechargerEtInstaller(*b->distante, contexte), QStringLiteral("Mise à jour"));
  }

  void afficher() {
    const auto& b = AppUpdateService::instance().bandeau();
    if (!b) return;
    const QString version = b->distante ? b->distante->version : QString();
    QString titre;
    switch (b->phase) {
      case MajPhase::proposition:
        titre = QStringLiteral("Nouvelle version ") + version + QStringLiteral(" disponible");
        break;
      case MajPhase::telechargement:
        titre = QStringLiteral("Téléchargement de la version ") + version;
        break;
      case MajPhase::verification:
        titre = QStringLiteral("Vérification de la version ") + version;
        break;
      case MajPhase::pret:
        titre = QStringLiteral("Version ") + version + QStringLiteral(" prête à installer");
        break;
      case MajPhase::info:
        titre = QStringLiteral("Mise à jour");
        break;
    }
    if (b->obligatoire && b->phase != MajPhase::info) titre += QStringLiteral(" · obligatoire");
    _titre->setText(titre);
    QString message = b->message;
    if (message.isEmpty() && b->distante && b->phase == MajPhase::proposition) message = b->distante->notes;
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
    const bool progres = b->phase == MajPhase::telechargement || b->phase == MajPhase::verification;
    _barre->setVisible(progres);
    if (progres) {
      if (b->progression && b->phase == MajPhase::telechargement) {
        _barre->setRange(0, 1000);
        _barre->setValue(qRound(*b->progression * 1000));
      } else {
        _barre->setRange(0, 0);
      }
    }
    const bool offre = b->phase == MajPhase::proposition || b->phase == MajPhase::pret;
    _plusTard->setVisible(offre);
    _annuler->setVisible(b->phase == MajPhase::telechargement);
    _action->setVisible(offre);
    _action->setText(b->phase == MajPhase::pret ? QStringLiteral("Installer")
                                                : QStringLiteral("Mettre à jour"));
    adjustSize();
    if (parentWidget()) parentWidget()->update();
  }

  QLabel* _titre;
  QLabel* _message;
  QProgressBar* _barre;
  QPushButton* _plusTard;
  QPushButton* _annuler;
  QPushButton* _action;
};

// A modal dialog awaited without a nested event loop; gives the index of the button pressed, -1
// when closed otherwise.
QCoro::Task<int> attendreDialogueMaj(QPointer<QWidget> parent, QString nom, QString titre, QStringList lignes,
                                     QStringList boutons) {
  if (!parent) co_return -1;
  QPointer<QDialog> d = new QDialog(parent->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(24, 20, 24, 16);
  l->setSpacing(12);
  auto* t = texteMaj(titre, d, "titre");
  l->addWidget(t);
  for (const QString& ligne : lignes) l->addWidget(texteMaj(ligne, d));
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto choix = std::make_shared<int>(-1);
  QPushButton* dernier = nullptr;
  for (int i = 0; i < boutons.size(); ++i) {
    auto* b = boutonMaj(boutons[i], QStringLiteral("bouton%1").arg(i),
                        i + 1 == boutons.size() ? "primaire" : "discret", d);
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, i] {
      *choix = i;
      d->accept();
    });
    rangee->addWidget(b);
    dernier = b;
  }
  l->addLayout(rangee);
  clavier::retour(d);
  if (dernier) {
    clavier::actionPrincipale(d, dernier);
    clavier::premierFocus(d, dernier);
  }
  poserVoile(d);
  QPointer<QObject> jeton = new QObject(d);
  QObject::connect(d, &QDialog::finished, d, [jeton] { delete jeton.data(); });
  d->open();
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  if (d) d->deleteLater();
  co_return *choix;
}

}  // namespace

QWidget* creerBandeauMaj() { return new BandeauMaj; }

QCoro::Task<bool> dialogueConfirmationMaj(QPointer<QWidget> parent, VersionDistante distante) {
  QString ligne = QStringLiteral("Version ") + distante.version + QStringLiteral(" (build ") +
                  QString::number(distante.build) + QLatin1Char(')');
  if (distante.taille >= 1) ligne += QStringLiteral(" · ") + distante.tailleLisible();
  QStringList lignes;
  lignes << ligne
         << QStringLiteral(
                "Le téléchargement se fait en arrière-plan : vous pouvez continuer à travailler pendant "
                "ce temps.")
         << QStringLiteral(
                "⚠ À la fin, MERUVA se fermera quelques secondes pour installer la nouvelle version, puis "
                "se rouvrira. Terminez et enregistrez vos opérations en cours.")
         << QStringLiteral(
                "🛡 Toutes vos données restent en place : ventes, stock, clients et réglages ne sont pas "
                "touchés.");
  QStringList boutons;
  boutons << QStringLiteral("Plus tard") << QStringLiteral("Télécharger et installer");
  const int c =
      co_await attendreDialogueMaj(parent, QStringLiteral("DialogueConfirmationMaj"),
                                   QStringLiteral("Installer la mise à jour maintenant ?"), lignes, boutons);
  co_return c == 1;
}

QCoro::Task<bool> dialogueMajInstallee(QPointer<QWidget> parent, QString version, QString build) {
  QStringList lignes;
  lignes << QStringLiteral("MERUVA est maintenant en version ") + version + QStringLiteral(" (build ") +
                build + QStringLiteral(").")
         << QStringLiteral(
                "🛡 Vos données sont intactes : ventes, stock, clients et réglages ont été conservés.")
         << QStringLiteral(
                "↻ Redémarrez l'ordinateur pour appliquer pleinement la mise à jour (bibliothèques "
                "système et impression). Vous pouvez le faire maintenant ou plus tard.");
  QStringList boutons;
  boutons << QStringLiteral("Plus tard") << QStringLiteral("Redémarrer maintenant");
  const int c = co_await attendreDialogueMaj(parent, QStringLiteral("DialogueMajInstallee"),
                                             QStringLiteral("✔ Mise à jour installée"), lignes, boutons);
  co_return c == 1;
}
