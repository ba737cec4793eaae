#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class ConnexionSqlite;
class ServeurEssai;
struct RequeteHttp;
struct ReponseHttp;

// The branch import's rows on the stand-in: rows held per table, answered by "get_<key>" (and the
// few actions whose table has another name), filtered by idm, id_suc (empty: the whole firm) and,
// when the request names a period, by the day of date_operation (date_presence for attendance);
// pages of `limit` rows from `offset` when the request asks for them.
namespace import_essai {
// Rows as the server holds them; the day is read from the row.
void deposer(ServeurEssai& serveur, const QString& table, const QList<QJsonObject>& lignes,
             const QString& idm = QStringLiteral("M1"), const QString& idSuc = QStringLiteral("S1"));
// The page `page` (1-based) of the action answers a refusal, `fois` times.
void echouerPage(ServeurEssai& serveur, const QString& action, int page, int fois = 1);
// The store's table, for the handlers that keep their rows in it (the hotel endpoint).
void creerTables(ConnexionSqlite& b);
// A row of the store: its own id and what the device sent.
struct Ligne {
  qint64 id = 0;
  QJsonObject donnees;
};
// The first row of `table` whose `iu` it is, live or not.
std::optional<Ligne> parIu(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& iu);
// The paged answer {"status": "success", "data": [...]} of `table`'s rows, as the import reads them.
ReponseHttp lignes(ConnexionSqlite& b, const RequeteHttp& r, const QString& table);
// For api_dashboard_import.php, under the stand-in's database lock: an answer when the request is
// one of the import's (toujours: any action the import asks for; otherwise only when rows, a fault
// or paging make it the import's).
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r, bool toujours);
}  // namespace import_essai
