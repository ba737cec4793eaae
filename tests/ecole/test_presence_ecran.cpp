/*
 * Drives the attendance screen as a user would, with clicks on widgets found by object name, and
 * checks the cards, messages, stored rows and guardian notices that follow. Rows are seeded before
 * the class is chosen, since that choice loads the roster. Much of the work ends after the click
 * that started it, so the tests wait on a visible result, such as a message, a dialog or a
 * counter, before they read the database or the requests. A few calls go straight to the screen's
 * own methods where no button leads to the case.
 */
#include "core/termes_secteur.h"
#include "presence_ecrans_fixture.h"
#include "secteurs/ecole/presence_ecole_screen.h"

namespace presenceEcranTest {

namespace {
// findChildren follows the object tree, not the layout, so the cards are sorted by their height in
// the window to make indexes mean what the user sees from top to bottom.
QList<QWidget*> cartesPresence(QWidget* e) {
  QList<QWidget*> l = e->findChildren<QWidget*>("cartePresence");
  std::sort(l.begin(), l.end(), [](QWidget* a, QWidget* b) {
    return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
  });
  return l;
}
// Looks the card up afresh at each call, which lets a waiting loop follow a roster that is being
// rebuilt. The result is null when the pupil has no card, and the callers here use it unchecked.
QWidget* cartePour(QWidget* e, const QString& matricule) {
  for (QWidget* c : e->findChildren<QWidget*>("cartePresence"))
    if (c->property("matricule").toString() == matricule) return c;
  return nullptr;
}
// Gives "(absent)" for a null parent or a missing label, so it can be polled while a dialog is not
// there yet.
QString texte(QWidget* w, const char* nom) {
  auto* l = w ? w->findChild<QLabel*>(QString::fromLatin1(nom)) : nullptr;
  return l ? l->text() : QStringLiteral("(absent)");
}
// False for a missing button as well as a disabled one; the card itself must not be null.
bool actif(QWidget* carte, const char* nom) {
  auto* b = carte->findChild<QAbstractButton*>(QString::fromLatin1(nom));
  return b && b->isEnabled();
}
}  // namespace

class EcranPresence : public TestPresenceEcrans {
 protected:
  // The navigator receives the screen; tests keep the bare pointer and do not delete it.
  PresenceEcoleScreen* ouvrir() {
    auto* e = new PresenceEcoleScreen;
    nav->push(e);
    epuiserEvenements();
    return e;
  }
  // Chooses the class and returns once its roster is loaded. The assertion inside leaves only this
  // helper, so a test goes on after a timeout with the failure already recorded.
  void classe(PresenceEcoleScreen* e, const QString& c = "6A") {
    e->choisirClasse("SEC", "BIO", c);
    ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
  }
};

TEST_F(EcranPresence, OuvertureSansClasseEtRoster) {
  semerLocal(
      "presences_ecole",
      {{"matricule", "P1"}, {"classe", "6A"}, {"date_presence", "2026-12-17"}, {"heure_arrivee", "07:10"}});
  semerLocal("presences_ecole", {{"matricule", "P3"},
                                 {"classe", "6A"},
                                 {"date_presence", "2026-12-17"},
                                 {"heure_arrivee", "07:20"},
                                 {"heure_sortie", "11:00"},
                                 {"sortie_prematuree", "oui"},
                                 {"motif_sortie", "Rendez-vous médical"}});
  // P7 has a record for the day but is no longer a pupil of the class, so the name on the card can
  // only come from the record itself.
  semerLocal("presences_ecole", {{"matricule", "P7"},
                                 {"nom_complet", "Ancien Élève"},
                                 {"classe", "6A"},
                                 {"date_presence", "2026-12-17"},
                                 {"heure_arrivee", "07:40"}});
  auto* e = ouvrir();
  EXPECT_EQ(texte(e, "titreEcran"), "Présence des apprenants");
  EXPECT_TRUE(e->roster().isEmpty());
  EXPECT_EQ(texte(e, "messagePresence"), "Choisissez une classe ou scannez un QR.");
  EXPECT_EQ(enfant<QAbstractButton>(e, "boutonScanner")->text(), "⌗  Scanner (Arrivée)");
  // The screen opens on 2026-12-17 and later stamps read 10:00, so these tests count on a clock
  // held at that moment.
  EXPECT_EQ(enfant<QAbstractButton>(e, "champDate")->text(), "📅  2026-12-17");
  EXPECT_TRUE(requetesPresence().isEmpty());
  capturer("sans_classe");

  classe(e);
  const QList<QWidget*> cartes = cartesPresence(e);
  ASSERT_EQ(cartes.size(), 4);
  QStringList noms;
  for (QWidget* c : cartes) noms << texte(c, "nomPresence");
  // P2 has no record and is listed all the same. "Ngoy  Chris" keeps two blanks because the empty
  // middle name leaves both its separators.
  EXPECT_EQ(noms, QStringList({"Kabila no Aline", "Mbuyi Tshala Bea", "Ngoy  Chris", "Ancien Élève"}));
  // P1, P3 and P7 have an arrival and P2 has none; P7 counts on both sides, hence 3 out of 4 and
  // not 2 out of 3.
  EXPECT_EQ(texte(e, "comptePresents"), "3/4 présents");  // the history row counts
  EXPECT_EQ(texte(cartes[3], "historiquePresence"), "Historique — ne figure plus dans cette classe");
  EXPECT_EQ(texte(cartes[0], "detailsPresence"), "Mat. P1  •  Arr. 07:10");
  EXPECT_EQ(texte(cartes[2], "detailsPresence"), "Mat. P3  •  Arr. 07:20  •  Sortie 11:00");
  EXPECT_EQ(texte(cartes[2], "prematurePresence"), "⚠ Retour prématuré — Rendez-vous médical");
  // Arrival while none; departure while an arrival and no departure; no delete for a teacher.
  EXPECT_EQ(QString("%1%2 %3%4 %5%6")
                .arg(actif(cartes[0], "pointerArrivee"))
                .arg(actif(cartes[0], "pointerSortie"))
                .arg(actif(cartes[1], "pointerArrivee"))
                .arg(actif(cartes[1], "pointerSortie"))
                .arg(actif(cartes[2], "pointerArrivee"))
                .arg(actif(cartes[2], "pointerSortie")),
            "01 10 00");
  EXPECT_FALSE(cartes[0]->findChild<QWidget*>("supprimerPresence"));
  capturer("roster");

  // A section or option change clears the class and the roster.
  e->choisirClasse("SEC", QString(), QString());
  EXPECT_TRUE(e->roster().isEmpty());
  EXPECT_TRUE(cartesPresence(e).isEmpty());

  // Hidden panel: the line names the class in force.
  e->choisirClasse("SEC", "BIO", "6A");
  attendreQue([&] { return !e->chargement(); });
  // Hiding the panel leaves one button that sums up the class and date and, when clicked, brings
  // the panel back.
  cliquer(e, "boutonFiltres");
  EXPECT_FALSE(enfant<QWidget>(e, "panneauFiltres")->isVisible());
  EXPECT_EQ(enfant<QAbstractButton>(e, "filtresMasques")->text(), "Classe 6A  •  2026-12-17");
  EXPECT_EQ(enfant<QAbstractButton>(e, "boutonFiltres")->toolTip(), "Afficher les filtres");
  capturer("filtres_masques");
  cliquer(e, "filtresMasques");
  EXPECT_TRUE(enfant<QWidget>(e, "panneauFiltres")->isVisible());

  // The title bar's pages by name; the way back is the home, in this screen's place.
  for (const char* page : {"configurationPresence", "rapportsPresence"}) {
    cliquer(e, page);
    EXPECT_EQ(nav->courant()->objectName(), QString(page) == "rapportsPresence"
                                                ? "RapportPresenceEcoleScreen"
                                                : "ConfigPresenceEcoleScreen");
    nav->back();
  }
  const int profondeur = nav->profondeur();
  cliquer(e, "retour");
  EXPECT_EQ(nav->courant()->objectName(), "Dashboard");
  EXPECT_EQ(nav->profondeur(), profondeur);
}

TEST_F(EcranPresence, SuppressionParAdministrateur) {
  PreferencesStore::instance().setString("role", "Admin");
  // This record has a departure and no arrival: the delete button depends on a record being there,
  // not on the pupil being present.
  semerLocal("presences_ecole", {{"matricule", "P2"},
                                 {"nom_complet", "Mbuyi Tshala Bea"},
                                 {"classe", "6A"},
                                 {"date_presence", "2026-12-15"},
                                 {"heure_sortie", "12:00"}});
  auto* e = ouvrir();
  // The day is set before the class, so the roster is loaded for 15 December and not for the
  // opening date.
  e->setDateTravail({2026, 12, 15});
  classe(e);
  EXPECT_FALSE(cartePour(e, "P1")->findChild<QWidget*>("supprimerPresence"));  // no record that day
  cliquer(cartePour(e, "P2"), "supprimerPresence");
  // The card's button and the confirmation dialog share one object name; the first is searched for
  // in the card, the second among the dialogs.
  QDialog* d = attendreDialogue("supprimerPresence");
  ASSERT_TRUE(d);
  QStringList textes;
  for (QLabel* l : d->findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(textes.contains("Supprimer la présence de « Mbuyi Tshala Bea » du 15/12/2026 ?"))
      << textes.join("|").toStdString();
  capturer("suppression", d);
  enfant<QAbstractButton>(d, "non")->click();
  laisserPasserTempsReel(30);  // a deletion, were one made, would be written meanwhile
  EXPECT_EQ(lignesLocales("SELECT status FROM presences_ecole WHERE matricule='P2'")
                .first()
                .value("status")
                .toString(),
            "0");

  cliquer(cartePour(e, "P2"), "supprimerPresence");
  d = attendreDialogue("supprimerPresence");
  ASSERT_TRUE(d);
  enfant<QAbstractButton>(d, "oui")->click();
  // Deleting marks the row with status "1" and keeps it, which is why the query below still finds
  // a first line.
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Présence supprimée."; }));
  // P2 is still a pupil of the class, so the card stays and only its delete button goes.
  attendreQue([&] { return !cartePour(e, "P2")->findChild<QWidget*>("supprimerPresence"); });
  EXPECT_EQ(lignesLocales("SELECT status FROM presences_ecole WHERE matricule='P2'")
                .first()
                .value("status")
                .toString(),
            "1");

  PreferencesStore::instance().setString("role", "Enseignant");
  // The role changed while the screen was open, so the service is loaded again before the refusal
  // is checked.
  e->service().charger();
  // A teacher's card has no delete button, so the method is called directly to show that it checks
  // the role itself.
  attendre(e->_deletePresenceEcole({{"matricule", "P1"}}));
  EXPECT_EQ(BarreMessage::dernier(), "Seul un administrateur peut supprimer une présence.");
}

TEST_F(EcranPresence, ToutPresentEtPointageManuel) {
  semerLocal(
      "presences_ecole",
      {{"matricule", "P1"}, {"classe", "6A"}, {"date_presence", "2026-12-17"}, {"heure_arrivee", "07:10"}});
  auto* e = ouvrir();
  classe(e);
  cliquer(e, "toutPresent");
  // P1 already has 07:10 and is skipped; P2 and P3 get the current time, which makes 2. The count
  // of rows at 10:00 below also shows that P1's own time was not overwritten.
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "2 arrivée(s) enregistrée(s)."; }));
  EXPECT_EQ(texte(e, "comptePresents"), "3/3 présents");
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) n FROM presences_ecole WHERE heure_arrivee='10:00' AND "
                          "source_arrivee='enseignant'")
                .first()
                .value("n")
                .toInt(),
            2);
  cliquer(e, "toutPresent");
  EXPECT_EQ(BarreMessage::dernier(), "Toute la classe a déjà une arrivée.");
  EXPECT_TRUE(requetesPresence().isEmpty());  // no guardian notice

  // A departure chosen by hand, an early leave for another reason.
  cliquer(cartePour(e, "P2"), "pointerSortie");
  QDialog* f = attendreDialogue("feuilleSortiePresence");
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, "titreSortiePresence"), "Sortie — Mbuyi Tshala Bea");
  EXPECT_EQ(enfant<QAbstractButton>(f, "heureSortiePresence")->text(), "Heure de sortie : 10:00");
  enfant<QCheckBox>(f, "retourPremature")->setChecked(true);
  // "Autre" hands the reason over to the free text: the row must hold "Deuil", trimmed, and not
  // the word "Autre".
  enfant<QComboBox>(f, "motifSortie")->setCurrentText("Autre");
  enfant<QLineEdit>(f, "motifAutre")->setText("  Deuil  ");
  epuiserEvenements();
  capturer("feuille_sortie", f);
  // The time is chosen in a second dialog while the sheet stays open under it; its value must be
  // back on the sheet's button before the sheet is saved, or 10:00 could be stored.
  cliquer(f, "heureSortiePresence");
  QDialog* h = attendreDialogue("dialogueHeurePresence");
  ASSERT_TRUE(h);
  enfant<QTimeEdit>(h, "champHeurePresence")->setTime(QTime(11, 5));
  capturer("heure", h);
  cliquer(h, "okHeurePresence");
  ASSERT_TRUE(attendreQue(
      [&] { return enfant<QAbstractButton>(f, "heureSortiePresence")->text().endsWith("11:05"); }));
  cliquer(f, "enregistrerSortie");
  // This message reports the answer to the notice, so once it shows the request has been made and
  // can be read.
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier().startsWith("Parent notifié"); }));
  const Row r = lignesLocales("SELECT * FROM presences_ecole WHERE matricule='P2'").first();
  EXPECT_EQ(r.value("heure_sortie").toString() + "|" + r.value("motif_sortie").toString() + "|" +
                r.value("sortie_prematuree").toString() + "|" + r.value("source_sortie").toString(),
            "11:05|Deuil|oui|enseignant");
  // The four values are joined into one text: "notifier_presence", "sortie", "11:05" and "1" for
  // an SMS.
  const RequeteHttp n = requetesPresence().last();
  EXPECT_EQ(n.valeur("action") + n.valeur("fait") + n.valeur("heure") + n.valeur("envoyer_sms"),
            "notifier_presencesortie11:051");
  EXPECT_EQ(BarreMessage::dernier(), "Parent notifié par SMS + notification (reste 99 SMS).");

  // The sheet closed another way records nothing.
  cliquer(cartePour(e, "P3"), "pointerSortie");
  f = attendreDialogue("feuilleSortiePresence");
  ASSERT_TRUE(f);
  f->reject();
  laisserPasserTempsReel(30);  // an exit, were one recorded, would be written meanwhile
  // P3 does have a row, from the arrival given to the whole class, so the query looks for a
  // departure time and not for a missing row.
  EXPECT_TRUE(lignesLocales("SELECT 1 FROM presences_ecole WHERE matricule='P3' AND heure_sortie IS NOT NULL")
                  .isEmpty());
}

