#pragma once

#include <QString>

class QWidget;

// Short messages over the current window: information in the theme's colours, errors in red,
// successes in green. Text is shown as plain text.
namespace Avis {
void info(const QString& texte, int dureeMs = 3000, QWidget* fenetre = nullptr);
void erreur(const QString& texte, int dureeMs = 4000, QWidget* fenetre = nullptr);
void succes(const QString& texte, int dureeMs = 3000, QWidget* fenetre = nullptr);
// The last message shown (tests read it).
QString dernier();
}  // namespace Avis
