#pragma once

#include <qcoro/qcorotask.h>
#include <functional>

class EcoleDataService;
class QWidget;

// The register's photo transfer (`_syncImagesApprenants`): every local photo sent to the server, or
// every server photo brought to the device, under a modal progress dialog, then a short message over
// the register. After an import that brought at least one photo, `rechargerPremierePage` runs.
QCoro::Task<> syncImagesApprenants(QWidget* registre, EcoleDataService* ecole, bool exporter,
                                   std::function<void()> rechargerPremierePage);
