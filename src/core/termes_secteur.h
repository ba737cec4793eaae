#pragma once

//! les familles de secteurs (clientèle, médicaux, location, ...), chacune écrite une fois.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>

// The sector vocabulary of the school screens, process-wide. A university speaks of students,
// promotions and academic years; every other sector (and no sector at all) gets the school words.
// Screens never spell these words themselves.
class TermesSecteur {
 public:
  TermesSecteur() = delete;

  // Stores the sector in upper case, not trimmed, and gives the stored value.
  static QString setSecteur(const QString& secteur);
  // Reads the preference `secteur` (absent = empty) into the current sector.
  static void ensure();

  static QString secteur();
  static bool estUniversite();

  static QString etudiant();
  static QString etudiants();
  static QString etudiantMin();
  static QString etudiantsMin();
  static QString eleveMin();
  static QString classe();
  static QString classes();
  static QString classeMin();
  static QString annee();
  static QString anneeScolaire();
  static QString carteEleve();
  static QString carteEleveTitre();
};

// Whether the firm's sector is `nom`, case and surrounding blanks ignored (no accent folding): the
// sign-in may bring it in capitals, the profile as typed. Every test of a sector goes through it.
bool estSecteur(const QString& secteur, QStringView nom);
// Whether it is one of `noms`, by the same comparison.
bool secteurParmi(const QString& secteur, std::initializer_list<QStringView> noms);
bool secteurParmi(const QString& secteur, const QStringList& noms);

// Sector families, by that comparison.
// "ECOLE" or "UNIVERSITE".
bool estSecteurEcole(const QString& secteur);
// A hotel or lodging sector.
bool estSecteurHotel(const QString& secteur);
// A sector whose underpaid sales may become credit sales.
bool secteurVendACredit(const QString& secteur);
// A sector that keeps no product catalogue (tax collection).
bool secteurSansCatalogue(const QString& secteur);

// The lists below, tested through `secteurParmi`.
// The sectors whose sales keep a client record and an amount received.
const QStringList& secteursClientele();
// The health sectors: a sale there is a consultation of a patient.
const QStringList& secteursMedicaux();
bool secteurMedical(const QString& secteur);
// The sectors that rent out rooms, goods or stations.
const QStringList& secteursLocation();
