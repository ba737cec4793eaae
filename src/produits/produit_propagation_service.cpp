/*
 * Sends the changed fields of a product to the server and stores what did not get through as a
 * JSON array under one preference key. A new edit is tried at once and appended to that array on
 * failure; a later replay sends the array from its head, then rewrites it without what went. Both
 * paths share the same sending step, whose boolean decides whether an item is kept. Apart from the
 * preference store, the only shared state is a flag that keeps two replays from overlapping.
 */
#include "produits/produit_propagation_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/api_http.h"
#include "core/ecrivain_json.h"
#include "core/horloge.h"
#include "core/json_brut.h"
#include "core/preferences_store.h"

const QString ProduitPropagationService::kCleAttente = QStringLiteral("propagation_produits_attente");

namespace {

const QString kCheminPropagation = QStringLiteral("/meruva/mob/api_produit_update.php");
// Stays set across the suspensions of vider, during which another call could otherwise start and
// read the same queue.
bool gViderEnCours = false;
}  // namespace

namespace produitPropagationService {
namespace {
// Replaces the whole stored array, so a caller must pass a list it has just read, with its change
// applied. An empty list is written as "[]", which _lire gives back as no items.
void ecrireAttente(const QList<QJsonObject>& items) {
  QJsonArray a;
  for (const QJsonObject& o : items) a.append(o);
  PreferencesStore::instance().setString(ProduitPropagationService::kCleAttente,
                                         QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
}

}  // namespace
}  // namespace produitPropagationService

QByteArray ProduitPropagationService::texteChamps(const QJsonObject& champs) {
  static const QStringList ordre{QStringLiteral("produit"), QStringLiteral("pa"),
                                 QStringLiteral("pv"),      QStringLiteral("prix_gros"),
                                 QStringLiteral("remise"),  QStringLiteral("tva")};
  QStringList cles;
  for (const QString& c : ordre)
    if (champs.contains(c)) cles << c;
  // Keys outside the fixed list follow in the sorted order of QJsonObject, so the same fields give
  // the same text: tva, pa and zz come out as pa, tva, zz.
  for (const QString& c : champs.keys())
    if (!ordre.contains(c)) cles << c;
  EcrivainJson w;
  w.debutObjet();
  for (const QString& c : cles) w.membre(c, champs.value(c).toVariant());
  w.finObjet();
  return w.texte();
}

// Unset, blank or non-array text counts as an empty queue. An array element that is not an object
// becomes an empty object instead of being dropped.
QList<QJsonObject> ProduitPropagationService::_lire() {
  const QString texte = PreferencesStore::instance().texte(kCleAttente);
  QList<QJsonObject> items;
  if (texte.trimmed().isEmpty()) return items;
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8());
  if (!doc.isArray()) return items;
  for (const QJsonValue& v : doc.array()) items.append(v.toObject());
  return items;
}

void ProduitPropagationService::_enfiler(const QJsonObject& item) {
  QList<QJsonObject> items = _lire();
  items.append(item);
  // Over the cap the oldest items go: at 501 items, index 0 is erased and the new one stays.
  if (items.size() > kMaxAttente) items.erase(items.begin(), items.begin() + (items.size() - kMaxAttente));
  produitPropagationService::ecrireAttente(items);
}

// The item is taken by value because the coroutine's frame must own it while the request is
// pending.
QCoro::Task<bool> ProduitPropagationService::_envoyer(QJsonObject item) {
  const ChampsFormulaire champs{
      {QStringLiteral("action"), QStringLiteral("propager_champs")},
      {QStringLiteral("idm"), item.value(QStringLiteral("idm")).toVariant().toString()},
      {QStringLiteral("barcode"), item.value(QStringLiteral("barcode")).toVariant().toString()},
      {QStringLiteral("suc_origine"), item.value(QStringLiteral("suc_origine")).toVariant().toString()},
      {QStringLiteral("champs"),
       QString::fromUtf8(texteChamps(item.value(QStringLiteral("champs")).toObject()))}};
  const ReponseServeur rep = co_await ApiHttp::post(kCheminPropagation, champs, horloge::delaiMs(kDelaiMs));
  // Only a failure without any HTTP status ends here; an error reply such as a 500 goes on to have
  // its body read.
  if (!rep.ok() && rep.statutHttp == 0) {
    qInfo().noquote() << QStringLiteral("[Propagation] ") + rep.texteEchec() +
                             (rep.detail.isEmpty() ? QString() : QStringLiteral(" (") + rep.detail + ')');
    co_return false;
  }
  // The status code is not looked at: the body decides.
  const QByteArray corps = rep.corps;
  // An empty or blank body, or one that starts with something other than an object, is logged with
  // its HTTP code, which says more than a parser message would.
  const qsizetype debut = jsonBrut::sauterBlancs(corps, 0);
  if (debut >= corps.size() || corps.at(debut) != '{') {
    qInfo().noquote() << QStringLiteral("[Propagation] réponse illisible (HTTP ") +
                             QString::number(rep.statutHttp) + QLatin1Char(')');
    co_return false;
  }
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
  if (!doc.isObject()) {
    qInfo().noquote() << QStringLiteral("[Propagation] ") + erreur.errorString();
    co_return false;
  }
  co_return doc.object().value(QStringLiteral("status")).toString() == QLatin1String("success");
}

QCoro::Task<bool> ProduitPropagationService::propager(QString barcode, QJsonObject champs, QString idm,
                                                      QString sucOrigine) {
  // An edit without a barcode or an idm is neither sent nor queued, so it cannot sit at the head
  // of the queue and stop each replay. An empty sucOrigine does not prevent sending.
  if (champs.isEmpty() || barcode.isEmpty() || idm.isEmpty()) co_return true;
  const QJsonObject item{{QStringLiteral("idm"), idm},
                         {QStringLiteral("barcode"), barcode},
                         {QStringLiteral("suc_origine"), sucOrigine},
                         {QStringLiteral("champs"), champs}};
  const bool ok = co_await _envoyer(item);
  if (!ok) _enfiler(item);
  co_return ok;
}

QCoro::Task<int> ProduitPropagationService::vider() {
  if (gViderEnCours) co_return 0;
  const QList<QJsonObject> items = _lire();
  if (items.isEmpty()) co_return 0;
  // Nothing suspends between the test of the flag and this line, so two calls on the same thread
  // cannot both get past the test.
  gViderEnCours = true;
  QList<QJsonObject> envoyes;
  try {
    for (const QJsonObject& item : items) {
      if (!co_await _envoyer(item)) break;
      envoyes.append(item);
    }
  } catch (...) {
    // Left set after an exception, the flag would make each later call return 0 until the program
    // restarts.
    gViderEnCours = false;
    throw;
  }
  gViderEnCours = false;
  // Read again: items queued meanwhile stay behind, and those the cap dropped are already gone.
  QList<QJsonObject> restants = _lire();
  // Both lists are in queue order, so comparing heads is enough. With A and B sent and A, B, C
  // stored, C remains; if the cap has dropped A meanwhile, A matches nothing and B is still
  // removed.
  for (const QJsonObject& envoye : envoyes)
    if (!restants.isEmpty() && restants.first() == envoye) restants.removeFirst();
  produitPropagationService::ecrireAttente(restants);
  co_return int(envoyes.size());
}
