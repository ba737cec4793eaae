/*
 * Drives the treasury accounts page as a user would: accounts and movements are prepared through
 * TresorerieService, the page is opened, buttons are clicked, and the outcome is read from labels,
 * the message bar and the movement table. Widgets are found by object name, so those names are
 * part of what the tests depend on. Sheets are picked up through feuille() after the click or task
 * that opens them, and results that arrive later are polled with attendreQue. Data or preferences
 * changed behind an open page are checked after a new _load().
 */
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "page_fixture.h"
#include "tresorerie/elements_tresorerie.h"
#include "tresorerie/tresorerie_comptes_page.h"

namespace {

using TS = TresorerieService;

class TresoPage : public TresoPageTest {
 protected:
  // Returns the identifier of the new account, which is also the key to its card. An already open
  // page does not learn of the account from this call.
  static QString compteAvec(const QString& nom, const QString& genre, const QString& devises = {}) {
    return attendre(TS::enregistrerCompte({}, nom, {}, genre, {}, {}, devises, {}, {}, {}));
  }
  // Keeps the menu order, so a comparison catches a missing, an extra and a moved entry alike.
  static QStringList entrees(QToolButton* b) {
    QStringList l;
    for (QAction* a : b->menu()->actions()) l << a->text();
    return l;
  }
  // Null when the account has no card, which the tests use to check that it is gone.
  static QWidget* carte(TresorerieComptesPage* p, const QString& iu) {
    return p->findChild<QWidget*>(QStringLiteral("compte_") + iu);
  }
  // Callers assert the result before using it, since a sheet that fails to open must end the test
  // rather than crash it.
  static QDialog* feuille() { return attendreDialogue(QStringLiteral("feuilleTresorerie")); }
  // Fields are looked up by exact object name, spaces and brackets included, as in "Motif
  // (facultatif)".
  static void saisir(QDialog* f, const QString& champ, const QString& texte) {
    f->findChild<QLineEdit*>(champ)->setText(texte);
  }
};

// Takes one page through several states: no account, one account seen by a plain user, no account
// again, then online. The order matters, because the role set midway stays in force to the end.
TEST_F(TresoPage, EtatsVidesEtDroitsSelonLeRole) {
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("enteteComptes"))->text(),
            QStringLiteral("Aucun compte enregistré"));
  EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("texteVide"))
                  ->text()
                  .startsWith(QStringLiteral("Commencez par")));
  EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("aucunSolde")));
  EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("nouveauCompte"))->isVisible());
  capturer(page, QStringLiteral("page_vide"));
  // Without an account the button answers with a message. The transfer has its own wording, as it
  // needs two accounts, and neither click may open a sheet.
  page->findChild<QPushButton*>(QStringLiteral("apport"))->click();
  EXPECT_TRUE(
      attendreQue([] { return message() == QStringLiteral("Créez d'abord un compte de trésorerie"); }));
  page->findChild<QPushButton*>(QStringLiteral("transfert"))->click();
  EXPECT_TRUE(attendreQue(
      [] { return message() == QStringLiteral("Il faut au moins deux comptes pour faire un transfert"); }));
  EXPECT_FALSE(dialogue(QStringLiteral("feuilleTresorerie")));
  EXPECT_EQ(entrees(page->findChild<QToolButton*>(QStringLiteral("menuTresorerie"))),
            (QStringList{"Historique des mouvements", "Rapport par compte", "Importer les données",
                         "Exporter les données"}));

  const QString coffre = compteAvec(QStringLiteral("Coffre"), QStringLiteral("Coffre"));
  // Changed while the page is open; the _load() that follows must read the role again.
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  attendre(page->_load());
  // For this role the money buttons are missing from the widget tree once the load is done,
  // whereas the new account button still exists and is merely hidden. Hence a null test here and
  // isVisible() further down.
  for (const char* absent : {"apport", "retrait", "transfert"})
    EXPECT_FALSE(page->findChild<QPushButton*>(QString::fromLatin1(absent))) << absent;
  EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("rapport")));
  EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("nouveauCompte"))->isVisible());
  // The card menu is reduced to the two entries that only read.
  EXPECT_EQ(entrees(carte(page, coffre)->findChild<QToolButton*>(QStringLiteral("menuCompte"))),
            (QStringList{"Ses mouvements", "Son rapport PDF"}));

  // Empties the table directly to reach the empty state under the User role, whose text gives no
  // invitation to create an account.
  base().rawUpdate(QStringLiteral("DELETE FROM comptes_tresorerie"));
  attendre(page->_load());
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("texteVide"))->text(),
            QStringLiteral("Aucun compte de trésorerie n'a encore été créé."));
  // The role is still User, so the menu expected here is that of a plain user online.
  enLigne(true);
  attendre(page->_load());
  EXPECT_EQ(entrees(page->findChild<QToolButton*>(QStringLiteral("menuTresorerie"))),
            (QStringList{"Historique des mouvements", "Rapport par compte"}));
}

