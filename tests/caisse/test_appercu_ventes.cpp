#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <memory>
#include <tuple>

#include "caisse/appercu_ventes.h"
#include "caisse/dialogue_paiement.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "ecran_caisse_fixture.h"
#include "lignes_caisse.h"
#include "paiements/paiement_mobile_screen.h"
#include "serveur_essai/endpoint_caisse.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/droit_remise_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// Captures the whole window holding the widget, not the widget alone; a null widget is skipped.
void capturerCaisse(QWidget* w, const QString& nom) {
  if (w) capturerWidget(w->window(), QStringLiteral("caisse_") + nom);
}

// The window as the user sees it: the page and the sheets over it.
void capturerAvecFeuilles(QWidget* fenetre, const QString& nom) {
  // The picture is passed as a function, so the open dialogs are listed when the image is drawn,
  // not when this helper is called.
  capturerImage([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre)); },
                QStringLiteral("caisse_") + nom);
}

// Starting point of the tests below: till U1 of firm M1, branch S1, pharmacy sector, amounts in
// dollars at 2 500 francs to the dollar. A test changes single preferences with pref() before it
// opens the page.
class EcranCaisse : public EcranCaisseEssai {
 protected:
  void SetUp() override {
    EcranCaisseEssai::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "tva=oui", "id=U1", "nom=Awa", "email=awa@x.cd", "devise=USD",
                       "taux=2500", "iu=T1", "secteur=PHARMACIE"});
    // The navigator finds pages by these names, so they must match the ones given to push() and
    // replace(). The basket page ignores the arguments of the push, while the payment screen is
    // built from them.
    Pages::enregistrer("AppercuVentes", [](const QVariantMap&) { return new AppercuVentes; });
    Pages::enregistrer("PaiementMobileScreen",
                       [](const QVariantMap& a) { return new PaiementMobileScreen(a); });
    nav = ouvrirNavigateur(1000, 720);
  }
  // Adds an open line of till U1 to the local basket. The unit price and the line total both take
  // `totPv`, so a test wanting another quantity passes its own `tot_pv` in `plus`.
  void ligne(double totPv, const QString& devise = "USD", const QVariantMap& plus = {}) {
    Row r = essaiCaisse::enAttente({{"produit", "Paracétamol"},
                                    {"qte", 1},
                                    {"pv", totPv},
                                    {"tot_pv", totPv},
                                    {"tva", 0},
                                    {"remise", 0},
                                    {"devise", devise},
                                    {"tableid", "T1"},
                                    {"etat", "ok"}});
    // Laid over the defaults last, so a column given by the test wins over the one set above, the
    // currency included.
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    {
      // The scope object lives only for this insert; what the page writes later runs without it.
      const proprietaires::PorteeEssai essai;
      semis(db).insert("ventes", r);
    }
  }
  // Pushes a new page and waits until it reports its lines loaded, then lets the pending events
  // run so that the labels are up to date. Tests that change a preference open a new page rather
  // than reuse the old one.
  AppercuVentes* ouvrir() {
    auto* e = qobject_cast<AppercuVentes*>(nav->push("AppercuVentes"));
    EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
    epuiserEvenements();
    return e;
  }
  // Shows the payment dialog of a loaded page. It can be called again after the dialog was closed,
  // and the values already entered are then found in it.
  DialoguePaiement* dialogue(AppercuVentes* e) {
    auto* d = e->montrerFenetre();
    epuiserEvenements();
    return d;
  }
  // Finds a child widget by its object name, a line edit unless another type is asked for. A
  // missing child is recorded as a failure under its name, and the result is then null.
  template <typename T = QLineEdit>
  T* champ(QWidget* d, const char* nom) {
    auto* c = d->findChild<T*>(nom);
    EXPECT_TRUE(c) << nom;
    return c;
  }
  // Reads the first column of the first row, which suits the COUNT queries used here: they return
  // one row even when nothing matches.
  int n(const QString& sql) { return db->rawQuery(sql).first().first().toInt(); }
  QList<RequeteHttp> recues() {
    return etapesRecues(serveurEssai().requetesRecues("/meruva/mob/api_appercu_ventes.php"));
  }
  QStringList actions() {
    QStringList a;
    for (const auto& r : recues()) a << r.valeur("action");
    return a;
  }
  // Returns the request of that action at position `rang`, counted from 0. The counter goes down
  // only on a matching action, because && stops before it otherwise: with `rang` 1 the first match
  // brings it to 0 and the second is returned. When there is no such request, a failure is
  // recorded and an empty one comes back.
  RequeteHttp requete(const QString& action, int rang = 0) {
    for (const auto& r : recues())
      if (r.valeur("action") == action && rang-- == 0) return r;
    ADD_FAILURE() << action.toStdString();
    return {};
  }
  static QStringList trie(QStringList l) {
    l.sort();
    return l;
  }
  // Checks that the local basket is empty, that is, no line is left with status 3.
  void aucuneLigne() { EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = '3'"), 0); }
};

// A basket in two currencies, shown in both themes: each line keeps its own currency, while the
// amount to pay is one figure in the till's currency, francs here.
TEST_F(EcranCaisse, PanierTotauxEtPanierVide) {
  pref("devise", "FC");
  // The two quantities differ on purpose: the page must show the 2.5 of `qte_vente`, not the 3 of
  // `qte`.
  ligne(10, "USD",
        {{"produit", "Riz long grain parfumé de 25 kg"}, {"qte", 3}, {"qte_vente", 2.5}, {"tot_pv", 12.5}});
  // A line without a product name is still listed and still counted in the totals.
  ligne(5000, "FC", {{"produit", QVariant()}});
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* e = ouvrir();
    ASSERT_FALSE(e->findChild<QLabel*>("aucuneVente")->isVisible());
    QStringList totaux;
    for (auto* l : e->findChildren<QLabel*>("totalLigne")) totaux << l->text();
    EXPECT_EQ(totaux, QStringList({"Total: 12,50\u00a0USD", QStringLiteral("Total: 5\u202F000,00\u00a0FC")}));
    QStringList quantites;
    for (auto* l : e->findChildren<QLabel*>())
      if (l->text().startsWith("Quantité")) quantites << l->text();
    QStringList prix;
    for (auto* l : e->findChildren<QLabel*>())
      if (l->text().startsWith("Prix")) prix << l->text();
    // Amounts in the French form with the line's currency; quantities as people write them.
    EXPECT_EQ(quantites, QStringList({"Quantité: 2,5", "Quantité: 1"}));
    EXPECT_EQ(prix, QStringList({"Prix: 10,00\u00a0USD", QStringLiteral("Prix: 5\u202F000,00\u00a0FC")}));
    EXPECT_TRUE(e->findChild<QLabel*>("totalConverti")->text().endsWith("14,50\u00a0USD"));
    // 12.50 USD at 2 500 is 31 250 FC, and with the 5 000 FC line the amount to pay is 36 250 FC.
    // The converted total above is the same sum in dollars: 36 250 / 2 500 = 14.50.
    EXPECT_DOUBLE_EQ(e->montantAPayer(), 5000 + 12.5 * 2500);
    EXPECT_EQ(e->deviseAffichageTotal(), "FC");
    // Without a prefix in the preferences the invoice number is F followed by the test clock's
    // date and time, so the fixed clock makes it predictable.
    EXPECT_EQ(e->numeroFacture(), "F20250314093005");
    capturerCaisse(e, "panier");
    nav->back();
    epuiserEvenements();
  }

  // No user signed in: nothing is loaded, in any sector.
  for (const QString secteur : {"PHARMACIE", "RESTAURANT"}) {
    pref("secteur", secteur);
    pref("id", "");
    // Both lines seeded above are still in the table, so the empty page comes from the missing
    // sign-in and not from an empty basket.
    auto* e = ouvrir();
    EXPECT_TRUE(e->findChild<QLabel*>("aucuneVente")->isVisible()) << secteur.toStdString();
    capturerCaisse(e, "panier_vide");
    nav->back();
  }
}

