/*
 * Builds the list of schema steps that a runner applies to a database file, one new object per
 * step, held through the common Migration type. Including a step's header only makes its class
 * known; the append is what puts it in the list, so the two go together. The numbers run from 1 to
 * 76, then from 120 to 143. Several steps rely on tables, columns or indexes made by
 * lower-numbered ones, so the version an object reports matters more than its place here.
 */
#include "core/schema/etapes.h"

#include "core/migration.h"
#include "core/schema/etape_127.h"
#include "core/schema/etape_128.h"
#include "core/schema/etape_129.h"
#include "core/schema/etape_130.h"
#include "core/schema/etape_131.h"
#include "core/schema/etape_132.h"
#include "core/schema/etape_133.h"
#include "core/schema/etape_134.h"
#include "core/schema/etape_135.h"
#include "core/schema/etape_136.h"
#include "core/schema/etape_137.h"
#include "core/schema/etape_138.h"
#include "core/schema/etape_139.h"
#include "core/schema/etape_140.h"
#include "core/schema/etape_141.h"
#include "core/schema/etape_142.h"
#include "core/schema/etape_143.h"
#include "core/schema/etape_19.h"
#include "core/schema/etape_39.h"
#include "core/schema/etape_65.h"
#include "core/schema/etape_66.h"
#include "core/schema/etape_67.h"
#include "core/schema/etape_68.h"
#include "core/schema/etape_69.h"
#include "core/schema/etape_70.h"
#include "core/schema/etape_71.h"
#include "core/schema/etape_72.h"
#include "core/schema/etape_73.h"
#include "core/schema/etape_74.h"
#include "core/schema/etape_75.h"
#include "core/schema/etape_76.h"
#include "core/schema/etapes_11_a_18.h"
#include "core/schema/etapes_120_a_124.h"
#include "core/schema/etapes_125_a_126.h"
#include "core/schema/etapes_20_a_22.h"
#include "core/schema/etapes_23_a_25.h"
#include "core/schema/etapes_26_a_29.h"
#include "core/schema/etapes_2_a_10.h"
#include "core/schema/etapes_30_a_35.h"
#include "core/schema/etapes_36_a_38.h"
#include "core/schema/etapes_40_a_47.h"
#include "core/schema/etapes_48_a_51.h"
#include "core/schema/etapes_52_a_56.h"
#include "core/schema/etapes_57_a_59.h"
#include "core/schema/etapes_60_a_64.h"
#include "core/schema/schema_base.h"

