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
    auto& p = PreferencesStore::instance();
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("entreprise", "Bralima Kinshasa");
    p.setString("auto_sync_active", "non");
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
    theme::appliquer(false);
    raccorderPersonnel();
    _nav = new Navigateur;
    _nav->resize(1000, 700);
    _nav->show();
  }
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    horloge::reinitialiser();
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
    pomper(5);
  }
  static QDialog* dialogueVisible(const QString& nom) { return fenetreOuverte(nom); }
  // The window (or the dialog over it) in both themes, under MERUVA_CAPTURES.
  static void capturer(QWidget* w, const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      pomper(150);
      QWidget* cible = w->window();
      for (QWidget* haut : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(haut) && haut->isVisible()) cible = haut;
      cible->grab().save(dossier + "/presence_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
    }
    theme::appliquer(false);
  }
  // The first page of a PDF on white, under MERUVA_CAPTURES.
  static void capturerPdf(const QByteArray& pdf, const QString& nom, QSize taille = QSize(842, 1190)) {
    capturerPagePdf(pdf, "presence_" + nom, taille);
  }
  Navigateur* _nav = nullptr;
};

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

// The QR code zxing-cpp finds in an image, as text; empty when none.
inline QString lireQrPresence(const QImage& image) {
  const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                       int(gris.bytesPerLine()));
  ZXing::DecodeHints indices;
  indices.setTryHarder(true);
  indices.setFormats(ZXing::BarcodeFormat::QRCode);
  const auto r = ZXing::ReadBarcode(vue, indices);
  return r.isValid() ? QString::fromStdString(r.text()) : QString();
}
