/*
 * Drives the members screen through selling a card, depositing boxes, paying a card out and
 * printing its passbook, then checks the message, the receipt, the stored rows or the saved files.
 * Member and card rows are handed to the screen, whose tasks open the sheets; a sheet is filled by
 * object name and its button pressed. A success pushes a receipt that prints into a spool, and a
 * refused entry keeps the sheet open with a message. Much of the arithmetic rests on two rules: a
 * card holds 31 boxes, and the first deposit gives up one stake as a fee.
 */
#include <QDirIterator>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "ecrans_fixture.h"
#include "secteurs/epargne_cartes/feuille_nouvelle_carte.h"
#include "secteurs/epargne_cartes/feuille_operation_carte.h"
#include "secteurs/epargne_cartes/imprimer_carte_epargne.h"
#include "secteurs/epargne_cartes/membres_epargne_carte_screen.h"
#include "support/spool_impression.h"

namespace testCartesScreen {

// The members screen with a print spool, so receipts print without a printer.
class CartesEcrans : public EpargneEcrans {
 protected:
  void SetUp() override {
    EpargneEcrans::SetUp();
    if (HasFatalFailure()) return;
    chemins::setDossierDocuments(dossier() + QStringLiteral("/documents"));
    spool = SpoolImpression::installer();
  }
  void TearDown() override {
    // The spool outlives the base teardown, so a print still under way while the fixture closes
    // has somewhere to go.
    EpargneEcrans::TearDown();
    spool.reset();
  }
  Row ligneMembre(const QString& iu) {
    // The member must exist: first() may not be called on an empty list. The row is read afresh at
    // the call, so it reflects what earlier steps stored.
    return sql(false, "SELECT * FROM membres_epargnes_cartes WHERE iu = ?", {iu}).first();
  }
  Row ligneCarte(const QString& iu) {
    return sql(false, "SELECT * FROM cartes_membres WHERE iu = ?", {iu}).first();
  }
  // The receipt pushed over the members screen, once its automatic print ended.
  ImprimerCarteEpargne* recu() {
    ImprimerCarteEpargne* r = nullptr;
    // The count is taken on entry, so a test can wait for its second or third receipt as well.
    // Call this right after the press that causes the print, or the print may already be counted.
    const size_t avant = spool->dialogues.size();
    attendreQue([&] { return (r = qobject_cast<ImprimerCarteEpargne*>(nav->courant())) != nullptr; });
    attendreQue([&] { return spool->dialogues.size() > avant; });
    // Waits for printing to end, so the caller can read the receipt and go back without leaving a
    // print running. A receipt that does not come gives null, which the tests assert on.
    if (r) attendreQue([r] { return !r->impressionEnCours(); });
    return r;
  }
  template <typename F>
  F* feuille(const QString& nom) {
    return qobject_cast<F*>(attendreDialogue(nom));
  }
  FeuilleOperationCarte* ouvrirOperation(MembresEpargneCarteScreen* e, const QString& iuMembre,
                                         const QString& iuCarte) {
    // Launched and not awaited, so the test gets the sheet back to fill and press while the task
    // may still be running.
    lancerTache(e->_showOperation(ligneMembre(iuMembre), ligneCarte(iuCarte)), QStringLiteral("test"));
    return feuille<FeuilleOperationCarte>(QStringLiteral("feuilleOperation"));
  }
  void saisir(QDialog* f, const char* champ, const QString& texte) {
    // setText replaces the whole entry and emits textChanged, not textEdited, so whatever follows
    // the typing live has to listen to textChanged. The name must be that of an existing
    // QLineEdit, since the result is used directly.
    f->findChild<QLineEdit*>(QString::fromLatin1(champ))->setText(texte);
  }
  std::shared_ptr<SpoolImpression> spool;
};

namespace {
QString plat(QString t) {
  t.replace(QChar(0x202F), QLatin1Char(' '));
  return t;
}
}  // namespace

TEST_F(CartesEcrans, VenteDeCartePrixDeviseEtRefus) {
  // Both preferences are set before the sheet opens, because the sheet takes its proposed price
  // and currency from them.
  pref("prix_carte_epargne", "1.5");
  pref("devise_carte", "CDF");
  const QString m = membre(QStringLiteral("Mukendi"));
  auto* e = montrer<MembresEpargneCarteScreen>();
  FeuilleNouvelleCarte* f = e->_showNouvelleCarte(ligneMembre(m));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Nouvelle carte — Mukendi Jean");
  EXPECT_EQ(f->texteMontant(), "1,50");
  EXPECT_EQ(f->devise(), "FC");  // a card currency outside the list: the firm's (none set)
  QStringList offertes;
  for (int i = 0; i < f->findChild<QComboBox*>("choixDevise")->count(); ++i)
    offertes << f->findChild<QComboBox*>("choixDevise")->itemText(i);
  EXPECT_EQ(offertes, QStringList({"FC", "USD", "EURO", "FCFA"}));
  EXPECT_EQ(f->moisChoisi(), "Mars");
  EXPECT_EQ(f->annee(), "2025");
  // Six entries from 2020 end at 2025, the year of the test's clock.
  EXPECT_EQ(f->findChild<QComboBox*>("choixAnnee")->itemText(0), "2020");
  EXPECT_EQ(f->findChild<QComboBox*>("choixAnnee")->count(), 6);
  // The proposed number has five digits and no leading zero, from 10000 to 99999; a typed one may
  // differ, as "00042" does below.
  EXPECT_TRUE(QRegularExpression("^[1-9]\\d{4}$").match(f->numero()).hasMatch()) << f->numero().toStdString();
  capturer(QStringLiteral("nouvelle_carte"), f);

  const struct {
    const char *mise, *numero, *montant, *message;
  } refus[] = {{"abc", "1", "", "Mise invalide. — Mise (épargne / jour) : « abc » n'est pas un nombre."},
               {"0", "1", "", "Mise invalide. — Mise (épargne / jour) : le montant doit dépasser zéro."},
               {"0,001", "1", "", "Mise invalide. — Mise (épargne / jour) : deux décimales au plus."},
               {"2,5", "1", "0,001", "Montant de la carte à payer : deux décimales au plus."},
               {"2,5", "  ", "", "Numéro requis."},
               {"2,5", "1", "abc", "Montant de la carte à payer : « abc » n'est pas un nombre."},
               {"2,5", "1", "-1500", "Montant de la carte à payer : un montant ne peut pas être négatif."}};
  // The same sheet serves the seven rows, which works because a refusal leaves it open. "0,001" is
  // refused for its decimals and not rounded to zero first.
  for (const auto& r : refus) {
    saisir(f, "champMise", QString::fromUtf8(r.mise));
    saisir(f, "champNumeroCarte", QString::fromUtf8(r.numero));
    saisir(f, "champMontantCarte", QString::fromUtf8(r.montant));
    cliquer(f, "boutonEnregistrer");
    epuiserEvenements();
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(r.message)) << r.mise << "/" << r.montant;
    EXPECT_TRUE(f->isVisible());
  }
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM cartes_membres"), 0);

