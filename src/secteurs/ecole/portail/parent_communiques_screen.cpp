/*
 * Fetches one school's announcements for a parent's telephone and shows them as a scrolling list
 * of cards. A load starts at the first display and again from the reload button. It sets the
 * loading flag, the message and the list, and redessiner() then builds the view from them. A
 * redraw replaces the whole view under the page body, so the state is changed first and drawn
 * after.
 */
#include "secteurs/ecole/portail/parent_communiques_screen.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/taches.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"

// portailVues::page() has to come first: it gives both the body that redessiner() fills and the
// header row that takes the reload button. _loading starts true, so the closing redraw shows the
// wait indicator before a request has been sent.
ParentCommuniquesScreen::ParentCommuniquesScreen(const QString& telephone, const QString& idm,
                                                 const QString& ecole, QWidget* parent)
    : QWidget(parent), _telephone(telephone), _idm(idm), _ecole(ecole) {
  setObjectName(QStringLiteral("ParentCommuniquesScreen"));
  QHBoxLayout* droite = nullptr;
  _corps = portailVues::page(this, QStringLiteral("Communiqués"), 30, &droite);
  auto* rafraichir = portailVues::boutonRafraichir(this, droite);
  _rafraichir = rafraichir;
  connect(rafraichir, &QAbstractButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("communiqués parent")); });
  portailVues::auPremierAffichage(this,
                                  [this] { lancerTache(_load(), QStringLiteral("communiqués parent")); });
  clavier::retour(this);
  redessiner();
}

QCoro::Task<> ParentCommuniquesScreen::_load() {
  QPointer<ParentCommuniquesScreen> self(this);
  // The number of this request. If two loads overlap, say 1 and 2, the answer to 1 finds _demande
  // at 2 and is dropped, so it cannot overwrite the newer one.
  const quint64 demande = ++_demande;
  _loading = true;
  _message.clear();
  redessiner();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("get_communiques"), _telephone, portail::champs(QStringLiteral("idm"), _idm));
  // The screen can be destroyed during the wait, so self is tested before a member is read.
  if (!self || demande != _demande) co_return;
  // A successful answer that yields no list under "data" takes the failure path too.
  const auto liste = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
  if (liste)
    _communiques = *liste;
  else
    _message = r.messageEchec();
  _loading = false;
  redessiner();
}

void ParentCommuniquesScreen::redessiner() {
  // After a failure, or with nothing to show, the screen offers no reload.
  _rafraichir->setVisible(!_loading && _message.isEmpty() && !_communiques.isEmpty());
  if (_vue) _vue->deleteLater();
  QWidget* v = new QWidget;
  if (_loading) {
    auto* l = new QVBoxLayout(v);
    l->addWidget(portailVues::chargement("chargementCommuniques"), 0, Qt::AlignCenter);
  } else if (!_message.isEmpty() || _communiques.isEmpty()) {
    auto* l = new QVBoxLayout(v);
    l->addStretch();
    // No message here means that the load succeeded with an empty list; a failure shows its text
    // without the large sign.
    if (_message.isEmpty()) {
      l->addWidget(portailVues::grandSigne(QStringLiteral("📣")));
    }
    auto* m =
        libelle::enveloppe(_message.isEmpty() ? QStringLiteral("Aucun communiqué pour le moment.") : _message,
                           nullptr, "discret");
    m->setObjectName(QStringLiteral("messageCommuniques"));
    m->setAlignment(Qt::AlignCenter);
    l->addWidget(m);
    l->addStretch();
  } else {
    auto* l = disposition::colonne(v, {});
    QVBoxLayout* col = nullptr;
    auto* zone = portailVues::colonneDefilante("listeCommuniques", &col);
    for (const QJsonObject& c : _communiques) col->addWidget(_card(c));
    col->addStretch();
    l->addWidget(zone);
  }
  _vue = v;
  _corps->layout()->addWidget(v);
  v->show();
}

QWidget* ParentCommuniquesScreen::_card(const QJsonObject& c) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteCommunique"));
  auto* l = disposition::colonne(carte, {16, 12, 16, 12});
  const QString titre = portail::texte(c, QStringLiteral("titre")).trimmed();
  auto* t = libelle::enveloppe(QStringLiteral("📣 ") + (titre.isEmpty() ? _ecole : titre));
  t->setObjectName(QStringLiteral("titreCommunique"));
  police::gras(t);
  l->addWidget(t);
  auto* m = new QLabel;
  m->setObjectName(QStringLiteral("texteCommunique"));
  m->setWordWrap(true);
  // The paragraph style needs rich text, so the message is escaped: "a < b" is shown as typed and
  // not read as markup.
  m->setTextFormat(Qt::RichText);
  // Line height 1.4, the text itself kept exactly as sent.
  m->setText(QStringLiteral("<p style=\"line-height:140%; white-space:pre-wrap;\">") +
             portail::texte(c, QStringLiteral("message")).toHtmlEscaped() + QStringLiteral("</p>"));
  // Keeps the message as received, since text() returns the wrapped, escaped form.
  m->setProperty("brut", portail::texte(c, QStringLiteral("message")));
  l->addWidget(m);
  const QString date = portail::texte(c, QStringLiteral("date_creation"));
  if (!date.isEmpty()) {
    auto* d = libelle::enveloppe(date, nullptr, "petit");
    d->setObjectName(QStringLiteral("dateCommunique"));
    l->addWidget(d);
  }
  return carte;
}
