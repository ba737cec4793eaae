#include "serveur_essai/lignes_poussees_essai.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/cle_ligne.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/iu_util.h"
#include "core/registre_sync.h"
#include "core/serveur_client.h"
#include "core/serveur_http.h"
#include "serveur_essai/colonnes_schema_essai.h"
#include "serveur_essai/controle_envois_essai.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "stock/stock_service.h"

namespace lignes_poussees_essai {
namespace {

bool identifiantPousse(const QString& nom) {
  static const QRegularExpression forme(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return forme.match(nom).hasMatch();
}

// Members that are the push's bookkeeping, not the device's columns; idm and id_suc come from the line.
bool colonneCopiee(const QString& cle) {
  return identifiantPousse(cle) && cle != QLatin1String("_lid") && cle != QLatin1String("_base") &&
         cle != QLatin1String("idm") && cle != QLatin1String("id_suc");
}

struct TablePoussee {
  QStringList colonnes;
  QStringList textes;  // columns that hold a text somewhere: TEXT affinity, so that `status = 0` finds '0'
};

// Each stand-in table an online route reads and the device table whose pushed rows it stands for: the
// one place where the two meet (with the links below). The view is "enligne_<device table>", or the
// name given where two stand-in tables stand for one device table.
struct TableEnLigne {
  const char* propre;
  const char* table;
  const char* vue = nullptr;
};

// clang-format off
const TableEnLigne kEnLigne[] = {
    {"essai_abonnes_salle", "abonnes_salle"},
    {"essai_abonnements_salle", "abonnements_salle"},
    {"essai_presences_gym", "presences_gym"},
    {"essai_coachs_salle", "coachs_salle"},
    {"essai_presences_coach", "presences_coach"},
    {"essai_tests_niveau_salle", "tests_niveau_salle"},
    {"essai_parking_tarifs", "parking_tarifs"},
    {"essai_parking_places", "parking_places"},
    {"essai_parking_abonnes", "parking_abonnes"},
    {"essai_parking_tickets", "parking_tickets"},
    {"essai_parking_encaissements", "parking_encaissements"},
    {"depenses_essai", "depenses"},
    {"essai_depenses", "depenses", "enligne_depenses_parking"},
    {"essai_services_taxes", "services_taxes"},
    {"essai_libelles_taxes", "libelles_taxes"},
    {"essai_contribuables", "contribuables"},
    {"essai_operations_paiement_taxes", "operations_paiement_taxes"},
    {"produits_change_essai", "produits_change"},
    {"operations_changes_essai", "operations_changes"},
    {"devises_essai", "devises"},
    {"depenses_caisse_essai", "caisse_change"},
    {"tresorerie_comptes_essai", "comptes_tresorerie"},
    {"tresorerie_mouvements_essai", "mouvements_tresorerie"},
    {"comptes_paiement_essai", "compte_tresorerie"},
    {"cooperative_membres", "membres_epargne"},
    {"cooperative_produits_epargne", "produit_epargne"},
    {"cooperative_produits_credit", "produit_credit"},
    {"cooperative_operations_membres", "operations"},
    {"essai_travailleurs", "travailleurs"},
    {"essai_depenses_personnel", "depenses", "enligne_depenses_personnel"},
    {"essai_horaires_service", "horaires_service"},
    {"essai_presences_travailleur", "presences_travailleur"},
    {"essai_sorties_travailleur", "sorties_travailleur"},
    {"restaurant_tables", "tbl"},
    {"restaurant_serveurs", "serveurs"},
    {"restaurant_ventes", "ventes", "enligne_ventes_restaurant"},
    {"tr_courses_transport", "courses_transport"},
    {"tr_destination_libelle", "destination_libelle"},
    {"tr_chauffeurs", "chauffeurs"},
    {"tr_sieges_engins", "sieges_engins"},
    {"tr_services_transport", "services_transport"},
    {"tr_loc_items", "loc_items"},
    {"tr_loc_contrats", "loc_contrats"},
    {"tr_bus", "bus"},
    {"lb_ventes", "ventes", "enligne_ventes_bus"},
    {"lb_produits", "produits", "enligne_produits_bus"},
    {"lb_clients", "clients", "enligne_clients_bus"},
    {"lb_depenses", "depenses", "enligne_depenses_bus"},
    {"tr_passagers", "passagers"},
    {"ecole_sections", "sections"},
    {"ecole_optionsEcole", "optionsEcole"},
    {"ecole_classes", "classes"},
    {"ecole_anneescolaire", "anneescolaire"},
    {"ecole_fraisAutres", "fraisAutres"},
    {"ecole_horaires_classe", "horaires_classe"},
    {"ecole_jours_feries", "jours_feries"},
    {"ecole_vacances_ecole", "vacances_ecole"},
    {"ecole_apprenants", "apprenants"},
    {"ecole_inscriptions", "inscriptions_ecole"},
    {"ecole_ventes", "ventes", "enligne_ventes_ecole"},
    {"ventes_essai", "ventes", "enligne_ventes_caisse"},
    {"ecole_presences", "presences_ecole"},
    {"membres_epargnes_cartes", "membres_epargnes_cartes"},
    {"cartes_membres", "cartes_membres"},
    {"operations_epargne_carte", "operations_epargne_carte"},
    {"clients_essai", "clients"},
    {"journaliers_essai", "journaliers"},
    {"fournisseurs_essai", "fournisseurs"},
    {"categories_essai", "categories"},
    {"depenses_categories_essai", "categories_depenses"},
    {"approvision_essai", "approvisionner_caisse"},
    {"approvision_soldes_essai", "solde_caisse"},
    {"proforma_essai", "proforma"},
    {"proforma_produits_essai", "produits"},
    {"inventaires_essai", "inventaires"},
    {"inventaire_lignes_essai", "inventaire_lignes"},
    {"fidelite_essai", "gestion_fidelite"},
    // Named apart from fidelite_essai's view, and from enligne_fidelite_comptes, the accounts' own.
    {"gestion_fidelite", "gestion_fidelite", "enligne_grand_livre_fidelite"},
    {"fidelite_comptes", "fidelite_comptes"},
    {"emplacements_essai", "emplacement_produits"},
    {"unites_essai", "unite_mesure"},
};
// clang-format on

// The links a device keeps as its own local ids: the pushed row's table, the field the online routes
// read the link from, the device's local column and the parent's table. A field named as the column
// takes the parent's online id, another its key. The parent is the one the devices of that branch
// pushed under that local id; a link to no pushed row is left as the device sent it.
struct LienEnLigne {
  const char* table;
  const char* champ;
  const char* colonne;
  const char* parent;
};

// clang-format off
const LienEnLigne kLiens[] = {
    {"hotel_consommations", "iu_sejour", "id_sejour", "hotel_sejours"},
    {"hotel_paiements", "iu_facture", "id_facture", "hotel_factures"},
    {"hotel_loyers", "iu_locataire", "id_locataire", "hotel_locataires"},
    {"hotel_garanties", "iu_locataire", "id_locataire", "hotel_locataires"},
    {"parking_places", "abonne_id", "abonne_id", "parking_abonnes"},
    {"parking_abonnes", "tarif_id", "tarif_id", "parking_tarifs"},
    {"parking_abonnes", "place_id", "place_id", "parking_places"},
    {"parking_tickets", "place_id", "place_id", "parking_places"},
    {"parking_tickets", "tarif_id", "tarif_id", "parking_tarifs"},
    {"parking_tickets", "abonne_id", "abonne_id", "parking_abonnes"},
    {"parking_encaissements", "ticket_id", "ticket_id", "parking_tickets"},
    {"parking_encaissements", "abonne_id", "abonne_id", "parking_abonnes"},
    {"proforma", "id_produit", "id_produit", "produits"},
    {"loc_contrats", "id_item", "id_item", "loc_items"},
};
// clang-format on

QString nomVue(const TableEnLigne& t) {
  return t.vue ? QString::fromLatin1(t.vue) : QStringLiteral("enligne_") + QLatin1String(t.table);
}

const TableEnLigne& tableEnLigne(const QString& propre) {
  // A view is known again by its name and its count of columns: two stand-in tables under one name
  // would read each other's rows.
  static const QString doublon = [] {
    QSet<QString> vues;
    for (const TableEnLigne& e : kEnLigne)
      if (const QString v = nomVue(e); !vues.contains(v))
        vues.insert(v);
      else
        return v;
    return QString();
  }();
  if (!doublon.isEmpty()) throw ErreurMeruva(QStringLiteral("Deux tables sous la vue ") + doublon);
  for (const TableEnLigne& e : kEnLigne)
    if (propre == QLatin1String(e.propre)) return e;
  throw ErreurMeruva(QStringLiteral("Table sans lignes poussées : ") + propre);
}

// The id the online reads give a pushed row of a sector's table: negative, apart from the table's own
// rows, and in the order rows came, which the device's statements sort by.
constexpr qint64 kDecalageEnLigne = 1'000'000'000'000;
QString idEnLigne(const char* alias) {
  return QStringLiteral("(%1.rowid - %2)").arg(QLatin1String(alias)).arg(kDecalageEnLigne);
}

QString sqlLien(const LienEnLigne& k) {
  const bool parId = qstrcmp(k.champ, k.colonne) == 0;
  const QString parLid =
      QStringLiteral(
          "COALESCE((SELECT %1 FROM main.auto_sync_lignes p WHERE p.tbl = '%2' AND p.idm = l.idm AND "
          "COALESCE(p.id_suc, '') = COALESCE(l.id_suc, '') AND p.lid = json_extract(l.donnees, '$.%3') "
          "ORDER BY p.rowid DESC LIMIT 1), json_extract(l.donnees, '$.%3'))")
          .arg(parId ? idEnLigne("p") : QStringLiteral("p.iu"), QLatin1String(k.parent),
               QLatin1String(k.colonne));
  if (parId) return parLid;
  // A row that carries its parent's key itself (a payment's invoice, a month's tenant) is taken at it.
  return QStringLiteral("COALESCE(NULLIF(CAST(json_extract(l.donnees, '$.%1') AS TEXT), ''), %2)")
      .arg(QLatin1String(k.champ), parLid);
}

const LienEnLigne* lienDe(const QString& table, const QString& champ) {
  for (const LienEnLigne& k : kLiens)
    if (table == QLatin1String(k.table) && champ == QLatin1String(k.champ)) return &k;
  return nullptr;
}

// The sender's firm, as the guard hands it to the base for the request being served.
const QString kExpediteur = QStringLiteral("(SELECT idm FROM temp.expediteur_essai)");

// A pushed row's value for the stand-in's column: its text where the column holds text (the routes
// compare with the request's text), the column's default where the device sent none. A member of
// `extraites` is read from the row's valeurs_<table>_essai x rather than from its JSON; `seules`, the
// row's keys too, without auto_sync_lignes.
QString valeurPoussee(const QString& table, const QString& colonne, const QString& type,
                      const QVariant& defaut, const QStringList& extraites = {}, bool seules = false) {
  if (colonne == QLatin1String("id"))
    return seules ? QStringLiteral("(x.rid - %1)").arg(kDecalageEnLigne) : idEnLigne("l");
  if (colonne == QLatin1String("idm")) return seules ? QStringLiteral("x.firme") : QStringLiteral("l.idm");
  if (colonne == QLatin1String("id_suc"))
    return seules ? QStringLiteral("COALESCE(x.branche, '')") : QStringLiteral("COALESCE(l.id_suc, '')");
  if (colonne == QLatin1String("iu")) return seules ? QStringLiteral("x.cle") : QStringLiteral("l.iu");
  const LienEnLigne* lien = lienDe(table, colonne);
  QString v = lien ? sqlLien(*lien)
              : extraites.contains(colonne)
                  ? QStringLiteral("x.\"%1\"").arg(colonne)
                  : QStringLiteral("json_extract(l.donnees, '$.\"%1\"')").arg(colonne);
  const QString t = type.toUpper();
  if (!t.contains(QLatin1String("INT")) && !t.contains(QLatin1String("REAL")) &&
      !t.contains(QLatin1String("NUM")))
    v = QStringLiteral("CAST(%1 AS TEXT)").arg(v);
  if (colonne == QLatin1String("status"))
    return t.contains(QLatin1String("INT")) ? QStringLiteral("CAST(COALESCE(%1, 0) AS INTEGER)").arg(v)
                                            : QStringLiteral("COALESCE(%1, '0')").arg(v);
  if (!defaut.isNull()) v = QStringLiteral("COALESCE(%1, %2)").arg(v, defaut.toString());
  return v;
}

// The device tables whose pushed rows the online screens read by the tens of thousands (a month of
// sale lines). Their members are taken out of the JSON once, when the row is written, into
// valeurs_<table>_essai (rid: the row's rowid, firme, branche and cle: its firm, branch and key), so
// that a read does not parse every row's JSON again for each column, nor even open the row. Triggers on
// auto_sync_lignes keep it in step within the writing statement, whichever push or route writes; it holds
// what json_extract gives.
const char* const kExtraites[] = {"ventes"};

QString tableDesValeurs(const QString& table) { return QStringLiteral("valeurs_%1_essai").arg(table); }

// Where a view reads the sender's pushed rows of `table`: through the firm's run of the values kept
// apart when there are some (`x`), else the whole store.
QString lignesDeLExpediteur(const QString& table, const QStringList& x) {
  if (x.isEmpty()) return QStringLiteral("main.auto_sync_lignes l WHERE");
  return QStringLiteral(
             "main.\"%1\" x CROSS JOIN main.auto_sync_lignes l ON l.rowid = x.rid WHERE x.firme = %2 AND")
      .arg(tableDesValeurs(table), kExpediteur);
}

// The store's own columns, which no member takes.
bool propreAuxValeurs(const QString& colonne) {
  for (const char* c : {"rid", "firme", "branche", "cle"})
    if (colonne.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The members `colonnes` of the JSON text `donnees` (an SQL expression), none of a text that is no JSON.
// SQLite keeps the last text it parsed: each member after the first is a look-up.
QString membresDe(const QStringList& colonnes, const QString& donnees) {
  QStringList l;
  for (const QString& c : colonnes)
    l << QStringLiteral("json_extract(CASE WHEN json_valid(%1) THEN %1 END, '$.\"%2\"')").arg(donnees, c);
  return l.join(QStringLiteral(", "));
}

// The members of the pushed rows of `table` that its valeurs_<table>_essai holds, `colonnes` among
// them, added (and every row's taken again) where they are not; none for a table that keeps no such
// store.
QStringList extraites(ConnexionSqlite& b, const QString& table, const QStringList& colonnes) {
  if (std::none_of(std::cbegin(kExtraites), std::cend(kExtraites),
                   [&](const char* t) { return table == QLatin1String(t); }))
    return {};
  const QString nom = tableDesValeurs(table);
  QStringList tenues;
  bool existe = false, cles = false, parFirme = false;
  for (const Row& c :
       b.rawQuery(QStringLiteral("SELECT name, pk FROM pragma_table_info(?, 'main')"), {nom})) {
    existe = true;
    const QString n = c.value(QStringLiteral("name")).toString();
    cles = cles || n == QLatin1String("cle");
    parFirme = parFirme || (n == QLatin1String("firme") && c.value(QStringLiteral("pk")).toInt() == 1);
    if (!propreAuxValeurs(n)) tenues << n;
  }
  // A store made before it kept the rows' keys, or before it was kept in firm order, is made again.
  const bool refaite = existe && !(cles && parFirme);
  if (refaite) {
    existe = false;
    tenues.clear();
  }
  QStringList voulues = tenues;
  // SQLite's column names ignore case, JSON's members do not: a second spelling stays in the JSON.
  for (const QString& c : colonnes)
    if (identifiantPousse(c) && !propreAuxValeurs(c) && !voulues.contains(c, Qt::CaseInsensitive))
      voulues << c;
  if (voulues.isEmpty()) return {};
  const QStringList declencheurs{nom + QStringLiteral("_ajout"), nom + QStringLiteral("_change"),
                                 nom + QStringLiteral("_retrait")};
  const int presents =
      b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM main.sqlite_master WHERE type = 'trigger' AND "
                                "name IN (?, ?, ?)"),
                 {declencheurs.at(0), declencheurs.at(1), declencheurs.at(2)})
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
  if (existe && voulues.size() == tenues.size() && presents == 3) return tenues;
  QStringList noms;
  for (const QString& c : voulues) noms << QLatin1Char('"') + c + QLatin1Char('"');
  dansTransaction(b, [&] {
    // Without a type: each value stays as json_extract gave it. Made whole at once: an ALTER per
    // column costs the first online read a schema rewrite each.
    if (refaite) b.execute(QStringLiteral("DROP TABLE main.\"%1\"").arg(nom));
    if (!existe) {
      // Kept in firm order: a firm's month is one run of the table, read without a look-up per row.
      // A row without a firm is kept under '', which no sender is (the guard gives none NULL).
      b.execute(
          QStringLiteral("CREATE TABLE main.\"%1\" (rid INTEGER NOT NULL, firme TEXT NOT NULL, branche, "
                         "cle, %2, PRIMARY KEY (firme, rid)) WITHOUT ROWID")
              .arg(nom, noms.join(QStringLiteral(", "))));
      b.execute(QStringLiteral("CREATE UNIQUE INDEX main.\"%1_rang\" ON \"%1\" (rid)").arg(nom));
    } else {
      for (const QString& c : voulues)
        if (!tenues.contains(c))
          b.execute(QStringLiteral("ALTER TABLE main.\"%1\" ADD COLUMN \"%2\"").arg(nom, c));
    }
    for (const QString& d : declencheurs)
      b.execute(QStringLiteral("DROP TRIGGER IF EXISTS main.\"%1\"").arg(d));
    b.execute(QStringLiteral("DELETE FROM main.\"%1\"").arg(nom));
    b.rawUpdate(
        QStringLiteral("INSERT INTO main.\"%1\" (rid, firme, branche, cle, %2) SELECT l.rowid, "
                       "COALESCE(l.idm, ''), l.id_suc, l.iu, %3 FROM "
                       "main.auto_sync_lignes l WHERE l.tbl = ?")
            .arg(nom, noms.join(QStringLiteral(", ")), membresDe(voulues, QStringLiteral("l.donnees"))),
        {table});
    // Deleted first: inside a trigger the writing statement's own conflict clause (the push's upsert)
    // would take the place of an OR REPLACE.
    const QString ligne =
        QStringLiteral(
            "DELETE FROM \"%1\" WHERE rid = NEW.rowid; INSERT INTO \"%1\" (rid, firme, branche, cle, %2) "
            "VALUES (NEW.rowid, COALESCE(NEW.idm, ''), NEW.id_suc, NEW.iu, %3);")
            .arg(nom, noms.join(QStringLiteral(", ")), membresDe(voulues, QStringLiteral("NEW.donnees")));
    b.execute(QStringLiteral("CREATE TRIGGER main.\"%1\" AFTER INSERT ON auto_sync_lignes WHEN NEW.tbl = "
                             "'%2' BEGIN %3 END")
                  .arg(declencheurs.at(0), table, ligne));
    b.execute(QStringLiteral("CREATE TRIGGER main.\"%1\" AFTER UPDATE OF idm, id_suc, iu, donnees ON "
                             "auto_sync_lignes "
                             "WHEN NEW.tbl = '%2' BEGIN %3 END")
                  .arg(declencheurs.at(1), table, ligne));
    b.execute(QStringLiteral("CREATE TRIGGER main.\"%1\" AFTER DELETE ON auto_sync_lignes WHEN OLD.tbl = "
                             "'%2' BEGIN DELETE FROM \"%3\" WHERE rid = OLD.rowid; END")
                  .arg(declencheurs.at(2), table, nom));
  });
  return voulues;
}

}  // namespace

void indexerParents(ConnexionSqlite& b) {
  QStringList parents;
  for (const LienEnLigne& k : kLiens)
    if (const QString p = QStringLiteral("tbl = '%1'").arg(QLatin1String(k.parent)); !parents.contains(p))
      parents << p;
  // The parents' rows only: every pushed sale line kept an index of all rows up for nothing. SQLite
  // takes it for a look-up naming one of these tables, which implies one side of the OR.
  b.execute(QStringLiteral("DROP INDEX IF EXISTS idx_auto_sync_lignes_lid"));
  b.execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS idx_auto_sync_lignes_parents ON auto_sync_lignes (tbl, "
                     "idm, lid) WHERE ") +
      parents.join(QStringLiteral(" OR ")));
}

QString sqlMouvements(const QString& filtre) {
  return QStringLiteral(
             "SELECT idm, id_suc, barcode, SUM(CASE WHEN tbl = 'entre_sorties' THEN CASE WHEN "
             "CAST(j.status AS TEXT) = '0' AND j.operation <> 'Report initial' THEN %1 ELSE 0 END WHEN "
             "CAST(j.status AS TEXT) <> '3' AND %2 THEN -j.qte ELSE 0 END) AS mouvement FROM (SELECT tbl, "
             "idm, COALESCE(id_suc, '') AS id_suc, CAST(json_extract(donnees, '$.barcode') AS TEXT) AS "
             "barcode, json_extract(donnees, '$.operation') AS operation, json_extract(donnees, '$.qte') AS "
             "qte, COALESCE(json_extract(donnees, '$.status'), '0') AS status, json_extract(donnees, "
             "'$.nature') AS nature, json_extract(donnees, '$.vendre_sans_stock') AS vendre_sans_stock FROM "
             "auto_sync_lignes WHERE tbl IN ('ventes', 'entre_sorties') %3) j GROUP BY idm, id_suc, barcode")
      .arg(StockService::sqlSigneMouvement(QStringLiteral("j")),
           StockService::sqlLigneVenteComptee(QStringLiteral("j")), filtre);
}

QString sqlProduits() {
  static const QString code = QStringLiteral("CAST(json_extract(%1.donnees, '$.barcode') AS TEXT)");
  return QStringLiteral(
             "(SELECT -l.rowid AS id, l.idm AS idm, COALESCE(l.id_suc, '') AS id_suc, "
             "json_extract(l.donnees, '$.produit') AS produit, %1 AS barcode, CASE WHEN "
             "json_type(l.donnees, '$._base') IS NULL THEN COALESCE(json_extract(l.donnees, '$.qte'), 0) "
             "ELSE "
             "ROUND(COALESCE(CAST(json_extract(l.donnees, '$._base') AS REAL), 0) + COALESCE(m.mouvement, "
             "0), "
             "4) END AS qte, COALESCE(json_extract(l.donnees, '$.pa'), 0) AS pa, "
             "COALESCE(json_extract(l.donnees, '$.pv'), 0) AS pv, COALESCE(json_extract(l.donnees, "
             "'$.nature'), 'Produit') AS nature, CAST(COALESCE(json_extract(l.donnees, '$.status'), '0') AS "
             "TEXT) AS status, COALESCE(json_extract(l.donnees, '$.stoc_risque'), 0) AS stoc_risque, "
             "json_extract(l.donnees, '$.devise') AS devise, json_extract(l.donnees, '$.qte_par_gros') AS "
             "qte_par_gros, l.iu AS iu FROM auto_sync_lignes l LEFT JOIN (%3) m ON m.idm = l.idm AND "
             "m.id_suc = COALESCE(l.id_suc, '') AND m.barcode = %1 AND m.barcode <> '' WHERE l.tbl = "
             "'produits' AND NOT EXISTS (SELECT 1 FROM auto_sync_lignes n WHERE n.tbl = 'produits' AND n.idm "
             "= l.idm AND COALESCE(n.id_suc, '') = COALESCE(l.id_suc, '') AND %2 = %1 AND n.rowid > "
             "l.rowid))")
      .arg(code.arg(QLatin1Char('l')), code.arg(QLatin1Char('n')), sqlMouvements());
}

QString sqlJournal(const QStringList& colonnes) {
  QStringList lues{QStringLiteral("-l.rowid AS id"), QStringLiteral("l.idm AS idm"),
                   QStringLiteral("COALESCE(l.id_suc, '') AS id_suc")};
  for (const QString& c : colonnes) {
    if (c == QLatin1String("idm") || c == QLatin1String("id_suc") || !identifiantPousse(c)) continue;
    if (c == QLatin1String("status"))
      lues << QStringLiteral("CAST(COALESCE(json_extract(l.donnees, '$.status'), '0') AS TEXT) AS status");
    else if (c == QLatin1String("id_produit"))
      lues << QStringLiteral("COALESCE(p.id, json_extract(l.donnees, '$.id_produit')) AS id_produit");
    else if (c == QLatin1String("barcode"))
      lues << QStringLiteral("CAST(json_extract(l.donnees, '$.barcode') AS TEXT) AS barcode");
    else
      lues << QStringLiteral("json_extract(l.donnees, '$.%1') AS \"%1\"").arg(c);
  }
  return QStringLiteral(
             "(SELECT %1 FROM auto_sync_lignes l LEFT JOIN %2 p ON p.idm = l.idm AND p.id_suc = "
             "COALESCE(l.id_suc, '') AND p.barcode = CAST(json_extract(l.donnees, '$.barcode') AS TEXT) "
             "AND p.barcode <> '' WHERE l.tbl = 'entre_sorties')")
      .arg(lues.join(QStringLiteral(", ")), sqlProduits());
}

Rows lignesPoussees(ConnexionSqlite& b, const QString& table) {
  Rows r;
  for (const Row& p : b.rawQuery(QStringLiteral("SELECT idm, COALESCE(id_suc, '') AS id_suc, donnees FROM "
                                                "main.auto_sync_lignes WHERE tbl = ? ORDER BY rowid"),
                                 {table})) {
    Row l = QJsonDocument::fromJson(p.value(QStringLiteral("donnees")).toString().toUtf8())
                .object()
                .toVariantMap();
    l.insert(QStringLiteral("idm"), p.value(QStringLiteral("idm")));
    if (!l.contains(QStringLiteral("id_suc")))
      l.insert(QStringLiteral("id_suc"), p.value(QStringLiteral("id_suc")));
    r << l;
  }
  return r;
}

std::optional<qint64> idProduit(ConnexionSqlite& b, const QString& idm, const QString& iu) {
  const Rows r =
      b.rawQuery(QStringLiteral("SELECT rowid AS r FROM main.auto_sync_lignes WHERE tbl = 'produits' "
                                "AND iu = ? AND idm = ?"),
                 {iu, idm});
  if (r.isEmpty()) return std::nullopt;
  return -r.first().value(QStringLiteral("r")).toLongLong();
}

bool poussee(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& iu) {
  return !b.rawQuery(
               QStringLiteral("SELECT 1 FROM main.auto_sync_lignes WHERE tbl = ? AND iu = ? AND idm = ?"),
               {table, iu, idm})
              .isEmpty();
}

std::optional<double> stock(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                            const QString& barcode) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT qte FROM ") + sqlProduits() +
                                QStringLiteral(" AS p WHERE idm = ? AND id_suc = ? AND barcode = ? AND "
                                               "status = '0'"),
                            {idm, idSuc, barcode});
  if (r.isEmpty()) return std::nullopt;
  return r.first().value(QStringLiteral("qte")).toDouble();
}