  // Paid "1,5" in the card currency as it stands; the stake read with its comma.
  saisir(f, "champMise", "2,5");
  // The blanks around the number are trimmed, while its leading zeros stay: it is handled as text.
  saisir(f, "champNumeroCarte", " 00042 ");
  saisir(f, "champMontantCarte", "1,5");
  cliquer(f, "boutonEnregistrer");
  ImprimerCarteEpargne* r = recu();
  ASSERT_TRUE(r);
  const QVariantMap d = r->donnees();
  // The size and the list of 15 keys together fix the set: a missing key and an extra one both
  // fail.
  EXPECT_EQ(d.size(), 15);
  for (const char* cle : {"type", "titre", "membre", "telephone", "numero", "mise", "devise", "mois", "annee",
                          "date_operation", "montant", "nombre_case", "solde", "user", "iu"})
    EXPECT_TRUE(d.contains(QString::fromLatin1(cle))) << cle;
  EXPECT_EQ(d.value("type"), "carte");
  EXPECT_EQ(d.value("titre"), "Achat de carte");
  EXPECT_EQ(d.value("numero"), "00042");
  EXPECT_EQ(d.value("mise").toDouble(), 2.5);
  EXPECT_EQ(d.value("devise"), "FC");
  EXPECT_EQ(d.value("montant").toDouble(), 1.5);
  EXPECT_EQ(d.value("solde").toDouble(), 0);
  EXPECT_EQ(d.value("user"), "Agent Kabila");
  EXPECT_EQ(d.value("iu"), "20250307110000");
  EXPECT_EQ(d.value("date_operation"), "2025-03-07");
  EXPECT_EQ(spool->dialogues.size(), 1u);
  const Row vente = sql(false, "SELECT * FROM operations_epargne_carte WHERE operation = 'carte'").first();
  EXPECT_EQ(vente.value("montant").toDouble(), 1.5);
  // The sheet fell back to FC for the card, and the receipt shows that, but the sale keeps CDF,
  // the currency set in the preference.
  EXPECT_EQ(vente.value("devise"), "CDF");
  nav->back();