// The three layouts of the panel, and the medical wording.
TEST_F(EcranCaisse, DispositionsDuDialogue) {
  // What a sector's dialog must show. The four flags give the visibility of the amount, its
  // currency choice, the detail field and the address field, and `libelleClient` is compared as a
  // whole text, asterisk included.
  struct Cas {
    QString secteur;
    bool montant, devise, detail, adresse;
    QString libelleClient;
  };
  // ECOLE shows none of the four parts. ControlesAvantEnregistrement relies on this: with no
  // amount field, its sale counts as short.
  const QList<Cas> cas = {{"PHARMACIE", true, false, true, false, "Nom du client *"},
                          {"RESTAURANT", true, true, false, false, "Nom du client *"},
                          {"ECOLE", false, false, false, false, "Nom du client *"},
                          {"CENTRE DE SANTE", true, true, true, true, "Nom du Patient *"}};
  ligne(10);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.secteur.toStdString());
    pref("secteur", c.secteur);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      auto* e = ouvrir();
      auto* d = dialogue(e);
      EXPECT_EQ(d->findChild<QLineEdit*>("champMontant")->isVisible(), c.montant);
      EXPECT_EQ(d->findChild<QComboBox*>("deviseMontant")->isVisible(), c.devise);
      EXPECT_EQ(d->findChild<QWidget*>("champDetail")->isVisible(), c.detail);
      EXPECT_EQ(d->findChild<QWidget*>("champAdresse")->isVisible(), c.adresse);
      // The wording is looked for among all the labels of the dialog, so the check holds wherever
      // the layout of the sector puts it.
      bool trouve = false;
      for (auto* l : d->findChildren<QLabel*>()) trouve |= l->text() == c.libelleClient;
      EXPECT_TRUE(trouve);
      if (c.secteur == "CENTRE DE SANTE") {
        bool naissance = false;
        for (auto* l : d->findChildren<QLabel*>()) naissance |= l->text() == "Date de naissance";
        EXPECT_TRUE(naissance);
      }
      QString nom = c.secteur.toLower();
      nom.replace(' ', '_');
      capturerAvecFeuilles(nav, "dialogue_" + nom);
      // The payment modes and the percentage panel are captured for one sector only. Each is
      // closed before the next picture, as a capture shows every dialog still open.
      if (c.secteur == "PHARMACIE") {
        QDialog* modes = d->ouvrirModes();
        capturerAvecFeuilles(nav, "feuille_modes");
        modes->close();
        QDialog* pourcent = d->ouvrirModalRemise();
        capturerAvecFeuilles(nav, "remise_pourcent");
        pourcent->close();
      }
      d->close();
      nav->back();
      epuiserEvenements();
    }
  }
}

// Amounts compared in whole cents (halves away from zero), in the invoice's currency.
TEST_F(EcranCaisse, MontantCouvertEnCentimesEtConverti) {
  ligne(100);
  auto* e = ouvrir();
  auto* d = dialogue(e);
  auto* montant = champ(d, "champMontant");
  // Four decimals: three after one separator ("99.995") is refused as ambiguous.
  const QList<QPair<QString, bool>> cas = {{"99.9940", true},   {"99.9950", false}, {"99.9990", false},
                                           {"100.0090", false}, {"100", false},     {"99,99", true},
                                           {"", true}};
  // The invoice is 100 USD, or 10 000 cents. 99.9940 rounds to 9 999 and is short; 99.9950 rounds
  // to 10 000 and covers it. An empty field counts as short, and the two methods must give
  // opposite answers for each text.
  for (const auto& [texte, court] : cas) {
    montant->setText(texte);
    EXPECT_EQ(d->montantInferieur(), court) << texte.toStdString();
    EXPECT_EQ(d->montantSuffisant(), !court) << texte.toStdString();
  }
  d->close();
  nav->back();

  // 25 USD against 50 000 FC at 2500 covers it; the difference lines say so, in the dollars received.
  {
    const proprietaires::PorteeEssai essai;
    // The dollar line has to go: with it left in the basket, the next invoice would hold two
    // currencies instead of 50 000 FC alone.
    semis(db).rawUpdate("DELETE FROM ventes");
  }
  ligne(50000, "FC");
  // The restaurant layout is needed here because it shows the currency choice for the amount,
  // which the pharmacy layout hides.
  pref("secteur", "RESTAURANT");
  pref("devise", "FC");
  e = ouvrir();
  d = dialogue(e);
  d->findChild<QComboBox*>("deviseMontant")->setCurrentText("USD");
  champ(d, "champMontant")->setText("25");
  EXPECT_FALSE(d->montantInferieur());
  // 25 USD is worth 62 500 FC, which is 12 500 FC above the invoice. Brought back to the currency
  // received, that is 12 500 / 2 500 = 5 USD.
  EXPECT_EQ(d->findChild<QLabel*>("difference")->text(), QStringLiteral("Différence : 5,00\u00a0USD"));
  EXPECT_EQ(d->findChild<QLabel*>("equivalentUsd")->text(), "Équivalent en USD : 5,00\u00a0USD");
  capturerAvecFeuilles(nav, "dialogue_difference");
}

// 30 000 FC tendered on 28 300: the change to hand back is shown; nothing while the amount is short
// or exact, the discount counted.
TEST_F(EcranCaisse, RenduQuandLeMontantDepasse) {
  // The change is the amount received less the total after discount. Both fields feed it, so the
  // cases vary the two together.
  pref("devise", "FC");
  ligne(28300, "FC");
  auto* e = ouvrir();
  auto* d = dialogue(e);
  auto* rendu = d->findChild<QLabel*>("renduMonnaie");
  ASSERT_NE(rendu, nullptr);
  // A discount of 300 brings the 28 300 down to 28 000: 28 000 received is then exact and shows
  // nothing, while 29 000 gives 1 000 back.
  const struct {
    const char* montant;
    const char* remise;
    const char* texte;  // empty: hidden
  } cas[] = {{"30000", "", "Rendu : 1 700,00 FC"},
             {"30 000,50", "", "Rendu : 1 700,50 FC"},
             {"28300", "", ""},
             {"20000", "", ""},
             {"28000", "300", ""},
             {"29000", "300", "Rendu : 1 000,00 FC"},
             // Refused at validation (more than two decimals): no change is promised for it.
             {"28 300,009500", "", ""}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.montant);
    champ(d, "champRemise")->setText(QString::fromUtf8(c.remise));
    champ(d, "champMontant")->setText(QString::fromUtf8(c.montant));
    // An empty expected text starts with its closing zero, so this reads as: the label is visible
    // only when the case expects a text.
    EXPECT_EQ(rendu->isVisible(), *c.texte != 0);
    if (*c.texte) {
      QString t = rendu->text();
      // Amounts use a narrow no-break space between thousands and a no-break space before the
      // currency. Both are turned into plain spaces to match the table.
      t.replace(QChar(0x202F), ' ').replace(QChar(0xA0), ' ');
      EXPECT_EQ(t, QString::fromUtf8(c.texte));
    }
  }
  champ(d, "champRemise")->clear();
  champ(d, "champMontant")->setText("30000");
  capturerAvecFeuilles(nav, "dialogue_rendu");
}