void copier(ConnexionSqlite& b, const QString& idm, ConnexionSqlite& copie, const QStringList& seules) {
  QHash<QString, TablePoussee> tables;
  QStringList ordre;
  QVariantList args{idm};
  QString choisies;
  if (!seules.isEmpty()) {
    choisies = QStringLiteral(" AND l.tbl IN (") + QStringList(seules.size(), QStringLiteral("?")).join(',') +
               QLatin1Char(')');
    for (const QString& t : seules) args << t;
  }
  for (const QVariantList& c :
       b.rawQueryListes(QStringLiteral("SELECT l.tbl, j.key, MAX(j.type = 'text') FROM auto_sync_lignes l, "
                                       "json_each(l.donnees) j WHERE l.idm = ?") +
                            choisies + QStringLiteral(" GROUP BY l.tbl, j.key"),
                        args)
           .lignes) {
    const QString tbl = c.value(0).toString();
    const QString cle = c.value(1).toString();
    if (!identifiantPousse(tbl) || !colonneCopiee(cle)) continue;
    if (!tables.contains(tbl)) ordre << tbl;
    TablePoussee& t = tables[tbl];
    t.colonnes << cle;
    if (c.value(2).toInt() == 1) t.textes << cle;
  }
  for (const QString& tbl : std::as_const(ordre)) {
    const TablePoussee& t = tables[tbl];
    QStringList declarees{QStringLiteral("idm TEXT"), QStringLiteral("id_suc TEXT")};
    QStringList lues{QStringLiteral("l.idm"), QStringLiteral("COALESCE(l.id_suc, '')")};
    const bool produits = tbl == QLatin1String("produits");
    for (const QString& col : t.colonnes) {
      declarees << QLatin1Char('"') + col + QLatin1Char('"') +
                       (t.textes.contains(col) ? QStringLiteral(" TEXT") : QStringLiteral(" NUMERIC"));
      lues << (produits && col == QLatin1String("qte")
                   ? QStringLiteral("p.qte")
                   : QStringLiteral("json_extract(l.donnees, '$.%1')").arg(col));
    }
    copie.execute(QStringLiteral("CREATE TABLE \"") + tbl + QStringLiteral("\" (") +
                  declarees.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const QString source = produits
                               ? QStringLiteral(" FROM auto_sync_lignes l JOIN ") + sqlProduits() +
                                     QStringLiteral(" p ON p.id = -l.rowid WHERE l.tbl = ? AND l.idm = ?")
                               : QStringLiteral(" FROM auto_sync_lignes l WHERE l.tbl = ? AND l.idm = ?");
    const QString insertion = QStringLiteral("INSERT INTO \"") + tbl + QStringLiteral("\" VALUES (") +
                              QStringList(lues.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                              QLatin1Char(')');
    copie.commencer();
    try {
      for (const QVariantList& ligne :
           b.rawQueryListes(QStringLiteral("SELECT ") + lues.join(QStringLiteral(", ")) + source, {tbl, idm})
               .lignes)
        copie.rawUpdate(insertion, ligne);
      copie.valider();
    } catch (...) {
      copie.annuler();
      throw;
    }
  }
}

QString enLigne(ConnexionSqlite& b, const QString& propre) {
  const TableEnLigne* t = &tableEnLigne(propre);
  const QString vue = nomVue(*t);
  const Rows colonnes = b.rawQuery(
      QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?, 'main') ORDER BY cid"),
      {propre});
  if (colonnes.isEmpty()) throw ErreurMeruva(QStringLiteral("Table absente : ") + propre);
  // Made again when the table has gained a column since.
  const int vues = b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM pragma_table_info(?, 'temp')"), {vue})
                       .value(0)
                       .value(QStringLiteral("n"))
                       .toInt();
  const bool sansId = std::none_of(colonnes.cbegin(), colonnes.cend(), [](const Row& c) {
    return c.value(QStringLiteral("name")).toString() == QLatin1String("id");
  });
  if (vues == colonnes.size() + (sansId ? 1 : 0)) return vue;
  if (vues > 0) b.execute(QStringLiteral("DROP VIEW temp.\"%1\"").arg(vue));
  const QString table = QLatin1String(t->table);
  QStringList membres;
  for (const Row& c : colonnes)
    if (const QString nom = c.value(QStringLiteral("name")).toString();
        nom != QLatin1String("id") && nom != QLatin1String("idm") && nom != QLatin1String("id_suc") &&
        nom != QLatin1String("iu") && !lienDe(table, nom))
      membres << nom;
  const QStringList x = extraites(b, table, membres);
  QStringList propres, poussees;
  bool cle = false;
  // A table keyed by its rowid answers it as the id.
  if (sansId) {
    propres << QStringLiteral("rowid AS id");
    poussees << idEnLigne("l") + QStringLiteral(" AS id");
  }
  for (const Row& c : colonnes) {
    const QString nom = c.value(QStringLiteral("name")).toString();
    if (!identifiantPousse(nom)) continue;
    cle = cle || nom == QLatin1String("iu");
    propres << QLatin1Char('"') + nom + QLatin1Char('"');
    poussees << valeurPoussee(table, nom, c.value(QStringLiteral("type")).toString(),
                              c.value(QStringLiteral("dflt_value")), x) +
                    QStringLiteral(" AS \"") + nom + QLatin1Char('"');
  }
  const QString source = QStringLiteral("main.\"") + propre + QLatin1Char('"');
  // The firm's rows found by its own index where the values are kept apart.
  const QString lignes = lignesDeLExpediteur(table, x);
  b.execute(
      QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS \"%1\" AS SELECT %2 FROM %3 WHERE idm = %4 UNION "
                     "ALL SELECT %5 FROM %8 l.tbl = '%6' "
                     "AND l.idm = %4%7")
          .arg(vue, propres.join(QStringLiteral(", ")), source, kExpediteur,
               poussees.join(QStringLiteral(", ")), table,
               // A row a route took over keeps its id; one the table holds under its key too.
               QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 e WHERE e.%2 = %3)")
                       .arg(source, sansId ? QStringLiteral("rowid") : QStringLiteral("id"), idEnLigne("l")) +
                   (cle ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 e WHERE e.iu = l.iu AND "
                                         "e.idm = l.idm)")
                              .arg(source)
                        : QString()),
               lignes));
  return vue;
}

