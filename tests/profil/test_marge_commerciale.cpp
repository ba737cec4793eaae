/*
 * Checks how a sales margin is read from typed text, applied to the products of one branch and
 * confirmed through the profile screen's password dialog. The tests go from the parser, to the
 * margin run called directly, to the whole path from field to dialog to database. Products start
 * with a selling price and total of 7 and the state 'yes', which no expected result shares, so an
 * untouched row can be told from a recalculated one. The fixture signs in and sets the branch, the
 * activation preference and the administrator's password before a margin is applied.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "auth/mot_de_passe_local.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "profil/marge_commerciale.h"
#include "profil/section_marge_commerciale.h"
#include "reglages_fixture.h"
#include "support/semis_essai.h"

namespace {

// Works on the local database, through helpers that insert a product, read it back and wait for
// the margin run.
class MargeCommerciale : public TestReglagesEntreprise {
 protected:
  // A live product of the firm's branch unless told otherwise; gives its id.
  qint64 produit(const QVariant& pa, const QVariant& qte, const QString& suc = QStringLiteral("S1"),
                 int status = 0) {
    // The insert's id becomes the transaction's result. A null QVariant in pa or qte makes a
    // product without price or quantity.
    return DatabaseService::instance().transaction([&](Executor& e) {
      return e.rawInsert(
          QStringLiteral("INSERT INTO produits (produit, idm, id_suc, status, pa, qte, pv, tot_pv, "
                         "etat) VALUES ('P', ?, ?, ?, ?, ?, 7, 7, 'yes')"),
          {idm, suc, status, pa, qte});
    });
  }
  Row ligne(qint64 id) {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT pv, tot_pv, etat FROM produits WHERE id = ?"), {id})
        .first();
  }
  // connecter() comes first and the UPDATE has no WHERE, so every login row present at that point
  // gets the hash of admin-42. The dialog test must type that clear text to be accepted.
  void preparerAdmin() {
    connecter();
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
    p.setString(QStringLiteral("activer_marge_commercial"), QStringLiteral("oui"));
    DatabaseService::instance().execute(QStringLiteral("UPDATE login SET mdp = ?"),
                                        {MotDePasseLocal::hacher(QStringLiteral("admin-42"))});
  }
  // Waits for the asynchronous run to end; a failure inside it comes out here as an exception,
  // which the batch test relies on.
  margeCommerciale::Resultat appliquer(double m) {
    return attendre(margeCommerciale::appliquer(m, idm, QStringLiteral("S1")));
  }
};

TEST(LectureMarge, NombreTapeOuRefus) {
  const QString positif = QStringLiteral("Le pourcentage de marge doit être supérieur à 0");
  // A positive marge is the number expected from the text. The reading has to tolerate a percent
  // sign, a word before the number, a decimal comma and outer spaces.
  struct {
    const char* texte;
    double marge;  // 0: refused with `refus`
    QString refus;
  } const cas[] = {{"25", 25, {}},
                   {"25 %", 25, {}},
                   {"marge 25", 25, {}},
                   {"12,5", 12.5, {}},
                   {" 7.25% ", 7.25, {}},
                   {"-10", 0, positif},
                   {"- 10", 0, positif},
                   {"0", 0, positif},
                   {"0.0", 0, positif},
                   {"abc", 0, QStringLiteral("Veuillez saisir une valeur numérique valide")},
                   {"   ", 0, QStringLiteral("Veuillez saisir un pourcentage de marge")}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    QString erreur;
    const auto m = margeCommerciale::lire(QString::fromUtf8(c.texte), &erreur);
    if (c.marge > 0) {
      ASSERT_TRUE(m.has_value());
      EXPECT_DOUBLE_EQ(*m, c.marge);
    } else {
      // A refusal gives no value and puts its message in erreur. A minus sign detached from the
      // digits, as in "- 10", still counts as negative.
      EXPECT_FALSE(m.has_value());
      EXPECT_EQ(erreur.toStdString(), c.refus.toStdString());
    }
  }
}

// Six products, of which the run reads four: the other branch and the row with status 1 are left
// out of lues. Of those four, the ones with a zero or missing purchase price are skipped, so
// produits is 2.
TEST_F(MargeCommerciale, RecalculeDepuisLePrixDAchatDeLaSuccursale) {
  preparerAdmin();
  const qint64 a = produit(1000, 3);
  const qint64 zero = produit(0, 3);
  const qint64 vide = produit(QVariant(), 3);
  const qint64 autre = produit(1000, 3, QStringLiteral("S2"));
  const qint64 supprime = produit(1000, 3, QStringLiteral("S1"), 1);
  const qint64 sansQte = produit(500, QVariant());
  const auto r = appliquer(25);
  EXPECT_EQ(r.produits, 2);
  EXPECT_EQ(r.lues, 4);
  // 1000 × 1.25 = 1250, and 3 units make 3750. The state also goes from 'yes' to 'no'.
  EXPECT_DOUBLE_EQ(ligne(a).value(QStringLiteral("pv")).toDouble(), 1250);
  EXPECT_DOUBLE_EQ(ligne(a).value(QStringLiteral("tot_pv")).toDouble(), 3750);
  EXPECT_EQ(ligne(a).value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
  EXPECT_DOUBLE_EQ(ligne(sansQte).value(QStringLiteral("pv")).toDouble(), 625);
  // The price is 500 × 1.25 = 625, but a missing quantity counts as 0, so the total is 0 rather
  // than the old 7.
  EXPECT_DOUBLE_EQ(ligne(sansQte).value(QStringLiteral("tot_pv")).toDouble(), 0);
  for (qint64 id : {zero, vide, autre, supprime}) {
    EXPECT_DOUBLE_EQ(ligne(id).value(QStringLiteral("pv")).toDouble(), 7) << id;
    EXPECT_EQ(ligne(id).value(QStringLiteral("etat")).toString(), QStringLiteral("yes")) << id;
  }
  // The base is always the purchase price.
  appliquer(10);
  appliquer(10);
  // Compounding two runs at 10 % would give 1210 from the purchase price, and more from the 1250
  // already stored. 1000 × 1.10 stays 1100 however often it runs.
  EXPECT_DOUBLE_EQ(ligne(a).value(QStringLiteral("pv")).toDouble(), 1100);
}

// 250 products fall into batches of 100, 100 and 50, hence three transactions, with two pauses
// between them.
TEST_F(MargeCommerciale, ParLotsDeCentEtUnLotEnPanneGardeLesPrecedents) {
  preparerAdmin();
  QList<qint64> ids;
  for (int i = 0; i < 250; ++i) ids.append(produit(100 + i, 1));
  const auto r = appliquer(20);
  EXPECT_EQ(r.produits, 250);
  EXPECT_EQ(r.transactions, 3);
  EXPECT_EQ(r.pauses, 2);

  // Zeroing pv makes pv > 0 the mark of what the second run wrote.
  DatabaseService::instance().execute(QStringLiteral("UPDATE produits SET pv = 0"));
  // The trigger aborts the update of the 151st product, which belongs to the second batch (indexes
  // 100 to 199).
  semis(DatabaseService::instance())
      .execute(QStringLiteral("CREATE TRIGGER panne_marge BEFORE UPDATE OF pv ON produits WHEN OLD.id = ") +
               QString::number(ids.at(150)) +
               QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
  EXPECT_THROW(appliquer(20), std::exception);
  const Rows faits = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT id FROM produits WHERE pv > 0 ORDER BY id"));
  // The first batch was committed. Whatever the second had updated before the abort was rolled
  // back with its transaction, and the third left no trace, so index 99 is the last one written.
  ASSERT_EQ(faits.size(), 100);
  EXPECT_EQ(faits.last().value(QStringLiteral("id")).toLongLong(), ids.at(99));
}

// Takes one section through refused passwords, a successful run, an empty branch and online-only
// mode. The order matters: later stages rely on the stored margin and the signal count left by
// earlier ones.
TEST_F(MargeCommerciale, LeDialogueVerifieLeMotDePasseEtRendCompte) {
  preparerAdmin();
  const qint64 a = produit(1000, 3);
  ouvrir(1000, 1400);
  // The section has to be unfolded first, because a closed one builds no rows and the field would
  // not be found.
  ecran->section(QStringLiteral("Marge commerciale"))->basculer();
  epuiserEvenements();
  auto* s = ecran->findChild<SectionMargeCommerciale*>();
  ASSERT_NE(s, nullptr);
  auto* champ = w<QLineEdit>(QStringLiteral("champMargeCommerciale"));
  EXPECT_EQ(champ->text(), QStringLiteral("0"));
  capturerSection(QStringLiteral("marge"), QStringLiteral("Marge commerciale"));
  champ->setText(QStringLiteral("25 %"));
  cliquer(ecran, QStringLiteral("boutonAppliquerMarge"));
  QDialog* d = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueConfirmerMarge"))) != nullptr; }));
  EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("texteConfirmerMarge"))
                  ->text()
                  .contains(QStringLiteral("(PA × 25%)")));
  auto* mdp = d->findChild<QLineEdit*>(QStringLiteral("champMdpMarge"));
  // Empty, then wrong: the dialog stays and nothing is written.
  for (const char* saisi : {"", "admin-43"}) {
    mdp->setText(QLatin1String(saisi));
    cliquer(d, QStringLiteral("dialogueConfirmerMarge_confirmer"));
    ASSERT_TRUE(attendreQue([&] {
      return noticeProfil::derniere().texte == (*saisi
                                                    ? QStringLiteral("Mot de passe administrateur incorrect")
                                                    : QStringLiteral("Veuillez saisir le mot de passe"));
    }));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(noticeProfil::derniere().texte, *saisi ? QStringLiteral("Mot de passe administrateur incorrect")
                                                     : QStringLiteral("Veuillez saisir le mot de passe"));
  }
  EXPECT_DOUBLE_EQ(ligne(a).value(QStringLiteral("pv")).toDouble(), 7);
  capturer(QStringLiteral("dialogue_marge"), d);
  // Placed before the click so that the end cannot be missed, and kept for the second run, which
  // waits for a count of 2.
  QSignalSpy fin(s, &SectionMargeCommerciale::termine);
  mdp->setText(QStringLiteral("admin-42"));
  cliquer(d, QStringLiteral("dialogueConfirmerMarge_confirmer"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  epuiserEvenements();
  EXPECT_DOUBLE_EQ(ligne(a).value(QStringLiteral("pv")).toDouble(), 1250);
  // The preference keeps the text as typed, "25 %", and the label adds its own sign, hence the
  // doubled %% expected below. The final dialog shows the parsed number, 25%.
  EXPECT_EQ(pref(QStringLiteral("valeur_marge_commercial")), QStringLiteral("25 %"));
  EXPECT_TRUE(
      w<QLabel>(QStringLiteral("margeActuelle"))->text().endsWith(QStringLiteral("appliqué est 25 %%")));
  EXPECT_EQ(champ->text(), QStringLiteral("25 %"));
  QDialog* fini = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (fini = dialogue(QStringLiteral("dialogueMargeTerminee"))) != nullptr; }));
  EXPECT_EQ(
      fini->findChild<QLabel*>(QStringLiteral("texteMargeTerminee"))->text(),
      QStringLiteral("1 produits ont été mis à jour avec une marge de 25%.\n\nLe prix de vente (PV) et le "
                     "total PV ont été recalculés pour chaque produit."));
  capturer(QStringLiteral("dialogue_marge_terminee"), fini);
  cliquer(fini, QStringLiteral("dialogueMargeTerminee_ok"));

  // No live product left in the branch: the dialog closes, the field empties, the margin stays.
  DatabaseService::instance().execute(QStringLiteral("UPDATE produits SET status = 1"));
  champ->setText(QStringLiteral("30"));
  cliquer(ecran, QStringLiteral("boutonAppliquerMarge"));
  ASSERT_TRUE(
      attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueConfirmerMarge"))) != nullptr; }));
  d->findChild<QLineEdit*>(QStringLiteral("champMdpMarge"))->setText(QStringLiteral("admin-42"));
  cliquer(d, QStringLiteral("dialogueConfirmerMarge_confirmer"));
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 2; }));
  epuiserEvenements();
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Aucun produit à mettre à jour"));
  EXPECT_EQ(champ->text(), QString());
  // Still the margin of the earlier run: 30 was applied to nothing, so it must not become the
  // current one.
  EXPECT_EQ(pref(QStringLiteral("valeur_marge_commercial")), QStringLiteral("25 %"));

  // Online-only: refused before any dialog.
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  champ->setText(QStringLiteral("30"));
  cliquer(ecran, QStringLiteral("boutonAppliquerMarge"));
  ASSERT_TRUE(attendreQue(
      [] { return noticeProfil::derniere().texte == SectionMargeCommerciale::kMessageInternetSeul; }));
  EXPECT_EQ(dialogue(QStringLiteral("dialogueConfirmerMarge")), nullptr);
  EXPECT_EQ(noticeProfil::derniere().texte, SectionMargeCommerciale::kMessageInternetSeul);
}

}  // namespace
