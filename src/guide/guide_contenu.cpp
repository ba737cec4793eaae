/*
 * Reads the guide's published content and sends its usage events. A body from the help server or
 * from the stored copy goes through lireContenuGuide into a JSON object, which leconsDuContenu and
 * categoriesDuContenu cut into lessons and categories. The small readers at the top turn a value
 * of the wrong JSON type into a default, so the lesson getters need no checks of their own. The
 * random source is shared by the whole program: it makes the device id here and serves callers
 * through tirageGuide.
 */
#include "guide/guide_contenu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>
#include <cmath>

#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "guide/aide_serveur.h"

namespace {

const QString kCleContenu = QStringLiteral("guide_meruva_contenu");
const QString kCleAppareil = QStringLiteral("guide_appareil");

// Strings, numbers and booleans give their text; null, a missing key, an array or an object gives
// an empty string.
QString texteGuide(const QJsonValue& v) {
  if (v.isString() || v.isDouble() || v.isBool()) return serveur::texte(v);
  return {};
}

// Cuts toward zero: 12.9 gives 12 and -1.5 gives -1. A number sent as a string, such as "12",
// counts as 0.
qint64 entierGuide(const QJsonValue& v) {
  if (!v.isDouble()) return 0;
  const double d = std::trunc(v.toDouble());
  if (!std::isfinite(d)) return 0;
  return qint64(d);
}

QList<QJsonObject> objetsGuide(const QJsonValue& v) {
  QList<QJsonObject> l;
  if (!v.isArray()) return l;
  for (const QJsonValue& e : v.toArray())
    if (e.isObject()) l.append(e.toObject());
  return l;
}

// Drops nested arrays and objects but keeps a null item as an empty string: ["a", null, {}, 3]
// gives three entries, the second one empty.
QStringList textesGuide(const QJsonValue& v) {
  QStringList l;
  if (!v.isArray()) return l;
  for (const QJsonValue& e : v.toArray())
    if (!e.isArray() && !e.isObject()) l.append(texteGuide(e));
  return l;
}

// A static inside the function is built at the first call, so the source can be set or read
// whatever the order in which the program's globals are built.
SourceAleatoire& sourceAleatoireGuide() {
  static SourceAleatoire s;
  return s;
}

// Counts characters as a reader sees them: an "e" followed by a combining accent is one, though it
// takes two QChar. toNextBoundary gives -1 past the end, which stops the loop.
int nbCaracteresVus(const QString& texte) {
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texte);
  int n = 0;
  while (f.toNextBoundary() > 0) ++n;
  return n;
}

// Takes the whole first grapheme, so a letter is not cut off from its combining accent or a
// surrogate pair split in two.
QString avecMajuscule(const QString& texte) {
  if (texte.isEmpty()) return texte;
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texte);
  const int fin = int(f.toNextBoundary());
  return texte.left(fin).toUpper() + texte.mid(fin);
}

}  // namespace

QString _Lecon::id() const { return texteGuide(donnees.value(QLatin1String("id"))); }
QString _Lecon::titre() const { return texteGuide(donnees.value(QLatin1String("titre"))); }
QString _Lecon::description() const { return texteGuide(donnees.value(QLatin1String("description"))); }
QString _Lecon::categorieId() const { return texteGuide(donnees.value(QLatin1String("categorieId"))); }
QList<QJsonObject> _Lecon::chapitres() const {
  return objetsGuide(donnees.value(QLatin1String("chapitres")));
}
QList<QJsonObject> _Lecon::etapes() const { return objetsGuide(donnees.value(QLatin1String("etapes"))); }
QStringList _Lecon::motsCles() const { return textesGuide(donnees.value(QLatin1String("motsCles"))); }
QStringList _Lecon::questions() const { return textesGuide(donnees.value(QLatin1String("questions"))); }
QStringList _Lecon::secteurs() const { return textesGuide(donnees.value(QLatin1String("secteurs"))); }
// Only an explicit false limits a lesson to its sectors; a missing key or another type means it is
// for everyone.
bool _Lecon::tousSecteurs() const {
  const QJsonValue v = donnees.value(QLatin1String("tousSecteurs"));
  return !(v.isBool() && !v.toBool());
}
// A lesson marked false but listing no sector still reads "Tous les secteurs", so the text is not
// left blank.
QString _Lecon::pourQui() const {
  const QStringList s = secteurs();
  if (!tousSecteurs() && !s.isEmpty()) return s.join(QStringLiteral(", "));
  return QStringLiteral("Tous les secteurs");
}
qint64 _Lecon::vues() const { return entierGuide(donnees.value(QLatin1String("vues"))); }
qint64 _Lecon::telechargements() const {
  return entierGuide(donnees.value(QLatin1String("telechargements")));
}
qint64 _Lecon::regles() const { return entierGuide(donnees.value(QLatin1String("regles"))); }
qint64 _Lecon::ordreBienDemarrer() const {
  return entierGuide(donnees.value(QLatin1String("ordreBienDemarrer")));
}
bool _Lecon::bienDemarrer() const {
  const QJsonValue v = donnees.value(QLatin1String("bienDemarrer"));
  return v.isBool() && v.toBool();
}
std::optional<QJsonObject> _Lecon::media() const {
  const QJsonValue v = donnees.value(QLatin1String("media"));
  if (!v.isObject()) return std::nullopt;
  return v.toObject();
}
// A type outside these four gives an empty string, so the lesson is then handled like one without
// a medium.
QString _Lecon::typeMedia() const {
  const auto m = media();
  if (!m) return {};
  const QString t = texteGuide(m->value(QLatin1String("type")));
  static const QStringList kTypes{QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("pdf"),
                                  QStringLiteral("image")};
  return kTypes.contains(t) ? t : QString();
}

