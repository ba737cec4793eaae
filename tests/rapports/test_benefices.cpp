#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QToolButton>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "rapports/chartprofit.h"
#include "rapports/profit_service.h"
#include "rapports/rapport_benefices.h"
#include "rapports_fixture.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/navigateur.h"

namespace {

// Goes through a temporary file because pdftotext is given a path; the last "-" sends its text to
// standard output. With -layout, columns stay side by side, so a date and its amount can be
// matched on one line. If the file can't be opened or the tool doesn't start, the result is empty
// and the checks for expected text fail.
QString texteDuPdfRapport(const QByteArray& pdf) {
  QTemporaryFile f(QDir::temp().filePath(QStringLiteral("meruva_XXXXXX.pdf")));
  if (!f.open()) return {};
  f.write(pdf);
  // The buffered bytes must reach the file before another process opens it by name.
  f.flush();
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                        QStringLiteral("UTF-8"), f.fileName(), QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Filters and charges are tied to idm M1 and id_suc S1, so a test that wants a line left out for
// its branch has to seed it elsewhere, as septembre does with S2.
class Benefices : public RapportsTest {
 protected:
  // Takes ISO dates, and both ends belong to the period. A string in another format gives an
  // invalid QDate rather than an error. enLigne chooses the server instead of the local tables.
  FiltreBenefices filtre(const QString& debut, const QString& fin, bool enLigne = false) {
    FiltreBenefices f;
    f.idm = QStringLiteral("M1");
    f.idSuc = QStringLiteral("S1");
    f.debut = QDate::fromString(debut, Qt::ISODate);
    f.fin = QDate::fromString(fin, Qt::ISODate);
    f.enLigne = enLigne;
    return f;
  }
  // The defaults describe a row that counts: type Charge with status 0. The values are bound in
  // the order of the SQL columns (status, type, amount, currency, date), which is not the order of
  // the parameters.
  void charge(const QString& date, const QString& devise, double montant,
              const QString& type = QStringLiteral("Charge"), const QString& statut = QStringLiteral("0")) {
    partout(QStringLiteral(
                "INSERT INTO depenses (idm, id_suc, status, type_depense, montant, devise, date_operation) "
                "VALUES ('M1', 'S1', ?, ?, ?, ?, ?)"),
            {statut, type, montant, devise, date});
  }
  // September 2025: paid lines in two currencies, lines left out, charges of each kind.
  void septembre() {
    // The margin is the first amount minus the second, here 100 - 60 = 40. With the lines below, 1
    // September reaches 40 + 6 + 6 + 18 = 70 USD, because a missing or empty currency counts as
    // USD, and 5000 - 3000 = 2000 FC.
    vente(QStringLiteral("2025-09-01"), QStringLiteral("USD"), 100, 60);
    vente(QStringLiteral("2025-09-01"), QStringLiteral("FC"), 5000, 3000);
    vente(QStringLiteral("2025-09-01"), QString(), 10, 4);               // NULL: default currency
    vente(QStringLiteral("2025-09-01"), QStringLiteral(""), 10, 4);      // empty: default currency
    vente(QStringLiteral("2025-09-02"), QStringLiteral("USD"), 50, 50);  // a day of exactly 0
    vente(QStringLiteral("2025-09-30"), QStringLiteral("USD"), 20, 10);  // the inclusive end
    // Sales that must stay out carry 999 and charges that must stay out carry 1000, so one counted
    // by mistake would visibly upset the small expected totals.
    vente(QStringLiteral("2025-10-01"), QStringLiteral("USD"), 999, 0);  // the next day
    vente(QStringLiteral("2025-08-31"), QStringLiteral("USD"), 999, 0);  // the day before
    vente(QStringLiteral("2025-09-01"), QStringLiteral("USD"), 30, 12, 1, {}, {},
          QStringLiteral("5"));  // credit: its margin counts on its day
    vente(QStringLiteral("2025-09-03"), QStringLiteral("USD"), 999, 0, 1, {}, {},
          QStringLiteral("3"));  // basket
    vente(QStringLiteral("2025-09-03"), QStringLiteral("USD"), 999, 0, 1, {}, {}, QStringLiteral("0"),
          QStringLiteral("S2"));  // another branch
    charge(QStringLiteral("2025-09-05"), QStringLiteral("USD"), 15);
    charge(QStringLiteral("2025-09-05"), QStringLiteral("EUR"), 7);  // a currency with charges only
    charge(QStringLiteral("2025-09-05"), QStringLiteral("USD"), 1000, QStringLiteral("Investissement"));
    charge(QStringLiteral("2025-09-05"), QStringLiteral("USD"), 1000, QStringLiteral("Charge"),
           QStringLiteral("1"));
  }
};

// Local and stand-in answers agree, over the edge cases of the period and the lines counted.
TEST_F(Benefices, ChiffresLocauxEtEnLigne) {
  septembre();
  for (const bool enLigne : {false, true}) {
    SCOPED_TRACE(enLigne ? "en ligne" : "local");
    const ChiffresBenefices c = attendre(profitService::charger(filtre("2025-09-01", "2025-09-30", enLigne)));
    // The days are the 1st, the 2nd and the 30th. The 3rd has only a basket line and a line of
    // another branch, and the 5th has only charges, which create no day. The ASSERT protects the
    // indexing that follows.
    ASSERT_EQ(c.jours.size(), 3);
    EXPECT_EQ(c.jours[0].date, QStringLiteral("2025-09-30"));  // newest first, end included
    EXPECT_EQ(c.jours[2].date, QStringLiteral("2025-09-01"));
    EXPECT_DOUBLE_EQ(c.jours[2].totals.value(QStringLiteral("USD")), 40 + 6 + 6 + 18);
    EXPECT_DOUBLE_EQ(c.jours[2].totals.value(QStringLiteral("FC")), 2000);
    // Presence is checked apart from the amount, because value() returns 0 for a missing key and
    // could not tell a day at zero from a currency that is absent.
    EXPECT_TRUE(c.jours[1].totals.contains(QStringLiteral("USD")));
    EXPECT_DOUBLE_EQ(c.jours[1].totals.value(QStringLiteral("USD")), 0);
    // 70 on the 1st, 0 on the 2nd and 10 on the 30th.
    EXPECT_DOUBLE_EQ(c.profits.value(QStringLiteral("USD")), 80);
    // EUR is absent: it has a charge but no sale, so it appears among the charges alone.
    EXPECT_EQ(c.profits.keys(), (QStringList{QStringLiteral("FC"), QStringLiteral("USD")}));
    EXPECT_DOUBLE_EQ(c.charges.value(QStringLiteral("USD")), 15);  // neither investment nor deleted
    EXPECT_DOUBLE_EQ(c.charges.value(QStringLiteral("EUR")), 7);
  }
  // The local pass sends nothing, so both recorded requests come from the online pass: the profits
  // first, then the charges.
  const auto requetes = serveurEssai().requetesRecues(QString::fromLatin1(profitService::kChemin));
  ASSERT_EQ(requetes.size(), 2);
  EXPECT_EQ(requetes[0].valeur(QStringLiteral("date_fin")),
            QStringLiteral("2025-09-30"));  // inclusive online
  EXPECT_EQ(requetes[1].valeur(QStringLiteral("action")), QStringLiteral("get_charges"));
}

// With jc_actif at oui, a sale belongs to the day in its journee column, so the sale of the 2nd is
// reported on the 1st. With the setting at non, the same rows go back to date_operation and the
// 1st is empty.
TEST_F(Benefices, JourneeCommercialeComptePourLaVeille) {
  vente(QStringLiteral("2025-09-02"), QStringLiteral("USD"), 30, 0);
  vente(QStringLiteral("2025-09-03"), QStringLiteral("USD"), 5, 0);
  {
    // The inner block ends this object's life before the service starts reading.
    const proprietaires::PorteeEssai essai;
    // The sale amounts, 30 and 5, serve as keys to tell the two rows apart.
    semis(base()).execute(QStringLiteral("UPDATE ventes SET journee = '2025-09-01' WHERE tot_pv = 30"));
    semis(base()).execute(QStringLiteral("UPDATE ventes SET journee = '' WHERE tot_pv = 5"));
  }
  PreferencesStore::instance().setString(QStringLiteral("jc_actif"), QStringLiteral("oui"));
  const ChiffresBenefices c = attendre(profitService::charger(filtre("2025-09-01", "2025-09-03")));
  ASSERT_EQ(c.jours.size(), 2);
  EXPECT_EQ(c.jours[1].date, QStringLiteral("2025-09-01"));
  EXPECT_EQ(c.jours[0].date, QStringLiteral("2025-09-03"));  // empty journee: its date_operation
  // The setting is read again at each load: the row has not changed, yet the 1st now holds no day.
  PreferencesStore::instance().setString(QStringLiteral("jc_actif"), QStringLiteral("non"));
  EXPECT_EQ(attendre(profitService::charger(filtre("2025-09-01", "2025-09-01"))).jours.size(), 0);
}

// A failure of either request must reject the whole load with an ErreurMeruva, so that profits
// never come back without their charges. The cases cover an error status with a message, data of
// the wrong shape, an HTTP 500 that is not JSON, and an error on the second request alone.
TEST_F(Benefices, EchecsDuServeur) {
  septembre();
  const struct {
    int statut;
    const char* corps;
    // Null means that the exception type is enough and the wording is not compared.
    const char* attendu;
    bool charges;  // the failure hits the charges request
  } cas[] = {
      {200, R"({"status":"error","message":"Compte suspendu"})", "Exception: Compte suspendu", false},
      {200, R"({"status":"success","data":{}})", "Réponse inattendue du serveur.", false},
      {500, "panne", nullptr, false},
      {200, R"({"status":"error","message":"Charges indisponibles"})", "Exception: Charges indisponibles",
       true},
  };
  for (const auto& c : cas) {
    serveurEssai().effacerComportements();
    // The interceptor writes to n by reference, so no request may reach it once this pass of the
    // loop is over.
    int n = 0;
    const bool charges = c.charges;
    const int statut = c.statut;
    const QByteArray corps(c.corps);
    serveurEssai().setIntercepteur(
        [&n, charges, statut, corps](const RequeteHttp& r) -> std::optional<ReponseHttp> {
          if (r.chemin != QLatin1String(profitService::kChemin)) return std::nullopt;
          if (charges && r.valeur(QStringLiteral("action")) != QLatin1String("get_charges"))
            return std::nullopt;
          ++n;
          ReponseHttp rep;
          rep.statut = statut;
          rep.corps = corps;
          rep.typeContenu = QByteArrayLiteral("application/json");
          return rep;
        });
    try {
      attendre(profitService::charger(filtre("2025-09-01", "2025-09-30", true)));
      // Reached only if the load accepted the bad answer.
      ADD_FAILURE() << c.corps;
    } catch (const ErreurMeruva& e) {
      if (c.attendu) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.attendu)) << c.corps;
      }
    }
    // One request exactly: nothing is tried again, and when the profit request fails the charges
    // are not even asked for.
    EXPECT_EQ(n, 1) << c.corps;
  }
}

