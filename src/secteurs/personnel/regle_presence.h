#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <optional>

#include "core/types.h"

// A day's service hours as the rule reads them; empty start and end: a day without hours.
struct HoraireJour {
  QString heureDebut;
  QString heureFin;
  int minutesTolere = 0;
};

// One arrival or departure of a worker (a row of `travailleurs`: iu, nom, telephone).
struct Pointage {
  Row travailleur;
  QString type;    // "arrivee" or "depart"
  QString date;    // "yyyy-MM-dd"
  QString heure;   // "HH:mm", as pointed
  QString source;  // "qr_app" or "manuel"
  QString idm;
  QString idSuc;
};

// What the rule did; each screen words it its own way.
struct ResultatPointage {
  bool refuse = false;  // an arrival or a departure of that day already stood; nothing was written
  QString type;
  QString heure;         // the counted arrival, the departure, or for a refusal the time already held
  QString heurePointee;  // as pointed
  int tolerance = 0;     // taken off the arrival
  QString statut;        // the class of the pointing
  int ecart = 0;         // in minutes, negative when early
  qint64 idLigne = 0;    // the row created or completed
  QString ailleurs;      // the firm's refusal when another device holds the worker's day: nothing written
};

// The one attendance rule: a pointing becomes the worker's row of the day in
// `presences_travailleur`, classed against the service hours of `horaires_service`.
class ReglePresence {
 public:
  static inline const QString kTable = QStringLiteral("presences_travailleur");
  // Minutes since midnight of "HH:mm" (no range check: "25:90" is 1590); none when unreadable.
  static std::optional<int> hm2min(const QString& texte);
  // "HH:mm" of a count of minutes, negative counted as 0, no wrap at 24 hours.
  static QString min2hm(int minutes);
  // "Lundi" to "Dimanche".
  static QString jourSemaine(const QDate& date);
  // The branch's own hours of that weekday, else those of the firm's branch with the highest row id;
  // a day off or no row: a day without hours.
  static HoraireJour horaireDuJour(const QString& idm, const QString& idSuc, const QString& jour);
  // The full new row of the day, named `iu` or a fresh key (the key order of the exchange does not matter
  // here).
  static Row newRow(const Pointage& p, const QString& jour, const HoraireJour& h, const QString& heure,
                    const QString& heureReelle = {}, const QString& statutArrivee = {},
                    const QString& statutDepart = {}, int ecartArrivee = 0, int ecartDepart = 0,
                    const QString& iu = {});
  // "PTZ" + firm + epoch ms + the random tail of newIu: the clock alone repeats within a millisecond.
  static QString iuPointage(const QString& idm);
  // Applies the rule; a refusal leaves the row as it was. The day's first pointing takes the worker's
  // day from the server before its row is written. Database failures pass to the caller.
  static QCoro::Task<ResultatPointage> enregistrer(Pointage p);
  // The wording of a refusal, shared by the scan and the register; empty when it was accepted.
  static QString messageRefus(const ResultatPointage& r);
  // The card-scan screen's wording of a result.
  static QString messageScan(const ResultatPointage& r, const QString& nom);

 private:
  static ResultatPointage appliquer(const Pointage& p, const QString& iu);
};
