#pragma once

#include <QString>

class Executor;

// What every opening of the trading home does to the local database, and where its sector router
// sends a user. Each step can run at every return home: running it again changes nothing.
namespace dashboardDemarrage {

// The home that replaces the trading one for this role and sector; empty when it stays.
QString cibleSecteur(const QString& role, const QString& secteur, const QString& hotelAncienneConfig);

// The two units, each added when missing (the payment accounts: comptesPaiement::semerDefauts).
void insertDefaultUnites(Executor& db, const QString& idm);
// True when `categories` holds no row at all, whatever its firm or status.
bool categoriesVides(Executor& db);
// Whether the home invites this firm to make its first categories: only a firm that sells products
// from the trading home (no school, health or sector home of its own).
bool inviteCategoriesPour(const QString& role, const QString& secteur, const QString& hotelAncienneConfig);

}  // namespace dashboardDemarrage
