/*
 * Gives screen tests their tools: finding and closing dialogs, saving images in both themes,
 * setting preferences and clearing up after a window. The captures return at once unless
 * MERUVA_CAPTURES names a folder, so an ordinary run spends no time on them. When they do run,
 * they let real time pass and drain the events before grabbing. A widget can die meanwhile, hence
 * the QPointer guards.
 */
#include "support/ecran_essai.h"

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "ui/navigateur.h"

#include "ui/theme.h"

// Looks through all widgets, not just top-level ones, so a dialog embedded in a page is found too.
// A hidden one of the same name is passed over; null when none is visible.
QDialog* dialogueNomme(const QString& nom) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
  return nullptr;
}

void fermerDialogues() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(w)) w->close();
}

void rejeterDialogues() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
}

namespace {
// The screens redraw themselves in the light theme before the test goes on: a capture leaves them as
// it found them.
void retablirThemeClair() {
  theme::appliquer(false);
  epuiserEvenements();
}
}  // namespace

void capturerImage(const std::function<QPixmap()>& image, const QString& nom, int pauseMs) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  // An image for review: the real time lets fades and slides end, which no event marks.
  laisserPasserTempsReel(pauseMs);
  epuiserEvenements();
  // Called only after the pause, so it sees the settled screen. A null pixmap, as from a widget
  // gone meanwhile, writes no file.
  const QPixmap faite = image();
  if (faite.isNull()) return;
  faite.save(QDir(dossier).filePath(nom + (theme::estSombre() ? "_sombre.png" : "_clair.png")));
}

void capturerImageDeuxThemes(const std::function<QPixmap()>& image, const QString& nom, int pauseMs) {
  // Tested here as well as in capturerImage, so that an ordinary run does not even change the
  // theme.
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerImage(image, nom, pauseMs);
  }
  retablirThemeClair();
}

void capturerWidget(QWidget* w, const QString& nom, int pauseMs) {
  if (!w) return;
  const QPointer<QWidget> garde(w);
  capturerImage([garde] { return garde ? garde->grab() : QPixmap(); }, nom, pauseMs);
}

// Takes the theme as it stands and adds no suffix to the name, so a second capture under the same
// name replaces the first.
void capturerTelQuel(QWidget* w, const QString& nom, int pauseMs) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  const QPointer<QWidget> garde(w);
  laisserPasserTempsReel(pauseMs);  // as in capturerImage
  epuiserEvenements();
  if (garde) w->grab().save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
}

// The veil is black with `voile` as its opacity (0 to 255), laid once under all the overlays; with
// no overlay there is none. Overlays are drawn in list order, the later over the earlier. Centred,
// one 300 wide on an image of 800 starts at x = 250.
QPixmap imageAvec(QWidget* fond, const QList<QWidget*>& dessus, int voile, PlaceDessus ou) {
  QPixmap image = fond->grab();
  if (dessus.isEmpty()) return image;
  QPainter p(&image);
  if (voile > 0) p.fillRect(image.rect(), QColor(0, 0, 0, voile));
  for (QWidget* d : dessus) {
    const QPixmap pd = d->grab();
    switch (ou) {
      case PlaceDessus::OuIlEst:
        // Through screen coordinates, since a dialog is a window of its own and not a child placed
        // inside `fond`.
        p.drawPixmap(fond->mapFromGlobal(d->mapToGlobal(QPoint(0, 0))), pd);
        break;
      case PlaceDessus::Centre:
        p.drawPixmap((image.width() - pd.width()) / 2, (image.height() - pd.height()) / 2, pd);
        break;
      case PlaceDessus::Bas:
        p.drawPixmap((image.width() - pd.width()) / 2, image.height() - pd.height(), pd);
        break;
    }
  }
  p.end();
  return image;
}

QList<QWidget*> dialoguesOuverts(QWidget* sauf, bool menus) {
  QList<QWidget*> ouverts;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != sauf && w->isVisible() && (qobject_cast<QDialog*>(w) || (menus && qobject_cast<QMenu*>(w))))
      ouverts << w;
  return ouverts;
}

// With several open, the last one met in Qt's list is returned; with none, the window of `w`.
QWidget* dessusOuFenetre(QWidget* w, bool menus) {
  QWidget* dessus = w->window();
  for (QWidget* haut : QApplication::topLevelWidgets())
    if ((qobject_cast<QDialog*>(haut) || (menus && haut->inherits("QMenu"))) && haut->isVisible())
      dessus = haut;
  return dessus;
}

void capturerDessusDeuxThemes(QWidget* w, const QString& nom, int pauseMs, bool menus, bool viderSupprimes) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Processing events does not always carry out deleteLater(), so a dialog already given up
    // could still be picked as the one on top.
    if (viderSupprimes) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    laisserPasserTempsReel(pauseMs);  // as in capturerImage
    epuiserEvenements();
    dessusOuFenetre(w, menus)->grab().save(
        QDir(dossier).filePath(nom + (sombre ? "_sombre.png" : "_clair.png")));
  }
  retablirThemeClair();
}

void reglerPreferences(std::initializer_list<QString> valeurs) {
  for (const QString& v : valeurs) {
    // Cut at the first '=', so "cle=a=b" gives the value "a=b" and "cle=" an empty one. Without
    // '=', or with nothing before it, the entry is reported and the rest still apply.
    const qsizetype egal = v.indexOf(QLatin1Char('='));
    if (egal <= 0) {
      ADD_FAILURE() << "préférence sans clé : " << v.toStdString();
      continue;
    }
    PreferencesStore::instance().setString(v.left(egal), v.mid(egal + 1));
  }
}

// The window has no parent: the caller owns it and can hand it to fermerEcran().
Navigateur* ouvrirNavigateur(int largeur, int hauteur) {
  auto* nav = new Navigateur;
  nav->resize(largeur, hauteur);
  nav->show();
  return nav;
}

// Dialogs close while their window still exists; the events left over are drained before the clock
// and the theme go back. A null window is accepted.
void fermerEcran(QWidget* fenetre) {
  fermerDialogues();
  delete fenetre;
  epuiserEvenements();
  horloge::reinitialiser();
  theme::appliquer(false);
}

void enregistrerPagesVides(std::initializer_list<const char*> noms) {
  for (const char* nom : noms)
    Pages::enregistrer(nom, [nom](const QVariantMap&) {
      auto* w = new QWidget;
      w->setObjectName(QLatin1String(nom));
      return w;
    });
}

void capturerDeuxThemes(QWidget* w, const QString& nom, int pauseMs) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty() || !w) return;
  const QPointer<QWidget> garde(w);
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerWidget(garde, nom, pauseMs);
  }
  retablirThemeClair();
}