// Skips steps and chapters that are not objects, just as etapes() and chapitres() do, so a
// position in these lists is the same position in the getters' lists.
LeconCherchee _Lecon::cherchee() const {
  LeconCherchee c;
  c.id = id();
  c.titre = titre();
  c.description = description();
  c.questions = questions();
  c.motsCles = motsCles();
  // Read in place: the search reads every lesson at each keystroke.
  const QJsonValue etapesValeur = donnees.value(QLatin1String("etapes"));
  if (etapesValeur.isArray()) {
    const QJsonArray a = etapesValeur.toArray();
    c.etapes.reserve(a.size());
    for (const QJsonValue& e : a)
      if (e.isObject()) c.etapes.append(texteGuide(e[QLatin1String("texte")]));
  }
  const QJsonValue chapitresValeur = donnees.value(QLatin1String("chapitres"));
  if (chapitresValeur.isArray()) {
    const QJsonArray a = chapitresValeur.toArray();
    c.chapitres.reserve(a.size());
    for (const QJsonValue& ch : a)
      if (ch.isObject())
        c.chapitres.append(
            {int(entierGuide(ch[QLatin1String("t")])), texteGuide(ch[QLatin1String("titre")])});
  }
  return c;
}

int tChapitre(const QJsonObject& chapitre) { return int(entierGuide(chapitre.value(QLatin1String("t")))); }
QString titreChapitre(const QJsonObject& chapitre) {
  return texteGuide(chapitre.value(QLatin1String("titre")));
}

// The top level must be an object: "[]" or an empty body gives none, while "{}" is accepted and
// later yields no lessons.
std::optional<QJsonObject> lireContenuGuide(const QByteArray& corps) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

QList<_Lecon> leconsDuContenu(const QJsonObject& contenu) {
  QList<_Lecon> l;
  for (QJsonObject& o : objetsGuide(contenu.value(QLatin1String("lecons")))) l.append(_Lecon(std::move(o)));
  return l;
}

QList<QJsonObject> categoriesDuContenu(const QJsonObject& contenu) {
  return objetsGuide(contenu.value(QLatin1String("categories")));
}

// Counts of zero or less are left out along with their separator. The plural starts at 2, and %2
// stands twice in the last text so that both words take the "s".
QString _compteurs(const _Lecon& lecon) {
  QStringList parts;
  const auto pluriel = [](qint64 n) { return n >= 2 ? QStringLiteral("s") : QString(); };
  if (const qint64 n = lecon.vues(); n > 0) parts << QStringLiteral("%1 vue%2").arg(n).arg(pluriel(n));
  if (const qint64 n = lecon.telechargements(); n > 0)
    parts << QStringLiteral("%1 téléchargement%2").arg(n).arg(pluriel(n));
  if (const qint64 n = lecon.regles(); n > 0)
    parts << QStringLiteral("%1 problème%2 réglé%2").arg(n).arg(pluriel(n));
  return parts.join(QStringLiteral(" · "));
}

// 3725 gives "62:05"; the seconds are padded to two digits.
QString _mmss(qint64 secondes) {
  const qint64 minutes = secondes / 60;
  const qint64 reste = std::llabs(secondes % 60);
  return QStringLiteral("%1:%2").arg(minutes).arg(reste, 2, 10, QLatin1Char('0'));
}

QString lienPublicLecon(const QString& id) {
  return AideServeur::sitePublic() + QStringLiteral("/guide/?app=") + QStringLiteral("meruva") +
         QStringLiteral("&lecon=") + id;
}

void setSourceAleatoireGuide(SourceAleatoire source) { sourceAleatoireGuide() = std::move(source); }

