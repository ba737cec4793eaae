#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "ecrans_abonnements_fixture.h"
#include "lignes_abonnements.h"
#include "paiements/action_paiement_mobile.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/feuille_historique_prestations.h"
#include "secteurs/abonnements/feuille_paiements_abonnes.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace abonnesServiceScreenTest {

namespace {
void capturer(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("abonnements_registre_") + nom);
}

// Two services at 1500.5 make a monthly total of 3001. `etat` is "ok", so the row counts as
// already sent; status "1" makes a deleted subscriber.
void abonne(const QString& iu, const QString& nom, const QString& categorie, const QString& zone,
            const QString& devise = QStringLiteral("USD"), const QString& status = QStringLiteral("0")) {
  semis(DatabaseService::instance())
      .insert("abonnes_service", {{"nom", nom},
                                  {"categorie", categorie},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"},
                                  {"iu", iu},
                                  {"zone", zone},
                                  {"devise", devise},
                                  {"nombre_prestation", 2},
                                  {"cout_unit_prestation", 1500.5},
                                  {"status", status},
                                  {"etat", "ok"}});
}
}  // namespace

class AbonnesServiceScreenTest : public EcranAbonnementsTest {
 protected:
  void SetUp() override {
    // The server's setup comes first: `demarrer` opens the database and reads nothing that was not
    // put in place by then.
    TestServeurEssai::SetUp();
    demarrer({"idm=M1", "idsuc=S1", "nom=Awa"}, 700);
    // Registered after `demarrer`, which wires the module's own pages, so that this blank page is
    // the one that opens. It notes its arguments in `cartes`.
    Pages::enregistrer("CarteAbonneScreen", [this](const QVariantMap& a) -> QWidget* {
      cartes << a;
      return new QWidget;
    });
  }
  // Requests still under way end first, then a few rounds of events let their continuations run
  // while the register exists. Only after that does the parent destroy the navigator and its
  // pages.
  void TearDown() override {
    attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    EcranAbonnementsTest::TearDown();
  }
  // Pushes a new register and returns once it has loaded, so the caller can read its lists at
  // once.
  AbonnesServiceScreen* ouvrir() {
    nav->push(QStringLiteral("AbonnesServiceScreen"));
    auto* e = qobject_cast<AbonnesServiceScreen*>(nav->courant());
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  static QStringList noms(const Rows& r) {
    QStringList n;
    for (const Row& a : r) n << a.value("nom").toString();
    return n;
  }
  // Finds a subscriber by name, so names must differ within a test. An empty row means that
  // nothing is stored locally, which the online test relies on.
  static Row ligne(const QString& nom) {
    return DatabaseService::instance()
        .rawQuery("SELECT * FROM abonnes_service WHERE nom = ?", {nom})
        .value(0);
  }
  // Fills the form's fields given by objectName and presses its button.
  static void remplir(QDialog* d, const QMap<QString, QString>& champs) {
    // Fields that are not listed keep what the form proposed, which lets a test change one value
    // and check that the others survive. The keys must be object names present in the dialog.
    for (auto it = champs.begin(); it != champs.end(); ++it)
      d->findChild<QLineEdit*>(it.key())->setText(it.value());
    d->findChild<QPushButton*>("enregistrerAbonne")->click();
  }
  QList<QVariantMap> cartes;
};

// The stored currency wins if the form offers it, as EURO does over FC. With none stored, the
// firm's is taken. CDF is not offered and becomes USD from either side, even when the firm uses
// FC.
TEST_F(AbonnesServiceScreenTest, FormesParDefautDuFormulaire) {
  const QString pref = "devise";
  for (const auto& [stockee, firme, attendue] :
       {std::tuple{"", "", "USD"}, std::tuple{"", "FC", "FC"}, std::tuple{"", "CDF", "USD"},
        std::tuple{"CDF", "FC", "USD"}, std::tuple{"EURO", "FC", "EURO"}})
    EXPECT_EQ(AbonnesServiceScreen::deviseAffichee(stockee, firme), attendue) << stockee << "/" << firme;
  // "Client" and an empty category both show as "Société", while a category the form offers is
  // left as it is.
  EXPECT_EQ(AbonnesServiceScreen::categorieAffichee("Client"), "Société");
  EXPECT_EQ(AbonnesServiceScreen::categorieAffichee("Mme"), "Mme");
  EXPECT_EQ(AbonnesServiceScreen::categorieAffichee(""), "Société");

  // No currency preference: the firm's currency is FC, and the new form proposes it.
  auto* e = ouvrir();
  EXPECT_EQ(e->contexte().devise, "FC");
  QDialog* d = e->_showAbonneForm();
  EXPECT_EQ(d->findChild<QComboBox*>("deviseAbonne")->currentText(), "FC");
  EXPECT_FALSE(d->findChild<QComboBox*>("zoneAbonne"));  // zones not managed
  d->reject();
}

namespace {
// Sees the zone chooser come up and notes what the register held at that moment.
class GuetteurChoix : public QObject {
 public:
  std::function<void()> surChoix;
  // Installed on the application, it sees the events of all widgets. It returns false so that the
  // chooser still receives its own show event and opens normally.
  bool eventFilter(QObject* o, QEvent* ev) override {
    if (ev->type() == QEvent::Show && o->objectName() == QLatin1String("choixZone") && surChoix) surChoix();
    return false;
  }
};
}  // namespace

// The chooser opens by itself only with zones managed and loaded, and only after the subscribers.
TEST_F(AbonnesServiceScreenTest, ChoixDeZoneALOuverture) {
  abonne("A1", "Awa", "Mme", "ZN");
  abonne("A2", "Bob", "Mme", "");
  // The preference, whether a zone exists, and whether the chooser must come. Only the middle case
  // has both.
  const struct {
    const char* gerer;
    bool zone;
    bool choix;
  } cas[] = {{"oui", false, false}, {"oui", true, true}, {"non", true, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.gerer) + (c.zone ? " avec zone" : " sans zone"));
    PreferencesStore::instance().setString("gerer_par_zone", c.gerer);
    // The three cases share one database, so the zone of the case before has to go.
    DatabaseService::instance().rawQuery("DELETE FROM zones_abonnes");
    if (c.zone)
      semis(DatabaseService::instance())
          .insert("zones_abonnes",
                  {{"nom", "Nord"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "ZN"}});
    GuetteurChoix guetteur;
    int vus = 0;
    // Start values that cannot pass for a good result: -1 subscribers, and still loading. They are
    // replaced only if the chooser shows while the register is the current page.
    qsizetype abonnesAlors = -1;
    bool chargeAlors = true;
    guetteur.surChoix = [&] {
      ++vus;
      if (auto* e = qobject_cast<AbonnesServiceScreen*>(nav->courant())) {
        abonnesAlors = e->tous().size();
        chargeAlors = e->chargement();
      }
    };
    // In place before the register opens, since the chooser may come up while `ouvrir` is still
    // waiting.
    qApp->installEventFilter(&guetteur);
    // The last notice outlives a case, so the check is that it has not changed, not that it is
    // empty.
    const QString avant = Avis::dernier();
    auto* e = ouvrir();
    if (c.choix)
      ASSERT_TRUE(attendreQue([&] { return vus == 1; }));
    else
      laisserPasserTempsReel(100);  // a chooser, were one to come, would show meanwhile
    // Removed before the checks, so nothing shown later is counted.
    qApp->removeEventFilter(&guetteur);
    EXPECT_EQ(vus, c.choix ? 1 : 0);
    if (c.choix) {
      EXPECT_EQ(abonnesAlors, 2);
      EXPECT_FALSE(chargeAlors);
      EXPECT_EQ(e->zones().size(), 1);
    }
    EXPECT_EQ(Avis::dernier(), avant);  // no "Aucune zone" warning on its own
    // The chooser is closed before the register below it is left, so that the next case starts
    // without a dialog of this name.
    if (QDialog* d = dialogueNomme("choixZone")) d->reject();
    nav->back();
    epuiserEvenements();
  }
}

