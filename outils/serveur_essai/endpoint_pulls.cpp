/*
 * Serves the rows of auto_sync_lignes to devices, whole or from a cursor onwards. Triggers give
 * each inserted or updated row the next number in pull_maj, and a reader asks for the numbers
 * above the last one it holds. That number travels either plain or written as a date, which
 * position and sequenceDePosition convert in both directions. importTableauBord handles the
 * journal, products and mirror tables, and refsDepuis handles reference tables under a single
 * cursor. enregistrerPulls needs auto_sync_lignes to exist already, since SQLite refuses a trigger
 * on a missing table.
 */
#include "serveur_essai/endpoint_pulls.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/ecrivain_json.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/stock_service.h"

namespace {
// Zero point of the positions: number n is written as the moment n seconds after it. Moving it
// would change the meaning of every position a device already holds.
const QDateTime& originePulls() {
  static const QDateTime o(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
  return o;
}

// Inverse of pulls_essai::position: "2020-01-01 00:01:05" gives 65. Text that is empty or not a
// date gives 0, which means from the beginning.
qint64 sequenceDePosition(const QString& position) {
  // The format is 19 characters long, so anything after the seconds, such as a fraction, is cut
  // off before parsing.
  const QDateTime d = QDateTime::fromString(position.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!d.isValid()) return 0;
  // fromString yields a local time. The same date and time are taken again as UTC, or the number
  // would shift with the machine's time zone.
  QDateTime utc(d.date(), d.time(), Qt::UTC);
  // A date before the origin would give a negative number; it counts as the beginning instead.
  return std::max<qint64>(0, originePulls().secsTo(utc));
}

// 500 rows unless a size has been set. A stored value of 0, or one that is not a number, becomes
// 1, because a page of no rows would never move the cursor.
int taillePagePulls(ConnexionSqlite& b) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT valeur FROM pull_reglages WHERE cle = 'taille_page'"));
  return r.isEmpty() ? 500 : std::max(1, r.first().value(QStringLiteral("valeur")).toInt());
}

// For bodies already assembled as JSON bytes; nothing here parses or checks them.
ReponseHttp corpsJsonPulls(const QByteArray& corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  r.corps = corps;
  return r;
}

struct LigneSeq {
  // Stays 0 where order by sequence plays no part, as in tableMiroir.
  qint64 seq = 0;
  // The row's JSON text as UTF-8, sent as stored except for the products that figurerProduits
  // rewrites.
  QByteArray donnees;
};

// Rows of the table after that sequence number, at most `limite`, oldest first.
QList<LigneSeq> lignesApres(ConnexionSqlite& b, const QString& tbl, const QString& idm, const QString& idSuc,
                            qint64 apres, int limite) {
  QList<LigneSeq> l;
  // pull_maj knows only table and key, so firm and branch come from the joined row. Numbers are
  // shared by all tables and firms, so gaps within one branch are normal. The comparison is
  // strict: a cursor holds the last number received, not the next one wanted.
  const LignesBrutes r = b.rawQueryListes(
      QStringLiteral(
          "SELECT m.seq, l.donnees FROM pull_maj m JOIN auto_sync_lignes l ON l.tbl = m.tbl AND l.iu = "
          "m.iu WHERE m.tbl = ? AND l.idm = ? AND COALESCE(l.id_suc, '') = ? AND m.seq > ? ORDER BY m.seq "
          "LIMIT ?"),
      {tbl, idm, idSuc, apres, limite});
  for (const QVariantList& v : r.lignes) l.append({v.value(0).toLongLong(), v.value(1).toString().toUtf8()});
  return l;
}

// The server's own figure of the products that carry the opening balance their device sent
// (_base): that balance and the branch's journal rows held since, by the stock engine's rules, so
// that a device meeting the product for the first time takes the stock every sale has moved.
void figurerProduits(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                     QList<LigneSeq>& produits) {
  // Maps a barcode to its row's index in produits, for the rows that need a figure.
  QHash<QString, qsizetype> aFigurer;
  // Kept parallel to produits by index; entries that need no figure stay empty objects.
  QList<QJsonObject> objets(produits.size());
  for (qsizetype i = 0; i < produits.size(); ++i) {
    // A byte search spares parsing the rows without a balance. It may also match the text inside a
    // value, so the parsed object is asked again for the key before the row is kept.
    if (!produits[i].donnees.contains("\"_base\"")) continue;
    objets[i] = QJsonDocument::fromJson(produits[i].donnees).object();
    const QString bc = StockService::bcStr(objets[i].value(QLatin1String("barcode")).toVariant());
    if (!bc.isEmpty() && objets[i].contains(QLatin1String("_base"))) aFigurer.insert(bc, i);
  }
  // With nothing to figure, the journal is not summed at all.
  if (aFigurer.isEmpty()) return;
  // The clause passed in brings the two placeholders that receive idm and idSuc. The text does not
  // depend on the request, so it is built once.
  static const QString sql =
      QStringLiteral("SELECT barcode, mouvement FROM (") +
      lignes_poussees_essai::sqlMouvements(QStringLiteral("AND idm = ? AND COALESCE(id_suc, '') = ?")) +
      QLatin1Char(')');
  QHash<QString, double> mouvements;
  for (const QVariantList& l : b.rawQueryListes(sql, {idm, idSuc}).lignes)
    mouvements.insert(l.value(0).toString(), l.value(1).toDouble());
  for (auto it = aFigurer.cbegin(); it != aFigurer.cend(); ++it) {
    QJsonObject& o = objets[it.value()];
    // A balance that cannot be read as a number counts as 0.
    const double base = lecteurNombre::valeur(o.value(QLatin1String("_base")).toVariant()).value_or(0);
    // A barcode without journal rows has a movement of 0 and keeps its opening balance. With a
    // base of 10 and a movement of -3, qte becomes 7.
    o.insert(QStringLiteral("qte"), StockService::_r4(base + mouvements.value(it.key())));
    // Replaces the stored text for this answer only; the database row is not touched. _base stays
    // in the object beside the new qte.
    produits[it.value()].donnees = QJsonDocument(o).toJson(QJsonDocument::Compact);
  }
}

// Joins the rows byte for byte, so each must already be valid JSON. No rows give [].
void tableauBrut(QByteArray& sortie, const QList<LigneSeq>& lignes) {
  sortie += '[';
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    if (i) sortie += ',';
    sortie += lignes[i].donnees;
  }
  sortie += ']';
}

