/*
 * Draws a round photo with a camera badge and lets the user replace it from a file or the webcam.
 * The values from the form and the picked file meet in chargerPhoto(), which asks source() which
 * one wins and loads it, at once for a file and through a coroutine for an address. Both ways of
 * picking compress the picture, then end in choisir(), which reloads the circle and calls the form
 * back. _photoDe and _enCours tie a download to the request that is still current.
 */
#include "documents/photo_picker_avatar.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/taches.h"
#include "documents/icones_documents.h"
#include "documents/photo_service.h"
#include "documents/selecteur_image.h"
#include "ui/attente_page.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// The text "no" counts as no photo, like an empty path. A directory or a file that has since gone
// is refused too.
bool fichierPresentAvatar(const QString& chemin) {
  if (chemin.isEmpty() || chemin == QLatin1String("no")) return false;
  return QFileInfo(chemin).isFile();
}

// One entry of the sheet: its icon, then its title over its subtitle, left-aligned.
QPushButton* entreeFeuilleAvatar(QDialog* d, const char* nom, IconeDocument icone, const QString& titre,
                                 const QString& sousTitre) {
  auto* b = new QPushButton(d);
  b->setObjectName(QString::fromLatin1(nom));
  b->setProperty("role", "discret");
  b->setAccessibleName(titre);
  b->setMinimumHeight(60);
  auto* ligne = disposition::ligne(b, {12, 6, 12, 6}, 16);
  auto* i = new QLabel(b);
  i->setPixmap(iconeDocument(icone, [] { return theme::accent(); }).pixmap(28, 28));
  ligne->addWidget(i);
  auto* textes = disposition::colonne(2);
  auto* t = new QLabel(titre, b);
  police::gras(t);
  textes->addWidget(t);
  if (!sousTitre.isEmpty()) {
    auto* st = new QLabel(sousTitre, b);
    st->setProperty("role", "discret");
    textes->addWidget(st);
  }
  ligne->addLayout(textes, 1);
  // The labels cover the button; letting the mouse through them makes a click on the text press
  // the entry.
  for (auto* l : b->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}
}  // namespace

PhotoPickerAvatar::PhotoPickerAvatar(const QString& photoUrl, const QString& photoPath,
                                     const QString& initials, double radius, SurChoix onPicked,
                                     QWidget* parent)
    : QWidget(parent), _rayon(radius), _surChoix(std::move(onPicked)) {
  setObjectName(QStringLiteral("PhotoPickerAvatar"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Changer la photo"));
  setAccessibleName(QStringLiteral("Photo"));
  // sizeHint() reads _rayon, which the initializer list has already set.
  setFixedSize(sizeHint());
  setParametres(photoUrl, photoPath, initials);
}

// Leaves 2 pixels around the circle for the focus ring and the badge: a radius of 40 gives 80 + 4
// = 84.
QSize PhotoPickerAvatar::sizeHint() const {
  const int d = int(std::ceil(2 * _rayon)) + 4;
  return {d, d};
}

void PhotoPickerAvatar::setParametres(const QString& photoUrl, const QString& photoPath,
                                      const QString& initials) {
  _url = photoUrl;
  _chemin = photoPath;
  _initiales = initials;
  chargerPhoto();
}

// The local path is looked up on disk at each call, so the answer can change when the file appears
// or goes.
PhotoPickerAvatar::Source PhotoPickerAvatar::source() const {
  if (!_choisi.isEmpty()) return Source::choisie;
  if (!_url.isEmpty()) return Source::adresse;
  if (fichierPresentAvatar(_chemin)) return Source::fichier;
  return Source::initiales;
}

QString PhotoPickerAvatar::initialesAffichees() const {
  return _initiales.isEmpty() ? QStringLiteral("?") : _initiales;
}

// The address is taken by value because the coroutine outlives the caller's string, and self tells
// after the wait whether the widget still exists.
QCoro::Task<> PhotoPickerAvatar::telechargerAdresse(QString de) {
  QPointer<PhotoPickerAvatar> self(this);
  const QByteArray octets = co_await PhotoService::telechargerPhoto(de);
  // Only the answer for what is still asked: a later address or pick wins.
  if (!self || de != _photoDe || !_enCours) co_return;
  _enCours = false;
  // A failed address leaves the circle empty: no initials in its place.
  _photo = QImage::fromData(octets);
  update();
  Q_EMIT photoChange();
}

void PhotoPickerAvatar::chargerPhoto() {
  const Source s = source();
  const QString de = s == Source::choisie   ? _choisi
                     : s == Source::adresse ? _url
                     : s == Source::fichier ? _chemin
                                            : QString();
  // Same origin, already loaded or on its way: nothing to do. A local picture that could not be
  // read leaves _photo null, so the next call tries it again.
  if (de == _photoDe && (!_photo.isNull() || _enCours)) return;
  _photoDe = de;
  _photo = {};
  // This abandons a running download without stopping it; its late answer no longer passes the
  // test in telechargerAdresse(). Going from address A to B and back to A, the first answer for A
  // is taken and the second is dropped, _enCours being false by then.
  _enCours = false;
  if (s == Source::adresse) {
    // Set before the task is created: the coroutine starts at once, and an address refused by
    // PhotoService can come back without any wait. Its empty answer would be ignored if _enCours
    // were still false.
    _enCours = true;
    lancerTache(telechargerAdresse(de), QStringLiteral("Photo du titulaire"));
  } else if (!de.isEmpty()) {
    _photo = QImage(de);
  }
  update();
  Q_EMIT photoChange();
}

void PhotoPickerAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF cercle(2, 2, 2 * _rayon, 2 * _rayon);
  QPainterPath rond;
  rond.addEllipse(cercle);
  p.fillPath(rond, QColor(0xE8, 0xEE, 0xFB));
  if (!_photo.isNull()) {
    p.save();
    p.setClipPath(rond);
    // Fills the circle and keeps the proportions: a 600 x 300 picture in an 80 pixel circle
    // becomes 160 x 80, centred, and the clip cuts 40 pixels off each side.
    const QSizeF t = QSizeF(_photo.size()).scaled(cercle.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(cercle.center() - QPointF(t.width() / 2, t.height() / 2), t), _photo);
    p.restore();
  } else if (source() == Source::initiales || source() == Source::fichier) {
    // A local file gets here when it exists but cannot be decoded. The letters follow the radius
    // with a floor of 8 pixels: 40 gives 22, while 10 would give 5 and takes 8.
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(8, int(0.55 * _rayon)));
    p.setFont(f);
    p.setPen(theme::kBleuMarque);
    p.drawText(cercle, Qt::AlignCenter, initialesAffichees());
  }
  // The badge: a camera on a dark blue disc with a white ring, in the lower right corner.
  const double cote = 16 + 2 * 5 + 2 * 2;
  // The badge reaches 2 pixels past the circle, just to the widget's edge: with a radius of 40 the
  // circle spans 2 to 82 and the badge 54 to 84.
  const QRectF badge(cercle.right() - cote + 2, cercle.bottom() - cote + 2, cote, cote);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(theme::kBleuMarque);
  // Drawn one pixel inside, so that the 2 pixel ring is not cut off at the widget's edge.
  p.drawEllipse(badge.adjusted(1, 1, -1, -1));
  p.save();
  p.translate(badge.center() - QPointF(8, 8));
  dessinerIconeDocument(IconeDocument::camera, p, QSizeF(16, 16), Qt::white);
  p.restore();
  if (hasFocus()) {
    p.setPen(QPen(theme::couleurs().anneau, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(cercle.adjusted(-1, -1, 1, 1));
  }
}

void PhotoPickerAvatar::mouseReleaseEvent(QMouseEvent* e) {
  // Releasing outside the widget cancels the click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) showSource();
}

void PhotoPickerAvatar::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    showSource();
    return;
  }
  // Other keys go to the base class, so that the parent can still receive them.
  QWidget::keyPressEvent(e);
}

