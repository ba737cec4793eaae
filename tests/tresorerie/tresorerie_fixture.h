#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "tresorerie/tresorerie_service.h"

inline const QString kCheminTresoEssai = QStringLiteral("/meruva/mob/api_tresorerie.php");

// A migrated database, the stand-in server and a signed-in cashier of firm M1, branch S1.
class TresoTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    reglerPreferences({"idm=M1", "idsuc=S1", "email=caisse@exemple.cd", "nom=Awa"});
    ouvrirBasePrete();
  }
  void TearDown() override {
    TresorerieService::setTirage(nullptr);
    TestServeurEssai::TearDown();
  }

  static void enLigne(bool oui) {
    PreferencesStore::instance().setString(QStringLiteral("internet_only"),
                                           oui ? QStringLiteral("oui") : QStringLiteral("non"));
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // A report file to save, written in this test's folder, the documents folder beside it.
  void rapportASauver(QString& chemin) {
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    QFile f(QDir(dossier()).filePath("r.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
    chemin = f.fileName();
  }
  static int entier(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? 0 : r.first().first().toInt();
  }
  static Rows mouvements() {
    return base().rawQuery(QStringLiteral("SELECT * FROM mouvements_tresorerie ORDER BY id"));
  }
  // A new account (name, currencies) through the service; gives its iu.
  static QString compte(const QString& nom) {
    return attendre(
        TresorerieService::enregistrerCompte({}, nom, {}, QStringLiteral("Coffre"), {}, {}, {}, {}, {}, {}));
  }
  static double dispo(const QString& iu, const QString& devise) {
    return attendre(TresorerieService::disponible(iu, devise));
  }
  // The message of the error the task throws, empty when it throws none.
  template <typename T>
  static QString refus(QCoro::Task<T>&& t) {
    try {
      attendre(std::move(t));
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    return {};
  }
};
