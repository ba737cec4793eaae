#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class PreferencesStore;

// Every setting the profile's sections show, read from the preference store in one pass. Sections
// ask by key; a key with a special reading (working currency, cut-off hour...) has its own member.
struct ReglagesProfil {
  QHash<QString, bool> interrupteurs;
  QHash<QString, QString> textes;
  QString deviseBrute;                           // `devise` as stored, for the header's currency label
  QString deviseTravail = QStringLiteral("FC");  // FC, USD, EURO or FCFA
  bool convertirEnFc = false;
  int jcHeure = 6;
  bool secteurChangeOuMobileMoney = false;

  bool oui(const QString& cle) const { return interrupteurs.value(cle); }
  QString texte(const QString& cle) const { return textes.value(cle); }

  static ReglagesProfil lire(const PreferencesStore& prefs);
  // The keys that are switches, and the text keys with their default.
  static const QStringList& clesInterrupteurs();
};

// A whole number between 1 and 12 from the stored text; anything else gives 6.
int heureCoupure(const QString& texte);

// "USD  ·  1 USD = 2850 FC", the currency alone, or "" for no chip.
QString libelleDeviseDefaut(const QString& devise, const QString& taux);

// Where a section's open state is kept: "profil_section_" and the title in lower case, each run of
// characters other than a to z turned into one "_".
QString cleSectionProfil(const QString& titre);

// The sections of the profile, in order, and who sees each.
struct SectionProfilDef {
  QString titre;
  QString icone;  // a glyph
};
struct ContexteSections {
  QString role;
  QString secteur;  // the identity field "Secteur"
  bool operationChange = false;
};
QList<SectionProfilDef> sectionsVisibles(const ContexteSections& c);
