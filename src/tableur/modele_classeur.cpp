/*
 * Saves a template workbook where the user chooses and reports the outcome through the caller's
 * callback. The writing throws on failure, and the saving step turns that into an error message.
 */
#include "tableur/modele_classeur.h"

#include <QFileDialog>
#include <QSaveFile>

#include "ui/theme.h"

namespace modeleClasseur {

void ecrire(const QString& chemin, const LignesTableur& lignes, const QString& feuille) {
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly)) throw ErreurMeruva(f.errorString());
  f.write(SpreadsheetReader::buildXlsxBytes(lignes, feuille));
  // Commit also fails when the write before it failed, so this one test covers both; the previous
  // file is then left in place.
  if (!f.commit()) throw ErreurMeruva(f.errorString());
}

void enregistrer(QWidget* ecran, const QString& nom, const LignesTableur& lignes, const QString& feuille,
                 const ChoisirEnregistrement& choix,
                 const std::function<void(const QString&, const QColor&)>& dire) {
  // Both ways of asking answer a cancel with an empty path, which ends the call without a message.
  QString chemin = choix ? choix(ecran, nom)
                         : QFileDialog::getSaveFileName(ecran, QStringLiteral("Modèle"), nom,
                                                        QStringLiteral("Excel (*.xlsx)"));
  if (chemin.isEmpty()) return;
  if (!chemin.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) chemin += QStringLiteral(".xlsx");
  try {
    ecrire(chemin, lignes, feuille);
    dire(QStringLiteral("Modèle enregistré : ") + chemin, theme::kVertSucces);
  } catch (const std::exception& e) {
    dire(QStringLiteral("Erreur modèle : ") + texteErreur(e), theme::kRougeErreur);
  }
}

}  // namespace modeleClasseur
