/*
 * Turns rows into workbook bytes with a file name and a suggested path, then writes them where the
 * chooser answered and opens the result on request. A caller runs preparer first, passes its
 * suggested path to a chooser, and gives both results to ecrire. The documents folder and the
 * opening of files go through two replaceable process-wide functions, which the default path and
 * the fallback folder both depend on.
 */
#include "tableur/export_excel_service.h"

#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "core/chemins.h"
#include "core/erreur.h"

namespace {
QString exportDocumentsParDefaut() {
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Without a documents folder the home folder stands in, so the suggested path is not left
  // without a folder.
  return d.isEmpty() ? QDir::homePath() : d;
}

void exportOuvrirParDefaut(const QString& chemin) { QDesktopServices::openUrl(QUrl::fromLocalFile(chemin)); }

ExportExcelService::DossierDocuments exportDocuments = exportDocumentsParDefaut;
ExportExcelService::OuvrirFichier exportOuvrir = exportOuvrirParDefaut;

void exportEcrire(const QString& chemin, const QByteArray& octets) {
  QSaveFile f(chemin);
  // QSaveFile writes to a temporary file and puts it in place on commit. A failed open, a short
  // write or a failed commit throws, and the file that was there before is kept.
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
    throw ErreurMeruva(QStringLiteral("impossible d'écrire « %1 » (%2)").arg(chemin, f.errorString()));
}
}  // namespace

void ExportExcelService::definirDossierDocuments(DossierDocuments f) {
  exportDocuments = f ? std::move(f) : DossierDocuments(exportDocumentsParDefaut);
}
void ExportExcelService::definirOuverture(OuvrirFichier f) {
  exportOuvrir = f ? std::move(f) : OuvrirFichier(exportOuvrirParDefaut);
}

// Lowers the case, strips accents by position in two parallel strings, and drops characters
// outside a-z, 0-9, space, "_", "." and "-". "Été 2026 / Ventes" gives "ete_2026_ventes.xlsx".
QString ExportExcelService::nomFichier(const QString& stem) {
  static const QString accents = QStringLiteral("àáâäãåçèéêëìíîïñòóôöõùúûüýÿœæ");
  static const QString simples = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");
  QString nom;
  // Remembers a pending space, so that a run of spaces, even with dropped characters between them,
  // gives one underscore.
  bool espace = false;
  for (QChar c : stem.toLower()) {
    const qsizetype i = accents.indexOf(c);
    if (i >= 0) c = simples.at(i);
    const bool garde = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ' || c == u'_' ||
                       c == u'.' || c == u'-';
    if (!garde) continue;
    if (c == u' ') {
      espace = true;
      continue;
    }
    if (espace) nom += u'_';
    espace = false;
    nom += c;
  }
  if (espace) nom += u'_';
  return nom + QStringLiteral(".xlsx");
}

QString ExportExcelService::_feuilleSure(const QString& title) {
  QString s = title;
  // Excel forbids these characters in a sheet name and limits it to 31 characters: "Ventes 01/02"
  // becomes "Ventes 01 02".
  for (QChar c : QStringLiteral(":\\/?*[]")) s.replace(c, u' ');
  s = s.trimmed().left(31);
  return s.isEmpty() ? QStringLiteral("Rapport") : s;
}

QString ExportExcelService::nombre(std::optional<double> valeur, int decimales) {
  if (!valeur) return {};
  // The point is the decimal mark whatever the locale, as estCelluleNombre expects: 1500.5 with
  // two decimals gives "1500.50". A negative count is read as 0.
  return QString::number(*valeur, 'f', qMax(0, decimales));
}

QString ExportExcelService::dossierSecours() {
  const QString d = QDir(exportDocuments()).filePath(QStringLiteral("Quovane"));
  if (!QDir().mkpath(d)) throw ErreurMeruva(QStringLiteral("impossible de créer le dossier « %1 »").arg(d));
  return d;
}

ClasseurExcel ExportExcelService::preparer(const LignesTableur& rows, const QString& stem,
                                           const QString& title) {
  ClasseurExcel c;
  c.octets = SpreadsheetReader::buildXlsxBytes(rows, _feuilleSure(title));
  c.nom = chemins::nomFichierSur(nomFichier(stem));
  c.cheminSuggere = QDir(exportDocuments()).filePath(c.nom);
  return c;
}

std::optional<ClasseurEcrit> ExportExcelService::ecrire(const ClasseurExcel& classeur,
                                                        const ChoixEnregistrement& choix) {
  ClasseurEcrit e;
  switch (choix.issue) {
    case ChoixEnregistrement::Issue::Annule:
      return std::nullopt;
    case ChoixEnregistrement::Issue::Echec:
      qInfo().noquote() << QStringLiteral("Export Excel : « Enregistrer sous » indisponible (") +
                               choix.erreur + QStringLiteral(")");
      e.chemin = QDir(dossierSecours()).filePath(classeur.nom);
      e.secours = true;
      break;
    case ChoixEnregistrement::Issue::Chemin:
      e.chemin = choix.chemin;
      // Compared in lower case: "Rapport.XLSX" is kept as it is, and "rapport" becomes
      // "rapport.xlsx".
      if (!e.chemin.toLower().endsWith(QStringLiteral(".xlsx"))) e.chemin += QStringLiteral(".xlsx");
      break;
  }
  exportEcrire(e.chemin, classeur.octets);
  return e;
}

void ExportExcelService::ouvrir(const QString& chemin) {
  // Works on a copy, so the function being run survives a replacement made during the call.
  const OuvrirFichier ouvrirFichier = exportOuvrir;
  ouvrirFichier(chemin);
}