// The amount the dialog writes when a client is named is replaced by what the cashier then types.
TEST_F(EcranCaisse, MontantPreRempliRemplaceParLaSaisie) {
  pref("devise", "FC");
  ligne(9500, "FC");
  auto* e = ouvrir();
  auto* d = dialogue(e);
  auto* client = champ(d, "champClient");
  client->setFocus();
  // Key presses emit textEdited, which setText() does not. Other tests call setText() and emit
  // that signal by hand to get the same filling of the amount.
  QTest::keyClicks(client, "Kabila");
  auto* montant = champ(d, "champMontant");
  EXPECT_EQ(lecteurNombre::lire(montant->text()), 9500.0);
  // The click has to leave the amount written by the dialog ready to be replaced. If it only
  // placed the cursor, the digits typed next would be mixed into 9 500,00 instead of giving 10000.
  QTest::mouseClick(montant, Qt::LeftButton, {}, montant->rect().center());
  epuiserEvenements();
  QTest::keyClicks(montant, "10000");
  EXPECT_EQ(montant->text(), "10000");
  // The page's own copy follows the field, and it is from this copy that the sale is recorded.
  EXPECT_EQ(e->saisie.montant, "10000");
  // Once typed, the field is the cashier's: a later click places the cursor as usual.
  client->setFocus();
  QTest::mouseClick(montant, Qt::LeftButton, {}, montant->rect().center());
  epuiserEvenements();
  // End puts the cursor after the last digit wherever the click landed, so the 0 is added to 10000
  // and gives 100000.
  QTest::keyClick(montant, Qt::Key_End);
  QTest::keyClicks(montant, "0");
  EXPECT_EQ(montant->text(), "100000");
}

// Without "Accorder des remises" the dialog offers no discount; the Admin always may.
TEST_F(EcranCaisse, RemiseSelonLeDroit) {
  ligne(100);
  for (const CasDroitRemise& c : kCasDroitRemise) {
    SCOPED_TRACE(c.nom());
    // The right is set before the page is opened, so each case is judged on a new page and a new
    // dialog.
    appliquerDroitRemise(c);
    auto* e = ouvrir();
    auto* d = dialogue(e);
    // isVisibleTo() asks whether the block would show if the dialog were shown, so the answer
    // depends on the right and not on the state of the windows around it.
    EXPECT_EQ(champ<QWidget>(d, "blocRemise")->isVisibleTo(d), c.accorde);
    d->close();
  }
}

// The till prefers dollars but the only line is in francs, so the discount is worked out in
// francs: 10 % of 25 000 is 2 500, which leaves 22 500. Applying it writes the amount, not the
// percentage, into the dialog's discount field.
TEST_F(EcranCaisse, RemiseEnPourcent) {
  pref("devise", "USD");
  pref("secteur", "PME");
  ligne(25000, "FC");
  auto* e = ouvrir();
  auto* d = dialogue(e);
  QDialog* p = d->ouvrirModalRemise();
  epuiserEvenements();
  // What "Appliquer" would refuse shows no figure, never the total at 0 %.
  for (const char* refuse : {"abc", "-10", "0,001"}) {
    p->findChild<QLineEdit*>("champPourcentage")->setText(refuse);
    EXPECT_EQ(p->findChild<QLabel*>("remiseCalculee")->text(), QString()) << refuse;
    EXPECT_EQ(p->findChild<QLabel*>("totalCalcule")->text(), QString()) << refuse;
  }
  p->findChild<QLineEdit*>("champPourcentage")->setText("10");
  EXPECT_EQ(p->findChild<QLabel*>("remiseCalculee")->text(), "Remise: 2\u202F500,00\u00a0FC");
  EXPECT_TRUE(p->findChild<QLabel*>("totalCalcule")->text().endsWith("500,00\u00a0FC"));
  capturerAvecFeuilles(nav, "remise_pourcent");
  p->findChild<QPushButton*>("appliquerRemise")->click();
  EXPECT_EQ(champ(d, "champRemise")->text(), "2\u202F500,00");
  // The discount keeps its currency with it, so that 2 500 is not later taken for dollars, the
  // till's preferred currency.
  EXPECT_EQ(e->saisie.deviseRemise, "FC");
  EXPECT_DOUBLE_EQ(d->totalApresRemise(), 22500);
  const QString t = d->findChild<QLabel*>("totalApresRemise")->text();
  EXPECT_TRUE(t.startsWith("Total après remise : 22") && t.endsWith("500,00\u00a0FC")) << t.toStdString();

  // Above 100 %: negative in the small panel, nothing below 0 once applied.
  p = d->ouvrirModalRemise();
  p->findChild<QLineEdit*>("champPourcentage")->setText("120");
  // 120 % of 25 000 is 30 000, so the panel shows -5 000. Once it is applied, the dialog's total
  // stops at 0.
  EXPECT_TRUE(p->findChild<QLabel*>("totalCalcule")->text().contains("-5"));
  p->findChild<QPushButton*>("appliquerRemise")->click();
  EXPECT_DOUBLE_EQ(d->totalApresRemise(), 0);
}

