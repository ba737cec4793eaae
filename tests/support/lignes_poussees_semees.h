#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoint_auto_sync.h"

// A fixture's row as a device of the firm pushed it (its key the row's iu), which the online routes read
// and every device's reception carries.
namespace lignesPousseesSemees {
inline void pousser(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
                    const QJsonObject& ligne) {
  auto_sync_essai::garder(b, table, ligne.value(QStringLiteral("iu")).toString(), idm, idSuc, {},
                          QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact)));
}

// A live product with its stock, keyed by its branch and barcode.
inline void produit(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom,
                    const QString& barcode, double qte, QJsonObject autres = {}) {
  autres.insert(QStringLiteral("produit"), nom);
  autres.insert(QStringLiteral("barcode"), barcode);
  autres.insert(QStringLiteral("qte"), qte);
  if (!autres.contains(QLatin1String("nature")))
    autres.insert(QStringLiteral("nature"), QStringLiteral("Produit"));
  if (!autres.contains(QLatin1String("status"))) autres.insert(QStringLiteral("status"), QStringLiteral("0"));
  autres.insert(QStringLiteral("iu"), QStringLiteral("PR") + idSuc + QLatin1Char('_') + barcode);
  pousser(b, QStringLiteral("produits"), idm, idSuc, autres);
}

// A lot entered into a branch's stock as the stock entry form pushes it: a live journal entry of that
// barcode naming its lot and expiry.
inline void lot(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& barcode,
                const QString& numero, const QString& expiration, double qte) {
  pousser(b, QStringLiteral("entre_sorties"), idm, idSuc,
          {{QStringLiteral("iu"), QStringLiteral("LOT") + idSuc + barcode + numero},
           {QStringLiteral("barcode"), barcode},
           {QStringLiteral("numero_lot"), numero},
           {QStringLiteral("date_expiration"), expiration},
           {QStringLiteral("operation"), QStringLiteral("Entree")},
           {QStringLiteral("qte"), qte},
           {QStringLiteral("status"), QStringLiteral("0")}});
}
}  // namespace lignesPousseesSemees
