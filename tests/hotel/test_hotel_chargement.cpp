/*
 * Checks how a loading pile handles reads that answer late, fail, or outlive it. Each test starts
 * a load through the fixture, then sets a line edit's text to decide when and how that read
 * answers. The Issue returned by the load and the texts recorded by the screen show whether the
 * answer was applied.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <stdexcept>

#include "secteurs/hotel/elements_hotel.h"

namespace testHotelChargement {

using elementsHotel::PileChargement;
using Issue = PileChargement::Issue;

namespace {
// A read that answers once its trigger's text is set: that text, or a failure for "echec".
QCoro::Task<QString> lecture(QLineEdit* declencheur) {
  // The task runs up to this wait as soon as it is called, so the text must be set after the load
  // starts.
  const QString nom = co_await qCoro(declencheur, &QLineEdit::textChanged);
  if (nom == QLatin1String("echec")) throw std::runtime_error("serveur absent");
  co_return nom;
}
}  // namespace

struct Ecran {
  QStringList montres;
  void montrer(QString lu) { montres << lu; }
};

struct HotelChargement : ::testing::Test {
  QLabel* contenu = new QLabel;
  QPointer<PileChargement> pile = new PileChargement(contenu);
  Ecran ecran;
  QLineEdit premier, second;
  // Runs before the members are destroyed, so the pile goes while the screen still exists. The
  // QPointer is null if a test already deleted it.
  ~HotelChargement() override { delete pile; }
  QCoro::Task<Issue> charger(QLineEdit& declencheur) {
    return pile->charger(lecture(&declencheur), &ecran, &Ecran::montrer);
  }
};

TEST_F(HotelChargement, SeuleLaDerniereReponseEstAppliquee) {
  // The first read answers last, success or failure: neither replaces what the second showed.
  for (const char* tardive : {"ancienne", "echec"}) {
    ecran.montres.clear();
    auto a = charger(premier);
    auto b = charger(second);
    EXPECT_TRUE(pile->enChargement());
    second.setText(QStringLiteral("nouvelle"));
    EXPECT_EQ(QCoro::waitFor(b), Issue::affiche);
    premier.setText(QString::fromLatin1(tardive));
    EXPECT_EQ(QCoro::waitFor(a), Issue::ecarte) << tardive;
    EXPECT_EQ(ecran.montres, QStringList{QStringLiteral("nouvelle")}) << tardive;
    EXPECT_EQ(pile->currentWidget(), contenu) << tardive;
    EXPECT_TRUE(pile->texteErreur().isEmpty()) << tardive;
    // Setting an unchanged text emits no signal: without this reset, the second "nouvelle" would
    // leave the next pass waiting forever.
    premier.setText({});
    second.setText({});
  }
  // Two passes of two loads: discarded ones count too.
  EXPECT_EQ(pile->demandes(), 4);
}

TEST_F(HotelChargement, UnEchecSeMontreAvecReessayerPuisLeContenuRevient) {
  auto a = charger(premier);
  premier.setText(QStringLiteral("echec"));
  EXPECT_EQ(QCoro::waitFor(a), Issue::echec);
  EXPECT_EQ(pile->texteErreur(), QStringLiteral("Erreur : serveur absent"));
  EXPECT_FALSE(pile->enChargement());
  EXPECT_TRUE(ecran.montres.isEmpty());
  auto b = charger(second);
  EXPECT_TRUE(pile->enChargement());
  second.setText(QStringLiteral("lu"));
  EXPECT_EQ(QCoro::waitFor(b), Issue::affiche);
  EXPECT_EQ(ecran.montres, QStringList{QStringLiteral("lu")});
  EXPECT_EQ(pile->currentWidget(), contenu);
}

TEST_F(HotelChargement, RienNestAppliqueQuandLaPilePartPendantLaLecture) {
  // Success and failure alike: the screen that held the pile is not touched once it went.
  for (const char* reponse : {"lu", "echec"}) {
    QLineEdit declencheur;
    auto t = charger(declencheur);
    // Has to fall between starting the read and answering it, so that the answer finds the pile
    // gone.
    delete pile;
    declencheur.setText(QString::fromLatin1(reponse));
    EXPECT_EQ(QCoro::waitFor(t), Issue::ecarte) << reponse;
    EXPECT_TRUE(ecran.montres.isEmpty()) << reponse;
    // Gives the next pass a fresh pile, and the destructor one to delete.
    contenu = new QLabel;
    pile = new PileChargement(contenu);
  }
}

}  // namespace testHotelChargement
