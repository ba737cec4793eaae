#include "core/migration_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <algorithm>

#include "core/colonnes_tables.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/journal.h"
#include "core/lecteur_nombre.h"
#include "core/migration.h"
#include "core/preferences_store.h"
#include "core/preparation_envoi.h"
#include "core/schema/etape_schema.h"
#include "core/schema/etapes.h"
#include "core/schema/schema_base.h"
#include "core/tables_ordinaires.h"

namespace {
QMutex fabriqueMutex;
std::function<MigrationService::ListeEtapes()> fabriqueEtapes;

struct TableALaDemande {
  const char* nom;
  const char* definition;
};

// clang-format off
const TableALaDemande kTablesALaDemande[] = {
  {"travailleurs", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, civilite TEXT, date_naissance TEXT, "
   "etat_civil TEXT, fonction TEXT, telephone TEXT, email TEXT, adresse TEXT, salaire REAL, date_entree TEXT, "
   "iu TEXT, prime REAL, devise TEXT, photo TEXT DEFAULT 'no', idm TEXT, status TEXT, etat TEXT, id_suc TEXT)"},
  {"presences_travailleur", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_travailleur TEXT, nom_travailleur TEXT, "
   "telephone TEXT, date_presence TEXT, jour_semaine TEXT, heure_arrivee TEXT, heure_arrivee_reelle TEXT, "
   "heure_retour TEXT, heure_debut_prevue TEXT, heure_fin_prevue TEXT, minutes_tolere INTEGER NOT NULL DEFAULT 0, "
   "statut_arrivee TEXT, minutes_ecart_arrivee INTEGER NOT NULL DEFAULT 0, statut_depart TEXT, "
   "minutes_ecart_depart INTEGER NOT NULL DEFAULT 0, source TEXT NOT NULL DEFAULT 'manuel', "
   "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', "
   "iu TEXT NOT NULL DEFAULT 'inconnu', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
   "date_creation TEXT)"},
  {"sorties_travailleur", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_travailleur TEXT, nom_travailleur TEXT, "
   "telephone TEXT, date_sortie TEXT, motif TEXT, heure_sortie TEXT, heure_retour TEXT, "
   "source TEXT NOT NULL DEFAULT 'manuel', statut TEXT NOT NULL DEFAULT 'sortie', idm TEXT NOT NULL DEFAULT '0', "
   "id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', "
   "etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)"},
  {"horaires_service", "(id INTEGER PRIMARY KEY AUTOINCREMENT, jour TEXT, heure_debut TEXT, heure_fin TEXT, "
   "actif TEXT NOT NULL DEFAULT 'oui', minutes_tolere INTEGER NOT NULL DEFAULT 0, idm TEXT NOT NULL DEFAULT '0', "
   "id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', "
   "etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)"},
  {"abonnes_service", "(id INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, nom TEXT, telephone TEXT, adresse TEXT, "
   "nombre_prestation REAL NOT NULL DEFAULT 0.00, cout_unit_prestation REAL NOT NULL DEFAULT 0.00, devise TEXT, "
   "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', "
   "iu TEXT NOT NULL DEFAULT 'inconnu', date_creation TEXT NOT NULL DEFAULT 'inconnu', "
   "status_sync TEXT NOT NULL DEFAULT 'no', password TEXT, email TEXT, etat TEXT NOT NULL DEFAULT 'no', "
   "id_enligne INTEGER NOT NULL DEFAULT 0, zone TEXT NOT NULL DEFAULT '', photo TEXT DEFAULT '', "
   "photo_url TEXT DEFAULT '')"},
  {"prestation_abonnes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_client TEXT, nom_client TEXT, "
   "date_operation TEXT, heure_operation TEXT, montant REAL NOT NULL DEFAULT 0.00, devise TEXT, observation TEXT, "
   "email_user TEXT, nom_user TEXT, idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
   "status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', status_sync TEXT NOT NULL DEFAULT 'no', "
   "status_paie TEXT NOT NULL DEFAULT 'pending', etat TEXT NOT NULL DEFAULT 'no', "
   "id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT, iu_vente TEXT DEFAULT '', montant_reduit REAL DEFAULT 0)"},
  {"zones_abonnes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT NOT NULL DEFAULT '0', "
   "id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', "
   "status_sync TEXT NOT NULL DEFAULT 'no', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
   "date_creation TEXT)"},
};

const char* const kColonnesALaDemande[][4] = {
  {"abonnes_service", "zone", "TEXT", " NOT NULL DEFAULT ''"},
  {"abonnes_service", "photo", "TEXT", " DEFAULT ''"},
  {"abonnes_service", "photo_url", "TEXT", " DEFAULT ''"},
  {"abonnes_service", "email", "TEXT", ""},
  {"abonnes_service", "password", "TEXT", ""},
  {"prestation_abonnes", "iu_vente", "TEXT", " DEFAULT ''"},
  {"prestation_abonnes", "montant_reduit", "REAL", " DEFAULT 0"},
  {"prestation_abonnes", "status_paie", "TEXT", " NOT NULL DEFAULT 'pending'"},
};
// clang-format on

void logInfo(const QString& s) { qInfo().noquote() << s; }

// A file deleted or emptied under preferences that survived has none of them: the preference's
// version then says nothing about this file.
bool aLesTablesDeBase(Executor& db) {
  QSet<QString> presentes;
  for (const Row& r : db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
    presentes.insert(r.value(QStringLiteral("name")).toString());
  for (const auto* groupe : {&tablesBaseBoutique(), &tablesBaseCooperative(), &tablesBaseSecteurs()})
    for (const DefinitionTable& t : *groupe)
      if (!presentes.contains(QString::fromUtf8(t.table))) return false;
  return true;
}

// Each table's schema objects (itself, its indexes and triggers) with their SQL.
QHash<QString, QStringList> objetsParTable(Executor& db) {
  QHash<QString, QStringList> objets;
  for (const Row& r : db.rawQuery(
           QStringLiteral(
               "SELECT tbl_name, type || ' ' || name || ' ' || COALESCE(sql, '') AS objet FROM sqlite_master "
               "WHERE name NOT LIKE 'sqlite_%' AND tbl_name IN (") +
           QLatin1String(tablesOrdinaires::kNoms) + QStringLiteral(") ORDER BY tbl_name, type, name")))
    objets[r.value(QStringLiteral("tbl_name")).toString()] << r.value(QStringLiteral("objet")).toString();
  return objets;
}

// Steps in version order; two of one version keep the order they were given in.
void trierEtapes(MigrationService::ListeEtapes& etapes) {
  std::stable_sort(etapes.begin(), etapes.end(),
                   [](const auto& a, const auto& b) { return a->version() < b->version(); });
}

// The tables of the full schema and, for each, the steps that create or change it: found by running
// the steps on an empty database in memory, with preferences of their own and without console lines.
struct CarteEtapes {
  QStringList tables;
  QHash<QString, QList<int>> etapesParTable;
};

CarteEtapes cartographierEtapes(MigrationService::ListeEtapes etapes) {
  trierEtapes(etapes);
  journal::Silence silence;
  ConnexionSqlite vide;
  vide.ouvrir(QStringLiteral(":memory:"));
  const std::unique_ptr<PreferencesStore> prefs = PreferencesStore::brouillon();
  CarteEtapes carte;
  QHash<QString, QStringList> avant = objetsParTable(vide);
  for (const auto& etape : etapes) {
    if (etape->version() > MigrationService::kVersionCible) continue;
    try {
      etape->upgrade(vide, *prefs);
    } catch (const std::exception&) {
      // The run on the device stops there; the later steps still count for the tables they make.
    }
    const QHash<QString, QStringList> apres = objetsParTable(vide);
    for (auto it = apres.cbegin(); it != apres.cend(); ++it)
      if (avant.value(it.key()) != it.value()) carte.etapesParTable[it.key()] << etape->version();
    avant = apres;
  }
  carte.tables = tablesOrdinaires::liste(vide);
  // Column lists read meanwhile were the scratch file's.
  ColonnesTables::viderCacheColonnes();
  return carte;
}

// The schema's table list, known once per process for a list of steps: from a run from v0 that
// reached the end, or from the replay. The tests' steps keep their own, forgotten when they change.
std::optional<QStringList> tablesSchemaReelles;
std::optional<QStringList> tablesSchemaFabrique;

std::optional<QStringList>* tablesSchemaConnues(MigrationService::Origine origine) {
  switch (origine) {
    case MigrationService::Origine::Schema:
      return &tablesSchemaReelles;
    case MigrationService::Origine::Fabrique:
      return &tablesSchemaFabrique;
    case MigrationService::Origine::Liste:
      break;
  }
  return nullptr;
}

void noterTablesSchema(MigrationService::Origine origine, QStringList tables) {
  tables.removeAll(QStringLiteral("_meruva_meta"));
  QMutexLocker v(&fabriqueMutex);
  if (auto* connues = tablesSchemaConnues(origine)) *connues = std::move(tables);
}

std::optional<QStringList> tablesSchemaNotees(MigrationService::Origine origine) {
  QMutexLocker v(&fabriqueMutex);
  auto* connues = tablesSchemaConnues(origine);
  return connues ? *connues : std::nullopt;
}

// The replay's list is also kept in the file, under the schema's version: later starts read it there.
const QString kCleTablesSchema = QStringLiteral("tables_schema");

QString prefixeTablesSchema() { return QStringLiteral("v%1:").arg(MigrationService::kVersionCible); }

std::optional<QStringList> tablesSchemaDuFichier(Executor& db) {
  try {
    const Rows r =
        db.rawQuery(QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = ?"), {kCleTablesSchema});
    const QString valeur = r.isEmpty() ? QString() : r.first().value(QStringLiteral("valeur")).toString();
    if (!valeur.startsWith(prefixeTablesSchema())) return std::nullopt;
    return valeur.mid(prefixeTablesSchema().size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void noterTablesSchemaDansLeFichier(Executor& db, QStringList tables) {
  tables.removeAll(QStringLiteral("_meruva_meta"));
  try {
    db.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES (?, ?)"),
                 {kCleTablesSchema, prefixeTablesSchema() + tables.join(QLatin1Char(','))});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Liste des tables du schéma non enregistrée : ") +
                                texteErreur(e);
  }
}
}  // namespace

double MigrationProgres::ratio() const {
  if (total < 1) return 0.0;
  return std::clamp(double(fait) / double(total), 0.0, 1.0);
}

void ProgresMigration::publier(std::optional<MigrationProgres> v) {
  if (QThread::currentThread() == thread()) {
    definir(std::move(v));
    return;
  }
  QMetaObject::invokeMethod(
      this, [this, v] { definir(v); }, Qt::QueuedConnection);
}

void ProgresMigration::definir(std::optional<MigrationProgres> v) {
  if (_valeur == v) return;
  _valeur = std::move(v);
  Q_EMIT modifie();
}

ProgresMigration& MigrationService::progres() {
  static ProgresMigration* p = [] {
    auto* o = new ProgresMigration;
    if (QCoreApplication::instance()) o->moveToThread(QCoreApplication::instance()->thread());
    return o;
  }();
  return *p;
}

void MigrationService::setFabriqueEtapes(std::function<ListeEtapes()> fabrique) {
  QMutexLocker v(&fabriqueMutex);
  fabriqueEtapes = std::move(fabrique);
  tablesSchemaFabrique.reset();
}

MigrationService::MigrationService() {
  QMutexLocker v(&fabriqueMutex);
  _etapes = fabriqueEtapes ? fabriqueEtapes() : etapesSchema();
  _origine = fabriqueEtapes ? Origine::Fabrique : Origine::Schema;
}

MigrationService::MigrationService(ListeEtapes etapes) : _etapes(std::move(etapes)) {}

int MigrationService::_readDbVersion(Executor& db) {
  try {
    if (db.rawQuery(
              QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='_meruva_meta'"))
            .isEmpty())
      return 0;
    const Rows r =
        db.rawQuery(QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = 'schema_version' LIMIT 1"));
    if (r.isEmpty()) return 0;
    return int(lecteurNombre::entier(r.first().value(QStringLiteral("valeur"))).value_or(0));
  } catch (...) {
    return 0;
  }
}

void MigrationService::_writeDbVersion(Executor& db, int version) {
  try {
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS _meruva_meta (cle TEXT PRIMARY KEY, valeur TEXT)"));
    db.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES ('schema_version', ?)"),
        {QString::number(version)});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Écriture version schéma dans la base ignorée : ") +
                                texteErreur(e);
  }
}

int MigrationService::versionAtteinte(Executor& db) {
  try {
    const int meta = _readDbVersion(db);
    if (meta > 0) return meta;
    return int(PreferencesStore::instance().getInt(QStringLiteral("database_version")).value_or(0));
  } catch (...) {
    return 0;
  }
}

void MigrationService::createTableIfNotExists(Executor& db, const QString& definition, const QString& table) {
  try {
    verifierIdentifiant(table);
    const Rows r =
        db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table});
    if (!r.isEmpty()) {
      logInfo(QStringLiteral("ℹ️ Table ") + table + QStringLiteral(" existe déjà"));
      return;
    }
    db.execute(QStringLiteral("CREATE TABLE ") + table + QLatin1Char(' ') + definition);
    logInfo(QStringLiteral("✅ Table ") + table + QStringLiteral(" créée"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur création table ") + table + QStringLiteral(": ") +
                                texteErreur(e);
    throw;
  }
}

void MigrationService::addColumnIfNotExists(Executor& db, const QString& table, const QString& column,
                                            const QString& type, const QString& defaultValue) {
  try {
    verifierIdentifiant(table);
    verifierIdentifiant(column);
    if (db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table})
            .isEmpty()) {
      logInfo(QStringLiteral("ℹ️ Table ") + table + QStringLiteral(" absente : ajout de ") + column +
              QStringLiteral(" ignoré (colonne incluse à la création de la table)"));
      return;
    }
    const Rows cols = db.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    for (const Row& c : cols) {
      if (c.value(QStringLiteral("name")).toString() == column) {
        logInfo(QStringLiteral("ℹ️ Colonne ") + column + QStringLiteral(" existe déjà dans ") + table);
        return;
      }
    }
    db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column +
               QLatin1Char(' ') + type + defaultValue);
    logInfo(QStringLiteral("✅ Colonne ") + column + QStringLiteral(" ajoutée à ") + table);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Ajout colonne ") + column + QStringLiteral(" à ") + table +
                                QStringLiteral(" ignoré (non bloquant) : ") + texteErreur(e);
  }
}

void MigrationService::ensureLazyTables(Executor& db) {
  for (const auto& t : kTablesALaDemande) {
    const QString nom = QString::fromUtf8(t.nom);
    try {
      createTableIfNotExists(db, QString::fromUtf8(t.definition), nom);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("⚠️ ensureLazyTables ") + nom +
                                  QStringLiteral(" ignoré : ") + texteErreur(e);
    }
  }
  for (const auto& c : kColonnesALaDemande)
    addColumnIfNotExists(db, QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                         QString::fromUtf8(c[3]));
}

namespace {
// The stock recomputation sums a product's journal and sales from the indexes alone; receipts
// find an invoice's lines, a customer's sales and the day's invoices without walking the branch.
const IndexSchema kIndexesLecture[] = {
    {"idx_es_stock_couvrant", "entre_sorties",
     "idm, id_suc, barcode, status, operation, qte, date_operation"},
    {"idx_v_stock_couvrant", "ventes",
     "idm, id_suc, barcode, status, nature, vendre_sans_stock, qte, date_operation"},
    {"idx_ventes_facture", "ventes", "idm, id_suc, facture"},
    {"idx_ventes_client", "ventes", "idm, client"},
    {"idx_ventes_suc_date", "ventes", "idm, id_suc, date_operation, facture"},
    // The sales panel: its currency list one index step per currency, and a branch's year of
    // takings summed from the index alone.
    {"idx_ventes_devise", "ventes", "idm, status, devise"},
    {"idx_ventes_tendance", "ventes", kColonnesTendanceVentes},
    // The salon's dues read one hairdresser's lines of a period, from the index alone.
    {"idx_ventes_coiffeur_date", "ventes",
     "idm, id_suc, status, tableid, date_operation, id_produit, tot_pv, remise, devise"},
    // The treasury history, newest first.
    {"idx_mt_histo", "mouvements_tresorerie", "idm, date_operation, heure"},
    // An account's statement: its period in date order, without sorting the account's rows.
    {"idx_mt_releve", "mouvements_tresorerie", "idm, compte_iu, date_operation, heure"},
    // The bank ledger: a transaction's rows by their id, a member's deposit totals from the index
    // alone, and the history and report by day.
    {"idx_opcoopec_idtrans", "operationsCoopec", "idtrans"},
    {"idx_opcoopec_membre", "operationsCoopec", "idmemb, devise, operation, delete_status, montant"},
    {"idx_opcoopec_date", "operationsCoopec", "date_operation"},
    {"idx_livre_compta_id", "livre_compta", "id_compta"},
    // The co-operative's situation report joins each member to their operations of one currency.
    {"idx_operations_membre", "operations", "iu_membre, devise"},
    // A co-operative member's figures, balance checks and account totals from the index alone.
    {"idx_operations_compte", "operations",
     "iu_membre, numero_compte, iu_produit, devise, status, type, operation, montant"},
    // The co-operative home's tick every 3 s: the day's entries and exits of the branch from the index
    // alone, the day's expenses, the members count; the exchange finds a reference among the rows.
    {"idx_operations_jour", "operations",
     "date_operation, idm, id_suc, id_user, operation, status, devise, montant"},
    {"idx_operations_iu", "operations", "iu, idm, id_suc"},
    {"idx_depenses_jour", "depenses", "date_operation, idm, id_suc, status, devise, montant"},
    {"idx_membres_epargne_succursale", "membres_epargne", "idm, id_suc, status"},
    // The bank's pulls update a member by its server id and a balance by its merge key.
    {"idx_membres_tmp", "membres", "tmp, idm, idsuc"},
    {"idx_solde_epargne_iu", "solde_epargne", "iu, idm, idsuc"},
    // The tax registers list a firm's live rows by name: no sort of the whole register.
    {"idx_contribuables_liste", "contribuables", "idm, status, nom_contribuable"},
    {"idx_services_taxes_liste", "services_taxes", "idm, status, nom_service"},
    // The savings history: a month of a branch's operations, with what its list shows, from the
    // index alone (the sector makes the same one on the stand-in server).
    {"idx_oec_historique", "operations_epargne_carte",
     "date_operation, idm, id_suc, status, operation, membre, iu_carte, montant, devise, iu, user"},
    // The catalogue's pages and count, the tills' look-ups by barcode and product: built here, on
    // the worker, rather than by the screens when they first open on a large file.
    {"idx_produits_catalogue", "produits", "idm, id_suc, status, qte DESC, produit COLLATE NOCASE, id"},
    {"idx_produits_idm_suc_barcode", "produits", "idm, id_suc, barcode"},
    {"idx_produits_idm_barcode_suc", "produits", "idm, barcode, id_suc"},
    {"idx_ventes_idm_suc_status", "ventes", "idm, id_suc, status"},
    {"idx_ventes_idproduit_status", "ventes", "id_produit, status"},
    // The till's invoice count and its "number already taken?" check, from the index alone.
    {"idx_ventes_facture_status", "ventes", "idm, id_suc, facture, status"},
    // The bus-hire firm's paid invoices, grouped and searched by number from the index alone.
    {"idx_ventes_payees_facture", "ventes",
     "idm, id_suc, status, facture, client, devise, tot_pv, date_expiration, id_produit"},
    // The rows still without a currency or a merge key, which the catalogue, the till and the sync
    // fill in at each opening: found without reading the whole table.
    {"idx_produits_sans_devise", "produits", "idm", "devise IS NULL OR devise = ''"},
    {"idx_ventes_sans_devise", "ventes", "idm", "devise IS NULL OR devise = ''"},
    {"idx_ventes_sans_iu", "ventes", "id", "etat = 'no' AND (iu IS NULL OR iu IN ('', 'no', '0', 'null'))"},
    {"idx_entre_sorties_sans_iu", "entre_sorties", "id",
     "etat = 'no' AND (iu IS NULL OR iu IN ('', 'no', '0', 'null'))"},
    // The administrator's morning alert: only the journal rows of batches with an expiry date.
    {"idx_es_lots_expiration", "entre_sorties", "idm, id_suc, barcode, numero_lot",
     "COALESCE(numero_lot, '') <> '' AND COALESCE(date_expiration, '') <> ''"},
};

// A failed step is logged, not thrown: the file stays usable at the last step reached.
bool lancerEtape(Migration& etape, Executor& db, PreferencesStore& prefs) {
  try {
    etape.upgrade(db, prefs);
    return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Migration v%1 échouée (non bloquant) : %2")
                                .arg(etape.version())
                                .arg(texteErreur(e));
    return false;
  }
}
}  // namespace

QStringList MigrationService::nomsIndexesLecture() {
  QStringList noms;
  for (const IndexSchema& index : kIndexesLecture) noms << QString::fromUtf8(index.nom);
  return noms;
}

void MigrationService::ensureIndexesLecture(Executor& db) {
  for (const IndexSchema& index : kIndexesLecture) {
    if (!ColonnesTables::colonnesDe(db, QString::fromUtf8(index.table))) continue;
    try {
      creerIndexSchema(db, index);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("⚠️ Index ") + QString::fromUtf8(index.nom) +
                                  QStringLiteral(" ignoré : ") + texteErreur(e);
    }
  }
}

void MigrationService::retablirTablesManquantes(Executor& db, PreferencesStore& prefs) {
  std::optional<CarteEtapes> carte;
  std::optional<QStringList> attendues = tablesSchemaNotees(_origine);
  if (!attendues && _origine == Origine::Schema) attendues = tablesSchemaDuFichier(db);
  if (!attendues) {
    carte = cartographierEtapes(_etapes);
    attendues = carte->tables;
    noterTablesSchema(_origine, carte->tables);
    if (_origine == Origine::Schema) noterTablesSchemaDansLeFichier(db, carte->tables);
  }
  const QStringList presentes = tablesOrdinaires::liste(db);
  QStringList manquantes;
  for (const QString& t : *attendues)
    if (!presentes.contains(t)) manquantes << t;
  if (manquantes.isEmpty()) return;
  if (!carte) carte = cartographierEtapes(_etapes);
  QList<int> versions;
  for (const QString& t : manquantes)
    for (int v : carte->etapesParTable.value(t))
      if (!versions.contains(v)) versions << v;
  std::sort(versions.begin(), versions.end());
  QStringList noms;
  for (int v : versions) noms << QStringLiteral("v%1").arg(v);
  logInfo(QStringLiteral("ℹ️ Table(s) absente(s) du schéma v%1 : %2 — recréée(s) par les étapes %3")
              .arg(kVersionCible)
              .arg(manquantes.join(QStringLiteral(", ")), noms.join(QStringLiteral(", "))));
  // The steps are idempotent: on the rest of the file they change nothing.
  ListeEtapes aRefaire;
  for (const auto& etape : _etapes)
    if (versions.contains(etape->version())) aRefaire << etape;
  trierEtapes(aRefaire);
  for (const auto& etape : aRefaire) lancerEtape(*etape, db, prefs);
  ColonnesTables::viderCacheColonnes();
}

void MigrationService::migrate(Executor& db) {
  PreferencesStore& prefs = PreferencesStore::instance();
  if (!prefs.estOuvert()) prefs.ouvrir();

  const int versionMeta = _readDbVersion(db);
  int versionPref = int(prefs.getInt(QStringLiteral("database_version")).value_or(0));
  if (versionMeta <= 0 && versionPref > 0 && !aLesTablesDeBase(db)) {
    logInfo(
        QStringLiteral("ℹ️ Base sans ses tables (v%1 selon les préférences) : reconstruction depuis v0")
            .arg(versionPref));
    versionPref = 0;
  }
  int atteinte = versionMeta > 0 ? versionMeta : versionPref;
  // An older build must not write into a schema it does not know.
  if (atteinte > kVersionCible)
    throw ErreurMeruva(
        QStringLiteral("Ces données ont été créées par une version plus récente de Meruva (schéma v%1, cette "
                       "version connaît la v%2). Installez la dernière version de l'application.")
            .arg(atteinte)
            .arg(kVersionCible));

  ensureLazyTables(db);

  if (atteinte >= kVersionCible) {
    if (versionMeta != atteinte) _writeDbVersion(db, atteinte);
    // Only a file that keeps its own marker: one known through the preferences alone is checked above.
    if (versionMeta >= kVersionCible) retablirTablesManquantes(db, prefs);
    ensureIndexesLecture(db);
    preparationEnvoi::preparerToutes(db);
    logInfo(QStringLiteral("✅ Base de données déjà à jour (v%1)").arg(atteinte));
    return;
  }

  logInfo(QStringLiteral("🚀 Migration de v%1 vers v%2").arg(atteinte).arg(kVersionCible));
  const int depart = atteinte;
  ListeEtapes aFaire;
  for (const auto& e : _etapes)
    if (e->version() > atteinte && e->version() <= kVersionCible) aFaire.append(e);
  trierEtapes(aFaire);
  const int n = int(aFaire.size());
  progres().publier(MigrationProgres{0, n, QStringLiteral("Préparation…")});

  int k = 0;
  for (const auto& etape : aFaire) {
    const QString description = etape->description();
    logInfo(QStringLiteral("📋 Migration v%1: %2").arg(etape->version()).arg(description));
    progres().publier(MigrationProgres{k, n, description});
    if (!lancerEtape(*etape, db, prefs)) break;
    _writeDbVersion(db, etape->version());
    prefs.setInt(QStringLiteral("database_version"), etape->version());
    atteinte = etape->version();
    ++k;
    progres().publier(MigrationProgres{k, n, description});
  }

  prefs.setInt(QStringLiteral("database_version"), atteinte);
  _writeDbVersion(db, atteinte);
  // Every step ran on this file: what it holds now is the whole schema.
  if (depart == 0 && atteinte >= kVersionCible) noterTablesSchema(_origine, tablesOrdinaires::liste(db));
  if (atteinte >= kVersionCible) {
    ensureIndexesLecture(db);
    preparationEnvoi::preparerToutes(db);
  }
  ColonnesTables::viderCacheColonnes();
  progres().publier(std::nullopt);
  if (atteinte >= kVersionCible)
    logInfo(QStringLiteral("✅ Migration terminée avec succès (v%1) !").arg(kVersionCible));
  else
    logInfo(QStringLiteral("ℹ️ Migration partielle : base en v%1 (reprise au prochain lancement)")
                .arg(atteinte));
}
