/*
 * Posts the queued product edits one at a time and shortens the stored queue as they are accepted.
 * vider walks a snapshot taken at the start, but reads the preference again after each accepted
 * reply, since the queue may have changed while the coroutine was suspended.
 */
#include "sync/file_propagation_produits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "sync/api_http.h"

namespace {
const QString kCleFilePropagation = QStringLiteral("propagation_produits_attente");
constexpr int kDelaiPropagationMs = 30000;

// A string goes out as it stands, an array or object as compact JSON. Anything else, a missing
// value included, becomes "{}", because toObject then gives an empty object.
QString champsTextePropagation(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}
ChampsFormulaire champsPropagation(const QJsonObject& e) {
  return {{QStringLiteral("action"), QStringLiteral("propager_champs")},
          {QStringLiteral("idm"), serveur::texte(e.value(QStringLiteral("idm")))},
          {QStringLiteral("barcode"), serveur::texte(e.value(QStringLiteral("barcode")))},
          {QStringLiteral("suc_origine"), serveur::texte(e.value(QStringLiteral("suc_origine")))},
          {QStringLiteral("champs"), champsTextePropagation(e.value(QStringLiteral("champs")))}};
}
}  // namespace

namespace FilePropagationProduits {
QCoro::Task<int> vider() {
  PreferencesStore& p = PreferencesStore::instance();
  // Text that is not a JSON array gives an empty one: the loop does not run and the result is 0.
  const QJsonArray file = QJsonDocument::fromJson(p.texte(kCleFilePropagation).toUtf8()).array();
  int envoyees = 0;
  for (const QJsonValue& v : file) {
    ChampsFormulaire champs = champsPropagation(v.toObject());
    const ReponseServeur r = co_await ApiHttp::post(QStringLiteral("/meruva/mob/api_produit_update.php"),
                                                    champs, horloge::delaiMs(kDelaiPropagationMs));
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!r.ok() || !doc.isObject() || !serveur::status(doc.object())) break;
    ++envoyees;
    // Written after each acceptance: an edit sent is never sent twice, even if the run stops here.
    const QJsonArray reste = QJsonDocument::fromJson(p.texte(kCleFilePropagation).toUtf8()).array();
    // The head is removed only if it still equals the entry just sent, so a different edit is not
    // dropped in its place. With a snapshot [A, B] and C queued during A's request, [B, C] is
    // written back; C waits for another run.
    if (reste.isEmpty() || reste.first() != v) continue;
    QJsonArray suite = reste;
    suite.removeFirst();
    p.setString(kCleFilePropagation, QString::fromUtf8(QJsonDocument(suite).toJson(QJsonDocument::Compact)));
  }
  co_return envoyees;
}
}  // namespace FilePropagationProduits
