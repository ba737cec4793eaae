/*
 * Drives the transport registers (destinations, drivers, seats) and the services screen through
 * their real widgets, then checks the message bar, the displayed rows and the stored rows against
 * each other. The fixture opens a navigator on a prepared base with a frozen clock, and its
 * boolean parameter decides whether rows are sown in and read back from the device or the test
 * server. Widgets are found by object name, so renaming one in a screen breaks the cases here.
 * Screens work asynchronously: each step that loads or saves has to be waited for before its
 * outcome is read. The transfer, period and card cases use a derived fixture that runs on the
 * device side alone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "secteurs/transport/chauffeurs_donnees.h"
#include "secteurs/transport/chauffeurs_page.h"
#include "secteurs/transport/destinations_page.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/engins_page.h"
#include "secteurs/transport/raccordement_transport.h"
#include "secteurs/transport/services_transport_screen.h"
#include "secteurs/transport/transport_api.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace ecransTransportTest {

namespace et = elementsTransport;

namespace {
// Callers that run in both modes append mode() to the name, so the two runs of a case do not share
// a capture name. The cases of TransfertsEcrans run once and pass a bare name.
void capturer(QWidget* w, const QString& nom) {
  capturerDessusDeuxThemes(w, QStringLiteral("transport_") + nom);
}

// Takes the object name of the button, "oui" or "non". The ASSERT leaves only this helper, not the
// calling test, so a confirmation that fails to open is recorded here and the caller carries on to
// its next check.
void repondre(const char* bouton) {
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmation") != nullptr; }));
  fenetreOuverte("confirmation")->findChild<QPushButton*>(bouton)->click();
}

// A copy of the bar's state, so that a test can compare text, colour and duration without holding
// on to the widget.
struct Message {
  QString texte;
  QColor couleur;
  int duree = 0;
};
// With no bar on show the result is an empty text, an invalid colour and a duration of 0. A
// missing message therefore fails a comparison instead of dereferencing null.
Message message(QWidget* e) {
  BarreMessage* b = BarreMessage::courante(e);
  if (!b) return {};
  return {b->text(), b->property("couleur").value<QColor>(), b->duree()};
}
}  // namespace

// Every register runs its case table on the device and, online only, on the server's copy: the
// outcomes on screen are the same.
class EcransTransport : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  // The preferences and the clock are set before the navigator opens, because the screens pushed
  // later depend on both: the currency a form proposes, the branch it lists, the stamp it writes.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // M1 and S1 are also what semer() gives its rows by default, which is how sown rows show up on
    // the screens. FC is the currency the forms are expected to propose.
    reglerPreferences({"idm=M1", "idsuc=S1", "devise=FC", "auto_sync_active=non",
                       enLigne() ? "internet_only=oui" : "internet_only=non"});
    // Expected values derive from this instant: the iu of a new destination starts with
    // 20261218090807, and the period's calendars stop at 18/12/2026.
    horloge::fixer(QDateTime(QDate(2026, 12, 18), QTime(9, 8, 7)));
    theme::appliquer(false);
    // A width of 430 is well below the 820 at which the services screen changes to its table, so
    // that screen starts with its cards.
    _nav = ouvrirNavigateur(430, 820);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the screens close while what the base class set up is still there.
    fermerEcran(_nav);
    TestServeurEssai::TearDown();
  }
  bool enLigne() const { return GetParam(); }
  QString mode() const { return enLigne() ? "enligne" : "local"; }

  // Returns the screen once its first load has ended. The wait uses EXPECT because gtest's ASSERT
  // macros need a function returning void; after a timeout the screen is still returned, with the
  // failure recorded.
  template <typename T>
  T* ouvrir() {
    auto* e = new T;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // The same wait for a screen already open. The result tells whether loading ended in time;
  // sauver() does not look at it.
  static bool charge(RegistreTransportEcran* e) {
    return attendreQue([e] { return !e->chargement(); });
  }
  // A row on the side the screen reads.
  void semer(const QString& table, Row r) {
    const proprietaires::PorteeEssai essai;
    // The owner is forced, whatever the caller passed, while id_suc and status are filled in only
    // when absent. A case can thus sow a row for branch S2, but not for another owner.
    r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (!r.contains("status")) r.insert("status", "0");
    // Online, the row goes through the same API as the application's own calls and lands on the
    // server; otherwise it is inserted straight into the device's table.
    if (enLigne())
      attendre(TransportApi::upsert("M1", r, table));
    else
      semis(DatabaseService::instance()).insert(table, r);
  }
  // The rows of a table on that side, deleted ones too.
  Rows stockees(const QString& table) {
    // The order by id matters: cases take first() as the earliest row created and expect it to
    // stay first after an edit.
    if (!enLigne()) return DatabaseService::instance().rawQuery("SELECT * FROM " + table + " ORDER BY id");
    Rows r;
    // Values arrive here with JSON's types and in the other branch with the database's, so the
    // cases compare them through toString() or TransportApi::nombre().
    for (const QJsonValue& v : transport_essai::lignes(serveurEssai(), table, "M1"))
      r << v.toObject().toVariantMap();
    return r;
  }
  // Meant for entries that pass the form's checks. Refused entries click the button directly,
  // since their message is there as soon as click() returns.
  static void sauver(RegistreTransportEcran* e) {
    e->findChild<QPushButton*>("enregistrer")->click();
    charge(e);
  }
  // Keeps the order of the screen. Cases that expect several rows sort the result first, so they
  // test which rows match and not how they are arranged.
  static QStringList titres(RegistreTransportEcran* e, const char* col) {
    QStringList l;
    for (const Row& r : e->affichees()) l << r.value(col).toString();
    return l;
  }
  Navigateur* _nav = nullptr;
};

// Bool() yields false then true, so each case runs as Local and as EnLigne. These suffixes become
// part of the test names, where gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, EcransTransport, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

// Follows one register through its whole life: empty page, refused entries, four additions,
// searches, an edit from the card's menu, a dismissed deletion and a confirmed one. Later steps
// rely on the rows left by earlier ones, so their order cannot be changed freely.
TEST_P(EcransTransport, DestinationsSaisieRechercheModificationSuppression) {
  auto* e = ouvrir<DestinationsPage>();
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), "vide");
  EXPECT_EQ(e->findChild<QLabel*>("texteVide")->text(), "Aucune destination trouvée");
  EXPECT_FALSE(e->findChild<QPushButton*>("effacerRecherche")->isVisible());
  capturer(e, "destinations_vide_" + mode());

  e->findChild<QPushButton*>("ajouter")->click();
  EXPECT_TRUE(e->formulaireOuvert());
  EXPECT_FALSE(e->findChild<QPushButton*>("ajouter")->isVisible());
  auto* libelle = e->findChild<QLineEdit*>("libelle");
  auto* montant = e->findChild<QLineEdit*>("montant");
  // Each entry gives the label, the amount and the expected message. An amount that is missing and
  // one that is not a number get different texts, and the second quotes what was typed.
  const QList<std::tuple<QString, QString, QString>> refus = {
      {"", "10", "Le libellé de la destination est requis"},
      {"Kinshasa", "", "Le montant est requis"},
      {"Kinshasa", "abc", "Veuillez entrer un montant valide — Montant : « abc » n'est pas un nombre."},
  };
  for (const auto& [l, m, texte] : refus) {
    libelle->setText(l);
    montant->setText(m);
    e->findChild<QPushButton*>("enregistrer")->click();
    const Message msg = message(e);
    EXPECT_EQ(msg.texte, texte);
    EXPECT_EQ(msg.couleur, et::couleur(et::Ton::Refus));
    EXPECT_EQ(msg.duree, 4000);
  }
  // No refusal wrote anything. The label field still holds "Kinshasa" from the last refused entry,
  // so replacing "abc" by "12,5" is enough to make the form valid.
  EXPECT_TRUE(stockees("destination_libelle").isEmpty());
  montant->setText("12,5");
  auto* devise = e->findChild<QComboBox*>("devise");
  EXPECT_EQ(devise->currentText(), "FC");
  devise->setCurrentIndex(devise->findText("USD"));
  capturer(e, "destinations_formulaire_" + mode());
  sauver(e);
  EXPECT_EQ(message(e).texte, "Destination ajoutée avec succès");
  EXPECT_EQ(message(e).couleur, et::couleur(et::Ton::Ajout));
  EXPECT_FALSE(e->formulaireOuvert());
  // The values serve the search for "15" further down: Matadi matches by its amount 150, Gare 1500
  // by its label, the blank label by its amount 15, while Kinshasa at 12,5 does not match. An
  // empty third value keeps the proposed currency.
  for (const auto& [l, m, d] :
       {std::tuple{"Matadi", "150", ""}, {"Gare 1500", "8", "FCFA"}, {"   ", "15", "EURO"}}) {
    e->ouvrirFormulaire();
    libelle->setText(l);
    montant->setText(m);
    // A new destination proposes the firm's currency, in the one list of currencies.
    ASSERT_EQ(devise->currentText(), "FC");
    ASSERT_EQ(devise->count(), 4);
    if (*d) devise->setCurrentIndex(devise->findText(d));
    sauver(e);
  }
  ASSERT_EQ(e->affichees().size(), 4);
  const Rows avant = stockees("destination_libelle");
  const Row kin = avant.first();
  // The comma typed in the form is a decimal separator: "12,5" is stored as 12.5.
  EXPECT_EQ(TransportApi::nombre(kin.value("montant")), 12.5);
  EXPECT_EQ(kin.value("devise").toString(), "USD");
  // The first 14 characters are the frozen clock written as yyyyMMddHHmmss, 18 December 2026 at
  // 09:08:07. What follows them is not compared.
  EXPECT_EQ(kin.value("iu").toString().left(14), "20261218090807");

  auto* recherche = e->findChild<QLineEdit*>("recherche");
  // The expected lists are already sorted, a label of blanks coming before letters. "uSd" shows
  // that case is ignored and the currency searched; "fcfa" must not bring back the rows in FC.
  const QList<std::pair<QString, QStringList>> recherches = {
      {"uSd", {"Kinshasa"}},
      {"15", {"   ", "Gare 1500", "Matadi"}},
      {"fcfa", {"Gare 1500"}},
  };
  for (const auto& [q, attendus] : recherches) {
    recherche->setText(q);
    QStringList t = titres(e, "libelle");
    t.sort();
    EXPECT_EQ(t, attendus) << q.toStdString();
  }
  recherche->setText("zzz");
  // An empty result of a search uses the same label as an empty register, but quotes the search
  // and offers the button that clears it, which was hidden on the empty register.
  EXPECT_EQ(e->findChild<QLabel*>("texteVide")->text(), "Aucun résultat pour \"zzz\"");
  EXPECT_TRUE(e->findChild<QPushButton*>("effacerRecherche")->isVisible());
  capturer(e, "destinations_aucun_resultat_" + mode());
  e->findChild<QPushButton*>("effacerRecherche")->click();
  EXPECT_TRUE(recherche->text().isEmpty());
  EXPECT_EQ(e->affichees().size(), 4);
  capturer(e, "destinations_liste_" + mode());

  // Edit from the card's menu: iu and sys stay.
  const int rang = int(std::find_if(e->affichees().begin(), e->affichees().end(),
                                    [](const Row& r) { return r.value("libelle") == "Kinshasa"; }) -
                       e->affichees().begin());
  // menuCarte() takes the position in affichees(), not the row's id, which is why the position is
  // looked up first.
  QMenu* menu = e->menuCarte(rang);
  ASSERT_TRUE(menu);
  menu->findChild<QAction*>("Modifier")->trigger();
  // trigger() runs the action without a mouse click, so the popup does not close by itself as it
  // would for a user.
  menu->close();
  EXPECT_EQ(libelle->text(), "Kinshasa");
  // The form shows the amount with a comma and no padding, unlike the details sheet, which writes
  // two decimals as in "FC 150,00".
  EXPECT_EQ(montant->text(), "12,5");
  EXPECT_EQ(e->findChild<QLabel*>("titreFormulaire")->text(), "Modifier la destination");
  libelle->setText("Kinshasa Gare");
  sauver(e);
  EXPECT_EQ(message(e).texte, "Destination modifiée avec succès");
  EXPECT_EQ(message(e).couleur, et::couleur(et::Ton::Modification));
  const Row apres = stockees("destination_libelle").first();
  EXPECT_EQ(apres.value("libelle").toString(), "Kinshasa Gare");
  EXPECT_EQ(apres.value("iu"), kin.value("iu"));
  EXPECT_EQ(apres.value("sys"), kin.value("sys"));

  // Delete from the details sheet; dismissing keeps the row.
  const Row cible = *std::find_if(e->affichees().begin(), e->affichees().end(),
                                  [](const Row& r) { return r.value("libelle") == "Matadi"; });
  e->ouvrirDetails(cible);
  QDialog* details = fenetreOuverte("details");
  ASSERT_TRUE(details);
  EXPECT_EQ(details->findChild<QLabel*>("titreFeuille")->text(), "Matadi");
  EXPECT_EQ(details->findChild<QLabel*>("detail_Montant")->text(), "FC 150,00");
  EXPECT_EQ(details->findChild<QLabel*>("detail_ID Succursale")->text(), "S1");
  capturer(e, "destinations_details_" + mode());
  details->findChild<QPushButton*>("supprimerDetails")->click();
  repondre("non");
  laisserPasserTempsReel(50);  // a deletion, were one made, would show meanwhile
  EXPECT_EQ(e->affichees().size(), 4);
  // Sets the marker to 'ok' by hand so that the "no" checked at the end can only come from the
  // deletion. Without this step a marker left by the insertion could satisfy that check.
  if (!enLigne())
    semis(DatabaseService::instance())
        .execute("UPDATE destination_libelle SET etat = 'ok' WHERE libelle = 'Matadi'");
  // supprimer() suspends until the confirmation is answered, and the answer comes from this same
  // thread on the next line. The task is therefore launched and left running; waiting for it here
  // would never reach repondre().
  lancerTache(e->supprimer(cible.value("id").toLongLong()), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([e] { return e->affichees().size() == 3; }));
  EXPECT_EQ(message(e).texte, "Destination supprimée avec succès");
  const Rows fin = stockees("destination_libelle");
  const Row supprimee =
      *std::find_if(fin.begin(), fin.end(), [](const Row& r) { return r.value("libelle") == "Matadi"; });
  // Deleting is a change of status: the row leaves the screen, but stays in the table with status
  // 1, where stockees() still finds it.
  EXPECT_EQ(supprimee.value("status").toString(), "1");
  if (!enLigne()) {
    EXPECT_EQ(supprimee.value("etat").toString(), "no");
  } else {
    // Online only, the device keeps nothing of it.
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM destination_libelle").isEmpty());
  }
}

// A row without a currency reads as USD on the sheet and in the form, even though the preference
// is FC. The second half, online only, checks what the screen keeps when the server fails.
TEST_P(EcransTransport, DestinationSansDeviseEtEchecsServeur) {
  semer("destination_libelle",
        {{"libelle", "Boma"}, {"montant", 20}, {"iu", "B1"}, {"sys", "2024-03-05 14:07:09"}});
  // Same amount and status as Boma, but in branch S2: the screen, set to S1, must list one row.
  semer("destination_libelle",
        {{"libelle", "Autre branche"}, {"montant", 20}, {"iu", "B2"}, {"id_suc", "S2"}});
  auto* e = ouvrir<DestinationsPage>();
  ASSERT_EQ(e->affichees().size(), 1);
  e->ouvrirDetails(e->affichees().first());
  QDialog* d = fenetreOuverte("details");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLabel*>("detail_Montant")->text(), "$ 20,00");
  EXPECT_EQ(d->findChild<QLabel*>("detail_Devise")->text(), "USD");
  EXPECT_EQ(d->findChild<QLabel*>("detail_Date création")->text(), "05/03/2024 14:07");
  d->findChild<QPushButton*>("modifierDetails")->click();
  EXPECT_EQ(e->findChild<QComboBox*>("devise")->currentText(), "USD");
  if (!enLigne()) return;

  ComportementEssai c;
  c.statut = 500;
  c.corps = R"({"status":"error"})";
  c.typeContenu = "application/json";
  // The failing answer stays in place for both the save and the reload below.
  serveurEssai().setComportement(TransportApi::kChemin, c);
  // Created before the failing save, because the journal lines of both failures are checked
  // through it.
  CaptureJournal journal;
  sauver(e);
  EXPECT_EQ(message(e).texte, "Erreur lors de la sauvegarde: Exception: Erreur serveur");
  EXPECT_EQ(message(e).couleur, et::couleur(et::Ton::Echec));
  EXPECT_TRUE(journal.contient("Erreur lors de la sauvegarde: Exception: Erreur serveur"));
  // A failed save leaves the form open with what was typed, so the user can try again.
  EXPECT_TRUE(e->formulaireOuvert());
  EXPECT_EQ(e->findChild<QLineEdit*>("libelle")->text(), "Boma");
  attendre(e->charger());
  EXPECT_EQ(message(e).texte, "Erreur de chargement: Exception: Erreur serveur");
  EXPECT_TRUE(journal.contient("Erreur lors du chargement des destinations: Exception: Erreur serveur"));
  // A failed reload keeps the rows already on screen instead of emptying the list.
  EXPECT_EQ(e->affichees().size(), 1);
}

// Covers the drivers' register, whose form is checked on the name alone. A name of blanks is
// accepted, but an empty one is refused.
TEST_P(EcransTransport, ChauffeursRechercheParNomEtIuRenommageSuppression) {
  auto* e = ouvrir<ChauffeursPage>();
  EXPECT_EQ(e->findChild<QLabel*>("texteVide")->text(), "Aucun chauffeur trouvé");
  e->ouvrirFormulaire();
  e->findChild<QPushButton*>("enregistrer")->click();
  EXPECT_EQ(message(e).texte, "Le nom du chauffeur est requis");
  for (const char* nom : {"JEAN Mukendi", "   "}) {
    e->ouvrirFormulaire();
    e->findChild<QLineEdit*>("nom")->setText(nom);
    sauver(e);
    EXPECT_EQ(message(e).texte, "Chauffeur ajouté avec succès");
  }
  ASSERT_EQ(e->affichees().size(), 2);
  const Rows avant = stockees("chauffeurs");
  const QString iu = avant.first().value("iu").toString();
  // With the clock frozen both drivers are created at the same instant, yet their iu must differ.
  // The search on its last six characters below depends on that.
  EXPECT_NE(iu, avant.last().value("iu").toString());
  e->findChild<QLineEdit*>("recherche")->setText("jean");
  EXPECT_EQ(titres(e, "nom"), QStringList{"JEAN Mukendi"});
  // The search also covers iu, which the card's title does not show. Six characters from its end
  // must single out one of the two drivers.
  e->findChild<QLineEdit*>("recherche")->setText(iu.right(6));
  EXPECT_EQ(titres(e, "nom"), QStringList{"JEAN Mukendi"});
  e->findChild<QLineEdit*>("recherche")->clear();
  capturer(e, "chauffeurs_liste_" + mode());

  const Row jean = *std::find_if(e->affichees().begin(), e->affichees().end(),
                                 [](const Row& r) { return r.value("nom") == "JEAN Mukendi"; });
  e->ouvrirFormulaire(jean);
  capturer(e, "chauffeurs_formulaire_" + mode());
  e->findChild<QLineEdit*>("nom")->setText("Jean M.");
  sauver(e);
  EXPECT_EQ(message(e).couleur, et::couleur(et::Ton::Modification));
  const Row renomme = stockees("chauffeurs").first();
  EXPECT_EQ(renomme.value("nom").toString(), "Jean M.");
  EXPECT_EQ(renomme.value("iu").toString(), iu);
  if (!enLigne()) {
    EXPECT_EQ(renomme.value("etat").toString(), "no");
  }
  e->ouvrirDetails(e->affichees().first());
  capturer(e, "chauffeurs_details_" + mode());
  fenetreOuverte("details")->close();

  // jean was copied before the renaming and still carries the old name; only its id is used here,
  // and an edit does not change it.
  lancerTache(e->supprimer(jean.value("id").toLongLong()), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([e] { return e->affichees().size() == 1; }));
  EXPECT_EQ(message(e).texte, "Chauffeur supprimé avec succès");
  EXPECT_EQ(stockees("chauffeurs").first().value("status").toString(), "1");
  e->findChild<QLineEdit*>("recherche")->setText("zzz");
  capturer(e, "chauffeurs_vide_" + mode());

  if (!enLigne()) return;
  ComportementEssai c;
  c.statut = 500;
  // The body claims success while the status is 500, so the error messages below show that the
  // HTTP status prevails. The one for loading ends with the code, the one for saving does not.
  c.corps = R"({"status":"success","data":[]})";
  serveurEssai().setComportement(chauffeursDonnees::kChemin, c);
  attendre(e->charger());
  EXPECT_EQ(message(e).texte, "Erreur de chargement: Exception: Erreur serveur (500)");
  e->ouvrirFormulaire();
  e->findChild<QLineEdit*>("nom")->setText("Paul");
  sauver(e);
  EXPECT_EQ(message(e).texte, "Erreur lors de la sauvegarde: Exception: Erreur serveur");
}

TEST_P(EcransTransport, SiegesEtatsOccupantEtRecherche) {
  // The five seats are chosen for the search "OCC": A1 matches by its state Occupé, Rocco by its
  // name, B2 by its occupant Mocca, while C3 and D4 match nowhere.
  semer("sieges_engins", {{"nom", "A1"}, {"etat", "Occupé"}, {"occupant", "Kabila"}, {"iu", "S-A1"}});
  semer("sieges_engins", {{"nom", "Rocco"}, {"etat", "Disponible"}, {"iu", "S-R"}});
  semer("sieges_engins", {{"nom", "B2"}, {"etat", "Maintenance"}, {"occupant", "Mocca"}, {"iu", "S-B2"}});
  semer("sieges_engins", {{"nom", "C3"}, {"etat", "HORS SERVICE"}, {"iu", "S-C3"}, {"sys", "pas une date"}});
  semer("sieges_engins", {{"nom", "D4"}, {"etat", "Disponible"}, {"iu", "S-D4"}});
  auto* e = ouvrir<EnginsPage>();
  ASSERT_EQ(e->affichees().size(), 5);
  capturer(e, "sieges_liste_" + mode());
  e->findChild<QLineEdit*>("recherche")->setText("OCC");
  QStringList t = titres(e, "nom");
  t.sort();
  EXPECT_EQ(t, (QStringList{"A1", "B2", "Rocco"}));
  e->findChild<QLineEdit*>("recherche")->clear();

  // The colour and icon of a state do not depend on its case. A state the page does not know, such
  // as "Réservé", gets "?" as icon.
  EXPECT_EQ(EnginsPage::couleurEtat("HORS SERVICE"), EnginsPage::couleurEtat("Hors service"));
  EXPECT_EQ(EnginsPage::iconeEtat("HORS SERVICE"), "⚠");
  EXPECT_GT(EnginsPage::couleurEtat("HORS SERVICE").red(), 150);
  EXPECT_EQ(EnginsPage::iconeEtat("Réservé"), "?");

  // The seat in capitals opens on its own state and an untouched save writes it back, occupant emptied.
  const auto trouver = [e](const char* nom) {
    // Returns a copy, so the row outlives the reloads that follow. The name must be on display, as
    // the search result is dereferenced without comparing it to end().
    return *std::find_if(e->affichees().begin(), e->affichees().end(),
                         [nom](const Row& r) { return r.value("nom") == nom; });
  };
  e->ouvrirDetails(trouver("C3"));
  // A sys value that is not a date is shown as stored, where a valid one would be reformatted as
  // dd/MM/yyyy HH:mm.
  EXPECT_EQ(fenetreOuverte("details")->findChild<QLabel*>("detail_Date création")->text(), "pas une date");
  EXPECT_EQ(fenetreOuverte("details")->findChild<QLabel*>("detail_Occupant")->text(), "Aucun");
  capturer(e, "sieges_details_" + mode());
  fenetreOuverte("details")->close();
  e->ouvrirFormulaire(trouver("C3"));
  auto* etat = e->findChild<QComboBox*>("etat");
  EXPECT_EQ(etat->currentText(), "HORS SERVICE");
  EXPECT_EQ(etat->count(), 5);
  sauver(e);
  EXPECT_EQ(message(e).texte, "Siège modifié avec succès");
  e->ouvrirFormulaire(trouver("A1"));
  capturer(e, "sieges_formulaire_" + mode());
  sauver(e);
  // Read after both saves, so one snapshot serves the checks on C3 and A1. stockee() looks into
  // this copy and would not see later changes.
  const Rows s = stockees("sieges_engins");
  const auto stockee = [&s](const char* nom) {
    return *std::find_if(s.begin(), s.end(), [nom](const Row& r) { return r.value("nom") == nom; });
  };
  EXPECT_EQ(stockee("C3").value("etat").toString(), "HORS SERVICE");
  EXPECT_EQ(stockee("A1").value("etat").toString(), "Occupé");
  EXPECT_EQ(stockee("A1").value("occupant").toString(), "Kabila");  // saving a sold seat keeps its passenger
  EXPECT_EQ(stockee("A1").value("iu").toString(), "S-A1");
  // In this table etat holds the seat's own state, so the marker that destinations and drivers
  // keep in etat is in etat_sync here. Mixing the two up would overwrite "Occupé" with "no".
  if (!enLigne()) {
    EXPECT_EQ(stockee("A1").value("etat_sync").toString(), "no");
  }

  e->ouvrirFormulaire();
  e->findChild<QPushButton*>("enregistrer")->click();
  EXPECT_EQ(message(e).texte, "Le nom du siège est requis");
  // The previous edit was on an occupied seat; a new form must not inherit its state.
  EXPECT_EQ(e->findChild<QComboBox*>("etat")->currentText(), "Disponible");
  // A name another seat holds, whatever its case or blanks, is refused; nothing is written.
  for (const char* double_ : {"A1", " a1 ", "rocco"}) {
    e->findChild<QLineEdit*>("nom")->setText(double_);
    e->findChild<QPushButton*>("enregistrer")->click();
    EXPECT_EQ(message(e).texte, "Un siège porte déjà ce nom.") << double_;
  }
  EXPECT_EQ(stockees("sieges_engins").size(), 5u);
  e->findChild<QLineEdit*>("nom")->setText("E5");
  sauver(e);
  EXPECT_EQ(message(e).texte, "Siège ajouté avec succès");
  EXPECT_EQ(e->affichees().size(), 6);
  if (!enLigne())
    semis(DatabaseService::instance()).execute("UPDATE sieges_engins SET etat_sync = 'ok' WHERE nom = 'D4'");
  // D4 was set to 'ok' just above for the same reason as Matadi in the destinations case: the
  // later "no" must be the deletion's work.
  lancerTache(e->supprimer(trouver("D4").value("id").toLongLong()), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([e] { return e->affichees().size() == 5; }));
  EXPECT_EQ(message(e).texte, "Siège supprimé avec succès");
  const Rows apres = stockees("sieges_engins");
  const Row d4 =
      *std::find_if(apres.begin(), apres.end(), [](const Row& r) { return r.value("nom") == "D4"; });
  EXPECT_EQ(d4.value("status").toString(), "1");
  if (!enLigne()) {
    EXPECT_EQ(d4.value("etat_sync").toString(), "no");
  }
}

// Services have their own screen, with a dialog for the form and a layout that depends on the
// width. Unlike destinations, they refuse a label of blanks, and their currency is free text.
TEST_P(EcransTransport, ServicesCartesTableauPrixDeviseRetrait) {
  auto* e = new ServicesTransportScreen;
  _nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), "vide");
  capturer(e, "services_vide_" + mode());

  QDialog* d = e->_formulaire();
  // Overwrites the three fields at once, so nothing from a previous attempt remains in them. The
  // precision field is left alone and is filled separately where needed.
  const auto remplir = [](QDialog* f, const QString& l, const QString& p, const QString& dev) {
    f->findChild<QLineEdit*>("libelle")->setText(l);
    f->findChild<QLineEdit*>("prix")->setText(p);
    f->findChild<QLineEdit*>("devise")->setText(dev);
  };
  EXPECT_EQ(d->findChild<QLineEdit*>("devise")->text(), "FC");
  // The dialog must stay open after each refusal, since the loop fills the same one again and the
  // first valid entry reuses it.
  const QList<std::tuple<QString, QString, QString>> refus = {
      {"   ", "10", "Le libellé est obligatoire"},
      {"Colis", "abc", "Montant invalide — Prix : « abc » n'est pas un nombre."},
      {"Colis", "-5", "Montant invalide — Prix : un montant ne peut pas être négatif."},
  };
  for (const auto& [l, p, texte] : refus) {
    remplir(d, l, p, "");
    d->findChild<QPushButton*>("enregistrer")->click();
    EXPECT_EQ(message(e).texte, texte);
    EXPECT_EQ(message(e).couleur, QColor(theme::kRougeErreur));
    EXPECT_EQ(message(e).duree, 5000);
    EXPECT_TRUE(d->isVisible());
  }
  // The blanks around the label are dropped on saving, and a currency of blanks falls back to the
  // preference, FC. The stored row is checked for both.
  remplir(d, " Bagage ", "12,5", "  ");
  d->findChild<QPlainTextEdit*>("precision")->setPlainText("Au-delà de 20 kg");
  capturer(e, "services_formulaire_" + mode());
  d->findChild<QPushButton*>("enregistrer")->click();
  // Waits for the new row and for the end of loading together: the count alone could be right
  // while the screen is still busy, and the next form is opened straight after.
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 1 && !e->chargement(); }));
  EXPECT_EQ(message(e).texte, "Service ajouté");
  d = e->_formulaire();
  remplir(d, "Place cabine", "1500", "usd");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 2 && !e->chargement(); }));
  d = e->_formulaire();
  // An empty price is allowed here and is stored as 0, while an empty amount is refused for a
  // destination.
  remplir(d, "Colis", "", "");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 3 && !e->chargement(); }));

  const Rows s = stockees("services_transport");
  const auto stockee = [&s](const char* l) {
    return *std::find_if(s.begin(), s.end(), [l](const Row& r) { return r.value("libelle") == l; });
  };
  EXPECT_EQ(TransportApi::nombre(stockee("Bagage").value("montant")), 12.5);
  EXPECT_EQ(stockee("Bagage").value("devise").toString(), "FC");
  EXPECT_EQ(stockee("Bagage").value("description").toString(), "Au-delà de 20 kg");
  EXPECT_EQ(stockee("Place cabine").value("devise").toString(), "USD");
  EXPECT_EQ(TransportApi::nombre(stockee("Colis").value("montant")), 0);
  EXPECT_EQ(ServicesTransportScreen::montantAffiche(12.5), "12,50");
  // A whole amount has no decimals and groups its thousands with a narrow no-break space (U+202F),
  // which an ordinary space in the expected text would not match. An amount with a fraction gets
  // two decimals.
  EXPECT_EQ(ServicesTransportScreen::montantAffiche(1500.0), QString("1") + QChar(0x202F) + "500");
  const QStringList ordre{e->lignes()[0].value("libelle").toString(),
                          e->lignes()[1].value("libelle").toString(),
                          e->lignes()[2].value("libelle").toString()};
  // The services were created as Bagage, Place cabine, Colis, so this order shows a sort by label
  // and not by creation. Later steps use lignes()[0] as Bagage because of it.
  EXPECT_EQ(ordre, (QStringList{"Bagage", "Colis", "Place cabine"}));

  auto* pile = e->findChild<QStackedWidget*>();
  // Tests both sides of the switch: 819 still shows the cards, 820 the table. Events are drained
  // after each resize so that the layout has settled before the current page is read.
  _nav->resize(819, 700);
  epuiserEvenements();
  ASSERT_EQ(e->width(), 819);
  EXPECT_EQ(pile->currentWidget(), e->findChild<QListView*>("cartes"));
  capturer(e, "services_cartes_" + mode());
  _nav->resize(820, 700);
  epuiserEvenements();
  EXPECT_EQ(pile->currentWidget(), e->findChild<QWidget*>("cadreTableau"));
  EXPECT_EQ(e->findChild<QTableView*>("tableau")->model()->index(0, 1).data().toString(), "12,50");
  capturer(e, "services_tableau_" + mode());

  // The iu is taken before the renaming, because afterwards the label no longer identifies the
  // service; parIu() finds the same row through the edit and the removal.
  const QString iu = stockee("Bagage").value("iu").toString();
  EXPECT_TRUE(iu.startsWith("ZEV"));
  d = e->_formulaire(e->lignes()[0]);
  EXPECT_EQ(d->findChild<QLineEdit*>("prix")->text(), "12,5");
  remplir(d, "Bagage lourd", "15", "fc");
  d->findChild<QPushButton*>("enregistrer")->click();
  // An edit leaves the count at three, so the count cannot tell when it is done. The closing of
  // the dialog and the end of loading do.
  ASSERT_TRUE(attendreQue([e] { return !fenetreOuverte("formulaireService") && !e->chargement(); }));
  EXPECT_EQ(message(e).texte, "Service modifié");
  const Rows s2 = stockees("services_transport");
  EXPECT_EQ(s2.size(), 3);
  const auto parIu = [&iu](const Rows& r) {
    return *std::find_if(r.begin(), r.end(), [&iu](const Row& x) { return x.value("iu") == iu; });
  };
  EXPECT_EQ(parIu(s2).value("libelle").toString(), "Bagage lourd");
  EXPECT_EQ(parIu(s2).value("devise").toString(), "FC");

  // "Bagage lourd" still sorts before "Colis", so the first line is the service just edited, and
  // the check by iu at the end confirms it.
  lancerTache(e->_supprimer(e->lignes()[0]), "test");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmation") != nullptr; }));
  EXPECT_EQ(fenetreOuverte("confirmation")->findChild<QPushButton*>("oui")->text(), "Retirer");
  repondre("oui");
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 2; }));
  EXPECT_EQ(message(e).texte, "Service retiré");
  EXPECT_EQ(parIu(stockees("services_transport")).value("status").toString(), "1");
}

// A separate suite so that these cases run once. gtest instantiates parameters per suite, so the
// two modes given to EcransTransport do not apply here, and the single value false means the
// device side.
class TransfertsEcrans : public EcransTransport {};
INSTANTIATE_TEST_SUITE_P(Local, TransfertsEcrans, ::testing::Values(false));

// The menu's send and fetch: the wait opens and closes once, the outcome shows on the screen.
TEST_P(TransfertsEcrans, MenuExporterImporterEtAttente) {
  auto* e = ouvrir<EnginsPage>();
  auto* menu = e->findChild<QToolButton*>("menuRegistre")->menu();
  EXPECT_EQ(menu->findChild<QAction*>("Exporter")->text(), "Exporter ");
  menu->findChild<QAction*>("Exporter")->trigger();
  // With nothing to send, the export ends in a notice, not in the screen's message bar, and the
  // server receives no request at all.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucun siège à synchroniser"; }));
  EXPECT_FALSE(fenetreOuverte("attenteTransfert"));
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_sieges_engins.php").isEmpty());

  // The server's row carries id 999 to show that the import does not take it over: the row shown
  // afterwards must have another id.
  transport_essai::deposer(serveurEssai(), "sieges_engins",
                           QJsonArray{QJsonObject{{"iu", "R1"},
                                                  {"idm", "M1"},
                                                  {"id_suc", "S1"},
                                                  {"nom", "Reçu"},
                                                  {"etat", "Disponible"},
                                                  {"status", "0"},
                                                  {"id", 999}}},
                           "M1", "S1");
  horloge::simulerDelais(true);
  ComportementEssai lent;
  // Delays one answer by 400 ms, long enough to catch the wait window, test it and capture it
  // before the import ends.
  lent.delaiMs = 400;
  lent.fois = 1;
  serveurEssai().setComportement("/meruva/mob/recuperer_sieges_engins.php", lent);
  menu->findChild<QAction*>("Importer")->trigger();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("attenteTransfert") != nullptr; }));
  // Escape closes a QDialog by default; the wait must stay until the transfer is over.
  QTest::keyClick(fenetreOuverte("attenteTransfert"), Qt::Key_Escape);
  EXPECT_TRUE(fenetreOuverte("attenteTransfert"));
  capturer(e, "sieges_attente");
  ASSERT_TRUE(attendreQue([e] { return e->affichees().size() == 1; }));
  EXPECT_FALSE(fenetreOuverte("attenteTransfert"));
  EXPECT_EQ(message(e).texte, "Sièges passagers importés avec succès !");
  EXPECT_EQ(e->affichees().first().value("nom").toString(), "Reçu");
  EXPECT_NE(e->affichees().first().value("id").toLongLong(), 999);

  // A fetch that hangs is cut at its limit: the wait goes, the failure shows.
  ComportementEssai pendu;
  // The answer would take 60000 ms, far more than the 20000 given to expirerRequetes(), so the
  // fetch can only end by running out of time.
  pendu.delaiMs = 60000;
  serveurEssai().setComportement("/meruva/mob/recuperer_sieges_engins.php", pendu);
  menu->findChild<QAction*>("Importer")->trigger();
  ASSERT_TRUE(expirerRequetes(20000));
  ASSERT_TRUE(attendreQue([e] { return message(e).texte.startsWith("Erreur : "); }));
  EXPECT_FALSE(fenetreOuverte("attenteTransfert"));
  EXPECT_EQ(message(e).couleur, et::couleur(et::Ton::Echec));
  // Removes the hanging answer, so that the export below meets only the behaviour set for it.
  serveurEssai().effacerComportements();

  ComportementEssai c;
  c.statut = 500;
  c.corps = R"({"status":"success"})";
  serveurEssai().setComportement("/meruva/mob/sync_sieges_engins.php", c);
  // The table now holds the seat received earlier, so this export has something to send and gets
  // as far as the server. Its status 500 counts, not the "success" in the body.
  menu->findChild<QAction*>("Exporter")->trigger();
  ASSERT_TRUE(attendreQue([e] { return message(e).texte == "Erreur : Exception: Erreur serveur : 500"; }));
  EXPECT_EQ(_nav->courant(), e);
}

// "Sélectionner la période": no date at first, "Valider" once both are chosen, the start bounding the
// end's picker.
TEST_P(TransfertsEcrans, DialogueDePeriode) {
  auto* e = ouvrir<ChauffeursPage>();
  // Two levels, two meanings: the outer optional is empty as long as the dialog is open, the inner
  // one is empty when it was cancelled.
  std::optional<std::optional<PeriodeTransfert>> resultat;
  const auto ouvrirPeriode = [&](bool iso) {
    resultat.reset();
    // The coroutine's lambda captures nothing and receives its values as parameters, which are
    // copied into the coroutine's frame. Captures would live in the temporary lambda, gone as soon
    // as this statement ends while the dialog is still open. The pointer is valid because resultat
    // lasts for the whole test.
    lancerTache(
        [](QWidget* w, bool i, std::optional<std::optional<PeriodeTransfert>>* r) -> QCoro::Task<> {
          *r = co_await et::choisirPeriode(w, i);
        }(e, iso, &resultat),
        "test");
    EXPECT_TRUE(attendreQue([] { return fenetreOuverte("selectionPeriode") != nullptr; }));
    return fenetreOuverte("selectionPeriode");
  };
  const auto choisir = [](QDialog* p, const char* ligne, QDate jour) {
    p->findChild<QPushButton*>(ligne)->click();
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("selecteurDate") != nullptr; }));
    QDialog* s = fenetreOuverte("selecteurDate");
    auto* cal = s->findChild<QCalendarWidget*>();
    // The latest day that can be chosen is today, as given by the frozen clock.
    EXPECT_EQ(cal->maximumDate(), QDate(2026, 12, 18));
    cal->setSelectedDate(jour);
    s->findChild<QPushButton*>("okDate")->click();
    // The period dialog's button is read right after this helper returns, so the picker must have
    // closed first.
    attendreQue([] { return fenetreOuverte("selecteurDate") == nullptr; });
  };
  QDialog* p = ouvrirPeriode(false);
  EXPECT_EQ(p->findChild<QPushButton*>("dateDebut")->text(), "Date de début");
  EXPECT_EQ(p->findChild<QPushButton*>("dateFin")->text(), "Date de fin");
  EXPECT_FALSE(p->findChild<QPushButton*>("valider")->isEnabled());
  capturer(e, "periode_vide");
  choisir(p, "dateDebut", QDate(2026, 12, 1));
  EXPECT_EQ(p->findChild<QPushButton*>("dateDebut")->text(), "Début: 01/12/2026");
  EXPECT_FALSE(p->findChild<QPushButton*>("valider")->isEnabled());
  // Opened by hand and not through choisir(), because the lower bound is to be read and the picker
  // then cancelled. A cancelled picker leaves the end date unset.
  p->findChild<QPushButton*>("dateFin")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("selecteurDate") != nullptr; }));
  EXPECT_EQ(fenetreOuverte("selecteurDate")->findChild<QCalendarWidget*>()->minimumDate(),
            QDate(2026, 12, 1));
  fenetreOuverte("selecteurDate")->findChild<QPushButton*>("annulerDate")->click();
  attendreQue([] { return fenetreOuverte("selecteurDate") == nullptr; });
  EXPECT_EQ(p->findChild<QPushButton*>("dateFin")->text(), "Date de fin");
  // The last day allowed, today, can itself be chosen as the end.
  choisir(p, "dateFin", QDate(2026, 12, 18));
  EXPECT_EQ(p->findChild<QPushButton*>("dateFin")->text(), "Fin: 18/12/2026");
  capturer(e, "periode_choisie");
  p->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([&] { return resultat.has_value(); }));
  ASSERT_TRUE(resultat->has_value());
  EXPECT_EQ((*resultat)->debut, QDate(2026, 12, 1));
  EXPECT_EQ((*resultat)->fin, QDate(2026, 12, 18));

  // Each opening starts empty; the passengers' send shows its dates as yyyy-MM-dd; Annuler gives none.
  p = ouvrirPeriode(true);
  EXPECT_EQ(p->findChild<QPushButton*>("dateDebut")->text(), "Date de début");
  choisir(p, "dateDebut", QDate(2026, 11, 3));
  EXPECT_EQ(p->findChild<QPushButton*>("dateDebut")->text(), "Début: 2026-11-03");
  p->findChild<QPushButton*>("annuler")->click();
  ASSERT_TRUE(attendreQue([&] { return resultat.has_value(); }));
  EXPECT_FALSE(resultat->has_value());
}

// A plain TEST, with neither server nor base: registering the pages only ties names to them. The
// names are strings, so a renamed page is caught here and not by the compiler.
TEST(RaccordementTransport, LesQuatreEcransSontEnregistres) {
  raccorderTransport();
  for (const char* nom : {"DestinationsPage", "ChauffeursPage", "EnginsPage", "ServicesTransportScreen"})
    EXPECT_TRUE(Pages::existe(nom)) << nom;
}

// A click on a card opens its sheet, on its dots its menu; the back arrow puts the transport home in
// the register's place.
TEST_P(TransfertsEcrans, CarteCliqueeEtFlecheRetour) {
  semer("chauffeurs", {{"nom", "Kabeya"}, {"iu", "C1"}});
  auto* e = ouvrir<ChauffeursPage>();
  ASSERT_EQ(e->affichees().size(), 1);
  QListView* vue = e->vue();
  // visualRect() gives viewport coordinates, so the clicks are sent to viewport() and not to the
  // view itself.
  const QRect carte = vue->visualRect(vue->model()->index(0, 0));
  QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, carte.center());
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("details") != nullptr; }));
  EXPECT_EQ(fenetreOuverte("details")->findChild<QLabel*>("titreFeuille")->text(), "Kabeya");
  fenetreOuverte("details")->close();
  // Lets the sheet finish closing, so that the next click reaches the card.
  epuiserEvenements();
  // The dots are not a widget of their own: their rectangle comes from the delegate, computed from
  // the item's area less 1 pixel on the right and 8 at the bottom. A change in the card's geometry
  // must be followed here.
  QTest::mouseClick(vue->viewport(), Qt::LeftButton, {},
                    CarteTransportDelegue::boutonMenu(carte.adjusted(0, 0, -1, -8)).center());
  QMenu* menu = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (menu = e->findChild<QMenu*>("menuCarte")) != nullptr; }));
  menu->findChild<QAction*>("Modifier")->trigger();
  menu->close();
  EXPECT_EQ(e->findChild<QLineEdit*>("nom")->text(), "Kabeya");
  // The id shows that the form is editing this row and not creating a new driver with the same
  // name.
  EXPECT_EQ(e->idEdite(), e->affichees().first().value("id").toLongLong());

  e->findChild<QToolButton*>("retour")->click();
  ASSERT_TRUE(
      attendreQue([this] { return _nav->courant()->objectName() == "TransportLogistiqueDashboard"; }));
  // A depth of 1 shows that the register is gone; a dashboard pushed on top of it would leave two
  // screens in the stack.
  EXPECT_EQ(_nav->profondeur(), 1);
}

}  // namespace ecransTransportTest
