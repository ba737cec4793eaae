#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"

inline const QString kCheminPushEssai = QStringLiteral("/meruva/mob/api_auto_sync.php");
inline const QString kCheminPingEssai = QStringLiteral("/meruva/mob/ping.php");

// newIu can repeat itself within one millisecond (a 4-character random tail): rows written in
// bulk here take a counter as well, so that the server's (table, iu) key tells them apart.
inline QString iuUnique(const QString& prefixe) {
  static qint64 compteur = 0;
  return newIu(prefixe) + QLatin1Char('_') + QString::number(++compteur);
}

// A migrated database of the firm M1, branch S1, the stand-in server, the engine as at start-up
// and timers at a twentieth of their length (debounce 100 ms, probe time-out 250 ms).
class SyncTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    moteur().reinitialiser();
    horloge::setFacteurDelais(0.05);
    // Timers shrink, not the wait for an answer: a slow one on a loaded machine is not a dead server.
    horloge::setReponseAttendueMs(8000);
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
    ouvrirBasePrete();
    // Opening the file writes, and a write sets off the engine's push 100 ms later, in the middle of
    // the test: the engine starts from rest once the file is open.
    moteur().reinitialiser();
  }
  void TearDown() override {
    EXPECT_TRUE(attendreQue([] { return !moteur().passeEnCours(); }));
    moteur().reinitialiser();
    TestServeurEssai::TearDown();
  }

  static AutoSyncService& moteur() { return AutoSyncService::instance(); }

  // The engine's timers and the requests' time-outs at their real length, ending only when the test
  // moves the clock (avancerMs).
  static void simulerTemps() {
    horloge::setFacteurDelais(1);
    horloge::simulerDelais(true);
  }
  static void avancerMs(qint64 ms) { avancerHorloge(ms); }
  static DatabaseService& base() { return DatabaseService::instance(); }

  template <typename F>
  static auto sansAvis(F&& f) {
    // A fixture's rows, written by hand.
    const proprietaires::PorteeEssai essai;
    ConnexionSqlite c;
    c.ouvrir(base().cheminFichier());
    c.commencer();
    auto r = f(c);
    c.valider();
    return r;
  }
  // Written through a connection of its own, as another program would: no write notice, as the
  // engine's own tests need quiet.
  static qint64 inserer(const QString& table, Row valeurs) {
    return sansAvis([&](Executor& e) { return e.insert(table, valeurs); });
  }
  static qint64 vente(Row extra = {}) {
    Row r{{QStringLiteral("produit"), QStringLiteral("Savon")},
          {QStringLiteral("barcode"), QStringLiteral("111")},
          {QStringLiteral("qte"), 1.0},
          {QStringLiteral("pv"), 500.0},
          {QStringLiteral("tot_pv"), 500.0},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("idm"), QStringLiteral("M1")},
          {QStringLiteral("id_suc"), QStringLiteral("S1")},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("date_operation"), QStringLiteral("2024-03-10 10:00:00")},
          {QStringLiteral("iu"), iuUnique(QStringLiteral("V"))}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) r.insert(it.key(), it.value());
    return inserer(QStringLiteral("ventes"), r);
  }
  static void ventes(int n) {
    sansAvis([&](Executor& e) {
      for (int i = 0; i < n; ++i)
        semis(e).rawInsert(
            QStringLiteral(
                "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, status, idm, id_suc, etat, "
                "date_operation, iu) VALUES ('Savon', '111', 1, 500, 500, '0', 'M1', 'S1', 'no', "
                "'2024-03-10 10:00:00', ?)"),
            {iuUnique(QStringLiteral("V"))});
      return n;
    });
  }
  static int entier(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? 0 : r.first().first().toInt();
  }
  static QString etatDe(const QString& table, qint64 id, const QString& col = QStringLiteral("etat")) {
    const Rows r = base().rawQuery(QStringLiteral("SELECT ") + col + QStringLiteral(" AS e FROM ") + table +
                                       QStringLiteral(" WHERE id = ?"),
                                   {id});
    return r.isEmpty() ? QString() : r.first().value(QStringLiteral("e")).toString();
  }
  int enAttente(const QString& table = QStringLiteral("ventes")) {
    return entier(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE etat = 'no'"));
  }

  QList<RequeteHttp> lots() { return serveurEssai().requetesRecues(kCheminPushEssai); }
  static QJsonArray donneesDe(const RequeteHttp& r) {
    return QJsonDocument::fromJson(r.champ(QStringLiteral("data")).toUtf8()).array();
  }
  // The batches of one action, in order.
  QList<QJsonArray> lotsDe(const QString& action) {
    QList<QJsonArray> l;
    for (const RequeteHttp& r : lots())
      if (r.champ(QStringLiteral("action")) == action) l << donneesDe(r);
    return l;
  }
  // Sends one table as a pass would.
  ResultatEnvoiTable envoyer(const QString& table) {
    for (const FicheSync& s : registreSync::specs())
      if (s.table == table)
        return attendre(moteur()._syncTable(s, QStringLiteral("M1"), QStringLiteral("S1")));
    ADD_FAILURE() << "table absente du registre";
    return {};
  }
  static FicheSync specDe(const QString& table) {
    for (const FicheSync& s : registreSync::specs())
      if (s.table == table) return s;
    return {};
  }
};
