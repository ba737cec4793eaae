#include "core/ecrivain_json.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
char* ecrireOctetEcrivainJson(char* o, uchar u) {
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
}  // namespace

namespace json {

// Written into room for the worst case (six bytes a byte), the rest given back; plain ASCII, most
// values, goes without a UTF-8 copy.
void ajouterChaine(QByteArray& sortie, QStringView texte) {
  const bool ascii = std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.unicode() < 0x80; });
  const QByteArray utf8 = ascii ? QByteArray() : texte.toUtf8();
  const qsizetype debut = sortie.size();
  sortie.resize(debut + 2 + (ascii ? texte.size() : utf8.size()) * 6);
  char* o = sortie.data() + debut;
  *o++ = '"';
  if (ascii)
    for (const QChar c : texte) o = ecrireOctetEcrivainJson(o, uchar(c.unicode()));
  else
    for (const char c : utf8) o = ecrireOctetEcrivainJson(o, uchar(c));
  *o++ = '"';
  sortie.truncate(o - sortie.data());
}

void ajouterNombre(QByteArray& sortie, double d) {
  if (std::isfinite(d))
    sortie += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
  else
    sortie += "null";
}

char* ecrireReelEntier(char* o, double d) {
  // Most amounts are whole: their shortest form is their integer's below 10^5 or without a trailing
  // zero (100000 is "1e+05"), and an integer is written without the search for the shortest.
  if (!(std::fabs(d) < 1e15 && d == std::floor(d))) return nullptr;
  const auto entier = qint64(d);
  if ((entier <= -100000 || entier >= 100000) && entier % 10 == 0) return nullptr;
  o = std::to_chars(o, o + 21, entier).ptr;
  *o++ = '.';
  *o++ = '0';
  return o;
}

void ajouterReel(QByteArray& sortie, double d) {
  char chiffres[24];
  if (const char* fin = ecrireReelEntier(chiffres, d)) {
    sortie.append(chiffres, fin - chiffres);
    return;
  }
  const qsizetype debut = sortie.size();
  ajouterNombre(sortie, d);
  const QByteArrayView ecrit = QByteArrayView(sortie).sliced(debut);
  // "1e+20" and "null" are whole as they are; "1" becomes "1.0".
  if (!ecrit.contains('.') && !ecrit.contains('e') && !ecrit.contains('n')) sortie += ".0";
}

char* ecrireChaineUtf8(char* o, QByteArrayView utf8) {
  const char* p = utf8.data();
  const char* const fin = p + utf8.size();
  bool horsAscii = false;
  *o++ = '"';
  // Runs that need no escape, nearly every text, are copied whole; only a text beyond ASCII is
  // checked for its UTF-8.
  while (p < fin) {
    const char* const debut = p;
    for (; p < fin; ++p) {
      const auto u = uchar(*p);
      if (u < 0x20 || u == '"' || u == '\\') break;
      horsAscii |= u >= 0x80;
    }
    std::memcpy(o, debut, std::size_t(p - debut));
    o += p - debut;
    if (p < fin) o = ecrireOctetEcrivainJson(o, uchar(*p++));
  }
  if (horsAscii && !utf8.isValidUtf8()) return nullptr;
  *o++ = '"';
  return o;
}

void ajouterChaineUtf8(QByteArray& sortie, QByteArrayView utf8) {
  // Valid UTF-8 is escaped from its bytes, which its QString would give back; only a text that is not
  // is mended through one.
  const qsizetype debut = sortie.size();
  sortie.resize(debut + 2 + utf8.size() * 6);
  if (char* o = ecrireChaineUtf8(sortie.data() + debut, utf8)) {
    sortie.truncate(o - sortie.data());
    return;
  }
  sortie.truncate(debut);
  ajouterChaine(sortie, QString::fromUtf8(utf8));
}

}  // namespace json

void EcrivainJson::avantValeur() {
  if (_apresCle) {
    _apresCle = false;
    return;
  }
  if (_vides.isEmpty()) return;
  if (!_vides.last()) _texte += ',';
  _vides.last() = false;
}

EcrivainJson& EcrivainJson::debutObjet() {
  avantValeur();
  _texte += '{';
  _vides.append(true);
  return *this;
}

EcrivainJson& EcrivainJson::finObjet() {
  _texte += '}';
  if (!_vides.isEmpty()) _vides.removeLast();
  return *this;
}

EcrivainJson& EcrivainJson::debutTableau() {
  avantValeur();
  _texte += '[';
  _vides.append(true);
  return *this;
}

EcrivainJson& EcrivainJson::finTableau() {
  _texte += ']';
  if (!_vides.isEmpty()) _vides.removeLast();
  return *this;
}

EcrivainJson& EcrivainJson::cle(QStringView nom) {
  avantValeur();
  json::ajouterChaine(_texte, nom);
  _texte += ':';
  _apresCle = true;
  return *this;
}

EcrivainJson& EcrivainJson::chaine(QStringView texte) {
  avantValeur();
  json::ajouterChaine(_texte, texte);
  return *this;
}

EcrivainJson& EcrivainJson::entier(qint64 n) {
  avantValeur();
  _texte += QByteArray::number(n);
  return *this;
}

EcrivainJson& EcrivainJson::reel(double d) {
  avantValeur();
  json::ajouterReel(_texte, d);
  return *this;
}

EcrivainJson& EcrivainJson::booleen(bool b) {
  avantValeur();
  _texte += b ? "true" : "false";
  return *this;
}

EcrivainJson& EcrivainJson::nul() {
  avantValeur();
  _texte += "null";
  return *this;
}

EcrivainJson& EcrivainJson::valeur(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return nul();
  switch (v.typeId()) {
    case QMetaType::Bool:
      return booleen(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return entier(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return reel(v.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      debutTableau();
      for (const QVariant& e : v.toList()) valeur(e);
      return finTableau();
    }
    case QMetaType::QVariantMap: {
      debutObjet();
      const QVariantMap m = v.toMap();
      for (auto it = m.cbegin(); it != m.cend(); ++it) membre(it.key(), it.value());
      return finObjet();
    }
    default:
      return chaine(v.toString());
  }
}
