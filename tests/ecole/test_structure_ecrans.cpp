#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "core/termes_secteur.h"
#include "secteurs/ecole/annees_screen.h"
#include "secteurs/ecole/classes_screen.h"
#include "secteurs/ecole/frais_screen.h"
#include "secteurs/ecole/options_screen.h"
#include "secteurs/ecole/sections_screen.h"
#include "secteurs/ecole/structure_ecole.h"
#include "structure_support.h"
#include "ui/carte_glissante.h"

namespace structureEcransTest {

namespace {
// A drag of dx pixels across the card, as a finger does it.
void glisser(QWidget* carte, int dx) {
  const QPoint depart(carte->width() / 2, carte->height() / 2);
  QTest::mousePress(carte, Qt::LeftButton, {}, depart);
  QTest::mouseMove(carte, depart + QPoint(dx / 2, 2));
  QTest::mouseMove(carte, depart + QPoint(dx, 3));
  QTest::mouseRelease(carte, Qt::LeftButton, {}, depart + QPoint(dx, 3));
}

QString texte(QWidget* w, const char* nom) {
  auto* l = w->findChild<QLabel*>(QString::fromLatin1(nom));
  return l ? l->text() : QString("(absent)");
}
}  // namespace

class EcransStructure : public TestStructureEcole {
 protected:
  void TearDown() override {
    Pages::retirer("SyncStatsScreen");
    Pages::retirer("Dashboard");
    TermesSecteur::setSecteur("");
    TestStructureEcole::TearDown();
  }
};

TEST_F(EcransStructure, GlissementDUneCarteOuvreModificationOuSuppression) {
  semer("classes", {{"nom", "6e A"}, {"code", "C6A"}, {"optiona", "SC"}, {"iu", "IU1"}});
  auto* e = ouvrir<ClassesScreen>();
  ASSERT_EQ(e->page(), "cartes");
  auto* carte = e->findChild<CarteGlissante*>("carte");
  ASSERT_NE(carte, nullptr);
  glisser(carte, 40);  // short of the threshold: nothing opens
  epuiserEvenements();
  EXPECT_EQ(dialogue("dialogueModification"), nullptr);
  EXPECT_EQ(dialogue("dialogueSuppression"), nullptr);
  glisser(carte, 120);
  QDialog* m = dialogue("dialogueModification");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->findChild<QLineEdit*>("nom")->text(), "6e A");
  EXPECT_EQ(m->findChild<QLineEdit*>("option")->text(), "SC");
  EXPECT_EQ(m->findChild<QLineEdit*>("code"), nullptr);  // the code never changes
  m->close();
  glisser(carte, -120);
  QDialog* s = dialogue("dialogueSuppression");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(texte(s, "question"), "Êtes-vous sûr de vouloir supprimer cette classe ?");
  s->close();
  epuiserEvenements();
  EXPECT_EQ(e->findChildren<CarteGlissante*>("carte").size(), 1);  // the card stays
}

// Dragged, the card moves by the distance over the margins the style gave it, and gets them back.
TEST_F(EcransStructure, GlissementGardeLesMargesDeLaCarte) {
  semer("classes", {{"nom", "6e A"}, {"code", "C6A"}, {"optiona", "SC"}, {"iu", "IU1"}});
  auto* e = ouvrir<ClassesScreen>();
  auto* carte = e->findChild<CarteGlissante*>("carte");
  ASSERT_NE(carte, nullptr);
  const QMargins repos = carte->contentsMargins();
  for (const int dx : {60, -60}) {
    SCOPED_TRACE(dx);
    const QPoint depart(carte->width() / 2, carte->height() / 2);
    QTest::mousePress(carte, Qt::LeftButton, {}, depart);
    QTest::mouseMove(carte, depart + QPoint(dx, 0));
    EXPECT_EQ(carte->contentsMargins(), repos + QMargins(dx > 0 ? dx : 0, 0, dx < 0 ? -dx : 0, 0));
    QTest::mouseRelease(carte, Qt::LeftButton, {}, depart + QPoint(dx, 0));
    EXPECT_EQ(carte->contentsMargins(), repos);
  }
}

