#include "serveur_essai/controle_envois_essai.h"

#include <QJsonArray>
#include <QJsonDocument>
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
