#include "core/schema/etape_68.h"

#include "core/executor.h"

QString MigrationV68::description() const {
  return QStringLiteral("Statut des paiements des coiffeurs, parts des paiements des abonnés");
}

void MigrationV68::upgrade(Executor& db, PreferencesStore&) {
  // The revenue report reads it before anyone opened the hairdressers' page.
  ajouterColonneSchema(db, QStringLiteral("paiementcoiffeurs"), QStringLiteral("status"),
                       QStringLiteral("TEXT"), QStringLiteral(" DEFAULT '0'"));
  // A line keeps only its last payment; this keeps every payment's share, on this device only.
  creerTableSchema(
      db,
      QStringLiteral("(id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT NOT NULL, iu_vente TEXT NOT NULL, "
                     "id_ligne INTEGER NOT NULL, montant REAL NOT NULL, solde INTEGER NOT NULL DEFAULT 0)"),
      QStringLiteral("parts_paiements_abonnes"));
  // Salon lines were written with their total already less the discount, which every report then
  // took off again: they get the shop's form back (total before discount) and go to the server again.
  db.execute(QStringLiteral(
      "UPDATE ventes SET tot_pv = pv * qte, tot_pa = pv * qte, etat = 'no' WHERE nature = 'Service' AND "
      "remise > 0 AND id_produit IN (SELECT iu FROM services_salon) AND ABS(tot_pv - MAX(pv * qte - remise, "
      "0)) < 0.005 AND ABS(pv * qte - tot_pv) >= 0.005"));
}
