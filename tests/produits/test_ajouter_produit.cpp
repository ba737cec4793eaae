/*
 * Drives the add-product form as a user would, finding fields, buttons and dialogs by object name
 * and reading the outcome from the local database, the last notice and the last bar message. The
 * fixture gives each of its tests a ready database with one category and a set of preferences,
 * then closes leftover dialogs. A save always goes through the same steps: fill the form, press
 * the button, wait for the end-of-save signal, then check. Preferences must be set before a form
 * is opened when the test expects its fields to depend on them. The help sheet's content and the
 * searchable list are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "captures_produits.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "produits/ajouter_produit_screen.h"
#include "produits/cout_revient_sheet.h"
#include "produits/creation_produit.h"
#include "produits/fiche_ajout_produit.h"
#include "produits/modification_produit.h"
#include "produits/selecteurs_produit.h"
#include "scanner_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"

namespace {

// Hidden dialogs are ignored, so the same call serves to wait for an opening (not null) and for a
// closing (null). It also gives null when the widget of that name is not a QDialog.
QDialog* dialogueVisible(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// Owns the state shared by the form's tests. The helpers are static where they need only the form
// they are given, so they work the same on a form opened here or one placed in a navigator.
class AjoutProduit : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // F1 and S1 are repeated in the rows that tests insert by hand, and FC is the currency a saved
    // product is expected to carry.
    reglerPreferences({"idm=F1", "idsuc=S1", "devise=FC", "nom=Awa"});
    // Status '0' marks a live category; a later test inserts deleted ones with '1'. The fixed
    // reference lets tests check that a product stores it rather than the category's name.
    DatabaseService::instance().execute(
        QStringLiteral("INSERT INTO categories (categorie, idm, status, id_enligne, iu, etat) VALUES "
                       "('Boissons', 'F1', '0', "
                       "'A20240305L', 'A20240305L', 'ok')"));
  }
  void TearDown() override {
    // A dialog left open by a failed test would stay a top-level widget and be found by name in
    // the next one. The loop repeats because several may share a name; done() hides the dialog, so
    // each pass moves on.
    for (const char* d : {"dialogueRestauration", "dialogueCreationRapide", "dialoguePourcentage",
                          "feuilleUnites", "feuilleCoutRevient", "ficheAide"})
      while (QDialog* v = dialogueVisible(d)) v->done(QDialog::Rejected), epuiserEvenements();
    // The player is a singleton that outlives the test, while the output set by the scanner test
    // captures a local list by reference. Without this reset a later sound would write into a
    // destroyed list.
    LecteurSon::instance().setSortie({});
    TestServeurEssai::TearDown();
  }

  // The form must be shown, as tests check the visibility of its fields, and must be ready before
  // it is filled. The caller owns it: dropping or replacing the pointer destroys the form.
  std::unique_ptr<AjouterProduitScreen> ouvrir() {
    auto e = std::make_unique<AjouterProduitScreen>();
    e->resize(760, 900);
    e->show();
    EXPECT_TRUE(attendreQue([&] { return e->pret(); }));
    epuiserEvenements();
    return e;
  }

  // Gives null for an unknown name, and callers use the result directly, so a renamed field
  // crashes the test instead of failing it politely.
  static QLineEdit* champ(AjouterProduitScreen& e, const char* nom) {
    return e.findChild<QLineEdit*>(QString::fromLatin1(nom));
  }

  // Fills what a valid product needs, with a cost of 1,5 and a price of 3. Tax, discount, minimum
  // stock and expiry date are left as they are: a value typed there earlier survives this call,
  // and a test that wants it gone must clear it.
  static void remplir(AjouterProduitScreen& e, const QString& nom, const QString& qte,
                      const QString& code = {}) {
    champ(e, "champNom")->setText(nom);
    champ(e, "champCoutRevient")->setText(QStringLiteral("1,5"));
    champ(e, "champPrixVente")->setText(QStringLiteral("3"));
    champ(e, "champQuantite")->setText(qte);
    champ(e, "champCodeBarres")->setText(code);
    e.findChild<QComboBox*>(QStringLiteral("choixCategorie"))->setCurrentText(QStringLiteral("Boissons"));
  }

  // The spy is created before the click so that a save ending immediately is still seen. The
  // signal also comes when a save is refused for a duplicate, so callers tell the outcomes apart
  // by the notice. A form stopped by a field error must not go through here.
  static void enregistrer(AjouterProduitScreen& e) {
    QSignalSpy fin(&e, &AjouterProduitScreen::enregistrementTermine);
    e.findChild<QPushButton*>(QStringLiteral("enregistrerProduit"))->click();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
  }

  // The query must name its column n and return at least one row; a COUNT without grouping does so
  // even on an empty table.
  static int nombre(const QString& sql) {
    return DatabaseService::instance().rawQuery(sql).first().value(QStringLiteral("n")).toInt();
  }
};

TEST_F(AjoutProduit, EnregistrementLocalEtSesRefus) {
  auto e = ouvrir();
  auto* enregistrerBouton = e->findChild<QPushButton*>(QStringLiteral("enregistrerProduit"));
  // Required fields, then no category.
  enregistrerBouton->click();
  EXPECT_EQ(erreurChamp::etiquette(champ(*e, "champNom"))->text(), QStringLiteral("Requis"));
  remplir(*e, QStringLiteral("Eau 50 cl"), QStringLiteral("24"), QStringLiteral("111"));
  // Removing the category after a complete fill leaves it as the only fault, so the notice cannot
  // come from another field.
  e->findChild<QComboBox*>(QStringLiteral("choixCategorie"))->setCurrentIndex(-1);
  enregistrerBouton->click();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Veuillez sélectionner une catégorie"));
  // No progress dialog may be showing: the refusal comes before the save begins.
  EXPECT_EQ(dialogueVisible("progressionProduit"), nullptr);
  // A non-number is refused under its field.
  remplir(*e, QStringLiteral("Eau 50 cl"), QStringLiteral("24"), QStringLiteral("111"));
  champ(*e, "champTva")->setText(QStringLiteral("seize"));
  enregistrerBouton->click();
  EXPECT_EQ(erreurChamp::etiquette(champ(*e, "champTva"))->text(), QStringLiteral("Nombre invalide"));
  // The message is read, under its field: inside its block, not floated and clipped by it.
  const auto luSousLeChamp = [&](const char* nom) {
    epuiserEvenements();
    QLabel* l = erreurChamp::etiquette(champ(*e, nom));
    ASSERT_NE(l, nullptr) << nom;
    EXPECT_TRUE(l->isVisible()) << nom;
    EXPECT_TRUE(l->parentWidget()->rect().contains(l->geometry())) << nom;
    // The field and the label may have different parents, so the field's corner is converted to
    // the label's parent before the two heights are compared.
    EXPECT_GE(l->geometry().top(),
              champ(*e, nom)->mapTo(l->parentWidget(), QPoint(0, 0)).y() + champ(*e, nom)->height())
        << nom;
  };
  luSousLeChamp("champTva");
  champ(*e, "champNom")->clear();
  enregistrerBouton->click();
  luSousLeChamp("champNom");
  remplir(*e, QStringLiteral("Eau 50 cl"), QStringLiteral("24"), QStringLiteral("111"));
  // A price is refused with its reason; nothing is saved.
  for (const auto& [saisi, refus] :
       {std::pair{"-5000", "Prix de vente : un montant ne peut pas être négatif."},
        std::pair{"0,001", "Prix de vente : deux décimales au plus."},
        std::pair{"5 OOO", "Prix de vente : « 5 OOO » n'est pas un nombre."}}) {
    // Three separate rules are tried: the sign, the number of decimals (0,001 has three) and the
    // characters, since "5 OOO" is written with the letter O.
    champ(*e, "champPrixVente")->setText(QString::fromUtf8(saisi));
    // "seize" is still in the tax field, as remplir does not touch it. A valid tax makes the price
    // the only fault.
    champ(*e, "champTva")->setText(QStringLiteral("16"));
    enregistrerBouton->click();
    epuiserEvenements();
    ASSERT_NE(erreurChamp::etiquette(champ(*e, "champPrixVente")), nullptr) << saisi;
    EXPECT_EQ(erreurChamp::etiquette(champ(*e, "champPrixVente"))->text(), QString::fromUtf8(refus));
  }
  EXPECT_EQ(nombre(QStringLiteral("SELECT COUNT(*) AS n FROM produits")), 0);
  champ(*e, "champPrixVente")->setText(QStringLiteral("3"));
  champ(*e, "champTva")->setText(QStringLiteral("16"));
  // What a product carries beyond its name must not follow the next one.
  champ(*e, "champStockMinimum")->setText(QStringLiteral("5"));
  champ(*e, "champRemise")->setText(QStringLiteral("10"));
  champ(*e, "champDateExpiration")->setText(QStringLiteral("2027-06-30"));

  // Two quick presses run one save.
  QSignalSpy fin(e.get(), &AjouterProduitScreen::enregistrementTermine);
  enregistrerBouton->click();
  // Calling the save directly bypasses the button, so the protection tested is the one inside the
  // save itself. The second run must end without a second signal or a second product.
  lancerTache(e->_ajouterProduit(), QStringLiteral("second"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("✅ Produit ajouté avec succès !"));
  EXPECT_EQ(fin.size(), 1);
  const Row p = DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM produits")).first();
  // The typed "1,5" is stored as the number 1.5, and the category is stored by its reference.
  EXPECT_EQ(p.value(QStringLiteral("pa")).toDouble(), 1.5);
  EXPECT_EQ(p.value(QStringLiteral("tva")).toDouble(), 16.0);
  EXPECT_EQ(p.value(QStringLiteral("id_categorie")), QStringLiteral("A20240305L"));
  EXPECT_EQ(p.value(QStringLiteral("nature")), QStringLiteral("Produit"));
  EXPECT_EQ(p.value(QStringLiteral("devise")), QStringLiteral("FC"));
  // The opening quantity of 24 must be recorded as one stock entry, not only as a number on the
  // product.
  EXPECT_EQ(nombre(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '111'")), 1);
  // The form is emptied, every field: the next product inherits no code, tax, date or discount.
  for (QLineEdit* c : e->findChildren<QLineEdit*>()) {
    if (c->objectName().startsWith(QLatin1String("champ"))) {
      EXPECT_TRUE(c->text().isEmpty()) << c->objectName().toStdString();
    }
  }
  EXPECT_FALSE(e->saisieEnCours());
  // Same code with a new name: only the barcode rule can refuse it.
  remplir(*e, QStringLiteral("Eau 1 l"), QStringLiteral("2"), QStringLiteral("111"));
  enregistrer(*e);
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Erreur: Exception: Code-barres déjà utilisé"));
  // Here the code is new and only the letter case of the name differs, so the refusal proves that
  // names are compared without case.
  remplir(*e, QStringLiteral("EAU 50 CL"), QStringLiteral("2"), QStringLiteral("222"));
  enregistrer(*e);
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Erreur: Exception: Produit déjà existant"));
  // A refused save keeps what was typed, so that it can be corrected.
  EXPECT_EQ(champ(*e, "champNom")->text(), QStringLiteral("EAU 50 CL"));

  // A service: quantity 0, disabled, no entry.
  remplir(*e, QStringLiteral("Livraison"), QStringLiteral("5"), QStringLiteral("333"));
  e->findChild<QComboBox*>(QStringLiteral("choixNature"))->setCurrentText(QStringLiteral("Service"));
  // Choosing a service replaces the typed 5 by 0 and locks the field, and the save then writes no
  // stock entry.
  EXPECT_EQ(champ(*e, "champQuantite")->text(), QStringLiteral("0"));
  EXPECT_FALSE(champ(*e, "champQuantite")->isEnabled());
  enregistrer(*e);
  EXPECT_EQ(nombre(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '333'")), 0);
  e->findChild<QComboBox*>(QStringLiteral("choixNature"))->setCurrentText(QStringLiteral("Produit"));
  // Back to a product, the forced 0 must not stay behind as if it had been typed.
  EXPECT_TRUE(champ(*e, "champQuantite")->text().isEmpty());
}

// A deleted category is offered by neither product form, and a new product never takes its reference.
TEST_F(AjoutProduit, UneCategorieSupprimeeNEstPlusProposee) {
  // One deleted category has a name of its own; the other shares its name with the live one but
  // has another reference, B0. The second catches a lookup by name that forgets the status.
  DatabaseService::instance().execute(
      QStringLiteral("INSERT INTO categories (categorie, idm, status, id_enligne, iu, etat) VALUES "
                     "('Ancienne', 'F1', '1', 'A1', 'A1', 'ok'), ('Boissons', 'F1', '1', 'B0', 'B0', 'ok')"));
  auto e = ouvrir();
  auto* choix = e->findChild<QComboBox*>(QStringLiteral("choixCategorie"));
  QStringList offertes;
  for (int i = 0; i < choix->count(); ++i) offertes << choix->itemText(i);
  EXPECT_FALSE(offertes.contains(QStringLiteral("Ancienne"))) << offertes.join('|').toStdString();
  // Counting, rather than testing presence, catches the deleted twin being listed beside the live
  // one.
  EXPECT_EQ(offertes.count(QStringLiteral("Boissons")), 1);
  // The modification form loads its lists by its own route, which must apply the same filter.
  const ListesModification l =
      attendre(ModificationProduit::chargerListes(false, QStringLiteral("F1"), QStringLiteral("S1")));
  EXPECT_EQ(l.categories, QStringList{QStringLiteral("Boissons")});
  EXPECT_EQ(CreationProduit::idCategorieLocale(QStringLiteral("Boissons"), QStringLiteral("F1")),
            QStringLiteral("A20240305L"));
  // With no live category of that name, the lookup gives back the name itself and not the deleted
  // row's reference A1.
  EXPECT_EQ(CreationProduit::idCategorieLocale(QStringLiteral("Ancienne"), QStringLiteral("F1")),
            QStringLiteral("Ancienne"));
}

TEST_F(AjoutProduit, RestaurationProposeePourUnCodeSupprime) {
  // Status 1 marks a deleted product that still holds code 777, with no stock.
  DatabaseService::instance().execute(
      QStringLiteral("INSERT INTO produits (produit, barcode, idm, id_suc, status, qte, pa, pv, nature, "
                     "etat) VALUES ('Vieux savon', "
                     "'777', 'F1', 'S1', 1, 0, 1, 2, 'Produit', 'ok')"));
  auto e = ouvrir();
  // The refusal must come first: it leaves the deleted row untouched, so the second round meets
  // the same situation. After a restoration, 777 would belong to a live product and the question
  // would have no reason to appear.
  for (bool restaurer : {false, true}) {
    SCOPED_TRACE(restaurer);
    remplir(*e, QStringLiteral("Savon"), QStringLiteral("24"), QStringLiteral("777"));
    QSignalSpy fin(e.get(), &AjouterProduitScreen::enregistrementTermine);
    e->findChild<QPushButton*>(QStringLiteral("enregistrerProduit"))->click();
    ASSERT_TRUE(attendreQue([] { return dialogueVisible("dialogueRestauration") != nullptr; }));
    QDialog* d = dialogueVisible("dialogueRestauration");
    // The quantity typed as 24 is worded as a decimal number, 24.0.
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("texteRestauration"))
                    ->text()
                    .endsWith(QStringLiteral("avec une nouvelle entrée de 24.0.")));
    // Both rounds show the same dialog, so it is captured only once, in each theme; the light
    // theme is put back before going on.
    if (!restaurer) {
      for (bool sombre : {false, true}) {
        theme::appliquer(sombre);
        capturerProduits(d, QStringLiteral("ajout_restauration"));
      }
      theme::appliquer(false);
    }
    d->findChild<QPushButton*>(restaurer ? QStringLiteral("confirmerRestauration")
                                         : QStringLiteral("annulerRestauration"))
        ->click();
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
    // The end-of-save signal comes for either answer. Declining is reported as an error because
    // the code stays reserved.
    EXPECT_EQ(Avis::dernier(), restaurer
                                   ? QStringLiteral("Produit restauré")
                                   : QStringLiteral("Erreur: Exception: Code-barres réservé par un produit "
                                                    "supprimé"));
    // Restoring reuses the deleted row: there is still one product after both rounds.
    EXPECT_EQ(nombre(QStringLiteral("SELECT COUNT(*) AS n FROM produits")), 1);
  }
  const Row p = DatabaseService::instance()
                    .rawQuery(QStringLiteral("SELECT produit, status, qte FROM produits"))
                    .first();
  // The restored row takes the name typed in the form in place of "Vieux savon", becomes live
  // again, and its stock goes from 0 to 24.
  EXPECT_EQ(p.value(QStringLiteral("produit")), QStringLiteral("Savon"));
  EXPECT_EQ(p.value(QStringLiteral("status")).toInt(), 0);
  EXPECT_EQ(p.value(QStringLiteral("qte")).toDouble(), 24.0);
  // Unlike a plain addition, which empties the form, a restoration leaves the product's name in
  // place.
  EXPECT_EQ(champ(*e, "champNom")->text(), QStringLiteral("Savon"));
}

TEST_F(AjoutProduit, OptionsDuMenuEtCaptures) {
  auto e = ouvrir();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(e.get(), QStringLiteral("ajout_formulaire"));
  }
  theme::appliquer(false);
  EXPECT_FALSE(e->findChild<QLineEdit*>(QStringLiteral("champPrixGros"))->isVisible());
  // Through the menu's switch, as a person does.
  auto* interrupteur = e->menuOptions()->findChild<QWidget*>(QStringLiteral("option_vente_gros_detail"));
  ASSERT_NE(interrupteur, nullptr);
  // Only the release is sent, straight to the switch, so the switch must answer to it without a
  // press before.
  QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(interrupteur, &relache);
  // The preference is not necessarily written when the event returns, so it is awaited before the
  // fields are checked.
  ASSERT_TRUE(attendreQue([] {
    return PreferencesStore::instance().texte(QStringLiteral("vente_gros_detail")) == QStringLiteral("oui");
  }));
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("vente_gros_detail")), QStringLiteral("oui"));
  EXPECT_TRUE(champ(*e, "champPrixGros")->isVisible());
  EXPECT_EQ(BarreMessage::dernier(),
            QStringLiteral("Option activée. Les champs correspondants sont apparus."));
  // The retail price is carried over to the wholesale field and formatted with two decimals, 12,5
  // becoming 12,50; clearing one clears the other.
  champ(*e, "champPrixVente")->setText(QStringLiteral("12,5"));
  EXPECT_EQ(champ(*e, "champPrixGros")->text(), QStringLiteral("12,50"));
  champ(*e, "champPrixVente")->clear();
  EXPECT_TRUE(champ(*e, "champPrixGros")->text().isEmpty());

  // Loyalty, both schemes, shown on the next opening.
  auto& p = PreferencesStore::instance();
  reglerPreferences({"fidelite_client=oui", "gerer_fournisseur=oui", "colonne_emplacement_produit=oui"});
  // The new form is built before the assignment destroys the old one, so both exist for a moment.
  e = ouvrir();
  EXPECT_TRUE(champ(*e, "champPoints")->isVisible());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // The form is scrolled to its end so that the capture shows the lower fields.
    auto* barre = e->findChild<QScrollArea*>()->verticalScrollBar();
    barre->setValue(barre->maximum());
    capturerProduits(e.get(), QStringLiteral("ajout_formulaire_options"));
  }
  theme::appliquer(false);
  // With the network scheme on, the single points field gives way to one field per beneficiary. A
  // point is worth 2,5, written with a comma as a user would.
  p.setString(QStringLiteral("fidelite_reseau_active"), QStringLiteral("oui"));
  p.setString(QStringLiteral("fid_valeur_point"), QStringLiteral("2,5"));
  e = ouvrir();
  EXPECT_FALSE(champ(*e, "champPoints")->isVisible());
  champ(*e, "champPointsAcheteur")->setText(QStringLiteral("4"));
  champ(*e, "champPointsParrain2")->setText(QStringLiteral("1,5"));
  // Points times the value of a point: 4 x 2,5 = 10 FC for the buyer and 1,5 x 2,5 = 3,75 FC for
  // the second sponsor. The beneficiary whose field is empty is left out of the sentence.
  EXPECT_EQ(
      e->_equivalencePoints(),
      QStringLiteral("Une quantité vendue vaut acheteur : 10\u00a0FC · deuxième parrain : 3,75\u00a0FC."));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* barre = e->findChild<QScrollArea*>()->verticalScrollBar();
    barre->setValue(barre->maximum());
    capturerProduits(e.get(), QStringLiteral("ajout_formulaire_parrainage"));
  }
  theme::appliquer(false);
  // The test relies on the help being the first action of the menu; an action inserted before it
  // would be triggered instead.
  e->menuOptions()->actions().first()->trigger();
  QDialog* aide = dialogueVisible("ficheAide");
  ASSERT_NE(aide, nullptr);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(aide, QStringLiteral("ajout_aide"));
  }
  theme::appliquer(false);
}

TEST(FicheAjoutProduit, ContenuSelonLesOptions) {
  // The sheet has 8 steps and 12 points with every option off. The fourth option alone adds one
  // point; the first three together bring it to 11 steps and 17 points, and the closing point
  // about extra fields goes away.
  const struct {
    OptionsFicheProduit o;
    int etapes, points;
    bool gros, dernierEnPlus;
  } cas[] = {
      {{false, false, false, false}, 8, 12, false, true},
      {{true, true, true, false}, 11, 17, true, false},
      {{false, false, false, true}, 8, 13, false, true},
  };
  for (const auto& c : cas) {
    const FicheAide f = _construireFiche(c.o);
    EXPECT_EQ(f.commentFaire.size(), c.etapes);
    EXPECT_EQ(f.aSavoir.size(), c.points);
    EXPECT_EQ(f.casPratique.contains(QStringLiteral("quatre champs du gros")), c.gros);
    EXPECT_EQ(f.aSavoir.last().titre == QStringLiteral("Des champs en plus, si vous en avez besoin"),
              c.dernierEnPlus);
  }
  const FicheAide tout = _construireFiche({false, false, false, true});
  // Index 11 is the last but one of 13: the loyalty point is inserted just before the closing
  // point.
  EXPECT_EQ(tout.aSavoir[11].titre, QStringLiteral("Points de fidélité"));
  // The closing point invites the reader to turn on the options still off, once for each of the
  // three false flags.
  EXPECT_EQ(tout.aSavoir.last().texte.count(QStringLiteral("activez")), 3);
}

TEST_F(AjoutProduit, CreationRapideDansLesDeuxModes) {
  // The supplier and location buttons depend on these options, so they are set before the form is
  // opened.
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("gerer_fournisseur"), QStringLiteral("oui"));
  p.setString(QStringLiteral("colonne_emplacement_produit"), QStringLiteral("oui"));
  auto e = ouvrir();
  // Opens the quick dialog from the given button, types the name and waits for the end signal. The
  // early return protects the lines that use the dialog when it never appears. The form is
  // captured by reference, so the same helper works on the one opened later in this test.
  const auto creer = [&](const char* bouton, const QString& nom) {
    QSignalSpy fin(e.get(), &AjouterProduitScreen::creationRapideTerminee);
    e->findChild<QToolButton*>(QString::fromLatin1(bouton))->click();
    QDialog* d = nullptr;
    EXPECT_TRUE(attendreQue([&] { return (d = dialogueVisible("dialogueCreationRapide")) != nullptr; }));
    if (!d) return;
    d->findChild<QLineEdit*>(QStringLiteral("champNomRapide"))->setText(nom);
    d->findChild<QPushButton*>(QStringLiteral("creerCreationRapide"))->click();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
  };
  // The expected count is the table's total after each case, so the cases build on one another and
  // their order matters. Categories start at one: " boissons " is trimmed and matched to it, "été"
  // makes two, and "ÉTÉ" makes three because accented letters are not matched across case. "rayon
  // 3" reuses "Rayon 3", while a supplier differing only by case is added.
  struct Cas {
    const char* bouton;
    QString nom;
    QString requete;
    int lignes;
    const char* liste;
  } cas[] = {
      {"creerCategorie", QStringLiteral(" boissons "), QStringLiteral("SELECT COUNT(*) AS n FROM categories"),
       1, "choixCategorie"},
      {"creerCategorie", QStringLiteral("été"), QStringLiteral("SELECT COUNT(*) AS n FROM categories"), 2,
       "choixCategorie"},
      {"creerCategorie", QStringLiteral("ÉTÉ"), QStringLiteral("SELECT COUNT(*) AS n FROM categories"), 3,
       "choixCategorie"},
      {"creerEmplacement", QStringLiteral("Rayon 3"),
       QStringLiteral("SELECT COUNT(*) AS n FROM emplacement_produits"), 1, "choixEmplacement"},
      {"creerEmplacement", QStringLiteral("rayon 3"),
       QStringLiteral("SELECT COUNT(*) AS n FROM emplacement_produits"), 1, "choixEmplacement"},
      {"creerFournisseur", QStringLiteral("Kin Boissons"),
       QStringLiteral("SELECT COUNT(*) AS n FROM fournisseurs"), 1, "choixFournisseur"},
      {"creerFournisseur", QStringLiteral("KIN BOISSONS"),
       QStringLiteral("SELECT COUNT(*) AS n FROM fournisseurs"), 2, "choixFournisseur"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    creer(c.bouton, c.nom);
    EXPECT_EQ(nombre(c.requete), c.lignes);
    // The text stops before the ending, so it fits both the masculine and the feminine wording;
    // reusing an existing entry gives the same message.
    EXPECT_TRUE(BarreMessage::dernier().contains(QStringLiteral("» cré")));
    // When an entry is reused, the list selects its stored spelling, "Boissons" or "Rayon 3", and
    // not what was typed. Otherwise the trimmed text is expected.
    EXPECT_EQ(e->findChild<QComboBox*>(QString::fromLatin1(c.liste))->currentText(),
              c.nom.trimmed().toLower() == QStringLiteral("boissons") ? QStringLiteral("Boissons")
              : c.nom == QStringLiteral("rayon 3")                    ? QStringLiteral("Rayon 3")
                                                                      : c.nom.trimmed());
  }

  // The same three creations are repeated in the online mode, on a form opened after the option is
  // set.
  p.setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  e = ouvrir();
  creer("creerCategorie", QStringLiteral("Papeterie"));
  creer("creerEmplacement", QStringLiteral("Dépôt"));
  creer("creerFournisseur", QStringLiteral("Dépôt Central"));
  EXPECT_EQ(e->findChild<QComboBox*>(QStringLiteral("choixCategorie"))->currentText(),
            QStringLiteral("Papeterie"));
  EXPECT_EQ(e->findChild<QComboBox*>(QStringLiteral("choixEmplacement"))->currentText(),
            QStringLiteral("Dépôt"));
  EXPECT_EQ(e->findChild<QComboBox*>(QStringLiteral("choixFournisseur"))->currentText(),
            QStringLiteral("Dépôt Central"));
  // The status is 200 but the body is a web page: success must be judged by the content, and this
  // answer is reported as a refusal.
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_fournisseurs.php"),
                                 {0, 200, QByteArrayLiteral("<html>")});
  creer("creerFournisseur", QStringLiteral("Grossiste Lemba"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Fournisseur non créé : refus du serveur"));
}

TEST_F(AjoutProduit, UnitesCoutEtMarge) {
  PreferencesStore::instance().setString(QStringLiteral("vente_gros_detail"), QStringLiteral("oui"));
  auto e = ouvrir();
  // The unit picker seeds PIECES and KG.
  QTest::mouseClick(champ(*e, "champUniteBase"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("feuilleUnites") != nullptr; }));
  QDialog* unites = dialogueVisible("feuilleUnites");
  QStringList titres;
  for (QLabel* t : unites->findChildren<QLabel*>(QStringLiteral("titreUniteChoix"))) titres << t->text();
  EXPECT_EQ(titres, (QStringList{QStringLiteral("PIECES"), QStringLiteral("KG")}));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(unites, QStringLiteral("ajout_unites"));
  }
  theme::appliquer(false);
  // Card 1 is KG, the order having been checked on the titles above.
  QTest::mouseClick(unites->findChildren<QFrame*>(QStringLiteral("carteUniteChoix"))[1], Qt::LeftButton);
  EXPECT_EQ(champ(*e, "champUniteBase")->text(), QStringLiteral("KG"));
  EXPECT_EQ(champ(*e, "champContenant")->text(), QStringLiteral("Cartons"));

  // Margin: written on "Confirmer" only; the price is shown in the form's currency.
  champ(*e, "champCoutRevient")->setText(QStringLiteral("1500"));
  e->findChild<QComboBox*>(QStringLiteral("choixDevise"))->setCurrentText(QStringLiteral("USD"));
  e->findChild<QPushButton*>(QStringLiteral("genererPrix"))->click();
  QDialog* marge = dialogueVisible("dialoguePourcentage");
  ASSERT_NE(marge, nullptr);
  auto* pourcentage = marge->findChild<QLineEdit*>(QStringLiteral("champPourcentage"));
  // An unreadable percentage is reported under its field and the dialog stays open, which lets the
  // next lines correct it.
  pourcentage->setText(QStringLiteral("dix"));
  marge->findChild<QPushButton*>(QStringLiteral("confirmerPourcentage"))->click();
  EXPECT_EQ(erreurChamp::etiquette(pourcentage)->text(), QStringLiteral("Veuillez entrer un nombre valide"));
  pourcentage->setText(QStringLiteral("10"));
  // The preview follows the typing: 1500 plus 10 % is 1650. The form itself is still untouched, as
  // the empty wholesale price shows.
  EXPECT_EQ(marge->findChild<QLabel*>(QStringLiteral("prixGenere"))->text(),
            QStringLiteral("Prix de vente généré: 1\u202F650,00\u00a0USD"));
  EXPECT_TRUE(champ(*e, "champPrixGros")->text().isEmpty());
  marge->findChild<QPushButton*>(QStringLiteral("confirmerPourcentage"))->click();
  // Confirming writes the price in both the retail and the wholesale field, with a narrow no-break
  // space between thousands.
  EXPECT_EQ(champ(*e, "champPrixVente")->text(), QStringLiteral("1\u202F650,00"));
  EXPECT_EQ(champ(*e, "champPrixGros")->text(), QStringLiteral("1\u202F650,00"));

  // Cost sheet: the cost becomes its first line; the lines wait for the product.
  e->findChild<QToolButton*>(QStringLiteral("composerCoutRevient"))->click();
  QDialog* feuille = dialogueVisible("feuilleCoutRevient");
  ASSERT_NE(feuille, nullptr);
  // The cast is not checked at run time: it holds only as long as this object name belongs to
  // _CoutRevientSheet alone.
  auto* sheet = static_cast<_CoutRevientSheet*>(feuille);
  // The sheet loads its lines after opening, so they are counted only when the loading is over.
  ASSERT_TRUE(attendreQue([&] { return !sheet->enChargement(); }));
  ASSERT_EQ(sheet->lignes().size(), 1);
  EXPECT_EQ(sheet->lignes()[0].libelle, QStringLiteral("Prix d'achat"));
  sheet->findChild<QPushButton*>(QStringLiteral("ajouterCharge"))->click();
  epuiserEvenements();
  // The fields are listed after the events have run, so that the added row is among them. That row
  // is then recognised as the visible one whose amount is still empty.
  QList<QLineEdit*> montants = sheet->findChildren<QLineEdit*>(QStringLiteral("montantCharge"));
  QList<QLineEdit*> libelles = sheet->findChildren<QLineEdit*>(QStringLiteral("libelleCharge"));
  QLineEdit* dernierMontant = nullptr;
  for (QLineEdit* m : montants)
    if (m->isVisible() && m->text().isEmpty()) dernierMontant = m;
  ASSERT_NE(dernierMontant, nullptr);
  // Typing key by key emits textEdited as a person's input does; setText would emit only
  // textChanged.
  QTest::keyClicks(dernierMontant, QStringLiteral("12,5"));
  for (QLineEdit* l : libelles)
    if (l->isVisible() && l->text().isEmpty()) l->setText(QStringLiteral("Transport"));
  // The first line holds the form's cost, so the total is 1500 + 12,5 = 1512.5.
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("totalCoutRevient"))->text(),
            QStringLiteral("Total : 1512.5 FC"));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerProduits(sheet, QStringLiteral("ajout_cout_revient"));
  }
  theme::appliquer(false);
  sheet->findChild<QPushButton*>(QStringLiteral("reporterCoutRevient"))->click();
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("feuilleCoutRevient") == nullptr; }));
  EXPECT_EQ(champ(*e, "champCoutRevient")->text(), QStringLiteral("1\u202F512,50"));
  // Two lines are held by the form and none is in the database: charges are stored by barcode, and
  // this product has not been saved yet.
  ASSERT_EQ(e->chargesEnAttente().size(), 2);
  EXPECT_TRUE(
      DatabaseService::instance().rawQuery(QStringLiteral("SELECT 1 FROM charges_produit")).isEmpty());

  // Saved with the product, then gone from the form.
  remplir(*e, QStringLiteral("Huile"), QStringLiteral("0"), QStringLiteral("555"));
  // remplir has just put the cost back to 1,5; it is set again to match the sum of the two pending
  // lines.
  champ(*e, "champCoutRevient")->setText(QStringLiteral("1512.5"));
  enregistrer(*e);
  EXPECT_EQ(nombre(QStringLiteral("SELECT COUNT(*) AS n FROM charges_produit WHERE barcode = '555'")), 2);
  // The pending lines must leave with the product, or the next one saved would receive them too.
  EXPECT_TRUE(e->chargesEnAttente().isEmpty());
  const Row p =
      DatabaseService::instance()
          .rawQuery(QStringLiteral("SELECT unite_base, unite_gros FROM produits WHERE barcode = '555'"))
          .first();
  // The unit was chosen before the form was refilled; remplir leaves that field alone, so KG
  // reaches the saved product.
  EXPECT_EQ(p.value(QStringLiteral("unite_base")), QStringLiteral("KG"));
}

TEST_F(AjoutProduit, LaFeuilleDUnProduitEnregistreSesLignesOuDitSonEchec) {
  QWidget hote;
  hote.resize(700, 600);
  hote.show();
  auto& db = DatabaseService::instance();
  // The trigger makes every insertion into this table fail with a known text, which lets the test
  // look for that text in the notice.
  semis(db).execute(
      QStringLiteral("CREATE TRIGGER panne_charges BEFORE INSERT ON charges_produit BEGIN SELECT "
                     "RAISE(ABORT, 'disque plein'); "
                     "END"));
  // An optional tells a callback that never ran from one that ran with a total of 0.
  std::optional<double> total;
  // Opened with a barcode, the sheet saves its lines itself and hands over the total through the
  // callback. The cost of 1500 becomes its first line.
  auto* f = ouvrirCoutRevient(&hote, QStringLiteral("111"), QStringLiteral("FC"), 1500, nullptr,
                              [&](double t) { total = t; });
  QPointer<_CoutRevientSheet> feuille(f);
  ASSERT_TRUE(attendreQue([&] { return !f->enChargement(); }));
  ASSERT_EQ(f->lignes().size(), 1);
  f->findChild<QPushButton*>(QStringLiteral("reporterCoutRevient"))->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith(QStringLiteral("Erreur: ")); }));
  EXPECT_TRUE(Avis::dernier().contains(QStringLiteral("disque plein")));
  // After a failure the sheet stays open and no total is reported, so the lines are not lost and
  // the caller does not take an unsaved cost.
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(total.has_value());
  semis(db).execute(QStringLiteral("DROP TRIGGER panne_charges"));
  // The same button on the same sheet must work again: a failed attempt may not leave it locked.
  f->findChild<QPushButton*>(QStringLiteral("reporterCoutRevient"))->click();
  ASSERT_TRUE(attendreQue([&] { return total.has_value(); }));
  EXPECT_EQ(*total, 1500.0);
  // Exactly one line proves that the failed attempt left nothing behind and that the retry did not
  // write twice. The doubled quote is SQL's way of writing an apostrophe inside a text.
  EXPECT_EQ(
      nombre(QStringLiteral("SELECT COUNT(*) AS n FROM charges_produit WHERE barcode = '111' AND libelle = "
                            "'Prix d''achat'")),
      1);
}

TEST(ListeCherchable, FiltreSansCasseEtRemplitLeChamp) {
  QWidget hote;
  hote.resize(600, 600);
  hote.show();
  QLineEdit devise(&hote);
  QDialog* d = selecteursProduit::_showCategoryModal(
      &hote, &devise,
      {QStringLiteral("USD"), QStringLiteral("FC"), QStringLiteral("EURO"), QStringLiteral("FCFA")});
  auto* recherche = d->findChild<QLineEdit*>(QStringLiteral("rechercheChoix"));
  auto* liste = d->findChild<QListWidget*>(QStringLiteral("listeChoix"));
  // The list is read again at each call, since its items change with the search.
  const auto textes = [&] {
    QStringList t;
    for (int i = 0; i < liste->count(); ++i) t << liste->item(i)->text();
    return t;
  };
  const struct {
    const char* recherche;
    QStringList attendu;
  } cas[] = {
      {"f", {QStringLiteral("FC"), QStringLiteral("FCFA")}},
      {"fcfa", {QStringLiteral("FCFA")}},
      {"", {QStringLiteral("USD"), QStringLiteral("FC"), QStringLiteral("EURO"), QStringLiteral("FCFA")}}};
  // "f" keeps FC and FCFA, so the letter case is ignored. The empty search comes last on purpose:
  // it brings back the four choices in their first order, which the click below needs.
  for (const auto& c : cas) {
    recherche->setText(QString::fromLatin1(c.recherche));
    EXPECT_EQ(textes(), c.attendu) << c.recherche;
  }
  // Item 2 of the full list is EURO. The signal is emitted directly, without a mouse event; it
  // must fill the field and close the dialog.
  Q_EMIT liste->itemClicked(liste->item(2));
  EXPECT_EQ(devise.text(), QStringLiteral("EURO"));
  EXPECT_FALSE(d->isVisible());
}

TEST_F(AjoutProduit, LeScannerRemplitLeCodeEtBipe) {
  QStringList sons;
  // Sounds go to a list instead of being played; the fixture removes this output when the test
  // ends.
  LecteurSon::instance().setSortie([&](const QString& nom) { sons << nom; });
  QPointer<ScannerEssai> scanner;
  Pages::enregistrer(QStringLiteral("ScannerScreen"), [&](const QVariantMap&) {
    scanner = new ScannerEssai;
    return scanner.data();
  });
  // A navigator is needed here, as scanning leads to another page and back to the form.
  Navigateur nav;
  nav.resize(760, 900);
  nav.show();
  auto* e = new AjouterProduitScreen;
  nav.replaceAll(e);
  ASSERT_TRUE(attendreQue([&] { return e->pret(); }));
  e->findChild<QToolButton*>(QStringLiteral("scannerCode"))->click();
  ASSERT_FALSE(scanner.isNull());
  // The answer is given as the page's result, and the code must then arrive in the field by
  // itself; the wait allows for the return to the form.
  scanner->repondre(QStringLiteral("6001234567892"));
  ASSERT_TRUE(
      attendreQue([&] { return champ(*e, "champCodeBarres")->text() == QStringLiteral("6001234567892"); }));
  EXPECT_EQ(champ(*e, "champCodeBarres")->text(), QStringLiteral("6001234567892"));
  // One scan gives exactly one beep. Before "::" the compiler looks only for scopes, so sons::kBip
  // is not confused with the local variable sons.
  EXPECT_EQ(sons, QStringList{sons::kBip});
  Pages::retirer(QStringLiteral("ScannerScreen"));
}

// Escape leaves an untouched form at once; with something typed it asks first, and "Rester" keeps
// it all. The calendar's Escape writes no date.
TEST_F(AjoutProduit, EchapDemandeAvantDePerdreLaSaisie) {
  // Leaving the form needs a page to land on; an empty widget is enough, as the test only checks
  // that the form is no longer the current page.
  Pages::enregistrer(QStringLiteral("ProduitsScreen"), [](const QVariantMap&) { return new QWidget; });
  Navigateur nav;
  nav.resize(760, 900);
  nav.show();
  auto* e = new AjouterProduitScreen;
  nav.replaceAll(e);
  ASSERT_TRUE(attendreQue([&] { return e->pret(); }));
  // Tells whether the form still exists: it is checked after "Rester", before the raw pointer is
  // used again.
  QPointer<AjouterProduitScreen> garde(e);

  e->findChild<QToolButton*>(QStringLiteral("choisirDate"))->click();
  QDialog* date = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (date = dialogueVisible("dialogueDate")) != nullptr; }));
  // The key goes to the widget that has the focus, often a child of the calendar. With no focused
  // widget, the dialog itself receives it.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : date, Qt::Key_Escape);
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("dialogueDate") == nullptr; }));
  EXPECT_TRUE(champ(*e, "champDateExpiration")->text().isEmpty());
  // Opening the calendar and leaving it must not count as typed input, or the form would ask its
  // question for nothing.
  EXPECT_FALSE(e->saisieEnCours());

  champ(*e, "champNom")->setFocus();
  QTest::keyClicks(champ(*e, "champNom"), QStringLiteral("Savon"));
  QTest::keyClick(champ(*e, "champNom"), Qt::Key_Escape);
  QDialog* question = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (question = dialogueVisible("questionQuitterProduit")) != nullptr; }));
  question->findChild<QPushButton*>(QStringLiteral("non"))->click();
  epuiserEvenements();
  ASSERT_FALSE(garde.isNull());
  EXPECT_EQ(nav.courant(), e);
  EXPECT_EQ(champ(*e, "champNom")->text(), QStringLiteral("Savon"));
  // Staying once must not silence the question: the next Escape asks it again.
  QTest::keyClick(champ(*e, "champNom"), Qt::Key_Escape);
  ASSERT_TRUE(attendreQue([&] { return (question = dialogueVisible("questionQuitterProduit")) != nullptr; }));
  question->findChild<QPushButton*>(QStringLiteral("oui"))->click();
  // From here the form may be destroyed at any moment, so its address is only compared and no
  // longer used to reach it.
  ASSERT_TRUE(attendreQue([&] { return nav.courant() != e; }));
  Pages::retirer(QStringLiteral("ProduitsScreen"));
}

}  // namespace
