// The client terminal against the real local-network product server: the test binary runs itself
// as the serving terminal (PosteServeur.Sert) over its own data folder, so that the two databases
// are apart as on two devices.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <cstdio>

#include "base_panier.h"
#include "clavier_ventes.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/server_api.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/ventes_client_screen.h"
#include "vente/ventes_client_service.h"
#include "vente/ventes_serveur_screen.h"

namespace {
constexpr char kVariableServeur[] = "MERUVA_VENTES_CLIENT_SERVEUR";

}  // namespace

// The serving terminal: four products of firm M1, branch S1, then the service until killed. A file
// "casser" in its data folder takes its product table away, so that its routes answer 500; a file
// "sans_stock" lets it sell beyond its stock, its own setting.
class PosteServeur : public BasePanier {};

TEST_F(PosteServeur, Sert) {
  if (qEnvironmentVariable(kVariableServeur) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par les tests du poste client";
  const qint64 savon = produit("111", 10);
  const qint64 riz = produit("222", 0);
  const qint64 coupe = produit("333", 0, "Service", 50);
  const qint64 pagne = produit("444", 8, "Produit", 2000, "FC");
  db->rawUpdate("UPDATE produits SET produit = 'Savon' WHERE id = ?", {savon});
  db->rawUpdate("UPDATE produits SET produit = 'Câble' WHERE id = ?", {pagne});
  serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
  std::printf("PRET %d %lld %lld %lld %lld %s %s\n", serverApi::port(), savon, riz, coupe, pagne,
              qPrintable(dossier()), qPrintable(appairageReseauLocal::code()));
  std::fflush(stdout);
  const QString casser = dossier() + QStringLiteral("/casser");
  const QString capturer = dossier() + QStringLiteral("/capturer");
  const QString sansStock = dossier() + QStringLiteral("/sans_stock");
  // The soap's price as the parent writes it there, kept as text the way a stored cell may hold it.
  const QString prix = dossier() + QStringLiteral("/prix_savon");
  // With captures asked for, the serving terminal shows its own sale screen beside the client's.
  std::unique_ptr<Navigateur> nav;
  if (!qEnvironmentVariableIsEmpty("MERUVA_CAPTURES")) {
    theme::appliquer(false);
    PreferencesStore::instance().setString("reseau_local_serveur", "oui");
    Pages::enregistrer("VentesServeurScreen", [](const QVariantMap&) { return new VentesServeurScreen; });
    nav.reset(ouvrirNavigateur(1000, 700));
    nav->push(QStringLiteral("VentesServeurScreen"));
  }
  for (;;) {
    // Serves the client's requests until the parent asks for something through a file.
    attendreQue(
        [&] {
          return QFile::exists(capturer) || QFile::exists(casser) || QFile::exists(sansStock) ||
                 QFile::exists(prix);
        },
        1000);
    if (QFile f(prix); f.open(QIODevice::ReadOnly)) {
      const QString texte = QString::fromUtf8(f.readAll());
      f.remove();
      db->rawUpdate("UPDATE produits SET pv = ? WHERE id = ?", {texte, savon});
      std::printf("PRIX %s\n", qPrintable(texte));
      std::fflush(stdout);
    }
    if (QFile::exists(sansStock)) {
      QFile::remove(sansStock);
      PreferencesStore::instance().setString("vendre_sans_stock", "oui");
      std::printf("SANS_STOCK\n");
      std::fflush(stdout);
    }
    if (nav && QFile::exists(capturer)) {
      QFile::remove(capturer);
      nav->grab().save(qEnvironmentVariable("MERUVA_CAPTURES") + "/ventes_client_poste_serveur.png");
      std::printf("CAPTURE\n");
      std::fflush(stdout);
    }
    if (QFile::exists(casser)) {
      QFile::remove(casser);
      semis(db).execute(QStringLiteral("ALTER TABLE produits RENAME TO produits_casse"));
    }
  }
}

// Accepts connections and never answers; counts them.
class PairMuet : public QTcpServer {
 public:
  PairMuet() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        ++connexions;
        ++ouvertes;
        ouvertesMax = std::max(ouvertesMax, ouvertes);
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
          --ouvertes;
          s->deleteLater();
        });
      }
    });
  }
  QString adresse() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
  int connexions = 0, ouvertes = 0, ouvertesMax = 0;
};

