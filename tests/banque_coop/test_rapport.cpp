/*
 * Checks the co-op's treasury report from the stored operations to the PDF and its dialog. The
 * fixture inserts operations around one period, then the tests read them into a
 * RapportTresorerieCoopec, render it, and save or share it from the home page. The report takes
 * the firm's name, the branch and the default currency from the preferences and its stamp from the
 * fixed clock. Actions and permissions set on static hooks are reset by the test that set them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include "banque_coop_support.h"
#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "secteurs/banque_coop/accueil_banque_coop.h"
#include "secteurs/banque_coop/rapport_tresorerie_coopec.h"
#include "ui/barre_message.h"
#include "ui/partage.h"

// Holds six operations, of which three belong to the report of 14 to 15 December, and a plain
// widget standing as the home page.
class RapportCoopec : public TestBanqueCoop {
 protected:
  void SetUp() override {
    TestBanqueCoop::SetUp();
    // Saved reports go under the test's own folder, where the test can list them and expect
    // exactly one.
    chemins::setDossierDocuments(dossier() + "/documents");
    horloge::fixer(QDateTime(QDate(2026, 12, 15), QTime(8, 5, 3)));
    auto& p = PreferencesStore::instance();
    p.setString("entreprise", "Coopec Espoir");
    p.setString("nomsuccursale", "Gombe");
    op("2026-12-14 09:00:00", "depot", 100, "USD", "345");
    // A date without a time and no member: the report must show 00:00 and "N/A".
    op("2026-12-15", "retrait", 40, "USD", QVariant());
    // No currency: the report falls back on the preference, or on "FC" when none is set.
    op("2026-12-15 10:00:00", "depot", 2500, QVariant(), "345");
    op("2026-12-16", "depot", 1, "USD", "345");           // the day after the period
    op("2026-12-14", "depot", 7, "USD", "345", 1);        // deleted
    op("2026-12-14", "depot", 9, "USD", "345", 0, "S2");  // another branch
    _accueil = new QWidget;
    nav()->push(_accueil);
  }
  // The defaults make a live operation of branch S1, the one the report is read for; the last two
  // arguments take a row out of it.
  static void op(const QString& date, const QString& operation, double montant, const QVariant& devise,
                 const QVariant& membre, int supprime = 0, const QString& idsuc = "S1") {
    DatabaseService::instance().insert("operationsCoopec", Row{{"date_operation", date},
                                                               {"operation", operation},
                                                               {"montant", montant},
                                                               {"devise", devise},
                                                               {"idmemb", membre},
                                                               {"idm", "M1"},
                                                               {"idsuc", idsuc},
                                                               {"delete_status", supprime}});
  }
  // Reads the report directly, without the dialog. The clock's time is passed in and becomes the
  // report's stamp.
  RapportTresorerieCoopec lire(QDate debut, QDate fin) {
    return RapportTresorerieCoopec::lire(*attendre(DatabaseService::instance().database()), debut, fin,
                                         horloge::maintenant());
  }
  QWidget* _accueil = nullptr;
};

TEST_F(RapportCoopec, LignesEtTotauxParDevise) {
  // Both days are included in full, so the operation of the 15th at 10:00 is kept. Lines run from
  // the newest to the oldest and are numbered in that order.
  const auto r = lire(QDate(2026, 12, 14), QDate(2026, 12, 15));
  ASSERT_EQ(r.lignes.size(), 3);
  // Thousands are separated by a narrow no-break space, U+202F, so 2500 reads "2 500,00" with that
  // character.
  EXPECT_EQ(r.lignes.at(0), (QStringList{"1", "15/12/2026 10:00", "depot",
                                         "2" + QString(QChar(0x202F)) + "500,00", "FC", "345"}));
  EXPECT_EQ(r.lignes.at(1), (QStringList{"2", "15/12/2026 00:00", "retrait", "40,00", "USD", "N/A"}));
  EXPECT_EQ(r.lignes.at(2).value(1), "14/12/2026 09:00");
  // The withdrawal is added like a deposit; FC first, as it first occurs.
  ASSERT_EQ(r.totaux.size(), 2);
  EXPECT_EQ(r.totaux.at(0).first, "FC");
  EXPECT_EQ(r.totaux.at(1).first, "USD");
  // 100 deposited and 40 withdrawn on two days give 140.
  EXPECT_EQ(r.totaux.at(1).second, 140.0);
  EXPECT_EQ(r.stamp, "2026-12-15 08:05:03");
  // One day; the currency preference for a row without one.
  PreferencesStore::instance().setString("devise", "CDF");
  // The same day at both ends still covers that whole day: the operations at 00:00 and at 10:00
  // are found, the latter first.
  const auto jour = lire(QDate(2026, 12, 15), QDate(2026, 12, 15));
  ASSERT_EQ(jour.lignes.size(), 2);
  EXPECT_EQ(jour.lignes.at(0).value(4), "CDF");
  // A start after the end gives an empty report, not an exchange of the two dates.
  EXPECT_TRUE(lire(QDate(2026, 12, 16), QDate(2026, 12, 14)).lignes.isEmpty());
}

// Reads the PDF's text back, then goes through the report dialog twice, once to save and once to
// share.
TEST_F(RapportCoopec, LeDocumentSeLitEtSePartage) {
  ASSERT_TRUE(pdftotextDisponible());
  const QByteArray pdf = lire(QDate(2026, 12, 14), QDate(2026, 12, 15)).pdf();
  const QString texte = texteDuPdf(pdf);
  for (const char* t : {"Rapport de Trésorerie", "Succursale: Gombe", "Période: 14/12/2026 - 15/12/2026",
                        "140,00", "N/A", "Montant Total", "Signature", "Date: 2026-12-15 08:05:03"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(t))) << t;
  capturer(rendrePagesPdf(pdf, 100).front(), "banque_coop_rapport_page");

  // Generated from the home: the working copy, then a saved copy opened in the viewer.
  lancerTache(banqueCoop::genererRapportTresorerie(_accueil, QDate(2026, 12, 14), QDate(2026, 12, 15)),
              "rapport");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("RapportGenere")) != nullptr; }));
  QTest::mouseClick(d->findChild<QPushButton*>("sauvegarder"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Rapport sauvegardé avec succès"; }));
  const QStringList sauves = QDir(dossier() + "/documents/Quovane").entryList({"rapport_tresorerie_*.pdf"});
  ASSERT_EQ(sauves.size(), 1);
  // The saved copy is named by two groups of six digits, unlike the shared one, which has a single
  // number.
  EXPECT_TRUE(
      QRegularExpression("^rapport_tresorerie_\\d{6}_\\d{6}\\.pdf$").match(sauves.first()).hasMatch());
  EXPECT_EQ(nav()->courant()->objectName(), "LirePDF");

  // Sharing hands the working copy, named by the milliseconds of the epoch.
  Partage partage;
  // Replaces the sharing with a capture of what was handed over; returning true reports it as
  // done.
  partage::setAction([&](const Partage& p) {
    partage = p;
    return true;
  });
  // Saving left the viewer on top, so the test goes back to the home page before generating again.
  nav()->back();
  lancerTache(banqueCoop::genererRapportTresorerie(_accueil, QDate(2026, 12, 14), QDate(2026, 12, 15)),
              "rapport");
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("RapportGenere")) != nullptr; }));
  QTest::mouseClick(d->findChild<QPushButton*>("partager"), Qt::LeftButton);
  // The action refers to a local variable, so it has to be removed before the test ends.
  partage::setAction({});
  EXPECT_TRUE(QRegularExpression("^rapport_tresorerie_\\d{13}\\.pdf$")
                  .match(QFileInfo(partage.fichier).fileName())
                  .hasMatch());
  EXPECT_EQ(partage.texte, "Rapport de Trésorerie");
}

// Covers the two ways of ending without a file: no operation in the period, and storage refused at
// the moment of saving.
TEST_F(RapportCoopec, PeriodeVideEtPermissionRefusee) {
  // No dialog opens for an empty period, so this call can be awaited to its end.
  attendre(banqueCoop::genererRapportTresorerie(_accueil, QDate(2026, 1, 1), QDate(2026, 1, 2)));
  EXPECT_EQ(BarreMessage::dernier(), "Aucune opération sur cette période.");
  EXPECT_EQ(dialogue("RapportGenere"), nullptr);

  // Both permission functions answer that it is refused, so neither can let the save through.
  Autorisations::setPlateforme(
      {[](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       [](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       {}});
  lancerTache(banqueCoop::showRapportTresorerieModal(_accueil), "feuille rapport");
  QDialog* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (feuille = dialogue("rapportTresorerie")) != nullptr; }));
  capturerDeuxThemes(feuille->window(), "rapport_feuille");
  // The sheet starts seven days before the fixed clock's 15 December. That default period holds
  // operations, so generating without touching the dates reaches the dialog.
  EXPECT_EQ(feuille->findChild<QPushButton*>("dateDebut")->text(), "📅  2026-12-08");
  QTest::mouseClick(feuille->findChild<QPushButton*>("generer"), Qt::LeftButton);
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("RapportGenere")) != nullptr; }));
  QTest::mouseClick(d->findChild<QPushButton*>("sauvegarder"), Qt::LeftButton);
  EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Permission de stockage refusée"; }));
  // The platform is static state: left in place, the refusal would carry over to the tests that
  // run after this one.
  Autorisations::setPlateforme({});
}
