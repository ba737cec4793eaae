#pragma once

class QWidget;

// The full-window view of a terminal blocked after a theft declaration; its button sends the
// terminal's position to the owner.
QWidget* creerVueBlocage();
