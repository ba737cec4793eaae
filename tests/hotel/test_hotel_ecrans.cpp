/*
 * Exercises the rooms and configuration screens through their widgets, and compares what they show
 * with what the local database or the test server holds. Sheets and pickers open asynchronously,
 * so the tests wait for each dialog by name, fill it, then wait for the list to reload before
 * reading it. The last tests put an interceptor on the server, to refuse a save and to make two
 * answers arrive in the wrong order.
 */
#include <QComboBox>
#include <QJsonArray>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <atomic>

#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_chambres_screen.h"
#include "secteurs/hotel/hotel_config_screen.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"

namespace {
// Labels hidden inside the screen are skipped, so the result is what the current layout shows.
// isVisibleTo asks about visibility relative to the screen and does not need the window itself to
// be shown.
QStringList textesCartes(QWidget* ecran, const char* nom) {
  QStringList t;
  for (QLabel* l : ecran->findChildren<QLabel*>(QString::fromLatin1(nom)))
    if (l->isVisibleTo(ecran)) t << l->text();
  return t;
}
}  // namespace

TEST_F(HotelEcrans, ChambresEnCartesOuEnTableSelonLaLargeur) {
  auto* e = montrer(new HotelChambresScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_TRUE(enfant<QLabel>(e, "texteVide")->isVisibleTo(e));
  capturer("chambres_vide");

  chambre("12", QStringLiteral("maintenance"));
  chambre("3");
  // Written behind the screen's back, so the list has to be loaded again before the new floor,
  // capacity and type can appear.
  semis().execute(
      "UPDATE hotel_chambres SET etage = '2', capacite = 4, type = 'appartement' WHERE numero = '12'");
  attendre(e->_load());
  // One pixel below the threshold: 819 keeps the cards, 820 switches to the table.
  nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_FALSE(e->enTable());
  EXPECT_EQ(textesCartes(e, "titreCarte"), (QStringList{"12  ·  appartement", "3  ·  chambre"}));
  // Room 3 was given no floor, capacity or status change: it shows "-", 1 and "Libre".
  EXPECT_EQ(textesCartes(e, "sousTitreCarte"),
            (QStringList{"Étage 2 · Cap. 4 · Maintenance", "Étage - · Cap. 1 · Libre"}));
  const QList<QLabel*> pastilles = e->findChildren<QLabel*>("pastilleStatut");
  ASSERT_EQ(pastilles.size(), 2);
  EXPECT_EQ(pastilles.first()->property("couleurStatut").toString(), "#757575");
  capturer("chambres_cartes");

  nav->resize(820, 700);
  epuiserEvenements();
  EXPECT_TRUE(e->enTable());
  auto* table = enfant<QTableWidget>(e, "tableChambres");
  // Row 1 is room 3 and column 2 its floor, with the same dash as on the card.
  EXPECT_EQ(table->item(1, 2)->text(), "-");
  // The status cell holds a widget with its own label, so it is reached through cellWidget and not
  // through item.
  EXPECT_EQ(table->cellWidget(0, 4)->findChild<QLabel*>("puceStatut")->text(), "Maintenance");
  capturer("chambres_table");
}

TEST_F(HotelEcrans, FeuilleDeChambreEtSuppression) {
  auto* e = montrer(new HotelChambresScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  cliquer(e, "boutonAjouter");
  QDialog* f = attendreDialogue("feuilleChambre");
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QLabel>(f, "titreFeuille")->text(), "Nouvelle chambre");
  EXPECT_EQ(enfant<QLineEdit>(f, "champCapacite")->text(), "1");
  // An empty number keeps the sheet, silently.
  saisir(f, "champNumero", "   ");
  cliquer(f, "boutonEnregistrer");
  epuiserEvenements();
  EXPECT_TRUE(f->isVisible());
  saisir(f, "champNumero", " 101 ");
  saisir(f, "champEtage", " 1 ");
  // A capacity that is not a number falls back to 1 and does not block the save, unlike the room
  // number.
  saisir(f, "champCapacite", "abc");
  enfant<QComboBox>(f, "choixType")->setCurrentText("bien");
  capturer("chambres_feuille", f);
  cliquer(f, "boutonEnregistrer");
  ASSERT_TRUE(attendreQue([&] { return e->chambres().size() == 1; }));
  // Read from the table and not from the screen, to check that the trimmed texts are what was
  // stored.
  const Row r = base().rawQuery("SELECT * FROM hotel_chambres").first();
  EXPECT_EQ(r.value("numero"), "101");
  EXPECT_EQ(r.value("etage"), "1");
  EXPECT_EQ(r.value("capacite").toInt(), 1);
  EXPECT_EQ(r.value("type"), "bien");

  // A second room "101" is refused on the field, the sheet kept open.
  cliquer(e, "boutonAjouter");
  f = attendreDialogue("feuilleChambre");
  ASSERT_TRUE(f);
  // The trailing space checks that the comparison with existing numbers is made after trimming;
  // "101 " would otherwise pass as a new room.
  saisir(f, "champNumero", "101 ");
  cliquer(f, "boutonEnregistrer");
  epuiserEvenements();
  EXPECT_TRUE(f->isVisible());
  ASSERT_TRUE(erreurChamp::etiquette(enfant<QLineEdit>(f, "champNumero")));
  EXPECT_EQ(erreurChamp::etiquette(enfant<QLineEdit>(f, "champNumero"))->text(),
            "Une chambre porte déjà ce numéro.");
  capturer("chambres_numero_double", f);
  f->reject();
  laisserPasserTempsReel(50);  // a save, were one made, would be written meanwhile
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_chambres").toInt(), 1);

  // Editing keeps the key; closing the sheet otherwise saves nothing.
  cliquer(e->findChildren<QWidget*>("carteChambre").first(), "boutonModifier");
  f = attendreDialogue("feuilleChambre");
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QLabel>(f, "titreFeuille")->text(), "Modifier la chambre");
  saisir(f, "champNumero", "102");
  f->reject();
  laisserPasserTempsReel(50);  // a save, were one made, would be written meanwhile
  EXPECT_EQ(valeur("SELECT numero FROM hotel_chambres").toString(), "101");

  cliquer(e->findChildren<QWidget*>("carteChambre").first(), "boutonSupprimer");
  QDialog* d = attendreDialogue("dialogueSupprimer");
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLabel>(d, "texte")->text(), "Supprimer « 101 » ?");
  cliquer(d, "boutonSupprimer");
  ASSERT_TRUE(attendreQue([&] { return e->chambres().isEmpty() && !e->enChargement(); }));
  // Deletion marks the row and keeps it: the screen no longer lists the room, but the table still
  // has it with status 1.
  EXPECT_EQ(valeur("SELECT status FROM hotel_chambres").toString(), "1");
}

