/*
 * Drives the notification console through its widgets against a test server holding 45 firms, and
 * checks both what is shown and the exact fields sent. Two plain tests first pin the rules for
 * date presets, integers and the recipients line. The others share a fixture that opens the screen
 * in a window, then page, search, filter, pick dates and send messages to one firm, to all the
 * filtered firms or to parents. Answers arrive asynchronously, so steps wait for a condition
 * before asserting, and typing pauses run on a simulated clock.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>

#include "core/horloge.h"
#include "core/serveur_client_suivi.h"
#include "notifications/saas_console.h"
#include "notifications/saas_feuilles.h"
#include "notifications/saas_notifications_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Lists, counts, recipient checks and sends to firms use this path. Pushes to parents go to
// cheminsEssai::kPush instead, so a test has to look for each request in the right place.
const QString kApiSaas = QStringLiteral("/meruva/mob/api_saas_notifications.php");
// The id that ouvrir() passes by default and that the test server accepts; 111111111 is refused.
const QString kEditeur = QStringLiteral("804426158");

// Field names in the order they were sent, repeats included. Comparing the whole list therefore
// catches a field that is missing, added, repeated or moved.
QStringList clesSaas(const RequeteHttp& r) {
  QStringList c;
  for (const auto& champ : r.champs) c << champ.first;
  return c;
}

// The status keeps the default of ReponseHttp; a caller that wants another one sets it on the
// result.
ReponseHttp jsonSaas(const char* corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  r.corps = corps;
  return r;
}

TEST(SaasConsoleRegles, PresetsDatesEtEntiers) {
  using saasConsole::bornesPreset;
  // 6 May 2026 is a Wednesday. "7days" includes today, so it starts six days earlier, on 30 April,
  // while "2days" is the single day two days back. "week" runs from Monday to the given day: on a
  // Monday it lasts one day, and Sunday the 10th still belongs to the week of the 4th. An empty or
  // unknown preset gives two empty bounds.
  const QDate mercredi(2026, 5, 6), lundi(2026, 5, 4), dimanche(2026, 5, 10);
  const struct {
    QString preset;
    QDate jour;
    QString debut, fin;
  } cas[] = {
      {QStringLiteral("today"), mercredi, "2026-05-06", "2026-05-06"},
      {QStringLiteral("yesterday"), mercredi, "2026-05-05", "2026-05-05"},
      {QStringLiteral("2days"), mercredi, "2026-05-04", "2026-05-04"},
      {QStringLiteral("7days"), mercredi, "2026-04-30", "2026-05-06"},
      {QStringLiteral("week"), mercredi, "2026-05-04", "2026-05-06"},
      {QStringLiteral("week"), lundi, "2026-05-04", "2026-05-04"},
      {QStringLiteral("week"), dimanche, "2026-05-04", "2026-05-10"},
      {QStringLiteral("month"), mercredi, "2026-05-01", "2026-05-06"},
      {QStringLiteral(""), mercredi, "", ""},
      {QStringLiteral("annee"), mercredi, "", ""},
  };
  for (const auto& c : cas) {
    const auto [debut, fin] = bornesPreset(c.preset, c.jour);
    EXPECT_EQ(debut, c.debut) << c.preset.toStdString();
    EXPECT_EQ(fin, c.fin) << c.preset.toStdString();
  }
  // The year is padded to four digits, which keeps the text at its fixed width.
  EXPECT_EQ(saasConsole::fmtSys(QDate(987, 3, 9)), QStringLiteral("0987-03-09"));
  // Numbers and strings of digits are accepted. "1.5" and a null value give nullopt and not 0, so
  // an unreadable number can be told from a real zero.
  EXPECT_EQ(saasConsole::entier(QJsonValue(45)), 45);
  EXPECT_EQ(saasConsole::entier(QJsonValue(QStringLiteral("12"))), 12);
  EXPECT_EQ(saasConsole::entier(QJsonValue(QStringLiteral("1.5"))), std::nullopt);
  EXPECT_EQ(saasConsole::entier(QJsonValue()), std::nullopt);
}

TEST(SaasConsoleRegles, LigneDesDestinataires) {
  using saasConsole::GenreJoi;
  // s is the number of recipients and j how many of them can be reached. With several recipients
  // the line speaks of a group, with a kind of its own when nobody is reachable. Otherwise j
  // decides, so {0, 2} counts as reachable. {-1, -1} means the check failed, whereas {1, -1} reads
  // as unreachable.
  const struct {
    qint64 s, j;
    const char* texte;
    GenreJoi genre;
  } cas[] = {
      {-1, -1, "Impossible de vérifier les destinataires.", GenreJoi::Inconnu},
      {4, 0, "0 sur 4 destinataire(s) ont l'application et recevront la notification.", GenreJoi::GroupeVide},
      {5, 3, "3 sur 5 destinataire(s) ont l'application et recevront la notification.", GenreJoi::Groupe},
      {1, 1, "Ce destinataire a l'application : il recevra la notification.", GenreJoi::Joignable},
      {0, 2, "Ce destinataire a l'application : il recevra la notification.", GenreJoi::Joignable},
      {0, 0, "Ce destinataire n'a pas l'application : il ne recevra pas la notification.",
       GenreJoi::Injoignable},
      {1, -1, "Ce destinataire n'a pas l'application : il ne recevra pas la notification.",
       GenreJoi::Injoignable},
  };
  for (const auto& c : cas) {
    const auto l = saasConsole::ligneJoi({c.s, c.j});
    EXPECT_EQ(l.texte, QString::fromUtf8(c.texte));
    EXPECT_EQ(l.genre, c.genre) << c.s << " " << c.j;
  }
}

class SaasConsoleTest : public TestServeurEssai {
 protected:
  // A width of 700 is under the 820 above which the table replaces the cards, so tests start with
  // cards. A first page is pushed so that the console opens over something.
  void SetUp() override {
    TestServeurEssai::SetUp();
    theme::appliquer(false);
    nav = std::make_unique<Navigateur>();
    nav->resize(700, 760);
    nav->push(QStringLiteral("Accueil"));
    nav->show();
  }
  // The window goes before the base fixture is torn down, and the theme, which is global, is set
  // back to light for the next test.
  void TearDown() override {
    serveurEssai().effacerComportements();
    nav.reset();
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }

  // Console requests with this action, in order of arrival. Nothing is cleared between steps, so
  // the sizes asserted below are running totals that include the opening load.
  QList<RequeteHttp> requetes(const QString& action) {
    QList<RequeteHttp> r;
    for (const RequeteHttp& q : serveurEssai().requetesRecues(kApiSaas))
      if (q.champ(QStringLiteral("action")) == action) r << q;
    return r;
  }
  // Returns once the opening has settled: the count has been asked for and no request is in
  // flight. Tests that go on to count requests rely on it. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  SaasNotificationsScreen* ouvrir(const QString& idm = kEditeur) {
    auto* e = new SaasNotificationsScreen(idm);
    nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return !e->loading() && requetes(QStringLiteral("count")).size() >= 1; }));
    EXPECT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
    return e;
  }
  // The sheet of that kind shown over the console, or null (a closed one may await its deletion).
  template <typename T>
  static T* ouverte(SaasNotificationsScreen* e) {
    for (T* f : e->findChildren<T*>())
      if (f->isVisible()) return f;
    return nullptr;
  }
  template <typename T>
  T* feuille(SaasNotificationsScreen* e) {
    // Stays null when no such sheet shows up in time, so a caller can test the result before using
    // it.
    T* f = nullptr;
    attendreQue([&] { return (f = ouverte<T>(e)) != nullptr; });
    return f;
  }
  // Waits until the recipients check has left its pending state and its line is shown. The ASSERT
  // ends this helper, not the test that called it.
  void attendreJoi(QWidget* f) {
    ASSERT_TRUE(attendreQue([&] {
      return f->findChild<BoiteJoi*>()->ligne().genre != saasConsole::GenreJoi::Attente &&
             f->findChild<BoiteJoi*>()->isVisible();
    }));
  }
  // Replaces the whole text at once, in a one-line field or a larger one. This is not typing:
  // QLineEdit emits textEdited for a user's edits and not for setText(), so the tests about pauses
  // use QTest::keyClicks.
  static void taper(QWidget* f, const char* nom, const QString& texte) {
    if (auto* l = f->findChild<QLineEdit*>(QString::fromLatin1(nom)))
      l->setText(texte);
    else
      f->findChild<QPlainTextEdit*>(QString::fromLatin1(nom))->setPlainText(texte);
  }
  // Finds a QPushButton and nothing else: a QToolButton such as notifierParents has to be looked
  // up by its own type.
  static QPushButton* bouton(QWidget* f, const char* nom) {
    return f->findChild<QPushButton*>(QString::fromLatin1(nom));
  }

  // The window with an open sheet painted over it, in both themes, when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuilleOuverte = nullptr) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      epuiserEvenements();
      // grab() renders the window with its child widgets, which would leave out a sheet that is a
      // window of its own. The sheet is therefore grabbed apart and drawn at its on-screen offset,
      // over a dark veil.
      QPixmap image = nav->grab();
      if (feuilleOuverte) {
        QPainter p(&image);
        const QPoint ou = nav->mapFromGlobal(feuilleOuverte->mapToGlobal(QPoint(0, 0)));
        p.fillRect(image.rect(), QColor(0, 0, 0, 110));
        p.drawPixmap(ou, feuilleOuverte->grab());
      }
      image.save(dossier + QStringLiteral("/saas_") + nom + (sombre ? "_sombre.png" : "_clair.png"));
    }
    // The loop ends in the dark theme, so light is restored and the rest of the test goes on as it
    // began.
    theme::appliquer(false);
    epuiserEvenements();
  }

  std::unique_ptr<Navigateur> nav;
};

TEST_F(SaasConsoleTest, ServeurRefuseUnAutreIdmAdmin) {
  // The test server refuses this id, and the screen settles on its empty page with its totals at
  // zero.
  auto* e = ouvrir(QStringLiteral("111111111"));
  EXPECT_EQ(e->items().size(), 0);
  EXPECT_EQ(e->cibles(), 0);
  EXPECT_EQ(e->findChild<QStackedWidget*>(QStringLiteral("corps"))->currentWidget()->objectName(),
            QStringLiteral("vide"));
  EXPECT_EQ(e->findChild<QComboBox*>(QStringLiteral("pays"))->count(), 1);  // "Tous" alone
  // Every console request carried the id the screen was given, first of the filter fields.
  for (const RequeteHttp& r : serveurEssai().requetesRecues(kApiSaas))
    EXPECT_EQ(r.champ(QStringLiteral("idm_admin")), QStringLiteral("111111111"));
  // A refused list is no load failure: nothing is said.
  EXPECT_NE(BarreMessage::dernier(), QStringLiteral("Chargement impossible."));
  // The two actions name the sender's field differently: idm for a single number, idm_admin for
  // all parents. They are posted straight through ServeurClient, so the refusal asserted below is
  // the server's own and not a check made by the screen.
  const struct {
    const char* action;
    const char* idm;
  } pousses[] = {{"push_tel", "idm"}, {"push_all_parents", "idm_admin"}};
  for (const auto& p : pousses) {
    ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
        cheminsEssai::kPush, {{QStringLiteral("action"), QString::fromLatin1(p.action)},
                              {QString::fromLatin1(p.idm), QStringLiteral("111111111")},
                              {QStringLiteral("tel"), QStringLiteral("0990000001")},
                              {QStringLiteral("message"), QStringLiteral("Bonjour")}}));
    ASSERT_TRUE(r.lireJson());
    EXPECT_EQ(serveur::message(r.json), QStringLiteral("Accès refusé.")) << p.action;
  }
}

TEST_F(SaasConsoleTest, OuverturePagesEtFinDeListe) {
  auto* e = ouvrir();
  // The places offered by the filters are asked for once, and without the filter fields.
  const auto lieux = requetes(QStringLiteral("lieux"));
  ASSERT_EQ(lieux.size(), 1);
  EXPECT_EQ(clesSaas(lieux.first()), (QStringList{"action", "idm_admin"}));
  const auto listes = requetes(QStringLiteral("list"));
  ASSERT_EQ(listes.size(), 1);
  // Seven filter fields come first, then the action and the paging. Later tests skip those seven
  // with mid(7) to look at what a request adds to them.
  EXPECT_EQ(clesSaas(listes.first()), (QStringList{"idm_admin", "search", "pays", "etat", "commune",
                                                   "sys_debut", "sys_fin", "action", "page", "per_page"}));
  EXPECT_EQ(listes.first().champ(QStringLiteral("idm_admin")), kEditeur);
  EXPECT_EQ(listes.first().champ(QStringLiteral("per_page")), QStringLiteral("20"));
  // 45 firms at 20 a page: the first page holds 20 rows, while the total and the count of targets
  // cover all 45.
  EXPECT_EQ(e->items().size(), 20);
  EXPECT_EQ(e->total(), 45);
  EXPECT_EQ(e->cibles(), 45);
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("statut"))->text(),
            QStringLiteral("45 cible(s) · 45 affichable(s)"));
  auto* fab = bouton(e, "notifierCibles");
  EXPECT_TRUE(fab->isVisible());
  EXPECT_EQ(fab->text(), QStringLiteral("Notifier 45 cible(s)"));
  auto* pays = e->findChild<QComboBox*>(QStringLiteral("pays"));
  EXPECT_EQ(pays->itemText(0), QStringLiteral("Tous"));
  EXPECT_EQ(pays->count(), 4);  // Congo, RDC, Rwanda
  EXPECT_FALSE(e->enTable());
  EXPECT_EQ(e->findChildren<QWidget*>(QStringLiteral("carte")).size(), 20);
  // A firm without a name shows its id.
  QStringList noms;
  for (auto* l : e->findChildren<QLabel*>(QStringLiteral("nomCarte"))) noms << l->text();
  EXPECT_TRUE(noms.contains(QStringLiteral("idm 100000007")));
  capturer(QStringLiteral("console_cartes"));

  // Near the end of the scroll range: page 2.
  auto* barre = e->findChild<QScrollArea*>(QStringLiteral("liste"))->verticalScrollBar();
  // The range follows the cards' layout, which is posted.
  ASSERT_TRUE(attendreQue([&] { return barre->maximum() > 200; }));
  // 150 short of the end is near enough to load the next page. The wait above for a range over 200
  // ensures that this position is not already the top of the list.
  barre->setValue(barre->maximum() - 150);
  ASSERT_TRUE(attendreQue([&] { return e->items().size() == 40 && !e->loadingMore(); }));
  EXPECT_EQ(e->page(), 2);
  auto* plus = bouton(e, "chargerPlus");
  ASSERT_TRUE(plus->isVisible());
  // The last page is asked for with the button instead of the scroll bar, and brings the remaining
  // 5 rows.
  plus->click();
  ASSERT_TRUE(attendreQue([&] { return e->items().size() == 45 && !e->loadingMore(); }));
  epuiserEvenements();
  QStringList pages;
  for (const RequeteHttp& r : requetes(QStringLiteral("list"))) pages << r.champ(QStringLiteral("page"));
  // One request per page and in order: neither the scroll nor the button asked twice for the same
  // one.
  EXPECT_EQ(pages, (QStringList{"1", "2", "3"}));
  EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("finListe"))->isVisible());
  // Every page is held: no further request however far it scrolls.
  barre->setValue(barre->maximum());
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(requetes(QStringLiteral("list")).size(), 3);

  // Wider than 820: the table, from the rows held.
  nav->resize(1000, 760);
  epuiserEvenements();
  EXPECT_TRUE(e->enTable());
  EXPECT_EQ(e->findChildren<QWidget*>(QStringLiteral("carte")).size(), 0);
  // All 45 rows are in the table while the number of list requests is still 3, so a change of
  // layout costs no reload.
  EXPECT_EQ(e->findChildren<QLabel*>(QStringLiteral("nomTable")).size(), 45);
  EXPECT_EQ(requetes(QStringLiteral("list")).size(), 3);
  QStringList entetes;
  for (auto* l : e->findChildren<QLabel*>(QStringLiteral("entete"))) entetes << l->text();
  EXPECT_EQ(entetes, (QStringList{"Entreprise", "idm", "Ventes", "Pays", "Actions"}));
  // Back to the top, so that the capture shows the header and the first rows.
  e->findChild<QScrollArea*>(QStringLiteral("liste"))->verticalScrollBar()->setValue(0);
  capturer(QStringLiteral("console_table"));
}

TEST_F(SaasConsoleTest, RechercheAttendPuisFiltres) {
  horloge::simulerDelais(true);  // the pause after typing ends when the test moves the clock
  auto* e = ouvrir();
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  auto* champ = e->findChild<QLineEdit*>(QStringLiteral("recherche"));
  // Each key restarts the pause, so no search may leave between keys typed 200 ms apart.
  for (const QChar c : QStringLiteral("pharm")) {
    QTest::keyClicks(champ, QString(c));
    avancerHorloge(200);
  }
  // 200 ms have already run since the last key, so this stops at kDelaiRechercheMs - 1. The single
  // millisecond added below completes the pause, which pins its length exactly.
  avancerHorloge(SaasNotificationsScreen::kDelaiRechercheMs - 201);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  EXPECT_EQ(requetes(QStringLiteral("list")).size(), 1);
  avancerHorloge(1);
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("count")).size() == 2 && !e->loading(); }));
  // Two more full pauses go by without a request, so none of the earlier keys left a timer
  // running.
  avancerHorloge(SaasNotificationsScreen::kDelaiRechercheMs * 2);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  ASSERT_EQ(requetes(QStringLiteral("list")).size(), 2);
  EXPECT_EQ(requetes(QStringLiteral("count")).size(), 2);
  EXPECT_EQ(requetes(QStringLiteral("list")).last().champ(QStringLiteral("search")), QStringLiteral("pharm"));
  // Firms 1, 8, 15, 22, 29, 36 and 43 are pharmacies.
  EXPECT_EQ(e->items().size(), 7);
  EXPECT_EQ(e->total(), 7);
  EXPECT_EQ(e->cibles(), 7);
  EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("finListe"))->isVisible());

  // A preset sets both bounds and reloads at once; the preset itself is never sent.
  horloge::fixer(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));  // a Monday
  // On a Monday "week" is a single day, here from the 4th to the 4th. The bounds are worked out
  // during this call, so the clock has to be fixed before it and can be released right after.
  e->_appliquerPresetSys(QStringLiteral("week"));
  horloge::reinitialiser();
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 3 && !e->loading(); }));
  const RequeteHttp semaine = requetes(QStringLiteral("list")).last();
  EXPECT_EQ(semaine.champ(QStringLiteral("sys_debut")), QStringLiteral("2026-05-04"));
  EXPECT_EQ(semaine.champ(QStringLiteral("sys_fin")), QStringLiteral("2026-05-04"));
  EXPECT_FALSE(clesSaas(semaine).contains(QStringLiteral("preset")));
  EXPECT_EQ(bouton(e, "du")->toolTip(), QStringLiteral("2026-05-04"));
  // The search for "pharm" is still in force, and together with this period it leaves no firm to
  // list.
  EXPECT_EQ(e->findChild<QStackedWidget*>(QStringLiteral("corps"))->currentWidget()->objectName(),
            QStringLiteral("vide"));
  capturer(QStringLiteral("console_vide"));

  // The clear cross reloads at once, the period kept.
  e->_appliquerPresetSys(QString());
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 4 && !e->loading(); }));
  auto* effacer = champ->findChild<QAction*>(QStringLiteral("effacerRecherche"));
  ASSERT_TRUE(effacer->isVisible());
  // Unlike typing, the cross needs no move of the clock: it skips the pause. The list returns to
  // its first 20 firms with an empty search field sent.
  effacer->trigger();
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 5 && !e->loading(); }));
  EXPECT_EQ(requetes(QStringLiteral("list")).last().champ(QStringLiteral("search")), QString());
  EXPECT_EQ(e->items().size(), 20);
}

TEST_F(SaasConsoleTest, ChangementDeFiltrePendantUnChargement) {
  auto* e = ouvrir();
  // The RDC page is held until Congo has been chosen.
  struct Porte {
    ServeurEssai* serveur;
    // The test writes it while the interceptor, waiting in its loop, reads it from another thread,
    // hence the atomic.
    std::atomic<bool> ouverte{false};
  };
  const auto rdc = std::make_shared<Porte>();
  rdc->serveur = &serveurEssai();
  // Holds the answer to the RDC list until the gate opens, or until patienter() returns false.
  // Returning nullopt then lets the server give its ordinary answer.
  serveurEssai().setIntercepteur([rdc](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.champ(QStringLiteral("action")) == QLatin1String("list") &&
        r.champ(QStringLiteral("pays")) == QLatin1String("RDC"))
      while (!rdc->ouverte && rdc->serveur->http().patienter(5)) {
      }
    return std::nullopt;
  });
  auto* pays = e->findChild<QComboBox*>(QStringLiteral("pays"));
  // QComboBox keeps activated for a choice made by the user and does not emit it from
  // setCurrentIndex(), so the signal is raised by hand.
  const auto choisir = [pays](const QString& v) {
    pays->setCurrentIndex(pays->findData(v));
    Q_EMIT pays->activated(pays->currentIndex());
  };
  choisir(QStringLiteral("RDC"));
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 2; }));
  EXPECT_TRUE(e->loading());
  // Congo is chosen while the RDC load is still pending, and the gate opens afterwards. In the
  // reverse order the first load could end before the change, and the overlap would not be tested.
  choisir(QStringLiteral("Congo"));
  rdc->ouverte = true;
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 3 && !e->loading(); }));
  epuiserEvenements();
  EXPECT_EQ(requetes(QStringLiteral("list")).last().champ(QStringLiteral("pays")), QStringLiteral("Congo"));
  ASSERT_FALSE(e->items().isEmpty());
  // The late RDC answer must leave nothing behind: the rows, the total and the count of targets
  // all have to match the Congo filter, whose firms fit on one page.
  for (const QVariantMap& row : e->items())
    EXPECT_EQ(row.value(QStringLiteral("pays")).toString(), QStringLiteral("Congo"));
  EXPECT_EQ(e->total(), e->items().size());
  EXPECT_EQ(e->cibles(), e->total());
}

TEST_F(SaasConsoleTest, DatePriseALaMainEtPageEchouee) {
  auto* e = ouvrir();
  const QDate aujourdhui = horloge::maintenant().date();
  e->_appliquerPresetSys(QStringLiteral("month"));
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 2 && !e->loading(); }));
  bouton(e, "du")->click();
  QDialog* d = nullptr;
  // The search covers all widgets of the application, so it does not matter which one is the
  // picker's parent, and the test on visibility rules out a picker that is closed.
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QLatin1String("selecteurDate") && w->isVisible()) d = qobject_cast<QDialog*>(w);
    return d != nullptr;
  }));
  auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
  // The calendar opens on the bound in force, which the preset has set to the first of the month.
  EXPECT_EQ(cal->selectedDate(), QDate(aujourdhui.year(), aujourdhui.month(), 1));
  EXPECT_EQ(cal->minimumDate(), QDate(2018, 1, 1));
  EXPECT_EQ(cal->maximumDate(), QDate(aujourdhui.year() + 1, 12, 31));
  // 40 days back falls before the first of the current month whatever the date, as a month has at
  // most 31 days. The new start therefore differs from the preset's and stays before the end.
  const QDate choisie = aujourdhui.addDays(-40);
  cal->setSelectedDate(choisie);
  // Setting the selection does not emit activated, so the user's confirmation is emitted by hand.
  Q_EMIT cal->activated(choisie);
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 3 && !e->loading(); }));
  // A date picked by hand clears the preset but leaves the other bound as the preset had set it.
  EXPECT_EQ(e->presetSys(), QString());
  EXPECT_EQ(e->sysDebut(), choisie.toString(QStringLiteral("yyyy-MM-dd")));
  EXPECT_EQ(e->sysFin(), aujourdhui.toString(QStringLiteral("yyyy-MM-dd")));
  EXPECT_EQ(requetes(QStringLiteral("list")).last().champ(QStringLiteral("sys_debut")), e->sysDebut());

  // A next page that fails is asked for again, not skipped.
  e->_appliquerPresetSys(QString());
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 4 && !e->loading(); }));
  auto echecs = std::make_shared<std::atomic<int>>(1);
  serveurEssai().setIntercepteur([echecs](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // fetch_sub returns the value held before the subtraction: the first request for page 2 sees 1
    // and fails, the next sees 0 and gets the ordinary answer. The page is tested first, so
    // requests for other pages do not use up the failure.
    if (r.champ(QStringLiteral("page")) != QLatin1String("2") || echecs->fetch_sub(1) <= 0)
      return std::nullopt;
    return ReponseHttp::texte(QStringLiteral("Fatal error"));
  });
  bouton(e, "chargerPlus")->click();
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 5 && !e->loadingMore(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Chargement impossible."));
  // The rows and the page number stay as they were, so the next click asks for page 2 again and
  // not for page 3.
  EXPECT_EQ(e->items().size(), 20);
  EXPECT_EQ(e->page(), 1);
  bouton(e, "chargerPlus")->click();
  ASSERT_TRUE(attendreQue([&] { return e->items().size() == 40 && !e->loadingMore(); }));
  QStringList pages;
  // mid(4) skips the list requests already made: the opening, the month, the date picked by hand
  // and the cleared period.
  for (const RequeteHttp& r : requetes(QStringLiteral("list")).mid(4))
    pages << r.champ(QStringLiteral("page"));
  EXPECT_EQ(pages, (QStringList{"2", "2"}));
}

TEST_F(SaasConsoleTest, ReponsesDeListeImparfaites) {
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // Valid JSON with gaps: no total at all, and a first row without nb_ventes, which has to show
    // as 0.
    if (r.champ(QStringLiteral("action")) == QLatin1String("list"))
      return jsonSaas(
          R"({"status":"success","data":[{"idm":"7","entreprise":""},{"idm":"8","nb_ventes":3}]})");
    return std::nullopt;
  });
  auto* e = ouvrir();
  // Without `total` nothing more is asked for.
  EXPECT_EQ(e->total(), 0);
  EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("finListe"))->isVisible());
  QStringList ventes;
  for (auto* l : e->findChildren<QLabel*>(QStringLiteral("ventesCarte"))) ventes << l->text();
  EXPECT_EQ(ventes, (QStringList{"0 vente(s)", "3 vente(s)"}));
  // The scroll bar clamps 10000 to the end of its range, the place where a scroll would otherwise
  // bring the next page.
  e->findChild<QScrollArea*>(QStringLiteral("liste"))->verticalScrollBar()->setValue(10000);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(requetes(QStringLiteral("list")).size(), 1);

  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.champ(QStringLiteral("action")) != QLatin1String("list")) return std::nullopt;
    // The body alone would pass for a good answer with a total of 3, so the status has to decide.
    ReponseHttp rep = jsonSaas(R"({"status":"success","data":[],"total":3})");
    rep.statut = 500;
    return rep;
  });
  e->_onFilterChanged();
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("list")).size() == 2 && !e->loading(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Chargement impossible."));
  EXPECT_EQ(e->total(), 0);  // the 500's body is not read
}

TEST_F(SaasConsoleTest, DetailEtMessageAUneEntreprise) {
  auto* e = ouvrir();
  // Firm 12 has no details, and blanks for a user name.
  QVariantMap douze;
  // The row is found by its idm and not by its position, but it has to be among the 20 rows of the
  // first page.
  for (const QVariantMap& r : e->items())
    if (r.value(QStringLiteral("idm")) == QStringLiteral("100000012")) douze = r;
  ASSERT_FALSE(douze.isEmpty());
  e->_detail(douze);
  auto* detail = feuille<FeuilleDetailSaas>(e);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(), QStringLiteral("Hôtel 12"));
  // Values that are missing and values made of blanks are both shown as a dash.
  for (const char* label : {"Nom", "Téléphone", "Username", "Commune", "Dernière vente", "Nombre de ventes"})
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("kv_") + QString::fromUtf8(label))->text(),
              QStringLiteral("—"))
        << label;
  EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("kv_idm"))->text(), QStringLiteral("100000012"));
  capturer(QStringLiteral("detail"), detail);
  // "Notifier" closes the details and opens the message sheet for this firm.
  bouton(detail, "notifier")->click();
  auto* f = feuille<FeuilleMessageSaas>(e);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(),
            QStringLiteral("Notifier : Hôtel 12"));
  attendreJoi(f);
  // Firm 12 has no device.
  EXPECT_EQ(f->findChild<BoiteJoi*>()->ligne().genre, saasConsole::GenreJoi::Injoignable);
  const RequeteHttp joi = requetes(QStringLiteral("joignables")).last();
  // Past the seven filter fields, a check for one firm adds the action, the kind of target and the
  // firm's idm.
  EXPECT_EQ(clesSaas(joi).mid(7), (QStringList{"action", "cible_type", "idm"}));
  EXPECT_EQ(joi.champ(QStringLiteral("cible_type")), QStringLiteral("entreprise_one"));

  // Blank message, then a free link left blank or not https: refused before any send.
  bouton(f, "envoyer")->click();
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Saisissez le message."));
  taper(f, "message", QStringLiteral("  Votre abonnement expire bientôt.  "));
  bouton(f, "puce_free")->click();
  EXPECT_EQ(f->lienType(), QStringLiteral("free"));
  bouton(f, "envoyer")->click();
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Saisissez le lien à joindre."));
  // Another scheme, plain http, and https with nothing after it are all refused with the same
  // words.
  for (const char* lien : {"javascript:alert(1)", "http://exemple.cd/offre", "https://"}) {
    taper(f, "lien", QString::fromLatin1(lien));
    bouton(f, "envoyer")->click();
    EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Le lien doit être une adresse « https:// »."));
  }
  // The refusals above were all made in the sheet: no send has reached the server.
  EXPECT_TRUE(requetes(QStringLiteral("envoyer")).isEmpty());
  taper(f, "lien", QStringLiteral("https://exemple.cd/offre"));
  capturer(QStringLiteral("message_entreprise"), f);
  // Back to "Aucun": the link typed stays out of the request; a blank title sends "MERUVA".
  bouton(f, "puce_none")->click();
  taper(f, "titre", QStringLiteral("   "));
  bouton(f, "envoyer")->click();
  // The button is disabled as soon as the send starts, so a second click cannot send the message
  // twice.
  EXPECT_FALSE(bouton(f, "envoyer")->isEnabled());
  ASSERT_TRUE(attendreQue([&] { return ouverte<FeuilleMessageSaas>(e) == nullptr; }));
  const RequeteHttp envoi = requetes(QStringLiteral("envoyer")).last();
  // With "none" the request has no lien field at all, rather than an empty one.
  EXPECT_EQ(clesSaas(envoi).mid(7), (QStringList{"action", "titre", "message", "lien_type", "idm"}));
  EXPECT_EQ(envoi.champ(QStringLiteral("titre")), QStringLiteral("MERUVA"));
  EXPECT_EQ(envoi.champ(QStringLiteral("message")), QStringLiteral("Votre abonnement expire bientôt."));
  EXPECT_EQ(envoi.champ(QStringLiteral("lien_type")), QStringLiteral("none"));
  EXPECT_EQ(envoi.champ(QStringLiteral("idm")), QStringLiteral("100000012"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Notification envoyée : 0 / 0 appareil(s)."));

  // A firm without a name: the sheet names it by its id; its link goes out with "free".
  QVariantMap sept;
  for (const QVariantMap& r : e->items())
    if (r.value(QStringLiteral("idm")) == QStringLiteral("100000007")) sept = r;
  e->_detail(sept);
  detail = feuille<FeuilleDetailSaas>(e);
  // The two sheets treat a firm without a name differently: a generic word here, the idm in the
  // title of the message sheet.
  EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(), QStringLiteral("Entreprise"));
  bouton(detail, "notifier")->click();
  f = feuille<FeuilleMessageSaas>(e);
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(),
            QStringLiteral("Notifier : 100000007"));
  taper(f, "message", QStringLiteral("Offre"));
  bouton(f, "puce_free")->click();
  // The spaces around the link must be gone from the request.
  taper(f, "lien", QStringLiteral(" https://exemple.cd/offre "));
  bouton(f, "envoyer")->click();
  ASSERT_TRUE(attendreQue([&] { return requetes(QStringLiteral("envoyer")).size() == 2; }));
  EXPECT_EQ(requetes(QStringLiteral("envoyer")).last().champ(QStringLiteral("lien")),
            QStringLiteral("https://exemple.cd/offre"));
  // Firm 7 has 3 devices, one of them stale.
  ASSERT_TRUE(attendreQue([&] { return ouverte<FeuilleMessageSaas>(e) == nullptr; }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Notification envoyée : 2 / 3 appareil(s)."));
}

TEST_F(SaasConsoleTest, MessageATousLesCiblesEtEchecs) {
  auto* e = ouvrir();
  bouton(e, "notifierCibles")->click();
  auto* f = feuille<FeuilleMessageSaas>(e);
  ASSERT_NE(f, nullptr);
  // Opened from the button for all targets, the sheet works on the filtered set and not on one
  // firm: its title gives their number, and its check asks for the group kind of target.
  EXPECT_TRUE(f->groupe());
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(),
            QStringLiteral("Notifier 45 entreprise(s)"));
  attendreJoi(f);
  // 45 firms, those with 1 to 3 devices reachable.
  EXPECT_EQ(f->findChild<BoiteJoi*>()->texte(),
            QStringLiteral("34 sur 45 destinataire(s) ont l'application et recevront la notification."));
  EXPECT_EQ(requetes(QStringLiteral("joignables")).last().champ(QStringLiteral("cible_type")),
            QStringLiteral("entreprise"));
  taper(f, "message", QStringLiteral("Maintenance ce soir."));
  capturer(QStringLiteral("message_groupe"), f);

  // Each behaviour lists its delay, status, body, content type and the number of requests it
  // serves, here one. The server's own message is shown when there is one, and a generic failure
  // when it is absent. A body that is not JSON and a status of 500 both read as a connection
  // error.
  const struct {
    ComportementEssai comportement;
    const char* attendu;
  } echecs[] = {
      {{0, 200, R"({"status":"error","message":"Crédit push épuisé"})", "application/json", 1},
       "Crédit push épuisé"},
      {{0, 200, R"({"status":"error"})", "application/json", 1}, "Échec."},
      {{0, 200, "Notice: erreur", "text/html", 1}, "Connexion impossible."},
      {{0, 500, "{}", "application/json", 1}, "Connexion impossible."},
  };
  for (const auto& c : echecs) {
    // Set again for each case, because it serves a single request. The same sheet is used
    // throughout: after a failure it stays open with its button enabled, so the text already typed
    // can be sent again.
    serveurEssai().setComportement(kApiSaas, c.comportement);
    bouton(f, "envoyer")->click();
    ASSERT_TRUE(attendreQue([&] { return bouton(f, "envoyer")->isEnabled(); }));
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(c.attendu));
    EXPECT_TRUE(f->isVisible());
  }
  serveurEssai().effacerComportements();
  bouton(f, "envoyer")->click();
  ASSERT_TRUE(attendreQue([&] { return ouverte<FeuilleMessageSaas>(e) == nullptr; }));
  // Four failed sends, then the one that went through.
  EXPECT_EQ(requetes(QStringLiteral("envoyer_groupe")).size(), 5);
  EXPECT_EQ(BarreMessage::dernier(),
            QStringLiteral("Notification envoyée : 56 / 67 appareil(s) · 45 entreprise(s)."));
}

TEST_F(SaasConsoleTest, MessageAuxParents) {
  auto* e = ouvrir();
  e->findChild<QToolButton*>(QStringLiteral("notifierParents"))->click();
  auto* f = feuille<FeuilleParentsSaas>(e);
  ASSERT_NE(f, nullptr);
  // The first check asks for the empty number.
  attendreJoi(f);
  RequeteHttp joi = requetes(QStringLiteral("joignables")).last();
  EXPECT_EQ(joi.champ(QStringLiteral("cible_type")), QStringLiteral("parent_one"));
  // The field has to be sent even when the number is empty, hence a check of its presence besides
  // that of its value.
  EXPECT_TRUE(joi.aChamp(QStringLiteral("tel")));
  EXPECT_EQ(joi.champ(QStringLiteral("tel")), QString());
  EXPECT_EQ(f->findChild<BoiteJoi*>()->ligne().genre, saasConsole::GenreJoi::Injoignable);

  // Ten digits typed quickly: one check, half a second after the last.
  horloge::simulerDelais(true);
  // Nothing may be in flight when the count is taken, or a late request would pass for one caused
  // by the typing.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  const int avant = requetes(QStringLiteral("joignables")).size();
  auto* numero = f->findChild<QLineEdit*>(QStringLiteral("numero"));
  for (const QChar c : QStringLiteral("0990000001")) {
    QTest::keyClicks(numero, QString(c));
    avancerHorloge(300);
  }
  // 300 ms have run since the last digit, so this stops one millisecond short of kDelaiNumeroMs,
  // and the step of 1 below completes it.
  avancerHorloge(FeuilleParentsSaas::kDelaiNumeroMs - 301);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  EXPECT_EQ(requetes(QStringLiteral("joignables")).size(), avant);
  avancerHorloge(1);
  ASSERT_TRUE(attendreQue(
      [&] { return requetes(QStringLiteral("joignables")).size() == avant + 1 && !f->verification(); }));
  // A further wait of two pauses shows that none of the earlier digits left a check pending.
  avancerHorloge(FeuilleParentsSaas::kDelaiNumeroMs * 2);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  EXPECT_EQ(requetes(QStringLiteral("joignables")).size(), avant + 1);
  EXPECT_EQ(requetes(QStringLiteral("joignables")).last().champ(QStringLiteral("tel")),
            QStringLiteral("0990000001"));
  EXPECT_EQ(f->findChild<BoiteJoi*>()->ligne().genre, saasConsole::GenreJoi::Joignable);
  taper(f, "message", QStringLiteral("Réunion des parents samedi."));
  capturer(QStringLiteral("parents_un"), f);

  // One number, a blank title: sent blank, with its route.
  taper(f, "titre", QString());
  bouton(f, "envoyer")->click();
  ASSERT_TRUE(attendreQue([&] { return ouverte<FeuilleParentsSaas>(e) == nullptr; }));
  // A send to a parent goes to the push path and not to the console's: the sender is named idm and
  // the filter fields are absent.
  RequeteHttp envoi = serveurEssai().requetesRecues(cheminsEssai::kPush).last();
  EXPECT_EQ(clesSaas(envoi), (QStringList{"action", "idm", "tel", "titre", "message", "route"}));
  EXPECT_EQ(envoi.champ(QStringLiteral("action")), QStringLiteral("push_tel"));
  EXPECT_EQ(envoi.champ(QStringLiteral("idm")), kEditeur);
  // A single number keeps a blank title as it is, whereas the send to all parents further down
  // replaces it with the default title.
  EXPECT_EQ(envoi.champ(QStringLiteral("titre")), QString());
  EXPECT_EQ(envoi.champ(QStringLiteral("route")), QStringLiteral("notifications"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Notification envoyée : 2 / 2 appareil(s)."));

  // Again: a blank number is refused before the message is looked at.
  e->findChild<QToolButton*>(QStringLiteral("notifierParents"))->click();
  f = feuille<FeuilleParentsSaas>(e);
  bouton(f, "envoyer")->click();
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Saisissez le numéro."));
  EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("numero"))->text(), QString());  // a new sheet

  // "Tous les parents": checked at once, the number hidden, and a confirmation before sending.
  bouton(f, "puce_all")->click();
  // Delays are still simulated and the clock is not moved here, so a check that waited for the
  // typing pause would not have begun.
  EXPECT_TRUE(f->verification());
  EXPECT_FALSE(f->findChild<QLineEdit*>(QStringLiteral("numero"))->isVisible());
  attendreJoi(f);
  EXPECT_EQ(requetes(QStringLiteral("joignables")).last().champ(QStringLiteral("cible_type")),
            QStringLiteral("parent_all"));
  EXPECT_EQ(f->findChild<BoiteJoi*>()->texte(),
            QStringLiteral("3 sur 4 destinataire(s) ont l'application et recevront la notification."));
  bouton(f, "envoyer")->click();
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Saisissez le message."));
  taper(f, "message", QStringLiteral("Rentrée lundi."));
  taper(f, "titre", QStringLiteral(" "));
  capturer(QStringLiteral("parents_tous"), f);
  // Taken before the confirmation boxes, to show that cancelling adds no request.
  const int pousses = serveurEssai().requetesRecues(cheminsEssai::kPush).size();
  // The order matters: cancelling has to leave the sheet open with its text, and confirming then
  // uses that same sheet, which closes.
  for (const char* reponse : {"annuler", "confirmer"}) {
    bouton(f, "envoyer")->click();
    // Starts at null on each turn and is matched on visibility, since the box of the first turn
    // may still be among the sheet's children.
    QMessageBox* boite = nullptr;
    ASSERT_TRUE(attendreQue([&] {
      for (auto* b : f->findChildren<QMessageBox*>(QStringLiteral("confirmerParents")))
        if (b->isVisible()) boite = b;
      return boite != nullptr;
    }));
    EXPECT_EQ(boite->windowTitle(), QStringLiteral("Confirmer"));
    EXPECT_EQ(boite->text(), QStringLiteral("Envoyer cette notification à TOUS les parents ?"));
    boite->findChild<QPushButton*>(QString::fromLatin1(reponse))->click();
    if (QLatin1String(reponse) == QLatin1String("annuler"))
      laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
    if (QLatin1String(reponse) == QLatin1String("annuler")) {
      EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPush).size(), pousses);
      EXPECT_TRUE(f->isVisible());
    }
  }
  ASSERT_TRUE(attendreQue([&] { return ouverte<FeuilleParentsSaas>(e) == nullptr; }));
  envoi = serveurEssai().requetesRecues(cheminsEssai::kPush).last();
  // No tel and no route this time, and the sender goes as idm_admin, unlike the send to one
  // number.
  EXPECT_EQ(clesSaas(envoi), (QStringList{"action", "idm_admin", "titre", "message"}));
  EXPECT_EQ(envoi.champ(QStringLiteral("action")), QStringLiteral("push_all_parents"));
  EXPECT_EQ(envoi.champ(QStringLiteral("titre")), QStringLiteral("MERUVA"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Notification envoyée : 5 / 6 appareil(s)."));
}
}  // namespace
