#pragma once

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QListWidget>
#include <memory>

#include "support/acces_base.h"
#include "support/fixtures.h"

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_depenses.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "ui/theme.h"

// A migrated database, the stand-in server and a signed-in cashier of firm M1, branch S1, on a fixed
// Wednesday.
class DepensesTest : public TestServeurEssai, protected AccesBase {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    reglerPreferences({"idm=M1", "idsuc=S1", "email=caisse@exemple.cd", "nom=Awa",
                       "nomsuccursale=Goma centre", "role=Admin"});
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    // The push engine would send and mark the rows on its own pass; only the screens' uploads are
    // under test here. It stays paused for the whole run.
    attendre(AutoSyncService::pauserEnvoi());
    ouvrirBasePrete();
  }
  void TearDown() override {
    attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }, 30000);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }

  static int entier(const QString& sql, const QVariantList& args = {}) { return valeur(sql, args).toInt(); }
  // A local expense row of firm M1 as the form writes it.
  static Row depense(const QString& iu, double montant, const QString& date = QStringLiteral("2024-03-20"),
                     const QString& suc = QStringLiteral("S1")) {
    return {{QStringLiteral("motif"), QStringLiteral("Carburant groupe")},
            {QStringLiteral("categorie"), QStringLiteral("Energie - Courant")},
            {QStringLiteral("montant"), montant},
            {QStringLiteral("date_operation"), date},
            {QStringLiteral("beneficiaire"), QStringLiteral("Station Kivu")},
            {QStringLiteral("mois"), date.mid(5, 2)},
            {QStringLiteral("annee"), date.left(4)},
            {QStringLiteral("user"), QStringLiteral("Awa")},
            {QStringLiteral("id_user"), QStringLiteral("caisse@exemple.cd")},
            {QStringLiteral("idm"), QStringLiteral("M1")},
            {QStringLiteral("id_suc"), suc},
            {QStringLiteral("iu"), iu},
            {QStringLiteral("status"), QStringLiteral("0")},
            {QStringLiteral("devise"), QStringLiteral("USD")},
            {QStringLiteral("type_depense"), QStringLiteral("Charge")},
            {QStringLiteral("mode_paiement"), QStringLiteral("Cash")}};
  }
  // Every page's text, the amounts' no-break spaces read as plain ones.
  static QString textePdf(const QByteArray& pdf) { return ::textePdf(pdf, BlancsPdf::Ordinaires); }
};

// The screens' tests: the window holding the page under test, and the dialogs the page opens.
class EcranDepensesTest : public DepensesTest {
 protected:
  void TearDown() override {
    fermerEcrans();
    DepensesTest::TearDown();
  }
  void fermerEcrans() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) w->deleteLater();
    _fenetre.reset();
    epuiserEvenements();
    theme::appliquer(false);
  }
  // The visible dialog of that name, once it shows.
  static QDialog* dialogue(const QString& nom) { return attendreFenetre(nom); }
  // Picks the picker's first line that starts with `texte`.
  static void cliquerLigne(QDialog* d, const QString& texte) {
    auto* l = d->findChild<QListWidget*>(QStringLiteral("liste"));
    ASSERT_TRUE(l);
    const auto items = l->findItems(texte, Qt::MatchStartsWith);
    ASSERT_FALSE(items.isEmpty()) << texte.toStdString();
    Q_EMIT l->itemClicked(items.first());
  }
  std::unique_ptr<QWidget> _fenetre;
};
