#pragma once

//! un numéro fait de l'heure, unique sur l'appareil (`secondeUnique`) ; `core/textes_recents.h` : les
//! textes répétés d'une longue lecture partagés une fois.

#include <QDateTime>
#include <QString>
#include <functional>

// For numbers built from the clock to the second (invoice and receipt numbers): the second of
// `maintenant`, or the one after the last given for `serie` when that is not earlier, so two numbers
// asked within one second differ on this device; a second `prise` reports as used is skipped too.
// The last second belongs to the database file open: another file starts again from the clock.
QDateTime secondeUnique(const QString& serie, const QDateTime& maintenant,
                        const std::function<bool(const QDateTime&)>& prise = {});
