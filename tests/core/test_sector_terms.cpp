/*
 * Checks how the wording of the application and a few yes/no rules follow the business sector. The
 * first two tests go through the one sector that Terms keeps between calls: it is set directly or
 * loaded from the preferences, and only then are the word functions read back. The last test needs
 * no fixture, because its predicates take the sector as an argument and keep nothing.
 */
#include "core/preferences_store.h"
#include "core/sector_terms.h"
#include "support/fixtures.h"

namespace {

class SecteurTest : public TestDonnees {
 protected:
  // The sector outlives a test, so it is emptied before the base teardown. EnsureLitLaPreference
  // ends on UNIVERSITE and would otherwise hand the university words to the next test.
  void TearDown() override {
    Terms::setSecteur({});
    TestDonnees::TearDown();
  }
};

struct CasMot {
  const char* nom;
  QString (*mot)();
  const char* universite;
  const char* ecole;
};

// eleveMin and etudiantMin agree for a university but differ for a school, "élève" against
// "apprenant", so one cannot stand in for the other.
const CasMot kMotsTerms[] = {
    {"etudiant", &Terms::etudiant, "Étudiant", "Apprenant"},
    {"etudiants", &Terms::etudiants, "Étudiants", "Apprenants"},
    {"etudiantMin", &Terms::etudiantMin, "étudiant", "apprenant"},
    {"etudiantsMin", &Terms::etudiantsMin, "étudiants", "apprenants"},
    {"eleveMin", &Terms::eleveMin, "étudiant", "élève"},
    {"classe", &Terms::classe, "Promotion", "Classe"},
    {"classes", &Terms::classes, "Promotions", "Classes"},
    {"classeMin", &Terms::classeMin, "promotion", "classe"},
    {"annee", &Terms::annee, "Année académique", "Année"},
    {"anneeScolaire", &Terms::anneeScolaire, "Année académique", "Année scolaire"},
    {"carteEleve", &Terms::carteEleve, "CARTE D'ÉTUDIANT", "CARTE D'ÉLÈVE"},
    {"carteEleveTitre", &Terms::carteEleveTitre, "Carte d'étudiant", "Carte d'élève"},
};

TEST_F(SecteurTest, ChaqueMotSelonLeSecteur) {
  // Only the exact upper-cased "UNIVERSITE" gets the university words; nothing is trimmed.
  const struct {
    const char* secteur;
    const char* stocke;
    bool universite;
  } secteurs[] = {
      {"universite", "UNIVERSITE", true},
      {"UNIVERSITE", "UNIVERSITE", true},
      {" UNIVERSITE", " UNIVERSITE", false},
      {"ECOLE", "ECOLE", false},
      {"", "", false},
      {"université", "UNIVERSITÉ", false},
  };
  // Each row replaces the sector left by the row before. Upper-casing covers accents too:
  // "université" is stored as "UNIVERSITÉ", which is not the exact word and so gets the school
  // words.
  for (const auto& s : secteurs) {
    EXPECT_EQ(Terms::setSecteur(QString::fromUtf8(s.secteur)), QString::fromUtf8(s.stocke)) << s.secteur;
    EXPECT_EQ(Terms::secteur(), QString::fromUtf8(s.stocke));
    EXPECT_EQ(Terms::isUniversite(), s.universite) << s.secteur;
    for (const CasMot& m : kMotsTerms)
      EXPECT_EQ(m.mot(), QString::fromUtf8(s.universite ? m.universite : m.ecole))
          << m.nom << " pour «" << s.secteur << "»";
  }
}

TEST_F(SecteurTest, EnsureLitLaPreference) {
  // Starts from a university so that ensure() has something to replace: without a preference it
  // must empty the sector, not keep the old one.
  Terms::setSecteur(QStringLiteral("UNIVERSITE"));
  Terms::ensure();  // no preference `secteur`: empty, school words
  EXPECT_EQ(Terms::secteur(), QString());
  EXPECT_EQ(Terms::etudiant(), QStringLiteral("Apprenant"));

  PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("Universite"));
  Terms::ensure();
  EXPECT_EQ(Terms::secteur(), QStringLiteral("UNIVERSITE"));
  EXPECT_EQ(Terms::classe(), QStringLiteral("Promotion"));
}

// The hotel rule trims and ignores case but wants a whole name: " hôtel " passes, "HOTELLERIE"
// does not. The credit rule works by refusal: blank text, "restaurant " and "Salon de coiffure
// mixte" are refused, while the shorter "SALON DE COIFFURE" is accepted.
TEST(SecteurPredicats, TableDeCas) {
  const struct {
    const char* secteur;
    bool ecole, hotel, credit;
  } cas[] = {
      {"ECOLE", true, false, true},
      {"ecole", true, false, true},
      {" ECOLE", false, false, true},  // isEcoleSector does not trim
      {"universite", true, false, true},
      {"ÉCOLE", false, false, true},  // no accent folding
      {"", false, false, false},
      {"   ", false, false, false},
      {"HOTEL", false, true, true},
      {" hôtel ", false, true, true},
      {"HOTELLERIE", false, false, true},
      {"Appartements", false, true, true},
      {"appartement", false, true, true},
      {"location des biens\t", false, true, true},
      {"LOCATION", false, false, true},
      {"restaurant ", false, false, false},
      {"Salon de coiffure mixte", false, false, false},
      {"SALON DE COIFFURE", false, false, true},
      {"VENTE EN GROS ET DETAIL", false, false, true},
  };
  for (const auto& c : cas) {
    const QString s = QString::fromUtf8(c.secteur);
    EXPECT_EQ(isEcoleSector(s), c.ecole) << "«" << c.secteur << "»";
    EXPECT_EQ(isHotelSector(s), c.hotel) << "«" << c.secteur << "»";
    EXPECT_EQ(secteurVendACredit(s), c.credit) << "«" << c.secteur << "»";
  }
  // An absent value counts as empty.
  EXPECT_FALSE(isEcoleSector(QString()));
  EXPECT_FALSE(isHotelSector(QString()));
}

}  // namespace
