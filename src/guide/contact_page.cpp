/*
 * Shows the company's name, its address and three contact cards, then fills them from the account
 * server. The constructor builds the widgets, calls afficher for a first display and starts
 * fetchContactDetails, which calls afficher again when the request ends. The cards, their labels,
 * buttons and discs share one index, from the table through to the click. The column's width
 * decides whether the cards stand in a row or in a stack. Each button hands a link to the system
 * and shows a message if that fails.
 */
#include "guide/contact_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>

#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "guide/guide_widgets.h"
#include "ui/avis.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/theme.h"

namespace {

struct CarteContactPage {
  const char* nom;
  QColor couleur;
  QChar symbole;
  const char* titre;
  const char* bouton;
};
// The order is a contract: afficher fills the phone, WhatsApp and email values by this index, and
// the click handler picks its action by it. A card moved here must move in both places.
const CarteContactPage kCartesContactPage[] = {
    {"carteAppel", QColor(0x00, 0x20, 0x60), QChar(0x260E), "Appel téléphonique", "Appeler"},
    {"carteWhatsApp", QColor(0x25, 0xD3, 0x66), QChar(0x2706), "WhatsApp", "Ouvrir WhatsApp"},
    {"carteEmail", QColor(0xC0, 0x39, 0x2B), QChar(0x2709), "Email", "Envoyer un email"},
};
constexpr int kLargeurCotesContactPage = 700;

QPixmap disqueContactPage(const CarteContactPage& c, qreal dpr) {
  // Sized in device pixels but painted in logical ones: a ratio of 1.5 gives a 96 by 96 image
  // still drawn as 64 by 64, so it stays sharp.
  QPixmap p(QSize(64, 64) * dpr);
  p.setDevicePixelRatio(dpr);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QColor fond = c.couleur;
  // The tint is stronger on the dark theme, where 12 % of the colour would hardly show.
  fond.setAlphaF(theme::estSombre() ? 0.22 : 0.12);
  g.setPen(Qt::NoPen);
  g.setBrush(fond);
  g.drawEllipse(QRectF(0, 0, 64, 64));
  QFont f = g.font();
  f.setPixelSize(32);
  g.setFont(f);
  // The blue disc would vanish on the dark background: its symbol takes the lighter brand blue.
  g.setPen(c.couleur == QColor(0x00, 0x20, 0x60) ? bleuIconeGuide() : c.couleur);
  g.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QString(c.symbole));
  return p;
}

}  // namespace

