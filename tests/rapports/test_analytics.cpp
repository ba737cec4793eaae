#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "rapports/analytics_service.h"
#include "rapports/dashboard_ventes_analytics.h"
#include "rapports_fixture.h"
#include "support/semis_essai.h"
#include "ui/graphiques/graphique_series.h"

namespace {

// Flattens rows to text such as "3|USD|190|52", joined by semicolons, so a failed comparison
// prints readable values. Row order is kept, which makes it part of what an equality check
// verifies.
QString texte(const QList<LigneTendance>& l) {
  QStringList t;
  for (const auto& r : l) t << QStringLiteral("%1|%2|%3|%4").arg(r.m).arg(r.devise).arg(r.ca).arg(r.qte);
  return t.join(QLatin1Char(';'));
}
QString texte(const QList<LigneCategorie>& l) {
  QStringList t;
  for (const auto& r : l) t << QStringLiteral("%1|%2|%3").arg(r.cat, r.devise).arg(r.val);
  return t.join(QLatin1Char(';'));
}
QString texte(const QList<LigneTop>& l) {
  QStringList t;
  for (const auto& r : l) t << QStringLiteral("%1|%2|%3|%4").arg(r.prod, r.devise).arg(r.qte).arg(r.ca);
  return t.join(QLatin1Char(';'));
}

// Holds a small set of sales whose totals are worked out by hand in the tests. Changing an amount,
// a quantity or a category in it changes the figures expected further down, in the query tests as
// well as the panel tests.
class Analytics : public RapportsTest {
 protected:
  // Sales of 2023 and 2024 only: March 2024 in two currencies, a payments-only April.
  void annees() {
    vente(QStringLiteral("2023-05-02"), QStringLiteral("USD"), 10, 0, 1, QStringLiteral("B"),
          QStringLiteral("Beta"));
    // The discount of 10 brings this sale to 190 net, the figure later expected for Alpha in
    // dollars. Its category is given as "10", the local id, while the next sale uses "C10", the
    // online id, and both have to end up under "Boissons".
    vente(QStringLiteral("2024-03-02"), QStringLiteral("USD"), 200, 0, 2, QStringLiteral("A"),
          QStringLiteral("Alpha"), QStringLiteral("0"), QStringLiteral("S1"), QStringLiteral("10"), 10);
    vente(QStringLiteral("2024-03-05"), QStringLiteral("FC"), 3000, 0, 3, QStringLiteral("A"),
          QStringLiteral("Alpha"), QStringLiteral("0"), QStringLiteral("S1"), QStringLiteral("C10"));
    // This sale belongs to branch S2, so it shows up only where no branch filter applies. Category
    // 99 has no row in categories, and the code itself is then expected as the label.
    vente(QStringLiteral("2024-03-06"), QStringLiteral("USD"), 50, 0, 4, QString(),
          QStringLiteral("Sans code"), QStringLiteral("0"), QStringLiteral("S2"), QStringLiteral("99"));
    {
      const proprietaires::PorteeEssai essai;
      vente(QStringLiteral("2024-03-07"), QStringLiteral("USD"), 5, 0, 1, QString(),
            QString());  // "Inconnu", "Autre"
      vente(QStringLiteral("2024-03-08"), QStringLiteral("USD"), 999, 0, 50, QStringLiteral("A"),
            QStringLiteral("Alpha"),
            QStringLiteral("5"));  // credit: its goods count as sold, its money is not yet in
      partout(QStringLiteral(
          "INSERT INTO journaliers (idm, id_suc, status, montant, devise, date_operation) VALUES "
          "('M1', 'S1', '0', 70, 'USD', '2024-04-10'), ('M1', 'S1', '0', 30, 'USD', '2024-03-10')"));
    }
    partout(
        QStringLiteral("INSERT INTO categories (id, categorie, id_enligne, idm, status) VALUES "
                       "(10, 'Boissons', 'C10', 'M1', '0')"));
  }
};

// The lists are read one index step per value: they must still match a plain walk over every
// sale, whatever was stored in the columns.
TEST_F(Analytics, AnneesEtDevisesCommeUnParcoursComplet) {
  annees();
  auto* db = base();
  const QString insert = QStringLiteral(
      "INSERT INTO ventes (idm, id_suc, status, date_operation, devise) VALUES ('M1', 'S1', ?, ?, ?)");
  // The values mix text, integers, reals, blobs, NULL and empty strings, because SQLite compares
  // different storage classes in a fixed order and an index walk could step over one of them. For
  // instance the integer 20220101 has to give the year "2022", and the blob "2018-01-01" the year
  // "2018".
  const QList<QVariantList> lignes = {
      {QStringLiteral("0"), QStringLiteral("2021"), QStringLiteral("usd")},
      {QStringLiteral("0"), QStringLiteral("12/05/2019"), QStringLiteral("")},
      {QStringLiteral("0"), QStringLiteral(""), QVariant()},
      {QStringLiteral("0"), QVariant(), 5},
      {QStringLiteral("0"), 20220101, 7.5},
      {QStringLiteral("0"), QByteArray("2018-01-01"), QByteArray("EUR")},
      {QStringLiteral("0"), QStringLiteral("2024-12-31 23:59:59"), QStringLiteral("CDF")},
      {QStringLiteral("0"), QStringLiteral("\u00e92025"), QStringLiteral("\u00e9")},
      {QStringLiteral("5"), QStringLiteral("2030-01-01"), QStringLiteral("ZZZ")},  // unpaid: left out
  };
  {
    const proprietaires::PorteeEssai essai;
    // These rows go to the device only, since the test compares two ways of reading the same local
    // database. The M2 sale that follows checks that another firm's year 2031 and currency AUD
    // stay out of the lists.
    for (const QVariantList& l : lignes) db->execute(insert, l);
    semis(db).execute(
        QStringLiteral("INSERT INTO ventes (idm, status, date_operation, devise) VALUES ('M2', '0', "
                       "'2031-01-01', 'AUD')"));
  }

  // Runs the reference query for firm M1 and collects its column y in the order returned. A NULL
  // becomes an empty string, so it would still appear as an entry and make the lists differ.
  auto colonne = [&](const QString& sql) {
    QStringList l;
    for (const Row& r : db->rawQuery(sql, {QStringLiteral("M1")}))
      l << (r.value(QStringLiteral("y")).isNull() ? QString() : r.value(QStringLiteral("y")).toString());
    return l;
  };
  const QStringList annees = analytics::anneesLocales(*db, QStringLiteral("M1"));
  EXPECT_EQ(annees,
            colonne(QStringLiteral(
                "SELECT DISTINCT substr(date_operation, 1, 4) AS y FROM ventes WHERE idm = ? AND "
                "status = '0' AND date_operation IS NOT NULL AND date_operation <> '' ORDER BY y DESC")));
  EXPECT_TRUE(annees.contains(QStringLiteral("2022")) && annees.contains(QStringLiteral("2018")))
      << qPrintable(annees.join(QLatin1Char(' ')));
  EXPECT_EQ(analytics::devisesLocales(*db, QStringLiteral("M1")),
            colonne(QStringLiteral("SELECT DISTINCT devise AS y FROM ventes WHERE idm = ? AND status = '0' "
                                   "AND devise IS NOT NULL AND devise <> '' ORDER BY devise")));
  // Both lists and a branch's year of takings come from an index, not from the sale rows.
  for (const QString& sql :
       {QStringLiteral("EXPLAIN QUERY PLAN SELECT devise FROM ventes WHERE idm = 'M1' AND status = '0' AND "
                       "devise > '' AND devise < x'' ORDER BY devise LIMIT 1"),
        QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT date_operation FROM ventes WHERE idm = 'M1' AND status = '0' "
            "AND date_operation > '' AND date_operation < x'' AND date_operation < '2024' ORDER BY "
            "date_operation DESC LIMIT 1"),
        QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT CAST(substr(date_operation, 6, 2) AS INTEGER) AS m, devise, "
            "SUM(COALESCE(tot_pv, 0) - COALESCE(remise, 0)) AS ca, SUM(COALESCE(qte, 0)) AS qte FROM "
            "ventes WHERE idm = 'M1' AND status = '0' AND date_operation BETWEEN '2024-01-01' AND "
            "'2024-12-31' AND id_suc = 'S1' GROUP BY m, devise")}) {
    // COVERING INDEX in the plan means SQLite answers from the index alone, without visiting the
    // table rows. In SQLite's ordering numbers come before text and text before blobs, so the
    // bounds '' and x'' used above keep only non-empty text.
    const QString plan = db->rawQuery(sql).value(0).value(QStringLiteral("detail")).toString();
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX"))) << qPrintable(plan);
  }
}

