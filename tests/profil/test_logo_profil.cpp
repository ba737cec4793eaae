#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "core/preferences_store.h"
#include "documents/image_crop_screen.h"
#include "profil/en_tete_profil.h"
#include "profil/logo_profil.h"
#include "profil/profile_screen.h"
#include "profil_fixture.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/avis.h"

namespace {

const QString kUpload = QStringLiteral("/meruva/mob/upload_logo.php");

QByteArray octetsImage(const char* format, QColor couleur = QColor(0x2E, 0x7D, 0x32)) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(couleur);
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, format);
  return octets;
}

class LogoDuProfil : public TestProfil {
 protected:
  void SetUp() override {
    TestProfil::SetUp();
    connecter();
    photo = QDir(dossier()).filePath(QStringLiteral("photo.png"));
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(photo);
    ProfileScreen::setChoixImage([this](QWidget*) { return photo; });
    // The crop screen as the user leaves it: framed, then "Valider".
    ProfileScreen::setRecadrage([](QWidget*, QString fichier) -> QCoro::Task<std::optional<QString>> {
      const QImage rendu = ImageCropScreen::rendre(QImage(fichier), 400, 1, {});
      const QString sortie = QDir::temp().filePath(QStringLiteral("crop_essai_profil.png"));
      rendu.save(sortie);
      co_return sortie;
    });
  }
  void ecrire(const QString& nom, const QByteArray& octets) {
    QFile f(QDir(img()).filePath(nom));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
  }
  QStringList fichiers() const { return QDir(img()).entryList(QDir::Files, QDir::Name); }
  // Runs a header action and waits for its end.
  void action(const std::function<void()>& f) {
    QSignalSpy fin(ecran, &ProfileScreen::logoTermine);
    f();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 60000));
  }
  void menu(const QString& nom) {
    action([&] { ecran->findChild<QAction*>(nom)->trigger(); });
  }
  void repondre(const QString& nom) {
    EXPECT_TRUE(attendreQue([&] { return dialogue(nom) != nullptr; }));
    QDialog* d = dialogue(nom);
    ASSERT_NE(d, nullptr);
    cliquer(d, nom + QStringLiteral("_accepter"));
  }
  QString photo;
};

TEST_F(LogoDuProfil, ChoisirRecadrerEnvoyerRemplaceToutesLesCopies) {
  ecrire(QStringLiteral("logo.jpg"), octetsImage("JPG"));
  ecrire(QStringLiteral("Logo.PNG"), octetsImage("PNG"));
  ouvrir();
  EXPECT_TRUE(ecran->enTete()->aLogo());
  capturer(QStringLiteral("en_tete_logo"), ecran->enTete());
  action([&] { cliquer(ecran, QStringLiteral("lienModifierLogo")); });
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.png")});
  const QImage logo(QDir(img()).filePath(QStringLiteral("logo.png")));
  EXPECT_EQ(logo.size(), QSize(800, 800));
  EXPECT_EQ(logo.pixelColor(400, 10).alpha(), 0);  // a wide picture leaves bands
  EXPECT_EQ(logo.pixelColor(400, 400), QColor(Qt::red));
  ASSERT_EQ(serveurEssai().requetesRecues(kUpload).size(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(kUpload).first().champ(QStringLiteral("ext")),
            QStringLiteral("png"));
  EXPECT_TRUE(
      PreferencesStore::instance().texte(QStringLiteral("logo")).endsWith(idm + QStringLiteral(".png")));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("logo_pending")));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Logo mis à jour."));

  // What the server keeps is what the menu downloads.
  QFile::remove(QDir(img()).filePath(QStringLiteral("logo.png")));
  menu(QStringLiteral("menuTelechargerLogo"));
  EXPECT_EQ(QImage(QDir(img()).filePath(QStringLiteral("logo.png"))).size(), QSize(800, 800));
}

TEST_F(LogoDuProfil, EnvoiEchoueEnAttentePuisRenvoye) {
  PreferencesStore::instance().remove(QStringLiteral("idm"));  // no firm: nothing can be sent
  ouvrir();
  action([&] { cliquer(ecran, QStringLiteral("badgeLogo")); });
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.png")});
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("logo_pending")), QStringLiteral("oui"));
  EXPECT_TRUE(
      Avis::dernier().startsWith(QStringLiteral("Logo enregistré sur l'appareil. Envoi en ligne échoué")));
  auto* pilule = ecran->findChild<QPushButton*>(QStringLiteral("piluleEnvoyerLogo"));
  EXPECT_TRUE(pilule->isVisible());
  capturer(QStringLiteral("en_tete_attente"), ecran->enTete());

  // The pending flag survives a new opening; the server refuses once, then takes it.
  PreferencesStore::instance().setString(QStringLiteral("idm"), idm);
  ouvrir();
  serveurEssai().setComportement(kUpload, {0, 500, "panne", "text/plain", 1});
  action([&] { cliquer(ecran, QStringLiteral("piluleEnvoyerLogo")); });
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Envoi impossible — vérifiez votre connexion, puis réessayez."));
  EXPECT_TRUE(ecran->logoEnAttente());
  action([&] { cliquer(ecran, QStringLiteral("piluleEnvoyerLogo")); });
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Logo envoyé en ligne."));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("logo_pending")));
  EXPECT_FALSE(ecran->findChild<QPushButton*>(QStringLiteral("piluleEnvoyerLogo"))->isVisible());
}

