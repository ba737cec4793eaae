/*
 * Checks the attendance register from its labels up to its exchanges with the server: listing,
 * soft deletion, manual pointing, import, export and the PDF report. Most tests seed rows in the
 * local database, open the screen through the navigator and wait for its loading to end, then
 * compare the last notice and the stored rows. Server answers come from the test server, which a
 * test can overrule with a prepared reply or an interceptor. Tasks that open a dialog are started
 * without waiting, because the test itself has to press the buttons that let them finish. The
 * dates expected throughout rest on a clock set at 10 March 2025.
 */
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include "core/serveur_client.h"
#include "core/serveur_http.h"
#include "core/taches.h"
#include "presence_support.h"
#include "secteurs/personnel/api_presence_travailleur.h"
#include "secteurs/personnel/presences_travailleur_screen.h"
#include "secteurs/personnel/rapport_presence_travailleur.h"
#include "secteurs/personnel/registre_presence.h"
#include "serveur_essai/serveur_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace presencesTravailleurTest {

namespace {
const QString kChemin = QString::fromLatin1(apiPresence::kChemin);

// The status and gap are fixed at 5 minutes late whatever arrival hour is passed, so tests can
// expect "Retard 5 min" without computing it. There is no departure hour, and the worker's key is
// made from the name: two rows with the same name are the same worker.
void ligne(const QString& iu, const QString& date, const QString& suc = "S1", const QString& status = "0",
           const QString& nom = "Kalala", const QString& arrivee = "08:05") {
  semis(DatabaseService::instance())
      .insert("presences_travailleur", Row{{"iu", iu},
                                           {"iu_travailleur", "T-" + nom},
                                           {"nom_travailleur", nom},
                                           {"date_presence", date},
                                           {"heure_arrivee", arrivee},
                                           {"heure_retour", QVariant()},
                                           {"statut_arrivee", "retard"},
                                           {"minutes_ecart_arrivee", 5},
                                           {"idm", "M1"},
                                           {"id_suc", suc},
                                           {"status", status},
                                           {"etat", "ok"}});
}

// Ordered by id so that positions in the result follow the order of insertion. It applies no
// filter on status or branch, so softly deleted rows are seen too.
Rows presences() {
  return DatabaseService::instance().rawQuery("SELECT * FROM presences_travailleur ORDER BY id");
}

// Joins the text of the pages with line breaks; the page count is given only to callers that pass
// a pointer.
QString textePdfPages(const QByteArray& pdf, int* pages = nullptr) {
  const PdfLu lu(pdf);
  if (pages) *pages = lu.pages();
  return lu.toutLeTexte(QStringLiteral("\n"));
}
}  // namespace

// Checks that the class decides both text and colour, and that the minutes are shown without sign.
// Minutes that are not a number count as 0, as "douze" does. An empty, null or undefined class
// gives a grey dash, even when minutes are present, as in the last case with 3.
TEST(RegistrePresenceLibelles, ClassesEnTextesEtCouleurs) {
  struct Cas {
    const char* colonne;
    QVariant statut, minutes;
    const char* texte;
    QColor couleur;
  };
  const Cas cas[] = {
      {"arrivee", "avance", -7, "Avance 7 min", QColor(0x1E, 0x88, 0xE5)},
      {"arrivee", "retard", 12, "Retard 12 min", QColor(0xE5, 0x39, 0x35)},
      {"arrivee", "retard", "douze", "Retard 0 min", QColor(0xE5, 0x39, 0x35)},
      {"arrivee", "a_lheure", 0, "À l'heure", QColor(0x43, 0xA0, 0x47)},
      {"arrivee", "non_defini", 0, "—", QColor(0x75, 0x75, 0x75)},
      {"arrivee", QVariant(), QVariant(), "—", QColor(0x75, 0x75, 0x75)},
      {"depart", "supplementaire", 15, "+15 min", QColor(0x00, 0x89, 0x7B)},
      {"depart", "anticipe", -20, "Anticipé 20 min", QColor(0xF5, 0x7C, 0x00)},
      {"depart", "a_lheure", 0, "À l'heure", QColor(0x43, 0xA0, 0x47)},
      {"depart", "", 3, "—", QColor(0x75, 0x75, 0x75)},
  };
  for (const Cas& c : cas) {
    // Each case fills only the two fields of its own side, so a function reading the other side's
    // fields would find nothing.
    const bool arrivee = QByteArray(c.colonne) == "arrivee";
    const Row l{{arrivee ? "statut_arrivee" : "statut_depart", c.statut},
                {arrivee ? "minutes_ecart_arrivee" : "minutes_ecart_depart", c.minutes}};
    const auto x = arrivee ? registrePresence::statutArrivee(l) : registrePresence::statutDepart(l);
    EXPECT_EQ(x.texte, QString::fromUtf8(c.texte));
    EXPECT_EQ(x.couleur, c.couleur) << c.texte;
  }
}

