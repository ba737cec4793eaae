/*
 * Seeds a ready database with one member and two accounts, and gives the bank tests the helpers to
 * read rows back and drive screens. The static helpers use the same DatabaseService instance as
 * the code under test, so a test can write rows, run a screen or a service, then check the tables.
 * A derived fixture calls this SetUp before its own steps and this TearDown after its own cleanup.
 * The clock and the delay factor are global, and are put back after each test.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A fault of the server an exchange meets (at that delay factor), and the text the user then reads.
struct EchecCoop {
  const char* nom;
  ComportementEssai comportement;
  double facteur;
  QString texte;
};

// A bank of firm M1, branch S1, user 12 (an administrator), member 345 with a USD and an FC account.
class TestBanqueCoop : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // The rows and ids of a deposit carry these values: id=12 becomes the id_agent of the
    // operation and the "E12" inside its idtrans.
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "id=12", "nom=Agent Kabila", "role=Admin", "auto_sync_active=non"});
    compte("1001", "USD", "7001");
    compte("1002", "FC", "7002");
    // `tmp` ties the member to the accounts: it equals the default `idmemb` of `compte`.
    DatabaseService::instance().insert("membres", Row{{"nom", "Mukendi"},
                                                      {"prenom", "Paul"},
                                                      {"telephone", "0990000001"},
                                                      {"tmp", "345"},
                                                      {"idm", "M1"},
                                                      {"idsuc", "S1"}});
    theme::appliquer(false);
    _spool = SpoolImpression::installer();
  }
  // That fault alone on `chemin`, the delays at its factor.
  void preparer(const EchecCoop& c, const QString& chemin) {
    horloge::setFacteurDelais(c.facteur);
    serveurEssai().effacerComportements();
    serveurEssai().setComportement(chemin, c.comportement);
  }
  void TearDown() override {
    fermerDialogues();
    // The dialogs are closed before the navigator goes. Deleting a null pointer does nothing, so a
    // test that never called `nav()` needs no check.
    delete _nav;
    _spool.reset();
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  // The window is made at the first call, so tests of the services alone open none; later calls
  // give the same one.
  Navigateur* nav() {
    if (!_nav) {
      _nav = ouvrirNavigateur(430, 820);
    }
    return _nav;
  }

 public:
  // The longer account numbers are built from `compta`: 7001 gives 37001, 317001 and 3117001,
  // which the ledger lines are checked against.
  static void compte(const QString& iu, const QString& devise, const QString& compta,
                     const QString& idmemb = "345") {
    DatabaseService::instance().insert("solde_epargne", Row{{"idmemb", idmemb},
                                                            {"devise", devise},
                                                            {"depot", 500.0},
                                                            {"solde", 500.0},
                                                            {"idm", "M1"},
                                                            {"idsuc", "S1"},
                                                            {"id_produit", 4},
                                                            {"categorie", "Epargne a vue"},
                                                            {"delete_status", 0},
                                                            {"compta", compta},
                                                            {"compta_principal", "3" + compta},
                                                            {"compta_secondaire", "31" + compta},
                                                            {"compta_indiv", "311" + compta},
                                                            {"iu", iu}});
  }
  static Row compteDe(const QString& iu) {
    return DatabaseService::instance().rawQuery("SELECT * FROM solde_epargne WHERE iu = ?", {iu}).value(0);
  }
  // Takes whatever row comes first, with no filter: keep a single member in the table when the
  // identity matters.
  static Row membre() { return DatabaseService::instance().rawQuery("SELECT * FROM membres").value(0); }
  static Rows lignes(const QString& sql, const QVariantList& args = {}) {
    return DatabaseService::instance().rawQuery(sql, args);
  }
  // Saves the widget in the light and the dark theme under MERUVA_CAPTURES.
  static void capturerDeuxThemes(QWidget* w, const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    // Without the variable the theme is not touched either.
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    // A transient dialog may close while the theme settles: it is then left out.
    QPointer<QWidget> garde(w);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      epuiserEvenements();
      if (!garde) break;
      w->grab().save(dossier + "/banque_coop_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
    }
    // Later steps go on in the light theme, as set in SetUp.
    theme::appliquer(false);
  }
  static QDialog* dialogue(const QString& nom) {
    // The visibility check passes over a dialog that is closed but not yet destroyed; null means
    // that none is showing.
    for (QWidget* w : QApplication::allWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
    return nullptr;
  }
  Navigateur* _nav = nullptr;
  std::shared_ptr<SpoolImpression> _spool;
};
