/*
 * Opens the announcements screen against the test server and checks what its cards show and what
 * their buttons do. The fixture replaces the function that opens links with one that records each
 * address and returns a result the test chooses, so no real application starts. A test sets the
 * server's answer, calls ouvrir() to load a new screen, then reads the widgets by object name.
 * Pictures are checked after the cards appear, so tests wait for that second stage separately. The
 * theme, the link opener and the last banner are shared by the whole process, which is why the
 * tests put back the first two.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "core/serveur_client_suivi.h"
#include "notifications/annonces.h"
#include "serveur_essai/endpoint_annonces.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

namespace {
const QString kCheminPublicite = QStringLiteral("/prelk/mob/publicite.php");

// Owns the screen under test and the list of links it tried to open. The screen lives in the
// fixture rather than in a test body so that TearDown can destroy it while the server is still up.
class Annonces : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    theme::appliquer(false);
    // The hook is static and the lambda captures this fixture, so it must be cleared before the
    // fixture dies. What it returns tells the card whether the link was taken.
    AdCard::setOuvreurLien([this](const QUrl& u) {
      ouverts << u.toString();
      return ouvrirReussit;
    });
  }
  void TearDown() override {
    // The order matters: the screen goes first, so no card can call the opener or expect an answer
    // from the server once these are gone.
    ecran.reset();
    AdCard::setOuvreurLien(nullptr);
    TestServeurEssai::TearDown();
  }
  // Replaces any screen opened before, which destroys its cards: pointers taken from cartes()
  // before this call are dangling afterwards. It returns once charge() is true, which says nothing
  // about the pictures.
  AnnoncesScreen* ouvrir() {
    ecran = std::make_unique<AnnoncesScreen>();
    ecran->resize(720, 1000);
    ecran->show();
    EXPECT_TRUE(attendreQue([&] { return ecran->charge(); }));
    return ecran.get();
  }
  // Reads the label without a null check, so it needs a screen from ouvrir().
  QString etat() { return ecran->findChild<QLabel*>(QStringLiteral("etatAnnonces"))->text(); }
  QList<AdCard*> cartes() { return ecran->findChildren<AdCard*>(); }
  // Gives an empty string both for a missing label and for an empty one. A test that must tell the
  // two apart looks the label up itself.
  static QString texteDe(QWidget* w, const char* nom) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nom));
    return l ? l->text() : QString();
  }
  void capturer(const QString& nom) { capturerWidget(ecran.get(), nom, 50); }

  std::unique_ptr<AnnoncesScreen> ecran;
  QStringList ouverts;
  bool ouvrirReussit = true;
};

TEST(AdCardTextes, ApercuEtBoutons) {
  // Fifty characters is the longest text kept whole: 50 come back unchanged, while 51 are cut to
  // the first 50 followed by three dots.
  const QString cinquante(50, QLatin1Char('a'));
  EXPECT_EQ(AdCard::apercu(cinquante), cinquante);
  EXPECT_EQ(AdCard::apercu(cinquante + "b"), cinquante + "...");
  EXPECT_EQ(AdCard::apercu(""), "");
  // The key is matched whatever its case, and an empty or unknown one falls back to the plain
  // "Visiter".
  const QList<QPair<QString, QString>> boutons = {
      {"whatsapp", "Envoyer un message WhatsApp"},
      {"WhatsApp", "Envoyer un message WhatsApp"},
      {"EMAIL", "Envoyer un email"},
      {"Appel", "Appeler"},
      {"site", "Visiter le site"},
      {"", "Visiter"},
      {"promo", "Visiter"},
  };
  for (const auto& [objectif, texte] : boutons)
    EXPECT_EQ(AdCard::getButtonText(objectif), texte) << objectif.toStdString();
}

TEST_F(Annonces, CartesImagesEtDescriptionsDuServeur) {
  // The whole scenario runs once per theme, and the theme is applied before the screen is built.
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    ouvrir();
    const QList<AdCard*> c = cartes();
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(texteDe(c[0], "entrepriseAnnonce"), "Pharmacie du Fleuve");  // the server's order
    EXPECT_EQ(texteDe(c[2], "entrepriseAnnonce"), "Imprimerie Lumumba");
    // Two pictures served, one missing (HEAD 404): the placeholder.
    ASSERT_TRUE(attendreQue(
        [&] { return std::all_of(c.begin(), c.end(), [](AdCard* a) { return a->imageVerifiee(); }); }));
    // False here could also mean that the check had not ended, hence the wait on imageVerifiee()
    // for all the cards first.
    EXPECT_TRUE(c[0]->imageVisible());
    EXPECT_TRUE(c[1]->imageVisible());
    EXPECT_FALSE(c[2]->imageVisible());
    // A picture that exists costs two requests: the HEAD that probes it, then a second one. The
    // first must be the probe.
    const auto images = serveurEssai().requetesRecues("/prelk/mob/images/annonce_2.png");
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images.first().methode, "HEAD");
    capturer("annonces");

    // A long description folds at 50 characters; a short one is whole either way.
    const QString longue = texteDe(c[0], "descriptionAnnonce");
    // 50 characters kept plus the three dots make 53.
    EXPECT_EQ(longue.size(), 53);
    EXPECT_TRUE(longue.endsWith("..."));
    auto* suite = c[0]->findChild<QPushButton*>("suiteAnnonce");
    EXPECT_EQ(suite->text(), "Lire la suite");
    suite->click();
    EXPECT_TRUE(texteDe(c[0], "descriptionAnnonce").endsWith("commune de la Gombe."));
    EXPECT_EQ(suite->text(), "Afficher moins");
    const QString courte = texteDe(c[1], "descriptionAnnonce");
    // The button of a short text still toggles, but both states hold the same text.
    c[1]->findChild<QPushButton*>("suiteAnnonce")->click();
    EXPECT_EQ(texteDe(c[1], "descriptionAnnonce"), courte);
    // Without a description the label is not created at all. texteDe() would hide that, since it
    // answers an empty string either way.
    EXPECT_EQ(c[2]->findChild<QLabel*>("descriptionAnnonce"), nullptr);  // none given
    EXPECT_EQ(c[1]->findChild<QPushButton*>("actionAnnonce")->text(), "Envoyer un email");
    capturer("annonces_deplie");
    // The count of two requests above is per pass: without this the dark pass would find those of
    // the light one as well.
    serveurEssai().oublierRequetes();
  }
  theme::appliquer(false);
}

TEST_F(Annonces, SeulsLesLiensWebCourrielEtTelephoneSOuvrent) {
  QJsonArray liste;
  // The order is part of the test: the first four may open and the others may not, and card i is
  // expected to carry action i.
  const QStringList actions = {"https://wa.me/243810000001",
                               "mailto:a@b.cd",
                               "tel:+243990000002",
                               "http://x.cd",
                               "javascript:alert(1)",
                               "file:///etc/passwd",
                               "",
                               "sms:123"};
  for (const QString& a : actions) {
    QJsonObject o{{"entreprise", "E"},
                  {"link", "{serveur}/prelk/mob/images/absente.png"},
                  {"titre", "T"},
                  {"objectif", "site"}};
    // For the empty entry the key is left out altogether, so that card stands for an announcement
    // with no action.
    if (!a.isEmpty()) o.insert("action", a);
    liste.append(o);
  }
  definirAnnoncesEssai(serveurEssai(), liste);
  ouvrir();
  const QList<AdCard*> c = cartes();
  ASSERT_EQ(c.size(), actions.size());
  for (int i = 0; i < c.size(); ++i) {
    const int avant = ouverts.size();
    // The last banner outlives the click that raised it. The card without action follows the file
    // link, so that link's banner must still be the last one after the click.
    const QString banniere = BarreMessage::dernier();
    c[i]->findChild<QPushButton*>("actionAnnonce")->click();
    const QString& a = actions[i];
    // Indexes 0 to 3 are the https, mailto, tel and http links. An allowed click adds exactly one
    // recorded address, a refused one adds none.
    const bool permis = i < 4;
    EXPECT_EQ(ouverts.size(), avant + (permis ? 1 : 0)) << a.toStdString();
    if (!permis && !a.isEmpty()) {
      EXPECT_EQ(BarreMessage::dernier(), "Impossible d'ouvrir le lien " + a) << a.toStdString();
    }
    if (a.isEmpty()) {
      EXPECT_EQ(BarreMessage::dernier(), banniere);  // no action: nothing happens
    }
  }
  EXPECT_EQ(ouverts.first(), "https://wa.me/243810000001");
  // The link of these cards names a picture the server lacks. Waiting for the check to end makes
  // the next line mean "found missing" and not "still unknown".
  ASSERT_TRUE(attendreQue([&] { return c[0]->imageVerifiee(); }));
  EXPECT_FALSE(c[0]->imageVisible());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer("annonces_sans_image");
  }
  theme::appliquer(false);
  // A link no application takes gives the banner as well.
  ouvrirReussit = false;
  // This is the tel link, which opened in the loop above. The same click now meets an opener that
  // returns false, so the banner comes from the failure and not from the kind of link.
  c[2]->findChild<QPushButton*>("actionAnnonce")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Impossible d'ouvrir le lien tel:+243990000002");
}

TEST_F(Annonces, ErreurEtListeVide) {
  struct Cas {
    ComportementEssai comportement;
    const char* attendu;
  };
  // Both failing statuses give the same text whatever the body, while an empty array is a success
  // with its own message.
  const Cas cas[] = {
      {{0, 500, "{\"status\":\"error\"}", "application/json", 1},
       "Erreur: Exception: Échec du chargement des publicités"},
      {{0, 404, "", "text/plain", 1}, "Erreur: Exception: Échec du chargement des publicités"},
      {{0, 200, "[]", "application/json", 1}, "Aucune publicité trouvée."},
  };
  for (const Cas& c : cas) {
    // The answer has to be in place before ouvrir(), because the screen starts loading as it
    // opens.
    serveurEssai().setComportement(kCheminPublicite, c.comportement);
    ouvrir();
    EXPECT_EQ(etat(), QString::fromUtf8(c.attendu));
    EXPECT_TRUE(cartes().isEmpty());
  }
  // Status 200 with a body that is not JSON is still an error. Only the prefix is compared, so the
  // wording of the rest is free to change.
  serveurEssai().setComportement(kCheminPublicite, {0, 200, "<html>", "text/html", 1});
  ouvrir();
  EXPECT_TRUE(etat().startsWith("Erreur: ")) << etat().toStdString();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    serveurEssai().setComportement(kCheminPublicite, {0, 500, "panne", "text/plain", 1});
    ouvrir();
    capturer("annonces_erreur");
    serveurEssai().setComportement(kCheminPublicite, {0, 200, "[]", "application/json", 1});
    ouvrir();
    capturer("annonces_vide");
  }
  theme::appliquer(false);
}

// Leaving while the pictures load: the cards go first, their requests end without them.
TEST_F(Annonces, QuitterPendantLeChargementDesImages) {
  serveurEssai().setComportement("/prelk/mob/images/annonce_1.png", {3000, 0, {}, {}, -1});
  ouvrir();
  // The screen may only go once the server has received the request. Otherwise nothing would be
  // under way and the test would prove nothing.
  ASSERT_TRUE(attendreQue(
      [&] { return !serveurEssai().requetesRecues("/prelk/mob/images/annonce_1.png").isEmpty(); }));
  ecran.reset();
  // The picture under way comes to a screen already gone.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Lets callbacks still queued run inside this test, where one that touches a destroyed card
  // would show up.
  epuiserEvenements();
}
}  // namespace
