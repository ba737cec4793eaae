#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// A choice of full-width actions, one under the other, the last one cancelling. Each button closes
// the dialog first; the caller then runs what was chosen. Gives the index chosen, -1 when the
// dialog was closed otherwise (or the screen went).
struct OptionDialogue {
  QString nom;  // objectName of the button
  QString libelle;
};
QCoro::Task<int> dialogueOptions(QPointer<QWidget> ecran, QString nom, QString titre, QString texte,
                                 QList<OptionDialogue> options);
