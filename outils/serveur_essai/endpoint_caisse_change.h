#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/types.h"

class ConnexionSqlite;
struct RequeteHttp;
struct ReponseHttp;

// The exchange till's actions of api_caisse_change.php beyond the expenses' three (get_soldes,
// add_mouvement, delete_operation), on the same ledger: the firm's pushed rows of the device table
// caisse_change (and the stand-in's older rows of `depenses_caisse_essai`), so that a row written online
// reaches every device at its next reception, with the device's own queries so that a page read online
// and one read locally agree:
//   set_initial, ligne_libre, mouvement_banque, dispatch, restitution (the pairs the device's forms
//   write; "insufficient" with `solde`, in cents, when check_funds is "1"), get_caissiers (the firm's
//   users), get_history (`tous` "1": one holder's every movement; else the forms' history),
//   get_report (`ouverture` and `mouvements`), get_niveaux (bank, branches and holders),
//   sync_import (the firm's rows of a period) and sync_export (rows merged by iu).
namespace caisse_change_essai {
// Adds the columns the actions below write; idempotent.
void creerColonnes(ConnexionSqlite& b);
// The answer refusing a holder's exit beyond its till's balance in the currency ("insufficient" with
// `solde`), the firm's ceiling read through its declaration; none when it fits.
std::optional<ReponseHttp> refusFonds(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                                      const QString& caissier, const QString& devise, double montant);
// One ledger row written as the device's push brings it, its exit judged and held as the push's is:
// the refusal when it no longer fits (listed as the push lists it), else empty.
QString ecrireUne(ConnexionSqlite& b, const QString& idm, Row ligne);
// The rows of one movement, all or none: the answer refusing it when an exit no longer fits.
std::optional<ReponseHttp> ecrire(ConnexionSqlite& b, const QString& idm, const QList<Row>& lignes);
// The firm's ledger rows that meet `filtre` (its parameters `args`) cancelled, their exits giving back
// what they drew.
void annuler(ConnexionSqlite& b, const QString& idm, const QString& filtre, const QVariantList& args);
// The relation the reads take the ledger from, under the device's column names.
QString lignes(ConnexionSqlite& b);
// Nothing when the action is none of these.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r);
}  // namespace caisse_change_essai
