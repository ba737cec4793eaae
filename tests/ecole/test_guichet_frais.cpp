/*
 * Exercises the school fee counter from end to end: the payment dialog, the fee choice, discounts,
 * the excess question and the yearly detail sheet. The fixture seeds three payments and opens the
 * screens by route name on a Navigateur, and the tests then compare the widgets with the rows in
 * the local tables. A fee picked in the choice dialog fills the payment dialog, whose save leads
 * to the receipt, to the mobile payment screen, or to a question or an error that leaves the
 * dialog in place. Screens and saves run as coroutines, so the tests wait on a visible state
 * before reading results. Amounts are kept apart by currency throughout, and the last test checks
 * that rule on plain rows without any screen.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QTableWidget>

#include "core/horloge.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "paiement_scolaire_support.h"
#include "secteurs/ecole/choix_frais_dialog.h"
#include "secteurs/ecole/detail_frais_sheet.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/paiement_frais_dialog.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "secteurs/ecole/remise_dialog.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/attente_page.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// Holds the navigator and the answer of the payment dialog for one test. The expected amounts
// below build on the payments made in SetUp, so changing one of those moves many results.
class GuichetFrais : public TestPaiementEcole {
 protected:
  void SetUp() override {
    TestPaiementEcole::SetUp();
    theme::appliquer(false);
    // The administrator's role brings the discount buttons; one test switches to another role to
    // see them go.
    PreferencesStore::instance().setString("role", "Admin");
    raccorderEcole();
    nav = new Navigateur;
    nav->resize(900, 700);
    nav->push(new QWidget);  // the register, below
    nav->show();
    // Last year's payment and this year's in two currencies.
    payer("FRSC", 30, "USD", "2025-2026", "2026-06-01");
    // 50 USD settles the uniform in full, while 4000 FC leaves 6000 of the 10000 FC owed on the
    // bus after its discount. The school fee stays wholly due this year, as its 30 USD belong to
    // the year before.
    payer("TEN", 50, "USD");
    payer("BUS", 4000, "FC");
  }
  void TearDown() override {
    fermerEcran(nav);
    TestPaiementEcole::TearDown();
  }
  // Rejects the visible dialogs instead of deleting them, so code awaiting their result can go on,
  // then drains the events so that this follow-up has run before the test continues.
  static void fermerDialogues() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    epuiserEvenements();
  }
  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  // Opens the payment dialog by its route, as a task, because the answer comes only once the
  // dialog closes. The answer lands in reponse, which stays invalid until then.
  DialoguePaiementFrais* ouvrir() {
    // The lambda captures nothing: a coroutine's parameters are copied into its frame, whereas
    // captures would vanish with the temporary lambda at the first suspension. The pointer to
    // reponse stays good because the fixture owns it.
    lancerTache(
        [](QPointer<Navigateur> n, QVariantMap args, QVariant* r) -> QCoro::Task<> {
          *r = co_await attentePage::pousserEtAttendreReponse(n, "showPaymentDialog", args);
        }(nav, QVariantMap{{"apprenant", eleve}}, &reponse),
        "test");
    // Read with no wait: the task has already run up to its first suspension, and by then the
    // dialog must be the current page.
    auto* d = qobject_cast<DialoguePaiementFrais*>(nav->courant());
    EXPECT_TRUE(d);
    // The null test matters because the EXPECT above does not stop the function when the cast
    // fails.
    EXPECT_TRUE(attendreQue([&] { return d && d->pret(); }));
    return d;
  }
  // Passes a null parent on as a null result, so the lookup itself does not crash when a window is
  // missing.
  template <typename T = QWidget>
  static T* enfant(QWidget* w, const QString& nom) {
    return w ? w->findChild<T*>(nom) : nullptr;
  }
  ChoixFraisDialog* ouvrirChoix(DialoguePaiementFrais* d) {
    // Waits first for the previous choice to be gone; otherwise the second wait would be satisfied
    // at once by the old dialog.
    attendreQue([&] { return d->choixOuvert() == nullptr; });
    lancerTache(d->ouvrirChoixFrais(), "test");
    attendreQue([&] { return d->choixOuvert() != nullptr; });
    return d->choixOuvert();
  }
  // Label texts of one row, in the order findChildren gives them. Tests rely on that order: the
  // title comes first and the amounts last, with a discount line between them when there is one.
  static QStringList textes(QListWidget* liste, int rang) {
    QStringList t;
    for (QLabel* l : liste->itemWidget(liste->item(rang))->findChildren<QLabel*>()) t << l->text();
    return t;
  }
  // Compares the row's title only. Gives -1 when no row starts with the text, and value(0) copes
  // with a row that has no label.
  static int rangDe(QListWidget* liste, const QString& debut) {
    for (int i = 0; i < liste->count(); ++i)
      if (textes(liste, i).value(0).startsWith(debut)) return i;
    return -1;
  }
  // A struck-out title is how the list marks a settled fee.
  static bool barre(QListWidget* liste, int rang) {
    return liste->itemWidget(liste->item(rang))->findChildren<QLabel*>().first()->font().strikeOut();
  }
  static QString texteModal() {
    auto* m = dialogue("modalInformation");
    return m ? m->findChild<QLabel*>("texteInformation")->text() : QString();
  }
  void capturer(const QString& nom) {
    // When several dialogs are visible, the last one listed is drawn over the navigator; with
    // none, null is passed on.
    QWidget* dessus = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w) && w->isVisible()) dessus = w;
    capturerImageDeuxThemes([&] { return imageAvec(nav, dessus, 90); }, "frais_" + nom);
  }

  Navigateur* nav = nullptr;
  QVariant reponse;
};

TEST_F(GuichetFrais, OuvertureHistoriqueEtModes) {
  // Five accounts for two modes: the second "Cash", the blank name and the account with status 1
  // must all be left out.
  semerLocal("compte_tresorerie", {{"compte", "Cash"}});
  semerLocal("compte_tresorerie", {{"compte", "MPESA"}});
  semerLocal("compte_tresorerie", {{"compte", "Cash"}});
  semerLocal("compte_tresorerie", {{"compte", "  "}});
  semerLocal("compte_tresorerie", {{"compte", "Banque"}, {"status", 1}});
  auto* d = ouvrir();
  EXPECT_EQ(d->modes(), (QStringList{"Cash", "MPESA"}));
  EXPECT_EQ(enfant<QLineEdit>(d, "champAnnee")->text(), "2026-2027");
  EXPECT_EQ(enfant<QLineEdit>(d, "champPayePar")->text(), "Mbuyi");
  EXPECT_EQ(enfant<QLineEdit>(d, "champTelephone")->text(), "+243 81-234 5678");
  EXPECT_EQ(enfant<QLineEdit>(d, "champDate")->text(), "2026-12-17");
  // Every year's payments, newest first, totalled per currency.
  auto* table = enfant<QTableWidget>(d, "tableHistorique");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rowCount(), 3);
  // The USD total spans the years: 30 from last year plus 50 from this one make 80.00, while the
  // francs stay at 4000.00.
  QStringList puces;
  for (QLabel* l : d->findChildren<QLabel*>("totalHistorique")) puces << l->text();
  EXPECT_EQ(puces, (QStringList{"Total payé FC: 4000.00", "Total payé USD: 80.00"}));
  // Opening rewrote this year's "FRSC" paid amount (none this year).
  EXPECT_DOUBLE_EQ(
      lignesLocales("SELECT paye FROM apprenants WHERE code = 'EL1'").value(0).value("paye").toDouble(), 0);
  capturer("paiement");

  // The history PDF totals each currency apart.
  int pages = 0;
  EXPECT_FALSE(fraisEleve::historiquePdf(d->historique(), eleve, &pages).isEmpty());
  EXPECT_EQ(pages, 1);
  // "abc" counts as 0, and a line with no currency key falls in with the one whose currency is
  // empty: one total, 0 + 2.5 = 2.5.
  const auto totaux = fraisEleve::totauxParDevise({{{"tot_pv", "abc"}, {"devise", ""}}, {{"tot_pv", 2.5}}});
  ASSERT_EQ(totaux.size(), 1);
  EXPECT_EQ(totaux.first().first, "");
  EXPECT_DOUBLE_EQ(totaux.first().second, 2.5);

  enfant<QAbstractButton>(d, "annulerPaiement")->click();
  // Events posted by deleteLater() may be held back while a test spins the loop itself, so they
  // are sent explicitly; the closed page can then really go before the answer is looked at.
  ASSERT_TRUE(attendreQue([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return reponse.isValid();
  }));
  EXPECT_EQ(reponse.toString(), "annuler");
}

TEST_F(GuichetFrais, ChoixDesFraisDusEtTousLesFrais) {
  auto* d = ouvrir();
  ChoixFraisDialog* c = ouvrirChoix(d);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->toutAfficher());
  auto* liste = enfant<QListWidget>(c, "listeFrais");
  ASSERT_EQ(liste->count(), 3);
  EXPECT_EQ(enfant<QLabel>(c, "sousTitreChoix")->text(), "Frais dus pour 2026-2027");
  EXPECT_EQ(textes(liste, 0),
            (QStringList{"FRSC - Frais scolaire",
                         "Dû 300,00\u00a0USD   •   Payé 0,00\u00a0USD   •   Reste 300,00\u00a0USD"}));
  // The full 20000 at 50 % makes 10000 due; less the 4000 paid, 6000 remain. The line about the
  // discount appears between the title and the amounts.
  EXPECT_EQ(
      textes(liste, 2),
      (QStringList{
          "BUS - Bus", "Plein 20\u202F000,00\u00a0FC  •  Bourse 50 % (Enfant du personnel)",
          "Dû 10\u202F000,00\u00a0FC   •   Payé 4\u202F000,00\u00a0FC   •   Reste 6\u202F000,00\u00a0FC"}));
  EXPECT_TRUE(barre(liste, 1));  // the uniform is paid
  EXPECT_FALSE(barre(liste, 2));
  EXPECT_TRUE(enfant<QAbstractButton>(c, "remise_BUS"));
  capturer("choix_dus");

  // A settled line stays in the list, but activating it only explains why, and the dialog stays
  // open for another choice.
  c->activer(1);
  EXPECT_EQ(BarreMessage::dernier(),
            "« Tenue » est déjà soldé (reste 0,00\u00a0USD). Aucun paiement à effectuer.");
  EXPECT_TRUE(c->isVisible());
  c->activer(2);  // exactly what is left is proposed
  epuiserEvenements();
  EXPECT_EQ(enfant<QLineEdit>(d, "champCode")->text(), "BUS");
  EXPECT_EQ(enfant<QLineEdit>(d, "champFrais")->text(), "Bus");
  EXPECT_EQ(enfant<QLineEdit>(d, "champMontant")->text(), "6000.00");
  EXPECT_EQ(enfant<QLineEdit>(d, "champDevise")->text(), "FC");

  // Show-all: the own fee first, the catalogue's amounts; "Frais Scolaire" empties the amount.
  c = ouvrirChoix(d);
  c->basculer();
  // The reopened dialog has its own list; the earlier pointer belongs to the one that closed.
  liste = enfant<QListWidget>(c, "listeFrais");
  EXPECT_EQ(enfant<QLabel>(c, "sousTitreChoix")->text(), "Tous les frais de l'établissement");
  EXPECT_EQ(textes(liste, 0).first(), "Frais Scolaire : 300USD");
  const int tenue = rangDe(liste, "TEN - ");
  // Strictly above 0 covers two failures at once: -1 would mean not found, and rank 0 is kept for
  // the pupil's own fee.
  ASSERT_GT(tenue, 0);
  EXPECT_EQ(textes(liste, tenue).first(), "TEN - Tenue - Montant: 50,00\u00a0USD");
  EXPECT_TRUE(barre(liste, tenue));
  EXPECT_FALSE(barre(liste, rangDe(liste, "BUS - ")));
  capturer("choix_tous");
  c->activer(tenue);
  EXPECT_EQ(BarreMessage::dernier(), "« Tenue » est déjà soldé. Aucun paiement à effectuer.");
  c->activer(0);
  epuiserEvenements();
  EXPECT_EQ(enfant<QLineEdit>(d, "champCode")->text(), "FRSC");
  EXPECT_EQ(enfant<QLineEdit>(d, "champMontant")->text(), "");
  EXPECT_EQ(enfant<QLineEdit>(d, "champDevise")->text(), "USD");

  // A past year without a scale: nothing is due, everything is listed.
  enfant<QLineEdit>(d, "champAnnee")->setText("2024-2025");
  c = ouvrirChoix(d);
  EXPECT_TRUE(c->toutAfficher());
  // A user other than the administrator sees no discount button.
  fermerDialogues();
  PreferencesStore::instance().setString("role", "Caissier");
  // Back to the year for which remise_BUS was found earlier, so that its absence now points to the
  // role and not to the year.
  enfant<QLineEdit>(d, "champAnnee")->setText("2026-2027");
  c = ouvrirChoix(d);
  EXPECT_FALSE(enfant<QAbstractButton>(c, "remise_BUS"));
}

TEST_F(GuichetFrais, ControlesDeLaSaisie) {
  auto* d = ouvrir();
  // Starts from a valid entry, so each case below spoils a single field.
  d->choisir("TEN", "Tenue", "USD", 10);
  // An empty amount gets the general message, as any empty field here does, while 0 and -5 share
  // the one about being above 0. "12,345" reads as a number and is refused for its third decimal.
  const struct {
    const char* champ;
    const char* valeur;
    const char* message;
  } cas[] = {{"champMontant", "abc", "Montant : « abc » n'est pas un nombre."},
             {"champMontant", "", "Veuillez remplir tous les champs correctement."},
             {"champMontant", "0", "Montant doit être supérieur à 0"},
             {"champMontant", "-5", "Montant doit être supérieur à 0"},
             {"champMontant", "12,345", "Montant : deux décimales au plus."},
             {"champTelephone", "", "Veuillez remplir tous les champs correctement."},
             {"champPayePar", "", "Veuillez remplir tous les champs correctement."},
             {"champAnnee", "", "Veuillez remplir tous les champs correctement."}};
  // The field gets its former text back and the message is closed after each case. Without that,
  // the next case would meet two faults, or texteModal() could read the old message.
  for (const auto& c : cas) {
    auto* champ = enfant<QLineEdit>(d, c.champ);
    const QString avant = champ->text();
    champ->setText(c.valeur);
    d->enregistrer();
    EXPECT_EQ(texteModal(), c.message) << c.champ << " " << c.valeur;
    if (QString(c.champ) == "champMontant" && QString(c.valeur) == "0") capturer("controle");
    fermerDialogues();
    champ->setText(avant);
  }
  // Not one of the refused entries may leave an invoice starting with "FS". The fixture's own
  // payments must keep clear of that prefix for this check to hold.
  EXPECT_TRUE(lignesLocales("SELECT * FROM ventes WHERE facture LIKE 'FS%'").isEmpty());
}

TEST_F(GuichetFrais, EspecesRecuToutDeSuiteMemeSiLAvisTraine) {
  EnregistreurSons sons;
  // The push answer is set to lag before anything is saved. The receipt must open without it,
  // which the empty push table at the end confirms.
  serveurEssai().setComportement("/meruva/mob/api_push.php", {15000, 0, {}, {}, 1});
  auto* d = ouvrir();
  // The school fee, still owed in full this year.
  d->choisir("FRSC", "Frais Scolaire", "USD", 10);
  enfant<QLineEdit>(d, "champMontant")->setText("150,50");  // a decimal comma is read
  d->enregistrer();
  ASSERT_TRUE(
      attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "ImprimerScreen"; }));
  // The bound on pv sets the new 150.5 apart from last year's 30 on the same fee code.
  const Rows v = lignesLocales("SELECT pv, facture FROM ventes WHERE id_categorie = 'FRSC' AND pv > 100");
  ASSERT_EQ(v.size(), 1);
  EXPECT_DOUBLE_EQ(v.first().value("pv").toDouble(), 150.5);
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), v.first().value("facture").toString());
  EXPECT_EQ(sons.sons(), QStringList{sons::kLivechat});
  EXPECT_NE(reponse.toString(), "annuler");  // no reload of the register
  // The notice was still waiting on the server when the receipt opened.
  EXPECT_TRUE(lignesServeur("SELECT * FROM push_paiements_ecole_essai").isEmpty());
}

TEST_F(GuichetFrais, EchecDEcritureGardeLeDialogue) {
  EnregistreurSons sons;
  // The refusal holds for both attempts: the failed save must not even try the sound, and the good
  // one must survive its failure.
  sons.refuser("pas de sortie audio");
  // The trigger is created after the fixture's payments and aims at fee payments alone.
  // RAISE(ABORT) makes SQLite undo the insert and hand back "disque plein" as the error text,
  // which has to reach the message bar.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_ventes BEFORE INSERT ON ventes WHEN NEW.nature = 'PAIEMENT FRAIS' "
          "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  auto* d = ouvrir();
  d->choisir("FRSC", "Frais Scolaire", "USD", 10);
  d->enregistrer();
  // enregistrement() is true while a save is running; the message and the fields are read only
  // once it has dropped.
  ASSERT_TRUE(attendreQue([&] { return !d->enregistrement(); }));
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur lors de l'encaissement : "));
  EXPECT_NE(BarreMessage::dernier().indexOf("disque plein"), -1);
  EXPECT_EQ(nav->courant(), d);
  EXPECT_EQ(enfant<QLineEdit>(d, "champMontant")->text(), "10.00");
  EXPECT_TRUE(sons.sons().isEmpty());
  capturer("echec");

  // The sound refused: the payment stands and the receipt opens.
  semis(DatabaseService::instance()).execute("DROP TRIGGER panne_ventes");
  // Same dialog, nothing retyped: a failed save must leave it ready for another try.
  d->enregistrer();
  ASSERT_TRUE(
      attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "ImprimerScreen"; }));
  // The recorder notes the sound asked for even though it refuses to play it.
  EXPECT_EQ(sons.sons(), QStringList{sons::kLivechat});
}

TEST_F(GuichetFrais, ModeMobileMoneyNEcritRien) {
  // Seeded before the dialog opens, so that the mode can be picked in its list. The account's name
  // then decides the path: this one leads to the mobile payment screen instead of the receipt.
  semerLocal("compte_tresorerie", {{"compte", "Airtel Money"}});
  auto* d = ouvrir();
  d->choisir("FRSC", "Frais Scolaire", "USD", 100);
  enfant<QComboBox>(d, "champMode")->setCurrentText("Airtel Money");
  d->enregistrer();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "PaiementMobileEcoleScreen"; }));
  // Filtering on the current year is needed because last year's 30 USD carry the same fee code. No
  // sale, no invoice number and no pending product may exist at this point.
  EXPECT_TRUE(lignesLocales("SELECT * FROM ventes WHERE id_categorie = 'FRSC' AND operation = '2026-2027'")
                  .isEmpty());
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "");
  EXPECT_TRUE(lignesLocales("SELECT * FROM produits_attente").isEmpty());
}

TEST_F(GuichetFrais, RemiseDepuisLeChoix) {
  auto* d = ouvrir();
  ChoixFraisDialog* c = ouvrirChoix(d);
  lancerTache(c->ouvrirRemise(0), "test");
  auto* r = qobject_cast<DialogueRemise*>(dialogue("dialogueRemise"));
  ASSERT_TRUE(r);
  r->choix("pct");
  EXPECT_EQ(enfant<QLineEdit>(r, "valeurPct")->text(), "50");  // an empty value takes 50
  // 50 % off 300 leaves 150 in the preview, before anything is applied.
  EXPECT_DOUBLE_EQ(r->apercu(), 150);
  // The decimal comma is read: 33.5 % of 300 is 100.50, which leaves 199.50 to pay.
  enfant<QLineEdit>(r, "valeurPct")->setText("33,5");
  EXPECT_EQ(enfant<QLabel>(r, "netAPayer")->text(), "Net à payer : 199,50\u00a0USD");
  enfant<QLineEdit>(r, "motifRemise")->setText("  Orphelin ");
  capturer("remise");
  enfant<QAbstractButton>(r, "appliquerRemise")->click();
  // Waits for the reloaded list and not just for the dialog to close: three lines again, the first
  // now carrying the discount key.
  ASSERT_TRUE(attendreQue([&] { return c->dus().size() == 3 && c->dus().first().contains("remise_type"); }));
  const Row frsc = c->dus().first();
  EXPECT_DOUBLE_EQ(frsc.value("montant").toDouble(), 199.5);
  EXPECT_EQ(frsc.value("motif"), "Orphelin");
  EXPECT_EQ(InscriptionEcoleService::libelleRemise(frsc), "Bourse 33.5 %");
  // The discount on the school fee must also reach the pupil's own record, whose tot_frais becomes
  // the same 199.5.
  EXPECT_DOUBLE_EQ(lignesLocales("SELECT tot_frais FROM apprenants WHERE code = 'EL1'")
                       .value(0)
                       .value("tot_frais")
                       .toDouble(),
                   199.5);
}

TEST_F(GuichetFrais, DialogueRemiseSesQuatreGenres) {
  // "montant" is the net already discounted and "plein" the price before it. New discounts must
  // start from "plein": starting from 10000 would take the reduction twice.
  const Row ligne{
      {"code", "BUS"},  {"libelle", "Bus"},     {"montant", 10000}, {"devise", "FC"},
      {"plein", 20000}, {"remise_type", "pct"}, {"remise_val", 50}, {"motif", "Enfant du personnel"}};
  DialogueRemise r(ligne, nav);
  // Reopened on a discounted line: its kind, value and reason.
  EXPECT_EQ(r.type(), "pct");
  EXPECT_EQ(enfant<QLineEdit>(&r, "valeurPct")->text(), "50");
  EXPECT_EQ(enfant<QLineEdit>(&r, "motifRemise")->text(), "Enfant du personnel");
  // The net stays between 0 and the full price: 150 % gives 0, -10 % gives 20000, and 25000 off
  // 20000 gives 0. Text that is no number takes nothing off, "gratuit" ignores the value, and an
  // empty kind means the full price.
  const struct {
    const char* type;
    const char* valeur;
    double net;
  } cas[] = {{"pct", "150", 0},       {"pct", "-10", 20000},     {"montant", "12,5", 19987.5},
             {"montant", "25000", 0}, {"montant", "abc", 20000}, {"gratuit", "7", 0},
             {"", "50", 20000}};
  for (const auto& c : cas) {
    r.choix(c.type);
    // Written to the amount field even for the percentage cases: the two fields carry the same
    // value, as the check on "moitie" below shows.
    enfant<QLineEdit>(&r, "valeurMontant")->setText(c.valeur);
    EXPECT_DOUBLE_EQ(r.apercu(), c.net) << c.type << " " << c.valeur;
  }
  // The value stays when the kind changes; "½ (50 %)" puts 50.
  r.choix("pct");
  enfant<QAbstractButton>(&r, "moitie")->click();
  r.choix("montant");
  EXPECT_EQ(enfant<QLineEdit>(&r, "valeurMontant")->text(), "50");
  // The dialog is not shown in this test, so isVisible() would be false for both fields;
  // isVisibleTo() tells which one would appear.
  EXPECT_TRUE(enfant<QLineEdit>(&r, "valeurMontant")->isVisibleTo(&r));
  EXPECT_FALSE(enfant<QLineEdit>(&r, "valeurPct")->isVisibleTo(&r));
}

TEST_F(GuichetFrais, RemiseSansInscriptionEtRetourAuPleinTarif) {
  const Row ligne{{"code", "TEN"}, {"libelle", "Tenue"}, {"montant", 50}, {"devise", "USD"}};
  // Starts with a value in it, so that finding it empty later proves the call returned no result.
  std::optional<Rows> resultat{Rows{}};
  bool fini = false;
  // Values come in as parameters and not as captures, for the coroutine outlives the call. The
  // scale is a local of its frame and so lasts through the co_await; the two references need the
  // test to wait for fini.
  auto t = [](QWidget* p, Row l, std::optional<Rows>& r, bool& f) -> QCoro::Task<> {
    const Rows bareme{l};
    r = co_await _dialogRemise(p, "EL1", "2024-2025", l, bareme);
    f = true;
  }(nav, ligne, resultat, fini);
  auto* r = dialogue("dialogueRemise");
  ASSERT_TRUE(r);
  enfant<QRadioButton>(r, "remiseGratuit")->click();
  enfant<QAbstractButton>(r, "appliquerRemise")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // The pupil has no enrolment for 2024-2025, so applying the discount ends with no scale at all,
  // plus a message saying why.
  EXPECT_FALSE(resultat);
  EXPECT_EQ(BarreMessage::dernier(), "Réduction impossible : élève non inscrit pour cette année.");

  // "Aucune (plein tarif)" puts the full price back and clears the discount.
  const Row remisee{{"code", "BUS"},  {"libelle", "Bus"},     {"montant", 10000}, {"devise", "FC"},
                    {"plein", 20000}, {"remise_type", "pct"}, {"remise_val", 50}, {"motif", "x"}};
  // Lowered again, or the next wait would end at once on the first task's flag.
  fini = false;
  auto t2 = [](QWidget* p, Row l, std::optional<Rows>& r, bool& f) -> QCoro::Task<> {
    const Rows bareme{l};
    r = co_await _dialogRemise(p, "EL1", "2026-2027", l, bareme);
    f = true;
  }(nav, remisee, resultat, fini);
  r = dialogue("dialogueRemise");
  ASSERT_TRUE(r);
  enfant<QRadioButton>(r, "remiseAucune")->click();
  enfant<QAbstractButton>(r, "appliquerRemise")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  ASSERT_TRUE(resultat);
  // The result is not limited to the single line passed in: the bus is read at index 2 of the
  // scale that comes back.
  const Row bus = resultat->at(2);
  EXPECT_DOUBLE_EQ(bus.value("montant").toDouble(), 20000);
  // The keys must be gone, not just blank, since a line is taken as discounted when it contains
  // "remise_type".
  for (const char* cle : {"plein", "remise_type", "remise_val", "motif"})
    EXPECT_FALSE(bus.contains(cle)) << cle;
}

TEST_F(GuichetFrais, FicheDetailDesFraisParAnnee) {
  nav->push("_showDetailBottomSheet", {{"apprenant", eleve}});
  auto* f = qobject_cast<DetailFraisSheet*>(nav->courant());
  ASSERT_TRUE(f);
  // Both conditions count: the sheet must be built, and its first year must have finished loading.
  ASSERT_TRUE(attendreQue([&] { return f->pret() && !f->chargement(); }));
  EXPECT_EQ(f->anneeChoisie(), "2026-2027");
  const auto table = enfant<QTableWidget>(f, "tableDetail");
  // Reads the cells at the time of the call, so the same helper serves after each change of year;
  // the sheet refills this one table.
  const auto cellules = [&](int r) {
    QStringList t;
    for (int c = 0; c < 5; ++c) t << table->item(r, c)->text();
    return t;
  };
  // Three fees plus one total per currency. In dollars, 300 + 50 makes 350 due, with 50 paid and
  // 300 left.
  ASSERT_EQ(table->rowCount(), 5);
  EXPECT_EQ(cellules(0), (QStringList{"Frais scolaire", "300.00", "0.00", "300.00", "USD"}));
  EXPECT_EQ(cellules(1), (QStringList{"Tenue", "50.00", "50.00", "0.00", "USD"}));
  EXPECT_EQ(cellules(2), (QStringList{"Bus  (Bourse 50 %)", "10000.00", "4000.00", "6000.00", "FC"}));
  EXPECT_EQ(cellules(3), (QStringList{"TOTAL USD", "350.00", "50.00", "300.00", "USD"}));
  EXPECT_EQ(cellules(4), (QStringList{"TOTAL FC", "10000.00", "4000.00", "6000.00", "FC"}));
  EXPECT_EQ(enfant<QLabel>(f, "ligneInscription")->text(), "Classe : C1   •   Section : SA   •   Option : -");
  EXPECT_TRUE(enfant<QWidget>(f, "genererDetail")->isVisibleTo(f));
  capturer("detail");
  // "Générer" shows its wait while the PDF is made, then offers it.
  auto* generer = enfant<BoutonOccupe>(f, "genererDetail");
  ASSERT_TRUE(generer);
  generer->click();
  // Checked straight after the click, so the PDF work must not finish inside the click handler.
  EXPECT_TRUE(generer->estOccupe());
  ASSERT_TRUE(attendreQue([] { return dialogue("RapportGenere") != nullptr; }));
  EXPECT_FALSE(generer->estOccupe());
  EXPECT_TRUE(generer->isEnabled());
  fermerDialogues();

  // Last year: no stored scale, only what was paid, without a due amount, newest payment first.
  payer("TEN", 20, "USD", "2025-2026", "2026-06-20");
  // The uniform's 20 USD were paid on 20 June, after the school fee's 1 June, which puts them on
  // the first row.
  f->choisirAnnee("2025-2026");
  ASSERT_TRUE(attendreQue([&] { return !f->chargement(); }));
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(cellules(0), (QStringList{"Tenue", "—", "20.00", "—", "USD"}));
  EXPECT_EQ(cellules(1), (QStringList{"Frais scolaire", "—", "30.00", "—", "USD"}));
  // Money with no known due owes nothing and is no excess either.
  EXPECT_EQ(cellules(2), (QStringList{"TOTAL USD", "0.00", "50.00", "0.00", "USD"}));
  int pages = 0;
  fraisEleve::EnteteDetail e;
  e.annee = "2025-2026";
  EXPECT_FALSE(fraisEleve::detailFraisPdf(f->lignes(), eleve, e, &pages).isEmpty());
  EXPECT_EQ(pages, 1);

  // A year without enrolment nor payment.
  f->choisirAnnee("2024-2025");
  ASSERT_TRUE(attendreQue([&] { return !f->chargement(); }));
  // The school-year term is put in lower case because it falls inside a sentence.
  EXPECT_EQ(enfant<QLabel>(f, "ligneInscription")->text(),
            "Aucune inscription enregistrée pour cette " + TermesSecteur::anneeScolaire().toLower());
  EXPECT_TRUE(enfant<QWidget>(f, "videDetail")->isVisibleTo(f));
  // With nothing to print, the button is hidden along with the table's content.
  EXPECT_FALSE(enfant<QWidget>(f, "genererDetail")->isVisibleTo(f));
  capturer("detail_vide");
}

// A fee counts only what was paid in its own currency: 5 USD on the franc bus fee leaves it owing
// 6000 FC, and the detail shows those dollars on a line of their own, in the dollars' total.
TEST_F(GuichetFrais, UnFraisNeCompteQueSaDevise) {
  // The bus fee is priced in francs, so these dollars must leave its paid and remaining amounts
  // unchanged.
  payer("BUS", 5, "USD");
  auto* d = ouvrir();
  ChoixFraisDialog* c = ouvrirChoix(d);
  ASSERT_TRUE(c);
  auto* liste = enfant<QListWidget>(c, "listeFrais");
  ASSERT_EQ(liste->count(), 3);
  EXPECT_EQ(textes(liste, 2).last(),
            "Dû 10\u202F000,00\u00a0FC   •   Payé 4\u202F000,00\u00a0FC   •   Reste 6\u202F000,00\u00a0FC");
  fermerDialogues();

  nav->push("_showDetailBottomSheet", {{"apprenant", eleve}});
  auto* f = qobject_cast<DetailFraisSheet*>(nav->courant());
  ASSERT_TRUE(f);
  ASSERT_TRUE(attendreQue([&] { return f->pret() && !f->chargement(); }));
  const auto table = enfant<QTableWidget>(f, "tableDetail");
  QList<QStringList> rangs;
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList t;
    for (int col = 0; col < 5; ++col) t << table->item(r, col)->text();
    rangs << t;
  }
  // What is left in dollars is the sum of each fee's own rest, 300 + 0, and not 350 - 55 = 295.
  // The paid column still counts all 55.
  EXPECT_EQ(rangs, (QList<QStringList>{{"Frais scolaire", "300.00", "0.00", "300.00", "USD"},
                                       {"Tenue", "50.00", "50.00", "0.00", "USD"},
                                       {"Bus  (Bourse 50 %)", "10000.00", "4000.00", "6000.00", "FC"},
                                       {"Bus", "—", "5.00", "—", "USD"},
                                       // The 5 dollars settle no dollar fee: 300 still owed.
                                       {"TOTAL USD", "350.00", "55.00", "300.00", "USD"},
                                       {"TOTAL FC", "10000.00", "4000.00", "6000.00", "FC"}}));
}

// 10 000 FC on a bus fee that still owes 6 000: the excess is named and recorded only once
// confirmed; "Corriger" writes nothing and keeps what was typed.
TEST_F(GuichetFrais, UnMontantAuDelaDuResteSeConfirmeEnNommantLExcedent) {
  auto* d = ouvrir();
  ChoixFraisDialog* c = ouvrirChoix(d);
  ASSERT_TRUE(c);
  c->activer(2);
  epuiserEvenements();
  ASSERT_EQ(enfant<QLineEdit>(d, "champCode")->text(), "BUS");
  enfant<QLineEdit>(d, "champMontant")->setText("10000");
  // The bound leaves out the 4000 FC paid by the fixture, so the count starts at 0.
  const auto payeBus = [&] {
    return lignesLocales("SELECT pv FROM ventes WHERE id_categorie = 'BUS' AND pv > 5000").size();
  };
  // Each word is also the object name of the button to click. "non" goes first, so the second
  // round submits the very same entry again from the dialog that stayed open.
  for (const char* reponse : {"non", "oui"}) {
    d->enregistrer();
    QDialog* q = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (q = dialogue("dialogueExces")) != nullptr; }));
    const QStringList textes = [&] {
      QStringList t;
      for (QLabel* l : q->findChildren<QLabel*>()) t << l->text();
      return t;
    }();
    // 10000 received against 6000 still owed gives an excess of 4000, and the question states all
    // three amounts.
    EXPECT_TRUE(
        textes.contains("Le montant reçu (10\u202F000,00\u00a0FC) dépasse de 4\u202F000,00\u00a0FC ce qui "
                        "reste dû (6\u202F000,00\u00a0FC). Enregistrer l'excédent ?"))
        << textes.join(" | ").toStdString();
    q->findChild<QPushButton*>(reponse)->click();
    // Lets the question finish closing, so that the next round cannot pick up the old window.
    epuiserEvenements();
    if (QString(reponse) == "non") {
      EXPECT_EQ(payeBus(), 0);
      EXPECT_EQ(nav->courant(), d);
      EXPECT_EQ(enfant<QLineEdit>(d, "champMontant")->text(), "10000");
    }
  }
  ASSERT_TRUE(
      attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "ImprimerScreen"; }));
  EXPECT_EQ(payeBus(), 1);
}

// A fee chosen without its rest is still held to what the year's scale owes on it, as the firm's
// ceiling reads this device's rows: the uniform, paid in full, asks about the excess.
TEST_F(GuichetFrais, UnFraisDejaPayeDemandeLExcedentMemeSansResteConnu) {
  auto* d = ouvrir();
  // Only the code, label, currency and amount are given here. The dialog has to work out the rest
  // itself: 50 due less 50 paid leaves 0, so the whole 10 is excess.
  d->choisir("TEN", "Tenue", "USD", 10);
  d->enregistrer();
  QDialog* q = attendreFenetre("dialogueExces");
  ASSERT_TRUE(q);
  QStringList textes;
  for (QLabel* l : q->findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(
      textes.contains("Le montant reçu (10,00\u00a0USD) dépasse de 10,00\u00a0USD ce qui reste dû "
                      "(0,00\u00a0USD). Enregistrer l'excédent ?"))
      << textes.join(" | ").toStdString();
  q->findChild<QPushButton*>("non")->click();
  epuiserEvenements();
  // Matching on pv = 10 keeps the fixture's 50 USD on the same fee out of the check.
  EXPECT_TRUE(lignesLocales("SELECT 1 FROM ventes WHERE id_categorie = 'TEN' AND pv = 10").isEmpty());
  EXPECT_EQ(nav->courant(), d);
}

// An excess on the uniform never hides the school fee still owed in the same currency.
TEST_F(GuichetFrais, UnExcedentNeCachePasUnAutreFraisDu) {
  // With the fixture's 50, the uniform now has 150 paid for 50 due.
  payer("TEN", 100, "USD");
  nav->push("_showDetailBottomSheet", {{"apprenant", eleve}});
  auto* f = qobject_cast<DetailFraisSheet*>(nav->courant());
  ASSERT_TRUE(f);
  ASSERT_TRUE(attendreQue([&] { return f->pret() && !f->chargement(); }));
  const auto table = enfant<QTableWidget>(f, "tableDetail");
  QStringList total;
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 0)->text() == "TOTAL USD")
      for (int col = 0; col < 5; ++col) total << table->item(r, col)->text();
  // A plain 350 - 150 would give 200. The excess is not carried over to the other fee, so the 300
  // of the school fee stay owed.
  EXPECT_EQ(total, (QStringList{"TOTAL USD", "350.00", "150.00", "300.00", "USD"}));
}

TEST_F(GuichetFrais, EnLigneSansHistoriqueRienNeSOuvre) {
  enLigne(true);
  // The HTTP status is 200 and the error sits in the JSON body, so the failure has to be read from
  // the body.
  serveurEssai().setComportement(
      EcoleDataService::kEndpoint,
      {0, 200, R"({"status":"error","message":"Serveur en maintenance"})", "application/json"});
  nav->push("showPaymentDialog", {{"apprenant", eleve}});
  // Depth 1 is the bottom page alone: the payment dialog has removed itself instead of staying
  // open without a history.
  ASSERT_TRUE(attendreQue([&] { return nav->profondeur() == 1; }));
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur : ")) << BarreMessage::dernier().toStdString();
  EXPECT_NE(BarreMessage::dernier().indexOf("Serveur en maintenance"), -1);
}

// Which fees were paid at all, currency by currency: a refund in francs never hides a payment in
// dollars, and two sub-cent remainders never make a cent.
TEST(FraisPayes, ChaqueDeviseSeLitSeule) {
  // Builds payments that differ only in fee, amount and currency; the year is the one asked for
  // below, so none is left out on that ground.
  const auto ligne = [](const char* code, double pv, const char* devise) {
    return Row{
        {"id_categorie", code}, {"pv", pv}, {"devise", devise}, {"operation", "2026-2027"}, {"status", "0"}};
  };
  // BUS keeps its 5 USD despite -4000 FC. TEN has 0.004 in each of two currencies: added together,
  // 0.008 would round to a cent, but each alone rounds to nothing. FRSC is out with 0, and CAN's
  // blank currency does not keep it out.
  const Rows paiements{ligne("BUS", 5, "USD"),    ligne("BUS", -4000, "FC"), ligne("TEN", 0.004, "USD"),
                       ligne("TEN", 0.004, "FC"), ligne("FRSC", 0, ""),      ligne("CAN", 20, "")};
  const QMap<QString, double> payes =
      fraisEleve::fraisPayes(fraisEleve::payesParDevise(paiements, "2026-2027", "FC"));
  // QMap sorts its keys, so the expected order is alphabetical whatever the order of the payments.
  EXPECT_EQ(payes.keys(), (QStringList{"BUS", "CAN"}));
  EXPECT_DOUBLE_EQ(payes.value("BUS"), 5);
}
