#pragma once

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "ui/theme.h"

// A migrated database, the stand-in server and a signed-in Admin of firm M1, branch S1.
class HotelTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    pref("idm", "M1");
    pref("idsuc", "S1");
    pref("email", "reception@exemple.cd");
    pref("role", "Admin");
    pref("nomsuccursale", "Goma");
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
    attendre(AutoSyncService::pauserEnvoi());
    ouvrirBasePrete();
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }

  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  static void enLigne(bool oui) {
    pref("internet_only", oui ? QStringLiteral("oui") : QStringLiteral("non"));
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  static QVariant valeur(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? QVariant() : r.first().first();
  }
  // A room row of the firm, live, in branch S1 unless told.
  static void chambre(const QString& numero, const QVariant& statut = QStringLiteral("libre"),
                      const QString& idSuc = QStringLiteral("S1")) {
    base().insert(QStringLiteral("hotel_chambres"), {{"iu", "HCH" + numero + idSuc},
                                                     {"numero", numero},
                                                     {"statut", statut},
                                                     {"idm", "M1"},
                                                     {"id_suc", idSuc}});
  }
  // Rows on the stand-in's hotel store.
  void deposer(const QString& table, const QList<QJsonObject>& lignes) {
    import_essai::deposer(serveurEssai(), table, lignes, QStringLiteral("M1"), QStringLiteral("S1"));
  }
  QList<RequeteHttp> requetesHotel() {
    return serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_hotel_mobile.php"));
  }
  void comportement(int statut, const QByteArray& corps, int delaiMs = 0) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.delaiMs = delaiMs;
    c.typeContenu = QByteArrayLiteral("application/json");
    serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_hotel_mobile.php"), c);
  }
};
