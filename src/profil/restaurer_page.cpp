/*
 * Builds the wipe screen and drives one erasure from button to result. A button opens the
 * confirmation dialog, whose password goes to executer(); that coroutine checks the firm's
 * identifier, the password and the rows still to send, then posts the purge to the server, and
 * only after a 200 answer empties the device. The busy flag swaps the buttons for a progress bar
 * meanwhile. The page can be destroyed during any wait, so the coroutines hold a QPointer to it
 * and test it before touching a widget again.
 */
#include "profil/restaurer_page.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "sync/periode_dialogs.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/images.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// In milliseconds. It is also the delay before the stock message in executer(), so that message
// follows the success bar instead of replacing it.
constexpr int kDureeMessagePurge = 4000;

// The red warning sign above the screen's text.
class PanneauDangerPurge : public QWidget {
 public:
  // The fixed size matters because the mark inside the triangle is drawn at absolute heights (30
  // to 52, then 65). Another height would move the triangle but not the mark.
  explicit PanneauDangerPurge(QWidget* parent) : QWidget(parent) { setFixedSize(92, 80); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath t;
    // The inset of 4 leaves room for half of the 6-pixel outline, which would otherwise be cut at
    // the edge. At 92 by 80 the corners are (46, 4), (88, 76) and (4, 76).
    t.moveTo(width() / 2.0, 4);
    t.lineTo(width() - 4, height() - 4);
    t.lineTo(4, height() - 4);
    t.closeSubpath();
    p.setPen(QPen(theme::kRougeErreur, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
    p.setPen(QPen(theme::kRougeErreur, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(width() / 2.0, 30), QPointF(width() / 2.0, 52));
    // With a round cap, a single point is painted as a disc as wide as the pen, here 7 pixels.
    p.drawPoint(QPointF(width() / 2.0, 65));
  }
};

// The returned word is the button's style role. The switch has no default branch, so a compiler
// can warn when a new action is not listed; the last return covers a value outside the
// enumeration.
const char* rolePurge(ActionPurge a) {
  switch (a) {
    case ActionPurge::Stock:
      return "primaire";
    case ActionPurge::Produits:
    case ActionPurge::Entrees:
    case ActionPurge::Clients:
      return "attention";
    case ActionPurge::Ventes:
    case ActionPurge::Tout:
      return "danger";
  }
  return "danger";
}

QString nomActionPurge(ActionPurge a) {
  // The names are indexed by the enumerator's value, so they must keep the order of ActionPurge. A
  // new action needs its name at the same position, or the following buttons get the wrong object
  // name and the last index runs past the array.
  static const char* noms[] = {"stock", "produits", "entrees", "clients", "ventes", "tout"};
  return QString::fromLatin1(noms[int(a)]);
}
}  // namespace

RestaurerPage::RestaurerPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RestaurerPage"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::fondPeint(this, "barre", QStringLiteral("barreRestaurer"));
  auto* lb = disposition::ligne(barre, {8, 8, 12, 8});
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, QStringLiteral("retour"), "retour");
  lb->addWidget(retour);
  auto* titre = libelle::simple(QStringLiteral("Réinitialisation"), barre, "titre");
  lb->addWidget(titre);
  lb->addStretch();
  auto* logo = new QLabel(barre);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(105, 35),
                                 devicePixelRatioF()));
  lb->addWidget(logo);
  racine->addWidget(barre);
  // Shared by the arrow button and the keyboard's back action, so both leave the page in the same
  // way.
  const auto versAccueil = [this] {
    if (Navigateur* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  };
  connect(retour, &QToolButton::clicked, this, versAccueil);

  auto* defile = defilement::zone(this);
  // Created without a parent because the scroll area takes ownership in setWidget() below.
  auto* interieur = surface::fond(nullptr, "transparent");
  auto* col = disposition::colonne(interieur, {24, 24, 24, 24}, 14);
  col->addWidget(new PanneauDangerPurge(interieur), 0, Qt::AlignHCenter);
  auto* attention = libelle::simple(QStringLiteral("ATTENTION!"), interieur, "erreur");
  QFont f = attention->font();
  f.setPixelSize(24);
  f.setBold(true);
  attention->setFont(f);
  col->addWidget(attention, 0, Qt::AlignHCenter);
  auto* texte =
      new QLabel(QStringLiteral("Certaines actions supprimeront définitivement toutes vos données locales et "
                                "distantes. Elles sont irréversibles."),
                 interieur);
  texte->setWordWrap(true);
  texte->setAlignment(Qt::AlignCenter);
  col->addWidget(texte);
  _attente = barreAttente::creer(interieur, QStringLiteral("attentePurge"));
  _attente->setMaximumWidth(220);
  _attente->hide();
  col->addWidget(_attente, 0, Qt::AlignHCenter);
  _boutons = surface::fond(interieur, "transparent");
  auto* lboutons = disposition::colonne(_boutons, {}, 10);
  // The definitions decide both the number and the order of the buttons. Each click handler copies
  // the action's value, so it does not depend on the loop variable after the constructor ends.
  for (const DefinitionPurge& d : PurgeDonnees::definitions()) {
    auto* b = bouton::simple(d.bouton, _boutons, rolePurge(d.action),
                             QStringLiteral("purge_") + nomActionPurge(d.action));
    b->setMinimumHeight(44);
    const ActionPurge a = d.action;
    connect(b, &QPushButton::clicked, this, [this, a] { ouvrirConfirmation(a); });
    lboutons->addWidget(b);
    _boutonsActions.append({a, b});
  }
  col->addWidget(_boutons);
  col->addStretch(1);
  defile->setWidget(interieur);
  racine->addWidget(defile, 1);
  clavier::retour(this, versAccueil);
  // first() requires at least one definition; the initial focus goes to whichever action is listed
  // first.
  clavier::premierFocus(this, _boutonsActions.first().second);
}

