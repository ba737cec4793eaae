/*
 * Checks item rental from its calculation rules up to the screens, the stored rows and the printed
 * receipt. The rule tests work on plain values against a fixed present; the ContratsLocation tests
 * run both locally and online, starting from three seeded items. They follow one path: the board
 * opens the contract sheet, the sheet stores the contract, the item's new state and any payment,
 * and a payment leads to a receipt page. Stored rows are read again after each action, since the
 * screens work asynchronously and must be waited for first. The last test builds the receipt's
 * texts and pages without any screen.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "core/taches.h"
#include "fixture_accueil_transport.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/transport/contrat_form.h"
#include "secteurs/transport/contrat_location.h"
#include "secteurs/transport/impression_location.h"
#include "secteurs/transport/location_operation_page.h"
#include "secteurs/transport/recu_location.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/partage.h"

namespace contratsLocationTest {

namespace cl = contratLocation;

namespace {
// The rules take the present as an argument, so these tests need no clock. The fixture's clock
// gives the same instant, as the contract number beginning with LOC-20250314081530 shows.
const QDateTime kMaintenant(QDate(2025, 3, 14), QTime(8, 15, 30));
QString date(const QDateTime& d) { return d.toString("yyyy-MM-dd HH:mm:ss"); }
}  // namespace

// Time left is counted in the unit the item is priced in. Weeks and months left round up from
// whole days: 36 hours are 1 day, hence 1 week or 1 month, while 5 hours are no whole day and give
// 0. Lateness rounds down: 10 days are 1 week and 0 months.
TEST(ContratLocationRegles, TempsRestant) {
  const auto contrat = [](const QDateTime& fin) {
    return Row{{"date_debut", "2025-03-01 08:00:00"}, {"date_fin_prevue", date(fin)}};
  };
  // Each case holds the distance to the planned end in seconds, negative once it is past, then the
  // pricing type and the expected text. With an empty type, time left falls back to days, but
  // lateness is told without a number. A distance of exactly 0 still counts as time left.
  const QList<std::tuple<qint64, const char*, const char*>> cas = {
      {36 * 3600, "JOUR", "Reste 1 j"},
      {36 * 3600, "HEURE", "Reste 36 h"},
      {36 * 3600, "SEMAINE", "Reste 1 sem"},
      {36 * 3600, "MOIS", "Reste 1 mois"},
      {-10 * 86400, "SEMAINE", "Dépassé de 1 sem"},
      {-10 * 86400, "MOIS", "Dépassé de 0 mois"},
      {-10 * 86400, "JOUR", "Dépassé de 10 j"},
      {-10 * 86400, "", "Dépassé"},
      {5 * 3600, "JOUR", "Reste 0 j"},
      {5 * 3600, "SEMAINE", "Reste 0 sem"},
      {0, "JOUR", "Reste 0 j"},
      {3 * 86400, "", "Reste 3 j"}};
  for (const auto& [ecart, type, attendu] : cas)
    EXPECT_EQ(cl::tempsRestant(contrat(kMaintenant.addSecs(ecart)), type, kMaintenant),
              QString::fromUtf8(attendu))
        << ecart << type;
  // An end date that cannot be read gives a text of its own instead of a number or an exception.
  EXPECT_EQ(cl::tempsRestant({{"date_debut", "2025-03-01 08:00:00"}, {"date_fin_prevue", "bientôt"}}, "JOUR",
                             kMaintenant),
            "Erreur calcul");
}

TEST(ContratLocationRegles, DureesMontantsEtPenalite) {
  const QDateTime debut(QDate(2025, 3, 10), QTime(8, 0));
  EXPECT_EQ(cl::finPrevue(debut, "JOUR", 3), QDateTime(QDate(2025, 3, 13), QTime(8, 0)));
  // A month is a flat 30 days, so 2 months end 60 days later whatever the calendar says. The
  // unknown type on the next line counts in days.
  EXPECT_EQ(cl::finPrevue(debut, "MOIS", 2), debut.addDays(60));
  EXPECT_EQ(cl::finPrevue(debut, "AUTRE", 2), debut.addDays(2));
  EXPECT_EQ(cl::finPrevue(debut, "HEURE", 5), debut.addSecs(5 * 3600));
  // A quantity is a whole number: "2.5" is not cut to 2 but falls back to 1.
  EXPECT_EQ(cl::quantite("2.5"), 1);
  EXPECT_EQ(cl::quantite("4"), 4);
  // The decimal comma is accepted and an empty field reads as 0. Text and negative amounts come
  // back with a refusal that begins with the label passed in.
  EXPECT_EQ(cl::montantSaisi("25,5").valeur, 25.5);
  EXPECT_EQ(cl::montantSaisi("").valeur, 0.0);
  EXPECT_EQ(cl::montantSaisi("abc", "Caution").refus, "Caution : « abc » n'est pas un nombre.");
  EXPECT_EQ(cl::montantSaisi("-10", "Caution").refus, "Caution : un montant ne peut pas être négatif.");
  const Row item{{"prix_unitaire", 20.0}};
  // 20 a day for 3 days makes 60, and 60 less 25.5 leaves 34.50.
  cl::Montants m = cl::calculer(item, 3, 0, 25.5);
  EXPECT_EQ(m.totalPrevu, 60);
  EXPECT_EQ(montants::formatFixe(m.reste), "34.50");
  // 50 and 20 together go 10 beyond the 60 expected; what remains stops at 0 and does not turn
  // negative.
  EXPECT_EQ(cl::calculer(item, 3, 50, 20).reste, 0);
  const Row contrat{{"prix_unitaire", 40.0},
                    {"date_fin_prevue", date(kMaintenant.addSecs(-(2 * 86400 + 5 * 3600)))}};
  // The penalty is a tenth of the unit price for each whole day late: 2 days and 5 hours count as
  // 2 days, so 2 x 40 x 0.1 = 8. The 23 hours of the next case make no whole day and cost nothing.
  EXPECT_EQ(cl::penalite(contrat, kMaintenant), 8);
  const Row presque{{"prix_unitaire", 40.0}, {"date_fin_prevue", date(kMaintenant.addSecs(-23 * 3600))}};
  EXPECT_EQ(cl::penalite(presque, kMaintenant), 0);
}

// Seeds one item in each state: I1 can be rented, I2 is held by Kabeya and I3 is in maintenance.
// The boolean parameter chooses the mode, and the helpers hide where the rows are stored, so a
// test branches only where the two modes leave different traces.
class ContratsLocation : public FixtureAccueilTransport {
 protected:
  void SetUp() override {
    FixtureAccueilTransport::SetUp();
    // Print jobs land in this spool, where the tests count them; a receipt printer is chosen on
    // the next line.
    spool = SpoolImpression::installer();
    ImprimantesChoisies::choisirRecu("Ticket 80");
    PreferencesStore::instance().setString("id_user", "U7");
    semer("loc_items", {{"iu", "I1"},
                        {"designation", "Camion"},
                        {"categorie", "VEHICULE"},
                        {"type_tarification", "JOUR"},
                        {"prix_unitaire", 20.0},
                        {"devise", "USD"},
                        {"etat", "DISPONIBLE"},
                        {"sys", "2025-03-01 10:00:00"}});
    semer("loc_items", {{"iu", "I2"},
                        {"designation", "Groupe"},
                        {"categorie", "MATERIEL"},
                        {"type_tarification", "JOUR"},
                        {"prix_unitaire", 50.0},
                        {"devise", "USD"},
                        {"etat", "LOUE"},
                        {"occupant", "Kabeya"},
                        {"sys", "2025-03-02 10:00:00"}});
    semer("loc_items",
          {{"iu", "I3"}, {"designation", "Tente"}, {"etat", "MAINTENANCE"}, {"sys", "2025-03-03 10:00:00"}});
  }
  void TearDown() override {
    // The chosen printer and the print service are set outside this object and would reach the
    // next test, so both are reset before the base fixture is taken down.
    ImprimantesChoisies::choisirRecu({});
    ServiceImpression::definir(nullptr);
    FixtureAccueilTransport::TearDown();
  }
  // Reads the store again at each call, so a call made after an action sees the new state. An
  // unknown iu gives an empty row.
  Row item(const QString& iu) {
    for (const Row& r : stockees("loc_items"))
      if (r.value("iu").toString() == iu) return r;
    return {};
  }
  // A contract on I2, which must already be seeded because its id is looked up here. 2 days at 50
  // make the 100 expected. The planned end, 12 March at 08:00, lies 2 days and some 15 minutes
  // before the fixture's present, so the contract is 2 whole days late.
  void semerContrat(double paye) {
    semer("loc_contrats", {{"iu", "C1"},
                           {"numero_contrat", "LOC-C1"},
                           {"nom_client", "Kabeya"},
                           {"tel", "0990"},
                           {"id_item", item("I2").value("id")},
                           {"date_debut", "2025-03-10 08:00:00"},
                           {"date_fin_prevue", "2025-03-12 08:00:00"},
                           {"prix_unitaire", 50.0},
                           {"quantite", 2},
                           {"total_prevu", 100.0},
                           {"montant_paye", paye},
                           {"statut", "en_cours"},
                           {"sys", "2025-03-10 08:00:00"}});
  }
  // Gives the board once its loading is over; before that its item list cannot be relied on.
  LocationOperationPage* tableau() {
    auto* e = new LocationOperationPage;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // The task is started and not awaited, as the tests must act on the sheet while it is open.
  // Gives null when no sheet appears, so callers assert the result before using it.
  ContratForm* formulaire(LocationOperationPage* e, const QString& iu) {
    lancerTache(e->_showContratModal(item(iu)), "test");
    attendreQue([] { return dialogue("contratForm") != nullptr; });
    return qobject_cast<ContratForm*>(dialogue("contratForm"));
  }
  Rows contrats() { return stockees("loc_contrats"); }
  std::shared_ptr<SpoolImpression> spool;
};

INSTANTIATE_TEST_SUITE_P(Modes, ContratsLocation, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

// Rented items show their holder and the time left; an item in "MAINTENANCE" says so and is not rented.
TEST_P(ContratsLocation, TableauDesArticles) {
  semerContrat(0);
  auto* e = tableau();
  ASSERT_EQ(e->items().size(), 3);
  QWidget* loue = e->findChild<QWidget*>("item_" + item("I2").value("id").toString());
  ASSERT_TRUE(loue);
  EXPECT_EQ(loue->findChild<QLabel*>("occupant")->text(), "👤 Kabeya");
  EXPECT_EQ(loue->findChild<QLabel*>("tempsRestant")->text(), "Dépassé de 2 j");
  // Gives an empty text when the row has no "disponible" label, so a missing label fails the
  // comparison instead of crashing.
  const auto etat = [&](const char* iu) {
    auto* l =
        e->findChild<QWidget*>("item_" + item(iu).value("id").toString())->findChild<QLabel*>("disponible");
    return l ? l->text() : QString();
  };
  EXPECT_EQ(etat("I1"), "DISPONIBLE");
  EXPECT_EQ(etat("I3"), "MAINTENANCE");
  // Awaited directly, unlike in formulaire: a refused item opens no sheet, so the task comes to
  // its end by itself.
  attendre(e->_showContratModal(item("I3")));
  EXPECT_FALSE(dialogue("contratForm"));
  EXPECT_EQ(BarreMessage::dernier(), "Tente est en MAINTENANCE : il ne peut pas être loué.");
  EXPECT_EQ(
      e->findChild<QWidget*>("item_" + item("I1").value("id").toString())->findChild<QLabel*>("prix")->text(),
      "20,00\u00a0USD");
  capturer(e, "operations_" + mode());
}

// Nothing paid: no sale line, no receipt; the sheet closes and the board shows the item rented.
TEST_P(ContratsLocation, NouveauContratSansPaiement) {
  auto* e = tableau();
  ContratForm* f = formulaire(e, "I1");
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->existant());
  f->findChild<QLineEdit*>("nomClient")->setText("Ilunga");
  f->findChild<QLineEdit*>("quantite")->setText("3");
  // With 3 days from 10 March at 08:00, the sheet works out at once an end on the 13th, a total of
  // 3 x 20 = 60 and a rest of 60 - 25.5 = 34.50, before anything is saved.
  f->setDebut(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
  f->findChild<QLineEdit*>("payeMaintenant")->setText("25,5");
  EXPECT_EQ(f->findChild<QLabel*>("dateFinPrevue")->text(), "13/03/2025 08:00");
  EXPECT_EQ(f->findChild<QLabel*>("totalPrevu")->text(), "Total prévu: 60,00\u00a0USD");
  EXPECT_EQ(f->findChild<QLabel*>("reste")->text(), "Reste: 34,50\u00a0USD");
  capturer(f, "contrat_nouveau_" + mode());
  // An unreadable amount stops the saving with a message naming the field, and no contract is
  // stored. The events are drained after the click so that this absence means something.
  f->findChild<QLineEdit*>("payeMaintenant")->setText("abc");
  f->findChild<QPushButton*>("enregistrerContrat")->click();
  epuiserEvenements();
  EXPECT_EQ(message(f).texte, "Montant invalide — Montant payé maintenant : « abc » n'est pas un nombre.");
  EXPECT_TRUE(contrats().isEmpty());
  // An emptied field counts as 0 paid, so the same sheet can now be saved.
  f->findChild<QLineEdit*>("payeMaintenant")->clear();
  f->findChild<QPushButton*>("enregistrerContrat")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("contratForm") == nullptr; }));
  // The board's labels are read at the end of this test, so its loading must be over as well as
  // the sheet closed.
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  ASSERT_EQ(contrats().size(), 1);
  const Row c = contrats().first();
  EXPECT_EQ(c.value("date_debut").toString(), "2025-03-10 08:00:00");
  EXPECT_EQ(c.value("date_fin_prevue").toString(), "2025-03-13 08:00:00");
  EXPECT_EQ(c.value("total_prevu").toDouble(), 60);
  EXPECT_EQ(c.value("montant_paye").toDouble(), 0);
  EXPECT_EQ(c.value("statut").toString(), "en_cours");
  EXPECT_TRUE(c.value("numero_contrat").toString().startsWith("LOC-20250314081530"));
  // The number is the contract's own key behind "LOC-", and the key begins with the moment of
  // creation.
  EXPECT_EQ(c.value("numero_contrat").toString(), "LOC-" + c.value("iu").toString());
  EXPECT_EQ(item("I1").value("etat").toString(), "LOUE");
  EXPECT_EQ(item("I1").value("occupant").toString(), "Ilunga");
  EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT * FROM ventes").isEmpty());
  EXPECT_EQ(spool->travaux().size(), 0u);
  EXPECT_EQ(e->findChild<QWidget*>("item_" + item("I1").value("id").toString())
                ->findChild<QLabel*>("occupant")
                ->text(),
            "👤 Ilunga");
}

// 75 paid on a new contract expecting 60: recorded once the 15 above it are named and confirmed.
TEST_P(ContratsLocation, UnPaiementAuDelaDuPrevuSeConfirmeEnNommantLExcedent) {
  auto* e = tableau();
  ContratForm* f = formulaire(e, "I1");
  ASSERT_TRUE(f);
  f->findChild<QLineEdit*>("nomClient")->setText("Ilunga");
  f->findChild<QLineEdit*>("quantite")->setText("3");
  f->setDebut(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
  f->findChild<QLineEdit*>("payeMaintenant")->setText("75");
  // The refusal comes first: it must store nothing and leave the sheet usable, since the second
  // round presses the same button again and accepts.
  for (const char* reponse : {"non", "oui"}) {
    f->findChild<QPushButton*>("enregistrerContrat")->click();
    QDialog* q = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (q = dialogue("dialogueExces")) != nullptr; }));
    QStringList textes;
    for (QLabel* l : q->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.join('|').contains(
        "(75,00\u00a0USD) dépasse de 15,00\u00a0USD ce qui reste dû (60,00\u00a0USD)"))
        << textes.join('|').toStdString();
    q->findChild<QPushButton*>(reponse)->click();
    // Lets the answered question go away before the next round looks for one under the same name.
    epuiserEvenements();
    if (QString(reponse) == "non") {
      EXPECT_TRUE(contrats().isEmpty());
    }
  }
  ASSERT_TRUE(attendreQue([this] { return contrats().size() == 1; }));
  EXPECT_EQ(contrats().first().value("montant_paye").toDouble(), 75);
}

// 50 paid on 100: the contract holds 150, one line of 50 goes out, the receipt prints 150,00 and
// 50,00; back from it the form is there again; the closing frees the item.
TEST_P(ContratsLocation, PaiementRecuEtCloture) {
  semerContrat(100);
  auto* e = tableau();
  ContratForm* f = formulaire(e, "I2");
  ASSERT_TRUE(f);
  // An existing contract opens with its client filled in and locked; only a further payment is
  // typed here.
  EXPECT_TRUE(f->existant());
  EXPECT_TRUE(f->findChild<QLineEdit*>("nomClient")->isReadOnly());
  EXPECT_EQ(f->findChild<QLineEdit*>("nomClient")->text(), "Kabeya");
  f->findChild<QLineEdit*>("payeMaintenant")->setText("50");
  EXPECT_EQ(f->findChild<QLabel*>("totalApres")->text(), "Total payé après ce paiement: 150,00\u00a0USD");
  capturer(f, "contrat_existant_" + mode());
  f->findChild<QPushButton*>("enregistrerContrat")->click();
  // The 100 expected are paid already: the 50 are an excess, named and confirmed.
  QDialog* exces = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (exces = dialogue("dialogueExces")) != nullptr; }));
  exces->findChild<QPushButton*>("oui")->click();
  // Waits for both the receipt page and one print job: the receipt is printed without another
  // press.
  ASSERT_TRUE(attendreQue([this] {
    return _nav->courant()->objectName() == "ImpressionLocation" && spool->travaux().size() == 1;
  }));
  auto* recu = qobject_cast<ImpressionLocation*>(_nav->courant());
  EXPECT_EQ(recu->recu().value("total_paye").toDouble(), 150);
  EXPECT_EQ(recu->recu().value("montant_paye_maintenant").toDouble(), 50);
  EXPECT_EQ(recu->recu().value("numero_contrat").toString(), "LOC-C1");
  const Row c = contrats().first();
  EXPECT_EQ(c.value("montant_paye").toDouble(), 150);
  // The phone number is not among the fields sent for a further payment, so the stored one must
  // survive.
  EXPECT_EQ(c.value("tel").toString(), "0990");
  if (enLigne()) {
    const auto q = serveurEssai().requetesRecues(TransportApi::kChemin).last();
    const QJsonObject contrat = QJsonDocument::fromJson(q.valeur("contrat").toUtf8()).object();
    // A further payment sends these seven fields and no more. QJsonObject gives its keys sorted,
    // so the expected list has to be alphabetical.
    EXPECT_EQ(contrat.keys(), (QStringList{"caution", "date_fin_prevue", "date_operation", "iu",
                                           "montant_paye", "quantite", "total_prevu"}));
    EXPECT_EQ(contrat.value("iu").toString(), "C1");
    EXPECT_EQ(contrat.value("montant_paye").toDouble(), 150);
    const QJsonObject vente = QJsonDocument::fromJson(q.valeur("vente").toUtf8()).object();
    EXPECT_EQ(vente.value("tot_pv").toDouble(), 50);
    EXPECT_EQ(vente.value("facture").toString(), "F" + vente.value("iu").toString());
    // The item is already rented to this client, so a payment does not name it.
    EXPECT_FALSE(q.aChamp("item_id"));
  } else {
    const Rows ventes = DatabaseService::instance().rawQuery("SELECT * FROM ventes");
    ASSERT_EQ(ventes.size(), 1);
    EXPECT_EQ(ventes[0].value("tot_pv").toDouble(), 50);
    EXPECT_EQ(ventes[0].value("client").toString(), "Kabeya");
    // In local mode the sale is stored on the device and also sent to the server, once, with
    // selling without stock turned off.
    const auto envois = serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php");
    ASSERT_EQ(envois.size(), 1);
    EXPECT_EQ(envois[0].champ("vendre_sans_stock"), "non");
  }
  capturer(recu, "recu_location_" + mode());
  _nav->back();
  ASSERT_TRUE(attendreQue([] { return dialogue("contratForm") != nullptr; }));

  auto* g = qobject_cast<ContratForm*>(dialogue("contratForm"));
  // Closed so that formulaire, which finds the sheet by name, picks up the new one and not this
  // one.
  g->close();
  epuiserEvenements();
  ContratForm* h = formulaire(e, "I2");
  ASSERT_TRUE(h);
  // Online, the item the closing frees becomes a pushed row, under an id of its own.
  const QString idLoue = item("I2").value("id").toString();
  lancerTache(h->_cloturerContrat(true), "test");
  // The sheet closing by itself is the sign that the contract has been closed; the rows are read
  // only after it.
  ASSERT_TRUE(attendreQue([] { return dialogue("contratForm") == nullptr; }));
  const Row fin = contrats().first();
  EXPECT_EQ(fin.value("statut").toString(), "termine");
  EXPECT_EQ(fin.value("etat_retour").toString(), "BON");
  EXPECT_EQ(fin.value("penalite").toDouble(), 10);  // 2 days late at 50
  // The 100 expected plus the penalty of 10. The amount paid stays at 150: closing records no
  // payment.
  EXPECT_EQ(fin.value("total_final").toDouble(), 110);
  EXPECT_EQ(fin.value("montant_paye").toDouble(), 150);
  EXPECT_EQ(item("I2").value("etat").toString(), "DISPONIBLE");
  EXPECT_EQ(item("I2").value("occupant").toString(), "");
  if (enLigne()) {
    // The board's reload may already have followed: the closing is the last request of its action.
    const auto requetes = serveurEssai().requetesRecues(TransportApi::kChemin);
    auto q = requetes.last();
    for (const auto& r : requetes)
      if (r.valeur("action") == "cloturer_contrat") q = r;
    EXPECT_EQ(q.valeur("action"), "cloturer_contrat");
    EXPECT_EQ(q.valeur("contrat_iu"), "C1");
    EXPECT_EQ(q.valeur("item_id"), idLoue);
    const QJsonObject champs = QJsonDocument::fromJson(q.valeur("champs").toUtf8()).object();
    // Only the fields describing the return are sent, again in alphabetical order; the return is
    // dated at the fixture's present.
    EXPECT_EQ(champs.keys(),
              (QStringList{"date_retour_reelle", "etat_retour", "penalite", "statut", "total_final"}));
    EXPECT_EQ(champs.value("date_retour_reelle").toString(), "2025-03-14 08:15:30");
  }
}

// The board's columns are added once, each with its line; an empty branch says so.
TEST_P(ContratsLocation, ColonnesAjouteesUneFoisEtTableauVide) {
  // Locally the table is rebuilt without its occupant column, then the migration step runs twice:
  // the first run adds the column and the second must find it there and change nothing. Online
  // there is no such table to upgrade, so only the server's items are deleted.
  if (!enLigne()) {
    Executor* db = attendre(DatabaseService::instance().database());
    semis(db).execute("CREATE TABLE loc_items_copie AS SELECT * FROM loc_items");
    semis(db).execute("DROP TABLE loc_items");
    // "WHERE 0" copies the listed columns and no row, which also gives the empty branch the board
    // is checked with. The old table is dropped first, as its name must be free.
    semis(db).execute(
        "CREATE TABLE loc_items AS SELECT id, code, designation, categorie, type_tarification, "
        "prix_unitaire, "
        "caution_defaut, devise, etat, idm, id_suc, iu, status, sys, etat_sync FROM loc_items_copie WHERE 0");
    etapeSeule(MigrationV123(), *db, PreferencesStore::instance());
    etapeSeule(MigrationV123(), *db, PreferencesStore::instance());
    EXPECT_EQ(db->rawQuery("SELECT 1 FROM pragma_table_info('loc_items') WHERE name = 'occupant'").size(), 1);
  } else {
    serveurEssai().avecBase([](ConnexionSqlite& b) { b.execute("DELETE FROM tr_loc_items"); });
  }
  auto* e = tableau();
  EXPECT_TRUE(e->items().isEmpty());
  EXPECT_TRUE(e->findChild<QLabel*>("aucunArticle")->isVisible());
}

// A failure at the item leaves no contract behind.
TEST_P(ContratsLocation, EchecALArticleNeLaisseRien) {
  // Online the server answers 500. Locally a trigger aborts the update of the item, so what was
  // written before it in the same saving must be undone.
  if (enLigne()) {
    serveurEssai().setComportement(TransportApi::kChemin, {0, 500, "oops"});
  } else {
    semis(DatabaseService::instance())
        .execute(
            "CREATE TRIGGER panne_item BEFORE UPDATE ON loc_items BEGIN SELECT RAISE(ABORT, 'panne'); END");
  }
  auto* e = tableau();
  ContratForm* f = formulaire(e, "I1");
  ASSERT_TRUE(f);
  f->findChild<QLineEdit*>("nomClient")->setText("Ilunga");
  f->findChild<QLineEdit*>("payeMaintenant")->setText("10");
  f->findChild<QPushButton*>("enregistrerContrat")->click();
  ASSERT_TRUE(attendreQue([f] { return message(f).texte.startsWith("Erreur: "); }));
  serveurEssai().effacerComportements();
  EXPECT_TRUE(contrats().isEmpty());
  EXPECT_EQ(item("I1").value("etat").toString(), "DISPONIBLE");
  // The 10 typed as paid must leave no sale line either.
  if (!enLigne()) {
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT * FROM ventes").isEmpty());
  }
}

TEST(RecuLocation, MontantsTextesEtPages) {
  QVariantMap r{{"numero_contrat", "LOC-1"},
                {"client", "Ilunga"},
                {"telephone", "0990"},
                {"article", "Camion"},
                {"categorie", "VEHICULE"},
                {"type_tarif", "JOUR"},
                {"quantite", 3},
                {"date_debut", "10/03/2025 08:00"},
                {"date_fin_prevue", "13/03/2025 08:00"},
                {"total_prevu", 200.0},
                {"total_paye", 50.0},
                {"montant_paye_maintenant", 50.0},
                {"reste", 150.0},
                {"devise", "USD"}};
  // The receipt puts the currency before the amount, whereas the screens put it after.
  EXPECT_EQ(recuLocation::montant(r, "reste"), "USD 150,00");
  EXPECT_EQ(recuLocation::montant(r, "montant_paye_maintenant"), "USD 50,00");
  const QDateTime m(QDate(2025, 3, 14), QTime(8, 15, 30));
  // The code joins its fields with bars and dates to the second; the shared message below stops at
  // the minute.
  EXPECT_EQ(recuLocation::contenuQr(r, m), "LOC-1|Ilunga|50,00|150,00|14/03/2025 08:15:30");
  EtatCadreImpression e;
  e.operateur = "Mbuyi";
  const QStringList l = recuLocation::messagePartage(r, e, m).split('\n');
  ASSERT_EQ(l.size(), 17);
  EXPECT_EQ(l[0], "REÇU DE LOCATION");
  EXPECT_EQ(l[6], "Période : 10/03/2025 08:00 - 13/03/2025 08:00");
  EXPECT_EQ(l[10], "Paiement aujourd'hui : USD 50,00");
  EXPECT_EQ(l[13], "Date : 14/03/2025 08:15");
  EXPECT_EQ(l[14], "Opérateur : Mbuyi");
  EXPECT_EQ(l[15], "Merci de votre confiance");
  // Changed before the pages are built, so the code read back from the A4 page must say 0,00 where
  // the earlier one said 150,00.
  r["reste"] = 0.0;
  EXPECT_EQ(recuLocation::montant(r, "reste"), "USD 0,00");
  const QByteArray a4 = recuLocation::_createPdfA4(r, e, m);
  const QByteArray rouleau = recuLocation::_createPdfThermique(r, e, m);
  capturerPdf(a4, "transport_recu_location_a4");
  capturerPdf(rouleau, "transport_recu_location_rouleau");
  for (const QImage& p : rendrePagesPdf(a4, 60)) capturer(p, "transport_recu_location_a4");
  // Drawn again at 200 instead of 60, so that the code is sharp enough to be read.
  const std::vector<QImage> pages = rendrePagesPdf(a4, 200);
  ASSERT_FALSE(pages.empty());
  // Only the top third of the first page is searched, and it must hold exactly this one code.
  const QImage haut = pages[0].copy(0, 0, pages[0].width(), pages[0].height() / 3);
  EXPECT_EQ(lireCodes(haut), QStringList{"LOC-1|Ilunga|50,00|0,00|14/03/2025 08:15:30"});
  // The words of the roll are checked only where pdftotext is installed; elsewhere this part is
  // passed over.
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(rouleau);
    EXPECT_TRUE(t.contains("3 JOUR"));
    EXPECT_FALSE(t.contains("Signature"));
  }
}

}  // namespace contratsLocationTest
