/*
 * Checks the cashiers' balances of the exchange trade: labels and figures computed without a
 * database, then the ledger on a local base, the page with its forms, and the same services
 * against a test server. ContexteSoldeCaisse::lire() takes the role, the mode and the funds rule
 * from the preferences, so a test sets those before it calls a service or opens the page. Services
 * add rows to caisse_change or post to the server; balances, history, levels and report are then
 * read back from those rows. Preferences, base, clock and the simulated failure switch are shared
 * by the process, which is why the fixtures set them up and reset the switch afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <random>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"
#include "core/serveur_http.h"
#include "impression/aide_pdf.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/raccordement_change.h"
#include "secteurs/change/rapport_solde_caisse.h"
#include "secteurs/change/solde_caisse_change.h"
#include "secteurs/change/solde_caisse_change_page.h"
#include "serveur_essai/serveur_essai.h"
#include "support/acces_base.h"
#include "support/ecran_essai.h"
#include "support/erreur_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "tresorerie/tresorerie_service.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testSoldeCaisseChange {

namespace {

// U+202F, the narrow no-break space that groups thousands in displayed amounts. The space before a
// currency is another one, U+00A0, and an ordinary space in an expected text would not match
// either.
const QString kEspace = QString(QChar(0x202F));

// Leaves echec at its default, so that the checks see nothing but the status and the body. A
// transport failure is set by hand where a test wants one.
ReponseServeur reponse(int statut, const QByteArray& corps) {
  ReponseServeur r;
  r.statutHttp = statut;
  r.corps = corps;
  return r;
}

TEST(SoldeCaisseChangeTextes, TypeLabelsAmountsAndNumbers) {
  // The code is given in lower case here while the ledger rows hold it in upper case, so the label
  // lookup must not depend on case.
  EXPECT_EQ(SoldeCaisseChange::typeFr(QStringLiteral("depot_banque_in")),
            QStringLiteral("Dépôt en banque (entrée banque)"));
  // A type without a label comes back as it was given, so a row with an unfamiliar type still
  // shows something.
  EXPECT_EQ(SoldeCaisseChange::typeFr(QStringLiteral("Bonus")), QStringLiteral("Bonus"));
  // An empty set of amounts reads as a dash, which keeps it apart from a zero.
  EXPECT_EQ(SoldeCaisseChange::montants({}), QStringLiteral("—"));
  // Currencies come out in alphabetical order, FC before USD although USD is given first. Cents
  // appear when there are some: 2500000.5 ends in "000,50" while 1500 stays without decimals.
  EXPECT_EQ(SoldeCaisseChange::montants({{QStringLiteral("USD"), 1500}, {QStringLiteral("FC"), 2500000.5}}),
            QStringLiteral("2") + kEspace + QStringLiteral("500") + kEspace +
                QStringLiteral("000,50\u00a0FC   1") + kEspace + QStringLiteral("500\u00a0USD"));
  // Null and unreadable values count as zero instead of throwing, and text is trimmed before it is
  // read. This lenient reading is for stored or received values; lireMontant below is the strict
  // one for what a user types.
  EXPECT_EQ(SoldeCaisseChange::toDouble(QVariant()), 0.0);
  EXPECT_EQ(SoldeCaisseChange::toDouble(QStringLiteral(" 12.5 ")), 12.5);
  EXPECT_EQ(SoldeCaisseChange::toDouble(QStringLiteral("abc")), 0.0);
  EXPECT_EQ(SoldeCaisseChange::toDouble(7), 7.0);
  // The opening balance reads as every other amount field ("5 000 000"), and says why it refuses.
  const struct {
    const char* texte;
    // Empty when the text is refused; refus is then the reason, and it is empty for an accepted
    // amount. Both are compared, so a refusal that still carried a value would fail.
    std::optional<double> montant;
    const char* refus;
  } cas[] = {{"1,5", 1.5, ""},
             {"5 000 000", 5000000, ""},
             {" 100.004 ", {}, "Montant : deux décimales au plus."},
             {"0", {}, "Montant : le montant doit dépasser zéro."},
             {"-1", {}, "Montant : un montant ne peut pas être négatif."},
             {"", {}, "Montant : montant requis."},
             {"abc", {}, "Montant : « abc » n'est pas un nombre."},
             {"1,2,3", {}, "Montant : « 1,2,3 » n'est pas un nombre."}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    // " 100.004 " is refused for its third decimal, not for its outer spaces. The same number
    // handed to the service as a double is accepted, as the funds test shows, since the service
    // compares whole cents.
    const auto m = SoldeCaisseChange::lireMontant(QString::fromLatin1(c.texte));
    EXPECT_EQ(m.valeur, c.montant);
    EXPECT_EQ(m.refus, QString::fromUtf8(c.refus));
  }
}

// Rows are grouped into cards by holder and branch, both trimmed, in order of first appearance.
// Five rows give four cards, because the third and the fifth share a holder and a branch.
TEST(SoldeCaisseChangeTextes, CashierCardLabels) {
  const auto ligne = [](const char* iu, const char* suc, const char* nom) {
    return Row{{QStringLiteral("caissier_iu"), QString::fromLatin1(iu)},
               {QStringLiteral("id_suc"), QString::fromLatin1(suc)},
               {QStringLiteral("caissier_nom"), QString::fromLatin1(nom)},
               {QStringLiteral("devise"), QStringLiteral("USD")},
               {QStringLiteral("solde"), 1.0}};
  };
  // The branch name is supplied by the caller as a function, so the grouping can be tested without
  // a page or a list of branches.
  const auto nomSuc = [](const QString& id) { return QStringLiteral("Succursale ") + id; };
  const auto g = SoldeCaisseChangePage::groupesSoldes(
      {ligne("X", "3", ""), ligne("", " 4 ", " "), ligne("a@b", "1", "Ancien"), ligne("Y", "", ""),
       ligne(" a@b ", "1", "Nouveau")},
      nomSuc);
  ASSERT_EQ(g.size(), 4);
  // Without a name the card falls back on the holder's identifier.
  EXPECT_EQ(g[0].first, QStringLiteral("Caissier X · Succursale 3"));
  // A name made of one space counts as no name, and with no identifier either the card says so.
  // The branch " 4 " is trimmed before its name is looked up.
  EXPECT_EQ(g[1].first, QStringLiteral("Caissier non identifié · Succursale 4"));
  // The later row's name wins and both rows share the card.
  EXPECT_EQ(g[2].first, QStringLiteral("Nouveau · Succursale 1"));
  // " a@b " and "a@b" are one holder: comparing them untrimmed would split this cashier's money
  // over two cards.
  EXPECT_EQ(g[2].second.size(), 2);
  // An empty branch drops the separator as well as the branch name.
  EXPECT_EQ(g[3].first, QStringLiteral("Caissier Y"));
}

// Three answers that must end as a readable error: an HTTP failure, a page that is not JSON, and a
// JSON error without a text. The ADD_FAILURE after each call is reached when nothing was thrown.
TEST(SoldeCaisseChangeTextes, AnswerCheckTexts) {
  ReponseServeur r;
  r.statutHttp = 500;
  // The body is valid JSON on purpose: the HTTP failure has to be reported even so.
  r.corps = "{}";
  r.echec = EchecServeur::ErreurHttp;
  try {
    SoldeCaisseChange::decode(r);
    ADD_FAILURE();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral(
                  "Serveur indisponible (HTTP 500). Vérifiez que api_caisse_change.php est bien déployé."));
  }
  // Two leading spaces, then 313 characters of page. The message drops the spaces and quotes the
  // next 200 characters, that is "<html>" and 194 times x, so a long error page cannot flood the
  // message bar.
  const QByteArray page = "  <html>" + QByteArray(300, 'x') + "</html>";
  r = reponse(200, page);
  try {
    SoldeCaisseChange::decode(r);
    ADD_FAILURE();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Réponse non-JSON du serveur (api_caisse_change.php absent ou en erreur). "
                             "Début de la réponse : ") +
                  QString::fromLatin1(page.mid(2, 200)));
  }
  // The body starts with a line break and a space: leading blanks must not make JSON look like a
  // page. With no message in the answer, the generic text is used.
  r = reponse(200, "\n {\"status\":\"error\"}");
  try {
    SoldeCaisseChange::objetSucces(r);
    ADD_FAILURE();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Erreur serveur"));
  }
}

// Closing is opening plus entries minus exits, by currency. USD gives 100 + 75 - 30 = 145, FC has
// no movement and stays at 10, EUR has no opening and ends at 5.
TEST(SoldeCaisseChangeTextes, ReportFiguresAndAmountLines) {
  DonneesRapportCaisse d;
  d.ouverture = {{QStringLiteral("USD"), 100}, {QStringLiteral("FC"), 10}};
  // The display order travels separately, as the map of amounts does not keep it. Currencies met
  // first in a movement, here EUR, are added behind.
  d.ordreOuverture = {QStringLiteral("USD"), QStringLiteral("FC")};
  const auto m = [](const char* devise, const char* sens, double montant) {
    return Row{{QStringLiteral("devise"), QString::fromLatin1(devise)},
               {QStringLiteral("sens"), QString::fromLatin1(sens)},
               {QStringLiteral("montant"), montant}};
  };
  d.mouvements = {m("USD", "entree", 50), m("USD", "entree", 25), m("USD", "sortie", 30),
                  m("EUR", "entree", 5)};
  const auto c = rapportSoldeCaisse::chiffres(d);
  EXPECT_EQ(c.devises, (QStringList{"USD", "FC", "EUR"}));
  // A currency without entries still shows its 0, so the three lines of figures name the same
  // currencies in the same order.
  EXPECT_EQ(rapportSoldeCaisse::soldesLigne(c.entrees, c.devises),
            QStringLiteral("75\u00a0USD   |   0\u00a0FC   |   5\u00a0EUR"));
  EXPECT_EQ(rapportSoldeCaisse::soldesLigne(c.sorties, c.devises),
            QStringLiteral("30\u00a0USD   |   0\u00a0FC   |   0\u00a0EUR"));
  EXPECT_EQ(rapportSoldeCaisse::soldesLigne(c.cloture, c.devises),
            QStringLiteral("145\u00a0USD   |   10\u00a0FC   |   5\u00a0EUR"));
  // With no currency at all the line is a bare 0 and not an empty text.
  EXPECT_EQ(rapportSoldeCaisse::soldesLigne({}, {}), QStringLiteral("0"));
}

// Admin Awa (awa@exemple.cd) of firm M1 at branch S1 "Gombe", 20 March 2024 at 11:00, local mode;
// Bea (bea@exemple.cd) is a cashier.
class SoldeCaisseLocalTest : public TestDonnees {
 protected:
  // The base class is set up first, then the preferences, the clock and the base. The currencies
  // and the two logins are what the forms have to offer: without the cashier's login there is
  // nobody to hand funds to, and without the admin's nobody to receive a restitution.
  void SetUp() override {
    TestDonnees::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "email=awa@exemple.cd", "nom=Awa", "role=Admin",
                       "nomsuccursale=Gombe", "entreprise=Change Plus", "internet_only=non",
                       "gestion_solde_caisse=oui"});
    // Stops the clock at a known moment, because the operation identifiers checked further down
    // begin with it.
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    ouvrirBasePrete();
    for (const char* d : {"USD", "FC"})
      base().execute(QStringLiteral("INSERT INTO devises (devise, idm, status) VALUES (?, 'M1', '0')"),
                     {QString::fromLatin1(d)});
    base().execute(
        QStringLiteral("INSERT INTO login (nom, role, email, idm, idsuc) VALUES "
                       "('Awa', 'Admin', 'awa@exemple.cd', 'M1', 'S1'), "
                       "('Bea', 'User', 'bea@exemple.cd', 'M1', 'S1')"));
  }
  // The failure switch is static and outlives the test object: a test that stops at an ASSERT
  // while it is on would otherwise make the next one fail. The window goes before the base class
  // is torn down, as its page reads the base.
  void TearDown() override {
    SoldeCaisseChange::setPanneInitial(false);
    _fenetre.reset();
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // Reads the preferences again at each call, so a role or rule changed with pref() counts from
  // the next ctx() on. A context kept in a variable would hold the earlier settings.
  static ContexteSoldeCaisse ctx() { return ContexteSoldeCaisse::lire(); }
  // Puts one live row straight into the ledger, past the rules of the service: no funds check, no
  // second row for a pair, no treasury movement. A test that wants both halves of a pair inserts
  // both and gives them the same reference.
  static void ligne(const QString& iu, const char* caissier, const char* suc, const char* devise,
                    const char* sens, double montant, const char* type = "DEPOT",
                    const char* date = "2024-03-10", const char* reference = "") {
    // The holder's name is the part of the address before the @. The bank's identifier has no @
    // and so serves whole as its name.
    semis(base()).insert(QStringLiteral("caisse_change"),
                         {{QStringLiteral("iu"), iu},
                          {QStringLiteral("idm"), QStringLiteral("M1")},
                          {QStringLiteral("id_suc"), QString::fromLatin1(suc)},
                          {QStringLiteral("caissier_iu"), QString::fromLatin1(caissier)},
                          {QStringLiteral("caissier_nom"), QString::fromLatin1(caissier).section('@', 0, 0)},
                          {QStringLiteral("devise"), QString::fromLatin1(devise)},
                          {QStringLiteral("sens"), QString::fromLatin1(sens)},
                          {QStringLiteral("montant"), montant},
                          {QStringLiteral("type"), QString::fromLatin1(type)},
                          {QStringLiteral("reference"), QString::fromLatin1(reference)},
                          {QStringLiteral("date_operation"), QString::fromLatin1(date)},
                          {QStringLiteral("heure"), QStringLiteral("09:00:00")},
                          {QStringLiteral("status"), QStringLiteral("0")}});
  }
  // Status '0' is a live row and '1' a deleted one, which stays in the table. Ordering by id gives
  // the order of writing, on which the tests rely when they index into the result.
  static Rows vivantes() {
    return base().rawQuery(QStringLiteral("SELECT * FROM caisse_change WHERE status = '0' ORDER BY id"));
  }
  // Live exits of the treasury. An opening balance paid from an account leaves one here, and its
  // deletion must take it away again.
  static Rows sortiesTreso() {
    return base().rawQuery(
        QStringLiteral("SELECT * FROM mouvements_tresorerie WHERE status = '0' AND sens = 'sortie'"));
  }
  // Gives the identifier of the new account. A contribution of 0 writes no movement, which yields
  // an account that exists without funds; what is contributed is in USD.
  static QString compte(const char* nom, double apport) {
    const QString iu = attendre(TresorerieService::enregistrerCompte(
        {}, QString::fromLatin1(nom), {}, QStringLiteral("coffre"), {}, {}, {}, {}, {}, {}));
    if (apport > 0)
      attendre(
          TresorerieService::apport(iu, QStringLiteral("2024-03-01"), QStringLiteral("USD"), {}, apport));
    return iu;
  }
  // Opens the page in a new window and returns once its first load is over, or null when the page
  // did not come. The window owns the page, so the pointer is good until _fenetre is reset or the
  // page is closed.
  SoldeCaisseChangePage* ouvrir() {
    _fenetre = std::make_unique<Navigateur>();
    _fenetre->resize(760, 900);
    raccorderChange();
    auto* p = qobject_cast<SoldeCaisseChangePage*>(_fenetre->push(QStringLiteral("SoldeCaisseChangePage")));
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    _fenetre->show();
    // The balances arrive asynchronously. Reading the labels before charge() is true would find
    // the page still empty.
    EXPECT_TRUE(attendreQue([&] { return p->charge(); }));
    epuiserEvenements();
    return p;
  }
  // The texts of the labels that are not hidden within the window. Hidden labels are left out, so
  // montre() cannot be satisfied by a card that exists but is not displayed. Needs ouvrir() first.
  QStringList textes() const {
    QStringList t;
    for (auto* l : _fenetre->findChildren<QLabel*>())
      if (l->isVisibleTo(_fenetre.get())) t << l->text();
    return t;
  }
  bool montre(const QString& texte) const { return textes().contains(texte); }
  void capturer(const QString& nom) {
    // Handed over as a function and not as a finished picture, since the capture is taken in two
    // themes. Open dialogs are windows of their own and would not be in the picture of the main
    // window.
    const auto image = [this] {
      QList<QWidget*> ouverts;
      for (auto* d : _fenetre->findChildren<QDialog*>())
        if (d->isVisible()) ouverts << d;
      return imageAvec(_fenetre.get(), ouverts);
    };
    capturerImageDeuxThemes(image, QStringLiteral("solde_caisse_") + nom);
  }
  // Null when no sheet has that name, which the tests use both ways: to wait for a sheet to open
  // and to see that it has closed.
  QDialog* feuille(const QString& nom) { return _fenetre->findChild<QDialog*>(nom); }
  // Types the amount in an open form and saves it; gives the message shown.
  QString enregistrer(const QString& nom, const QString& montant) {
    QDialog* d = feuille(nom);
    EXPECT_NE(d, nullptr);
    if (!d) return {};
    d->findChild<QLineEdit*>(QStringLiteral("montant"))->setText(montant);
    d->findChild<QPushButton*>(QStringLiteral("enregistrer"))->click();
    // Saving is asynchronous and ends in one of two ways: the sheet is gone, or it stays open and
    // its "enregistrement" property is false again. Waiting for the closing alone would run into
    // the time limit on each refusal.
    attendreQue([&] { return !feuille(nom) || !feuille(nom)->property("enregistrement").toBool(); });
    epuiserEvenements();
    return BarreMessage::dernier();
  }

  // Empty until ouvrir() is called. The helpers that search the window use it without a check, so
  // they belong to tests that open the page.
  std::unique_ptr<Navigateur> _fenetre;
};

// The third and fourth rows net to 100 - 40 = 60 USD. The bank's 5000 must not appear, as its rows
// share the table with those of the cashiers.
TEST_F(SoldeCaisseLocalTest, BalancesUnderHalfACentAreHiddenAndTheBankIsNoCashier) {
  // 0.004 rounds to 0 cents and is hidden, while 0.006 on the next row rounds to 1 cent and is
  // shown.
  ligne("A", "awa@exemple.cd", "S1", "USD", "entree", 0.004);
  ligne("B", "awa@exemple.cd", "S1", "FC", "entree", 0.006);
  ligne("C", "bea@exemple.cd", "S1", "USD", "entree", 100);
  ligne("D", "bea@exemple.cd", "S1", "USD", "sortie", 40);
  ligne("E", "__BANQUE__", "__BANQUE__", "USD", "entree", 5000, "CAPITAL");
  const Rows admin = attendre(SoldeCaisseChange::chargerSoldes(ctx()));
  // What is left is the admin's 0.006 FC and the cashier's 60 USD, FC first.
  ASSERT_EQ(admin.size(), 2);
  EXPECT_EQ(admin[0].value(QStringLiteral("devise")).toString(), QStringLiteral("FC"));
  EXPECT_DOUBLE_EQ(admin[1].value(QStringLiteral("solde")).toDouble(), 60);
  // With the role User the same call narrows to the signed-in holder, which is why the email
  // changes along with the role.
  pref("role", QStringLiteral("User"));
  pref("email", QStringLiteral("bea@exemple.cd"));
  const Rows bea = attendre(SoldeCaisseChange::chargerSoldes(ctx()));
  ASSERT_EQ(bea.size(), 1);
  EXPECT_EQ(bea[0].value(QStringLiteral("caissier_iu")).toString(), QStringLiteral("bea@exemple.cd"));
}

// A transfer is written as two rows, an exit and an entry that name each other as counterpart; the
// capital has no other side and is a single row. The seeded opening balance stays in front as row
// 0.
TEST_F(SoldeCaisseLocalTest, PairsWriteTheirTwoRowsAndTheCapitalOne) {
  ligne("A", "awa@exemple.cd", "S1", "USD", "entree", 1000, "INITIAL");
  const QString dot = attendre(SoldeCaisseChange::enregistrerDotation(
      ctx(), QStringLiteral("2024-03-20"), QStringLiteral("USD"), QStringLiteral("S2"),
      {{QStringLiteral("email"), QStringLiteral("bea@exemple.cd")},
       {QStringLiteral("nom"), QStringLiteral("Bea")}},
      200));
  // The identifier starts with CC and the clock to the millisecond: 2024-03-20 11:00:00.000 gives
  // 20240320110000000.
  EXPECT_TRUE(dot.startsWith(QStringLiteral("CC20240320110000000")));
  const QString dep = attendre(SoldeCaisseChange::enregistrerMouvementBanque(
      ctx(), QStringLiteral("2024-03-20"), QStringLiteral("USD"), QStringLiteral("2"), false, 50));
  attendre(
      SoldeCaisseChange::enregistrerCapital(ctx(), QStringLiteral("2024-03-20"), QStringLiteral("FC"), 9000));
  const Rows r = vivantes();
  // One seeded row, two for the handing out, two for the deposit and one for the capital.
  ASSERT_EQ(r.size(), 6);
  const auto v = [&](int i, const char* c) { return r[i].value(QString::fromLatin1(c)).toString(); };
  // iu is a QString because it is put together from the identifiers returned above; the other
  // fields are fixed texts.
  const struct {
    QString iu;
    const char *caissier, *suc, *sens, *type, *contrepartie, *libelle;
  } attendu[] = {
      {dot + "O", "awa@exemple.cd", "S2", "sortie", "DISPATCH_OUT", "bea@exemple.cd", "Dotation a Bea"},
      {dot + "I", "bea@exemple.cd", "S2", "entree", "DISPATCH_IN", "awa@exemple.cd", "Dotation recue de Awa"},
      {dep + "O", "awa@exemple.cd", "2", "sortie", "DEPOT_BANQUE_OUT", "__BANQUE__", "Dépôt en banque"},
      {dep + "I", "__BANQUE__", "__BANQUE__", "entree", "DEPOT_BANQUE_IN", "awa@exemple.cd",
       "Dépôt en banque"},
  };
  // i + 1 skips the seeded row. The exit precedes the entry in each pair.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& a = attendu[i];
    EXPECT_EQ(v(i + 1, "iu"), a.iu);
    EXPECT_EQ(v(i + 1, "caissier_iu"), QString::fromUtf8(a.caissier));
    // Handing out keeps the chosen branch on both rows, whereas the bank's row of a deposit
    // carries the bank in place of a branch. Deposits therefore leave the branch totals and do not
    // show up as money of branch 2.
    EXPECT_EQ(v(i + 1, "id_suc"), QString::fromUtf8(a.suc));
    EXPECT_EQ(v(i + 1, "sens"), QString::fromUtf8(a.sens));
    EXPECT_EQ(v(i + 1, "type"), QString::fromUtf8(a.type));
    EXPECT_EQ(v(i + 1, "contrepartie_iu"), QString::fromUtf8(a.contrepartie));
    EXPECT_EQ(v(i + 1, "libelle"), QString::fromUtf8(a.libelle));
    EXPECT_EQ(v(i + 1, "reference"), a.iu.chopped(1));
  }
  EXPECT_EQ(v(4, "caissier_nom"), QStringLiteral("Banque"));
  EXPECT_EQ(v(5, "type"), QStringLiteral("CAPITAL"));
  EXPECT_EQ(v(5, "caissier_iu"), QStringLiteral("__BANQUE__"));
  // With no second row there is nothing to refer to. A null and an empty text compare equal here,
  // so either storage passes.
  EXPECT_EQ(v(5, "reference"), QString());
  EXPECT_EQ(v(5, "contrepartie_iu"), QString());
}

// The holder has 200 - 100 = 100 USD at branch B. The check is made in whole cents and before
// anything is written.
TEST_F(SoldeCaisseLocalTest, FundsRuleComparesToTheCentAndWritesNothingOnRefusal) {
  pref("solde_conditionne_sortie", QStringLiteral("oui"));
  ligne("A", "awa@exemple.cd", "B", "USD", "entree", 200);
  ligne("A2", "awa@exemple.cd", "B", "USD", "sortie", 100);
  const Row bea{{QStringLiteral("email"), QStringLiteral("bea@exemple.cd")},
                {QStringLiteral("nom"), QStringLiteral("Bea")}};
  try {
    // 100.01 is 10001 cents against 10000 available: one cent too many is enough for a refusal.
    attendre(SoldeCaisseChange::enregistrerDotation(ctx(), QStringLiteral("2024-03-20"),
                                                    QStringLiteral("USD"), QStringLiteral("B"), bea, 100.01));
    ADD_FAILURE();
  } catch (const FondsInsuffisantsCaisse& e) {
    // The exception carries the available amount as a number besides the text, so a caller can use
    // it without parsing the message.
    EXPECT_DOUBLE_EQ(e.disponible(), 100);
    EXPECT_EQ(e.message(), QStringLiteral("Fonds insuffisants (disponible : 100)"));
  }
  // Still the two seeded rows: neither half of the pair was left behind by the refusal.
  EXPECT_EQ(vivantes().size(), 2);
  // 100.004 rounds to 10000 cents, exactly what is there, and passes. Comparing the doubles
  // themselves would refuse it.
  attendre(SoldeCaisseChange::enregistrerDotation(ctx(), QStringLiteral("2024-03-20"), QStringLiteral("USD"),
                                                  QStringLiteral("B"), bea, 100.004));
  EXPECT_EQ(vivantes().size(), 4);
  // With the rule off the till may go below zero: it has just been emptied, and 5000 still leave
  // it.
  pref("solde_conditionne_sortie", QStringLiteral("non"));
  attendre(SoldeCaisseChange::enregistrerRestitution(ctx(), bea, QStringLiteral("2024-03-20"),
                                                     QStringLiteral("USD"), QStringLiteral("B"), 5000));
  EXPECT_EQ(vivantes().size(), 6);
}

TEST_F(SoldeCaisseLocalTest, OpeningBalanceAndItsTreasuryExitStandOrFallTogether) {
  // Returns the operation without waiting for it, so the caller chooses between attendre(), which
  // wants a success, and messageErreur(), which wants the refusal text. ctx() is read at each call
  // and so sees the rule switched on halfway.
  const auto initial = [&](const QString& compteIu, const char* nom, double montant) {
    return SoldeCaisseChange::enregistrerInitial(ctx(), compteIu, QString::fromLatin1(nom),
                                                 QStringLiteral("2024-03-20"), QStringLiteral("USD"),
                                                 QStringLiteral("S1"), montant);
  };
  // Without an account the opening balance is a till row alone, with a plain label and no treasury
  // movement.
  const QString sans = attendre(initial({}, "", 10));
  Rows r = vivantes();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value(QStringLiteral("libelle")).toString(), QStringLiteral("Solde initial"));
  EXPECT_EQ(r[0].value(QStringLiteral("compte_iu")).toString(), QString());
  EXPECT_TRUE(sortiesTreso().isEmpty());

  const QString coffre = compte("Coffre", 100);
  // Takes 60 of the account's 100, which leaves 40 for the refusals below.
  const QString iu = attendre(initial(coffre, "Coffre", 60));
  r = vivantes();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[1].value(QStringLiteral("libelle")).toString(),
            QStringLiteral("Solde initial - provenance : Coffre"));
  EXPECT_EQ(r[1].value(QStringLiteral("compte_nom")).toString(), QStringLiteral("Coffre"));
  ASSERT_EQ(sortiesTreso().size(), 1);
  // The treasury exit refers to the till row by its iu; this is the link between the two tables.
  EXPECT_EQ(sortiesTreso()[0].value(QStringLiteral("reference")).toString(), iu);

  // The account holds 40 more: the treasury refuses and no till row is written.
  pref("solde_conditionne_sortie", QStringLiteral("oui"));
  // 41 is one more than the 40 left, so the refusal comes from the account and not from the till.
  EXPECT_TRUE(messageErreur(initial(coffre, "Coffre", 41)).startsWith(QStringLiteral("Fonds insuffisants")));
  EXPECT_EQ(messageErreur(initial(QStringLiteral("INCONNU"), "", 1)),
            QStringLiteral("Compte de tresorerie introuvable"));
  // 10 would fit into the remaining 40, so what stops this one is the simulated failure.
  // Afterwards neither table may have gained a row.
  SoldeCaisseChange::setPanneInitial(true);
  EXPECT_EQ(messageErreur(initial(coffre, "Coffre", 10)), QStringLiteral("Panne simulée"));
  EXPECT_EQ(vivantes().size(), 2);
  EXPECT_EQ(sortiesTreso().size(), 1);
  // Switched off before the deletions, which have to be ordinary successes.
  SoldeCaisseChange::setPanneInitial(false);

  // Deleting the funded opening balance gives the account its money back; the plain one is alone.
  attendre(SoldeCaisseChange::supprimerOperation(ctx(), r[1]));
  // r[1] was read before the deletion and still describes the funded row. Its treasury exit is no
  // longer live, so the account is back at its 100.
  EXPECT_TRUE(sortiesTreso().isEmpty());
  attendre(SoldeCaisseChange::supprimerOperation(ctx(), r[0]));
  EXPECT_TRUE(vivantes().isEmpty());
  Q_UNUSED(sans);
}

// Six rows make four operations: two opening balances, one restitution and one handing out. The
// receiving halves R1I and D1I are not listed, otherwise a transfer would be read as two
// operations.
TEST_F(SoldeCaisseLocalTest, HistoryListsTheAuthorsSideAndDeletingAPairCancelsBoth) {
  ligne("I1", "bea@exemple.cd", "S1", "USD", "entree", 100, "INITIAL", "2024-03-19");
  ligne("I2", "bea@exemple.cd", "S2", "USD", "entree", 100, "INITIAL", "2024-03-19");
  ligne("R1O", "bea@exemple.cd", "S1", "USD", "sortie", 20, "RESTITUTION_OUT", "2024-03-19", "R1");
  ligne("R1I", "awa@exemple.cd", "S1", "USD", "entree", 20, "RESTITUTION_IN", "2024-03-19", "R1");
  ligne("D1O", "awa@exemple.cd", "S1", "USD", "sortie", 30, "DISPATCH_OUT", "2024-03-18", "D1");
  ligne("D1I", "bea@exemple.cd", "S1", "USD", "entree", 30, "DISPATCH_IN", "2024-03-18", "D1");
  // A search of two spaces counts as no search; taken literally it would have to be found in the
  // rows.
  Rows admin = attendre(SoldeCaisseChange::chargerHistorique(ctx(), {}, {}, QStringLiteral("  ")));
  EXPECT_EQ(admin.size(), 4);
  // The same day as both bounds still finds the operation of that day, so both ends of the period
  // are included.
  EXPECT_EQ(attendre(SoldeCaisseChange::chargerHistorique(ctx(), QStringLiteral("2024-03-18"),
                                                          QStringLiteral("2024-03-18"), {}))
                .size(),
            1);
  pref("role", QStringLiteral("User"));
  pref("email", QStringLiteral("bea@exemple.cd"));
  const Rows bea = attendre(SoldeCaisseChange::chargerHistorique(ctx(), {}, {}, {}));
  // Of the cashier's four rows two are listed, as her history leaves out what she received. R1O
  // comes first: it has the same date as the opening balances but was written after them.
  ASSERT_EQ(bea.size(), 2);
  EXPECT_EQ(bea[0].value(QStringLiteral("iu")).toString(), QStringLiteral("R1O"));
  pref("role", QStringLiteral("Admin"));
  pref("email", QStringLiteral("awa@exemple.cd"));
  // The oldest operation is last in the list. The variable was filled while the role was still
  // Admin, so it is not touched by the changes of role above.
  const Row dotation = admin.last();
  ASSERT_EQ(dotation.value(QStringLiteral("iu")).toString(), QStringLiteral("D1O"));
  // The row passed is the exit alone, and the entry goes with it through the common reference D1.
  // Cancelling one half would take 30 USD from one holder without returning them, or create them
  // for the other.
  attendre(SoldeCaisseChange::supprimerOperation(ctx(), dotation));
  EXPECT_EQ(
      base()
          .rawQuery(QStringLiteral("SELECT id FROM caisse_change WHERE reference = 'D1' AND status = '1'"))
          .size(),
      2);
  // 6 - 2 = 4 live rows. The two others are still in the table with status '1'.
  EXPECT_EQ(vivantes().size(), 4);
}

// The period runs from 1 to 20 March. A falls before it and makes the opening, B on the first day
// and D on the last day are inside, F on the 21st is outside.
TEST_F(SoldeCaisseLocalTest, ReportOpeningAndMovementsOverTheBaseCondition) {
  ligne("A", "awa@exemple.cd", "S1", "USD", "entree", 100, "INITIAL", "2024-02-28");
  ligne("B", "awa@exemple.cd", "S1", "USD", "entree", 50, "DEPOT", "2024-03-01");
  ligne("C", "awa@exemple.cd", "S1", "USD", "entree", 25, "DEPOT", "2024-03-05");
  ligne("D", "awa@exemple.cd", "S1", "USD", "sortie", 30, "RETRAIT", "2024-03-20");
  ligne("E", "__BANQUE__", "__BANQUE__", "FC", "sortie", 7, "RETRAIT_BANQUE_OUT", "2024-03-02");
  ligne("F", "bea@exemple.cd", "S1", "USD", "entree", 1, "DEPOT", "2024-03-21");
  const DonneesRapportCaisse awa = attendre(
      SoldeCaisseChange::chargerRapport(ctx(), QStringLiteral("awa@exemple.cd"), QStringLiteral("2024-03-01"),
                                        QStringLiteral("2024-03-20"), {}));
  EXPECT_EQ(awa.ouverture.value(QStringLiteral("USD")), 100);
  ASSERT_EQ(awa.mouvements.size(), 3);
  // 100 carried over + 50 + 25 - 30 = 145. The closing is derived from the opening and the
  // movements, not read from the ledger separately.
  EXPECT_EQ(
      rapportSoldeCaisse::soldesLigne(rapportSoldeCaisse::chiffres(awa).cloture, {QStringLiteral("USD")}),
      QStringLiteral("145\u00a0USD"));
  // Neither branch nor cashier: the bank's rows count too.
  const DonneesRapportCaisse tout = attendre(SoldeCaisseChange::chargerRapport(
      ctx(), {}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-20"), {}));
  // The cashier's three movements and the bank's exit. E, dated 2 March, is second, between B and
  // C, although it was inserted after D.
  EXPECT_EQ(tout.mouvements.size(), 4);
  EXPECT_EQ(tout.mouvements[1].value(QStringLiteral("iu")).toString(), QStringLiteral("E"));

  const QByteArray pdf = rapportSoldeCaisse::pdf(awa, {QStringLiteral("Change Plus"),
                                                       {},
                                                       {},
                                                       QStringLiteral("Awa"),
                                                       QStringLiteral("2024-03-01"),
                                                       QStringLiteral("2024-03-20"),
                                                       QStringLiteral("Gombe")});
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  capturerPdf(pdf, QStringLiteral("solde_caisse_rapport"));
  // Rendering the pages gives their count and shape, which hold without any text tool: one page,
  // wider than high.
  const auto pages = rendrePagesPdf(pdf, 100);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_GT(pages.front().width(), pages.front().height());
  ::capturer(pages.front(), QStringLiteral("solde_caisse_rapport_page"));
  // The checks above have already run by now. What follows reads the text and needs the external
  // tool, so the test is reported as skipped on a machine without it.
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  // Extraction spreads blanks and line breaks according to the layout. Reducing them to single
  // spaces lets a label and its figure be searched as one text.
  const QString texte = texteDuPdf(pdf).simplified();
  for (const char* attendu : {"RAPPORT DE SOLDE DE CAISSE", "Portee : Gombe", "Caissier : Awa",
                              "Periode : du 2024-03-01 au 2024-03-20", "Entrees : 75 USD", "Sorties : 30 USD",
                              "Soldes de cloture 145 USD"})
    EXPECT_TRUE(texte.contains(QString::fromLatin1(attendu))) << attendu;
}

// Merges eight rows from the server into a ledger that knows K1 and K2. A known row takes its
// status from the server and nothing else; an unknown one is inserted.
TEST_F(SoldeCaisseLocalTest, ImportMergesByIuWithoutGrowingItsSet) {
  ligne("K1", "awa@exemple.cd", "S1", "USD", "entree", 100);
  ligne("K2", "awa@exemple.cd", "S1", "USD", "entree", 100);
  // K2 starts as deleted, so that the server's row without a status has something to bring back.
  semis(base()).execute(QStringLiteral("UPDATE caisse_change SET status = '1' WHERE iu = 'K2'"));
  const Rows serveur{
      // A known row without a status is live again.
      {{QStringLiteral("iu"), QStringLiteral("K2")}},
      // Rows of two column sets in turn: each keeps its own values, the missing ones their default.
      {{QStringLiteral("iu"), QStringLiteral("N2")},
       {QStringLiteral("idm"), QStringLiteral("M1")},
       {QStringLiteral("montant"), 7},
       {QStringLiteral("libelle"), QStringLiteral("sept")}},
      {{QStringLiteral("iu"), QStringLiteral("N3")}, {QStringLiteral("idm"), QStringLiteral("M1")}},
      {{QStringLiteral("iu"), QStringLiteral("N4")},
       {QStringLiteral("idm"), QStringLiteral("M1")},
       {QStringLiteral("montant"), 9},
       {QStringLiteral("libelle"), QStringLiteral("neuf")},
       {QStringLiteral("status"), QString()}},
      {{QStringLiteral("id"), 99},
       {QStringLiteral("iu"), QStringLiteral("K1")},
       {QStringLiteral("status"), QStringLiteral("1")},
       {QStringLiteral("montant"), 1}},
      {{QStringLiteral("iu"), QStringLiteral("N1")},
       {QStringLiteral("idm"), QStringLiteral("M1")},
       {QStringLiteral("montant"), 5},
       {QStringLiteral("autre"), QStringLiteral("x")}},
      {{QStringLiteral("iu"), QStringLiteral("N1")}, {QStringLiteral("idm"), QStringLiteral("M1")}},
      {{QStringLiteral("iu"), QString()}, {QStringLiteral("idm"), QStringLiteral("M1")}}};
  // Runs inside one transaction, so the import is applied as a whole or not at all.
  const BilanTransfertCaisse b = base().transaction(
      [&](Executor& ex) { return SoldeCaisseChange::fusionner(ex, QStringLiteral("M1"), serveur); });
  // N2, N3, N4, the two rows N1 and the row with an empty iu. The second N1 counts as an addition
  // too: known rows are those that were there before the import, and the ones it adds do not join
  // them.
  EXPECT_EQ(b.ajouts, 6);
  EXPECT_EQ(b.misesAJour, 2);
  EXPECT_EQ(AccesBase::valeur(QStringLiteral("SELECT status FROM caisse_change WHERE iu = 'K2'")).toString(),
            QStringLiteral("0"));
  QStringList nouvelles;
  // quote() shows how a value is stored: 7.0 is a real number, NULL an absent value, 'sept' a
  // text. Read as plain text, NULL and an empty label would look alike.
  for (const Row& r : base().rawQuery(QStringLiteral(
           "SELECT iu, quote(montant) AS m, quote(libelle) AS l FROM caisse_change WHERE iu IN ('N2', 'N3', "
           "'N4') ORDER BY iu")))
    nouvelles << QStringList{r.value(QStringLiteral("iu")).toString(),
                             r.value(QStringLiteral("m")).toString(), r.value(QStringLiteral("l")).toString()}
                     .join(QLatin1Char(' '));
  // N3 stands between two rows that have more columns. It gets 0.0 and NULL, not the 7 and "sept"
  // of the row before it.
  EXPECT_EQ(nouvelles, (QStringList{QStringLiteral("N2 7.0 'sept'"), QStringLiteral("N3 0.0 NULL"),
                                    QStringLiteral("N4 9.0 'neuf'")}));
  const Rows k1 = base().rawQuery(QStringLiteral("SELECT * FROM caisse_change WHERE iu = 'K1'"));
  ASSERT_EQ(k1.size(), 1);
  EXPECT_EQ(k1[0].value(QStringLiteral("status")).toString(), QStringLiteral("1"));
  // The server sent 1, the local 100 is kept: an import may cancel an operation but does not
  // rewrite its amount.
  EXPECT_EQ(k1[0].value(QStringLiteral("montant")).toDouble(), 100);
  // The 99 is the row's id in the server's own table and must not replace the local one, which
  // identifies another numbering.
  EXPECT_EQ(k1[0].value(QStringLiteral("id")).toInt() == 99, false);
  // New rows came from the server: live as '0', never queued to be sent back.
  for (const Row& r : base().rawQuery(
           QStringLiteral("SELECT status, etat FROM caisse_change WHERE iu NOT IN ('K1', 'K2')"))) {
    EXPECT_EQ(r.value(QStringLiteral("status")).toString(), QStringLiteral("0"));
    EXPECT_EQ(r.value(QStringLiteral("etat")).toString(), QStringLiteral("ok"));
  }
}

// Writes 100 000 rows and keeps the expected totals beside them in whole cents, which add up
// without rounding. Balances, levels and report are then compared with those totals.
TEST_F(SoldeCaisseLocalTest, FiguresOverALargeLedgerMatchAnExactDecimalSum) {
  // Amounts with two decimals, summed here in whole cents: doubles summed by SQLite must agree to the cent.
  QMap<QString, qint64> parDetenteur, banque, parAgence, ouverture, mois;
  // A fixed seed gives the same ledger on each run, so a difference can be reproduced. Taking the
  // remainder of the raw numbers keeps this true across standard libraries, whose distributions
  // may differ.
  std::mt19937 alea(11);
  const char* const devises[] = {"USD", "FC"};
  // One transaction for the whole ledger: committing 100 000 rows one by one would make the test
  // very slow.
  base().transaction([&](Executor& ex) {
    const proprietaires::PorteeEssai essai;
    // Values are matched to columns by position, so the list given to ajouter() below must keep
    // this order.
    auto bloc = ex.insertionEnBloc(
        QStringLiteral("caisse_change"),
        {QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc"), QStringLiteral("caissier_iu"),
         QStringLiteral("caissier_nom"), QStringLiteral("devise"), QStringLiteral("sens"),
         QStringLiteral("montant"), QStringLiteral("date_operation"), QStringLiteral("heure"),
         QStringLiteral("status")});
    for (int i = 0; i < 100000; ++i) {
      // One row in ten belongs to the bank, 10 000 in all, enough to upset the branch totals if it
      // were counted there.
      const bool estBanque = i % 10 == 0;
      const int d = int(alea() % 8);
      // Holders 0 to 3 work at S1 and 4 to 7 at S2, since d / 4 + 1 is a whole division: 3 gives
      // 1, 4 gives 2. A holder thus has one branch.
      const QString suc = estBanque ? QStringLiteral("__BANQUE__") : QStringLiteral("S%1").arg(d / 4 + 1);
      const QString qui = estBanque ? QStringLiteral("__BANQUE__") : QStringLiteral("c%1@x").arg(d);
      const QString devise = QString::fromLatin1(devises[alea() % 2]);
      const bool sortie = alea() % 3 == 0;
      // From 1 to 1 000 000 cents, that is 0.01 to 10 000.00. The amount is drawn in cents and
      // divided by 100 for the column alone, so the expected sums do not pass through a double.
      const qint64 c = 1 + qint64(alea() % 1000000);
      // From 0 to 89 days back, to 22 December 2023 at the earliest, so the rows fall on both
      // sides of the 1 March used by the report.
      const QDate jour = QDate(2024, 3, 20).addDays(-int(alea() % 90));
      const bool vivant = alea() % 20 != 0;
      bloc->ajouter({QStringLiteral("G%1").arg(i), QStringLiteral("M1"), suc, qui, qui, devise,
                     sortie ? QStringLiteral("sortie") : QStringLiteral("entree"), double(c) / 100,
                     jour.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("10:00:00"),
                     vivant ? QStringLiteral("0") : QStringLiteral("1")});
      // Deleted rows, about one in twenty, are in the table but not in the expected sums. A query
      // that forgot the status would show a difference.
      if (!vivant) continue;
      const qint64 signe = sortie ? -c : c;
      if (estBanque)
        banque[devise] += signe;
      else {
        // The key has holder, branch and currency in the order in which it is put together again
        // below from a balance row.
        parDetenteur[qui + QLatin1Char('|') + suc + QLatin1Char('|') + devise] += signe;
        parAgence[suc + QLatin1Char('|') + devise] += signe;
      }
      (jour >= QDate(2024, 3, 1) ? mois : ouverture)[devise] += signe;
    }
  });
  const Rows soldes = attendre(SoldeCaisseChange::chargerSoldes(ctx()));
  // Eight holders with two currencies each; the bank adds no line.
  ASSERT_EQ(soldes.size(), 16);
  for (const Row& r : soldes)
    EXPECT_EQ(montants::centimes(r.value(QStringLiteral("solde")).toDouble()),
              parDetenteur.value(r.value(QStringLiteral("caissier_iu")).toString() + QLatin1Char('|') +
                                 r.value(QStringLiteral("id_suc")).toString() + QLatin1Char('|') +
                                 r.value(QStringLiteral("devise")).toString()));
  // Naming S2 does not limit the branch totals: both branches come back, as the size check below
  // requires.
  const NiveauxCaisse n = attendre(SoldeCaisseChange::chargerNiveaux(ctx(), {QStringLiteral("S2")}));
  for (const char* devise : devises) {
    const QString k = QString::fromLatin1(devise);
    // The bank is kept apart from the branches, so its total is compared with its own sum.
    EXPECT_EQ(montants::centimes(n.banque.value(k)), banque.value(k));
    ASSERT_EQ(n.agences.size(), 2);
    for (const auto& [suc, m] : n.agences)
      EXPECT_EQ(montants::centimes(m.value(k)), parAgence.value(suc + QLatin1Char('|') + k));
  }
  const DonneesRapportCaisse d = attendre(SoldeCaisseChange::chargerRapport(
      ctx(), {}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-20"), {}));
  const auto c = rapportSoldeCaisse::chiffres(d);
  for (const char* devise : devises) {
    const QString k = QString::fromLatin1(devise);
    // Rows before 1 March form the opening, and the closing adds those from that day on. No branch
    // and no cashier are given, so the bank is part of both.
    EXPECT_EQ(montants::centimes(d.ouverture.value(k)), ouverture.value(k));
    EXPECT_EQ(montants::centimes(c.cloture.value(k)), ouverture.value(k) + mois.value(k));
  }
}

TEST_F(SoldeCaisseLocalTest, TheHoldersIndexComesWithTheSchemaAndTheFirstOpeningCreatesNothing) {
  // The page once made it at its first opening: seconds on the interface thread on a large ledger.
  const QString avant = AccesBase::objetsSchema();
  // The list holds one object on each line. It is split because a search in the whole text would
  // also accept a longer index name that begins the same way.
  EXPECT_TRUE(avant.split(QLatin1Char('\n')).contains(QStringLiteral("index idx_cc_detenteurs")))
      << avant.toStdString();
  ASSERT_NE(ouvrir(), nullptr);
  // Compares all the schema objects and not just the index, so a table or a trigger created by the
  // page would show as well.
  EXPECT_EQ(AccesBase::objetsSchema(), avant);
  // Every holder's balance is read from it alone.
  QString plan;
  // SQLite describes how it would run the query without running it. A covering index holds all the
  // columns the query needs, so the table itself is not read; adding a column outside the index to
  // the query would lose that.
  for (const Row& r : base().rawQuery(
           QStringLiteral(
               "EXPLAIN QUERY PLAN SELECT id_suc, caissier_iu, caissier_nom, devise, SUM(CASE WHEN sens = "
               "'entree' THEN montant END) FROM caisse_change WHERE status = '0' AND idm = ? AND "
               "COALESCE(caissier_iu, '') <> ? "
               "GROUP BY id_suc, caissier_iu, caissier_nom, devise"),
           {QStringLiteral("M1"), SoldeCaisseChange::kBanque}))
    plan += r.value(QStringLiteral("detail")).toString() + QLatin1Char('\n');
  EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX idx_cc_detenteurs"))) << plan.toStdString();
}

// Follows the admin's page from an empty firm to a filled one. Just one branch can be unfolded at
// a time, and the rows inserted behind the page appear after a reload.
TEST_F(SoldeCaisseLocalTest, AdminPageCapitalCardLevelsAndOneOpenBranch) {
  EXPECT_EQ(SoldeCaisseChangePage::entreesMenu(true).size(), 2);
  EXPECT_EQ(SoldeCaisseChangePage::entreesMenu(false).size(), 4);
  auto* p = ouvrir();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(montre(QStringLiteral("Capital de départ")));
  EXPECT_TRUE(montre(QStringLiteral("Aucun solde enregistré")));
  capturer(QStringLiteral("admin_vide"));

  base().execute(
      QStringLiteral("INSERT INTO succursal (id_suc, nom_succursal, idm) VALUES ('S1', 'Gombe', 'M1'), "
                     "('S2', 'Limete', 'M1')"));
  // The amount is 0 on purpose: the existence of a capital row, not its value, decides that the
  // full card is shown.
  ligne("CAP", "__BANQUE__", "__BANQUE__", "USD", "entree", 0, "CAPITAL");
  ligne("A", "awa@exemple.cd", "S1", "USD", "entree", 300, "RETRAIT_BANQUE_IN");
  ligne("B", "bea@exemple.cd", "S1", "USD", "entree", 120, "DISPATCH_IN");
  ligne("C", "bea@exemple.cd", "S2", "FC", "entree", 50000, "DISPATCH_IN");
  // The rows were put in directly, which the page has no way to notice, so it is told to load
  // again.
  attendre(p->_load());
  // A recorded capital shows the full card even with an empty bank.
  ASSERT_TRUE(attendreQue([&] { return montre(QStringLiteral("🏦 Où est votre argent")); }));
  EXPECT_TRUE(montre(QStringLiteral("—")));
  EXPECT_EQ(p->niveaux().agences.size(), 2);
  attendre(p->_ouvrirAgence(QStringLiteral("S1")));
  // Both holders of S1, the admin with 300 and the cashier with 120.
  EXPECT_EQ(p->detenteursOuverts().size(), 2);
  // Opening S2 replaces S1 and its list of holders, leaving the single holder of S2.
  attendre(p->_ouvrirAgence(QStringLiteral("S2")));
  EXPECT_EQ(p->agenceOuverte(), QStringLiteral("S2"));
  ASSERT_EQ(p->detenteursOuverts().size(), 1);
  capturer(QStringLiteral("admin"));
  // Asking for the branch that is already open closes it, so the same call serves as a toggle.
  attendre(p->_ouvrirAgence(QStringLiteral("S2")));
  EXPECT_TRUE(p->agenceOuverte().isEmpty());
  epuiserEvenements();
  // The holder's name comes from the ledger row and the branch's from the succursal table, which
  // was filled after the page had opened.
  EXPECT_TRUE(montre(QStringLiteral("bea · Gombe")));

  // The bank's history is never limited to a branch.
  ligne("BQ", "__BANQUE__", "__BANQUE__", "USD", "entree", 10, "CAPITAL");
  // S1 is passed as the branch, yet both capital rows, 0 and 10, come back. The bank's rows carry
  // no branch, so applying the filter would empty this history.
  EXPECT_EQ(
      attendre(SoldeCaisseChange::mouvementsDetenteur(p->contexte(), BornesPeriode::aucune,
                                                      SoldeCaisseChange::kBanque, QStringLiteral("S1"), {}))
          .size(),
      2);
  // For a cashier the branch does count: the 50 000 FC of S2 are left out.
  EXPECT_EQ(attendre(SoldeCaisseChange::mouvementsDetenteur(p->contexte(), BornesPeriode::aucune,
                                                            QStringLiteral("bea@exemple.cd"),
                                                            QStringLiteral("S1"), {}))
                .size(),
            1);
  p->_ouvrirHistoriqueDetenteur(SoldeCaisseChange::kBanque, QStringLiteral("Opérations bancaires"));
  QDialog* h = feuille(QStringLiteral("historiqueDetenteur"));
  ASSERT_NE(h, nullptr);
  // The sheet opens before its rows are there and tells through this property how many it has
  // received.
  ASSERT_TRUE(attendreQue([&] { return h->property("lignes").toInt() == 2; }));
  epuiserEvenements();
  capturer(QStringLiteral("historique_banque"));
}

TEST_F(SoldeCaisseLocalTest, CashierPageAndTheFormsSheets) {
  // Set before the page opens, so that it is built for a cashier and not for the admin of the
  // fixture.
  reglerPreferences({"role=User", "email=bea@exemple.cd", "nom=Bea"});
  auto* p = ouvrir();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(montre(QStringLiteral("Aucun solde pour le moment")));
  // Handing out funds is the admin's part: for a cashier the button is not created at all, rather
  // than disabled.
  EXPECT_EQ(_fenetre->findChild<QPushButton*>(QStringLiteral("dotation")), nullptr);
  capturer(QStringLiteral("caissier"));
  p->_openRestitutionForm();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("formulaire_restitution")) != nullptr; }));
  capturer(QStringLiteral("formulaire_restitution"));
  // Each refusal says why; "5 000 000" would be read as on every other form.
  for (const auto& [refuse, raison] : {std::pair{"0", "Montant : le montant doit dépasser zéro."},
                                       std::pair{"-1", "Montant : un montant ne peut pas être négatif."},
                                       std::pair{"", "Montant : montant requis."},
                                       std::pair{"abc", "Montant : « abc » n'est pas un nombre."}})
    EXPECT_EQ(enregistrer(QStringLiteral("formulaire_restitution"), QString::fromLatin1(refuse)),
              QString::fromUtf8("Montant invalide — ") + QString::fromUtf8(raison));
  // The sheet stayed open through the refusals, so the corrected amount goes into the same form.
  // The comma is read as the decimal sign.
  EXPECT_EQ(enregistrer(QStringLiteral("formulaire_restitution"), QStringLiteral("1,5")),
            QStringLiteral("Restitution effectuée"));
  const Rows r = vivantes();
  // The two halves of the restitution, and nothing from the four refused amounts.
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0].value(QStringLiteral("montant")).toDouble(), 1.5);
  // The form was saved without choosing a receiver, and the entry went to the firm's admin.
  EXPECT_EQ(r[1].value(QStringLiteral("caissier_iu")).toString(), QStringLiteral("awa@exemple.cd"));
  // Saving starts a new load, hence the wait on both conditions. The one balance is the cashier's
  // own, 1.5 below zero since she had received nothing; the admin's entry is not shown to her.
  ASSERT_TRUE(attendreQue([&] { return p->charge() && p->soldes().size() == 1; }));
  p->_openReportConfig();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("rapportSolde")) != nullptr; }));
  // A cashier reports on herself, so the sheet does not offer a choice of cashier.
  EXPECT_EQ(feuille(QStringLiteral("rapportSolde"))->findChild<QComboBox*>(QStringLiteral("caissier")),
            nullptr);
  feuille(QStringLiteral("rapportSolde"))->findChild<QPushButton*>(QStringLiteral("enregistrer"))->click();
  // The report is produced after the click returns; its bytes are empty until then.
  ASSERT_TRUE(attendreQue([&] { return !p->dernierRapport().isEmpty(); }));
  if (pdftotextDisponible()) {
    const QString texte = texteDuPdf(p->dernierRapport()).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("Portee : Gombe")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Caissier : Bea")));
  }
}

// Takes the admin through the forms one after the other on a single page. The steps build on each
// other: the first opening balance is what the handing out draws on, and the number of treasury
// accounts changes what the opening form asks.
TEST_F(SoldeCaisseLocalTest, AdminFormsOfferTheirSourcesAndReport) {
  // Set before the page is opened and kept for the whole test, so both the till and the treasury
  // account have to hold what is taken from them.
  pref("solde_conditionne_sortie", QStringLiteral("oui"));
  auto* p = ouvrir();
  ASSERT_NE(p, nullptr);
  // Alone in the firm but for Bea: a firm of one user has nobody to hand out to.
  base().execute(QStringLiteral("DELETE FROM login WHERE email = 'bea@exemple.cd'"));
  p->_openDispatchForm();
  // With no one to receive, the page answers with a message in place of a form that could not be
  // filled.
  ASSERT_TRUE(
      attendreQue([&] { return BarreMessage::dernier() == QStringLiteral("Aucun utilisateur à doter"); }));
  base().execute(
      QStringLiteral("INSERT INTO login (nom, role, email, idm, idsuc) VALUES ('Bea', 'User', "
                     "'bea@exemple.cd', 'M1', 'S1')"));

  p->_openInitialForm();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("formulaire_initial")) != nullptr; }));
  // There is no treasury account yet, so the form invites the user to create one but does not
  // insist: the 500 below are saved without a source.
  EXPECT_NE(
      feuille(QStringLiteral("formulaire_initial"))->findChild<QWidget*>(QStringLiteral("inviteCompteTreso")),
      nullptr);
  capturer(QStringLiteral("formulaire_initial"));
  EXPECT_EQ(enregistrer(QStringLiteral("formulaire_initial"), QStringLiteral("500")),
            QStringLiteral("Solde initial enregistré"));

  compte("Coffre", 100);
  attendre(p->_load());
  // One account only: it is the source from the start.
  p->_openInitialForm();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("formulaire_initial")) != nullptr; }));
  // The account was funded in USD. The form does not start on that currency, as the refusal below
  // shows: it counts 500 available and not 505.
  feuille(QStringLiteral("formulaire_initial"))
      ->findChild<QComboBox*>(QStringLiteral("devise"))
      ->setCurrentText(QStringLiteral("USD"));
  EXPECT_EQ(enregistrer(QStringLiteral("formulaire_initial"), QStringLiteral("5")),
            QStringLiteral("Solde initial enregistré"));
  // Two opening balances exist by now. The highest id is the one just saved, whose label names the
  // account although no one had chosen it.
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral(
                    "SELECT libelle FROM caisse_change WHERE type = 'INITIAL' ORDER BY id DESC"))
                .value(0)
                .value(QStringLiteral("libelle"))
                .toString(),
            QStringLiteral("Solde initial - provenance : Coffre"));
  // The save started a reload. It has to be over before the accounts change again, or it could end
  // after them with the earlier list.
  ASSERT_TRUE(attendreQue([&] { return p->charge(); }));
  // A second account, even without funds, ends the automatic choice: the page does not guess which
  // of the two the money came from.
  compte("Banque B", 0);
  attendre(p->_load());
  p->_openInitialForm();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("formulaire_initial")) != nullptr; }));
  EXPECT_EQ(enregistrer(QStringLiteral("formulaire_initial"), QStringLiteral("5")),
            QStringLiteral("Choisissez le compte de trésorerie de provenance"));
  // The refusal left the sheet open, so it is closed by hand before the next form.
  feuille(QStringLiteral("formulaire_initial"))->close();
  epuiserEvenements();

  p->_openDispatchForm();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("formulaire_dotation")) != nullptr; }));
  capturer(QStringLiteral("formulaire_dotation"));
  // 600 is more than the 500 of the first opening balance, and the form stays open for a smaller
  // amount. Handing out 200 then passes.
  EXPECT_EQ(enregistrer(QStringLiteral("formulaire_dotation"), QStringLiteral("600")),
            QStringLiteral("Fonds insuffisants (disponible : 500)"));
  EXPECT_EQ(enregistrer(QStringLiteral("formulaire_dotation"), QStringLiteral("200")),
            QStringLiteral("Dotation effectuée"));

  // The two bank forms are opened, captured and closed without being saved, so they add nothing to
  // the history counted at the end.
  for (bool retrait : {true, false}) {
    p->_openMouvementBanque(retrait);
    const QString nom = retrait ? QStringLiteral("formulaire_retrait") : QStringLiteral("formulaire_depot");
    ASSERT_TRUE(attendreQue([&] { return feuille(nom) != nullptr; }));
    capturer(nom);
    feuille(nom)->close();
    epuiserEvenements();
  }
  p->_openCapitalForm();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("formulaire_capital")) != nullptr; }));
  capturer(QStringLiteral("formulaire_capital"));
  EXPECT_EQ(enregistrer(QStringLiteral("formulaire_capital"), QStringLiteral("10000")),
            QStringLiteral("Capital enregistré"));
  p->_openBanqueMenu();
  epuiserEvenements();
  capturer(QStringLiteral("menu_banque"));
  feuille(QStringLiteral("menuBanqueFeuille"))->close();
  epuiserEvenements();

  p->_openReportConfig();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("rapportSolde")) != nullptr; }));
  capturer(QStringLiteral("rapport"));
  QDialog* d = feuille(QStringLiteral("rapportSolde"));
  d->findChild<QPushButton*>(QStringLiteral("enregistrer"))->click();
  ASSERT_TRUE(attendreQue([&] { return !p->dernierRapport().isEmpty(); }));
  // The sheet closes by itself once the report is made, without a second click.
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("rapportSolde")) == nullptr; }));
  // Gives the path of the written file, which the message bar repeats so that the user can find
  // it.
  const QString enregistre = p->enregistrerPdf(p->dernierRapport());
  EXPECT_TRUE(QFile::exists(enregistre));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Enregistré : ") + enregistre);
  if (pdftotextDisponible()) {
    const QString texte = texteDuPdf(p->dernierRapport()).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("Portee : Toutes les succursales")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Caissier : Tous")));
  }

  // Closes what is still open, so that the last capture shows the history alone.
  for (auto* ouvert : _fenetre->findChildren<QDialog*>())
    if (ouvert->isVisible()) ouvert->close();
  epuiserEvenements();
  p->_showHistorySheet();
  QDialog* h = feuille(QStringLiteral("historiqueSoldes"));
  ASSERT_NE(h, nullptr);
  // Two opening balances and the handing out of 200, seen from its author. The 10 000 of capital
  // belong to the bank and are not part of this list.
  ASSERT_TRUE(attendreQue([&] { return h->property("lignes").toInt() == 3; }));
  epuiserEvenements();
  capturer(QStringLiteral("historique_soldes"));
}

// The same firm on a device that works online only, against the stand-in server.
// The treasury page from the menu reloads the page once it has closed; from a form without an account,
// the form goes and the accounts are read again; a window closing with it open takes the page along
// and nothing of it runs after.
TEST_F(SoldeCaisseLocalTest, TreasuryPageClosingReloadsOnceAndAClosingWindowEndsIt) {
  auto* p = ouvrir();
  ASSERT_NE(p, nullptr);
  // Counts the loads of the page. Its differences show whether closing the treasury caused one
  // load, none or several.
  const int avant = p->chargements();
  p->ouvrirEntree(QStringLiteral("Trésorerie"));
  epuiserEvenements();
  ASSERT_NE(_fenetre->courant(), p);
  // Opening the treasury on top must not reload the page underneath.
  EXPECT_EQ(p->chargements(), avant);
  _fenetre->back();
  // A page that was closed is deleted later, and processing ordinary events does not deliver that
  // deletion. It is sent here by hand so that what hangs on the page's end happens now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([&] { return p->chargements() > avant && p->charge(); }));
  epuiserEvenements();
  // The events were drained just before: a second reload would have been counted by this point.
  EXPECT_EQ(p->chargements(), avant + 1);

  p->_openInitialForm();
  ASSERT_TRUE(attendreQue([&] { return feuille(QStringLiteral("formulaire_initial")) != nullptr; }));
  // A guarded pointer, because the form may be deleted while the treasury is open; a plain one
  // could then point to freed memory.
  QPointer<QDialog> formulaire = feuille(QStringLiteral("formulaire_initial"));
  auto* invite = formulaire->findChild<QWidget*>(QStringLiteral("inviteCompteTreso"));
  ASSERT_NE(invite, nullptr);
  // The invitation answers to the keyboard as well as to the mouse.
  QTest::keyClick(invite, Qt::Key_Return);
  epuiserEvenements();
  ASSERT_NE(_fenetre->courant(), p);
  compte("Coffre", 0);
  // The account was created behind the page's back, so its list is still empty until the treasury
  // closes.
  EXPECT_TRUE(p->comptesTreso().isEmpty());
  _fenetre->back();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([&] { return p->comptesTreso().size() == 1; }));
  EXPECT_TRUE(formulaire.isNull() || !formulaire->isVisible());
  // Coming from the form, the accounts alone are read again; the balances are not, so the count
  // has not moved since the first part.
  EXPECT_EQ(p->chargements(), avant + 1);

  p->ouvrirEntree(QStringLiteral("Trésorerie"));
  epuiserEvenements();
  // Becomes null when the page is destroyed, which proves that the window took it along.
  QPointer<SoldeCaisseChangePage> page(p);
  // Starts recording before the window goes, as the messages of interest would be written during
  // the destruction or by the events that follow.
  CaptureJournal journal;
  _fenetre.reset();
  epuiserEvenements();
  EXPECT_TRUE(page.isNull());
  EXPECT_FALSE(journal.contient(QStringLiteral("❌"))) << journal.lignes().join('\n').toStdString();
}

// The same firm with internet_only set, so the services talk to the test server in place of the
// local ledger. One test turns that setting off again to use the local rows for an exchange with
// the server.
class SoldeCaisseEnLigneTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // An ASSERT that fails in the base class leaves that function alone and not this one. Without
    // the check, the setup would go on with no server behind it.
    if (HasFatalFailure()) return;
    for (const auto& [cle, valeur] : {std::pair{"idm", "M1"},
                                      {"idsuc", "S1"},
                                      {"email", "awa@exemple.cd"},
                                      {"nom", "Awa"},
                                      {"role", "Admin"},
                                      {"internet_only", "oui"}})
      PreferencesStore::instance().setString(QString::fromLatin1(cle), QString::fromUtf8(valeur));
    ouvrirBasePrete();
  }
  void TearDown() override {
    SoldeCaisseChange::setPanneInitial(false);
    TestServeurEssai::TearDown();
  }
  // Fixes the answer of the till's address, whatever the action asked for. The status defaults to
  // 200, since an application error also arrives as a normal HTTP answer.
  void repondre(const QByteArray& corps, int statut = 200) {
    serveurEssai().setComportement(CaisseChangeService::kChemin,
                                   ComportementEssai{0, statut, corps, "application/json", 1});
  }
  // The till's operations share one address and differ by the field "action", so the received
  // requests are sorted out by it. They stay in the order of arrival.
  QList<RequeteHttp> requetes(const char* action) {
    QList<RequeteHttp> r;
    for (const RequeteHttp& q : serveurEssai().requetesRecues(CaisseChangeService::kChemin))
      if (q.champ(QStringLiteral("action")) == QLatin1String(action)) r << q;
    return r;
  }
};

TEST_F(SoldeCaisseEnLigneTest, FormAnswersInsufficientRefusedAndUnreadable) {
  const ContexteSoldeCaisse ctx = ContexteSoldeCaisse::lire();
  const Row bea{{QStringLiteral("email"), QStringLiteral("bea@exemple.cd")},
                {QStringLiteral("nom"), QStringLiteral("Bea")}};
  // Each call sends a new request, so the same operation can be tried against one prepared answer
  // after another.
  const auto dotation = [&] {
    return SoldeCaisseChange::enregistrerDotation(ctx, QStringLiteral("2024-03-20"), QStringLiteral("USD"),
                                                  QStringLiteral("S1"), bea, 1000);
  };
  // The balance comes as text, "250.5", and must still be read as a number: the message shows it
  // as 250,50. It is the same exception as in local mode, so the forms need no second case.
  repondre(R"({"status":"insufficient","solde":"250.5"})");
  try {
    attendre(dotation());
    ADD_FAILURE();
  } catch (const FondsInsuffisantsCaisse& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Fonds insuffisants (disponible : 250,50)"));
  }
  const struct {
    QByteArray corps;
    int statut;
    // Only the beginning is compared: the rest of the message quotes the answer or gives advice
    // already checked above.
    const char* debut;
  } cas[] = {{R"({"status":"error"})", 200, "Erreur serveur"},
             {"{}", 500, "Serveur indisponible (HTTP 500)"},
             {"<html>panne</html>", 200, "Réponse non-JSON du serveur"}};
  for (const auto& c : cas) {
    // Prepared again for each case, just before the request it is meant for.
    repondre(c.corps, c.statut);
    try {
      attendre(dotation());
      ADD_FAILURE() << c.debut;
    } catch (const ErreurMeruva& e) {
      EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.debut))) << e.message().toStdString();
    }
  }
  const QList<RequeteHttp> envois = requetes("dispatch");
  ASSERT_FALSE(envois.isEmpty());
  // The funds rule is not set in this fixture, and the request says so with 0. The server's
  // "insufficient" was reported all the same.
  EXPECT_EQ(envois.first().champ(QStringLiteral("check_funds")), QStringLiteral("0"));
  // A whole amount travels with one decimal, as 1000.0.
  EXPECT_EQ(envois.first().champ(QStringLiteral("montant")), QStringLiteral("1000.0"));
}

// Here the treasury exit and the till row are separate operations on a server, without a local
// transaction to undo them together. A failure between them must therefore leave the account as it
// was.
TEST_F(SoldeCaisseEnLigneTest, AFailedOpeningBalanceGivesTheTreasuryItsMoneyBack) {
  const QString coffre = attendre(TresorerieService::enregistrerCompte(
      {}, QStringLiteral("Coffre"), {}, QStringLiteral("coffre"), {}, {}, {}, {}, {}, {}));
  attendre(TresorerieService::apport(coffre, QStringLiteral("2024-03-01"), QStringLiteral("USD"), {}, 100));
  SoldeCaisseChange::setPanneInitial(true);
  EXPECT_THROW(attendre(SoldeCaisseChange::enregistrerInitial(
                   ContexteSoldeCaisse::lire(), coffre, QStringLiteral("Coffre"),
                   QStringLiteral("2024-03-20"), QStringLiteral("USD"), QStringLiteral("S1"), 60)),
               ErreurMeruva);
  // The full 100 again: the 60 were not lost on the way to a till row that does not exist.
  EXPECT_EQ(attendre(TresorerieService::soldesCompte(coffre)).value(QStringLiteral("USD")), 100);
  SoldeCaisseChange::setPanneInitial(false);
  attendre(SoldeCaisseChange::enregistrerInitial(ContexteSoldeCaisse::lire(), coffre,
                                                 QStringLiteral("Coffre"), QStringLiteral("2024-03-20"),
                                                 QStringLiteral("USD"), QStringLiteral("S1"), 60));
  // The same operation without the failure: 100 - 60 = 40 in the account, and the 60 are found in
  // the till below.
  EXPECT_EQ(attendre(TresorerieService::soldesCompte(coffre)).value(QStringLiteral("USD")), 40);
  const Rows soldes = attendre(SoldeCaisseChange::chargerSoldes(ContexteSoldeCaisse::lire()));
  ASSERT_EQ(soldes.size(), 1);
  EXPECT_EQ(soldes[0].value(QStringLiteral("solde")).toDouble(), 60);
}

TEST_F(SoldeCaisseEnLigneTest, HistoryWithoutPeriodSendsNoDatesAndLevelsComeFromTheServer) {
  const ContexteSoldeCaisse ctx = ContexteSoldeCaisse::lire();
  attendre(SoldeCaisseChange::chargerHistorique(ctx, {}, {}, QStringLiteral("  ")));
  // A holder's history is a request of the same kind, told apart by the field "tous". Its search
  // text is sent as given, with the spaces around it.
  attendre(SoldeCaisseChange::mouvementsDetenteur(ctx, BornesPeriode::aucune, QStringLiteral("x"), {},
                                                  QStringLiteral(" a ")));
  const QList<RequeteHttp> h = requetes("get_history");
  ASSERT_EQ(h.size(), 2);
  EXPECT_EQ(h[0].champ(QStringLiteral("search")), QString());
  // The second argument is what champ() gives when the field was not sent. It separates a field
  // left out from one sent empty, which a plain empty result could not.
  EXPECT_EQ(h[0].champ(QStringLiteral("date_debut"), QStringLiteral("absent")), QStringLiteral("absent"));
  EXPECT_EQ(h[0].champ(QStringLiteral("tous"), QStringLiteral("absent")), QStringLiteral("absent"));
  EXPECT_EQ(h[1].champ(QStringLiteral("tous")), QStringLiteral("1"));
  EXPECT_EQ(h[1].champ(QStringLiteral("search")), QStringLiteral(" a "));

  // Mixes the shapes an answer can take: amounts as text and as numbers, holders as an object or
  // as an empty list, which is how PHP writes an empty array, and a branch that is a mere number.
  repondre(R"({"status":"success","banque":{"USD":"0","FC":12},"agences":{"S1":{"total":{"USD":5},)"
           R"("detenteurs":{"z@x":{"nom":"zoe","soldes":{"USD":2}},"a@x":{"nom":"Ali","soldes":{"USD":3}}}},)"
           R"("S2":{"total":{},"detenteurs":[]}, "S3":4}})");
  const NiveauxCaisse n = attendre(SoldeCaisseChange::chargerNiveaux(ctx, {}));
  // The zero in USD is dropped, so FC is the one currency left for the bank.
  EXPECT_EQ(n.banque, (QMap<QString, double>{{QStringLiteral("FC"), 12}}));
  // The answer has no field for the capital, and it still counts as recorded here.
  EXPECT_TRUE(n.capital);
  // S1 alone has a total. S2 has none and S3 is not an object, so neither is listed, and the odd
  // value does not spoil the rest.
  ASSERT_EQ(n.agences.size(), 1);
  ASSERT_EQ(n.detenteurs.value(QStringLiteral("S1")).size(), 2);
  // The holder named Ali comes before zoe although the answer gives them the other way round.
  EXPECT_EQ(n.detenteurs.value(QStringLiteral("S1"))[0].nom, QStringLiteral("Ali"));
  // S2 has an entry with no holders, which a lookup can tell from a branch the answer did not
  // describe.
  EXPECT_TRUE(n.detenteurs.contains(QStringLiteral("S2")));
}

TEST_F(SoldeCaisseEnLigneTest, ExportSendsBatchesOf400AndSumsTextCounts) {
  // An export starts from the local ledger, so the device is no longer online only for this test.
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  DatabaseService::instance().transaction([](Executor& ex) {
    // Even numbers are deleted rows and odd ones live, so E1 is live. Both kinds are sent, as the
    // batches below add up to 1000: the deletions have to reach the server too.
    for (int i = 0; i < 1000; ++i)
      semis(ex).insert(QStringLiteral("caisse_change"),
                       {{QStringLiteral("iu"), QStringLiteral("E%1").arg(i)},
                        {QStringLiteral("idm"), QStringLiteral("M1")},
                        {QStringLiteral("date_operation"), QStringLiteral("2024-03-05")},
                        {QStringLiteral("status"), i % 2 ? "0" : "1"}});
  });
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // Giving nothing back leaves the request to the server's ordinary handling, so just the export
    // is answered here.
    if (r.champ(QStringLiteral("action")) != QLatin1String("sync_export")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                         {QStringLiteral("inserted"), QStringLiteral("12")}});
  });
  const ContexteSoldeCaisse ctx = ContexteSoldeCaisse::lire();
  // No row falls in April. The result is empty, which differs from a count of zero, and nothing is
  // sent: the three requests counted below all come from March.
  EXPECT_FALSE(
      attendre(SoldeCaisseChange::exporter(ctx, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"))));
  const auto b =
      attendre(SoldeCaisseChange::exporter(ctx, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")));
  ASSERT_TRUE(b);
  // Three batches answered with "12" make 36. The counts arrive as text and have to be added as
  // numbers, not joined or read as zero.
  EXPECT_EQ(b->ajouts, 36);
  // The answers do not mention updates, which counts as zero.
  EXPECT_EQ(b->misesAJour, 0);
  const QList<RequeteHttp> lots = requetes("sync_export");
  ASSERT_EQ(lots.size(), 3);
  QList<qsizetype> tailles;
  for (const RequeteHttp& r : lots)
    tailles << QJsonDocument::fromJson(r.champ(QStringLiteral("operations")).toUtf8()).array().size();
  // 1000 rows in batches of 400 leave 200 for the last one, which is sent although it is not full.
  EXPECT_EQ(tailles, (QList<qsizetype>{400, 400, 200}));

  // The stand-in's own import brings a row whose iu is known with its status.
  serveurEssai().effacerComportements();
  // Posted directly and not through exporter(), which would send the local status: the server must
  // hold E1 as deleted while this device still has it live.
  const ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
      CaisseChangeService::kChemin,
      {{QStringLiteral("action"), QStringLiteral("sync_export")},
       {QStringLiteral("idm"), QStringLiteral("M1")},
       {QStringLiteral("operations"),
        QStringLiteral(
            R"([{"iu":"E1","idm":"M1","date_operation":"2024-03-05","status":"1","montant":3}])")}},
      20000));
  ASSERT_EQ(r.statutHttp, 200);
  const BilanTransfertCaisse imp =
      attendre(SoldeCaisseChange::importer(ctx, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")));
  // The other 999 local rows are unknown to the server and stay as they are; E1 alone is updated,
  // and its status goes from '0' to '1'.
  EXPECT_EQ(imp.misesAJour, 1);
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT status FROM caisse_change WHERE iu = 'E1'"))
                .value(0)
                .value(QStringLiteral("status"))
                .toString(),
            QStringLiteral("1"));
}

TEST_F(SoldeCaisseEnLigneTest, AFailedBalanceReadOffersToCopyTheError) {
  serveurEssai().setComportement(CaisseChangeService::kChemin,
                                 ComportementEssai{0, 500, "{}", "application/json", 1});
  // This fixture keeps no window of its own. As a local variable it is destroyed at the end of the
  // test, before TearDown.
  Navigateur fenetre;
  fenetre.resize(760, 700);
  raccorderChange();
  auto* p = qobject_cast<SoldeCaisseChangePage*>(fenetre.push(QStringLiteral("SoldeCaisseChangePage")));
  ASSERT_NE(p, nullptr);
  fenetre.show();
  // charge() also becomes true when the reading failed, otherwise the page would look busy for
  // good.
  ASSERT_TRUE(attendreQue([&] { return p->charge(); }));
  const QString erreur =
      QStringLiteral("Serveur indisponible (HTTP 500). Vérifiez que api_caisse_change.php est bien déployé.");
  // The bar puts the context in front of the error, while the clipboard below receives the error
  // by itself.
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Erreur de chargement des soldes: ") + erreur);
  auto* copier = fenetre.findChild<QPushButton*>(QStringLiteral("copierErreur"));
  ASSERT_NE(copier, nullptr);
  copier->click();
  EXPECT_EQ(QApplication::clipboard()->text(), erreur);
  // A failed reading leaves the list empty and does not invent balances of zero.
  EXPECT_TRUE(p->soldes().isEmpty());
  // The levels are read behind the balances: the test ends once they are in, not with a request
  // still under way when the stand-in stops.
  EXPECT_TRUE(attendreQue([&] { return !requetes("get_niveaux").isEmpty(); }));
  EXPECT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
}

}  // namespace

}  // namespace testSoldeCaisseChange
