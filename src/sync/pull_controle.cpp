/*
 * Reads the raw text of a server answer and judges single rows before the database is involved.
 * membreBrut gives a member's bytes as they were written, so that a cursor can go back to the
 * server unchanged, while valeurSql turns parsed values into what SQLite stores. The functions
 * keep no state between calls.
 */
#include "sync/pull_commun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/bornes_colonnes.h"
#include "core/json_brut.h"

// What checks a pulled or imported row needs, apart from the database: reading the page and the values.
namespace pull {
bool commenceParObjet(const QByteArray& corps) {
  const qsizetype i = jsonBrut::sauterBlancs(corps, 0);
  return i < corps.size() && corps[i] == '{';
}

QList<QPair<QString, QByteArray>> membresBruts(QByteArrayView t) { return jsonBrut::membres(t); }

QByteArray membreBrut(const QByteArray& corps, QByteArrayView cle) {
  const QString nom = QString::fromUtf8(cle);
  for (const auto& [c, v] : membresBruts(corps))
    if (c == nom) return v;
  return {};
}

QVariant valeurSql(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Bool:
      return v.toBool() ? 1 : 0;
    case QJsonValue::Double: {
      const double d = v.toDouble();
      // Range first: converting a real beyond the integers' range is undefined.
      if (!(d < 9e15 && d > -9e15)) return d;
      // The cast drops the fraction: 3.0 compares equal and is stored as the integer 3, while 3.5
      // becomes 3, differs and stays a real.
      const qint64 n = static_cast<qint64>(d);
      return static_cast<double>(n) == d ? QVariant(n) : QVariant(d);
    }
    case QJsonValue::String:
      return v.toString();
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    // Null and absent give an invalid QVariant, which the row writer tests to leave the column
    // out.
    default:
      return {};
  }
}

// Stops at the first refusal, so a row with two bad columns reports one motif.
QString motifRejet(const QString& table, const QJsonObject& ligne, const QSet<QString>& numeriques) {
  for (auto it = ligne.begin(); it != ligne.end(); ++it)
    if (numeriques.contains(it.key()))
      if (QString motif = bornesColonnes::refus(table, it.key(), it.value()); !motif.isEmpty()) return motif;
  return {};
}

bool iuInutilisable(const QString& iu) {
  return iu.isEmpty() || iu == QLatin1String("no") || iu == QLatin1String("0") || iu == QLatin1String("null");
}

bool panierDuPoste(const QJsonObject& ligne) {
  return serveur::texte(ligne.value(QLatin1String("status"))) == QLatin1String("3") &&
         serveur::texte(ligne.value(QLatin1String("tableid"))).isEmpty();
}
}  // namespace pull
