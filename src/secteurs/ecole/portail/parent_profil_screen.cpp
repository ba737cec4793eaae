/*
 * Lets a guardian view and change the name and email kept under their phone number. The page is a
 * stack of three views, waiting, failure and form, and redessiner picks one from _loading and
 * _charge and sets the message and the button to match. _load fills the fields and sets _charge,
 * without which _save refuses to run. Both are coroutines that may outlive the page, so each
 * checks that it still exists after its network wait.
 */
#include "secteurs/ecole/portail/parent_profil_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/taches.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"

namespace {
// Capitalises the first letter of each word as it is typed.
class ChampNomTuteur : public QLineEdit {
 public:
  ChampNomTuteur() {
    // textEdited fires for the user's typing but not for setText, so the correction below doesn't
    // call itself, and a name loaded from the server is shown as it was stored.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
      QString c = t;
      // Only whitespace starts a new word: "jean paul" becomes "Jean Paul", while "jean-paul"
      // becomes "Jean-paul". Letters are replaced one for one, so the length never changes.
      for (int i = 0; i < c.size(); ++i)
        if (c[i].isLetter() && (i == 0 || c[i - 1].isSpace())) c[i] = c[i].toUpper();
      if (c != t) {
        // setText moves the cursor to the end, which would disturb typing in the middle of a name,
        // so the position is saved and put back.
        const int pos = cursorPosition();
        setText(c);
        setCursorPosition(pos);
      }
    });
  }
};

QWidget* champProfilParent(const QString& libelle, QLineEdit* champ) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {}, 4);
  auto* t = new QLabel(libelle);
  t->setBuddy(champ);
  l->addWidget(t);
  l->addWidget(champ);
  return w;
}
}  // namespace

// Builds all three views up front and keeps them for the page's lifetime; later changes only
// switch between them. redessiner comes last because it uses the stack, the message label and the
// button.
ParentProfilScreen::ParentProfilScreen(const QString& telephone, QWidget* parent)
    : QWidget(parent), _telephone(telephone) {
  setObjectName(QStringLiteral("ParentProfilScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(portailVues::barre(this, QStringLiteral("Mon profil"), 30));
  auto* corps = new QWidget;
  _pile = new QStackedLayout(corps);
  racine->addWidget(corps, 1);

  _attente = new QWidget;
  auto* la = new QVBoxLayout(_attente);
  auto* barre = portailVues::chargement("chargementProfil");
  la->addWidget(barre, 0, Qt::AlignCenter);
  _pile->addWidget(_attente);

  _echec = new QWidget;
  auto* le = new QVBoxLayout(_echec);
  le->addStretch();
  auto* texteEchec = libelle::simple(QStringLiteral("Connexion impossible. Réessayez."), nullptr, "discret",
                                     QStringLiteral("echecProfil"));
  le->addWidget(texteEchec, 0, Qt::AlignCenter);
  auto* reessayer =
      bouton::simple(QStringLiteral("↻ Réessayer"), nullptr, "secondaire", QStringLiteral("reessayerProfil"));
  connect(reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("profil parent")); });
  le->addWidget(reessayer, 0, Qt::AlignCenter);
  le->addStretch();
  _pile->addWidget(_echec);

  QVBoxLayout* col = nullptr;
  auto* zone = portailVues::colonneDefilante(nullptr, &col, 520, 12);
  auto* avatar = new QLabel(QStringLiteral("👤"));
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFixedSize(84, 84);
  avatar->setStyleSheet(
      QStringLiteral("background: rgba(0,32,96,30); border-radius: 42px; font-size: 36px;"));
  col->addWidget(avatar, 0, Qt::AlignHCenter);
  _nom = new ChampNomTuteur;
  _nom->setObjectName(QStringLiteral("nomTuteur"));
  col->addWidget(champProfilParent(QStringLiteral("🪪 Nom du tuteur"), _nom));
  _email = saisie::champ(nullptr, QStringLiteral("emailTuteur"), QStringLiteral("parent@exemple.cd"));
  _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  col->addWidget(champProfilParent(QStringLiteral("✉ Adresse email"), _email));
  // Shows the number the page was opened with, not one from the reply. It also identifies the
  // guardian in both requests, so the field is read-only.
  auto* tel = new QLineEdit(_telephone);
  tel->setObjectName(QStringLiteral("telephoneTuteur"));
  tel->setReadOnly(true);
  tel->setStyleSheet(QStringLiteral("background: palette(window);"));
  col->addWidget(champProfilParent(QStringLiteral("☎ Téléphone (identité, non modifiable)"), tel));
  _texteMessage = new QLabel;
  _texteMessage->setObjectName(QStringLiteral("messageProfil"));
  // The message can hold text sent by the server; plain text format shows any markup in it
  // literally.
  _texteMessage->setTextFormat(Qt::PlainText);
  _texteMessage->setWordWrap(true);
  col->addWidget(_texteMessage);
  _enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("💾 Enregistrer")), "primaire",
                               QStringLiteral("enregistrerProfil"));
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_save(), QStringLiteral("profil parent")); });
  col->addWidget(_enregistrer);
  col->addStretch();
  _formulaire = zone;
  _pile->addWidget(_formulaire);

  clavier::actionPrincipale(this, _enregistrer);
  portailVues::auPremierAffichage(this, [this] { lancerTache(_load(), QStringLiteral("profil parent")); });
  clavier::retour(this);
  clavier::premierFocus(this, _nom);
  redessiner();
}

