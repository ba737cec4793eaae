/*
 * Drives the operations screen's state object as a user would, first on the device's database and
 * then against the test server, and checks the rows, account totals, figures, messages and
 * receipts that come out. A recording goes from the form fields through _enregistrerOperation to
 * one operation row, sometimes a companion row for a fee or interest, and an account row. The
 * screen's figures are then compared with stored rows or with sums worked out by hand. The form
 * has to be filled in a set order, because changing the type clears the product and the operation.
 * Online, the tests add lost answers, timeouts and a second device to show that an operation is
 * stored once and stays within the balance or the loan.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "cooperative_support.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/serveur_client.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "serveur_essai/endpoint_pulls.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace operationsTest {

namespace oc = operationsCooperative;

namespace {
// What the screen is opened with: member IU-Bora in branch S1. The sector is empty unless a test
// gives one, and "ONG" makes the screen start on Cotisation.
QVariantMap arguments(const QString& secteur = {}) {
  return {{"iu", "IU-Bora"},    {"telephone", "0990"}, {"nom", "Bora P Jean"},   {"type_membre", "Effectif"},
          {"secteur", secteur}, {"id_suc", "S1"},      {"nom_succursal", "Goma"}};
}
}  // namespace

// Gives the local tests their products and a way to open the screen and fill its form. The
// messages and receipts of the screens opened in a test add up in two lists, so a test clears
// messages before it checks an exact list.
class OperationsCoop : public TestCooperative {
 protected:
  // The base goes first, since the inserts need its database. The products cover a 2% withdrawal
  // fee, no fee given, a deleted product, and credit at 10% and at 0%.
  void SetUp() override {
    TestCooperative::SetUp();
    auto& db = DatabaseService::instance();
    db.insert("produit_epargne", {{"iu", "PE2"},
                                  {"produit", "Epargne 2%"},
                                  {"pourcentage_retrait", 2},
                                  {"idm", "M1"},
                                  {"status", "0"}});
    // pourcentage_retrait is left out on purpose of the row: a product without it must charge no
    // fee.
    db.insert("produit_epargne", {{"iu", "PE0"}, {"produit", "Sans frais"}, {"idm", "M1"}, {"status", "0"}});
    db.insert("produit_epargne", {{"iu", "PEX"}, {"produit", "Supprime"}, {"idm", "M1"}, {"status", "1"}});
    db.insert("produit_credit",
              {{"iu", "PC10"}, {"produit", "Credit 10%"}, {"taux", 10}, {"idm", "M1"}, {"status", "0"}});
    db.insert("produit_credit",
              {{"iu", "PC0"}, {"produit", "Credit nu"}, {"taux", 0}, {"idm", "M1"}, {"status", "0"}});
  }
  // Signals are connected before _initApp, so anything emitted during loading is caught too. The
  // lists belong to the fixture and outlive the screen, which a test holds in a local variable.
  std::unique_ptr<OperationsScreenState> ouvrir(const QString& secteur = {}) {
    auto e = std::make_unique<OperationsScreenState>(arguments(secteur));
    QObject::connect(e.get(), &OperationsScreenState::message, e.get(),
                     [this](const QString& t, OperationsScreenState::Genre) { messages << t; });
    QObject::connect(e.get(), &OperationsScreenState::ouvrirRecu, e.get(),
                     [this](const QVariantMap& t) { recus << t; });
    attendre(e->_initApp());
    return e;
  }
  // Fills the form and records; gives whether it was recorded.
  bool saisir(OperationsScreenState& e, const QString& type, const QString& produit, const QString& operation,
              const QString& montant, const QString& devise = "USD") {
    // The result is that of _enregistrerOperation: false means refused or failed, and the reason
    // is then in messages.
    preparer(e, type, produit, operation, montant, devise);
    return attendre(e._enregistrerOperation());
  }
  // The type comes first because it decides which product list is offered and because changing it
  // clears product and operation; set later, it would wipe what was just chosen.
  void preparer(OperationsScreenState& e, const QString& type, const QString& produit,
                const QString& operation, const QString& montant, const QString& devise = "USD") {
    // A type that is already current is not set again, so the call does not clear the form for
    // nothing.
    if (type != e._typeOperation) e._onTypeOperationChange(type);
    // An iu that is not in the list chooses nothing and leaves the earlier product in place.
    // SaisiesRefusees depends on this with "AUCUN".
    for (const Row& p : e._getProduitsList())
      if (p.value("iu").toString() == produit) e.choisirProduit(p);
    e.choisirOperation(operation);
    e.choisirDevise(devise);
    e._montantController = montant;
  }
  // Ordered by id, so a companion row comes right after the operation it belongs to. The condition
  // is pasted into the SQL as it is; the default "1" keeps every row.
  static Rows ops(const QString& where = "1") {
    return DatabaseService::instance().rawQuery("SELECT * FROM operations WHERE " + where + " ORDER BY id");
  }
  static Rows comptes(const char* table) {
    return DatabaseService::instance().rawQuery(QString("SELECT * FROM %1 ORDER BY id").arg(table));
  }
  QStringList messages;
  QList<QVariantMap> recus;
};

TEST_F(OperationsCoop, ChargementProduitsComptesEtModes) {
  auto& db = DatabaseService::instance();
  // Two accounts of each kind, the older inserted first, because the screen chooses differently:
  // the first savings account but the last credit account.
  semis(db).insert("comptes_epargne",
                   {{"iu_membre", "IU-Bora"}, {"numero_compte", "A-VIEUX"}, {"status", "0"}});
  semis(db).insert("comptes_epargne",
                   {{"iu_membre", "IU-Bora"}, {"numero_compte", "A-RECENT"}, {"status", "0"}});
  semis(db).insert("comptes_credit",
                   {{"iu_membre", "IU-Bora"}, {"numero_compte", "C-VIEUX"}, {"status", "0"}});
  semis(db).insert("comptes_credit",
                   {{"iu_membre", "IU-Bora"}, {"numero_compte", "C-RECENT"}, {"status", "0"}});
  auto e = ouvrir("ONG");
  EXPECT_EQ(e->_typeOperation, "Cotisation");
  EXPECT_EQ(e->_produitsEpargne.size(), 2);  // the deleted one is left out
  EXPECT_EQ(e->_numeroCompteEpargne.value_or(""), "A-VIEUX");
  EXPECT_EQ(e->_numeroCompteCredit.value_or(""), "C-RECENT");
  // With no treasury account the only payment mode is Cash. The first live account then replaces
  // Cash instead of joining it, and the closed one is ignored.
  EXPECT_EQ(e->_modesPaiement, QStringList{"Cash"});
  db.insert("compte_tresorerie", {{"compte", "Airtel"}, {"idm", "M1"}, {"status", "0"}});
  db.insert("compte_tresorerie", {{"compte", "Ferme"}, {"idm", "M1"}, {"status", "1"}});
  // A new screen is opened because this one read its payment modes while loading, before the
  // accounts existed.
  EXPECT_EQ(ouvrir()->_modesPaiement, QStringList{"Airtel"});
}

TEST_F(OperationsCoop, NumerosEtReferences) {
  horloge::fixer(QDateTime(QDate(2027, 3, 5), QTime(9, 4, 59)));
  // The leading digit stands for the currency: 2 for USD, 1 for FC, 3 for EURO, and 3 as well when
  // the currency is empty.
  for (auto [devise, chiffre] : {std::pair{"USD", "2"}, {"FC", "1"}, {"EURO", "3"}, {"", "3"}}) {
    const QString n = oc::genererNumeroCompte(devise);
    // 17 characters: the currency digit, 14 for the date and time to the second, and 2 more.
    EXPECT_EQ(n.size(), 17);
    EXPECT_TRUE(n.startsWith(QString(chiffre) + "20270305090459")) << n.toStdString();
  }
  const QString a = oc::referenceOperation(), b = oc::referenceOperation();
  EXPECT_TRUE(a.startsWith("C20270305090459"));
  EXPECT_NE(a, b);  // one second, two recordings
  // The companion reference is the operation's own with its first letter exchanged, so a fee row
  // F... can be matched to its withdrawal C... by the rest of the text.
  EXPECT_EQ(oc::referenceCompagnon('F', a), "F" + a.mid(1));
}

TEST_F(OperationsCoop, PremierDepotOuvreLeCompteSousUnNouveauNumero) {
  auto e = ouvrir();
  // Copied before the recording, because the screen replaces the number it holds once the account
  // is opened.
  const QString provisoire = *e->_numeroCompteEpargne;
  EXPECT_TRUE(e->_comptesEpargneMembre.isEmpty());
  ASSERT_TRUE(saisir(*e, "Epargne", "PE2", "depot", "100"));
  const Rows c = comptes("comptes_epargne");
  ASSERT_EQ(c.size(), 1);
  const QString numero = c[0].value("numero_compte").toString();
  // The number shown before any account exists is provisional: recording draws another, still
  // starting with 2 for USD, and the account, the operation and the screen must then agree on it.
  EXPECT_NE(numero, provisoire);
  EXPECT_TRUE(numero.startsWith("2"));
  EXPECT_DOUBLE_EQ(c[0].value("entree").toDouble(), 100);
  EXPECT_EQ(e->_numeroCompteEpargne.value_or(""), numero);
  EXPECT_EQ(e->_compteEpargneController, numero);
  const Rows o = ops();
  ASSERT_EQ(o.size(), 1);
  EXPECT_EQ(o[0].value("numero_compte").toString(), numero);
  EXPECT_EQ(o[0].value("id_suc").toString(), "S1");
  EXPECT_EQ(o[0].value("depose_par").toString(), "Bora P Jean");
  EXPECT_EQ(o[0].value("mode_paiement").toString(), "Cash");
  ASSERT_EQ(recus.size(), 1);
  // The receipt carries the reference of the stored row, not one of its own.
  EXPECT_EQ(recus[0].value("iu"), o[0].value("iu"));
  EXPECT_EQ(recus[0].value("succursaleNom").toString(), "Goma");
  EXPECT_EQ(messages.last(), "Opération enregistrée avec succès !");

  // Another product in another currency goes under the same number and opens its own row.
  ASSERT_TRUE(saisir(*e, "Epargne", "PE0", "depot", "50", "FC"));
  const Rows c2 = comptes("comptes_epargne");
  // The number belongs to the member, while the account rows are kept per product and currency:
  // two rows now share one number.
  ASSERT_EQ(c2.size(), 2);
  EXPECT_EQ(c2[1].value("numero_compte").toString(), numero);
  EXPECT_EQ(c2[1].value("devise").toString(), "FC");
  EXPECT_EQ(c2[1].value("nom_produit").toString(), "Sans frais");
}

TEST_F(OperationsCoop, RetraitsEtSolde) {
  // One withdrawal after some deposits. message must be among those emitted, not the only one,
  // since a fee and a success are announced separately.
  struct Cas {
    const char* nom;
    QStringList depots;
    const char* produit;
    const char* retrait;
    bool passe;
    const char* message;
  };
  // At 2%, withdrawing 100 needs 102: a deposit of 102 just covers it and 101.99 does not. In
  // binary floating point 0.7 + 0.1 comes out slightly below 0.8, so a plain comparison of doubles
  // would refuse the third case. The last one shows that the amount may be typed with a comma.
  const QList<Cas> cas{
      {"exactement le solde moins les frais",
       {"102"},
       "PE2",
       "100",
       true,
       "Frais de retrait appliqués: 2,00\u00a0USD"},
      {"un centime de trop",
       {"101.99"},
       "PE2",
       "100",
       false,
       "Solde insuffisant ! Solde actuel: 101.99 USD, Total requis: 102.0 USD (Montant: 100.0 + Frais: 2.0)"},
      {"0.7 + 0.1 permet 0.8", {"0.7", "0.1"}, "PE0", "0.8", true, "Opération enregistrée avec succès !"},
      {"virgule décimale", {"10"}, "PE0", "2,5", true, "Opération enregistrée avec succès !"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Operations and accounts both go, so each case starts with no balance and no account; the
    // screen is opened afterwards and loads that empty state.
    semis(DatabaseService::instance()).execute("DELETE FROM operations");
    semis(DatabaseService::instance()).execute("DELETE FROM comptes_epargne");
    auto e = ouvrir();
    for (const QString& d : c.depots) ASSERT_TRUE(saisir(*e, "Epargne", c.produit, "depot", d));
    // The deposits have already announced a success; left in the list, that text would satisfy the
    // check of the last two cases whatever the withdrawal did.
    messages.clear();
    EXPECT_EQ(saisir(*e, "Epargne", c.produit, "retrait", c.retrait), c.passe);
    EXPECT_TRUE(messages.contains(c.message)) << messages.join(" | ").toStdString();
    // A withdrawal with a fee writes two rows, one without a fee writes a single row and no zero
    // fee, and a refused one writes none.
    EXPECT_EQ(ops("operation IN ('retrait','frais')").size(),
              c.passe ? (QString(c.produit) == "PE2" ? 2 : 1) : 0);
  }
}

TEST_F(OperationsCoop, FraisEtInteretsNonArrondis) {
  auto e = ouvrir();
  ASSERT_TRUE(saisir(*e, "Epargne", "PE2", "depot", "500"));
  ASSERT_TRUE(saisir(*e, "Epargne", "PE2", "retrait", "100"));
  const Rows r = ops("operation IN ('retrait','frais')");
  ASSERT_EQ(r.size(), 2);
  // The withdrawal keeps the amount typed and the 2% of 100 goes in a row of its own; the
  // account's sortie takes both, 102.
  EXPECT_DOUBLE_EQ(r[0].value("montant").toDouble(), 100.0);
  EXPECT_DOUBLE_EQ(r[1].value("montant").toDouble(), 2.0);
  EXPECT_EQ(r[1].value("iu").toString(), "F" + r[0].value("iu").toString().mid(1));
  EXPECT_DOUBLE_EQ(comptes("comptes_epargne")[0].value("sortie").toDouble(), 102);
  EXPECT_DOUBLE_EQ(recus.last().value("frais").toDouble(), 2.0);

  messages.clear();
  // 10% of 1000 gives a second row, "Taux interet", of 100, with a reference starting with I. The
  // account's taux column holds this interest as an amount, not the percentage.
  ASSERT_TRUE(saisir(*e, "Credit", "PC10", "octroi", "1000"));
  const Rows g = ops("type = 'Credit'");
  ASSERT_EQ(g.size(), 2);
  EXPECT_EQ(g[1].value("operation").toString(), "Taux interet");
  EXPECT_DOUBLE_EQ(g[1].value("montant").toDouble(), 100.0);
  EXPECT_TRUE(g[1].value("iu").toString().startsWith("I"));
  EXPECT_TRUE(messages.contains("Intérêts appliqués: 100,00\u00a0USD"));
  const Rows cc = comptes("comptes_credit");
  ASSERT_EQ(cc.size(), 1);
  EXPECT_DOUBLE_EQ(cc[0].value("octroi").toDouble(), 1000);
  EXPECT_DOUBLE_EQ(cc[0].value("taux").toDouble(), 100);  // the re-sum after the recording
  // The credit account opened by a grant also gets a savings number, unlike one opened by hand in
  // OuvertureDeCompte.
  EXPECT_FALSE(cc[0].value("numero_epargne").toString().isEmpty());

  // A contribution withdrawal: no fee and no balance check.
  ASSERT_TRUE(saisir(*e, "Cotisation", "PE2", "retrait", "40"));
  // One row, although PE2 charges 2% on savings withdrawals and this member has no contribution to
  // draw from.
  EXPECT_EQ(ops("type = 'Cotisation'").size(), 1);
  // Produit and Service: no account number and no account row.
  const int avant = comptes("comptes_epargne").size();
  ASSERT_TRUE(saisir(*e, "Service", "PE0", "depot", "5"));
  EXPECT_EQ(ops("type = 'Service'")[0].value("numero_compte").toString(), "");
  EXPECT_EQ(comptes("comptes_epargne").size(), avant);
}

TEST_F(OperationsCoop, SaisiesRefusees) {
  auto e = ouvrir();
  // produit says whether a real product is chosen. The messages separate an incomplete form, a
  // text that is no number, zero and a negative amount.
  struct Cas {
    const char* montant;
    bool produit;
    const char* message;
  };
  for (const Cas& c :
       {Cas{"", true, "Veuillez remplir tous les champs !"},
        Cas{"10", false, "Veuillez remplir tous les champs !"},
        Cas{"abc", true, "Montant invalide ! — Montant : « abc » n'est pas un nombre."},
        Cas{"0", true, "Montant invalide ! — Montant : le montant doit dépasser zéro."},
        Cas{"-3", true, "Montant invalide ! — Montant : un montant ne peut pas être négatif."}}) {
    SCOPED_TRACE(c.montant);
    messages.clear();
    // Switching to Credit forces saisir to switch back to Epargne, and that change empties the
    // product. Without it the "AUCUN" case would keep PE2 from the case before and would be
    // recorded.
    e->_onTypeOperationChange("Credit");
    EXPECT_FALSE(saisir(*e, "Epargne", c.produit ? "PE2" : "AUCUN", "depot", c.montant));
    // The whole list is compared, so a refusal gives one message and no second one.
    EXPECT_EQ(messages, QStringList{c.message});
  }
  EXPECT_TRUE(ops().isEmpty());
  // A kind change empties the product and hides the operation.
  e->choisirProduit(e->_produitsEpargne.first());
  e->_onTypeOperationChange("Credit");
  EXPECT_FALSE(e->_nomProduitChoisi.has_value());
  EXPECT_EQ(e->_produitController, "");
  EXPECT_FALSE(e->_operationChoisie.has_value());
  // The currency is the one choice checked here that a change of type keeps.
  EXPECT_EQ(e->_deviseChoisie.value_or(""), "USD");
}

TEST_F(OperationsCoop, UnePanneApresLaLigneDOperationNeLaisseRien) {
  auto e = ouvrir();
  // The trigger lets the grant's own row in and aborts on the interest row that follows, so the
  // failure strikes in the middle of the recording. Grant, interest and account must therefore
  // share one transaction.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_interet BEFORE INSERT ON operations WHEN NEW.operation = 'Taux interet' "
          "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_FALSE(saisir(*e, "Credit", "PC10", "octroi", "1000"));
  EXPECT_TRUE(messages.last().startsWith("Erreur lors de l'enregistrement: disque plein"));
  EXPECT_TRUE(ops().isEmpty());
  EXPECT_TRUE(comptes("comptes_credit").isEmpty());  // the account opened for it went with it
  // No receipt either: it may only follow a recording that was kept.
  EXPECT_TRUE(recus.isEmpty());
  // The flag must be lowered on failure as well, or the screen would take a later press for a
  // second one and ignore it.
  EXPECT_FALSE(e->_enregistrementEnCours);
}

TEST_F(OperationsCoop, StatistiquesEtResommes) {
  auto e = ouvrir();
  ASSERT_TRUE(saisir(*e, "Epargne", "PE2", "depot", "100"));
  // The rate changes after the screen has loaded. 6.666...% of 30 is 2, so 32,00 goes out and
  // 68,00 remains; the earlier 2% would have given 30,60.
  DatabaseService::instance().execute(
      "UPDATE produit_epargne SET pourcentage_retrait = 6.6666666666666667 WHERE iu='PE2'");
  ASSERT_TRUE(saisir(*e, "Epargne", "PE2", "retrait", "30"));
  ASSERT_EQ(e->_statsEpargne.size(), 1);
  EXPECT_EQ(montants::formatFr(e->_statsEpargne[0].total_depot), QStringLiteral("100,00"));
  EXPECT_EQ(montants::formatFr(e->_statsEpargne[0].total_retrait), QStringLiteral("32,00"));
  EXPECT_EQ(montants::formatFr(e->_statsEpargne[0].solde), QStringLiteral("68,00"));
  ASSERT_EQ(e->_statsCredit.size(), 1);  // a zero credit block for the same currency
  EXPECT_EQ(e->_statsCredit[0].solde, 0);
  EXPECT_EQ(e->_statsCredit[0].total_octroi, 0);

  ASSERT_TRUE(saisir(*e, "Credit", "PC10", "octroi", "1000", "FC"));
  ASSERT_TRUE(saisir(*e, "Credit", "PC10", "rembours", "300", "FC"));
  // FC now comes before the zero USD block. 1000 granted + 100 interest - 300 repaid leaves 800.
  ASSERT_EQ(e->_statsCredit.size(), 2);
  EXPECT_EQ(e->_statsCredit[0].devise, "FC");
  EXPECT_EQ(montants::formatFr(e->_statsCredit[0].total_octroi), QStringLiteral("1\u202F000,00"));
  EXPECT_EQ(montants::formatFr(e->_statsCredit[0].total_interet), QStringLiteral("100,00"));
  EXPECT_EQ(montants::formatFr(e->_statsCredit[0].total_rembours), QStringLiteral("300,00"));
  EXPECT_EQ(montants::formatFr(e->_statsCredit[0].solde), QStringLiteral("800,00"));

  // Wrong stored totals and a deleted row: the next load puts them right.
  auto& db = DatabaseService::instance();
  // The account totals are a copy that can be rebuilt from the operations. Both are disturbed
  // here: wrong figures on the account, and the repayment marked deleted.
  semis(db).execute("UPDATE comptes_credit SET octroi = 5, taux = 0");
  semis(db).execute("UPDATE operations SET status = '1' WHERE operation = 'rembours'");
  // Loading the figures also rewrites the account row: octroi and taux return to 1000 and 100,
  // rembours falls to 0, and the balance rises from 800 to 1 100.
  attendre(e->_chargerStatistiques());
  const Rows cc = comptes("comptes_credit");
  EXPECT_DOUBLE_EQ(cc[0].value("octroi").toDouble(), 1000);
  EXPECT_DOUBLE_EQ(cc[0].value("taux").toDouble(), 100);
  EXPECT_DOUBLE_EQ(cc[0].value("rembours").toDouble(), 0);
  EXPECT_EQ(cc[0].value("id_suc").toString(), "S1");
  EXPECT_EQ(montants::formatFr(e->_statsCredit[0].solde), QStringLiteral("1\u202F100,00"));
}

// A recording adds its rows to the figures it keeps: after each one they must equal a fresh read of
// the member's whole history, rows written before the screen opened included.
TEST_F(OperationsCoop, ChiffresTenusEgauxAUneRelecture) {
  // Written before the screen opens and in a currency the steps below do not use, so its block can
  // only come from the history read at opening.
  semis(DatabaseService::instance())
      .insert("operations", {{"iu_membre", "IU-Bora"},
                             {"devise", "EURO"},
                             {"operation", "depot"},
                             {"montant", 12.34},
                             {"type", "Epargne"},
                             {"status", "0"}});
  auto e = ouvrir();
  // A rate without a finite decimal form, so the interest has to be rounded: 3.333...% of 1000.07
  // is 33.3357, kept as 33.34.
  DatabaseService::instance().execute(
      "UPDATE produit_credit SET taux = 3.3333333333333335 WHERE iu = 'PC10'");
  struct Pas {
    const char *type, *produit, *operation, *montant, *devise;
  };
  // Run in this order on one screen, so an error made at one step stays visible in the later ones.
  // The last withdrawal asks 1000 of the 398 left after 500 - 100 - 2.
  const Pas pas[] = {
      {"Epargne", "PE2", "depot", "500", "USD"},     {"Epargne", "PE2", "retrait", "100", "USD"},
      {"Credit", "PC10", "octroi", "1000,07", "FC"}, {"Credit", "PC10", "rembours", "300", "FC"},
      {"Cotisation", "PE0", "depot", "0,1", "FC"},   {"Service", "PE0", "depot", "5", "USD"},
      {"Epargne", "PE2", "retrait", "1000", "USD"}};  // refused: nothing added
  for (const Pas& p : pas) {
    SCOPED_TRACE(std::string(p.operation) + " " + p.montant + " " + p.devise);
    saisir(*e, p.type, p.produit, p.operation, p.montant, p.devise);
    // The reference: the same figures summed again from the operations table, without the screen's
    // running totals.
    const auto [epargne, credit] = oc::statsLocales("IU-Bora");
    // Sizes are asserted first, since the loops use one index on both lists.
    ASSERT_EQ(e->_statsEpargne.size(), epargne.size());
    ASSERT_EQ(e->_statsCredit.size(), credit.size());
    for (qsizetype i = 0; i < epargne.size(); ++i) {
      EXPECT_EQ(e->_statsEpargne[i].devise, epargne[i].devise);
      // Compared in whole cents, because a running total and a fresh sum may add the same doubles
      // in a different order and differ in the last bits.
      EXPECT_EQ(montants::centimes(e->_statsEpargne[i].total_depot),
                montants::centimes(epargne[i].total_depot));
      EXPECT_EQ(montants::centimes(e->_statsEpargne[i].total_retrait),
                montants::centimes(epargne[i].total_retrait));
      EXPECT_EQ(montants::centimes(e->_statsEpargne[i].solde), montants::centimes(epargne[i].solde));
    }
    for (qsizetype i = 0; i < credit.size(); ++i) {
      EXPECT_EQ(e->_statsCredit[i].devise, credit[i].devise);
      EXPECT_EQ(montants::centimes(e->_statsCredit[i].total_octroi),
                montants::centimes(credit[i].total_octroi));
      EXPECT_EQ(montants::centimes(e->_statsCredit[i].total_rembours),
                montants::centimes(credit[i].total_rembours));
      EXPECT_EQ(montants::centimes(e->_statsCredit[i].solde), montants::centimes(credit[i].solde));
    }
  }
  ASSERT_EQ(e->_statsEpargne.size(), 3);  // EURO, FC, USD in that order
  EXPECT_EQ(e->_statsEpargne[0].devise, "EURO");
  // Index 1 is FC, the credit blocks being in the same order as the savings ones.
  EXPECT_EQ(montants::formatFr(e->_statsCredit[1].solde), QStringLiteral("733,41"));  // 1000.07 + 33.34 - 300
}

TEST_F(OperationsCoop, TotauxSurCentMilleOperationsContreUneReferenceExacte) {
  auto& db = DatabaseService::instance();
  // A fixed seed, so each run draws the same amounts and a failure can be repeated.
  QRandomGenerator g(7);
  // The reference is summed in whole cents as integers, which has no rounding at all.
  qint64 depots = 0, retraits = 0;
  {
    // The inner block closes before the sums are read, so by then the transaction is over and this
    // scope object is gone.
    const proprietaires::PorteeEssai essai;
    db.transaction([&](Executor& ex) {
      auto bloc =
          ex.insertionEnBloc("operations", {"iu_membre", "devise", "operation", "montant", "status", "type"});
      for (int i = 0; i < 100000; ++i) {
        // The upper bound is excluded: the draw goes from 1 to 9 999 999 cents, that is 0.01 to 99
        // 999.99.
        const qint64 c = g.bounded(1, 10000000);  // up to 100 000.00
        // i = 0, 3, 6 and so on are withdrawals: 33 334 of them against 66 666 deposits.
        const bool depot = i % 3 != 0;
        (depot ? depots : retraits) += c;
        // Stored as a double in whole units, as the real rows are; 1234 cents becomes 12.34.
        // Adding a hundred thousand of these must still give the integer total to the cent.
        bloc->ajouter({"IU-Bora", "USD", depot ? "depot" : "retrait", double(c) / 100, "0", "Epargne"});
      }
    });
  }
  const auto s = oc::statsEpargneLocales("IU-Bora");
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(montants::centimes(s[0].total_depot), depots);
  EXPECT_EQ(montants::centimes(s[0].total_retrait), retraits);
  EXPECT_EQ(montants::centimes(s[0].solde), depots - retraits);
}

TEST_F(OperationsCoop, OuvertureDeCompte) {
  auto e = ouvrir();
  // Static, so it needs no screen; the deleted PEX is left out here as well.
  EXPECT_EQ(OperationsScreenState::produitsOuverture("Epargne").size(), 2);
  EXPECT_EQ(OperationsScreenState::produitsOuverture("Credit").first().value("produit").toString(),
            "Credit 10%");
  // creerCompte answers with the text of the refusal, and an empty text means that the account was
  // opened.
  EXPECT_EQ(attendre(e->creerCompte("Epargne", "N1", "", "", "USD")),
            "Veuillez sélectionner un produit et une devise !");
  EXPECT_EQ(attendre(e->creerCompte("Epargne", "", "Sans frais", "PE0", "USD")),
            "Le numéro de compte est requis !");
  EXPECT_EQ(attendre(e->creerCompte("Credit", "K1", "Credit nu", "PC0", "USD")), "");
  // No savings account exists yet, and opening a credit account by hand does not invent a number
  // for one.
  EXPECT_EQ(comptes("comptes_credit")[0].value("numero_epargne").toString(), "");
  EXPECT_EQ(attendre(e->creerCompte("Epargne", "N1", "Sans frais", "PE0", "USD")), "");
  // A new number does not help: product and currency together identify an account. The same
  // product in FC is accepted just below.
  EXPECT_EQ(attendre(e->creerCompte("Epargne", "N2", "Sans frais", "PE0", "USD")),
            "Un compte existe déjà pour ce produit et cette devise !");
  EXPECT_EQ(attendre(e->creerCompte("Epargne", "N3", "Sans frais", "PE0", "FC")), "");
  EXPECT_EQ(comptes("comptes_epargne").size(), 2);
  // After an opening the screen moves to the new account: number, product and currency are those
  // just given.
  EXPECT_EQ(e->_numeroCompteEpargne.value_or(""), "N3");
  EXPECT_EQ(e->_compteEpargneController, "N3");
  EXPECT_EQ(e->_nomProduitChoisi.value_or(""), "Sans frais");
  // The chosen product is a row with its iu alone, not the full product row, so code that reads
  // other columns from it would find nothing.
  EXPECT_EQ(*e->_produitChoisi, (Row{{"iu", "PE0"}}));
  EXPECT_EQ(e->_deviseChoisie.value_or(""), "FC");
}

// A repayment is set against what its account's loan still owes (granted, its interest, less what
// was repaid), to the cent; above it nothing is written, the form's amount refused with the figure.
TEST_F(OperationsCoop, UnRemboursementNeDepassePasCeQueLePretDoitEncore) {
  DatabaseService::instance().execute("UPDATE produit_credit SET taux = 2.5 WHERE iu = 'PC10'");
  auto e = ouvrir();
  EXPECT_FALSE(saisir(*e, "Credit", "PC10", "rembours", "10", "FC"));  // no loan at all
  EXPECT_EQ(messages.last(), QString::fromUtf8("Remboursement : il dépasse ce qui reste dû (0,00\u00a0FC)."));
  EXPECT_TRUE(comptes("comptes_credit").isEmpty());
  // 2.5% of 500 is 12,50, hence 512,50 to repay.
  ASSERT_TRUE(saisir(*e, "Credit", "PC10", "octroi", "500"));  // 512,50 owed
  // The recording returns before the account list has been read again, so the test waits for the
  // new loan to appear in it.
  ASSERT_TRUE(attendreQue([&] { return e->_comptesCreditMembre.size() == 1; }));
  // The cases build on each other: 512,50 less 100,50 leaves 412,00, and repaying that leaves
  // 0,00. Each refusal is one cent above what is left, and the two accepted amounts must not be
  // lost to rounding.
  const struct {
    const char* montant;
    bool passe;
    const char* message;
  } cas[] = {{"512,51", false, "Remboursement : il dépasse ce qui reste dû (512,50\u00a0USD)."},
             {"100,50", true, "Opération enregistrée avec succès !"},
             {"412,01", false, "Remboursement : il dépasse ce qui reste dû (412,00\u00a0USD)."},
             {"412", true, "Opération enregistrée avec succès !"},
             {"0,01", false, "Remboursement : il dépasse ce qui reste dû (0,00\u00a0USD)."}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.montant);
    messages.clear();
    EXPECT_EQ(saisir(*e, "Credit", "PC10", "rembours", c.montant), c.passe);
    // value() gives an empty text when no message came, where last() would fail on an empty list.
    EXPECT_EQ(messages.value(messages.size() - 1), QString::fromUtf8(c.message));
  }
  const Rows r = ops("operation = 'rembours'");
  ASSERT_EQ(r.size(), 2);
  // The repayments go to the loan's own account, and no second credit account is opened for them.
  EXPECT_EQ(r[0].value("numero_compte"), comptes("comptes_credit")[0].value("numero_compte"));
  EXPECT_EQ(comptes("comptes_credit").size(), 1);
  EXPECT_DOUBLE_EQ(comptes("comptes_credit")[0].value("rembours").toDouble(), 512.5);
  ASSERT_EQ(e->_statsCredit.size(), 1);
  EXPECT_EQ(montants::centimes(e->_statsCredit[0].solde), 0);
}

// The same screen, now recording to the test server. The local products set up by the parent stay
// on the device, so the lists tell which side was read.
class OperationsCoopEnLigne : public OperationsCoop {
 protected:
  void SetUp() override {
    // The parent's setup runs offline and the switch to online comes after it; the server then
    // receives only one savings and one credit product.
    OperationsCoop::SetUp();
    enLigne(true);
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.insert("cooperative_produits_epargne", {{"iu", "PE2"},
                                                {"produit", "Epargne 2%"},
                                                {"pourcentage_retrait", 2},
                                                {"idm", "M1"},
                                                {"id_suc", "S1"},
                                                {"status", "0"}});
      b.insert("cooperative_produits_credit", {{"iu", "PC10"},
                                               {"produit", "Credit 10%"},
                                               {"taux", 10},
                                               {"idm", "M1"},
                                               {"id_suc", "S1"},
                                               {"status", "0"}});
    });
  }
  // The firm's operations as the server holds them, pushed rows too, in the order they came.
  static Rows serveur(ServeurEssai& s) {
    const garde_entreprise_essai::Expediteur m1(QStringLiteral("M1"));
    return s.avecBase([](ConnexionSqlite& b) {
      // "id < 0" is 0 or 1 in SQLite, so rows with a positive id come first and those with a
      // negative id after them, each group in ascending order.
      return b.rawQuery(
          QStringLiteral("SELECT * FROM %1 ORDER BY id < 0, id")
              .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_operations_membres"))));
    });
  }
  const QString kEchec = QString::fromUtf8(
      "Échec de l'enregistrement (réseau/serveur) — RIEN n'a été enregistré. Vérifiez la connexion puis "
      "réessayez.");
};

TEST_F(OperationsCoopEnLigne, EnregistrementEtLectures) {
  auto e = ouvrir();
  // One product, where the device holds two live savings products: the list came from the server.
  ASSERT_EQ(e->_produitsEpargne.size(), 1);
  ASSERT_TRUE(saisir(*e, "Epargne", "PE2", "depot", "150"));
  const auto req = serveurEssai().requetesRecues(oc::kEndpoint);
  RequeteHttp save;
  // Lists, accounts and recordings share one endpoint, told apart by action, so the loop keeps the
  // last save_operation.
  for (const auto& r : req)
    if (r.valeur("action") == "save_operation") save = r;
  // Amounts travel with a point and at least one decimal, whatever was typed. A deposit sends a
  // zero fee, an empty fee reference and asks for no balance check.
  EXPECT_EQ(save.valeur("montant"), "150.0");
  EXPECT_EQ(save.valeur("frais_montant"), "0.0");
  EXPECT_EQ(save.valeur("frais_iu"), "");
  EXPECT_EQ(save.valeur("verifier_solde"), "0");
  EXPECT_EQ(save.valeur("id_suc"), "S1");
  EXPECT_EQ(serveur(serveurEssai()).size(), 1);
  EXPECT_EQ(e->_statsEpargne.value(0).total_depot, 150);
  ASSERT_TRUE(
      attendreQue([&] { return e->_comptesEpargneMembre.size() == 1; }));  // read back from the server
  EXPECT_EQ(e->_numeroCompteEpargne.value_or(""), save.valeur("numero_compte"));
  // Online, the operation lives on the server alone; a local copy would be a second record of it.
  EXPECT_TRUE(ops().isEmpty());  // nothing on the device

  ASSERT_TRUE(saisir(*e, "Epargne", "PE2", "retrait", "100"));
  // Three rows: the deposit of 150, the withdrawal of 100 and its fee of 2, which leaves 48.
  ASSERT_TRUE(attendreQue([&] { return serveur(serveurEssai()).size() == 3; }));
  const Rows s = serveur(serveurEssai());
  ASSERT_EQ(s.size(), 3);
  EXPECT_EQ(s[2].value("operation").toString(), "frais");
  EXPECT_DOUBLE_EQ(s[2].value("montant").toDouble(), 2.0);
  EXPECT_TRUE(messages.contains("Frais de retrait appliqués: 2,00\u00a0USD"));

  messages.clear();
  EXPECT_FALSE(saisir(*e, "Epargne", "PE2", "retrait", "47.5"));  // 47.5 + 0.95 > 48
  EXPECT_EQ(messages,
            QStringList{"Solde insuffisant ! Solde actuel: 48.0 USD, Total requis: 48.45 USD (Montant: "
                        "47.5 + Frais: 0.95)"});
  // The refused withdrawal wrote neither itself nor its fee.
  EXPECT_EQ(serveur(serveurEssai()).size(), 3);
}

TEST_F(OperationsCoopEnLigne, LeServeurDecideLuiMemeDuControleDeSolde) {
  // The balance of 80 is placed on the server before the screen opens, which is where the screen
  // takes account number N from.
  pulls_essai::deposer(serveurEssai(), QStringLiteral("operations"),
                       {QJsonObject{{"iu_membre", "IU-Bora"},
                                    {"numero_compte", "N"},
                                    {"iu_produit", "PE2"},
                                    {"devise", "USD"},
                                    {"type", "Epargne"},
                                    {"operation", "depot"},
                                    {"montant", 80},
                                    {"iu", "C0"},
                                    {"status", "0"}}},
                       QStringLiteral("M1"), QStringLiteral("S1"));
  auto e = ouvrir();
  ASSERT_TRUE(e->_numeroCompteEpargne == "N");
  // A client that says "0" for a withdrawal.
  const ChampsFormulaire champs{{"action", "save_operation"},
                                {"idm", "M1"},
                                {"iu", "C1"},
                                {"iu_membre", "IU-Bora"},
                                {"iu_produit", "PE2"},
                                {"numero_compte", "N"},
                                {"type", "Epargne"},
                                {"montant", "100.0"},
                                {"devise", "USD"},
                                {"operation", "retrait"},
                                {"frais_montant", "0.0"},
                                {"verifier_solde", "0"}};
  // Posted directly, without the screen and its own handling, so the refusal of 100 against 80 can
  // only be the server's.
  const QString reponse = attendre(ServeurClient::instance().postFormulaire(oc::kEndpoint, champs)).texte();
  EXPECT_TRUE(reponse.contains("solde_insuffisant")) << reponse.toStdString();
  EXPECT_EQ(serveur(serveurEssai()).size(), 1);
  messages.clear();
  // The same withdrawal through the screen adds the fee of PE2, so the total required is 102.0.
  EXPECT_FALSE(saisir(*e, "Epargne", "PE2", "retrait", "100"));
  EXPECT_EQ(messages,
            QStringList{"Solde insuffisant ! Solde actuel: 80.0 USD, Total requis: 102.0 USD (Montant: "
                        "100.0 + Frais: 2.0)"});
}

TEST_F(OperationsCoopEnLigne, PannesDuServeur) {
  auto e = ouvrir();
  // A page of HTML under status 200 and a plain 500: neither confirms the recording, so both must
  // end in the same failure message.
  for (auto [statut, corps] :
       {std::pair{200, "<html><body>Erreur</body></html>"}, {500, "{\"status\":\"error\"}"}}) {
    // The form is filled before the failure is armed, since that failure serves once (fois = 1)
    // and has to hit the recording.
    preparer(*e, "Epargne", "PE2", "depot", "10");
    serveurEssai().setComportement(oc::kEndpoint, {.statut = statut, .corps = corps, .fois = 1});
    messages.clear();
    EXPECT_FALSE(attendre(e->_enregistrerOperation()));
    EXPECT_EQ(messages, QStringList{kEchec});
  }
  EXPECT_TRUE(serveur(serveurEssai()).isEmpty());

  horloge::simulerDelais(true);
  // The answer is held back for 60 s, well past the 30 s moved forward below, so the request ends
  // by its time limit and not by an answer.
  serveurEssai().setComportement(oc::kEndpoint, {.delaiMs = 60000, .fois = 1});
  messages.clear();
  e->_montantController = "10";
  bool fini = false;
  // The screen and the flag are parameters, not captures: the lambda object is gone at the end of
  // this statement while the coroutine is still waiting, and captures would go with it. Parameters
  // live in the coroutine's own frame, and the reference points to fini, which outlasts it.
  auto t = [](OperationsScreenState* s, bool& f) -> QCoro::Task<> {
    co_await s->_enregistrerOperation();
    f = true;
  }(e.get(), fini);
  // The second press must come while the first is known to be under way; the flag shows that the
  // first has started.
  ASSERT_TRUE(attendreQue([&] { return e->_enregistrementEnCours; }));
  EXPECT_FALSE(attendre(e->_enregistrerOperation()));  // a second press while the first waits
  EXPECT_TRUE(expirerRequetes(30000));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(messages, QStringList{kEchec});  // one failure: the second press did nothing
  EXPECT_FALSE(e->_enregistrementEnCours);
}

TEST_F(OperationsCoopEnLigne, UneRelanceApresUneReponsePerdueEstEnregistreeUneFois) {
  auto e = ouvrir();
  ServeurEssai& s = serveurEssai();
  int perdues = 1;
  // Returning nullopt lets the request go its normal way. The first save_operation is handled here
  // instead: the server's handler stores it, and the 502 then takes the place of its answer.
  s.setIntercepteur([&s, &perdues](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") != "save_operation" || perdues == 0) return std::nullopt;
    --perdues;
    operationsCooperativeEssai(s, r);  // stored, then the answer is lost
    return ReponseHttp::texte("Bad gateway", 502);
  });
  // To the screen this is a failure like any other, yet the row exists on the server.
  EXPECT_FALSE(saisir(*e, "Epargne", "PE2", "depot", "150"));
  EXPECT_EQ(serveur(s).size(), 1);
  // The retry is thus made from a changed state, with an account listed that was not there the
  // first time, and must still be recognised as the same operation.
  attendre(e->_chargerComptesMembre());  // the account the lost one opened is now listed
  EXPECT_TRUE(saisir(*e, "Epargne", "PE2", "depot", "150"));
  const Rows l = serveur(s);
  // Still one row, and the receipt shows its reference: the retry was sent under the reference of
  // the lost attempt.
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(recus.last().value("iu").toString(), l[0].value("iu").toString());
  // A new operation with the same values, after a success, gets a new reference.
  EXPECT_TRUE(saisir(*e, "Epargne", "PE2", "depot", "150"));
  EXPECT_EQ(serveur(s).size(), 2);
}

// A loan whose answer never reached the screen (the app killed after the server stored it): typed again on
// the restarted screen it is found done and said so, not granted twice; after its receipt, the same loan
// typed again is a new one.
TEST_F(OperationsCoopEnLigne, UnPretRetapeApresUnArretNEstAccordeQuUneFois) {
  ServeurEssai& s = serveurEssai();
  bool perdre = true;
  s.setIntercepteur([&s, &perdre](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") != "save_operation" || !perdre) return std::nullopt;
    perdre = false;
    operationsCooperativeEssai(s, r);
    return ReponseHttp::texte("Bad gateway", 502);
  });
  {
    // The screen is destroyed at the end of this block, so whatever lets the next one recognise
    // the loan cannot be held in the screen object.
    auto avant = ouvrir();
    EXPECT_FALSE(saisir(*avant, "Credit", "PC10", "octroi", "50"));
  }
  ASSERT_EQ(serveur(s).size(), 2);  // the grant and its interest
  auto e = ouvrir();
  // The second screen has to know the loan's account before the grant is typed again.
  ASSERT_TRUE(attendreQue([&] { return e->_comptesCreditMembre.size() == 1; }));
  messages.clear();
  // Counts as a success although nothing is written: still two rows, with the message kDejaFaite
  // to say so.
  EXPECT_TRUE(saisir(*e, "Credit", "PC10", "octroi", "50"));
  EXPECT_EQ(serveur(s).size(), 2);
  EXPECT_TRUE(messages.contains(QString::fromUtf8(operationUnique::kDejaFaite)))
      << messages.join('\n').toStdString();
  // Once the first loan has been acknowledged, the same values are a new grant with its own
  // interest, hence four rows.
  EXPECT_TRUE(saisir(*e, "Credit", "PC10", "octroi", "50"));
  EXPECT_EQ(serveur(s).size(), 4);
}

// Two devices on one member's loan, online: the second still reads the loan as it was before the
// first one's repayment, and the server refuses its repayment above what is left, naming it.
TEST_F(OperationsCoopEnLigne, UnRemboursementAuDelaDuPretEstRefuseParLeServeur) {
  auto a = ouvrir();
  ASSERT_TRUE(saisir(*a, "Credit", "PC10", "octroi", "500"));  // 550 owed with its interest
  // Opened after the grant and before the repayment, so this screen goes on believing that 550 is
  // owed.
  auto b = ouvrir();
  ASSERT_TRUE(attendreQue([&] { return a->_comptesCreditMembre.size() == 1; }));
  ASSERT_EQ(b->_comptesCreditMembre.size(), 1);
  ASSERT_TRUE(saisir(*a, "Credit", "PC10", "rembours", "300"));
  messages.clear();
  // 300 is within the 550 that this screen knows but above the 250 really left (550 - 300), so the
  // server has to stop it.
  EXPECT_FALSE(saisir(*b, "Credit", "PC10", "rembours", "300"));
  // The firm's ceiling's refusal, what is left and when the last repayment was made.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().startsWith(QString::fromUtf8(
      "Remboursement refusé : il dépasse ce qui reste dû sur le prêt (reste : 250,00\u00a0USD) ; "
      "dernier enregistré")))
      << messages.first().toStdString();
  EXPECT_EQ(serveur(serveurEssai()).size(), 3);  // the grant, its interest, the first repayment
  // The exact remainder is accepted, and the second screen then shows nothing owed, first device's
  // repayment included.
  EXPECT_TRUE(saisir(*b, "Credit", "PC10", "rembours", "250"));
  const Rows s = serveur(serveurEssai());
  ASSERT_EQ(s.size(), 4);
  EXPECT_DOUBLE_EQ(s[3].value("montant").toDouble(), 250);
  EXPECT_EQ(montants::centimes(b->_statsCredit.value(0).solde), 0);
}

// One loan's figure set, the same on the member's figures and on the receipts of its grant and of a
// repayment: granted, interest, repaid and what remains, adding up.
TEST_F(OperationsCoop, LesChiffresDuPretSAdditionnentPartout) {
  DatabaseService::instance().execute("UPDATE produit_credit SET taux = 2.5 WHERE iu = 'PC10'");
  auto e = ouvrir();
  ASSERT_TRUE(saisir(*e, "Credit", "PC10", "octroi", "500"));
  ASSERT_TRUE(saisir(*e, "Credit", "PC10", "rembours", "100,50"));
  ASSERT_EQ(recus.size(), 2);
  // Rebuilds the loan's figures from the four amounts in the receipt, letting chiffresPret work
  // out what remains as it does for the member's figures.
  const auto pret = [](const QVariantMap& r) {
    const QVariantMap p = r.value("pret").toMap();
    return oc::chiffresPret(p.value("octroi").toDouble(), p.value("interet").toDouble(),
                            p.value("rembours").toDouble(), p.value("penalite").toDouble());
  };
  // In cents: 500,00 + 12,50 = 512,50 on the grant's receipt, then less 100,50 = 412,00 on the
  // repayment's. The first receipt must show the loan as it stood at that moment.
  const struct {
    qint64 octroi, interet, rembours, reste;
  } attendus[] = {{50000, 1250, 0, 51250}, {50000, 1250, 10050, 41200}};
  for (int i = 0; i < 2; ++i) {
    const oc::ChiffresPret c = pret(recus[i]);
    EXPECT_EQ(montants::centimes(c.octroi), attendus[i].octroi) << i;
    EXPECT_EQ(montants::centimes(c.interet), attendus[i].interet) << i;
    EXPECT_EQ(montants::centimes(c.rembours), attendus[i].rembours) << i;
    EXPECT_EQ(montants::centimes(c.reste), attendus[i].reste) << i;
  }
  ASSERT_EQ(e->_statsCredit.size(), 1);
  const oc::ChiffresPret fiche = oc::chiffresPret(e->_statsCredit[0]);
  EXPECT_EQ(montants::centimes(fiche.octroi), 50000);
  EXPECT_EQ(montants::centimes(fiche.reste), 41200);
  QStringList lignes;
  // The printed lines come from the same figures. With no penalty on the loan, four lines are
  // expected and none speaks of a penalty.
  for (const auto& [l, v] : oc::lignesPret(fiche, "USD")) lignes << l + "=" + v;
  EXPECT_EQ(lignes, QStringList({"Octroi=500,00\u00a0USD", QString::fromUtf8("Intérêts=12,50\u00a0USD"),
                                 QString::fromUtf8("Remboursé=100,50\u00a0USD"),
                                 QString::fromUtf8("Reste à payer=412,00\u00a0USD")}));
  // A savings receipt carries no loan.
  ASSERT_TRUE(saisir(*e, "Epargne", "PE0", "depot", "10"));
  EXPECT_FALSE(recus.last().contains("pret"));
}

}  // namespace operationsTest