// Follows one sale through a change of payment mode, a closing and a reopening of the dialog, up
// to the recording. The entered values must survive the closing, and the sale must carry them. The
// firm's treasury accounts seeded here are what the page offers as payment modes.
TEST_F(EcranCaisse, ModesEtValeursGardeesApresFermeture) {
  db->insert("compte_tresorerie", {{"compte", "Cash"}, {"idm", "M1"}, {"status", "0"}});
  db->insert("compte_tresorerie", {{"compte", "Banque"}, {"idm", "M1"}, {"status", "0"}});
  ligne(10);
  auto* e = ouvrir();
  ASSERT_TRUE(e->modesPaiement().contains("Banque"));
  auto* d = dialogue(e);
  champ(d, "champClient")->setText("Jean");
  // setText() does not emit textEdited, so the signal is sent by hand to make the dialog react as
  // it does to typing.
  Q_EMIT champ(d, "champClient")->textEdited("Jean");
  EXPECT_EQ(champ(d, "champMontant")->text(), "10,00");  // the amount to pay fills the empty field
  champ(d, "champTelephone")->setText("0810000001");
  champ(d, "champRemise")->setText("1,5");
  QDialog* modes = d->ouvrirModes();
  epuiserEvenements();
  capturerAvecFeuilles(nav, "feuille_modes");
  modes->findChild<QPushButton*>("mode_Banque")->click();
  epuiserEvenements();
  EXPECT_EQ(e->saisie.modePaiement, "Banque");
  // The deposit slip field is visible once the bank mode has been chosen, and what is typed there
  // ends up on the sale's rows.
  EXPECT_TRUE(d->findChild<QWidget*>("champBordereau")->findChild<QLineEdit*>()->isVisible());
  d->findChild<QWidget*>("champBordereau")->findChild<QLineEdit*>()->setText("BRD-77");
  // Closed by a drag, opened again: everything is still there.
  auto* poignee = d->findChild<QLabel*>("poigneePaiement");
  QTest::mousePress(poignee, Qt::LeftButton);
  // The release is built by hand so that it can fall 90 pixels down from the top of the handle.
  // With the press before it, the dialog takes this as a drag and closes.
  QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(2, 90), poignee->mapToGlobal(QPointF(2, 90)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(poignee, &relache);
  epuiserEvenements();
  ASSERT_FALSE(d->isVisible());
  d = dialogue(e);
  EXPECT_EQ(champ(d, "champClient")->text(), "Jean");
  EXPECT_EQ(champ(d, "champTelephone")->text(), "0810000001");
  // The amount the dialog wrote follows the discount.
  EXPECT_EQ(champ(d, "champMontant")->text(), "8,50");
  EXPECT_EQ(champ(d, "champRemise")->text(), "1,5");
  EXPECT_EQ(d->findChild<QPushButton*>("champMode")->text(), "Banque  ▾");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
  // The comma is read: 1.5 off, and the deposit reference on the invoice.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE produit = 'Remise' AND remise = 1.5"), 1);
  // Two rows carry the slip number: the product line and the separate discount line. Both are
  // closed with status 0.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE num_bordereau = 'BRD-77' AND status = 0"), 2);
}

// Only the answer to the latest text fills the list; a choice fills the fields.
TEST_F(EcranCaisse, SuggestionsDuDernierTexte) {
  // With this preference on, the search asks the server, where an answer can be held back. The
  // second half of the test turns it off and searches the local table.
  pref("internet_only", "oui");
  // The register's customers as devices of the firm pushed them; one removed, one another firm's.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    const auto client = [&](const char* iu, const char* nom, const char* tel, const char* idm,
                            const char* status) {
      lignesPousseesSemees::pousser(
          b, QStringLiteral("clients"), QLatin1String(idm), QStringLiteral("S1"),
          QJsonObject{{"iu", iu}, {"client", nom}, {"tel", tel}, {"status", status}});
    };
    client("CL1", "Jean Kabila", "0811", "M1", "0");
    client("CL2", "Jeanne", "0822", "M1", "0");
    client("CL3", "Paul", "", "M1", "0");
    client("CL4", "Jeanne partie", "0833", "M1", "1");
    client("CL5", "Jeanne", "0844", "M2", "0");
  });
  auto* e = ouvrir();
  auto* d = dialogue(e);
  // The first search's answer is held by the stand-in until the second's has been shown.
  struct Porte {
    ServeurEssai* serveur;
    std::atomic<bool> ouverte{false};
    std::atomic<int> recues{0};
  };
  const auto porte = std::make_shared<Porte>();
  porte->serveur = &serveurEssai();
  serveurEssai().setIntercepteur([porte](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin == QLatin1String("/meruva/mob/api_appercu_ventes.php") && porte->recues++ == 0)
      while (!porte->ouverte && porte->serveur->http().patienter(5)) {
      }
    return std::nullopt;
  });
  lancerTache(d->rechercherClients("J"), "lente");
  ASSERT_TRUE(attendreQue([&] { return porte->recues == 1; }));
  lancerTache(d->rechercherClients("Jeanne"), "rapide");
  // Three seeded clients have a name starting with Jeanne, but only one is both live and of firm
  // M1. A size of 1 therefore also shows that the removed client and the other firm's client were
  // left out.
  ASSERT_TRUE(attendreQue([&] { return d->suggestions().size() == 1; }));
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);  // the first search still waits
  porte->ouverte = true;
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  serveurEssai().setIntercepteur({});
  // The late answer has arrived by now and must have been dropped. The search for J matches both
  // Jean Kabila and Jeanne, so showing it would have given two entries.
  ASSERT_EQ(d->suggestions().size(), 1);
  EXPECT_EQ(d->suggestions().first().value("client").toString(), "Jeanne");
  EXPECT_TRUE(d->findChild<QListWidget*>("suggestionsClients")->isVisible());
  capturerAvecFeuilles(nav, "suggestions");
  d->selectionnerClient(d->suggestions().first());
  EXPECT_EQ(champ(d, "champTelephone")->text(), "0822");
  EXPECT_EQ(e->saisie.client, "Jeanne");
  EXPECT_FALSE(d->findChild<QListWidget*>("suggestionsClients")->isVisible());
  d->close();
  nav->back();

  // Locally an empty text lists the firm's live clients; one without telephone empties the field.
  pref("internet_only", "non");
  {
    const proprietaires::PorteeEssai essai;
    db->insert("clients", {{"client", "Paul"}, {"tel", ""}, {"idm", "M1"}, {"status", 0}});
    db->insert("clients", {{"client", "Parti"}, {"tel", "09"}, {"idm", "M1"}, {"status", 1}});
    db->insert("clients", {{"client", "Autre firme"}, {"tel", "07"}, {"idm", "M2"}, {"status", 0}});
  }
  e = ouvrir();
  d = dialogue(e);
  // A number is put in first so that the choice below can be seen to clear it. If the field were
  // only filled when the client has a telephone, the 0999 would stay with the wrong person.
  champ(d, "champTelephone")->setText("0999");
  attendre(d->rechercherClients(""));
  // Of the three rows inserted, one has status 1 and one belongs to firm M2, which leaves one
  // client.
  ASSERT_EQ(d->suggestions().size(), 1);
  d->selectionnerClient(d->suggestions().first());
  EXPECT_EQ(champ(d, "champTelephone")->text(), "");
  EXPECT_EQ(champ(d, "champClient")->text(), "Paul");
}

// Goes through the checks made before a sale is written. On a refusal the line must keep its
// status 3, so that the cashier can correct the entry and try again.
TEST_F(EcranCaisse, ControlesAvantEnregistrement) {
  ligne(10);
  pref("secteur", "ECOLE");  // no amount field: every sale is short
  auto* e = ouvrir();
  auto* d = dialogue(e);
  attendre(d->validerEtEnvoyer());
  EXPECT_EQ(Avis::dernier(), "Le numéro de téléphone est obligatoire.");
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = '3'"), 1);
  d->close();
  nav->back();

  // "mpesa" is no mobile-money mode: the ordinary checks apply.
  pref("secteur", "PME");
  e = ouvrir();
  // Set on the page before the dialog is shown, so the dialog opens with these values. Modes are
  // compared with their case: the same name in capitals, at the end of this test, takes the
  // mobile-money path.
  e->saisie.modePaiement = "mpesa";
  e->saisie.client = "Jean";
  e->saisie.telephone = "081";
  d = dialogue(e);
  attendre(d->validerEtEnvoyer());
  // The error is a label attached to the field at fault, and the next validation changes its text:
  // first the missing amount, then the text that is no number.
  ASSERT_TRUE(erreurChamp::etiquette(champ(d, "champMontant")));
  EXPECT_EQ(erreurChamp::etiquette(champ(d, "champMontant"))->text(), "Montant payé est obligatoire.");
  champ(d, "champMontant")->setText("dix");
  attendre(d->validerEtEnvoyer());
  EXPECT_EQ(erreurChamp::etiquette(champ(d, "champMontant"))->text(),
            "Montant payé : « dix » n'est pas un nombre.");
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = '3'"), 1);
  d->close();
  nav->back();

  // "MPESA" with nothing typed goes straight to the payment screen with the amount to pay.
  e = ouvrir();
  e->saisie = SaisieVente{};
  e->saisie.modePaiement = "MPESA";
  d = dialogue(e);
  attendre(d->validerEtEnvoyer());
  // None of the checks above stopped this sale: there is no client, no telephone and no amount,
  // and the payment screen opens with the 10 USD due.
  auto* m = qobject_cast<PaiementMobileScreen*>(nav->courant());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->findChild<QLineEdit*>("montantMobile")->text(), "10,00");
}

// With this preference on, the dialog leaves no way to record an unpaid sale in these sectors: the
// button that skips the form is hidden, and the simple save shows only once the amount covers the
// 10 USD due. In HOPITAL it stays hidden even then.
TEST_F(EcranCaisse, VentesACreditCoupees) {
  pref("ventes_credit_actif", "oui");
  ligne(10);
  for (const QString secteur : {"PHARMACIE", "CENTRE DE SANTE", "HOPITAL"}) {
    pref("secteur", secteur);
    auto* e = ouvrir();
    auto* d = dialogue(e);
    EXPECT_FALSE(d->findChild<QPushButton*>("ignorer")->isVisible());
    champ(d, "champMontant")->setText("5");
    EXPECT_FALSE(d->findChild<QPushButton*>("enregistrerSimple")->isVisible());
    champ(d, "champMontant")->setText("10");
    EXPECT_EQ(d->findChild<QPushButton*>("enregistrerSimple")->isVisible(), secteur != "HOPITAL")
        << secteur.toStdString();
    if (secteur == "PHARMACIE") capturerAvecFeuilles(nav, "dialogue_credit_coupe");
    d->close();
    nav->back();
  }
}

