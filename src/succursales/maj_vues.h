#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>

#include "succursales/version_distante.h"

class QWidget;

// The floating update banner (mise_a_jour_bandeau.cpp): it redraws itself from
// AppUpdateService::bandeau().
QWidget* creerBandeauMaj();

// "Installer la mise à jour maintenant ?": true on "Télécharger et installer" only.
QCoro::Task<bool> dialogueConfirmationMaj(QPointer<QWidget> parent, VersionDistante distante);
// "Mise à jour installée": true when the user asks to restart the computer now.
QCoro::Task<bool> dialogueMajInstallee(QPointer<QWidget> parent, QString version, QString build);