// Cursor key to table name. The order counts: journalDepuis pairs these entries by position with
// its own list of answer names, so an entry added or moved here must be added or moved there too.
const QList<std::pair<QString, QString>>& clesJournal() {
  static const QList<std::pair<QString, QString>> c{{QStringLiteral("v"), QStringLiteral("ventes")},
                                                    {QStringLiteral("e"), QStringLiteral("entre_sorties")},
                                                    {QStringLiteral("p"), QStringLiteral("produits")}};
  return c;
}

// MAX over no rows is NULL, which reads as 0, so a branch that has nothing in the table gets 0.
qint64 sequenceMax(ConnexionSqlite& b, const QString& tbl, const QString& idm, const QString& idSuc) {
  const Rows r = b.rawQuery(
      QStringLiteral(
          "SELECT MAX(m.seq) AS s FROM pull_maj m JOIN auto_sync_lignes l ON l.tbl = m.tbl AND l.iu = "
          "m.iu WHERE m.tbl = ? AND l.idm = ? AND COALESCE(l.id_suc, '') = ?"),
      {tbl, idm, idSuc});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("s")).toLongLong();
}

// Sends one page of each journal table together with the cursor for the next call. Each table
// moves on its own, so a long sales history does not cause products to be sent again.
ReponseHttp journalDepuis(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm,
                          const QString& idSuc) {
  const QJsonObject curseur = QJsonDocument::fromJson(r.valeur(QStringLiteral("curseur")).toUtf8()).object();
  // Starting point used when no cursor is given. Once the cursor has at least one key, this date
  // is ignored.
  const qint64 depuis = sequenceDePosition(r.valeur(QStringLiteral("depuis")));
  const int taille = taillePagePulls(b);
  QByteArray corps = R"({"status":"success")";
  bool tronque = false;
  EcrivainJson nouveau;
  nouveau.debutObjet();
  const char* noms[] = {"ventes", "entrees", "produits"};
  int i = 0;
  for (const auto& [cle, tbl] : clesJournal()) {
    const QJsonArray position = curseur.value(cle).toArray();
    // A cursor entry looks like ["2020-01-01 00:01:05", 65], and only the number is read back. A
    // table missing from a cursor that is not empty has no second element, reads as 0 and so
    // starts from the beginning.
    const qint64 apres = curseur.isEmpty() ? depuis : position.at(1).toInteger();
    // One row more than the page is asked for, which tells whether others follow without a second
    // query.
    QList<LigneSeq> lignes = lignesApres(b, tbl, idm, idSuc, apres, taille + 1);
    if (lignes.size() > taille) {
      tronque = true;
      // The extra row is dropped before the cursor is computed, so it comes first on the next
      // page.
      lignes.removeLast();
    }
    if (tbl == QLatin1String("produits")) figurerProduits(b, idm, idSuc, lignes);
    corps += QByteArray(",\"") + noms[i++] + "\":";
    tableauBrut(corps, lignes);
    // With nothing new the table keeps the position it came with; falling back to 0 would send
    // everything again.
    const qint64 fin = lignes.isEmpty() ? apres : lignes.last().seq;
    nouveau.cle(cle).debutTableau().chaine(pulls_essai::position(fin)).entier(fin).finTableau();
  }
  nouveau.finObjet();
  // Taken over the whole of the three tables and not over this page, so "maintenant" can be ahead
  // of the cursor while pages remain. The cursor is what marks the rows already sent.
  qint64 dernier = 0;
  for (const auto& [cle, tbl] : clesJournal()) dernier = std::max(dernier, sequenceMax(b, tbl, idm, idSuc));
  corps += ",\"curseur\":" + nouveau.texte();
  corps += ",\"maintenant\":\"" + pulls_essai::position(dernier).toUtf8() + "\"";
  corps += tronque ? ",\"tronque\":true}" : ",\"tronque\":false}";
  return corpsJsonPulls(corps);
}

