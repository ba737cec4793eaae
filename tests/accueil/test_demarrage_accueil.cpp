/*
 * Checks what happens when the home opens: which sector screen takes its place, which default rows
 * are laid down, when the category invitation is due, and in what order the entry steps run. The
 * routing test is a plain table of calls; the others work on a prepared database. The hook tests
 * swap the steps for recorders, and their fixture makes the process forget an earlier gap offer,
 * since that memory outlives a single test.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "accueil/dashboard_demarrage.h"
#include "accueil/dashboard_entry_hook.h"
#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "support/etapes_accueil.h"
#include "support/fixtures.h"

namespace {

// Waits for the shared database and hands it back by reference, so the base must have been opened
// by the fixture before the first call.
Executor& baseAccueil() { return *attendre(DatabaseService::instance().database()); }

// An empty cible means that no rule applies and the ordinary home stays.
struct CasRouteur {
  const char* role;
  const char* secteur;
  const char* hotelAncienne;
  const char* cible;
};

TEST(RouteurSecteur, PremiereRegleQuiS_applique) {
  // The presence roles are tried before the sector, but PRESENCE_CARTE leads to its screen for a
  // school and otherwise leaves the sector to decide. Spaces around the sector, its case and the
  // accent of HÔTEL do not matter, yet the whole word must match: PARKING2 finds no rule. A hotel
  // with hotelAncienne at "oui" keeps the ordinary home.
  const CasRouteur cas[] = {
      {"PRESENCE", "HOTEL", "", "PresenceQrScreen"},
      {"PRESENCE_CARTE", "ecole", "", "PresenceCartesScreen"},
      {"PRESENCE_CARTE", "PARKING", "", "DashboardParkingScreen"},
      {"Admin", " hotel ", "", "HotelDashboard"},
      {"Admin", "HÔTEL", "non", "HotelDashboard"},
      {"Admin", "HOTEL", "oui", ""},
      {"Admin", "LOCATION DES BIENS", "", ""},
      {"User", " location des biens ", "non", ""},
      {"Admin", "parking", "", "DashboardParkingScreen"},
      {"Admin", "PARKING ", "", "DashboardParkingScreen"},
      {"Admin", "PARKING2", "", ""},
      {"User", "ONG", "", "DashboardPage"},
      {"User", "DorvelBank", "", "DashboardCoopecScreen"},
      {"User", "DORVELBANK", "", "DashboardCoopecScreen"},
      {"User", "dorvel bank", "", ""},
      {"User", "COLLECTE DES TAXES / PAIEMENTS", "", "DashboardTaxesScreen"},
      {"", "", "", ""},
      {"Admin", "BOUTIQUE", "", ""},
  };
  for (const auto& c : cas)
    EXPECT_EQ(dashboardDemarrage::cibleSecteur(QString::fromUtf8(c.role), QString::fromUtf8(c.secteur),
                                               QString::fromUtf8(c.hotelAncienne)),
              QString::fromUtf8(c.cible))
        << c.role << " / " << c.secteur;
}

class DemarrageAccueil : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
  }
  // Reads the first column of the first row, so the query must return a row; a COUNT does so even
  // on an empty table.
  int compte(const QString& sql, const QVariantList& args = {}) {
    return baseAccueil().rawQuery(sql, args).first().first().toInt();
  }
};

TEST_F(DemarrageAccueil, DeuxOuverturesLaissentSixComptesEtDeuxUnites) {
  auto& db = baseAccueil();
  // A Cash account is already there with a status of its own: seeding must neither double it nor
  // overwrite the 4.
  db.insert(QStringLiteral("compte_tresorerie"), {{QStringLiteral("compte"), QStringLiteral("Cash")},
                                                  {QStringLiteral("idm"), QStringLiteral("M1")},
                                                  {QStringLiteral("status"), 4}});
  db.insert(QStringLiteral("unite_mesure"), {{QStringLiteral("unite"), QStringLiteral("KG")},
                                             {QStringLiteral("idm"), QStringLiteral("AUTRE")}});
  // Two passes stand for two openings of the home; the second must find its rows and add nothing.
  for (int i = 0; i < 2; ++i) {
    comptesPaiement::semerDefauts(QStringLiteral("M1"));
    dashboardDemarrage::insertDefaultUnites(db, QStringLiteral("M1"));
  }
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM compte_tresorerie WHERE idm = 'M1'")), 6);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(DISTINCT compte) FROM compte_tresorerie WHERE idm = 'M1'")),
            6);
  EXPECT_EQ(compte(QStringLiteral("SELECT status FROM compte_tresorerie WHERE compte = 'Cash'")), 4);
  // The KG of the other firm plus one added unit.
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM unite_mesure")), 2);
  // The unit of another firm counts: no second "KG".
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM unite_mesure WHERE unite = 'KG'")), 1);
}

TEST_F(DemarrageAccueil, InviteCategoriesSeulementSurTableVide) {
  auto& db = baseAccueil();
  EXPECT_TRUE(dashboardDemarrage::categoriesVides(db));
  // A deleted category of another firm is enough to make the answer false: the check looks at the
  // whole table, whatever the firm or the status.
  db.insert(QStringLiteral("categories"), {{QStringLiteral("categorie"), QStringLiteral("X")},
                                           {QStringLiteral("idm"), QStringLiteral("AUTRE")},
                                           {QStringLiteral("status"), 1}});
  EXPECT_FALSE(dashboardDemarrage::categoriesVides(db));
}

class HookAccueil : public DemarrageAccueil {
 protected:
  void SetUp() override {
    DemarrageAccueil::SetUp();
    // The offer is made once per launch, and the tests share one process; without this, an offer
    // made by an earlier test would silence the next.
    DashboardEntryHook::oublierOffreEcarts();
    remplacerEtapesAccueil(&etapes);
  }
  void TearDown() override {
    // The recorders write into this fixture's list, so they are removed before the object holding
    // it goes away.
    DashboardEntryHook::setEtapes({});
    DemarrageAccueil::TearDown();
  }
  // Names of the steps, in the order they ran.
  QStringList etapes;
};

TEST_F(HookAccueil, OrdreEtEcranFermeTot) {
  auto ecran = std::make_unique<QWidget>();
  ecran->show();
  attendre(DashboardEntryHook::run(ecran.get()));
  EXPECT_EQ(etapes, (QStringList{"synchro", "options", "positions", "antivol", "email", "ecarts"}));

  etapes.clear();
  // The QPointer turns null when the widget is deleted, which is how the pending run can tell that
  // its screen is gone.
  QPointer<QWidget> ferme = new QWidget;
  ferme->show();
  // The call goes through the first four steps before it has to wait, and the rest resumes when
  // the task is awaited.
  auto t = DashboardEntryHook::run(ferme);
  delete ferme.data();  // closed before the preference store answers
  EXPECT_EQ(etapes, (QStringList{"synchro", "options", "positions", "antivol"}));
  // Finishing the run on a closed screen must neither fail nor add the last two steps.
  attendre(std::move(t));
  EXPECT_EQ(etapes.size(), 4);
}

TEST_F(HookAccueil, OffreEcartsUneFoisParLancementPourL_AdminLocal) {
  auto& prefs = PreferencesStore::instance();
  reglerPreferences({"idm=M1", "idsuc=S1", "role=Admin"});
  // Five steps are silenced and the sixth is left empty, which keeps the real gap offer at work.
  DashboardEntryHook::setEtapes(
      {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, {}});
  auto ecran = std::make_unique<QWidget>();
  ecran->show();
  // Closed dialogs can remain children of the screen for a while, so the visible ones alone are
  // kept.
  auto dialogues = [&] {
    QList<QDialog*> ouverts;
    for (auto* d : ecran->findChildren<QDialog*>(QStringLiteral("DialogueEcartsStock")))
      if (d->isVisible()) ouverts << d;
    return ouverts;
  };

  // No gap yet: nothing offered, and the offer is still to come.
  attendre(DashboardEntryHook::run(ecran.get()));
  // Lets pending events run first; a dialog about to open would otherwise be missed and the check
  // would pass too early.
  epuiserEvenements();
  EXPECT_TRUE(dialogues().isEmpty());

  // Two gaps in the current branch and one in S2: the message must announce 2, not 3.
  baseAccueil().execute(QStringLiteral(
      "INSERT INTO stock_ecarts (idm, id_suc, barcode) VALUES ('M1', 'S1', 'A'), ('M1', 'S1', 'B'), "
      "('M1', 'S2', 'C')"));
  // An online-only device gets no offer, and this silent pass must not use it up: the next run,
  // back in local mode, still has to show it.
  prefs.setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  attendre(DashboardEntryHook::run(ecran.get()));
  epuiserEvenements();
  EXPECT_TRUE(dialogues().isEmpty());

  prefs.setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  attendre(DashboardEntryHook::run(ecran.get()));
  ASSERT_TRUE(attendreQue([&] { return dialogues().size() == 1; }));
  auto* texte = dialogues().first()->findChild<QLabel*>(QStringLiteral("texte"));
  ASSERT_NE(texte, nullptr);
  EXPECT_TRUE(texte->text().contains(QStringLiteral("recalculé. 2 produit(s)")));
  dialogues().first()->findChild<QPushButton*>(QStringLiteral("bouton0"))->click();  // "Plus tard"
  ASSERT_TRUE(attendreQue([&] { return dialogues().isEmpty(); }));

  // The gaps are still in the table, but postponing counts as having been asked, so later runs
  // stay quiet.
  for (int i = 0; i < 2; ++i) attendre(DashboardEntryHook::run(ecran.get()));
  epuiserEvenements();
  EXPECT_TRUE(dialogues().isEmpty());
}

}  // namespace
