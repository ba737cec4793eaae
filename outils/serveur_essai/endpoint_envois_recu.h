#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class ConnexionSqlite;
class ServeurEssai;

// The receipt screen's sends (sync_produits1ok.php, sync_ventes.php, sync_entrees.php,
// sync_journaliers.php, sync_tables.php, sync_serveurs.php): each takes a JSON array of rows in
// its own form field, as every whole-table send does (lignes_poussees_essai::recevoirTableEntiere):
// a row the server lacks becomes a pushed row, one the firm holds stays as it is. A batch holding a
// row of another firm or branch, or of a branch the firm does not have, is refused whole. The answer
// counts the rows taken or already held and lists the others under "rejected" with their index and
// reason; a batch of which nothing could be kept is refused with the first reason.
// api_imprimer_encore.php answers "get_produits_facture" from the sale lines of api_imprimer.php
// (ventes_essai), paid or on credit. Failures are scripted with setComportement.
namespace envois_recu_essai {
// Why a firm the stand-in knows may not file rows under these branches (one it does not have); empty
// when it may, and for a firm it does not know (tests name theirs freely).
QString refusSuccursale(ConnexionSqlite& b, const QString& idm, const QStringList& succursales);
int lignes(ServeurEssai& serveur, const QString& table);
std::optional<QJsonObject> ligne(ServeurEssai& serveur, const QString& table, const QString& iu);
}  // namespace envois_recu_essai
