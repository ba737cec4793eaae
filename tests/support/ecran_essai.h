#pragma once

#include <memory>

//! les préférences de la firme d'un essai (`reglerPreferences({"idm=M1", ...})`), le navigateur ouvert
//! (`ouvrirNavigateur`) et refermé en fin d'essai (`fermerEcran`), les pages sans intérêt pour l'essai
//! (`enregistrerPagesVides`), les gestes sur un écran (`OutilsEcran` : `enfant`, `saisir`, `cliquer`,
//! `dialogue`), les captures (`capturerWidget`, `capturerDeuxThemes`, `capturerImage` avec `imageAvec` pour
//! une fenêtre et ce qui est ouvert dessus, `capturerDessusDeuxThemes`).

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>

#include "support/fixtures.h"

// What screen tests share: the windows a screen opens, and its captures for review.

// The visible top-level window of that object name and type (a dialog, a sheet), or null.
template <class T = QDialog>
T* fenetreOuverte(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->objectName() == nom && t->isVisible()) return t;
  return nullptr;
}

// The visible dialog of that object name among all widgets, or null.
QDialog* dialogueNomme(const QString& nom);

// The same as fenetreOuverte, waited for.
template <class T = QDialog>
T* attendreFenetre(const QString& nom) {
  attendreQue([&] { return fenetreOuverte<T>(nom) != nullptr; });
  return fenetreOuverte<T>(nom);
}

// A screen shown at that size, once its first read is done.
template <class E>
std::unique_ptr<E> ecranPret(int largeur, int hauteur) {
  auto e = std::make_unique<E>();
  e->resize(largeur, hauteur);
  e->show();
  EXPECT_TRUE(attendreQue([&] { return e->pret(); }));
  epuiserEvenements();
  return e;
}

// What a screen test does on an open screen: finds its dialogs and children, types, clicks. A
// fixture takes it as a second base.
struct OutilsEcran {
  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  static QDialog* attendreDialogue(const QString& nom) { return attendreFenetre(nom); }
  template <typename T = QWidget>
  static T* enfant(QWidget* w, const QString& nom) {
    return w ? w->findChild<T*>(nom) : nullptr;
  }
  static void saisir(QWidget* w, const QString& nom, const QString& valeur) {
    auto* c = enfant<QLineEdit>(w, nom);
    ASSERT_TRUE(c) << nom.toStdString();
    c->setText(valeur);
  }
  static void cliquer(QWidget* w, const QString& nom) {
    auto* b = enfant<QAbstractButton>(w, nom);
    ASSERT_TRUE(b) << nom.toStdString();
    b->click();
  }
};

// At a test's end: closes every top-level dialog, or rejects the visible ones (their answer read as
// a cancel).
void fermerDialogues();
void rejeterDialogues();

// Saves `w` as `nom`_clair.png or `nom`_sombre.png in the folder MERUVA_CAPTURES names, for review,
// after `pauseMs` of events for the layout to settle: in the current theme, or in both (the light one
// again after). Nothing when the variable is unset or there is no widget, or once it is gone (a
// transient dialog may close while the theme settles).
void capturerWidget(QWidget* w, const QString& nom, int pauseMs = 80);
// The same as `nom`.png, whatever the theme (a test that names the theme itself, or shows one only).
void capturerTelQuel(QWidget* w, const QString& nom, int pauseMs = 80);
void capturerDeuxThemes(QWidget* w, const QString& nom, int pauseMs = 80);

// The same for an image made anew at each theme (a window with what is open over it).
void capturerImage(const std::function<QPixmap()>& image, const QString& nom, int pauseMs = 80);
void capturerImageDeuxThemes(const std::function<QPixmap()>& image, const QString& nom, int pauseMs = 80);

// Where a window is drawn over the one below: where it stands on the screen, at the centre, or
// centred along the bottom edge.
enum class PlaceDessus { OuIlEst, Centre, Bas };

// What the user sees of `fond`: its image with `dessus` drawn over it in that order, behind a
// veil of `voile` alpha (none at 0, and none when nothing is drawn over).
QPixmap imageAvec(QWidget* fond, const QList<QWidget*>& dessus, int voile = 0,
                  PlaceDessus ou = PlaceDessus::OuIlEst);
inline QPixmap imageAvec(QWidget* fond, QWidget* dessus, int voile = 0,
                         PlaceDessus ou = PlaceDessus::OuIlEst) {
  return imageAvec(fond, dessus ? QList<QWidget*>{dessus} : QList<QWidget*>{}, voile, ou);
}
// The visible top-level dialogs but `sauf` (and the open menus, with `menus`).
QList<QWidget*> dialoguesOuverts(QWidget* sauf, bool menus = false);

// The visible top-level dialog (or menu, with `menus`) last in the application's list, or else the
// window `w` stands in: what the user sees first.
QWidget* dessusOuFenetre(QWidget* w, bool menus = false);
// That one, in both themes, after `pauseMs` of events; with `viderSupprimes`, the deferred deletions
// run first at each theme (a closed sheet's veil goes only then).
void capturerDessusDeuxThemes(QWidget* w, const QString& nom, int pauseMs = 150, bool menus = false,
                              bool viderSupprimes = true);

// Sets the preferences a test's firm starts with, in that order, each given as "cle=valeur" (the value
// is all after the first "=").
void reglerPreferences(std::initializer_list<QString> valeurs);

class Navigateur;
// A navigator window of that size, shown.
Navigateur* ouvrirNavigateur(int largeur, int hauteur);
// At a screen test's end: the dialogs closed, the window deleted and what it left run out, then
// the real clock (its delays at their real length) and the light theme back.
void fermerEcran(QWidget* fenetre);
// Registers each name as a page that is a bare widget of that object name: what a screen opens that
// its test does not look into.
void enregistrerPagesVides(std::initializer_list<const char*> noms);
