#include "documents/editeur_systeme.h"

#include <qcoro/qcorosignal.h>

#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace {
editeurSysteme::ChoixPdf& choixPdfEditeur() {
  static editeurSysteme::ChoixPdf c;
  return c;
}

editeurSysteme::Ouverture& ouvertureEditeur() {
  static editeurSysteme::Ouverture o;
  return o;
}

QCoro::Task<QString> choisirPdfParDialogue(QWidget* parent) {
  QPointer<QFileDialog> d = new QFileDialog(
      parent, QStringLiteral("Importer un PDF"),
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("PDF (*.pdf)"));
  d->setFileMode(QFileDialog::ExistingFile);
  d->setAcceptMode(QFileDialog::AcceptOpen);
  d->open();
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  QString choisi;
  if (d) {
    if (r == QDialog::Accepted && !d->selectedFiles().isEmpty()) choisi = d->selectedFiles().constFirst();
    d->deleteLater();
  }
  co_return choisi;
}
}  // namespace

namespace editeurSysteme {
QCoro::Task<QString> choisirPdf(QWidget* parent) {
  if (choixPdfEditeur()) co_return co_await choixPdfEditeur()(parent);
  co_return co_await choisirPdfParDialogue(parent);
}
void setChoixPdf(ChoixPdf choix) { choixPdfEditeur() = std::move(choix); }

bool ouvrir(const QString& chemin) {
  if (ouvertureEditeur()) return ouvertureEditeur()(chemin);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
}
void setOuverture(Ouverture ouverture) { ouvertureEditeur() = std::move(ouverture); }
}  // namespace editeurSysteme