// The stand-in runs the same statements: every action answers what the device computes.
TEST_F(Analytics, EnLigneEgaleLocal) {
  annees();
  // Two-digit padding makes alphabetical order match numeric order, from "Produit 00" to "Produit
  // 29". The paging checks at the end rely on that to know which product opens the second page.
  for (int i = 0; i < 30; ++i)
    partout(QStringLiteral("INSERT INTO produits (produit, barcode, idm, status) VALUES (?, ?, 'M1', 0)"),
            {QStringLiteral("Produit %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i)});
  const analytics::Source local{QStringLiteral("M1"), false}, enLigne{QStringLiteral("M1"), true};
  FiltreAnalytics f;
  f.annee = QStringLiteral("2024");
  f.mois = 3;
  EXPECT_EQ(attendre(local.annees()), (QStringList{QStringLiteral("2024"), QStringLiteral("2023")}));
  EXPECT_EQ(attendre(enLigne.annees()), attendre(local.annees()));
  EXPECT_EQ(attendre(enLigne.devises()), (QStringList{QStringLiteral("FC"), QStringLiteral("USD")}));

  // The trend covers the whole year: the filter's month is 3, yet April's payment is expected as
  // well. A payment adds money but no quantity, hence "4|USD|70|0".
  const QString tendance = texte(attendre(local.tendance(f)));
  EXPECT_TRUE(tendance.contains(QStringLiteral("3|USD|275|57")))
      << qPrintable(tendance);  // 190 + 50 + 5, plus 30 paid; 7 units paid and 50 on credit
  EXPECT_TRUE(tendance.contains(QStringLiteral("4|USD|70|0"))) << qPrintable(tendance);  // payments only
  EXPECT_EQ(texte(attendre(enLigne.tendance(f))), tendance);
  FiltreAnalytics produit = f;
  produit.barcode = QStringLiteral("A");
  // With a product filter the payments drop out, as they carry no barcode. March dollars are then
  // 200 - 10 = 190, while the quantity is 2 paid units plus 50 on credit, 52 in all.
  EXPECT_EQ(texte(attendre(local.tendance(produit))), QStringLiteral("3|FC|3000|3;3|USD|190|52"));
  EXPECT_EQ(texte(attendre(enLigne.tendance(produit))), texte(attendre(local.tendance(produit))));

  const QString categories = texte(attendre(local.categories(f)));
  // Currencies are never added together, so "Boissons" has one row for francs and one for dollars.
  // The credit sale of 999 has no category either, yet "Autre" stays at 5 because unpaid money is
  // left out.
  EXPECT_EQ(categories, QStringLiteral("Boissons|FC|3000;Boissons|USD|190;99|USD|50;Autre|USD|5"));
  EXPECT_EQ(texte(attendre(enLigne.categories(f))), categories);

  f.limite = 5;
  const QString top = texte(attendre(local.top(f)));
  EXPECT_TRUE(top.startsWith(QStringLiteral("Alpha|"))) << qPrintable(top);  // 5 sold over two currencies
  EXPECT_EQ(top.count(QStringLiteral("Alpha|")), 2);
  EXPECT_TRUE(top.contains(QStringLiteral("Sans code|USD|4|50")));
  EXPECT_TRUE(top.contains(QStringLiteral("Inconnu|USD|1|5")));
  EXPECT_EQ(texte(attendre(enLigne.top(f))), top);
  // The limit counts products, not rows: a limit of 1 still returns both currency rows of Alpha.
  // Alpha leads with 3 + 2 = 5 units against 4 for "Sans code". Unlike the trend, this ranking
  // leaves out the 50 units sold on credit.
  f.limite = 1;
  EXPECT_EQ(texte(attendre(local.top(f))), QStringLiteral("Alpha|FC|3|3000;Alpha|USD|2|190"));

  // The second argument is an offset: starting at 25 among 30 products leaves 5. Further down,
  // "oduit 0" matches the names 00 to 09, so 10 products, and "P2" matches the barcodes P2 and P20
  // to P29, so 11.
  const auto page2 = attendre(local.produits({}, 25));
  ASSERT_EQ(page2.size(), 5);
  EXPECT_EQ(page2[0].produit, QStringLiteral("Produit 25"));
  EXPECT_EQ(attendre(enLigne.produits(QStringLiteral("oduit 0"), 0)).size(), 10);
  EXPECT_EQ(attendre(local.produits(QStringLiteral("P2"), 0)).size(), 11);  // by barcode too
}

// One answer row serves every action: each reads its own amounts and refuses one that is no number.
TEST_F(Analytics, MontantsIllisiblesEnLigne) {
  const analytics::Source enLigne{QStringLiteral("M1"), true};
  FiltreAnalytics f;
  f.annee = QStringLiteral("2024");
  f.mois = 3;
  // Returns either the formatted rows or the error message as one string, so a single comparison
  // covers both outcomes. The task is taken by value and moved into attendre, which consumes it.
  const auto lu = [](auto tache) {
    try {
      return texte(attendre(std::move(tache)));
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
  };
  // Each case gives the fields of one JSON row, then what the trend, the categories and the top
  // make of it. The categories read only "val", so a bad "ca" leaves them working. Null and an
  // empty string count as 0, "12,5" is read with a decimal comma as 12.5, and an object is quoted
  // as "?" in the message.
  const struct {
    const char* ligne;
    const char *tendance, *categories, *top;
  } cas[] = {
      {R"("ca":"abc","qte":2,"val":1)", "« ca » n'est pas un nombre : « abc »", "Autre|USD|1",
       "« ca » n'est pas un nombre : « abc »"},
      {R"("ca":1,"qte":"deux","val":{"v":1})", "« qte » n'est pas un nombre : « deux »",
       "« val » n'est pas un nombre : « ? »", "« qte » n'est pas un nombre : « deux »"},
      {R"("ca":null,"qte":"","val":null)", "3|USD|0|0", "Autre|USD|0", "Inconnu|USD|0|0"},
      {R"("ca":"12,5","qte":2,"val":3.5)", "3|USD|12.5|2", "Autre|USD|3.5", "Inconnu|USD|2|12.5"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ligne);
    // The row is completed with month 3 and USD but has no category or product name, which is why
    // the expected texts show "Autre" and "Inconnu". The same prepared answer serves the three
    // calls below.
    serveurEssai().setComportement(
        QString::fromLatin1(analytics::kChemin),
        {0, 200, QByteArrayLiteral(R"({"status":"success","data":[{"m":3,"devise":"USD",)") + c.ligne + "}]}",
         "application/json"});
    EXPECT_EQ(lu(enLigne.tendance(f)), QString::fromUtf8(c.tendance));
    EXPECT_EQ(lu(enLigne.categories(f)), QString::fromUtf8(c.categories));
    EXPECT_EQ(lu(enLigne.top(f)), QString::fromUtf8(c.top));
  }
}

// Opens the panel as a child of a visible window. A panel that a test does not delete lives until
// that window is destroyed with the fixture.
class PanneauAnalytics : public Analytics {
 protected:
  void SetUp() override {
    Analytics::SetUp();
    fenetre.resize(1000, 900);
    fenetre.show();
  }
  DashboardVentesAnalytics* ouvrir(int largeur = 1000) {
    auto* p = new DashboardVentesAnalytics(&fenetre);
    p->resize(largeur, 900);
    p->show();
    // Waits for the three cards as well as the panel itself, so tests can read load counters and
    // rows right after opening. The check is an EXPECT because the fatal ASSERT macros cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(attendreQue(
        [p] { return p->pret() && !p->tendance().loading && !p->categories().loading && !p->top().loading; },
        30000));
    ajuster(p, largeur);
    return p;
  }
  // The height the home screen's scrolling body gives the panel.
  static void ajuster(DashboardVentesAnalytics* p, int largeur) {
    // Works in two passes: the first sets the width and lets pending layout events run, the second
    // applies the height computed for that width. Asking for the height before the layout has
    // settled could give the value of the previous arrangement.
    p->resize(largeur, 900);
    epuiserEvenements();
    p->resize(largeur, std::max(p->heightForWidth(largeur), p->minimumSizeHint().height()));
    epuiserEvenements();
  }
  // Gives the text of the card's "no data" label, or an empty string when the card has no such
  // label. The card itself has to exist, since it is dereferenced directly.
  static QString vide(QWidget* carte) {
    auto* l = carte->findChild<QLabel*>(QStringLiteral("vide"));
    return l ? l->text() : QString();
  }
  QWidget fenetre;
};

TEST_F(PanneauAnalytics, FirmeSansVenteOffreLAnneeCourante) {
  for (const char* enLigne : {"non", "oui"}) {
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QString::fromLatin1(enLigne));
    auto* p = ouvrir();
    EXPECT_EQ(p->annees(), QStringList{QString::number(QDate::currentDate().year())});
    EXPECT_EQ(p->findChild<QComboBox*>(QStringLiteral("topDevise"))->count(), 1);
    EXPECT_EQ(vide(p->findChild<QWidget*>(QStringLiteral("carteTendance"))),
              QStringLiteral("Aucune donnée pour ces critères."));
    EXPECT_EQ(vide(p->findChild<QWidget*>(QStringLiteral("carteCategories"))),
              QStringLiteral("Aucune vente ce mois-ci."));
    EXPECT_EQ(vide(p->findChild<QWidget*>(QStringLiteral("carteTop"))),
              QStringLiteral("Aucune vente ce mois-ci."));
    EXPECT_FALSE(p->findChild<QWidget*>(QStringLiteral("tuilesTop")));
    delete p;
  }
  // A sector stored in lower case still gets the school wording.
  PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("universite"));
  auto* ecole = ouvrir();
  EXPECT_EQ(ecole->findChild<QWidget*>(QStringLiteral("carteTendance"))
                ->findChild<QLabel*>(QStringLiteral("titreCarte"))
                ->text(),
            QStringLiteral("Tendance des entrées caisse"));
  delete ecole;
  // A refused server answer counts as no row.
  ComportementEssai refus;
  refus.statut = 200;
  refus.corps = R"({"status":"error","message":"non"})";
  refus.typeContenu = "application/json";
  // The sales are inserted only now, so the years 2023 and 2024 do exist and a single year can
  // only result from the refused answer. This part also relies on "internet_only" still being
  // "oui" from the last pass of the loop above.
  annees();
  serveurEssai().setComportement(QString::fromLatin1(analytics::kChemin), refus);
  auto* p = ouvrir();
  EXPECT_EQ(p->annees().size(), 1);
  EXPECT_TRUE(p->devises().isEmpty());
}