// Gives nullptr for an action without a button, so the result needs a test when the definitions
// may not contain it.
QPushButton* RestaurerPage::bouton(ActionPurge action) const {
  for (const auto& [a, b] : _boutonsActions)
    if (a == action) return b;
  return nullptr;
}

// The whole group of buttons is hidden, not just disabled, so no other confirmation can be opened
// from them while the bar is shown.
void RestaurerPage::setOccupe(bool occupe) {
  _occupe = occupe;
  _attente->setVisible(occupe);
  _boutons->setVisible(!occupe);
}

void RestaurerPage::_showSuccess(const QString& texte) {
  BarreMessage::montrer(this, texte, kDureeMessagePurge, theme::couleurs().fondSucces);
}

void RestaurerPage::montrerMessageErreur(const QString& texte) {
  BarreMessage::montrer(this, texte, kDureeMessagePurge, theme::couleurs().fondErreur);
}

// A sound that fails is only logged. If the exception escaped, the catch in executer() would
// announce a connection error right after a successful purge.
void RestaurerPage::jouerSonClic() {
  try {
    LecteurSon::instance().jouer(sons::kIntro);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur son : ") + texteErreur(e);
  }
}

// Returns as soon as the dialog is shown, without waiting for an answer. The dialog deletes itself
// on closing, so the returned pointer is good only while it is open.
QDialog* RestaurerPage::ouvrirConfirmation(ActionPurge action) {
  const DefinitionPurge& def = PurgeDonnees::definition(action);
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("confirmationPurge"));
  d->setWindowTitle(def.titre);
  d->setMinimumWidth(420);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(d, {20, 18, 20, 14}, 10);
  auto* t = new QLabel(def.titre, d);
  t->setProperty("role", "titre");
  t->setWordWrap(true);
  l->addWidget(t);
  auto* texte = new QLabel(def.texte, d);
  texte->setWordWrap(true);
  l->addWidget(texte);
  auto* etiquette = new QLabel(QStringLiteral("Mot de passe Admin"), d);
  l->addWidget(etiquette);
  auto* champ = new QLineEdit(d);
  champ->setObjectName(QStringLiteral("motDePasse"));
  champ->setEchoMode(QLineEdit::Password);
  champ->setPlaceholderText(QStringLiteral("Mot de passe Admin"));
  etiquette->setBuddy(champ);
  l->addWidget(champ);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* confirmer = bouton::simple(QStringLiteral("Confirmer"), d, "danger", QStringLiteral("confirmer"));
  rangee->addWidget(annuler);
  rangee->addWidget(confirmer);
  l->addLayout(rangee);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // The password never outlives its dialog.
  connect(d, &QDialog::finished, champ, [champ] { champ->clear(); });
  // The field belongs to a dialog that deletes itself, while this handler's context is the page;
  // the guarded pointer turns null with the field instead of dangling.
  QPointer<QLineEdit> champSur(champ);
  connect(confirmer, &QPushButton::clicked, this, [this, action, champSur] {
    if (!champSur) return;
    const QString motDePasse = champSur->text();
    if (motDePasse.isEmpty()) {
      erreurChamp::montrer(champSur, QStringLiteral("Veuillez saisir votre mot de passe"));
      return;
    }
    // The text was copied into motDePasse first, so emptying the field does not affect the value
    // handed to the task.
    champSur->clear();
    lancerTache(executer(action, motDePasse), QStringLiteral("Réinitialisation"));
  });
  clavier::actionPrincipale(d, confirmer);
  clavier::retour(d);
  clavier::premierFocus(d, champ);
  poserVoile(d);
  d->open();
  return d;
}

