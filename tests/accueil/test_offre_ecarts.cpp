/*
 * Checks the stock-gap dialog offered over a home page: it stays closed for the User role, and for
 * an Admin its button leads to the list of gaps. The fixture prepares a database with two gaps for
 * firm M1 and branch S1, and registers the page that the button opens. The entry hook, the page
 * registry and the theme are shared by the whole process, so SetUp prepares them and TearDown puts
 * them back.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "accueil/dashboard_entry_hook.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "support/fixtures.h"
#include "sync/stock_ecarts_screen.h"
#include "sync/stock_reconciliation_service.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The stock-gap offer over a home, with the gaps the reconciliation records.
class OffreEcartsStock : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
    // The memory of an offer already made outlives a fixture, so it is cleared here and again
    // before each pass of the theme loop.
    DashboardEntryHook::oublierOffreEcarts();
    DashboardEntryHook::setEtapes(
        {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, {}});
    Pages::enregistrer(QStringLiteral("StockEcartsScreen"),
                       [](const QVariantMap&) { return new StockEcartsScreen; });
    Executor& db = *attendre(DatabaseService::instance().database());
    // Ananas has 12 locally against 10.5 on the server, Banane 3 against 3.4: one gap goes each
    // way, and both must count, giving 2.
    db.execute(
        QStringLiteral("INSERT INTO stock_ecarts (idm, id_suc, barcode, produit, local, serveur) VALUES "
                       "('M1', 'S1', 'A', 'Ananas', 12, 10.5), ('M1', 'S1', 'B', 'Banane', 3, 3.4)"));
  }
  void TearDown() override {
    DashboardEntryHook::setEtapes({});
    Pages::retirer(QStringLiteral("StockEcartsScreen"));
    StockReconciliationService::reinitialiser();
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  // A closed dialog can remain a top-level widget until it is deleted, so only a visible one
  // counts; otherwise the dark pass could find the light pass's dialog.
  static QDialog* offre() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("DialogueEcartsStock") && w->isVisible())
        return qobject_cast<QDialog*>(w);
    return nullptr;
  }
  static void capturer(QWidget* fenetre, QDialog* d) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    epuiserEvenements();
    QPixmap image = fenetre->grab();
    QPainter p(&image);
    const QPixmap pd = d->grab();
    // The window's grab leaves out the dialog, a window of its own, so it is painted in the
    // centre: 400 by 200 over 900 by 640 lands at (250, 220).
    p.drawPixmap((image.width() - pd.width()) / 2, (image.height() - pd.height()) / 2, pd);
    image.save(QDir(dossier).filePath(
        QStringLiteral("stock_ecarts_offre_") +
        (theme::estSombre() ? QStringLiteral("sombre") : QStringLiteral("clair")) + QStringLiteral(".png")));
  }
};

TEST_F(OffreEcartsStock, JamaisPourUnUtilisateur) {
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  auto ecran = std::make_unique<QWidget>();
  ecran->show();
  attendre(DashboardEntryHook::_proposerEcartsStock(ecran.get()));
  epuiserEvenements();
  EXPECT_EQ(offre(), nullptr);
}

TEST_F(OffreEcartsStock, VoirLesEcartsOuvreLaListe) {
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    DashboardEntryHook::oublierOffreEcarts();
    Navigateur nav;
    nav.resize(900, 640);
    nav.show();
    auto* accueil = new QWidget;
    nav.push(accueil);
    // Kept and not awaited yet: the task lasts until the dialog is answered, so waiting here would
    // block before the click.
    auto t = DashboardEntryHook::_proposerEcartsStock(accueil);
    QDialog* d = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (d = offre()) != nullptr; }));
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("texte"))
                    ->text()
                    .contains(QStringLiteral("recalculé. 2 produit(s)")));
    EXPECT_EQ(StockReconciliationService::ecarts(), 2);
    capturer(&nav, d);
    d->findChild<QPushButton*>(QStringLiteral("bouton1"))->click();  // "Voir les écarts"
    attendre(std::move(t));
    auto* liste = qobject_cast<StockEcartsScreen*>(nav.courant());
    ASSERT_NE(liste, nullptr);
    // The page appears before its rows are loaded, so they are counted only once loading has
    // ended.
    ASSERT_TRUE(attendreQue([&] { return !liste->chargement(); }));
    EXPECT_EQ(liste->lignes().size(), 2);
  }
}

}  // namespace
