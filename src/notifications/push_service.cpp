#include "notifications/push_service.h"

#include <qcoro/qcorosignal.h>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "auth/email_verification_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/signal_stock.h"

const QString PushService::kChemin = QStringLiteral("/meruva/mob/api_push.php");

namespace {
const QString kPsInbox = QStringLiteral("notif_inbox");
const QString kPsUnread = QStringLiteral("notif_unread");
const QString kPsLastSid = QStringLiteral("notif_last_sid");
const QString kPsLastSync = QStringLiteral("notif_last_sync_ms");
const QString kPsEmailActif = QStringLiteral("email_warn_active");
const QString kPsEmailMessage = QStringLiteral("email_warn_message");
const QString kPsJeton = QStringLiteral("fcm_token");

QJsonObject objetInbox(const QString& texte) {
  const QJsonDocument d = QJsonDocument::fromJson(texte.toUtf8());
  return d.isObject() ? d.object() : QJsonObject();
}

QString premierNonVide(std::initializer_list<QString> textes) {
  for (const QString& t : textes)
    if (!t.isEmpty()) return t;
  return {};
}

}  // namespace

// Clears the in-progress flag however the pull ends, and wakes the pulls waiting for it.
struct FinPullPush {
  ~FinPullPush() {
    auto& s = PushService::instance();
    s._pullEnCours = false;
    Q_EMIT s.pullTermine();
  }
};

PushService& PushService::instance() {
  static PushService s;
  return s;
}

int PushService::unread() { return instance()._unread; }

SignalStock& PushService::stockSignal() { return SignalStock::instance(); }

int PushService::_computeUnread() {
  const auto& p = PreferencesStore::instance();
  return int(p.getInt(kPsUnread).value_or(0)) + (p.getBool(kPsEmailActif).value_or(false) ? 1 : 0);
}

void PushService::_setUnread(int valeur) {
  auto& s = instance();
  if (s._unread == valeur) return;
  s._unread = valeur;
  Q_EMIT s.unreadChange(valeur);
}

void PushService::refreshUnread() {
  try {
    _setUnread(_computeUnread());
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Compteur des notifications non relu : ") +
                                texteErreurCourante(std::current_exception());
  }
}

void PushService::markAllRead() {
  try {
    PreferencesStore::instance().setInt(kPsUnread, 0);
    _setUnread(_computeUnread());
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Notifications non marquées comme lues : ") +
                                texteErreurCourante(std::current_exception());
  }
}

void PushService::setEmailWarning(bool active, const QString& message) {
  try {
    auto& p = PreferencesStore::instance();
    p.ecrireEnLot([&] {
      if (active) {
        p.setBool(kPsEmailActif, true);
        p.setString(kPsEmailMessage, message);
      } else {
        p.remove(kPsEmailActif);
        p.remove(kPsEmailMessage);
      }
    });
    _setUnread(_computeUnread());
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Avertissement de l'e-mail non enregistré : ") +
                                texteErreurCourante(std::current_exception());
  }
}

void PushService::brancher() {
  EmailVerificationService::setAvertissement(
      [](bool leve, const QString& message) { setEmailWarning(leve, message); });
}

bool PushService::estSignalStock(const QVariantMap& data) {
  return data.value(QStringLiteral("type")).toString() == QLatin1String("stock_maj");
}

namespace {
// GCC 12 miscompiles braced lists inside coroutines: the request and the merge stay out of them.
ChampsFormulaire champsInboxPush(const PreferencesStore& p, qint64 depuis) {
  return {{QStringLiteral("action"), QStringLiteral("inbox")},
          {QStringLiteral("idm"), p.texte(QStringLiteral("idm"))},
          {QStringLiteral("tel"), p.texte(QStringLiteral("parent_tel"))},
          {QStringLiteral("id_user"),
           premierNonVide({p.texte(QStringLiteral("id_user")), p.texte(QStringLiteral("email"))})},
          {QStringLiteral("since_id"), QString::number(depuis)},
          {QStringLiteral("limit"), QStringLiteral("50")}};
}

bool sansDestinatairePush(const ChampsFormulaire& champs) {
  for (const auto& [nom, valeur] : champs)
    if ((nom == QLatin1String("idm") || nom == QLatin1String("tel") || nom == QLatin1String("id_user")) &&
        !valeur.isEmpty())
      return false;
  return true;
}

// Puts the new items in front of the inbox; gives whether one of them announced a new version.
bool fusionnerInboxPush(PreferencesStore& p, const QJsonArray& items, qint64 depuis, const QString& idm) {
  QStringList inbox = p.getStringList(kPsInbox).value_or(QStringList());
  QSet<QString> connus;
  for (const QString& t : std::as_const(inbox)) {
    const QJsonObject o = objetInbox(t);
    if (o.contains(QStringLiteral("sid"))) connus.insert(serveur::texte(o.value(QStringLiteral("sid"))));
  }

  qint64 maximum = depuis;
  bool majAnnoncee = false;
  QStringList nouveaux;
  for (const QJsonValue& v : items) {
    const QJsonObject item = v.toObject();
    bool ok = false;
    qint64 id = serveur::texte(item.value(QStringLiteral("id"))).trimmed().toLongLong(&ok);
    if (!ok) id = 0;
    maximum = qMax(maximum, id);
    const QString sid = QString::number(id);
    if (id <= 0 || connus.contains(sid)) continue;
    connus.insert(sid);
    const QString route = serveur::texte(item.value(QStringLiteral("route")));
    if (route == QLatin1String("maj")) majAnnoncee = true;
    const QString titre = serveur::texte(item.value(QStringLiteral("titre")));
    nouveaux << serveur::texte(
        QJsonObject{{QStringLiteral("sid"), id},
                    {QStringLiteral("titre"), titre.isEmpty() ? QStringLiteral("MERUVA") : titre},
                    {QStringLiteral("message"), serveur::texte(item.value(QStringLiteral("message")))},
                    {QStringLiteral("route"), route},
                    {QStringLiteral("lien"), serveur::texte(item.value(QStringLiteral("lien")))},
                    {QStringLiteral("date"), serveur::texte(item.value(QStringLiteral("sys")))},
                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("idm"), idm}}}});
  }

  p.ecrireEnLot([&] {
    if (!nouveaux.isEmpty()) {
      inbox = nouveaux + inbox;
      if (inbox.size() > PushService::kMaxInbox) inbox = inbox.mid(0, PushService::kMaxInbox);
      p.setStringList(kPsInbox, inbox);
      p.setInt(kPsUnread, p.getInt(kPsUnread).value_or(0) + nouveaux.size());
    }
    if (maximum > depuis) p.setInt(kPsLastSid, maximum);
  });
  return majAnnoncee;
}
}  // namespace

