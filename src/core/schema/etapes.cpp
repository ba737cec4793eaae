#include "core/schema/etapes.h"

#include "core/migration.h"

QList<std::shared_ptr<Migration>> etapesSchema() {
  QList<std::shared_ptr<Migration>> etapes;
  return etapes;
}
