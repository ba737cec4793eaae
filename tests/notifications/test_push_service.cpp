/*
 * Exercises the push inbox end to end: messages are inserted into a test server's database, pulled
 * over HTTP, then checked in the preferences that hold the inbox, the highest id, the unread count
 * and the time of the last pull. The fixture resets the service and fixes the clock, so time moves
 * when a test advances it. Inbox entries are compact JSON strings in one list, new arrivals ahead
 * of those already held. The later tests cover the background handler, the unread count with its
 * e-mail warning, and the removal of the device token.
 */
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "notifications/push_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/delai_depasse.h"
#include "support/serveur_essai_fixture.h"

namespace {

class PushServiceTest : public TestServeurEssai {
 protected:
  // The clock is fixed so that a stored pull time can be compared for exact equality with
  // horloge::epochMs(). The firm id M1 gives a pull its recipient, and message() addresses its
  // rows to that same id.
  void SetUp() override {
    TestServeurEssai::SetUp();
    PushService::reinitialiser();
    horloge::fixer(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    prefs().setString(QStringLiteral("idm"), QStringLiteral("M1"));
  }
  void TearDown() override {
    PushService::reinitialiser();
    TestServeurEssai::TearDown();
  }
  static PreferencesStore& prefs() { return PreferencesStore::instance(); }

  // A message the stand-in holds for the firm M1; idJson is the id as the answer writes it.
  void message(qint64 rang, const QString& idJson, const QString& route = {}, const QString& titre = {}) {
    // idJson is JSON text, quotes included: 12 stands for a number in the answer, "15" in quotes
    // for a string. An empty titre is passed as a null QVariant and not as empty text, which is
    // how the default title gets tested.
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.rawUpdate(
          QStringLiteral("INSERT INTO push_messages_essai (rang, id_json, idm, titre, message, route, lien, "
                         "sys) VALUES (?, ?, 'M1', ?, 'Corps', ?, '', '2026-05-04 09:00:00')"),
          {rang, idJson, titre.isEmpty() ? QVariant() : QVariant(titre), route});
    });
  }
  // Replaces the stored inbox by n entries whose sids go down from premierSid: inboxDe(99, 99)
  // gives 99, 98 and so on to 1. The last sid and the unread count are left alone, so a test that
  // needs them sets them itself.
  void inboxDe(int n, qint64 premierSid) {
    QStringList l;
    for (int i = 0; i < n; ++i)
      l << QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("sid"), premierSid - i},
                                                       {QStringLiteral("titre"), QStringLiteral("Ancien")}})
                                 .toJson(QJsonDocument::Compact));
    prefs().setStringList(QStringLiteral("notif_inbox"), l);
  }
  // Sids in stored order, as text. An entry without a sid shows as 0, the default of toInteger(),
  // and an absent inbox gives an empty list.
  static QStringList sids() {
    QStringList s;
    for (const QString& t : prefs().getStringList(QStringLiteral("notif_inbox")).value_or(QStringList()))
      s << QString::number(
          QJsonDocument::fromJson(t.toUtf8()).object().value(QStringLiteral("sid")).toInteger());
    return s;
  }
  // Counts pulls and token removals alike, since both reach the same path.
  int requetes() { return int(serveurEssai().requetesRecues(cheminsEssai::kPush).size()); }
};

