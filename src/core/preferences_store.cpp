/*
 * Keeps typed values in memory as JSON entries and saves the whole set to one file, with large
 * texts in files of their own. The typed setters go through definir, which changes the values
 * under _mutex and calls sauver; that writes at once or leaves the write to the outermost batch in
 * lot. ecrireFichier numbers each picture of the values and gives it to Fond, which writes it on
 * the caller's thread or on its own. The typed getters convert what valeur returns. ouvrir must
 * succeed before a setter is used, except on a store made by brouillon.
 */
#include "core/preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"

namespace {
const QString kType = QStringLiteral("t");
const QString kVal = QStringLiteral("v");
const QString kFichier = QStringLiteral("f");
}  // namespace

// The file is written by one path at a time, and only by a newer picture of the values than the one
// it holds: a write handed to the thread never lands over a later one made at once.
struct PreferencesStore::Fond {
  // Held for a whole disk write, whereas `mutex` below is held only for moments, so confier does
  // not wait for the disk.
  std::mutex mutexFichier;
  quint64 ecrite = 0;  // generation on disk

  std::mutex mutex;
  std::condition_variable cv;
  // One slot, not a queue: while picture 5 is being written, 7 replaces a waiting 6. Nothing is
  // lost, as each picture holds all the values.
  std::optional<std::tuple<QString, QByteArray, quint64>> attente;
  // True from the moment the loop empties `attente` until its write ends; without it attendre
  // would return in the middle of a write.
  bool occupe = false;
  bool fin = false;
  std::thread fil;

  void ecrire(const QString& chemin, const QByteArray& octets, quint64 generation) {
    std::lock_guard v(mutexFichier);
    // If the thread still holds picture 5 when picture 6 has been written at once, `ecrite` is 6
    // and 5 is dropped here.
    if (generation <= ecrite) return;
    // A new file would otherwise take the default rights, readable by every user.
    chemins::creerFichierPrive(chemin);
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
      throw ErreurMeruva(QStringLiteral("Préférences non enregistrées : %1").arg(f.errorString()));
    f.write(octets);
    // QSaveFile replaces the target only on commit, which also reports an earlier failed write, so
    // a failure leaves the former file whole.
    if (!f.commit())
      throw ErreurMeruva(QStringLiteral("Préférences non enregistrées : %1").arg(f.errorString()));
    ecrite = generation;
  }

  void confier(PreferencesStore* store, QString chemin, QByteArray octets, quint64 generation) {
    std::lock_guard v(mutex);
    attente.emplace(std::move(chemin), std::move(octets), generation);  // the older picture is dropped
    if (!fil.joinable()) fil = std::thread([this, store] { boucle(store); });
    cv.notify_all();
  }

  void boucle(PreferencesStore* store) {
    std::unique_lock v(mutex);
    for (;;) {
      cv.wait(v, [this] { return attente || fin; });
      if (!attente) return;
      auto [chemin, octets, generation] = std::move(*attente);
      attente.reset();
      occupe = true;
      // Released during the write so that confier can leave a newer picture, and so that the catch
      // below does not hold it while taking _mutex: ecrireFichier takes the two in the opposite
      // order.
      v.unlock();
      try {
        ecrire(chemin, octets, generation);
      } catch (const std::exception& e) {
        qWarning().noquote() << QString::fromUtf8(e.what());
        QMutexLocker m(&store->_mutex);
        if (store->_chemin == chemin) store->_aSauver = true;
      }
      v.lock();
      occupe = false;
      cv.notify_all();
    }
  }

  void attendre() {
    std::unique_lock v(mutex);
    cv.wait(v, [this] { return !attente && !occupe; });
  }

  ~Fond() {
    {
      std::lock_guard v(mutex);
      fin = true;  // what is waiting is still written: the loop ends once nothing is
      cv.notify_all();
    }
    if (fil.joinable()) fil.join();
  }
};

PreferencesStore::PreferencesStore() : _fond(std::make_unique<Fond>()) {}
// Members are destroyed in reverse order of declaration: _fond, declared last, joins its thread
// while the _mutex and _chemin that thread may use still exist.
PreferencesStore::~PreferencesStore() = default;

