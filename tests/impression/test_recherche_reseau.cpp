#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>

#include "aide_pdf.h"
#include "impression/imprimantes_reseau.h"
#include "impression/recherche_reseau.h"
#include "support/fixtures.h"
#include "support/pairs_impression.h"
#include "ui/theme.h"

namespace {
// The probe of the tests: which "host:port" answer, after a random wait so that probes end in
// any order; `retenir` keeps every probe waiting.
struct SondeEssai {
  QSet<QString> ouverts;
  int delaiMaxMs = 0;
  bool retenir = false;
  int appels = 0;
  QStringList hotes;
};

QCoro::Task<bool> sonderEssai(std::shared_ptr<SondeEssai> s, QString hote, int port) {
  ++s->appels;
  if (port == 631) s->hotes << hote;
  QTimer t;
  t.setSingleShot(true);
  t.start(s->delaiMaxMs ? int(QRandomGenerator::global()->bounded(s->delaiMaxMs)) : 0);
  co_await t;
  while (s->retenir) {
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(10);
    co_await pause;
  }
  co_return s->ouverts.contains(hote + QLatin1Char(':') + QString::number(port));
}

class RechercheReseauTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    sonde = std::make_shared<SondeEssai>();
    ImprimantesReseau::definirSonde([s = sonde](QString h, int p) { return sonderEssai(s, h, p); });
  }
  void TearDown() override {
    ImprimantesReseau::definirSonde({});
    ImprimantesReseau::definirAdresses({});
    qunsetenv("MERUVA_RESEAU_IMPRIMANTES");
    TestDonnees::TearDown();
  }
  std::shared_ptr<SondeEssai> sonde;
};

TEST(ImprimantesReseau, AdressesPriveesEtOrdre) {
  const std::pair<const char*, bool> cas[] = {{"10.0.0.1", true},
                                              {"192.168.1.35", true},
                                              {"172.16.0.5", true},
                                              {"172.31.255.1", true},
                                              {"172.32.0.5", false},
                                              {"172.15.9.9", false},
                                              {"8.8.4.4", false},
                                              {"192.169.1.1", false},
                                              {"10.0.0", false},
                                              {"10.0.0.1.2", false},
                                              {"10.a.0.1", false},
                                              {"fe80::1", false},
                                              {"192.168.999.-4", true},  // only the first two parts decide
                                              {"", false}};
  for (const auto& [adresse, privee] : cas) EXPECT_EQ(ImprimantesReseau::_privee(adresse), privee) << adresse;

  QStringList l{"192.168.1.10", "192.168.1.9", "10.0.0.200", "192.168.1.100", "192.168.0.250"};
  std::sort(l.begin(), l.end(), &ImprimantesReseau::_ordreIp);
  EXPECT_EQ(l, (QStringList{"10.0.0.200", "192.168.0.250", "192.168.1.9", "192.168.1.10", "192.168.1.100"}));
  EXPECT_FALSE(ImprimantesReseau::_ordreIp("10.0.0.1", "10.0.0.1"));
}

