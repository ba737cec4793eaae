/*
 * Checks the record that marks a receipt as being printed, from its writing in the preferences to
 * the offer made when it is found again. Each test writes a record under a key that carries the
 * firm's id, then reads it back through ticketEnAttente or lets proposerTicketEnAttente show its
 * dialog. The clock, the reprint handler and the mark that the offer was already made are shared
 * by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/ticket_en_attente.h"
#include "impression/ticket_en_attente_rappel.h"
#include "support/fixtures.h"

namespace {
const QDateTime kMaintenant(QDate(2024, 5, 10), QTime(9, 30));

// Awaits the offer, then raises *fini, so a test can start it, act on the open dialog and only
// then wait for the end. Waiting on the offer directly would block before a button could be
// clicked. The flag must outlive the coroutine.
QCoro::Task<> proposerPuisNoter(QWidget* ecran, bool* fini) {
  co_await proposerTicketEnAttente(ecran);
  *fini = true;
}

class TicketEnAttenteTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    horloge::fixer(kMaintenant);
    // The offer is made once per run of the process; without this, a test that follows another
    // would get no dialog.
    ticket_en_attente_essais::oublierPropositionFaite();
  }
  void TearDown() override {
    // A handler set by a test captures that test's locals by reference, so it must not outlast the
    // test.
    definirOuvertureReimpression({});
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  PreferencesStore& prefs() { return PreferencesStore::instance(); }
  // Writes the record with the clock moved back by ms, then returns to kMaintenant, so the record
  // is ms old when read. A negative ms dates it in the future: -5 h gives 14:30 against a present
  // of 09:30.
  void poserIlYA(qint64 ms, const QString& idm = "F7") {
    horloge::fixer(kMaintenant.addMSecs(-ms));
    attendre(poserTicketEnAttente(idm, "FAC-12", "Mbuyi", "2024-05-10 09:00"));
    horloge::fixer(kMaintenant);
  }
  // Looks only at visible top-level windows with the offer's object name. Null means none is
  // showing, so it serves both to wait for the dialog and to check its absence.
  QDialog* dialogue() {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w);
          d && d->isVisible() && d->objectName() == "dialogueTicketNonImprime")
        return d;
    return nullptr;
  }
};
TEST_F(TicketEnAttenteTest, PoseEtRetrait) {
  attendre(poserTicketEnAttente("F7", "FAC-12", "Ngalula \"K\"", "2024-05-10 09:30"));
  EXPECT_EQ(cleTicketEnAttente("F7"), "ticket_en_attente_F7");
  // The stored text is compared whole, so key order and the escaping of the quotes count too. The
  // moment is computed because the epoch value of a local time depends on the time zone.
  EXPECT_EQ(prefs().getString("ticket_en_attente_F7"),
            QStringLiteral("{\"numero\":\"FAC-12\",\"client\":\"Ngalula \\\"K\\\"\",\"date\":\"2024-05-10 "
                           "09:30\",\"ms\":%1}")
                .arg(kMaintenant.toMSecsSinceEpoch()));
  const auto t = attendre(ticketEnAttente("F7"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->numero, "FAC-12");
  EXPECT_EQ(t->client, "Ngalula \"K\"");
  EXPECT_EQ(t->date, "2024-05-10 09:30");
  EXPECT_EQ(t->poseLe, kMaintenant);
  EXPECT_FALSE(attendre(ticketEnAttente("F8")));  // another firm's key

  // An empty invoice number writes nothing; the end of that print still removes the record.
  attendre(poserTicketEnAttente("F7", "", "x", "y"));
  EXPECT_TRUE(attendre(ticketEnAttente("F7")));
  attendre(retirerTicketEnAttente("F7"));
  EXPECT_FALSE(prefs().containsKey("ticket_en_attente_F7"));
  // Without a firm id nothing is written either; otherwise such records would all share the bare
  // prefix as their key.
  attendre(poserTicketEnAttente("", "FAC-1", "", ""));
  EXPECT_FALSE(prefs().containsKey("ticket_en_attente_"));
  EXPECT_FALSE(attendre(ticketEnAttente("")));
}

TEST_F(TicketEnAttenteTest, FenetreDeDouzeHeures) {
  const qint64 heure = 3600 * 1000LL;
  struct Cas {
    qint64 age;
    bool offert;
  };
  // The window is half open: at 43,199,999 ms the record is offered, at 43,200,000 it is not. An
  // age below zero, as after the clock was set back, still counts as recent.
  const Cas cas[] = {{0, true},
                     {11 * heure + 59 * 60000, true},
                     {12 * heure - 1, true},
                     {12 * heure, false},
                     {30 * heure, false},
                     {-5 * heure, true}};
  for (const auto& c : cas) {
    poserIlYA(c.age);
    EXPECT_EQ(bool(attendre(ticketEnAttente("F7"))), c.offert) << c.age;
    // Reading is not passive: a record past the window is erased by the read itself.
    EXPECT_EQ(prefs().containsKey("ticket_en_attente_F7"), c.offert) << c.age;
  }
}

TEST_F(TicketEnAttenteTest, EnregistrementsMalFormes) {
  struct Cas {
    QString valeur;
    bool cleGardee;
  };
  const QString ms = QString::number(kMaintenant.toMSecsSinceEpoch());
  // Unusable records end in two ways. Text that does not parse, or an ms that cannot be used
  // ("hier", or 1e20, beyond the 64-bit limit of about 9.2e18), yields nothing and leaves the key.
  // A wrong shape, a missing or empty number, or an expired moment removes it.
  const Cas cas[] = {
      {"pas du json", true},
      {"[1,2]", false},
      {"{\"client\":\"x\",\"ms\":" + ms + "}", false},
      {"{\"numero\":\"\",\"ms\":" + ms + "}", false},
      {"{\"numero\":\"F\",\"ms\":\"hier\"}", true},
      {"{\"numero\":\"F\",\"ms\":1e20}", true},
      {"{\"numero\":\"F\"}", false},  // no moment: the epoch, long gone
  };
  for (const auto& c : cas) {
    prefs().setString("ticket_en_attente_F7", c.valeur);
    EXPECT_FALSE(attendre(ticketEnAttente("F7"))) << c.valeur.toStdString();
    EXPECT_EQ(prefs().containsKey("ticket_en_attente_F7"), c.cleGardee) << c.valeur.toStdString();
  }
  // An invoice number stored as a JSON number is accepted and read as text, and a missing client
  // becomes empty.
  prefs().setString("ticket_en_attente_F7", "{\"numero\":123,\"ms\":" + ms + "}");
  const auto t = attendre(ticketEnAttente("F7"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->numero, "123");
  EXPECT_EQ(t->client, "");
}

TEST_F(TicketEnAttenteTest, TexteDeLOffre) {
  EXPECT_EQ(
      messageTicketNonImprime("FAC-12", "Mbuyi"),
      "La vente, elle, est enregistrée. MERUVA s'est fermé pendant l'impression du ticket de la facture n° "
      "FAC-12 (Mbuyi) : il n'est peut-être pas sorti.");
  // With no client the brackets go, along with the space before them.
  EXPECT_EQ(
      messageTicketNonImprime("FAC-12", ""),
      "La vente, elle, est enregistrée. MERUVA s'est fermé pendant l'impression du ticket de la facture n° "
      "FAC-12 : il n'est peut-être pas sorti.");
}

TEST_F(TicketEnAttenteTest, OffreUneFoisParExecution) {
  // proposerTicketEnAttente takes no firm id, so this preference must match the id poserIlYA
  // writes under.
  prefs().setString("idm", "F7");
  QWidget tableau;
  tableau.resize(800, 600);
  tableau.show();
  QStringList reouvertures;
  // The handler receives number, date, client, while poserTicketEnAttente takes number, client,
  // date; the joined text would show a swap.
  definirOuvertureReimpression([&](QWidget*, QString numero, QString date, QString client) -> QCoro::Task<> {
    reouvertures << numero + "|" + date + "|" + client;
    co_return;
  });

  // Closed without an answer: the record stays for the next run.
  poserIlYA(60000);
  bool fini = false;
  auto premiere = proposerPuisNoter(&tableau, &fini);
  ASSERT_TRUE(attendreQue([&] { return dialogue() != nullptr; }));
  EXPECT_EQ(dialogue()->windowTitle(), "Ticket non imprimé");
  EXPECT_EQ(dialogue()->findChild<QLabel*>("texteTicketNonImprime")->text(),
            messageTicketNonImprime("FAC-12", "Mbuyi"));
  dialogue()->reject();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(prefs().containsKey("ticket_en_attente_F7"));

  // Same run: nothing more, even with a record.
  attendre(proposerTicketEnAttente(&tableau));
  epuiserEvenements();
  EXPECT_EQ(dialogue(), nullptr);

  // Next run, "Il est sorti": the record goes, nothing opens.
  ticket_en_attente_essais::oublierPropositionFaite();
  fini = false;
  // The first record is still there, since reject() left it, so it is not written again.
  auto deuxieme = proposerPuisNoter(&tableau, &fini);
  ASSERT_TRUE(attendreQue([&] { return dialogue() != nullptr; }));
  QTest::mouseClick(dialogue()->findChild<QPushButton*>("ticketSorti"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(prefs().containsKey("ticket_en_attente_F7"));
  EXPECT_TRUE(reouvertures.isEmpty());

  // Next run, "Réimprimer": the record goes and the reprint screen opens on it.
  ticket_en_attente_essais::oublierPropositionFaite();
  // "Il est sorti" erased the record, so this run needs a new one.
  poserIlYA(60000);
  fini = false;
  auto troisieme = proposerPuisNoter(&tableau, &fini);
  ASSERT_TRUE(attendreQue([&] { return dialogue() != nullptr; }));
  QTest::mouseClick(dialogue()->findChild<QPushButton*>("ticketReimprimer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(prefs().containsKey("ticket_en_attente_F7"));
  EXPECT_EQ(reouvertures, QStringList({"FAC-12|2024-05-10 09:00|Mbuyi"}));

  // A stale record is never offered, and a hidden dashboard is not asked.
  ticket_en_attente_essais::oublierPropositionFaite();
  poserIlYA(12 * 3600 * 1000LL);
  attendre(proposerTicketEnAttente(&tableau));
  EXPECT_EQ(dialogue(), nullptr);
  ticket_en_attente_essais::oublierPropositionFaite();
  poserIlYA(60000);
  tableau.hide();
  attendre(proposerTicketEnAttente(&tableau));
  EXPECT_EQ(dialogue(), nullptr);
  // Not being asked is not an answer: the record stays.
  EXPECT_TRUE(prefs().containsKey("ticket_en_attente_F7"));
}

}  // namespace