  // Nothing paid: the card without its purchase; a refused right opens nothing.
  f = e->_showNouvelleCarte(ligneMembre(m));
  ASSERT_TRUE(f);
  saisir(f, "champMise", "100");
  saisir(f, "champMontantCarte", "0");
  cliquer(f, "boutonEnregistrer");
  r = recu();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->donnees().value("montant").toDouble(), 0);
  // Two cards but one sale operation: a price of zero leaves no sale line.
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM cartes_membres"), 2);
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM operations_epargne_carte WHERE operation = 'carte'"), 1);
  nav->back();
  pref("ec_vendre_carte", "non");
  service().refresh();
  EXPECT_EQ(e->_showNouvelleCarte(ligneMembre(m)), nullptr);
  EXPECT_EQ(BarreMessage::dernier(),
            "Vous n'êtes pas autorisé à vendre une carte. Demandez l'accès à votre administrateur.");
  EXPECT_EQ(montants::centimes(-3) > 0 ? montants::formatFr(-3) : QString(), "");
  EXPECT_EQ(montants::centimes(0) > 0 ? montants::formatFr(0) : QString(), "");
  // Proposed as typed, and read back as the same amount.
  EXPECT_EQ(montants::centimes(18000) > 0 ? montants::formatFr(18000) : QString(), "18\u202F000,00");
  // The grouping space U+202F is accepted on reading, so the proposed text can be submitted
  // unchanged.
  EXPECT_EQ(lecteurNombre::lire(montants::centimes(18000) > 0 ? montants::formatFr(18000) : QString()),
            18000.0);
}

