/*
 * Checks the notifications screen and the bell that leads to it, with messages coming from the
 * test server or written straight into the preferences. Opening the screen shows the stored inbox,
 * marks it read and starts a pull, which adds messages newer than the last one received. ouvrir()
 * waits for that pull to finish, so tests read a settled screen. The unread count joins stored
 * messages and the email warning, and the warning stays counted after the screen has been opened.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "notifications/notification_bell.h"
#include "notifications/notifications_screen.h"
#include "notifications/push_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The inbox is a list of strings, each one a JSON object, so entries are written in that form.
QString entreeJson(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

class NotificationsScreenTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    PushService::reinitialiser();
    theme::appliquer(false);
    // The same identifier as in the rows message() inserts, so the pull finds them.
    prefs().setString(QStringLiteral("idm"), QStringLiteral("M1"));
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 640);
    nav->push(QStringLiteral("Accueil"));
    nav->show();
  }
  void TearDown() override {
    // The opener is static and a test's lambda may refer to its local variables, so it is cleared
    // before anything else. The navigator and its screens then go while the server is still there.
    NotificationsScreen::setOuvreurLien(nullptr);
    nav.reset();
    theme::appliquer(false);
    PushService::reinitialiser();
    TestServeurEssai::TearDown();
  }
  static PreferencesStore& prefs() { return PreferencesStore::instance(); }

  NotificationsScreen* ouvrir() {
    auto* e = new NotificationsScreen;
    nav->push(e);
    // Wait for the pull the screen starts.
    const int avant = nombreRequetes;
    EXPECT_TRUE(
        attendreQue([&] { return int(serveurEssai().requetesRecues(cheminsEssai::kPush).size()) > avant; }));
    nombreRequetes = int(serveurEssai().requetesRecues(cheminsEssai::kPush).size());
    // A request received by the server is not yet an answer handled by the client, hence this
    // second wait.
    EXPECT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
    return e;
  }
  // Writes the row directly into the server's database. The id becomes the rank the client later
  // sends back as since_id.
  void message(qint64 id, const QString& titre) {
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.rawUpdate(
          QStringLiteral("INSERT INTO push_messages_essai (rang, idm, titre, message, route, sys) VALUES (?, "
                         "'M1', ?, 'Nouveau message', 'communiques', '2026-05-04 09:30:00')"),
          {id, titre});
    });
  }
  static QStringList titres(QWidget* e) {
    QStringList t;
    for (auto* l : e->findChildren<QLabel*>(QStringLiteral("titreNotification"))) t << l->text();
    return t;
  }
  static bool effacerVisible(QWidget* e) {
    // Asks whether the button would show if the screen did, so the answer does not depend on the
    // window itself being visible.
    return e->findChild<QToolButton*>(QStringLiteral("toutEffacer"))->isVisibleTo(e);
  }
  void capturer(const QString& nom) { capturerWidget(nav.get(), nom, 50); }

  std::unique_ptr<Navigateur> nav;
  int nombreRequetes = 0;
};

TEST_F(NotificationsScreenTest, VideEtCarteEmailSeule) {
  auto* e = ouvrir();
  auto* corps = e->findChild<QStackedWidget*>();
  EXPECT_EQ(corps->currentWidget()->objectName(), QStringLiteral("vide"));
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("texteVide"))->text(),
            QStringLiteral("Aucune notification."));
  EXPECT_FALSE(effacerVisible(e));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(QStringLiteral("notifications_vide"));
  }
  theme::appliquer(false);
  nav->back();

  // The warning alone is enough to leave the empty page for the list. It is not a message, though,
  // so there is no title and nothing to clear.
  PushService::setEmailWarning(true);
  e = ouvrir();
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("liste"));
  auto* carte = e->findChild<QWidget*>(QStringLiteral("carteEmail"));
  ASSERT_NE(carte, nullptr);
  EXPECT_EQ(carte->findChild<QWidget*>(QStringLiteral("texteEmail"))->accessibleName(),
            QStringLiteral("Sécurisez votre compte et récupérez votre mot de passe en cas d'oubli."));
  EXPECT_TRUE(titres(e).isEmpty());
  EXPECT_FALSE(effacerVisible(e));
  EXPECT_EQ(PushService::unread(), 1);  // the warning stays counted
}

TEST_F(NotificationsScreenTest, CartesTitresLiensEtDates) {
  const QDateTime utc(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC);
  prefs().setInt(QStringLiteral("notif_unread"), 4);
  // Each entry tests one fallback. The first has no title and a blank link, so the one inside
  // "data" is used, trimmed. The second is not JSON and is skipped. The third has an empty message
  // and a file link, and the last a date that cannot be read.
  prefs().setStringList(
      QStringLiteral("notif_inbox"),
      {entreeJson({{QStringLiteral("sid"), 9},
                   {QStringLiteral("message"), QStringLiteral("Sans titre")},
                   {QStringLiteral("route"), QStringLiteral("paiement")},
                   {QStringLiteral("lien"), QStringLiteral("  ")},
                   {QStringLiteral("data"),
                    QJsonObject{{QStringLiteral("lien"), QStringLiteral(" https://meruva.app/x ")}}},
                   {QStringLiteral("date"), QStringLiteral("2026-05-04 09:30:00")}}),
       QStringLiteral("pas du json"),
       entreeJson({{QStringLiteral("titre"), QStringLiteral("Présence")},
                   {QStringLiteral("message"), QString()},
                   {QStringLiteral("route"), QStringLiteral("presence")},
                   {QStringLiteral("lien"), QStringLiteral("file:///etc/passwd")},
                   {QStringLiteral("date"), utc.toString(Qt::ISODate)}}),
       entreeJson({{QStringLiteral("titre"), QStringLiteral("Date illisible")},
                   {QStringLiteral("message"), QStringLiteral("Texte")},
                   {QStringLiteral("date"), QStringLiteral("hier")}})});
  QStringList ouverts;
  NotificationsScreen::setOuvreurLien([&](const QString& l) { ouverts << l; });
  auto* e = ouvrir();
  // The stored count was 4, and opening the screen is enough to bring it to zero.
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_unread")), 0);
  EXPECT_EQ(PushService::unread(), 0);
  EXPECT_EQ(titres(e), (QStringList{"MERUVA", "Présence", "Date illisible"}));
  // Three cards but two message labels, as the empty message gets none.
  EXPECT_EQ(e->findChildren<QLabel*>(QStringLiteral("messageNotification")).size(), 2);
  QStringList dates;
  for (auto* l : e->findChildren<QLabel*>(QStringLiteral("dateNotification"))) dates << l->text();
  const QDateTime local = utc.toLocalTime();
  // A date without a zone is shown as written, while the UTC one is converted to local time. The
  // expected text is computed the same way, so the test holds in any time zone. The unreadable
  // date gives no label.
  EXPECT_EQ(dates, (QStringList{QStringLiteral("04/05/2026 à 09:30"),
                                local.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
                                    local.toString(QStringLiteral("HH:mm"))}));
  const auto consulter = e->findChildren<QPushButton*>(QStringLiteral("consulter"));
  ASSERT_EQ(consulter.size(), 1);  // a file link is not offered
  QTest::mouseClick(consulter.first(), Qt::LeftButton);
  EXPECT_EQ(ouverts, QStringList{QStringLiteral("https://meruva.app/x")});
  EXPECT_TRUE(effacerVisible(e));

  theme::appliquer(false);
  PushService::setEmailWarning(true,
                               QStringLiteral("Votre adresse gerant@exemple.cd n'est pas encore confirmée : "
                                              "confirmez-la pour retrouver votre compte en cas d'oubli du "
                                              "mot de passe."));
  // The warning changed while the screen was open, so the local state is read again by hand before
  // the captures.
  e->_readLocal();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(QStringLiteral("notifications_liste"));
  }
}

TEST_F(NotificationsScreenTest, ToutEffacerPuisUnPullNeRameneRien) {
  message(5, QStringLiteral("Réunion des parents"));
  message(6, QStringLiteral("Nouvelle version"));
  auto* e = ouvrir();
  // The two messages arrive through the pull, after the screen was built, so their cards are
  // awaited.
  ASSERT_TRUE(attendreQue([&] { return titres(e).size() == 2; }));
  EXPECT_EQ(PushService::unread(), 0);  // what the pull brought counts as seen
  QTest::mouseClick(e->findChild<QToolButton*>(QStringLiteral("toutEffacer")), Qt::LeftButton);
  // Clearing removes the key itself instead of storing an empty list.
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("notif_inbox")));
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("vide"));
  QTest::mouseClick(e->findChild<QToolButton*>(QStringLiteral("actualiser")), Qt::LeftButton);
  // The first request came from opening the screen and the second from the refresh button.
  ASSERT_TRUE(attendreQue([&] { return serveurEssai().requetesRecues(cheminsEssai::kPush).size() == 2; }));
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Clearing keeps the rank of the last message received. The refresh therefore asks for what
  // follows 6, and the server does not send messages 5 and 6 again.
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPush).last().valeur(QStringLiteral("since_id")),
            QStringLiteral("6"));
  EXPECT_TRUE(titres(e).isEmpty());
  EXPECT_EQ(prefs().getInt(QStringLiteral("notif_last_sid")), 6);
}

TEST_F(NotificationsScreenTest, ClocheBadgePullEtOuverture) {
  // Zero gives no badge text, and above 99 the number is capped to "99+" to stay short.
  const QList<std::pair<int, QString>> cas = {{0, QString()}, {1, "1"}, {99, "99"}, {100, "99+"}};
  for (const auto& [n, texte] : cas) EXPECT_EQ(NotificationBell::texteBadge(n), texte) << n;

  prefs().setInt(QStringLiteral("notif_unread"), 2);
  auto* barre = new QWidget(nav->courant());
  barre->setProperty("role", "barre");
  auto* cloche = new NotificationBell(barre);
  barre->show();
  EXPECT_EQ(cloche->badge(), QStringLiteral("2"));
  // The bell starts a pull of its own when created, before any screen is opened.
  ASSERT_TRUE(attendreQue([&] { return serveurEssai().requetesRecues(cheminsEssai::kPush).size() == 1; }));
  PushService::setEmailWarning(true);
  // 2 stored messages plus the warning make 3, and the existing bell follows the change by itself.
  EXPECT_EQ(cloche->badge(), QStringLiteral("3"));

  QTest::mouseClick(cloche, Qt::LeftButton);
  ASSERT_TRUE(qobject_cast<NotificationsScreen*>(nav->courant()));
  ASSERT_TRUE(attendreQue([&] { return serveurEssai().requetesRecues(cheminsEssai::kPush).size() == 2; }));
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Opening the screen marks the 2 messages as read, which leaves only the warning.
  ASSERT_TRUE(attendreQue([&] { return cloche->badge() == QStringLiteral("1"); }));
  EXPECT_EQ(cloche->badge(), QStringLiteral("1"));
  nav->back();
  // Carries out the deletion of the closed screen now, to check that the badge keeps its value
  // once it is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(cloche->badge(), QStringLiteral("1"));
}
}  // namespace
