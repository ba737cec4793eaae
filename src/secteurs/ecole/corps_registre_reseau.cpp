/*
 * Turns the JSON body of a request into a checked row, or into a refusal with its message and
 * status. Each reader opens the body, settles the firm and branch against the host's, copies the
 * fields it knows, applies the rules on required keys and names, then closes with fin. A refusal
 * does not stop the later checks: the first message is kept, so the readers need not test every
 * return value. Keys that a reader does not name are ignored.
 */
#include "secteurs/ecole/corps_registre_reseau.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/lecteur_nombre.h"

namespace {
using corpsRegistre::Lecture;
}  // namespace

namespace corpsRegistreReseau {
namespace {
// Shared by refuserHote and etrangere, so both refusals read the same.
constexpr char kEtrangere[] = "Entreprise ou succursale étrangère à ce poste";

// Reads fields from `objet` into `l.ligne`. The checks return false on a refusal, and nomSimple
// and requis look at the row, not at the JSON, so they must run after the field is copied.
struct Lecteur {
  QJsonObject objet;
  Lecture l;

  // The first refusal wins; later ones leave its message alone. Returning false lets a check end
  // with `return refuser(...)`.
  bool refuser(const QString& pourquoi) {
    if (l.refus.isEmpty()) l.refus = pourquoi;
    return false;
  }

  // Copies a field as text. Absent or null leaves the key out of the row and is no refusal. A
  // number becomes its text, 12 giving "12" and 0.5 giving "0.5"; beyond 15 significant digits it
  // is rounded. Booleans, arrays and objects are refused.
  bool texte(const QString& cle) {
    const QJsonValue v = objet.value(cle);
    if (v.isUndefined() || v.isNull()) return true;
    QString t;
    if (v.isString())
      t = v.toString();
    else if (v.isDouble() && std::isfinite(v.toDouble()))
      t = QString::number(v.toDouble(), 'g', 15);
    else
      return refuser(QStringLiteral("Champ « %1 » invalide").arg(cle));
    if (t.size() > corpsRegistre::kTexteMax)
      return refuser(QStringLiteral("Champ « %1 » trop long (%2 caractères au plus)")
                         .arg(cle)
                         .arg(corpsRegistre::kTexteMax));
    l.ligne.insert(cle, t);
    return true;
  }

  // An amount or count: a finite number from 0 to `max`, or text that reads as one.
  bool nombre(const QString& cle, double max) {
    const QJsonValue v = objet.value(cle);
    if (v.isUndefined() || v.isNull()) return true;
    std::optional<double> x;
    if (v.isDouble())
      x = v.toDouble();
    else if (v.isString())
      x = lecteurNombre::valeur(v.toString().left(64));
    // An unreadable text and a value of the wrong type both leave `x` empty. The finite test must
    // come before the range tests, because NaN compares false with both bounds and would pass
    // them.
    if (!x || !std::isfinite(*x)) return refuser(QStringLiteral("Champ « %1 » : nombre invalide").arg(cle));
    if (*x < 0) return refuser(QStringLiteral("Champ « %1 » : montant négatif refusé").arg(cle));
    if (*x > max) return refuser(QStringLiteral("Champ « %1 » : montant hors limites").arg(cle));
    // Stored as a number even when it arrived as text.
    l.ligne.insert(cle, *x);
    return true;
  }

  // A whole number from 0 to `max`, stored as one: a status kept as text must read "0", never "0.0".
  bool entier(const QString& cle, qint64 max) {
    // An absent field was not inserted by nombre, so there is nothing to round; the result then
    // depends on whether a refusal is already recorded.
    if (!nombre(cle, double(max)) || !l.ligne.contains(cle)) return l.refus.isEmpty();
    const double x = l.ligne.value(cle).toDouble();
    if (x != std::floor(x)) return refuser(QStringLiteral("Champ « %1 » : nombre entier attendu").arg(cle));
    // Replaces the double that nombre stored: 3.0 becomes the integer 3, while 2.5 was refused
    // just above.
    l.ligne.insert(cle, qint64(x));
    return true;
  }

