#pragma once

#include <QString>

// The same number of loyalty points for every live product of the firm, in every branch held on
// this device; the rows are marked to send. Gives the number of rows changed; throws on failure.
namespace pointsProduits {
int appliquer(qint64 points, const QString& idm);
}