TEST_F(CartesEcrans, CartesActivesPuisDepotsAuPlafondDe31) {
  const QString sans = membre(QStringLiteral("Zola"));
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m, 1000, "FC");
  auto* e = montrer<MembresEpargneCarteScreen>();
  attendre(e->_showCartesOperation(ligneMembre(sans)));
  EXPECT_EQ(BarreMessage::dernier(), "Aucune carte active pour ce membre.");
  EXPECT_EQ(dialogue(QStringLiteral("feuilleCartes")), nullptr);

  // The member's tile opens the sheet of cards, a card tile the operation sheet.
  attendre(e->_showCartesOperation(ligneMembre(m)));
  QDialog* cartes = attendreDialogue(QStringLiteral("feuilleCartes"));
  ASSERT_TRUE(cartes);
  EXPECT_EQ(cartes->windowTitle(), "Cartes actives — Mukendi Jean");
  EXPECT_EQ(plat(enfant<QLabel>(cartes, "miseCarte")->text()), "Mise : 1 000,00\u00a0FC");
  capturer(QStringLiteral("cartes_actives"), cartes);
  QWidget* tuile = enfant<QWidget>(cartes, "tuileCarte");
  QTest::mouseClick(tuile, Qt::LeftButton, {}, QPoint(20, 20));
  auto* f = feuille<FeuilleOperationCarte>(QStringLiteral("feuilleOperation"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Opération — Carte N° C-01");

  // The first deposit keeps one stake as fee.
  saisir(f, "champCases", "2");
  // The total is the gross amount, 2 times 1 000; the fee shows up in the balance on the receipt,
  // which is 1 000.
  EXPECT_EQ(plat(enfant<QLabel>(f, "montantTotal")->text()), "2 000,00\u00a0FC");
  capturer(QStringLiteral("operation_depot"), f);
  cliquer(f, "boutonOperation");
  ImprimerCarteEpargne* r = recu();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->donnees().value("montant").toDouble(), 2000);
  EXPECT_EQ(r->donnees().value("solde").toDouble(), 1000);
  EXPECT_EQ(r->donnees().value("nombre_case").toInt(), 2);
  EXPECT_EQ(r->donnees().value("type"), "depot");
  nav->back();

  depot(c, 26, 1000);  // 28 boxes used
  // Opened again, as the earlier sheet was filled before these 26 boxes. With 2 + 26 = 28 used, 3
  // remain out of 31.
  f = ouvrirOperation(e, m, c);
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QLabel>(f, "casesDeposees")->text(), "Cases déjà déposées : 28 / 31");
  EXPECT_TRUE(enfant<QLabel>(f, "montantTotal")->parentWidget()->isVisible());
  bool max3 = false;
  for (QLabel* l : f->findChildren<QLabel*>()) max3 |= l->text() == "Nombre de cases (max 3)";
  EXPECT_TRUE(max3);
  // 4 is one box over what remains and 32 is over the whole card, yet they get the same message.
  // The other entries are not positive whole numbers, which is a separate refusal.
  const struct {
    const char* saisie;
    const char* message;
  } refus[] = {{"4", "Dépôt refusé : il dépasse les 31 cases de la carte (reste : 3 cases)."},
               {"32", "Dépôt refusé : il dépasse les 31 cases de la carte (reste : 3 cases)."},
               {"2.5", "Nombre de cases invalide."},
               {"abc", "Nombre de cases invalide."},
               {"", "Nombre de cases invalide."},
               {"0", "Nombre de cases invalide."}};
  for (const auto& x : refus) {
    saisir(f, "champCases", QString::fromLatin1(x.saisie));
    cliquer(f, "boutonOperation");
    epuiserEvenements();
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(x.message)) << x.saisie;
    EXPECT_TRUE(f->isVisible());
  }
  // A fraction of a box is no number of boxes, so the total falls to zero and does not show 2 500.
  saisir(f, "champCases", "2.5");
  EXPECT_EQ(plat(enfant<QLabel>(f, "montantTotal")->text()), "0,00\u00a0FC");
  // A whole number written with a zero decimal part is that number.
  saisir(f, "champCases", "3,0");
  EXPECT_EQ(plat(enfant<QLabel>(f, "montantTotal")->text()), "3 000,00\u00a0FC");
  cliquer(f, "boutonOperation");
  r = recu();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->donnees().value("montant").toDouble(), 3000);
  // The card is full: 31 boxes of 1 000 less the single fee of 1 000. The fee is not taken again
  // on later deposits.
  EXPECT_EQ(r->donnees().value("solde").toDouble(), 30000);
  nav->back();

  f = ouvrirOperation(e, m, c);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->restant(), 0);
  saisir(f, "champCases", "1");
  cliquer(f, "boutonOperation");
  epuiserEvenements();
  EXPECT_EQ(BarreMessage::dernier(), "Dépôt refusé : il dépasse les 31 cases de la carte (reste : 0 cases).");
}