TEST_F(PanneauAnalytics, CartesSurLaDerniereAnneeEtNombreDuTop) {
  annees();
  auto* p = ouvrir();
  EXPECT_EQ(p->tendance().filtre.annee, QStringLiteral("2024"));
  EXPECT_EQ(p->top().filtre.annee, QStringLiteral("2024"));
  EXPECT_EQ(p->tendance().filtre.idSuc, QStringLiteral("S1"));
  // The cards start with different scopes: the trend on the signed-in branch S1, the categories on
  // the whole firm. An empty branch id stands for no branch filter.
  EXPECT_TRUE(p->categories().filtre.idSuc.isEmpty());
  EXPECT_EQ(p->categories().nomSuc, QStringLiteral("Toutes les succursales"));
  auto* champ = p->findChild<QLineEdit*>(QStringLiteral("topNombre"));
  const struct {
    const char* saisi;
    const char* affiche;
    int nombre;
    bool recharge;
  } cas[] = {{"0", "1", 1, true},
             {"999", "100", 100, true},
             {"", "100", 100, false},
             {"100", "100", 100, false},
             {"7", "7", 7, true}};
  // The cases run in order and each depends on the one before. 0 is raised to 1 and 999 lowered to
  // 100; an empty field then goes back to that 100, and typing 100 again changes nothing, so
  // neither of these two loads. The count is read right after the click, and the wait at the end
  // keeps one case's load from running into the next.
  for (const auto& c : cas) {
    const int avant = p->chargementsTop();
    champ->setText(QString::fromLatin1(c.saisi));
    p->findChild<QToolButton*>(QStringLiteral("appliquerTop"))->click();
    EXPECT_EQ(champ->text(), QString::fromLatin1(c.affiche)) << c.saisi;
    EXPECT_EQ(p->top().filtre.limite, c.nombre) << c.saisi;
    EXPECT_EQ(p->chargementsTop() - avant, c.recharge ? 1 : 0) << c.saisi;
    attendreQue([p] { return !p->top().loading; }, 30000);
  }
  EXPECT_EQ(p->chargementsTendance(), 1);  // the other cards never reload
}

