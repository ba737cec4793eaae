#include "core/termes_secteur.h"

#include "core/preferences_store.h"

namespace {
QString& secteurCourantTerms() {
  static QString secteur;
  return secteur;
}

QString motTerms(const char* universite, const char* autre) {
  return TermesSecteur::estUniversite() ? QString::fromUtf8(universite) : QString::fromUtf8(autre);
}
}  // namespace

QString TermesSecteur::setSecteur(const QString& secteur) {
  secteurCourantTerms() = secteur.toUpper();
  return secteurCourantTerms();
}

void TermesSecteur::ensure() { setSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur"))); }

QString TermesSecteur::secteur() { return secteurCourantTerms(); }
bool TermesSecteur::estUniversite() { return secteurCourantTerms() == QLatin1String("UNIVERSITE"); }

QString TermesSecteur::etudiant() { return motTerms("Étudiant", "Apprenant"); }
QString TermesSecteur::etudiants() { return motTerms("Étudiants", "Apprenants"); }
QString TermesSecteur::etudiantMin() { return motTerms("étudiant", "apprenant"); }
QString TermesSecteur::etudiantsMin() { return motTerms("étudiants", "apprenants"); }
QString TermesSecteur::eleveMin() { return motTerms("étudiant", "élève"); }
QString TermesSecteur::classe() { return motTerms("Promotion", "Classe"); }
QString TermesSecteur::classes() { return motTerms("Promotions", "Classes"); }
QString TermesSecteur::classeMin() { return motTerms("promotion", "classe"); }
QString TermesSecteur::annee() { return motTerms("Année académique", "Année"); }
QString TermesSecteur::anneeScolaire() { return motTerms("Année académique", "Année scolaire"); }
QString TermesSecteur::carteEleve() { return motTerms("CARTE D'ÉTUDIANT", "CARTE D'ÉLÈVE"); }
QString TermesSecteur::carteEleveTitre() { return motTerms("Carte d'étudiant", "Carte d'élève"); }

bool estSecteurEcole(const QString& secteur) {
  const QString s = secteur.toUpper();
  return s == QLatin1String("ECOLE") || s == QLatin1String("UNIVERSITE");
}

bool estSecteurHotel(const QString& secteur) {
  static const QStringList kSecteursHotel{QStringLiteral("HOTEL"), QStringLiteral("HÔTEL"),
                                          QStringLiteral("APPARTEMENTS"), QStringLiteral("APPARTEMENT"),
                                          QStringLiteral("LOCATION DES BIENS")};
  return kSecteursHotel.contains(secteur.toUpper().trimmed());
}

bool secteurVendACredit(const QString& secteur) {
  const QString s = secteur.toUpper().trimmed();
  return !s.isEmpty() && s != QLatin1String("RESTAURANT") && s != QLatin1String("SALON DE COIFFURE MIXTE");
}

bool secteurSansCatalogue(const QString& secteur) {
  return secteur.toUpper().trimmed() == QLatin1String("COLLECTE DES TAXES / PAIEMENTS");
}

const QStringList& secteursClientele() {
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

bool secteurMedical(const QString& secteur) { return secteursMedicaux().contains(secteur); }

const QStringList& secteursLocation() {
  static const QStringList l = {QStringLiteral("LOCATION DES BIENS"), QStringLiteral("APPARTEMENTS"),
                                QStringLiteral("HOTEL"), QStringLiteral("SALLE DE JEUX"),
                                QStringLiteral("CYBERCAFE ET BUREAUTIQUE")};
  return l;
}