// Each row carries both amounts: `profit` is read by the profit request, `total` by the charges one.
TEST_F(Benefices, MontantsDesReponsesEnLigne) {
  struct Cas {
    // Raw JSON fragments, pasted as they are into the body. Inner quotes make a string, while 2
    // and null go in as a number and a null.
    const char* profit;
    const char* total;
    const char* erreur;  // nullptr: the figures below
    double chiffre, charge;
  } cas[] = {
      {R"("abc")", "1", "« profit » n'est pas un nombre : « abc »", 0, 0},
      {R"({"v":1})", "1", "« profit » n'est pas un nombre : « ? »", 0, 0},
      {"2", R"("1,2,3")", "« total » n'est pas un nombre : « 1,2,3 »", 0, 0},
      {"null", R"("")", nullptr, 0, 0},
      {R"(" 12,5 ")", "3", nullptr, 12.5, 3},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.profit + std::string(" / ") + c.total);
    const QByteArray corps = QByteArrayLiteral(R"({"status":"success","data":[{"jour":"2025-09-01",)") +
                             R"("devise":"USD","profit":)" + c.profit + R"(,"total":)" + c.total + "}]}";
    // The answer is set for the path and not for one action, so the profit and charges requests
    // both receive this same row.
    serveurEssai().setComportement(QString::fromLatin1(profitService::kChemin),
                                   {0, 200, corps, "application/json"});
    QString erreur;
    ChiffresBenefices chiffres;
    try {
      chiffres = attendre(profitService::charger(filtre("2025-09-01", "2025-09-30", true)));
    } catch (const ErreurMeruva& e) {
      erreur = e.message();
    }
    // An empty text stands for success, so this one comparison catches both a refusal that was not
    // expected and one that is missing.
    EXPECT_EQ(erreur, c.erreur ? QString::fromUtf8(c.erreur) : QString());
    if (c.erreur) continue;
    ASSERT_EQ(chiffres.jours.size(), 1);
    // The fallback of -1 separates an absent currency from a true 0. A null profit and an empty
    // total both count as 0 and still create their USD entry, while " 12,5 " loses its blanks and
    // has its comma read as the decimal mark, giving 12.5.
    EXPECT_DOUBLE_EQ(chiffres.jours[0].totals.value(QStringLiteral("USD"), -1), c.chiffre);
    EXPECT_DOUBLE_EQ(chiffres.charges.value(QStringLiteral("USD"), -1), c.charge);
  }
}