QCoro::Task<> PushService::syncInbox(bool force) {
  auto& s = instance();
  try {
    // One pull at a time: two overlapping pulls would both store what they receive.
    while (s._pullEnCours) co_await qCoro(&s, &PushService::pullTermine);

    auto& p = PreferencesStore::instance();
    const qint64 maintenant = horloge::epochMs();
    if (!force && maintenant - p.getInt(kPsLastSync).value_or(0) < kEspacementMs) co_return;
    // Stored first: a failed request also waits its minute.
    p.setInt(kPsLastSync, maintenant);

    const qint64 depuis = p.getInt(kPsLastSid).value_or(0);
    const ChampsFormulaire champs = champsInboxPush(p, depuis);
    if (sansDestinatairePush(champs)) co_return;

    s._pullEnCours = true;
    FinPullPush fin;
    ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
    if (!r.lireJson() || !serveur::status(r.json)) co_return;
    const QJsonArray items = r.json.value(QStringLiteral("data")).toArray();
    if (items.isEmpty()) co_return;
    if (fusionnerInboxPush(p, items, depuis, p.texte(QStringLiteral("idm")))) Q_EMIT s.majAnnoncee();
    _setUnread(_computeUnread());
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Notifications non reçues : ") +
                                texteErreurCourante(std::current_exception());
  }
}

void PushService::archiver(const MessagePush& message) {
  try {
    if (estSignalStock(message.data)) return;
    auto& p = PreferencesStore::instance();
    const auto champ = [&](const char* nom) {
      return message.data.value(QString::fromLatin1(nom)).toString();
    };
    const QString titre = premierNonVide({message.titre.value_or(QString()), champ("titre")});
    QStringList inbox = p.getStringList(kPsInbox).value_or(QStringList());
    inbox.prepend(serveur::texte(QJsonObject{
        {QStringLiteral("titre"), titre.isEmpty() ? QStringLiteral("MERUVA") : titre},
        {QStringLiteral("message"), premierNonVide({message.corps.value_or(QString()), champ("message")})},
        {QStringLiteral("route"), champ("route")},
        {QStringLiteral("lien"), champ("lien")},
        {QStringLiteral("date"), horloge::maintenant().toLocalTime().toString(Qt::ISODate)},
        {QStringLiteral("data"), QJsonObject::fromVariantMap(message.data)}}));
    if (inbox.size() > kMaxInbox) inbox = inbox.mid(0, kMaxInbox);
    p.ecrireEnLot([&] {
      p.setStringList(kPsInbox, inbox);
      p.setInt(kPsUnread, p.getInt(kPsUnread).value_or(0) + 1);
    });
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Notification non archivée : ") +
                                texteErreurCourante(std::current_exception());
  }
}

QString PushService::jetonAppareil() { return PreferencesStore::instance().texte(kPsJeton); }

int PushService::suppressionsJeton() { return instance()._suppressionsJeton; }

QCoro::Task<> PushService::unregister() {
  try {
    const QString jeton = jetonAppareil();
    if (!jeton.isEmpty()) {
      ChampsFormulaire champs;
      champs.append(qMakePair(QStringLiteral("action"), QStringLiteral("delete_token")));
      champs.append(qMakePair(QStringLiteral("token"), jeton));
      const ReponseServeur r =
          co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
      // The answer is not read, but without one the server may still hold the token.
      if (r.statutHttp == 0) co_return;
    }
    ++instance()._suppressionsJeton;
    PreferencesStore::instance().remove(kPsJeton);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Jeton de notification non retiré : ") +
                                texteErreurCourante(std::current_exception());
  }
}

bool PushService::pullEnCours() { return instance()._pullEnCours; }

void PushService::reinitialiser() {
  auto& s = instance();
  s._unread = 0;
  s._suppressionsJeton = 0;
  s._pullEnCours = false;
}

void gestionnaireMessageArrierePlan(const MessagePush& message) {
  auto& s = PushService::instance();
  if (message.data.value(QStringLiteral("type")).toString() == QLatin1String("terminal_localiser")) {
    Q_EMIT s.demandeLocalisation();
    return;
  }
  // Another device changed stock: the screens showing it reload; nothing is stored.
  if (PushService::estSignalStock(message.data)) {
    PushService::stockSignal().lever();
    return;
  }
  PushService::archiver(message);
}
