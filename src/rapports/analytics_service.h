#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

struct LigneTendance {
  int m = 0;
  QString devise;
  double ca = 0;
  double qte = 0;
};
struct LigneCategorie {
  QString cat;
  QString devise;
  double val = 0;
};
struct LigneTop {
  QString prod;
  QString devise;
  double qte = 0;
  double ca = 0;
};
struct ProduitChoix {
  QString barcode;
  QString produit;
};

// The filters of one card; empty texts mean every branch, currency or product.
struct FiltreAnalytics {
  QString annee;
  int mois = 1;
  QString idSuc;
  QString devise;
  QString barcode;
  int limite = 5;
};

// The rows of the sales analytics panel: grouped and summed by the local database, or asked from
// the analytics endpoint on an online-only device. The stand-in answers with the same statements.
namespace analytics {
inline constexpr auto kChemin = "/meruva/mob/api_dashboard_analytics.php";
inline constexpr int kDelaiMs = 25000;
inline constexpr int kPageProduits = 25;

QStringList anneesLocales(Executor& db, const QString& idm);
QStringList devisesLocales(Executor& db, const QString& idm);
QList<LigneTendance> tendanceLocale(Executor& db, const QString& idm, const FiltreAnalytics& f);
QList<LigneCategorie> categoriesLocales(Executor& db, const QString& idm, const FiltreAnalytics& f);
QList<LigneTop> topLocal(Executor& db, const QString& idm, const FiltreAnalytics& f);
QList<ProduitChoix> produitsLocaux(Executor& db, const QString& idm, const QString& q, int offset);

// One call of the endpoint: the `data` rows of a "success" answer, else none. A failed transfer
// or a body that is not JSON throws.
QCoro::Task<Rows> _post(QString idm, QString action, ChampsFormulaire champs);

// The rows of each card from wherever the device reads them. Failures throw (the panel then
// leaves the card empty).
struct Source {
  QString idm;
  bool enLigne = false;
  QCoro::Task<QStringList> annees() const;
  QCoro::Task<QStringList> devises() const;
  QCoro::Task<QList<LigneTendance>> tendance(FiltreAnalytics f) const;
  QCoro::Task<QList<LigneCategorie>> categories(FiltreAnalytics f) const;
  QCoro::Task<QList<LigneTop>> top(FiltreAnalytics f) const;
  QCoro::Task<QList<ProduitChoix>> produits(QString q, int offset) const;
};
}  // namespace analytics
