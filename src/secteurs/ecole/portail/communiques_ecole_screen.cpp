/*
 * Lets a school write an announcement to a group or to one pupil, shows how many recipients it
 * reaches and what the SMS would cost, publishes it, and lists or deletes the published ones.
 * Edits to the target restart a short timer whose count request fills the recipients, balance and
 * price; redessiner() then turns these fields into texts, colours and enabled buttons. Publishing
 * and deleting end by reloading the list, and a purchase polls the count until the credit shows.
 * The server calls are coroutines, so after each wait they check that the screen still exists
 * before touching it.
 */
#include "secteurs/ecole/portail/communiques_ecole_screen.h"

#include <qcoro/qcorotimer.h>
#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "notifications/achat_sms.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/surface.h"

const QString CommuniquesEcoleScreen::kChemin = QStringLiteral("/meruva/mob/api_communiques_ecole.php");

namespace {
// Wait limits in milliseconds: 15 s for the count, the list and a deletion, 60 s for a
// publication.
constexpr int kDelaiListeCommuniques = 15'000;
constexpr int kDelaiPublication = 60'000;

// Shared by every request of the screen. The fields are taken by value so that they live in the
// coroutine's own frame while the answer is awaited.
QCoro::Task<ReponsePortail> posterBureauCommuniques(ChampsFormulaire champs, int delaiMs) {
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(CommuniquesEcoleScreen::kChemin, champs, delaiMs);
  // The last argument is true for a normal answer and also for an HTTP error, since in both cases
  // the server did reply. Other failures pass false, and callers tell them apart through
  // IssuePortail::SansReponse.
  co_return PortailParentClient::lireCorps(
      r.statutHttp, r.corps, r.echec == EchecServeur::Aucun || r.echec == EchecServeur::ErreurHttp);
}

// Puts exactly two fields, action then idm, at the head of every request.
// champsPublicationCommunique() relies on that number when it cuts them off again.
ChampsFormulaire champsBureauCommuniques(const QString& action, const QString& idm) {
  return {qMakePair(QStringLiteral("action"), action), qMakePair(QStringLiteral("idm"), idm)};
}
}  // namespace

