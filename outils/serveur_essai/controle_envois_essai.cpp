#include "serveur_essai/controle_envois_essai.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>
#include <atomic>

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
  for (++i; i < t.size(); ++i) {
    const uchar c = uchar(t[i]);
    if (c == '"') return i + 1;
    if (c == '\\') {
      if (i + 1 >= t.size() || (t[i + 1] != '"' && t[i + 1] != '\\' && t[i + 1] != '/')) return -1;
      ++i;
    } else if (c < 0x20) {
      return -1;
    } else if (c >= 0x80) {
      if (c >= 0xC2 && c <= 0xDF && i + 1 < t.size() && suite(t[i + 1]))
        i += 1;
      else if (c >= 0xE1 && c <= 0xEC && i + 2 < t.size() && suite(t[i + 1]) && suite(t[i + 2]))
        i += 2;
      else
        return -1;
    }
  }
  return -1;
}

// Past the number at i written -?(0|[1-9][0-9]{0,14})(.[0-9]{1,15})?, -1 for any other.
qsizetype finNombreSimple(QByteArrayView t, qsizetype i) {
  const auto chiffres = [&t](qsizetype j, qsizetype max) {
    const qsizetype debut = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9' && j - debut < max) ++j;
    return j - debut;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else {
    const qsizetype n = chiffres(i, 15);
    if (n == 0) return -1;
    i += n;
  }
  if (i < t.size() && t[i] == '.') {
    const qsizetype n = chiffres(i + 1, 15);
    if (n == 0) return -1;
    i += 1 + n;
  }
  if (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.' || t[i] == 'e' || t[i] == 'E')) return -1;
  return i;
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
};

// The value as Qt's reader gives it, for the plain values above; Undefined for a string with an escape.
QJsonValue valeurSimple(QByteArrayView v) {
  if (v.front() == '"') {
    if (v.contains('\\')) return QJsonValue(QJsonValue::Undefined);
    return QString::fromUtf8(v.sliced(1, v.size() - 2));
  }
  if (v == QByteArrayView("null")) return QJsonValue(QJsonValue::Null);
  if (v == QByteArrayView("true") || v == QByteArrayView("false")) return v == QByteArrayView("true");
  return QByteArray::fromRawData(v.data(), v.size()).toDouble();
}

// What the engine's push sends, judged in place: an object of plain names each written once, whose
// values are plain (above). Says only "stored" (an empty text); anything else, refused or merely
// unusual, is left to the reader (nullopt), whose words the refusal keeps. Every pushed row went
// through Qt's JSON reader here, as long as storing it.
std::optional<QString> accepteeEnPlace(const QString& table, QByteArrayView t, const QString& cleLocale) {
  QVarLengthArray<MembreBrut, 48> membres;
  qsizetype i = jsonBrut::sauterBlancs(t, 0);
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  i = jsonBrut::sauterBlancs(t, i + 1);
  for (;;) {
    if (i >= t.size() || t[i] != '"') return std::nullopt;
    const qsizetype finNom = finChaineSimple(t, i);
    if (finNom < 0) return std::nullopt;
    const QByteArrayView nom = t.sliced(i + 1, finNom - i - 2);
    if (!nomSimple(nom)) return std::nullopt;
    i = jsonBrut::sauterBlancs(t, finNom);
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    i = jsonBrut::sauterBlancs(t, i + 1);
    const qsizetype fin = finValeurSimple(t, i);
    if (fin < 0) return std::nullopt;
    for (const MembreBrut& m : membres)
      if (m.nom == nom) return std::nullopt;
    membres.append({nom, t.sliced(i, fin - i)});
    i = jsonBrut::sauterBlancs(t, fin);
    if (i < t.size() && t[i] == ',') {
      i = jsonBrut::sauterBlancs(t, i + 1);
      continue;
    }
    if (i >= t.size() || t[i] != '}' || jsonBrut::sauterBlancs(t, i + 1) != t.size()) return std::nullopt;
    break;
  }
  // Which names are the table's numbers, asked once each: the same few names come in every row.
  thread_local QString tableVue;
  thread_local ColonneNombre fournisseurVu = nullptr;
  thread_local QHash<QByteArray, bool> nombres;
  if (table != tableVue || gColonneNombre.load() != fournisseurVu) {
    nombres.clear();
    tableVue = table;
    fournisseurVu = gColonneNombre.load();
  }
  bool aCle = false;
  for (const MembreBrut& m : membres) {
    auto vu = nombres.constFind(QByteArray::fromRawData(m.nom.data(), m.nom.size()));
    if (vu == nombres.cend())
      vu = nombres.insert(m.nom.toByteArray(), colonneNombre(table, QString::fromLatin1(m.nom)));
    const bool nombre = *vu;
    const bool estCle =
        m.nom == QByteArrayView("iu") || QLatin1String(m.nom.data(), m.nom.size()) == cleLocale;
    if (!nombre && !estCle) continue;
    const QString nom = QString::fromLatin1(m.nom);
    const QJsonValue v = valeurSimple(m.valeur);
    if (v.isUndefined()) return std::nullopt;
    if (nombre && !bornesColonnes::refus(table, nom, v).isEmpty()) return std::nullopt;
    aCle = aCle || (estCle && cle(v));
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
        if (nomBrut.contains('\\')) nomLu = valeurJsonCourte(nomBrut).toString().toUtf8();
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
