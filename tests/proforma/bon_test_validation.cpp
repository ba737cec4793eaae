/*
 * Covers the step that turns an open basket into a numbered order with a supplier. Some tests call
 * bonsCommandes::traiterEnregistrement directly to check rows, numbers and messages; others go
 * through the preview screen and its sheet up to the print page. Validation gives the open lines a
 * number and a supplier, may add a supplier row, and leaves the number and name in the
 * preferences. The number is made from the moment of validation, so the tests pass a fixed time or
 * freeze the clock.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "bon_base.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/imprimantes_choisies.h"
#include "proforma/bon_appercu.h"
#include "proforma/bon_commandes.h"
#include "proforma/bon_imprimer_screen.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/barre_message.h"

namespace bonTestValidation {

namespace {

// Written as an order number, this moment reads 20261217090503.
const QDateTime kMoment(QDate(2026, 12, 17), QTime(9, 5, 3));

// Starts with three known suppliers: two in the user's own branch, one of them without a
// telephone, and one in another firm. This is enough to tell a clash on the name from a clash on
// the telephone.
class ValidationBons : public BaseBons {
 protected:
  void SetUp() override {
    BaseBons::SetUp();
    fournisseur("Kalala", "0811", "M1", "S1");
    fournisseur("Kabeya", "", "M1", "S1");
    fournisseur("Kasongo", "0999", "M2", "S9");  // another firm's
  }
  void fournisseur(const QString& nom, const QString& tel, const QString& idm, const QString& idSuc) {
    db->insert("fournisseurs",
               {{"nom", nom}, {"tel", tel}, {"idm", idm}, {"id_suc", idSuc}, {"iu", "F-" + nom}});
  }
  ResultatValidationBon valider(const QString& nom, const QString& tel, const QDateTime& moment = kMoment) {
    // The settings are read from the preferences again at each call, and a failure is left to
    // reach the test as an exception.
    return bonsCommandes::traiterEnregistrement(ReglagesBon::depuisPreferences(), nom, tel, "f@x.cd", moment);
  }
};

TEST_F(ValidationBons, FournisseurEtLignes) {
  // A message does not mean the order was refused. It says that no supplier row was added, while
  // the lines are validated all the same, as the checks in the loop show.
  struct Cas {
    const char* nom;
    const char* tel;
    QString message;  // empty: a supplier row is added
  };
  const Cas cas[] = {
      {"Kalala", "0811", bonsCommandes::kMessageTel},   // taken from the suggestions
      {"Nouveau", "0811", bonsCommandes::kMessageTel},  // another supplier's telephone
      {"Nouveau", "0999", bonsCommandes::kMessageTel},  // another firm's supplier counts too
      {"Kabeya", "0700", bonsCommandes::kMessageNom},   // a known name
      {"Mukendi", "0701", QString()},                   // new
      {"", "0702", QString()},                          // an empty name is accepted
  };
  int seconde = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.nom + QString(" ") + c.tel).toStdString());
    // Each pass needs its own open line, since the previous one already carries a supplier and an
    // order number.
    const qint64 ouverte = ligneBon("Ciment", 2, 5);
    ligneBon("Ailleurs", 1, 5, "42", QVariant(), "M1", "S2");
    const int avant = int(fournisseurs().size());
    // Moments ten seconds apart keep the numbers distinct: 090503, then 090513, and so on.
    const ResultatValidationBon r = valider(c.nom, c.tel, kMoment.addSecs(seconde++ * 10));
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(int(fournisseurs().size()), avant + (c.message.isEmpty() ? 1 : 0));
    const Row l = bons("id = ?", {ouverte})[0];
    EXPECT_EQ(l["fournisseur"], c.nom);
    // Null would still mean an open line, so the stored supplier must be a real value in each
    // case.
    EXPECT_FALSE(l["fournisseur"].isNull());
    EXPECT_EQ(l["num"], r.numero);
    EXPECT_EQ(l["etat"], "no");
    EXPECT_EQ(PreferencesStore::instance().texte("facture"), r.numero);
    EXPECT_EQ(PreferencesStore::instance().texte("fournisseur"), c.nom);
    if (c.message.isEmpty()) {
      // Rows come sorted by id, so last() is the one just added.
      const Row f = fournisseurs("nom = ? AND tel = ?", {c.nom, c.tel}).last();
      EXPECT_EQ(f["email"], "f@x.cd");
      EXPECT_EQ(f["adresse"], "");
      EXPECT_EQ(f["idm"], "M1");
      EXPECT_EQ(f["id_suc"], "S1");
      EXPECT_TRUE(f["iu"].toString().startsWith(r.numero));
      // The key is longer than the number it starts with, so it holds something more than the
      // second.
      EXPECT_GT(f["iu"].toString().size(), r.numero.size());
    }
  }
  // The other branch's open lines were never turned into an order.
  EXPECT_EQ(bons("id_suc = 'S2' AND num = '42' AND fournisseur IS NULL").size(), std::size(cas));
}

TEST_F(ValidationBons, DeuxValidationsDansLaMemeSecondeFontDeuxBons) {
  ligneBon("Ciment", 2, 5);
  const QString a = valider("Kalala", "0811").numero;
  ligneBon("Fer", 1, 5);
  const QString b = valider("Kalala", "0811").numero;
  EXPECT_EQ(a, "20261217090503");
  // The number is already taken in this branch, so the next second is used: 090503 becomes 090504.
  EXPECT_EQ(b, "20261217090504");
  // With a fixed width of 14 digits, comparing the texts also compares the times.
  EXPECT_LT(a, b);
  EXPECT_EQ(bons("num = ?", {a}).size(), 1);
  EXPECT_EQ(bons("num = ?", {b}).size(), 1);
  // Another branch's order of that second does not move this one's number.
  ligneBon("Autre", 1, 1, "20261217090600", "Z", "M1", "S2");
  ligneBon("Sel", 1, 5);
  // 09:05:03 plus 57 seconds is 09:06:00, the very number branch S2 holds; it is still given here
  // because numbers are unique per branch.
  EXPECT_EQ(valider("Kalala", "0811", kMoment.addSecs(57)).numero, "20261217090600");
}

TEST_F(ValidationBons, UnePanneNeLaisseRien) {
  const qint64 ouverte = ligneBon("Ciment", 2, 5);
  PreferencesStore::instance().setString("facture", "ancien");
  // The trigger makes each update of an order line fail while inserts still pass, which stops
  // validation in the middle of its work.
  semis(db).execute(
      "CREATE TRIGGER panne BEFORE UPDATE ON bons_commandes BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  const int avant = int(fournisseurs().size());
  EXPECT_THROW(valider("Mukendi", "0701"), std::exception);
  // "Mukendi" is a new name that would normally add a row, so an unchanged count shows that
  // supplier and lines are written together or not at all. The preference keeps its former value
  // too.
  EXPECT_EQ(int(fournisseurs().size()), avant);
  EXPECT_TRUE(bons("id = ?", {ouverte})[0]["fournisseur"].isNull());
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "ancien");

  // On the screen: the red toast, and the document does not open.
  Navigateur nav;
  nav.resize(900, 680);
  nav.show();
  auto* ap = qobject_cast<AppercuBonVentes*>(nav.push("AppercuBonVentes"));
  ASSERT_TRUE(attendreQue([&] { return !ap->chargement(); }));
  // reussie starts as true, so the check below passes only if the signal really carried false.
  bool fini = false, reussie = true;
  // Connected before the click, otherwise a quick answer could be missed.
  QObject::connect(ap, &AppercuBonVentes::validationTerminee, [&](bool r) { fini = true, reussie = r; });
  ap->montrerFenetre();
  QTest::mouseClick(ap->feuille()->enregistrer(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(reussie);
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur : ")) << Avis::dernier().toStdString();
  EXPECT_TRUE(Avis::dernier().contains("disque plein"));
  EXPECT_EQ(nav.courant(), ap);
}

TEST_F(ValidationBons, Ecran) {
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirDocument({});
  // The line helper points to product 1, so Ciment has to be created first; its francs then apply
  // to the first line.
  ASSERT_EQ(produit("Ciment", 100, 0, "FC"), 1);  // the lines' product
  const qint64 fer = produit("Fer", 80);
  ligneBon("Ciment", 2, 50);
  db->rawUpdate("UPDATE bons_commandes SET id_produit = ? WHERE id = ?",
                {QString::number(fer), ligneBon("Fer", 1, 50)});
  ligneBon("Autre utilisateur", 1, 50, "99");
  Navigateur nav;
  nav.resize(900, 680);
  nav.show();
  auto* ap = qobject_cast<AppercuBonVentes*>(nav.push("AppercuBonVentes"));
  ASSERT_TRUE(attendreQue([&] { return !ap->chargement(); }));
  ASSERT_EQ(ap->lignes().size(), 2);
  // Francs and dollars: each line and each currency's total in its own.
  EXPECT_EQ(ap->findChild<QLabel*>("totalGeneralBon")->text(),
            "Total général: 100,00\u00a0FC · 50,00\u00a0USD");
  QStringList totaux;
  for (QLabel* t : ap->findChildren<QLabel*>("totalLigneBon")) totaux << t->text();
  EXPECT_EQ(totaux, (QStringList{"Total : 100,00\u00a0FC", "Total : 50,00\u00a0USD"}));
  QStringList prix;
  for (QLabel* t : ap->findChildren<QLabel*>())
    if (t->text().startsWith("Prix")) prix << t->text();
  EXPECT_EQ(prix, (QStringList{"Prix : 50,00\u00a0FC", "Prix : 50,00\u00a0USD"}));

  FeuilleValidationBon* f = ap->montrerFenetre();
  // Suggestions: this firm and branch only, whatever the case of the text.
  QTest::keyClicks(f->nom(), "ka");
  // Kalala and Kabeya match "ka"; Kasongo does too but belongs to firm M2, hence two and not
  // three.
  ASSERT_TRUE(attendreQue([&] { return f->suggestions()->count() == 2; }));
  EXPECT_EQ(f->suggestions()->item(1)->text(), "Kabeya\nSans téléphone");
  capturerBon(&nav, "validation");
  QTest::mouseClick(f->suggestions()->viewport(), Qt::LeftButton, {},
                    f->suggestions()->visualItemRect(f->suggestions()->item(0)).center());
  // Choosing a suggestion fills both fields and hides the list.
  EXPECT_EQ(f->nom()->text(), "Kalala");
  EXPECT_EQ(f->tel()->text(), "0811");
  EXPECT_FALSE(f->suggestions()->isVisible());

  // The fields outlive the sheet.
  f->fermer();
  epuiserEvenements();
  f = ap->montrerFenetre();
  EXPECT_EQ(f->nom()->text(), "Kalala");

  // Frozen until the print page appears, because the order number checked below is made from this
  // moment.
  horloge::fixer(kMoment);
  QTest::mouseClick(f->enregistrer(), Qt::LeftButton);
  auto* imp = courant<ImprimerBonScreen>(nav);
  ASSERT_NE(imp, nullptr);
  horloge::reinitialiser();
  // Kalala is already known, so the telephone message appears, yet both lines are validated under
  // one number and the print page opens.
  EXPECT_EQ(BarreMessage::dernier(), bonsCommandes::kMessageTel);
  EXPECT_EQ(bons("num = '20261217090503' AND fournisseur = 'Kalala'").size(), 2);
  EXPECT_EQ(bons("num = '99'").size(), 1);
  ASSERT_TRUE(attendreQue([&] { return imp->impressionsTerminees() == 1; }));
}

TEST_F(ValidationBons, SansLigne) {
  Navigateur nav;
  nav.resize(900, 680);
  nav.show();
  auto* ap = qobject_cast<AppercuBonVentes*>(nav.push("AppercuBonVentes"));
  ASSERT_TRUE(attendreQue([&] { return !ap->chargement(); }));
  epuiserEvenements();
  EXPECT_EQ(ap->findChild<QLabel*>("videAppercuBon")->text(), "Aucun bon trouvé.");
  // An empty basket has no save button at all, not merely a disabled one.
  EXPECT_EQ(ap->findChild<QPushButton*>("enregistrerBon"), nullptr);
}

}  // namespace

}  // namespace bonTestValidation
