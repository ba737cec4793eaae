#pragma once

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

#include "core/types.h"

// The three cards the designer draws with one engine.
enum class GenreCarte { eleve, travailleur, abonne };

struct LigneCarte {
  QString libelle;
  QString valeur;  // empty: the line is left out
};

// Everything a face draws, read from the holder and the screen at the time of the drawing.
struct DonneesCarte {
  QString entreprise;  // already upper-cased, or the kind's fallback
  QString titre;       // the card title
  QString annee;       // after the title, with the rendering's separator; empty: the title alone
  QString nomComplet;
  QString code;  // the holder's number: the QR code's whole content
  QList<LigneCarte> lignes;
  QString mention;
  QString prefixeBande;  // before the number in the strip
  QString prefixeVerso;  // before the number under the QR code
  QString phraseVerso;
  double facteurInfo = 1.0;           // shrinks the name and the information lines
  bool avecPhoto = true;              // the subscriber card may leave the photo box out
  bool entrepriseVersoSuitFs = true;  // the subscriber's screen verso keeps its firm name at 10
  QImage photo;                       // null: initials
  QImage logo;                        // null: no logo disc
  QString initiales() const;
};

// What the screen adds to the holder's row.
struct ContexteCarte {
  QString entreprise;
  QString mention;
  QString annee;  // pupil card
  QString sectionNom, optionNom, classeNom;
  bool showNaissance = true;  // worker card
  bool showEntree = true;
  bool showPhoto = true;  // subscriber card
  QDate delivrance;       // the day of issue; invalid: today by the clock
};

// The wording, keys and switches of one card kind.
struct ProfilCarte {
  GenreCarte genre;
  const char* cleModele;
  const char* clePalette;
  const char* cleModeles;
  const char* cleSelection;
  const char* cleReglages;
  const char* cleMention;
  bool datesCommutables;  // worker: birth and entry dates can be switched off
  bool photoCommutable;   // subscriber: the photo box can be switched off

  static const ProfilCarte& de(GenreCarte genre);
  DonneesCarte donnees(const Row& titulaire, const ContexteCarte& contexte) const;
  // The holder's full name, as stored.
  QString nomComplet(const Row& titulaire) const;
  QString numero(const Row& titulaire) const;
};

namespace cartes {
// A value of a holder's row as text; "no" reads as empty.
QString champ(const Row& ligne, const char* cle);
// The full name in a template's case: 1 upper, 2 lower, 3 each word capitalised, else as it is.
QString casedName(const QString& nom, int nameCase);
// The pupil card's shrink of its information lines: 1.0 up to six lines, then 6 / count, at least 0.7.
double infoAutoFit(int lignes);
QString sexeAffiche(const QString& sexe);
}  // namespace cartes
