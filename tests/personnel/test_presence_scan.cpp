/*
 * Follows a worker's card from the scan button through the scanner page to the message on the scan
 * page, with the result written locally or classed by the test server. The fixture seeds workers
 * and Monday's hours, and its helper plays the handheld scanner and waits for a new result. The
 * internet_only preference selects the online path and is set before the page opens. Other tests
 * cover the message wording on its own, the clock that stops when the page is left, and the
 * request that gives up after twenty seconds.
 */
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/minuterie.h"
#include "core/taches.h"
#include "documents/pages_documents.h"
#include "presence_support.h"
#include "secteurs/personnel/api_presence_travailleur.h"
#include "secteurs/personnel/presence_qr.h"
#include "secteurs/personnel/presence_scan_travailleur_screen.h"
#include "serveur_essai/serveur_essai.h"

namespace presenceScanTest {

namespace {
const QString kChemin = QString::fromLatin1(apiPresence::kChemin);
}  // namespace

class PresenceScanTest : public TestPresence {
 protected:
  void SetUp() override {
    TestPresence::SetUp();
    enregistrerPagesDocuments();
    // Only the first worker can be scanned from this device. The codes 777 and 888 belong to rows
    // that the local search must pass over, the latter because it is of firm M2, so both give the
    // same answer as a code nobody has.
    semerTravailleur("Kalala Mbuyi", "250310000012");
    semerTravailleur("Ngoy", "777", "M1", "1");
    semerTravailleur("Mwamba", "888", "M2");
    // The tests fix the date at 10 March 2025, which is a Monday, so this row is the one that
    // applies. Its tolerance of 1 minute shows up in the arrival message.
    DatabaseService::instance().insert("horaires_service", Row{{"jour", "Lundi"},
                                                               {"heure_debut", "08:00"},
                                                               {"heure_fin", "17:00"},
                                                               {"actif", "oui"},
                                                               {"minutes_tolere", 1},
                                                               {"idm", "M1"},
                                                               {"id_suc", "S1"},
                                                               {"status", "0"}});
  }
  PresenceScanTravailleurScreen* ouvrir() {
    auto* e = qobject_cast<PresenceScanTravailleurScreen*>(
        _nav->push(QStringLiteral("PresenceScanTravailleurScreen")));
    EXPECT_TRUE(e);
    return e;
  }
  // Taps the scan button and types the code into the scanner page as a handheld scanner does.
  void scanner(PresenceScanTravailleurScreen* e, const QString& code) {
    // The page must already be the current one. The two waits make sure that the scanner is open
    // and its field shown before the code is typed.
    e->findChild<QPushButton*>("scanner")->click();
    ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "ScannerScreen"; }));
    auto* champ = _nav->courant()->findChild<QLineEdit*>("champScanner");
    ASSERT_TRUE(attendreQue([champ] { return champ->isVisible(); }));
    champ->setText(code);
    // The count is read before Return, because the result may come at any moment after it. Waiting
    // for a higher count, not for a new text, also works when two scans in a row give the same
    // message.
    const int avant = e->resultats();
    QTest::keyClick(champ, Qt::Key_Return);
    libererPagesPresence();
    ASSERT_TRUE(attendreQue([this, e, avant] { return _nav->courant() == e && e->resultats() > avant; }));
  }
  QString boite(PresenceScanTravailleurScreen* e) { return e->findChild<QLabel*>("messageScan")->text(); }
};

