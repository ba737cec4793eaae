/*
 * Writes database rows as compact JSON text in two ways: LotJson appends bytes row by row from
 * keys prepared once, while tableauJsonLignes goes through Qt's JSON objects. Both pick a value's
 * form with the same type cases, so a case changed in one value helper has to change in the other.
 */
#include "sync/lot_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/ecrivain_json.h"

#include <algorithm>
#include <charconv>

namespace {
// The longest qint64 takes 20 characters, sign included, so 24 are enough. to_chars writes no
// terminating zero, hence the explicit length.
void ajouterEntierJson(QByteArray& sortie, qint64 n) {
  char chiffres[24];
  const auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, n).ptr;
  sortie.append(chiffres, fin - chiffres);
}

// The null test comes before the type switch because a null QVariant can still carry a type, and
// would otherwise be written as 0 or an empty text.
void ajouterValeurJson(QByteArray& sortie, const QVariant& v) {
  if (!v.isValid() || v.isNull()) {
    sortie += "null";
    return;
  }
  switch (v.typeId()) {
    case QMetaType::LongLong:
      ajouterEntierJson(sortie, v.toLongLong());
      break;
    case QMetaType::Double:
      json::ajouterNombre(sortie, v.toDouble());
      break;
    case QMetaType::QByteArray:
      sortie += '"' + v.toByteArray().toBase64() + '"';
      break;
    default:
      json::ajouterChaine(sortie, v.toString());
  }
}
}  // namespace

QJsonValue valeurJsonLigne(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QJsonValue::Null;
  switch (v.typeId()) {
    case QMetaType::LongLong:
      return QJsonValue(v.toLongLong());
    case QMetaType::Double:
      return QJsonValue(v.toDouble());
    case QMetaType::QByteArray:
      return QJsonValue(QString::fromLatin1(v.toByteArray().toBase64()));
    default:
      return QJsonValue(v.toString());
  }
}

// The range is not clamped: with debut 10 and n 5, rows 10 to 14 must exist.
QString tableauJsonLignes(const Rows& lignes, qsizetype debut, qsizetype n) {
  const qsizetype fin = n < 0 ? lignes.size() : debut + n;
  QJsonArray tableau;
  for (qsizetype i = debut; i < fin; ++i) {
    QJsonObject o;
    for (auto c = lignes[i].cbegin(); c != lignes[i].cend(); ++c)
      o.insert(c.key(), valeurJsonLigne(c.value()));
    tableau.append(o);
  }
  return QString::fromUtf8(QJsonDocument(tableau).toJson(QJsonDocument::Compact));
}

// A _lid column is dropped, since ajouterLigne writes its own; a _base column is only remembered
// by index.
LotJson::LotJson(const QStringList& colonnes, int lignesPrevues) : _lignesPrevues(lignesPrevues) {
  QList<std::pair<QString, int>> cles;
  for (int i = 0; i < colonnes.size(); ++i)
    if (colonnes.at(i) == QLatin1String("_base"))
      _colonneBase = i;
    else if (colonnes.at(i) != QLatin1String("_lid"))
      cles.append({colonnes.at(i), i});
  cles.append({QStringLiteral("_lid"), kLid});
  cles.append({QStringLiteral("_base"), kBase});
  std::sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [nom, source] : cles) {
    QByteArray texte;
    json::ajouterChaine(texte, nom);
    _cles.append({texte + ':', source});
  }
}

// Chopping the last character reopens the array: [{..}] becomes [{..} before the comma and the new
// row.
void LotJson::ajouterLigne(const QVariantList& valeurs, qint64 lid, std::optional<double> base) {
  _texte.chop(1);
  if (_lignes++ > 0) _texte += ',';
  // The first row tells the size of those after it: room for the batch is taken at once.
  if (_lignes == 2 && _lignesPrevues > 2) _texte.reserve(_texte.size() * (_lignesPrevues + 1));
  _texte += '{';
  bool premiere = true;
  for (const Cle& cle : std::as_const(_cles)) {
    // With neither a base nor a _base column the key is left out, not sent as null.
    if (cle.source == kBase && !base && _colonneBase < 0) continue;
    if (!premiere) _texte += ',';
    premiere = false;
    _texte += cle.texte;
    if (cle.source == kLid)
      ajouterEntierJson(_texte, lid);
    else if (cle.source == kBase && base)
      json::ajouterNombre(_texte, *base);
    else if (cle.source == kBase)
      ajouterValeurJson(_texte, valeurs.value(_colonneBase));
    else
      ajouterValeurJson(_texte, valeurs.value(cle.source));
  }
  _texte += "}]";
}