// Four accounts cover the display cases: a plain balance, a negative one beside a positive one,
// movements that cancel out, and a removed account that still holds money.
TEST_F(TresoPage, CartesSoldesEtTotaux) {
  const QString banque =
      compteAvec(QStringLiteral("Rawbank"), QStringLiteral("banque"), QStringLiteral("usd, fc"));
  const QString mobile = compteAvec(QStringLiteral("Flottant Airtel"), QStringLiteral("Mobile money"));
  const QString vide = compteAvec(QStringLiteral("Caisse"), QStringLiteral("Caisse centrale"));
  const QString ancien = compteAvec(QStringLiteral("Ancien coffre"), QStringLiteral("Coffre"));
  attendre(TS::apport(banque, "2024-03-01", "USD", {}, 1500));
  attendre(TS::apport(mobile, "2024-03-01", "FC", {}, 200000));
  attendre(TS::retrait(mobile, false, "2024-03-02", "USD", {}, 40));
  attendre(TS::apport(vide, "2024-03-01", "FC", {}, 10));
  attendre(TS::retrait(vide, false, "2024-03-01", "FC", {}, 10));
  attendre(TS::apport(ancien, "2024-03-01", "USD", {}, 25));
  // A removed account's balance still counts in the total.
  base().rawUpdate(QStringLiteral("UPDATE comptes_tresorerie SET status = '1' WHERE iu = ?"), {ancien});

  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  // Four accounts exist, but the heading counts the three that have a card.
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("enteteComptes"))->text(),
            QStringLiteral("Mes comptes (3)"));
  EXPECT_FALSE(carte(page, ancien));
  // 1500 - 40 + 25 = 1485, the 25 coming from the account without a card. Thousands are separated
  // by a narrow no-break space and the currency by a no-break space; whole amounts show no
  // decimals.
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("total_USD"))->text(),
            QStringLiteral("1\u202F485\u00a0USD"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("total_FC"))->text(),
            QStringLiteral("200\u202F000\u00a0FC"));
  // static_cast checks nothing at run time, so labels named solde_ plus a currency have to remain
  // BadgeMontant objects.
  auto* negatif =
      static_cast<elementsTreso::BadgeMontant*>(carte(page, mobile)->findChild<QLabel*>("solde_USD"));
  EXPECT_EQ(negatif->text(), QStringLiteral("-40\u00a0USD"));
  EXPECT_TRUE(negatif->negatif());
  EXPECT_FALSE(static_cast<elementsTreso::BadgeMontant*>(carte(page, mobile)->findChild<QLabel*>("solde_FC"))
                   ->negatif());
  // 10 in and 10 out leave zero, and the card then carries a dedicated label.
  EXPECT_TRUE(carte(page, vide)->findChild<QLabel*>(QStringLiteral("soldeNul")));
  EXPECT_EQ(carte(page, banque)->findChild<QLabel*>(QStringLiteral("detailCompte"))->text(),
            QStringLiteral("banque"));
  // The first account was saved as "banque" in lower case and still gets the bank icon, so the
  // choice of icon ignores case here. A kind without an icon of its own falls back to the last one
  // tested below.
  const std::pair<QString, QString> genres[] = {{banque, "🏦"}, {mobile, "📱"}, {vide, "🧾"}};
  for (const auto& [iu, icone] : genres)
    EXPECT_EQ(carte(page, iu)->findChild<elementsTreso::PastilleGenre*>()->icone(), icone);
  EXPECT_EQ(elementsTreso::PastilleGenre(QStringLiteral("Autre"), nullptr).icone(), QStringLiteral("🐷"));
  // "usd, fc" comes back split, trimmed and in capitals.
  EXPECT_EQ(page->_devisesDuCompte(*attendre(TS::compte(banque))), (QStringList{"USD", "FC"}));
  capturer(page, QStringLiteral("page"));

  // Editing the lower-case "banque" starts on "Autre" and offers the account's currencies as chips.
  lancerTache(page->_formulaireCompte(*attendre(TS::compte(banque))), QStringLiteral("test"));
  // The form was started as a background task, because it finishes only once the sheet has been
  // filled in by the steps below.
  QDialog* f = feuille();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("Nature du compte"))->currentText(),
            QStringLiteral("Autre"));
  EXPECT_TRUE(f->findChild<QPushButton*>(QStringLiteral("puce_USD"))->isChecked());
  // The chip starts checked, so this click takes USD away and leaves FC as the one currency to be
  // saved.
  f->findChild<QPushButton*>(QStringLiteral("puce_USD"))->click();
  capturer(f, QStringLiteral("formulaire_compte"));
  cliquer(f, QStringLiteral("enregistrer"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Compte modifié"); }));
  const Row r = *attendre(TS::compte(banque));
  // Unlike the icon, the list does not recognise "banque". Saving without touching it therefore
  // replaces the stored kind with "Autre".
  EXPECT_EQ(r.value(QStringLiteral("genre")), QStringLiteral("Autre"));
  EXPECT_EQ(r.value(QStringLiteral("devises")), QStringLiteral("FC"));
}

TEST_F(TresoPage, ApportLuAvecUneVirguleEtMontantsRefuses) {
  const QString coffre = compteAvec(QStringLiteral("Coffre"), QStringLiteral("Coffre"), QStringLiteral("FC"));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  page->findChild<QPushButton*>(QStringLiteral("apport"))->click();
  QDialog* f = feuille();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(), QStringLiteral("Apport de fonds"));
  // FC is the account's one currency, so the sheet shows the balance in it even before any
  // movement exists.
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("aideSolde"))->text(),
            QStringLiteral("Solde actuel : 0\u00a0FC"));
  capturer(f, QStringLiteral("formulaire_apport"));
  // Each refused entry has its own reason. "0,001" is above zero and is turned down for its three
  // decimals, not for its size.
  for (const auto& [refuse, raison] : {std::pair{"", "Montant : montant requis."},
                                       std::pair{"abc", "Montant : « abc » n'est pas un nombre."},
                                       std::pair{"-5", "Montant : un montant ne peut pas être négatif."},
                                       std::pair{"0", "Montant : le montant doit dépasser zéro."},
                                       std::pair{"0,001", "Montant : deux décimales au plus."}}) {
    SCOPED_TRACE(refuse);
    // Resets the bar so that the message awaited below can only come from this click.
    BarreMessage::montrer(page, QStringLiteral("-"));
    saisir(f, QStringLiteral("Montant"), QString::fromUtf8(refuse));
    cliquer(f, QStringLiteral("enregistrer"));
    EXPECT_TRUE(attendreQue([r = QString::fromUtf8("Montant invalide — ") + QString::fromUtf8(raison)] {
      return message() == r;
    })) << message().toStdString();
    // The sheet must stay open after a refusal: the same one serves for the next entry and for the
    // valid amount at the end.
    EXPECT_TRUE(f->isVisible());
  }
  EXPECT_EQ(mouvements().size(), 0);
  // Groups of thousands read as on every other form.
  saisir(f, QStringLiteral("Montant"), QStringLiteral("1 000,50"));
  saisir(f, QStringLiteral("Motif (facultatif)"), QStringLiteral("  Fonds de caisse "));
  cliquer(f, QStringLiteral("enregistrer"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Apport enregistré"); }));
  ASSERT_EQ(mouvements().size(), 1);
  // "1 000,50" is read as 1000.5: the space groups thousands and the comma marks the decimals.
  EXPECT_EQ(mouvements().first().value(QStringLiteral("montant")).toDouble(), 1000.5);
  EXPECT_EQ(mouvements().first().value(QStringLiteral("libelle")), QStringLiteral("Fonds de caisse"));
  // No date is typed, so this is the sheet's default day and depends on the date the test
  // environment runs under.
  EXPECT_EQ(mouvements().first().value(QStringLiteral("date_operation")), QStringLiteral("2024-03-20"));
  // The page refreshes after the message appears. The card is looked up again at each attempt, and
  // tested for null first, because a refresh may replace it.
  EXPECT_TRUE(attendreQue(
      [&] { return carte(page, coffre) && carte(page, coffre)->findChild<QLabel*>("solde_FC"); }));
}

TEST_F(TresoPage, FondsInsuffisantsGardentLaFeuille) {
  // With this preference on, the withdrawal is checked against the balance; it is set before the
  // page opens.
  PreferencesStore::instance().setString(QStringLiteral("solde_conditionne_sortie"), QStringLiteral("oui"));
  const QString coffre = compteAvec(QStringLiteral("Coffre"), QStringLiteral("Coffre"), QStringLiteral("FC"));
  attendre(TS::apport(coffre, "2024-03-01", "FC", {}, 1250.5));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  page->findChild<QPushButton*>(QStringLiteral("retrait"))->click();
  QDialog* f = feuille();
  ASSERT_TRUE(f);
  // A fractional balance is written with two decimals, so 1250.5 becomes 1 250,50, while a zero
  // balance shows none.
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("aideSolde"))->text(),
            QStringLiteral("Solde actuel : 1\u202F250,50\u00a0FC"));
  saisir(f, QStringLiteral("Montant"), QStringLiteral("2000"));
  cliquer(f, QStringLiteral("enregistrer"));
  EXPECT_TRUE(attendreQue(
      [] { return message() == QStringLiteral("Fonds insuffisants : disponible 1\u202F250,50\u00a0FC"); }));
  EXPECT_TRUE(f->isVisible());
  // The button has to be usable again after the refusal, so that the amount can be corrected and
  // sent once more.
  EXPECT_TRUE(f->findChild<QPushButton*>(QStringLiteral("enregistrer"))->isEnabled());
  // The deposit made at the start is still the one movement.
  EXPECT_EQ(mouvements().size(), 1);
}