QString vuePoussees(ConnexionSqlite& b, const QString& table, const QStringList& colonnes,
                    const QString& vue) {
  if (!identifiantPousse(table) || !identifiantPousse(vue))
    throw ErreurMeruva(QStringLiteral("Vue invalide : ") + vue);
  static const QStringList cles{QStringLiteral("id"), QStringLiteral("idm"), QStringLiteral("id_suc"),
                                QStringLiteral("iu")};
  QStringList noms = cles, membres;
  for (const QString& c : colonnes) {
    if (!identifiantPousse(c)) throw ErreurMeruva(QStringLiteral("Colonne invalide : ") + c);
    if (!noms.contains(c)) {
      noms << c;
      membres << c;
    }
  }
  const QStringList x = extraites(b, table, membres);
  QStringList tenues;
  for (const Row& c : b.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?, 'temp')"), {vue}))
    tenues << c.value(QStringLiteral("name")).toString();
  if (tenues == noms) return vue;
  if (!tenues.isEmpty()) b.execute(QStringLiteral("DROP VIEW temp.\"%1\"").arg(vue));
  QStringList lues;
  for (const QString& c : noms) {
    // A status sent as a number still meets the routes' status = '0'.
    const bool nombre = c != QLatin1String("status") && colonnes_schema_essai::colonneNombre(table, c);
    lues << valeurPoussee(table, c, nombre ? QStringLiteral("REAL") : QStringLiteral("TEXT"), {}, x) +
                QStringLiteral(" AS \"") + c + QLatin1Char('"');
  }
  const QString lignes = lignesDeLExpediteur(table, x);
  b.execute(QStringLiteral("CREATE TEMP VIEW \"%1\" AS SELECT %2 FROM %3 l.tbl = '%4' AND l.idm = %5")
                .arg(vue, lues.join(QStringLiteral(", ")), lignes, table, kExpediteur));
  return vue;
}

