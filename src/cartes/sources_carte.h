#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include "core/types.h"

// Where a card's pictures come from: the holder's photo and the firm's logo.
namespace cartes {
// The path when it is not empty, not "no" and a file exists there; else empty.
QString fileOrNull(const QString& chemin);
// The first of img/logo.png, .jpg, .jpeg in the documents folder; empty when none.
QString fichierLogo();
// The file's bytes, or none.
QByteArray octetsFichier(const QString& chemin);
// The photo of a holder, first that applies: the file picked on the screen (`photoChoisie`, given only for
// the screen's own holder; an unreadable file falls through); the image at `photo_url` (GET, 15 s, only a
// 200 answer counts, and a failure there gives none without trying the local file; an address other than
// http or https gives none); the local file at `photo`. None: empty. Never fails.
QCoro::Task<QByteArray> octetsPhoto(Row titulaire, QString photoChoisie);
}  // namespace cartes