// The add dialog of the options: the section picker, the saving state, the refused duplicate
// that keeps the dialog open, a server failure shown with the dialog ready again.
TEST_F(EcransStructure, DialogueAjoutAvecChoixDeSectionEtDoublon) {
  auto* e = ouvrir<OptionsScreen>();
  e->findChild<QPushButton*>("ajouter")->click();
  QDialog* d = dialogue("dialogueAjout");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(texte(d, "titreDialogue"), "Ajouter une Option");
  auto* section = d->findChild<ChampChoixEcole*>("section");
  QTest::mouseClick(section, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucune section disponible."; }));
  EXPECT_EQ(dialogue("choixSection"), nullptr);
  semerLocal("sections", {{"nom", "Scientifique"}, {"code", "SC"}, {"iu", "S1"}});
  semerLocal("sections", {{"nom", "Littéraire"}, {"code", "LT"}, {"iu", "S2"}});
  QTest::mouseClick(section, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogue("choixSection") != nullptr; }));
  QDialog* choix = dialogue("choixSection");
  QStringList lignes;
  for (auto* b : choix->findChildren<QPushButton*>("choix")) lignes << b->text();
  EXPECT_EQ(lignes, QStringList({"LT - Littéraire", "SC - Scientifique"}));
  choix->findChildren<QPushButton*>("choix").last()->click();
  EXPECT_EQ(section->text(), "SC");
  d->findChild<QLineEdit*>("nom")->setText("Biochimie");
  d->findChild<QLineEdit*>("code")->setText("BIO");
  d->findChild<QPushButton*>("principal")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueAjout") == nullptr; }));
  ASSERT_TRUE(attendrePret(e));
  EXPECT_EQ(lignesLocales("SELECT section FROM optionsEcole WHERE code='BIO'").value(0).value("section"),
            "SC");

  e->findChild<QPushButton*>("ajouter")->click();
  d = dialogue("dialogueAjout");
  d->findChild<QLineEdit*>("nom")->setText("Autre");
  d->findChild<QLineEdit*>("code")->setText("BIO");
  d->findChild<QPushButton*>("principal")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == structureEcole::kDoublon; }));
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->findChild<QPushButton*>("principal")->isEnabled());
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) n FROM optionsEcole WHERE code='BIO'").value(0).value("n"), 1);

  // Online, a save that waits shows its state; a failure brings the dialog back.
  enLigne(true);
  horloge::simulerDelais(true);
  serveurEssai().setComportement(EcoleDataService::kEndpoint, {60000, 0, {}, {}, 1});
  d->findChild<QLineEdit*>("code")->setText("NEUF");
  d->findChild<QPushButton*>("principal")->click();
  auto* bouton = d->findChild<QPushButton*>("principal");
  EXPECT_FALSE(bouton->isEnabled());
  EXPECT_EQ(bouton->text(), "Veuillez patienter...");
  EXPECT_FALSE(d->findChild<QLineEdit*>("nom")->isEnabled());
  ASSERT_TRUE(
      attendreQue([this] { return !serveurEssai().requetesRecues(EcoleDataService::kEndpoint).isEmpty(); }));
  ASSERT_TRUE(expirerRequetes(EcoleDataService::kDelaiMs));
  ASSERT_TRUE(attendreQue([bouton] { return bouton->isEnabled(); }));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur : ")) << Avis::dernier().toStdString();
  EXPECT_EQ(bouton->text(), "Enregistrer");
  EXPECT_TRUE(d->isVisible());
}

// Only an Admin deletes: anyone else sees the refusal and the confirmation closes; a failed
// delete keeps it open without a word.
TEST_F(EcransStructure, ConfirmationDeSuppression) {
  semer("sections", {{"nom", "Scientifique"}, {"code", "SC"}, {"iu", "S1"}});
  auto* e = ouvrir<SectionsScreen>();
  PreferencesStore::instance().setString("role", "User");
  e->ouvrirSuppression(e->lignes().value(0));
  QDialog* d = dialogue("dialogueSuppression");
  ASSERT_NE(d, nullptr);
  d->findChild<QPushButton*>("principal")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueSuppression") == nullptr; }));
  EXPECT_EQ(Avis::dernier(), structureEcole::kRefusSuppression);
  EXPECT_EQ(e->lignes().size(), 1);

  PreferencesStore::instance().setString("role", "Admin");
  enLigne(true);
  serveurEssai().setComportement(EcoleDataService::kEndpoint, {0, 500, "panne", "text/plain", 1});
  Avis::info("repère");
  e->ouvrirSuppression(e->lignes().value(0));
  d = dialogue("dialogueSuppression");
  d->findChild<QPushButton*>("principal")->click();
  ASSERT_TRUE(attendreQue([d] { return d->findChild<QPushButton*>("principal")->isEnabled(); }));
  epuiserEvenements();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(Avis::dernier(), "repère");
  EXPECT_EQ(lignesServeur("SELECT status FROM ecole_sections").value(0).value("status").toInt(), 0);
}

