/*
 * Checks the screens through which a user follows and starts synchronisation: the send progress
 * dialog, the statistics screen with its export and import tabs, and the period pickers. The tests
 * find windows and child widgets by object name, click them as a user would, then compare the
 * displayed text with the engine's status, the test server's requests or the local rows. Most
 * steps are asynchronous, so a test first waits for a window or state and drains pending events
 * before it reads a label. Clock, theme, root navigator and server behaviours are shared by the
 * whole process, which is why the fixture and some tests put them back.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "sync/envoi_sync_dialog.h"
#include "sync/periode_dialogs.h"
#include "sync/stock_reconciliation_service.h"
#include "sync/sync_stats_screen.h"
#include "sync_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
using Issue = SyncEnvoiProgressDialog::Issue;

// A coroutine that ends at once without touching the engine: a launcher that gives the dialog no
// pass to follow.
QCoro::Task<> tacheVide() { co_return; }

// Only visible windows count, so a null result also means that a dialog has been closed but not
// yet deleted. The tests rely on this to wait for a dialog to go away. With a narrower T, a window
// of the right name but another class gives null too.
template <typename T = QWidget>
T* fenetre(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == nom && w->isVisible()) return qobject_cast<T*>(w);
  return nullptr;
}

// A missing root or label yields a marker text instead of a crash: a failed comparison then shows
// what was missing, and a test can assert that a label does not exist, as for the subtitle of an
// up-to-date table.
QString texteDe(QWidget* racine, const QString& nom) {
  auto* l = racine ? racine->findChild<QLabel*>(nom) : nullptr;
  return l ? l->text() : QStringLiteral("<absent>");
}

// The assertion leaves this helper only, so the calling test goes on after a missing button. The
// click is a real mouse event: a disabled button ignores it, which the import test uses.
void cliquer(QWidget* racine, const QString& nom) {
  auto* b = racine ? racine->findChild<QAbstractButton*>(nom) : nullptr;
  ASSERT_NE(b, nullptr) << nom.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// Answers the date picker that opens next with the given day.
void choisirDate(const QDate& jour, const QDate& minAttendu = {}) {
  ASSERT_TRUE(attendreQue([] { return fenetre("selecteurDate") != nullptr; }));
  // Closing the picker may delete it, so a guarded pointer is held: the wait at the end accepts
  // either a deleted or a hidden window. It follows this very window and not its name, so a second
  // picker opening straight after the first does not prolong the wait.
  QPointer<QWidget> d = fenetre("selecteurDate");
  auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
  // The default QDate is invalid, which means that the caller does not check the lower bound.
  if (minAttendu.isValid()) {
    EXPECT_EQ(cal->minimumDate(), minAttendu);
  }
  cal->setSelectedDate(jour);
  cliquer(d, QStringLiteral("okDate"));
  ASSERT_TRUE(attendreQue([&] { return !d || !d->isVisible(); }));
}

// Puts a navigator with a plain home page on top of the sync fixture, so that the screen under
// test is reached by page name, as the application's navigation does, and has a page to go back
// to.
class EnvoiStatsTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only; without this test the
    // widgets would be built on a half-prepared fixture.
    if (HasFatalFailure()) return;
    // The page factory reads its argument from the map; a map without initialTab gives an invalid
    // variant, hence tab 0.
    Pages::enregistrer(QStringLiteral("SyncStatsScreen"), [](const QVariantMap& a) {
      return new SyncStatsScreen(a.value(QStringLiteral("initialTab")).toInt());
    });
    _nav = std::make_unique<Navigateur>();
    Navigateur::setRacine(_nav.get());
    _nav->resize(900, 760);
    _nav->push(new QLabel(QStringLiteral("Accueil")));
    _nav->show();
  }
  void TearDown() override {
    // The order matters: dialogs close while the navigator they were opened on still exists, the
    // global root is cleared before that navigator is destroyed, and pending events run before the
    // base fixture is taken down. Theme and clock outlive a test, so they are reset for the next
    // one.
    rejeterDialogues();
    Navigateur::setRacine(nullptr);
    _nav.reset();
    epuiserEvenements();
    theme::appliquer(false);
    horloge::reinitialiser();
    SyncTest::TearDown();
  }
  // Returns null if the page on top is not the statistics screen. The navigator keeps the page;
  // the caller only borrows the pointer. Events are drained so that the first layout and notices
  // are done before a test reads it.
  SyncStatsScreen* ecran(int onglet = 0) {
    _nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), onglet}});
    auto* e = qobject_cast<SyncStatsScreen*>(_nav->courant());
    epuiserEvenements();
    return e;
  }
  // A cost line: the third table of every sector, so that a delayed send holds the pass there.
  static void chargeProduit() {
    // The state "no" marks the row as waiting to be sent, and a fresh iu keeps it apart from rows
    // of earlier tests.
    inserer(QStringLiteral("charges_produit"), {{"iu", iuUnique(QStringLiteral("C"))},
                                                {"barcode", "111"},
                                                {"idm", "M1"},
                                                {"id_suc", "S1"},
                                                {"etat", "no"}});
  }
  // Writes a picture only when MERUVA_CAPTURES names a folder, so ordinary runs leave no files.
  // The theme suffix keeps the light and dark pictures of one screen from overwriting each other.
  void capturer(QWidget* w, const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    w->grab().save(dossier + QLatin1Char('/') + nom + (theme::estSombre() ? "_sombre" : "_clair") + ".png");
  }
  // The window with the dialog drawn where it stands over it.
  void capturerDialogue(QWidget* d, const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty() || !d) return;
    QWidget* w = _nav->window();
    QPixmap fond = w->grab();
    QPainter p(&fond);
    // Both positions are on the screen; their difference is the dialog's place inside the window's
    // picture.
    const QPoint ou = d->frameGeometry().topLeft() - w->mapToGlobal(QPoint(0, 0));
    // A dialog that does not overlap the window would be lost from the picture, so it is then
    // centred, 40 pixels from the top: a 400-pixel dialog over a 900-pixel window is drawn at x =
    // 250.
    p.drawPixmap(
        QRect(ou, d->size()).intersects(fond.rect()) ? ou : QPoint((w->width() - d->width()) / 2, 40),
        d->grab());
    // The painter must release the pixmap before it is saved.
    p.end();
    QDir().mkpath(dossier);
    fond.save(dossier + QLatin1Char('/') + nom + (theme::estSombre() ? "_sombre" : "_clair") + ".png");
  }
  std::unique_ptr<Navigateur> _nav;
};

// The result texts are matched in a fixed order, since one text can hold several key words: "3
// envoyé(s), 1 rejeté(s)" must count as a rejection, not as a success. A relaunch is offered for
// cancelled, failed and rejected tables, and for no other result listed here.
TEST(EnvoiSyncIssues, ClasseDesIssuesDansLOrdre) {
  const struct {
    std::optional<QString> texte;
    Issue issue;
    bool relance;
  } cas[] = {
      {std::nullopt, Issue::Aucune, false},
      {QStringLiteral("Annulé"), Issue::Annule, true},
      {QStringLiteral("Erreur : Délai dépassé"), Issue::Erreur, true},
      // "Erreur" comes before "rejeté", "rejeté" before the rows sent.
      {QStringLiteral("Erreur : 2 rejeté(s)"), Issue::Erreur, true},
      {QStringLiteral("3 envoyé(s), 1 rejeté(s)"), Issue::Rejet, true},
      {QStringLiteral("À jour"), Issue::AJour, false},
      {QStringLiteral("12 envoyé(s)"), Issue::Envoye, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte.value_or(QStringLiteral("(aucune)")).toStdString());
    EXPECT_EQ(SyncEnvoiProgressDialog::classer(c.texte), c.issue);
    EXPECT_EQ(SyncEnvoiProgressDialog::offreRelance(c.issue), c.relance);
  }
}

// With a launcher that starts no pass, the dialog must not wait for ever: it declares itself
// finished after 4000 simulated milliseconds, and at 3999 it still shows the preparation text.
TEST_F(EnvoiStatsTest, LanceurSansPasseTermineApresQuatreSecondes) {
  simulerTemps();
  int appels = 0;
  bool fini = false;
  std::function<QCoro::Task<>()> lanceur = [&appels] {
    ++appels;
    return tacheVide();
  };
  // The lambda captures nothing and takes what it needs as parameters: the closure is a temporary
  // gone at the end of this statement, while parameters live in the coroutine frame across
  // co_await. The flag is a reference to a local of the test, which tells when the dialog's task
  // has returned.
  auto tache = [](QWidget* w, std::function<QCoro::Task<>()> l, bool& f) -> QCoro::Task<> {
    co_await montrerDialogueEnvoiSync(w, std::move(l));
    f = true;
  }(_nav.get(), lanceur, fini);
  ASSERT_TRUE(attendreQue([] { return fenetre("SyncEnvoiProgressDialog") != nullptr; }));
  QWidget* d = fenetre("SyncEnvoiProgressDialog");
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(texteDe(d, "legende"), QStringLiteral("Préparation…"));
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("boutonReduire"))->isVisible());
  const int total = int(registreSync::pourSecteur(QString()).size());
  avancerMs(3999);
  EXPECT_EQ(texteDe(d, "legende"), QStringLiteral("Préparation…"));
  avancerMs(1);
  EXPECT_EQ(texteDe(d, "legende"), QStringLiteral("Terminé (0/%1 étapes)").arg(total));
  // The bar is full although the legend counts zero steps: the end of the wait fills it, not the
  // tables done.
  EXPECT_EQ(d->findChild<QProgressBar*>(QStringLiteral("barre"))->value(),
            d->findChild<QProgressBar*>(QStringLiteral("barre"))->maximum());
  EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("boutonAnnuler"))->isVisible());
  // Being finished does not end the task; the awaiting caller resumes only once the user closes
  // the dialog.
  EXPECT_FALSE(fini);
  cliquer(d, QStringLiteral("boutonFermer"));
  EXPECT_TRUE(attendreQue([&] { return fini; }));
}

TEST_F(EnvoiStatsTest, AnnulerPendantLaTroisiemeTableArreteLesSuivantes) {
  chargeProduit();
  // The slow answer keeps the pass on the third table long enough for the test to look at the
  // dialog and cancel.
  serveurEssai().setComportement(kCheminPushEssai, {.delaiMs = 800});
  auto tache = montrerDialogueEnvoiSync(_nav.get());
  ASSERT_TRUE(attendreQue([] { return fenetre("SyncEnvoiProgressDialog") != nullptr; }));
  QWidget* d = fenetre("SyncEnvoiProgressDialog");
  const QList<FicheSync> tables = registreSync::pourSecteur(QString());
  // The test stands on this order: if the registry moved the table, the counts and the loop below
  // would be about the wrong rows.
  ASSERT_EQ(tables.at(2).table, QStringLiteral("charges_produit"));
  // Its batch has reached the server, which holds the answer.
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kCheminPushEssai).isEmpty(); }));
  ASSERT_EQ(moteur().status().tableEnCours, tables.at(2).label);
  // The number is that of the tables already finished, not the rank of the current one: the third
  // table shows 2.
  EXPECT_EQ(texteDe(d, "legende"),
            QStringLiteral("En cours : Charges de revient  (2/%1)").arg(tables.size()));
  auto* ligne = d->findChild<QWidget*>(QStringLiteral("ligne_charges_produit"));
  EXPECT_TRUE(ligne->findChild<QWidget*>(QStringLiteral("anneau"))->isVisible());
  capturer(d, QStringLiteral("envoi_sync_en_cours"));
  cliquer(d, QStringLiteral("boutonAnnuler"));
  EXPECT_TRUE(attendreQue([] { return fenetre("SyncEnvoiProgressDialog") == nullptr; }));
  // The dialog closes before the pass does, as the batch already sent is still awaiting its
  // answer. The summaries are read only after the engine has stopped.
  ASSERT_TRUE(attendreQue([&] { return !moteur().passeEnCours(); }));
  const auto& resume = moteur().status().resumeParTable;
  // Cancelling does not drop the batch under way: its row is still counted as sent, and only the
  // tables from index 3 on are marked cancelled.
  EXPECT_EQ(resume.value(tables.at(2).label), QStringLiteral("1 envoyé(s)"));
  for (qsizetype i = 3; i < tables.size(); ++i)
    EXPECT_EQ(resume.value(tables.at(i).label), QStringLiteral("Annulé"));
}

// A table with a row to send meets a server error while an empty one stays up to date; the pass
// still goes through every step, and only the failed table gets a relaunch button.
TEST_F(EnvoiStatsTest, PasseEnErreurOffreLaRelanceUneFoisFinie) {
  vente();
  serveurEssai().setComportement(kCheminPushEssai, {.statut = 500, .corps = "panne"});
  auto tache = montrerDialogueEnvoiSync(_nav.get());
  ASSERT_TRUE(attendreQue([] { return fenetre("SyncEnvoiProgressDialog") != nullptr; }));
  QWidget* d = fenetre("SyncEnvoiProgressDialog");
  ASSERT_TRUE(
      attendreQue([&] { return texteDe(d, "legende").startsWith(QStringLiteral("Terminé (")); }, 10000));
  epuiserEvenements();
  const int total = int(registreSync::pourSecteur(QString()).size());
  // Both places hold the same marker, so one arg() fills them: 20 tables would give "Terminé
  // (20/20 étapes)".
  EXPECT_EQ(texteDe(d, "legende"), QStringLiteral("Terminé (%1/%1 étapes)").arg(total));
  auto* ventes = d->findChild<QWidget*>(QStringLiteral("ligne_ventes"));
  EXPECT_EQ(ventes->findChild<QLabel*>(QStringLiteral("icone"))->property("issue").toInt(),
            int(Issue::Erreur));
  EXPECT_TRUE(ventes->findChild<QToolButton*>(QStringLiteral("relance"))->isVisible());
  auto* produits = d->findChild<QWidget*>(QStringLiteral("ligne_produits"));
  EXPECT_EQ(produits->findChild<QLabel*>(QStringLiteral("icone"))->property("issue").toInt(),
            int(Issue::AJour));
  EXPECT_FALSE(produits->findChild<QToolButton*>(QStringLiteral("relance"))->isVisible());
  capturer(d, QStringLiteral("envoi_sync_erreurs"));

  // The relaunch sends that table alone once the server is back; the dialog stays finished.
  serveurEssai().effacerComportements();
  QTest::mouseClick(ventes->findChild<QToolButton*>(QStringLiteral("relance")), Qt::LeftButton);
  // Both conditions are needed: the table's summary may be written while the pass is still
  // running, and the icon is read only after both.
  ASSERT_TRUE(attendreQue([&] {
    return moteur().status().resumeParTable.value(QStringLiteral("Ventes")) ==
               QStringLiteral("1 envoyé(s)") &&
           !moteur().passeEnCours();
  }));
  epuiserEvenements();
  EXPECT_EQ(ventes->findChild<QLabel*>(QStringLiteral("icone"))->property("issue").toInt(),
            int(Issue::Envoye));
  EXPECT_FALSE(ventes->findChild<QToolButton*>(QStringLiteral("relance"))->isVisible());
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("boutonFermer"))->isVisible());
}

// The dot must animate only while it is shown, and its opacity must go up and down without a jump
// at either end.
TEST_F(EnvoiStatsTest, PointPulsantTantQuIlEstMontre) {
  QWidget hote;
  auto* point = new PulseDot(&hote);
  hote.show();
  ASSERT_TRUE(attendreQue([&] { return point->anime(); }));
  // Its animation moved by hand, as its timer would: from 0.3 up to 1 in a second, then back down.
  auto* animation = point->findChild<QVariantAnimation*>();
  ASSERT_NE(animation, nullptr);
  QList<qreal> aller, retour;
  // Reaching 1000 ms turns the animation round, so the second loop goes down through the same
  // times instead of starting again from 0.3.
  for (int ms : {0, 250, 500, 750, 1000}) {
    animation->setCurrentTime(ms);
    aller << point->opacite();
  }
  EXPECT_TRUE(point->anime()) << "it turns back at the top";
  EXPECT_EQ(animation->direction(), QAbstractAnimation::Backward);
  for (int ms : {750, 500, 250, 0}) {
    animation->setCurrentTime(ms);
    retour << point->opacite();
  }
  EXPECT_TRUE(point->anime());
  EXPECT_EQ(animation->direction(), QAbstractAnimation::Forward);
  EXPECT_DOUBLE_EQ(aller.first(), 0.3);
  EXPECT_DOUBLE_EQ(aller.last(), 1.0);
  EXPECT_DOUBLE_EQ(retour.last(), 0.3);
  // The way up must never fall. The way down is read from its end, so the same check proves that
  // it never rises.
  EXPECT_TRUE(std::is_sorted(aller.begin(), aller.end()));
  EXPECT_TRUE(std::is_sorted(retour.rbegin(), retour.rend()));
  // Half-way, a straight line would give 0.3 + 0.7 × 0.5 = 0.65; the wide bounds leave room for an
  // easing curve but refuse a jump to either end.
  EXPECT_LT(aller[2], 0.9);
  EXPECT_GT(aller[2], 0.4);
  hote.hide();
  EXPECT_FALSE(point->anime());
}

// An index outside the two tabs is brought back to the nearest one: 5 gives 1 and -1 gives 0.
TEST_F(EnvoiStatsTest, OngletInitialBorne) {
  for (const auto& [argument, attendu] : {std::pair{5, 1}, {-1, 0}, {0, 0}, {1, 1}}) {
    SCOPED_TRACE(argument);
    SyncStatsScreen e(argument);
    EXPECT_EQ(e.onglet(), attendu);
  }
}

// Follows the total card through its zero, singular and plural wordings, then a table's line after
// a failed pass.
TEST_F(EnvoiStatsTest, CarteTotalEtLignesDeTables) {
  PreferencesStore::instance().setString(QStringLiteral("nomsuccursale"), QStringLiteral("Gombe"));
  const struct {
    int lignes;
    const char* texte;
  } cas[] = {{0, "Tout est envoyé en ligne"},
             {1, "1 enregistrement non envoyé"},
             {2, "2 enregistrements non envoyés"}};
  SyncStatsScreen* e = ecran();
  EXPECT_EQ(texteDe(e, "succursaleStats"), QStringLiteral("Succursale : Gombe"));
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    // Without write notices: a pass started by them would clear the errors this test reads.
    sansAvis([](Executor& t) { return semis(t).rawUpdate(QStringLiteral("DELETE FROM ventes")); });
    // The table has just been emptied, so the total is exactly this number and not the sum of the
    // previous cases.
    ventes(c.lignes);
    attendre(moteur().refreshCounts());
    epuiserEvenements();
    EXPECT_EQ(texteDe(e, "texteTotal"), QString::fromUtf8(c.texte));
    EXPECT_EQ(texteDe(e, "dernierEnvoi"), QStringLiteral("Dernier envoi réussi : Jamais"));
  }

  // A failed pass leaves its error on the table even once nothing waits any more.
  serveurEssai().setComportement(kCheminPushEssai, {.statut = 500, .corps = "panne"});
  // This forced pass meets the error 500, so the sales table keeps an error result. The rows are
  // then marked sent by hand, which brings the count to 0 without a new pass.
  attendre(moteur().syncNow({.force = true}));
  sansAvis([](Executor& t) { return semis(t).rawUpdate(QStringLiteral("UPDATE ventes SET etat = 'ok'")); });
  attendre(moteur().refreshCounts());
  epuiserEvenements();
  QWidget* ligne = e->findChild<QWidget*>(QStringLiteral("table_ventes"));
  ASSERT_NE(ligne, nullptr);
  // The error outweighs the empty count: the line shows 0 in the warning role with an error icon,
  // where a table without error shows "À jour" and no subtitle.
  EXPECT_EQ(texteDe(ligne, "sousTitre"), QStringLiteral("Dernier envoi en erreur"));
  EXPECT_EQ(texteDe(ligne, "pilule"), QStringLiteral("0"));
  EXPECT_EQ(ligne->findChild<QLabel*>(QStringLiteral("pilule"))->property("role").toString(),
            QStringLiteral("attention"));
  EXPECT_EQ(ligne->findChild<QLabel*>(QStringLiteral("icone"))->property("role").toString(),
            QStringLiteral("erreur"));
  QWidget* produits = e->findChild<QWidget*>(QStringLiteral("table_produits"));
  ASSERT_NE(produits, nullptr);
  EXPECT_EQ(texteDe(produits, "pilule"), QStringLiteral("À jour"));
  EXPECT_EQ(texteDe(produits, "sousTitre"), QStringLiteral("<absent>"));
  // Only the tables the counts know have a line.
  for (const FicheSync& s : registreSync::pourSecteur(QString()))
    EXPECT_EQ(e->findChild<QWidget*>(QStringLiteral("table_") + s.table) != nullptr,
              moteur().status().pendingParTable.contains(s.table))
        << s.table.toStdString();
}

// The card of refused rows is present but hidden while there are none, appears when a row is in
// the state "rejete", and hides again once the relaunch has put the row back.
TEST_F(EnvoiStatsTest, CarteDesLignesRefuseesEtRelance) {
  SyncStatsScreen* e = ecran();
  attendre(moteur().rafraichirQuarantaine());
  EXPECT_FALSE(e->findChild<QWidget*>(QStringLiteral("carteQuarantaine"))->isVisible());
  vente({{QStringLiteral("etat"), QStringLiteral("rejete")}});
  attendre(moteur().rafraichirQuarantaine());
  ASSERT_TRUE(attendreQue([&] {
    auto* c = e->findChild<QWidget*>(QStringLiteral("carteQuarantaine"));
    return c && c->isVisible();
  }));
  epuiserEvenements();  // the engine's own status notices may still rebuild the card
  // The card is looked up again here, since a rebuild during the drain could have replaced the one
  // seen by the wait.
  QWidget* carte = e->findChild<QWidget*>(QStringLiteral("carteQuarantaine"));
  EXPECT_EQ(texteDe(carte, "texteQuarantaine"), QStringLiteral("⚠  1 ligne refusée par le serveur"));
  // A click by signal: a rebuild between the lookup and a mouse event would leave it on a hidden card.
  auto* relancer = carte->findChild<QAbstractButton*>(QStringLiteral("relancerQuarantaine"));
  ASSERT_NE(relancer, nullptr);
  relancer->click();
  // The refused line goes back to the send queue and the card goes away. (The toast may wait behind
  // the engine's own notices when the whole suite runs alongside, so it is not awaited here.)
  EXPECT_TRUE(
      attendreQue([&] { return !e->findChild<QWidget*>(QStringLiteral("carteQuarantaine"))->isVisible(); }));
  // The card alone could hide without the row having changed, so the database is asked as well.
  Executor* db = attendre(DatabaseService::instance().database());
  EXPECT_TRUE(db->rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE etat = 'rejete'")).isEmpty());
}

// After a confirmed import the button stays disabled for three seconds, so that repeated presses
// cannot start several imports.
TEST_F(EnvoiStatsTest, ImportBloqueTroisSecondes) {
  simulerTemps();
  QList<QPair<QDate, QDate>> imports;
  // The hook replaces the real import and records the period it was asked for, which also lets the
  // test count the launches.
  moteur().crochets().importerManuel = [&imports](QDate d, QDate f) { imports.append({d, f}); };
  horloge::fixer(QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
  SyncStatsScreen* e = ecran(1);
  capturer(_nav.get(), QStringLiteral("sync_stats_importer"));
  auto* bouton = e->findChild<QPushButton*>(QStringLiteral("importer"));
  QTest::mouseClick(bouton, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return fenetre("ImportDateRangePicker") != nullptr; }));
  // A second press while the period is being chosen opens nothing more.
  QTest::mouseClick(bouton, Qt::LeftButton);
  cliquer(fenetre("ImportDateRangePicker"), QStringLiteral("importer"));
  ASSERT_TRUE(attendreQue([&] { return !imports.isEmpty(); }));
  // The period offered is the whole current month, even past today: with the clock on 10 February
  // 2024, a leap year, it runs from the 1st to the 29th.
  EXPECT_EQ(imports, (QList<QPair<QDate, QDate>>{{QDate(2024, 2, 1), QDate(2024, 2, 29)}}));
  EXPECT_FALSE(bouton->isEnabled());
  EXPECT_EQ(bouton->text(), QStringLiteral("Veuillez patienter…"));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral(
                "Import lancé en arrière-plan — suivez le bandeau. Vous pouvez continuer à travailler."));
  // The button is disabled now, so this press must open no picker.
  QTest::mouseClick(bouton, Qt::LeftButton);
  epuiserEvenements();
  EXPECT_EQ(fenetre("ImportDateRangePicker"), nullptr);
  avancerMs(2999);
  EXPECT_FALSE(bouton->isEnabled());
  avancerMs(1);
  EXPECT_TRUE(bouton->isEnabled());
  EXPECT_EQ(bouton->text(), QStringLiteral("Importer les données du serveur"));
  // Cancelling the picker starts no import and must not start the three-second lock either: the
  // button is enabled at once and the count stays at 1.
  QTest::mouseClick(bouton, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return fenetre("ImportDateRangePicker") != nullptr; }));
  cliquer(fenetre("ImportDateRangePicker"), QStringLiteral("annuler"));
  epuiserEvenements();
  EXPECT_EQ(imports.size(), 1);
  EXPECT_TRUE(bouton->isEnabled());
}

// Covers the period offered by default and the rule that the end is never before the start.
TEST_F(EnvoiStatsTest, PeriodeDExport) {
  horloge::fixer(QDateTime(QDate(2024, 5, 20), QTime(14, 30, 5)));
  {
    SCOPED_TRACE("sans toucher aux dates");
    std::optional<QVariantMap> r;
    bool fini = false;
    auto t = [](std::optional<QVariantMap>& s, bool& f) -> QCoro::Task<> {
      s = co_await ExportDateRangePicker::demander(nullptr);
      f = true;
    }(r, fini);
    ASSERT_TRUE(attendreQue([] { return fenetre("ExportDateRangePicker") != nullptr; }));
    cliquer(fenetre("ExportDateRangePicker"), QStringLiteral("exporter"));
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->value(QStringLiteral("start")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    // Untouched, the end is the present moment with its time, not midnight, so the rows of the
    // current day are inside the period.
    EXPECT_EQ(r->value(QStringLiteral("end")).toDateTime(), QDateTime(QDate(2024, 5, 20), QTime(14, 30, 5)));
  }
  {
    SCOPED_TRACE("début après la fin");
    ExportDateRangePicker d;
    d.show();
    cliquer(&d, QStringLiteral("dateDebut"));
    choisirDate(QDate(2024, 6, 3), QDate(2019, 1, 1));
    EXPECT_EQ(d.debut(), QDateTime(QDate(2024, 6, 3), QTime(0, 0)));
    // The default end was 20 May; a start on 3 June passes it, so the end is moved to the start
    // instead of leaving an inverted period.
    EXPECT_EQ(d.fin(), d.debut());
    cliquer(&d, QStringLiteral("dateFin"));
    choisirDate(QDate(2024, 6, 9), QDate(2024, 6, 3));
    // An end chosen by hand is the midnight that opens that day, unlike the default end, which
    // carries the time.
    EXPECT_EQ(d.fin(), QDateTime(QDate(2024, 6, 9), QTime(0, 0)));
    // A dismissed picker changes nothing.
    cliquer(&d, QStringLiteral("dateDebut"));
    ASSERT_TRUE(attendreQue([] { return fenetre("selecteurDate") != nullptr; }));
    cliquer(fenetre("selecteurDate"), QStringLiteral("annulerDate"));
    epuiserEvenements();
    EXPECT_EQ(d.debut(), QDateTime(QDate(2024, 6, 3), QTime(0, 0)));
  }
}

// A forced send asks for a start, an end and a confirmation in turn, and leaving the end picker
// abandons the whole request.
TEST_F(EnvoiStatsTest, EnvoiForcePeriodeConfirmeeRenvoieLesLignes) {
  horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
  // Nothing here waits on a retry or a time-out: no request gives up on a loaded machine.
  horloge::setFacteurDelais(1);
  horloge::simulerDelais(true);
  // The row is already marked sent and dated inside the period, so a batch of sales reaching the
  // server shows that the forced send took it again.
  vente({{QStringLiteral("etat"), QStringLiteral("ok")},
         {QStringLiteral("date_operation"), QStringLiteral("2024-03-10 10:00:00")}});
  SyncStatsScreen* e = ecran();
  capturer(_nav.get(), QStringLiteral("sync_stats_exporter"));
  cliquer(e, QStringLiteral("envoiForce"));
  // A start after today opens the end picker on the start, and no earlier day can be taken.
  choisirDate(QDate(2024, 3, 25), QDate(2000, 1, 1));
  ASSERT_TRUE(attendreQue([] { return fenetre("selecteurDate") != nullptr; }));
  auto* cal = fenetre("selecteurDate")->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
  EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 25));
  EXPECT_EQ(cal->minimumDate(), QDate(2024, 3, 25));
  cliquer(fenetre("selecteurDate"), QStringLiteral("annulerDate"));
  epuiserEvenements();
  // No confirmation may open after the end picker is dismissed; the second attempt starts again
  // from the first picker.
  EXPECT_EQ(fenetre("confirmationEnvoiForce"), nullptr);

  cliquer(e, QStringLiteral("envoiForce"));
  choisirDate(QDate(2024, 3, 1));
  choisirDate(QDate(2024, 3, 20), QDate(2024, 3, 1));
  ASSERT_TRUE(attendreQue([] { return fenetre("confirmationEnvoiForce") != nullptr; }));
  EXPECT_TRUE(
      texteDe(fenetre("confirmationEnvoiForce"), "texteConfirmation")
          .startsWith(QStringLiteral("Renvoyer au serveur TOUTES les données du secteur pour la période du "
                                     "01/03/2024 au 20/03/2024 (référentiel inclus)")));
  cliquer(fenetre("confirmationEnvoiForce"), QStringLiteral("confirmerEnvoiForce"));
  ASSERT_TRUE(attendreQue([] { return fenetre("SyncEnvoiProgressDialog") != nullptr; }));
  // The batch is awaited as well as the dialog, because a finished legend alone would not prove
  // that the sales were sent.
  ASSERT_TRUE(attendreQue([&] { return !lotsDe(QStringLiteral("sync_ventes")).isEmpty(); }));
  QWidget* d = fenetre("SyncEnvoiProgressDialog");
  ASSERT_TRUE(
      attendreQue([&] { return texteDe(d, "legende").startsWith(QStringLiteral("Terminé (")); }, 10000));
  cliquer(d, QStringLiteral("boutonFermer"));
  EXPECT_TRUE(attendreQue([] { return fenetre("SyncEnvoiProgressDialog") == nullptr; }));
}

// Serves to produce pictures rather than to check values, so it is skipped when no folder is
// given.
TEST_F(EnvoiStatsTest, CapturesDesDeuxThemes) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP();
  PreferencesStore::instance().setString(QStringLiteral("nomsuccursale"), QStringLiteral("Gombe"));
  ventes(3);
  vente({{QStringLiteral("etat"), QStringLiteral("rejete")}});
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    SyncStatsScreen* e = ecran(0);
    attendre(moteur().refreshCounts());
    attendre(moteur().rafraichirQuarantaine());
    epuiserEvenements();
    capturer(_nav.get(), QStringLiteral("sync_stats_exporter_comptes"));
    e->findChild<QTabBar*>(QStringLiteral("ongletsStats"))->setCurrentIndex(1);
    epuiserEvenements();
    capturer(_nav.get(), QStringLiteral("sync_stats_importer"));

    // The send dialog while a slow batch travels, then finished with the server's error.
    serveurEssai().oublierRequetes();
    serveurEssai().setComportement(kCheminPushEssai, {.delaiMs = 600, .statut = 500, .corps = "panne"});
    auto tache = montrerDialogueEnvoiSync(_nav.get());
    // The requests recorded earlier were forgotten just before; otherwise, in the second theme,
    // those of the first would end this wait before the new batch had left.
    ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kCheminPushEssai).isEmpty(); }));
    epuiserEvenements();
    QWidget* d = fenetre("SyncEnvoiProgressDialog");
    capturerDialogue(d, QStringLiteral("envoi_sync_dialogue_en_cours"));
    ASSERT_TRUE(
        attendreQue([&] { return texteDe(d, "legende").startsWith(QStringLiteral("Terminé (")); }, 10000));
    epuiserEvenements();
    capturerDialogue(d, QStringLiteral("envoi_sync_dialogue_erreurs"));
    cliquer(d, QStringLiteral("boutonFermer"));
    // The server answers normally again before the next theme, and going back removes this screen
    // so that the next one is built under the new theme.
    serveurEssai().effacerComportements();
    epuiserEvenements();
    _nav->back();
    epuiserEvenements();
  }
}
}  // namespace