PreferencesStore& PreferencesStore::instance() {
  static PreferencesStore s;
  return s;
}

std::unique_ptr<PreferencesStore> PreferencesStore::brouillon() {
  std::unique_ptr<PreferencesStore> p(new PreferencesStore);
  p->_ouvert = true;
  p->_enMemoire = true;
  return p;
}

void PreferencesStore::ouvrir(const QString& chemin) {
  // Must come before _mutex is taken: the thread needs that lock to record a failed write, and
  // waiting for it with the lock held would never end.
  attendreEcritures();  // nothing of the former file may land after this one is read
  QMutexLocker v(&_mutex);
  _chemin = chemin.isEmpty() ? chemins::cheminPreferences() : chemin;
  _valeurs = {};
  _aPart.clear();
  QDir().mkpath(QFileInfo(_chemin).absolutePath());
  QFile f(_chemin);
  if (f.exists()) {
    if (!f.open(QIODevice::ReadOnly))
      throw ErreurMeruva(QStringLiteral("Préférences illisibles : %1").arg(f.errorString()));
    QJsonParseError err;
    const auto doc = QJsonDocument::fromJson(f.readAll(), &err);
    f.close();
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
      _valeurs = doc.object().value(QStringLiteral("valeurs")).toObject();
      lireAPart();
    } else if (QFileInfo(_chemin).size() > 0) {
      // Each unreadable file is kept: it may hold the only copy of a setting.
      const QString base = _chemin + QStringLiteral(".illisible-") +
                           QDateTime::currentDateTime().toString(formatsDate::kFichierCopie);
      // A second file set aside under the same stamp ends in "-2", a third in "-3", so none
      // replaces another.
      QString aCote = base;
      for (int n = 2; QFileInfo::exists(aCote); ++n) aCote = base + QStringLiteral("-%1").arg(n);
      QFile::rename(_chemin, aCote);
      qWarning().noquote()
          << QStringLiteral("⚠️ Préférences illisibles mises de côté (%1)").arg(aCote);
    }
  }
  // The folder is what must be writable, since QSaveFile creates a temporary file there before
  // replacing the real one.
  QFileInfo dossier(QFileInfo(_chemin).absolutePath());
  if (!dossier.isWritable())
    throw ErreurMeruva(
        QStringLiteral("Dossier des préférences non inscriptible : %1").arg(dossier.absoluteFilePath()));
  _ouvert = true;
}

bool PreferencesStore::estOuvert() const {
  QMutexLocker v(&_mutex);
  return _ouvert;
}

QString PreferencesStore::chemin() const {
  QMutexLocker v(&_mutex);
  return _chemin;
}

QVariant PreferencesStore::valeur(const QString& key) const {
  QMutexLocker v(&_mutex);
  const QJsonObject e = _valeurs.value(key).toObject();
  if (e.isEmpty()) return {};
  if (e.contains(kFichier)) return _aPart.value(key);
  // JSON has a single number type, so the letter kept beside the value decides whether 3 comes
  // back as qint64 or double.
  const QString t = e.value(kType).toString();
  const QJsonValue x = e.value(kVal);
  if (t == QLatin1String("s")) return x.toString();
  if (t == QLatin1String("b")) return x.toBool();
  if (t == QLatin1String("i")) return qint64(x.toDouble());
  if (t == QLatin1String("d")) return x.toDouble();
  if (t == QLatin1String("l")) {
    QStringList l;
    for (const auto& it : x.toArray()) l << it.toString();
    return l;
  }
  return {};
}

// Every stored type reads as text: the list a, b gives "a,b" and the bool true gives "true".
std::optional<QString> PreferencesStore::getString(const QString& key) const {
  const QVariant v = valeur(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return v.toString();
}

// Numbers go through their text, so a stored 1 is true and 0 is false, while 2 or an unknown word
// gives absent rather than false.
std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  const QVariant v = valeur(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  const QString t = v.toString().trimmed().toLower();
  if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("oui")) return true;
  if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("non")) return false;
  return std::nullopt;
}

