/*
 * Checks the receipt format dialog and the guarded print call of impressionRecu. For the dialog,
 * choisirA4() plays the same clicks under each setting and counts the callbacks, so the table
 * shows when a choice is reported and whether printing follows. For printing, the tests watch the
 * busy and error callbacks when the document fails or a print is already running.
 */
#include <gtest/gtest.h>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "core/erreur.h"
#include "impression/impression_recu.h"
#include "support/fixtures.h"

namespace impressionRecuTest {

namespace {
struct IssueFormat {
  QStringList choisis;
  int impressions = 0;
};

// Opens the dialog on the roll, checks A4, then presses `bouton`.
IssueFormat choisirA4(bool immediat, const char* bouton) {
  QWidget ecran;
  IssueFormat r;
  // A guarded pointer, because closing the dialog may delete it; the check after the click accepts
  // either a deleted or a hidden dialog.
  QPointer<QDialog> d = impressionRecu::dialogueFormat(
      &ecran,
      {.format = "thermique", .choix = impressionRecu::choixRouleauA4("Rouleau"), .choixImmediat = immediat},
      [&](const QString& v) { r.choisis << v; }, [&] { ++r.impressions; });
  EXPECT_TRUE(d->findChild<QRadioButton*>("format_thermique")->isChecked());
  // With choixImmediat the choice is reported here, before any button is pressed; otherwise it
  // waits for the print button.
  d->findChild<QRadioButton*>("format_a4")->setChecked(true);
  d->findChild<QPushButton*>(bouton)->click();
  EXPECT_TRUE(!d || !d->isVisible());
  return r;
}
}  // namespace

TEST(ImpressionRecu, LeChoixDuFormatGardeOuAttendSelonLeDialogue) {
  const struct {
    bool immediat;
    const char* bouton;
    QStringList choisis;
    int impressions;
  } cas[] = {{true, "annulerFormat", {"a4"}, 0},  // kept even when cancelled
             {true, "imprimerFormat", {"a4"}, 1},
             {false, "annulerFormat", {}, 0},  // a cancelled dialog changes nothing
             {false, "imprimerFormat", {"a4"}, 1}};
  for (const auto& c : cas) {
    const IssueFormat r = choisirA4(c.immediat, c.bouton);
    // Compares the whole list, so a choice reported twice, once on the click and once on printing,
    // would fail as well.
    EXPECT_EQ(r.choisis, c.choisis) << c.immediat << c.bouton;
    EXPECT_EQ(r.impressions, c.impressions) << c.immediat << c.bouton;
  }
}

TEST(ImpressionRecu, UnDocumentQuiEchoueEstSignaleEtLEcranRedevientLibre) {
  QWidget ecran;
  QList<bool> occupe;
  QString erreur;
  // The exception thrown by the document does not come out of this call: it ends in the error
  // callback, and the busy flag goes back to false.
  attendre(impressionRecu::imprimer(
      &ecran,
      {.document = []() -> QByteArray { throw ErreurMeruva(QStringLiteral("plus de papier")); },
       .nom = "Reçu"},
      [&](bool oui) { occupe << oui; }, [&](QWidget*, const QString& e) { erreur = e; }));
  EXPECT_EQ(occupe, (QList<bool>{true, false}));
  EXPECT_EQ(erreur, "plus de papier");
}

TEST(ImpressionRecu, UneImpressionEnCoursNEnLancePasUneAutre) {
  QWidget ecran;
  bool construit = false;
  int appels = 0;
  attendre(impressionRecu::imprimer(&ecran,
                                    {.document =
                                         [&] {
                                           construit = true;
                                           return QByteArray();
                                         },
                                     .dejaEnCours = true},
                                    [&](bool) { ++appels; }));
  // The call returns before building anything, and leaves the busy flag alone, since it belongs to
  // the print under way.
  EXPECT_FALSE(construit);
  EXPECT_EQ(appels, 0);
}

}  // namespace impressionRecuTest
