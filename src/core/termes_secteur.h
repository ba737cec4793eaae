#pragma once

//! les familles de secteurs (clientèle, médicaux, location, ...), chacune écrite une fois.

#include <QString>
#include <QStringList>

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

// Sector families. Exact comparisons after the normalisation each one states, no accent folding.
// Upper case, not trimmed: "ECOLE" or "UNIVERSITE".
bool estSecteurEcole(const QString& secteur);
// Upper case then trimmed: a hotel or lodging sector.
bool estSecteurHotel(const QString& secteur);
// Upper case then trimmed: a sector whose underpaid sales may become credit sales.
bool secteurVendACredit(const QString& secteur);
// Upper case then trimmed: a sector that keeps no product catalogue (tax collection).
bool secteurSansCatalogue(const QString& secteur);

// The lists below compare as stored (no normalisation).
// The sectors whose sales keep a client record and an amount received.
const QStringList& secteursClientele();
// The health sectors: a sale there is a consultation of a patient.
const QStringList& secteursMedicaux();
bool secteurMedical(const QString& secteur);
// The sectors that rent out rooms, goods or stations.
const QStringList& secteursLocation();
