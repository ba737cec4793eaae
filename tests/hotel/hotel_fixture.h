#pragma once

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "accueil/dashboard_entry_hook.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/hotel/hotel_service.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"
#include "support/acces_base.h"
#include "support/ecran_essai.h"
#include "support/etapes_accueil.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A migrated database, the stand-in server and a signed-in Admin of firm M1, branch S1.
class HotelTest : public TestServeurEssai, protected AccesBase {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "email=reception@exemple.cd", "role=Admin", "nomsuccursale=Goma"});
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
    attendre(AutoSyncService::pauserEnvoi());
    ouvrirBasePrete();
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }

  // A room row of the firm, live, in branch S1 unless told.
  static void chambre(const QString& numero, const QVariant& statut = QStringLiteral("libre"),
                      const QString& idSuc = QStringLiteral("S1")) {
    semis().insert(QStringLiteral("hotel_chambres"), {{"iu", "HCH" + numero + idSuc},
                                                      {"numero", numero},
                                                      {"statut", statut},
                                                      {"idm", "M1"},
                                                      {"id_suc", idSuc}});
  }
  // The walk of a stay paid through its invoice: 3 nights at 60 USD entered now, consumptions of
  // 24,50 and 8,50, the stay's invoice with a discount of 13 and instalments of 50 and 150 on it.
  // Gives the stay row as read back.
  static Row sejourPayeParFacture() {
    semis().insert("hotel_sejours", {{"iu", "HSEW"},
                                     {"chambre_numero", "12"},
                                     {"client_nom", "Lumbala"},
                                     {"client_tel", "0990001"},
                                     {"date_entree", "2025-03-07T11:00:00.000000"},
                                     {"date_sortie_prevue", "2025-03-10T11:00:00.000000"},
                                     {"mode_tarif", "nuitee"},
                                     {"prix_unitaire", 60.0},
                                     {"devise", "USD"},
                                     {"statut", "en_cours"},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"}});
    const Row s = base().rawQuery("SELECT * FROM hotel_sejours WHERE iu = 'HSEW'").first();
    for (const auto& [iu, montant] : {std::pair{"HCOW1", 24.5}, std::pair{"HCOW2", 8.5}})
      semis().insert("hotel_consommations", {{"iu", iu},
                                             {"id_sejour", s.value("id")},
                                             {"libelle", "Repas"},
                                             {"qte", 1.0},
                                             {"pu", montant},
                                             {"montant", montant},
                                             {"devise", "USD"},
                                             {"date_conso", "2025-03-07T12:00:00.000000"},
                                             {"idm", "M1"},
                                             {"id_suc", "S1"},
                                             {"status", "0"}});
    HotelService h;
    const QString iu = attendre(h.genererFactureSejour(s, 13));
    for (double m : {50.0, 150.0}) {
      const Row f = base().rawQuery("SELECT * FROM hotel_factures WHERE iu = ?", {iu}).first();
      attendre(h.encaisser("USD", f, "Cash", {}, {}, m));
    }
    return s;
  }
  // The stand-in's hotel rows wherever it keeps them (tbl, donnees): those the devices and the online
  // routes wrote, and those an import left.
  static QString lignesServeur() {
    return QStringLiteral(
        "(SELECT tbl, donnees FROM import_branche_lignes UNION ALL SELECT tbl, donnees FROM "
        "auto_sync_lignes)");
  }
  // Rows on the stand-in's hotel store.
  void deposer(const QString& table, const QList<QJsonObject>& lignes) {
    import_essai::deposer(serveurEssai(), table, lignes, QStringLiteral("M1"), QStringLiteral("S1"));
  }
  // The hotel posts in their order, those of one operation (one call) each as the post it stands for.
  QList<RequeteHttp> requetesHotel() {
    QList<RequeteHttp> l;
    for (const RequeteHttp& r : appelsHotel()) {
      if (r.valeur(QStringLiteral("action")) != QLatin1String("operation")) {
        l << r;
        continue;
      }
      for (const QJsonValue& v :
           QJsonDocument::fromJson(r.valeur(QStringLiteral("etapes")).toUtf8()).array()) {
        RequeteHttp e = r;
        e.champs.clear();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) e.champs.append({it.key(), it.value().toString()});
        l << e;
      }
    }
    return l;
  }
  // The calls as the server received them.
  QList<RequeteHttp> appelsHotel() {
    return serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_hotel_mobile.php"));
  }
  void comportement(int statut, const QByteArray& corps, int delaiMs = 0) {
    repondreJson(QStringLiteral("/meruva/mob/api_hotel_mobile.php"), statut, corps, -1, delaiMs);
  }
};

// The hotel screens in a window of their own; the entry hook's steps only recorded.
class HotelEcrans : public HotelTest, protected OutilsEcran {
 protected:
  void SetUp() override {
    HotelTest::SetUp();
    if (HasFatalFailure()) return;
    remplacerEtapesAccueil(&etapes);
    nav = ouvrirNavigateur(900, 700);
  }
  void TearDown() override {
    rejeterDialogues();
    epuiserEvenements();
    delete nav;
    DashboardEntryHook::setEtapes({});
    HotelTest::TearDown();
  }

  template <typename E>
  E* montrer(E* ecran) {
    nav->push(ecran);
    epuiserEvenements();
    return ecran;
  }
  // PNGs of the window and its open sheet in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    // Sheets closed meanwhile take their veil with them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    capturerImageDeuxThemes([&] { return imageAvec(nav, feuille, 90); }, QStringLiteral("hotel_") + nom);
  }

  // Closing the window takes `ecran` with it, and nothing is logged as an error.
  void fermerAvec(QWidget* ecran) {
    QPointer<QWidget> reste(ecran);
    CaptureJournal journal;
    delete nav;
    nav = nullptr;
    epuiserEvenements();
    EXPECT_TRUE(reste.isNull());
    EXPECT_FALSE(journal.contient("❌")) << journal.lignes().join('\n').toStdString();
  }

  Navigateur* nav = nullptr;
  QStringList etapes;
};

// The same over a blank first page, saved copies and the firm logo kept inside this test's data folder.
class HotelDocuments : public HotelEcrans {
 protected:
  void SetUp() override {
    HotelEcrans::SetUp();
    if (HasFatalFailure()) return;
    chemins::setDossierDocuments(QDir(chemins::dossierDonnees()).filePath(QStringLiteral("Documents")));
    nav->push(new QWidget);
  }
  void TearDown() override {
    chemins::setDossierDocuments({});
    HotelEcrans::TearDown();
  }
};

// Money rows written by Aline, each write's notice kept.
class HotelNotices : public HotelTest {
 protected:
  void SetUp() override {
    HotelTest::SetUp();
    if (HasFatalFailure()) return;
    pref("nom", "Aline");
    base().setNotifieurEcriture([this](const QString& t) { notices << t; });
  }
  QStringList notices;
};
