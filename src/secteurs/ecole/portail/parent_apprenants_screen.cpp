/*
 * Takes a parent from a phone number or an email to a verified login, before any child's details
 * are shown. _check asks the server how many children are linked and how much SMS credit remains,
 * then redessiner picks the waiting, error or content view. From the content, _recevoirCode
 * requests a code and opens DialogueCodeParent, or leads to a purchase when credit is lacking. An
 * accepted code is stored by the dialog, and the screen then gives way to ParentDashboard.
 * Coroutines hold a QPointer to themselves wherever they use the object after waiting.
 */
#include "secteurs/ecole/portail/parent_apprenants_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "auth/connexion_parent.h"
#include "core/taches.h"
#include "notifications/achat_sms.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace {
QWidget* attenteApprenants() {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->addStretch();
  l->addWidget(portailVues::chargement("chargementEnfants"), 0, Qt::AlignCenter);
  l->addStretch();
  return w;
}
}  // namespace

// _telParent starts as the typed number and may be replaced by the one the server returns in
// _check, in _recevoirCode or on verification. The final value is the one passed to the next page.
ParentApprenantsScreen::ParentApprenantsScreen(const QString& telephone, const QString& email,
                                               QWidget* parent)
    : QWidget(parent), _telephone(telephone), _email(email), _telParent(telephone) {
  setObjectName(QStringLiteral("ParentApprenantsScreen"));
  _corps = portailVues::page(this, QStringLiteral("Mes enfants"), 32);
  // The first request waits for the page to be displayed instead of starting in the constructor.
  portailVues::auPremierAffichage(this,
                                  [this] { lancerTache(_check(), QStringLiteral("enfants du parent")); });
  clavier::retour(this);
  redessiner();
}

// A price of 0.05 gives 20 and 0.03 gives 33. The small addition keeps a quotient that falls just
// under a whole number from losing one. A price above 1 gives 0, and a zero or negative price also
// gives 0 without dividing.
int ParentApprenantsScreen::smsParDollar(double prix) {
  return prix > 0 ? int(std::floor(1.0 / prix + 1e-9)) : 0;
}

QCoro::Task<> ParentApprenantsScreen::_check() {
  QPointer<ParentApprenantsScreen> self(this);
  _loading = true;
  // An empty _message stands for success in redessiner, so the text of an earlier failure must go
  // before the new attempt.
  _message.clear();
  redessiner();
  const bool parEmail = _byEmail();
  // Two awaits in one conditional expression are miscompiled by GCC 12.
  ReponsePortail r;
  if (parEmail)
    r = co_await PortailParentClient::avantConnexion(QStringLiteral("check_email"),
                                                     portail::champs(QStringLiteral("email"), _email));
  else
    r = co_await PortailParentClient::avantConnexion(
        QStringLiteral("check_phone"), portail::champs(QStringLiteral("telephone"), _telephone));
  // The screen may have been destroyed during the request; no member may be touched before this
  // test.
  if (!self) co_return;
  const QString sansReponse = QStringLiteral("Connexion impossible. Vérifiez votre accès Internet.");
  if (r.succes()) {
    // Before the code a server tells only how many children; one that still lists them is read for
    // their number alone.
    const auto enfants = portail::objets(r.objet, QStringLiteral("enfants"));
    // The default -1 marks an absent number. A list of three without a number counts as 3, a
    // written 0 stays 0, and with neither the reply is treated like a failed connection.
    const int nombre = r.entierEcrit(QStringLiteral("nombre_enfants"), -1);
    if (nombre < 0 && !enfants) {
      _message = sansReponse;
    } else {
      _nombreEnfants = nombre >= 0 ? nombre : int(enfants->size());
      _credit = r.entierEcrit(QStringLiteral("solde_sms"), 0);
      _prix = portail::reel(r.objet, QStringLiteral("prix_sms"), 0.05);
      // A telephone field that is present but empty still replaces the typed number; only its
      // absence falls back to _telephone.
      _telParent = r.objet.contains(QStringLiteral("telephone"))
                       ? portail::texte(r.objet, QStringLiteral("telephone"))
                       : _telephone;
      // The masked number says that one is recorded, without telling it.
      const bool telephoneConnu =
          !_telParent.isEmpty() || !portail::texte(r.objet, QStringLiteral("contact")).isEmpty();
      // Zero children is a successful reply, yet it sets a message, which sends the parent to the
      // error view and away from requesting a code.
      if (_nombreEnfants == 0)
        _message = parEmail ? QStringLiteral(
                                  "Aucun apprenant n'est lié à cet email. Vérifiez que c'est bien "
                                  "l'adresse communiquée à l'école.")
                            : QStringLiteral(
                                  "Aucun apprenant n'est lié à ce numéro. Vérifiez que c'est bien le "
                                  "numéro communiqué à l'école (tuteur, père ou mère).");
      else if (parEmail && !telephoneConnu)
        _message = QStringLiteral(
            "Aucun numéro de téléphone n'est associé à cet email dans la fiche de "
            "l'apprenant. Contactez l'école ou connectez-vous par téléphone.");
    }
  } else if (r.issue == IssuePortail::SansReponse) {
    _message = sansReponse;
  } else {
    _message =
        r.messageOu(parEmail ? QStringLiteral("Email non reconnu.") : QStringLiteral("Numéro non reconnu."));
  }
  // Cleared before the redraw, since redessiner tests _loading ahead of _message.
  _loading = false;
  redessiner();
}

