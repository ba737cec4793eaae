/*
 * Checks the stock operations report from its column list and totals up to the PDF and the dialogs
 * that lead to it. The reading tests seed rows in entre_sorties, or in the database of a local
 * test server, then call rassembler, which answers with either Donnees or a Refus. Donnees then
 * feed totaux and pdf, while the last two tests reach the report through the stock screen. Dialogs
 * are looked up by object name, so the screen tests close each one before a later step looks for
 * the same name again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "ecrans_stock_fixture.h"
#include "impression/aide_pdf.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/entrees_screen.h"
#include "stock/rapport_operations.h"
#include "stock/rapport_operations_dialog.h"
#include "support/lignes_poussees_semees.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"

namespace testRapportOperations {

namespace {
using rapportOperations::Donnees;
using rapportOperations::Portee;
using rapportOperations::Refus;

// The session is firm M1, branch S1; only the role and the online flag vary. internetOnly is text,
// "oui" or "non", and "oui" sends the read to the server instead of the local base.
ReglagesMouvement reglages(const QString& role, bool enLigne = false) {
  ReglagesMouvement r;
  r.role = role;
  r.idm = QStringLiteral("M1");
  r.idsuc = QStringLiteral("S1");
  r.internetOnly = enLigne ? QStringLiteral("oui") : QStringLiteral("non");
  return r;
}
}  // namespace

// Seeds two branches of the same firm, so that a report can be limited to one or span both. S9,
// used by some rows below, is left out on purpose to stand for a branch without a name.
class RapportOperations : public EcranStock {
 protected:
  void SetUp() override {
    EcranStock::SetUp();
    PreferencesStore::instance().setString("role", "User");
    db->insert("succursal", {{"id_suc", "S1"}, {"nom_succursal", "Gombe"}, {"idm", "M1"}});
    db->insert("succursal", {{"id_suc", "S2"}, {"nom_succursal", "Limete"}, {"idm", "M1"}});
  }
  // The defaults give a live row (status "0") of M1 in S1; a test overrides just the value whose
  // filtering it checks. Returns the row id, needed to update the row afterwards.
  qint64 ligne(const QString& barcode, const QString& op, const QString& date, double qte, double pa,
               const QString& idSuc = QStringLiteral("S1"), const QString& status = QStringLiteral("0"),
               const QString& idm = QStringLiteral("M1")) {
    // Direct writes to entre_sorties on db are made in this file while a PorteeEssai is alive, so
    // keep it in scope until the insert has run.
    const proprietaires::PorteeEssai essai;
    return db->insert("entre_sorties", {{"produit", "Produit " + barcode},
                                        {"barcode", barcode},
                                        {"operation", op},
                                        {"date_operation", date},
                                        {"qte", qte},
                                        {"pa", pa},
                                        {"status", status},
                                        {"idm", idm},
                                        {"id_suc", idSuc},
                                        {"user", "Agent"}});
  }
  // Runs the read to its end and unwraps the success case. A Refus marks the test as failed but
  // does not stop it: the caller gets empty Donnees, which is why callers assert the number of
  // rows before taking the first one.
  Donnees donnees(const ReglagesMouvement& r, const Portee& p, const QString& debut, const QString& fin,
                  const QString& type) {
    auto res = attendre(rapportOperations::rassembler(r, p, debut, fin, type));
    EXPECT_TRUE(std::holds_alternative<Donnees>(res));
    return std::holds_alternative<Donnees>(res) ? std::get<Donnees>(res) : Donnees{};
  }
  // Counterpart of donnees for the refused case, fixed on S1 and June 2024. An unexpected success
  // fails the test and yields an empty Refus, so the title and message comparisons then fail as
  // well.
  Refus refus(const ReglagesMouvement& r, const QString& type = QStringLiteral("Toutes")) {
    auto res = attendre(
        rapportOperations::rassembler(r, {QStringLiteral("S1"), {}}, "2024-06-01", "2024-06-30", type));
    EXPECT_TRUE(std::holds_alternative<Refus>(res));
    return std::holds_alternative<Refus>(res) ? std::get<Refus>(res) : Refus{};
  }
};

TEST_F(RapportOperations, ColonnesSelonRoleTypeEtPortee) {
  const QStringList base{"#", "Produit", "Qté", "Opération", "en gros", "Utilisateur", "Date"};
  const QStringList admin{"#",         "Produit", "Qté",         "PA",  "Total PA",
                          "Opération", "en gros", "Utilisateur", "Date"};
  // The two price columns depend on the role. Succursale appears when all branches are covered,
  // except for transfers, which name Provenance and Destination instead. Motif is there for every
  // type in the table but entries and transfers.
  const struct {
    bool admin;
    const char* type;
    bool toutes;
    QStringList attendu;
  } cas[] = {
      {true, "Toutes", true, admin + QStringList{"Succursale", "Motif"}},
      {false, "Entrées Stock", false, base},
      {false, "Entrées Stock", true, base + QStringList{"Succursale"}},
      {true, "Transferts Stock", true, admin + QStringList{"Provenance", "Destination"}},
      {false, "Sorties Stock", false, base + QStringList{"Motif"}},
      {true, "Stock Perdu", false, admin + QStringList{"Motif"}},
      {false, "Stock Avarie", true, base + QStringList{"Succursale", "Motif"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.type) + (c.admin ? " admin" : " user") + (c.toutes ? " toutes" : ""));
    const QStringList cols = rapportOperations::colonnes(c.admin, QString::fromUtf8(c.type), c.toutes);
    EXPECT_EQ(cols, c.attendu);
    const Row l{{"produit", "Eau"},
                {"qte", 1234.5},
                {"pa", 2},
                {"tot_pa", 2469},
                {"operation", "Sortie"},
                {"user", "Agent"},
                {"date_operation", "2024-06-05"},
                {"id_suc", "S9"},
                {"motif", "cassé"}};
    // The headers and the cells come from two separate functions, so their counts are compared for
    // each case: 11 for an admin with "Toutes" over all branches, 7 for a user's entries in one
    // branch. A mismatch would shift values under the wrong header.
    EXPECT_EQ(rapportOperations::cellules(l, 1, c.admin, QString::fromUtf8(c.type), c.toutes).size(),
              cols.size());
  }
}

TEST_F(RapportOperations, CellulesEtTotauxParDevise) {
  // An admin transfer has 11 cells: the date is at index 8, Provenance at 9 and Destination at 10.
  // Both branch cells are there although the last argument says that a single branch is covered.
  const QStringList cells = rapportOperations::cellules({{"produit", "Eau"},
                                                         {"qte", 1234.5},
                                                         {"pa", 2},
                                                         {"tot_pa", 2469},
                                                         {"operation", "Transfert"},
                                                         {"user", "Agent"},
                                                         {"date_operation", "hier"},
                                                         {"id_suc", "S9"},
                                                         {"destination_nom", QVariant()}},
                                                        3, true, "Transferts Stock", false);
  EXPECT_EQ(cells.at(0), "3");
  EXPECT_EQ(cells.at(2), montants::formatFr(1234.5));
  EXPECT_TRUE(cells.at(2).endsWith(",50")) << cells.at(2).toStdString();
  EXPECT_EQ(cells.at(8), "hier") << "an unreadable date prints as stored, never as today";
  EXPECT_EQ(cells.at(9), "S9") << "the branch id stands in for an unknown branch";
  EXPECT_EQ(cells.at(10), "");
  // Without the two price columns the date moves from index 8 to 6. The time part is dropped and
  // the day is printed first.
  EXPECT_EQ(
      rapportOperations::cellules({{"date_operation", "2024-06-05 10:00:00"}}, 1, false, "Toutes", false)
          .at(6),
      "05/06/2024");

  // A blank currency counts as the default passed to totaux, and a missing or null number counts
  // as zero. USD gives 2 + 3 = 5 units and 6 + 0 = 6; FC merges the blank row with its own, 1 + 0
  // = 1 unit and 10 + 5 = 15.
  const Rows lignes{{{"devise", "USD"}, {"qte", 2}, {"tot_pa", 6}},
                    {{"devise", ""}, {"qte", 1}, {"tot_pa", 10}},
                    {{"devise", "USD"}, {"qte", 3}},
                    {{"devise", "FC"}, {"qte", QVariant()}, {"tot_pa", 5}}};
  const auto t = rapportOperations::totaux(lignes, "FC");
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t.at(0).devise, "USD");
  EXPECT_DOUBLE_EQ(t.at(0).quantite, 5);
  EXPECT_DOUBLE_EQ(t.at(0).montant, 6);
  EXPECT_EQ(t.at(1).devise, "FC");
  EXPECT_DOUBLE_EQ(t.at(1).quantite, 1);
  EXPECT_DOUBLE_EQ(t.at(1).montant, 15);
}

TEST_F(RapportOperations, LectureLocaleParPorteeTypeEtPeriode) {
  produit({.barcode = QStringLiteral("A"), .qte = 0.0});
  db->rawUpdate("UPDATE produits SET devise = 'USD' WHERE barcode = 'A'");
  ligne("A", "Entree", "2024-06-01", 2, 3);
  // The evening of the last day belongs to the period. Compared as plain text, "2024-06-30
  // 18:00:00" would sort after the bound "2024-06-30" and be lost.
  ligne("A", "Sortie", "2024-06-30 18:00:00", 1, 3);
  ligne("A", "Perdu", "2024-06-10", 1, 3, "S1", "1");         // deleted
  ligne("A", "Entree", "2024-06-10", 1, 3, "S1", "0", "M2");  // another firm
  ligne("A", "Entree", "2024-07-01", 1, 3);                   // after the period
  // As plain text this date falls between the two bounds, so a mere string comparison would let
  // the row in.
  ligne("A", "Entree", "2024-06-1x", 1, 3);                   // unreadable date
  ligne("B", "Entree", "2024-06-15", 4, 1, "S2");
  const qint64 t = ligne("A", "Transfert", "2024-06-20", 1, 3);
  {
    const proprietaires::PorteeEssai essai;
    db->rawUpdate("UPDATE entre_sorties SET destination = 'S9' WHERE id = ?", {t});
  }

  const Rows s1 = rapportOperations::lireLocal(*db, "M1", "S1", "2024-06-01", "2024-06-30", "Toutes");
  QStringList vus;
  for (const Row& l : s1) vus << l.value("operation").toString() + "@" + l.value("date_operation").toString();
  // Newest first, and only three of S1's rows are left. The checks below rely on this order:
  // last() is the entry of 1 June, worth 2 x 3 = 6, and at(1) is the transfer.
  EXPECT_EQ(vus, (QStringList{"Sortie@2024-06-30 18:00:00", "Transfert@2024-06-20", "Entree@2024-06-01"}));
  EXPECT_EQ(s1.last().value("succursale").toString(), "Gombe");
  EXPECT_EQ(s1.last().value("devise").toString(), "USD");
  EXPECT_DOUBLE_EQ(s1.last().value("tot_pa").toDouble(), 6);
  EXPECT_TRUE(s1.at(1).value("destination_nom").isNull()) << "S9 is not in the branch table";

  // An empty branch id means every branch of the firm: A's entry of 1 June in S1 and B's of 15
  // June in S2.
  EXPECT_EQ(rapportOperations::lireLocal(*db, "M1", "", "2024-06-01", "2024-06-30", "Entrées Stock").size(),
            2);
  EXPECT_EQ(
      rapportOperations::lireLocal(*db, "M1", "S1", "2024-06-01", "2024-06-30", "Transferts Stock").size(),
      1);
  // Reversed bounds give an empty result, not a swapped period.
  EXPECT_TRUE(rapportOperations::lireLocal(*db, "M1", "S1", "2024-06-30", "2024-06-01", "Toutes").isEmpty());

  // Not Admin: the signed-in branch, its name in the header; no currency anywhere gives "FC".
  PreferencesStore::instance().remove("devise");
  const Donnees d = donnees(reglages("User"), {"S2", ""}, "2024-06-01", "2024-06-30", "Toutes");
  EXPECT_EQ(d.succursale, "Gombe");
  ASSERT_EQ(d.lignes.size(), 1);
  // S2 has one row in June, B's entry. B has no product row here to supply a currency, so its
  // total falls under deviseDefaut.
  ASSERT_EQ(rapportOperations::totaux(d.lignes, d.deviseDefaut).size(), 1);
  EXPECT_EQ(rapportOperations::totaux(d.lignes, d.deviseDefaut).first().devise, "FC");
  EXPECT_EQ(refus(reglages("User"), "Stock Avarie").message,
            "Aucune opération trouvée pour ce critère sur la période sélectionnée.");
}

TEST_F(RapportOperations, CinqMilleUnLignesDonnentCinqMilleEtLaNote) {
  PreferencesStore::instance().setString("devise", "USD");
  {
    const proprietaires::PorteeEssai essai;
    // One row more than the limit, each with quantity 1 at price 2. The kept 5000 must therefore
    // total 5000 units and 10000, which shows that the totals cover the kept rows and not the one
    // cut off.
    db->rawUpdate(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5001) "
        "INSERT INTO entre_sorties (produit, barcode, operation, date_operation, qte, pa, status, idm, "
        "id_suc, "
        "user) SELECT 'Article ' || i, 'C' || i, 'Entree', '2024-06-01', 1, 2, '0', 'M1', 'S1', 'Agent' FROM "
        "n");
  }
  Donnees d = donnees(reglages("Admin"), {"S1", "Gombe"}, "2024-06-01", "2024-06-30", "Entrées Stock");
  EXPECT_EQ(d.lignes.size(), 5000);
  EXPECT_TRUE(d.limite);
  const auto t = rapportOperations::totaux(d.lignes, d.deviseDefaut);
  ASSERT_EQ(t.size(), 1);
  EXPECT_DOUBLE_EQ(t.first().quantite, 5000);
  EXPECT_DOUBLE_EQ(t.first().montant, 10000);
  // limite is a field of its own, so shortening the list does not clear it and the PDF still
  // carries the note.
  d.lignes.resize(40);  // the note and the header are what matter here
  const QByteArray pdf = rapportOperations::pdf(d);
  capturerPdf(pdf, "rapport_operations_pdf");
  const QImage page = rendrePagesPdf(pdf, 72).front();
  EXPECT_EQ(page.width(), 595);
  // Somewhere in the header's right half the note is red.
  bool rouge = false;
  // The page is 595 pixels wide, so x from 300 to 574 stays in its right half. Black text fails
  // the test on red and white paper fails it on green and blue; the scan stops at the first match.
  for (int y = 20; y < 140 && !rouge; ++y)
    for (int x = 300; x < 575 && !rouge; ++x) {
      const QColor c = page.pixelColor(x, y);
      rouge = c.red() > 150 && c.green() < 90 && c.blue() < 90;
    }
  EXPECT_TRUE(rouge);
  // Text extraction needs an external tool, so these checks are skipped where it is absent; the
  // pixel scan above still covers the note.
  if (pdftotextDisponible()) {
    const QString texte = texteDuPdf(pdf);
    for (const char* attendu : {"Rapport limité aux 5000 premières lignes", "Succursale: Gombe", "Total PA",
                                "Montant Total", "Signature", "Période: 01/06/2024 - 30/06/2024"})
      EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
  }
}

TEST_F(RapportOperations, EnLigneChaqueReponseDuServeur) {
  ServeurEssaiLocal local;
  // The row goes into the server's database and none into the local one, so finding it below
  // proves that the read went online.
  local.serveur().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::pousser(b, "entre_sorties", "M1", "S1",
                                  {{"produit", "Eau"},
                                   {"barcode", "0012345"},
                                   {"operation", "Entree"},
                                   {"date_operation", "2024-06-02"},
                                   {"qte", 3},
                                   {"pa", 2},
                                   {"status", "0"},
                                   {"user", "Agent"},
                                   {"iu", "E1"}});
  });
  const Donnees d = donnees(reglages("User", true), {"S1", ""}, "2024-06-01", "2024-06-30", "Toutes");
  ASSERT_EQ(d.lignes.size(), 1);
  EXPECT_DOUBLE_EQ(d.lignes.first().value("tot_pa").toDouble(), 6);
  const auto posts = local.serveur().requetesRecues("/meruva/mob/api_entrees.php");
  ASSERT_FALSE(posts.isEmpty());
  EXPECT_EQ(posts.last().valeur("type"), "Toutes");
  EXPECT_EQ(posts.last().valeur("start_date"), "2024-06-01");

  // A failed status and an unreadable body share one message. An error reported by the server is
  // passed on word for word, a success whose data is not a list is refused, and an empty list gets
  // the same wording as an empty local read.
  const struct {
    ComportementEssai comportement;
    const char* titre;
    const char* message;
  } cas[] = {
      {{0, 500, "x"}, "Erreur", "Impossible de générer le rapport : pas de réponse du serveur."},
      {{0, 200, "pas du json"}, "Erreur", "Impossible de générer le rapport : pas de réponse du serveur."},
      {{0, 200, R"({"status":"error","message":"Compte bloqué"})"}, "Erreur", "Compte bloqué"},
      {{0, 200, R"({"status":"success","data":{}})"}, "Erreur", "Erreur inconnue du serveur."},
      {{0, 200, R"({"status":"success","data":[]})"},
       "Aucune donnée",
       "Aucune opération trouvée pour ce critère sur la période sélectionnée."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    local.serveur().setComportement("/meruva/mob/api_entrees.php", c.comportement);
    const Refus r = refus(reglages("User", true));
    EXPECT_EQ(r.titre, QString::fromUtf8(c.titre));
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
  }
}

TEST_F(RapportOperations, DepuisLeMenuJusquAuRapportGenere) {
  ligne("A", "Sortie", "2024-06-03", 2, 3);
  // Both themes run the whole path, so each pass must end with its dialogs closed and the screen
  // popped.
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* e = new EntreesScreen;
    nav->push(e);
    ASSERT_TRUE(attendreQue([e] { return e->estCharge(); }));
    auto* menu = e->findChild<QMenu*>("menuOperations");
    QAction* rapport = nullptr;
    // The entry is found by its data, not its label, so that the label can be checked on its own.
    for (QAction* a : menu->actions())
      if (a->data().toString() == "Rapport") rapport = a;
    ASSERT_TRUE(rapport);
    EXPECT_EQ(rapport->text(), "Rapport des Opérations Stock");
    EXPECT_EQ(menu->actions().last(), rapport);
    rapport->trigger();
    epuiserEvenements();
    auto* d = essaiStock::dialogue("rapportOperations");
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>("generer")->click();
    EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs!");
    d->findChild<QLineEdit*>("dateDebut")->setText("2024-06-01");
    d->findChild<QLineEdit*>("dateFin")->setText("2024-06-30");
    d->findChild<QLineEdit*>("operation")->setText("Sorties Stock");
    essaiStock::capturer(nav.get(), "rapport_operations_dialogue", d);
    d->findChild<QPushButton*>("generer")->click();
    // The report is built asynchronously, hence the wait. The progress dialog must be gone by the
    // time the result shows.
    ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("RapportGenere") != nullptr; }));
    EXPECT_FALSE(essaiStock::dialogue("progresRapport"));
    EXPECT_TRUE(essaiStock::dialogue("rapportOperations")) << "stays open for another report";
    // Sorted by time, newest first: the second pass may also find the file of the first.
    const QStringList faits =
        QDir(copieTravail::dossier())
            .entryList({QStringLiteral("rapport_Operations_stock_*.pdf")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(faits.isEmpty());
    if (pdftotextDisponible()) {
      QFile f(QDir(copieTravail::dossier()).filePath(faits.first()));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QString texte = texteDuPdf(f.readAll());
      EXPECT_TRUE(texte.contains("Succursale: Gombe"));
      EXPECT_FALSE(texte.contains("Total PA")) << "no prices for a user";
    }
    essaiStock::capturer(nav.get(), "rapport_operations_genere", essaiStock::dialogue("RapportGenere"));
    essaiStock::dialogue("RapportGenere")->reject();
    // No row of this type was seeded, so the same open dialog now leads to the refusal.
    d->findChild<QLineEdit*>("operation")->setText("Stock Avarie");
    d->findChild<QPushButton*>("generer")->click();
    ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("dialogueResultat") != nullptr; }));
    EXPECT_EQ(essaiStock::dialogue("dialogueResultat")->windowTitle(), "Aucune donnée");
    essaiStock::dialogue("dialogueResultat")->accept();
    d->reject();
    epuiserEvenements();
    nav->back();
  }
}

TEST_F(RapportOperations, AdminChoisitLaSuccursaleOuRenonce) {
  // The only row is in S2 while the scope starts on S1, so the report at the end can only appear
  // if the choice made in the picker is really used.
  ligne("A", "Entree", "2024-06-03", 2, 3, "S2");
  auto* e = new EntreesScreen;
  nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return e->estCharge(); }));
  // Shared with the running task, which writes the chosen branch back into it; the test reads it
  // afterwards.
  auto portee = std::make_shared<Portee>(Portee{"S1", "Gombe"});
  lancerTache(rapportOperations::_openEntreesReport(e, reglages("Admin"), portee, "2024-06-01", "2024-06-30",
                                                    "Entrées Stock"),
              "rapport");
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("feuilleSuccursales") != nullptr; }));
  essaiStock::dialogue("feuilleSuccursales")->reject();
  laisserPasserTempsReel(50);  // a report, were one started, would show meanwhile
  EXPECT_FALSE(essaiStock::dialogue("progresRapport"));
  EXPECT_FALSE(essaiStock::dialogue("RapportGenere"));
  EXPECT_EQ(portee->id, "S1") << "a dismissed picker changes nothing";

  lancerTache(rapportOperations::_openEntreesReport(e, reglages("Admin"), portee, "2024-06-01", "2024-06-30",
                                                    "Entrées Stock"),
              "rapport");
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("feuilleSuccursales") != nullptr; }));
  auto* liste = essaiStock::dialogue("feuilleSuccursales")->findChild<QListWidget*>("listeSuccursales");
  // The first item stands for all branches, stored as an empty id, the same convention as in
  // lireLocal.
  Q_EMIT liste->itemClicked(liste->item(0));
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("RapportGenere") != nullptr; }));
  EXPECT_EQ(portee->id, "");
  EXPECT_EQ(portee->nom, "Toutes les succursales");
  essaiStock::dialogue("RapportGenere")->reject();
}

}  // namespace testRapportOperations
