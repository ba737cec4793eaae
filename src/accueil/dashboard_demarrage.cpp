/*
 * Chooses which home a role and sector get, and prepares the local tables the trading home relies
 * on. Routing is pure text logic that yields a screen name, or an empty string to stay, and the
 * category invitation reuses that result so the two cannot disagree. The database helpers log
 * standard exceptions rather than letting them out.
 */
#include "accueil/dashboard_demarrage.h"

#include <QDebug>
#include <QSet>

#include "auth/permissions_utilisateur.h"
#include "core/executor.h"
#include "core/termes_secteur.h"
#include "core/unites_mesure.h"

namespace dashboardDemarrage {

QString cibleSecteur(const QString& role, const QString& secteur, const QString& hotelAncienneConfig) {
  // Role is tested before sector, so PRESENCE gets its screen in whatever sector it works.
  // PRESENCE_CARTE needs a school too; elsewhere it falls through to the sector rules.
  if (role == QStringLiteral("PRESENCE")) return QStringLiteral("PresenceQrScreen");
  if (role == QStringLiteral("PRESENCE_CARTE") && estSecteurEcole(secteur))
    return QStringLiteral("PresenceCartesScreen");
  static const QList<QPair<QString, QString>> exacts = {
      {QStringLiteral("EPARGNE ET CREDIT"), QStringLiteral("DashboardPage")},
      {QStringLiteral("ONG"), QStringLiteral("DashboardPage")},
      {QStringLiteral("TRANSPORT ET LOGISTIQUE"), QStringLiteral("TransportLogistiqueDashboard")},
      {QStringLiteral("CHANGE ET MOBILE MONEY"), QStringLiteral("DashboardMobileMoney")},
      {QStringLiteral("DorvelBank"), QStringLiteral("DashboardCoopecScreen")},
      {QStringLiteral("SERVICE ABONNEMENT"), QStringLiteral("DashboardServiceAbonnement")},
      {QStringLiteral("LOCATION BUS AUX ENTREPRISES"), QStringLiteral("DashboardBusScreen")},
      {QStringLiteral("SALLE DE SPORT"), QStringLiteral("DashboardSalleSportScreen")},
      {QStringLiteral("EPARGNE A LA CARTE"), QStringLiteral("DashboardEpargneCarteScreen")},
      {QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"), QStringLiteral("DashboardTaxesScreen")},
      {QStringLiteral("PARKING"), QStringLiteral("DashboardParkingScreen")},
  };
  // The first match wins, so list order matters if two labels can match the same sector.
  for (const auto& [s, ecran] : exacts)
    if (estSecteur(secteur, s)) return ecran;
  // A rental firm's own home is the goods board's dashboard, never the hotel's.
  const bool location = estSecteur(secteur, u"LOCATION DES BIENS");
  // A hotel whose setting is "oui" skips this branch and gets the empty result, so it keeps the
  // trading home.
  if (estSecteurHotel(secteur) && !location && hotelAncienneConfig != QStringLiteral("oui"))
    return QStringLiteral("HotelDashboard");
  return {};
}

bool inviteCategoriesPour(const QString& role, const QString& secteur, const QString& hotelAncienneConfig) {
  return !estSecteurEcole(secteur) && !secteurMedical(secteur) &&
         cibleSecteur(role, secteur, hotelAncienneConfig).isEmpty();
}

void insertDefaultUnites(Executor& db, const QString& idm) {
  for (const QString& u : {QStringLiteral("KG"), QStringLiteral("PIECES")}) {
    // The try sits inside the loop so that a failure on KG still lets PIECES be attempted.
    try {
      if (!db.rawQuery(QStringLiteral("SELECT 1 FROM unite_mesure WHERE unite = ? LIMIT 1"), {u}).isEmpty())
        continue;
      db.insert(QStringLiteral("unite_mesure"), unitesMesure::ligne(u, QStringLiteral("Cartons"), idm));
    } catch (const std::exception& e) {
      qWarning().noquote() << "_insertDefaultUnites:" << u << e.what();
    }
  }
}

bool categoriesVides(Executor& db) {
  try {
    return db.rawQuery(QStringLiteral("SELECT 1 FROM categories LIMIT 1")).isEmpty();
  } catch (const std::exception& e) {
    qWarning().noquote() << "initiateCategorie:" << e.what();
    // A failed read answers false, so an error is not mistaken for an empty table.
    return false;
  }
}

}  // namespace dashboardDemarrage
