#include "serveur_essai/endpoint_envois_recu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
struct EnvoiRecuEssai {
  const char* fichier;
  const char* champ;
  const char* table;
};

constexpr EnvoiRecuEssai kEnvoisRecuEssai[] = {
    {"sync_produits1ok.php", "produits", "produits"},
    {"sync_ventes.php", "ventes", "ventes"},
    {"sync_entrees.php", "entrees", "entre_sorties"},
    {"sync_journaliers.php", "journaliers", "journaliers"},
    {"sync_tables.php", "tables", "tbl"},
    {"sync_serveurs.php", "serveurs", "serveurs"},
};

ReponseHttp reponseEnvoiRecuEssai(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

ReponseHttp recevoirEnvoiRecu(ServeurEssai& serveur, const EnvoiRecuEssai& e, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEnvoiRecuEssai(false, QStringLiteral("Compte introuvable"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QString::fromLatin1(e.champ)).toUtf8());
  if (!doc.isArray()) return reponseEnvoiRecuEssai(false, QStringLiteral("Donnees invalides"));
  static const QRegularExpression nomSur(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  const QString table = QString::fromLatin1(e.table);
  int recues = 0;
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.commencer();
    try {
      for (const QJsonValue& v : doc.array()) {
        const QJsonObject ligne = v.toObject();
        bool sure = !ligne.isEmpty();
        for (auto c = ligne.begin(); c != ligne.end() && sure; ++c) sure = nomSur.match(c.key()).hasMatch();
        if (!sure) continue;
        QString iu = ligne.value(QStringLiteral("iu")).toVariant().toString();
        if (iu.isEmpty())
          iu = QStringLiteral("_id:%1:%2").arg(idm, ligne.value(QStringLiteral("id")).toVariant().toString());
        b.rawUpdate(QStringLiteral("INSERT INTO envois_recu_lignes (tbl, iu, donnees) VALUES (?, ?, ?) "
                                   "ON CONFLICT (tbl, iu) DO UPDATE SET donnees = excluded.donnees"),
                    {table, iu, QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact))});
        ++recues;
      }
      b.valider();
    } catch (...) {
      b.annuler();
      throw;
    }
  });
  return reponseEnvoiRecuEssai(true, QStringLiteral("%1 lignes recues").arg(recues));
}

ReponseHttp imprimerEncoreEssai(ConnexionSqlite& base, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) == QLatin1String("get_facture_info"))
    return infoFactureEssai(base, r);
  if (r.valeur(QStringLiteral("action")) != QLatin1String("get_produits_facture"))
    return reponseEnvoiRecuEssai(false, QStringLiteral("Action inconnue"));
  QJsonArray produits;
  for (const Row& l :
       base.rawQuery(QStringLiteral("SELECT produit, qte, pv, qte * pv AS total, devise, remise, tva "
                                    "FROM ventes_essai WHERE idm = ? AND id_suc = ? AND facture = ? "
                                    "AND status IN ('0', '5') ORDER BY id"),
                     {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                      r.valeur(QStringLiteral("facture"))}))
    produits.append(QJsonObject::fromVariantMap(l));
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("produits"), produits}});
}
}  // namespace

void enregistrerEnvoisRecu(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS envois_recu_lignes (tbl TEXT NOT NULL, iu TEXT NOT NULL, "
                       "donnees TEXT, PRIMARY KEY (tbl, iu))"));
  });
  for (const EnvoiRecuEssai& e : kEnvoisRecuEssai)
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(e.fichier),
                     [&serveur, e](const RequeteHttp& r) { return recevoirEnvoiRecu(serveur, e, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_imprimer_encore.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& base) { return imprimerEncoreEssai(base, r); });
  });
}

namespace envois_recu_essai {
int lignes(ServeurEssai& serveur, const QString& table) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r =
        b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM envois_recu_lignes WHERE tbl = ?"), {table});
    return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
  });
}

std::optional<QJsonObject> ligne(ServeurEssai& serveur, const QString& table, const QString& iu) {
  return serveur.avecBase([&](ConnexionSqlite& b) -> std::optional<QJsonObject> {
    const Rows r = b.rawQuery(
        QStringLiteral("SELECT donnees FROM envois_recu_lignes WHERE tbl = ? AND iu = ?"), {table, iu});
    if (r.isEmpty()) return std::nullopt;
    return QJsonDocument::fromJson(r.first().value(QStringLiteral("donnees")).toString().toUtf8()).object();
  });
}
}  // namespace envois_recu_essai