// Builds the widgets once; later changes go through redessiner() and redessinerListe(). Most
// widgets are created without a parent and get one when their layout is attached.
CommuniquesEcoleScreen::CommuniquesEcoleScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CommuniquesEcoleScreen"));
  _countTimer = new Minuterie(this);
  connect(_countTimer, &Minuterie::ecoulee, this,
          [this] { lancerTache(_refreshCount(), QStringLiteral("destinataires")); });

  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(portailVues::barre(this, QStringLiteral("Communiqués"), 30, &droite));
  _soldeBarre = new QLabel;
  _soldeBarre->setObjectName(QStringLiteral("soldeSmsBarre"));
  droite->addWidget(_soldeBarre);
  auto* menuBouton = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), nullptr,
                                   QStringLiteral("menuCommuniques"), "icone");
  menuBouton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menuBouton);
  auto* ligneSolde = menu->addAction(QString());
  ligneSolde->setEnabled(false);
  auto* achat = menu->addAction(QStringLiteral("Acheter des SMS"));
  achat->setObjectName(QStringLiteral("menuAcheterSms"));
  connect(achat, &QAction::triggered, this,
          [this] { lancerTache(_acheterSms(), QStringLiteral("achat SMS école")); });
  // The balance line is a disabled action used as plain text. It is written each time the menu
  // opens, so redessiner() need not know about it.
  connect(menu, &QMenu::aboutToShow, this, [this, ligneSolde] {
    ligneSolde->setText(QStringLiteral("✉ Solde SMS : ") + QString::number(_balance));
  });
  menuBouton->setMenu(menu);
  droite->addWidget(menuBouton);

  QVBoxLayout* col = nullptr;
  auto* zone = portailVues::colonneDefilante(nullptr, &col);
  col->addWidget(libelle::enveloppe(QStringLiteral("Nouveau communiqué"), nullptr, "sous-titre"));

  auto* segments = new QHBoxLayout;
  _segGroupe = bouton::simple(QStringLiteral("À un groupe"), nullptr, {}, QStringLiteral("segmentGroupe"));
  _segApprenant =
      bouton::simple(QStringLiteral("À un apprenant"), nullptr, {}, QStringLiteral("segmentApprenant"));
  for (QPushButton* b : {_segGroupe, _segApprenant}) {
    b->setCheckable(true);
    b->setProperty("role", "puce");
    b->setAutoDefault(false);
    segments->addWidget(b);
  }
  segments->addStretch();
  // Only a real change of mode asks for a new count. redessiner() runs even without one, because a
  // click on a checkable button flips it: clicking the segment already chosen would otherwise
  // leave it unchecked.
  auto choisir = [this](bool unApprenant) {
    if (_unApprenant != unApprenant) {
      _unApprenant = unApprenant;
      _scheduleCount();
    }
    redessiner();
  };
  connect(_segGroupe, &QPushButton::clicked, this, [choisir] { choisir(false); });
  connect(_segApprenant, &QPushButton::clicked, this, [choisir] { choisir(true); });
  col->addLayout(segments);

  _blocMatricule = new QWidget;
  auto* lm = disposition::colonne(_blocMatricule, {});
  lm->addWidget(libelle::enveloppe(QStringLiteral("Matricule de l'apprenant")));
  _matricule = new QLineEdit;
  _matricule->setObjectName(QStringLiteral("matriculeCible"));
  connect(_matricule, &QLineEdit::textChanged, this, [this] { _scheduleCount(); });
  lm->addWidget(_matricule);
  col->addWidget(_blocMatricule);

  _blocGroupe = new QWidget;
  auto* lg = disposition::colonne(_blocGroupe, {});
  lg->addWidget(libelle::enveloppe(QStringLiteral("Laissez vide pour toute l'école, ou précisez la cible :"),
                                   nullptr, "discret"));
  _selecteur = new SectionOptionClasseSelector(false);
  _selecteur->setObjectName(QStringLiteral("selecteurCible"));
  // The three values are stored here because the requests read the fields, not the selector. All
  // three left empty target the whole school.
  connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
          [this](const QString& s, const QString& o, const QString& c) {
            _section = s;
            _option = o;
            _classe = c;
            _scheduleCount();
          });
  lg->addWidget(_selecteur);
  col->addWidget(_blocGroupe);

  col->addWidget(libelle::enveloppe(QStringLiteral("Titre (optionnel)")));
  _titre = new QLineEdit;
  _titre->setObjectName(QStringLiteral("titreCommunique"));
  col->addWidget(_titre);
  col->addWidget(libelle::enveloppe(QStringLiteral("Message")));
  _message = new QPlainTextEdit;
  _message->setObjectName(QStringLiteral("messageCommunique"));
  _message->setTabChangesFocus(true);
  _message->setFixedHeight(_message->fontMetrics().lineSpacing() * 3 + 16);
  // Text beyond kMaxMessage is cut, keeping its start. The signals are blocked while the text is
  // replaced, or this handler would run again from inside itself; the cursor is then moved to the
  // end because setPlainText() sends it back to the start. With a limit of N, pasting N + 5
  // characters into an empty field keeps the first N and shows 0 left.
  connect(_message, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = _message->toPlainText();
    if (t.size() > kMaxMessage) {
      const QSignalBlocker bloque(_message);
      _message->setPlainText(t.left(kMaxMessage));
      _message->moveCursor(QTextCursor::End);
    }
    redessiner();
  });
  col->addWidget(_message);
  _restants = libelle::enveloppe(QString(), nullptr, "petit");
  _restants->setObjectName(QStringLiteral("caracteresRestants"));
  col->addWidget(_restants);

  _boiteDestinataires = surface::cadre(nullptr, "etat", QStringLiteral("boiteDestinataires"));
  auto* lb = new QHBoxLayout(_boiteDestinataires);
  _texteDestinataires = libelle::enveloppe(QString(), nullptr, "etat-texte");
  _texteDestinataires->setObjectName(QStringLiteral("texteDestinataires"));
  lb->addWidget(_texteDestinataires);
  col->addWidget(_boiteDestinataires);
  _acheter = bouton::simple(QStringLiteral("Acheter des SMS (Mobile Money)"), nullptr, "attention",
                            QStringLiteral("acheterSms"));
  _acheter->setAutoDefault(false);
  connect(_acheter, &QPushButton::clicked, this,
          [this] { lancerTache(_acheterSms(), QStringLiteral("achat SMS école")); });
  col->addWidget(_acheter, 0, Qt::AlignLeft);

  _interrupteurSms = new QCheckBox(QStringLiteral("Envoyer aussi le communiqué par SMS"));
  _interrupteurSms->setObjectName(QStringLiteral("envoyerSms"));
  // No new count is needed here: the box changes whether credit matters, not who receives the
  // announcement.
  connect(_interrupteurSms, &QCheckBox::toggled, this, [this](bool oui) {
    _sendSms = oui;
    redessiner();
  });
  col->addWidget(_interrupteurSms);
  col->addWidget(libelle::enveloppe(
      QStringLiteral("Le contenu est envoyé aux tuteurs concernés (coché par défaut)"), nullptr, "petit"));

  _publierBouton =
      bouton::regle(new BoutonOccupe(QString()), "primaire", QStringLiteral("publierCommunique"));
  connect(_publierBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_publier(), QStringLiteral("publication")); });
  col->addWidget(_publierBouton);
  _ligneCredit = libelle::enveloppe(
      QStringLiteral("Achetez des SMS ou décochez « Envoyer par SMS » pour publier."), nullptr, "attention");
  _ligneCredit->setObjectName(QStringLiteral("ligneCreditCourt"));
  col->addWidget(_ligneCredit);

  auto* sep = new QFrame;
  sep->setFrameShape(QFrame::HLine);
  col->addWidget(sep);
  col->addWidget(libelle::enveloppe(QStringLiteral("Communiqués publiés"), nullptr, "sous-titre"));
  _liste = new QVBoxLayout;
  col->addLayout(_liste);
  col->addStretch();
  racine->addWidget(zone, 1);

  // The count and the list start side by side. Each has its own request number, so neither answer
  // can cancel the other.
  portailVues::auPremierAffichage(this, [this] {
    lancerTache(_refreshCount(), QStringLiteral("destinataires"));
    lancerTache(_loadListe(), QStringLiteral("communiqués publiés"));
  });
  clavier::retour(this);
  clavier::premierFocus(this, _titre);
  // Must stay after the widgets are built, as it redraws and so touches nearly all of them.
  _init();
}

