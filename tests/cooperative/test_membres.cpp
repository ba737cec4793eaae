/*
 * Checks the member service for lists, search, numbering, adding, editing, deleting and
 * suggestions, mostly on the device's own tables and in one test through the test server. Rows go
 * in through semerLocal or semerServeur, the service is called, and the result is read back from
 * its return value, the error text it throws or the stored row. The tests rely on firm M1, branch
 * S1 and the time 2027-03-05 09:04:07 being in place when they start. Deletion means status "1" on
 * a row that stays in the table, which is why seeded deleted rows appear in so many tests.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "cooperative_support.h"
#include "core/erreur.h"
#include "secteurs/cooperative/photos_membres.h"
#include "support/delai_depasse.h"
#include "support/fixtures.h"

namespace {
// Turns a thrown ErreurMeruva into its text, so a test can compare a refusal in one line. The
// fixed text for a normal return keeps "nothing thrown" apart from an error with an empty message.
// Other exception types pass through and fail the test.
QString erreurMembre(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  return QStringLiteral("(aucune erreur)");
}

// A form with the required fields filled in. It carries no iu, idm or id_suc, so whatever an added
// row holds there was put in by the service.
Row formulaireMembre(const QString& nom, const QString& postnom = "P", const QString& prenom = "Jean") {
  return {{"nom", nom},          {"postnom", postnom},        {"prenom", prenom},
          {"civilite", "Mme"},   {"type_membre", "Effectif"}, {"date_entree", "2027-03-01"},
          {"telephone", "0990"}, {"commune", "Gombe"},        {"ville", "Kinshasa"}};
}
}  // namespace

class Membres : public TestCooperative {};

// 0, 20 and 21 live members; deleted rows and other branches or firms never count.
TEST_F(Membres, PagesLocales) {
  // Expected figures for pages of 20: pages is vivants / 20 rounded up, so 21 gives 2, and
  // premiere is the row count of page 1, at most 20.
  struct Cas {
    int vivants;
    int pages;
    int premiere;
  };
  for (const Cas c : {Cas{0, 0, 0}, Cas{20, 1, 20}, Cas{21, 2, 20}}) {
    SCOPED_TRACE(c.vivants);
    // The cases share one database; without this the 20 rows of the second case would be counted
    // in the third.
    DatabaseService::instance().execute("DELETE FROM membres_epargne");
    // Three decoys, each seeded with one thing that must exclude it: status, branch or firm. If a
    // filter were dropped, total would exceed vivants.
    semerLocal(membre("Supprime", {{"status", "1"}}));
    semerLocal(membre("Ailleurs", {{"id_suc", "S2"}}));
    semerLocal(membre("AutreFirme", {{"idm", "M2"}}));
    for (int i = 1; i <= c.vivants; ++i) semerLocal(membre(QStringLiteral("M%1").arg(i)));
    const auto p = attendre(MembresService::refreshMembres(1));
    EXPECT_EQ(p.total, c.vivants);
    EXPECT_EQ(p.pages, c.pages);
    ASSERT_EQ(p.lignes.size(), c.premiere);
    if (c.vivants == 21) {
      EXPECT_EQ(p.lignes.first().value("nom"), "M21");  // newest first
      // With 21 rows, loadNextPage(1) gives what follows the first twenty, which is the same
      // single row as refreshMembres(2) gives below.
      const Rows suite = MembresService::loadNextPage(1);
      ASSERT_EQ(suite.size(), 1);
      EXPECT_EQ(suite.first().value("nom"), "M1");
      const auto p2 = attendre(MembresService::refreshMembres(2));
      EXPECT_EQ(noms(p2.lignes), QStringList{"M1"});
    }
  }
}

TEST_F(Membres, RechercheSurLesSixColonnes) {
  // Each text searched below is an inner piece of one of these values, such as "12233" inside
  // 0811223344, so a match on whole values or on beginnings would not find it.
  semerLocal(membre("Kabila", {{"postnom", "Mwamba"},
                               {"prenom", "Aline"},
                               {"telephone", "0811223344"},
                               {"numero_piece", "PX-778"},
                               {"iu", "270101120000abcd"}}));
  semerLocal(membre("Tshala"));
  // Both names contain "abil", so the search has to drop them by status and by branch, not by
  // text.
  semerLocal(membre("Kabila Supprime", {{"status", "1"}}));
  semerLocal(membre("Kabila Ailleurs", {{"id_suc", "S2"}}));
  for (const char* texte : {"abil", "wamb", "lin", "12233", "X-77", "0101120"}) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(noms(MembresService::searchMembres(texte)), QStringList{"Kabila"});
  }
  // An empty text finds nobody; as a plain substring it would match every member.
  EXPECT_TRUE(MembresService::searchMembres("").isEmpty());
  // A quote or a wildcard is text, not SQL.
  EXPECT_TRUE(MembresService::searchMembres("' OR 1=1 --").isEmpty());
}

TEST_F(Membres, PageEnLigneDuServeurEtPanneGardeRien) {
  enLigne(true);
  for (int i = 1; i <= 25; ++i) semerServeur(membre(QStringLiteral("S%1").arg(i)));
  semerServeur(membre("Supprime", {{"status", "1"}}));
  // 25 rows make pages of 20 and 5. Newest first, page 1 holds S25 to S6 and page 2 holds S5 to
  // S1.
  const auto p = attendre(MembresService::refreshMembres(2));
  EXPECT_EQ(p.total, 25);
  EXPECT_EQ(p.pages, 2);
  EXPECT_EQ(noms(p.lignes), (QStringList{"S5", "S4", "S3", "S2", "S1"}));
  // The last request received is the one for page 2, whose offset is (2 - 1) * 20 = 20.
  const auto req = serveurEssai().requetesRecues("/meruva/mob/api_epargne_credit_mobile.php").last();
  EXPECT_EQ(req.champ("offset"), "20");
  EXPECT_EQ(req.champ("limit"), "20");
  EXPECT_EQ(req.champ("id_suc"), "S1");

  // An empty message means that some error must be raised, whatever its wording.
  struct Panne {
    ComportementEssai comportement;
    QString message;
  };
  const QString chemin = QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php");
  // Three ways to fail: a well-formed refusal under HTTP 200, whose own message must reach the
  // caller, a body that is not JSON, and an HTTP 500.
  for (const Panne& c :
       {Panne{{0, 200, R"({"status":"error","message":"Refusé"})", "application/json"}, "Refusé"},
        Panne{{0, 200, "pas du json"}, "Réponse invalide"}, Panne{{0, 500, "x"}, ""}}) {
    serveurEssai().setComportement(chemin, c.comportement);
    const QString e = erreurMembre([] { attendre(MembresService::refreshMembres(1)); });
    EXPECT_NE(e, "(aucune erreur)");
    if (!c.message.isEmpty()) {
      EXPECT_EQ(e, c.message);
    }
    serveurEssai().effacerComportements();
  }
  // This object lives to the end of the test, so the refresh below runs while it is in place.
  DelaiDepasse pendu(serveurEssai(), chemin);
  EXPECT_NE(erreurMembre([] { attendre(MembresService::refreshMembres(1)); }), "(aucune erreur)");
}

TEST_F(Membres, NumeroDuMembreUniqueSurLAppareil) {
  const QString premier = MembresService::ajouterMembre(formulaireMembre("A"));
  // Twelve digits of date and time, year on two digits (27 03 05 09 04 07), then four letters or
  // digits.
  EXPECT_TRUE(QRegularExpression("^270305090407[A-Za-z0-9]{4}$").match(premier).hasMatch())
      << premier.toStdString();
  // Same second: the next free one.
  const QString second = MembresService::ajouterMembre(formulaireMembre("B"));
  EXPECT_TRUE(second.startsWith("270305090408")) << second.toStdString();
  // A number of that second already on the device (another run, another clock) is passed over too.
  semerLocal(membre("C", {{"iu", "270305090409zzzz"}}));
  // Seconds 07, 08 and 09 are taken, the last by a seeded number with a different ending, so the
  // search for a free one goes by the first twelve digits and stops at 10.
  EXPECT_TRUE(MembresService::generateNumericIU().startsWith("270305090410"));
  EXPECT_TRUE(MembresService::iuExists(premier));
  // Existence is tested on the whole number: the twelve digits without their ending are not a
  // match.
  EXPECT_FALSE(MembresService::iuExists("270305090407"));
}

TEST_F(Membres, AjoutChampsObligatoiresDoublonEtColonnes) {
  for (const char* manque : {"nom", "prenom", "civilite", "type_membre", "date_entree"}) {
    SCOPED_TRACE(manque);
    Row f = formulaireMembre("X");
    // Replaces the filled value with an empty one, so each pass lacks exactly one required field.
    f.insert(manque, "");
    EXPECT_EQ(erreurMembre([&] { MembresService::ajouterMembre(f); }),
              "Veuillez remplir les champs obligatoires !");
  }
  // The five refusals came before any write.
  EXPECT_TRUE(lignesLocales("SELECT * FROM membres_epargne").isEmpty());

  const QString iu = MembresService::ajouterMembre(formulaireMembre("Mbuyi", ""));  // no postnom
  // value(0) gives an empty row when nothing was found, so a lost insert shows up as failed
  // comparisons instead of an out-of-range access.
  const Row l = lignesLocales("SELECT * FROM membres_epargne WHERE iu=?", {iu}).value(0);
  EXPECT_EQ(l.value("idm"), "M1");
  EXPECT_EQ(l.value("id_suc"), "S1");
  EXPECT_EQ(l.value("status"), "0");
  EXPECT_EQ(l.value("sys"), "2027-03-05 09:04:07");
  EXPECT_EQ(l.value("postnom"), "");

  // The very same form again is the duplicate; the empty postnom does not prevent the match.
  EXPECT_EQ(erreurMembre([] { MembresService::ajouterMembre(formulaireMembre("Mbuyi", "")); }),
            "Ce membre existe déjà !");
  // Another letter case is another member, and a deleted namesake blocks nothing.
  EXPECT_EQ(erreurMembre([] { MembresService::ajouterMembre(formulaireMembre("MBUYI", "")); }),
            "(aucune erreur)");
  semerLocal(membre("Ngoy", {{"status", "1"}}));
  EXPECT_EQ(erreurMembre([] { MembresService::ajouterMembre(formulaireMembre("Ngoy")); }), "(aucune erreur)");

  // Without preferences: "no" for the firm and the branch.
  PreferencesStore::instance().remove("idm");
  // The preference is named idsuc, while the column it fills is id_suc.
  PreferencesStore::instance().remove("idsuc");
  const QString iu2 = MembresService::ajouterMembre(formulaireMembre("Sans"));
  const Row l2 = lignesLocales("SELECT idm, id_suc FROM membres_epargne WHERE iu=?", {iu2}).value(0);
  EXPECT_EQ(l2.value("idm"), "no");
  EXPECT_EQ(l2.value("id_suc"), "no");
}

TEST_F(Membres, ModificationEtSuppression) {
  const qint64 id = semerLocal(membre("Avant", {{"image_name", "membre_1.jpg"}}));
  Row f = formulaireMembre("");
  f.insert("id_suc", "S9");
  // Sent again unchanged, so the row still points to the photo that the deletion below has to
  // remove.
  f.insert("image_name", "membre_1.jpg");
  MembresService::modifierMembre(id, f);
  Row l = lignesLocales("SELECT * FROM membres_epargne WHERE id=?", {id}).value(0);
  EXPECT_EQ(l.value("nom"), "");  // an edit requires nothing
  EXPECT_EQ(l.value("id_suc"), "S9");
  EXPECT_EQ(l.value("iu"), "IU-Avant");  // the number stays

  const QString photo = photos_membres::dossierPhotos() + "/membre_1.jpg";
  QFile fichier(photo);
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  // An empty file is enough, as only its existence is checked.
  fichier.close();
  PreferencesStore::instance().setString("role", "User");
  // The refusal has to come before both effects of a deletion: the photo is still there and the
  // status still "0".
  EXPECT_EQ(erreurMembre([&] { MembresService::supprimerMembre(id); }),
            "Seul un administrateur peut supprimer des membres.");
  EXPECT_TRUE(QFile::exists(photo));
  EXPECT_EQ(lignesLocales("SELECT status FROM membres_epargne WHERE id=?", {id}).value(0).value("status"),
            "0");
  PreferencesStore::instance().setString("role", "Admin");
  // The row is found by its id although the edit moved it to branch S9. The photo file is really
  // removed, while the row is only marked.
  MembresService::supprimerMembre(id);
  EXPECT_FALSE(QFile::exists(photo));
  EXPECT_EQ(lignesLocales("SELECT status FROM membres_epargne WHERE id=?", {id}).value(0).value("status"),
            "1");
}

// A stored name that is a path never reaches outside the photos folder.
TEST_F(Membres, SuppressionNeTouchePasHorsDuDossier) {
  const QString dehors = QDir(dossier()).filePath("Documents/x.jpg");
  // Opening a file for writing does not create missing folders, so Documents must exist before the
  // open below.
  photos_membres::dossierPhotos();
  QFile f(dehors);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // A parent step with either slash, a subfolder, a drive prefix and a bare ".." are all refused;
  // a plain file name is accepted.
  for (const char* nom : {"../x.jpg", "..\\x.jpg", "a/b.jpg", "C:x.jpg", ".."})
    EXPECT_FALSE(photos_membres::nomPhotoSur(QString::fromLatin1(nom))) << nom;
  EXPECT_TRUE(photos_membres::nomPhotoSur(QString("membre_2.jpg")));
  const qint64 id = semerLocal(membre("Hostile", {{"image_name", "../x.jpg"}}));
  // Deleting a member with such a name must still return without throwing, and leave the outside
  // file alone.
  MembresService::supprimerMembre(id);
  EXPECT_TRUE(QFile::exists(dehors));
}

TEST_F(Membres, SuggestionsParPrefixe) {
  // i % 11 gives Gombe00 to Gombe10, with Gombe00 twice (i = 0 and 11). The two digits make text
  // order follow number order.
  for (int i = 0; i < 12; ++i)
    semerLocal(membre(QStringLiteral("N%1").arg(i),
                      {{"commune", QStringLiteral("Gombe%1").arg(i % 11, 2, 10, QLatin1Char('0'))}}));
  semerLocal(membre("Double", {{"commune", "Gombe00"}, {"status", "1"}}));
  semerLocal(membre("Autre", {{"commune", "Gombe99"}, {"id_suc", "S2"}}));
  semerLocal(membre("Limete", {{"commune", "Limete"}}));
  // The lower-case prefix still finds "Gombe". Eleven distinct names are cut to ten; had the
  // double been kept, the last would be Gombe08 instead of Gombe09.
  const QStringList s = MembresService::suggestions("commune", "gom");
  EXPECT_EQ(s.size(), 10);
  EXPECT_EQ(s.first(), "Gombe00");
  EXPECT_EQ(s.last(), "Gombe09");
  EXPECT_TRUE(MembresService::suggestions("commune", "").isEmpty());
  // The first argument names a column, and a text that is no such column gives an empty list
  // instead of reaching the SQL.
  EXPECT_TRUE(MembresService::suggestions("nom; DROP TABLE membres_epargne", "a").isEmpty());
}
