#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

#include "core/connexion_sqlite.h"

class QJsonObject;
class QJsonValue;

// What the online screens read is what the devices' sync wrote (auto_sync_lignes): the answers of an
// all-online device and the pulls of the others come from the same rows.
namespace lignes_poussees_essai {
// The index by which the online reads find a pushed row's parent by the local id a child names (the
// links kept here), on auto_sync_lignes.
void indexerParents(ConnexionSqlite& b);

// The stock movement of each firm, branch and barcode in the pushed sale lines and journal rows, by the
// stock engine's rules: columns idm, id_suc, barcode, mouvement. `filtre` adds conditions on
// auto_sync_lignes ("AND idm = ?"), its parameters the caller's.
QString sqlMouvements(const QString& filtre = {});

// The pushed products, one per firm, branch and barcode (the latest received), as a relation: id (the
// negated row number, apart from the stand-in's own products), idm, id_suc, produit, barcode, qte, pa,
// pv, nature, status, stoc_risque, devise, qte_par_gros, iu. A product that carries its opening balance
// (_base) has the stock that balance and the branch's rows make, as the pulls figure it.
QString sqlProduits();

// The pushed stock movements (entre_sorties) as a relation: id (the negated row number), idm, id_suc,
// then `colonnes` as the devices sent them, but status ('0' when absent) and id_produit (the id the
// online lists give the branch's product, when it is one the devices pushed).
QString sqlJournal(const QStringList& colonnes);

// The id sqlProduits() gives the firm's pushed product of that key; none when no device pushed it.
std::optional<qint64> idProduit(ConnexionSqlite& b, const QString& idm, const QString& iu);
// Every firm's pushed rows of that device table as the devices sent them, each with its firm and
// branch, in the order they came.
Rows lignesPoussees(ConnexionSqlite& b, const QString& table);
// Whether the firm holds a pushed row of that device table and key.
bool poussee(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& iu);

// The live product's figured stock in that branch; none when the branch has no such pushed product.
std::optional<double> stock(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                            const QString& barcode);

// The firm's pushed rows copied into `copie`, a table per synced table under the devices' own name and
// columns (the products' stock figured), so that the device's own statements run on them and no other
// firm's row is even there. `seules`: those device tables only (none: every one).
void copier(ConnexionSqlite& b, const QString& idm, ConnexionSqlite& copie, const QStringList& seules = {});

// The rows a sector's online route reads in place of its stand-in table `propre`: the table's own rows
// (what the online screens wrote), then those the devices pushed to the device table it stands for
// but where `propre` holds the same key, their local links to other pushed rows mapped; of the sender's
// firm only, whatever the route asks. Returns the name of that relation, a temp view named after the
// device table, made on first use and again once `propre` has gained a column; `propre` unknown:
// throws.
QString enLigne(ConnexionSqlite& b, const QString& propre);
// The sender firm's pushed rows of the device table `table`, for a route that keeps none of its own, as
// the temp view `vue`: id (as enLigne() gives a pushed row's), idm, id_suc, iu, then `colonnes` as the
// devices sent them, status as text ('0' where absent). Made again when asked with other columns.
QString vuePoussees(ConnexionSqlite& b, const QString& table, const QStringList& colonnes,
                    const QString& vue);
// A statement for the rows of enLigne(propre) that meet `filtre` (a condition on its columns, its
// parameters the caller's), their `colonnes` only, highest id first. Where the firm holds none of the
// table's own rows, the pushed rows are read from their kept values alone, in the order they came:
// neither the columns left out are figured nor the rows sorted; `nombres` then tells listesJson how to
// write each column's numbers as the view would give them (otherwise all Tel).
QString selectionEnLigne(ConnexionSqlite& b, const QString& propre, const QStringList& colonnes,
                         const QString& filtre, std::vector<ConnexionSqlite::NombreJson>& nombres);

// The rows of enLigne(propre) that meet `filtre` (a condition on that relation, `args` its parameters)
// take `valeurs`: the table's own rows where they are, the pushed ones as a push would change them, so
// that every device's next reception carries the change. Gives how many rows changed.
int changerEnLigne(ConnexionSqlite& b, const QString& propre, const QString& filtre, const QVariantList& args,
                   const QVariantMap& valeurs);
// The row of enLigne(propre) with that online id takes `valeurs`, the table's own where it is, the pushed
// one as a push would change it, among the rows of the firm the request names (none when it names no
// firm). Gives how many rows changed.
int changerParId(ConnexionSqlite& b, const QString& propre, const QString& id, const QVariantMap& valeurs);
// The pushed row of that rowid (auto_sync_lignes) takes `valeurs`, as a push would change it; false when
// there is none.
bool changerPoussee(ConnexionSqlite& b, qint64 rang, const QVariantMap& valeurs);

// For its lifetime, the device's own statements that name the stand-in's tables `propres` as the device
// names them read them as enLigne() gives them: a temp view of each name stands in front of the table.
// Writes go to the tables once it is gone.
class DevantLesTables {
 public:
  DevantLesTables(ConnexionSqlite& b, const QStringList& propres);
  ~DevantLesTables();
  DevantLesTables(const DevantLesTables&) = delete;
  DevantLesTables& operator=(const DevantLesTables&) = delete;

