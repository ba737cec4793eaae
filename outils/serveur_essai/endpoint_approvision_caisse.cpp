#include "serveur_essai/endpoint_approvision_caisse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoint_tresorerie.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
const QStringList kColonnesAE{
    QStringLiteral("date_operation"), QStringLiteral("montant"),      QStringLiteral("devise"),
    QStringLiteral("caisse"),         QStringLiteral("nom_caissier"), QStringLiteral("provenance"),
    QStringLiteral("nom_provenance"), QStringLiteral("libelle"),      QStringLiteral("idm"),
    QStringLiteral("id_suc"),         QStringLiteral("client"),       QStringLiteral("iu"),
    QStringLiteral("status"),         QStringLiteral("mode_paiement")};
const QStringList kColonnesSoldesAE{QStringLiteral("montant"),      QStringLiteral("devise"),
                                    QStringLiteral("caisse"),       QStringLiteral("date_operation"),
                                    QStringLiteral("idm"),          QStringLiteral("id_suc"),
                                    QStringLiteral("iu"),           QStringLiteral("status"),
                                    QStringLiteral("mode_paiement")};

QJsonArray tableauAE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

QJsonArray textesAE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(r.value(QStringLiteral("v")).toString());
  return a;
}

// Replaces the row of the same firm and number, as a merge by key would, under the sender's firm (a row
// naming another is refused by the stand-in's firm guard).
void garderAE(ConnexionSqlite& b, const QString& table, const QStringList& colonnes, QJsonObject o,
              const QString& idmExpediteur) {
  if (o.value(QLatin1String("idm")).toVariant().toString().isEmpty())
    o.insert(QStringLiteral("idm"), idmExpediteur);
  QVariantList valeurs;
  for (const QString& c : colonnes) valeurs << o.value(c).toVariant();
  const QString idm = o.value(QStringLiteral("idm")).toVariant().toString();
  const QString iu = o.value(QStringLiteral("iu")).toVariant().toString();
  b.rawUpdate(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE idm = ? AND iu = ?"),
              {idm, iu});
  QStringList marques;
  for (qsizetype i = 0; i < colonnes.size(); ++i) marques << QStringLiteral("?");
  valeurs << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
  b.rawUpdate(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                  colonnes.join(QStringLiteral(", ")) + QStringLiteral(", champs) VALUES (") +
                  marques.join(QStringLiteral(", ")) + QStringLiteral(", ?)"),
              valeurs);
}

QString reglageAE(ConnexionSqlite& b, const QString& cle) {
  return b.rawQuery(QStringLiteral("SELECT valeur FROM approvision_reglages_essai WHERE cle = ?"), {cle})
      .value(0)
      .value(QStringLiteral("valeur"))
      .toString();
}

void poserReglageAE(ConnexionSqlite& b, const QString& cle, const QString& valeur) {
  b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO approvision_reglages_essai (cle, valeur) VALUES (?, ?)"),
              {cle, valeur});
}

ReponseHttp apiAE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (action == QLatin1String("get_libelles"))
    return reponseEssai::succes({{QStringLiteral("data"), QJsonArray{QStringLiteral("Apport associé"),
                                                                     QStringLiteral("Paiement Facture"),
                                                                     QStringLiteral("Remboursement")}}});
  if (action == QLatin1String("delete_approvision")) {
    const int n =
        b.rawUpdate(QStringLiteral("UPDATE approvision_essai SET status = '1' WHERE id = ? AND idm = ?"),
                    {r.valeur(QStringLiteral("id")).toLongLong(), idm});
    return n > 0 ? reponseEssai::succes() : reponseEssai::refus(QStringLiteral("Entrée introuvable"));
  }
  if (action == QLatin1String("add_approvision")) {
    const QJsonObject o = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object();
    // The firm is the sender's; the row's own, when it names one, must be the same (the firm guard).
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
    const QString& idmLigne = idm;
    if (const QString non = une_fois_essai::tenirEnLigne(b, QStringLiteral("approvisionner_caisse"), idmLigne,
                                                         o, r.valeur(QStringLiteral("poste")),
                                                         r.valeur(QStringLiteral("utilisateur")));
        !non.isEmpty())
      return reponseEssai::refus(non);
    // Entries recorded before their voucher had a key hold their number too.
    if (!b.rawQuery(
              QStringLiteral("SELECT 1 FROM approvision_essai WHERE idm = ? AND iu = ? AND status = '0'"),
              {idmLigne, o.value(QStringLiteral("iu")).toVariant().toString()})
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Numéro de bon déjà utilisé"));
    garderAE(b, QStringLiteral("approvision_essai"), kColonnesAE, o, idmLigne);
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Entrée enregistrée")}});
  }
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  if (action == QLatin1String("get_payment_modes"))
    return reponseEssai::succes({{QStringLiteral("data"), tresorerie_essai::listeComptesPaiement(b, idm)}});
  if (action == QLatin1String("get_approvisionnements"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauAE(b.rawQuery(
              QStringLiteral(
                  "SELECT CAST(id AS TEXT) AS id, date_operation, CAST(montant AS TEXT) AS montant, "
                  "devise, caisse, nom_caissier, provenance, nom_provenance, libelle, idm, id_suc, "
                  "client, iu, status, mode_paiement FROM approvision_essai WHERE idm = ? AND "
                  "id_suc = ? AND status = '0' ORDER BY date_operation DESC, id DESC"),
              {idm, suc}))}});
  if (action == QLatin1String("search_clients") || action == QLatin1String("search_provenances")) {
    const QString col = action == QLatin1String("search_clients") ? QStringLiteral("client")
                                                                  : QStringLiteral("nom_provenance");
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          textesAE(b.rawQuery(
              QStringLiteral("SELECT DISTINCT ") + col +
                  QStringLiteral(" AS v FROM "
                                 "approvision_essai "
                                 "WHERE ") +
                  col + QStringLiteral(" LIKE ? AND idm = ? AND id_suc = ? LIMIT 5"),
              {QStringLiteral("%") + r.valeur(QStringLiteral("query")) + QStringLiteral("%"), idm, suc}))}});
  }
  if (action == QLatin1String("get_rapport"))
    // The server's own order: by entry, not by currency.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauAE(b.rawQuery(
              QStringLiteral("SELECT date_operation, CAST(montant AS TEXT) AS montant, devise, nom_caissier, "
                             "libelle, client FROM approvision_essai WHERE idm = ? AND id_suc = ? AND "
                             "status = '0' AND date_operation BETWEEN ? AND ? ORDER BY id"),
              {idm, suc, r.valeur(QStringLiteral("startDate")), r.valeur(QStringLiteral("endDate"))}))}});
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

