#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

#include "core/serveur_client.h"
#include "core/types.h"

// The firm's expense categories (table categories_depenses), shared by its branches: seeded once per
// device with the defaults, completed with the cross-border ones when the firm uses financial
// messaging, locally or through the server in online-only mode. Keeps no state of its own.
class CategoriesDepensesService {
 public:
  static const QString kChemin;  // "/meruva/mob/api_categories_depenses.php"
  static constexpr int kDelaiMs = 20000;
  static const QStringList& defauts();            // the 27, in order
  static const QStringList& transfrontalieres();  // the 3

  struct Ctx {
    QString idm;
    QString internetOnly;
    bool online() const { return internetOnly == QLatin1String("oui"); }
  };

  QCoro::Task<Rows> getCategories();
  QCoro::Task<bool> ajouter(QString libelle);
  QCoro::Task<> supprimer(QString iu);

  static Ctx _ctx();
  void _seedLocalSiVide(const QString& idm);
  static Rows _defautsMemoire();
  QCoro::Task<> _assurerCategoriesTransfrontalieres(QString idm);
  // "CDP", the device's twelve microsecond digits and the random tail.
  static QString _genIu();
  QCoro::Task<Rows> _brutes(QString idm);
  QCoro::Task<QJsonObject> _post(ChampsFormulaire champs);
};
