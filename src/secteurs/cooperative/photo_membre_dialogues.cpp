#include "secteurs/cooperative/photo_membre_dialogues.h"

#include "core/erreur.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/icones_documents.h"
#include "documents/selecteur_image.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/photos_membres.h"
#include "ui/attente_page.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace photoMembreDialogues {
namespace {
// Allocated in device pixels but painted in logical ones: a diameter of 40 at ratio 2 gives 80 by
// 80 pixels, still addressed as 0 to 40. The fill is needed because a new QPixmap holds undefined
// pixels, which would show outside the circle.
QPixmap nouveauDisque(int diametre) {
  const qreal dpr = qApp->devicePixelRatio();
  QPixmap px(QSize(diametre, diametre) * dpr);
  px.setDevicePixelRatio(dpr);
  px.fill(Qt::transparent);
  return px;
}
}  // namespace
}  // namespace photoMembreDialogues

namespace photoMembre {

// The screen is held by QPointer because it may be destroyed during a wait; it is tested again
// before each later use.
QCoro::Task<QString> choisirSource(QPointer<QWidget> ecran) {
  if (!ecran) co_return {};
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("sourcePhoto"));
  d->setWindowTitle(QStringLiteral("Photo du membre"));
  auto* col = disposition::colonne(d, {20, 16, 20, 16});
  auto* titre = libelle::simple(QStringLiteral("Photo du membre"), d, "titre");
  col->addWidget(titre);
  col->addWidget(new QLabel(QStringLiteral("Choisissez la source"), d));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  // Lives in the coroutine's frame, so the click handlers may hold it by reference while the
  // dialog is awaited. It is set before accept(), hence already known when the wait ends.
  int source = 0;
  for (const auto& [texte, nom, icone, code] :
       {std::tuple{"Galerie", "galerie", IconeDocument::galerie, 1},
        std::tuple{"Appareil photo", "appareilPhoto", IconeDocument::camera, 2}}) {
    auto* b =
        new QPushButton(iconeDocument(icone, [] { return theme::accent(); }), QString::fromUtf8(texte), d);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("role", "secondaire");
    QObject::connect(b, &QPushButton::clicked, d, [d, &source, code] {
      source = code;
      d->accept();
    });
    boutons->addWidget(b);
  }
  col->addLayout(boutons);
  const int code = co_await dialogueDate::attendre(d);
  if (code != QDialog::Accepted || !ecran) co_return {};
  if (source == 1) co_return co_await selecteurImage::choisir(ecran->window());
  // An answer that holds no text converts to an empty string, which callers read as no photo
  // chosen.
  const QVariant r = co_await attentePage::pousserEtAttendreReponse(Navigateur::de(ecran),
                                                                    QStringLiteral("WebcamCaptureScreen"));
  co_return r.toString();
}

QPixmap disquePhoto(const QString& chemin, int diametre) {
  if (chemin.isEmpty()) return {};
  QImageReader lecteur(chemin);
  // Read by content: a photo replaced under its old name may be of another type.
  lecteur.setDecideFormatFromContent(true);
  // Applies the orientation stored in the file, so a photo taken with the camera turned is drawn
  // upright.
  lecteur.setAutoTransform(true);
  const QImage image = lecteur.read();
  if (image.isNull()) return {};
  QPixmap px = photoMembreDialogues::nouveauDisque(diametre);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath cercle;
  cercle.addEllipse(QRectF(0, 0, diametre, diametre));
  p.setClipPath(cercle);
  // Scales until the shorter side fills the disc, then takes the centre. A 1600 by 800 photo for a
  // disc of 80 device pixels becomes 160 by 80, and source starts at x = 40, cutting 40 pixels
  // from either side.
  const QImage couverte = image.scaled(QSize(diametre, diametre) * px.devicePixelRatio(),
                                       Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const QRectF source((couverte.width() - diametre * px.devicePixelRatio()) / 2,
                      (couverte.height() - diametre * px.devicePixelRatio()) / 2,
                      diametre * px.devicePixelRatio(), diametre * px.devicePixelRatio());
  p.drawImage(QRectF(0, 0, diametre, diametre), couverte, source);
  return px;
}

QPixmap avatarMembre(const Row& membre, int diametre) {
  const QVariant nomImage = membre.value(QStringLiteral("image_name"));
  if (photos_membres::nomPhotoSur(nomImage)) {
    QString chemin;
    // cheminPhoto throws when the photo folder can't be reached. Caught here, it leaves chemin
    // empty, disquePhoto returns null, and the card still gets its initial.
    try {
      chemin = photos_membres::cheminPhoto(nomImage);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Photo du membre non trouvée : ") + texteErreur(e);
    }
    const QPixmap photo = disquePhoto(chemin, diametre);
    if (!photo.isNull()) return photo;
  }
  QPixmap px = photoMembreDialogues::nouveauDisque(diametre);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const bool effectif = membre.value(QStringLiteral("type_membre")).toString() == QLatin1String("Effectif");
  p.setBrush(effectif ? theme::kVertSucces : QColor(0x15, 0x65, 0xC0));
  p.drawEllipse(QRectF(0, 0, diametre, diametre));
  const QString nom = membre.value(QStringLiteral("nom")).toString().trimmed();
  QFont f = qApp->font();
  f.setBold(true);
  // Multiplied before the integer division: a diameter of 42 gives 84 / 5 = 16, where 2 / 5 first
  // would give 0.
  f.setPixelSize(diametre * 2 / 5);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, diametre, diametre), Qt::AlignCenter,
             nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper());
  return px;
}

QPixmap personneGrise(int cote) {
  QPixmap px = photoMembreDialogues::nouveauDisque(cote);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x9E, 0x9E, 0x9E));
  const qreal c = cote;
  p.drawEllipse(QRectF(c * 0.32, c * 0.12, c * 0.36, c * 0.36));
  // Angles count sixteenths of a degree, so this is the upper half of the ellipse. For a side of
  // 100 the ellipse spans 55 to 125, but the drawn half stops at 90, inside the box.
  p.drawChord(QRectF(c * 0.14, c * 0.55, c * 0.72, c * 0.7), 0, 180 * 16);
  return px;
}

}  // namespace photoMembre

ImageCliquable::ImageCliquable(const QPixmap& image, std::function<void()> clic, QWidget* parent)
    : QWidget(parent), _image(image), _clic(std::move(clic)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(sizeHint());
}

// The widget keeps the fixed size taken from its first picture, so a new one should have the same
// logical size.
void ImageCliquable::setImage(const QPixmap& image) {
  _image = image;
  update();
}

QSize ImageCliquable::sizeHint() const { return _image.deviceIndependentSize().toSize(); }

void ImageCliquable::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawPixmap(0, 0, _image);
  if (hasFocus()) {
    // A pen 2 wide on an outline inset by 1 keeps the whole ring inside the widget.
    p.setPen(QPen(theme::couleurs().anneau, 2));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

// Taken here, so the release comes back here rather than to the card around it.
void ImageCliquable::mousePressEvent(QMouseEvent* e) { e->accept(); }

// Releasing outside the picture cancels the click. The callback is tested because calling an empty
// std::function throws.
void ImageCliquable::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _clic) _clic();
}

void ImageCliquable::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && _clic)
    _clic();
  else
    QWidget::keyPressEvent(e);
}