class PosteClient : public BasePanier {
 protected:
  void SetUp() override {
    BasePanier::SetUp();
    Pages::enregistrer("VentesClientScreen", [](const QVariantMap&) { return new VentesClientScreen; });
    Pages::enregistrer("AppercuVentes", [](const QVariantMap&) { return new QWidget; });
    horloge::setFacteurDelais(0.1);
    reseauLocalClient::setDelaiMs(5000);
    demarrerServeur();
    PreferencesStore::instance().setString("server_url", _base);
  }
  void TearDown() override {
    arreterServeur();
    Pages::retirer("VentesClientScreen");
    Pages::retirer("AppercuVentes");
    reseauLocalClient::setDelaiMs(reseauLocalClient::kDelaiDefautMs);
    horloge::setFacteurDelais(1);
    theme::appliquer(false);
    BasePanier::TearDown();
  }

  void demarrerServeur() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariableServeur), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    _serveur.setProcessEnvironment(env);
    _serveur.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&_serveur, &QProcess::readyRead, [this] {
      while (_serveur.canReadLine()) _journalServeur << QString::fromUtf8(_serveur.readLine()).trimmed();
    });
    _serveur.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=PosteServeur.Sert"), QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(attendreQue(
        [&] {
          for (const QString& l : std::as_const(_journalServeur))
            if (l.startsWith(QLatin1String("PRET "))) return true;
          return _serveur.state() == QProcess::NotRunning;
        },
        60000));
    for (const QString& l : std::as_const(_journalServeur))
      if (l.startsWith(QLatin1String("PRET "))) {
        const QStringList p = l.split(QLatin1Char(' '));
        _base = QStringLiteral("http://127.0.0.1:") + p[1];
        _savon = p[2].toLongLong();
        _riz = p[3].toLongLong();
        _coupe = p[4].toLongLong();
        _pagne = p[5].toLongLong();
        _dossierServeur = p[6];
        _code = p.value(7);
      }
    ASSERT_FALSE(_base.isEmpty());
    // This device pairs with the serving one through the code it shows.
    ASSERT_EQ(attendre(reseauLocalClient::appairer(_base, _code)), QString());
  }
  void arreterServeur() {
    if (_serveur.state() == QProcess::NotRunning) return;
    _serveur.kill();
    _serveur.waitForFinished(10000);
  }
  int notices(const QString& morceau) const {
    int n = 0;
    for (const QString& l : _journalServeur) n += l.contains(morceau) ? 1 : 0;
    return n;
  }
  // The serving terminal's row of the product, read through its own route.
  Row produitServeur(qint64 id) {
    const ReponseServeur r =
        attendre(reseauLocalClient::get(_base, reseauLocalClient::routeSearchProduit(id)));
    const QJsonArray a = QJsonDocument::fromJson(r.corps).array();
    return a.isEmpty() ? Row() : a.first().toObject().toVariantMap();
  }

  VentesClientScreen* ouvrir(Navigateur& nav) {
    nav.resize(1000, 700);
    nav.show();
    auto* e = qobject_cast<VentesClientScreen*>(nav.push(QStringLiteral("VentesClientScreen")));
    EXPECT_NE(e, nullptr);
    return e;
  }
  VentesClientScreen* ouvrirAvecListe(Navigateur& nav) {
    VentesClientScreen* e = ouvrir(nav);
    EXPECT_TRUE(attendreQue([&] { return e->listeRecue(); }));
    return e;
  }
  static void taper(VentesClientScreen* e, qint64 id) {
    auto* b = e->findChild<QToolButton*>(QStringLiteral("ajouter_%1").arg(id));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    QSignalSpy fin(e, &VentesClientScreen::ecritureFinie);
    b->click();
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  }
  static QString texte(QWidget* e, const QString& nom) {
    auto* l = e->findChild<QLabel*>(nom);
    return l ? l->text() : QStringLiteral("<absent>");
  }
  void capturer(QWidget* w, const QString& nom) {
    capturerWidget(w, QStringLiteral("ventes_client_") + nom, 150);
  }

  QProcess _serveur;
  QStringList _journalServeur;
  QString _base, _dossierServeur, _code;
  qint64 _savon = 0, _riz = 0, _coupe = 0, _pagne = 0;
  EnregistreurSons _sons;
};

