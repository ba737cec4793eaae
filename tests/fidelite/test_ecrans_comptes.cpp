/*
 * Drives the loyalty accounts screen and its dialogs as a user would, by typing, clicking and
 * reading labels found by object name. An action that opens a dialog stays pending until the
 * dialog is done, so a test starts it as a task, waits for the dialog, acts on it, then polls
 * until the message bar or the list shows the outcome. What the screen says is often checked
 * against the account read back through the service. The admin gate and the delay factor outlive a
 * single screen, so the tests that change them put them back.
 */
#include <QComboBox>
#include <QListWidget>
#include <QMenu>

#include "core/taches.h"

#include "ecrans_fixture.h"
#include "fidelite/fidelite_comptes_screen.h"
#include "fidelite/fidelite_feuilles.h"
#include "fidelite/fidelite_parrain_picker.h"
#include "support/semis_essai.h"

namespace {

class FidEcranComptes : public FidEcrans {
 protected:
  // Writes the role before the screen is built, then waits for the first load so that callers read
  // a settled list. A load that never ends is recorded as a failure, but the screen is still
  // returned.
  FideliteComptesScreen* ouvrirEcran(const QString& role = QStringLiteral("User")) {
    pref(QStringLiteral("role"), role);
    auto* e = montrer(new FideliteComptesScreen);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  static QStringList noms(FideliteComptesScreen* e) {
    QStringList n;
    for (const CompteFidelite& c : e->comptes()) n << c.client;
    return n;
  }
  // All tiles share one object name, so the account id held in a property tells them apart. Gives
  // null when the account isn't in the list shown.
  static QWidget* tuile(FideliteComptesScreen* e, const QString& iu) {
    for (QWidget* t : e->findChildren<QWidget*>(QStringLiteral("tuileCompte")))
      if (t->property("iu").toString() == iu) return t;
    return nullptr;
  }
  // Returns once the list has settled again. The ASSERT leaves only this helper, not the test that
  // called it.
  static void rechercherEt(FideliteComptesScreen* e, const QString& t) {
    enfant<QLineEdit>(e, QStringLiteral("rechercheComptes"))->setText(t);
    ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  }
};

TEST_F(FidEcranComptes, VidesRechercheEtLimite) {
  auto* e = ouvrirEcran();
  const QString aucun =
      QStringLiteral("Aucun compte de fidélité pour l'instant. Le bouton en bas en ouvre un.");
  EXPECT_EQ(texte(e, QStringLiteral("videComptes")), aucun);
  // An empty list has two wordings: one when there is no account at all, the other when a search
  // finds none.
  rechercherEt(e, QStringLiteral("zzz"));
  EXPECT_EQ(texte(e, QStringLiteral("videComptes")),
            QStringLiteral("Aucun compte ne correspond à cette recherche."));
  rechercherEt(e, QStringLiteral("   "));  // spaces only: an empty search
  EXPECT_EQ(texte(e, QStringLiteral("videComptes")), aucun);

  // 45 accounts, five more than the list shows. Names run from "Client 00" to "Client 44" and
  // telephones from 0810000000 to 0810000044, so no opening is refused as a duplicate.
  for (int i = 0; i < 45; ++i)
    ouvrir(QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')),
           QStringLiteral("08100%1").arg(i, 5, 10, QLatin1Char('0')), std::nullopt, true);
  // The field held spaces, so emptying it is still a change of text, and the list read afterwards
  // includes the new accounts.
  rechercherEt(e, QString());
  EXPECT_EQ(e->comptes().size(), 40);
  EXPECT_EQ(e->findChildren<QWidget*>(QStringLiteral("tuileCompte")).size(), 40);
  rechercherEt(e, QStringLiteral("Client 07"));
  EXPECT_EQ(noms(e), QStringList{QStringLiteral("Client 07")});
  capturer(e->window(), QStringLiteral("comptes"));
}

TEST_F(FidEcranComptes, TuilesEtMenuParRole) {
  const CompteFidelite p = ouvrir(QStringLiteral("Papa"), QStringLiteral("0811"));
  const CompteFidelite f = ouvrir(QStringLiteral("Fils"), QStringLiteral("0812"), p);
  CompteFidelite sans = ouvrir(QStringLiteral("Sans Code"), QStringLiteral("0819"), std::nullopt, true);
  // Written to the table directly because the service refuses to open an account without a
  // telephone. Three spaces must be shown as no telephone, not as a blank.
  poserTelephone(sans, QStringLiteral("   "));
  EXPECT_EQ(f.libelleParrainage(), QStringLiteral("Parrain : Papa · pas de parrain 2"));
  // Changed in memory only: the label is worked out from the account's fields, so no such account
  // needs to be stored.
  CompteFidelite deux = f;
  deux.parrain2Iu = QStringLiteral("X");
  deux.parrain2Nom = QStringLiteral("Grand");
  EXPECT_EQ(deux.libelleParrainage(), QStringLiteral("Parrain : Papa · Parrain 2 : Grand"));
  // Without a first sponsor the label says so, even though the second-level fields are still
  // filled.
  CompteFidelite orphelin = deux;
  orphelin.parrainIu.clear();
  EXPECT_EQ(orphelin.libelleParrainage(), QStringLiteral("Sans parrain"));

  auto* e = ouvrirEcran();
  QWidget* t = tuile(e, sans.iu);
  ASSERT_TRUE(t);
  EXPECT_EQ(texte(t, QStringLiteral("identiteCompte")),
            QStringLiteral("Numéro ") + sans.numero + QStringLiteral(" · pas de téléphone"));
  EXPECT_EQ(texte(t, QStringLiteral("sansCode")), QStringLiteral("Aucun code secret posé"));
  EXPECT_EQ(texte(tuile(e, f.iu), QStringLiteral("identiteCompte")),
            QStringLiteral("0812 · numéro ") + f.numero);
  EXPECT_FALSE(enfant<QLabel>(tuile(e, f.iu), QStringLiteral("sansCode")));

  // Turns each entry into "key=text", marking the disabled ones, and deletes the menu. The menu
  // passed in can't be used afterwards.
  const auto entrees = [](QMenu* m) {
    QStringList l;
    for (QAction* a : m->actions())
      l << a->data().toString() + QLatin1Char('=') + a->text() + (a->isEnabled() ? "" : " (grisé)");
    delete m;
    return l;
  };
  // For a seller the purchase entry is missing altogether, while replacing an existing code is
  // listed but disabled.
  EXPECT_EQ(entrees(e->menuDe(f, e)),
            (QStringList{"historique=Historique du client", "modifier=Corriger nom ou téléphone",
                         "code=Réinitialiser le code (propriétaire) (grisé)"}));
  // The same seller may set a first code: the entry has another label and is enabled, because this
  // account has none.
  EXPECT_EQ(entrees(e->menuDe(sans, e)).last(), QStringLiteral("code=Poser un code secret"));
  // A replacement asked without the menu is still refused to a non-owner.
  attendre(e->reinitialiser(f));
  EXPECT_EQ(barre(e), QStringLiteral("Seul le propriétaire peut remplacer un code secret existant."));
  EXPECT_FALSE(dialogue(QStringLiteral("feuilleCode")));

  // Leaves the seller's screen before an administrator's is opened, so e must not be used from
  // here on.
  _nav->back();
  auto* admin = ouvrirEcran(QStringLiteral("Admin"));
  EXPECT_EQ(entrees(admin->menuDe(f, admin)),
            (QStringList{"historique=Historique du client", "modifier=Corriger nom ou téléphone",
                         "acheter=Acheter des points", "code=Réinitialiser le code secret"}));
  capturer(admin->window(), QStringLiteral("comptes_liste"));
}

TEST_F(FidEcranComptes, PremierCodeParUnVendeur) {
  const CompteFidelite sans = ouvrir(QStringLiteral("Sans Code"), QStringLiteral("0815"), std::nullopt, true);
  auto* e = ouvrirEcran();
  ASSERT_TRUE(enfant<QLabel>(tuile(e, sans.iu), QStringLiteral("sansCode")));
  QMenu* m = e->menuDe(sans, e);
  // The code entry is the last of the menu, as the role test shows.
  m->actions().last()->trigger();  // "Poser un code secret": no admin gate
  delete m;
  QDialog* f = attendreDialogue(QStringLiteral("feuilleCode"));
  ASSERT_TRUE(f);
  // With no code to replace, the sheet doesn't ask the client to state a telephone, although this
  // account has one.
  EXPECT_FALSE(enfant<QLineEdit>(f, QStringLiteral("telephoneAnnonce")));
  EXPECT_TRUE(textes(f).contains(QStringLiteral("Poser le code de Sans Code")));
  // Digits only, eight at most.
  auto* code = enfant<QLineEdit>(f, QStringLiteral("codeSecret"));
  EXPECT_EQ(code->maxLength(), 8);
  int pos = 0;
  QString lettres = QStringLiteral("12a");
  // Invalid, not Intermediate: a line edit rejects such input outright, so a letter can't even be
  // typed.
  EXPECT_EQ(code->validator()->validate(lettres, pos), QValidator::Invalid);
  capturer(f, QStringLiteral("feuille_code"));
  saisir(f, QStringLiteral("codeSecret"), QStringLiteral("123"));
  saisir(f, QStringLiteral("confirmationCode"), QStringLiteral("123"));
  cliquer(f, QStringLiteral("remplacerCode"));
  // The refusal comes from the service, so the bar has to be waited for. The sheet must stay open,
  // as the next lines correct the entry in place.
  ASSERT_TRUE(attendreQue(
      [&] { return barre(e) == QStringLiteral("Le code secret doit faire au moins 4 chiffres."); }));
  EXPECT_TRUE(f->isVisible());
  saisir(f, QStringLiteral("codeSecret"), QStringLiteral("4321"));
  saisir(f, QStringLiteral("confirmationCode"), QStringLiteral("4321"));
  cliquer(f, QStringLiteral("remplacerCode"));
  ASSERT_TRUE(attendreQue([&] { return barre(e) == QStringLiteral("Code secret remplacé."); }));
  // The list is loaded again after the change, so the tile is looked up afresh rather than kept
  // from before. Waiting for the tile as well avoids reading a list that is still being refilled.
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && tuile(e, sans.iu); }));
  EXPECT_FALSE(enfant<QLabel>(tuile(e, sans.iu), QStringLiteral("sansCode")));
}

