/*
 * Exercises the expense service without its screens: reading amounts, periods and filters,
 * listing, saving, printing, uploading in slices, and paying from a till or a treasury account.
 * Saves go to the local table or, with the online preference, to the test server, and their
 * outcome is a value that carries its kind and its message. The later fixtures add a till with 100
 * USD and an account with 50 USD, first locally and then on the server. Their tests check that an
 * expense and the movement that pays for it are written together, reversed together, and not
 * repeated when an answer is lost.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

#include "core/operation_unique.h"
#include "depenses/bon_caisse.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_service.h"
#include "depenses/sources_fonds.h"
#include "depenses_fixture.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/raccordement_change.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "tresorerie/tresorerie_service.h"

namespace ds = depensesService;

namespace {

class DepensesServiceTest : public DepensesTest {
 protected:
  // Runs the save to its end. A refusal or an error comes back as a value and not as an exception,
  // so the tests read its nature and message. An empty compte means that no treasury account pays.
  static IssueDepense sauver(const Row& r, const QString& compte = {}) {
    return attendre(ds::_saveDepense(r, compte));
  }
  static void inserer(int n, const QString& prefixe) {
    // One transaction covers all the rows, which keeps the seeding of a thousand of them quick.
    // Amounts start at 1, so no row has a zero amount.
    base().transaction([&](Executor& ex) {
      for (int i = 0; i < n; ++i)
        semis(ex).insert(QStringLiteral("depenses"), depense(prefixe + QString::number(i), i + 1));
    });
  }
};

TEST_F(DepensesServiceTest, AmountsAreReadWithACommaAndRefusedWhenUnreadable) {
  // "1 234,50" drops its space and reads the comma as a decimal mark. "1.234,5" mixes both marks
  // and is refused instead of guessed. Zero, negative amounts and 0,001, which is less than a
  // cent, are refused too.
  const struct {
    const char* texte;
    std::optional<double> attendu;
  } cas[] = {{"12", 12.0},        {" 1234.5 ", 1234.5},   {"1 234,50", 1234.5},      {"0,75", 0.75},
             {"", std::nullopt},  {"abc", std::nullopt},  {"1.234,5", std::nullopt}, {"-5", std::nullopt},
             {"0", std::nullopt}, {"0,001", std::nullopt}};
  for (const auto& c : cas) {
    const auto lu = ds::lireMontant(QString::fromUtf8(c.texte));
    EXPECT_EQ(lu.valeur, c.attendu) << c.texte;
    // A refusal always says why, naming the field.
    if (!c.attendu) {
      EXPECT_TRUE(lu.refus.startsWith(QStringLiteral("Montant"))) << c.texte << " " << lu.refus.toStdString();
    }
  }
}

TEST_F(DepensesServiceTest, QuickPeriodsEndTodayAndTheWeekStartsOnMonday) {
  const struct {
    QDate jour;
    const char* cle;
    QDate debut;
  } cas[] = {{QDate(2024, 3, 18), "week", QDate(2024, 3, 18)},  // a Monday: today alone
             {QDate(2024, 3, 24), "week", QDate(2024, 3, 18)},  // a Sunday: six days before
             {QDate(2024, 3, 1), "month", QDate(2024, 3, 1)},   // the 1st: that single day
             {QDate(2024, 3, 20), "year", QDate(2024, 1, 1)},
             {QDate(2024, 3, 20), "today", QDate(2024, 3, 20)}};
  for (const auto& c : cas) {
    // The day is passed in and not read from the clock, so one test can cover a Monday, a Sunday
    // and the first of a month. The end of the period is that same day in each case.
    const auto p = ds::periodeRapide(QString::fromLatin1(c.cle), c.jour);
    EXPECT_EQ(p.first, c.debut) << c.cle;
    EXPECT_EQ(p.second, c.jour) << c.cle;
  }
}

TEST_F(DepensesServiceTest, VoucherNumbersCarryTheClockAndARandomTail) {
  const QString a = depenseLigne::numeroBon(), b = depenseLigne::numeroBon();
  EXPECT_TRUE(a.startsWith(QStringLiteral("20240320110000")));
  // Fourteen digits for date and time plus a tail of four make 18. Both numbers are made in the
  // same second of the fixture's clock, so the tail is what tells them apart.
  EXPECT_EQ(a.size(), 18);
  EXPECT_NE(a, b);
}

TEST_F(DepensesServiceTest, LocalListFiltersBranchPeriodStatusAndFollowsTheBusinessDay) {
  semis().insert(QStringLiteral("depenses"), depense(QStringLiteral("A"), 1, QStringLiteral("2024-03-02")));
  semis().insert(QStringLiteral("depenses"),
                 depense(QStringLiteral("B"), 2, QStringLiteral("2024-03-05"), QStringLiteral("S2")));
  semis().insert(QStringLiteral("depenses"), depense(QStringLiteral("C"), 3, QStringLiteral("2024-02-28")));
  Row annulee = depense(QStringLiteral("D"), 4, QStringLiteral("2024-03-03"));
  annulee.insert(QStringLiteral("status"), QStringLiteral("1"));
  semis().insert(QStringLiteral("depenses"), annulee);
  // C is dated 28 February but belongs to the business day of 1 March. It is outside the period by
  // its date and inside it by its journee.
  semis().execute(QStringLiteral("UPDATE depenses SET journee = '2024-03-01' WHERE iu = 'C'"));
  const auto ius = [](const Rows& r) {
    QStringList l;
    for (const Row& x : r) l << x.value(QStringLiteral("iu")).toString();
    return l;
  };
  const QDate d(2024, 3, 1), f(2024, 3, 20);
  // One row remains out of four: B is in another branch, C is dated before the period, and D is
  // cancelled.
  EXPECT_EQ(ius(attendre(ds::fetchDepenses(QStringLiteral("S1"), d, f))), QStringList{QStringLiteral("A")});
  EXPECT_EQ(ius(attendre(ds::fetchDepenses(QString(), d, f))),
            (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
  // With the business day switched on, the filter follows journee, and C enters the list without
  // any change to its row. In both of these two-row lists the row inserted later comes first.
  pref("jc_actif", QStringLiteral("oui"));
  EXPECT_EQ(ius(attendre(ds::fetchDepenses(QStringLiteral("S1"), d, f))),
            (QStringList{QStringLiteral("C"), QStringLiteral("A")}));

  // An administrator who chooses nothing gets an empty filter, meaning every branch, while another
  // role falls back to its own branch. A branch given explicitly is used as it is, even for a
  // cashier.
  ContexteDepenses ctx;
  ctx.idsuc = QStringLiteral("S1");
  ctx.role = QStringLiteral("Admin");
  EXPECT_EQ(ds::filtreSuccursale(ctx, {}), QString());
  ctx.role = QStringLiteral("Caissier");
  EXPECT_EQ(ds::filtreSuccursale(ctx, {}), QStringLiteral("S1"));
  EXPECT_EQ(ds::filtreSuccursale(ctx, QStringLiteral("S2")), QStringLiteral("S2"));
}

TEST_F(DepensesServiceTest, OnlineListReadsTextAmountsAndIdsAndRefusesAFailure) {
  enLigne(true);
  Row r = depense(QStringLiteral("W1"), 1234.5);
  ASSERT_TRUE(sauver(r).ok());
  const Rows l = attendre(ds::fetchDepenses(QStringLiteral("S1"), QDate(2024, 3, 1), QDate(2024, 3, 20)));
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l.first().value(QStringLiteral("montant")).typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(l.first().value(QStringLiteral("montant")).toDouble(), 1234.5);
  // The server's id of the row, which the cancellation names.
  EXPECT_NE(l.first().value(QStringLiteral("id")).toLongLong(), 0);
  ComportementEssai c;
  c.statut = 500;
  serveurEssai().setComportement(ds::kChemin, c);
  // A failed load must raise an error. An empty list would look like a period without expenses.
  try {
    attendre(ds::fetchDepenses(QStringLiteral("S1"), QDate(2024, 3, 1), QDate(2024, 3, 20)));
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(texteErreur(e), QStringLiteral("Erreur chargement distant"));
  }
}

TEST_F(DepensesServiceTest, OnlineSavePostsEveryFieldAsTextAndShowsEachFailure) {
  enLigne(true);
  Row r = depense(QStringLiteral("W2"), 12);
  const IssueDepense ok = sauver(r);
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.message, QStringLiteral("Dépense enregistrée sur le serveur"));
  const Rows recus = depenses_essai::depenses(serveurEssai());
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus.first().value(QStringLiteral("champs")).toMap().value(QStringLiteral("montant")).toDouble(),
            12.0);
  // Online, the server holds the expense and the local table stays empty.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses")), 0);

  // Four ways to fail: a refusal inside a 200 answer, a 500, a 200 that is not JSON, and no
  // answer. A 200 status alone is therefore not enough to report a success.
  const struct {
    int statut;
    QByteArray corps;
    bool pendu;  // the server never answers
  } pannes[] = {{200, R"({"status":"error","message":"Quota atteint"})", false},
                {500, "panne", false},
                {200, "<html>pas du json</html>", false},
                {0, {}, true}};
  for (const auto& p : pannes) {
    // Declared outside the condition so that it lives until the save has returned. Created inside
    // the if, it would be destroyed before the request is sent.
    std::optional<DelaiDepasse> pendu;
    if (p.pendu) pendu.emplace(serveurEssai());
    ComportementEssai c;
    c.statut = p.statut;
    c.corps = p.corps;
    c.typeContenu = "application/json";
    serveurEssai().setComportement(ds::kChemin, pendu ? pendu->comportement() : c);
    const IssueDepense e = sauver(depense(QStringLiteral("W3"), 5));
    EXPECT_EQ(e.nature, IssueDepense::Nature::Erreur) << p.statut;
    EXPECT_TRUE(e.message.startsWith(QStringLiteral("Erreur lors de la synchronisation : ")))
        << e.message.toStdString();
    // When the server gives a reason in its JSON, that reason ends the message shown to the user.
    if (p.statut == 200 && p.corps.startsWith('{')) {
      EXPECT_TRUE(e.message.endsWith(QStringLiteral("Quota atteint")));
    }
  }
  serveurEssai().effacerComportements();
  // The one row is W2, saved before the failures. None of the four attempts for W3 left anything
  // behind.
  EXPECT_EQ(depenses_essai::depenses(serveurEssai()).size(), 1);
}

TEST_F(DepensesServiceTest, LocalSaveWritesTheRowAndTheVoucherReachesTheSpool) {
  auto spool = SpoolImpression::installer();
  Row r = depense(QStringLiteral("B9"), 1234.5);
  r.insert(QStringLiteral("num_bordereau"), QStringLiteral("DEP-77"));
  ASSERT_TRUE(sauver(r).ok());
  const auto lue = ds::lireParIu(QStringLiteral("B9"));
  ASSERT_TRUE(lue.has_value());
  EXPECT_EQ(lue->value(QStringLiteral("num_bordereau")), QStringLiteral("DEP-77"));
  // A locally saved row starts at 'no', which means it still has to be uploaded.
  EXPECT_EQ(lue->value(QStringLiteral("etat")), QStringLiteral("no"));
  EXPECT_EQ(lue->value(QStringLiteral("journee")), QStringLiteral("2024-03-20"));
  EXPECT_TRUE(ds::numeroExiste(QStringLiteral("B9")));

  // The voucher is printed from the row read back from the table, so it reflects what was stored
  // and not what was submitted.
  EXPECT_TRUE(attendre(bonCaisse::_printBonDeSortie(*lue)));
  ASSERT_EQ(spool->dialogues.size(), 1u);
  const QString t = textePdf(spool->dialogues.front().pdf);
  for (const char* attendu :
       {"Goma centre", "BON DE SORTIE", "N°: B9", "Date: 2024-03-20", "Carburant groupe", "Station Kivu",
        "Caissier(ère):", "1 234,50 USD", "Signature Bénéficiaire", "Signature Caissier"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  // Without a currency the amount stands alone; a long reason stops after two lines.
  Row sans = *lue;
  sans.remove(QStringLiteral("devise"));
  // The phrase is repeated twelve times, so finding fewer than twelve in the PDF shows that the
  // text was cut.
  sans.insert(QStringLiteral("motif"),
              QString(QStringLiteral("Réparation du groupe électrogène ")).repeated(12));
  const BonCaisse b = bonCaisse::_buildBonDeSortieContent(sans);
  // The space belongs to the currency: without one, the amount must not end with a blank.
  EXPECT_FALSE(b.montant.endsWith(QLatin1Char(' ')));
  const QString court = textePdf(bonCaisse::produire(b));
  EXPECT_LT(court.count(QStringLiteral("groupe électrogène")), 12);
}

TEST_F(DepensesServiceTest, UploadSendsSlicesOf500AndMarksOnlyAfterTheLast) {
  // 1001 is two full slices and one row over, which tests the boundary and a last slice of a
  // single row.
  inserer(1001, QStringLiteral("U"));
  const ResultatEnvoiManuel r = attendre(ds::envoiDepenses());
  EXPECT_TRUE(r.envoye());
  const auto posts = serveurEssai().requetesRecues(ds::kCheminEnvoi);
  ASSERT_EQ(posts.size(), 3);
  QList<int> tailles;
  for (const auto& p : posts) {
    // Each post carries its slice as a JSON array in the depenses field, with the branch beside
    // it.
    tailles << QJsonDocument::fromJson(p.valeur(QStringLiteral("depenses")).toUtf8()).array().size();
    EXPECT_EQ(p.valeur(QStringLiteral("idsuc")), QStringLiteral("S1"));
  }
  EXPECT_EQ(tailles, (QList<int>{500, 500, 1}));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE etat = 'ok'")), 1001);
  // Nothing waiting: nothing posted.
  serveurEssai().oublierRequetes();
  // All rows are at 'ok' by now, so the upload ends before it makes any request.
  EXPECT_EQ(attendre(ds::envoiDepenses()).issue, ResultatEnvoiManuel::Issue::Rien);
  EXPECT_TRUE(serveurEssai().requetesRecues(ds::kCheminEnvoi).isEmpty());
}

TEST_F(DepensesServiceTest, ARefusedSliceMarksNoneAndARowCancelledMeanwhileStaysToSend) {
  inserer(1001, QStringLiteral("R"));
  // The second slice is refused after the first 500 rows were accepted, yet no row is marked. All
  // of them stay at 'no' and will be sent again, so the server has to cope with receiving the same
  // row twice.
  depenses_essai::refuserEnvoi(serveurEssai(), 2);
  EXPECT_EQ(attendre(ds::envoiDepenses()).issue, ResultatEnvoiManuel::Issue::Refuse);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE etat = 'ok'")), 0);
  depenses_essai::refuserEnvoi(serveurEssai(), 0);

  // The edit is made once the first slice has reached the server.
  ComportementEssai lent;
  // The delayed first answer leaves time to cancel a row while the upload is still running.
  lent.delaiMs = 1500;
  lent.fois = 1;
  serveurEssai().setComportement(ds::kCheminEnvoi, lent);
  serveurEssai().oublierRequetes();
  // The upload is started without waiting for it, because the cancellation has to happen in the
  // middle.
  auto envoi = ds::envoiDepenses();
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(ds::kCheminEnvoi).isEmpty(); }, 30000));
  const qint64 id = valeur(QStringLiteral("SELECT id FROM depenses WHERE iu = 'R7'")).toLongLong();
  // R7 is cancelled between being sent and being marked. Marking it 'ok' would leave the server
  // with the uncancelled version, so it must stay at 'no' for the next upload while the other 1000
  // are marked.
  attendre(ds::changeDepenseStatus(id, {}));
  EXPECT_TRUE(attendre(std::move(envoi)).envoye());
  EXPECT_EQ(valeur(QStringLiteral("SELECT etat FROM depenses WHERE iu = 'R7'")), QStringLiteral("no"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE etat = 'ok'")), 1000);
  const Row c =
      base()
          .rawQuery(QStringLiteral("SELECT status, delete_user, delete_time FROM depenses WHERE id = ?"),
                    {id})
          .value(0);
  EXPECT_EQ(c.value(QStringLiteral("status")), QStringLiteral("1"));
  EXPECT_EQ(c.value(QStringLiteral("delete_user")), QStringLiteral("Awa"));
  // The time of cancellation comes from the fixture's clock, written as date, "à" and hour.
  EXPECT_EQ(c.value(QStringLiteral("delete_time")), QStringLiteral("2024-03-20 à 11:00"));
}

// The exchange sector: a till with 100 USD and a treasury account "Banque (Coffre)" with 50 USD.
class SourcesFondsTest : public DepensesServiceTest {
 protected:
  void SetUp() override {
    DepensesServiceTest::SetUp();
    // A failed ASSERT in the parent's SetUp ends that function but not this one, so the check
    // keeps the seeding from running on a half-prepared base.
    if (HasFatalFailure()) return;
    raccorderChange();
    reglerPreferences({QStringLiteral("secteur=") + SourcesFonds::kSecteur, "gestion_solde_caisse=oui",
                       "solde_conditionne_sortie=oui"});
    // A till has no stored balance to set: what it holds follows from its movements, so an
    // 'entree' of 100 gives it 100 USD.
    semis(base()).insert(QStringLiteral("caisse_change"),
                         {{QStringLiteral("iu"), QStringLiteral("CC0")},
                          {QStringLiteral("idm"), QStringLiteral("M1")},
                          {QStringLiteral("id_suc"), QStringLiteral("S1")},
                          {QStringLiteral("caissier_iu"), QStringLiteral("caisse@exemple.cd")},
                          {QStringLiteral("devise"), QStringLiteral("USD")},
                          {QStringLiteral("sens"), QStringLiteral("entree")},
                          {QStringLiteral("montant"), 100.0},
                          {QStringLiteral("status"), QStringLiteral("0")}});
    // The id returned for the new account is kept, because the tests pay from an account by this
    // id and use its label as the payment mode.
    compte = attendre(TresorerieService::enregistrerCompte({}, QStringLiteral("Banque"), {},
                                                           QStringLiteral("Coffre"), {}, {}, {}, {}, {}, {}));
    attendre(TresorerieService::apport(compte, QStringLiteral("2024-03-20"), QStringLiteral("USD"), {}, 50));
  }
  QString compte;
  // Both balances are asked for again at each call, so they reflect the movements written since
  // the previous one.
  static double caisse() { return attendre(CaisseChangeService::soldeDisponible(QStringLiteral("USD"))); }
  double banque() const { return attendre(TresorerieService::disponible(compte, QStringLiteral("USD"))); }
};

TEST_F(SourcesFondsTest, SourcesShowTheirBalancesAndARepeatedNameStaysDistinct) {
  // Two devices may each have named an account alike before they synchronised.
  const QString autre = QStringLiteral("CT-B2");
  base().execute(
      QStringLiteral("INSERT INTO comptes_tresorerie (iu, nom, genre, idm, status) VALUES (?, 'Banque', "
                     "'Coffre', 'M1', '0')"),
      {autre});
  SourcesFonds s;
  ASSERT_TRUE(attendre(s.charger()));
  EXPECT_EQ(s.modes(), (QStringList{SourcesFonds::kEspeces, QStringLiteral("Banque (Coffre)"),
                                    QStringLiteral("Banque (Coffre) (2)")}));
  // Which of the two accounts gets the plain label and which gets "(2)" is not fixed. The check
  // therefore finds our own account first and expects the other label to lead to the second one.
  EXPECT_EQ(s.compteDe(s.modes().at(1)) == compte ? s.compteDe(s.modes().at(2)) : s.compteDe(s.modes().at(1)),
            autre);
  EXPECT_NE(s.compteDe(s.modes().at(1)), s.compteDe(s.modes().at(2)));
  // The currency is matched without regard to case, so "usd" finds the USD balance.
  EXPECT_EQ(s._soldeSourceTexte(SourcesFonds::kEspeces, QStringLiteral("usd")),
            QStringLiteral("Disponible : 100\u00a0USD"));
  // A currency the till has no balance in gives an empty text, not an available amount of 0.
  EXPECT_EQ(s._soldeSourceTexte(SourcesFonds::kEspeces, QStringLiteral("EURO")), QString());
  const QString libelleBanque = s.compteDe(s.modes().at(1)) == compte ? s.modes().at(1) : s.modes().at(2);
  EXPECT_EQ(s._soldeSourceTexte(libelleBanque, QStringLiteral("USD")),
            QStringLiteral("Disponible : 50\u00a0USD"));
  pref("secteur", QStringLiteral("COMMERCE"));
  // Outside the exchange sector charger answers false and also drops the balances loaded before,
  // so the same question now gives an empty text.
  EXPECT_FALSE(attendre(s.charger()));
  EXPECT_EQ(s._soldeSourceTexte(SourcesFonds::kEspeces, QStringLiteral("USD")), QString());
}

TEST_F(SourcesFondsTest, BothRefusalsRecordNothing) {
  // 150 exceeds the till's 100. The till and the account have different refusal messages, and the
  // second one names the account.
  Row r = depense(QStringLiteral("X1"), 150);
  r.insert(QStringLiteral("mode_paiement"), SourcesFonds::kEspeces);
  const IssueDepense caisseRefus = sauver(r);
  EXPECT_EQ(caisseRefus.nature, IssueDepense::Nature::Refusee);
  EXPECT_EQ(caisseRefus.message, QStringLiteral("Fonds insuffisants : disponible 100\u00a0USD"));
  // Compared in whole cents: a cent above the balance is refused, less than half a cent is not.
  r.insert(QStringLiteral("montant"), 50.01);
  r.insert(QStringLiteral("mode_paiement"), QStringLiteral("Banque (Coffre)"));
  const IssueDepense banqueRefus = sauver(r, compte);
  EXPECT_EQ(banqueRefus.nature, IssueDepense::Nature::Refusee);
  EXPECT_EQ(banqueRefus.message,
            QStringLiteral("Banque (Coffre) ne dispose que de 50\u00a0USD. Dépense non enregistrée."));
  EXPECT_EQ(banqueRefus.dureeMs, 6000);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses")), 0);
  // 50.004 rounds to 5000 cents, exactly the balance, so the save goes through.
  r.insert(QStringLiteral("montant"), 50.004);
  EXPECT_TRUE(sauver(r, compte).ok());
}

TEST_F(SourcesFondsTest, EachSourceIsDebitedByTheExpenseIuAndACancellationReversesBoth) {
  Row r1 = depense(QStringLiteral("X2"), 30);
  r1.insert(QStringLiteral("mode_paiement"), SourcesFonds::kEspeces);
  ASSERT_TRUE(sauver(r1).ok());
  Row r2 = depense(QStringLiteral("X3"), 20);
  r2.insert(QStringLiteral("mode_paiement"), QStringLiteral("Banque (Coffre)"));
  ASSERT_TRUE(sauver(r2, compte).ok());
  // 100 less 30 leaves 70 in the till, and 50 less 20 leaves 30 in the account. Each expense
  // touches its own source and not the other.
  EXPECT_DOUBLE_EQ(caisse(), 70);
  EXPECT_DOUBLE_EQ(banque(), 30);
  // The movement carries the iu of the expense in its reference, which ties the two together
  // across tables.
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM caisse_change WHERE reference = 'X2' AND sens = 'sortie' "
                            "AND type = 'DEPENSE' AND libelle = 'Dépense Carburant groupe'")),
      1);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM mouvements_tresorerie WHERE reference = 'X3' AND "
                                  "sens = 'sortie' AND type = 'DEPENSE'")),
            1);
  for (const char* iu : {"X2", "X3"}) {
    const qint64 id =
        valeur(QStringLiteral("SELECT id FROM depenses WHERE iu = ?"), {QString::fromLatin1(iu)})
            .toLongLong();
    // The cancellation receives just the id of the row, so the source to refund has to be found
    // from what was stored when the expense was saved.
    attendre(ds::changeDepenseStatus(id, {}));
  }
  EXPECT_DOUBLE_EQ(caisse(), 100);
  EXPECT_DOUBLE_EQ(banque(), 50);
}

TEST_F(SourcesFondsTest, AFailedMovementLeavesNoExpense) {
  // The trigger makes every later insert into the till's table fail, after SetUp has written the
  // opening amount. The expense and its movement must share one transaction for the final count to
  // be 0.
  semis(base()).execute(
      QStringLiteral("CREATE TRIGGER panne_cc BEFORE INSERT ON caisse_change BEGIN "
                     "SELECT RAISE(ABORT, 'disque plein'); END"));
  Row r = depense(QStringLiteral("X4"), 10);
  r.insert(QStringLiteral("mode_paiement"), SourcesFonds::kEspeces);
  const IssueDepense e = sauver(r);
  EXPECT_EQ(e.nature, IssueDepense::Nature::Erreur);
  // The database's own reason reaches the user inside the message.
  EXPECT_TRUE(e.message.contains(QStringLiteral("disque plein"))) << e.message.toStdString();
  // An amount of 0 from an account is refused by the ledger: no expense either.
  Row zero = depense(QStringLiteral("X5"), 0);
  zero.insert(QStringLiteral("mode_paiement"), QStringLiteral("Banque (Coffre)"));
  EXPECT_EQ(sauver(zero, compte).message,
            QStringLiteral("Erreur lors de la synchronisation : Montant invalide"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses")), 0);
}

// The same sector online: the till's 100 USD and the account's 50 USD are on the server.
class SourcesFondsEnLigneTest : public DepensesServiceTest {
 protected:
  void SetUp() override {
    DepensesServiceTest::SetUp();
    if (HasFatalFailure()) return;
    raccorderChange();
    // The online setting comes before the account is created, so the account and its 50 USD are
    // written on the server and not locally.
    reglerPreferences({QStringLiteral("secteur=") + SourcesFonds::kSecteur, "gestion_solde_caisse=oui",
                       "solde_conditionne_sortie=oui", "internet_only=oui"});
    // The till's opening amount is put straight into the server's database, in the table from
    // which the test server counts its till.
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute(
          QStringLiteral("INSERT INTO depenses_caisse_essai (idm, id_suc, caissier_iu, iu, devise, sens, "
                         "montant, type, status) VALUES ('M1', 'S1', 'caisse@exemple.cd', 'CC0', 'USD', "
                         "'entree', 100, 'INITIAL', '0')"));
    });
    compte = attendre(TresorerieService::enregistrerCompte({}, QStringLiteral("Banque"), {},
                                                           QStringLiteral("Coffre"), {}, {}, {}, {}, {}, {}));
    attendre(TresorerieService::apport(compte, QStringLiteral("2024-03-20"), QStringLiteral("USD"), {}, 50));
  }
  QString compte;
  // Live expenses on the server and what the till and the account hold there.
  QString etat() {
    const int n = serveurEssai().avecBase([](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = 'depenses' AND "
                                   "json_extract(donnees, '$.status') = '0'"))
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
    });
    return QStringLiteral("dépenses %1, caisse %2, banque %3")
        .arg(n)
        .arg(attendre(CaisseChangeService::soldeDisponible(QStringLiteral("USD"))))
        .arg(attendre(TresorerieService::disponible(compte, QStringLiteral("USD"))));
  }
  // Takes the server back to its opening balances between cases, since every case starts from the
  // same figures.
  void viderServeur() {
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute(QStringLiteral("DELETE FROM auto_sync_lignes WHERE tbl = 'depenses'"));
      // A till's or an account's movement written online is a pushed row, its exit a draw the firm holds.
      const QString depenses = QStringLiteral(
          "FROM auto_sync_lignes WHERE tbl IN ('caisse_change', 'mouvements_tresorerie') "
          "AND json_extract(donnees, '$.type') = 'DEPENSE'");
      // This must run before the movements are deleted: the subquery reads their iu from
      // auto_sync_lignes. In the opposite order it would find none, and the draws would go on
      // reducing what is available.
      b.execute(QStringLiteral("DELETE FROM plafonds_lignes WHERE role = 'T' AND iu IN (SELECT iu ") +
                depenses + QLatin1Char(')'));
      b.execute(QStringLiteral("DELETE ") + depenses);
      // The server's memory of operations goes too, so that a number used again in the next case,
      // such as X9, is taken as a new request.
      semis(b).execute(QStringLiteral("DROP TABLE IF EXISTS operations_uniques"));
    });
  }
  static Row payee(const QString& iu, double montant, const QString& mode) {
    Row r = depense(iu, montant);
    r.insert(QStringLiteral("mode_paiement"), mode);
    return r;
  }
  // Throws what the screen would show.
  static void sauverOuLever(const Row& r, const QString& compte = {}) {
    const IssueDepense i = sauver(r, compte);
    if (!i.ok()) throw ErreurMeruva(i.message);
  }
  void annuler(const char* iu) {
    // Online, the cancellation names the server's id of the row, so it is looked up there from the
    // iu. The row passed along carries both.
    const qint64 id = serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return lignes_poussees_essai::idEnLigneDe(b, QStringLiteral("depenses_essai"), QStringLiteral("M1"),
                                                QString::fromLatin1(iu))
          .value_or(0);
    });
    attendre(ds::changeDepenseStatus(id, {{{QStringLiteral("id"), id}, {QStringLiteral("iu"), iu}}}));
  }
};

// An expense and its debit are one call, and so are its cancellation and the reversals: the first write
// losing its answer (done by the server or not, once or on every try) leaves all of it or none, and the
// retry does it once.
TEST_F(SourcesFondsEnLigneTest, UneReponsePerdueNeLaisseRienDeMoitieNiDeuxFois) {
  struct Flux {
    const char* nom;
    QStringList ecritures;  // the flow's first post before it was one call, and the call
    std::function<void()> preparer, faire;
    // entier is the state once the flow has been done in full, rien the state before it. For a
    // cancellation, rien is therefore the paid expense still in force, with its source debited.
    QString entier, rien;
  };
  // A save from a new sheet comes under a new voucher number; asked again from the same sheet after a
  // failure, under the same one.
  int feuille = 0;
  // Every call gives a new number, so repeating one of these flows imitates a cashier who fills in
  // a fresh sheet. It must still end with one expense, which means the number alone cannot be what
  // identifies the request. The flow with the fixed X9 covers the retry from the same sheet.
  const auto numero = [&] { return QStringLiteral("X%1").arg(++feuille); };
  const QList<Flux> flux{
      {"dépense payée par la caisse",
       {"add_depense", "operation"},
       [] {},
       [&] { sauverOuLever(payee(numero(), 30, SourcesFonds::kEspeces)); },
       "dépenses 1, caisse 70, banque 50",
       "dépenses 0, caisse 100, banque 50"},
      {"dépense payée par la caisse, de la même feuille",
       {"add_depense", "operation"},
       [] {},
       [&] { sauverOuLever(payee("X9", 30, SourcesFonds::kEspeces)); },
       "dépenses 1, caisse 70, banque 50",
       "dépenses 0, caisse 100, banque 50"},
      {"dépense payée par un compte",
       {"add_depense", "operation"},
       [] {},
       [&] { sauverOuLever(payee(numero(), 20, QStringLiteral("Banque (Coffre)")), compte); },
       "dépenses 1, caisse 100, banque 30",
       "dépenses 0, caisse 100, banque 50"},
      {"annulation d'une dépense de la caisse",
       {"update_status", "operation"},
       [] { sauverOuLever(payee("X3", 30, SourcesFonds::kEspeces)); },
       [this] { annuler("X3"); },
       "dépenses 0, caisse 100, banque 50",
       "dépenses 1, caisse 70, banque 50"},
      {"annulation d'une dépense d'un compte",
       {"update_status", "operation"},
       [this] { sauverOuLever(payee("X4", 20, QStringLiteral("Banque (Coffre)")), compte); },
       [this] { annuler("X4"); },
       "dépenses 0, caisse 100, banque 50",
       "dépenses 1, caisse 100, banque 30"},
  };
  const QList<CoupureReponse> coupures = coupuresReponse();
  for (const Flux& f : flux) {
    for (const auto& c : coupures) {
      SCOPED_TRACE(std::string(f.nom) + " / " + c.nom);
      viderServeur();
      f.preparer();
      // A wrong starting state would make the later comparisons meaningless, so the test stops
      // here.
      ASSERT_EQ(etat(), f.rien);
      perdreReponses(f.ecritures, c.perdues, c.faite);
      // One lost answer is made good by the device's own repeat and goes unnoticed. With more than
      // one, the caller must get an error saying that no answer came, and not a success.
      if (c.perdues > 1) {
        try {
          f.faire();
          ADD_FAILURE() << "a lost answer taken for a success";
        } catch (const ErreurMeruva& e) {
          EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(operationUnique::kSansReponse)))
              << e.message().toStdString();
        }
        // The server is reachable again before its state is read, because reading the balances
        // also goes through it.
        serveurEssai().effacerComportements();
        // If the server did the work, all of it is there, and if not, none of it. Either way the
        // expense and its source agree.
        EXPECT_EQ(etat(), c.faite ? f.entier : f.rien);
      }
      // Asked again, by the device itself after one lost answer, else by the cashier.
      EXPECT_NO_THROW(f.faire());
      serveurEssai().effacerComportements();
      // Doing the work twice would show in the figures: a till expense of 30 debited twice would
      // leave 40 instead of 70, and a reversal repeated would give 130 instead of 100.
      EXPECT_EQ(etat(), f.entier);
    }
  }
}

}  // namespace
