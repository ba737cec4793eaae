#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

// The device's running trip: its journal row in courses_transport and the keys of the preference
// store that the trip page, the expense form and the closing read. A trip runs while numero_course
// holds a text.
class CourseEnCours {
 public:
  CourseEnCours() = delete;

  // The running-trip keys in the order they are written; course_iu comes last.
  static const QStringList& cles();
  static bool enCours();
  // The trip number: the opening time to the second, "yyyyMMddHHmmss".
  static QString numero(const QDateTime& moment);

  // The choices of the sheet "Nouvelle course". A list that cannot be read is logged and stays empty.
  struct Listes {
    Rows destinations, chauffeurs, bus;
  };
  static QCoro::Task<Listes> chargerListes(bool enLigne, QString idm, QString idSuc);

  // What the sheet holds when "COMMENCER" is pressed; iu empty for no choice.
  struct Saisie {
    QString destinationIu, chauffeurIu, busIu;
    QString montant, kilometrage;
  };
  // The refusal of the first check that fails, in the order the sheet makes them; none when the
  // trip may open.
  static std::optional<QString> refus(const Saisie& s);
  // The amount once refus() passed: "1500,50" gives 1500.5.
  static double montant(const Saisie& s);
  static std::optional<Row> trouver(const Rows& lignes, const QString& iu);

  // Stores the journal row (on the server when online only), then writes the keys. The keys are
  // written only once the row is stored: a failure throws and leaves no trip running.
  static QCoro::Task<Row> ouvrir(bool enLigne, Row destination, Row chauffeur, std::optional<Row> bus,
                                 double montant, QString kilometrage);
};