TEST_F(RechercheReseauTest, ReseauxEtCandidats) {
  struct Cas {
    const char* titre;
    QStringList adresses;
    QList<SousReseau> reseaux;
  };
  const std::vector<Cas> cas{
      {"une", {"192.168.1.35"}, {{"192.168.1", "192.168.1.35"}}},
      {"même base", {"192.168.1.35", "192.168.1.40"}, {{"192.168.1", "192.168.1.35"}}},
      {"publiques passées", {"8.8.8.8", "172.32.0.5", "10.1.2.3"}, {{"10.1.2", "10.1.2.3"}}},
      {"trois",
       {"192.168.1.35", "10.0.0.5", "172.16.3.3"},
       {{"192.168.1", "192.168.1.35"}, {"10.0.0", "10.0.0.5"}, {"172.16.3", "172.16.3.3"}}},
      {"aucune", {}, {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    ImprimantesReseau::definirAdresses([a = c.adresses] { return a; });
    EXPECT_EQ(ImprimantesReseau::sousReseaux(), c.reseaux);
  }
  ImprimantesReseau::definirAdresses([]() -> QStringList { throw std::runtime_error("pas d'interfaces"); });
  EXPECT_TRUE(ImprimantesReseau::sousReseaux().isEmpty());

  // Two networks at most, .1 to .254 without the machine itself.
  const QStringList c = ImprimantesReseau::candidats(cas[3].reseaux);
  ASSERT_EQ(c.size(), 2 * 253);
  EXPECT_EQ(c.front(), "192.168.1.1");
  EXPECT_EQ(c[252], "192.168.1.254");
  EXPECT_EQ(c[253], "10.0.0.1");
  EXPECT_EQ(c.back(), "10.0.0.254");
  EXPECT_FALSE(c.contains("192.168.1.35"));
  EXPECT_FALSE(c.contains("10.0.0.5"));
  EXPECT_FALSE(c.contains("192.168.1.0"));
  EXPECT_FALSE(c.contains("192.168.1.255"));
  EXPECT_FALSE(c.contains("172.16.3.1"));

  qputenv("MERUVA_RESEAU_IMPRIMANTES", "127.0.0.200");
  EXPECT_EQ(ImprimantesReseau::sousReseaux(), (QList<SousReseau>{{"127.0.0", "127.0.0.200"}}));
}

TEST_F(RechercheReseauTest, RechercheSansReseau) {
  ImprimantesReseau::definirAdresses([] { return QStringList{"8.8.8.8"}; });
  QList<double> progres;
  EXPECT_TRUE(attendre(ImprimantesReseau::rechercher([&](double v) { progres << v; })).isEmpty());
  EXPECT_EQ(progres, QList<double>{1.0});
  EXPECT_EQ(sonde->appels, 0);
}

TEST_F(RechercheReseauTest, SondeReelle) {
  QTcpServer serveur;
  ASSERT_TRUE(serveur.listen(QHostAddress("127.0.0.7")));
  EXPECT_TRUE(attendre(ImprimantesReseau::_ouvert("127.0.0.7", serveur.serverPort())));
  const quint16 port = serveur.serverPort();
  serveur.close();
  EXPECT_FALSE(attendre(ImprimantesReseau::_ouvert("127.0.0.7", port)));
}

TEST_F(RechercheReseauTest, ResultatsTriesEtFiltres) {
  // No IPP printer anywhere: every query fails.
  QTcpServer ferme;
  ASSERT_TRUE(ferme.listen(QHostAddress::LocalHost));
  ImprimantesReseau::definirPortIpp(ferme.serverPort());
  ferme.close();
  qputenv("MERUVA_RESEAU_IMPRIMANTES", "127.0.0.200");
  sonde->delaiMaxMs = 40;
  // .9 has both ports, .3 only a silent 631, .10 and .2 only raw printing.
  sonde->ouverts = {"127.0.0.10:9100", "127.0.0.9:631", "127.0.0.9:9100", "127.0.0.3:631", "127.0.0.2:9100"};
  QList<double> progres;
  const auto r = attendre(ImprimantesReseau::rechercher([&](double v) { progres << v; }));
  EXPECT_EQ(sonde->appels, 2 * 253);
  EXPECT_FALSE(sonde->hotes.contains("127.0.0.200"));
  ImprimantesReseau::definirPortIpp(631);
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].hote, "127.0.0.2");
  EXPECT_EQ(r[1].hote, "127.0.0.9");
  EXPECT_TRUE(r[1].parIpp);
  EXPECT_TRUE(r[1].port9100);
  EXPECT_EQ(RechercheReseau::sousTitre(r[1]), "127.0.0.9 · IPP · port 9100");
  EXPECT_EQ(r[2].hote, "127.0.0.10");
  EXPECT_FALSE(r[2].parIpp);
  EXPECT_EQ(r[2].libelle(), "Imprimante (port 9100)");
  EXPECT_EQ(RechercheReseau::sousTitre(r[2]), "127.0.0.10 · port 9100");
  ASSERT_EQ(progres.size(), 5);  // 253 addresses: 64, 128, 192, 253, then the queries
  EXPECT_NEAR(progres[0], 64.0 / 253 * 0.85, 1e-9);
  EXPECT_NEAR(progres[3], 0.85, 1e-9);
  EXPECT_EQ(progres[4], 1.0);

  ImprimanteReseau papier;
  papier.hote = "192.168.1.20";
  papier.parIpp = true;
  papier.medias = {"iso_a4_210x297mm", "iso_a3_297x420mm"};
  papier.formats = {"application/pdf"};
  EXPECT_EQ(RechercheReseau::sousTitre(papier), "192.168.1.20 · IPP · A3/A4 · PDF direct");
}