// A clinic's till takes francs as dollars, and a consultation paid in part is owed by the registered
// patient, not by a copy of him.
TEST_F(EcranCaisse, CliniqueEnFrancsSurLePatientInscrit) {
  pref("secteur", "CLINIQUE");
  // The patient is registered beforehand with the name and telephone that will be typed. The sale
  // has to find him and use his identifier P1, not create a second record.
  semis(db).insert("patients", Row{{"nom", "Mukendi"},
                                   {"prenom", "Jean"},
                                   {"telephone", "0811111111"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"},
                                   {"status", 0},
                                   {"iu", "P1"},
                                   {"total_facture", 0},
                                   {"total_paye", 0}});
  ligne(30);
  auto* e = ouvrir();
  auto* d = dialogue(e);
  champ(d, "champClient")->setText("Mukendi Jean");
  champ(d, "champTelephone")->setText("0811111111");
  d->findChild<QComboBox*>("deviseMontant")->setCurrentText("FC");
  champ(d, "champMontant")->setText("100000");  // 40 USD at 2 500
  QString rendu = d->findChild<QLabel*>("renduMonnaie")->text();
  // The 30 USD due is 75 000 FC, so 100 000 FC gives 25 000 FC back, counted in the francs
  // received.
  EXPECT_EQ(rendu.replace(QChar(0xA0), ' '), QStringLiteral("Rendu : 25\u202F000,00 FC"));
  champ(d, "champMontant")->setText("25000");  // 10 USD
  EXPECT_TRUE(d->montantInferieur());
  attendre(d->validerEtEnvoyer());
  const Rows patients = db->rawQuery("SELECT iu, total_facture, total_paye FROM patients");
  ASSERT_EQ(patients.size(), 1);
  // The patient is billed the full 30 USD and credited with the 10 USD paid, so his record shows
  // 20 USD owing. The consultation line checked below holds only the 10 USD received.
  EXPECT_DOUBLE_EQ(patients[0]["total_facture"].toDouble(), 30);
  EXPECT_DOUBLE_EQ(patients[0]["total_paye"].toDouble(), 10);
  // The patient's identifier is left in the preferences after the sale, and it must be the
  // registered one.
  EXPECT_EQ(PreferencesStore::instance().texte("iup"), "P1");
  EXPECT_DOUBLE_EQ(
      db->rawQuery("SELECT tot_pv FROM ventes WHERE nature = 'CONSULTATION'").first()["tot_pv"].toDouble(),
      10);
}

// The clinic's difference and change are counted in the currency chosen for the amount, and an amount
// the dialog wrote follows a switch of that currency instead of being read as another one.
TEST_F(EcranCaisse, CliniqueDifferenceDansLaDeviseChoisie) {
  pref("secteur", "CLINIQUE");
  ligne(30);  // USD; 75 000 FC at 2 500
  auto* e = ouvrir();
  auto* d = dialogue(e);
  auto* devise = d->findChild<QComboBox*>("deviseMontant");
  auto* montant = champ(d, "champMontant");
  const auto texte = [&](const char* nom) { return d->findChild<QLabel*>(nom)->text(); };
  devise->setCurrentText("FC");
  montant->setText("84000");
  // 84 000 FC received on 75 000 FC due leaves 9 000 FC, and both labels say so in francs although
  // the invoice is in dollars.
  EXPECT_EQ(texte("difference"), QStringLiteral("Différence : 9\u202F000,00\u00a0FC"));
  EXPECT_EQ(texte("renduMonnaie"), QStringLiteral("Rendu : 9\u202F000,00\u00a0FC"));
  montant->setText("75000");
  EXPECT_EQ(texte("difference"), QStringLiteral("Différence : 0,00\u00a0FC"));
  EXPECT_FALSE(d->findChild<QLabel*>("renduMonnaie")->isVisible());

  // Written by the dialog in dollars, the amount becomes the francs due when francs are chosen.
  devise->setCurrentText("USD");
  // The field is emptied so that the dialog may fill it again; the amount it then writes is its
  // own and not the cashier's.
  montant->clear();
  champ(d, "champClient")->setText("Mukendi");
  Q_EMIT champ(d, "champClient")->textEdited("Mukendi");
  EXPECT_EQ(montant->text(), "30,00");
  devise->setCurrentText("FC");
  // 30 USD at 2 500 is 75 000 FC. Had the text stayed at 30,00 when the currency changed, it would
  // have been read as 30 francs and the sale would have counted as short.
  EXPECT_EQ(montant->text(), QStringLiteral("75\u202F000,00"));
  EXPECT_EQ(texte("difference"), QStringLiteral("Différence : 0,00\u00a0FC"));
  EXPECT_FALSE(d->montantInferieur());
  champ(d, "champTelephone")->setText("0811111111");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
  // Paid in full: the consultation and the patient's record hold the 30 USD.
  const Row consultation = db->rawQuery("SELECT tot_pv FROM ventes WHERE nature = 'CONSULTATION'").first();
  // The payment came in francs but the record stays in the invoice's currency: 75 000 / 2 500 = 30
  // USD.
  EXPECT_DOUBLE_EQ(consultation["tot_pv"].toDouble(), 30);
  const Row patient = db->rawQuery("SELECT total_facture, total_paye FROM patients").first();
  EXPECT_DOUBLE_EQ(patient["total_facture"].toDouble(), 30);
  EXPECT_DOUBLE_EQ(patient["total_paye"].toDouble(), 30);
}

// A basket of francs and dollars at a till that cannot tell which came: either button asks, and the
// lines are booked in the currency answered, the drawer's figure with them.
TEST_F(EcranCaisse, PanierEnDeuxDevisesDemandeLaDeviseRecue) {
  pref("devise", "FC");
  pref("taux", "2800");
  // One round of the test: the button pressed, the currency answered, the total expected in that
  // currency, and whether the basket is on the server.
  struct Cas {
    const char* bouton;
    const char* reponse;
    double total;
    bool enLigne;
  };
  // At 2 800, the 45.50 USD is 127 400 FC, which with 12 000 FC makes 139 400 FC. The other way,
  // 12 000 FC is about 4.29 USD, which with 45.50 USD makes 49.79 USD.
  for (const Cas& c : {Cas{"ignorer", "FC", 139400, false}, Cas{"ignorer", "USD", 49.79, false},
                       Cas{"enregistrer", "FC", 139400, false}, Cas{"enregistrer", "USD", 49.79, false},
                       Cas{"ignorer", "USD", 49.79, true}, Cas{"enregistrer", "FC", 139400, true}}) {
    SCOPED_TRACE(std::string(c.bouton) + " " + c.reponse + (c.enLigne ? " en ligne" : ""));
    pref("internet_only", c.enLigne ? "oui" : "non");
    {
      const proprietaires::PorteeEssai essai;
      semis(db).rawUpdate("DELETE FROM ventes");
    }
    // The rounds reuse the identifiers L1 and L2, so the server's basket and its pushed sales are
    // emptied as well as the local table. A row left from an earlier round would change the sums
    // read at the end.
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.rawUpdate("DELETE FROM caisse_ventes");
      b.rawUpdate("DELETE FROM auto_sync_lignes WHERE tbl = 'ventes'");
    });
    const QList<Row> panier{essaiCaisse::enAttente({{"iu", "L1"},
                                                    {"produit", "Marteau"},
                                                    {"qte", 1},
                                                    {"pv", 12000},
                                                    {"tot_pv", 12000},
                                                    {"tva", 0},
                                                    {"remise", 0},
                                                    {"devise", "FC"}}),
                            essaiCaisse::enAttente({{"iu", "L2"},
                                                    {"produit", "Perceuse"},
                                                    {"qte", 1},
                                                    {"pv", 45.5},
                                                    {"tot_pv", 45.5},
                                                    {"tva", 0},
                                                    {"remise", 0},
                                                    {"devise", "USD"}})};
    for (const Row& l : panier) {
      const proprietaires::PorteeEssai essai;
      if (c.enLigne)
        ajouterLigneCaisseEssai(serveurEssai(), l);
      else
        semis(db).insert("ventes", l);
    }
    auto* e = ouvrir();
    auto* d = dialogue(e);
    EXPECT_EQ(d->findChild<QLabel*>("montantAPayer")->text(), QStringLiteral("139\u202F400,00\u00a0FC"));
    // The amount covers the whole invoice in francs, yet the question is still asked: a sufficient
    // amount does not tell which currency came in.
    champ(d, "champMontant")->setText("139400");
    d->findChild<QPushButton*>(c.bouton)->click();
    epuiserEvenements();
    auto* question = d->findChild<QDialog*>("dialogueDeviseReglement");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->findChild<QPushButton*>("reglement_USD")->text(),
              QStringLiteral("En dollars : 49,79\u00a0USD"));
    if (std::string(c.bouton) == "ignorer" && std::string(c.reponse) == "FC") {
      const auto image = [&] { return imageAvec(nav, {d, question}); };
      capturerImageDeuxThemes(image, "caisse_dialogue_devise_reglement");
    }
    // Cancelled, nothing is written; answered, the sale is booked.
    question->findChild<QPushButton*>("annulerReglement")->click();
    epuiserEvenements();
    // Both lines are still in the basket and the page has not changed, so the sale can be tried
    // again.
    EXPECT_EQ(e->ventes().size(), 2);
    EXPECT_EQ(nav->courant(), e);
    d->findChild<QPushButton*>(c.bouton)->click();
    epuiserEvenements();
    // The cancelled question may still be a child of the dialog at this point. Looking by name
    // alone could return that one, so the visible one is picked.
    question = nullptr;
    for (auto* q : d->findChildren<QDialog*>("dialogueDeviseReglement"))
      if (q->isVisible()) question = q;
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>(QStringLiteral("reglement_") + c.reponse)->click();
    ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
    // What the drawer reads: the sale's lines per currency, here or pushed on the account server.
    const QString sql = QStringLiteral(
                            "SELECT devise, SUM(tot_pv + tva - remise) AS total FROM %1 WHERE "
                            "status = '0' GROUP BY devise")
                            .arg(c.enLigne ? essaiCaisse::ventesPoussees() : QStringLiteral("ventes"));
    const Rows parDevise = c.enLigne
                               ? serveurEssai().avecBase([&](ConnexionSqlite& b) { return b.rawQuery(sql); })
                               : db->rawQuery(sql);
    // One row means that both lines were booked in the same currency; a line left in its own would
    // give a second group.
    ASSERT_EQ(parDevise.size(), 1);
    EXPECT_EQ(parDevise[0]["devise"].toString(), c.reponse);
    // Compared in whole cents, because the converted line is not a round figure: 12 000 / 2 800
    // has no exact value in dollars.
    EXPECT_EQ(montants::centimes(parDevise[0]["total"].toDouble()), montants::centimes(c.total));
    nav->back();
  }
}

