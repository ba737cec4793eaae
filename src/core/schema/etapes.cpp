#include "core/schema/etapes.h"

#include "core/migration.h"
#include "core/schema/schema_base.h"

QList<std::shared_ptr<Migration>> etapesSchema() {
  QList<std::shared_ptr<Migration>> etapes;
  etapes.append(std::make_shared<MigrationV1>());
  return etapes;
}
