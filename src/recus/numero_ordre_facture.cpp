#include "recus/numero_ordre_facture.h"

#include <QJsonValue>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/journee_commerciale.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace {
const QString kCheminImprimerOrdre = QStringLiteral("/meruva/mob/api_imprimer.php");
const QString kPrefixeOrdre = QStringLiteral("N° Ord : ");
}  // namespace

QCoro::Task<bool> NumeroOrdreFacture::actif() {
  co_return PreferencesStore::instance().texte(QStringLiteral("numero_ordre_facture"),
                                               QStringLiteral("non")) == QLatin1String("oui");
}

QCoro::Task<int> NumeroOrdreFacture::rang(QString facture) {
  facture = facture.trimmed();
  if (facture.isEmpty()) co_return 0;
  const auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm")).trimmed();
  const QString idSuc = prefs.texte(QStringLiteral("idsuc")).trimmed();
  if (idm.isEmpty()) co_return 0;
  if (prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui"))
    co_return co_await rangEnLigne(facture, idSuc, idm);
  co_return co_await rangLocal(facture, idSuc, idm);
}

QCoro::Task<QString> NumeroOrdreFacture::libelle(QString facture) {
  if (!co_await actif()) co_return QString();
  const int r = co_await rang(facture);
  co_return r > 0 ? kPrefixeOrdre + QString::number(r) : QString();
}

namespace {
int rangCompte(Executor* db, const QString& facture, const QString& idSuc, const QString& idm) {
  const QString jour = JourneeCommerciale::axeActuel();
  // Invoice numbers are counted per branch: another branch's invoice of the same number would
  // give the day and the rank of the wrong invoice.
  const Rows premiere = db->rawQuery(
      QStringLiteral("SELECT id, %1 AS j FROM ventes WHERE idm = ? AND id_suc = ? AND facture = ? "
                     "AND status <> '3' ORDER BY id LIMIT 1")
          .arg(jour),
      {idm, idSuc, facture});
  if (premiere.isEmpty()) return 0;
  const QVariant m = premiere.first().value(QStringLiteral("id"));
  const QString j = premiere.first().value(QStringLiteral("j")).toString();
  if (m.isNull() || j.isEmpty()) return 0;
  const Rows compte = db->rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT MIN(id) AS premier FROM ventes WHERE idm = ? "
                     "AND id_suc = ? AND %1 = ? AND status <> '3' AND facture <> '' GROUP BY facture) "
                     "WHERE premier <= ?")
          .arg(jour),
      {idm, idSuc, j, m});
  return compte.isEmpty() ? 0 : compte.first().value(QStringLiteral("n")).toInt();
}
}  // namespace

QCoro::Task<int> NumeroOrdreFacture::rangLocal(QString facture, QString idSuc, QString idm) {
  try {
    Executor* db = co_await DatabaseService::instance().database();
    co_return rangCompte(db, facture, idSuc, idm);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("NumeroOrdreFacture.rangLocal : ") + QString::fromUtf8(e.what());
    co_return 0;
  }
}

namespace {
// Built outside the coroutine: GCC 12 cannot keep a braced list in a coroutine frame.
ChampsFormulaire champsOrdre(const QString& facture, const QString& idSuc, const QString& idm) {
  return {
      {QStringLiteral("action"), QStringLiteral("numero_ordre")},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), idSuc},
      {QStringLiteral("facture"), facture},
      {QStringLiteral("journee"), JourneeCommerciale::active() ? QStringLiteral("1") : QStringLiteral("0")}};
}
}  // namespace

QCoro::Task<int> NumeroOrdreFacture::rangEnLigne(QString facture, QString idSuc, QString idm) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      kCheminImprimerOrdre, champsOrdre(facture, idSuc, idm), kDelaiEnLigneMs);
  if (r.statutHttp != 0 && r.statutHttp != 200) co_return 0;
  if (!r.lireJson()) {
    qInfo().noquote() << QStringLiteral("NumeroOrdreFacture.rangEnLigne : ") +
                             (r.detail.isEmpty() ? r.texteEchec() : r.detail);
    co_return 0;
  }
  if (!serveur::status(r.json)) co_return 0;
  co_return int(lecteurNombre::entier(r.json.value(QStringLiteral("rang"))).value_or(0));
}