// Paid above its price, a consultation is billed at its price: the rest is change.
TEST_F(EcranCaisse, ConsultationFactureeASonPrix) {
  // 30 USD is given for a consultation of 25 USD. The line, the patient's bill and the amount he
  // has paid must all say 25, so the 5 USD handed back appears nowhere. The recording is called
  // directly, which is why the amount is set on the page by hand.
  pref("secteur", "CLINIQUE");
  ligne(25);
  auto* e = ouvrir();
  e->saisie.montant = "30";
  ASSERT_TRUE(attendre(e->traiterEnregistrement("Marie", "0820000000")));
  const Row l = db->rawQuery("SELECT pv, tot_pv FROM ventes WHERE nature = 'CONSULTATION'").first();
  EXPECT_DOUBLE_EQ(l["pv"].toDouble(), 25);
  EXPECT_DOUBLE_EQ(l["tot_pv"].toDouble(), 25);
  const Row p = db->rawQuery("SELECT total_facture, total_paye FROM patients").first();
  EXPECT_DOUBLE_EQ(p["total_facture"].toDouble(), 25);
  EXPECT_DOUBLE_EQ(p["total_paye"].toDouble(), 25);
}

// Two sales follow each other on the same till, a medical one and then an ordinary one recorded
// without the form. The first leaves a patient identifier in the preferences, and the second must
// clear it, or it would stay attached to a sale that has no patient.
TEST_F(EcranCaisse, IgnorerApresUneVenteMedicaleNeLaissePasDePatient) {
  pref("secteur", "CENTRE DE SANTE");
  ligne(10);
  auto* e = ouvrir();
  e->saisie.montant = "10";
  ASSERT_TRUE(attendre(e->traiterEnregistrement("Marie", "0820000000")));
  // A new patient's identifier contains the till and the test clock's date and time, so its
  // beginning can be predicted.
  EXPECT_TRUE(PreferencesStore::instance().texte("iup").startsWith("PMRVU120250314093005"));
  nav->replace("AppercuVentes");
  pref("secteur", "PHARMACIE");
  ligne(7);
  e = ouvrir();
  e->saisie.client = "Paul";
  attendre(e->traiterIgnorer());
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerScreen");
  EXPECT_EQ(PreferencesStore::instance().texte("iup"), "");
  EXPECT_EQ(PreferencesStore::instance().texte("client"), "Paul");
  aucuneLigne();
}

// The till accepts only clients already known, and this one is not. The discount is set so that
// the test can show its separate line is not left behind by the refused sale.
TEST_F(EcranCaisse, ClientRefuseEtErreurAfficheeSansRienEcrire) {
  pref("clients_pre", "oui");
  ligne(10);
  auto* e = ouvrir();
  e->saisie.montant = "10";
  e->saisie.remise = "1";
  EXPECT_FALSE(attendre(e->traiterEnregistrement("Inconnu", "081")));
  EXPECT_EQ(BarreMessage::dernier(), "Le client n'existe pas");
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = '3'"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE produit = 'Remise'"), 0);
  // The busy flag must be off again after a refusal and also after an error, otherwise the page
  // would go on looking busy when the cashier tries again.
  EXPECT_FALSE(e->enTraitement());

  e->saisie.montant = "abc";
  // An unreadable amount is handled differently from a refused client: the message is shown in the
  // bar and the exception still reaches the caller.
  EXPECT_THROW(attendre(e->traiterEnregistrement("Inconnu", "081")), std::exception);
  EXPECT_EQ(BarreMessage::dernier(), "Erreur: Montant payé : « abc » n'est pas un nombre.");
  EXPECT_FALSE(e->enTraitement());
}

