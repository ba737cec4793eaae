#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/inscription_ecole_service.h"

// The pupil workbook: its template, the reading of a filled one (17 columns by position, an optional
// header row) and the import of its rows, locally in lots of 500 with one enrolment each, or to the
// server in lots of 100 on an online-only device.
class ApprenantsExcelService {
 public:
  static constexpr int kColonnes = 17;
  static constexpr int kLotLocal = 500;
  static constexpr int kLotEnLigne = 100;
  static constexpr int kDelaiLotMs = 60000;
  static const QString kEndpoint;  // /meruva/mob/api_import_apprenants.php

  struct Resultat {
    int imported = 0;
    int ignored = 0;
    int online = 0;
  };
  using Progression = std::function<void(int traites, int total)>;

  static const QStringList& cles();
  static QList<QStringList> modeleRows();
  // Throws, naming the sheet's line, on a date cell that is no real date.
  static Rows parser(const QList<QStringList>& rows);
  static bool _estEntete(const QStringList& row);
  // "yyyy-MM-dd", empty for an empty cell, nothing when the cell is no real date.
  static std::optional<QString> _date(const QString& texte);
  // Empty when no such day exists.
  static QString _fmt(int annee, int mois, int jour);
  // Throws when the rows cannot be written (already written lots stay).
  QCoro::Task<Resultat> importer(Rows rows, QString classe, Progression progression, QString optiona,
                                 QString section);

 private:
  QCoro::Task<Resultat> importerEnLigne(Rows rows, QString classe, Progression progression, QString optiona,
                                        QString section);
  QCoro::Task<Resultat> importerLocal(Rows rows, QString classe, Progression progression, QString optiona,
                                      QString section);

  InscriptionEcoleService _inscriptions;
};
