/*
 * Checks the sales history, the invoice history and the invoice search, first as functions over
 * the local database, then as screens, and against a test server once the internet_only preference
 * is "oui". Tests seed rows through venteHist, act, then read the rows back or look at the screen.
 * Screens take their preferences when they load, so these are set before a screen is built or
 * reloaded. For an action that waits on a dialog, the task is started, the dialog answered, and
 * the task awaited last; awaiting it first would block the test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/api_http.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/json_brut.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "recus/chercher_facture_screen.h"
#include "recus/chercher_facture_service.h"
#include "recus/historique_facture_screen.h"
#include "recus/historique_factures_service.h"
#include "recus/historique_ventes.h"
#include "recus/historique_ventes_service.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/attente_page.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace hv = historiqueVentes;
namespace hf = historiqueFactures;

namespace {
// Inserts one sale and returns its id. The defaults describe a line that counts as paid (status 0)
// in firm M1, branch S1, dated 2026-12-10 and marked as sent (etat "ok"). Keys in champs replace
// or add to them, so a test names just what sets its line apart.
qint64 venteHist(const QVariantMap& champs) {
  Row r{{"facture", "F1"},
        {"idm", "M1"},
        {"id_suc", "S1"},
        {"status", 0},
        {"produit", "Savon"},
        {"qte", 1},
        {"pv", 10},
        {"devise", "USD"},
        {"remise", 0},
        {"tva", 0},
        {"tot_pv", 10},
        {"client", "Kabila"},
        {"date_operation", "2026-12-10"},
        {"nature", "Article"},
        {"etat", "ok"}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    // The scope object has to live while the row is inserted. The return expression is evaluated
    // before it is destroyed, so the insertion is covered and nothing after it is.
    const proprietaires::PorteeEssai essai;
    return semis(DatabaseService::instance()).insert("ventes", r);
  }
}

// value(0) gives an empty row when the id is unknown, so a comparison on it fails cleanly instead
// of reading past the end of the result.
Row ligneHist(qint64 id) {
  return DatabaseService::instance().rawQuery("SELECT * FROM ventes WHERE id = ?", {id}).value(0);
}

// Waits for the named dialog and clicks one of its buttons. It answers false when the dialog does
// not open in time or has no such button, so callers wrap it in ASSERT_TRUE to stop there. The
// click runs its handlers at once, and the dialog may already be closed on return.
bool cliquerDans(const QString& dialogue, const QString& bouton) {
  if (!attendreQue([&] { return fenetreOuverte(dialogue) != nullptr; })) return false;
  auto* b = fenetreOuverte(dialogue)->findChild<QPushButton*>(bouton);
  if (!b) return false;
  b->click();
  return true;
}

// Empty when the variable is not set, in which case capturer returns before it touches the theme
// or the disk.
QString capturesHist() { return qEnvironmentVariable("MERUVA_CAPTURES"); }

// Saves the widget in both themes.
void capturer(QWidget* w, const QString& nom) {
  if (capturesHist().isEmpty()) return;
  QDir().mkpath(capturesHist());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    // The events run just before let the new theme reach the widgets, otherwise the grab could
    // show the old one. The name "historique_ventes" gives historique_ventes_clair.png, then
    // historique_ventes_sombre.png.
    w->grab().save(capturesHist() + QLatin1Char('/') + nom + (sombre ? "_sombre.png" : "_clair.png"));
  }
  theme::appliquer(false);
}
}  // namespace

// Common ground of the tests below: a local database, a test server, the user Mbala as Admin of
// firm M1 in branch S1, and a clock fixed so that "today", "this week" and "this month" have known
// bounds.
class HistoriqueTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // A Thursday.
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    reglerPreferences({"idm=M1", "idsuc=S1", "nomsuccursale=Gombe", "nom=Mbala", "role=Admin"});
    // The callback holds this and appends to notices, which lets a test check which tables were
    // announced as written and in what order.
    DatabaseService::instance().setNotifieurEcriture([this](const QString& t) { notices << t; });
  }
  // The history screen in a window of its usual size, its first load done.
  static HistoriqueVentes* ouvrir(Navigateur& nav) {
    nav.resize(900, 640);
    nav.show();
    auto* h = new HistoriqueVentes;
    nav.push(h);
    // The outcome of the wait is not returned, so each caller asserts !h->chargement() before it
    // reads the lines. The screen belongs to nav from the push on and goes with it.
    attendreQue([&] { return !h->chargement(); });
    return h;
  }
  // Theme, delay factor and clock outlive a test, so they are put back here even when an assertion
  // stopped the test halfway.
  void TearDown() override {
    theme::appliquer(false);
    horloge::setFacteurDelais(1);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Makes the server give this answer on chemin until another behaviour is set for the same path.
  // A default-built ComportementEssai gives the route back its ordinary answer, which the online
  // deletion test relies on between a refusal and a success.
  void comportement(const QString& chemin, int statut, const QByteArray& corps, int delaiMs = 0) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.delaiMs = delaiMs;
    c.typeContenu = "application/json";
    serveurEssai().setComportement(chemin, c);
  }
  // Table names in the order they were announced. Tests clear the list just before the step they
  // watch, so that earlier writes do not count.
  QStringList notices;
};

TEST_F(HistoriqueTest, PeriodesRapidesEtTexteDePeriode) {
  struct Cas {
    const char* titre;
    QDate jour;
    const char* cle;
    QDate debut;
  };
  const QDate lundi(2026, 12, 14), dimanche(2026, 12, 20);
  const std::vector<Cas> cas{{"semaine un lundi", lundi, "week", lundi},
                             {"semaine un dimanche", dimanche, "week", lundi},
                             {"mois", dimanche, "month", QDate(2026, 12, 1)},
                             {"année", dimanche, "year", QDate(2026, 1, 1)},
                             {"aujourd'hui", dimanche, "today", dimanche}};
  // A quick period ends on the day itself, not at the end of the week, month or year. Weeks start
  // on Monday: from Sunday 20 December "week" goes back to the 14th, and from Monday the 14th it
  // holds that one day.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.titre);
    const hv::Periode p = hv::periodeRapide(c.cle, c.jour);
    EXPECT_EQ(p.debut, c.debut);
    EXPECT_EQ(p.fin, c.jour);
  }
  EXPECT_EQ(hf::textePeriode({}, {}), "Aujourd'hui");
  // A start without an end is not shown as a half period: the text falls back to the invitation to
  // choose one.
  EXPECT_EQ(hf::textePeriode(lundi, {}), "Sélectionner période");
  // A week chosen on a Monday is a single day.
  EXPECT_EQ(hf::textePeriode(lundi, lundi), "14/12/2026");
  EXPECT_EQ(hf::textePeriode(lundi, dimanche), "14/12/2026 - 20/12/2026");
  // Unlike the quick "month", which stops at the given day, moisCourant runs to the month's last
  // day; February 2024 tests the leap year.
  EXPECT_EQ(hv::moisCourant(QDate(2024, 2, 10)).fin, QDate(2024, 2, 29));
}

TEST_F(HistoriqueTest, LignesPayeesDeLaPeriodeEtFiltres) {
  // The stored qte is 36 but qte_vente is 3, and the second is what the history must show and
  // multiply: 2 × 3 - 1 + 0.5 gives 5.5, where 36 would give 71.5.
  const qint64 payee = venteHist({{"qte", 36}, {"qte_vente", 3}, {"pv", 2}, {"remise", 1}, {"tva", 0.5}});
  // The next four lines must each stay out of the list for one reason: status 5, 3 or 1, or a date
  // in November. Two of the statuses are given as text, since the filter has to read both forms.
  venteHist({{"produit", "Credit"}, {"status", 5}});
  venteHist({{"produit", "Panier"}, {"status", "3"}});
  venteHist({{"produit", "Supprimee"}, {"status", "1"}});
  venteHist({{"produit", "Ancienne"}, {"date_operation", "2026-11-30"}});
  // Three edge cases in one line that must be kept: a status given as the text "0", a qte_vente of
  // 0 that falls back to the qte of 4, and a time after the date. As plain text "2026-12-31 23:10"
  // sorts after "2026-12-31", so a bare comparison with the last day would lose it.
  const qint64 texte = venteHist({{"produit", "StatutTexte"},
                                  {"status", "0"},
                                  {"devise", "FC"},
                                  {"qte_vente", 0},
                                  {"qte", 4},
                                  {"date_operation", "2026-12-31 23:10"}});
  venteHist({{"produit", "AutreSuccursale"}, {"id_suc", "S2"}});
  DatabaseService::instance().insert("succursal",
                                     {{"nom_succursal", "Gombe"}, {"idm", "M1"}, {"id_suc", "S1"}});

  Executor* db = attendre(DatabaseService::instance().database());
  const hv::Periode decembre = hv::moisCourant(QDate(2026, 12, 17));
  Rows l = hv::chargerLocal(*db, "M1", "S1", decembre.debut, decembre.fin);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].value("id").toLongLong(), texte);  // newest first
  EXPECT_EQ(l[1].value("id").toLongLong(), payee);
  EXPECT_DOUBLE_EQ(l[0].value("qte").toDouble(), 4);
  EXPECT_DOUBLE_EQ(l[1].value("qte").toDouble(), 3);
  EXPECT_DOUBLE_EQ(hv::total(l[1]), 2 * 3 - 1 + 0.5);
  // Reads one sale again by its id, applies the same rule for the quantity, and adds the branch's
  // name found in succursal. A sale nobody deleted answers "no" for delete_user.
  const auto complete = hv::ligneComplete(payee);
  ASSERT_TRUE(complete.has_value());
  EXPECT_EQ(complete->value("succursale"), "Gombe");
  EXPECT_DOUBLE_EQ(complete->value("qte").toDouble(), 3);
  EXPECT_EQ(complete->value("delete_user"), "no");
  EXPECT_EQ(hv::devises(l), (QStringList{"FC", "USD"}));
  // Every branch when none is chosen.
  EXPECT_EQ(hv::chargerLocal(*db, "M1", "", decembre.debut, decembre.fin).size(), 3);

  struct Cas {
    const char* recherche;
    const char* devise;
    int attendues;
  };
  // An empty search or currency filters nothing, and the two combine: both lines are Kabila's but
  // one of them is in FC. The search ignores case and also looks at the date, as "2026-12-31"
  // finds the line stored with a time.
  for (const Cas& c : std::vector<Cas>{{"", "", 2},
                                       {"", "USD", 1},
                                       {"SAVON", "", 1},
                                       {"2026-12-31", "", 1},
                                       {"kabila", "FC", 1},
                                       {"rien", "", 0}}) {
    SCOPED_TRACE(c.recherche);
    EXPECT_EQ(hv::filtrer(l, c.recherche, c.devise).size(), c.attendues);
  }
  struct Nombre {
    QVariant v;
    double attendu;
  };
  // Text with a decimal comma is a number; an absent value, other text and a boolean come out as 0
  // here, so true is not counted as 1.
  for (const Nombre& n :
       std::vector<Nombre>{{QVariant(), 0}, {2.5, 2.5}, {"3,25", 3.25}, {"abc", 0}, {true, 0}})
    EXPECT_DOUBLE_EQ(lecteurNombre::valeur(n.v).value_or(0), n.attendu);
}

TEST_F(HistoriqueTest, DroitDeSupprimer) {
  struct Cas {
    const char* role;
    QVariant drapeau;
    bool attendu;
  };
  // Admin may delete with no flag set. Each other role tried needs the flag to be "oui"; "non" and
  // an absent flag both refuse, so a preference never written gives no right.
  for (const Cas& c : std::vector<Cas>{{"Admin", QVariant(), true},
                                       {"User", "oui", true},
                                       {"User", "non", false},
                                       {"User", QVariant(), false},
                                       {"Appro", QVariant(), false},
                                       {"Appro", "oui", true}}) {
    SCOPED_TRACE(std::string(c.role) + " " + c.drapeau.toString().toStdString());
    EXPECT_EQ(hv::peutSupprimer(c.role, c.drapeau), c.attendu);
  }
}

TEST_F(HistoriqueTest, SuppressionLocale) {
  auto& db = DatabaseService::instance();
  // Creates a product and the stock entry behind it. The entry is two units larger than the stock
  // left: for B1, 7 came in and 5 remain, so giving back the two units of the first case brings
  // the stock to what entered.
  auto produit = [&](const QString& bc, double qte, const QString& suc = "S1") {
    db.insert("produits", {{"produit", "P" + bc},
                           {"barcode", bc},
                           {"idm", "M1"},
                           {"id_suc", suc},
                           {"qte", qte},
                           {"pa", 1},
                           {"pv", 10},
                           {"nature", "Article"},
                           {"status", 0}});
    {
      const proprietaires::PorteeEssai essai;
      db.insert("entre_sorties", {{"produit", "P" + bc},
                                  {"barcode", bc},
                                  {"idm", "M1"},
                                  {"id_suc", suc},
                                  {"operation", "Entree"},
                                  {"qte", qte + 2},
                                  {"status", 0},
                                  {"date_operation", "2026-12-01"}});
    }
  };
  produit("B1", 5);
  struct Cas {
    const char* titre;
    QVariantMap ligne;
    hv::IssueSuppression issue;
    double qteProduit;  // B1 afterwards
  };
  // The cases share product B1 and run in this order, so the stock carries over: the first takes
  // it from 5 to 7 and the others must leave it at 7. A service moves no stock although it has the
  // barcode, a quantity of 0 has nothing to return, and B9 does not exist in the branch. Putting a
  // case before the first would change its expected quantity.
  const std::vector<Cas> cas{
      {"deux unités rendues", {{"barcode", "B1"}, {"qte", 2}}, hv::IssueSuppression::StockRendu, 7},
      {"service", {{"barcode", "B1"}, {"qte", 2}, {"nature", "Service"}}, hv::IssueSuppression::Service, 7},
      {"quantité nulle", {{"barcode", "B1"}, {"qte", 0}}, hv::IssueSuppression::Supprimee, 7},
      {"produit absent de la succursale",
       {{"barcode", "B9"}, {"qte", 1}},
       hv::IssueSuppression::ProduitIntrouvable,
       7},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.titre);
    notices.clear();
    const qint64 id = venteHist(c.ligne);
    // Whatever happens to the stock, the sale itself ends up deleted: status 1, the user's name,
    // the given time written as "2026-12-17 à 09:05", and etat "no" so that a later send picks it
    // up. A product that cannot be found changes the outcome returned, not the deletion.
    const hv::ResultatSuppression r =
        hv::supprimerLocal(id, "Mbala", QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
    EXPECT_EQ(r.issue, c.issue);
    const Row v = ligneHist(id);
    EXPECT_EQ(v.value("status").toInt(), 1);
    EXPECT_EQ(v.value("etat"), "no");
    EXPECT_EQ(v.value("delete_user"), "Mbala");
    EXPECT_EQ(v.value("delete_time"), "2026-12-17 à 09:05");
    EXPECT_DOUBLE_EQ(
        db.rawQuery("SELECT qte FROM produits WHERE barcode = 'B1'").value(0).value("qte").toDouble(),
        c.qteProduit);
    EXPECT_TRUE(notices.contains("ventes"));
  }
  // An id that matches no sale is an ordinary outcome and not an exception, so a caller can show a
  // message for it.
  EXPECT_EQ(hv::supprimerLocal(99999, "Mbala", horloge::maintenant()).issue,
            hv::IssueSuppression::Introuvable);
  EXPECT_EQ(hv::message(hv::IssueSuppression::ProduitIntrouvable),
            "Vente supprimée mais produit non trouvé pour mise à jour du stock.");
}

TEST_F(HistoriqueTest, SuppressionFraisScolairesLoyersEtEchec) {
  auto& db = DatabaseService::instance();
  // The school year in use, the same text that the fee lines below carry in operation.
  PreferencesStore::instance().setString("annee", "2026-2027");
  db.insert(
      "apprenants",
      {{"nom", "Ilunga"}, {"code", "EL1"}, {"idm", "M1"}, {"id_suc", "S1"}, {"paye", 150}, {"etat", "ok"}});
  // Another firm's pupil of the same code keeps its own paid amount.
  db.insert(
      "apprenants",
      {{"nom", "Kasongo"}, {"code", "EL1"}, {"idm", "M9"}, {"id_suc", "S1"}, {"paye", 70}, {"etat", "ok"}});
  QList<qint64> frais;
  // The three payments add up to the 150 already in the pupil's paye: 50 + 40 + 60. All have the
  // same code EL1, which a pupil of firm M9 also bears.
  for (double pv : {50.0, 40.0, 60.0})
    frais << venteHist({{"id_produit", "FRSC"},
                        {"id_categorie", "FRSC"},
                        {"barcode", "EL1"},
                        {"pv", pv},
                        {"operation", "2026-2027"},
                        {"print_rired", "T1"},
                        {"tableid", "C3"},
                        {"nature", "Service"},
                        {"facture", "FS1"}});
  // status is a TEXT column in this table, hence the comparisons with "0" and "1" as strings
  // further down.
  semis(db).execute(
      "CREATE TABLE IF NOT EXISTS paiementloyer (id INTEGER PRIMARY KEY AUTOINCREMENT, facture TEXT, "
      "idm TEXT, id_suc TEXT, status TEXT NOT NULL DEFAULT 0, etat TEXT DEFAULT 'no')");
  // One row to change and two that must not: the same invoice number in branch S2, and another
  // number in branch S1. Matching on the number alone would void the first of these, matching on
  // the branch alone the second.
  semis(db).rawUpdate(
      "INSERT INTO paiementloyer (facture, idm, id_suc, status, etat) VALUES ('FL1', 'M1', 'S1', '0', 'ok'), "
      "('FL1', 'M1', 'S2', '0', 'ok'), ('FL2', 'M1', 'S1', '0', 'ok')");
  const qint64 loyer = venteHist({{"facture", "FL1"}, {"nature", "Service"}});
  const qint64 autreLigne = venteHist({{"facture", "FL1"}, {"produit", "Caution"}});

  // A failure at the last write leaves every row as it was.
  semis(db).execute(
      "CREATE TRIGGER panne_loyer BEFORE UPDATE ON paiementloyer BEGIN SELECT RAISE(ABORT, 'panne'); END");
  notices.clear();
  // The exception reaches the caller, yet the sale reads as before: its update and the rent's
  // stand or fall together. The tables are announced after the writes have succeeded, so a failed
  // deletion announces none.
  EXPECT_ANY_THROW(hv::supprimerLocal(loyer, "Mbala", horloge::maintenant()));
  EXPECT_EQ(ligneHist(loyer).value("status").toInt(), 0);
  EXPECT_EQ(ligneHist(loyer).value("etat"), "ok");
  EXPECT_TRUE(notices.isEmpty());
  // With the trigger still in place the same call would fail again; once it is gone, the deletion
  // of that very sale goes through, which shows the failure left nothing behind.
  semis(db).execute("DROP TRIGGER panne_loyer");

  hv::supprimerLocal(loyer, "Mbala", horloge::maintenant());
  const Rows loyers = db.rawQuery("SELECT facture, id_suc, status, etat FROM paiementloyer ORDER BY id");
  EXPECT_EQ(loyers[0].value("status").toString(), "1");
  EXPECT_EQ(loyers[0].value("etat"), "no");
  EXPECT_EQ(loyers[1].value("status").toString(), "0");  // another branch's invoice of that number
  EXPECT_EQ(loyers[2].value("status").toString(), "0");
  // Deleting one line of FL1 voids the rent payment of that invoice but leaves its other line as a
  // sale in force.
  EXPECT_EQ(ligneHist(autreLigne).value("status").toInt(), 0);
  EXPECT_TRUE(notices.contains("paiementloyer"));

  notices.clear();
  hv::supprimerLocal(frais[0], "Mbala", horloge::maintenant());
  const Row eleve =
      db.rawQuery("SELECT paye, etat FROM apprenants WHERE code = 'EL1' AND idm = 'M1'").value(0);
  // 150 - 50 leaves 100, which is also the sum of the two payments still standing, 40 + 60. The
  // pupil's row goes back to etat "no" because its amount has to be sent again.
  EXPECT_DOUBLE_EQ(eleve.value("paye").toDouble(), 100);
  EXPECT_EQ(eleve.value("etat"), "no");
  const Row autre =
      db.rawQuery("SELECT paye, etat FROM apprenants WHERE code = 'EL1' AND idm = 'M9'").value(0);
  EXPECT_DOUBLE_EQ(autre.value("paye").toDouble(), 70);
  EXPECT_EQ(autre.value("etat"), "ok");
  // An exact comparison: the sale first, then the pupil, each once. These lines are services, so
  // neither the products nor the rents are announced.
  EXPECT_EQ(notices, (QStringList{"ventes", "apprenants"}));
}

TEST_F(HistoriqueTest, EnvoisApresSuppression) {
  auto& db = DatabaseService::instance();
  // Four lines wait to be sent and just one qualifies: paid and of the current branch S1. The
  // others differ from it by status 5, status 3 or branch S2, and must still read "no" after the
  // send.
  const qint64 payee = venteHist({{"etat", "no"}, {"barcode", "B1"}});
  const qint64 credit = venteHist({{"etat", "no"}, {"status", 5}});
  const qint64 panier = venteHist({{"etat", "no"}, {"status", 3}});
  const qint64 autre = venteHist({{"etat", "no"}, {"id_suc", "S2"}});
  EXPECT_EQ(attendre(hv::envoiVentes()), "Ventes synchronisées en ligne avec succès !");
  EXPECT_EQ(ligneHist(payee).value("etat"), "ok");
  EXPECT_EQ(ligneHist(credit).value("etat"), "no");
  EXPECT_EQ(ligneHist(panier).value("etat"), "no");
  EXPECT_EQ(ligneHist(autre).value("etat"), "no");
  const QString envoye =
      serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php").value(0).valeur("ventes");
  // The comma in the searched text closes the number: without it, a cart whose id is 3 would also
  // be found in "id":31 and the check would fail for a line that was rightly sent.
  EXPECT_FALSE(envoye.contains(QString("\"id\":%1,").arg(panier)));

  // No product of that barcode in the branch, then one.
  EXPECT_EQ(attendre(hv::envoiProduits("B1")), "Pas de connexion internet");
  db.insert("produits",
            {{"produit", "Savon"}, {"barcode", "B1"}, {"idm", "M1"}, {"id_suc", "S1"}, {"qte", 3}});
  EXPECT_EQ(attendre(hv::envoiProduits("B1")), "✅ Produits synchronisés en ligne avec succès !");
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_produits.php").value(0).valeur("idsuc"), "S1");

  comportement("/meruva/mob/sync_ventes.php", 500, "panne");
  EXPECT_EQ(attendre(hv::envoiVentes()), "Aucune donnée à synchroniser");
  EXPECT_EQ(ligneHist(credit).value("etat"), "no");
  // HTTP 200 is not enough: the body's own status decides, and an "error" there gives an empty
  // text instead of the success message.
  comportement("/meruva/mob/sync_produits.php", 200, R"({"status":"error"})");
  EXPECT_EQ(attendre(hv::envoiProduits("B1")), "");
}

TEST_F(HistoriqueTest, EcranHistoriqueLocal) {
  venteHist({{"produit", "Savon"}, {"devise", "USD"}});
  const qint64 sucre = venteHist({{"produit", "Sucre"}, {"devise", "FC"}, {"barcode", "B2"}, {"qte", 2}});
  venteHist({{"produit", "Gombe2"}, {"id_suc", "S2"}, {"date_operation", "2026-12-16"}});
  venteHist({{"produit", "Novembre"}, {"devise", "FC"}, {"date_operation", "2026-11-20"}});
  auto& db = DatabaseService::instance();
  db.insert("succursal", {{"nom_succursal", "Gombe"}, {"idm", "M1"}, {"id_suc", "S1"}});
  db.insert("succursal", {{"nom_succursal", "Limete"}, {"idm", "M1"}, {"id_suc", "S2"}});

  Navigateur nav;
  auto* h = ouvrir(nav);
  ASSERT_FALSE(h->chargement());
  // The screen opens on December and branch S1, which leaves Savon and Sucre; the other two lines
  // are out by branch or by month.
  EXPECT_EQ(h->lignesAffichees().size(), 2);
  EXPECT_EQ(h->findChild<QLabel*>("sousTitre")->text(), "Gombe");
  capturer(&nav, "historique_ventes");

  // A currency that vanishes from the next load is reset to all.
  auto* devise = h->findChild<QComboBox*>("devise");
  ASSERT_TRUE(devise->isVisible());
  devise->setCurrentIndex(devise->findText("USD"));
  // Changing the index in code does not emit activated, which Qt keeps for a choice made by the
  // user, so the signal is sent by hand to run the screen's handler.
  Q_EMIT devise->activated(devise->currentIndex());
  EXPECT_EQ(h->lignesAffichees().size(), 1);
  // November holds a single line, in FC. If the USD filter were kept, the list would be empty
  // while its currency was no longer on offer to undo it.
  attendre(h->chargerVentesAvecAttente(QDate(2026, 11, 1), QDate(2026, 11, 30)));
  EXPECT_EQ(h->devise(), "");
  ASSERT_EQ(h->lignesAffichees().size(), 1);
  EXPECT_EQ(h->lignesAffichees()[0].value("produit"), "Novembre");

  // The Admin's branch choice: another branch, then every branch.
  struct Choix {
    int rangee;
    const char* sousTitre;
    int lignes;
  };
  // Row 0 stands for all branches together and row 3 is Limete. The counts are December's: one
  // line for S2, then that one plus the two of S1.
  for (const Choix& c : std::vector<Choix>{{3, "Limete", 1}, {0, "Toutes les succursales", 3}}) {
    SCOPED_TRACE(c.sousTitre);
    auto tache = h->_chooseSuccursale();
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("feuilleSuccursales") != nullptr; }));
    auto* liste = fenetreOuverte("feuilleSuccursales")->findChild<QListWidget*>("listeSuccursales");
    // itemClicked comes from the mouse, so it is emitted by hand. The task is waiting for this
    // choice and can be awaited just after it, not before.
    Q_EMIT liste->itemClicked(liste->item(c.rangee));
    attendre(std::move(tache));
    EXPECT_EQ(h->findChild<QLabel*>("sousTitre")->text(), c.sousTitre);
    // The subtitle follows the choice alone, but the screen was last loaded for November, so
    // December is asked for again before the lines are counted.
    attendre(h->chargerVentesAvecAttente(QDate(2026, 12, 1), QDate(2026, 12, 31)));
    EXPECT_EQ(h->lignesAffichees().size(), c.lignes);
  }

  // Details of a line.
  Row ligne;
  // The row is taken from lignes(), the loaded lines as a whole, and found by its id so that the
  // order of the list does not matter.
  for (const Row& l : h->lignes())
    if (l.value("id").toLongLong() == sucre) ligne = l;
  h->montrerDetailsVente(ligne);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("detailsVente") != nullptr; }));
  QDialog* details = fenetreOuverte("detailsVente");
  EXPECT_EQ(details->findChild<QLabel*>("totalVente")->text(), "Total Vente: 20,00\u00a0FC");
  auto* table = details->findChild<QTableWidget*>("tableDetails");
  QMap<QString, QString> valeurs;
  // The names are table items but the values are labels set as cell widgets, so item() would not
  // give their text. The cast assumes a QLabel in column 1 of each row.
  for (int r = 0; r < table->rowCount(); ++r)
    valeurs[table->item(r, 0)->text()] = static_cast<QLabel*>(table->cellWidget(r, 1))->text();
  EXPECT_EQ(valeurs.value("Quantité"), "2");
  EXPECT_EQ(valeurs.value("Utilisateur Suppression"), "Non");
  EXPECT_EQ(valeurs.value("Statut"), "0");  // stored as text: no badge
  EXPECT_EQ(valeurs.value("Serveur"), "Non défini");
  EXPECT_FALSE(valeurs.contains("pa"));
  capturer(details, "historique_ventes_details");
  details->close();
  theme::appliquer(false);

  // The period dialog refuses an empty field.
  auto periode = h->montrerRecherche();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialoguePeriode") != nullptr; }));
  QDialog* dp = fenetreOuverte("dialoguePeriode");
  capturer(dp, "historique_ventes_periode");
  dp->findChild<QLineEdit*>("dateFin")->clear();
  dp->findChild<QPushButton*>("lancerRecherche")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez sélectionner les deux dates");
  EXPECT_TRUE(dp->isVisible());
  dp->findChild<QLineEdit*>("dateFin")->setText("2026-12-15");
  dp->findChild<QPushButton*>("lancerRecherche")->click();
  // The task ends once the dialog has accepted both dates. The end date is then the typed one,
  // while rapide() still says "month": dates entered by hand do not replace the quick period held.
  attendre(std::move(periode));
  EXPECT_EQ(h->fin(), QDate(2026, 12, 15));
  EXPECT_EQ(h->rapide(), "month");
}

// A page of cards is built a few per turn: a new filter while it fills leaves only its own cards, in
// its order, and "Afficher plus" comes once the page is whole.
TEST_F(HistoriqueTest, PageDeCartesConstruitePeuAPeu) {
  // Multiples of 7 below 70 are ten, so there are 10 lines of Sucre and 60 of Savon. The total of
  // 70 is ten more than the 60 cards of a page.
  for (int i = 0; i < 70; ++i)
    venteHist({{"produit", i % 7 ? "Savon" : "Sucre"}, {"facture", QString("F%1").arg(i)}});
  horloge::simulerDelais(true);  // the search field's pause never filters on its own
  Navigateur nav;
  auto* h = ouvrir(nav);
  ASSERT_FALSE(h->chargement());
  QLayout* colonne = h->findChild<QScrollArea*>("liste")->widget()->layout();
  auto* plus = h->findChild<QPushButton*>("afficherPlus");
  auto cartes = [&] { return colonne->count() - 2; };  // the link and the stretch end the column
  // Each card is named after its sale's id, which lets the column be compared with the filtered
  // list place by place. value(i) gives an empty row past the end of that list, so a card too many
  // is seen as a mismatch.
  auto dansLOrdre = [&] {
    for (int i = 0; i < cartes(); ++i)
      if (colonne->itemAt(i)->widget()->objectName() !=
          "vente_" + h->lignesAffichees().value(i).value("id").toString())
        return false;
    return true;
  };

  h->appliquerFiltres();
  // Fewer than 60 cards right after the call shows that the page is still being filled, which is
  // the state the next filter has to interrupt.
  EXPECT_LT(cartes(), 60);
  h->findChild<QLineEdit*>("recherche")->setText("sucre");
  h->appliquerFiltres();
  ASSERT_EQ(h->lignesAffichees().size(), 10);
  ASSERT_TRUE(attendreQue([&] { return cartes() == 10; }));
  // Ten cards could be a passing count. Running the remaining events gives a leftover turn of the
  // first filling the chance to add its cards, and the count must still be ten.
  epuiserEvenements();
  EXPECT_EQ(cartes(), 10);
  EXPECT_TRUE(dansLOrdre());
  EXPECT_FALSE(plus->isVisible());

  h->findChild<QLineEdit*>("recherche")->clear();
  h->appliquerFiltres();
  // The link stays hidden while the page fills, then appears with 60 of the 70 cards in place. One
  // click adds the last ten and hides it again, since nothing is left to show.
  EXPECT_FALSE(plus->isVisible());
  ASSERT_TRUE(attendreQue([&] { return plus->isVisible(); }));
  EXPECT_EQ(cartes(), 60);
  plus->click();
  ASSERT_TRUE(attendreQue([&] { return cartes() == 70; }));
  EXPECT_TRUE(dansLOrdre());
  EXPECT_FALSE(plus->isVisible());
}

TEST_F(HistoriqueTest, EcranSuppressionLocale) {
  // This sale starts with etat "no", so finding "ok" at the end of the test can come from the send
  // alone and not from the way it was seeded.
  const qint64 id = venteHist({{"produit", "Savon"}, {"etat", "no"}});
  const qint64 sel = venteHist({{"produit", "Sel"}});
  Navigateur nav;
  auto* h = ouvrir(nav);
  ASSERT_FALSE(h->chargement());
  QWidget* carte = h->findChild<QWidget*>(QString("vente_%1").arg(id));
  ASSERT_NE(carte, nullptr);

  // A User without the right: refused by the button and by the swipe.
  PreferencesStore::instance().setString("role", "User");
  PreferencesStore::instance().setString("supprimer_vente", "non");
  // The screen was loaded for an Admin; the changed preferences count once its data is initialised
  // again. The card is then looked up anew by its name, as a reload may have rebuilt it.
  attendre(h->initialiserDonnees());
  h->findChild<QWidget*>(QString("vente_%1").arg(id))->findChild<QPushButton*>("supprimer")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Action non autorisée pour ce rôle.");
  // The swipe's question answers false at once and opens no dialog, so the same refusal covers
  // both ways to delete.
  EXPECT_FALSE(attendre(h->confirmerGlissement(h->lignes().value(0))));
  EXPECT_EQ(fenetreOuverte("confirmerSuppression"), nullptr);

  PreferencesStore::instance().setString("supprimer_vente", "oui");
  attendre(h->initialiserDonnees());
  // A card dragged sideways asks first; "Annuler" keeps it.
  auto glisser = [&](qint64 vente) {
    QWidget* c = h->findChild<QWidget*>(QString("vente_%1").arg(vente));
    ASSERT_NE(c, nullptr);
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(10, 10), c->mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    const QPointF fin(c->width() * 0.6, 10);
    QMouseEvent relache(QEvent::MouseButtonRelease, fin, c->mapToGlobal(fin), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(c, &appui);
    QApplication::sendEvent(c, &relache);
  };
  glisser(sel);
  ASSERT_TRUE(cliquerDans("confirmerGlissement", "annuler"));
  epuiserEvenements();
  EXPECT_NE(h->findChild<QWidget*>(QString("vente_%1").arg(sel)), nullptr);
  // The line vanished meanwhile: the card stays gone and nothing else changes.
  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance()).supprimerLignes("ventes", "id = ?", {sel});
  }
  // The swipe may delete the card. A QPointer turns null then, where a plain pointer would dangle,
  // and the check below accepts a card either deleted or hidden.
  QPointer<QWidget> carteSel = h->findChild<QWidget*>(QString("vente_%1").arg(sel));
  glisser(sel);
  ASSERT_TRUE(cliquerDans("confirmerGlissement", "confirmer"));
  ASSERT_TRUE(
      attendreQue([] { return BarreMessage::dernier() == "Vente non trouvée dans la base de données."; }));
  EXPECT_TRUE(!carteSel || !carteSel->isVisible());
  // Both lines are still held in memory: the failed deletion took the card away without editing
  // the list or loading it again.
  EXPECT_EQ(h->lignes().size(), 2);

  h->findChild<QWidget*>(QString("vente_%1").arg(id))->findChild<QPushButton*>("supprimer")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmerSuppression") != nullptr; }));
  capturer(fenetreOuverte("confirmerSuppression"), "historique_ventes_suppression");
  ASSERT_TRUE(cliquerDans("confirmerSuppression", "confirmer"));
  // The local deletion comes before the send, so the status alone would be true too early;
  // occupe() has to turn false as well before etat is read.
  ASSERT_TRUE(attendreQue([&] { return ligneHist(id).value("status").toInt() == 1 && !h->occupe(); }));
  // One sale is now deleted and the other was removed from the table earlier, so the list loaded
  // after the deletion is empty.
  EXPECT_TRUE(attendreQue([&] { return h->lignes().isEmpty(); }));
  // Sent at once: the deleted line left through sync_ventes.php and is marked sent.
  EXPECT_EQ(ligneHist(id).value("etat"), "ok");
  capturer(&nav, "historique_ventes_vide");
}

TEST_F(HistoriqueTest, EcranHistoriqueEnLigne) {
  PreferencesStore::instance().setString("internet_only", "oui");
  horloge::setFacteurDelais(0.1);
  horloge::simulerDelais(true);  // the hung server's request gives up when the test moves the clock
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.rawUpdate(
        "INSERT INTO ventes_essai (idm, id_suc, facture, client, produit, qte, pv, devise, tot_pv, status, "
        "date_operation) VALUES ('M1', 'S1', 'F1', 'Kabila', 'Savon', 2, 3.5, 'USD', 7, '0', '2026-12-10'), "
        "('M1', 'S1', 'F2', 'Mwamba', 'Riz', 1, 9, 'USD', 9, '0', '2026-12-11')");
  });
  Navigateur nav;
  auto* h = ouvrir(nav);
  ASSERT_FALSE(h->chargement());
  ASSERT_EQ(h->lignesAffichees().size(), 2);
  // The newest line comes first, so index 1 is F1 of 10 December: 2 × 3.5 gives 7.
  EXPECT_DOUBLE_EQ(hv::total(h->lignesAffichees()[1]), 7);
  // The search filters once typing pauses for 300 ms.
  auto* recherche = h->findChild<QLineEdit*>("recherche");
  QTest::keyClicks(recherche, "Kabi");
  // delaiMs applies the test's delay factor to the 300 ms, so the clock moves by what the field
  // really waits. One millisecond short of it both lines are still there; the last millisecond
  // triggers the filter.
  avancerHorloge(horloge::delaiMs(300) - 1);
  EXPECT_EQ(h->lignesAffichees().size(), 2);
  avancerHorloge(1);
  ASSERT_EQ(h->lignesAffichees().size(), 1);
  EXPECT_EQ(h->lignesAffichees()[0].value("client"), "Kabila");
  recherche->clear();
  avancerHorloge(horloge::delaiMs(300));
  ASSERT_EQ(h->lignesAffichees().size(), 2);
  const RequeteHttp r = serveurEssai().requetesRecues("/meruva/mob/api_historique.php").value(0);
  EXPECT_EQ(r.valeur("start_date"), "2026-12-01");
  EXPECT_EQ(r.valeur("end_date"), "2026-12-31");

  // A refusal keeps the card with the server's message; a success removes it in place.
  const Row f2 = h->lignesAffichees()[0];
  comportement("/meruva/mob/api_historique.php", 200, R"({"status":"error","message":"Journée clôturée"})");
  attendre(h->supprimerVenteChoisie(f2));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors de la suppression: Journée clôturée");
  EXPECT_EQ(h->lignesAffichees().size(), 2);
  // A default behaviour lifts the refusal, and the same call on the same row now reaches the
  // route's ordinary answer.
  serveurEssai().setComportement("/meruva/mob/api_historique.php", {});
  attendre(h->supprimerVenteChoisie(f2));
  EXPECT_EQ(BarreMessage::dernier(), "Vente supprimée avec succès.");
  ASSERT_EQ(h->lignesAffichees().size(), 1);
  EXPECT_EQ(h->lignesAffichees()[0].value("facture"), "F1");
  // The last request received is the deletion itself, signed with the user's name from the
  // preferences. No list was asked for after it, which is how the card is removed without a
  // reload.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/api_historique.php").last().valeur("delete_user"),
            "Mbala");

  struct Cas {
    const char* titre;
    int statut;
    QByteArray corps;
    int delaiMs;
    QString message;
  };
  // Each case loads the same month and must end with an empty list, a free screen and its own
  // message, whether the fault lies in the HTTP status, the body's form, its declared status, one
  // amount or the time taken. In the "serveur pendu" case, the answer is held for 60000 ms.
  for (const Cas& c : std::vector<Cas>{
           {"refus", 200, R"({"status":"error"})", 0, "Erreur de chargement: Erreur API historique"},
           {"HTTP 500", 500, "panne", 0, "Erreur de chargement: HTTP 500"},
           {"pas du JSON", 200, "<html>", 0, "Erreur de chargement: Reponse serveur invalide"},
           {"serveur pendu", 0, {}, 60000, "Erreur de chargement: Délai"},
           // An amount that is no number refuses the list in each shape the server may answer, never a 0.
           {"colonnes", 200, R"({"status":"success","colonnes":["id","pv"],"lignes":[[1,"abc"]]})", 0,
            "Erreur de chargement: « pv » n'est pas un nombre : « abc »"},
           {"colonnes hors du lecteur rapide", 200,
            R"({"status":"success","colonnes":["id","qte","x"],"lignes":[[1,"deux",{}]]})", 0,
            "Erreur de chargement: « qte » n'est pas un nombre : « deux »"},
           {"objets", 200, R"({"status":"success","ventes":[{"id":7,"pv":"4","remise":"1,2,3"}]})", 0,
            "Erreur de chargement: « remise » n'est pas un nombre : « 1,2,3 »"}}) {
    SCOPED_TRACE(c.titre);
    comportement("/meruva/mob/api_historique.php", c.statut, c.corps, c.delaiMs);
    auto chargement = h->chargerVentesAvecAttente(QDate(2026, 12, 1), QDate(2026, 12, 31));
    // The load was started but not awaited: with a hung server it ends when the test moves the
    // clock past the read delay, so waiting for it before this step would block.
    if (c.delaiMs > 0) {
      EXPECT_TRUE(expirerRequetes(historiqueVentes::kDelaiLectureMs));
    }
    attendre(std::move(chargement));
    EXPECT_TRUE(BarreMessage::dernier().startsWith(c.message)) << BarreMessage::dernier().toStdString();
    EXPECT_TRUE(h->lignesAffichees().isEmpty());
    EXPECT_FALSE(h->occupe());
  }
}

// The online list carries only what a card reads: on lines of three pages of cards, two currencies,
// amounts the server holds as text with a decimal comma, and lines of another branch, deleted or of
// another month, the cards, currencies, filters and details are those the whole lines give.
TEST_F(HistoriqueTest, ListeEnLigneMemesChiffresQueLesLignesEntieres) {
  PreferencesStore::instance().setString("internet_only", "oui");
  horloge::simulerDelais(true);  // the search's pause passes with the test's clock
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    for (int i = 0; i < 180; ++i)
      b.rawUpdate(
          "INSERT INTO ventes_essai (idm, id_suc, facture, client, produit, qte, pv, devise, remise, tva, "
          "status, date_operation, heure, iu, user) VALUES ('M1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '09:30', "
          "?, "
          "'caisse1')",
          {i % 9 == 0 ? "S2" : "S1", QString("F%1").arg(i / 3), i % 2 ? "Kabila" : "Mwamba",
           QString("Produit %1").arg(i), i % 4 ? QVariant(1 + i % 3) : QVariant("2,5"), 100.5 + i,
           i % 3 ? "USD" : "FC", i % 5 ? QVariant(i % 5) : QVariant("0,75"),
           i % 7 ? QVariant(0) : QVariant("1,25"), i % 11 == 0 ? "1" : "0",
           QString("2026-%1-%2").arg(i % 13 ? 12 : 11).arg(1 + i % 28, 2, 10, QChar('0')),
           QString("IU%1").arg(i)});
  });
  // The whole lines, as the route gives them to a caller that names no columns.
  const ReponseServeur r =
      attendre(ApiHttp::post("/meruva/mob/api_historique.php", {{"action", "get_ventes"},
                                                                {"idm", "M1"},
                                                                {"id_suc", "S1"},
                                                                {"start_date", "2026-12-01"},
                                                                {"end_date", "2026-12-31"}}));
  // The rows keep the server's order, which the comparison below needs because it pairs them with
  // the screen's lines by position.
  Rows entieres;
  for (const QJsonValue& v : QJsonDocument::fromJson(r.corps).object().value("ventes").toArray())
    entieres << v.toObject().toVariantMap();
  // Of 180 lines, 46 are in S2, deleted or in November, counted once where these overlap. The 134
  // left fill two pages of 60 and part of a third.
  ASSERT_GT(entieres.size(), 120);

  Navigateur nav;
  auto* h = ouvrir(nav);
  ASSERT_FALSE(h->chargement());
  const Rows& lignes = h->lignes();
  ASSERT_EQ(lignes.size(), entieres.size());
  // A value that cannot be read becomes -1, which no amount of the test equals, so it shows up as
  // a difference instead of passing for 0.
  const auto nombre = [](const QVariant& v) { return lecteurNombre::valeur(v).value_or(-1); };
  QStringList cles = hv::clesListe();
  cles.sort();
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    const Row& l = lignes[i];
    const Row& e = entieres[i];
    SCOPED_TRACE(e.value("iu").toString().toStdString());
    // The keys must be exactly those of the list, no more and no fewer. A row gives its keys in
    // sorted order, hence the sort of the expected ones.
    EXPECT_EQ(QStringList(l.keys()), cles) << "only the keys of a card";
    // The screen's row already holds numbers while the whole line may hold "2,5" or "0,75" as
    // text; both sides are compared as doubles.
    for (const char* c : {"qte", "pv", "remise", "tva"})
      EXPECT_DOUBLE_EQ(l.value(c).toDouble(), nombre(e.value(c))) << c;
    for (const char* c :
         {"id", "produit", "client", "date_operation", "heure", "facture", "devise", "id_suc"})
      EXPECT_EQ(l.value(c).toString(), e.value(c).toString()) << c;
    EXPECT_EQ(montants::centimes(hv::total(l)), montants::centimes(hv::total(e)));
  }
  // Every card of the three pages shows the whole line's total.
  const auto totaux = [h] {
    QStringList t;
    for (QLabel* l : h->findChildren<QLabel*>("total"))
      if (l->isVisibleTo(h)) t << l->text();
    return t;
  };
  auto* plus = h->findChild<QPushButton*>("afficherPlus");
  // The pages give 60, 120, then 134 cards, so two clicks are enough and the bound of five just
  // keeps a faulty screen from looping. The wait ends when either the link appears or all the
  // totals are there, and a hidden link then ends the loop.
  for (int page = 0; page < 5; ++page) {
    ASSERT_TRUE(attendreQue([&] { return plus->isVisibleTo(h) || totaux().size() == entieres.size(); }));
    if (!plus->isVisibleTo(h)) break;
    plus->click();
  }
  QStringList cartes = totaux(), attendues;
  for (const Row& e : entieres) attendues << "Total: " + montants::formatFr(hv::total(e));
  // Both lists are sorted because this check is about the amounts shown, each as often as it
  // occurs; the order of the lines was compared above.
  cartes.sort();
  attendues.sort();
  EXPECT_EQ(cartes, attendues);

  auto* devise = h->findChild<QComboBox*>("devise");
  // The first entry stands for all currencies, followed by the two found in the lines.
  ASSERT_EQ(devise->count(), 3);
  EXPECT_EQ(devise->itemText(1), "FC");
  EXPECT_EQ(devise->itemText(2), "USD");
  devise->setCurrentIndex(1);
  Q_EMIT devise->activated(1);
  QTest::keyClicks(h->findChild<QLineEdit*>("recherche"), "KABILA");
  avancerHorloge(horloge::delaiMs(300));
  // The same filter applied to the whole lines gives the expected result. The screen gets the word
  // in capitals and this call in small letters, since case must not matter.
  const Rows filtrees = hv::filtrer(entieres, "kabila", "FC");
  ASSERT_FALSE(filtrees.isEmpty());
  ASSERT_EQ(h->lignesAffichees().size(), filtrees.size());
  for (qsizetype i = 0; i < filtrees.size(); ++i)
    EXPECT_EQ(h->lignesAffichees()[i].value("id"), filtrees[i].value("id"));

  // The details read the whole line from the server.
  h->montrerDetailsVente(h->lignesAffichees().first());
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("detailsVente") != nullptr; }));
  QDialog* details = fenetreOuverte("detailsVente");
  auto* table = details->findChild<QTableWidget*>("tableDetails");
  QMap<QString, QString> valeurs;
  for (int i = 0; i < table->rowCount(); ++i)
    valeurs[table->item(i, 0)->text()] = static_cast<QLabel*>(table->cellWidget(i, 1))->text();
  EXPECT_EQ(valeurs.value("IU"), filtrees.first().value("iu").toString());
  EXPECT_EQ(valeurs.value("Utilisateur"), "caisse1");
  EXPECT_EQ(details->findChild<QLabel*>("totalVente")->text(),
            "Total Vente: " + montants::formatMontant(hv::total(filtrees.first()), "FC"));
  details->close();

  // A server that still answers every key of each line as objects is read as before.
  comportement("/meruva/mob/api_historique.php", 200,
               R"({"status":"success","ventes":[{"id":7,"produit":"Riz","qte":"2,5","pv":"4","remise":null,)"
               R"("tva":1,"devise":"USD","iu":"X7"}]})");
  attendre(h->chargerVentesAvecAttente(QDate(2026, 12, 1), QDate(2026, 12, 31)));
  ASSERT_EQ(h->lignes().size(), 1);
  // 2.5 × 4 - 0 + 1 gives 11: the quantity and price arrive as text, and a null discount counts as
  // 0. Keys that a card does not use, such as iu, stay in the row when the server sends them.
  EXPECT_DOUBLE_EQ(hv::total(h->lignes().first()), 11);
  EXPECT_EQ(h->lignes().first().value("iu"), "X7");
}

// Lines the devices pushed are read from their kept values alone: the list of a card's columns gives,
// value for value and type for type, what the whole lines give (a whole amount as a real, an amount
// pushed as text with a comma as that text, a member left out as its default), the firm's paid lines
// of the period and branch only, newest first; and so again once the table holds a line of its own.
TEST_F(HistoriqueTest, ListeEnLigneDesLignesPousseesCommeLesLignesEntieres) {
  struct Poussee {
    const char* iu;
    const char* idm;
    const char* idSuc;
    // A JSON value, not a double, so that the table can hold a number, a text with a comma, or
    // null for a member to leave out.
    QJsonValue qte;
    QJsonValue remise;
    const char* status;
    const char* date;
  };
  // P1, P2 and P6 are the lines to be listed; the three others fail on status, month or firm. The
  // quantities cover a whole number, a text and a large number, which the answer writes in three
  // different ways.
  const Poussee poussees[] = {
      {"P1", "M1", "S1", 2, 0.5, "0", "2026-12-03 10:00:00"},
      {"P2", "M1", "S2", "2,5", QJsonValue(), "0", "2026-12-04"},
      {"P3", "M1", "S1", 1.25, 1, "1", "2026-12-05"},
      {"P4", "M1", "S1", 3, 0, "0", "2026-11-30"},
      {"P5", "M2", "S1", 4, 0, "0", "2026-12-06"},
      {"P6", "M1", "S1", 100000, 0, "0", "2026-12-07"},
  };
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    for (const Poussee& p : poussees) {
      QJsonObject ligne{{"iu", p.iu},
                        {"produit", "Savon de ménage"},
                        {"qte", p.qte},
                        {"pv", 500},
                        {"devise", "FC"},
                        {"client", "Kabila"},
                        {"facture", "F1"},
                        {"status", p.status},
                        {"date_operation", p.date},
                        {"heure", "09:30"}};
      // A null discount is left out of the pushed line altogether, so the answer has to supply the
      // default for it.
      if (!p.remise.isNull()) ligne.insert("remise", p.remise);
      // The lines enter through auto_sync_essai as pushed ones and not by an INSERT into
      // ventes_essai, so that table holds no line of its own until E1 is added.
      auto_sync_essai::garderOuRefuser(b, "ventes", p.iu, p.idm, p.idSuc, {}, ligne);
    }
  });
  // Each line's values as the answer writes them: 2 and 2.0 differ there.
  const auto elements = [](QByteArrayView t) {
    QList<QByteArray> e;
    // Starts at 1 to step over the opening bracket, then cuts at the end of each value and skips
    // blanks and one comma. The text [1, "a"] gives 1 and "a", quotes included. Parsing the
    // numbers instead would make 2 and 2.0 equal and hide a change of type.
    for (qsizetype i = jsonBrut::sauterBlancs(t, 1); i < t.size() && t[i] != ']';) {
      const qsizetype fin = jsonBrut::finValeur(t, i);
      e << t.sliced(i, fin - i).toByteArray();
      i = jsonBrut::sauterBlancs(t, fin);
      if (i < t.size() && t[i] == ',') i = jsonBrut::sauterBlancs(t, i + 1);
    }
    return e;
  };
  // Asks for the same lines in either form and returns each as a map from key to the value's raw
  // text, so that the two forms can be compared directly.
  const auto lire = [&](const QString& idSuc, bool colonnes) {
    ChampsFormulaire champs{{"action", "get_ventes"},
                            {"idm", "M1"},
                            {"id_suc", idSuc},
                            {"start_date", "2026-12-01"},
                            {"end_date", "2026-12-31"}};
    // Naming the columns is what makes the route answer with "colonnes" and "lignes"; without this
    // field it gives "ventes", a list of whole objects.
    if (colonnes) champs.append({"colonnes", hv::clesListe().join(',')});
    QMap<QString, QByteArray> membres;
    for (const auto& [nom, valeur] :
         jsonBrut::membres(attendre(ApiHttp::post("/meruva/mob/api_historique.php", champs)).corps))
      membres.insert(nom, valeur);
    QList<QMap<QString, QString>> lignes;
    if (!colonnes) {
      for (const QByteArray& objet : elements(membres.value("ventes"))) {
        QMap<QString, QString> l;
        // The whole line holds more than a card reads, so it is cut down to the list's keys before
        // the comparison.
        for (const auto& [nom, valeur] : jsonBrut::membres(objet))
          if (hv::clesListe().contains(nom)) l.insert(nom, QString::fromUtf8(valeur));
        lignes << l;
      }
      return lignes;
    }
    const QList<QByteArray> noms = elements(membres.value("colonnes"));
    for (const QByteArray& ligne : elements(membres.value("lignes"))) {
      const QList<QByteArray> valeurs = elements(ligne);
      QMap<QString, QString> l;
      // A column name is still raw JSON with its quotes. It is wrapped in brackets because a JSON
      // document is parsed here as an array, whose first element is the plain name. The value at
      // the same position goes with it, and value(k) gives an empty text if the line is shorter.
      for (qsizetype k = 0; k < noms.size(); ++k)
        l.insert(QJsonDocument::fromJson("[" + noms[k] + "]").array().at(0).toString(),
                 QString::fromUtf8(valeurs.value(k)));
      lignes << l;
    }
    return lignes;
  };
  // Checks both forms against each other for all branches and for S1 alone. The expected
  // quantities apply to the first of these; in S1 alone, P2 is not listed.
  const auto memes = [&](const QStringList& quantites) {
    for (const QString& idSuc : {QString(), QStringLiteral("S1")}) {
      SCOPED_TRACE(idSuc.toStdString());
      const QList<QMap<QString, QString>> liste = lire(idSuc, true), entieres = lire(idSuc, false);
      EXPECT_EQ(liste, entieres);
      QStringList lues;
      for (const auto& l : liste) lues << l.value("qte");
      if (idSuc.isEmpty()) {
        EXPECT_EQ(lues, quantites);
      }
    }
  };
  // Newest first: P6, P2, P1 (P3 deleted, P4 of November, P5 another firm's).
  memes({"1e+05", "\"2,5\"", "2.0"});
  // A line in the table itself, dated after the pushed ones, must come first and mix with them:
  // its quantity 7 is written 7.0 like the other whole amounts.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.rawUpdate(
        "INSERT INTO ventes_essai (idm, id_suc, facture, client, produit, qte, pv, devise, status, "
        "date_operation, iu) VALUES ('M1', 'S1', 'F9', 'Mwamba', 'Riz', 7, 9, 'USD', '0', '2026-12-10', "
        "'E1')");
  });
  memes({"7.0", "1e+05", "\"2,5\"", "2.0"});

  // A stand-in started on a base whose kept values are in another layout, one of them stale, takes
  // them again from the pushed lines; a line pushed without a firm is kept and listed to none.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute("DELETE FROM ventes_essai WHERE iu = 'E1'");
    // CREATE TABLE AS copies columns and values but no key, default or constraint, so the table
    // made again under the old name has another definition than before.
    b.execute("CREATE TABLE main.ancien_magasin AS SELECT * FROM main.valeurs_ventes_essai");
    b.execute("DROP TABLE main.valeurs_ventes_essai");
    b.execute("CREATE TABLE main.valeurs_ventes_essai AS SELECT * FROM main.ancien_magasin");
    b.execute("DROP TABLE main.ancien_magasin");
    // No pushed line has a quantity of 99, so the next check fails as soon as one value is still
    // taken from the old copy.
    b.execute("UPDATE main.valeurs_ventes_essai SET qte = 99");
    // The temporary view belongs to the connection. Dropping it brings the connection back to its
    // state before the view was set up, so the next request has to prepare it again.
    b.execute("DROP VIEW temp.enligne_ventes_caisse");
  });
  memes({"1e+05", "\"2,5\"", "2.0"});
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.rawUpdate(
        "INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, donnees) VALUES ('ventes', 'P7', NULL, 'S1', "
        "'{\"iu\":\"P7\",\"qte\":5,\"status\":\"0\",\"date_operation\":\"2026-12-08\"}')");
  });
  memes({"1e+05", "\"2,5\"", "2.0"});
}

TEST_F(HistoriqueTest, GroupementDesFactures) {
  auto& p = PreferencesStore::instance();
  p.setString("devise", "FC");
  // A1 gathers the cases to tell apart: a discount, a second currency, a null and an empty
  // currency, another branch and a credit line. A last sale has no invoice number. The credit line
  // and the unnumbered one must appear in no entry.
  venteHist({{"facture", "A1"}, {"tot_pv", 10}, {"remise", 1}});
  venteHist({{"facture", "A1"}, {"tot_pv", 5}});
  venteHist({{"facture", "A1"}, {"tot_pv", 2000}, {"devise", "FC"}});
  venteHist({{"facture", "A1"}, {"tot_pv", 500}, {"devise", QVariant()}});
  venteHist({{"facture", "A1"}, {"tot_pv", 100}, {"devise", ""}});
  venteHist({{"facture", "A1"}, {"tot_pv", 40}, {"id_suc", "S2"}, {"client", "Autre"}});
  venteHist({{"facture", "A1"}, {"tot_pv", 99}, {"status", 5}});
  venteHist({{"facture", "B2"}, {"tot_pv", 3}, {"client", "Bemba"}, {"date_operation", "2026-12-12"}});
  venteHist({{"facture", ""}, {"tot_pv", 3}});
  Executor* db = attendre(DatabaseService::instance().database());
  const Rows source = hf::sourceLocale(*db, "FC", "M1", "", QDate(2026, 12, 1), QDate(2026, 12, 31));
  const QList<EntreeFacture> e = hf::grouper(source, "FC");
  // An entry is one invoice number in one branch, so A1 counts twice. B2 leads with the latest
  // date, and of the two A1 entries of the same day the one holding the later line comes first.
  ASSERT_EQ(e.size(), 3);
  EXPECT_EQ(e[0].facture, "B2");
  EXPECT_EQ(e[1].facture, "A1");
  EXPECT_EQ(e[1].idSuc, "S2");
  EXPECT_EQ(e[1].client, "Autre");
  EXPECT_EQ(e[2].idSuc, "S1");
  // USD adds 10 - 1 and 5, which makes 14. FC adds 2000, then the 500 and 100 whose currency is
  // null or empty and so falls to the default one: 2600.
  EXPECT_DOUBLE_EQ(e[2].totaux.value("USD"), 14);
  EXPECT_DOUBLE_EQ(e[2].totaux.value("FC"), 2600);
  EXPECT_EQ(e[2].totaux.keys(), (QStringList{"FC", "USD"}));
  EXPECT_EQ(hf::filtrer(e, "bemba").size(), 1);
  // The search matches part of the date: "2026-12-1" fits both 2026-12-10 and 2026-12-12, hence
  // all three entries.
  EXPECT_EQ(hf::filtrer(e, "2026-12-1").size(), 3);
  // Rows from the server: numbers as text, a blank currency in the default one.
  const QList<EntreeFacture> s =
      hf::grouper({{{"facture", "X"}, {"devise", " "}, {"total", "2,5"}, {"maxid", "7"}},
                   {{"facture", "X"}, {"devise", "FC"}, {"total", 1}, {"maxid", 9}}},
                  "FC");
  ASSERT_EQ(s.size(), 1);
  // "2,5" under a blank currency and 1 under FC join in one total of 3.5, and the larger maxid is
  // kept although one of the two is text.
  EXPECT_DOUBLE_EQ(s[0].totaux.value("FC"), 3.5);
  EXPECT_DOUBLE_EQ(s[0].maxid, 9);
}

TEST_F(HistoriqueTest, EcranFacturesEtRedatage) {
  auto& db = DatabaseService::instance();
  // One number in two branches, paid and on credit, with its payment lines.
  const qint64 payee = venteHist({{"facture", "N7"}, {"date_operation", "2026-12-17"}, {"barcode", "B1"}});
  const qint64 credit = venteHist({{"facture", "N7"}, {"date_operation", "2026-12-17"}, {"status", 5}});
  const qint64 supprimee = venteHist({{"facture", "N7"}, {"date_operation", "2026-12-17"}, {"status", 1}});
  const qint64 ailleurs = venteHist(
      {{"facture", "N7"}, {"date_operation", "2026-12-17"}, {"id_suc", "S2"}, {"client", "Limete"}});
  {
    const proprietaires::PorteeEssai essai;
    // Each branch gets a payment with the same number and day, so that moving one without the
    // other can be seen.
    for (const char* suc : {"S1", "S2"})
      db.insert("journaliers", {{"facture", "N7"},
                                {"idm", "M1"},
                                {"id_suc", suc},
                                {"montant", 10},
                                {"date_operation", "2026-12-17"},
                                {"status", "0"},
                                {"etat", "ok"}});
  }
  db.insert("produits",
            {{"produit", "Savon"}, {"barcode", "B1"}, {"idm", "M1"}, {"id_suc", "S1"}, {"qte", 4}});
  PreferencesStore::instance().setString("idsuc", "");  // every branch

  // Puts a bare page in place of the print screen and keeps the arguments it was opened with in a
  // property, where the test reads them. The entry has to be removed at the end, as it would
  // otherwise serve later tests too.
  Pages::enregistrer("ImprimerVentesEncoreScreen", [](const QVariantMap& a) {
    auto* w = new QWidget;
    w->setProperty("args", a);
    return w;
  });
  Navigateur nav;
  nav.resize(900, 640);
  nav.show();
  auto* h = new HistoriqueFactureScreen;
  nav.push(h);
  ASSERT_TRUE(attendreQue([&] { return !h->chargement() && h->entrees().size() == 2; }));
  EXPECT_EQ(h->findChild<QLabel*>("sousTitre")->text(), "Toutes les succursales");
  EXPECT_TRUE(h->peutRedater());
  capturer(&nav, "historique_factures");

  // The reprint names the card's branch.
  const EntreeFacture s2 = h->entrees()[0].idSuc == "S2" ? h->entrees()[0] : h->entrees()[1];
  const EntreeFacture s1 = h->entrees()[0].idSuc == "S1" ? h->entrees()[0] : h->entrees()[1];
  h->ouvrirImpression(s2);
  EXPECT_EQ(nav.courant()->property("args").toMap().value("succursale"), "S2");
  EXPECT_EQ(nav.courant()->property("args").toMap().value("client"), "Limete");
  nav.back();
  h->ouvrirImpression(EntreeFacture{});
  EXPECT_EQ(BarreMessage::dernier(), "Le numéro de facture est vide.");

  // Redating to the same day does nothing.
  auto memeJour = h->modifierDateFacture(s1);
  // The calendar is confirmed as it opened, on the invoice's own day. The task then ends by
  // itself, without the second question.
  ASSERT_TRUE(cliquerDans("nouvelleDate", "confirmer"));
  attendre(std::move(memeJour));
  EXPECT_EQ(fenetreOuverte("confirmerDate"), nullptr);

  notices.clear();
  auto redate = h->modifierDateFacture(s1);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("nouvelleDate") != nullptr; }));
  capturer(fenetreOuverte("nouvelleDate"), "historique_factures_calendrier");
  fenetreOuverte("nouvelleDate")
      ->findChild<QCalendarWidget*>("calendrier")
      ->setSelectedDate(QDate(2026, 12, 18));
  // Two dialogs follow each other for a real change: the new day, then a question that shows both
  // dates. The task can be awaited once both have been answered.
  ASSERT_TRUE(cliquerDans("nouvelleDate", "confirmer"));
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmerDate") != nullptr; }));
  EXPECT_TRUE(fenetreOuverte("confirmerDate")
                  ->findChildren<QLabel*>()
                  .last()
                  ->text()
                  .startsWith("Facture N7 : 17/12/2026 → 18/12/2026.\n\nToutes les lignes"));
  capturer(fenetreOuverte("confirmerDate"), "historique_factures_redatage");
  ASSERT_TRUE(cliquerDans("confirmerDate", "confirmer"));
  attendre(std::move(redate));
  // Two sales were changed but their table is announced once, before the payments.
  EXPECT_EQ(notices, (QStringList{"ventes", "journaliers"}));
  // The credit line moves with the paid one, since both belong to the invoice. Month and year are
  // filled from the new date, and etat goes back to "no" so that the change is sent.
  for (qint64 id : {payee, credit}) {
    const Row v = ligneHist(id);
    EXPECT_EQ(v.value("date_operation"), "2026-12-18");
    EXPECT_EQ(v.value("mois"), "12");
    EXPECT_EQ(v.value("annee"), "2026");
    EXPECT_EQ(v.value("etat"), "no");
  }
  // Deleted lines keep their date, and so does the same number in the other branch.
  EXPECT_EQ(ligneHist(supprimee).value("date_operation"), "2026-12-17");
  EXPECT_EQ(ligneHist(ailleurs).value("date_operation"), "2026-12-17");
  const Rows journaliers =
      db.rawQuery("SELECT id_suc, date_operation, etat FROM journaliers ORDER BY id_suc");
  // Sorted by branch, row 0 is the payment of S1, which moved, and row 1 that of S2, which did
  // not.
  EXPECT_EQ(journaliers[0].value("date_operation"), "2026-12-18");
  EXPECT_EQ(journaliers[0].value("etat"), "no");
  EXPECT_EQ(journaliers[1].value("date_operation"), "2026-12-17");
  // Changing a date is not a sale: the stock must still be 4.
  EXPECT_DOUBLE_EQ(db.rawQuery("SELECT qte FROM produits").value(0).value("qte").toDouble(), 4);
  EXPECT_EQ(BarreMessage::dernier(), "Date de la facture N7 modifiée : 18/12/2026");
  // Today's list no longer holds the moved invoice.
  ASSERT_EQ(h->entrees().size(), 1);
  EXPECT_EQ(h->entrees()[0].idSuc, "S2");

  // A week chosen on a Thursday starts on Monday and ends today, before the moved invoice.
  attendre(h->appliquerPeriodeRapide("week"));
  EXPECT_EQ(h->debut(), QDate(2026, 12, 14));
  EXPECT_EQ(h->entrees().size(), 1);
  // The year also stops today, 17 December, so the invoice moved to the 18th stays out of it as it
  // does for the week.
  attendre(h->appliquerPeriodeRapide("year"));
  EXPECT_EQ(h->entrees().size(), 1);
  // The entries shown follow the text at once here; no pause has to be waited for, unlike in the
  // sales history.
  h->findChild<QLineEdit*>("recherche")->setText("introuvable");
  EXPECT_TRUE(h->entreesAffichees().isEmpty());
  capturer(&nav, "historique_factures_vide");

  auto periode = h->choisirPlageDates();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("choixPeriode") != nullptr; }));
  capturer(fenetreOuverte("choixPeriode"), "historique_factures_periode");
  ASSERT_TRUE(cliquerDans("choixPeriode", "annuler"));
  attendre(std::move(periode));
  // Cancelling the choice of dates leaves the quick period as it was.
  EXPECT_EQ(h->rapide(), "year");
  Pages::retirer("ImprimerVentesEncoreScreen");

  // Neither Admin nor allowed: no calendar button.
  PreferencesStore::instance().setString("role", "User");
  // The right is looked at on a new screen, built after the role changed, because the first one
  // was loaded for an Admin.
  auto* u = new HistoriqueFactureScreen;
  nav.push(u);
  ASSERT_TRUE(attendreQue([&] { return !u->chargement(); }));
  EXPECT_FALSE(u->peutRedater());
  EXPECT_EQ(u->findChild<QPushButton*>("redater"), nullptr);
}

TEST_F(HistoriqueTest, RedatageQuandLesPaiementsEchouent) {
  auto& db = DatabaseService::instance();
  const qint64 id = venteHist({{"facture", "R1"}});
  semis(db).insert("journaliers",
                   {{"facture", "R1"}, {"idm", "M1"}, {"id_suc", "S1"}, {"date_operation", "2026-12-10"}});
  semis(db).execute(
      "CREATE TRIGGER panne_journaliers BEFORE UPDATE ON journaliers BEGIN SELECT RAISE(ABORT, 'x'); END");
  notices.clear();
  // The trigger stops the payments' update, yet the call does not throw and the sale keeps its new
  // date. The two tables are thus changed independently, unlike a deletion, where a failure undoes
  // everything.
  hf::redaterLocal("M1", "R1", "S1", QDate(2026, 12, 3));
  EXPECT_EQ(ligneHist(id).value("date_operation"), "2026-12-03");
  EXPECT_EQ(db.rawQuery("SELECT date_operation FROM journaliers").value(0).value("date_operation"),
            "2026-12-10");
  EXPECT_EQ(notices, QStringList{"ventes"}) << "the failed update of the payments tells nothing";
}

TEST_F(HistoriqueTest, FacturesEnLigne) {
  PreferencesStore::instance().setString("internet_only", "oui");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.rawUpdate(
        "INSERT INTO ventes_essai (idm, id_suc, facture, client, produit, qte, pv, devise, tot_pv, status, "
        "date_operation) VALUES ('M1', 'S1', 'F1', 'Kabila', 'Savon', 1, 10, 'USD', 10, '0', '2026-12-17'), "
        "('M1', 'S1', 'F1', 'Kabila', 'Sel', 1, 500, 'FC', 500, '0', '2026-12-17')");
  });
  // A local sale with the same number and day as the online invoice: it must come through the
  // online change untouched.
  const qint64 locale = venteHist({{"facture", "F1"}, {"date_operation", "2026-12-17"}});
  Navigateur nav;
  nav.resize(900, 640);
  nav.show();
  auto* h = new HistoriqueFactureScreen;
  nav.push(h);
  ASSERT_TRUE(attendreQue([&] { return !h->chargement() && !h->entrees().isEmpty(); }));
  ASSERT_EQ(h->entrees().size(), 1);
  // The two lines of F1 make one entry with a total for each currency, not two entries.
  EXPECT_EQ(h->entrees()[0].totaux.keys(), (QStringList{"FC", "USD"}));
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/api_factures.php").value(0).valeur("id_suc"), "S1");

  notices.clear();
  auto redate = h->modifierDateFacture(h->entrees()[0]);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("nouvelleDate") != nullptr; }));
  fenetreOuverte("nouvelleDate")
      ->findChild<QCalendarWidget*>("calendrier")
      ->setSelectedDate(QDate(2026, 12, 2));
  ASSERT_TRUE(cliquerDans("nouvelleDate", "confirmer"));
  ASSERT_TRUE(cliquerDans("confirmerDate", "confirmer"));
  attendre(std::move(redate));
  // Request 0 was the list loaded on opening, so request 1 is the change of date. The order of the
  // requests matters to this check.
  const RequeteHttp r = serveurEssai().requetesRecues("/meruva/mob/api_factures.php").value(1);
  EXPECT_EQ(r.valeur("action"), "update_date_facture");
  EXPECT_EQ(r.valeur("date"), "2026-12-02");
  // Online, the server alone is changed: the local row keeps its date and no table is announced.
  EXPECT_EQ(ligneHist(locale).value("date_operation"), "2026-12-17");
  EXPECT_TRUE(notices.isEmpty());

  comportement("/meruva/mob/api_factures.php", 200, R"({"status":"error","message":"Refusé"})");
  attendre(h->_reload());
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors du chargement des factures : Refusé");
}

TEST_F(HistoriqueTest, RechercheParQrCode) {
  struct Scan {
    QString texte;
    QString numero;
  };
  const QString seize = "F202412310930150";  // 16
  // The number is what comes before " -- ", trimmed of blanks and line ends; a text without that
  // mark is the number itself. No length is imposed: 10, 15, 16 and 17 characters all come back
  // whole.
  for (const Scan& s : std::vector<Scan>{{"F20241231", "F20241231"},
                                         {seize, seize},
                                         {seize + "7", seize + "7"},
                                         {"F2024 -- Kabila", "F2024"},
                                         {"F20240131093015 -- Kabila Mwamba", "F20240131093015"},
                                         {"F2024013109301599 -- Kabila", "F2024013109301599"},
                                         {"  F77  \n", "F77"}}) {
    SCOPED_TRACE(s.texte.toStdString());
    EXPECT_EQ(chercherFacture::numeroDepuisScan(s.texte), s.numero);
  }

  venteHist({{"facture", "Q1"},
             {"qte", 2},
             {"pv", 5},
             {"devise", "USD"},
             {"id_suc", "S2"},
             {"client", "Ailleurs"}});
  venteHist({{"facture", "Q1"}, {"qte", 36}, {"qte_vente", 3}, {"pv", 4}, {"remise", 1}, {"devise", "USD"}});
  venteHist({{"facture", "Q1"}, {"qte", 1}, {"pv", 2000}, {"devise", "FC"}, {"client", ""}});
  venteHist({{"facture", "Q2"}, {"status", 5}});
  venteHist({{"facture", "Q3"}, {"status", 1}});
  // The number also exists in branch S2, with 2 × 5 USD. Searching for S1 must leave that line
  // out, or the USD total would be 21.
  const auto f = chercherFacture::chercherLocal("Q1", "M1", "S1");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->idSuc, "S1");
  ASSERT_EQ(f->totaux.size(), 2);
  // The totals come as pairs in a list; a map lets them be checked by currency, whatever their
  // order.
  QMap<QString, double> totaux;
  for (const auto& [d, m] : f->totaux) totaux[d] = m;
  // The quantity sold is 3 and not the stored 36: 3 × 4 - 1 gives 11.
  EXPECT_DOUBLE_EQ(totaux.value("USD"), 11);
  EXPECT_DOUBLE_EQ(totaux.value("FC"), 2000);

  Pages::enregistrer("ImprimerVentesEncoreScreen", [](const QVariantMap& a) {
    auto* w = new QWidget;
    w->setProperty("args", a);
    return w;
  });
  Navigateur nav;
  nav.resize(800, 600);
  nav.show();
  auto* c = new ChercherFactureScreen;
  nav.push(c);
  capturer(&nav, "chercher_facture");
  // Q2 is on credit and Q3 deleted, so neither is found although both rows exist. The second is
  // given with a client's name to go through the reading of a scan as well.
  for (const char* absente : {"Q2", "Q3 -- Client"}) {
    SCOPED_TRACE(absente);
    // This task ends while its dialog is still open, so it is awaited first and the dialog
    // answered afterwards, the reverse of the deletion and date tests.
    attendre(c->rechercherFacture(absente));
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("erreurFacture") != nullptr; }));
    EXPECT_EQ(fenetreOuverte("erreurFacture")->findChild<QLabel*>("message")->text(),
              "Facture introuvable ou déjà annulée");
    capturer(fenetreOuverte("erreurFacture"), "chercher_facture_erreur");
    fenetreOuverte("erreurFacture")->findChild<QPushButton*>("ok")->click();
    epuiserEvenements();
  }
  attendre(c->rechercherFacture("Q1 -- Kabila"));
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("resultatFacture") != nullptr; }));
  QDialog* feuille = fenetreOuverte("resultatFacture");
  EXPECT_EQ(feuille->findChild<QLabel*>("numero")->text(), "N° Q1");
  // One of the two lines has an empty client, and the sheet shows the name that the other one
  // carries.
  EXPECT_EQ(feuille->findChild<QLabel*>("client")->text(), "Client : Kabila");
  capturer(feuille, "chercher_facture_resultat");
  feuille->findChild<QPushButton*>("reimprimer")->click();
  const QVariantMap args = nav.courant()->property("args").toMap();
  EXPECT_EQ(args.value("facture"), "Q1");
  EXPECT_EQ(args.value("succursale"), "S1");
  Pages::retirer("ImprimerVentesEncoreScreen");

  // Online: the server's refusal as it says it, other failures after "Erreur: ".
  PreferencesStore::instance().setString("internet_only", "oui");
  horloge::setFacteurDelais(0.1);
  horloge::simulerDelais(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.rawUpdate(
        "INSERT INTO ventes_essai (idm, id_suc, facture, client, qte, pv, devise, status, date_operation) "
        "VALUES ('M1', 'S1', 'W1', '', 2, 5, 'USD', '0', '2026-12-17')");
  });
  // The online search takes the firm and no branch. 2 × 5 gives the single total of 10.
  const FactureTrouvee w = attendre(chercherFacture::chercherEnLigne("W1", "M1"));
  ASSERT_EQ(w.totaux.size(), 1);
  EXPECT_DOUBLE_EQ(w.totaux[0].second, 10);
  struct Cas {
    const char* titre;
    int statut;
    QByteArray corps;
    int delaiMs;
    QString message;
  };
  auto* c2 = new ChercherFactureScreen;
  nav.push(c2);
  for (const Cas& k :
       std::vector<Cas>{{"inconnue", 0, {}, 0, "Facture introuvable ou annulée"},
                        {"refus sans message", 404, R"({"status":"error"})", 0, "Facture introuvable"},
                        {"HTTP 500", 500, "panne", 0, "Erreur: Reponse serveur invalide"},
                        {"pendu", 0, {}, 60000, "Erreur: Délai"}}) {
    SCOPED_TRACE(k.titre);
    // The first case sets no behaviour and so gets the route's ordinary answer for an unknown
    // number. It has to come first, because a behaviour set by a later case stays in force.
    if (k.statut || k.delaiMs)
      comportement("/meruva/mob/api_imprimer_encore.php", k.statut, k.corps, k.delaiMs);
    auto recherche = c2->rechercherFacture("INCONNUE");
    // As for the history, the hung request ends when the clock passes its delay, so the task is
    // awaited after this step.
    if (k.delaiMs > 0) {
      EXPECT_TRUE(expirerRequetes(chercherFacture::kDelaiMs));
    }
    attendre(std::move(recherche));
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("erreurFacture") != nullptr; }));
    EXPECT_TRUE(fenetreOuverte("erreurFacture")->findChild<QLabel*>("message")->text().startsWith(k.message));
    fenetreOuverte("erreurFacture")->findChild<QPushButton*>("ok")->click();
    // Lets the closed dialog go before the next turn, which would otherwise find it by name and
    // read the old message.
    epuiserEvenements();
  }
}

// The scanner's answer: the search and its dialog come once the scanner page is gone; a window closed
// right after the answer leaves nothing to search for.
TEST_F(HistoriqueTest, RechercheDepuisLeScanner) {
  venteHist({{"facture", "Q1"}, {"qte", 1}, {"pv", 5}, {"devise", "USD"}, {"client", "Kabila"}});
  // The registered function keeps its own share of this pointer, so it stays valid for as long as
  // the function does. The QPointer inside turns null when the scanner page is deleted.
  auto scanner = std::make_shared<QPointer<PageReponse>>();
  Pages::enregistrer("ScannerScreen", [scanner](const QVariantMap&) {
    *scanner = new PageReponse;
    return scanner->data();
  });
  for (const bool fenetreFermee : {false, true}) {
    SCOPED_TRACE(fenetreFermee ? "fenêtre fermée" : "réponse");
    QPointer<Navigateur> nav = ouvrirNavigateur(800, 600);
    QPointer<ChercherFactureScreen> c = new ChercherFactureScreen;
    nav->push(c);
    c->findChild<QPushButton*>("scanner")->click();
    ASSERT_TRUE(*scanner);
    (*scanner)->repondre(QStringLiteral("Q1 -- Kabila"));
    // The window goes between the answer and its handling, and takes the search screen with it;
    // the pending continuation must then do nothing.
    if (fenetreFermee) delete nav.data();
    // Objects given to deleteLater wait for a deferred-delete event, which is sent here at once so
    // that the scanner page is really gone before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (fenetreFermee) {
      laisserPasserTempsReel(50);  // a search, were one left to run, would open its sheet meanwhile
      EXPECT_FALSE(c);
      EXPECT_EQ(fenetreOuverte("resultatFacture"), nullptr);
      continue;
    }
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("resultatFacture") != nullptr; }));
    EXPECT_EQ(fenetreOuverte("resultatFacture")->findChild<QLabel*>("numero")->text(), "N° Q1");
    EXPECT_EQ(c->findChild<QLabel*>("dernierScan")->text(), "Dernier scan : Q1 -- Kabila");
    fenetreOuverte("resultatFacture")->close();
    // Each turn ends without a window or an open sheet, so the second one cannot find the sheet of
    // the first.
    delete nav.data();
    epuiserEvenements();
  }
  Pages::retirer("ScannerScreen");
}