// Online: the sale's steps as the server receives them, in one call.
TEST_F(EcranCaisse, EnLigneCreditAvecRemise) {
  pref("internet_only", "oui");
  pref("valeur_initial_facture", "FAC");
  ajouterLigneCaisseEssai(serveurEssai(), essaiCaisse::enAttente({{"iu", "L1"},
                                                                  {"produit", "Riz"},
                                                                  {"qte", 2},
                                                                  {"pv", 50},
                                                                  {"tot_pv", 100},
                                                                  {"tva", 0},
                                                                  {"remise", 0}}));
  // An invoice the firm already closed: a pushed sale row.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::pousser(b, "ventes", "M1", "S1",
                                  {{"iu", "V1"}, {"facture", "FAC000011"}, {"status", "0"}});
  });
  auto* e = ouvrir();
  EXPECT_EQ(e->ventes().size(), 1);
  EXPECT_EQ(e->numeroFacture(), "FAC000002");
  EXPECT_TRUE(actions().contains("get_totals_by_devise"));
  EXPECT_EQ(requete("get_totals_by_devise").valeur("facture"), "U1");
  // The requests made while loading are forgotten here, so the lists checked below hold only the
  // steps of the sale.
  serveurEssai().oublierRequetes();

  e->saisie.montant = "60";
  e->saisie.remise = "10";
  e->saisie.modePaiement = "Banque";
  // The spaces around the slip number are there to be removed: the server must receive BRD 9, with
  // the inner space kept.
  e->saisie.bordereau = " BRD 9 ";
  EXPECT_TRUE(attendre(e->traiterEnregistrement("Jean", "081")));
  EXPECT_EQ(actions(), QStringList({"add_vente", "upsert_client_vente", "update_vente_status",
                                    "insert_journalier", "poser_bordereau"}));
  // The slip number is a step of the sale's one call.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/api_appercu_ventes.php").size(), 1);
  const QJsonObject remise = QJsonDocument::fromJson(requete("add_vente").valeur("data").toUtf8()).object();
  EXPECT_EQ(remise.value("produit").toString(), "Remise");
  EXPECT_EQ(remise.value("remise").toDouble(), 10);
  // Compared as raw text because parsing would lose what is checked here: the order of the fields
  // and the difference between 0 and 0.0.
  EXPECT_TRUE(requete("add_vente")
                  .valeur("data")
                  .startsWith(R"({"produit":"Remise","id_produit":"R88SIR1","qte":0,"pa":0.0)"));
  // 100 less a discount of 10 leaves 90, of which 60 is paid. The sale is therefore closed with
  // status 5 and marked as not settled in full; the client is billed 90.0 and the day book
  // receives 60.0.
  const auto credit = requete("update_vente_status");
  EXPECT_EQ(credit.valeur("status"), "5");
  EXPECT_EQ(credit.valeur("facture_owner"), "U1");
  EXPECT_EQ(credit.valeur("old_status"), "3");
  EXPECT_EQ(requete("upsert_client_vente").valeur("montant_facture"), "90.0");
  EXPECT_EQ(requete("upsert_client_vente").valeur("regle_en_totalite"), "0");
  EXPECT_EQ(requete("insert_journalier").valeur("montant"), "60.0");
  EXPECT_EQ(requete("poser_bordereau").valeur("num_bordereau"), "BRD 9");
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "FAC000002");
  // The requests show what was asked; these rows show what the server kept of it.
  const Rows lignes = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery("SELECT status, facture, num_bordereau FROM " + essaiCaisse::ventesPoussees() +
                      " WHERE iu = 'L1'");
  });
  EXPECT_EQ(lignes.first().value("status").toString(), "5");
  EXPECT_EQ(lignes.first().value("num_bordereau").toString(), "BRD 9");
}

// Online, the sale's answer lost on the way, or the call never received: asked again (by the device,
// then by the cashier), it is one sale, one day-book line, one client. A step the server refuses (a client
// it does not know) leaves nothing of the others, the discount line included.
TEST_F(EcranCaisse, EnLigneVenteCoupeeFaiteUneFois) {
  pref("internet_only", "oui");
  const auto compte = [this](const QString& sql) {
    return serveurEssai().avecBase(
        [&](ConnexionSqlite& b) { return b.rawQuery(sql).first().first().toInt(); });
  };
  // Puts the four counts into one text, so that a single comparison checks the whole state and a
  // failure shows every figure. Paid lines are those with status 5, as the sale pays 60 of the 90
  // due.
  const auto etat = [&] {
    return QStringLiteral("payées %1, remises %2, journal %3, clients %4")
        .arg(compte("SELECT COUNT(*) FROM " + essaiCaisse::ventesPoussees() +
                    " WHERE status = '5' AND produit = 'Riz'"))
        .arg(compte("SELECT COUNT(*) FROM " + essaiCaisse::ventesPoussees() + " WHERE produit = 'Remise'"))
        .arg(compte("SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'journaliers'"))
        .arg(compte("SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'clients'"));
  };
  const QString rien = "payées 0, remises 0, journal 0, clients 0";
  const QString une = "payées 1, remises 1, journal 1, clients 1";
  // Empties the server, puts the same single line in its basket and opens a page with the amounts
  // filled in. The client is handed back beside the page, to be given to the recording.
  const auto vendre = [&](const QString& client) {
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      // Each try starts on an empty server: the invoice number comes round again.
      b.rawUpdate("DELETE FROM caisse_ventes");
      b.rawUpdate("DELETE FROM auto_sync_lignes WHERE tbl IN ('ventes', 'journaliers', 'clients')");
      b.rawUpdate("DELETE FROM plafonds_lignes");
    });
    ajouterLigneCaisseEssai(serveurEssai(), essaiCaisse::enAttente({{"iu", "L1"},
                                                                    {"produit", "Riz"},
                                                                    {"qte", 1},
                                                                    {"pv", 100},
                                                                    {"tot_pv", 100},
                                                                    {"tva", 0},
                                                                    {"remise", 0}}));
    auto* e = ouvrir();
    e->saisie.montant = "60";
    e->saisie.remise = "10";
    return std::make_pair(e, client);
  };

  pref("clients_pre", "oui");
  auto [e, client] = vendre("Inconnu");
  EXPECT_FALSE(attendre(e->traiterEnregistrement(client, "081")));
  EXPECT_EQ(BarreMessage::dernier(), "Le client n'existe pas");
  // The client's step was refused, so none of the others may remain. The basket line is still
  // open, as the next check shows.
  EXPECT_EQ(etat(), rien);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM caisse_ventes WHERE status = '3'"), 1);
  nav->back();
  pref("clients_pre", "non");

  for (const auto& c : coupuresReponse()) {
    SCOPED_TRACE(c.nom);
    std::tie(e, client) = vendre("Jean");
    // Loses the given number of answers to the grouped call; `faite` says whether the server
    // carried out the work before the answer was lost.
    perdreReponses({"operation"}, c.perdues, c.faite);
    if (c.perdues > 1) {
      EXPECT_THROW(attendre(e->traiterEnregistrement(client, "081")), std::exception);
      EXPECT_TRUE(BarreMessage::dernier().endsWith(QString::fromUtf8(operationUnique::kSansReponse)))
          << BarreMessage::dernier().toStdString();
      // After the failure the server holds either the whole sale or nothing of it, depending on
      // whether the call had been carried out. The till cannot tell which, so it reports that no
      // answer came.
      EXPECT_EQ(etat(), c.faite ? une : rien);
      serveurEssai().effacerComportements();
    }
    // Puts another notice in place of the last one. Without it, a notice left from an earlier
    // round could be taken for the one checked below.
    Avis::info(QStringLiteral("Vente suivante"));
    // Same page and same entries, so this is the same sale asked again. When only one answer was
    // lost, it is the cashier's first try and the device's own repeat settles it; when more were
    // lost, it is his second.
    EXPECT_TRUE(attendre(e->traiterEnregistrement(client, "081")));
    serveurEssai().effacerComportements();
    EXPECT_EQ(etat(), une);
    // Both directions are checked: the cashier is told that the sale was already made when the
    // server had made it, and is not told so otherwise.
    EXPECT_EQ(Avis::dernier() == QString::fromUtf8(operationUnique::kDejaFaite), c.faite);
    nav->back();
  }
}

