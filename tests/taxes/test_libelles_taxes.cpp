/*
 * Presses the real widgets of the tax label screen, its form and its payment sheet, then checks
 * what came out: local rows, requests received by the test server, notices and print jobs. The
 * shared set-up seeds one service and one label locally; online tests put their own label in the
 * server's tables instead. Connection state and rows have to be in place before the screen is
 * opened, because it loads its lists on opening. Saves and payments end later, so a test waits for
 * a visible effect before it reads rows or requests.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "core/conversion_devise.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "fixture_taxes.h"
#include "secteurs/taxes/imprimer_recu_taxes_screen.h"
#include "secteurs/taxes/libelles_taxes_screen.h"
#include "secteurs/taxes/paiement_taxes.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace libellesTaxesTest {

namespace {
// Requests on this path are told apart by their "action" field, which is why both helpers filter
// on it. A behaviour set on the path meets whichever action comes next.
const QString kChemin = "/meruva/mob/api_taxes_mobile.php";

// The fields of the last request with this action, in the order they came.
QList<QPair<QString, QString>> champsEnvoyes(ServeurEssai& s, const QString& action) {
  // The list runs from oldest to newest, so the search goes backwards and stops at the first
  // match.
  const QList<RequeteHttp> r = s.requetesRecues(kChemin);
  for (qsizetype i = r.size() - 1; i >= 0; --i)
    if (r[i].valeur("action") == action) return r[i].champs;
  // With no such request the list is empty, and QList::value(i) on it gives a pair of empty
  // strings. A missing request thus shows up as a failed comparison, not as an access out of
  // range.
  return {};
}

int nombreActions(ServeurEssai& s, const QString& action) {
  int n = 0;
  // Each comparison adds 0 or 1. The count covers whatever the server still remembers, so a test
  // that loops clears the requests first.
  for (const RequeteHttp& r : s.requetesRecues(kChemin)) n += r.valeur("action") == action;
  return n;
}
}  // namespace

class LibellesTaxes : public FixtureTaxes {
 protected:
  // The label points at the service through iu_service_taxe = SV1. That link is how "Voirie"
  // reaches the form, the payment sheet and the search.
  void SetUp() override {
    FixtureTaxes::SetUp();
    semer("services_taxes", {{"nom_service", "Voirie"}, {"iu", "SV1"}});
    semer("libelles_taxes", {{"libelle", "Taxe de marché"},
                             {"iu", "LB1"},
                             {"iu_service_taxe", "SV1"},
                             {"montant", 5000.0},
                             {"devise", "FC"},
                             {"id_suc", "S1"}});
  }
  // Returns once loading has ended. Rows seeded after this call need a new screen to be seen,
  // hence the back() and second ouvrir() in some tests.
  LibellesTaxesScreen* ouvrir() {
    auto* e = new LibellesTaxesScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Without a row the form is for a new label, with one it edits that label. The row is handed
  // over directly, so a test can change a value in it first without touching the table.
  QDialog* formulaire(LibellesTaxesScreen* e, const std::optional<Row>& l = std::nullopt) {
    e->_showLibelleModal(l);
    QDialog* d = dialogue("formulaireLibelle");
    EXPECT_TRUE(d);
    return d;
  }
  // findChild gives the first "payer" button, so this suits tests that show a single label.
  QDialog* feuillePaiement(LibellesTaxesScreen* e) {
    e->findChild<QPushButton*>("payer")->click();
    QDialog* d = dialogue("feuillePaiement");
    EXPECT_TRUE(d);
    return d;
  }
  // ASSERT_GE leaves by a plain return, which needs a void function. It ends this helper only: if
  // the mode is not in the list, the caller carries on with the old one.
  static void choisirMode(QDialog* d, const QString& mode) {
    auto* c = d->findChild<QComboBox*>("modePaiement");
    const int i = c->findText(mode);
    ASSERT_GE(i, 0) << mode.toStdString();
    c->setCurrentIndex(i);
    // In Qt, setCurrentIndex does not emit activated, which is kept for a choice made by the user.
    // It is emitted by hand so that code listening to it runs too.
    Q_EMIT c->activated(i);
  }
};

// A typed amount is read with a comma or a point and sent in its shortest writing with a fraction;
// a text that is no number is refused before anything is written or sent.
TEST_F(LibellesTaxes, MontantsDuFormulaireLusEnvoyesOuRefuses) {
  // An expected text that starts with "Montant" marks a refusal. Accepted local cases leave it
  // empty and compare the stored number instead; stocke is not read in the other cases.
  struct Cas {
    bool enLigne;
    QString saisi;
    QString attendu;  // sent, or the refusal
    double stocke;
  };
  // Outer spaces are dropped and inner ones are read as digit grouping: "99 999 999 999 999" is
  // refused as too high, not as a text that is no number. An empty field has a message of its own.
  const QList<Cas> cas = {{false, "12,5", "", 12.5},
                          {false, " 5000 ", "", 5000},
                          {true, "12,5", "12.5", 12.5},
                          {true, "5000", "5000.0", 5000},
                          {false, "abc", "Montant : « abc » n'est pas un nombre.", 0},
                          {true, "12a", "Montant : « 12a » n'est pas un nombre.", 0},
                          {false, "-5000", "Montant : un montant ne peut pas être négatif.", 0},
                          {true, "99 999 999 999 999", "Montant : le montant est trop élevé.", 0},
                          {false, "", "Montant invalide", 0}};
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.saisi + (c.enLigne ? " en ligne" : " local")).toStdString());
    setEnLigne(c.enLigne);
    // Cleared in each round, so that the "no save sent" check of a refusal does not count the save
    // of an earlier online case.
    serveurEssai().oublierRequetes();
    auto* e = ouvrir();
    QDialog* d = formulaire(e);
    // The padding checks trimming: both the sent field and the stored row are compared with the
    // bare "Droit de place".
    d->findChild<QLineEdit*>("libelle")->setText("  Droit de place  ");
    d->findChild<QLineEdit*>("montant")->setText(c.saisi);
    d->findChild<QPushButton*>("enregistrer")->click();
    if (c.attendu.startsWith("Montant")) {
      EXPECT_EQ(Avis::dernier(), c.attendu);
      EXPECT_TRUE(d->isVisible());
      EXPECT_EQ(nombreActions(serveurEssai(), "save_libelle"), 0);
      // A refused form stays open; it is closed here so that the next round's lookup by name finds
      // its own form.
      d->close();
    } else {
      // The form goes away only when the save has succeeded, so the notice, the request and the
      // row are read after that.
      ASSERT_TRUE(attendreQue([] { return !dialogue("formulaireLibelle"); }));
      EXPECT_EQ(Avis::dernier(), "Libellé ajouté");
      if (c.enLigne) {
        const auto champs = champsEnvoyes(serveurEssai(), "save_libelle");
        QStringList noms;
        for (const auto& [n, v] : champs) noms << n;
        // Checking the whole order first gives the positions below their meaning: 4 is libelle, 6
        // is montant, 7 is devise.
        EXPECT_EQ(noms, QStringList({"action", "idm", "id_suc", "iu", "libelle", "iu_service_taxe", "montant",
                                     "devise"}));
        EXPECT_EQ(champs.value(6).second, c.attendu);
        EXPECT_EQ(champs.value(4).second, "Droit de place");
        EXPECT_EQ(champs.value(7).second, "FC");
      } else {
        const Rows r = lignes("SELECT * FROM libelles_taxes WHERE libelle='Droit de place'");
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0]["montant"].toDouble(), c.stocke);
        EXPECT_EQ(r[0]["id_suc"].toString(), "S1");
        EXPECT_EQ(r[0]["etat"].toString(), "no");
        // The first 14 characters are the test clock's date and time, 2026-03-04 09:08:07. What
        // follows is not predictable here, so only this prefix is compared.
        EXPECT_EQ(r[0]["iu"].toString().left(14), "20260304090807");
        // The next local case uses the same name and expects exactly one row, so this one must go.
        DatabaseService::instance().execute("DELETE FROM libelles_taxes WHERE libelle='Droit de place'");
      }
    }
    _nav->back();
  }
}

// The currencies come from the firm's table, else FC, USD, FCFA; the drop-down always shows, and
// saves, the label's own currency.
TEST_F(LibellesTaxes, DevisesDuFormulaire) {
  auto* e = ouvrir();
  EXPECT_EQ(e->devises(), QStringList({"FC", "USD", "FCFA"}));
  _nav->back();
  // Rows with status "0" are offered in the order they were seeded, and the one with "1" is left
  // out. The built-in list is replaced, not merged: FC is no longer among the currencies, yet a
  // new label below still shows it.
  semer("devises", {{"devise", "USD"}, {"status", "0"}});
  semer("devises", {{"devise", "CDF"}, {"status", "0"}});
  semer("devises", {{"devise", "EUR"}, {"status", "1"}});
  e = ouvrir();
  EXPECT_EQ(e->devises(), QStringList({"USD", "CDF"}));
  QDialog* d = formulaire(e);
  auto* devise = d->findChild<QComboBox*>("devise");
  EXPECT_EQ(devise->currentText(), "FC");  // a new label is saved in FC
  d->close();
  Row l = e->affichees().at(0);
  // XAF is neither in the table nor in the built-in list, so the drop-down can only have it from
  // the label itself.
  l["devise"] = "XAF";
  d = formulaire(e, l);
  devise = d->findChild<QComboBox*>("devise");
  EXPECT_EQ(devise->currentText(), "XAF");
  // Shown as it would be typed; saved below unchanged.
  EXPECT_EQ(d->findChild<QLineEdit*>("montant")->text(), QString("5") + QChar(0x202F) + "000,00");
  EXPECT_EQ(d->findChild<QComboBox*>("service")->currentText(), "Voirie");
  capturer(e, "libelle_formulaire");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Libellé modifié"; }));
  const Rows r = lignes("SELECT devise, iu_service_taxe, montant, etat FROM libelles_taxes WHERE iu='LB1'");
  EXPECT_EQ(r[0]["devise"].toString(), "XAF");
  EXPECT_EQ(r[0]["iu_service_taxe"].toString(), "SV1");
  // The field held "5 000,00" with a narrow no-break space (U+202F) and a comma. Saving it
  // untouched must read that text back as 5000.
  EXPECT_EQ(r[0]["montant"].toDouble(), 5000);
  EXPECT_EQ(r[0]["etat"].toString(), "no");

  // A service no longer loaded shows nothing, and is kept.
  DatabaseService::instance().execute("UPDATE services_taxes SET status='1'");
  _nav->back();
  e = ouvrir();
  d = formulaire(e, e->affichees().at(0));
  // Index -1 means no selection in a QComboBox; the save must then keep the label's SV1 and not
  // write an empty service.
  EXPECT_EQ(d->findChild<QComboBox*>("service")->currentIndex(), -1);
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Libellé modifié"; }));
  EXPECT_EQ(lignes("SELECT iu_service_taxe FROM libelles_taxes WHERE iu='LB1'")[0]["iu_service_taxe"], "SV1");
}

TEST_F(LibellesTaxes, GrilleRechercheRolesEtSuppression) {
  // The limit belongs to the narrow layout: a width of 600 gives two columns, 601 gives three.
  EXPECT_EQ(LibellesTaxesScreen::colonnesPour(600), 2);
  EXPECT_EQ(LibellesTaxesScreen::colonnesPour(601), 3);
  // An amount that is no number and an empty currency are shown as "0,00 FC". This label comes
  // before the seeded one in the grid, so index 0 below means LB2.
  semer("libelles_taxes", {{"libelle", "Patente"}, {"iu", "LB2"}, {"montant", "abc"}, {"devise", ""}});
  auto* e = ouvrir();
  ASSERT_EQ(e->affichees().size(), 2);
  EXPECT_EQ(e->colonnes(), 2);
  const auto montants = e->findChildren<QLabel*>("montantLibelle");
  ASSERT_EQ(montants.size(), 2);
  EXPECT_EQ(montants[0]->text(), "0,00\u00a0FC");
  EXPECT_EQ(montants[1]->text(), QString("5") + QChar(0x202F) + "000,00\u00a0FC");
  capturer(e, "libelles");
  _nav->resize(1024, 700);
  ASSERT_TRUE(attendreQue([e] { return e->colonnes() == 3; }));
  capturer(e, "libelles_large");
  // Lower-case "voir" matches "Voirie", the service of LB1. LB2 has no service, so one label is
  // left.
  e->findChild<QLineEdit*>("recherche")->setText("voir");  // the service's name
  EXPECT_EQ(e->affichees().size(), 1);
  e->findChild<QLineEdit*>("recherche")->setText("zz");
  EXPECT_TRUE(e->findChild<QLabel*>("vide")->isVisible());
  // Both cards must be back before the next step, which takes the first delete button as LB2's.
  e->findChild<QLineEdit*>("recherche")->clear();

  e->findChildren<QToolButton*>("supprimer").at(0)->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueSupprimer") != nullptr; }));
  dialogue("dialogueSupprimer")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Libellé supprimé"; }));
  // Deleting sets status to "1" and keeps the row, so it can still be selected here.
  EXPECT_EQ(lignes("SELECT status FROM libelles_taxes WHERE iu='LB2'")[0]["status"], "1");
  _nav->back();

  // Both roles may take payments but not add, edit or open the menu. The screen is opened again
  // for each role, after the preference is set.
  for (const QString role : {"admin", "Caissier"}) {
    PreferencesStore::instance().setString("role", role);
    e = ouvrir();
    EXPECT_FALSE(e->findChild<QToolButton*>("menuLibelles"));
    EXPECT_FALSE(e->findChild<QPushButton*>("ajouter"));
    EXPECT_FALSE(e->findChild<QToolButton*>("modifier"));
    EXPECT_TRUE(e->findChild<QPushButton*>("payer"));
    _nav->back();
  }
  // Without an idm the screen never leaves its loading state. It is pushed by hand because
  // ouvrir() would wait in vain for loading to end.
  PreferencesStore::instance().setString("idm", "");
  auto* sans = new LibellesTaxesScreen;
  _nav->push(sans);
  epuiserEvenements();
  EXPECT_TRUE(sans->chargement());
}

// Online, a failing load of the services leaves the labels, the currencies and the modes.
TEST_F(LibellesTaxes, UnChargementEnEchecNArretePasLesAutres) {
  setEnLigne(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_libelles_taxes (idm, iu, libelle, montant, devise, id_suc) VALUES "
        "('M1', 'L9', 'Parking', 1500, 'FC', 'S1')");
  });
  // Returning nullopt lets the server answer as usual, so list_services alone fails and the other
  // lists load normally.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") != "list_services") return std::nullopt;
    ReponseHttp rep;
    rep.statut = 500;
    return rep;
  });
  // Must exist before the screen opens, since the error is logged during loading.
  CaptureJournal journal;
  auto* e = ouvrir();
  ASSERT_EQ(e->affichees().size(), 1);
  EXPECT_TRUE(e->services().isEmpty());
  EXPECT_TRUE(journal.contient("Erreur chargement services: Exception: HTTP 500"));
  EXPECT_EQ(e->devises(), QStringList({"FC", "USD", "FCFA"}));
  EXPECT_FALSE(e->modes().isEmpty());
}

// The spelling decides: "MPESA" is mobile while "M-Pesa" is direct, and so is an empty mode. The
// rate is in FC for one USD: 2 USD × 2800 = 5600 FC, 5600 / 2800 = 2 USD, and equal currencies
// leave the amount alone.
TEST(PaiementTaxes, ModesMobilesOuDirects) {
  for (const QString m : {"MPESA", "Orange Money", "Airtel Money", "AfriMoney", "Mobile Money Vodacom"})
    EXPECT_TRUE(paiementTaxes::estModeMobile(m)) << m.toStdString();
  for (const QString m : {"M-Pesa", "Cash", "Virement", "Carte bancaire", ""})
    EXPECT_FALSE(paiementTaxes::estModeMobile(m)) << m.toStdString();
  EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(2, "USD", "FC", 2800), 5600);
  EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(5600, "FC", "USD", 2800), 2);
  EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(5000, "FC", "FC", 2800), 5000);
}

// A cash payment with a taxpayer found by two characters: the 18-key row, one A4 receipt, the
// receipt screen on top; without a taxpayer the taxpayer fields are empty.
TEST_F(LibellesTaxes, PaiementDirectLocal) {
  // Twelve matches for "Il" are more than the list shows, so the count of 10 below checks its
  // limit. "Ilunga 11" is typed in full because "Ilunga 1" would also match 1 and 10.
  for (int i = 0; i < 12; ++i)
    semer("contribuables", {{"nom_contribuable", QString("Ilunga %1").arg(i)},
                            {"code_contribuable", QString("K%1").arg(i)},
                            {"telephone", QString("08100%1").arg(i)},
                            {"iu", QString("C%1").arg(i)}});
  semer("contribuables",
        {{"nom_contribuable", "Ilunga effacé"}, {"code_contribuable", "KX"}, {"iu", "CX"}, {"status", "1"}});
  auto* e = ouvrir();
  EXPECT_EQ(e->modes().first(), "Cash");
  QDialog* d = feuillePaiement(e);
  EXPECT_EQ(d->findChild<QLabel*>("montantPaiement")->text(),
            QString("5") + QChar(0x202F) + "000,00\u00a0FC");
  EXPECT_EQ(d->findChild<QLabel*>("puceService")->text(), "Voirie");
  auto* champ = d->findChild<QLineEdit*>("contribuable");
  auto* liste = d->findChild<QListWidget*>("suggestionsContribuables");
  champ->setText("I");
  laisserPasserTempsReel(100);  // suggestions, were one letter enough, would show meanwhile
  EXPECT_FALSE(liste->isVisible());
  champ->setText("Il");
  ASSERT_TRUE(attendreQue([liste] { return liste->count() > 0; }));
  EXPECT_EQ(liste->count(), 10);
  champ->setText("Ilunga 11");
  // Waiting for exactly one entry matters: the ten from the previous text may still be there when
  // the new search starts.
  ASSERT_TRUE(attendreQue([liste] { return liste->count() == 1; }));
  Q_EMIT liste->itemClicked(liste->item(0));
  EXPECT_EQ(champ->text(), "Ilunga 11");
  EXPECT_EQ(d->findChild<QLabel*>("contribuableChoisi")->text(), "👤  Ilunga 11 (K11) • 0810011");
  champ->clear();  // the chosen taxpayer stays
  capturer(e, "paiement_feuille");
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 1; }));
  ASSERT_TRUE(attendreQue([this] { return qobject_cast<ImprimerRecuTaxesScreen*>(_nav->courant()); }));
  EXPECT_FALSE(dialogue("feuillePaiement"));
  const Rows r = lignes("SELECT * FROM operations_paiement_taxes");
  ASSERT_EQ(r.size(), 1);
  const Row& op = r[0];
  // Runs parallel to paiementTaxes::cles(), with an empty text at the place of iu, which the loop
  // skips. A key added there needs its value here at the same position.
  const QStringList attendu = {
      "2026-03-04",     "09:08",   "Taxe de marché", "LB1", "SV1", "Voirie",    "M1",      "S1", "5000", "FC",
      "agent@taxes.cd", "Kasongo", "Cash",           "",    "K11", "Ilunga 11", "0810011", "0"};
  for (int i = 0; i < paiementTaxes::cles().size(); ++i) {
    if (paiementTaxes::cles()[i] == "iu") continue;
    EXPECT_EQ(op[paiementTaxes::cles()[i]].toString(), attendu[i]) << paiementTaxes::cles()[i].toStdString();
  }
  // 14 characters of date and time plus 4 more. The extra ones keep two payments of the same
  // second apart, as the last check of this test requires.
  EXPECT_EQ(op["iu"].toString().size(), 18);
  EXPECT_TRUE(op["iu"].toString().startsWith("20260304090807"));
  EXPECT_EQ(op["etat"].toString(), "no");
  auto* recu = qobject_cast<ImprimerRecuTaxesScreen*>(_nav->courant());
  EXPECT_EQ(recu->operation()["iu"], op["iu"]);

  _nav->back();
  // The taxpayer chosen for the first payment must not carry over: this new sheet records empty
  // taxpayer fields.
  d = feuillePaiement(e);
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 2; }));
  const Row sans = lignes("SELECT * FROM operations_paiement_taxes ORDER BY id DESC LIMIT 1")[0];
  for (const char* cle : {"code_contribuable", "nom_contribuable", "tel_contribuable"})
    EXPECT_EQ(sans[cle].toString(), "") << cle;
  EXPECT_NE(sans["iu"], op["iu"]);  // two payments in one second
}

// Online: the fields in their order, the amount as "5000.0", status "0"; the HTTP status is not
// looked at; a refusal without message and a 20 s silence fail with the sheet left open.
TEST_F(LibellesTaxes, PaiementEnLigne) {
  setEnLigne(true);
  // The label has an empty currency on purpose; the payment must still be sent with "FC".
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_libelles_taxes (idm, iu, libelle, iu_service_taxe, montant, devise, id_suc) "
        "VALUES ('M1', 'L9', 'Parking', 'SV1', 5000, '', 'S1')");
  });
  auto* e = ouvrir();
  QDialog* d = feuillePaiement(e);
  // Set once the screen has loaded and for one request, so that the payment meets it and not one
  // of the lists. The body has no message, so the notice falls back to "Erreur".
  serveurEssai().setComportement(kChemin, {0, 200, R"({"status":"error"})", "application/json", 1});
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur"); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Erreur");
  EXPECT_TRUE(d->isVisible());
  // A press is ignored while a payment is running, so the next one has to wait for this.
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));

  serveurEssai().setComportement(kChemin, {0, 500, R"({"status":"success"})", "application/json", 1});
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 1; }));
  const auto champs = champsEnvoyes(serveurEssai(), "save_operation");
  QStringList noms;
  for (const auto& [n, v] : champs) noms << n;
  // "action" comes first, so each field sits one place after its index in cles(): montant is 9,
  // devise 10 and the status 18.
  EXPECT_EQ(noms, QStringList{"action"} + paiementTaxes::cles());
  EXPECT_EQ(champs.value(9).second, "5000.0");
  EXPECT_EQ(champs.value(10).second, "FC");
  EXPECT_EQ(champs.value(18).second, "0");
  // An online payment leaves no row in the local table.
  EXPECT_TRUE(lignes("SELECT * FROM operations_paiement_taxes").isEmpty());

  // Stored by the stand-in, then a hang of 20 s.
  _nav->back();
  d = feuillePaiement(e);
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 2; }));
  // The two canned answers above stored nothing, so this payment is the server's only row.
  EXPECT_EQ(operationsServeur().size(), 1);
  _nav->back();
  horloge::simulerDelais(true);
  serveurEssai().setComportement(kChemin, {60000, 0, {}, {}, 1});
  d = feuillePaiement(e);
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  // At 19,999 ms the payment must still be waiting; the single millisecond added below completes
  // the 20 s and makes it fail, long before the server's 60 s delay is over.
  ASSERT_TRUE(expirerRequetes(19999));
  epuiserEvenements();
  EXPECT_TRUE(e->occupe());
  capturer(e, "paiement_attente");
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Délai d’attente de la requête dépassé");
  EXPECT_TRUE(d->isVisible());
}

// Two presses while the first recording runs make one payment.
TEST_F(LibellesTaxes, DoubleAppuiUnSeulPaiement) {
  setEnLigne(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_libelles_taxes (idm, iu, libelle, montant, devise, id_suc) VALUES "
        "('M1', 'L9', 'Parking', 1500, 'FC', 'S1')");
  });
  auto* e = ouvrir();
  QDialog* d = feuillePaiement(e);
  // The delay keeps the first save under way while the two further attempts are made.
  serveurEssai().setComportement(kChemin, {300, 0, {}, {}, -1});
  auto* bouton = d->findChild<QPushButton*>("enregistrerPaiement");
  bouton->click();
  // Calls the payment directly, past the button. A disabled button ignores click(), so this checks
  // that the payment method itself refuses a second run.
  lancerTache(e->_processPayment(d, e->affichees().at(0), "Cash", {}), "essai");
  bouton->click();
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 1; }));
  attendreQue([&] { return nombreActions(serveurEssai(), "save_operation") >= 1; });
  laisserPasserTempsReel(100);  // a second save, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(nombreActions(serveurEssai(), "save_operation"), 1);
}

// The mobile-money screen gets the payer and the label; its confirmation stores a row whose iu dates
// from the press, with the amount it took in the label's currency; leaving stores nothing; a failing
// store, then "Finaliser à nouveau", leaves one row.
TEST_F(LibellesTaxes, PaiementMobile) {
  // The rate used when the confirmation comes in another currency: 2 USD becomes 5600 FC.
  PreferencesStore::instance().setString("taux", "2800");
  auto* e = ouvrir();
  QDialog* d = feuillePaiement(e);
  choisirMode(d, "MPESA");
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  ASSERT_TRUE(attendreQue([] { return mobile.page && mobile.page->isVisible(); }));
  EXPECT_FALSE(dialogue("feuillePaiement"));
  EXPECT_EQ(mobile.args["modePaiement"], "MPESA");
  // No taxpayer was chosen, so the payer gets a general name and an empty telephone.
  EXPECT_EQ(mobile.args["nomClient"], "Contribuable");
  EXPECT_EQ(mobile.args["telephone"], "");
  EXPECT_EQ(mobile.args["montant"].toDouble(), 5000);
  EXPECT_EQ(mobile.args["devise"], "FC");
  EXPECT_EQ(mobile.args["libelle"], "Taxe de marché");
  _nav->back();  // left without paying
  epuiserEvenements();
  EXPECT_TRUE(lignes("SELECT * FROM operations_paiement_taxes").isEmpty());
  EXPECT_EQ(_nav->courant(), e);

  d = feuillePaiement(e);
  choisirMode(d, "Orange Money");
  d->findChild<QPushButton*>("enregistrerPaiement")->click();
  ASSERT_TRUE(attendreQue([] { return mobile.page && mobile.page->isVisible(); }));
  // Five minutes pass between press and confirmation. The iu keeps 09:08:07 from the press, while
  // heure is taken at the confirmation and reads 09:13.
  horloge::avancer(5 * 60 * 1000);
  // Makes the insert fail inside SQLite, so the error takes the same path as a real write failure.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER refus_essai BEFORE INSERT ON operations_paiement_taxes BEGIN SELECT RAISE(ABORT, "
          "'disque "
          "plein'); END");
  // The failure is reported back to the mobile page, which stays able to confirm again with the
  // money already taken.
  EXPECT_FALSE(mobile.confirmer(2, "USD"));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  EXPECT_TRUE(lignes("SELECT * FROM operations_paiement_taxes").isEmpty());
  semis(DatabaseService::instance()).execute("DROP TRIGGER refus_essai");
  EXPECT_TRUE(mobile.confirmer(2, "USD"));
  // Answers true, as the payment is already recorded, but adds no row: the count below must stay
  // at 1.
  EXPECT_TRUE(mobile.confirmer(2, "USD"));  // a second confirmation of the same payment
  ASSERT_TRUE(attendreQue([this] { return qobject_cast<ImprimerRecuTaxesScreen*>(_nav->courant()); }));
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 1; }));
  const Rows r = lignes("SELECT * FROM operations_paiement_taxes");
  ASSERT_EQ(r.size(), 1);
  EXPECT_TRUE(r[0]["iu"].toString().startsWith("20260304090807"));
  EXPECT_EQ(r[0]["heure"].toString(), "09:13");
  EXPECT_EQ(r[0]["montant"].toDouble(), 5600);
  EXPECT_EQ(r[0]["devise"].toString(), "FC");
  EXPECT_EQ(r[0]["mode_paiement"].toString(), "Orange Money");
  _nav->back();
  EXPECT_EQ(_nav->courant(), e);
}

TEST_F(LibellesTaxes, RechercheDeContribuablesEnLigne) {
  setEnLigne(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO essai_contribuables (idm, iu, nom_contribuable, code_contribuable, telephone) VALUES "
        "('M1', 'C1', 'Mukendi', 'K7', '0811')");
  });
  auto* e = ouvrir();
  // The text is searched inside the name too: "uke" finds "Mukendi".
  const Rows r = attendre(e->_searchContribuable("uke"));
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0]["code_contribuable"], "K7");
  EXPECT_EQ(champsEnvoyes(serveurEssai(), "search_contribuable").value(2).second, "uke");
  // A 200 answer that is not JSON gives an empty result, so a broken reply looks like no match to
  // the caller.
  serveurEssai().setComportement(kChemin, {0, 200, "pas du json", "text/plain", 1});
  EXPECT_TRUE(attendre(e->_searchContribuable("uke")).isEmpty());
}

}  // namespace libellesTaxesTest