TEST_F(PanneauAnalytics, SelecteurDeSuccursaleFermeGardeLaSuccursale) {
  annees();
  auto* p = ouvrir();
  const int avant = p->chargementsTendance();
  // The task is started without being awaited, because it stays pending while the branch sheet is
  // open. The test then has to find the sheet among the window's children and close it itself.
  lancerTache(p->_chooseSuc(), QStringLiteral("test"));
  QDialog* feuille = nullptr;
  ASSERT_TRUE(attendreQue(
      [&] {
        return (feuille = fenetre.findChild<QDialog*>(QStringLiteral("feuilleSuccursales"))) &&
               feuille->isVisible();
      },
      30000));
  // Rejecting closes the sheet without a choice, so the filter has to stay on S1 and the trend
  // must not load again.
  feuille->reject();
  epuiserEvenements();
  EXPECT_EQ(p->tendance().filtre.idSuc, QStringLiteral("S1"));
  EXPECT_EQ(p->chargementsTendance(), avant);
}

// Sales the firm's other devices sent, pulled in the background, raise the stock signal the home's
// cards reload on: the three cards read them too, the trend's March with them.
TEST_F(PanneauAnalytics, LesVentesTireesRedessinentLesCartes) {
  annees();
  auto* p = ouvrir();
  // Adds up the March dollar rows the panel currently holds, so the test compares a difference
  // instead of a fixed total.
  const auto mars = [p] {
    double ca = 0;
    for (const LigneTendance& l : p->lignesTendance())
      if (l.m == 3 && l.devise == QLatin1String("USD")) ca += l.ca;
    return ca;
  };
  const double avant = mars();
  const int tendances = p->chargementsTendance(), categories = p->chargementsCategories(),
            tops = p->chargementsTop();
  vente(QStringLiteral("2024-03-20"), QStringLiteral("USD"), 40, 0, 1, QStringLiteral("A"),
        QStringLiteral("Alpha"));
  SignalStock::instance().lever();
  // Waits for the load counter to rise as well as for loading to end. Just after the signal the
  // loading flag may still be false from the previous load, and testing it alone could pass before
  // the reload starts.
  ASSERT_TRUE(attendreQue([&] { return p->chargementsTendance() > tendances && !p->tendance().loading; }));
  EXPECT_DOUBLE_EQ(mars(), avant + 40);
  EXPECT_GT(p->chargementsCategories(), categories);
  EXPECT_GT(p->chargementsTop(), tops);
}