// The bound 0 is answered first because the final modulo would divide by zero. That modulo keeps
// the result below the bound even when a replaced source returns a larger number.
quint32 tirageGuide(quint32 borne) {
  if (borne == 0) return 0;
  const quint32 n =
      sourceAleatoireGuide() ? sourceAleatoireGuide()(borne) : QRandomGenerator::system()->bounded(borne);
  return n % borne;
}

// A stored id shorter than 16 characters counts as missing and is replaced by 24 fresh draws. If
// saving throws, the result is empty rather than an id that the next call could not repeat.
QString _appareil() {
  static const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
  try {
    auto& prefs = PreferencesStore::instance();
    QString id = prefs.getString(kCleAppareil).value_or(QString());
    if (id.size() < 16) {
      id.clear();
      for (int i = 0; i < 24; ++i) {
        id.append(kAlphabet.at(int(tirageGuide(36))));
      }
      prefs.setString(kCleAppareil, id);
    }
    return id;
  } catch (...) {
    return {};
  }
}

// The event is taken by value because the coroutine outlives the call that started it. Actions
// other than these three, such as "recherche", leave without the device id.
QCoro::Task<> posterEvenement(QJsonObject evenement) {
  const QString action = evenement.value(QLatin1String("action")).toString();
  if (action == QLatin1String("vue") || action == QLatin1String("avis") ||
      action == QLatin1String("telechargement"))
    evenement.insert(QStringLiteral("appareil"), _appareil());
  try {
    co_await AideServeur::poster(evenement, AideServeur::kDelaiEvenementMs);
  } catch (...) {
    // Best effort: a usage event the server misses is not worth a word.
  }
}

void _poster(QJsonObject evenement) {
  lancerTache(posterEvenement(std::move(evenement)), QStringLiteral("Événement du guide"));
}

// Three outcomes: a decoded 200 fills contenu and corps, a 404 sets introuvable, and the rest (an
// exception, another status, a 200 that does not decode) leaves the result as built.
QCoro::Task<IssueChargement> telechargerContenuGuide() {
  IssueChargement issue;
  ReponseServeur r;
  try {
    r = co_await AideServeur::contenu();
  } catch (...) {
    co_return issue;
  }
  if (r.statutHttp == 200 && r.ok()) {
    issue.contenu = lireContenuGuide(r.corps);
    // The body is handed on only once it has decoded, so a caller that stores it does not replace
    // a good copy with an unreadable one.
    if (issue.contenu) issue.corps = r.corps;
  } else if (r.statutHttp == 404) {
    issue.introuvable = true;
  }
  co_return issue;
}

std::optional<QJsonObject> copieGuide() {
  const auto copie = PreferencesStore::instance().getString(kCleContenu);
  if (!copie) return std::nullopt;
  return lireContenuGuide(copie->toUtf8());
}

void garderCopieGuide(const QByteArray& corps) {
  try {
    PreferencesStore::instance().setString(kCleContenu, QString::fromUtf8(corps));
  } catch (...) {
    // The lessons on screen stay; the next opening asks the server again.
  }
}

// With chapters at 0, 60 and 120 seconds, "1:30" is second 90 and gives index 1. A part that is
// not a number counts as 0, and "2" alone means two minutes.
int chapitreDuMoment(const _Lecon& lecon, const QString& moment) {
  if (moment.isEmpty()) return -1;
  const QStringList parts = moment.split(QLatin1Char(':'));
  bool ok = false;
  int minutes = parts.value(0).toInt(&ok);
  if (!ok) minutes = 0;
  int secondes = 0;
  if (parts.size() >= 2) {
    secondes = parts.at(1).toInt(&ok);
    if (!ok) secondes = 0;
  }
  const qint64 seconde = qint64(minutes) * 60 + secondes;
  int trouve = -1;
  const QList<QJsonObject> chapitres = lecon.chapitres();
  // Keeps the last match in list order, not the greatest start, so it relies on chapters being
  // listed by rising time.
  for (int i = 0; i < chapitres.size(); ++i)
    if (tChapitre(chapitres.at(i)) <= seconde) trouve = i;
  return trouve;
}

// Questions that differ only in case count as one, and the first one met gives the spelling. The
// length is taken after trimming, in visible characters: 5 is dropped, 6 is kept.
QStringList exemplesDuGuide(const QList<_Lecon>& lecons) {
  QStringList pool;
  QSet<QString> vus;
  for (const _Lecon& l : lecons) {
    for (const QString& q : l.questions()) {
      const QString e = q.trimmed();
      const int n = nbCaracteresVus(e);
      if (n < 6 || n > 90) continue;
      const QString cle = e.toLower();
      if (vus.contains(cle)) continue;
      vus.insert(cle);
      pool.append(avecMajuscule(e));
    }
  }
  return pool;
}
