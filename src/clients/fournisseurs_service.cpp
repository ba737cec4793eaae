#include "clients/fournisseurs_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include "clients/paires_champs.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/reponse_api.h"

const QString FournisseursService::kChemin = QStringLiteral("/meruva/mob/api_fournisseurs.php");

QString FournisseursService::message(Doublon d) {
  switch (d) {
    case Doublon::Nom:
      return QStringLiteral("Un fournisseur avec ce nom existe déjà.");
    case Doublon::Tel:
      return QStringLiteral("Un fournisseur avec ce téléphone existe déjà.");
    case Doublon::Email:
      return QStringLiteral("Un fournisseur avec cet email existe déjà.");
    case Doublon::Aucun:
      break;
  }
  return {};
}

QString FournisseursService::nouvelIu() { return QString::number(horloge::epochMs()) + queueIu(); }

Rows FournisseursService::filtrer(const Rows& rows, const QString& texte) {
  const QString q = texte.toLower();
  if (q.isEmpty()) return rows;
  Rows r;
  for (const Row& l : rows)
    if (enTexte::champ(l, "nom").toLower().contains(q) || enTexte::champ(l, "tel").toLower().contains(q) ||
        enTexte::champ(l, "email").toLower().contains(q))
      r << l;
  return r;
}

QCoro::Task<QJsonObject> FournisseursService::appelerLeServeur(QString action, ChampsFormulaire champs) {
  QStringList noms;
  for (const auto& c : champs) noms << c.first;
  // Field names only: values name people, and the firm id is the endpoint's only credential.
  qInfo().noquote() << QStringLiteral("📡 API call: ") + action + QStringLiteral(" avec body=") +
                           noms.join(QLatin1Char(','));
  champs.prepend({QStringLiteral("action"), action});
  ReponseServeur rep =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
  qInfo().noquote() << QStringLiteral("📡 Réponse brute (") + QString::number(rep.statutHttp) +
                           QLatin1Char(')');
  co_return reponseApi::exiger(rep);
}

QCoro::Task<Rows> FournisseursService::charger() {
  if (contexte.enLigne) {
    const ChampsFormulaire champs =
        pairesChamps::champs({QStringLiteral("idm"), contexte.idm, QStringLiteral("id_suc"), contexte.idSuc});
    const QJsonObject r = co_await appelerLeServeur(QStringLiteral("get_list"), champs);
    Rows rows;
    for (const QJsonValue& v : r.value(QStringLiteral("data")).toArray()) rows << v.toObject().toVariantMap();
    qInfo().noquote() << QStringLiteral("🌐 Fournisseurs (API): ") + QString::number(rows.size());
    co_return rows;
  }
  Executor* db = co_await DatabaseService::instance().database();
  const Rows rows = db->rawQuery(QStringLiteral("SELECT * FROM fournisseurs WHERE idm = ? AND status = '0'"),
                                 {contexte.idm});
  qInfo().noquote() << QStringLiteral("📁 Fournisseurs (SQLite): ") + QString::number(rows.size());
  co_return rows;
}

FournisseursService::Doublon FournisseursService::_checkFournisseurExists(const QString& nom,
                                                                          const QString& tel,
                                                                          const QString& email,
                                                                          const QVariant& excludeId) {
  if (contexte.enLigne) return Doublon::Aucun;
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  auto& db = DatabaseService::instance();
  const auto existe = [&](const char* colonne, const QString& valeur) {
    QString sql = QStringLiteral("SELECT 1 FROM fournisseurs WHERE idm = ? AND status = '0' AND ") +
                  QString::fromLatin1(colonne) + QStringLiteral(" = ?");
    QVariantList args{idm, valeur};
    if (excludeId.isValid() && !excludeId.isNull()) {
      sql += QStringLiteral(" AND id <> ?");
      args << excludeId;
    }
    return !db.rawQuery(sql + QStringLiteral(" LIMIT 1"), args).isEmpty();
  };
  if (existe("nom", nom.trimmed())) return Doublon::Nom;
  if (existe("tel", tel.trimmed())) return Doublon::Tel;
  if (!email.isEmpty() && existe("email", email.trimmed())) return Doublon::Email;
  return Doublon::Aucun;
}

QCoro::Task<FournisseursService::Doublon> FournisseursService::ajouter(Saisie s) {
  const QString nom = s.nom.trimmed(), tel = s.tel.trimmed(), email = s.email.trimmed(),
                adresse = s.adresse.trimmed();
  const QString iu = nouvelIu();
  if (contexte.enLigne) {
    const ChampsFormulaire champs =
        pairesChamps::champs({QStringLiteral("nom"), nom, QStringLiteral("tel"), tel, QStringLiteral("email"),
                              email, QStringLiteral("adresse"), adresse, QStringLiteral("idm"), contexte.idm,
                              QStringLiteral("id_suc"), contexte.idSuc, QStringLiteral("iu"), iu});
    co_await appelerLeServeur(QStringLiteral("add"), champs);
    co_return Doublon::Aucun;
  }
  co_await DatabaseService::instance().database();
  const Doublon d = _checkFournisseurExists(nom, tel, email);
  if (d != Doublon::Aucun) co_return d;
  DatabaseService::instance().insert(
      QStringLiteral("fournisseurs"),
      pairesChamps::rangee({QStringLiteral("nom"), nom, QStringLiteral("tel"), tel, QStringLiteral("email"),
                            email, QStringLiteral("adresse"), adresse, QStringLiteral("status"),
                            QStringLiteral("0"), QStringLiteral("id_suc"), contexte.idSuc,
                            QStringLiteral("idm"), contexte.idm, QStringLiteral("etat"), QStringLiteral("no"),
                            QStringLiteral("iu"), iu}),
      Conflit::Replace);
  co_return Doublon::Aucun;
}

QCoro::Task<FournisseursService::Doublon> FournisseursService::modifier(QVariant id, Saisie s) {
  if (contexte.enLigne) {
    const ChampsFormulaire champs = pairesChamps::champs(
        {QStringLiteral("id"), id.toString(), QStringLiteral("nom"), s.nom, QStringLiteral("tel"), s.tel,
         QStringLiteral("email"), s.email, QStringLiteral("adresse"), s.adresse, QStringLiteral("idm"),
         contexte.idm, QStringLiteral("id_suc"), contexte.idSuc});
    co_await appelerLeServeur(QStringLiteral("update"), champs);
    co_return Doublon::Aucun;
  }
  co_await DatabaseService::instance().database();
  const Doublon d = _checkFournisseurExists(s.nom, s.tel, s.email, id);
  if (d != Doublon::Aucun) co_return d;
  DatabaseService::instance().update(
      QStringLiteral("fournisseurs"),
      pairesChamps::rangee({QStringLiteral("nom"), s.nom, QStringLiteral("tel"), s.tel,
                            QStringLiteral("email"), s.email, QStringLiteral("adresse"), s.adresse,
                            QStringLiteral("etat"), QStringLiteral("no")}),
      QStringLiteral("id = ?"), {id});
  co_return Doublon::Aucun;
}

QCoro::Task<> FournisseursService::supprimer(QVariant id) {
  if (contexte.enLigne) {
    const ChampsFormulaire champs =
        pairesChamps::champs({QStringLiteral("id"), id.toString(), QStringLiteral("idm"), contexte.idm,
                              QStringLiteral("id_suc"), contexte.idSuc});
    co_await appelerLeServeur(QStringLiteral("delete"), champs);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(QStringLiteral("fournisseurs"),
                                     pairesChamps::rangee({QStringLiteral("status"), QStringLiteral("1")}),
                                     QStringLiteral("id = ?"), {id});
}
