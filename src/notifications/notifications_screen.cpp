/*
 * Shows the stored inbox as cards, with the e-mail warning on top, and refreshes it from the
 * server. _load marks everything read, shows what the preferences already hold, then starts a pull
 * that calls _readLocal again when it ends. _readLocal copies the preferences into the fields and
 * _afficher rebuilds the page from those fields alone, so a change of state must go through the
 * fields and then _afficher. The asynchronous steps hold the screen by QPointer because it may be
 * closed while they wait.
 */
#include "notifications/notifications_screen.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "auth/email_verification_dialog.h"
#include "core/formats_date.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "notifications/elements_notifications.h"
#include "notifications/icones_notifications.h"
#include "notifications/push_service.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/theme.h"

namespace {
// One opener shared by all screens, empty unless setOuvreurLien fills it; built at first use, so
// it does not depend on static initialisation order.
std::function<void(const QString&)>& ouvreurLienNotifs() {
  static std::function<void(const QString&)> o;
  return o;
}

// Reads the accent at each call, so a tint asked for while painting follows the current theme.
QColor teinteAccentNotifs(double alpha) {
  QColor c = theme::accent();
  c.setAlphaF(alpha);
  return c;
}

// The route's icon in brand blue on a light tint of it.
class PastilleRouteNotif : public QWidget {
 public:
  PastilleRouteNotif(IconeNotif icone, QWidget* parent) : QWidget(parent), _icone(icone) {
    setFixedSize(44, 44);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(teinteAccentNotifs(0.12));
    p.drawEllipse(rect());
    // Centres the 22-pixel drawing in the 44-pixel disc: (44 - 22) / 2 = 11.
    p.translate(11, 11);
    dessinerIconeNotif(p, _icone, QSizeF(22, 22), theme::accent());
  }

 private:
  IconeNotif _icone;
};

// Two lines at most, the second cut with an ellipsis.
class DeuxLignesNotif : public QWidget {
 public:
  DeuxLignesNotif(const QString& texte, QWidget* parent) : QWidget(parent), _texte(texte) {
    // The height is not free: the layout takes it from heightForWidth, which gives one or two text
    // lines for the width on offer.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(texte);
  }
  QSize sizeHint() const override { return QSize(200, fontMetrics().lineSpacing() * lignes(width()).size()); }
  QSize minimumSizeHint() const override { return QSize(80, fontMetrics().lineSpacing()); }
  bool hasHeightForWidth() const override { return true; }
  // Measures with the same lignes() that paintEvent draws, so the reserved height and the painted
  // lines agree for a given width.
  int heightForWidth(int w) const override { return fontMetrics().lineSpacing() * int(lignes(w).size()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(theme::texte());
    // drawText takes the baseline, so the first line starts one ascent below the top.
    int y = fontMetrics().ascent();
    for (const QString& l : lignes(width())) {
      p.drawText(0, y, l);
      y += fontMetrics().lineSpacing();
    }
  }

 private:
  // Breaks the text at word boundaries for the given width and returns the lines ready to draw.
  // Both measuring and painting depend on it, so a change to the line limit here reaches the
  // height too.
  QStringList lignes(int largeur) const {
    // Before the layout has given a width, the text counts as a single line.
    if (largeur <= 0) return {_texte};
    QTextLayout mise(_texte, font());
    mise.beginLayout();
    QStringList sortie;
    while (sortie.size() < 2) {
      QTextLine l = mise.createLine();
      if (!l.isValid()) break;
      // The width must be set before textLength is read, since it decides where the line breaks.
      l.setLineWidth(largeur);
      const QString morceau = _texte.mid(l.textStart(), l.textLength()).trimmed();
      // When text remains after the second line, that line is rebuilt from its start to the end of
      // the whole text and then elided. With a text that needs three lines, the first stays as it
      // is and the second shows its beginning followed by the ellipsis. A second line that reaches
      // the end is kept uncut.
      if (sortie.size() == 1 && l.textStart() + l.textLength() < _texte.size())
        sortie << fontMetrics().elidedText(_texte.mid(l.textStart()).simplified(), Qt::ElideRight, largeur);
      else
        sortie << morceau;
    }
    mise.endLayout();
    return sortie;
  }
  QString _texte;
};

// Light blue with a blue border; a press or Enter opens the verification dialog.
class CarteEmailNotif : public CarteActionNotifs {
 public:
  CarteEmailNotif(std::function<void()> action, QWidget* parent)
      : CarteActionNotifs(std::move(action), parent) {
    setObjectName(QStringLiteral("carteEmail"));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dark theme takes a stronger tint, 0.22 against 0.07.
    p.setBrush(teinteAccentNotifs(theme::estSombre() ? 0.22 : 0.07));
    p.setPen(QPen(hasFocus() ? theme::couleurs().anneau : theme::accent(), hasFocus() ? 2 : 1.2));
    // Inset by 1 because a pen is centred on the outline: the 2-pixel focus ring then stays inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    QFrame::paintEvent(e);
  }
};

// Drawn at each paint, so a theme switch reaches it.
class IconeVueNotif : public QWidget {
 public:
  IconeVueNotif(IconeNotif icone, int taille, std::function<QColor()> couleur, QWidget* parent)
      : QWidget(parent), _icone(icone), _couleur(std::move(couleur)) {
    setFixedSize(taille, taille);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a colour function the icon takes the muted text colour.
    dessinerIconeNotif(p, _icone, QSizeF(size()), _couleur ? _couleur() : theme::texteDiscret());
  }

