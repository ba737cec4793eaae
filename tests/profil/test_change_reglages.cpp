/*
 * Drives the exchange and mobile money section through its switches and currency list, then checks
 * preferences, notices and requests at the test server. Tests open the section through the
 * fixture's helper, which seeds the sector beforehand because that preference takes part in what
 * the section shows. Rule switches finish asynchronously, so a test waits for the termine signal
 * before it reads results, and a cancelled guard raises that signal too. The local devises table
 * and the server's own table are filled separately, so the source of a currency list can be told
 * from its content.
 */
#include <QComboBox>
#include <QLabel>

#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "reglages_fixture.h"
#include "secteurs/change/change_reglages.h"
#include "secteurs/change/raccordement_change.h"
#include "secteurs/change/section_change_mobile_money.h"

namespace {

// Serves twice: to arm the server's reply for this endpoint and to look up the requests it
// received, so both uses must name the same path.
const QString kChangeReglages = QStringLiteral("/meruva/mob/api_change_reglages.php");

class Change : public TestReglagesEntreprise {
 protected:
  void SetUp() override {
    TestReglagesEntreprise::SetUp();
    raccorderChange();
  }
  // Runs avant after the sector is written, so a test can add to or override the seeded state. The
  // result can be null, which is why callers assert on it before use.
  SectionChangeMobileMoney* ouvrirChange(const QString& role, const std::function<void()>& avant = {}) {
    auto* s =
        ouvrirSection<SectionChangeMobileMoney>(QStringLiteral("Change et mobile money"), role, [avant] {
          PreferencesStore::instance().setString(QStringLiteral("secteur"),
                                                 QStringLiteral("CHANGE ET MOBILE MONEY"));
          if (avant) avant();
        });
    // The rules block is absent for a User, so the wait for loaded rules concerns Admin. EXPECT is
    // used here because a fatal ASSERT cannot sit in a function that returns a value.
    if (s && role == QLatin1String("Admin")) {
      EXPECT_TRUE(attendreQue([&] { return s->reglesLues(); }));
      epuiserEvenements();
    }
    return s;
  }
  // Adds rows without clearing the table; a caller that needs an exact list deletes the old ones
  // first.
  void devisesLocales(const QStringList& codes) {
    for (const QString& c : codes)
      DatabaseService::instance().execute(
          QStringLiteral("INSERT INTO devises (devise, idm, status) VALUES (?, ?, '0')"), {c, idm});
  }
  // The spy must exist before the click, or a signal emitted during the click would be lost. A
  // failed ASSERT leaves this helper only, and the calling test goes on.
  void basculer(SectionChangeMobileMoney* s, const QString& cle) {
    QSignalSpy fin(s, &SectionChangeMobileMoney::termine);
    w(QStringLiteral("interrupteur_") + cle)->click();
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 40000));
  }
};

