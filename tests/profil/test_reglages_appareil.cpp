/*
 * These GoogleTest cases drive the device sections of the settings screen through Qt widgets and
 * check the exact strings that end up in PreferencesStore. A test typically seeds preferences in a
 * lambda handed to ouvrirSur, finds widgets by object name, acts on them, then compares widget
 * state, stored value and notice or field error. The preferences are one shared singleton, so a
 * case depends on what its own lambda puts there or removes. Widget names are built from
 * preference keys, such as "interrupteur_" or "mention_" plus the key, so renaming either side
 * breaks the lookup.
 */
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include "core/conflits_ouverts.h"
#include "profil/section_donnees_sync.h"
#include "profil/section_ecole.h"
#include "profil/section_epargne_carte.h"
#include "profil/section_notifications.h"
#include "profil/section_produits.h"
#include "profil/section_salle_sport.h"
#include "profil/section_secteur_modules.h"
#include "profil/section_serveur_local.h"
#include "profil/section_taux_change.h"
#include "profil/section_ventes_stock.h"
#include "reglages_fixture.h"
#include "ui/erreur_champ.h"

namespace {

// Adds to the base fixture a way to set the sector, a presence check and a keystroke simulator.
// The tests below all run on it.
class ReglagesAppareil : public TestReglagesEntreprise {
 protected:
  // Stores the sector exactly as given, so a test can choose case, accents and stray spaces. Being
  // static, it can be called from setup lambdas that capture nothing.
  static void secteur(const QString& s) {
    PreferencesStore::instance().setString(QStringLiteral("secteur"), s);
  }
  // Searches the whole widget tree by object name. A hidden widget still counts as existing, so
  // tests about visibility use isVisible instead.
  bool existe(const QString& nom) { return ecran->findChild<QWidget*>(nom) != nullptr; }
  // Types into a field as keystrokes, so that every change goes through its handler.
  static void taper(QWidget* champ, const QString& texte) {
    // Nothing is cleared first: the text goes in at the cursor, after what the field already
    // holds. Callers that want a fresh value call clear() themselves.
    champ->setFocus();
    // One event per character means the handlers also see each intermediate text. Typing "2,5"
    // presents "2", then "2,", then "2,5", which matters for fields that store while the user
    // types.
    for (const QChar c : texte) {
      // The key code is 0 because Qt's text fields insert the text carried by the event, not the
      // code.
      QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      // sendEvent delivers synchronously, so the field's own handlers have run by the time taper
      // returns. Work they post for later still needs epuiserEvenements.
      QApplication::sendEvent(champ, &appui);
    }
  }
};

TEST_F(ReglagesAppareil, SectionsDeSecteurEtLigneHotelSelonLeSecteur) {
  struct Cas {
    const char* secteur;
    bool ecole, salle, epargne, hotel;
  };
  // The rows vary case, accents and outer spaces on purpose: "universite" must act as a sector in
  // capitals would, and " location des biens " must match despite its blanks. RESTAURANT is the
  // control row, with none of the four extras.
  for (const Cas& c :
       {Cas{"ECOLE", true, false, false, false}, Cas{"universite", true, false, false, false},
        Cas{"SALLE DE SPORT", false, true, false, false}, Cas{"salle de sport", false, true, false, false},
        Cas{"EPARGNE A LA CARTE", false, false, true, false}, Cas{"HÔTEL", false, false, false, true},
        Cas{" location des biens ", false, false, false, true},
        Cas{"RESTAURANT", false, false, false, false}}) {
    // fromUtf8 is needed for "HÔTEL": read as Latin-1, the two bytes of the accented letter would
    // become two characters and the sector would not match.
    ouvrirSur<SectionSecteurModules>(QStringLiteral("Secteur et modules"),
                                     [&] { secteur(QString::fromUtf8(c.secteur)); });
    // Comparing presence with the expected flag checks both directions, so a section that shows up
    // for the wrong sector fails as well as one that is absent.
    EXPECT_EQ(ecran->section(QStringLiteral("École")) != nullptr, c.ecole) << c.secteur;
    EXPECT_EQ(ecran->section(QStringLiteral("Salle de sport")) != nullptr, c.salle) << c.secteur;
    EXPECT_EQ(ecran->section(QStringLiteral("Épargne à la carte")) != nullptr, c.epargne) << c.secteur;
    EXPECT_EQ(existe(QStringLiteral("interrupteur_hotel_ancienne_config")), c.hotel) << c.secteur;
    // Every role sees the device sections.
    for (const char* t : {"Données et synchronisation", "Produits", "Notifications", "Ventes et stock",
                          "Mise à jour", "Imprimantes", "Outils", "Serveur local"})
      EXPECT_NE(ecran->section(QString::fromUtf8(t)), nullptr) << t;
  }
}

// Both sectors open the same section under the same title; only the wording changes, from "élève"
// to "étudiant".
TEST_F(ReglagesAppareil, UniversiteParleDEtudiants) {
  for (const char* s : {"UNIVERSITE", "ECOLE"}) {
    auto* e = ouvrirSur<SectionEcole>(QStringLiteral("École"), [&] { secteur(QLatin1String(s)); });
    ASSERT_NE(e, nullptr);
    const bool univ = QLatin1String(s) == QLatin1String("UNIVERSITE");
    EXPECT_EQ(w<QLabel>(QStringLiteral("titrePresenceEcole"))->text(),
              univ ? QStringLiteral("Présence & carte d'étudiant (UNIVERSITE)")
                   : QStringLiteral("Présence & carte d'élève (ECOLE)"));
    auto* mention = w<QPlainTextEdit>(QStringLiteral("mention_ecole_card_mention"));
    // The accessible name is what assistive tools announce, so it has to follow the sector like
    // the visible title does.
    EXPECT_EQ(mention->accessibleName(), univ ? QStringLiteral("Mention bas de carte d'étudiant")
                                              : QStringLiteral("Mention bas de carte d'élève"));
  }
}

// Covers the lenient reading of stored hours first, then the dialog that rewrites them as HH:mm.
TEST_F(ReglagesAppareil, HeuresDeCoursLuesEtEcritesSurDeuxChiffres) {
  struct Cas {
    const char* texte;
    int defaut;
    QTime attendu;
  };
  // Hour and minutes fall back separately: an unreadable or out-of-range hour becomes the default,
  // bad or absent minutes become 0. So "x:30" with default 8 gives 08:30, "25:99" gives 08:00, and
  // "17" alone gives 17:00.
  for (const Cas& c :
       {Cas{"pas une heure", 8, QTime(8, 0)}, Cas{"17", 16, QTime(17, 0)}, Cas{"7:5", 8, QTime(7, 5)},
        Cas{"", 16, QTime(16, 0)}, Cas{"x:30", 8, QTime(8, 30)}, Cas{"25:99", 8, QTime(8, 0)}})
    EXPECT_EQ(SectionEcole::lireHeure(QLatin1String(c.texte), c.defaut), c.attendu) << c.texte;

  // "midi" cannot be read, so the start box must open at 08:00, while "17" must open the end box
  // at 17:00.
  auto* e = ouvrirSur<SectionEcole>(QStringLiteral("École"), [] {
    secteur(QStringLiteral("ECOLE"));
    PreferencesStore::instance().setString(QStringLiteral("ecole_heure_debut"), QStringLiteral("midi"));
    PreferencesStore::instance().setString(QStringLiteral("ecole_heure_fin"), QStringLiteral("17"));
  });
  ASSERT_NE(e, nullptr);
  // The signal is awaited after a confirmation and after a cancellation alike, so it marks the end
  // of the dialog, not a change of value.
  QSignalSpy fin(e, &SectionEcole::heureTraitee);
  // One picture of the dialog is enough, so later calls of choisir skip the capture.
  bool captureFaite = false;
  // Opens the dialog from the given box, checks the time it starts on, then confirms the choice
  // or, with nullopt, cancels. A failed ASSERT inside returns from this lambda only, not from the
  // test.
  const auto choisir = [&](const QString& boite, QTime attenduALOuverture, std::optional<QTime> choix) {
    // Drops emissions from the previous call, otherwise the final wait would succeed at once on an
    // old signal.
    fin.clear();
    w<QPushButton>(boite)->click();
    QDialog* d = nullptr;
    // The dialog may appear after click() has returned, so the lookup is repeated until it yields
    // a pointer, which the predicate also keeps in d.
    ASSERT_TRUE(attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueHeureEcole"))) != nullptr; }));
    auto* champ = d->findChild<QTimeEdit*>(QStringLiteral("dialogueHeureEcole_champ"));
    EXPECT_EQ(champ->time(), attenduALOuverture);
    EXPECT_EQ(champ->displayFormat(), QStringLiteral("HH:mm"));
    if (!captureFaite) capturer(QStringLiteral("ecole_heure"), d);
    captureFaite = true;
    if (choix) champ->setTime(*choix);
    cliquer(d,
            choix ? QStringLiteral("dialogueHeureEcole_ok") : QStringLiteral("dialogueHeureEcole_annuler"));
    // The stored value is read by the caller right after this, so choisir must not return before
    // the dialog's result has been handled.
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  };
  // 7:05 is chosen because both parts have a single digit: the stored text must be padded to
  // "07:05".
  choisir(QStringLiteral("boiteHeureDebut"), QTime(8, 0), QTime(7, 5));
  EXPECT_EQ(pref(QStringLiteral("ecole_heure_debut")), QStringLiteral("07:05"));
  EXPECT_TRUE(w<QPushButton>(QStringLiteral("boiteHeureDebut"))->text().endsWith(QStringLiteral("07:05")));
  // Cancelling must not even normalise the old value: "17" stays "17" and does not become "17:00".
  choisir(QStringLiteral("boiteHeureFin"), QTime(17, 0), std::nullopt);
  EXPECT_EQ(pref(QStringLiteral("ecole_heure_fin")), QStringLiteral("17"));
  // The box opens at what it shows.
  choisir(QStringLiteral("boiteHeureDebut"), QTime(7, 5), QTime(13, 0));
  EXPECT_EQ(pref(QStringLiteral("ecole_heure_debut")), QStringLiteral("13:00"));
}

// The card mention is limited to 80 characters, keeps its blanks, and is stored under a key that
// depends on the section.
TEST_F(ReglagesAppareil, MentionsDeCarteQuatreVingtCaracteresBlancsGardes) {
  struct Cas {
    const char* secteur;
    const char* section;
    const char* cle;
  };
  // The same checks run against two sections, each with its own key; field and counter names are
  // both derived from that key.
  for (const Cas& c : {Cas{"ECOLE", "École", "ecole_card_mention"},
                       Cas{"SUPERMARCHE", "Secteur et modules", "service_card_mention"}}) {
    ouvrirSur<QWidget>(QString::fromUtf8(c.section), [&] { secteur(QLatin1String(c.secteur)); });
    const QString cle = QLatin1String(c.cle);
    auto* m = w<QPlainTextEdit>(QStringLiteral("mention_") + cle);
    taper(m, QStringLiteral("  Carte "));
    EXPECT_EQ(pref(cle), QStringLiteral("  Carte ")) << c.cle;  // written at every keystroke, untrimmed
    // "  Carte " already takes 8 characters, so of the 100 typed here 72 fit and the other 28 are
    // dropped: 8 + 72 = 80.
    taper(m, QString(100, QLatin1Char('x')));
    EXPECT_EQ(m->toPlainText().size(), 80) << c.cle;
    EXPECT_EQ(pref(cle), QStringLiteral("  Carte ") + QString(72, QLatin1Char('x'))) << c.cle;
    EXPECT_EQ(w<QLabel>(QStringLiteral("compteur_") + cle)->text(), QStringLiteral("80/80"));
    // An emptied mention is stored as an empty string. The key must remain, which distinguishes a
    // mention the user erased from one never set.
    m->clear();
    EXPECT_TRUE(PreferencesStore::instance().containsKey(cle));
    EXPECT_EQ(pref(cle), QString()) << c.cle;
  }
}

// The three models behave as one exclusive choice, stored as a single letter.
TEST_F(ReglagesAppareil, SalleDeSportUnSeulModele) {
  auto* s = ouvrirSur<SectionSalleSport>(QStringLiteral("Salle de sport"),
                                         [] { secteur(QStringLiteral("SALLE DE SPORT")); });
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(w<QRadioButton>(QStringLiteral("modeleSalle_B"))->isChecked());  // the default
  // Leaving the default for C must store the letter and switch the other two buttons off, which
  // the loop checks one by one.
  w<QRadioButton>(QStringLiteral("modeleSalle_C"))->click();
  EXPECT_EQ(pref(QStringLiteral("gym_checkin_model")), QStringLiteral("C"));
  for (const char* m : {"A", "B", "C"})
    EXPECT_EQ(w<QRadioButton>(QStringLiteral("modeleSalle_") + QLatin1String(m))->isChecked(),
              QLatin1String(m) == QLatin1String("C"));
  // Tapping the chosen one again keeps it.
  w<QRadioButton>(QStringLiteral("modeleSalle_C"))->click();
  EXPECT_TRUE(w<QRadioButton>(QStringLiteral("modeleSalle_C"))->isChecked());
}

// The card price is stored while it is typed, provided the text so far is an acceptable amount;
// the card currency is checked at the end.
TEST_F(ReglagesAppareil, PrixDeCarteRogneEtDeviseDeCarte) {
  auto* s = ouvrirSur<SectionEpargneCarte>(QStringLiteral("Épargne à la carte"),
                                           [] { secteur(QStringLiteral("EPARGNE A LA CARTE")); });
  ASSERT_NE(s, nullptr);
  auto* prix = w<QLineEdit>(QStringLiteral("champPrixCarteEpargne"));
  // The outer blanks are trimmed but the decimal comma is kept as typed, unlike the exchange
  // rates, which are stored with a point.
  taper(prix, QStringLiteral(" 2,5 "));
  EXPECT_EQ(pref(QStringLiteral("prix_carte_epargne")), QStringLiteral("2,5"));
  // Text that is no amount is refused, with a message, and leaves the stored price alone.
  taper(prix, QStringLiteral("x"));
  EXPECT_EQ(pref(QStringLiteral("prix_carte_epargne")), QStringLiteral("2,5"));
  // Pending events are run before the error label is looked up, so the check does not depend on
  // when the label is created.
  epuiserEvenements();
  ASSERT_NE(erreurChamp::etiquette(prix), nullptr);
  // Nor a negative price or a third decimal: the last amount typed on the way stays stored, and a
  // second refusal in a row still shows its reason.
  const struct {
    // Text typed, price expected in the store afterwards, and message expected under the field.
    const char* saisi;
    const char* stocke;
    const char* refus;
  } cas[] = {{"-5", "2,5", "Prix de la carte : un montant ne peut pas être négatif."},
             {"0,001", "0,00", "Prix de la carte : deux décimales au plus."}};
  // For "-5" both "-" and "-5" are refused, so "2,5" survives. For "0,001" the text passes through
  // "0,00", which is accepted and stored, and only the last digit is refused.
  for (const auto& c : cas) {
    // clear() empties the field without touching the stored price; the "-5" row relies on that,
    // since it still expects "2,5".
    prix->clear();
    taper(prix, QString::fromUtf8(c.saisi));
    epuiserEvenements();
    EXPECT_EQ(pref(QStringLiteral("prix_carte_epargne")), QString::fromUtf8(c.stocke)) << c.saisi;
    ASSERT_NE(erreurChamp::etiquette(prix), nullptr) << c.saisi;
    EXPECT_EQ(erreurChamp::etiquette(prix)->text(), QString::fromUtf8(c.refus));
  }
  prix->clear();
  // A blank is typed because clear() alone stores nothing. The keystroke triggers the handler, and
  // the trimmed text is an empty price, which is accepted.
  taper(prix, QStringLiteral(" "));
  EXPECT_EQ(pref(QStringLiteral("prix_carte_epargne")), QString());
  auto* devise = w<QComboBox>(QStringLiteral("choixDeviseCarte"));
  EXPECT_EQ(devise->currentText(), QStringLiteral("USD"));
  devise->setCurrentIndex(devise->findText(QStringLiteral("FCFA")));
  // Qt emits textActivated only when the user picks an entry, not on setCurrentIndex, so the test
  // emits it itself to reach the handler.
  Q_EMIT devise->textActivated(QStringLiteral("FCFA"));
  EXPECT_EQ(pref(QStringLiteral("devise_carte")), QStringLiteral("FCFA"));
}

// Every plain switch of these sections, for a user who is not the owner: on writes "oui", off "non".
TEST_F(ReglagesAppareil, InterrupteursSimplesOuiNonPourTousLesRoles) {
  struct Cas {
    const char* section;
    const char* secteur;
    // Preference keys of the switches, each one also the end of the switch's object name.
    QStringList cles;
  };
  // The sector matters for the rows whose section or switches depend on it, such as "École"; the
  // general sections are opened under SUPERMARCHE.
  const QList<Cas> cas{
      {"École", "ECOLE", {"ne_pas_afficher_reste_payer", "ecole_samedi_ouvre", "ecole_commerce"}},
      {"Secteur et modules", "HOTEL", {"service_abonnement", "payer_abonnement_date_stricte"}},
      {"Produits",
       "SUPERMARCHE",
       {"gerer_fournisseur", "gerer_les_produits_avec_date_expiration", "colonne_emplacement_produit"}},
      {"Notifications", "SUPERMARCHE", {"envoyer_sms"}},
      {"Ventes et stock",
       "SUPERMARCHE",
       {"ventes_credit_actif", "vente_gros_detail", "clients_pre", "vente_stock_insuffisant",
        "convertir_total_usd"}}};
  for (const Cas& c : cas) {
    ouvrirSur<QWidget>(QString::fromUtf8(c.section), [&] { secteur(QLatin1String(c.secteur)); });
    for (const QString& cle : c.cles) {
      auto* s = w(QStringLiteral("interrupteur_") + cle);
      if (!s) continue;
      // None of these keys is seeded, so an absent preference must read as off.
      EXPECT_FALSE(s->isChecked()) << cle.toStdString();
      s->click();
      EXPECT_EQ(pref(cle), QStringLiteral("oui")) << cle.toStdString();
      EXPECT_TRUE(s->isChecked());
      // Switching off writes an explicit "non" rather than removing the key.
      s->click();
      EXPECT_EQ(pref(cle), QStringLiteral("non")) << cle.toStdString();
      EXPECT_FALSE(s->isChecked());
    }
  }
  // A stored "oui" opens lit.
  ouvrirSur<QWidget>(QStringLiteral("Produits"), [] {
    PreferencesStore::instance().setString(QStringLiteral("gerer_fournisseur"), QStringLiteral("oui"));
  });
  EXPECT_TRUE(w(QStringLiteral("interrupteur_gerer_fournisseur"))->isChecked());
}

// This switch differs from the plain ones: besides storing "oui" or "non", each direction shows
// its own notice asking the user to reopen the dashboard.
TEST_F(ReglagesAppareil, AncienneConfigurationHotelAvertitDeRouvrir) {
  ouvrirSur<SectionSecteurModules>(QStringLiteral("Secteur et modules"),
                                   [] { secteur(QStringLiteral("hôtel")); });
  auto* s = w(QStringLiteral("interrupteur_hotel_ancienne_config"));
  s->click();
  EXPECT_EQ(pref(QStringLiteral("hotel_ancienne_config")), QStringLiteral("oui"));
  // derniere() gives the latest notice only, so the text is checked after each click, before the
  // next one replaces it.
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Ancienne configuration hôtel activée. Rouvrez le tableau de bord."));
  s->click();
  EXPECT_EQ(pref(QStringLiteral("hotel_ancienne_config")), QStringLiteral("non"));
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Nouveau module Hôtel réactivé. Rouvrez le tableau de bord."));
}

// Three switches act as one exclusive choice over a single key, quantite_vente.
TEST_F(ReglagesAppareil, QuantiteParDefautUnSeulChoixAllume) {
  struct Cas {
    const char* stocke;  // null: absent
    const char* allume;  // null: none
  };
  // An absent key lights "one" as the default, but an unknown value such as "deux" lights nothing:
  // it is not treated as the default.
  for (const Cas& c : {Cas{nullptr, "one"}, Cas{"zero25", "zero25"}, Cas{"deux", nullptr}}) {
    ouvrirSur<SectionVentesStock>(QStringLiteral("Ventes et stock"), [&] {
      if (c.stocke)
        PreferencesStore::instance().setString(QStringLiteral("quantite_vente"), QLatin1String(c.stocke));
      else
        PreferencesStore::instance().remove(QStringLiteral("quantite_vente"));
    });
    for (const char* v : {"one", "zero5", "zero25"})
      EXPECT_EQ(w(QStringLiteral("quantite_") + QLatin1String(v))->isChecked(),
                c.allume && QLatin1String(v) == QLatin1String(c.allume))
          << (c.stocke ? c.stocke : "absent") << " " << v;
  }
  // The section is opened with "one" stored and the key is then removed behind its back. If
  // tapping the lit switch wrote anything, the key would reappear.
  ouvrirSur<SectionVentesStock>(QStringLiteral("Ventes et stock"), [] {
    PreferencesStore::instance().setString(QStringLiteral("quantite_vente"), QStringLiteral("one"));
  });
  // The lit switch tapped writes nothing and stays on.
  PreferencesStore::instance().remove(QStringLiteral("quantite_vente"));
  w(QStringLiteral("quantite_one"))->click();
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("quantite_vente")));
  EXPECT_TRUE(w(QStringLiteral("quantite_one"))->isChecked());
  w(QStringLiteral("quantite_zero25"))->click();
  EXPECT_EQ(pref(QStringLiteral("quantite_vente")), QStringLiteral("zero25"));
  // The screen's own accessor has to agree with the store after a change.
  EXPECT_EQ(ecran->quantiteVente(), QStringLiteral("zero25"));
  for (const char* v : {"one", "zero5", "zero25"})
    EXPECT_EQ(w(QStringLiteral("quantite_") + QLatin1String(v))->isChecked(),
              QLatin1String(v) == QLatin1String("zero25"));
}

