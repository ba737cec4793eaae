#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/serveur_client.h"
#include "core/types.h"

// What one gathering of the cash report gives. The opening-balance row is not in `lignes` yet:
// the documents insert it (insererSoldeInitial).
struct DonneesRapportCaisse {
  QStringList devises;
  QMap<QString, double> soldesInitiaux;
  Rows lignes;
};

struct TotauxCaisseDevise {
  double entree = 0;
  double sortie = 0;
  double solde = 0;
};
using TotauxRapport = QHash<QString, TotauxCaisseDevise>;

// The criteria and the figures of the cash report ("Rapport de trésorerie"): the tills' entries
// and exits of a period, per currency, from the local tables or from the account server when the
// device works online only. The screen owns one; it stores nothing and caches nothing.
class RapportCaisseScreenState {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_rapport_caisse.php";
  static constexpr int kDelaiMs = 15000;

  // Settings read by _loadSettings.
  QString internetOnly = QStringLiteral("non");
  QString idm;
  QString idsuc;
  QString devise = QStringLiteral("FC");
  QString role;
  QString succursale;  // empty: every branch
  QString nomSuccursale;

  Rows utilisateurs;    // the all-users entry first once loaded
  QStringList comptes;  // "Tous" first once loaded
  QString compte;       // the account field

  bool enLigne() const { return internetOnly == QLatin1String("oui"); }
  bool _isAdmin() const { return role.toLower() == QLatin1String("admin"); }

  QCoro::Task<> _loadSettings();
  QCoro::Task<> _loadUsers();
  QCoro::Task<> chargerModesPaiement();
  QCoro::Task<DonneesRapportCaisse> _loadReportData(QString debut, QString fin, QString utilisateur,
                                                    QString compteChoisi, bool tousUtilisateurs);
  QCoro::Task<DonneesRapportCaisse> _loadReportDataLocal(QString debut, QString fin, QString utilisateur,
                                                         QString compteChoisi, bool tousUtilisateurs);
  // The local gathering itself (the database answers at once).
  DonneesRapportCaisse lireLocal(const QString& debut, const QString& fin, const QString& utilisateur,
                                 const QString& compteChoisi, bool tousUtilisateurs) const;
  // The decoded answer when its status is "success"; throws with the French reason otherwise.
  QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire champs);

  Rows _formatOperations(const Rows& sources, const QStringList& devises) const;
  static TotauxRapport _calculateTotals(const Rows& lignes, const QStringList& devises);
  static double _calculateCurrentBalance(const Rows& lignes, int i, const QString& devise);
  // The running balance of every row at once, for the documents.
  static QList<double> soldesCourants(const Rows& lignes, const QString& devise);
  // "SOLDE INITIAL" first when any opening balance was recorded.
  static void insererSoldeInitial(Rows& lignes, const QStringList& devises,
                                  const QMap<QString, double>& soldes);
  // Who the documents name as cashier for the user field.
  QString nomCaissier(const QString& utilisateur) const;
};
