/*
 * Follows a salon service sale from input to stored rows: the sale is typed in the sheet or built
 * as a `Vente`, saved by `_enregistrerVenteService`, then read back from `ventes` and `clients`.
 * The first fixture seeds two services and two hairdressers, and its tests mostly work through the
 * widgets; the derived fixture skips the screen and compares rows column by column. Both share the
 * singleton database, the preferences that name the cashier, and a clock that some tests freeze to
 * predict invoice numbers. A save from the sheet ends on the print page, so tests wait for that
 * page before reading the row.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "core/proprietaires.h"
#include "impression/imprimantes_choisies.h"
#include "salon_support.h"
#include "secteurs/salon/impression_vente_salon.h"
#include "secteurs/salon/ligne_vente_salon.h"
#include "secteurs/salon/raccordement_salon.h"
#include "secteurs/salon/vente_service_salon_screen.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"

class VenteSalon : public TestSalon {
 protected:
  // The preferences set here come back in the results: `nom` as the sale's `user`, `email` as its
  // `id_user`, `entreprise` as the screen's subtitle. Changing one means changing the expected
  // rows below.
  void SetUp() override {
    TestSalon::SetUp();
    raccorderSalon();
    reglerPreferences({"nom=Caissier", "email=caisse@salon.cd", "entreprise=Salon Lumière"});
    // The print service and the chosen receipt printer are set through static calls and outlive a
    // single test, which is why TearDown resets both.
    spool = SpoolImpression::installer();
    ImprimantesChoisies::choisirRecu("Ticket 80");
    auto& db = DatabaseService::instance();
    db.insert("services_salon", {{"nom_service", "Coupe homme"},
                                 {"categorie", "Coupe"},
                                 {"prix", 15.0},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"status", "0"},
                                 {"iu", "SV1"},
                                 {"devise", "USD"}});
    // Unlike SV1 this service has a null `devise`, which exercises the currency fallback. Its
    // category is also the only text among the two services that contains "coiff", which the
    // search test relies on.
    db.insert("services_salon", {{"nom_service", "Tresses"},
                                 {"categorie", "Coiffure"},
                                 {"prix", 8.0},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"status", "0"},
                                 {"iu", "SV2"},
                                 {"devise", QVariant()}});
    // The order of these two rows matters: the sheet is expected to preselect Mado at index 0, and
    // tests pick Jean, CF2, as index 1.
    db.insert("coiffeurs",
              {{"nom", "Mado"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "CF1"}});
    db.insert("coiffeurs",
              {{"nom", "Jean"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "CF2"}});
  }
  void TearDown() override {
    ImprimantesChoisies::choisirRecu({});
    ServiceImpression::definir(nullptr);
    TestSalon::TearDown();
  }
  // The highest id is the latest sale. With no sale, `value(0)` gives an empty Row, so a missing
  // line shows up as failed comparisons and not as an out-of-range access.
  static Row derniereVente() {
    return DatabaseService::instance().rawQuery("SELECT * FROM ventes ORDER BY id DESC LIMIT 1").value(0);
  }
  std::shared_ptr<SpoolImpression> spool;
};

// With 2 units at 15 and a discount of 5 the sheet shows 2 × 15 − 5 = 25, while the row keeps the
// two parts separately: 30 in `tot_pv` and 5 in `remise`.
TEST_F(VenteSalon, DeuxFoisQuinzeMoinsCinqEtLesTrenteColonnes) {
  // Freezing the clock fixes everything derived from it: the date 2026-03-14, month "03", year
  // "2026" and the digits 20260314093005 inside the invoice number.
  horloge::fixer(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
  auto* e = ouvrir<VenteServiceSalonScreen>();
  EXPECT_EQ(e->findChild<QLabel*>("sousTitre")->text(), "Salon Lumière");
  ASSERT_EQ(e->services().size(), 2);
  // The price as stored, and USD for a service without currency.
  QStringList cartes;
  // All label texts are gathered and searched, as the cards are checked by content and not by
  // object name. Amounts carry a decimal comma and a no-break space before the currency, so an
  // ordinary space in the expected text would not match.
  for (QLabel* l : e->findChildren<QLabel*>()) cartes << l->text();
  EXPECT_TRUE(cartes.contains("Coupe • 15,00\u00a0USD"));
  EXPECT_TRUE(cartes.contains("Coiffure • 8,00\u00a0USD"));
  capturerSalon(e, "vente_services");
  QDialog* f = e->_openBottomSheet(e->services()[0]);
  auto* total = f->findChild<QLabel*>("total");
  EXPECT_EQ(total->text(), "15,00\u00a0USD");
  EXPECT_EQ(f->findChild<QComboBox*>("coiffeur")->currentText(), "Mado");
  // `setText` emits textChanged but not textEdited, and the total is read straight after, so it
  // has to follow each change at once: 15, then 30, then 25.
  f->findChild<QLineEdit*>("quantite")->setText("2");
  f->findChild<QLineEdit*>("remise")->setText("5");
  EXPECT_EQ(total->text(), "25,00\u00a0USD");
  f->findChild<QComboBox*>("coiffeur")->setCurrentIndex(1);
  f->findChild<QComboBox*>("modePaiement")->setCurrentIndex(2);
  // The spaces around both values are deliberate: the row and the client record must hold them
  // trimmed, as "Kabeya" and "0990".
  f->findChild<QLineEdit*>("client")->setText("  Kabeya ");
  f->findChild<QLineEdit*>("telephone")->setText(" 0990 ");
  capturerSalon(f, "vente_feuille");
  cliquer(f, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "Vente enregistrée avec succès");
  // The print page arrives through the event loop, hence the wait. Only then can the sheet be
  // expected to be gone.
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImpressionVenteSalon"; }));
  EXPECT_FALSE(fenetreOuverte("feuilleVente"));

  const Row v = derniereVente();
  const QStringList& cols = ligneVenteSalon::colonnes();
  ASSERT_EQ(cols.size(), 30);
  // These are 28 columns. `facture` and `iu` are checked apart, because the end of the number
  // cannot be predicted, only its prefix and that both are equal.
  const Row attendu{{"id_produit", "SV1"},
                    {"barcode", "SV1"},
                    {"produit", "Coupe homme"},
                    {"id_categorie", "Coupe"},
                    {"pa", 15.0},
                    {"pv", 15.0},
                    {"qte", 2.0},
                    {"remise", 5.0},
                    {"tva", 0.0},
                    {"tot_pv", 30.0},  // before the discount, as the shop's lines
                    {"tot_pa", 30.0},
                    {"client", "Kabeya"},
                    {"tel_client", "0990"},
                    {"serveur", "Jean"},
                    {"tableid", "CF2"},
                    {"mode_paiement", "Mobile Money"},
                    {"devise", "USD"},
                    {"date_operation", "2026-03-14"},
                    {"mois", "03"},
                    {"annee", "2026"},
                    {"user", "Caissier"},
                    {"id_user", "caisse@salon.cd"},
                    {"idm", "M1"},
                    {"id_suc", "S1"},
                    {"status", "0"},
                    {"nature", "Service"},
                    {"unite_vente", "detail"},
                    {"operation", "Sortie"}};
  // Both sides are compared as text, so a 15 stored as an integer or as a real would pass alike.
  // Storage types are left to the column by column test further down.
  for (auto it = attendu.begin(); it != attendu.end(); ++it)
    EXPECT_EQ(v.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
  EXPECT_TRUE(v.value("facture").toString().startsWith("F20260314093005"));
  EXPECT_EQ(v.value("iu"), v.value("facture"));
  EXPECT_EQ(v.value("etat").toString(), "no");  // to send
  EXPECT_EQ(nombre("clients", "client = 'Kabeya' AND tel = '0990' AND iu LIKE 'CM120260314093005%'"), 1);

  // A known client and telephone: no new row; the same name with another telephone gets one.
  for (const char* tel : {"0990", "0811"}) {
    // These sales are built without a hairdresser or payment mode, and the clock is still frozen,
    // so they fall in the same second as the sale made from the sheet.
    ligneVenteSalon::Vente s;
    s.service = e->services()[1];
    s.client = "Kabeya";
    s.telClient = tel;
    s.qte = 1;
    s.total = 8;
    ligneVenteSalon::_enregistrerVenteService(s);
  }
  // One row came from the sheet, none from the repeat with 0990 and one from 0811, which makes 2.
  // A client is therefore recognised by name and telephone together.
  EXPECT_EQ(nombre("clients", "client = 'Kabeya'"), 2);
  // Two sales of one second stay apart; a service without currency sells in USD.
  const QStringList factures = [] {
    QStringList l;
    for (const Row& r :
         DatabaseService::instance().rawQuery("SELECT facture, devise FROM ventes ORDER BY id")) {
      l << r.value("facture").toString();
      // This has to be an EXPECT: a fatal ASSERT returns without a value, which does not compile
      // in a lambda that returns a list.
      EXPECT_EQ(r.value("devise").toString(), "USD");
    }
    return l;
  }();
  ASSERT_EQ(factures.size(), 3);
  // A set drops duplicates, so three entries left out of three mean that no invoice number was
  // reused.
  EXPECT_EQ(QSet<QString>(factures.begin(), factures.end()).size(), 3);
}

// Covers the bounds of the sheet's arithmetic for a price of 15: an empty quantity counts as 1, a
// quantity of 0 gives 0, a discount of 20 is held at 15 and gives 0, and "2,5" is read with its
// comma, giving 12,50.
TEST_F(VenteSalon, CasLimitesDeLaFeuille) {
  struct Cas {
    QString qte, remise, total;
  };
  auto* e = ouvrir<VenteServiceSalonScreen>();
  QDialog* f = e->_openBottomSheet(e->services()[0]);
  // A discount the save would refuse (negative) shows no total.
  for (const Cas& c : {Cas{"", "0", "15,00\u00a0USD"}, Cas{"1", "20", "0,00\u00a0USD"}, Cas{"1", "-5", ""},
                       Cas{"1", "2,5", "12,50\u00a0USD"}, Cas{"0", "0", "0,00\u00a0USD"}}) {
    // The label is read only after both fields are set, so the passing total made of the new
    // quantity and the previous case's discount does not matter.
    f->findChild<QLineEdit*>("quantite")->setText(c.qte);
    f->findChild<QLineEdit*>("remise")->setText(c.remise);
    EXPECT_EQ(f->findChild<QLabel*>("total")->text(), c.total)
        << c.qte.toStdString() << " " << c.remise.toStdString();
  }
  // The quantity keeps only digits, a point and two decimals.
  auto* q = f->findChild<QLineEdit*>("quantite");
  q->clear();
  // Typed key by key, since a QLineEdit filters keystrokes through its validator but lets
  // `setText` through. The "a" is dropped and the 4 would be a third decimal, which leaves "1.23".
  QTest::keyClicks(q, "1a.234");
  EXPECT_EQ(q->text(), "1.23");
  // Saved on purpose with an empty quantity and a discount above the price, to show that the
  // stored row follows the same rules as the displayed total.
  q->clear();
  f->findChild<QLineEdit*>("remise")->setText("20");
  cliquer(f, "enregistrer");
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImpressionVenteSalon"; }));
  const Row v = derniereVente();
  EXPECT_EQ(v.value("qte").toDouble(), 1.0);
  // A discount above the price takes it all, never more.
  EXPECT_EQ(v.value("tot_pv").toDouble(), 15.0);
  EXPECT_EQ(v.value("remise").toDouble(), 15.0);
  // Without a client name the sale is still accepted, and no empty record is added to `clients`.
  EXPECT_EQ(v.value("client").toString(), "");
  EXPECT_EQ(nombre("clients"), 0);
}

TEST_F(VenteSalon, SansCoiffeurEtRechercheEtSuggestions) {
  // With status 1 neither hairdresser is offered any more, so the sheet opens with an empty list
  // and the sale has to do without one.
  DatabaseService::instance().execute("UPDATE coiffeurs SET status = '1'");
  {
    // The guard lives for this block only, around inserts that include a row of branch S2. The
    // screen is opened after it has ended.
    const proprietaires::PorteeEssai essai;
    // Twelve clients are enough to exceed the ten suggestions returned, and the numbering gives
    // exactly three names that contain "t 1".
    for (int i = 0; i < 12; ++i)
      DatabaseService::instance().insert("clients", {{"client", QString("Client %1").arg(i)},
                                                     {"tel", QString("08%1").arg(i)},
                                                     {"idm", "M1"},
                                                     {"id_suc", "S1"},
                                                     {"status", "0"}});
    DatabaseService::instance().insert(
        "clients", {{"client", "Client autre"}, {"idm", "M1"}, {"id_suc", "S2"}, {"status", "0"}});
  }
  auto* e = ouvrir<VenteServiceSalonScreen>();
  auto* r = e->findChild<QLineEdit*>("recherche");
  // The search ignores case and looks at the category too: "COIFF" finds Tresses through
  // "Coiffure", not through its name.
  r->setText("COIFF");
  ASSERT_EQ(e->affiches().size(), 1);
  r->setText("zzz");
  EXPECT_TRUE(e->findChild<QLabel*>("aucunService")->isVisible());
  r->clear();
  // Thirteen names contain "Client", twelve of them in S1, yet ten come back: the list is capped.
  EXPECT_EQ(VenteServiceSalonScreen::_searchClients("Client").size(), 10);

  QDialog* f = e->_openBottomSheet(e->services()[1]);
  EXPECT_EQ(f->findChild<QComboBox*>("coiffeur")->count(), 0);
  auto* client = f->findChild<QLineEdit*>("client");
  // The text starts in the middle of a word, so it matches only if names are searched anywhere and
  // not just from their first letter.
  QTest::keyClicks(client, "t 1");
  auto* liste = f->findChild<QListWidget*>("suggestionsClients");
  ASSERT_EQ(liste->count(), 3);  // 1, 10, 11
  capturerSalon(f, "vente_suggestions");
  // Emitting the list's signal avoids depending on where the row is drawn. Row 1 is Client 10, and
  // choosing it must fill in the telephone as well, "08" followed by 10.
  Q_EMIT liste->itemClicked(liste->item(1));
  EXPECT_EQ(client->text(), "Client 10");
  EXPECT_EQ(f->findChild<QLineEdit*>("telephone")->text(), "0810");
  cliquer(f, "enregistrer");
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImpressionVenteSalon"; }));
  const Row v = derniereVente();
  // A sale without a hairdresser goes through, with both his name and his identifier empty.
  EXPECT_EQ(v.value("serveur").toString(), "");
  EXPECT_EQ(v.value("tableid").toString(), "");
  // The twelve of S1 and the one of S2: selling to a suggested client adds no record.
  EXPECT_EQ(nombre("clients"), 13);
}

// Without "Accorder des remises" the sheet offers no discount and the sale is at full price; a sale
// that carries one anyway is refused with nothing written.
TEST_F(VenteSalon, RemiseSelonLeDroit) {
  // For this role the `tva` preference carries the discount right: `non` hides the field here, and
  // `oui` at the end lets the same discounted sale through.
  reglerPreferences({"role=User", "tva=non"});
  auto* e = ouvrir<VenteServiceSalonScreen>();
  // Copied, because the service is used again for a hand-built sale after the screen has given way
  // to the print page.
  const Row service = e->services()[0];
  QDialog* f = e->_openBottomSheet(service);
  // `isVisibleTo` tells whether the field itself is hidden within the sheet, whatever the state of
  // the sheet's own parents.
  EXPECT_FALSE(f->findChild<QLineEdit*>("remise")->isVisibleTo(f));
  f->findChild<QLineEdit*>("quantite")->setText("2");
  EXPECT_EQ(f->findChild<QLabel*>("total")->text(), "30,00\u00a0USD");
  cliquer(f, "enregistrer");
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImpressionVenteSalon"; }));
  EXPECT_EQ(derniereVente().value("remise").toDouble(), 0.0);
  EXPECT_EQ(derniereVente().value("tot_pv").toDouble(), 30.0);

  // Going around the sheet shows that the right is checked by the save itself, and not only by
  // hiding the field.
  ligneVenteSalon::Vente v;
  v.service = service;
  v.qte = 1;
  v.remise = 5;
  // A try block is used because the message matters as well as the throw. ADD_FAILURE records a
  // missing exception and lets the remaining checks run.
  try {
    ligneVenteSalon::_enregistrerVenteService(v);
    ADD_FAILURE() << "discount granted";
  } catch (const std::exception& x) {
    EXPECT_STREQ(x.what(), "Action non autorisée pour ce rôle.");
  }
  // The one row is the sale made from the sheet earlier; the refused one added nothing.
  EXPECT_EQ(nombre("ventes"), 1);
  reglerPreferences({"tva=oui"});
  ligneVenteSalon::_enregistrerVenteService(v);
  EXPECT_EQ(derniereVente().value("remise").toDouble(), 5.0);
}

TEST_F(VenteSalon, EchecDeLaLigneNeLaissePasDeClient) {
  // The trigger makes each insert into `ventes` fail. As "Nouveau" is not yet known, the save also
  // has a client to add, so finding no client afterwards proves that both writes stand or fall
  // together.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_ventes BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  auto* e = ouvrir<VenteServiceSalonScreen>();
  QDialog* f = e->_openBottomSheet(e->services()[0]);
  f->findChild<QLineEdit*>("client")->setText("Nouveau");
  cliquer(f, "enregistrer");
  // The database's own text must reach the user behind "Erreur: ", and the sheet must stay open
  // with its input, so that the sale can be tried again without retyping.
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  EXPECT_TRUE(Avis::dernier().contains("disque plein"));
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->findChild<QLineEdit*>("client")->text(), "Nouveau");
  EXPECT_EQ(nombre("clients"), 0);
  EXPECT_EQ(nombre("ventes"), 0);
  EXPECT_EQ(_nav->courant(), e);
}

TEST_F(VenteSalon, MenuEtRetourOuvrentLesEcransParNom) {
  std::vector<std::pair<QString, QVariantMap>> ouverts;
  for (const char* nom : {"SyncStatsScreen", "HistoriqueVentes", "HistoriqueFactureScreen", "Dashboard"})
    Pages::enregistrer(nom, [&ouverts, n = QString(nom)](const QVariantMap& a) {
      ouverts.push_back({n, a});
      auto* w = new QWidget;
      w->setObjectName(n);
      return w;
    });
  auto* e = ouvrir<VenteServiceSalonScreen>();
  menu(e, "Importer les recettes");
  menu(e, "Exporter les recettes");
  menu(e, "Historique des Ventes - Recettes");
  menu(e, "Factures");
  // A fatal check, because the lines below index four entries. The first two open the same page
  // and differ only in `initialTab`: 1 to import, 0 to export.
  ASSERT_EQ(ouverts.size(), 4u);
  EXPECT_EQ(ouverts[0].second.value("initialTab").toInt(), 1);
  EXPECT_EQ(ouverts[1].second.value("initialTab").toInt(), 0);
  EXPECT_EQ(ouverts[2].first, "HistoriqueVentes");
  EXPECT_EQ(ouverts[3].first, "HistoriqueFactureScreen");
  // Each menu entry pushed one page, so four steps back must lead to the very same sale screen.
  for (int i = 0; i < 4; ++i) _nav->back();
  ASSERT_EQ(_nav->courant(), e);
  e->findChild<QToolButton*>("retour")->click();
  EXPECT_EQ(_nav->courant()->objectName(), "Dashboard");
  for (const char* nom : {"SyncStatsScreen", "HistoriqueVentes", "HistoriqueFactureScreen", "Dashboard"})
    Pages::retirer(nom);
  // Registered by the salon: the home's cards and menu reach these, not the placeholder.
  for (const char* nom : {"CoiffeursScreen", "ServicesSalonScreen", "VenteServiceSalonScreen"}) {
    // The page is created without being pushed on the navigator, so the test owns it and deletes
    // it.
    std::unique_ptr<QWidget> w(Pages::creer(nom));
    EXPECT_EQ(w->objectName(), nom);
  }
}

// Every column of what a service sale leaves: the written ones as written (their SQL type too), every
// other one at the table's default.
class EcritureVenteSalon : public VenteSalon {
 protected:
  // Values come back as SQL literals, quoted for text as in `'SV1'` and bare for numbers as in
  // `15.0`, so a change of stored type fails the comparison.
  static QList<lignesStockees::Rangee> rangees(const QString& table, const QString& ou) {
    return lignesStockees::rangees(table, ou);
  }
  static void attendre(const lignesStockees::Rangee& vu, const QString& table,
                       const lignesStockees::Rangee& ecrit) {
    lignesStockees::attendre(vu, table, ecrit);
  }
  // A sale consistent with SV1 at 15: 2 × 15 − 5 gives the total of 25. Name and telephone are
  // left to the caller, who can pass them with stray spaces.
  ligneVenteSalon::Vente vente(const QString& client, const QString& tel) const {
    ligneVenteSalon::Vente v;
    v.service =
        DatabaseService::instance().rawQuery("SELECT * FROM services_salon WHERE iu = 'SV1'").value(0);
    v.client = client;
    v.telClient = tel;
    v.coiffeurIu = "CF2";
    v.coiffeurNom = "Jean";
    v.modePaiement = "Carte";
    v.qte = 2;
    v.remise = 5;
    v.total = 25;
    return v;
  }
};

TEST_F(EcritureVenteSalon, LaLigneEtLeClientColonneParColonne) {
  // The same name and telephone live in another branch, and deleted in this one: neither is this
  // branch's client.
  auto& db = DatabaseService::instance();
  {
    const proprietaires::PorteeEssai essai;
    db.insert("clients",
              {{"client", "Kabeya"}, {"tel", "0990"}, {"idm", "M1"}, {"id_suc", "S2"}, {"status", "0"}});
    db.insert("clients",
              {{"client", "Kabeya"}, {"tel", "0990"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "1"}});
  }
  horloge::fixer(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
  // The frozen instant is handed to the triggers too, so that a time set by the database agrees
  // with the one set by the code.
  lignesStockees::heureDesDeclencheurs(horloge::maintenant());
  const Row l = ligneVenteSalon::_enregistrerVenteService(vente("  Kabeya ", " 0990 "));
  const QString facture = l.value("facture").toString();
  ASSERT_TRUE(facture.startsWith("F20260314093005")) << facture.toStdString();
  // "F" and the 14 digits of the date and time take 15 characters; the other four leave room to
  // tell apart invoices of the same second.
  ASSERT_EQ(facture.size(), 19);
  const auto lignes = rangees("ventes", "1");
  ASSERT_EQ(lignes.size(), 1);
  // The cost takes the sale price here: `pa` and `pv` are both 15, so `tot_pa` and `tot_pv` are
  // both 2 × 15 = 30, and the discount touches neither.
  const QMap<QString, QString> ligne{{"id_produit", "'SV1'"},
                                     {"barcode", "'SV1'"},
                                     {"produit", "'Coupe homme'"},
                                     {"id_categorie", "'Coupe'"},
                                     {"pa", "15.0"},
                                     {"pv", "15.0"},
                                     {"qte", "2.0"},
                                     {"remise", "5.0"},
                                     {"tva", "0.0"},
                                     {"tot_pv", "30.0"},
                                     {"tot_pa", "30.0"},
                                     {"facture", "'" + facture + "'"},
                                     {"iu", "'" + facture + "'"},
                                     {"client", "'Kabeya'"},
                                     {"tel_client", "'0990'"},
                                     {"serveur", "'Jean'"},
                                     {"tableid", "'CF2'"},
                                     {"mode_paiement", "'Carte'"},
                                     {"devise", "'USD'"},
                                     {"date_operation", "'2026-03-14'"},
                                     {"journee", "'2026-03-14'"},  // the table's own, from the date
                                     {"heure", "'09:30'"},
                                     {"mois", "'03'"},
                                     {"annee", "'2026'"},
                                     {"user", "'Caissier'"},
                                     {"id_user", "'caisse@salon.cd'"},
                                     {"idm", "'M1'"},
                                     {"id_suc", "'S1'"},
                                     {"status", "'0'"},
                                     {"nature", "'Service'"},
                                     {"unite_vente", "'detail'"},
                                     {"operation", "'Sortie'"}};
  attendre(lignes[0], "ventes", ligne);
  // What the receipt is handed is the line as written.
  for (const QString& c : ligneVenteSalon::colonnes()) EXPECT_TRUE(l.contains(c)) << c.toStdString();
  EXPECT_EQ(l.value("tot_pv").toDouble(), 30.0);
  EXPECT_EQ(l.value("serveur").toString(), "Jean");

  // The filter leaves out the two look-alikes seeded above, so the single row found is the one
  // this sale created.
  const auto clients = rangees("clients", "id_suc = 'S1' AND status = '0'");
  ASSERT_EQ(clients.size(), 1);
  // The value read already carries its SQL quotes, so it goes into the expected map as it is.
  const QString iu = clients[0].value("iu");
  EXPECT_TRUE(iu.startsWith("'CM120260314093005")) << iu.toStdString();
  attendre(clients[0], "clients",
           {{"client", "'Kabeya'"},
            {"tel", "'0990'"},
            {"idm", "'M1'"},
            {"id_suc", "'S1'"},
            {"iu", iu},
            {"status", "'0'"}});

  // The same client again, within the second: a line of its own, his record untouched.
  const Row l2 = ligneVenteSalon::_enregistrerVenteService(vente("Kabeya", "0990"));
  EXPECT_NE(l2.value("facture"), l.value("facture"));
  const auto deux = rangees("ventes", "1");
  ASSERT_EQ(deux.size(), 2);
  EXPECT_EQ(deux[0], lignes[0]);
  // The second line must equal the first except for its number. `facture` has to be replaced
  // before `iu`, which is copied from it.
  QMap<QString, QString> seconde = ligne;
  seconde.insert("facture", "'" + l2.value("facture").toString() + "'");
  seconde.insert("iu", seconde.value("facture"));
  attendre(deux[1], "ventes", seconde);
  EXPECT_EQ(rangees("clients", "id_suc = 'S1' AND status = '0'"), clients);
  // Two seeded rows and the one added by the first sale; the repeat added none.
  EXPECT_EQ(nombre("clients"), 3);
}

// Cut at its last row, the sale leaves neither its line nor its new client.
TEST_F(EcritureVenteSalon, CoupeeALaLigneNeLaisseRien) {
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_ventes BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  // Called directly, the save must let the error out to its caller, which the screen relies on to
  // show its notice.
  EXPECT_THROW(ligneVenteSalon::_enregistrerVenteService(vente("Nouveau", "0811")), std::exception);
  EXPECT_EQ(nombre("clients"), 0);
  EXPECT_EQ(nombre("ventes"), 0);
}
