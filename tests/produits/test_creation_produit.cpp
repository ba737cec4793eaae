/*
 * Checks how a product form becomes stored data: ligneCreation() turns the input and the current
 * context into one row, which creerLocal() saves in the local database or creerEnLigne() posts to
 * the server, each with an opening stock entry and cost charges where there are some. Other tests
 * cover refused duplicates, rollback, reinstating a deleted product, the schema step that adds
 * older columns, and the charges on their own. The context is read from the shared preferences
 * each time it is asked for, so a test changes firm, branch or mode by setting a preference first.
 * The clock is shared as well and is reset after each test.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "produits/cout_revient_service.h"
#include "produits/creation_produit.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

class CreationProduitTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=F1", "idsuc=S1", "nom=Awa", "email=awa@exemple.cd", "id=7", "devise=USD"});
  }
  // The clock and the delay factor outlive a test, so both go back to normal here; a fixed clock
  // left behind would give later tests the same generated codes and dates.
  void TearDown() override {
    horloge::reinitialiser();
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }

  // The fixed prices make the totals easy to follow: a quantity of 24 gives tot_pa = 24 × 1.5 =
  // 36.
  static SaisieProduit saisie(const QString& nom, const QString& barcode, double qte) {
    SaisieProduit s;
    s.produit = nom;
    s.barcode = barcode;
    s.pa = 1.5;
    s.pv = 2.25;
    s.qte = qte;
    s.qteParGros = 12;
    return s;
  }

  // The form's save on the local database, without the dialog.
  static qint64 creer(const SaisieProduit& s, const QList<ChargeRevient>& charges = {}) {
    // The context is read anew on each call, so a preference changed between two saves applies to
    // the second.
    const ContexteCreation c = ContexteCreation::courant();
    // A code is generated only when the form left it empty; a typed code is kept as it is, even
    // one of three digits.
    const QString bc = s.barcode.isEmpty() ? CreationProduit::_generateValidEAN13(c.idm) : s.barcode;
    const Row ligne = CreationProduit::ligneCreation(s, bc, s.categorie, c);
    return CreationProduit::creerLocal(ligne, c, IdentifiantsEntree::nouveaux(c, horloge::maintenant()),
                                       charges);
  }

  // Returns the message of a refused save, or an empty string when the save went through. Other
  // exception types are not caught and fail the test.
  static QString refus(const SaisieProduit& s, const QList<ChargeRevient>& charges = {}) {
    try {
      creer(s, charges);
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }

  static Rows requete(const QString& sql, const QVariantList& args = {}) {
    return DatabaseService::instance().rawQuery(sql, args);
  }
};

TEST_F(CreationProduitTest, ChiffreDeControleEan13) {
  // Digits are weighted 1 and 3 in turn. For 524030514073 the sum is 28 + 3 × 6 = 46, and 4 brings
  // it to 50. For 100000000003 the sum is 1 + 9 = 10, already a multiple of ten, so the digit must
  // be 0 and not 10.
  const struct {
    const char* douze;
    int chiffre;
  } cas[] = {{"524030514073", 4},
             {"400638133393", 1},
             {"978020137962", 4},
             {"100000000003", 0},
             {"000000000000", 0}};
  for (const auto& c : cas)
    EXPECT_EQ(CreationProduit::_calculateEAN13Checksum(QString::fromLatin1(c.douze)), c.chiffre) << c.douze;
}

TEST_F(CreationProduitTest, LeCodeFabriqueEstUniqueDansLaFirme) {
  // The generated code depends on the clock, so the time is fixed to make the expected values
  // exact.
  horloge::fixer(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 39)));
  // Asking for a code does not reserve it: the first save below gets this same one.
  EXPECT_EQ(CreationProduit::_generateValidEAN13(QStringLiteral("F1")), QStringLiteral("5240305140734"));
  // Two empty-code saves within ten seconds both succeed, the second one on the next code.
  creer(saisie(QStringLiteral("Savon"), {}, 0));
  horloge::avancer(5000);
  creer(saisie(QStringLiteral("Sel"), {}, 0));
  const Rows r = requete(QStringLiteral("SELECT barcode FROM produits WHERE idm = 'F1' ORDER BY id"));
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0].value(QStringLiteral("barcode")), QStringLiteral("5240305140734"));
  // The twelfth digit goes from 3 to 4. It has weight 3, so the sum rises from 46 to 49 and the
  // check digit becomes 1.
  EXPECT_EQ(r[1].value(QStringLiteral("barcode")), QStringLiteral("5240305140741"));
  // Another firm's products do not hold it.
  EXPECT_EQ(CreationProduit::_generateValidEAN13(QStringLiteral("F2")), QStringLiteral("5240305140741"));
}

TEST_F(CreationProduitTest, LesVingtHuitColonnesDeLaCreation) {
  // attendu lists just the columns that a case is about, so a missing column there is not an
  // error.
  struct Cas {
    const char* nom;
    bool gros, parrainage;
    QString devise, deviseChoisie, stoc;
    Row attendu;
  };
  // With wholesale on, empty units become "pièce" and "1"; with it off they are blank. The chosen
  // currency wins over the firm's, and "FC" is used when neither is set. A minimum of "7" is
  // stored as 7, while "2.5" and an empty text both give 0. Without sponsorship the buyer gets the
  // plain 4 points and the sponsor 0; with it, point is 0 and the separate 3, 2 and 1 are kept.
  const Cas cas[] = {
      {"gros actif, devise de la firme",
       true,
       false,
       QStringLiteral("USD"),
       {},
       QStringLiteral("2.5"),
       {{QStringLiteral("unite_base"), QStringLiteral("pièce")},
        {QStringLiteral("unite_gros"), QStringLiteral("1")},
        {QStringLiteral("devise"), QStringLiteral("USD")},
        {QStringLiteral("stoc_risque"), 0},
        {QStringLiteral("point"), 4.0},
        {QStringLiteral("point_acheteur"), 4.0},
        {QStringLiteral("point_parrain1"), 0.0}}},
      {"gros inactif, sans devise",
       false,
       true,
       {},
       {},
       QStringLiteral("7"),
       {{QStringLiteral("unite_base"), QString()},
        {QStringLiteral("unite_gros"), QString()},
        {QStringLiteral("devise"), QStringLiteral("FC")},
        {QStringLiteral("stoc_risque"), 7},
        {QStringLiteral("point"), 0.0},
        {QStringLiteral("point_acheteur"), 3.0},
        {QStringLiteral("point_parrain1"), 2.0},
        {QStringLiteral("point_parrain2"), 1.0}}},
      {"devise choisie, minimum vide",
       false,
       false,
       QStringLiteral("USD"),
       QStringLiteral("EURO"),
       {},
       {{QStringLiteral("devise"), QStringLiteral("EURO")}, {QStringLiteral("stoc_risque"), 0}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ContexteCreation ctx = ContexteCreation::courant();
    // The options are set on a copy of the context, so the preferences stay untouched from one
    // case to the next.
    ctx.venteGros = c.gros;
    ctx.parrainage = c.parrainage;
    ctx.devise = c.devise;
    SaisieProduit s = saisie(QStringLiteral("Riz"), {}, 4);
    s.devise = c.deviseChoisie;
    s.stocRisque = c.stoc;
    s.point = 4;
    s.pointAcheteur = 3;
    s.pointParrain1 = 2;
    s.pointParrain2 = 1;
    const Row ligne = CreationProduit::ligneCreation(s, QStringLiteral("123"), QStringLiteral("A1L"), ctx);
    // The count catches a column too many, the loop below a column missing.
    EXPECT_EQ(QStringList(ligne.keys()).size(), 28);
    for (const QString& col : CreationProduit::colonnesCreation())
      EXPECT_TRUE(ligne.contains(col)) << col.toStdString();
    for (auto it = c.attendu.begin(); it != c.attendu.end(); ++it)
      EXPECT_EQ(ligne.value(it.key()), it.value()) << it.key().toStdString();
    // 4 × 1.5 = 6 and 4 × 2.25 = 9: the totals are worked out from the quantity typed, not entered
    // in the form.
    EXPECT_EQ(ligne.value(QStringLiteral("tot_pa")).toDouble(), 6.0);
    EXPECT_EQ(ligne.value(QStringLiteral("tot_pv")).toDouble(), 9.0);
  }
  // The server reads the members in the creation order.
  const Row ligne = CreationProduit::ligneCreation(saisie(QStringLiteral("Riz"), {}, 0), QStringLiteral("1"),
                                                   QStringLiteral("A1L"), ContexteCreation::courant());
  // The column list passed in sets the order of the members. Whole numbers keep their decimal, as
  // in 0.0 and 12.0, while status stays a string.
  const QString json = CreationProduit::json(ligne, CreationProduit::colonnesCreation());
  EXPECT_TRUE(
      json.startsWith(QStringLiteral("{\"produit\":\"Riz\",\"pa\":1.5,\"pv\":2.25,\"prix_gros\":0.0,")));
  EXPECT_TRUE(json.endsWith(QStringLiteral("\"qte_par_gros\":12.0,\"status\":\"0\",\"etat\":\"no\"}")));
}

TEST_F(CreationProduitTest, CreationLocaleAvecSonEntreeDeStock) {
  const qint64 id = creer(saisie(QStringLiteral("Savon"), QStringLiteral("111"), 24));
  // Saving a product with a quantity writes a second row, the opening entry, in the stock journal.
  // It has to carry the same quantity as the product and point to it by id_produit.
  const Rows entrees = requete(QStringLiteral("SELECT * FROM entre_sorties WHERE barcode = '111'"));
  ASSERT_EQ(entrees.size(), 1);
  const Row& e = entrees.first();
  EXPECT_EQ(e.value(QStringLiteral("operation")), QStringLiteral("Entree"));
  EXPECT_EQ(e.value(QStringLiteral("qte")).toDouble(), 24.0);
  EXPECT_EQ(e.value(QStringLiteral("id_produit")).toLongLong(), id);
  EXPECT_EQ(e.value(QStringLiteral("provenance")), QStringLiteral("stock"));
  EXPECT_EQ(e.value(QStringLiteral("qte_par_gros")).toDouble(), 12.0);
  EXPECT_EQ(e.value(QStringLiteral("date_operation")), horloge::maintenant().date().toString(Qt::ISODate));
  // The entry is marked 'no' as a row still to be sent.
  EXPECT_EQ(e.value(QStringLiteral("etat")), QStringLiteral("no"));
  EXPECT_TRUE(e.value(QStringLiteral("num")).toString().startsWith(QStringLiteral("EL7")));
  const Row p =
      requete(QStringLiteral("SELECT qte, tot_pa, etat, iu FROM produits WHERE id = ?"), {id}).first();
  EXPECT_EQ(p.value(QStringLiteral("qte")).toDouble(), 24.0);
  EXPECT_EQ(p.value(QStringLiteral("tot_pa")).toDouble(), 36.0);
  // The write layer gave the product its own merge key.
  EXPECT_TRUE(p.value(QStringLiteral("iu")).toString().startsWith(QStringLiteral("ZEV")));

  // No entry for a zero quantity nor for a service.
  SaisieProduit service = saisie(QStringLiteral("Coupe"), QStringLiteral("222"), 0);
  service.nature = QStringLiteral("Service");
  creer(service);
  creer(saisie(QStringLiteral("Sel"), QStringLiteral("333"), 0));
  EXPECT_EQ(requete(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode IN ('222', '333')"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            0);
}

TEST_F(CreationProduitTest, DoublonsRefusesSansToucherAuxChargesDuProprietaire) {
  // The owner of code 111 gets one charge, which the refused saves below must neither replace nor
  // add to.
  creer(saisie(QStringLiteral("Savon"), QStringLiteral("111"), 0), {{{}, QStringLiteral("Transport"), 100}});
  struct Cas {
    QString nom, code, message;
  } cas[] = {
      {QStringLiteral("SAVON"), QStringLiteral("999"), QStringLiteral("Exception: Produit déjà existant")},
      {QStringLiteral("Savon noir"), QStringLiteral("111"),
       QStringLiteral("Exception: Code-barres déjà utilisé")},
  };
  // The first case is refused for its name although its code is free, and "SAVON" shows that case
  // is ignored. The second has a new name but a code in use. Each brings its own charge, so a
  // charge written before the check would show up.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    EXPECT_EQ(refus(saisie(c.nom, c.code, 5), {{{}, QStringLiteral("Douane"), 40}}), c.message);
  }
  const Rows charges =
      requete(QStringLiteral("SELECT libelle, status FROM charges_produit WHERE barcode = '111'"));
  ASSERT_EQ(charges.size(), 1);
  EXPECT_EQ(charges[0].value(QStringLiteral("libelle")), QStringLiteral("Transport"));
  EXPECT_EQ(requete(QStringLiteral("SELECT COUNT(*) AS n FROM produits"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            1);
  // Another branch's row does not count.
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("S2"));
  EXPECT_EQ(refus(saisie(QStringLiteral("Savon"), QStringLiteral("111"), 0)), QString());
}

TEST_F(CreationProduitTest, UnePanneDansLaTransactionNeLaisseRien) {
  // The trigger makes the stock entry fail partway through the save. The quantity of 24 matters:
  // with zero no entry would be written and the trigger would not fire.
  semis(DatabaseService::instance())
      .execute(QStringLiteral("CREATE TRIGGER panne_essai BEFORE INSERT ON entre_sorties BEGIN SELECT "
                              "RAISE(ABORT, 'panne'); END"));
  EXPECT_THROW(creer(saisie(QStringLiteral("Savon"), QStringLiteral("111"), 24),
                     {{{}, QStringLiteral("Transport"), 5}}),
               std::exception);
  // Product, entry and charge share one transaction, so all three tables must be empty. A product
  // left without its entry would have a stock that its journal does not explain.
  for (const char* table : {"produits", "entre_sorties", "charges_produit"})
    EXPECT_TRUE(requete(QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(table)).isEmpty()) << table;
}

TEST_F(CreationProduitTest, RestaurationLocale) {
  const qint64 id = creer(saisie(QStringLiteral("Savon"), QStringLiteral("111"), 10));
  // Deletion is only a status change, so the row, its id and its stock entry remain for the
  // reinstatement to find.
  DatabaseService::instance().execute(QStringLiteral("UPDATE produits SET status = 1 WHERE id = ?"), {id});
  const ContexteCreation c = ContexteCreation::courant();
  // Looks up a deleted product by its code. The result gives the id that restaurerLocal() needs
  // and the old name, still "Savon" at this point.
  const auto supprime = CreationProduit::supprimeLocal(QStringLiteral("111"), c);
  ASSERT_TRUE(supprime.has_value());
  EXPECT_EQ(supprime->id, id);
  EXPECT_EQ(supprime->produit, QStringLiteral("Savon"));

  SaisieProduit s = saisie(QStringLiteral("Savon neuf"), QStringLiteral("111"), 5);
  s.pv = 3;
  const Row ligne = CreationProduit::ligneCreation(s, s.barcode, {}, c);
  // Reinstating rewrites the existing row under its old id with the new name and price, and adds a
  // stock entry for the quantity typed.
  CreationProduit::restaurerLocal(id, ligne, c, IdentifiantsEntree::nouveaux(c, horloge::maintenant()),
                                  {{{}, QStringLiteral("Transport"), 2}});
  const Row p =
      requete(QStringLiteral("SELECT produit, pv, status, qte FROM produits WHERE id = ?"), {id}).first();
  EXPECT_EQ(p.value(QStringLiteral("produit")), QStringLiteral("Savon neuf"));
  EXPECT_EQ(p.value(QStringLiteral("pv")).toDouble(), 3.0);
  EXPECT_EQ(p.value(QStringLiteral("status")).toInt(), 0);
  // 10 from the first entry plus 5 from the reinstatement: the old journal still counts, so the
  // new quantity is added and does not replace the stock.
  EXPECT_EQ(p.value(QStringLiteral("qte")).toDouble(), 15.0);
  EXPECT_EQ(requete(QStringLiteral(
                        "SELECT COUNT(*) AS n FROM entre_sorties WHERE motif = 'Restauration du produit'"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            1);
  // Still one product row, so no second one was inserted beside the deleted one.
  EXPECT_EQ(requete(QStringLiteral("SELECT COUNT(*) AS n FROM produits"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            1);
  EXPECT_EQ(requete(QStringLiteral("SELECT COUNT(*) AS n FROM charges_produit WHERE barcode = '111'"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            1);
  // Once live again, the product must no longer be offered for reinstatement.
  EXPECT_FALSE(CreationProduit::supprimeLocal(QStringLiteral("111"), c).has_value());
}

TEST_F(CreationProduitTest, CreationEnLigneSeulement) {
  // Set before the context is read, since the online calls below all use this one context.
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  const ContexteCreation c = ContexteCreation::courant();
  const auto ligne = [&](const QString& nom, const QString& code, double qte) {
    return CreationProduit::ligneCreation(saisie(nom, code, qte), code, QStringLiteral("Boissons"), c);
  };
  // New identifiers for each call, so that two entries do not share them.
  const auto ids = [&] { return IdentifiantsEntree::nouveaux(c, horloge::maintenant()); };
  const QString chemin = QStringLiteral("/meruva/mob/api_ajout_produit.php");
  // Lists the actions posted to this address in the order received, since the last
  // oublierRequetes().
  const auto actions = [&] {
    QStringList a;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(chemin))
      a << r.valeur(QStringLiteral("action"));
    return a;
  };

  // The server records the opening entry itself ("mouvement" "1"): nothing follows.
  const QString id =
      attendre(CreationProduit::creerEnLigne(ligne(QStringLiteral("Savon"), QStringLiteral("111"), 24), c,
                                             ids(), {{{}, QStringLiteral("Transport"), 9}}));
  EXPECT_FALSE(id.isEmpty());
  EXPECT_EQ(actions(), QStringList{QStringLiteral("add_product")});
  // The opening entry travels inside the creation request, as JSON text in the "mouvement" field.
  const RequeteHttp envoi = serveurEssai().requetesRecues(chemin).last();
  EXPECT_EQ(QJsonDocument::fromJson(envoi.valeur(QStringLiteral("mouvement")).toUtf8())
                .object()
                .value(QStringLiteral("qte"))
                .toDouble(),
            24.0);
  // The charge goes to another address, the one charges are also read from at the end of this
  // file, so it does not appear among the actions above.
  EXPECT_EQ(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_produits.php")).size(), 1);
  // In this mode nothing is written to the local table.
  EXPECT_TRUE(requete(QStringLiteral("SELECT 1 FROM produits")).isEmpty());

  // "0": the entry goes on its own; a zero quantity sends none.
  serveurEssai().oublierRequetes();
  serveurEssai().setComportement(
      chemin, {0, 200, QByteArrayLiteral(R"({"status":"success","id":42,"mouvement":"0"})"),
               QByteArrayLiteral("application/json"), 1});
  attendre(
      CreationProduit::creerEnLigne(ligne(QStringLiteral("Sel"), QStringLiteral("222"), 3), c, ids(), {}));
  EXPECT_EQ(actions(), (QStringList{QStringLiteral("add_product"), QStringLiteral("add_mouvement")}));
  // The server answered with the number 42; the separate entry carries it as text, which links it
  // to the product just created.
  EXPECT_EQ(QJsonDocument::fromJson(
                serveurEssai().requetesRecues(chemin).last().valeur(QStringLiteral("data")).toUtf8())
                .object()
                .value(QStringLiteral("id_produit"))
                .toString(),
            QStringLiteral("42"));
  serveurEssai().oublierRequetes();
  attendre(
      CreationProduit::creerEnLigne(ligne(QStringLiteral("Thé"), QStringLiteral("333"), 0), c, ids(), {}));
  // With a zero quantity the field is left out altogether, not sent with a 0.
  EXPECT_FALSE(serveurEssai().requetesRecues(chemin).last().aChamp(QStringLiteral("mouvement")));

  // Reinstatement: found, restored with its entry in one call.
  // Made under its key, the product is a pushed row: deleted as the devices' push deletes it.
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    lignes_poussees_essai::changerPoussee(b, -id.toLongLong(), {{"status", 1}});
  });
  const auto supprime =
      attendre(CreationProduit::supprimeEnLigne(ligne(QStringLiteral("Savon"), QStringLiteral("111"), 2), c));
  ASSERT_TRUE(supprime.has_value());
  EXPECT_EQ(supprime->produit, QStringLiteral("Savon"));
  // Clears the earlier requests so that the list below shows the reinstatement alone: one call,
  // with no add_mouvement after it.
  serveurEssai().oublierRequetes();
  attendre(CreationProduit::restaurerEnLigne(
      supprime->id, ligne(QStringLiteral("Savon"), QStringLiteral("111"), 2), c, ids(), {}));
  EXPECT_EQ(actions(), QStringList{QStringLiteral("restore_product")});
  // Live again, its opening 24 and the entry of 2 in the firm's journal.
  EXPECT_EQ(serveurEssai().avecBase([](ConnexionSqlite& b) {
    return lignes_poussees_essai::stock(b, QStringLiteral("F1"), QStringLiteral("S1"), QStringLiteral("111"));
  }),
            std::optional<double>(26));

  // Returns the error message of a creation, or an empty string if it succeeded. The name is made
  // from the code, so "X111" is new and only the code can clash.
  const auto echec = [&](const QString& code) -> QString {
    try {
      attendre(CreationProduit::creerEnLigne(ligne(QStringLiteral("X") + code, code, 1), c, ids(), {}));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  };
  // Code 111 is taken again because the product was reinstated just above; before that it belonged
  // to a deleted one.
  EXPECT_EQ(echec(QStringLiteral("111")), QStringLiteral("Exception: Code-barres déjà utilisé"));
  // The three failures give three messages: the HTTP status, a general text when the refusal has
  // none of its own, and a timeout.
  serveurEssai().setComportement(chemin, {0, 500, QByteArrayLiteral("oups")});
  EXPECT_EQ(echec(QStringLiteral("444")), QStringLiteral("Exception: HTTP 500"));
  serveurEssai().setComportement(chemin, {0, 200, QByteArrayLiteral(R"({"status":"error"})")});
  EXPECT_EQ(echec(QStringLiteral("444")), QStringLiteral("Exception: Erreur API"));
  // This object stays in scope until the test ends, so it is still in force for the
  // deleted-product check below.
  DelaiDepasse pendu(serveurEssai(), chemin, 0.02);
  EXPECT_TRUE(echec(QStringLiteral("444")).startsWith(QStringLiteral("Délai")));
  // A failed check counts as no deleted product.
  EXPECT_FALSE(
      attendre(CreationProduit::supprimeEnLigne(ligne(QStringLiteral("Savon"), QStringLiteral("111"), 2), c))
          .has_value());
}

TEST_F(CreationProduitTest, ColonnesAnciennesAjouteesUneFois) {
  auto& db = DatabaseService::instance();
  semis(db).execute(QStringLiteral("CREATE TABLE produits_neuf AS SELECT * FROM produits"));
  semis(db).execute(QStringLiteral("DROP TABLE produits"));
  // Stands for a database from before the added columns, with one row in it so that the values
  // given to existing products can be checked.
  semis(db).execute(QStringLiteral(
      "CREATE TABLE produits (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, pv REAL, idm TEXT)"));
  db.execute(QStringLiteral("INSERT INTO produits (produit, pv, idm) VALUES ('Savon', 2.5, 'F1')"));
  etapeSeule(MigrationV120(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  // Run a second time on purpose: columns that are already there must be neither added again,
  // which SQLite would reject, nor refilled.
  etapeSeule(MigrationV120(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  const Row r = requete(QStringLiteral("SELECT prix_gros, remise, emplacement FROM produits")).first();
  // An existing product takes its selling price, 2.5, as wholesale price and gets a discount of 0,
  // while the location stays null.
  EXPECT_EQ(r.value(QStringLiteral("prix_gros")).toDouble(), 2.5);
  EXPECT_EQ(r.value(QStringLiteral("remise")).toDouble(), 0.0);
  EXPECT_TRUE(r.value(QStringLiteral("emplacement")).isNull());
}

TEST(ChargesDeRevient, LectureDesMontantsEtTotal) {
  // A decimal comma is accepted, and spaces between thousands are dropped, including the narrow
  // no-break one (U+202F). Text that is not a number and a null value count as 0 instead of
  // raising an error.
  const struct {
    QVariant v;
    double attendu;
  } cas[] = {{QVariant(12.5), 12.5},
             {QVariant(QStringLiteral("12,5")), 12.5},
             {QVariant(QStringLiteral("1 500,50")), 1500.5},
             {QVariant(QStringLiteral("1\u202f500,5")), 1500.5},
             {QVariant(QStringLiteral("abc")), 0},
             {QVariant(), 0},
             {QVariant(7), 7}};
  for (const auto& c : cas)
    EXPECT_DOUBLE_EQ(ChargeRevient::_d(c.v), c.attendu) << c.v.toString().toStdString();
  // Exact equality is intended: 0.1 + 0.2 in doubles is slightly more than 0.3, so the total has
  // to be rounded. The next line shows that it is to four decimals, 1.00005 becoming 1.0001.
  EXPECT_EQ(CoutRevientService::total({{{}, {}, 0.1}, {{}, {}, 0.2}}), 0.3);
  EXPECT_EQ(CoutRevientService::total({{{}, {}, 1.00005}}), 1.0001);
}

TEST_F(CreationProduitTest, ChargesEnregistreesParBrancheEtRetirees) {
  // Of the three lines, the one with neither label nor amount is dropped. "Douane" has a zero
  // amount but a label, so it is kept, which leaves two.
  attendre(CoutRevientService::enregistrer(
      QStringLiteral("111"),
      {{{}, QStringLiteral("Transport"), 100}, {{}, {}, 0}, {{}, QStringLiteral("Douane"), 0}}));
  QList<ChargeRevient> lignes = attendre(CoutRevientService::lire(QStringLiteral("111")));
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_EQ(lignes[0].libelle, QStringLiteral("Transport"));
  // Saving gave the line a key, which lets the next save recognise it as the same charge.
  EXPECT_FALSE(lignes[0].iu.isEmpty());
  // A row without iu stays; the other branch sees nothing.
  DatabaseService::instance().execute(
      QStringLiteral("INSERT INTO charges_produit (iu, barcode, libelle, montant, idm, id_suc, status) "
                     "VALUES ('', '111', 'Ancien', 3, 'F1', 'S1', '0')"));
  // Empties iu after the insertion, so the row has no key even if one was supplied on the way in.
  DatabaseService::instance().execute(
      QStringLiteral("UPDATE charges_produit SET iu = '' WHERE libelle = 'Ancien'"));
  // The list was read before "Ancien" was added, so this removes "Douane" and "Ancien" is not in
  // it either.
  lignes.removeLast();
  attendre(CoutRevientService::enregistrer(QStringLiteral("111"), lignes));
  const Rows r = requete(QStringLiteral("SELECT libelle, status FROM charges_produit ORDER BY id"));
  // Three rows, not four: "Transport" was matched by its key and not inserted again. "Douane",
  // absent from the saved list, is kept with status '1', while "Ancien" is also absent but has no
  // key and so stays live.
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[1].value(QStringLiteral("status")), QStringLiteral("1"));
  EXPECT_EQ(r[2].value(QStringLiteral("status")), QStringLiteral("0"));
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("S2"));
  EXPECT_TRUE(attendre(CoutRevientService::lire(QStringLiteral("111"))).isEmpty());

  // From here on the charges are saved to the server and read from it. The single line found is
  // "Fret", so nothing from the local table is mixed in.
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  attendre(CoutRevientService::enregistrer(QStringLiteral("111"), {{{}, QStringLiteral("Fret"), 12.5}}));
  lignes = attendre(CoutRevientService::lire(QStringLiteral("111")));
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes[0].montant, 12.5);
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_produits.php"),
                                 {0, 500, QByteArrayLiteral("oups")});
  // A failed read gives an empty list and no exception, so a caller cannot tell it from a product
  // without charges.
  EXPECT_TRUE(attendre(CoutRevientService::lire(QStringLiteral("111"))).isEmpty());
}

}  // namespace
