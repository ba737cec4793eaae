#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class Executor;

// Today's figures of the home cards, each a text ready to show.
struct DashboardStats {
  QString total_produits = QStringLiteral("-");
  QString total_biens = QStringLiteral("0.00");
  QString total_ventes = QStringLiteral("-");
  QString total_clients = QStringLiteral("0");
  QString total_categories = QStringLiteral("0");
  QString total_entrees = QStringLiteral("0.00");
  QString totaux_tresorerie = QStringLiteral("0.00");
  QString total_depenses = QStringLiteral("0.00");
  QString solde_tresorerie = QStringLiteral("0.00");
  QString total_benefices = QStringLiteral("0.00");
  QString total_tables = QStringLiteral("0");
  QString total_medecins = QStringLiteral("0");
  QString total_frais_autres = QStringLiteral("0");
  QString total_proformas = QStringLiteral("0");
  QString total_options = QStringLiteral("0");
  QString total_annees = QStringLiteral("0");
  QString taux_absence_mois = QStringLiteral("0%");

  static const QStringList& cles();
  QString valeur(const QString& cle) const;
  // From the server's `data`: a missing or null key keeps its default; any value that is not a
  // string throws.
  static DashboardStats fromJson(const QJsonObject& data);
};

// Computes the figures from the local database, or asks the account server for them on an
// online-only device. One per home screen.
class DashboardStatsService {
 public:
  static const QString kChemin;  // "/meruva/mob/api_dashboard_stats.php"
  static constexpr int kDelaiMs = 15000;
  // The synced tables the figures are computed from: a home reads them again when a reception names one.
  static const QStringList& tablesLues();

  // Absent override: the stored branch; an empty one: every branch of the firm. Never fails.
  QCoro::Task<DashboardStats> loadAll(std::optional<QString> idSucOverride = std::nullopt);

  // The local figures, on the given database (the benchmark calls it directly).
  static DashboardStats calculerLocal(Executor& db, const QString& idm, const QString& idSuc,
                                      const QString& secteur, const QString& voirRapportVente,
                                      const QString& voirVenteJour, const QString& devise,
                                      const QString& aujourdhui);

 private:
  QCoro::Task<DashboardStats> _loadOnline(QString idm, QString idSuc, QString secteur, QString voirRapport,
                                          QString voirJour, QString devise);
};
