#pragma once

#include <QString>

#include "secteurs/transport/location_bus_sql.h"

class ServeurEssai;

// The bus-hire firm: api_dashboard_bus.php (eighteen actions, by the device's own statements over
// the firm's pushed rows, its writes published as pushed rows), sync_bus.php and recuperer_bus.php over
// the firm's pushed buses, the same rows the transport table client lists.
namespace location_bus_essai {
// The stand-in's tables: lb_ventes, lb_produits, lb_clients, lb_depenses and tr_bus.
const TablesLocationBus& tables();
}  // namespace location_bus_essai