namespace {
void remplirEtEnregistrer(QDialog* d, const QString& texte) {
  d->findChild<QLineEdit*>(QStringLiteral("adresseServeurClient"))->setText(texte);
  d->findChild<QPushButton*>(QStringLiteral("enregistrerServeurClient"))->click();
}

// The open one: a closed one may still wait for its deletion.
QDialog* dialogueAdresse(QWidget* e) {
  QDialog* d = nullptr;
  attendreQue([&] {
    for (QDialog* c : e->findChildren<QDialog*>(QStringLiteral("dialogueServeurClient")))
      if (c->isVisible()) d = c;
    return d != nullptr;
  });
  return d;
}

}  // namespace

TEST(ReseauLocalClient, LesNoticesEcriventLeursNombresAvecUnePartieDecimale) {
  using namespace reseauLocalClient;
  EXPECT_EQ(routeUpdateStock(7, 3, 2, 5), QStringLiteral("/produits/updateStock/7/3.0/6.0/15.0"));
  EXPECT_EQ(routeUpdateStock(7, -0.25, 60, 100), QStringLiteral("/produits/updateStock/7/-0.25/-15.0/-25.0"));
  EXPECT_EQ(routeActualiserStock(12, 9.5, 1.5, 2), QStringLiteral("/actualiserStock/12/9.5/14.25/19.0"));
  EXPECT_EQ(routeProduits("M1", "S1"), QStringLiteral("/produits/M1/S1"));
}

TEST_F(PosteClient, SansAdresseLeDialogueSOuvreEtLAdresseSertTelleQueTapee) {
  PreferencesStore::instance().remove("server_url");
  Navigateur nav;
  VentesClientScreen* e = ouvrir(nav);
  QDialog* d = dialogueAdresse(e);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLineEdit*>("adresseServeurClient")->text(), QString());
  d->findChild<QPushButton*>("annulerServeurClient")->click();
  ASSERT_TRUE(attendreQue([&] { return e->initialise(); }));
  auto* pile = e->findChild<QStackedWidget*>();
  EXPECT_EQ(pile->currentWidget()->objectName(), QStringLiteral("nonConfigureClient"));
  // The refresh is a real timer, which no event marks: past a few periods nothing is asked.
  laisserPasserTempsReel(800);  // a few refresh periods: nothing is asked while no address is saved
  EXPECT_EQ(e->lectures(), 0);
  EXPECT_FALSE(PreferencesStore::instance().containsKey("server_url"));

  e->findChild<QPushButton*>("configurerServeurClient")->click();
  d = dialogueAdresse(e);
  ASSERT_NE(d, nullptr);
  remplirEtEnregistrer(d, QString());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Veuillez entrer une URL valide"));
  EXPECT_TRUE(d->isVisible());

  // Every route is appended to the address as typed: under a path, the server knows none of them.
  remplirEtEnregistrer(d, _base + "/caisse");
  EXPECT_EQ(PreferencesStore::instance().texte("server_url"), _base + "/caisse");
  EXPECT_TRUE(e->configure());
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Erreur: Exception: Erreur serveur: 404"; }));
  EXPECT_FALSE(e->listeRecue());

  e->menu()->actions().last()->trigger();
  d = dialogueAdresse(e);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLineEdit*>("adresseServeurClient")->text(), _base + "/caisse");
  remplirEtEnregistrer(d, _base);
  ASSERT_TRUE(attendreQue([&] { return e->listeRecue(); }));
  EXPECT_EQ(e->nombreProduits(), 4);
  EXPECT_EQ(pile->currentWidget()->objectName(), QStringLiteral("listeVentesClient"));
}

// Leaving the screen with its address dialog open ends the wait on that dialog: nothing stays
// suspended on a screen that is gone.
TEST_F(PosteClient, QuitterLEcranDialogueOuvertTermineLAttente) {
  PreferencesStore::instance().setString("server_url", _base);
  Navigateur nav;
  QPointer<VentesClientScreen> e = ouvrirAvecListe(nav);
  QCoro::Task<> attente = e->montrerAdresseServeur();
  QPointer<QDialog> d = dialogueAdresse(e);
  ASSERT_FALSE(d.isNull());
  EXPECT_FALSE(attente.isReady());
  nav.replace(new QWidget);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(e.isNull());
  EXPECT_TRUE(d.isNull());
  epuiserEvenements();
  EXPECT_TRUE(attente.isReady());

  // Opened by the start itself, without an address: the start that waits on it stops there.
  PreferencesStore::instance().remove("server_url");
  e = ouvrir(nav);
  d = dialogueAdresse(e);
  ASSERT_FALSE(d.isNull());
  nav.replace(new QWidget);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  epuiserEvenements();
  EXPECT_TRUE(e.isNull());
  EXPECT_TRUE(d.isNull());
}

