/*
 * Decides which devices may use the post's local service. All state sits in one Registre behind
 * one mutex: the current code, the paired devices by token hash and the record of each source
 * address. appairer judges a try in a fixed order (source waiting, code suspended, code compared),
 * and a match stores the new token's hash before it draws the next code. Later requests go through
 * refus, which hashes the token received and looks it up by way of poste. Changes reach the screen
 * as a queued notice, after which it can read everything in one go with vue.
 */
#include "succursales/appairage_reseau_local.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <tuple>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_http.h"

namespace appairageReseauLocal {
namespace {
const QString kClePostes = QStringLiteral("postes_appaires_serveur_local");

// The hash is taken over the token's hex text, exactly as the device sends it back, not over the
// raw bytes. Pairing and checking must both go through here, or no stored device would be found
// again.
QByteArray empreinte(QByteArrayView jeton) {
  return QCryptographicHash::hash(jeton, QCryptographicHash::Sha256).toHex();
}

// Drawn from the system's random source, from 0 to 999999, and padded with zeros: 42 becomes
// "000042". The code is text from then on, so its leading zeros count in the comparison.
QString nouveauCode() {
  return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

QString heure(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(formatsDate::kHeure); }

// What one source address did since the service started.
struct Source {
  // Grows only when a code was really compared and found wrong; tries made during a wait or a
  // suspension add to refuses alone.
  int echecs = 0;         // wrong codes, forgotten when it pairs or stays quiet kOubliSourceMs
  qint64 refuses = 0;     // every refused try
  qint64 attenteFin = 0;  // epoch ms
  qint64 dernier = 0;     // last refused try, epoch ms
  quint64 rang = 0;       // of its last refused try among all, for the screen's order
  qint64 nonJournalises = 0;
  // -1 means nothing logged yet, so the first refusal of a source is written at once.
  qint64 dernierJournal = -1;
};

// Its methods do not lock: the caller holds the mutex for the whole call, and for as long as it
// uses a reference from source(). The mutex is not recursive, so no code holding it may call a
// public function that locks it again.
struct Registre {
  std::mutex mutex;
  bool charge = false;
  QString code;
  qint64 finCode = 0;
  int echecsCode = 0;
  bool suspendu = false;
  QHash<QByteArray, Poste> postes;  // by the token's hash
  QHash<QString, Source> sources;   // by address
  quint64 rangs = 0;

  // Reads the store once, at first need; the flag drops only in the public charger, which forces a
  // new read. Text that is not a JSON array gives no devices, and a missing field gives an empty
  // string.
  void charger() {
    if (charge) return;
    charge = true;
    const QJsonArray l =
        QJsonDocument::fromJson(PreferencesStore::instance().texte(kClePostes).toUtf8()).array();
    for (const QJsonValue& v : l) {
      const QJsonObject o = v.toObject();
      const auto champ = [&](const char* c) { return o.value(QLatin1String(c)).toString(); };
      postes.insert(champ("empreinte").toLatin1(),
                    {champ("id"), champ("nom"), champ("adresse"), champ("depuis")});
    }
  }
  // Rewrites the whole list, so the devices must have been loaded first: saving from an empty,
  // unloaded table would erase the stored pairings.
  void sauver() {
    QJsonArray l;
    for (auto it = postes.cbegin(); it != postes.cend(); ++it)
      l.append(QJsonObject{{QStringLiteral("empreinte"), QString::fromLatin1(it.key())},
                           {QStringLiteral("id"), it->id},
                           {QStringLiteral("nom"), it->nom},
                           {QStringLiteral("adresse"), it->adresse},
                           {QStringLiteral("depuis"), it->depuis}});
    PreferencesStore::instance().setString(
        kClePostes, QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact)));
  }
  // Only place where a suspension is lifted. The sources keep their failures and waits, so a new
  // code gives a waiting address no earlier try.
  void renouveler(qint64 maintenant) {
    code = nouveauCode();
    finCode = maintenant + kDureeCodeMs;
    echecsCode = 0;
    suspendu = false;
  }
  // True when a new code was drawn. A suspended code stays until the post draws another: else a
  // crowd of sources would get kEssaisParCode tries at every end of a code.
  bool aJour(qint64 maintenant) {
    if (!code.isEmpty() && (suspendu || maintenant < finCode)) return false;
    renouveler(maintenant);
    return true;
  }
  // Finds or creates the record of an address. The reference points into the hash: it holds until
  // the next insertion or removal in sources.
  Source& source(const QString& adresse, qint64 maintenant) {
    auto it = sources.find(adresse);
    if (it != sources.end()) {
      // Both conditions matter: the wait must be over and the last refused try old enough. A try
      // made during a wait also moves dernier, so a source that keeps knocking is never quiet.
      if (it->attenteFin <= maintenant && maintenant - it->dernier >= kOubliSourceMs) it->echecs = 0;
      return *it;
    }
    // Makes room by dropping one record. Each is ranked by the later of its last try and the end
    // of its wait, so a source with a wait still ahead outlasts one that went quiet in the past.
    if (sources.size() >= kSourcesMax) {
      auto vieille = sources.begin();
      for (auto j = sources.begin(); j != sources.end(); ++j)
        if (std::max(j->dernier, j->attenteFin) < std::max(vieille->dernier, vieille->attenteFin))
          vieille = j;
      sources.erase(vieille);
    }
    return *sources.insert(adresse, Source{});
  }
};

Registre& registre() {
  static Registre e;
  return e;
}

// One notice waits at most: a guesser's thousands of tries a second cost the screen one refresh at
// a time.
std::atomic<bool>& avisEnAttente() {
  static std::atomic<bool> a{false};
  return a;
}

void signaler() {
  // exchange returns the earlier value: whoever finds true leaves, since the notice already queued
  // will cover its change too.
  if (avisEnAttente().exchange(true)) return;
  QMetaObject::invokeMethod(
      &Avis::instance(),
      [] {
        // Lowered before the signal goes out, so that a change made while the listeners run queues
        // another notice instead of being lost.
        avisEnAttente() = false;
        Q_EMIT Avis::instance().change();
      },
      Qt::QueuedConnection);
}

// An absent header, another scheme or an empty token all give an empty result, which callers read
// as no token sent. The word "Bearer" is matched with its exact case.
QByteArray jetonRecu(const RequeteHttp& r) {
  const QByteArray e = r.entete("Authorization").trimmed();
  if (!e.startsWith("Bearer ")) return {};
  return e.mid(7).trimmed();
}

ReponseHttp refusAppairage(const QString& texte, int statut) { return ReponseHttp::texte(texte, statut); }

// A refused try: counted for the screen, and summed up in the log once per source and period.
// The server's own line for it is left out, so that a guesser cannot fill the log.
ReponseHttp refuser(Registre& e, Source& s, const QString& adresse, qint64 maintenant, ReponseHttp rep) {
  s.rang = ++e.rangs;
  ++s.refuses;
  ++s.nonJournalises;
  s.dernier = maintenant;
  rep.journal = false;
  // For example, a first refusal is logged as 1 try; 50 more within the minute stay silent, and
  // the next one after it logs 51.
  if (s.dernierJournal < 0 || maintenant - s.dernierJournal >= kPeriodeJournalMs) {
    qInfo().noquote() << QStringLiteral("Appairage refusé : %1 essai(s) depuis %2%3")
                             .arg(s.nonJournalises)
                             .arg(adresse, s.attenteFin > maintenant
                                               ? QStringLiteral(", en attente jusqu'à ") + heure(s.attenteFin)
                                               : QString());
    s.nonJournalises = 0;
    s.dernierJournal = maintenant;
  }
  return rep;
}

QPair<QByteArray, QByteArray> apresAttente(qint64 ms) {
  // Rounded up to whole seconds, so a device that obeys does not come back too early: 1500 ms
  // gives 2.
  return {QByteArrayLiteral("Retry-After"), QByteArray::number((ms + 999) / 1000)};
}

QString duree(qint64 ms) {
  // Rounded up as well: 60 000 ms gives 1 minute, 61 000 ms gives 2.
  const qint64 minutes = (ms + 59'999) / 60'000;
  return minutes <= 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}
}  // namespace

Avis& Avis::instance() {
  static Avis a;
  return a;
}

QString code() {
  bool nouveau = false;
  QString c;
  {
    Registre& e = registre();
    std::lock_guard verrou(e.mutex);
    nouveau = e.aJour(horloge::epochMs());
    c = e.code;
  }
  // Told after the lock is released, and only when this call drew a code.
  if (nouveau) signaler();
  return c;
}

void charger() {
  {
    Registre& e = registre();
    std::lock_guard verrou(e.mutex);
    // Forces the store to be read again; the tables are emptied first, as the inner charger only
    // inserts.
    e.charge = false;
    e.postes.clear();
    e.sources.clear();
    e.charger();
    e.renouveler(horloge::epochMs());
  }
  signaler();
}

void renouvelerCode() {
  {
    Registre& e = registre();
    std::lock_guard verrou(e.mutex);
    e.renouveler(horloge::epochMs());
  }
  signaler();
}

Vue vue() {
  Vue v;
  bool nouveau = false;
  {
    Registre& e = registre();
    std::lock_guard verrou(e.mutex);
    e.charger();
    nouveau = e.aJour(horloge::epochMs());
    v.code = e.code;
    v.suspendu = e.suspendu;
    v.finCode = e.finCode;
    v.postes = e.postes.values();
    QList<std::pair<quint64, SourceRefusee>> refusees;
    for (auto it = e.sources.cbegin(); it != e.sources.cend(); ++it)
      if (it->refuses > 0) refusees.append({it->rang, {it.key(), it->refuses, it->attenteFin, it->dernier}});
    // The hash has no order of its own; the rank settles it even between tries refused in the same
    // millisecond.
    std::sort(refusees.begin(), refusees.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [rang, source] : std::as_const(refusees)) v.refusees.append(source);
  }
  // A screen that calls vue on each notice does not loop: the second read finds the code still
  // current and sends nothing.
  if (nouveau) signaler();
  std::sort(v.postes.begin(), v.postes.end(), [](const Poste& a, const Poste& b) {
    return std::tie(a.depuis, a.nom, a.id) < std::tie(b.depuis, b.nom, b.id);
  });
  return v;
}

int nombrePostes() {
  Registre& e = registre();
  std::lock_guard verrou(e.mutex);
  e.charger();
  return int(e.postes.size());
}

void oublierPoste(const QString& id) {
  {
    Registre& e = registre();
    std::lock_guard verrou(e.mutex);
    e.charger();
    bool retire = false;
    // Goes through the whole table because the key is the full hash while the id is only its first
    // 12 characters. erase gives the next iterator; the erased one must not be advanced.
    for (auto it = e.postes.begin(); it != e.postes.end();)
      if (it->id == id) {
        it = e.postes.erase(it);
        retire = true;
      } else {
        ++it;
      }
    // An unknown id leaves without writing the store or waking the screen.
    if (!retire) return;
    e.sauver();
  }
  qInfo().noquote() << QStringLiteral("Poste retiré : ") + id;
  signaler();
}

void oublierPostes() {
  {
    Registre& e = registre();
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
  Registre& e = registre();
  std::lock_guard verrou(e.mutex);
  e.charger();
  const auto it = e.postes.constFind(cle);
  if (it == e.postes.cend()) return std::nullopt;
  return *it;
}

std::optional<ReponseHttp> refus(const RequeteHttp& r) {
  // The pairing route must pass without a token, since a device has none before it pairs; only
  // POST on that exact path does.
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

// The token and its record are prepared before the lock, and for refused tries too; they count for
// nothing until inserted.
ReponseHttp appairer(const RequeteHttp& r) {
  const QJsonObject corps = QJsonDocument::fromJson(r.corps).object();
  const QString recu = corps.value(QLatin1String("code")).toString().remove(QLatin1Char(' '));
  const QString nom = corps.value(QLatin1String("nom")).toString().trimmed().left(80);
  const qint64 maintenant = horloge::epochMs();
  QByteArray jeton(32, Qt::Uninitialized);
  // Eight 32-bit words fill the 32 bytes, which become 64 hex characters. The id comes from the
  // token's hash, so showing or logging it does not reveal the token.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(jeton.data()), 8);
  jeton = jeton.toHex();
  Poste p{QString::fromLatin1(empreinte(jeton).left(12)), nom.isEmpty() ? QStringLiteral("Poste") : nom,
          r.adresseDistante, QDateTime::fromMSecsSinceEpoch(maintenant).toString(formatsDate::kMomentStocke)};
  {
    Registre& e = registre();
    std::lock_guard verrou(e.mutex);
    e.charger();
    // Must come before the comparison: a code past its end is replaced here, so typing the old one
    // counts as a miss.
    e.aJour(maintenant);
    Source& s = e.source(r.adresseDistante, maintenant);
    // A source that waits is not even compared: its tries tell it nothing.
    if (s.attenteFin > maintenant) {
      ReponseHttp rep =
          refusAppairage(QStringLiteral("Trop de codes d'appairage faux depuis ce poste : réessayez dans %1.")
                             .arg(duree(s.attenteFin - maintenant)),
                         429);
      rep.entetes.append(apresAttente(s.attenteFin - maintenant));
      ReponseHttp fin = refuser(e, s, r.adresseDistante, maintenant, std::move(rep));
      signaler();
      return fin;
    }
    // Checked before the comparison, so even the right code is refused, and the source's failure
    // count does not grow.
    if (e.suspendu) {
      ReponseHttp fin = refuser(
          e, s, r.adresseDistante, maintenant,
          refusAppairage(
              QStringLiteral("Code d'appairage suspendu après trop d'essais refusés : touchez "
                             "« Nouveau code » sur le poste serveur, puis saisissez le code affiché."),
              403));
      signaler();
      return fin;
    }
    // Compared whole, in constant time: the answer's delay tells nothing of the code.
    const QByteArray attendu = e.code.toLatin1(), donne = recu.toLatin1();
    // A difference in length already leaves a nonzero bit, so a longer input with the right first
    // digits fails too.
    int ecart = attendu.size() ^ donne.size();
    for (qsizetype i = 0; i < attendu.size(); ++i) ecart |= attendu[i] ^ (i < donne.size() ? donne[i] : 0);
    if (recu.isEmpty() || ecart != 0) {
      QString texte =
          QStringLiteral("Code d'appairage incorrect : saisissez le code affiché sur le poste serveur.");
      if (++s.echecs >= kEssaisLibres) {
        // The 5th miss waits 1 minute, the 6th 2, the 9th 16; the 10th would give 32 and is cut to
        // 30. The limit of 20 doublings keeps the shift within 64 bits.
        const int doublements = std::min(s.echecs - kEssaisLibres, 20);
        const qint64 attente = std::min(kAttenteMaxMs, kAttenteMinMs << doublements);
        s.attenteFin = maintenant + attente;
        texte += QStringLiteral(" Réessayez dans %1.").arg(duree(attente));
      }
      ReponseHttp rep = refusAppairage(texte, 403);
      if (s.attenteFin > maintenant) rep.entetes.append(apresAttente(s.attenteFin - maintenant));
      if (++e.echecsCode >= kEssaisParCode && !e.suspendu) {
        e.suspendu = true;
        qInfo().noquote()
            << QStringLiteral(
                   "Appairage : code suspendu après %1 essais refusés, affichez-en un autre sur "
                   "le poste serveur.")
                   .arg(e.echecsCode);
      }
      ReponseHttp fin = refuser(e, s, r.adresseDistante, maintenant, std::move(rep));
      // Called with the lock held, which works because the notice is queued: listeners run later
      // and can take the mutex in vue.
      signaler();
      return fin;
    }
    // Forgets the misses and the refusals shown for this address. The reference s is dead from
    // here on.
    e.sources.remove(r.adresseDistante);
    // Added beside the others: a device that pairs again gets a second entry, and its earlier
    // token works until that entry is removed.
    e.postes.insert(empreinte(jeton), p);
    e.sauver();
    // Shown once, used once.
    e.renouveler(maintenant);
  }
  signaler();
  qInfo().noquote() << QStringLiteral("Poste appairé : ") + p.nom;
  // The only time the token itself leaves the post; afterwards only its hash remains.
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("jeton"), QString::fromLatin1(jeton)}, {QStringLiteral("poste"), p.id}});
}

}  // namespace appairageReseauLocal