  // A key naming a file or a folder: no path.
  bool nomSimple(const QString& cle) {
    // An absent key reads as "" and passes; requiring it is the task of requis. Two dots are
    // refused anywhere, so "a..b" fails too.
    const QString t = l.ligne.value(cle).toString();
    if (t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('\\')) || t.contains(QLatin1String("..")))
      return refuser(QStringLiteral("Champ « %1 » : chemin refusé").arg(cle));
    return true;
  }

  // Spaces alone count as missing, but the row keeps the value untrimmed.
  bool requis(const QString& cle) {
    if (l.ligne.value(cle).toString().trimmed().isEmpty())
      return refuser(QStringLiteral("Champ « %1 » manquant").arg(cle));
    return true;
  }

  // The firm and branch are the host's own: absent, they are taken as the host's.
  bool chez(const QString& cle, const QString& valeurHote) {
    if (!texte(cle)) return false;
    if (!l.ligne.contains(cle)) {
      if (!valeurHote.isEmpty()) l.ligne.insert(cle, valeurHote);
      // The host's value is compared with itself, so this refuses only when the host has none.
      return refuserHote(valeurHote, valeurHote);
    }
    return refuserHote(l.ligne.value(cle).toString(), valeurHote);
  }

  // The empty host is tested first: otherwise an empty name would equal an empty host value and be
  // accepted. The comparison is exact, so a field sent as "" is refused as foreign when the host
  // has a value.
  bool refuserHote(const QString& nomme, const QString& valeurHote) {
    if (valeurHote.isEmpty()) {
      l.statut = 403;
      return refuser(QStringLiteral("Ce poste n'a pas d'entreprise ni de succursale"));
    }
    if (nomme != valeurHote) {
      l.statut = 403;
      return refuser(QString::fromUtf8(kEtrangere));
    }
    return true;
  }
};

// The optional is always filled; a failure is carried by the refusal inside, which callers must
// test before reading fields.
std::optional<Lecteur> ouvrir(const QByteArray& corps) {
  Lecteur lr;
  // The size is checked before parsing, so an oversized body costs no parse.
  if (corps.size() > corpsRegistre::kCorpsMax) {
    lr.l.statut = 413;
    lr.refuser(QStringLiteral("Corps de requête trop volumineux"));
    return lr;
  }
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject()) {
    lr.refuser(QStringLiteral("Corps JSON invalide"));
    return lr;
  }
  lr.objet = doc.object();
  return lr;
}

// Empties the row on a refusal, so that fields copied before or after the failing check never
// reach the caller.
Lecture fin(Lecteur& lr) {
  if (!lr.l.ok()) lr.l.ligne.clear();
  return lr.l;
}
}  // namespace
}  // namespace corpsRegistreReseau