TEST_F(LogoDuProfil, AnnulerLeRecadrageNeChangeRien) {
  ProfileScreen::setRecadrage(
      [](QWidget*, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
  ecrire(QStringLiteral("logo.jpg"), octetsImage("JPG"));
  ouvrir();
  QSignalSpy fin(ecran, &ProfileScreen::logoTermine);
  cliquer(ecran, QStringLiteral("lienModifierLogo"));
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_FALSE(ecran->logoOccupe());
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.jpg")});
  EXPECT_TRUE(serveurEssai().requetesRecues(kUpload).isEmpty());
}

TEST_F(LogoDuProfil, TelechargementSelonLExtensionEtLesErreurs) {
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    b.execute(QStringLiteral("INSERT INTO logos_essai (fichier, idm, octets) VALUES (?, ?, ?)"),
              {QStringLiteral("marque.JPEG"), idm, octetsImage("JPG")});
  });
  ecrire(QStringLiteral("logo.png"), octetsImage("PNG", Qt::blue));
  ouvrir();
  auto& p = PreferencesStore::instance();
  const QString base = _serveurEssai->adresse() + QStringLiteral("/meruva/logos/");

  p.setString(QStringLiteral("logo"), base + QStringLiteral("absent.png"));
  menu(QStringLiteral("menuTelechargerLogo"));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Téléchargement impossible (code 404)."));
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.png")});

  // An error page answered with 200 is not a logo: the current one stays.
  serveurEssai().setComportement(QStringLiteral("/meruva/logos/:fichier"),
                                 {0, 200, "<html>Maintenance</html>", "text/html", 1});
  p.setString(QStringLiteral("logo"), base + QStringLiteral("marque.JPEG"));
  menu(QStringLiteral("menuTelechargerLogo"));
  EXPECT_TRUE(Avis::dernier().startsWith(QStringLiteral("Erreur lors du téléchargement du logo : ")));
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.png")});

  menu(QStringLiteral("menuTelechargerLogo"));
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.jpeg")});
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Logo mis à jour."));

  p.remove(QStringLiteral("logo"));
  menu(QStringLiteral("menuTelechargerLogo"));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Aucun logo configuré. Envoyez d'abord un logo depuis cette page."));
}

TEST_F(LogoDuProfil, RetraitAccepteRefuseOuInjoignable) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("logo"), QStringLiteral("https://exemple.cd/logo.png"));
  ecrire(QStringLiteral("logo.png"), octetsImage("PNG"));
  ouvrir();

  // Unreachable: nothing touched.
  serveurEssai().setComportement(kUpload, {0, 502, "<html>passerelle</html>", "text/html", 1});
  action([&] {
    cliquer(ecran, QStringLiteral("lienSupprimerLogo"));
    EXPECT_TRUE(attendreQue([&] { return dialogue(QStringLiteral("dialogueSupprimerLogo")) != nullptr; }));
    capturer(QStringLiteral("dialogue_supprimer"), dialogue(QStringLiteral("dialogueSupprimerLogo")));
    repondre(QStringLiteral("dialogueSupprimerLogo"));
  });
  EXPECT_EQ(
      Avis::dernier(),
      QStringLiteral(
          "Retrait impossible — vérifiez votre connexion, puis réessayez. Le logo n'a pas été touché."));
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.png")});

  // Refused without a message: the device's copy goes on request, the account keeps its address.
  serveurEssai().setComportement(kUpload, {0, 200, R"({"status":"error"})", "application/json", 1});
  action([&] {
    cliquer(ecran, QStringLiteral("lienSupprimerLogo"));
    repondre(QStringLiteral("dialogueSupprimerLogo"));
    EXPECT_TRUE(attendreQue([&] { return dialogue(QStringLiteral("dialogueRetraitRefuse")) != nullptr; }));
    EXPECT_EQ(dialogue(QStringLiteral("dialogueRetraitRefuse"))
                  ->findChild<QLabel*>(QStringLiteral("dialogueRetraitRefuse_texte"))
                  ->text(),
              QStringLiteral(
                  "Le serveur n'a pas retiré le logo. Voulez-vous au moins le retirer de cet appareil ? Il "
                  "reviendra si vous le retéléchargez."));
    capturer(QStringLiteral("dialogue_refus"), dialogue(QStringLiteral("dialogueRetraitRefuse")));
    repondre(QStringLiteral("dialogueRetraitRefuse"));
  });
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Logo retiré de cet appareil (le compte le garde)."));
  EXPECT_TRUE(fichiers().isEmpty());
  EXPECT_TRUE(p.containsKey(QStringLiteral("logo")));
  EXPECT_FALSE(ecran->enTete()->aLogo());
  EXPECT_FALSE(ecran->findChild<QPushButton*>(QStringLiteral("lienSupprimerLogo"))->isVisible());
  capturer(QStringLiteral("en_tete_sans_logo"), ecran->enTete());

  // Accepted: files and address go.
  ecrire(QStringLiteral("logo.jpg"), octetsImage("JPG"));
  ouvrir();
  action([&] {
    cliquer(ecran, QStringLiteral("lienSupprimerLogo"));
    repondre(QStringLiteral("dialogueSupprimerLogo"));
  });
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Logo supprimé."));
  EXPECT_TRUE(fichiers().isEmpty());
  EXPECT_FALSE(p.containsKey(QStringLiteral("logo")));
}

