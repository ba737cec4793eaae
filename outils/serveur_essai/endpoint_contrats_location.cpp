/*
 * Writes rental contracts for the test server, along with the item they occupy and the sale they
 * bring. contratsLocationEssai reads the action and the firm, then runs ecrireContrat inside
 * publieeSiSucces. JSON fields go through objetECL, and the columns a table really has, read by
 * colonnesECL, decide which of their keys are written. preparerContratsLocationEssai must have run
 * on the database first, because the item updates name the occupant column it adds.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Text that is not a JSON object yields an empty object, not an error: a save then stops on its
// missing iu, and a closing writes no contract column.
QJsonObject objetECL(const RequeteHttp& r, const char* champ) {
  return QJsonDocument::fromJson(r.valeur(QString::fromLatin1(champ)).toUtf8()).object();
}

ReponseHttp reponseECL(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

QSet<QString> colonnesECL(ConnexionSqlite& b, const QString& table) {
  QSet<QString> c;
  for (const Row& l : b.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
    c.insert(l.value(QStringLiteral("name")).toString());
  return c;
}

// Only real columns reach the SQL text; every value is bound.
void ecrireECL(ConnexionSqlite& b, const QString& table, const QJsonObject& o, const QString& cle,
               const QVariant& valeur) {
  const QSet<QString> colonnes = colonnesECL(b, table);
  QStringList ensembles;
  QVariantList args;
  for (auto it = o.begin(); it != o.end(); ++it) {
    // The id and the key column find the row, so they are never rewritten. With cle "iu",
    // {"iu":"K7","iu_item":"A3","zzz":1} and no column zzz, the statement becomes SET iu_item = ?
    // WHERE iu = ?, with A3 then K7 as arguments.
    if (!colonnes.contains(it.key()) || it.key() == QLatin1String("id") || it.key() == cle) continue;
    ensembles << it.key() + QStringLiteral(" = ?");
    args << it.value().toVariant();
  }
  // With no usable column the SET list would be empty, which SQL rejects.
  if (ensembles.isEmpty()) return;
  // Placeholders are filled in order, so the WHERE value has to follow all the SET values.
  args << valeur;
  b.rawUpdate(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + ensembles.join(u',') +
                  QStringLiteral(" WHERE ") + cle + QStringLiteral(" = ?"),
              args);
}
}  // namespace

void preparerContratsLocationEssai(ConnexionSqlite& b) {
  // SQLite's ADD COLUMN has no IF NOT EXISTS, so each column is looked up first and the function
  // can run again on a prepared base. Existing items get an empty occupant; existing contracts get
  // NULL in the two other columns.
  for (const auto& [table, colonne, type] : {std::tuple{"tr_loc_items", "occupant", "TEXT DEFAULT ''"},
                                             std::tuple{"tr_loc_contrats", "date_operation", "TEXT"},
                                             std::tuple{"tr_loc_contrats", "iu_item", "TEXT"}})
    if (!colonnesECL(b, QString::fromLatin1(table)).contains(QString::fromLatin1(colonne)))
      b.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, colonne, type));
}

namespace {
// "save_contrat" and "cloturer_contrat": the contract by iu, the item's state and occupant, the sale line.
ReponseHttp ecrireContrat(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                          const QString& idm) {
  if (action == QLatin1String("save_contrat")) {
    QJsonObject c = objetECL(r, "contrat");
    const QString iu = c.value(QStringLiteral("iu")).toString();
    if (iu.isEmpty()) return reponseECL(false, QStringLiteral("iu manquant"));
    // The contract is looked up by firm and iu. This is what turns a repeated save into an update
    // where a second insert would have made a duplicate.
    const bool existe =
        !b.rawQuery(QStringLiteral("SELECT id FROM tr_loc_contrats WHERE idm = ? AND iu = ?"), {idm, iu})
             .isEmpty();
    if (!existe) {
      const QSet<QString> colonnes = colonnesECL(b, QStringLiteral("tr_loc_contrats"));
      QStringList noms, marques;
      QVariantList args;
      // The request's idm replaces whatever the contract carried, so that the new row is found by
      // the lookup above the next time.
      c.insert(QStringLiteral("idm"), idm);
      for (auto it = c.begin(); it != c.end(); ++it) {
        // Names, marks and values grow together in this loop, which keeps each value facing its
        // column. The sender's id is left out, being its local number.
        if (!colonnes.contains(it.key()) || it.key() == QLatin1String("id")) continue;
        noms << it.key();
        marques << QStringLiteral("?");
        args << it.value().toVariant();
      }
      b.rawInsert(QStringLiteral("INSERT INTO tr_loc_contrats (") + noms.join(u',') +
                      QStringLiteral(") VALUES (") + marques.join(u',') + QLatin1Char(')'),
                  args);
    } else {
      ecrireECL(b, QStringLiteral("tr_loc_contrats"), c, QStringLiteral("iu"), iu);
    }
    // A save that sends no item_id leaves the items untouched.
    if (r.aChamp(QStringLiteral("item_id")))
      b.rawUpdate(QStringLiteral("UPDATE tr_loc_items SET etat = ?, occupant = ? WHERE idm = ? AND id = ?"),
                  {r.valeur(QStringLiteral("item_etat")), r.valeur(QStringLiteral("occupant")), idm,
                   r.valeur(QStringLiteral("item_id"))});
    if (r.aChamp(QStringLiteral("vente"))) {
      QJsonObject v = objetECL(r, "vente");
      // The sale loses its local id before it is deposited, and its branch is read from the sale
      // itself, not from the request.
      v.remove(QStringLiteral("id"));
      lignes_poussees_essai::deposer(b, QStringLiteral("ventes"), idm,
                                     v.value(QStringLiteral("id_suc")).toString(), v);
    }
    return reponseECL(true, QStringLiteral("Contrat enregistré"));
  }
  const QJsonObject champs = objetECL(r, "champs");
  const QString iu = r.valeur(QStringLiteral("contrat_iu"));
  // The contract is found by its iu when one is sent, and by contrat_id otherwise.
  if (!iu.isEmpty())
    ecrireECL(b, QStringLiteral("tr_loc_contrats"), champs, QStringLiteral("iu"), iu);
  else
    ecrireECL(b, QStringLiteral("tr_loc_contrats"), champs, QStringLiteral("id"),
              r.valeur(QStringLiteral("contrat_id")));
  // Closing always frees the item, whatever the contract fields held: the state and occupant a
  // save had set are put back to available and empty.
  b.rawUpdate(
      QStringLiteral("UPDATE tr_loc_items SET etat = 'DISPONIBLE', occupant = '' WHERE idm = ? AND id = ?"),
      {idm, r.valeur(QStringLiteral("item_id"))});
  return reponseECL(true, QStringLiteral("Contrat clôturé"));
}
}  // namespace

// The contract, its item and its sale line are pushed rows written in one transaction: every device's
// next reception carries them, and a save sent again after a lost answer changes nothing.
ReponseHttp contratsLocationEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    // The two tables named here are those ecrireContrat updates directly; the sale line is not
    // listed because deposer takes care of it.
    return lignes_poussees_essai::publieeSiSucces(
        b, {QStringLiteral("tr_loc_contrats"), QStringLiteral("tr_loc_items")}, idm,
        [&] { return ecrireContrat(b, r, action, idm); });
  });
}
