#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

#include "impression/impression_routee.h"

class QPainter;

// Every character made printable in Latin-1: typographic signs become their plain forms, anything
// else above U+00FF is dropped (a surrogate pair counts as one character).
QString latin1Pdf(const QString& texte);

// The one-page test sheet of a full-page printer: frame and ruler (to see scaling), a grey
// gradient (to see the driver) and a barcode (to see sharpness).
class PageTestPdf {
 public:
  static inline const QString kCode = QStringLiteral("2026090100033");

  static QByteArray construire(const FormatPage& format, const QString& imprimante,
                               const QString& pilote = {});

  struct Graduation {
    double positionMm = 0;
    double longueurMm = 0;
  };
  // The ticks of a ruler of that length: one every 10 mm from 0, every fifth one long.
  static std::vector<Graduation> graduations(double longueurMm);
  // The left part of the footer: the printer and its driver, Latin-1.
  static QString piedGauche(const QString& imprimante, const QString& pilote);

  static void _regle(QPainter& p, double xPt, double yPt, double longueurMm);
  static void _degrade(QPainter& p, double xPt, double yPt, double cotePt);
};
