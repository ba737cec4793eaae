/*
 * Runs the initial and the manual import from launch to clean-up against the test server, then the
 * badge, banner, offer sheet and period picker around them. The fixture appends every progress
 * value the engine publishes to a list, and tests compare that list with the stored marks, the
 * database rows and the requests the server received. Delays are checked by advancing simulated
 * time. The engine, preferences, import limits and navigator root outlive a single test, so the
 * tear-down must wait for the import to end before putting them back.
 */
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "core/proprietaires.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "support/fixtures.h"
#include "sync/dashboard_import_service.h"
#include "sync/feuille_import_initial.h"
#include "sync/import_badge.h"
#include "sync/import_progress_banner.h"
#include "sync/import_surcouche.h"
#include "sync/periode_dialogs.h"
#include "sync_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The row belongs to firm M1 and branch S1, the pair that the stored mark and the row count below
// look for.
QJsonObject produitDeclencheur(const QString& barcode) {
  return {{"barcode", barcode}, {"produit", "Produit " + barcode},
          {"qte", 4},           {"pv", 100},
          {"pa", 60},           {"nature", "Produit"},
          {"idm", "M1"},        {"id_suc", "S1"}};
}

// Returns before any real waiting unless MERUVA_CAPTURES names a folder, so an ordinary run pays
// nothing. The name "badge" in the dark theme gives import_badge_sombre.png.
void capturerDeclencheur(QWidget* fenetre, QDialog* feuille, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  laisserPasserTempsReel(30);  // an image for review: fades and slides end, which no event marks
  epuiserEvenements();
  QPixmap image = fenetre->grab();
  // A dialog is a window of its own and is absent from the grab of its parent, so it is painted
  // over a dimmed copy.
  if (feuille) {
    QPainter g(&image);
    g.fillRect(image.rect(), QColor(0, 0, 0, 80));
    // The sheet's position is in screen coordinates and the image starts at the window's corner: a
    // sheet at (400, 300) over a window at (100, 50) is drawn at (300, 250).
    g.drawPixmap(feuille->geometry().topLeft() - fenetre->mapToGlobal(QPoint(0, 0)), feuille->grab());
  }
  image.save(dossier + QStringLiteral("/import_") + nom +
             (theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair")) +
             QStringLiteral(".png"));
}

class DeclencheursImport : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // A failed ASSERT in the base set-up only leaves that function, so without this test the rest
    // would run on a half-built fixture.
    if (HasFatalFailure()) return;
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("internet_only"), QStringLiteral("non"));
    p.setString(QStringLiteral("nomsuccursale"), QStringLiteral("Dépôt « Nord »"));
    // These limits are static and twenty times the usual ones, so a slow machine does not turn a
    // good step into a timeout. The tear-down restores them.
    DashboardImportService::setLimites(DashboardImportService::kLimiteEtapeMs * 20,
                                       DashboardImportService::kDelaiRequeteMs * 20);
    surcoucheImport::raccorder();
    progressions.clear();
    // The handler reads the value back from the engine. Using contexte as receiver ends the
    // connection with the fixture, so a later test cannot write into a destroyed list.
    QObject::connect(&moteur(), &AutoSyncService::importProgressChange, &contexte,
                     [this] { progressions << moteur().importProgress(); });
  }
  void TearDown() override {
    // Comes first because a running import would still publish progress and use the limits reset
    // below. EXPECT rather than ASSERT lets the clean-up go on after a timeout.
    EXPECT_TRUE(attendreQue([] { return !moteur().importEnCours(); }, 60000));
    moteur().masquerBadgeImport();
    moteur()._retirerBandeauImport();
    moteur().setImportProgress(std::nullopt);
    // Repeated here because a failed ASSERT leaves a test before its own reset, while its
    // navigator is a local that is already destroyed.
    Navigateur::setRacine(nullptr);
    DashboardImportService::setLimites(DashboardImportService::kLimiteEtapeMs,
                                       DashboardImportService::kDelaiRequeteMs);
    SyncTest::TearDown();
  }
  QStringList messages() const {
    QStringList m;
    // A cleared progress is kept as "∅", so the list has one entry per notification and positions
    // match those in progressions.
    for (const auto& p : progressions) m << (p ? p->message : QStringLiteral("∅"));
    return m;
  }
  // The key joins firm and branch with a bar, so each branch is marked on its own.
  bool marque(const char* cle = "import_suc_M1|S1") {
    return PreferencesStore::instance().valeur(QString::fromUtf8(cle)).toBool();
  }

  QObject contexte;
  // Values in the order published; an empty entry means that the progress was cleared.
  QList<std::optional<ImportProgress>> progressions;
};

