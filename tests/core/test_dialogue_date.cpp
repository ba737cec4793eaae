/*
 * Drives the period picker as a user would: a task opens the dialog and waits on it while the test
 * finds the window, reads it and presses its buttons. The clock is fixed first, because the
 * opening month depends on today's date.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "core/horloge.h"
#include "core/taches.h"
#include "support/fixtures.h"
#include "ui/dialogue_date.h"

namespace {
QDialog* selecteurOuvert() {
  QDialog* d = nullptr;
  // The dialog is opened by a task and may not be there at once, so the search is repeated until
  // it is visible. The result is null if the wait ends without it, hence the ASSERT in the
  // callers.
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
  // The lambda captures nothing and takes pointers as arguments: a coroutine copies its parameters
  // into its frame, whereas captures would die with the temporary lambda.
  lancerTache(
      [](QWidget* f) -> QCoro::Task<> {
        co_await dialogueDate::choisirPeriode(f, QStringLiteral("Aide"), QDate(2000, 1, 1),
                                              QDate(2100, 1, 1));
      }(&fenetre),
      QStringLiteral("test"));
  QDialog* d = selecteurOuvert();
  ASSERT_TRUE(d);
  auto* cal = d->findChild<QCalendarWidget*>("calendrier");
  EXPECT_EQ(cal->yearShown(), 2024);
  EXPECT_EQ(cal->monthShown(), 6);
  EXPECT_FALSE(d->findChild<QPushButton*>("okDate")->isEnabled());
  d->reject();
  // Lets the first task finish closing before a second picker is opened and searched for.
  pomper(20);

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
  // The proposed 01/12/2019 to 30/06/2024 is cut at both ends to the selectable limits.
  EXPECT_EQ(d->findChild<QLabel*>("bornesPeriode")->text(), "Du 01/01/2020 au 09/06/2024");
  d->findChild<QPushButton*>("okDate")->click();
  ASSERT_TRUE(attendreQue([&] { return choix.has_value(); }));
  EXPECT_EQ(choix->first, QDate(2020, 1, 1));
  EXPECT_EQ(choix->second, QDate(2024, 6, 9));
  horloge::reinitialiser();
}