TEST_F(FidEcranComptes, RemplacementRoleGardeTelephone) {
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0812345678"));
  CompteFidelite sansTel = ouvrir(QStringLiteral("Bo"), QStringLiteral("0813"));
  poserTelephone(sansTel, QString());
  QStringList ordre;
  bool laisser = false;
  // Replaces the administrator check with one that notes the reason it was given and answers with
  // the current value of laisser. It holds references to this test's local variables.
  FideliteComptesScreen::setGardeAdmin([&](QWidget*, QString raison) -> QCoro::Task<bool> {
    ordre << raison;
    co_return laisser;
  });
  auto* e = ouvrirEcran(QStringLiteral("Admin"));
  // Can be awaited directly, because a refused gate ends the action before any dialog opens. The
  // accepted one below would wait for the sheet, so it is started as a task.
  attendre(e->reinitialiser(a));  // the gate refuses: no sheet, no message
  EXPECT_EQ(ordre, QStringList{QStringLiteral("Réinitialiser le code secret de Ana")});
  EXPECT_FALSE(dialogue(QStringLiteral("feuilleCode")));
  EXPECT_TRUE(barre(e).isEmpty());

  laisser = true;
  lancerTache(e->reinitialiser(a), QStringLiteral("test"));
  QDialog* f = attendreDialogue(QStringLiteral("feuilleCode"));
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, QStringLiteral("explicationCode")),
            QStringLiteral(
                "Demandez au client son numéro de téléphone et saisissez-le : il doit correspondre à celui "
                "du compte."));
  capturer(f, QStringLiteral("feuille_code_remplacement"));
  // The inner space makes this differ from the stored 0812345678, while the later try with spaces
  // only at the ends is accepted: the entry is trimmed but not otherwise tidied.
  saisir(f, QStringLiteral("telephoneAnnonce"), QStringLiteral("0812 345678"));
  saisir(f, QStringLiteral("codeSecret"), QStringLiteral("5555"));
  saisir(f, QStringLiteral("confirmationCode"), QStringLiteral("5555"));
  cliquer(f, QStringLiteral("remplacerCode"));
  // Read right after the click, with no polling, unlike the answers that come from the service.
  EXPECT_EQ(barre(e), QStringLiteral("Le téléphone annoncé ne correspond pas à celui du compte."));
  EXPECT_TRUE(f->isVisible());
  saisir(f, QStringLiteral("telephoneAnnonce"), QStringLiteral("  0812345678 "));
  cliquer(f, QStringLiteral("remplacerCode"));
  ASSERT_TRUE(attendreQue([&] { return barre(e) == QStringLiteral("Code secret remplacé."); }));
  // The account object dates from before the change and is const, yet the new code passes: the
  // check must read the stored fingerprint, not the copy in hand.
  EXPECT_TRUE(attendre(FideliteService::verifierCode(a, QStringLiteral("5555"))));

  // With no telephone on the account there is nothing to compare, so the field is left out and the
  // explanation ends with the card number instead.
  lancerTache(e->reinitialiser(sansTel), QStringLiteral("test"));
  f = attendreDialogue(QStringLiteral("feuilleCode"));
  ASSERT_TRUE(f);
  EXPECT_FALSE(enfant<QLineEdit>(f, QStringLiteral("telephoneAnnonce")));
  EXPECT_TRUE(texte(f, QStringLiteral("explicationCode")).endsWith(sansTel.numero + QLatin1Char('.')));
  // Removes the replacement gate before the variables it refers to go out of scope; a later call
  // would otherwise use dead references.
  FideliteComptesScreen::setGardeAdmin({});
}