// Shows the screen inside a real navigator and puts an empty widget in place of the PDF viewer,
// which records the path it was asked to open. The page registration and the date picker are not
// held by the fixture object, so TearDown has to undo both.
class EcranBenefices : public Benefices {
 protected:
  void SetUp() override {
    Benefices::SetUp();
    // The lambda uses members of this fixture, so the page must be withdrawn before the fixture is
    // destroyed.
    Pages::enregistrer(QStringLiteral("LirePDF"), [this](const QVariantMap& a) {
      ouverts << a.value(QStringLiteral("chemin")).toString();
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("LirePDF"));
      return w;
    });
    nav.resize(900, 700);
    nav.show();
  }
  void TearDown() override {
    Pages::retirer(QStringLiteral("LirePDF"));
    // The picker is set on the class and not on one screen; left in place, it would answer for the
    // next test.
    ProfitChart::setChoixDate({});
    Benefices::TearDown();
  }
  // The screen starts its first load by itself, so preferences and sales that should count in it
  // have to be in place before this call.
  ProfitChart* ouvrir() {
    auto* e = new ProfitChart;
    nav.push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->enChargement(); }, 30000));
    return e;
  }
  // Polls for up to 30 seconds and returns null if no dialog shows, hence the ASSERT in each
  // caller. Only a visible dialog is accepted, because one that has already been answered could
  // still be a child of the window when a second is awaited.
  QDialog* dialogue() {
    QDialog* d = nullptr;
    attendreQue(
        [&] {
          for (QDialog* x : nav.window()->findChildren<QDialog*>(QStringLiteral("RapportGenere")))
            if (x->isVisible()) d = x;
          return d != nullptr;
        },
        30000);
    return d;
  }
  Navigateur nav;
  // Paths given to the viewer, in opening order. Tests wait for its size to grow to know that a
  // PDF is ready to be read.
  QStringList ouverts;
};

