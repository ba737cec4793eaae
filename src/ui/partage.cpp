#include "ui/partage.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {
std::function<bool(const Partage&)>& actionPartage() {
  static std::function<bool(const Partage&)> a;
  return a;
}
}  // namespace

namespace partage {

bool partager(const Partage& p) {
  const QFileInfo info(p.fichier);
  if (!info.isFile()) return false;
  if (actionPartage()) return actionPartage()(p);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool partagerTexte(const Partage& p) {
  if (p.texte.isEmpty()) return false;
  if (actionPartage()) return actionPartage()(p);
  QClipboard* presse = QGuiApplication::clipboard();
  if (!presse) return false;
  presse->setText(p.texte);
  return true;
}

void setAction(std::function<bool(const Partage&)> action) { actionPartage() = std::move(action); }

}  // namespace partage
