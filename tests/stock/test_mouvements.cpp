/*
 * Checks stock movements from the typed form to the rows they leave, in the local database and on
 * a trial server. reglagesEssai and saisieEssai build the two inputs; mouvementStock::refus and
 * calculerUnites judge and convert them without writing, while mouvementStock::enregistrer writes
 * locally or calls the server depending on the settings. An input that breaks a rule surfaces as
 * RefusMouvement, a failed write or call as ErreurMeruva. The last tests cover the upload of local
 * rows in slices and the entry sheet, including its closing while a save is under way. The fixture
 * starts a new server for each test, so journals and request counts begin empty.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "ecrans_stock_fixture.h"
#include "serveur_essai/endpoint_entrees.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/mouvement_stock.h"
#include "stock/mouvement_stock_sheet.h"
#include "stock/refus_mouvement.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/envoi_en_pause.h"

namespace {
const QString kEntreesEssai = QStringLiteral("/meruva/mob/api_entrees.php");
const QString kSyncEntrees = QStringLiteral("/meruva/mob/sync_entrees.php");

// The defaults describe an administrator working offline in branch S1 of M1, the identifiers used
// by the seeded rows. The online flag is carried as the text "oui" or "non".
ReglagesMouvement reglagesEssai(const QString& role = QStringLiteral("Admin"), bool enLigne = false) {
  ReglagesMouvement r;
  r.internetOnly = enLigne ? QStringLiteral("oui") : QStringLiteral("non");
  r.role = role;
  r.venteGrosDetail = QStringLiteral("oui");
  r.idm = QStringLiteral("M1");
  r.idsuc = QStringLiteral("S1");
  return r;
}

// The branch and the provenance are both S1, the branch of reglagesEssai, so the stock check
// applies. The destination is left unset: a "Transfert" built here is refused until the test fills
// it in.
SaisieMouvement saisieEssai(const QString& op, const QString& qte,
                            const QString& type = QStringLiteral("detail")) {
  SaisieMouvement s;
  s.pa = QStringLiteral("2");
  s.pv = QStringLiteral("3");
  s.quantite = qte;
  s.operation = op;
  s.typeEntree = type;
  s.succursale = QStringLiteral("S1");
  s.succursaleProvenance = QStringLiteral("S1");
  return s;
}
}  // namespace

class MouvementsStock : public EcranStock {
 protected:
  // The base fixture is set up first, then the preferences, then the server. The id 7 and the
  // email reappear in the written rows: "EL7..." in num, "ZEV7..." in iu, and the address in
  // id_user.
  void SetUp() override {
    EcranStock::SetUp();
    reglerPreferences({"email=agent@essai.cd", "id=7", "role=Admin"});
    local = std::make_unique<ServeurEssaiLocal>();
  }
  // The server is stopped before the base fixture is taken down; left to the member's destructor,
  // it would stop only afterwards. The delay factor goes back to 1 in case a test left it changed.
  void TearDown() override {
    local.reset();
    horloge::setFacteurDelais(1);
    EcranStock::TearDown();
  }
  ServeurEssai& serveur() { return local->serveur(); }
  Row produitListe(const QString& barcode) {
    Row p = ligneProduit(barcode);
    return p;
  }
  std::unique_ptr<ServeurEssaiLocal> local;
};

// Each case checks the refusal and the unit conversion separately, since the units are computed
// even for an input that is refused.
TEST_F(MouvementsStock, PaquetsEtRefusDansLOrdreDesControles) {
  struct Cas {
    const char* nom;
    // A User may record "Entree", "Perdu" and "Transfert" but not "Sortie". The stock is checked
    // before the role: with 10 in stock, a User taking out 11 is told the quantity is
    // insufficient, and one taking out 5 that the role is not allowed.
    QString role;
    bool enLigne;
    // When null, a "gros" input falls back to loose units: 3 stays 3, with 0 packs.
    QVariant parGros;
    // Compared only for a "Sortie" from the current branch: 10 out of 10 passes and 10.5 is
    // refused. "Perdu" may exceed it (50 out of 10), and so may a "Sortie" recorded for branch S2
    // (100 out of 10).
    double stock;
    SaisieMouvement s;
    // Empty when the movement is accepted; otherwise the exact text shown to the user.
    std::optional<QString> refus;
    // Total in units, whichever way it was typed. Text that is not a number gives 0, while "-2" is
    // still converted to -2 although it is refused.
    double unites;
    double gros;
    double detail;
  };
  // Takes the input by value and changes the copy, so each case states only the field in which it
  // differs from saisieEssai.
  auto avec = [](SaisieMouvement s, auto f) {
    f(s);
    return s;
  };
  // The general message is for an empty quantity. Unreadable, zero or negative values get a
  // message that names the field.
  const QString remplir = QStringLiteral("Veuillez remplir les champs correctement.");
  // Packs are converted before the stock is compared: 3 packs of 12 are 36 units, accepted with 36
  // in stock and refused with 35. A transfer is checked for its provenance, then its destination,
  // then that the two differ.
  const QList<Cas> cas{
      {"3 paquets de 12", "Admin", false, 12.0, 0, saisieEssai("Entree", "3", "gros"), {}, 36, 3, 0},
      {"sortie de 3 paquets sur 36 unités",
       "Admin",
       false,
       12.0,
       36,
       saisieEssai("Sortie", "3", "gros"),
       {},
       36,
       3,
       0},
      {"sortie de 3 paquets sur 35", "Admin", false, 12.0, 35, saisieEssai("Sortie", "3", "gros"),
       QStringLiteral("Quantité insuffisante."), 36, 3, 0},
      {"gros sans unités par paquet", "Admin", false, {}, 0, saisieEssai("Entree", "3", "gros"), {}, 3, 0, 3},
      {"virgule décimale",
       "Admin",
       false,
       {},
       0,
       avec(saisieEssai("Entree", "2,5"), [](auto& s) { s.pa = "12,5"; }),
       {},
       2.5,
       0,
       2.5},
      {"prix illisible",
       "Admin",
       false,
       {},
       0,
       avec(saisieEssai("Entree", "1"), [](auto& s) { s.pv = "abc"; }),
       QStringLiteral("Prix de vente : « abc » n'est pas un nombre."),
       1,
       0,
       1},
      {"quantité nulle",
       "Admin",
       false,
       {},
       0,
       saisieEssai("Entree", "0"),
       QStringLiteral("Quantité : la quantité doit dépasser zéro."),
       0,
       0,
       0},
      {"quantité vide", "Admin", false, {}, 0, saisieEssai("Entree", ""), remplir, 0, 0, 0},
      {"quantité négative",
       "Admin",
       false,
       {},
       0,
       saisieEssai("Entree", "-2"),
       QStringLiteral("Quantité : une quantité ne peut pas être négative."),
       -2,
       0,
       -2},
      {"quantité en lettres",
       "Admin",
       false,
       {},
       0,
       saisieEssai("Entree", "deux"),
       QStringLiteral("Quantité : « deux » n'est pas un nombre."),
       0,
       0,
       0},
      {"sans opération",
       "Admin",
       false,
       {},
       0,
       saisieEssai("", "1"),
       QStringLiteral("Choisissez l'opération."),
       1,
       0,
       1},
      {"sortie du stock exact", "Admin", false, {}, 10, saisieEssai("Sortie", "10"), {}, 10, 0, 10},
      {"sortie au-delà",
       "Admin",
       false,
       {},
       10,
       saisieEssai("Sortie", "10.5"),
       QStringLiteral("Quantité insuffisante."),
       10.5,
       0,
       10.5},
      {"perte au-delà du stock", "User", false, {}, 10, saisieEssai("Perdu", "50"), {}, 50, 0, 50},
      {"sortie d'un User dans le stock",
       "User",
       false,
       {},
       10,
       saisieEssai("Sortie", "5"),
       QStringLiteral("Rôle non autorisé."),
       5,
       0,
       5},
      {"sortie d'un User au-delà",
       "User",
       false,
       {},
       10,
       saisieEssai("Sortie", "11"),
       QStringLiteral("Quantité insuffisante."),
       11,
       0,
       11},
      {"entrée d'un User", "User", false, {}, 10, saisieEssai("Entree", "1"), {}, 1, 0, 1},
      {"sortie dans une autre succursale",
       "Admin",
       true,
       {},
       10,
       avec(saisieEssai("Sortie", "100"), [](auto& s) { s.succursale = "S2"; }),
       {},
       100,
       0,
       100},
      {"transfert sans provenance",
       "User",
       true,
       {},
       10,
       avec(saisieEssai("Transfert", "1"), [](auto& s) { s.succursaleProvenance.clear(); }),
       QStringLiteral("Choisissez la succursale de provenance."),
       1,
       0,
       1},
      {"transfert sans destination",
       "User",
       true,
       {},
       10,
       saisieEssai("Transfert", "1"),
       QStringLiteral("Choisissez la succursale de destination."),
       1,
       0,
       1},
      {"transfert vers elle-même",
       "User",
       true,
       {},
       10,
       avec(saisieEssai("Transfert", "1"), [](auto& s) { s.succursaleDestination = "S1"; }),
       QStringLiteral("La succursale de destination doit être différente de la provenance."),
       1,
       0,
       1},
      {"transfert d'un User",
       "User",
       true,
       {},
       0,
       avec(saisieEssai("Transfert", "1"), [](auto& s) { s.succursaleDestination = "S2"; }),
       {},
       1,
       0,
       1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The row holds just the two columns these cases vary: the stock and the units per pack.
    const Row produit{{"qte", c.stock}, {"qte_par_gros", c.parGros}};
    const ReglagesMouvement r = reglagesEssai(c.role, c.enLigne);
    EXPECT_EQ(mouvementStock::refus(r, produit, c.s), c.refus);
    const UnitesMouvement u = mouvementStock::calculerUnites(r, produit, c.s);
    EXPECT_DOUBLE_EQ(u.qte, c.unites);
    EXPECT_DOUBLE_EQ(u.qteGros, c.gros);
    EXPECT_DOUBLE_EQ(u.qteDetail, c.detail);
  }
}

// Typed prices go through the money reader and name their field; the stored price the form was
// filled with passes as it is, whatever its decimals (a non-admin does not see the purchase price).
TEST_F(MouvementsStock, PrixSaisisParLeLecteur) {
  // The stored purchase price has four decimals on purpose: "1.2345" equals it and passes, while
  // "1.2346" counts as a typed price and breaks the limit of two decimals.
  const Row produit{{"qte", 10}, {"pa", 1.2345}, {"pv", 3.0}};
  const struct {
    const char* pa;
    const char* pv;
    std::optional<QString> refus;
  } cas[] = {
      {"-5", "3", QStringLiteral("Prix d'achat : un montant ne peut pas être négatif.")},
      {"2", "0,001", QStringLiteral("Prix de vente : deux décimales au plus.")},
      {"2", "1 500,50", std::nullopt},
      {"1.2345", "3", std::nullopt},
      {"1.2346", "3", QStringLiteral("Prix d'achat : deux décimales au plus.")},
  };
  for (const auto& c : cas) {
    SaisieMouvement s = saisieEssai("Entree", "1");
    s.pa = QString::fromUtf8(c.pa);
    s.pv = QString::fromUtf8(c.pv);
    EXPECT_EQ(mouvementStock::refus(reglagesEssai(), produit, s), c.refus) << c.pa << " " << c.pv;
  }
}

// A typed quantity is read as the workbooks read it: "1,000" or "1.000" is refused as ambiguous and
// leaves no row, where it used to move one unit.
TEST_F(MouvementsStock, QuantiteAmbigueRefuseeSansRienEcrire) {
  Produit p;
  p.barcode = QStringLiteral("B1");
  p.qte = 5.0;
  produit(p);
  const QString conseil = QStringLiteral("écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi.");
  // The cases share one product, so the expected stock accumulates and their order matters: 5 +
  // 1000 = 1005, + 1.5 = 1006.5, + 0.25 = 1006.75, + 1500.5 = 2507.25. "0,250" is accepted despite
  // its three decimals, since a leading zero cannot open a group of thousands.
  const struct {
    const char* tape;
    std::optional<QString> refus;
    double stock;
  } cas[] = {
      {"1,000", QStringLiteral("Quantité : « 1,000 » est ambigu, ") + conseil, 5},
      {"1.000", QStringLiteral("Quantité : « 1.000 » est ambigu, ") + conseil, 5},
      {"2.500", QStringLiteral("Quantité : « 2.500 » est ambigu, ") + conseil, 5},
      {"1 000", std::nullopt, 1005},
      {"1,5", std::nullopt, 1006.5},
      {"0,250", std::nullopt, 1006.75},
      {"1 500,50", std::nullopt, 2507.25},
      {"douze", QStringLiteral("Quantité : « douze » n'est pas un nombre."), 2507.25},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.tape);
    // Counts "Entree" rows only, because the first movement of a product also writes an opening
    // balance row that would upset the difference.
    const qint64 avant = compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Entree'");
    try {
      attendre(
          mouvementStock::enregistrer(reglagesEssai(), ligneProduit("B1"), saisieEssai("Entree", c.tape)));
      // Reached only when nothing was thrown, so a case that expects a refusal fails here.
      EXPECT_FALSE(c.refus.has_value());
    } catch (const RefusMouvement& e) {
      // An unexpected refusal is compared with an empty text and fails, which prints its message.
      EXPECT_EQ(e.message(), c.refus.value_or(QString()));
    }
    EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Entree'"),
              avant + (c.refus ? 0 : 1));
    EXPECT_DOUBLE_EQ(ligneProduit("B1").value("qte").toDouble(), c.stock);
  }
}

// An accepted movement changes the stock and the prices and adds its row, preceded by an opening
// balance for a product that had none. One pack of 12 on a stock of 5 gives 17.
TEST_F(MouvementsStock, EcritureLocaleUneTransaction) {
  Produit p;
  p.barcode = QStringLiteral("B1");
  p.qte = 5.0;
  produit(p);
  // The currency is stored untidy to show that the written rows carry it trimmed and in capitals.
  // The etat is set to 'ok' so that a change of it by the new prices would be seen.
  db->rawUpdate(QStringLiteral("UPDATE produits SET etat = 'ok', qte_par_gros = 12, devise = ' usd '"));
  // Read after the update, because enregistrer takes the units per pack from the row it is given.
  const Row liste = ligneProduit("B1");
  SaisieMouvement s = saisieEssai("Entree", "1", "gros");
  s.pa = "2,75";
  s.pv = "4";
  // The outer spaces must be trimmed and the apostrophe kept: the row is expected to hold "reste
  // d'une sortie".
  s.motif = "  reste d'une sortie  ";
  s.numeroFacture = "4471";
  const ResultatMouvement res = attendre(mouvementStock::enregistrer(reglagesEssai(), liste, s));
  EXPECT_DOUBLE_EQ(res.nouveauStock, 17);
  EXPECT_EQ(res.message, QStringLiteral("✅ Quantité ajoutée avec succès !"));
  const Row prod = ligneProduit("B1");
  EXPECT_DOUBLE_EQ(prod.value("qte").toDouble(), 17);
  EXPECT_DOUBLE_EQ(prod.value("pa").toDouble(), 2.75);
  EXPECT_DOUBLE_EQ(prod.value("pv").toDouble(), 4);
  EXPECT_EQ(prod.value("etat").toString(), "ok") << "new prices are not marked to send";
  ASSERT_EQ(reports("B1").size(), 1);
  const Rows m = db->rawQuery("SELECT * FROM entre_sorties WHERE operation = 'Entree'");
  ASSERT_EQ(m.size(), 1);
  const Row l = m.first();
  EXPECT_DOUBLE_EQ(l.value("qte").toDouble(), 12);
  EXPECT_DOUBLE_EQ(l.value("qte_gros").toDouble(), 1);
  EXPECT_DOUBLE_EQ(l.value("qte_detail").toDouble(), 0);
  EXPECT_DOUBLE_EQ(l.value("new_qte").toDouble(), 17);
  EXPECT_EQ(l.value("type_entree").toString(), "gros");
  EXPECT_EQ(l.value("motif").toString(), "reste d'une sortie");
  EXPECT_EQ(l.value("etat").toString(), "no");
  EXPECT_EQ(l.value("delete_time").toString(), "no");
  EXPECT_EQ(l.value("id_user").toString(), "agent@essai.cd");
  // The number is made of a prefix, the user id 7 and a compact timestamp ending in Z.
  EXPECT_TRUE(QRegularExpression("^EL7\\d{8}T\\d{6}Z$").match(l.value("num").toString()).hasMatch())
      << l.value("num").toString().toStdString();
  EXPECT_TRUE(l.value("iu").toString().startsWith("ZEV7"));
  // Its prices and the opening balance's are in the product's currency.
  EXPECT_EQ(l.value("devise").toString(), "USD");
  EXPECT_EQ(reports("B1").first().value("devise").toString(), "USD");

  // A failure half-way leaves neither the opening balance nor the row nor the prices.
  Produit p2;
  p2.barcode = QStringLiteral("B2");
  p2.qte = 4.0;
  produit(p2);
  // The trigger fails the price update of B2 alone, one step of a write that has several. Finding
  // no row at all for B2 afterwards, not even the opening balance, proves that the steps share one
  // transaction.
  semis(db).execute(
      "CREATE TRIGGER panne BEFORE UPDATE OF pa ON produits WHEN NEW.barcode = 'B2' "
      "BEGIN SELECT RAISE(ABORT, 'panne disque'); END");
  // Must exist before the call so that the failure line is caught.
  CaptureJournal journal;
  try {
    attendre(mouvementStock::enregistrer(reglagesEssai(), ligneProduit("B2"), saisieEssai("Entree", "1")));
    ADD_FAILURE() << "no failure";
  } catch (const ErreurMeruva& e) {
    EXPECT_TRUE(e.message().contains("panne disque"));
  }
  EXPECT_TRUE(journal.contient("Mouvement de stock non écrit : "));
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE barcode = 'B2'"), 0);
  EXPECT_DOUBLE_EQ(ligneProduit("B2").value("pa").toDouble(), 2);
}

// Two products share an empty barcode, so the movement has to find its product by id. Such a
// product gets no opening balance, and its stored quantity is not recomputed.
TEST_F(MouvementsStock, ProduitSansCodeBarres) {
  const qint64 a = db->insert("produits", {{"produit", "Vrac A"},
                                           {"barcode", ""},
                                           {"pa", 1},
                                           {"pv", 2},
                                           {"qte", 4},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"},
                                           {"status", 0}});
  // A twin of the first row: had the update gone by barcode, the price of 9 would land on both
  // rows and the count below would be 2.
  db->insert("produits", {{"produit", "Vrac B"},
                          {"barcode", ""},
                          {"pa", 1},
                          {"pv", 2},
                          {"qte", 4},
                          {"idm", "M1"},
                          {"id_suc", "S1"},
                          {"status", 0}});
  const Row liste = db->rawQuery("SELECT * FROM produits WHERE id = ?", {a}).first();
  SaisieMouvement s = saisieEssai("Sortie", "3");
  s.pv = "9";
  // Neither product has a currency, so the movement takes this preference, written in capitals as
  // "FC".
  PreferencesStore::instance().setString("devise", "fc");
  const ResultatMouvement res = attendre(mouvementStock::enregistrer(reglagesEssai(), liste, s));
  // 4 - 3 = 1 is the stock announced in the result; both rows in produits still hold 4.
  EXPECT_DOUBLE_EQ(res.nouveauStock, 1);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Report initial'"), 0);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Sortie' AND devise = 'FC'"), 1)
      << "a product without currency moves in the firm's";
  EXPECT_EQ(compte("SELECT COUNT(*) FROM produits WHERE pv = 9"), 1);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM produits WHERE qte = 4"), 2) << "no recomputation";
}

// Server answers carry numbers as text. The converter turns them into doubles, except where that
// would damage a code: by field name for barcode, iu and num, and by the look of the value for the
// rest.
TEST_F(MouvementsStock, NormaliseurGardeLesCodes) {
  const QJsonObject o = QJsonDocument::fromJson(R"({"barcode":"0012345","iu":"123","num":"42","qte":" 12.5 ",
    "code":"0012","long":"12345678901234567","decimal":"0.5","texte":"abc","n":3,
    "data":[{"barcode":"99","pa":"7"}, "5", 6], "sous":{"pv":"1e3"}})")
                            .object();
  const QVariantMap m = mouvementStock::convertToMapStringDynamic(o).toMap();
  EXPECT_EQ(m.value("barcode"), QVariant(QStringLiteral("0012345")));
  EXPECT_EQ(m.value("iu"), QVariant(QStringLiteral("123")));
  // "42" would convert like any number; the field name keeps it as text.
  EXPECT_EQ(m.value("num"), QVariant(QStringLiteral("42")));
  EXPECT_EQ(m.value("qte"), QVariant(12.5));
  // A leading zero marks a code, which a double would shorten to 12. "0.5" below also starts with
  // a zero but is a decimal and converts.
  EXPECT_EQ(m.value("code"), QVariant(QStringLiteral("0012")));
  // Seventeen digits exceed what a double holds exactly (2^53 has sixteen), so conversion could
  // change the last digits.
  EXPECT_EQ(m.value("long"), QVariant(QStringLiteral("12345678901234567")));
  EXPECT_EQ(m.value("decimal"), QVariant(0.5));
  EXPECT_EQ(m.value("texte"), QVariant(QStringLiteral("abc")));
  const QVariantList data = m.value("data").toList();
  ASSERT_EQ(data.size(), 3);
  EXPECT_EQ(data[0].toMap().value("barcode"), QVariant(QStringLiteral("99")));
  EXPECT_EQ(data[0].toMap().value("pa"), QVariant(7.0));
  // List items that are not objects become invalid values but keep their place, so the list still
  // has three entries.
  EXPECT_FALSE(data[1].isValid());
  EXPECT_FALSE(data[2].isValid());
  EXPECT_EQ(m.value("sous").toMap().value("pv"), QVariant(1000.0));
  EXPECT_FALSE(mouvementStock::convertToMapStringDynamic(QJsonValue(QStringLiteral("x"))).isValid());
}

// Online, the stock in the result is the server's, nothing is written locally, and each kind of
// server failure maps to one message.
TEST_F(MouvementsStock, MouvementEnLigneEtReponsesDuServeur) {
  PreferencesStore::instance().setString("internet_only", "oui");
  const qint64 id = serveur().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, "M1", "S1", "Eau 50 cl", "0012345", 10,
                                  {{"pa", 1}, {"pv", 2}, {"_base", 10}});
    return *lignes_poussees_essai::idProduit(b, "M1", "PRS1_0012345");
  });
  // The row passed to the movements below comes from this call, as it would from the list, so the
  // barcode must come through with its leading zeros.
  const auto page = attendre(mouvementStock::apiCall(
      "get_produits", {{"idm", "M1"}, {"id_suc", "S1"}, {"limit", "30"}, {"offset", "0"}, {"search", ""}}));
  ASSERT_TRUE(page);
  const Row liste = page->value("data").toList().value(0).toMap();
  EXPECT_EQ(liste.value("barcode"), QVariant(QStringLiteral("0012345")));
  EXPECT_EQ(liste.value("id").toLongLong(), id);

  const ReglagesMouvement r = reglagesEssai("Admin", true);
  ResultatMouvement res = attendre(mouvementStock::enregistrer(r, liste, saisieEssai("Entree", "4")));
  EXPECT_DOUBLE_EQ(res.nouveauStock, 14);
  // One call under its key, the movement its one step.
  const RequeteHttp appel = serveur().requetesRecues(kEntreesEssai).last();
  EXPECT_EQ(appel.valeur("action"), "operation");
  EXPECT_TRUE(appel.valeur("cle").startsWith("insert_operation:"));
  // The payload is nested: etapes is the text of a JSON array, and the data of its first step is
  // itself JSON text, hence the two parses.
  const QJsonObject envoye = QJsonDocument::fromJson(QJsonDocument::fromJson(appel.valeur("etapes").toUtf8())
                                                         .array()
                                                         .at(0)
                                                         .toObject()
                                                         .value("data")
                                                         .toString()
                                                         .toUtf8())
                                 .object();
  EXPECT_EQ(envoye.value("barcode"), QJsonValue(QStringLiteral("0012345")));
  // Quantities and ids travel as JSON numbers while the barcode stays a string, which keeps
  // "0012345" whole.
  EXPECT_TRUE(envoye.value("qte").isDouble());
  EXPECT_TRUE(envoye.value("id_produit").isDouble());
  EXPECT_EQ(entrees_essai::journal(serveur()).last().value("barcode").toString(), "0012345");
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties"), 0) << "nothing written locally";

  // Another branch: no stock comparison, the list is left alone.
  SaisieMouvement ailleurs = saisieEssai("Sortie", "1");
  // S9 is not the current branch S1, so the local stock check does not apply and the refusal has
  // to come from the server.
  ailleurs.succursale = "S9";
  // Handlers are tried in order, so RefusMouvement comes first: a refusal raised before the server
  // was asked fails the test instead of passing as a server error.
  try {
    attendre(mouvementStock::enregistrer(r, liste, ailleurs));
    ADD_FAILURE();
  } catch (const RefusMouvement&) {
    ADD_FAILURE() << "refused before the server";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Produit introuvable dans cette succursale");
  }

  struct Panne {
    const char* nom;
    ComportementEssai c;
    QString message;
    bool pendu = false;  // the server never answers
  };
  // A server error is its refusal; an answer that cannot be read may hide a done movement, which a retry
  // does not do twice.
  const QString sansReponse = QString::fromUtf8(operationUnique::kSansReponse);
  for (const Panne& p :
       {Panne{"500", {0, 500, "oups"}, "Erreur serveur"}, Panne{"non JSON", {0, 200, "<html>"}, sansReponse},
        Panne{"pendu", {}, sansReponse, true}}) {
    SCOPED_TRACE(p.nom);
    // Filled only for the server that never answers, and kept alive to the end of the turn so that
    // it covers both operations.
    std::optional<DelaiDepasse> pendu;
    if (p.pendu) pendu.emplace(serveur(), QString(), 0.02);
    serveur().setComportement(kEntreesEssai, pendu ? pendu->comportement() : p.c);
    for (const QString& op : {QStringLiteral("Entree"), QStringLiteral("Transfert")}) {
      SaisieMouvement s = saisieEssai(op, "1");
      s.succursaleDestination = "S2";
      try {
        attendre(mouvementStock::enregistrer(r, liste, s));
        ADD_FAILURE();
      } catch (const ErreurMeruva& e) {
        EXPECT_EQ(e.message(), p.message);
      }
    }
    // Cleared on each turn so that one failure does not leak into the next.
    serveur().effacerComportements();
  }
  // Here the answer is readable and is a refusal, but without a message. The fallback text then
  // depends on the operation, unlike the failures above.
  serveur().setComportement(kEntreesEssai, {0, 200, R"({"status":"error"})", "application/json"});
  for (const QString& op : {QStringLiteral("Entree"), QStringLiteral("Transfert")}) {
    SaisieMouvement s = saisieEssai(op, "1");
    s.succursaleDestination = "S2";
    try {
      attendre(mouvementStock::enregistrer(r, liste, s));
      ADD_FAILURE();
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), op == "Entree" ? "Erreur inconnue côté serveur." : "Erreur inconnue.");
    }
  }
  serveur().effacerComportements();

  // A transfer reaches the journals as "Transfert" N and "Entree" N + "D".
  SaisieMouvement t = saisieEssai("Transfert", "3");
  t.succursaleDestination = "S2";
  res = attendre(mouvementStock::enregistrer(r, liste, t));
  EXPECT_TRUE(res.transfert);
  EXPECT_TRUE(res.courante);
  // 14 - 3 = 11. The row in liste still says 10, which would have given 7, so the figure comes
  // from the server. It also shows that the failed calls above moved nothing.
  EXPECT_DOUBLE_EQ(res.nouveauStock, 11);
  const Rows j = entrees_essai::journal(serveur());
  ASSERT_GE(j.size(), 3);
  // The transfer writes its exit first and its entry last, so they are the final two rows of the
  // journal.
  const Row sortie = j.at(j.size() - 2);
  const Row entree = j.last();
  EXPECT_EQ(sortie.value("operation").toString(), "Transfert");
  EXPECT_EQ(entree.value("operation").toString(), "Entree");
  EXPECT_EQ(entree.value("num").toString(), sortie.value("num").toString() + "D");
  EXPECT_EQ(entree.value("barcode").toString(), "0012345");
  // S2 did not have this product before: the transfer created it there with the 3 units received.
  EXPECT_DOUBLE_EQ(entrees_essai::produit(serveur(), "M1", "S2", "0012345").value("qte").toDouble(), 3);

  // The goods now leave S2 while the settings are still those of S1, so the result is flagged as
  // not being about the current branch.
  t.succursaleProvenance = "S2";
  t.succursaleDestination = "S1";
  EXPECT_FALSE(attendre(mouvementStock::enregistrer(r, liste, t)).courante);
}

// Local rows go up in slices of 500 and are marked as sent only once every slice has been
// accepted.
TEST_F(MouvementsStock, EnvoiParTranchesToutOuRien) {
  // The push engine would send and mark these rows on its own pass; only the hand upload is under test.
  const EnvoiEnPause pause;
  {
    const proprietaires::PorteeEssai essai;
    // 501 rows are one more than a slice holds, so the upload needs two requests: 500, then 1.
    db->rawUpdate(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 501) "
        "INSERT INTO entre_sorties (produit, operation, qte, barcode, idm, id_suc, status, etat, iu, "
        "date_operation) SELECT 'P', 'Entree', 1, 'B' || i, 'M1', 'S1', '0', 'no', 'IU' || i, '2024-06-01' "
        "FROM n");
  }
  // Neither this opening balance nor the row of S2 below may be sent. With them, 501 + 2 = 503
  // rows are waiting.
  mouvement({.barcode = "R", .operation = "Report initial", .qte = 3, .etat = "no"});
  mouvement({.barcode = "X", .qte = 3, .etat = "no", .idSuc = "S2"});

  // The second slice refused: none marked.
  int recues = 0;
  // Returning nullopt lets the server answer as usual. Only uploads are counted, because the path
  // is tested before the increment: the first slice goes through and the second is refused.
  serveur().setIntercepteur([&recues](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin != kSyncEntrees || ++recues < 2) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Quota"}});
  });
  ResultatEnvoiManuel res = attendre(mouvementStock::envoiEntrees());
  EXPECT_EQ(res.issue, ResultatEnvoiManuel::Issue::Refuse);
  EXPECT_EQ(res.message, "Quota");
  EXPECT_EQ(recues, 2);
  // The first slice was accepted by the server, yet its 500 rows are still waiting too.
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE etat = 'no'"), 503);
  // Removed before the next upload, which would otherwise have its slices refused as well.
  serveur().setIntercepteur(nullptr);
  serveur().oublierRequetes();

  // A row deleted while the copy travels stays to send.
  // The edit is made once the first slice has reached the server, not on a timer a loaded machine outruns.
  serveur().setComportement(kSyncEntrees, {1500, 0});
  auto envoi = mouvementStock::envoiEntrees();
  ASSERT_TRUE(attendreQue([&] { return !serveur().requetesRecues(kSyncEntrees).isEmpty(); }, 30000));
  {
    const proprietaires::PorteeEssai essai;
    // The row changes after its copy has left and before it is marked. Marking it would lose the
    // deletion, so it must stay 'no' and leave again next time.
    db->rawUpdate("UPDATE entre_sorties SET status = '1', delete_time = 'maintenant' WHERE iu = 'IU7'");
  }
  res = attendre(std::move(envoi));
  EXPECT_TRUE(res.envoye());
  const QList<RequeteHttp> posts = serveur().requetesRecues(kSyncEntrees);
  ASSERT_EQ(posts.size(), 2);
  EXPECT_EQ(QJsonDocument::fromJson(posts[0].valeur("entrees").toUtf8()).array().size(), 500);
  EXPECT_EQ(QJsonDocument::fromJson(posts[1].valeur("entrees").toUtf8()).array().size(), 1);
  EXPECT_EQ(posts[0].valeur("idm"), "M1");
  // All 501 rows were sent again after the refusal, but IU7 changed on the way, so 500 are marked.
  EXPECT_EQ(res.marquees, 500);
  EXPECT_EQ(db->rawQuery("SELECT etat FROM entre_sorties WHERE iu = 'IU7'").first().value("etat"), "no");
  EXPECT_EQ(db->rawQuery("SELECT etat FROM entre_sorties WHERE barcode = 'R'").first().value("etat"), "no")
      << "opening balances never leave";
  serveur().effacerComportements();

  // Nothing left of the branch but the edited row and the opening balance.
  serveur().oublierRequetes();
  // Only IU7 is sent: a deleted row still travels, whereas the opening balance and the row of S2
  // do not.
  res = attendre(mouvementStock::envoiEntrees());
  EXPECT_EQ(res.lignes, 1);
}

// A save must reach its end even if its sheet is closed meanwhile. The callback then still reports
// the new stock, but no result dialog opens.
TEST_F(MouvementsStock, FeuilleFermeePendantLEnregistrement) {
  PreferencesStore::instance().setString("internet_only", "oui");
  serveur().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, "M1", "S1", "Savon", "S-1", 10, {{"pa", 1}, {"pv", 2}, {"_base", 10}});
  });
  const auto page = attendre(mouvementStock::apiCall("get_produits", {{"idm", "M1"}, {"id_suc", "S1"}}));
  const Row liste = page->value("data").toList().value(0).toMap();
  ContexteMouvement ctx;
  ctx.reglages = reglagesEssai("Admin", true);
  ctx.succursales = {{{"id_suc", "S1"}, {"nom_succursal", "Gombe"}},
                     {{"id_suc", "S2"}, {"nom_succursal", "Limete"}}};
  ctx.ecran = nav.get();
  int miseAJour = 0;
  double stock = 0;
  // Captures the test's counters by reference, so each save started here has to be waited for
  // before the test returns.
  ctx.apresEcriture = [&](const Row&, const ResultatMouvement& r) {
    ++miseAJour;
    stock = r.nouveauStock;
  };
  // QPointer turns null when the sheet is deleted, which lets the end of the test check that it is
  // gone.
  QPointer<MouvementStockSheet> f = MouvementStockSheet::ouvrir(ctx, liste, nav.get());
  epuiserEvenements();
  enfant<QLineEdit>(f, "quantite")->setText("2");
  auto* op = enfant<QComboBox>(f, "operation");
  // Chosen by the item's data, so the test does not depend on the displayed label.
  op->setCurrentIndex(op->findData("Entree"));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    essaiStock::capturer(nav.get(), "mouvement_stock", f);
  }
  theme::appliquer(false);
  // Holds the answer back for 300 ms so that the sheet can be closed while the save is still
  // running.
  serveur().setComportement(kEntreesEssai, {300, 0});
  enfant<QPushButton>(f, "enregistrer")->click();
  // The button is disabled within the click itself, which prevents a second click from recording
  // the movement twice.
  EXPECT_FALSE(enfant<QPushButton>(f, "enregistrer")->isEnabled());
  // From here only the callback can tell that the save has ended: 10 + 2 = 12, reported once.
  f->reject();
  ASSERT_TRUE(attendreQue([&] { return miseAJour == 1; }));
  EXPECT_DOUBLE_EQ(stock, 12);
  laisserPasserTempsReel(50);  // a result, were one shown, would open meanwhile
  EXPECT_EQ(essaiStock::dialogue("dialogueResultat"), nullptr);
  EXPECT_EQ(entrees_essai::journal(serveur()).size(), 1);
  serveur().effacerComportements();

  // Saved with the sheet open: the sheet closes and says so; a refusal keeps it open.
  f = MouvementStockSheet::ouvrir(ctx, liste, nav.get());
  epuiserEvenements();
  enfant<QLineEdit>(f, "quantite")->setText("2");
  op = enfant<QComboBox>(f, "operation");
  op->setCurrentIndex(op->findData("Transfert"));
  // No destination has been chosen, so this save is refused. The sheet stays open with its button
  // enabled again, ready for the correction made below.
  enfant<QPushButton>(f, "enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("dialogueResultat") != nullptr; }));
  auto* d = essaiStock::dialogue("dialogueResultat");
  EXPECT_EQ(enfant<QLabel>(d, "messageResultat")->text(), "Choisissez la succursale de destination.");
  EXPECT_TRUE(f && f->isVisible());
  EXPECT_TRUE(enfant<QPushButton>(f, "enregistrer")->isEnabled());
  d->accept();
  epuiserEvenements();
  auto* dest = enfant<QComboBox>(f, "destination");
  dest->setCurrentIndex(dest->findData("S2"));
  enfant<QPushButton>(f, "enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return essaiStock::dialogue("dialogueResultat") != nullptr; }));
  d = essaiStock::dialogue("dialogueResultat");
  EXPECT_EQ(enfant<QLabel>(d, "titreResultat")->text(), "Succès");
  EXPECT_EQ(enfant<QLabel>(d, "messageResultat")->text(), "Transfert effectué avec succès !");
  // 12 - 2 = 10, counted from the server's stock after the first save.
  EXPECT_DOUBLE_EQ(stock, 10);
  // Lets a deferred deletion of the sheet take place before its pointer is checked.
  epuiserEvenements();
  EXPECT_TRUE(f.isNull());
  d->accept();
}
