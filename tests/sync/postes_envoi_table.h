#pragma once

#include <QJsonObject>
#include <QSet>
#include <functional>

#include "core/registre_sync.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "sync/deux_postes_cles.h"

// Two normal devices of the firm and a screen's upload or fetch of a whole table by hand: what A uploads
// is on B after one reception, an older copy in the upload never takes back what B changed since, the
// same upload again changes nothing on the server, and a fetch brings what the engine pushed.
class PostesEnvoiTable : public DeuxPostesCles {
 protected:
  // A row the device writes without waking its push, as one written while its engine is off.
  void ecrire(const QString& table, const QString& iu, const QString& colonne, const QString& valeur) {
    Row ligne = colonnesEnPlus(table, iu);
    ligne.insert({{QStringLiteral("idm"), QStringLiteral("M1")},
                  {QStringLiteral("id_suc"), QStringLiteral("S1")},
                  {QStringLiteral("iu"), iu},
                  {colonne, valeur},
                  {QStringLiteral("status"), QStringLiteral("0")},
                  {etatDe(table), QStringLiteral("no")}});
    // Some tables (the firm's products) carry no branch or status of their own.
    QSet<QString> colonnes;
    for (const Row& c : base().rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
      colonnes.insert(c.value(QStringLiteral("name")).toString());
    for (auto it = ligne.begin(); it != ligne.end();)
      it = colonnes.contains(it.key()) ? std::next(it) : ligne.erase(it);
    inserer(table, ligne);
  }
  // What else a row of `table` needs for the push to send it and the reception to take it.
  virtual Row colonnesEnPlus(const QString& /*table*/, const QString& /*iu*/) const { return {}; }
  static QString etatDe(const QString& table) {
    return registreSync::etatColDe(table).value_or(QStringLiteral("etat"));
  }
  static QString valeur(const QString& table, const QString& iu, const QString& colonne) {
    return base()
        .rawQuery(QStringLiteral("SELECT %1 FROM %2 WHERE iu = ?").arg(colonne, table), {iu})
        .value(0)
        .value(colonne)
        .toString();
  }
  // `envoyer` uploads `table` from the device in use; `colonne` is one of its text columns.
  void verifierEnvoi(const QString& table, const QString& colonne, const std::function<void()>& envoyer) {
    SCOPED_TRACE(table.toStdString());
    const QString partagee = QStringLiteral("P-") + table, nouvelle = QStringLiteral("N-") + table;
    posteA();
    ecrire(table, partagee, colonne, QStringLiteral("avant"));
    synchroniser();
    posteB();
    recevoir();
    ASSERT_EQ(valeur(table, partagee, colonne), QStringLiteral("avant"));
    sansAvis([&](Executor& e) {
      return e.rawUpdate(QStringLiteral("UPDATE %1 SET %2 = 'de B', %3 = 'no' WHERE iu = ?")
                             .arg(table, colonne, etatDe(table)),
                         {partagee});
    });
    synchroniser();

    posteA();
    ecrire(table, nouvelle, colonne, QStringLiteral("de A"));
    envoyer();
    const int receptions = auto_sync_essai::receptions(serveurEssai(), table);
    envoyer();
    EXPECT_EQ(auto_sync_essai::receptions(serveurEssai(), table), receptions);

    posteB();
    recevoir();
    EXPECT_EQ(valeur(table, nouvelle, colonne), QStringLiteral("de A"));
    EXPECT_EQ(valeur(table, partagee, colonne), QStringLiteral("de B"));
    EXPECT_EQ(auto_sync_essai::ligne(serveurEssai(), table, partagee).value_or(QJsonObject()).value(colonne),
              QStringLiteral("de B"));
  }
  // A new row that A's engine pushed is in what B's `recuperer` fetches, before any reception.
  void verifierRecuperation(const QString& table, const QString& colonne,
                            const std::function<void()>& recuperer) {
    SCOPED_TRACE(table.toStdString());
    posteA();
    ecrire(table, QStringLiteral("R-") + table, colonne, QStringLiteral("poussée par A"));
    synchroniser();
    posteB();
    recuperer();
    EXPECT_EQ(base()
                  .rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, colonne),
                            {QStringLiteral("poussée par A")})
                  .size(),
              1);
  }
};
