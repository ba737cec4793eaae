/*
 * Exercises the tenants list, the editor sheet, the tenant's file and the receipts as a user
 * would, by filling fields and clicking buttons found by object name, then reads the result on
 * screen and in the database. Screens load asynchronously and dialogs are opened by tasks that are
 * started without being awaited, so each step waits for a condition before checking. With the
 * clock on 7 March 2025, a lease begun in January owes three months. Printers, sharing and the
 * file's actions are settings that outlive a screen, so the tests that change them put them back.
 */
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/chemins.h"
#include "core/montants.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "impression/document_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "locataires_fixture.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_locataires_screen.h"
#include "secteurs/hotel/raccordement_hotel.h"
#include "secteurs/hotel/recus_locataires.h"
#include "support/page_pdf.h"
#include "support/partages_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/partage.h"

namespace testHotelLocatairesEcrans {

namespace {
// Reads the label of that name under w. A null parent or an absent label gives a marker instead of
// a crash, which also lets a test assert that a label is not there.
QString texte(QWidget* w, const QString& nom) {
  auto* l = w ? w->findChild<QLabel*>(nom) : nullptr;
  return l ? l->text() : QStringLiteral("<absent>");
}
}  // namespace

// The tenants list, its editor and the tenant's file over the local database (the clock on 7 March 2025).
class HotelLocatairesEcrans : public EcransLocataires {
 protected:
  // Creates the tenant through the service, so the deposit is recorded as a real movement, and
  // returns the new iu. A room id of 0 means no room.
  QString locataire(const QString& nom, double loyer, const QString& debut, const QVariant& idChambre = 0,
                    const QString& bien = {}, double garantie = 0) {
    HotelService s;
    return attendre(s.saveLocataire({{"nom", nom},
                                     {"loyer_mensuel", loyer},
                                     {"date_debut_bail", debut},
                                     {"id_chambre", idChambre},
                                     {"bien", bien},
                                     {"devise", "USD"}},
                                    garantie));
  }
  // Tenants refer to a room by this numeric id, while the editor's room list works with the room's
  // iu.
  qint64 idChambre(const QString& numero) {
    return valeur("SELECT id FROM hotel_chambres WHERE numero = ?", {numero}).toLongLong();
  }
  // The caller chooses the id because a room points to its default rate by that number. Leaving
  // type empty gives a rate that names no room type.
  void tarif(qint64 id, const QString& mode, double prix, const QString& devise, const QString& type = {}) {
    semis().insert("hotel_tarifs", {{"id", id},
                                    {"iu", "HTF" + QString::number(id)},
                                    {"libelle", "T" + QString::number(id)},
                                    {"mode", mode},
                                    {"prix", prix},
                                    {"devise", devise},
                                    {"type_chambre", type},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"}});
  }
  // The screen starts reading as it is shown, so its rows are usable only once enChargement() is
  // false.
  HotelLocatairesScreen* liste() {
    auto* e = montrer(new HotelLocatairesScreen);
    attendreQue([e] { return !e->enChargement(); });
    return e;
  }
  // The task is launched, not awaited, because the sheet still has to be filled in while it runs.
  // An empty row opens the sheet for a new tenant.
  QDialog* editeur(HotelLocatairesScreen* e, Row l = {}) {
    lancerTache(e->_editer(l), "test");
    return attendreDialogue("feuilleLocataire");
  }
};

TEST_F(HotelLocatairesEcrans, ListeCartesTableEtMenu) {
  HotelLocatairesScreen* vide = liste();
  // With no tenant there is nothing to report, so the button is disabled; it is enabled again
  // below once two exist.
  EXPECT_FALSE(enfant<QToolButton>(vide, "boutonRapportSituation")->isEnabled());
  EXPECT_EQ(texte(vide, "texteVide"), "Aucun locataire. Touchez « Ajouter ».");
  nav->back();

  // Three months owed from January; the other paid up to March.
  const QString trois = locataire("Amani", 100, "2025-01-01", 0, "Studio 3", 50);
  // This lease starts in March and March is paid just below, so nothing is owed, against January,
  // February and March for the other.
  const QString aJour = locataire("Bisimwa", 80, "2025-03-01");
  HotelService s;
  attendre(s.ajouterTrancheLoyer("Bisimwa", "", "USD", aJour, "Cash", 0, 80, 80, "", "2025-03"));
  HotelLocatairesScreen* e = liste();
  EXPECT_TRUE(enfant<QToolButton>(e, "boutonRapportSituation")->isEnabled());
  EXPECT_EQ(e->impayes().value(trois), 3);
  EXPECT_EQ(e->impayes().value(aJour), 0);
  EXPECT_EQ(montants::centimes(e->soldes().value(trois)), 5000);

  // 819 and 820 are the two sides of the width at which cards give way to the table. The events
  // are drained so that the resize has taken effect before the layout is read.
  nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_FALSE(e->enTable());
  const QList<QLabel*> sous = e->findChildren<QLabel*>("sousTitreCarte");
  ASSERT_EQ(sous.size(), 2);
  EXPECT_EQ(sous[0]->text(),
            "Studio 3 · Loyer 100,00\u00a0USD\nGarantie : 50,00\u00a0USD  ·  ⚠ 3 mois impayé(s)");
  // A tenant without property text shows a dash, and the warning is left out when no month is
  // owed.
  EXPECT_EQ(sous[1]->text(), "- · Loyer 80,00\u00a0USD\nGarantie : 0,00\u00a0USD");
  capturer("locataires_cartes");
  nav->resize(820, 700);
  epuiserEvenements();
  EXPECT_TRUE(e->enTable());
  auto* t = enfant<QTableWidget>(e, "tableLocataires");
  // Column 4 holds the number of unpaid months, in bold only when it is above 0.
  EXPECT_EQ(t->item(0, 4)->text(), "3");
  EXPECT_TRUE(t->item(0, 4)->font().bold());
  EXPECT_EQ(t->item(1, 4)->text(), "0");
  EXPECT_FALSE(t->item(1, 4)->font().bold());
  EXPECT_EQ(t->item(1, 1)->text(), "-");
  capturer("locataires_table");

  // "Supprimer" for an Admin in any case only.
  for (const auto& [role, voit] :
       QList<QPair<QString, bool>>{{"ADMIN", true}, {"admin", true}, {"User", false}}) {
    pref("role", role);
    // The screen is reloaded after each change of role, before its menu is opened.
    attendre(e->_load());
    lancerTache(e->_menuLocataire(e->locataires().first()), "test");
    QDialog* m = attendreDialogue("menuLocataire");
    ASSERT_TRUE(m);
    EXPECT_EQ(enfant<QPushButton>(m, "menuSupprimer") != nullptr, voit) << role.toStdString();
    // Closes the menu so that its task can end before the next role is tried.
    m->reject();
    epuiserEvenements();
  }
}

// A large register: the table's buttons for the rows in view, the last row's, once scrolled to, opening
// its own tenant; then the cards, a page at a time as the list scrolls.
TEST_F(HotelLocatairesEcrans, GrandRegistreCartesParPageEtBoutonsDesLignesEnVue) {
  // 45 tenants fill more than two pages of 20 cards and more rows than the window can show.
  const int n = 45;
  // Inserted directly, without the service. Numbers padded to two digits keep order by name the
  // same as numeric order, so the last row is Locataire 44.
  for (int i = 0; i < n; ++i)
    semis().insert("hotel_locataires",
                   {{"iu", QStringLiteral("HLCP%1").arg(i, 2, 10, QLatin1Char('0'))},
                    {"nom", QStringLiteral("Locataire %1").arg(i, 2, 10, QLatin1Char('0'))},
                    {"loyer_mensuel", 100.0},
                    {"devise", "USD"},
                    {"date_debut_bail", "2025-03-01"},
                    {"statut", "actif"},
                    {"idm", "M1"},
                    {"id_suc", "S1"}});
  nav->resize(900, 700);
  HotelLocatairesScreen* e = liste();
  epuiserEvenements();
  ASSERT_TRUE(e->enTable());
  auto* t = enfant<QTableWidget>(e, "tableLocataires");
  ASSERT_EQ(t->rowCount(), n);
  EXPECT_EQ(t->item(n - 1, 0)->text(), "Locataire 44");
  // The row under the lowest pixel of the viewport is the last one in view. rowAt gives -1 where
  // there is no row, which the next check excludes along with a one-row view.
  const int enVue = t->rowAt(t->viewport()->height() - 1);
  ASSERT_GT(enVue, 0);
  EXPECT_TRUE(t->cellWidget(enVue, 6));
  // Off screen no button widget exists yet; scrolling to the row creates it.
  EXPECT_FALSE(t->cellWidget(n - 1, 6));
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
  epuiserEvenements();
  QWidget* derniere = t->cellWidget(n - 1, 6);
  ASSERT_TRUE(derniere);
  cliquer(derniere, "boutonOuvrir");
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "HotelLocataireDetailScreen"; }));
  auto* fiche = qobject_cast<HotelLocataireDetailScreen*>(nav->courant());
  ASSERT_TRUE(fiche);
  // The buttons were created late, so this makes sure they are bound to their own row and not to
  // one that was in view earlier.
  EXPECT_EQ(fiche->locataire().value("iu").toString(), "HLCP44");
  nav->back();
  // Draining events at this level does not run deleteLater() requests, so the closed file is
  // destroyed explicitly before the list is waited for.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }));

