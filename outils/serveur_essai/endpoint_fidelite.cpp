#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/erreur.h"
#include "fidelite/fidelite_locale.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Loyalty of an online-only firm, on the firm's pushed accounts and ledger (fidelite_comptes and
// gestion_fidelite with the devices' rows in them for the request), with the device's own statements
// (fideliteLocale):
//   api_fidelite_comptes.php   action = lister | lire | enregistrer | modifier | reinitialiser |
//                              points_renommer | points_solde | points_enregistrer | points_payer |
//                              points_annuler_gains | historique_compte | points_totaux_nature |
//                              points_rapport | points_monnaie_total | recompense_achats; idm, id_suc, ...
//   api_fidelite_reglages.php  action = ecrire_fidelite_reglages, idm, id, and the settings; kept per firm
//                              in `fidelite_reglages_essai`, which signin.php hands back.
// Refusals answer {"status":"error","message":...}, a points payment beyond what the account's entries
// hold (core/plafonds) with "depasse": true as well; tests script other failures with setComportement
// or an interceptor. Purchases counted by recompense_achats and listed by historique_compte are the rows
// tests put in `ventes_fidelite_essai`.
namespace {

const QString kVentesFidEssai = QStringLiteral("ventes_fidelite_essai");

QJsonArray tableauFidEssai(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// The posted `data` object, kept to the table's columns; the firm is the request's.
Row donneesFidEssai(const RequeteHttp& r, const QStringList& colonnes, const QString& idm) {
  const QVariantMap brut =
      QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object().toVariantMap();
  Row l;
  for (auto it = brut.cbegin(); it != brut.cend(); ++it)
    if (colonnes.contains(it.key())) l.insert(it.key(), it.value());
  if (colonnes.contains(QStringLiteral("idm")) && l.contains(QStringLiteral("idm")))
    l.insert(QStringLiteral("idm"), idm);
  return l;
}

// The buyer's account as the device looks it up: the telephone, else one account of that name.
QString compteAcheteurEssai(Executor& base, const QString& idm, const QString& client, const QString& tel) {
  if (!tel.trimmed().isEmpty()) {
    const Row l = fideliteLocale::parTelephoneExact(base, idm, tel.trimmed());
    if (!l.isEmpty()) return l.value(QStringLiteral("iu")).toString();
  }
  QStringList trouves;
  for (const Row& l : fideliteLocale::chercher(base, idm, client.trimmed(), 10))
    if (l.value(QStringLiteral("client")).toString().trimmed().toLower() == client.trimmed().toLower())
      trouves << l.value(QStringLiteral("iu")).toString();
  return trouves.size() == 1 ? trouves.first() : QString();
}

double nombreFidEssai(const QString& t) { return t.trimmed().toDouble(); }

bool lectureFidEssai(const QString& action) {
  for (const char* a : {"lister", "lire", "points_solde", "historique_compte", "points_totaux_nature",
                        "points_rapport", "points_monnaie_total", "recompense_achats"})
    if (action == QLatin1String(a)) return true;
  return false;
}

ReponseHttp comptesFidEssai(ConnexionSqlite& base, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise manquante."));
  const QString action = r.valeur(QStringLiteral("action"));
  auto v = [&](const char* nom) { return r.valeur(QLatin1String(nom)); };

  if (action == QLatin1String("lister"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauFidEssai(fideliteLocale::chercher(base, idm, v("q").trimmed(), v("limite").toInt()))}});
  if (action == QLatin1String("lire")) {
    const Row l = fideliteLocale::ligne(base, idm, v("iu"));
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable."));
    return reponseEssai::succes({{QStringLiteral("data"), QJsonObject::fromVariantMap(l)}});
  }
  if (action == QLatin1String("enregistrer")) {
    const Row l = donneesFidEssai(r, fideliteLocale::colonnesCompte(), idm);
    if (l.value(QStringLiteral("client")).toString().trimmed().isEmpty())
      return reponseEssai::refus(QStringLiteral("Nom du client manquant."));
    if (l.value(QStringLiteral("iu")).toString().isEmpty())
      return reponseEssai::refus(QStringLiteral("Compte sans iu."));
    // Sent again (its answer lost): the account it made is the answer, not a second one.
    if (!base.rawQuery(QStringLiteral("SELECT 1 FROM fidelite_comptes WHERE idm = ? AND iu = ? LIMIT 1"),
                       {idm, l.value(QStringLiteral("iu"))})
             .isEmpty())
      return reponseEssai::succes();
    if (!fideliteLocale::parTelephoneExact(base, idm, l.value(QStringLiteral("telephone")).toString())
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Ce numéro de téléphone a déjà un compte de fidélité."));
    fideliteLocale::insererCompte(base, l);
    return reponseEssai::succes();
  }
  if (action == QLatin1String("modifier") || action == QLatin1String("reinitialiser")) {
    Row l = donneesFidEssai(r, fideliteLocale::colonnesCompte(), idm);
    l.remove(QStringLiteral("iu"));
    l.remove(QStringLiteral("idm"));
    if (l.isEmpty() || fideliteLocale::modifierCompte(base, idm, v("iu"), l) == 0)
      return reponseEssai::refus(QStringLiteral("Compte introuvable."));
    return reponseEssai::succes();
  }
  if (action == QLatin1String("points_renommer")) {
    fideliteLocale::renommer(base, idm, v("ancien"), v("nouveau"), v("compte_iu"));
    return reponseEssai::succes();
  }
  if (action == QLatin1String("points_solde")) {
    QString compte = v("compte_iu").trimmed();
    if (compte.isEmpty()) compte = compteAcheteurEssai(base, idm, v("client"), v("telephone"));
    const auto [entree, sortie] = fideliteLocale::sommes(base, idm, v("client"), compte, v("date_limite"));
    return reponseEssai::succes({{QStringLiteral("points_entree"), entree},
                                 {QStringLiteral("points_sortie"), sortie},
                                 {QStringLiteral("compte_iu"), compte}});
  }
  if (action == QLatin1String("points_enregistrer")) {
    const Row l = donneesFidEssai(r, fideliteLocale::colonnesLigne(), idm);
    if (l.value(QStringLiteral("iu")).toString().isEmpty())
      return reponseEssai::refus(QStringLiteral("Ligne sans iu."));
    fideliteLocale::ecrireLigne(base, idm, l);
    return reponseEssai::succes();
  }
  if (action == QLatin1String("points_payer")) {
    fideliteLocale::Paiement p;
    for (const char* c : {"client", "compte_iu", "telephone", "facture", "date_operation", "user"})
      p.base.insert(QLatin1String(c), v(c));
    p.base.insert(QStringLiteral("idm"), idm);
    p.base.insert(QStringLiteral("id_suc"), v("id_suc"));
    p.iuSortie = v("iu_sortie");
    p.iuSolde = v("iu_solde");
    p.solde = nombreFidEssai(v("solde"));
    p.reliquat = nombreFidEssai(v("reliquat"));
    p.annulerGains = v("annuler_gains") == QLatin1String("oui");
    if (p.iuSortie.isEmpty() || p.solde <= 0)
      return reponseEssai::refus(QStringLiteral("Paiement incomplet."));
    // Refused as api_plafonds.php refuses a draw, so that the device tells it from a failure; the
    // request's transaction takes back whatever the refusal left. The payment row is held as the
    // firm's draw when it is published, as the push holds one.
    if (const QString non = fideliteLocale::payer(base, idm, p); !non.isEmpty())
      return plafonds_essai::depasse(non);
    return reponseEssai::succes();
  }
  if (action == QLatin1String("points_annuler_gains"))
    return reponseEssai::succes(
        {{QStringLiteral("nb"), fideliteLocale::annulerGains(base, idm, v("facture"))}});
  if (action == QLatin1String("historique_compte")) {
    const QVariantMap h =
        fideliteLocale::historique(base, idm, v("client"), v("iu"), v("telephone"),
                                   v("limite").toInt() > 0 ? v("limite").toInt() : 50, kVentesFidEssai);
    return reponseEssai::succes(QJsonObject::fromVariantMap(h));
  }
  if (action == QLatin1String("points_totaux_nature"))
    return reponseEssai::succes(QJsonObject::fromVariantMap(
        fideliteLocale::totauxParNature(base, idm, v("debut"), v("fin"), v("suc"))));
  if (action == QLatin1String("points_rapport"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauFidEssai(fideliteLocale::rapport(
                                                              base, idm, v("debut"), v("fin"), v("suc")))}});
  if (action == QLatin1String("points_monnaie_total"))
    return reponseEssai::succes(
        {{QStringLiteral("total"), fideliteLocale::monnaieEntre(base, idm, v("debut"), v("fin"))}});
  if (action == QLatin1String("recompense_achats"))
    return reponseEssai::succes(
        {{QStringLiteral("achats"),
          fideliteLocale::achatsComptes(base, idm, v("client"), v("devise"), v("telephone"),
                                        nombreFidEssai(v("minimum")), kVentesFidEssai)}});
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

ReponseHttp reglagesFidEssai(ConnexionSqlite& base, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("ecrire_fidelite_reglages"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty() || r.valeur(QStringLiteral("id")).trimmed().isEmpty())
    return reponseEssai::refus(QStringLiteral("Session incomplète."));
  for (const auto& [cle, valeur] : r.champs)
    if (cle != QLatin1String("action") && cle != QLatin1String("idm") && cle != QLatin1String("id"))
      base.execute(QStringLiteral(
                       "INSERT OR REPLACE INTO fidelite_reglages_essai (idm, cle, valeur) VALUES (?, ?, ?)"),
                   {idm, cle, valeur});
  return reponseEssai::succes();
}

}  // namespace

QJsonObject fideliteReglagesEssai(ServeurEssai& serveur, const QString& idm) {
  QJsonObject o;
  serveur.avecBase([&](ConnexionSqlite& base) {
    for (const Row& l : base.rawQuery(
             QStringLiteral("SELECT cle, valeur FROM fidelite_reglages_essai WHERE idm = ? ORDER BY cle"),
             {idm}))
      o.insert(l.value(QStringLiteral("cle")).toString(), l.value(QStringLiteral("valeur")).toString());
  });
  return o;
}

void enregistrerFidelite(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    // The accounts and the ledger hold the pushed rows only while a request runs (publieeSiSucces):
    // between two, every row is a pushed one.
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS fidelite_comptes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "iu TEXT NOT NULL DEFAULT '', numero TEXT NOT NULL DEFAULT '', client TEXT NOT NULL DEFAULT '', "
        "telephone TEXT NOT NULL DEFAULT '', code_sel TEXT NOT NULL DEFAULT '', code_hash TEXT NOT NULL "
        "DEFAULT '', "
        "parrain_iu TEXT NOT NULL DEFAULT '', parrain_nom TEXT NOT NULL DEFAULT '', "
        "parrain2_iu TEXT NOT NULL DEFAULT '', parrain2_nom TEXT NOT NULL DEFAULT '', "
        "date_creation TEXT NOT NULL DEFAULT '', date_reinit TEXT NOT NULL DEFAULT '', "
        "user TEXT NOT NULL DEFAULT '', user_reinit TEXT NOT NULL DEFAULT '', idm TEXT NOT NULL DEFAULT '0', "
        "id_suc TEXT NOT NULL DEFAULT '0', status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT "
        "'no', "
        "id_enligne INTEGER NOT NULL DEFAULT 0)"));
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS gestion_fidelite (id INTEGER PRIMARY KEY AUTOINCREMENT, client TEXT, "
        "date_operation TEXT, facture TEXT, status TEXT, iu TEXT, type TEXT, user TEXT, etat TEXT, telephone "
        "TEXT, "
        "point REAL, idm TEXT, id_suc TEXT, compte_iu TEXT DEFAULT '', role TEXT DEFAULT '', "
        "source_compte_iu TEXT DEFAULT '', source_nom TEXT DEFAULT '', montant REAL DEFAULT 0, "
        "mode_paiement TEXT DEFAULT '', num_bordereau TEXT DEFAULT '')"));
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ventes_fidelite_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, "
        "facture TEXT, client TEXT, tel_client TEXT, status TEXT, devise TEXT, qte REAL DEFAULT 0, nature "
        "TEXT, "
        "tot_pv REAL DEFAULT 0, remise REAL DEFAULT 0, date_operation TEXT)"));
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS fidelite_reglages_essai (idm TEXT NOT NULL, "
                       "cle TEXT NOT NULL, valeur TEXT, PRIMARY KEY (idm, cle))"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_fidelite_comptes.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& base) {
      try {
        // The accounts and the ledger are the firm's pushed ones: the device's statements read and
        // write them as on a device, and what they write reaches every device's next reception.
        const QStringList tables{QStringLiteral("fidelite_comptes"), QStringLiteral("gestion_fidelite")};
        // A read copies nothing: the firm's rows are read where they are kept.
        if (lectureFidEssai(r.valeur(QStringLiteral("action")))) {
          const lignes_poussees_essai::DevantLesTables devant(base, tables);
          return comptesFidEssai(base, r);
        }
        return lignes_poussees_essai::publieeSiSucces(base, tables, r.valeur(QStringLiteral("idm")).trimmed(),
                                                      [&] { return comptesFidEssai(base, r); });
      } catch (const auto_sync_essai::RefusJuge&) {
        throw;
      } catch (const std::exception& e) {
        return reponseEssai::refus(texteErreur(e));
      }
    });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_fidelite_reglages.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& base) { return reglagesFidEssai(base, r); });
  });
}