TEST_F(AbonnesServiceScreenTest, ZonesRechercheEtFormulaire) {
  PreferencesStore::instance().setString("gerer_par_zone", "oui");
  semis(DatabaseService::instance())
      .insert("zones_abonnes",
              {{"nom", "Nord"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "ZN"}});
  // "Client" and CDF are values the form does not offer; editing this subscriber later shows what
  // replaces them.
  abonne("A1", "Zoé Mmeka", "Client", "ZN", "CDF");
  abonne("A2", "awa", "Mme", "ZN");
  abonne("A3", "Bob", "Mme", "ZDEL");  // his zone was deleted
  // Deleted, so this one must not be listed or counted: four rows, three cards.
  abonne("A4", "Mort", "Mme", "ZN", "USD", "1");
  essaiAbonnements::prestation("L1", "A2", 10, "USD");
  auto* e = ouvrir();
  EXPECT_EQ(noms(e->tous()), (QStringList{"awa", "Bob", "Zoé Mmeka"}));  // by name, any case
  EXPECT_EQ(e->findChild<QLabel*>("nombreAbonnes")->text(), "3 enregistré·s");
  // Zones managed and one loaded: the chooser opens by itself.
  QDialog* choix = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (choix = dialogueNomme("choixZone")) != nullptr; }));
  capturer(choix, "choix_zone");
  // The buttons are named after the zone's key. Bob drops out of the list because his zone ZDEL is
  // not Nord.
  choix->findChild<QPushButton*>("zone_ZN")->click();
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa", "Zoé Mmeka"}));
  EXPECT_EQ(e->findChild<QLabel*>("zoneChoisie")->text(), "Zone : Nord");
  // Search and zone combine; the category and the name both match, the phone is not searched.
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("  MME ");
  // The text is trimmed and its case ignored. "awa" matches by her category Mme, and "Zoé Mmeka"
  // by the name, since that category is Client.
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa", "Zoé Mmeka"}));
  e->setZoneChoisie({});
  // Without the zone filter the same search also lets in Bob, whose category is Mme.
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa", "Bob", "Zoé Mmeka"}));
  // The search covers the subscriber's code too, here without regard to case.
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("a2");
  EXPECT_EQ(noms(e->affiches()), (QStringList{"awa"}));
  // The card path: the code trimmed and case-sensitive; another zone warns and still records.
  e->setZoneChoisie("ZN");
  // The spaces go but the lower case stays, so "a3" finds nobody, although the search box would
  // have found A3.
  e->_scanPrestation(" a3 ");
  EXPECT_EQ(Avis::dernier(), "Aucun abonné ne correspond au code : a3");
  // A3 is Bob, whose zone is not the chosen one. The service is recorded all the same and its
  // receipt page opens.
  e->_scanPrestation(" A3 ");
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != e; }));
  EXPECT_EQ(nav->courant()->objectName(), "ImprimerPrestationAbonne");
  const Row scan = DatabaseService::instance()
                       .rawQuery("SELECT * FROM prestation_abonnes WHERE iu_client = ?", {"A3"})
                       .value(0);
  // One scan records one service at the unit price, not the monthly 3001.
  EXPECT_DOUBLE_EQ(scan.value("montant").toDouble(), 1500.5);
  EXPECT_EQ(scan.value("observation"), "Prestation enregistrée par scan QR");
  nav->back();
  // The register reloads when it is shown again, and its cards are read only once that has
  // finished.
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  e->setZoneChoisie({});
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("a2");
  // The card's figures.
  QWidget* carte = e->findChild<QWidget*>("abonne_A2");
  ASSERT_TRUE(carte);
  // 2 × 1500.5 = 3001. The thousands are parted by a narrow no-break space and the currency by a
  // no-break space, so ordinary spaces would not compare equal.
  EXPECT_EQ(carte->findChild<QLabel*>("totalMensuel")->text(), QStringLiteral("3\u202F001,00\u00a0USD"));
  // What is due comes from the line L1, not from the monthly rate.
  EXPECT_EQ(carte->findChild<QLabel*>("totalFacture")->text(), "10,00\u00a0USD");
  e->findChild<QLineEdit*>("rechercheAbonnes")->clear();
  capturer(e, "liste");

  // Nobody matches: no cards to generate; otherwise the shown list goes to the card designer.
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("personne");
  // With an empty list the action stops at a notice and the card page is not opened.
  EXPECT_TRUE(e->findChild<QLabel*>("aucunAbonne")->isVisibleTo(e));
  e->_genererCartes();
  EXPECT_EQ(Avis::dernier(), "Aucun abonné à imprimer.");
  EXPECT_TRUE(cartes.isEmpty());
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("mme");
  e->_genererCartes();
  ASSERT_EQ(cartes.size(), 1);
  // The page receives the first shown subscriber and, beside it, the whole shown list: "mme"
  // matches all three, with "awa" first.
  EXPECT_EQ(cartes[0].value("abonne").toMap().value("iu"), "A2");
  EXPECT_EQ(cartes[0].value("abonnes").toList().size(), 3);
  nav->back();
  e->findChild<QLineEdit*>("rechercheAbonnes")->clear();

  // Editing Bob: his deleted zone shows as none and, untouched, stays; Client and CDF are replaced.
  QDialog* d = e->_showAbonneForm(ligne("Bob"));
  EXPECT_EQ(d->findChild<QComboBox*>("zoneAbonne")->currentText(), "— Aucune zone —");
  remplir(d, {{"motDePasseAbonne", "1234"}});
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Modification effectuée."; }));
  EXPECT_EQ(ligne("Bob").value("zone"), "ZDEL");
  // A local edit puts the row back among those to send; it was inserted as "ok".
  EXPECT_EQ(ligne("Bob").value("etat"), "no");
  const QString hash = ligne("Bob").value("password").toString();
  // What was typed is hashed before it is stored.
  EXPECT_NE(hash, "1234");
  EXPECT_TRUE(AbonnesService::verifierMotDePasse("1234", hash));
  d = e->_showAbonneForm(ligne("Zoé Mmeka"));
  EXPECT_EQ(d->findChild<QComboBox*>("categorieAbonne")->currentText(), "Société");
  EXPECT_EQ(d->findChild<QComboBox*>("deviseAbonne")->currentText(), "USD");
  d->reject();
  // An empty password field keeps the stored hash, never shows it.
  d = e->_showAbonneForm(ligne("Bob"));
  EXPECT_TRUE(d->findChild<QLineEdit*>("motDePasseAbonne")->text().isEmpty());
  // Only the address is filled in, with spaces that must go. The password field stays empty, which
  // means unchanged, so the hash must be the very same text: hashing again would give another
  // salt.
  remplir(d, {{"adresseAbonne", " Gombe "}});
  ASSERT_TRUE(attendreQue([&] { return ligne("Bob").value("adresse") == "Gombe"; }));
  EXPECT_EQ(ligne("Bob").value("password").toString(), hash);

  // New subscriber under Nord: proposed Nord; a name of spaces refused; a decimal comma read.
  e->setZoneChoisie("ZN");
  d = e->_showAbonneForm();
  EXPECT_EQ(d->findChild<QComboBox*>("zoneAbonne")->currentText(), "Nord");
  capturer(d, "formulaire");
  // A refusal leaves the dialog open with its contents, which is why the same `d` is filled again
  // below.
  remplir(d, {{"nomAbonne", "   "}});
  EXPECT_EQ(Avis::dernier(), "Le nom est obligatoire.");
  EXPECT_TRUE(d->isVisible());
  // A number that cannot be read stops the recording; it is not taken as zero.
  remplir(d, {{"nomAbonne", "Lumière"}, {"nombrePrestations", "dix"}});
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(ligne("Lumière").isEmpty());
  remplir(d, {{"nomAbonne", " Lumière "}, {"nombrePrestations", "2,5"}, {"coutUnitaire", "4"}});
  ASSERT_TRUE(attendreQue([&] { return noms(e->tous()).contains("Lumière"); }));
  const Row l = ligne("Lumière");
  EXPECT_DOUBLE_EQ(l.value("nombre_prestation").toDouble(), 2.5);
  // The proposed zone is stored though the test did not touch it, and so is the firm's currency.
  EXPECT_EQ(l.value("zone"), "ZN");
  EXPECT_EQ(l.value("devise"), "FC");
  EXPECT_EQ(l.value("status_sync"), "no");
  // With no password typed the column stays empty and does not get the hash of an empty text.
  EXPECT_TRUE(l.value("password").toString().isEmpty());
  // 2.5 × 4 = 10, in the currency of the new subscriber.
  EXPECT_EQ(e->findChild<QWidget*>("abonne_" + l.value("iu").toString())
                ->findChild<QLabel*>("totalMensuel")
                ->text(),
            "10,00\u00a0FC");

  // The detail shows "-" for what is empty; deleting leaves the services.
  QDialog* detail = e->_showDetail(ligne("awa"));
  QStringList textes;
  for (QLabel* x : detail->findChildren<QLabel*>()) textes << x->text();
  EXPECT_GE(textes.count("-"), 3) << textes.join('|').toStdString();
  EXPECT_TRUE(textes.contains("10,00\u00a0USD"));
  capturer(detail, "detail");
  detail->accept();
  bool fini = false;
  // The register and the row are passed as parameters, so the coroutine keeps them in its frame
  // while it waits for the answer. Awaiting it here would block, since the answer is given further
  // down.
  auto t = [](AbonnesServiceScreen* s, Row a, bool* f) -> QCoro::Task<> {
    co_await s->demanderConfirmationSuppression(a);
    *f = true;
  }(e, ligne("awa"), &fini);
  QDialog* q = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (q = dialogueNomme("confirmationSuppressionAbonne")) != nullptr; }));
  QStringList qt;
  for (QLabel* x : q->findChildren<QLabel*>()) qt << x->text();
  EXPECT_TRUE(qt.contains("Supprimer l'abonné \"awa\" ?")) << qt.join('|').toStdString();
  q->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(noms(e->tous()).contains("awa"));
  // Deleting marks the row "1" and keeps it, so its services still refer to something.
  EXPECT_EQ(ligne("awa").value("status"), "1");
  EXPECT_EQ(
      DatabaseService::instance().rawQuery("SELECT status FROM prestation_abonnes").value(0).value("status"),
      "0");
}

