#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "accueil/dashboard_entry_hook.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/raccordement_transport.h"
#include "secteurs/transport/transport_api.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The transport home, the trip sheet and the passenger register, on the device (false) or online
// only (true), over a navigator shown in a phone-sized window.
class FixtureAccueilTransport : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    raccorderTransport();
    reglerPreferences({"idm=M1", "idsuc=S1", "id=U7", "nom=Mbuyi", "entreprise=Trans Kasaï", "role=User",
                       "auto_sync_active=non", enLigne() ? "internet_only=oui" : "internet_only=non"});
    horloge::fixer(QDateTime(QDate(2025, 3, 14), QTime(8, 15, 30)));
    theme::appliquer(false);
    // The entry hook's steps are recorded, not run: no sign-in check over the screens.
    DashboardEntryHook::setEtapes({[this] { ++_entrees; }, [] {}, [](QPointer<QWidget>) {}, [] {},
                                   [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
    _nav = ouvrirNavigateur(430, 820);
  }
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    DashboardEntryHook::setEtapes({});
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Fixtures of one mode only give it here.
  virtual bool enLigne() const { return GetParam(); }
  QString mode() const { return enLigne() ? "enligne" : "local"; }

  // A row of the firm on the side the screens read: the local table, the stand-in's copy, or where the
  // stand-in keeps none (sale lines, expenses), a row a device of the firm pushed.
  void semer(const QString& table, Row r) {
    const proprietaires::PorteeEssai essai;
    if (!r.contains("idm")) r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (!r.contains("status")) r.insert("status", "0");
    if (!enLigne()) {
      semis(DatabaseService::instance()).insert(table, r);
      return;
    }
    const bool copie = serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return !b.rawQuery("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {"tr_" + table})
                  .isEmpty();
    });
    if (copie) return transport_essai::ajouter(serveurEssai(), table, r);
    static int semees = 0;
    if (r.value("iu").toString().isEmpty()) r.insert("iu", QStringLiteral("SEME%1").arg(++semees));
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      lignesPousseesSemees::pousser(b, table, r.value("idm").toString(), r.value("id_suc").toString(),
                                    QJsonObject::fromVariantMap(r));
    });
  }
  Rows stockees(const QString& table) {
    if (!enLigne()) return DatabaseService::instance().rawQuery("SELECT * FROM " + table + " ORDER BY id");
    // The stand-in's own rows, then what devices and the online routes pushed, which all receive.
    Rows r;
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      r = b.rawQuery("SELECT * FROM tr_" + table + " ORDER BY id");
      for (const Row& l : b.rawQuery(
               "SELECT donnees FROM auto_sync_lignes WHERE tbl = ? AND idm = 'M1' ORDER BY rowid", {table})) {
        Row p = QJsonDocument::fromJson(l.value("donnees").toString().toUtf8()).object().toVariantMap();
        // Under the id the online lists give it, which the screens name it by.
        if (const auto id =
                lignes_poussees_essai::idEnLigneDe(b, "tr_" + table, "M1", p.value("iu").toString()))
          p.insert("id", *id);
        r << p;
      }
    });
    return r;
  }

  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  struct Message {
    QString texte;
    QColor couleur;
  };
  static Message message(QWidget* e) {
    BarreMessage* b = BarreMessage::courante(e);
    if (!b) return {};
    return {b->text(), b->property("couleur").value<QColor>()};
  }
  static void capturer(QWidget* w, const QString& nom) {
    capturerDessusDeuxThemes(w, QStringLiteral("transport_") + nom, 150, true);
  }

  Navigateur* _nav = nullptr;
  int _entrees = 0;  // synchronisation passes the entry hook asked for
};