class PresencesTravailleurTest : public TestPresence {
 protected:
  // Returns once loading has ended, so callers can read the lines and the workers straight away.
  // Pages opened earlier stay in the navigator unless the test goes back.
  PresencesTravailleurScreen* ouvrir(const QVariantMap& args = {{"id_suc", "S1"},
                                                                {"nomSuccursale", "Gombe"}}) {
    auto* e = qobject_cast<PresencesTravailleurScreen*>(
        _nav->push(QStringLiteral("PresencesTravailleurScreen"), args));
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Hours for Monday, the weekday of the fixed date. The tolerance is the value the tests subtract
  // from an arrival.
  void semerHeures(int tolerance) {
    DatabaseService::instance().insert("horaires_service", Row{{"jour", "Lundi"},
                                                               {"heure_debut", "08:00"},
                                                               {"heure_fin", "17:00"},
                                                               {"actif", "oui"},
                                                               {"minutes_tolere", tolerance},
                                                               {"idm", "M1"},
                                                               {"id_suc", "S1"},
                                                               {"status", "0"}});
  }
  // A worker as a plain row, not stored in the database, for calling the pointing method directly
  // with a chosen branch.
  static Row travailleur(const QString& iu, const QString& suc = "S1") {
    return Row{{"iu", iu}, {"nom", "Kalala"}, {"telephone", "099"}, {"id_suc", suc}};
  }
  // False means the dialog never appeared. The wait is needed because the deletion task opens it
  // from its own course, not necessarily before the caller goes on.
  bool confirmer(const char* bouton) {
    if (!attendreQue([] { return dialogueVisible("dialogueSupprimerPresence") != nullptr; })) return false;
    dialogueVisible("dialogueSupprimerPresence")->findChild<QPushButton*>(bouton)->click();
    return true;
  }
};

TEST_F(PresencesTravailleurTest, LignesDeLaPeriodeTableauEtCartes) {
  PreferencesStore::instance().setString("role", "Admin");
  // Of the five rows only P1 and P2 belong to the list: P3 has status 1, P4 is of branch S2 and P5
  // falls before 1 March, the start of the default period. P2 comes first because the newest day
  // leads.
  ligne("P1", "2025-03-03", "S1", "0", "Kalala", "08:05");
  ligne("P2", "2025-03-07", "S1", "0", "Ngoy", "07:50");
  ligne("P3", "2025-03-07", "S1", "1");
  ligne("P4", "2025-03-07", "S2");
  ligne("P5", "2025-02-28");
  auto* e = ouvrir();
  ASSERT_EQ(e->lignes().size(), 2);
  EXPECT_EQ(e->lignes().first().value("iu").toString(), "P2");
  EXPECT_EQ(e->findChild<QLabel*>("textePeriode")->text(), "📅  Du 01/03/2025 au 10/03/2025");
  EXPECT_EQ(e->findChild<QLabel*>("succursale")->text(), "Gombe");
  // 820 is the narrowest width that shows the table; one pixel less switches to the cards.
  _nav->resize(820, 700);
  epuiserEvenements();
  auto* pile = e->findChild<QStackedWidget*>();
  EXPECT_EQ(pile->currentWidget()->objectName(), "tablePresences");
  auto* table = e->findChild<QTableView*>("tablePresences");
  EXPECT_EQ(table->model()->columnCount(), 7);
  EXPECT_EQ(table->model()->index(0, 3).data().toString(), "Retard 5 min");
  EXPECT_EQ(table->model()->index(0, 4).data().toString(), "—");
  capturer(e, "registre_tableau");
  _nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_EQ(pile->currentWidget()->objectName(), "cartesPresences");
  capturer(e, "registre_cartes");

  // The role is compared with its capital letter: "admin" is not "Admin". The table loses its
  // seventh column, and calling the deletion directly is refused as well, so the right does not
  // depend on the button being hidden.
  PreferencesStore::instance().setString("role", "admin");
  auto* autre = ouvrir();
  EXPECT_EQ(autre->findChild<QTableView*>("tablePresences")->model()->columnCount(), 6);
  attendre(autre->_deletePresence(autre->lignes().first()));
  EXPECT_EQ(Avis::dernier(), "Seul un administrateur peut supprimer une présence.");
}

TEST_F(PresencesTravailleurTest, SuppressionDouceParUnAdministrateur) {
  PreferencesStore::instance().setString("role", "Admin");
  ligne("P1", "2025-03-03");
  auto* e = ouvrir();
  // A row without an id is turned away before any question is asked, which is why this call can
  // simply be awaited.
  attendre(e->_deletePresence(Row{{"nom_travailleur", "X"}}));
  EXPECT_EQ(Avis::dernier(), "Suppression impossible (identifiant manquant).");
  // Refusing in the dialog must leave the row as it was. The pending events are run first, so that
  // a write made by mistake would have had time to happen.
  lancerTache(e->_deletePresence(e->lignes().first()), "essai");
  ASSERT_TRUE(confirmer("non"));
  epuiserEvenements();
  EXPECT_EQ(presences().first().value("status").toString(), "0");
  lancerTache(e->_deletePresence(e->lignes().first()), "essai");
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("dialogueSupprimerPresence") != nullptr; }));
  EXPECT_EQ(dialogueVisible("dialogueSupprimerPresence")->findChild<QLabel*>("texte")->text(),
            "Supprimer la présence de « Kalala » du 2025-03-03 ?");
  capturer(e, "registre_suppression");
  ASSERT_TRUE(confirmer("oui"));
  ASSERT_TRUE(attendreQue([e] { return e->lignes().isEmpty(); }));
  EXPECT_EQ(Avis::dernier(), "Présence supprimée.");
  // The row stays in the table: deletion only sets status to 1, and etat goes from "ok" to "no".
  // The list filters it out, which leaves the screen on its empty page.
  const Rows l = presences();
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l.first().value("status").toString(), "1");
  EXPECT_EQ(l.first().value("etat").toString(), "no");
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), "vide");
}

