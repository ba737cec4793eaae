/*
 * Saves a ticket, a rental contract and bus hires to the device's database, then compares the rows
 * written with the expected ones, column by column. The fixture first fixes the preferences and
 * the clock, because names, trip data and time stamps in the rows depend on them. Small builders
 * seed a seat or an item and fill in an entry; the code under test turns that entry into rows and
 * stores them. For each of the three kinds of sale, a second test makes an insert into ventes fail
 * and checks that nothing of the sale remains. The last test needs no database and checks which
 * extra columns a sale line accepts.
 */
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/transport/contrat_location.h"
#include "secteurs/transport/ligne_vente_transport.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "secteurs/transport/vente_billet.h"
#include "support/ecran_essai.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace ecritureVentesTransportTest {

namespace rs = lignesStockees;
using rs::texte;

// What a ticket, a bus hire and a rental payment leave on the device, every column as stored.
class EcritureVenteTransport : public TestServeurEssai {
 protected:
  // The base fixture starts first here and ends last in TearDown, so all that this class adds
  // lives inside it.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // Several expected columns hold these values: the ticket is signed with nom and email, the
    // rental payment with U7. numero_course has the same digits as the clock fixed below, so when
    // either changes, check barcode, tableid, iu and facture against both.
    reglerPreferences({"idm=M1", "idsuc=S1", "id=U7", "id_user=U7", "nom=Mbuyi", "email=agent@trans.cd",
                       "auto_sync_active=non", "internet_only=non", "numero_course=20250314081530",
                       "destination_iu=D1", "destination_libelle=Kananga", "destination_devise=FC",
                       "chauffeur_iu=C1", "chauffeur=Kabeya", "kilometre_depart=1200"});
    // A still clock makes the stamps predictable: 20250314081530 in the keys, 2025-03-14 in the
    // dates and 03 in mois.
    horloge::fixer(QDateTime(QDate(2025, 3, 14), QTime(8, 15, 30)));
  }
  // The time is fixed through a free function and not held by the fixture, so it is undone here to
  // keep it from reaching the next test.
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // COUNT(*) without GROUP BY gives one row even for an empty table, so first() has a row to read.
  static int nombre(const QString& table) {
    return DatabaseService::instance()
        .rawQuery("SELECT COUNT(*) AS n FROM " + table)
        .first()
        .value("n")
        .toInt();
  }
  // The next insert into `table` fails, as a full disk would make it.
  static void panne(const QString& table, const QString& quand = "1") {
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves earlier writes of
    // an open transaction in place, so these tests show whether the save itself rolls the rest
    // back. The trigger stays in the database and is named after its table, so set it once per
    // table in a test. `quand` may use NEW to pick one row.
    semis(DatabaseService::instance())
        .execute("CREATE TRIGGER panne_" + table + " BEFORE INSERT ON " + table + " WHEN " + quand +
                 " BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  }

  Row siege() {
    auto& db = DatabaseService::instance();
    semis(db).insert("sieges_engins", {{"nom", "A1"},
                                       {"etat", "Disponible"},
                                       {"occupant", ""},
                                       {"iu", "S-A1"},
                                       {"idm", "M1"},
                                       {"id_suc", "S1"},
                                       {"status", "0"}});
    // Reading the row back hands the sale the seat as the database holds it, with the columns not
    // set above.
    return db.rawQuery("SELECT * FROM sieges_engins WHERE iu = 'S-A1'").first();
  }
  venteBillet::Vente billet(const Row& s) {
    venteBillet::Saisie saisie;
    saisie.nom = "Ilunga";
    saisie.telephone = "0990";
    saisie.adresse = "Gombe";
    saisie.montant = 17000;
    saisie.siege = s;
    // The two services cover both forms of input: a number with a label, then text with a decimal
    // comma and a null label. The second is expected as 1500.5 under the name Service.
    saisie.services = {{{"iu", "SV1"}, {"libelle", "Bagage"}, {"montant", 2000}},
                       {{"iu", "SV2"}, {"libelle", QVariant()}, {"montant", "1500,5"}}};
    // Two instants 7 ms apart show which stamp goes where: the ticket key begins with
    // ZEV20250314081530000 and the invoice is F20250314081530007.
    const QDateTime t = horloge::maintenant();
    return venteBillet::construire(saisie, t, t.addMSecs(7));
  }

  Row item() {
    auto& db = DatabaseService::instance();
    semis(db).insert("loc_items", {{"iu", "I1"},
                                   {"designation", "Camion"},
                                   {"categorie", "VEHICULE"},
                                   {"type_tarification", "JOUR"},
                                   {"prix_unitaire", 20.0},
                                   {"devise", "USD"},
                                   {"etat", "DISPONIBLE"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"},
                                   {"status", "0"}});
    // The id given by the database is needed later: the payment keeps it as text in id_produit,
    // the contract as an integer in id_item.
    return db.rawQuery("SELECT * FROM loc_items WHERE iu = 'I1'").first();
  }
  // Three days at 20.0 from 10 March 08:00 give a planned end of 13 March 08:00 and a total of
  // 60.0. The deposit of 10 is stored apart and enters neither that total nor the 25.5 paid.
  static contratLocation::Saisie saisieContrat() {
    contratLocation::Saisie s;
    s.nom = "Ilunga";
    s.telephone = "0990";
    s.adresse = "Gombe";
    s.debut = QDateTime(QDate(2025, 3, 10), QTime(8, 0));
    s.quantite = 3;
    s.caution = 10;
    s.payeMaintenant = 25.5;
    return s;
  }

  static SaisieLocation location() {
    SaisieLocation s;
    s.service = "Navette aéroport";
    s.client = "Acme";
    s.iuClient = "C1";
    s.devise = "USD";
    s.montant = 1500.5;
    // February here and March on the clock, so a mix-up shows: the row must hold 2025-02-28 as its
    // date beside 03 as its month.
    s.date = "2025-02-28";
    s.heure = "21:05";
    // The stored barcode is expected as B1, so the spaces have to go on the way.
    s.serviceChoisi = {{"barcode", " B1 "}, {"id_categorie", "K1"}};
    s.bus = "KIN-1234";
    s.busChoisi = {{"marque", "Toyota"}, {"modele", "Coaster"}};
    return s;
  }
};

// The ticket line and one line per service, the passenger and the seat taken.
TEST_F(EcritureVenteTransport, BilletEtServicesColonneParColonne) {
  const Row s = siege();
  const venteBillet::Vente v = billet(s);
  attendre(venteBillet::enregistrerLocal(v, s));
  // Key and invoice are read from the built sale and reused below, because the key may go on after
  // the part that the clock fixes.
  const QString iu = v.ligneBillet.value("iu").toString();
  const QString facture = v.ligneBillet.value("facture").toString();
  ASSERT_TRUE(iu.startsWith("ZEV20250314081530000")) << iu.toStdString();
  EXPECT_EQ(facture, "F20250314081530007");

  // One ticket and two services make three rows. The checks go by position, ticket first and then
  // the services as entered, and the ASSERT stops the test before an index could run past the end.
  const auto lignes = rs::rangees("ventes", "1");
  ASSERT_EQ(lignes.size(), 3);
  // Values are written as SQL literals: quotes mark text, 1.0 a real and a bare 3 an integer, so a
  // changed storage type fails like a changed value. Some trip data sits in columns with unrelated
  // names: the driver in serveur, the driver's key in print_rired and the starting kilometres in
  // date_expiration.
  const rs::Rangee ticket{{"produit", "'Kananga'"},
                          {"id_produit", "'D1'"},
                          {"barcode", "'20250314081530'"},
                          {"id_categorie", "'D1'"},
                          {"qte", "1.0"},
                          {"pa", "17000.0"},
                          {"pv", "17000.0"},
                          {"tot_pa", "17000.0"},
                          {"tot_pv", "17000.0"},
                          {"mois", "'03'"},
                          {"annee", "'2025'"},
                          {"date_operation", "'2025-03-14'"},
                          {"journee", "'2025-03-14'"},
                          {"client", "'Ilunga'"},
                          {"tel_client", "'0990'"},
                          {"mode_paiement", "'Cash'"},
                          {"operation", "'Sortie'"},
                          {"iu", texte(iu)},
                          {"facture", texte(facture)},
                          {"user", "'Mbuyi'"},
                          {"id_user", "'agent@trans.cd'"},
                          {"devise", "'FC'"},
                          {"idm", "'M1'"},
                          {"id_suc", "'S1'"},
                          {"status", "'0'"},
                          {"nature", "'Service'"},
                          {"tableid", "'20250314081530'"},
                          {"serveur", "'Kabeya'"},
                          {"print_rired", "'C1'"},
                          {"date_expiration", "'1200'"},
                          {"cle_evenement", texte(iu)}};
  rs::attendre(lignes[0], "ventes", ticket);
  const QList<std::tuple<QString, QString, QString>> services{{"'Bagage'", "'SV1'", "2000.0"},
                                                              {"'Service'", "'SV2'", "1500.5"}};
  for (int i = 0; i < 2; ++i) {
    const auto& [produit, cle, montant] = services[i];
    // Starting from a copy of the ticket means that whatever is not replaced here must match it,
    // such as the invoice, the client and cle_evenement, which ties the three rows to one sale.
    rs::Rangee l = ticket;
    l.insert("produit", produit);
    l.insert("id_produit", cle);
    l.insert("id_categorie", cle);
    for (const char* c : {"pa", "pv", "tot_pa", "tot_pv"}) l.insert(c, montant);
    // A service key is the ticket key followed by S and a number from 1. The next test relies on
    // this ending to stop the second service.
    l.insert("iu", texte(iu + "S" + QString::number(i + 1)));
    rs::attendre(lignes[i + 1], "ventes", l);
  }

  // The passenger shares the ticket's iu. The amount is the fare of 17000 alone; the services
  // count only on their own lines.
  const auto passagers = rs::rangees("passagers", "1");
  ASSERT_EQ(passagers.size(), 1);
  rs::attendre(passagers[0], "passagers",
               {{"nom", "'Ilunga'"},
                {"telephone", "'0990'"},
                {"adresse", "'Gombe'"},
                {"destination", "'Kananga'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"iu", texte(iu)},
                {"status", "'0'"},
                {"siege", "'A1'"},
                {"montant", "17000.0"},
                {"heure", "'08:15:30'"},
                {"date_operation", "'2025-03-14'"},
                {"mode_paiement", "'Cash'"},
                {"cle_evenement", texte(iu)}});
  // The sale must change the existing seat and not add one, hence a count of one.
  const auto sieges = rs::rangees("sieges_engins", "1");
  ASSERT_EQ(sieges.size(), 1);
  rs::attendre(sieges[0], "sieges_engins",
               {{"nom", "'A1'"},
                {"etat", "'Occupé'"},
                {"occupant", "'Ilunga'"},
                {"iu", "'S-A1'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"status", "'0'"},
                {"etat_sync", "'no'"},
                {"cle_evenement", texte(iu)}});
}

// Cut at its last service line, the sale leaves no line, no passenger and the seat free.
TEST_F(EcritureVenteTransport, BilletCoupeALaDerniereLigneNeLaisseRien) {
  const Row s = siege();
  // The snapshot holds the whole row, so the comparison at the end also catches a change in
  // etat_sync or cle_evenement that a check of etat would miss.
  const auto avant = rs::rangees("sieges_engins", "1");
  // Only the second service's key ends in S2, so the trigger lets the ticket and the first service
  // through. A failure that late shows whether earlier writes are undone.
  panne("ventes", "NEW.iu LIKE '%S2'");
  // The failure must also reach the caller: a sale undone in silence would not pass.
  EXPECT_THROW(attendre(venteBillet::enregistrerLocal(billet(s), s)), std::exception);
  EXPECT_EQ(nombre("ventes"), 0);
  EXPECT_EQ(nombre("passagers"), 0);
  EXPECT_EQ(rs::rangees("sieges_engins", "1"), avant);
}

// A new contract paid in part: the contract, the item rented and the paid line.
TEST_F(EcritureVenteTransport, PaiementDuContratColonneParColonne) {
  const Row i = item();
  // construire works out the contract from the entry, the item and the clock; enregistrer then
  // writes it. Keeping the result lets the test read the generated key.
  const contratLocation::Enregistrement e =
      contratLocation::construire(i, std::nullopt, saisieContrat(), "M1", "S1", horloge::maintenant());
  attendre(contratLocation::enregistrer(false, e, i, std::nullopt, "M1"));
  // One key serves the whole contract: if it is X, the contract has iu X and number LOC-X, and the
  // payment has iu X and invoice FX.
  const QString stamp = e.contrat.value("iu").toString();
  ASSERT_TRUE(stamp.startsWith("20250314081530")) << stamp.toStdString();

  const auto lignes = rs::rangees("ventes", "1");
  ASSERT_EQ(lignes.size(), 1);
  // The line carries the 25.5 paid now, not the 60.0 planned, and a quantity of 1.0 although the
  // rental is for 3 days. Quantity times price thus equals the money received.
  rs::attendre(lignes[0], "ventes",
               {{"produit", "'Camion'"},
                {"id_produit", texte(i.value("id").toString())},
                {"qte", "1.0"},
                {"pa", "25.5"},
                {"pv", "25.5"},
                {"tot_pa", "25.5"},
                {"tot_pv", "25.5"},
                {"mois", "'03'"},
                {"annee", "'2025'"},
                {"date_operation", "'2025-03-14'"},
                {"journee", "'2025-03-14'"},
                {"user", "'U7'"},
                {"id_user", "'U7'"},
                {"status", "'0'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"mode_paiement", "'Cash'"},
                {"operation", "'Sortie'"},
                {"iu", texte(stamp)},
                {"client", "'Ilunga'"},
                {"facture", texte("F" + stamp)},
                {"devise", "'USD'"},
                {"nature", "'Service'"}});

  const auto contrats = rs::rangees("loc_contrats", "1");
  ASSERT_EQ(contrats.size(), 1);
  // Details absent from the entry are expected as empty text or 0.0, not as null, while civilite
  // and type get the values M. and individu.
  rs::attendre(contrats[0], "loc_contrats",
               {{"numero_contrat", texte("LOC-" + stamp)},
                {"id_client", "''"},
                {"nom_client", "'Ilunga'"},
                {"tel", "'0990'"},
                {"adresse", "'Gombe'"},
                {"piece_identite", "''"},
                {"numero_piece", "''"},
                {"civilite", "'M.'"},
                {"type", "'individu'"},
                {"id_item", i.value("id").toString()},
                {"iu_item", "'I1'"},
                {"date_debut", "'2025-03-10 08:00:00'"},
                {"date_fin_prevue", "'2025-03-13 08:00:00'"},
                {"date_operation", "'2025-03-14'"},
                {"prix_unitaire", "20.0"},
                {"quantite", "3"},
                {"total_prevu", "60.0"},
                {"caution", "10.0"},
                {"montant_paye", "25.5"},
                {"penalite", "0.0"},
                {"total_final", "60.0"},
                {"statut", "'en_cours'"},
                {"etat_retour", "''"},
                {"km_depart", "0.0"},
                {"km_retour", "0.0"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"iu", texte(stamp)},
                {"etat", "'en_cours'"},
                {"status", "'0'"}});
  const auto items = rs::rangees("loc_items", "1");
  ASSERT_EQ(items.size(), 1);
  rs::attendre(items[0], "loc_items",
               {{"iu", "'I1'"},
                {"designation", "'Camion'"},
                {"categorie", "'VEHICULE'"},
                {"type_tarification", "'JOUR'"},
                {"prix_unitaire", "20.0"},
                {"devise", "'USD'"},
                {"etat", "'LOUE'"},
                {"occupant", "'Ilunga'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"status", "'0'"},
                {"etat_sync", "'no'"}});
}

// Cut at its line, the save leaves neither the contract nor the item rented.
TEST_F(EcritureVenteTransport, ContratCoupeALaLigneNeLaisseRien) {
  const Row i = item();
  const auto avant = rs::rangees("loc_items", "1");
  const contratLocation::Enregistrement e =
      contratLocation::construire(i, std::nullopt, saisieContrat(), "M1", "S1", horloge::maintenant());
  // The default condition is true for every row, so the payment fails whatever its key is. The
  // contract and the item's new state must then be undone, whichever was written first.
  panne("ventes");
  EXPECT_THROW(attendre(contratLocation::enregistrer(false, e, i, std::nullopt, "M1")), std::exception);
  EXPECT_EQ(nombre("loc_contrats"), 0);
  EXPECT_EQ(nombre("ventes"), 0);
  EXPECT_EQ(rs::rangees("loc_items", "1"), avant);
}

// A hire typed for another day: its line waits for its invoice, dated as typed, filed in the month it
// was entered.
TEST_F(EcritureVenteTransport, LocationDeBusColonneParColonne) {
  auto donnees = LocationBusDonnees::creer("non", {"M1", "S1"});
  attendre(donnees->ajouterOperation(
      locationBus::ligne(location(), horloge::maintenant(), "M1", "S1", "a@b.cd", "Awa")));
  // This hire drops the bus, the service, the client's key and the user, but keeps the client's
  // name. Both hires are saved at the same fixed instant, so their keys must differ after the
  // time.
  SaisieLocation sansBus = location();
  sansBus.bus.clear();
  sansBus.busChoisi.clear();
  sansBus.serviceChoisi.clear();
  sansBus.iuClient.clear();
  attendre(donnees->ajouterOperation(locationBus::ligne(sansBus, horloge::maintenant(), "M1", "S1", "", "")));

  const auto lignes = rs::rangees("ventes", "1");
  ASSERT_EQ(lignes.size(), 2);
  const QString iu = lignes[0].value("iu");
  ASSERT_TRUE(iu.startsWith("'LB20250314081530")) << iu.toStdString();
  // The text still has its SQL quotes: two quotes, LB, 14 digits of time and 4 more characters
  // make 22.
  ASSERT_EQ(iu.size(), 22);
  // id_produit holds the client's key, not a product's, and the bus fills tableid, serveur and
  // print_rired with its plate, make and model. status is '6' here, against '0' for a ticket or a
  // rental payment.
  const rs::Rangee hire{{"produit", "'Navette aéroport'"},
                        {"client", "'Acme'"},
                        {"id_produit", "'C1'"},
                        {"qte", "1.0"},
                        {"devise", "'USD'"},
                        {"pa", "1500.5"},
                        {"pv", "1500.5"},
                        {"tot_pa", "1500.5"},
                        {"tot_pv", "1500.5"},
                        {"date_operation", "'2025-02-28'"},
                        {"journee", "'2025-02-28'"},
                        {"heure", "'21:05'"},
                        {"mois", "'03'"},
                        {"annee", "'2025'"},
                        {"idm", "'M1'"},
                        {"id_suc", "'S1'"},
                        {"status", "'6'"},
                        {"barcode", "'B1'"},
                        {"id_categorie", "'K1'"},
                        {"facture", "'" + iu.mid(3)},
                        {"operation", "'Sortie'"},
                        {"id_user", "'a@b.cd'"},
                        {"user", "'Awa'"},
                        {"iu", iu},
                        {"nature", "'Service'"},
                        {"tel_client", "''"},
                        {"tableid", "'KIN-1234'"},
                        {"serveur", "'Toyota'"},
                        {"print_rired", "'Coaster'"}};
  rs::attendre(lignes[0], "ventes", hire);
  rs::Rangee sans = hire;
  // A choice not made is expected as empty text; a null would not match ''.
  for (const char* c :
       {"id_produit", "barcode", "id_categorie", "id_user", "user", "tableid", "serveur", "print_rired"})
    sans.insert(c, "''");
  sans.insert("iu", lignes[1].value("iu"));
  // mid(3) drops the opening quote and LB but keeps the closing quote, so only one quote is put
  // back in front.
  sans.insert("facture", "'" + lignes[1].value("iu").mid(3));
  EXPECT_NE(lignes[1].value("iu"), iu);
  rs::attendre(lignes[1], "ventes", sans);
}

// A hire whose one row cannot be written leaves nothing and says so.
TEST_F(EcritureVenteTransport, LocationDeBusCoupeeNeLaissePasDeLigne) {
  auto donnees = LocationBusDonnees::creer("non", {"M1", "S1"});
  panne("ventes");
  // With a single insert there is little to undo; what counts is that the exception gets through
  // ajouterOperation.
  EXPECT_THROW(attendre(donnees->ajouterOperation(
                   locationBus::ligne(location(), horloge::maintenant(), "M1", "S1", "a@b.cd", "Awa"))),
               std::exception);
  EXPECT_EQ(nombre("ventes"), 0);
}

// A sector's own column never stands for one the writer fills: that would be a second writer of it.
TEST(LigneVenteTransport, UneColonnePropreNeRemplacePasCelleDeLEcrivain) {
  ligneVenteTransport::Ligne l =
      ligneVenteTransport::service("M1", "S1", "Awa", "a@b.cd", "Navette", 10, "USD", "F1", "K1",
                                   QDateTime(QDate(2025, 3, 14), QTime(8, 0)));
  // The writer does not fill print_rired itself, so a sector may supply it.
  l.article.propres = {{"print_rired", "Coaster"}};
  EXPECT_EQ(l.colonnes().value("print_rired").toString(), "Coaster");
  for (const char* c : {"status", "iu", "tot_pv"}) {
    // Each pass replaces the whole map, so each name is refused on its own. The refusal comes when
    // colonnes() builds the row, not when propres is assigned.
    l.article.propres = {{c, "0"}};
    EXPECT_THROW(l.colonnes(), std::invalid_argument) << c;
  }
}

}  // namespace ecritureVentesTransportTest
