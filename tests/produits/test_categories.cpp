/*
 * Drives the categories screen through its own widgets and checks three places after each action:
 * the list shown, the local categories table and what the test server received. A test seeds rows
 * with ligne(), opens the screen with ouvrir(), then acts through ajouter() or cliquerAction().
 * Dialogs are looked up among the application's top-level windows, so one must be closed before
 * the next is sought. Firm and role come from the shared preferences, which SetUp fills before a
 * screen exists and which a test may change while the screen is open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "captures_produits.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "produits/categories_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/envoi_en_pause.h"
#include "ui/avis.h"
#include "ui/barre_message.h"

namespace {

// Finds the category dialog or the help sheet by object name. Hidden windows are skipped, so a
// dialog that is closed but not yet deleted does not count; null means none is open, which is what
// ends the loop in TearDown.
QDialog* dialogueOuvertCat() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->objectName() == QLatin1String("dialogueCategorie") ||
                           w->objectName() == QLatin1String("ficheAide")))
      return qobject_cast<QDialog*>(w);
  return nullptr;
}

class Categories : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("F1"));
    PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  }
  // A failed ASSERT leaves the test body with its dialog still open. Each one is rejected and the
  // pending events run before the base fixture is taken down, so no dialog carries over into the
  // next test.
  void TearDown() override {
    while (QDialog* d = dialogueOuvertCat()) d->reject(), epuiserEvenements();
    TestServeurEssai::TearDown();
  }

  // Writes one reference into both id_enligne and iu, with etat 'ok', so that a seeded row can be
  // told from one the screen creates, which has etat 'no'. Status '0' is a live category and '1' a
  // deactivated one.
  static void ligne(const QString& nom, const QString& idm, const QString& status, const QString& ref) {
    DatabaseService::instance().execute(
        QStringLiteral(
            "INSERT INTO categories (categorie, idm, status, id_enligne, iu, etat) VALUES (?, ?, ?, ?, "
            "?, 'ok')"),
        {nom, idm, status, ref, ref});
  }

  // Returns only once the model says it is loaded; clicks and counts before that would meet an
  // empty list. The default width of 900 gives the table, as the switch to cards happens below
  // 820.
  std::unique_ptr<CategoriesScreen> ouvrir(int largeur = 900) {
    auto e = std::make_unique<CategoriesScreen>();
    e->resize(largeur, 640);
    e->show();
    EXPECT_TRUE(attendreQue([&] { return e->modele().charge(); }));
    epuiserEvenements();
    return e;
  }

  // Through the dialog, as a person does; waits for the sending when there is one.
  static void ajouter(CategoriesScreen& e, const QString& nom, bool envoi = true) {
    // The spy is set up before the click, so a send that ends while the click is still being
    // handled is counted too.
    QSignalSpy fin(&e, &CategoriesScreen::envoiTermine);
    e.findChild<QPushButton*>(QStringLiteral("ajouterCategorie"))->click();
    QDialog* d = dialogueOuvertCat();
    // In a helper, ASSERT leaves only the helper: the test goes on, with the failure recorded.
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("champCategorie"))->setText(nom);
    d->findChild<QPushButton*>(QStringLiteral("validerCategorie"))->click();
    // A refused name sends nothing, so envoiTermine would not come and the wait would run out and
    // fail. Callers pass false for those names.
    if (envoi) {
      EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 35000));
    }
  }

  // Counts rows whatever their status, and compares the name exactly: "boissons" gives 0 while
  // "Boissons" is in the table, as the refusal test expects.
  static int compteNom(const QString& nom, const QString& idm) {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT id FROM categories WHERE categorie = ? AND idm = ?"), {nom, idm})
        .size();
  }

  // Reads the model behind both layouts, so the names come in shown order and after the search
  // filter, whether the table or the cards are visible.
  static QStringList nomsAffiches(CategoriesScreen& e) {
    QStringList n;
    for (int i = 0; i < e.modele().rowCount(); ++i)
      n << e.modele().ligne(i).value(QStringLiteral("categorie")).toString();
    return n;
  }

  // Clicks the edit or delete button of a shown row, in the table or in the cards.
  static void cliquerAction(CategoriesScreen& e, int rang, bool supprimer) {
    // The two layouts are separate views over one model. In the table the buttons sit in column 2;
    // a card is a single cell, so column 0 is used.
    QAbstractItemView* vue =
        e.enTable() ? static_cast<QAbstractItemView*>(e.findChild<QTableView*>()) : e.findChild<QListView*>();
    const QRect cellule = vue->visualRect(e.modele().index(rang, e.enTable() ? 2 : 0));
    // The button's place is computed from the cell's rectangle, with no child widget to look up.
    // That rectangle is in viewport coordinates, which is why the click below goes to the viewport
    // and not to the view.
    const QRect bouton =
        supprimer ? actionsCategorie::boutonSupprimer(cellule) : actionsCategorie::boutonModifier(cellule);
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, bouton.center());
  }
};

TEST_F(Categories, UnNomDejaPrisParUneCategorieVivanteDeLaFirmeEstRefuse) {
  // The push engine would mark the new rows sent: only the immediate send is under test.
  const EnvoiEnPause pause;
  ligne(QStringLiteral("Boissons"), QStringLiteral("F1"), QStringLiteral("0"), QStringLiteral("R1"));
  ligne(QStringLiteral("Eaux"), QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("R2"));
  ligne(QStringLiteral("Sucres"), QStringLiteral("F2"), QStringLiteral("0"), QStringLiteral("R3"));
  auto e = ouvrir();
  // Only "Boissons" counts: "Eaux" is deactivated and "Sucres" belongs to F2.
  EXPECT_EQ(e->compte(), 1);
  struct Cas {
    QString nom;
    bool accepte;
  };
  // "boissons" meets the live "Boissons" of F1, so case is ignored. "eaux" matches a deactivated
  // row only and "sucres" a row of another firm. The trailing space makes "Boissons " a different
  // name, and an empty name is accepted. The count thus goes 1, 1, 2, 3, 4, 5.
  const Cas cas[] = {{QStringLiteral("boissons"), false},
                     {QStringLiteral("eaux"), true},
                     {QStringLiteral("sucres"), true},
                     {QStringLiteral("Boissons "), true},
                     {QString(), true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    const int avant = e->compte();
    ajouter(*e, c.nom, c.accepte);
    EXPECT_EQ(e->compte(), avant + (c.accepte ? 1 : 0));
    EXPECT_EQ(compteNom(c.nom, QStringLiteral("F1")), c.accepte ? 1 : 0);
    if (!c.accepte) {
      EXPECT_EQ(Avis::dernier(), QStringLiteral("La catégorie existe déjà !"));
    }
  }
  // One seeded live row plus the four accepted names.
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compteCategories"))->text(),
            QStringLiteral("5 enregistré·s"));

  // Each new one has its own clock-built reference, stored as iu too, and reached the server.
  const Rows nouvelles = DatabaseService::instance().rawQuery(QStringLiteral(
      "SELECT id_enligne, iu, etat FROM categories WHERE idm = 'F1' AND id_enligne LIKE 'A%'"));
  // The seeded references begin with R, so the LIKE filter leaves just the rows made through the
  // dialog.
  ASSERT_EQ(nouvelles.size(), 4);
  QSet<QString> refs;
  for (const Row& r : nouvelles) {
    const QString ref = r.value(QStringLiteral("id_enligne")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^A\\d{14}L.{4}$")).match(ref).hasMatch())
        << ref.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("iu")).toString(), ref);
    // The server already has the row, yet etat is still 'no': the immediate send does not mark it.
    EXPECT_EQ(r.value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
    refs.insert(ref);
  }
  // A set drops duplicates, so 4 here means that no two rows share a reference, even when created
  // in quick succession.
  EXPECT_EQ(refs.size(), 4);
  // Four requests for five attempts: the refused name was stopped before any sending. The next
  // check shows that the server also stored the four rows.
  EXPECT_EQ(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/sync_categories.php")).size(), 4);
  EXPECT_EQ(serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b
        .rawQuery(QStringLiteral("SELECT 1 FROM auto_sync_lignes WHERE tbl = 'categories' AND idm = 'F1'"))
        .size();
  }),
            4);
}

TEST_F(Categories, UnUserRenommeMaisNeSupprimePasUnAdminDesactive) {
  ligne(QStringLiteral("Boissons"), QStringLiteral("F1"), QStringLiteral("0"), QStringLiteral("R1"));
  ligne(QStringLiteral("Pain"), QStringLiteral("F1"), QStringLiteral("0"), QStringLiteral("R2"));
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  auto e = ouvrir();
  // Renaming to a name in use is accepted.
  cliquerAction(*e, 1, false);
  QDialog* d = dialogueOuvertCat();
  ASSERT_NE(d, nullptr);
  auto* champ = d->findChild<QLineEdit*>(QStringLiteral("champCategorie"));
  EXPECT_EQ(champ->text(), QStringLiteral("Pain"));
  champ->setText(QStringLiteral("Boissons"));
  d->findChild<QPushButton*>(QStringLiteral("validerCategorie"))->click();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Catégorie modifiée avec succès !"));
  EXPECT_EQ(nomsAffiches(*e), (QStringList{QStringLiteral("Boissons"), QStringLiteral("Boissons")}));

  // A User may open the delete confirmation; the refusal comes on validating it, and both rows
  // must still be there afterwards.
  cliquerAction(*e, 0, true);
  d = dialogueOuvertCat();
  ASSERT_NE(d, nullptr);
  d->findChild<QPushButton*>(QStringLiteral("validerCategorie"))->click();
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Vous n'êtes pas autorisé")));
  EXPECT_EQ(e->compte(), 2);

  // The same screen stays open while the role changes, so the role has to be read when the
  // deletion is validated, not when the screen is built.
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  e->resize(600, 640);  // the cards' buttons
  epuiserEvenements();
  ASSERT_FALSE(e->enTable());
  // Both rows are now named "Boissons", so the id is the only way to find the deleted one again,
  // and it must be read before the row leaves the list.
  const QVariant id = e->modele().ligne(0).value(QStringLiteral("id"));
  cliquerAction(*e, 0, true);
  d = dialogueOuvertCat();
  ASSERT_NE(d, nullptr);
  d->findChild<QPushButton*>(QStringLiteral("validerCategorie"))->click();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Catégorie désactivée avec succès !"));
  EXPECT_EQ(e->compte(), 1);
  EXPECT_EQ(e->modele().rowCount(), 1);
  // Deleting keeps the row: status goes to '1', and etat goes from the seeded 'ok' back to 'no',
  // so the change is itself pending.
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT status, etat FROM categories WHERE id = ?"), {id});

  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value(QStringLiteral("status")).toString(), QStringLiteral("1"));
  EXPECT_EQ(r[0].value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
}

TEST_F(Categories, RechercheSansCasseEtTableAPartirDe820) {
  ligne(QStringLiteral("Boissons"), QStringLiteral("F1"), QStringLiteral("0"), QStringLiteral("R1"));
  ligne(QStringLiteral("Pain"), QStringLiteral("F1"), QStringLiteral("0"), QStringLiteral("R2"));
  // 820 is the narrowest width that still shows the table; 819 further down is the widest that
  // shows cards.
  auto e = ouvrir(820);
  EXPECT_TRUE(e->findChild<QTableView*>()->isVisible());
  QTest::keyClicks(e->findChild<QLineEdit*>(QStringLiteral("rechercheCategories")), QStringLiteral("BOI"));
  EXPECT_EQ(nomsAffiches(*e), QStringList{QStringLiteral("Boissons")});
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(e.get(), QStringLiteral("categories_table"));
  }
  // The loop ends on the dark theme, which would otherwise stay in force for the rest of the test.
  theme::appliquer(false);
  e->resize(819, 640);
  epuiserEvenements();
  EXPECT_TRUE(e->findChild<QListView*>()->isVisible());
  EXPECT_FALSE(e->findChild<QTableView*>()->isVisible());
  // These keys are added to the "BOI" already in the field, giving "BOIx", which no name contains,
  // so the empty-list label appears.
  QTest::keyClicks(e->findChild<QLineEdit*>(QStringLiteral("rechercheCategories")), QStringLiteral("x"));
  EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("videCategories"))->isVisible());
}

TEST_F(Categories, LEnvoiQuiEchoueGardeLaCategorieEtLeDit) {
  auto e = ouvrir();
  const QString chemin = QStringLiteral("/meruva/mob/sync_categories.php");
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    QString attendu;
  };
  // Both a bad HTTP status and an unreadable body give the general message. A well-formed refusal
  // shows the server's own message, or "Erreur API" when it has none.
  const Cas cas[] = {
      {"HTTP 500", {0, 500, QByteArrayLiteral("oups")}, QStringLiteral("Erreur Exception")},
      {"pas du JSON", {0, 200, QByteArrayLiteral("<html>")}, QStringLiteral("Erreur Exception")},
      {"refus",
       {0, 200, QByteArrayLiteral(R"({"status":"error","message":"Quota atteint"})")},
       QStringLiteral("Quota atteint")},
      {"refus muet", {0, 200, QByteArrayLiteral(R"({"status":"error"})")}, QStringLiteral("Erreur API")},
  };
  // Numbered names keep each case new; a repeated one would be refused as a duplicate and nothing
  // would be sent.
  int n = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    serveurEssai().setComportement(chemin, c.comportement);
    const QString nom = QStringLiteral("Cat") + QString::number(++n);
    ajouter(*e, nom);
    EXPECT_EQ(BarreMessage::dernier(), c.attendu);
    EXPECT_EQ(compteNom(nom, QStringLiteral("F1")), 1);
    // The sending flag and the veil over the screen must both be cleared on failure, or the next
    // round could not be worked by hand.
    EXPECT_FALSE(e->enEnvoi());
    EXPECT_FALSE(e->findChild<QWidget*>(QStringLiteral("voileCategories"))->isVisible());
  }
  serveurEssai().effacerComportements();
  // With the server stopped there is no answer at all: the user gets the same message as for HTTP
  // 500, and the category is still kept locally.
  serveurEssai().arreter();
  ajouter(*e, QStringLiteral("Hors ligne"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Erreur Exception"));
  EXPECT_EQ(compteNom(QStringLiteral("Hors ligne"), QStringLiteral("F1")), 1);
  EXPECT_FALSE(e->enEnvoi());
}

TEST_F(Categories, LeSchemaRetireUnIndexUniqueSurLeNomSeul) {
  auto& db = DatabaseService::instance();
  ligne(QStringLiteral("Boissons"), QStringLiteral("F1"), QStringLiteral("0"), QStringLiteral("R1"));
  ligne(QStringLiteral("Pain"), QStringLiteral("F2"), QStringLiteral("1"), QStringLiteral("R2"));
  // An index on the name alone would stop two firms from using the same name. The two seeded names
  // differ, so it can be created.
  semis(db).execute(QStringLiteral("CREATE UNIQUE INDEX idx_nom_categorie ON categories(categorie)"));
  const Rows avant = db.rawQuery(QStringLiteral("SELECT * FROM categories ORDER BY id"));
  etapeSeule(MigrationV122(), *attendre(db.database()), PreferencesStore::instance());
  // Whole rows are compared, ids included, so removing the index may not renumber or alter
  // anything.
  EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT * FROM categories ORDER BY id")), avant);
  bool unique = false;
  for (const Row& i : db.rawQuery(QStringLiteral("PRAGMA index_list('categories')")))
    unique = unique || i.value(QStringLiteral("unique")).toInt() == 1;
  EXPECT_FALSE(unique);
  // "Boissons" already exists for F1; with the unique index still there, this insert for F2 would
  // fail.
  db.execute(
      QStringLiteral("INSERT INTO categories (categorie, idm, status) VALUES ('Boissons', 'F2', '0')"));
  const QString schema =
      db.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'categories'"))[0]
          .value("sql")
          .toString();
  // A second run finds nothing to remove and must leave the table's definition text exactly as it
  // was.
  etapeSeule(MigrationV122(), *attendre(db.database()), PreferencesStore::instance());
  EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'categories'"))[0]
                .value("sql")
                .toString(),
            schema);
}

TEST_F(Categories, LaFicheDAideSOuvreDepuisLeMenu) {
  ligne(QStringLiteral("Boissons"), QStringLiteral("F1"), QStringLiteral("0"),
        QStringLiteral("A20250305090703L"));
  ligne(QStringLiteral("Papeterie"), QStringLiteral("F1"), QStringLiteral("0"),
        QStringLiteral("A20250305090709L"));
  auto e = ouvrir(600);
  auto* menu = e->findChild<QMenu*>(QStringLiteral("menuCategoriesListe"));
  const QList<QAction*> actions = menu->actions();
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Comment ça marche"));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->data().toString(), QStringLiteral("Importer"));
  EXPECT_EQ(actions[3]->data().toString(), QStringLiteral("Exporter"));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(e.get(), QStringLiteral("categories_cartes"));
    // trigger() returns with the sheet still open, so it can be looked up at once. Each pass opens
    // its own sheet and closes it, which the null check at the end of the loop confirms.
    actions[0]->trigger();
    QDialog* fiche = dialogueOuvertCat();
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(fiche->findChild<QLabel*>(QStringLiteral("titreFicheAide"))->text(),
              QStringLiteral("Catégories"));
    epuiserEvenements();
    capturerProduits(fiche, QStringLiteral("categories_fiche"));
    fiche->findChild<QPushButton*>(QStringLiteral("compris"))->click();
    epuiserEvenements();
    EXPECT_EQ(dialogueOuvertCat(), nullptr);
  }
  theme::appliquer(false);
}

}  // namespace
