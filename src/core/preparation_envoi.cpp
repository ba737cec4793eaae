#include "core/preparation_envoi.h"

#include <QDebug>
#include <QRandomGenerator>

#include "core/cle_ligne.h"
#include "core/colonnes_tables.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"

namespace preparationEnvoi {
namespace {
QString nomIndexEtat(const QString& table) {
  return QStringLiteral("idx_") + table + QStringLiteral("_sync");
}
QString nomIndexAEnvoyer(const QString& table) {
  return QStringLiteral("idx_") + table + QStringLiteral("_a_envoyer");
}

QSet<QString> indexesDuFichier(Executor& db) {
  QSet<QString> noms;
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger')")))
    noms.insert(r.value(QStringLiteral("name")).toString());
  return noms;
}

// Old rows without a merge key get one that no other device can have made: the local id keeps it
// apart on this device, the random tail of a new identifier from other devices.
void donnerClesAnciennes(Executor& db, const QString& t, const QString& col) {
  const Rows sansCle =
      db.rawQuery(QStringLiteral("SELECT id FROM ") + t + QStringLiteral(" WHERE ") + col +
                  QStringLiteral(" = 'no' AND (iu IS NULL OR iu IN ('', 'no', '0', 'null'))"));
  if (sansCle.isEmpty()) return;
  const QString secondes = QString::number(horloge::epochMs() / 1000);
  dansTransaction(db, [&] {
    for (const Row& r : sansCle) {
      const QString id = r.value(QStringLiteral("id")).toString();
      db.rawUpdate(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET iu = ? WHERE id = ?"),
                   {QStringLiteral("LEGX") + id + QLatin1Char('_') + secondes +
                        QString::number(QRandomGenerator::system()->bounded(100000)) + queueIu(),
                    id});
    }
  });
}
}  // namespace

QString colonneEtatSql(const QString& etatCol) {
  return QLatin1Char('"') + verifierIdentifiant(etatCol) + QLatin1Char('"');
}

QString conditionAEnvoyer(const QString& colonneSql, bool brancheCol) {
  return colonneSql + (brancheCol ? QStringLiteral(" = 'no' AND id_suc IS NOT NULL AND id_suc <> ''")
                                  : QStringLiteral(" = 'no'"));
}

std::optional<bool> preparer(Executor& db, const QString& table, const QString& etatCol,
                             const QSet<QString>* indexes) {
  // The sync columns a table lacks, added when the push first meets it.
  const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
  const QString t = verifierIdentifiant(table);
  // Read from the file, not the columns cache: a table dropped and made again keeps no old columns.
  QSet<QString> colonnesLues;
  for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(") + t + QLatin1Char(')')))
    colonnesLues.insert(c.value(QStringLiteral("name")).toString());
  if (colonnesLues.isEmpty()) return std::nullopt;
  const QSet<QString>* colonnes = &colonnesLues;
  const QString col = colonneEtatSql(etatCol);
  const bool brancheCol = colonnes->contains(QStringLiteral("id_suc"));
  bool colonnesChangees = false;
  if (!colonnes->contains(etatCol)) {
    db.execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD COLUMN ") + col +
               QStringLiteral(" TEXT DEFAULT 'no'"));
    db.rawUpdate(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + col +
                 QStringLiteral(" = 'no' WHERE ") + col + QStringLiteral(" IS NULL"));
    colonnesChangees = true;
  }
  if (!colonnes->contains(QStringLiteral("iu"))) {
    db.execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD COLUMN iu TEXT DEFAULT ''"));
    db.rawUpdate(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET iu = ") +
                 cleLigne::nouvelleCleSql(QStringLiteral("rowid")) + QStringLiteral(" WHERE ") +
                 cleLigne::sansCleSql(QStringLiteral("iu")));
    colonnesChangees = true;
  } else if (table == QLatin1String("ventes") || table == QLatin1String("entre_sorties")) {
    donnerClesAnciennes(db, t, col);
  }
  if (colonnesChangees) ColonnesTables::viderCacheColonnes();

  std::optional<QSet<QString>> lus;
  if (!indexes) indexes = &lus.emplace(indexesDuFichier(db));
  cleLigne::tenirDeclencheur(db, table, indexes->contains(cleLigne::nomDeclencheur(table)));
  if (!indexes->contains(nomIndexEtat(table)))
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + verifierIdentifiant(nomIndexEtat(table)) +
               QStringLiteral(" ON ") + t +
               (brancheCol ? QStringLiteral(" (idm, id_suc, ") : QStringLiteral(" (idm, ")) + col +
               QLatin1Char(')'));
  // The index above cannot serve "id_suc not empty": this one holds only the rows to send, in id
  // order, so that each batch starts at the cursor instead of sorting the whole firm's rows, and
  // the pending counts read it alone. The one it replaced, without the id, goes.
  const QString ancien = QStringLiteral("idx_") + table + QStringLiteral("_sync_no");
  if (indexes->contains(ancien))
    db.execute(QStringLiteral("DROP INDEX IF EXISTS ") + verifierIdentifiant(ancien));
  if (!indexes->contains(nomIndexAEnvoyer(table)))
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + verifierIdentifiant(nomIndexAEnvoyer(table)) +
               QStringLiteral(" ON ") + t +
               (brancheCol ? QStringLiteral(" (idm, id, id_suc, ") : QStringLiteral(" (idm, id, ")) + col +
               QStringLiteral(") WHERE ") + conditionAEnvoyer(col, brancheCol));
  return brancheCol;
}

void preparerToutes(Executor& db) {
  const QSet<QString> indexes = indexesDuFichier(db);
  for (const FicheSync& s : registreSync::specs()) {
    try {
      preparer(db, s.table, s.etatCol, &indexes);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("⚠️ Préparation de l'envoi de ") + s.table +
                                  QStringLiteral(" ignorée : ") + texteErreur(e);
    }
  }
}

QStringList nomsIndexes() {
  QStringList noms;
  for (const FicheSync& s : registreSync::specs()) noms << nomIndexEtat(s.table) << nomIndexAEnvoyer(s.table);
  return noms;
}

}  // namespace preparationEnvoi
