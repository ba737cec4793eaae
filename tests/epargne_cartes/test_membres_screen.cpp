/*
 * Drives the members' screen as a user would: search, the member form, permissions, deletion,
 * transfer by period, server errors and the card price. Widgets are found by object name, and the
 * results are read from the labels, the message bar and the database. The screen works through
 * tasks, so a test sets up a spy, starts the action and waits for `chargementTermine` or
 * `syncTerminee` before checking. Preferences and the online switch are set before the screen is
 * shown, as it takes them into account when it opens.
 */
#include "ecrans_fixture.h"
#include "secteurs/epargne_cartes/membres_epargne_carte_screen.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"

namespace {
// Reads the labels and not `members()` data, so it shows what is really displayed.
QStringList titres(QWidget* ecran) {
  QStringList t;
  for (QLabel* l : ecran->findChildren<QLabel*>(QStringLiteral("titreMembre"))) t << l->text();
  return t;
}
}  // namespace

TEST_F(EpargneEcrans, MembresRechercheALaValidationSeulement) {
  membre(QStringLiteral("Kabongo"), QStringLiteral("Ali"));
  membre(QStringLiteral("Mukendi"), QStringLiteral("Kasa"));
  // Added through the service, as this member needs a telephone and a profession for the subtitle.
  attendre(service().addMembre(
      Row{{"nom", "Zola"}, {"prenom", "Béa"}, {"telephone", "0811"}, {"profession", "Comptable"}}));
  auto* e = montrer<MembresEpargneCarteScreen>();
  EXPECT_EQ(titres(e).size(), 3);
  EXPECT_EQ(enfant<QLabel>(e, "sousTitreMembre")->text().isEmpty(), false);
  capturer(QStringLiteral("membres"));

  // Created after the screen has loaded, so the counts below cover the searches alone.
  QSignalSpy fin(e, &MembresEpargneCarteScreen::chargementTermine);
  auto* recherche = enfant<QLineEdit>(e, "rechercheMembre");
  recherche->setText(QStringLiteral("ka"));
  laisserPasserTempsReel(50);      // a filter, were typing to start one, would show meanwhile
  EXPECT_EQ(titres(e).size(), 3);  // typing alone does not filter
  // Invoking the signal by name emits it, which stands for the Return key without needing the
  // focus.
  QMetaObject::invokeMethod(recherche, "returnPressed");
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 1; }));
  // "ka" is found in the name Kabongo and in the first name Kasa, whatever the case.
  EXPECT_EQ(titres(e), QStringList({"Kabongo Ali", "Mukendi Kasa"}));
  // Blanks alone lift the filter, and the button starts the search just as Return does.
  recherche->setText(QStringLiteral("  "));
  cliquer(e, "boutonRecherche");
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 2; }));
  EXPECT_EQ(titres(e).size(), 3);
  EXPECT_TRUE(enfant<QWidget>(e, "aucunMembre")->isHidden());
  bool zola = false;
  // The loop looks for the subtitle anywhere, so the test does not depend on the order of the
  // cards.
  for (QLabel* l : e->findChildren<QLabel*>(QStringLiteral("sousTitreMembre")))
    zola |= l->text() == "0811 • Comptable";
  EXPECT_TRUE(zola);
}

