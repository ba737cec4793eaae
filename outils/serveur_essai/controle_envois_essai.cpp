#include "serveur_essai/controle_envois_essai.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>
#include <atomic>
#include <charconv>
#include <cstring>

#include "core/json_brut.h"

namespace controleEnvoisEssai {
namespace {
// A short JSON value from its text: plain numbers and strings without escapes directly, the rest
// through the JSON parser.
QJsonValue valeurJsonCourte(QByteArrayView texte) {
  if (texte.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  if (texte.front() == '"' && !texte.contains('\\'))
    return QString::fromUtf8(texte.sliced(1, texte.size() - 2));
  bool ok = false;
  const qint64 n = texte.toLongLong(&ok);
  if (ok) return n;
  const QJsonDocument d = QJsonDocument::fromJson("[" + texte.toByteArray() + "]");
  return d.isArray() ? d.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

bool identifiant(const QString& nom) {
  if (nom.isEmpty() || nom.size() > 64) return false;
  for (qsizetype i = 0; i < nom.size(); ++i) {
    const char16_t c = nom[i].unicode();
    const bool lettre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!lettre && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// A key is a text or a number, as the routes read it.
bool cle(const QJsonValue& v) { return (v.isString() && !v.toString().isEmpty()) || v.isDouble(); }

std::atomic<ColonneNombre> gColonneNombre{nullptr};
// How many members the object text writes, a name written twice counted twice (the parser keeps
// one); -1 when it is no object. Counted in place: every pushed row goes through it.
qsizetype nombreMembres(QByteArrayView t) {
  qsizetype i = jsonBrut::sauterBlancs(t, 0);
  if (i >= t.size() || t[i] != '{') return -1;
  i = jsonBrut::sauterBlancs(t, i + 1);
  if (i < t.size() && t[i] == '}') return 0;
  for (qsizetype n = 1;; ++n) {
    const qsizetype finCle = jsonBrut::finValeur(t, i);
    if (finCle < 0 || t[i] != '"') return -1;
    i = jsonBrut::sauterBlancs(t, finCle);
    if (i >= t.size() || t[i] != ':') return -1;
    const qsizetype finValeur = jsonBrut::finValeur(t, jsonBrut::sauterBlancs(t, i + 1));
    if (finValeur < 0) return -1;
    i = jsonBrut::sauterBlancs(t, finValeur);
    if (i < t.size() && t[i] == '}') return n;
    if (i >= t.size() || t[i] != ',') return -1;
    i = jsonBrut::sauterBlancs(t, i + 1);
  }
}

bool suite(char c) { return (uchar(c) & 0xC0) == 0x80; }

// Past the closing quote of the string at i, when it holds only printable ASCII, the escapes of a
// quote, a backslash and a slash, and the UTF-8 of U+0080 to U+07FF and U+1000 to U+CFFF (French text and its
// signs); -1 otherwise: Qt's reader then judges it.
qsizetype finChaineSimple(QByteArrayView t, qsizetype i) {
  const char* d = t.data();
  const qsizetype n = t.size();
  for (++i; i < n; ++i) {
    const uchar c = uchar(d[i]);
    if (c == '"') return i + 1;
    if (c == '\\') {
      if (i + 1 >= n || (d[i + 1] != '"' && d[i + 1] != '\\' && d[i + 1] != '/')) return -1;
      ++i;
    } else if (c < 0x20) {
      return -1;
    } else if (c >= 0x80) {
      if (c >= 0xC2 && c <= 0xDF && i + 1 < n && suite(d[i + 1]))
        i += 1;
      else if (c >= 0xE1 && c <= 0xEC && i + 2 < n && suite(d[i + 1]) && suite(d[i + 2]))
        i += 2;
      else
        return -1;
    }
  }
  return -1;
}

// Past the number at i written -?(0|[1-9][0-9]{0,14})(.[0-9]{1,15})?, -1 for any other.
qsizetype finNombreSimple(QByteArrayView t, qsizetype i) {
  const char* d = t.data();
  const qsizetype n = t.size();
  const auto chiffres = [d, n](qsizetype j, qsizetype max) {
    const qsizetype debut = j;
    while (j < n && d[j] >= '0' && d[j] <= '9' && j - debut < max) ++j;
    return j - debut;
  };
  if (i < n && d[i] == '-') ++i;
  if (i < n && d[i] == '0') {
    ++i;
  } else {
    const qsizetype k = chiffres(i, 15);
    if (k == 0) return -1;
    i += k;
  }
  if (i < n && d[i] == '.') {
    const qsizetype k = chiffres(i + 1, 15);
    if (k == 0) return -1;
    i += 1 + k;
  }
  if (i < n && ((d[i] >= '0' && d[i] <= '9') || d[i] == '.' || d[i] == 'e' || d[i] == 'E')) return -1;
  return i;
}

// A plain number (finNombreSimple's) that no bound refuses: not negative, and of at most twelve digits
// before its point, below the ceiling. Most numbers of a row are such, and need not be read.
static_assert(bornesColonnes::kPlafond >= 1e12);
bool sousLePlafond(QByteArrayView v) {
  const char* d = v.data();
  const qsizetype n = v.size();
  if (n == 0 || d[0] < '0' || d[0] > '9') return false;
  qsizetype entiers = 0;
  while (entiers < n && d[entiers] != '.') ++entiers;
  return entiers <= 12;
}

qsizetype finValeurSimple(QByteArrayView t, qsizetype i) {
  if (i >= t.size()) return -1;
  if (t[i] == '"') return finChaineSimple(t, i);
  if (t[i] == 'n' || t[i] == 't' || t[i] == 'f') {
    for (const char* mot : {"null", "true", "false"})
      if (t.sliced(i).startsWith(QByteArrayView(mot))) return i + qsizetype(qstrlen(mot));
    return -1;
  }
  return finNombreSimple(t, i);
}

bool nomSimple(QByteArrayView nom) {
  if (nom.isEmpty() || nom.size() > 64) return false;
  for (qsizetype i = 0; i < nom.size(); ++i) {
    const char c = nom[i];
    const bool lettre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!lettre && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

struct MembreBrut {
  QByteArrayView nom, valeur;
  qsizetype place = -1;  // in NomsVus::noms
};

// The value as Qt's reader gives it, for the plain values above; Undefined for a string with an escape.
// A number is read as the reader reads it, to the nearest double, without a copy of its text.
QJsonValue valeurSimple(QByteArrayView v) {
  if (v.front() == '"') {
    if (v.contains('\\')) return QJsonValue(QJsonValue::Undefined);
    return QString::fromUtf8(v.sliced(1, v.size() - 2));
  }
  if (v == QByteArrayView("null")) return QJsonValue(QJsonValue::Null);
  if (v == QByteArrayView("true") || v == QByteArrayView("false")) return v == QByteArrayView("true");
  double d = 0;
  std::from_chars(v.data(), v.data() + v.size(), d);
  return d;
}

// What each member name of one table says, asked once: the same few names come in every row, and the
// rows of a batch write them in one order. `ordre` is the last row's, without a name twice: a row
// that writes the same names in that order needs neither a look-up nor a search for a name written
// twice (which, pair by pair, cost more than the rest of the check on a row of fifty members).
struct NomVu {
  QByteArray nom;
  QString texte;
  bool nombre = false;
  bool cle = false;
};
struct NomsVus {
  QString table, cleLocale;
  ColonneNombre fournisseur = nullptr;
  QHash<QByteArray, qsizetype> places;
  QList<NomVu> noms;
  QList<qsizetype> ordre;
  QList<quint32> vus;  // per name, the number of the row that last wrote it
  quint32 ligne = 0;
};
// Names sent at random would grow it without end: past this many, it starts again.
constexpr qsizetype kNomsVusMax = 4096;

bool memeTexte(QByteArrayView a, QByteArrayView b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

qsizetype placeDuNom(NomsVus& n, QByteArrayView nom) {
  const auto vu = n.places.constFind(QByteArray::fromRawData(nom.data(), nom.size()));
  if (vu != n.places.cend()) return *vu;
  NomVu v;
  v.nom = nom.toByteArray();
  v.texte = QString::fromLatin1(nom);
  v.nombre = colonneNombre(n.table, v.texte);
  v.cle = nom == QByteArrayView("iu") || v.texte == n.cleLocale;
  n.noms.append(v);
  n.vus.append(0);
  n.places.insert(v.nom, n.noms.size() - 1);
  return n.noms.size() - 1;
}

// What the engine's push sends, judged in place: an object of plain names each written once, whose
// values are plain (above). Says only "stored" (an empty text); anything else, refused or merely
// unusual, is left to the reader (nullopt), whose words the refusal keeps. Every pushed row went
// through Qt's JSON reader here, as long as storing it.
std::optional<QString> accepteeEnPlace(const QString& table, QByteArrayView t, const QString& cleLocale) {
  thread_local NomsVus n;
  if (table != n.table || cleLocale != n.cleLocale || gColonneNombre.load() != n.fournisseur ||
      n.noms.size() > kNomsVusMax) {
    n = NomsVus();
    n.table = table;
    n.cleLocale = cleLocale;
    n.fournisseur = gColonneNombre.load();
  }
  QVarLengthArray<MembreBrut, 64> membres;
  bool memeOrdre = true;
  qsizetype i = jsonBrut::sauterBlancs(t, 0);
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  i = jsonBrut::sauterBlancs(t, i + 1);
  for (;;) {
    if (i >= t.size() || t[i] != '"') return std::nullopt;
    const qsizetype finNom = finChaineSimple(t, i);
    if (finNom < 0) return std::nullopt;
    const QByteArrayView nom = t.sliced(i + 1, finNom - i - 2);
    const qsizetype k = membres.size();
    // The name the last row wrote here was a plain one.
    if (memeOrdre && k < n.ordre.size() && memeTexte(n.noms.at(n.ordre.at(k)).nom, nom)) {
      membres.append({nom, {}, n.ordre.at(k)});
    } else {
      if (!nomSimple(nom)) return std::nullopt;
      memeOrdre = false;
      membres.append({nom, {}});
    }
    i = jsonBrut::sauterBlancs(t, finNom);
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    i = jsonBrut::sauterBlancs(t, i + 1);
    const qsizetype fin = finValeurSimple(t, i);
    if (fin < 0) return std::nullopt;
    membres.back().valeur = t.sliced(i, fin - i);
    i = jsonBrut::sauterBlancs(t, fin);
    if (i < t.size() && t[i] == ',') {
      i = jsonBrut::sauterBlancs(t, i + 1);
      continue;
    }
    if (i >= t.size() || t[i] != '}' || jsonBrut::sauterBlancs(t, i + 1) != t.size()) return std::nullopt;
    break;
  }
  if (!memeOrdre || membres.size() != n.ordre.size()) {
    // Another order: each name looked up, and one written twice is left to the reader.
    const quint32 ligne = ++n.ligne;
    QList<qsizetype> ordre;
    ordre.reserve(membres.size());
    for (MembreBrut& m : membres) {
      m.place = placeDuNom(n, m.nom);
      if (n.vus.at(m.place) == ligne) return std::nullopt;
      n.vus[m.place] = ligne;
      ordre.append(m.place);
    }
    n.ordre = ordre;
  }
  bool aCle = false;
  for (const MembreBrut& m : membres) {
    const NomVu& vu = n.noms.at(m.place);
    if (!vu.nombre && !vu.cle) continue;
    if (!vu.cle && sousLePlafond(m.valeur)) continue;
    const QJsonValue v = valeurSimple(m.valeur);
    if (v.isUndefined()) return std::nullopt;
    if (vu.nombre && !bornesColonnes::refus(table, vu.texte, v).isEmpty()) return std::nullopt;
    aCle = aCle || (vu.cle && cle(v));
  }
  if (!aCle) return std::nullopt;
  return QString();
}
}  // namespace

void fournirColonnesNombre(ColonneNombre f) { gColonneNombre.store(f); }

bool colonneNombre(const QString& table, const QString& colonne) {
  const ColonneNombre f = gColonneNombre.load();
  return f && f(table, colonne);
}

QString refus(const QString& table, const QJsonObject& ligne, const QString& cleLocale) {
  if (ligne.isEmpty()) return QStringLiteral("Ligne vide");
  for (auto it = ligne.begin(); it != ligne.end(); ++it) {
    const QString nom = it.key();
    if (!identifiant(nom)) return QStringLiteral("Nom de colonne invalide : ") + nom.left(40);
    if (colonneNombre(table, nom))
      if (const QString r = bornesColonnes::refus(table, nom, it.value()); !r.isEmpty()) return r;
  }
  if (!cle(ligne.value(QLatin1String("iu"))) && !cle(ligne.value(cleLocale)))
    return QStringLiteral("Ligne sans iu ni ") + cleLocale;
  return {};
}

QString refusTexte(const QString& table, QByteArrayView texte, const QString& cleLocale, QJsonObject* ligne) {
  if (!ligne)
    if (std::optional<QString> r = accepteeEnPlace(table, texte, cleLocale)) return *r;
  QJsonParseError erreur;
  const QJsonDocument d = QJsonDocument::fromJson(texte.toByteArray(), &erreur);
  if (erreur.error != QJsonParseError::NoError || !d.isObject()) return QStringLiteral("Ligne illisible");
  const QJsonObject o = d.object();
  if (nombreMembres(texte) != o.size()) return QStringLiteral("Colonne écrite deux fois");
  if (ligne) *ligne = o;
  return refus(table, o, cleLocale);
}

std::optional<QList<LigneRecue>> lireLot(QByteArrayView t) {
  QList<LigneRecue> lignes;
  qsizetype i = jsonBrut::sauterBlancs(t, 0);
  if (i >= t.size() || t[i] != '[') return std::nullopt;
  i = jsonBrut::sauterBlancs(t, i + 1);
  if (i < t.size() && t[i] == ']')
    return jsonBrut::sauterBlancs(t, i + 1) == t.size() ? std::optional(lignes) : std::nullopt;
  for (;;) {
    if (i >= t.size() || t[i] != '{') return std::nullopt;
    LigneRecue ligne;
    const qsizetype debutLigne = i;
    i = jsonBrut::sauterBlancs(t, i + 1);
    if (i < t.size() && t[i] == '}') {
      ++i;
    } else {
      for (;;) {
        const qsizetype finCle = jsonBrut::finValeur(t, i);
        if (finCle < 0 || t[i] != '"') return std::nullopt;
        // A name written with escapes ("\u0069u") is the name it spells; the others are read in place,
        // with no copy for each member of every row.
        const QByteArrayView nomBrut = t.sliced(i, finCle - i);
        QByteArray nomLu;
        if (std::memchr(nomBrut.data(), '\\', size_t(nomBrut.size())))
          nomLu = valeurJsonCourte(nomBrut).toString().toUtf8();
        const QByteArrayView nom =
            nomLu.isNull() ? nomBrut.sliced(1, nomBrut.size() - 2) : QByteArrayView(nomLu);
        i = jsonBrut::sauterBlancs(t, finCle);
        if (i >= t.size() || t[i] != ':') return std::nullopt;
        i = jsonBrut::sauterBlancs(t, i + 1);
        const qsizetype finValeur = jsonBrut::finValeur(t, i);
        if (finValeur < 0) return std::nullopt;
        if (nom == QByteArrayView("_lid"))
          ligne.lid = valeurJsonCourte(t.sliced(i, finValeur - i));
        else if (nom == QByteArrayView("iu"))
          ligne.iu = valeurJsonCourte(t.sliced(i, finValeur - i));
        else if (nom == QByteArrayView("idm"))
          ligne.idm = valeurJsonCourte(t.sliced(i, finValeur - i));
        else if (nom == QByteArrayView("id_suc"))
          ligne.idSuc = valeurJsonCourte(t.sliced(i, finValeur - i));
        i = jsonBrut::sauterBlancs(t, finValeur);
        if (i < t.size() && t[i] == ',') {
          i = jsonBrut::sauterBlancs(t, i + 1);
          continue;
        }
        if (i < t.size() && t[i] == '}') {
          ++i;
          break;
        }
        return std::nullopt;
      }
    }
    ligne.texte = t.sliced(debutLigne, i - debutLigne);
    lignes.append(ligne);
    i = jsonBrut::sauterBlancs(t, i);
    if (i < t.size() && t[i] == ',') {
      i = jsonBrut::sauterBlancs(t, i + 1);
      continue;
    }
    if (i < t.size() && t[i] == ']' && jsonBrut::sauterBlancs(t, i + 1) == t.size()) return lignes;
    return std::nullopt;
  }
}
}  // namespace controleEnvoisEssai