// In online mode the list comes from the server and creations go straight to it, without a copy in
// the local database.
TEST_F(AbonnesServiceScreenTest, EnLigneCreationRefusee) {
  PreferencesStore::instance().setString("internet_only", "oui");
  auto* e = ouvrir();
  EXPECT_TRUE(e->tous().isEmpty());
  QDialog* d = e->_showAbonneForm();
  remplir(d, {{"nomAbonne", "Zoé"}});
  ASSERT_TRUE(attendreQue([&] { return noms(e->tous()) == QStringList{"Zoé"}; }));
  EXPECT_TRUE(ligne("Zoé").isEmpty());  // online, nothing local
  // No `fois` here: the refusal lasts, so it answers the creation and then the reload as well.
  serveurEssai().setComportement("/meruva/mob/api_abonnes.php",
                                 {.statut = 200, .corps = R"({"status":"error","message":"Doublon"})"});
  d = e->_showAbonneForm();
  remplir(d, {{"nomAbonne", "Bis"}});
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Erreur ajout"); }));
  EXPECT_EQ(Avis::dernier(), "Erreur ajout: Exception: Doublon");
  // The refused creation adds no card; the earlier subscriber is still shown alone.
  EXPECT_EQ(noms(e->tous()), QStringList{"Zoé"});
  // A failed reload keeps the cards.
  attendre(e->_fetchData());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur chargement: ")) << Avis::dernier().toStdString();
  EXPECT_EQ(noms(e->tous()), QStringList{"Zoé"});
}

