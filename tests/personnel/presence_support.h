#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/personnel/raccordement_personnel.h"
#include "support/ecran_essai.h"
#include "support/lecture_code.h"
#include "support/page_pdf.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The attendance screens' tests: a ready database, the stand-in server, a navigator shown at 1000 x 700,
// firm M1 and branch S1, the clock frozen on Monday 10 March 2025 at 08:00.
class TestPresence : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "entreprise=Bralima Kinshasa", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
    theme::appliquer(false);
    raccorderPersonnel();
    _nav = ouvrirNavigateur(1000, 700);
  }
  void TearDown() override {
    fermerEcran(_nav);
    TestServeurEssai::TearDown();
  }
  static void semerTravailleur(const QString& nom, const QString& iu, const QString& idm = "M1",
                               const QString& status = "0") {
    DatabaseService::instance().insert("travailleurs", Row{{"nom", nom},
                                                           {"iu", iu},
                                                           {"telephone", "0990000000"},
                                                           {"idm", idm},
                                                           {"id_suc", "S1"},
                                                           {"status", status}});
  }
  // Pages the navigator let go of are deleted later; the waits on them end once they are.
  static void libererPagesPresence() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    epuiserEvenements();
  }
  static QDialog* dialogueVisible(const QString& nom) { return fenetreOuverte(nom); }
  static void capturer(QWidget* w, const QString& nom) {
    capturerDessusDeuxThemes(w, QStringLiteral("presence_") + nom, 150, false, false);
  }
  // The first page of a PDF on white, under MERUVA_CAPTURES.
  static void capturerPdf(const QByteArray& pdf, const QString& nom, QSize taille = QSize(842, 1190)) {
    capturerPagePdf(pdf, "presence_" + nom, taille);
  }
  Navigateur* _nav = nullptr;
};
