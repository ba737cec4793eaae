#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/types.h"
#include "tableur/spreadsheet_reader.h"

// One product read from a workbook: the 13 column keys, each with its cell's text.
using ProduitClasseur = QMap<QString, QString>;

// What an import did. `erreur` is set when a local batch failed: the batches before it stay written
// and are counted.
struct ResultatImportProduits {
  int imported = 0;
  int ignored = 0;  // already there, or no free barcode found
  int online = 0;
  int sansDevise = 0;
  QString erreur;
  QMap<QString, int> carte() const;
};

// The products workbook of 13 columns: the template, its reading into product maps, their import
// (local database, or the account server in online-only mode) and the catalogue's export rows.
class ProduitsExcelService {
 public:
  using Progression = std::function<void(int fait, int total)>;
  static constexpr int kLotLocal = 300;
  static constexpr int kLotEnLigne = 100;
  static constexpr int kDelaiEnLigneMs = 60000;
  static constexpr int kEssaisCodeMax = 1000;

  static const QStringList& entetes();
  static const QStringList& cles();

  // Throws ErreurFormatTableur, naming the line, for a number that is none or is negative, or an
  // expiry that is no date; expiries come back as "yyyy-MM-dd", currencies as the lists write them.
  static QList<ProduitClasseur> parser(const LignesTableur& rows);
  static QCoro::Task<ResultatImportProduits> importer(QList<ProduitClasseur> produits,
                                                      Progression progression = {});
  static LignesTableur modeleRows();
  // categories: a category's id_enligne (text) to its name.
  static LignesTableur lignesPourImport(const Rows& produits, const QHash<QString, QString>& categories);
  static QString dateIso(const QVariant& valeur);

  static bool _estEntete(const QStringList& ligne);
  static QString _nombreRelisible(const QVariant& valeur);
  // A cell's number (`lecteurNombre::lireCellule`), 0 for anything else.
  static double _lireNombre(const QString& texte);
  // The product maps as the server reads them (13 text members each, column order).
  static QByteArray jsonLot(const QList<ProduitClasseur>& lot);
};