// Branches on the outcome of the request: the code dialog on success, the purchase sheet when
// credit is lacking, a message bar otherwise. _sending stays true while the code dialog is open,
// which keeps the button busy.
QCoro::Task<> ParentApprenantsScreen::_recevoirCode() {
  // Drops a second click while a request or its dialog is still running, so that two codes are not
  // requested at once.
  if (_sending) co_return;
  QPointer<ParentApprenantsScreen> self(this);
  _sending = true;
  redessiner();
  const bool parEmail = _byEmail();
  ReponsePortail r;
  if (parEmail)
    r = co_await PortailParentClient::avantConnexion(QStringLiteral("request_otp_email"),
                                                     portail::champs(QStringLiteral("email"), _email),
                                                     PortailParentClient::kDelaiLongMs);
  else
    r = co_await PortailParentClient::avantConnexion(QStringLiteral("request_otp"),
                                                     portail::champs(QStringLiteral("telephone"), _telParent),
                                                     PortailParentClient::kDelaiLongMs);
  if (!self) co_return;
  if (r.succes()) {
    // Only a non-empty number is taken, so the one already known is not lost; the dialog sends
    // _telParent along with the code.
    if (parEmail && !portail::texte(r.objet, QStringLiteral("telephone")).isEmpty())
      _telParent = portail::texte(r.objet, QStringLiteral("telephone"));
    // Overwritten on each successful request, even by an empty value, so a new code is not paired
    // with the reference of an older one.
    _reference = portail::texte(r.objet, QStringLiteral("reference"));
    // Keeps the credit already known when the reply does not give one.
    _credit = r.entierEcrit(QStringLiteral("solde"), _credit);
    redessiner();
    co_await _otpDialog();
  } else if (r.issue == IssuePortail::PasDeCredit) {
    // Released before the purchase, because rappelCheck may redraw the screen meanwhile and the
    // new button takes its busy state from _sending.
    _sending = false;
    redessiner();
    co_await _acheter();
  } else if (r.issue == IssuePortail::Refus) {
    _snack(r.messageOu(QStringLiteral("Échec de l'envoi du code.")),
           portailVues::couleur(portailVues::Ton::Attention));
  } else {
    _snack(QStringLiteral("Connexion impossible. Réessayez."),
           portailVues::couleur(portailVues::Ton::Erreur));
  }
  // Needed again after the dialog or the purchase: the screen may have been replaced while either
  // was open.
  if (!self) co_return;
  _sending = false;
  redessiner();
}

// The function returned may be called after the screen has gone, so it captures a QPointer rather
// than this and then does nothing.
std::function<void()> ParentApprenantsScreen::rappelCheck() {
  QPointer<ParentApprenantsScreen> self(this);
  return [self] {
    if (self) lancerTache(self->_check(), QStringLiteral("enfants du parent"));
  };
}

// The amount is locked by amountEditable. The callback runs _check again, which rereads the credit
// so that the bar can offer the code. No member is used after the wait, so no QPointer is needed.
QCoro::Task<> ParentApprenantsScreen::_acheter() {
  OptionsAchatSms options;
  options.amountEditable = false;
  options.telParent = _telParent;
  co_await showSmsPurchaseSheet(this, rappelCheck(), _telParent, 1.5, _prix, options);
}

