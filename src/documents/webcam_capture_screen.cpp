/*
 * Runs the webcam page as a chain of coroutines: setup lists the cameras, start opens one and
 * installs its preview, and capturer takes the picture and answers its path. Their shared state is
 * the open camera, the selection, the loading and capture flags and the error text, and majVue
 * turns it into what is shown. The page can be closed during any wait, so each coroutine tests a
 * QPointer to the page before touching members again. The open camera is released before another
 * is opened, and on destruction.
 */
#include "documents/webcam_capture_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/taches.h"
#include "documents/elements_documents.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/theme.h"

// Keeps the preview at the camera's aspect ratio, centred in the space it is given.
class CadreApercu : public QWidget {
 public:
  explicit CadreApercu(QWidget* parent) : QWidget(parent) {}
  // Takes charge of the preview and deletes the previous one; null just empties the frame. A ratio
  // of 0 or less falls back to 4:3, which also keeps placer from dividing by zero.
  void setApercu(QWidget* apercu, double ratio) {
    delete _apercu;
    _apercu = apercu;
    _ratio = ratio > 0 ? ratio : 4.0 / 3.0;
    if (_apercu) {
      _apercu->setParent(this);
      // setParent leaves a widget hidden, even under a visible parent.
      _apercu->show();
      placer();
    }
  }
  QWidget* apercu() const { return _apercu; }

 protected:
  void resizeEvent(QResizeEvent*) override { placer(); }

 private:
  // Tries the full width first, then the full height if that is too tall. At 4:3 in 800 x 400, the
  // width would need 600 in height, so the preview becomes 533 x 400, placed at x = 133.
  void placer() {
    if (!_apercu) return;
    QSize t(width(), int(width() / _ratio));
    if (t.height() > height()) t = QSize(int(height() * _ratio), height());
    _apercu->setGeometry((width() - t.width()) / 2, (height() - t.height()) / 2, t.width(), t.height());
  }
  // Turns null by itself if the preview is destroyed elsewhere, so neither placer nor the next
  // delete meets a dangling pointer.
  QPointer<QWidget> _apercu;
  double _ratio = 4.0 / 3.0;
};

// Index 0 with a blank name gives "Webcam 1"; index 1 named "HD" gives "Webcam 2 (HD)". Trimming
// serves only the test: the name is shown as received.
QString WebcamCaptureScreen::camLabel(int index, const QString& nom) {
  const QString numero = QStringLiteral("Webcam ") + QString::number(index + 1);
  return nom.trimmed().isEmpty() ? numero : numero + QStringLiteral(" (") + nom + QLatin1Char(')');
}

