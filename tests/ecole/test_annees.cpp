#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>

#include "core/erreur.h"
#include "secteurs/ecole/annees_screen.h"
#include "structure_support.h"
#include "ui/carte_glissante.h"

class AnneesEcole : public TestStructureEcole {
 protected:
  void SetUp() override {
    TestStructureEcole::SetUp();
    semer("anneescolaire", {{"nom", "2026-2027"}, {"code", "A26"}, {"iu", "IU26"}});
    semer("anneescolaire", {{"nom", "2025-2026"}, {"code", "A25"}, {"iu", "IU25"}});
  }
  QDialog* ajout(AnneesScreen* e, const QString& nom, const QString& code) {
    e->ouvrirAjout();
    QDialog* d = dialogue("dialogueAjout");
    if (!d) return nullptr;
    d->findChild<QLineEdit*>("nom")->setText(nom);
    d->findChild<QLineEdit*>("code")->setText(code);
    return d;
  }
  int demandes() { return int(serveurEssai().requetesRecues(AnneesScreen::kCheminAnnee).size()); }
  static int annees() {
    return lignesLocales("SELECT COUNT(*) n FROM anneescolaire WHERE status='0'").value(0).value("n").toInt();
  }
  static QString courante() { return PreferencesStore::instance().texte("annee"); }
};

// The current year from the add dialog: kept only once the server answered "success".
TEST_F(AnneesEcole, AnneeEnCoursDepuisLAjout) {
  auto* e = ouvrir<AnneesScreen>();
  // Name and code both listed: said at once, nothing asked.
  QDialog* d = ajout(e, "2025-2026", "A25");
  auto* boite = d->findChild<QCheckBox*>("anneeEnCours");
  EXPECT_EQ(boite->text(), "Définir comme année en cours");
  boite->setChecked(true);
  ASSERT_TRUE(
      attendreQue([] { return Avis::dernier() == "Une année scolaire correspondante existe déjà."; }));
  EXPECT_EQ(demandes(), 0);
  EXPECT_FALSE(boite->isChecked());
  d->close();

  // Refused: the preference and the table stay, the box comes back.
  serveurEssai().setComportement(AnneesScreen::kCheminAnnee, {0, 200, "error", "text/plain", 1});
  d = ajout(e, "2027-2028", "A27");
  boite = d->findChild<QCheckBox*>("anneeEnCours");
  boite->setChecked(true);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur : La requête a échoué."; }));
  EXPECT_EQ(courante(), "2026-2027");
  EXPECT_EQ(annees(), 2);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(boite->isChecked());
  EXPECT_EQ(qobject_cast<QStackedWidget*>(boite->parentWidget())->currentIndex(), 0);  // the box is back

  // A server that never answers gives up after 30 s, the same way.
  horloge::simulerDelais(true);
  serveurEssai().setComportement(AnneesScreen::kCheminAnnee, {120000, 0, {}, {}, 1});
  Avis::info("repère");
  boite->setChecked(true);
  ASSERT_TRUE(attendreQue([this] { return demandes() == 2; }));
  ASSERT_TRUE(expirerRequetes(29999));
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier(), "repère");
  EXPECT_NE(d->findChild<QWidget*>("attenteAnnee"), nullptr);
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur : La requête a échoué."; }));
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();

  // Accepted: the preference, then the row, and the dialog closes.
  boite->setChecked(true);
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueAjout") == nullptr; }));
  EXPECT_EQ(courante(), "2027-2028");
  ASSERT_TRUE(attendreQue([] { return annees() == 3; }));
  const RequeteHttp r = serveurEssai().requetesRecues(AnneesScreen::kCheminAnnee).last();
  EXPECT_EQ(r.valeur("idm"), "M1");
  EXPECT_EQ(r.valeur("idsuc"), "S1");
  EXPECT_EQ(r.valeur("nom"), "2027-2028");
  EXPECT_EQ(lignesServeur("SELECT nom FROM ecole_annee_courante WHERE idm='M1'").value(0).value("nom"),
            "2027-2028");

  // A listed name with a new code: the year becomes current, no row is added.
  ASSERT_TRUE(attendrePret(e));
  d = ajout(e, "2025-2026", "NOUVEAU");
  d->findChild<QCheckBox*>("anneeEnCours")->setChecked(true);
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueAjout") == nullptr; }));
  EXPECT_EQ(courante(), "2025-2026");
  EXPECT_EQ(Avis::dernier(), "Succès : Année scolaire définie.");
  laisserPasserTempsReel(50);  // a row, were one added, would be listed meanwhile
  EXPECT_EQ(annees(), 3);
}