 private:
  IconeNotif _icone;
  std::function<QColor()> _couleur;
};

QWidget* iconeFixeNotif(IconeNotif icone, int taille, QWidget* parent, std::function<QColor()> couleur = {}) {
  return new IconeVueNotif(icone, taille, std::move(couleur), parent);
}

// The pointer is passed by value, so the coroutine keeps its own copy across the wait. The pulled
// entries are marked read even if the screen has closed; only the redraw needs it.
QCoro::Task<> tirerEcranNotifs(QPointer<NotificationsScreen> ecran) {
  co_await PushService::syncInbox(true);
  // What arrived with the pull counts as seen.
  PushService::markAllRead();
  if (ecran) ecran->_readLocal();
}

// Waits for the dialog, then reads the preferences again, so a warning lifted in the meantime
// takes its card away.
QCoro::Task<> verifierEmailNotifs(QPointer<NotificationsScreen> ecran) {
  co_await EmailVerificationDialog::ouvrir(QPointer<QWidget>(ecran.data()),
                                           PreferencesStore::instance().texte(QStringLiteral("email")));
  if (ecran) ecran->_readLocal();
}

QToolButton* boutonBarreNotifs(QWidget* parent, const QString& nom, IconeNotif icone, const QString& aide) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setIcon(iconeNotif(icone, [] { return QColor(Qt::white); }));
  b->setIconSize(QSize(22, 22));
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  return b;
}
}  // namespace

void NotificationsScreen::setOuvreurLien(std::function<void(const QString&)> ouvreur) {
  ouvreurLienNotifs() = std::move(ouvreur);
}

// Builds the bar and the three pages, then fills them. _afficher uses _effacer, _corps and _liste,
// so it can run only once all three exist.
NotificationsScreen::NotificationsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NotificationsScreen"));
  const BarreNotifs barre =
      barreNotifs(this, QStringLiteral("barreNotifications"), QStringLiteral("Notifications"));
  barre.ligne->setSpacing(4);
  auto* actualiser = boutonBarreNotifs(barre.barre, QStringLiteral("actualiser"), IconeNotif::Actualiser,
                                       QStringLiteral("Actualiser"));
  connect(actualiser, &QToolButton::clicked, this, &NotificationsScreen::_load);
  barre.ligne->addWidget(actualiser);
  _effacer = boutonBarreNotifs(barre.barre, QStringLiteral("toutEffacer"), IconeNotif::Balai,
                               QStringLiteral("Tout effacer"));
  connect(_effacer, &QToolButton::clicked, this, &NotificationsScreen::_vider);
  barre.ligne->addWidget(_effacer);
  barre.ligne->addSpacing(6);
  logoBarreNotifs(barre, 34);

  // _afficher selects the pages by index, so the order of insertion matters: 0 is the waiting
  // page, 1 the list, 2 the empty page.
  _corps = new QStackedWidget(this);
  barre.racine->addWidget(_corps, 1);

  auto* attente = new QWidget(_corps);
  auto* colAttente = new QVBoxLayout(attente);
  auto* progression = barreAttente::creer(attente, QStringLiteral("chargement"));
  progression->setFixedWidth(220);
  colAttente->addStretch();
  colAttente->addWidget(progression, 0, Qt::AlignHCenter);
  colAttente->addStretch();
  _corps->addWidget(attente);

  _liste = colonneCentreeNotifs(_corps, QStringLiteral("liste"), 760, 10);

  auto* vide = new QWidget(_corps);
  vide->setObjectName(QStringLiteral("vide"));
  auto* colVide = new QVBoxLayout(vide);
  colVide->addStretch();
  colVide->addWidget(iconeFixeNotif(IconeNotif::ClocheBarree, 64, vide), 0, Qt::AlignHCenter);
  auto* texteVide =
      libelle::simple(QStringLiteral("Aucune notification."), vide, "discret", QStringLiteral("texteVide"));
  colVide->addWidget(texteVide, 0, Qt::AlignHCenter);
  colVide->addStretch();
  _corps->addWidget(vide);

  clavier::retour(this);
  clavier::actionPrincipale(this, [this] { _load(); });
  clavier::premierFocus(this, actualiser);
  // _chargement is still true here, so this selects the waiting page; _load then reads the
  // preferences at once and replaces it.
  _afficher();
  _load();
}

