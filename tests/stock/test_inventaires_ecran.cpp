/*
 * Drives the inventory list screen as a user would: sessions are prepared through the service or
 * by SQL, the screen is pushed on the navigator, and widgets are found by object name and then
 * read or clicked. Loading, dialogs and exports finish later, so a test waits on a condition
 * before it looks at the result. The PDF tests have the report written to disk and read its text
 * back to check figures, currencies and page breaks. Documents go to a temporary folder, and some
 * tests pin the clock so that dates and file names are known.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "ecrans_stock_fixture.h"
#include "impression/aide_pdf.h"
#include "stock/inventaire_screen.h"
#include "stock/inventaire_service.h"
#include "ui/barre_message.h"

namespace {

using essaiStock::capturer;

class EcranInventaires : public EcranStock {
 protected:
  // The documents folder is redirected for the whole process, so `TearDown` must put it back. Only
  // S1 and S2 have a name here; a session of any other branch has just its identifier to show.
  void SetUp() override {
    EcranStock::SetUp();
    chemins::setDossierDocuments(documents.path());
    db->insert("succursal", {{"idm", "M1"}, {"id_suc", "S1"}, {"nom_succursal", "Gombe"}});
    db->insert("succursal", {{"idm", "M1"}, {"id_suc", "S2"}, {"nom_succursal", "Limete"}});
  }
  void TearDown() override {
    chemins::setDossierDocuments({});
    horloge::reinitialiser();
    EcranStock::TearDown();
  }
  // A validated session of S1 with lines (name, expected, counted, cost price).
  QString sessionValidee(const QList<std::tuple<QString, double, double, double>>& lignes,
                         const QString& note = "mensuel") {
    const QString code = attendre(svc.creer("2024-06-10", "S1", note));
    int i = 0;
    for (const auto& [nom, theo, compte, pa] : lignes)
      attendre(svc.sauverLigne(code, QString::number(++i), "S1", nom, compte, pa, theo));
    db->rawUpdate("UPDATE inventaires SET statut = 'valide', nb_produits = ?, nb_ecarts = 1 WHERE code = ?",
                  {i, code});
    return code;
  }
  // Returns once the first load is over; before that the list is not ready to be read. The check
  // is an `EXPECT` because `ASSERT` cannot be used in a function that returns a value.
  InventaireScreen* ouvrir() {
    auto* e = new InventaireScreen;
    nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    return e;
  }
  // Gives the sessions left by the current search, in display order, so a comparison checks both
  // filter and order.
  QStringList codesAffiches(InventaireScreen* e) {
    QStringList c;
    for (const Row& s : e->_sessionsAffichees()) c << s.value("code").toString();
    return c;
  }
  InventaireService svc;
  QTemporaryDir documents;
};

// The search works on what the user reads and not on stored values: "terminé" finds the status
// `valide`, "EN COURS" finds `en_cours` in any case, and "limete" finds S2 by its name. S9 has no
// branch row, so it is found and titled by its identifier. The note and part of the date match as
// well.
TEST_F(EcranInventaires, RechercheSurLesTextesEtLeStatut) {
  const QString valide = sessionValidee({{"Riz", 10, 12, 2}});
  const QString enCours = attendre(svc.creer("2024-07-01", "S2", "boutique"));
  const QString perdue = attendre(svc.creer("2024-07-02", "S9", {}));
  auto* e = ouvrir();
  EXPECT_EQ(codesAffiches(e), (QStringList{perdue, enCours, valide}));
  const struct {
    QString recherche;
    QStringList attendus;
  } cas[] = {{"terminé", {valide}}, {"EN COURS", {perdue, enCours}}, {"limete", {enCours}},
             {"s9", {perdue}},      {"mensuel", {valide}},           {"2024-07", {perdue, enCours}}};
  for (const auto& c : cas) {
    enfant<QLineEdit>(e, "recherche")->setText(c.recherche);
    EXPECT_EQ(codesAffiches(e), c.attendus) << c.recherche.toStdString();
  }
  EXPECT_EQ(enfant<QWidget>(e, "session_" + perdue)->findChild<QLabel*>("titre")->text(), "2024-07-02 — S9");
  enfant<QLineEdit>(e, "recherche")->setText("zzz");
  EXPECT_EQ(enfant<QLabel>(e, "vide")->text(), "Aucun inventaire ne correspond à la recherche.");
  // The search has to be emptied first: "zzz" hides all the sessions, so the row read next would
  // not be on screen.
  enfant<QLineEdit>(e, "recherche")->clear();
  EXPECT_EQ(enfant<QWidget>(e, "session_" + valide)->findChild<QLabel*>("detail")->text(),
            "1 produit(s), 1 écart(s) — mensuel");
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(nav.get(), "inventaires");
  }
}

// Follows a new session from the empty list to the counting screen and back. The dialog shows up
// some time after the click, so it is polled for instead of being read at once.
TEST_F(EcranInventaires, NouvelInventaireOuvreLeComptage) {
  auto* e = ouvrir();
  EXPECT_EQ(enfant<QLabel>(e, "vide")->text(),
            "Aucun inventaire pour le moment.\nLancez votre premier comptage physique !");
  QTest::mouseClick(enfant<QPushButton>(e, "nouvelInventaire"), Qt::LeftButton);
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = essaiStock::dialogue("nouvelInventaire")) != nullptr; }));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(nav.get(), "inventaires_nouveau", d);
  }
  d->findChild<QLineEdit*>("note")->setText("  fin de mois ");
  QTest::mouseClick(d->findChild<QPushButton*>("commencer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "InventaireComptageScreen"; }));
  const Rows s = db->rawQuery("SELECT * FROM inventaires");
  ASSERT_EQ(s.size(), 1);
  // The note is stored without the spaces typed around it, and the branch is the one from the
  // preferences, as the test picks none.
  EXPECT_EQ(s[0].value("note").toString(), "fin de mois");
  EXPECT_EQ(s[0].value("id_suc").toString(), "S1");
  nav->back();
  // Objects waiting for deletion after the return are destroyed here instead of being left to a
  // running event loop. The list is then expected to reload by itself and show the new session.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([&] { return e->sessions().size() == 1 && !e->chargement(); }));
}

// Both sources of a branch are removed, the preference and the table. A session needs a branch, so
// the dialog still opens but cannot be confirmed.
TEST_F(EcranInventaires, SansSuccursaleCommencerResteInactif) {
  PreferencesStore::instance().setString("idsuc", "");
  db->execute("DELETE FROM succursal");
  auto* e = ouvrir();
  QTest::mouseClick(enfant<QPushButton>(e, "nouvelInventaire"), Qt::LeftButton);
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = essaiStock::dialogue("nouvelInventaire")) != nullptr; }));
  EXPECT_FALSE(d->findChild<QPushButton*>("commencer")->isEnabled());
  // Closes the dialog so that it is not still open when the fixture is taken down.
  d->reject();
}

TEST_F(EcranInventaires, RapportPdfTextesFormatsEtPages) {
  QList<std::tuple<QString, double, double, double>> lignes{
      {"Ciment", 12, 15, 1000}, {"Clous", 2.5, 2.5, 4}, {"Fil", 10, 10.0001, 3}, {"Peinture", 5, 3, 0.5}};
  // These 80 lines have no gap. They only make the table long enough to run past one page, and
  // bring the total to 4 + 80 = 84 products.
  for (int i = 0; i < 80; ++i)
    lignes.append({QStringLiteral("Vis %1").arg(i, 2, 10, QLatin1Char('0')), 1, 1, 1});
  const QString code = sessionValidee(lignes);
  horloge::fixer(QDateTime(QDate(2024, 6, 12), QTime(14, 5)));
  auto* e = ouvrir();
  const Row session = e->sessions().first();
  // The report of a session takes the place of the one written for it before.
  const QString ancien = QDir(copieTravail::dossier()).filePath("inventaire_" + code + ".pdf");
  QFile vieux(ancien);
  ASSERT_TRUE(vieux.open(QIODevice::WriteOnly));
  vieux.write("ancien");
  vieux.close();
  // The path is the same for each report of a session. The file planted there held only the word
  // "ancien", so the page and text checks below would fail if it had been kept.
  const QString fichier = attendre(e->ecrirePdf(session));
  EXPECT_EQ(fichier, ancien);
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  capturerPdf(pdf, "inventaire_rapport");
  EXPECT_GE(taillesPagesPdf(pdf).size(), 2u);
  const QString texte = texteDuPdf(pdf).simplified();
  // Text checks need the external pdftotext tool. The path and page count above are checked even
  // without it; the rest is then reported as skipped and not as passed.
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext manquant";
  // Ciment is (15 - 12) * 1000 = 3000 and Peinture (3 - 5) * 0.5 = -1, so the total is 2999. These
  // two are the 2 gaps: Fil, off by 0.0001, is not one of them and its 0.0003 disappears in the
  // rounding. The session row stores 1 gap, so the report counts from the lines. Runs of spaces
  // were reduced to one, which is why a table row can be matched as a single string.
  for (const QString& attendu :
       QStringList{"Quincaillerie Lumière", "Gombe", "RAPPORT D'INVENTAIRE PHYSIQUE", "Code: " + code,
                   "Date: 2024-06-10", "Agent: Agent", "Note: mensuel", "Genere le: 12/06/2024 14:05",
                   "Ciment 12 15 +3 3 000", "Clous 2,5 2,5 0 0", "Peinture 5 3 -2 -1", "Produits comptes: 84",
                   "Ecarts: 2", "Valorisation ecarts: 2 999,00 FC"})
    EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
  // The table runs onto a second page under its repeated header.
  EXPECT_EQ(texte.count("Produit Theorique Compte Ecart Valeur ecart"), 2);
}

// Amounts in different currencies must not be added. Ciment gives 3 * 1000 = 3000 FC; Huile gives
// -2 * 2.5 = -5 USD and Sel 1 * 0.75 = 0.75 USD, together -4.25 USD. The currency codes are also
// written in mixed case to show that "fc" and "usd" are grouped and printed in capitals.
TEST_F(EcranInventaires, RapportPdfValoriseChaqueDeviseAPart) {
  PreferencesStore::instance().setString("devise", "usd");
  const auto produit = [&](const char* suc, const char* bc, const char* devise) {
    db->insert("produits", {{"idm", "M1"}, {"id_suc", suc}, {"barcode", bc}, {"devise", devise}});
  };
  produit("S1", "1", "fc");
  produit("S1", "2", "USD");
  produit("S2", "3", "FC");  // another branch's copy: Sel has no product row in S1
  sessionValidee({{"Ciment", 12, 15, 1000}, {"Huile", 5, 3, 2.5}, {"Sel", 1, 2, 0.75}});
  auto* e = ouvrir();
  QFile f(attendre(e->ecrirePdf(e->sessions().first())));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString texte = texteDuPdf(f.readAll()).simplified();
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext manquant";
  // Sel falls to the firm's currency; 3000 FC and 4.25 USD stay apart.
  EXPECT_TRUE(texte.contains("Valorisation ecarts: 3 000,00 FC · -4,25 USD")) << texte.toStdString();
  // A single total would begin with 2 995, from 3000 - 5 + 0.75, so finding that text would mean
  // the currencies had been mixed.
  EXPECT_FALSE(texte.contains("2 995")) << texte.toStdString();
}

// The copy is named after the date and time to the second. With the clock pinned both saves ask
// for the same name, and the second must get a `_2` suffix instead of overwriting the first.
TEST_F(EcranInventaires, SauvegarderDeuxFoisFaitDeuxCopiesDatees) {
  sessionValidee({{"Riz", 10, 12, 2}});
  horloge::fixer(QDateTime(QDate(2024, 6, 12), QTime(14, 5, 7)));
  auto* e = ouvrir();
  for (int fois = 0; fois < 2; ++fois) {
    // The export is started without waiting for it, because the test has to answer the dialog it
    // opens.
    lancerTache(e->_exporterPdf(e->sessions().first()), "essai");
    QDialog* d = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (d = essaiStock::dialogue("rapportGenere")) != nullptr; }));
    if (fois == 0)
      for (bool sombre : {false, true}) {
        theme::appliquer(sombre);
        capturer(nav.get(), "inventaires_rapport_genere", d);
      }
    QTest::mouseClick(d->findChild<QPushButton*>("sauvegarder"), Qt::LeftButton);
    // The screen stays busy until the copy is finished; the folder must not be read before that.
    ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
    nav->back();
  }
  const QStringList copies = QDir(documents.filePath("Quovane")).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(copies, (QStringList{"inventaire_240612_140507.pdf", "inventaire_240612_140507_2.pdf"}));
}

TEST_F(EcranInventaires, SessionSansLigneEchoueSansFichier) {
  const QString code = attendre(svc.creer("2024-06-10", "S1", {}));
  db->rawUpdate("UPDATE inventaires SET statut = 'valide'");
  // Removes any file left under this name, so that its absence at the end says something about
  // this export.
  QFile::remove(QDir(copieTravail::dossier()).filePath("inventaire_" + code + ".pdf"));
  auto* e = ouvrir();
  // Here the export can be awaited directly, since it ends with an error message and no dialog
  // needs an answer. The error is shown, not thrown, and the screen must be usable again
  // afterwards.
  attendre(e->_exporterPdf(e->sessions().first()));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur PDF: Aucune ligne comptée pour cette session");
  EXPECT_FALSE(QFile::exists(QDir(copieTravail::dossier()).filePath("inventaire_" + code + ".pdf")));
  EXPECT_TRUE(enfant<QPushButton>(e, "nouvelInventaire")->isEnabled());
}

}  // namespace