TEST_F(PresencesTravailleurTest, PointageManuelParLaFeuille) {
  // No worker is seeded yet, so the pointing ends with a notice and opens no sheet. The screen is
  // then closed and a new one opened, as the workers are read on opening.
  auto* vide = ouvrir();
  attendre(vide->_manualPointer());
  EXPECT_EQ(Avis::dernier(), "Aucun travailleur trouvé.");
  _nav->back();
  semerHeures(15);
  semerTravailleur("Kalala Mbuyi", "T1");
  semerTravailleur("Ngoy", "T2");
  auto* e = ouvrir();
  ASSERT_EQ(e->travailleurs().size(), 2);
  // Fixed before the sheet opens, because the sheet proposes the current time, 08:10.
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 10)));
  lancerTache(e->_manualPointer(), "essai");
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("feuillePointage") != nullptr; }));
  QDialog* f = dialogueVisible("feuillePointage");
  // Saving without a choice must keep the sheet open. The box lists the workers but starts with
  // none chosen, so the first one has to be selected explicitly.
  f->findChild<QPushButton*>("enregistrerPointage")->click();
  EXPECT_EQ(Avis::dernier(), "Choisissez un travailleur.");
  EXPECT_TRUE(f->isVisible());
  auto* choix = f->findChild<QComboBox*>("travailleurPointage");
  EXPECT_EQ(choix->itemText(0), "Kalala Mbuyi");
  choix->setCurrentIndex(0);
  EXPECT_EQ(f->findChild<QPushButton*>("heurePointage")->text(), "🕑  08:10");
  capturer(e, "registre_pointage");
  f->findChild<QPushButton*>("enregistrerPointage")->click();
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 1; }));
  // 08:10 less the 15 minutes of tolerance gives 07:55, which is before 08:00 and therefore
  // classed as early.
  EXPECT_EQ(Avis::dernier(), "Arrivée enregistrée à 07:55 (scan 08:10, tolérance -15 min).");
  EXPECT_EQ(presences().first().value("source").toString(), "manuel");
  EXPECT_EQ(presences().first().value("statut_arrivee").toString(), "avance");

  // 08:16 less 15 gives 08:01. The second arrival at 09:00 changes nothing and reports the hour
  // already kept. The departure is kept at 17:00 with no tolerance taken off.
  attendre(e->_doPointer(e->travailleurs().at(1), "arrivee", QDate(2025, 3, 10), "08:16"));
  EXPECT_EQ(Avis::dernier(), "Arrivée enregistrée à 08:01 (scan 08:16, tolérance -15 min).");
  attendre(e->_doPointer(e->travailleurs().at(1), "arrivee", QDate(2025, 3, 10), "09:00"));
  EXPECT_EQ(Avis::dernier(), "Arrivée déjà enregistrée à 08:01.");
  attendre(e->_doPointer(e->travailleurs().at(1), "depart", QDate(2025, 3, 10), "17:00"));
  EXPECT_EQ(Avis::dernier(), "Départ enregistré à 17:00.");
  // Two lines for three accepted pointings: the departure completes the row of the worker's
  // arrival instead of adding one.
  EXPECT_EQ(e->lignes().size(), 2);
}