// Each call makes new objects and the returned list shares their ownership, so two lists have no
// step object in common. Nothing here checks for a number entered twice or left out: a new step
// 144 would need its include above and one append below.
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
  // Creates six exchange tables from the same base definitions as step 1; where step 1 already
  // made them, it finds nothing to create.
  etapes.append(std::make_shared<MigrationV13>());
  // Adds login.sms_sendername, which step 121 lists again. Columns are added only where missing,
  // so the second mention changes nothing on a file that has it.
  etapes.append(std::make_shared<MigrationV14>());
  etapes.append(std::make_shared<MigrationV15>());
  etapes.append(std::make_shared<MigrationV16>());
  etapes.append(std::make_shared<MigrationV17>());
  etapes.append(std::make_shared<MigrationV18>());
  etapes.append(std::make_shared<MigrationV19>());
  etapes.append(std::make_shared<MigrationV20>());
  etapes.append(std::make_shared<MigrationV21>());
  etapes.append(std::make_shared<MigrationV22>());
  etapes.append(std::make_shared<MigrationV23>());
  etapes.append(std::make_shared<MigrationV24>());
  etapes.append(std::make_shared<MigrationV25>());
  etapes.append(std::make_shared<MigrationV26>());
  etapes.append(std::make_shared<MigrationV27>());
  etapes.append(std::make_shared<MigrationV28>());
  etapes.append(std::make_shared<MigrationV29>());
  etapes.append(std::make_shared<MigrationV30>());
  etapes.append(std::make_shared<MigrationV31>());
  etapes.append(std::make_shared<MigrationV32>());
  etapes.append(std::make_shared<MigrationV33>());
  etapes.append(std::make_shared<MigrationV34>());
  etapes.append(std::make_shared<MigrationV35>());
  etapes.append(std::make_shared<MigrationV36>());
  etapes.append(std::make_shared<MigrationV37>());
  etapes.append(std::make_shared<MigrationV38>());
  etapes.append(std::make_shared<MigrationV39>());
  etapes.append(std::make_shared<MigrationV40>());
  etapes.append(std::make_shared<MigrationV41>());
  etapes.append(std::make_shared<MigrationV42>());
  etapes.append(std::make_shared<MigrationV43>());
  etapes.append(std::make_shared<MigrationV44>());
  etapes.append(std::make_shared<MigrationV45>());
  etapes.append(std::make_shared<MigrationV46>());
  etapes.append(std::make_shared<MigrationV47>());
  etapes.append(std::make_shared<MigrationV48>());
  etapes.append(std::make_shared<MigrationV49>());
  etapes.append(std::make_shared<MigrationV50>());
  etapes.append(std::make_shared<MigrationV51>());
  etapes.append(std::make_shared<MigrationV52>());
  etapes.append(std::make_shared<MigrationV53>());
  etapes.append(std::make_shared<MigrationV54>());
  etapes.append(std::make_shared<MigrationV55>());
  etapes.append(std::make_shared<MigrationV56>());
  etapes.append(std::make_shared<MigrationV57>());
  etapes.append(std::make_shared<MigrationV58>());
  etapes.append(std::make_shared<MigrationV59>());
  etapes.append(std::make_shared<MigrationV60>());
  etapes.append(std::make_shared<MigrationV61>());
  etapes.append(std::make_shared<MigrationV62>());
  etapes.append(std::make_shared<MigrationV63>());
  etapes.append(std::make_shared<MigrationV64>());
  etapes.append(std::make_shared<MigrationV65>());
  etapes.append(std::make_shared<MigrationV66>());
  etapes.append(std::make_shared<MigrationV67>());
  etapes.append(std::make_shared<MigrationV68>());
  etapes.append(std::make_shared<MigrationV69>());
  etapes.append(std::make_shared<MigrationV70>());
  etapes.append(std::make_shared<MigrationV71>());
  // Its index idx_ventes_produit_statut has to stay: step 124 drops another index on the same
  // columns and counts on this one for those look-ups.
  etapes.append(std::make_shared<MigrationV72>());
  // Works only on a file that already has the product search index; on others it returns without a
  // change.
  etapes.append(std::make_shared<MigrationV73>());
  etapes.append(std::make_shared<MigrationV74>());
  // Its statements run inside one savepoint, so a failure undoes the numbers table, the full-text
  // index and the triggers together.
  etapes.append(std::make_shared<MigrationV75>());
  // Takes its tables from registreSync::specs(), so what it touches follows that list as it stands
  // when the step runs.
  etapes.append(std::make_shared<MigrationV76>());
  // The numbers 77 to 119 have no entry in this list. Position and version part ways from here:
  // MigrationV120 is the 77th entry but still reports 120.
  etapes.append(std::make_shared<MigrationV120>());
  etapes.append(std::make_shared<MigrationV121>());
  // Needs a lower version than 124: it creates stock_ecarts, which 124 indexes, and it may rebuild
  // proforma, which drops any index already on that table.
  etapes.append(std::make_shared<MigrationV122>());
  etapes.append(std::make_shared<MigrationV123>());
  // Indexes columns that 120 adds where missing, such as numero_lot and vendre_sans_stock on
  // ventes, so it has to run after that step.
  etapes.append(std::make_shared<MigrationV124>());
  etapes.append(std::make_shared<MigrationV125>());
  etapes.append(std::make_shared<MigrationV126>());
  etapes.append(std::make_shared<MigrationV127>());
  etapes.append(std::make_shared<MigrationV128>());
  etapes.append(std::make_shared<MigrationV129>());
  etapes.append(std::make_shared<MigrationV130>());
  etapes.append(std::make_shared<MigrationV131>());
  etapes.append(std::make_shared<MigrationV132>());
  etapes.append(std::make_shared<MigrationV133>());
  etapes.append(std::make_shared<MigrationV134>());
  etapes.append(std::make_shared<MigrationV135>());
  etapes.append(std::make_shared<MigrationV136>());
  etapes.append(std::make_shared<MigrationV137>());
  etapes.append(std::make_shared<MigrationV138>());
  etapes.append(std::make_shared<MigrationV139>());
  etapes.append(std::make_shared<MigrationV140>());
  etapes.append(std::make_shared<MigrationV141>());
  etapes.append(std::make_shared<MigrationV142>());
  etapes.append(std::make_shared<MigrationV143>());
  // Callers that see only the forward declaration of Migration can still release the list: each
  // shared_ptr took its deleter from the concrete class when make_shared built it.
  return etapes;
}