TEST_F(PanneauAnalytics, UneVieilleReponseLenteNeRemplacePasLaNouvelle) {
  annees();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  auto* p = ouvrir();
  ComportementEssai lent;
  lent.retenue = std::make_shared<std::atomic<bool>>(true);  // until the later answer is in
  lent.fois = 1;
  serveurEssai().setComportement(QString::fromLatin1(analytics::kChemin), lent);
  auto* annee = p->findChild<QComboBox*>(QStringLiteral("tendanceAnnee"));
  // The number of requests is noted first so the test can see the 2023 request arrive before it
  // chooses 2024. Without that wait the 2024 request might be the one held, and the order under
  // test would be reversed.
  const qsizetype recuesLent = serveurEssai().requetesRecues(QString::fromLatin1(analytics::kChemin)).size();
  annee->setCurrentIndex(annee->findData(QStringLiteral("2023")));
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
  // sent by hand.
  Q_EMIT annee->activated(annee->currentIndex());  // slow: 2023
  ASSERT_TRUE(attendreQue([&] {
    return serveurEssai().requetesRecues(QString::fromLatin1(analytics::kChemin)).size() > recuesLent;
  }));  // held
  annee->setCurrentIndex(annee->findData(QStringLiteral("2024")));
  Q_EMIT annee->activated(annee->currentIndex());
  ASSERT_TRUE(attendreQue([p] { return !p->tendance().loading; }, 30000));
  lent.retenue->store(false);  // the slow answer comes now, after the later one
  // Waiting until no request is in progress, then draining events, gives the late answer its
  // chance to reach the panel. The April payment row checked below exists only in the 2024 data,
  // so its presence shows that the 2023 rows did not replace it.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  EXPECT_EQ(p->tendance().filtre.annee, QStringLiteral("2024"));
  EXPECT_TRUE(texte(p->lignesTendance()).contains(QStringLiteral("4|USD|70|0")));
}