TEST_F(PresencesTravailleurTest, SuccursalesDuRegistreEtDuPointage) {
  // An empty branch means all branches, and the screen keeps it empty instead of replacing it with
  // the device's own.
  auto* tous = ouvrir({{"id_suc", ""}, {"nomSuccursale", "Toutes les succursales"}});
  EXPECT_EQ(tous->contexte().idSuc, "");
  // With no branch on the register, the row takes the worker's, here S2. A worker without one gets
  // S1, the device's branch, so that no row is stored with an empty branch. Both rows then appear,
  // as this register does not filter.
  attendre(tous->_doPointer(travailleur("T9", "S2"), "arrivee", QDate(2025, 3, 10), "08:00"));
  attendre(tous->_doPointer(travailleur("T8", ""), "arrivee", QDate(2025, 3, 10), "08:00"));
  const Rows l = presences();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l.at(0).value("id_suc").toString(), "S2");
  EXPECT_EQ(l.at(1).value("id_suc").toString(), "S1");
  EXPECT_EQ(tous->lignes().size(), 2);

  // Neither argument nor preference names a branch now, so the default key is used. The two rows
  // stored above are of S2 and S1, hence the empty list.
  PreferencesStore::instance().remove("idsuc");
  auto* sans = ouvrir({});
  EXPECT_EQ(sans->contexte().idSuc, "default_id_suc");
  EXPECT_EQ(sans->contexte().nomSuccursale, "Ma succursale");  // the one fallback
  EXPECT_TRUE(sans->lignes().isEmpty());
}

