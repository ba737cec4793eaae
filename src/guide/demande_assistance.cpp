/*
 * Builds the screen on which a user sends the maker a request, plus a row of links to call, chat
 * or mail, and registers three pages by name. The user picks a nature and types a message;
 * _envoyer checks it, posts it as JSON with saved preferences, then shows either the confirmation
 * page or a dialog. The flag _envoi covers that exchange and keeps a second one from starting.
 * Both network reads are coroutines that test a QPointer after waiting, because the widget may be
 * gone by then.
 */
#include "guide/demande_assistance.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "core/ecrivain_json.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "guide/aide_serveur.h"
#include "guide/contact_page.h"
#include "guide/guide_widgets.h"
#include "guide/notre_equipe.h"
#include "guide/pages_guide.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"

namespace {

// Compared with QString::size(), so it counts UTF-16 units: an emoji outside the basic plane uses
// two of them.
constexpr int kMaxDemandeAssistance = 2000;

struct NatureDemandeAssistance {
  const char* valeur;
  const char* libelle;
  const char* indice;
};
// A row's position is also its button id and the argument of _choisirNature. The first row is the
// one selected at opening, so it has to agree with the initial value of _nature. The valeur
// strings are read as Latin-1 and must stay ASCII; the other two are read as UTF-8 and may hold
// accents.
const NatureDemandeAssistance kNaturesDemandeAssistance[] = {
    {"assistance", "Assistance", "Un problème : stock, impression, connexion, synchronisation…"},
    {"commercial", "Commercial", "Achat, abonnement, prix, livraison."},
    {"suggestion", "Suggestion", "Une fonctionnalité à ajouter ou à améliorer."},
};

}  // namespace

_NousJoindre::_NousJoindre(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("_NousJoindre"));
  auto* l = disposition::colonne(this, {0, 8, 0, 0}, 6);
  auto* titre = texteGuide(this, QStringLiteral("Vous pouvez aussi nous joindre"), 13, false, true);
  titre->setAlignment(Qt::AlignCenter);
  l->addWidget(titre);
  auto* ligne = new QHBoxLayout;
  ligne->addStretch(1);
  // Takes a function instead of a ready link: it runs at the click, so the link uses whatever _c
  // holds then, including details that arrived after the row was built. Inside, bouton::simple
  // still reaches the namespace, since a name before :: is never looked up as a variable.
  auto bouton = [&](const char* nom, const QString& texte, auto lien) {
    auto* b = bouton::simple(texte, this, "discret", QString::fromLatin1(nom));
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this, lien] { _ouvrir(lien()); });
    ligne->addWidget(b);
  };
  bouton("boutonAppeler", QStringLiteral("Appeler"), [this] { return ouvreurLien::lienAppel(_c.telephone); });
  bouton("boutonWhatsApp", QStringLiteral("WhatsApp"),
         [this] { return ouvreurLien::lienWhatsApp(contactMeruva::chiffresSeuls(_c.whatsapp)); });
  // A mailto link has no host, so the address goes in the path, and QUrl takes care of its
  // encoding.
  bouton("boutonEmail", QStringLiteral("E-mail"), [this] {
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(_c.email);
    return u;
  });
  ligne->addStretch(1);
  l->addLayout(ligne);
}

void _NousJoindre::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A widget can be shown many times; the details are requested at the first one only. The flag is
  // set before the task starts, so a show during the wait launches nothing more.
  if (_luDemande) return;
  _luDemande = true;
  lancerTache(_lire(), QStringLiteral("Coordonnées de l'éditeur"));
}

QCoro::Task<> _NousJoindre::_lire() {
  QPointer<_NousJoindre> garde(this);
  const std::optional<QJsonObject> r = co_await contactMeruva::lire();
  // The guard comes first: after the wait this may be destroyed, and touching _c would then be
  // invalid. With no answer, _c keeps the values it had.
  if (!garde || !r) co_return;
  contactMeruva::appliquer(_c, *r);
  update();
}

