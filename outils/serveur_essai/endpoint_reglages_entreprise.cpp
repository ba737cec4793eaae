/*
 * Stores settings for a firm as key and value texts and gives them back as one JSON object. Both
 * endpoints pass through avecSessionEssai, which checks the session fields and then calls the
 * function for that endpoint. That function validates its values before ecrireReglagesEssai writes
 * them, so a refused request changes nothing. The table must exist before the first write or read,
 * and registration creates it.
 */
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Firm-wide settings saved by the administrator, one row per firm and key in the stand-in's table
// `reglages_entreprise`:
//   api_journee_commerciale.php  action=ecrire_journee_reglages, idm, id, jc_actif, jc_heure, jc_depuis
//                                -> {"status":"success","declencheurs":{"ventes":true,"depenses":true}}
//   api_facture_reglages.php     action=ecrire_devise, idm, id, devise
//                                action=ecrire_convertir_enfc, idm, id, convertir_enfc
//                                -> {"status":"success"}
// Refusals answer {"status":"error","message":...}.
namespace {

// The object is taken by value, so an endpoint can pass extra keys such as declencheurs. The
// status and message set here replace any the caller put in.
ReponseHttp succesReglagesEssai(QJsonObject reponse = {}) {
  reponse.insert(QStringLiteral("status"), QStringLiteral("success"));
  reponse.insert(QStringLiteral("message"), QStringLiteral("Réglage enregistré."));
  return ReponseHttp::json(reponse);
}

// REPLACE relies on the primary key (idm, cle): writing devise as "USD" and then as "EUR" leaves
// one row, "EUR". Without that key each save would add a row. Settings not in the list keep their
// values.
void ecrireReglagesEssai(ServeurEssai& serveur, const QString& idm,
                         const QList<QPair<QString, QString>>& valeurs) {
  serveur.avecBase([&](ConnexionSqlite& base) {
    for (const auto& [cle, valeur] : valeurs)
      base.execute(
          QStringLiteral("INSERT OR REPLACE INTO reglages_entreprise (idm, cle, valeur) VALUES (?, ?, ?)"),
          {idm, cle, valeur});
  });
}

// The match is exact and in lower case, so "Oui" is refused; callers trim the value first.
bool ouiNonEssai(const QString& v) { return v == QLatin1String("oui") || v == QLatin1String("non"); }

ReponseHttp journeeReglagesEssai(ServeurEssai& serveur, const RequeteHttp& r, const QString& idm) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("ecrire_journee_reglages"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  const QString actif = r.valeur(QStringLiteral("jc_actif")).trimmed();
  bool ok = false;
  const int heure = r.valeur(QStringLiteral("jc_heure")).trimmed().toInt(&ok);
  if (!ouiNonEssai(actif)) return reponseEssai::refus(QStringLiteral("Valeur invalide (oui ou non)."));
  // Text that is no whole number clears ok, so it is refused like 0 or 13. Both ends, 1 and 12,
  // are accepted.
  if (!ok || heure < 1 || heure > 12) return reponseEssai::refus(QStringLiteral("Heure invalide (1 à 12)."));
  // The hour is stored from the parsed number, not from the text received, so "08" is kept as "8".
  // jc_depuis is only trimmed and may be stored empty.
  ecrireReglagesEssai(serveur, idm,
                      {{QStringLiteral("jc_actif"), actif},
                       {QStringLiteral("jc_heure"), QString::number(heure)},
                       {QStringLiteral("jc_depuis"), r.valeur(QStringLiteral("jc_depuis")).trimmed()}});
  // The stand-in has no triggers of its own to arm: it reports both as armed.
  return succesReglagesEssai(
      {{QStringLiteral("declencheurs"),
        QJsonObject{{QStringLiteral("ventes"), true}, {QStringLiteral("depenses"), true}}}});
}

ReponseHttp factureReglagesEssai(ServeurEssai& serveur, const RequeteHttp& r, const QString& idm) {
  const QString action = r.valeur(QStringLiteral("action"));
  if (action == QLatin1String("ecrire_devise")) {
    // Trimming comes before the test for empty, so a value of blanks is refused, and " usd " is
    // stored as "USD".
    const QString devise = r.valeur(QStringLiteral("devise")).trimmed().toUpper();
    if (devise.isEmpty()) return reponseEssai::refus(QStringLiteral("Devise vide."));
    ecrireReglagesEssai(serveur, idm, {{QStringLiteral("devise"), devise}});
    return succesReglagesEssai();
  }
  if (action == QLatin1String("ecrire_convertir_enfc")) {
    const QString valeur = r.valeur(QStringLiteral("convertir_enfc")).trimmed();
    if (!ouiNonEssai(valeur)) return reponseEssai::refus(QStringLiteral("Valeur invalide (oui ou non)."));
    ecrireReglagesEssai(serveur, idm, {{QStringLiteral("convertir_enfc"), valeur}});
    return succesReglagesEssai();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

// Both endpoints want the firm and the user before anything else.
GestionnaireHttp avecSessionEssai(ServeurEssai& serveur,
                                  ReponseHttp (*traiter)(ServeurEssai&, const RequeteHttp&, const QString&)) {
  // The handler is called long after this function has returned, so it holds the function pointer
  // by value and the server by reference: the server must outlive it. The user's id has only to be
  // present and is not passed on, while the firm goes on trimmed.
  return [&serveur, traiter](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty() || r.valeur(QStringLiteral("id")).trimmed().isEmpty())
      return reponseEssai::refus(QStringLiteral("Session incomplète."));
    return traiter(serveur, r, idm);
  };
}

}  // namespace

// Keys that start with "jc_" are grouped under journee_reglages and the others stay at the top.
// Rows devise = USD and jc_heure = 8 give {"devise":"USD","journee_reglages":{"jc_heure":"8"}},
// with numbers kept as text.
QJsonObject reglagesEntrepriseEssai(ServeurEssai& serveur, const QString& idm) {
  QJsonObject reglages;
  QJsonObject journee;
  for (const Row& l : serveur.avecBase([&](ConnexionSqlite& base) {
         return base.rawQuery(QStringLiteral("SELECT cle, valeur FROM reglages_entreprise WHERE idm = ?"),
                              {idm});
       })) {
    const QString cle = l.value(QStringLiteral("cle")).toString();
    (cle.startsWith(QLatin1String("jc_")) ? journee : reglages)
        .insert(cle, l.value(QStringLiteral("valeur")).toString());
  }
  // A firm with no "jc_" row gets no journee_reglages key at all, and a firm with no rows gets an
  // empty object.
  if (!journee.isEmpty()) reglages.insert(QStringLiteral("journee_reglages"), journee);
  return reglages;
}

void enregistrerReglagesEntreprise(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS reglages_entreprise (idm TEXT NOT NULL, cle TEXT NOT NULL, "
        "valeur TEXT, PRIMARY KEY (idm, cle))"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_journee_commerciale.php"),
                   avecSessionEssai(serveur, &journeeReglagesEssai));
  serveur.endpoint(QStringLiteral("/meruva/mob/api_facture_reglages.php"),
                   avecSessionEssai(serveur, &factureReglagesEssai));
}