TEST_F(FidEcranComptes, NouveauCompteEtParrain2) {
  const CompteFidelite grand = ouvrir(QStringLiteral("Grand"), QStringLiteral("0801"));
  const CompteFidelite papa = ouvrir(QStringLiteral("Papa"), QStringLiteral("0802"), grand);
  auto* e = ouvrirEcran();
  cliquer(e, QStringLiteral("nouveauCompte"));
  // The cast is unchecked and relies on the object name: only a FeuilleNouveauCompte may carry it.
  auto* f = static_cast<FeuilleNouveauCompte*>(attendreDialogue(QStringLiteral("feuilleNouveauCompte")));
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QPushButton>(f, QStringLiteral("boutonParrain"))->text(),
            QStringLiteral("Aucun (client non parrainé)"));
  // isHidden reads the label's own state, whereas isVisible would also depend on whether its
  // parents are shown.
  EXPECT_TRUE(enfant<QLabel>(f, QStringLiteral("noteParrain2"))->isHidden());
  // The sponsor comes from the picker.
  cliquer(f, QStringLiteral("boutonParrain"));
  // The picker must be open and its load finished before its list is searched; otherwise "Papa"
  // might not be there yet.
  ASSERT_TRUE(
      attendreQue([] { return FeuilleParrain::ouverte() && !FeuilleParrain::ouverte()->chargement(); }));
  auto* liste = FeuilleParrain::ouverte()->findChild<QListWidget*>(QStringLiteral("listeParrains"));
  ASSERT_TRUE(liste);
  QListWidgetItem* item = nullptr;
  for (int i = 0; i < liste->count(); ++i)
    if (liste->item(i)->text().startsWith(QStringLiteral("Papa"))) item = liste->item(i);
  ASSERT_TRUE(item);
  // Emits the signal a double click or the Enter key would cause. The choice reaches the sheet
  // later, hence the wait for the note to appear.
  Q_EMIT liste->itemActivated(item);
  ASSERT_TRUE(attendreQue([&] { return !enfant<QLabel>(f, QStringLiteral("noteParrain2"))->isHidden(); }));
  EXPECT_EQ(texte(f, QStringLiteral("noteParrain2")),
            QStringLiteral("Parrain 2 désigné automatiquement : Grand"));
  EXPECT_EQ(enfant<QPushButton>(f, QStringLiteral("boutonParrain"))->text(), papa.libelle());
  // Hands over a sponsor without going through the picker. Grand has no sponsor, so the note must
  // change its text rather than keep the name from the previous choice.
  f->prendre(grand);
  EXPECT_EQ(texte(f, QStringLiteral("noteParrain2")),
            QStringLiteral("Ce parrain n'a pas lui-même de parrain : il n'y aura pas de parrain 2."));
  // Puts Papa back, since the account opened below is expected to have Papa and then Grand as its
  // sponsors.
  f->prendre(papa);
  capturer(f, QStringLiteral("feuille_nouveau_compte"));

  saisir(f, QStringLiteral("nomClient"), QStringLiteral("Nouvelle"));
  saisir(f, QStringLiteral("telephoneClient"), QStringLiteral("0899"));
  saisir(f, QStringLiteral("codeSecret"), QStringLiteral("1111"));
  saisir(f, QStringLiteral("confirmationCode"), QStringLiteral("2222"));
  cliquer(f, QStringLiteral("ouvrirCompte"));
  ASSERT_TRUE(attendreQue(
      [&] { return barre(e) == QStringLiteral("Les deux saisies du code secret ne sont pas identiques."); }));
  // After a refusal the sheet stays open, is no longer busy and keeps what was typed, so only the
  // wrong field has to be entered again.
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->occupe());
  EXPECT_EQ(enfant<QLineEdit>(f, QStringLiteral("nomClient"))->text(), QStringLiteral("Nouvelle"));
  EXPECT_EQ(enfant<QLineEdit>(f, QStringLiteral("codeSecret"))->text(), QStringLiteral("1111"));

  saisir(f, QStringLiteral("confirmationCode"), QStringLiteral("1111"));
  cliquer(f, QStringLiteral("ouvrirCompte"));
  ASSERT_TRUE(attendreQue([&] { return barre(e).startsWith(QStringLiteral("Compte ouvert. Numéro ")); }));
  // Read back by telephone to get the number drawn for the account, which the message must quote
  // exactly.
  const auto nouveau = attendre(FideliteService::parTelephone(QStringLiteral("0899")));
  ASSERT_TRUE(nouveau);
  EXPECT_EQ(barre(e), QStringLiteral("Compte ouvert. Numéro ") + nouveau->numero + QLatin1Char('.'));
  EXPECT_EQ(nouveau->parrainNom, QStringLiteral("Papa"));
  EXPECT_EQ(nouveau->parrain2Nom, QStringLiteral("Grand"));
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && noms(e).contains(QStringLiteral("Nouvelle")); }));
}