TEST_F(LogoDuProfil, LeFichierLocalSelonLOrdreDesNoms) {
  EXPECT_FALSE(LogoProfil::resoudreLocal());
  ecrire(QStringLiteral("logo.jpeg"), octetsImage("JPG"));
  EXPECT_TRUE(LogoProfil::resoudreLocal()->endsWith(QStringLiteral("logo.jpeg")));
  ecrire(QStringLiteral("logo.jpg"), octetsImage("JPG"));
  ecrire(QStringLiteral("logo.png"), octetsImage("PNG"));
  EXPECT_TRUE(LogoProfil::resoudreLocal()->endsWith(QStringLiteral("logo.png")));
}

class Recadrage : public TestProfil {};

TEST_F(Recadrage, Un800Sur800QuelleQueSoitLaFenetre) {
  const QString source = QDir(dossier()).filePath(QStringLiteral("haute.png"));
  QImage haute(300, 900, QImage::Format_RGB32);
  haute.fill(Qt::darkGreen);
  haute.save(source);
  for (const QSize fenetre : {QSize(480, 700), QSize(1600, 1000)}) {
    Navigateur n;
    n.resize(fenetre);
    n.push(new QWidget);  // the opener
    n.show();
    std::optional<QString> resultat;
    bool fini = false;
    auto t = [](QWidget* depuis, QString f, std::optional<QString>& r, bool& fin) -> QCoro::Task<> {
      r = co_await ImageCropScreen::ouvrir(depuis, f);
      fin = true;
    }(&n, source, resultat, fini);
    ASSERT_TRUE(attendreQue([&] { return qobject_cast<ImageCropScreen*>(n.courant()) != nullptr; }));
    auto* e = qobject_cast<ImageCropScreen*>(n.courant());
    epuiserEvenements();
    if (fenetre.width() < 1000) capturer(QStringLiteral("recadrage"), &n);
    // Two quick presses write one file.
    e->findChild<QPushButton*>(QStringLiteral("validerRecadrage"))->click();
    e->findChild<QPushButton*>(QStringLiteral("validerBarreRecadrage"))->click();
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    ASSERT_TRUE(resultat.has_value());
    const QImage png(*resultat);
    EXPECT_EQ(png.size(), QSize(800, 800));
    EXPECT_EQ(png.pixelColor(5, 400).alpha(), 0);  // a tall picture leaves bands left and right
    EXPECT_EQ(png.pixelColor(400, 400), QColor(Qt::darkGreen));
    EXPECT_EQ(n.profondeur(), 1);
  }
}

TEST_F(Recadrage, AnnulerNeRendRienEtLeZoomGardeLeCadre) {
  const QImage large = [] {
    QImage i(1000, 500, QImage::Format_RGB32);
    i.fill(Qt::blue);
    return i;
  }();
  const QImage demi = ImageCropScreen::rendre(large, 400, 0.5, {});
  EXPECT_EQ(demi.pixelColor(400, 20).alpha(), 0);
  EXPECT_EQ(demi.pixelColor(20, 400).alpha(), 0);  // at 0.5 transparency on all sides
  EXPECT_EQ(demi.pixelColor(400, 400), QColor(Qt::blue));
  const QImage zoom = ImageCropScreen::rendre(large, 400, 3, {});
  EXPECT_EQ(zoom.pixelColor(5, 5), QColor(Qt::blue));  // zoomed in, the picture fills the square

  Navigateur n;
  n.resize(600, 600);
  n.show();
  const QString source = QDir(dossier()).filePath(QStringLiteral("large.png"));
  large.save(source);
  std::optional<QString> resultat = QStringLiteral("pas encore");
  bool fini = false;
  auto t = [](QWidget* depuis, QString f, std::optional<QString>& r, bool& fin) -> QCoro::Task<> {
    r = co_await ImageCropScreen::ouvrir(depuis, f);
    fin = true;
  }(&n, source, resultat, fini);
  ASSERT_TRUE(attendreQue([&] { return n.courant() != nullptr; }));
  n.courant()->findChild<QPushButton*>(QStringLiteral("annulerRecadrage"))->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(resultat.has_value());
}

}  // namespace
