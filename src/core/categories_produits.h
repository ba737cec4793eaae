#pragma once

#include <QString>
#include <QStringList>

#include "core/types.h"

// The firm's product categories as every form, picker and filter offers them. A deleted one is never
// offered again; an item already in it keeps the name it stores, so reads that name an item's
// category do not go through here.
namespace categoriesProduits {
// Not deleted (a row kept from before statuses counts as live), for reads that narrow further.
inline const QString kVivante = QStringLiteral("COALESCE(status, '0') = '0'");
// The firm's live category rows, oldest first.
Rows vivantes(const QString& idm);
// Their names, oldest first.
QStringList noms(const QString& idm);
// What the form of an item already in category `sienne` offers: the live names, and its own even when
// it was deleted since, so that editing the item neither blanks nor changes it.
QStringList avecLaSienne(QStringList noms, const QString& sienne);
// A category row as a device makes it: live, to send, under its key.
Row ligne(const QString& nom, const QString& iu, const QString& idm);
}  // namespace categoriesProduits
