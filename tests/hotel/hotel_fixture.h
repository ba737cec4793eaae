#pragma once

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "accueil/dashboard_entry_hook.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "ui/navigateur.h"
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

// The hotel screens in a window of their own; the entry hook's steps only recorded.
class HotelEcrans : public HotelTest {
 protected:
  void SetUp() override {
    HotelTest::SetUp();
    if (HasFatalFailure()) return;
    DashboardEntryHook::Etapes e;
    e.synchro = [this] { etapes << QStringLiteral("synchro"); };
    e.options = [this] { etapes << QStringLiteral("options"); };
    e.positions = [this](QPointer<QWidget>) { etapes << QStringLiteral("positions"); };
    e.antivol = [this] { etapes << QStringLiteral("antivol"); };
    e.email = [this](QPointer<QWidget>) { etapes << QStringLiteral("email"); };
    e.ecarts = [this](QPointer<QWidget>) { etapes << QStringLiteral("ecarts"); };
    DashboardEntryHook::setEtapes(e);
    nav = new Navigateur;
    nav->resize(900, 700);
    nav->show();
  }
  void TearDown() override {
    rejeterDialogues();
    pomper(20);
    delete nav;
    DashboardEntryHook::setEtapes({});
    HotelTest::TearDown();
  }

  template <typename E>
  E* montrer(E* ecran) {
    nav->push(ecran);
    pomper(20);
    return ecran;
  }
  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  static QDialog* attendreDialogue(const QString& nom) { return attendreFenetre(nom); }
  template <typename T = QWidget>
  static T* enfant(QWidget* w, const QString& nom) {
    return w ? w->findChild<T*>(nom) : nullptr;
  }
  static void saisir(QWidget* w, const QString& nom, const QString& valeur) {
    auto* c = enfant<QLineEdit>(w, nom);
    ASSERT_TRUE(c) << nom.toStdString();
    c->setText(valeur);
  }
  static void cliquer(QWidget* w, const QString& nom) {
    auto* b = enfant<QAbstractButton>(w, nom);
    ASSERT_TRUE(b) << nom.toStdString();
    b->click();
  }
  // PNGs of the window and its open sheet in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    // Sheets closed meanwhile take their veil with them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      pomper(80);
      QPixmap image = nav->grab();
      if (feuille) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0, 0, 0, 90));
        p.drawPixmap(nav->mapFromGlobal(feuille->mapToGlobal(QPoint(0, 0))), feuille->grab());
      }
      image.save(dossier + QStringLiteral("/hotel_") + nom + (sombre ? "_sombre.png" : "_clair.png"));
    }
    theme::appliquer(false);
  }

  Navigateur* nav = nullptr;
  QStringList etapes;
};
