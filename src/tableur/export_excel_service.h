#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

#include "tableur/spreadsheet_reader.h"

class QWidget;

// What the save-as chooser answered.
struct ChoixEnregistrement {
  enum class Issue { Chemin, Annule, Echec };
  Issue issue = Issue::Annule;
  QString chemin;  // with Chemin
  QString erreur;  // with Echec: why the chooser could not open
};

// The flow behind every "Excel" button: build the workbook, ask where to save it (or fall back to
// the documents folder), write it and offer to open it. Every failure becomes a message.
class ExportExcelService {
 public:
  using ChoisirChemin = std::function<ChoixEnregistrement(QWidget* parent, const QString& cheminSuggere)>;
  using DossierDocuments = std::function<QString()>;
  using OuvrirFichier = std::function<void(const QString& chemin)>;

  // Never fails towards the caller.
  static QCoro::Task<> exporter(QWidget* context, LignesTableur rows, QString stem, QString title);
  static QString nomFichier(const QString& stem);
  static QString _feuilleSure(const QString& title);
  // A number as a cell text the writer stores as a number; the empty text for nothing.
  static QString nombre(std::optional<double> valeur, int decimales = 2);
  static QCoro::Task<> _proposerOuverture(QWidget* context, QString chemin, bool secours);
  // "Quovane" in the documents folder, created with its parents; throws ErreurMeruva when it cannot be.
  static QString dossierSecours();

  // Seams for tests (and platforms whose dialogs differ). An empty function restores the default.
  static void definirChoixChemin(ChoisirChemin f);
  static void definirDossierDocuments(DossierDocuments f);
  static void definirOuverture(OuvrirFichier f);
};