TEST_F(PanneauAnalytics, DispositionEtGraphiques) {
  annees();
  // 900 is the narrowest width with the wide layout: cards side by side and full month names. The
  // same panel is later set to 899, where the cards stack and the months are shortened.
  auto* p = ouvrir(900);
  auto* g = p->findChild<GraphiqueSeries*>(QStringLiteral("graphiqueTendance"));
  ASSERT_TRUE(g);
  EXPECT_TRUE(p->large());
  EXPECT_EQ(g->donnees().etiquettesX.first(), QStringLiteral("Janvier"));
  epuiserEvenements();
  auto* tendance = p->findChild<QWidget*>(QStringLiteral("carteTendance"));
  auto* categories = p->findChild<QWidget*>(QStringLiteral("carteCategories"));
  EXPECT_GT(categories->x(), tendance->x() + tendance->width());
  EXPECT_NEAR(tendance->width(), 3 * categories->width() + 24, 30);
  EXPECT_EQ(categories->y(), tendance->y());
  // Two currencies in "Barres": two series of twelve.
  auto* type = p->findChild<QComboBox*>(QStringLiteral("tendanceGraphique"));
  EXPECT_EQ(type->currentText(), QStringLiteral("Aire"));
  const int chargements = p->chargementsTendance();
  for (int t = 0; t <= 4; ++t) {
    type->setCurrentIndex(t);
    Q_EMIT type->activated(t);
    EXPECT_EQ(p->typeGraphique(), t);
    epuiserEvenements();
    ajuster(p, 900);
    capturer(p, QStringLiteral("analytics_type%1").arg(t));
  }
  EXPECT_EQ(p->chargementsTendance(), chargements);  // the chart type only redraws
  // The series are ordered FC then USD, and their values are indexed from January at 0, so
  // valeurs[3] is April.
  EXPECT_EQ(g->donnees().series.size(), 2);
  EXPECT_EQ(g->donnees().series[1].code, QStringLiteral("USD"));
  EXPECT_EQ(g->donnees().series[1].valeurs[3], 70);  // payments only
  EXPECT_EQ(p->findChild<QWidget*>(QStringLiteral("legendeTendance"))->findChildren<QLabel*>().size(), 2);
  theme::appliquer(true);
  capturer(p, QStringLiteral("analytics"));
  // The theme applies beyond this panel, so it is switched back before the captures that follow.
  theme::appliquer(false);

  ajuster(p, 899);
  EXPECT_FALSE(p->large());
  EXPECT_EQ(g->donnees().etiquettesX.first(), QStringLiteral("Jan"));
  EXPECT_EQ(categories->x(), tendance->x());
  EXPECT_GT(categories->y(), tendance->y());
  capturer(p, QStringLiteral("analytics_etroit"));

  // The monthly cards on March 2024: "Autre", an unmatched category code, one line per product.
  for (const char* objet : {"categoriesMois", "topMois"}) {
    // Month entries are indexed from 0, so index 2 is March. The signal is emitted by hand for
    // each card, as they keep separate month filters.
    auto* mois = p->findChild<QComboBox*>(QString::fromLatin1(objet));
    mois->setCurrentIndex(2);
    Q_EMIT mois->activated(2);
  }
  ASSERT_TRUE(attendreQue([p] { return !p->categories().loading && !p->top().loading; }, 30000));
  ajuster(p, 899);
  QStringList valeurs;
  for (auto* l : categories->findChildren<QLabel*>(QStringLiteral("valeurCategorie"))) valeurs << l->text();
  ASSERT_GE(valeurs.size(), 2) << valeurs.join(QLatin1Char('|')).toStdString();
  // Francs and dollars of "Boissons" on their own rings: never 3 190.
  EXPECT_EQ(valeurs.first(), QStringLiteral("3\u202F000\u00a0FC  (100%)"));
  // The share is taken within the currency: 190 out of 190 + 50 + 5 = 245 dollars is 77.6%, shown
  // as 78%. The 50 comes from branch S2, which counts here because this card is not limited to one
  // branch.
  EXPECT_EQ(valeurs.at(1), QStringLiteral("190\u00a0USD  (78%)"));
  QStringList produits;
  for (auto* l : p->findChildren<QLabel*>(QStringLiteral("produitTop"))) produits << l->text();
  // Alpha is sold in two currencies but takes a single line, ranked on its 5 units ahead of 4 and
  // 1. Its two amounts are joined in one label, checked next.
  EXPECT_EQ(produits, (QStringList{QStringLiteral("1. Alpha"), QStringLiteral("2. Sans code"),
                                   QStringLiteral("3. Inconnu")}));
  EXPECT_EQ(p->findChildren<QLabel*>(QStringLiteral("caTop")).first()->text(),
            QStringLiteral("CA : 3\u202F000\u00a0FC  -  190\u00a0USD"));
  capturer(p, QStringLiteral("analytics_anneaux"));
}

