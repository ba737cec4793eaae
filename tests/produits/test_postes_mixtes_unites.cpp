// One device of the firm 100 % internet, the other normal: a unit of measure added or deleted on the units
// screen of either is on the other after one reception, the defaults both devices seed stay one unit each,
// and the way back from all-online keeps them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "core/database_service.h"
#include "produits/gestion_unite_mesure_screen.h"
#include "support/ecran_essai.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesUnitesTest {

QDialog* dialogueUnite() { return fenetreOuverte(QStringLiteral("dialogueUnite")); }

class PostesMixtesUnites : public DeuxPostesCles {
 protected:
  static std::unique_ptr<GestionUniteMesureScreen> ouvrir() {
    return ecranPret<GestionUniteMesureScreen>(600, 640);
  }
  // What the screen lists in the device's mode.
  static QStringList noms() {
    const auto e = ouvrir();
    QStringList n;
    for (const Row& r : e->unites()) n << r.value(QStringLiteral("unite")).toString();
    return n;
  }
  // The device's own rows of the firm, deleted ones too: "unit status", sorted.
  static QStringList locales() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT unite, status FROM unite_mesure WHERE idm = 'M1'")))
      l << r.value(QStringLiteral("unite")).toString() + QLatin1Char(' ') +
               r.value(QStringLiteral("status")).toString();
    l.sort();
    return l;
  }
  static void ajouter(const QString& nom) {
    auto e = ouvrir();
    e->findChild<QPushButton*>(QStringLiteral("ajouterUnite"))->click();
    QDialog* d = dialogueUnite();
    ASSERT_NE(d, nullptr);
    QSignalSpy fin(e.get(), &GestionUniteMesureScreen::operationTerminee);
    d->findChild<QLineEdit*>(QStringLiteral("nomUniteChamp"))->setText(nom);
    d->findChild<QLineEdit*>(QStringLiteral("contenantChamp"))->setText(QStringLiteral("Bidons"));
    d->findChild<QPushButton*>(QStringLiteral("enregistrerUnite"))->click();
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
  }
  static void supprimer(const QString& nom) {
    auto e = ouvrir();
    for (auto* c : e->findChildren<QFrame*>(QStringLiteral("carteUnite")))
      if (c->isVisible() && c->findChild<QLabel*>(QStringLiteral("nomUnite"))->text() == nom) {
        QSignalSpy fin(e.get(), &GestionUniteMesureScreen::operationTerminee);
        c->findChild<QToolButton*>()->click();
        QDialog* d = dialogueUnite();
        ASSERT_NE(d, nullptr);
        d->findChild<QPushButton*>(QStringLiteral("confirmerSuppressionUnite"))->click();
        ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
        epuiserEvenements();
        return;
      }
    ADD_FAILURE() << "pas de carte " << nom.toStdString();
  }
};

// A and B, normal, each seed the defaults and B adds L; A, 100 % internet, lists each once, adds M and
// deletes L: B, after one reception, lists KG, M and PIECES, one row each, and so does A back to normal.
TEST_F(PostesMixtesUnites, UneUniteDUnPosteArriveALAutreDansLesDeuxModes) {
  poste(true, false);
  EXPECT_EQ(noms(), (QStringList{"KG", "PIECES"}));
  synchroniser();
  poste(false, false);
  ajouter(QStringLiteral("L"));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(noms(), (QStringList{"KG", "L", "PIECES"}));
  ajouter(QStringLiteral("M"));
  supprimer(QStringLiteral("L"));
  EXPECT_EQ(noms(), (QStringList{"KG", "M", "PIECES"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(noms(), (QStringList{"KG", "M", "PIECES"}));
  EXPECT_EQ(locales(), (QStringList{"KG 0", "L 1", "M 0", "PIECES 0"}));

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(locales(), (QStringList{"KG 0", "L 1", "M 0", "PIECES 0"}));
}

}  // namespace postesMixtesUnitesTest