// Tells how far each table has gone without sending any row. Keys not asked for are left out of
// "max", while a table asked for that holds nothing is null.
ReponseHttp sentinelle(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm, const QString& idSuc) {
  QJsonObject max;
  const QStringList cles = r.valeur(QStringLiteral("cles")).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const auto& [cle, tbl] : clesJournal()) {
    if (!cles.contains(cle)) continue;
    const qint64 s = sequenceMax(b, tbl, idm, idSuc);
    max.insert(cle, s > 0 ? QJsonValue(pulls_essai::position(s)) : QJsonValue(QJsonValue::Null));
  }
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("max"), max}});
}

// Products without paging: the limit is set far above a page, and the answer states that it is not
// truncated. When nothing follows apres, "maintenant" repeats that same position.
ReponseHttp produits(ConnexionSqlite& b, const QString& idm, const QString& idSuc, qint64 apres) {
  QList<LigneSeq> lignes = lignesApres(b, QStringLiteral("produits"), idm, idSuc, apres, 10000000);
  figurerProduits(b, idm, idSuc, lignes);
  QByteArray corps = R"({"status":"success","data":)";
  tableauBrut(corps, lignes);
  const qint64 fin = lignes.isEmpty() ? apres : lignes.last().seq;
  corps += ",\"maintenant\":\"" + pulls_essai::position(fin).toUtf8() + "\",\"tronque\":false}";
  return corpsJsonPulls(corps);
}

