#include "serveur_essai/operation_unique_essai.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "core/connexion_sqlite.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "serveur_essai/reponse_essai.h"

namespace operationUniqueEssai {
namespace {
// The undos of the operation the thread runs; null outside one.
thread_local QList<std::function<void()>>* tDefaire = nullptr;

// Registers for the steps of one operation, and undoes what they did outside the base unless kept.
class Defaire {
 public:
  Defaire() : _avant(tDefaire) { tDefaire = &_liste; }
  ~Defaire() {
    tDefaire = _avant;
    if (_garde) return;
    // The latest first, as a rollback does.
    for (auto it = _liste.crbegin(); it != _liste.crend(); ++it) (*it)();
  }
  Defaire(const Defaire&) = delete;
  Defaire& operator=(const Defaire&) = delete;
  void garder() { _garde = true; }

 private:
  QList<std::function<void()>> _liste;
  QList<std::function<void()>>* _avant;
  bool _garde = false;
};

void creerTable(ConnexionSqlite& b) {
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS operations_uniques (idm TEXT NOT NULL, cle TEXT NOT NULL, "
                     "moment TEXT, PRIMARY KEY (idm, cle))"));
  // A stand-in file of an older run keeps its table.
  if (b.rawQuery(
           QStringLiteral("SELECT 1 FROM pragma_table_info('operations_uniques') WHERE name = 'reponse'"))
          .isEmpty())
    b.execute(QStringLiteral("ALTER TABLE operations_uniques ADD COLUMN reponse TEXT"));
}
}  // namespace

ReponseHttp executer(ConnexionSqlite& b, const RequeteHttp& r,
                     const std::function<ReponseHttp(const RequeteHttp&)>& etape) {
  creerTable(b);
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString cle = r.valeur(QStringLiteral("cle"));
  if (idm.isEmpty() || cle.isEmpty()) return reponseEssai::refus(QStringLiteral("Opération sans clé."));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("etapes")).toUtf8());
  if (!doc.isArray() || doc.array().isEmpty())
    return reponseEssai::refus(QStringLiteral("Opération illisible."));
  const Rows fait = b.rawQuery(
      QStringLiteral("SELECT reponse FROM operations_uniques WHERE idm = ? AND cle = ?"), {idm, cle});
  if (!fait.isEmpty()) {
    QJsonObject o =
        QJsonDocument::fromJson(fait.first().value(QStringLiteral("reponse")).toString().toUtf8()).object();
    o.insert(QStringLiteral("deja_fait"), true);
    return reponseEssai::succes(o);
  }
  QJsonObject reponses;
  Defaire defaire;
  b.commencer();
  try {
    for (const QJsonValue& v : doc.array()) {
      RequeteHttp s;
      s.methode = r.methode;
      s.chemin = r.chemin;
      s.adresseDistante = r.adresseDistante;
      s.entetes = r.entetes;
      s.fichiers = r.fichiers;
      const QJsonObject o = v.toObject();
      for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == QLatin1String("chemin"))
          s.chemin = serveur::texte(it.value());
        else if (it.key() == QLatin1String("reprendre"))
          s.champs.append(
              {serveur::texte(it.value()), serveur::texte(reponses.value(serveur::texte(it.value())))});
        else if (it.key() != QLatin1String("idm"))
          s.champs.append({it.key(), serveur::texte(it.value())});
      }
      s.champs.append({QStringLiteral("idm"), idm});
      if (!o.contains(QStringLiteral("id_suc")) && r.aChamp(QStringLiteral("id_suc")))
        s.champs.append({QStringLiteral("id_suc"), r.valeur(QStringLiteral("id_suc"))});
      const ReponseHttp reponse = etape(s);
      const QJsonObject json = QJsonDocument::fromJson(reponse.corps).object();
      if (reponse.statut != 200 || !serveur::status(json)) {
        b.annuler();
        return reponse;
      }
      for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != QLatin1String("status") && it.key() != QLatin1String("message"))
          reponses.insert(it.key(), it.value());
    }
    b.rawUpdate(
        QStringLiteral("INSERT INTO operations_uniques (idm, cle, moment, reponse) VALUES (?, ?, ?, ?)"),
        {idm, cle, horloge::maintenant().toString(formatsDate::kMomentStocke),
         QString::fromUtf8(QJsonDocument(reponses).toJson(QJsonDocument::Compact))});
    b.valider();
    defaire.garder();
  } catch (...) {
    b.annuler();
    throw;
  }
  return reponseEssai::succes(reponses);
}

void siAnnulee(std::function<void()> defaire) {
  if (tDefaire) tDefaire->append(std::move(defaire));
}
}  // namespace operationUniqueEssai