// Checks that the default order is displayed without being stored, then that a choice survives
// reopening the section.
TEST_F(ReglagesAppareil, OrdreDesLotsParDefautAncienDabord) {
  ouvrirSur<SectionVentesStock>(QStringLiteral("Ventes et stock"));
  auto* ordre = w<QComboBox>(QStringLiteral("choixOrdreLots"));
  EXPECT_EQ(ordre->currentText(), QStringLiteral("Ancien lot d'abord"));
  // Opening the section must not write the default, so the key stays absent until the user
  // chooses.
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("ordre_lots_vente")));
  ordre->setCurrentIndex(1);
  // activated is a user-only signal in Qt, so changing the index from code is not enough to have
  // the choice stored.
  Q_EMIT ordre->activated(1);
  EXPECT_EQ(pref(QStringLiteral("ordre_lots_vente")), QStringLiteral("decroissant"));
  // Reopening rebuilds the choice from the store, which proves that "decroissant" is read back as
  // the second entry.
  ouvrirSur<SectionVentesStock>(QStringLiteral("Ventes et stock"));
  EXPECT_EQ(w<QComboBox>(QStringLiteral("choixOrdreLots"))->currentText(),
            QStringLiteral("Récent lot d'abord"));
}

// Walks through the states of two linked switches: neither role, server, client, server again,
// then off. At no point checked here are both keys "oui".
TEST_F(ReglagesAppareil, ServeurLocalLesDeuxRolesSExcluent) {
  ouvrirSur<SectionServeurLocal>(QStringLiteral("Serveur local"));
  auto* serveur = w(QStringLiteral("interrupteur_reseau_local_serveur"));
  auto* client = w(QStringLiteral("interrupteur_reseau_local"));
  // isVisible() is true only if all the parents are shown too, so the visibility checks need the
  // section to be open on a displayed screen.
  auto* panneau = w<QWidget>(QStringLiteral("ServerManager"));
  // Both keys absent: the first switch alone, off.
  EXPECT_FALSE(serveur->isChecked());
  EXPECT_FALSE(client->isVisible());
  EXPECT_FALSE(panneau->isVisible());
  // Designated server: the client switch (off) and the server control show.
  serveur->click();
  EXPECT_EQ(pref(QStringLiteral("reseau_local_serveur")), QStringLiteral("oui"));
  EXPECT_EQ(pref(QStringLiteral("reseau_local")), QStringLiteral("non"));
  EXPECT_TRUE(client->isVisible());
  EXPECT_FALSE(client->isChecked());
  EXPECT_TRUE(panneau->isVisible());
  capturerSection(QStringLiteral("serveur_local_serveur"));
  // Client of the local server: the first switch goes off and hides the rest.
  client->click();
  EXPECT_EQ(pref(QStringLiteral("reseau_local")), QStringLiteral("oui"));
  EXPECT_EQ(pref(QStringLiteral("reseau_local_serveur")), QStringLiteral("non"));
  EXPECT_FALSE(serveur->isChecked());
  EXPECT_FALSE(client->isVisible());
  // From the client state, serving again stops depending.
  serveur->click();
  EXPECT_EQ(pref(QStringLiteral("reseau_local")), QStringLiteral("non"));
  EXPECT_EQ(pref(QStringLiteral("reseau_local_serveur")), QStringLiteral("oui"));
  EXPECT_FALSE(client->isChecked());
  // Turning the server off writes only its own key.
  PreferencesStore::instance().remove(QStringLiteral("reseau_local"));
  serveur->click();
  EXPECT_EQ(pref(QStringLiteral("reseau_local_serveur")), QStringLiteral("non"));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("reseau_local")));
}