namespace {
// How a pushed value is written to match the view's, whose first part, the table's own columns, gives
// each column the affinity of its type (a whole number in a real column comes as 2.0). A text stays
// one: a cast would make "2,5" the number 2.
ConnexionSqlite::NombreJson nombreDuType(const QString& type) {
  const QString t = type.toUpper();
  if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("NUM")))
    return ConnexionSqlite::NombreJson::Entier;
  if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
      t.contains(QLatin1String("DOUB")))
    return ConnexionSqlite::NombreJson::Reel;
  return ConnexionSqlite::NombreJson::Tel;
}
}  // namespace

QString selectionEnLigne(ConnexionSqlite& b, const QString& propre, const QStringList& colonnes,
                         const QString& filtre, std::vector<ConnexionSqlite::NombreJson>& nombres) {
  nombres.clear();
  const QString vue = enLigne(b, propre);
  QStringList noms;
  for (const QString& c : colonnes) noms << QLatin1Char('"') + c + QLatin1Char('"');
  const QString lue = QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3 ORDER BY id DESC")
                          .arg(noms.join(QStringLiteral(", ")), vue, filtre);
  const QString table = QLatin1String(tableEnLigne(propre).table);
  const QString valeurs = tableDesValeurs(table);
  QStringList x;
  for (const Row& c : b.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {valeurs}))
    x << c.value(QStringLiteral("name")).toString();
  if (!x.contains(QLatin1String("cle"))) return lue;
  const Rows colonnesPropres = b.rawQuery(
      QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?, 'main') ORDER BY cid"),
      {propre});
  const bool sansId = std::none_of(colonnesPropres.cbegin(), colonnesPropres.cend(), [](const Row& c) {
    return c.value(QStringLiteral("name")).toString() == QLatin1String("id");
  });
  // The table's own rows of the firm, or one that took a pushed row's id, are merged by the view and
  // sorted; without them the pushed rows come in id order from the firm's index.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM main.\"%1\" WHERE idm = %2 OR %3 < 0 LIMIT 1")
                      .arg(propre, kExpediteur, sansId ? QStringLiteral("rowid") : QStringLiteral("id")))
           .isEmpty())
    return lue;
  QHash<QString, ConnexionSqlite::NombreJson> parNom;
  QStringList lues{QStringLiteral("x.rid AS \"rang en ligne\"")};
  if (sansId) lues << valeurPoussee(table, QStringLiteral("id"), {}, {}, {}, true) + QStringLiteral(" AS id");
  for (const Row& c : colonnesPropres) {
    const QString nom = c.value(QStringLiteral("name")).toString();
    if (!identifiantPousse(nom)) continue;
    const bool cle = nom == QLatin1String("id") || nom == QLatin1String("idm") ||
                     nom == QLatin1String("id_suc") || nom == QLatin1String("iu");
    // A link or a member the store lacks is read from the row itself, which the view does.
    if (!cle && (lienDe(table, nom) || propreAuxValeurs(nom) || !x.contains(nom))) return lue;
    const QString type = c.value(QStringLiteral("type")).toString();
    const QString v = valeurPoussee(table, nom, type, c.value(QStringLiteral("dflt_value")), x, true);
    lues << v + QStringLiteral(" AS \"") + nom + QLatin1Char('"');
    if (!cle) parNom.insert(nom, nombreDuType(type));
  }
  for (const QString& c : colonnes) nombres.push_back(parNom.value(c, ConnexionSqlite::NombreJson::Tel));
  // One table read in its index's order: SQLite figures only the columns named and sorts nothing.
  return QStringLiteral(
             "SELECT %1 FROM (SELECT %2 FROM main.\"%3\" x WHERE x.firme = %4) WHERE %5 ORDER BY \"rang en "
             "ligne\" DESC")
      .arg(noms.join(QStringLiteral(", ")), lues.join(QStringLiteral(", ")), valeurs, kExpediteur, filtre);
}

