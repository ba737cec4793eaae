/*
 * Exercises three profile sections through their widgets: invoice and receipt, business day, and
 * receipts with accounting. A test seeds preferences, opens a section, clicks, answers the dialogs
 * that appear, then compares the stored keys, the last notice and the requests the test server
 * received. Saving is asynchronous, so a signal spy set up before the click marks the end of the
 * work, and cancelled actions in the day and receipts sections raise that signal as well. Where
 * one spy spans several actions its count is cumulative. The business day tests also run on a
 * fixed clock, because the effective date is derived from it.
 */
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/options_tenant.h"
#include "core/taches.h"
#include "profil/section_facture_recu.h"
#include "profil/section_journee_exploitation.h"
#include "profil/section_recus_comptabilite.h"
#include "reglages_fixture.h"
#include "support/chemins_essai.h"

namespace {

class FactureRecu : public TestReglagesEntreprise {};

TEST_F(FactureRecu, LeQrCodeParleDeChaqueReponseEtResteSurLePoste) {
  auto* s = ouvrirSection<SectionFactureRecu>(QStringLiteral("Facture et reçu"));
  ASSERT_NE(s, nullptr);
  capturerSection(QStringLiteral("facture_recu"));
  const auto cas = reponses(QStringLiteral("un réglage"));
  // The switch starts off and flips once per reply, so successive cases expect "oui", "non", "oui"
  // and so on. The value is kept on this device whatever the server says, and only the notice's
  // ending and tone follow the reply.
  bool on = false;
  for (const auto& c : cas) {
    SCOPED_TRACE(static_cast<int>(c.cas));
    preparer(c.cas, kFidReglages);
    on = !on;
    // A new spy per round starts from zero; one kept across rounds would already be non-empty and
    // end the wait too early.
    QSignalSpy fin(s, &SectionFactureRecu::enregistre);
    w(QStringLiteral("interrupteur_afficher_qrcode"))->click();
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 30000));
    const auto n = noticeProfil::derniere();
    EXPECT_EQ(n.texte,
              (on ? QStringLiteral("QR sur la facture activé") : QStringLiteral("QR sur la facture retiré")) +
                  c.fin);
    EXPECT_EQ(n.ton, c.ton);
    EXPECT_EQ(n.dureeMs, 5000);
    EXPECT_EQ(pref(QStringLiteral("afficher_qrcode")), on ? QStringLiteral("oui") : QStringLiteral("non"));
    EXPECT_EQ(w(QStringLiteral("interrupteur_afficher_qrcode"))->isChecked(), on);
  }
}