TEST_F(PresencesTravailleurTest, EnLigneLecturesPointageEtSuppression) {
  auto& p = PreferencesStore::instance();
  // Must be set before the screen opens: it decides where the workers and lines are read and which
  // menu entries exist. Only the report is left, since import and export exchange rows between the
  // local database and the server.
  p.setString("internet_only", "oui");
  p.setString("role", "Admin");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_travailleurs (nom, iu, idm, id_suc, status, fonction) VALUES "
        "('Kalala', 'T1', 'M1', 'S1', '0', 'Chauffeur')");
  });
  auto* e = ouvrir();
  ASSERT_EQ(e->travailleurs().size(), 1);
  EXPECT_EQ(e->menu()->actions().size(), 1);
  EXPECT_EQ(e->menu()->actions().first()->text(), "Rapport PDF");
  attendre(e->_doPointer(e->travailleurs().first(), "arrivee", QDate(2025, 3, 10), "08:00"));
  EXPECT_EQ(Avis::dernier(), "Pointage enregistré à 08:00.");
  // The new line is there because the list is read again after a pointing. That reading is also
  // why the last request received is the list and not the pointing, and its start date is the
  // first of the month.
  ASSERT_EQ(e->lignes().size(), 1);
  const QList<RequeteHttp> q = serveurEssai().requetesRecues(kChemin);
  EXPECT_EQ(q.last().valeur("action"), "get_presences_travailleur");
  EXPECT_EQ(q.last().valeur("date_debut"), "2025-03-01");
  // The hour in the notice is the one the server answers, 08:02, not the 17:00 that was sent.
  serveurEssai().setComportement(kChemin,
                                 {0, 200, R"({"status":"success","heure":"08:02"})", "application/json", 1});
  attendre(e->_doPointer(e->travailleurs().first(), "depart", QDate(2025, 3, 10), "17:00"));
  EXPECT_EQ(Avis::dernier(), "Départ enregistré à 08:02.");
  // An error without a message falls back on a fixed text.
  serveurEssai().setComportement(kChemin, {0, 200, R"({"status":"error"})", "application/json", 1});
  attendre(e->_doPointer(e->travailleurs().first(), "depart", QDate(2025, 3, 10), "17:00"));
  EXPECT_EQ(Avis::dernier(), "Échec du pointage");
  // The prepared answer serves for one request only. The first deletion meets it and leaves the
  // line in place; the second reaches the server's normal handling and removes the line.
  serveurEssai().setComportement(kChemin, {0, 200, R"({"status":"error"})", "application/json", 1});
  lancerTache(e->_deletePresence(e->lignes().first()), "essai");
  ASSERT_TRUE(confirmer("oui"));
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur suppression"); }))
      << Avis::dernier().toStdString();
  EXPECT_EQ(Avis::dernier(), "Erreur suppression : Exception: Échec de la suppression");
  lancerTache(e->_deletePresence(e->lignes().first()), "essai");
  ASSERT_TRUE(confirmer("oui"));
  ASSERT_TRUE(attendreQue([e] { return e->lignes().isEmpty(); }));
  // A failed reading must end in a notice that names the step, not in an exception that reaches
  // the caller.
  serveurEssai().setComportement(kChemin, {0, 500, "panne", "text/plain", 1});
  attendre(e->_loadPresences());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur chargement présences : ")) << Avis::dernier().toStdString();
}

TEST_F(PresencesTravailleurTest, ImportConnusNouveauxEtEchecSansEcriture) {
  // K1 is deleted here but live on the server; K2 is the reverse, and is held under another
  // branch. Their local hours differ from the server's 09:59, which shows which fields an import
  // may touch.
  ligne("K1", "2025-03-03", "S1", "1", "Kalala", "08:05");
  ligne("K2", "2025-03-04", "S9", "0", "Ngoy", "08:06");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    const char* sql =
        "INSERT INTO essai_presences_travailleur (idm, id_suc, iu_travailleur, nom_travailleur, "
        "date_presence, "
        "heure_arrivee, status, iu) VALUES ('M1', 'S1', ?, ?, ?, ?, ?, ?)";
    b.rawInsert(sql, {"T-Kalala", "Kalala", "2025-03-03", "09:59", "0", "K1"});
    b.rawInsert(sql, {"T-Ngoy", "Ngoy", "2025-03-04", "09:59", "1", "K2"});
    b.rawInsert(sql, {"T-Neuf", "Neuf", "2025-03-05", "07:30", "0", "N1"});
    // The same iu twice, on two days and with opposite statuses. The first one read is added and
    // the other counts as an update. The next row has an empty iu, so nothing can match it and it
    // is left out.
    b.rawInsert(sql, {"T-Neuf", "Neuf bis", "2025-03-06", "07:31", "1", "N1"});
    b.rawInsert(sql, {"T-Sans", "Sans", "2025-03-06", "07:32", "0", ""});
  });
  auto* e = ouvrir();
  const auto menu = e->menu()->actions();
  ASSERT_EQ(menu.size(), 3);
  menu.at(1)->trigger();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Import"); }));
  // One addition is N1. The three updates are K1, K2 and the second row of N1; the row without iu
  // is in neither count.
  EXPECT_EQ(Avis::dernier(), "Import : 1 ajout(s), 3 mise(s) à jour");
  const Rows l = presences();
  ASSERT_EQ(l.size(), 3);
  // A known row takes the server's status and keeps its own hour, 08:05. K2 is found by its iu
  // alone, so its branch stays S9 although the server says S1.
  EXPECT_EQ(l.at(0).value("status").toString(), "0");
  EXPECT_EQ(l.at(0).value("heure_arrivee").toString(), "08:05");
  EXPECT_EQ(l.at(0).value("etat").toString(), "ok");
  EXPECT_EQ(l.at(1).value("status").toString(), "1");
  EXPECT_EQ(l.at(1).value("id_suc").toString(), "S9");
  EXPECT_EQ(l.at(2).value("iu").toString(), "N1");
  // The server sends the newest day first: its second row of that new iu only sets the status.
  EXPECT_EQ(l.at(2).value("nom_travailleur").toString(), "Neuf bis");
  EXPECT_EQ(l.at(2).value("status").toString(), "0");
  EXPECT_FALSE(l.at(2).contains("verifie_par"));
  EXPECT_NE(l.at(2).value("id").toLongLong(), 3LL + 100);
  // K1 and N1 are live and of branch S1; K2 now has status 1 and is of S9.
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 2; }));

  // With N1 gone the next import has to insert again, and the trigger makes that insertion fail.
  semis(DatabaseService::instance()).execute("DELETE FROM presences_travailleur WHERE iu='N1'");
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_import BEFORE INSERT ON presences_travailleur "
          "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  // All statuses are set to 1 although the server has K1 at 0. If any part of the failed import
  // were kept, K1 could return to 0, so the checks below show that the whole exchange is undone.
  semis(DatabaseService::instance()).execute("UPDATE presences_travailleur SET status='1'");
  menu.at(1)->trigger();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur sync : "); }));
  EXPECT_TRUE(Avis::dernier().contains("disque plein"));
  for (const Row& r : presences()) EXPECT_EQ(r.value("status").toString(), "1");
  EXPECT_EQ(presences().size(), 2);
}

