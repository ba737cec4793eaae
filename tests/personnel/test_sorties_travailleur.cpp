/*
 * Exercises workers' outings through the service functions, the screen and the PDF report, both on
 * the local database and through the test server. An outing is saved only after an arrival that
 * day in local mode, stays open until a return time closes it, and is deleted by changing its
 * status. The screen reads its context and role when opened, so preferences and test data are set
 * before ouvrir is called. The free function sorties reads the local table, while the screen's own
 * sorties gives the list it has loaded; several tests compare the two.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimeEdit>

#include "core/erreur.h"
#include "core/serveur_http.h"
#include "core/taches.h"
#include "presence_support.h"
#include "secteurs/personnel/api_presence_travailleur.h"
#include "secteurs/personnel/sorties_travailleur.h"
#include "secteurs/personnel/sorties_travailleur_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/erreur_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace sortiesTravailleurTest {

namespace {
const QString kChemin = QString::fromLatin1(apiPresence::kChemin);

// The iu combines worker and date, so one worker can be given arrivals on several days without
// sharing an identifier.
void arrivee(const QString& iu, const QString& date) {
  semis(DatabaseService::instance())
      .insert("presences_travailleur", Row{{"iu", "P" + iu + date},
                                           {"iu_travailleur", iu},
                                           {"date_presence", date},
                                           {"heure_arrivee", "08:00"},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"},
                                           {"status", "0"}});
}

Rows sorties() {
  return DatabaseService::instance().rawQuery("SELECT * FROM sorties_travailleur ORDER BY id");
}

// pages receives the page count and must point to a valid int; the text of all pages is returned
// joined by line breaks.
QString textePdfPages(const QByteArray& pdf, int* pages) {
  const PdfLu lu(pdf);
  *pages = lu.pages();
  return lu.toutLeTexte(QStringLiteral("\n"));
}

}  // namespace

class SortiesTravailleurTest : public TestPresence {
 protected:
  // Returns once pret() is true, so callers can look at widgets straight away. Checks here are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  SortiesTravailleurScreen* ouvrir(const QString& suc = "S1", const QString& nom = "Gombe") {
    auto* e = qobject_cast<SortiesTravailleurScreen*>(
        _nav->push(QStringLiteral("SortiesTravailleurScreen"), {{"id_suc", suc}, {"nomSuccursale", nom}}));
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return e->pret(); }));
    return e;
  }
  static sortiesTravailleur::Contexte ctx() { return sortiesTravailleur::Contexte::lire("S1", "Gombe"); }
  static Row kalala() { return Row{{"iu", "T1"}, {"nom", "Kalala"}, {"telephone", "099"}, {"id_suc", "S1"}}; }
};

TEST_F(SortiesTravailleurTest, SortieRefuseeSansArriveeDuJour) {
  // An arrival on the day before must not open the right to an outing on the 10th.
  arrivee("T1", "2025-03-09");
  EXPECT_EQ(
      messageErreur(
          sortiesTravailleur::enregistrer(ctx(), kalala(), "Banque", QDate(2025, 3, 10), "10:00", "")),
      "Kalala doit d'abord enregistrer sa présence d'arrivée du jour avant de pouvoir enregistrer une sortie "
      "ou "
      "un retour.");
  Row sansNom = kalala();
  // With no name, the message falls back to "Le travailleur" instead of starting with a blank.
  sansNom.insert("nom", "");
  EXPECT_TRUE(messageErreur(
                  sortiesTravailleur::enregistrer(ctx(), sansNom, "Banque", QDate(2025, 3, 10), "10:00", ""))
                  .startsWith("Le travailleur doit d'abord"));
  EXPECT_TRUE(sorties().isEmpty());
  arrivee("T1", "2025-03-10");
  // Three saves in one second of a frozen clock keep three identities.
  for (int i = 0; i < 3; ++i)
    attendre(sortiesTravailleur::enregistrer(ctx(), kalala(), "  Banque  ", QDate(2025, 3, 10), "10:00",
                                             i == 2 ? "10:30" : ""));
  const Rows l = sorties();
  ASSERT_EQ(l.size(), 3);
  QSet<QString> ius;
  for (const Row& r : l) {
    ius.insert(r.value("iu").toString());
    // The prefix ends with M1 and the frozen second, 2025-03-10 08:00:00. It is the same for the
    // three rows, so the part after it must tell them apart.
    EXPECT_TRUE(r.value("iu").toString().startsWith("STZM120250310080000"));
    EXPECT_EQ(r.value("motif").toString(), "Banque");
    EXPECT_EQ(r.value("etat").toString(), "no");
    EXPECT_EQ(r.value("date_creation").toString(), "2025-03-10 08:00:00");
  }
  EXPECT_EQ(ius.size(), 3);
  // Only the third save passed a return time, so it is complete at once while the others remain
  // open. Three identical outings are accepted; unlike a second arrival, a repeated outing is not
  // refused.
  EXPECT_EQ(l.at(0).value("statut").toString(), "sortie");
  EXPECT_EQ(l.at(2).value("statut").toString(), "complet");
  EXPECT_TRUE(sortiesTravailleur::enCours(l.at(0)));
  EXPECT_FALSE(sortiesTravailleur::enCours(l.at(2)));
}

TEST_F(SortiesTravailleurTest, EcranFeuilleRetourEtSuppression) {
  // With no worker sown there is nobody to choose, so the button stays disabled and the stack
  // shows its empty page.
  auto* vide = ouvrir();
  EXPECT_FALSE(vide->findChild<QPushButton*>("nouvelleSortie")->isEnabled());
  EXPECT_EQ(vide->findChild<QStackedWidget*>()->currentWidget()->objectName(), "vide");
  capturer(vide, "sorties_vide");
  _nav->back();
  semerTravailleur("Kalala", "T1");
  arrivee("T1", "2025-03-10");
  // Must precede ouvrir: this screen keeps the right to delete that it got on opening, even after
  // the preference changes further down.
  PreferencesStore::instance().setString("role", "Admin");
  auto* e = ouvrir();
  ASSERT_TRUE(attendreQue([e] { return e->findChild<QPushButton*>("nouvelleSortie")->isEnabled(); }));
  // Started without waiting, because the task does not finish until the sheet is answered and the
  // test itself has to click in it.
  lancerTache(e->_openForm(), "essai");
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("feuilleSortie") != nullptr; }));
  QDialog* f = dialogueVisible("feuilleSortie");
  EXPECT_EQ(f->findChild<QComboBox*>("travailleurSortie")->currentText(), "Kalala");
  // A reason made only of spaces counts as missing; the sheet stays open so that the entry can be
  // corrected.
  f->findChild<QLineEdit*>("motifSortie_champ")->setText("   ");
  f->findChild<QPushButton*>("enregistrerSortie")->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez indiquer le motif.");
  EXPECT_TRUE(f->isVisible());
  f->findChild<QLineEdit*>("motifSortie_champ")->setText(" Course au marché ");
  capturer(e, "sorties_feuille");
  f->findChild<QPushButton*>("enregistrerSortie")->click();
  ASSERT_TRUE(attendreQue([e] { return e->sorties().size() == 1; }));
  EXPECT_EQ(Avis::dernier(), "Sortie enregistrée");
  // The reason is trimmed before it is stored, and it joins the suggestions without reopening the
  // screen.
  EXPECT_EQ(e->motifs(), QStringList{"Course au marché"});
  // The layout changes between 819 and 820 pixels: 820 still shows the table, 819 the cards.
  // Events are drained after each resize so that the switch has happened before it is read.
  _nav->resize(820, 700);
  epuiserEvenements();
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), "tableSorties");
  capturer(e, "sorties_tableau");
  _nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), "cartesSorties");
  capturer(e, "sorties_cartes");

  // A return earlier than the leaving time is taken as entered.
  attendre(e->_cloturer(e->sorties().first(), "07:30"));
  EXPECT_EQ(Avis::dernier(), "Retour enregistré");
  EXPECT_EQ(sorties().first().value("heure_retour").toString(), "07:30");
  EXPECT_EQ(sorties().first().value("statut").toString(), "complet");
  EXPECT_FALSE(sortiesTravailleur::enCours(e->sorties().first()));

  // The role is compared with its exact case, so "ADMIN" does not have the rights of "Admin". A
  // new screen is needed to pick up the changed preference.
  PreferencesStore::instance().setString("role", "ADMIN");
  auto* autre = ouvrir();
  attendre(autre->_deleteSortie(autre->sorties().first()));
  EXPECT_EQ(Avis::dernier(), "Seul un administrateur peut supprimer une sortie.");
  _nav->back();
  // Goes back to the first screen, still an administrator's. A row without iu is turned down
  // before any confirmation is shown.
  attendre(e->_deleteSortie(Row{{"nom_travailleur", "X"}}));
  EXPECT_EQ(Avis::dernier(), "Suppression impossible (identifiant manquant).");
  lancerTache(e->_deleteSortie(e->sorties().first()), "essai");
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("dialogueSupprimerSortie") != nullptr; }));
  EXPECT_EQ(dialogueVisible("dialogueSupprimerSortie")->findChild<QLabel*>("texte")->text(),
            "Supprimer la sortie de « Kalala » du 2025-03-10 ?");
  dialogueVisible("dialogueSupprimerSortie")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([e] { return e->sorties().isEmpty(); }));
  EXPECT_EQ(Avis::dernier(), "Sortie supprimée.");
  // The row stays in the table with status '1' and disappears only from the screen's list; etat is
  // "no" after the deletion too.
  EXPECT_EQ(sorties().first().value("status").toString(), "1");
  EXPECT_EQ(sorties().first().value("etat").toString(), "no");
}

TEST_F(SortiesTravailleurTest, BornesQuiSeTirentEtIncluses) {
  arrivee("T1", "2025-03-05");
  attendre(sortiesTravailleur::enregistrer(ctx(), kalala(), "Banque", QDate(2025, 3, 5), "10:00", ""));
  auto* e = ouvrir();
  // The period starts on the first day of the current month, here the 1st for a clock set to 10
  // March.
  EXPECT_EQ(e->debut(), QDate(2025, 3, 1));
  // The first argument chooses the bound: true for the start, false for the end. A start moved
  // past the end pulls the end along, and an end moved before the start pulls the start back, so
  // the period is never inverted.
  e->setBorne(true, QDate(2025, 3, 20));
  EXPECT_EQ(e->fin(), QDate(2025, 3, 20));
  e->setBorne(false, QDate(2025, 3, 5));
  EXPECT_EQ(e->debut(), QDate(2025, 3, 5));
  EXPECT_EQ(e->fin(), QDate(2025, 3, 5));
  attendre(e->_load());
  // The period is now the 5th to the 5th and still finds the outing of that day, so both bounds
  // are inclusive. Moving the start to the 6th then leaves it out.
  EXPECT_EQ(e->sorties().size(), 1);
  e->setBorne(true, QDate(2025, 3, 6));
  attendre(e->_load());
  EXPECT_TRUE(e->sorties().isEmpty());
}

TEST_F(SortiesTravailleurTest, EnLigneToutPasseParLeServeur) {
  PreferencesStore::instance().setString("internet_only", "oui");
  PreferencesStore::instance().setString("role", "Admin");
  // The worker exists only in the server's database, so finding one in the screen's list shows
  // that it came over HTTP.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_travailleurs (nom, iu, idm, id_suc, status) VALUES ('Kalala', 'T1', 'M1', 'S1', "
        "'0')");
  });
  auto* e = ouvrir();
  ASSERT_TRUE(attendreQue([e] { return e->travailleurs().size() == 1; }));
  sortiesTravailleur::Contexte c = e->contexte();
  // No arrival has been sown here, on either side, and the save still goes through: the refusal
  // met in local mode does not apply on this path.
  attendre(sortiesTravailleur::enregistrer(c, e->travailleurs().first(), " Banque ", QDate(2025, 3, 10),
                                           "10:00", ""));
  attendre(e->_loadMotifs());
  EXPECT_EQ(e->motifs(), QStringList{"Banque"});
  attendre(e->_load());
  ASSERT_EQ(e->sorties().size(), 1);
  attendre(e->_cloturer(e->sorties().first(), "11:00"));
  EXPECT_EQ(Avis::dernier(), "Retour enregistré");
  EXPECT_EQ(e->sorties().first().value("heure_retour").toString(), "11:00");
  attendre(e->_cloturer(Row{{"iu", "inconnu"}}, "11:00"));
  EXPECT_EQ(Avis::dernier(), "Erreur : Sortie introuvable");
  // The last value limits the failure to one request, so the deletion further down reaches the
  // normal server again.
  serveurEssai().setComportement(kChemin, {0, 500, "panne", "text/plain", 1});
  attendre(e->_load());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur de chargement : ")) << Avis::dernier().toStdString();
  // A failed load keeps the previous list instead of emptying the screen.
  EXPECT_EQ(e->sorties().size(), 1);
  lancerTache(e->_deleteSortie(e->sorties().first()), "essai");
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("dialogueSupprimerSortie") != nullptr; }));
  dialogueVisible("dialogueSupprimerSortie")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([e] { return e->sorties().isEmpty(); }));
  const QList<RequeteHttp> q = serveurEssai().requetesRecues(kChemin);
  QStringList actions;
  // Only the presence of each action is checked, not its order or count, because opening and
  // refreshing the screen send requests of their own.
  for (const RequeteHttp& r : q) actions << r.valeur("action");
  for (const char* a : {"get_travailleurs", "get_motifs", "get_sorties_travailleur", "add_sortie_manuelle",
                        "cloturer_sortie", "delete_sortie"})
    EXPECT_TRUE(actions.contains(a)) << a;
  // Nothing was written locally during the whole sequence, which is the point of the online mode.
  EXPECT_TRUE(sorties().isEmpty());
}

TEST_F(SortiesTravailleurTest, RapportDesSorties) {
  auto* vide = ouvrir();
  attendre(vide->_openReport());
  EXPECT_EQ(Avis::dernier(), "Aucune donnée à exporter sur cette période.");
  Rows l;
  // Sixty rows are enough to spill onto a second page. Row 0 has a null reason, which the report
  // must accept; odd rows have a return and even ones do not, so both "Revenu" and "En cours"
  // appear.
  for (int i = 0; i < 60; ++i)
    l << Row{{"date_sortie", "2025-03-05"},
             {"nom_travailleur", QString("Travailleur %1").arg(i)},
             {"motif", i == 0 ? QVariant() : QVariant("Banque")},
             {"heure_sortie", "10:00"},
             {"heure_retour", i % 2 ? "11:00" : ""}};
  int pages = 0;
  const QByteArray pdf = sortiesTravailleur::pdf(l, {QDate(2025, 3, 1), QDate(2025, 3, 10), "", "", "Mbuyi",
                                                     QDateTime(QDate(2025, 3, 10), QTime(8, 0))});
  capturerPdf(pdf, "rapport_sorties_pdf", QSize(1190, 842));
  // textePdfPages also fills pages, so it has to run before the count is checked.
  const QString t = textePdfPages(pdf, &pages);
  EXPECT_GT(pages, 1);
  for (const char* x :
       {"MERUVA", "SORTIES & DÉPLACEMENTS DES TRAVAILLEURS", "Succursale : Toutes", "Agent : Mbuyi",
        "2025-03-10 08:00", "En cours", "Revenu", "Total : 60 sortie(s)", "Page 1/"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x;
}

TEST_F(SortiesTravailleurTest, EnLigneChargementAbandonneApresVingtCinqSecondes) {
  PreferencesStore::instance().setString("internet_only", "oui");
  // Makes timeouts follow the test clock, so the 25 seconds pass without real waiting. It is
  // switched back at the end because the setting is shared with other tests.
  horloge::simulerDelais(true);
  // Three immediate empty answers let the screen open normally; the slow answer is installed only
  // afterwards, otherwise ouvrir would wait on it.
  serveurEssai().setComportement(kChemin,
                                 {0, 200, R"({"status":"success","data":[]})", "application/json", 3});
  auto* e = ouvrir();
  // The answer would take 120 seconds, far beyond the limit, so loading can only end by being
  // given up.
  serveurEssai().setComportement(kChemin, {120000, 0, {}, {}, 1});
  lancerTache(e->_load(), "essai");
  // Stops one millisecond short of the limit. Draining events before the check gives an early
  // timeout the chance to show itself; the single millisecond added next reaches 25000 and must
  // end the loading.
  ASSERT_TRUE(expirerRequetes(24999));
  epuiserEvenements();
  EXPECT_TRUE(e->chargement());
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur de chargement : ")) << Avis::dernier().toStdString();
  horloge::simulerDelais(false);
}

}  // namespace sortiesTravailleurTest
