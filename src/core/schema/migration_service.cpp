// The runner that core/migration_service.h declares stands with the steps it runs: the database's
// opening includes the runner's header and none of the steps.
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
#include "core/proprietaires.h"
#include "core/schema/etape_schema.h"
#include "core/schema/etapes.h"
#include "core/schema/schema_base.h"
#include "core/schema/schema_ouverture.h"
#include "core/tables_ordinaires.h"

namespace {
QMutex fabriqueMutex;
std::function<MigrationService::ListeEtapes()> fabriqueEtapes;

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

int MigrationService::lireVersionBase(Executor& db) {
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

void MigrationService::ecrireVersionBase(Executor& db, int version) {
  try {
    schemaOuverture::creerTableMeta(db);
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
    const int meta = lireVersionBase(db);
    if (meta > 0) return meta;
    return int(PreferencesStore::instance().getInt(QStringLiteral("database_version")).value_or(0));
  } catch (...) {
    return 0;
  }
}

void MigrationService::assurerTablesDifferees(Executor& db) {
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
  schemaOuverture::assurerTablesALaDemande(db);
}

namespace {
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

QStringList MigrationService::nomsIndexesLecture() { return schemaOuverture::nomsIndexesLecture(); }

void MigrationService::assurerIndexLecture(Executor& db) {
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
  schemaOuverture::assurerIndexesLecture(db);
}

void MigrationService::retablirTablesManquantes(Executor& db, PreferencesStore& prefs) {
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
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
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
  PreferencesStore& prefs = PreferencesStore::instance();
  if (!prefs.estOuvert()) prefs.ouvrir();

  const int versionMeta = lireVersionBase(db);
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

  assurerTablesDifferees(db);

  if (atteinte >= kVersionCible) {
    if (versionMeta != atteinte) ecrireVersionBase(db, atteinte);
    // Only a file that keeps its own marker: one known through the preferences alone is checked above.
    if (versionMeta >= kVersionCible) retablirTablesManquantes(db, prefs);
    assurerIndexLecture(db);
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
    ecrireVersionBase(db, etape->version());
    prefs.setInt(QStringLiteral("database_version"), etape->version());
    atteinte = etape->version();
    ++k;
    progres().publier(MigrationProgres{k, n, description});
  }

  prefs.setInt(QStringLiteral("database_version"), atteinte);
  ecrireVersionBase(db, atteinte);
  // The columns made on demand, again, once the whole schema stands: the steps have just made tables
  // that had none at the first pass, and the read indexes below name some of those columns.
  if (atteinte >= kVersionCible) assurerTablesDifferees(db);
  // Every step ran on this file: what it holds now is the whole schema.
  if (depart == 0 && atteinte >= kVersionCible) noterTablesSchema(_origine, tablesOrdinaires::liste(db));
  if (atteinte >= kVersionCible) {
    assurerIndexLecture(db);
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
