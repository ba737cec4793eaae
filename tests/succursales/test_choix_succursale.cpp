/*
 * Checks how branch lines are loaded, from scripted server replies and then from the local table,
 * by comparing each result as "id|nom" text. The last part opens the real chooser over a small
 * widget, clicks one row and reads what the waiting coroutine receives.
 */
#include <QDialog>
#include <QListWidget>
#include <QTest>

#include "captures_succursales.h"
#include "core/database_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/choix_succursale.h"

namespace {

const QString kListeSuc = QStringLiteral("/meruva/mob/api_liste_succursale.php");

class ChoixSuccursale : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
  }
  // Runs the load to its end before returning; an empty id shows as a line that begins with the
  // bar.
  QStringList lignes(bool enLigne) {
    QStringList l;
    for (const LigneSuccursale& s :
         attendre(succursales::charger(&DatabaseService::instance(), "M1", enLigne)))
      l << s.id + "|" + s.nom;
    return l;
  }
};

TEST_F(ChoixSuccursale, LesReponsesDuServeurDonnentLeursLignes) {
  struct Cas {
    int statut;
    QByteArray corps;
    QStringList attendu;
  };
  // The first reply covers the fallbacks row by row: "id" and "succursal" serve when the usual
  // keys are absent, a null "id_suc" gives way to id 8, and a row without any name becomes "Sans
  // nom". Numbers and strings both end as text.
  const QList<Cas> cas = {
      {200,
       R"({"status":"success","data":[{"id":7,"succursal":"Agence B"},{"id_suc":null,"id":8},{"id_suc":"3","nom_succursal":"Centre"}]})",
       {"7|Agence B", "8|Sans nom", "3|Centre"}},
      // The body decides, not the HTTP status.
      {500, R"({"status":"success","data":[{"id_suc":"4","nom_succursal":"Nord"}]})", {"4|Nord"}},
      {200, R"({"status":"error","data":[{"id_suc":"4","nom_succursal":"Nord"}]})", {}},
      {200, R"({"status":"success","data":{"id_suc":"4"}})", {}},
      {200, "<html>", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.corps.toStdString());
    serveurEssai().setComportement(kListeSuc, {.statut = c.statut, .corps = c.corps});
    EXPECT_EQ(lignes(true), c.attendu);
  }
}

// A null name sorts first and reads "Sans nom", and its null id becomes an empty string.
TEST_F(ChoixSuccursale, LaTableLocaleSeLitParNomSansCasse) {
  auto& db = DatabaseService::instance();
  for (const auto& [nom, id] :
       {std::pair<QVariant, QVariant>{"boutique centre", "1"}, {"Agence B", "2"}, {QVariant(), QVariant()}})
    db.insert("succursal", {{"nom_succursal", nom}, {"id_suc", id}, {"idm", "M1"}});
  EXPECT_EQ(lignes(false), (QStringList{"|Sans nom", "2|Agence B", "1|boutique centre"}));

  QWidget ecran;
  ecran.resize(700, 560);
  ecran.show();
  // Starts with a value no row holds, so the last checks pass only if the coroutine wrote its
  // result.
  std::optional<SuccursaleChoisie> choix{SuccursaleChoisie{"x", "x"}};
  bool fini = false;
  // The lambda captures nothing: its closure dies at the end of this statement while the coroutine
  // goes on, so all it needs comes as parameters, which are kept in the coroutine's frame.
  auto t = [](QPointer<QWidget> e, std::optional<SuccursaleChoisie>* c, bool* f) -> QCoro::Task<> {
    *c = co_await montrerChoixSuccursale(e, &DatabaseService::instance(), "M1", false);
    *f = true;
  }(&ecran, &choix, &fini);
  QDialog* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (feuille = ecran.findChild<QDialog*>("feuilleSuccursales")); }));
  epuiserEvenements();
  capturerSuccursales(QStringLiteral("feuille_succursales"), feuille);
  auto* liste = feuille->findChild<QListWidget*>("listeSuccursales");
  // "Toutes", the divider, then the lines in order: the one without a name has no id.
  Q_EMIT liste->itemClicked(liste->item(2));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  ASSERT_TRUE(choix);
  EXPECT_EQ(choix->id, "");
  EXPECT_EQ(choix->nom, "Sans nom");
}

}  // namespace
