/*
 * Picks a PDF and opens files through the system, unless a replacement function has been set,
 * which then receives the calls instead.
 */
#include "documents/editeur_systeme.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

#include "documents/selecteur_image.h"

namespace {
// A function-local static, created on first use and empty until setChoixPdf fills it.
editeurSysteme::ChoixPdf& choixPdfEditeur() {
  static editeurSysteme::ChoixPdf c;
  return c;
}

editeurSysteme::Ouverture& ouvertureEditeur() {
  static editeurSysteme::Ouverture o;
  return o;
}

QCoro::Task<QString> choisirPdfParDialogue(QWidget* parent) {
  return selecteurImage::fichierParDialogue(
      parent, QStringLiteral("Importer un PDF"),
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("PDF (*.pdf)"));
}
}  // namespace

namespace editeurSysteme {
QCoro::Task<QString> choisirPdf(QWidget* parent) {
  // Tested on each call, so setting an empty function brings the dialog back.
  if (choixPdfEditeur()) co_return co_await choixPdfEditeur()(parent);
  co_return co_await choisirPdfParDialogue(parent);
}
void setChoixPdf(ChoixPdf choix) { choixPdfEditeur() = std::move(choix); }

bool ouvrir(const QString& chemin) {
  if (ouvertureEditeur()) return ouvertureEditeur()(chemin);
  // fromLocalFile keeps characters such as # in a path from being read as URL syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
}
void setOuverture(Ouverture ouverture) { ouvertureEditeur() = std::move(ouverture); }
}  // namespace editeurSysteme
