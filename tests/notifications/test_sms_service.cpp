/*
 * Runs SmsService against the local test server and checks what its callers get back. A text
 * counts as sent only when the server answers with a JSON object of status success; other bodies,
 * an HTTP 500, a timeout and an unreachable host come back as plain false. The last test covers
 * the preference that switches sending on.
 */
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "notifications/sms_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/serveur_essai_fixture.h"

namespace {
class SmsServiceTest : public TestServeurEssai {
 protected:
  // The mode is stored per phone number, so a number without a row keeps the server's default
  // answer, which the first case relies on.
  void mode(const QString& telephone, const QString& m) {
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.rawUpdate(QStringLiteral("INSERT INTO sms_modes_essai (telephone, mode) VALUES (?, ?)"),
                  {telephone, m});
    });
  }
};

TEST_F(SmsServiceTest, SeulUnObjetJsonDeStatutSuccesCompteCommeEnvoye) {
  const QList<std::pair<QString, bool>> cas = {{QString(), true},  // blanks, then the object
                                               {QStringLiteral("erreur"), false},
                                               {QStringLiteral("liste"), false},
                                               {QStringLiteral("texte"), false},
                                               {QStringLiteral("500"), false}};
  int n = 0;
  for (const auto& [m, envoye] : cas) {
    // The counter gives the cases the numbers 243810000000 to 243810000004, so a mode set for one
    // cannot affect another.
    const QString tel = QStringLiteral("24381000000") + QString::number(n++);
    if (!m.isEmpty()) mode(tel, m);
    EXPECT_EQ(
        attendre(SmsService::message(QStringLiteral("M1"), QStringLiteral("Paiement reçu : 5 000 FC"), tel)),
        envoye)
        << m.toStdString();
  }
  const auto r = serveurEssai().requetesRecues(SmsService::kChemin);
  ASSERT_EQ(r.size(), 5);
  EXPECT_EQ(r[0].valeur(QStringLiteral("type")), QStringLiteral("paiement"));
  EXPECT_EQ(r[0].valeur(QStringLiteral("idm")), QStringLiteral("M1"));
  EXPECT_EQ(r[0].valeur(QStringLiteral("telephone")), QStringLiteral("243810000000"));
  EXPECT_EQ(r[0].valeur(QStringLiteral("message")), QStringLiteral("Paiement reçu : 5 000 FC"));
}

TEST_F(SmsServiceTest, DelaiDepasseEtServeurAbsentDonnentFaux) {
  {
    DelaiDepasse pendu(serveurEssai(), SmsService::kChemin);
    EXPECT_FALSE(
        attendre(SmsService::message(QStringLiteral("M1"), QStringLiteral("x"), QStringLiteral("1"))));
  }
  EXPECT_EQ(attendre(SmsService::_send({{QStringLiteral("type"), QStringLiteral("autre")}})),
            (QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}}));
  // Earlier calls have already reached the test server, so this passes only if the address is
  // looked up again after the change.
  qputenv("MERUVA_SERVEUR", "http://127.0.0.1:1");
  EXPECT_FALSE(attendre(SmsService::message(QStringLiteral("M1"), QStringLiteral("x"), QStringLiteral("1"))));
}

TEST_F(SmsServiceTest, ActifSeulementAvecOui) {
  auto& p = PreferencesStore::instance();
  // Nothing has been stored yet: a missing preference counts as off, just like "non".
  EXPECT_FALSE(SmsService::estActif());
  p.setString(QStringLiteral("envoyer_sms"), QStringLiteral("non"));
  EXPECT_FALSE(SmsService::estActif());
  p.setString(QStringLiteral("envoyer_sms"), QStringLiteral("oui"));
  EXPECT_TRUE(SmsService::estActif());
}
}  // namespace