TEST_F(PresencesTravailleurTest, ExportParTranchesEtTotaux) {
  auto* vide = ouvrir();
  // With nothing to send, the export ends with a count of 0 and makes no request at all.
  attendre(vide->_sync("export"));
  EXPECT_EQ(Avis::dernier(), "Export terminé : 0 enregistrement(s)");
  EXPECT_TRUE(serveurEssai().requetesRecues(kChemin).isEmpty());
  // 301 rows is one more than a slice holds, which gives requests of 300 and 1. A single
  // transaction groups the insertions. Row 7 has status 1 and is still counted: deletions must be
  // exported too, or the server would keep showing the row.
  DatabaseService::instance().transaction([](Executor& x) {
    for (int i = 0; i < 301; ++i)
      semis(x).rawInsert(
          "INSERT INTO presences_travailleur (iu, iu_travailleur, date_presence, idm, id_suc, status) "
          "VALUES (?, ?, '2025-03-05', 'M1', 'S1', ?)",
          {QString("E%1").arg(i), QString("T%1").arg(i), i == 7 ? "1" : "0"});
    return 0;
  });
  attendre(vide->_sync("export"));
  EXPECT_EQ(Avis::dernier(), "Export terminé : 301 enregistrement(s)");
  const QList<RequeteHttp> q = serveurEssai().requetesRecues(kChemin);
  ASSERT_EQ(q.size(), 2);
  EXPECT_EQ(QJsonDocument::fromJson(q[0].valeur("rows").toUtf8()).array().size(), 300);
  EXPECT_EQ(QJsonDocument::fromJson(q[1].valeur("rows").toUtf8()).array().size(), 1);
  EXPECT_TRUE(QJsonDocument::fromJson(q[0].valeur("rows").toUtf8()).array().at(0).toObject().contains("id"));
  EXPECT_EQ(q[0].valeur("table"), "presences_travailleur");
  // Answers the two slices in turn, the first with a total given as text, the second with none.
  // The sum is 12, so text is read as a number and a missing total adds nothing. The counter sits
  // behind a shared pointer because a lambda's captured values are constant inside its body.
  serveurEssai().setIntercepteur(
      [n = std::make_shared<int>(0)](const RequeteHttp&) -> std::optional<ReponseHttp> {
        const char* corps[] = {R"({"total":"12"})", R"({"status":"success"})"};
        return ReponseHttp::json(QJsonDocument::fromJson(corps[(*n)++ % 2]).object());
      });
  attendre(vide->_sync("export"));
  EXPECT_EQ(Avis::dernier(), "Export terminé : 12 enregistrement(s)");
  // Each slice now answers 12, and the notice adds them up to 24.
  serveurEssai().setIntercepteur([](const RequeteHttp&) -> std::optional<ReponseHttp> {
    return ReponseHttp::json(QJsonObject{{"total", 12}});
  });
  attendre(vide->_sync("export"));
  EXPECT_EQ(Avis::dernier(), "Export terminé : 24 enregistrement(s)");
  // The interceptor is removed first, so that the prepared reply is the one used.
  serveurEssai().setIntercepteur({});
  serveurEssai().setComportement(kChemin, {0, 200, "pas du json", "text/plain", 1});
  attendre(vide->_sync("export"));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur sync : ")) << Avis::dernier().toStdString();
  // A second presence of a worker on one day: the server refuses its slice, which is no export.
  semis(DatabaseService::instance())
      .execute(
          "INSERT INTO presences_travailleur (iu, iu_travailleur, date_presence, idm, id_suc, status) "
          "VALUES ('E-bis', 'T0', '2025-03-05', 'M1', 'S1', '0')");
  attendre(vide->_sync("export"));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur sync : ")) << Avis::dernier().toStdString();
}

