/*
 * Follows a cash deposit from the typed amount to the operation and the two ledger lines it
 * writes, then to the receipt and the server. The DepotCoopec tests save through `deposer` and
 * read the tables, while the FormulaireCoopec tests drive the form opened from the member's detail
 * screen, once its accounts are loaded. Moments are fixed, so dates and ids can be compared with
 * literal values. The last test sets a long total of doubles against a sum kept in whole cents.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTest>

#include "banque_coop_support.h"
#include "core/montants.h"
#include "core/taux_change.h"
#include "secteurs/banque_coop/depot_coopec.h"
#include "secteurs/banque_coop/detail_coopec_screen.h"
#include "secteurs/banque_coop/envoi_coopec.h"
#include "secteurs/banque_coop/impression_coopec_screen.h"
#include "secteurs/banque_coop/operation_form_sheet.h"
#include "secteurs/banque_coop/operations_coopec.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "serveur_essai/endpoint_banque_coop.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"

namespace depotTest {

namespace {
const QDateTime kMoment(QDate(2026, 12, 15), QTime(14, 5, 9));

// The member and the account are read from the database at each call, so changes made by a test
// are taken in. The moment is passed along, hence these tests need no fixed clock.
depotCoopec::Issue deposer(const QString& iu, double montant, const QDateTime& moment = kMoment) {
  return depotCoopec::enregistrer(TestBanqueCoop::membre(), TestBanqueCoop::compteDe(iu), montant, moment);
}

// The moment, the user and the member, then four drawn characters.
bool idDuMoment(const QString& id) {
  // For 14:05:09 on 15 December 2026 the digits run second, minute, hour, day, month, year: 09 05
  // 14 15 12 26. The anchors refuse anything before or after.
  static const QRegularExpression forme(QStringLiteral("^090514151226E12D345[A-Z0-9]{4}$"));
  return forme.match(id).hasMatch();
}
}  // namespace

using DepotCoopec = TestBanqueCoop;

// The operation and its pair share every key, and the typed amount goes bit for bit into all three.
TEST_F(DepotCoopec, DepotDe150UsdEcritLOperationEtUnePaireEquilibree) {
  const depotCoopec::Issue issue = deposer("1001", 150.0);
  ASSERT_EQ(issue.etat, depotCoopec::Issue::Etat::Enregistre) << issue.message.toStdString();
  EXPECT_TRUE(idDuMoment(issue.idtrans)) << issue.idtrans.toStdString();

  const Rows ops = lignes("SELECT * FROM operationsCoopec");
  ASSERT_EQ(ops.size(), 1);
  const Row& o = ops.first();
  // No counter, fiscal year or rate is set in the preferences here, so the rows take 65, 16 and
  // 2300; another test sets all three. The account columns come from the account row, such as
  // 37001 for 7001.
  const QList<std::pair<const char*, QVariant>> attendus = {{"idmemb", "345"},
                                                            {"id_produit", "4"},
                                                            {"type", "LongTerme"},
                                                            {"operation", "depot"},
                                                            {"devise", "USD"},
                                                            {"idm", "M1"},
                                                            {"idsuc", "S1"},
                                                            {"id_agent", "12"},
                                                            {"date_operation", "2026-12-15"},
                                                            {"categorie", "Epargne a vue"},
                                                            {"idtrans", issue.idtrans},
                                                            {"mode_paiement", "ESPECES"},
                                                            {"status_retrait", 0},
                                                            {"mois", "12"},
                                                            {"annee", "2026"},
                                                            {"id_exercice", "16"},
                                                            {"id_sous_compte", "1001"},
                                                            {"compte_secondaire", "317001"},
                                                            {"compte_indiv", "3117001"},
                                                            {"classe_compta", "3"},
                                                            {"compte_principal", "37001"},
                                                            {"id_guichet", "65"},
                                                            {"libelle", "depot"},
                                                            {"delete_status", 0},
                                                            {"op_groupe", "345"},
                                                            {"date_update", "2026-12-15"},
                                                            {"sys", "2026-12-15 14:05:09"}};
  // Compared as text, so a number and its text form agree whichever way the column stores them.
  for (const auto& [col, v] : attendus) EXPECT_EQ(o.value(col).toString(), v.toString()) << col;
  // Checked apart, because a null and an empty text both read as "" in the loop above.
  EXPECT_TRUE(o.value("id_demande_credit").isNull());
  EXPECT_EQ(o.value("montant").toDouble(), 150.0);
  EXPECT_EQ(o.value("montant_update").toDouble(), 150.0);

  // Ordered by id, which is the order of insertion: the debit line is written before the credit
  // line.
  const Rows l = lignes("SELECT * FROM livre_compta ORDER BY id");
  ASSERT_EQ(l.size(), 2);
  const Row& debit = l.at(0);
  const Row& credit = l.at(1);
  // The debit line stands on the cash accounts 57 and 570, the credit line on the three numbers of
  // the member's account.
  EXPECT_EQ(debit.value("compte").toString(), "57");
  EXPECT_EQ(debit.value("compte_secondaire").toString(), "570");
  EXPECT_EQ(debit.value("compta_indiv").toString(), "570");
  EXPECT_EQ(debit.value("classe_compta").toString(), "5");
  EXPECT_EQ(debit.value("role").toString(), "Debit");
  EXPECT_EQ(debit.value("libelle").toString(), "Caisse pour dépôt compte 3117001");
  EXPECT_EQ(credit.value("compte").toString(), "37001");
  EXPECT_EQ(credit.value("compte_secondaire").toString(), "317001");
  EXPECT_EQ(credit.value("compta_indiv").toString(), "3117001");
  EXPECT_EQ(credit.value("classe_compta").toString(), "3");
  EXPECT_EQ(credit.value("role").toString(), "Credit");
  EXPECT_EQ(credit.value("libelle").toString(), "Depot compte 3117001");
  for (const Row& r : l) {
    EXPECT_EQ(r.value("id_compta").toString(), issue.idtrans);
    EXPECT_EQ(r.value("code_journal").toString(), "JFN1");
    EXPECT_EQ(r.value("type_journal").toString(), "FINANCIER");
    EXPECT_EQ(r.value("exercice").toString(), "16");
    EXPECT_EQ(r.value("taux_applique").toDouble(), 2300.0);
    EXPECT_EQ(r.value("op").toString(), "Epargne a vue");
    EXPECT_EQ(r.value("idmemb").toString(), "345");
    // EXPECT_EQ on doubles leaves no tolerance, which is what bit for bit asks for;
    // EXPECT_DOUBLE_EQ would let close neighbours through.
    EXPECT_EQ(r.value("montant_reel").toDouble(), o.value("montant").toDouble());
  }
  // The two lines are tied by the same mark. Two empty marks would be equal as well, hence the
  // second check.
  EXPECT_EQ(debit.value("lettrage").toString(), credit.value("lettrage").toString());
  EXPECT_FALSE(debit.value("lettrage").toString().isEmpty());
  EXPECT_EQ(debit.value("debit").toDouble(), o.value("montant").toDouble());
  EXPECT_EQ(credit.value("credit").toDouble(), o.value("montant").toDouble());
  // With zero on the opposite side of each line, the pair balances: 150 in debit, 150 in credit.
  EXPECT_EQ(debit.value("credit").toDouble(), 0.0);
  EXPECT_EQ(credit.value("debit").toDouble(), 0.0);
  // The account row is never touched.
  EXPECT_EQ(compteDe("1001").value("depot").toDouble(), 500.0);
  EXPECT_EQ(compteDe("1001").value("solde").toDouble(), 500.0);
}

// An amount that is no short binary fraction keeps every bit, and francs stay francs.
TEST_F(DepotCoopec, LeMontantPasseBitPourBitSansConversion) {
  // The sum is 0.30000000000000004 as a double. A rounding to the cent or a passage through text
  // with few digits would store 0.3 and fail the exact comparison.
  const double montant = 0.1 + 0.2;
  const auto issue = deposer("1002", montant);
  ASSERT_EQ(issue.etat, depotCoopec::Issue::Etat::Enregistre);
  EXPECT_EQ(lignes("SELECT montant FROM operationsCoopec").value(0).value("montant").toDouble(), montant);
  // A rate is written on the ledger lines even for francs, but it must not be applied to the
  // amounts.
  for (const Row& r : lignes("SELECT * FROM livre_compta")) {
    EXPECT_EQ(r.value("montant_reel").toDouble(), montant);
    EXPECT_EQ(r.value("devise").toString(), "FC");
    // One of the two sides is zero, so the sum is the amount itself, whichever line is read.
    EXPECT_EQ(r.value("debit").toDouble() + r.value("credit").toDouble(), montant);
  }
}

TEST_F(DepotCoopec, PreferencesDuGuichetDeLExerciceEtDuTaux) {
  // A comma or a point is read, and outer spaces are dropped: " 2650,5 " gives 2650.5. Text that
  // is no number falls back to 2300, and so do 0, negatives and even 1.
  const struct {
    const char* taux;
    double attendu;
  } cas[] = {{" 2650,5 ", 2650.5}, {"2800.25", 2800.25}, {"abc", 2300.0}, {"", 2300.0},
             {"0", 2300.0},        {"1", 2300.0},        {"-5", 2300.0}};
  for (const auto& c : cas) EXPECT_EQ(tauxChange::effectif(QString::fromUtf8(c.taux)), c.attendu) << c.taux;
  // The rate is stored with its spaces and comma, so the deposit has to go through the same
  // reading as the cases above.
  reglerPreferences({"taux= 2650,5 ", "id_guichet=7", "exercice_c=21"});
  ASSERT_EQ(deposer("1001", 10).etat, depotCoopec::Issue::Etat::Enregistre);
  EXPECT_EQ(lignes("SELECT id_guichet FROM operationsCoopec").value(0).value("id_guichet").toString(), "7");
  EXPECT_EQ(lignes("SELECT id_exercice FROM operationsCoopec").value(0).value("id_exercice").toString(),
            "21");
  for (const Row& r : lignes("SELECT * FROM livre_compta")) {
    EXPECT_EQ(r.value("taux_applique").toDouble(), 2650.5);
    EXPECT_EQ(r.value("exercice").toString(), "21");
  }
}

TEST_F(DepotCoopec, ChampMontant) {
  // "0,001" is above zero but under one cent, and is refused like zero. In "1 234,50" the space
  // separates thousands, which gives 1234.5.
  const struct {
    const char* texte;
    std::optional<double> attendu;
    const char* refus;
  } cas[] = {{"", std::nullopt, "Montant : "},
             {"   ", std::nullopt, "Montant : "},
             {"abc", std::nullopt, "Montant : "},
             {"-10", std::nullopt, "Montant : "},
             {"0", std::nullopt, "Montant : "},
             {"0,001", std::nullopt, "Montant : "},
             {"12,5", 12.5, ""},
             {"1 234,50", 1234.5, ""}};
  for (const auto& c : cas) {
    const auto lu = depotCoopec::lireMontant(QString::fromUtf8(c.texte));
    // Two optionals are equal when both are empty or when both hold the same value, so this one
    // check covers accepted and refused texts alike.
    EXPECT_EQ(lu.valeur, c.attendu) << c.texte;
    EXPECT_EQ(lu.refus.isEmpty(), c.attendu.has_value()) << c.texte;
    if (!c.attendu) {  // a refusal names the field
      // Only the start is compared; the full wording for zero is checked in the form's own test.
      EXPECT_TRUE(lu.refus.startsWith(QString::fromUtf8(c.refus)))
          << c.texte << " " << lu.refus.toStdString();
    }
  }
}

TEST_F(DepotCoopec, CompteDisparuNEcritRien) {
  Row compte = compteDe("1001");
  // Only the copy in memory changes. The row still looks complete, so the missing account can be
  // noticed only by looking it up in the table when saving.
  compte["iu"] = "9999";
  const auto issue = depotCoopec::enregistrer(membre(), compte, 10, kMoment);
  EXPECT_EQ(issue.etat, depotCoopec::Issue::Etat::CompteIntrouvable);
  EXPECT_TRUE(lignes("SELECT id FROM operationsCoopec").isEmpty());
  EXPECT_TRUE(lignes("SELECT id FROM livre_compta").isEmpty());
}

// A failure at the credit line takes the operation and the debit line back with it.
TEST_F(DepotCoopec, EchecALaLigneDeCreditNeLaisseRien) {
  // The trigger lets the debit line in and aborts on the credit line, so the failure falls in the
  // middle of the writing. The tables stay empty only if all the inserts share one transaction.
  // The text given to RAISE must also reach the message of the issue.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_credit BEFORE INSERT ON livre_compta WHEN NEW.role = 'Credit' "
          "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  const auto issue = deposer("1001", 10);
  EXPECT_EQ(issue.etat, depotCoopec::Issue::Etat::Erreur);
  EXPECT_TRUE(issue.message.contains("disque plein")) << issue.message.toStdString();
  EXPECT_TRUE(lignes("SELECT id FROM operationsCoopec").isEmpty());
  EXPECT_TRUE(lignes("SELECT id FROM livre_compta").isEmpty());
}

// Deposits of one second keep that second in their ids, each its own.
TEST_F(DepotCoopec, DeuxDepotsDansLaMemeSecondeOntDesIdsDistincts) {
  // The three ids share the beginning 090514151226E12D345, so only the last four characters can
  // tell them apart.
  const auto a = deposer("1001", 10);
  const auto b = deposer("1001", 20);
  const auto c = deposer("1002", 30);
  for (const auto& i : {a, b, c}) EXPECT_TRUE(idDuMoment(i.idtrans)) << i.idtrans.toStdString();
  EXPECT_EQ(QSet<QString>({a.idtrans, b.idtrans, c.idtrans}).size(), 3);
  EXPECT_EQ(lignes("SELECT DISTINCT id_compta FROM livre_compta").size(), 3);
  // Two lines under each id: if two deposits had the same one, four lines would be found there.
  for (const auto& i : {a, b, c})
    EXPECT_EQ(lignes("SELECT id FROM livre_compta WHERE id_compta = ?", {i.idtrans}).size(), 2);
  // The rows keep the moment of saving.
  EXPECT_EQ(lignes("SELECT DISTINCT sys FROM operationsCoopec").size(), 1);
}

// Opens the member's detail screen and drives its deposit form by object names. A fatal check that
// fails in SetUp keeps the test body from running, so the tests can rely on both accounts being
// loaded.
class FormulaireCoopec : public TestBanqueCoop {
 protected:
  void SetUp() override {
    TestBanqueCoop::SetUp();
    raccorderBanqueCoop();
    // The form takes no moment from the caller, unlike `deposer`, so the clock itself is fixed.
    horloge::fixer(kMoment);
    _detail = new DetailCoopecScreen(membre());
    nav()->push(_detail);
    ASSERT_TRUE(attendreQue([this] { return _detail->comptes().size() == 2; }));
  }
  // May return null: a fatal assertion cannot be used in a function that returns a value, so the
  // callers assert on the result.
  OperationFormSheet* ouvrirFormulaire() {
    QTest::mouseClick(_detail->findChild<QPushButton*>("ajouterOperation"), Qt::LeftButton);
    auto* f = qobject_cast<OperationFormSheet*>(dialogue("OperationFormSheet"));
    EXPECT_NE(f, nullptr);
    return f;
  }
  static void saisir(OperationFormSheet* f, const QString& montant) {
    f->findChild<QLineEdit*>("montant")->setText(montant);
  }
  static void enregistrer(OperationFormSheet* f) {
    QTest::mouseClick(f->findChild<QPushButton*>("enregistrer"), Qt::LeftButton);
  }
  // One text per account shown, in the order the labels are found.
  QStringList totauxAffiches() const {
    QStringList t;
    for (auto* l : _detail->findChildren<QLabel*>("depots")) t << l->text();
    return t;
  }
  DetailCoopecScreen* _detail = nullptr;
};

TEST_F(FormulaireCoopec, RefusAvantToutEnregistrement) {
  OperationFormSheet* f = ouvrirFormulaire();
  ASSERT_NE(f, nullptr);
  capturerDeuxThemes(f->window(), "formulaire");
  // No account is chosen yet, but the field is marked: the amount is checked first. With 50 typed,
  // the missing account becomes the reason for the refusal.
  saisir(f, "abc");
  enregistrer(f);
  EXPECT_EQ(f->findChild<QLineEdit*>("montant")->property("erreur").toBool(), true);
  saisir(f, "50");
  enregistrer(f);
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez sélectionner un compte");
  // The picker lists the member's accounts; a tap chooses one.
  QTest::mouseClick(f->findChild<QPushButton*>("choisirCompte"), Qt::LeftButton);
  QDialog* choix = dialogue("choisirUnCompte");
  ASSERT_NE(choix, nullptr);
  auto* liste = choix->findChild<QListWidget*>("listeComptes");
  ASSERT_EQ(liste->count(), 2);
  EXPECT_EQ(liste->item(1)->text(), "7002\nDevise: FC");
  // The items of the list are not widgets, so the click is sent to the viewport, at the centre of
  // the item's rectangle.
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(1)).center());
  EXPECT_EQ(f->comptaChoisi(), "7002");
  // With an account now chosen, the amount is the only reason left to refuse; its text goes both
  // under the field and in the message bar.
  saisir(f, "0");
  enregistrer(f);
  const QLabel* refus = erreurChamp::etiquette(f->findChild<QLineEdit*>("montant"));
  ASSERT_NE(refus, nullptr);
  EXPECT_EQ(refus->text(), "Montant : le montant doit dépasser zéro.");
  EXPECT_EQ(BarreMessage::dernier(), "Montant saisi invalide — Montant : le montant doit dépasser zéro.");
  EXPECT_TRUE(lignes("SELECT id FROM operationsCoopec").isEmpty());
  // The form stays open after a refusal, so the amount can be corrected.
  EXPECT_TRUE(f->isVisible());
}

// A decimal comma is read; a double press saves once; the receipt opens and the detail reloads.
TEST_F(FormulaireCoopec, UnDepotSaisiALaVirguleEnregistreUneFoisEtOuvreLeRecu) {
  // A deposit whose sends failed earlier waits in the list; it goes after this one.
  const QString ancien = deposer("1001", 7, kMoment.addSecs(-3600)).idtrans;
  // The list is written by hand here, in place of a send that fails.
  PreferencesStore::instance().setStringList(envoiCoopec::kCleEnAttente, {ancien});
  OperationFormSheet* f = ouvrirFormulaire();
  ASSERT_NE(f, nullptr);
  // The second account is the one in francs, while the older deposit is in dollars, so their
  // totals do not mix.
  f->choisir(_detail->comptes().at(1));
  saisir(f, "12,5");
  auto* bouton = f->findChild<QPushButton*>("enregistrer");
  // On the same thread each call runs the click at once, so the second press follows the first
  // directly, with no turn of the event loop asked for in between.
  QMetaObject::invokeMethod(bouton, "click");
  QMetaObject::invokeMethod(bouton, "click");
  // The older deposit is left out, so a second row here could only come from the double press.
  const Rows saisis = lignes("SELECT montant FROM operationsCoopec WHERE idtrans <> ?", {ancien});
  ASSERT_EQ(saisis.size(), 1);
  EXPECT_EQ(saisis.value(0).value("montant").toDouble(), 12.5);
  EXPECT_EQ(BarreMessage::dernier(), "Dépôt enregistré avec succès!");
  ASSERT_TRUE(attendreQue([this] { return qobject_cast<ImpressionCoopecScreen*>(nav()->courant()); }));
  // The detail screen reloads while the receipt is already over it.
  EXPECT_TRUE(attendreQue([this] { return totauxAffiches().contains("Dépôts: 12.5"); }));
  // Its rows reach the server, then the waiting transaction's.
  EXPECT_TRUE(attendreQue([&] { return envoiCoopec::enAttente().isEmpty(); }));
  // Two transactions, each with one request per table. The older one must have arrived with both
  // of its ledger lines.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_livre_compta.php").size(), 2);
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_operations_coopec.php").size(), 2);
  EXPECT_EQ(banque_coop_essai::lignes(serveurEssai(), "livre_compta", "M1", ancien).size(), 2);
}

TEST_F(FormulaireCoopec, LesComptesEnDollarsMontrentLeMemeTotal) {
  // Two more dollar accounts: one of the same member, marked deleted just below, and one of member
  // 999.
  compte("1003", "USD", "7003");
  compte("1004", "USD", "7004", "999");
  DatabaseService::instance().execute("UPDATE solde_epargne SET delete_status = 1 WHERE iu = '1003'");
  deposer("1001", 0.1);
  deposer("1002", 150);
  deposer("1001", 0.2, kMoment.addSecs(60));
  // The screen had loaded before these rows were written, so it is told to load again.
  attendre(_detail->chargerComptes());
  capturerDeuxThemes(_detail->window(), "detail");
  // The deleted account is listed; the other member's is not.
  EXPECT_EQ(totauxAffiches(), (QStringList{"Dépôts: 0.3", "Dépôts: 150.0", "Dépôts: 0.3"}));
  // A deleted deposit no longer counts at the next load.
  DatabaseService::instance().execute("UPDATE operationsCoopec SET delete_status = 1 WHERE devise = 'FC'");
  attendre(_detail->chargerComptes());
  EXPECT_EQ(totauxAffiches(), (QStringList{"Dépôts: 0.3", "Dépôts: 0.0", "Dépôts: 0.3"}));
}

TEST_F(FormulaireCoopec, MembreSansCompte) {
  // The accounts belong to 345, so a copy of the member with another `tmp` has none; the table
  // itself does not change.
  Row autre = membre();
  autre["tmp"] = "777";
  auto* d = new DetailCoopecScreen(autre);
  nav()->push(d);
  // The label may not exist yet on the first tries, hence the null test. The wait is not asserted;
  // the checks after it fail if the notice never shows.
  attendreQue([&] {
    auto* aucun = d->findChild<QLabel*>("aucunCompte");
    return aucun && aucun->isVisible();
  });
  EXPECT_EQ(d->findChild<QStackedWidget*>()->currentIndex(), 0);
  EXPECT_TRUE(d->findChild<QLabel*>("aucunCompte")->isVisible());
}

// A sum of many cents on doubles, rounded to the cent, matches the exact sum of the cents.
TEST_F(DepotCoopec, TotalDeCentMilleOperationsContreUneReferenceExacte) {
  // Whole cents add up with no rounding. At most 100,000 × 5,000,000 = 5 × 10^11, far below the
  // limit of 64 bits.
  qint64 centimesExacts = 0;
  // One transaction holds all the inserts, so SQLite commits once and not for each row.
  DatabaseService::instance().transaction([&](Executor& db) {
    auto bloc =
        db.insertionEnBloc("operationsCoopec", {"idmemb", "devise", "operation", "montant", "delete_status"});
    // A fixed seed gives the same amounts at every run, so a failure can be reproduced. The
    // product wraps modulo 2^32, which is well defined for an unsigned type.
    quint32 graine = 12345;
    for (int i = 0; i < 100000; ++i) {
      graine = graine * 1103515245u + 12345u;
      // The shift drops the low bits, which vary least in such a generator. The remainder runs
      // from 0 to 4,999,999, so adding 1 gives at least one cent and never zero.
      const qint64 c = 1 + (graine >> 8) % 5000000;  // up to 50,000.00
      centimesExacts += c;
      // Most cents have no exact double: each division leaves a tiny error, and the test is about
      // what these add up to over the whole sum.
      bloc->ajouter({"345", "USD", "depot", double(c) / 100.0, 0});
    }
  });
  Executor* db = attendre(DatabaseService::instance().database());
  // Rounding to the cent comes before formatting, to take off the error gathered by the sum.
  const QString texte =
      montants::formatSimple(montants::arrondi(operationsCoopec::totalDepots(*db, "345", "USD")));
  // The expected text is built from integers alone, so no double takes part in it. The padding
  // keeps 5 cents as "05". The loop then trims zeros but leaves one decimal: 250 cents give 2.50,
  // then 2.5, and 300 give 3.00, then 3.0.
  QString attendu = QString::number(centimesExacts / 100) + "." +
                    QString("%1").arg(centimesExacts % 100, 2, 10, QChar('0'));
  while (attendu.endsWith('0') && !attendu.endsWith(".0")) attendu.chop(1);
  EXPECT_EQ(texte, attendu);
}

}  // namespace depotTest
