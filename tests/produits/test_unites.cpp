#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "captures_produits.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "produits/gestion_unite_mesure_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"

namespace {

QDialog* dialogueUnite() { return fenetreOuverte(QStringLiteral("dialogueUnite")); }

class Unites : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("F1"));
  }
  void TearDown() override {
    while (QDialog* d = dialogueUnite()) d->reject(), epuiserEvenements();
    TestServeurEssai::TearDown();
  }

  std::unique_ptr<GestionUniteMesureScreen> ouvrir() { return ecranPret<GestionUniteMesureScreen>(600, 640); }

  static QStringList noms(const GestionUniteMesureScreen& e) {
    QStringList n;
    for (const Row& r : e.unites()) n << r.value(QStringLiteral("unite")).toString();
    return n;
  }

  // Through the dialog; gives the message the screen showed.
  static QString ajouter(GestionUniteMesureScreen& e, const QString& nom, const QString& contenant = {}) {
    e.findChild<QPushButton*>(QStringLiteral("ajouterUnite"))->click();
    QDialog* d = dialogueUnite();
    EXPECT_NE(d, nullptr);
    if (!d) return {};
    QSignalSpy fin(&e, &GestionUniteMesureScreen::operationTerminee);
    d->findChild<QLineEdit*>(QStringLiteral("nomUniteChamp"))->setText(nom);
    d->findChild<QLineEdit*>(QStringLiteral("contenantChamp"))->setText(contenant);
    d->findChild<QPushButton*>(QStringLiteral("enregistrerUnite"))->click();
    if (nom.trimmed().isEmpty()) {
      EXPECT_TRUE(d->isVisible());
      const QString m = BarreMessage::dernier();
      d->reject();
      return m;
    }
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
    EXPECT_EQ(dialogueUnite(), nullptr);
    return BarreMessage::dernier();
  }

  static QToolButton* boutonDe(GestionUniteMesureScreen& e, const QString& nom) {
    for (auto* c : e.findChildren<QFrame*>(QStringLiteral("carteUnite")))
      if (c->findChild<QLabel*>(QStringLiteral("nomUnite"))->text() == nom && c->isVisible())
        return c->findChild<QToolButton*>();
    return nullptr;
  }

  static void supprimer(GestionUniteMesureScreen& e, const QString& nom) {
    QToolButton* b = boutonDe(e, nom);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->objectName(), QStringLiteral("supprimerUnite"));
    QSignalSpy fin(&e, &GestionUniteMesureScreen::operationTerminee);
    b->click();
    QDialog* d = dialogueUnite();
    ASSERT_NE(d, nullptr);
    d->findChild<QPushButton*>(QStringLiteral("confirmerSuppressionUnite"))->click();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
  }
};

TEST_F(Unites, UneFirmeSansUniteRecoitLesUnitesSystemeProtegees) {
  auto e = ouvrir();
  EXPECT_EQ(noms(*e), (QStringList{QStringLiteral("KG"), QStringLiteral("PIECES")}));
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compteUnites"))->text(), QStringLiteral("2 unités"));
  for (const char* n : {"KG", "PIECES"}) {
    QToolButton* b = boutonDe(*e, QString::fromLatin1(n));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->objectName(), QStringLiteral("infoUnite"));
  }
  boutonDe(*e, QStringLiteral("KG"))->click();
  QDialog* info = dialogueUnite();
  ASSERT_NE(info, nullptr);
  QStringList textes;
  for (QLabel* l : info->findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(textes.contains(QStringLiteral("\"KG\" est une unité système et ne peut pas être supprimée.")));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(e.get(), QStringLiteral("unites"));
  }
  info->reject();
  e->findChild<QPushButton*>(QStringLiteral("ajouterUnite"))->click();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(dialogueUnite(), QStringLiteral("unites_dialogue"));
  }
  theme::appliquer(false);
  dialogueUnite()->reject();

  // All deleted: seeded again at the next opening.
  DatabaseService::instance().execute(QStringLiteral("UPDATE unite_mesure SET status = 1"));
  e = ouvrir();
  EXPECT_EQ(e->compte(), 2);
}

