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
#include <optional>

#include "support/fixtures.h"
#include "ui/attente_page.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The navigator lets go of a page with deleteLater, which the test's own event pumping does not run.
void liberer() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  epuiserEvenements();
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
    nav.resize(720, 560);
    nav.push(new QWidget);
    nav.show();
  }
  void TearDown() override { theme::appliquer(false); }
  Navigateur nav;
};

TEST_F(PagesAttente, AttenteDeLaFermetureD_UnePageQuelconque) {
  auto fini = std::make_shared<bool>(false);
  auto t = attendreFin(attentePage::pousserEtAttendre(&nav, QStringLiteral("PageInconnue")), fini);
  epuiserEvenements();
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

// A screen's reload after a page it opened: at a later turn than the page's destruction, and only
// when the screen outlived it, whichever of the two a closing window destroys first.
TEST(PagesAttenteReprise, ApresLaPageEtSeulementSiLEcranVit) {
  enum class Fin { retour, fenetreEcranAvant, fenetreEcranApres };
  for (Fin fin : {Fin::retour, Fin::fenetreEcranAvant, Fin::fenetreEcranApres}) {
    SCOPED_TRACE(int(fin));
    QPointer<Navigateur> fenetre = new Navigateur;
    QWidget* ecran = new QWidget;
    fenetre->push(ecran);
    fenetre->show();
    QPointer<QWidget> page = fenetre->push(QStringLiteral("PageInconnue"));
    ASSERT_TRUE(page);
    // Destroyed after the page's stack when the window goes.
    if (fin == Fin::fenetreEcranApres) ecran = new QWidget(fenetre);
    auto vivant = std::make_shared<std::optional<bool>>();
    auto suite = [](const QObject* e, QPointer<QWidget> p,
                    std::shared_ptr<std::optional<bool>> v) -> QCoro::Task<> {
      *v = co_await attentePage::reprendreApres(e, p);
    }(ecran, page, vivant);
    epuiserEvenements();
    EXPECT_FALSE(vivant->has_value());
    if (fin == Fin::retour) {
      fenetre->back();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_TRUE(page.isNull());
      EXPECT_FALSE(vivant->has_value());
      ASSERT_TRUE(attendreQue([&] { return vivant->has_value(); }));
      EXPECT_TRUE(**vivant);
      delete fenetre.data();
    } else {
      delete fenetre.data();
      ASSERT_TRUE(attendreQue([&] { return vivant->has_value(); }));
      ASSERT_TRUE(vivant->has_value());
      EXPECT_FALSE(**vivant);
    }
  }
}

}  // namespace
