#include "core/schema/etape_130.h"

#include <QByteArray>

QString MigrationV130::description() const {
  return QStringLiteral("Clé d'événement des paiements, sorties, règlements et loyers");
}

void MigrationV130::upgrade(Executor& db, PreferencesStore&) {
  for (const char* table :
       {"prestation_abonnes", "parking_tickets", "parking_encaissements", "hotel_factures", "hotel_paiements",
        "hotel_loyers", "hotel_garanties", "paiementloyer", "journaliers", "clients"}) {
    ajouterColonneSchema(db, QString::fromLatin1(table), QStringLiteral("cle_evenement"),
                         QStringLiteral("TEXT"));
    const QByteArray nom = QByteArray("idx_") + table + "_cle_evenement";
    // Only the few rows of once-only events carry a key.
    creerIndexSchema(db, {nom.constData(), table, "cle_evenement", "cle_evenement IS NOT NULL"});
  }
}