  nav->resize(600, 700);
  epuiserEvenements();
  ASSERT_FALSE(e->enTable());
  // Counts the cards that are not hidden. isVisibleTo(e) leaves aside whether the screen itself is
  // showing.
  const auto visibles = [e](const char* nom) {
    int c = 0;
    for (QWidget* w : e->findChildren<QWidget*>(nom))
      if (w->isVisibleTo(e)) ++c;
    return c;
  };
  EXPECT_EQ(visibles("carteLocataire"), 20);
  auto* defile = enfant<QScrollArea>(e, "defileCartes");
  ASSERT_TRUE(defile);
  // With pages of 20, two trips to the bottom take the count from 20 to 40 and then 45; the third
  // must not add or lose a card.
  for (int tour = 0; tour < 3; ++tour) {
    defile->verticalScrollBar()->setValue(defile->verticalScrollBar()->maximum());
    epuiserEvenements();
  }
  EXPECT_EQ(visibles("carteLocataire"), n);
}

TEST_F(HotelLocatairesEcrans, EditeurTarifDeLaChambreEtEquivalence) {
  chambre("12");
  // Links the room to rate 7, created next at 50 USD a night, which is what the editor should pick
  // up.
  semis().update("hotel_chambres", {{"type", "chambre"}, {"id_tarif_defaut", 7}}, "numero = '12'");
  tarif(7, "nuitee", 50, "USD");
  HotelLocatairesScreen* e = liste();
  QDialog* f = editeur(e);
  ASSERT_TRUE(f);
  auto* choix = enfant<QComboBox>(f, "choixChambre");
  ASSERT_TRUE(choix);
  // The choices are looked up by the room's iu. Selecting one fills in the rent, the currency and
  // the property text from the room and its rate.
  choix->setCurrentIndex(choix->findData("HCH12S1"));
  EXPECT_EQ(enfant<QLineEdit>(f, "champLoyer")->text(), "50,00");
  EXPECT_EQ(enfant<QComboBox>(f, "choixDevise")->currentText(), "USD");
  EXPECT_EQ(enfant<QLineEdit>(f, "champBien")->text(), "12 (chambre)");
  saisir(f, "champNom", "Mado");
  saisir(f, "champGarantie", "150");
  // 150 of deposit at 50 a night makes 3 nights.
  EXPECT_EQ(texte(f, "boiteEquivalence"), "Garantie ≈ 3 nuit(s) (50,00\u00a0USD / nuit(s))");
  capturer("locataire_editeur", f);
  // An empty name keeps the sheet open.
  saisir(f, "champNom", "  ");
  cliquer(f, "boutonEnregistrer");
  epuiserEvenements();
  EXPECT_TRUE(f->isVisible());
  saisir(f, "champNom", "Mado");
  cliquer(f, "boutonEnregistrer");
  // The new row appears only after the save and the reload that follows, so this wait covers both.
  ASSERT_TRUE(attendreQue([e] { return e->locataires().size() == 1; }));
  const Row l = e->locataires().first();
  // The choice was made by iu, but the tenant stores the room's numeric id.
  EXPECT_EQ(l.value("id_chambre").toLongLong(), idChambre("12"));
  EXPECT_EQ(montants::centimes(l.value("loyer_mensuel").toDouble()), 5000);
  // Saving a tenant with a room also marks that room as taken.
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "occupee");
  EXPECT_EQ(montants::centimes(e->soldes().value(l.value("iu").toString())), 15000);

  // No room chosen: the rent is the reference, with one decimal.
  f = editeur(e);
  // With no room there is no rate to convert with: 250 over a rent of 100 makes 2,5 months, in FC
  // since no currency was chosen.
  saisir(f, "champLoyer", "100");
  saisir(f, "champGarantie", "250");
  EXPECT_EQ(texte(f, "boiteEquivalence"), "Garantie ≈ 2,5 mois (100,00\u00a0FC / mois)");
  saisir(f, "champGarantie", "abc");
  // A deposit that cannot be read hides the estimate instead of leaving the previous one on
  // display.
  EXPECT_FALSE(enfant<QLabel>(f, "boiteEquivalence")->isVisible());
  f->reject();
  epuiserEvenements();

  // An existing tenant: no deposit field, its start kept when emptied, day 1 for a day that cannot be read.
  semis().update("hotel_locataires", {{"date_debut_bail", "2024-06-01"}}, "nom = 'Mado'");
  // The date was changed behind the screen's back; the list has to be read again for the editor to
  // receive it.
  attendre(e->_load());
  f = editeur(e, e->locataires().first());
  ASSERT_TRUE(f);
  EXPECT_FALSE(enfant<QLineEdit>(f, "champGarantie"));
  // The field shows the month only, while the row keeps the full date with its day.
  EXPECT_EQ(enfant<QLineEdit>(f, "champMoisDebut")->text(), "2024-06");
  // Empties the field on purpose: the save further down must fall back on the start already
  // stored.
  cliquer(f, "boutonMoisDebut");
  EXPECT_EQ(enfant<QLineEdit>(f, "champMoisDebut")->text(), "");
  // A rent that is no number keeps the editor open on the field, never stored as 0.
  saisir(f, "champLoyer", "abc");
  // The unreadable day is entered together with the unreadable rent, yet only the rent blocks the
  // save; the day is replaced by 1 once the rent is valid.
  saisir(f, "champJourEcheance", "x");
  cliquer(f, "boutonEnregistrer");
  epuiserEvenements();
  EXPECT_TRUE(f->isVisible());
  ASSERT_TRUE(erreurChamp::etiquette(enfant<QLineEdit>(f, "champLoyer")));
  EXPECT_EQ(erreurChamp::etiquette(enfant<QLineEdit>(f, "champLoyer"))->text(),
            "Loyer mensuel : « abc » n'est pas un nombre.");
  capturer("locataire_loyer_illisible", f);
  // The stored rent is still the 50 of the first save.
  EXPECT_EQ(montants::centimes(valeur("SELECT loyer_mensuel FROM hotel_locataires").toDouble()), 5000);
  saisir(f, "champLoyer", "75,5");
  cliquer(f, "boutonEnregistrer");
  // The wait looks at the stored rent because an edit does not change the number of rows.
  ASSERT_TRUE(attendreQue([&] {
    return montants::centimes(valeur("SELECT loyer_mensuel FROM hotel_locataires").toDouble()) == 7550;
  }));
  EXPECT_EQ(valeur("SELECT date_debut_bail FROM hotel_locataires"), "2024-06-01");
  EXPECT_EQ(valeur("SELECT jour_echeance FROM hotel_locataires").toInt(), 1);
  // The edit did not touch the room, so the tenant must still be tied to it.
  EXPECT_EQ(valeur("SELECT id_chambre FROM hotel_locataires").toLongLong(), idChambre("12"));
  // Only the deposit of 150 made at creation exists; the edit added no movement.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_garanties").toInt(), 1);
}