TEST_F(CartesEcrans, RetraitDroitsEtSoldeNul) {
  pref("ec_depot", "non");
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString vide = carte(m, 500, "FC");
  depot(vide, 1);  // all of it went to the fee
  auto* e = montrer<MembresEpargneCarteScreen>();
  FeuilleOperationCarte* f = ouvrirOperation(e, m, vide);
  ASSERT_TRUE(f);
  // Without the deposit right that choice is not there, and the sheet starts in withdrawal mode.
  EXPECT_EQ(enfant<QWidget>(f, "choixDepot"), nullptr);
  ASSERT_TRUE(enfant<QWidget>(f, "choixRetrait"));
  EXPECT_FALSE(f->modeDepot());
  EXPECT_EQ(plat(enfant<QLabel>(enfant<QWidget>(f, "soldeARetirer"), "valeurSolde")->text()), "0,00\u00a0FC");
  cliquer(f, "boutonOperation");
  epuiserEvenements();
  EXPECT_EQ(BarreMessage::dernier(), "Aucun solde à retirer.");
  f->close();

  // Less than half a cent is nothing to pay out either.
  executer(false, "UPDATE operations_epargne_carte SET montant = 500.004 WHERE operation = 'depot'");
  // The balance is now 500.004 - 500 = 0.004, which rounds to zero cents. The update above touches
  // the deposits stored so far, so it has to come before the second card's.
  f = ouvrirOperation(e, m, vide);
  ASSERT_TRUE(f);
  cliquer(f, "boutonOperation");
  epuiserEvenements();
  EXPECT_EQ(BarreMessage::dernier(), "Aucun solde à retirer.");
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM operations_epargne_carte WHERE operation = 'retrait'"), 0);
  f->close();

  const QString c = carte(m, 500, "FC");
  // 5 boxes of 500 make 2 500, less the fee of 500: 2 000 to pay out.
  depot(c, 5);
  f = ouvrirOperation(e, m, c);
  ASSERT_TRUE(f);
  capturer(QStringLiteral("operation_retrait"), f);
  // Paying out closes the card: it asks first, and "Annuler" leaves the card and the sheet as they were.
  cliquer(f, "boutonOperation");
  ASSERT_TRUE(attendreQue([&] { return dialogue(QStringLiteral("confirmationRetrait")) != nullptr; }));
  QDialog* q = dialogue(QStringLiteral("confirmationRetrait"));
  EXPECT_TRUE(plat(q->findChildren<QLabel*>().last()->text()).contains("2 000,00\u00a0FC"));
  cliquer(q, "non");
  laisserPasserTempsReel(20);  // a withdrawal, were one made, would be written meanwhile
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM operations_epargne_carte WHERE operation = 'retrait'"), 0);
  // The sheet must be free again, as the second press below goes through the same sheet.
  EXPECT_FALSE(f->occupe());
  cliquer(f, "boutonOperation");
  ASSERT_TRUE(attendreQue([&] { return dialogue(QStringLiteral("confirmationRetrait")) != nullptr; }));
  cliquer(dialogue(QStringLiteral("confirmationRetrait")), "oui");
  ImprimerCarteEpargne* r = recu();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->donnees().value("type"), "retrait");
  // A payout takes the whole balance, so nothing remains, and it counts no boxes.
  EXPECT_EQ(r->donnees().value("montant").toDouble(), 2000);
  EXPECT_EQ(r->donnees().value("solde").toDouble(), 0);
  EXPECT_EQ(r->donnees().value("nombre_case").toInt(), 0);
  EXPECT_EQ(BarreMessage::dernier(), "Retrait enregistré.");
  // The card left is the first one, whose payout was refused for lack of a balance.
  EXPECT_TRUE(attendre(service().getCartes(m)).size() == 1);  // the paid-out card is closed
  nav->back();

  pref("ec_retrait", "non");
  // With both rights gone the task ends on a message and opens no sheet, so it can be awaited.
  attendre(e->_showOperation(ligneMembre(m), ligneCarte(vide)));
  EXPECT_EQ(BarreMessage::dernier(), "Vous n’êtes autorisé ni au dépôt ni au retrait.");
  EXPECT_EQ(dialogue(QStringLiteral("feuilleOperation")), nullptr);
}

TEST_F(CartesEcrans, UnEchecGardeLaFeuilleEtSaSaisie) {
  enLigne(true);
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m, 500, "FC");
  auto* e = montrer<MembresEpargneCarteScreen>();
  lancerTache(e->_showOperation(Row{{"iu", m}, {"nom", "Mukendi"}},
                                Row{{"iu", c}, {"numero", "C-01"}, {"mise", 500}, {"devise", "FC"}}),
              QStringLiteral("test"));
  auto* f = feuille<FeuilleOperationCarte>(QStringLiteral("feuilleOperation"));
  ASSERT_TRUE(f);
  // Set once the sheet is open, so that the deposit meets this answer. The refusal sits in the
  // body of an HTTP 200, and its message is shown after "Erreur : ".
  comportement(200, R"({"status":"error","message":"Carte verrouillée"})");
  saisir(f, "champCases", "2");
  cliquer(f, "boutonOperation");
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Erreur : Carte verrouillée"; }));
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->occupe());
  EXPECT_EQ(enfant<QLineEdit>(f, "champCases")->text(), "2");
  EXPECT_TRUE(enfant<QWidget>(f, "boutonOperation")->isEnabled());
  EXPECT_EQ(nav->courant(), e);
}

