#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "core/taches.h"
#include "support/fixtures.h"
#include "ui/dialogue_date.h"
#include "ui/langue_qt.h"
#include "ui/theme.h"

namespace testLangueThemeQt {

namespace {

QWidget* fenetre(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == nom && w->isVisible()) return w;
  return nullptr;
}

// How far the most contrasted pixel stands from the image's commonest colour (its background).
double contrasteTexte(const QImage& image) {
  const QImage im = image.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> nombres;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) ++nombres[im.pixel(x, y)];
  QRgb fond = 0;
  int plus = -1;
  for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
    if (it.value() > plus) {
      plus = it.value();
      fond = it.key();
    }
  double meilleur = 1;
  for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
    meilleur = std::max(meilleur, theme::contraste(QColor(it.key()), QColor(fond)));
  return meilleur;
}

void capturer(const QImage& image, const QString& nom) {
  if (!qEnvironmentVariableIsSet("MERUVA_CAPTURES")) return;
  const QDir dossier(qEnvironmentVariable("MERUVA_CAPTURES"));
  dossier.mkpath(QStringLiteral("."));
  image.save(dossier.filePath(nom + QStringLiteral(".png")));
}

}  // namespace

TEST(LangueQt, BoutonsStandardEtCalendrierEnFrancais) {
  // What the application installs at start (the test main does the same for every test).
  ASSERT_TRUE(langueQt::installerFrancais());
  QDialogButtonBox boutons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
  EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
            QStringLiteral("Annuler"));
  EXPECT_EQ(boutons.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')),
            QStringLiteral("Enregistrer"));
  EXPECT_EQ(QLocale().language(), QLocale::French);

  QCalendarWidget calendrier;
  calendrier.setSelectedDate(QDate(2026, 12, 17));
  calendrier.show();
  auto* mois = calendrier.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(mois, nullptr);
  EXPECT_EQ(mois->text(), QStringLiteral("décembre"));
  // The week starts on Monday, named in French.
  EXPECT_EQ(calendrier.firstDayOfWeek(), Qt::Monday);
  EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("lun."));
}

// The month and year over the navy bar of the date picker, in both themes.
TEST(LangueQt, EnTeteDuSelecteurDeDateLisible) {
  for (bool sombre : {false, true}) {
    SCOPED_TRACE(sombre ? "sombre" : "clair");
    theme::appliquer(sombre);
    QWidget ecran;
    ecran.resize(500, 500);
    ecran.show();
    auto ouvrir = [](QWidget* parent) -> QCoro::Task<> {
      co_await dialogueDate::choisir(parent, QStringLiteral("Date"), QDate(2026, 12, 17), QDate(2020, 1, 1),
                                     QDate(2030, 12, 31));
    };
    lancerTache(ouvrir(&ecran), QStringLiteral("test"));
    ASSERT_TRUE(attendreQue([] { return fenetre(QStringLiteral("selecteurDate")) != nullptr; }));
    QWidget* d = fenetre(QStringLiteral("selecteurDate"));
    epuiserEvenements();
    auto* barre = d->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_NE(barre, nullptr);
    const QImage image = barre->grab().toImage();
    for (const char* nom : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
      auto* b = barre->findChild<QToolButton*>(QString::fromLatin1(nom));
      ASSERT_NE(b, nullptr);
      const QRect r = b->geometry().adjusted(3, 3, -3, -3);
      const QImage bouton =
          image.copy(QRect(r.topLeft() * image.devicePixelRatio(), r.size() * image.devicePixelRatio()));
      EXPECT_GE(contrasteTexte(bouton), 4.5) << nom;
    }
    capturer(d->grab().toImage(), QStringLiteral("selecteur_date_") +
                                      (sombre ? QStringLiteral("sombre") : QStringLiteral("clair")));
    qobject_cast<QDialog*>(d)->reject();
    ASSERT_TRUE(attendreQue([] { return fenetre(QStringLiteral("selecteurDate")) == nullptr; }));
  }
  theme::appliquer(false);
}