TEST_F(PosteClient, LeRafraichissementNeSeChevauchePasEtSArreteALaFermeture) {
  PairMuet muet;
  reseauLocalClient::setDelaiMs(500);
  PreferencesStore::instance().setString("server_url", muet.adresse());
  Navigateur nav;
  QPointer<VentesClientScreen> e = ouvrir(nav);
  ASSERT_TRUE(attendreQue([&] { return muet.connexions >= 3; }));
  EXPECT_EQ(muet.ouvertesMax, 1);
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Timeout - Serveur non joignable"));
  nav.replace(new QWidget);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(e.isNull());
  const int connexions = muet.connexions;
  Avis::info("repère");
  laisserPasserTempsReel(1500);  // past a few refresh periods (a real timer): nothing is asked
  EXPECT_EQ(muet.connexions, connexions);
  EXPECT_EQ(Avis::dernier(), QStringLiteral("repère"));
}

TEST_F(PosteClient, UnEchecDeLectureLaisseLaListeEtDitPourquoi) {
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  ASSERT_EQ(e->nombreProduits(), 4);
  // The serving terminal loses its product table: its routes answer 500.
  QFile(_dossierServeur + "/casser").open(QIODevice::WriteOnly);
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Erreur: Exception: Erreur serveur: 500"; }));
  EXPECT_EQ(e->nombreProduits(), 4);
  arreterServeur();
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Pas de connexion au serveur"; }));
  EXPECT_EQ(e->nombreProduits(), 4);
  PairMuet muet;
  reseauLocalClient::setDelaiMs(300);
  e->menu()->actions().last()->trigger();
  remplirEtEnregistrer(dialogueAdresse(e), muet.adresse());
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Timeout - Serveur non joignable"; }));
  EXPECT_EQ(e->nombreProduits(), 4);
}

// A price the serving terminal sends that is no number is never offered nor sold at 0: the list read is
// refused with the reason and the last list stays; the editor writes no line. A comma is read.
TEST_F(PosteClient, UnPrixIllisibleDuPosteEstRefuse) {
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  ASSERT_EQ(e->nombreProduits(), 4);
  const auto poserPrix = [&](const char* texte) {
    QFile f(_dossierServeur + "/prix_savon");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texte);
    f.close();
    ASSERT_TRUE(attendreQue([&] { return notices(QStringLiteral("PRIX ") + texte) == 1; }));
  };
  const auto prixListe = [&] {
    for (int i = 0; i < e->nombreProduits(); ++i)
      if (e->produitA(i).value("id").toLongLong() == _savon) return e->produitA(i).value("pv");
    return QVariant();
  };
  const QVariant avant = prixListe();
  poserPrix("abc");
  ASSERT_TRUE(attendreQue(
      [&] { return Avis::dernier() == "Erreur: Exception: « pv » n'est pas un nombre : « abc »"; }));
  EXPECT_EQ(e->nombreProduits(), 4);
  EXPECT_EQ(prixListe(), avant);
  Avis::info(QStringLiteral("repère"), 10);
  attendre(e->enregistrerVente2(_savon, 1, 0, 100, false, 10, 0));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: « pv » n'est pas un nombre : « abc »");
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes"), 0);
  EXPECT_EQ(notices(QStringLiteral("/actualiserStock/%1/").arg(_savon)), 0);

  poserPrix("150,5");
  ASSERT_TRUE(attendreQue([&] { return prixListe() == QVariant("150,5"); }));
  attendre(e->enregistrerVente2(_savon, 2, 0, 150.5, false, 10, 0));
  const Rows l = lignes(_savon);
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 301);
}

