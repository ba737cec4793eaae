/*
 * Drives the date and period pickers as a user would, through their real widgets. Each picker runs
 * as a coroutine started by `lancerTache`; the test then finds the visible dialog by object name
 * among the top-level windows, acts on it, and processes events until the coroutine has written
 * its answer into the test's local variables. Where today's date matters, the clock is fixed
 * before the picker opens.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/horloge.h"
#include "core/taches.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/dialogue_date.h"

namespace {
// Processes events until a visible period picker turns up among the top-level windows. The wait's
// own result is ignored: a null return tells the caller that none appeared.
QDialog* selecteurOuvert() {
  QDialog* d = nullptr;
  attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* x = qobject_cast<QDialog*>(w); x && x->objectName() == "selecteurPeriode" && x->isVisible())
        d = x;
    return d != nullptr;
  });
  return d;
}
}  // namespace

// Without a current period the picker opens on today, not on its last selectable date, with nothing
// chosen; a period outside the limits is brought within them.
TEST(DialogueDate, PeriodeSansPeriodeCouranteOuHorsLimites) {
  horloge::fixer(QDateTime(QDate(2024, 6, 9), QTime(10, 0)));
  QWidget fenetre;
  fenetre.resize(600, 500);
  fenetre.show();
  // The window is passed as an argument rather than captured: a coroutine keeps its parameters in
  // its own frame, while the lambda's captures would die with the temporary lambda at the end of
  // this statement.
  lancerTache(
      [](QWidget* f) -> QCoro::Task<> {
        co_await dialogueDate::choisirPeriode(f, QStringLiteral("Aide"), QDate(2000, 1, 1),
                                              QDate(2100, 1, 1));
      }(&fenetre),
      QStringLiteral("test"));
  QDialog* d = selecteurOuvert();
  ASSERT_TRUE(d);
  auto* cal = d->findChild<QCalendarWidget*>("calendrier");
  // The limits run from 2000 to 2100, so June 2024 can only come from the fixed clock and not from
  // either limit.
  EXPECT_EQ(cal->yearShown(), 2024);
  EXPECT_EQ(cal->monthShown(), 6);
  EXPECT_FALSE(d->findChild<QPushButton*>("okDate")->isEnabled());
  d->reject();
  // Lets the dismissed picker finish before the next one, which has the same object name, is
  // looked for.
  epuiserEvenements();

  std::optional<std::pair<QDate, QDate>> choix;
  lancerTache(
      [](QWidget* f, std::optional<std::pair<QDate, QDate>>* c) -> QCoro::Task<> {
        *c = co_await dialogueDate::choisirPeriode(f, QStringLiteral("Aide"), QDate(2020, 1, 1),
                                                   QDate(2024, 6, 9), QStringLiteral("Valider"),
                                                   {QDate(2019, 12, 1), QDate(2024, 6, 30)});
      }(&fenetre, &choix),
      QStringLiteral("test"));
  d = selecteurOuvert();
  ASSERT_TRUE(d);
  // Both ends get clamped: 01/12/2019 rises to the lower limit 01/01/2020, and 30/06/2024 falls to
  // the upper limit 09/06/2024.
  EXPECT_EQ(d->findChild<QLabel*>("bornesPeriode")->text(), "Du 01/01/2020 au 09/06/2024");
  d->findChild<QPushButton*>("okDate")->click();
  ASSERT_TRUE(attendreQue([&] { return choix.has_value(); }));
  EXPECT_EQ(choix->first, QDate(2020, 1, 1));
  EXPECT_EQ(choix->second, QDate(2024, 6, 9));
  horloge::reinitialiser();
}

// A birth date: the year typed in the calendar's year field then Enter moves the date to that year
// and keeps the picker open; OK then gives it. A six-week month shows its last row and Sunday whole.
TEST(DialogueDate, AnneeTapeeEtMoisEntier) {
  horloge::fixer(QDateTime(QDate(2026, 8, 20), QTime(10, 0)));
  QWidget fenetre;
  fenetre.resize(600, 500);
  fenetre.show();
  std::optional<QDate> choix;
  bool fini = false;
  lancerTache(
      [](QWidget* f, std::optional<QDate>* c, bool* fin) -> QCoro::Task<> {
        *c = co_await dialogueDate::choisir(f, QStringLiteral("Date de naissance"), QDate(2026, 8, 20),
                                            QDate(1900, 1, 1), QDate(2026, 12, 31));
        *fin = true;
      }(&fenetre, &choix, &fini),
      QStringLiteral("test"));
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* x = qobject_cast<QDialog*>(w); x && x->objectName() == "selecteurDate" && x->isVisible())
        d = x;
    return d != nullptr;
  }));
  // Pending layout and paint events must run first, as the cell geometry is measured next.
  epuiserEvenements();
  auto* cal = d->findChild<QCalendarWidget*>("calendrier");
  // August 2026 spans six weeks: its last row and the Sunday column are inside the view.
  auto* vue = cal->findChild<QTableView*>("qt_calendar_calendarview");
  ASSERT_NE(vue, nullptr);
  const QAbstractItemModel* m = vue->model();
  // The bottom right cell stands for both the last row and the Sunday column. With Monday first, 1
  // August 2026 is a Saturday: five leading days plus 31 make 36 cells, one more than five weeks
  // hold.
  const QRect dernier = vue->visualRect(m->index(m->rowCount() - 1, m->columnCount() - 1));
  EXPECT_TRUE(vue->viewport()->rect().contains(dernier))
      << dernier.bottom() << " " << vue->viewport()->height();

  // The year field is an editor that the calendar shows only after its year button is clicked, so
  // the test waits for it to be visible and focused before typing.
  QTest::mouseClick(cal->findChild<QToolButton*>("qt_calendar_yearbutton"), Qt::LeftButton);
  auto* annee = cal->findChild<QSpinBox*>("qt_calendar_yearedit");
  ASSERT_TRUE(attendreQue([&] { return annee->isVisible() && annee->hasFocus(); }));
  // Selecting the old year makes the typed digits replace it instead of being added to it.
  annee->selectAll();
  QTest::keyClicks(annee, "1990");
  QTest::keyClick(annee, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return cal->selectedDate() == QDate(1990, 8, 20); }));
  // Enter in the year field must commit the year only, without also setting off the dialog's OK.
  EXPECT_FALSE(fini);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(cal->selectedDate(), QDate(1990, 8, 20));
  EXPECT_EQ(cal->yearShown(), 1990);
  // This second Enter goes to whichever widget now has the focus, and it must accept the picker
  // without a click on OK.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(choix, QDate(1990, 8, 20));
  horloge::reinitialiser();
}

// Opened on the year list: the initial year is current and in view; a year taken by a click or by
// Enter shows that year's days on the same day and month, the picker still open; OK gives the date.
// Without the choice the picker opens on the days, as before.
TEST(DialogueDate, OuvertureSurLaListeDesAnnees) {
  QWidget fenetre;
  fenetre.resize(600, 500);
  fenetre.show();
  // Opens the picker in the given mode and returns its dialog, or null if none appears. The answer
  // is written through `choix` and `fini`, so both must outlive the task.
  const auto ouvrirSur = [&](dialogueDate::Ouverture o, std::optional<QDate>* choix, bool* fini) {
    lancerTache(
        [](QWidget* f, dialogueDate::Ouverture o, std::optional<QDate>* c, bool* fin) -> QCoro::Task<> {
          *c = co_await dialogueDate::choisir(f, QStringLiteral("Mois"), QDate(2024, 3, 31),
                                              QDate(2015, 1, 1), QDate(2100, 1, 1), o);
          *fin = true;
        }(&fenetre, o, choix, fini),
        QStringLiteral("test"));
    QDialog* d = nullptr;
    attendreQue([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<QDialog*>(w); x && x->objectName() == "selecteurDate" && x->isVisible())
          d = x;
      return d != nullptr;
    });
    epuiserEvenements();
    return d;
  };

  for (const bool parClic : {true, false}) {
    SCOPED_TRACE(parClic ? "clic" : "Entrée");
    std::optional<QDate> choix;
    bool fini = false;
    QDialog* d = ouvrirSur(dialogueDate::Ouverture::Annees, &choix, &fini);
    ASSERT_TRUE(d);
    auto* annees = d->findChild<QListWidget*>("listeAnnees");
    auto* cal = d->findChild<QCalendarWidget*>("calendrier");
    ASSERT_TRUE(annees && annees->isVisible());
    EXPECT_FALSE(cal->isVisible());
    // Both limits are included: 2015 to 2100 gives 86 rows.
    EXPECT_EQ(annees->count(), 2100 - 2015 + 1);
    ASSERT_TRUE(annees->currentItem());
    EXPECT_EQ(annees->currentItem()->text(), "2024");
    // A partly visible row is enough here, hence `intersects` rather than `contains`.
    EXPECT_TRUE(annees->viewport()->rect().intersects(annees->visualItemRect(annees->currentItem())));
    EXPECT_TRUE(annees->hasFocus());
    if (parClic) capturerDeuxThemes(d, QStringLiteral("selecteur_date_annees"));
    QListWidgetItem* cible = annees->findItems("2031", Qt::MatchExactly).value(0);
    ASSERT_TRUE(cible);
    if (parClic) {
      // The click is aimed at viewport coordinates, so the row has to be scrolled into view first;
      // otherwise its rectangle could lie outside the visible area.
      annees->scrollToItem(cible);
      QTest::mouseClick(annees->viewport(), Qt::LeftButton, {}, annees->visualItemRect(cible).center());
    } else {
      annees->setCurrentItem(cible);
      QTest::keyClick(annees, Qt::Key_Return);
    }
    epuiserEvenements();
    EXPECT_FALSE(fini);
    EXPECT_FALSE(annees->isVisible());
    EXPECT_TRUE(cal->isVisible());
    // 31 March exists in both 2024 and 2031, so the day carries over without adjustment.
    EXPECT_EQ(cal->selectedDate(), QDate(2031, 3, 31));
    EXPECT_EQ(cal->yearShown(), 2031);
    d->findChild<QPushButton*>("okDate")->click();
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_EQ(choix, QDate(2031, 3, 31));
  }

  std::optional<QDate> choix;
  bool fini = false;
  QDialog* d = ouvrirSur(dialogueDate::Ouverture::Jours, &choix, &fini);
  ASSERT_TRUE(d);
  // In this mode the year list isn't merely hidden: it must not exist in the dialog at all.
  EXPECT_FALSE(d->findChild<QListWidget*>("listeAnnees"));
  EXPECT_TRUE(d->findChild<QCalendarWidget*>("calendrier")->isVisible());
  d->reject();
  // `choix` is empty both before an answer and after a dismissal, so `fini` is what proves that
  // the coroutine has ended.
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(choix);
}
