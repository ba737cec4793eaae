/*
 * Checks the wording and the yes/no answers that follow from the business sector. The word tests
 * change the sector held by TermesSecteur, through setSecteur or ensure, then call its static
 * getters, so they share one state and run on a fixture that empties it. The predicate tests pass
 * the sector as an argument, touch no state and use plain TEST. Cases sit in tables walked by one
 * loop, and the sector printed on failure tells which row broke.
 */
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "support/fixtures.h"

namespace {

class SecteurTest : public TestDonnees {
 protected:
  void TearDown() override {
    // The sector is static and outlives the fixture: left at "UNIVERSITE", it would still choose
    // the words of whatever test runs next in this process.
    TermesSecteur::setSecteur({});
    TestDonnees::TearDown();
  }
};

// `mot` points to the static getter rather than holding its result, so the same row can be asked
// again after each change of sector; `nom` only labels a failure.
struct CasMot {
  const char* nom;
  QString (*mot)();
  const char* universite;
  const char* ecole;
};

// Getters that agree for one sector may part for the other: etudiantMin and eleveMin both give
// "étudiant" in a university, but "apprenant" and "élève" in a school.
const CasMot kMotsTerms[] = {
    {"etudiant", &TermesSecteur::etudiant, "Étudiant", "Apprenant"},
    {"etudiants", &TermesSecteur::etudiants, "Étudiants", "Apprenants"},
    {"etudiantMin", &TermesSecteur::etudiantMin, "étudiant", "apprenant"},
    {"etudiantsMin", &TermesSecteur::etudiantsMin, "étudiants", "apprenants"},
    {"eleveMin", &TermesSecteur::eleveMin, "étudiant", "élève"},
    {"classe", &TermesSecteur::classe, "Promotion", "Classe"},
    {"classes", &TermesSecteur::classes, "Promotions", "Classes"},
    {"classeMin", &TermesSecteur::classeMin, "promotion", "classe"},
    {"annee", &TermesSecteur::annee, "Année académique", "Année"},
    {"anneeScolaire", &TermesSecteur::anneeScolaire, "Année académique", "Année scolaire"},
    {"carteEleve", &TermesSecteur::carteEleve, "CARTE D'ÉTUDIANT", "CARTE D'ÉLÈVE"},
    {"carteEleveTitre", &TermesSecteur::carteEleveTitre, "Carte d'étudiant", "Carte d'élève"},
};

TEST_F(SecteurTest, ChaqueMotSelonLeSecteur) {
  // "UNIVERSITE" in any case and between blanks gets the university words; the stored value is only
  // upper-cased.
  const struct {
    const char* secteur;
    // The stored value keeps its blanks: " UNIVERSITE" stays as it is and still counts as a
    // university, so the trimming belongs to the comparison, not to the store.
    const char* stocke;
    // "université" becomes "UNIVERSITÉ", whose accent keeps it from matching, so it gets the
    // school words.
    bool universite;
  } secteurs[] = {
      {"universite", "UNIVERSITE", true},
      {"UNIVERSITE", "UNIVERSITE", true},
      {" UNIVERSITE", " UNIVERSITE", true},
      {"ECOLE", "ECOLE", false},
      {"", "", false},
      {"université", "UNIVERSITÉ", false},
  };
  for (const auto& s : secteurs) {
    EXPECT_EQ(TermesSecteur::setSecteur(QString::fromUtf8(s.secteur)), QString::fromUtf8(s.stocke))
        << s.secteur;
    EXPECT_EQ(TermesSecteur::secteur(), QString::fromUtf8(s.stocke));
    EXPECT_EQ(TermesSecteur::estUniversite(), s.universite) << s.secteur;
    for (const CasMot& m : kMotsTerms)
      EXPECT_EQ(m.mot(), QString::fromUtf8(s.universite ? m.universite : m.ecole))
          << m.nom << " pour «" << s.secteur << "»";
  }
}

TEST_F(SecteurTest, EnsureLitLaPreference) {
  TermesSecteur::setSecteur(QStringLiteral("UNIVERSITE"));
  // ensure() replaces the sector set one line above instead of keeping it.
  TermesSecteur::ensure();  // no preference `secteur`: empty, school words
  EXPECT_EQ(TermesSecteur::secteur(), QString());
  EXPECT_EQ(TermesSecteur::etudiant(), QStringLiteral("Apprenant"));

  PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("Universite"));
  // A second call reads the preference again, and upper-cases it as setSecteur does.
  TermesSecteur::ensure();
  EXPECT_EQ(TermesSecteur::secteur(), QStringLiteral("UNIVERSITE"));
  EXPECT_EQ(TermesSecteur::classe(), QStringLiteral("Promotion"));
}

