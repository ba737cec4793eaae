/*
 * Drives the bus hire entry form as a user would, against the local database or a test server. A
 * boolean parameter picks the mode; the fixture seeds data in the matching place and reads the
 * saved lines back from there, so one test body serves both. The tests open selectors, click
 * cards, fill in fields and save, then check the notice, the field errors and the stored line.
 * Choosers and saving are coroutines, so the tests wait for them to end before reading results.
 * The last suite runs only with the server and covers failed replies, a time-out and a double
 * save.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/transport/entree_form.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "serveur_essai/endpoint_location_bus.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/champ_suggestions.h"
#include "ui/erreur_champ.h"
#include "ui/theme.h"

namespace entreeFormTest {

namespace {
void capturer(QWidget* w, const QString& nom) {
  capturerDessusDeuxThemes(w, QStringLiteral("entree_bus_") + nom);
}

// An empty result means no label or a hidden one, so old text in a hidden label does not count.
// isVisible() is also false while a parent is not shown, so the host widget must be on screen.
QString erreur(QWidget* champ) {
  QLabel* l = erreurChamp::etiquette(champ);
  return l && l->isVisible() ? l->text() : QString();
}
}  // namespace

// The form on the device and through the endpoint: the same fields, choices and saved line.
class EntreeFormTest : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "email=awa@firme.cd", "nom=Awa", "auto_sync_active=non"});
    // The clock is fixed before the form is built, because the form opens with its date and hour
    // filled in: 2024-03-07 and 09:05.
    horloge::fixer(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    theme::appliquer(false);
    _hote = new QWidget;
    _hote->resize(430, 820);
    auto* l = new QVBoxLayout(_hote);
    // The callback counts finished saves, which lets the tests tell a save from a refusal. The
    // form is a child of _hote and is destroyed with it.
    _form = new EntreeForm([this] { ++_enregistrees; }, enLigne() ? "oui" : "non",
                           QString::fromLatin1(locationBus::kChemin), _hote);
    l->addWidget(_form);
    _hote->show();
  }
  // The screen goes first, so that no form is left standing on a database or server being taken
  // down.
  void TearDown() override {
    fermerEcran(_hote);
    TestServeurEssai::TearDown();
  }
  bool enLigne() const { return GetParam(); }
  // The row is taken by value, so the company keys and default status go into a copy. Online, the
  // short names are mapped to the server's tables, and a name other than produits or bus means
  // clients; locally the name is used as it is.
  void semer(const QString& table, Row r) {
    const proprietaires::PorteeEssai essai;
    r.insert("idm", "M1");
    r.insert("id_suc", "S1");
    if (!r.contains("status")) r.insert("status", "0");
    if (!enLigne()) {
      semis(DatabaseService::instance()).insert(table, r);
      return;
    }
    const TablesLocationBus& t = location_bus_essai::tables();
    const QString nom = table == "produits" ? t.produits : table == "bus" ? t.bus : t.clients;
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert(nom, r); });
  }
  Rows lignes() {
    if (!enLigne()) return DatabaseService::instance().rawQuery("SELECT * FROM ventes ORDER BY id");
    // The firm's lines as the server holds them, pushed ones too, in the order they came.
    const garde_entreprise_essai::Expediteur m1("M1");
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      // `id < 0` is 0 or 1 in SQLite, so negative ids come after the others: 5, 8, -2, -1.
      return b.rawQuery("SELECT * FROM " + lignes_poussees_essai::enLigne(b, "lb_ventes") +
                        " ORDER BY id < 0, id");
    });
  }
  // Fields are found by their Qt object name, so one renamed in the form gives null here.
  QLineEdit* champ(const char* nom) { return _form->findChild<QLineEdit*>(nom); }
  // Opens a selector, checks its cards and picks one.
  void choisir(QCoro::Task<> tache, const QString& feuille, int rang, const QString& capture = {},
               const QString& texteCarte = {}) {
    // The wrapper sets fini when the chooser's task ends. It takes parameters, not captures,
    // because parameters are kept in the coroutine frame while the closure is gone after this
    // statement.
    bool fini = false;
    auto t = [](QCoro::Task<> x, bool& f) -> QCoro::Task<> {
      co_await std::move(x);
      f = true;
    }(std::move(tache), fini);
    // A failed ASSERT leaves only this helper and the calling test goes on, so later failures may
    // be mere results of this one.
    ASSERT_TRUE(attendreQue([&] { return fenetreOuverte(feuille) != nullptr; }));
    auto* carte = fenetreOuverte(feuille)->findChild<QPushButton*>("choix_" + QString::number(rang));
    ASSERT_TRUE(carte);
    if (!texteCarte.isEmpty()) {
      QStringList textes;
      for (QLabel* l : carte->findChildren<QLabel*>()) textes << l->text();
      EXPECT_EQ(textes.join('\n'), texteCarte);
    }
    if (!capture.isEmpty()) capturer(_form, capture);
    carte->click();
    // The form may fill its fields after the click has returned; waiting for the end of the task
    // lets the caller read them at once.
    ASSERT_TRUE(attendreQue([&] { return fini; }));
  }
  // Needs a product seeded beforehand, since an empty list opens no sheet and the wait in choisir
  // would fail. The product brings its price and currency, so the client is the one required field
  // left.
  void remplirService() {
    choisir(_form->choisirService(), "selecteurService", 0);
    _form->findChild<ChampSuggestions*>()->champ()->setText("Client de passage");
  }
  QWidget* _hote = nullptr;
  EntreeForm* _form = nullptr;
  int _enregistrees = 0;
};

INSTANTIATE_TEST_SUITE_P(Modes, EntreeFormTest, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

TEST_P(EntreeFormTest, ChoixSuggestionsEtEnregistrement) {
  semer("produits", {{"produit", "Navette aéroport"},
                     {"pv", 150.0},
                     {"devise", "USD"},
                     {"barcode", "B1"},
                     {"id_categorie", "K1"}});
  semer("bus", {{"immatriculation", "KIN-1234"}, {"marque", "Toyota"}, {"modele", "Coaster"}, {"iu", "BU1"}});
  semer("clients", {{"client", "Acme"}, {"iu", "C1"}});
  semer("clients", {{"client", "Acme Transport"}, {"iu", "C2"}});
  EXPECT_EQ(champ("date")->text(), "2024-03-07");
  EXPECT_EQ(champ("heure")->text(), "09:05");
  capturer(_form, "formulaire");

  // The same price has two forms: 150,00 with a no-break space on the card, 150.0 in the field.
  choisir(_form->choisirService(), "selecteurService", 0, "services", "Navette aéroport\n150,00\u00a0USD");
  EXPECT_EQ(champ("service")->text(), "Navette aéroport");
  EXPECT_EQ(champ("devise")->text(), "USD");
  EXPECT_EQ(champ("montant")->text(), "150.0");
  // Chosen after the service, FC replaces the USD that came with the product, and the saved line
  // must keep it.
  choisir(_form->choisirDevise(), "selecteurDevise", 0, "devises", "FC");
  EXPECT_EQ(champ("devise")->text(), "FC");
  choisir(_form->choisirBus(), "selecteurBus", 0, "bus", "KIN-1234\nToyota Coaster");
  EXPECT_EQ(champ("bus")->text(), "KIN-1234");

  // The number follows the name chosen: retyping clears it.
  auto* client = _form->findChild<ChampSuggestions*>();
  // Suggestions go only to the field that has the focus: the closed sheets go first, they would
  // hand the activation back when deleted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  epuiserEvenements();
  // Qt gives hasFocus() only inside the active window, so the host is activated before the field
  // asks for focus.
  QApplication::setActiveWindow(_hote);
  client->champ()->setFocus();
  ASSERT_TRUE(attendreQue([client] { return client->champ()->hasFocus(); }));
  QTest::keyClicks(client->champ(), "acm");
  ASSERT_TRUE(attendreQue([client] { return client->suggestions().size() == 2; }));
  EXPECT_EQ(client->suggestions(), (QStringList{"Acme", "Acme Transport"}));
  capturer(_form, "suggestions");
  // Emitting the signal stands for a click on the first suggestion. The key may arrive later,
  // hence the wait for C1.
  Q_EMIT client->liste()->itemClicked(client->liste()->item(0));
  ASSERT_TRUE(attendreQue([this] { return champ("iuClient")->text() == "C1"; }));
  EXPECT_EQ(client->champ()->text(), "Acme");
  // One more letter makes the name Acmex, which is not C1's, so a key left in place would file the
  // hire under the wrong client.
  QTest::keyClicks(client->champ(), "x");
  EXPECT_EQ(champ("iuClient")->text(), "");
  EXPECT_EQ(_form->iuClient(), "");
  client->champ()->setText("Acme Transport");
  attendre(_form->choisirClient("Acme Transport"));
  EXPECT_EQ(_form->iuClient(), "C2");
  // Spaces around the name do not make another client: the key stays C2, while the saved line
  // keeps the text with its spaces.
  client->champ()->setText(" Acme Transport ");
  EXPECT_EQ(_form->iuClient(), "C2");

  // Spaces around and between the digits are accepted and the comma is the decimal mark, so 1500.5
  // is saved.
  champ("montant")->setText(" 1 500,50 ");
  bool fini = false;
  auto h = [](EntreeForm* f, bool& ok) -> QCoro::Task<> {
    co_await f->choisirHeure();
    ok = true;
  }(_form, fini);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("selecteurHeure") != nullptr; }));
  auto* edit = fenetreOuverte("selecteurHeure")->findChild<QTimeEdit*>("selecteurHeure_champ");
  EXPECT_EQ(edit->time(), QTime(9, 5));
  // From 09:05, one minute less gives 09:04, then one hour more gives 10:04.
  fenetreOuverte("selecteurHeure")->findChild<QPushButton*>("selecteurHeure_moinsMinute")->click();
  fenetreOuverte("selecteurHeure")->findChild<QPushButton*>("selecteurHeure_plusHeure")->click();
  EXPECT_EQ(edit->time(), QTime(10, 4));
  edit->setTime(QTime(21, 5));
  capturer(_form, "heure");
  fenetreOuverte("selecteurHeure")->findChild<QPushButton*>("selecteurHeure_ok")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(champ("heure")->text(), "21:05");
  // Without this reset the flag would still be true from the hour chooser and the next wait on it
  // would pass at once.
  fini = false;
  auto d = [](EntreeForm* f, bool& ok) -> QCoro::Task<> {
    co_await f->choisirDate();
    ok = true;
  }(_form, fini);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("selecteurDate") != nullptr; }));
  auto* cal = fenetreOuverte("selecteurDate")->findChild<QCalendarWidget*>("calendrier");
  EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 7));
  // The clock stays in March, so the saved line must have 2024-02-28 as its date but 03 as its
  // month.
  cal->setSelectedDate(QDate(2024, 2, 28));
  fenetreOuverte("selecteurDate")->findChild<QPushButton*>("okDate")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(champ("date")->text(), "2024-02-28");

  attendre(_form->enregistrer());
  EXPECT_EQ(_enregistrees, 1);
  EXPECT_EQ(Avis::dernier(), "Enregistrée avec succès");
  const Rows r = lignes();
  ASSERT_EQ(r.size(), 1);
  const QList<QPair<const char*, QString>> attendus = {{"produit", "Navette aéroport"},
                                                       {"client", " Acme Transport "},
                                                       {"id_produit", "C2"},
                                                       {"devise", "FC"},
                                                       {"date_operation", "2024-02-28"},
                                                       {"heure", "21:05"},
                                                       {"mois", "03"},
                                                       {"annee", "2024"},
                                                       {"barcode", "B1"},
                                                       {"id_categorie", "K1"},
                                                       {"tableid", "KIN-1234"},
                                                       {"serveur", "Toyota"},
                                                       {"print_rired", "Coaster"},
                                                       {"status", "6"},
                                                       {"id_user", "awa@firme.cd"},
                                                       {"user", "Awa"}};
  for (const auto& [c, v] : attendus) EXPECT_EQ(r[0].value(c).toString(), v) << c;
  for (const char* c : {"tot_pv", "pv", "tot_pa", "pa"}) EXPECT_EQ(r[0].value(c).toDouble(), 1500.5) << c;
}

TEST_P(EntreeFormTest, ListesVidesEtMontantsRefuses) {
  // With nothing to choose from, the chooser ends by itself with a notice, so it can be awaited
  // directly; with cards it would wait for a click.
  attendre(_form->choisirService());
  EXPECT_EQ(Avis::dernier(), "Aucun produit disponible");
  EXPECT_FALSE(fenetreOuverte("selecteurService"));

  // One press must show all four errors together. The bus is optional and shows none.
  attendre(_form->enregistrer());
  EXPECT_EQ(erreur(champ("service")), "Course ou service requis");
  EXPECT_EQ(erreur(_form->findChild<ChampSuggestions*>()->champ()), "Client requis");
  EXPECT_EQ(erreur(champ("devise")), "Devise requise");
  EXPECT_EQ(erreur(champ("montant")), "Montant requis");
  EXPECT_EQ(erreur(champ("bus")), "");
  capturer(_form, "refus");

  semer("produits", {{"produit", "Navette"}, {"pv", 150.0}, {"devise", "USD"}});
  attendre(_form->choisirBus());
  EXPECT_EQ(Avis::dernier(), "Aucun bus disponible");
  remplirService();
  // The other required fields are filled, so the amount alone stops each save. Here 1,500.50 is
  // refused for its mixed marks and 0,001 for its three decimals.
  for (const auto& [montant, refus] : {std::pair{"abc", "Montant : « abc » n'est pas un nombre."},
                                       std::pair{"1,500.50", "Montant : « 1,500.50 » n'est pas un nombre."},
                                       std::pair{"-25000", "Montant : un montant ne peut pas être négatif."},
                                       std::pair{"0", "Montant : le montant doit dépasser zéro."},
                                       std::pair{"0,001", "Montant : deux décimales au plus."}}) {
    champ("montant")->setText(QString::fromUtf8(montant));
    attendre(_form->enregistrer());
    EXPECT_EQ(erreur(champ("montant")), QString::fromUtf8(refus)) << montant;
  }
  // Six saves have been refused by now, and none may have written a line or run the callback.
  EXPECT_TRUE(lignes().isEmpty());
  EXPECT_EQ(_enregistrees, 0);

  // A name never chosen has no number; a look-up that finds no one leaves it empty.
  attendre(_form->choisirClient("Client de passage"));
  EXPECT_EQ(_form->iuClient(), "");
  // A no-break space groups digits just as a plain one does, so this is read as 1500.5.
  champ("montant")->setText(QStringLiteral("1\u00a0500,5"));
  attendre(_form->enregistrer());
  EXPECT_EQ(_enregistrees, 1);
  const Rows r = lignes();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("tot_pv").toDouble(), 1500.5);
  // The line is saved without a bus or a client key. toString() gives an empty string for null
  // too, so either form of empty passes.
  for (const char* c : {"tableid", "serveur", "print_rired", "id_produit"})
    EXPECT_EQ(r[0].value(c).toString(), "") << c;
}

// A class of its own makes a separate suite, run only with true. It inherits the fixture but not
// the tests above, so those are not run again.
class EntreeFormEnLigneTest : public EntreeFormTest {};
INSTANTIATE_TEST_SUITE_P(EnLigne, EntreeFormEnLigneTest, ::testing::Values(true));

// A failed save shows why and keeps every value; a second press while one runs does nothing.
TEST_P(EntreeFormEnLigneTest, EchecsPuisUneSeuleLigne) {
  semer("produits", {{"produit", "Navette"}, {"pv", 150.0}, {"devise", "USD"}});
  remplirService();
  const QString chemin = QString::fromLatin1(locationBus::kChemin);
  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  // The HTTP status outranks the body: a 500 fails even when its body says success. With a 200,
  // the body's message is shown, or Erreur API if it has none, and an unreadable body gets its own
  // text.
  for (const Cas& c :
       QList<Cas>{{500, R"({"status":"success"})", "Erreur: HTTP 500"},
                  {200, R"({"status":"error","message":"Client bloqué"})", "Erreur: Client bloqué"},
                  {200, R"({"status":"error"})", "Erreur: Erreur API"},
                  {200, "Fatal error", "Erreur: " + texteEchecServeur(EchecServeur::ReponseIllisible)}}) {
    ComportementEssai e;
    e.statut = c.statut;
    e.corps = c.corps;
    e.typeContenu = "application/json";
    e.fois = 1;
    serveurEssai().setComportement(chemin, e);
    attendre(_form->enregistrer());
    EXPECT_EQ(Avis::dernier(), c.attendu);
    // The flag must fall after a failure, or the next save in this loop would be ignored as a
    // second press.
    EXPECT_FALSE(_form->enregistrement());
    EXPECT_EQ(champ("service")->text(), "Navette");
    EXPECT_EQ(champ("montant")->text(), "150.0");
  }
  capturer(_form, "echec");

  horloge::simulerDelais(true);
  ComportementEssai pendu;
  // The reply is set far later than the point at which the request is made to expire below, so the
  // client gives up first.
  pendu.delaiMs = 60000;
  pendu.fois = 1;
  serveurEssai().setComportement(chemin, pendu);
  // The save is started without waiting for it, because the test itself has to make the request
  // expire meanwhile.
  lancerTache(_form->enregistrer(), "test");
  ASSERT_TRUE(expirerRequetes(15500));
  ASSERT_TRUE(attendreQue([this] { return !_form->enregistrement(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: " + texteEchecServeur(EchecServeur::DelaiDepasse));
  // Simulated delays end here, as the next part needs its 300 ms to keep a save running.
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();
  EXPECT_TRUE(lignes().isEmpty());

  ComportementEssai lent;
  lent.delaiMs = 300;
  lent.fois = 1;
  serveurEssai().setComportement(chemin, lent);
  lancerTache(_form->enregistrer(), "test");
  // The flag is already up when the launch returns, before any reply, so the call that follows
  // finds a save running and must end without sending another.
  EXPECT_TRUE(_form->enregistrement());
  attendre(_form->enregistrer());
  ASSERT_TRUE(attendreQue([this] { return _enregistrees == 1; }));
  laisserPasserTempsReel(100);  // a second save, were one made, would be counted meanwhile
  EXPECT_EQ(lignes().size(), 1);
  EXPECT_EQ(_enregistrees, 1);
}

}  // namespace entreeFormTest