TEST_F(FactureRecu, LaDeviseDeTravailSeConfirmeEtAvertitSansTaux) {
  auto* s = ouvrirSection<SectionFactureRecu>(QStringLiteral("Facture et reçu"), QStringLiteral("Admin"), [] {
    // Seeded in lower case to check that the list still selects USD and that the later choice of
    // USD counts as unchanged.
    PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("usd"));
  });
  ASSERT_NE(s, nullptr);
  auto* choix = w<QComboBox>(QStringLiteral("choixDeviseTravail"));
  EXPECT_EQ(choix->currentText(), QStringLiteral("USD"));

  // The currency shown opens nothing.
  attendre(s->choisirDeviseDefaut(QStringLiteral("USD")));
  EXPECT_EQ(dialogue({}), nullptr);

  // The rows depend on their order. EURO is cancelled, so "usd" is still stored when FCFA begins;
  // FCFA is accepted, so FC then replaces FCFA. The warning is expected for EURO and FCFA, not for
  // FC.
  struct {
    const char* code;
    bool avertit;
    bool confirme;
  } const cas[] = {{"EURO", true, false}, {"FCFA", true, true}, {"FC", false, true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.code);
    const QString code = QLatin1String(c.code);
    // Clears the record so that the check for no request after a cancel covers this round alone.
    serveurEssai().oublierRequetes();
    const QString avant = pref(QStringLiteral("devise"));
    QSignalSpy fin(s, &SectionFactureRecu::enregistre);
    // Emitting the signal by hand reaches the section's handler without moving the list's
    // selection. The text seen at the end of the round was therefore set by the section itself.
    Q_EMIT choix->textActivated(code);
    QDialog* d = nullptr;
    // The condition also stores the dialog it finds in d, so the pointer is usable once the wait
    // has succeeded.
    ASSERT_TRUE(
        attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueDeviseTravail"))) != nullptr; }));
    EXPECT_EQ(choix->currentText(), avant.toUpper());  // nothing moves before the answer
    // The dialog gets a third line when the chosen currency has no known rate, so the label's mere
    // existence is the test for the warning.
    const bool alerte = d->findChild<QLabel*>(QStringLiteral("dialogueDeviseTravail_ligne3")) != nullptr;
    EXPECT_EQ(alerte, c.avertit);
    if (c.avertit && c.confirme) capturer(QStringLiteral("dialogue_devise"), d);
    cliquer(d, c.confirme ? QStringLiteral("dialogueDeviseTravail_accepter")
                          : QStringLiteral("dialogueDeviseTravail_annuler"));
    if (!c.confirme) {
      laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
      EXPECT_EQ(pref(QStringLiteral("devise")), avant);
      EXPECT_TRUE(serveurEssai()
                      .requetesRecues(cheminsEssai::kFactureReglages)
                      .isEmpty());  // "Annuler" calls no service
      continue;
    }
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 30000));
    EXPECT_EQ(pref(QStringLiteral("devise")), code);
    EXPECT_EQ(choix->currentText(), code);
    const auto n = noticeProfil::derniere();
    EXPECT_EQ(n.ton, Ton::Succes);
    EXPECT_EQ(n.dureeMs, 7000);
    // Comparing with avertit checks both directions: the sentence must close the notice for FCFA
    // and must be missing for FC.
    EXPECT_EQ(n.texte.endsWith(QStringLiteral("L'application ne connaît pas de taux pour cette monnaie : les "
                                              "conversions et les équivalences ne "
                                              "s'imprimeront pas.")),
              c.avertit);
  }
}

TEST_F(FactureRecu, LaConversionEnFrancsHorsLigneResteSurLePoste) {
  auto* s = ouvrirSection<SectionFactureRecu>(QStringLiteral("Facture et reçu"));
  ASSERT_NE(s, nullptr);
  // Cut off after the section has opened, so the failure concerns the save and not the loading.
  serveurInjoignable();
  QSignalSpy fin(s, &SectionFactureRecu::enregistre);
  w(QStringLiteral("interrupteur_convertir_enfc"))->click();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 30000));
  EXPECT_EQ(pref(QStringLiteral("convertir_enfc")), QStringLiteral("oui"));
  const auto n = noticeProfil::derniere();
  EXPECT_EQ(n.texte,
            QStringLiteral("Les factures en dollars seront libellées en francs sur ce poste. Appliqué sur ce "
                           "poste. Les autres postes l'auront dès que la connexion revient."));
  // An unsent setting is still stored here, but the notice takes the Attention tone instead of
  // Succes, since the other devices do not have it yet.
  EXPECT_EQ(n.ton, Ton::Attention);
  EXPECT_EQ(n.dureeMs, 6000);
}