// Must run after each change of _loading, _charge, _saving or the message, as nothing else carries
// them to the screen. Loading hides the other two views whatever _charge says.
void ParentProfilScreen::redessiner() {
  _pile->setCurrentWidget(_loading ? _attente : _charge ? _formulaire : _echec);
  _texteMessage->setVisible(!_message.isEmpty());
  _texteMessage->setText(_message);
  _texteMessage->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(_couleurMessage.name()));
  _enregistrer->setOccupe(_saving);
  // Left alone during a save, so that it can't undo the busy state set just above.
  if (!_saving) _enregistrer->setEnabled(_charge);
  _enregistrer->setLibelle(_saving ? QStringLiteral("Enregistrement…") : QStringLiteral("💾 Enregistrer"));
}

QCoro::Task<> ParentProfilScreen::_load() {
  QPointer<ParentProfilScreen> self(this);
  _loading = true;
  redessiner();
  const ReponsePortail r = co_await PortailParentClient::connecte(QStringLiteral("get_profil"), _telephone,
                                                                  PortailParentClient::Champs());
  if (!self) co_return;
  // On failure _charge is not touched, so a first load that fails leads to the failure view and
  // its retry button.
  if (r.succes()) {
    _nom->setText(portail::texte(r.objet, QStringLiteral("nom")));
    _email->setText(portail::texte(r.objet, QStringLiteral("email")));
    _charge = true;
  }
  _loading = false;
  redessiner();
}

QCoro::Task<> ParentProfilScreen::_save() {
  // Saving before the profile has loaded would send empty or partial fields over the stored ones.
  // The second test ignores another click while a save is under way.
  if (!_charge || _saving) co_return;
  QPointer<ParentProfilScreen> self(this);
  const QString nom = _nom->text().trimmed();
  const QString email = _email->text().trimmed();
  // Only the name is required; an empty email is sent as it is. The check comes before _saving is
  // set, so the button stays usable for another try.
  if (nom.isEmpty()) {
    _message = QStringLiteral("Veuillez saisir votre nom.");
    _couleurMessage = portailVues::couleur(portailVues::Ton::Attention);
    redessiner();
    co_return;
  }
  _saving = true;
  _message.clear();
  redessiner();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("save_profil"), _telephone,
      portail::champs(QStringLiteral("nom"), nom, QStringLiteral("email"), email));
  // Nothing of the page may be touched before this test, not even _saving.
  if (!self) co_return;
  _saving = false;
  if (r.succes()) {
    // The message goes to the page below, which stays shown.
    auto* nav = Navigateur::de(this);
    // The user may have moved to another page during the wait; going back then would close the
    // wrong one. courant() is asked again after back(), so that the message lands on the page now
    // showing.
    if (nav && nav->courant() == this) {
      nav->back();
      portailVues::snack(nav->courant(), QStringLiteral("Profil enregistré."), portailVues::Ton::Succes);
    }
    co_return;
  }
  // No reply at all gets a fixed connection text; any other failure shows the server's own
  // message, or the general text if it sent none. The fields keep what was typed, ready for
  // another attempt.
  _message = r.issue == IssuePortail::SansReponse ? QStringLiteral("Connexion impossible. Réessayez.")
                                                  : r.messageOu(QStringLiteral("Enregistrement impossible."));
  _couleurMessage = portailVues::couleur(portailVues::Ton::Erreur);
  redessiner();
}
