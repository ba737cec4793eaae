#pragma once

#include <QList>
#include <QVariantMap>

// A row travels as a map from column name to value, as the database returns it.
using Row = QVariantMap;
using Rows = QList<Row>;