TEST_F(HotelEcrans, ChaqueEcranMontreLEchecEtReessaie) {
  enLigne(true);
  // In force before either screen is built, so both meet it on their first load.
  comportement(503, "Service indisponible");
  auto* ch = montrer(new HotelChambresScreen);
  ASSERT_TRUE(attendreQue([&] { return !ch->enChargement(); }));
  auto* texte = enfant<QLabel>(ch, "texteErreurChargement");
  EXPECT_TRUE(texte->isVisibleTo(ch));
  EXPECT_EQ(texte->text(), "Erreur : HTTP 503");
  EXPECT_EQ(enfant<QPushButton>(ch, "boutonReessayer")->text(), "Réessayer");
  capturer("chambres_erreur");
  nav->back();

  auto* cfg = montrer(new HotelConfigScreen);
  ASSERT_TRUE(attendreQue([&] { return !cfg->enChargement(); }));
  EXPECT_TRUE(enfant<QLabel>(cfg, "texteErreurChargement")->isVisibleTo(cfg));

  // Back up: "Réessayer" loads.
  serveurEssai().effacerComportements();
  // The row gives the retry something to show: one rate in the list proves that a load really
  // succeeded, beyond the error text going away.
  deposer("hotel_tarifs", {{{"iu", "HTF1"}, {"libelle", "Suite"}, {"prix", 40}, {"devise", "USD"}}});
  cliquer(cfg, "boutonReessayer");
  ASSERT_TRUE(attendreQue([&] { return cfg->tarifs().size() == 1; }));
  EXPECT_FALSE(enfant<QLabel>(cfg, "texteErreurChargement")->isVisibleTo(cfg));
}