// Opens the dialog without a nested event loop and looks every 50 ms whether it is still visible.
// The loop uses only the local d, which turns null if the dialog is destroyed along with its
// parent screen.
QCoro::Task<> ParentApprenantsScreen::_otpDialog() {
  QPointer<ParentApprenantsScreen> self(this);
  const QString texte =
      _byEmail() ? QStringLiteral("Saisissez le code reçu par email à ") + _email + QStringLiteral(".")
                 : QStringLiteral("Saisissez le code reçu par SMS au ") + _telParent + QStringLiteral(".");
  QPointer<DialogueCodeParent> d = new DialogueCodeParent(this, texte, _telParent, _reference);
  d->open();
  while (d && d->isVisible()) co_await QCoro::sleepFor(std::chrono::milliseconds(50));
  const bool accepte = d && d->accepte();
  // The dialog is a child of this screen, so a live d means that the screen is alive too; that is
  // why this write may come before the test of self.
  if (accepte) _telParent = d->telephone();
  if (d) d->deleteLater();
  if (!self || !accepte) co_return;
  ouvrirAccueil();
}

// Replaces the page only while this screen is the current one, so a code accepted late does not
// take the place of another page the user has opened.
void ParentApprenantsScreen::ouvrirAccueil() {
  if (auto* nav = Navigateur::de(this); nav && nav->courant() == this)
    nav->replace(QStringLiteral("ParentDashboard"), {{QStringLiteral("telephone"), _telParent}});
}

void ParentApprenantsScreen::_snack(const QString& texte, const QColor& fond) {
  BarreMessage::montrer(this, texte, 4000, fond, BarreMessage::Forme::Flottante);
}

// Rebuilds the whole view on each state change; loading wins over a message, and a message over
// the content. The old view goes through deleteLater because a redraw can start from a click on
// one of its own buttons, which must survive its signal.
void ParentApprenantsScreen::redessiner() {
  if (_vue) _vue->deleteLater();
  QWidget* v = _loading ? attenteApprenants() : !_message.isEmpty() ? _errorView() : _content();
  _vue = v;
  _corps->layout()->addWidget(v);
  v->show();
}

// Serves failed requests as well as the cases with no child or no phone number. Trying again runs
// _check, which clears the message and shows the waiting view.
QWidget* ParentApprenantsScreen::_errorView() {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("vueErreur"));
  auto* l = new QVBoxLayout(w);
  l->addStretch();
  l->addWidget(portailVues::grandSigne(QStringLiteral("🔍")));
  auto* m = libelle::enveloppe(_message, nullptr, "discret");
  m->setObjectName(QStringLiteral("messageEnfants"));
  m->setAlignment(Qt::AlignCenter);
  m->setMaximumWidth(520);
  l->addWidget(m, 0, Qt::AlignHCenter);
  auto* reessayer = bouton::simple(QStringLiteral("↻ Réessayer"), nullptr, "secondaire",
                                   QStringLiteral("reessayerEnfants"));
  connect(reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(_check(), QStringLiteral("enfants du parent")); });
  l->addWidget(reessayer, 0, Qt::AlignHCenter);
  l->addStretch();
  return w;
}

QWidget* ParentApprenantsScreen::_content() {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("contenuEnfants"));
  auto* l = disposition::colonne(w, {});
  auto* zone = defilement::zone(nullptr);
  auto* liste = surface::fond(nullptr, "transparent");
  auto* col = disposition::colonne(liste, {16, 16, 16, 16});
  auto* entete = libelle::enveloppe(QStringLiteral("👪 ") + QString::number(_nombreEnfants) +
                                    QStringLiteral(" enfant(s) lié(s) à ce numéro"));
  entete->setObjectName(QStringLiteral("enteteEnfants"));
  police::gras(entete);
  col->addWidget(entete);
  // Anyone may type a number: names, classes and photos wait for the code.
  auto* avantCode = libelle::enveloppe(
      QStringLiteral("Saisissez le code de connexion pour voir vos enfants."), nullptr, "discret");
  avantCode->setObjectName(QStringLiteral("avantCodeEnfants"));
  col->addWidget(avantCode);
  col->addStretch();
  zone->setWidget(liste);
  l->addWidget(zone, 1);
  // Added outside the scroll area, so the bar stays visible whatever the height of the content.
  l->addWidget(_forfaitBar());
  return w;
}