ContactPage::ContactPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ContactPage"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(_barreMeruva(this, QStringLiteral("Contactez-nous")));
  auto* defile = defilement::zone(this, QStringLiteral("defilementContact"));
  racine->addWidget(defile, 1);
  auto* fond = new QWidget(defile);
  auto* centre = disposition::ligne(fond, {16, 20, 16, 20});
  _colonne = new QWidget(fond);
  _colonne->setMaximumWidth(1100);
  // The column is watched rather than the page, because disposer goes by the column's width.
  _colonne->installEventFilter(this);
  centre->addWidget(_colonne);
  auto* l = disposition::colonne(_colonne, {}, 16);

  _nom = texteGuide(_colonne, _entreprise, 26, true);
  _nom->setObjectName(QStringLiteral("nomEntreprise"));
  _nom->setAlignment(Qt::AlignCenter);
  l->addWidget(_nom);
  _ligneAdresse = new QWidget(_colonne);
  _ligneAdresse->setObjectName(QStringLiteral("ligneAdresse"));
  auto* la = disposition::ligne(_ligneAdresse, {});
  la->addStretch(1);
  la->addWidget(texteGuide(_ligneAdresse, QString(QChar(0x2316)), 15, false, true));
  _adresseTexte = texteGuide(_ligneAdresse, QString(), 15, false, true);
  _adresseTexte->setObjectName(QStringLiteral("adresseContact"));
  _adresseTexte->setWordWrap(true);
  la->addWidget(_adresseTexte);
  la->addStretch(1);
  // Stays hidden until afficher has an address that isn't blank.
  _ligneAdresse->hide();
  l->addWidget(_ligneAdresse);

  _cartes = new QBoxLayout(QBoxLayout::TopToBottom);
  _cartes->setSpacing(16);
  int i = 0;
  for (const CarteContactPage& c : kCartesContactPage) {
    auto* carte = new QFrame(_colonne);
    carte->setObjectName(QString::fromLatin1(c.nom));
    carte->setFrameShape(QFrame::StyledPanel);
    carte->setProperty("role", "carte");
    auto* lc = disposition::colonne(carte, {18, 18, 18, 18}, 10);
    auto* disque = new QLabel(carte);
    disque->setFixedSize(64, 64);
    _disques << disque;
    lc->addWidget(disque, 0, Qt::AlignHCenter);
    auto* titre = texteGuide(carte, QString::fromUtf8(c.titre), 18, true);
    titre->setAlignment(Qt::AlignCenter);
    lc->addWidget(titre);
    auto* valeur = texteGuide(carte, QStringLiteral("Chargement..."), 15, false, true);
    valeur->setObjectName(QStringLiteral("valeurContact"));
    valeur->setAlignment(Qt::AlignCenter);
    valeur->setWordWrap(true);
    _valeurs << valeur;
    lc->addWidget(valeur);
    // Takes up the spare height, so the buttons line up at the bottom when the cards stand side by
    // side and their texts wrap differently.
    lc->addStretch(1);
    auto* b = new BoutonOccupe(QString::fromUtf8(c.bouton), carte);
    b->setObjectName(QStringLiteral("bouton_") + QString::fromLatin1(c.nom));
    b->setMinimumHeight(42);
    // The disabled background is the same colour at alpha 150 of 255, written with the alpha
    // first: #25d366 becomes #9625d366.
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                       "font-weight: 600; } QPushButton:disabled { background: %2; color: white; }")
            .arg(c.couleur.name(),
                 QColor(c.couleur.red(), c.couleur.green(), c.couleur.blue(), 150).name(QColor::HexArgb)));
    _boutons << b;
    lc->addWidget(b);
    _cartes->addWidget(carte, 1);
    // The index is captured by value, since the loop goes on changing it. The details are read at
    // the click, so they are those of the latest answer.
    connect(b, &QPushButton::clicked, this, [this, i] {
      if (i == 0)
        _callPhoneNumber(_c.telephone);
      else if (i == 1)
        _openWhatsApp();
      else
        _sendEmail();
    });
    ++i;
  }
  l->addLayout(_cartes);
  l->addStretch(1);
  defile->setWidget(fond);
  afficher();
  clavier::retour(this);
  lancerTache(fetchContactDetails(), QStringLiteral("Coordonnées de l'éditeur"));
}

// Percent-encodes each name and value, so a space becomes %20 rather than a plus, and an ampersand
// in a value can't start a new pair: "subject" with "A & B" gives "subject=A%20%26%20B". The
// characters !'()* are left as they are.
QString ContactPage::encodeQueryParameters(const QList<QPair<QString, QString>>& parametres) {
  QStringList morceaux;
  for (const auto& [cle, valeur] : parametres)
    morceaux << QString::fromLatin1(QUrl::toPercentEncoding(cle, "!'()*") + '=' +
                                    QUrl::toPercentEncoding(valeur, "!'()*"));
  return morceaux.join(QLatin1Char('&'));
}

bool ContactPage::cotesACote() const { return _cartes->direction() == QBoxLayout::LeftToRight; }

QCoro::Task<> ContactPage::fetchContactDetails() {
  // The page can be closed while the request is under way; after the wait no member may be touched
  // before this pointer is checked.
  QPointer<ContactPage> garde(this);
  const std::optional<QJsonObject> r = co_await contactMeruva::lire(true);
  if (!garde) co_return;
  if (r) {
    contactMeruva::appliquer(_c, *r);
    // Name and address aren't part of Coordonnees, so they are taken here, by the same rule as in
    // appliquer: an absent key keeps the value held.
    if (r->contains(QLatin1String("adresse"))) _adresse = serveur::texte(r->value(QLatin1String("adresse")));
    if (r->contains(QLatin1String("entreprise")))
      _entreprise = serveur::texte(r->value(QLatin1String("entreprise")));
  }
  // Cleared after a failure too, otherwise the buttons would stay disabled and the cards would go
  // on showing "Chargement...".
  _chargement = false;
  afficher();
}