WebcamCaptureScreen::WebcamCaptureScreen(QWidget* parent) : PageReponse(parent) {
  setObjectName(QStringLiteral("WebcamCaptureScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  auto barre = elementsDocuments::barre(this, QStringLiteral("Prendre une photo (webcam)"));
  _choix = new QComboBox(barre.cadre);
  _choix->setObjectName(QStringLiteral("choixWebcam"));
  _choix->setMinimumWidth(180);
  barre.ligne->addWidget(_choix);
  barre.ligne->addSpacing(8);
  connect(barre.retour, &QToolButton::clicked, this, [this] { elementsDocuments::retour(this); });
  racine->addWidget(barre.cadre);

  // majVue picks the pages of this stack by position: 0 while waiting, 1 for the error, 2 for the
  // preview. The error page must therefore be added before the preview page.
  _corps = elementsDocuments::corpsNoir(this, racine);

  auto* erreur = new QWidget(_corps);
  erreur->setObjectName(QStringLiteral("erreurWebcam"));
  auto* le = disposition::colonne(erreur, {24, 24, 24, 24}, 0);
  le->addStretch(1);
  auto* icone = new QLabel(erreur);
  icone->setPixmap(
      iconeDocument(IconeDocument::cameraBarree, [] { return QColor(255, 255, 255, 138); }).pixmap(64, 64));
  icone->setAlignment(Qt::AlignCenter);
  le->addWidget(icone);
  le->addSpacing(16);
  _messageErreur = new QLabel(erreur);
  _messageErreur->setObjectName(QStringLiteral("messageWebcam"));
  // The message can include the system's own text, which must not be interpreted as markup.
  _messageErreur->setTextFormat(Qt::PlainText);
  _messageErreur->setWordWrap(true);
  _messageErreur->setAlignment(Qt::AlignCenter);
  le->addWidget(_messageErreur);
  le->addSpacing(20);
  auto* boutons = disposition::ligne(12);
  boutons->addStretch(1);
  auto* reessayer =
      bouton::simple(QStringLiteral("Réessayer"), erreur, {}, QStringLiteral("reessayerWebcam"));
  reessayer->setIcon(iconeDocumentBlanche(IconeDocument::rafraichir));
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), erreur, {}, QStringLiteral("annulerWebcam"));
  annuler->setFlat(true);
  boutons->addWidget(reessayer);
  boutons->addWidget(annuler);
  boutons->addStretch(1);
  le->addLayout(boutons);
  le->addStretch(1);
  _corps->addWidget(erreur);

  auto* vue = new QWidget(_corps);
  auto* lv = disposition::colonne(vue, {}, 0);
  _cadre = new CadreApercu(vue);
  _cadre->setObjectName(QStringLiteral("apercuWebcam"));
  lv->addWidget(_cadre, 1);
  auto* bas = new QWidget(vue);
  auto* lb = disposition::ligne(bas, {16, 16, 16, 16});
  _capturer =
      bouton::simple(QStringLiteral("Capturer la photo"), bas, "primaire", QStringLiteral("capturerPhoto"));
  _capturer->setIcon(images::avecEcart(iconeDocumentBlanche(IconeDocument::camera), QSize(20, 20)));
  _capturer->setIconSize(QSize(20 + images::kEcartIcone, 20));
  _capturer->setMinimumHeight(44);
  lb->addWidget(_capturer, 0, Qt::AlignCenter);
  lv->addWidget(bas);
  _corps->addWidget(vue);

  connect(reessayer, &QPushButton::clicked, this, [this] { lancerTache(setup(), QStringLiteral("Webcam")); });
  connect(annuler, &QPushButton::clicked, this, [this] { elementsDocuments::retour(this); });
  connect(_capturer, &QPushButton::clicked, this,
          [this] { lancerTache(capturer(), QStringLiteral("Capture webcam")); });
  // activated comes from the user's choice, not from setCurrentIndex in majVue. Picking the camera
  // already selected does not reopen it.
  connect(_choix, &QComboBox::activated, this, [this](int i) {
    if (i != _selection) lancerTache(start(i), QStringLiteral("Webcam"));
  });
  clavier::retour(this);
  clavier::actionPrincipale(this, _capturer);
  clavier::premierFocus(this, _capturer);
  majVue();
  // Comes last because a QCoro task runs at once up to its first suspension: setup already calls
  // majVue, which needs all the widgets.
  lancerTache(setup(), QStringLiteral("Webcam"));
}

WebcamCaptureScreen::~WebcamCaptureScreen() {
  if (auto camera = std::move(_ouverte)) {
    // The camera is a parameter rather than a capture, so the coroutine's own frame keeps it alive
    // until the release ends, after the page and this lambda are gone.
    auto liberer = [](std::shared_ptr<ControleurCamera> c) -> QCoro::Task<> { co_await c->liberer(); };
    lancerTache(liberer(camera), QStringLiteral("Webcam"));
  }
}

// Also run by the retry button: it lists the cameras afresh and starts again from the first.
QCoro::Task<> WebcamCaptureScreen::setup() {
  QPointer<WebcamCaptureScreen> self(this);
  _chargement = true;
  majVue();
  try {
    auto cameras = co_await ServiceCamera::instance().cameras();
    if (!self) co_return;
    if (cameras.isEmpty()) {
      _erreur = QStringLiteral("Aucune webcam détectée sur cet appareil.");
      _chargement = false;
      majVue();
      co_return;
    }
    _cameras = cameras;
    co_await start(0);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _erreur = QStringLiteral("Webcam indisponible sur cette plateforme : ") + QString::fromUtf8(e.what());
    _chargement = false;
    majVue();
  }
}

