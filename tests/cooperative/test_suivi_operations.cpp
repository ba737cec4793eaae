/*
 * Checks what follows the recording of a member's operations: sending and fetching them, the
 * history sheet with its search, reprint and deletion, and the statement of savings and loans.
 * Rows are seeded in the local tables or in the test server's base, then the functions of
 * suiviOperations are awaited directly or reached through the screen's menu. In the local table a
 * deletion is a status of "1", not a missing row, which is why the tests read status after it. A
 * withdrawal and its fee, or a loan and its interest, are separate rows that have to disappear
 * together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "cooperative_support.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/cooperative/feuilles_operations.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/operations_screen.h"
#include "secteurs/cooperative/raccordement_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/modele_lignes.h"
#include "ui/modele_lignes_brutes.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace suiviOperationsTest {

namespace so = suiviOperations;

namespace {
// Builds an operation row for the member Bora, with the caller's extra values in r taking
// precedence over the defaults. A key counts as given even when its value is empty, so
// {"iu_produit", ""} stays empty instead of becoming "PE2".
Row operation(const QString& iu, const QString& type, const QString& op, double montant,
              const QString& devise, Row r = {}) {
  for (auto [cle, valeur] :
       std::initializer_list<std::pair<const char*, QVariant>>{{"iu", iu},
                                                               {"type", type},
                                                               {"operation", op},
                                                               {"montant", montant},
                                                               {"devise", devise},
                                                               {"iu_membre", "IU-Bora"},
                                                               {"iu_produit", "PE2"},
                                                               {"nom_produit", "Epargne 2%"},
                                                               {"numero_compte", "2202405"},
                                                               {"date_operation", "2024-05-12"},
                                                               {"depose_par", "Bora P Jean"},
                                                               {"mode_paiement", "Cash"},
                                                               {"idm", "M1"},
                                                               {"id_suc", "S1"},
                                                               {"status", "0"}})
    if (!r.contains(QString::fromLatin1(cle))) r.insert(QString::fromLatin1(cle), valeur);
  return r;
}

void capturer(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("cooperative_") + nom, 120);
}
}  // namespace

// Seeds one savings product and the member Bora, then opens the operations screen for that member
// in a wider navigator.
class SuiviOperations : public TestCooperative {
 protected:
  void SetUp() override {
    TestCooperative::SetUp();
    raccorderCooperative();
    // The 2 % withdrawal rate is what the reprint test relies on: a withdrawal of 200 FC carries a
    // fee of 4.
    DatabaseService::instance().insert("produit_epargne", {{"iu", "PE2"},
                                                           {"produit", "Epargne 2%"},
                                                           {"pourcentage_retrait", 2.0},
                                                           {"idm", "M1"},
                                                           {"status", "0"}});
    semerLocal(membre("Bora"));
    _nav = ouvrirNavigateur(900, 760);
  }
  // The sheets are closed before the navigator that holds the screen behind them is deleted.
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    TestCooperative::TearDown();
  }
  static void semerOp(const Row& r) { semis(DatabaseService::instance()).insert("operations", r); }
  // Puts a row in the server's own operations table, as opposed to the rows a device has pushed,
  // which the server keeps in auto_sync_lignes.
  void semerOpServeur(const Row& r) {
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("cooperative_operations_membres", r); });
  }
  // Opens the page by its registered name with the seven arguments that the member register
  // passes, and waits for its first load. The sector is empty by default; a test gives one when
  // the wording depends on it.
  OperationsScreen* ouvrir(const QString& secteur = {}) {
    auto* e = dynamic_cast<OperationsScreen*>(_nav->push("OperationsScreen", {{"iu", "IU-Bora"},
                                                                              {"telephone", "0990"},
                                                                              {"nom", "Bora P Jean"},
                                                                              {"type_membre", "Effectif"},
                                                                              {"secteur", secteur},
                                                                              {"id_suc", "S1"},
                                                                              {"nom_succursal", "Goma"}}));
    EXPECT_NE(e, nullptr);
    attendreQue([&] { return !e->etat()->_chargement; });
    return e;
  }
  // Triggers the entry's action directly, without opening the menu on screen. The entry is matched
  // by object name, and an unknown name does nothing.
  void menu(OperationsScreen* e, const char* entree) {
    auto* m = e->findChild<QMenu*>("menuOperationsListe");
    for (QAction* a : m->actions())
      if (a->objectName() == QLatin1String(entree)) a->trigger();
  }
  Navigateur* _nav = nullptr;
};

// Sending returns an empty text on success and a message otherwise. Fetching returns a flag and a
// message with three counts, which the test follows over two receptions in a row.
TEST_F(SuiviOperations, EnvoiEtFusionDesOperations) {
  // No row: nothing posted.
  EXPECT_EQ(attendre(so::envoiOperations("IU-Bora")), "Aucune donnée à synchroniser !");
  EXPECT_TRUE(serveurEssai().requetesRecues(so::kEnvoi).isEmpty());

  semerOp(operation("C1", "Epargne", "depot", 500, "USD"));
  // Sent by the engine: the server's status may replace it.
  semerOp(operation("C2", "Epargne", "retrait", 100, "USD", {{"status", "1"}, {"etat", "ok"}}));
  // Belongs to branch S2 while the session is in S1, so it must be left out of what is sent and
  // out of the counts further down.
  semerOp(operation("C9", "Epargne", "depot", 5, "USD", {{"id_suc", "S2"}}));
  EXPECT_EQ(attendre(so::envoiOperations("IU-Bora")), "");
  const auto envoi = serveurEssai().requetesRecues(so::kEnvoi).last();
  const QJsonArray envoyees = QJsonDocument::fromJson(envoi.champ("operations").toUtf8()).array();
  ASSERT_EQ(envoyees.size(), 2);  // the other branch's row stays
  // C2 travels with its status "1": rows marked as deleted are sent too, so that the server learns
  // of the deletion.
  EXPECT_EQ(envoyees[1].toObject().value("status").toString(), "1");
  EXPECT_EQ(envoi.champ("idsuc"), "S1");

  // The server's refusal and status come back as text, only logged.
  ComportementEssai panne;
  panne.statut = 500;
  serveurEssai().setComportement(so::kEnvoi, panne);
  EXPECT_EQ(attendre(so::envoiOperations("IU-Bora")), "Erreur serveur : 500");
  serveurEssai().effacerComportements();

  // Fetching: a new row (currency and status by default), a status changed back, the others unchanged.
  Row sansDevise = operation("C3", "Epargne", "depot", 40, "");
  // The two keys are removed rather than emptied, so that the reception has to supply "USD" and
  // "0" itself.
  sansDevise.remove("devise");
  sansDevise.remove("status");
  semerOpServeur(sansDevise);
  // The server holds what the device sent as pushed rows.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // Turns C2 back to "0" in the server's copy while the device still has "1", which gives the
    // next reception one status to change.
    b.rawUpdate(
        "UPDATE auto_sync_lignes SET donnees = json_set(donnees, '$.status', '0') WHERE tbl = 'operations' "
        "AND iu = 'C2'");
  });
  so::Reception r = attendre(so::recevoirOperations("IU-Bora"));
  EXPECT_TRUE(r.ok);
  // C3 is new, C2 changes from "1" to "0" and C1 is the same on both sides. The second reception
  // below therefore finds 3 unchanged rows and nothing else.
  EXPECT_EQ(r.message, "Opérations synchronisées : 1 nouvelles, 1 status modifiés, 1 inchangées");
  // What the fetch wrote is as on the server: nothing of it to send back.
  const Rows c3 = lignesLocales("SELECT devise, status, etat FROM operations WHERE iu='C3'");
  ASSERT_EQ(c3.size(), 1);
  // The defaults are filled in on reception, and etat is "ok", the mark of a row that has nothing
  // left to send.
  EXPECT_EQ(c3[0].value("devise"), "USD");
  EXPECT_EQ(c3[0].value("status").toString(), "0");
  EXPECT_EQ(c3[0].value("etat").toString(), "ok");
  const Row c2 = lignesLocales("SELECT status, etat FROM operations WHERE iu='C2'").value(0);
  EXPECT_EQ(c2.value("status").toString(), "0");
  EXPECT_EQ(c2.value("etat").toString(), "ok");
  r = attendre(so::recevoirOperations("IU-Bora"));
  EXPECT_EQ(r.message, "Opérations synchronisées : 0 nouvelles, 0 status modifiés, 3 inchangées");

  // Two fetches at once: each row inserted once.
  semerOpServeur(operation("C4", "Epargne", "depot", 7, "FC"));
  bool fini1 = false, fini2 = false;
  // The flag is passed as a parameter and not captured. The lambda is a temporary that is gone
  // before the coroutine resumes, and its captures with it, whereas parameters are copied into the
  // coroutine's frame.
  lancerTache(
      [](bool* f) -> QCoro::Task<> {
        co_await so::recevoirOperations("IU-Bora");
        *f = true;
      }(&fini1),
      "essai");
  lancerTache(
      [](bool* f) -> QCoro::Task<> {
        co_await so::recevoirOperations("IU-Bora");
        *f = true;
      }(&fini2),
      "essai");
  ASSERT_TRUE(attendreQue([&] { return fini1 && fini2; }));
  // Both receptions may find C4 missing before either has written it, so the number of rows is
  // what shows that one insertion took place.
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM operations WHERE iu='C4'")[0].value("n").toInt(), 1);

  // The menu's "Importer" shows the counts; a missing branch is refused before any post.
  PreferencesStore::instance().setString("idsuc", "");
  r = attendre(so::recevoirOperations("IU-Bora"));
  EXPECT_EQ(r.message, "Erreur : ID utilisateur ou succursale manquant !");
}

TEST_F(SuiviOperations, HistoriqueRechercheSuppressionEtReimpression) {
  semerOp(operation("C1", "Epargne", "depot", 1234567.891, "USD", {{"date_operation", "2024-04-30"}}));
  semerOp(operation("C2", "Epargne", "retrait", 200, "FC", {{"numero_compte", "1987"}}));
  semerOp(operation("F2", "Epargne", "frais", 4, "FC", {{"numero_compte", "1987"}}));
  semerOp(operation("C3", "Credit", "octroi", 1000, "USD", {{"iu_produit", ""}}));
  semerOp(operation("I3", "Credit", "Taux interet", 100, "USD"));
  // The cards and the footer do not search the same values. "usd" and "2024-05" count in both,
  // while "retrait" and "198" find cards but add nothing to the footer: the operation's name and
  // the account number count for the cards alone.
  const struct {
    const char* recherche;
    QStringList cartes;
    int pied;
  } cas[] = {{"usd", {"I3", "C3", "C1"}, 3},
             {"retrait", {"C2"}, 0},
             {"2024-05", {"I3", "C3", "F2", "C2"}, 4},
             {"198", {"F2", "C2"}, 0},
             {"RETRAIT", {"C2"}, 0}};
  // Newest first, which fixes the indexes used below: 0 is I3, 1 is C3, 2 is F2, 3 is C2 and 4 is
  // C1.
  Rows toutes = lignesLocales("SELECT * FROM operations ORDER BY id DESC");
  for (const auto& c : cas) {
    QStringList vues;
    int pied = 0;
    // The matching functions are given a lowercase term here, which is how "RETRAIT" finds the
    // same card as "retrait".
    const QString r = QString::fromUtf8(c.recherche).toLower();
    for (const Row& l : toutes) {
      if (so::correspond(so::valeursHistorique(l), r)) vues << l.value("iu").toString();
      if (so::correspondPied(so::valeursHistorique(l), r)) ++pied;
    }
    EXPECT_EQ(vues, c.cartes) << c.recherche;
    EXPECT_EQ(pied, c.pied) << c.recherche;
  }

  OperationsScreen* e = ouvrir();
  menu(e, "Historique");
  auto* f = dynamic_cast<FeuilleHistoriqueOperations*>(fenetreOuverte("HistoriqueOperations"));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(attendreQue([&] { return f->modele()->rowCount() == 5; }));
  f->findChild<QLineEdit*>("rechercheHistorique")->setText("2024-05");
  EXPECT_EQ(f->modele()->rowCount(), 4);
  // The first figure is the member's whole history and the second what the search keeps: C1, dated
  // 30 April, is the row left out.
  EXPECT_EQ(f->pied(), "Total: 5 opération(s) | 4 résultat(s)");
  f->findChild<QLineEdit*>("rechercheHistorique")->setText("zzz");
  EXPECT_EQ(f->findChild<QLabel*>("historiqueVide")->text(), "🔍\nAucun résultat pour \"zzz\"");
  f->findChild<QPushButton*>("effacerRecherche")->click();
  EXPECT_EQ(f->modele()->rowCount(), 5);
  capturer(f, "historique");

  // Reprint of a withdrawal: its fee by today's rate; a vanished member prints the depositor or "Client".
  QVariantMap t = so::transactionReimpression(toutes[3], "Goma");
  // 2 % of 200 is 4. The fee is worked out from the product's rate, not read from the row F2.
  EXPECT_DOUBLE_EQ(t.value("frais").toDouble(), 4.0);
  EXPECT_EQ(t.value("client").toString(), "Bora P Jean");
  EXPECT_EQ(t.value("succursaleNom").toString(), "Goma");
  // With an unknown member and no depositor, neither source of a name is left, so the last resort
  // is printed.
  Row orphelin = toutes[3];
  orphelin["iu_membre"] = "IU-Parti";
  orphelin["depose_par"] = "";
  EXPECT_EQ(so::transactionReimpression(orphelin, "Goma").value("client").toString(), "Client");

  // Deleting a withdrawal takes its fee along, in one transaction; then the member's rows are sent.
  attendre(so::supprimerOperationHybride(e->etat(), toutes[3]));
  // C2 and F2 are now marked, although only C2 was given to the function.
  EXPECT_EQ(lignesLocales("SELECT iu FROM operations WHERE status='1' ORDER BY iu").size(), 2);
  EXPECT_EQ(lignesLocales("SELECT status FROM operations WHERE iu='F2'")[0].value("status").toString(), "1");
  // The loan C3 takes its interest row I3 along in the same way.
  attendre(so::supprimerOperationHybride(e->etat(), toutes[1]));
  EXPECT_EQ(lignesLocales("SELECT status FROM operations WHERE iu='I3'")[0].value("status").toString(), "1");

  // A user without the right: no button, and the deletion itself refuses.
  e->etat()->_role = "User";
  // The exception is caught by hand so that its message can be compared. Reaching ADD_FAILURE
  // means the deletion went through, and the check on C1 afterwards confirms that the refusal came
  // before any write.
  try {
    attendre(so::supprimerOperationHybride(e->etat(), toutes[4]));
    ADD_FAILURE() << "deletion by a User";
  } catch (const ErreurMeruva& ex) {
    EXPECT_EQ(ex.message(), "Seul un administrateur peut supprimer une opération");
  }
  EXPECT_EQ(lignesLocales("SELECT status FROM operations WHERE iu='C1'")[0].value("status").toString(), "0");
}

// A history the server could not give is said so, not shown as a member without operations.
TEST_F(SuiviOperations, HistoriqueEnLigneIllisibleLeDit) {
  enLigne(true);
  semerOpServeur(operation("C2", "Epargne", "retrait", 200, "FC"));
  // The screen is opened before the failure is set, so its own load succeeds and the history is
  // what meets the error.
  OperationsScreen* e = ouvrir();
  ComportementEssai panne;
  panne.statut = 500;
  panne.corps = "panne";
  serveurEssai().setComportement(operationsCooperative::kEndpoint, panne);
  menu(e, "Historique");
  auto* f = dynamic_cast<FeuilleHistoriqueOperations*>(fenetreOuverte("HistoriqueOperations"));
  ASSERT_NE(f, nullptr);
  auto* vide = f->findChild<QLabel*>("historiqueVide");
  ASSERT_TRUE(attendreQue([&] { return vide->isVisible(); }));
  EXPECT_TRUE(vide->text().startsWith("⚠️\nImpossible de charger les opérations : "))
      << vide->text().toStdString();
  EXPECT_EQ(f->modele()->rowCount(), 0);

  serveurEssai().effacerComportements();
  // Once the server answers again, reloading the same sheet is enough to replace the error with
  // the row.
  f->recharger();
  ASSERT_TRUE(attendreQue([&] { return f->modele()->rowCount() == 1; }));
}

// Online, the rows live on the server, so the list is asked for again after the deletion instead
// of looking in the local table. One call must empty a list of two rows, the withdrawal and its
// fee.
TEST_F(SuiviOperations, SuppressionEnLigneAvecSonCompagnon) {
  enLigne(true);
  semerOpServeur(operation("C2", "Epargne", "retrait", 200, "FC"));
  semerOpServeur(operation("F2", "Epargne", "frais", 4, "FC"));
  OperationsScreen* e = ouvrir();
  ModeleLignesBrutes l({});
  l.remplacer(attendre(so::getAllOperations(e->etat())));
  ASSERT_EQ(l.rowCount(), 2);
  attendre(so::supprimerOperationHybride(e->etat(), l.ligne(1)));
  EXPECT_TRUE(attendre(so::getAllOperations(e->etat())).lignes.isEmpty());
}

// Works out balances by hand from seeded accounts: two savings accounts in different currencies
// and one loan in USD.
TEST_F(SuiviOperations, SituationDuMembre) {
  auto& db = DatabaseService::instance();
  semis(db).insert("comptes_epargne", {{"iu_membre", "IU-Bora"},
                                       {"numero_compte", "2201"},
                                       {"nom_produit", "Epargne 2%"},
                                       {"devise", "USD"},
                                       {"entree", 500},
                                       {"sortie", 120},
                                       {"interet", 10},
                                       {"status", "0"}});
  semis(db).insert("comptes_epargne", {{"iu_membre", "IU-Bora"},
                                       {"numero_compte", "1201"},
                                       {"nom_produit", "Epargne FC"},
                                       {"devise", "FC"},
                                       {"entree", 1000},
                                       {"sortie", 0},
                                       {"status", "0"}});
  // The balance expected is 1,000 + 12.50 - 300 - 50 = 662.50. The value of taux is added as an
  // amount of money, not applied as a percentage, and penalite is taken off along with the
  // repayments.
  semis(db).insert("comptes_credit", {{"iu_membre", "IU-Bora"},
                                      {"numero_compte", "2301"},
                                      {"nom_produit", "Credit 10%"},
                                      {"devise", "USD"},
                                      {"octroi", 1000},
                                      {"taux", 12.5},
                                      {"rembours", 300},
                                      {"penalite", 50},
                                      {"status", "0"}});
  OperationsScreen* e = ouvrir("ONG");
  menu(e, "Situation");
  QDialog* d = fenetreOuverte("SituationMembre");
  ASSERT_NE(d, nullptr);
  auto* f = static_cast<FeuilleSituationMembre*>(d);
  // The sheet fills itself after it opens, so the tables are read once it reports being loaded.
  ASSERT_TRUE(attendreQue([&] { return f->chargee(); }));
  epuiserEvenements();
  // The savings title depends on the sector: "ONG", passed when the screen was opened, gives this
  // wording.
  EXPECT_EQ(d->findChild<QLabel*>("titreEpargne")->text(), "COMPTE COTISATION");
  // 500 - 120 = 380: the interest of 10 held in the account is not part of the balance.
  EXPECT_EQ(d->findChild<QTableWidget*>("tableEpargne")->item(0, 5)->text(), "380,00");
  // The loan's balance carries its booked interest, as on the operations screen; savings and debt
  // are totalled apart.
  auto* tableCredit = d->findChild<QTableWidget*>("tableCredit");
  EXPECT_EQ(tableCredit->horizontalHeaderItem(4)->text(), QString::fromUtf8("Intérêts"));
  EXPECT_EQ(tableCredit->item(0, 4)->text(), "12,50");
  EXPECT_EQ(tableCredit->item(0, 6)->text(), "662,50");
  // Totals are kept per currency, with the currency code in the label's object name. A no-break
  // space stands before the currency and a narrow one separates the thousands.
  EXPECT_EQ(d->findChild<QLabel*>("totalEpargne_USD")->text(), "380,00\u00a0USD");
  EXPECT_EQ(d->findChild<QLabel*>("totalEpargne_FC")->text(), "1\u202F000,00\u00a0FC");
  EXPECT_EQ(d->findChild<QLabel*>("totalCredit_USD")->text(), "662,50\u00a0USD");
  // There is no loan in FC, so no total is created for it, not even a zero.
  EXPECT_EQ(d->findChild<QLabel*>("totalCredit_FC"), nullptr);
  const auto totaux =
      so::totauxParDevise(db.rawQuery("SELECT * FROM comptes_epargne ORDER BY id"), &so::soldeEpargne);
  ASSERT_EQ(totaux.size(), 2);
  EXPECT_EQ(totaux[0].first, "USD");
  capturer(d, "situation");
  d->close();

  // Online: the server's amounts read as numbers, "250.5" as 250.50.
  enLigne(true);
  Row serveur = operation("C7", "Epargne", "depot", 250.5, "USD", {{"numero_compte", "2207"}});
  semerOpServeur(serveur);
  // Opened again after the switch, so that the screen and its state start out online and read the
  // server's account.
  e = ouvrir();
  const auto [epargne, credit] = attendre(so::chargerSituationComptes(e->etat()));
  ASSERT_FALSE(epargne.isEmpty());
  EXPECT_EQ(montants::formatFr(so::soldeEpargne(epargne.first())), "250,50");
}

}  // namespace suiviOperationsTest
