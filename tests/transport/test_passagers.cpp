/*
 * Covers the passenger register from its rules to its page. Refusals and search are tried on plain
 * values, then the page is opened with the clock held at 5 March 2025, 10:20:30, so that default
 * periods, times and ids can be foreseen. The same scenarios run online and locally: the online
 * runs also inspect the fields of the requests received, the local runs the sync mark of the
 * stored row. Two derived fixtures pin one mode, for the index check and the server failures. A
 * last test checks that the sector's pages are registered.
 */
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "accueil/dashboard_demarrage.h"
#include "core/taches.h"
#include "fixture_accueil_transport.h"
#include "secteurs/transport/passagers_donnees.h"
#include "secteurs/transport/passagers_page.h"
#include "support/semis_essai.h"

namespace passagersTest {

namespace pd = passagersDonnees;

namespace {
const char* const kChemin = pd::kChemin;

// The last request of that action to the passengers endpoint.
RequeteHttp requete(ServeurEssai& s, const char* action) {
  // Each match replaces the one before, so the last one stays. With no match the request is
  // returned empty, and the field checks of the callers fail.
  RequeteHttp r;
  for (const RequeteHttp& q : s.requetesRecues(kChemin))
    if (q.valeur("action") == action) r = q;
  return r;
}

// Keeps the display order; a caller that doesn't care about it sorts the result.
QStringList nomsAffiches(PassagersPage* e) {
  QStringList l;
  for (const Row& r : e->affichees()) l << r.value("nom").toString();
  return l;
}
}  // namespace

TEST(PassagersRegles, RefusEtRecherche) {
  // The fields are positional: the name comes first, the destination fourth and the amount last.
  // Each refused entry has a single fault, so its message can't come from another field. An empty
  // expected text means the entry is accepted.
  const QList<std::pair<pd::Saisie, QString>> cas = {
      {{"", "", "", "Kananga", "", "10"}, "Le nom du passager est requis"},
      {{"Ilunga", "", "", "", "", "10"}, "La destination est requise"},
      {{"Ilunga", "", "", "Kananga", "", ""}, "Le montant est requis"},
      {{"Ilunga", "", "", "Kananga", "", "abc"}, "Montant invalide — Montant : « abc » n'est pas un nombre."},
      {{"Ilunga", "", "", "Kananga", "", "-25000"},
       "Montant invalide — Montant : un montant ne peut pas être négatif."},
      {{"Ilunga", "", "", "Kananga", "", "0,001"}, "Montant invalide — Montant : deux décimales au plus."},
      {{"   ", "", "", "Kananga", "", "12,5"}, ""},
  };
  for (const auto& [s, attendu] : cas)
    EXPECT_EQ(pd::refus(s).value_or(QString()), attendu) << attendu.toStdString();

  // The second row has no phone, address or seat, so the filter also has to cope with missing
  // columns.
  const Rows lignes = {{{"nom", "Ilunga"},
                        {"telephone", "0812345678"},
                        {"adresse", "Avenue Lumumba"},
                        {"destination", "Kananga"},
                        {"siege", "A3"}},
                       {{"nom", "Mbuyi"}, {"destination", "Tshikapa"}}};
  // "lumumba" is in the first row's address and still finds nothing, because the address isn't
  // searched. "KANAN" and "a3" show that case is ignored, and an empty query keeps both rows.
  const QList<std::pair<QString, int>> requetes = {{"0812", 1}, {"lumumba", 0}, {"KANAN", 1}, {"a3", 1},
                                                   {"tshi", 1}, {"", 2},        {"zzz", 0}};
  for (const auto& [q, n] : requetes) EXPECT_EQ(pd::filtrer(lignes, q).size(), n) << q.toStdString();
}

class PassagersTransport : public FixtureAccueilTransport {
 protected:
  // The clock is set after the base set-up, so that this date is the one in force when a test
  // starts.
  void SetUp() override {
    FixtureAccueilTransport::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 3, 5), QTime(10, 20, 30)));
  }
  PassagersPage* ouvrir() {
    auto* e = new PassagersPage;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // The caller's columns are applied last and replace the defaults, which is how a test gives a
  // row another branch, a status or an iu of its own. The default iu is built from the name, so
  // two rows seeded in one test need different names.
  void semerPassager(const QString& nom, const QString& jour, Row plus = {}) {
    Row r{{"nom", nom},          {"destination", "Kananga"}, {"montant", 15.0},  {"mode_paiement", "Cash"},
          {"heure", "07:00:00"}, {"date_operation", jour},   {"iu", "ZEV" + nom}};
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    semer("passagers", r);
  }
  static void sauver(PassagersPage* e) {
    e->findChild<QPushButton*>("enregistrer")->click();
    attendreQue([e] { return !e->chargement(); });
  }
  // Picks a period through the dialog and returns once the page has reloaded for it. A failed
  // ASSERT here leaves this helper but not the calling test.
  void choisirPeriode(PassagersPage* e, QDate debut, QDate fin) {
    e->findChild<QToolButton*>("calendrier")->click();
    ASSERT_TRUE(attendreQue([] { return dialogue("selecteurPeriode") != nullptr; }));
    QDialog* d = dialogue("selecteurPeriode");
    // The calendar runs from 1 January 2020 to today, today being the clock's 5 March 2025.
    EXPECT_EQ(d->findChild<QCalendarWidget*>()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(d->findChild<QCalendarWidget*>()->maximumDate(), QDate(2025, 3, 5));
    // The current period is chosen already.
    EXPECT_EQ(d->findChild<QLabel*>("bornesPeriode")->text(),
              "Du " + e->debut().toString("dd/MM/yyyy") + " au " + e->fin().toString("dd/MM/yyyy"));
    auto* cal = d->findChild<QCalendarWidget*>();
    // Setting the date by code doesn't emit clicked, which a real mouse click would, so the signal
    // is sent by hand. The first day clicked is the start, the second the end.
    for (QDate j : {debut, fin}) {
      cal->setSelectedDate(j);
      Q_EMIT cal->clicked(j);
    }
    if (debut == QDate(2025, 3, 1)) capturer(e, "passagers_periode");
    // The button is found by its text; the ASSERT stops before a null pointer is clicked if the
    // text ever changes.
    QPushButton* ok = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "Valider") ok = b;
    ASSERT_TRUE(ok);
    ok->click();
    // The start date is part of the condition because chargement() alone could be false before the
    // reload has begun.
    ASSERT_TRUE(attendreQue([e, debut] { return e->debut() == debut && !e->chargement(); }));
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, PassagersTransport, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

// Pins the online mode for tests that make no sense locally. Such a derived fixture is used with
// TEST_F and isn't run by the instantiation above.
class PassagersTransportEnLigne : public PassagersTransport {
 protected:
  bool enLigne() const override { return true; }
};

class PassagersTransportLocal : public PassagersTransport {
 protected:
  bool enLigne() const override { return false; }
};

// A period's passengers are found by their branch and date: without the index every passenger of
// the branch's years was read, then sorted.
TEST_F(PassagersTransportLocal, LaPeriodeSeLitParSonIndex) {
  // SQLite describes its plan in the detail column, one row per step, so the steps are joined
  // before the index name is looked for. Renaming the index means changing this text too.
  QString plan;
  for (const Row& r : DatabaseService::instance().rawQuery(
           "EXPLAIN QUERY PLAN SELECT * FROM passagers WHERE status = '0' AND idm = ? AND id_suc = ? AND "
           "date_operation BETWEEN ? AND ? ORDER BY sys DESC",
           {"M1", "S1", "2025-03-01", "2025-03-05"}))
    plan += r.value("detail").toString() + '\n';
  EXPECT_TRUE(plan.contains("USING INDEX idx_passagers_periode")) << plan.toStdString();
}

TEST_P(PassagersTransport, PeriodeDuJourPuisChoisie) {
  // 28 February falls just before the period chosen below, while 1 and 3 March are its limits and
  // must be included.
  for (const auto& [nom, jour] : {std::pair{"Fevrier", "2025-02-28"},
                                  {"Premier", "2025-03-01"},
                                  {"Deux", "2025-03-02"},
                                  {"Trois", "2025-03-03"},
                                  {"Quatre", "2025-03-04"},
                                  {"Cinq", "2025-03-05"}})
    semerPassager(nom, jour);
  // A deleted passenger and one of another branch share today's date; neither may appear in the
  // list.
  semerPassager("Efface", "2025-03-05", {{"status", "1"}});
  semerPassager("Ailleurs", "2025-03-05", {{"id_suc", "S2"}});
  auto* e = ouvrir();
  // The page opens on the current day alone, so one passenger out of eight is shown.
  EXPECT_EQ(nomsAffiches(e), QStringList{"Cinq"});
  EXPECT_EQ(e->findChild<QLabel*>("periode")->text(), "Du 05/03/2025 au 05/03/2025");
  choisirPeriode(e, QDate(2025, 3, 1), QDate(2025, 3, 3));
  // Sorted because the test fixes which passengers appear, not their order.
  QStringList noms = nomsAffiches(e);
  noms.sort();
  EXPECT_EQ(noms, (QStringList{"Deux", "Premier", "Trois"}));
  EXPECT_EQ(e->findChild<QLabel*>("periode")->text(), "Du 01/03/2025 au 03/03/2025");
  // The request carries the dates as yyyy-MM-dd, while the label on the page shows dd/MM/yyyy.
  if (enLigne()) {
    const RequeteHttp r = requete(serveurEssai(), "get_passagers");
    EXPECT_EQ(r.valeur("date_debut"), "2025-03-01");
    EXPECT_EQ(r.valeur("date_fin"), "2025-03-03");
  }
  e->findChild<QLineEdit*>("recherche")->setText("xyz");
  EXPECT_EQ(e->findChild<QLabel*>("texteVide")->text(), "Aucun résultat pour \"xyz\"");
  capturer(e, "passagers_aucun_resultat_" + mode());
  // Clearing the search brings back the three passengers of the chosen period, not those of the
  // day.
  e->findChild<QPushButton*>("effacerRecherche")->click();
  EXPECT_EQ(e->affichees().size(), 3);
  capturer(e, "passagers_liste_" + mode());
}

// A form saved new then corrected: the online fields in their order, 15 sent as 15.0, and a row of
// 2 March corrected on 5 March carrying 5 March, its iu kept. No sale line is written.
TEST_P(PassagersTransport, AjoutPuisModification) {
  semerPassager("Vente", "2025-03-02", {{"siege", "B4"}, {"iu", "ZEV20250302070000123"}});
  auto* e = ouvrir();
  // The page shows 5 March and the seeded row is of 2 March, so the list starts empty.
  EXPECT_TRUE(e->affichees().isEmpty());
  EXPECT_EQ(e->findChild<QLabel*>("texteVide")->text(), "Aucun passager trouvé");
  e->findChild<QPushButton*>("ajouter")->click();
  ASSERT_TRUE(e->formulaireOuvert());
  // Saving the blank form names the missing name first, although the destination and the amount
  // are missing too. The form stays open after the refusal, which is why the fields are filled
  // next without reopening it.
  e->findChild<QPushButton*>("enregistrer")->click();
  EXPECT_EQ(message(e).texte, "Le nom du passager est requis");
  EXPECT_EQ(message(e).couleur, elementsTransport::couleur(elementsTransport::Ton::Refus));
  e->findChild<QLineEdit*>("nom")->setText("Ilunga Kasongo");
  e->findChild<QLineEdit*>("telephone")->setText("0812345678");
  e->findChild<QLineEdit*>("adresse")->setText("Avenue Lumumba");
  e->findChild<QLineEdit*>("destination")->setText("Kananga");
  e->findChild<QLineEdit*>("siege")->setText("A3");
  e->findChild<QLineEdit*>("montant")->setText("15");
  e->findChild<QComboBox*>("modePaiement")->setCurrentText("Mobile Money");
  capturer(e, "passagers_formulaire_" + mode());
  // Compared at the end of the test, after both the addition and the correction.
  const int ventesAvant = DatabaseService::instance().rawQuery("SELECT id FROM ventes").size();
  sauver(e);
  EXPECT_EQ(message(e).texte, "Passager ajouté avec succès");
  EXPECT_FALSE(e->formulaireOuvert());
  ASSERT_EQ(nomsAffiches(e), QStringList{"Ilunga Kasongo"});
  const Row nouveau = e->affichees().first();
  // Time and date come from the held clock, not from a field of the form.
  EXPECT_EQ(nouveau.value("heure").toString(), "10:20:30");
  EXPECT_EQ(nouveau.value("date_operation").toString(), "2025-03-05");
  // The iu is the 14 digits of the clock followed by four more characters, 18 in all.
  EXPECT_TRUE(nouveau.value("iu").toString().startsWith("20250305102030"));
  EXPECT_EQ(nouveau.value("iu").toString().size(), 18);
  if (enLigne()) {
    const RequeteHttp r = requete(serveurEssai(), "add_passager");
    QStringList noms;
    for (const auto& c : r.champs) noms << c.first;
    // The whole list is compared, so a field missing, added or moved makes the test fail.
    EXPECT_EQ(noms,
              (QStringList{"action", "nom", "telephone", "adresse", "destination", "idm", "id_suc", "iu",
                           "status", "siege", "montant", "heure", "mode_paiement", "date_operation"}));
    EXPECT_EQ(r.valeur("montant"), "15.0");
    EXPECT_EQ(r.valeur("mode_paiement"), "Mobile Money");
  }

  // The ticket sale's row of 2 March, corrected on 5 March.
  choisirPeriode(e, QDate(2025, 3, 1), QDate(2025, 3, 3));
  ASSERT_EQ(nomsAffiches(e), QStringList{"Vente"});
  // The id is kept because the correction moves the row out of the displayed period, where it can
  // no longer be read.
  const qint64 id = e->affichees().first().value("id").toLongLong();
  QListView* vue = e->vue();
  const QRect carte = vue->visualRect(vue->model()->index(0, 0));
  QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, carte.center());
  EXPECT_FALSE(e->formulaireOuvert());  // a tap on the card does nothing
  QMenu* menu = e->menuCarte(0);
  menu->findChild<QAction*>("Modifier")->trigger();
  menu->close();
  ASSERT_EQ(e->idEdite(), id);
  // A whole amount is shown with its decimal, 15 as "15.0", in the same form as it is sent.
  EXPECT_EQ(e->findChild<QLineEdit*>("montant")->text(), "15.0");
  EXPECT_EQ(e->findChild<QLineEdit*>("siege")->text(), "B4");
  EXPECT_EQ(e->findChild<QPushButton*>("enregistrer")->text(), "MODIFIER");
  e->findChild<QLineEdit*>("montant")->setText("12,5");
  // In this table the sync mark is the column etat, whereas in loc_items etat tells whether the
  // item is free and the mark is etat_sync. It is set to ok so that the "no" checked below comes
  // from the correction.
  if (!enLigne()) semis(DatabaseService::instance()).rawUpdate("UPDATE passagers SET etat = 'ok'");
  sauver(e);
  EXPECT_EQ(message(e).texte, "Passager modifié avec succès");
  EXPECT_TRUE(e->affichees().isEmpty());  // it moved to 5 March
  // The row is looked up by id in the stored rows, since the page no longer lists it.
  Row corrige;
  for (const Row& r : stockees("passagers"))
    if (r.value("id").toLongLong() == id) corrige = r;
  EXPECT_EQ(corrige.value("date_operation").toString(), "2025-03-05");
  EXPECT_EQ(corrige.value("heure").toString(), "10:20:30");
  EXPECT_EQ(corrige.value("montant").toDouble(), 12.5);
  EXPECT_EQ(corrige.value("iu").toString(), "ZEV20250302070000123");
  if (!enLigne()) {
    EXPECT_EQ(corrige.value("etat").toString(), "no");
  } else {
    // The correction sends the id right after the action. The local table must stay empty online:
    // the row lives on the server, and no copy may be kept.
    EXPECT_EQ(requete(serveurEssai(), "update_passager").champs.at(1).first, "id");
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM passagers").isEmpty());
  }
  // Adding or correcting a passenger here must leave the sales table with as many rows as before.
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT id FROM ventes").size(), ventesAvant);
}

TEST_P(PassagersTransport, SuppressionApresQuestion) {
  semerPassager("Ilunga", "2025-03-05");
  auto* e = ouvrir();
  ASSERT_EQ(e->affichees().size(), 1);
  const qint64 id = e->affichees().first().value("id").toLongLong();
  if (!enLigne()) semis(DatabaseService::instance()).rawUpdate("UPDATE passagers SET etat = 'ok'");
  // "non" comes first: the second turn needs the card to be there still, so a deletion made
  // despite the refusal would be noticed.
  for (const char* reponse : {"non", "oui"}) {
    QMenu* menu = e->menuCarte(0);
    menu->findChild<QAction*>("Supprimer")->trigger();
    menu->close();
    ASSERT_TRUE(attendreQue([] { return dialogue("confirmation") != nullptr; }));
    QDialog* d = dialogue("confirmation");
    if (QString(reponse) == "oui") capturer(e, "passagers_suppression");
    d->findChild<QPushButton*>(reponse)->click();
    attendreQue([e] { return !e->chargement(); });
  }
  ASSERT_TRUE(attendreQue([e] { return e->affichees().isEmpty(); }));
  EXPECT_EQ(message(e).texte, "Passager supprimé avec succès");
  // The deleted passenger is still stored, with status 1; the page just stops listing it.
  const Row r = stockees("passagers").first();
  EXPECT_EQ(r.value("status").toString(), "1");
  if (enLigne()) {
    const RequeteHttp q = requete(serveurEssai(), "update_status");
    QStringList noms;
    for (const auto& c : q.champs) noms << c.first;
    // The deletion sends the new status for an id and nothing else of the passenger, so the other
    // columns aren't rewritten.
    EXPECT_EQ(noms, (QStringList{"action", "id", "idm", "status"}));
    EXPECT_EQ(q.valeur("id"), QString::number(id));
  } else {
    EXPECT_EQ(r.value("etat").toString(), "no");
  }
}

TEST_F(PassagersTransportEnLigne, EchecsDuServeur) {
  // The body announces a success on purpose: the 500 status alone must make the load fail.
  ComportementEssai c;
  c.statut = 500;
  c.corps = R"({"status":"success","data":[]})";
  serveurEssai().setComportement(kChemin, c);
  // Created before the page is opened, so that the error logged by the first load is caught.
  CaptureJournal journal;
  auto* e = ouvrir();
  EXPECT_EQ(message(e).texte, "Erreur de chargement: Exception: Erreur serveur (500)");
  EXPECT_TRUE(journal.contient("Erreur lors du chargement des passagers: Exception: Erreur serveur (500)"));
  capturer(e, "passagers_erreur");

  // Now the reverse: the status is 200 and the body reports the error, so the message shown is the
  // server's own.
  c.statut = 200;
  c.typeContenu = "application/json";
  c.corps = R"({"status":"error","message":"Refusé"})";
  serveurEssai().setComportement(kChemin, c);
  e->ouvrirFormulaire();
  e->findChild<QLineEdit*>("nom")->setText("Ilunga");
  e->findChild<QLineEdit*>("destination")->setText("Kananga");
  e->findChild<QLineEdit*>("montant")->setText("10");
  sauver(e);
  EXPECT_EQ(message(e).texte, "Erreur lors de la sauvegarde: Exception: Refusé");
  // A failed save keeps the form open with what was typed, so the user can try again.
  EXPECT_TRUE(e->formulaireOuvert());
  EXPECT_EQ(e->findChild<QLineEdit*>("nom")->text(), "Ilunga");

  // A load that hangs is cut at 20 s.
  horloge::simulerDelais(true);
  // The answer is delayed by 60 s, well past the limit, so the load can end through its own
  // timeout alone.
  ComportementEssai pendu;
  pendu.delaiMs = 60000;
  serveurEssai().setComportement(kChemin, pendu);
  // Started without waiting, because the test has to move the clock while the load is pending.
  lancerTache(e->charger(), "pendu");
  // The limit is bracketed: at 19 s the page must still be loading, and 1.5 s later, at 20.5 s, it
  // must have given up.
  ASSERT_TRUE(expirerRequetes(19000));
  epuiserEvenements();
  EXPECT_TRUE(e->chargement());
  avancerHorloge(1500);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  EXPECT_TRUE(message(e).texte.startsWith("Erreur de chargement: Exception: "))
      << message(e).texte.toStdString();
  EXPECT_TRUE(message(e).texte.contains("Délai")) << message(e).texte.toStdString();
  // The server is reached through a shared accessor, so its forced answers are cleared before
  // another test uses it.
  serveurEssai().effacerComportements();
}

// The home router's target for the sector is the transport home itself, no placeholder.
TEST(RaccordementTransport, AccueilEtPassagersEnregistres) {
  // Registers the sector's pages; the lookups below depend on it.
  raccorderTransport();
  for (const char* nom : {"TransportLogistiqueDashboard", "PassagersPage"})
    EXPECT_TRUE(Pages::existe(nom)) << nom;
  // The target returned is one of the names checked above, so the router leads to a page that
  // exists.
  EXPECT_EQ(dashboardDemarrage::cibleSecteur("User", "TRANSPORT ET LOGISTIQUE", "non"),
            "TransportLogistiqueDashboard");
}

}  // namespace passagersTest
