#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>
#include <QStackedLayout>
#include <QTimer>
#include <QWidget>

#include "core/avis_reception.h"
#include "support/fixtures.h"
#include "ui/suivi_reception.h"

// A screen follows the tables it names: a reception of another table leaves it, one of its own
// reloads it once, at once when shown, when it comes back when another page covers it; receptions
// during a reload give one more reload after it, never a second one beside it.
TEST(SuiviReception, RelitSesTablesUneFoisEtAuRetour) {
  QWidget fenetre;
  auto* pile = new QStackedLayout(&fenetre);
  auto* ecran = new QWidget;
  auto* dessus = new QWidget;
  pile->addWidget(ecran);
  pile->addWidget(dessus);
  fenetre.show();

  int debuts = 0, fins = 0, enMemeTemps = 0, auPlus = 0;
  QTimer finDuChargement;  // a reload ends when the test says so
  finDuChargement.setSingleShot(true);
  suiviReception::suivre(ecran, {QStringLiteral("hotel_chambres"), QStringLiteral("hotel_sejours")},
                         [&]() -> QCoro::Task<> {
                           ++debuts;
                           auPlus = std::max(auPlus, ++enMemeTemps);
                           co_await qCoro(&finDuChargement, &QTimer::timeout);
                           --enMemeTemps;
                           ++fins;
                         });
  const auto finir = [&] {
    finDuChargement.start(0);
    epuiserEvenements();
  };

  AvisReception::signaler({QStringLiteral("ventes"), QStringLiteral("produits")});
  epuiserEvenements();
  EXPECT_EQ(debuts, 0);

  AvisReception::signaler({QStringLiteral("ventes"), QStringLiteral("hotel_sejours")});
  EXPECT_EQ(debuts, 1);
  // Two more pages while it reads: one more reload, after this one.
  AvisReception::signaler({QStringLiteral("hotel_chambres")});
  AvisReception::signaler({QStringLiteral("hotel_sejours")});
  epuiserEvenements();
  EXPECT_EQ(debuts, 1);
  finir();
  EXPECT_EQ(debuts, 2);
  finir();
  EXPECT_EQ(fins, 2);
  EXPECT_EQ(auPlus, 1);

  // Covered by another page: nothing until it is shown again, then one reload.
  pile->setCurrentWidget(dessus);
  AvisReception::signaler({QStringLiteral("hotel_chambres")});
  AvisReception::signaler({QStringLiteral("hotel_sejours")});
  epuiserEvenements();
  EXPECT_EQ(debuts, 2);
  pile->setCurrentWidget(ecran);
  epuiserEvenements();
  EXPECT_EQ(debuts, 3);
  finir();
  pile->setCurrentWidget(dessus);
  pile->setCurrentWidget(ecran);
  epuiserEvenements();
  EXPECT_EQ(debuts, 3);  // shown again with nothing received: no reload

  // Gone with its screen: a later reception calls nothing.
  delete ecran;
  AvisReception::signaler({QStringLiteral("hotel_chambres")});
  epuiserEvenements();
  EXPECT_EQ(debuts, 3);
  EXPECT_EQ(fins, 3);
}
