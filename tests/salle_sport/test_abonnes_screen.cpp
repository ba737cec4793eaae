/*
 * Drives the gym member screen through its real widgets and checks both what it shows and what
 * ends up in the database. The fixture stores three members under a fixed clock; the tests then
 * push a screen on the navigator, act on it, and wait for the notice, list or sheet that proves
 * the asynchronous work is done. Payments are stored before the screen opens, and the online case
 * changes mode before it reads the context its data access is built on. Names are compared in list
 * order, so the sorting is checked along with the content.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/taches.h"
#include "salle_support.h"
#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "secteurs/salle_sport/imprimer_abonnement_salle.h"
#include "secteurs/salle_sport/raccordement_salle_sport.h"
#include "ui/avis.h"

namespace abonnesScreenTest {

namespace {
// The coaching fee follows the flag: 30 for a coached member, 0 otherwise. The default access fee
// of 15000 is the value the edit test later expects to find unchanged.
FicheAbonneSalle fiche(const QString& nom, const QString& tel, bool coaching = false, double acces = 15000) {
  FicheAbonneSalle f;
  f.nom = nom;
  f.telephone = tel;
  f.coaching = coaching;
  f.montantAcces = acces;
  f.montantCoaching = coaching ? 30 : 0;
  f.devise = "FC";
  return f;
}

// Keeps the order of the rows, so a comparison with a fixed list fails on a wrong sort as well as
// on a wrong member.
QStringList noms(const Rows& r) {
  QStringList l;
  for (const Row& a : r) l << a.value("nom").toString();
  return l;
}
}  // namespace

// The three members differ on purpose-relevant points: the first is coached, the second has a
// lower-case name and no coaching, the third has no phone. Tests pick them by position 0, 1 and 2
// in the sorted list, so a new member here shifts those indexes and the expected counts.
class AbonnesSalle : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    raccorderSalleSport();
    // The days left on a subscription are counted from this day, so the expected chips (27 days
    // left, expired for 4) hold only with 5 March 2025.
    horloge::fixer(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    const SalleDonnees d(ContexteSalle::lire());
    ali = attendre(d.ajouterAbonne(fiche("Ali Kasongo", "0810001111", true)));
    attendre(d.ajouterAbonne(fiche("bea Mwamba", "0997812233")));
    attendre(d.ajouterAbonne(fiche("Carine", "")));
  }
  // Returns once the first load is over; without that wait the caller would read an empty list. A
  // timeout is recorded as a failure but does not stop the test.
  AbonnesSalleScreen* ouvrir(bool coaching = false) {
    auto* e = new AbonnesSalleScreen(coaching);
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Stores a cash payment of 10 FC dated at midnight of the given day. The due date comes from
  // that day and the number of months: 1 February with one month gives 1 March.
  void payer(const Row& a, const QString& cat, QDate jour, int mois = 1) {
    const QString actuelle;
    attendre(
        SalleDonnees(ContexteSalle::lire())
            .enregistrerPaiement(PaiementSalle::preparer(a, cat, QDateTime(jour, QTime(0, 0)), "FC", "Cash",
                                                         10, mois, actuelle, ContexteSalle::lire())));
  }
  // The row as returned by the insertion. It is not refreshed, so after an edit only its iu is
  // still a sure way to find the member.
  Row ali;
};

TEST_F(AbonnesSalle, ListeRechercheEtCoachingSeul) {
  auto* e = ouvrir();
  // The sort ignores case: by character code the lower-case "bea" would come after "Carine".
  EXPECT_EQ(noms(e->filtres()), QStringList({"Ali Kasongo", "bea Mwamba", "Carine"}));
  EXPECT_TRUE(e->modeTableau());
  EXPECT_EQ(e->vue()->objectName(), "tableauAbonnes");
  capturerSalle(e, "abonnes_tableau");
  auto* recherche = e->findChild<QLineEdit*>("rechercheAbonnes");
  // The blanks around the text are dropped and the digits may sit anywhere in the phone: 81 is
  // found in 0810001111 and in 0997812233.
  recherche->setText("  81 ");
  EXPECT_EQ(noms(e->filtres()), QStringList({"Ali Kasongo", "bea Mwamba"}));
  recherche->setText("BEA");
  EXPECT_EQ(noms(e->filtres()), QStringList({"bea Mwamba"}));
  recherche->setText("zzz");
  EXPECT_TRUE(e->findChild<QLabel*>("aucunAbonne")->isVisible());
  EXPECT_EQ(e->findChild<QLabel*>("aucunAbonne")->text(), "Aucun abonné.");
  recherche->clear();
  // At this width the screen trades its table for cards. The pending events must run first, since
  // the view changes in answer to the resize.
  _nav->resize(600, 800);
  epuiserEvenements();
  EXPECT_EQ(e->vue()->objectName(), "cartesAbonnes");
  capturerSalle(e, "abonnes_cartes");

  // The coaching variant is pushed over the first screen, which stays alive underneath; its list
  // is used again below.
  auto* c = ouvrir(true);
  EXPECT_EQ(noms(c->filtres()), QStringList({"Ali Kasongo"}));
  c->findChild<QLineEdit*>("rechercheAbonnes")->setText("0997");
  EXPECT_TRUE(c->filtres().isEmpty());  // never a member without coaching
  // The coaching restriction belongs to filtres(); abonnes() still holds the three loaded members.
  EXPECT_EQ(c->abonnes().size(), 3);

  // Tests & évolution only for a coached member.
  QMenu* m = c->_abonneMenu(ali);
  QStringList entrees;
  for (QAction* a : m->actions()) entrees << a->text();
  EXPECT_EQ(entrees, QStringList({"Encaisser abonnement", "Historique des paiements", "QR du membre",
                                  "Tests & évolution", "Modifier", "Supprimer"}));
  // Position 1 is the member without coaching, whose menu must not contain the entry at all, not
  // even disabled.
  EXPECT_FALSE(c->_abonneMenu(e->abonnes()[1])->findChild<QAction*>("tests"));
  m->findChild<QAction*>("tests")->trigger();
  EXPECT_EQ(_nav->courant()->objectName(), "TestsNiveauSalleScreen");  // opened by name
}

TEST_F(AbonnesSalle, FormulaireInscriptionEtModificationGardeLesFrais) {
  auto* e = ouvrir();
  // Called without a row, the form creates a member; called with one, as further down, it edits
  // that member.
  FeuilleSalle* f = e->_showAbonneForm();
  capturerSalle(f, "formulaire");
  // The name is checked before anything asynchronous starts, so the notice can be read right after
  // the click, without a wait.
  cliquer(f, "enregistrerAbonne");
  EXPECT_EQ(Avis::dernier(), "Le nom est obligatoire.");
  EXPECT_TRUE(f->isVisible());
  // The outer blanks must be gone from the stored name, as the queries below look for the exact
  // trimmed text.
  f->findChild<QLineEdit*>("nom")->setText("  Dany Lukusa ");
  f->findChild<QComboBox*>("profession")->setCurrentText("Autre");
  f->findChild<QLineEdit*>("autreProfession")->setText("Boxeur");
  // A blank between thousands and a decimal comma are accepted: this is stored as 20000.5.
  f->findChild<QLineEdit*>("montantAcces")->setText("20 000,50");
  f->findChild<QCheckBox*>("coaching")->setChecked(true);
  // A fee that is no number is named and the form kept, never saved as 0,00.
  struct Refus {
    const char *acces, *coaching, *message;
  };
  // The second case has a valid access fee so that the check gets as far as the coaching fee. The
  // third is a proper number, refused for its sign with a message of its own.
  for (const Refus& r :
       {Refus{"quarante mille", "", "Frais d'accès mensuel : « quarante mille » n'est pas un nombre."},
        Refus{"20 000,50", "abc", "Frais coaching mensuel : « abc » n'est pas un nombre."},
        Refus{"-5", "", "Frais d'accès mensuel : un montant ne peut pas être négatif."}}) {
    f->findChild<QLineEdit*>("montantAcces")->setText(QString::fromUtf8(r.acces));
    f->findChild<QLineEdit*>("montantCoaching")->setText(QString::fromUtf8(r.coaching));
    cliquer(f, "enregistrerAbonne");
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(r.message));
    EXPECT_TRUE(f->isVisible());
  }
  capturerSalle(f, "formulaire_refus");
  // None of the refusals may have written a row, not even one with a fee of zero.
  EXPECT_EQ(
      DatabaseService::instance().rawQuery("SELECT id FROM abonnes_salle WHERE nom='Dany Lukusa'").size(), 0);
  f->findChild<QLineEdit*>("montantAcces")->setText("20 000,50");
  // A coaching fee left empty is not an error, even for a coached member: it is stored as 0.
  f->findChild<QLineEdit*>("montantCoaching")->setText("");
  cliquer(f, "enregistrerAbonne");
  // The notice and the reloaded list are awaited separately, because the notice alone does not
  // prove that the list already counts four members.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Abonné ajouté."; }));
  ASSERT_TRUE(attendreQue([e] { return e->abonnes().size() == 4; }));
  const Row d =
      DatabaseService::instance().rawQuery("SELECT * FROM abonnes_salle WHERE nom='Dany Lukusa'").value(0);
  EXPECT_EQ(d.value("profession"), "Boxeur");
  EXPECT_DOUBLE_EQ(d.value("montant_acces").toDouble(), 20000.5);
  EXPECT_DOUBLE_EQ(d.value("montant_coaching").toDouble(), 0);
  EXPECT_EQ(d.value("coaching"), "oui");
  // A new member's QR token is its own iu, so the code on the card and the record share one
  // identifier.
  EXPECT_EQ(d.value("qr_token"), d.value("iu"));

  // An untouched fee of fifteen thousand is read back as shown.
  f = e->_showAbonneForm(e->abonnes()[0]);
  // The thousands separator is a narrow no-break space. The escape takes exactly four hexadecimal
  // digits, so the three zeros after it are plain text. Saving must parse this same text back to
  // 15000, or editing a phone number would alter the fee.
  EXPECT_EQ(f->findChild<QLineEdit*>("montantAcces")->text(), "15\u202F000,00");
  EXPECT_TRUE(f->findChild<QLineEdit*>("montantCoaching")->isVisible());
  f->findChild<QLineEdit*>("telephone")->setText("0810009999");
  cliquer(f, "enregistrerAbonne");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Abonné modifié."; }));
  const Row a = DatabaseService::instance()
                    .rawQuery("SELECT * FROM abonnes_salle WHERE iu=?", {ali.value("iu")})
                    .value(0);
  EXPECT_DOUBLE_EQ(a.value("montant_acces").toDouble(), 15000);
  EXPECT_DOUBLE_EQ(a.value("montant_coaching").toDouble(), 30);
  EXPECT_EQ(a.value("telephone"), "0810009999");

  // A stored profession outside the list opens under "Autre".
  f = e->_showAbonneForm(
      DatabaseService::instance().rawQuery("SELECT * FROM abonnes_salle WHERE nom='Dany Lukusa'").value(0));
  EXPECT_EQ(f->findChild<QComboBox*>("profession")->currentText(), "Autre");
  EXPECT_EQ(f->findChild<QLineEdit*>("autreProfession")->text(), "Boxeur");
  f->reject();

  // The deletion pauses on its confirmation dialog, so it is launched rather than awaited: the
  // answer is given further down in this same function.
  lancerTache(e->_deleteAbonne(e->abonnes()[1]), "essai");
  QDialog* q = nullptr;
  // The predicate also stores the dialog it finds, leaving q ready for the click once the wait
  // succeeds.
  ASSERT_TRUE(attendreQue([&] { return (q = fenetreOuverte("confirmerSuppression")) != nullptr; }));
  capturerSalle(q, "suppression_abonne");
  cliquer(q, "oui");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Abonné supprimé."; }));
  ASSERT_TRUE(attendreQue([e] { return e->abonnes().size() == 3; }));
}

// The same person twice would split payments and check-ins between two cards: refused whatever the
// name's case or blanks; the member saved under its own name and phone passes.
TEST_F(AbonnesSalle, UnAbonneEnDoubleEstRefuse) {
  auto* e = ouvrir();
  // Saves through the form as a user would, so the duplicate check is met on the same path as in
  // normal use.
  const auto enregistrer = [&](FeuilleSalle* f, const char* nom, const char* tel) {
    f->findChild<QLineEdit*>("nom")->setText(QString::fromUtf8(nom));
    f->findChild<QLineEdit*>("telephone")->setText(QString::fromUtf8(tel));
    cliquer(f, "enregistrerAbonne");
  };
  FeuilleSalle* refusee = e->_showAbonneForm();
  // This pointer turns null if the sheet is destroyed, which lets the test check that the sheet
  // survived without touching freed memory.
  QPointer<FeuilleSalle> garde(refusee);
  // Case, outer blanks, the doubled inner blank and the blanks in the phone all differ from the
  // stored member, yet it counts as the same person.
  enregistrer(refusee, "  ali  KASONGO ", "081 000 1111");
  ASSERT_TRUE(attendreQue(
      [] { return Avis::dernier() == "Erreur : Un abonné avec ce nom et ce téléphone existe déjà."; }));
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT id FROM abonnes_salle").size(), 3);
  // Refused, the sheet stays with what was typed, ready to be corrected.
  ASSERT_TRUE(garde && garde->isVisible());
  // The comparison works on a normalised form, but the field keeps the text exactly as typed.
  EXPECT_EQ(garde->findChild<QLineEdit*>("nom")->text(), "  ali  KASONGO ");
  EXPECT_TRUE(garde->findChild<QPushButton*>("enregistrerAbonne")->isEnabled());
  garde->reject();
  epuiserEvenements();
  enregistrer(e->_showAbonneForm(ali), "Ali Kasongo", "0810001111");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Abonné modifié."; }));
  // The same name with another phone is a different person: both must match for a refusal.
  enregistrer(e->_showAbonneForm(), "Ali Kasongo", "0990000000");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Abonné ajouté."; }));
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT id FROM abonnes_salle").size(), 4);
}

TEST_F(AbonnesSalle, HistoriqueReimpressionEtSuppressionParUnAdmin) {
  PreferencesStore::instance().setString("role", "ADMIN");
  // Due dates become 1 March, then 1 April. From 5 March the later one is 27 days away, which is
  // what the chip shows.
  payer(ali, "ACCES", QDate(2025, 2, 1));
  payer(ali, "ACCES", QDate(2025, 3, 1));
  auto* e = ouvrir();
  EXPECT_EQ(AbonnesSalleScreen::_expiryChip("Salle", AbonnesSalleScreen::_daysLeft(e->echeance(ali, "ACCES")))
                .texte,
            "Salle : 27 j");
  FeuilleSalle* h = e->_showHistory(ali);
  // Each payment has its own frame whose name starts with this prefix, so counting the matches
  // counts the payments shown.
  ASSERT_TRUE(
      attendreQue([h] { return h->findChildren<QFrame*>(QRegularExpression("^paiement_")).size() == 2; }));
  EXPECT_DOUBLE_EQ(h->hauteurRelative(), 0.7);
  const auto echeances = h->findChildren<QLabel*>("echeancePaiement");
  ASSERT_EQ(echeances.size(), 2);
  EXPECT_EQ(echeances[0]->text(), "Échéance : 01/04/2025");  // newest first
  EXPECT_EQ(h->findChildren<QPushButton*>("supprimerPaiement").size(), 2);
  capturerSalle(h, "historique");

  // With the newest first, index 1 is the February payment, hence the due date of 1 March on its
  // receipt.
  h->findChildren<QPushButton*>("reimprimerRecu")[1]->click();
  auto* recu = qobject_cast<ImprimerAbonnementSalle*>(_nav->courant());
  ASSERT_TRUE(recu);
  const QVariantMap m = recu->entrees().paiement;
  EXPECT_EQ(m.value("nom"), "Ali Kasongo");
  EXPECT_EQ(m.value("telephone"), "0810001111");
  EXPECT_EQ(m.value("date_echeance"), "2025-03-01");
  EXPECT_TRUE(m.value("iu").toString().startsWith("V"));
  EXPECT_EQ(m.value("user"), "Caissier");
  EXPECT_DOUBLE_EQ(m.value("montant").toDouble(), 10);
  _nav->back();

  // Deleting the later payment brings the earlier due date back.
  h = e->_showHistory(ali);
  ASSERT_TRUE(attendreQue([h] { return h->findChildren<QPushButton*>("supprimerPaiement").size() == 2; }));
  // Index 0 is the March payment. Once it is gone the due date falls back to 1 March, four days
  // before the fixed clock.
  h->findChildren<QPushButton*>("supprimerPaiement")[0]->click();
  QDialog* q = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (q = fenetreOuverte("confirmerSuppressionPaiement")) != nullptr; }));
  cliquer(q, "oui");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Paiement supprimé."; }));
  EXPECT_EQ(e->echeance(ali, "ACCES"), "2025-03-01");
  EXPECT_EQ(AbonnesSalleScreen::_expiryChip("Salle", AbonnesSalleScreen::_daysLeft(e->echeance(ali, "ACCES")))
                .texte,
            "Salle : expiré (4 j)");
  // The open sheet refreshes itself after the deletion; it is not reopened here.
  ASSERT_TRUE(
      attendreQue([h] { return h->findChildren<QFrame*>(QRegularExpression("^paiement_")).size() == 1; }));
  // Deleting the payment marks one sale with status 1 instead of erasing its row, and leaves the
  // other sale active.
  EXPECT_EQ(nombre("ventes", "status='1'"), 1);
}

TEST_F(AbonnesSalle, SuppressionDesPaiementsReserveeALAdmin) {
  // A payment is needed here: with an empty history, missing delete buttons would prove nothing
  // about the role.
  payer(ali, "ACCES", QDate(2025, 2, 1));
  for (const char* role : {"User", "Appro", ""}) {
    PreferencesStore::instance().setString("role", role);
    auto* e = ouvrir();
    FeuilleSalle* h = e->_showHistory(ali);
    // The reprint button shows that the payments are on screen. Checking for the delete button
    // earlier would pass simply because nothing was drawn yet.
    ASSERT_TRUE(attendreQue([h] { return !h->findChildren<QPushButton*>("reimprimerRecu").isEmpty(); }));
    EXPECT_TRUE(h->findChildren<QPushButton*>("supprimerPaiement").isEmpty()) << role;
    h->reject();
    _nav->back();
  }
  auto* e = ouvrir();
  FeuilleSalle* h = e->_showHistory(e->abonnes()[2]);
  ASSERT_TRUE(attendreQue([h] { return h->findChild<QLabel*>("aucunPaiement") != nullptr; }));
  EXPECT_EQ(h->findChild<QLabel*>("aucunPaiement")->text(), "Aucun paiement enregistré.");
}

TEST_F(AbonnesSalle, EnLigneEchecDeChargementGardeLaListe) {
  // From here on data goes to the test server, so the three members stored locally by SetUp do not
  // appear in the list.
  enLigne();
  const SalleDonnees d(ContexteSalle::lire());
  attendre(d.ajouterAbonne(fiche("Serveur Un", "0811")));
  auto* e = ouvrir();
  EXPECT_EQ(noms(e->abonnes()), QStringList({"Serveur Un"}));
  // An HTTP 200 with valid JSON can still be refused: the body is a bare array, which the screen
  // reports as an invalid answer.
  serveurEssai().setComportement("/meruva/mob/api_salle_sport_mobile.php",
                                 {0, 200, "[]", "application/json"});
  attendre(e->_fetch());
  EXPECT_EQ(Avis::dernier(), "Erreur de chargement : Réponse invalide");
  EXPECT_EQ(noms(e->abonnes()), QStringList({"Serveur Un"}));
  // The loading flag must drop after a failure too, or a wait such as the one in ouvrir() would
  // never end.
  EXPECT_FALSE(e->chargement());
  // A history that could not be read says so; it is not an empty one.
  FeuilleSalle* h = e->_showHistory(e->abonnes()[0]);
  ASSERT_TRUE(attendreQue([h] { return h->findChild<QLabel*>("erreurHistorique") != nullptr; }));
  EXPECT_EQ(h->findChild<QLabel*>("erreurHistorique")->text(),
            "Impossible de charger l'historique des paiements.");
  EXPECT_FALSE(h->findChild<QLabel*>("aucunPaiement"));
  capturerSalle(h, "historique_echec");
}

}  // namespace abonnesScreenTest