// The stored entries are shown first, so the screen has content while the pull runs or if it
// fails. _chargement is not raised again, so a refresh leaves the cards in place.
void NotificationsScreen::_load() {
  PushService::markAllRead();
  _readLocal();
  lancerTache(tirerEcranNotifs(this), QStringLiteral("NotificationsScreen"));
}

// Each stored string is one entry as a JSON object. A missing list counts as empty, and a string
// that is not valid JSON, not an object or an empty object is skipped, so one bad entry does not
// hide the others. The stored order is kept.
void NotificationsScreen::_readLocal() {
  const auto& p = PreferencesStore::instance();
  QList<QVariantMap> entrees;
  for (const QString& t : p.getStringList(QStringLiteral("notif_inbox")).value_or(QStringList())) {
    const QJsonDocument d = QJsonDocument::fromJson(t.toUtf8());
    const QVariantMap m = d.isObject() ? d.object().toVariantMap() : QVariantMap();
    if (!m.isEmpty()) entrees << m;
  }
  _entrees = entrees;
  _emailActif = p.getBool(QStringLiteral("email_warn_active")).value_or(false);
  _emailMessage = p.texte(QStringLiteral("email_warn_message"));
  _chargement = false;
  _afficher();
}

// Only the inbox is removed: when the e-mail warning is active, its card stays and the list page
// is still shown.
void NotificationsScreen::_vider() {
  PreferencesStore::instance().remove(QStringLiteral("notif_inbox"));
  _entrees.clear();
  _afficher();
}

// The entry's own link wins; the one nested under data is used only when the first is blank. The
// type test leaves out data that is not an object, and the result is then empty.
QString NotificationsScreen::_lien(const QVariantMap& entree) {
  const QString lien = entree.value(QStringLiteral("lien")).toString().trimmed();
  if (!lien.isEmpty()) return lien;
  const QVariant data = entree.value(QStringLiteral("data"));
  if (data.typeId() == QMetaType::QVariantMap)
    return data.toMap().value(QStringLiteral("lien")).toString().trimmed();
  return {};
}

QString NotificationsScreen::_quand(const QVariantMap& entree) {
  const QString texte = entree.value(QStringLiteral("date")).toString().trimmed();
  if (texte.isEmpty()) return {};
  // ISO is tried first, then the two stored forms, stopping at the first that parses. A time
  // marked as UTC is converted: 14:30:00Z reads 15:30 where local time is UTC+1. A text without an
  // offset is taken as local time and keeps its hour.
  QDateTime d = QDateTime::fromString(texte, Qt::ISODateWithMs);
  for (const QString& forme : {formatsDate::kMomentStocke, formatsDate::kMomentStockeMinute}) {
    if (d.isValid()) break;
    d = QDateTime::fromString(texte, forme);
  }
  if (!d.isValid()) return {};
  d = d.toLocalTime();
  return d.toString(formatsDate::kJour) + QStringLiteral(" à ") + d.toString(formatsDate::kHeure);
}

void NotificationsScreen::_ouvrirLien(const QString& lien) {
  const QUrl url(lien);
  // QUrl gives the scheme in lower case, so HTTPS passes too. An empty link, a file path or
  // another scheme opens nothing.
  if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return;
  // The set opener comes first, then the in-app web page when it is registered, and the system
  // browser last.
  if (ouvreurLienNotifs()) {
    ouvreurLienNotifs()(lien);
  } else if (Pages::existe(QStringLiteral("CustomWebView"))) {
    if (auto* n = Navigateur::de(this))
      n->push(QStringLiteral("CustomWebView"), {{QStringLiteral("url"), lien}});
  } else {
    QDesktopServices::openUrl(url);
  }
}

