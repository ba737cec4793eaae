/*
 * Fetches a JSON list of sponsored announcements from the server and shows one card per entry,
 * with its own picture and action button. The screen starts its request while it is being built,
 * then switches a stacked widget from the ring to either a text or the list. A card waits until it
 * is first shown to load its picture, through the network manager that the screen shares with its
 * cards. Both loads are coroutines that can outlive a wait, so they check that their owner still
 * exists before touching it, and the destructors abort pending requests before the widgets go.
 */
#include "notifications/annonces.h"

#include <qcoro/qcoronetworkreply.h>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "notifications/elements_notifications.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/theme.h"

namespace {
const QString kCheminAnnonces = QStringLiteral("/prelk/mob/publicite.php");

// Holds the link opener that all cards share. It is returned by reference so that setOuvreurLien
// can replace it; while it is empty, launchUrl falls back on the desktop's handler.
std::function<bool(const QUrl&)>& ouvreurAnnonces() {
  static std::function<bool(const QUrl&)> ouvreur;
  return ouvreur;
}

// A link with a scheme is used as it is; a relative one, such as "images/a.png", is resolved by
// the server client.
QUrl adresseImageAnnonce(const QString& lien) {
  const QUrl u(lien.trimmed());
  return u.isRelative() ? ServeurClient::url(lien.trimmed()) : u;
}
}  // namespace

// The picture across the card's width, its placeholder, or a ring while it loads.
class ImageAnnonce : public QWidget {
 public:
  explicit ImageAnnonce(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageAnnonce"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _anneau = new Anneau(26, this);
    _anneau->hide();
  }
  // The height depends on the picture, so the layout is told to ask for it again as well as
  // repainting. setImage relies on this, which is why it stores the pixmap before calling here.
  void setChargement(bool oui) {
    _chargement = oui;
    _anneau->setVisible(oui);
    updateGeometry();
    update();
  }
  // A null pixmap is accepted and means that there is no picture: the loading state ends and the
  // placeholder is painted.
  void setImage(const QPixmap& image) {
    _image = image;
    setChargement(false);
  }
  bool placeholder() const { return _image.isNull() && !_chargement; }
  bool hasHeightForWidth() const override { return true; }
  // Keeps the picture's proportions up to 480 pixels high: at width 320, an 800x600 picture gives
  // 240, while a 600x1200 one would give 640 and is capped. Without a picture the height is 200 at
  // any width. The product is computed in 64 bits so that a large picture cannot overflow it.
  int heightForWidth(int w) const override {
    if (_image.isNull() || _image.width() <= 0) return 200;
    return qMin(int(qint64(w) * _image.height() / _image.width()), 480);
  }
  QSize sizeHint() const override { return {320, heightForWidth(320)}; }

 protected:
  // The ring is in no layout, so it is centred by hand; 26 must match the size given to it in the
  // constructor.
  void resizeEvent(QResizeEvent*) override { _anneau->move((width() - 26) / 2, (height() - 26) / 2); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!_image.isNull()) {
      p.drawPixmap(rect(), _image);
      return;
    }
    p.fillRect(rect(), theme::fondSecondaire());
    // While loading, only the background is painted, since the ring is a child widget that draws
    // itself on top.
    if (_chargement) return;
    QFont f = font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(theme::texteDiscret());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("MERUVA"));
  }

 private:
  Anneau* _anneau;
  QPixmap _image;
  bool _chargement = false;
};

