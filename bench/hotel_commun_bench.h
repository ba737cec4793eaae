#pragma once

#include <sqlite3.h>

#include <string>

// The rows of a monthly tenant that the hotel's tenant benchmarks fill alike.
namespace hotel_commun_bench {

// One month of rent through `loy`'s (iu, id_locataire, periode, montant_paye, statut): 100 of 100 paid,
// or 40 of it.
inline void loyer(sqlite3_stmt* loy, const std::string& iu, int locataire, const char* periode, bool paye) {
  sqlite3_bind_text(loy, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(loy, 2, locataire);
  sqlite3_bind_text(loy, 3, periode, -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(loy, 4, paye ? 100 : 40);
  sqlite3_bind_text(loy, 5, paye ? "paye" : "partiel", -1, SQLITE_STATIC);
  sqlite3_step(loy);
  sqlite3_reset(loy);
}

// The tenant's three deposit movements through `gar`'s (iu, id_locataire, type, montant): 300 deposited,
// then two deductions of 50.
inline void garanties(sqlite3_stmt* gar, int locataire) {
  for (int g = 0; g < 3; ++g) {
    const std::string iu = "HGA" + std::to_string(locataire * 10 + g);
    sqlite3_bind_text(gar, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(gar, 2, locataire);
    sqlite3_bind_text(gar, 3, g == 0 ? "depot" : "deduction", -1, SQLITE_STATIC);
    sqlite3_bind_double(gar, 4, g == 0 ? 300 : 50);
    sqlite3_step(gar);
    sqlite3_reset(gar);
  }
}
}  // namespace hotel_commun_bench
