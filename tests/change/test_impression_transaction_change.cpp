/*
 * Opens the receipt screen of a currency exchange against a recording print spool and checks what
 * comes out: the A4 page, the thermal roll and the text handed to the share action. The fixture
 * sets the clock, the preferences and the spool before a screen is built, because opening one
 * starts a print without a click. PDFs are read back two ways, as text through plat and as images
 * whose code must give the operation number. One test follows a window from its opening print to a
 * reprint in another format; the other covers missing names and sharing.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/aide_pdf.h"
#include "secteurs/change/impression_transaction_change.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace testImpressionTransactionChange {

namespace {
// One exchange of 100 USD at 2800, hence 280 000 FC handed over. The profit and the e-mail are
// filled in so that the tests can show the first stays off the paper and the second off the
// screen.
QVariantMap operation(const QString& client = QStringLiteral("Mme Bahati"),
                      const QString& caissier = "Awa K.") {
  return {{"iu", "20240320110000AB12"},
          {"date_operation", "2024-03-20 11:00:00"},
          {"provenance", "USD"},
          {"restituer", "FC"},
          {"montant_recu", 100.0},
          {"montant_remis", 280000.0},
          {"taux_applique", 2800.0},
          {"profit", 5000.0},
          {"user", "awa@exemple.cd"},
          {"nom_user", caissier},
          {"client", client}};
}

// Grouped figures can carry a narrow no-break space (U+202F) or a no-break space (U+00A0). Both
// become a plain space, so expected strings such as 280 000,00 FC match when typed normally.
QString plat(QString t) {
  t.replace(QChar(0x202F), QLatin1Char(' '));
  t.replace(QChar(0x00A0), QLatin1Char(' '));
  return t;
}

class ImpressionTransactionChangeTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // Five seconds after the row's own 11:00:00, so the time of printing can be told from the time
    // of the exchange.
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0, 5)));
    chemins::setDossierDocuments(dossier() + QStringLiteral("/documents"));
    // The mention is the four letters null, not an absent value; the roll is later checked not to
    // print them.
    for (const auto& [cle, valeur] : {std::pair{"entreprise", "Change Express"},
                                      {"nom", "Awa"},
                                      {"mention_facture", "null"},
                                      {"meruva", "oui"}})
      PreferencesStore::instance().setString(QString::fromLatin1(cle), QString::fromLatin1(valeur));
    _spool = SpoolImpression::installer();
  }
  void TearDown() override {
    // The window goes before the spool, so no screen is left that could still print to it.
    _fenetre.reset();
    _spool.reset();
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  ImpressionTransactionChange* ouvrir(const QVariantMap& op) {
    _fenetre = std::make_unique<Navigateur>();
    _fenetre->resize(720, 820);
    auto* e = new ImpressionTransactionChange(op);
    _fenetre->push(e);
    _fenetre->show();
    // Waiting only for the end of printing could succeed before the print had begun. A job or a
    // dialog must therefore be recorded first, and only then is the busy flag awaited.
    EXPECT_TRUE(attendreQue([this] { return _spool->travaux().size() + _spool->dialogues.size() >= 1; }));
    EXPECT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
    return e;
  }
  // Writes a picture only when MERUVA_CAPTURES names a folder. The result of save is ignored, so a
  // failed capture does not fail the test.
  static void capturer(const QImage& page, const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    page.save(dossier + QStringLiteral("/") + nom + QStringLiteral(".png"));
  }
  void capturerEcran(const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      laisserPasserTempsReel(80);  // an image for review: fades and slides end, which no event marks
      epuiserEvenements();
      _fenetre->grab().save(dossier + QStringLiteral("/change_") + nom +
                            (sombre ? QStringLiteral("_sombre.png") : QStringLiteral("_clair.png")));
    }
    theme::appliquer(false);
  }
  std::shared_ptr<SpoolImpression> _spool;
  std::unique_ptr<Navigateur> _fenetre;
};

TEST_F(ImpressionTransactionChangeTest, OpeningPrintsOneA4PageWhoseCodeReadsAsTheOperation) {
  auto* e = ouvrir(operation());
  // ouvrir is content with a job or a dialog; the PDF is read from the dialog here, so one is
  // required.
  ASSERT_TRUE(attendreQue([&] { return !_spool->dialogues.empty(); }));
  ASSERT_EQ(_spool->dialogues.size(), 1u);
  EXPECT_TRUE(_spool->dialogues.front().nomTache.startsWith(QStringLiteral("Operation_Change_")));
  const QByteArray doc = _spool->dialogues.front().pdf;
  ASSERT_EQ(taillesPagesPdf(doc).size(), 1u);
  // A4 is 210 mm wide: 210 / 25.4 × 72 gives 595.3 points, inside the tolerance of 1.
  EXPECT_NEAR(taillesPagesPdf(doc).front().width(), 595, 1);
  const QString texte = plat(texteDuPdf(doc));
  for (const char* attendu : {"Change Express", "Adresse non définie", "Tel: Non disponible",
                              "OPÉRATION DE CHANGE", "Date: 20/03/2024 11:00:05", "Opérateur: Awa",
                              "N° Opération: 20240320110000AB12", "Client: Mme Bahati", "100,00 USD",
                              "280 000,00 FC", "2 800", "RÉCAPITULATIF", "Awa K.", "Scannez pour vérifier"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
  EXPECT_FALSE(texte.contains(QStringLiteral("5 000")));
  const auto pages = rendrePagesPdf(doc);
  EXPECT_EQ(lireCodes(pages.front()), QStringList{QStringLiteral("20240320110000AB12")});
  capturer(rendrePagesPdf(doc, 100).front(), QStringLiteral("change_recu_a4"));
  EXPECT_EQ(plat(e->findChild<QLabel*>(QStringLiteral("detail_5"))->text()), QStringLiteral("280 000,00 FC"));
  // The operator is named the same on screen as on the paper, never by an e-mail beside a name.
  QStringList textes;
  for (QLabel* l : e->findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(textes.contains(QStringLiteral("Awa K."))) << textes.join(" | ").toStdString();
  EXPECT_FALSE(textes.contains(QStringLiteral("awa@exemple.cd")));
  // The screen shows the row's time, 11:00:00, where the paper above carries the clock's 11:00:05.
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("detail_1"))->text(), QStringLiteral("20/03/2024 11:00:00"));
  capturerEcran(QStringLiteral("recu"));

  // The roll on choice, kept for the next print.
  e->findChild<QPushButton*>(QStringLiteral("reimprimer"))->click();
  // Looked up without a wait, so the dialog has to exist, and not block, by the time click
  // returns.
  auto* d = _fenetre->window()->findChild<QDialog*>(QStringLiteral("formatImpression"));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("format_a4"))->isChecked());
  d->findChild<QRadioButton*>(QStringLiteral("format_thermique"))->setChecked(true);
  d->findChild<QPushButton*>(QStringLiteral("imprimerFormat"))->click();
  // The opening print already counts for one, so a total of two means the second has arrived, by
  // whichever of the three routes.
  EXPECT_TRUE(attendreQue(
      [this] { return _spool->travaux().size() + _spool->dialogues.size() + _spool->apercus.size() >= 2; }));
  EXPECT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
  EXPECT_EQ(e->format(), QStringLiteral("thermique"));
  const QByteArray ticket = e->document(horloge::maintenant());
  // 200 points are about 70.6 mm, so a page still laid out as A4 fails here.
  EXPECT_LT(taillesPagesPdf(ticket).front().width(), 200);
  const QString t = plat(texteDuPdf(ticket));
  EXPECT_TRUE(t.contains(QStringLiteral("Application: MERUVA"))) << t.toStdString();
  EXPECT_FALSE(t.contains(QStringLiteral("null")));
  EXPECT_EQ(lireCodes(rendrePagesPdf(ticket, 300).front()),
            QStringList{QStringLiteral("20240320110000AB12")});
  capturer(rendrePagesPdf(ticket, 200).front(), QStringLiteral("change_recu_ticket"));
}

TEST_F(ImpressionTransactionChangeTest, AnEmptyClientAndCashierAndTheSharedText) {
  PreferencesStore::instance().setString(QStringLiteral("mention_facture"),
                                         QStringLiteral("Merci, à bientôt"));
  // Two spaces stand for the cashier: a blank name has to be treated like a missing one.
  const QVariantMap op = operation(QString(), QStringLiteral("  "));
  const QByteArray a4 =
      ImpressionTransactionChange::pdfA4(op, {"F", "A", "T", "", "", "Awa", {}}, horloge::maintenant());
  const QString texte = plat(texteDuPdf(a4));
  EXPECT_TRUE(texte.contains(QStringLiteral("Client:"))) << texte.toStdString();
  // The signed-in user signs for a row without cashier name.
  EXPECT_EQ(texte.count(QStringLiteral("Awa")), 2) << texte.toStdString();
  auto* e = ouvrir(operation());
  Partage partage;
  // The action holds a local by reference, so it is withdrawn right after the click, before that
  // local goes out of scope.
  partage::setAction([&](const Partage& p) {
    partage = p;
    return true;
  });
  e->findChild<QPushButton*>(QStringLiteral("partager"))->click();
  partage::setAction({});
  // As long as the title: OPÉRATION DE CHANGE has 19 characters.
  const QString tirets(19, QLatin1Char('-'));
  // The last, empty element means the text ends with a line break. The closing thanks stay the
  // same although mention_facture was changed above.
  EXPECT_EQ(plat(partage.texte).split(QLatin1Char('\n')),
            (QStringList{"OPÉRATION DE CHANGE", tirets, "Donné : 100,00 USD", "Reçu : 280 000,00 FC",
                         "Taux : 2 800", "N° Opération : 20240320110000AB12", "Date : 20/03/2024 11:00",
                         "Opérateur : Awa K.", tirets, "Merci de votre confiance", ""}));
  EXPECT_EQ(partage.fichier, QDir(copieTravail::dossier()).filePath("change_20240320110000AB12.txt"));
  EXPECT_TRUE(plat(texteDuPdf(e->document(horloge::maintenant()))).contains(QStringLiteral("Scannez")));
}
}  // namespace

}  // namespace testImpressionTransactionChange