TEST_F(EcranBenefices, JoursResumeEtReglesDesDates) {
  const QDate auj = QDate::currentDate();
  const QDate premier(auj.year(), auj.month(), 1);
  // The 1st is the one day sure to lie between the start of the month and today, whatever the date
  // of the run.
  vente(premier.toString(Qt::ISODate), QStringLiteral("USD"), 100, 40);
  vente(premier.toString(Qt::ISODate), QStringLiteral("FC"), 100, 100);
  charge(premier.toString(Qt::ISODate), QStringLiteral("EUR"), 12);
  ProfitChart* e = ouvrir();
  EXPECT_EQ(e->debut(), premier);
  EXPECT_EQ(e->fin(), auj);
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("sousTitre"))->text(), QStringLiteral("Gombe"));
  auto* carte = e->findChild<QWidget*>(QStringLiteral("jour_") + premier.toString(Qt::ISODate));
  ASSERT_TRUE(carte);
  EXPECT_EQ(carte->findChild<QLabel*>(QStringLiteral("date"))->text(),
            QLocale(QLocale::French).toString(premier, QStringLiteral("dddd dd/MM/yyyy")));
  // Sold for 100 at a cost of 100: a currency at zero is still shown, with a no-break space before
  // its code.
  EXPECT_EQ(carte->findChild<QLabel*>(QStringLiteral("montant_FC"))->text(), QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(carte->findChild<QLabel*>(QStringLiteral("montant_USD"))->text(),
            QStringLiteral("60,00\u00a0USD"));
  EXPECT_FALSE(carte->findChild<QLabel*>(QStringLiteral("montant_EUR")));  // charges only: no day amount
  EXPECT_DOUBLE_EQ(e->chiffres().charges.value(QStringLiteral("EUR")), 12);
  EXPECT_TRUE(e->findChild<QWidget*>(QStringLiteral("resume"))->isVisible());
  capturer(e, QStringLiteral("benefices"));
  theme::appliquer(true);
  capturer(e, QStringLiteral("benefices"));
  // The theme applies beyond this screen, so the light one is put back before going on.
  theme::appliquer(false);

  // A start after the end pushes the end; an end before the start pulls the start.
  const struct {
    bool debut;
    QDate choisie, debutAttendu, finAttendue;
  } cas[] = {{true, QDate(2025, 9, 10), QDate(2025, 9, 10), auj},
             {false, QDate(2025, 9, 5), QDate(2025, 9, 5), QDate(2025, 9, 5)},
             {true, QDate(2025, 9, 8), QDate(2025, 9, 8), QDate(2025, 9, 8)},
             {false, QDate(2025, 9, 20), QDate(2025, 9, 8), QDate(2025, 9, 20)}};
  // The cases share one screen, and each starts from the dates left by the one before. An end on
  // the 5th pulls the start back from the 10th; a start on the 8th then pushes the end from the
  // 5th to the 8th; an end on the 20th leaves the start alone.
  for (const auto& c : cas) {
    // Answers at once with the date of the case, so no calendar has to be opened or clicked.
    ProfitChart::setChoixDate(
        [d = c.choisie](QWidget*, QDate) -> QCoro::Task<std::optional<QDate>> { co_return d; });
    attendre(e->_pickDate(c.debut));
    EXPECT_EQ(e->debut(), c.debutAttendu);
    EXPECT_EQ(e->fin(), c.finAttendue);
  }
  // The period is now 8 to 20 September 2025, where nothing was seeded.
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }, 30000));
  EXPECT_TRUE(e->chiffres().jours.isEmpty());
  EXPECT_TRUE(e->findChild<QWidget*>(QStringLiteral("aucunBenefice"))->isVisible());
  ProfitChart::setChoixDate(
      [](QWidget*, QDate) -> QCoro::Task<std::optional<QDate>> { co_return std::nullopt; });
  attendre(e->_pickDate(true));  // cancelled: nothing changes
  EXPECT_EQ(e->debut(), QDate(2025, 9, 8));
  e->revenirAuMoisCourant();
  EXPECT_EQ(e->debut(), premier);
  // Waits for days as well as for the end of loading, since the figures on screen were empty
  // before the return to the current month.
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement() && !e->chiffres().jours.isEmpty(); }, 30000));

  e->findChild<QToolButton*>(QStringLiteral("retour"))->click();
  EXPECT_EQ(nav.courant()->objectName(), QStringLiteral("Dashboard"));
}

