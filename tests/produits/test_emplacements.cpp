/*
 * Drives the storage-location page as a person would and checks each action in four places: the
 * message shown, the page's list, the local table and the rows of a test server. The fixture's
 * helpers watch a completion signal, start the action, wait, then give back the last message, so a
 * test can compare everything once they return. Local mode writes first and pushes afterwards,
 * while online-only mode goes through the server and leaves the local table empty. Preferences,
 * clock, delay factor and theme outlive a page, so they are set before the step that reads them
 * and put back afterwards.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>

#include "captures_produits.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "produits/emplacement_page.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"

namespace {

class Emplacements : public TestServeurEssai {
 protected:
  // The parent's setup runs first, then the local base is opened. The account F1 and branch S1 are
  // written before any page exists; a test that needs another identity changes them before calling
  // ouvrir().
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), QStringLiteral("F1"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
  }
  // A test that shortens the delays may stop halfway, so the factor is put back here as well; left
  // at 0.01 it would make later tests time out.
  void TearDown() override {
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }

  // Gives a new page owned by the caller. Two pages may live at once on the same local base, which
  // lets a test take captures on one and go on with the other.
  std::unique_ptr<EmplacementPage> ouvrir() { return ecranPret<EmplacementPage>(700, 640); }

  // Keeps the page's own order and exact case, so comparisons with a list check the sorting too.
  static QStringList codes(const EmplacementPage& e) {
    QStringList c;
    for (const Row& r : e.emplacements()) c << r.value(QStringLiteral("code")).toString();
    return c;
  }

  // Through the sheet, as a person does; gives the last toast or snack bar shown.
  static QString ajouter(EmplacementPage& e, const QString& code) {
    e.findChild<QPushButton*>(QStringLiteral("ajouterEmplacement"))->click();
    QDialog* f = e.feuilleAjout();
    EXPECT_NE(f, nullptr);
    // A fatal assertion cannot be used in a function that returns a value; this exit avoids using
    // a null sheet after the failure is recorded.
    if (!f) return {};
    // Connected before the click, because a refusal such as a blank code may finish during the
    // click itself and its signal would be missed.
    QSignalSpy fin(&e, &EmplacementPage::operationTerminee);
    f->findChild<QLineEdit*>(QStringLiteral("codeEmplacementChamp"))->setText(code);
    f->findChild<QPushButton*>(QStringLiteral("validerEmplacement"))->click();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 40000));
    // Lets queued events run before the message is read. The outcome of the push is shown apart,
    // in BarreMessage, and callers read it there.
    epuiserEvenements();
    return Avis::dernier();
  }

  // Looks for the visible card whose label is exactly the code, clicks its delete button and waits
  // for the end of the operation.
  static void supprimer(EmplacementPage& e, const QString& code) {
    for (auto* c : e.findChildren<QFrame*>(QStringLiteral("carteEmplacement"))) {
      if (!c->isVisible() || c->findChild<QLabel*>(QStringLiteral("codeEmplacement"))->text() != code)
        continue;
      QSignalSpy fin(&e, &EmplacementPage::operationTerminee);
      c->findChild<QToolButton*>(QStringLiteral("supprimerEmplacement"))->click();
      EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
      epuiserEvenements();
      // Leaves the loop at once: the list holds raw pointers to cards, which the page may have
      // rebuilt after the deletion.
      return;
    }
    // Without this, a missing card would let the helper return as though the deletion had been
    // done.
    ADD_FAILURE() << "pas de carte " << code.toStdString();
  }

  // Starts the push directly rather than through a button. The loading flag must be down at the
  // end, after a failure as well as a success.
  static QString exporter(EmplacementPage& e) {
    QSignalSpy fin(&e, &EmplacementPage::envoiTermine);
    lancerTache(e.envoiEmplacements(), QStringLiteral("export"));
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 40000));
    EXPECT_FALSE(e.enChargement());
    return BarreMessage::dernier();
  }

  // Same pattern as exporter() for the fetch. When the account is missing the message goes to Avis
  // instead, so that caller ignores the value returned here.
  static QString importer(EmplacementPage& e) {
    QSignalSpy fin(&e, &EmplacementPage::importTermine);
    lancerTache(e.recevoirEmplacements(), QStringLiteral("import"));
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 40000));
    epuiserEvenements();
    EXPECT_FALSE(e.enChargement());
    return BarreMessage::dernier();
  }

  // Reads the table without filtering on status or branch, so deleted rows are included. Ordering
  // by id gives insertion order, which the tests rely on when they index the rows.
  static Rows locales() {
    return DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT code, status, iu FROM emplacement_produits WHERE idm = 'F1' ORDER BY id"));
  }

  // The server keeps each row as JSON, hence the extraction of code and status. Deleted rows are
  // included, in rowid order.
  Rows surServeur() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      return b.rawQuery(QStringLiteral(
          "SELECT json_extract(donnees, '$.code') AS code, json_extract(donnees, '$.status') AS "
          "status, iu FROM auto_sync_lignes WHERE tbl = 'emplacement_produits' ORDER BY rowid"));
    });
  }
};

TEST_F(Emplacements, AjoutsLocauxEnvoyesEtSuppressionSansQuestion) {
  auto e = ouvrir();
  EXPECT_TRUE(e->findChild<QWidget*>(QStringLiteral("videEmplacements"))->isVisible());
  struct Cas {
    QString code, message;
    bool ferme;
  };
  // The cases build on each other: two spaces trim to nothing and are refused; " R1 " is stored as
  // "R1", so the next "R1" is a duplicate; "r1" differs by case and is accepted.
  const Cas cas[] = {
      {QStringLiteral("  "), QStringLiteral("Veuillez entrer un code"), false},
      {QStringLiteral(" R1 "), QStringLiteral("Emplacement ajouté avec succès"), true},
      {QStringLiteral("R1"), QStringLiteral("Erreur: Exception: Cet emplacement existe déjà"), false},
      {QStringLiteral("r1"), QStringLiteral("Emplacement ajouté avec succès"), true},
      {QStringLiteral("DEPOT"), QStringLiteral("Emplacement ajouté avec succès"), true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.code.toStdString());
    EXPECT_EQ(ajouter(*e, c.code), c.message);
    // The sheet may be gone or merely hidden after a success; both give false here. A refusal must
    // leave it visible, and the next line then closes it for the following case.
    EXPECT_EQ(e->feuilleAjout() && e->feuilleAjout()->isVisible(), !c.ferme);
    if (e->feuilleAjout()) e->feuilleAjout()->reject();
  }
  EXPECT_EQ(codes(*e), (QStringList{QStringLiteral("R1"), QStringLiteral("r1"), QStringLiteral("DEPOT")}));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Emplacements synchronisés en ligne avec succès !"));
  // Each local add sends the whole list.
  EXPECT_EQ(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/sync_emplacements.php")).size(), 3);
  // Three pushes carried one, two, then three rows, yet the server holds three: a row sent again
  // updates its own line instead of adding one.
  EXPECT_EQ(surServeur().size(), 3);

  // Clock-built keys stay apart within one millisecond.
  horloge::fixer(QDateTime::currentDateTime());
  EXPECT_EQ(ajouter(*e, QStringLiteral("A")), QStringLiteral("Emplacement ajouté avec succès"));
  EXPECT_EQ(ajouter(*e, QStringLiteral("B")), QStringLiteral("Emplacement ajouté avec succès"));
  horloge::reinitialiser();
  const Rows lignes = locales();
  // Thirteen digits, then four letters or digits. With the clock fixed, A and B can differ by the
  // last four characters alone. They are rows 3 and 4, after R1, r1 and DEPOT.
  const QRegularExpression forme(QStringLiteral("^\\d{13}[A-Za-z0-9]{4}$"));
  for (const Row& l : lignes) EXPECT_TRUE(forme.match(l.value(QStringLiteral("iu")).toString()).hasMatch());
  EXPECT_NE(lignes[3].value(QStringLiteral("iu")), lignes[4].value(QStringLiteral("iu")));

  {
    auto vue = ouvrir();  // away from the toasts of the adds
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      capturerProduits(vue.get(), QStringLiteral("emplacements"));
    }
    vue->findChild<QPushButton*>(QStringLiteral("ajouterEmplacement"))->click();
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      capturerProduits(vue->feuilleAjout(), QStringLiteral("emplacements_feuille"));
    }
    // The theme is shared by all pages, so the light one is restored before the test goes on.
    theme::appliquer(false);
    vue->feuilleAjout()->reject();
  }

  // Deleted at once; the row stays and travels, deleted, with the next list.
  const int envois =
      serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/sync_emplacements.php")).size();
  // The request count was taken just before, so an equal count afterwards shows that deleting
  // sends nothing by itself.
  supprimer(*e, QStringLiteral("R1"));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Emplacement supprimé"));
  EXPECT_EQ(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/sync_emplacements.php")).size(),
            envois);
  EXPECT_EQ(locales()[0].value(QStringLiteral("status")), QStringLiteral("1"));
  EXPECT_FALSE(codes(*e).contains(QStringLiteral("R1")));
  // A code held only by a deleted location is free again.
  EXPECT_EQ(ajouter(*e, QStringLiteral("R1")), QStringLiteral("Emplacement ajouté avec succès"));
  const QJsonArray envoyees =
      QJsonDocument::fromJson(serveurEssai()
                                  .requetesRecues(QStringLiteral("/meruva/mob/sync_emplacements.php"))
                                  .last()
                                  .valeur(QStringLiteral("emplacements"))
                                  .toUtf8())
          .array();
  // Six rows: the deleted R1, r1, DEPOT, A, B and the new R1. This check is fatal because the next
  // line indexes the array.
  ASSERT_EQ(envoyees.size(), 6);
  EXPECT_EQ(envoyees[0].toObject().value(QStringLiteral("status")).toString(), QStringLiteral("1"));
  EXPECT_EQ(serveurEssai()
                .requetesRecues(QStringLiteral("/meruva/mob/sync_emplacements.php"))
                .last()
                .valeur(QStringLiteral("id_suc")),
            QStringLiteral("S1"));
}

// Whatever the push answers, the location stays in the list and the add reports success; the push
// failure appears only in the message bar.
TEST_F(Emplacements, LEnvoiQuiEchoueGardeLEmplacement) {
  auto e = ouvrir();
  EXPECT_EQ(exporter(*e), QStringLiteral("Exception: Aucun emplacement à synchroniser !"));
  const QString chemin = QStringLiteral("/meruva/mob/sync_emplacements.php");
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    QString attendu;
  };
  // Each behaviour gives a delay, an HTTP status and a body. A refusal shows the server's own
  // message when it has one, and a general text otherwise.
  const Cas cas[] = {
      {"HTTP 500", {0, 500, QByteArrayLiteral("oups")}, QStringLiteral("Exception: Erreur serveur")},
      {"refus",
       {0, 200, QByteArrayLiteral(R"({"status":"error","message":"Quota atteint"})")},
       QStringLiteral("Quota atteint")},
      {"refus muet", {0, 200, QByteArrayLiteral(R"({"status":"error"})")}, QStringLiteral("Erreur API")},
      {"pas du JSON",
       {0, 200, QByteArrayLiteral("<html>")},
       QStringLiteral("Réponse du serveur invalide. Réessayez dans un instant ou contactez le support.")},
  };
  int n = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    serveurEssai().setComportement(chemin, c.comportement);
    // A new code for each case, E1 to E4, since a repeated one would be refused as a duplicate
    // before any push.
    const QString code = QStringLiteral("E") + QString::number(++n);
    EXPECT_EQ(ajouter(*e, code), QStringLiteral("Emplacement ajouté avec succès"));
    EXPECT_EQ(BarreMessage::dernier(), c.attendu);
    EXPECT_TRUE(codes(*e).contains(code));
  }
  serveurEssai().effacerComportements();
  serveurEssai().arreter();
  EXPECT_EQ(ajouter(*e, QStringLiteral("Hors ligne")), QStringLiteral("Emplacement ajouté avec succès"));
  // Four codes from the table plus the one added with the server stopped.
  EXPECT_EQ(codes(*e).size(), 5);
}

TEST_F(Emplacements, ImportMetAJourOuAjouteEtDitSesEchecs) {
  auto e = ouvrir();
  ajouter(*e, QStringLiteral("R1"));
  ajouter(*e, QStringLiteral("R2"));
  // R1 reached the server through the push; R2 was changed here since and waits to be sent.
  DatabaseService::instance().rawQuery(
      QStringLiteral("UPDATE emplacement_produits SET etat = CASE code WHEN 'R1' THEN 'ok' ELSE 'no' END"));
  // The server deleted R1 under another key, holds an older R2 and knows a location this device lacks.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "UPDATE auto_sync_lignes SET iu = 'SRV1', donnees = json_set(donnees, '$.status', '1') "
        "WHERE tbl = 'emplacement_produits' AND json_extract(donnees, '$.code') = 'R1'"));
    b.execute(
        QStringLiteral("UPDATE auto_sync_lignes SET donnees = json_set(donnees, '$.status', '1') "
                       "WHERE tbl = 'emplacement_produits' AND json_extract(donnees, '$.code') = 'R2'"));
    // R3 belongs to this branch and must arrive; X belongs to S2 and must not appear after the
    // import.
    b.execute(
        QStringLiteral("INSERT INTO emplacements_essai (idm, id_suc, code, iu, status) VALUES ('F1', 'S1', "
                       "'R3', 'SRV3', '0')"));
    b.execute(
        QStringLiteral("INSERT INTO emplacements_essai (idm, id_suc, code, iu, status) VALUES ('F1', 'S2', "
                       "'X', 'SRVX', '0')"));
  });
  const QString iuR2 = locales()[1].value(QStringLiteral("iu")).toString();
  EXPECT_EQ(importer(*e), QStringLiteral("Emplacements importés avec succès!"));
  EXPECT_EQ(codes(*e), (QStringList{QStringLiteral("R2"), QStringLiteral("R3")}));
  // R1 was matched by code, since its key differed: the same row takes the server's status and
  // key. R2 was waiting to be sent, so its local status 0 wins over the server's 1 and its key is
  // unchanged.
  EXPECT_EQ(locales(), (Rows{{{QStringLiteral("code"), QStringLiteral("R1")},
                              {QStringLiteral("status"), QStringLiteral("1")},
                              {QStringLiteral("iu"), QStringLiteral("SRV1")}},
                             {{QStringLiteral("code"), QStringLiteral("R2")},
                              {QStringLiteral("status"), QStringLiteral("0")},
                              {QStringLiteral("iu"), iuR2}},
                             {{QStringLiteral("code"), QStringLiteral("R3")},
                              {QStringLiteral("status"), QStringLiteral("0")},
                              {QStringLiteral("iu"), QStringLiteral("SRV3")}}}));
  // Only the row changed here waits to be sent: what the fetch wrote is as on the server.
  QStringList etats;
  for (const Row& l : DatabaseService::instance().rawQuery(
           QStringLiteral("SELECT etat FROM emplacement_produits WHERE idm = 'F1' ORDER BY id")))
    etats << l.value(QStringLiteral("etat")).toString();
  EXPECT_EQ(etats, (QStringList{QStringLiteral("ok"), QStringLiteral("no"), QStringLiteral("ok")}));

  const QString chemin = QStringLiteral("/meruva/mob/recuperer_emplacements.php");
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    QString attendu;
  };
  // With the factor at 0.01, the 20 s limit becomes 200 ms, well under the 5000 ms the server
  // waits, so the first case must time out.
  const Cas cas[] = {
      {"sans réponse",
       {5000, 0, {}},
       QStringLiteral("Erreur lors de la synchronisation : Délai d'attente de la requête dépassé")},
      {"HTTP 500", {0, 500, QByteArrayLiteral("oups")}, QStringLiteral("Erreur serveur : 500.")},
      {"refus",
       {0, 200, QByteArrayLiteral(R"({"status":"error","message":"Succursale inconnue"})")},
       QStringLiteral("Succursale inconnue")},
      {"pas du JSON",
       {0, 200, QByteArrayLiteral("<html>")},
       QStringLiteral("Erreur lors de la synchronisation : Réponse du serveur invalide. Réessayez dans un "
                      "instant ou contactez le support.")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Only the hang needs the 20 s limit shortened; the answers keep it whole, so a busy machine
    // cannot turn them into time-outs.
    horloge::setFacteurDelais(c.comportement.delaiMs > 0 ? 0.01 : 1.0);
    serveurEssai().setComportement(chemin, c.comportement);
    EXPECT_EQ(importer(*e), c.attendu);
    EXPECT_EQ(codes(*e), (QStringList{QStringLiteral("R2"), QStringLiteral("R3")}));
  }
  serveurEssai().effacerComportements();
  horloge::setFacteurDelais(1.0);

  // Earlier imports called this same address; forgetting them makes the final empty check concern
  // this last call alone.
  serveurEssai().oublierRequetes();
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  importer(*e);
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Erreur : ID utilisateur manquant !"));
  EXPECT_TRUE(serveurEssai().requetesRecues(chemin).isEmpty());
}

TEST_F(Emplacements, SansSuccursaleRienNeSAfficheNiNeSAjoute) {
  PreferencesStore::instance().remove(QStringLiteral("idsuc"));
  // A row with an empty branch is planted on purpose: a missing branch must show nothing, rather
  // than match the empty value.
  DatabaseService::instance().execute(QStringLiteral(
      "INSERT INTO emplacement_produits (code, idm, id_suc, iu, status) VALUES ('R1', 'F1', '', '1', '0')"));
  auto e = ouvrir();
  EXPECT_TRUE(e->emplacements().isEmpty());
  EXPECT_TRUE(e->findChild<QWidget*>(QStringLiteral("videEmplacements"))->isVisible());
  e->findChild<QPushButton*>(QStringLiteral("ajouterEmplacementVide"))->click();
  ASSERT_NE(e->feuilleAjout(), nullptr);
  EXPECT_EQ(ajouter(*e, QStringLiteral("R2")), QStringLiteral("Identifiants manquants"));
  EXPECT_TRUE(e->feuilleAjout()->isVisible());
  e->feuilleAjout()->reject();
  // The planted row is still the only one, so the refused add wrote nothing.
  EXPECT_EQ(locales().size(), 1);
}

TEST_F(Emplacements, EnLigneSeulementToutPasseParLeServeur) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  auto e = ouvrir();
  EXPECT_TRUE(e->emplacements().isEmpty());
  EXPECT_EQ(ajouter(*e, QStringLiteral("R1")), QStringLiteral("Emplacement ajouté avec succès"));
  EXPECT_EQ(ajouter(*e, QStringLiteral("R1")),
            QStringLiteral("Erreur: Exception: Cet emplacement existe déjà"));
  e->feuilleAjout()->reject();
  EXPECT_EQ(ajouter(*e, QStringLiteral("r1")), QStringLiteral("Emplacement ajouté avec succès"));
  EXPECT_EQ(codes(*e), (QStringList{QStringLiteral("R1"), QStringLiteral("r1")}));
  supprimer(*e, QStringLiteral("R1"));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Emplacement supprimé"));
  EXPECT_EQ(codes(*e), QStringList{QStringLiteral("r1")});
  // R1 was added first, so it is row 0; the server keeps it, marked as deleted.
  EXPECT_EQ(surServeur()[0].value(QStringLiteral("status")), QStringLiteral("1"));
  EXPECT_TRUE(locales().isEmpty());
  // The address used for pushing whole lists is never called in this mode.
  EXPECT_EQ(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/sync_emplacements.php")).size(), 0);

  const QString chemin = QStringLiteral("/meruva/mob/api_emplacement.php");
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    QString attendu;
  };
  const Cas cas[] = {
      {"refus muet",
       {0, 200, QByteArrayLiteral(R"({"status":"error"})")},
       QStringLiteral("Erreur: Exception: Erreur API")},
      {"HTTP 500", {0, 500, QByteArrayLiteral("oups")}, QStringLiteral("Erreur: Exception: HTTP 500")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    serveurEssai().setComportement(chemin, c.comportement);
    EXPECT_EQ(ajouter(*e, QStringLiteral("R9")), c.attendu);
    EXPECT_TRUE(e->feuilleAjout()->isVisible());
    e->feuilleAjout()->reject();
    // The load only logs: the grid keeps its rows.
    EXPECT_EQ(codes(*e), QStringList{QStringLiteral("r1")});
  }
  serveurEssai().effacerComportements();
  serveurEssai().arreter();
  // A page opened with the server stopped starts empty: r1 was never stored locally, so there is
  // nothing to fall back on.
  e = ouvrir();
  EXPECT_TRUE(e->emplacements().isEmpty());
  EXPECT_EQ(ajouter(*e, QStringLiteral("R9")),
            QStringLiteral("Erreur: Pas de connexion au serveur. Vérifiez votre connexion internet, puis "
                           "réessayez."));
  e->feuilleAjout()->reject();
}

}  // namespace
