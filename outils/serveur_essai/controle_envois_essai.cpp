#include "serveur_essai/controle_envois_essai.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>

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

// Never below zero: what a price is, and what a sale line sells (a return is its own movement).
bool positive(const QString& table, const QString& colonne) {
  return colonne == QLatin1String("pa") || colonne == QLatin1String("pv") ||
         colonne.startsWith(QLatin1String("prix")) || colonne == QLatin1String("pv_gros") ||
         (table == QLatin1String("ventes") && colonne == QLatin1String("qte"));
}

QString brut(const QJsonValue& v) {
  const QString t =
      v.isString()
          ? v.toString()
          : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  return t.left(40);
}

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

QString refusNombre(const QString& table, const QString& colonne, const QJsonValue& v) {
  double d = 0;
  if (v.isNull() || v.isUndefined()) return {};
  if (v.isDouble()) {
    d = v.toDouble();
  } else if (v.isString()) {
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    bool lu = false;
    d = t.toDouble(&lu);
    if (!lu) return colonne + QStringLiteral(" : valeur non numérique (") + brut(v) + QLatin1Char(')');
  } else {
    return colonne + QStringLiteral(" : valeur non numérique (") + brut(v) + QLatin1Char(')');
  }
  if (!std::isfinite(d) || std::fabs(d) > kPlafond)
    return colonne + QStringLiteral(" : valeur hors bornes (") + brut(v) + QLatin1Char(')');
  if (d < 0 && positive(table, colonne))
    return colonne + QStringLiteral(" : valeur négative (") + brut(v) + QLatin1Char(')');
  return {};
}
}  // namespace

bool colonneNombre(const QString& c) {
  // Asked for every member of every pushed row: a hash, not a list walked.
  static const QSet<QString> exacts{
      QStringLiteral("pa"),   QStringLiteral("pv"),       QStringLiteral("pv_gros"),
      QStringLiteral("qte"),  QStringLiteral("remise"),   QStringLiteral("point"),
      QStringLiteral("paye"), QStringLiteral("solde"),    QStringLiteral("quantite"),
      QStringLiteral("pu"),   QStringLiteral("tot_frais")};
  static const QStringList prefixes{QStringLiteral("montant"), QStringLiteral("qte_"), QStringLiteral("prix"),
                                    QStringLiteral("tot_"), QStringLiteral("total_")};
  if (exacts.contains(c)) return true;
  for (const QString& p : prefixes)
    if (c.startsWith(p)) return true;
  return false;
}

QString refus(const QString& table, const QJsonObject& ligne, const QString& cleLocale) {
  if (ligne.isEmpty()) return QStringLiteral("Ligne vide");
  for (auto it = ligne.begin(); it != ligne.end(); ++it) {
    const QString colonne = it.key();  // made once: every member of every pushed row comes here
    if (!identifiant(colonne)) return QStringLiteral("Nom de colonne invalide : ") + colonne.left(40);
    if (colonneNombre(colonne))
      if (const QString r = refusNombre(table, colonne, it.value()); !r.isEmpty()) return r;
  }
  if (!cle(ligne.value(QLatin1String("iu"))) && !cle(ligne.value(cleLocale)))
    return QStringLiteral("Ligne sans iu ni ") + cleLocale;
  return {};
}

QString refusTexte(const QString& table, QByteArrayView texte, const QString& cleLocale, QJsonObject* ligne) {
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
        // A name written with escapes ("\u0069u") is the name it spells.
        const QByteArrayView nomBrut = t.sliced(i, finCle - i);
        const QByteArray nom = nomBrut.contains('\\') ? valeurJsonCourte(nomBrut).toString().toUtf8()
                                                      : nomBrut.sliced(1, nomBrut.size() - 2).toByteArray();
        i = jsonBrut::sauterBlancs(t, finCle);
        if (i >= t.size() || t[i] != ':') return std::nullopt;
        i = jsonBrut::sauterBlancs(t, i + 1);
        const qsizetype finValeur = jsonBrut::finValeur(t, i);
        if (finValeur < 0) return std::nullopt;
        if (nom == "_lid")
          ligne.lid = valeurJsonCourte(t.sliced(i, finValeur - i));
        else if (nom == "iu")
          ligne.iu = valeurJsonCourte(t.sliced(i, finValeur - i));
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
