/*
 * Drives the sales screen, its payment dialog and the till against a seeded database, and checks
 * how loyalty points are earned, spent and reported. A typical test sets preferences, inserts
 * basket lines and older ledger rows, opens a screen, names the client and records the sale.
 * Results are read back from the widgets, from the gestion_fidelite table and from the preferences
 * pointFacture, validitePoints and soldePointsRestant. Basket lines go in before a screen opens,
 * or are followed by an explicit reload. Lookups and writes finish later than the click that
 * starts them, so the tests wait on a state before they read.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "caisse/appercu_ventes.h"
#include "caisse/caisse_screen.h"
#include "caisse/dialogue_paiement.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/transmission_recu.h"
#include "fidelite/fidelite_service.h"
#include "support/ecran_essai.h"
#include "support/ecran_serveur_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The window with the dialogs over it, in both themes.
void capturerFid(QWidget* fenetre, const QString& nom) {
  // Kept as a function so that the open dialogs are looked up again at each call instead of being
  // fixed once.
  const auto image = [fenetre] {
    // A dialog opened over another is painted after it.
    QList<QPair<int, QWidget*>> dialogues;
    for (QWidget* w : dialoguesOuverts(fenetre)) {
      int profondeur = 0;
      // Depth is the number of ancestors: a dialog parented to another dialog has at least one
      // more than its parent, so an ascending sort paints it later.
      for (QWidget* x = w->parentWidget(); x; x = x->parentWidget()) ++profondeur;
      dialogues.append({profondeur, w});
    }
    // Only the depth is compared and std::sort is not stable, so two dialogs of equal depth may
    // come out in either order.
    std::sort(dialogues.begin(), dialogues.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> dessus;
    for (const auto& [profondeur, w] : dialogues) dessus << w;
    return imageAvec(fenetre, dessus);
  };
  capturerImageDeuxThemes(image, QStringLiteral("fidelite_") + nom, 120);
}

// Firm M1 in dollars, branch S1, cashier Awa (U1), a supermarket; loyalty on. Products "A" earn 2
// points a unit (1 to the buyer, 0.5 and 0.25 to the sponsors).
class FidCaisse : public EcranServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal assertion only leaves the function it is in, so a failed base SetUp would otherwise
    // carry on into the code below.
    if (HasFatalFailure()) return;
    // The date matters to the helpers: grandLivre() keeps only rows of 2024-01-15, and the expiry
    // dates checked below count from that day.
    demarrer(QDateTime(QDate(2024, 1, 15), QTime(10, 0, 0)), 0.05);
    // M1, S1 and U1 are repeated as literals in the rows that ligne() and points() insert; change
    // them together. One point per 10 USD is also the rate that turns change into points, and 2500
    // is the francs to a dollar.
    reglerPreferences({"idm=M1", "idsuc=S1", "tva=oui", "id=U1", "nom=Awa", "devise=USD", "taux=2500",
                       "secteur=SUPERMARCHE", "fidelite_client=oui", "points_fidelite=1", "montant_points=10",
                       "fid_devise_point=USD"});
    reseau(true);
    base().insert("produits", {{"produit", "Riz"},
                               {"barcode", "A"},
                               {"idm", "M1"},
                               {"id_suc", "S1"},
                               {"point", 2},
                               {"point_acheteur", 1},
                               {"point_parrain1", 0.5},
                               {"point_parrain2", 0.25}});
    Pages::enregistrer("AppercuVentes", [](const QVariantMap&) { return new AppercuVentes; });
    Pages::enregistrer("CaisseScreen", [](const QVariantMap&) { return new CaisseScreen; });
    nav = ouvrirNavigateur(1000, 760);
  }
  static QString lu(const QString& k) { return PreferencesStore::instance().texte(k); }
  // With the network on, points belong to an account and are split by role between buyer, sponsors
  // and firm. With it off, they follow the client's name and the buyer gets the product's full
  // points.
  static void reseau(bool oui) { pref("fidelite_reseau_active", oui ? "oui" : "non"); }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // Adds a line to the cashier's open basket: status 3, with the cashier's id in place of an
  // invoice number. Once sold, a line has status 0, which is what payees() counts. The unit price
  // is derived from the total, 80 / 40 = 2 for instance, so qte must not be zero.
  static void ligne(double qte, double totPv, const QString& devise = "USD") {
    const proprietaires::PorteeEssai essai;
    semis(base()).insert("ventes", {{"produit", "Riz"},
                                    {"barcode", "A"},
                                    {"qte", qte},
                                    {"pv", totPv / qte},
                                    {"tot_pv", totPv},
                                    {"tva", 0},
                                    {"remise", 0},
                                    {"devise", devise},
                                    {"status", 3},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"},
                                    {"facture", "U1"}});
  }
  // Gives a client an opening balance. The row is dated 2024-01-10, before the test's day, so it
  // counts in the balance but never shows up in grandLivre(). Tests with the network off pass an
  // empty account, and the row is then tied to the client by name alone.
  static void points(const QString& iu, const QString& client, const QString& compte, double p,
                     const QString& type = "Entree") {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(
        "INSERT INTO gestion_fidelite (iu, client, compte_iu, type, point, date_operation, status, "
        "idm, id_suc, etat) VALUES (?, ?, ?, ?, ?, '2024-01-10', '0', 'M1', 'S1', 'no')",
        {iu, client, compte, type, p});
  }
  // Opens an account and waits for the result. It returns a value, so it can only use EXPECT: on
  // failure the test is marked failed and goes on with an empty account.
  static CompteFidelite compte(const QString& nom, const QString& tel,
                               std::optional<CompteFidelite> parrain = std::nullopt) {
    const ResultatFidelite r = attendre(FideliteService::creerCompte({}, {}, nom, parrain, tel, true));
    EXPECT_TRUE(r.ok());
    return r.compte.value_or(CompteFidelite{});
  }
  // Sums up the day's ledger rows in insertion order as "suffix:type:points", the suffix being
  // what follows the last underscore of the key, such as SOR for the exit and SLD for the
  // remainder. QString::number keeps six significant digits, so longer fractions are rounded here.
  static QStringList grandLivre() {
    QStringList l;
    for (const Row& r : base().rawQuery("SELECT iu, type, point FROM gestion_fidelite WHERE date_operation = "
                                        "'2024-01-15' ORDER BY id"))
      l << r.value("iu").toString().section('_', -1) + ':' + r.value("type").toString() + ':' +
               QString::number(r.value("point").toDouble());
    return l;
  }
  // Returns once the screen has loaded its basket; lines inserted after that are not waited for.
  AppercuVentes* ouvrir() {
    auto* e = qobject_cast<AppercuVentes*>(nav->push("AppercuVentes"));
    EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
    epuiserEvenements();
    return e;
  }
  // Types the name as a cashier would and waits for the debounced refresh.
  void nommer(DialoguePaiement* d, const QString& nom, const QString& tel = {}) {
    // The phone goes in first so that the lookup started by the name already sees it. Leaving tel
    // out clears the number of an earlier call.
    d->findChild<QLineEdit*>("champTelephone")->setText(tel);
    auto* c = d->findChild<QLineEdit*>("champClient");
    c->clear();
    // Real key events make the field emit textEdited as well as textChanged; setText would emit
    // only the second.
    QTest::keyClicks(c, nom);
    // Until the lookup the pause started has ended: a fixed pause was too short on a loaded machine.
    EXPECT_TRUE(attendreQue([&] { return !d->fideliteTimer()->isActive() && !d->fideliteEnCours(); }));
    epuiserEvenements();
  }
  // The value labels share one object name and are told apart by their accessible name. Hidden
  // ones are skipped, and "(absent)" keeps a missing line distinct from an empty value.
  QString valeurFid(DialoguePaiement* d, const QString& libelle) {
    for (QLabel* l : d->findChildren<QLabel*>("valeurFid"))
      if (l->accessibleName() == libelle && l->isVisibleTo(d)) return l->text();
    return "(absent)";
  }
  // Records the sale without the dialog's button, for exactly the amount due, so there is neither
  // change nor debt to disturb the ledger. The dialog need not be open.
  bool enregistrer(AppercuVentes* e, const QString& client, const QString& tel = {}) {
    e->saisie.montant = QString::number(e->montantAPayer(), 'f', 2);
    return attendre(e->traiterEnregistrement(client, tel));
  }
  // Counts rows, not invoices: a discount recorded as its own row adds one.
  int payees() {
    return base()
        .rawQuery("SELECT COUNT(*) FROM ventes WHERE status = 0 AND idm = 'M1'")
        .first()
        .first()
        .toInt();
  }
};

// Follows a network sale from the dialog to the ledger, with half of the total payable in points.
// Since 40 of the 80 USD are paid at 0.1 USD a point, 400 of the 500 points are spent and 100
// remain.
TEST_F(FidCaisse, ReseauBlocPaiementEnPointsEtGrandLivre) {
  const CompteFidelite c = compte("Mado", "0811");
  points("X1", "Mado", c.iu, 500);
  for (const auto& [k, v] : QList<QPair<QString, QString>>{
           {"fid_valeur_point", "0.1"}, {"fid_plafond_actif", "oui"}, {"fid_plafond_pct", "50"}})
    pref(k, v);
  ligne(40, 80);
  AppercuVentes* e = ouvrir();
  // The total uses the product's full points, 40 units × 2 = 80, while the dialog's header shows
  // the buyer's share only.
  EXPECT_DOUBLE_EQ(e->fid.totalPoint, 80);
  DialoguePaiement* d = e->montrerFenetre();
  // The buyer's share of the role points (1 of the product's 2 per unit) is what the account gets.
  EXPECT_EQ(d->findChild<QLabel*>("pointsEntete")->text(), "+ 40 pts fidélité");
  nommer(d, "Mado", "0811");
  EXPECT_EQ(valeurFid(d, "Ancien solde"), "500 pts");
  EXPECT_EQ(valeurFid(d, "Points de cet achat"), "+ 40 pts");
  EXPECT_EQ(valeurFid(d, "Nouveau solde estimé"), "540 pts");
  EXPECT_EQ(valeurFid(d, "Récompense disponible"), "50,00\u00a0USD");
  EXPECT_EQ(valeurFid(d, "Payable en points au plus"), "50 % du total");
  capturerFid(nav, "bloc_reseau");
  // 500 points at 0.1 are worth 50; the cap lets 40 of the 80 be paid.
  auto* payer = d->findChild<QPushButton*>("payerPoints");
  ASSERT_TRUE(payer);
  EXPECT_EQ(payer->text(), "Payer avec les points");
  payer->click();
  // The click only starts the payment in points, so the flag has to be awaited before the discount
  // field is read.
  ASSERT_TRUE(attendreQue([&] { return e->fid.remiseParPoints; }));
  EXPECT_EQ(d->findChild<QLineEdit*>("champRemise")->text(), "40,00");
  EXPECT_EQ(d->findChild<QLabel*>("totalApresRemise")->text(), "Total après remise : 40,00\u00a0USD");

  ASSERT_TRUE(enregistrer(e, "Mado", "0811"));
  // Paid with points: the exit and the remainder, nothing earned.
  EXPECT_EQ(grandLivre(), QStringList({"SOR:Sortie:500", "SLD:Entree:100"}));
  EXPECT_EQ(lu("pointFacture"), "0");
  // Network points carry no expiry, so the key is left empty.
  EXPECT_EQ(lu("validitePoints"), "");
  EXPECT_EQ(lu("soldePointsRestant"), "100.00");
}

// A balance of 60 is under the 1 500 point minimum: the cashier gets a message with both figures,
// and neither the flag nor the discount field may change. The thousands separator is the narrow
// no-break space U+202F.
TEST_F(FidCaisse, RefusDuPaiementEnPoints) {
  const CompteFidelite c = compte("Mado", "0811");
  points("X1", "Mado", c.iu, 60);
  pref("fid_seuil_mini", "1500");
  ligne(1, 20);
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d = e->montrerFenetre();
  nommer(d, "Mado", "0811");
  d->findChild<QPushButton*>("payerPoints")->click();
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Il faut"); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Il faut au moins 1") + QChar(0x202F) +
                                 "500 points pour payer. Ce client en a 60.");
  EXPECT_FALSE(e->fid.remiseParPoints);
  EXPECT_TRUE(d->findChild<QLineEdit*>("champRemise")->text().isEmpty());
}

// Covers the mode without accounts: points used as a discount limited to the sale, then the
// preferences written by an earning sale, with and without an expiry or a client.
TEST_F(FidCaisse, FideliteSimpleRemiseEtCles) {
  reseau(false);
  pref("nombre_jour_point", "30");
  // At 1 point per 10 USD, 3 points are worth 30 and pay the whole 20; 1 point pays 10.
  struct Cas {
    double solde, totalPanier, remise;
  };
  for (const Cas& c : QList<Cas>{{3, 20, 20}, {1, 20, 10}}) {
    {
      // The scope object lives until the closing brace, so it covers these direct writes and has
      // ended before the screen opens. Both tables are emptied so that the second case does not
      // inherit the balance or basket of the first.
      const proprietaires::PorteeEssai essai;
      base().rawUpdate("DELETE FROM gestion_fidelite");
      semis(base()).rawUpdate("DELETE FROM ventes");
    }
    points("X1", "Jo", {}, c.solde);
    ligne(1, c.totalPanier);
    AppercuVentes* e = ouvrir();
    DialoguePaiement* d = e->montrerFenetre();
    nommer(d, "Jo");
    auto* payer = d->findChild<QPushButton*>("payerPoints");
    ASSERT_TRUE(payer);
    EXPECT_EQ(payer->text(), "Utiliser les points (remise)");
    if (c.solde == 3) capturerFid(nav, "bloc_simple");
    payer->click();
    ASSERT_TRUE(attendreQue([&] { return e->fid.remiseParPoints; }));
    EXPECT_EQ(d->findChild<QLineEdit*>("champRemise")->text(), montants::formatFr(c.remise));
    // Typed by hand, the discount is an ordinary one.
    QTest::keyClick(d->findChild<QLineEdit*>("champRemise"), Qt::Key_Backspace);
    // Read without waiting: the flag has to drop within the key press itself, otherwise a sale
    // recorded straight afterwards would still count as paid with points.
    EXPECT_FALSE(e->fid.remiseParPoints);
    d->close();
    nav->back();
    epuiserEvenements();
  }

  // An earning sale: one plain ledger row, 30 days from 2024-01-15.
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate("DELETE FROM gestion_fidelite");
    semis(base()).rawUpdate("DELETE FROM ventes");
  }
  // 5 units × 2 points = 10. No share is set aside for sponsors in this mode.
  ligne(5, 50);
  AppercuVentes* e = ouvrir();
  ASSERT_TRUE(enregistrer(e, "Jo", "0999"));
  EXPECT_EQ(grandLivre(), QStringList({"ENT:Entree:10"}));
  EXPECT_EQ(lu("pointFacture"), "10");
  // 15 January plus 30 days is 14 February.
  EXPECT_EQ(lu("validitePoints"), "2024-02-14");
  EXPECT_EQ(lu("soldePointsRestant"), "10.00");

  // No validity days, and no client at all.
  struct Sans {
    QString jours, client, validite, solde, pointFacture;
  };
  // With no number of days the expiry is empty, and the balance is the 10 points of the sale above
  // plus 10 new ones. With no client the keys are still rewritten, as zeros, so nothing of Jo's
  // sale is left in them.
  for (const Sans& s : QList<Sans>{{"", "Jo", "", "20.00", "10"}, {"0", "", "", "0", "0"}}) {
    pref("nombre_jour_point", s.jours);
    ligne(5, 50);
    AppercuVentes* f = ouvrir();
    ASSERT_TRUE(enregistrer(f, s.client));
    EXPECT_EQ(lu("validitePoints"), s.validite);
    EXPECT_EQ(lu("soldePointsRestant"), s.solde);
    EXPECT_EQ(lu("pointFacture"), s.pointFacture);
  }
}

// A dollar balance on a franc sale: the discount is the sale, in francs to the cent; the points spend
// only what it is worth, and the sale paid with them promises and earns none.
TEST_F(FidCaisse, RemiseEnPointsBorneeALaVenteEnFrancs) {
  reseau(false);
  pref("taux", "2800");
  points("X1", "Jo", {}, 1);  // worth 10 USD = 28 000 FC
  ligne(1, 1000, "FC");
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d = e->montrerFenetre();
  nommer(d, "Jo");
  d->findChild<QPushButton*>("payerPoints")->click();
  ASSERT_TRUE(attendreQue([&] { return e->fid.remiseParPoints; }));
  EXPECT_EQ(d->findChild<QLineEdit*>("champRemise")->text(), montants::formatFr(1000));
  EXPECT_EQ(d->findChild<QComboBox*>("deviseRemise")->currentText(), "FC");
  epuiserEvenements();
  EXPECT_EQ(valeurFid(d, "Points de cet achat"), "+ 0 pts");
  // 1 000 FC out of 28 000 is 0.0357 of a point, so about 0.9643 is left.
  EXPECT_EQ(valeurFid(d, "Nouveau solde estimé"), montants::formatQuantiteFr(1 - 1000.0 / 28000) + " pts");
  // The discount covers the whole bill, so the sale is recorded with nothing paid in.
  e->saisie.montant = "0";
  ASSERT_TRUE(attendre(e->traiterEnregistrement("Jo", {})));
  // Summed over the paid rows, so that a discount held in a row of its own is set against the line
  // it pays for. IFNULL is needed because a NULL would make the whole expression NULL, and SUM
  // would then skip that row.
  const Row vente = base()
                        .rawQuery(
                            "SELECT SUM(pv * qte - IFNULL(remise, 0) + IFNULL(tva, 0)) AS net, "
                            "SUM(IFNULL(remise, 0)) AS remise FROM ventes WHERE status = 0")
                        .first();
  EXPECT_EQ(montants::centimes(vente.value("net").toDouble()), 0);
  // 1 000 FC is 0,357 USD of a 10 USD point: the rest of the point stays, nothing is earned.
  const QStringList livre = grandLivre();
  ASSERT_EQ(livre.size(), 2) << livre.join(' ').toStdString();
  EXPECT_EQ(livre[0], "SOR:Sortie:1");
  EXPECT_TRUE(livre[1].startsWith("SLD:Entree:0.96")) << livre[1].toStdString();
}

// 1 point per dollar earned, 10 points to the dollar spent: 10,5 points are worth 1,05 USD = 2 940 FC.
// A 600 FC bill paid with them spends 600 / 2 800 × 10 = 2,1429 points, on the sheet, in the ledger and
// on the receipt; the sheet leaves nothing to pay, promises no change and asks for no telephone.
TEST_F(FidCaisse, PointsDepensesAuTauxDUtilisation) {
  reseau(false);
  // Earning and spending have separate rates here. Had the earning rate been used to spend, one
  // point would be worth a dollar and the 600 FC would cost 0.2143 points instead of 2.1429.
  reglerPreferences({"taux=2800", "points_fidelite=1", "montant_points=1",
                     "ne_pas_considerer_point_par_produit=oui", "points_fidelite_utilisation=10",
                     "montant_points_utilisation=1"});
  points("X1", "Jo", {}, 10.5);
  ligne(1, 600, "FC");
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d = e->montrerFenetre();
  nommer(d, "Jo");
  auto* montant = d->findChild<QLineEdit*>("champMontant");
  // The dialog fills the amount with what is due, and the same field must fall to zero once the
  // points cover the bill.
  EXPECT_EQ(montant->text(), montants::formatFr(600));
  EXPECT_EQ(valeurFid(d, "Récompense disponible"), montants::formatMontant(1.05, "USD"));
  d->findChild<QPushButton*>("payerPoints")->click();
  ASSERT_TRUE(attendreQue([&] { return e->fid.remiseParPoints; }));
  epuiserEvenements();
  EXPECT_EQ(d->findChild<QLineEdit*>("champRemise")->text(), montants::formatFr(600));
  EXPECT_EQ(d->findChild<QLabel*>("totalApresRemise")->text(),
            "Total après remise : " + montants::formatMontant(0, "FC"));
  EXPECT_EQ(montant->text(), montants::formatFr(0));
  EXPECT_FALSE(d->findChild<QLabel*>("renduMonnaie")->isVisibleTo(d));
  EXPECT_EQ(valeurFid(d, "Nouveau solde estimé"), montants::formatQuantiteFr(8.3571) + " pts");

  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([&] { return payees() > 0; })) << Avis::dernier().toStdString();
  // The ledger is awaited separately from the sale, because paid rows may be visible before both
  // ledger rows are written.
  ASSERT_TRUE(attendreQue([&] { return grandLivre().size() == 2; }));
  EXPECT_EQ(grandLivre(), QStringList({"SOR:Sortie:10.5", "SLD:Entree:8.3571"}));
  // The ledger keeps four decimals, 10.5 - 2.1429 = 8.3571, while this preference is rounded to
  // two.
  EXPECT_EQ(lu("soldePointsRestant"), "8.36");
  // A bill settled by points must not be left on the client's account as a debt.
  const Row client = base().rawQuery("SELECT montant_restant FROM clients WHERE client = 'Jo'").value(0);
  EXPECT_EQ(montants::centimes(client.value("montant_restant").toDouble()), 0);
}

// Mado has one sponsor and no second one. For 4 units she gets 4 × 1, her sponsor 4 × 0.5 = 2, and
// the share of the missing second sponsor, 4 × 0.25 = 1, goes to the firm.
TEST_F(FidCaisse, ReseauGainsParRoleEtNomAmbigu) {
  const CompteFidelite p1 = compte("Parrain", "0700");
  const CompteFidelite c = compte("Mado", "0811", p1);
  // A product that gives points only per role: the block promises what the ledger then credits.
  base().rawUpdate("UPDATE produits SET point = 0");
  ligne(4, 40);
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d0 = e->montrerFenetre();
  nommer(d0, "Mado", "0811");
  EXPECT_EQ(d0->findChild<QLabel*>("pointsEntete")->text(), "+ 4 pts fidélité");
  EXPECT_EQ(valeurFid(d0, "Points de cet achat"), "+ 4 pts");
  d0->close();
  ASSERT_TRUE(enregistrer(e, "Mado", "0811"));
  // Role points per unit: 4 units.
  EXPECT_EQ(grandLivre(), QStringList({"ACHETEUR:Entree:4", "PARRAIN:Entree:2", "ENTREPRISE:Entree:1"}));
  EXPECT_EQ(lu("pointFacture"), "4");
  EXPECT_EQ(lu("validitePoints"), "");
  EXPECT_EQ(lu("soldePointsRestant"), "4.00");
  // The start of the key carries the cashier's id, and its last part is the role that grandLivre()
  // shows.
  const QString cle =
      base().rawQuery("SELECT iu FROM gestion_fidelite WHERE role = 'ACHETEUR'").first().first().toString();
  EXPECT_TRUE(cle.startsWith("FID_CU1")) << cle.toStdString();

  // A second account with the same name and another phone makes the name alone insufficient. The
  // sale must still go through, but without crediting anyone.
  compte("Mado", "0822");
  ligne(1, 10);
  AppercuVentes* f = ouvrir();
  DialoguePaiement* d = f->montrerFenetre();
  nommer(d, "Mado");
  EXPECT_TRUE(d->findChild<QLabel*>("nomAmbigu")->isVisibleTo(d));
  ASSERT_TRUE(enregistrer(f, "Mado"));
  EXPECT_EQ(
      Avis::dernier(),
      "Aucun point attribué : plusieurs clients portent le nom « Mado ». Le téléphone du client est ce qui "
      "permet de le distinguer.");
  EXPECT_EQ(lu("pointFacture"), "0");
  // Still the three rows of the first sale: the ambiguous one added none.
  EXPECT_EQ(grandLivre().size(), 3);
}

// The ledger is written after the sale, so a failure there must not undo the sale. The cashier is
// told, and no points are announced.
TEST_F(FidCaisse, EchecDuGrandLivreApresLaVente) {
  const CompteFidelite c = compte("Mado", "0811");
  points("X1", "Mado", c.iu, 500);
  pref("fid_valeur_point", "0.1");
  ligne(1, 20);
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d = e->montrerFenetre();
  nommer(d, "Mado", "0811");
  d->findChild<QPushButton*>("payerPoints")->click();
  ASSERT_TRUE(attendreQue([&] { return e->fid.remiseParPoints; }));
  // Placed only now because the trigger refuses each insert into the ledger, including the opening
  // balance seeded above.
  semis(base()).rawUpdate(
      "CREATE TRIGGER panne_fid BEFORE INSERT ON gestion_fidelite BEGIN SELECT RAISE(ABORT, "
      "'disque plein'); END");
  ASSERT_TRUE(enregistrer(e, "Mado", "0811"));
  EXPECT_EQ(payees(), 2);  // the line and its discount stay recorded
  EXPECT_EQ(Avis::dernier(), fideliteVente::kEchecPaiement);
  EXPECT_EQ(lu("pointFacture"), "0");
}

// With three past purchases the current one is the fourth, which leaves 5 - 3 = 2 counting itself.
// One more past purchase makes it the fifth, and the reward is due.
TEST_F(FidCaisse, BandeDeRecompense) {
  reseau(false);
  reglerPreferences(
      {"fidelite_recompense_active=oui", "fid_recomp_pct=10", "fid_recomp_rang=5", "fid_recomp_devise=USD"});
  // Inserts a purchase already paid, status 0, under an invoice number of its own, unlike ligne(),
  // which fills the open basket.
  const auto achat = [&](int i) {
    const proprietaires::PorteeEssai essai;
    semis(base()).insert("ventes", {{"produit", "Riz"},
                                    {"tot_pv", 30},
                                    {"remise", 0},
                                    {"devise", "USD"},
                                    {"status", 0},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"},
                                    {"client", "Jo"},
                                    {"facture", QString("F%1").arg(i)}});
  };
  for (int i = 0; i < 3; ++i) achat(i);
  ligne(3, 30);
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d = e->montrerFenetre();
  nommer(d, "Jo");
  auto* texte = d->findChild<QLabel*>("texteRecompense");
  ASSERT_TRUE(texte);
  EXPECT_EQ(texte->text(), "Encore 2 achats comptants avant sa réduction de 10 %.");

  achat(3);
  // Typing the name again starts a new lookup that sees the added purchase. The trailing space
  // must not keep it from matching the purchases stored under "Jo".
  nommer(d, "Jo ");
  // Looked up again, so the test does not depend on the label surviving the refresh.
  texte = d->findChild<QLabel*>("texteRecompense");
  ASSERT_TRUE(texte);
  EXPECT_EQ(texte->text(), "🏆  C'est son 5e achat : 10 % de réduction, soit 3,00\u00a0USD.");
  capturerFid(nav, "recompense");
  // The reward is only offered until this click; then 10 % of 30 USD goes into the discount field.
  d->findChild<QPushButton*>("appliquerRecompense")->click();
  EXPECT_EQ(d->findChild<QLineEdit*>("champRemise")->text(), "3,00");
}

TEST_F(FidCaisse, MonnaieGardeeEnPoints) {
  const CompteFidelite c = compte("Mado", "0811");
  ligne(1, 20);
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d = e->montrerFenetre();
  nommer(d, "Mado", "0811");
  auto* montant = d->findChild<QLineEdit*>("champMontant");
  montant->setText("25");
  auto* inter = d->findChild<QCheckBox*>("switchMonnaie");
  ASSERT_TRUE(inter->isVisibleTo(d));
  inter->setChecked(true);
  EXPECT_EQ(
      d->findChild<QLabel*>("ligneMonnaie")->text(),
      "5,00\u00a0USD deviennent 0,5 point(s), sans limite de temps, et sans partage avec les parrains.");
  if (!d->suggestions().isEmpty()) d->selectionnerClient(d->suggestions().first());
  epuiserEvenements();
  // Scrolls the switch into view so that it shows in the capture.
  for (QScrollArea* a : d->findChildren<QScrollArea*>()) a->ensureWidgetVisible(inter, 20, 160);
  capturerFid(nav, "monnaie");
  montant->setText("23");
  EXPECT_DOUBLE_EQ(e->fid.montantMonnaieEnPoints, 3);
  // The amount kept as points must follow each edit: with the exact sum paid there is no change,
  // and a figure left over from 23 would credit points for nothing.
  montant->setText("20");
  EXPECT_DOUBLE_EQ(e->fid.montantMonnaieEnPoints, 0);
  // The switch is not ticked again, so the choice has to survive the passage through zero change.
  montant->setText("23");
  e->saisie.montant = "23";
  ASSERT_TRUE(attendre(e->traiterEnregistrement("Mado", "0811")));
  EXPECT_TRUE(grandLivre().contains("MONNAIE:Entree:0.3"));
  // 1 point for the unit bought plus 0.3 for the change.
  EXPECT_EQ(lu("pointFacture"), "1.3");

  // Without a rate of gain, only the notice.
  pref("montant_points", "0");
  ligne(1, 20);
  AppercuVentes* f = ouvrir();
  DialoguePaiement* g = f->montrerFenetre();
  g->findChild<QLineEdit*>("champMontant")->setText("25");
  EXPECT_FALSE(g->findChild<QCheckBox*>("switchMonnaie")->isVisibleTo(g));
}

// Checks that accounts and ordinary clients merge into one suggestion list, and that an unknown
// name leads to opening an account from the sale.
TEST_F(FidCaisse, ComptesParmiLesSuggestionsEtOuverture) {
  const CompteFidelite p1 = compte("Parrain", "0700");
  compte("Mado", "0811", p1);
  {
    const proprietaires::PorteeEssai essai;
    // Same phone and same name as the account, apart from case and spaces. The two must give a
    // single suggestion, which is why two entries are expected below and not three.
    base().insert("clients", {{"client", " mado "}, {"tel", "0811"}, {"idm", "M1"}, {"status", 0}});
    base().insert("clients", {{"client", "Madeleine"}, {"tel", "0812"}, {"idm", "M1"}, {"status", 0}});
  }
  ligne(1, 10);
  AppercuVentes* e = ouvrir();
  DialoguePaiement* d = e->montrerFenetre();
  nommer(d, "M");
  // A single letter is too little to offer opening an account for.
  EXPECT_TRUE(d->compteAOuvrir().isEmpty());
  nommer(d, "Mad");
  ASSERT_TRUE(attendreQue([&] { return d->suggestions().size() == 2; }));
  // The account comes before the plain client and is marked by _fid.
  EXPECT_TRUE(d->suggestions().first().value("_fid").toBool());
  EXPECT_EQ(d->suggestions().at(1).value("client"), "Madeleine");
  auto* liste = d->findChild<QListWidget*>("suggestionsClients");
  EXPECT_EQ(
      liste->item(0)->text(),
      "🎁  Mado\n      0811 · n° " + d->suggestions().first().value("_numero").toString() + " · sans code");

  // An unknown name with a phone that already has an account: the link is offered, and the refusal
  // only comes on confirming.
  nommer(d, "Zoe Kasa", "0811");
  ASSERT_TRUE(attendreQue([&] { return d->compteAOuvrir() == "Zoe Kasa"; }));
  auto* lien = d->findChild<QPushButton*>("ouvrirCompteFidelite");
  EXPECT_EQ(lien->text(), "Ouvrir un compte de fidélité pour « Zoe Kasa »");
  QDialog* o = d->ouvrirCompteDepuisVente("Zoe Kasa");
  ASSERT_TRUE(o);
  capturerFid(nav, "ouvrir_compte");
  o->findChild<QPushButton*>("confirmerCompte")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().contains("téléphone"); }));
  EXPECT_EQ(Avis::dernier(), "Ce numéro de téléphone a déjà un compte de fidélité.");
  // After a refusal the name stays on offer, so the cashier can correct the phone and try again.
  EXPECT_EQ(d->compteAOuvrir(), "Zoe Kasa");

  o->reject();
  d->findChild<QLineEdit*>("champTelephone")->setText("0899");
  // The dialog is opened anew after the phone has changed, this time with a number that no account
  // uses.
  o = d->ouvrirCompteDepuisVente(d->compteAOuvrir());
  ASSERT_TRUE(o);
  o->findChild<QPushButton*>("confirmerCompte")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Compte ouvert"); }));
  EXPECT_EQ(
      Avis::dernier(),
      "Compte ouvert pour Zoe Kasa. Pensez à poser son code secret, et son parrain si quelqu'un l'a amené.");
  EXPECT_TRUE(d->compteAOuvrir().isEmpty());
  EXPECT_TRUE(attendre(FideliteService::parTelephone("0899")).has_value());

  // Loyalty on, the network off: no account, no link.
  reseau(false);
  nommer(d, "Personne");
  EXPECT_TRUE(d->compteAOuvrir().isEmpty());
}

// ---- the till ----

class FidTill : public FidCaisse {
 protected:
  // Needs a basket line inserted beforehand: the wait is for a total above zero, and an empty
  // basket would let it run out.
  CaisseScreen* ouvrirTill() {
    auto* t = qobject_cast<CaisseScreen*>(nav->push("CaisseScreen"));
    EXPECT_TRUE(attendreQue([&] { return t->totalAPayer() > 0; }));
    epuiserEvenements();
    return t;
  }
  // Sets the phone before asking for the balance and waits for the answer, so the client's points
  // are loaded when this returns.
  void choisir(CaisseScreen* t, const QString& nom, const QString& tel) {
    t->findChild<QLineEdit*>("telCaisse")->setText(tel);
    attendre(t->calculerSoldeClient(nom));
    t->findChild<QLineEdit*>("clientCaisse")->setText(nom);
  }
};

// Points are valued in dollars and the sale is in francs: 400 × 0.01 = 4 USD, or 10 000 FC at
// 2500. The limit of 100 % of 12 000 FC does not bind, so 2 000 FC remain to be paid.
TEST_F(FidTill, PaiementEnPointsFrancsContreDollars) {
  reglerPreferences({"devise=FC", "fid_valeur_point=0.01", "fid_plafond_actif=oui", "fid_plafond_pct=100"});
  const CompteFidelite c = compte("Mado", "0811");
  points("X1", "Mado", c.iu, 400);  // 4 USD
  ligne(1, 12000, "FC");
  CaisseScreen* t = ouvrirTill();
  ASSERT_TRUE(attendreQue([&] { return t->totalAPayer() == 12000; }));
  choisir(t, "Mado", "0811");
  auto* bloc = t->findChild<QWidget*>("blocPointsCaisse");
  ASSERT_TRUE(bloc->isVisibleTo(t));
  QString soldeTexte = t->findChild<QLabel*>("pointsSoldeCaisse")->text();
  // Both kinds of no-break space become plain ones, so the comparison does not depend on which one
  // the formatting puts where.
  soldeTexte.replace(QChar(0x202f), ' ').replace(QChar(0xa0), ' ');
  EXPECT_EQ(soldeTexte, "🎁  400 point(s), soit 10 000,00 FC");
  EXPECT_EQ(t->findChild<QLabel*>("pointsConditionsCaisse")->text(), "au plus 100 % du total");
  t->findChild<QPushButton*>("payerPointsCaisse")->click();
  ASSERT_TRUE(attendreQue([&] { return t->fid.remiseParPoints; }));
  EXPECT_EQ(t->findChild<QLineEdit*>("remiseCaisse")->text(), "10\u202F000,00");
  // This holds the worth of the points in dollars, 4, and not their number, which is the 400 seen
  // leaving the ledger below.
  EXPECT_DOUBLE_EQ(t->fid.pointsUtilises, 4);
  EXPECT_TRUE(t->findChild<QLabel*>("pointsReglesCaisse")->isVisibleTo(t));
  capturerFid(nav, "till_points");

  // Taking the points back must reset the flag, the amount, the field and the computed discount
  // together; one left behind would still lower the total.
  t->findChild<QPushButton*>("retirerPointsCaisse")->click();
  EXPECT_FALSE(t->fid.remiseParPoints);
  EXPECT_DOUBLE_EQ(t->fid.pointsUtilises, 0);
  EXPECT_TRUE(t->findChild<QLineEdit*>("remiseCaisse")->text().isEmpty());
  EXPECT_DOUBLE_EQ(t->renduCourant().remise, 0);

  // Paid with points: the payment written, no points earned, the balance reloaded.
  t->findChild<QPushButton*>("payerPointsCaisse")->click();
  ASSERT_TRUE(attendreQue([&] { return t->fid.remiseParPoints; }));
  t->findChild<QLineEdit*>("montantCaisse")->setText("2000");
  attendre(t->traiterEnregistrement("Mado", "0811"));
  // The whole balance is spent, so there is an exit and no SLD row.
  EXPECT_EQ(grandLivre(), QStringList({"SOR:Sortie:400"}));
  EXPECT_EQ(lu("pointFacture"), "0");
  EXPECT_EQ(lu("validitePoints"), "");
  EXPECT_EQ(lu("soldePointsRestant"), "0.00");
}

// First checks that the points block depends on the network setting and not on the balance alone,
// then what an earning sale and a sale without a client leave in the preferences.
TEST_F(FidTill, BlocCacheHorsReseauEtClesSansClient) {
  const CompteFidelite c = compte("Mado", "0811");
  points("X1", "Mado", c.iu, 400);
  ligne(2, 20);
  reseau(false);
  CaisseScreen* t = ouvrirTill();
  choisir(t, "Mado", "0811");
  // The balance is loaded even with the network off, so it cannot be what hides the block.
  EXPECT_GT(t->fid.soldePoints, 0);
  EXPECT_FALSE(t->findChild<QWidget*>("blocPointsCaisse")->isVisibleTo(t));

  reseau(true);
  choisir(t, "Mado", "0811");
  // An earning sale hands the computed balance.
  t->findChild<QLineEdit*>("montantCaisse")->setText("20");
  attendre(t->traiterEnregistrement("Mado", "0811"));
  // Mado has no sponsor, so both sponsor shares go to the firm: 2 × (0.5 + 0.25) = 1.5.
  EXPECT_EQ(grandLivre(), QStringList({"ACHETEUR:Entree:2", "ENTREPRISE:Entree:1.5"}));
  // 400 + 2, written without decimals, unlike the "0.00" left by a payment in points.
  EXPECT_EQ(lu("soldePointsRestant"), "402");
  EXPECT_EQ(lu("pointFacture"), "2");

  ligne(1, 10);
  epuiserEvenements();
  // The till is already open, so the new line is only taken into account after this reload.
  attendre(t->rechargerVentes());
  ASSERT_TRUE(attendreQue([&] { return t->totalAPayer() == 10; }));
  t->findChild<QLineEdit*>("montantCaisse")->setText("10");
  attendre(t->traiterEnregistrement("", ""));
  // The 402 and the 2 of Mado's sale must be replaced, or they would be reported for a sale with
  // no client.
  EXPECT_EQ(lu("soldePointsRestant"), "0");
  EXPECT_EQ(lu("pointFacture"), "0");
}

}  // namespace
