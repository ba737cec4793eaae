#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "support/fixtures.h"
#include "ui/attente_page.h"
#include "ui/lire_pdf.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/scanner_screen.h"
#include "ui/theme.h"

namespace {

void capturerPage(QWidget& w, const QString& nom) {
  if (!qEnvironmentVariableIsSet("MERUVA_CAPTURES")) return;
  const QDir dossier(qEnvironmentVariable("MERUVA_CAPTURES"));
  dossier.mkpath(QStringLiteral("."));
  w.grab().save(dossier.filePath(nom +
                                 (theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair")) +
                                 QStringLiteral(".png")));
}

// The navigator lets go of a page with deleteLater, which the test's own event pumping does not run.
void liberer() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  pomper(5);
}

// Starts a wait and records its answer.
struct ReponseAttendue {
  std::optional<QVariant> valeur;
};
QCoro::Task<> attendreReponse(QCoro::Task<QVariant> t, std::shared_ptr<ReponseAttendue> r) {
  r->valeur = co_await std::move(t);
}
QCoro::Task<> attendreFin(QCoro::Task<> t, std::shared_ptr<bool> fini) {
  co_await std::move(t);
  *fini = true;
}

class PagesAttente : public ::testing::Test {
 protected:
  void SetUp() override {
    Pages::enregistrer(QStringLiteral("ScannerScreen"), [](const QVariantMap&) { return new ScannerScreen; });
    Pages::enregistrer(QStringLiteral("LirePDF"), [](const QVariantMap& a) {
      return new LirePDF(a.value(QStringLiteral("chemin")).toString());
    });
    nav.resize(720, 560);
    nav.push(new QWidget);
    nav.show();
  }
  void TearDown() override {
    Pages::retirer(QStringLiteral("ScannerScreen"));
    Pages::retirer(QStringLiteral("LirePDF"));
    partage::setAction({});
    LirePDF::setImpression({});
    theme::appliquer(false);
  }
  Navigateur nav;
};

TEST_F(PagesAttente, ScannerRendLeCodeOuRien) {
  const struct {
    const char* saisie;  // nullptr: Escape
    QVariant attendu;
  } cas[] = {{"  6001234567890\n", QStringLiteral("6001234567890")}, {nullptr, QVariant()}};
  for (const auto& c : cas) {
    auto r = std::make_shared<ReponseAttendue>();
    auto t = attendreReponse(attentePage::pousserEtAttendreReponse(&nav, QStringLiteral("ScannerScreen")), r);
    auto* champ = nav.courant()->findChild<QLineEdit*>(QStringLiteral("champScanner"));
    ASSERT_NE(champ, nullptr);
    ASSERT_TRUE(attendreQue([&] { return champ->hasFocus(); }));
    if (c.saisie) {
      // Enter on nothing read is refused and the page stays.
      QTest::keyClick(champ, Qt::Key_Return);
      EXPECT_EQ(nav.profondeur(), 2);
      EXPECT_FALSE(r->valeur.has_value());
      QTest::keyClicks(champ, QString::fromLatin1(c.saisie).trimmed());
      QTest::keyClick(champ, Qt::Key_Return);
    } else {
      QTest::keyClick(champ, Qt::Key_Escape);
    }
    liberer();
    ASSERT_TRUE(attendreQue([&] { return r->valeur.has_value(); }));
    EXPECT_EQ(*r->valeur, c.attendu);
    EXPECT_EQ(nav.profondeur(), 1);
  }
}

TEST_F(PagesAttente, AttenteDeLaFermetureD_UnePageQuelconque) {
  auto fini = std::make_shared<bool>(false);
  auto t = attendreFin(attentePage::pousserEtAttendre(&nav, QStringLiteral("PageInconnue")), fini);
  pomper(20);
  EXPECT_FALSE(*fini);
  nav.back();
  liberer();
  EXPECT_TRUE(attendreQue([&] { return *fini; }));
  // A page that answers nothing when it is no PageReponse.
  auto r = std::make_shared<ReponseAttendue>();
  auto t2 = attendreReponse(attentePage::pousserEtAttendreReponse(&nav, QStringLiteral("PageInconnue")), r);
  nav.replace(new QWidget);
  liberer();
  ASSERT_TRUE(attendreQue([&] { return r->valeur.has_value(); }));
  EXPECT_FALSE(r->valeur->isValid());
}

QString pdfDeTroisPages(const QString& dossier) {
  const QString chemin = dossier + QStringLiteral("/rapport.pdf");
  QPdfWriter w(chemin);
  w.setPageSize(QPageSize(QPageSize::A5));
  QPainter p(&w);
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) w.newPage();
    QFont f = p.font();
    f.setPointSize(28);
    p.setFont(f);
    p.drawText(QRect(0, 0, w.width(), w.height() / 3), Qt::AlignCenter, QStringLiteral("Page %1").arg(i));
  }
  return chemin;
}

