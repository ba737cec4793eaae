#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

#include "core/bornes_colonnes.h"

// What the stand-in takes of an uploaded row, by either route (the engine's push, the uploads by
// hand): the firm's server stores nothing the devices would refuse to pull. Free of any database,
// so that the fuzz targets read it too.
namespace controleEnvoisEssai {
// Beyond any amount or quantity a firm records, as the money reader's ceiling.
inline constexpr double kPlafond = bornesColonnes::kPlafond;

// One row of a push batch: its text as received and its "_lid", "iu", "idm" and "id_suc" members as
// written.
struct LigneRecue {
  QByteArrayView texte;
  QJsonValue lid;
  QJsonValue iu;
  QJsonValue idm;
  QJsonValue idSuc;
};
// The rows of the batch's JSON array, read in one pass without building them; nullopt when the
// text is not an array of objects.
std::optional<QList<LigneRecue>> lireLot(QByteArrayView texte);

// Why the row cannot be stored, in French; empty when it can. A row is stored when its column
// names are plain identifiers, it has a merge key (iu) or the device's own id (`cleLocale`), and
// its numeric columns keep the bounds the devices' pull keeps (core/bornes_colonnes.h).
QString refus(const QString& table, const QJsonObject& ligne, const QString& cleLocale);
// The same for a row's text as sent: one JSON object whose members are each written once, since
// the text is what the pulls serve. `ligne` receives the object read; without it, a row written
// plainly is judged in place.
QString refusTexte(const QString& table, QByteArrayView texte, const QString& cleLocale,
                   QJsonObject* ligne = nullptr);
// Whether the table's column holds a number, as the devices' schema declares it: the stand-in hands
// its answer over once (colonnes_schema_essai.h); unset, no column is taken as a number (the fuzz
// targets, which have no schema).
using ColonneNombre = bool (*)(const QString& table, const QString& colonne);
void fournirColonnesNombre(ColonneNombre f);
bool colonneNombre(const QString& table, const QString& colonne);
}  // namespace controleEnvoisEssai
