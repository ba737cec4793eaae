#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "core/types.h"

// A plain A4 invoice of sale lines for the screens that invoice outside the receipt screen (bus
// hire), and the files its actions use (recus/facture_ecran.h offers them).
class FactureService {
 public:
  FactureService() = delete;

  // Lines: maps holding produit, tot_pv, devise, date_operation and heure.
  static QCoro::Task<QByteArray> genererA4(QString adresseEntreprise, QString adresseClient,
                                           QString nomClient, QString telClient, QDateTime date,
                                           QString entreprise, QString numero, QString telEntreprise,
                                           Rows lignes);
  // The PDF in a temporary file of its own, which sharing and showing use; throws when unwritable.
  static QString ecrireTemporaire(const QByteArray& pdf);
  // A dated copy of `temporaire` under Quovane in the documents folder: its path, or nothing when the
  // folder or the copy failed. Throws when storage is refused.
  static QCoro::Task<std::optional<QString>> sauvegarderCopie(QString temporaire);
  static QCoro::Task<QString> dossierStockageAppli();

 private:
  static QByteArray miseEnPage(const QString& adresseEntreprise, const QString& adresseClient,
                               const QString& nomClient, const QString& telClient, const QDateTime& date,
                               const QString& entreprise, const QString& numero, const QString& telEntreprise,
                               const Rows& lignes);
};
