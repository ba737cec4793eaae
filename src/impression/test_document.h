#pragma once
#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "impression/impression_routee.h"

class QWidget;

// The test of a full-page printer: choose the format, print the test page, conclude with the
// user's verdict.
class TestDocument {
 public:
  // The offered formats: A4, A5, A3, reduced to those named in `proposes` (all when none is left).
  static std::vector<FormatPage> formatsProposes(const QStringList& proposes = {});
  static QCoro::Task<std::optional<FormatPage>> choisirFormat(QWidget* contexte, QStringList proposes = {});
  // Empty on success, else the text to show. Never throws.
  static QCoro::Task<QString> windows(QString imprimante, FormatPage format, QString pilote = {});
  static QCoro::Task<> conclure(QWidget* contexte, QString erreur, FormatPage format, QString nom,
                                bool piloteUniversel = false);

  struct Diagnostic {
    QString texte;
    bool erreur = false;
  };
  // What a verdict ("ok", "faux", "rien") tells the user.
  static Diagnostic diagnostic(const QString& reponse, const FormatPage& format, const QString& nom,
                               bool piloteUniversel);
  // The printer's format with the 2 cm margins announced to the job.
  static FormatPdf formatTache(const FormatPage& format);
};