AdCard::AdCard(const QJsonObject& annonce, QNetworkAccessManager* reseau, QWidget* parent)
    : QFrame(parent), _annonce(annonce), _reseau(reseau) {
  setObjectName(QStringLiteral("adCard"));
  setProperty("role", "carte");
  setAttribute(Qt::WA_StyledBackground);
  // _propre is set only when the card creates its own manager, which tells the destructor whose
  // requests it may abort. Those of a shared manager are left to its owner.
  if (!_reseau) _reseau = _propre = new QNetworkAccessManager(this);
  auto* col = disposition::colonne(this, {14, 12, 14, 12}, 8);

  auto* entete = disposition::ligne(8);
  auto* entreprise = libelle::simple(serveur::texte(annonce.value(QLatin1String("entreprise"))), this, {},
                                     QStringLiteral("entrepriseAnnonce"));
  police::gras(entreprise);
  entete->addWidget(entreprise);
  auto* sponsor = libelle::simple(QStringLiteral("Sponsored"), this, "petit");
  entete->addWidget(sponsor);
  entete->addStretch();
  col->addLayout(entete);

  _image = new ImageAnnonce(this);
  col->addWidget(_image);

  auto* titre = libelle::enveloppe(serveur::texte(annonce.value(QLatin1String("titre"))), this, {},
                                   QStringLiteral("titreAnnonce"));
  QFont grand = titre->font();
  grand.setBold(true);
  grand.setPointSizeF(grand.pointSizeF() * 1.1);
  titre->setFont(grand);
  col->addWidget(titre);

  // The label and its toggle exist only for a non-empty description and otherwise stay null, so
  // afficherDescription must be called only from within this branch.
  if (!serveur::texte(annonce.value(QLatin1String("description"))).isEmpty()) {
    _description = new QLabel(this);
    _description->setObjectName(QStringLiteral("descriptionAnnonce"));
    _description->setTextFormat(Qt::PlainText);
    _description->setWordWrap(true);
    col->addWidget(_description);
    _suite = new QPushButton(this);
    _suite->setObjectName(QStringLiteral("suiteAnnonce"));
    _suite->setProperty("role", "lien");
    _suite->setCursor(Qt::PointingHandCursor);
    connect(_suite, &QPushButton::clicked, this, [this] {
      _deplie = !_deplie;
      afficherDescription();
    });
    col->addWidget(_suite, 0, Qt::AlignLeft);
    afficherDescription();
  }

  auto* action =
      new QPushButton(getButtonText(serveur::texte(annonce.value(QLatin1String("objectif")))), this);
  action->setObjectName(QStringLiteral("actionAnnonce"));
  action->setProperty("role", "primaire");
  action->setCursor(Qt::PointingHandCursor);
  connect(action, &QPushButton::clicked, this, [this] {
    const QString lien = serveur::texte(_annonce.value(QLatin1String("action")));
    if (!lien.isEmpty()) launchUrl(lien);
  });
  col->addWidget(action, 0, Qt::AlignRight);
}

AdCard::~AdCard() {
  // Its own requests end here, while the card can still tell them it is going.
  _fin = true;
  // abort() emits finished at once, which resumes checkImageExists inside this destructor. The
  // QPointer there is not yet cleared at that point, so _fin has to be set first for the coroutine
  // to stop.
  if (_propre)
    for (QNetworkReply* r : _propre->findChildren<QNetworkReply*>()) r->abort();
  delete _propre;
}

// Length is counted in UTF-16 units: 50 come back unchanged, 51 become 53 with the dots.
QString AdCard::apercu(const QString& description) {
  return description.size() <= 50 ? description : description.left(50) + QStringLiteral("...");
}

// An unknown or empty value falls through to the general "Visiter".
QString AdCard::getButtonText(const QString& objectif) {
  const QString o = objectif.toLower();
  if (o == QLatin1String("whatsapp")) return QStringLiteral("Envoyer un message WhatsApp");
  if (o == QLatin1String("email")) return QStringLiteral("Envoyer un email");
  if (o == QLatin1String("appel")) return QStringLiteral("Appeler");
  if (o == QLatin1String("site")) return QStringLiteral("Visiter le site");
  return QStringLiteral("Visiter");
}

// Applies to every card, existing or future; passing an empty function restores the desktop's
// handler.
void AdCard::setOuvreurLien(std::function<bool(const QUrl&)> ouvreur) {
  ouvreurAnnonces() = std::move(ouvreur);
}