TEST_F(EpargneEcrans, FormulaireMembreProfessionAutreEtValeursInconnues) {
  auto* e = montrer<MembresEpargneCarteScreen>();
  // `isHidden` reports the widget's own state, whether or not its parents are on screen.
  EXPECT_FALSE(enfant<QWidget>(e, "aucunMembre")->isHidden());
  QDialog* f = e->_showMembreForm();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Nouveau membre");
  // Nothing is preselected for the profession, unlike the three lists that follow.
  EXPECT_EQ(enfant<QComboBox>(f, "choixProfession")->currentIndex(), -1);
  EXPECT_EQ(enfant<QComboBox>(f, "choixCivilite")->currentText(), "M.");
  EXPECT_EQ(enfant<QComboBox>(f, "choixEtatCivil")->currentText(), "Célibataire");
  EXPECT_EQ(enfant<QComboBox>(f, "choixRelation")->currentText(), "Père");
  EXPECT_TRUE(enfant<QWidget>(f, "ligne_champPreciserProfession")->isHidden());
  // A name made of blanks counts as empty, so the form must refuse it and stay open.
  enfant<QLineEdit>(f, "champNom")->setText(QStringLiteral("   "));
  cliquer(f, "boutonEnregistrer");
  epuiserEvenements();
  EXPECT_EQ(BarreMessage::dernier(), "Le nom est requis.");
  EXPECT_TRUE(f->isVisible());

  enfant<QLineEdit>(f, "champNom")->setText(QStringLiteral(" Ilunga "));
  // Choosing "Autre" is what reveals the field for the free text.
  enfant<QComboBox>(f, "choixProfession")->setCurrentText(QStringLiteral("Autre"));
  EXPECT_FALSE(enfant<QWidget>(f, "ligne_champPreciserProfession")->isHidden());
  enfant<QLineEdit>(f, "champPreciserProfession")->setText(QStringLiteral("Maçon"));
  capturer(QStringLiteral("formulaire_membre"), f);
  // Closing may destroy the dialog, so it is watched through a pointer that clears itself; gone
  // and merely hidden are both accepted.
  QPointer<QDialog> garde(f);
  QSignalSpy fin(e, &MembresEpargneCarteScreen::chargementTermine);
  cliquer(f, "boutonEnregistrer");
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_TRUE(!garde || !garde->isVisible());
  EXPECT_EQ(BarreMessage::dernier(), "Membre enregistré.");
  Row m = sql(false, "SELECT * FROM membres_epargnes_cartes").first();
  // Typed with a space on each side and stored without them.
  EXPECT_EQ(m.value("nom").toString(), "Ilunga");
  // The typed text is stored in place of the word "Autre".
  EXPECT_EQ(m.value("profession").toString(), "Maçon");

  // Stored values outside their lists: "Autre" with the text, and the defaults.
  semis(DatabaseService::instance())
      .execute(QStringLiteral("UPDATE membres_epargnes_cartes SET civilite = 'Dr', "
                              "etat_civil = 'Pacsé', relation_parrain = 'Voisin'"));
  // Read again, so that the form receives the values just written.
  m = sql(false, "SELECT * FROM membres_epargnes_cartes").first();
  f = e->_showMembreForm(m);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Modifier le membre");
  // "Maçon" is not in the list, so the form goes back to "Autre" and puts the text in the extra
  // field. Civil title, marital status and relation have no such field and show their defaults.
  EXPECT_EQ(enfant<QComboBox>(f, "choixProfession")->currentText(), "Autre");
  EXPECT_EQ(enfant<QLineEdit>(f, "champPreciserProfession")->text(), "Maçon");
  EXPECT_EQ(enfant<QComboBox>(f, "choixCivilite")->currentText(), "M.");
  EXPECT_EQ(enfant<QComboBox>(f, "choixEtatCivil")->currentText(), "Célibataire");
  EXPECT_EQ(enfant<QComboBox>(f, "choixRelation")->currentText(), "Père");
  const Row champs = MembresEpargneCarteScreen::champsFormulaire(f);
  EXPECT_EQ(champs.value("profession").toString(), "Maçon");
  // The fields are read from the widgets, so saving this form would replace the stored "Dr" with
  // "M.".
  EXPECT_EQ(champs.value("civilite").toString(), "M.");
  f->close();

  // A stored "Autre" opens the same way; "Autre" left empty stores nothing.
  m.insert(QStringLiteral("profession"), QStringLiteral("Autre"));
  f = e->_showMembreForm(m);
  EXPECT_EQ(enfant<QLineEdit>(f, "champPreciserProfession")->text(), "Autre");
  enfant<QLineEdit>(f, "champPreciserProfession")->clear();
  EXPECT_EQ(MembresEpargneCarteScreen::champsFormulaire(f).value("profession").toString(), "");
  f->close();
}

