#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QString>

#include "caisse/api_appercu_ventes.h"
#include "fidelite/fidelite_types.h"

class Executor;

// Which screen computes: the checkout and the till share the rules but differ in rate, base,
// discount, roles and how strictly they read the server.
enum class CopiePoints { Appercu, Caisse };

// The earning settings, read from the preference store at every computation.
struct ReglagesPoints {
  bool regleMontant = false;  // "oui": points per amount; else per product
  QString mode;               // the raw preference, sent as is
  QString pointsFidelite = QStringLiteral("0");
  QString montantPoints = QStringLiteral("0");
  QString deviseCible = QStringLiteral("USD");

  static ReglagesPoints depuisStore();
  double pointsParPas() const;
  double montantDuPas() const;
};

// The open basket whose points are counted: the user's lines, or a restaurant table's.
struct PanierPoints {
  QString idm;
  QString idSuc;
  QString facture;  // the owner's user id
  bool parTable = false;
  QString tableIu;
};

struct EntreePoints {
  CopiePoints copie = CopiePoints::Appercu;
  PanierPoints panier;
  bool enLigne = false;
  double taux = 0;                // francs per dollar; not above 1 counts as 2300
  double convertedTotal = 0;      // checkout: reused when above 0
  double totalTTC = 0;            // till: the base when nothing else is found
  QString remise;                 // as typed in the payment panel
  QString deviseRemise;           // checkout: the discount's currency
  PointsParRole rolesPrecedents;  // till: kept under the amount rule
};

struct ResultatPoints {
  double totalPoint = 0;
  PointsParRole roles;
};

namespace pointsPanier {
// Only FC and USD convert into each other; any other pair is returned as is.
double convertirPourPoints(double montant, const QString& devise, const QString& cible, double taux);

// The local sums, on the open basket (status 3). The product of a line is the firm's row with its
// barcode in the line's own branch, else the firm's lowest id.
QList<QPair<QString, double>> totauxParDevise(Executor& db, const PanierPoints& p);
double sommePointsProduits(Executor& db, const PanierPoints& p);
PointsParRole pointsParRole(Executor& db, const PanierPoints& p);

bool aucunRole(const PointsParRole& r);

// The whole computation; never throws (0 points on an unexpected error). `api` posts to the
// checkout endpoint (the checkout's shared request, or the till's own).
QCoro::Task<ResultatPoints> calculer(EntreePoints e, AppelApiAppercu api);
QCoro::Task<PointsParRole> rolesDuPanier(EntreePoints e, AppelApiAppercu api);

// The till's own request: one form post, 15 s, no retry; "HTTP n", "Réponse serveur invalide pour
// '<action>'" and the answer's message or "Erreur API" are its failures.
QCoro::Task<QJsonValue> appelerApiFidelite(QString action, ChampsAppercu champs);

// The sale's loyalty line (insert_gestion_fidelite), through `api` as one operation under the line's own
// key (`iu`, the sale's): asked again after a cut, its points are not credited twice.
QCoro::Task<> crediterUneFois(AppelApiAppercu api, ChampsAppercu ligne);
}  // namespace pointsPanier