void _NousJoindre::_ouvrir(const QUrl& lien) {
  // No application for the link: nothing to tell the user beyond what the buttons already show.
  ouvreurLien::ouvrirExterne(lien);
}

DemandeAssistanceScreen::DemandeAssistanceScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DemandeAssistanceScreen"));
  // Milliseconds since the epoch followed by a random number below 2^30, both as decimal text. It
  // is made once per screen, so a retry after a failed send carries the same value, while a newly
  // opened screen gets another.
  _tu = QString::number(horloge::epochMs()) + QString::number(QRandomGenerator::global()->bounded(1 << 30));

  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(_barreMeruva(this, QStringLiteral("Contacter l'assistance")));
  _vues = new QStackedWidget(this);
  racine->addWidget(_vues, 1);

  auto* defile = defilement::zone(_vues, QStringLiteral("defilementDemande"));
  auto* form = new QWidget(defile);
  auto* centre = new QHBoxLayout(form);
  auto* colonne = new QWidget(form);
  colonne->setMaximumWidth(640);
  centre->addWidget(colonne);
  auto* l = disposition::colonne(colonne, {16, 16, 16, 16}, 10);
  l->addWidget(texteGuide(colonne, QStringLiteral("Nature de la demande"), 16, true));

  auto* choix = disposition::ligne(0);
  auto* groupe = new QButtonGroup(this);
  groupe->setExclusive(true);
  int i = 0;
  for (const NatureDemandeAssistance& n : kNaturesDemandeAssistance) {
    auto* b = bouton::simple(QString::fromUtf8(n.libelle), colonne, i == 0 ? "primaire" : "discret",
                             QStringLiteral("nature_") + QString::fromLatin1(n.valeur));
    b->setCheckable(true);
    b->setMinimumHeight(40);
    b->setChecked(i == 0);
    groupe->addButton(b, i++);
    choix->addWidget(b, 1);
  }
  // idClicked reports user clicks, not setChecked, which is why the loop above sets the first
  // button's look itself. A style sheet rule that depends on a property is not re-evaluated when
  // the property changes; unpolish then polish forces it.
  connect(groupe, &QButtonGroup::idClicked, this, [this, groupe](int id) {
    for (QAbstractButton* b : groupe->buttons()) {
      b->setProperty("role", groupe->id(b) == id ? "primaire" : "discret");
      b->style()->unpolish(b);
      b->style()->polish(b);
    }
    _choisirNature(id);
  });
  l->addLayout(choix);
  _indice = texteGuide(colonne, QString::fromUtf8(kNaturesDemandeAssistance[0].indice), 13, false, true);
  _indice->setObjectName(QStringLiteral("indiceNature"));
  _indice->setWordWrap(true);
  l->addWidget(_indice);

  l->addWidget(texteGuide(colonne, QStringLiteral("Votre demande"), 14, true));
  _message = new QPlainTextEdit(colonne);
  _message->setObjectName(QStringLiteral("champDemande"));
  _message->setTabChangesFocus(true);
  _message->setPlaceholderText(
      QStringLiteral("Exemple : mon stock affiche 0 alors que j'ai reçu 20 cartons ce matin."));
  // The field's height stays between five and ten text lines plus 18 pixels: with a line spacing
  // of 17, from 103 to 188.
  const int ligne = _message->fontMetrics().lineSpacing();
  _message->setMinimumHeight(ligne * 5 + 18);
  _message->setMaximumHeight(ligne * 10 + 18);
  l->addWidget(_message);
  _compteur = texteGuide(colonne, QStringLiteral("0/%1").arg(kMaxDemandeAssistance), 12, false, true);
  _compteur->setObjectName(QStringLiteral("compteurDemande"));
  l->addWidget(_compteur, 0, Qt::AlignRight);
  connect(_message, &QPlainTextEdit::textChanged, this, [this] {
    QString t = _message->toPlainText();
    if (t.size() > kMaxDemandeAssistance) {
      // Cut what goes over the limit and keep the cursor at the end of what stays.
      t.truncate(kMaxDemandeAssistance);
      // This emits textChanged again from inside the handler. The nested call finds a text of
      // exactly the limit, skips this branch and updates the counter, so the recursion stops
      // there: pasting 2100 characters ends at 2000/2000.
      _message->setPlainText(t);
      _message->moveCursor(QTextCursor::End);
    }
    _compteur->setText(QStringLiteral("%1/%2").arg(t.size()).arg(kMaxDemandeAssistance));
  });

  _envoyerBtn = bouton::regle(new BoutonOccupe(QStringLiteral("Envoyer la demande"), colonne), "primaire",
                              QStringLiteral("boutonEnvoyer"), 44);
  connect(_envoyerBtn, &QPushButton::clicked, this,
          [this] { lancerTache(_envoyer(), QStringLiteral("Demande d'assistance")); });
  l->addWidget(_envoyerBtn);
  _progression = barreAttente::creer(colonne, QStringLiteral("progressionEnvoi"));
  _progression->setMaximumHeight(4);
  _progression->hide();
  l->addWidget(_progression);
  l->addSpacing(12);
  l->addWidget(new _NousJoindre(colonne));
  l->addStretch(1);
  defile->setWidget(form);
  _vues->addWidget(defile);

  auto* fin = new QWidget(_vues);
  fin->setObjectName(QStringLiteral("confirmationDemande"));
  auto* lf = disposition::colonne(fin, {24, 24, 24, 24}, 12);
  lf->addStretch(1);
  auto* coche = new QLabel(fin);
  coche->setText(QStringLiteral("✔"));
  coche->setStyleSheet(QStringLiteral("color: #157347; font-size: 64px;"));
  coche->setAlignment(Qt::AlignCenter);
  lf->addWidget(coche);
  auto* titre = texteGuide(fin, QStringLiteral("Demande envoyée"), 22, true);
  titre->setAlignment(Qt::AlignCenter);
  lf->addWidget(titre);
  _confirmation = texteGuide(fin, QString(), 15);
  _confirmation->setObjectName(QStringLiteral("texteConfirmation"));
  _confirmation->setAlignment(Qt::AlignCenter);
  _confirmation->setWordWrap(true);
  lf->addWidget(_confirmation);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), fin, "primaire", QStringLiteral("boutonFermer"));
  fermer->setMinimumWidth(160);
  connect(fermer, &QPushButton::clicked, this, [this] {
    if (Navigateur* nav = Navigateur::de(this)) nav->back();
  });
  lf->addWidget(fermer, 0, Qt::AlignCenter);
  lf->addStretch(2);
  // Added second, hence index 1, which _envoyer selects after a success. Adding a page before it
  // would shift that index.
  _vues->addWidget(fin);

  clavier::premierFocus(this, _message);
  clavier::retour(this);
}