TEST_F(PosteClient, LaTapeEcritLaLigneEtLaNommeAuServeur) {
  auto& p = PreferencesStore::instance();
  p.setString("quantite_vente", "zero25");
  // Another user's line of the product and an earlier sale without a currency.
  {
    const proprietaires::PorteeEssai essai;
    semis(db).insert("ventes", {{"id_produit", QString::number(_savon)},
                                {"produit", "Savon"},
                                {"qte", 3.0},
                                {"tot_pv", 300.0},
                                {"tva", 0.0},
                                {"status", "3"},
                                {"facture", "7"},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"devise", "USD"}});
    semis(db).insert("ventes",
                     {{"id_produit", "99"}, {"qte", 1.0}, {"status", "0"}, {"idm", "M1"}, {"id_suc", "S1"}});
  }
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  // Opening the screen mends no data: old rows took the firm's currency once, in a schema step.
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE COALESCE(devise, '') = '' AND id_produit = '99'"), 1);
  EXPECT_EQ(e->nombreLignes(), 1);  // every user's open lines of the branch
  EXPECT_EQ(texte(e, QStringLiteral("qteTuile_%1").arg(_savon)), QStringLiteral("Quantité : 0"));
  // The price in the French form, whatever form the serving terminal sent it in.
  EXPECT_EQ(texte(e, QStringLiteral("prix_%1").arg(_pagne)), QStringLiteral("Prix: 2\u202F000,00\u00a0FC"));

  taper(e, _savon);
  taper(e, _savon);
  const Rows l =
      db->rawQuery("SELECT * FROM ventes WHERE id_produit = ? AND facture = '42'", {QString::number(_savon)});
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 50);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 8);
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 1);
  EXPECT_DOUBLE_EQ(l[0]["tot_pa"].toDouble(), 30);
  EXPECT_TRUE(l[0]["client"].isNull());
  EXPECT_EQ(l[0]["user"].toString(), QStringLiteral("Amani"));
  EXPECT_EQ(l[0]["unite_vente"].toString(), QStringLiteral("detail"));
  EXPECT_TRUE(l[0]["iu"].toString().startsWith("ZEV42"));
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE facture = '7' AND qte = 3"), 1);
  EXPECT_EQ(notices(QStringLiteral("/produits/updateStock/%1/").arg(_savon)), 2);
  ASSERT_TRUE(attendreQue([&] { return e->nombreLignes() == 2; }));
  ASSERT_TRUE(
      attendreQue([&] { return texte(e, QStringLiteral("qteTuile_%1").arg(_savon)) == "Quantité : 0,5"; }));
  // 50 + 8 of tax, less the line's discount of 1.
  EXPECT_EQ(texte(e, QStringLiteral("totalTuile_%1").arg(_savon)), QStringLiteral("Total: 57,00\u00a0USD"));
  EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(_savon))->text(), "Modifier");
  // The total covers every user's lines before discount: 300 + 50 + 8.
  auto* valider = e->findChild<QPushButton*>("validerVentesClient");
  EXPECT_EQ(valider->text(), QStringLiteral("Valider Total : 358,00"));
  // The serving terminal holds this client's line once, whichever of its notices it heard.
  EXPECT_DOUBLE_EQ(produitServeur(_savon)["qte"].toDouble(), 9.5);

  taper(e, _pagne);  // in FC: two currencies
  ASSERT_TRUE(attendreQue([&] { return valider->text() == "Valider Total"; }));
}

TEST_F(PosteClient, LaTapeRefuseUnProduitEpuiseSaufVenteSansStock) {
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  e->findChild<QToolButton*>(QStringLiteral("ajouter_%1").arg(_riz))->click();
  ASSERT_TRUE(attendreQue(
      [] { return BarreMessage::dernier() == "Quantité insuffisante dans le stock pour ce produit"; }));
  laisserPasserTempsReel(200);  // a notice, were one sent, would reach the serving terminal meanwhile
  EXPECT_EQ(lignes(_riz).size(), 0);
  EXPECT_EQ(notices(QStringLiteral("/produits/updateStock/%1/").arg(_riz)), 0);

  // Whether a line may go beyond the stock is the serving terminal's own setting.
  PreferencesStore::instance().setString("vendre_sans_stock", "oui");
  QFile(_dossierServeur + "/sans_stock").open(QIODevice::WriteOnly);
  ASSERT_TRUE(attendreQue([&] { return _journalServeur.contains(QStringLiteral("SANS_STOCK")); }));
  taper(e, _riz);
  ASSERT_EQ(lignes(_riz).size(), 1);
  EXPECT_TRUE(lignes(_riz)[0]["client"].isNull());
  EXPECT_EQ(notices(QStringLiteral("/produits/updateStock/%1/-1.0/-60.0/-100.0").arg(_riz)), 1);

  // A service sends no notice and its line's customer is the empty text.
  taper(e, _coupe);
  ASSERT_EQ(lignes(_coupe).size(), 1);
  EXPECT_EQ(lignes(_coupe)[0]["client"], QVariant(QString()));
  EXPECT_EQ(lignes(_coupe)[0]["tel_client"], QVariant(QString()));
  EXPECT_EQ(notices(QStringLiteral("/produits/updateStock/%1/").arg(_coupe)), 0);

  // The notice fails: the line is written all the same.
  arreterServeur();
  CaptureJournal journal;
  taper(e, _savon);
  EXPECT_EQ(lignes(_savon).size(), 1);
  EXPECT_TRUE(journal.contient("Pas de connexion au serveur"));
  EXPECT_FALSE(journal.contient("Update Server Success"));
}