DevantLesTables::DevantLesTables(ConnexionSqlite& b, const QStringList& propres) : _b(b) {
  for (const QString& propre : propres) {
    const QString vue = enLigne(b, propre);
    b.execute(QStringLiteral("CREATE TEMP VIEW \"%1\" AS SELECT * FROM \"%2\"").arg(propre, vue));
    _noms << propre;
  }
}

DevantLesTables::~DevantLesTables() {
  for (const QString& nom : std::as_const(_noms)) {
    try {
      _b.execute(QStringLiteral("DROP VIEW IF EXISTS temp.\"%1\"").arg(nom));
    } catch (...) {
    }
  }
}

TablesDuPoste::TablesDuPoste(ConnexionSqlite& b, const QList<std::pair<QString, QStringList>>& tables)
    : _b(b) {
  try {
    for (const auto& [table, colonnes] : tables) {
      if (table != QLatin1String("produits")) {
        vuePoussees(b, table, colonnes, table);
        _noms << table;
        continue;
      }
      static const QStringList figurees{"id",          "idm",    "id_suc",       "produit", "barcode",
                                        "qte",         "pa",     "pv",           "nature",  "status",
                                        "stoc_risque", "devise", "qte_par_gros", "iu"};
      QStringList lues,
          noms{QStringLiteral("id"), QStringLiteral("idm"), QStringLiteral("id_suc"), QStringLiteral("iu")};
      for (const QString& c : colonnes)
        if (!noms.contains(c)) noms << c;
      for (const QString& c : std::as_const(noms)) {
        if (!identifiantPousse(c)) throw ErreurMeruva(QStringLiteral("Colonne invalide : ") + c);
        lues << (figurees.contains(c)
                     ? QStringLiteral("p.\"%1\"").arg(c)
                     : QStringLiteral("json_extract(l.donnees, '$.\"%1\"') AS \"%1\"").arg(c));
      }
      b.execute(QStringLiteral("DROP VIEW IF EXISTS temp.produits"));
      b.execute(
          QStringLiteral("CREATE TEMP VIEW produits AS SELECT %1 FROM %2 p JOIN main.auto_sync_lignes l ON "
                         "l.rowid = -p.id WHERE p.idm = %3")
              .arg(lues.join(QStringLiteral(", ")), sqlProduits(), kExpediteur));
      _noms << table;
    }
  } catch (...) {
    retirer();
    throw;
  }
}

TablesDuPoste::~TablesDuPoste() { retirer(); }

void TablesDuPoste::retirer() {
  for (const QString& nom : std::as_const(_noms)) {
    try {
      _b.execute(QStringLiteral("DROP VIEW IF EXISTS temp.\"%1\"").arg(nom));
    } catch (...) {
    }
  }
  _noms.clear();
}

namespace {
// "col" = ? for each of `valeurs`, their values appended to `args`.
QString ensembles(const QVariantMap& valeurs, QVariantList& args) {
  QStringList champs;
  for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) {
    if (!identifiantPousse(it.key())) throw ErreurMeruva(QStringLiteral("Colonne invalide : ") + it.key());
    champs << QLatin1Char('"') + it.key() + QStringLiteral("\" = ?");
    args << it.value();
  }
  return champs.join(QStringLiteral(", "));
}

}  // namespace

QJsonValue valeurPousseeDe(const QString& table, const QString& colonne, const QVariant& v) {
  bool nombre = false;
  const double d = v.toString().trimmed().toDouble(&nombre);
  return nombre && std::isfinite(d) && colonnes_schema_essai::colonneNombre(table, colonne)
             ? QJsonValue(d)
             : QJsonValue::fromVariant(v);
}

int changerEnLigne(ConnexionSqlite& b, const QString& propre, const QString& filtre, const QVariantList& args,
                   const QVariantMap& valeurs) {
  const QString vue = enLigne(b, propre);
  const bool sansId =
      b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info(?, 'main') WHERE name = 'id'"), {propre})
          .isEmpty();
  QVariantList propres;
  const QString champs = ensembles(valeurs, propres);
  const QString choisies = QStringLiteral("SELECT id FROM \"%1\" WHERE (%2)").arg(vue, filtre);
  int n =
      b.rawUpdate(QStringLiteral("UPDATE main.\"%1\" SET %2 WHERE %3 IN (%4 AND id >= 0)")
                      .arg(propre, champs, sansId ? QStringLiteral("rowid") : QStringLiteral("id"), choisies),
                  propres + args);
  for (const Row& v : b.rawQuery(choisies + QStringLiteral(" AND id < 0"), args))
    n += changerPoussee(b, v.value(QStringLiteral("id")).toLongLong() + kDecalageEnLigne, valeurs) ? 1 : 0;
  return n;
}

int changerParId(ConnexionSqlite& b, const QString& propre, const QString& id, const QVariantMap& valeurs) {
  bool ok = false;
  const qint64 n = id.trimmed().toLongLong(&ok);
  if (!ok) return 0;
  // A row belongs to a firm: a request that names none changes none.
  const bool firme =
      !b.rawQuery(QStringLiteral("SELECT idm FROM temp.expediteur_essai WHERE idm IS NOT NULL")).isEmpty();
  return firme ? changerEnLigne(b, propre, QStringLiteral("id = ?"), {n}, valeurs) : 0;
}

