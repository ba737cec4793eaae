#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include "ui/choix_succursale.h"

class DatabaseService;

// The branches the Admin's home can show: the local table sorted by name, or, online only, the
// server's list in its order, each line's second line being the branch's sector. No firm id or any
// failure gives an empty list.
QCoro::Task<QList<LigneSuccursale>> _loadSuccursalesList(DatabaseService* db, QString idm,
                                                         QString internetOnly);