TEST_F(DeclencheursImport, ImportInitialCompletMarqueEtNettoie) {
  simulerTemps();
  import_essai::deposer(serveurEssai(), QStringLiteral("produits"), {produitDeclencheur("111")});
  CaptureJournal journal;
  // A QCoro task runs at once up to its first suspension, so the engine is already busy when this
  // returns. The task is kept to be awaited after the two competing calls.
  QCoro::Task<bool> premier = moteur().lancerImportInitial();
  // Taken at once: a second run asked for during the probe is refused, the manual one ignored.
  EXPECT_TRUE(moteur().importEnCours());
  EXPECT_FALSE(attendre(moteur().lancerImportInitial()));
  EXPECT_TRUE(journal.contient(QStringLiteral("[AutoSync/import] déjà en cours → ignore")));
  attendre(moteur().importerManuel(QDateTime::currentDateTime(), QDateTime::currentDateTime()));
  EXPECT_TRUE(attendre(std::move(premier)));

  // Fatal, because the indexed reads below need these entries.
  ASSERT_GE(progressions.size(), 3);
  EXPECT_EQ(progressions.first()->message, QStringLiteral("Préparation…"));
  EXPECT_EQ(progressions.first()->total, 0);
  EXPECT_EQ(progressions[1]->fait, 1);
  EXPECT_EQ(progressions[1]->message, QStringLiteral("Catégories"));
  const int etapes = progressions[1]->total;
  // One entry for the preparation, one per step and one for the end: 5 steps would give 7 entries,
  // with step 5 at index 5.
  EXPECT_EQ(progressions.size(), etapes + 2);
  EXPECT_EQ(progressions[etapes]->fait, etapes);
  const ImportProgress fin = *progressions.last();
  EXPECT_TRUE(fin.termine);
  // The closing value does not carry the step count on: fait drops back to 1 and termine marks the
  // end.
  EXPECT_EQ(fin.fait, 1);
  EXPECT_EQ(fin.message, QStringLiteral("Toutes vos données sont bien là."));
  EXPECT_TRUE(marque());
  // Besides the mark of the branch, a second preference records the firm's identifier.
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("import_initial_fait")), QStringLiteral("M1"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM produits WHERE idm = 'M1' AND id_suc = 'S1'")), 1);
  EXPECT_TRUE(journal.contient(QStringLiteral("LANCEMENT EXPLICITE de l'import initial idm=M1 idsuc=S1")));
  EXPECT_TRUE(journal.contient(QStringLiteral("import initial OK en ")));
  EXPECT_FALSE(moteur().importEnCours());
  EXPECT_TRUE(moteur().bandeauImport());
  // The clean-up, 6 s later.
  avancerMs(5999);
  EXPECT_TRUE(moteur().importProgress().has_value());
  EXPECT_TRUE(moteur().bandeauImport());
  // 5999 + 1 ms: checking both sides of the limit catches a clean-up that comes too early as well
  // as one that comes too late.
  avancerMs(1);
  EXPECT_FALSE(moteur().importProgress().has_value());
  EXPECT_FALSE(moteur().bandeauImport());
  EXPECT_FALSE(moteur().badgeImport());
}

TEST_F(DeclencheursImport, ImportInitialPartielNeMarquePas) {
  simulerTemps();
  // A single failed answer is enough to make the whole import partial, and a partial import must
  // leave the branch unmarked so that it can be offered again.
  serveurEssai().setComportement(DashboardImportService::kEndpoint, {.statut = 500, .fois = 1});
  CaptureJournal journal;
  EXPECT_FALSE(attendre(moteur().lancerImportInitial()));
  EXPECT_EQ(messages().last(), QStringLiteral("Import incomplet — relancez depuis le badge."));
  EXPECT_FALSE(marque());
  EXPECT_TRUE(journal.contient(QStringLiteral("import initial PARTIEL en ")));
  // Still no row of the branch: the badge comes back with the clean-up, 6 s later.
  avancerMs(5999);
  EXPECT_TRUE(moteur().bandeauImport());
  EXPECT_FALSE(moteur().badgeImport());
  avancerMs(1);
  EXPECT_FALSE(moteur().bandeauImport());
  // Awaited, unlike the banner, because the badge returns through an evaluation that has to look
  // at the database first.
  EXPECT_TRUE(attendreQue([] { return moteur().badgeImport(); }));
}

