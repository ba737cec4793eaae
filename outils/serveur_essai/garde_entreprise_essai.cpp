#include "serveur_essai/garde_entreprise_essai.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/bornes_colonnes.h"
#include "core/connexion_sqlite.h"
#include "core/serveur_client.h"
#include "core/serveur_http.h"
#include "serveur_essai/colonnes_schema_essai.h"
#include "serveur_essai/endpoint_auto_sync.h"

namespace garde_entreprise_essai {
namespace {
thread_local QString tExpediteur;

bool nomSimple(const QString& nom) {
  if (nom.isEmpty()) return false;
  for (const QChar c : nom)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
  return true;
}

// The condition under which a row's firm is not the sender's: a row without firm is nobody's, and
// without a sender the comparison is NULL, never true. One read of the sender: the trigger runs it for
// every row a push writes.
QString autreFirme(const char* ligne) {
  return QStringLiteral("NULLIF(CAST(%1.idm AS TEXT), '') <> (SELECT idm FROM temp.expediteur_essai)")
      .arg(QLatin1String(ligne));
}

void installer(ConnexionSqlite& b) {
  // A row that INSERT OR REPLACE puts out is deleted as any other.
  b.execute(QStringLiteral("PRAGMA recursive_triggers = ON"));
  b.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS expediteur_essai (idm TEXT)"));
  if (b.rawQuery(QStringLiteral("SELECT 1 FROM temp.expediteur_essai")).isEmpty())
    b.execute(QStringLiteral("INSERT INTO temp.expediteur_essai (idm) VALUES (NULL)"));
  const QString refus =
      QStringLiteral("SELECT RAISE(ABORT, '") +
      QString(auto_sync_essai::kAutreEntreprise).replace(QLatin1Char('\''), QStringLiteral("''")) +
      QStringLiteral("');");
  for (const Row& t : b.rawQuery(QStringLiteral(
           "SELECT m.name AS t FROM main.sqlite_master m WHERE m.type = 'table' AND EXISTS (SELECT 1 FROM "
           "pragma_table_info(m.name) c WHERE c.name = 'idm') AND NOT EXISTS (SELECT 1 FROM "
           "temp.sqlite_master g WHERE g.type = 'trigger' AND g.name = 'garde_' || m.name || '_i')"))) {
    const QString table = t.value(QStringLiteral("t")).toString();
    if (!nomSimple(table)) continue;
    const auto declencheur = [&](const char* suffixe, const char* quand, const QString& condition) {
      b.execute(
          QStringLiteral("CREATE TEMP TRIGGER garde_%1_%2 BEFORE %3 ON main.\"%1\" WHEN %4 BEGIN %5 END")
              .arg(table, QLatin1String(suffixe), QLatin1String(quand), condition, refus));
    };
    declencheur("i", "INSERT", autreFirme("NEW"));
    declencheur("u", "UPDATE",
                QLatin1Char('(') + autreFirme("OLD") + QStringLiteral(") OR (") + autreFirme("NEW") +
                    QLatin1Char(')'));
    declencheur("d", "DELETE", autreFirme("OLD"));
  }
}

const QString kAutreSuccursale = QStringLiteral("Ligne d'une autre succursale");
constexpr int kProfondeurMax = 8;

bool nomDeSuccursale(const QString& nom) {
  return nom == QLatin1String("id_suc") || nom == QLatin1String("idsuc");
}

// A name that holds an amount, a quantity or a rate wherever the devices keep it, one that says it is
// an amount or a price, and a new value of either ("new_qte"). Keys (`id_...`) are left to the routes:
// some are a row's text key.
bool nomDeNombre(const QString& nom) {
  if (nom.startsWith(QLatin1String("id_"))) return false;
  for (const char* prefixe : {"new_", "nouvelle_", "nouveau_"})
    if (nom.startsWith(QLatin1String(prefixe))) return nomDeNombre(nom.mid(qsizetype(qstrlen(prefixe))));
  return colonnes_schema_essai::nomNombre(nom) || nom.startsWith(QLatin1String("montant")) ||
         nom.endsWith(QLatin1String("_montant")) || nom.startsWith(QLatin1String("prix")) ||
         nom.startsWith(QLatin1String("garantie"));
}

// What one request carries, judged once per value.
class Juge {
 public:
  Juge(const QString& idm, bool lignesParLaRoute, const BrancheDUneAutreFirme& autreFirme)
      : _idm(idm), _lignesParLaRoute(lignesParLaRoute), _autreFirme(autreFirme) {}

  QString champ(const QString& nom, const QString& texte) {
    const QString t = texte.trimmed();
    if (t.startsWith(QLatin1Char('[')) || t.startsWith(QLatin1Char('{'))) {
      if (_lignesParLaRoute) return {};
      const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8());
      if (doc.isArray()) return valeur(nom, doc.array(), 0);
      if (doc.isObject()) return valeur(nom, doc.object(), 0);
    }
    return scalaire(nom, QJsonValue(texte));
  }