// Rates are stored only by their save button, after validation, unlike the card price, which is
// stored during typing.
TEST_F(ReglagesAppareil, TauxDeChangeControlesAvantDEtreGardes) {
  // Without operation_change set to "oui" the exchange rate section is not on the screen at all.
  ouvrirSur(QStringLiteral("Serveur local"));
  EXPECT_EQ(ecran->section(QStringLiteral("Taux de change")), nullptr);
  ouvrirSur<SectionTauxChange>(QStringLiteral("Taux de change"), [] {
    PreferencesStore::instance().setString(QStringLiteral("operation_change"), QStringLiteral("oui"));
    PreferencesStore::instance().setString(QStringLiteral("taux_achat"), QStringLiteral("2800"));
  });
  auto* achat = w<QLineEdit>(QStringLiteral("champ_taux_achat"));
  EXPECT_EQ(achat->text(), QStringLiteral("2800"));
  achat->clear();
  taper(achat, QStringLiteral("abc"));
  EXPECT_EQ(pref(QStringLiteral("taux_achat")), QStringLiteral("2800"));  // typing alone stores nothing
  // An empty rate may be saved: the key stays with an empty value, whereas "0" is refused further
  // down.
  achat->clear();
  w<QToolButton>(QStringLiteral("enregistrer_taux_achat"))->click();
  EXPECT_TRUE(PreferencesStore::instance().containsKey(QStringLiteral("taux_achat")));
  EXPECT_EQ(pref(QStringLiteral("taux_achat")), QString());
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Taux d'achat enregistré"));
  EXPECT_EQ(noticeProfil::derniere().dureeMs, 4000);
  auto* vente = w<QLineEdit>(QStringLiteral("champ_taux_vente"));
  // The blanks, including the one between the thousands, are removed and the comma becomes a
  // point: " 2 850,5" is stored as "2850.5".
  taper(vente, QStringLiteral(" 2 850,5"));
  w<QToolButton>(QStringLiteral("enregistrer_taux_vente"))->click();
  EXPECT_EQ(pref(QStringLiteral("taux_vente")), QStringLiteral("2850.5"));
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Taux de vente enregistré"));
  // Refused under the field, the kept rate stays.
  for (const auto& [saisi, refus] :
       {std::pair{"0", "Taux de Vente : un taux doit être supérieur à 0."},
        std::pair{"abc", "Taux de Vente : « abc » n'est pas un nombre."},
        std::pair{"-2800", "Taux de Vente : un taux doit être supérieur à 0."}}) {
    // Names the typed value in any failure of this turn, including from the assertions that carry
    // no message of their own.
    SCOPED_TRACE(saisi);
    vente->clear();
    taper(vente, QString::fromUtf8(saisi));
    // The check runs on the save button, so the refusal appears only after this click. Negative
    // rates and zero share one message; text that is no number is quoted back.
    w<QToolButton>(QStringLiteral("enregistrer_taux_vente"))->click();
    EXPECT_EQ(pref(QStringLiteral("taux_vente")), QStringLiteral("2850.5"));
    ASSERT_NE(erreurChamp::etiquette(vente), nullptr);
    EXPECT_EQ(erreurChamp::etiquette(vente)->text(), QString::fromUtf8(refus));
  }
}