// Pays the same subscriber twice, first in cash, then by mobile money, where the recording waits
// for the gateway. The dues go from 60 to 35 and then to nothing.
TEST_F(AbonnesServiceScreenTest, PaiementEspecesPuisMobileMoney) {
  QList<QVariantMap> recus, mobiles;
  Pages::enregistrer("ImprimerPrestationAbonne", [&recus](const QVariantMap& a) -> QWidget* {
    recus << a;
    return new QWidget;
  });
  Pages::enregistrer("PaiementMobileAbonne", [&mobiles](const QVariantMap& a) -> QWidget* {
    mobiles << a;
    return new QWidget;
  });
  abonne("A1", "Zoé", "Mme", "");
  int n = 0;
  // L1, L2 and L3 carry the same date, and the checks below expect them to be settled in the order
  // they were inserted.
  for (const double m : {10.0, 20.0, 30.0})
    essaiAbonnements::prestation(QStringLiteral("L%1").arg(++n), "A1", m, "USD",
                                 {{"date_operation", "2026-12-01"}, {"etat", "ok"}});
  auto* e = ouvrir();
  auto statut = [](const QString& iu) {
    return DatabaseService::instance()
        .rawQuery("SELECT status_paie FROM prestation_abonnes WHERE iu = ?", {iu})
        .value(0)
        .value("status_paie")
        .toString();
  };

  // Cash: 25 settles the 10 line, lowers the 20 one; the receipt gets what was paid.
  e->_onCardMenu(ligne("Zoé"), "Payer");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogueNomme("dialoguePayerAbonne")) != nullptr; }));
  capturer(d, "payer");
  d->findChild<QLineEdit*>("montant_USD")->setText("25");
  d->findChild<QPushButton*>("payer")->click();
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; })) << Avis::dernier().toStdString();
  EXPECT_EQ(recus[0].value("modePaiement"), "Cash");
  EXPECT_EQ(recus[0].value("titre"), "FACTURE DE PAIEMENT");
  EXPECT_EQ(recus[0].value("iu"), "L1");  // the first line's
  // The receipt lists the lines the payment touched: L1 whole and part of L2. L3 is absent.
  EXPECT_EQ(recus[0].value("lignes").toList().size(), 2);
  EXPECT_EQ(Avis::dernier(), "Paiement enregistré avec succès.");
  EXPECT_EQ(statut("L1"), "paid");
  // 25 pays the 10 of L1 and takes 15 off the 20 of L2, which stays pending for 5. With the 30 of
  // L3, 35 is still due, as the card shows after the return.
  EXPECT_EQ(statut("L2"), "pending");
  EXPECT_TRUE(mobiles.isEmpty());
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_EQ(e->findChild<QWidget*>("abonne_A1")->findChild<QLabel*>("totalFacture")->text(),
            "35,00\u00a0USD");

  // Mobile money: nothing recorded before the gateway confirms; its amount then recorded.
  e->_onCardMenu(ligne("Zoé"), "Payer");
  ASSERT_TRUE(attendreQue([&] { return (d = dialogueNomme("dialoguePayerAbonne")) != nullptr; }));
  d->findChild<QComboBox*>("modePaiement")->setCurrentText("MPESA");
  d->findChild<QPushButton*>("payer")->click();
  ASSERT_TRUE(attendreQue([&] { return mobiles.size() == 1; }));
  EXPECT_EQ(mobiles[0].value("libelle"), "Paiement abonnement");
  EXPECT_EQ(mobiles[0].value("devise"), "USD");
  // No amount was typed, so the field's own proposal is used: all that is due.
  EXPECT_DOUBLE_EQ(mobiles[0].value("montant").toDouble(), 35);
  EXPECT_EQ(statut("L2"), "pending");
  // The payment page receives the recording as a callback. The test plays the gateway and calls it
  // with the confirmed amount; true means that the payment was recorded.
  const auto action = mobiles[0].value("onFinalize").value<ActionPaiementMobile>();
  ASSERT_TRUE(action);
  EXPECT_TRUE(attendre(action(35, "USD")));
  EXPECT_EQ(statut("L2"), "paid");
  EXPECT_EQ(statut("L3"), "paid");
  // Its invoice follows, over the register, once the payment screen has left.
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 2; }));
  EXPECT_EQ(recus[1].value("titre"), "FACTURE DE PAIEMENT");
  EXPECT_EQ(recus[1].value("modePaiement"), "MPESA");
  // The invoice takes the key of the first line this payment settled, L2, and lists L2 and L3.
  EXPECT_EQ(recus[1].value("iu"), "L2");
  EXPECT_EQ(recus[1].value("lignes").toList().size(), 2);
  // Two pages lie over the register: the invoice and the blank payment page, which does not leave
  // by itself.
  nav->back();
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == e && !e->chargement(); }));
  // Nothing left to pay, nothing unpaid to invoice.
  e->_onCardMenu(ligne("Zoé"), "Payer");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Aucune prestation à payer."; }));
  e->_onCardMenu(ligne("Zoé"), "Facture");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Aucune prestation impayée pour cet abonné."; }));
  // Both actions ended with a notice, so no further receipt was opened.
  EXPECT_EQ(recus.size(), 2);
}

namespace {
// A service with all that a history card displays, already sent (`etat` "ok"), so that a later
// request to the server can only come from what the test does.
void prestation(const QString& iu, const QString& client, double montant, const QString& devise,
                const QString& paie, const QString& date, const QString& observation = {}) {
  essaiAbonnements::prestation(iu, client, montant, devise,
                               {{"nom_client", "Zoé"},
                                {"status_paie", paie},
                                {"date_operation", date},
                                {"heure_operation", "09:30"},
                                {"nom_user", "Awa"},
                                {"observation", observation},
                                {"etat", "ok"}});
}

// Visibility is judged relative to `w`, so labels count even when the window itself is not on
// screen, while those hidden on purpose are left out.
QStringList textesVisibles(QWidget* w) {
  QStringList t;
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w)) t << l->text();
  return t;
}
}  // namespace