// A scan at 08:01:30 is kept as 08:01, less the tolerance of 1 minute, which gives an arrival at
// 08:00.
TEST_F(PresenceScanTest, ScansLocauxDeLaCarteAuMessage) {
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 1, 30)));
  auto* e = ouvrir();
  EXPECT_EQ(e->findChild<QLabel*>("heureScan")->text(), "08:01:30");
  EXPECT_EQ(e->findChild<QLabel*>("dateScan")->text(), "lundi 10 mars 2025");
  EXPECT_EQ(e->findChild<QLabel*>("modeScan")->text(), "Mode hors-ligne : enregistrement local (SQLite).");
  EXPECT_TRUE(e->findChild<QLabel*>("libelleScanner")->text() == "Scanner la carte (Arrivée)");
  capturer(e, "scan");

  // The service card's code, read back from its picture, then typed with blanks around it.
  QrPresence carte;
  // Draws the code and decodes it again, so the text typed below is what a reader would get from
  // the card. The blanks added around it must be dropped before the search.
  carte.setTexte("250310000012");
  const QString lu = lireCode(carte.grab().toImage());
  ASSERT_EQ(lu, "250310000012");
  scanner(e, "  " + lu + " ");
  EXPECT_TRUE(e->succes());
  EXPECT_EQ(boite(e), "Arrivée de Kalala Mbuyi à 08:00 (scan 08:01, tolérance -1 min).");
  capturer(e, "scan_arrivee");
  const Rows l = DatabaseService::instance().rawQuery("SELECT * FROM presences_travailleur");
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l.first().value("source").toString(), "qr_app");
  EXPECT_EQ(l.first().value("telephone").toString(), "0990000000");

  // Scanning again on the same day still counts as a success locally, but keeps the first hour and
  // only says so.
  scanner(e, "250310000012");
  EXPECT_TRUE(e->succes());
  EXPECT_EQ(boite(e), "Arrivée déjà enregistrée à 08:00.");

  for (const char* code : {"999", "777", "888"}) {
    SCOPED_TRACE(code);
    scanner(e, code);
    EXPECT_FALSE(e->succes());
    EXPECT_EQ(boite(e), "Matricule introuvable dans la base locale.");
  }
  capturer(e, "scan_introuvable");

  // Cancelling the scanner, or a blank code, leaves the last message and the busy flag alone.
  e->findChild<QPushButton*>("scanner")->click();
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "ScannerScreen"; }));
  _nav->courant()->findChild<QPushButton*>("fermerScanner")->click();
  libererPagesPresence();
  ASSERT_TRUE(attendreQue([this, e] { return _nav->courant() == e; }));
  // The message is still the one left by code 888. Had the cancelled scanner or the blank code
  // produced a result, the text or the busy flag would differ.
  attendre(e->traiter("   "));
  EXPECT_FALSE(e->occupe());
  EXPECT_EQ(boite(e), "Matricule introuvable dans la base locale.");

  e->findChild<QPushButton*>("type_depart")->click();
  EXPECT_EQ(e->type(), "depart");
  EXPECT_TRUE(e->findChild<QLabel*>("libelleScanner")->text() == "Scanner la carte (Retour)");
  // A departure at 17:30 is kept as scanned: the tolerance is taken off arrivals only. The chosen
  // type also stays on departure after the scan.
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(17, 30)));
  scanner(e, "250310000012");
  EXPECT_EQ(boite(e), "Départ de Kalala Mbuyi enregistré à 17:30.");
  EXPECT_EQ(e->type(), "depart");
}

TEST_F(PresenceScanTest, HorlogeArreteeQuandLaPageSeFerme) {
  horloge::simulerDelais(true);
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(23, 59, 59)));
  // Puts a page underneath, so that the last back really closes the scan page.
  _nav->push(QStringLiteral("Dashboard"));
  auto* e = ouvrir();
  QPointer<Minuterie> m = e->minuterie();
  EXPECT_TRUE(attendreQue([m] { return m->active(); }));
  avancerHorloge(1000);
  EXPECT_EQ(e->findChild<QLabel*>("heureScan")->text(), "00:00:00");
  EXPECT_EQ(e->findChild<QLabel*>("dateScan")->text(), "mardi 11 mars 2025");
  // Covering the page stops its timer and uncovering it starts it again. Closing it must leave no
  // running timer, whether the object still exists or not.
  _nav->push(QStringLiteral("ScannerScreen"));
  EXPECT_FALSE(m->active());
  _nav->back();
  EXPECT_TRUE(m->active());
  ASSERT_TRUE(_nav->back());
  EXPECT_TRUE(!m || !m->active());
  horloge::simulerDelais(false);
}