// The timer's callback uses this screen, so it is stopped before the fields are destroyed; the
// timer itself, a child object, goes later with the base class.
CommuniquesEcoleScreen::~CommuniquesEcoleScreen() { _countTimer->arreter(); }

// Reads the identifiers once; a later change in the preferences is not picked up by an open
// screen. The payer's number falls back to tel_agent when telephone is empty.
void CommuniquesEcoleScreen::_init() {
  auto& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _payeur = p.texte(QStringLiteral("telephone"));
  if (_payeur.isEmpty()) _payeur = p.texte(QStringLiteral("tel_agent"));
  _sendSms = true;
  _interrupteurSms->setChecked(true);
  redessiner();
  redessinerListe();
}

// Tells whether publishing must wait for credit, at one SMS per recipient. With 120 recipients and
// a balance of 80 it is true; unticking the SMS box makes it false, and so does a count of 0
// recipients.
bool CommuniquesEcoleScreen::courtDeCredit() const {
  return _sendSms && _recipients > 0 && _balance < _recipients;
}

// ton carries a portailVues::Ton as an int, so callers must pass a converted value of that enum.
void CommuniquesEcoleScreen::snack(const QString& texte, int ton) {
  portailVues::snack(this, texte, static_cast<portailVues::Ton>(ton));
}