TEST_F(TresoPage, TransfertEntreComptesEtDevisesCommunes) {
  // The currency lists mix commas, semicolons and lower case on purpose. The first two accounts
  // share USD and FC, the last two share EUR, and the first and third share nothing.
  const QString a =
      compteAvec(QStringLiteral("A coffre"), QStringLiteral("Coffre"), QStringLiteral("usd, fc"));
  const QString b =
      compteAvec(QStringLiteral("B banque"), QStringLiteral("Banque"), QStringLiteral("FC;EUR;USD"));
  const QString c =
      compteAvec(QStringLiteral("C mobile"), QStringLiteral("Mobile money"), QStringLiteral("EUR"));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  // Without a common currency the result is not empty but USD and FC, which here is also the first
  // account's own list.
  EXPECT_EQ(page->_devisesCommunes(*attendre(TS::compte(a)), *attendre(TS::compte(c))),
            (QStringList{"USD", "FC"}));
  page->findChild<QPushButton*>(QStringLiteral("transfert"))->click();
  QDialog* f = feuille();
  ASSERT_TRUE(f);
  auto* source = f->findChild<QComboBox*>(QStringLiteral("source"));
  auto* dest = f->findChild<QComboBox*>(QStringLiteral("destination"));
  auto* devise = f->findChild<QComboBox*>(QStringLiteral("Devise"));
  const auto items = [](QComboBox* cb) {
    QStringList l;
    for (int i = 0; i < cb->count(); ++i) l << cb->itemText(i);
    return l;
  };
  EXPECT_EQ(dest->currentText(), QStringLiteral("B banque"));
  // The current source is left out of the destinations, so an index in this list does not match
  // the same index in the source list.
  EXPECT_EQ(items(dest), (QStringList{"B banque", "C mobile"}));
  EXPECT_EQ(items(devise), (QStringList{"USD", "FC"}));
  capturer(f, QStringLiteral("formulaire_transfert"));
  // The destination as source: the destination moves to another account.
  source->setCurrentIndex(1);
  EXPECT_EQ(dest->currentText(), QStringLiteral("A coffre"));
  // The order follows the source: "FC;EUR;USD" without EUR, which the new destination lacks, gives
  // FC then USD. With the accounts the other way round it was USD then FC.
  EXPECT_EQ(items(devise), (QStringList{"FC", "USD"}));
  // The destinations are now the first and third accounts, hence index 1. The currency list must
  // shrink at once to the single one these two share.
  dest->setCurrentIndex(1);  // C mobile: EUR only
  EXPECT_EQ(items(devise), (QStringList{"EUR"}));
  saisir(f, QStringLiteral("Montant"), QStringLiteral("7"));
  cliquer(f, QStringLiteral("enregistrer"));
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Transfert enregistré"); }));
  const Rows m = mouvements();
  // Two halves, the outgoing one first, both written with the accounts and currency chosen last
  // rather than those first shown.
  ASSERT_EQ(m.size(), 2);
  EXPECT_EQ(m.at(0).value(QStringLiteral("compte_iu")), b);
  EXPECT_EQ(m.at(1).value(QStringLiteral("compte_iu")), c);
  EXPECT_EQ(m.at(1).value(QStringLiteral("devise")), QStringLiteral("EUR"));
  Q_UNUSED(a);
}