namespace corpsRegistre {

// The firm and branch are not listed, because lireApprenant places them itself through chez. A key
// added here is read as text unless that reader gives it a numeric branch.
QStringList clesApprenant() {
  return {QStringLiteral("nom"),
          QStringLiteral("postnom"),
          QStringLiteral("prenom"),
          QStringLiteral("sexe"),
          QStringLiteral("lieu_naissance"),
          QStringLiteral("date_naissance"),
          QStringLiteral("classe"),
          QStringLiteral("section"),
          QStringLiteral("optiona"),
          QStringLiteral("nom_pere"),
          QStringLiteral("nom_mere"),
          QStringLiteral("tel_mere"),
          QStringLiteral("tel_pere"),
          QStringLiteral("tutaire"),
          QStringLiteral("tel_tutaire"),
          QStringLiteral("adresse"),
          QStringLiteral("code"),
          QStringLiteral("email"),
          QStringLiteral("date_entree"),
          QStringLiteral("annee_entree"),
          QStringLiteral("tot_frais"),
          QStringLiteral("photo"),
          QStringLiteral("paye")};
}

// Unlike the learner's keys, these include "idm" and "id_suc", which lireVente has to skip in its
// loop.
QStringList clesVente() {
  return {QStringLiteral("produit"),
          QStringLiteral("id_produit"),
          QStringLiteral("mois"),
          QStringLiteral("annee"),
          QStringLiteral("iu"),
          QStringLiteral("facture"),
          QStringLiteral("id_categorie"),
          QStringLiteral("qte"),
          QStringLiteral("pa"),
          QStringLiteral("pv"),
          QStringLiteral("date_operation"),
          QStringLiteral("idm"),
          QStringLiteral("id_suc"),
          QStringLiteral("status"),
          QStringLiteral("tot_pa"),
          QStringLiteral("tot_pv"),
          QStringLiteral("devise"),
          QStringLiteral("operation"),
          QStringLiteral("id_user"),
          QStringLiteral("barcode"),
          QStringLiteral("tableid"),
          QStringLiteral("serveur"),
          QStringLiteral("print_rired"),
          QStringLiteral("nature"),
          QStringLiteral("client"),
          QStringLiteral("tel_client"),
          QStringLiteral("mode_paiement"),
          QStringLiteral("user"),
          QStringLiteral("cle_evenement"),
          QStringLiteral("exces_confirme")};
}

// Checks names that come without a body; the row stays empty even on success. The branch is
// compared only once the firm has passed.
Lecture lireChez(const QString& idm, const QString& idSuc, const Hote& hote) {
  corpsRegistreReseau::Lecteur lr;
  if (lr.refuserHote(idm, hote.idm)) lr.refuserHote(idSuc, hote.idSuc);
  return corpsRegistreReseau::fin(lr);
}

Lecture etrangere() { return {{}, QString::fromUtf8(corpsRegistreReseau::kEtrangere), 403}; }

Lecture lireApprenant(const QByteArray& corps, const Hote& hote) {
  auto lr = corpsRegistreReseau::ouvrir(corps);
  if (!lr->l.ok()) return lr->l;
  lr->chez(QStringLiteral("idm"), hote.idm);
  lr->chez(QStringLiteral("id_suc"), hote.idSuc);
  for (const QString& c : corpsRegistre::clesApprenant()) {
    if (c == QLatin1String("tot_frais") || c == QLatin1String("paye"))
      lr->nombre(c, kMontantMax);
    else
      lr->texte(c);
  }
  // These checks follow the loop because they read the copied row. "photo" may be absent, "code"
  // may not.
  lr->requis(QStringLiteral("code"));
  lr->nomSimple(QStringLiteral("code"));
  lr->nomSimple(QStringLiteral("photo"));
  return corpsRegistreReseau::fin(*lr);
}

Lecture lireVente(const QByteArray& corps, const Hote& hote) {
  auto lr = corpsRegistreReseau::ouvrir(corps);
  if (!lr->l.ok()) return lr->l;
  lr->chez(QStringLiteral("idm"), hote.idm);
  lr->chez(QStringLiteral("id_suc"), hote.idSuc);
  for (const QString& c : corpsRegistre::clesVente()) {
    // Already placed and compared with the host by chez.
    if (c == QLatin1String("idm") || c == QLatin1String("id_suc")) continue;
    // A quantity may be fractional, such as 2.5, up to one million; a status must be a whole
    // number from 0 to 9.
    if (c == QLatin1String("qte"))
      lr->nombre(c, 1e6);
    else if (c == QLatin1String("pa") || c == QLatin1String("pv") || c == QLatin1String("tot_pa") ||
             c == QLatin1String("tot_pv"))
      lr->nombre(c, kMontantMax);
    else if (c == QLatin1String("status"))
      lr->entier(c, 9);
    else
      lr->texte(c);
  }
  lr->requis(QStringLiteral("iu"));
  return corpsRegistreReseau::fin(*lr);
}

// The branch key is "idsuc" here, without the underscore used by the other readers, and the row
// carries it that way. No field is required: the body {} yields just the host's firm and branch.
Lecture lireTotalPaye(const QByteArray& corps, const Hote& hote) {
  auto lr = corpsRegistreReseau::ouvrir(corps);
  if (!lr->l.ok()) return lr->l;
  lr->chez(QStringLiteral("idm"), hote.idm);
  lr->chez(QStringLiteral("idsuc"), hote.idSuc);
  for (const char* c : {"categorie", "operation", "barcode"}) lr->texte(QString::fromLatin1(c));
  return corpsRegistreReseau::fin(*lr);
}

}  // namespace corpsRegistre