TEST_F(HotelLocatairesEcrans, SuppressionLibereLaChambreTrouvee) {
  chambre("7", "occupee");
  const QString avec = locataire("Avec", 10, "", idChambre("7"));
  // No room has id 999, so nothing can be freed, yet the deletion has to go through all the same.
  const QString disparue = locataire("Disparue", 10, "", 999);
  HotelLocatairesScreen* e = liste();
  for (const QString& iu : {avec, disparue}) {
    Row l;
    // The row is looked up again by iu on each turn, since the first deletion reloads the list.
    for (const Row& r : e->locataires())
      if (r.value("iu") == iu) l = r;
    lancerTache(e->_supprimerLocataire(l), "test");
    QDialog* d = attendreDialogue("dialogueSupprimerLocataire");
    ASSERT_TRUE(d);
    // The first 12 characters are checked, up to the opening quotation mark, which leaves the
    // tenant's name out.
    EXPECT_EQ(texte(d, "texte").left(12), "Supprimer « ");
    cliquer(d, "boutonOui");
    // The tenant must be gone and the reload finished, so that the next turn does not read the
    // list midway.
    ASSERT_TRUE(attendreQue([&] {
      for (const Row& r : e->locataires())
        if (r.value("iu") == iu) return false;
      return !e->enChargement();
    }));
    EXPECT_EQ(Avis::dernier(), "Locataire supprimé.");
  }
  EXPECT_TRUE(e->locataires().isEmpty());
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '7'"), "libre");
}

