/*
 * Drives the rental goods board end to end: card states, adding, editing and deleting goods,
 * renting, rent payment, overdue charges and closing. Each test opens the screen in a Navigateur
 * over a seeded local database, works its dialogs by object name, then checks the message shown,
 * the rows written or the requests the test server received. The screen lists what it last loaded,
 * so goods seeded after opening need _fetchTables before their card can be found. Much of the work
 * ends asynchronously, hence the waits on a condition before the checks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "secteurs/location/biens_location_screen.h"
#include "secteurs/location/raccordement_location.h"
#include "secteurs/transport/transfert_manuel.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace biensLocationScreenTest {

namespace {
// Saves a picture of the screen in the light and dark themes, and does nothing unless
// MERUVA_CAPTURES names a folder. The target is the widget asked for, else a visible dialog, else
// the navigator's window. Pass the widget when several dialogs are open, since the last one met in
// the window list would win. It ends on the light theme, the one SetUp applies.
void capturer(const QString& nom, QWidget* voulu = nullptr) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Deferred deletes are sent by hand because an ordinary pass over the event queue can leave
    // them pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    epuiserEvenements();
    // The target is looked up again for each theme, so no pointer is kept across the event
    // processing above.
    QWidget* cible = Navigateur::racine() ? Navigateur::racine()->window() : nullptr;
    for (QWidget* haut : QApplication::topLevelWidgets()) {
      if (!cible && qobject_cast<Navigateur*>(haut)) cible = haut;
      if (qobject_cast<QDialog*>(haut) && haut->isVisible()) cible = haut;
    }
    if (voulu) cible = voulu;
    if (cible) cible->grab().save(dossier + "/location_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
  }
  theme::appliquer(false);
}

// Finds a named child and records a failure when it is missing. A null dialog takes the same path,
// so the failure names the child instead of the lookup crashing. EXPECT does not stop the test,
// and the caller still receives null.
template <typename T>
T* dans(QDialog* d, const char* nom) {
  T* w = d ? d->findChild<T*>(QString::fromLatin1(nom)) : nullptr;
  EXPECT_NE(w, nullptr) << nom;
  return w;
}

// Counts every row, deleted ones included, since no status is filtered. The table name is joined
// into the SQL as it stands, so pass only a literal.
int compte(const char* table) {
  return DatabaseService::instance()
      .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
      .value(0)
      .value("n")
      .toInt();
}

// Reads the stored row, not the copy the screen holds. With no such name the result is an empty
// Row, whose values read as "" or 0.
Row bienEnBase(const QString& nom) {
  return DatabaseService::instance().rawQuery("SELECT * FROM biens WHERE nom = ?", {nom}).value(0);
}
}  // namespace

// Base of the board tests: firm M1, an Admin user, amounts in FC and five goods, four of them
// live. States and amounts due are judged against 10:00 on 10 March 2026, so moving the clock or a
// seeded end date changes expected values in several tests.
class BiensLocationEcran : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "id=7", "nom=Caissier", "email=caisse@exemple.cd", "role=Admin",
                       "devise=FC", "modifier_vente=non", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    theme::appliquer(false);
    // Hooks the sending of goods to the transfer code, which is what makes the requests counted by
    // envois() reach the test server.
    raccorderLocation(&transfertManuel::envoiBiens);
    auto& db = DatabaseService::instance();
    semis(db).insert("categories", {{"categorie", "Salles"}, {"idm", "M1"}});
    // One good per situation: Salle A is free, Studio is rented until the 12th, Poste 3 ended at
    // 07:30 today and is late, Villa is rented by the month, and Ancien has status "1", which
    // keeps it off the board.
    semer("Salle A", "Jour", 50, 16, "no");
    semer("Studio", "Jour", 30, 0, "Kabila", "2026-03-12");
    semer("Poste 3", "Heure", 2, 0, "Mutombo", "2026-03-10", "07:30");
    semer("Villa", "Mois", 300, 16, "Tshala", "2026-04-01");
    semer("Ancien", "Jour", 10, 0, "no", {}, {}, "1");
    // The studio's older rental had ended: the newest one holds.
    {
      const proprietaires::PorteeEssai essai;
      // These two rows join the one semer() wrote for Studio. With one each for Poste 3 and Villa,
      // clients starts at 5 rows, the number later tests compare with.
      db.insert("clients", {{"iutable", "BStudio"}, {"date_fin", "2026-03-01"}, {"heure_fin", "23:59"}});
      db.insert("clients", {{"iutable", "BStudio"}, {"date_fin", "2026-03-12"}, {"heure_fin", "23:59"}});
    }
    _nav = new Navigateur;
    Navigateur::setRacine(_nav);
    // A width of 1024 falls in the six-column range.
    _nav->resize(1024, 700);
    _nav->show();
  }
  void TearDown() override {
    // Dialogs close while the navigator and its screens still exist. The root is then cleared
    // before the delete, so that Navigateur::racine() is never left pointing at a destroyed
    // object.
    fermerDialogues();
    Navigateur::setRacine(nullptr);
    delete _nav;
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Inserts a good and, when it is rented with an end date, the matching clients row, tied to it
  // by iutable = iu = "B" + name. The client "no" means free and puts "no" in every date and time
  // column. A rental starts on 2026-03-09, at 05:30 if hourly, and ends at 23:59 unless a time is
  // given.
  void semer(const QString& nom, const QString& frequence, double prix, double tva, const QString& client,
             const QString& fin = {}, const QString& heureFin = {}, const QString& status = "0") {
    auto& db = DatabaseService::instance();
    const bool loue = client != "no";
    semis(db).insert("biens", {{"nom", nom},
                               {"idm", "M1"},
                               {"id_suc", "S1"},
                               {"categorie", "Salles"},
                               {"frequence", frequence},
                               {"prix", prix},
                               {"tva", tva},
                               {"devise", "FC"},
                               {"iu", "B" + nom},
                               {"client", client},
                               {"date_debut", loue ? "2026-03-09" : "no"},
                               {"heure_debut", loue && frequence == "Heure" ? "05:30" : "no"},
                               {"date_fin", loue ? fin : "no"},
                               {"heure_fin", loue ? (heureFin.isEmpty() ? "23:59" : heureFin) : "no"},
                               {"status", status}});
    // The text "no" is not empty, so a rental passed "no" as its end still gets a clients row.
    if (loue && !fin.isEmpty())
      semis(db).insert("clients", {{"iutable", "B" + nom},
                                   {"client", client},
                                   {"date_fin", fin},
                                   {"heure_fin", heureFin.isEmpty() ? "23:59" : heureFin}});
  }
  // Pushes a new screen and waits until it reports itself open, since its goods are not there as
  // soon as it is built. Calling it twice stacks a second board on the first.
  BiensLocationScreen* ouvrir() {
    auto* e = new BiensLocationScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->ouvert(); }));
    return e;
  }
  // Takes the good from the screen's loaded list, whatever the search shows, by exact name:
  // "Salle" does not match "Salle A". The Row is a copy, so it keeps its old values after a
  // reload. A missing name fails the test and gives an empty Row.
  Row affiche(BiensLocationScreen* e, const QString& nom) {
    for (const Row& b : e->biens())
      if (b.value("nom").toString() == nom) return b;
    ADD_FAILURE() << nom.toStdString() << " absent";
    return {};
  }
  // Requests received so far for the goods transfer, counted from the start of the test. Checks
  // therefore compare with a running total, not with the effect of one action.
  int envois() { return int(serveurEssai().requetesRecues("/meruva/mob/sync_biens.php").size()); }

  Navigateur* _nav = nullptr;
  EnregistreurSons _sons;
};

TEST_F(BiensLocationEcran, EtatsColonnesRechercheEtCompte) {
  BiensLocationScreen* e = ouvrir();
  // Five goods are seeded, but Ancien is deleted and left out.
  ASSERT_EQ(e->biens().size(), 4);
  EXPECT_EQ(e->findChild<QLabel*>("nombreBiens")->text(), QStringLiteral("4 bien·s"));
  using E = BiensLocationScreen::EtatCarte;
  EXPECT_EQ(e->etat(affiche(e, "Salle A")), E::Libre);
  EXPECT_EQ(e->etat(affiche(e, "Studio")), E::Loue);
  EXPECT_EQ(e->etat(affiche(e, "Poste 3")), E::EnRetard);
  EXPECT_EQ(e->etat(affiche(e, "Villa")), E::Loue);
  // A card's price carries its currency.
  const QAbstractItemModel* m = e->grille()->model();
  // The card is found by its name because the order of the cards is not what is checked. Villa
  // carries 16 % tax, yet its card shows the plain 300, with a decimal comma and a no-break space
  // before the currency.
  const QModelIndexList villa = m->match(m->index(0, 0), Qt::DisplayRole, "Villa", 1, Qt::MatchExactly);
  ASSERT_EQ(villa.size(), 1);
  EXPECT_EQ(villa[0].data(Qt::UserRole + 2).toString(), "300,00\u00a0FC / Mois");
  capturer("tableau");
  // The studio turns red once the clock passes midnight of its end day.
  horloge::fixer(QDateTime(QDate(2026, 3, 12), QTime(0, 0, 1)));
  // The stored end time is 23:59, but a daily good is late from the start of its end date. The
  // state is worked out from the clock at each call, so no reload is needed here.
  EXPECT_EQ(e->etat(affiche(e, "Studio")), E::EnRetard);
  horloge::fixer(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));

  // Both sides of each limit: eight columns from 1200 pixels, six from 800, three below.
  for (const auto& [largeur, colonnes] : {std::pair{1200, 8}, {1199, 6}, {800, 6}, {799, 3}}) {
    _nav->resize(largeur, 700);
    epuiserEvenements();
    EXPECT_EQ(e->colonnes(), colonnes) << largeur;
  }
  auto* recherche = e->findChild<QLineEdit*>("rechercheBiens");
  // Studio is found through its client Kabila, not its name, and case does not matter.
  QTest::keyClicks(recherche, "KAB");
  ASSERT_EQ(e->biensAffiches().size(), 1);
  EXPECT_EQ(e->biensAffiches().first().value("nom").toString(), "Studio");
  recherche->clear();
  EXPECT_EQ(e->biensAffiches().size(), 4);

  // Without the user's id the count stays at 0, the goods listed all the same.
  PreferencesStore::instance().setString("id", "");
  BiensLocationScreen* sansId = ouvrir();
  EXPECT_EQ(sansId->biens().size(), 4);
  EXPECT_EQ(sansId->findChild<QLabel*>("nombreBiens")->text(), QStringLiteral("0 bien·s"));
}

TEST_F(BiensLocationEcran, ChaqueChangementEnvoieLesBiens) {
  BiensLocationScreen* e = ouvrir();
  e->findChild<QToolButton*>("ajouterBien")->click();
  QDialog* d = attendreFenetre("ajouterBien");
  ASSERT_TRUE(d);
  dans<QLineEdit>(d, "nomBien")->setText("Salle B");
  // Only the frequency is left unchosen, so the refusal that follows can come from nothing else.
  dans<QComboBox>(d, "categorieBien")->setCurrentIndex(0);
  dans<QLineEdit>(d, "prixBien")->setText("25,5");
  // An empty frequency keeps the dialog open.
  dans<QPushButton>(d, "confirmerAjouterBien")->click();
  QDialog* info = attendreFenetre("informationBiens");
  ASSERT_TRUE(info);
  EXPECT_EQ(dans<QLabel>(info, "texteInformation")->text(), "Veuillez remplir tous les champs.");
  dans<QPushButton>(info, "okInformation")->click();
  dans<QComboBox>(d, "frequenceBien")->setCurrentIndex(1);
  // A price that is no amount: the same words, then the reason.
  dans<QLineEdit>(d, "prixBien")->setText("abc");
  dans<QPushButton>(d, "confirmerAjouterBien")->click();
  info = attendreFenetre("informationBiens");
  ASSERT_TRUE(info);
  EXPECT_EQ(dans<QLabel>(info, "texteInformation")->text(),
            "Veuillez remplir tous les champs. — Prix : « abc » n'est pas un nombre.");
  dans<QPushButton>(info, "okInformation")->click();
  // Neither refused form sent anything; only an attempt that passes the field checks reaches the
  // server.
  EXPECT_EQ(envois(), 0);
  dans<QLineEdit>(d, "prixBien")->setText("25,5");
  capturer("ajout");
  dans<QPushButton>(d, "confirmerAjouterBien")->click();
  // The send and the reload of the board end separately, so both are awaited. The price typed with
  // a comma, "25,5", is stored as 25.5.
  ASSERT_TRUE(attendreQue([&] { return envois() == 1 && e->biens().size() == 5; }));
  EXPECT_EQ(bienEnBase("Salle B").value("prix").toDouble(), 25.5);
  EXPECT_EQ(bienEnBase("Salle B").value("devise").toString(), "FC");  // the firm's, none set

  // A deleted good's name is refused, and the goods are sent all the same.
  e->_ouvrirAjout();
  d = attendreFenetre("ajouterBien");
  dans<QLineEdit>(d, "nomBien")->setText("Ancien");
  dans<QComboBox>(d, "categorieBien")->setCurrentIndex(0);
  dans<QLineEdit>(d, "prixBien")->setText("5");
  dans<QComboBox>(d, "frequenceBien")->setCurrentIndex(0);
  dans<QPushButton>(d, "confirmerAjouterBien")->click();
  info = attendreFenetre("informationBiens");
  ASSERT_TRUE(info);
  EXPECT_EQ(dans<QLabel>(info, "texteInformation")->text(), "\"Ancien\" existe déjà.");
  info->accept();
  ASSERT_TRUE(attendreQue([&] { return envois() == 2; }));
  // Five seeded goods and Salle B make 6: the refused name added no row, even though Ancien is not
  // visible on the board.
  EXPECT_EQ(compte("biens"), 6);

  // The flag is the direction of the swipe: true opens the edit form, false the delete question.
  e->_glisser(affiche(e, "Salle A"), true);
  d = attendreFenetre("modifierBien");
  ASSERT_TRUE(d);
  EXPECT_EQ(dans<QComboBox>(d, "frequenceBien")->currentText(), "Jour");
  // The price is filled in with two decimals, the tax rate as a bare number.
  EXPECT_EQ(dans<QLineEdit>(d, "prixBien")->text(), "50,00");
  EXPECT_EQ(dans<QLineEdit>(d, "tvaBien")->text(), "16");
  dans<QLineEdit>(d, "prixBien")->setText("55");
  capturer("modification");
  dans<QPushButton>(d, "enregistrerBien")->click();
  ASSERT_TRUE(attendreQue([&] { return envois() == 3; }));
  EXPECT_EQ(bienEnBase("Salle A").value("prix").toDouble(), 55);

  // A "User" delete is refused and the card stays.
  PreferencesStore::instance().setString("role", "User");
  e->_glisser(affiche(e, "Salle B"), false);
  d = attendreFenetre("supprimerBien");
  ASSERT_TRUE(d);
  capturer("suppression");
  dans<QPushButton>(d, "confirmerSupprimerBien")->click();
  info = attendreFenetre("informationBiens");
  ASSERT_TRUE(info);
  EXPECT_TRUE(dans<QLabel>(info, "texteInformation")->text().startsWith("Vous n'êtes pas autorisé"));
  info->accept();
  // The question is asked whatever the role; the refusal comes on confirming, and the five goods
  // stay.
  EXPECT_EQ(e->biens().size(), 5);
  PreferencesStore::instance().setString("role", "Admin");
  e->_glisser(affiche(e, "Salle B"), false);
  dans<QPushButton>(attendreFenetre("supprimerBien"), "confirmerSupprimerBien")->click();
  // The fourth send follows the add, the refused name and the edit. The refused delete sent
  // nothing.
  ASSERT_TRUE(attendreQue([&] { return envois() == 4 && e->biens().size() == 4; }));
  // The last request is read only once the screen is idle, so a send still under way cannot be
  // mistaken for it.
  EXPECT_TRUE(attendreQue([&] { return !e->occupe(); }));
  const auto corps = serveurEssai().requetesRecues("/meruva/mob/sync_biens.php").last().valeur("biens");
  // The deleted good is still part of what is sent; filtering deleted rows out of the payload
  // would break this.
  EXPECT_TRUE(corps.contains("Salle B"));
}

TEST_F(BiensLocationEcran, LocationDUnBienLibreJusquAuRecu) {
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirCarte(affiche(e, "Salle A"));
  QDialog* d = attendreFenetre("locationBien");
  ASSERT_TRUE(d);
  // The start defaults to the clock's date. A good rented by the day has no start time, so that
  // button does not exist at all.
  EXPECT_EQ(dans<QPushButton>(d, "dateDebutLocation")->text(), "2026-03-10");
  EXPECT_EQ(d->findChild<QPushButton*>("heureDebutLocation"), nullptr);
  dans<QLineEdit>(d, "nombreLocation")->setText("3");
  // 3 days at 50 make 150, the 16 % tax adds 24, so the total is 174. The amount received is
  // filled in with that total, as if paid in full.
  EXPECT_EQ(dans<QLabel>(d, "totauxLocation")->text(),
            QStringLiteral("Total : 174,00\u00a0FC\nTVA: 24,00\u00a0FC"));
  EXPECT_EQ(dans<QLineEdit>(d, "montantLocation")->text(), "174,00");
  dans<QLineEdit>(d, "clientLocation")->setText("Kasongo");
  capturer("location");
  // A failure at the sale line leaves nothing and says so.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_essai BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  dans<QLineEdit>(d, "telLocation")->setText("0991112233");
  dans<QPushButton>(d, "enregistrerLocation")->click();
  EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier().startsWith("Erreur : "); }))
      << BarreMessage::dernier().toStdString();
  EXPECT_TRUE(BarreMessage::dernier().contains("disque plein"));
  EXPECT_EQ(compte("clients"), 5);
  semis(DatabaseService::instance()).execute("DROP TRIGGER panne_essai");
  // A fraction of a day is refused before anything is written. The form stays open after both
  // failures and is used again below.
  dans<QLineEdit>(d, "nombreLocation")->setText("2.5");
  dans<QPushButton>(d, "enregistrerLocation")->click();
  EXPECT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == QStringLiteral("Erreur : Le nombre doit être un nombre entier");
  })) << BarreMessage::dernier().toStdString();
  EXPECT_EQ(compte("clients"), 5);

  dans<QLineEdit>(d, "nombreLocation")->setText("3");
  dans<QPushButton>(d, "enregistrerLocation")->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImprimerScreen"; }));
  // One sound for three attempts: the two that failed played nothing.
  EXPECT_EQ(_sons.sons(), QStringList{"livechat"});
  // A rental paid in full writes its sale at once, unlike the part payment tested further down.
  EXPECT_EQ(compte("ventes"), 1);
  EXPECT_EQ(bienEnBase("Salle A").value("client").toString(), "Kasongo");
  // Three days from 10 March.
  EXPECT_EQ(PreferencesStore::instance().texte("expirationdate"), "2026-03-13");

  // An hourly good starts now, unless another time is picked.
  _nav->back();
  // Seeded after the board was opened, hence the reload before its card is looked up.
  semer("Poste 4", "Heure", 2, 0, "no");
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() == e; }));
  attendre(e->_fetchTables());
  e->_ouvrirCarte(affiche(e, "Poste 4"));
  d = attendreFenetre("locationBien");
  auto* heure = dans<QPushButton>(d, "heureDebutLocation");
  EXPECT_EQ(heure->text(), "10:00");
  heure->click();
  QDialog* h = attendreFenetre("selecteurHeureLocation");
  ASSERT_TRUE(h);
  dans<QTimeEdit>(h, "selecteurHeureLocation_champ")->setTime(QTime(22, 30));
  // The form and the time picker are both open, so the picker is named as the one to capture.
  capturer("heure", h);
  dans<QPushButton>(h, "selecteurHeureLocation_ok")->click();
  ASSERT_TRUE(attendreQue([&] { return heure->text() == "22:30"; }));
}

// No count yet: the good is marked rented from its start date, said, and the form closes.
TEST_F(BiensLocationEcran, LocationSansNombreFermeLeFormulaire) {
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirCarte(affiche(e, "Salle A"));
  QDialog* d = attendreFenetre("locationBien");
  ASSERT_TRUE(d);
  // Closing may hide the dialog or destroy it. The guarded pointer turns null in the second case,
  // where reading d would touch freed memory.
  QPointer<QDialog> garde(d);
  dans<QLineEdit>(d, "clientLocation")->setText("Kasongo");
  dans<QLineEdit>(d, "telLocation")->setText("0991112233");
  // Zero is accepted here, where 2.5 is refused: it stands for a length not known yet.
  dans<QLineEdit>(d, "nombreLocation")->setText("0");
  dans<QPushButton>(d, "enregistrerLocation")->click();
  EXPECT_TRUE(attendreQue(
      [] { return BarreMessage::dernier() == QStringLiteral("Enregistrement effectué avec succès."); }));
  EXPECT_TRUE(attendreQue([&] { return !garde || !garde->isVisible(); }));
  EXPECT_EQ(bienEnBase("Salle A").value("client").toString(), "Kasongo");
}

// Salle A for 3 days, 174 FC, 100 received: closing it says the 74 FC it still owes, before and
// after, and leaves them on the client's credit.
TEST_F(BiensLocationEcran, LaClotureDUneLocationPayeeEnPartieDitLeReste) {
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirCarte(affiche(e, "Salle A"));
  QDialog* d = attendreFenetre("locationBien");
  ASSERT_TRUE(d);
  dans<QLineEdit>(d, "clientLocation")->setText("Kasongo");
  dans<QLineEdit>(d, "telLocation")->setText("0991112233");
  dans<QLineEdit>(d, "nombreLocation")->setText("3");
  // Replaces the 174 filled in by the form with a part payment.
  dans<QLineEdit>(d, "montantLocation")->setText("100");
  dans<QPushButton>(d, "enregistrerLocation")->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImprimerScreen"; }));
  _nav->back();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() == e; }));
  // The rental was written while the receipt was showing, so the board is reloaded; with the old
  // row the card would open the rental form again.
  attendre(e->_fetchTables());
  e->_ouvrirCarte(affiche(e, "Salle A"));
  d = attendreFenetre("bienLoue");
  ASSERT_TRUE(d);
  auto* reste = dans<QLabel>(d, "resteLocation");
  ASSERT_TRUE(reste);
  // 174 less the 100 received.
  EXPECT_EQ(reste->text(), QStringLiteral("Reste à payer : 74,00\u00a0FC (laissé au crédit du client)"));
  capturer("bien_loue_reste");
  dans<QPushButton>(d, "cloturerBienLoue")->click();
  EXPECT_EQ(BarreMessage::dernier(),
            QStringLiteral("Clôturé avec succès ! Reste dû au crédit du client : 74,00\u00a0FC."));
  ASSERT_TRUE(
      attendreQue([&] { return e->etat(affiche(e, "Salle A")) == BiensLocationScreen::EtatCarte::Libre; }));
  const Row c =
      DatabaseService::instance()
          .rawQuery("SELECT montant, montant_paye, montant_restant FROM clients WHERE client = 'Kasongo'")
          .value(0);
  // Closing frees the good but does not settle the debt: the client's row keeps 174 as the amount
  // and 74 as what remains.
  EXPECT_DOUBLE_EQ(c.value("montant").toDouble(), 174);
  EXPECT_DOUBLE_EQ(c.value("montant_restant").toDouble(), 74);
  // A part payment writes no sale. What was received is found as a single row in journaliers.
  EXPECT_EQ(compte("ventes"), 0);
  EXPECT_EQ(compte("journaliers"), 1);
}

// An apartment rented from today for two months at 200 FC, 200 received: the rent sheet opens on
// March, which the rental paid, and refuses it; it says the 200 FC April still owes before "Libérer".
TEST_F(BiensLocationEcran, LeMoisPayeAvecLaLocationNEstPasRepayeSurLaFeuille) {
  semer("Appart", "Mois", 200, 0, "no");
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirCarte(affiche(e, "Appart"));
  QDialog* d = attendreFenetre("locationBien");
  ASSERT_TRUE(d);
  dans<QLineEdit>(d, "clientLocation")->setText("Kasongo");
  dans<QLineEdit>(d, "telLocation")->setText("0991112233");
  dans<QLineEdit>(d, "nombreLocation")->setText("2");
  // Two months at 200 make 400, and half is received, which covers the first month only.
  dans<QLineEdit>(d, "montantLocation")->setText("200");
  dans<QPushButton>(d, "enregistrerLocation")->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImprimerScreen"; }));
  _nav->back();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() == e; }));
  attendre(e->_fetchTables());
  e->_ouvrirCarte(affiche(e, "Appart"));
  d = attendreFenetre("paiementLoyer");
  ASSERT_TRUE(d);
  // The sheet opens on the month of the clock, 10 March.
  EXPECT_EQ(dans<QComboBox>(d, "moisLoyer")->currentText(), "Mars");
  auto* reste = dans<QLabel>(d, "resteLocation");
  ASSERT_TRUE(reste);
  EXPECT_EQ(reste->text(), QStringLiteral("Reste à payer : 200,00\u00a0FC (laissé au crédit du client)"));
  dans<QPushButton>(d, "enregistrerLoyer")->click();
  EXPECT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == QStringLiteral("Un paiement existe déjà pour ce mois et cette année.");
  })) << BarreMessage::dernier().toStdString();
  // The refused payment wrote no sale, and the rental, paid in part, had written none either.
  EXPECT_EQ(compte("ventes"), 0);
  // The rental opened one row per month and filled them in order: 200 on March, nothing on April.
  // The ".0" is how SQLite prints a real number as text.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT group_concat(mois || ':' || paye, ' ') AS m FROM paiementloyer "
                          "WHERE idbien = 'BAppart' AND status = '0'")
                .value(0)
                .value("m")
                .toString(),
            "Mars:200.0 Avril:0.0");
}

TEST_F(BiensLocationEcran, BienLoueClotureSansFrais) {
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirCarte(affiche(e, "Studio"));
  QDialog* d = attendreFenetre("bienLoue");
  ASSERT_TRUE(d);
  // The details show the end date but no times, because the good is rented by the day.
  EXPECT_EQ(dans<QLabel>(d, "detailsBienLoue")->text(),
            QStringLiteral("Nom : Studio\nPrix : 30,00\u00a0FC / Jour\nClient : Kabila\nDébut : 2026-03-09 "
                           "\nfin : 2026-03-12 "));
  capturer("bien_loue");
  {
    // Still running, with no end yet: no "fin : no".
    semer("Salle", "Jour", 30, 0, "Mbuyi", "no");
    attendre(e->_fetchTables());
    e->_ouvrirCarte(affiche(e, "Salle"));
    QDialog* ouvert = nullptr;
    // Two windows now bear the name bienLoue, so the search by name must skip the first, d, which
    // stays open for the closing below.
    ASSERT_TRUE(attendreQue([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "bienLoue" && w->isVisible() && w != d) ouvert = static_cast<QDialog*>(w);
      return ouvert != nullptr;
    }));
    EXPECT_EQ(
        dans<QLabel>(ouvert, "detailsBienLoue")->text(),
        QStringLiteral("Nom : Salle\nPrix : 30,00\u00a0FC / Jour\nClient : Mbuyi\nDébut : 2026-03-09 "));
    ouvert->reject();
    epuiserEvenements();
  }
  // Closes Studio from the dialog opened before the board was reloaded.
  dans<QPushButton>(d, "cloturerBienLoue")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Clôturé avec succès !");
  ASSERT_TRUE(
      attendreQue([&] { return e->etat(affiche(e, "Studio")) == BiensLocationScreen::EtatCarte::Libre; }));
  // Closing a rental that is neither late nor owing charges nothing, so no sale is written.
  EXPECT_EQ(compte("ventes"), 0);
}

TEST_F(BiensLocationEcran, LoyerDuMoisChoisiJusquAuRecu) {
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirCarte(affiche(e, "Villa"));
  QDialog* d = attendreFenetre("paiementLoyer");
  ASSERT_TRUE(d);
  EXPECT_EQ(dans<QComboBox>(d, "moisLoyer")->currentText(), "Mars");
  EXPECT_EQ(dans<QComboBox>(d, "anneeLoyer")->currentText(), "2026");
  // The rent is offered without tax. The 348 typed below is 300 plus 16 %, or 48.
  EXPECT_EQ(dans<QLineEdit>(d, "montantLoyer")->text(), "300,00");
  dans<QComboBox>(d, "moisLoyer")->setCurrentText("Avril");
  // The choice is held by the screen, not by the dialog, so it outlives the sheet and shows again
  // when it is reopened.
  EXPECT_EQ(e->moisChoisi(), "Avril");
  capturer("loyer");
  dans<QLineEdit>(d, "montantLoyer")->setText("abc");
  dans<QPushButton>(d, "enregistrerLoyer")->click();
  // A bad amount names its field and the text typed, and the sheet stays open for another try.
  EXPECT_EQ(BarreMessage::dernier(), "Montant : « abc » n'est pas un nombre.");
  dans<QLineEdit>(d, "montantLoyer")->setText("348");
  // A sound that fails to play says so and still opens the receipt.
  _sons.refuser("Son illisible : clic");
  dans<QPushButton>(d, "enregistrerLoyer")->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImprimerScreen"; }));
  // The sound's failure goes to Avis, not to the message bar, and the payment is kept.
  EXPECT_EQ(Avis::dernier(), "Erreur son : Son illisible : clic");
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT mois FROM paiementloyer").value(0).value("mois"),
            "Avril");

  // The board keeps the month chosen; the same month of the same good is refused.
  _nav->back();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() == e; }));
  e->_ouvrirCarte(affiche(e, "Villa"));
  d = attendreFenetre("paiementLoyer");
  EXPECT_EQ(dans<QComboBox>(d, "moisLoyer")->currentText(), "Avril");
  dans<QPushButton>(d, "enregistrerLoyer")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Un paiement existe déjà pour ce mois et cette année.");
  // A refused payment does not stop the same sheet from freeing the good.
  dans<QPushButton>(d, "libererLoyer")->click();
  ASSERT_TRUE(
      attendreQue([&] { return e->etat(affiche(e, "Villa")) == BiensLocationScreen::EtatCarte::Libre; }));
  // Freeing the good leaves the month already paid in place, and the refused attempt added none.
  EXPECT_EQ(compte("paiementloyer"), 1);
}

TEST_F(BiensLocationEcran, RetardEnLectureSeuleRegleEtLibere) {
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirCarte(affiche(e, "Poste 3"));
  QDialog* d = attendreFenetre("retardBien");
  ASSERT_TRUE(d);
  EXPECT_EQ(dans<QLabel>(d, "titreDialogue")->text(), "Mutombo - Poste 3");
  // The rental ended at 07:30 and it is 10:00. Of the 2 h 30 elapsed only whole hours count, so 2
  // hours at 2 FC make 4,00.
  EXPECT_EQ(dans<QLabel>(d, "texteRetard")->text(), "Montant dû pour 2 heure(s) écoulé(e)(s) de retard :");
  auto* montant = dans<QLineEdit>(d, "montantRetard");
  // The amount can be edited only when modifier_vente is "oui"; SetUp sets "non".
  EXPECT_TRUE(montant->isReadOnly());
  EXPECT_EQ(montant->text(), "4,00");
  capturer("retard");
  dans<QPushButton>(d, "enregistrerRetard")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Clôturé avec succès !");
  ASSERT_TRUE(
      attendreQue([&] { return e->etat(affiche(e, "Poste 3")) == BiensLocationScreen::EtatCarte::Libre; }));
  // The charge is stored as a sale of 2 hours at 2 each, 4 in total.
  const Row v = DatabaseService::instance().rawQuery("SELECT * FROM ventes").value(0);
  EXPECT_EQ(v.value("qte").toDouble(), 2);
  EXPECT_EQ(v.value("pv").toDouble(), 2);
  EXPECT_EQ(v.value("tot_pv").toDouble(), 4);
  EXPECT_EQ(_sons.sons(), QStringList{"livechat"});
  // No receipt for an overdue charge: the board stays.
  EXPECT_EQ(_nav->courant(), e);

  // Changed while the board is already open, and still obeyed by the next dialog.
  PreferencesStore::instance().setString("modifier_vente", "oui");
  // Ended at 06:00, so four hours late, which would come to 8 FC.
  semer("Poste 5", "Heure", 2, 0, "Ilunga", "2026-03-10", "06:00");
  attendre(e->_fetchTables());
  e->_ouvrirCarte(affiche(e, "Poste 5"));
  d = attendreFenetre("retardBien");
  montant = dans<QLineEdit>(d, "montantRetard");
  EXPECT_FALSE(montant->isReadOnly());
  montant->clear();
  dans<QPushButton>(d, "enregistrerRetard")->click();
  ASSERT_TRUE(
      attendreQue([&] { return e->etat(affiche(e, "Poste 5")) == BiensLocationScreen::EtatCarte::Libre; }));
  // An emptied amount waives the charge: the good is freed and the only sale is still that of
  // Poste 3.
  EXPECT_EQ(compte("ventes"), 1);
}

TEST_F(BiensLocationEcran, UnePanneDuLoyerOuDuRetardNeLaisseRienEtSeVoit) {
  // Each case names the good, the dialog its card opens, the button that writes, the statement
  // made to fail, the start of the expected message and whether the dialog stays open after the
  // failure.
  struct Cas {
    const char* bien;
    const char* dialogue;
    const char* bouton;
    const char* declencheur;
    const char* prefixe;
    bool resteOuvert;
  } const cas[] = {
      {"Villa", "paiementLoyer", "enregistrerLoyer", "BEFORE INSERT ON paiementloyer",
       "Erreur lors de l'insertion : ", true},
      {"Poste 3", "retardBien", "enregistrerRetard", "BEFORE UPDATE ON biens", "Erreur : ", false},
  };
  BiensLocationScreen* e = ouvrir();
  for (const Cas& c : cas) {
    // The trigger has the same name in each case, so it must be dropped before the next turn.
    semis(DatabaseService::instance())
        .execute(QStringLiteral("CREATE TRIGGER panne_essai ") + c.declencheur +
                 " BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    e->_ouvrirCarte(affiche(e, c.bien));
    QDialog* d = attendreFenetre(c.dialogue);
    ASSERT_TRUE(d) << c.dialogue;
    dans<QPushButton>(d, c.bouton)->click();
    // The rent asks the server first: its message comes once the write is tried.
    EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier().contains("disque plein"); }));
    const QString m = BarreMessage::dernier();
    EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.prefixe))) << m.toStdString();
    epuiserEvenements();
    EXPECT_EQ(fenetreOuverte(c.dialogue) != nullptr, c.resteOuvert) << c.dialogue;
    // The rent sheet survives its failure and has to be closed by hand; the overdue dialog is
    // already gone.
    if (auto* ouvert = fenetreOuverte(c.dialogue)) ouvert->reject();
    semis(DatabaseService::instance()).execute("DROP TRIGGER panne_essai");
    // For the overdue charge it is the update of biens that fails, so a sale left in ventes would
    // mean the two writes were no longer undone together.
    EXPECT_EQ(compte("ventes") + compte("paiementloyer"), 0) << c.dialogue;
    // The good must still be rented: a client of "no" would mean it had been freed without its
    // payment.
    EXPECT_NE(bienEnBase(c.bien).value("client").toString(), "no") << c.dialogue;
  }
}

// A deleted category is offered by neither form; a good already in it keeps it in its own form and
// in the search. A row kept from before statuses counts as live; another firm's is not offered.
TEST_F(BiensLocationEcran, UneCategorieSupprimeeNEstPlusProposee) {
  auto& db = DatabaseService::instance();
  // One row for each reason to hide or show a category: Entrepôts is deleted, Bureaux has no
  // status, Garages belongs to firm M2.
  db.rawQuery(
      "INSERT INTO categories (categorie, idm, status) VALUES ('Entrepôts', 'M1', '1'), "
      "('Bureaux', 'M1', NULL), ('Garages', 'M2', '0')");
  db.rawQuery("UPDATE biens SET categorie = 'Entrepôts' WHERE nom = 'Studio'");
  // Reads the choices in the order shown, so the comparisons below check the order too. A missing
  // list gives an empty result besides the failure from dans().
  const auto offertes = [](QDialog* d) {
    QStringList t;
    auto* c = dans<QComboBox>(d, "categorieBien");
    for (int i = 0; c && i < c->count(); ++i) t << c->itemText(i);
    return t;
  };
  BiensLocationScreen* e = ouvrir();
  e->_ouvrirAjout();
  QDialog* d = attendreFenetre("ajouterBien");
  ASSERT_TRUE(d);
  EXPECT_EQ(offertes(d), (QStringList{"Salles", "Bureaux"}));
  d->reject();

  e->_glisser(affiche(e, "Salle A"), true);
  d = attendreFenetre("modifierBien");
  ASSERT_TRUE(d);
  EXPECT_EQ(offertes(d), (QStringList{"Salles", "Bureaux"}));
  d->reject();
  epuiserEvenements();

  e->_glisser(affiche(e, "Studio"), true);
  d = attendreFenetre("modifierBien");
  ASSERT_TRUE(d);
  // The good's own category is added after the live ones. Without it the form could not show
  // Entrepôts, and saving a new price would change or lose the category.
  EXPECT_EQ(offertes(d), (QStringList{"Salles", "Bureaux", "Entrepôts"}));
  EXPECT_EQ(dans<QComboBox>(d, "categorieBien")->currentText(), "Entrepôts");
  dans<QLineEdit>(d, "prixBien")->setText("35");
  dans<QPushButton>(d, "enregistrerBien")->click();
  // Waits for the write itself; the category is then read from the same stored row.
  ASSERT_TRUE(attendreQue([&] { return bienEnBase("Studio").value("prix").toDouble() == 35; }));
  EXPECT_EQ(bienEnBase("Studio").value("categorie").toString(), "Entrepôts");
  // The edit must have finished sending before the search, so that a late reload does not get in
  // its way.
  ASSERT_TRUE(attendreQue([&] { return envois() == 1 && !e->occupe(); }));

  // The search covers the category too, even a deleted one, and ignores case.
  QTest::keyClicks(e->findChild<QLineEdit*>("rechercheBiens"), "ENTREP");
  ASSERT_EQ(e->biensAffiches().size(), 1);
  EXPECT_EQ(e->biensAffiches().first().value("nom").toString(), "Studio");
}

TEST_F(BiensLocationEcran, GlissementMenuEtRetour) {
  BiensLocationScreen* e = ouvrir();
  QListView* g = e->grille();
  // Mouse events go to the viewport, which is where a list view receives them and whose
  // coordinates visualRect uses.
  const QPoint centre = g->visualRect(g->model()->index(0, 0)).center();
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseMove(g->viewport(), centre + QPoint(60, 0));
  // Released 60 pixels to the right: the gesture counts as a swipe, not a tap, and opens the edit
  // form. The same distance to the left asks about deletion.
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, centre + QPoint(60, 0));
  QDialog* d = attendreFenetre("modifierBien");
  ASSERT_TRUE(d);
  // Compared with the card under the mouse, so a swipe that picked another row would be noticed.
  EXPECT_EQ(dans<QLineEdit>(d, "nomBien")->text(), g->model()->index(0, 0).data().toString());
  d->reject();
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseMove(g->viewport(), centre - QPoint(60, 0));
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, centre - QPoint(60, 0));
  d = attendreFenetre("supprimerBien");
  ASSERT_TRUE(d);
  d->reject();
  // A tap opens the card's dialog.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre);
  // The rental form opens only for a free good, so the first card has to be Salle A, the only free
  // one seeded.
  EXPECT_TRUE(attendreFenetre("locationBien") != nullptr);
  fenetreOuverte("locationBien")->reject();

  const QList<QAction*> actions = e->menu()->actions();
  ASSERT_EQ(actions.size(), 3);
  // Import and export lead to the same page. Going back after each one brings the board forward
  // for the next action.
  for (const auto& [rang, page] :
       {std::pair{0, "SyncStatsScreen"}, {1, "SyncStatsScreen"}, {2, "VentesScreen"}}) {
    actions[rang]->trigger();
    EXPECT_EQ(_nav->courant()->objectName(), page) << rang;
    _nav->back();
  }
  EXPECT_EQ(actions[0]->text(), "Importer les Biens");
  EXPECT_EQ(actions[1]->text(), "Exporter les Biens");
  e->findChild<QToolButton*>("retourBiens")->click();
  // The test pushed nothing under this screen, yet its back button ends on the dashboard.
  EXPECT_EQ(_nav->courant()->objectName(), "Dashboard");
}

}  // namespace biensLocationScreenTest