// Can be run at any time once the widgets exist: it rewrites everything from the members,
// including the colours and discs that depend on the theme.
void ContactPage::afficher() {
  _nom->setText(_entreprise);
  _nom->setStyleSheet(
      QStringLiteral("color: %1;").arg(theme::estSombre() ? QStringLiteral("white") : kBleuGuide.name()));
  _adresseTexte->setText(_adresse.trimmed());
  _ligneAdresse->setVisible(!_adresse.trimmed().isEmpty());
  const QString valeurs[] = {_c.telephone, _c.whatsapp, _c.email};
  for (int i = 0; i < _valeurs.size(); ++i) {
    _valeurs[i]->setText(_chargement ? QStringLiteral("Chargement...") : valeurs[i]);
    _boutons[i]->setOccupe(_chargement);
    _boutons[i]->setEnabled(!_chargement);
    _disques[i]->setPixmap(disqueContactPage(kCartesContactPage[i], devicePixelRatioF()));
  }
}

// A column of 701 gives a row, one of 700 a stack. The page's side margins count: a page 720 wide
// leaves at most 720 - 32 = 688, so its cards are stacked.
void ContactPage::disposer() {
  const auto sens =
      _colonne->width() > kLargeurCotesContactPage ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  // Set only when it differs, so most resizes cause no new arrangement.
  if (_cartes->direction() != sens) _cartes->setDirection(sens);
}

bool ContactPage::eventFilter(QObject* o, QEvent* e) {
  if (o == _colonne && e->type() == QEvent::Resize) disposer();
  return QWidget::eventFilter(o, e);
}

void ContactPage::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The name's colour and the discs were worked out for the former theme, so a palette change has
  // to redo them. The test on _nom keeps afficher from running without its label.
  if (e->type() == QEvent::PaletteChange && _nom) afficher();
}

// Success is silent; the message appears only when the link could not be opened.
void ContactPage::_callPhoneNumber(const QString& numero) {
  if (!ouvreurLien::ouvrirExterne(ouvreurLien::lienAppel(numero)))
    Avis::toast(
        QStringLiteral("Nous n'avons pas pu passer l'appel : Impossible d'ouvrir l'application téléphone."),
        Avis::Longueur::Courte, QColor(0xF0, 0x05, 0x05), window());
}

void ContactPage::_openWhatsApp() {
  if (!ouvreurLien::ouvrirExterne(ouvreurLien::lienWhatsApp(_c.whatsapp)))
    Avis::toast(QStringLiteral("Nous n'avons pas pu ouvrir WhatsApp: Impossible d'ouvrir le lien."),
                Avis::Longueur::Courte, QColor(0xF0, 0x05, 0x05), window());
}

void ContactPage::_sendEmail() {
  const QString requete = encodeQueryParameters(
      {{QStringLiteral("subject"), QStringLiteral("Saisir ici votre objet")},
       {QStringLiteral("body"),
        QStringLiteral("Saisissez ici votre message, en incluant le nom de votre entreprise, "
                       "et numéro de téléphone,")}});
  QUrl u;
  u.setScheme(QStringLiteral("mailto"));
  // A mailto link has no host: the address itself is the path.
  u.setPath(_c.email);
  // The text is already encoded, so StrictMode takes it as it stands, without the corrections of
  // the tolerant mode.
  u.setQuery(requete, QUrl::StrictMode);
  if (!ouvreurLien::ouvrirExterne(u))
    Avis::toast(QStringLiteral("Nous n'avons pas pu ouvrir Email: Impossible d'ouvrir le lien."),
                Avis::Longueur::Courte, QColor(0xE4, 0x0B, 0x16), window());
}