TEST_F(EpargneEcrans, MembresPermissionsEtModeEnLigne) {
  membre(QStringLiteral("Kabongo"));
  // Deletion is not in this list, yet the member's menu below has no entry for it either.
  reglerPreferences({"ec_ajouter_membre=non", "ec_modifier_membre=non", "ec_vendre_carte=non", "ec_depot=non",
                     "ec_retrait=non"});
  auto* e = montrer<MembresEpargneCarteScreen>();
  EXPECT_TRUE(enfant<QWidget>(e, "boutonNouveauMembre")->isHidden());
  // The form checks the permission itself, so hiding the button is not the only barrier.
  EXPECT_EQ(e->_showMembreForm(), nullptr);
  EXPECT_EQ(BarreMessage::dernier(),
            "Vous n'êtes pas autorisé à enregistrer un membre. Demandez l'accès à votre administrateur.");
  // Passing a row makes it an edit, which depends on a different permission and has its own
  // message.
  EXPECT_EQ(e->_showMembreForm(e->membres().first()), nullptr);
  EXPECT_EQ(BarreMessage::dernier(),
            "Vous n'êtes pas autorisé à modifier une fiche membre. Demandez l'accès à votre administrateur.");
  QMenu* menu = e->menuMembre(e->membres().first());
  for (QAction* a : menu->actions()) EXPECT_TRUE(a->isSeparator()) << a->text().toStdString();
  // The caller owns the menu and has to delete it.
  delete menu;
  EXPECT_FALSE(enfant<QWidget>(e, "boutonSync")->isHidden());
  // Closes the first screen before the role and the mode change.
  nav->back();

  pref("role", "Admin");
  enLigne(true);
  // From here on this variable hides the `enLigne` method, so the mode has to be switched before
  // it.
  auto* enLigne = montrer<MembresEpargneCarteScreen>();
  // The transfer copies between local data and the server; online, the screen already works on the
  // server.
  EXPECT_TRUE(enfant<QWidget>(enLigne, "boutonSync")->isHidden());
  EXPECT_FALSE(enfant<QWidget>(enLigne, "boutonNouveauMembre")->isHidden());
  QStringList entrees;
  menu = enLigne->menuMembre(Row{{"iu", "X"}});
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entrees << a->text();
  delete menu;
  // The "non" values set above are still stored, so the full menu shows that the administrator
  // role overrides them.
  EXPECT_EQ(entrees, QStringList({"Nouvelle carte", "Dépôt / Retrait", "Modifier", "Supprimer"}));
}

TEST_F(EpargneEcrans, SuppressionGardeLesCartes) {
  pref("ec_supprimer_membre", "oui");
  const QString m = membre(QStringLiteral("Zola"));
  const QString c = carte(m);
  // A member without any name gives an empty title, and the avatar falls back to "?".
  attendre(service().addMembre(Row{{"nom", ""}, {"prenom", ""}}));
  auto* e = montrer<MembresEpargneCarteScreen>();
  EXPECT_TRUE(titres(e).contains(QString()));
  bool inconnu = false;
  for (QLabel* l : e->findChildren<QLabel*>(QStringLiteral("avatarMembre"))) inconnu |= l->text() == "?";
  EXPECT_TRUE(inconnu);

  Row zola;
  // Found by key, since the position in the list is not certain.
  for (const Row& r : e->membres())
    if (r.value("iu") == m) zola = r;
  QSignalSpy fin(e, &MembresEpargneCarteScreen::chargementTermine);
  // Started without waiting, because the task pauses on the dialog that the test answers below.
  lancerTache(e->demanderConfirmationSuppression(zola), QStringLiteral("test"));
  QDialog* d = attendreDialogue(QStringLiteral("dialogueSupprimerMembre"));
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QLabel>(d, "texteSuppression")->text(), "Supprimer Zola Jean ?");
  cliquer(d, "confirmerSuppression");
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(BarreMessage::dernier(), "Membre supprimé.");
  EXPECT_EQ(e->membres().size(), 1);
  // Deleting the member must leave the card in place with its status untouched.
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM cartes_membres WHERE iu = ? AND status = '0'", {c}), 1);
}