// Each entry must open its page through the navigation; the pages are replaced by plain widgets so
// that only the link is tested.
TEST_F(ReglagesAppareil, EntreesVersLesAutresEcransPourTousLesRoles) {
  struct Cas {
    const char* section;
    const char* entree;
    const char* page;
  };
  for (const Cas& c : {Cas{"Imprimantes", "entreeImprimantes", "PrinterServicesScreen"},
                       Cas{"Outils", "entreeOutilsCodes", "BrivexBareCodeScreen"},
                       Cas{"Données et synchronisation", "entreeDonneesEnLigne", "SyncStatsScreen"}}) {
    QVariantMap recus;
    bool ouverte = false;
    const QString page = QLatin1String(c.page);
    // The factory holds ouverte and recus by reference, so it must not outlive this turn of the
    // loop; retirer drops it at the end.
    Pages::enregistrer(page, [&](const QVariantMap& args) {
      ouverte = true;
      recus = args;
      return new QWidget;
    });
    ouvrirSur<QWidget>(QString::fromUtf8(c.section));
    cliquer(ecran, QLatin1String(c.entree));
    // The page may be created after the click has returned, so the test waits until the factory
    // has run before it looks at the current page.
    ASSERT_TRUE(attendreQue([&] { return ouverte; }));
    EXPECT_TRUE(ouverte) << c.page;
    // The factory returns a widget without a name, so finding the page name here shows that it was
    // set when the page was opened.
    EXPECT_EQ(nav->courant()->objectName(), page);
    if (page == QLatin1String("SyncStatsScreen")) {
      EXPECT_EQ(recus.value(QStringLiteral("initialTab")).toInt(), 0);
    }
    nav->back();
    Pages::retirer(page);
  }
  // The update section sits in its place.
  ouvrirSur<QWidget>(QStringLiteral("Mise à jour"));
  EXPECT_NE(ecran->findChild<QWidget*>(QStringLiteral("MiseAJourSection")), nullptr);
}