// The mirror's table actions: action -> (table, dated).
const QHash<QString, std::pair<QString, bool>>& actionsMiroir() {
  // Built on first use and then shared. A new mirror table needs one pair in the right list: the
  // first list lets tableMiroir filter by period, the second does not.
  static const QHash<QString, std::pair<QString, bool>> a = [] {
    QHash<QString, std::pair<QString, bool>> h;
    const char* dated[][2] = {{"get_ventes", "ventes"},
                              {"get_entrees", "entre_sorties"},
                              {"get_depenses", "depenses"},
                              {"get_journaliers", "journaliers"},
                              {"get_proformas", "proforma"},
                              {"get_bons_commandes", "bons_commandes"},
                              {"get_approvisionner_caisse", "approvisionner_caisse"},
                              {"get_solde_caisse", "solde_caisse"},
                              {"get_paiements_loyer", "paiementloyer"},
                              {"get_presences_ecole", "presences_ecole"},
                              {"get_admissions_hopital", "admissionHopital"},
                              {"get_consultations", "consultations"},
                              {"get_factures_patient", "facturepatient"},
                              {"get_litiges_hopital", "litigeHopital"},
                              {"get_mouvements_tresorerie", "mouvements_tresorerie"}};
    for (const auto& d : dated) h.insert(QString::fromLatin1(d[0]), {QString::fromLatin1(d[1]), true});
    const char* simples[][2] = {{"get_clients", "clients"},
                                {"get_gestion_fidelite", "gestion_fidelite"},
                                {"get_fidelite_comptes", "fidelite_comptes"},
                                {"get_categories", "categories"},
                                {"get_fournisseurs", "fournisseurs"},
                                {"get_charges_produit", "charges_produit"},
                                {"get_emplacements_produits", "emplacement_produits"},
                                {"get_unite_mesure", "unite_mesure"},
                                {"get_compte_tresorerie", "compte_tresorerie"},
                                {"get_biens", "biens"},
                                {"get_travailleurs", "travailleurs"},
                                {"get_presences_travailleur", "presences_travailleur"},
                                {"get_sorties_travailleur", "sorties_travailleur"},
                                {"get_horaires_service", "horaires_service"},
                                {"get_jours_feries", "jours_feries"},
                                {"get_tables", "tbl"},
                                {"get_serveurs", "serveurs"},
                                {"get_comptes_tresorerie", "comptes_tresorerie"},
                                {"get_devises", "devises"}};
    for (const auto& d : simples) h.insert(QString::fromLatin1(d[0]), {QString::fromLatin1(d[1]), false});
    return h;
  }();
  return a;
}

// Reads current rows straight from auto_sync_lignes, with neither cursor nor page, so each call
// returns the full selection.
ReponseHttp tableMiroir(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm, const QString& idSuc,
                        const QString& table, bool date) {
  // No branch asked is the whole firm; a row of no branch (written online for the firm) is every
  // branch's.
  QString sql = QStringLiteral(
      "SELECT donnees FROM auto_sync_lignes WHERE tbl = ? AND idm = ? AND (?3 = '' OR COALESCE(id_suc, '') "
      "IN (?3, ''))");
  // The two plain placeholders take positions 1 and 2, and ?3 is used twice for a single value.
  // SQLite numbers the placeholders appended below from 4, so the dates simply follow these three.
  QVariantList args{table, idm, idSuc};
  // A firm's whole import asks for no period.
  if (date && r.aChamp(QStringLiteral("start_date"))) {
    // Only the day is compared, so "2024-05-03 18:20:00" falls within a period ending on
    // 2024-05-03. Both ends are included. A row with no date_operation gives NULL and is left out.
    sql += QStringLiteral(" AND substr(json_extract(donnees, '$.date_operation'), 1, 10) BETWEEN ? AND ?");
    args << r.valeur(QStringLiteral("start_date")) << r.valeur(QStringLiteral("end_date"));
  }
  QList<LigneSeq> lignes;
  for (const QVariantList& v : b.rawQueryListes(sql + QStringLiteral(" ORDER BY rowid"), args).lignes)
    lignes.append({0, v.value(0).toString().toUtf8()});
  QByteArray corps = R"({"status":"success","data":)";
  tableauBrut(corps, lignes);
  corps += '}';
  return corpsJsonPulls(corps);
}

// import_essai::repondre is offered the request twice. The first call comes before the actions
// known here and can answer in their place; the second sees only what none of them took.
ReponseHttp importTableauBord(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    if (auto rep = import_essai::repondre(b, r, false)) return *rep;
    if (action == QLatin1String("get_journal_depuis")) return journalDepuis(b, r, idm, idSuc);
    if (action == QLatin1String("sentinelle")) return sentinelle(b, r, idm, idSuc);
    if (action == QLatin1String("get_produits")) return produits(b, idm, idSuc, 0);
    if (action == QLatin1String("get_produits_depuis"))
      return produits(b, idm, idSuc, sequenceDePosition(r.valeur(QStringLiteral("depuis"))));
    // Reached after the journal and product actions, so an entry of the map bearing one of their
    // names would not be used.
    const auto t = actionsMiroir().constFind(action);
    if (t != actionsMiroir().cend()) return tableMiroir(b, r, idm, idSuc, t->first, t->second);
    if (auto rep = import_essai::repondre(b, r, true)) return *rep;
    return reponseEssai::refus(QStringLiteral("Action inconnue : ") + action);
  });
}