TEST_F(FidEcranComptes, CorrectionParrainEchoueePuisRepris) {
  const CompteFidelite p = ouvrir(QStringLiteral("Papa"), QStringLiteral("0801"));
  const CompteFidelite a = ouvrir(QStringLiteral("ana"), QStringLiteral("0802"), p);
  const CompteFidelite autre = ouvrir(QStringLiteral("Autre"), QStringLiteral("0803"));
  auto* e = ouvrirEcran();
  lancerTache(e->modifier(a), QStringLiteral("test"));
  auto* d = static_cast<DialogueCorrection*>(attendreDialogue(QStringLiteral("dialogueCorrection")));
  ASSERT_TRUE(d);
  EXPECT_EQ(enfant<QPushButton>(d, QStringLiteral("boutonParrain"))->accessibleName(),
            QStringLiteral("Papa"));
  capturer(d, QStringLiteral("dialogue_correction"));
  saisir(d, QStringLiteral("nomClient"), QStringLiteral("Ana Mbuyi"));
  saisir(d, QStringLiteral("telephoneClient"), QString());
  d->prendre(a, false);  // itself: the service refuses the sponsor after the name is saved
  cliquer(d, QStringLiteral("enregistrer"));
  ASSERT_TRUE(attendreQue(
      [&] { return barre(e) == QStringLiteral("Un client ne peut pas être son propre parrain."); }));
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->occupe());
  // Name, telephone and sponsor are not saved as one unit: the first two are already stored when
  // the sponsor is refused, and the earlier sponsor stays. Trying again from the same dialog must
  // therefore work on an account that is already renamed.
  auto lu = attendre(FideliteService::parIu(a.iu));
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->client, QStringLiteral("Ana Mbuyi"));
  EXPECT_EQ(lu->telephone, QString());
  EXPECT_EQ(lu->parrainIu, p.iu);

  d->prendre(autre, false);
  cliquer(d, QStringLiteral("enregistrer"));
  ASSERT_TRUE(attendreQue([&] { return barre(e) == QStringLiteral("Compte corrigé."); }));
  EXPECT_FALSE(d->isVisible());
  lu = attendre(FideliteService::parIu(a.iu));
  EXPECT_EQ(lu->parrainIu, autre.iu);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && tuile(e, a.iu); }));
  EXPECT_EQ(texte(tuile(e, a.iu), QStringLiteral("identiteCompte")),
            QStringLiteral("Numéro ") + a.numero + QStringLiteral(" · pas de téléphone"));

  // "Aucun parrain" then save removes both sponsors.
  lancerTache(e->modifier(*lu), QStringLiteral("test"));
  d = static_cast<DialogueCorrection*>(attendreDialogue(QStringLiteral("dialogueCorrection")));
  ASSERT_TRUE(d);
  d->prendre(std::nullopt, true);
  EXPECT_EQ(enfant<QPushButton>(d, QStringLiteral("boutonParrain"))->accessibleName(),
            QStringLiteral("Aucun parrain"));
  cliquer(d, QStringLiteral("enregistrer"));
  // No message is checked here, so the dialog closing is the sign that the save went through.
  ASSERT_TRUE(attendreQue([&] { return !d->isVisible(); }));
  EXPECT_FALSE(attendre(FideliteService::parIu(a.iu))->aUnParrain());
}