TEST_F(DeclencheursImport, ServeurInjoignablePuisReevaluation) {
  simulerTemps();
  // A server that answers 503 to the ping counts as unreachable. The evaluation does not depend on
  // that probe, since the badge is still offered just below.
  serveurEssai().setComportement(kCheminPingEssai, {.statut = 503});
  attendre(moteur().evaluerImportInitial());
  ASSERT_TRUE(moteur().badgeImport());
  EXPECT_FALSE(attendre(moteur().lancerImportInitial()));
  // Comparing the whole list also proves that "Préparation…" is not published before the probe
  // succeeds.
  EXPECT_EQ(messages(), QStringList{QStringLiteral("Serveur injoignable — vérifiez la connexion.")});
  EXPECT_TRUE(progressions.last()->termine);
  EXPECT_FALSE(moteur().importEnCours());
  EXPECT_FALSE(moteur().badgeImport());
  EXPECT_TRUE(moteur().bandeauImport());
  // The probe comes before the import proper: when it fails, no import request leaves the device.
  EXPECT_TRUE(serveurEssai().requetesRecues(DashboardImportService::kEndpoint).isEmpty());
  // Five seconds later: nothing shown, and the badge offered again.
  avancerMs(4999);
  EXPECT_TRUE(moteur().bandeauImport());
  avancerMs(1);
  EXPECT_TRUE(attendreQue([] { return moteur().badgeImport(); }));
  EXPECT_FALSE(moteur().importProgress().has_value());
  EXPECT_FALSE(moteur().bandeauImport());
}

TEST_F(DeclencheursImport, ImportManuelDeLaPeriode) {
  simulerTemps();
  import_essai::deposer(serveurEssai(), QStringLiteral("produits"), {produitDeclencheur("111")});
  // The statistics screen's entry.
  moteur().crochets().importerManuel(QDate(2024, 3, 1), QDate(2024, 2, 10));
  EXPECT_TRUE(moteur().importEnCours());
  // The hook gives nothing to await, so the end is seen by polling the engine's flag.
  ASSERT_TRUE(attendreQue([] { return !moteur().importEnCours(); }, 60000));
  EXPECT_EQ(messages().first(), QStringLiteral("Préparation…"));
  EXPECT_EQ(messages().last(), QStringLiteral("Import terminé."));
  // No mark, and the dates as chosen, not reordered.
  EXPECT_FALSE(marque());
  bool periode = false;
  // One request carrying both dates is enough, because the results are joined with |=.
  for (const RequeteHttp& r : serveurEssai().requetesRecues(DashboardImportService::kEndpoint))
    periode |= r.valeur(QStringLiteral("start_date")) == QStringLiteral("2024-03-01") &&
               r.valeur(QStringLiteral("end_date")) == QStringLiteral("2024-02-10");
  EXPECT_TRUE(periode);

  // Emptied so that the last message can only come from the second run.
  progressions.clear();
  serveurEssai().setComportement(DashboardImportService::kEndpoint, {.statut = 500, .fois = 1});
  attendre(
      moteur().importerManuel(QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 2), QTime())));
  EXPECT_EQ(messages().last(), QStringLiteral("Import partiel — reprise auto."));
  // The manual import keeps its banner for the same 6 s as the initial one.
  avancerMs(5999);
  EXPECT_TRUE(moteur().bandeauImport());
  avancerMs(1);
  EXPECT_FALSE(moteur().bandeauImport());
}