TEST_F(HotelLocatairesEcrans, FicheEquivalentsSoldeEtAnnulation) {
  chambre("1");
  chambre("12");
  // The condition is true for every row, so both rooms get the type that the next rate names.
  semis().update("hotel_chambres", {{"type", "chambre"}}, "1 = 1");
  tarif(3, "nuitee", 50, "USD", "chambre");
  // Were "12" taken, its hourly rate would count the deposit in hours.
  tarif(9, "heure", 10, "USD");
  semis().update("hotel_chambres", {{"id_tarif_defaut", 9}}, "numero = '12'");
  // Matched by the start of its property text: room "1" comes first among "1" and "12".
  const QString nuit = locataire("Nuit", 300, "2025-01-01", 0, "12 B", 125);
  // No room can be found from an empty property text, so the rent is the measure: 600 / 300 = 2
  // months.
  const QString mois = locataire("Mois", 300, "", 0, "", 600);
  const QString rien = locataire("Rien", 0, "", 0, "", 0);
  HotelLocataireDetailScreen* e = fiche(nuit);
  EXPECT_EQ(e->_garantieEquiv(), "≈ 2,5 nuit(s)");
  EXPECT_EQ(texte(e, "texteEquivalent"), "Équivalent garantie : ≈ 2,5 nuit(s)");
  EXPECT_EQ(texte(e, "texteAlerteImpayes"), "⚠ 3 mois impayé(s)");
  EXPECT_EQ(texte(e, "texteAucuneEcheance"), "Aucune échéance enregistrée.");
  HotelService s;
  // 125 - 25 = 100, or 2 nights, written without a decimal when the result is whole. The estimate
  // follows the current balance, not the first deposit.
  attendre(s.addGarantie(nuit, "deduction", "USD", "Casse", 25));
  attendre(e->_load());
  EXPECT_EQ(e->_garantieEquiv(), "≈ 2 nuit(s)");
  nav->back();
  e = fiche(mois);
  EXPECT_EQ(texte(e, "texteEquivalent"), "Équivalent garantie : ≈ 2 mois");
  nav->back();
  e = fiche(rien);
  // With neither deposit nor rent there is nothing to convert, so the label is not created at all,
  // and the balance of 0 is drawn in the error colour.
  EXPECT_EQ(texte(e, "texteEquivalent"), "<absent>");
  EXPECT_EQ(e->findChild<QLabel*>("texteSolde")->property("couleur").toString(),
            QColor(theme::kRougeErreur).name());
  nav->back();

  // Admin signs; a cancelled month comes back among the unpaid months.
  attendre(s.ajouterTrancheLoyer("Nuit", "", "USD", nuit, "Cash", 0, 300, 300, "", "2025-02"));
  attendre(s.ajouterTrancheLoyer("Nuit", "", "USD", nuit, "Cash", 0, 300, 100, "", "2025-03"));
  attendre(s.ajouterTrancheLoyer("Nuit", "", "USD", nuit, "Cash", 0, 300, 50, "", "2025-03"));
  pref("role", "User");
  e = fiche(nuit);
  EXPECT_TRUE(e->findChildren<QToolButton*>("boutonAnnulerLoyer").isEmpty());
  nav->back();
  pref("role", "aDmIn");
  e = fiche(nuit);
  // January has no row and March is half paid; February is settled.
  EXPECT_EQ(e->_moisImpayes().size(), 2);
  // One button for each recorded month, February and March, and below one for each deposit
  // movement, the 125 and the deduction of 25.
  EXPECT_EQ(e->findChildren<QToolButton*>("boutonAnnulerLoyer").size(), 2);
  EXPECT_EQ(e->findChildren<QToolButton*>("boutonAnnulerGarantie").size(), 2);
  const QList<QWidget*> lignes = e->findChildren<QWidget*>("ligneLoyer");
  ASSERT_EQ(lignes.size(), 2);
  // The first line is March, the newest: 300 - 150 = 150 left after two instalments.
  EXPECT_EQ(texte(lignes[0], "detailLoyer").endsWith("Reste 150,00\u00a0USD · 2 versements"), true)
      << texte(lignes[0], "detailLoyer").toStdString();
  EXPECT_TRUE(lignes[1]->property("tappable").toBool());
  capturer("locataire_fiche");
  // lignes[1] is February, the month paid in full, so cancelling it must change the unpaid count.
  lignes[1]->findChild<QToolButton*>("boutonAnnulerLoyer")->click();
  QDialog* d = attendreDialogue("dialogueAnnulerOperation");
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, "texte"), "Annuler le loyer 2025-02 ? (Action réservée à l'Admin.)");
  cliquer(d, "boutonOui");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Opération annulée."; }));
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  // January, February and March are unpaid again.
  EXPECT_EQ(e->_moisImpayes().size(), 3);
  // Cancelling the month does not touch its sale lines: the payments of 300, 100 and 50 still have
  // status '0'.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE nature = 'PAIEMENT LOYER' AND status = '0'").toInt(),
            3);
}

