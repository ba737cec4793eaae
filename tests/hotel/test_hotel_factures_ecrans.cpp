/*
 * Drives the hotel invoice list, the invoice detail and the invoice PDF against rows put straight
 * into the test database. A typical test seeds stays or invoices, shows a screen, clicks widgets
 * found by object name, waits with attendreQue for the asynchronous load to end, then compares
 * label texts and table contents. Expected dates and file names rest on a test clock standing at
 * 2025-03-07 11:00. Ticket width, receipt font sizes and the share action live outside the
 * screens, so the order in which a test sets and resets them matters.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include "core/chemins.h"
#include "core/montants.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "hotel_fixture.h"
#include "impression/aide_pdf.h"
#include "impression/document_pdf.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "secteurs/hotel/facture_hotel_pdf.h"
#include "secteurs/hotel/hotel_facture_detail_screen.h"
#include "secteurs/hotel/hotel_factures_screen.h"
#include "secteurs/hotel/raccordement_hotel.h"
#include "support/page_pdf.h"
#include "support/partages_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/partage.h"

// The invoices screen and the invoice detail, with the real pages registered.
class HotelFacturesEcrans : public HotelDocuments {
 protected:
  // A fatal assertion in the base SetUp returns from that function alone, hence the check before
  // going on. raccorderHotel() must run before a test opens a page by name, as nav->push does for
  // the detail.
  void SetUp() override {
    HotelDocuments::SetUp();
    if (HasFatalFailure()) return;
    raccorderHotel();
  }
  // The ticket width is chosen for the whole process; without this reset, the 80 picked in the PDF
  // test could reach the tests that follow.
  void TearDown() override {
    LargeurTicket::choisir(std::nullopt);
    HotelDocuments::TearDown();
  }
  // Seeds an issued invoice of 100 FC with nothing paid on it: its balance equals its total, and
  // its single line carries the same 100 FC.
  static void facture(const QString& iu, const QString& numero, const QString& client, const Row& plus = {}) {
    Row r{{"iu", iu},
          {"numero", numero},
          {"client_nom", client},
          {"devise", "FC"},
          {"statut", "emise"},
          {"montant_total", 100.0},
          {"solde", 100.0},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"lignes_json", R"J([{"libelle":"Chambre 3 · 2 nuit(s)","montant":100.0,"devise":"FC"}])J"}};
    // Inserting under an existing key replaces the value, so what the caller passes wins over the
    // default: statut "annulee" takes the place of "emise".
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    semis().insert("hotel_factures", r);
  }
  // Seeds a closed stay of one night at 40 FC in room 7, so an invoice made from it comes to 40.00
  // before discount. An empty societe keeps the stay out of the company choice. The entry date
  // also serves as the planned exit.
  static void sejour(const QString& iu, const QString& client, const QString& societe,
                     const QString& entree) {
    semis().insert("hotel_sejours", {{"iu", iu},
                                     {"chambre_numero", "7"},
                                     {"client_nom", client},
                                     {"societe", societe},
                                     {"date_entree", entree},
                                     {"date_sortie_prevue", entree},
                                     {"prix_unitaire", 40.0},
                                     {"nb_unites", 1.0},
                                     {"devise", "FC"},
                                     {"statut", "cloture"},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"}});
  }
  static QList<QWidget*> cartes(QWidget* w, const QString& nom) {
    QList<QWidget*> r;
    for (QWidget* c : w->findChildren<QWidget*>(nom))
      if (c->isVisibleTo(w)) r << c;
    return r;
  }
  // A missing label gives "<absent>" instead of a null dereference, so the comparison fails with a
  // readable text. Hidden labels are read too, unlike in textes().
  static QString texte(QWidget* w, const char* nom) {
    auto* l = enfant<QLabel>(w, QString::fromLatin1(nom));
    return l ? l->text() : QStringLiteral("<absent>");
  }
  // isVisibleTo(w) asks whether the label would show if w did, so labels hidden themselves or by a
  // parent below w are left out while the window's own state plays no part.
  static QStringList textes(QWidget* w, const QString& nom) {
    QStringList r;
    for (QLabel* l : w->findChildren<QLabel*>(nom))
      if (l->isVisibleTo(w)) r << l->text();
    return r;
  }
  // Fires the action directly, with no menu to open. A failed assertion here ends this helper and
  // not the calling test, which then goes on to its own waits.
  static void declencher(QWidget* w, const QString& action) {
    auto* a = w->findChild<QAction*>(action);
    ASSERT_TRUE(a) << action.toStdString();
    a->trigger();
  }
  // The wait accepts the page once it is the current one and has finished loading. The cast is
  // done again afterwards because the page may have changed during the wait; it gives null when
  // another page is on top, so callers assert the result.
  HotelFactureDetailScreen* detailOuvert() {
    attendreQue([&] {
      auto* d = qobject_cast<HotelFactureDetailScreen*>(nav->courant());
      return d && !d->enChargement();
    });
    return qobject_cast<HotelFactureDetailScreen*>(nav->courant());
  }
  static QString fmt(double v) { return montants::formatFr(v); }
  // PDF text is read with its blanks taken out, so expected phrases must lose theirs as well,
  // no-break spaces included: "Payé FC" is looked for as "PayéFC".
  static QString sansBlancs(QString t) {
    t.removeIf([](QChar c) { return c.isSpace(); });
    return t;
  }
};

// The three invoices are seeded in number order and expected back in the opposite one, the latest
// first.
TEST_F(HotelFacturesEcrans, ListeEtRecherche) {
  facture("HFA1", "FH00000001", "Kabila", {{"societe", "Bralima"}});
  // A balance of 1500.5 beside a total of 100 shows that the card prints the two stored columns as
  // they are and does not work one out from the other. It also brings a thousands group into the
  // text.
  facture("HFA2", "FH00000002", "ACME Sarl",
          {{"type", "consolidee"}, {"societe", "ACME Sarl"}, {"statut", "partiel"}, {"solde", 1500.5}});
  facture("HFA3", "FH00000003", "Mbuyi", {{"statut", "annulee"}, {"montant_total", 0.0}});
  auto* e = montrer(new HotelFacturesScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(textes(e, "titreCarte"),
            QStringList({"FH00000003 · Mbuyi", "FH00000002 · ACME Sarl (société)", "FH00000001 · Kabila"}));
  EXPECT_EQ(textes(e, "sousTitreCarte").value(1),
            "Total " + fmt(100) + " · Solde " + fmt(1500.5) + "\u00a0FC · Partiel");
  // The cancelled invoice keeps the default balance of 100, which its card still prints next to a
  // total of zero.
  EXPECT_EQ(textes(e, "sousTitreCarte").value(0), "Total 0,00 · Solde " + fmt(100) + "\u00a0FC · Annulée");
  capturer("factures");
  // Each search term goes with the numbers it must leave, in list order. "  acme " checks that
  // outer blanks and case are ignored, "BRALIMA" reaches a company that the card title does not
  // show, and "annul" reaches the status. An empty term brings the whole list back.
  const QList<QPair<QString, QStringList>> cas{
      {"", {"FH00000003", "FH00000002", "FH00000001"}},
      {"  acme ", {"FH00000002"}},
      {"BRALIMA", {"FH00000001"}},
      {"annul", {"FH00000003"}},
      {"fh0000000", {"FH00000003", "FH00000002", "FH00000001"}},
      {"00002", {"FH00000002"}},
      {"introuvable", {}},
  };
  for (const auto& [recherche, attendus] : cas) {
    saisir(e, "champRecherche", recherche);
    epuiserEvenements();
    QStringList numeros;
    // Keeps the part before the first separator: "FH00000002 · ACME Sarl (société)" gives
    // "FH00000002".
    for (const QString& t : textes(e, "titreCarte")) numeros << t.section(" · ", 0, 0);
    EXPECT_EQ(numeros, attendus) << recherche.toStdString();
  }
  // Relies on "introuvable" being the last case: its empty result is still on screen, which is
  // what makes the empty text visible.
  EXPECT_TRUE(enfant<QLabel>(e, "texteVide")->isVisibleTo(e));
  EXPECT_EQ(texte(e, "texteVide"), "Aucune facture.");
}

// A list built with a stay asks for the discount by itself as it opens; accepting makes the
// invoice and goes on to its detail.
TEST_F(HotelFacturesEcrans, SejourDonneFactureAussitot) {
  sejour("HSE1", "Kabila", "", "2025-03-05T14:00:00.000000");
  const Row s = base().rawQuery("SELECT * FROM hotel_sejours").first();
  // "Annuler" leaves the list as it was.
  auto* e = montrer(new HotelFacturesScreen(s));
  cliquer(attendreDialogue("dialogueRemise"), "boutonAnnuler");
  laisserPasserTempsReel(20);  // an invoice, were one made, would be written meanwhile
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
  EXPECT_EQ(nav->courant(), e);
  // Leaves the first list before a second one is built on the same stay, so that the dialog
  // awaited next belongs to the new list.
  nav->back();
  epuiserEvenements();

  e = montrer(new HotelFacturesScreen(s));
  QDialog* d = attendreDialogue("dialogueRemise");
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLineEdit>(d, "champRemise")->text(), "0");
  capturer("facture_remise", d);
  // An unreadable or negative discount keeps the dialog, saying why.
  for (const auto& [remise, message] : {std::pair{"dix", "Remise : « dix » n'est pas un nombre."},
                                        std::pair{"-50", "Remise : un montant ne peut pas être négatif."}}) {
    saisir(d, "champRemise", remise);
    // "dix" cannot be read as a number, while "-50" can but is below zero: the two go through
    // different checks and get different messages, both inside the dialog.
    cliquer(d, "boutonGenerer");
    EXPECT_TRUE(d->isVisible()) << remise;
    EXPECT_TRUE(enfant<QLabel>(d, "erreurSaisie")->isVisibleTo(d)) << remise;
    EXPECT_EQ(enfant<QLabel>(d, "erreurSaisie")->text(), QString::fromUtf8(message)) << remise;
  }
  // Counted before the accepted entry, so this proves that neither refusal wrote an invoice.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
  // An emptied field is accepted and counts as no discount: one night at 40 less 0 makes 40.00, or
  // 4000 in centimes. Comparing whole centimes avoids the rounding of doubles.
  saisir(d, "champRemise", "");
  cliquer(d, "boutonGenerer");
  HotelFactureDetailScreen* detail = detailOuvert();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->facture().value("remise").toDouble(), 0);
  EXPECT_EQ(montants::centimes(detail->facture().value("montant_total").toDouble()), 4000);
  EXPECT_EQ(textes(detail, "libelleLigne"), QStringList{"Chambre 7 · 1 nuit(s)"});
  // Back on the list, reloaded.
  nav->back();
  // Both conditions are needed: just after back() the reload may not have begun, and
  // enChargement() alone could be false with the old, empty list still in place.
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement() && e->factures().size() == 1; }));
}

// Without "Accorder des remises" the stay's dialog only confirms, at no discount, and the company
// sheet offers none.
TEST_F(HotelFacturesEcrans, RemiseSelonLeDroit) {
  sejour("HSE1", "Kabila", "ACME", "2025-03-05T14:00:00.000000");
  const Row s = base().rawQuery("SELECT * FROM hotel_sejours").first();
  // With the role "User" the right to discount follows the preference "tva", set to "non" and then
  // "oui" by the loop below.
  pref("role", "User");
  for (const auto& [tva, accorde] : {std::pair{"non", false}, std::pair{"oui", true}}) {
    SCOPED_TRACE(tva);
    pref("tva", tva);
    // Each pass starts with no invoice for the stay, so the detail opened next shows the one just
    // made.
    semis().execute("DELETE FROM hotel_factures");
    auto* e = montrer(new HotelFacturesScreen(s));
    QDialog* d = attendreDialogue("dialogueRemise");
    ASSERT_TRUE(d);
    // Without the right, this dialog still shows the field but disabled, holding the 0 it opens
    // with; the company sheet further down hides its field instead.
    EXPECT_EQ(enfant<QLineEdit>(d, "champRemise")->isEnabled(), accorde);
    if (accorde) saisir(d, "champRemise", "5");
    cliquer(d, "boutonGenerer");
    HotelFactureDetailScreen* detail = detailOuvert();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->facture().value("remise").toDouble(), accorde ? 5 : 0);
    nav->back();
    ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
    declencher(e, "actionFactureSociete");
    QDialog* f = attendreDialogue("feuilleFactureSociete");
    ASSERT_TRUE(f);
    EXPECT_EQ(enfant<QLineEdit>(f, "champRemise")->isVisibleTo(f), accorde);
    // Closes the sheet without making an invoice; the list is then left as well, since the next
    // pass builds its own under the other setting.
    f->reject();
    nav->back();
    epuiserEvenements();
  }
}

// Goes through the list's menu, with the stays seeded after the list has loaded. That the sheets
// still offer them shows that stays are read when the action runs, not kept from the first load.
TEST_F(HotelFacturesEcrans, MenuPlusSejourEtSociete) {
  auto* e = montrer(new HotelFacturesScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  declencher(e, "actionFactureSejour");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Aucun séjour à facturer."; }));
  sejour("HSE1", "Kabila", "", "2025-03-05T14:00:00.000000");
  declencher(e, "actionFactureSociete");
  // Kabila's stay now exists but names no company, so this message differs from the one for an
  // empty table.
  ASSERT_TRUE(attendreQue(
      [&] { return Avis::dernier() == "Aucun séjour « société ». Faites un check-in de type Société."; }));

  // Company names as typed, one entry per spelling.
  sejour("HSE2", "Awa", " ACME ", "2025-03-06T09:00:00.000000");
  sejour("HSE3", "Bob", "acme", "2025-01-02T09:00:00.000000");
  sejour("HSE4", "Eve", "Bralima", "2025-01-02T09:00:00.000000");
  declencher(e, "actionFactureSociete");
  QDialog* f = attendreDialogue("feuilleFactureSociete");
  ASSERT_TRUE(f);
  auto* choix = enfant<QComboBox>(f, "choixSociete");
  QStringList noms;
  for (int i = 0; i < choix->count(); ++i) noms << choix->itemText(i);
  EXPECT_EQ(noms, QStringList({"ACME", "acme", "Bralima"}));
  // The sheet opens on the thirty days that end on the test clock's date: 5 February to 7 March
  // 2025.
  EXPECT_EQ(enfant<QPushButton>(f, "boutonDu")->text(), "05/02/2025");
  EXPECT_EQ(enfant<QPushButton>(f, "boutonAu")->text(), "07/03/2025");
  capturer("facture_societe", f);
  // Index 2 is Bralima, whose one stay began on 2 January, before the period opens; the answer is
  // a notice and no invoice.
  choix->setCurrentIndex(2);
  cliquer(f, "boutonGenererSociete");
  ASSERT_TRUE(
      attendreQue([&] { return Avis::dernier() == "Aucun séjour de cette société sur la période."; }));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);

  // Either spelling gathers both stays of the period (Bob's began before it).
  declencher(e, "actionFactureSociete");
  f = attendreDialogue("feuilleFactureSociete");
  enfant<QComboBox>(f, "choixSociete")->setCurrentIndex(1);
  // A comma is read as the decimal mark. The invoice is then 40 less 2.50, or 3750 centimes, and
  // the discount appears as a line of its own.
  saisir(f, "champRemise", "2,5");
  cliquer(f, "boutonGenererSociete");
  HotelFactureDetailScreen* detail = detailOuvert();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->facture().value("type"), "consolidee");
  // The client's name on the invoice is the spelling picked in the sheet, although Awa's stay was
  // entered with the other one.
  EXPECT_EQ(detail->facture().value("client_nom"), "acme");
  EXPECT_EQ(textes(detail, "libelleLigne"), QStringList({"Awa · Ch. 7 · 1 nuit(s)", "Remise"}));
  EXPECT_EQ(montants::centimes(detail->facture().value("montant_total").toDouble()), 3750);
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement() && e->factures().size() == 1; }));

  // A stay chosen from the sheet: current ones first.
  declencher(e, "actionFactureSejour");
  QDialog* choixSejour = attendreDialogue("feuilleChoixSejour");
  ASSERT_TRUE(choixSejour);
  const auto entrees = choixSejour->findChildren<QPushButton*>("entreeSejour");
  // All four stays are offered, Awa's included, although the company invoice made just above
  // already covers it.
  ASSERT_EQ(entrees.size(), 4);
  EXPECT_TRUE(entrees[0]->text().contains("Awa · Ch. 7"));
  EXPECT_TRUE(entrees[0]->text().contains(QString::fromUtf8("2025-03-06 · Clôturé")));
  capturer("facture_choix_sejour", choixSejour);
  // The second entry is Kabila's stay of 5 March, behind Awa's of 6 March and ahead of the two
  // from January.
  entrees[1]->click();
  cliquer(attendreDialogue("dialogueRemise"), "boutonGenerer");
  detail = detailOuvert();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->facture().value("client_nom"), "Kabila");
}

TEST_F(HotelFacturesEcrans, DetailEncaissementsEtAnnulation) {
  // One line is in francs and one in dollars. The detail works out a total and a balance per
  // currency from these lines: 100 FC and 20 USD, while the row's own total knows the 100 alone.
  facture(
      "HFA1", "FH00000001", "Kabila",
      {{"lignes_json",
        R"J([{"libelle":"Chambre 3 · 2 nuit(s)","montant":100.0,"devise":"FC"},{"libelle":"Repas x2","montant":20.0,"devise":"USD"}])J"}});
  // Opens the page by its registered name with the row as argument, so this path depends on the
  // registration done in SetUp.
  nav->push(QStringLiteral("HotelFactureDetailScreen"),
            {{"facture", base().rawQuery("SELECT * FROM hotel_factures").first()}});
  HotelFactureDetailScreen* d = detailOuvert();
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, "titreEcran"), "Facture FH00000001");
  EXPECT_EQ(textes(d, "texteTotal"),
            QStringList({"Total FC : " + fmt(100) + "\u00a0FC", "Total USD : 20,00\u00a0USD"}));
  EXPECT_EQ(textes(d, "texteSolde"),
            QStringList({"Solde FC : " + fmt(100) + "\u00a0FC", "Solde USD : 20,00\u00a0USD"}));
  // No "Payé" label is expected as long as nothing has been collected, whereas the balances show
  // from the start.
  EXPECT_TRUE(textes(d, "textePaye").isEmpty());
  EXPECT_EQ(texte(d, "texteAucunEncaissement"), "Aucun encaissement.");
  capturer("facture_detail");

  cliquer(d, "boutonEncaisser");
  QDialog* f = attendreDialogue("feuilleEncaisser");
  ASSERT_TRUE(f);
  auto* devises = enfant<QComboBox>(f, "choixDevise");
  ASSERT_TRUE(devises);
  EXPECT_EQ(devises->itemText(1), "USD · solde 20,00");
  EXPECT_EQ(enfant<QLineEdit>(f, "champMontant")->text(), "100,00");
  EXPECT_EQ(texte(f, "texteSoldeRestant"), "Solde restant (FC) : " + fmt(100) + "\u00a0FC");
  // Changing the currency refills the amount with that currency's balance and rewrites the
  // remaining balance to match; index 0 below returns to francs for the entries that follow.
  devises->setCurrentIndex(1);
  EXPECT_EQ(enfant<QLineEdit>(f, "champMontant")->text(), "20,00");
  EXPECT_EQ(texte(f, "texteSoldeRestant"), "Solde restant (USD) : 20,00\u00a0USD");
  devises->setCurrentIndex(0);
  capturer("facture_encaisser", f);
  // Zero, a negative, a word and an empty field are all refused with the sheet left open. Unlike
  // an empty discount, an empty amount does not pass as 0.
  for (const char* refuse : {"0", "-5", "abc", ""}) {
    saisir(f, "champMontant", refuse);
    cliquer(f, "boutonEncaisserTranche");
    EXPECT_TRUE(f->isVisible()) << refuse;
    EXPECT_TRUE(enfant<QLabel>(f, "erreurSaisie")->isVisibleTo(f)) << refuse;
  }
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_paiements").toInt(), 0);
  // "40,5" is stored as 40.50 and leaves 59.50 francs due; the note loses its outer blanks before
  // it is shown beside the date.
  saisir(f, "champMontant", "40,5");
  saisir(f, "champNote", " avance ");
  cliquer(f, "boutonEncaisserTranche");
  ASSERT_TRUE(attendreQue([&] { return !d->enChargement() && d->paiements().size() == 1; }));
  EXPECT_EQ(d->facture().value("statut"), "partiel");
  EXPECT_EQ(textes(d, "textePaye"), QStringList{"Payé FC : 40,50\u00a0FC"});
  EXPECT_EQ(textes(d, "titreEncaissement"), QStringList{"40,50\u00a0FC · Cash"});
  EXPECT_EQ(textes(d, "sousTitreEncaissement"), QStringList{"2025-03-07 · avance"});

  // More than the balance is refused under the field; the francs settled, the sheet collects the
  // dollars alone.
  cliquer(d, "boutonEncaisser");
  f = attendreDialogue("feuilleEncaisser");
  saisir(f, "champMontant", "70");
  cliquer(f, "boutonEncaisserTranche");
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(texte(f, "erreurSaisie"), "Montant reçu : il dépasse ce qui reste dû (59,50\u00a0FC).");
  saisir(f, "champMontant", "59,50");
  cliquer(f, "boutonEncaisserTranche");
  ASSERT_TRUE(attendreQue([&] { return !d->enChargement() && d->paiements().size() == 2; }));
  // The francs are settled but 20 USD are still due, so the status stays "partiel" while solde
  // already reads 0: that column follows the francs, the invoice's own currency.
  EXPECT_EQ(d->facture().value("statut"), "partiel");
  EXPECT_EQ(d->facture().value("solde").toDouble(), 0);
  cliquer(d, "boutonEncaisser");
  f = attendreDialogue("feuilleEncaisser");
  // With a single currency left to collect there is no choice to build, and the amount is filled
  // in with the 20.00 still due.
  EXPECT_FALSE(enfant<QComboBox>(f, "choixDevise"));
  EXPECT_EQ(enfant<QLineEdit>(f, "champMontant")->text(), "20,00");
  cliquer(f, "boutonEncaisserTranche");
  ASSERT_TRUE(attendreQue([&] { return !d->enChargement() && d->paiements().size() == 3; }));
  // "payee" is reached when both currencies are at zero, not when solde alone is; the collect
  // button goes away at the same moment.
  EXPECT_EQ(d->facture().value("statut"), "payee");
  EXPECT_TRUE(d->_toutPaye());
  EXPECT_FALSE(enfant<QPushButton>(d, "boutonEncaisser")->isVisible());
  EXPECT_EQ(textes(d, "texteSolde"), QStringList({"Solde FC : 0,00\u00a0FC", "Solde USD : 0,00\u00a0USD"}));
  EXPECT_EQ(textes(d, "textePaye").value(1), "Payé FC : 100,00\u00a0FC");

  // Cancelled: no collection, no second cancellation, the instalments stay.
  declencher(d, "actionAnnulerFacture");
  QDialog* q = attendreDialogue("dialogueAnnulerFacture");
  ASSERT_TRUE(q);
  EXPECT_EQ(texte(q, "texte"), "Annuler cette facture ?");
  // The status changes after the confirmation, once the detail has reloaded, hence the wait on
  // both conditions below.
  cliquer(q, "boutonOui");
  ASSERT_TRUE(attendreQue([&] { return !d->enChargement() && d->facture().value("statut") == "annulee"; }));
  EXPECT_FALSE(d->findChild<QAction*>("actionAnnulerFacture")->isVisible());
  EXPECT_FALSE(enfant<QPushButton>(d, "boutonEncaisser")->isVisible());
  EXPECT_EQ(d->paiements().size(), 3);
}

TEST_F(HotelFacturesEcrans, PdfRouleauEtA4) {
  pref("entreprise", "Hôtel du Lac");
  // The second line has no amount and an empty currency: it is a detail under the first and must
  // print without upsetting the totals.
  Rows lignes{{{"libelle", "Kabila · Ch. 3 · 2 nuit(s)"}, {"montant", 100.0}, {"devise", "FC"}},
              {{"libelle", "   • Repas x2"}, {"devise", ""}}};
  SoldesFactureHotel figures;
  figures.totaux = {{"FC", 100}, {"USD", 20}};
  // Francs are present with 0 paid rather than missing, which sets up the check that a zero
  // payment prints no row.
  figures.payes = {{"USD", 20}, {"FC", 0}};
  figures.soldes = {{"FC", 100}, {"USD", 0}};
  const Row f{{"numero", "FH00000009"},
              {"client_nom", "ACME"},
              {"type", "consolidee"},
              {"periode_debut", "2025-02-05T11:00:00.000000"},
              {"periode_fin", "2025-03-07T11:00:00.000000"}};
  const factureHotelPdf::Donnees donnees{f, lignes, figures};

  auto ticket = factureHotelPdf::document(donnees, true);
  // The document is laid out by produire(); throughout this test, sizes and page counts are read
  // after it.
  const QByteArray pdfTicket = ticket->produire();
  EXPECT_NEAR(ticket->format().largeur, factureHotelPdf::kLargeurRouleau, 0.001);
  const QString texteTicket = textePdf(pdfTicket, BlancsPdf::Otes);
  for (const char* attendu : {"Hôtel du Lac", "Facture FH00000009", "Client: ACME", "07/03/2025 11:00",
                              "Kabila · Ch. 3 · 2 nuit(s)", "Repas x2", "TOTAL USD", "Payé USD", "Solde USD",
                              "Merci de votre visite"})
    EXPECT_TRUE(texteTicket.contains(sansBlancs(QString::fromUtf8(attendu)))) << attendu << "\n"
                                                                              << texteTicket.toStdString();
  // Nothing collected in francs: no "Payé" row, its balance still printed.
  EXPECT_FALSE(texteTicket.contains(sansBlancs("Payé FC")));
  EXPECT_TRUE(texteTicket.contains(sansBlancs("Solde FC")));
  // The data does hold a period and the type "consolidee", yet the ticket omits it; the A4 page
  // below prints it.
  EXPECT_FALSE(texteTicket.contains(QString::fromUtf8("Période")));

  // Chosen before the second ticket is built. The first was produced earlier at the default width
  // and serves as the reference.
  LargeurTicket::choisir(LargeurTicket::de(80));
  auto large = factureHotelPdf::document(donnees, true);
  large->produire();
  EXPECT_GT(large->format().largeur, ticket->format().largeur + 50);

  auto a4 = factureHotelPdf::document(donnees, false);
  const QByteArray pdfA4 = a4->produire();
  // 595.28 points is the width of A4: 210 mm / 25.4 × 72.
  EXPECT_NEAR(a4->taillePage().width(), 595.28, 1);
  const QString texteA4 = textePdf(pdfA4, BlancsPdf::Otes);
  for (const char* attendu :
       {"FACTURE", "FH00000009", "Client : ACME", "Période : 2025-02-05 - 2025-03-07", "Désignation",
        "Montant", "Total FC : ", "Payé USD : 20,00 USD", "Solde USD : 0,00 USD"})
    EXPECT_TRUE(texteA4.contains(sansBlancs(QString::fromUtf8(attendu)))) << attendu << "\n"
                                                                          << texteA4.toStdString();
  EXPECT_FALSE(texteA4.contains(sansBlancs("Payé FC")));
  // Same dates, other type: the period must disappear, so it hangs on "consolidee" and not on the
  // dates being filled.
  Row chambre = f;
  chambre.insert("type", "chambre");
  EXPECT_FALSE(
      textePdf(factureHotelPdf::document({chambre, lignes, figures}, false)->produire(), BlancsPdf::Otes)
          .contains(QString::fromUtf8("Période")));
  // Pictures are written just when the variable is set. The leading :: picks the global function
  // that takes an image over the fixture's own capturer.
  if (!qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) {
    ::capturer(rendrePagesPdf(pdfTicket, 150).at(0), "hotel_facture_rouleau");
    ::capturer(rendrePagesPdf(pdfA4, 100).at(0), "hotel_facture_a4");
  }

  // 300 lines run over pages; larger body text over more of them, and a taller ticket.
  Rows beaucoup;
  for (int i = 0; i < 300; ++i) beaucoup << Row{{"libelle", "Ligne " + QString::number(i)}, {"montant", 1.0}};
  auto long4 = factureHotelPdf::document({f, beaucoup, figures}, false);
  long4->produire();
  EXPECT_GE(long4->nombrePages(), 3);
  pref("taille_normal", "22");
  pref("taille_entete", "26");
  // The font sizes are held in memory, so writing the preferences is not enough: charger() has to
  // finish before the next document is built.
  attendre(PoliceRecu::charger());
  auto grand4 = factureHotelPdf::document({f, beaucoup, figures}, false);
  grand4->produire();
  EXPECT_GT(grand4->nombrePages(), long4->nombrePages());
  // Back to the default width, so that both tickets compared are equally wide and the extra height
  // comes from the larger text.
  LargeurTicket::choisir(std::nullopt);
  auto grandTicket = factureHotelPdf::document(donnees, true);
  grandTicket->produire();
  EXPECT_GT(grandTicket->taillePage().height(), ticket->taillePage().height() * 1.5);
  // Removing the preferences leaves the loaded sizes as they are; the second charger() brings the
  // defaults back for whatever runs next.
  PreferencesStore::instance().remove("taille_normal");
  PreferencesStore::instance().remove("taille_entete");
  attendre(PoliceRecu::charger());
}

// Follows one invoice through the export dialog for both formats, counting the temporary files as
// it goes.
TEST_F(HotelFacturesEcrans, ExportNomsEtDialogue) {
  facture("HFA1", "FH00000001", "Kabila");
  nav->push(QStringLiteral("HotelFactureDetailScreen"),
            {{"facture", base().rawQuery("SELECT * FROM hotel_factures").first()}});
  HotelFactureDetailScreen* d = detailOuvert();
  ASSERT_TRUE(d);
  declencher(d, "actionRecuThermique");
  QDialog* x = attendreDialogue("dialogueExportFacture");
  ASSERT_TRUE(x);
  EXPECT_EQ(texte(x, "titreDialogue"), QString::fromUtf8("Reçu thermique"));
  EXPECT_EQ(texte(x, "texteDialogue"), "Que voulez-vous faire ?");
  // The PDF is already on disk while the dialog is asking what to do with it, so the later buttons
  // work on an existing file.
  const QStringList temporaires = QDir(fichiersTemporaires::dossier()).entryList({"facture_thermique_*.pdf"});
  ASSERT_EQ(temporaires.size(), 1);
  EXPECT_TRUE(QRegularExpression("^facture_thermique_\\d{13}\\.pdf$").match(temporaires[0]).hasMatch());
  cliquer(x, "boutonAfficher");
  ASSERT_TRUE(attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "LirePDF"; }));
  nav->back();
  epuiserEvenements();

  QList<Partage> partages;
  // Replaces the share action with one that records into the local list. It must be replaced again
  // before the list goes out of scope, which the two setAction calls further down do.
  garderPartages(partages);
  declencher(d, "actionImprimerA4");
  x = attendreDialogue("dialogueExportFacture");
  EXPECT_EQ(texte(x, "titreDialogue"), "Facture A4");
  // The keyboard starts on "Afficher"; "Annuler" leaves without an action.
  epuiserEvenements();
  EXPECT_EQ(QApplication::focusWidget(), x->findChild<QPushButton*>("boutonAfficher"));
  capturer("facture_a4_actions", x);
  cliquer(x, "boutonAnnuler");
  epuiserEvenements();
  EXPECT_EQ(nav->courant(), d);
  declencher(d, "actionImprimerA4");
  x = attendreDialogue("dialogueExportFacture");
  cliquer(x, "boutonPartager");
  ASSERT_EQ(partages.size(), 1);
  EXPECT_TRUE(QFileInfo(partages[0].fichier).fileName().startsWith("facture_a4_"));
  // The file outlives the dialog, as whoever receives the share may still have to read it.
  EXPECT_TRUE(QFile::exists(partages[0].fichier));
  // The dialog is gone before the share: its failure is said on the invoice.
  partage::setAction([](const Partage&) { return false; });
  declencher(d, "actionImprimerA4");
  cliquer(attendreDialogue("dialogueExportFacture"), "boutonPartager");
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors du partage: partage impossible");
  EXPECT_NE(BarreMessage::courante(d), nullptr);
  partage::setAction({});

  declencher(d, "actionImprimerA4");
  cliquer(attendreDialogue("dialogueExportFacture"), "boutonSauvegarder");
  // The saved copy is named from the test clock, 2025-03-07 11:00:00, and goes to the documents
  // folder; once written, it opens in the reader.
  const QString copie = QDir(chemins::dossierDocuments("Quovane")).filePath("facture_a4_250307_110000.pdf");
  ASSERT_TRUE(attendreQue([&] { return QFile::exists(copie); }));
  ASSERT_TRUE(attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "LirePDF"; }));
  // Temporary files stay, one per export.
  EXPECT_EQ(QDir(fichiersTemporaires::dossier()).entryList({"facture_*.pdf"}).size(), 5);
}

// Back from an invoice the list reloads once; the window closing with the invoice open takes the
// list with it and nothing of it runs after.
TEST_F(HotelFacturesEcrans, RetourDuDetailRechargeUneFoisEtFenetreFermeeSansSuite) {
  facture("HFA1", "FH00000001", "Kabila");
  auto* e = montrer(new HotelFacturesScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  // The count is taken after the first load, so the checks below measure just what the visit to
  // the detail adds.
  const int avant = e->chargements();
  // The card opens from the keyboard as well: it takes the focus, and Return stands in for a
  // click.
  enfant<QWidget>(e, "carteFacture")->setFocus();
  QTest::keyClick(enfant<QWidget>(e, "carteFacture"), Qt::Key_Return);
  ASSERT_TRUE(detailOuvert());
  // Added while the detail is open, this second invoice can appear in the list through a reload
  // alone.
  facture("HFA2", "FH00000002", "Mbuyi");
  laisserPasserTempsReel(20);  // a reload, were one started, would be counted meanwhile
  EXPECT_EQ(e->chargements(), avant);
  nav->back();
  // Qt holds deferred deletions until control returns to a suitable event loop, so they are sent
  // by hand here to destroy the closed detail at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement() && e->factures().size() == 2; }));
  epuiserEvenements();
  EXPECT_EQ(e->chargements(), avant + 1);

  // Starts the opening as a task and does not wait for its end: it is still pending on the detail
  // when fermerAvec() closes the window, which is the moment under test.
  lancerTache(e->_ouvrir(e->factures().first()), "test");
  ASSERT_TRUE(detailOuvert());
  fermerAvec(e);
}
