#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "impression/service_impression.h"
#include "paiements/action_paiement_mobile.h"
#include "secteurs/taxes/raccordement_taxes.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

// What the mobile-money screen stands in for: it keeps what it was opened with and, when the test
// says so, runs the recording with the amount the gateway took, leaving as the real screen does
// once the recording succeeded.
struct PaiementMobileEnregistre {
  QVariantMap args;
  QPointer<QWidget> page;
  bool confirmer(double montant, const QString& devise);
};

// The tax screens over a navigator in a phone-sized window, the stand-in server, a print spool and
// the receipt roll's printer; the local database unless `enLigne`.
class FixtureTaxes : public TestServeurEssai {
 protected:
  void SetUp() override;
  void TearDown() override;
  void setEnLigne(bool oui);

  static QDialog* dialogue(const QString& nom);
  // A light and a dark picture of the screen, or of the sheet or dialog over it.
  static void capturer(QWidget* w, const QString& nom);
  QByteArray pdfDuTravail(int n) const;

  // A row of the local table.
  static void semer(const QString& table, Row r);
  static Rows lignes(const QString& sql);
  // The stand-in's payments.
  Rows operationsServeur();

  static inline PaiementMobileEnregistre mobile;
  Navigateur* _nav = nullptr;
  std::optional<ImpressionRecuEssai> impression;
  std::shared_ptr<SpoolImpression> spool;
  QList<Partage> partages;
};
