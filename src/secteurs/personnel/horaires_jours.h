#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QList>
#include <QString>

// The service hours of one branch, for the screen that edits them: on the local table
// `horaires_service` or through the attendance endpoint (internet_only "oui").
namespace horairesService {
struct Jour {
  QString jour;
  QString debut = QStringLiteral("08:00");
  QString fin = QStringLiteral("17:00");
  bool actif = true;
};
struct Horaires {
  QList<Jour> jours;  // Lundi to Dimanche, seven
  int tolerance = 0;  // minutes, 0 to 60 on the screen
};
struct Contexte {
  QString idm;    // "default_idm" when missing
  QString idSuc;  // "default_id_suc" when missing
  bool enLigne = false;
  static Contexte lire();
};

const QStringList& joursSemaine();
// Every day 08:00 to 17:00 and worked, tolerance 0.
Horaires defauts();
// The seven day objects in weekday order, as saved and sent.
QJsonArray joursJson(const Horaires& h);
// "HS" + firm + "_" + branch + "_" + weekday: the same day of a branch has one id on every device.
QString iuJour(const QString& idm, const QString& idSuc, const QString& jour);

// The branch's hours over the defaults. A failure (database, transport, an answer whose data is no
// list) throws; a branch without rows is a success.
QCoro::Task<Horaires> charger(Contexte c);
// Writes the seven days in one transaction (local) or posts them (online), then the preferences
// `horaires_service` and `minutes_tolere`. A refusal throws "Exception: " + the server's message or
// "Échec"; nothing is written when the post or the transaction fails.
QCoro::Task<> enregistrer(Contexte c, Horaires h);
}  // namespace horairesService