// Three cases: by email the code is free, by phone with credit it can be requested, and by phone
// without credit the button leads to the purchase instead. The button is created once and its
// label and action are set by the case.
QWidget* ParentApprenantsScreen::_forfaitBar() {
  auto* b = carte::cadre(nullptr, QStringLiteral("barreForfait"));
  auto* l = new QVBoxLayout(b);
  // The variable hides the namespace of the same name, but a name followed by :: is looked up
  // among namespaces and types only, so bouton::regle still resolves.
  auto* bouton = bouton::regle(new BoutonOccupe(QString()), "primaire", QStringLiteral("boutonCode"));
  if (_byEmail()) {
    auto* s =
        libelle::enveloppe(QStringLiteral("✉ Connexion gratuite : votre code sera envoyé par email à ") +
                               _email + QStringLiteral("."),
                           nullptr, "succes");
    s->setObjectName(QStringLiteral("statutForfait"));
    l->addWidget(s);
    bouton->setLibelle(QStringLiteral("🔑 Recevoir mon code par email (gratuit)"));
    connect(bouton, &QPushButton::clicked, this,
            [this] { lancerTache(_recevoirCode(), QStringLiteral("code")); });
    l->addWidget(bouton);
    l->addWidget(libelle::enveloppe(QStringLiteral("Vérifiez aussi votre dossier spam/courrier indésirable."),
                                    nullptr, "petit"));
  } else {
    // Text, role and button action all depend on the same _credit > 0 test and must keep agreeing,
    // or the bar would announce a code and sell credit.
    auto* s = libelle::enveloppe(
        _credit > 0
            ? QStringLiteral("✔ Vous disposez de ") + QString::number(_credit) +
                  QStringLiteral(" SMS. Vous pouvez recevoir votre code de connexion.")
            : QStringLiteral("⚠ Vous n'avez pas de crédit SMS. Achetez un forfait pour recevoir votre code "
                             "de connexion (OTP)."),
        nullptr, _credit > 0 ? "succes" : "attention");
    s->setObjectName(QStringLiteral("statutForfait"));
    l->addWidget(s);
    l->addWidget(libelle::enveloppe(QStringLiteral("Votre numéro")));
    auto* numero = new QLineEdit(_telParent);
    numero->setObjectName(QStringLiteral("numeroParent"));
    // Read-only because this is the very number _recevoirCode sends to the server; changing the
    // display would not change _telParent.
    numero->setReadOnly(true);
    l->addWidget(numero);
    if (_credit > 0) {
      bouton->setLibelle(QStringLiteral("🔑 Recevoir mon code (OTP)"));
      connect(bouton, &QPushButton::clicked, this,
              [this] { lancerTache(_recevoirCode(), QStringLiteral("code")); });
    } else {
      // At a price of 0.05 the label ends with "(1 $ = 20 SMS)"; when a dollar buys no whole SMS
      // the offer is left out.
      const int n = smsParDollar(_prix);
      bouton->setLibelle(QStringLiteral("🛒 Acheter des SMS par Mobile Money") +
                         (n >= 1 ? QStringLiteral(" (1 $ = %1 SMS)").arg(n) : QString()));
      connect(bouton, &QPushButton::clicked, this,
              [this] { lancerTache(_acheter(), QStringLiteral("achat SMS")); });
    }
    l->addWidget(bouton);
    l->addWidget(libelle::enveloppe(QStringLiteral("Paiement par M-Pesa, Orange Money ou Airtel Money."),
                                    nullptr, "petit"));
  }
  // The button is new at each redraw, so its busy state has to be restored from _sending.
  bouton->setOccupe(_sending);
  return b;
}

