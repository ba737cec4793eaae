#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QWidget>

#include "support/fixtures.h"

// What screen tests share: the windows a screen opens, and its captures for review.

// The visible top-level window of that object name and type (a dialog, a sheet), or null.
template <class T = QDialog>
T* fenetreOuverte(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->objectName() == nom && t->isVisible()) return t;
  return nullptr;
}

// The same, waited for.
template <class T = QDialog>
T* attendreFenetre(const QString& nom) {
  attendreQue([&] { return fenetreOuverte<T>(nom) != nullptr; });
  return fenetreOuverte<T>(nom);
}

// At a test's end: closes every top-level dialog, or rejects the visible ones (their answer read as
// a cancel).
void fermerDialogues();
void rejeterDialogues();

// Saves `w` as `nom`_clair.png or `nom`_sombre.png in the folder MERUVA_CAPTURES names, for review,
// after `pauseMs` of events for the layout to settle: in the current theme, or in both (the light one
// again after). Nothing when the variable is unset or there is no widget, or once it is gone (a
// transient dialog may close while the theme settles).
void capturerWidget(QWidget* w, const QString& nom, int pauseMs = 80);
void capturerDeuxThemes(QWidget* w, const QString& nom, int pauseMs = 80);
