#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>

class QWidget;

// A modal text over a screen, scrollable when long: the text as plain text, then the buttons from
// left to right. Completes with the index of the button chosen, -1 when closed otherwise.
QCoro::Task<int> dialogueTexte(QPointer<QWidget> ecran, QString nom, QString titre, QString texte,
                               QStringList boutons, bool fermeDehors = true);