TEST_F(FactureRecu, InterrupteursSimplesEtTextesDeLaFacture) {
  auto* s = ouvrirSection<SectionFactureRecu>(QStringLiteral("Facture et reçu"));
  ASSERT_NE(s, nullptr);
  // An absent quantity key shows on; switching off writes "non".
  auto* qte = w(QStringLiteral("interrupteur_qte_dans_proforma"));
  EXPECT_TRUE(qte->isChecked());
  // These plain switches are checked right after the click, without a spy, so their preference and
  // notice have to be in place when the click returns.
  qte->click();
  EXPECT_EQ(pref(QStringLiteral("qte_dans_proforma")), QStringLiteral("non"));
  w(QStringLiteral("interrupteur_afficher_logo"))->click();
  EXPECT_EQ(pref(QStringLiteral("afficher_logo")), QStringLiteral("oui"));
  w(QStringLiteral("interrupteur_numero_ordre_facture"))->click();
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Les factures porteront leur numéro d'ordre du jour, ticket et A4."));

  auto* carte = w<QWidget>(QStringLiteral("cartePersonnaliserFacture"));
  EXPECT_FALSE(carte->isVisible());
  w(QStringLiteral("interrupteur_personaliser_facture"))->click();
  EXPECT_TRUE(carte->isVisible());
  auto* initial = w<QLineEdit>(QStringLiteral("champ_valeur_initial_facture"));
  auto* mention = w<QLineEdit>(QStringLiteral("champ_mention_facture_personalise"));
  // Typed key by key, as a user would, so the length limit applies during entry: the dash and the
  // year are refused and FACT remains.
  QTest::keyClicks(initial, QStringLiteral("FACT-2024"));
  EXPECT_EQ(initial->text(), QStringLiteral("FACT"));  // at most 4 characters
  QTest::keyClicks(mention, QStringLiteral("Facture de la boutique de Gombe Kinshasa"));
  // The 40 characters typed are cut at 25, which leaves "Facture de la boutique de", the text
  // expected in the notice and the preference below.
  EXPECT_EQ(mention->text().size(), 25);
  capturerSection(QStringLiteral("facture_recu_personnalisee"));
  w<QToolButton>(QStringLiteral("champ_valeur_initial_facture_sauver"))->click();
  EXPECT_EQ(pref(QStringLiteral("valeur_initial_facture")), QStringLiteral("FACT"));
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Valeur initiale sauvegardée: FACT"));
  w<QToolButton>(QStringLiteral("champ_mention_facture_personalise_sauver"))->click();
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Mention facture sauvegardée: Facture de la boutique de"));
  // An empty prefix is saved too: invoice numbers fall back to the dated form.
  initial->clear();
  w<QToolButton>(QStringLiteral("champ_valeur_initial_facture_sauver"))->click();
  // The key's presence is checked as well as its value: clearing the prefix must store an empty
  // text, not remove the entry.
  EXPECT_TRUE(PreferencesStore::instance().containsKey(QStringLiteral("valeur_initial_facture")));
  EXPECT_EQ(pref(QStringLiteral("valeur_initial_facture")), QString());
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Valeur initiale sauvegardée: "));
  // Hidden card, saved texts kept.
  w(QStringLiteral("interrupteur_personaliser_facture"))->click();
  EXPECT_FALSE(carte->isVisible());
  EXPECT_EQ(pref(QStringLiteral("mention_facture_personalise")), QStringLiteral("Facture de la boutique de"));
}

TEST_F(FactureRecu, UnCodeInconnuSeMontreFc) {
  auto* s = ouvrirSection<SectionFactureRecu>(QStringLiteral("Facture et reçu"), QStringLiteral("Admin"), [] {
    PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("CDF"));
  });
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(w<QComboBox>(QStringLiteral("choixDeviseTravail"))->currentText(), QStringLiteral("FC"));
  // The choice is compared with the currency shown, not with the stored code. FC is already
  // displayed, so no dialog opens and the unknown "CDF" stays in the preferences untouched.
  attendre(s->choisirDeviseDefaut(QStringLiteral("FC")));
  EXPECT_EQ(dialogue({}), nullptr);
  EXPECT_EQ(pref(QStringLiteral("devise")), QStringLiteral("CDF"));
}

// Pins the clock to 12 March 2026, 15:00, so that the effective date jc_depuis, the day after the
// change, can be compared with a literal.
class Journee : public TestReglagesEntreprise {
 protected:
  void SetUp() override {
    TestReglagesEntreprise::SetUp();
    // Business day state is held outside the fixture object, so a previous test's setting would
    // carry over without this reset. The clock is fixed here as well, before a test opens the
    // section.
    JourneeCommerciale::reinitialiserEtat();
    horloge::fixer(QDateTime(QDate(2026, 3, 12), QTime(15, 0)));
  }
  void TearDown() override {
    // The fixed time would outlast this test and reach the ones that follow, so it is released
    // before the base fixture is taken down.
    horloge::reinitialiser();
    TestReglagesEntreprise::TearDown();
  }
  // Reads the database copy of a setting, which is separate from the preferences. A missing row
  // gives an empty string.
  QString meta(const char* cle) {
    const Rows r = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = ?"), {QLatin1String(cle)});
    return r.isEmpty() ? QString() : r.first().value(QStringLiteral("valeur")).toString();
  }
};