// The latest request wins even when an older one answers last; a failure keeps the figures.
TEST_F(EcranBenefices, SeuleLaDerniereDemandeCompteEtUnEchecGardeLesChiffres) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  vente(QStringLiteral("2025-09-01"), QStringLiteral("USD"), 100, 40);
  vente(QStringLiteral("2025-09-20"), QStringLiteral("USD"), 10, 0);
  ProfitChart* e = ouvrir();
  // The 1st of September alone answers slowly; the newer request (1st to 20th) first.
  ComportementEssai lent;
  lent.retenue = std::make_shared<std::atomic<bool>>(true);  // until the later answer is in
  lent.fois = 1;
  serveurEssai().setComportement(QString::fromLatin1(profitService::kChemin), lent);
  // Counted before the change of date, so that the wait below notices the new request and not
  // those made on opening.
  const qsizetype recuesLent =
      serveurEssai().requetesRecues(QString::fromLatin1(profitService::kChemin)).size();
  e->_appliquerDate(false, QDate(2025, 9, 1));  // the start is pulled back to the 1st
  ASSERT_TRUE(attendreQue([&] {
    return serveurEssai().requetesRecues(QString::fromLatin1(profitService::kChemin)).size() > recuesLent;
  }));  // held
  // Cleared only once the slow request has arrived; any sooner, it could be answered at once and
  // the two answers would not cross.
  serveurEssai().effacerComportements();
  e->_appliquerDate(false, QDate(2025, 9, 20));  // fast: 1st to 20th
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }, 30000));
  lent.retenue->store(false);  // the slow answer comes now, after the later one
  // The late answer must be received and its events handled before the figures are read, or the
  // test could pass without having seen it.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  // Two days and 60 + 10 = 70 come from the newer request. The older one, for the 1st alone, would
  // have left one day and 60.
  EXPECT_EQ(e->chiffres().jours.size(), 2);
  EXPECT_DOUBLE_EQ(e->chiffres().profits.value(QStringLiteral("USD")), 70);

  ComportementEssai refus;
  refus.corps = R"({"status":"error","message":"Charges indisponibles"})";
  refus.statut = 200;
  refus.typeContenu = "application/json";
  // The profits still arrive and only the charges fail, which is the case where half of a new
  // result might replace the old one.
  serveurEssai().setIntercepteur([refus](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur(QStringLiteral("action")) != QLatin1String("get_charges")) return std::nullopt;
    ReponseHttp rep;
    rep.corps = refus.corps;
    rep.typeContenu = refus.typeContenu;
    return rep;
  });
  e->_appliquerDate(true, QDate(2025, 9, 15));
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }, 30000));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Erreur chargement bénéfices: Exception: Charges indisponibles"));
  // A successful load from the 15th to the 20th would hold one day, so two days show that the old
  // figures are still there.
  EXPECT_EQ(e->chiffres().jours.size(), 2);  // previous figures kept
  EXPECT_EQ(e->debut(), QDate(2025, 9, 15));

  // The PDF states the period of the figures it prints, not the fields of the failed reload.
  serveurEssai().effacerComportements();
  // Started without being awaited, because the task goes on through a dialog that the test itself
  // has to click.
  lancerTache(e->_openProfitReport(), QStringLiteral("test"));
  QDialog* d = dialogue();
  ASSERT_TRUE(d);
  d->findChild<QPushButton*>(QStringLiteral("afficher"))->click();
  ASSERT_TRUE(attendreQue([&] { return ouverts.size() == 1; }, 30000));
  QFile f(ouverts[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Période: 01/09/2025\\s+→\\s+20/09/2025"))
                  .match(texteDuPdfRapport(f.readAll()))
                  .hasMatch());
}