// Rows are grouped by iu_travailleur in order of first appearance, and the name comes from the
// worker's first row, so "Kalala 2" is not used. Both rows of A count as a day and as a late
// arrival, but the minutes add up to 12 + 0, since "x" is not a number.
TEST(RapportPresenceSynthese, ParTravailleurDansLOrdre) {
  const Rows l{{{"iu_travailleur", "A"},
                {"nom_travailleur", "Kalala"},
                {"statut_arrivee", "retard"},
                {"minutes_ecart_arrivee", 12}},
               {{"iu_travailleur", "B"}, {"nom_travailleur", "Ngoy"}, {"statut_depart", "anticipe"}},
               {{"iu_travailleur", "A"},
                {"nom_travailleur", "Kalala 2"},
                {"statut_arrivee", "retard"},
                {"minutes_ecart_arrivee", "x"}}};
  const auto s = rapportPresence::synthese(l);
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].nom, "Kalala");
  EXPECT_EQ(s[0].jours, 2);
  EXPECT_EQ(s[0].retards, 2);
  EXPECT_EQ(s[0].minRetard, 12);
  EXPECT_EQ(s[1].anticipes, 1);
  EXPECT_EQ(s[1].retards, 0);
}

TEST_F(PresencesTravailleurTest, RapportPdfVideEtLong) {
  // The name goes into the edition line. With no firm in the preferences the report is headed
  // MERUVA, and an empty branch name is printed as "Toutes".
  PreferencesStore::instance().setString("nom", "Mbuyi");
  PreferencesStore::instance().remove("entreprise");
  auto* e = ouvrir({{"id_suc", "S1"}, {"nomSuccursale", ""}});
  lancerTache(e->_rapportPdf(), "essai");
  // The notice is compared before any waiting: the empty list is announced at once, and the report
  // is still made and offered in its dialog.
  EXPECT_EQ(Avis::dernier(),
            "Aucune présence locale. Utilisez « Importer » pour récupérer les pointages web.");
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("RapportGenere") != nullptr; }));
  QDialog* d = dialogueVisible("RapportGenere");
  EXPECT_EQ(d->findChild<QLabel*>("titreRapport")->text(), "Rapport PDF");
  capturer(e, "registre_rapport_dialogue");
  d->findChild<QPushButton*>("sauvegarder")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Enregistré : "); }))
      << Avis::dernier().toStdString();
  EXPECT_TRUE(Avis::dernier().contains("/Quovane/rapport_presence_")) << Avis::dernier().toStdString();
  // The saved file is read back from disk, so the text checks apply to what the user really gets.
  QFile f(e->dernierPdf());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray octets = f.readAll();
  capturerPdf(octets, "rapport_presence_vide_pdf");
  const QString vide = textePdfPages(octets);
  for (const char* t :
       {"MERUVA", "Succursale : Toutes", "Aucune présence enregistrée sur cette période.",
        "Synthèse par travailleur", "Détail des présences", "Édité le 10/03/2025 à 08:00 par Mbuyi"})
    EXPECT_TRUE(vide.contains(QString::fromUtf8(t))) << t << "\n" << vide.toStdString();

  // 400 rows shared among 30 workers, long enough to run over more than three pages. They say
  // "anticipe" but hold no departure hour.
  Rows lignes;
  for (int i = 0; i < 400; ++i)
    lignes << Row{{"iu_travailleur", QString::number(i % 30)},
                  {"nom_travailleur", QString("Travailleur %1").arg(i % 30)},
                  {"date_presence", "2025-03-05"},
                  {"heure_arrivee", "08:10"},
                  {"statut_arrivee", "retard"},
                  {"minutes_ecart_arrivee", 10},
                  {"statut_depart", "anticipe"}};
  int pages = 0;
  // Here the branch and the firm are given, so both are printed as they are and the fallback
  // heading must not appear.
  const QByteArray pdf = rapportPresence::pdf(
      lignes,
      {QDate(2025, 3, 1), QDate(2025, 3, 10), "Toutes les succursales", "Bralima", "Mbuyi", QDateTime()});
  const QString t = textePdfPages(pdf, &pages);
  capturerPdf(pdf, "rapport_presence_pdf");
  EXPECT_GT(pages, 3);
  EXPECT_TRUE(t.contains("Succursale : Toutes les succursales"));
  EXPECT_TRUE(t.contains("Période : 01/03/2025 au 10/03/2025"));
  // Without a departure hour the early departure class is not printed in the report.
  EXPECT_FALSE(t.contains("Anticipé"));
  EXPECT_FALSE(t.contains("MERUVA"));
}