TEST_F(HotelLocatairesEcrans, RecusLignesFormatsEtActions) {
  using recusLocataires::LigneRecu;
  // Flattens each line to label=value, with a star when it is bold, so that a receipt's wording,
  // order and emphasis are compared in one go.
  const auto textes = [](const recusLocataires::LignesRecu& l) {
    QStringList t;
    for (const LigneRecu& x : l) t << x.libelle + "=" + x.valeur + (x.gras ? "*" : "");
    return t;
  };
  const Row usd{{"nom", "Mado"}, {"devise", "USD"}};
  const Row sansDevise{{"nom", "Mado"}};
  const struct {
    const char* nom;
    // Receipts are built from plain values, without a database. An instalment of 0 is not the same
    // as none: when given, even as 0, the receipt shows that day's payment and a running total,
    // otherwise a single amount paid.
    recusLocataires::LignesRecu lignes;
    // Some lines are conditional: the payment date is dropped when nothing was paid, the deduction
    // when it is 0, the motif when it is empty. A date that does not parse is printed as received,
    // a tenant without currency falls back to FC, and an unknown movement type is labelled
    // Déduction.
    QStringList attendu;
  } cas[] = {
      {"tranche 0",
       recusLocataires::lignesLoyer(usd, 70, "2025-03-07T10:00:00.000", "2025-03", "partiel", 0, 300, 100,
                                    200, 0),
       {"Période=2025-03", "Montant dû=300,00\u00a0USD", "Versement de ce jour=0,00\u00a0USD*",
        "Total payé (cumul)=100,00\u00a0USD*", "Reste à payer=200,00\u00a0USD*",
        "Date de paiement=07/03/2025 10:00", "Statut=partiel", "Solde de garantie après=70,00\u00a0USD"}},
      {"sans tranche, rien payé, déduction",
       recusLocataires::lignesLoyer(sansDevise, 0, "2025-03-07T10:00:00.000", "2025-03", "impaye", 40, 300, 0,
                                    300),
       {"Période=2025-03", "Montant dû=300,00\u00a0FC", "Montant payé=0,00\u00a0FC*",
        "Reste à payer=300,00\u00a0FC*", "Déduit de la garantie=40,00\u00a0FC", "Statut=impaye",
        "Solde de garantie après=0,00\u00a0FC"}},
      {"date illisible",
       recusLocataires::lignesLoyer(usd, 0, "hier", "2025-03", "paye", 0, 10, 10, 0),
       {"Période=2025-03", "Montant dû=10,00\u00a0USD", "Montant payé=10,00\u00a0USD*",
        "Reste à payer=0,00\u00a0USD*", "Date de paiement=hier", "Statut=paye",
        "Solde de garantie après=0,00\u00a0USD"}},
      {"dépôt",
       recusLocataires::lignesGarantie(usd, 150, "Caution", "depot", 150),
       {"Type de mouvement=Dépôt", "Montant=150,00\u00a0USD*", "Motif=Caution",
        "Nouveau solde de garantie=150,00\u00a0USD*"}},
      {"restitution sans motif",
       recusLocataires::lignesGarantie(usd, 0, "", "restitution", 5),
       {"Type de mouvement=Restitution", "Montant=5,00\u00a0USD*",
        "Nouveau solde de garantie=0,00\u00a0USD*"}},
      {"autre type",
       recusLocataires::lignesGarantie(usd, 0, "", "bizarre", 5),
       {"Type de mouvement=Déduction", "Montant=5,00\u00a0USD*", "Nouveau solde de garantie=0,00\u00a0USD*"}},
  };
  for (const auto& c : cas) EXPECT_EQ(textes(c.lignes), c.attendu) << c.nom;

  // The roll: 58 mm wide unless a width is chosen, as tall as its content; A4 with its header.
  pref("entreprise", "Hôtel du Lac");
  // Clears any chosen width so that the default applies to the roll.
  LargeurTicket::choisir(std::nullopt);
  const recusLocataires::LignesRecu lignes = cas[0].lignes;
  auto rouleau = recusLocataires::document("thermique", "REÇU DE LOYER", usd, lignes);
  EXPECT_NEAR(rouleau->format().largeur, recusLocataires::kLargeurRouleau, 0.001);
  EXPECT_TRUE(rouleau->format().hauteurOuverte());
  EXPECT_NEAR(rouleau->format().margeGauche, recusLocataires::kMargeRouleau, 0.001);
  // The roll's height is open until the content is laid out, so taillePage() is read only after
  // produire().
  const QByteArray pdfRouleau = rouleau->produire();
  EXPECT_GT(rouleau->taillePage().height(), 150);
  EXPECT_LT(rouleau->taillePage().height(), 600);
  // The same lines twice must give a longer roll, which shows that the height follows the content.
  auto plus = recusLocataires::document("thermique", "REÇU DE LOYER", usd, lignes + lignes);
  plus->produire();
  EXPECT_GT(plus->taillePage().height(), rouleau->taillePage().height());
  auto a4 = recusLocataires::document("a4", "REÇU DE LOYER",
                                      Row{{"nom", "Mado"}, {"bien", "12"}, {"tel", "0990"}}, lignes);
  const QByteArray pdfA4 = a4->produire();
  // A4 in points: 210 mm by 297 mm at 72 points to the inch.
  EXPECT_NEAR(a4->taillePage().width(), 595.28, 1);
  EXPECT_NEAR(a4->taillePage().height(), 841.89, 1);
  // Reads the text back from the PDF itself. The business name comes out in capitals, and the
  // issue time is that of the fixed clock.
  const QString page = PdfLu(pdfA4).texte(0);
  for (const char* attendu :
       {"HÔTEL DU LAC", "Goma", "REÇU DE LOYER", "Édité le 07/03/2025 11:00", "Locataire : Mado", "Bien : 12",
        "Tél : 0990", "Reste à payer", "Merci de votre confiance."})
    EXPECT_TRUE(page.contains(QString::fromUtf8(attendu))) << attendu << "\n" << page.toStdString();
  // The images are written only when the variable names a folder; they are for looking at and no
  // check depends on them.
  if (const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES"); !dossier.isEmpty()) {
    const QByteArray pdfGarantie =
        recusLocataires::document("thermique", "REÇU — GARANTIE / CAUTION", usd, cas[3].lignes)->produire();
    for (const auto& [nom, pdf] : QList<QPair<QString, QByteArray>>{{"recu_loyer_rouleau", pdfRouleau},
                                                                    {"recu_loyer_a4", pdfA4},
                                                                    {"recu_garantie_rouleau", pdfGarantie}}) {
      premierePagePdf(pdf, 2).save(dossier + "/hotel_" + nom + ".png");
    }
  }

  // From the file: the format asked, then "Imprimer" goes to the document printer; names on disk.
  auto spool = SpoolImpression::installer();
  // The two printers have different names, so the job recorded by the spool tells which setting
  // was used: a receipt opened as a document must follow the document one, even in roll format.
  ImprimantesChoisies::choisirDocument("Bureau");
  ImprimantesChoisies::choisirRecu("Ticket 80");
  const QString iu = locataire("Mado", 100, "", 0, "", 20);
  HotelLocataireDetailScreen* e = fiche(iu);
  lancerTache(e->_recuGarantie("Caution", "depot", 20), "test");
  QDialog* format = attendreDialogue("dialogueFormatRecu");
  ASSERT_TRUE(format);
  cliquer(format, "formatThermique");
  QDialog* actions = attendreDialogue("dialogueDocument");
  ASSERT_TRUE(actions);
  // Exactly one file is expected, so producing the receipt must not leave a second copy in the
  // temporary folder.
  const QStringList temporaires = QDir(fichiersTemporaires::dossier()).entryList({"recu_garantie_*.pdf"});
  ASSERT_EQ(temporaires.size(), 1);
  EXPECT_TRUE(QRegularExpression("^recu_garantie_\\d{13}\\.pdf$").match(temporaires[0]).hasMatch())
      << temporaires[0].toStdString();
  cliquer(actions, "documentImprimer");
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), "Bureau");

  lancerTache(e->_recuLoyer("", "2025-03", "payé", 0, 100, 100, 0, 100), "test");
  cliquer(attendreDialogue("dialogueFormatRecu"), "formatA4");
  actions = attendreDialogue("dialogueDocument");
  ASSERT_TRUE(actions);
  cliquer(actions, "documentSauvegarder");
  // The saved copy takes its name from the clock, 7 March 2025 at 11:00:00, so the path can be
  // written out in full.
  const QString copie = QDir(chemins::dossierDocuments("Quovane")).filePath("recu_loyer_250307_110000.pdf");
  ASSERT_TRUE(attendreQue([&] { return QFile::exists(copie); }));
  // Saving also opens the copy in the reader page, which has to be closed before the file can be
  // used again.
  ASSERT_TRUE(attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "LirePDF"; }));
  nav->back();
  QList<Partage> partages;
  garderPartages(partages);
  lancerTache(e->_recuLoyer("", "2025-03", "payé", 0, 100, 100, 0), "test");
  cliquer(attendreDialogue("dialogueFormatRecu"), "formatA4");
  cliquer(attendreDialogue("dialogueDocument"), "documentPartager");
  ASSERT_TRUE(attendreQue([&] { return partages.size() == 1; }));
  EXPECT_TRUE(QFileInfo(partages[0].fichier).fileName().startsWith("recu_loyer_"));
  // Removes the recording action before the local list it fills goes out of scope.
  partage::setAction({});
  // Dismissing the format makes nothing.
  lancerTache(e->_recuLoyer("", "2025-03", "payé", 0, 100, 100, 0), "test");
  cliquer(attendreDialogue("dialogueFormatRecu"), "formatAnnuler");
  laisserPasserTempsReel(30);  // a document, were one made, would be offered meanwhile
  EXPECT_FALSE(dialogue("dialogueDocument"));
  // The printer choices are settings that last beyond this test, so both are cleared.
  ImprimantesChoisies::choisirDocument({});
  ImprimantesChoisies::choisirRecu({});
}

