/*
 * Lets the user frame a picture in a square and turns that framing into a PNG file. The square
 * widget holds the picture, zoom and offset, which the mouse changes; the screen reads them on
 * validation and has a worker thread render, encode and write the result. Preview and output share
 * one placement function, so what is seen is what is written. Two flags guard the screen: one
 * while the worker runs, one once an answer is given. The static opener pushes the screen, awaits
 * its signal and returns the path.
 */
#include "documents/image_crop_screen.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include "core/taches.h"
#include "documents/elements_documents.h"
#include "documents/fichiers_temporaires.h"
#include "ui/barre_message.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

namespace {
// The picture's rectangle in a square of side `cote` whose top left is the origin.
QRectF rectImageRecadrage(const QSizeF& taille, double cote, double echelle, QPointF decalage) {
  // Zoom 1 fits the longer side to the square, and the rest is centred. A 4000 x 3000 picture in a
  // square of 400 gives 400 x 300 at (0, 50); at zoom 2 it gives 800 x 600 at (-200, -100). The
  // offset is added last, so zooming doesn't scale it.
  if (taille.isEmpty() || cote <= 0) return {};
  const double base = cote / std::max(taille.width(), taille.height());
  const QSizeF t = taille * base * echelle;
  return QRectF(QPointF((cote - t.width()) / 2, (cote - t.height()) / 2) + decalage, t);
}
}  // namespace

QImage ImageCropScreen::rendre(const QImage& image, double cote, double echelle, QPointF decalage) {
  QImage sortie(kCotePixels, kCotePixels, QImage::Format_ARGB32_Premultiplied);
  sortie.fill(Qt::transparent);
  if (cote <= 0) return sortie;
  const double ratio = kCotePixels / cote;
  const QRectF r = rectImageRecadrage(image.size(), cote, echelle, decalage);
  const QRectF cible(r.topLeft() * ratio, r.size() * ratio);
  // Shrink a large photo once, smoothly, to the size it is drawn at: drawing it whole would scale
  // every pixel of it.
  const QRectF visible = cible.intersected(QRectF(0, 0, kCotePixels, kCotePixels));
  // Also catches a null picture, whose rectangle is empty, so the divisions below never meet a
  // zero size.
  if (visible.isEmpty()) return sortie;
  const double fx = image.width() / cible.width();
  const double fy = image.height() / cible.height();
  // Maps the visible part back to picture pixels. For 4000 x 3000 in a square of 400 at zoom 2,
  // the target is 1600 x 1200 at (-400, -200), the factor is 2.5, and the source is 2000 x 2000 at
  // (1000, 500).
  const QRectF source((visible.left() - cible.left()) * fx, (visible.top() - cible.top()) * fy,
                      visible.width() * fx, visible.height() * fy);
  // The one-pixel minimum matters for a thin sliver at the edge: its size could round to zero,
  // which would scale to a null image.
  const QImage morceau = image.copy(source.toAlignedRect())
                             .scaled(visible.size().toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
  QPainter p(&sortie);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(visible, morceau);
  return sortie;
}

ZoneRecadrage::ZoneRecadrage(QImage image, QWidget* parent) : QWidget(parent), _image(std::move(image)) {
  setObjectName(QStringLiteral("zoneRecadrage"));
  setMinimumSize(200, 200);
  setCursor(Qt::OpenHandCursor);
}

double ZoneRecadrage::cote() const { return _cote; }

QRectF ZoneRecadrage::carre() const {
  return QRectF((width() - _cote) / 2, (height() - _cote) / 2, _cote, _cote);
}

void ZoneRecadrage::setEchelle(double e) {
  _echelle = std::clamp(e, 0.5, 5.0);
  update();
}

void ZoneRecadrage::setDecalage(QPointF d) {
  _decalage = d;
  update();
}

void ZoneRecadrage::resizeEvent(QResizeEvent*) {
  const double c = std::min(width(), height());
  // Signals real changes only. The screen listens to enable its bar button once the square has a
  // size.
  if (c != _cote) {
    _cote = c;
    Q_EMIT coteChange(c);
  }
}

void ZoneRecadrage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  const QRectF c = carre();
  p.save();
  p.setClipRect(c);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The placement is relative to the square's corner, so it is shifted to where the square sits in
  // the widget. The clip hides what sticks out.
  p.drawImage(rectImageRecadrage(_image.size(), _cote, _echelle, _decalage).translated(c.topLeft()), _image);
  p.restore();
  p.setPen(QPen(Qt::white, 2));
  // The pen is 2 wide and centred on the line, so moving in by 1 keeps the whole frame inside the
  // square.
  p.drawRect(c.adjusted(1, 1, -1, -1));
}

void ZoneRecadrage::mousePressEvent(QMouseEvent* e) { _dernier = e->position(); }

void ZoneRecadrage::mouseMoveEvent(QMouseEvent* e) {
  // Each move adds only the distance since the last one, so the last position must be updated
  // afterwards or the same distance would count twice.
  setDecalage(_decalage + (e->position() - _dernier));
  _dernier = e->position();
}

