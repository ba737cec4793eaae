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
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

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

}  // namespace