TEST_F(PanneauAnalytics, DouzeCategoriesHuitLignesDeLegende) {
  const QDate auj = QDate::currentDate();
  // The sales are dated today so that they fall in the month the panel opens on. The amounts run
  // from 100 down to 89 and the category names match no stored category, giving twelve distinct
  // groups. The panel keeps all twelve, while the legend lists only eight.
  for (int i = 0; i < 12; ++i)
    vente(auj.toString(Qt::ISODate), QStringLiteral("USD"), 100 - i, 0, 1, {}, QStringLiteral("P"),
          QStringLiteral("0"), QStringLiteral("S1"), QStringLiteral("Famille %1").arg(i));
  auto* p = ouvrir();
  EXPECT_EQ(p->lignesCategories().size(), 12);
  EXPECT_EQ(p->findChild<QWidget*>(QStringLiteral("legendeCategories"))
                ->findChildren<QLabel*>(QStringLiteral("valeurCategorie"))
                .size(),
            8);
}

// "Toutes" over 2 400 FC and 7 USD of one category: one ring per currency with its own shares, never
// "2 407"; a chosen currency gives its one ring.
TEST_F(PanneauAnalytics, CategoriesToutesDevisesUnAnneauParDevise) {
  const QString auj = QDate::currentDate().toString(Qt::ISODate);
  vente(auj, QStringLiteral("FC"), 2400, 0, 1, {}, QStringLiteral("Sucre"), QStringLiteral("0"),
        QStringLiteral("S1"), QStringLiteral("Épicerie"));
  vente(auj, QStringLiteral("USD"), 7, 0, 1, {}, QStringLiteral("Sel"), QStringLiteral("0"),
        QStringLiteral("S1"), QStringLiteral("Épicerie"));
  vente(auj, QStringLiteral("USD"), 3, 0, 1, {}, QStringLiteral("Eau"), QStringLiteral("0"),
        QStringLiteral("S1"), QStringLiteral("Boissons"));
  auto* p = ouvrir();
  ASSERT_TRUE(p->categories().filtre.devise.isEmpty());
  auto textes = [p](const char* nom) {
    QStringList t;
    for (auto* l : p->findChild<QWidget*>(QStringLiteral("carteCategories"))
                       ->findChildren<QLabel*>(QString::fromLatin1(nom)))
      t << l->text();
    return t;
  };
  EXPECT_EQ(textes("deviseCategories"), (QStringList{QStringLiteral("FC"), QStringLiteral("USD")}));
  // Shares are computed per currency: 2 400 FC is the whole of its ring, while the 10 dollars
  // split into 7 and 3, so 70% and 30%.
  EXPECT_EQ(textes("valeurCategorie"),
            (QStringList{QStringLiteral("2\u202F400\u00a0FC  (100%)"), QStringLiteral("7\u00a0USD  (70%)"),
                         QStringLiteral("3\u00a0USD  (30%)")}));
  EXPECT_EQ(p->findChildren<QWidget*>(QStringLiteral("anneauCategories")).size(), 2);
  capturer(p, QStringLiteral("analytics_categories_deux_devises"));

  auto* devise = p->findChild<QComboBox*>(QStringLiteral("categoriesDevise"));
  const int usd = devise->findData(QStringLiteral("USD"));
  // findData returns -1 when the currency is not offered, so the test stops here instead of
  // clearing the selection.
  ASSERT_GE(usd, 0);
  devise->setCurrentIndex(usd);
  Q_EMIT devise->activated(usd);
  ASSERT_TRUE(attendreQue([p] { return p->categories().filtre.devise == QStringLiteral("USD"); }, 30000));
  ASSERT_TRUE(attendreQue([p] { return !p->categories().loading; }, 30000));
  // With one currency chosen the headings disappear and the amounts lose their currency code,
  // while the shares stay at 70% and 30%.
  EXPECT_TRUE(textes("deviseCategories").isEmpty());
  EXPECT_EQ(textes("valeurCategorie"), (QStringList{QStringLiteral("7  (70%)"), QStringLiteral("3  (30%)")}));
}

