#include <qcoro/qcorosignal.h>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QPointer>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "sync/auto_sync_service.h"
#include "sync/dashboard_import_fin_etape.h"
#include "sync/dashboard_import_service.h"
#include "sync/import_periode.h"
#include "sync/import_progress_banner.h"
#include "sync/import_progress_dialog.h"
#include "sync_fixture.h"
#include "ui/theme.h"

namespace {

// What the fake steps share with the test.
struct EtatEtapes {
  // Each failing run uses one up: 1 fails the first pass and lets the retry succeed, 2 fails the
  // retry as well.
  int echecsRestants = 0;  // of the step that fails
  int recalages = 0;
  bool libere = true;  // a held step waits until set and the gate opens
  std::unique_ptr<DashboardImportFinEtape> porte = std::make_unique<DashboardImportFinEtape>();
  // The flag is set before the signal because a signal is not remembered: a step that starts later
  // has to find the gate already open, or it would wait for an emission that has passed.
  void ouvrir() {
    libere = true;
    Q_EMIT porte->fini();
  }
  ImportProgressDialog* dialogue = nullptr;
  bool annulerPendant = false;
};

// The state is taken by value so that the coroutine's frame shares ownership of it: a step still
// held at the gate keeps the gate alive even once the dialog is gone. The codes: 0 does nothing, 1
// may fail, 2 counts a rebuild, 3 waits, 4 waits and may then cancel.
QCoro::Task<> etapeEssai(std::shared_ptr<EtatEtapes> e, int quoi) {
  if (quoi == 1 && e->echecsRestants > 0) {
    --e->echecsRestants;
    throw ErreurMeruva(
        QStringLiteral("refus du serveur pour cette étape, un texte assez long pour tenir sur deux "
                       "lignes et même davantage si possible"));
  }
  if (quoi == 2) ++e->recalages;
  if ((quoi == 3 || quoi == 4) && !e->libere) co_await qCoro(e->porte.get(), &DashboardImportFinEtape::fini);
  // The step cancels the run and still returns normally, so its own result stays a success while
  // the following steps are given up.
  if (quoi == 4 && e->annulerPendant && e->dialogue) e->dialogue->annuler();
  co_return;
}

// 23 steps: the fifth may fail, the seventh may be held or cancel the run, the last counts rebuilds.
QList<ImportStep> etapesEssai(const std::shared_ptr<EtatEtapes>& e) {
  QList<ImportStep> l;
  for (int i = 1; i <= 23; ++i) {
    // Steps are numbered from 1 here, results and widget names from 0: the fifth step is
    // resultats()[4] and import_reessayer_4.
    const int quoi = i == 5 ? 1 : i == 23 ? 2 : i == 7 ? 4 : 0;
    l.append({i == 23 ? QStringLiteral("Recalage du stock") : QStringLiteral("Étape %1").arg(i),
              [e, quoi] { return etapeEssai(e, quoi); }});
  }
  return l;
}

void capturer(QWidget* w, const QString& nom) { capturerDeuxThemes(w, QStringLiteral("sync_") + nom, 50); }

class ImportProgression : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // A fatal failure in the base SetUp leaves that function alone, so it has to be tested here
    // before going on.
    if (HasFatalFailure()) return;
    PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
    // These limits are static and outlive the test, so TearDown puts the plain constants back.
    DashboardImportService::setLimites(DashboardImportService::kLimiteEtapeMs * 20,
                                       DashboardImportService::kDelaiRequeteMs * 20);
    etat = std::make_shared<EtatEtapes>();
  }
  void TearDown() override {
    AutoSyncService::instance().setImportProgress(std::nullopt);
    importPeriode::setEntree({});
    DashboardImportService::setLimites(DashboardImportService::kLimiteEtapeMs,
                                       DashboardImportService::kDelaiRequeteMs);
    SyncTest::TearDown();
  }
  // Set the flags of `etat` before calling this. The state learns the dialog's address before
  // show(), so a step that runs early already finds it; the dialog receives the import lock with
  // its steps.
  std::unique_ptr<ImportProgressDialog> dialogue() {
    auto d = std::make_unique<ImportProgressDialog>(etapesEssai(etat), DashboardImportService::creer(),
                                                    VerrouImport::prendre());
    etat->dialogue = d.get();
    d->show();
    return d;
  }
  static QPushButton* bouton(QWidget* w, const QString& nom) { return w->findChild<QPushButton*>(nom); }
  std::shared_ptr<EtatEtapes> etat;
};