// The "Données en ligne" card says how many conflicts the firm has open, only while there are some,
// follows the count as a reception changes it, and opens their list.
TEST_F(ReglagesAppareil, LaCarteDonneesEnLigneCompteLesConflits) {
  bool ouverte = false;
  Pages::enregistrer(QStringLiteral("ConflitsScreen"), [&](const QVariantMap&) {
    ouverte = true;
    return new QWidget;
  });
  // The count is set before the section opens, so the card must show it from the start and not
  // only on a later change.
  ConflitsOuverts::fixer(2);
  ouvrirSur<QWidget>(QStringLiteral("Données et synchronisation"));
  auto* compte = w<QToolButton>(QStringLiteral("conflitsDonneesEnLigne"));
  ASSERT_NE(compte, nullptr);
  EXPECT_TRUE(compte->isVisible());
  EXPECT_EQ(compte->text(), QStringLiteral("⚠ 2 conflits entre postes à régler"));
  capturerSection(QStringLiteral("donnees_conflits"));
  // The same button pointer is kept throughout: the text must change in place, without reopening,
  // and switch to the singular for 1.
  ConflitsOuverts::fixer(1);
  EXPECT_EQ(compte->text(), QStringLiteral("⚠ 1 conflit entre postes à régler"));
  compte->click();
  ASSERT_TRUE(attendreQue([&] { return ouverte; }));
  nav->back();
  // Zero hides the button instead of showing an empty count. It also leaves the shared count at
  // zero once the test is done.
  ConflitsOuverts::fixer(0);
  EXPECT_FALSE(compte->isVisible());
  Pages::retirer(QStringLiteral("ConflitsScreen"));
}

}  // namespace

