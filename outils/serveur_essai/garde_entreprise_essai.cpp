#include "serveur_essai/garde_entreprise_essai.h"

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoint_auto_sync.h"

namespace garde_entreprise_essai {
namespace {
thread_local QString tExpediteur;

bool nomSimple(const QString& nom) {
  if (nom.isEmpty()) return false;
  for (const QChar c : nom)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
  return true;
}

// The condition under which a row's firm is not the sender's: a row without firm is nobody's, and
// without a sender the comparison is NULL, never true. One read of the sender: the trigger runs it for
// every row a push writes.
QString autreFirme(const char* ligne) {
  return QStringLiteral("NULLIF(CAST(%1.idm AS TEXT), '') <> (SELECT idm FROM temp.expediteur_essai)")
      .arg(QLatin1String(ligne));
}

void installer(ConnexionSqlite& b) {
  // A row that INSERT OR REPLACE puts out is deleted as any other.
  b.execute(QStringLiteral("PRAGMA recursive_triggers = ON"));
  b.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS expediteur_essai (idm TEXT)"));
  if (b.rawQuery(QStringLiteral("SELECT 1 FROM temp.expediteur_essai")).isEmpty())
    b.execute(QStringLiteral("INSERT INTO temp.expediteur_essai (idm) VALUES (NULL)"));
  const QString refus =
      QStringLiteral("SELECT RAISE(ABORT, '") +
      QString(auto_sync_essai::kAutreEntreprise).replace(QLatin1Char('\''), QStringLiteral("''")) +
      QStringLiteral("');");
  for (const Row& t : b.rawQuery(QStringLiteral(
           "SELECT m.name AS t FROM main.sqlite_master m WHERE m.type = 'table' AND EXISTS (SELECT 1 FROM "
           "pragma_table_info(m.name) c WHERE c.name = 'idm') AND NOT EXISTS (SELECT 1 FROM "
           "temp.sqlite_master g WHERE g.type = 'trigger' AND g.name = 'garde_' || m.name || '_i')"))) {
    const QString table = t.value(QStringLiteral("t")).toString();
    if (!nomSimple(table)) continue;
    const auto declencheur = [&](const char* suffixe, const char* quand, const QString& condition) {
      b.execute(
          QStringLiteral("CREATE TEMP TRIGGER garde_%1_%2 BEFORE %3 ON main.\"%1\" WHEN %4 BEGIN %5 END")
              .arg(table, QLatin1String(suffixe), QLatin1String(quand), condition, refus));
    };
    declencheur("i", "INSERT", autreFirme("NEW"));
    declencheur("u", "UPDATE",
                QLatin1Char('(') + autreFirme("OLD") + QStringLiteral(") OR (") + autreFirme("NEW") +
                    QLatin1Char(')'));
    declencheur("d", "DELETE", autreFirme("OLD"));
  }
}
}  // namespace

Expediteur::Expediteur(const QString& idm) : _avant(tExpediteur) { tExpediteur = idm.trimmed(); }
Expediteur::~Expediteur() { tExpediteur = _avant; }

void appliquer(ConnexionSqlite& b, Etat& e) {
  const auto version = [&b] {
    return b.rawQuery(QStringLiteral("PRAGMA schema_version"))
        .value(0)
        .value(QStringLiteral("schema_version"))
        .toLongLong();
  };
  if (const qint64 v = version(); v != e.versionSchema) {
    installer(b);
    e.versionSchema = v;
  }
  if (!e.pose || e.expediteur != tExpediteur) {
    b.rawUpdate(QStringLiteral("UPDATE temp.expediteur_essai SET idm = ?"),
                {tExpediteur.isEmpty() ? QVariant() : QVariant(tExpediteur)});
    e.expediteur = tExpediteur;
    e.pose = true;
  }
}
}  // namespace garde_entreprise_essai
