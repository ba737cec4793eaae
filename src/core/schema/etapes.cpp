#include "core/schema/etapes.h"

#include "core/migration.h"
#include "core/schema/etape_19.h"
#include "core/schema/etapes_11_a_18.h"
#include "core/schema/etapes_2_a_10.h"
#include "core/schema/schema_base.h"

QList<std::shared_ptr<Migration>> etapesSchema() {
  QList<std::shared_ptr<Migration>> etapes;
  etapes.append(std::make_shared<MigrationV1>());
  etapes.append(std::make_shared<MigrationV2>());
  etapes.append(std::make_shared<MigrationV3>());
  etapes.append(std::make_shared<MigrationV4>());
  etapes.append(std::make_shared<MigrationV5>());
  etapes.append(std::make_shared<MigrationV6>());
  etapes.append(std::make_shared<MigrationV7>());
  etapes.append(std::make_shared<MigrationV8>());
  etapes.append(std::make_shared<MigrationV9>());
  etapes.append(std::make_shared<MigrationV10>());
  etapes.append(std::make_shared<MigrationV11>());
  etapes.append(std::make_shared<MigrationV12>());
  etapes.append(std::make_shared<MigrationV13>());
  etapes.append(std::make_shared<MigrationV14>());
  etapes.append(std::make_shared<MigrationV15>());
  etapes.append(std::make_shared<MigrationV16>());
  etapes.append(std::make_shared<MigrationV17>());
  etapes.append(std::make_shared<MigrationV18>());
  etapes.append(std::make_shared<MigrationV19>());
  return etapes;
}