TEST_F(EcranPresence, MotsDeLUniversiteEtErreurs) {
  PreferencesStore::instance().setString("secteur", "universite");
  auto* e = ouvrir();
  EXPECT_EQ(texte(e, "titreEcran"), "Présence des étudiants");
  EXPECT_EQ(texte(e, "messagePresence"), "Choisissez une promotion ou scannez un QR.");
  // A class without pupils has its own message, distinct from the one shown before any class is
  // chosen.
  classe(e, "VIDE");
  EXPECT_EQ(texte(e, "messagePresence"), "Aucun étudiant.");
  classe(e);
  // The first call gives everyone an arrival; the second finds nobody left and must say so in the
  // sector's words.
  attendre(e->_toutPresent());
  attendre(e->_toutPresent());
  EXPECT_EQ(BarreMessage::dernier(), "Toute la promotion a déjà une arrivée.");
  PreferencesStore::instance().setString("secteur", "");
  TermesSecteur::ensure();  // the words are held process-wide: the next tests of this program speak of
                            // classes

  enLigne(true);
  // The service is loaded again after the switch to online work and before the first answer is
  // prepared.
  e->service().charger();
  reponse(500, "{}");
  attendre(e->_loadRoster());
  EXPECT_EQ(BarreMessage::dernier(), "Erreur chargement présence : HTTP 500");
  EXPECT_EQ(e->roster().size(), 3);  // the previous roster stays
  // The 500 prepared above still answers here: a failed clocking gives its own message, without
  // the words about loading.
  attendre(e->_pointerLigne(e->roster().first(), "sortie", "12:00"));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : HTTP 500");
  // A successful answer may still record nothing: "complet" means that both times were already
  // there, and the message must say that instead of confirming a departure.
  reponse(200, R"({"status":"success","fait":"complet"})");
  attendre(e->_pointerLigne(e->roster().first(), "sortie", "12:00"));
  EXPECT_EQ(BarreMessage::dernier(), "Déjà pointé (arrivée et sortie).");
}

