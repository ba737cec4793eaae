/*
 * Checks what the logo download leaves in the img documents folder, and which extension an address
 * gives. Each fixture test starts from a logo.png already in place, points the logo preference at
 * the test server, waits for the download to end and compares the folder's file names.
 */
#include <QDir>
#include <QFile>
#include <QImage>

#include "accueil/logo_entreprise.h"
#include "core/chemins.h"
#include "core/preferences_store.h"
#include "support/serveur_essai_fixture.h"

namespace {

class LogoEntreprise : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    chemins::setDossierDocuments(QDir(dossier()).filePath(QStringLiteral("Documents")));
    img = chemins::dossierDocuments(QStringLiteral("img"));
    QFile ancien(QDir(img).filePath(QStringLiteral("logo.png")));
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("ancien");
  }
  void TearDown() override {
    // The documents folder is a global setting, so it is emptied here or the next test would
    // inherit this one's path.
    chemins::setDossierDocuments({});
    TestServeurEssai::TearDown();
  }
  QStringList fichiers() const { return QDir(img).entryList(QDir::Files, QDir::Name); }
  void telecharger(const QString& chemin) {
    PreferencesStore::instance().setString(QStringLiteral("logo"), _serveurEssai->adresse() + chemin);
    attendre(checkAndDownloadLogo(nullptr));
  }
  QString img;
};

TEST_F(LogoEntreprise, JpgMajusculeRemplaceLePng) {
  telecharger(QStringLiteral("/meruva/img/logo.JPG"));
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.jpg")});
  EXPECT_FALSE(QImage(QDir(img).filePath(QStringLiteral("logo.jpg"))).isNull());
}

TEST_F(LogoEntreprise, UnePageOuUne404NeChangentRien) {
  for (const char* chemin : {"/meruva/img/page.jpg", "/meruva/img/absent.png"}) {
    telecharger(QString::fromLatin1(chemin));
    EXPECT_EQ(fichiers(), QStringList{QStringLiteral("logo.png")}) << chemin;
  }
}

TEST(ExtensionLogo, SelonLaFinDeL_Adresse) {
  const struct {
    const char* adresse;
    // The address is judged by its very end: "l.jpg?v=2" ends in "v=2", not in ".jpg", so it gets
    // .png like an address without extension.
    const char* ext;
  } cas[] = {{"https://x.cd/l.JPG", ".jpg"},
             {"https://x.cd/l.jpeg", ".jpeg"},
             {"https://x.cd/l.jpg?v=2", ".png"},
             {"https://x.cd/l", ".png"}};
  for (const auto& c : cas)
    EXPECT_EQ(extensionLogo(QString::fromLatin1(c.adresse)), QString::fromLatin1(c.ext));
}

}  // namespace