// A stored double is cut towards zero, 3.7 giving 3, but the text "3.7" is not a whole number and
// gives absent, as do a bool and a list.
std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
  const QVariant v = valeur(key);
  if (v.typeId() == QMetaType::LongLong) return v.toLongLong();
  if (v.typeId() == QMetaType::Double) return qint64(v.toDouble());
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  bool ok = false;
  const qint64 n = v.toString().trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> PreferencesStore::getDouble(const QString& key) const {
  const QVariant v = valeur(key);
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) return v.toDouble();
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return lecteurNombre::valeur(v.toString());
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
  const QVariant v = valeur(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::QStringList) return v.toStringList();
  return std::nullopt;
}

QString PreferencesStore::texte(const QString& key, const QString& defaut) const {
  return getString(key).value_or(defaut);
}

void PreferencesStore::definir(const QString& key, const QString& type, const QJsonValue& v) {
  QMutexLocker verrou(&_mutex);
  if (!_ouvert) throw ErreurMeruva(QStringLiteral("Préférences non ouvertes"));
  QJsonObject e;
  e.insert(kType, type);
  // The size counts UTF-16 units: a text of exactly 65536 stays in the main file, one of 65537
  // goes apart. A memory-only store keeps everything in its entries.
  if (!_enMemoire && v.isString() && v.toString().size() > kTailleAPart) {
    e.insert(kFichier, QFileInfo(cheminAPart(key)).fileName());
    const bool inchange = _valeurs.value(key).toObject() == e;
    if (inchange && _aPart.value(key) == v.toString()) return;
    // The side file is written before the main file names it, and a failure here leaves the former
    // value in memory. When the entry is unchanged, the main file is not rewritten.
    ecrireAPart(key, v.toString());
    _aPart.insert(key, v.toString());
    _valeurs.insert(key, e);
    if (!inchange) sauver();
    return;
  }
  oublierAPart(key);
  e.insert(kVal, v);
  // Changed before the file is written: if sauver throws, the value still reads back and the next
  // save includes it.
  _valeurs.insert(key, e);
  sauver();
}

QString PreferencesStore::dossierAPart() const {
  const QFileInfo f(_chemin);
  return f.absolutePath() + QLatin1Char('/') + f.completeBaseName() + QStringLiteral("_valeurs");
}

// Key "ab" gives "6162.txt", and two different keys cannot share a file.
QString PreferencesStore::cheminAPart(const QString& key) const {
  // The key's bytes in hexadecimal: any key makes a plain file name.
  return dossierAPart() + QLatin1Char('/') + QString::fromLatin1(key.toUtf8().toHex()) +
         QStringLiteral(".txt");
}

void PreferencesStore::ecrireAPart(const QString& key, const QString& texte) {
  chemins::creerDossierPrive(dossierAPart());
  const QString chemin = cheminAPart(key);
  chemins::creerFichierPrive(chemin);
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly))
    throw ErreurMeruva(QStringLiteral("Préférences non enregistrées : %1").arg(f.errorString()));
  f.write(texte.toUtf8());
  if (!f.commit())
    throw ErreurMeruva(QStringLiteral("Préférences non enregistrées : %1").arg(f.errorString()));
}

void PreferencesStore::oublierAPart(const QString& key) {
  if (!_aPart.contains(key)) return;
  _aPart.remove(key);
  if (!_enMemoire) QFile::remove(cheminAPart(key));
}

// Called by ouvrir with the lock held, once _valeurs is loaded. A key dropped here leaves the main
// file only at the next save.
void PreferencesStore::lireAPart() {
  // A file gone missing loses its key only: the others stay readable.
  for (const QString& key : _valeurs.keys()) {
    const QJsonObject e = _valeurs.value(key).toObject();
    if (!e.contains(kFichier)) continue;
    QFile f(cheminAPart(key));
    if (f.open(QIODevice::ReadOnly))
      _aPart.insert(key, QString::fromUtf8(f.readAll()));
    else
      _valeurs.remove(key);
  }
}