void DemandeAssistanceScreen::_choisirNature(int i) {
  // An id outside the table changes nothing, so the nature sent and the hint displayed always come
  // from the same row. Id 1 gives "commercial" and its hint.
  if (i < 0 || i >= int(std::size(kNaturesDemandeAssistance))) return;
  _nature = QString::fromLatin1(kNaturesDemandeAssistance[i].valeur);
  _indice->setText(QString::fromUtf8(kNaturesDemandeAssistance[i].indice));
}

// Keeps the flag, the button and the progress bar in step. Each call with true needs a later call
// with false while the screen lives, or _envoyer would return at its first line from then on.
void DemandeAssistanceScreen::_montrerEnvoi(bool oui) {
  _envoi = oui;
  _envoyerBtn->setOccupe(oui);
  _envoyerBtn->setEnabled(!oui);
  _progression->setVisible(oui);
}

void DemandeAssistanceScreen::_dire(const QString& message) {
  // A failure that comes back once the screen is hidden opens no dialog over another page.
  if (!isVisible()) return;
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialogueDemande"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Contacter l'assistance"));
  d->setModal(true);
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {20, 18, 20, 16}, 14);
  auto* t = texteGuide(d, message, 15);
  t->setObjectName(QStringLiteral("texteDire"));
  t->setWordWrap(true);
  l->addWidget(t);
  auto* ok = bouton::simple(QStringLiteral("Fermer"), d, "primaire", QStringLiteral("boutonFermerDire"));
  ok->setDefault(true);
  l->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  // open() returns at once, so the coroutine that called is not held up; the dialog deletes itself
  // when closed.
  d->open();
}

