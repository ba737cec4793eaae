/*
 * Finds the pieces of a JSON text by walking its bytes, without building a document for the whole.
 * One path cuts an object into raw member texts: finValeur measures a value and membres copies the
 * bytes it spans. The other, lignesReussies, drives a cursor (LecteurLignes) through an answer of
 * columns and rows and gives nothing at the first thing it does not expect, so a caller never gets
 * part of a table. The cursor works on the caller's bytes, which must stay alive during the call;
 * the results own their data.
 */
#include "core/json_brut.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace jsonBrut {

// The first byte decides between a text, a bracketed value and a bare word or number. i must
// already be on that byte: blanks are not skipped here, and a blank gives -1.
qsizetype finValeur(QByteArrayView t, qsizetype i) {
  const char* d = t.data();
  const qsizetype n = t.size();
  if (i >= n) return -1;
  if (d[i] == '"') {
    for (++i; i < n; ++i) {
      // The byte after a backslash is stepped over, so the middle quote of "a\"b" does not end the
      // text.
      if (d[i] == '\\')
        ++i;
      else if (d[i] == '"')
        return i + 1;
    }
    return -1;
  }
  if (d[i] == '{' || d[i] == '[') {
    int profondeur = 0;
    for (; i < n; ++i) {
      const char c = d[i];
      if (c == '"') {
        // Texts inside are crossed whole, so a bracket in one, as in {"a":"}"}, does not change
        // the depth.
        const qsizetype fin = finValeur(t, i);
        if (fin < 0) return -1;
        // One short of the end, because the loop's ++i comes next.
        i = fin - 1;
      } else if (c == '{' || c == '[') {
        ++profondeur;
      } else if ((c == '}' || c == ']') && --profondeur == 0) {
        return i + 1;
      }
    }
    return -1;
  }
  // A bare value runs up to a blank, a comma or a closing bracket: "12,5" read from 0 gives 2.
  // With no byte before that, the answer is -1.
  const qsizetype debut = i;
  while (i < n && !blanc(d[i]) && d[i] != ',' && d[i] != ']' && d[i] != '}') ++i;
  return i > debut ? i : -1;
}

QList<QPair<QString, QByteArray>> membres(QByteArrayView t) {
  QList<QPair<QString, QByteArray>> liste;
  qsizetype i = sauterBlancs(t, 0);
  if (i >= t.size() || t[i] != '{') return liste;
  i = sauterBlancs(t, i + 1);
  while (i < t.size() && t[i] == '"') {
    const qsizetype finCle = finValeur(t, i);
    if (finCle < 0) return liste;
    const QByteArrayView nom = t.sliced(i, finCle - i);
    i = sauterBlancs(t, finCle);
    if (i >= t.size() || t[i] != ':') return liste;
    i = sauterBlancs(t, i + 1);
    const qsizetype fin = finValeur(t, i);
    if (fin < 0) return liste;
    // The name through the JSON reader, for its escapes.
    const QJsonDocument d = QJsonDocument::fromJson("[" + nom.toByteArray() + "]");
    // fromJson takes an array or an object at the top, hence the brackets around the name; at(0)
    // takes it out again. toByteArray copies the value, so the list does not depend on the text. A
    // name written twice gives two entries.
    liste.append({d.array().at(0).toString(), t.sliced(i, fin - i).toByteArray()});
    i = sauterBlancs(t, fin);
    if (i >= t.size() || t[i] != ',') return liste;
    i = sauterBlancs(t, i + 1);
  }
  return liste;
}

namespace {
// A reader of one text that gives up at the first fault; each value as Qt's JSON reader gives it.
struct LecteurLignes {
  const char* d;
  qsizetype n;
  // The next byte to read; lignesReussies also moves it itself when it reuses a value.
  qsizetype i = 0;

  // Blanks are passed over even when c is not there, but the byte found stays unread, so a caller
  // can then test for another one, as with ',' and then ']'.
  bool voir(char c) {
    i = sauterBlancs(QByteArrayView(d, n), i);
    if (i < n && d[i] == c) {
      ++i;
      return true;
    }
    return false;
  }