// Copies the state to the widgets and changes none of the screen's own fields, so it can be called
// after any change. Setting the segments here does not call their handlers again: those listen to
// clicked, which setChecked() does not emit.
void CommuniquesEcoleScreen::redessiner() {
  _soldeBarre->setText(QStringLiteral("SMS : ") + QString::number(_balance));
  _segGroupe->setChecked(!_unApprenant);
  _segApprenant->setChecked(_unApprenant);
  _blocMatricule->setVisible(_unApprenant);
  _blocGroupe->setVisible(!_unApprenant);
  _restants->setText(QStringLiteral("SMS : 154 caractères max (") +
                     QString::number(kMaxMessage - _message->toPlainText().size()) +
                     QStringLiteral(" restants)"));
  // While a count is running the old figures are hidden, since they may belong to the previous
  // target.
  _texteDestinataires->setText(
      _counting ? QStringLiteral("⌛ Calcul des destinataires…")
                : QStringLiteral("👥 ") + QString::number(_recipients) +
                      QStringLiteral(" destinataire(s) • coût ") + QString::number(_recipients) +
                      QStringLiteral(" SMS • solde école : ") + QString::number(_balance) +
                      (_sufficient ? QString() : QStringLiteral(" — crédit insuffisant")));
  _boiteDestinataires->setProperty("genre", _sufficient ? "succes" : "attention");
  // A style sheet rule that depends on a property is not evaluated again when the property
  // changes; unpolish then polish forces it.
  _boiteDestinataires->style()->unpolish(_boiteDestinataires);
  _boiteDestinataires->style()->polish(_boiteDestinataires);
  // This button follows the server's own verdict, _sufficient, whereas the publish button below
  // follows courtDeCredit(), computed here from the two figures.
  _acheter->setVisible(!_sufficient && _sendSms);
  const bool court = courtDeCredit();
  _publierBouton->setLibelle(court ? QStringLiteral("Solde SMS insuffisant")
                                   : QStringLiteral("📣 Publier le communiqué"));
  _publierBouton->setOccupe(_publishing);
  // During a publication the enabled state is left to setOccupe(), so that a redraw caused by
  // typing or by a count cannot make the button clickable again.
  if (!_publishing) _publierBouton->setEnabled(!court);
  _ligneCredit->setVisible(court);
}

// Empties the layout and rebuilds every card from _rows. takeAt() hands over the layout item,
// which is deleted at once, but not its widget; deleteLater() lets events still pending on a card
// finish first.
void CommuniquesEcoleScreen::redessinerListe() {
  while (QLayoutItem* i = _liste->takeAt(0)) {
    if (i->widget()) i->widget()->deleteLater();
    delete i;
  }
  if (_rows.isEmpty()) {
    auto* vide = libelle::enveloppe(QStringLiteral("Aucun communiqué."), nullptr, "discret");
    vide->setObjectName(QStringLiteral("aucunCommunique"));
    vide->setAlignment(Qt::AlignCenter);
    _liste->addWidget(vide);
    return;
  }
  for (const QJsonObject& r : _rows) _liste->addWidget(_communiqueCard(r));
}

// Builds one card from the server's row. A blank title is replaced by a generic one, and the SMS
// chip appears only when sms_envoye is exactly "oui".
QWidget* CommuniquesEcoleScreen::_communiqueCard(const QJsonObject& row) {
  auto* c = carte::cadre(nullptr, QStringLiteral("carteCommunique"));
  auto* l = new QVBoxLayout(c);
  auto* haut = new QHBoxLayout;
  const QString titre = portail::texte(row, QStringLiteral("titre")).trimmed();
  auto* t = libelle::enveloppe(titre.isEmpty() ? QStringLiteral("Communiqué") : titre);
  t->setObjectName(QStringLiteral("titreCarte"));
  police::gras(t);
  haut->addWidget(t, 1);
  if (portail::texte(row, QStringLiteral("sms_envoye")) == QLatin1String("oui")) {
    auto* puce = new QLabel(QStringLiteral("SMS: ") +
                            QString::number(portail::entier(row, QStringLiteral("nb_destinataires"), 0)));
    puce->setObjectName(QStringLiteral("puceSms"));
    puce->setStyleSheet(
        QStringLiteral("color:#2E7D32;background:rgba(46,125,50,40);border-radius:8px;padding:1px 8px;"));
    haut->addWidget(puce);
  }
  auto* supprimer = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), nullptr,
                                  QStringLiteral("supprimerCommunique"));
  supprimer->setStyleSheet(QStringLiteral("color:#D32F2F;"));
  // The row is copied into the handler, so deleting does not depend on _rows, which a reload may
  // replace in the meantime.
  connect(supprimer, &QToolButton::clicked, this,
          [this, row] { lancerTache(_supprimer(row), QStringLiteral("suppression")); });
  haut->addWidget(supprimer);
  l->addLayout(haut);
  l->addWidget(libelle::enveloppe(portail::texte(row, QStringLiteral("message"))));
  l->addWidget(libelle::enveloppe(portail::texte(row, QStringLiteral("date_creation")), nullptr, "petit"));
  return c;
}