TEST_F(ImportProgression, CinquiemeEtapeEnEchecPuisRelancee) {
  etat->echecsRestants = 1;
  auto d = dialogue();
  ASSERT_TRUE(attendreQue([&] { return d->termine(); }));
  EXPECT_EQ(d->titre(), "Import terminé");
  EXPECT_TRUE(d->aErreur());
  ASSERT_EQ(d->resultats().size(), 23);
  EXPECT_FALSE(d->resultats()[4].ok);
  EXPECT_TRUE(d->resultats()[4].error.startsWith("refus du serveur"));
  EXPECT_EQ(d->findChild<QLabel*>("import_compteur")->text(), "23 / 23 étapes");
  auto* note = d->findChild<QLabel*>("import_note");
  EXPECT_TRUE(note->isVisible());
  // Line breaks are turned into spaces so that the comparison does not depend on where the note is
  // wrapped.
  EXPECT_EQ(note->text().replace(QLatin1Char('\n'), QLatin1Char(' ')),
            "Certaines étapes ont échoué. Utilisez « Réessayer » sur chacune, ou vérifiez votre "
            "connexion.");
  EXPECT_EQ(bouton(d.get(), "import_bouton")->text(), "Fermer");
  ASSERT_TRUE(bouton(d.get(), "import_reessayer_4"));
  EXPECT_EQ(bouton(d.get(), "import_reessayer_5"), nullptr);
  EXPECT_EQ(etat->recalages, 1);
  capturer(d.get(), "import_dialogue_erreur");

  bouton(d.get(), "import_reessayer_4")->click();
  ASSERT_TRUE(attendreQue([&] { return !d->enRelance(); }));
  EXPECT_TRUE(d->resultats()[4].ok);
  EXPECT_EQ(etat->recalages, 2);  // the stock rebuilt again after the retried step
  EXPECT_FALSE(d->aErreur());
  EXPECT_FALSE(note->isVisible());
  capturer(d.get(), "import_dialogue_termine");
}

TEST_F(ImportProgression, RelancerLaDerniereEtapeNeLaRejouePasDeuxFois) {
  auto d = dialogue();
  ASSERT_TRUE(attendreQue([&] { return d->termine(); }));
  // The run counted one rebuild and this retry counts the second. A rebuild added after the retry,
  // as happens for the fifth step, would give 3.
  attendre(d->_relancerEtape(22));
  EXPECT_EQ(etat->recalages, 2);
}

TEST_F(ImportProgression, PendantUneRelanceToutEstDesactive) {
  // One failure is for the run, the other for the first retry.
  etat->echecsRestants = 2;
  auto d = dialogue();
  ASSERT_TRUE(attendreQue([&] { return d->termine(); }));
  // The retry of the fifth step fails again: its line stays red with the new text, no rebuild.
  bouton(d.get(), "import_reessayer_4")->click();
  ASSERT_TRUE(attendreQue([&] { return !d->enRelance(); }));
  EXPECT_FALSE(d->resultats()[4].ok);
  EXPECT_EQ(etat->recalages, 1);

  // A held retry: every link and "Fermer" are disabled, the line turns.
  etat->libere = false;
  // A QCoro task runs at once up to its first suspension, so the step is already waiting at the
  // gate when this returns and the checks below need no wait.
  auto tache = d->_relancerEtape(6);  // an ok step, held on its way
  Q_UNUSED(tache);
  EXPECT_TRUE(d->enRelance().has_value());
  EXPECT_FALSE(bouton(d.get(), "import_bouton")->isEnabled());
  EXPECT_FALSE(bouton(d.get(), "import_reessayer_4")->isEnabled());
  EXPECT_TRUE(d->findChild<QWidget*>("import_ligne_6")->findChild<RoueImport*>());
  etat->ouvrir();
  ASSERT_TRUE(attendreQue([&] { return !d->enRelance(); }));
  EXPECT_TRUE(bouton(d.get(), "import_bouton")->isEnabled());
}