  std::optional<QString> texte() {
    if (!voir('"')) return std::nullopt;
    // Plain bytes are taken in one run. The cast to uchar matters where char is signed: UTF-8
    // bytes from 0x80 up would otherwise pass for control characters.
    const qsizetype debut = i;
    while (i < n && d[i] != '"' && d[i] != '\\' && uchar(d[i]) >= 0x20) ++i;
    if (i >= n || uchar(d[i]) < 0x20) return std::nullopt;
    const QByteArrayView simple(d + debut, i - debut);
    // fromUtf8 would silently put replacement characters for bad bytes; checking first refuses the
    // text instead.
    if (!simple.isValidUtf8()) return std::nullopt;
    QString t = QString::fromUtf8(simple);
    // Here d[i] is a quote or a backslash. A turn reads one escape and the plain run after it,
    // which restores that rule.
    while (d[i] == '\\') {
      if (++i >= n) return std::nullopt;
      switch (d[i++]) {
        case '"':
          t += QLatin1Char('"');
          break;
        case '\\':
          t += QLatin1Char('\\');
          break;
        case '/':
          t += QLatin1Char('/');
          break;
        case 'b':
          t += QLatin1Char('\b');
          break;
        case 'f':
          t += QLatin1Char('\f');
          break;
        case 'n':
          t += QLatin1Char('\n');
          break;
        case 'r':
          t += QLatin1Char('\r');
          break;
        case 't':
          t += QLatin1Char('\t');
          break;
        case 'u': {
          ushort u = 0;
          // The end pointer proves that all four characters were hex digits. An escape is one
          // UTF-16 unit, so the halves of a surrogate pair join simply by being appended in turn.
          if (i + 4 > n || std::from_chars(d + i, d + i + 4, u, 16).ptr != d + i + 4) return std::nullopt;
          t += QChar(u);
          i += 4;
          break;
        }
        default:
          return std::nullopt;
      }
      const qsizetype suite = i;
      while (i < n && d[i] != '"' && d[i] != '\\' && uchar(d[i]) >= 0x20) ++i;
      if (i >= n || uchar(d[i]) < 0x20) return std::nullopt;
      const QByteArrayView morceau(d + suite, i - suite);
      if (!morceau.isValidUtf8()) return std::nullopt;
      t += QString::fromUtf8(morceau);
    }
    ++i;
    return t;
  }

  std::optional<QVariant> valeur(bool reel = false) {
    i = sauterBlancs(QByteArrayView(d, n), i);
    if (i >= n) return std::nullopt;
    if (d[i] == '"') {
      std::optional<QString> t = texte();
      if (!t) return std::nullopt;
      return QVariant(std::move(*t));
    }
    // Most values are numbers: the words are looked for only behind their letter.
    if (d[i] == 'n' || d[i] == 't' || d[i] == 'f') {
      const QByteArrayView reste(d + i, n - i);
      // The end of the word is not checked here: after "nullx" the caller finds neither ',' nor
      // ']' and gives up.
      if (reste.startsWith("null")) {
        i += 4;
        return QVariant::fromValue(nullptr);
      }
      if (reste.startsWith("true")) {
        i += 4;
        return QVariant(true);
      }
      if (reste.startsWith("false")) {
        i += 5;
        return QVariant(false);
      }
      return std::nullopt;
    }
    // A number as JSON writes it; whole and within 64 bits it is an integer, as Qt reads it.
    const qsizetype debut = i;
    // The shape is checked by hand first, because from_chars alone would take "012" or "inf",
    // which JSON does not allow.
    if (i < n && d[i] == '-') ++i;
    if (i >= n || d[i] < '0' || d[i] > '9' ||
        (d[i] == '0' && i + 1 < n && d[i + 1] >= '0' && d[i + 1] <= '9'))
      return std::nullopt;
    while (i < n && d[i] >= '0' && d[i] <= '9') ++i;
    bool entier = true;
    if (i < n && d[i] == '.') {
      entier = false;
      if (++i >= n || d[i] < '0' || d[i] > '9') return std::nullopt;
      while (i < n && d[i] >= '0' && d[i] <= '9') ++i;
    }
    if (i < n && (d[i] == 'e' || d[i] == 'E')) {
      entier = false;
      if (++i < n && (d[i] == '+' || d[i] == '-')) ++i;
      if (i >= n || d[i] < '0' || d[i] > '9') return std::nullopt;
      while (i < n && d[i] >= '0' && d[i] <= '9') ++i;
    }
    // Past 64 bits from_chars reports an error and the same digits are read again below as a real.
    if (entier) {
      qint64 v = 0;
      if (const auto r = std::from_chars(d + debut, d + i, v); r.ptr == d + i && r.ec == std::errc())
        return reel ? QVariant(double(v)) : QVariant(qlonglong(v));
    }
    double v = 0;
    // A number out of a double's range, such as "1e400", is refused, and the whole answer with it.
    if (const auto r = std::from_chars(d + debut, d + i, v); r.ptr != d + i || r.ec != std::errc())
      return std::nullopt;
    // Qt keeps a whole real within 64 bits as an integer too ("2.0", "1e2"); "-0.0" so reads as 0.
    if (v == std::trunc(v) && v >= -0x1p63 && v < 0x1p63)
      return reel ? QVariant(double(qint64(v))) : QVariant(qlonglong(v));
    // A fraction, or a whole value past 64 bits: 9223372036854775808 (2^63) lands here, since the
    // largest qint64 is one less.
    return QVariant(v);
  }
};
}  // namespace

