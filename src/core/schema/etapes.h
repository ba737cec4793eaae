#pragma once

#include <QList>
#include <memory>

class Migration;

// Every schema step built so far, in any order (the runner sorts them by version).
QList<std::shared_ptr<Migration>> etapesSchema();
