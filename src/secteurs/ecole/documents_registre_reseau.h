#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/types.h"

// The local-network register's documents, built from rows already read: no database, no widget.
namespace documentsRegistreReseau {

// The pupil's names joined by single blanks, an empty one kept ("Amani  Jean").
QString nomsEleve(const Row& apprenant);
// The fee situation of the detail sheet as an A4 page: the firm's heading and the pupil's identity
// once, the grid of fees with its TOTAL, then the print date.
QByteArray fraisDetailsPdf(const Rows& lignes, const Row& apprenant, const QDateTime& maintenant,
                           int* pages = nullptr);
// Where it goes: the temporary folder, the names and the epoch milliseconds; the saved copy, the names,
// "_" and yyMMdd_HHmmss. Path separators and ".." are taken out of the names.
QString fichierTemporaireFrais(const Row& apprenant, const QDateTime& maintenant);
QString nomCopieFrais(const Row& apprenant, const QDateTime& maintenant);

}  // namespace documentsRegistreReseau
