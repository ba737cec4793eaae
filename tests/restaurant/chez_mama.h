#pragma once

#include <QString>

#include "core/executor.h"
#include "support/ecran_essai.h"

// The restaurant the tests serve in: Chez Mama, firm M1, branch S1.
namespace chezMama {

// Awa (user 12) at the till, in Congolese francs.
inline void caissiere() {
  reglerPreferences({"idm=M1", "idsuc=S1", "id=12", "nom=Awa", "email=awa@ex.cd", "devise=FC"});
}

// What its receipts print at their head, in the restaurant sector.
inline void enseigne() {
  reglerPreferences({"entreprise=Chez Mama", "nomsuccursale=Gombe", "adresse=Av. du Port 4",
                     "telephone=0810000000", "secteur=RESTAURANT"});
}

// Its two product categories: the kitchen (7) and the drinks (8).
inline void categories(Executor* db) {
  db->insert("categories", Row{{"categorie", "CUISINE"}, {"id_enligne", 7}, {"idm", "M1"}});
  db->insert("categories", Row{{"categorie", "BOISSON"}, {"id_enligne", 8}, {"idm", "M1"}});
}

// The terrace table, served by Marc.
inline void terrasse(Executor* db, const QString& iu) {
  db->insert("tbl", Row{{"nom_tbl", "Terrasse"},
                        {"idm", "M1"},
                        {"id_suc", "S1"},
                        {"status", "0"},
                        {"etat", "ok"},
                        {"serveur", "Marc"},
                        {"iu", iu}});
}

}  // namespace chezMama