TEST_F(HotelLocatairesEcrans, TuileFicheRetourEtEchecDeLecture) {
  // The list is opened by name below, as a menu tile would do it, and this call is what makes the
  // hotel screen names known.
  raccorderHotel();
  const QString iu = locataire("Amani", 100, "2025-03-01");
  nav->push(QStringLiteral("HotelLocatairesScreen"));
  auto* e = qobject_cast<HotelLocatairesScreen*>(nav->courant());
  ASSERT_TRUE(e);
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }));
  EXPECT_EQ(e->impayes().value(iu), 1);
  // The file opens from the card; paying there shows on the list once back.
  nav->resize(600, 700);
  epuiserEvenements();
  QWidget* carte = e->findChild<QWidget*>("carteLocataire");
  ASSERT_TRUE(carte && carte->isVisible());
  // The click lands on the card itself, at a third of its width and half its height, not on one of
  // its named buttons.
  QTest::mouseClick(carte, Qt::LeftButton, {}, QPoint(carte->width() / 3, carte->height() / 2));
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "HotelLocataireDetailScreen"; }));
  HotelService s;
  // The payment is made through a separate service, so the list can learn of it only by reading
  // again.
  attendre(s.ajouterTrancheLoyer("Amani", "", "USD", iu, "Cash", 0, 100, 100, "", "2025-03"));
  nav->back();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement() && e->impayes().value(iu) == 0; }));

  // A failed read is shown with a way to try again.
  enLigne(true);
  comportement(500, "{}");
  // The failure does not come out of _load(); the screen keeps it and shows it in its loading
  // stack.
  attendre(e->_load());
  auto* pile = e->findChild<elementsHotel::PileChargement*>();
  ASSERT_TRUE(pile);
  EXPECT_EQ(pile->texteErreur(), "Erreur : HTTP 500");
  serveurEssai().effacerComportements();
}