 private:
  ConnexionSqlite& _b;
  QStringList _noms;
};

// For its lifetime, the device's own statements that name the device tables `tables` (each with the
// columns they read) read the sender firm's pushed rows under those names: temp views (vuePoussees), the
// products with their stock figured (sqlProduits).
class TablesDuPoste {
 public:
  TablesDuPoste(ConnexionSqlite& b, const QList<std::pair<QString, QStringList>>& tables);
  ~TablesDuPoste();
  TablesDuPoste(const TablesDuPoste&) = delete;
  TablesDuPoste& operator=(const TablesDuPoste&) = delete;

 private:
  void retirer();
  ConnexionSqlite& _b;
  QStringList _noms;
};

// For its lifetime, inside the caller's transaction, the stand-in's tables `propres` also hold the sender
// firm's pushed rows (their online ids), so that the device's own statements read and change them as on
// a device. publier() makes every row those statements wrote a pushed row of the device table, as a
// push would bring it (a row of the table's own without a key stays), and takes the copies away;
// without it (a throw), the caller's rollback does.
class EcrituresDuPoste {
 public:
  EcrituresDuPoste(ConnexionSqlite& b, const QStringList& propres);
  ~EcrituresDuPoste();
  EcrituresDuPoste(const EcrituresDuPoste&) = delete;
  EcrituresDuPoste& operator=(const EcrituresDuPoste&) = delete;
  void publier(const QString& idm);