std::optional<LignesBrutes> lignesReussies(QByteArrayView corps, const QStringList& reels) {
  LecteurLignes l{corps.data(), corps.size()};
  std::vector<bool> enReel;  // per column, filled once the names are read
  LignesBrutes brut;
  // A flag lets its member match once: a second "status" falls to the last branch and refuses the
  // text.
  bool reussi = false, colonnes = false, lignes = false;
  if (!l.voir('{')) return std::nullopt;
  do {
    const std::optional<QString> nom = l.texte();
    if (!nom || !l.voir(':')) return std::nullopt;
    if (*nom == QLatin1String("status") && !reussi) {
      const std::optional<QString> s = l.texte();
      if (!s || *s != QLatin1String("success")) return std::nullopt;
      reussi = true;
    } else if (*nom == QLatin1String("colonnes") && !colonnes) {
      if (!l.voir('[')) return std::nullopt;
      if (!l.voir(']')) {
        do {
          std::optional<QString> c = l.texte();
          if (!c) return std::nullopt;
          brut.colonnes << std::move(*c);
        } while (l.voir(','));
        if (!l.voir(']')) return std::nullopt;
      }
      colonnes = true;
    } else if (*nom == QLatin1String("lignes") && !lignes) {
      // If the rows come before the names, brut.colonnes is still empty here and so is enReel; the
      // reals are then made after the reading.
      for (const QString& c : std::as_const(brut.colonnes)) enReel.push_back(reels.contains(c));
      if (!l.voir('[')) return std::nullopt;
      // A column's value is mostly its previous row's (the currency, the customer, the day, the
      // price): the same bytes give that row's value rather than a new reading. A number or a word
      // is the same only where its bytes end with it ("2" is not "25").
      std::vector<std::pair<QByteArrayView, QVariant>> precedents;
      const auto finDeMot = [&l](qsizetype j) {
        if (j >= l.n) return true;
        const char c = l.d[j];
        return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                 c == '+' || c == '-');
      };
      if (!l.voir(']')) {
        do {
          if (!l.voir('[')) return std::nullopt;
          QVariantList valeurs;
          valeurs.reserve(brut.colonnes.size());
          if (!l.voir(']')) {
            do {
              // Blanks are skipped first, so that debut is the value's own first byte, both for
              // the comparison and for the bytes remembered below.
              const qsizetype debut = sauterBlancs(corps, l.i);
              const auto k = std::size_t(valeurs.size());
              if (k >= precedents.size()) precedents.resize(k + 1);
              // The remembered views point into corps, so no bytes are copied. A text's view
              // includes its closing quote, which is why equal bytes are enough for it.
              if (const QByteArrayView avant = precedents[k].first;
                  !avant.isEmpty() && l.n - debut >= avant.size() &&
                  std::memcmp(l.d + debut, avant.data(), std::size_t(avant.size())) == 0 &&
                  (avant.front() == '"' || finDeMot(debut + avant.size()))) {
                valeurs << precedents[k].second;
                l.i = debut + avant.size();
                // In a do-while, continue goes to the condition, so the comma after the reused
                // value is still consumed.
                continue;
              }
              std::optional<QVariant> v = l.valeur(k < enReel.size() && enReel[k]);
              if (!v) return std::nullopt;
              // Has to come before the move on the next line, which takes the content out of *v.
              precedents[k] = {corps.sliced(debut, l.i - debut), *v};
              valeurs << std::move(*v);
            } while (l.voir(','));
            if (!l.voir(']')) return std::nullopt;
          }
          brut.lignes << std::move(valeurs);
        } while (l.voir(','));
        if (!l.voir(']')) return std::nullopt;
      }
      lignes = true;
    } else {
      return std::nullopt;
    }
  } while (l.voir(','));
  // Only blanks may follow the closing brace, and all three members must have been seen.
  if (!l.voir('}') || sauterBlancs(corps, l.i) != corps.size() || !reussi || !colonnes || !lignes)
    return std::nullopt;
  // A row of another width than the names is not this answer.
  for (const QVariantList& v : std::as_const(brut.lignes))
    if (v.size() != brut.colonnes.size()) return std::nullopt;
  // Rows read before their names: their reals now.
  for (qsizetype k = qsizetype(enReel.size()); k < brut.colonnes.size(); ++k)
    if (reels.contains(brut.colonnes.at(k)))
      for (QVariantList& v : brut.lignes)
        if (v.at(k).typeId() == QMetaType::LongLong) v[k] = double(v.at(k).toLongLong());
  // When the names came first, enReel has an entry for each of them and the loop above does
  // nothing; otherwise it starts at column 0.
  return brut;
}

}  // namespace jsonBrut
