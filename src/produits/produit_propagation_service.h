#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>

// Carries the fields of a product edit that the firm's other branches must get (name, prices) to
// the account server; what cannot be sent waits in a queue kept in the preference store and goes
// again, in order, at each pass of the synchronisation engine.
class ProduitPropagationService {
 public:
  static constexpr int kMaxAttente = 500;
  static constexpr int kDelaiMs = 30000;
  static const QString kCleAttente;  // "propagation_produits_attente"

  // True when the server accepted the fields, or when there was nothing to send; a failure is queued.
  static QCoro::Task<bool> propager(QString barcode, QJsonObject champs, QString idm, QString sucOrigine);
  // Sends the queue from its head and stops at the first failure; gives the number of items sent.
  // A call while a run is going on gives 0 at once, so that no item goes twice.
  static QCoro::Task<int> vider();

  static QCoro::Task<bool> _envoyer(QJsonObject item);
  static void _enfiler(const QJsonObject& item);
  static QList<QJsonObject> _lire();
  // The fields as one JSON object text: name first, then the prices in the edit form's order.
  static QByteArray texteChamps(const QJsonObject& champs);
};