 private:
  void oublier();
  ConnexionSqlite& _b;
  QStringList _propres;
};

// The same for the routes that keep each row as the device's JSON (import_branche_lignes): a relation
// of that store's columns (id, tbl, idm, id_suc, jour, donnees), the pushed rows after the store's, their
// id kIdPoussee + their number: an id as a server gives one, positive and in the order rows came.
QString sqlDepot();
inline constexpr qint64 kIdPoussee = 1'000'000'000;
// What those routes write is a pushed row (auto_sync_lignes, under the device table and the row's key),
// so that every device's next reception carries it, in either mode; a table no device syncs stays in
// the JSON store. A new row of the sender's firm, its id as sqlDepot() gives it; a device table's row
// without a key of its own, or another firm's: throws.
qint64 deposer(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
               const QJsonObject& ligne);
// The same for a route that reads a stand-in table through enLigne(): the row of `propre` it writes
// (column, value) goes in as a pushed row of the device table `propre` stands for, its numbers as the
// devices' schema holds them, a link to a pushed parent by the parent's local id where it has one;
// `propre` unknown: throws.
void deposerLigne(ConnexionSqlite& b, const QString& propre, const QString& idm, const QString& idSuc,
                  const QVariantMap& valeurs);
// The key a route writes a new row under: the sender's, or one drawn here for an older device that sends
// none, so that its row too is a pushed row every device receives.
QString cleOuTiree(const QString& iu, const QString& prefixe);
// A posted value as a pushed row of `table` holds it: a form posts text, the pulls check a number
// column's value as a number.
QJsonValue valeurPousseeDe(const QString& table, const QString& colonne, const QVariant& v);
// The id enLigne(propre) gives the firm's pushed row of that key; none when no device table row has it.
std::optional<qint64> idEnLigneDe(ConnexionSqlite& b, const QString& propre, const QString& idm,
                                  const QString& iu);
// The row `id` read from sqlDepot() takes `ligne`, a pushed one as a push would change it.
void changer(ConnexionSqlite& b, qint64 id, const QJsonObject& ligne);
// A device's row the push has just kept: where an online route keeps its own copy of that key (the
// JSON store, a sector's table), that copy takes the pushed values. Else the route's older copy, which
// hides the pushed row from the online reads, would show a line paid offline as still due, and the
// once-only checks that read it would let a second device collect it.
void suivre(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& iu);
// Whether a route keeps its own copy of any of the firm's rows of that device table, so that suivre() may
// have something to bring up to date: a push asks once for its batch, not for each of its rows.
bool copiesDe(ConnexionSqlite& b, const QString& table, const QString& idm);
}  // namespace lignes_poussees_essai

namespace lignes_poussees_essai {
// A route's save of a whole row under its key (valeurs' "iu"): the row of enLigne(propre) with that key
// takes `valeurs` over what it held, or is new, and goes in as a pushed row, so that every device's
// next reception carries it; a copy `propre` kept of that key goes. A key of the sender's firm only:
// another firm's throws.
void enregistrer(ConnexionSqlite& b, const QString& propre, const QString& idm, const QString& idSuc,
                 const QVariantMap& valeurs);
// Whether enLigne(propre) holds a row of that key.
bool existe(ConnexionSqlite& b, const QString& propre, const QString& iu);
}  // namespace lignes_poussees_essai

struct ReponseHttp;
namespace lignes_poussees_essai {
// A route's write, done as a device does it: in one transaction, on the firm's pushed rows of `propres`
// as on a device's tables (EcrituresDuPoste); what it wrote is published as pushed rows when its answer
// is a success, and nothing of it stays otherwise.
ReponseHttp publieeSiSucces(ConnexionSqlite& b, const QStringList& propres, const QString& idm,
                            const std::function<ReponseHttp()>& ecrire);
}  // namespace lignes_poussees_essai

namespace lignes_poussees_essai {
// Takes in a device's send of a whole table by hand (a sync_*.php upload) of the device table `table`
// for the firm `idm` and the branch `idSuc` (a row's own where it names one), in one transaction. Gives
// the rows turned down, as the push lists them ({"_lid", "iu", "reason"}) with their place in `lignes`
// ("index"). Throws for a table no device syncs.
QJsonArray recevoirTableEntiere(ConnexionSqlite& b, const QString& table, const QString& idm,
                                const QString& idSuc, const QJsonArray& lignes);
// Why a send of `envoyees` rows of which `rejetees` were turned down is no success: none of them could
// be kept (the first one's reason); empty otherwise.
QString refusDeLEnvoi(const QJsonArray& rejetees, qsizetype envoyees);
// The firm's pushed rows of that device table in that branch, as the devices sent them (their firm and
// branch set, the push's bookkeeping left out), in the order they came: what a fetch of a whole table
// answers, as the pulls serve them.
QJsonArray lignesDeLaSuccursale(ConnexionSqlite& b, const QString& table, const QString& idm,
                                const QString& idSuc);
}  // namespace lignes_poussees_essai
