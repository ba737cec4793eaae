#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/envoi_manuel.h"

class QWidget;

// What differs between the hospital screens' whole-table uploads.
struct EnvoiHopital {
  const char* table;
  const char* chemin;  // under /meruva/mob/
  const char* champ;   // form field carrying the rows
  const char* avis;    // shown when the server accepts them
};

namespace envoisHopital {
extern const EnvoiHopital kPatients;
extern const EnvoiHopital kConsultations;
extern const EnvoiHopital kAdmissions;
extern const EnvoiHopital kMedecins;
extern const EnvoiHopital kPersonnels;
extern const EnvoiHopital kChambres;
extern const EnvoiHopital kSoins;
extern const EnvoiHopital kFactures;
extern const EnvoiHopital kLitiges;

// Posts every row of the firm and branch (preferences idm and idsuc, "" when missing), deleted ones
// included, in one request of at most 10 s, and marks nothing: the engine still sends the rows by
// their etat. `occupe` turns the caller's busy flag on, then off whatever happens; neither it nor the
// notice reaches a screen closed meanwhile. Failures go to the console only.
QCoro::Task<ResultatEnvoiManuel> envoyer(const EnvoiHopital& envoi, QPointer<QWidget> ecran,
                                         std::function<void(bool)> occupe = {});
// The failure's text as the console gets it ("" on success).
QString texteEchec(const ResultatEnvoiManuel& r);
}  // namespace envoisHopital