TEST_F(PushServiceTest, EspacementDUneMinuteHeureStockeeAvantToutEtSansDestinataireRienNEstDemande) {
  attendre(PushService::syncInbox());
  EXPECT_EQ(requetes(), 1);
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_last_sync_ms")), horloge::epochMs());
  horloge::avancer(59'000);
  // 59 s after the first pull is still within the minute, so the unforced call sends nothing. The
  // forced one that follows ignores the spacing.
  attendre(PushService::syncInbox());
  EXPECT_EQ(requetes(), 1);
  attendre(PushService::syncInbox(true));
  EXPECT_EQ(requetes(), 2);

  // A failed request still counts as the minute's pull.
  horloge::avancer(61'000);
  // 61 s have gone by since the forced pull and 120 s since the first, so this unforced call is
  // due whichever of the two the spacing counts from.
  serveurEssai().setComportement(cheminsEssai::kPush, ComportementEssai{.statut = 500, .corps = "panne"});
  attendre(PushService::syncInbox());
  EXPECT_EQ(requetes(), 3);
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_last_sync_ms")), horloge::epochMs());
  serveurEssai().effacerComportements();

  // Once idm is gone no recipient is left, and even a forced call sends nothing. The time is
  // stored all the same, because that comes before the recipient is looked for.
  prefs().remove(QStringLiteral("idm"));
  horloge::avancer(120'000);
  attendre(PushService::syncInbox(true));
  EXPECT_EQ(requetes(), 3);
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_last_sync_ms")), horloge::epochMs());

  // The parent's telephone or the user's e-mail alone is enough, and both travel.
  prefs().setString(QStringLiteral("email"), QStringLiteral("a@b.cd"));
  prefs().setString(QStringLiteral("parent_tel"), QStringLiteral("243990000001"));
  attendre(PushService::syncInbox(true));
  ASSERT_EQ(requetes(), 4);
  const RequeteHttp r = serveurEssai().requetesRecues(cheminsEssai::kPush).last();
  EXPECT_EQ(r.valeur(QStringLiteral("id_user")), QStringLiteral("a@b.cd"));
  EXPECT_EQ(r.valeur(QStringLiteral("tel")), QStringLiteral("243990000001"));
  // Nothing has been stored yet, so the pull asks from 0.
  EXPECT_EQ(r.valeur(QStringLiteral("since_id")), QStringLiteral("0"));
  EXPECT_EQ(r.valeur(QStringLiteral("limit")), QStringLiteral("50"));
}

TEST_F(PushServiceTest, IdentifiantsIllisiblesEcartesDoublonsIgnoresEtMaximumRetenu) {
  // Sid 13 is already held while the stored last sid is 10, so message 13 can come back as a
  // duplicate.
  inboxDe(1, 13);
  prefs().setInt(QStringLiteral("notif_last_sid"), 10);
  // The ids "0", "" and "abc" give no usable sid and are dropped, while the quoted "15" is read as
  // 15. Rows are inserted out of order so that the highest id is not the last: 14 comes after 15,
  // yet 15 must be retained.
  message(11, QStringLiteral("\"0\""));
  message(12, QStringLiteral("12"), {}, QStringLiteral("Promo"));
  message(16, QStringLiteral("\"\""));
  message(17, QStringLiteral("\"abc\""));
  message(15, QStringLiteral("\"15\""));
  message(13, QStringLiteral("13"), QStringLiteral("maj"));  // already in the inbox
  message(14, QStringLiteral("14"));
  QSignalSpy maj(&PushService::instance(), &PushService::majAnnoncee);
  attendre(PushService::syncInbox(true));

  // The three new entries 12, 15 and 14 go ahead of the old 13, in the order of their insertion.
  // They alone add to the unread count, and the duplicate 13 announces nothing although its route
  // is maj.
  EXPECT_EQ(sids(), (QStringList{"12", "15", "14", "13"}));
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_last_sid")), 15);
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_unread")), 3);
  EXPECT_EQ(PushService::unread(), 3);
  EXPECT_EQ(maj.count(), 0);

  // Index 1 is sid 15, inserted without title or route: the title falls back to the default and
  // data carries idm alone.
  const QJsonObject e =
      QJsonDocument::fromJson(prefs().getStringList(QStringLiteral("notif_inbox"))->at(1).toUtf8()).object();
  EXPECT_EQ(e.value(QStringLiteral("titre")).toString(), QStringLiteral("MERUVA"));
  EXPECT_EQ(e.value(QStringLiteral("message")).toString(), QStringLiteral("Corps"));
  EXPECT_EQ(e.value(QStringLiteral("date")).toString(), QStringLiteral("2026-05-04 09:00:00"));
  EXPECT_EQ(e.value(QStringLiteral("data")).toObject(),
            (QJsonObject{{QStringLiteral("idm"), QStringLiteral("M1")}}));

  attendre(PushService::syncInbox(true));
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPush).last().valeur(QStringLiteral("since_id")),
            QStringLiteral("15"));
  EXPECT_EQ(sids().size(), 4);
}

TEST_F(PushServiceTest, CentEntreesAuPlusEtUneSeuleVerificationPourPlusieursMaj) {
  // 99 held and 3 new make 102, two over the limit of 100: sids 1 and 2 fall off the end and 3
  // becomes the last. Unread goes from 4 to 7, as it counts arrivals and not the entries held.
  inboxDe(99, 99);
  prefs().setInt(QStringLiteral("notif_last_sid"), 99);
  prefs().setInt(QStringLiteral("notif_unread"), 4);
  message(100, QStringLiteral("100"), QStringLiteral("maj"));
  message(101, QStringLiteral("101"), QStringLiteral("maj"));
  message(102, QStringLiteral("102"));
  QSignalSpy maj(&PushService::instance(), &PushService::majAnnoncee);
  attendre(PushService::syncInbox(true));

  const QStringList s = sids();
  ASSERT_EQ(s.size(), 100);
  EXPECT_EQ(s.mid(0, 4), (QStringList{"100", "101", "102", "99"}));
  EXPECT_EQ(s.last(), QStringLiteral("3"));  // the two oldest went
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_unread")), 7);
  // Two messages carry the maj route, but the pull emits one signal for both.
  EXPECT_EQ(maj.count(), 1);
}

TEST_F(PushServiceTest, DeuxPullsForcesQuiSeChevauchentStockentUneFois) {
  message(5, QStringLiteral("5"));
  message(6, QStringLiteral("6"));
  // The delay applies to one answer (fois = 1), which keeps the first pull open while the second
  // call is made.
  serveurEssai().setComportement(cheminsEssai::kPush, ComportementEssai{.delaiMs = 300, .fois = 1});
  bool premier = false;
  bool second = false;
  // The flags are taken by reference and set when the pull has ended, so premier and second have
  // to outlive both tasks.
  auto lancer = [](bool& fini) -> QCoro::Task<> {
    co_await PushService::syncInbox(true);
    fini = true;
  };
  auto t1 = lancer(premier);
  auto t2 = lancer(second);
  ASSERT_TRUE(attendreQue([&] { return premier && second; }));
  EXPECT_EQ(sids(), (QStringList{"5", "6"}));
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_unread")), 2);
  const auto r = serveurEssai().requetesRecues(cheminsEssai::kPush);
  ASSERT_EQ(r.size(), 2);
  // The second request already asks from 6, so it left after the first pull had stored its
  // messages: overlapping calls take turns. Had it asked from 0, it would have been given 5 and 6
  // again.
  EXPECT_EQ(r.last().valeur(QStringLiteral("since_id")), QStringLiteral("6"));
}

TEST_F(PushServiceTest, UnPullQuiDepasseSonDelaiNeStockeRien) {
  message(5, QStringLiteral("5"));
  {
    // The 20 s limit shrunk to 200 ms, the server answering only once the client gave up.
    DelaiDepasse pendu(serveurEssai(), cheminsEssai::kPush);
    attendre(PushService::syncInbox(true));
  }
  // With no last sid stored, a later pull can still ask for message 5.
  EXPECT_TRUE(sids().isEmpty());
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("notif_last_sid")));
}