TEST_F(AnneesEcole, AnneeEnCoursDepuisLaModificationEtPastilles) {
  auto* e = ouvrir<AnneesScreen>();
  QString vert, rouge;
  for (auto* c : e->findChildren<CarteGlissante*>("carte")) {
    const QString couleur = c->findChild<QWidget*>("badge")->property("couleurBadge").toString();
    (c->findChild<QLabel*>("titreCarte")->text() == "2026-2027" ? vert : rouge) = couleur;
  }
  EXPECT_EQ(vert, "#2e7d32");
  EXPECT_EQ(rouge, "#d32f2f");
  Row courante, autre;
  for (const Row& l : e->lignes()) (l.value("code") == "A26" ? courante : autre) = l;
  e->ouvrirModification(courante);
  QDialog* d = dialogue("dialogueModification");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QCheckBox*>("anneeEnCours"), nullptr);
  d->close();
  e->ouvrirModification(autre);
  d = dialogue("dialogueModification");
  d->findChild<QLineEdit*>("nom")->setText("2025-2026 bis");
  d->findChild<QCheckBox*>("anneeEnCours")->setChecked(true);
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueModification") == nullptr; }));
  EXPECT_EQ(PreferencesStore::instance().texte("annee"), "2025-2026 bis");
  EXPECT_EQ(lignesLocales("SELECT nom FROM anneescolaire WHERE code='A25'").value(0).value("nom"),
            "2025-2026 bis");
  EXPECT_EQ(serveurEssai().requetesRecues(AnneesScreen::kCheminAnnee).last().valeur("nom"), "2025-2026 bis");
}

// Online, the years' add reports its own failure, then the list reloads and the dialog closes.
TEST_F(AnneesEcole, AjoutEnLigneEchoueFermeLeDialogue) {
  enLigne(true);
  auto* e = ouvrir<AnneesScreen>();
  serveurEssai().setComportement(EcoleDataService::kEndpoint, {0, 500, "panne", "text/plain", 1});
  QDialog* d = ajout(e, "2028-2029", "A28");
  d->findChild<QPushButton*>("principal")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueAjout") == nullptr; }));
  EXPECT_EQ(Avis::dernier(), "Erreur : HTTP 500");
  ASSERT_TRUE(attendrePret(e));
  EXPECT_EQ(e->lignes().size(), 2);
}

// A year without a name or, on an add, without a code is refused in the dialog, which stays open on
// the empty field; the check box that would make it current is refused the same way.
TEST_F(AnneesEcole, AnneeSansNomNiCodeRefusee) {
  auto* e = ouvrir<AnneesScreen>();
  const struct {
    const char *nom, *code, *message, *champ;
  } cas[] = {{"", "", "Veuillez saisir le nom de l'année scolaire.", "nom"},
             {"  ", "A28", "Veuillez saisir le nom de l'année scolaire.", "nom"},
             {"2028-2029", " ", "Veuillez saisir le code de l'année scolaire.", "code"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    QDialog* d = ajout(e, c.nom, c.code);
    ASSERT_NE(d, nullptr);
    d->findChild<QPushButton*>("principal")->click();
    epuiserEvenements();
    EXPECT_EQ(Avis::dernier().toStdString(), c.message);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->focusWidget(), d->findChild<QLineEdit*>(c.champ));
    if (QString(c.champ) == "code") capturer(d, "annee_sans_code");
    auto* boite = d->findChild<QCheckBox*>("anneeEnCours");
    boite->setChecked(true);
    epuiserEvenements();
    EXPECT_FALSE(boite->isChecked());
    d->close();
  }
  EXPECT_EQ(annees(), 2);
  EXPECT_EQ(demandes(), 0);
  EXPECT_THROW(attendre(e->addClass("", "")), ErreurMeruva);

  // Renaming to nothing is refused too.
  e->ouvrirModification(e->lignes().first());
  QDialog* d = dialogue("dialogueModification");
  d->findChild<QLineEdit*>("nom")->setText(" ");
  d->findChild<QPushButton*>("principal")->click();
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier().toStdString(), "Veuillez saisir le nom de l'année scolaire.");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(
      lignesLocales("SELECT COUNT(*) n FROM anneescolaire WHERE TRIM(nom) = ''").value(0).value("n").toInt(),
      0);
}