DialogueCodeParent::DialogueCodeParent(ParentApprenantsScreen* ecran, const QString& texte,
                                       const QString& telephone, const QString& reference)
    : QDialog(ecran), _ecran(ecran), _telephone(telephone), _reference(reference) {
  setObjectName(QStringLiteral("dialogueCodeParent"));
  setWindowTitle(QStringLiteral("Code de connexion"));
  setModal(true);
  // With the hints customised, only the title is asked for and the system close button is left
  // out; Annuler or Escape still rejects.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumWidth(380);
  auto* l = disposition::colonne(this, {24, 20, 24, 20}, 14);
  auto* titre = libelle::enveloppe(QStringLiteral("Code de connexion"), nullptr, "titre");
  l->addWidget(titre);
  auto* t = libelle::enveloppe(texte);
  t->setObjectName(QStringLiteral("texteCode"));
  l->addWidget(t);
  _code = new QLineEdit;
  _code->setObjectName(QStringLiteral("champCode"));
  // Six digits; the spaces of a pasted code are allowed around them.
  _code->setMaxLength(8);
  _code->setPlaceholderText(QStringLiteral("••••••"));
  _code->setAlignment(Qt::AlignCenter);
  _code->setInputMethodHints(Qt::ImhDigitsOnly);
  // Spaces around a pasted code are allowed: the code is trimmed before it is sent.
  _code->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,6}\\s*")), _code));
  QFont f = _code->font();
  f.setPixelSize(26);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 8);
  _code->setFont(f);
  l->addWidget(_code);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  _annuler = bouton::simple(QStringLiteral("Annuler"), nullptr, "discret", QStringLiteral("annulerCode"));
  // Keeps Enter in the code field from pressing Annuler, which comes first among the buttons.
  _annuler->setAutoDefault(false);
  connect(_annuler, &QPushButton::clicked, this, &QDialog::reject);
  boutons->addWidget(_annuler);
  _connecter = bouton::regle(new BoutonOccupe(QStringLiteral("Se connecter")), "primaire",
                             QStringLiteral("seConnecter"));
  connect(_connecter, &QPushButton::clicked, this,
          [this] { lancerTache(verifier(), QStringLiteral("code")); });
  boutons->addWidget(_connecter);
  l->addLayout(boutons);
  clavier::actionPrincipale(this, _connecter);
  clavier::premierFocus(this, _code);
  poserVoile(this);
}

// Moves the flag and both buttons together. While a check runs the flag also makes verifier return
// at once, and Annuler cannot be clicked.
void DialogueCodeParent::setVerification(bool oui) {
  _verifying = oui;
  _annuler->setEnabled(!oui);
  _connecter->setOccupe(oui);
}

// Sends the trimmed code and closes the dialog on success; on failure the dialog stays open with
// the typed code for another try.
QCoro::Task<> DialogueCodeParent::verifier() {
  const QString code = _code->text().trimmed();
  // Fewer than four characters after trimming are ignored without a message: " 123 " is not sent,
  // "1234" is.
  if (_verifying || code.size() < 4) co_return;
  QPointer<DialogueCodeParent> self(this);
  // Copied to locals before the wait, since neither _ecran nor _telephone can be read once the
  // dialog is destroyed.
  QPointer<ParentApprenantsScreen> ecran = _ecran;
  QString telephone = _telephone;
  setVerification(true);
  auto champs = portail::champs(QStringLiteral("telephone"), telephone, QStringLiteral("code"), code);
  // The field is left out altogether when the code request returned no reference.
  if (!_reference.isEmpty()) champs.append({QStringLiteral("reference"), _reference});
  const ReponsePortail r =
      co_await PortailParentClient::avantConnexion(QStringLiteral("verify_otp"), std::move(champs));
  if (r.succes()) {
    // A number given by the server takes precedence over the one sent; the stored login and
    // telephone() then carry the same value.
    if (const QString recu = portail::texte(r.objet, QStringLiteral("telephone")); !recu.isEmpty())
      telephone = recu;
    // Written even when the dialog has closed meanwhile: the code was accepted.
    ConnexionParent::ecrire(telephone, portail::texte(r.objet, QStringLiteral("token")));
    if (!self) co_return;
    // Set before accept(), which hides the dialog: _otpDialog reads both as soon as it sees the
    // dialog closed.
    _telephone = telephone;
    _accepte = true;
    accept();
    co_return;
  }
  // A failed check has nothing to save, so a destroyed dialog simply ends here.
  if (!self) co_return;
  setVerification(false);
  // Messages are shown on the screen, not in the dialog, so they need the screen to be alive as
  // well.
  if (!ecran) co_return;
  if (r.issue == IssuePortail::SansReponse)
    ecran->_snack(QStringLiteral("Connexion impossible. Réessayez."),
                  portailVues::couleur(portailVues::Ton::Erreur));
  else
    ecran->_snack(r.messageOu(QStringLiteral("Code incorrect.")),
                  portailVues::couleur(portailVues::Ton::Attention));
}
