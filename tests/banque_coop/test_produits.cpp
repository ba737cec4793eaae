/*
 * Drives the credit and savings product screens against a local database and a test server, from
 * the form through to the push and the pull. A test opens a screen on the fixture's navigator,
 * fills a form or runs an exchange, then checks the stored rows, the listed cards and the last
 * notice or message bar. Both product kinds go through produitsCoopec with their own descriptor,
 * table and server paths. The clock, the preferences, the database and the server's settings are
 * shared state, so the fixture sets the clock and empties both tables before each test. Exchanges
 * and deletions finish later, so their results are read after waiting.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "banque_coop_support.h"
#include "core/serveur_client.h"
#include "secteurs/banque_coop/produit_coopec_screen.h"
#include "secteurs/banque_coop/produit_form_coopec_sheet.h"
#include "secteurs/banque_coop/produits_coopec.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "serveur_essai/endpoint_banque_coop.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"

namespace produitsTest {

namespace {
// Creation and edition both stamp sys from the fixed clock, so this moment must read back as
// "2026-06-02 14:05:09".
const QDateTime kMoment(QDate(2026, 6, 2), QTime(14, 5, 9));
// Tests use these paths to count the requests received and to arm a delay or a failure on one
// exchange. They must match the paths the product code calls, otherwise an armed failure would
// touch nothing and a check for no request would pass for the wrong reason.
const QString kEnvoiCredit = "/meruva/mob/sync_produits_credit.php";
const QString kRecuCredit = "/meruva/mob/recuperer_produits_credit.php";
const QString kEnvoiEpargne = "/meruva/mob/sync_produits_epargne.php";
const QString kRecuEpargne = "/meruva/mob/recuperer_produits_epargneCoopec.php";

// The column must be one shown as a line edit: the cast gives null for any other widget, and the
// call would then crash.
void saisir(ProduitFormCoopecSheet* f, const QString& colonne, const QString& texte) {
  qobject_cast<QLineEdit*>(f->champ(colonne))->setText(texte);
}

// setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
// signal is emitted by hand for any slot that listens to it. A text missing from the list gives
// index -1, which clears the choice.
void choisir(ProduitFormCoopecSheet* f, const QString& colonne, const QString& texte) {
  QComboBox* c = f->choix(colonne);
  const int i = c->findText(texte);
  c->setCurrentIndex(i);
  Q_EMIT c->activated(i);
}

// Inserts a row straight into the table, without the form's checks. The defaults apply to absent
// keys: an idm given as "" stays empty, which the test without a firm relies on. The value
// returned is used by the tests as the local id.
qint64 produit(const char* table, Row r) {
  r.insert("idm", r.value("idm", "M1"));
  r.insert("delete_status", r.value("delete_status", 0));
  return DatabaseService::instance().insert(table, r);
}
}  // namespace

class ProduitsCoopecTest : public TestBanqueCoop {
 protected:
  // The base fixture comes first, since the rest works on what it prepares. Both tables are then
  // emptied because the tests count rows and read them by position.
  void SetUp() override {
    TestBanqueCoop::SetUp();
    raccorderBanqueCoop();
    horloge::fixer(kMoment);
    DatabaseService::instance().execute("DELETE FROM credit_produit");
    DatabaseService::instance().execute("DELETE FROM epargne_produit");
  }
  // The screen is pushed on the navigator before it is returned, so a test that needs rows listed
  // from the start inserts them before calling this.
  template <typename Ecran>
  Ecran* ouvrir() {
    auto* e = new Ecran;
    nav()->push(e);
    return e;
  }
  // Opens the empty form, fills it and presses its button; gives the form (closed on success).
  ProduitFormCoopecSheet* creerCredit(ProduitCoopecScreen* e, const QString& nom, const QString& taux = "4",
                                      const QString& duree = "12") {
    // showForm without a row gives the creation form; with a row, as in the edition test, it edits
    // that product.
    ProduitFormCoopecSheet* f = e->showForm();
    saisir(f, "nom", nom);
    saisir(f, "taux_interet", taux);
    saisir(f, "duree", duree);
    choisir(f, "categorie", "CREDIT COURT TERME");
    f->bouton()->click();
    // Callers read the notice, the rows and the cards right after this returns, so the events
    // started by the click have to be run here.
    epuiserEvenements();
    return f;
  }
  // Ordered by local id, so the position in the result is the order of insertion. This is the
  // reverse of the screen's list, which puts the newest first.
  static Rows credits() { return lignes("SELECT * FROM credit_produit ORDER BY id"); }
};

// Every number field reads a decimal comma; other text, or a fraction in a whole field, keeps the
// form open with its message; an empty optional number is 0.
TEST_F(ProduitsCoopecTest, NombresDesFormulaires) {
  // One input and its outcome: either the value read for the column or the exact refusal message.
  struct Cas {
    bool epargne;
    QHash<QString, QString> saisie;
    QString colonne;
    QVariant attendu;  // invalid: refused with `refus`
    QString refus;
  };
  // Both bases are valid as they stand. A case changes at most one column, so a refusal can come
  // from that column alone.
  const QHash<QString, QString> credit{
      {"nom", "Crédit"}, {"taux_interet", "4"}, {"duree", "12"}, {"categorie", "CREDIT LONG TERME"}};
  const QHash<QString, QString> epargne{{"nom", "Épargne"}, {"taux_interet", "3"}, {"categorie", "EPARGNE"}};
  // The base is taken by value, so the shared constant is left as it was; insert replaces the
  // column's value when it is already there.
  const auto avec = [](QHash<QString, QString> base, const QString& c, const QString& v) {
    base.insert(c, v);
    return base;
  };
  const QString invalide = "Valeur numérique invalide.";
  const QString requis = "Veuillez remplir les champs obligatoires.";
  // Spaces inside a number are dropped and the comma is read as a point: "1 234,5" gives 1234.5. A
  // whole field judges the value and not its writing, so "6,0" gives 6 while "2,5" is refused. The
  // limit of 100 is inclusive and applies to percentages, not to amounts: a rate of 250 is
  // refused, study fees of 250 pass.
  const QList<Cas> cas{
      {false, avec(credit, "taux_interet", "2,5"), "taux_interet", 2.5, {}},
      {false, avec(credit, "taux_interet", "2.75"), "taux_interet", 2.75, {}},
      {false, avec(credit, "frais_etude", "1 234,5"), "frais_etude", 1234.5, {}},
      {false,
       avec(credit, "taux_interet", "abc"),
       "taux_interet",
       {},
       "Taux d'intérêt (%) : « abc » n'est pas un nombre."},
      {false,
       avec(credit, "penalite_credit", "1,5%"),
       "penalite_credit",
       {},
       "Pénalité (%) : « 1,5% » n'est pas un nombre."},
      {false, avec(credit, "duree", "2,5"), "duree", {}, invalide},
      {false, avec(credit, "duree", "6,0"), "duree", 6, {}},
      {false, avec(credit, "duree", ""), "duree", {}, requis},
      {false, avec(credit, "categorie", ""), "categorie", {}, requis},
      {false, credit, "frais_etude", 0.0, {}},
      {true, epargne, "duree_interet", 0, {}},
      {true, avec(epargne, "duree_interet", "3.5"), "duree_interet", {}, invalide},
      {true, avec(epargne, "penalite_rupture", "0,25"), "penalite_rupture", 0.25, {}},
      {true, avec(epargne, "taux_interet", " "), "taux_interet", {}, "Taux d'intérêt (%) : montant requis."},
      // A rate is a share: 100 % at most.
      {false, avec(credit, "taux_interet", "250"), "taux_interet", {}, "Taux d'intérêt (%) : 100 % au plus."},
      {false, avec(credit, "taux_interet", "100"), "taux_interet", 100.0, {}},
      {false,
       avec(credit, "penalite_credit", "100,5"),
       "penalite_credit",
       {},
       "Pénalité (%) : 100 % au plus."},
      {true,
       avec(epargne, "pourcentage_retrait", "101"),
       "pourcentage_retrait",
       {},
       "Pourcentage de retrait (%) : 100 % au plus."},
      {false, avec(credit, "frais_etude", "250"), "frais_etude", 250.0, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.colonne + " = " + c.saisie.value(c.colonne)).toStdString());
    // The reader is called without a form. It gives either a Row ready to store or a RefusSaisie,
    // never both.
    const auto lu = produitsCoopec::lireSaisie(
        c.epargne ? produitsCoopec::epargne() : produitsCoopec::credit(), c.saisie);
    // A case written with {} as its expected value holds an invalid QVariant, which marks it as a
    // refusal. An expected 0 or 0.0 is valid and goes through the success branch.
    if (c.attendu.isValid()) {
      // The streamed part is evaluated when the assertion fails, so std::get does not throw on a
      // result that holds a Row.
      ASSERT_TRUE(std::holds_alternative<Row>(lu))
          << std::get<produitsCoopec::RefusSaisie>(lu).message.toStdString();
      // QVariant compares numbers across numeric types, so an expected int 6 equals a 6 stored in
      // another number type.
      EXPECT_EQ(std::get<Row>(lu).value(c.colonne), c.attendu);
    } else {
      ASSERT_TRUE(std::holds_alternative<produitsCoopec::RefusSaisie>(lu));
      EXPECT_EQ(std::get<produitsCoopec::RefusSaisie>(lu).message, c.refus);
    }
  }
}

// The name is trimmed and checked case-sensitively among live products; a deleted product frees it.
TEST_F(ProduitsCoopecTest, CreationEtNomsEnDouble) {
  auto* e = ouvrir<ProduitCreditCoopecScreen>();
  // The spaces around the name must be gone from the stored row; the rate typed here is what the
  // card shows below.
  ProduitFormCoopecSheet* f = creerCredit(e, "  Crédit agricole ", "5");
  EXPECT_EQ(Avis::dernier(), "Produit ajouté avec succès");
  Rows r = credits();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("nom").toString(), "Crédit agricole");
  EXPECT_EQ(r[0].value("sys").toString(), "2026-06-02 14:05:09");
  // iu is made at creation, ten letters or digits. The pull later uses it with the firm to find
  // the row again, so it must not be empty.
  EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{10}$").match(r[0].value("iu").toString()).hasMatch());
  // The form has no input for the sub-accounts here, yet they are stored as empty texts.
  for (const QString& c : produitsCoopec::credit().sousComptes)
    EXPECT_EQ(r[0].value(c).toString(), "") << c.toStdString();
  EXPECT_EQ(r[0].value("devise_frais_etude").toString(), "");
  ASSERT_EQ(e->produits().size(), 1);
  // A card's object name is "produit_" followed by the local id; the other tests find their cards
  // in the same way.
  QWidget* carte = e->findChild<QWidget*>("produit_" + r[0].value("id").toString());
  ASSERT_NE(carte, nullptr);
  EXPECT_EQ(carte->findChild<QLabel*>("badge")->text(), "C");
  // The space before the percent sign is a no-break one, so a plain space in the expected text
  // would not match.
  EXPECT_EQ(carte->findChild<QLabel*>("detail")->text(), "Taux: 5\u00a0% | Durée: 12 mois");
  EXPECT_EQ(carte->findChild<QLabel*>("categorie")->text(), "CREDIT COURT TERME");

  // The untrimmed first entry and this one give the same name, so it is refused and the form stays
  // open. It has to be rejected by hand before the next form is opened.
  f = creerCredit(e, "Crédit agricole");
  EXPECT_EQ(Avis::dernier(), "Ce produit existe déjà !");
  EXPECT_TRUE(f->isVisible());
  f->reject();
  // A lower-case first letter makes it another name, so a second row is stored.
  creerCredit(e, "crédit agricole");
  EXPECT_EQ(credits().size(), 2);
  // A name of spaces only is stored empty; its badge reads "?".
  creerCredit(e, "   ");
  EXPECT_EQ(credits().last().value("nom").toString(), "");
  EXPECT_EQ(e->findChild<QWidget*>("produit_" + credits().last().value("id").toString())
                ->findChild<QLabel*>("badge")
                ->text(),
            "?");
  // Newest first; the search narrows to names holding the letters, in any case.
  EXPECT_EQ(e->produits().first().value("nom").toString(), "");
  // Three products are listed at this point. "AG" is found in "Crédit agricole" and "crédit
  // agricole", and the one with an empty name drops out, which leaves two.
  QTest::keyClicks(e->champRecherche(), "AG");
  EXPECT_EQ(e->produits().size(), 2);
  capturerDeuxThemes(e, "produits_credit");
}

// Walks one savings form through two refusals and then a success. The form stays open with its
// entries after a refusal, so the next step corrects just the field at fault.
TEST_F(ProduitsCoopecTest, FormulaireEpargne) {
  auto* e = ouvrir<ProduitEpargneCoopecScreen>();
  ProduitFormCoopecSheet* f = e->showForm();
  capturerDeuxThemes(f, "formulaire_produit_epargne");
  saisir(f, "nom", "Épargne scolaire");
  saisir(f, "taux_interet", "1,5");
  // The category is still unset, so the form is refused although the name and the rate are filled.
  f->bouton()->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir les champs obligatoires.");
  choisir(f, "categorie", "EPARGNE");
  saisir(f, "duree_interet", "douze");
  f->bouton()->click();
  EXPECT_EQ(Avis::dernier(), "Valeur numérique invalide.");
  // A bad number is reported twice, in the notice and in the label attached to its field. Nothing
  // may have been inserted by either refusal.
  EXPECT_EQ(erreurChamp::etiquette(f->champ("duree_interet"))->text(), "Valeur numérique invalide.");
  EXPECT_TRUE(lignes("SELECT id FROM epargne_produit").isEmpty());
  // Emptying the optional duration is enough to pass, and it is stored as 0.
  saisir(f, "duree_interet", "");
  choisir(f, "type_epargne", "BLOQUEE");
  choisir(f, "role", "Principal");
  f->bouton()->click();
  epuiserEvenements();
  const Row r = lignes("SELECT * FROM epargne_produit").value(0);
  EXPECT_EQ(r.value("taux_interet").toDouble(), 1.5);
  // One choice fills two columns: type takes the same value as type_epargne.
  EXPECT_EQ(r.value("type").toString(), "BLOQUEE");
  EXPECT_EQ(r.value("type_epargne").toString(), "BLOQUEE");
  EXPECT_EQ(r.value("duree_interet").toInt(), 0);
  EXPECT_EQ(r.value("unite_penalite").toString(), "");
  EXPECT_EQ(r.value("delete_status").toInt(), 0);
  for (const QString& c : produitsCoopec::epargne().sousComptes) EXPECT_EQ(r.value(c).toString(), "");
  QWidget* carte = e->findChild<QWidget*>("produit_" + r.value("id").toString());
  ASSERT_NE(carte, nullptr);
  EXPECT_EQ(carte->findChild<QLabel*>("detail")->text(), "Taux: 1,5\u00a0% | Type: BLOQUEE");
  // The role goes on a second line under the category.
  EXPECT_EQ(carte->findChild<QLabel*>("categorie")->text(), "EPARGNE\nPrincipal");
  capturerDeuxThemes(e, "produits_epargne");
}

// The same name passes; another live product's name is refused, a deleted one's is free; the form
// writes back a stored value outside its lists, and keeps the sub-accounts, iu and firm.
TEST_F(ProduitsCoopecTest, EditionEtRenommage) {
  // "SPECIAL" is not among the form's categories, and sys holds a dummy text so that the new stamp
  // can be seen after the save.
  const qint64 a = produit("credit_produit", {{"nom", "Alpha"},
                                              {"taux_interet", 3.0},
                                              {"duree", 6},
                                              {"categorie", "SPECIAL"},
                                              {"iu", "IUA"},
                                              {"sous_compte_credit_frais_etude", "7011"},
                                              {"sys", "x"}});
  produit("credit_produit", {{"nom", "Beta"}, {"categorie", "CREDIT LONG TERME"}, {"iu", "IUB"}});
  produit("credit_produit", {{"nom", "Gamma"}, {"delete_status", 1}, {"iu", "IUG"}});
  auto* e = ouvrir<ProduitCreditCoopecScreen>();
  // Gamma is deleted, so two of the three rows are listed. With the newest first, Alpha is the
  // last one.
  ASSERT_EQ(e->produits().size(), 2);
  const Row alpha = e->produits().last();
  ProduitFormCoopecSheet* f = e->showForm(alpha);
  capturerDeuxThemes(f, "formulaire_produit_credit");
  // A stored real is shown with a point and its decimal, "3.0", while a penalty that was never
  // stored shows as "0".
  EXPECT_EQ(qobject_cast<QLineEdit*>(f->champ("taux_interet"))->text(), "3.0");
  EXPECT_EQ(qobject_cast<QLineEdit*>(f->champ("penalite_credit"))->text(), "0");
  // The unknown category selects nothing in the list. The save below must still succeed and keep
  // "SPECIAL", where a new form with no category is refused.
  EXPECT_EQ(f->choix("categorie")->currentIndex(), -1);
  saisir(f, "nom", "Beta");
  f->bouton()->click();
  EXPECT_EQ(Avis::dernier(), "Un autre produit porte déjà ce nom !");
  ASSERT_TRUE(f->isVisible());
  // Going back to its own name has to pass: the duplicate check must leave out the row being
  // edited.
  saisir(f, "nom", "Alpha");
  saisir(f, "duree", "9");
  f->bouton()->click();
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier(), "Produit modifié avec succès");
  Row r = lignes("SELECT * FROM credit_produit WHERE id = ?", {a}).value(0);
  EXPECT_EQ(r.value("duree").toInt(), 9);
  EXPECT_EQ(r.value("categorie").toString(), "SPECIAL");
  EXPECT_EQ(r.value("iu").toString(), "IUA");
  EXPECT_EQ(r.value("sous_compte_credit_frais_etude").toString(), "7011");
  EXPECT_EQ(r.value("sys").toString(), "2026-06-02 14:05:09");
  // The form is opened on the row as just saved, not on the copy read earlier, which still holds
  // the old duration.
  f = e->showForm(lignes("SELECT * FROM credit_produit WHERE id = ?", {a}).value(0));
  saisir(f, "nom", "Gamma");
  f->bouton()->click();
  epuiserEvenements();
  EXPECT_EQ(lignes("SELECT nom FROM credit_produit WHERE id = ?", {a}).value(0).value("nom").toString(),
            "Gamma");
}

// A card dragged to the left deletes, for the role "Admin" alone and after the confirmation.
TEST_F(ProduitsCoopecTest, SuppressionReserveeALAdmin) {
  const qint64 id = produit("epargne_produit", {{"nom", "Dépôt"}, {"categorie", "EPARGNE"}, {"iu", "IU1"}});
  auto* e = ouvrir<ProduitEpargneCoopecScreen>();
  // Presses at x = 300 and releases at x = 60, which is 240 pixels to the left. The card is looked
  // up at each call because the list may have been rebuilt since the last one.
  const auto glisser = [&] {
    QWidget* carte = e->findChild<QWidget*>("produit_" + QString::number(id));
    QTest::mousePress(carte, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseRelease(carte, Qt::LeftButton, {}, QPoint(60, 20));
    epuiserEvenements();
  };
  // The role is compared with its case: "admin" is refused like "User", with no dialog opened and
  // the row untouched.
  for (const char* role : {"User", "admin"}) {
    PreferencesStore::instance().setString("role", role);
    glisser();
    EXPECT_EQ(Avis::dernier(), "Seul un administrateur peut supprimer un produit d'épargne.");
    EXPECT_EQ(dialogue("confirmerSuppression"), nullptr);
    EXPECT_EQ(lignes("SELECT delete_status FROM epargne_produit").value(0).value("delete_status").toInt(), 0);
  }
  PreferencesStore::instance().setString("role", "Admin");
  glisser();
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("confirmerSuppression")) != nullptr; }));
  // Answering no keeps the product listed, and a new drag must ask again.
  QTest::mouseClick(d->findChild<QPushButton*>("non"), Qt::LeftButton);
  epuiserEvenements();
  EXPECT_EQ(e->produits().size(), 1);
  glisser();
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("confirmerSuppression")) != nullptr; }));
  QTest::mouseClick(d->findChild<QPushButton*>("oui"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return e->produits().isEmpty(); }));
  EXPECT_EQ(Avis::dernier(), "Produit supprimé");
  // The deletion is a mark: the row stays in the table with delete_status 1 and its name. The push
  // can therefore carry the deletion to the server.
  const Row r = lignes("SELECT * FROM epargne_produit").value(0);
  EXPECT_EQ(r.value("delete_status").toInt(), 1);
  EXPECT_EQ(r.value("nom").toString(), "Dépôt");
}

// The firm's whole table goes, deleted rows included, every column in the table's order.
TEST_F(ProduitsCoopecTest, EnvoiDeLaTableDeLaFirme) {
  // The deleted row B must be sent and the row of firm M2 must not, so two of these three rows are
  // expected in the request.
  produit("credit_produit", {{"nom", "A"}, {"taux_interet", 2.5}, {"duree", 6}, {"iu", "IUA"}});
  produit("credit_produit", {{"nom", "B"}, {"delete_status", 1}, {"iu", "IUB"}});
  produit("credit_produit", {{"nom", "Autre"}, {"idm", "M2"}, {"iu", "IUC"}});
  auto* e = ouvrir<ProduitCreditCoopecScreen>();
  attendre(e->envoi());
  EXPECT_EQ(BarreMessage::dernier(), "Produits de crédit synchronisés en ligne avec succès !");
  const QList<RequeteHttp> req = serveurEssai().requetesRecues(kEnvoiCredit);
  ASSERT_EQ(req.size(), 1);
  EXPECT_EQ(req[0].champ("idm"), "M1");
  EXPECT_EQ(req[0].champ("idsuc"), "S1");
  const QJsonArray envoyes = QJsonDocument::fromJson(req[0].champ("produits_credit").toUtf8()).array();
  ASSERT_EQ(envoyes.size(), 2);
  EXPECT_EQ(envoyes[1].toObject().value("delete_status").toInt(), 1);
  EXPECT_EQ(envoyes[0].toObject().value("taux_interet").toDouble(), 2.5);
  // What the test server kept for firm M1, as opposed to what the request held.
  const QStringList kept = banque_coop_essai::produits(serveurEssai(), "produits_credit", "M1");
  ASSERT_EQ(kept.size(), 2);
  QStringList colonnes;
  for (const Row& c : lignes("PRAGMA table_info(credit_produit)"))
    colonnes << "\"" + c.value("name").toString() + "\":";
  qsizetype pos = 0;
  // The raw text is searched because a parsed QJsonObject does not keep the order of its keys.
  // indexOf finds the first object's key; positions must not go down from one column to the next,
  // and a missing column gives -1, which fails too.
  for (const QString& c : colonnes) {
    const qsizetype p = req[0].champ("produits_credit").indexOf(c);
    EXPECT_GE(p, pos) << c.toStdString();
    pos = p;
  }
  // The savings push goes to its own field; the co-operative's products on the shared path stay apart.
  produit("epargne_produit", {{"nom", "E"}, {"iu", "IUE"}});
  attendre(ouvrir<ProduitEpargneCoopecScreen>()->envoi());
  EXPECT_EQ(BarreMessage::dernier(), "Produits d'épargne synchronisés en ligne avec succès !");
  EXPECT_EQ(banque_coop_essai::produits(serveurEssai(), "produits_epargne", "M1").size(), 1);
}

// Each failed push must show its own message, free the screen and leave the local rows alone. The
// empty table comes first, as it has to be refused before any request is made.
TEST_F(ProduitsCoopecTest, EchecsDeLEnvoi) {
  auto* e = ouvrir<ProduitCreditCoopecScreen>();
  attendre(e->envoi());
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : Exception: Aucune donnée à synchroniser !");
  EXPECT_TRUE(serveurEssai().requetesRecues(kEnvoiCredit).isEmpty());
  // The server cases need a row to send, otherwise the push would stop at the empty table again.
  produit("credit_produit", {{"nom", "A"}, {"iu", "IUA"}});
  const QList<EchecCoop> cas{
      {"HTTP 500", {.statut = 500, .corps = "{}"}, 1, "Erreur : Exception: Erreur serveur : 500"},
      {"refus",
       {.statut = 200,
        .corps = R"({"status":"error","message":"Quota atteint"})",
        .typeContenu = "application/json"},
       1,
       "Erreur : Exception: Quota atteint"},
      {"pas du JSON", {.statut = 200, .corps = "<html>"}, 1, "Erreur : Réponse illisible du serveur"},
      {"sans réponse", {.delaiMs = 1000}, 0.01, "Erreur : " + texteEchecServeur(EchecServeur::DelaiDepasse)},
  };
  for (const EchecCoop& c : cas) {
    SCOPED_TRACE(c.nom);
    preparer(c, kEnvoiCredit);
    attendre(e->envoi());
    EXPECT_EQ(BarreMessage::dernier(), c.texte);
    // An exchange is refused while another runs, so a screen left busy would block the pushes that
    // follow.
    EXPECT_FALSE(e->occupe());
  }
  EXPECT_EQ(credits().size(), 1);
}

// Pulled rows merge on (iu, idm): in place keeping the local id and sub-accounts, a missing field
// becoming NULL; a new one takes the server's sub-accounts; "1" deletes; a second pull adds nothing.
TEST_F(ProduitsCoopecTest, ReceptionFusionneParIuEtFirme) {
  // IUA covers a row updated in place. Its comment is absent from the server's copy, and its
  // sub-account differs from it, so the two rules can be told apart.
  const qint64 local = produit("credit_produit", {{"nom", "Ancien"},
                                                  {"iu", "IUA"},
                                                  {"commentaire", "note"},
                                                  {"sous_compte_credit_produit_credit", "LOCAL"},
                                                  {"etat", "ok"}});
  const qint64 vivant = produit("credit_produit", {{"nom", "Vivant"}, {"iu", "IUD"}, {"etat", "ok"}});
  // Changed here and not yet sent: the server's older copy waits for its push.
  produit("credit_produit", {{"nom", "Changé ici"}, {"iu", "IUK"}, {"etat", "no"}});
  // Adds one product to what the server holds for firm M1; the four calls below build up a single
  // answer.
  const auto servir = [&](const QString& json) {
    banque_coop_essai::servirProduit(serveurEssai(), "produits_credit", "M1", json);
  };
  // The rate comes as the text "4.5" and must be stored as the number 4.5.
  servir(R"({"id":90,"iu":"IUA","idm":"M1","nom":"Renommé","taux_interet":"4.5","duree":12,)"
         R"("sous_compte_credit_produit_credit":"SERVEUR"})");
  servir(R"({"id":91,"iu":"IUN","idm":"M1","nom":"Nouveau","taux_interet":3,"categorie":"CREDIT LONG TERME",)"
         R"("sous_compte_credit_produit_credit":"5701","compte_penalite":"6601"})");
  servir(R"({"id":92,"iu":"IUD","idm":"M1","nom":"Vivant","delete_status":"1"})");
  // This copy would both rename and delete the row. Since etat is "no" here, neither may happen.
  servir(R"({"id":93,"iu":"IUK","idm":"M1","nom":"Copie ancienne","delete_status":"1"})");
  auto* e = ouvrir<ProduitCreditCoopecScreen>();
  ASSERT_EQ(e->produits().size(), 3);
  // The second pass pulls the same products over the merged rows and must find the same four rows,
  // in the same order and with the same values.
  for (int passe = 0; passe < 2; ++passe) {
    SCOPED_TRACE(passe);
    attendre(e->recevoir());
    EXPECT_EQ(BarreMessage::dernier(), "Produits de crédit importés avec succès !");
    const Rows r = credits();
    ASSERT_EQ(r.size(), 4);
    // By insertion order the rows are IUA, IUD, IUK, then IUN, which the pull added.
    EXPECT_EQ(r[0].value("id").toLongLong(), local);
    EXPECT_EQ(r[0].value("nom").toString(), "Renommé");
    EXPECT_EQ(r[0].value("taux_interet").toDouble(), 4.5);
    EXPECT_TRUE(r[0].value("commentaire").isNull());
    EXPECT_EQ(r[0].value("sous_compte_credit_produit_credit").toString(), "LOCAL");
    EXPECT_EQ(r[1].value("id").toLongLong(), vivant);
    EXPECT_EQ(r[1].value("delete_status").toInt(), 1);
    EXPECT_EQ(r[2].value("nom").toString(), "Changé ici");
    EXPECT_EQ(r[2].value("delete_status").toInt(), 0);
    // Merged rows are "ok", as they match the server. The row left aside stays "no", so it is
    // still known as waiting to be sent.
    for (int i : {0, 1, 3}) EXPECT_EQ(r[i].value("etat").toString(), "ok") << i;
    EXPECT_EQ(r[2].value("etat").toString(), "no");
    EXPECT_EQ(r[3].value("iu").toString(), "IUN");
    // The server's id is not taken over: the new row gets a local one.
    EXPECT_NE(r[3].value("id").toLongLong(), 91);
    EXPECT_EQ(r[3].value("sous_compte_credit_produit_credit").toString(), "5701");
    EXPECT_EQ(r[3].value("compte_penalite").toString(), "6601");
    // A field missing from the server's copy is an empty text or 0 in an inserted row, whereas the
    // updated row above got NULL.
    EXPECT_EQ(r[3].value("commentaire").toString(), "");
    EXPECT_EQ(r[3].value("frais_etude").toDouble(), 0.0);
    EXPECT_EQ(r[3].value("delete_status").toInt(), 0);
    // Listed at once: the deleted one left, the new one came.
    QStringList noms;
    for (const Row& p : e->produits()) noms << p.value("nom").toString();
    EXPECT_EQ(noms, (QStringList{"Nouveau", "Changé ici", "Renommé"}));
  }
}

// One exchange at a time: a pull chosen while one runs sends nothing and inserts nothing twice.
TEST_F(ProduitsCoopecTest, DeuxReceptionsALaFoisInserentUneFois) {
  banque_coop_essai::servirProduit(serveurEssai(), "produits_epargne", "M1",
                                   R"({"iu":"IUX","idm":"M1","nom":"Part sociale","categorie":"EPARGNE"})");
  // The delay holds the first pull for 300 ms, long enough for the two others to be asked for
  // while it runs. It applies to one request.
  serveurEssai().setComportement(kRecuEpargne, {.delaiMs = 300, .fois = 1});
  auto* e = ouvrir<ProduitEpargneCoopecScreen>();
  e->findChild<QAction*>("importer")->trigger();
  ASSERT_TRUE(e->occupe());
  EXPECT_FALSE(e->findChild<QAction*>("importer")->isEnabled());
  // The second pull goes straight to the module and the third through the screen, so the refusal
  // cannot rest on the disabled action alone.
  attendre(produitsCoopec::recevoirProduits(produitsCoopec::epargne()));
  attendre(e->recevoir());
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  EXPECT_EQ(serveurEssai().requetesRecues(kRecuEpargne).size(), 1);
  EXPECT_EQ(lignes("SELECT id FROM epargne_produit WHERE iu = 'IUX'").size(), 1);
  EXPECT_EQ(BarreMessage::dernier(), "Produits d'épargne importés avec succès !");
  // Pulled with no delete_status: live, with its NULL columns and empty texts as for a new row.
  const Row r = lignes("SELECT * FROM epargne_produit").value(0);
  EXPECT_EQ(r.value("delete_status").toInt(), 0);
  EXPECT_TRUE(r.value("taux_interet").isNull());
  EXPECT_EQ(r.value("role").toString(), "");
  EXPECT_EQ(r.value("duree_interet").toInt(), 0);
}

// Each failed pull shows its own message: the server's text when it gives one, a general one when
// it does not. The last case has a valid first product and a number as the second one's iu, so the
// merge stops midway.
TEST_F(ProduitsCoopecTest, EchecsDeLaReception) {
  const QList<EchecCoop> cas{
      {"HTTP 500", {.statut = 500, .corps = "{}"}, 1, "Erreur serveur : 500."},
      {"refus",
       {.statut = 200,
        .corps = R"({"status":"error","message":"Firme inconnue"})",
        .typeContenu = "application/json"},
       1,
       "Firme inconnue"},
      {"sans message",
       {.statut = 200, .corps = R"({"status":"error"})", .typeContenu = "application/json"},
       1,
       "Aucun produit d'épargne trouvé"},
      {"pas du JSON",
       {.statut = 200, .corps = "<html>"},
       1,
       "Erreur lors de la synchronisation : Réponse illisible du serveur"},
      {"sans réponse",
       {.delaiMs = 1000},
       0.01,
       "Erreur lors de la synchronisation : Exception: Délai d'attente de la requête dépassé"},
      {"iu qui n'est pas un texte",
       {.statut = 200,
        .corps = R"({"status":"success","data":[{"iu":"IU1","idm":"M1","nom":"Gardé"},{"iu":7,"idm":"M1"}]})",
        .typeContenu = "application/json"},
       1,
       "Erreur lors de la synchronisation : « iu » n'est pas un texte"},
  };
  auto* e = ouvrir<ProduitEpargneCoopecScreen>();
  for (const EchecCoop& c : cas) {
    SCOPED_TRACE(c.nom);
    preparer(c, kRecuEpargne);
    attendre(e->recevoir());
    EXPECT_EQ(BarreMessage::dernier(), c.texte);
  }
  // What was merged before the fault stays.
  EXPECT_EQ(lignes("SELECT nom FROM epargne_produit").value(0).value("nom").toString(), "Gardé");
  EXPECT_EQ(e->produits().size(), 1);

  // The armed answers and the recorded requests are cleared first, so that the check below counts
  // just the pull made without a branch. That pull must stop before sending anything.
  serveurEssai().effacerComportements();
  serveurEssai().oublierRequetes();
  PreferencesStore::instance().setString("idsuc", "");
  attendre(e->recevoir());
  EXPECT_EQ(Avis::dernier(), "Erreur : ID utilisateur ou succursale manquant !");
  EXPECT_TRUE(serveurEssai().requetesRecues(kRecuEpargne).isEmpty());
}

// Without a firm nothing is listed, and a product created then is stored under an empty firm.
TEST_F(ProduitsCoopecTest, SansEntreprise) {
  PreferencesStore::instance().setString("idm", "");
  // This row's empty firm equals the empty preference, yet it must not be listed: an empty firm
  // shows nothing, whatever rows match it.
  produit("credit_produit", {{"nom", "A"}, {"idm", ""}, {"iu", "IUA"}});
  auto* e = ouvrir<ProduitCreditCoopecScreen>();
  EXPECT_TRUE(e->produits().isEmpty());
  creerCredit(e, "B");
  EXPECT_EQ(lignes("SELECT idm FROM credit_produit WHERE nom = 'B'").value(0).value("idm").toString(), "");
  EXPECT_TRUE(e->produits().isEmpty());
}

// A screen closed while its pull waits: the products are merged all the same, nothing is shown.
TEST_F(ProduitsCoopecTest, EcranFermePendantLaReception) {
  banque_coop_essai::servirProduit(serveurEssai(), "produits_credit", "M1",
                                   R"({"iu":"IUF","idm":"M1","nom":"Crédit fermé","taux_interet":2})");
  // The delay keeps the pull waiting while the screen is closed and deleted.
  serveurEssai().setComportement(kRecuCredit, {.delaiMs = 300, .fois = 1});
  auto* e = ouvrir<ProduitCreditCoopecScreen>();
  // Kept to prove that the end of the pull leaves the message bar unchanged.
  const QString avant = BarreMessage::dernier();
  e->findChild<QAction*>("importer")->trigger();
  // The guard turns null if going back already destroyed the screen, and deleting a null pointer
  // does nothing. Either way the screen is gone before the answer comes.
  QPointer<QWidget> garde(e);
  nav()->back();
  delete garde.data();
  // The wait asks the module, because the screen can no longer be asked whether it is busy.
  ASSERT_TRUE(attendreQue([] { return !produitsCoopec::echangeEnCours(produitsCoopec::credit()); }));
  EXPECT_EQ(lignes("SELECT nom FROM credit_produit WHERE iu = 'IUF'").value(0).value("nom").toString(),
            "Crédit fermé");
  EXPECT_EQ(BarreMessage::dernier(), avant);
}

}  // namespace produitsTest