// Against a real IPP printer on 127.0.0.1: these run in CI, they do not skip.
class RechercheIppTest : public RechercheReseauTest {
 protected:
  static void SetUpTestSuite() { pairs = new PairsImpression; }
  static void TearDownTestSuite() {
    delete pairs;
    pairs = nullptr;
  }
  void SetUp() override {
    RechercheReseauTest::SetUp();
    ASSERT_TRUE(pairs->erreur().isEmpty()) << pairs->erreur().toStdString();
    ImprimantesReseau::definirPortIpp(pairs->port());
    qputenv("MERUVA_RESEAU_IMPRIMANTES", "127.0.0.200");
  }
  void TearDown() override {
    ImprimantesReseau::definirPortIpp(631);
    theme::appliquer(false);
    RechercheReseauTest::TearDown();
  }
  static inline PairsImpression* pairs = nullptr;
};

QDialog* rechercheOuverte() {
  QDialog* d = nullptr;
  attendreQue([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (w->objectName() == "RechercheReseau" && w->isVisible()) d = qobject_cast<QDialog*>(w);
    return d != nullptr;
  });
  return d;
}

void capturerDialogue(QWidget* d, const QString& nom) {
  epuiserEvenements();
  capturer(d->grab().toImage(), nom);
}

TEST_F(RechercheIppTest, DialogueEnCoursResultatsEtVide) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    const QString suffixe = sombre ? "_sombre" : "_clair";
    QWidget parent;
    parent.resize(1024, 600);
    parent.show();
    sonde->retenir = true;
    sonde->ouverts = {"127.0.0.1:631", "127.0.0.10:9100"};
    std::optional<ImprimanteReseau> choisie;
    bool fini = false;
    auto tache = [](QWidget* p, std::optional<ImprimanteReseau>& c, bool& f) -> QCoro::Task<> {
      c = co_await RechercheReseau::choisir(p);
      f = true;
    }(&parent, choisie, fini);
    auto* d = static_cast<RechercheReseau*>(rechercheOuverte());
    ASSERT_TRUE(d);
    auto* etats = d->findChild<QStackedWidget*>();
    EXPECT_EQ(etats->currentIndex(), 0);
    EXPECT_EQ(d->findChild<QProgressBar*>("progressionRecherche")->maximum(), 0);  // moving, no value yet
    EXPECT_FALSE(d->findChild<QPushButton*>("rechercherEncore")->isEnabled());
    capturerDialogue(d, "recherche_reseau_en_cours" + suffixe);
    sonde->retenir = false;
    ASSERT_TRUE(attendreQue([&] { return d->termine(); }, 60000));
    auto* liste = d->findChild<QListWidget*>("listeImprimantesReseau");
    EXPECT_EQ(etats->currentWidget(), liste);
    ASSERT_EQ(liste->count(), 2);
    EXPECT_TRUE(liste->item(0)->text().contains("Essai Laser 3")) << liste->item(0)->text().toStdString();
    EXPECT_TRUE(liste->item(0)->text().contains("127.0.0.1 · IPP"));
    EXPECT_TRUE(liste->item(0)->text().endsWith("PDF direct"));
    EXPECT_TRUE(liste->item(1)->text().startsWith("Imprimante (port 9100)\n127.0.0.10 · port 9100"));
    capturerDialogue(d, "recherche_reseau_resultats" + suffixe);

    // Searching again with nothing on the network.
    sonde->ouverts.clear();
    d->findChild<QPushButton*>("rechercherEncore")->click();
    EXPECT_FALSE(d->termine());
    ASSERT_TRUE(attendreQue([&] { return d->termine(); }, 60000));
    EXPECT_EQ(etats->currentWidget()->objectName(), "texteAucuneImprimante");
    capturerDialogue(d, "recherche_reseau_vide" + suffixe);

    // A badly typed address is refused and queries nothing.
    auto* champ = d->findChild<QLineEdit*>("champAdresse");
    champ->setText("192.168.1");
    d->findChild<QPushButton*>("boutonAdresse")->click();
    auto* erreur = d->findChild<QLabel*>("erreurAdresse");
    EXPECT_TRUE(erreur->isVisible());
    EXPECT_EQ(erreur->text(), "Adresse du type 192.168.1.20");
    EXPECT_TRUE(d->findChild<QPushButton*>("boutonAdresse")->isEnabled());
    EXPECT_TRUE(d->isVisible());
    capturerDialogue(d, "recherche_reseau_adresse" + suffixe);

    d->findChild<QPushButton*>("fermerRecherche")->click();
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_FALSE(choisie);
  }
}