QWidget* NotificationsScreen::_emailCard() {
  // The action lives in the card but reaches the screen through this pointer, so it is harmless
  // once the screen is gone.
  QPointer<NotificationsScreen> self(this);
  auto* carte = new CarteEmailNotif(
      [self] {
        // Started after the click: the card is rebuilt when the dialog closes.
        QTimer::singleShot(0, self, [self] {
          lancerTache(verifierEmailNotifs(self), QStringLiteral("NotificationsScreen"));
        });
      },
      this);
  auto* ligne = disposition::ligne(carte, {16, 14, 12, 14}, 14);
  ligne->addWidget(iconeFixeNotif(IconeNotif::Enveloppe, 28, carte, [] { return theme::accent(); }), 0,
                   Qt::AlignTop);
  auto* col = disposition::colonne(4);
  auto* titre = libelle::simple(QStringLiteral("Confirmez votre adresse email"), carte, {},
                                QStringLiteral("titreEmail"));
  police::gras(titre);
  col->addWidget(titre);
  // The stored message takes precedence over the built-in sentence; DeuxLignesNotif cuts either
  // one to two lines.
  const QString texte =
      _emailMessage.isEmpty()
          ? QStringLiteral("Sécurisez votre compte et récupérez votre mot de passe en cas d'oubli.")
          : _emailMessage;
  auto* corps = new DeuxLignesNotif(texte, carte);
  corps->setObjectName(QStringLiteral("texteEmail"));
  col->addWidget(corps);
  ligne->addLayout(col, 1);
  ligne->addWidget(iconeFixeNotif(IconeNotif::Chevron, 20, carte, [] { return theme::accent(); }));
  return carte;
}

// Builds one card from whatever the entry holds: a missing title gets a default, while a missing
// message, date or web link leaves its row out, so no blank gaps remain.
QWidget* NotificationsScreen::_card(const QVariantMap& entree) {
  auto* carte = carte::cadre(this, QStringLiteral("carteNotification"));
  auto* ligne = disposition::ligne(carte, {14, 14, 14, 14}, 14);
  ligne->addWidget(
      new PastilleRouteNotif(iconeRoute(entree.value(QStringLiteral("route")).toString()), carte), 0,
      Qt::AlignTop);
  auto* col = disposition::colonne(4);
  const QString titreTexte = entree.value(QStringLiteral("titre")).toString();
  auto* titre = libelle::enveloppe(titreTexte.isEmpty() ? QStringLiteral("MERUVA") : titreTexte, carte, {},
                                   QStringLiteral("titreNotification"));
  police::gras(titre);
  col->addWidget(titre);
  const QString message = entree.value(QStringLiteral("message")).toString();
  if (!message.isEmpty()) {
    auto* texte = libelle::enveloppe(message, carte, {}, QStringLiteral("messageNotification"));
    col->addWidget(texte);
  }
  const QString quand = _quand(entree);
  if (!quand.isEmpty()) {
    auto* date = new QLabel(quand, carte);
    date->setObjectName(QStringLiteral("dateNotification"));
    date->setProperty("role", "petit");
    col->addWidget(date);
  }
  const QString lien = _lien(entree);
  // Same test as in _ouvrirLien, so the button appears only for a link that method accepts.
  const QString schema = QUrl(lien).scheme();
  // Only web links: the address comes from the server.
  if (schema == QLatin1String("http") || schema == QLatin1String("https")) {
    auto* consulter = bouton::simple(QStringLiteral("Consulter"), carte, "lien", QStringLiteral("consulter"));
    consulter->setProperty("lien", lien);
    consulter->setIcon(iconeNotif(IconeNotif::Ouvrir, [] { return theme::accent(); }));
    consulter->setCursor(Qt::PointingHandCursor);
    // The link is captured by copy: entree refers to an element of _entrees, which the next
    // _readLocal replaces.
    connect(consulter, &QPushButton::clicked, this, [this, lien] { _ouvrirLien(lien); });
    col->addWidget(consulter, 0, Qt::AlignLeft);
  }
  ligne->addLayout(col, 1);
  return carte;
}

// Rebuilds the list from the fields and picks the page. It deletes the current cards at once, so a
// card's own event handler must not call it directly.
void NotificationsScreen::_afficher() {
  // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
  // The final stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* item = _liste->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Follows the inbox alone: with only the e-mail card on show there is nothing to clear.
  _effacer->setVisible(!_entrees.isEmpty());
  if (_chargement) {
    _corps->setCurrentIndex(0);
    return;
  }
  // An active e-mail warning is enough to show the list, even with an empty inbox.
  if (!_emailActif && _entrees.isEmpty()) {
    _corps->setCurrentIndex(2);
    return;
  }
  if (_emailActif) _liste->addWidget(_emailCard());
  for (const QVariantMap& e : std::as_const(_entrees)) _liste->addWidget(_card(e));
  // Takes up the spare height, so a few cards stay at the top instead of spreading out.
  _liste->addStretch();
  _corps->setCurrentIndex(1);
}