ReponseHttp syncAE(ConnexionSqlite& b, const RequeteHttp& r, const QString& champ, const QString& table,
                   const QStringList& colonnes) {
  const int rang = reglageAE(b, QStringLiteral("lots")).toInt() + 1;
  poserReglageAE(b, QStringLiteral("lots"), QString::number(rang));
  const int refus = reglageAE(b, QStringLiteral("refus")).toInt();
  if (refus > 0 && rang == refus) return reponseEssai::refus(QStringLiteral("Lot refusé"));
  if (r.valeur(QStringLiteral("idm")).isEmpty())
    return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const QJsonArray lignes = QJsonDocument::fromJson(r.valeur(champ).toUtf8()).array();
  b.commencer();
  try {
    for (const QJsonValue& v : lignes)
      garderAE(b, table, colonnes, v.toObject(), r.valeur(QStringLiteral("idm")));
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  return reponseEssai::succes(
      {{QStringLiteral("message"), QString::number(lignes.size()) + QStringLiteral(" lignes")}});
}

QString colonnesSqlAE(const QStringList& colonnes) {
  QStringList l;
  for (const QString& c : colonnes)
    l << c + (c == QLatin1String("montant") ? QStringLiteral(" REAL") : QStringLiteral(" TEXT"));
  return l.join(QStringLiteral(", "));
}
}  // namespace

namespace approvision_essai {
Rows entrees(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT * FROM approvision_essai ORDER BY id"));
  });
}

Rows soldes(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT * FROM approvision_soldes_essai ORDER BY id"));
  });
}

void ajouterEntree(ServeurEssai& serveur, const Row& ligne) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    garderAE(b, QStringLiteral("approvision_essai"), kColonnesAE, QJsonObject::fromVariantMap(ligne),
             ligne.value(QStringLiteral("idm")).toString());
  });
}

void ajouterCompte(ServeurEssai& serveur, const QString& idm, const QString& compte) {
  serveur.avecBase([&](ConnexionSqlite& b) { tresorerie_essai::ajouterComptePaiement(b, idm, compte); });
}

void refuserEnvoi(ServeurEssai& serveur, int n) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    const int rang = reglageAE(b, QStringLiteral("lots")).toInt();
    poserReglageAE(b, QStringLiteral("refus"), QString::number(n > 0 ? rang + n : 0));
  });
}
}  // namespace approvision_essai

void enregistrerApprovisionCaisse(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS approvision_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, ") +
              colonnesSqlAE(kColonnesAE) + QStringLiteral(", champs TEXT)"));
    b.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS approvision_essai_iu ON approvision_essai (idm, iu)"));
    b.execute(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS approvision_soldes_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, ") +
        colonnesSqlAE(kColonnesSoldesAE) + QStringLiteral(", champs TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS approvision_reglages_essai (cle TEXT PRIMARY KEY, valeur TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_approvision_caisse.php"),
                   [&serveur](const RequeteHttp& r) {
                     return serveur.avecBase([&](ConnexionSqlite& b) { return apiAE(b, r); });
                   });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_approvisionner_caisse.php"),
                   [&serveur](const RequeteHttp& r) {
                     return serveur.avecBase([&](ConnexionSqlite& b) {
                       return syncAE(b, r, QStringLiteral("approvisionnements"),
                                     QStringLiteral("approvision_essai"), kColonnesAE);
                     });
                   });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_solde_caisse.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) {
      return syncAE(b, r, QStringLiteral("soldes"), QStringLiteral("approvision_soldes_essai"),
                    kColonnesSoldesAE);
    });
  });
}
