#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/serveur_client.h"
#include "core/types.h"

class QJsonObject;
class QJsonValue;
class QVariant;

// The generic table actions of the transport endpoint, for the screens in online-only mode. No
// state and no retry: each call gives its result or throws ErreurMeruva, whose text the screen shows
// after its own prefix.
class TransportApi {
 public:
  static constexpr const char* kChemin = "/meruva/mob/api_transport_mobile.php";
  static constexpr int kDelaiMs = 30000;

  // The answer object when its status is "success". The HTTP status is not looked at: a body that
  // decodes is judged by its content.
  static QCoro::Task<QJsonObject> post(ChampsFormulaire formulaire);
  static QCoro::Task<Rows> lister(QString idm, QString orderBy, QString orderDir, QString table, Row where,
                                  int limit = 0);
  static QCoro::Task<> upsert(QString idm, Row ligne, QString table);
  static QCoro::Task<> updateChamps(Row champs, QString idm, QString table, QString id = {}, QString iu = {});
  // Its form, for a step of a call that does more.
  static ChampsFormulaire champsMaj(const Row& champs, const QString& idm, const QString& table,
                                    const QString& id = {}, const QString& iu = {});

  // Absent or null: no row; a list of objects: one row each; anything else throws.
  static Rows liste(const QJsonValue& valeur);
  // A wire value as a number: decimal point only; what is no number reads 0.
  static double nombre(const QVariant& valeur);
};
