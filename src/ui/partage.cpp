/*
 * Hands a file or a text to the desktop, or to the replacement action when one is set. For files
 * the calls are layered: partager() answers with a bool, partagerCopie() turns false into an
 * exception, and partagerOuSignaler() turns the exception into a log line and a message on the
 * screen. The checks on the file and on the text come before the action, so they hold with it too.
 */
#include "ui/partage.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "core/copie_travail.h"
#include "core/erreur.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

namespace {
std::function<bool(const Partage&)>& actionPartage() {
  static std::function<bool(const Partage&)> a;
  return a;
}
}  // namespace

namespace partage {

bool partager(const Partage& p) {
  const QFileInfo info(p.fichier);
  // A folder or an empty path fails here as well.
  if (!info.isFile()) return false;
  if (actionPartage()) return actionPartage()(p);
  // For /a/b/c.pdf this opens /a/b.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void partagerCopie(const QString& chemin, const QString& sujet, const QString& texte) {
  if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  if (!partager({chemin, sujet, texte})) throw ErreurMeruva(QStringLiteral("partage impossible"));
}

bool partagerOuSignaler(QWidget* ecran, const QString& chemin, const QString& sujet, const QString& texte) {
  try {
    partagerCopie(chemin, sujet, texte);
    return true;
  } catch (const std::exception& e) {
    const QString message = QStringLiteral("Erreur lors du partage: ") + texteErreur(e);
    qWarning().noquote() << message;
    BarreMessage::montrer(ecran, message, 4000, theme::kRougeErreur);
    return false;
  }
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