TEST_F(PushServiceTest, MessagesDeliversEnArrierePlan) {
  QSignalSpy localiser(&PushService::instance(), &PushService::demandeLocalisation);
  // Kept for comparison, because the signal is a singleton whose value need not start at zero
  // here.
  const int stockAvant = SignalStock::instance().valeur();
  // A background message is made of its data, the notification's title and its text. The type
  // stock_maj moves the stock signal and terminal_localiser asks for the location; neither leaves
  // an inbox entry or an unread mark.
  gestionnaireMessageArrierePlan({{{QStringLiteral("type"), QStringLiteral("stock_maj")}}, {}, {}});
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("notif_inbox")));
  EXPECT_GT(SignalStock::instance().valeur(), stockAvant);
  gestionnaireMessageArrierePlan({{{QStringLiteral("type"), QStringLiteral("terminal_localiser")}}, {}, {}});
  EXPECT_EQ(localiser.count(), 1);
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("notif_inbox")));
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("notif_unread")));

  gestionnaireMessageArrierePlan({{{QStringLiteral("type"), QStringLiteral("communique")},
                                   {QStringLiteral("route"), QStringLiteral("communiques")},
                                   {QStringLiteral("titre"), QStringLiteral("Réunion")},
                                   {QStringLiteral("message"), QStringLiteral("Demain 9 h")}},
                                  {},
                                  {}});
  // Data with neither title nor text is stored all the same, with the default title and an empty
  // message.
  gestionnaireMessageArrierePlan({{{QStringLiteral("x"), 1}}, {}, {}});
  gestionnaireMessageArrierePlan({{{QStringLiteral("titre"), QStringLiteral("Donnée")}},
                                  QStringLiteral("Notifié"),
                                  QStringLiteral("Texte notifié")});
  const QStringList inbox = prefs().getStringList(QStringLiteral("notif_inbox")).value_or(QStringList());
  ASSERT_EQ(inbox.size(), 3);
  const auto entree = [&](int i) { return QJsonDocument::fromJson(inbox[i].toUtf8()).object(); };
  // The latest delivery is at index 0. When both exist, the notification's title wins over the one
  // in the data: "Notifié", not "Donnée".
  EXPECT_EQ(entree(0).value(QStringLiteral("titre")).toString(), QStringLiteral("Notifié"));
  EXPECT_EQ(entree(0).value(QStringLiteral("message")).toString(), QStringLiteral("Texte notifié"));
  EXPECT_EQ(entree(1).value(QStringLiteral("titre")).toString(), QStringLiteral("MERUVA"));
  EXPECT_EQ(entree(1).value(QStringLiteral("message")).toString(), QString());
  EXPECT_EQ(entree(2).value(QStringLiteral("titre")).toString(), QStringLiteral("Réunion"));
  EXPECT_EQ(entree(2).value(QStringLiteral("message")).toString(), QStringLiteral("Demain 9 h"));
  EXPECT_EQ(entree(2).value(QStringLiteral("route")).toString(), QStringLiteral("communiques"));
  EXPECT_FALSE(entree(2).contains(QStringLiteral("sid")));
  EXPECT_TRUE(
      QDateTime::fromString(entree(2).value(QStringLiteral("date")).toString(), Qt::ISODate).isValid());
  // The handler adds one per entry to the stored count, while the count held in memory stays at 0.
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_unread")), 3);
  EXPECT_EQ(PushService::unread(), 0);  // the bell refreshes it when the window comes back
}

