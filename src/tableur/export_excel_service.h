#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "tableur/spreadsheet_reader.h"

// What the save-as chooser answered.
struct ChoixEnregistrement {
  enum class Issue { Chemin, Annule, Echec };
  Issue issue = Issue::Annule;
  QString chemin;  // with Chemin
  QString erreur;  // with Echec: why the chooser could not open
};

// A workbook built, before the user says where it goes.
struct ClasseurExcel {
  QByteArray octets;
  QString nom;            // the file name, safe
  QString cheminSuggere;  // that name in the documents folder
};

// Where a workbook was written.
struct ClasseurEcrit {
  QString chemin;
  bool secours = false;  // in the fallback folder: the chooser could not open
};

// The work behind every "Excel" button: build the workbook, write it where the chooser answered (or
// in the documents folder when it could not open) and open it. tableur/export_excel_ecran.h asks
// and tells the user.
class ExportExcelService {
 public:
  using DossierDocuments = std::function<QString()>;
  using OuvrirFichier = std::function<void(const QString& chemin)>;

  // Throws when the workbook cannot be built.
  static ClasseurExcel preparer(const LignesTableur& rows, const QString& stem, const QString& title);
  // Nothing on a cancel; throws ErreurMeruva when the file or the fallback folder cannot be written.
  static std::optional<ClasseurEcrit> ecrire(const ClasseurExcel& classeur, const ChoixEnregistrement& choix);
  // With the program the system opens such files with.
  static void ouvrir(const QString& chemin);

  static QString nomFichier(const QString& stem);
  static QString _feuilleSure(const QString& title);
  // A number as a cell text the writer stores as a number; the empty text for nothing.
  static QString nombre(std::optional<double> valeur, int decimales = 2);
  // "Quovane" in the documents folder, created with its parents; throws ErreurMeruva when it cannot be.
  static QString dossierSecours();

  // Seams for tests (and platforms that differ). An empty function restores the default.
  static void definirDossierDocuments(DossierDocuments f);
  static void definirOuverture(OuvrirFichier f);
};
