#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "core/filtre_periode.h"
#include "core/horloge.h"
#include "support/fixtures.h"
#include "ui/barre_filtre_periode.h"
#include "ui/theme.h"

namespace {

class FiltrePeriodeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    horloge::reinitialiser();
    BarreFiltrePeriode::setChoixIntervalle({});
  }
  static void le(int a, int m, int j) { horloge::fixer(QDateTime(QDate(a, m, j), QTime(15, 30))); }
};

TEST_F(FiltrePeriodeTest, BoundsSummaryAndClausePerPeriod) {
  const QDateTime d1(QDate(2026, 3, 16), QTime(9, 0)), d0(QDate(2026, 3, 1), QTime(23, 0));
  const struct {
    int a, m, j;
    FiltrePeriode filtre;
    const char *debut, *fin, *resume;
  } cas[] = {
      {2026, 3, 18, FiltrePeriode(Periode::tout), "", "", "Toutes les périodes"},
      {2026, 3, 18, FiltrePeriode(Periode::aujourdhui), "2026-03-18", "2026-03-18", "18/03/2026"},
      {2024, 3, 1, FiltrePeriode(Periode::hier), "2024-02-29", "2024-02-29", "29/02/2024"},
      {2026, 3, 1, FiltrePeriode(Periode::hier), "2026-02-28", "2026-02-28", "28/02/2026"},
      {2026, 3, 16, FiltrePeriode(Periode::semaine), "2026-03-16", "2026-03-16", "16/03/2026"},  // a Monday
      {2026, 3, 22, FiltrePeriode(Periode::semaine), "2026-03-16", "2026-03-22",
       "du 16/03/2026 au 22/03/2026"},
      {2026, 3, 1, FiltrePeriode(Periode::mois), "2026-03-01", "2026-03-01", "01/03/2026"},
      {2026, 3, 18, FiltrePeriode(Periode::mois), "2026-03-01", "2026-03-18", "du 01/03/2026 au 18/03/2026"},
      {2026, 3, 18, FiltrePeriode(Periode::intervalle, d1, d0), "2026-03-01", "2026-03-16",
       "du 01/03/2026 au 16/03/2026"},
      {2026, 3, 18, FiltrePeriode(Periode::intervalle, d1, std::nullopt), "", "", "Toutes les périodes"},
  };
  for (const auto& c : cas) {
    le(c.a, c.m, c.j);
    const BornesPeriode b = c.filtre.bornes();
    EXPECT_EQ(b.borneDebut, QString::fromUtf8(c.debut)) << c.resume;
    EXPECT_EQ(b.borneFin, QString::fromUtf8(c.fin)) << c.resume;
    EXPECT_EQ(c.filtre.resume(), QString::fromUtf8(c.resume));
    const auto [sql, args] = b.clause();
    if (b.vides()) {
      EXPECT_TRUE(sql.isEmpty());
      EXPECT_TRUE(args.isEmpty());
    } else {
      EXPECT_EQ(sql, QStringLiteral("date(date_operation) BETWEEN date(?) AND date(?)"));
      EXPECT_EQ(args, (QVariantList{b.borneDebut, b.borneFin}));
    }
  }
  EXPECT_EQ(FiltrePeriode::joli({QStringLiteral("x"), QStringLiteral("2026-03-02")}),
            QStringLiteral("du x au 02/03/2026"));
}

TEST_F(FiltrePeriodeTest, SearchFoldsAccentsAndCaseAndReadsNumbers) {
  const struct {
    const char* recherche;
    QVariantList valeurs;
    bool attendu;
  } cas[] = {
      {"ELODIE", {QStringLiteral("Élodie")}, true},
      {"garcon", {QVariant(), QStringLiteral("Garçon")}, true},
      {"Garçon", {QStringLiteral("garcon")}, true},
      {"x", {QVariant()}, false},
      {"   ", {QVariant()}, true},
      {"1500", {1500.0}, true},
      {"1500.0", {1500.0}, true},
      {"1500.0", {1500}, false},  // a whole number reads as digits only
      {"12.5", {12.5}, true},
      {"œ", {QStringLiteral("oe")}, false},
      {" ñu ", {QStringLiteral("Ñuñez")}, true},
  };
  for (const auto& c : cas)
    EXPECT_EQ(FiltrePeriode().copie({}, {}, {}, QString::fromUtf8(c.recherche)).correspond(c.valeurs),
              c.attendu)
        << c.recherche;
  le(2026, 3, 18);
  const FiltrePeriode f = FiltrePeriode(Periode::aujourdhui).copie({}, {}, {}, QStringLiteral("  Awa "));
  EXPECT_EQ(f.recherche(), QStringLiteral("  Awa "));
  EXPECT_EQ(f.resume(), QStringLiteral("18/03/2026 · « Awa »"));
  EXPECT_EQ(f.copie({}, {}, {}, QStringLiteral("  ")).resume(), QStringLiteral("18/03/2026"));
}

TEST_F(FiltrePeriodeTest, CopyKeepsTheDatesAndReloadFollowsPeriodOnly) {
  const QDateTime a(QDate(2026, 3, 2), QTime(0, 0)), b(QDate(2026, 3, 5), QTime(0, 0));
  const FiltrePeriode f(Periode::intervalle, a, b);
  const FiltrePeriode g = f.copie(Periode::mois);
  EXPECT_EQ(g.debut(), a);
  EXPECT_EQ(g.fin(), b);
  EXPECT_FALSE(g.memePeriode(f));
  EXPECT_TRUE(f.copie({}, {}, {}, QStringLiteral("x")).memePeriode(f));
  EXPECT_TRUE(f.memePeriode(FiltrePeriode(Periode::intervalle, a.toUTC(), b)));  // the same instant
}