TEST_F(PresencesTravailleurTest, EchangeAbandonneApresQuatreVingtDixSecondes) {
  horloge::simulerDelais(true);
  auto* e = ouvrir();
  // The answer is planned for 120 s, beyond the limit of 90 s, so only the client's own limit can
  // end the exchange.
  serveurEssai().setComportement(kChemin, {120000, 0, {}, {}, 1});
  lancerTache(e->_sync("import"), "essai");
  ASSERT_TRUE(attendreQue([] { return dialogueVisible("attenteSynchro") != nullptr; }));
  // At 89999 ms the waiting dialog is still up, and Escape must not close it while the exchange is
  // running. One more millisecond reaches 90000, closes it and gives the delay notice.
  ASSERT_TRUE(expirerRequetes(89999));
  epuiserEvenements();
  EXPECT_TRUE(dialogueVisible("attenteSynchro"));
  QTest::keyClick(dialogueVisible("attenteSynchro"), Qt::Key_Escape);
  EXPECT_TRUE(dialogueVisible("attenteSynchro"));
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([] { return !dialogueVisible("attenteSynchro"); }));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur sync : Délai")) << Avis::dernier().toStdString();
  horloge::simulerDelais(false);
}

// A pointing or an exit that names no firm would be a row no device receives: refused, nothing kept.
TEST_F(PresencesTravailleurTest, UneEcritureSansEntrepriseEstRefusee) {
  // Everything a pointing or an exit needs about the worker, except idm, the firm's key. These
  // fields are added to both requests below.
  const ChampsFormulaire travailleur{
      {"id_suc", "S1"}, {"iu_travailleur", "T1"}, {"nom_travailleur", "Kalala"}};
  for (const ChampsFormulaire& champs :
       {ChampsFormulaire{
            {"action", "add_presence_manuelle"}, {"date_presence", "2025-03-10"}, {"heure", "08:00"}},
        ChampsFormulaire{
            {"action", "add_sortie_manuelle"}, {"motif", "Banque"}, {"date_sortie", "2025-03-10"}}}) {
    // Posted directly to the server's address and not through the screen, so the refusal tested is
    // the server's own.
    const ReponseServeur r =
        attendre(ServeurClient::instance().postFormulaire(kChemin, champs + travailleur));
    EXPECT_TRUE(r.corps.contains("Identifiant de l'entreprise manquant")) << r.corps.toStdString();
  }
  // Both tables are looked at, because a refusal sent after the insertion would still leave a row
  // behind.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    for (const char* t : {"essai_presences_travailleur", "essai_sorties_travailleur"})
      EXPECT_TRUE(b.rawQuery(QStringLiteral("SELECT 1 FROM ") + QLatin1String(t)).isEmpty()) << t;
  });
}

}  // namespace presencesTravailleurTest