TEST_F(HotelEcrans, HeureDeCoupure) {
  const struct {
    const char* texte;
    // Hours and minutes are each brought back into range: "27:75" gives 23:59 and "-3:-1" gives
    // 00:00. A missing minute is 0, so "7" is 07:00, and text that cannot be read gives 10:00.
    QTime heure;
  } cas[] = {{"27:75", QTime(23, 59)}, {"x", QTime(10, 0)}, {"", QTime(10, 0)},
             {"9:30", QTime(9, 30)},   {"7", QTime(7, 0)},  {"-3:-1", QTime(0, 0)}};
  for (const auto& c : cas)
    EXPECT_EQ(HotelConfigScreen::heureInitiale(QString::fromLatin1(c.texte)), c.heure) << c.texte;

  auto* e = montrer(new HotelConfigScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  auto* zone = enfant(e, "zoneCoupure");
  EXPECT_FALSE(zone->isVisibleTo(e));
  enfant<QRadioButton>(e, "choixCoupure")->click();
  EXPECT_TRUE(zone->isVisibleTo(e));
  cliquer(e, "champHeureCoupure");
  QDialog* d = attendreDialogue("selecteurHeure");
  ASSERT_TRUE(d);
  // No cutoff has been saved yet, so the picker opens on the default of 10:00.
  EXPECT_EQ(enfant<QTimeEdit>(d, "heureChoisie")->time(), QTime(10, 0));
  enfant<QTimeEdit>(d, "heureChoisie")->setTime(QTime(7, 5));
  cliquer(d, "boutonOk");
  // The stored text has two digits on each side: 7 hours 5 becomes "07:05".
  ASSERT_TRUE(attendreQue([&] { return e->cutoff() == "07:05"; }));
  EXPECT_EQ(enfant<QPushButton>(e, "champHeureCoupure")->text(), "07:05");

  // Back to 24 hours: the field hides, its text is saved all the same; a second save updates the row.
  enfant<QRadioButton>(e, "choix24h")->click();
  EXPECT_FALSE(zone->isVisibleTo(e));
  cliquer(e, "boutonEnregistrerConfig");
  // The key is empty until the first save has been read back, so a filled iu shows that both the
  // write and the reload took place.
  ASSERT_TRUE(
      attendreQue([&] { return !e->config().value("iu").toString().isEmpty() && !e->enChargement(); }));
  EXPECT_EQ(Avis::dernier(), "Configuration enregistrée.");
  const QString iu = e->config().value("iu").toString();
  EXPECT_TRUE(iu.startsWith("HCFG"));
  // Time and mode are joined to be checked in one read; the cutoff survives although the 24-hour
  // mode is chosen.
  EXPECT_EQ(valeur("SELECT heure_cutoff || '/' || nuitee_type FROM hotel_config").toString(), "07:05/24h");
  // The one currency list of every form, EURO included.
  QStringList devises;
  for (int i = 0; i < enfant<QComboBox>(e, "choixDevise")->count(); ++i)
    devises << enfant<QComboBox>(e, "choixDevise")->itemText(i);
  EXPECT_EQ(devises, (QStringList{"FC", "USD", "EURO", "FCFA"}));
  enfant<QComboBox>(e, "choixDevise")->setCurrentText("USD");
  // Changing a combo box from code does not emit activated, which Qt keeps for a choice by the
  // user, so the signal is sent by hand. Index 1 is "USD" in the list above.
  Q_EMIT enfant<QComboBox>(e, "choixDevise")->activated(1);
  cliquer(e, "boutonEnregistrerConfig");
  ASSERT_TRUE(attendreQue([&] { return e->config().value("devise_defaut") == "USD"; }));
  // One row with the same key as before: the second save updated the configuration instead of
  // adding another.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_config").toInt(), 1);
  EXPECT_EQ(e->config().value("iu"), iu);
}

TEST_F(HotelEcrans, FeuilleDeTarif) {
  auto* e = montrer(new HotelConfigScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(enfant<QLabel>(e, "nombreTarifs")->text(), "0 tarif(s)");
  EXPECT_TRUE(enfant<QLabel>(e, "texteAucunTarif")->isVisibleTo(e));
  // The default currency picked but not saved yet is the new rate's.
  enfant<QComboBox>(e, "choixDevise")->setCurrentIndex(1);
  Q_EMIT enfant<QComboBox>(e, "choixDevise")->activated(1);

  // A rate's price is required and is a price: refused with its reason, nothing saved.
  const struct {
    const char* prix;
    const char* refus;
    // The amount expected in the table, read only for the cases where refus is null.
    double enregistre;
  } cas[] = {{"abc", "Prix : « abc » n'est pas un nombre.", 0},
             {"-60", "Prix : un montant ne peut pas être négatif.", 0},
             {"0,001", "Prix : deux décimales au plus.", 0},
             {"12,5", nullptr, 12.5},
             {"", "Prix : montant requis.", 0},
             {"1 500", nullptr, 1500}};
  // Counts the rates saved so far, not the turns of the loop: it stays at 0 through the three
  // refusals and "12,5", then is 1 for the empty price and "1 500".
  int n = 0;
  for (const auto& c : cas) {
    cliquer(e, "boutonTarif");
    QDialog* f = attendreDialogue("feuilleTarif");
    ASSERT_TRUE(f);
    // The reload after a save takes the saved default again.
    EXPECT_EQ(enfant<QComboBox>(f, "choixDeviseTarif")->currentText(), n == 0 ? "USD" : "FC");
    cliquer(f, "boutonEnregistrer");  // no label: the sheet stays
    epuiserEvenements();
    ASSERT_TRUE(f->isVisible());
    // The spaces around the label must be gone once stored, since the query below looks for "Tarif
    // 0" without them.
    saisir(f, "champLibelle", QStringLiteral(" Tarif %1 ").arg(n));
    saisir(f, "champPrix", QString::fromLatin1(c.prix));
    if (n == 1) capturer("config_feuille_tarif", f);
    cliquer(f, "boutonEnregistrer");
    // A refused price has nothing to wait for and passes at once; an accepted one waits for the
    // sheet to close.
    ASSERT_TRUE(attendreQue([&] { return c.refus || !f->isVisible(); })) << c.prix;
    epuiserEvenements();
    EXPECT_EQ(f->isVisible(), c.refus != nullptr) << c.prix;
    if (c.refus) {
      ASSERT_TRUE(erreurChamp::etiquette(enfant(f, "champPrix"))) << c.prix;
      EXPECT_EQ(erreurChamp::etiquette(enfant(f, "champPrix"))->text(), QString::fromUtf8(c.refus));
      // The refused sheet is still open and has to be closed by hand, or the next turn would find
      // two of them.
      f->reject();
      epuiserEvenements();
      continue;
    }
    // n is raised only at the end of the turn, so the list should already hold one rate more than
    // it says.
    ASSERT_TRUE(attendreQue([&] { return e->tarifs().size() == n + 1 && !e->enChargement(); }));
    // The comma is read as the decimal mark and the space as a thousands separator: "12,5" is
    // stored as 12.5 and "1 500" as 1500.
    EXPECT_DOUBLE_EQ(
        valeur("SELECT prix FROM hotel_tarifs WHERE libelle = ?", {QStringLiteral("Tarif %1").arg(n)})
            .toDouble(),
        c.enregistre);
    ++n;
  }
  EXPECT_EQ(valeur("SELECT group_concat(devise) FROM hotel_tarifs ORDER BY id").toString(), "USD,FC");
  EXPECT_EQ(enfant<QLabel>(e, "nombreTarifs")->text(), "2 tarif(s)");
  // A no-break space ties the amount to its currency, so an ordinary space in the expected text
  // would not match.
  EXPECT_EQ(e->findChildren<QLabel*>("sousTitreTarif").first()->text(),
            QString::fromUtf8("nuit(s) · 12,50\u00a0USD"));
  capturer("config_tarifs");
  // Editing shows the price as it is typed here, which the reader reads back.
  cliquer(e->findChildren<QWidget*>("carteTarif").first(), "boutonModifier");
  QDialog* edition = attendreDialogue("feuilleTarif");
  ASSERT_TRUE(edition);
  EXPECT_EQ(enfant<QLineEdit>(edition, "champPrix")->text(), "12,50");
  edition->reject();
  epuiserEvenements();

  cliquer(e->findChildren<QWidget*>("carteTarif").first(), "boutonSupprimer");
  QDialog* d = attendreDialogue("dialogueSupprimer");
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLabel>(d, "texte")->text(), "Supprimer le tarif « Tarif 0 » ?");
  cliquer(d, "boutonSupprimer");
  ASSERT_TRUE(attendreQue([&] { return e->tarifs().size() == 1 && !e->enChargement(); }));
}

TEST_F(HotelEcrans, EnregistrementRefuseMontreLErreurEtRecharge) {
  enLigne(true);
  auto* e = montrer(new HotelConfigScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  serveurEssai().setIntercepteur([](const RequeteHttp& q) -> std::optional<ReponseHttp> {
    // Requests for any other action return nullopt and get the server's usual answer, so the
    // screen can still load around the refused save.
    if (q.valeur("action") != "save_tarif") return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Tarif refusé"}});
  });
  cliquer(e, "boutonTarif");
  QDialog* f = attendreDialogue("feuilleTarif");
  ASSERT_TRUE(f);
  saisir(f, "champLibelle", "Suite");
  saisir(f, "champPrix", "40");
  // Forgets the requests of the first load, so that the count below begins with the save.
  serveurEssai().oublierRequetes();
  cliquer(f, "boutonEnregistrer");
  // The save itself, then the two requests of the reload that follows even a refusal; the second
  // in order is "get_config".
  ASSERT_TRUE(attendreQue([&] { return requetesHotel().size() == 3 && !e->enChargement(); }));
  EXPECT_EQ(Avis::dernier(), QString::fromUtf8("Erreur : Tarif refusé"));
  EXPECT_EQ(requetesHotel().at(1).valeur("action"), "get_config");
  // The refused rate must not linger in the list after the reload.
  EXPECT_TRUE(e->tarifs().isEmpty());
}

// A slow first answer that lands after a newer one is dropped.
TEST_F(HotelEcrans, SeuleLaReponseALaDerniereDemandeCompte) {
  enLigne(true);
  // The first answer is held until the newer one has been shown.
  struct Porte {
    ServeurEssai* serveur;
    // Atomic because the interceptor waits in its loop while the test goes on in its own thread
    // and opens the gate.
    std::atomic<bool> ouverte{false};
    std::atomic<int> vues{0};
  };
  // Shared with the interceptor, which keeps a copy, so the gate lives as long as the function
  // that reads it.
  const auto premiere = std::make_shared<Porte>();
  premiere->serveur = &serveurEssai();
  serveurEssai().setIntercepteur([premiere](const RequeteHttp& q) -> std::optional<ReponseHttp> {
    // The counter moves only for "get_chambres", since the left side is tested first. The first
    // such request finds 0 and is held; later ones find 1 or more and are answered normally.
    if (q.valeur("action") != "get_chambres" || premiere->vues.fetch_add(1) > 0) return std::nullopt;
    // The wait also ends when patienter returns false, so a gate that is never opened does not
    // have to hold the request for ever.
    while (!premiere->ouverte && premiere->serveur->http().patienter(5)) {
    }
    return ReponseHttp::json(QJsonObject{
        {"status", "success"}, {"data", QJsonArray{QJsonObject{{"iu", "V"}, {"numero", "ancienne"}}}}});
  });
  auto* e = montrer(new HotelChambresScreen);
  // The first request must be held before the second is sent, or the newer one could be the one
  // caught at the gate.
  ASSERT_TRUE(attendreQue([&] { return premiere->vues == 1; }));
  deposer("hotel_chambres", {{{"iu", "N"}, {"numero", "neuve"}}});
  // Started without being awaited, so that the test can watch both requests at once.
  lancerTache(e->_load(), QStringLiteral("essai"));
  // The newer load ends the loading state by itself, although the older one has not been answered.
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);  // the first still waits
  premiere->ouverte = true;
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  // Had the late answer been applied, the room would be "ancienne"; had it been added to the list,
  // there would be two.
  ASSERT_EQ(e->chambres().size(), 1);
  EXPECT_EQ(e->chambres().first().value("numero"), "neuve");
}