TEST_F(FidEcranComptes, AchatDePoints) {
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  pref(QStringLiteral("fid_valeur_point"), QStringLiteral("2.5"));
  pref(QStringLiteral("fid_devise_point"), QStringLiteral("USD"));
  auto* e = ouvrirEcran(QStringLiteral("Admin"));
  lancerTache(e->acheterPoints(a), QStringLiteral("test"));
  auto* f = static_cast<FeuilleAchatPoints*>(attendreDialogue(QStringLiteral("feuilleAchatPoints")));
  ASSERT_TRUE(f);
  // The rate is written with a decimal comma, two decimals and a non-breaking space before the
  // currency. A plain space in the expected text would not match.
  EXPECT_EQ(texte(f, QStringLiteral("tauxPoint")), QStringLiteral("1 point = 2,50\u00a0USD"));
  // The button must follow the field as it is typed: disabled for each refused sum, enabled as
  // soon as a sum is accepted.
  auto* crediter = enfant<QPushButton>(f, QStringLiteral("crediter"));
  // A typed sum that is refused says why; an empty field only invites.
  for (const auto& [refuse, raison] : QList<QPair<QString, QString>>{
           {"", "Saisissez le montant : les points apparaîtront ici avant que vous validiez."},
           {"0", "Montant versé : le montant doit dépasser zéro."},
           {"-4", "Montant versé : un montant ne peut pas être négatif."},
           {"abc", "Montant versé : « abc » n'est pas un nombre."},
           {"0.0001", "Montant versé : deux décimales au plus."}}) {
    saisir(f, QStringLiteral("montantVerse"), refuse);
    EXPECT_EQ(texte(f, QStringLiteral("apercuPoints")), raison) << refuse.toStdString();
    EXPECT_FALSE(crediter->isEnabled()) << refuse.toStdString();
  }
  // At 2.5 a point, 12,5 gives 12.5 / 2.5 = 5 points. The comma is accepted as the decimal sign,
  // as the refused entries above used a dot.
  saisir(f, QStringLiteral("montantVerse"), QStringLiteral("12,5"));
  EXPECT_TRUE(
      texte(f, QStringLiteral("apercuPoints")).startsWith(QStringLiteral("Ce versement donne 5 point(s)")));
  EXPECT_TRUE(crediter->isEnabled());
  capturer(f, QStringLiteral("feuille_achat_points"));
  f->reject();

  pref(QStringLiteral("fid_valeur_point"), QStringLiteral("3"));
  lancerTache(e->acheterPoints(a), QStringLiteral("test"));
  // The sheet rejected above may still be around under the same name, so the wait asks for one at
  // a different address.
  ASSERT_TRUE(attendreQue([&] {
    auto* n = dialogue(QStringLiteral("feuilleAchatPoints"));
    return n && n != f;
  }));
  f = static_cast<FeuilleAchatPoints*>(dialogue(QStringLiteral("feuilleAchatPoints")));
  // At 3 a point, 1 gives 0.3333...: the screen shows three decimals, 0,333, while the ledger
  // keeps four, 0.3333, as checked below.
  saisir(f, QStringLiteral("montantVerse"), QStringLiteral("1"));
  EXPECT_TRUE(texte(f, QStringLiteral("apercuPoints"))
                  .startsWith(QStringLiteral("Ce versement donne 0,333 point(s)")));
  enfant<QComboBox>(f, QStringLiteral("modePaiement"))->setCurrentText(QStringLiteral("Mobile money"));
  cliquer(f, QStringLiteral("crediter"));
  ASSERT_TRUE(attendreQue([&] { return barre(e) == QStringLiteral("0,333 point(s) crédités à Ana."); }));
  EXPECT_DOUBLE_EQ(reel(QStringLiteral("SELECT point FROM gestion_fidelite WHERE role = 'ACHAT'")), 0.3333);
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT mode_paiement FROM gestion_fidelite WHERE role = 'ACHAT'"))
                .first()
                .first()
                .toString(),
            QStringLiteral("Mobile money"));
}

