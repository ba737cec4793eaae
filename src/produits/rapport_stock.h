#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/types.h"
#include "tableur/spreadsheet_reader.h"

class Executor;

// What the product-list PDF is laid out from: plain data only, so that it can cross to a worker.
struct DonneesRapportStock {
  QStringList headers;
  QList<QStringList> rows;
  QList<QStringList> totalRows;
  int numericFrom = 3;
  QString entreprise;
  QString adresse;
  QString telephone;
  QString user;
  QString nomSuccursale;
  QString dateGen;
  QString titre = QStringLiteral("LISTE DES PRODUITS");
};

// "Rapport Stock Restant": one branch's products with stock, prices, values and totals per
// currency, as a PDF or a workbook, and the workbook the product import reads back.
class RapportStock {
 public:
  static QStringList entetes(bool admin);
  // Two decimals, a point, no grouping.
  static QString deuxDecimales(double x);

  struct Tableau {
    QList<QStringList> lignes;
    QList<QStringList> totaux;
    int groupes = 0;
  };
  // The product rows and the total rows. `pourClasseur` trims the currency (the PDF keeps it as
  // stored) and writes the totals' numbers as the workbook writer reads them.
  static Tableau tableau(const Rows& produits, bool admin, bool pourClasseur);

  // Live products of the branch ordered by name; `stock` keeps those with a quantity above 0.
  static Rows produitsLocaux(Executor& db, const QString& idm, const QString& idSuc, bool stock, bool import);
  // A category's server id to its name, for the re-importable workbook.
  static QHash<QString, QString> categoriesImport(Executor& db, const QString& idm);

  static LignesTableur _construireLignesProduitsExcel(const Rows& produits, bool admin);
  static LignesTableur _construireLignesProduitsImport(const Rows& produits,
                                                       const QHash<QString, QString>& cats);

  // Safe off the UI thread once the PDF font is registered (polices_pdf::famille()).
  static QByteArray renderProduitsPdf(const DonneesRapportStock& d, int* pages = nullptr);
};