bool changerPoussee(ConnexionSqlite& b, qint64 rang, const QVariantMap& valeurs) {
  const Rows l = b.rawQuery(
      QStringLiteral("SELECT tbl, iu, idm, id_suc, lid, donnees FROM main.auto_sync_lignes WHERE rowid = ?"),
      {rang});
  if (l.isEmpty()) return false;
  const Row& p = l.first();
  const QString table = p.value(QStringLiteral("tbl")).toString();
  QJsonObject o = QJsonDocument::fromJson(p.value(QStringLiteral("donnees")).toString().toUtf8()).object();
  for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it)
    o.insert(it.key(), valeurPousseeDe(table, it.key(), it.value()));
  // The device's local id stays, which its own later pushes name.
  auto_sync_essai::garderOuRefuser(
      b, table, p.value(QStringLiteral("iu")).toString(), p.value(QStringLiteral("idm")).toString(),
      p.value(QStringLiteral("id_suc")).toString(), p.value(QStringLiteral("lid")), o);
  return true;
}

EcrituresDuPoste::EcrituresDuPoste(ConnexionSqlite& b, const QStringList& propres)
    : _b(b), _propres(propres) {
  _b.execute(
      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ecrites_poste_essai (tbl TEXT, r INTEGER, "
                     "PRIMARY KEY (tbl, r))"));
  _b.execute(QStringLiteral("DELETE FROM temp.ecrites_poste_essai"));
  _b.execute(
      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS copiees_poste_essai (tbl TEXT, r INTEGER, "
                     "PRIMARY KEY (tbl, r))"));
  _b.execute(QStringLiteral("DELETE FROM temp.copiees_poste_essai"));
  for (const QString& propre : std::as_const(_propres)) {
    const QString vue = enLigne(_b, propre);
    // Where etat is the sync mark, each copy takes the table's default; elsewhere it is the row's own.
    const bool marqueEtat =
        registreSync::etatColDe(QLatin1String(tableEnLigne(propre).table)).value_or(QString()) ==
        QLatin1String("etat");
    QStringList colonnes;
    bool id = false;
    for (const Row& c :
         _b.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {propre}))
      if (const QString nom = c.value(QStringLiteral("name")).toString();
          identifiantPousse(nom) && (nom != QLatin1String("etat") || !marqueEtat)) {
        colonnes << QLatin1Char('"') + nom + QLatin1Char('"');
        id = id || nom == QLatin1String("id");
      }
    // A pushed row keeps its online id as its rowid (a table without an id too), by which publier()
    // takes the copies away again, and only them: a row of the table's own stays. The view already
    // leaves out a pushed row that one of them holds under its key.
    const QString aCopier = QStringLiteral("FROM \"%1\" v WHERE v.id < 0").arg(vue);
    _b.rawUpdate(QStringLiteral("INSERT INTO temp.copiees_poste_essai SELECT ?, v.id ") + aCopier, {propre});
    _b.rawUpdate(QStringLiteral("INSERT INTO main.\"%1\" (%2%3) SELECT %4%3 ")
                     .arg(propre, id ? QString() : QStringLiteral("rowid, "),
                          colonnes.join(QStringLiteral(", ")), id ? QString() : QStringLiteral("v.id, ")) +
                 aCopier);
    for (const char* quand : {"INSERT", "UPDATE"})
      _b.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"ecrite_%1_%2\" AFTER %2 ON main.\"%1\" "
                                "BEGIN INSERT OR IGNORE INTO ecrites_poste_essai VALUES ('%1', "
                                "NEW.rowid); END")
                     .arg(propre, QLatin1String(quand)));
  }
}

EcrituresDuPoste::~EcrituresDuPoste() {
  try {
    oublier();
  } catch (...) {
  }
}

void EcrituresDuPoste::oublier() {
  for (const QString& propre : std::as_const(_propres))
    for (const char* quand : {"INSERT", "UPDATE"})
      _b.execute(
          QStringLiteral("DROP TRIGGER IF EXISTS temp.\"ecrite_%1_%2\"").arg(propre, QLatin1String(quand)));
}

namespace {
QJsonObject ligneDeposee(ConnexionSqlite& b, const QString& propre, const QString& idm,
                         const QVariantMap& valeurs);
}  // namespace

void EcrituresDuPoste::publier(const QString& idm) {
  oublier();
  struct Publiee {
    QString propre;
    Row ligne;
  };
  QList<Publiee> publiees;
  for (const QString& propre : std::as_const(_propres)) {
    const Rows ecrites = _b.rawQuery(
        QStringLiteral("SELECT rowid AS _rang_poste, * FROM main.\"%1\" WHERE rowid IN (SELECT r FROM "
                       "temp.ecrites_poste_essai WHERE tbl = ?) AND idm = ?")
            .arg(propre),
        {propre, idm});
    for (Row ligne : ecrites) {
      const QVariant rang = ligne.take(QStringLiteral("_rang_poste"));
      // A row of the table's own without a key of its own ("", "no"...) stays where it is: no device
      // could hold it.
      if (!auto_sync_essai::refusCle(ligne.value(QStringLiteral("iu")).toString()).isEmpty()) {
        _b.rawUpdate(QStringLiteral("DELETE FROM temp.ecrites_poste_essai WHERE tbl = ? AND r = ?"),
                     {propre, rang});
        continue;
      }
      // The sync mark, where a table keeps it in etat ("no" to send): each device sets its own on arrival.
      if (const QString etat = ligne.value(QStringLiteral("etat")).toString();
          etat == QLatin1String("no") || etat == QLatin1String("oui"))
        ligne.remove(QStringLiteral("etat"));
      publiees.append({propre, ligne});
    }
  }
  // Every row judged before the first lands: the write's draws against what the firm held before it
  // (a payment's own cancelled gains do not shrink what it may spend), as a device's grant is asked.
  for (const Publiee& p : std::as_const(publiees)) {
    const QString table = QLatin1String(tableEnLigne(p.propre).table);
    if (!registreSync::contient(table)) continue;
    QJsonObject o = ligneDeposee(_b, p.propre, idm, p.ligne);
    o.insert(QStringLiteral("idm"), idm);
    if (!o.contains(QLatin1String("id_suc")))
      o.insert(QStringLiteral("id_suc"), p.ligne.value(QStringLiteral("id_suc")).toString());
    auto_sync_essai::juger(_b, table, p.ligne.value(QStringLiteral("iu")).toString(), idm, o);
  }
  for (const Publiee& p : std::as_const(publiees))
    deposerLigne(_b, p.propre, idm, p.ligne.value(QStringLiteral("id_suc")).toString(), p.ligne);
  for (const QString& propre : std::as_const(_propres)) {
    _b.rawUpdate(QStringLiteral("DELETE FROM main.\"%1\" WHERE idm = ?1 AND rowid IN (SELECT r FROM "
                                "temp.ecrites_poste_essai WHERE tbl = ?2 UNION SELECT r FROM "
                                "temp.copiees_poste_essai WHERE tbl = ?2)")
                     .arg(propre),
                 {idm, propre});
  }
  _b.execute(QStringLiteral("DELETE FROM temp.ecrites_poste_essai"));
  _b.execute(QStringLiteral("DELETE FROM temp.copiees_poste_essai"));
}

namespace {
// A pushed row (auto_sync_lignes l) as the store keeps one: its links mapped, its firm and branch in it.
const QString& sqlDonneesDepot() {
  static const QString donnees = [] {
    QString cas;
    for (const LienEnLigne& k : kLiens)
      cas += QStringLiteral(" WHEN '%1' THEN json_set(l.donnees, '$.%2', %3)")
                 .arg(QLatin1String(k.table), QLatin1String(k.champ), sqlLien(k));
    return QStringLiteral(
               "json_insert(CASE l.tbl%1 ELSE l.donnees END, '$.idm', l.idm, '$.id_suc', "
               "COALESCE(l.id_suc, ''))")
        .arg(cas);
  }();
  return donnees;
}

// The store's columns of the sender's pushed rows that meet `filtre` (on auto_sync_lignes l).
QString sqlPousseesDepot(const QString& filtre) {
  return QStringLiteral(
             "SELECT l.rowid + %4 AS id, l.tbl AS tbl, l.idm AS idm, COALESCE(l.id_suc, '') AS id_suc, "
             "substr(COALESCE(json_extract(l.donnees, '$.date_operation'), json_extract(l.donnees, "
             "'$.date_presence'), ''), 1, 10) AS jour, %1 AS donnees FROM main.auto_sync_lignes l WHERE "
             "l.idm = %2 AND %3")
      .arg(sqlDonneesDepot(), kExpediteur, filtre)
      .arg(kIdPoussee);
}
}  // namespace

QString sqlDepot() {
  return QStringLiteral(
             "(SELECT id, tbl, idm, id_suc, jour, donnees FROM main.import_branche_lignes WHERE idm = %1 "
             "UNION ALL "
             "%2)")
      .arg(kExpediteur, sqlPousseesDepot(QStringLiteral(
                            "NOT EXISTS (SELECT 1 FROM main.import_branche_lignes i WHERE i.tbl = l.tbl AND "
                            "json_extract(i.donnees, '$.iu') = l.iu AND i.idm = l.idm)")));
}