void AdCard::launchUrl(const QString& lien) {
  const QUrl url(lien.trimmed());
  const QString schema = url.scheme().toLower();
  // The link comes from the server: only the kinds the buttons are for reach the system handler.
  const bool permis = schema == QLatin1String("http") || schema == QLatin1String("https") ||
                      schema == QLatin1String("mailto") || schema == QLatin1String("tel");
  // Stays false for a refused scheme, an invalid URL and a handler that fails, so all three end in
  // the same banner. A link without a scheme is refused too, its scheme being empty.
  bool ouvert = false;
  if (permis && url.isValid())
    ouvert = ouvreurAnnonces() ? ouvreurAnnonces()(url) : QDesktopServices::openUrl(url);
  if (!ouvert) BarreMessage::montrer(window(), QStringLiteral("Impossible d'ouvrir le lien ") + lien);
}

// Both forms are derived from the stored announcement, not from the label, so folding loses no
// text.
void AdCard::afficherDescription() {
  const QString d = serveur::texte(_annonce.value(QLatin1String("description")));
  _description->setText(_deplie ? d : apercu(d));
  _suite->setText(_deplie ? QStringLiteral("Afficher moins") : QStringLiteral("Lire la suite"));
}

void AdCard::showEvent(QShowEvent* e) {
  QFrame::showEvent(e);
  // A widget is shown again each time its page or window reappears; the flag is raised before the
  // task starts so that the picture is requested once per card.
  if (_verifiee) return;
  _verifiee = true;
  lancerTache(checkImageExists(), QStringLiteral("Image d'annonce"));
}

// Asks for the headers first and downloads the body only on status 200. Every failure leaves a
// null pixmap, which becomes the placeholder. After each co_await the card may be gone or in its
// destructor, hence the test of self and _fin before any member is used.
QCoro::Task<> AdCard::checkImageExists() {
  QPointer<AdCard> self(this);
  QPointer<QNetworkAccessManager> reseau = _reseau;
  const QUrl adresse = adresseImageAnnonce(serveur::texte(_annonce.value(QLatin1String("link"))));
  if (!reseau || !adresse.isValid() || adresse.isEmpty()) {
    _imageOk = false;
    _imageVerifiee = true;
    _image->setImage({});
    co_return;
  }
  _image->setChargement(true);
  QNetworkRequest requete(adresse);
  // The same request object serves HEAD and GET, so the timeout applies to each separately.
  requete.setTransferTimeout(horloge::delaiMs(15000));
  QNetworkReply* tete = reseau->head(requete);
  co_await tete;
  if (!self || _fin) co_return;
  // Without an HTTP response the attribute is empty and converts to 0, which skips the download.
  const int statut = tete->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  tete->deleteLater();
  QPixmap image;
  if (statut == 200 && reseau) {
    QNetworkReply* corps = reseau->get(requete);
    co_await corps;
    if (!self || _fin) co_return;
    // Data that is not a readable image leaves the pixmap null, just like a network error.
    if (corps->error() == QNetworkReply::NoError) image.loadFromData(corps->readAll());
    corps->deleteLater();
  }
  _imageOk = !image.isNull();
  _imageVerifiee = true;
  _image->setImage(image);
}

