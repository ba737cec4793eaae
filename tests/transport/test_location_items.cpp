/*
 * Checks the rental article register at two levels: the price and refusal rules are called
 * directly, then LocationItemPage is driven through its widgets. The page tests run twice, once
 * per mode, under the names EnLigne and Local. They seed loc_items where rows are needed, push the
 * page on the navigator, wait for the load to end, act on widgets found by object name, then
 * compare the message shown and the row stored. Loading and saving are asynchronous, so a result
 * is read after a wait on the page's state.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "fixture_accueil_transport.h"
#include "secteurs/transport/contrat_location.h"
#include "secteurs/transport/location_item_page.h"
#include "secteurs/transport/location_items_donnees.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace li = locationItems;

// A price reads as every money field does; letters, a negative price or a third decimal are refused.
TEST(LocationItemsRegles, PrixEtRefus) {
  // The expected values are optionals, so "0" has to give a price of zero and not nullopt: a free
  // item differs from a refused one. "1 500,50" loses its grouping space and its comma becomes the
  // decimal point, which gives 1500.5.
  const QList<std::pair<QString, std::optional<double>>> prix = {
      {"12,5", 12.5},        {"12.5", 12.5},         {"0", 0}, {"1 500,50", 1500.5}, {"-3", std::nullopt},
      {"abc", std::nullopt}, {"0,001", std::nullopt}};
  for (const auto& [t, v] : prix) EXPECT_EQ(li::prix(t).valeur, v) << t.toStdString();
  // A refusal comes back as the text to show, and nullopt means the form may be saved.
  EXPECT_EQ(li::refus("", "10"), "La désignation est requise");
  EXPECT_EQ(li::refus("Camion", ""), "Le prix unitaire est requis");
  // An invalid price gives a fixed opening, a dash, the field's label and the reason. Both texts
  // here share everything up to the colon.
  EXPECT_EQ(li::refus("Camion", "-3"),
            "Veuillez entrer un prix valide — Prix unitaire : un montant ne peut pas être négatif.");
  EXPECT_EQ(li::refus("Camion", "abc"),
            "Veuillez entrer un prix valide — Prix unitaire : « abc » n'est pas un nombre.");
  EXPECT_EQ(li::refus("   ", "10"), std::nullopt);
}

// Parameterised on the mode by the suite below. Its helpers seed, open, fill and read back by
// column or object name, so renaming a widget or a column breaks them at run time, not at compile
// time.
class LocationItems : public FixtureAccueilTransport {
 protected:
  void semerItem(const QString& iu, const QString& designation, const QString& tarif, double prix,
                 const QString& devise, const QString& sys, Row autres = {}) {
    autres.insert("iu", iu);
    autres.insert("code", iu);
    autres.insert("designation", designation);
    autres.insert("categorie", "VEHICULE");
    autres.insert("type_tarification", tarif);
    autres.insert("prix_unitaire", prix);
    autres.insert("devise", devise);
    autres.insert("sys", sys);
    // A caller may pass its own etat, as the edit test does with LOUE; otherwise the item is
    // available.
    if (!autres.contains("etat")) autres.insert("etat", "DISPONIBLE");
    semer("loc_items", autres);
  }
  // Returns once the first load has ended, so callers can read the rows at once. It uses EXPECT
  // because the fatal ASSERT macros can't be used in a function that returns a value.
  LocationItemPage* ouvrir() {
    auto* e = new LocationItemPage;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // The two combos are set by their item data (JOUR, FC) and not by the label shown. An unknown
  // value makes findData return -1, which leaves the combo with no selection.
  static void saisir(LocationItemPage* e, const QString& designation, const QString& prix,
                     const QString& tarif, const QString& devise) {
    e->findChild<QLineEdit*>("designation")->setText(designation);
    e->findChild<QLineEdit*>("prixUnitaire")->setText(prix);
    auto* t = e->findChild<QComboBox*>("tarification");
    t->setCurrentIndex(t->findData(tarif));
    auto* d = e->findChild<QComboBox*>("devise");
    d->setCurrentIndex(d->findData(devise));
  }
  // Gives the first stored row with that designation, or an empty Row when there is none; the
  // refusal test relies on the empty Row to show that nothing was written.
  Row item(const QString& designation) {
    for (const Row& r : stockees("loc_items"))
      if (r.value("designation").toString() == designation) return r;
    return {};
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, LocationItems, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

TEST_P(LocationItems, RechercheSurTarifDeviseEtPrix) {
  semerItem("I1", "Camion benne", "JOUR", 1500, "USD", "2025-03-01 10:00:00");
  semerItem("I2", "Groupe électrogène", "HEURE", 40, "FC", "2025-03-02 10:00:00");
  semerItem("I3", "Tente", "SEMAINE", 200, "FC", "2025-03-03 10:00:00", {{"code", "1500"}});
  auto* e = ouvrir();
  ASSERT_EQ(e->toutes().size(), 3);
  EXPECT_EQ(e->toutes()[0].value("designation").toString(), "Tente");  // newest first
  // Lower-case queries must find upper-case values: "jour" and "usd" reach the first item by its
  // rate and currency, "1500" by its price. "fc" matches two items and keeps the newest-first
  // order, so Tente of 3 March precedes the item of 2 March.
  const QList<std::pair<const char*, QStringList>> cas = {{"jour", {"Camion benne"}},
                                                          {"usd", {"Camion benne"}},
                                                          {"1500", {"Camion benne"}},
                                                          {"fc", {"Tente", "Groupe électrogène"}}};
  auto* recherche = e->findChild<QLineEdit*>("recherche");
  ASSERT_TRUE(recherche);
  for (const auto& [q, attendu] : cas) {
    // The displayed rows are read straight after setText, so the filter has to apply within the
    // text change and not after a reload.
    recherche->setText(q);
    QStringList vus;
    for (const Row& r : e->affichees()) vus << r.value("designation").toString();
    EXPECT_EQ(vus, attendu) << q;
  }
  recherche->clear();
  capturer(e, "articles_" + mode());
}

// A new item is available, without default deposit, its code its merge key; a refused form closes.
TEST_P(LocationItems, AjoutEtRefusQuiFerme) {
  auto* e = ouvrir();
  e->ouvrirFormulaire();
  // The price holds two letters O in place of zeros, and the refusal quotes it as typed.
  saisir(e, "Camion", "15OO", "JOUR", "FC");
  e->findChild<QPushButton*>("enregistrer")->click();
  epuiserEvenements();
  EXPECT_EQ(message(e).texte,
            "Veuillez entrer un prix valide — Prix unitaire : « 15OO » n'est pas un nombre.");
  EXPECT_FALSE(e->formulaireOuvert());
  // Reopening after the refusal must give a blank form, with nothing left of the refused entry.
  e->ouvrirFormulaire();
  EXPECT_EQ(e->findChild<QLineEdit*>("designation")->text(), "");
  saisir(e, "Camion", "12,5", "JOUR", "FC");
  capturer(e, "articles_formulaire_" + mode());
  e->findChild<QPushButton*>("enregistrer")->click();
  // Waits for the reloaded list to hold the item, not just for the load to end, since the stored
  // row is read next.
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->toutes().size() == 1; }));
  EXPECT_EQ(message(e).texte, "Article ajouté avec succès");
  const Row r = item("Camion");
  EXPECT_EQ(r.value("prix_unitaire").toDouble(), 12.5);
  EXPECT_EQ(r.value("type_tarification").toString(), "JOUR");
  EXPECT_EQ(r.value("devise").toString(), "FC");
  EXPECT_EQ(r.value("categorie").toString(), "VEHICULE");
  EXPECT_EQ(r.value("etat").toString(), "DISPONIBLE");
  EXPECT_EQ(r.value("caution_defaut").toDouble(), 0);
  EXPECT_EQ(r.value("status").toString(), "0");
  EXPECT_EQ(r.value("code").toString(), r.value("iu").toString());
  EXPECT_TRUE(r.value("iu").toString().startsWith("20250314081530"));
  // The order counts: the message checked after the loop is the one left by "-3", the last turn.
  // The wait looks for a closed form because both the save and the refusal close it.
  for (const char* p : {"0", "-3"}) {
    e->ouvrirFormulaire();
    saisir(e, QString("Prix ") + p, p, "HEURE", "USD");
    e->findChild<QPushButton*>("enregistrer")->click();
    ASSERT_TRUE(attendreQue([e] { return !e->chargement() && !e->formulaireOuvert(); }));
  }
  // A free item is stored; a negative price is refused.
  EXPECT_EQ(item("Prix 0").value("prix_unitaire").toDouble(), 0);
  EXPECT_EQ(message(e).texte,
            "Veuillez entrer un prix valide — Prix unitaire : un montant ne peut pas être négatif.");
  EXPECT_TRUE(item("Prix -3").isEmpty());
}

// An edit touches the five columns of the form only, also on a rented item; a deletion hides it.
TEST_P(LocationItems, ModificationPuisSuppression) {
  // A rented item with an occupant is seeded so that the edit can be seen to leave both columns as
  // they were.
  semerItem("I1", "Camion", "JOUR", 20, "USD", "2025-03-01 10:00:00",
            {{"etat", "LOUE"}, {"occupant", "Kabeya"}});
  auto* e = ouvrir();
  ASSERT_EQ(e->affichees().size(), 1);
  // Sets the sync mark to ok beforehand, so that the "no" found later can come from nothing but
  // the edit.
  if (!enLigne()) semis(DatabaseService::instance()).rawUpdate("UPDATE loc_items SET etat_sync = 'ok'");
  e->ouvrirFormulaire(e->affichees().first());
  EXPECT_EQ(e->findChild<QPushButton*>("enregistrer")->text(), "MODIFIER");
  saisir(e, "Camion 10 t", "25,5", "SEMAINE", "EURO");
  e->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && !e->formulaireOuvert(); }));
  EXPECT_EQ(message(e).texte, "Article modifié avec succès");
  Row r = item("Camion 10 t");
  EXPECT_EQ(r.value("prix_unitaire").toDouble(), 25.5);
  EXPECT_EQ(r.value("type_tarification").toString(), "SEMAINE");
  EXPECT_EQ(r.value("devise").toString(), "EURO");
  EXPECT_EQ(r.value("etat").toString(), "LOUE");
  EXPECT_EQ(r.value("occupant").toString(), "Kabeya");
  EXPECT_EQ(r.value("code").toString(), "I1");
  // The mark is checked in local mode alone, where a changed row waits to be sent.
  if (!enLigne()) {
    EXPECT_EQ(r.value("etat_sync").toString(), "no");
  }

  // The edit has just put the mark back to "no". Without this second reset the deletion would pass
  // the check below even if it marked nothing.
  if (!enLigne()) semis(DatabaseService::instance()).rawUpdate("UPDATE loc_items SET etat_sync = 'ok'");
  QMenu* menu = e->menuCarte(0);
  menu->findChild<QAction*>("Supprimer")->trigger();
  menu->close();
  // Triggering the action deletes nothing yet: a confirmation has to appear and be answered with
  // "oui".
  ASSERT_TRUE(attendreQue([] { return dialogue("confirmation") != nullptr; }));
  dialogue("confirmation")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->affichees().isEmpty(); }));
  EXPECT_EQ(message(e).texte, "Article supprimé avec succès");
  // The row is still found by its designation after the deletion, with status 1 in place of 0: it
  // leaves the list but stays in the table.
  r = item("Camion 10 t");
  EXPECT_EQ(r.value("status").toString(), "1");
  if (!enLigne()) {
    EXPECT_EQ(r.value("etat_sync").toString(), "no");
  }
}