// Head-counts of live pupils: per entry year, section and option from the data service, per
// class always on the device; their colours follow the count.
TEST_F(EcransStructure, EffectifsEtLeursCouleurs) {
  const auto eleve = [this](const QString& code, const QString& annee, const QString& section,
                            const QString& option, const QString& classe, int status = 0) {
    semer("apprenants", {{"code", code},
                         {"nom", code},
                         {"annee_entree", annee},
                         {"section", section},
                         {"optiona", option},
                         {"classe", classe},
                         {"status", status}});
  };
  eleve("E1", "2026", "SC", "BIO", "C1");
  eleve("E2", "2026", "SC", "BIO", "C1");
  eleve("E3", "2025", "LT", "LAT", "C2");
  eleve("E4", "2026", "SC", "BIO", "C1", 1);  // left: not counted
  for (const char* t : {"anneescolaire", "sections", "optionsEcole", "classes"}) {
    Row a{{"nom", "Un"}, {"iu", "I1"}}, b{{"nom", "Deux"}, {"iu", "I2"}};
    const QString table(t);
    a.insert("code", table == "anneescolaire"  ? "2026"
                     : table == "sections"     ? "SC"
                     : table == "optionsEcole" ? "BIO"
                                               : "C1");
    b.insert("code", "VIDE");
    if (QString(t) == "classes") {
      a.insert("optiona", "BIO");
      b.insert("optiona", "BIO");
    }
    semer(t, a);
    semer(t, b);
  }
  const auto sousCarte = [](ListeEcoleScreen* e, const QString& titre) -> QLabel* {
    for (auto* c : e->findChildren<CarteGlissante*>("carte"))
      if (texte(c, "titreCarte") == titre) return c->findChild<QLabel*>("sousCarte");
    return nullptr;
  };
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "en ligne" : "local");
    enLigne(online);
    auto* a = ouvrir<AnneesScreen>();
    EXPECT_EQ(a->comptes().value("2026"), 2);
    EXPECT_EQ(sousCarte(a, "Un")->text(), "2 Apprenant(s)");
    EXPECT_EQ(sousCarte(a, "Un")->property("role").toString(), "accent");
    EXPECT_EQ(sousCarte(a, "Deux")->text(), "0 Apprenant(s)");
    EXPECT_EQ(sousCarte(a, "Deux")->property("role").toString(), "discret");
    auto* s = ouvrir<SectionsScreen>();
    EXPECT_EQ(s->comptes().value("SC"), 2);
    EXPECT_EQ(sousCarte(s, "Un")->text(), "2 Apprenant(s)");
    auto* o = ouvrir<OptionsScreen>();
    ASSERT_EQ(o->effectifs().size(), 2);
    EXPECT_EQ(sousCarte(o, "Un")->property("role").toString(), "erreur");
    EXPECT_EQ(sousCarte(o, "Deux")->property("role").toString(), "discret");
    EXPECT_EQ(sousCarte(o, "Deux")->text(), "0 Apprenant(s)");
    auto* c = ouvrir<ClassesScreen>();
    EXPECT_EQ(sousCarte(c, "Un")->text(), "2 Apprenant(s)");
    for (int i = 0; i < 4; ++i) _nav->back();
  }
  // Counts of classes are the device's even online, and follow the option the class is in.
  lignesLocales("UPDATE apprenants SET status=1 WHERE code='E2'");
  auto* c = ouvrir<ClassesScreen>();
  EXPECT_EQ(c->effectif(c->lignes().value(0).value("id").toLongLong()) +
                c->effectif(c->lignes().value(1).value("id").toLongLong()),
            1);
  enLigne(false);
  DatabaseService::instance().execute("UPDATE classes SET optiona='AUTRE' WHERE code='C1'");
  _nav->back();
  c = ouvrir<ClassesScreen>();
  EXPECT_EQ(attendre(ClassesScreen::getApprenantsCount("AUTRE", "C1")), 0);
  EXPECT_EQ(sousCarte(c, "Un")->text(), "0 Apprenant(s)");

  // A failed count read: the red text on years and options, the ring on sections.
  enLigne(true);
  serveurEssai().setComportement(EcoleDataService::kEndpoint, {});
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action").startsWith("count_"))
      return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Compte indisponible"}});
    return std::nullopt;
  });
  auto* a = ouvrir<AnneesScreen>();
  EXPECT_EQ(a->page(), "erreur");
  EXPECT_EQ(a->texteErreurListe(), "Erreur : Compte indisponible");
  auto* s = new SectionsScreen;
  _nav->push(s);
  ASSERT_TRUE(attendreQue([s] { return !s->occupe(); }));
  epuiserEvenements();
  EXPECT_EQ(s->page(), "attente");
}

