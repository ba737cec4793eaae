#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class ServeurEssai;

// recuperer_ventes.php and recuperer_journaliers.php answer the firm's rows (those the pulls serve,
// sent by hand or pushed by the engine), of the firm, the branch and the period's days;
// each row carries the stand-in's own id. The purges (restaurer*.php) take the firm's key and erase
// those rows of the firm (restaurerstock.php erases nothing); a wrong or missing key gets 403.
// Failures are scripted with setComportement.
namespace echange_essai {
// The key the purges accept; none until set.
void setClePurge(ServeurEssai& serveur, const QString& cle);
// Rows kept as if a device had sent them.
void deposer(ServeurEssai& serveur, const QString& table, const QList<QJsonObject>& lignes);
}  // namespace echange_essai
