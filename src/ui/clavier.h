#pragma once

#include <QList>
#include <functional>

class QAbstractButton;
class QWidget;

// Keyboard and mouse-wheel habits shared by every screen and dialog.
//
// A screen declares its main action and its way back once; Enter and Escape then work from
// anywhere inside it, unless the widget that has the focus uses the key itself (a multi-line
// text, an open list). Keys held down do not repeat these actions.
namespace clavier {

// Application-wide: a combo box, spin box or slider follows the mouse wheel only while it has
// the focus; otherwise the wheel scrolls the page under it. Installed once, before any widget.
void installerRegleMolette();

// Enter presses the button when it is shown and enabled. On a page (not a dialog), Enter on a
// focused push button presses that button instead, as a keyboard user expects.
// A field whose own returnPressed already runs the action must not declare it again here.
void actionPrincipale(QWidget* ecran, QAbstractButton* bouton);
// The first shown button of the list (a screen whose action changes with its state or tab).
void actionPrincipale(QWidget* ecran, const QList<QAbstractButton*>& boutons);
void actionPrincipale(QWidget* ecran, std::function<void()> action);

// Escape (and Alt+Left, the Back key) leaves: a dialog is rejected, another window closes, a page
// leaves its navigator when it is the current page there.
void retour(QWidget* ecran);
void retour(QWidget* ecran, std::function<void()> action);
// The default way back, unless the screen declared its own: every page pushed on a navigator has one.
void retourSiAbsent(QWidget* ecran);
// How the default way back leaves a page stack: given by the stack, so that this file needs none.
// The function leaves the page and returns true when a stack holds it.
void setSortiePile(std::function<bool(QWidget* page)> sortie);

// The widget that takes the focus when the screen opens or becomes the current page again.
void premierFocus(QWidget* ecran, QWidget* champ);

}  // namespace clavier