class BarreFiltrePeriodeTest : public FiltrePeriodeTest {
 protected:
  void SetUp() override {
    le(2026, 3, 18);
    barre = std::make_unique<BarreFiltrePeriode>(QStringLiteral("Libellé, type, devise..."),
                                                 [this](const FiltrePeriode& f) {
                                                   recus << f;
                                                   barre->afficher(f, lignes);
                                                 });
    barre->afficher(FiltrePeriode(), lignes);
  }
  QPushButton* puce(Periode p) const {
    return barre->findChild<QPushButton*>(QStringLiteral("puce_periode_%1").arg(static_cast<int>(p)));
  }
  QString resume() const { return barre->findChild<QLabel*>(QStringLiteral("resume_periode"))->text(); }
  std::unique_ptr<BarreFiltrePeriode> barre;
  QList<FiltrePeriode> recus;
  std::optional<int> lignes;
};

TEST_F(BarreFiltrePeriodeTest, ChipsSearchAndRangePickerHandOverNewFilters) {
  EXPECT_EQ(resume(), QStringLiteral("Toutes les périodes"));
  puce(Periode::mois)->click();
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus.last().periode(), Periode::mois);
  EXPECT_TRUE(puce(Periode::mois)->isChecked());
  EXPECT_FALSE(puce(Periode::tout)->isChecked());
  // A dismissed picker hands nothing over and the chip stays as it was.
  std::pair<QDate, QDate> initiale;
  BarreFiltrePeriode::setChoixIntervalle([&](std::pair<QDate, QDate> i) {
    initiale = i;
    return std::nullopt;
  });
  puce(Periode::intervalle)->click();
  EXPECT_EQ(recus.size(), 1);
  EXPECT_FALSE(puce(Periode::intervalle)->isChecked());
  EXPECT_EQ(initiale, std::pair(QDate(2026, 3, 1), QDate(2026, 3, 18)));
  BarreFiltrePeriode::setChoixIntervalle(
      [&](std::pair<QDate, QDate>) { return std::pair(QDate(2026, 3, 2), QDate(2026, 3, 5)); });
  puce(Periode::intervalle)->click();
  ASSERT_EQ(recus.size(), 2);
  EXPECT_EQ(resume(), QStringLiteral("du 02/03/2026 au 05/03/2026"));
  puce(Periode::tout)->click();
  // The picker opened again starts from the kept dates.
  BarreFiltrePeriode::setChoixIntervalle([&](std::pair<QDate, QDate> i) {
    initiale = i;
    return std::nullopt;
  });
  puce(Periode::intervalle)->click();
  EXPECT_EQ(initiale, std::pair(QDate(2026, 3, 2), QDate(2026, 3, 5)));

  auto* recherche = barre->findChild<QLineEdit*>(QStringLiteral("recherche_periode"));
  EXPECT_EQ(recherche->placeholderText(), QStringLiteral("Libellé, type, devise..."));
  bool infobulle = false;
  for (const QAction* a : recherche->findChildren<QAction*>())
    infobulle |= a->toolTip() == QStringLiteral("Effacer la recherche");
  EXPECT_TRUE(infobulle);
  recherche->setFocus();
  lignes = 1;
  recherche->setText({});
  QTest::keyClicks(recherche, QStringLiteral(" a"));
  EXPECT_EQ(recus.last().recherche(), QStringLiteral(" a"));
  EXPECT_EQ(resume(), QStringLiteral("Toutes les périodes · « a » · 1 ligne"));
  lignes = 0;
  recherche->clear();
  EXPECT_EQ(recus.last().recherche(), QString());
  EXPECT_EQ(resume(), QStringLiteral("Toutes les périodes · 0 lignes"));
}

TEST_F(BarreFiltrePeriodeTest, ChipsAndSearchShareARowFrom700Pixels) {
  auto* recherche = barre->findChild<QLineEdit*>(QStringLiteral("recherche_periode"));
  auto* bande = barre->findChild<QScrollArea*>(QStringLiteral("bande_periodes"));
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  for (const int largeur : {699, 700}) {
    barre->resize(largeur, 140);
    barre->show();
    QCoreApplication::processEvents();
    if (largeur >= 700) {
      EXPECT_EQ(recherche->width(), 280);
      EXPECT_GT(recherche->x(), bande->x());
      EXPECT_LT(recherche->y(), bande->geometry().bottom());
    } else {
      EXPECT_GT(bande->y(), recherche->y());
      EXPECT_GT(recherche->width(), 600);
    }
    if (dossier.isEmpty()) continue;
    QDir().mkpath(dossier);
    barre->afficher(FiltrePeriode(Periode::mois).copie({}, {}, {}, QStringLiteral("Awa")), 12);
    for (const bool sombre : {false, true}) {
      theme::appliquer(sombre);
      QCoreApplication::processEvents();
      barre->grab().save(dossier + QStringLiteral("/barre_filtre_%1_%2.png")
                                       .arg(largeur)
                                       .arg(sombre ? QStringLiteral("sombre") : QStringLiteral("clair")));
    }
  }
  theme::appliquer(false);
}

}  // namespace
