/*
 * Drives the product edit form as a user would: fields and buttons are found by object name,
 * filled and clicked, then the local tables, the requests the test server received and the
 * messages shown are checked. The fixture seeds one product under the same barcode in branches S1
 * and S2 and opens the form on the S1 row, so a test can tell a change kept to one branch from one
 * carried to both. Preferences, branch rows and server data are set before the screen is opened,
 * because it loads from them. Dialogs are separate top-level windows, looked up by name while
 * visible. Teardown closes them, drops the navigator, and waits for a running sync pass before the
 * server goes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "captures_produits.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "produits/modifier_produit_screen.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"

namespace testModifierProduitScreen {

namespace {

// A hidden dialog counts as absent, so a null result serves the tests as proof that a question was
// not asked or has been put aside. Null is also what a visible window of that name gives if it is
// not a QDialog.
QDialog* dialogue(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// The base class brings the test server; this one adds the seeded product and one navigator per
// opened screen. The sync service, the delay factor and the preferences are reached through
// process-wide access, so what one test changes there would be seen by the next unless it is put
// back.
class ModifierProduitEcran : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    AutoSyncService::instance().reinitialiser();
    // Delays run at a twentieth of their length, so 1000 ms becomes 50 ms. The factor is global,
    // which is why TearDown sets it back to 1.0.
    horloge::setFacteurDelais(0.05);
    // These values must match the seeded rows: idm 12 and branch S1 are what the product, the
    // categories and the stock entry below are filed under.
    reglerPreferences({"idm=12", "idsuc=S1", "devise=FC"});
    auto& db = DatabaseService::instance();
    // "Boissons" carries the identifier A1, which a save is expected to write to id_categorie when
    // that name is typed in the form.
    db.execute(
        QStringLiteral("INSERT INTO categories (categorie, idm, status, id_enligne, iu, etat) VALUES "
                       "('Boissons', '12', '0', 'A1', 'A1', 'ok'), ('Savons', '12', '0', '', '', 'ok')"));
    // The numbers are chosen to be told apart: prix_gros 90 differs from pv 100, so an overwritten
    // wholesale price shows, and qte starts at 0 although the journal below holds 7 for S1.
    for (const char* suc : {"S1", "S2"})
      db.insert(QStringLiteral("produits"), {{"produit", "Savon"},
                                             {"barcode", "123"},
                                             {"pa", 80.0},
                                             {"pv", 100.0},
                                             {"prix_gros", 90.0},
                                             {"idm", "12"},
                                             {"id_suc", suc},
                                             {"status", 0},
                                             {"qte", 0},
                                             {"etat", "ok"},
                                             {"nature", "Produit"},
                                             {"devise", "FC"},
                                             {"point", 2.0}});
    // The sole stock movement: 7 units in for S1, none for S2. The form is expected to show this
    // figure in place of the 0 stored on the product row.
    semis(db).insert(QStringLiteral("entre_sorties"), {{"barcode", "123"},
                                                       {"idm", "12"},
                                                       {"id_suc", "S1"},
                                                       {"operation", "Entree"},
                                                       {"qte", 7},
                                                       {"status", "0"},
                                                       {"iu", "E1"}});
    _ligne = db.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id_suc = 'S1'")).first();
    // The catalogue read the code as a number.
    _ligne.insert(QStringLiteral("barcode"), 123.0);
  }
  void TearDown() override {
    // The lookup is repeated after each close, so several dialogs of one name are closed in turn.
    // Events are drained between two lookups to let the closing take effect. This comes before the
    // navigator is dropped, while the screens that opened the dialogs still exist.
    for (const char* d : {"dialoguePorteePrix", "dialogueInformation", "progressionModification"})
      while (QDialog* v = dialogue(d)) v->done(QDialog::Rejected), epuiserEvenements();
    _nav.reset();
    // A pass the save set off ends here, not in the next test, against its server.
    EXPECT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }));
    // Reset once the pass is over, and before the base class takes the server down.
    AutoSyncService::instance().reinitialiser();
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }

  // Opens the form on _ligne in a fresh navigator and waits for loading to end, so the fields are
  // filled on return. A second call replaces the navigator: pointers from the first call must not
  // be used afterwards. The quantity can arrive later than this, so tests that need it wait for it
  // separately.
  ModifierProduitScreen* ouvrir() {
    _nav.reset(ouvrirNavigateur(760, 900));
    auto* e = new ModifierProduitScreen(_ligne);
    _nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  static QLineEdit* champ(QWidget* e, const char* nom) {
    return e->findChild<QLineEdit*>(QString::fromLatin1(nom));
  }
  // Presses "Modifier"; gives whether the save ended (false while a question waits).
  static bool modifier(ModifierProduitScreen* e, bool attendreFin = true) {
    // The spy is made before the click, since a signal sent during the click would otherwise be
    // missed.
    QSignalSpy fin(e, &ModifierProduitScreen::enregistrementTermine);
    e->findChild<QPushButton*>(QStringLiteral("modifierProduit"))->click();
    if (!attendreFin) {
      epuiserEvenements();  // a question, or an error under its field, stops the save before any query
      return !fin.isEmpty();
    }
    // True means that the save ended, not that it succeeded: a refusal by the server ends it too.
    // The wait has its own, longer limit because a save can include an exchange with the server.
    const bool ok = attendreQue([&] { return !fin.isEmpty(); }, 20000);
    epuiserEvenements();
    return ok;
  }
  // Reads the table afresh at each call, so it shows what is stored now, unlike _ligne. The branch
  // alone is enough to pick the row because the fixture puts one product in each; a branch without
  // a row would break first().
  static Row copie(const char* suc) {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT * FROM produits WHERE id_suc = ?"), {QString::fromLatin1(suc)})
        .first();
  }
  // With no row in this table the screen reports 1 branch; with these two it reports 2, and a
  // changed price then raises the scope question. Call it before ouvrir().
  void deuxSuccursales() {
    for (int i = 0; i < 2; ++i)
      DatabaseService::instance().insert(QStringLiteral("succursal"), {{"idm", "12"}});
  }

  std::unique_ptr<Navigateur> _nav;
  // The row handed to the form, kept as it was at SetUp apart from its numeric barcode. Saves do
  // not update it.
  Row _ligne;
};

TEST_F(ModifierProduitEcran, OuvertureEtCaptures) {
  for (bool options : {false, true}) {
    SCOPED_TRACE(options);
    // The settings are written before the form is opened, as they decide which optional fields it
    // shows. They stay in the store from one round to the next, so both rounds write the full
    // list.
    for (const char* cle : {"vente_gros_detail", "colonne_emplacement_produit", "gerer_fournisseur",
                            "fidelite_client", "fidelite_reseau_active"})
      PreferencesStore::instance().setString(QString::fromLatin1(cle),
                                             options ? QStringLiteral("oui") : QString());
    auto* e = ouvrir();
    // On the second round the table already holds 7, but the form is again opened with the old
    // row, whose qte is 0.
    EXPECT_TRUE(attendreQue([&] { return champ(e, "champQuantite")->text() == QLatin1String("7"); }))
        << "the journal's figure";
    EXPECT_DOUBLE_EQ(copie("S1").value(QStringLiteral("qte")).toDouble(), 7) << "stored back";
    EXPECT_EQ(champ(e, "champCodeBarres")->text(), QStringLiteral("123"));
    // Filling the form must not set off the rule checked at the end of this test, where a typed
    // selling price replaces the wholesale price; otherwise 90 would already have become 100 here.
    EXPECT_EQ(champ(e, "champPrixGros")->text(), QStringLiteral("90,00")) << "the opening leaves it";
    EXPECT_EQ(champ(e, "champPrixGros")->isVisibleTo(e), options);
    EXPECT_EQ(champ(e, "champFournisseur")->isVisibleTo(e), options);
    EXPECT_EQ(champ(e, "champPointsAcheteur")->isVisibleTo(e), options);
    EXPECT_EQ(champ(e, "champPointsAcheteur")->text(), QStringLiteral("2")) << "the row's point";
    EXPECT_EQ(e->categories(), (QStringList{"Boissons", "Savons"}));
    // The theme applies to the whole application, so the light one is put back after the two
    // captures.
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      capturerProduits(e, options ? QStringLiteral("modifier_options") : QStringLiteral("modifier"));
    }
    theme::appliquer(false);
    // A change of text is enough to carry the price over: "12,5" is read as 12.5 and written to
    // the wholesale field with two decimals, "12,50".
    champ(e, "champPrixVente")->setText(QStringLiteral("12,5"));
    EXPECT_EQ(champ(e, "champPrixGros")->text(), QStringLiteral("12,50"));
  }
}

TEST_F(ModifierProduitEcran, PrixParMargeDansLaDeviseDuFormulaire) {
  // The field's choice, not the stored row's FC; none: the firm's.
  const struct {
    const char* champ;
    // The cost of 80 plus 10 percent gives 88,00 in both cases; just the currency differs. "usd"
    // comes out in capitals, and a no-break space joins amount and currency, so an ordinary space
    // here would fail the comparison.
    QString attendu;
  } cas[] = {{"usd", "Prix de vente généré: 88,00\u00a0USD"}, {"", "Prix de vente généré: 88,00\u00a0EURO"}};
  PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("EURO"));
  auto* e = ouvrir();
  for (const auto& c : cas) {
    champ(e, "champDevise")->setText(QString::fromLatin1(c.champ));
    e->findChild<QToolButton*>(QStringLiteral("margePourcentage"))->click();
    QDialog* d = dialogue("dialoguePourcentage");
    ASSERT_NE(d, nullptr) << c.champ;
    d->findChild<QLineEdit*>(QStringLiteral("champPourcentage"))->setText(QStringLiteral("10"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("prixGenere"))->text(), c.attendu) << c.champ;
    // Closed before the next case, so that the next lookup finds the new dialog and not this one.
    d->reject();
    epuiserEvenements();
  }
}

TEST_F(ModifierProduitEcran, UneSuccursaleNeDemandeRien) {
  auto* e = ouvrir();
  EXPECT_EQ(e->nombreSuccursales(), 1);
  champ(e, "champPrixVente")->clear();
  EXPECT_FALSE(modifier(e, false));
  EXPECT_EQ(erreurChamp::etiquette(champ(e, "champPrixVente"))->text(), QStringLiteral("Requis"));
  champ(e, "champPrixVente")->setText(QStringLiteral("150"));
  // The price is right by now, so the tax rate is the one field that can stop this save.
  champ(e, "champTva")->setText(QStringLiteral("seize"));
  EXPECT_FALSE(modifier(e, false));
  EXPECT_EQ(erreurChamp::etiquette(champ(e, "champTva"))->text(), lecteurNombre::messageInvalide());
  // An empty rate is accepted and stored as 0, unlike the selling price, which is required.
  champ(e, "champTva")->setText(QString());
  champ(e, "champCoutRevient")->setText(QStringLiteral("12,5"));
  // The category is typed by name but stored by identifier: "Boissons" becomes A1.
  champ(e, "champCategorie")->setText(QStringLiteral("Boissons"));
  ASSERT_TRUE(modifier(e));
  EXPECT_EQ(dialogue("dialoguePorteePrix"), nullptr);
  const Row s1 = copie("S1");
  EXPECT_DOUBLE_EQ(s1.value(QStringLiteral("pa")).toDouble(), 12.5);
  EXPECT_DOUBLE_EQ(s1.value(QStringLiteral("pv")).toDouble(), 150);
  EXPECT_DOUBLE_EQ(s1.value(QStringLiteral("tva")).toDouble(), 0);
  EXPECT_EQ(s1.value(QStringLiteral("id_categorie")).toString(), QStringLiteral("A1"));
  EXPECT_EQ(s1.value(QStringLiteral("barcode")).toString(), QStringLiteral("123"));
  EXPECT_DOUBLE_EQ(copie("S2").value(QStringLiteral("pv")).toDouble(), 100) << "this branch only";
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kMajProduit).isEmpty())
      << "123.0 and 123: no barcode change";
  EXPECT_EQ(Avis::dernier(), QStringLiteral("✅ Produit modifié avec succès"));
  EXPECT_EQ(_nav->courant()->objectName(), QStringLiteral("ProduitsScreen"));
}

TEST_F(ModifierProduitEcran, PorteeDuPrixEtNom) {
  deuxSuccursales();
  auto* e = ouvrir();
  EXPECT_EQ(e->nombreSuccursales(), 2);
  champ(e, "champPrixVente")->setText(QStringLiteral("150"));
  // Two branches and a changed price: the save stops at the question, so no end signal has come
  // and the helper gives false.
  EXPECT_FALSE(modifier(e, false));
  QDialog* d = dialogue("dialoguePorteePrix");
  ASSERT_NE(d, nullptr);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(d, QStringLiteral("modifier_portee_prix"));
  }
  theme::appliquer(false);
  // Cancelling must write nothing and also release the form, or the second save below could not
  // start.
  d->findChild<QPushButton*>(QStringLiteral("annulerPortee"))->click();
  epuiserEvenements();
  EXPECT_DOUBLE_EQ(copie("S1").value(QStringLiteral("pv")).toDouble(), 100) << "nothing saved";
  EXPECT_FALSE(e->enregistrementEnCours());

  champ(e, "champNom")->setText(QStringLiteral("Savon Or"));
  // A spy of its own is needed: the one inside modifier() is gone when that call returns, and this
  // save ends only after the question is answered.
  QSignalSpy fin(e, &ModifierProduitScreen::enregistrementTermine);
  modifier(e, false);
  ASSERT_TRUE(attendreQue([] { return dialogue("dialoguePorteePrix") != nullptr; }));
  dialogue("dialoguePorteePrix")->findChild<QPushButton*>(QStringLiteral("porteeToutes"))->click();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  const Row s2 = copie("S2");
  EXPECT_DOUBLE_EQ(s2.value(QStringLiteral("pv")).toDouble(), 150);
  EXPECT_EQ(s2.value(QStringLiteral("produit")).toString(), QStringLiteral("Savon Or"));
  const auto r = serveurEssai().requetesRecues(cheminsEssai::kMajProduit);
  ASSERT_EQ(r.size(), 1);
  // The text is compared whole, so key order and number format count: whole amounts are sent
  // without decimals. The old wholesale price of 90 was replaced by 150 when the selling price was
  // typed.
  EXPECT_EQ(r[0].valeur(QStringLiteral("champs")),
            QStringLiteral(
                "{\"produit\":\"Savon Or\",\"pa\":80,\"pv\":150,\"prix_gros\":150,\"remise\":0,\"tva\":0}"))
      << "the wholesale price follows the typed selling price";
}

TEST_F(ModifierProduitEcran, UnNomSeulVaPartoutSansQuestion) {
  deuxSuccursales();
  auto* e = ouvrir();
  champ(e, "champNom")->setText(QStringLiteral("Savon Or"));
  ASSERT_TRUE(modifier(e));
  EXPECT_EQ(copie("S2").value(QStringLiteral("produit")).toString(), QStringLiteral("Savon Or"));
  EXPECT_DOUBLE_EQ(copie("S2").value(QStringLiteral("pv")).toDouble(), 100);
  const auto r = serveurEssai().requetesRecues(cheminsEssai::kMajProduit);
  ASSERT_EQ(r.size(), 1);
  // Just the changed name is sent. Prices left alone stay out of the request, so the other branch
  // keeps its own.
  EXPECT_EQ(r[0].valeur(QStringLiteral("champs")), QStringLiteral("{\"produit\":\"Savon Or\"}"));
}

TEST_F(ModifierProduitEcran, CodeBarresRefuseGardeLeFormulaire) {
  // The refusal comes with HTTP status 200, so it has to be read from the body's "status" and not
  // from the HTTP code.
  serveurEssai().setComportement(cheminsEssai::kMajProduit,
                                 {.statut = 200, .corps = "{\"status\":\"error\",\"message\":\"Refusé\"}"});
  auto* e = ouvrir();
  champ(e, "champCodeBarres")->setText(QString());
  modifier(e, false);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Le code-barres est obligatoire"));
  // The spaces are deliberate: after the refusal the field must still hold the text exactly as
  // typed, while the accepted save further down stores "456" without them.
  champ(e, "champCodeBarres")->setText(QStringLiteral(" 456 "));
  // Must exist before the save to catch the line logged during it.
  CaptureJournal journal;
  ASSERT_TRUE(modifier(e));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Erreur: Refusé"));
  EXPECT_TRUE(journal.contient(QStringLiteral("❌ Erreur lors de la modification: Refusé")));
  EXPECT_EQ(champ(e, "champCodeBarres")->text(), QStringLiteral(" 456 "));
  // The server is asked first: as it refused, the local row keeps the old code.
  EXPECT_EQ(copie("S1").value(QStringLiteral("barcode")).toString(), QStringLiteral("123"));
  EXPECT_FALSE(e->enregistrementEnCours());
  EXPECT_EQ(_nav->courant(), e);

  serveurEssai().effacerComportements();
  // The server now holds the product under its old code 123, so the default behaviour has a row to
  // change.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, QStringLiteral("12"), QStringLiteral("S1"), QStringLiteral("Savon"),
                                  QStringLiteral("123"), 0);
  });
  ASSERT_TRUE(modifier(e));
  EXPECT_EQ(copie("S1").value(QStringLiteral("barcode")).toString(), QStringLiteral("456"));
  // The code changes in both branches without a question, though S1 is the branch being edited.
  EXPECT_EQ(copie("S2").value(QStringLiteral("barcode")).toString(), QStringLiteral("456"));
}

TEST_F(ModifierProduitEcran, EnLigneSeulement) {
  horloge::setFacteurDelais(1);  // no timer is awaited here; a scaled-down request limit only invites misses
  // Set before ouvrir(), so that the form loads from the server from the start.
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  // The server's data differs from the local data on purpose: category "Hygiène" against
  // "Boissons" and "Savons", 3 branches against 1, quantity 42 against the journal's 7. The checks
  // can thus tell which source was read.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral("INSERT INTO categories_essai (idm, categorie) VALUES ('12', 'Hygiène')"));
    b.execute(QStringLiteral(
        "INSERT INTO succursales (idm, nomsuccursale) VALUES (12, 'A'), (12, 'B'), (12, 'C')"));
    lignesPousseesSemees::produit(b, QStringLiteral("12"), QStringLiteral("S1"), QStringLiteral("Savon"),
                                  QStringLiteral("123"), 42);
    lignesPousseesSemees::produit(b, QStringLiteral("12"), QStringLiteral("S2"), QStringLiteral("Savon"),
                                  QStringLiteral("123"), 0);
  });
  auto* e = ouvrir();
  EXPECT_EQ(e->categories(), QStringList{"Hygiène"});
  EXPECT_EQ(e->nombreSuccursales(), 3);
  EXPECT_TRUE(attendreQue([&] { return champ(e, "champQuantite")->text() == QLatin1String("42"); }));
  // In the ordinary mode the figure is stored back on the local row; here the row keeps its 0.
  EXPECT_DOUBLE_EQ(copie("S1").value(QStringLiteral("qte")).toDouble(), 0) << "nothing local";
  champ(e, "champNom")->setText(QStringLiteral("Savon Or"));
  champ(e, "champCategorie")->setText(QStringLiteral("Hygiène"));
  ASSERT_TRUE(modifier(e));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("✅ Produit modifié avec succès"));
  const auto r = serveurEssai().requetesRecues(cheminsEssai::kMajProduit);
  // The last request is the one examined below, so the test does not depend on how many were sent.
  ASSERT_FALSE(r.isEmpty());
  EXPECT_EQ(r.last().valeur(QStringLiteral("action")), QStringLiteral("update_produit_v2"));
  // The name goes in the set meant for every branch, while the category goes with the edited row
  // in "data", by its name, not by a local identifier.
  EXPECT_EQ(r.last().valeur(QStringLiteral("champs_toutes")), QStringLiteral("{\"produit\":\"Savon Or\"}"));
  EXPECT_TRUE(
      r.last().valeur(QStringLiteral("data")).contains(QStringLiteral("\"id_categorie\":\"Hygiène\"")));
  EXPECT_EQ(copie("S1").value(QStringLiteral("produit")).toString(), QStringLiteral("Savon"))
      << "nothing local";
  const Rows serveur = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT produit FROM ") + lignes_poussees_essai::sqlProduits() +
                      QStringLiteral(" AS p ORDER BY id_suc"));
  });
  // Rows are sorted by branch, so index 1 is S2: the name reached the branch that was not being
  // edited.
  EXPECT_EQ(serveur.value(1).value(QStringLiteral("produit")).toString(), QStringLiteral("Savon Or"));
}

TEST_F(ModifierProduitEcran, InformationQuantite) {
  auto* e = ouvrir();
  // A real mouse click is sent, because clicking the quantity opens an explanation that leads to
  // the stock operations.
  QTest::mouseClick(champ(e, "champQuantite"), Qt::LeftButton);
  QDialog* d = dialogue("dialogueInformation");
  ASSERT_NE(d, nullptr);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(d, QStringLiteral("modifier_information"));
  }
  theme::appliquer(false);
  d->findChild<QPushButton*>(QStringLiteral("allerOperationsStock"))->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == QStringLiteral("EntreesScreen"); }));
  EXPECT_EQ(_nav->courant()->objectName(), QStringLiteral("EntreesScreen"));
  // The dialog is hidden, not finished, while the other screen is in front, and going back must
  // show it again. TearDown then closes it.
  EXPECT_EQ(dialogue("dialogueInformation"), nullptr);
  _nav->back();
  EXPECT_TRUE(attendreQue([] { return dialogue("dialogueInformation") != nullptr; })) << "it waited beneath";
}

}  // namespace

}  // namespace testModifierProduitScreen
