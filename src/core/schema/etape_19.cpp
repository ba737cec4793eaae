#include "core/schema/etape_19.h"

#include "core/executor.h"

const QStringList& tablesVague1() {
  static const QStringList tables = {
      QStringLiteral("categories"),
      QStringLiteral("produits"),
      QStringLiteral("ventes"),
      QStringLiteral("entre_sorties"),
      QStringLiteral("depenses"),
      QStringLiteral("clients"),
      QStringLiteral("fournisseurs"),
      QStringLiteral("journaliers"),
      QStringLiteral("bons_commandes"),
      QStringLiteral("proforma"),
      QStringLiteral("approvisionner_caisse"),
      QStringLiteral("solde_caisse"),
      QStringLiteral("biens"),
      QStringLiteral("paiementloyer"),
      QStringLiteral("tbl"),
      QStringLiteral("serveurs"),
      QStringLiteral("anneescolaire"),
      QStringLiteral("sections"),
      QStringLiteral("optionsEcole"),
      QStringLiteral("classes"),
      QStringLiteral("fraisAutres"),
      QStringLiteral("apprenants"),
      QStringLiteral("medecins"),
      QStringLiteral("personnelsHopital"),
      QStringLiteral("chambresHopital"),
      QStringLiteral("admissionHopital"),
      QStringLiteral("patients"),
      QStringLiteral("consultations"),
      QStringLiteral("facturepatient"),
      QStringLiteral("soins"),
      QStringLiteral("litigeHopital"),
  };
  return tables;
}

namespace {

// Every statement of this step may fail on a table that does not exist yet: it then simply does nothing.
void essayerEtape19(Executor& db, const QString& sql) {
  try {
    db.execute(sql);
  } catch (const std::exception&) {
    // A table not there yet: nothing to do.
  }
}

}  // namespace

QString MigrationV19::description() const {
  return QStringLiteral("Auto-sync : colonnes etat/iu + index (idm, id_suc, etat) sur les tables Vague 1");
}

void MigrationV19::upgrade(Executor& db, PreferencesStore&) {
  // Sale lines and stock movements older than synchronisation, with no usable identifier, count as
  // already sent: done before the sync state is filled, so they keep 'ok'.
  for (const char* table : {"ventes", "entre_sorties"})
    essayerEtape19(
        db, QStringLiteral("UPDATE ") + QString::fromUtf8(table) +
                QStringLiteral(" SET etat = 'ok' WHERE iu IS NULL OR iu = '' OR iu = 'no' OR iu = '0'"));

  for (const QString& nom : tablesVague1()) {
    const QString table = verifierIdentifiant(nom);
    ajouterColonneSchema(db, table, QStringLiteral("etat"), QStringLiteral("TEXT"),
                         QStringLiteral(" DEFAULT 'no'"));
    ajouterColonneSchema(db, table, QStringLiteral("iu"), QStringLiteral("TEXT"),
                         QStringLiteral(" DEFAULT ''"));
    essayerEtape19(db, QStringLiteral("UPDATE ") + table +
                           QStringLiteral(" SET etat = 'no' WHERE etat IS NULL OR etat = ''"));
    essayerEtape19(db, QStringLiteral("UPDATE ") + table +
                           QStringLiteral(" SET iu = 'LEG' || id WHERE iu IS NULL OR iu = ''"));
    const QString index =
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_") + table + QStringLiteral("_sync ON ") + table;
    try {
      db.execute(index + QStringLiteral(" (idm, id_suc, etat)"));
    } catch (const std::exception&) {
      // A table without id_suc (categories) is indexed per firm only.
      essayerEtape19(db, index + QStringLiteral(" (idm, etat)"));
    }
  }
}
