// One device of the firm 100 % internet, the other normal: a storage location added or deleted on the
// locations page of either is on the other after one reception, and the way back from all-online keeps it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "core/database_service.h"
#include "core/serveur_client.h"
#include "produits/emplacement_page.h"
#include "support/ecran_essai.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesEmplacementsTest {

class PostesMixtesEmplacements : public DeuxPostesCles {
 protected:
  static std::unique_ptr<EmplacementPage> ouvrir() { return ecranPret<EmplacementPage>(700, 640); }
  // The page's live codes, sorted.
  static QStringList codes(const EmplacementPage& e) {
    QStringList c;
    for (const Row& r : e.emplacements()) c << r.value(QStringLiteral("code")).toString();
    c.sort();
    return c;
  }
  static QStringList codesDeLaPage() { return codes(*ouvrir()); }
  // Through the page's sheet, as a person does, in the device's mode.
  static void ajouter(const QString& code) {
    auto e = ouvrir();
    e->findChild<QPushButton*>(QStringLiteral("ajouterEmplacement"))->click();
    ASSERT_NE(e->feuilleAjout(), nullptr);
    QSignalSpy fin(e.get(), &EmplacementPage::operationTerminee);
    e->feuilleAjout()->findChild<QLineEdit*>(QStringLiteral("codeEmplacementChamp"))->setText(code);
    e->feuilleAjout()->findChild<QPushButton*>(QStringLiteral("validerEmplacement"))->click();
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 40000));
    epuiserEvenements();
    EXPECT_TRUE(codes(*e).contains(code));
  }
  static void supprimer(const QString& code) {
    auto e = ouvrir();
    for (auto* c : e->findChildren<QFrame*>(QStringLiteral("carteEmplacement")))
      if (c->isVisible() && c->findChild<QLabel*>(QStringLiteral("codeEmplacement"))->text() == code) {
        QSignalSpy fin(e.get(), &EmplacementPage::operationTerminee);
        c->findChild<QToolButton*>(QStringLiteral("supprimerEmplacement"))->click();
        ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
        epuiserEvenements();
        EXPECT_FALSE(codes(*e).contains(code));
        return;
      }
    ADD_FAILURE() << "pas de carte " << code.toStdString();
  }
};

// B, normal, adds R1 and R2; A, 100 % internet, lists them, deletes R1 and adds DEPOT: B, after one
// reception, lists R2 and DEPOT, and so does A back to normal.
TEST_F(PostesMixtesEmplacements, UnEmplacementDUnPosteArriveALAutreDansLesDeuxModes) {
  poste(false, false);
  ajouter(QStringLiteral("R1"));
  ajouter(QStringLiteral("R2"));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(codesDeLaPage(), (QStringList{"R1", "R2"}));
  supprimer(QStringLiteral("R1"));
  ajouter(QStringLiteral("DEPOT"));

  poste(false, false);
  recevoir();
  EXPECT_EQ(codesDeLaPage(), (QStringList{"DEPOT", "R2"}));

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(codesDeLaPage(), (QStringList{"DEPOT", "R2"}));
}

// An older device online sends its locations without keys, by the page's add and by its send: each code
// is one location, the send changes the one of its code, and B has them after one reception.
TEST_F(PostesMixtesEmplacements, LesEmplacementsSansCleArriventAuPosteNormal) {
  poste(true, true);
  const auto poster = [](const char* chemin, const ChampsFormulaire& champs) {
    ChampsFormulaire c{{QStringLiteral("idm"), QStringLiteral("M1")},
                       {QStringLiteral("id_suc"), QStringLiteral("S1")}};
    const ReponseServeur r =
        attendre(ServeurClient::instance().postFormulaire(QLatin1String(chemin), c + champs));
    EXPECT_TRUE(r.statutHttp == 200 && r.corps.contains("success")) << r.corps.toStdString();
  };
  for (const char* code : {"R1", "R2"})
    poster("/meruva/mob/api_emplacement.php", {{QStringLiteral("action"), QStringLiteral("add")},
                                               {QStringLiteral("code"), QLatin1String(code)}});
  poster("/meruva/mob/sync_emplacements.php",
         {{QStringLiteral("emplacements"),
           QStringLiteral(R"([{"code":"R2","status":"1"},{"code":"R3","status":"0"}])")}});
  EXPECT_EQ(codesDeLaPage(), (QStringList{"R1", "R3"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(codesDeLaPage(), (QStringList{"R1", "R3"}));
}

}  // namespace postesMixtesEmplacementsTest