// Answers true when the purge may go on and false once the user has closed the refusal dialog. The
// arguments are taken by value because a coroutine outlives the call that started it, and
// references could dangle after the first wait.
QCoro::Task<bool> RestaurerPage::_verifierNonEnvoyes(QString idm, QStringList tables) {
  QPointer<RestaurerPage> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  const QString texte = PurgeDonnees::texteNonEnvoyes(PurgeDonnees::nonEnvoyes(*db, idm, tables));
  // This answer does not need the page, so it comes before the test on self; the caller tests the
  // page itself before it goes on.
  if (texte.isEmpty()) co_return true;
  if (!self) co_return false;
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("purgeImpossible"));
  d->setWindowTitle(QStringLiteral("Purge impossible pour le moment"));
  d->setMinimumWidth(440);
  auto* l = disposition::colonne(d, {20, 18, 20, 14});
  auto* t = libelle::simple(QStringLiteral("Purge impossible pour le moment"), d, "titre");
  l->addWidget(t);
  auto* corps = libelle::enveloppe(texte, d, {}, QStringLiteral("texteNonEnvoyes"));
  l->addWidget(corps);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
  l->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  clavier::actionPrincipale(d, ok);
  co_await attendreDialogueSync(d);
  co_return false;
}

QCoro::Task<> RestaurerPage::executer(ActionPurge action, QString motDePasse) {
  QPointer<RestaurerPage> self(this);
  // A copy rather than a reference, kept in the coroutine's frame for the messages that follow the
  // waits.
  const DefinitionPurge def = PurgeDonnees::definition(action);
  setOccupe(true);
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  if (idm.isEmpty()) {
    setOccupe(false);
    montrerMessageErreur(QStringLiteral("Aucun IDM trouvé"));
    co_return;
  }
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    // Checked against the device's own users before anything is sent, so a wrong password reaches
    // neither the server nor the local tables.
    if (!PurgeDonnees::adminValide(*db, motDePasse)) {
      setOccupe(false);
      montrerMessageErreur(QStringLiteral("Mot de passe incorrect ou vous n'êtes pas administrateur"));
      co_return;
    }
    // A definition without tables to watch skips this check and goes straight to the server.
    if (!def.nonEnvoyes.isEmpty()) {
      const bool poursuivre = co_await _verifierNonEnvoyes(idm, def.nonEnvoyes);
      if (!poursuivre) {
        if (self) setOccupe(false);
        co_return;
      }
    }
    if (!self) co_return;
    // The server comes first on purpose: a refusal or a lost connection leaves the device's data
    // untouched, and the user can try again.
    const ReponseServeur r = co_await PurgeDonnees::poster(action, idm);
    if (!self) co_return;
    // Status 0 stands for a request without an HTTP answer. Throwing sends it to the catch below,
    // which adds the connection prefix; another status, such as 500, is shown with the action's
    // own prefix and the answer's text.
    if (r.statutHttp == 0) throw ErreurMeruva(r.texteEchec());
    if (r.statutHttp != 200) {
      montrerMessageErreur(def.prefixeErreur + r.texte());
    } else {
      // The value returned is not the outcome of the erasure, which throws when it fails, but the
      // error text of the stock re-anchoring, if there was one.
      const std::optional<QString> recalage = co_await PurgeDonnees::effetLocalHorsFil(
          action, idm, PreferencesStore::instance().texte(QStringLiteral("idsuc")));
      if (!self) co_return;
      _showSuccess(def.succes);
      jouerSonClic();
      if (recalage) {
        // Shown once the success has been read: the erasure stands, the stock needs a look.
        QTimer::singleShot(horloge::delaiMs(kDureeMessagePurge), this, [this, t = *recalage] {
          montrerMessageErreur(QStringLiteral("Recalage du stock impossible : ") + t);
        });
      }
      // Erasing the products leads on to the stock entries. The second run is a complete one with
      // the same password: identifier, password and unsent rows are checked again, and the server
      // gets a separate request. It starts only when the products were erased on both sides, since
      // a failure leaves this block earlier.
      if (action == ActionPurge::Produits)
        lancerTache(executer(ActionPurge::Entrees, motDePasse), QStringLiteral("Réinitialisation"));
    }
  } catch (...) {
    // A local statement that failed lands here as well as an unanswered request. In that case the
    // server's part is already done, and so are the local statements before the failing one.
    if (!self) co_return;
    montrerMessageErreur(QStringLiteral("Erreur de connexion: ") +
                         texteErreurCourante(std::current_exception()));
  }
  if (self) setOccupe(false);
}
