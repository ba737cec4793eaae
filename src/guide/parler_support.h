#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/serveur_client.h"

class QWidget;

// "Parler au support": a request to the maker's support team with what the user searched, the lesson
// concerned and a number to call back. Ends when the dialogs are closed.
QCoro::Task<> parlerAuSupport(QWidget* context, QString leconTitre = {}, QString recherche = {});

// The sentence shown for the support server's answer.
QString issueSupport(ReponseServeur reponse);