AnnoncesScreen::AnnoncesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AnnoncesScreen"));
  _reseau = new QNetworkAccessManager(this);
  const BarreNotifs barre = barreNotifs(this, QStringLiteral("barreAnnonces"), QStringLiteral("Annonces"));
  logoBarreNotifs(barre, 35);

  // Pages are added in a fixed order: 0 the ring, 1 the text, 2 the list. The first one added is
  // shown at once, and charger selects the list by its index, so a new page must not shift it.
  _corps = new QStackedWidget(this);
  barre.racine->addWidget(_corps, 1);
  auto* attente = new QWidget(_corps);
  auto* colAttente = new QVBoxLayout(attente);
  auto* anneau = new Anneau(36, attente);
  anneau->setObjectName(QStringLiteral("chargementAnnonces"));
  colAttente->addWidget(anneau, 0, Qt::AlignCenter);
  _corps->addWidget(attente);

  _etat = new QLabel(_corps);
  _etat->setObjectName(QStringLiteral("etatAnnonces"));
  _etat->setAlignment(Qt::AlignCenter);
  _etat->setTextFormat(Qt::PlainText);
  _etat->setWordWrap(true);
  _etat->setMargin(24);
  _corps->addWidget(_etat);

  _liste = colonneCentreeNotifs(_corps, QStringLiteral("listeAnnonces"), 640, 14);
  // This stretch stays last and keeps the cards at the top; charger inserts each card just before
  // it.
  _liste->addStretch();

  clavier::premierFocus(this, barre.retour);
  clavier::retour(this);
  // Started last because the coroutine uses the pages and the list built above.
  lancerTache(charger(), QStringLiteral("Annonces"));
}

AnnoncesScreen::~AnnoncesScreen() {
  // A deleted request never finishes, and the picture load awaiting it would wait for ever:
  // requests are cancelled (which finishes them) while the cards still stand.
  for (QNetworkReply* r : _reseau->findChildren<QNetworkReply*>()) r->abort();
  // The cards go before _reseau, a child of the screen that would otherwise be destroyed later by
  // QObject, since the cards need the manager to outlive them.
  delete _corps;
}

QCoro::Task<QJsonArray> AnnoncesScreen::fetchAds() {
  ReponseServeur r = co_await ServeurClient::instance().get(kCheminAnnonces, {}, horloge::delaiMs(15000));
  if (r.statutHttp != 200) {
    // Status 0 with a failure means that no HTTP answer came, so the client's own explanation is
    // given; any other status gets the general text.
    if (r.statutHttp == 0 && !r.ok()) throw ErreurMeruva(QStringLiteral("Exception: ") + r.texteEchec());
    throw ErreurMeruva(QStringLiteral("Exception: Échec du chargement des publicités"));
  }
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  // Valid JSON that is not an array, such as an error object, is rejected as unreadable. An empty
  // array is accepted and left to the caller.
  if (erreur.error != QJsonParseError::NoError || !doc.isArray())
    throw ErreurMeruva(QStringLiteral("FormatException: ") +
                       texteEchecServeur(EchecServeur::ReponseIllisible, r.statutHttp));
  co_return doc.array();
}

void AnnoncesScreen::afficherEtat(const QString& texte) {
  _etat->setText(texte);
  _corps->setCurrentWidget(_etat);
}

// Errors are turned into text inside the try, so a failed load ends on the message page instead of
// escaping the task. The screen may have been closed during the wait, so self is tested before the
// first member is written.
QCoro::Task<> AnnoncesScreen::charger() {
  QPointer<AnnoncesScreen> self(this);
  QJsonArray annonces;
  QString erreur;
  try {
    annonces = co_await fetchAds();
  } catch (const ErreurMeruva& e) {
    erreur = e.message();
  } catch (const std::exception& e) {
    erreur = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  // Set on failure and on an empty list as well: it says that loading has ended, not that it
  // succeeded.
  _charge = true;
  if (!erreur.isEmpty()) {
    afficherEtat(QStringLiteral("Erreur: ") + erreur);
    co_return;
  }
  if (annonces.isEmpty()) {
    afficherEtat(QStringLiteral("Aucune publicité trouvée."));
    co_return;
  }
  // count() - 1 is the position of the final stretch, so cards keep the server's order: the first
  // goes in at 0, the next at 1. An entry that is not an object becomes an empty one and still
  // gets a card.
  for (const QJsonValue& a : annonces)
    _liste->insertWidget(_liste->count() - 1, new AdCard(a.toObject(), _reseau));
  _corps->setCurrentIndex(2);
}