TEST_F(CartesEcrans, CarnetSauvegardeNomNettoyeEtPermissionRefusee) {
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m, 100, "FC", 50, "FC");
  depot(c, 5, 100);
  auto* e = montrer<MembresEpargneCarteScreen>();
  Row laCarte = ligneCarte(c);
  // Changed in the row handed to the screen, not in the database. Cleaning turns ".." into "." and
  // "/" into "_", which gives "._._x", and two groups of six digits follow in the file name.
  laCarte["numero"] = "../../x";
  lancerTache(e->_genCarnet(ligneMembre(m), laCarte), QStringLiteral("test"));
  QDialog* d = attendreDialogue(QStringLiteral("RapportGenere"));
  ASSERT_TRUE(d);
  EXPECT_EQ(dialogue(QStringLiteral("attenteGeneration")), nullptr);
  QStringList boutons;
  for (QPushButton* b : d->findChildren<QPushButton*>()) boutons << b->text();
  EXPECT_EQ(boutons, (QStringList{"Partager", "Afficher", "Sauvegarder"}));
  cliquer(d, "sauvegarder");
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "LirePDF"; }));
  const QString quovane = chemins::dossierDocuments(QStringLiteral("Quovane"));
  const QStringList copies = QDir(quovane).entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_TRUE(QRegularExpression("^carnet_\\._\\._x_\\d{6}_\\d{6}\\.pdf$").match(copies.first()).hasMatch())
      << copies.first().toStdString();
  int pdfs = 0;
  // The whole test folder is searched, not just the documents, so that a file written higher up
  // would be counted.
  for (QDirIterator it(dossier(), {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();
       it.next())
    ++pdfs;
  EXPECT_EQ(pdfs, 1);  // nothing written above the documents folder
  nav->back();

  // The two functions supplied both answer with a refusal. The lambdas capture nothing, which
  // matters for a coroutine: it would not keep captured values alive past the lambda.
  Autorisations::setPlateforme(
      {[](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       [](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       {}});
  laCarte["numero"] = "48213";
  lancerTache(e->_genCarnet(ligneMembre(m), laCarte), QStringLiteral("test"));
  d = attendreDialogue(QStringLiteral("RapportGenere"));
  ASSERT_TRUE(d);
  cliquer(d, "sauvegarder");
  ASSERT_TRUE(attendreQue([&] { return QDir(quovane).entryList(QDir::Files).size() == 1; }));
  // The replacement is global, so it is removed before other tests run.
  Autorisations::setPlateforme({});
  EXPECT_EQ(QDir(quovane).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(nav->courant(), e);

  // A failed read closes the waiting dialog and says why; no actions dialog follows.
  enLigne(true);
  comportement(500, "{}");
  // Awaited this time: the read fails before the actions dialog, so nothing waits for a click.
  attendre(e->_genCarnet(ligneMembre(m), laCarte));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : HTTP 500");
  EXPECT_EQ(dialogue(QStringLiteral("attenteGeneration")), nullptr);
  EXPECT_EQ(dialogue(QStringLiteral("RapportGenere")), nullptr);
}

TEST_F(CartesEcrans, MenuDuMembreEtTapSurSaCarte) {
  const QString m = membre(QStringLiteral("Mukendi"));
  carte(m);
  auto* e = montrer<MembresEpargneCarteScreen>();
  QStringList entrees;
  // The menu belongs to the caller; the texts are copied before it is deleted.
  QMenu* menu = e->menuMembre(ligneMembre(m));
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entrees << a->text();
  delete menu;
  EXPECT_EQ(entrees.mid(0, 2), QStringList({"Nouvelle carte", "Dépôt / Retrait"}));
  // A tap on the member opens its cards, whatever the rights.
  pref("ec_depot", "non");
  pref("ec_retrait", "non");
  QWidget* carteMembre = enfant<QWidget>(e, "carteMembre");
  ASSERT_TRUE(carteMembre);
  QTest::mouseClick(carteMembre, Qt::LeftButton, {}, QPoint(60, 10));
  // The same two missing rights make _showOperation refuse, but looking at the cards does not
  // depend on them.
  EXPECT_TRUE(attendreDialogue(QStringLiteral("feuilleCartes")));
}

}  // namespace testCartesScreen