ReponseHttp refsDepuis(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("get_refs_depuis"))
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // The firm's own settings only, so that a change made on one device reaches its other devices.
  QJsonObject firme = reglagesEntrepriseEssai(serveur, idm);
  // These helpers take the server and not a connection, and are called before the avecBase block
  // below. An empty group of settings is left out of the answer, not sent as an empty object.
  if (const QJsonObject fidelite = fideliteReglagesEssai(serveur, idm); !fidelite.isEmpty())
    firme.insert(QStringLiteral("fidelite_reglages"), fidelite);
  if (const QJsonObject change = changeReglagesEssai(serveur, idm); !change.isEmpty())
    firme.insert(QStringLiteral("change_reglages"), change);
  const QByteArray reglages = QJsonDocument(firme).toJson(QJsonDocument::Compact);
  // The firm's open conflicts ride along, so that no screen has to ask for them.
  const int conflits = une_fois_essai::conflitsOuverts(serveur, idm);
  const QStringList cles = r.valeur(QStringLiteral("cles")).split(QLatin1Char(','), Qt::SkipEmptyParts);
  // One number serves all the tables here, as in {"seq":42}. A cursor that is absent or unreadable
  // gives 0.
  const qint64 apres = QJsonDocument::fromJson(r.valeur(QStringLiteral("curseur")).toUtf8())
                           .object()
                           .value(QLatin1String("seq"))
                           .toInteger();
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const int taille = taillePagePulls(b);
    // One placeholder for each table asked for. With no table, the list is empty, which SQLite
    // accepts and which matches no row, so the cursor comes back unchanged.
    QStringList marques(cles.size(), QStringLiteral("?"));
    QVariantList args{idm};
    for (const QString& c : cles) args << c;
    // The arguments must keep the order of the query: firm, tables, cursor, limit.
    args << apres << taille + 1;
    // There is no filter on the branch: the rows of the whole firm are read. Ordering by number
    // across the tables is what makes a single cursor enough.
    const LignesBrutes lignes = b.rawQueryListes(
        QStringLiteral(
            "SELECT m.seq, l.tbl, l.donnees FROM pull_maj m JOIN auto_sync_lignes l ON l.tbl = m.tbl AND "
            "l.iu = m.iu WHERE l.idm = ? AND m.tbl IN (") +
            marques.join(QLatin1Char(',')) + QStringLiteral(") AND m.seq > ? ORDER BY m.seq LIMIT ?"),
        args);
    const bool tronque = lignes.lignes.size() > taille;
    // Remembers the order in which tables first appear, because a QHash iterates in no fixed
    // order.
    QStringList ordre;
    QHash<QString, QList<LigneSeq>> parTable;
    qint64 fin = apres;
    // Stops at the page size, so the extra row is neither sent nor counted in the cursor. With a
    // page of 2 and numbers 5, 8 and 9, rows 5 and 8 go out, fin is 8 and the answer is marked
    // truncated.
    for (qsizetype i = 0; i < std::min<qsizetype>(lignes.lignes.size(), taille); ++i) {
      const QVariantList& v = lignes.lignes[i];
      const QString tbl = v.value(1).toString();
      if (!parTable.contains(tbl)) ordre << tbl;
      parTable[tbl].append({v.value(0).toLongLong(), v.value(2).toString().toUtf8()});
      fin = v.value(0).toLongLong();
    }
    QByteArray corps = R"({"status":"success","tables":{)";
    for (qsizetype i = 0; i < ordre.size(); ++i) {
      if (i) corps += ',';
      const Rows id =
          b.rawQuery(QStringLiteral("SELECT colonnes FROM pull_identites WHERE tbl = ?"), {ordre[i]});
      // colonnes already holds a JSON array as text and is inserted as it is. A table with no
      // declared identity is identified by iu.
      const QString identite = id.isEmpty() ? QStringLiteral(R"(["iu"])")
                                            : id.first().value(QStringLiteral("colonnes")).toString();
      QByteArray nom;
      json::ajouterChaine(nom, ordre[i]);
      corps += nom + R"(:{"rows":)";
      tableauBrut(corps, parTable[ordre[i]]);
      corps += ",\"identite\":" + identite.toUtf8() + '}';
    }
    // Settings and the conflict count go out with every answer, even one that carries no rows.
    corps += "},\"reglages\":" + reglages;
    corps += ",\"conflits_ouverts\":" + QByteArray::number(conflits);
    corps += ",\"curseur\":{\"seq\":" + QByteArray::number(fin) + '}';
    corps += tronque ? ",\"tronque\":true}" : ",\"tronque\":false}";
    return corpsJsonPulls(corps);
  });
}
}  // namespace