// Opens the camera at that index in place of the current one. A failed initialisation ends up in
// _erreur instead of being thrown.
QCoro::Task<> WebcamCaptureScreen::start(int index) {
  QPointer<WebcamCaptureScreen> self(this);
  _chargement = true;
  _erreur.clear();
  majVue();
  // Moved out before the wait, so that majVue and capturer no longer find a camera that is being
  // released.
  if (auto ancienne = std::move(_ouverte)) {
    // The preview goes before the camera it shows.
    _cadre->setApercu(nullptr, 0);
    co_await ancienne->liberer();
    if (!self) co_return;
  }
  auto nouvelle = ServiceCamera::instance().creer(_cameras.value(index));
  // co_await is not allowed inside a catch block, so the text is kept here and the release is done
  // after it. Non-empty means failure, hence the replacement for an empty message.
  QString echec;
  try {
    co_await nouvelle->initialiser();
  } catch (const std::exception& e) {
    echec = QString::fromUtf8(e.what());
    if (echec.isEmpty()) echec = QStringLiteral("erreur inconnue");
  }
  if (!echec.isEmpty()) {
    co_await nouvelle->liberer();
    if (!self) co_return;
    const QString texte = echec;
    _erreur = QStringLiteral("Initialisation de la webcam échouée : ") + texte;
    _chargement = false;
    majVue();
    co_return;
  }
  // Closed meanwhile: nobody will release it later.
  if (!self) {
    co_await nouvelle->liberer();
    co_return;
  }
  _ouverte = nouvelle;
  // Changed only on success: if camera 1 fails while 0 was selected, majVue puts the box back on
  // 0.
  _selection = index;
  _cadre->setApercu(nouvelle->apercu(_cadre), nouvelle->ratio());
  _chargement = false;
  majVue();
}

QCoro::Task<> WebcamCaptureScreen::capturer() {
  // _capture refuses a second picture while one is being taken.
  if (!_ouverte || !_ouverte->initialise() || _capture) co_return;
  QPointer<WebcamCaptureScreen> self(this);
  // A copy of the pointer, so the controller outlives the wait even if the page is closed and
  // drops its own.
  auto camera = _ouverte;
  _capture = true;
  majVue();
  try {
    const QString chemin = co_await camera->prendrePhoto();
    if (!self) co_return;
    // _capture stays true, so the button remains disabled once the path has been answered.
    repondre(chemin);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _capture = false;
    majVue();
    BarreMessage::montrer(this, QStringLiteral("Capture échouée : ") + QString::fromUtf8(e.what()), 4000,
                          theme::kRougeErreur);
  }
}

void WebcamCaptureScreen::majVue() {
  // Filling the box and setting its index would emit change signals as if a choice had been made.
  _choix->blockSignals(true);
  if (_choix->count() != _cameras.size()) {
    _choix->clear();
    for (int i = 0; i < _cameras.size(); ++i) _choix->addItem(camLabel(i, _cameras[i].nom));
  }
  _choix->setCurrentIndex(_selection);
  _choix->blockSignals(false);
  _choix->setVisible(_cameras.size() > 1);
  _choix->setEnabled(!_chargement);
  // The error wins over the waiting page; start clears it before each new attempt.
  if (!_erreur.isEmpty()) {
    _messageErreur->setText(_erreur);
    _corps->setCurrentIndex(1);
  } else if (_chargement || !_ouverte || !_ouverte->initialise()) {
    _corps->setCurrentIndex(0);
  } else {
    _corps->setCurrentIndex(2);
  }
  _capturer->setEnabled(!_capture);
  _capturer->setText(_capture ? QStringLiteral("Capture...") : QStringLiteral("Capturer la photo"));
  Q_EMIT etatChange();
}