void ZoneRecadrage::wheelEvent(QWheelEvent* e) {
  setEchelle(_echelle * (e->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
}

ImageCropScreen::ImageCropScreen(const QString& fichier, QWidget* parent) : PageReponse(parent) {
  setObjectName(QStringLiteral("ImageCropScreen"));
  auto* racine = disposition::colonne(this, {}, 0);

  const BarreRetour br = barreRetour(this, QStringLiteral("retourRecadrage"));
  QWidget* barre = br.barre;
  QHBoxLayout* lb = br.ligne;
  QToolButton* retour = br.retour;
  auto* titre = libelle::simple(QStringLiteral("Recadrer"), barre, "titre");
  lb->addWidget(titre, 1);
  _validerBarre =
      bouton::simple(QStringLiteral("Valider"), barre, "lien", QStringLiteral("validerBarreRecadrage"));
  lb->addWidget(_validerBarre);
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  corps->setObjectName(QStringLiteral("corpsRecadrage"));
  corps->setAttribute(Qt::WA_StyledBackground);
  auto* lc = disposition::colonne(corps, {});
  _zone = new ZoneRecadrage(QImage(fichier), corps);
  lc->addWidget(_zone, 1);
  auto* bas = surface::fondPeint(corps, "barre");
  auto* lbas = disposition::ligne(bas, {16, 12, 16, 12}, 12);
  _annuler = bouton::simple(QStringLiteral("Annuler"), bas, "secondaire", QStringLiteral("annulerRecadrage"));
  _valider = bouton::simple(QStringLiteral("Valider"), bas, "primaire", QStringLiteral("validerRecadrage"));
  lbas->addWidget(_annuler, 1);
  lbas->addWidget(_valider, 1);
  lc->addWidget(bas);
  racine->addWidget(corps, 1);

  connect(retour, &QToolButton::clicked, this, &ImageCropScreen::annuler);
  connect(_annuler, &QPushButton::clicked, this, &ImageCropScreen::annuler);
  auto valider = [this] { lancerTache(this->valider(), QStringLiteral("Recadrage")); };
  connect(_valider, &QPushButton::clicked, this, valider);
  connect(_validerBarre, &QPushButton::clicked, this, valider);
  // The square has no size until its first layout, so this connection is what enables the bar
  // button later.
  connect(_zone, &ZoneRecadrage::coteChange, this, [this] { majBoutons(); });
  clavier::premierFocus(this, _valider);
  clavier::actionPrincipale(this, _valider);
  clavier::retour(this, [this] { annuler(); });
  majBoutons();
}

void ImageCropScreen::majBoutons() {
  _validerBarre->setEnabled(!_occupe && _zone->cote() > 0);
  _valider->setEnabled(!_occupe);
  _annuler->setEnabled(!_occupe);
}

namespace {
// The PNG written, or the error's text.
QFuture<std::pair<QString, QString>> rendreAuLoinRecadrage(const QImage& image, double cote, double echelle,
                                                           QPointF decalage) {
  return QtConcurrent::run([image, cote, echelle, decalage] {
    // Failures travel as text in the second value, with an empty path in the first; the caller
    // tests the path to tell the two outcomes apart.
    try {
      QByteArray png;
      QBuffer tampon(&png);
      tampon.open(QIODevice::WriteOnly);
      if (!ImageCropScreen::rendre(image, cote, echelle, decalage).save(&tampon, "PNG"))
        return std::pair<QString, QString>({}, QStringLiteral("encodage PNG impossible"));
      return std::pair<QString, QString>(
          fichiersTemporaires::ecrire(QStringLiteral("crop_"), QStringLiteral(".png"), png), {});
    } catch (const std::exception& e) {
      return std::pair<QString, QString>({}, QString::fromUtf8(e.what()));
    }
  });
}
}  // namespace

void ImageCropScreen::annuler() {
  // Cancelling is refused while the worker runs, and a second call does nothing, so the signal is
  // not sent twice.
  if (_fini || _occupe) return;
  _fini = true;
  Q_EMIT termine(QString());
  elementsDocuments::retour(this);
}

QCoro::Task<> ImageCropScreen::valider() {
  if (_occupe || _fini) co_return;
  QPointer<ImageCropScreen> self(this);
  _occupe = true;
  majBoutons();
  // Rendered, encoded and written on a worker, from copies: the screen may go meanwhile.
  const QImage image = _zone->image();
  // The lower button can be used before the square has a size. A side of 1 then still gives a
  // usable scale of 800 pixels per point.
  const double cote = _zone->cote() > 0 ? _zone->cote() : 1;
  const double echelle = _zone->echelle();
  const QPointF decalage = _zone->decalage();
  const auto [chemin, erreur] = co_await rendreAuLoinRecadrage(image, cote, echelle, decalage);
  // The screen may have been destroyed during the wait, so no member can be touched before this
  // test.
  if (!self) co_return;
  if (chemin.isEmpty()) {
    _occupe = false;
    majBoutons();
    BarreMessage::montrer(this, QStringLiteral("Erreur lors du recadrage : ") + erreur);
    co_return;
  }
  // The busy flag stays set on success: the screen has answered and its buttons must not come back
  // to life.
  _fini = true;
  Q_EMIT termine(chemin);
  repondre(chemin);
}

QCoro::Task<std::optional<QString>> ImageCropScreen::ouvrir(QWidget* depuis, QString fichier) {
  // The starting widget may be the navigator itself or something inside one. With no navigator
  // there is nowhere to push the screen, and the answer is nothing.
  auto* propre = qobject_cast<Navigateur*>(depuis);
  QPointer<Navigateur> nav = propre ? propre : Navigateur::de(depuis);
  if (!nav) co_return std::nullopt;
  QPointer<ImageCropScreen> ecran = new ImageCropScreen(fichier);
  nav->push(ecran);
  const QString resultat = co_await qCoro(ecran.data(), &ImageCropScreen::termine);
  // Goes back only if the screen is still on top, since cancelling has already asked for the
  // return itself; a second one could close the page underneath.
  if (nav && ecran && nav->courant() == ecran) nav->back();
  if (resultat.isEmpty()) co_return std::nullopt;
  co_return resultat;
}
