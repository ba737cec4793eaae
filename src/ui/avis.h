#pragma once

#include <QString>

class QWidget;

// Short messages floating over the current window: information in the theme's colours, errors
// in red, successes in green. They close by themselves; a click closes one sooner. Text is shown
// as plain text, trimmed; an empty message shows nothing. Several messages stack upwards.
namespace Avis {
void info(const QString& texte, int dureeMs = 3000, QWidget* fenetre = nullptr);
void erreur(const QString& texte, int dureeMs = 4000, QWidget* fenetre = nullptr);
void succes(const QString& texte, int dureeMs = 3000, QWidget* fenetre = nullptr);
// A warning that is not an error, in orange.
void attention(const QString& texte, int dureeMs = 3000, QWidget* fenetre = nullptr);
// New spots for the messages of a window (a sheet opened or closed over it).
void replacer(QWidget* fenetre);
// The last message shown (tests read it).
QString dernier();
}  // namespace Avis