// Follows the services of one subscriber: one paid, one pending in USD and one pending in FC.
// Cancelling a line must change the sheet, the database, the server and the card behind the sheet.
TEST_F(AbonnesServiceScreenTest, HistoriqueDesPrestationsAnnulationEtReimpression) {
  QList<QVariantMap> recus;
  Pages::enregistrer("ImprimerPrestationAbonne", [&recus](const QVariantMap& a) -> QWidget* {
    recus << a;
    return new QWidget;
  });
  // In capitals here and in small letters in the payments test: both give the right to delete.
  PreferencesStore::instance().setString("role", "ADMIN");
  abonne("A1", "Zoé", "Mme", "");
  prestation("P1", "A1", 10, "USD", "paid", "2026-12-01");
  prestation("P2", "A1", 20, "USD", "pending", "2026-12-02", "Vidange");
  prestation("P3", "A1", 5000, "FC", "pending", "2026-12-03");
  auto* e = ouvrir();
  e->_onCardMenu(ligne("Zoé"), "Historique");
  auto* h = qobject_cast<FeuilleHistoriquePrestations*>(dialogueNomme("historiquePrestations"));
  ASSERT_TRUE(h);
  ASSERT_TRUE(attendreQue([h] { return !h->chargement(); }));
  EXPECT_EQ(h->windowTitle(), "Prestations — Zoé");
  // The paid P1 counts as a service but not among the two pending.
  EXPECT_EQ(h->findChild<QLabel*>("resumeHistorique")->text(), "3 prestation·s · 2 en attente");
  QWidget* p2 = h->findChild<QWidget*>("prestation_P2");
  ASSERT_TRUE(p2);
  // The whole card in order: amount, state, date with time and user, then the observation.
  EXPECT_EQ(textesVisibles(p2),
            (QStringList{"20,00\u00a0USD", "◷ En attente", "2026-12-02 09:30 · Awa", "Vidange"}));
  EXPECT_EQ(h->findChild<QWidget*>("prestation_P1")->findChild<QLabel*>("etatPrestation")->text(), "✓ Payée");
  capturer(h, "historique");

  // A paid line stays; a pending one is cancelled once confirmed, then sent.
  attendre(h->supprimer(h->lignes().at(2)));
  EXPECT_EQ(Avis::dernier(), "Prestation déjà payée : supprimez d'abord le paiement correspondant.");
  // Earlier requests are forgotten so that the wait below can only be met by the cancellation
  // being sent.
  serveurEssai().oublierRequetes();
  bool fini = false;
  auto t = [](FeuilleHistoriquePrestations* f, Row l, bool* ok) -> QCoro::Task<> {
    co_await f->supprimer(l);
    *ok = true;
  }(h, h->lignes().at(0), &fini);
  QDialog* q = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (q = dialogueNomme("confirmationSuppressionPrestation")) != nullptr; }));
  EXPECT_TRUE(textesVisibles(q).contains(
      QStringLiteral("Supprimer la prestation de 5\u202F000,00\u00a0FC du 2026-12-03 ?")))
      << textesVisibles(q).join('|').toStdString();
  capturer(q, "annuler_prestation");
  q->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(Avis::dernier(), "Prestation annulée.");
  const Row p3 =
      DatabaseService::instance().rawQuery("SELECT * FROM prestation_abonnes WHERE iu = 'P3'").value(0);
  // A cancelled service is marked and kept, not erased.
  EXPECT_EQ(p3.value("status"), "1");
  ASSERT_TRUE(attendreQue([this] {
    return !serveurEssai().requetesRecues("/meruva/mob/sync_prestation_abonnes.php").isEmpty();
  }));
  EXPECT_EQ(h->findChild<QLabel*>("resumeHistorique")->text(), "2 prestation·s · 1 en attente");
  // The card of the register behind the open sheet follows as well: the 5000 FC are gone and only
  // the 20 USD of P2 remain.
  ASSERT_TRUE(attendreQue([e] {
    return e->findChild<QWidget*>("abonne_A1")->findChild<QLabel*>("totalFacture")->text() ==
           "20,00\u00a0USD";
  }));

  // The reprint closes the sheet and lists what is still pending.
  h->findChild<QPushButton*>("reimprimerEnAttente")->click();
  ASSERT_EQ(recus.size(), 1);
  EXPECT_FALSE(dialogueNomme("historiquePrestations"));
  EXPECT_EQ(recus[0].value("titre"), "REÇU DE PRESTATIONS");
  EXPECT_EQ(recus[0].value("iu"), "P2");
  // P2 alone is left: P1 is paid and P3 cancelled.
  ASSERT_EQ(recus[0].value("lignes").toList().size(), 1);
  nav->back();

  // The unpaid invoice: what is pending, newest first, under a fresh number.
  prestation("P4", "A1", 7, "USD", "pending", "2026-12-04");
  e->_onCardMenu(ligne("Zoé"), "Facture");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 2; }));
  EXPECT_EQ(recus[1].value("titre"), "FACTURE");
  const QVariantList l = recus[1].value("lignes").toList();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].toMap().value("iu"), "P4");
  // The number has the form of the keys made by `nouvelIu`. An invoice for unpaid lines settles
  // nothing, so it does not borrow the key of one of them.
  EXPECT_TRUE(QRegularExpression("^\\d{12}[A-Z0-9]{4}$").match(recus[1].value("iu").toString()).hasMatch());
  nav->back();

  // Not an administrator: nothing to delete.
  PreferencesStore::instance().setString("role", "Caissier");
  // A new register is opened after the change of role.
  auto* e2 = ouvrir();
  auto* h2 = qobject_cast<FeuilleHistoriquePrestations*>(e2->_showHistorique(ligne("Zoé")));
  ASSERT_TRUE(attendreQue([h2] { return !h2->chargement(); }));
  // P1, P2 and P4; the cancelled P3 is no longer listed.
  EXPECT_EQ(h2->lignes().size(), 3);
  // The button does not exist at all for this role, it is not merely hidden or greyed.
  EXPECT_FALSE(h2->findChild<QToolButton*>("supprimerPrestation"));
  h2->reject();
}

// When the server is stopped the two history sheets show their empty state, while the totals
// report a failure. The difference matters: a total shown as zero would say that nothing is owed.
TEST_F(AbonnesServiceScreenTest, EnLigneUnServeurMuetDonneDesListesVides) {
  PreferencesStore::instance().setString("internet_only", "oui");
  auto* e = ouvrir();
  attendre(AbonnesService::instance().addPrestation(
      {"M1", "S1"}, {{"iu", "P1"}, {"iu_client", "A1"}, {"montant", 10.0}, {"devise", "USD"}}));
  // Read once while the server still answers, so that the failure below can only come from its
  // being stopped.
  EXPECT_EQ(paiementsAbonnes::texteTotal(attendre(paiementsAbonnes::totauxEnAttente(e->contexte())), "A1"),
            "10,00\u00a0USD");
  serveurEssai().arreter();
  // The key and the name are enough to open both sheets; the subscriber need not be stored.
  const Row zoe{{"iu", "A1"}, {"nom", "Zoé"}};
  // Totals that cannot be read are a failure, never "nothing due".
  EXPECT_THROW(attendre(paiementsAbonnes::totauxEnAttente(e->contexte())), std::exception);
  auto* h = qobject_cast<FeuilleHistoriquePrestations*>(e->_showHistorique(zoe));
  ASSERT_TRUE(attendreQue([h] { return !h->chargement(); }));
  EXPECT_TRUE(h->findChild<QLabel*>("aucunePrestation")->isVisibleTo(h));
  // With nothing loaded there is nothing to reprint, so the button is hidden.
  EXPECT_FALSE(h->findChild<QPushButton*>("reimprimerEnAttente")->isVisibleTo(h));
  h->reject();
  auto* p = qobject_cast<FeuillePaiementsAbonnes*>(e->_showPaiements(zoe));
  ASSERT_TRUE(attendreQue([p] { return !p->chargement(); }));
  EXPECT_TRUE(p->findChild<QLabel*>("aucunPaiement")->isVisibleTo(p));
  p->reject();
}

