/*
 * Drives WebcamCaptureScreen inside a real Navigateur and checks its labels, its error texts and
 * when it lets go of the camera. A test installs a FausseCamera, opens the page with ouvrir(),
 * waits with attendreQue() until loading ends, then cancels, goes back or takes the picture. The
 * page's answer comes through a coroutine into a shared optional, while the fake's journal and its
 * count of open cameras show what the page did to the device. The fake has to be installed before
 * the page opens.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "documents/pages_documents.h"
#include "documents/webcam_capture_screen.h"
#include "outils_documents.h"
#include "ui/attente_page.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"

namespace {

// The parameters are taken by value so that the coroutine's own frame keeps them while it is
// suspended. `r` stays empty until the page answers.
QCoro::Task<> attendreReponseWebcam(QPointer<Navigateur> nav, std::shared_ptr<std::optional<QVariant>> r) {
  *r = co_await attentePage::pousserEtAttendreReponse(nav, QStringLiteral("WebcamCaptureScreen"));
}

class Webcam : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    enregistrerPagesDocuments();
    photo = QDir(dossier()).filePath(QStringLiteral("photo.png"));
    QImage i(640, 480, QImage::Format_RGB32);
    i.fill(QColor(0x2E, 0x7D, 0x32));
    i.save(photo);
    nav.resize(800, 600);
    // A blank page at the bottom of the stack gives nav.back() something to return to.
    nav.push(new QWidget);
    nav.show();
  }
  void TearDown() override {
    // The service instance outlives a test: without this reset the next one would start with this
    // test's fake.
    ServiceCamera::setInstance(nullptr);
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  std::shared_ptr<FausseCamera> installer(FausseCamera::Reglage r) {
    r.photo = photo;
    auto c = std::make_shared<FausseCamera>(r);
    ServiceCamera::setInstance(c);
    return c;
  }
  WebcamCaptureScreen* ouvrir(std::shared_ptr<std::optional<QVariant>> r) {
    // A QCoro task starts running at once, so the page is already pushed when the next line asks
    // for the current one. The cast gives null if another page is on top.
    taches.push_back(attendreReponseWebcam(&nav, r));
    return qobject_cast<WebcamCaptureScreen*>(nav.courant());
  }
  Navigateur nav;
  QString photo;
  std::vector<QCoro::Task<>> taches;
};

// The index counts from 0 and the label from 1. A name that is empty or only spaces leaves out the
// brackets: index 1 with three spaces gives "Webcam 2".
TEST_F(Webcam, LibelleDesCameras) {
  EXPECT_EQ(WebcamCaptureScreen::camLabel(0, QStringLiteral("Integrated Camera")),
            QStringLiteral("Webcam 1 (Integrated Camera)"));
  EXPECT_EQ(WebcamCaptureScreen::camLabel(1, QStringLiteral("   ")), QStringLiteral("Webcam 2"));
  EXPECT_EQ(WebcamCaptureScreen::camLabel(2, QString()), QStringLiteral("Webcam 3"));
}

TEST_F(Webcam, MessagesDErreurParCas) {
  const struct {
    const char* nom;
    FausseCamera::Reglage reglage;
    QString message;
  } cas[] = {
      {"aucune", FausseCamera::reglage({}), QStringLiteral("Aucune webcam détectée sur cet appareil.")},
      {"service", FausseCamera::reglage({}, QStringLiteral("pilote absent")),
       QStringLiteral("Webcam indisponible sur cette plateforme : pilote absent")},
      {"init",
       FausseCamera::reglage({{QStringLiteral("a"), QStringLiteral("HD")}}, {}, QStringLiteral("occupée")),
       QStringLiteral("Initialisation de la webcam échouée : occupée")},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto camera = installer(c.reglage);
    auto r = std::make_shared<std::optional<QVariant>>();
    auto* e = ouvrir(r);
    ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
    EXPECT_EQ(e->erreur(), c.message);
    EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("messageWebcam"))->text(), c.message);
    EXPECT_EQ(camera->ouvertes(), 0);  // a camera that failed is released
    // Only this case is captured, in both themes. The light theme is then put back so that the
    // next cases run in it.
    if (QString::fromLatin1(c.nom) == QLatin1String("aucune")) {
      for (bool sombre : {false, true}) {
        theme::appliquer(sombre);
        epuiserEvenements();
        capturerDocuments(nav, QStringLiteral("webcam_aucune"));
      }
      theme::appliquer(false);
    }
    e->findChild<QPushButton*>(QStringLiteral("annulerWebcam"))->click();
    libererPages();
    // Two levels are checked: the optional being filled means that the page answered, and the
    // invalid QVariant inside it means that it answered without a photo.
    ASSERT_TRUE(attendreQue([&] { return r->has_value(); }));
    EXPECT_FALSE(r->value().isValid());
  }
}

TEST_F(Webcam, ChoixSeulementAvecDeuxCamerasEtLibereAvantDOuvrir) {
  auto une = installer(FausseCamera::reglage({{QStringLiteral("a"), QStringLiteral("Integrated Camera")}}));
  auto r = std::make_shared<std::optional<QVariant>>();
  auto* e = ouvrir(r);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_FALSE(e->choix()->isVisibleTo(e));
  nav.back();
  libererPages();
  // `une` still points to the first fake, so its count can be read after the page is gone and
  // before a second fake replaces it.
  ASSERT_TRUE(attendreQue([&] { return une->ouvertes() == 0; }));

  auto deux = installer(FausseCamera::reglage({{QStringLiteral("a"), QStringLiteral("Integrated Camera")},
                                               {QStringLiteral("b"), QStringLiteral(" ")}}));
  e = ouvrir(r);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  ASSERT_TRUE(e->choix()->isVisibleTo(e));
  EXPECT_EQ(e->choix()->count(), 2);
  EXPECT_EQ(e->choix()->itemText(0), QStringLiteral("Webcam 1 (Integrated Camera)"));
  EXPECT_EQ(e->choix()->itemText(1), QStringLiteral("Webcam 2"));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("webcam_apercu"));
  }
  // Emitted by hand because QComboBox sends activated() for a user's choice, not when code sets
  // the index.
  e->choix()->activated(1);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && e->selection() == 1; }));
  // The order matters here: "libere a" comes before "ouvre b", so the two cameras are not held at
  // the same time.
  EXPECT_EQ(deux->journal(), (QStringList{QStringLiteral("ouvre a"), QStringLiteral("initialise a"),
                                          QStringLiteral("libere a"), QStringLiteral("ouvre b"),
                                          QStringLiteral("initialise b")}));
  EXPECT_EQ(deux->ouvertes(), 1);
  // Choosing the open camera does nothing.
  e->choix()->activated(1);
  epuiserEvenements();
  // Still the five entries from above: releasing or reopening b would have added more.
  EXPECT_EQ(deux->journal().size(), 5);
  nav.back();
  libererPages();
  EXPECT_TRUE(attendreQue([&] { return deux->ouvertes() == 0; }));
}

TEST_F(Webcam, QuitterPendantLOuvertureNeLaisseAucuneCamera) {
  auto camera =
      installer(FausseCamera::reglage({{QStringLiteral("a"), QStringLiteral("HD")}}, {}, {}, 0, 150));
  auto r = std::make_shared<std::optional<QVariant>>();
  auto* e = ouvrir(r);
  // The page must still be loading here, otherwise the test would only cover leaving with a camera
  // already open.
  ASSERT_TRUE(e->chargement());
  epuiserEvenements();
  nav.back();
  libererPages();
  ASSERT_TRUE(attendreQue([&] { return r->has_value(); }));
  EXPECT_FALSE(r->value().isValid());
  // A count of 0 alone proves nothing, as it is also 0 before the camera opens. The journal entry
  // shows that it was opened and then released.
  ASSERT_TRUE(attendreQue(
      [&] { return camera->ouvertes() == 0 && camera->journal().contains(QStringLiteral("libere a")); }));
  EXPECT_EQ(camera->ouvertes(), 0);
  EXPECT_TRUE(camera->journal().contains(QStringLiteral("libere a")));
}

TEST_F(Webcam, UneCaptureRateeLaisseEssayerEncore) {
  auto camera = installer(FausseCamera::reglage({{QStringLiteral("a"), QStringLiteral("HD")}}, {}, {}, 1));
  auto r = std::make_shared<std::optional<QVariant>>();
  auto* e = ouvrir(r);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  auto* bouton = e->findChild<QPushButton*>(QStringLiteral("capturerPhoto"));
  ASSERT_TRUE(bouton->isVisibleTo(e));
  bouton->click();
  ASSERT_TRUE(attendreQue([&] { return !e->capture(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Capture échouée : capteur occupé"));
  EXPECT_TRUE(bouton->isEnabled());
  EXPECT_EQ(bouton->text(), QStringLiteral("Capturer la photo"));
  QTest::keyClick(e, Qt::Key_Return);  // Enter takes the picture too
  libererPages();
  ASSERT_TRUE(attendreQue([&] { return r->has_value(); }));
  EXPECT_EQ(r->value().toString(), photo);
  // One entry for the failed attempt and one for the picture that was returned.
  EXPECT_EQ(camera->journal().count(QStringLiteral("photo a")), 2);
  EXPECT_TRUE(attendreQue([&] { return camera->ouvertes() == 0; }));
}

// No fake is installed, so the result depends on the machine: it must have no webcam that the
// service can list.
TEST_F(Webcam, LeVraiServiceNeTrouveAucuneCameraIci) {
  auto r = std::make_shared<std::optional<QVariant>>();
  auto* e = ouvrir(r);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_EQ(e->erreur(), QStringLiteral("Aucune webcam détectée sur cet appareil."));
}

}  // namespace
