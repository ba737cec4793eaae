/*
 * Checks the figures of the gym dashboard at the exact edges of their date windows, first from the
 * local tables, then through the test server, and finally after a page opened from it is closed.
 * One seeding function fills either side, so the two sources are compared on the same members and
 * visits. Takings differ by design: the local side sums the sales table, the online side the
 * subscription payments. The failure cases rely on figures left by an earlier successful load, so
 * the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "core/connexion_sqlite.h"
#include "core/taches.h"
#include "salle_support.h"
#include "secteurs/salle_sport/dashboard_salle_sport_screen.h"
#include "secteurs/salle_sport/tableau_salle.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace dashboardTest {

namespace {
// One gym at every boundary, in the tables named with `p` (the device's, or the stand-in's).
void semer(Executor& db, const QString& p, bool ventes) {
  // The prefix is put before the table names, so the same rows can go to the local tables or to
  // those of the test server.
  const auto ex = [&](const QString& sql) { semis(db).execute(sql); };
  // Branch S1 has three active members. The fourth belongs to S2 and the fifth has status 1, so a
  // count over both branches gives 4, not 5.
  ex("INSERT INTO " + p +
     "abonnes_salle (nom, telephone, coaching, idm, id_suc, status, iu) VALUES "
     "('Jamais', '', 'non', 'M1', 'S1', '0', 'A0'), ('Quatorze', '0811', 'oui', 'M1', 'S1', '0', 'A14'), "
     "('Quinze', '0812', 'non', 'M1', 'S1', '0', 'A15'), ('Ailleurs', '', 'non', 'M1', 'S2', '0', 'B1'), "
     "('Parti', '', 'non', 'M1', 'S1', '1', 'X1')");
  // Seen from 15 March, a last visit on 1 March is 14 days old and one on 28 February is 15, the
  // two sides of the dormant limit. Two visits fall in hour 08 and one in hour 17.
  ex("INSERT INTO " + p +
     "presences_gym (iu_abonne, nom_abonne, date_presence, heure, idm, id_suc, status, iu) VALUES "
     "('A14', 'Quatorze', '2025-03-01', '08:05', 'M1', 'S1', '0', 'P1'), "
     "('A15', 'Quinze', '2025-02-28', '08:40', 'M1', 'S1', '0', 'P2'), "
     "('A15', 'Quinze', '2025-02-28', '17:10', 'M1', 'S1', '0', 'P3'), "
     "('B1', 'Ailleurs', '2025-03-15', '09:00', 'M1', 'S2', '0', 'P4')");
  // The due dates are today, seven days ahead and yesterday. Only today's falls in the renewal
  // window, which stops before the seventh day.
  ex("INSERT INTO " + p +
     "abonnements_salle (iu_abonne, categorie, montant, devise, date_echeance, date_paiement, idm, "
     "id_suc, status, iu) VALUES ('A14', 'ACCES', 100, 'USD', '2025-03-15', '2025-02-15', 'M1', 'S1', '0', "
     "'E1'), "
     "('A14', 'COACHING', 50, 'USD', '2025-03-22', '2025-02-22', 'M1', 'S1', '0', 'E2'), "
     "('A15', 'ACCES', 10, 'USD', '2025-03-14', '2025-02-14', 'M1', 'S1', '0', 'E3')");
  ex("INSERT INTO " + p +
     "presences_coach (iu_coach, date_presence, idm, id_suc, status, iu) VALUES "
     "('C1', '2025-03-15', 'M1', 'S1', '0', 'Q1')");
  // The third sale is a day pass of 5, there to show that it stays out of the 150 of takings.
  if (ventes)
    ex("INSERT INTO ventes (categorie_rired, devise, tot_pv, date_operation, idm, id_suc, status, iu) VALUES "
       "('SALLE_ACCES', 'USD', 100, '2025-03-10', 'M1', 'S1', '0', 'V1'), "
       "('SALLE_COACHING', 'USD', 50, '2025-03-11', 'M1', 'S1', '0', 'V2'), "
       "('SALLE_JOUR', 'USD', 5, '2025-03-11', 'M1', 'S1', '0', 'V3')");
}
}  // namespace

class DashboardSalle : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    // Ten o'clock UTC is 15 March in time zones from UTC-10 to UTC+13, so the local day and the
    // UTC day agree across them.
    horloge::fixer(QDateTime(QDate(2025, 3, 15), QTime(10, 0), Qt::UTC).toLocalTime());
  }
};

TEST_F(DashboardSalle, ChiffresLocauxAuxLimites) {
  Executor& db = *attendre(DatabaseService::instance().database());
  semer(db, "", true);
  const QDate j(2025, 3, 15);
  // The first two dates bound the period; the others set the reference day, which is why a
  // reversed period further down leaves the dormant members untouched.
  ChiffresSalle c = tableauSalle::chargerLocal(db, "M1", "S1", QDate(2025, 2, 1), j, j, j);
  EXPECT_EQ(c.abonnes, 3);
  EXPECT_EQ(c.coaching, 1);
  EXPECT_EQ(c.presencesJour, 0);  // today's check-in is at another branch
  EXPECT_EQ(c.echeances7j, 1);    // today in, the 22nd and yesterday out
  EXPECT_EQ(c.coachsPresents, 1);
  ASSERT_EQ(c.parHeure.size(), 2);
  EXPECT_EQ(c.parHeure[0].value("h"), "08");
  EXPECT_EQ(c.parHeure[0].value("n").toInt(), 2);
  ASSERT_EQ(c.dormants.size(), 2);  // 14 days out, 15 in, never first
  EXPECT_EQ(c.dormants[0].value("nom_abonne"), "Jamais");
  EXPECT_EQ(c.dormants[1].value("nom_abonne"), "Quinze");
  const auto revenus = tableauSalle::revenusParDevise(c.revenus);
  ASSERT_EQ(revenus.size(), 1);
  EXPECT_DOUBLE_EQ(revenus[0].acces + revenus[0].coaching, 150);  // no day pass
  // Every branch: no branch condition.
  c = tableauSalle::chargerLocal(db, "M1", "", QDate(2025, 2, 1), j, j, j);
  EXPECT_EQ(c.abonnes, 4);
  EXPECT_EQ(c.presencesJour, 1);
  // A start after the end empties the period sections only.
  c = tableauSalle::chargerLocal(db, "M1", "S1", j, QDate(2025, 2, 1), j, j);
  EXPECT_TRUE(c.parHeure.isEmpty() && c.assidus.isEmpty() && c.revenus.isEmpty());
  EXPECT_EQ(c.dormants.size(), 2);
  EXPECT_EQ(c.abonnes, 3);

  // The screen shows them.
  PreferencesStore::instance().setString("role", "User");
  auto* e = new DashboardSalleSportScreen;
  _nav->push(e);
  // The period is set before loading, since the figures are computed for the dates in force at
  // that moment.
  e->setPeriode(QDate(2025, 2, 1), j);
  attendre(e->_loadAll());
  EXPECT_EQ(e->findChild<QFrame*>("carteRenouvellements")->findChild<QLabel*>("valeur")->text(), "1");
  EXPECT_EQ(e->findChild<QWidget*>("devise_USD")->findChild<QLabel*>("total")->text(), "150,00\u00a0USD");
  const auto barres = e->findChildren<QProgressBar*>("barreHeure");
  ASSERT_EQ(barres.size(), 2);
  // Bars are scaled in thousandths of the busiest hour: 2 visits out of 2 give 1000, 1 out of 2
  // gives 500.
  EXPECT_EQ(barres[0]->value(), 1000);
  EXPECT_EQ(barres[1]->value(), 500);
  EXPECT_EQ(e->findChildren<QLabel*>("derniereVenue").value(0)->text(), "Jamais venu");
  // The first dormant member was stored without a phone, so the reminder ends in a notice.
  e->relancer(e->chiffres().dormants[0]);
  EXPECT_EQ(Avis::dernier(), "Aucun numéro pour cet abonné.");
  EXPECT_FALSE(e->findChild<QToolButton*>("choisirSuccursale"));
  QMenu* m = e->ouvrirMenu();
  QStringList cles;
  // Entries are compared by the key in their data, so a change of label does not affect these
  // checks.
  for (QAction* a : m->actions()) cles << a->data().toString();
  EXPECT_FALSE(cles.contains("travailleurs") || cles.contains("mobilemoney") || cles.contains("Succursales"));
  EXPECT_TRUE(cles.contains("coaching") && cles.contains("logout"));
  m->close();
  capturerSalle(e, "accueil");
}

TEST_F(DashboardSalle, VingtDormantsEtMemesChiffresEnLigne) {
  serveurEssai().avecBase([](ConnexionSqlite& b) { semer(b, "essai_", false); });
  // This day pass lies inside the period, yet it must not raise the access takings expected below.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_abonnements_salle (iu_abonne, categorie, montant, devise, date_echeance, "
        "date_paiement, idm, id_suc, status, iu) VALUES ('A14', 'JOUR', 5, 'USD', '2025-03-11', "
        "'2025-03-11', "
        "'M1', 'S1', '0', 'E4')");
  });
  enLigne();
  PreferencesStore::instance().setString("role", "admin");
  auto* e = new DashboardSalleSportScreen;
  _nav->push(e);
  e->setPeriode(QDate(2025, 2, 1), QDate(2025, 3, 15));
  // The period reads as on the gym's documents.
  EXPECT_EQ(e->findChild<QPushButton*>("periodeDu")->text(), "Du 01/02/2025");
  EXPECT_EQ(e->findChild<QPushButton*>("periodeAu")->text(), "Au 15/03/2025");
  attendre(e->_loadAll());
  const ChiffresSalle& c = e->chiffres();
  EXPECT_EQ(c.abonnes, 3);
  EXPECT_EQ(c.echeances7j, 1);
  EXPECT_EQ(c.dormants.size(), 2);
  ASSERT_EQ(tableauSalle::revenusParDevise(c.revenus).size(), 1);
  // The access payments of 100 and 10 make 110. The day pass of 5 is not in it, nor is the
  // coaching payment of 50.
  EXPECT_DOUBLE_EQ(tableauSalle::revenusParDevise(c.revenus)[0].acces, 110);
  EXPECT_TRUE(e->findChild<QToolButton*>("choisirSuccursale"));

  // A failed reload keeps the figures and only writes its line.
  CaptureJournal journal;
  // The figures loaded just before must survive this HTTP 500, which leaves a line in the log.
  serveurEssai().setComportement("/meruva/mob/api_salle_sport_mobile.php", {0, 500, "panne", "text/plain"});
  attendre(e->_loadAll());
  EXPECT_TRUE(journal.contient("Dashboard salle: HTTP 500"));
  EXPECT_EQ(e->chiffres().abonnes, 3);
  serveurEssai().effacerComportements();

  // So does a takings total that is no number; a missing one counts 0, a text is read.
  const struct {
    const char* total;
    const char* erreur;
    double acces;
  } cas[] = {{R"("abc")", "Dashboard salle: « total » n'est pas un nombre : « abc »", 110},
             {"null", nullptr, 0},
             {R"("12,5")", nullptr, 12.5}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.total);
    // A fresh capture for each case keeps the log line of one case from satisfying the next.
    CaptureJournal lignes;
    serveurEssai().setComportement(
        "/meruva/mob/api_salle_sport_mobile.php",
        {0, 200,
         QByteArray(R"({"status":"success","data":[{"devise":"USD","categorie":"JOUR","total":)") + c.total +
             "}]}",
         "application/json"});
    attendre(e->_loadAll());
    EXPECT_EQ(lignes.contient("Dashboard salle: "), c.erreur != nullptr);
    if (c.erreur) {
      EXPECT_TRUE(lignes.contient(QString::fromUtf8(c.erreur)));
    }
    ASSERT_EQ(tableauSalle::revenusParDevise(e->chiffres().revenus).size(), 1);
    EXPECT_DOUBLE_EQ(tableauSalle::revenusParDevise(e->chiffres().revenus)[0].acces, c.acces);
  }
  serveurEssai().effacerComportements();

  // Twenty dormant members: the badge says 20, fifteen are listed.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // Eighteen members without a visit join the two dormant ones already there, which makes 20.
    // Both placeholders take the same number, so each name matches its iu.
    for (int i = 0; i < 18; ++i)
      b.execute(QString("INSERT INTO essai_abonnes_salle (nom, idm, id_suc, status, iu) VALUES ('D%1', 'M1', "
                        "'S1', '0', 'D%1')")
                    .arg(i));
  });
  attendre(e->_loadAll());
  EXPECT_EQ(e->findChild<QLabel*>("badgeDormants")->text(), "20");
  EXPECT_EQ(e->findChildren<QWidget*>("dormant").size(), 15);
  capturerSalle(e, "accueil_en_ligne");
}

TEST_F(DashboardSalle, UnEcranOuvertDepuisLAccueilLeRechargeEnSeFermant) {
  auto* e = new DashboardSalleSportScreen;
  _nav->push(e);
  // The first load must be over before the signal is connected, or its end would be counted as a
  // reload.
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  int charges = 0;
  QObject::connect(e, &DashboardSalleSportScreen::charge, [&charges] { ++charges; });
  // Registering a factory under this name is what lets _go() open a page that exists only for this
  // test.
  Pages::enregistrer("EcranEssaiSalle", [](const QVariantMap&) {
    auto* w = new QWidget;
    w->setObjectName("EcranEssaiSalle");
    return w;
  });
  const int profondeur = _nav->profondeur();
  // Launched rather than awaited, because the page is closed further down by this same test.
  lancerTache(e->_go("EcranEssaiSalle"), "essai");
  ASSERT_TRUE(attendreQue([&] { return _nav->profondeur() == profondeur + 1; }));
  // Opening the page must not reload the dashboard; the reload belongs to its closing.
  EXPECT_EQ(charges, 0);
  _nav->back();
  // The page goes with a deferred deletion, which only the event loop's own turns carry out.
  ASSERT_TRUE(attendreQue([&charges] {
    // Deferred deletions are delivered by hand on each try, so the page is really destroyed while
    // the test waits for the single reload.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return charges == 1;
  }));
}

}  // namespace dashboardTest