TEST_F(Journee, ActivationConfirmeeAnnuleeEtGardee) {
  auto* s = ouvrirSection<SectionJourneeExploitation>(QStringLiteral("Journée d'exploitation"));
  ASSERT_NE(s, nullptr);
  capturerSection(QStringLiteral("journee_off"));
  auto* inter = w(QStringLiteral("interrupteur_jc_actif"));
  // "Annuler": nothing written, the switch stays off.
  QSignalSpy fin(s, &SectionJourneeExploitation::termine);
  inter->click();
  QDialog* d = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueDecalerJournee"))) != nullptr; }));
  // The click alone must not turn the switch on; it waits for the dialog's answer.
  EXPECT_FALSE(inter->isChecked());
  capturer(QStringLiteral("dialogue_decaler_journee"), d);
  cliquer(d, QStringLiteral("dialogueDecalerJournee_annuler"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("jc_actif")));
  EXPECT_FALSE(inter->isChecked());

  inter->click();
  ASSERT_TRUE(
      attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueDecalerJournee"))) != nullptr; }));
  cliquer(d, QStringLiteral("dialogueDecalerJournee_accepter"));
  // The spy has already counted the cancel, so the accepted change is the second signal. The same
  // hour and the new hour below bring it to 3 and 4; an extra signal would break these equalities.
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 2; }, 30000));
  EXPECT_TRUE(inter->isChecked());
  EXPECT_EQ(pref(QStringLiteral("jc_actif")), QStringLiteral("oui"));
  // The shift takes effect the day after the change: 12 March on the fixed clock gives 13 March.
  EXPECT_EQ(pref(QStringLiteral("jc_depuis")), QStringLiteral("2026-03-13"));
  const auto n = noticeProfil::derniere();
  EXPECT_EQ(n.texte,
            QStringLiteral("Réglage enregistré pour toute l'entreprise. Les autres postes l'appliqueront "
                           "dans la minute."));
  EXPECT_EQ(n.ton, Ton::Succes);
  EXPECT_EQ(n.dureeMs, 7000);
  EXPECT_EQ(w<QLabel>(QStringLiteral("explicationJournee"))->text(),
            QStringLiteral(
                "Les opérations enregistrées entre minuit et 06h comptent pour la veille. La recette d'une "
                "nuit tient donc sur une seule date."));
  capturerSection(QStringLiteral("journee_on"));

  // The hour dialog: the same hour saves nothing; 3 writes "3", tomorrow, and the triggers' copy.
  const int requetes = serveurEssai().requetesRecues(cheminsEssai::kJourneeCommerciale).size();
  // Started without waiting, because the task finishes only after the dialog is answered and the
  // answer comes from the lines below. Blocking on it here would leave nobody to click.
  lancerTache(s->choisirHeureBascule(), QStringLiteral("essai"));
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueFinJournee"))) != nullptr; }));
  capturer(QStringLiteral("dialogue_fin_journee"), d);
  // Six is the hour already in force, as the explanation text above shows. The radio button
  // answers the dialog by itself, and the signal still fires although nothing is saved.
  d->findChild<QRadioButton*>(QStringLiteral("heure_6"))->click();
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 3; }));
  // Compared with the count taken beforehand, since the activation may already have reached this
  // endpoint.
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kJourneeCommerciale).size(), requetes);
  // Moves the clock on so the new effective date, 21 March, differs from the 13 March stored
  // earlier. A date left over from the activation would then be noticed.
  horloge::fixer(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
  serveurInjoignable();
  lancerTache(s->choisirHeureBascule(), QStringLiteral("essai"));
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueFinJournee"))) != nullptr; }));
  d->findChild<QRadioButton*>(QStringLiteral("heure_3"))->click();
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 4; }, 30000));
  EXPECT_EQ(pref(QStringLiteral("jc_heure")), QStringLiteral("3"));
  EXPECT_EQ(pref(QStringLiteral("jc_depuis")), QStringLiteral("2026-03-21"));
  // The database copy has to follow even with the server out of reach, so hour and date are
  // checked there as well as in the preferences.
  EXPECT_EQ(meta("jc_heure"), QStringLiteral("3"));
  EXPECT_EQ(meta("jc_depuis"), QStringLiteral("2026-03-21"));
  EXPECT_EQ(w<QPushButton>(QStringLiteral("boutonHeureBascule"))->text(),
            QStringLiteral("🕑  La journée se termine à 03h 00  ✎"));
  EXPECT_EQ(
      noticeProfil::derniere().texte,
      QStringLiteral("Réglage enregistré. Enregistré sur ce poste. Les autres postes l'auront dès que la "
                     "connexion revient."));
  EXPECT_EQ(noticeProfil::derniere().ton, Ton::Attention);
}

