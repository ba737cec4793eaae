#pragma once

#include <QJsonArray>
#include <QString>
#include <optional>

#include "core/types.h"

class ServeurEssai;
struct ReponseHttp;
struct RequeteHttp;

// The transport home's "stats_dashboard": the day's counts and per-currency totals over the firm's
// pushed sale lines and expenses and the registers.
ReponseHttp statsTransportEssai(ServeurEssai& serveur, const RequeteHttp& r);
// "journal_courses": the period's trips with their receipts and expenses per currency, by the device's
// own statements over the firm's pushed rows.
ReponseHttp journalCoursesEssai(ServeurEssai& serveur, const RequeteHttp& r);
// "save_contrat" and "cloturer_contrat" of the rental contracts, and the columns they need.
class ConnexionSqlite;
void preparerContratsLocationEssai(ConnexionSqlite& b);
ReponseHttp contratsLocationEssai(ServeurEssai& serveur, const RequeteHttp& r);

// The transport firm's tables: api_transport_mobile.php ("lister", "upsert" by iu in the firm,
// "update_champs") over the stand-in's copies of its eight tables, api_chauffeurs.php over the same
// drivers, and the manual transfer's sync_<table>.php (a whole-table send of the device table,
// lignes_poussees_essai::recevoirTableEntiere) and recuperer_<table>.php (the firm's pushed rows of the
// branch). Refusals, HTTP errors, broken bodies and hangs are scripted with setComportement.
namespace transport_essai {
// api_transport_mobile.php's table actions on a base already held (a step of another endpoint's
// operation).
ReponseHttp tables(ServeurEssai& serveur, ConnexionSqlite& b, const RequeteHttp& r);
// The JSON text of the rows field last posted to sync_<table>.php for the firm and branch.
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& table, const QString& idm,
                                    const QString& idSuc);
// The rows, each with its key, as pushed rows of the device table for the firm and branch, which
// recuperer_<table>.php answers (those whose date_operation lies in the period asked) and every
// device's next reception carries.
void deposer(ServeurEssai& serveur, const QString& table, const QJsonArray& lignes, const QString& idm,
             const QString& idSuc);
// The firm's rows of a table as the table actions keep them: the stand-in's own copy, then the pushed rows
// (what the actions and the devices wrote) of keys it does not hold.
QJsonArray lignes(ServeurEssai& serveur, const QString& table, const QString& idm);
// The firm's pushed sale lines and expenses under the names the home's and the trip log's statements
// read them by, tr_ventes and tr_depenses: temp views, the stand-in keeping no rows of its own.
void vuesVentesDepenses(ConnexionSqlite& b);
// A row put straight into the stand-in's copy tr_<table> (its known columns only).
void ajouter(ServeurEssai& serveur, const QString& table, const Row& ligne);
// "stats_dashboard" gives its counters as texts ("12") instead of numbers.
void compteursEnTexte(ServeurEssai& serveur, bool oui);
}  // namespace transport_essai