// A tooltip reads the same wherever its widget sits: on a screen and in a blue bar, in both themes.
TEST(ThemeInfobulle, UnSeulStyleLisibleDansLesDeuxThemes) {
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QWidget ecran;
    auto* l = new QHBoxLayout(&ecran);
    auto* barre = new QWidget(&ecran);
    barre->setProperty("role", "barre");
    auto* lb = new QHBoxLayout(barre);
    auto* dansBarre = new QToolButton(barre);
    dansBarre->setText(QStringLiteral("⋮"));
    lb->addWidget(dansBarre);
    auto* action = new QToolButton(&ecran);
    action->setText(QStringLiteral("✎"));
    action->setProperty("role", "icone-accent");
    l->addWidget(barre);
    l->addWidget(action);
    ecran.resize(400, 120);
    ecran.show();
    for (QWidget* w : {static_cast<QWidget*>(dansBarre), static_cast<QWidget*>(action)}) {
      SCOPED_TRACE(std::string(sombre ? "sombre " : "clair ") + (w == action ? "action" : "barre"));
      QToolTip::showText(w->mapToGlobal(QPoint(4, 4)), QStringLiteral("Modifier le produit"), w, QRect(),
                         60000);
      QPointer<QWidget> bulle;
      ASSERT_TRUE(
          attendreQue([&] { return (bulle = fenetre(QStringLiteral("qtooltip_label"))) != nullptr; }));
      const QImage image = bulle->grab().toImage();
      // Inside its border: the text on its background.
      const int m = int(3 * image.devicePixelRatio());
      const QImage interieur = image.copy(image.rect().adjusted(m, m, -m, -m));
      EXPECT_GE(contrasteTexte(interieur), 4.5);
      capturer(image, QStringLiteral("infobulle_") +
                          (sombre ? QStringLiteral("sombre_") : QStringLiteral("clair_")) +
                          (w == action ? QStringLiteral("action") : QStringLiteral("barre")));
      QToolTip::hideText();
      attendreQue([] { return fenetre(QStringLiteral("qtooltip_label")) == nullptr; });
    }
  }
  theme::appliquer(false);
}

// A drop-down list shows ten rows at once, or all of them when there are fewer, whole, and stays on
// the screen, whether its field sits high or low there; "FCFA" is not cut.
TEST(ThemeListeDeroulante, DixLignesOuToutesEntieres) {
  const QRect ecranDispo = QGuiApplication::primaryScreen()->availableGeometry();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    for (int lignes : {3, 14}) {
      for (bool enBas : {false, true}) {
        SCOPED_TRACE(std::string(sombre ? "sombre " : "clair ") + std::to_string(lignes) +
                     (enBas ? " en bas" : " en haut"));
        QWidget ecran;
        ecran.setGeometry(ecranDispo.left(), enBas ? ecranDispo.bottom() - 120 : ecranDispo.top(), 400, 110);
        auto* combo = new QComboBox(&ecran);
        for (int i = 0; i < lignes; ++i)
          combo->addItem(i == 1 ? QStringLiteral("FCFA") : QStringLiteral("Ligne %1").arg(i));
        combo->setCurrentIndex(0);
        combo->setGeometry(20, 40, 120, 36);
        ecran.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ecran));
        combo->showPopup();
        QAbstractItemView* vue = combo->view();
        ASSERT_TRUE(attendreQue([&] { return vue->isVisible(); }));
        epuiserEvenements();
        int entieres = 0;
        for (int i = 0; i < lignes; ++i) {
          const QRect r = vue->visualRect(combo->model()->index(i, 0));
          if (r.top() >= 0 && r.bottom() <= vue->viewport()->height()) ++entieres;
        }
        EXPECT_GE(entieres, qMin(lignes, 10));
        EXPECT_TRUE(ecranDispo.contains(vue->window()->frameGeometry())) << vue->window()->y();
        EXPECT_GE(vue->viewport()->width(),
                  vue->fontMetrics().horizontalAdvance(QStringLiteral("FCFA")) + 16);
        if (lignes == 14 && enBas)
          capturer(ecran.screen()
                       ->grabWindow(0)
                       .copy(vue->window()->frameGeometry().united(ecran.frameGeometry()))
                       .toImage(),
                   QStringLiteral("liste_deroulante_") +
                       (sombre ? QStringLiteral("sombre") : QStringLiteral("clair")));
        combo->hidePopup();
      }
    }
  }
  theme::appliquer(false);
}

}  // namespace testLangueThemeQt