qint64 deposer(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
               const QJsonObject& ligne) {
  QJsonObject o = ligne;
  o.insert(QStringLiteral("idm"), idm);
  if (!o.contains(QLatin1String("id_suc"))) o.insert(QStringLiteral("id_suc"), idSuc);
  // What no device holds (a deposit's record, the online sales list) has only this store.
  if (!registreSync::contient(table))
    return b.rawInsert(QStringLiteral("INSERT INTO main.import_branche_lignes (tbl, idm, id_suc, jour, "
                                      "donnees) VALUES (?, ?, ?, ?, ?)"),
                       {table, idm, idSuc, serveur::texte(o.value(QLatin1String("date_operation"))).left(10),
                        QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))});
  const QString iu = serveur::texte(o.value(QLatin1String("iu")));
  if (const QString refus = auto_sync_essai::refusCle(iu); !refus.isEmpty()) throw ErreurMeruva(refus);
  // A row a device pushed keeps the local id its own later pushes and its rows' links name.
  const QVariant lid =
      b.rawQuery(QStringLiteral("SELECT lid FROM main.auto_sync_lignes WHERE tbl = ? AND iu = ? AND idm = ?"),
                 {table, iu, idm})
          .value(0)
          .value(QStringLiteral("lid"));
  auto_sync_essai::garderOuRefuser(b, table, iu, idm, idSuc, lid, o);
  return kIdPoussee +
         b.rawQuery(QStringLiteral("SELECT rowid AS r FROM main.auto_sync_lignes WHERE tbl = ? AND iu = ?"),
                    {table, iu})
             .value(0)
             .value(QStringLiteral("r"))
             .toLongLong();
}

namespace {
// The row of `propre` as deposerLigne() puts it in, a pushed row of the device table.
QJsonObject ligneDeposee(ConnexionSqlite& b, const QString& propre, const QString& idm,
                         const QVariantMap& valeurs) {
  const QString table = QLatin1String(tableEnLigne(propre).table);
  QJsonObject o;
  // A moment the row does not give is the one of its writing, as a device's insert sets it: left out, the
  // online reads would give each time the moment of the read.
  for (const Row& c : b.rawQuery(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?, 'main') "
                                                "WHERE dflt_value LIKE '%CURRENT%'"),
                                 {propre}))
    if (const QString nom = c.value(QStringLiteral("name")).toString();
        identifiantPousse(nom) && valeurs.value(nom).isNull())
      o.insert(nom, b.rawQuery(QStringLiteral("SELECT ") + c.value(QStringLiteral("dflt_value")).toString() +
                               QStringLiteral(" AS v"))
                        .value(0)
                        .value(QStringLiteral("v"))
                        .toString());
  for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) {
    if (!identifiantPousse(it.key()) || it.key() == QLatin1String("id")) continue;
    bool nombre = false;
    const double d = it.value().toString().trimmed().toDouble(&nombre);
    // A link holds the online id of a pushed parent: the row keeps the parent's local id, as the device
    // that pushed the parent names it, where it has one.
    if (const LienEnLigne* lien = lienDe(table, it.key());
        lien && qstrcmp(lien->champ, lien->colonne) == 0 && nombre && d < 0) {
      const QVariant lid =
          b.rawQuery(QStringLiteral("SELECT lid FROM main.auto_sync_lignes WHERE rowid = ? AND tbl = ? AND "
                                    "idm = ? AND lid IS NOT NULL"),
                     {qint64(d) + kDecalageEnLigne, QLatin1String(lien->parent), idm})
              .value(0)
              .value(QStringLiteral("lid"));
      if (lid.isValid()) {
        o.insert(it.key(), QJsonValue::fromVariant(lid));
        continue;
      }
    }
    o.insert(it.key(), valeurPousseeDe(table, it.key(), it.value()));
  }
  return o;
}
}  // namespace

void deposerLigne(ConnexionSqlite& b, const QString& propre, const QString& idm, const QString& idSuc,
                  const QVariantMap& valeurs) {
  deposer(b, QLatin1String(tableEnLigne(propre).table), idm, idSuc, ligneDeposee(b, propre, idm, valeurs));
}

QString cleOuTiree(const QString& iu, const QString& prefixe) {
  return cleLigne::reelle(iu) ? iu : newIu(prefixe);
}

std::optional<qint64> idEnLigneDe(ConnexionSqlite& b, const QString& propre, const QString& idm,
                                  const QString& iu) {
  const Rows r = b.rawQuery(
      QStringLiteral("SELECT rowid AS r FROM main.auto_sync_lignes WHERE tbl = ? AND iu = ? AND idm = ?"),
      {QLatin1String(tableEnLigne(propre).table), iu, idm});
  if (r.isEmpty()) return std::nullopt;
  return r.first().value(QStringLiteral("r")).toLongLong() - kDecalageEnLigne;
}

void changer(ConnexionSqlite& b, qint64 id, const QJsonObject& ligne) {
  if (id > kIdPoussee) {
    const Rows r = b.rawQuery(
        QStringLiteral("SELECT tbl, iu, idm, id_suc, lid FROM main.auto_sync_lignes WHERE rowid = ?"),
        {id - kIdPoussee});
    if (r.isEmpty()) throw ErreurMeruva(QStringLiteral("Ligne introuvable"));
    const Row& l = r.first();
    // The device's local id stays, which its own later pushes and the links of its rows name.
    auto_sync_essai::garderOuRefuser(
        b, l.value(QStringLiteral("tbl")).toString(), l.value(QStringLiteral("iu")).toString(),
        l.value(QStringLiteral("idm")).toString(), l.value(QStringLiteral("id_suc")).toString(),
        l.value(QStringLiteral("lid")), ligne);
    return;
  }
  // A row an import left in the store (no device pushed it) is changed where it is.
  b.rawUpdate(QStringLiteral("UPDATE main.import_branche_lignes SET donnees = ? WHERE id = ?"),
              {QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact)), id});
}

namespace {
// Whether a sector's table keeps its rows' keys, its look-up by key made once per file: most pushed rows
// have no copy there, so the key is looked up first and an update built only for a row that has one.
bool cleIndexee(ConnexionSqlite& b, const QString& propre) {
  static QMutex verrou;
  static QSet<QString> indexees;
  const QMutexLocker v(&verrou);
  const QString cle = b.chemin() + QLatin1Char('|') + propre;
  if (indexees.contains(cle)) return true;
  if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info(?, 'main') WHERE name = 'iu'"), {propre})
          .isEmpty())
    return false;
  b.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_suivi_%1\" ON \"%1\" (iu, idm)").arg(propre));
  indexees.insert(cle);
  return true;
}
}  // namespace

bool copiesDe(ConnexionSqlite& b, const QString& table, const QString& idm) {
  if (!b.rawQuery(
            QStringLiteral("SELECT 1 FROM main.import_branche_lignes WHERE tbl = ? AND idm = ? LIMIT 1"),
            {table, idm})
           .isEmpty())
    return true;
  for (const TableEnLigne& t : kEnLigne) {
    if (table != QLatin1String(t.table)) continue;
    const QString propre = QString::fromLatin1(t.propre);
    if (cleIndexee(b, propre) &&
        !b.rawQuery(QStringLiteral("SELECT 1 FROM main.\"%1\" WHERE idm = ? LIMIT 1").arg(propre), {idm})
             .isEmpty())
      return true;
  }
  return false;
}

void suivre(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& iu) {
  if (iu.isEmpty()) return;
  // The JSON store: the pushed members over its own (a member pushed as null leaves it), its id kept.
  const Rows depot = b.rawQuery(QStringLiteral("SELECT id FROM main.import_branche_lignes WHERE tbl = ? AND "
                                               "json_extract(donnees, '$.iu') = ? AND idm = ?"),
                                {table, iu, idm});
  if (!depot.isEmpty()) {
    const Rows poussee =
        b.rawQuery(QStringLiteral("SELECT json_remove(%1, '$.id', '$._lid', '$._base') AS donnees FROM "
                                  "main.auto_sync_lignes l WHERE l.tbl = ? AND l.iu = ? AND l.idm = ?")
                       .arg(sqlDonneesDepot()),
                   {table, iu, idm});
    if (!poussee.isEmpty())
      for (const Row& d : depot)
        b.rawUpdate(QStringLiteral("UPDATE main.import_branche_lignes SET donnees = json_patch(donnees, ?) "
                                   "WHERE id = ?"),
                    {poussee.first().value(QStringLiteral("donnees")), d.value(QStringLiteral("id"))});
  }
  // A sector's own table: each column the device sent, but the keys and the links to other rows,
  // which hold the route's ids.
  for (const TableEnLigne& t : kEnLigne) {
    if (table != QLatin1String(t.table)) continue;
    const QString propre = QString::fromLatin1(t.propre);
    if (!cleIndexee(b, propre)) continue;
    if (b.rawQuery(QStringLiteral("SELECT 1 FROM main.\"%1\" WHERE iu = ? AND idm = ? LIMIT 1").arg(propre),
                   {iu, idm})
            .isEmpty())
      continue;
    QStringList champs;
    bool cle = false;
    for (const Row& c : b.rawQuery(
             QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?, 'main') ORDER BY cid"),
             {propre})) {
      const QString nom = c.value(QStringLiteral("name")).toString();
      cle = cle || nom == QLatin1String("iu");
      if (!identifiantPousse(nom) || nom == QLatin1String("id") || nom == QLatin1String("idm") ||
          nom == QLatin1String("id_suc") || nom == QLatin1String("iu") || lienDe(table, nom))
        continue;
      champs << QStringLiteral(
                    "\"%1\" = CASE WHEN json_type(l.donnees, '$.\"%1\"') IS NULL THEN e.\"%1\" "
                    "ELSE %2 END")
                    .arg(nom, valeurPoussee(table, nom, c.value(QStringLiteral("type")).toString(),
                                            c.value(QStringLiteral("dflt_value"))));
    }
    if (!cle || champs.isEmpty()) continue;
    b.rawUpdate(QStringLiteral("UPDATE main.\"%1\" AS e SET %2 FROM main.auto_sync_lignes l WHERE l.tbl = ? "
                               "AND l.iu = ? AND l.idm = ? AND e.iu = l.iu AND e.idm = l.idm")
                    .arg(propre, champs.join(QStringLiteral(", "))),
                {table, iu, idm});
  }
}
}  // namespace lignes_poussees_essai