// Follows the export from its refusal on an empty period to the two actions of the dialog:
// afficher opens a working copy, while sauvegarder writes under the documents folder and opens
// that file.
TEST_F(EcranBenefices, RapportPdfEtSesActions) {
  // The empty entreprise makes the title fall back to MERUVA, which is checked in the text below.
  reglerPreferences({"entreprise=", "telephone=+243 81 000 0000", "nom=Amani"});
  ProfitChart* e = ouvrir();
  // Can be awaited directly because a refusal opens no dialog.
  attendre(e->_openProfitReport());  // no day: refused, nothing written
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucune donnée à exporter sur cette période."));

  // Sixty days, one of them at 0: several pages.
  for (int i = 0; i < 60; ++i)
    vente(QDate(2025, 7, 1).addDays(i).toString(Qt::ISODate), QStringLiteral("USD"), i == 3 ? 10 : 1234.5,
          10);
  // 1 July plus 59 days is 29 August (31 days in July and 29 in August), so the period holds
  // exactly the sixty seeded days.
  e->_appliquerDate(true, QDate(2025, 7, 1));
  e->_appliquerDate(false, QDate(2025, 8, 29));
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement() && e->chiffres().jours.size() == 60; }, 30000));
  // Points the documents folder into the test's own directory, so that saving writes nothing among
  // the user's documents.
  chemins::setDossierDocuments(dossier() + QStringLiteral("/docs"));

  lancerTache(e->_openProfitReport(), QStringLiteral("test"));
  QDialog* d = dialogue();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Rapport généré"));
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("partager")));
  EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("fermer")));
  d->findChild<QPushButton*>(QStringLiteral("afficher"))->click();
  ASSERT_TRUE(attendreQue([&] { return ouverts.size() == 1; }, 30000));
  const QString travail = ouverts[0];
  EXPECT_TRUE(QFileInfo(travail).fileName().startsWith(QStringLiteral("rapportBenefices_")));
  EXPECT_EQ(QFileInfo(travail).absolutePath(), QFileInfo(copieTravail::dossier()).absoluteFilePath());
  QFile f(travail);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString texte = texteDuPdfRapport(f.readAll());
  EXPECT_TRUE(texte.contains(QStringLiteral("MERUVA")));
  EXPECT_TRUE(texte.contains(QStringLiteral("RAPPORT DES BÉNÉFICES")));
  EXPECT_TRUE(texte.contains(QStringLiteral("Gombe")));
  EXPECT_FALSE(texte.contains(QStringLiteral("Adresse")));  // blank pair left out
  EXPECT_TRUE(texte.contains(QStringLiteral("Tél: +243 81 000 0000")));
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("Période: 01/07/2025\\s+→\\s+29/08/2025")).match(texte).hasMatch());
  EXPECT_TRUE(texte.contains(QStringLiteral("Succursale: Gombe")));
  EXPECT_TRUE(texte.contains(QStringLiteral("Jours: 60")));
  // Index 3 is 4 July, sold for 10 at a cost of 10. In the PDF, a profit of zero prints as a dash,
  // unlike the 0,00 shown on the screen.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("04/07/2025\\s+-\\n")).match(texte).hasMatch())
      << qPrintable(texte.left(3000));
  // 1234.5 - 10 = 1224.5. Only the end of the number is searched, which keeps the thousands
  // separator out of the check.
  EXPECT_TRUE(texte.contains(QStringLiteral("224,50")));
  EXPECT_TRUE(texte.contains(QStringLiteral("Bénéfice net (USD)")));
  // Two or three pages are both accepted; the point is that the table continues past the first
  // page.
  EXPECT_TRUE(texte.contains(QStringLiteral("Page 1 / 3")) || texte.contains(QStringLiteral("Page 1 / 2")));
  EXPECT_TRUE(texte.contains(QStringLiteral("Page 2 / ")));

  nav.back();  // from the viewer to the report
  lancerTache(e->_openProfitReport(), QStringLiteral("test"));
  d = dialogue();
  ASSERT_TRUE(d);
  d->findChild<QPushButton*>(QStringLiteral("sauvegarder"))->click();
  ASSERT_TRUE(attendreQue([&] { return ouverts.size() == 2; }, 30000));
  EXPECT_EQ(QFileInfo(ouverts[1]).absolutePath(), dossier() + QStringLiteral("/docs/Quovane"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^rapportBenefices_\\d{6}_\\d{6}\\.pdf$"))
                  .match(QFileInfo(ouverts[1]).fileName())
                  .hasMatch());
}

