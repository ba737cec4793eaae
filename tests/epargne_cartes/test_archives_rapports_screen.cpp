/*
 * Tests the archived-cards sheet, the sheet of one archived card's operations and the report menu,
 * driving them through the members screen as a user would. A helper sells, fills and pays out a
 * card, which is what puts it in the archives. The reads are asynchronous, so the tests wait for a
 * signal, a flag or a named dialog before they check labels and rows. Errors and refusals are read
 * from the last message in BarreMessage. Rights come from preferences, and server failures from
 * answers prepared after the fixture goes online.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/chemins.h"
#include "ecrans_fixture.h"
#include "secteurs/epargne_cartes/feuille_cartes_archivees.h"
#include "secteurs/epargne_cartes/membres_epargne_carte_screen.h"

class ArchivesEcrans : public EpargneEcrans {
 protected:
  void SetUp() override {
    EpargneEcrans::SetUp();
    // A fatal assertion in the base SetUp leaves that function but not this one, so without this
    // check the rest would run on a fixture that is half built.
    if (HasFatalFailure()) return;
    chemins::setDossierDocuments(dossier() + QStringLiteral("/documents"));
  }
  // A card sold for 50 at a stake of 100, filled by 5 boxes and paid out by 400.
  QString cartePayee(const QString& nom, const QString& date = QStringLiteral("2025-03-07")) {
    const QString m = membre(nom);
    const QString c = carte(m, 100, "FC", 50, "FC");
    depot(c, 5, 100);
    // 400 is the whole balance: 5 boxes of 100 make 500, less the first stake of 100 kept as the
    // fee. The date given to the helper dates this payout, not the deposit.
    attendre(service().addRetrait(date, "FC", c, m, nom + " Jean", 100, 400));
    return c;
  }
  template <typename A>
  static void lire(FeuilleCartesArchivees* f, A&& action) {
    // The spy is set before the action, since a signal emitted during it would be missed. Waiting
    // on loading alone could end before the read had begun.
    QSignalSpy fin(f, &FeuilleCartesArchivees::chargementTermine);
    action();
    attendreQue([&] { return fin.count() > 0 && !f->loading(); });
  }
  static QString plat(QString t) { return t.replace(QChar(0x202F), ' '); }
};

TEST_F(ArchivesEcrans, TitreRechercheSurEntreeEtPeriode) {
  cartePayee(QStringLiteral("Mukendi"), "2025-03-05");
  cartePayee(QStringLiteral("Zola"), "2025-02-10");
  carte(membre(QStringLiteral("Kabongo")));  // still active: not listed
  auto* e = montrer<MembresEpargneCarteScreen>();
  FeuilleCartesArchivees* f = e->_showCartesArchivees();
  ASSERT_TRUE(f);
  auto* titre = enfant<QLabel>(f, "titreArchives");
  EXPECT_EQ(titre->text(), "Cartes archivées");  // no count while reading
  attendreQue([f] { return !f->loading(); });
  EXPECT_EQ(titre->text(), "Cartes archivées (2)");
  EXPECT_EQ(f->rows().first().value("date_retrait").toString(), "2025-03-05");  // latest first
  auto* tuile = enfant<QWidget>(f, "tuileArchivee");
  EXPECT_EQ(plat(enfant<QLabel>(tuile, "sousTitreArchive")->text()),
            "Carte n° C-01 · Mise 100,00\u00a0FC\nMars 2025 · Retirée le 2025-03-05");
  EXPECT_EQ(enfant<QPushButton>(f, "boutonPeriodeRetrait")->text(), "🗓  Période du retrait : toutes");
  EXPECT_TRUE(enfant<QWidget>(f, "effacerPeriode")->isHidden());
  capturer(QStringLiteral("cartes_archivees"), f);

  // Typing alone reads nothing; Enter does.
  auto* recherche = enfant<QLineEdit>(f, "rechercheArchives");
  QTest::keyClicks(recherche, "zol");
  laisserPasserTempsReel(50);  // a read, were typing to start one, would land meanwhile
  EXPECT_EQ(f->rows().size(), 2);
  lire(f, [&] { QTest::keyClick(recherche, Qt::Key_Return); });
  ASSERT_EQ(f->rows().size(), 1);
  EXPECT_EQ(f->rows().first().value("membre").toString(), "Zola Jean");

  // Mukendi was paid out in March but does not match "zol", and Zola matches but was paid out on
  // 10 February, so the list is empty only if the period and the search are applied together.
  lire(f, [&] { f->setPeriode(QDate(2025, 3, 1), QDate(2025, 3, 31)); });
  EXPECT_TRUE(f->rows().isEmpty());  // both filters apply
  EXPECT_TRUE(enfant<QLabel>(f, "aucuneCarteArchivee")->isVisible());
  EXPECT_EQ(enfant<QPushButton>(f, "boutonPeriodeRetrait")->text(), "🗓  2025-03-01 → 2025-03-31");
  EXPECT_FALSE(enfant<QWidget>(f, "effacerPeriode")->isHidden());
  // Clearing the period reads again and keeps the search, so Zola comes back alone.
  lire(f, [&] { cliquer(f, "effacerPeriode"); });
  EXPECT_EQ(recherche->text(), "zol");
  EXPECT_EQ(f->rows().size(), 1);
  EXPECT_FALSE(f->du().isValid());

  enLigne(true);
  // The HTTP status is a success, so the failure comes from the body, which is not JSON.
  comportement(200, "<html>panne</html>");
  lire(f, [&] { cliquer(f, "boutonRechercheArchives"); });
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur : Réponse non-JSON: "))
      << BarreMessage::dernier().toStdString();
  EXPECT_EQ(f->rows().size(), 1);  // the previous list stays
  EXPECT_EQ(titre->text(), "Cartes archivées (1)");
}

TEST_F(ArchivesEcrans, TransactionsSommesEtCarnet) {
  const QString c = cartePayee(QStringLiteral("Mukendi"));
  auto* e = montrer<MembresEpargneCarteScreen>();
  Row carte = attendre(service().getCartesArchivees({}, {}, {})).first();
  FeuilleTransactionsArchivee* t = e->_showTransactionsCarteArchivee(carte);
  attendreQue([t] { return !t->loading(); });
  // Fees add up the 50 paid for the card and the 100 kept from the first deposit, which gives 150.
  QStringList puces;
  for (QLabel* l : t->findChildren<QLabel*>("miniTotal")) puces << plat(l->text());
  EXPECT_EQ(puces,
            (QStringList{"Dépôts : 500,00\u00a0FC", "Retraits : 400,00\u00a0FC", "Frais : 150,00\u00a0FC"}));
  QStringList sous;
  for (QLabel* l : t->findChildren<QLabel*>("sousTitreOperationArchivee")) sous << l->text();
  // One card leaves four operations: the sale, the deposit, the fee and the payout. The boxes
  // belong to the deposit line.
  ASSERT_EQ(sous.size(), 4);
  EXPECT_TRUE(sous[1].endsWith(" · 5 case(s)")) << sous[1].toStdString();
  EXPECT_FALSE(sous[3].contains("case"));
  capturer(QStringLiteral("transactions_archivee"), t);
  t->close();

  // Nobody named and nothing read: "Membre inconnu", no fee chip, no operation.
  Row inconnue{{"iu", "X"}, {"numero", "9"}, {"devise", "FC"}, {"mise", 10}};
  t = e->_showTransactionsCarteArchivee(inconnue);
  attendreQue([t] { return !t->loading(); });
  EXPECT_EQ(enfant<QLabel>(t, "membreTransactions")->text(), "Membre inconnu");
  EXPECT_EQ(t->findChildren<QLabel*>("miniTotal").size(), 2);
  EXPECT_TRUE(enfant<QLabel>(t, "aucuneOperationArchivee"));
  t->close();

  // In the file name ".." becomes "." and "/" becomes "_", so "../x" ends up as "._x". Just this
  // copy of the row is changed, not the stored card.
  carte["numero"] = "../x";
  // Launched and not awaited, because the test has to click in the dialog that the task opens.
  lancerTache(e->_genCarnetArchive(carte), "test");
  QDialog* d = attendreDialogue(QStringLiteral("RapportGenere"));
  ASSERT_TRUE(d);
  EXPECT_EQ(dialogue(QStringLiteral("attenteGeneration")), nullptr);
  cliquer(d, "sauvegarder");
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "LirePDF"; }));
  nav->back();
  QStringList copies = QDir(chemins::dossierDocuments(QStringLiteral("Quovane"))).entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  // The card number is cleaned as the live passbook's is: nothing above the documents folder.
  EXPECT_TRUE(copies.first().startsWith("carte_archivee_._x_")) << copies.first().toStdString();
  EXPECT_EQ(attendre(service().getOperationsCarte(c)).size(), 4);

  pref("ec_archives", "non");
  EpargnePermissions::charger(PreferencesStore::instance());
  EXPECT_EQ(e->_showCartesArchivees(), nullptr);
  EXPECT_EQ(
      BarreMessage::dernier(),
      "Vous n'êtes pas autorisé à consulter les cartes archivées. Demandez l'accès à votre administrateur.");
}

TEST_F(ArchivesEcrans, MenuDesRapportsAgentEtPeriode) {
  cartePayee(QStringLiteral("Mukendi"));
  auto* e = montrer<MembresEpargneCarteScreen>();
  EXPECT_FALSE(enfant<QWidget>(e, "boutonRapports")->isHidden());
  EXPECT_FALSE(enfant<QWidget>(e, "boutonPlus")->isHidden());
  // The caller owns the menu, so the texts are copied before it is deleted.
  QMenu* plus = e->menuPlus();
  QStringList entrees;
  for (QAction* a : plus->actions()) entrees << a->text();
  delete plus;
  EXPECT_EQ(entrees, (QStringList{"Historique des opérations", "Cartes archivées"}));

  QDialog* menu = e->_showRapportsMenu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(enfant<QWidget>(menu, "rapportDepots"));
  EXPECT_FALSE(enfant<QWidget>(menu, "rapportAgent"));  // a cashier, whatever his rights
  menu->close();
  epuiserEvenements();

  pref("role", "admin");
  EpargnePermissions::charger(PreferencesStore::instance());
  e = montrer<MembresEpargneCarteScreen>();
  menu = e->_showRapportsMenu();
  ASSERT_TRUE(enfant<QWidget>(menu, "rapportAgent"));
  capturer(QStringLiteral("menu_rapports"), menu);
  cliquer(menu, "rapportAgent");
  QDialog* choix = attendreDialogue(QStringLiteral("dialogueChoixAgent"));
  ASSERT_TRUE(choix);
  QStringList agents;
  for (QPushButton* b : choix->findChildren<QPushButton*>("agent")) agents << b->text();
  // The card's four operations give a single button: an agent is listed once.
  EXPECT_EQ(agents, QStringList{"agent@exemple.cd"});
  choix->findChildren<QPushButton*>("agent").first()->click();
  QDialog* periode = attendreDialogue(QStringLiteral("dialoguePeriode"));
  ASSERT_TRUE(periode);
  cliquer(periode, "validerPeriode");
  QDialog* actions = attendreDialogue(QStringLiteral("RapportGenere"));
  ASSERT_TRUE(actions);
  actions->reject();
  epuiserEvenements();

  // A failed read: the waiting dialog goes, the error shows, no actions.
  enLigne(true);
  comportement(500, "{}");
  lancerTache(e->_rapportSituation(), "test");
  periode = attendreDialogue(QStringLiteral("dialoguePeriode"));
  ASSERT_TRUE(periode);
  cliquer(periode, "validerPeriode");
  attendreQue([] { return BarreMessage::dernier() == "Erreur : HTTP 500"; });
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : HTTP 500");
  EXPECT_EQ(dialogue(QStringLiteral("attenteGeneration")), nullptr);
  EXPECT_EQ(dialogue(QStringLiteral("RapportGenere")), nullptr);

  // Nobody recorded anything: orange message, no choice.
  serveurEssai().effacerComportements();
  comportement(200, R"({"success":true,"data":[]})");
  // Awaited directly: with no agent to choose, no dialog holds the task open.
  attendre(e->_rapportAgent());
  EXPECT_EQ(BarreMessage::dernier(), "Aucune opération à attribuer.");
  EXPECT_EQ(dialogue(QStringLiteral("dialogueChoixAgent")), nullptr);
}