// The university's words, screen by screen.
TEST_F(EcransStructure, VocabulaireUniversitaire) {
  PreferencesStore::instance().setString("secteur", "UNIVERSITE");
  struct Cas {
    std::function<ListeEcoleScreen*()> creer;
    QString indication, vide, importer, exporter, titreAjout, question;
  };
  const std::vector<Cas> cas{
      {[] { return new AnneesScreen; }, "Rechercher Année académique...", "Aucune année académique",
       "Importer les Années académiques", "Exporter les Années académiques", "Ajouter une année académique",
       "Êtes-vous sûr de vouloir supprimer cette année académique ?"},
      {[] { return new SectionsScreen; }, "Rechercher une Section...", "Aucune section",
       "Importer les Sections", "Exporter les Sections", "Ajouter une Section",
       "Êtes-vous sûr de vouloir supprimer cette section ?"},
      {[] { return new OptionsScreen; }, "Rechercher une option...", "Aucune option", "Importer les Options",
       "Exporter les Options", "Ajouter une Option", "Êtes-vous sûr de vouloir supprimer cette option ?"},
      {[] { return new ClassesScreen; }, "Rechercher une Promotion...", "Aucune promotion",
       "Importer les Promotions", "Exporter les Promotions", "Ajouter une promotion",
       "Êtes-vous sûr de vouloir supprimer cette promotion ?"},
      {[] { return new FraisScreen; }, "Rechercher un frais...", "Aucun frais", "Importer les Autres Frais",
       "Exporter les Autres Frais", "Ajouter Frais", "Êtes-vous sûr de vouloir supprimer ce frais ?"},
  };
  int onglet = -1;
  Pages::enregistrer("SyncStatsScreen", [&onglet](const QVariantMap& a) {
    onglet = a.value("initialTab").toInt();
    return new QWidget;
  });
  Pages::enregistrer("Dashboard", [](const QVariantMap&) { return new QWidget; });
  for (const Cas& c : cas) {
    ListeEcoleScreen* e = c.creer();
    _nav->push(e);
    ASSERT_TRUE(attendrePret(e));
    SCOPED_TRACE(e->objectName().toStdString());
    EXPECT_EQ(e->findChild<QLineEdit*>("recherche")->placeholderText(), c.indication);
    EXPECT_EQ(e->page(), "vide");
    EXPECT_EQ(texte(e, "texteVide"), c.vide);
    QList<QAction*> entrees = e->findChild<QToolButton*>("menuEcran")->menu()->actions();
    ASSERT_EQ(entrees.size(), 2);
    EXPECT_EQ(entrees[0]->text(), c.importer);
    EXPECT_EQ(entrees[1]->text(), c.exporter);
    entrees[0]->trigger();
    EXPECT_EQ(onglet, 1);
    _nav->back();
    entrees[1]->trigger();
    EXPECT_EQ(onglet, 0);
    _nav->back();
    e->ouvrirAjout();
    QDialog* d = dialogue("dialogueAjout");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(texte(d, "titreDialogue"), c.titreAjout);
    if (auto* portee = d->findChild<QLineEdit*>("porteeClasses")) {
      EXPECT_EQ(portee->text(), "Toutes les promotions");
    }
    d->close();
    e->ouvrirSuppression({{"id", 1}});
    d = dialogue("dialogueSuppression");
    EXPECT_EQ(texte(d, "question"), c.question);
    d->close();
    // Back lands on the home dashboard, in place of the list.
    e->findChild<QToolButton*>("retour")->click();
    epuiserEvenements();
  }
  semer("classes", {{"nom", "L1 Droit"}, {"code", "L1D"}, {"iu", "I1"}});
  auto* c = ouvrir<ClassesScreen>();
  EXPECT_EQ(texte(c->findChild<CarteGlissante*>("carte"), "sousCarte"), "0 Étudiant(s)");
}

}  // namespace structureEcransTest
