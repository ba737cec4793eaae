/*
 * Drives the parking screens through their widgets, inside a navigator window, and checks what
 * they show against what ends up in the database or on the test server. A test first plants
 * tariffs, tickets, places or subscribers, then shows a screen, starts one of its coroutines
 * without waiting for it, fills the dialog that opens and presses its button. Screens answer
 * through the event loop, so the tests poll for a dialog, a notice or a row before they assert.
 * The expected durations and fees rest on a test clock that stands at 2025-03-07 11:00: an entry
 * at 09:00 is a stay of 120 minutes.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <atomic>

#include "core/chemins.h"
#include "core/operation_unique.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "documents_parking.h"
#include "paiements/action_paiement_mobile.h"
#include "parking_fixture.h"
#include "secteurs/parking/dashboard_parking_screen.h"
#include "secteurs/parking/parking_abonnes_screen.h"
#include "secteurs/parking/parking_live_screen.h"
#include "secteurs/parking/parking_places_screen.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/bouton_occupe.h"
#include "ui/graphiques/graphique_anneau.h"

namespace {

// The desk, places, subscribers and home in a window of their own, with the payment and scanner
// pages replaced by recorders.
class ParkingBureau : public ParkingFenetreTest {
 protected:
  void SetUp() override {
    ParkingFenetreTest::SetUp();
    // A fatal assertion in the base set-up leaves only that function, so the failure has to be
    // looked up here before going on with a half-built fixture.
    if (HasFatalFailure()) return;
    // The factory keeps the arguments the exit hands over, and the test reads them from the
    // fixture instead of going through a payment. It returns a bare widget, so nothing on that
    // page calls the finisher by itself.
    Pages::enregistrer(QStringLiteral("PaiementMobileScreen"), [this](const QVariantMap& a) {
      argsPaiement = a;
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("paiementFactice"));
      return w;
    });
    // A page that answers on demand: a test calls repondre() with the text that a camera would
    // have read.
    Pages::enregistrer(QStringLiteral("ScannerScreen"), [](const QVariantMap&) {
      auto* p = new PageReponse;
      p->setObjectName(QStringLiteral("scannerFactice"));
      return p;
    });
  }
  // The payment factory captures this fixture, so it must not stay registered once the fixture is
  // destroyed. The base tear-down runs first, while both factories are still in place.
  void TearDown() override {
    ParkingFenetreTest::TearDown();
    Pages::retirer(QStringLiteral("PaiementMobileScreen"));
    Pages::retirer(QStringLiteral("ScannerScreen"));
  }
  // The pages the navigator let go of are deleted later; the waits on them end then.
  static void supprimerPages() {
    // Running pending events does not by itself carry out a deleteLater() posted from the same
    // loop level, so the deferred deletions are sent explicitly afterwards. Without the second
    // call the pages would linger and the coroutines waiting on them would not resume.
    epuiserEvenements();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Pushes the screen and returns the same pointer once its first load is over, so that callers
  // can read its figures at once. The result of the wait is not checked: a load that never ends
  // shows up in the assertions that follow.
  template <typename E>
  E* montrer(E* ecran) {
    nav->push(ecran);
    attendreQue([&] { return !ecran->enChargement(); });
    return ecran;
  }
  // Searches the widgets of the whole application, because a dialog need not be a child of the
  // screen that opened it. Visibility is part of the match: a dialog of the same name that was
  // closed earlier but not yet deleted would otherwise be returned in place of the new one.
  static QDialog* dialogue(const QString& nom) {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == nom && w->isVisible() && qobject_cast<QDialog*>(w))
        return qobject_cast<QDialog*>(w);
    return nullptr;
  }
  // Looks the dialog up again after the wait, so the result is null when it never appeared.
  // Callers assert on it before they touch its fields.
  static QDialog* attendreDialogue(const QString& nom) {
    attendreQue([&] { return dialogue(nom) != nullptr; });
    return dialogue(nom);
  }
  // Dismisses the document sheet once it shows; false when it never does.
  static bool feuilleDocument() {
    QDialog* d = attendreDialogue(QStringLiteral("feuilleDocumentParking"));
    if (d) d->reject();
    return d != nullptr;
  }
  template <typename T = QWidget>
  static T* enfant(QWidget* w, const QString& nom) {
    // A null parent gives null rather than a crash, and so does a missing child or one of another
    // type. Callers that dereference the result directly rely on the child being there.
    return w ? w->findChild<T*>(nom) : nullptr;
  }
  // Inserts a ticket straight into the local database, without going through the entry sheet. Only
  // the code, entry time, state and branch given in r are kept when present; plate, vehicle type,
  // currency, status, idm and iu are overwritten whatever the caller passes. For "AB123" alone
  // this gives the code "PKAB123", an entry at 09:00, the state "en_cours" and the branch "S1".
  static qint64 ticket(const QString& plaque, Row r = {}) {
    r.insert("plaque", plaque);
    r.insert("code_ticket", r.value("code_ticket", "PK" + plaque).toString());
    r.insert("heure_entree", r.value("heure_entree", "2025-03-07 09:00:00"));
    r.insert("etat", r.value("etat", "en_cours"));
    r.insert("type_vehicule", "Voiture");
    r.insert("devise", "FC");
    r.insert("status", "0");
    r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    r.insert("iu", "PKTK" + plaque);
    // A named object, so that it lives until the insert below has returned; a temporary would be
    // gone at the end of its own line.
    const proprietaires::PorteeEssai essai;
    return base().insert("parking_tickets", r);
  }
  static QString tarifEnBaseId(const QString& libelle) {
    return valeur("SELECT id FROM parking_tarifs WHERE libelle = ?", {libelle}).toString();
  }
  // Reads the row afresh on each call, which lets a wait poll it. An unknown plate gives an empty
  // row, and with no ordering in the query a test should keep one ticket per plate.
  static Row ticketEnBase(const QString& plaque) {
    return base().rawQuery("SELECT * FROM parking_tickets WHERE plaque = ?", {plaque}).value(0);
  }
  static Rows encaissements() { return base().rawQuery("SELECT * FROM parking_encaissements ORDER BY id"); }
  // Makes every cash-in written on the device fail, or stops it.
  static void bloquerEncaissements(bool oui) {
    // ABORT undoes the failing insert but not the statements that came before it in the same
    // transaction. A ticket or subscriber that disappears along with the cash-in therefore shows
    // that the calling code rolled its own work back. The IF clauses allow either call to be
    // repeated.
    if (oui)
      semis(base()).execute(
          "CREATE TRIGGER IF NOT EXISTS essai_bloque BEFORE INSERT ON parking_encaissements BEGIN SELECT "
          "RAISE(ABORT, 'disque plein'); END");
    else
      semis(base()).execute("DROP TRIGGER IF EXISTS essai_bloque");
  }
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    // Takes the picture in both themes, with the sheet laid over the navigator when one is given.
    // It asserts nothing itself.
    capturerImageDeuxThemes([&] { return imageAvec(nav, feuille, 90); }, QStringLiteral("parking_") + nom);
  }
  // Opens the entry sheet and fills it.
  QDialog* entree(ParkingLiveScreen* e, const QString& plaque, int tarif, const QString& forfait) {
    // The coroutine is started and not awaited, since it goes on only when the sheet is answered.
    // The tariff is an index in the combo box, where 0 is the entry without a tariff. The sheet is
    // returned unsubmitted; pressing the button is left to the test.
    lancerTache(e->_nouvelleEntree(), "essai");
    QDialog* f = attendreDialogue("feuilleEntree");
    if (!f) return nullptr;
    enfant<QLineEdit>(f, "champPlaque")->setText(plaque);
    enfant<QComboBox>(f, "choixTarif")->setCurrentIndex(tarif);
    // A null string leaves the flat-rate switch off, while an empty but non-null one would turn it
    // on and clear the amount. The switch comes before the text because ticking it fills the field
    // from the tariff, which would overwrite an amount typed earlier.
    if (!forfait.isNull()) {
      enfant<QCheckBox>(f, "interrupteurForfait")->setChecked(true);
      enfant<QLineEdit>(f, "champForfait")->setText(forfait);
    }
    return f;
  }
  QDialog* sortie(ParkingLiveScreen* e, const QString& plaque) {
    // The exit gets the row as the database holds it now, so changes made after the screen loaded
    // its list are taken into account.
    lancerTache(e->_sortie(ticketEnBase(plaque)), "essai");
    return attendreDialogue("dialogueSortie");
  }

  // Empty until the payment page is opened; tests take the first non-empty value as the sign that
  // the exit has reached it.
  QVariantMap argsPaiement;
};

TEST_F(ParkingBureau, LiveListeRechercheDureeEtLargeur) {
  // At 11:00, the entry at 10:53 is shown as "7 min" and the one at 08:55 as "2h 05", with the
  // minutes padded to two digits. The third ticket belongs to branch S2, which is why two tickets
  // are listed and not three.
  ticket("AB123", {{"heure_entree", "2025-03-07 10:53:00"}});
  ticket("CD456", {{"abonne_id", "PKA1"}, {"heure_entree", "2025-03-07 08:55:00"}});
  ticket("EF789", {{"montant_paye", "1500"}, {"id_suc", "S2"}});
  nav->resize(820, 700);
  auto* e = montrer(new ParkingLiveScreen);
  EXPECT_EQ(e->tickets().size(), 2);
  auto* table = enfant<QTableWidget>(e, "tableauLive");
  ASSERT_TRUE(table->isVisible());
  EXPECT_EQ(table->item(0, 4)->text(), "7 min");
  EXPECT_EQ(table->item(1, 1)->text(), "Voiture (Abonné)");
  EXPECT_EQ(table->item(1, 4)->text(), "2h 05");
  capturer("live_tableau");
  // One pixel decides the layout: 820 still shows the table, 819 the cards. The events must run
  // first, as the switch follows the resize.
  nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_FALSE(table->isVisible());
  EXPECT_EQ(e->findChildren<QFrame*>("carteTicket").size(), 2);
  capturer("live_cartes");
  // The search ignores outer spaces and case and looks at the ticket code as well: "pkcd" is found
  // in "PKCD456" but not in the plate "CD456".
  enfant<QLineEdit>(e, "rechercheLive")->setText("  pkcd ");
  EXPECT_EQ(enfant<QLabel>(e, "compteVehicules")->text(), "1 véhicule(s) présent(s)");
  enfant<QLineEdit>(e, "rechercheLive")->setText("zz");
  EXPECT_EQ(enfant<QLabel>(e, "compteVehicules")->text(), "0 véhicule(s) présent(s)");
  EXPECT_TRUE(enfant<QLabel>(e, "aucunVehicule")->isVisible());
}

TEST_F(ParkingBureau, EntreeAvecEtSansForfaitRefusEtEchecSansTicketFantome) {
  tarif("Abo", {{"mode", "abonnement"}, {"prix", 20000}, {"devise", "FC"}});
  tarif("Heure", {{"mode", "horaire"}, {"prix", 500}, {"devise", "FC"}});
  auto* e = montrer(new ParkingLiveScreen);
  ASSERT_EQ(e->_tarifsPourEntree().size(), 1);  // the subscription tariff is never offered

  // Opened with an empty plate, so the first press has something to refuse. The two entries
  // counted next are the one without a tariff and "Heure".
  QDialog* f = entree(e, "", 1, {});
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QComboBox>(f, "choixTarif")->count(), 2);
  capturer("live_entree", f);
  enfant<QPushButton>(f, "validerEntree")->click();
  EXPECT_EQ(Avis::dernier(), "Saisissez la plaque.");
  // Typed in lower case, stored as "AB 1": the letters are raised and the inner space is kept, as
  // the lookup further down shows.
  enfant<QLineEdit>(f, "champPlaque")->setText("ab 1");
  enfant<QCheckBox>(f, "interrupteurForfait")->setChecked(true);
  EXPECT_EQ(enfant<QLineEdit>(f, "champForfait")->text(), "500");  // filled from the tariff
  enfant<QLineEdit>(f, "champForfait")->setText("0");
  enfant<QPushButton>(f, "validerEntree")->click();
  EXPECT_EQ(Avis::dernier(), "Saisissez le montant du forfait.");
  capturer("live_entree_forfait", f);

  // A cash-in that fails takes its ticket with it; the next press makes exactly one.
  bloquerEncaissements(true);
  // A space between thousands and a decimal comma are both accepted: "1 500,50" is stored as
  // 1500.5.
  enfant<QLineEdit>(f, "champForfait")->setText("1 500,50");
  enfant<QPushButton>(f, "validerEntree")->click();
  // Writing is asynchronous, unlike the two refusals above, which are read straight after the
  // click; hence the wait. The previous notice does not start with "Erreur : ", so the wait cannot
  // be satisfied by it.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur : "); }));
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM parking_tickets").toInt(), 0);
  bloquerEncaissements(false);
  enfant<QPushButton>(f, "validerEntree")->click();
  EXPECT_TRUE(feuilleDocument());
  const Row t = ticketEnBase("AB 1");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM parking_tickets").toInt(), 1);
  EXPECT_DOUBLE_EQ(t.value("montant_paye").toDouble(), 1500.5);
  const Rows enc = encaissements();
  ASSERT_EQ(enc.size(), 1);
  EXPECT_EQ(enc[0].value("libelle"), "Stationnement forfait AB 1");
  // The two ids are compared as text, so a difference in stored type between the two tables does
  // not matter.
  EXPECT_EQ(enc[0].value("ticket_id").toString(), t.value("id").toString());
  EXPECT_EQ(enc[0].value("mode_paiement"), "Cash");

  // Without flat rate: a free ticket, no cash-in.
  f = entree(e, "XY9", 0, {});
  // Index 0 is the entry without a tariff, so the ticket is stored with an empty tarif_id, and the
  // count of cash-ins stays at the one made by the first car.
  enfant<QPushButton>(f, "validerEntree")->click();
  EXPECT_TRUE(feuilleDocument());
  EXPECT_TRUE(ticketEnBase("XY9").value("tarif_id").toString().isEmpty());
  EXPECT_EQ(encaissements().size(), 1);
}

// A car is offered the car tariffs (and those of every vehicle), never the motorbike one first; a
// plate already inside is refused with its ticket named, and the sheet stays open.
TEST_F(ParkingBureau, EntreeTarifsDuVehiculeEtPlaqueDejaDedans) {
  // "Tous" has no vehicle type and so fits every vehicle, while the other two are tied to one. The
  // bus, which has no tariff of its own, is left with "Tous".
  tarif("Moto heure", {{"mode", "horaire"}, {"prix", 200}, {"devise", "FC"}, {"type_vehicule", "Moto"}});
  tarif("Tous", {{"mode", "forfait_jour"}, {"prix", 3000}, {"devise", "FC"}});
  tarif("Voiture heure",
        {{"mode", "horaire"}, {"prix", 500}, {"devise", "FC"}, {"type_vehicule", "Voiture"}});
  ticket("AB123");
  auto* e = montrer(new ParkingLiveScreen);
  QDialog* f = entree(e, "ab123", 1, {});
  ASSERT_TRUE(f);
  auto* choix = enfant<QComboBox>(f, "choixTarif");
  // Reads the labels from the data behind the entries, from index 1 on to skip the one without a
  // tariff. It goes through the combo box again on each call, so it follows a change of vehicle.
  const auto offerts = [choix] {
    QStringList l;
    for (int i = 1; i < choix->count(); ++i) l << choix->itemData(i).toMap().value("libelle").toString();
    return l;
  };
  struct Cas {
    const char* vehicule;
    QStringList tarifs;
  };
  for (const Cas& c : {Cas{"Voiture", {"Tous", "Voiture heure"}}, Cas{"Moto", {"Moto heure", "Tous"}},
                       Cas{"Bus", {"Tous"}}}) {
    SCOPED_TRACE(c.vehicule);
    enfant<QComboBox>(f, "choixVehicule")->setCurrentText(c.vehicule);
    EXPECT_EQ(offerts(), c.tarifs);
    // After a change of vehicle the selection lands on the first tariff that fits, not on the
    // entry without a tariff and not on the one chosen before.
    EXPECT_EQ(choix->currentIndex(), 1);
  }
  enfant<QComboBox>(f, "choixVehicule")->setCurrentText("Moto");
  EXPECT_EQ(choix->currentText(), "Moto heure — 200,00\u00a0FC");
  capturer("live_entree_moto", f);
  enfant<QPushButton>(f, "validerEntree")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur : "); }));
  // The plate was typed "ab123" and the vehicle switched to "Moto", yet it is matched with the
  // car's ticket: neither case nor vehicle type tells two plates apart.
  EXPECT_EQ(Avis::dernier(), "Erreur : Le véhicule AB123 est déjà dans le parking (ticket PKAB123).");
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM parking_tickets").toInt(), 1);
}

TEST_F(ParkingBureau, EntreeEnLigneUneRelanceNePosteQueLEncaissement) {
  enLigne(true);
  auto* e = montrer(new ParkingLiveScreen);
  // A flat rate of 2000 with no tariff chosen, so that the entry needs two posts: the ticket, then
  // its cash-in.
  QDialog* f = entree(e, "ON1", 0, "2000");
  ASSERT_TRUE(f);
  // The ticket goes through, then the cash-in is refused.
  auto refus = std::make_shared<std::atomic<int>>(0);
  // The counter moves only when the action matches, because && stops before it otherwise. The
  // first add_encaissement is refused, and later ones get nullopt and follow the server's normal
  // path. The counter is shared so that the copy of the handler kept by the server still has it.
  serveurEssai().setIntercepteur([refus](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    for (const auto& [cle, v] : r.champs)
      if (cle == "action" && v == "add_encaissement" && (*refus)++ == 0)
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Refus"}});
    return std::nullopt;
  });
  enfant<QPushButton>(f, "validerEntree")->click();
  // Waits for the button to be free again rather than for a message: a second click on a busy
  // button would not test the retry.
  ASSERT_TRUE(attendreQue([&] { return !enfant<BoutonOccupe>(f, "validerEntree")->estOccupe(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur : Refus");
  enfant<QPushButton>(f, "validerEntree")->click();
  EXPECT_TRUE(feuilleDocument());
  // The first press left a ticket without its cash-in. The second must remember that ticket and
  // post the missing half alone; starting over would leave two tickets here.
  EXPECT_EQ(lignes("parking_tickets", true).size(), 1);
  EXPECT_EQ(lignes("parking_encaissements", true).size(), 1);
}

// Online a new subscriber and its first payment are one call: refused, or its answer lost (once, or for
// good whether the server did it or never got it), the server holds both or neither, the form stays open,
// and saving again records each once.
TEST_F(ParkingBureau, AbonneEnLigneCoupeNiDeMoitieNiDeuxFois) {
  enLigne(true);
  auto* e = montrer(new ParkingAbonnesScreen);
  // Both counts go into one string, so a failure shows at a glance which half is missing or
  // doubled.
  const auto etat = [&] {
    return QStringLiteral("abonnés %1, encaissements %2")
        .arg(lignes("parking_abonnes", true).size())
        .arg(lignes("parking_encaissements", true).size());
  };
  const QList<CoupureReponse> cas = coupuresReponse(true);
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Both %1 marks are replaced by the same number, since subscribers and payments must grow
    // together. In the third case avant is 2 and 2 and apres is 3 and 3, because the server keeps
    // the rows of the earlier cases.
    const QString avant = QStringLiteral("abonnés %1, encaissements %1").arg(n);
    const QString apres = QStringLiteral("abonnés %1, encaissements %1").arg(n + 1);
    ++n;
    if (c.refus)
      serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
        // Requests other than the combined call pass through untouched, so the screen's own reads
        // still work while saving is refused.
        if (r.valeur("action") != "operation") return std::nullopt;
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Refus"}});
      });
    else
      // "add_abonne": the first post before it was one call.
      perdreReponses({"add_abonne", "operation"}, c.perdues, c.faite);
    lancerTache(e->_openForm(), "essai");
    // Guarded, because the form may close and be deleted during the wait. The pointer then turns
    // null and the assertion below can report it instead of reading freed memory.
    QPointer<QDialog> d = attendreDialogue("formulaireAbonne");
    ASSERT_TRUE(d);
    enfant<QLineEdit>(d, "champNom")->setText(QStringLiteral("Mbuyi %1").arg(n));
    enfant<QLineEdit>(d, "champMontant")->setText("25000");
    enfant<QPushButton>(d, "enregistrerAbonne")->click();
    // With just one lost answer, a single press has to be enough, so that case skips this block
    // and goes straight to the receipt. A refusal or repeated losses must instead end with an
    // error and the form still open.
    if (c.refus || c.perdues > 1) {
      ASSERT_TRUE(
          attendreQue([&] { return !d || !enfant<BoutonOccupe>(d, "enregistrerAbonne")->estOccupe(); }));
      ASSERT_TRUE(d) << "the form closed as if saved";
      EXPECT_EQ(Avis::dernier(), "Erreur : " + (c.refus ? QStringLiteral("Refus")
                                                        : QString::fromUtf8(operationUnique::kSansReponse)));
      EXPECT_TRUE(d->isVisible());
      // When the server did the work but its answers were lost, the rows are already there
      // although the form reports an error. The second press then has to leave the counts at
      // apres, not add another pair.
      EXPECT_EQ(etat(), c.faite ? apres : avant);
      serveurEssai().effacerComportements();
      serveurEssai().setIntercepteur(nullptr);
      enfant<QPushButton>(d, "enregistrerAbonne")->click();
    }
    EXPECT_TRUE(feuilleDocument());
    // Repeated for the cases that skipped the block above, so that no lost answer or refusal is
    // carried into the next turn of the loop.
    serveurEssai().effacerComportements();
    serveurEssai().setIntercepteur(nullptr);
    EXPECT_EQ(etat(), apres);
  }
}

TEST_F(ParkingBureau, SortiesSelonLeTicket) {
  // At 500 per 60 minutes, a stay from 09:00 to 11:00 is two slices, hence the 1000 prefilled for
  // the tickets that have a tariff and are neither a subscriber's nor prepaid.
  tarif("Heure", {{"mode", "horaire"}, {"prix", 500}, {"devise", "FC"}, {"tranche_minutes", 60}});
  const QString idTarif = tarifEnBaseId("Heure");
  // This ticket and the next carry a tariff too, which must not matter: a subscriber or a flat
  // rate paid on entry comes before any price by duration.
  ticket("ABO", {{"abonne_id", "PKA1"}, {"tarif_id", idTarif}});
  ticket("FOR", {{"montant_paye", 1500}, {"mode_paiement", "Airtel"}, {"tarif_id", idTarif}});
  ticket("SANS");
  ticket("GUI", {{"tarif_id", idTarif}});
  ticket("VIDE", {{"tarif_id", idTarif}});
  ticket("PART", {{"tarif_id", idTarif}});
  ticket("PLUS", {{"tarif_id", idTarif}});
  auto* e = montrer(new ParkingLiveScreen);
  // One row per kind of exit. A null saisie leaves the prefilled amount alone, while "" empties
  // the field: "VIDE" then closes with 0 received and 1000 owed, without a cash-in. "FOR" keeps
  // the payment mode and the 1500 recorded on entry rather than taking "Cash".
  const struct {
    const char* plaque;
    const char* texte;   // the free-exit line, or the prefilled amount
    const char* saisie;  // what the cashier types, when the amount is editable
    const char* mode;    // recorded on the ticket
    double montant;      // settled on the ticket
    bool encaissement;
    double du;           // owed on the ticket: below it, the rest stays owed
    bool exces = false;  // above the fee: confirmed, the excess named
  } cas[] = {
      {"ABO", "Abonné — sortie gratuite", nullptr, "Abonnement", 0, false, 0},
      {"FOR", "Forfait déjà payé à l'entrée (1\u202F500,00\u00a0FC) — sortie libre", nullptr, "Airtel", 1500,
       false, 1500},
      {"SANS", "0.00", nullptr, "Cash", 0, false, 0},
      {"GUI", "1000.00", nullptr, "Cash", 1000, true, 1000},
      {"VIDE", "1000.00", "", "Cash", 0, false, 1000},
      {"PART", "1000.00", "600", "Cash", 600, true, 1000},
      {"PLUS", "1000.00", "1500", "Cash", 1500, true, 1000, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.plaque);
    // Cash-ins pile up over the loop, so each case is checked by the difference it makes and not
    // by a total.
    const int avant = int(encaissements().size());
    QDialog* d = sortie(e, c.plaque);
    ASSERT_TRUE(d);
    // A free exit shows a label, a priced one an amount field; the label's presence decides which
    // of the two is compared with texte.
    if (auto* libre = enfant<QLabel>(d, "sortieLibre"))
      EXPECT_EQ(libre->text(), QString::fromUtf8(c.texte));
    else
      EXPECT_EQ(enfant<QLineEdit>(d, "champMontantSortie")->text(), c.texte);
    if (c.saisie) enfant<QLineEdit>(d, "champMontantSortie")->setText(c.saisie);
    if (QString(c.plaque) == "GUI") capturer("live_sortie", d);
    enfant<QPushButton>(d, "validerSortie")->click();
    // "PLUS" gives 1500 for a fee of 1000, so the question has to name 500 as the excess before
    // anything is recorded.
    if (c.exces) {
      QDialog* q = nullptr;
      ASSERT_TRUE(attendreQue([&] { return (q = fenetreOuverte("dialogueExces")) != nullptr; }));
      QStringList textes;
      for (QLabel* l : q->findChildren<QLabel*>()) textes << l->text();
      EXPECT_TRUE(textes.join('|').contains("dépasse de 500,00\u00a0FC")) << textes.join('|').toStdString();
      q->findChild<QPushButton*>("oui")->click();
    }
    // The question about the rest comes only for a part payment, such as 600 out of 1000. An
    // amount of 0 closes the ticket without it, though the fee stays owed.
    if (c.montant > 0 && c.montant < c.du) {
      QDialog* q = nullptr;
      ASSERT_TRUE(attendreQue([&] { return (q = fenetreOuverte("dialogueReste")) != nullptr; }));
      q->findChild<QPushButton*>("oui")->click();
    }
    if (c.encaissement) {
      EXPECT_TRUE(feuilleDocument());
    }
    // Exits without a cash-in show no document sheet, so the state of the ticket is the one sign
    // of completion common to all the cases.
    ASSERT_TRUE(attendreQue([&] { return ticketEnBase(c.plaque).value("etat") == "paye"; }));
    const Row t = ticketEnBase(c.plaque);
    EXPECT_EQ(t.value("mode_paiement"), c.mode);
    EXPECT_DOUBLE_EQ(t.value("montant_paye").toDouble(), c.montant);
    EXPECT_DOUBLE_EQ(t.value("montant_du").toDouble(), c.du);
    EXPECT_EQ(int(encaissements().size()), avant + (c.encaissement ? 1 : 0));
  }
  EXPECT_EQ(encaissements().last().value("libelle"), "Stationnement PLUS");
}

TEST_F(ParkingBureau, SortieMobileMoneyPasseLesValeursEtLeFinisseurEnregistreUneFois) {
  // The account carries the same name as the payment mode chosen in the exit dialog below.
  base().insert("compte_tresorerie", {{"compte", "Orange Money"}, {"idm", "M1"}, {"status", "0"}});
  tarif("Heure", {{"mode", "horaire"}, {"prix", 500}, {"devise", "FC"}, {"tranche_minutes", 60}});
  ticket("PLATE", {{"tarif_id", tarifEnBaseId("Heure")}});
  auto* e = montrer(new ParkingLiveScreen);
  QDialog* d = sortie(e, "PLATE");
  enfant<QComboBox>(d, "choixModeSortie")->setCurrentText("Orange Money");
  enfant<QPushButton>(d, "validerSortie")->click();
  ASSERT_TRUE(attendreQue([&] { return !argsPaiement.isEmpty(); }));
  // The values the payment page is given: two hours at 500 make the 1000, and 120 is the same stay
  // in minutes. The loop goes through these keys alone, so further arguments, such as the ticket
  // id and the finisher, do not make it fail; those two are checked apart.
  const QVariantMap attendu{{"modePaiement", "Orange Money"},
                            {"nomClient", "PLATE"},
                            {"telephone", ""},
                            {"montant", 1000.0},
                            {"libelle", "Stationnement"},
                            {"dateOperation", "2025-03-07"},
                            {"remise", "0"},
                            {"devise", "FC"},
                            {"ouvrirRecu", true},
                            {"parking", true},
                            {"codeTicket", "PKPLATE"},
                            {"plaque", "PLATE"},
                            {"deviseSortie", "FC"},
                            {"dureeMinutes", 120}};
  for (auto it = attendu.cbegin(); it != attendu.cend(); ++it)
    EXPECT_EQ(argsPaiement.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(argsPaiement.value("ticketId").toLongLong(), ticketEnBase("PLATE").value("id").toLongLong());
  // A payment that does not go through: the screen closes and nothing changed.
  EXPECT_EQ(ticketEnBase("PLATE").value("etat"), "en_cours");
  EXPECT_TRUE(encaissements().isEmpty());

  // The finisher fails once (nothing stays), then records once.
  const auto action = argsPaiement.value("onFinalize").value<ActionPaiementMobile>();
  ASSERT_TRUE(action);
  bloquerEncaissements(true);
  // The cash-in is blocked, so the action must not end as a success, and the ticket has to stay
  // open for another attempt.
  EXPECT_NE(echec([&] { attendre(action(1000, "FC")); }), "<réussi>");
  EXPECT_EQ(ticketEnBase("PLATE").value("etat"), "en_cours");
  bloquerEncaissements(false);
  bool fait = false;
  // The action is a parameter and not a capture: parameters are copied into the coroutine's frame,
  // whereas captures would live in the temporary lambda, gone at the end of this statement. The
  // flag is a reference to a local, which holds because the test waits for it. The task is
  // started, not awaited, so that the document sheet can be dismissed meanwhile.
  lancerTache(
      [](ActionPaiementMobile a, bool& f) -> QCoro::Task<> { f = co_await a(1000, "FC"); }(action, fait),
      "essai");
  EXPECT_TRUE(feuilleDocument());
  ASSERT_TRUE(attendreQue([&] { return fait; }));
  EXPECT_EQ(ticketEnBase("PLATE").value("etat"), "paye");
  ASSERT_EQ(encaissements().size(), 1);
  EXPECT_EQ(encaissements()[0].value("libelle"), "Stationnement PLATE");
  EXPECT_EQ(encaissements()[0].value("mode_paiement"), "Orange Money");
  nav->back();
}

TEST_F(ParkingBureau, ScansEtTicketPerdu) {
  // The zero penalty is planted first on purpose: the default penalty has to pass over it and come
  // out as the 5000 of "Abo".
  tarif("Zero", {{"mode", "abonnement"}, {"penalite_perte", 0}});
  tarif("Abo", {{"mode", "abonnement"}, {"penalite_perte", 5000}});
  tarif("Loin", {{"mode", "horaire"}, {"prix", 700}, {"tranche_minutes", 60}, {"id_suc", "S2"}});
  ticket("PAYE", {{"etat", "paye"}});
  ticket("AILLEURS", {{"id_suc", "S2"}, {"tarif_id", tarifEnBaseId("Loin")}});
  auto* e = montrer(new ParkingLiveScreen);
  const auto scanner = [&](const QString& code) {
    lancerTache(e->_scannerSortie(), "essai");
    PageReponse* p = nullptr;
    attendreQue([&] { return (p = qobject_cast<PageReponse*>(nav->courant())) != nullptr; });
    ASSERT_TRUE(p);
    p->repondre(code);
    supprimerPages();
  };
  scanner("INCONNU");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Ticket introuvable"); }));
  EXPECT_EQ(Avis::dernier(), "Ticket introuvable. Utilisez « Ticket perdu » si nécessaire.");
  // The spaces around the code are dropped before the lookup, otherwise this would be reported as
  // an unknown ticket.
  scanner(" PKPAYE ");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Ce ticket est déjà clôturé (paye)."; }));
  // Another branch's ticket, its tariff absent from the loaded ones, is priced from its own.
  scanner("PKAILLEURS");
  QDialog* d = attendreDialogue("dialogueSortie");
  ASSERT_TRUE(d);
  // Two hours at the 700 per 60 minutes of "Loin" make 1400, although that tariff belongs to
  // branch S2.
  EXPECT_EQ(enfant<QLineEdit>(d, "champMontantSortie")->text(), "1400.00");
  d->reject();

  EXPECT_DOUBLE_EQ(e->_penaliteDefaut(), 5000);
  lancerTache(e->_ticketPerdu(), "essai");
  d = attendreDialogue("dialoguePenalite");
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLineEdit>(d, "champPenalite")->text(), "5000.00");
  capturer("live_penalite", d);
  enfant<QLineEdit>(d, "champPenalite")->setText("0");
  enfant<QPushButton>(d, "encaisserPenalite")->click();
  // A penalty must be above zero, unlike an exit, where an empty amount is accepted. The check
  // happens during the click, so the notice can be read without a wait.
  EXPECT_EQ(Avis::dernier(), "Montant invalide. — Pénalité : le montant doit dépasser zéro.");
  enfant<QLineEdit>(d, "champPenalite")->setText("2500,5");
  enfant<QPushButton>(d, "encaisserPenalite")->click();
  EXPECT_TRUE(feuilleDocument());
  // No plate was given, so this penalty is a cash-in on its own, tied to no vehicle.
  ASSERT_EQ(encaissements().size(), 1);
  EXPECT_EQ(encaissements()[0].value("libelle"), "Pénalité ticket perdu");
  EXPECT_EQ(encaissements()[0].value("type_operation"), "penalite");
  EXPECT_DOUBLE_EQ(encaissements()[0].value("montant").toDouble(), 2500.5);

  // The penalty of a plate inside lets the vehicle out with it.
  ticket("PERDU", {{"heure_entree", "2025-03-07 09:00:00"}});
  // The ticket was written behind the screen's back, so the list is reloaded before the plate is
  // looked for.
  attendre(e->_loadAll());
  lancerTache(e->_ticketPerdu(), "essai");
  d = attendreDialogue("dialoguePenalite");
  ASSERT_TRUE(d);
  // "perdu " has to find "PERDU", so case and the trailing space are ignored. The amount is left
  // at the default 5000, which becomes what the ticket records as paid, next to the 120 minutes of
  // the stay.
  enfant<QLineEdit>(d, "champPlaquePerdu")->setText("perdu ");
  enfant<QPushButton>(d, "encaisserPenalite")->click();
  EXPECT_TRUE(feuilleDocument());
  const Row sorti = ticketEnBase("PERDU");
  EXPECT_EQ(sorti.value("etat").toString(), "paye");
  EXPECT_DOUBLE_EQ(sorti.value("montant_paye").toDouble(), 5000);
  EXPECT_EQ(sorti.value("duree_minutes").toInt(), 120);
  ASSERT_EQ(encaissements().size(), 2);
  EXPECT_EQ(encaissements()[1].value("ticket_id").toString(), sorti.value("id").toString());
  EXPECT_EQ(encaissements()[1].value("code_ticket").toString(), "PKPERDU");
  // The screen refreshes its list after the exit is written, so the vehicle's disappearance is
  // waited for separately.
  ASSERT_TRUE(attendreQue([&] {
    for (const Row& t : e->tickets())
      if (t.value("plaque") == "PERDU") return false;
    return true;
  }));
}

TEST_F(ParkingBureau, PlacesPucesStatutsEtColonnes) {
  // An invalid variant asks for a NULL status. A column left out of an insert takes its default,
  // so the NULL is written by an update of its own.
  const auto place = [](const QString& code, const QVariant& statut, const QString& abonne = {}) {
    Row r{{"code_place", code}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "PKP" + code}, {"abonne_id", abonne}};
    if (statut.isValid()) r.insert("statut", statut);
    const qint64 id = base().insert("parking_places", r);
    if (!statut.isValid()) base().execute("UPDATE parking_places SET statut = NULL WHERE id = ?", {id});
  };
  place("A-01", QVariant());
  place("A-02", "occupe", "PKA7");
  place("A-03", "");
  place("A-04", "bizarre");
  place("A-05", "hs");
  auto* e = montrer(new ParkingPlacesScreen);
  // Five places, but the chips add up to three. Among the null, blank and unknown statuses, two
  // are therefore counted in no chip, while the tiles still show "bizarre" and a blank text as
  // they are.
  EXPECT_EQ(enfant<QLabel>(e, "puce_libre")->text(), "Libre : 1");
  EXPECT_EQ(enfant<QLabel>(e, "puce_occupe")->text(), "Occupé : 1");
  EXPECT_EQ(enfant<QLabel>(e, "puce_reserve")->text(), "Réservé : 0");
  EXPECT_EQ(enfant<QLabel>(e, "puce_hs")->text(), "Hors service : 1");
  QStringList libelles;
  for (auto* t : e->findChildren<QLabel*>("statutTuile")) libelles << t->text();
  EXPECT_TRUE(libelles.contains("bizarre") && libelles.contains(""));
  // A status that is not known falls back to the colour of a free place, though its text is kept.
  EXPECT_EQ(ParkingPlacesScreen::couleurStatut("bizarre"), ParkingPlacesScreen::couleurStatut("libre"));
  capturer("places");
  for (auto [largeur, colonnes] : {std::pair{299, 2}, {450, 3}, {1350, 8}})
    EXPECT_EQ(ParkingPlacesScreen::colonnes(largeur), colonnes) << largeur;

  // Marking a place tied to a subscriber free keeps the subscriber.
  const Row a02 = base().rawQuery("SELECT * FROM parking_places WHERE code_place = 'A-02'").value(0);
  lancerTache(e->_tileActions(a02), "essai");
  QDialog* d = attendreDialogue("actionsPlace");
  ASSERT_TRUE(d);
  capturer("places_actions", d);
  enfant<QPushButton>(d, "marquer_libre")->click();
  // Waiting for the chip to go from 1 to 2 covers both the write and the reload of the screen.
  ASSERT_TRUE(attendreQue([&] { return enfant<QLabel>(e, "puce_libre")->text() == "Libre : 2"; }));
  EXPECT_EQ(valeur("SELECT abonne_id FROM parking_places WHERE code_place = 'A-02'"), "PKA7");

  // Form: a blank code refused; an edit in another branch stays there.
  base().execute(
      "UPDATE parking_places SET id_suc = 'S2', type_vehicule = 'Tracteur' WHERE code_place = 'A-05'");
  lancerTache(
      e->_openForm(base().rawQuery("SELECT * FROM parking_places WHERE code_place = 'A-05'").value(0)),
      "essai");
  d = attendreDialogue("formulairePlace");
  ASSERT_TRUE(d);
  // "Tracteur" is not among the choices of the form, so the selection settles on "Voiture".
  EXPECT_EQ(enfant<QComboBox>(d, "choixVehicule")->currentText(), "Voiture");
  capturer("places_formulaire", d);
  enfant<QLineEdit>(d, "champCode")->setText("   ");
  enfant<QPushButton>(d, "enregistrerPlace")->click();
  EXPECT_EQ(Avis::dernier(), "Le code est obligatoire");
  enfant<QLineEdit>(d, "champCode")->setText("B-05");
  enfant<QPushButton>(d, "enregistrerPlace")->click();
  ASSERT_TRUE(attendreQue(
      [&] { return valeur("SELECT COUNT(*) FROM parking_places WHERE code_place = 'B-05'").toInt(); }));
  // The place was moved to S2 just above, so the branch is taken from the edited row and not from
  // the user's own.
  EXPECT_EQ(valeur("SELECT id_suc FROM parking_places WHERE code_place = 'B-05'"), "S2");
}

TEST_F(ParkingBureau, AbonnesValiditeFinParDefautEtEncaissement) {
  const auto abonne = [](const QString& nom, Row r) {
    r.insert("nom", nom);
    r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    r.insert("iu", "PKA" + nom);
    r.insert("badge", "B" + nom);
    base().insert("parking_abonnes", r);
  };
  // Seen from 2025-03-07: a subscription is still valid on its last day and expired on the next.
  // "Suspendu" shows as expired in spite of an end date in 2026, since the status counts as well.
  // "Zloin" belongs to another branch and is not listed.
  abonne("Aujourdhui", {{"statut", "actif"}, {"date_fin", "2025-03-07"}});
  abonne("Hier", {{"statut", "actif"}, {"date_fin", "2025-03-06"}});
  abonne("Suspendu", {{"statut", "suspendu"}, {"date_fin", "2026-01-01"}});
  abonne("Zloin", {{"statut", "actif"}, {"id_suc", "S2"}});
  nav->resize(820, 700);
  auto* e = montrer(new ParkingAbonnesScreen);
  auto* table = enfant<QTableWidget>(e, "tableauAbonnes");
  ASSERT_EQ(table->rowCount(), 3);
  QStringList puces;
  for (int i = 0; i < 3; ++i) puces << enfant<QLabel>(table->cellWidget(i, 4), "puceValidite")->text();
  EXPECT_EQ(puces, (QStringList{"Actif", "Expiré", "Expiré"}));
  capturer("abonnes_tableau");
  nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_EQ(e->findChildren<QFrame*>("carteAbonne").size(), 3);
  capturer("abonnes_cartes");

  // One month is added to the month number and the surplus days run over, rather than being cut at
  // the month's end as QDate::addMonths would do. 31 January 2025 becomes "31 February", which is
  // 3 March; in the leap year 2024 it is 2 March. December moves on to the next year.
  for (auto [jour, fin] : {std::pair{QDate(2025, 1, 31), QDate(2025, 3, 3)},
                           {QDate(2024, 1, 31), QDate(2024, 3, 2)},
                           {QDate(2025, 12, 15), QDate(2026, 1, 15)}})
    EXPECT_EQ(ParkingAbonnesScreen::finParDefaut(jour), fin) << jour.toString().toStdString();

  // A new paid subscriber: one "abonnement" cash-in in "Cash" and the receipt; 0: none.
  for (auto [nom, montant, attendus] : {std::tuple{"Kasongo", "25 000", 1}, {"Gratuit", "", 0}}) {
    lancerTache(e->_openForm(), "essai");
    QDialog* d = attendreDialogue("formulaireAbonne");
    ASSERT_TRUE(d);
    enfant<QLineEdit>(d, "champNom")->setText(nom);
    enfant<QLineEdit>(d, "champPlaque")->setText("kin1");
    enfant<QLineEdit>(d, "champMontant")->setText(montant);
    if (attendus) capturer("abonnes_formulaire", d);
    enfant<QPushButton>(d, "enregistrerAbonne")->click();
    if (attendus) {
      EXPECT_TRUE(feuilleDocument());
    }
    // The name is captured through an initialiser because C++17 does not let a lambda capture a
    // structured binding directly.
    ASSERT_TRUE(attendreQue([&, n = nom] {
      return valeur("SELECT COUNT(*) FROM parking_abonnes WHERE nom = ?", {n}).toInt() == 1;
    }));
  }
  const Rows enc = encaissements();
  ASSERT_EQ(enc.size(), 1);
  EXPECT_EQ(enc[0].value("type_operation"), "abonnement");
  EXPECT_EQ(enc[0].value("mode_paiement"), "Cash");
  EXPECT_EQ(enc[0].value("libelle"), "Abonnement parking - Kasongo");
  EXPECT_DOUBLE_EQ(enc[0].value("montant").toDouble(), 25000);
  EXPECT_EQ(enc[0].value("devise"), "FC");  // the firm's, chosen from its currencies
  // The end date was not filled in, so it is the default: one month after 2025-03-07.
  EXPECT_EQ(valeur("SELECT date_fin FROM parking_abonnes WHERE nom = 'Kasongo'"), "2025-04-07");

  // An amount that is no number, or a negative one, is named and nothing written.
  for (const auto& [texte, message] : {std::pair{"vingt", "Montant : « vingt » n'est pas un nombre."},
                                       std::pair{"-100", "Montant : un montant ne peut pas être négatif."}}) {
    lancerTache(e->_openForm(), "essai");
    QDialog* f = attendreDialogue("formulaireAbonne");
    ASSERT_TRUE(f);
    enfant<QLineEdit>(f, "champNom")->setText("Refus");
    enfant<QLineEdit>(f, "champMontant")->setText(QString::fromUtf8(texte));
    EXPECT_GE(enfant<QComboBox>(f, "choixDevise")->findText("USD"), 0);
    enfant<QPushButton>(f, "enregistrerAbonne")->click();
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(message));
    EXPECT_TRUE(f->isVisible());
    // Closed before the next turn, otherwise the search by name could find this form again instead
    // of the new one.
    f->reject();
  }
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM parking_abonnes WHERE nom = 'Refus'").toInt(), 0);

  // A failing cash-in leaves no subscriber behind.
  bloquerEncaissements(true);
  lancerTache(e->_openForm(), "essai");
  QDialog* d = attendreDialogue("formulaireAbonne");
  enfant<QLineEdit>(d, "champNom")->setText("Fantome");
  enfant<QLineEdit>(d, "champMontant")->setText("100");
  enfant<QPushButton>(d, "enregistrerAbonne")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur : "); }));
  // The subscriber and its first payment stand or fall together, as the ticket and its cash-in do
  // on entry.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM parking_abonnes WHERE nom = 'Fantome'").toInt(), 0);
  d->reject();
  bloquerEncaissements(false);

  // An edit keeps the subscriber's branch and cashes nothing in.
  lancerTache(e->_openForm(base().rawQuery("SELECT * FROM parking_abonnes WHERE nom = 'Zloin'").value(0)),
              "essai");
  d = attendreDialogue("formulaireAbonne");
  ASSERT_TRUE(d);
  // The amount counts only for a new subscriber: 9000 is typed here, yet the number of cash-ins
  // stays at the one made for "Kasongo".
  enfant<QLineEdit>(d, "champMontant")->setText("9000");
  enfant<QPushButton>(d, "enregistrerAbonne")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Abonné mis à jour"; }));
  EXPECT_EQ(valeur("SELECT id_suc FROM parking_abonnes WHERE nom = 'Zloin'"), "S2");
  EXPECT_EQ(encaissements().size(), 1);
}

TEST_F(ParkingBureau, AccueilChiffresGraphiquesMenuEtRechargement) {
  const auto encaisser = [](const char* jour, const char* type, const char* devise, double montant) {
    // Static, so that the number keeps rising from call to call and each row gets an iu of its
    // own.
    static int n = 0;
    base().insert("parking_encaissements", {{"date_operation", jour},
                                            {"type_operation", type},
                                            {"devise", devise},
                                            {"montant", montant},
                                            {"idm", "M1"},
                                            {"id_suc", "S1"},
                                            {"status", "0"},
                                            {"iu", "PKE" + QString::number(++n)}});
  };
  auto* vide = montrer(new DashboardParkingScreen);
  EXPECT_TRUE(vide->texteRecetteJour().isEmpty());
  // With no cash-ins at all the series is empty, not seven zeros; the screen shows its "no data"
  // label in that case.
  EXPECT_TRUE(vide->_barChart().isEmpty());
  EXPECT_TRUE(enfant<QLabel>(vide, "aucuneDonneeBarres")->isVisible());
  nav->back();

  // Today holds 10 USD and 4000 + 1000 = 5000 FC, the lower-case "fc" being counted with the rest.
  // The 1000 FC of 5 March belong to the charts but not to the day's takings.
  encaisser("2025-03-07", "ticket", "USD", 10);
  encaisser("2025-03-07", "ticket", "FC", 4000);
  encaisser("2025-03-07", "ticket", "fc", 1000);
  encaisser("2025-03-05", "abonnement", "FC", 1000);
  ticket("IN1");
  auto* e = montrer(new DashboardParkingScreen);
  EXPECT_EQ(enfant<QLabel>(e, "bonjour")->text(), "Bonjour, Kahindo");
  EXPECT_EQ(enfant<QLabel>(e, "sousTitre")->text(), "Ma succursale");
  EXPECT_EQ(e->findChildren<QLabel*>("valeurCompteur").value(0)->text(), "1");
  EXPECT_EQ(e->texteRecetteJour(), "5\u202F000,00\u00a0FC   •   10,00\u00a0USD");
  // One currency per chart, the firm's first; "fc" typed on a row is the same francs.
  QStringList jours;
  EXPECT_EQ(e->devisesGraphiques(), (QStringList{"FC", "USD"}));
  EXPECT_EQ(e->deviseGraphiques(), "FC");
  // Seven days ending today, oldest first: index 0 is 01/03, index 4 is 05/03 with its 1000 and
  // index 6 is 07/03 with 5000. The labels are written through the pointer, which may be null, as
  // in the next call.
  EXPECT_EQ(e->_barChart(&jours), (QList<double>{0, 0, 0, 0, 1000, 0, 5000}));
  EXPECT_EQ(e->_barChart(nullptr, "USD"), (QList<double>{0, 0, 0, 0, 0, 0, 10}));
  EXPECT_EQ(jours.first(), "01/03");
  EXPECT_EQ(jours.last(), "07/03");
  EXPECT_TRUE(enfant<QComboBox>(e, "choixDeviseGraphiques")->isVisible());
  capturer("accueil");
  enfant<QComboBox>(e, "choixDeviseGraphiques")->setCurrentText("USD");
  EXPECT_EQ(e->deviseGraphiques(), "USD");
  capturer("accueil_usd");
  enfant<QComboBox>(e, "choixDeviseGraphiques")->setCurrentText("FC");
  const QMenu* menu = e->ouvrirMenu();
  QStringList cles;
  for (QAction* a : menu->actions()) cles << a->data().toString();
  EXPECT_TRUE(cles.contains("transactions_mm") && cles.contains("succursales"));
  EXPECT_TRUE(cles.contains("logout"));
  capturer("accueil_menu", const_cast<QMenu*>(menu));
  const_cast<QMenu*>(menu)->close();

  // A closed screen opened from here reloads the figures; a failed reload keeps them.
  encaisser("2025-03-07", "penalite", "FC", 3000);
  lancerTache(e->_go("ParkingPlacesScreen"), "essai");
  // The page opens asynchronously; going back too early would leave the home page itself instead
  // of the one it opened.
  attendreQue([&] { return nav->courant() != e; });
  nav->back();
  // The home page reloads when its wait on the opened page ends, and that takes the deletion of
  // the page. The 3000 just added then bring the day from 5000 to 8000.
  supprimerPages();
  ASSERT_TRUE(attendreQue([&] { return e->texteRecetteJour().startsWith("8\u202f000,00\u00a0FC"); }));
  // Renaming the table makes the queries on it fail for real. It gets its name back straight after
  // the check, so that the next dashboard can load.
  semis(base()).execute("ALTER TABLE parking_encaissements RENAME TO parking_encaissements_x");
  attendre(e->_loadAll());
  EXPECT_TRUE(e->texteRecetteJour().startsWith("8\u202f000,00\u00a0FC"));
  semis(base()).execute("ALTER TABLE parking_encaissements_x RENAME TO parking_encaissements");

  pref("role", "User");
  // A new screen is shown after the role has changed; its menu must lack the two entries that the
  // first one offered.
  auto* agent = montrer(new DashboardParkingScreen);
  cles.clear();
  for (QAction* a : agent->ouvrirMenu()->actions()) cles << a->data().toString();
  EXPECT_FALSE(cles.contains("transactions_mm") || cles.contains("succursales"));
}

TEST_F(ParkingBureau, AccueilAnneauPartsCouleursEtEnLigne) {
  enLigne(true);
  const auto deposerEnc = [&](const char* type, const char* devise, double montant) {
    deposer("parking_encaissements",
            {{"date_operation", "2025-03-07"},
             {"type_operation", type},
             {"devise", devise},
             {"montant", montant},
             {"status", "0"}},
            true);
  };
  deposerEnc("ticket", "FC", 3000);
  deposerEnc("abonnement", "FC", 1000);
  // A kind whose total is zero gets no part in the ring, hence two parts for three rows.
  deposerEnc("autre", "FC", 0);
  auto* e = montrer(new DashboardParkingScreen);
  const auto parts = e->_pieChart();
  ASSERT_EQ(parts.size(), 2);
  // Kinds in the order the service gives them (by type), each with its share.
  EXPECT_EQ(parts[0].libelle, "Abonnements");
  EXPECT_EQ(parts[1].libelle, "Tickets");
  QList<graphiques::Part> p;
  for (const auto& s : parts) p << graphiques::Part{s.total, s.couleur};
  // The shares are worked out from the totals: 1000 out of 4000 is 25%, 3000 is 75%.
  EXPECT_EQ(graphiques::etiquettesAnneau(p), (QStringList{"25%", "75%"}));
  EXPECT_EQ(e->texteRecetteJour(), "4\u202F000,00\u00a0FC");
  capturer("accueil_anneau");
  // Index 6 gives the same colour as index 0, so a long list of kinds starts again from the first
  // colour instead of running out.
  EXPECT_EQ(DashboardParkingScreen::couleurSection(6), DashboardParkingScreen::couleurSection(0));
  // Dollars today too: never in the francs' ring, a ring of their own.
  deposerEnc("ticket", "USD", 10);
  attendre(e->_loadAll());
  const auto libelles = [e](const QString& devise) {
    QStringList l;
    for (const auto& s : e->_pieChart(devise)) l << s.libelle + "=" + QString::number(s.total);
    return l;
  };
  EXPECT_EQ(libelles("FC"), (QStringList{"Abonnements=1000", "Tickets=3000"}));
  EXPECT_EQ(libelles("USD"), (QStringList{"Tickets=10"}));
  // A kind without a label of its own is shown under its raw name.
  EXPECT_EQ(DashboardParkingScreen::libelleType("autre"), "autre");
}

// The exit keeps the instant its dialog priced the stay at: the ticket and the receipt show the exit
// time beside the duration and the fee of that instant, however long the cashier took.
TEST_F(ParkingBureau, LaSortieGardeLInstantDeSonPrix) {
  QTemporaryDir documents;
  // The receipt is saved under the documents folder, so it is pointed at a temporary one, deleted
  // with the local at the end of the test. The override is cleared on the last line.
  chemins::setDossierDocuments(documents.path());
  tarif("Heure", {{"mode", "horaire"}, {"prix", 500}, {"devise", "FC"}, {"tranche_minutes", 60}});
  ticket("GUI", {{"tarif_id", tarifEnBaseId("Heure")}});
  auto* e = montrer(new ParkingLiveScreen);
  QDialog* d = sortie(e, "GUI");
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLineEdit>(d, "champMontantSortie")->text(), "1000.00");
  // The cashier waits 25 minutes with the dialog open. Priced again at 11:25, the stay would be
  // 145 minutes instead of the 120 shown.
  horloge::avancer(25 * 60 * 1000);
  enfant<QPushButton>(d, "validerSortie")->click();
  QDialog* f = attendreDialogue(QStringLiteral("feuilleDocumentParking"));
  ASSERT_TRUE(f);
  enfant<QPushButton>(f, "sauvegarder")->click();
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Enregistré : "); }));
  const Row t = ticketEnBase("GUI");
  EXPECT_EQ(t.value("heure_sortie"), "2025-03-07 11:00:00");
  EXPECT_EQ(t.value("duree_minutes").toInt(), 120);
  // The notice reads "Enregistré : " followed by the path; that prefix is 13 characters long, so
  // mid(13) is the path. It is shown with native separators and turned back before the file is
  // opened.
  QFile recu(QDir::fromNativeSeparators(Avis::dernier().mid(13)));
  ASSERT_TRUE(recu.open(QIODevice::ReadOnly));
  const QString texte = lirePdfParking(recu.readAll()).texte();
  // The receipt's own date is when it was printed; its exit is the priced one.
  EXPECT_TRUE(texte.contains(QRegularExpression("Sortie\\s+2025-03-07 11:00:00"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains("2h 00")) << texte.toStdString();
  chemins::setDossierDocuments({});
}

// 100 FC typed for the 1 500 due: the cashier is told what stays owed before anything is written,
// may correct it, and once confirmed the ticket keeps the fee and the receipt prints the rest.
TEST_F(ParkingBureau, UneSortiePayeeEnPartieDitEtImprimeLeReste) {
  QTemporaryDir documents;
  chemins::setDossierDocuments(documents.path());
  tarif("Heure", {{"mode", "horaire"}, {"prix", 500}, {"devise", "FC"}, {"tranche_minutes", 60}});
  // Entered at 08:00, hence three hours at 500, which make the 1500 due.
  ticket("MOINS", {{"tarif_id", tarifEnBaseId("Heure")}, {"heure_entree", "2025-03-07 08:00:00"}});
  auto* e = montrer(new ParkingLiveScreen);
  QDialog* d = sortie(e, "MOINS");
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLineEdit>(d, "champMontantSortie")->text(), "1500.00");
  enfant<QLineEdit>(d, "champMontantSortie")->setText("100");
  // Presses the button and returns the question it raises, or null. It is used twice because the
  // amount stays in the field after a "no". The check inside is a non-fatal one, since a fatal
  // assertion cannot be used in a function that returns a value.
  const auto question = [&] {
    enfant<QPushButton>(d, "validerSortie")->click();
    QDialog* q = nullptr;
    EXPECT_TRUE(attendreQue([&] { return (q = fenetreOuverte("dialogueReste")) != nullptr; }));
    return q;
  };
  QDialog* q = question();
  ASSERT_TRUE(q);
  QStringList textes;
  for (QLabel* l : q->findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(textes.join('|').contains(
      QStringLiteral("Le montant reçu (100,00\u00a0FC) est inférieur au montant dû (1\u202f500,00\u00a0FC) : "
                     "il reste 1\u202f400,00\u00a0FC à payer.")))
      << textes.join('|').toStdString();
  q->findChild<QPushButton*>("non")->click();
  // Lets pending events run before looking at the database, so that a write started in spite of
  // the "no" has a chance to show.
  epuiserEvenements();
  EXPECT_EQ(ticketEnBase("MOINS").value("etat"), "en_cours") << "corrected: nothing written";
  EXPECT_TRUE(encaissements().isEmpty());
  ASSERT_TRUE(d && d->isVisible());

  q = question();
  ASSERT_TRUE(q);
  q->findChild<QPushButton*>("oui")->click();
  QDialog* f = attendreDialogue(QStringLiteral("feuilleDocumentParking"));
  ASSERT_TRUE(f);
  enfant<QPushButton>(f, "sauvegarder")->click();
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Enregistré : "); }));
  const Row t = ticketEnBase("MOINS");
  EXPECT_EQ(t.value("etat"), "paye");
  EXPECT_DOUBLE_EQ(t.value("montant_du").toDouble(), 1500);
  EXPECT_DOUBLE_EQ(t.value("montant_paye").toDouble(), 100);
  ASSERT_EQ(encaissements().size(), 1);
  EXPECT_DOUBLE_EQ(encaissements()[0].value("montant").toDouble(), 100);
  QFile recu(QDir::fromNativeSeparators(Avis::dernier().mid(13)));
  ASSERT_TRUE(recu.open(QIODevice::ReadOnly));
  // Amounts are printed with narrow and ordinary no-break spaces. Both become plain spaces here,
  // so that the patterns below can be typed normally.
  const QString texte =
      lirePdfParking(recu.readAll()).texte().replace(QChar(0x202f), u' ').replace(QChar(0xa0), u' ');
  // The total is what was received, 100, not the fee; the fee of 1500 and the remaining 1400 have
  // lines of their own.
  for (const char* attendu : {"TOTAL\\s+100,00 FC", "Montant dû\\s+1 500,00 FC", "Reste dû\\s+1 400,00 FC"})
    EXPECT_TRUE(texte.contains(QRegularExpression(QString::fromUtf8(attendu))))
        << attendu << texte.toStdString();
  chemins::setDossierDocuments({});
}

}  // namespace