TEST_F(PosteClient, LEditeurRelitLeProduitSurLeServeurAvantDEcrire) {
  auto& p = PreferencesStore::instance();
  {
    const proprietaires::PorteeEssai essai;
    semis(db).insert("ventes", {{"id_produit", QString::number(_savon)},
                                {"qte", 2.0},
                                {"status", "3"},
                                {"facture", "7"},
                                {"idm", "M1"},
                                {"id_suc", "S1"}});
  }
  semis(db).insert("proforma", {{"qte", 0.0}, {"status", "0"}});
  semis(db).insert("proforma", {{"qte", 2.0}, {"status", "0"}});
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);

  // A product the serving terminal does not know.
  attendre(e->enregistrerVente2(987654, 1, 0, 10, false, 5, 0));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Produit non trouvé."));
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE id_produit = '987654'"), 0);

  // A service: the line as entered, no notice.
  attendre(e->enregistrerVente2(_coupe, 2, 0, 45, false, 0, 0));
  ASSERT_EQ(lignes(_coupe).size(), 1);
  EXPECT_DOUBLE_EQ(lignes(_coupe)[0]["tot_pv"].toDouble(), 90);
  EXPECT_EQ(notices(QStringLiteral("/actualiserStock/%1/").arg(_coupe)), 0);

  // Through the dialog: 3 with 1 off each, then the notice of what is left.
  e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(_savon))->click();
  DialogueModifierProduit* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = e->findChild<DialogueModifierProduit*>()) && d->isVisible(); }));
  d->findChild<QLineEdit*>("champQuantite")->setText("3");
  d->findChild<QLineEdit*>("champRemise")->setText("1");
  capturer(d, "editeur");
  QSignalSpy fin(e, &VentesClientScreen::ecritureFinie);
  d->valider();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  Rows l =
      db->rawQuery("SELECT * FROM ventes WHERE id_produit = ? AND facture = '42'", {QString::number(_savon)});
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 3);
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 3);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 300);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 48);
  EXPECT_EQ(l[0]["client"].toString(), QStringLiteral(" "));
  EXPECT_EQ(notices(QStringLiteral("/actualiserStock/%1/7.0/420.0/700.0").arg(_savon)), 1);

  // Two packs of 12, beyond the post's 7, by a user who may sell without stock: retail quantity and
  // cost per pack.
  p.setString("vendre_sans_stock", "oui");
  attendre(e->enregistrerVente2(_savon, 2, 0, 1000, true, 10, 3));
  l = db->rawQuery("SELECT * FROM ventes WHERE id_produit = ? AND facture = '42'", {QString::number(_savon)});
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 24);
  EXPECT_DOUBLE_EQ(l[0]["qte_vente"].toDouble(), 2);
  EXPECT_EQ(l[0]["unite_vente"].toString(), QStringLiteral("gros"));
  EXPECT_DOUBLE_EQ(l[0]["pa"].toDouble(), 720);
  EXPECT_DOUBLE_EQ(l[0]["tot_pa"].toDouble(), 1440);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 2000);

  // Quantity 0: the line stays until the checkout is opened; the other user's line stays always.
  attendre(e->enregistrerVente2(_savon, 0, 0, 100, false, 10, 24));
  EXPECT_EQ(notices(QStringLiteral("/actualiserStock/%1/").arg(_savon)), 1);  // none without stock checks
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE facture = '42' AND qte = 0"), 1);
  ASSERT_TRUE(attendreQue([&] {
    auto* b = e->findChild<QPushButton*>(QStringLiteral("modifier_%1").arg(_savon));
    return b && b->text() == "Vendre";
  }));
  EXPECT_EQ(e->nombreLignes(), 3);
  e->findChild<QPushButton*>("validerVentesClient")->click();
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE qte = 0"), 0);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE facture = '7'"), 1);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM proforma"), 1);
}