TEST_F(Unites, AjoutsEtSuppressionsLocaux) {
  auto e = ouvrir();
  struct Cas {
    QString nom, contenant, message;
  };
  const Cas cas[] = {
      {QStringLiteral("   "), {}, QStringLiteral("Veuillez saisir un nom d'unité")},
      {QStringLiteral("KG"), {}, QStringLiteral("Exception: Cette unité existe déjà")},
      {QStringLiteral(" Kg "), QStringLiteral(" Sacs "), QStringLiteral("Unité ajoutée avec succès")},
      {QStringLiteral("L"), {}, QStringLiteral("Unité ajoutée avec succès")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    EXPECT_EQ(ajouter(*e, c.nom, c.contenant), c.message);
  }
  EXPECT_EQ(noms(*e), (QStringList{QStringLiteral("KG"), QStringLiteral("Kg"), QStringLiteral("L"),
                                   QStringLiteral("PIECES")}));
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT contenant FROM unite_mesure WHERE unite = 'Kg'"))[0]
                .value(QStringLiteral("contenant")),
            QStringLiteral("Sacs"));
  supprimer(*e, QStringLiteral("L"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Unité supprimée"));
  EXPECT_EQ(e->compte(), 3);
  EXPECT_FALSE(noms(*e).contains(QStringLiteral("L")));
  // A deleted unit still holds its name.
  EXPECT_EQ(ajouter(*e, QStringLiteral("L")), QStringLiteral("Exception: Cette unité existe déjà"));
}

TEST_F(Unites, ExportEtImportAvecLeServeur) {
  auto e = ouvrir();
  ajouter(*e, QStringLiteral("L"), QStringLiteral("Bidons"));
  supprimer(*e, QStringLiteral("L"));
  QSignalSpy fin(e.get(), &GestionUniteMesureScreen::operationTerminee);
  lancerTache(e->_exporterUnites(), QStringLiteral("export"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Export réussi"));
  // Deleted units travel too.
  EXPECT_EQ(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_unites.php")).size(), 3);

  // The server deletes KG and knows a unit this device lacks.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "UPDATE auto_sync_lignes SET donnees = json_set(donnees, '$.status', 1, '$.contenant', 'Sacs') WHERE "
        "tbl = 'unite_mesure' AND json_extract(donnees, '$.unite') = 'KG'"));
    b.execute(
        QStringLiteral("INSERT INTO unites_essai (idm, unite, contenant) VALUES ('F1', 'M', 'Rouleaux')"));
  });
  fin.clear();
  lancerTache(e->_importerUnites(), QStringLiteral("import"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Synchronisation terminée"));
  // L, deleted here but live on the server since the export, comes back.
  EXPECT_EQ(noms(*e), (QStringList{QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("PIECES")}));
  EXPECT_EQ(DatabaseService::instance().rawQuery(
                QStringLiteral("SELECT contenant, status FROM unite_mesure WHERE unite = 'KG'"))[0],
            (Row{{QStringLiteral("contenant"), QStringLiteral("Sacs")}, {QStringLiteral("status"), 1}}));

  DatabaseService::instance().execute(QStringLiteral("DELETE FROM unite_mesure"));
  fin.clear();
  lancerTache(e->_exporterUnites(), QStringLiteral("export"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Exception: Aucune donnée"));
}

TEST_F(Unites, EnLigneSeulementToutPasseParLeServeur) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  auto e = ouvrir();
  EXPECT_TRUE(e->unites().isEmpty());
  EXPECT_TRUE(e->findChild<QWidget*>(QStringLiteral("videUnites"))->isVisible());
  EXPECT_EQ(ajouter(*e, QStringLiteral("KG"), QStringLiteral("Cartons")),
            QStringLiteral("Unité ajoutée avec succès"));
  EXPECT_EQ(ajouter(*e, QStringLiteral("KG")), QStringLiteral("Exception: Cette unité existe déjà"));
  EXPECT_EQ(ajouter(*e, QStringLiteral("Kg")), QStringLiteral("Unité ajoutée avec succès"));
  EXPECT_EQ(e->compte(), 2);
  supprimer(*e, QStringLiteral("Kg"));
  EXPECT_EQ(noms(*e), QStringList{QStringLiteral("KG")});
  EXPECT_EQ(e->compte(), 1);
  EXPECT_TRUE(DatabaseService::instance()
                  .rawQuery(QStringLiteral("SELECT 1 FROM unite_mesure WHERE idm = 'F1'"))
                  .isEmpty());

  const QString chemin = QStringLiteral("/meruva/mob/api_unites.php");
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    QString attendu;
  };
  const Cas cas[] = {
      {"refus",
       {0, 200, QByteArrayLiteral(R"({"status":"error","message":"Compte suspendu"})")},
       QStringLiteral("Erreur chargement: Exception: Compte suspendu")},
      {"refus muet",
       {0, 200, QByteArrayLiteral(R"({"status":"error"})")},
       QStringLiteral("Erreur chargement: Exception: Erreur API")},
      {"HTTP 500",
       {0, 500, QByteArrayLiteral("oups")},
       QStringLiteral("Erreur chargement: Exception: HTTP 500")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    serveurEssai().setComportement(chemin, c.comportement);
    e = ouvrir();
    EXPECT_EQ(BarreMessage::dernier(), c.attendu);
    EXPECT_TRUE(e->findChild<QWidget*>(QStringLiteral("videUnites"))->isVisible());
  }
}

}  // namespace