TEST_F(Journee, LaGardeAnnuleeLaisseToutEnPlace) {
  auto* s = ouvrirSection<SectionJourneeExploitation>(
      QStringLiteral("Journée d'exploitation"), QStringLiteral("Admin"), [] {
        auto& p = PreferencesStore::instance();
        // Starts with the shifted day on, so the click tries to switch it off. The guard condition
        // must be set too, or no password dialog would come up to be cancelled.
        p.setString(QStringLiteral("jc_actif"), QStringLiteral("oui"));
        p.setString(AdminGuard::kCleCondition, QStringLiteral("oui"));
      });
  ASSERT_NE(s, nullptr);
  QSignalSpy fin(s, &SectionJourneeExploitation::termine);
  w(QStringLiteral("interrupteur_jc_actif"))->click();
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  DialogueAdminGuard::ouvert()->reject();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_TRUE(w(QStringLiteral("interrupteur_jc_actif"))->isChecked());
  EXPECT_EQ(pref(QStringLiteral("jc_actif")), QStringLiteral("oui"));
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kJourneeCommerciale).isEmpty());
}

TEST_F(Journee, UnUtilisateurVoitLaSectionVide) {
  auto* s = ouvrirSection<SectionJourneeExploitation>(QStringLiteral("Journée d'exploitation"),
                                                      QStringLiteral("User"));
  ASSERT_NE(s, nullptr);
  // Searching by type without a name matches a check box at any depth, so this covers the whole
  // section, not just the main switch.
  EXPECT_EQ(s->findChild<QCheckBox*>(), nullptr);
}

class RecusComptabilite : public TestReglagesEntreprise {
 protected:
  // The order matters: the sector is written after the login and before the screen opens, because
  // it decides which controls are built. The section is then unfolded and pending events drained
  // before its body is taken. A body of another type gives null, which callers assert on.
  SectionRecusComptabilite* ouvrirRecus(const QString& secteur) {
    connecter();
    PreferencesStore::instance().setString(QStringLiteral("secteur"), secteur);
    ouvrir(1000, 1400);
    SectionProfil* p = ecran->section(QStringLiteral("Reçus et comptabilité"));
    p->basculer();
    epuiserEvenements();
    return qobject_cast<SectionRecusComptabilite*>(p->corps());
  }
};

