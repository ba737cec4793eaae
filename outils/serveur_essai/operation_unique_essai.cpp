#include "serveur_essai/operation_unique_essai.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "serveur_essai/reponse_essai.h"

namespace operationUniqueEssai {
ReponseHttp executer(ConnexionSqlite& b, const RequeteHttp& r,
                     const std::function<ReponseHttp(const RequeteHttp&)>& etape) {
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS operations_uniques (idm TEXT NOT NULL, cle TEXT NOT NULL, "
                     "moment TEXT, PRIMARY KEY (idm, cle))"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString cle = r.valeur(QStringLiteral("cle"));
  if (idm.isEmpty() || cle.isEmpty()) return reponseEssai::refus(QStringLiteral("Opération sans clé."));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("etapes")).toUtf8());
  if (!doc.isArray() || doc.array().isEmpty())
    return reponseEssai::refus(QStringLiteral("Opération illisible."));
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM operations_uniques WHERE idm = ? AND cle = ?"), {idm, cle})
           .isEmpty())
    return reponseEssai::succes({{QStringLiteral("deja_fait"), true}});
  b.commencer();
  try {
    for (const QJsonValue& v : doc.array()) {
      RequeteHttp s;
      s.methode = r.methode;
      s.chemin = r.chemin;
      s.adresseDistante = r.adresseDistante;
      s.entetes = r.entetes;
      const QJsonObject o = v.toObject();
      for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != QLatin1String("idm") && it.key() != QLatin1String("id_suc"))
          s.champs.append({it.key(), serveur::texte(it.value())});
      s.champs.append({QStringLiteral("idm"), idm});
      s.champs.append({QStringLiteral("id_suc"), r.valeur(QStringLiteral("id_suc"))});
      const ReponseHttp reponse = etape(s);
      const QJsonObject json = QJsonDocument::fromJson(reponse.corps).object();
      if (reponse.statut != 200 || !serveur::status(json)) {
        b.annuler();
        return reponse;
      }
    }
    b.rawUpdate(QStringLiteral("INSERT INTO operations_uniques (idm, cle, moment) VALUES (?, ?, ?)"),
                {idm, cle, horloge::maintenant().toString(formatsDate::kMomentStocke)});
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  return reponseEssai::succes();
}
}  // namespace operationUniqueEssai
