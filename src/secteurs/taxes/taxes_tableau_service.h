#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

// Amounts per currency, in the order the currencies were met; never added across currencies.
using TotauxTaxes = QList<QPair<QString, double>>;

// What a load of the tax home reads: the data path, the firm, the branch condition (empty: none)
// and the two days, both included.
struct FiltreTableauTaxes {
  bool enLigne = false;
  QString idm;
  QString branche;
  QString du, au;  // "yyyy-MM-dd"
};

// The firm's live services, labels and taxpayers; a count the answer did not give stays empty.
struct ComptesTaxes {
  std::optional<int> services, libelles, contribuables;
};

struct RafraichissementTaxes {
  TotauxTaxes totaux;
  ComptesTaxes comptes;
};

// One currency's share of each service over the period, services of one name added together.
struct RepartitionTaxes {
  QString devise;
  QList<QPair<QString, double>> services;  // "Autre" for a service without a name
  double total = 0;
};

// The monthly trend: the months in order, one series per currency with a value at every month.
struct TendanceTaxes {
  QStringList mois;
  QList<QPair<QString, QList<double>>> series;
};

// The tax home's reads and its one write, on the local tables or through the tax endpoint. No
// widgets. Online, an answer whose HTTP status is not 200 gives nothing (the figures shown stay);
// a failure (no network, time-out, an answer that is no JSON object) throws.
class TaxesTableauService {
 public:
  // The home's periods: "day", "week" (eight days), "month", "year", "custom".
  static QPair<QString, QString> bornes(const QString& periode, const QDate& aujourdhui,
                                        const std::optional<QPair<QDate, QDate>>& plage);
  static QString libellePeriode(const QString& periode, const std::optional<QPair<QDate, QDate>>& plage);
  // The operations sheet's spans: "today", "week" (today less seven days), "month", "year".
  static QPair<QString, QString> bornesOperations(const QString& periode, const QDate& aujourdhui);

  // The charts' nine colours; the tenth item takes the first again.
  static QColor couleur(int i);
  static QList<RepartitionTaxes> repartition(const Rows& parService);
  // Each service's share of its currency, rounded, "0%" when the currency's total is not above 0.
  static QStringList pourcentages(const RepartitionTaxes& r);
  static TendanceTaxes tendanceDe(const Rows& lignes);
  // "2024-03" reads "03" on the axis.
  static QString etiquetteMois(const QString& mois);

  // Rows of `devise` and `total` summed per currency ("FC" without one; no number counts 0).
  static TotauxTaxes totauxDe(const Rows& lignes);

  // Today's payments of one collector, matched by e-mail or name, in every branch.
  static QCoro::Task<std::optional<TotauxTaxes>> totauxCollecteur(FiltreTableauTaxes f, QString email,
                                                                  QString nom);
  static QCoro::Task<std::optional<TotauxTaxes>> totauxPeriode(FiltreTableauTaxes f);
  static QCoro::Task<std::optional<ComptesTaxes>> comptes(FiltreTableauTaxes f);
  // Totals and counts in one pass (8 s online).
  static QCoro::Task<std::optional<RafraichissementTaxes>> rafraichir(FiltreTableauTaxes f);
  static QCoro::Task<std::optional<QStringList>> collecteurs(FiltreTableauTaxes f);
  // Totals per service and currency over the period, the largest first.
  static QCoro::Task<std::optional<Rows>> parService(FiltreTableauTaxes f);
  // Totals per month ("yyyy-MM") and currency over the whole history.
  static QCoro::Task<std::optional<Rows>> tendance(FiltreTableauTaxes f);
  // The period's live payments, newest first, 200 at most locally (every branch held locally;
  // online the branch given).
  static QCoro::Task<std::optional<Rows>> operations(FiltreTableauTaxes f);
  // Marks the payment cancelled, to be sent.
  static QCoro::Task<> annuler(FiltreTableauTaxes f, QString iu);

  // Time-outs of the reads the endpoint's table leaves without one, so that a silent server never
  // holds the home for ever.
  static constexpr int kDelaiLectureMs = 30000;
  static constexpr int kDelaiRafraichirMs = 8000;
  static constexpr int kDelaiCollecteursMs = 10000;
};
