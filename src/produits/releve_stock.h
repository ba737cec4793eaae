#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <optional>

#include "core/types.h"

class Executor;
struct ContexteCatalogue;

// One line of a product's stock sheet.
struct LigneReleve {
  QString date;
  QString libelle;
  double entree = 0;
  double sortie = 0;
  double solde = 0;
  std::optional<QString> motif;  // none on the carried-over line
};

struct TotauxReleve {
  double entree = 0;
  double sortie = 0;
  double net() const { return entree - sortie; }
};

// A product's movements over a period with the balance carried over from before it: the stock
// journal and the sale lines that reduce stock, in date order with a running balance.
class ReleveStock {
 public:
  static const QString kSoldeReporte;

  // 0 "Report initial"; 1 entries, returns and inventory gaps; 2 other journal rows; 3 a sale.
  static int _rangMouvementFiche(const Row& row);
  static int _comparerMouvementsFiche(const Row& a, const Row& b);

  // The lines of fetched rows (sorted here) after the carried-over balance.
  static QList<LigneReleve> construire(const Rows& mouvements, double report, const QString& debut);
  static TotauxReleve totaux(const QList<LigneReleve>& lignes);
  // The tooltip of a "Report initial" or "Inventaire (écart)" line; empty for the others.
  static QString texteAide(const LigneReleve& ligne);

  // Local sources: the sales first, then the journal; the balance before `debut`.
  static Rows mouvementsLocaux(Executor& db, const QString& barcode, const QString& idm, const QString& idSuc,
                               const QString& debut, const QString& fin);
  static double reportLocal(Executor& db, const QString& barcode, const QString& idm, const QString& idSuc,
                            const QString& debut);

  // The lines of the period, from the server in online-only mode, else from the local database.
  static QCoro::Task<QList<LigneReleve>> charger(ContexteCatalogue c, QString barcode, QString debut,
                                                 QString fin);

  // "yyyy-MM-dd" again from a date text; the text as is when it is no date.
  static QString normaliserDate(const QString& texte);
};