TEST_F(PagesAttente, LirePdfPagesZoomImpressionPartage) {
  QTemporaryDir dossier;
  const QString chemin = pdfDeTroisPages(dossier.path());
  QList<Partage> partages;
  partage::setAction([&](const Partage& p) {
    partages << p;
    return true;
  });
  QStringList imprimes;
  LirePDF::setImpression([&imprimes](QString c, QWidget*) -> QCoro::Task<> {
    imprimes << c;
    co_return;
  });
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* l =
        qobject_cast<LirePDF*>(nav.push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}}));
    ASSERT_NE(l, nullptr);
    pomper(400);  // pages render on worker threads
    EXPECT_EQ(l->nombrePages(), 3);
    auto* numero = l->findChild<QLabel*>(QStringLiteral("numeroPage"));
    EXPECT_EQ(numero->text(), QStringLiteral("Page 1 / 3"));
    EXPECT_FALSE(l->findChild<QPushButton*>(QStringLiteral("pagePrecedente"))->isEnabled());
    capturerPage(nav, QStringLiteral("lire_pdf"));
    if (sombre) {
      auto* suivante = l->findChild<QPushButton*>(QStringLiteral("pageSuivante"));
      suivante->click();
      suivante->click();
      EXPECT_EQ(numero->text(), QStringLiteral("Page 3 / 3"));
      EXPECT_FALSE(suivante->isEnabled());
      const double avant = l->zoom();
      l->findChild<QToolButton*>(QStringLiteral("zoomPlus"))->click();
      EXPECT_NEAR(l->zoom(), avant * 1.25, 1e-6);
      l->findChild<QToolButton*>(QStringLiteral("imprimerPdf"))->click();
      l->findChild<QToolButton*>(QStringLiteral("partagerPdf"))->click();
      ASSERT_TRUE(attendreQue([&] { return !imprimes.isEmpty(); }));
      EXPECT_EQ(imprimes, QStringList{chemin});
      ASSERT_EQ(partages.size(), 1);
      EXPECT_EQ(partages[0].fichier, chemin);
      EXPECT_EQ(partages[0].sujet, QStringLiteral("rapport.pdf"));
      EXPECT_EQ(partages[0].texte, QString());
    }
    nav.back();
    liberer();
  }
}

TEST_F(PagesAttente, LirePdfIllisibleEtPartageSansFichier) {
  QTemporaryDir dossier;
  const QString faux = dossier.path() + QStringLiteral("/faux.pdf");
  QFile f(faux);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<html>pas un pdf</html>");
  f.close();
  auto* l = nav.push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), faux}});
  pomper(30);
  EXPECT_TRUE(l->findChild<QLabel*>(QStringLiteral("erreurPdf"))->isVisible());
  EXPECT_FALSE(l->findChild<QToolButton*>(QStringLiteral("partagerPdf"))->isEnabled());
  // Unset, the print button is not offered.
  EXPECT_FALSE(l->findChild<QToolButton*>(QStringLiteral("imprimerPdf"))->isVisible());

  int appels = 0;
  partage::setAction([&](const Partage&) { return ++appels > 0; });
  EXPECT_FALSE(partage::partager({dossier.path() + QStringLiteral("/absent.pdf"), {}, {}}));
  EXPECT_TRUE(partage::partager({faux, QStringLiteral("Rapport"), QStringLiteral("Bonjour")}));
  EXPECT_EQ(appels, 1);
}

TEST_F(PagesAttente, CapturesDuScanner) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* s = nav.push(QStringLiteral("ScannerScreen"));
    pomper(30);
    capturerPage(nav, QStringLiteral("scanner"));
    EXPECT_EQ(s->findChild<QLineEdit*>(QStringLiteral("champScanner"))->placeholderText(),
              QStringLiteral("Code scanné"));
    nav.back();
    liberer();
  }
}

}  // namespace
