#pragma once

#include <QDateTime>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "secteurs/epargne_cartes/epargne_permissions.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"

// A migrated database, the stand-in server and a signed-in agent of firm M1, branch S1.
class EpargneTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    reglerPreferences({"idm=M1", "idsuc=S1", "email=agent@exemple.cd", "nom=Agent Kabila", "role=Caissier"});
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
    attendre(AutoSyncService::pauserEnvoi());
    ouvrirBasePrete();
    EpargnePermissions::reinitialiser();
  }
  void TearDown() override {
    serveurEssai().effacerComportements();
    horloge::setFacteurDelais(1);
    horloge::reinitialiser();
    EpargnePermissions::reinitialiser();
    TestServeurEssai::TearDown();
  }

  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  static void enLigne(bool oui) {
    pref("internet_only", oui ? QStringLiteral("oui") : QStringLiteral("non"));
  }
  static EpargneCarteService& service() { return EpargneCarteService::instance(); }

  // Statements on the side the service works on: the device's database or the stand-in's.
  Rows sql(bool distant, const QString& requete, const QVariantList& args = {}) {
    if (!distant) return DatabaseService::instance().rawQuery(requete, args);
    return serveurEssai().avecBase([&](ConnexionSqlite& b) { return b.rawQuery(requete, args); });
  }
  void executer(bool distant, const QString& requete) {
    if (!distant) return semis(DatabaseService::instance()).execute(requete);
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.execute(requete); });
  }
  qint64 compte(bool distant, const QString& requete, const QVariantList& args = {}) {
    const Rows r = sql(distant, requete, args);
    return r.isEmpty() ? 0 : r.first().first().toLongLong();
  }
  // How many rows of a device table the side holds with those columns' values: on the stand-in, the
  // pushed rows, which every device receives.
  qint64 tenues(bool distant, const QString& table, const QList<QPair<QString, QString>>& valeurs) {
    QStringList conditions;
    QVariantList args;
    for (const auto& [colonne, valeur] : valeurs) {
      conditions << (distant ? QStringLiteral("CAST(json_extract(donnees, '$.%1') AS TEXT) = ?")
                             : QStringLiteral("CAST(%1 AS TEXT) = ?"))
                        .arg(colonne);
      args << valeur;
    }
    if (distant) {
      conditions.prepend(QStringLiteral("tbl = ?"));
      args.prepend(table);
    }
    return compte(distant,
                  QStringLiteral("SELECT COUNT(*) FROM ") +
                      (distant ? QStringLiteral("auto_sync_lignes") : table) + QStringLiteral(" WHERE ") +
                      conditions.join(QStringLiteral(" AND ")),
                  args);
  }
  // A member and its card, written through the service on the current side.
  int _cartes = 0;  // card numbers are unique: C-01, C-02...
  QString membre(const QString& nom, const QString& prenom = QStringLiteral("Jean")) {
    return attendre(service().addMembre(Row{{"nom", nom}, {"prenom", prenom}, {"telephone", "0990001122"}}));
  }
  QString carte(const QString& iuMembre, double mise = 500, const QString& devise = QStringLiteral("FC"),
                double prix = 0, const QString& devisePrix = {}) {
    return attendre(
        service().addCarte(Row{{"iu_membre", iuMembre},
                               {"date_operation", "2025-03-07"},
                               {"mise", mise},
                               {"devise", devise},
                               {"numero", QStringLiteral("C-%1").arg(++_cartes, 2, 10, QLatin1Char('0'))},
                               {"mois", "Mars"},
                               {"annee", "2025"}},
                           devisePrix, QStringLiteral("Mukendi Jean"), prix));
  }
  void depot(const QString& iuCarte, int cases, double mise = 500,
             const QString& date = QStringLiteral("2025-03-07")) {
    attendre(service().addDepot(date, QStringLiteral("FC"), iuCarte, QStringLiteral("M"),
                                QStringLiteral("Mukendi Jean"), mise, cases));
  }
  // The error text of a call that must fail, or "<réussi>".
  template <typename F>
  static QString echec(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    return QStringLiteral("<réussi>");
  }
  void comportement(int statut, const QByteArray& corps, int delaiMs = 0) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.delaiMs = delaiMs;
    c.typeContenu = QByteArrayLiteral("text/html");
    serveurEssai().setComportement(QString::fromLatin1(EpargneCarteService::kChemin), c);
  }
  QList<RequeteHttp> requetes() {
    // An operation's step as the route reads it.
    return etapesRecues(serveurEssai().requetesRecues(QString::fromLatin1(EpargneCarteService::kChemin)));
  }
};

// The same cases on the local tables and through the stand-in.
class EpargneDeuxCotes : public EpargneTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EpargneTest::SetUp();
    enLigne(distant());
  }
  bool distant() const { return GetParam(); }
};