TEST_F(Change, LeSecteurEtLeRoleDecidentCeQuiSeVoit) {
  auto* s = ouvrirChange(QStringLiteral("User"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->findChild<QWidget*>(QStringLiteral("blocReglesChange")), nullptr);
  auto* ligne = w(QStringLiteral("interrupteur_solde_conditionne_sortie"));
  EXPECT_FALSE(ligne->isVisible());
  // The preference is read straight after the click with no wait, so this switch has to write
  // synchronously.
  w(QStringLiteral("interrupteur_gestion_solde_caisse"))->click();
  EXPECT_EQ(pref(QStringLiteral("gestion_solde_caisse")), QStringLiteral("oui"));
  EXPECT_TRUE(ligne->isVisible());
  ligne->click();
  EXPECT_EQ(pref(QStringLiteral("solde_conditionne_sortie")), QStringLiteral("oui"));
  // Off hides the second switch and keeps its value.
  w(QStringLiteral("interrupteur_gestion_solde_caisse"))->click();
  EXPECT_FALSE(ligne->isVisible());
  EXPECT_EQ(pref(QStringLiteral("solde_conditionne_sortie")), QStringLiteral("oui"));
  capturerSection(QStringLiteral("change_user"));
}

TEST_F(Change, UneSeuleDeviseDonneLaNoteSinonLaListeCommenceParLaMonnaieDuPays) {
  auto* s = ouvrirChange(QStringLiteral("Admin"), [this] { devisesLocales({QStringLiteral("FC")}); });
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->findChild<QLabel*>(QStringLiteral("noteAucuneDevise")), nullptr);
  EXPECT_EQ(s->findChild<QComboBox*>(QStringLiteral("choixDeviseLocale")), nullptr);
  // Fresh device: the balance block on, the two other rules off.
  EXPECT_TRUE(w(QStringLiteral("interrupteur_chg_bloquer_solde"))->isChecked());
  EXPECT_FALSE(w(QStringLiteral("interrupteur_chg_capital_exige"))->isChecked());
  EXPECT_FALSE(w(QStringLiteral("interrupteur_chg_gain_hors_journal"))->isChecked());
  capturerSection(QStringLiteral("change_note"));

  // Online, the server's FC, " USD ", EURO, USD must come out as USD, FC, EURO: blanks trimmed,
  // the duplicate dropped, the stored local currency first. Offline, the local FC, USD gives USD,
  // FC.
  for (const bool enLigne : {false, true}) {
    SCOPED_TRACE(enLigne);
    // Removes the FC row from the opening or the previous round, which would otherwise be inserted
    // a second time.
    DatabaseService::instance().execute(QStringLiteral("DELETE FROM devises"));
    devisesLocales({QStringLiteral("FC"), QStringLiteral("USD")});
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.execute(QStringLiteral("DELETE FROM devises_essai"));
      for (const char* c : {"FC", " USD ", "EURO", "USD"})
        b.execute(QStringLiteral("INSERT INTO devises_essai (idm, devise) VALUES (?, ?)"),
                  {idm, QLatin1String(c)});
    });
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("chg_devise_locale"), QStringLiteral("USD"));
    p.setString(QStringLiteral("internet_only"), enLigne ? QStringLiteral("oui") : QStringLiteral("non"));
    attendre(s->chargerReglesChange());
    epuiserEvenements();
    auto* choix = w<QComboBox>(QStringLiteral("choixDeviseLocale"));
    ASSERT_NE(choix, nullptr);
    QStringList vus;
    for (int i = 0; i < choix->count(); ++i) vus << choix->itemText(i);
    EXPECT_EQ(vus, enLigne ? QStringList({"USD", "FC", "EURO"}) : QStringList({"USD", "FC"}));
    EXPECT_EQ(choix->currentText(), QStringLiteral("USD"));
  }
  capturerSection(QStringLiteral("change_admin"));

  // Unreachable server, online: the local table answers.
  serveurInjoignable();
  Executor* db = attendre(DatabaseService::instance().database());
  const QStringList l = attendre(ChangeReglages::devises(db, idm, true));
  // EURO exists in the server's table alone, so its absence shows where this list came from.
  EXPECT_EQ(l, QStringList({"USD", "FC"}));
}

TEST_F(Change, ChaqueRegleParleDeChaqueReponse) {
  auto* s = ouvrirChange(QStringLiteral("Admin"));
  ASSERT_NE(s, nullptr);
  // The desk rules reach the other devices with their receptions, like the firm's other settings.
  const auto cas = reponses(QStringLiteral("ces règles"));
  // State carries over from one reply to the next: the first case expects "oui", the second "non".
  // The new value must stick whatever the server answered; the notice's ending and tone are what
  // vary.
  bool on = false;
  for (const auto& c : cas) {
    SCOPED_TRACE(static_cast<int>(c.cas));
    preparer(c.cas, kChangeReglages);
    on = !on;
    basculer(s, QStringLiteral("chg_capital_exige"));
    const auto n = noticeProfil::derniere();
    EXPECT_EQ(n.texte, QStringLiteral("Capital de départ exigé") + c.fin);
    EXPECT_EQ(n.ton, c.ton);
    EXPECT_EQ(n.dureeMs, 6000);
    EXPECT_EQ(pref(QStringLiteral("chg_capital_exige")), on ? QStringLiteral("oui") : QStringLiteral("non"));
    EXPECT_EQ(w(QStringLiteral("interrupteur_chg_capital_exige"))->isChecked(), on);
  }
}

TEST_F(Change, LaGardeAnnuleeNeBougeRien) {
  auto* s = ouvrirChange(QStringLiteral("Admin"), [] {
    PreferencesStore::instance().setString(AdminGuard::kCleCondition, QStringLiteral("oui"));
  });
  ASSERT_NE(s, nullptr);
  QSignalSpy fin(s, &SectionChangeMobileMoney::termine);
  w(QStringLiteral("interrupteur_chg_bloquer_solde"))->click();
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  DialogueAdminGuard::ouvert()->reject();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_TRUE(w(QStringLiteral("interrupteur_chg_bloquer_solde"))->isChecked());
  // This switch shows on without any stored key, so its checked state alone could not tell an
  // untouched preference from a written "oui".
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("chg_bloquer_solde")));
  EXPECT_TRUE(serveurEssai().requetesRecues(kChangeReglages).isEmpty());
}

}  // namespace