QCoro::Task<> DemandeAssistanceScreen::_envoyer() {
  if (_envoi) co_return;
  const QString message = _message->toPlainText().trimmed();
  // Measured after trimming, so spaces do not help: "aide  " counts 4 and is refused, "stock"
  // counts 5 and passes.
  if (message.size() < 5) {
    _dire(QStringLiteral("Décrivez votre demande en quelques mots."));
    co_return;
  }
  QPointer<DemandeAssistanceScreen> garde(this);
  // Must precede the wait below, as the event loop runs meanwhile and another click would find
  // _envoi still false.
  _montrerEnvoi(true);
  EcrivainJson e;
  e.debutObjet()
      .membre(u"idm", preference::texte("idm"))
      .membre(u"telephone", preference::texte("telephone"))
      .membre(u"nom", preference::texte("nom"))
      .membre(u"entreprise", preference::texte("entreprise"))
      .membre(u"succursale", preference::texte("nomsuccursale"))
      .membre(u"secteur", preference::texte("secteur"))
      .membre(u"email", preference::texte("email"))
      .membre(u"nature", _nature)
      .membre(u"message", message)
      .membre(u"tu", _tu)
      .finObjet();
  // Declared outside the try so that an exception leaves an empty reply and both outcomes continue
  // along the same path, which also gives the button back.
  ReponseServeur r;
  try {
    r = co_await ServeurClient::instance().postJsonEcrit(
        AideServeur::url(QStringLiteral("/ticketDemandeMeruva")).toString(), e.texte(),
        contactMeruva::kDelaiTicketMs);
  } catch (...) {
    // No answer: the failure is shown below.
  }
  if (!garde) co_return;
  _montrerEnvoi(false);
  const std::optional<QJsonObject> json = AideServeur::objetReponse(r);
  if (!json) {
    _dire(QStringLiteral("Envoi impossible : vérifiez votre connexion Internet, puis réessayez."));
    co_return;
  }
  // Only the JSON boolean true is a success. A missing key, the number 1 or the string "true" all
  // compare unequal and go on to the error message.
  if (json->value(QLatin1String("ok")) == QJsonValue(true)) {
    _numero = serveur::texte(json->value(QLatin1String("numero")));
    if (_numero.isEmpty()) co_return;
    _confirmation->setText(QStringLiteral("Votre ticket ") + _numero +
                           QStringLiteral(" est ouvert. Notre équipe vous recontacte au plus vite."));
    _vues->setCurrentIndex(1);
    // Focus was on the form, which is now hidden. The dialogs opened by _dire name their button
    // differently, so this search cannot pick one of theirs.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("boutonFermer"))) b->setFocus();
    co_return;
  }
  const QString erreur = serveur::texte(json->value(QLatin1String("erreur")));
  _dire(erreur.isEmpty() ? QStringLiteral("Envoi impossible pour le moment : réessayez.") : erreur);
}

// Registers functions that build the pages; no widget is created here. The arguments map is
// ignored, and each page is returned without a parent.
void enregistrerPagesContact() {
  Pages::enregistrer(QStringLiteral("DemandeAssistanceScreen"),
                     [](const QVariantMap&) -> QWidget* { return new DemandeAssistanceScreen; });
  Pages::enregistrer(QStringLiteral("ContactPage"),
                     [](const QVariantMap&) -> QWidget* { return new ContactPage; });
  Pages::enregistrer(QStringLiteral("NotreEquipeScreen"),
                     [](const QVariantMap&) -> QWidget* { return new NotreEquipeScreen; });
}