TEST_F(RecusComptabilite, LaMessagerieNePareQueLesSecteursDeChange) {
  for (const char* secteur : {"CHANGE ET MOBILE MONEY", "BUREAU DE CHANGE", "MOBILE MONEY", "SUPERMARCHE"}) {
    SCOPED_TRACE(secteur);
    // Each round starts over: the screen is closed, and preferences, the local login and the
    // server's users are erased. Otherwise the previous sector's screen and account would still be
    // there when the helper logs in again.
    fermer();
    PreferencesStore::instance().clear();
    DatabaseService::instance().execute(QStringLiteral("DELETE FROM login"));
    serveurEssai().avecBase(
        [](ConnexionSqlite& b) { b.execute(QStringLiteral("DELETE FROM utilisateurs")); });
    auto* s = ouvrirRecus(QLatin1String(secteur));
    ASSERT_NE(s, nullptr);
    // True for the first three sectors and false for SUPERMARCHE, which serves as the
    // counterexample. The controls must be absent there, not merely hidden.
    const bool change = QLatin1String(secteur) != QLatin1String("SUPERMARCHE");
    EXPECT_EQ(s->findChild<QCheckBox*>(QStringLiteral("interrupteur_messagerie_financiere")) != nullptr,
              change);
    EXPECT_EQ(s->findChild<QPushButton*>(QStringLiteral("boutonCachetRecus")) != nullptr, change);
    if (change) {
      // In an exchange sector the button exists from the start but stays hidden until the
      // messaging switch is on.
      EXPECT_FALSE(w<QPushButton>(QStringLiteral("boutonGenererMessagerie"))->isVisible());
    }
    if (QLatin1String(secteur) == QLatin1String("CHANGE ET MOBILE MONEY"))
      capturerSection(QStringLiteral("recus_change"), QStringLiteral("Reçus et comptabilité"));
  }
}

TEST_F(RecusComptabilite, UneOptionRefuseeRemetLInterrupteurEtLaCle) {
  auto* s = ouvrirRecus(QStringLiteral("CHANGE ET MOBILE MONEY"));
  ASSERT_NE(s, nullptr);
  const QByteArray json = QByteArrayLiteral("application/json");
  // The refusal arrives as an error status inside a JSON body. Its message is padded with blanks
  // on purpose: the notice must show it trimmed, followed by the sentence saying the switch was
  // put back.
  serveurEssai().setComportement(kOptions,
                                 {0, 200, R"({"status":"error","message":"  Licence absente.  "})", json});
  QSignalSpy fin(s, &SectionRecusComptabilite::termine);
  w(QStringLiteral("interrupteur_messagerie_financiere"))->click();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 30000));
  EXPECT_FALSE(w(QStringLiteral("interrupteur_messagerie_financiere"))->isChecked());
  // Putting the switch back leaves an explicit "non" in the preferences, not a missing key.
  EXPECT_EQ(pref(QStringLiteral("messagerie_financiere")), QStringLiteral("non"));
  EXPECT_FALSE(w<QPushButton>(QStringLiteral("boutonGenererMessagerie"))->isVisible());
  auto n = noticeProfil::derniere();
  EXPECT_EQ(n.texte, QStringLiteral("Licence absente.\nL'interrupteur a été remis comme avant."));
  EXPECT_EQ(n.ton, Ton::Refus);
  EXPECT_EQ(n.dureeMs, 8000);

  // Removes the prepared refusal, so the same click is now accepted and the button appears.
  serveurEssai().effacerComportements();
  w(QStringLiteral("interrupteur_messagerie_financiere"))->click();
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 2; }, 30000));
  EXPECT_TRUE(w<QPushButton>(QStringLiteral("boutonGenererMessagerie"))->isVisible());
  n = noticeProfil::derniere();
  EXPECT_EQ(n.ton, Ton::Succes);
  EXPECT_EQ(n.dureeMs, 5000);
  capturerSection(QStringLiteral("recus_messagerie"), QStringLiteral("Reçus et comptabilité"));
  cliquer(ecran, QStringLiteral("boutonGenererMessagerie"));
  EXPECT_EQ(nav->profondeur(), 2);  // the composer opens over the profile, by name
  nav->back();
  epuiserEvenements();

  // No answer: the tithe keeps its new value with the default notice.
  serveurInjoignable();
  // A server that cannot be reached is treated differently from one that refuses: the refusal
  // above undid the change, whereas here the switch stays on and the setting is sent later.
  w(QStringLiteral("interrupteur_dime"))->click();
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 3; }, 30000));
  EXPECT_TRUE(w(QStringLiteral("interrupteur_dime"))->isChecked());
  n = noticeProfil::derniere();
  EXPECT_EQ(n.texte,
            QStringLiteral("Réglage enregistré sur cet appareil (serveur injoignable : il repartira dès que "
                           "la connexion revient)."));
  EXPECT_EQ(n.ton, Ton::Defaut);
}

