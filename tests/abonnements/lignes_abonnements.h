#pragma once

#include <QString>

#include "core/database_service.h"
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "support/semis_essai.h"
#include "ui/navigateur.h"

namespace essaiAbonnements {

// A line of `montant` owed by subscriber `client` (firm M1, branch S1), unpaid unless the other
// columns say.
inline void prestation(const QString& iu, const QString& client, double montant, const QString& devise,
                       Row autres = {}) {
  Row r{{"iu_client", client}, {"montant", montant}, {"devise", devise},         {"idm", "M1"},
        {"id_suc", "S1"},      {"status", "0"},      {"status_paie", "pending"}, {"iu", iu}};
  r.insert(autres);
  semis(DatabaseService::instance()).insert("prestation_abonnes", r);
}

// The subscribers' register pushed on `nav`, shown at 900 by 700 with the module's pages wired.
inline AbonnesServiceScreen* ouvrirRegistre(Navigateur& nav) {
  raccorderAbonnements();
  nav.resize(900, 700);
  nav.show();
  nav.push(QStringLiteral("AbonnesServiceScreen"));
  return qobject_cast<AbonnesServiceScreen*>(nav.courant());
}

}  // namespace essaiAbonnements