TEST_F(EpargneEcrans, TransfertParPeriode) {
  membre(QStringLiteral("Kabongo"));
  auto* e = montrer<MembresEpargneCarteScreen>();
  cliquer(e, "boutonSync");
  QDialog* menu = attendreDialogue(QStringLiteral("feuilleSync"));
  ASSERT_TRUE(menu);
  capturer(QStringLiteral("menu_transfert"), menu);

  // Cancelled: nothing is sent.
  cliquer(menu, "exporterServeur");
  QDialog* periode = attendreDialogue(QStringLiteral("dialoguePeriode"));
  ASSERT_TRUE(periode);
  // The proposed range ends today and starts 30 days earlier: 7 March 2025 less 30 days is 5
  // February. Only the first ten characters, the date, are compared.
  EXPECT_EQ(enfant<QAbstractButton>(periode, "dateDu")->text().left(10), "2025-02-05");
  EXPECT_EQ(enfant<QAbstractButton>(periode, "dateAu")->text().left(10), "2025-03-07");
  cliquer(periode, "annulerPeriode");
  laisserPasserTempsReel(50);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(requetes().isEmpty());

  QSignalSpy fin(e, &MembresEpargneCarteScreen::syncTerminee);
  // With true the data goes to the server, with false it comes from there. The call skips the menu
  // and opens the period dialog directly.
  lancerTache(e->_runSync(true), QStringLiteral("test"));
  periode = attendreDialogue(QStringLiteral("dialoguePeriode"));
  ASSERT_TRUE(periode);
  cliquer(periode, "validerPeriode");
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(BarreMessage::dernier(), "Export terminé (1 éléments).");
  EXPECT_EQ(requetes().last().valeur("action"), "sync_import");
  // The waiting dialog must be closed by the time the end is signalled.
  EXPECT_EQ(dialogue(QStringLiteral("attenteGeneration")), nullptr);

  comportement(500, "{}");
  lancerTache(e->_runSync(false), QStringLiteral("test"));
  cliquer(attendreDialogue(QStringLiteral("dialoguePeriode")), "validerPeriode");
  // The same spy counts on, so the second transfer is the second signal. It comes after a failure
  // too.
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 2; }));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur de synchronisation : HTTP 500");
}

TEST_F(EpargneEcrans, MembresErreursDuServeur) {
  // Switched before the member is added, so that the server holds it and the screen reads it from
  // there.
  enLigne(true);
  membre(QStringLiteral("Kabongo"));
  auto* e = montrer<MembresEpargneCarteScreen>();
  ASSERT_EQ(e->membres().size(), 1);

  // A failed reload keeps the list.
  comportement(500, "{}");
  QSignalSpy fin(e, &MembresEpargneCarteScreen::chargementTermine);
  lancerTache(e->_fetch(), QStringLiteral("test"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur de chargement : HTTP 500");
  // Kabongo stays on display even though the reload brought nothing.
  EXPECT_EQ(titres(e), QStringList({"Kabongo Jean"}));

  // A failed save keeps the form open, its input and its button usable again.
  comportement(200, R"({"status":"error","message":"Quota atteint"})");
  QDialog* f = e->_showMembreForm();
  ASSERT_TRUE(f);
  enfant<QLineEdit>(f, "champNom")->setText(QStringLiteral("Ilunga"));
  cliquer(f, "boutonEnregistrer");
  // The HTTP status is 200 here, so the refusal is recognised by the "status" field, and the
  // server's own message is shown.
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Erreur : Quota atteint"; }));
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(enfant<QLineEdit>(f, "champNom")->text(), "Ilunga");
  EXPECT_TRUE(enfant<QLineEdit>(f, "champNom")->isEnabled());
  // While saving, the button shows a waiting text; after a failure it must have its normal label
  // back.
  EXPECT_NE(enfant<QAbstractButton>(f, "boutonEnregistrer")->text(), "Veuillez patienter...");
}

TEST_F(EpargneEcrans, MembresPrixEtDeviseDeCarte) {
  // The general currency, used for cards as long as `devise_carte` is not set.
  pref("devise", "FC");
  // The price is stored as text: spaces are dropped and a comma counts as a decimal point, so "1
  // 500,5" gives 1500.5. Text that is no number, or none at all, gives 0.
  const struct {
    const char* prix;
    double attendu;
  } cas[] = {{"1 500,5", 1500.5}, {"250.25", 250.25}, {"gratuit", 0}, {"", 0}};
  for (const auto& c : cas) {
    pref("prix_carte_epargne", QString::fromUtf8(c.prix));
    // A new screen for each price, so that the changed preference is read.
    auto* e = montrer<MembresEpargneCarteScreen>();
    EXPECT_EQ(e->prixCarte(), c.attendu) << c.prix;
    EXPECT_EQ(e->deviseCarte(), "FC");
    nav->back();
    // Deferred deletions otherwise wait for the event loop; carrying them out now removes the old
    // screen before the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  pref("devise_carte", "USD");
  // The card's own currency takes precedence over the general one, which is still "FC".
  EXPECT_EQ(montrer<MembresEpargneCarteScreen>()->deviseCarte(), "USD");
}
