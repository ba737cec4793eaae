#include "succursales/appairage_reseau_local.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <mutex>

#include "core/preferences_store.h"
#include "core/serveur_http.h"

namespace appairageReseauLocal {
namespace {
const QString kClePostes = QStringLiteral("postes_appaires_serveur_local");

QByteArray empreinte(QByteArrayView jeton) {
  return QCryptographicHash::hash(jeton, QCryptographicHash::Sha256).toHex();
}

QString nouveauCode() {
  return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

struct Etat {
  std::mutex mutex;
  bool charge = false;
  QString code;
  int echecs = 0;
  QHash<QByteArray, Poste> postes;  // by the token's hash

  void charger() {
    if (charge) return;
    charge = true;
    const QJsonArray l =
        QJsonDocument::fromJson(PreferencesStore::instance().texte(kClePostes).toUtf8()).array();
    for (const QJsonValue& v : l) {
      const QJsonObject o = v.toObject();
      postes.insert(o.value(QLatin1String("empreinte")).toString().toLatin1(),
                    {o.value(QLatin1String("id")).toString(), o.value(QLatin1String("nom")).toString()});
    }
  }
  void sauver() {
    QJsonArray l;
    for (auto it = postes.cbegin(); it != postes.cend(); ++it)
      l.append(QJsonObject{{QStringLiteral("empreinte"), QString::fromLatin1(it.key())},
                           {QStringLiteral("id"), it->id},
                           {QStringLiteral("nom"), it->nom}});
    PreferencesStore::instance().setString(
        kClePostes, QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact)));
  }
  void renouveler() {
    code = nouveauCode();
    echecs = 0;
  }
};

Etat& etat() {
  static Etat e;
  return e;
}

void signaler() {
  QMetaObject::invokeMethod(
      &Avis::instance(), [] { Q_EMIT Avis::instance().change(); }, Qt::QueuedConnection);
}

QByteArray jetonRecu(const RequeteHttp& r) {
  const QByteArray e = r.entete("Authorization").trimmed();
  if (!e.startsWith("Bearer ")) return {};
  return e.mid(7).trimmed();
}

ReponseHttp refusAppairage(const QString& texte, int statut) { return ReponseHttp::texte(texte, statut); }
}  // namespace

Avis& Avis::instance() {
  static Avis a;
  return a;
}

QString code() {
  Etat& e = etat();
  std::lock_guard verrou(e.mutex);
  if (e.code.isEmpty()) e.renouveler();
  return e.code;
}

void charger() {
  {
    Etat& e = etat();
    std::lock_guard verrou(e.mutex);
    e.charge = false;
    e.postes.clear();
    e.charger();
    e.renouveler();
  }
  signaler();
}

void renouvelerCode() {
  {
    Etat& e = etat();
    std::lock_guard verrou(e.mutex);
    e.renouveler();
  }
  signaler();
}

int nombrePostes() {
  Etat& e = etat();
  std::lock_guard verrou(e.mutex);
  e.charger();
  return int(e.postes.size());
}

void oublierPostes() {
  {
    Etat& e = etat();
    std::lock_guard verrou(e.mutex);
    e.charger();
    e.postes.clear();
    e.sauver();
  }
  signaler();
}

std::optional<Poste> poste(const RequeteHttp& r) {
  const QByteArray jeton = jetonRecu(r);
  if (jeton.isEmpty()) return std::nullopt;
  const QByteArray cle = empreinte(jeton);
  Etat& e = etat();
  std::lock_guard verrou(e.mutex);
  e.charger();
  const auto it = e.postes.constFind(cle);
  if (it == e.postes.cend()) return std::nullopt;
  return *it;
}

std::optional<ReponseHttp> refus(const RequeteHttp& r) {
  if (r.methode == QLatin1String("POST") && r.chemin == QLatin1String(kRoute)) return std::nullopt;
  if (poste(r)) return std::nullopt;
  return refusAppairage(
      jetonRecu(r).isEmpty()
          ? QStringLiteral("Poste non appairé : saisissez dans « Configuration du serveur » le code "
                           "d'appairage affiché sur le poste serveur.")
          : QStringLiteral("Appairage inconnu du poste serveur : saisissez de nouveau le code "
                           "d'appairage affiché sur le poste serveur."),
      401);
}

ReponseHttp appairer(const RequeteHttp& r) {
  const QJsonObject corps = QJsonDocument::fromJson(r.corps).object();
  const QString recu = corps.value(QLatin1String("code")).toString().remove(QLatin1Char(' '));
  const QString nom = corps.value(QLatin1String("nom")).toString().trimmed().left(80);
  QByteArray jeton(32, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(jeton.data()), 8);
  jeton = jeton.toHex();
  Poste p{QString::fromLatin1(empreinte(jeton).left(12)), nom.isEmpty() ? QStringLiteral("Poste") : nom};
  {
    Etat& e = etat();
    std::lock_guard verrou(e.mutex);
    e.charger();
    if (e.code.isEmpty()) e.renouveler();
    // Compared whole, in constant time: the answer's delay tells nothing of the code.
    const QByteArray attendu = e.code.toLatin1(), donne = recu.toLatin1();
    int ecart = attendu.size() ^ donne.size();
    for (qsizetype i = 0; i < attendu.size(); ++i) ecart |= attendu[i] ^ (i < donne.size() ? donne[i] : 0);
    if (recu.isEmpty() || ecart != 0) {
      if (++e.echecs >= kEssaisMax) {
        e.renouveler();
        qInfo().noquote() << QStringLiteral("Appairage : trop de codes faux, nouveau code affiché.");
        signaler();
      }
      return refusAppairage(QStringLiteral("Code d'appairage incorrect : saisissez le code affiché sur le "
                                           "poste serveur."),
                            403);
    }
    e.postes.insert(empreinte(jeton), p);
    e.sauver();
    // Shown once, used once.
    e.renouveler();
  }
  signaler();
  qInfo().noquote() << QStringLiteral("Poste appairé : ") + p.nom;
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("jeton"), QString::fromLatin1(jeton)}, {QStringLiteral("poste"), p.id}});
}

}  // namespace appairageReseauLocal