// Three payments and one foreign sale are listed, reprinted and then deleted. Payments of one
// currency must be undone from the latest back, because each one worked on the amounts the one
// before had left.
TEST_F(AbonnesServiceScreenTest, ListeDesPaiementsReimpressionEtSuppression) {
  QList<QVariantMap> recus;
  Pages::enregistrer("ImprimerPrestationAbonne", [&recus](const QVariantMap& a) -> QWidget* {
    recus << a;
    return new QWidget;
  });
  PreferencesStore::instance().setString("role", "admin");
  // A fixed date settles both the moment written on the payments and the period the sheet opens
  // with: from the first of the month to the current day.
  horloge::fixer(QDateTime(QDate(2026, 12, 18), QTime(10, 20)));
  abonne("A1", "Zoé", "Mme", "");
  prestation("P1", "A1", 10, "USD", "pending", "2026-12-01");
  prestation("P2", "A1", 20, "USD", "pending", "2026-12-02");
  prestation("P3", "A1", 3000, "", "pending", "2026-12-03");  // in the firm's currency
  paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
  const Row zoe = ligne("Zoé");
  // Read again for each payment, since the first one changes the amounts the second must work on.
  auto dues = [&] { return attendre(paiementsAbonnes::prestations(c, "A1", true)); };
  // The 25 USD pay the 10 of P1 and take 15 off P2, leaving 5. The 1000 FC come off P3, which has
  // no currency of its own, leaving 2000.
  attendre(paiementsAbonnes::payer(c, zoe, dues(), {{"USD", 25}, {"FC", 1000}}));
  // 2 USD more come off P2, which now stands at 3.
  attendre(paiementsAbonnes::payer(c, zoe, dues(), {{"USD", 2}}, "MPESA"));
  // A sale of the same nature written elsewhere, for nobody of the register and without currency.
  semis(DatabaseService::instance())
      .insert("ventes", {{"idm", "M1"},
                         {"id_suc", "S1"},
                         {"nature", "Service"},
                         {"status", "0"},
                         {"iu", "V9"},
                         {"id_produit", "X9"},
                         {"client", "Passant"},
                         {"tel_client", "0999"},
                         {"tot_pv", 500},
                         {"devise", ""},
                         {"date_operation", "2026-12-10"},
                         {"heure", "08:00"}});
  auto* e = ouvrir();
  e->_onAppBarMenu("Paiements");
  auto* f = qobject_cast<FeuillePaiementsAbonnes*>(dialogueNomme("paiementsAbonnes"));
  ASSERT_TRUE(f);
  ASSERT_TRUE(attendreQue([f] { return !f->chargement(); }));
  EXPECT_EQ(f->windowTitle(), "Historique des paiements");
  EXPECT_EQ(f->findChild<QPushButton*>("dateDu")->text(), "01/12/2026");
  EXPECT_EQ(f->findChild<QPushButton*>("dateAu")->text(), "18/12/2026");
  // The first payment wrote one sale per currency, so there are two from it, one from MPESA, and
  // V9.
  ASSERT_EQ(f->lignes().size(), 4);
  EXPECT_EQ(f->lignes().last().value("iu"), "V9");  // newest date first, then newest row
  // The 1000 FC paid plus the 500 of V9, whose empty currency counts as the firm's. In USD, 25 and
  // 2 make 27.
  EXPECT_EQ(f->findChild<QLabel*>("encaisse_FC")->text(), QStringLiteral("Encaissé FC : 1\u202F500,00"));
  EXPECT_EQ(f->findChild<QLabel*>("encaisse_USD")->text(), "Encaissé USD : 27,00");
  const QString iuMobile = f->lignes().at(0).value("iu").toString();
  QWidget* carte = f->findChild<QWidget*>("paiement_" + iuMobile);
  ASSERT_TRUE(carte);
  EXPECT_TRUE(textesVisibles(carte).contains("Payé le 2026-12-18 10:20 · MPESA"))
      << textesVisibles(carte).join('|').toStdString();
  EXPECT_TRUE(textesVisibles(carte).contains("N° " + iuMobile + " · Awa"));
  // A sale without a payment mode is shown as Cash.
  EXPECT_TRUE(
      textesVisibles(f->findChild<QWidget*>("paiement_V9")).contains("Payé le 2026-12-10 08:00 · Cash"));
  capturer(f, "paiements");

  // Reprint of an unknown subscriber's sale: its own name; the list comes back with the register.
  f->findChild<QWidget*>("paiement_V9")->findChild<QToolButton*>("reimprimerPaiement")->click();
  ASSERT_EQ(recus.size(), 1);
  // The sheet is only hidden for the reprint, not destroyed: `f` is used again as soon as the
  // receipt is left.
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(recus[0].value("titre"), "REÇU DE PAIEMENT");
  EXPECT_EQ(recus[0].value("iu"), "V9");
  EXPECT_EQ(recus[0].value("abonne").toMap().value("nom"), "Passant");
  EXPECT_EQ(recus[0].value("abonne").toMap().value("telephone"), "0999");
  // The sale has no service lines, so one is made from the sale itself: `heure` becomes
  // `heure_operation` and `tot_pv` becomes `montant`.
  const QVariantMap l = recus[0].value("lignes").toList().value(0).toMap();
  EXPECT_EQ(l.value("heure_operation"), "08:00");
  EXPECT_DOUBLE_EQ(l.value("montant").toDouble(), 500);
  nav->back();
  EXPECT_TRUE(f->isVisible());
  f->findChild<QWidget*>("paiement_" + iuMobile)->findChild<QToolButton*>("reimprimerPaiement")->click();
  ASSERT_EQ(recus.size(), 2);
  EXPECT_EQ(recus[1].value("abonne").toMap().value("categorie"), "Mme");  // the loaded subscriber
  EXPECT_EQ(recus[1].value("modePaiement"), "MPESA");
  nav->back();

  // The earlier USD payment waits for the later one; then both go and their lines come back.
  const QString iuCash = f->lignes().at(1).value("iu").toString();
  // Looks the payment up by key, starts its deletion, answers the question and waits until the
  // sheet has reloaded. It returns the texts of the dialog, or an empty list if none came up.
  auto supprimer = [&](const QString& iu, bool confirmer) {
    Row v;
    for (const Row& r : f->lignes())
      if (r.value("iu") == iu) v = r;
    bool fini = false;
    auto t = [](FeuillePaiementsAbonnes* s, Row r, bool* ok) -> QCoro::Task<> {
      co_await s->supprimer(r);
      *ok = true;
    }(f, v, &fini);
    QDialog* q = nullptr;
    EXPECT_TRUE(
        attendreQue([&] { return (q = dialogueNomme("confirmationSuppressionPaiement")) != nullptr; }));
    if (!q) return QStringList();
    const QStringList textes = textesVisibles(q);
    if (confirmer && iu == iuCash) capturer(q, "supprimer_paiement");
    q->findChild<QPushButton*>(confirmer ? "oui" : "non")->click();
    EXPECT_TRUE(attendreQue([&] { return fini && !f->chargement(); }));
    return textes;
  };
  EXPECT_TRUE(
      supprimer(iuCash, true)
          .contains(QStringLiteral("L'encaissement de 25,00\u00a0USD sera annulé et les prestations qu'il a "
                                   "soldées repasseront « en attente ». Continuer ?")));
  // The payment of 2 USD was made on what this one had left, so undoing this one first is refused
  // after the confirmation and the list keeps its four lines.
  EXPECT_EQ(Avis::dernier(),
            "Erreur suppression du paiement: Supprimez d'abord le paiement le plus récent de cet abonné.");
  EXPECT_EQ(f->lignes().size(), 4);
  supprimer(iuMobile, true);
  EXPECT_EQ(Avis::dernier(), "Paiement supprimé.");
  EXPECT_EQ(f->lignes().size(), 3);
  supprimer(iuCash, true);
  // What remains is the FC payment and V9.
  EXPECT_EQ(f->lignes().size(), 2);
  // The 10 is due again; the 20 got back both parts, each payment its own.
  const Rows apres = DatabaseService::instance().rawQuery(
      "SELECT iu, status_paie, montant, montant_reduit FROM prestation_abonnes ORDER BY id");
  EXPECT_EQ(apres.at(0).value("status_paie"), "pending");
  // P2 stood at 3. Deleting the MPESA payment gave back 2, and deleting the cash one 15, so it is
  // at 20 again with nothing left in `montant_reduit`.
  EXPECT_DOUBLE_EQ(apres.at(1).value("montant").toDouble(), 20);
  EXPECT_DOUBLE_EQ(apres.at(1).value("montant_reduit").toDouble(), 0);
  // P3 still owes 2000 FC because its payment was not deleted. In USD, 10 and 20 make 30. One
  // currency follows the other on the card.
  ASSERT_TRUE(attendreQue([e] {
    return e->findChild<QWidget*>("abonne_A1")->findChild<QLabel*>("totalFacture")->text() ==
           QStringLiteral("2\u202F000,00\u00a0FC • 30,00\u00a0USD");
  })) << e->findChild<QWidget*>("abonne_A1")->findChild<QLabel*>("totalFacture")->text().toStdString();
  // Answered "Annuler", or without a number: nothing goes.
  supprimer("V9", false);
  EXPECT_EQ(f->lignes().size(), 2);
  // Makes a sale without a number, which the sheet must load again to see. The question still
  // comes up for it; the refusal follows the "oui".
  semis(DatabaseService::instance()).execute("UPDATE ventes SET iu = '' WHERE iu = 'V9'");
  attendre(f->charger());
  supprimer(QString(), true);
  EXPECT_EQ(Avis::dernier(), "Paiement sans numéro : suppression impossible.");

  // One subscriber's list; an end before the start gives nothing.
  f->reject();
  auto* g = qobject_cast<FeuillePaiementsAbonnes*>(e->_showPaiements(zoe));
  ASSERT_TRUE(attendreQue([g] { return !g->chargement(); }));
  EXPECT_EQ(g->windowTitle(), "Paiements — Zoé");
  // V9 belongs to nobody in the register, so it is not in this subscriber's list.
  EXPECT_EQ(g->lignes().size(), 1);  // the FC payment
  g->setPeriode(QDate(2026, 12, 18), QDate(2026, 12, 1));
  ASSERT_TRUE(attendreQue([g] { return !g->chargement(); }));
  EXPECT_TRUE(g->lignes().isEmpty());
  EXPECT_TRUE(g->findChild<QLabel*>("aucunPaiement")->isVisibleTo(g));
  g->reject();
  // Undoes the date fixed at the start of this test.
  horloge::reinitialiser();
}

