#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "sync_fixture.h"
#include "synchro_postes.h"

// Two devices of the firm M1, branch S1, each with its own data folder, and the stand-in on loopback.
// One process: the device in use is the folder the services have open; the engine's state is
// forgotten at each switch, as at a start.
class DeuxPostesCles : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(_dossierB.isValid());
    _adresseServeur = qgetenv("MERUVA_SERVEUR");
    preparerPoste(QStringLiteral("1"));
  }
  void TearDown() override {
    qputenv("MERUVA_SERVEUR", _adresseServeur);
    attendreRepos();
    SyncTest::TearDown();
  }

  // The devices lose the server (a port nothing listens on), or find it again.
  void horsLigne(bool oui) {
    qputenv("MERUVA_SERVEUR", oui ? QByteArray("http://127.0.0.1:1") : _adresseServeur);
  }

  static void attendreRepos() { synchroPostes::attendreRepos(); }

  void ouvrirPoste(const QString& dossierPoste, const QString& utilisateur) {
    if (synchroPostes::ouvrir(dossierPoste, [this] { ouvrirBasePrete(); })) preparerPoste(utilisateur);
  }
  void posteA() { ouvrirPoste(dossier(), QStringLiteral("1")); }
  void posteB() { ouvrirPoste(_dossierB.path(), QStringLiteral("2")); }
  // Device A or B, all-online or normal.
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    synchroPostes::toutEnLigne(enLigne);
  }

  void preparerPoste(const QString& utilisateur) {
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
    p.setString(QStringLiteral("id"), utilisateur);
    p.setString(QStringLiteral("nom"), QStringLiteral("Caissier ") + utilisateur);
    p.setString(QStringLiteral("role"), QStringLiteral("Admin"));
    p.setString(QStringLiteral("internet_only"), QStringLiteral("non"));
    p.setString(QStringLiteral("secteur"), _secteur);
  }

  // The device in use pushes what it wrote, then takes in what the server holds.
  static void synchroniser() { synchroPostes::synchroniser(); }
  // A, B, then A again: each device has pushed its rows and received the other's.
  void unePasseChacun() {
    posteA();
    synchroniser();
    posteB();
    synchroniser();
    posteA();
    synchroniser();
  }
  static void recevoir() { synchroPostes::recevoir(); }

  // A row as a form that gives no key writes it: the firm, the branch, to send, and a value for each
  // column that must have one; the registry's own condition on the rows it sends met.
  static Row ligneSansCle(const QString& table, const QString& etatCol, int n,
                          const QString& idm = QStringLiteral("M1"),
                          const QString& idSuc = QStringLiteral("S1")) {
    Row r;
    for (const Row& c : base().rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'))) {
      const QString nom = c.value(QStringLiteral("name")).toString();
      if (c.value(QStringLiteral("pk")).toInt() > 0) continue;
      if (c.value(QStringLiteral("notnull")).toInt() == 0 || !c.value(QStringLiteral("dflt_value")).isNull())
        continue;
      const QString type = c.value(QStringLiteral("type")).toString().toUpper();
      r.insert(nom, type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL"))
                        ? QVariant(n)
                        : QVariant(QStringLiteral("x%1").arg(n)));
    }
    r.insert(QStringLiteral("idm"), idm);
    r.insert(QStringLiteral("id_suc"), idSuc);
    r.insert(etatCol, QStringLiteral("no"));
    r.insert(QStringLiteral("status"), QStringLiteral("0"));
    r.insert(QStringLiteral("operation"), QStringLiteral("Entrée"));
    r.insert(QStringLiteral("date_operation"), QStringLiteral("2024-03-15 10:00:00"));
    r.insert(QStringLiteral("barcode"), QStringLiteral("B%1").arg(n));
    return DatabaseService::filtrerColonnes(ex(), table, r);
  }
  static Executor& ex() { return *attendre(DatabaseService::instance().database()); }

  void secteur(const QString& s) {
    _secteur = s;
    PreferencesStore::instance().setString(QStringLiteral("secteur"), s);
  }

  QByteArray _adresseServeur;

  QTemporaryDir _dossierB;
  QString _secteur = QStringLiteral("VENTE EN GROS ET DETAIL");
};