TEST_F(PanneauAnalytics, SelecteurDeProduitPauseEtPages) {
  annees();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  // 25 products fill exactly one page. The first "Savon" page therefore looks as if more could
  // follow, and only the empty answer at offset 25 reveals the end.
  for (int i = 0; i < 25; ++i)
    partout(QStringLiteral("INSERT INTO produits (produit, barcode, idm, status) VALUES (?, ?, 'M1', 0)"),
            {QStringLiteral("Savon %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("S%1").arg(i)});
  partout(
      QStringLiteral("INSERT INTO produits (produit, barcode, idm, status) VALUES ('Alpha', 'A', 'M1', 0)"));
  auto* p = ouvrir();
  serveurEssai().oublierRequetes();
  // The analytics actions share one path, so requests are filtered on "products". Each is written
  // as search text, "@", offset: "Savon@25" is the second page of that search.
  auto produitsDemandes = [this] {
    QStringList q;
    for (const auto& r : serveurEssai().requetesRecues(QString::fromLatin1(analytics::kChemin)))
      if (r.valeur(QStringLiteral("action")) == QLatin1String("products"))
        q << r.valeur(QStringLiteral("q")) + QLatin1Char('@') + r.valeur(QStringLiteral("offset"));
    return q;
  };
  lancerTache(p->_showProductPicker(), QStringLiteral("test"));
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue(
      [&] { return (d = fenetre.findChild<QDialog*>(QStringLiteral("selecteurProduit"))); }, 30000));
  auto* liste = d->findChild<QListWidget*>(QStringLiteral("produits"));
  ASSERT_TRUE(attendreQue([&] { return liste->count() == 27; }, 30000));  // "Tous", 25 products, the end
  laisserPasserTempsReel(50);  // a request, were one sent, would reach the stand-in meanwhile
  // The next page waits for the list to come near its end.
  EXPECT_EQ(produitsDemandes(), QStringList{QStringLiteral("@0")});
  EXPECT_EQ(liste->count(), 27);
  auto* recherche = d->findChild<QLineEdit*>(QStringLiteral("recherche"));
  // Two keystrokes closer than the pause: pumping between them would let a loaded machine outlast it.
  recherche->setText(QStringLiteral("Sav"));
  recherche->setText(QStringLiteral("Savon"));
  ASSERT_TRUE(attendreQue([&] { return produitsDemandes().contains(QStringLiteral("Savon@0")); }, 30000));
  ASSERT_TRUE(attendreQue([&] { return liste->count() == 27; }, 30000));
  EXPECT_FALSE(produitsDemandes().contains(QStringLiteral("Sav@0")));  // one search for the later text
  liste->verticalScrollBar()->setValue(liste->verticalScrollBar()->maximum());
  ASSERT_TRUE(attendreQue([&] { return produitsDemandes().contains(QStringLiteral("Savon@25")); }, 30000));
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // A scroll bar signals only a changed value, so it goes to the top first; setting the maximum
  // again would otherwise trigger nothing.
  liste->verticalScrollBar()->setValue(0);
  liste->verticalScrollBar()->setValue(liste->verticalScrollBar()->maximum());
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(produitsDemandes().count(QStringLiteral("Savon@25")), 1);  // the empty page ended the paging
  capturer(d, QStringLiteral("selecteur_produit"));

  recherche->setText(QStringLiteral("Alpha"));
  ASSERT_TRUE(attendreQue([&] { return liste->count() == 3; }, 30000));
  // The three entries are "Tous", the product found and the end marker, so index 1 is Alpha.
  Q_EMIT liste->itemClicked(liste->item(1));
  ASSERT_TRUE(attendreQue([p] { return p->tendance().filtre.barcode == QStringLiteral("A"); }, 30000));
  ASSERT_TRUE(attendreQue([p] { return !p->tendance().loading; }, 30000));
  EXPECT_EQ(p->nomProduit(), QStringLiteral("Alpha"));
  // Quantities per currency, the goods sold on credit with them; the payments no longer count.
  auto* g = p->findChild<GraphiqueSeries*>(QStringLiteral("graphiqueTendance"));
  // Once a product is chosen the chart plots quantities instead of money. Index 2 is March, with 2
  // units paid and 50 on credit; April, next, falls to 0 because it held only a payment.
  EXPECT_EQ(g->donnees().series[1].valeurs[2], 2 + 50);
  EXPECT_EQ(g->donnees().series[1].valeurs[3], 0);
}

}  // namespace