TEST_F(ImportProgression, AnnulationListeLesEtapesRestantes) {
  etat->annulerPendant = true;  // the seventh step ends as the user cancels
  auto d = dialogue();
  // The dialog closes by itself after a cancelled run, so either sign of the end is accepted.
  ASSERT_TRUE(attendreQue([&] { return d->termine() || !d->isVisible(); }));
  EXPECT_EQ(d->titre(), "Import annulé");
  ASSERT_EQ(d->resultats().size(), 23);
  EXPECT_TRUE(d->resultats()[6].ok);
  // Indexes 7 and 22 are the two ends of the sixteen steps that did not run; they are still
  // listed, which keeps the total at 23.
  EXPECT_EQ(d->resultats()[7].error, "Annulé");
  EXPECT_EQ(d->resultats()[22].error, "Annulé");
  EXPECT_EQ(etat->recalages, 0);
  ASSERT_TRUE(attendreQue([&] { return !d->isVisible(); }));
}

TEST_F(ImportProgression, AnnulerFermeEtArreteLaSuite) {
  etat->libere = false;
  QList<ImportStep> etapes = etapesEssai(etat);
  etapes[1].run = [e = etat] { return etapeEssai(e, 3); };
  auto d = std::make_unique<ImportProgressDialog>(etapes, DashboardImportService::creer(),
                                                  VerrouImport::prendre());
  etat->dialogue = d.get();
  d->show();
  // One result means that the first step is done and the second is held at the gate.
  ASSERT_TRUE(attendreQue([&] { return d->resultats().size() == 1; }));
  EXPECT_EQ(d->titre(), "Import en cours...");
  EXPECT_EQ(d->findChild<QLabel*>("import_en_cours")->text(), "En cours : Étape 2");
  capturer(d.get(), "import_dialogue_en_cours");
  bouton(d.get(), "import_bouton")->click();
  EXPECT_EQ(d->titre(), "Annulation…");
  ASSERT_TRUE(attendreQue([&] { return !d->isVisible(); }));
  // The held step resumes only now, after the dialog has closed, so its late end must add no
  // result.
  etat->ouvrir();
  laisserPasserTempsReel(100);          // a step, were one to start, would be reported meanwhile
  EXPECT_EQ(d->resultats().size(), 1);  // the step under way is dropped, none starts
  EXPECT_EQ(etat->recalages, 0);
}

TEST_F(ImportProgression, DureesDuChronometre) {
  // The cases sit on the changes of format. 3729 is 3600 + 2 × 60 + 9; from one day on the seconds
  // are dropped, so 90061 gives 1j 1h 1min. A month counts 30 days (2592000 s) and a year twelve
  // of those (31104000 s).
  const struct {
    qint64 s;
    const char* texte;
  } cas[] = {{0, "0s"},
             {59, "59s"},
             {60, "1min 00s"},
             {185, "3min 05s"},
             {3600, "1h 00min 00s"},
             {3729, "1h 02min 09s"},
             {90061, "1j 1h 1min"},
             {2592000, "1 mois 0j"},
             {2592000 * 2 + 86400 * 5, "2 mois 5j"},
             {31104000, "1 an 0 mois"},
             {31104000 + 2592000 * 3, "1 an 3 mois"},
             {62208000, "2 ans 0 mois"}};
  for (const auto& c : cas)
    EXPECT_EQ(ImportProgressBanner::_formatChrono(c.s), QString::fromUtf8(c.texte)) << c.s;
}

