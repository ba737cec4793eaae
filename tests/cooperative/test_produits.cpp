/*
 * Follows savings and credit products from typed fields to stored rows, server exchange, screens
 * and the recovery report. A Row of strings goes through valider, which gives either a typed Row
 * or a refusal text; the typed Row goes to addProduit with the rows currently listed, and later to
 * envoiProduits. The same functions serve both kinds, told apart by the descriptor epargne() or
 * credit(). Preferences such as idm, idsuc and role, the clock and the test server's behaviour are
 * shared state, so a test sets them just before the call that depends on them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include "cooperative_support.h"
#include "core/erreur.h"
#include "core/iu_aleatoire.h"
#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "core/taches.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "secteurs/cooperative/produits_screen.h"
#include "secteurs/cooperative/raccordement_cooperative.h"
#include "secteurs/cooperative/rapport_recouvrement.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/carte_glissante.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace produitsTest {

namespace pc = produitsCooperative;

namespace {
// Holds text values, as typed fields do, so number reading is left to valider. A field not listed
// is absent from the Row, which differs from a field present but empty.
Row saisieDe(std::initializer_list<std::pair<QString, QString>> champs) {
  Row r;
  for (const auto& [k, v] : champs) r.insert(k, v);
  return r;
}

// An empty result means the input was accepted, which lets one table mix accepted and refused
// cases.
QString refusDe(const std::variant<Row, QString>& v) {
  return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
}

void capturer(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("cooperative_") + nom, 150);
}
}  // namespace

// Common ground for the product tests; the screen and report fixtures below derive from it and
// reuse valide and the server access.
class ProduitsCoop : public TestCooperative {
 protected:
  void SetUp() override { TestCooperative::SetUp(); }
  // std::get throws when valider has answered with a refusal, so a test that feeds wrong input
  // stops here instead of storing an empty product.
  static Row valide(const DescripteurProduits& d, const Row& s) { return std::get<Row>(pc::valider(d, s)); }
  // M1's rows as the server's routes read them, in the order they came.
  Rows serveur(const char* table) {
    // A named object, so that it lives until the query has run; a temporary would be destroyed at
    // the end of its own statement.
    const garde_entreprise_essai::Expediteur m1(QStringLiteral("M1"));
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      // The condition id < 0 sorts as 0 or 1, so negative ids come after the others: 3, -2 and 1
      // are read as 1, 3, -2.
      return b.rawQuery(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id < 0, id")
                            .arg(lignes_poussees_essai::enLigne(b, QLatin1String(table))));
    });
  }
};

// The category decides which fields count: the amount for COTISATION FERMEE, both percentages and
// the frequency for DAT, the withdrawal percentage for TOTTINE and COURANT. Name and category are
// asked for before any of these.
TEST_F(ProduitsCoop, ValidationEpargneParCategorie) {
  const auto& e = pc::epargne();
  struct Cas {
    Row saisie;
    QString refus;
  };
  // Each row has one thing wrong, so the expected text points at one check. An empty field and an
  // unreadable one give different texts: "" for the contribution asks for the amount, "abc" is
  // quoted back with the field's label.
  const Cas cas[] = {
      {saisieDe({{"produit", ""}, {"categorie", "DAT"}}),
       "Veuillez remplir le nom du produit et la catégorie !"},
      {saisieDe({{"produit", "A"}, {"categorie", ""}}),
       "Veuillez remplir le nom du produit et la catégorie !"},
      {saisieDe({{"produit", "A"}, {"categorie", "COTISATION FERMEE"}, {"montant_cotisation", ""}}),
       "Veuillez saisir le montant de cotisation !"},
      {saisieDe({{"produit", "A"}, {"categorie", "COTISATION FERMEE"}, {"montant_cotisation", "abc"}}),
       "Montant de cotisation : « abc » n'est pas un nombre."},
      // A number not read is said as such, not as an empty field.
      {saisieDe({{"produit", "A"},
                 {"categorie", "DAT"},
                 {"pourcentage_dat", "dix"},
                 {"pourcentage_retrait", "1"},
                 {"frequence_interet", "Mensuel"}}),
       "Pourcentage DAT : « dix » n'est pas un nombre."},
      {saisieDe({{"produit", "A"},
                 {"categorie", "DAT"},
                 {"pourcentage_dat", "2"},
                 {"pourcentage_retrait", "1"},
                 {"frequence_interet", ""}}),
       "Veuillez remplir tous les champs !"},
      {saisieDe({{"produit", "A"}, {"categorie", "TOTTINE"}, {"pourcentage_retrait", "x"}}),
       "Pourcentage de retrait : « x » n'est pas un nombre."},
      // A fee above what is withdrawn.
      {saisieDe({{"produit", "A"}, {"categorie", "COURANT"}, {"pourcentage_retrait", "150"}}),
       "Pourcentage de retrait : 100 % au plus."},
      {saisieDe({{"produit", "A"},
                 {"categorie", "DAT"},
                 {"pourcentage_dat", "2"},
                 {"pourcentage_retrait", "100,5"},
                 {"frequence_interet", "Mensuelle"}}),
       "Pourcentage de retrait : 100 % au plus."},
      {saisieDe({{"produit", "A"}, {"categorie", "COURANT"}, {"pourcentage_retrait", ""}}),
       "Veuillez saisir le pourcentage de retrait !"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(refusDe(pc::valider(e, c.saisie)), c.refus)
        << c.saisie.value("categorie").toString().toStdString();

  // Hidden fields still holding values are stored as 0 or empty; a comma reads as a decimal point.
  const Row fermee = valide(e, saisieDe({{"produit", "A"},
                                         {"categorie", "COTISATION FERMEE"},
                                         {"montant_cotisation", "2,5"},
                                         {"devise", ""},
                                         {"pourcentage_dat", "9"},
                                         {"frequence_interet", "Hebdo"}}));
  EXPECT_EQ(fermee.value("montant_cotisation").toDouble(), 2.5);
  EXPECT_EQ(fermee.value("devise").toString(), "");
  EXPECT_EQ(fermee.value("pourcentage_dat").toDouble(), 0.0);
  EXPECT_EQ(fermee.value("frequence_interet").toString(), "");
  // Both ways of writing a decimal are read here: "2.5" gives 2.5 and "1,25" gives 1.25. The
  // contribution of 7 is dropped to 0 because a DAT product has none.
  const Row dat = valide(e, saisieDe({{"produit", "A"},
                                      {"categorie", "DAT"},
                                      {"pourcentage_dat", "2.5"},
                                      {"pourcentage_retrait", "1,25"},
                                      {"frequence_interet", "Mensuel"},
                                      {"montant_cotisation", "7"}}));
  EXPECT_EQ(dat.value("pourcentage_dat").toDouble(), 2.5);
  EXPECT_EQ(dat.value("pourcentage_retrait").toDouble(), 1.25);
  EXPECT_EQ(dat.value("montant_cotisation").toDouble(), 0.0);
  // A category the lists do not know (from the server) is written back as it is, with no fields.
  const Row autre =
      valide(e, saisieDe({{"produit", "A"}, {"categorie", "ANCIEN"}, {"pourcentage_retrait", "4"}}));
  EXPECT_EQ(autre.value("categorie").toString(), "ANCIEN");
  EXPECT_EQ(autre.value("pourcentage_retrait").toDouble(), 0.0);
}

// Starts from one accepted row and changes a single field at a time, so that each refusal has one
// possible cause.
TEST_F(ProduitsCoop, ValidationCredit) {
  const auto& c = pc::credit();
  const Row base = saisieDe({{"produit", "P"},
                             {"categorie", "CREDIT LONG TERME"},
                             {"taux", "2,5"},
                             {"pourcentage_penalite", "0"},
                             {"mode_remboursement", "CONSTANT"}});
  const Row v = valide(c, base);
  EXPECT_EQ(v.value("taux").toDouble(), 2.5);
  EXPECT_EQ(v.value("pourcentage_penalite").toDouble(), 0.0);
  // All five fields are required for a credit product. The penalty shows the difference between
  // zero and nothing: "0" was accepted just above, "" is refused here.
  for (const char* cle : {"produit", "categorie", "taux", "pourcentage_penalite", "mode_remboursement"}) {
    Row s = base;
    s.insert(cle, "");
    EXPECT_EQ(refusDe(pc::valider(c, s)), "Veuillez remplir tous les champs !") << cle;
  }
  Row abc = base;
  abc.insert("taux", "abc");
  EXPECT_EQ(refusDe(pc::valider(c, abc)), "Taux d'intérêt : « abc » n'est pas un nombre.");

  // A rate is a share, 0 to 100 %, read as every typed number is.
  const struct {
    const char* cle;
    const char* tape;
    const char* refus;
  } taux[] = {
      {"taux", "250", "Taux d'intérêt : 100 % au plus."},
      {"taux", "100,01", "Taux d'intérêt : 100 % au plus."},
      {"taux", "-1", "Taux d'intérêt : un montant ne peut pas être négatif."},
      {"taux", "2.500",
       "Taux d'intérêt : « 2.500 » est ambigu, écrivez 1000 ou 1 000 pour mille, 1,5 pour un "
       "et demi."},
      {"pourcentage_penalite", "120", "Pourcentage de pénalité : 100 % au plus."},
      {"taux", "100", ""},
      {"taux", "12,5", ""},
  };
  // The upper bound is inclusive: 100 passes and 100,01 does not. A point followed by three digits
  // is refused because 2.500 could mean two and a half or two thousand five hundred, whereas 2.5
  // and 2,5 are both read.
  for (const auto& t : taux) {
    Row s = base;
    s.insert(t.cle, t.tape);
    EXPECT_EQ(refusDe(pc::valider(c, s)), QString::fromUtf8(t.refus)) << t.cle << " " << t.tape;
  }
  // The savings percentages obey the same limit, and the message carries the label of the field
  // concerned.
  Row dat = saisieDe({{"produit", "A"},
                      {"categorie", "DAT"},
                      {"pourcentage_dat", "250"},
                      {"pourcentage_retrait", "1"},
                      {"frequence_interet", "Mensuelle"}});
  EXPECT_EQ(refusDe(pc::valider(pc::epargne(), dat)), "Pourcentage DAT : 100 % au plus.");
}

// Takes one product through its whole life: added, refused as a duplicate, edited, then deleted
// under two roles.
TEST_F(ProduitsCoop, AjoutDoublonModificationSuppression) {
  const auto& e = pc::epargne();
  const Row v =
      valide(e, saisieDe({{"produit", "Tontine"}, {"categorie", "TOTTINE"}, {"pourcentage_retrait", "3"}}));
  // The third argument is the list the new name is compared with. The result is the new product's
  // iu, or an empty string when the name is already in that list.
  const QString iu = pc::addProduit(e, v, pc::refreshProduits(e, {}));
  EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{10}$").match(iu).hasMatch()) << iu.toStdString();
  // Only the shown rows count: exact name refused, another case accepted, a hidden one not seen.
  EXPECT_TRUE(pc::addProduit(e, v, pc::refreshProduits(e, {})).isEmpty());
  Row autreCasse = v;
  autreCasse.insert("produit", "tontine");
  EXPECT_FALSE(pc::addProduit(e, autreCasse, pc::refreshProduits(e, {})).isEmpty());
  // The list filtered on "zzz" does not hold Tontine, so the same name goes in a second time.
  EXPECT_FALSE(pc::addProduit(e, v, pc::refreshProduits(e, "zzz")).isEmpty());

  Rows l = pc::refreshProduits(e, "Tontine");
  // The three are the first Tontine, the lower-case one and the one added against the filtered
  // list; the refused attempt stored nothing.
  ASSERT_EQ(l.size(), 3);  // LIKE ignores the case
  const qint64 id = l.first().value("id").toLongLong();
  // Puts a recognisable value in sys and then moves the clock, so that the time found after the
  // update can come from the update alone.
  DatabaseService::instance().execute("UPDATE produit_epargne SET sys='ancien' WHERE id=?", {id});
  horloge::fixer(QDateTime(QDate(2027, 3, 6), QTime(10, 0, 0)));
  pc::updateProduit(
      e, id,
      valide(e, saisieDe({{"produit", "Courant"}, {"categorie", "COURANT"}, {"pourcentage_retrait", "1"}})));
  const Row apres = lignesLocales("SELECT * FROM produit_epargne WHERE id=?", {id}).first();
  // The edit replaces the form's fields but must keep iu, idm, id_suc and status. The fetch from
  // the server matches products by iu, so a changed one would come back as a second product.
  EXPECT_EQ(apres.value("iu").toString(), iu);
  EXPECT_EQ(apres.value("idm").toString(), "M1");
  EXPECT_EQ(apres.value("id_suc").toString(), "S1");
  EXPECT_EQ(apres.value("status").toString(), "0");
  EXPECT_EQ(apres.value("sys").toString(), "2027-03-06 10:00:00");

  // The role is read from the preferences at the time of the deletion. A refusal returns false and
  // the three products stay listed.
  PreferencesStore::instance().setString("role", "Caissier");
  EXPECT_FALSE(pc::deleteProduit(e, id));
  EXPECT_EQ(pc::refreshProduits(e, {}).size(), 3);
  PreferencesStore::instance().setString("role", "Admin");
  EXPECT_TRUE(pc::deleteProduit(e, id));
  // Deleting sets status to 1 and keeps the row; it merely leaves the list. The row has to stay
  // because the deletion is sent to the server as a status, as the send test below shows with
  // product B.
  EXPECT_EQ(lignesLocales("SELECT status FROM produit_epargne WHERE id=?", {id}).first().value("status"),
            "1");
  EXPECT_EQ(pc::refreshProduits(e, "Courant").size(), 0);
}

TEST_F(ProduitsCoop, PreferencesManquantesEtIdentifiants) {
  PreferencesStore::instance().setString("idsuc", "");
  const Row vc = valide(pc::credit(), saisieDe({{"produit", "C"},
                                                {"categorie", "CREDIT COURT TERME"},
                                                {"taux", "1"},
                                                {"pourcentage_penalite", "1"},
                                                {"mode_remboursement", "DEGRESSIF"}}));
  // With an empty list there is nothing to compare the name with, so the duplicate check cannot
  // refuse.
  pc::addProduit(pc::credit(), vc, {});
  EXPECT_EQ(pc::refreshProduits(pc::credit(), {}).size(), 1);  // stored and listed under "no"
  pc::addProduit(pc::epargne(),
                 valide(pc::epargne(), saisieDe({{"produit", "E"}, {"categorie", "COTISATION OUVERTE"}})),
                 {});
  EXPECT_EQ(pc::refreshProduits(pc::epargne(), {}).size(), 0);  // stored empty, listed under "no"
  EXPECT_EQ(lignesLocales("SELECT id_suc FROM produit_epargne").first().value("id_suc").toString(), "");

  QSet<QString> vus;
  // The set drops repeats, so 200 entries mean that no identifier came twice. Identifiers derived
  // from the time alone would repeat in a loop this short.
  for (int i = 0; i < 200; ++i) vus.insert(iuAleatoire(10));
  EXPECT_EQ(vus.size(), 200);  // within one clock tick too
}

TEST_F(ProduitsCoop, ColonnesTardivesAjouteesUneFois) {
  auto& db = DatabaseService::instance();
  // Rebuilds the table without montant_cotisation and devise, the two columns the step has to add.
  semis(db).execute("DROP TABLE produit_epargne");
  semis(db).execute(
      "CREATE TABLE produit_epargne (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, iu TEXT, categorie "
      "TEXT, "
      "pourcentage_dat REAL, pourcentage_retrait REAL, frequence_interet TEXT, date_debut TEXT, sys TEXT, "
      "idm "
      "TEXT, id_suc TEXT, status TEXT)");
  etapeSeule(MigrationV123(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  // The second run meets a table that already has both columns. SQLite refuses to add a column
  // whose name exists, so the step must look before it adds.
  etapeSeule(MigrationV123(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  int n = 0;
  // Each comparison counts as 0 or 1, and a table cannot hold a column name twice, so a total of 2
  // means both are there.
  for (const Row& c : lignesLocales("PRAGMA table_info(produit_epargne)"))
    n += c.value("name").toString() == "montant_cotisation" || c.value("name").toString() == "devise";
  EXPECT_EQ(n, 2);
}

// Amounts take two decimals while rates drop useless zeros: 5.0 becomes "5,00" but a rate of 0
// stays "0 %". Thousands are parted by a narrow no-break space and units by a no-break space, so
// the expected strings spell out these characters; an ordinary space would not match.
TEST_F(ProduitsCoop, SousTitresEtCouleurs) {
  EXPECT_EQ(pc::buildProductSubtitle(
                {{"categorie", "COTISATION FERMEE"}, {"montant_cotisation", 5.0}, {"devise", QVariant()}}),
            QStringList{"💰 5,00"});
  EXPECT_EQ(pc::buildProductSubtitle({{"categorie", "DAT"},
                                      {"pourcentage_dat", 2.5},
                                      {"pourcentage_retrait", 0},
                                      {"frequence_interet", "Annuel"}}),
            (QStringList{"📈 DAT: 2,5\u00a0%", "💰 Retrait: 0\u00a0%", "🔄 Fréquence: Annuel"}));
  EXPECT_EQ(pc::buildProductSubtitle(
                {{"categorie", "COTISATION FERMEE"}, {"montant_cotisation", 25000.0}, {"devise", "FC"}}),
            QStringList{"💰 25\u202f000,00\u00a0FC"});
  // No line at all is shown for an open contribution, nor for a category outside the lists, even
  // when the row holds a percentage.
  EXPECT_TRUE(pc::buildProductSubtitle({{"categorie", "COTISATION OUVERTE"}}).isEmpty());
  EXPECT_TRUE(pc::buildProductSubtitle({{"categorie", "AUTRE"}, {"pourcentage_retrait", 3}}).isEmpty());
  // Unknown and empty categories share the default colour, and a known one has to stand out from
  // it.
  EXPECT_EQ(pc::getCategoryColor("AUTRE"), pc::getCategoryColor(""));
  EXPECT_NE(pc::getCategoryColor("DAT"), pc::getCategoryColor("AUTRE"));
}

TEST_F(ProduitsCoop, EnvoiLignesCommeStockees) {
  const auto& e = pc::epargne();
  // With nothing stored the send throws before it contacts the server, which the empty request
  // list confirms.
  EXPECT_THROW(attendre(pc::envoiProduits(e)), ErreurMeruva);
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_produits_epargne.php").isEmpty());
  const QString iu =
      pc::addProduit(e, valide(e, saisieDe({{"produit", "A"}, {"categorie", "COTISATION OUVERTE"}})), {});
  pc::addProduit(e, valide(e, saisieDe({{"produit", "B"}, {"categorie", "COTISATION OUVERTE"}})), {});
  // A deleted product must still be sent, otherwise the server would keep showing it as live.
  DatabaseService::instance().execute("UPDATE produit_epargne SET status='1' WHERE produit='B'");
  // Given an iu, the send carries that product alone, so the server holds one row afterwards. The
  // next call, without an iu, carries both.
  attendre(pc::envoiProduits(e, iu));
  EXPECT_EQ(serveur("cooperative_produits_epargne").size(), 1);
  attendre(pc::envoiProduits(e));
  const Rows s = serveur("cooperative_produits_epargne");
  // Product A has now been sent twice and B once, yet there are two rows: the server recognises A
  // by its iu.
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s.at(1).value("status").toString(), "1");
  // The last request is the full send, and its first element is product A.
  const auto req = serveurEssai().requetesRecues("/meruva/mob/sync_produits_epargne.php").last();
  EXPECT_EQ(req.champ("idsuc"), "S1");
  const QJsonObject o =
      QJsonDocument::fromJson(req.champ("produits_epargne").toUtf8()).array().first().toObject();
  EXPECT_EQ(o.size(), 15);  // with the state column of the synchronised table
  // Numbers have to travel as JSON numbers and not as quoted text.
  EXPECT_TRUE(o.value("id").isDouble());
  EXPECT_TRUE(o.value("pourcentage_dat").isDouble());

  const QString chemin = QStringLiteral("/meruva/mob/sync_produits_epargne.php");
  // Three ways to fail: an HTTP error, a 200 whose body is not JSON, and a 200 whose JSON says
  // error. The HTTP code alone therefore does not decide success, and each of them must throw so
  // that the caller does not report a send that did not happen.
  for (const ComportementEssai& c : {ComportementEssai{0, 500, "x"}, ComportementEssai{0, 200, "pas du json"},
                                     ComportementEssai{0, 200, R"({"status":"error","message":"Non"})"}}) {
    serveurEssai().setComportement(chemin, c);
    EXPECT_THROW(attendre(pc::envoiProduits(e)), ErreurMeruva) << c.corps.toStdString();
  }
  // Stays in force until the end of the test, so the send below runs into its time limit.
  DelaiDepasse pendu(serveurEssai(), chemin);
  EXPECT_THROW(attendre(pc::envoiProduits(e)), ErreurMeruva);
}

TEST_F(ProduitsCoop, RecuperationFusionneParIdentifiant) {
  const auto& c = pc::credit();
  // Writes straight into the server's table, as if another device had sent the product.
  const auto semer = [&](const Row& r) {
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("cooperative_produits_credit", r); });
  };
  semer({{"produit", "Scolaire"},
         {"iu", "IU1"},
         {"categorie", "CREDIT COURT TERME"},
         {"taux", 5.0},
         {"pourcentage_penalite", 1.0},
         {"mode_remboursement", "CONSTANT"},
         {"idm", "M1"},
         {"id_suc", "S1"},
         {"status", "0"}});
  // Has no status at all, to see what the merge makes of a missing value.
  semer({{"produit", "SansStatut"}, {"iu", "IU2"}, {"idm", "M1"}, {"id_suc", "S1"}});
  EXPECT_EQ(attendre(pc::recevoirProduits(c)).message, "Produits de crédit importés avec succès !");
  // The same fetch again has to find both products by their iu and update them; inserting would
  // leave four rows.
  EXPECT_EQ(attendre(pc::recevoirProduits(c)).message, "Produits de crédit importés avec succès !");
  EXPECT_EQ(lignesLocales("SELECT * FROM produit_credit").size(), 2);  // the second pass updated
  // The missing status stays NULL instead of becoming 0. The list therefore shows one product of
  // the two, the one whose status is 0.
  EXPECT_TRUE(
      lignesLocales("SELECT status FROM produit_credit WHERE iu='IU2'").first().value("status").isNull());
  EXPECT_EQ(pc::refreshProduits(c, {}).size(), 1);
  // A deletion made on the server reaches this device through the fetch: IU1 takes status 1 and
  // leaves the list, which is then empty.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute("UPDATE cooperative_produits_credit SET status='1' WHERE iu='IU1'");
  });
  attendre(pc::recevoirProduits(c));
  EXPECT_EQ(pc::refreshProduits(c, {}).size(), 0);
  // A product changed here and not yet sent keeps its values until its push; what the fetch wrote is not
  // marked to go back.
  DatabaseService::instance().execute(
      "UPDATE produit_credit SET produit = 'Renommé', etat = 'no' WHERE iu = 'IU2'");
  attendre(pc::recevoirProduits(c));
  QStringList vus;
  for (const Row& l : lignesLocales("SELECT produit, etat FROM produit_credit ORDER BY id"))
    vus << l.value("produit").toString() + "/" + l.value("etat").toString();
  // IU1 was written by the fetch and is marked ok, so it is not sent back. IU2 keeps its local
  // name and its no mark, which is what makes the next push carry it.
  EXPECT_EQ(vus, (QStringList{"Scolaire/ok", "Renommé/no"}));

  struct Cas {
    ComportementEssai c;
    QString message;
    bool pendu = false;  // the server never answers
  };
  const QString chemin = QStringLiteral("/meruva/mob/recuperer_produits_credit.php");
  // Unlike the send, the fetch does not throw: it returns a message with succes at false. Messages
  // are compared by their beginning because some end with the detail of the error. The case with
  // an iu of 5 is well-formed JSON whose identifier is a number instead of text, and it is refused
  // too.
  for (const Cas& k :
       {Cas{{0, 500, "x"}, "Erreur serveur : 500."},
        Cas{{0, 200, R"({"status":"error"})"}, "Aucun produit de crédit trouvé"},
        Cas{{0, 200, R"({"status":"success","data":[{"iu":5}]})"}, "Erreur lors de la synchronisation : "},
        Cas{{0, 200, "pas du json"}, "Erreur lors de la synchronisation : "},
        Cas{{}, "Erreur lors de la synchronisation : Délai d'attente de la requête dépassé", true}}) {
    // Built for the unanswered case alone and destroyed at the end of each turn, so that its
    // effect does not reach the other cases.
    std::optional<DelaiDepasse> pendu;
    if (k.pendu) pendu.emplace(serveurEssai());
    serveurEssai().setComportement(chemin, pendu ? pendu->comportement() : k.c);
    const auto r = attendre(pc::recevoirProduits(c));
    EXPECT_TRUE(r.message.startsWith(k.message)) << r.message.toStdString();
    EXPECT_FALSE(r.succes);
  }
  PreferencesStore::instance().setString("idm", "");
  // Without idm the fetch cannot tell whose products to ask for, and says so in its message.
  EXPECT_EQ(attendre(pc::recevoirProduits(c)).message, "Erreur : ID utilisateur ou succursale manquant !");
}

// Adds a real window to the product tests, so that dialogs and cards are driven through their
// widgets, found by object name.
class EcransProduits : public ProduitsCoop {
 protected:
  // The base fixture comes first, then the theme and the cooperative's wiring, and the navigator
  // last, since the tests push screens onto it by name.
  void SetUp() override {
    ProduitsCoop::SetUp();
    theme::appliquer(false);
    raccorderCooperative();
    _nav = ouvrirNavigateur(480, 760);
  }
  void TearDown() override {
    // Closed before the base fixture is taken down, in the reverse order of SetUp.
    fermerEcran(_nav);
    ProduitsCoop::TearDown();
  }
  Navigateur* _nav = nullptr;
};

// One dialog is used twice: first with the frequency missing, which must leave it open with its
// fields, then completed and sent.
TEST_F(EcransProduits, EpargneAjoutParDialogueEtCaptures) {
  _nav->push("ProduitEpargneScreen");
  // Lets the queued events run, so that the screen is built before it is looked up.
  epuiserEvenements();
  auto* ecran = _nav->findChild<ProduitEpargneScreen*>();
  ASSERT_TRUE(ecran);
  ecran->showAddDialog();
  QDialog* d = fenetreOuverte("dialogueAjout");
  ASSERT_TRUE(d);
  d->findChild<QLineEdit*>("produit")->setText("Dépôt à terme");
  auto* cat = d->findChild<QComboBox*>("categorie");
  cat->setCurrentIndex(cat->findText("DAT"));
  // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent by
  // hand before checking which blocks are visible.
  Q_EMIT cat->activated(cat->currentIndex());
  EXPECT_TRUE(d->findChild<QWidget*>("bloc_pourcentage_dat")->isVisible());
  EXPECT_FALSE(d->findChild<QWidget*>("bloc_devise")->isVisible());
  d->findChild<QLineEdit*>("pourcentage_dat")->setText("2,5");
  d->findChild<QLineEdit*>("pourcentage_retrait")->setText("1");
  d->findChild<QPushButton*>("valider")->click();
  epuiserEvenements();
  // The percentages are filled in but the frequency is not, so the click produces a notice and
  // stores nothing yet.
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs !");
  auto* freq = d->findChild<QComboBox*>("frequence_interet");
  freq->setCurrentIndex(freq->findText("Mensuel"));
  capturer(d, "produit_epargne_dialogue");
  // The dialog stays open while its send runs.
  serveurEssai().setComportement("/meruva/mob/sync_produits_epargne.php",
                                 {1000, 200, R"({"status":"success"})"});
  d->findChild<QPushButton*>("valider")->click();
  // Waits for the request to arrive rather than for the answer: that is the moment when the dialog
  // must still be open.
  ASSERT_TRUE(attendreQue(
      [this] { return !serveurEssai().requetesRecues("/meruva/mob/sync_produits_epargne.php").isEmpty(); }));
  EXPECT_TRUE(fenetreOuverte("dialogueAjout"));
  // The dialog closes once the answer is in, and the notice then speaks of the server, not just of
  // the local save.
  attendreQue([] { return !fenetreOuverte("dialogueAjout"); });
  EXPECT_EQ(Avis::dernier(), "Produits d'épargne synchronisés en ligne avec succès !");
  ASSERT_EQ(ecran->lignes().size(), 1);
  EXPECT_EQ(ecran->lignes().first().value("pourcentage_dat").toDouble(), 2.5);
  pc::addProduit(pc::epargne(),
                 valide(pc::epargne(), saisieDe({{"produit", "Cotisation mensuelle"},
                                                 {"categorie", "COTISATION FERMEE"},
                                                 {"montant_cotisation", "5000"},
                                                 {"devise", "FC"}})),
                 {});
  pc::addProduit(pc::epargne(),
                 valide(pc::epargne(), saisieDe({{"produit", "Tontine du marché"},
                                                 {"categorie", "TOTTINE"},
                                                 {"pourcentage_retrait", "2"}})),
                 {});
  // Inserted with SQL because the dialog's list does not offer this category. It stands for a
  // product that came from elsewhere.
  DatabaseService::instance().execute(
      "INSERT INTO produit_epargne (produit, iu, categorie, idm, id_suc, status) VALUES ('Ancien', 'X', "
      "'HORS LISTE', 'M1', 'S1', '0')");
  // The last three products were stored without going through the screen, so it has to be told to
  // read again. With the one from the dialog they make four cards.
  ecran->refreshProduits();
  EXPECT_EQ(ecran->findChildren<CarteGlissante*>().size(), 4);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(_nav, "produits_epargne");
  }
  theme::appliquer(true);
  ecran->showEditDialog(ecran->lignes().last());
  QDialog* m = fenetreOuverte("dialogueModif");
  ASSERT_TRUE(m);
  // The list must show the unknown category as it is. Falling back to a listed one would change
  // the product as soon as the dialog is saved.
  EXPECT_EQ(m->findChild<QComboBox*>("categorie")->currentText(), "HORS LISTE");
  capturer(m, "produit_epargne_modif");
}

TEST_F(EcransProduits, CreditCartesEtSuppressionRefusee) {
  pc::addProduit(pc::credit(),
                 valide(pc::credit(), saisieDe({{"produit", "Credit scolaire"},
                                                {"categorie", "CREDIT COURT TERME"},
                                                {"taux", "5"},
                                                {"pourcentage_penalite", "2.5"},
                                                {"mode_remboursement", "DEGRESSIF"}})),
                 {});
  _nav->push("ProduitCreditScreen");
  epuiserEvenements();
  auto* ecran = _nav->findChild<ProduitCreditScreen*>();
  ASSERT_TRUE(ecran);
  auto* carte = ecran->findChild<CarteGlissante*>();
  ASSERT_TRUE(carte);
  EXPECT_TRUE(carte->findChild<QLabel*>("sousTitre")->text().endsWith("Taux: 5\u00a0%"));
  // The card writes numbers the French way: the typed 2.5 is shown as 2,5.
  EXPECT_EQ(carte->findChild<QLabel*>("penalite")->text(), "Pénalité: 2,5\u00a0%\nDEGRESSIF");
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(_nav, "produits_credit");
  }
  ecran->showAddDialog();
  capturer(fenetreOuverte("dialogueAjout"), "produit_credit_dialogue");
  fenetreOuverte("dialogueAjout")->close();
  PreferencesStore::instance().setString("role", "Caissier");
  // The task waits for the user's answer, so it is launched without being awaited; awaiting it
  // here would stop the test before it could click.
  lancerTache(ecran->showDeleteDialog(ecran->lignes().first().value("id").toLongLong(), "Credit scolaire"),
              "t");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmationSuppression") != nullptr; }));
  QDialog* q = fenetreOuverte("confirmationSuppression");
  ASSERT_TRUE(q);
  // The button is found by its text, since the confirmation has several.
  for (QPushButton* b : q->findChildren<QPushButton*>())
    if (b->text() == "Supprimer") b->click();
  epuiserEvenements();
  // The refusal comes after the confirmation, as a notice, and the product is still listed.
  EXPECT_EQ(Avis::dernier(),
            "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer.");
  EXPECT_EQ(ecran->lignes().size(), 1);
  ecran->findChild<QToolButton*>("retour")->click();
  epuiserEvenements();
  // The back button must lead to the page under the screen, not close the navigator.
  EXPECT_EQ(_nav->courant()->objectName(), "DashboardPage");
}

namespace rr = rapportRecouvrement;

// Feeds the recovery report with members, products and operations, and compares its figures with
// sums worked out by hand.
class RapportRecouvrement : public ProduitsCoop {
 protected:
  // Stores one operation of firm M1, branch S1. The defaults, status 0 and currency FC, describe a
  // row the report counts; a test passes another value to make one it must leave out.
  static void operation(const QString& membre, const QString& produit, const QString& op, double montant,
                        const QVariant& status = "0", const QString& devise = "FC") {
    semis(DatabaseService::instance())
        .insert("operations", {{"iu_membre", membre},
                               {"iu_produit", produit},
                               {"operation", op},
                               {"montant", montant},
                               {"devise", devise},
                               {"idm", "M1"},
                               {"id_suc", "S1"},
                               {"status", status}});
  }
  // Asks for FC amounts of M1 and S1, which is why an operation in USD is expected to be missing
  // from the result.
  static rr::Donnees local(const QString& type, const QString& iu) {
    return attendre(rr::donneesLocales(type, "FC", iu, "M1", "S1"));
  }
};

TEST_F(RapportRecouvrement, CotisationFermeeEtStatutsExclus) {
  // Four members for two expected lines: status 1 and a NULL status are both left out.
  semerLocal(membre("Bora", {{"iu", "A"}}));
  semerLocal(membre("Amani", {{"iu", "B"}}));
  semerLocal(membre("Parti", {{"iu", "C"}, {"status", "1"}}));
  semerLocal(membre("Inconnu", {{"iu", "D"}, {"status", QVariant()}}));
  DatabaseService::instance().insert("produit_epargne", {{"produit", "Cot"},
                                                         {"iu", "P1"},
                                                         {"categorie", "COTISATION FERMEE"},
                                                         {"montant_cotisation", 100.0},
                                                         {"idm", "M1"},
                                                         {"id_suc", "S1"},
                                                         {"status", "0"}});
  operation("A", "P1", "depot", 60);
  operation("A", "P1", "retrait", 20);
  // The amounts to ignore are large on purpose: if the interest of 999 or one of the deposits of
  // 1000 slipped in, the totals would be visibly off.
  operation("A", "P1", "interet", 999);
  operation("A", "P1", "frais_retrait", 5);
  operation("A", "P1", "depot", 1000, "1");
  operation("A", "P1", "depot", 1000, QVariant());
  operation("A", "P1", "depot", 1000, "0", "USD");
  operation("A", "P2", "depot", 7);
  const rr::Donnees d = local(rr::kEpargne, "P1");
  EXPECT_TRUE(d.estCotisation);
  ASSERT_EQ(d.membres.size(), 2);
  EXPECT_EQ(d.membres.at(0).value("nom"), "Amani");  // ordered by name, no operations: 100/100
  EXPECT_EQ(d.membres.at(0).value("reste_apres_retrait").toDouble(), 100);
  EXPECT_EQ(d.membres.at(0).value("reste_total").toDouble(), 100);
  const Row& bora = d.membres.at(1);
  // Bora owes a contribution of 100, has paid in 60 and taken out 20. The balance is 60 - 20 = 40;
  // reste_apres_retrait is 100 - 20 = 80 and reste_total is 100 - 60 = 40. Interest and the
  // withdrawal fee enter none of these.
  EXPECT_EQ(bora.value("total_depot").toDouble(), 60);
  EXPECT_EQ(bora.value("reste_apres_retrait").toDouble(), 80);
  EXPECT_EQ(bora.value("reste_total").toDouble(), 40);
  EXPECT_EQ(bora.value("solde").toDouble(), 40);
  EXPECT_EQ(d.totaux.size(), 11);
  // Two members at 100 each give 200. What remains is 100 for Amani and 40 for Bora, hence 140.
  EXPECT_EQ(d.totaux.value("totalCotisation"), 200);
  EXPECT_EQ(d.totaux.value("totalResteTotal"), 140);
  // All products: the other product's deposit counts, no contribution figures.
  const rr::Donnees tous = local(rr::kEpargne, {});
  EXPECT_FALSE(tous.estCotisation);
  // 60 from the first product and 7 from the second.
  EXPECT_EQ(tous.totaux.value("totalDepot"), 67);
  EXPECT_FALSE(tous.membres.at(1).contains("reste_total"));
}

TEST_F(RapportRecouvrement, CreditTauxSansDoublerLesOperations) {
  semerLocal(membre("Bora", {{"iu", "A"}}));
  // One product held by two rows, as a fetch under two branches leaves it.
  for (const char* suc : {"S1", "S2"})
    DatabaseService::instance().insert("produit_credit", {{"produit", "Scolaire"},
                                                          {"iu", "PC"},
                                                          {"taux", 10.0},
                                                          {"idm", "M1"},
                                                          {"id_suc", suc},
                                                          {"status", "0"}});
  operation("A", "PC", "octroi", 1000);
  operation("A", "PC", "Taux interet", 100);
  operation("A", "PC", "rembours", 300);
  operation("A", "PC", "penalite", 50);
  // Joining the operations to both product rows would count each of them twice and give 2000
  // granted instead of 1000.
  const rr::Donnees d = local(rr::kCredit, "PC");
  ASSERT_EQ(d.membres.size(), 1);
  const Row& l = d.membres.first();
  EXPECT_EQ(l.value("total_octroi").toDouble(), 1000);
  // The interest booked and 10 % of the 1000 granted are both 100 here, so this case does not tell
  // them apart. The comparison with the server further down does: no interest is booked there and
  // the balance leaves it out despite the rate of 10.
  EXPECT_EQ(l.value("valeur_taux").toDouble(), 100);
  EXPECT_EQ(l.value("total_credit").toDouble(), 1100);
  // One balance, the one the member's screens show: granted + interest - repaid - penalties.
  EXPECT_EQ(l.value("solde_calcule").toDouble(), 750);
  EXPECT_EQ(l.value("solde").toDouble(), 750);
  // Ties the report to the function that computes a loan's balance, so that a change to one of
  // them alone fails here: 1000 + 100 - 300 - 50 = 750.
  EXPECT_EQ(l.value("solde").toDouble(), operationsCooperative::soldePret(1000, 100, 300, 50));
  EXPECT_EQ(d.totaux.value("totalSoldeCalcule"), 750);
  EXPECT_EQ(local(rr::kCredit, {}).totaux.value("totalSolde"), 750);
  // A second row with the same iu (an older copy) is the same member: her operations count once.
  semerLocal(membre("Bora", {{"iu", "A"}}));
  const rr::Donnees deux = local(rr::kCredit, "PC");
  ASSERT_EQ(deux.membres.size(), 1);
  EXPECT_EQ(deux.totaux.value("totalOctroi"), 1000);
  EXPECT_EQ(d.totaux.value("totalDepot"), 0);
}

TEST_F(RapportRecouvrement, TotauxDesSommesExactes) {
  // 100,000 operations of amounts with cents, summed in whole cents as the reference: the totals
  // come from the unrounded sums and 1 234.6 is not rounded.
  semerLocal(membre("A", {{"iu", "A"}}));
  semerLocal(membre("B", {{"iu", "B"}}));
  // The reference sums are kept in whole cents, as integers, so they carry no rounding of their
  // own.
  qint64 depots = 0, retraits = 0;
  {
    // Covers the transaction and ends with this block, before operation() writes its own row
    // below.
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().transaction([&](Executor& e) {
      auto bloc = e.insertionEnBloc("operations", {"iu_membre", "iu_produit", "operation", "montant",
                                                   "devise", "idm", "id_suc", "status"});
      for (int i = 0; i < 100000; ++i) {
        // Spreads the amounts from 0 to 13661.70 with varied cents. For i = 10000: 27 * 137 + 4 =
        // 3703, so 37.03.
        const qint64 c = (i % 9973) * 137 + i % 7;  // cents
        // One row in five is a withdrawal, and odd and even rows go to different members. For i =
        // 10000 that makes a withdrawal of member B.
        const bool retrait = i % 5 == 0;
        bloc->ajouter(
            {i % 2 ? "A" : "B", "P", retrait ? "retrait" : "depot", double(c) / 100, "FC", "M1", "S1", "0"});
        (retrait ? retraits : depots) += c;
      }
    });
  }
  // Added on its own because an amount rounded to a whole unit would turn 1234.6 into 1235 and
  // shift the total by 40 cents.
  operation("A", "P", "depot", 1234.6);
  depots += 123460;
  const rr::Donnees d = local(rr::kEpargne, {});
  // Brings the total back to whole cents before comparing, which absorbs the tiny error of adding
  // decimal amounts as doubles but would still show a single cent missing.
  EXPECT_EQ(qRound64(d.totaux.value("totalDepot") * 100), depots);
  EXPECT_EQ(qRound64(d.totaux.value("totalRetrait") * 100), retraits);
  EXPECT_EQ(qRound64(d.totaux.value("totalSolde") * 100), depots - retraits);
}

// Puts the same members, product and operations on this device and on the server, then asks both
// for the report: the two ways of computing it must agree.
TEST_F(RapportRecouvrement, ServeurDonneLesMemesLignesEtTotaux) {
  const Row m = membre("Bora", {{"iu", "A"}});
  semerLocal(m);
  semerServeur(m);
  semerServeur(membre("Parti", {{"iu", "C"}, {"status", "1"}}));
  semerLocal(membre("Parti", {{"iu", "C"}, {"status", "1"}}));
  // The product again stands under two branches, so the server's query has to avoid counting
  // operations twice as well.
  for (const char* suc : {"S1", "S2"}) {
    const Row p{{"produit", "Scolaire"}, {"iu", "PC"},    {"taux", 10.0},
                {"idm", "M1"},           {"id_suc", suc}, {"status", "0"}};
    DatabaseService::instance().insert("produit_credit", p);
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("cooperative_produits_credit", p); });
  }
  // The repayment of 50 has status 1 and must be left out on both sides.
  for (const auto& [op, montant, status] :
       {std::tuple{"octroi", 1000.0, "0"}, std::tuple{"rembours", 300.0, "0"},
        std::tuple{"rembours", 50.0, "1"}, std::tuple{"penalite", 9.0, "0"}}) {
    const Row o{{"iu_membre", "A"}, {"iu_produit", "PC"}, {"operation", op}, {"montant", montant},
                {"devise", "FC"},   {"idm", "M1"},        {"id_suc", "S1"},  {"status", status}};
    semis(DatabaseService::instance()).insert("operations", o);
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("cooperative_operations_membres", o); });
  }
  // Asked for one product, then with an empty iu for all of them.
  for (const QString& iu : {QString("PC"), QString()}) {
    const rr::Donnees l = local(rr::kCredit, iu);
    const rr::Donnees s = attendre(rr::donneesEnLigne(rr::kCredit, "FC", iu, "M1", "S1"));
    ASSERT_EQ(s.membres.size(), 1);
    // Compared as numbers, since a figure read from JSON and one read from the local database need
    // not have the same type.
    for (const char* k : {"total_octroi", "total_rembours", "solde", "taux", "valeur_taux", "solde_calcule"})
      EXPECT_EQ(s.membres.first().value(k).toDouble(), l.membres.first().value(k).toDouble()) << k;
    // Comparing the whole maps also catches a total that exists on one side alone.
    EXPECT_EQ(s.totaux, l.totaux);
  }
  // No interest was booked with this grant: 1000 - 300 - 9, the same balance as the member's screens.
  EXPECT_EQ(
      attendre(rr::donneesEnLigne(rr::kCredit, "FC", "PC", "M1", "S1")).totaux.value("totalSoldeCalcule"),
      691);

  serveurEssai().setComportement("/meruva/mob/api_epargne_credit_mobile.php",
                                 {0, 200, R"({"status":"error","message":"Refusé"})"});
  // An error announced by the server has to surface as an exception carrying its text. ADD_FAILURE
  // makes the test fail if the call returns normally.
  try {
    attendre(rr::donneesEnLigne(rr::kCredit, "FC", "PC", "M1", "S1"));
    ADD_FAILURE();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Exception: Refusé");
  }
  // Accepts a comma or a point, and takes a missing value as 0, but text that is no number throws.
  EXPECT_EQ(rr::_apiNum(QVariant("2,5"), "taux"), 2.5);
  EXPECT_EQ(rr::_apiNum(QVariant("12.5"), "taux"), 12.5);
  EXPECT_EQ(rr::_apiNum(QVariant(), "taux"), 0);
  EXPECT_THROW(rr::_apiNum(QVariant("deux"), "taux"), ErreurMeruva);
  // A member's figure that is no number fails the report, naming it, rather than counting 0.
  serveurEssai().setComportement(
      "/meruva/mob/api_epargne_credit_mobile.php",
      {0, 200, R"({"status":"success","membres":[{"nom":"A","total_octroi":"cent"}]})"});
  try {
    attendre(rr::donneesEnLigne(rr::kCredit, "FC", "PC", "M1", "S1"));
    ADD_FAILURE();
  } catch (const ErreurMeruva& e) {
    EXPECT_TRUE(e.message().contains("total_octroi")) << e.message().toStdString();
  }
  // A value that is not a list is refused as well, rather than read as an empty report.
  EXPECT_THROW(rr::_apiListe(QVariant("x")), ErreurMeruva);
}

}  // namespace produitsTest
