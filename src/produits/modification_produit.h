#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// Values in the order the server reads them.
using ValeursOrdonnees = QList<QPair<QString, QVariant>>;

// One save of the edit form, its fields already read.
struct DemandeModification {
  QString idm, idsuc;
  qint64 id = 0;                  // the edited row (hybrid)
  QString ancienBarcode;          // normal form; empty when the product had none
  QString nouveauBarcode;         // normal form, never empty
  ValeursOrdonnees data;          // the row's new values
  ValeursOrdonnees champsToutes;  // what every branch gets (name, prices)

  bool barcodeChange() const { return !ancienBarcode.isEmpty() && ancienBarcode != nouveauBarcode; }
};

// The choice lists of the edit form.
struct ListesModification {
  QStringList categories, fournisseurs, emplacements;
};

// Saving an edited product: the barcode change on the server then on the device's journal, sales
// and branch copies, the row update, the fields for the other branches; and what the form loads.
class ModificationProduit {
 public:
  static constexpr int kDelaiApiMs = 15000;
  static constexpr int kDelaiBarcodeMs = 30000;
  static constexpr int kDelaiStockMs = 20000;

  // Online-only requests of the form; the answer when its status is "success", else throws.
  static QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire champs,
                                                   int delaiMs = kDelaiApiMs);

  // Throws with the reason the server gave, or why it could not be asked. `iu`, the product's key, lets the
  // server tell a change sent again from another product's code.
  static QCoro::Task<> _changerBarcodeServeur(QString idm, QString ancien, QString nouveau, QString iu);
  // Whether another product of the firm on this device (live or deleted) holds the code.
  static bool codeBarresPris(Executor& ex, const QString& idm, const QString& code, const QString& ancien);

  // The local writes of a hybrid save, in one transaction.
  static void ecrireLocal(const DemandeModification& d, const Row& valeurs, const Row& toutes);
  // Hybrid save; throws on failure with nothing written locally.
  static QCoro::Task<> enregistrerLocal(DemandeModification d);
  // Online-only save; gives the answer's `action`.
  static QCoro::Task<QString> enregistrerEnLigne(DemandeModification d);

  // The category reference stored for a name: its id_enligne when one is set.
  static QString idCategorie(const QString& nom, const QString& idm);
  static QCoro::Task<ListesModification> chargerListes(bool enLigne, QString idm, QString idsuc);
  // At least 1; 2 when the count fails, so that the price question is asked.
  static QCoro::Task<int> nombreSuccursales(bool enLigne, QString idm);
  // Hybrid: the journal's figure, stored in the row too.
  static QCoro::Task<std::optional<double>> stockReel(bool enLigne, QString idm, QString idsuc,
                                                      QVariant barcode);

  static QByteArray json(const ValeursOrdonnees& valeurs);
};