TEST_F(DeclencheursImport, BadgeEtBandeauSurLaSurcouche) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // The second pass, in the dark theme, must also start without a badge.
    moteur().masquerBadgeImport();
    // Before any window: kept, not shown; the next evaluation places it.
    Navigateur::setRacine(nullptr);
    attendre(moteur().evaluerImportInitial());
    EXPECT_TRUE(moteur().badgeImport());
    EXPECT_EQ(surcoucheImport::badge(), nullptr);

    Navigateur nav;
    nav.resize(900, 600);
    Navigateur::setRacine(&nav);
    nav.push(new QLabel(QStringLiteral("Accueil")));
    nav.show();
    attendre(moteur().evaluerImportInitial());
    // The pointer turns null if the overlay deletes the widget, which lets the end of the loop
    // accept a badge that is either deleted or hidden.
    QPointer<ImportBadge> badge = surcoucheImport::badge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->parentWidget(), nav.window());
    // That is (848, 464): the default place is counted from the right and bottom edges.
    EXPECT_EQ(badge->pos(), QPoint(900 - 52, 600 - 40 - 96));
    EXPECT_EQ(badge->toolTip(), QStringLiteral("Importation initiale à faire"));
    EXPECT_TRUE(badge->pulse());
    nav.push(new QLabel(QStringLiteral("Autre page")));
    epuiserEvenements();
    EXPECT_TRUE(badge->isVisible());
    // childAt returns the topmost child at a point, so this proves that the badge lies above the
    // page just pushed, not merely that it is visible.
    EXPECT_EQ(nav.window()->childAt(badge->geometry().center()), badge.data());
    capturerDeclencheur(&nav, nullptr, QStringLiteral("badge"));

    // The offer: "Plus tard" starts nothing and the badge stays.
    badge->click();
    QDialog* feuille = nullptr;
    // The sheet may open after the click has returned; the assignment inside the condition keeps
    // the pointer once it is found.
    ASSERT_TRUE(attendreQue(
        [&] { return (feuille = nav.findChild<QDialog*>(QStringLiteral("FeuilleImportInitial"))); }));
    // The branch name has guillemets of its own; they stay as they are inside the pair added by
    // the sentence.
    EXPECT_EQ(feuille->findChild<QLabel*>(QStringLiteral("texteSuccursale"))->text(),
              QStringLiteral(
                  "Cet appareil ne contient encore aucune donnée pour la succursale « Dépôt « Nord » »."));
    capturerDeclencheur(&nav, feuille, QStringLiteral("offre"));
    feuille->findChild<QPushButton*>(QStringLiteral("plusTard"))->click();
    epuiserEvenements();
    EXPECT_FALSE(moteur().importEnCours());
    EXPECT_TRUE(moteur().badgeImport());

    // The banner, running and finished.
    moteur()._montrerBandeauImport();
    moteur().setImportProgress(ImportProgress{3, 23, QStringLiteral("Produits"), false});
    ASSERT_NE(surcoucheImport::bandeau(), nullptr);
    EXPECT_TRUE(surcoucheImport::bandeau()->isVisible());
    capturerDeclencheur(&nav, nullptr, QStringLiteral("bandeau_en_cours"));
    moteur().setImportProgress(
        ImportProgress{1, 1, QStringLiteral("Toutes vos données sont bien là."), true});
    capturerDeclencheur(&nav, nullptr, QStringLiteral("bandeau_fini"));
    moteur()._retirerBandeauImport();
    moteur().setImportProgress(std::nullopt);
    epuiserEvenements();
    EXPECT_EQ(surcoucheImport::bandeau(), nullptr);

    // Sign-out hides it.
    moteur().masquerBadgeImport();
    epuiserEvenements();
    EXPECT_EQ(surcoucheImport::badge(), nullptr);
    EXPECT_TRUE(badge.isNull() || !badge->isVisible());
    // Must precede the end of the pass, where nav is destroyed.
    Navigateur::setRacine(nullptr);
  }
  theme::appliquer(false);
}

TEST_F(DeclencheursImport, SansSuccursaleLaCleFinitParLaBarre) {
  auto& p = PreferencesStore::instance();
  // Without a branch the evaluation looks at the whole firm, so the S9 client below is enough to
  // keep the badge away.
  p.remove(QStringLiteral("idsuc"));
  inserer(QStringLiteral("clients"),
          {{QStringLiteral("idm"), QStringLiteral("M1")}, {QStringLiteral("id_suc"), QStringLiteral("S9")}});
  // Any row of the firm counts when the branch is empty.
  attendre(moteur().evaluerImportInitial());
  EXPECT_FALSE(moteur().badgeImport());
  {
    const proprietaires::PorteeEssai essai;
    base().execute(QStringLiteral("DELETE FROM clients"));
  }
  attendre(moteur().evaluerImportInitial());
  EXPECT_TRUE(moteur().badgeImport());
  // With no branch the key is still built the same way and simply ends with the bar.
  p.setBool(QStringLiteral("import_suc_M1|"), true);
  attendre(moteur().evaluerImportInitial());
  EXPECT_FALSE(moteur().badgeImport());
}

