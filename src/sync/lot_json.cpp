#include "sync/lot_json.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// One byte of a JSON string, escaped as QJsonDocument escapes it.
char* ecrireOctetJson(char* o, uchar u) {
  static const char kHex[] = "0123456789abcdef";
  if (u >= 0x20 && u != '"' && u != '\\') {
    *o++ = char(u);
    return o;
  }
  *o++ = '\\';
  switch (u) {
    case '"':
      *o++ = '"';
      break;
    case '\\':
      *o++ = '\\';
      break;
    case '\b':
      *o++ = 'b';
      break;
    case '\f':
      *o++ = 'f';
      break;
    case '\n':
      *o++ = 'n';
      break;
    case '\r':
      *o++ = 'r';
      break;
    case '\t':
      *o++ = 't';
      break;
    default:
      *o++ = 'u';
      *o++ = '0';
      *o++ = '0';
      *o++ = kHex[u >> 4];
      *o++ = kHex[u & 0xf];
  }
  return o;
}

// Written into room for the worst case (six bytes a byte), the rest given back; plain ASCII, most
// values, goes without a UTF-8 copy.
void ajouterTexteJson(QByteArray& sortie, const QString& texte) {
  const bool ascii = std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.unicode() < 0x80; });
  const QByteArray utf8 = ascii ? QByteArray() : texte.toUtf8();
  const qsizetype debut = sortie.size();
  sortie.resize(debut + 2 + (ascii ? texte.size() : utf8.size()) * 6);
  char* o = sortie.data() + debut;
  *o++ = '"';
  if (ascii)
    for (const QChar c : texte) o = ecrireOctetJson(o, uchar(c.unicode()));
  else
    for (const char c : utf8) o = ecrireOctetJson(o, uchar(c));
  *o++ = '"';
  sortie.truncate(o - sortie.data());
}

void ajouterEntierJson(QByteArray& sortie, qint64 n) {
  char chiffres[24];
  const auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, n).ptr;
  sortie.append(chiffres, fin - chiffres);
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
      ajouterEntierJson(sortie, v.toLongLong());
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
    ajouterTexteJson(texte, nom);
    _cles.append({texte + ':', source});
  }
}

void LotJson::ajouterLigne(const QVariantList& valeurs, qint64 lid, std::optional<double> base) {
  _texte.chop(1);
  if (_lignes++ > 0) _texte += ',';
  // The first row tells the size of those after it: room for the batch is taken at once.
  if (_lignes == 2 && _lignesPrevues > 2) _texte.reserve(_texte.size() * (_lignesPrevues + 1));
  _texte += '{';
  bool premiere = true;
  for (const Cle& cle : std::as_const(_cles)) {
    if (cle.source == kBase && !base && _colonneBase < 0) continue;
    if (!premiere) _texte += ',';
    premiere = false;
    _texte += cle.texte;
    if (cle.source == kLid)
      ajouterEntierJson(_texte, lid);
    else if (cle.source == kBase && base)
      ajouterNombreJson(_texte, *base);
    else if (cle.source == kBase)
      ajouterValeurJson(_texte, valeurs.value(_colonneBase));
    else
      ajouterValeurJson(_texte, valeurs.value(cle.source));
  }
  _texte += "}]";
}
