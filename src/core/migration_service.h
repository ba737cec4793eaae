#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Executor;
class Migration;
class PreferencesStore;

struct MigrationProgres {
  int fait = 0;
  int total = 0;
  QString libelle;
  double ratio() const;
  bool operator==(const MigrationProgres& o) const = default;
};

// Observable progress of the running migration; empty outside a run. Lives on the UI thread,
// fed from the migration worker.
class ProgresMigration : public QObject {
  Q_OBJECT
 public:
  std::optional<MigrationProgres> valeur() const { return _valeur; }
  void publier(std::optional<MigrationProgres> v);  // any thread

 Q_SIGNALS:
  void modifie();

 private:
  void definir(std::optional<MigrationProgres> v);
  std::optional<MigrationProgres> _valeur;
};

class MigrationService {
 public:
  static constexpr int kVersionCible = 142;
  using ListeEtapes = QList<std::shared_ptr<Migration>>;

  MigrationService();
  explicit MigrationService(ListeEtapes etapes);

  // The whole run on an open database. Throws only for failures outside the steps.
  void migrate(Executor& db);

  static ProgresMigration& progres();
  static int versionAtteinte(Executor& db);
  static void assurerTablesDifferees(Executor& db);
  // Indexes that only speed up reads, kept up on every opening of a complete schema without a
  // schema step of their own.
  static void assurerIndexLecture(Executor& db);
  static QStringList nomsIndexesLecture();
  static int lireVersionBase(Executor& db);
  static void ecrireVersionBase(Executor& db, int version);

  // Tests replace the list of steps that a new runner gets.
  static void setFabriqueEtapes(std::function<ListeEtapes()> fabrique);

  // Where the runner's steps came from: the schema, the tests' factory, or a list given.
  enum class Origine { Schema, Fabrique, Liste };

 private:
  // A table of the schema lost from a file whose version is current comes back through the steps
  // that create and change it.
  void retablirTablesManquantes(Executor& db, PreferencesStore& prefs);

  ListeEtapes _etapes;
  Origine _origine = Origine::Liste;
};