TEST_F(PushServiceTest, NonLusAvecLAvertissementEmail) {
  QSignalSpy change(&PushService::instance(), &PushService::unreadChange);
  prefs().setInt(QStringLiteral("notif_unread"), 2);
  // The warning counts as one unread item on top of the stored ones: 2 + 1 = 3. markAllRead()
  // clears the 2 and leaves the warning, giving 1; lifting the warning gives 0.
  PushService::setEmailWarning(true, QStringLiteral("Adresse à confirmer"));
  EXPECT_EQ(PushService::unread(), 3);
  EXPECT_EQ(prefs().texte(QStringLiteral("email_warn_message")), QStringLiteral("Adresse à confirmer"));
  PushService::markAllRead();
  EXPECT_EQ(PushService::unread(), 1);
  PushService::setEmailWarning(false);
  EXPECT_EQ(PushService::unread(), 0);
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("email_warn_active")));
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("email_warn_message")));
  // One signal for each of the three calls, every one of which changed the total.
  EXPECT_EQ(change.count(), 3);
}

TEST_F(PushServiceTest, DesinscriptionDuJeton) {
  // With no token stored there is nothing to tell the server, yet the deletion is still counted.
  attendre(PushService::unregister());
  EXPECT_EQ(requetes(), 0);
  EXPECT_EQ(PushService::suppressionsJeton(), 1);

  prefs().setString(QStringLiteral("fcm_token"), QStringLiteral("jeton-7"));
  attendre(PushService::unregister());
  ASSERT_EQ(requetes(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPush).last().valeur(QStringLiteral("action")),
            QStringLiteral("delete_token"));
  // Reads back what the test server recorded, which proves that the request carried the token
  // itself.
  const QString enregistre = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT token FROM push_jetons_essai"))
        .value(0)
        .value(QStringLiteral("token"))
        .toString();
  });
  EXPECT_EQ(enregistre, QStringLiteral("jeton-7"));
  EXPECT_EQ(PushService::suppressionsJeton(), 2);
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("fcm_token")));
}
}  // namespace