void enregistrerPulls(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // The primary key keeps one number per row, its latest. If A has 1 and B has 2, receiving A
    // again gives it 3: a device at 2 gets A once more, and one starting from 0 gets it once, in
    // its current state.
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS pull_maj (tbl TEXT NOT NULL, iu TEXT NOT NULL, "
                       "seq INTEGER NOT NULL, PRIMARY KEY (tbl, iu))"));
    b.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_pull_maj_seq ON pull_maj (tbl, seq)"));
    // Each trigger reads the highest number over all tables, which the index on (tbl, seq) cannot
    // give directly.
    b.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_pull_maj_dernier ON pull_maj (seq)"));
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS pull_reglages (cle TEXT PRIMARY KEY, valeur TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS pull_identites (tbl TEXT PRIMARY KEY, colonnes TEXT)"));
    // Every row received, or received again, moves to the end of the sequence.
    for (const char* quand : {"INSERT", "UPDATE"})
      b.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS pull_maj_%1 AFTER %1 ON auto_sync_lignes BEGIN "
                               "INSERT INTO pull_maj (tbl, iu, seq) VALUES (NEW.tbl, NEW.iu, "
                               "(SELECT COALESCE(MAX(seq), 0) + 1 FROM pull_maj)) "
                               "ON CONFLICT (tbl, iu) DO UPDATE SET seq = excluded.seq; END")
                    .arg(QLatin1String(quand)));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_dashboard_import.php"),
                   [&serveur](const RequeteHttp& r) { return importTableauBord(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_refs_sync.php"),
                   [&serveur](const RequeteHttp& r) { return refsDepuis(serveur, r); });
}

namespace pulls_essai {
// Read again on each request, so a new size applies from the next page on. A size below 1 is
// treated as 1 by taillePagePulls.
void setTaillePage(ServeurEssai& serveur, int taille) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO pull_reglages (cle, valeur) VALUES ('taille_page', ?)"),
        {taille});
  });
}

// Stored as compact JSON text such as ["a","b"], because refsDepuis copies it into its answer
// without parsing it. A second call for the same table replaces the first.
void setIdentite(ServeurEssai& serveur, const QString& table, const QStringList& colonnes) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO pull_identites (tbl, colonnes) VALUES (?, ?)"),
        {table, QString::fromUtf8(
                    QJsonDocument(QJsonArray::fromStringList(colonnes)).toJson(QJsonDocument::Compact))});
  });
}

// Writes rows straight into auto_sync_lignes, where the triggers number them like any received
// row, so the next pull carries them.
void deposer(ServeurEssai& serveur, const QString& table, const QList<QJsonObject>& lignes,
             const QString& idm, const QString& idSuc) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // All the rows or none: an exception on one undoes those before it and is passed on to the
    // caller.
    b.commencer();
    try {
      for (const QJsonObject& l : lignes) {
        // A row with no iu is keyed by its _cle behind a prefix: "x7" becomes "_cle:x7". Rows of
        // one table that lack both share the key "_cle:", so each replaces the one before.
        QString iu = serveur::texte(l.value(QLatin1String("iu")));
        if (iu.isEmpty()) iu = QStringLiteral("_cle:") + serveur::texte(l.value(QLatin1String("_cle")));
        // A key already present is updated in place, which fires the UPDATE trigger and gives the
        // row a new number, even when its content is the same.
        b.rawUpdate(
            QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees) VALUES (?, ?, "
                           "?, ?, 0, ?) ON CONFLICT (tbl, iu) DO UPDATE SET donnees = excluded.donnees, "
                           "idm = excluded.idm, id_suc = excluded.id_suc"),
            {table, iu, idm, idSuc, QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact))});
      }
      b.valider();
    } catch (...) {
      b.annuler();
      throw;
    }
  });
}

// Number 65 gives "2020-01-01 00:01:05", and 0 gives the origin itself, which reads back as 0. The
// fixed width makes positions sort as text in the same order as their numbers.
QString position(qint64 sequence) {
  return originePulls().addSecs(sequence).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
}  // namespace pulls_essai
