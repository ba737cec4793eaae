/*
 * Picks screen wording from the current sector and classifies sector names into business groups.
 * The wording methods share one process-wide sector, set directly or loaded from the preferences
 * by ensure(); until then it is empty and they give the non-university words. The free functions
 * ignore that state and judge the name they are passed, nearly all through estSecteur.
 */
#include "core/termes_secteur.h"

#include "core/preferences_store.h"

namespace {
// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
QString& secteurCourantTerms() {
  static QString secteur;
  return secteur;
}

// The sector is read at each call, so text obtained before a change of sector keeps the old
// wording. The literals hold accents, hence fromUtf8.
QString motTerms(const char* universite, const char* autre) {
  return TermesSecteur::estUniversite() ? QString::fromUtf8(universite) : QString::fromUtf8(autre);
}
}  // namespace

QString TermesSecteur::setSecteur(const QString& secteur) {
  // The stored and returned name is in capitals, but outer spaces stay; estSecteur trims them when
  // comparing.
  secteurCourantTerms() = secteur.toUpper();
  return secteurCourantTerms();
}

void TermesSecteur::ensure() { setSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur"))); }

QString TermesSecteur::secteur() { return secteurCourantTerms(); }
bool TermesSecteur::estUniversite() { return estSecteur(secteurCourantTerms(), u"UNIVERSITE"); }

QString TermesSecteur::etudiant() { return motTerms("Étudiant", "Apprenant"); }
QString TermesSecteur::etudiants() { return motTerms("Étudiants", "Apprenants"); }
QString TermesSecteur::etudiantMin() { return motTerms("étudiant", "apprenant"); }
QString TermesSecteur::etudiantsMin() { return motTerms("étudiants", "apprenants"); }
// Outside universities this says "élève", where etudiantMin says "apprenant".
QString TermesSecteur::eleveMin() { return motTerms("étudiant", "élève"); }
QString TermesSecteur::classe() { return motTerms("Promotion", "Classe"); }
QString TermesSecteur::classes() { return motTerms("Promotions", "Classes"); }
QString TermesSecteur::classeMin() { return motTerms("promotion", "classe"); }
QString TermesSecteur::annee() { return motTerms("Année académique", "Année"); }
QString TermesSecteur::anneeScolaire() { return motTerms("Année académique", "Année scolaire"); }
QString TermesSecteur::carteEleve() { return motTerms("CARTE D'ÉTUDIANT", "CARTE D'ÉLÈVE"); }
QString TermesSecteur::carteEleveTitre() { return motTerms("Carte d'étudiant", "Carte d'élève"); }

bool estSecteur(const QString& secteur, QStringView nom) {
  // Case and outer spaces are ignored, accents are not: " hotel " equals "HOTEL" but not "HÔTEL".
  return QStringView(secteur).trimmed().compare(nom.trimmed(), Qt::CaseInsensitive) == 0;
}

// An empty list matches nothing.
bool secteurParmi(const QString& secteur, std::initializer_list<QStringView> noms) {
  for (const QStringView nom : noms)
    if (estSecteur(secteur, nom)) return true;
  return false;
}

bool secteurParmi(const QString& secteur, const QStringList& noms) {
  for (const QString& nom : noms)
    if (estSecteur(secteur, nom)) return true;
  return false;
}

bool estSecteurEcole(const QString& secteur) { return secteurParmi(secteur, {u"ECOLE", u"UNIVERSITE"}); }

bool estSecteurHotel(const QString& secteur) {
  // Accented and plain spellings, singular and plural, are listed separately because the
  // comparison treats them as different names.
  return secteurParmi(secteur, {u"HOTEL", u"HÔTEL", u"APPARTEMENTS", u"APPARTEMENT", u"LOCATION DES BIENS"});
}

bool secteurVendACredit(const QString& secteur) {
  // An exclusion list: an unknown sector sells on credit, while an empty or blank one does not.
  return !secteur.trimmed().isEmpty() && !secteurParmi(secteur, {u"RESTAURANT", u"SALON DE COIFFURE MIXTE"});
}

bool secteurSansCatalogue(const QString& secteur) {
  return estSecteur(secteur, u"COLLECTE DES TAXES / PAIEMENTS");
}

const QStringList& secteursClientele() {
  // Built once and returned by reference, so callers may keep the reference for the life of the
  // process.
  static const QStringList l = {
      QStringLiteral("PRESSING"),
      QStringLiteral("IMPRIMERIE"),
      QStringLiteral("CYBERCAFE ET BUREAUTIQUE"),
      QStringLiteral("VENTE EN GROS ET DETAIL"),
      QStringLiteral("PHARMACIE"),
      QStringLiteral("BAR ET TERASSE"),
      QStringLiteral("HOTEL"),
      QStringLiteral("APPARTEMENTS"),
      QStringLiteral("LOCATION DES BIENS"),
      QStringLiteral("PHOTOGRAPHIE"),
      QStringLiteral("CENTRE DE FORMATION"),
      QStringLiteral("SALON DE BEAUTE"),
      QStringLiteral("AGENCE DE VOYAGE"),
      QStringLiteral("AGENCE DE FRET"),
  };
  return l;
}

const QStringList& secteursMedicaux() {
  static const QStringList l = {QStringLiteral("CENTRE DE SANTE"), QStringLiteral("HOPITAL"),
                                QStringLiteral("CLINIQUE"), QStringLiteral("CABINET MEDICAL")};
  return l;
}

// Goes through secteurParmi, so the list's capitals do not matter: "clinique" is medical.
bool secteurMedical(const QString& secteur) { return secteurParmi(secteur, secteursMedicaux()); }

const QStringList& secteursLocation() {
  // The groups overlap: "HOTEL" is also in secteursClientele, while "SALLE DE JEUX" is not, so
  // belonging to one group says nothing about another.
  static const QStringList l = {QStringLiteral("LOCATION DES BIENS"), QStringLiteral("APPARTEMENTS"),
                                QStringLiteral("HOTEL"), QStringLiteral("SALLE DE JEUX"),
                                QStringLiteral("CYBERCAFE ET BUREAUTIQUE")};
  return l;
}
