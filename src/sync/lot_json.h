#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "core/types.h"

// The "data" field of a push batch, written straight from the rows read: the same text as a
// QJsonArray of one QJsonObject per row in compact form (keys sorted, "_lid" and "_base" added),
// without building those objects, which cost more than the read and the post together.
class LotJson {
 public:
  // lignesPrevues: how many rows will come, to take room for them after the first one.
  explicit LotJson(const QStringList& colonnes, int lignesPrevues = 0);
  void ajouterLigne(const QVariantList& valeurs, qint64 lid, std::optional<double> base = std::nullopt);
  int taille() const { return _lignes; }
  // The array as it stands, closed: kept whole after each row rather than copied to be closed.
  const QByteArray& texte() const { return _texte; }

 private:
  static constexpr int kLid = -1;
  static constexpr int kBase = -2;
  struct Cle {
    QByteArray texte;  // "name":
    int source;        // column index, or kLid / kBase
  };
  int _colonneBase = -1;  // a column of that name, sent when the row has no baseline
  QList<Cle> _cles;
  QByteArray _texte = QByteArrayLiteral("[]");
  int _lignes = 0;
  int _lignesPrevues = 0;
};

// A column value as the batch sends it (null, integer, number, base64 text or text).
QJsonValue valeurJsonLigne(const QVariant& v);
// Rows [debut, debut + n) as one compact JSON array text, every column written as above; n < 0 runs
// to the end.
QString tableauJsonLignes(const Rows& lignes, qsizetype debut = 0, qsizetype n = -1);
