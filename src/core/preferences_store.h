#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// The typed key/value store of the device (text, bool, int, double, text list), one JSON file
// written atomically. One process-wide instance; safe to call from the migration worker.
// A text longer than kTailleAPart is kept in a file of its own beside it (the main file only names
// it), so that writing any other key does not rewrite a large value.
class PreferencesStore {
 public:
  static PreferencesStore& instance();
  // An open, empty store that keeps its values in memory only: for work that must leave the device's
  // preferences alone.
  static std::unique_ptr<PreferencesStore> brouillon();
  ~PreferencesStore();

  // Loads the file (chemins::cheminPreferences() when empty). A file that cannot be read as JSON
  // is set aside as "<name>.illisible-<date>" and the store starts empty. Throws when the folder is not
  // writable.
  void ouvrir(const QString& chemin = {});
  bool estOuvert() const;
  QString chemin() const;

  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;
  // Text of a key or the default: what most screens read.
  QString texte(const QString& key, const QString& defaut = {}) const;

  void setString(const QString& key, const QString& v);
  void setBool(const QString& key, bool v);
  void setInt(const QString& key, qint64 v);
  void setDouble(const QString& key, double v);
  void setStringList(const QString& key, const QStringList& v);
  void remove(const QString& key);
  void clear();
  // Every write made by `ecritures` (on any thread, nested calls included) is saved once, when it
  // returns or throws: a single write saves the whole file, which a long run of them cannot afford.
  void ecrireEnLot(const std::function<void()>& ecritures);
  // The same, but the file is written and synced by a thread of the store's own, so that the
  // caller (the checkout, between two sales) never waits for the disk; the values read back at once.
  // A failure there is logged and the next write tries again.
  void ecrireEnFond(const std::function<void()>& ecritures);
  // Returns once every write handed to that thread is on disk (or has failed).
  void attendreEcritures();
  bool containsKey(const QString& key) const;
  QStringList getKeys() const;
  // The stored value with its type (QString, bool, qint64, double, QStringList), or invalid.
  QVariant valeur(const QString& key) const;
  void setValeur(const QString& key, const QVariant& v);

  static constexpr qsizetype kTailleAPart = 64 * 1024;
  // Where the large texts are kept.
  QString dossierAPart() const;

 private:
  PreferencesStore();
  void definir(const QString& key, const QString& type, const QJsonValue& v);
  struct Fond;
  void lot(const std::function<void()>& ecritures, bool enFond);
  void sauver();                            // caller holds the lock; deferred while a batch runs
  void ecrireFichier(bool enFond = false);  // caller holds the lock
  QString cheminAPart(const QString& key) const;
  void ecrireAPart(const QString& key, const QString& texte);
  void oublierAPart(const QString& key);  // caller holds the lock
  void lireAPart();

  mutable QMutex _mutex;
  QString _chemin;
  QJsonObject _valeurs;  // key -> {"t": type, "v": value}, or {"t": "s", "f": file} for a large text
  QHash<QString, QString> _aPart;  // key -> the large text its file holds
  bool _ouvert = false;
  int _lots = 0;
  bool _aSauver = false;
  bool _enMemoire = false;
  bool _lotEnFond = false;  // the batch under way ends on the store's thread
  quint64 _generation = 0;  // of the last picture of the values handed to the file
  std::unique_ptr<Fond> _fond;
};
