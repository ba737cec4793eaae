#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <functional>

#include "succursales/version_distante.h"

class QWidget;

// The floating update banner (mise_a_jour_bandeau.cpp): it redraws itself from
// AppUpdateService::bandeau().
QWidget* creerBandeauMaj();

// From now on the banner comes over the root window and goes as the update service says, and the
// installed update's dialog offers to restart. Once is enough.
void raccorderVuesMaj();
// The question the service asks before it installs (AppUpdateService::Confirmer), over `contexte`:
// no answer once it is gone.
std::function<QCoro::Task<bool>(VersionDistante)> confirmationMaj(QPointer<QWidget> contexte);

// "Installer la mise à jour maintenant ?": true on "Télécharger et installer" only.
QCoro::Task<bool> dialogueConfirmationMaj(QPointer<QWidget> parent, VersionDistante distante);
// "Mise à jour installée": true when the user asks to restart the computer now.
QCoro::Task<bool> dialogueMajInstallee(QPointer<QWidget> parent, QString version, QString build);