TEST(PresenceScanMessages, ReponsesEnLigne) {
  struct Cas {
    const char* type;
    QJsonObject reponse;
    const char* attendu;
  };
  // The gap may come as a number or as text. Whole minutes lose their sign, so -12 and "-20" read
  // as 12 and 20, while "-2.5" is shown as it came. Missing name and hour leave empty places in
  // the sentence, hence the double blank in the last case.
  const Cas cas[] = {
      {"arrivee",
       {{"nom", "Kalala"}, {"heure", "07:48"}, {"ecart", -12}, {"statut", "avance"}},
       "Arrivée de Kalala à 07:48 — en avance de 12 min."},
      {"arrivee",
       {{"nom", "Kalala"}, {"heure", "08:07"}, {"ecart", 7}, {"statut", "retard"}},
       "Arrivée de Kalala à 08:07 — en retard de 7 min."},
      {"depart",
       {{"nom", "Kalala"}, {"heure", "16:40"}, {"ecart", "-20"}, {"statut", "anticipe"}},
       "Départ de Kalala à 16:40 — départ anticipé de 20 min."},
      {"depart",
       {{"nom", "Kalala"}, {"heure", "17:00"}, {"ecart", 0}, {"statut", "a_lheure"}},
       "Départ de Kalala à 17:00."},
      {"arrivee", {{"statut", "avance"}, {"ecart", "-2.5"}}, "Arrivée de  à  — en avance de -2.5 min."},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(PresenceScanTravailleurScreen::messageEnLigne(c.reponse, c.type), QString::fromUtf8(c.attendu));
}

TEST_F(PresenceScanTest, EnLigneLeServeurClasseLePointage) {
  PreferencesStore::instance().setString("internet_only", "oui");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_travailleurs (nom, iu, idm, id_suc, status) VALUES ('Kalala', '42', 'M1', 'S1', "
        "'0')");
    // The hours belong to branch S2 while the worker and the scan are of S1. The lateness expected
    // below, 08:07 against 08:00 with no tolerance, shows that the server still uses them.
    b.execute(
        "INSERT INTO essai_horaires_service (idm, id_suc, jour, heure_debut, heure_fin, actif, "
        "minutes_tolere) "
        "VALUES ('M1', 'S2', 'Lundi', '08:00', '17:00', 'oui', 0)");
  });
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 7)));
  auto* e = ouvrir();
  EXPECT_EQ(e->findChild<QLabel*>("modeScan")->text(), "Mode en ligne : enregistrement sur le serveur.");
  scanner(e, " 42 ");
  EXPECT_EQ(boite(e), "Arrivée de Kalala à 08:07 — en retard de 7 min.");
  // One scan must send one request, with the code stripped of its blanks. The local table stays
  // empty, as the server alone keeps the attendance in this mode.
  const QList<RequeteHttp> q = serveurEssai().requetesRecues(kChemin);
  ASSERT_EQ(q.size(), 1);
  EXPECT_EQ(q[0].valeur("action"), "scan_checkin_presence");
  EXPECT_EQ(q[0].valeur("matricule"), "42");
  EXPECT_EQ(q[0].valeur("type"), "arrivee");
  EXPECT_EQ(q[0].valeur("heure"), "08:07");
  EXPECT_EQ(q[0].valeur("date_presence"), "2025-03-10");
  EXPECT_EQ(q[0].valeur("id_suc"), "S1");
  EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM presences_travailleur").isEmpty());

  // Unlike the local path, a repeated arrival is reported as a failure here.
  scanner(e, "42");
  EXPECT_FALSE(e->succes());
  EXPECT_EQ(boite(e), "Arrivée déjà enregistrée à 08:07.");
  e->setType("depart");
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(16, 40)));
  scanner(e, "42");
  EXPECT_EQ(boite(e), "Départ de Kalala à 16:40 — départ anticipé de 20 min.");

  struct Cas {
    int statut;
    QByteArray corps;
    const char* attendu;
  };
  // An error without a message gets a fixed text and a text message is shown as it is. A message
  // that is not text, a status 500 and a body that is not JSON all end as "Erreur : " plus
  // details, so only the beginning is compared.
  const Cas cas[] = {{200, R"({"status":"error"})", "Pointage impossible."},
                     {200, R"({"status":"error","message":"Carte suspendue"})", "Carte suspendue"},
                     {200, R"({"status":"error","message":12})", "Erreur : "},
                     {500, "panne", "Erreur : "},
                     {200, "<html>", "Erreur : "}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.corps.toStdString());
    serveurEssai().setComportement(kChemin, {0, c.statut, c.corps, "application/json", 1});
    scanner(e, "42");
    EXPECT_FALSE(e->succes());
    EXPECT_TRUE(boite(e).startsWith(QString::fromUtf8(c.attendu))) << boite(e).toStdString();
  }
  capturer(e, "scan_en_ligne");
}

TEST_F(PresenceScanTest, EnLigneDelaiDeVingtSecondes) {
  PreferencesStore::instance().setString("internet_only", "oui");
  horloge::simulerDelais(true);
  serveurEssai().setComportement(kChemin, {60000, 0, {}, {}, 1});
  auto* e = ouvrir();
  // Started without waiting for its end, so that the busy state can be looked at while the request
  // hangs. The server's answer is planned for 60 s, far beyond the limit.
  lancerTache(e->traiter("42"), "essai");
  EXPECT_TRUE(e->occupe());
  EXPECT_FALSE(e->findChild<QPushButton*>("scanner")->isEnabled());
  // One millisecond before the limit the page must still be busy; the single millisecond added
  // next makes 20000 and ends the request.
  ASSERT_TRUE(expirerRequetes(19999));
  epuiserEvenements();
  EXPECT_TRUE(e->occupe());
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));
  EXPECT_TRUE(boite(e).startsWith("Erreur : Délai")) << boite(e).toStdString();
  horloge::simulerDelais(false);
}

}  // namespace presenceScanTest