// Restarts the wait at each call, so a burst of edits gives one request. With a 500 ms delay, keys
// typed at 0, 200 and 400 ms lead to a single count at about 900 ms.
void CommuniquesEcoleScreen::_scheduleCount() {
  _countTimer->arreter();
  _countTimer->demarrer(horloge::delaiMs(500));
}

namespace {
// Always sends the four target fields, leaving empty those of the mode not chosen, so a class
// picked earlier cannot narrow a message to one pupil. For one pupil with " 45 " typed, section,
// option and class go out empty and cible_matricule is "45".
ChampsFormulaire champsCibleCommuniques(const QString& action, const QString& idm, bool unApprenant,
                                        const QString& section, const QString& option, const QString& classe,
                                        const QString& matricule) {
  ChampsFormulaire c = champsBureauCommuniques(action, idm);
  c.append(qMakePair(QStringLiteral("cible_section"), unApprenant ? QString() : section));
  c.append(qMakePair(QStringLiteral("cible_optiona"), unApprenant ? QString() : option));
  c.append(qMakePair(QStringLiteral("cible_classe"), unApprenant ? QString() : classe));
  c.append(qMakePair(QStringLiteral("cible_matricule"), unApprenant ? matricule.trimmed() : QString()));
  return c;
}
}  // namespace

// Asks the server for the recipients and the balance of the current target. On failure the
// previous figures stay and only the waiting text is removed.
QCoro::Task<> CommuniquesEcoleScreen::_refreshCount() {
  if (_idm.isEmpty()) co_return;
  QPointer<CommuniquesEcoleScreen> self(this);
  // Numbers the request so that only the latest answer counts. If request 5 leaves before the
  // answer to 4 arrives, answer 4 is dropped, and _counting stays true until 5 returns and clears
  // it.
  const quint64 demande = ++_demandeCompte;
  _counting = true;
  redessiner();
  const ReponsePortail r = co_await posterBureauCommuniques(
      champsCibleCommuniques(QStringLiteral("count_destinataires"), _idm, _unApprenant, _section, _option,
                             _classe, _matricule->text()),
      kDelaiListeCommuniques);
  if (!self || demande != _demandeCompte) co_return;
  if (r.succes()) {
    _recipients = r.entierEcrit(QStringLiteral("nb_destinataires"), 0);
    _balance = r.entierEcrit(QStringLiteral("solde"), 0);
    _prix = portail::reel(r.objet, QStringLiteral("prix_sms"), 0.05);
    // Only the JSON value true is accepted: a missing field, the number 1 or the text "true" all
    // count as insufficient.
    _sufficient = r.objet.value(QStringLiteral("suffisant")) == QJsonValue(true);
  }
  _counting = false;
  redessiner();
}

// Reloads the published announcements, keeping only the latest request's answer. When no list
// could be read the cards on screen stay; an empty list that was read does replace them.
QCoro::Task<> CommuniquesEcoleScreen::_loadListe() {
  QPointer<CommuniquesEcoleScreen> self(this);
  const quint64 demande = ++_demandeListe;
  const ReponsePortail r = co_await posterBureauCommuniques(
      champsBureauCommuniques(QStringLiteral("list_communiques"), _idm), kDelaiListeCommuniques);
  if (!self || demande != _demandeListe) co_return;
  const auto lignes = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
  if (!lignes) co_return;
  _rows = *lignes;
  redessinerListe();
}