void PreferencesStore::setString(const QString& key, const QString& v) {
  definir(key, QStringLiteral("s"), v);
}
void PreferencesStore::setBool(const QString& key, bool v) { definir(key, QStringLiteral("b"), v); }
void PreferencesStore::setInt(const QString& key, qint64 v) { definir(key, QStringLiteral("i"), double(v)); }
void PreferencesStore::setDouble(const QString& key, double v) { definir(key, QStringLiteral("d"), v); }
void PreferencesStore::setStringList(const QString& key, const QStringList& v) {
  definir(key, QStringLiteral("l"), QJsonArray::fromStringList(v));
}

// An invalid variant removes the key, and a type without a case of its own is kept as text. No
// lock is taken here, since each method called takes it.
void PreferencesStore::setValeur(const QString& key, const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      setBool(key, v.toBool());
      break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      setInt(key, v.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      setDouble(key, v.toDouble());
      break;
    case QMetaType::QStringList:
      setStringList(key, v.toStringList());
      break;
    default:
      if (!v.isValid() || v.isNull())
        remove(key);
      else
        setString(key, v.toString());
  }
}

void PreferencesStore::remove(const QString& key) {
  QMutexLocker verrou(&_mutex);
  if (!_valeurs.contains(key)) return;
  _valeurs.remove(key);
  // Outside a batch, the main file stops naming the side file before that file is deleted; if the
  // save throws, the side file stays.
  sauver();
  oublierAPart(key);
}

void PreferencesStore::clear() {
  QMutexLocker verrou(&_mutex);
  _valeurs = {};
  if (_ouvert) sauver();
  for (const QString& key : _aPart.keys()) oublierAPart(key);
}

bool PreferencesStore::containsKey(const QString& key) const {
  QMutexLocker v(&_mutex);
  return _valeurs.contains(key);
}

QStringList PreferencesStore::getKeys() const {
  QMutexLocker v(&_mutex);
  return _valeurs.keys();
}

void PreferencesStore::ecrireEnLot(const std::function<void()>& ecritures) { lot(ecritures, false); }

void PreferencesStore::ecrireEnFond(const std::function<void()>& ecritures) { lot(ecritures, true); }

// `_lots` counts the batches under way and only the return to 0 writes. With ecrireEnLot inside
// ecrireEnFond it goes 1, 2, 1, 0: one write, in the background as the outer call asked. If
// `ecritures` throws, the changes already made are still saved.
void PreferencesStore::lot(const std::function<void()>& ecritures, bool enFond) {
  {
    QMutexLocker v(&_mutex);
    // An enclosing batch decides how the whole is written.
    if (++_lots == 1) _lotEnFond = enFond;
  }
  auto fin = [this] {
    QMutexLocker v(&_mutex);
    if (--_lots == 0 && _aSauver) ecrireFichier(_lotEnFond);
  };
  try {
    // Runs without _mutex, which is not recursive and which every setter takes for itself.
    ecritures();
  } catch (...) {
    try {
      fin();
    } catch (...) {
      // The first failure is the one rethrown.
    }
    throw;
  }
  fin();
}

void PreferencesStore::attendreEcritures() { _fond->attendre(); }

void PreferencesStore::sauver() {
  if (_enMemoire) return;
  _aSauver = true;
  if (_lots == 0) ecrireFichier();
}

void PreferencesStore::ecrireFichier(bool enFond) {
  QJsonObject racine;
  racine.insert(QStringLiteral("version"), 1);
  racine.insert(QStringLiteral("valeurs"), _valeurs);
  QByteArray octets = QJsonDocument(racine).toJson(QJsonDocument::Compact);
  // Numbered under _mutex, so a higher number means later values. The count goes on when ouvrir
  // changes file, which keeps it above Fond's `ecrite`.
  const quint64 generation = ++_generation;
  if (enFond) {
    _fond->confier(this, _chemin, std::move(octets), generation);
  } else {
    _fond->ecrire(_chemin, octets, generation);
  }
  // Not reached when the write or the hand-over throws: the flag stays true and the next batch
  // saves even if it changes nothing. As _mutex is still held, a background failure can set the
  // flag again only after this line.
  _aSauver = false;
}
