#pragma once

//! les comptes de paiement d'une entreprise (table `compte_tresorerie`), ceux que chaque écran d'argent
//! propose comme modes : `comptesPaiement::vivants` (id et nom, dans l'ordre de création, un nom vide ou
//! retiré écarté, un même nom une seule fois) et `noms` pour la seule liste des noms ; chaque lecteur de
//! l'appareil en vient, si bien que deux écrans d'une entreprise proposent les mêmes comptes. Un compte est
//! connu par l'entreprise et son nom (`cle`, `cleSql`) ; `ligne` l'écrit comme un appareil le fait ; les six
//! comptes de départ (`defauts`) sont ajoutés par `semerDefauts`, chacun seulement s'il manque.

#include <QString>
#include <QStringList>

#include "core/types.h"

class Executor;

// A payment account is known to a firm by its name: every device seeds the same six, and a removed one
// comes back under its old row, so the key comes from the firm and the name and one account made on two
// devices is one row for the server.
namespace comptesPaiement {
QString cle(const QString& idm, const QString& compte);
// The same key as an SQL expression over a row of compte_tresorerie.
QString cleSql();
// An account's row as a device makes it, under that key.
Row ligne(const QString& compte, const QString& idm, const QVariant& status = 0);
// The firm's live accounts on this device, `id` and `compte`, oldest first.
Rows vivants(const QString& idm);
QStringList noms(const QString& idm);
// The six accounts every firm starts with, in the order the screens offer them.
const QStringList& defauts();
// Each of them the firm lacks, written through `db`; an account of that name stays as it is, even
// removed. Without an executor: on the device's database, in one transaction.
void semerDefauts(Executor& db, const QString& idm);
void semerDefauts(const QString& idm);
}  // namespace comptesPaiement
