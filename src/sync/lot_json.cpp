#include "sync/lot_json.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
void ajouterTexteJson(QByteArray& sortie, const QString& texte) {
  static const char kHex[] = "0123456789abcdef";
  sortie += '"';
  const QByteArray utf8 = texte.toUtf8();
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && c != '"' && c != '\\') {
      sortie += c;
      continue;
    }
    sortie += '\\';
    switch (c) {
      case '"':
        sortie += '"';
        break;
      case '\\':
        sortie += '\\';
        break;
      case '\b':
        sortie += 'b';
        break;
      case '\f':
        sortie += 'f';
        break;
      case '\n':
        sortie += 'n';
        break;
      case '\r':
        sortie += 'r';
        break;
      case '\t':
        sortie += 't';
        break;
      default:
        sortie += "u00";
        sortie += kHex[u >> 4];
        sortie += kHex[u & 0xf];
    }
  }
  sortie += '"';
}

void ajouterNombreJson(QByteArray& sortie, double d) {
  if (std::isfinite(d))
    sortie += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
  else
    sortie += "null";
}

void ajouterValeurJson(QByteArray& sortie, const QVariant& v) {
  if (!v.isValid() || v.isNull()) {
    sortie += "null";
    return;
  }
  switch (v.typeId()) {
    case QMetaType::LongLong:
      sortie += QByteArray::number(v.toLongLong());
      break;
    case QMetaType::Double:
      ajouterNombreJson(sortie, v.toDouble());
      break;
    case QMetaType::QByteArray:
      sortie += '"' + v.toByteArray().toBase64() + '"';
      break;
    default:
      ajouterTexteJson(sortie, v.toString());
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

LotJson::LotJson(const QStringList& colonnes) {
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
    ajouterTexteJson(texte, nom);
    _cles.append({texte + ':', source});
  }
}

void LotJson::ajouterLigne(const QVariantList& valeurs, qint64 lid, std::optional<double> base) {
  if (_lignes++ > 0) _texte += ',';
  _texte += '{';
  bool premiere = true;
  for (const Cle& cle : std::as_const(_cles)) {
    if (cle.source == kBase && !base && _colonneBase < 0) continue;
    if (!premiere) _texte += ',';
    premiere = false;
    _texte += cle.texte;
    if (cle.source == kLid)
      _texte += QByteArray::number(lid);
    else if (cle.source == kBase && base)
      ajouterNombreJson(_texte, *base);
    else if (cle.source == kBase)
      ajouterValeurJson(_texte, valeurs.value(_colonneBase));
    else
      ajouterValeurJson(_texte, valeurs.value(cle.source));
  }
  _texte += '}';
}
