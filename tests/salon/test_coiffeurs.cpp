#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include "salon_support.h"
#include "secteurs/salon/coiffeurs_screen.h"
#include "secteurs/salon/salon_donnees.h"
#include "serveur_essai/endpoint_salon.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/fixtures.h"
#include "ui/avis.h"

namespace coiffeursTest {

namespace {
// The defaults describe a live row not yet sent. Status "1" marks a deleted row and etat "ok" one
// already sent, so a test picks its case with these two arguments.
void ajouter(const QString& nom, const QString& tel, const QString& idm = "M1", const QString& suc = "S1",
             const QString& status = "0", const QString& etat = "no") {
  DatabaseService::instance().insert(
      "coiffeurs",
      {{"nom", nom}, {"telephone", tel}, {"idm", idm}, {"id_suc", suc}, {"status", status}, {"etat", etat}});
}
QStringList noms(const Rows& r) {
  QStringList n;
  for (const Row& l : r) n << l.value("nom").toString();
  return n;
}
}  // namespace

class Coiffeurs : public TestSalon {
 protected:
  // Passing ligne switches from adding to editing, and with it the method called, the dialog
  // looked for and the button clicked. The wait for the dialog to go lets the caller read the
  // notice and the list straight afterwards, for a refusal as for a success.
  void saisir(CoiffeursScreen* e, const QString& nom, const QString& tel, const Row* ligne = nullptr) {
    if (ligne)
      e->_showEditCoiffeurDialog(*ligne);
    else
      e->_showAddCoiffeurDialog();
    QDialog* d = fenetreOuverte(ligne ? "dialogueModif" : "dialogueAjout");
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>("nom")->setText(nom);
    d->findChild<QLineEdit*>("telephone")->setText(tel);
    if (!_capture.isEmpty()) capturerSalon(d, _capture);
    _capture.clear();
    cliquer(d, ligne ? "modifier" : "ajouterCoiffeur");
    // The dialog closes whatever the outcome.
    EXPECT_TRUE(attendreQue([&] { return !fenetreOuverte(ligne ? "dialogueModif" : "dialogueAjout"); }));
  }
  // Name for a screenshot of the next dialog that saisir fills. It is used once and then cleared,
  // so later entries don't replace the picture.
  QString _capture;
};

TEST_F(Coiffeurs, AjoutModificationDoublonsEtSuppression) {
  ajouter("Mado", "", "M2", "S9");  // another firm still blocks the name
  auto* e = ouvrir<CoiffeursScreen>();
  // The table already holds Mado of firm M2, yet the screen of M1 and S1 shows itself empty: the
  // list is limited to the firm and branch, the name check below is not.
  EXPECT_TRUE(e->findChild<QLabel*>("aucunCoiffeur")->isVisible());
  EXPECT_EQ(e->findChild<QLabel*>("sousTitre")->text(), "Ma succursale");
  capturerSalon(e, "coiffeurs_vide");

  // Three spaces are refused as blank, while "Mado " is stored further down with its trailing
  // space: the blank check ignores spaces, the duplicate check does not.
  saisir(e, "   ", "0990");
  EXPECT_EQ(Avis::dernier(), "Le nom est obligatoire");
  saisir(e, "Mado", "0990");
  EXPECT_EQ(Avis::dernier(), "Ce coiffeur existe déjà");
  // Still the one row of firm M2: neither refused entry wrote anything.
  EXPECT_EQ(nombre("coiffeurs"), 1);

  _capture = "coiffeur_ajout";
  saisir(e, "Mado ", "0990 11 22");  // a trailing space is another name
  EXPECT_EQ(Avis::dernier(), "Coiffeur ajouté avec succès");
  // Accepted beside "Mado", so the duplicate check tells capitals from small letters. The
  // telephone may be empty.
  saisir(e, "mado", "");
  saisir(e, "Jean", "0815");
  ASSERT_EQ(noms(e->coiffeurs()), QStringList({"Mado ", "mado", "Jean"}));
  // A copy, so its id still serves for the edit and the delete after the list has changed.
  const Row jean = e->coiffeurs()[2];
  EXPECT_EQ(jean.value("status").toString(), "0");
  EXPECT_EQ(jean.value("pourcentage_defaut").toDouble(), 0.0);
  EXPECT_EQ(jean.value("idm").toString(), "M1");
  // Distinct keys for adds of one millisecond.
  horloge::fixer(QDateTime::currentDateTime());
  // With the clock fixed, both references begin with the same milliseconds, so what follows that
  // prefix has to make them differ.
  EXPECT_NE(salonDonnees::iuReference(), salonDonnees::iuReference());
  EXPECT_TRUE(salonDonnees::iuReference().startsWith(QString::number(horloge::epochMs())));
  horloge::reinitialiser();

  // Edit: blank refused, another live name accepted.
  saisir(e, " ", "", &jean);
  EXPECT_EQ(Avis::dernier(), "Le nom est obligatoire");
  saisir(e, "mado", "0815", &jean);
  EXPECT_EQ(Avis::dernier(), "Coiffeur modifié avec succès");
  // Editing allows what adding refuses: two live rows now share the name "mado", and the edited
  // one keeps its third place.
  EXPECT_EQ(noms(e->coiffeurs()), QStringList({"Mado ", "mado", "mado"}));
  capturerSalon(e, "coiffeurs_liste");

  // Soft delete, after the confirmation; a deleted name no longer blocks.
  auto tache = e->_showDeleteConfirmationDialog(jean.value("id").toLongLong());
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmationSuppression") != nullptr; }));
  capturerSalon(fenetreOuverte("confirmationSuppression"), "coiffeur_suppression");
  cliquer(fenetreOuverte("confirmationSuppression"), "oui");
  ASSERT_TRUE(attendreQue([&] { return e->coiffeurs().size() == 2; }));
  EXPECT_EQ(Avis::dernier(), "Coiffeur supprimé avec succès");
  // The row remains in the table with status '1'. Its telephone picks it out, because the edit
  // gave it the same name as its neighbour.
  EXPECT_EQ(nombre("coiffeurs", "status = '1' AND telephone = '0815'"), 1);
  saisir(e, "Jean", "");
  EXPECT_EQ(Avis::dernier(), "Coiffeur ajouté avec succès");
}

TEST_F(Coiffeurs, RechercheParNomOuTelephoneSansCasse) {
  ajouter("Alice", "0812345");
  ajouter("Bob 12", "");
  ajouter("Carine", "0999");
  ajouter("Autre", "0812", "M1", "S2");
  auto* e = ouvrir<CoiffeursScreen>();
  auto* r = e->findChild<QLineEdit*>("recherche");
  // "12" finds Alice through the telephone 0812345 and Bob 12 through the name. Autre's 0812 holds
  // it too, but that row belongs to branch S2.
  r->setText("12");
  EXPECT_EQ(noms(e->affiches()), QStringList({"Alice", "Bob 12"}));
  r->setText("CAR");
  EXPECT_EQ(noms(e->affiches()), QStringList({"Carine"}));
  r->setText("xyz");
  // The same label serves for a list with no rows and for a search with no match.
  EXPECT_TRUE(e->findChild<QLabel*>("aucunCoiffeur")->isVisible());
  r->clear();
  EXPECT_EQ(e->affiches().size(), 3);
}

TEST_F(Coiffeurs, ExportDeTousLesStatutsEtSesEchecs) {
  auto* e = ouvrir<CoiffeursScreen>();
  attendre(e->_exporterCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Exception: Aucune donnée à synchroniser !");
  // With nothing to send, the upload stops before a request leaves.
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_coiffeurs.php").isEmpty());

  ajouter("Mado", "0990");
  ajouter("Ancien", "", "M1", "S1", "1");
  ajouter("Ailleurs", "", "M1", "S2");
  attendre(e->_exporterCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Coiffeurs synchronisés en ligne avec succès !");
  EXPECT_FALSE(e->occupe());
  const QJsonArray envoyes =
      QJsonDocument::fromJson(
          salon_essai::dernierEnvoi(serveurEssai(), "coiffeurs", "M1", "S1").value_or("").toUtf8())
          .array();
  // Two of the three rows go: Ancien although deleted, which carries its status "1" to the server,
  // but not Ailleurs, which is of branch S2. Had no upload been recorded, value_or would give an
  // empty text, the array would be empty and the test would stop here.
  ASSERT_EQ(envoyes.size(), 2);
  EXPECT_EQ(envoyes[1].toObject()["status"].toString(), "1");
  EXPECT_EQ(envoyes[0].toObject()["pourcentage_defaut"].toDouble(), 0.0);
  EXPECT_TRUE(envoyes[0].toObject().contains("created_at"));

  const QString chemin = "/meruva/mob/sync_coiffeurs.php";
  // Four bad answers follow in turn. A 500 is reported by its code, a JSON error shows its own
  // message, one without a message becomes "Erreur inconnue", and a body that isn't JSON is
  // reported as invalid.
  serveurEssai().setComportement(chemin, {0, 500, "panne"});
  attendre(e->_exporterCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Exception: Erreur serveur (code 500)");
  serveurEssai().setComportement(chemin,
                                 {0, 200, R"({"status":"error","message":"Refusé"})", "application/json"});
  attendre(e->_exporterCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Refusé");
  serveurEssai().setComportement(chemin, {0, 200, R"({"status":"error"})", "application/json"});
  attendre(e->_exporterCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Erreur inconnue");
  serveurEssai().setComportement(chemin, {0, 200, "<html>"});
  attendre(e->_exporterCoiffeurs());
  EXPECT_TRUE(Avis::dernier().startsWith("Réponse du serveur invalide"));
  // A hung server ends at the upload's limit, the list back in place.
  {
    DelaiDepasse pendu(serveurEssai(), chemin, 0.005);
    attendre(e->_exporterCoiffeurs());
  }
  EXPECT_TRUE(Avis::dernier().startsWith("Délai"));
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentIndex(), 1);
}

// Rows already sent take the server's copy, one changed here and not yet sent keeps its own, and what the
// fetch writes is not marked to go back.
TEST_F(Coiffeurs, ImportFusionneParNomEtSArreteSansNom) {
  // Mado is deleted here but already sent, so the server's live copy will bring the row back. The
  // two Jeans show that one name from the server updates each local row that bears it.
  ajouter("Mado", "0990", "M1", "S1", "1", "ok");
  ajouter("Jean", "01", "M1", "S1", "0", "ok");
  ajouter("Jean", "02", "M1", "S1", "0", "ok");
  ajouter("Lina", "05", "M1", "S1", "0", "no");
  // An object without "nom" stops the merge where it stands. It is fifth of six in the answer, so
  // the four before it are merged and Apres, behind it, is not.
  const QJsonObject sansNom{{"telephone", "x"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}};
  salon_essai::repondre(
      serveurEssai(), "coiffeurs",
      {QJsonObject{{"nom", "Mado"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "I1"}},
       QJsonObject{{"nom", "Jean"},
                   {"idm", "M1"},
                   {"id_suc", "S1"},
                   {"status", "1"},
                   {"telephone", "07"},
                   {"pourcentage_defaut", 12.5}},
       QJsonObject{{"nom", "Lina"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "1"}, {"telephone", "00"}},
       QJsonObject{{"nom", "Neuve"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}}, sansNom,
       QJsonObject{{"nom", "Apres"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}}});
  auto* e = ouvrir<CoiffeursScreen>();
  attendre(e->_importerCoiffeurs());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur lors de la synchronisation : "))
      << Avis::dernier().toStdString();
  // The branch goes as idsuc; earlier merges stay, the object after the stop is not read.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/recuperer_coiffeurs.php").last().valeur("idsuc"),
            "S1");
  // Mado is back through the server's status "0", and both Jeans are gone through its "1". Lina
  // stays: the server says deleted, but the local row is unsent and wins.
  EXPECT_EQ(noms(e->coiffeurs()), QStringList({"Lina", "Mado", "Neuve"}));
  EXPECT_EQ(nombre("coiffeurs",
                   "nom = 'Jean' AND status = '1' AND telephone = '07' AND pourcentage_defaut = 12.5 AND "
                   "etat = 'ok'"),
            2);
  // The server's Mado has no telephone, and the local 0990 ends up empty: a field missing from the
  // answer clears the local value instead of leaving it.
  EXPECT_EQ(nombre("coiffeurs", "nom = 'Mado' AND iu = 'I1' AND telephone = '' AND etat = 'ok'"), 1);
  EXPECT_EQ(nombre("coiffeurs", "nom = 'Lina' AND status = '0' AND telephone = '05' AND etat = 'no'"), 1);
  EXPECT_EQ(nombre("coiffeurs", "nom = 'Neuve' AND etat = 'ok'"), 1);
  EXPECT_EQ(nombre("coiffeurs", "nom = 'Apres'"), 0);

  // This answer holds Apres alone. Rows it doesn't mention are kept, so the three on the list
  // become four.
  salon_essai::repondre(serveurEssai(), "coiffeurs",
                        {QJsonObject{{"nom", "Apres"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}}});
  attendre(e->_importerCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Coiffeurs importés avec succès!");
  EXPECT_EQ(e->coiffeurs().size(), 4);

  const QString chemin = "/meruva/mob/recuperer_coiffeurs.php";
  serveurEssai().setComportement(chemin, {0, 500, "panne"});
  attendre(e->_importerCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Erreur serveur : 500.");
  serveurEssai().setComportement(
      chemin, {0, 200, R"({"status":"error","message":"Compte inconnu"})", "application/json"});
  attendre(e->_importerCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Compte inconnu");
  // A success without data counts as a failure with its own notice, not as an empty list.
  serveurEssai().setComportement(chemin, {0, 200, R"({"status":"success"})", "application/json"});
  attendre(e->_importerCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Aucune donnée reçue");
  {
    DelaiDepasse pendu(serveurEssai(), chemin);  // 20 s become 200 ms
    attendre(e->_importerCoiffeurs());
  }
  EXPECT_EQ(Avis::dernier(),
            "Erreur lors de la synchronisation : Exception: Délai d'attente de la requête dépassé");
  EXPECT_FALSE(e->occupe());

  // The screen is already open when the firm is blanked, so the fetch reads it again at each call
  // and refuses to run without it.
  PreferencesStore::instance().setString("idm", "");
  attendre(e->_importerCoiffeurs());
  EXPECT_EQ(Avis::dernier(), "Erreur : ID utilisateur manquant !");
}

}  // namespace coiffeursTest
