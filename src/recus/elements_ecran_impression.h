#pragma once

#include <QByteArray>
#include <QString>

#include "ui/declarations_widgets.h"

class Anneau;

// Pieces the receipt's print screen and the duplicate's share: bar, middle and bottom columns, busy ring.
namespace elementsImpression {
// The brand bar and its back arrow; the screen adds its titles and logo to `ligne`.
QFrame* barre(QWidget* ecran, const QString& nomFleche, QToolButton** fleche, QHBoxLayout** ligne);
// The middle column, opened by a stretch.
QVBoxLayout* colonneCentre();
// What is ready and, under it, what can be done with it, centred.
void textesPret(QVBoxLayout* centre, QWidget* ecran, const QString& pret);
QVBoxLayout* colonneBas();
// A tall button of the bottom column.
QPushButton* boutonBas(QPushButton* b, const QString& nom, const char* role);
// The busy ring; clicks go through it to the screen.
Anneau* anneau(QWidget* ecran, const QString& nom);
// Over the middle of its screen.
void centrerAnneau(Anneau* a);
// Written whole or not at all, replacing a file of that name.
void ecrireFichier(const QString& chemin, const QByteArray& octets);
}  // namespace elementsImpression