void PhotoPickerAvatar::showSource() {
  // The dialog belongs to the window and may outlive this widget, so its buttons go through a
  // guarded pointer.
  QPointer<PhotoPickerAvatar> self(this);
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("feuillePhoto"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setProperty("role", "feuille");
  d->setWindowTitle(QStringLiteral("Photo"));
  auto* col = disposition::colonne(d, {16, 16, 16, 16}, 6);
  auto* webcam = entreeFeuilleAvatar(d, "entreeWebcam", IconeDocument::video, QStringLiteral("Webcam"),
                                     QStringLiteral("Ouvrir la webcam et capturer la photo"));
  auto* fichier = entreeFeuilleAvatar(d, "entreeFichier", IconeDocument::galerie,
                                      QStringLiteral("Fichier image"), QString());
  col->addWidget(webcam);
  col->addWidget(fichier);
  connect(webcam, &QPushButton::clicked, d, [d, self] {
    // Closing only schedules the deletion, so the rest of the handler still runs with its captures
    // intact.
    d->close();
    if (self) lancerTache(self->pickWebcam(), QStringLiteral("Photo par webcam"));
  });
  connect(fichier, &QPushButton::clicked, d, [d, self] {
    d->close();
    if (self) lancerTache(self->pick(), QStringLiteral("Photo par fichier"));
  });
  if (QWidget* f = window()) {
    d->setMinimumWidth(std::min(480, f->width()));
    // The size must be settled before the position is worked out from it: a 480 wide sheet in a
    // 1000 wide window starts at 260, its bottom on the window's bottom.
    d->adjustSize();
    const QPoint bas = f->mapToGlobal(QPoint((f->width() - d->width()) / 2, f->height() - d->height()));
    d->move(bas);
  }
  poserVoile(d);
  d->open();
  webcam->setFocus();
}

// The circle is updated before the form is told, so a callback that reads source() or
// fichierChoisi() finds the new picture.
void PhotoPickerAvatar::choisir(const QString& fichier) {
  _choisi = fichier;
  chargerPhoto();
  if (_surChoix) _surChoix(fichier);
}

QCoro::Task<> PhotoPickerAvatar::pick() {
  QPointer<PhotoPickerAvatar> self(this);
  const QString choisi = co_await selecteurImage::choisir(this);
  // An empty path means the user gave up: the present photo stays and the form is not called. The
  // widget is checked again after the compression, which is a second wait.
  if (!self || choisi.isEmpty()) co_return;
  const QString compresse = co_await PhotoService::compressFile(choisi);
  if (!self) co_return;
  choisir(compresse);
}

QCoro::Task<> PhotoPickerAvatar::pickWebcam() {
  QPointer<PhotoPickerAvatar> self(this);
  const QVariant r = co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this),
                                                                    QStringLiteral("WebcamCaptureScreen"));
  // A page left without an answer gives an empty string here, treated as a cancelled choice.
  const QString chemin = r.toString();
  if (!self || chemin.isEmpty()) co_return;
  const QString compresse = co_await PhotoService::compressFile(chemin);
  if (!self) co_return;
  choisir(compresse);
}
