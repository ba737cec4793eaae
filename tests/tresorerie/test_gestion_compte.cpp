/*
 * Tests the treasury accounts screen: merging of duplicate accounts at opening, the migration of
 * their table, adding and removing, and the exchange with the server. The tests write rows
 * straight into compte_tresorerie, open the screen, and compare the table or the last notice
 * afterwards. A row's status tells live (0) from removed (1), and etat tells whether it was
 * already sent ('ok') or not ('no'); together they decide which side wins when the accounts are
 * synchronised.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "tresorerie/gestion_compte_screen.h"
#include "tresorerie/payment_mode_service.h"
#include "tresorerie_fixture.h"
#include "ui/avis.h"

namespace {

const QString kEnvoi = QString::fromLatin1(GestionCompteScreen::kCheminEnvoi);

class GestionCompteTest : public TresoTest {
 protected:
  // Waits for the startup task, so the screen's first pass over the accounts is over when this
  // returns. The caller owns the screen.
  std::unique_ptr<GestionCompteScreen> ouvrir() {
    auto e = std::make_unique<GestionCompteScreen>();
    e->resize(800, 600);
    attendre(e->demarrage());
    return e;
  }
  // Reads the table and not the screen, as "name:status" in order of id, so removed rows appear
  // too: a removed MPESA gives "MPESA:1".
  static QStringList noms(const QString& idm = "M1") {
    QStringList r;
    for (const Row& l :
         base().rawQuery("SELECT compte, status FROM compte_tresorerie WHERE idm = ? ORDER BY id", {idm}))
      r << l.value("compte").toString() + ":" + l.value("status").toString();
    return r;
  }
  // Returns the id of the new row, which lets a test tell apart rows that have the same name.
  static qint64 compte(const QString& nom, int status, const QString& idm = "M1") {
    return base().insert("compte_tresorerie", {{"compte", nom}, {"idm", idm}, {"status", status}});
  }
  // Waits until a visible top-level dialog has this name, and gives null if none shows up in time.
  // Testing visibility skips a dialog that was closed but not yet destroyed.
  static QDialog* dialogue(const QString& nom) {
    QDialog* d = nullptr;
    attendreQue([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nom && w->isVisible()) d = qobject_cast<QDialog*>(w);
      return d != nullptr;
    });
    return d;
  }
};

TEST_F(GestionCompteTest, DuplicatesKeepTheOldestLiveRow) {
  // Starts from an empty table, so that the rows compared are just the ones added below.
  base().execute("DELETE FROM compte_tresorerie");
  const qint64 premier = compte("Cash", 0);
  compte("Cash", 0);
  compte("Cash", 0);
  compte("MPESA", 1);  // removed, older
  // Being live counts before being old: this row must survive although the removed MPESA has a
  // lower id.
  const qint64 vivant = compte("MPESA", 0);
  compte("Cash", 0, "M2");  // another firm's twin stays
  // Opening the screen is what merges the duplicates: M1 goes from five rows to two.
  auto e = ouvrir();
  EXPECT_EQ(noms(), QStringList({"Cash:0", "MPESA:0"}));
  EXPECT_EQ(
      base().rawQuery("SELECT id FROM compte_tresorerie WHERE idm = 'M1' ORDER BY id").first().value("id"),
      premier);
  EXPECT_EQ(base().rawQuery("SELECT id FROM compte_tresorerie WHERE compte = 'MPESA'").first().value("id"),
            vivant);
  EXPECT_EQ(noms("M2"), QStringList({"Cash:0"}));
}

TEST_F(GestionCompteTest, SchemaRebuildsAUniqueTableOnceKeepingIdsAndStatuses) {
  semis(base()).execute("DROP TABLE compte_tresorerie");
  semis(base()).execute(
      "CREATE TABLE compte_tresorerie (id INTEGER PRIMARY KEY AUTOINCREMENT, compte TEXT UNIQUE, "
      "idm TEXT, status INTEGER DEFAULT 0, extra TEXT)");
  // The ids 7 and 9 leave gaps, so a rebuild that numbered the rows afresh would be noticed.
  base().execute(
      "INSERT INTO compte_tresorerie (id, compte, idm, status) VALUES (7, 'Cash', 'M1', 0), "
      "(9, 'Vieux', 'M1', 1)");
  etapeSeule(MigrationV122(), *attendre(base().database()), PreferencesStore::instance());
  // Reads the table's definition as SQLite keeps it, anew at each call, so it can be compared
  // before and after a step.
  const auto sql = [] {
    return base()
        .rawQuery("SELECT sql FROM sqlite_master WHERE name = 'compte_tresorerie'")
        .first()
        .value("sql")
        .toString();
  };
  EXPECT_FALSE(sql().toUpper().contains("UNIQUE"));
  EXPECT_FALSE(sql().contains("extra"));
  const Rows rows = base().rawQuery("SELECT id, compte, status FROM compte_tresorerie ORDER BY id");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].value("id").toInt(), 7);
  EXPECT_EQ(rows[1].value("id").toInt(), 9);
  EXPECT_EQ(rows[1].value("status").toInt(), 1);
  // Two accounts of one name can now live side by side; a second opening changes nothing.
  compte("Cash", 1, "M9");
  const QString avant = sql();
  etapeSeule(MigrationV122(), *attendre(base().database()), PreferencesStore::instance());
  EXPECT_EQ(sql(), avant);
}

TEST_F(GestionCompteTest, OnlineTouchesNothingLocal) {
  enLigne(true);
  base().execute("DELETE FROM compte_tresorerie");
  compte("Cash", 0);
  compte("Cash", 0);
  // Offline, opening would merge these two rows; online, both must remain.
  auto e = ouvrir();
  EXPECT_EQ(noms(), QStringList({"Cash:0", "Cash:0"}));
  auto* menu = e->findChild<QMenu*>("menuActionsComptes");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().first()->text(), "Rapport de Tresorerie");
  // Only the end of the label is compared, which leaves the number of accounts out of the check.
  EXPECT_TRUE(e->findChild<QLabel*>("nombreComptes")->text().endsWith(" comptes · toute l'entreprise"));
}

TEST_F(GestionCompteTest, AddAndRemoveMessagesAndProtectedDefaults) {
  base().execute("DELETE FROM compte_tresorerie");
  attendre(PaymentModeService::instance().seedDefaults(QString("M1")));
  compte("Caisse 2", 0);
  // Defaults are told by their exact name: "cash" is an ordinary account.
  base().execute("DELETE FROM compte_tresorerie WHERE compte = 'Carte bancaire'");
  compte("carte bancaire", 0);
  auto e = ouvrir();
  // A default account has an information button where an ordinary one has a delete button; the
  // account's name is part of the button's object name.
  EXPECT_NE(e->findChild<QToolButton*>("info_Cash"), nullptr);
  EXPECT_EQ(e->findChild<QToolButton*>("supprimer_Cash"), nullptr);
  EXPECT_NE(e->findChild<QToolButton*>("supprimer_carte bancaire"), nullptr);
  EXPECT_FALSE(GestionCompteScreen::estDefaut("carte bancaire"));

  const QStringList avant = noms();
  // Duplicates are found without regard to case, unlike defaults: "mpesa" is refused because MPESA
  // exists.
  attendre(e->_addCompte("mpesa"));
  EXPECT_EQ(Avis::dernier(), "Ce compte existe déjà !");
  EXPECT_EQ(noms(), avant);

  // Through the dialog: a blank name keeps it open, spaces around a name are dropped.
  e->findChild<QPushButton*>("ajouterCompte")->click();
  QDialog* d = dialogue("dialogueNouveauCompte");
  ASSERT_NE(d, nullptr);
  d->findChild<QLineEdit*>("nomCompte")->setText("   ");
  d->findChild<QPushButton*>("enregistrer")->click();
  // Lets the events of the click run first; otherwise a dialog about to close could still count as
  // visible.
  epuiserEvenements();
  EXPECT_TRUE(d->isVisible());
  d->findChild<QLineEdit*>("nomCompte")->setText("  Airtel  ");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([&] { return noms().contains("Airtel:0"); }));
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Compte créé."; }));

  e->findChild<QToolButton*>("info_Cash")->click();
  QDialog* info = dialogue("dialogueInformation");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->findChild<QLabel*>("texteInformation")->text(),
            "\"Cash\" est un compte système et ne peut pas être supprimé.");
  info->findChild<QPushButton*>("ok")->click();

  // The list is refreshed after an addition, so the button is awaited before it is used.
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QToolButton*>("supprimer_Caisse 2") != nullptr; }));
  e->findChild<QToolButton*>("supprimer_Caisse 2")->click();
  QDialog* c = dialogue("dialogueConfirmation");
  ASSERT_NE(c, nullptr);
  // Taken before the removal is confirmed, to compare with the count after it.
  const int n = int(e->comptes().size());
  c->findChild<QPushButton*>("supprimer")->click();
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Compte supprimé."; }));
  EXPECT_EQ(e->comptes().size(), n - 1);
}

TEST_F(GestionCompteTest, ExportThenImportAgainstTheStandIn) {
  auto e = ouvrir();
  // A firm without any row posts nothing.
  PreferencesStore::instance().setString("idm", "M0");
  // The firm is read when sending, not when opening: the screen was opened before idm became M0.
  attendre(e->envoiComptes());
  EXPECT_EQ(Avis::dernier(), "Erreur Exception");
  EXPECT_TRUE(serveurEssai().requetesRecues(kEnvoi).isEmpty());
  PreferencesStore::instance().setString("idm", "M1");

  // A removed account is exported as well, so that the server learns of the removal.
  compte("Ancien", 1);
  compte("Caisse B", 0);
  attendre(e->envoiComptes());
  const auto recues = serveurEssai().requetesRecues(kEnvoi);
  ASSERT_EQ(recues.size(), 1);
  EXPECT_EQ(recues.first().champ("idm"), "M1");
  EXPECT_TRUE(recues.first().champ("comptes").contains("\"compte\":\"Ancien\""));
  EXPECT_FALSE(e->chargement());

  // Locally: Cash removed and that sent, Caisse B removed and not yet sent, Ancien gone, a local-only
  // account that the server never saw. The server's copy wins only over what was sent.
  base().execute("UPDATE compte_tresorerie SET status = 1, etat = 'ok' WHERE compte = 'Cash'");
  base().execute("UPDATE compte_tresorerie SET status = 1, etat = 'no' WHERE compte = 'Caisse B'");
  base().execute("DELETE FROM compte_tresorerie WHERE compte = 'Ancien'");
  compte("Local", 0);
  // Cash was sent, so the server's live copy brings it back to 0. Caisse B has a removal still to
  // be sent, so it stays at 1. Ancien returns from the server with status 1, and Local is left
  // alone.
  attendre(e->synchroniserComptesTresorerie());
  const QStringList apres = noms();
  EXPECT_TRUE(apres.contains("Cash:0"));
  EXPECT_TRUE(apres.contains("Caisse B:1"));
  EXPECT_TRUE(apres.contains("Local:0"));
  EXPECT_EQ(
      base()
          .rawQuery("SELECT etat FROM compte_tresorerie WHERE compte IN ('Cash', 'Ancien') ORDER BY compte")
          .size(),
      2);
  // The loop would pass on an empty result, which is why the number of rows is checked first.
  for (const Row& l :
       base().rawQuery("SELECT etat FROM compte_tresorerie WHERE compte IN ('Cash', 'Ancien')"))
    EXPECT_EQ(l.value("etat").toString(), "ok");
  // Ancien was inserted again after Local, so it has the highest id and comes last.
  EXPECT_EQ(apres.last(), "Ancien:1");
  EXPECT_EQ(Avis::dernier(), "Synchronisation des comptes terminée avec succès !");

  serveurEssai().setComportement(QString::fromLatin1(GestionCompteScreen::kCheminImport), {.statut = 500});
  attendre(e->synchroniserComptesTresorerie());
  EXPECT_EQ(Avis::dernier(), "Erreur serveur");
  // A success without any account list is reported apart from a server error.
  serveurEssai().setComportement(QString::fromLatin1(GestionCompteScreen::kCheminImport),
                                 {.statut = 200, .corps = R"({"status":"success"})"});
  attendre(e->synchroniserComptesTresorerie());
  EXPECT_EQ(Avis::dernier(), "Aucune donnée de comptes à synchroniser.");
  serveurEssai().setComportement(kEnvoi,
                                 {.statut = 200, .corps = R"({"status":"error","message":"Refusé"})"});
  // A refusal does not throw out of the task: the server's own message becomes the notice.
  attendre(e->envoiComptes());
  EXPECT_EQ(Avis::dernier(), "Refusé");
}

}  // namespace
