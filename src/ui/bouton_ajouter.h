#pragma once

#include <QString>

class QPushButton;
class QWidget;

// The round "+" button floating over a list screen (named "ajouter"); the screen places it.
QPushButton* creerBoutonAjouter(QWidget* ecran, const QString& libelle);