// Feeds hand-made figures straight to the generator, with no database, server or screen, hence a
// plain TEST without a fixture.
TEST(RapportBenefices, TitreSansRepetitionEtToutesLesSuccursales) {
  DonneesRapportBenefices d;
  // The firm and the branch have the same name, which the title must print once. succursale holds
  // another text, so the branch line can't add to the count.
  d.entreprise = QStringLiteral("Kivu Market");
  d.nomSuccursale = QStringLiteral("Kivu Market");
  d.debut = d.fin = QDate(2025, 9, 1);
  d.succursale = QStringLiteral("Toutes");
  d.chiffres.jours = {{QStringLiteral("2025-09-01"), {{QStringLiteral("USD"), 5}}}};
  d.chiffres.profits = {{QStringLiteral("USD"), 5}};
  // EUR has no profit, so its net is 0 - 3 = -3. A report that listed only the currencies with
  // profits would lose this charge.
  d.chiffres.charges = {{QStringLiteral("EUR"), 3}};
  const QString texte = texteDuPdfRapport(rapportBenefices::generer(d));
  EXPECT_EQ(texte.count(QStringLiteral("Kivu Market")), 1);
  EXPECT_TRUE(texte.contains(QStringLiteral("Succursale: Toutes")));
  EXPECT_TRUE(texte.contains(QStringLiteral("Charges (EUR)")));
  EXPECT_TRUE(texte.contains(QStringLiteral("-3,00")));  // net of a currency with charges only
  EXPECT_TRUE(texte.contains(QStringLiteral("Page 1 / 1")));
}

}  // namespace
