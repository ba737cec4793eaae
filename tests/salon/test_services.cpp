/*
 * Drives the salon's services screen through its real dialogs and checks what reaches the
 * services_salon table, the lists the screen shows and the last notice. The first test covers the
 * percentage complement on its own; the others open the screen on the firm M1 and branch S1. Rows
 * enter through the add dialog, through direct inserts or through an import answered by the test
 * server, and are read back with counting queries. The etat and status columns carry the state the
 * cases depend on: whether a row is already sent, and whether it is deleted. Rows must be inserted
 * before the screen opens for it to show them.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include "salon_support.h"
#include "secteurs/salon/salon_donnees.h"
#include "secteurs/salon/services_salon_screen.h"
#include "serveur_essai/endpoint_salon.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"

namespace servicesTest {

namespace {
// Writes straight to the table, past the dialog's checks. The iu is built from the name, so two
// services of one name share it: both "Coupe" rows of the import test have IU-Coupe. A status of
// "1" makes the service a deleted one.
void ajouter(const QString& nom, double prix, const QString& devise = "USD", const QString& suc = "S1",
             const QString& status = "0") {
  DatabaseService::instance().insert("services_salon", {{"nom_service", nom},
                                                        {"categorie", "Coupe"},
                                                        {"prix", prix},
                                                        {"devise", devise},
                                                        {"idm", "M1"},
                                                        {"id_suc", suc},
                                                        {"iu", "IU-" + nom},
                                                        {"status", status}});
}
}  // namespace

class Services : public TestSalon {
 protected:
  // Finds the dialog by its object name after the call, so a dialog that failed to open shows up
  // as a null pointer for the caller to assert on.
  QDialog* ouvrirAjout(ServicesSalonScreen* e) {
    e->_showAddDialog();
    return fenetreOuverte("dialogueAjout");
  }
};

// Checks the pure rule behind the two percentage fields: typing one share proposes what is left of
// 100 for the other.
TEST(ComplementSalon, TableDesPourcentages) {
  // An empty optional means that field must be left alone, which differs from an optional holding
  // a text to write into it.
  struct Cas {
    QString saisi, autreAvant;
    std::optional<QString> saisiApres, autreApres;
  };
  // A comma and a point read the same: 100 - 33.5 gives 66.5 for both. The result is the raw
  // double difference, hence the long tail for 99.99. Out of range input is clamped and the typed
  // field rewritten: 150 becomes 100 with 0 opposite, -5 becomes 0 with 100. Unreadable text such
  // as abc touches neither field.
  const std::vector<Cas> cas{
      {"30", "", std::nullopt, "70"},
      {"33.5", "", std::nullopt, "66.5"},
      {"33,5", "", std::nullopt, "66.5"},
      {"99.99", "", std::nullopt, "0.010000000000005116"},
      {"150", "", "100", "0"},
      {"-5", "", "0", "100"},
      {"", "70", std::nullopt, ""},
      {"abc", "70", std::nullopt, std::nullopt},
      {"30", "70", std::nullopt, std::nullopt},  // already the complement: left as it is
  };
  for (const Cas& c : cas) {
    const salonDonnees::Complement r = salonDonnees::complementPourcentage(c.saisi, c.autreAvant);
    EXPECT_EQ(r.saisi, c.saisiApres) << c.saisi.toStdString();
    EXPECT_EQ(r.autre, c.autreApres) << c.saisi.toStdString();
  }
}

// Opening the screen is what seeds the default categories, so the table has to be emptied before
// each opening.
TEST_F(Services, CategoriesSemeesUneSeuleFoisDansUneTableVide) {
  DatabaseService::instance().execute("DELETE FROM categories");
  auto* e = ouvrir<ServicesSalonScreen>();
  EXPECT_EQ(e->categories(), QStringList({"Coupe", "Coloration", "Brushing", "Lissage", "Coiffure"}));
  // The seeded rows belong to the current firm.
  EXPECT_EQ(nombre("categories", "idm = 'M1'"), 5);
  delete e;
  // Any row, even of another firm and deleted, stops the seeding.
  DatabaseService::instance().execute("DELETE FROM categories");
  // This row is invisible to M1 for two reasons, another firm and a deleted status, yet it makes
  // the table non-empty.
  DatabaseService::instance().insert("categories", {{"categorie", "X"}, {"idm", "M9"}, {"status", "1"}});
  auto* e2 = ouvrir<ServicesSalonScreen>();
  // Neither seeded nor shown: the screen lists no category while the foreign row stays alone in
  // the table.
  EXPECT_TRUE(e2->categories().isEmpty());
  EXPECT_EQ(nombre("categories"), 1);
  // No category: saved with an empty one.
  QDialog* d = ouvrirAjout(e2);
  d->findChild<QLineEdit*>("nom")->setText("Tresses");
  d->findChild<QLineEdit*>("prix")->setText("10");
  cliquer(d, "ajouterService");
  EXPECT_EQ(nombre("services_salon", "nom_service = 'Tresses' AND categorie = ''"), 1);
}

// Follows one service through its whole life: add, refused adds, a homonym, an edit and a
// deletion. The steps build on each other, so the row counts depend on the order.
TEST_F(Services, AjoutPourcentagesPrixEtModification) {
  // With the table empty, the opening seeds the defaults, and the dialog can be expected to start
  // on "Coupe".
  DatabaseService::instance().execute("DELETE FROM categories");
  auto* e = ouvrir<ServicesSalonScreen>();
  EXPECT_TRUE(e->findChild<QLabel*>("aucunService")->isVisible());
  QDialog* d = ouvrirAjout(e);
  ASSERT_TRUE(d);
  auto* nom = d->findChild<QLineEdit*>("nom");
  auto* prix = d->findChild<QLineEdit*>("prix");
  auto* pc = d->findChild<QLineEdit*>("pourcentageCoiffeur");
  auto* pp = d->findChild<QLineEdit*>("pourcentageProprietaire");
  // The one currency list; a new service proposes the firm's (none set: FC).
  QStringList offertes;
  for (int i = 0; i < d->findChild<QComboBox*>("devise")->count(); ++i)
    offertes << d->findChild<QComboBox*>("devise")->itemText(i);
  EXPECT_EQ(offertes, QStringList({"FC", "USD", "EURO", "FCFA"}));
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentText(), "FC");
  EXPECT_EQ(d->findChild<QComboBox*>("categorie")->currentText(), "Coupe");
  // Real key presses are needed: QLineEdit emits textEdited for typing but not for setText. The
  // field passes through 1, 15 and 150, and only the last is over the limit and brought back to
  // 100.
  QTest::keyClicks(pc, "150");
  EXPECT_EQ(pc->text(), "100");
  EXPECT_EQ(pp->text(), "0");
  // Both fields are emptied so that the 100 and 0 of the previous entry do not count as an
  // existing complement.
  pc->clear();
  pp->clear();
  QTest::keyClicks(pp, "33,5");  // typed in the owner's field this time
  EXPECT_EQ(pc->text(), "66.5");
  nom->setText("Coupe homme");
  prix->setText("1,5");
  d->findChild<QComboBox*>("devise")->setCurrentIndex(1);
  // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test emits
  // it by hand to act like a real pick of USD.
  Q_EMIT d->findChild<QComboBox*>("devise")->activated(1);
  capturerSalon(d, "service_ajout");
  cliquer(d, "ajouterService");
  EXPECT_EQ(Avis::dernier(), "Service ajouté avec succès");
  ASSERT_EQ(e->services().size(), 1);
  // A copy, not a reference: the list is reloaded by the later steps, while this row still serves
  // for the edit and for the deletion by id.
  const Row s = e->services().first();
  // The comma typed in "1,5" was read as a decimal separator and stored as a number.
  EXPECT_DOUBLE_EQ(s.value("prix").toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(s.value("pourcentage_coiffeur").toDouble(), 66.5);
  EXPECT_DOUBLE_EQ(s.value("pourcentage_proprietaire").toDouble(), 33.5);
  EXPECT_EQ(s.value("devise").toString(), "USD");
  EXPECT_EQ(s.value("idm").toString(), "M1");

  // Refusals: the dialog stays with what was typed, the field marked; nothing is written.
  for (const auto& [n, p, champ, message] :
       {std::tuple{"", "5", "nom", "Le nom du service est obligatoire"},
        std::tuple{"Brushing", "0", "prix", "Le prix doit être supérieur à 0"},
        std::tuple{"Brushing", "", "prix", "Le prix doit être supérieur à 0"},
        std::tuple{"Brushing", "-3", "prix", "Le prix doit être supérieur à 0"},
        std::tuple{"Brushing", "vingt", "prix", "Le prix n'est pas un nombre : « vingt »"},
        std::tuple{"Brushing", "12,345", "prix", "Prix : deux décimales au plus."}}) {
    // A fresh dialog for each refusal, so a mark left by the previous case cannot satisfy the next
    // one.
    QDialog* r = ouvrirAjout(e);
    r->findChild<QLineEdit*>("nom")->setText(n);
    r->findChild<QLineEdit*>("prix")->setText(p);
    cliquer(r, "ajouterService");
    EXPECT_EQ(Avis::dernier(), message);
    // The very same dialog must still be open; one closed and reopened with the same name would
    // fail here.
    ASSERT_EQ(fenetreOuverte("dialogueAjout"), r);
    // The price is compared with the raw entry: a refusal must not reformat or clear it.
    EXPECT_EQ(r->findChild<QLineEdit*>("prix")->text(), p);
    // The error label hangs on the field at fault, and carries the same words as the notice.
    ASSERT_TRUE(erreurChamp::etiquette(r->findChild<QLineEdit*>(champ))) << champ;
    EXPECT_EQ(erreurChamp::etiquette(r->findChild<QLineEdit*>(champ))->text(), message);
    if (std::string(p) == "vingt") capturerSalon(r, "service_prix_illisible");
    r->close();
    // Closing may take effect later, and the next round searches by the same name, so it waits
    // until the old dialog is gone.
    EXPECT_TRUE(attendreQue([] { return !fenetreOuverte("dialogueAjout"); }));
  }
  EXPECT_EQ(nombre("services_salon"), 1);

  // Both percentages empty store 0 and 0; a second service of the same name is accepted.
  QDialog* d2 = ouvrirAjout(e);
  d2->findChild<QLineEdit*>("nom")->setText("Coupe homme");
  d2->findChild<QLineEdit*>("prix")->setText("25");
  cliquer(d2, "ajouterService");
  ASSERT_EQ(e->services().size(), 2);
  EXPECT_EQ(e->services()[1].value("pourcentage_coiffeur").toDouble(), 0.0);
  // The card is found by row id because both services bear the same name. The currency was not
  // touched in this dialog, so the price shows the proposed FC, after a no-break space.
  EXPECT_EQ(e->findChild<QPushButton*>("service" + e->services()[1].value("id").toString())
                ->findChild<QLabel*>("prix")
                ->text(),
            "💲 25,00\u00a0FC");
  capturerSalon(e, "services_liste");

  // An unknown stored currency shows no choice and stays unless one is picked.
  DatabaseService::instance().execute("UPDATE services_salon SET devise = 'GBP' WHERE id = ?",
                                      {s.value("id")});
  // The edit dialog is given a row rather than an id, so the copy must receive the same currency
  // as the table.
  Row gbp = s;
  gbp.insert("devise", "GBP");
  e->_showEditDialog(gbp);
  QDialog* m = fenetreOuverte("dialogueModif");
  ASSERT_TRUE(m);
  // An index of -1 is a combo box with no selection: GBP is not one of the four offered
  // currencies.
  EXPECT_EQ(m->findChild<QComboBox*>("devise")->currentIndex(), -1);
  // The fields are filled in display form: prices with two decimals, percentages without padding,
  // both with a comma.
  EXPECT_EQ(m->findChild<QLineEdit*>("prix")->text(), "1,50");
  EXPECT_EQ(m->findChild<QLineEdit*>("pourcentageCoiffeur")->text(), "66,5");
  m->findChild<QLineEdit*>("prix")->setText("30");
  capturerSalon(m, "service_modif");
  cliquer(m, "modifier");
  EXPECT_EQ(Avis::dernier(), "Service modifié avec succès");
  // Price and currency are checked together: saving with no currency selected changed the price to
  // 30 and left GBP in place.
  EXPECT_EQ(nombre("services_salon", "devise = 'GBP' AND prix = 30"), 1);

  // The task is kept and not waited for here, since it needs the answer that the following lines
  // give to the confirmation.
  auto tache = e->_showDeleteDialog(s.value("id").toLongLong());
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmationSuppression") != nullptr; }));
  cliquer(fenetreOuverte("confirmationSuppression"), "oui");
  ASSERT_TRUE(attendreQue([&] { return e->services().size() == 1; }));
  // Deletion is a mark: the row leaves the screen's list but stays in the table with status 1.
  EXPECT_EQ(nombre("services_salon", "status = '1'"), 1);
}

// The search looks at name and category, ignoring case.
TEST_F(Services, RechercheParNomOuCategorie) {
  ajouter("Coloration blonde", 40);
  // Inserted by hand because the helper puts its services in the category "Coupe".
  DatabaseService::instance().insert("services_salon", {{"nom_service", "Tresses"},
                                                        {"categorie", "Coiffure"},
                                                        {"prix", 10},
                                                        {"idm", "M1"},
                                                        {"id_suc", "S1"},
                                                        {"status", "0"}});
  auto* e = ouvrir<ServicesSalonScreen>();
  auto* r = e->findChild<QLineEdit*>("recherche");
  // Matches the category "Coiffure" of Tresses; neither the name nor the category of the other
  // service contains it.
  r->setText("COIFF");
  ASSERT_EQ(e->affiches().size(), 1);
  EXPECT_EQ(e->affiches()[0].value("nom_service").toString(), "Tresses");
  r->setText("coupe");  // the category of the first
  EXPECT_EQ(e->affiches().size(), 1);
}

// Export comes first and import second, on the same three local rows: two live homonyms and one
// deleted service.
TEST_F(Services, ExportEtImportAuPremierHomonyme) {
  ajouter("Coupe", 10);
  ajouter("Coupe", 12);
  ajouter("Vieux", 5, "USD", "S1", "1");
  auto* e = ouvrir<ServicesSalonScreen>();
  attendre(e->_exporterServices());
  EXPECT_EQ(Avis::dernier(), "Exportation réussie");
  // Three and not two: the deleted service is sent as well, so the server can learn of the
  // deletion.
  EXPECT_EQ(QJsonDocument::fromJson(
                salon_essai::dernierEnvoi(serveurEssai(), "services", "M1", "S1").value_or("").toUtf8())
                .array()
                .size(),
            3);
  const QString envoi = "/meruva/mob/sync_services_salon.php";
  serveurEssai().setComportement(envoi, {0, 500, "panne"});
  attendre(e->_exporterServices());
  EXPECT_EQ(Avis::dernier(), "Erreur export: Erreur serveur (code 500)");
  // A reply with code 200 can still be a refusal: the status in its body decides.
  serveurEssai().setComportement(envoi, {0, 200, R"({"status":"error"})", "application/json"});
  attendre(e->_exporterServices());
  EXPECT_EQ(Avis::dernier(), "Erreur");
  // A branch without services is stopped before the server's answer matters: the server is still
  // set to reply with an error, yet the notice names the empty list.
  PreferencesStore::instance().setString("idsuc", "S7");
  attendre(e->_exporterServices());
  EXPECT_EQ(Avis::dernier(), "Erreur export: Exception: Aucun service à exporter");
  PreferencesStore::instance().setString("idsuc", "S1");

  // The two services of one name reached the server; the deleted one did not yet and keeps its values.
  DatabaseService::instance().rawQuery("UPDATE services_salon SET etat = 'ok' WHERE nom_service = 'Coupe'");
  // Capturing has to begin before the import, whose warning about the unknown column is checked
  // further down.
  CaptureJournal journal;
  // Three cases in one reply: an unsent local deletion that the server still holds as live at 99,
  // a name held by two local rows, and a new service with a foreign id and a column the table
  // lacks.
  salon_essai::repondre(
      serveurEssai(), "services",
      {QJsonObject{{"nom_service", "Vieux"}, {"idm", "M1"}, {"id_suc", "S1"}, {"prix", 99}, {"status", "0"}},
       QJsonObject{{"nom_service", "Coupe"},
                   {"idm", "M1"},
                   {"id_suc", "S1"},
                   {"prix", 15},
                   {"devise", "FC"},
                   {"categorie", "Lissage"},
                   {"status", "0"},
                   {"iu", "AUTRE"}},
       QJsonObject{{"id", 999},
                   {"nom_service", "Nouveau"},
                   {"idm", "M1"},
                   {"id_suc", "S1"},
                   {"prix", 8},
                   {"status", "0"},
                   {"inconnue", "x"}}});
  attendre(e->_importerServices());
  EXPECT_EQ(Avis::dernier(), "Services importés avec succès");
  // The match is by name: the price and currency follow the server, but the local iu is kept over
  // the received AUTRE.
  EXPECT_EQ(
      nombre("services_salon", "nom_service = 'Coupe' AND prix = 15 AND devise = 'FC' AND iu = 'IU-Coupe'"),
      1);
  EXPECT_EQ(nombre("services_salon", "nom_service = 'Coupe' AND prix = 12"), 1);  // only the first changes
  // The server's id 999 is not reused, as ids are local to each base, and the row arrives already
  // marked as sent.
  EXPECT_EQ(nombre("services_salon", "nom_service = 'Nouveau' AND id != 999 AND etat = 'ok'"), 1);
  EXPECT_EQ(nombre("services_salon", "nom_service = 'Vieux' AND prix = 5 AND status = '1' AND etat = 'no'"),
            1);
  // Updating from the server must not mark the row as a local change waiting to be sent.
  EXPECT_EQ(nombre("services_salon", "nom_service = 'Coupe' AND etat = 'no'"), 0);
  EXPECT_TRUE(journal.contient("colonne inconnue ignorée : services_salon.inconnue"));
  // Two Coupe and Nouveau; Vieux is still deleted and stays out of the list.
  EXPECT_EQ(e->services().size(), 3);

  const QString chemin = "/meruva/mob/recuperer_services_salon.php";
  EXPECT_EQ(serveurEssai().requetesRecues(chemin).last().valeur("id_suc"), "S1");
  serveurEssai().setComportement(chemin, {0, 500, "panne"});
  attendre(e->_importerServices());
  EXPECT_EQ(Avis::dernier(), "Erreur import: Erreur serveur (code 500)");
  // A success without data is reported apart from a failure.
  serveurEssai().setComportement(chemin, {0, 200, R"({"status":"success"})", "application/json"});
  attendre(e->_importerServices());
  EXPECT_EQ(Avis::dernier(), "Aucune donnée");
  serveurEssai().setComportement(chemin, {0, 200, "pas du json"});
  attendre(e->_importerServices());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur import: Réponse du serveur invalide"));
  {
    // The block limits the hanging server to this one import; the object's end comes before the
    // next step.
    DelaiDepasse pendu(serveurEssai(), chemin);
    attendre(e->_importerServices());
  }
  EXPECT_EQ(Avis::dernier(), "Erreur import: Délai d'attente de la requête dépassé");
  PreferencesStore::instance().setString("idm", "");
  attendre(e->_importerServices());
  EXPECT_EQ(Avis::dernier(), "ID utilisateur manquant");
}

}  // namespace servicesTest
