#pragma once

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "secteurs/parking/parking_service.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/acces_base.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A migrated database, the stand-in server and a signed-in agent of firm M1, branch S1, on 7 March 2025.
class ParkingTest : public TestServeurEssai, protected AccesBase {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Kahindo", "role=Admin"});
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
    attendre(AutoSyncService::pauserEnvoi());
    ouvrirBasePrete();
  }
  void TearDown() override {
    ParkingService::setTirage({});
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }

  // A tariff of firm M1 (branch S1 unless told), with the other columns given.
  static void tarif(const QString& libelle, Row r = {}) {
    r.insert("libelle", libelle);
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    r.insert("idm", "M1");
    r.insert("iu", "PKT" + libelle);
    base().insert("parking_tarifs", r);
  }
  // Rows of a parking table on the device, or on the stand-in in online mode.
  // The server's: what the routes and the devices pushed, under the ids the online reads give them, then
  // the stand-in's own rows (those without a key).
  Rows lignes(const QString& table, bool serveur) {
    const QString sql = QStringLiteral("SELECT * FROM ") + (serveur ? QStringLiteral("essai_") : QString()) +
                        table + QStringLiteral(" ORDER BY id");
    if (!serveur) return base().rawQuery(sql);
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      Rows r;
      for (const Row& l : b.rawQuery(QStringLiteral("SELECT rowid - 1000000000000 AS id, donnees FROM "
                                                    "auto_sync_lignes WHERE tbl = ? ORDER BY rowid"),
                                     {table})) {
        Row o = QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8())
                    .object()
                    .toVariantMap();
        o.insert(QStringLiteral("id"), l.value(QStringLiteral("id")));
        r << o;
      }
      return r << b.rawQuery(sql);
    });
  }
  // A row written straight into the device's table, or the server's: a parking row with a key as a
  // pushed one, another in the stand-in's own table.
  void deposer(const QString& table, Row row, bool serveur) {
    if (!row.contains("idm")) row.insert("idm", "M1");
    if (!row.contains("id_suc")) row.insert("id_suc", "S1");
    if (!serveur) {
      const proprietaires::PorteeEssai essai;
      base().insert(table, row);
      return;
    }
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      if (table.startsWith(QLatin1String("parking_")) &&
          !row.value(QStringLiteral("iu")).toString().isEmpty())
        return lignes_poussees_essai::deposerLigne(b, QStringLiteral("essai_") + table,
                                                   row.value(QStringLiteral("idm")).toString(),
                                                   row.value(QStringLiteral("id_suc")).toString(), row);
      QStringList marques(row.size(), QStringLiteral("?"));
      b.rawInsert(QStringLiteral("INSERT INTO essai_") + table + " (" + row.keys().join(',') + ") VALUES (" +
                      marques.join(',') + ")",
                  row.values());
    });
  }
  QList<RequeteHttp> requetesParking() {
    return serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_parking_mobile.php"));
  }
  void comportement(int statut, const QByteArray& corps, int delaiMs = 0) {
    repondreJson(QStringLiteral("/meruva/mob/api_parking_mobile.php"), statut, corps, -1, delaiMs);
  }
  static QString echec(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    return QStringLiteral("<réussi>");
  }
};

// The same with a navigator window of 1000 x 700 open for the screens, closed with its dialogs at the end.
class ParkingFenetreTest : public ParkingTest {
 protected:
  void SetUp() override {
    ParkingTest::SetUp();
    if (HasFatalFailure()) return;
    nav = ouvrirNavigateur(1000, 700);
  }
  void TearDown() override {
    rejeterDialogues();
    epuiserEvenements();
    delete nav;
    ParkingTest::TearDown();
  }
  Navigateur* nav = nullptr;
};
