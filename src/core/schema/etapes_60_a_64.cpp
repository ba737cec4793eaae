/*
 * Steps 60 to 64 extend existing tables, mainly by adding columns. Step 60 does more: it fills the
 * new journee from stored dates, indexes it, seeds two settings in _meruva_meta and installs
 * triggers, with each action behind its own guard. Steps 61 to 64 pass a list of columns to one
 * helper and rely on ajouterColonneSchema to log a refused column and carry on.
 */
#include "core/schema/etapes_60_a_64.h"

#include <QDebug>
#include <functional>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/journee_commerciale.h"

namespace {

// Swallows a std::exception after logging it, so a refused statement costs only itself. Left to
// escape, it would reach lancerEtape, the step would count as failed and migrate would stop before
// v61.
void gardeV60(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral(
                                "ℹ️ Migration JOURNEE D'EXPLOITATION (V60) — étape ignorée : ") +
                                texteErreur(e);
  }
}

// defaut is joined straight after type in the ALTER TABLE, so it must bring its own leading space:
// "REAL" and " DEFAULT 0" give ADD COLUMN montant REAL DEFAULT 0.
struct ColonneV61a64 {
  const char* table;
  const char* colonne;
  const char* type;
  const char* defaut;
};

void ajouterColonnesV61a64(Executor& db, std::initializer_list<ColonneV61a64> colonnes) {
  for (const auto& c : colonnes)
    ajouterColonneSchema(db, QString::fromUtf8(c.table), QString::fromUtf8(c.colonne),
                         QString::fromUtf8(c.type), QString::fromUtf8(c.defaut));
}

}  // namespace

QString MigrationV60::description() const {
  return QStringLiteral(
      "Journee d'exploitation : colonnes journee + heure sur ventes et depenses, declencheurs "
      "d'estampillage");
}
void MigrationV60::upgrade(Executor& db, PreferencesStore&) {
  for (const char* table : {"ventes", "depenses"}) {
    const QString t = QString::fromUtf8(table);
    gardeV60([&] {
      ajouterColonneSchema(db, t, QStringLiteral("journee"), QStringLiteral("TEXT"),
                           QStringLiteral(" DEFAULT ''"));
    });
    // ventes already has heure from its base definition, so nothing changes there; the base
    // depenses lacks it and gains it here.
    gardeV60([&] {
      ajouterColonneSchema(db, t, QStringLiteral("heure"), QStringLiteral("TEXT"),
                           QStringLiteral(" DEFAULT ''"));
    });
    // Rows stored before the business day count for their own date.
    gardeV60([&] {
      // Needs the column added above. A row that already has a journee keeps it when the step runs
      // again.
      db.execute(QStringLiteral("UPDATE ") + t +
                 QStringLiteral(" SET journee = date_operation WHERE (journee IS NULL OR journee = '') "
                                "AND date_operation IS NOT NULL AND date_operation <> ''"));
    });
    gardeV60([&] {
      // Yields idx_ventes_journee and idx_depenses_journee. With idm and id_suc leading, the index
      // serves a search for one such pair over a range of journee.
      const QString nom = QStringLiteral("idx_") + t + QStringLiteral("_journee");
      db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + nom + QStringLiteral(" ON ") + t +
                 QStringLiteral(" (idm, id_suc, journee)"));
    });
  }
  gardeV60([&] {
    // Must precede the two inserts; the primary key on cle is what makes OR IGNORE keep a value
    // already stored.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS _meruva_meta (cle TEXT PRIMARY KEY, valeur TEXT)"));
  });
  gardeV60([&] {
    db.execute(QStringLiteral("INSERT OR IGNORE INTO _meruva_meta (cle, valeur) VALUES ('jc_actif', 'non')"));
  });
  gardeV60([&] {
    db.execute(QStringLiteral("INSERT OR IGNORE INTO _meruva_meta (cle, valeur) VALUES ('jc_heure', '6')"));
  });
  // One guard per statement: a refused trigger does not prevent the next from being created.
  for (const QString& sql : JourneeCommerciale::sqlDeclencheurs()) gardeV60([&] { db.execute(sql); });
}

QString MigrationV61::description() const {
  return QStringLiteral("Fidélité : montant et mode de paiement d'un achat de points");
}
void MigrationV61::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonnesV61a64(db, {
                                {"gestion_fidelite", "montant", "REAL", " DEFAULT 0"},
                                {"gestion_fidelite", "mode_paiement", "TEXT", " DEFAULT ''"},
                            });
}

QString MigrationV62::description() const {
  return QStringLiteral("Numéro de bordereau (facultatif) sur les écritures d'argent");
}
void MigrationV62::upgrade(Executor& db, PreferencesStore&) {
  // A file without one of these tables, say hotel_paiements, gets a log line for it and the others
  // are still altered.
  ajouterColonnesV61a64(db, {
                                {"ventes", "num_bordereau", "TEXT", " DEFAULT ''"},
                                {"depenses", "num_bordereau", "TEXT", " DEFAULT ''"},
                                {"hotel_paiements", "num_bordereau", "TEXT", " DEFAULT ''"},
                                {"caisse_change", "num_bordereau", "TEXT", " DEFAULT ''"},
                                {"gestion_fidelite", "num_bordereau", "TEXT", " DEFAULT ''"},
                            });
}

QString MigrationV63::description() const {
  return QStringLiteral("Hôtel : consommation réglée d'avance (payée, reçu, date)");
}
void MigrationV63::upgrade(Executor& db, PreferencesStore&) {
  // SQLite gives rows already stored the declared default, so earlier consumptions read as paye 0.
  ajouterColonnesV61a64(db, {
                                {"hotel_consommations", "paye", "REAL", " DEFAULT 0"},
                                {"hotel_consommations", "paiement_iu", "TEXT", " DEFAULT ''"},
                                {"hotel_consommations", "date_paiement", "TEXT", " DEFAULT ''"},
                            });
}

QString MigrationV64::description() const { return QStringLiteral("Pro forma : devise de la ligne"); }
void MigrationV64::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonnesV61a64(db, {{"proforma", "devise", "TEXT", " DEFAULT ''"}});
}