// A line the serving post refuses leaves this basket and its total, through the editor and the tap
// alike; a line already held goes back to what the post holds of it.
TEST_F(PosteClient, UneLigneRefuseeParLePosteQuitteLePanierEtLeTotal) {
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  Row savonRecu;
  for (int i = 0; i < e->nombreProduits(); ++i)
    if (e->produitA(i)["id"].toLongLong() == _savon) savonRecu = e->produitA(i);
  ASSERT_EQ(savonRecu["id"].toLongLong(), _savon);
  auto* valider = e->findChild<QPushButton*>("validerVentesClient");

  // 12 of 10 through the editor: refused, nothing stays here nor on the post.
  attendre(e->enregistrerVente2(_savon, 12, 0, 100, false, 10, 0));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Erreur: Exception: Stock insuffisant pour cette vente : 10 disponible(s)."));
  EXPECT_EQ(lignes(_savon).size(), 0);
  ASSERT_TRUE(attendreQue([&] { return e->nombreLignes() == 0 && e->total() == 0; }));
  EXPECT_DOUBLE_EQ(produitServeur(_savon)["qte"].toDouble(), 10);

  // 10 held, then 12 refused: the line is back at 10, as the post holds it.
  attendre(e->enregistrerVente2(_savon, 10, 0, 100, false, 10, 0));
  ASSERT_EQ(lignes(_savon).size(), 1);
  attendre(e->enregistrerVente2(_savon, 12, 0, 100, false, 0, 10));
  ASSERT_EQ(lignes(_savon).size(), 1);
  EXPECT_DOUBLE_EQ(lignes(_savon)[0]["qte"].toDouble(), 10);
  EXPECT_DOUBLE_EQ(lignes(_savon)[0]["tot_pv"].toDouble(), 1000);
  EXPECT_DOUBLE_EQ(produitServeur(_savon)["qte"].toDouble(), 0);

  // A tap from a list read before the post ran out: refused, the line keeps its 10.
  attendre(e->_enregistrerVente(savonRecu));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Erreur: Exception: Stock insuffisant pour cette vente : 0 disponible(s)."));
  ASSERT_EQ(lignes(_savon).size(), 1);
  EXPECT_DOUBLE_EQ(lignes(_savon)[0]["qte"].toDouble(), 10);
  EXPECT_DOUBLE_EQ(produitServeur(_savon)["qte"].toDouble(), 0);
  // 1 000 and its tax of 160.
  ASSERT_TRUE(attendreQue([&] { return e->total() == 1160; }));
  EXPECT_EQ(valider->text(), QStringLiteral("Valider Total : 1\u202F160,00"));
}

TEST_F(PosteClient, LEditeurNEcritRienQuandLeServeurNeRepondPas) {
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  arreterServeur();
  // One more refresh fails, then the next one is far away.
  horloge::setFacteurDelais(100);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Pas de connexion au serveur"; }));
  CaptureJournal journal;
  Avis::info("repère");
  attendre(e->enregistrerVente2(_savon, 2, 0, 100, false, 10, 0));
  EXPECT_EQ(lignes(_savon).size(), 0);
  EXPECT_TRUE(journal.contient("Pas de connexion au serveur"));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("repère"));
  EXPECT_FALSE(e->chargement());
}