TEST_F(AbonnesServiceScreenTest, LesCartesSontFaitesAuFilDuDefilement) {
  // Numbers padded to three digits make the order by name the same as the order of creation, so
  // B099 is the last card to be made.
  for (int i = 0; i < 100; ++i)
    abonne(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')),
           QStringLiteral("Nom %1").arg(i, 3, 10, QLatin1Char('0')), "Mr", "");
  auto* e = ouvrir();
  // Counts the cards that exist at this moment, not the subscribers loaded.
  auto cartes = [e] { return e->findChildren<QFrame*>(QRegularExpression("^abonne_")).size(); };
  auto* barre = e->findChild<QScrollArea*>("listeAbonnes")->verticalScrollBar();
  // The list grows once its new cards are laid out.
  int max = 0;
  ASSERT_TRUE(attendreQue([&] { return (max = barre->maximum()) > 0; }));
  const qsizetype depart = cartes();
  // The first batch must have at least 40 cards but not all 100, or scrolling would have nothing
  // left to prove.
  EXPECT_GE(depart, 40);
  EXPECT_LT(depart, 100);
  // Each turn goes to the bottom and requires new cards. The wait for a new maximum is limited to
  // two seconds and not checked; without it the next turn could scroll to an outdated bottom, from
  // which no batch would follow.
  while (cartes() < 100) {
    const qsizetype avant = cartes();
    barre->setValue(max);
    ASSERT_TRUE(attendreQue([&] { return cartes() > avant; })) << avant;
    attendreQue([&] { return barre->maximum() != max; }, 2000);
    max = barre->maximum();
  }
  EXPECT_TRUE(e->findChild<QWidget*>("abonne_B099"));
  // A search starts again from its first matches.
  e->findChild<QLineEdit*>("rechercheAbonnes")->setText("nom 09");
  // "nom 09" matches Nom 090 to Nom 099: ten cards, and those made for the former list are gone.
  ASSERT_TRUE(attendreQue([&] { return cartes() == 10; }));
  EXPECT_EQ(cartes(), 10);
}

TEST_F(AbonnesServiceScreenTest, SansTarifLaCarteOuvreLaFeuilleEtSonRecu) {
  QList<QVariantMap> recus;
  Pages::enregistrer("ImprimerPrestationAbonne", [&recus](const QVariantMap& a) -> QWidget* {
    recus << a;
    return new QWidget;
  });
  // No number of services and no unit price, so the scan has no amount to record by itself and
  // must open the entry sheet.
  semis(DatabaseService::instance())
      .insert("abonnes_service", {{"nom", "Zoé"},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"},
                                  {"iu", "A1"},
                                  {"devise", "USD"},
                                  {"status", "0"},
                                  {"password", AbonnesService::hacherMotDePasse("1234")}});
  prestation("P1", "A1", 10, "USD", "pending", "2026-12-01");
  // Zones exist but are not managed: no chooser comes up by itself.
  semis(DatabaseService::instance())
      .insert("zones_abonnes",
              {{"nom", "Nord"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "ZN"}});
  auto* e = ouvrir();
  // An absence can only be observed by giving the chooser the time to appear.
  laisserPasserTempsReel(50);  // a chooser, were one to come, would show meanwhile
  EXPECT_FALSE(dialogueNomme("choixZone"));
  e->_scanPrestation("A1");
  QDialog* f = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (f = dialogueNomme("feuillePrestation")) != nullptr; }));
  EXPECT_EQ(Avis::dernier(), "Tarif par défaut absent : saisie manuelle.");
  // A decimal comma, read as 12.5 further down.
  f->findChild<QLineEdit*>("montantPrestation")->setText("12,5");
  // The subscriber was stored with the hash of this password.
  f->findChild<QLineEdit*>("motDePasseAbonne")->setText("1234");
  f->findChild<QPushButton*>("enregistrerPrestation")->click();
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; }));
  EXPECT_EQ(Avis::dernier(), "Prestation enregistrée.");
  EXPECT_EQ(recus[0].value("titre"), "REÇU DE PRESTATIONS");
  const QVariantList lignes = recus[0].value("lignes").toList();
  ASSERT_EQ(lignes.size(), 2);  // every pending line, the new one first
  // The receipt bears the key of the service just recorded, which the list puts before the older
  // P1.
  EXPECT_EQ(lignes[0].toMap().value("iu"), recus[0].value("iu"));
  EXPECT_DOUBLE_EQ(lignes[0].toMap().value("montant").toDouble(), 12.5);
  EXPECT_EQ(lignes[1].toMap().value("iu"), "P1");
}

