#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// The reads behind the stock report screens (out of stock, expiring lots, stock by lot): the local
// database, or api_produits.php on an online-only device. Failures are thrown; the screens decide
// what to show.
class ListesStockService {
 public:
  struct Contexte {
    QString idm;
    QString idSuc;
    bool online = false;
  };
  static Contexte contexte();

  // Products at or below their alert level (3 without one); none when the server refuses.
  static QCoro::Task<Rows> ruptures();
  // Lots (and products without lots) expiring within `jours` days, expired ones included; local rows
  // sorted by date. barcode, produit, numero_lot, date_expiration, restant.
  static QCoro::Task<Rows> expirants(int jours);
  // The same read from `db`'s tables, named as the device's.
  static Rows expirantsLocaux(Executor& db, const Contexte& c, int jours);

  struct PageProduits {
    Rows rows;
    int total = 0;
    bool refusee = false;  // the server answered without success: keep what is shown
  };
  static constexpr int kTaillePage = 50;
  static QCoro::Task<PageProduits> produits(int page, QString recherche);
  // The lot lines (numero_lot, date_expiration, restant) of one product row.
  static QCoro::Task<Rows> lots(Row produit);

  // Days from `maintenant` to an expiry text, truncated toward zero (a date alone is its local
  // midnight); 9999 when the text is no date.
  static int joursAvant(const QString& texte, const QDateTime& maintenant);

  static QCoro::Task<QJsonObject> poster(ChampsFormulaire champs, int delaiMs);
};