TEST_F(RecusComptabilite, LaGardeDemandeUnMotDePasseQuandIlNyEnAPas) {
  auto* s = ouvrirRecus(QStringLiteral("SUPERMARCHE"));
  ASSERT_NE(s, nullptr);
  // Empties the admin password first, so that turning the guard on has to ask for a new one
  // instead of relying on an existing one.
  PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, QString());
  QSignalSpy fin(s, &SectionRecusComptabilite::termine);
  auto* garde = w(QStringLiteral("interrupteur_conditionner_suppression"));
  // Cancelled: nothing stored, the switch stays off.
  garde->click();
  QDialog* d = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueNouveauMdpAdmin"))) != nullptr; }));
  cliquer(d, QStringLiteral("dialogueNouveauMdpAdmin_annuler"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_FALSE(garde->isChecked());
  EXPECT_FALSE(PreferencesStore::instance().containsKey(AdminGuard::kCleCondition));

  garde->click();
  ASSERT_TRUE(
      attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueNouveauMdpAdmin"))) != nullptr; }));
  auto* mdp = d->findChild<QLineEdit*>(QStringLiteral("champNouveauMdp"));
  auto* confirmer = d->findChild<QLineEdit*>(QStringLiteral("champConfirmerMdp"));
  // Each pair isolates one rule. " abc " is five characters as typed but three once trimmed, below
  // the minimum of four, and both entries match. The second pair is long enough and differs in the
  // last character.
  struct {
    const char* premier;
    const char* second;
    const char* refus;
  } const refus[] = {{" abc ", " abc ", "4 caractères minimum."},
                     {"caisse1", "caisse2", "Les deux saisies diffèrent."}};
  for (const auto& r : refus) {
    mdp->setText(QLatin1String(r.premier));
    confirmer->setText(QLatin1String(r.second));
    cliquer(d, QStringLiteral("dialogueNouveauMdpAdmin_enregistrer"));
    // A refused entry leaves the dialog open, which is why the same two fields can be filled again
    // for the next pair and for the valid one.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(noticeProfil::derniere().texte, QString::fromUtf8(r.refus));
    EXPECT_EQ(noticeProfil::derniere().dureeMs, 4000);
  }
  capturer(QStringLiteral("dialogue_mdp_admin"), d);
  // Blanks around either entry do not count.
  mdp->setText(QStringLiteral(" caisse1"));
  confirmer->setText(QStringLiteral("caisse1  "));
  cliquer(d, QStringLiteral("dialogueNouveauMdpAdmin_enregistrer"));
  // The cancel was the first signal and this save is the second. The two refused entries must not
  // emit any, or the count would already have moved past the cancel.
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 2; }, 30000));
  EXPECT_TRUE(garde->isChecked());
  EXPECT_EQ(AdminGuard::mdpDepuis(PreferencesStore::instance()), QStringLiteral("caisse1"));
  // The open screen's own password must match the stored one, so the new value counts without
  // reopening the profile.
  EXPECT_EQ(ecran->mdpAdmin(), QStringLiteral("caisse1"));
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Mot de passe Admin exigé pour toute suppression / modification."));

  // Off keeps the password; on again asks for nothing.
  garde->click();
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 3; }, 30000));
  EXPECT_FALSE(garde->isChecked());
  EXPECT_EQ(AdminGuard::mdpDepuis(PreferencesStore::instance()), QStringLiteral("caisse1"));
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Option désactivée."));
  // The password survived the switch-off, so this activation completes without the creation
  // dialog. Its absence is checked once the fourth signal has arrived, when the work is over.
  garde->click();
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 4; }, 30000));
  EXPECT_EQ(dialogue(QStringLiteral("dialogueNouveauMdpAdmin")), nullptr);
  EXPECT_TRUE(garde->isChecked());
}

}  // namespace