// Back from the file the list reloads once; the window closing with the file open takes the list
// with it and nothing of it runs after.
TEST_F(HotelLocatairesEcrans, RetourDeLaFicheRechargeUneFoisEtFenetreFermeeSansSuite) {
  locataire("Amani", 100, "2025-03-01");
  HotelLocatairesScreen* e = liste();
  // The task is launched and left running while the file is open. The helper returns true once the
  // file is the current page.
  const auto ouvrirFiche = [&] {
    lancerTache(e->_ouvrirDetail(e->locataires().first()), "test");
    return attendreQue([&] { return nav->courant()->objectName() == "HotelLocataireDetailScreen"; });
  };
  const int avant = e->chargements();
  ASSERT_TRUE(ouvrirFiche());
  laisserPasserTempsReel(20);  // a reload, were one started, would be counted meanwhile
  // Opening the file must not reload the list; only coming back does.
  EXPECT_EQ(e->chargements(), avant);
  nav->back();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The first part waits for a reload to have begun and the second for it to have ended.
  ASSERT_TRUE(attendreQue([&] { return e->chargements() > avant && !e->enChargement(); }));
  epuiserEvenements();
  // Counted after the remaining events have run, so a second reload triggered by the same return
  // would appear here.
  EXPECT_EQ(e->chargements(), avant + 1);

  ASSERT_TRUE(ouvrirFiche());
  // The task that opened the file is still waiting at this point, which is the case where
  // something could run on a destroyed list.
  fermerAvec(e);
}