TEST_F(EcranPresence, CarteDeLAnnee) {
  semerLocal("anneescolaire",
             {{"nom", "2026-2027"}, {"date_debut", "2026-09-07"}, {"date_fin", "2027-07-02"}});
  auto* e = ouvrir();
  // The card needs only the year's bounds, so it shows before a class is chosen; the class joins
  // its title afterwards.
  ASSERT_TRUE(attendreQue([&] { return enfant<QWidget>(e, "carteAnnee")->isVisible(); }));
  classe(e);
  QWidget* c = enfant<QWidget>(e, "carteAnnee");
  EXPECT_EQ(texte(c, "titreCarteAnnee"), "Année 2026-2027 • Classe 6A");
  // From Monday 7 September to Friday 2 July there are 42 full weeks and 5 days, 42 × 5 + 5 = 215
  // weekdays.
  EXPECT_EQ(texte(c, "joursTotal"), "215");
  // The current day counts as done: 7 September to 17 December is 14 weeks and 4 days, 74
  // weekdays. That leaves 215 − 74 = 141, and 74 / 215 is 34.4, shown as 34%.
  EXPECT_EQ(texte(c, "joursParcourus"), "74");
  EXPECT_EQ(texte(c, "joursRestants"), "141");
  EXPECT_EQ(texte(c, "pourcentAnnee"), "34%");
  // Calendar time, not school days: 17 December to 17 June is 6 months, then 15 days to 2 July.
  EXPECT_EQ(texte(c, "resteAnnee"), "Il reste 6 mois et 15 jours");
  capturer("carte_annee");
  cliquer(e, "boutonFiltres");
  EXPECT_FALSE(c->isVisible());  // only with the panel

  // No row bears this year's name, so there are no bounds to count between and the card stays
  // hidden.
  PreferencesStore::instance().setString("annee", "sans bornes");
  auto* autre = ouvrir();
  epuiserEvenements();
  EXPECT_FALSE(enfant<QWidget>(autre, "carteAnnee")->isVisible());
}