// An address is four bytes in ASCII digits; anything else is refused with the hint and asks nothing.
TEST(RechercheReseauAdresse, QuatreOctets) {
  for (const char* bonne : {"192.168.1.20", "0.0.0.0", "255.255.255.255", "10.0.0.001"})
    EXPECT_TRUE(ImprimantesReseau::adresseIpv4(QString::fromUtf8(bonne))) << bonne;
  for (const char* mauvaise : {"192.168.1", "192.168.1.300", "256.1.1.1", "1.2.3.4.5", "1..2.3", "a.b.c.d",
                               "1234.1.1.1", "\u0661\u0669\u0662.168.1.20", ""})
    EXPECT_FALSE(ImprimantesReseau::adresseIpv4(QString::fromUtf8(mauvaise))) << mauvaise;
}

TEST_F(RechercheIppTest, SaisieDeLAdresse) {
  struct Cas {
    QString saisie;
    QString hote;
    bool parIpp;
    bool port9100;
    bool sansImprimante;  // the IPP port closed: nothing answers
  };
  const Cas cas[] = {{" 127.0.0.1 ", "127.0.0.1", true, false, false},
                     {"127.0.0.1", "127.0.0.1", false, true, true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.saisie.toStdString());
    if (c.sansImprimante) {
      QTcpServer ferme;
      ASSERT_TRUE(ferme.listen(QHostAddress::LocalHost));
      ImprimantesReseau::definirPortIpp(ferme.serverPort());
    }
    QWidget parent;
    parent.show();
    std::optional<ImprimanteReseau> choisie;
    bool fini = false;
    auto tache = [](QWidget* p, std::optional<ImprimanteReseau>& ch, bool& f) -> QCoro::Task<> {
      ch = co_await RechercheReseau::choisir(p);
      f = true;
    }(&parent, choisie, fini);
    auto* d = rechercheOuverte();
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>("champAdresse")->setText(c.saisie);
    d->findChild<QPushButton*>("boutonAdresse")->click();
    ASSERT_TRUE(attendreQue([&] { return fini; }, 30000));
    ImprimantesReseau::definirPortIpp(pairs->port());
    ASSERT_TRUE(choisie);
    EXPECT_EQ(choisie->hote, c.hote);
    EXPECT_EQ(choisie->parIpp, c.parIpp);
    EXPECT_EQ(choisie->port9100, c.port9100);
    if (c.parIpp) {
      EXPECT_TRUE(choisie->marqueModele.contains("Essai Laser 3")) << choisie->marqueModele.toStdString();
      EXPECT_EQ(choisie->libelle(), choisie->marqueModele);
    } else {
      EXPECT_EQ(choisie->libelle(), "Imprimante (port 9100)");
    }
  }
}
}  // namespace
