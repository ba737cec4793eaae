#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/types.h"

// The car park's cash report: cash-ins (money in) and expense lines (money out) of a period, one group
// of columns per currency with a running balance, on A4 landscape. Widget-free.
namespace rapportCaisseParking {

struct Ligne {
  bool depense = false;
  QString date_operation;
  QString heure;
  QString libelle;
  QString client;
  QString devise;
  qint64 centimes = 0;
};

struct Totaux {
  qint64 entree = 0;  // cents
  qint64 sortie = 0;
};

struct Rapport {
  QStringList devises;  // the service currency and every currency read, ascending
  QList<Ligne> lignes;  // by date, then time (expenses first on their day)
  QMap<QString, Totaux> totaux;
};

struct Entete {
  QString entreprise;
  QString adresse;
  QString telephone;
  QString debut;
  QString fin;
  QString succursale;  // the branch line's name
};

Rapport construire(const Rows& encaissements, const Rows& depenses, const QString& deviseService);
// The header from the preferences ("PARKING" when the firm has no name).
Entete entete(const QString& debut, const QString& fin, const QString& succursale);
QByteArray _buildPdf(const Rapport& rapport, const Entete& entete, int* pages = nullptr);

}  // namespace rapportCaisseParking
