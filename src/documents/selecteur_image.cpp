/*
 * Chooses an image file and opens links outside the application, each through a function that can
 * be replaced. The three replacements live in function-local statics; when one is empty, the call
 * falls through to the Qt dialog or QDesktopServices. Links are checked before either path, so a
 * replacement sees only what the platform would have been given.
 */
#include "documents/selecteur_image.h"

#include <qcoro/qcorosignal.h>

#include <QDesktopServices>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Returned by reference so that setChoix() can assign to it; the static is built on first use,
// whatever the initialization order of other files.
selecteurImage::Choix& choixImage() {
  static selecteurImage::Choix c;
  return c;
}

ouvreurLien::Ouverture& ouvertureLien() {
  static ouvreurLien::Ouverture o;
  return o;
}

ouvreurLien::OuvertureExterne& ouvertureExterneLien() {
  static ouvreurLien::OuvertureExterne o;
  return o;
}

// The filter follows the formats this Qt installation can read: png and jpg alone would give
// "Images (*.png *.jpg)".
QCoro::Task<QString> choisirParDialogue(QWidget* parent) {
  QStringList motifs;
  for (const QByteArray& f : QImageReader::supportedImageFormats())
    motifs << QStringLiteral("*.") + QString::fromLatin1(f);
  return selecteurImage::fichierParDialogue(
      parent, QStringLiteral("Choisir une image"),
      QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
      QStringLiteral("Images (%1)").arg(motifs.join(QLatin1Char(' '))));
}
}  // namespace

namespace selecteurImage {
QCoro::Task<QString> choisir(QWidget* parent) {
  if (choixImage()) co_return co_await choixImage()(parent);
  co_return co_await choisirParDialogue(parent);
}
void setChoix(Choix choix) { choixImage() = std::move(choix); }

QCoro::Task<QString> fichierParDialogue(QWidget* parent, QString titre, QString dossier, QString filtre) {
  // The parent may destroy the dialog during the wait, hence the guarded pointer and the test
  // before the selection is read.
  QPointer<QFileDialog> d = new QFileDialog(parent, titre, dossier, filtre);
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
}  // namespace selecteurImage

namespace ouvreurLien {
// The scheme is compared in lower case, so "HTTPS" passes. A bare "page.html" has no scheme and is
// refused.
bool estWeb(const QString& adresse) {
  const QUrl u(adresse.trimmed());
  const QString s = u.scheme().toLower();
  return u.isValid() && !u.host().isEmpty() && (s == QLatin1String("http") || s == QLatin1String("https"));
}

bool ouvrir(const QString& adresse) {
  if (!estWeb(adresse)) return false;
  if (ouvertureLien()) return ouvertureLien()(adresse.trimmed());
  return QDesktopServices::openUrl(QUrl(adresse.trimmed()));
}

void setOuverture(Ouverture ouverture) { ouvertureLien() = std::move(ouverture); }

bool ouvrirExterne(const QUrl& lien) {
  // No host is required here, unlike estWeb(): a "tel:" link has none.
  if (!lien.isValid() || lien.scheme().isEmpty()) return false;
  if (ouvertureExterneLien()) return ouvertureExterneLien()(lien);
  return QDesktopServices::openUrl(lien);
}

void setOuvertureExterne(OuvertureExterne ouverture) { ouvertureExterneLien() = std::move(ouverture); }

QUrl lienAppel(const QString& tel) {
  QUrl u;
  u.setScheme(QStringLiteral("tel"));
  // setPath() takes the text literally: a "#" in the number is encoded rather than starting a
  // fragment.
  u.setPath(tel);
  return u;
}

QUrl lienWhatsApp(const QString& tel) {
  QUrl u(QStringLiteral("https://wa.me"));
  // The slash is required: a URL with a host and a relative path is invalid.
  u.setPath(QLatin1Char('/') + tel);
  return u;
}
}  // namespace ouvreurLien
