#include <gtest/gtest.h>

#include <QRandomGenerator>
#include "auth/connexion_service.h"
#include "core/recopies_reglages.h"

#include "core/database_service.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/change_reglages.h"
#include "secteurs/change/niveaux_tresorerie_change.h"
#include "secteurs/change/raccordement_change.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/refs_pull_service.h"

namespace testChangeReglages {

namespace {

// Writes straight to the store, past ChangeReglages::enregistrer, so a rule or a session value can
// be set without the role check and the server call that saving goes through.
void pref(const QString& cle, const QString& valeur) { PreferencesStore::instance().setString(cle, valeur); }

// The rate is local units for one foreign unit. From FC it divides (280000 / 2800 = 100), into FC
// it multiplies (100 x 2800 = 280000), and between two foreign currencies it divides again (110 /
// 1.1 = 100). The same currency on both sides keeps the amount whatever the positive rate, but a
// rate of 0 or below gives 0 even then.
TEST(ChangeReglagesCalculs, ConversionAndRateProposal) {
  const QString fc = QStringLiteral("FC"), usd = QStringLiteral("USD"), eur = QStringLiteral("EUR");
  const struct {
    QString source, cible;
    double montant, taux, attendu;
  } conversions[] = {
      {fc, usd, 280000, 2800, 100},
      {usd, fc, 100, 2800, 280000},
      {usd, eur, 110, 1.1, 100},
      {usd, usd, 42, 7, 42},
      {usd, fc, 100, 0, 0},
      {usd, usd, 42, -1, 0},
      {QStringLiteral("fc"), usd, 2800, 2800, 1},  // codes compare exactly: "fc" is foreign
  };
  // Each failure prints the direction and the rate, since the rows of the table share one
  // assertion.
  for (const auto& c : conversions)
    EXPECT_DOUBLE_EQ(ChangeReglages::convertir(fc, c.source, c.cible, c.montant, c.taux), c.attendu)
        << c.source.toStdString() << "->" << c.cible.toStdString() << " " << c.taux;
  // Of the four directions tried, leaving the local currency for another one is the one that
  // proposes the fourth argument, 2700. Entering it, FC to FC and one foreign currency to another
  // all propose the fifth, 2800.
  EXPECT_DOUBLE_EQ(ChangeReglages::tauxPropose(fc, fc, usd, 2700, 2800), 2700);
  EXPECT_DOUBLE_EQ(ChangeReglages::tauxPropose(fc, usd, fc, 2700, 2800), 2800);
  EXPECT_DOUBLE_EQ(ChangeReglages::tauxPropose(fc, fc, fc, 2700, 2800), 2800);
  EXPECT_DOUBLE_EQ(ChangeReglages::tauxPropose(fc, usd, eur, 2700, 2800), 2800);
}

// A migrated database and the stand-in server; firm M1, branch S1.
class ChangeReglagesTest : public TestServeurEssai {
 protected:
  // A fatal assertion in the base SetUp leaves that function but not this one, so the check stops
  // a database from being opened on a half-built fixture. The database has to be open before its
  // executor is asked for.
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
  }
  // The registration under this name would outlive the test, so it is taken out here. This runs
  // after each case, also those that never called raccorderChange.
  void TearDown() override {
    recopiesReglages::retirer(QStringLiteral("change_reglages"));
    TestServeurEssai::TearDown();
  }
  // One ledger row; a null status is stored as NULL.
  void ligne(const QString& caissier, const QString& nom, const QString& suc, const QString& devise,
             const QString& sens, double montant, const QString& type = QStringLiteral("DEPOT"),
             const QVariant& status = QStringLiteral("0"), const QString& idm = QStringLiteral("M1")) {
    // The counter makes CC1, CC2 and so on, so rows of one test never share an identifier. With
    // its defaults the helper writes a live DEPOT of firm M1.
    semis(db).rawUpdate(
        QStringLiteral("INSERT INTO caisse_change (iu, idm, id_suc, caissier_iu, caissier_nom, devise, "
                       "sens, montant, type, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("CC%1").arg(++n), idm, suc, caissier, nom, devise, sens, montant, type, status});
  }
  // Borrowed from DatabaseService and not deleted here; null until SetUp has run.
  Executor* db = nullptr;
  // Numbers the rows of ligne(). Googletest builds a new fixture for each test, so it starts again
  // at 0.
  int n = 0;
};

// With nothing stored, blocking on a short balance is on while the two rules checked after it are
// off, and the local currency is FC. The gain counts as recordable because the rule that keeps it
// out is off.
TEST_F(ChangeReglagesTest, RulesReadTheirDefaults) {
  EXPECT_EQ(ChangeReglages::deviseLocale(), QStringLiteral("FC"));
  EXPECT_TRUE(ChangeReglages::bloquerSiSoldeInsuffisant());
  EXPECT_FALSE(ChangeReglages::capitalExige());
  EXPECT_FALSE(ChangeReglages::gainHorsJournal());
  EXPECT_TRUE(ChangeReglages::gainJournalisable(QStringLiteral("FC")));
  // The stored code is trimmed first, then replaced by FC when nothing is left: two spaces read as
  // FC, " USD " as USD.
  const struct { const char *locale, *attendue; } locales[] = {{"  ", "FC"}, {" USD ", "USD"}, {"", "FC"}};
  for (const auto& l : locales) {
    pref(QStringLiteral("chg_devise_locale"), QString::fromUtf8(l.locale));
    EXPECT_EQ(ChangeReglages::deviseLocale(), QString::fromUtf8(l.attendue)) << l.locale;
  }
  // Anything but "oui" is off, an empty value too.
  pref(QStringLiteral("chg_bloquer_solde"), QString());
  // The same reader gave true at the top of the test, when the key was not set: that default
  // covers an absent key, not a stored value other than "oui".
  EXPECT_FALSE(ChangeReglages::bloquerSiSoldeInsuffisant());
  pref(QStringLiteral("chg_gain_hors_journal"), QStringLiteral("oui"));
  pref(QStringLiteral("chg_devise_locale"), QStringLiteral("USD"));
  // With the rule on and USD as local currency, a gain in EUR is still recorded. The code passed
  // in is trimmed before it is compared, so " USD " counts as the local currency.
  EXPECT_TRUE(ChangeReglages::gainJournalisable(QStringLiteral("EUR")));
  EXPECT_FALSE(ChangeReglages::gainJournalisable(QStringLiteral(" USD ")));
}

// Adds capital rows one kind at a time and asks again after each step, so a row that wrongly
// counted would show at once. The rows pile up: the last accepted one is judged with the rejected
// ones still in the table.
TEST_F(ChangeReglagesTest, CapitalRuleCountsOnlyLiveCapitalRows) {
  const QString refus = QStringLiteral(
      "Aucun capital de départ n'est enregistré. L'administrateur doit le saisir dans Solde de caisse avant "
      "toute opération.");
  // The ledger is empty here too, yet no reason is given: the rule has to be switched on before a
  // missing capital matters.
  EXPECT_EQ(attendre(ChangeReglages::motifSiCapitalManquant(db, QStringLiteral("M1"))), QString());
  pref(QStringLiteral("chg_capital_exige"), QStringLiteral("oui"));
  EXPECT_EQ(attendre(ChangeReglages::motifSiCapitalManquant(db, QStringLiteral("M1"))), refus);
  // Two rows that must not lift the refusal: this one has status '1', and the next is live but
  // belongs to firm M2.
  ligne(QStringLiteral("__BANQUE__"), QStringLiteral("Banque"), QStringLiteral("__BANQUE__"),
        QStringLiteral("USD"), QStringLiteral("entree"), 500, QStringLiteral("CAPITAL"), QStringLiteral("1"));
  ligne(QStringLiteral("__BANQUE__"), QStringLiteral("Banque"), QStringLiteral("__BANQUE__"),
        QStringLiteral("USD"), QStringLiteral("entree"), 500, QStringLiteral("CAPITAL"), QStringLiteral("0"),
        QStringLiteral("M2"));
  EXPECT_EQ(attendre(ChangeReglages::motifSiCapitalManquant(db, QStringLiteral("M1"))), refus);
  // Live is '0', as for the balances: a row with no status is not a capital.
  ligne(QStringLiteral("__BANQUE__"), QStringLiteral("Banque"), QStringLiteral("__BANQUE__"),
        QStringLiteral("USD"), QStringLiteral("entree"), 500, QStringLiteral("CAPITAL"), QVariant());
  EXPECT_FALSE(attendre(NiveauxTresorerieChange::capitalEnregistre(db, QStringLiteral("M1"))));
  // Same holder, currency, amount and type as the rejected rows, now with status '0' and firm M1,
  // which is what makes it count.
  ligne(QStringLiteral("__BANQUE__"), QStringLiteral("Banque"), QStringLiteral("__BANQUE__"),
        QStringLiteral("USD"), QStringLiteral("entree"), 500, QStringLiteral("CAPITAL"), QStringLiteral("0"));
  EXPECT_TRUE(attendre(NiveauxTresorerieChange::capitalEnregistre(db, QStringLiteral("M1"))));
  EXPECT_EQ(attendre(ChangeReglages::motifSiCapitalManquant(db, QStringLiteral("M1"))), QString());
  // A ledger that cannot be read is no yes: the operation is refused and says why.
  EXPECT_THROW(attendre(NiveauxTresorerieChange::capitalEnregistre(nullptr, QStringLiteral("M1"))),
               ErreurMeruva);
  // Dropping the table comes last, since no ledger read can succeed after it.
  semis(db).execute(QStringLiteral("DROP TABLE caisse_change"));
  // The reader lets the error out, while motifSiCapitalManquant turns it into a text. A caller
  // that stops on a non-empty reason therefore stops on an unreadable ledger as well.
  EXPECT_ANY_THROW(attendre(NiveauxTresorerieChange::capitalEnregistre(db, QStringLiteral("M1"))));
  EXPECT_TRUE(attendre(ChangeReglages::motifSiCapitalManquant(db, QStringLiteral("M1")))
                  .startsWith(QStringLiteral("Impossible de vérifier le capital de départ : ")));
}

// One set of rows is read three ways: the bank by its holder "__BANQUE__", the branch without that
// holder, and the branch split by cashier. The figures are small enough to add up by hand.
TEST_F(ChangeReglagesTest, LevelsOfTheBankTheBranchAndItsHolders) {
  const QString s1 = QStringLiteral("S1"), usd = QStringLiteral("USD"), fc = QStringLiteral("FC");
  const QString entree = QStringLiteral("entree"), sortie = QStringLiteral("sortie");
  ligne(QStringLiteral("__BANQUE__"), QStringLiteral("Banque"), QStringLiteral("__BANQUE__"), usd, entree,
        1000);
  // A bank row with an ordinary branch id counts for the bank only.
  ligne(QStringLiteral("__BANQUE__"), QStringLiteral("Banque"), s1, usd, sortie, 200);
  // Three rows of one holder carry three names: "Bo", "Bob Kasongo" and none. They must merge into
  // one entry, found below under "Bob Kasongo". His FC goes in and out by 9000 and ends at 0.
  ligne(QStringLiteral("b@x.cd"), QStringLiteral("Bo"), s1, usd, entree, 50);
  ligne(QStringLiteral("b@x.cd"), QStringLiteral("Bob Kasongo"), s1, fc, entree, 9000);
  ligne(QStringLiteral("b@x.cd"), QString(), s1, fc, sortie, 9000);
  // No status is not live, as for the balances.
  ligne(QStringLiteral("a@x.cd"), QString(), s1, usd, entree, 20.25, QStringLiteral("DEPOT"), QVariant());
  ligne(QStringLiteral("a@x.cd"), QString(), s1, usd, entree, 999, QStringLiteral("DEPOT"),
        QStringLiteral("1"));
  // Any sens but "sortie" counts as money in.
  ligne(QStringLiteral("z@x.cd"), QStringLiteral("zoé"), s1, usd, QStringLiteral("?"), 1);
  // Live, but of branch S2, so its 7 USD must appear in none of the S1 figures.
  ligne(QStringLiteral("c@x.cd"), QStringLiteral("Célia"), QStringLiteral("S2"), usd, entree, 7);

  // 1000 in less 200 out leaves 800, though the two rows carry different branch ids.
  EXPECT_EQ(attendre(NiveauxTresorerieChange::enBanque(db, QStringLiteral("M1"))),
            (QMap<QString, double>{{usd, 800}}));
  // FC cancels out at the branch and leaves its level.
  EXPECT_EQ(attendre(NiveauxTresorerieChange::dansAgence(db, s1, QStringLiteral("M1"))),
            (QMap<QString, double>{{usd, 51}}));
  const QList<DetenteurAgence> d =
      attendre(NiveauxTresorerieChange::parCaissier(db, s1, QStringLiteral("M1")));
  ASSERT_EQ(d.size(), 2);
  EXPECT_EQ(d[0].libelle(), QStringLiteral("Bob Kasongo"));
  // A holder keeps a currency that has come back to 0, unlike the branch map above, which drops
  // it.
  EXPECT_EQ(d[0].soldes, (QMap<QString, double>{{fc, 0}, {usd, 50}}));
  EXPECT_EQ(d[1].libelle(), QStringLiteral("zoé"));
  ligne(QStringLiteral("a@x.cd"), QString(), s1, usd, entree, 20.25, QStringLiteral("DEPOT"),
        QStringLiteral("0"));
  const QList<DetenteurAgence> d2 =
      attendre(NiveauxTresorerieChange::parCaissier(db, s1, QStringLiteral("M1")));
  ASSERT_EQ(d2.size(), 3);
  EXPECT_EQ(d2[1].libelle(), QStringLiteral("Caissier a@x.cd"));
  EXPECT_EQ(d2[1].soldes, (QMap<QString, double>{{usd, 20.25}}));
  // Spaces alone count as neither an identifier nor a name, so the label falls back to its last
  // resort.
  EXPECT_EQ((DetenteurAgence{QStringLiteral("  "), QStringLiteral(" "), {}}).libelle(),
            QStringLiteral("Caissier non identifié"));
  EXPECT_TRUE(attendre(NiveauxTresorerieChange::parCaissier(db, QStringLiteral("S9"), QStringLiteral("M1")))
                  .isEmpty());
}

TEST_F(ChangeReglagesTest, SumsOverAHundredThousandRowsMatchAnExactCentReference) {
  // Amounts of whole cents, summed in integers beside the database's doubles.
  QMap<QString, qint64> caissier, agence, banque;
  // A fixed seed gives the same amounts on each run, so a failure can be reproduced.
  QRandomGenerator alea(89);
  const QStringList devises{QStringLiteral("USD"), QStringLiteral("FC")};
  // One transaction around the whole loop, so the 100000 inserts are committed once and not row by
  // row.
  DatabaseService::instance().transaction([&](Executor& ex) {
    for (int i = 0; i < 100000; ++i) {
      // The upper bound is excluded: amounts run from 0.01 to 49 999.99.
      const qint64 cents = alea.bounded(1, 5000000);
      const QString devise = devises.at(i % 2);
      const bool sortie = i % 3 == 0;
      const bool annulee = i % 17 == 0;
      const QString holder = i % 5 == 0   ? QStringLiteral("__BANQUE__")
                             : i % 5 == 1 ? QStringLiteral("autre@x.cd")
                                          : QStringLiteral("caisse@x.cd");
      semis(ex).insert(
          QStringLiteral("caisse_change"),
          {{QStringLiteral("iu"), QStringLiteral("CC%1").arg(i)},
           {QStringLiteral("idm"), QStringLiteral("M1")},
           {QStringLiteral("id_suc"), QStringLiteral("S1")},
           {QStringLiteral("caissier_iu"), holder},
           {QStringLiteral("devise"), devise},
           {QStringLiteral("sens"), sortie ? QStringLiteral("sortie") : QStringLiteral("entree")},
           {QStringLiteral("montant"), static_cast<double>(cents) / 100.0},
           {QStringLiteral("status"), annulee ? QStringLiteral("1") : QStringLiteral("0")}});
      // The cancelled row is already in the table but stays out of the reference, so a reader that
      // counted it would be off.
      if (annulee) continue;
      const qint64 signe = sortie ? -cents : cents;
      // Bank rows carry branch S1 as well, so the holder alone decides which total they enter.
      if (holder == QLatin1String("__BANQUE__"))
        banque[devise] += signe;
      else
        agence[devise] += signe;
      // This cashier's rows enter two references, the branch's and the cashier's own.
      if (holder == QLatin1String("caisse@x.cd")) caissier[devise] += signe;
    }
  });
  // soldeDisponible is given nothing but the currency; the firm, the branch and the cashier come
  // from these preferences.
  pref(QStringLiteral("idm"), QStringLiteral("M1"));
  pref(QStringLiteral("idsuc"), QStringLiteral("S1"));
  pref(QStringLiteral("email"), QStringLiteral("caisse@x.cd"));
  const auto niveauBanque = attendre(NiveauxTresorerieChange::enBanque(db, QStringLiteral("M1")));
  const auto niveauAgence =
      attendre(NiveauxTresorerieChange::dansAgence(db, QStringLiteral("S1"), QStringLiteral("M1")));
  for (const QString& d : devises) {
    // Sums of doubles may drift by tiny fractions, so both sides are compared as whole cents,
    // where a single cent too many or too few still fails.
    EXPECT_EQ(montants::centimes(attendre(CaisseChangeService::soldeDisponible(d))), caissier[d])
        << d.toStdString();
    EXPECT_EQ(montants::centimes(niveauBanque.value(d)), banque[d]) << d.toStdString();
    EXPECT_EQ(montants::centimes(niveauAgence.value(d)), agence[d]) << d.toStdString();
  }
}

// Goes through the outcomes of a save in turn: unknown key, incomplete session, wrong role, server
// error, unusable reply, success, no connection. message() is given the same arguments after each
// failure yet ends differently, so it depends on the save just made and has to be read before the
// next one.
TEST_F(ChangeReglagesTest, SavingTellsHowFarTheRuleWent) {
  const QString libelle = QStringLiteral("Blocage sur solde insuffisant");
  EXPECT_FALSE(attendre(ChangeReglages::enregistrer({{QStringLiteral("autre"), QStringLiteral("x")}})));
  EXPECT_EQ(ChangeReglages::message(false, libelle),
            QStringLiteral("Blocage sur solde insuffisant enregistré. Aucun réglage reconnu."));
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("autre"), QStringLiteral("<absent>")),
            QStringLiteral("<absent>"));
  const ChampsFormulaire regle{{QStringLiteral("chg_bloquer_solde"), QStringLiteral("non")}};
  // The save reports false because it did not reach the firm, but the rule is stored on this
  // device all the same, as the check after the message shows.
  EXPECT_FALSE(attendre(ChangeReglages::enregistrer(regle)));
  EXPECT_EQ(
      ChangeReglages::message(false, libelle),
      QStringLiteral("Blocage sur solde insuffisant enregistré. Session incomplète : reconnectez-vous."));
  EXPECT_FALSE(ChangeReglages::bloquerSiSoldeInsuffisant());
  // The session is complete from here on, so the role becomes the next obstacle.
  pref(QStringLiteral("idm"), QStringLiteral("M1"));
  pref(QStringLiteral("id"), QStringLiteral("7"));
  pref(QStringLiteral("role"), QStringLiteral("Caissier"));
  EXPECT_FALSE(attendre(ChangeReglages::enregistrer(regle)));
  EXPECT_EQ(
      ChangeReglages::message(false, libelle),
      QStringLiteral("Blocage sur solde insuffisant enregistré. Enregistré sur ce poste seulement : seul "
                     "l'administrateur applique ces règles à tous les postes."));
  pref(QStringLiteral("role"), QStringLiteral("ADMIN"));
  serveurEssai().setComportement(ChangeReglages::kChemin, {0, 503, QByteArrayLiteral("{}")});
  EXPECT_FALSE(attendre(ChangeReglages::enregistrer(regle)));
  EXPECT_EQ(ChangeReglages::message(false, libelle),
            QStringLiteral("Blocage sur solde insuffisant enregistré. Le serveur a répondu 503."));
  // An HTTP 200 is not enough: a body whose status is "error" still counts as a failure.
  serveurEssai().setComportement(ChangeReglages::kChemin, {0, 200, QByteArrayLiteral(R"({"status":"error"})"),
                                                           QByteArrayLiteral("application/json")});
  EXPECT_FALSE(attendre(ChangeReglages::enregistrer(regle)));
  EXPECT_EQ(ChangeReglages::message(false, libelle),
            QStringLiteral("Blocage sur solde insuffisant enregistré. Réponse inattendue du serveur."));
  // The forced replies have to be cleared before the real endpoint can accept the rule.
  serveurEssai().effacerComportements();
  EXPECT_TRUE(attendre(ChangeReglages::enregistrer(regle)));
  EXPECT_EQ(
      ChangeReglages::message(true, libelle),
      QStringLiteral("Blocage sur solde insuffisant enregistré pour toute l'entreprise. Les autres postes "
                     "l'appliqueront dans la minute."));
  // Stopping the server comes last, since the steps above need it to answer.
  serveurEssai().arreter();
  EXPECT_FALSE(attendre(ChangeReglages::enregistrer(regle)));
  EXPECT_EQ(
      ChangeReglages::message(false, libelle),
      QStringLiteral("Blocage sur solde insuffisant enregistré. Enregistré sur ce poste. Les autres postes "
                     "l'auront dès que la connexion revient."));
}

TEST_F(ChangeReglagesTest, SignInBringsTheAdministratorsRulesToAnotherDevice) {
  // Connects the sector's parts to the application before the sign-in that has to bring the rules
  // over.
  raccorderChange();
  // The server picks the firm's number when the account is created; it is read back because the
  // rules inserted next are stored under it.
  const qint64 idm = serveurEssai().avecBase([](ConnexionSqlite& base) {
    UtilisateurEssai u;
    u.email = QStringLiteral("chef@change.cd");
    u.motDePasse = QStringLiteral("pw");
    u.entreprise = QStringLiteral("Change Essai");
    u.secteur = QStringLiteral("CHANGE ET MOBILE MONEY");
    utilisateurs_essai::creerUtilisateur(base, u);
    return base.rawQuery(QStringLiteral("SELECT idm FROM utilisateurs"))
        .first()
        .value(QStringLiteral("idm"))
        .toLongLong();
  });
  // Works whether or not the table is there already. The primary key on firm and key is what lets
  // a later write replace a rule.
  serveurEssai().avecBase([idm](ConnexionSqlite& base) {
    semis(base).execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS change_reglages_essai (idm TEXT NOT NULL, cle TEXT NOT "
                       "NULL, valeur TEXT, PRIMARY KEY (idm, cle))"));
    const struct {
      const char *cle, *valeur;
    } regles[] = {{"chg_devise_locale", "CDF"},
                  {"chg_bloquer_solde", "non"},
                  {"chg_capital_exige", "  "},
                  {"autre_cle", "oui"}};
    for (const auto& r : regles)
      base.rawUpdate(QStringLiteral("INSERT INTO change_reglages_essai (idm, cle, valeur) VALUES (?, ?, ?)"),
                     {QString::number(idm), QString::fromUtf8(r.cle), QString::fromUtf8(r.valeur)});
  });
  // The device's own choice, set before signing in, against which the server's blank value for the
  // same key is tested.
  pref(QStringLiteral("chg_capital_exige"), QStringLiteral("oui"));
  RetoursConnexion retours;
  int reussites = 0;
  // The success callback is the one that is counted; the other three are set to do nothing.
  retours.chargement = [](bool) {};
  retours.barre = [](const QString&, int) {};
  retours.toast = [](const QString&) {};
  retours.reussite = [&reussites] { ++reussites; };
  attendre(ConnexionService::connecterEtAttendre(QStringLiteral("chef@change.cd"), QStringLiteral("pw"),
                                                 VarianteLogin::Portrait, retours));
  EXPECT_EQ(reussites, 1);
  EXPECT_EQ(ChangeReglages::deviseLocale(), QStringLiteral("CDF"));
  EXPECT_FALSE(ChangeReglages::bloquerSiSoldeInsuffisant());
  // A blank value leaves the device's own rule; an unknown key is not kept.
  EXPECT_TRUE(ChangeReglages::capitalExige());
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("autre_cle"), QStringLiteral("<absent>")),
            QStringLiteral("<absent>"));

  // A rule the administrator changes afterwards on another device reaches this signed-in one with its
  // next reception, without signing in again.
  serveurEssai().avecBase([idm](ConnexionSqlite& base) {
    // Replaces the "non" inserted earlier, because the firm and the key are the same.
    base.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO change_reglages_essai (idm, cle, valeur) VALUES (?, "
                       "'chg_bloquer_solde', 'oui')"),
        {QString::number(idm)});
  });
  // Changing the server's table alone alters nothing here, so the "true" two lines down can be
  // credited to the pull.
  EXPECT_FALSE(ChangeReglages::bloquerSiSoldeInsuffisant());
  attendre(RefsPullService::instance().pull(true));
  EXPECT_TRUE(ChangeReglages::bloquerSiSoldeInsuffisant());
  EXPECT_EQ(ChangeReglages::deviseLocale(), QStringLiteral("CDF"));
}

}  // namespace

}  // namespace testChangeReglages