TEST_F(PosteClient, EcransDansLesDeuxThemes) {
  auto& p = PreferencesStore::instance();
  reglerPreferences({"secteur=CLINIQUE", "voir_rapport_vente=oui", "colonne_emplacement_produit=oui"});
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    VentesClientScreen* e = ouvrirAvecListe(nav);
    if (!sombre) {
      QStringList entrees;
      for (QAction* a : e->menu()->actions()) entrees << a->text();
      EXPECT_EQ(entrees, QStringList({"Importer les ventes", "Exporter les ventes",
                                      "Ventes avec Codes-barres", "Historique des Ventes - Recettes",
                                      "Rapport des Ventes - Recettes", "Factures", "Configurer Serveur"}));
      EXPECT_EQ(texte(e, "titreVentesClient"), QStringLiteral("Réception"));
      taper(e, _savon);
      taper(e, _pagne);
    }
    ASSERT_TRUE(attendreQue([&] { return e->nombreLignes() == 2; }));
    capturer(nav.window(), "liste");
    if (!sombre && !qEnvironmentVariableIsEmpty("MERUVA_CAPTURES")) {
      // The serving terminal's own screen after this client's sales: its stock is its own.
      // The serving terminal refreshes on its own real timer, in its own process: no event here marks it.
      laisserPasserTempsReel(3500);
      QFile(_dossierServeur + "/capturer").open(QIODevice::WriteOnly);
      EXPECT_TRUE(attendreQue([&] { return _journalServeur.contains("CAPTURE"); }));
    }
    e->menu()->actions().last()->trigger();
    QDialog* d = dialogueAdresse(e);
    ASSERT_NE(d, nullptr);
    capturer(d, "adresse");
    d->reject();
    p.remove("server_url");
    Navigateur nav2;
    VentesClientScreen* e2 = ouvrir(nav2);
    d = dialogueAdresse(e2);
    ASSERT_NE(d, nullptr);
    d->reject();
    ASSERT_TRUE(attendreQue([&] { return e2->initialise(); }));
    EXPECT_EQ(e2->findChild<QStackedWidget*>()->currentWidget()->objectName(),
              QStringLiteral("nonConfigureClient"));
    if (!qEnvironmentVariableIsEmpty("MERUVA_CAPTURES"))
      laisserPasserTempsReel(400);  // the backdrop's fade  // the backdrop fades out
    capturer(nav2.window(), "non_configure");
    p.setString("server_url", _base);
  }
}

// The client terminal's sale by keyboard alone, over the serving terminal's list: Enter adds the only
// product the search keeps, several add nothing, Shift+Enter reaches the quantity, Ctrl+Enter the preview,
// refused on an empty basket. Accents are folded on both sides.
TEST_F(PosteClient, VenteAuClavier) {
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  auto* champ = e->findChild<QLineEdit*>("rechercheVentesClient");
  champ->setFocus();

  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  epuiserEvenements();
  EXPECT_EQ(nav.courant(), e) << "an empty basket has no preview";
  EXPECT_EQ(Avis::dernier(), "Le panier est vide.");

  QTest::keyClicks(champ, "article");
  EXPECT_EQ(e->lignesFiltrees().size(), 2);
  QTest::keyClick(champ, Qt::Key_Return);
  epuiserEvenements();
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes"), 0) << "two kept: Enter adds neither";

  for (const char* texte : {"CÂBLE", "câble"}) {
    champ->setText(QString::fromUtf8(texte));
    ASSERT_EQ(e->lignesFiltrees().size(), 1) << texte;
    EXPECT_EQ(e->produitA(e->lignesFiltrees().first())["id"].toLongLong(), _pagne) << texte;
  }
  champ->clear();
  QTest::keyClicks(champ, "cable");
  ASSERT_EQ(e->lignesFiltrees().size(), 1);
  QSignalSpy fin(e, &VentesClientScreen::ecritureFinie);
  QTest::keyClick(champ, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(lignes(_pagne).size(), 1);
  EXPECT_EQ(champ->text(), "");
  EXPECT_EQ(e->lignesFiltrees().size(), 4);
  EXPECT_EQ(nav.courant(), e) << "Enter in the search adds, it opens no preview";

  QTest::keyClicks(champ, "savon");
  ASSERT_NO_FATAL_FAILURE(editeurAuClavierFerme(e, champ));
  EXPECT_TRUE(lignes(_savon).isEmpty());

  ASSERT_NO_FATAL_FAILURE(apercuAuClavier(e, champ, nav));
}

TEST_F(PosteClient, GlisserUneTuileOuvreLEditeurSurLePanierDuProduit) {
  Navigateur nav;
  VentesClientScreen* e = ouvrirAvecListe(nav);
  auto* tuile = e->findChild<QFrame*>(QStringLiteral("tuile_%1").arg(_pagne));
  ASSERT_NE(tuile, nullptr);
  QTest::mousePress(tuile, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseRelease(tuile, Qt::LeftButton, {}, QPoint(140, 22));
  DialogueModifierProduit* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = e->findChild<DialogueModifierProduit*>()) && d->isVisible(); }));
  // No basket line yet: quantity 0, and the product's own discount per unit.
  EXPECT_EQ(d->findChild<QLineEdit*>("champQuantite")->text(), QStringLiteral("0"));
  EXPECT_EQ(d->findChild<QLineEdit*>("champRemise")->text(), QStringLiteral("2"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Glissez à gauche ou à droite pour modifier ou ajouter"));
  d->reject();
  EXPECT_EQ(lignes(_pagne).size(), 0);
}