// Typed as people write amounts here, then Enter: the payment is recorded with its message, and a
// word is refused by the field's name, the dialog left open.
TEST_F(AbonnesServiceScreenTest, PaiementSaisiAuClavierEnregistre) {
  int recus = 0;
  Pages::enregistrer("ImprimerPrestationAbonne", [&recus](const QVariantMap&) -> QWidget* {
    ++recus;
    return new QWidget;
  });
  abonne("A1", "Zoé", "Mme", "", "FC");
  essaiAbonnements::prestation("L1", "A1", 40000, "FC", {{"date_operation", "2026-12-01"}, {"etat", "ok"}});
  auto* e = ouvrir();
  // Opens the payment dialog and types like a user. It returns the dialog so that the caller can
  // check whether it stayed open, or null if none came up.
  const auto payer = [&](const char* texte) {
    e->_onCardMenu(ligne("Zoé"), "Payer");
    QDialog* d = nullptr;
    EXPECT_TRUE(attendreQue([&] { return (d = dialogueNomme("dialoguePayerAbonne")) != nullptr; }));
    if (!d) return d;
    auto* champ = d->findChild<QLineEdit*>("montant_FC");
    champ->setFocus();
    // The typed text must replace what the field holds; without the selection it would be added to
    // it.
    champ->selectAll();
    QTest::keyClicks(champ, QString::fromUtf8(texte));
    // Enter alone must submit; no button is clicked.
    QTest::keyClick(champ, Qt::Key_Return);
    return d;
  };
  QDialog* d = payer("quarante mille");
  ASSERT_TRUE(d);
  EXPECT_EQ(Avis::dernier(), "Montant payé (FC) : « quarante mille » n'est pas un nombre.");
  EXPECT_TRUE(d->isVisible());
  d->reject();
  // Waits until the refused dialog is gone, so that the next call does not find it by name and
  // type into it.
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialoguePayerAbonne") == nullptr; }));

  // The space between the thousands is accepted: this is 15000, as the sale shows below.
  payer("15 000");
  ASSERT_TRUE(attendreQue([&] { return recus == 1; })) << Avis::dernier().toStdString();
  EXPECT_EQ(Avis::dernier(), "Paiement enregistré avec succès.");
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == e && !e->chargement(); }));
  // 40000 less 15000 leaves 25000, so this payment settles the line exactly and it ends as paid.
  payer("25000");
  ASSERT_TRUE(attendreQue([&] { return recus == 2; })) << Avis::dernier().toStdString();
  const Rows v =
      DatabaseService::instance().rawQuery("SELECT tot_pv, devise, nature FROM ventes ORDER BY id");
  // One sale for each accepted payment; the refused words left none.
  ASSERT_EQ(v.size(), 2);
  EXPECT_DOUBLE_EQ(v[0].value("tot_pv").toDouble(), 15000);
  EXPECT_DOUBLE_EQ(v[1].value("tot_pv").toDouble(), 25000);
  EXPECT_EQ(v[1].value("devise").toString(), "FC");
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT status_paie FROM prestation_abonnes WHERE iu = 'L1'")
                .value(0)
                .value("status_paie")
                .toString(),
            "paid");
}

// A service recorded from the card shows in its « Total facture » on the way back, without reopening.
TEST_F(AbonnesServiceScreenTest, PrestationVisibleDansLeTotalAuRetour) {
  Pages::enregistrer("ImprimerPrestationAbonne", [](const QVariantMap&) -> QWidget* { return new QWidget; });
  abonne("A1", "Zoé", "Mme", "", "FC");
  auto* e = ouvrir();
  auto total = [e] {
    return e->findChild<QWidget*>("abonne_A1")->findChild<QLabel*>("totalFacture")->text();
  };
  // With nothing due, the card shows a plain zero without a currency.
  EXPECT_EQ(total(), "0.00");
  // Started as a task because the method waits for the sheet, which the test has yet to fill.
  lancerTache(e->_addPrestation(ligne("Zoé")), "essai");
  QDialog* f = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (f = dialogueNomme("feuillePrestation")) != nullptr; }));
  f->findChild<QLineEdit*>("montantPrestation")->setText("2500");
  f->findChild<QPushButton*>("enregistrerPrestation")->click();
  // The receipt page over the register is the sign that the service was recorded.
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != e; })) << Avis::dernier().toStdString();
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == e && !e->chargement(); }));
  EXPECT_EQ(total(), "2\u202F500,00\u00a0FC");
}

// Online: a service recorded from the card shows in its total at once; totals that cannot be read
// say so on the card rather than "0.00".
TEST_F(AbonnesServiceScreenTest, EnLigneLeTotalDeLaCarteSuitLaPrestation) {
  Pages::enregistrer("ImprimerPrestationAbonne", [](const QVariantMap&) -> QWidget* { return new QWidget; });
  PreferencesStore::instance().setString("internet_only", "oui");
  // The subscriber exists on the server alone, so the register can only get it online.
  attendre(AbonnesService::instance().addAbonne(
      {"M1", "S1"}, {{"iu", "A1"}, {"nom", "Zoé"}, {"devise", "USD"}, {"date_creation", "2026-12-01"}}));
  auto* e = ouvrir();
  // The card may be absent at the moment of a reload; an empty text then lets the wait go on.
  auto total = [e] {
    auto* carte = e->findChild<QWidget*>("abonne_A1");
    return carte ? carte->findChild<QLabel*>("totalFacture")->text() : QString();
  };
  ASSERT_EQ(total(), "0.00");
  // The row is taken from the loaded list, since the local table has none in this mode.
  lancerTache(e->_addPrestation(e->tous().value(0)), "essai");
  QDialog* f = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (f = dialogueNomme("feuillePrestation")) != nullptr; }));
  f->findChild<QLineEdit*>("montantPrestation")->setText("12,5");
  f->findChild<QPushButton*>("enregistrerPrestation")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != e; })) << Avis::dernier().toStdString();
  // The total must already be right while the receipt still covers the register; going back is not
  // what refreshes it.
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && total() == "12,50\u00a0USD"; }))
      << total().toStdString();
  nav->back();
  EXPECT_EQ(total(), "12,50\u00a0USD");
  capturer(e, "en_ligne_total");

  // Only the reading of the totals fails. Returning nothing hands the other requests to the
  // server's usual handling, so the subscribers themselves still load.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") != "get_pending_totals") return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Base occupée"}});
  });
  attendre(e->_fetchData());
  EXPECT_EQ(Avis::dernier(), "Erreur chargement des totaux: Exception: Base occupée");
  EXPECT_EQ(noms(e->tous()), QStringList{"Zoé"});
  // The card stays and says that its total is unknown, since 12,50 USD is in fact due and a zero
  // would be false.
  EXPECT_EQ(total(), "Indisponible");
  // Takes the interception away again at the end of the test.
  serveurEssai().setIntercepteur(nullptr);
}

}  // namespace abonnesServiceScreenTest