// A closed picker can still exist under the same object name, so only a visible one is taken.
// Returns null when the wait runs out, hence the ASSERT after each call.
QDialog* selecteurVisible(QWidget* dans) {
  QDialog* d = nullptr;
  attendreQue([&] {
    for (QDialog* c : dans->findChildren<QDialog*>(QStringLiteral("selecteurDate")))
      if (c->isVisible()) d = c;
    return d != nullptr;
  });
  return d;
}

TEST_F(DeclencheursImport, PeriodeDuSelecteurTelleQueChoisie) {
  // The default period is the whole current month, so 12 March 2024 gives 1 to 31 March. The clock
  // is shared and must be reset at the end.
  horloge::fixer(QDateTime(QDate(2024, 3, 12), QTime(9, 0)));
  ImportDateRangePicker picker;
  picker.show();
  EXPECT_EQ(picker.debut(), QDate(2024, 3, 1));
  EXPECT_EQ(picker.fin(), QDate(2024, 3, 31));
  // A start after the end leaves the end where it was.
  picker.findChild<QPushButton*>(QStringLiteral("dateDebut"))->click();
  QDialog* d = selecteurVisible(&picker);
  ASSERT_NE(d, nullptr);
  d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"))->setSelectedDate(QDate(2024, 5, 2));
  d->findChild<QPushButton*>(QStringLiteral("okDate"))->click();
  ASSERT_TRUE(attendreQue([&] { return picker.debut() == QDate(2024, 5, 2); }));
  EXPECT_EQ(picker.fin(), QDate(2024, 3, 31));
  // The end picker then opens on the start, its first allowed day.
  picker.findChild<QPushButton*>(QStringLiteral("dateFin"))->click();
  epuiserEvenements();
  d = selecteurVisible(&picker);
  ASSERT_NE(d, nullptr);
  auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
  // The stored end, 31 March, lies before the minimum of 2 May, so the calendar starts on the
  // minimum instead.
  EXPECT_EQ(cal->selectedDate(), QDate(2024, 5, 2));
  EXPECT_EQ(cal->minimumDate(), QDate(2024, 5, 2));
  // Cancelling keeps the old end, so the reply below holds a period whose start follows its end,
  // each date at midnight.
  d->findChild<QPushButton*>(QStringLiteral("annulerDate"))->click();
  epuiserEvenements();
  EXPECT_EQ(picker.fin(), QDate(2024, 3, 31));
  EXPECT_EQ(picker.reponse().value(QStringLiteral("start")).toDateTime(),
            QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
  EXPECT_EQ(picker.reponse().value(QStringLiteral("end")).toDateTime(),
            QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
  horloge::reinitialiser();
}

TEST_F(DeclencheursImport, BadgeResteDansLaFenetre) {
  // With no drag, 1024 - 52 = 972 and 600 - 136 = 464. A drag is held between 4 and the size minus
  // 44, hence 980 and 556. In a 30 by 30 window that upper bound is -14, below the lower one, and
  // 4 wins.
  const struct {
    std::optional<QPoint> glisse;
    QSize fenetre;
    QPoint attendu;
  } cas[] = {
      {std::nullopt, {1024, 600}, {972, 464}},
      {QPoint(-50, -50), {1024, 600}, {4, 4}},
      {QPoint(5000, 5000), {1024, 600}, {980, 556}},
      {std::nullopt, {30, 30}, {4, 4}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(ImportBadge::position(c.glisse, c.fenetre), c.attendu) << c.fenetre.width();
  EXPECT_EQ(FeuilleImportInitial::texteSuccursale({}),
            QStringLiteral("Cet appareil ne contient encore aucune donnée pour cette succursale."));
}

}  // namespace
