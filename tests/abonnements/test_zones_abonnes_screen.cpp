/*
 * Drives the zones screen through its dialogs and checks what is shown, what the base holds and
 * what the server receives. In the ordinary mode a write goes to the local base marked "no" and a
 * later push sends it and turns the mark to "ok"; with internet_only set to "oui" the zones are
 * read and written on the server and the local table stays empty. Since pushes run in the
 * background, tests wait for them with pousseesFinies before reading marks or requests. The
 * remaining tests cover who may delete a zone and what id_suc a zone gets when the preference is
 * empty.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "ecrans_abonnements_fixture.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "secteurs/abonnements/zones_abonnes_screen.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace zonesAbonnesScreenTest {

namespace {

// The prefix keeps this screen's captures apart from those of other screens.
void capturer(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("abonnements_zones_") + nom);
}

// Turns the end of a task into a flag that can be polled. The flag is written through a pointer,
// so it must live until the task ends.
QCoro::Task<> finir(QCoro::Task<> t, bool* fini) {
  co_await std::move(t);
  *fini = true;
}

// Deletes through the question, answered "Supprimer".
void supprimer(ZonesAbonnesScreen* e, const Row& zone) {
  // The deletion stays suspended until its question is answered, so waiting for it directly would
  // block. It is started first, then the dialog is found and accepted, and only then is the end
  // awaited.
  bool fini = false;
  auto t = finir(e->_supprimer(zone), &fini);
  QDialog* q = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (q = dialogueNomme("confirmationSuppressionZone")) != nullptr; }));
  q->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
}

class ZonesAbonnesScreenTest : public EcranAbonnementsTest {
 protected:
  // The role is set to Admin at the start because the delete button exists only for an
  // administrator; tests about other roles or modes change the preferences before they open the
  // screen.
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer({"idm=M1", "idsuc=S1", "role=Admin"});
  }
  // Uses EXPECT and not ASSERT because the function returns a value, and ASSERT is only allowed in
  // functions returning void. The screen comes back once its first load is over, though a push it
  // started may still be running.
  ZonesAbonnesScreen* ouvrir() {
    nav->push(QStringLiteral("ZonesAbonnesScreen"));
    auto* e = qobject_cast<ZonesAbonnesScreen*>(nav->courant());
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Every push under way has come back.
  static void pousseesFinies() {
    // The end of one request can start another once its continuation runs, so a count of zero is
    // not final. Each round waits for zero and then lets events run before looking again.
    for (int i = 0; i < 3; ++i) {
      attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
      for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    }
  }
  // An empty zone opens the dialog for a new one, a stored row opens it for renaming. The call
  // returns right after the click, without waiting for the save, so the caller must wait for its
  // effect.
  static void saisir(ZonesAbonnesScreen* e, const Row& zone, const QString& nom) {
    e->_ouvrirDialogue(zone);
    QDialog* d = dialogueNomme("dialogueZone");
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>("nomZone")->setText(nom);
    d->findChild<QPushButton*>("enregistrerZone")->click();
  }
  // Looks up the exact name whatever the status, so a deleted zone is still found. No match gives
  // an empty row.
  static Row ligne(const QString& nom) {
    return DatabaseService::instance().rawQuery("SELECT * FROM zones_abonnes WHERE nom = ?", {nom}).value(0);
  }
  // Visibility is judged relative to the screen, which leaves out hidden cards without depending
  // on the window itself being on display.
  static QStringList noms(ZonesAbonnesScreen* e) {
    QStringList n;
    for (QLabel* l : e->findChildren<QLabel*>("nomZone"))
      if (l->isVisibleTo(e)) n << l->text();
    return n;
  }
};

TEST_F(ZonesAbonnesScreenTest, LocalAjoutRenommageSuppression) {
  // A zone made on another device comes with the push that the first load starts.
  import_essai::deposer(
      serveurEssai(), "zones_abonnes",
      {QJsonObject{{"iu", "ZX"}, {"nom", "Autre poste"}, {"id_suc", "S2"}, {"status", "0"}}}, "M1", "S2");
  // The first load reads the base before the push has brought zone ZX, so the list starts empty;
  // ZX appears only after the push ends and the screen is loaded again.
  auto* e = ouvrir();
  EXPECT_TRUE(e->zones().isEmpty());
  EXPECT_TRUE(e->findChild<QWidget*>("aucuneZone")->isVisibleTo(e));
  capturer(e, "vide");
  pousseesFinies();
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kZones).first().valeur("action"), "sync_zones");
  attendre(e->_charger());
  EXPECT_EQ(noms(e), QStringList{"Autre poste"});

  // The server down: what is written stays to send.
  serveurEssai().setComportement(cheminsEssai::kZones, {.statut = 500, .corps = "panne"});
  // A name made of spaces is not saved: the count stays at 1, the zone received above, and the
  // save does not end in the failure notice.
  saisir(e, {}, "   ");
  pousseesFinies();
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT id FROM zones_abonnes").size(), 1);
  EXPECT_NE(Avis::dernier(), "Enregistrement impossible.");
  // The surrounding spaces are removed before saving, so the stored name is "Nord".
  saisir(e, {}, "  Nord  ");
  ASSERT_TRUE(attendreQue([&] { return noms(e).contains("Nord"); }));
  Row nord = ligne("Nord");
  EXPECT_EQ(nord.value("status").toString(), "0");
  EXPECT_EQ(nord.value("status_sync").toString(), "no");
  EXPECT_EQ(nord.value("etat").toString(), "no");
  EXPECT_EQ(nord.value("id_enligne").toLongLong(), 0);
  EXPECT_EQ(nord.value("id_suc").toString(), "S1");
  // ISO form with a T and exactly six digits after the seconds.
  EXPECT_TRUE(nord.value("date_creation")
                  .toString()
                  .contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}$")));
  // The zone of branch S2 is listed next to the one written under S1: the list is not limited to
  // the current branch.
  EXPECT_EQ(noms(e), (QStringList{"Autre poste", "Nord"}));
  // A second « nord » cannot be told apart in the picker: refused.
  saisir(e, {}, " nord ");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "La zone « nord » existe déjà."; }));
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT id FROM zones_abonnes WHERE status = '0'").size(),
            2);

  // Acknowledged, then renamed to the same name: marked to send again, same key.
  serveurEssai().effacerComportements();
  // With the server answering again, a plain reload is enough to start the push that sends Nord
  // and gets it acknowledged.
  attendre(e->_charger());
  pousseesFinies();
  EXPECT_EQ(ligne("Nord").value("etat").toString(), "ok");
  serveurEssai().setComportement(cheminsEssai::kZones, {.statut = 500, .corps = "panne"});
  // Saving without changing the name still counts as a write. The server is failing again, so the
  // mark stays at "no" where the test can read it. The iu must not change, since subscribers refer
  // to their zone by it.
  saisir(e, ligne("Nord"), "Nord");
  pousseesFinies();
  EXPECT_EQ(ligne("Nord").value("etat").toString(), "no");
  EXPECT_EQ(ligne("Nord").value("status_sync").toString(), "no");
  EXPECT_EQ(ligne("Nord").value("iu"), nord.value("iu"));
  capturer(e, "liste");
  e->_ouvrirDialogue(ligne("Nord"));
  capturer(dialogueNomme("dialogueZone"), "dialogue");
  dialogueNomme("dialogueZone")->findChild<QPushButton*>("annuler")->click();

  // A subscriber of the zone keeps it once the zone is deleted.
  const QString iu = nord.value("iu").toString();
  semis(DatabaseService::instance())
      .insert("abonnes_service",
              {{"nom", "Zoé"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "A1"}, {"zone", iu}});
  QPushButton* suppr = nullptr;
  // Each card is named after its zone's iu, which makes sure the button pressed belongs to Nord
  // and not to the other zone listed.
  for (QWidget* carte : e->findChildren<QWidget*>("zone_" + iu))
    suppr = carte->findChild<QPushButton*>("supprimerZone");
  ASSERT_TRUE(suppr);
  suppr->click();
  QDialog* q = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (q = dialogueNomme("confirmationSuppressionZone")) != nullptr; }));
  QStringList textes;
  for (QLabel* l : q->findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(textes.contains("Supprimer « Nord » ? Les abonnés ne sont pas supprimés."))
      << textes.join('|').toStdString();
  capturer(q, "suppression");
  q->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return !noms(e).contains("Nord"); }));
  pousseesFinies();
  // Deleting only sets status to "1" and marks the row to send again. The row has to remain, or
  // there would be nothing left to tell the server about the deletion.
  EXPECT_EQ(ligne("Nord").value("status").toString(), "1");
  EXPECT_EQ(ligne("Nord").value("etat").toString(), "no");
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT zone FROM abonnes_service")
                .value(0)
                .value("zone")
                .toString(),
            iu);
}

TEST_F(ZonesAbonnesScreenTest, SeulUnAdministrateurSupprime) {
  semis(DatabaseService::instance())
      .insert("zones_abonnes",
              {{"nom", "Nord"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "Z1"}});
  // The role is compared without regard to case, and an empty role counts as no administrator. For
  // the refused roles the button is not created at all, while renaming stays open to them.
  for (const auto& [role, admin] :
       {std::pair{"Admin", true}, std::pair{"admin", true}, std::pair{"ADMIN", true},
        std::pair{"Caissier", false}, std::pair{"", false}}) {
    SCOPED_TRACE(role);
    PreferencesStore::instance().setString("role", role);
    auto* e = ouvrir();
    EXPECT_EQ(e->findChild<QPushButton*>("supprimerZone") != nullptr, admin);
    EXPECT_NE(e->findChild<QPushButton*>("modifierZone"), nullptr);
    if (!admin) {
      // The method checks the role itself, not just the button: called directly it ends without a
      // dialog, so waiting on it cannot hang, and the zone keeps status "0".
      attendre(e->_supprimer(e->zones().first()));  // refused without asking
      EXPECT_EQ(DatabaseService::instance()
                    .rawQuery("SELECT status FROM zones_abonnes")
                    .value(0)
                    .value("status")
                    .toString(),
                "0");
    }
    // Leaves the screen so that the next turn opens a new one under the next role.
    nav->back();
  }
}

TEST_F(ZonesAbonnesScreenTest, SansSuccursaleLaZoneEstInconnue) {
  // With no branch in the preferences the zone is still saved, under the text "inconnu" instead of
  // an empty id_suc.
  PreferencesStore::instance().setString("idsuc", "");
  auto* e = ouvrir();
  saisir(e, {}, "Sud");
  ASSERT_TRUE(attendreQue([&] { return noms(e).contains("Sud"); }));
  EXPECT_EQ(ligne("Sud").value("id_suc").toString(), "inconnu");
  pousseesFinies();
}

TEST_F(ZonesAbonnesScreenTest, EnLigneToutPasseParLeServeur) {
  PreferencesStore::instance().setString("internet_only", "oui");
  import_essai::deposer(serveurEssai(), "zones_abonnes",
                        {QJsonObject{{"iu", "Z9"}, {"nom", "Centre"}, {"id_suc", "S1"}, {"status", "0"}}},
                        "M1", "S1");
  auto* e = ouvrir();
  EXPECT_EQ(noms(e), QStringList{"Centre"});
  saisir(e, {}, "Lac");
  ASSERT_TRUE(attendreQue([&] { return noms(e).contains("Lac"); }));
  // Request 0 is the get_zones made on opening, so index 1 is the addition. The iu and the
  // creation date are sent along by the device, and the field order is checked too.
  RequeteHttp r = serveurEssai().requetesRecues(cheminsEssai::kZones).at(1);
  QStringList champs;
  for (const auto& c : r.champs) champs << c.first;
  EXPECT_EQ(champs, (QStringList{"action", "idm", "id_suc", "nom", "iu", "date_creation"}));
  EXPECT_EQ(r.valeur("action"), "add_zone");
  saisir(e, e->zones().first(), "Centre-ville");
  ASSERT_TRUE(attendreQue([&] { return noms(e).contains("Centre-ville"); }));
  supprimer(e, e->zones().first());
  QStringList actions;
  for (const RequeteHttp& q : serveurEssai().requetesRecues(cheminsEssai::kZones))
    actions << q.valeur("action");
  // Only the first four actions have a fixed place: open, add, reload after the add, rename. The
  // deletion is checked by presence alone.
  EXPECT_EQ(actions.mid(0, 4), (QStringList{"get_zones", "add_zone", "get_zones", "update_zone"}));
  EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM zones_abonnes").isEmpty());
  EXPECT_TRUE(actions.contains("delete_zone"));
  EXPECT_FALSE(actions.contains("sync_zones"));

  // The server unreachable: the write fails in words, the list stays.
  serveurEssai().arreter();
  // Here a failed write is not kept for later as in the ordinary mode: the user gets a notice, and
  // the zones already on screen remain.
  saisir(e, {}, "Plage");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Enregistrement impossible."; }));
  EXPECT_FALSE(noms(e).isEmpty());
}
}  // namespace

}  // namespace zonesAbonnesScreenTest