TEST_F(ImportProgression, BanniereSuitLaProgressionEtSeDeplace) {
  simulerTemps();
  horloge::fixer(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
  QWidget fenetre;
  fenetre.resize(800, 500);
  fenetre.show();
  // Declared after its parent window, so it is destroyed first and the window does not try to
  // delete an object on the stack.
  ImportProgressBanner banniere(&fenetre);
  EXPECT_FALSE(banniere.isVisible());
  AutoSyncService::instance().setImportProgress(ImportProgress{0, 0, QStringLiteral("Préparation…"), false});
  EXPECT_TRUE(banniere.isVisible());
  EXPECT_EQ(banniere.texte(), "Import 0/0 · 0s · Préparation…");
  AutoSyncService::instance().setImportProgress(ImportProgress{7, 23, QStringLiteral("Clients"), false});
  avancerMs(124000);
  EXPECT_EQ(banniere.ecoule(), 124);
  avancerMs(1000);
  EXPECT_EQ(banniere.ecoule(), 125);
  EXPECT_EQ(banniere.texte(), "Import 7/23 · 2min 05s · Clients");
  // This comes to (285, 456): centred for a width of 230, and 14 above the bottom edge for a
  // height of 30.
  EXPECT_EQ(banniere.pos(), QPoint((800 - 230) / 2, 500 - 30 - 14));
  capturer(&fenetre, "import_banniere");
  AutoSyncService::instance().setImportProgress(ImportProgress{7, 23, QString(), false});
  EXPECT_EQ(banniere.texte(), "Import 7/23 · 2min 05s");

  // Dragged beyond the right edge, it stops 4 from it; upward, below the top.
  banniere.glisser(QPoint(2000, -2000));
  EXPECT_EQ(banniere.pos(), QPoint(800 - 234, 4));
  // The window is now narrower than the banner: the right limit would be 200 - 234 = -34, and the
  // left margin of 4 wins.
  fenetre.resize(200, 300);
  epuiserEvenements();
  EXPECT_EQ(banniere.pos().x(), 4);

  AutoSyncService::instance().setImportProgress(
      ImportProgress{1, 1, QStringLiteral("Toutes vos données sont bien là."), true});
  avancerMs(10000);  // the chrono stops with the import
  EXPECT_EQ(banniere.texte(), "Données à jour · 2min 05s");
  fenetre.resize(800, 500);
  capturer(&fenetre, "import_banniere_fini");
  AutoSyncService::instance().setImportProgress(std::nullopt);
  EXPECT_FALSE(banniere.isVisible());
  EXPECT_EQ(banniere.ecoule(), 0);
}

TEST_F(ImportProgression, ImportDesSeptJoursDepuisLesReglages) {
  horloge::fixer(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
  // Has to come before the launch below; TearDown clears the entry of importPeriode again.
  ImportProgressDialog::raccorder();
  QWidget contexte;
  contexte.show();
  const QDateTime maintenant = horloge::maintenant();
  ASSERT_TRUE(
      importPeriode::lancer(&contexte, maintenant.addSecs(-604800), maintenant, QStringLiteral("BOUTIQUE")));
  // The launch does not hand back the dialog, so it is looked for among the visible top-level
  // windows.
  ImportProgressDialog* d = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<ImportProgressDialog*>(w); c && c->isVisible()) d = c;
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isModal());
  // Turns null when the dialog is deleted, which guards the wait below and later shows that
  // closing destroyed it.
  QPointer<ImportProgressDialog> garde(d);
  ASSERT_TRUE(attendreQue([&] { return garde && garde->termine(); }, 30000));
  EXPECT_EQ(d->resultats().size(), 30);
  EXPECT_FALSE(d->aErreur()) << d->resultats()[0].error.toStdString();
  // A second import is refused while the dialog keeps the lock.
  CaptureJournal journal;
  ImportProgressDialog::importAll(&contexte, maintenant, maintenant, QString());
  EXPECT_TRUE(journal.contient("[AutoSync/import] déjà en cours → ignore"));
  for (const RequeteHttp& r : serveurEssai().requetesRecues(DashboardImportService::kEndpoint)) {
    if (r.valeur("action") == "get_depenses") {
      EXPECT_EQ(r.valeur("start_date"), "2024-03-08");
    }
  }
  bouton(d, "import_bouton")->click();
  ASSERT_TRUE(attendreQue([&] { return !garde; }));
  ASSERT_TRUE(attendreQue([] { return !VerrouImport::pris(); }));
}

}  // namespace