  QString valeur(const QString& nom, const QJsonValue& v, int profondeur) {
    if (profondeur > kProfondeurMax) return QStringLiteral("Données trop imbriquées");
    if (v.isArray()) {
      for (const QJsonValue& e : v.toArray())
        if (QString motif = valeur(nom, e, profondeur + 1); !motif.isEmpty()) return motif;
      return {};
    }
    if (v.isObject()) {
      const QJsonObject o = v.toObject();
      for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (QString motif = valeur(it.key(), it.value(), profondeur + 1); !motif.isEmpty()) return motif;
      return {};
    }
    return profondeur == 0 ? scalaire(nom, v) : membre(nom, v);
  }

 private:
  // A member of a row: its firm is the sender's, if it names one.
  QString membre(const QString& nom, const QJsonValue& v) {
    if (nom == QLatin1String("idm") && !_idm.isEmpty()) {
      const QString firme = serveur::texte(v).trimmed();
      if (!firme.isEmpty() && firme != _idm) return auto_sync_essai::kAutreEntreprise;
    }
    return scalaire(nom, v);
  }

  QString scalaire(const QString& nom, const QJsonValue& v) {
    if (nomDeSuccursale(nom) && !_idm.isEmpty()) {
      const QString branche = serveur::texte(v).trimmed();
      if (!branche.isEmpty()) {
        auto jugee = _branches.constFind(branche);
        if (jugee == _branches.cend()) jugee = _branches.insert(branche, _autreFirme(branche));
        if (*jugee) return kAutreSuccursale;
      }
    }
    if (!nomDeNombre(nom)) return {};
    // A typed amount or a sheet's cell may carry a decimal comma: it is read, as the devices read it.
    if (v.isString() && v.toString().count(QLatin1Char(',')) == 1 && !v.toString().contains(QLatin1Char('.')))
      return bornesColonnes::refus(QString(), nom,
                                   QJsonValue(v.toString().replace(QLatin1Char(','), QLatin1Char('.'))));
    return bornesColonnes::refus(QString(), nom, v);
  }

  const QString _idm;
  const bool _lignesParLaRoute;
  const BrancheDUneAutreFirme& _autreFirme;
  QHash<QString, bool> _branches;
};
}  // namespace

bool brancheDUneAutreFirme(ConnexionSqlite& b, const QString& idm, const QString& branche) {
  if (b.rawQuery(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name IN "
                                "('succursales', 'entreprises')"))
          .size() < 2)
    return false;
  return !b.rawQuery(QStringLiteral("SELECT 1 FROM succursales WHERE CAST(idsuc AS TEXT) = ? AND CAST(idm AS "
                                    "TEXT) <> ? AND EXISTS (SELECT 1 FROM entreprises WHERE CAST(idm AS "
                                    "TEXT) = ?) LIMIT 1"),
                     {branche, idm, idm})
              .isEmpty();
}

QString refusRequete(const RequeteHttp& r, bool lignesParLaRoute, const BrancheDUneAutreFirme& autreFirme) {
  Juge juge(r.valeur(QStringLiteral("idm")).trimmed(), lignesParLaRoute, autreFirme);
  for (const ChampsHttp* champs : {&r.champs, &r.parametres})
    for (const auto& [nom, texte] : *champs)
      if (QString motif = juge.champ(nom, texte); !motif.isEmpty()) return motif;
  // A JSON post carries its rows in its body.
  if (r.champs.isEmpty() && !r.corps.isEmpty())
    if (QString motif = juge.champ(QString(), QString::fromUtf8(r.corps)); !motif.isEmpty()) return motif;
  return {};
}

Expediteur::Expediteur(const QString& idm) : _avant(tExpediteur) { tExpediteur = idm.trimmed(); }
Expediteur::~Expediteur() { tExpediteur = _avant; }

void appliquer(ConnexionSqlite& b, Etat& e) {
  const auto version = [&b] {
    return b.rawQuery(QStringLiteral("PRAGMA schema_version"))
        .value(0)
        .value(QStringLiteral("schema_version"))
        .toLongLong();
  };
  if (const qint64 v = version(); v != e.versionSchema) {
    installer(b);
    e.versionSchema = v;
  }
  if (!e.pose || e.expediteur != tExpediteur) {
    b.rawUpdate(QStringLiteral("UPDATE temp.expediteur_essai SET idm = ?"),
                {tExpediteur.isEmpty() ? QVariant() : QVariant(tExpediteur)});
    e.expediteur = tExpediteur;
    e.pose = true;
  }
}
}  // namespace garde_entreprise_essai