TEST_F(TresoPage, RetraitDUnCompteConfirmeOuRefuse) {
  const QString coffre = compteAvec(QStringLiteral("Coffre"), QStringLiteral("Coffre"));
  attendre(TS::apport(coffre, "2024-03-01", "USD", {}, 5));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  // Started without waiting, since the task needs the answer given in the dialog on the next line.
  lancerTache(page->_confirmerSuppression(*attendre(TS::compte(coffre))), QStringLiteral("test"));
  ASSERT_TRUE(cliquer(attendreDialogue(QStringLiteral("confirmerRetrait")), QStringLiteral("oui")));
  // Confirming is not enough: with 5 USD left the removal is refused, and the message names the
  // amount to move first.
  EXPECT_TRUE(attendreQue([] {
    return message() ==
           QStringLiteral(
               "Ce compte porte encore un solde (5,00\u00a0USD). Transferez-le avant de le retirer.");
  }));
  // Brings the balance to exactly zero, after which the same confirmation goes through.
  attendre(TS::retrait(coffre, false, "2024-03-01", "USD", {}, 5));
  lancerTache(page->_confirmerSuppression(*attendre(TS::compte(coffre))), QStringLiteral("test"));
  ASSERT_TRUE(cliquer(attendreDialogue(QStringLiteral("confirmerRetrait")), QStringLiteral("oui")));
  // Message and card are awaited together, because the card may disappear a little after the
  // message is shown.
  EXPECT_TRUE(
      attendreQue([&] { return message() == QStringLiteral("Compte retiré") && !carte(page, coffre); }));
}

// The failure is put in place before the page opens, since opening it already loads the data. The
// HTML body must not surface as a parsing error: the message reports the HTTP status.
TEST_F(TresoPage, ChargementEnEchec) {
  enLigne(true);
  ComportementEssai panne;
  panne.statut = 500;
  panne.corps = "<html>panne</html>";
  serveurEssai().setComportement(kCheminTresoEssai, panne);
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  EXPECT_TRUE(page->comptes().isEmpty());
  EXPECT_TRUE(message().startsWith(QStringLiteral("Erreur de chargement : Serveur indisponible (HTTP 500)")));
  // Even without data the page offers its default currencies.
  EXPECT_EQ(page->devises(), (QStringList{"USD", "FC"}));
}

}  // namespace