namespace lignes_poussees_essai {
bool existe(ConnexionSqlite& b, const QString& propre, const QString& iu) {
  return !iu.isEmpty() &&
         !b.rawQuery(QStringLiteral("SELECT 1 FROM \"%1\" WHERE iu = ? LIMIT 1").arg(enLigne(b, propre)),
                     {iu})
              .isEmpty();
}

void enregistrer(ConnexionSqlite& b, const QString& propre, const QString& idm, const QString& idSuc,
                 const QVariantMap& valeurs) {
  const QString iu = valeurs.value(QStringLiteral("iu")).toString();
  if (iu.isEmpty()) throw ErreurMeruva(QStringLiteral("Ligne sans clé : ") + propre);
  // The whole row a device pushed under that key, then what the route reads of it: the route knows only
  // some of the device's columns, and the stored row is replaced whole.
  QVariantMap ligne = QJsonDocument::fromJson(
                          b.rawQuery(QStringLiteral("SELECT donnees FROM main.auto_sync_lignes WHERE tbl = ? "
                                                    "AND iu = ? AND idm = ?"),
                                     {QLatin1String(tableEnLigne(propre).table), iu, idm})
                              .value(0)
                              .value(QStringLiteral("donnees"))
                              .toString()
                              .toUtf8())
                          .object()
                          .toVariantMap();
  const QVariantMap lue =
      b.rawQuery(QStringLiteral("SELECT * FROM \"%1\" WHERE iu = ? ORDER BY id DESC LIMIT 1")
                     .arg(enLigne(b, propre)),
                 {iu})
          .value(0);
  for (auto it = lue.cbegin(); it != lue.cend(); ++it) ligne.insert(it.key(), it.value());
  ligne.remove(QStringLiteral("id"));
  for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) ligne.insert(it.key(), it.value());
  // The sync mark is each device's own, set on arrival.
  if (const QString etat = ligne.value(QStringLiteral("etat")).toString();
      etat == QLatin1String("no") || etat == QLatin1String("oui"))
    ligne.remove(QStringLiteral("etat"));
  // An older copy of the key would hide the pushed row from the online reads.
  b.rawUpdate(QStringLiteral("DELETE FROM main.\"%1\" WHERE iu = ? AND idm = ?").arg(propre), {iu, idm});
  // A row that names no branch stays in the one its device pushed it under.
  QString branche = idSuc;
  if (branche.isEmpty())
    branche =
        b.rawQuery(QStringLiteral("SELECT COALESCE(id_suc, '') AS s FROM main.auto_sync_lignes WHERE tbl = "
                                  "? AND iu = ? AND idm = ?"),
                   {QLatin1String(tableEnLigne(propre).table), iu, idm})
            .value(0)
            .value(QStringLiteral("s"), ligne.value(QStringLiteral("id_suc")))
            .toString();
  deposerLigne(b, propre, idm, branche, ligne);
}

ReponseHttp publieeSiSucces(ConnexionSqlite& b, const QStringList& propres, const QString& idm,
                            const std::function<ReponseHttp()>& ecrire) {
  struct Refus {};
  std::optional<ReponseHttp> reponse;
  try {
    dansTransaction(b, [&] {
      EcrituresDuPoste ecritures(b, propres);
      reponse = ecrire();
      if (!serveur::status(QJsonDocument::fromJson(reponse->corps).object())) throw Refus{};
      ecritures.publier(idm);
    });
  } catch (const Refus&) {
  }
  return *reponse;
}
}  // namespace lignes_poussees_essai

namespace lignes_poussees_essai {
// A whole-table send by hand makes each row a pushed row of the device table where the firm holds
// none under its key. A row held already stays as it is: the push carries each change, and a table
// sent whole may carry an older copy of a row another device has changed since. A row of another firm
// or branch, or without a key of its own (a key drawn here would be drawn again at each send), is
// turned down; sent again, the same table changes nothing.
QJsonArray recevoirTableEntiere(ConnexionSqlite& b, const QString& table, const QString& idm,
                                const QString& idSuc, const QJsonArray& lignes) {
  if (!registreSync::contient(table))
    throw ErreurMeruva(QStringLiteral("Table sans lignes poussées : ") + table);
  QJsonArray rejetees;
  dansTransaction(b, [&] {
    const bool copies = !idm.isEmpty() && copiesDe(b, table, idm);
    for (qsizetype i = 0; i < lignes.size(); ++i) {
      QJsonObject ligne = lignes.at(i).toObject();
      const QString iu = serveur::texte(ligne.value(QLatin1String("iu")));
      const QJsonValue lid = ligne.value(QLatin1String("id"));
      // Some senders find a turned-down row by its place in what they sent, not by its keys.
      const auto rejeter = [&](const QString& raison) {
        rejetees.append(QJsonObject{{QStringLiteral("index"), int(i)},
                                    {QStringLiteral("_lid"), lid.isUndefined() ? QJsonValue() : lid},
                                    {QStringLiteral("iu"), iu},
                                    {QStringLiteral("reason"), raison}});
      };
      const QString firme = serveur::texte(ligne.value(QLatin1String("idm")));
      QString branche = serveur::texte(ligne.value(QLatin1String("id_suc")));
      if (branche.isEmpty()) branche = idSuc;
      QString refus = idm.isEmpty() ? QStringLiteral("Compte introuvable") : auto_sync_essai::refusCle(iu);
      if (refus.isEmpty() && !firme.isEmpty() && firme != idm) refus = auto_sync_essai::kAutreEntreprise;
      if (refus.isEmpty() && garde_entreprise_essai::brancheDUneAutreFirme(b, idm, branche))
        refus = QStringLiteral("Ligne d'une autre succursale");
      if (refus.isEmpty()) refus = controleEnvoisEssai::refus(table, ligne, QStringLiteral("_lid"));
      if (!refus.isEmpty()) {
        rejeter(refus);
        continue;
      }
      const Rows tenue = b.rawQuery(
          QStringLiteral("SELECT idm FROM main.auto_sync_lignes WHERE tbl = ? AND iu = ?"), {table, iu});
      if (!tenue.isEmpty()) {
        if (tenue.first().value(QStringLiteral("idm")).toString() != idm)
          rejeter(auto_sync_essai::kAutreEntreprise);
        continue;
      }
      ligne.insert(QStringLiteral("idm"), idm);
      ligne.insert(QStringLiteral("id_suc"), branche);
      if (lid.isDouble()) ligne.insert(QStringLiteral("_lid"), lid);
      try {
        auto_sync_essai::garderOuRefuser(b, table, iu, idm, branche,
                                         lid.isDouble() ? lid.toVariant() : QVariant(), ligne);
        if (copies) suivre(b, table, idm, iu);
      } catch (const auto_sync_essai::RefusJuge& e) {
        rejeter(e.message());
      }
    }
  });
  return rejetees;
}

QString refusDeLEnvoi(const QJsonArray& rejetees, qsizetype envoyees) {
  if (envoyees == 0 || rejetees.size() < envoyees) return {};
  return rejetees.first().toObject().value(QLatin1String("reason")).toString();
}

QJsonArray lignesDeLaSuccursale(ConnexionSqlite& b, const QString& table, const QString& idm,
                                const QString& idSuc) {
  QJsonArray a;
  for (const Row& l :
       b.rawQuery(QStringLiteral(
                      "SELECT json_remove(json_set(donnees, '$.idm', idm, '$.id_suc', COALESCE(id_suc, '')), "
                      "'$._lid', '$._base') AS donnees FROM main.auto_sync_lignes WHERE tbl = ? AND "
                      "idm = ? AND COALESCE(id_suc, '') = ? ORDER BY rowid"),
                  {table, idm, idSuc}))
    a.append(QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object());
  return a;
}
}  // namespace lignes_poussees_essai
