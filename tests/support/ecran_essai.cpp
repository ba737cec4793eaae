#include "support/ecran_essai.h"

#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPointer>

#include "ui/theme.h"

void fermerDialogues() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(w)) w->close();
}

void rejeterDialogues() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
}

void capturerWidget(QWidget* w, const QString& nom, int pauseMs) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  const QPointer<QWidget> garde(w);
  pomper(pauseMs);
  if (!garde) return;
  w->grab().save(QDir(dossier).filePath(nom + (theme::estSombre() ? "_sombre.png" : "_clair.png")));
}

void capturerDeuxThemes(QWidget* w, const QString& nom, int pauseMs) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty() || !w) return;
  const QPointer<QWidget> garde(w);
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerWidget(garde, nom, pauseMs);
  }
  theme::appliquer(false);
}
