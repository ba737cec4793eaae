#pragma once

#include <QString>

class QProgressBar;
class QWidget;

namespace barreAttente {
// The thin bar that moves while a screen waits for its data: no end, no text, `hauteur` px tall when given.
QProgressBar* creer(QWidget* parent, const QString& nom = {}, int hauteur = 0);
}  // namespace barreAttente
