#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// The verdict of the reward rule on one purchase; `rang` 0 is the neutral verdict.
struct ResultatRecompense {
  bool accordee = false;
  int rangAtteint = 0;
  int rang = 0;
  double pourcent = 0;
  double remise = 0;
  QString devise;
  int achatsRestants = -1;
};

// The n-th purchase reward: counted on the firm's recorded invoices each time, never written.
class FideliteRecompense {
 public:
  FideliteRecompense() = delete;
  static constexpr int kDelaiMs = 20000;

  static QCoro::Task<ResultatRecompense> pour(QString client, QString devise, QString telephone,
                                              double montant);
  static QString libelle();
  static bool active();
  static double pourcent();
  static int rang();
  static double minimum();
  static QString devise();
  static bool repeter();
  static QCoro::Task<int> achatsComptes(QString client, QString devise, QString telephone, double minimum);

  // The arithmetic of the verdict once n earlier qualifying purchases are known.
  static ResultatRecompense verdict(int n, bool qualifie, double montant, int rang, double pourcent,
                                    const QString& devise, bool repeter);
};
