#pragma once

#include <QStringList>

#include "core/types.h"

class ConnexionSqlite;
class QJsonArray;
struct ReponseHttp;
struct RequeteHttp;

namespace tresorerie_essai {
// api_tresorerie.php's answer on a base already held (a step of another endpoint's operation).
ReponseHttp actions(ConnexionSqlite& b, const RequeteHttp& r);
// The firm's live payment accounts, the defaults seeded on first use: what every online cash screen offers.
QStringList comptesPaiement(ConnexionSqlite& b, const QString& idm);
// The same as the online routes' lists give them: one {"compte": name} each.
QJsonArray listeComptesPaiement(ConnexionSqlite& b, const QString& idm);
// An account of the firm, as a screen adds it (a removed one of that name comes back).
void ajouterComptePaiement(ConnexionSqlite& b, const QString& idm, const QString& compte);
// An account of that name takes that status, or is made with it; the caller holds the transaction.
void poserComptePaiement(ConnexionSqlite& b, const QString& idm, const QString& compte, int status);
// Every account of the firm, removed ones too (compte, idm, status as text), in creation order.
Rows tousComptesPaiement(ConnexionSqlite& b, const QString& idm);
}  // namespace tresorerie_essai
