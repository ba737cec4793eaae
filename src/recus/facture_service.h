#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include "core/types.h"

class QWidget;

// A plain A4 invoice of sale lines for the screens that invoice outside the receipt screen (bus
// hire), and what the user does with it: share, show or keep a copy.
class FactureService {
 public:
  FactureService() = delete;

  // Lines: maps holding produit, tot_pv, devise, date_operation and heure.
  static QCoro::Task<QByteArray> generateA4(QString adresseEntreprise, QString adresseClient,
                                            QString nomClient, QString telClient, QDateTime date,
                                            QString entreprise, QString numero, QString telEntreprise,
                                            Rows lignes);
  // Ends when the dialog has closed; the action chosen may still be running.
  static QCoro::Task<> showPrintDialog(QPointer<QWidget> ecran, QByteArray pdf);
  static QCoro::Task<QString> _getAppStorageDirectory();

 private:
  static QByteArray miseEnPage(const QString& adresseEntreprise, const QString& adresseClient,
                               const QString& nomClient, const QString& telClient, const QDateTime& date,
                               const QString& entreprise, const QString& numero, const QString& telEntreprise,
                               const Rows& lignes);
};