TEST_F(FidEcranComptes, EnLigneLesRefusSontMontres) {
  // Set before the account is opened, so that the opening already runs in online mode, while the
  // server still answers normally.
  enLigne(true);
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  auto* e = ouvrirEcran();
  ASSERT_EQ(noms(e), QStringList{QStringLiteral("Ana")});
  struct Cas {
    ComportementEssai panne;
    const char* message;
  };
  // A refusal sent with status 200 is shown in the server's own words. A status 500 and an answer
  // that comes too late both give the same general message, which tells the user that nothing was
  // changed.
  const Cas cas[] = {
      {{.statut = 200,
        .corps = R"({"status":"error","message":"Refus du serveur."})",
        .typeContenu = "application/json"},
       "Refus du serveur."},
      {{.statut = 500}, "Serveur injoignable : rien n'a été modifié."},
      {{.delaiMs = 4000}, "Serveur injoignable : rien n'a été modifié."},
  };
  for (const Cas& c : cas) {
    // Drops the previous case's fault first, so that each turn runs under its own fault alone.
    serveurEssai().effacerComportements();
    serveurEssai().setComportement(kCheminFidEssai, c.panne);
    // Shortens the program's delays to 4% only for the case with a late answer, so the test
    // doesn't sit through a full timeout; the other cases run at the normal factor.
    horloge::setFacteurDelais(c.panne.delaiMs ? 0.04 : 1);
    lancerTache(e->modifier(a), QStringLiteral("test"));
    QDialog* d = attendreDialogue(QStringLiteral("dialogueCorrection"));
    ASSERT_TRUE(d);
    saisir(d, QStringLiteral("nomClient"), QStringLiteral("Ana B"));
    cliquer(d, QStringLiteral("enregistrer"));
    ASSERT_TRUE(attendreQue([&] { return barre(e) == QString::fromUtf8(c.message); })) << c.message;
    // The message can appear before the button is enabled again, so this is waited for separately
    // instead of being read at once.
    ASSERT_TRUE(attendreQue([&] {
      return enfant<QPushButton>(d, QStringLiteral("enregistrer"))->isEnabled();
    })) << c.message;
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(enfant<QPushButton>(d, QStringLiteral("enregistrer"))->isEnabled());
    // Clears the turn completely. The last two cases expect the same message, so a bar left over
    // from the second would satisfy the third's wait before its request had ended.
    d->reject();
    epuiserEvenements();
    delete BarreMessage::courante(e);
    epuiserEvenements();
  }
  // Restores the normal factor, which otherwise would stay in force for the tests that follow.
  horloge::setFacteurDelais(1);
}

}  // namespace