TEST_F(EcranPresence, ScanEnChaine) {
  int affichages = 0;
  auto* e = ouvrir();
  classe(e);
  int notices = 0;
  // Declared after both counters and so destroyed before them: its end cuts the connections while
  // the counters still exist.
  QObject garde;  // the counters live no longer than the test
  QObject::connect(e, &PresenceEcoleScreen::rosterAffiche, &garde, [&] { ++affichages; });
  QObject::connect(e, &PresenceEcoleScreen::notificationTraitee, &garde, [&] { ++notices; });
  // A pupil of another class, code with blanks: recorded in the pupil's own class, roster untouched.
  cliquer(e, "boutonScanner");
  scanner("  P9 ");
  QDialog* d = attendreDialogue("resultatScan");
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, "nomScan"), "Zola Dan");
  EXPECT_EQ(texte(d, "classeScan"), "Classe : 5B");
  EXPECT_EQ(texte(d, "phraseScan"), "Arrivée enregistrée à 10:00");
  capturer("resultat_scan", d);
  // The class 5B, the option LAT and the source "scan" are joined; the class in force on the
  // screen, 6A, must not appear in the row.
  const Row r = lignesLocales("SELECT * FROM presences_ecole WHERE matricule='P9'").first();
  EXPECT_EQ(
      r.value("classe").toString() + r.value("optiona").toString() + r.value("source_arrivee").toString(),
      "5BLATscan");
  laisserPasserTempsReel(50);  // a second sheet, were one shown, would open meanwhile
  EXPECT_EQ(affichages, 0);

  // "Scanner suivant" chains the next scan: a pupil of the class, then the same one again, then an unknown
  // code.
  cliquer(d, "scannerSuivant");
  scanner("P2");
  // P2 belongs to the class shown, so this scan does refresh the roster, once.
  ASSERT_TRUE(attendreQue([&] { return affichages == 1; }));
  // Each scan opens its own result sheet, so the pointer is fetched again before its button is
  // used.
  d = attendreDialogue("resultatScan");
  ASSERT_TRUE(d);
  cliquer(d, "scannerSuivant");
  scanner("P2");
  ASSERT_TRUE(attendreQue([&] {
    return texte(dialogue("resultatScan"), "phraseScan") == "Arrivée et sortie déjà enregistrées";
  }));
  capturer("resultat_complet", dialogue("resultatScan"));
  // Three scans end in three signals, but only those of P9 and P2's first pass sent a request; the
  // signal marks the end of the handling, not a sending.
  ASSERT_TRUE(attendreQue([&] { return notices == 3; }));  // the "complet" one sends nothing
  EXPECT_EQ(BarreMessage::dernier(), "Parent notifié par SMS + notification (reste 99 SMS).");
  cliquer(dialogue("resultatScan"), "scannerSuivant");
  scanner("INCONNU");
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Apprenant introuvable pour ce QR."; }))
      << BarreMessage::dernier().toStdString() << " " << nav->courant()->objectName().toStdString();
  // An unknown code gives a message only, with no result sheet and so no button to chain from.
  EXPECT_FALSE(dialogue("resultatScan"));
  // An empty read keeps the scanner open; leaving it ends the chain.
  cliquer(e, "boutonScanner");
  scanner("   ");
  epuiserEvenements();
  EXPECT_EQ(nav->courant()->objectName(), "ScannerScreen");
  capturer("scanner");
  cliquer(nav->courant(), "fermerScanner");
  libererPagesPresence();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == e; }));
  // The direction "Sortie", the SMS switch off: the notice asks for none.
  cliquer(e, "sensSortie");
  enfant<QCheckBox>(e, "envoyerSms")->setChecked(false);
  EXPECT_EQ(enfant<QAbstractButton>(e, "boutonScanner")->text(), "⌗  Scanner (Sortie)");
  cliquer(e, "boutonScanner");
  scanner("P3");
  ASSERT_TRUE(attendreDialogue("resultatScan"));
  EXPECT_EQ(texte(dialogue("resultatScan"), "phraseScan"), "Sortie enregistrée à 10:00");
  // The third request of the test: P9, P2, and now P3. With the SMS switch off the notice is still
  // sent, and only its SMS flag changes to "0".
  ASSERT_TRUE(attendreQue([&] { return requetesPresence().size() == 3; }));
  EXPECT_EQ(requetesPresence().last().valeur("envoyer_sms"), "0");
  EXPECT_EQ(requetesPresence().last().valeur("fait"), "sortie");
  cliquer(dialogue("resultatScan"), "fermerScan");
  const Row p3 = lignesLocales("SELECT * FROM presences_ecole WHERE matricule='P3'").first();
  EXPECT_TRUE(p3.value("heure_arrivee").isNull());  // a departure without any arrival
}

}  // namespace presenceEcranTest