namespace {

// Every device section opened, for each sector that has sections of its own.
TEST_F(ReglagesAppareil, ToutesLesSectionsSOuvrentPourChaqueSecteur) {
  // Sections expected whatever the sector. "Taux de change" belongs here only because the setup
  // below turns operation_change on.
  const QStringList communes{"Données et synchronisation",
                             "Secteur et modules",
                             "Produits",
                             "Notifications",
                             "Ventes et stock",
                             "Mise à jour",
                             "Imprimantes",
                             "Outils",
                             "Serveur local",
                             "Taux de change"};
  struct Cas {
    const char* secteur;
    const char* nom;
    const char* propre;  // the sector's own section, or the zone card
  };
  // ECOLE and UNIVERSITE share one section. The last two rows have no section of their own: their
  // extra is a card or a switch, checked after the loop.
  for (const Cas& c : {Cas{"ECOLE", "ecole", "École"}, Cas{"UNIVERSITE", "universite", "École"},
                       Cas{"SALLE DE SPORT", "salle_sport", "Salle de sport"},
                       Cas{"EPARGNE A LA CARTE", "epargne", "Épargne à la carte"},
                       Cas{"SERVICE ABONNEMENT", "abonnement", nullptr}, Cas{"HOTEL", "hotel", nullptr}}) {
    // The setup turns on the optional parts, so that the exchange section exists and the local
    // server section opens in its server state.
    ouvrirSur(QStringLiteral("Serveur local"), [&] {
      secteur(QLatin1String(c.secteur));
      auto& p = PreferencesStore::instance();
      p.setString(QStringLiteral("operation_change"), QStringLiteral("oui"));
      p.setString(QStringLiteral("reseau_local_serveur"), QStringLiteral("oui"));
      p.setString(QStringLiteral("ecole_card_mention"),
                  QStringLiteral("Cette carte est strictement personnelle."));
    });
    QStringList titres = communes;
    if (c.propre) titres.prepend(QString::fromUtf8(c.propre));
    for (const QString& t : titres) {
      SectionProfil* s = ecran->section(t);
      ASSERT_NE(s, nullptr) << c.nom << " " << t.toStdString();
      // basculer flips the state, so calling it on a section that is already open would close it
      // again.
      if (!s->estOuverte()) s->basculer();
      // Once a section is open its body must have been built; a null body would mean a heading
      // with nothing under it.
      EXPECT_NE(s->corps(), nullptr) << c.nom << " " << t.toStdString();
    }
    // Checked for every sector, so the zone card must be there for "abonnement" and absent for the
    // four others.
    EXPECT_EQ(ecran->findChild<QWidget*>(QStringLiteral("carteZoneAbonnes")) != nullptr,
              QLatin1String(c.nom) == QLatin1String("abonnement"));
    EXPECT_EQ(existe(QStringLiteral("interrupteur_hotel_ancienne_config")),
              QLatin1String(c.nom) == QLatin1String("hotel"));
    // Lets the layout settle after so many sections have opened, before the column is captured
    // under the sector's short name.
    epuiserEvenements();
    capturer(QStringLiteral("appareil_") + QLatin1String(c.nom),
             ecran->findChild<QWidget*>(QStringLiteral("colonneProfil")));
  }
}

}  // namespace
