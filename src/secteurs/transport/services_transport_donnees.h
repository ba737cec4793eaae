#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "core/lecteur_nombre.h"
#include "core/types.h"

// The extra services register's reads and writes: the local table, or the server's through
// TransportApi when the device is online-only. Failures throw ErreurMeruva.
namespace servicesTransportDonnees {
bool enLigne();  // preference internet_only = "oui", read at each call
// Live services of the firm and branch by label, any case.
QCoro::Task<Rows> charger(bool enLigne);
// The price typed: empty is 0; a price it cannot be is refused with its reason.
lecteurNombre::MontantSaisi lirePrix(const QString& texte);
// The currency typed, trimmed and in capitals; blank: the firm's currency (preference devise).
QString devise(const QString& texte);
// Adds, or replaces the service of the row it was opened on (same iu). Gives the iu written.
QCoro::Task<QString> enregistrer(bool enLigne, QString libelle, double montant, QString devise,
                                 QString description, QString iuOrigine);
// Withdraws the firm's service of that iu, marked to send.
QCoro::Task<> supprimer(bool enLigne, QString iu);
}  // namespace servicesTransportDonnees