// Gives the step to run after a purchase. It tests everything again when called, because the box,
// the target, the text or the balance may have changed meanwhile; if the credit is still short it
// ends silently and the draft stays.
std::function<QCoro::Task<>()> CommuniquesEcoleScreen::suitePublication() {
  QPointer<CommuniquesEcoleScreen> self(this);
  return [self]() -> QCoro::Task<> {
    if (!self || !self->_sendSms || self->_balance < self->_recipients ||
        self->_message->toPlainText().trimmed().isEmpty())
      co_return;
    co_await self->_envoyerCommunique();
  };
}

// Checks the form, then either publishes or goes through a purchase first. Text made only of
// spaces counts as empty, for the message as for the pupil's number.
QCoro::Task<> CommuniquesEcoleScreen::_publier() {
  if (_publishing) co_return;
  if (_message->toPlainText().trimmed().isEmpty()) {
    snack(QStringLiteral("Saisissez le message du communiqué."), int(portailVues::Ton::Attention));
    co_return;
  }
  if (_unApprenant && _matricule->text().trimmed().isEmpty()) {
    snack(QStringLiteral("Indiquez le matricule de l'apprenant."), int(portailVues::Ton::Attention));
    co_return;
  }
  if (courtDeCredit()) {
    snack(QStringLiteral("Solde SMS insuffisant pour ") + QString::number(_recipients) +
              QStringLiteral(" destinataire(s)."),
          int(portailVues::Ton::Attention));
    // Publication is handed over as the purchase's next step, so it is not attempted when the user
    // closes the sheet without paying.
    co_await _acheterSms(suitePublication());
    co_return;
  }
  co_await _envoyerCommunique();
}

namespace {
ChampsFormulaire champsPublicationCommunique(const QString& idm, const QString& idSuc, bool unApprenant,
                                             const QString& titre, const QString& message, bool sms,
                                             const QString& section, const QString& option,
                                             const QString& classe, const QString& matricule) {
  ChampsFormulaire c = champsBureauCommuniques(QStringLiteral("create_communique"), idm);
  c.append(qMakePair(QStringLiteral("id_suc"), idSuc));
  c.append(qMakePair(QStringLiteral("type"),
                     unApprenant ? QStringLiteral("individuel") : QStringLiteral("ordinaire")));
  c.append(qMakePair(QStringLiteral("titre"), titre.trimmed()));
  c.append(qMakePair(QStringLiteral("message"), message.trimmed()));
  c.append(qMakePair(QStringLiteral("send_sms"), sms ? QStringLiteral("1") : QStringLiteral("0")));
  const ChampsFormulaire cible =
      champsCibleCommuniques(QString(), QString(), unApprenant, section, option, classe, matricule);
  // The target helper begins with action and idm, passed empty here and already present in c.
  // mid(2) drops these two and keeps the four cible_ fields; a field added to
  // champsBureauCommuniques() would require changing this number.
  c.append(cible.mid(2));
  return c;
}

// The flag is shared between this callback and the waiting purchase, so it remains valid whichever
// of the two ends first.
std::function<void()> marquerPaiementCommuniques(std::shared_ptr<bool> paye) {
  return [paye] { *paye = true; };
}

// Gives an empty text when the key is missing or is not an object, which lets the caller leave
// that part out of its message.
QString messageSousObjetCommunique(const QJsonObject& o, const QString& cle) {
  const QJsonValue v = o.value(cle);
  return v.isObject() ? portail::texte(v.toObject(), QStringLiteral("message")) : QString();
}
}  // namespace