namespace {
TEST_F(FidEcranComptes, UneBaseQuiEchoueNeLaissePasDAttente) {
  // With the table gone, every read or write of accounts fails. The screen must still finish
  // loading, which ouvrirEcran checks, and it falls back to the text for an empty list.
  semis(base()).execute(QStringLiteral("DROP TABLE fidelite_comptes"));
  auto* e = ouvrirEcran();
  EXPECT_EQ(texte(e, QStringLiteral("videComptes")),
            QStringLiteral("Aucun compte de fidélité pour l'instant. Le bouton en bas en ouvre un."));
  cliquer(e, QStringLiteral("nouveauCompte"));
  auto* f = static_cast<FeuilleNouveauCompte*>(attendreDialogue(QStringLiteral("feuilleNouveauCompte")));
  ASSERT_TRUE(f);
  saisir(f, QStringLiteral("nomClient"), QStringLiteral("Ana"));
  saisir(f, QStringLiteral("telephoneClient"), QStringLiteral("0811"));
  saisir(f, QStringLiteral("codeSecret"), QStringLiteral("1234"));
  saisir(f, QStringLiteral("confirmationCode"), QStringLiteral("1234"));
  cliquer(f, QStringLiteral("ouvrirCompte"));
  // Waits for any message at all, then checks only how it starts: what follows is the error's own
  // text, which is printed if the check fails.
  ASSERT_TRUE(attendreQue([&] { return !barre(e).isEmpty(); }));
  EXPECT_TRUE(barre(e).startsWith(QStringLiteral("Erreur locale : "))) << barre(e).toStdString();
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->occupe());
}
}  // namespace