// A reload that reads what the file shows keeps its cards; a changed figure or a new action rebuilds them,
// and a button calls the action of the moment it is pressed.
TEST_F(HotelLocatairesEcrans, FicheRechargeeGardeSesCartesTantQueRienNeChange) {
  // The actions are shared by all such screens, so the current ones are kept aside and restored at
  // the end.
  const HotelLocataireDetailScreen::Entrees avant = HotelLocataireDetailScreen::entrees();
  // With no action set for rent, the button is present but disabled, as checked below.
  HotelLocataireDetailScreen::setEntrees({});
  const QString iu = locataire("Amani", 100, "2025-03-01", 0, "", 20);
  HotelLocataireDetailScreen* e = fiche(iu);
  // The replaced cards go at the next turn of the loop.
  const auto relire = [e] {
    attendre(e->_load());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  // A QPointer becomes null when its label is destroyed, which tells a rebuilt card from one that
  // was kept and merely given new text.
  QPointer<QLabel> solde = enfant<QLabel>(e, "texteSolde");
  ASSERT_TRUE(solde);
  EXPECT_FALSE(enfant<QPushButton>(e, "boutonLoyer")->isEnabled());
  const QString avantDepot = solde->text();
  relire();
  // Nothing has changed since the first load, so it must be the very same widget.
  EXPECT_EQ(enfant<QLabel>(e, "texteSolde"), solde.data());

  // 20 + 5 = 25: the balance differs from what the file shows, so the next reload has to replace
  // the cards.
  attendre(e->service().addGarantie(iu, "depot", "USD", "Complément", 5));
  relire();
  EXPECT_FALSE(solde);
  EXPECT_NE(texte(e, "texteSolde"), avantDepot);
  EXPECT_TRUE(texte(e, "texteSolde").startsWith("Solde garantie : 25"))
      << texte(e, "texteSolde").toStdString();

  int appels = 0;
  HotelLocataireDetailScreen::Entrees entrees;
  entrees.encaisserLoyer = [&](HotelLocataireDetailScreen*) { ++appels; };
  HotelLocataireDetailScreen::setEntrees(entrees);
  // The action now exists, and it takes a reload for the button to become enabled.
  relire();
  auto* loyer = enfant<QPushButton>(e, "boutonLoyer");
  ASSERT_TRUE(loyer->isEnabled());
  // Replaced without a reload, so the button was built under the first action. The two add 1 and
  // 10, and a total of 10 proves that only the second ran.
  entrees.encaisserLoyer = [&](HotelLocataireDetailScreen*) { appels += 10; };
  HotelLocataireDetailScreen::setEntrees(entrees);
  loyer->click();
  EXPECT_EQ(appels, 10);
  HotelLocataireDetailScreen::setEntrees(avant);
}

}  // namespace testHotelLocatairesEcrans