// Three sales sent to the server in turn, a restaurant table, a consultation and a sale recorded
// without the form, each with its own set of steps.
TEST_F(EcranCaisse, EnLigneTableConsultationEtIgnorer) {
  pref("internet_only", "oui");
  pref("secteur", "RESTAURANT");
  ajouterLigneCaisseEssai(serveurEssai(), essaiCaisse::enAttente({{"iu", "L1"},
                                                                  {"produit", "Poulet"},
                                                                  {"tot_pv", 20},
                                                                  {"tva", 0},
                                                                  {"remise", 0},
                                                                  {"facture", "U7"},
                                                                  {"tableid", "T1"}}));
  auto* e = ouvrir();
  // The line was entered under U7, not under this till's U1, and it still has to appear: a table's
  // basket is not limited to one till.
  ASSERT_EQ(e->ventes().size(), 1);
  EXPECT_FALSE(requete("get_totals_by_devise").aChamp("facture"));  // the server's rule for tables
  serveurEssai().oublierRequetes();
  e->saisie.montant = "20";
  ASSERT_TRUE(attendre(e->traiterEnregistrement("", "")));
  QStringList a = actions();
  // Sorted because this check is about which steps are sent and not about their order.
  a.sort();
  EXPECT_EQ(a, QStringList({"update_tbl_serveur", "update_vente_status", "upsert_client_vente"}));
  EXPECT_EQ(requete("update_vente_status").valeur("tableid"), "T1");
  EXPECT_EQ(requete("update_vente_status").valeur("heure"), "09:30");
  nav->back();

  pref("secteur", "HOPITAL");
  ajouterLigneCaisseEssai(
      serveurEssai(), essaiCaisse::enAttente({{"iu", "L2"}, {"produit", "Consultation"}, {"tot_pv", 15}}));
  e = ouvrir();
  serveurEssai().oublierRequetes();
  e->saisie.montant = "15";
  ASSERT_TRUE(attendre(e->traiterEnregistrement("Marie", "082")));
  // The order matters here and is compared as it stands: the basket is read again, its open lines
  // are deleted, one consultation line is added in their place, and the patient is written last.
  EXPECT_EQ(actions(), QStringList({"get_ventes", "delete_ventes_by_status", "add_vente", "insert_patient"}));
  // The deleted lines are replaced, not sold, so the request asks for the stock to be compensated.
  EXPECT_EQ(requete("delete_ventes_by_status").valeur("compenser_stock"), "oui");
  // The server and the preferences must hold the same patient identifier, or what reads the
  // preference after the sale would point to another patient.
  EXPECT_EQ(requete("insert_patient").valeur("iu"), PreferencesStore::instance().texte("iup"));
  nav->back();

  pref("secteur", "PHARMACIE");
  ajouterLigneCaisseEssai(serveurEssai(),
                          essaiCaisse::enAttente({{"iu", "L3"}, {"produit", "Sirop"}, {"tot_pv", 3}}));
  e = ouvrir();
  serveurEssai().oublierRequetes();
  e->saisie.client = "Paul ";
  e->saisie.modePaiement = "Cash";
  attendre(e->traiterIgnorer());
  a = actions();
  a.sort();
  EXPECT_EQ(a, QStringList({"update_vente_status", "upsert_client_vente"}));
  // A sale recorded without the form knows little about the client, so the step asks only for a
  // missing client to be created and leaves an existing one as it is.
  EXPECT_EQ(requete("upsert_client_vente").valeur("si_absent_seulement"), "1");
  EXPECT_EQ(requete("update_vente_status").valeur("mode_paiement"), "Cash");
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerScreen");
}

// Calls the API directly, with no page, to check the message given for each kind of bad answer.
// These are the texts the cashier may be shown.
TEST_F(EcranCaisse, EnLigneReponsesDefaillantes) {
  pref("internet_only", "oui");
  const QString chemin = "/meruva/mob/api_appercu_ventes.php";
  struct Cas {
    ComportementEssai c;
    QString message;
  };
  const QString longue(400, 'x');
  // An unreadable answer is quoted in its message, cut to 300 characters: the 6 of the opening tag
  // and 294 of the x that follow. The answer that gives an error status without a text falls back
  // to a general message.
  const QList<Cas> cas = {
      {{.statut = 500, .corps = "{}"}, "Exception: HTTP 500"},
      {{.statut = 200, .corps = "<html>" + longue.toUtf8()},
       "Exception: Réponse serveur invalide pour 'get_clients_by_name' : <html>" + longue.left(294)},
      {{.statut = 200, .corps = R"({"status":"error"})"}, "Exception: Erreur API"},
      {{.delaiMs = 4000}, "Exception: Le serveur ne répond pas (délai dépassé). Vérifiez votre connexion."},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(chemin, c.c);
    try {
      attendre(apiAppercu::appeler(true, "get_clients_by_name", {{"query", "a"}}));
      // Reached only if the call did not throw, which is a failure for each of these cases.
      ADD_FAILURE() << c.message.toStdString();
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
  serveurEssai().effacerComportements();
  try {
    attendre(apiAppercu::appeler(false, "get_ventes", {}));
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Exception: Mode hors ligne");
  }
  // An empty list and an empty object are accepted as answers: neither carries an error status, so
  // the call must not throw.
  for (const QString corps : {"[]", "{}"}) {
    serveurEssai().setComportement(chemin, {.statut = 200, .corps = corps.toUtf8()});
    EXPECT_NO_THROW(attendre(apiAppercu::appeler(true, "insert_patient", {})));
  }
}

// Mobile money: the sale is recorded once the gateway says so, once, and only then the receipt.
TEST_F(EcranCaisse, PaiementMobileMoneyPuisRecu) {
  scenarioPaiementSms(serveurEssai(), "accepte", 1);
  ligne(10);
  auto* e = ouvrir();
  e->saisie.modePaiement = "MPESA";
  e->saisie.client = "Jean";
  auto* d = dialogue(e);
  // Validation opens the payment screen instead of recording the sale, which waits for the
  // gateway's answer.
  attendre(d->validerEtEnvoyer());
  auto* m = qobject_cast<PaiementMobileScreen*>(nav->courant());
  ASSERT_TRUE(m);
  m->findChild<QLineEdit*>("telephoneMobile")->setText("0812345678");
  capturerCaisse(m, "mobile_idle");
  m->_confirmerPaiement();
  // Either phase will do: both come after the request was sent and before the receipt, which is
  // the moment to capture.
  ASSERT_TRUE(attendreQue([&] { return m->phase() == "pin" || m->phase() == "reseau"; }));
  capturerCaisse(m, "mobile_pin");
  QPointer<PaiementMobileScreen> garde(m);
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
  // Exactly one closed line: the answers polled from the gateway must not record the sale a second
  // time.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = 0 AND client = 'Jean'"), 1);
  aucuneLigne();
  const QJsonObject corps =
      QJsonDocument::fromJson(
          serveurEssai().requetesRecues("/prelk/mob/process_payment_brivexpos.php").first().corps)
          .object();
  // The number typed with a leading 0 is sent in its international form, with 243 in place of that
  // 0: 0812345678 becomes 243812345678.
  EXPECT_EQ(corps.value("Telephone").toString(), "243812345678");
  EXPECT_EQ(corps.value("CurrencyCode").toString(), "USD");
}

// The money is taken but the sale is refused, because the till accepts only known clients and this
// one is not registered. The payment must not be lost from sight: the screen stays, and the sale
// can be finished from it.
TEST_F(EcranCaisse, FinalisationRateeApresPaiementPuisReprise) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  pref("clients_pre", "oui");
  ligne(10);
  auto* e = ouvrir();
  e->saisie.modePaiement = "Airtel Money";
  e->saisie.client = "Nouveau";
  auto* d = dialogue(e);
  attendre(d->validerEtEnvoyer());
  auto* m = qobject_cast<PaiementMobileScreen*>(nav->courant());
  ASSERT_TRUE(m);
  m->findChild<QLineEdit*>("telephoneMobile")->setText("0991112223");
  m->_confirmerPaiement();
  QMessageBox* boite = nullptr;
  // The condition also stores the box it finds, so the pointer is set as soon as the wait
  // succeeds.
  ASSERT_TRUE(attendreQue([&] { return (boite = m->findChild<QMessageBox*>("venteNonEnregistree")); }));
  // The transaction's identifier is in the message so that the payment can be traced while no sale
  // carries it.
  EXPECT_TRUE(boite->text().contains(m->transactionId()));
  capturerAvecFeuilles(nav, "mobile_vente_non_enregistree");
  EXPECT_EQ(nav->courant(), m);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = '3'"), 1);

  {
    const proprietaires::PorteeEssai essai;
    // Registering the client removes the cause of the refusal while the box is still open, so the
    // retry from that box can succeed.
    db->insert("clients", {{"client", "Nouveau"}, {"status", 0}, {"idm", "M1"}});
  }
  boite->findChild<QPushButton*>("finaliserANouveau")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = 0 AND client = 'Nouveau'"), 1);
  aucuneLigne();
}

}  // namespace