// Names match whole: "HOTELLERIE" is no hotel. Credit is the wide answer, true for a filled-in
// sector except the restaurant and the mixed salon; "SALON DE COIFFURE" alone still sells on
// credit.
TEST(SecteurPredicats, TableDeCas) {
  const struct {
    const char* secteur;
    bool ecole, hotel, credit;
  } cas[] = {
      {"ECOLE", true, false, true},
      {"ecole", true, false, true},
      {" ECOLE", true, false, true},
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
    EXPECT_EQ(estSecteurEcole(s), c.ecole) << "«" << c.secteur << "»";
    EXPECT_EQ(estSecteurHotel(s), c.hotel) << "«" << c.secteur << "»";
    EXPECT_EQ(secteurVendACredit(s), c.credit) << "«" << c.secteur << "»";
  }
  // An absent value counts as empty.
  EXPECT_FALSE(estSecteurEcole(QString()));
  EXPECT_FALSE(estSecteurHotel(QString()));
}

// The sign-in gives the sector in capitals and a profile keeps it as typed: the one comparison ignores
// case and surrounding blanks, nothing else.
TEST(SecteurPredicats, UnSecteurSansCasNiBlancsAutour) {
  const struct {
    const char* secteur;
    const char* nom;
    bool egal;
  } cas[] = {
      {"DorvelBank", "DorvelBank", true},
      {"DORVELBANK", "DorvelBank", true},
      {" dorvelbank\t", "DorvelBank", true},
      {"Dorvel Bank", "DorvelBank", false},
      {"DorvelBank2", "DorvelBank", false},
      {"", "DorvelBank", false},
      {"  ", "PARKING", false},
      {"parking ", "PARKING", true},
      {"collecte des taxes / paiements", "COLLECTE DES TAXES / PAIEMENTS", true},
      {"COLLECTE DES TAXES  / PAIEMENTS", "COLLECTE DES TAXES / PAIEMENTS", false},
      {"hôtel", "HÔTEL", true},
      {"HOTEL", "HÔTEL", false},  // no accent folding
  };
  // Only the ends are trimmed: the double blank inside "TAXES  / PAIEMENTS" makes it another
  // sector.
  for (const auto& c : cas)
    EXPECT_EQ(estSecteur(QString::fromUtf8(c.secteur), QString::fromUtf8(c.nom)), c.egal)
        << "«" << c.secteur << "» / " << c.nom;
  EXPECT_FALSE(estSecteur(QString(), u"ONG"));
  EXPECT_TRUE(secteurParmi(QStringLiteral("ong"), {u"EPARGNE ET CREDIT", u"ONG"}));
  // "ONGE" begins with "ONG" and still fails, so list entries are compared whole too.
  EXPECT_FALSE(secteurParmi(QStringLiteral("ONGE"), {u"EPARGNE ET CREDIT", u"ONG"}));
  EXPECT_TRUE(secteurParmi(QStringLiteral(" Clinique"), secteursMedicaux()));
  // An empty list matches nothing, not even a sector that the medical list has just accepted.
  EXPECT_FALSE(secteurParmi(QStringLiteral("CLINIQUE"), QStringList{}));
}

}  // namespace