// Sends the announcement without checking the form; callers have done so. _publishing is set
// before the first wait, which is what makes a second click in _publier() return at once.
QCoro::Task<> CommuniquesEcoleScreen::_envoyerCommunique() {
  QPointer<CommuniquesEcoleScreen> self(this);
  _publishing = true;
  redessiner();
  const ReponsePortail r = co_await posterBureauCommuniques(
      champsPublicationCommunique(_idm, _idSuc, _unApprenant, _titre->text(), _message->toPlainText(),
                                  _sendSms, _section, _option, _classe, _matricule->text()),
      kDelaiPublication);
  if (!self) co_return;
  _publishing = false;
  if (r.succes()) {
    const QString sms = messageSousObjetCommunique(r.objet, QStringLiteral("sms"));
    const QString push = messageSousObjetCommunique(r.objet, QStringLiteral("push"));
    qInfo().noquote() << QStringLiteral("COMMUNIQUE ▶ SMS: ") + sms;
    qInfo().noquote() << QStringLiteral("COMMUNIQUE ▶ PUSH: ") + push;
    snack(QStringLiteral("Communiqué publié. ") + sms +
              (push.isEmpty() ? QString() : QStringLiteral(" · ") + push),
          int(portailVues::Ton::Succes));
    // The form is cleared only on success; after a failure the title and message stay for another
    // try.
    _titre->clear();
    _message->clear();
    redessiner();
    co_await _loadListe();
    if (!self) co_return;
    // Counted again because the SMS just sent may have lowered the balance.
    co_await _refreshCount();
    co_return;
  }
  if (r.issue == IssuePortail::SansReponse)
    snack(QStringLiteral("Connexion impossible. Réessayez."), int(portailVues::Ton::Erreur));
  else
    snack(r.messageOu(QStringLiteral("Échec.")), int(portailVues::Ton::Erreur));
  redessiner();
}

// The row is taken by value: the card whose button started this task is destroyed when the list
// reloads, and its copy of the row with it.
QCoro::Task<> CommuniquesEcoleScreen::_supprimer(QJsonObject row) {
  QPointer<CommuniquesEcoleScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Supprimer le communiqué"),
      QStringLiteral("Ce communiqué ne sera plus visible par les parents."), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  ChampsFormulaire champs = champsBureauCommuniques(QStringLiteral("delete_communique"), _idm);
  champs.append(qMakePair(QStringLiteral("id"), serveur::texte(row.value(QStringLiteral("id")))));
  const ReponsePortail r = co_await posterBureauCommuniques(champs, kDelaiListeCommuniques);
  if (!self) co_return;
  // Reloaded whether or not the deletion succeeded, so the cards show what the server holds before
  // the result is announced.
  co_await _loadListe();
  if (!self) co_return;
  if (r.succes())
    snack(QStringLiteral("Communiqué supprimé."), int(portailVues::Ton::Succes));
  else
    snack(r.issue == IssuePortail::SansReponse ? QStringLiteral("Erreur suppression.")
                                               : r.messageOu(QStringLiteral("Erreur suppression.")),
          int(portailVues::Ton::Erreur));
}

// Opens the purchase sheet and, once paid, waits for the credit before running suite, if there is
// one. suite is held by value because a coroutine lambda reads its captures from the function
// object, which must live until that coroutine ends.
QCoro::Task<> CommuniquesEcoleScreen::_acheterSms(std::function<QCoro::Task<>()> suite) {
  QPointer<CommuniquesEcoleScreen> self(this);
  // Kept from before the payment, as the polling below recognises the credit by a balance above
  // this one.
  const int avant = _balance;
  auto paye = std::make_shared<bool>(false);
  OptionsAchatSms options;
  options.idmSms = _idm;
  options.minAmount = 2;
  co_await showSmsPurchaseSheet(this, marquerPaiementCommuniques(paye), _payeur, 2, _prix, options);
  if (!self || !*paye) co_return;
  // The credit may reach the server after the payment: a few counts, 2 s apart.
  for (int i = 0; i < 6; ++i) {
    co_await _refreshCount();
    if (!self) co_return;
    // Any rise ends the wait, even one too small for all recipients. Starting from 10, successive
    // counts of 10, 10 and 60 stop at the third, after two pauses.
    if (_balance > avant) break;
    // No pause follows the sixth count, so there are at most five.
    if (i < 5) {
      co_await QCoro::sleepFor(std::chrono::milliseconds(horloge::delaiMs(2000)));
      if (!self) co_return;
    }
  }
  // Runs even if no credit was seen in the six counts; suitePublication() makes its own balance
  // check and then publishes nothing.
  if (suite) co_await suite();
}
