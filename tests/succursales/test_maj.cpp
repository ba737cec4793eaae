/*
 * Drives the update service from the version query to the launch of the installer, against a test
 * server and with launching and quitting replaced by recorders. A test publishes a package and its
 * version record, runs one step of the service, then reads the banner, the update folder, the
 * requests received and the stored preferences. The service, the preferences and the platform
 * functions are reached through shared instances, so the fixture resets the service around each
 * test and declares build 100 as the one installed. The preferences carry the state from one start
 * to the next: last check, postponed build, awaited build.
 */
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

#include "captures_succursales.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "fixture_postes.h"
#include "serveur_essai/endpoint_postes.h"
#include "succursales/app_update_service.h"
#include "succursales/maj_vues.h"
#include "ui/surcouche.h"

namespace {

// The url stays empty here, which makes the record count as no answer until publier fills it in.
// The hash and the file name are left out when empty, so the reader meets a missing key and not an
// empty value.
QJsonObject versionJson(qint64 build, qint64 taille, const QString& sha = {}, const QString& fichier = {}) {
  QJsonObject o{{"version", QStringLiteral("2.%1").arg(build)},
                {"build", build},
                {"url", QString()},
                {"taille", taille},
                {"notes", "Corrections"}};
  if (!sha.isEmpty()) o.insert("sha256", sha);
  if (!fichier.isEmpty()) o.insert("fichier", fichier);
  return o;
}

// A version record is read leniently: true, 1, "1" and "oui" all mean mandatory, a build may be a
// number or a numeric string and falls back to 0, and a missing or null channel is "stable". The
// hash is stricter: trimmed and lowercased, it must have exactly 64 characters, so 63 or 65 leave
// it unset.
TEST(VersionDistanteLue, ChaqueCleSuitSaRegle) {
  const QString h = QString(64, QLatin1Char('A'));
  struct Cas {
    QByteArray json;
    bool obligatoire;
    qint64 build;
    bool hash;
    QString canal;
  };
  const QList<Cas> cas = {
      {R"({"obligatoire":"oui","build":"12"})", true, 12, false, "stable"},
      {R"({"obligatoire":1,"build":12.0})", true, 12, false, "stable"},
      {R"({"obligatoire":"1","build":"x"})", true, 0, false, "stable"},
      {R"({"obligatoire":true,"canal":null})", true, 0, false, "stable"},
      {R"({"obligatoire":"non","canal":"beta"})", false, 0, false, "beta"},
      {R"({"obligatoire":0})", false, 0, false, "stable"},
      {R"({"obligatoire":false})", false, 0, false, "stable"},
      {"{\"sha256\":\"  " + h.toLatin1() + " \"}", false, 0, true, "stable"},
      {"{\"sha256\":\"" + h.left(63).toLatin1() + "\"}", false, 0, false, "stable"},
      {"{\"sha256\":\"" + h.toLatin1() + "A\"}", false, 0, false, "stable"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.json.toStdString());
    const VersionDistante v = VersionDistante::fromJson(QJsonDocument::fromJson(c.json).object());
    EXPECT_EQ(v.obligatoire, c.obligatoire);
    EXPECT_EQ(v.build, c.build);
    EXPECT_EQ(v.sha256.has_value(), c.hash);
    if (v.sha256) {
      EXPECT_EQ(*v.sha256, h.toLower());
    }
    EXPECT_EQ(v.canal, c.canal);
  }
  VersionDistante v;
  for (const auto& [taille, texte] :
       {std::pair<qint64, QString>{31457280, "30 Mo"}, {5767168, "5.5 Mo"}, {0, ""}}) {
    // One Mo is 1,048,576 bytes: 5,767,168 bytes give 5.5, and 31,457,280 give 30, written without
    // a decimal. A size of 0 gives no text at all.
    v.taille = taille;
    EXPECT_EQ(v.tailleLisible(), texte);
  }
  EXPECT_EQ(AppUpdateService::_mo(11010048), "10.5 Mo");
}

class Maj : public TestPostes {
 protected:
  void SetUp() override {
    TestPostes::SetUp();
    raccorderVuesMaj();
    ouvrirBasePrete();
    // The local version is declared after the reset, an order the case loops below repeat.
    s().reinitialiser();
    s().setInfoLocale({"2.100", "100", ""});
    auto& f = plateformePoste::courantes();
    // Stands for the launch of the installer. The state of the database is noted during the call
    // itself, because a refused launch opens it again and a later look would miss that it had been
    // closed.
    f.lancerDetache = [this](const QString& programme, const QStringList& args, QString* erreur) {
      lancements << QStringList{programme} + args;
      baseFermeeAuLancement = !DatabaseService::instance().estPrete();
      if (!lancerOk && erreur) *erreur = QStringLiteral("accès refusé");
      return lancerOk;
    };
    // Records the exit code and lets the test process go on.
    f.quitter = [this](int code) { sorties << code; };
  }
  // The delay factor outlives a test, so it is put back to 1 for the tests that shortened it.
  void TearDown() override {
    s().reinitialiser();
    horloge::setFacteurDelais(1);
    TestPostes::TearDown();
  }
  AppUpdateService& s() { return AppUpdateService::instance(); }
  // Puts the package and its version record on the test server and returns the record, which a
  // test may alter before use. A negative tailleAnnoncee announces the true size; 4000 for a
  // package of 3000 bytes makes the record disagree with the file. Without avecHash the record has
  // no sha256.
  QJsonObject publier(qint64 build, qint64 taille, const QString& mode = "longueur", bool avecHash = true,
                      qint64 tailleAnnoncee = -1) {
    const QString nom = AppUpdateService::_nomPaquet(build);
    installeursEssai::publier(serveurEssai(), nom, taille, mode);
    QJsonObject o = versionJson(build, tailleAnnoncee < 0 ? taille : tailleAnnoncee,
                                avecHash ? installeursEssai::empreinte(taille) : QString());
    o.insert("url", serveurEssai().adresse() + "/meruva/app/maj/" + nom);
    installeursEssai::publierVersion(serveurEssai(), o);
    return o;
  }
  // The version query and the notice of installation go to the same path; only the "action"
  // parameter tells them apart.
  QList<RequeteHttp> requetes(const QString& action) {
    QList<RequeteHttp> l;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(AppUpdateService::kChemin))
      if (r.parametre("action") == action) l << r;
    return l;
  }
  // Folders are listed too, so a leftover directory also makes the "nothing left" checks fail.
  QStringList fichiersMaj() {
    return QDir(AppUpdateService::_dossierMaj()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  }
  QString message() { return s().bandeau() ? s().bandeau()->message : QString(); }
  // Confirms, downloads, and gives the messages the banner showed.
  QStringList installer(const QJsonObject& o) {
    QStringList messages;
    // The signal may come again with the same text, so a message is kept only when it differs from
    // the last one.
    auto c = QObject::connect(&s(), &AppUpdateService::bandeauChange, [&] {
      if (s().bandeau() && (messages.isEmpty() || messages.last() != message())) messages << message();
    });
    // Accepts at once, so no dialog has to be answered.
    s().setConfirmation([](const VersionDistante&) { return true; });
    attendre(s().telechargerEtInstaller(VersionDistante::fromJson(o)));
    // The slot writes to a local list by reference; left connected, it would write to a dead
    // object at the next banner change.
    QObject::disconnect(c);
    return messages;
  }

  // One entry for each launch: the program first, then its arguments.
  QList<QStringList> lancements;
  QList<int> sorties;
  // A test sets it to false before installing to have the launch refused.
  bool lancerOk = true;
  bool baseFermeeAuLancement = false;
};

// Three outcomes are kept apart: an answer that is not newer, an answer taken from the manifest
// when the main path fails, and an empty result when neither source gives a usable record.
TEST_F(Maj, LInterrogationRetombeSurLeManifesteSeulementSansReponse) {
  // Nothing published: "ok" without version means up to date, and the manifest is not read.
  auto v = attendre(s().interroger());
  ASSERT_TRUE(v);
  EXPECT_FALSE(s().estPlusRecente(*v));
  EXPECT_TRUE(serveurEssai().requetesRecues(AppUpdateService::kCheminManifeste).isEmpty());
  const RequeteHttp r = requetes("derniere").first();
  EXPECT_EQ(r.parametre("build"), "100");
  EXPECT_EQ(r.parametre("canal"), "stable");
  EXPECT_EQ(r.parametre("idm"), idm);
  EXPECT_EQ(r.parametre("device").size(), 32);
  EXPECT_EQ(r.parametre("build_type"), "play");
  // A query that succeeds also stamps the time of the last check, which the automatic check reads.
  EXPECT_GT(PreferencesStore::instance().getInt("maj_derniere_verif").value_or(0), 0);

  publier(120, 1000);
  // publier has filled both sources; only the main path fails from here on, so build 120 can come
  // only from the manifest.
  serveurEssai().setComportement(AppUpdateService::kChemin, {.statut = 500, .corps = "panne"});
  CaptureJournal journal;
  v = attendre(s().interroger());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->build, 120);
  EXPECT_TRUE(journal.contient("[AppUpdate] API MySQL indisponible: "));
  EXPECT_EQ(attendre(s().verifierManuel()), EtatMaj::disponible);

  // A record without url counts as no answer, from either source.
  installeursEssai::publierVersion(serveurEssai(), versionJson(130, 10));
  EXPECT_FALSE(attendre(s().interroger()));
  EXPECT_EQ(attendre(s().verifierManuel()), EtatMaj::injoignable);
}

TEST_F(Maj, LaVerificationAutomatiqueAttendSixHeuresEtRespecteLeReport) {
  auto& p = PreferencesStore::instance();
  publier(120, 1000);
  // Read once, so that each case is an offset from the same instant.
  const qint64 t0 = horloge::epochMs();
  struct Cas {
    qint64 derniereVerif;
    qint64 reporteeBuild;
    qint64 reporteeIlYa;
    QJsonValue obligatoire;
    bool offert;
  };
  // A build of 0 means nothing was postponed. The cases vary one condition at a time: six hours
  // since the last check, then less than a day since a postponement of this very build, which a
  // mandatory version overrides.
  const QList<Cas> cas = {
      {t0 - 21'600'000, 0, 0, false, true},              // exactly six hours
      {t0 - 21'599'000, 0, 0, false, false},             // not quite
      {t0 + 3'600'000, 0, 0, false, false},              // clock set back
      {t0 - 30'000'000, 120, 86'340'000, false, false},  // postponed 23 h 59 min ago
      {t0 - 30'000'000, 120, 86'340'000, true, true},    // ... unless mandatory
      {t0 - 30'000'000, 120, 86'400'000, false, true},   // a day has passed
      {t0 - 30'000'000, 119, 1000, false, true},         // another build was postponed
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.derniereVerif - t0 << " " << c.reporteeBuild);
    s().reinitialiser();
    s().setInfoLocale({"2.100", "100", ""});
    QJsonObject o = publier(120, 1000);
    o.insert("obligatoire", c.obligatoire);
    // Published a second time, because the record publier sent has no "obligatoire" key.
    installeursEssai::publierVersion(serveurEssai(), o);
    p.setInt("maj_derniere_verif", c.derniereVerif);
    p.setInt("maj_reportee_build", c.reporteeBuild);
    p.setInt("maj_reportee_a", t0 - c.reporteeIlYa);
    attendre(s().verifierAuto());
    // An expected banner may come after the call has ended, so it is waited for; the other cases
    // go straight to the check.
    ASSERT_TRUE(attendreQue([&] { return !c.offert || s().bandeau().has_value(); }));
    EXPECT_EQ(s().bandeau().has_value(), c.offert);
    if (c.offert) {
      EXPECT_EQ(s().bandeau()->phase, MajPhase::proposition);
      EXPECT_EQ(s().bandeau()->obligatoire, c.obligatoire.toBool());
    }
  }
  // Below build_min: mandatory whatever obligatoire says.
  VersionDistante d;
  // With build 100 installed, a minimum of 101 makes the update mandatory and a minimum of 100
  // does not: the minimum itself is still accepted.
  d.build = 150;
  d.build_min = 101;
  EXPECT_TRUE(s().estObligatoire(d));
  d.build_min = 100;
  EXPECT_FALSE(s().estObligatoire(d));

  // "Plus tard" postpones the offered build; a push message offers it anyway.
  s().reporter();
  // The last case left the banner for build 120 showing, and that is the build noted as postponed.
  EXPECT_EQ(p.getInt("maj_reportee_build").value_or(0), 120);
  EXPECT_FALSE(s().bandeau());
  attendre(s().surNotificationMaj());
  EXPECT_TRUE(attendreQue([&] { return s().bandeau().has_value(); }));
}

TEST_F(Maj, UnBonInstallateurFermeLaBaseEtPasseLaMain) {
  // Shortens the service's delays, among them the one before it quits.
  horloge::setFacteurDelais(0.01);
  const QJsonObject o = publier(120, 300'000);
  const QStringList messages = installer(o);
  ASSERT_EQ(lancements.size(), 1);
  const QString fichier = AppUpdateService::_dossierMaj() + "/Quovane_Meruva_120.exe";
  EXPECT_EQ(lancements.first(), (QStringList{fichier, "/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS",
                                             "/NORESTART", "/MAJAUTO"}));
  EXPECT_TRUE(baseFermeeAuLancement);
  EXPECT_TRUE(messages.contains("Connexion…"));
  // 300,000 bytes are about 0.286 Mo, shown as 0.3.
  EXPECT_TRUE(messages.contains("100 % · 0.3 Mo / 0.3 Mo"));
  EXPECT_TRUE(messages.contains("Vérification du fichier…"));
  // Quitting comes after the call has returned: no exit code yet, then exactly one, 0.
  EXPECT_TRUE(sorties.isEmpty());
  EXPECT_TRUE(attendreQue([&] { return sorties == QList<int>{0}; }));
  auto& p = PreferencesStore::instance();
  // These two values are what the next start compares with its own build to confirm the update.
  EXPECT_EQ(p.getInt("maj_build_attendu").value_or(0), 120);
  EXPECT_EQ(p.getInt("maj_build_precedent").value_or(0), 100);

  // Kept on disk and intact: offered as ready, installed without any request.
  serveurEssai().oublierRequetes();
  s().proposer(VersionDistante::fromJson(o), false);
  ASSERT_TRUE(attendreQue([&] { return s().bandeau().has_value(); }));
  EXPECT_EQ(s().bandeau()->phase, MajPhase::pret);
  installer(o);
  EXPECT_EQ(lancements.size(), 2);
  EXPECT_TRUE(serveurEssai().requetesRecues().isEmpty());
}

TEST_F(Maj, UnInstallateurDouteuxEstEffaceEtJamaisLance) {
  struct Cas {
    QString mode;
    bool hash;
    qint64 annoncee;
    QString message;
  };
  // A record without a hash is refused just like a wrong hash, so a package can't be installed
  // unverified. The second case is stopped by its size, 3000 bytes received for 4000 announced,
  // though its hash matches; the last two fail during the transfer.
  const QList<Cas> cas = {
      {"longueur", false, -1, "Mise à jour impossible : Exception: empreinte SHA-256 différente"},
      {"longueur", true, 4000, "Mise à jour impossible : Exception: taille inattendue (3000 ≠ 4000)"},
      {"erreur", true, -1, "Le serveur a refusé le téléchargement (code 500)."},
      {"coupe", true, -1,
       "Téléchargement interrompu : la connexion n'a pas tenu. Réessayez sur un meilleur réseau."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message.toStdString());
    const QJsonObject o = publier(120, 3000, c.mode, c.hash, c.annoncee);
    installer(o);
    EXPECT_EQ(message(), c.message);
    EXPECT_TRUE(fichiersMaj().isEmpty());
    EXPECT_TRUE(lancements.isEmpty());
    // Clears the banner, so the next message read belongs to the next case.
    s().reinitialiser();
    s().setInfoLocale({"2.100", "100", ""});
  }
  // Another hash on a file of the right size.
  QJsonObject o = publier(121, 3000);
  o.insert("sha256", QString(64, QLatin1Char('0')));
  installer(o);
  EXPECT_EQ(message(), "Mise à jour impossible : Exception: empreinte SHA-256 différente");
  EXPECT_TRUE(fichiersMaj().isEmpty());
  // Gone from the server.
  o = publier(122, 3000);
  // Only the record handed to the service changes, not the one published: the download follows the
  // url it is given.
  o.insert("url", serveurEssai().adresse() + "/meruva/app/maj/absent.exe");
  installer(o);
  EXPECT_EQ(
      message(),
      "Le fichier de cette version n'est plus sur le serveur. Signalez-le, rien à faire de votre côté.");
  EXPECT_TRUE(lancements.isEmpty());
}

// The slow mode keeps the transfer open long enough to cancel it. The download runs as a coroutine
// beside the test, which could not call the cancellation if it awaited the end itself.
TEST_F(Maj, AnnulerArreteLeTelechargementSansRienLaisser) {
  const QJsonObject o = publier(120, 3000, "lent");
  s().setConfirmation([](const VersionDistante&) { return true; });
  bool fini = false;
  auto t = [](AppUpdateService* s, QJsonObject o, bool* f) -> QCoro::Task<> {
    co_await s->telechargerEtInstaller(VersionDistante::fromJson(o));
    *f = true;
  }(&s(), o, &fini);
  ASSERT_TRUE(attendreQue([&] { return s().telechargementEnCours(); }));
  // A second request during the download changes nothing.
  attendre(s().telechargerEtInstaller(VersionDistante::fromJson(o)));
  EXPECT_EQ(message(), "Connexion…");
  s().annulerTelechargement();
  // Cancelling only asks for the stop; the message and the emptied folder are checked once the
  // coroutine has ended.
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(message(), "Téléchargement annulé.");
  EXPECT_TRUE(fichiersMaj().isEmpty());
  EXPECT_TRUE(lancements.isEmpty());
}

// A refused launch must leave the application usable: the database, closed for the installer, is
// open again, nothing quits, and the file stays because the message tells the user to open it by
// hand.
TEST_F(Maj, UnLanceurQuiRefuseRouvreLaBase) {
  lancerOk = false;
  installer(publier(120, 2000));
  ASSERT_EQ(lancements.size(), 1);
  EXPECT_TRUE(message().startsWith("Installation impossible : accès refusé. Ouvrez le fichier "));
  EXPECT_TRUE(message().endsWith("Quovane_Meruva_120.exe manuellement."));
  EXPECT_TRUE(DatabaseService::instance().estPrete());
  EXPECT_TRUE(sorties.isEmpty());
  // Back in front, the installer kept on disk is offered as ready.
  horloge::setFacteurDelais(0.01);
  s().didChangeAppLifecycleState(Qt::ApplicationActive);
  ASSERT_TRUE(attendreQue([&] { return s().bandeau() && s().bandeau()->phase == MajPhase::pret; }));
  EXPECT_EQ(s().bandeau()->distante->build, 120);
}

// Plays the start that follows an installation, first with the old build still running, then with
// the awaited one. Until the confirmation, the awaited build stored in the preferences protects
// its installer from the cleanup.
TEST_F(Maj, LeDemarrageSuivantConfirmeUneFoisEtNettoie) {
  auto& p = PreferencesStore::instance();
  p.setInt("maj_build_attendu", 120);
  p.setInt("maj_build_precedent", 100);
  p.setString("maj_version_attendue", "2.120");
  // The two installers are empty files: the cleanup chooses by the build in the name, keeping 120
  // and dropping 90.
  const QString dossier = AppUpdateService::_dossierMaj();
  for (const QString& nom :
       {QStringLiteral("Quovane_Meruva_120.exe"), QStringLiteral("Quovane_Meruva_90.exe")})
    QFile(dossier + "/" + nom).open(QIODevice::WriteOnly);
  // Nested, so the cleanup has to remove a whole tree and not just an empty folder.
  QDir(dossier).mkpath("vieux/sous");
  // Still the old build: the awaited installer alone stays, nothing is sent.
  attendre(s()._nettoyerAnciensApk());
  EXPECT_EQ(fichiersMaj(), QStringList{"Quovane_Meruva_120.exe"});
  // Build 100 runs while 120 is awaited: no notice goes out and the keys stay for a later start.
  attendre(s()._confirmerApresMaj());
  EXPECT_TRUE(requetes("installee").isEmpty());
  EXPECT_TRUE(p.containsKey("maj_build_attendu"));

  s().setInfoLocale({"2.120", "120", ""});
  // Called twice on purpose: the first call removes the three keys, so the second finds nothing to
  // confirm and sends no notice.
  attendre(s()._confirmerApresMaj());
  attendre(s()._confirmerApresMaj());
  ASSERT_TRUE(attendreQue([&] { return !requetes("installee").isEmpty(); }));
  laisserPasserTempsReel(100);  // a second notice, were one sent, would reach the stand-in meanwhile
  ASSERT_EQ(requetes("installee").size(), 1);
  EXPECT_EQ(requetes("installee").first().parametre("build_precedent"), "100");
  EXPECT_EQ(requetes("installee").first().parametre("build"), "120");
  for (const char* cle : {"maj_build_attendu", "maj_version_attendue", "maj_build_precedent"})
    EXPECT_FALSE(p.containsKey(cle)) << cle;
  // No build is awaited any more, so the installer for 120 goes too.
  attendre(s()._nettoyerAnciensApk());
  EXPECT_TRUE(fichiersMaj().isEmpty());
}

TEST_F(Maj, LaMajInstalleeProposeDeRedemarrer) {
  ouvrirFenetre();
  QList<QStringList> commandes;
  // Records the command, so the test machine does not restart. The list is a local taken by
  // reference and must outlive any call made through this function.
  plateformePoste::courantes().executer = [&](const QString& commande, const QStringList& arguments) {
    commandes << QStringList{commande} + arguments;
    return true;
  };
  PreferencesStore::instance().setInt("maj_build_attendu", 120);
  s().setInfoLocale({"2.120", "120", ""});
  attendre(s()._confirmerApresMaj());
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = fenetre->findChild<QDialog*>("DialogueMajInstallee")); }));
  bool versionDite = false;
  for (QLabel* l : d->findChildren<QLabel*>())
    versionDite = versionDite || l->text().contains("version 2.120 (build 120)");
  EXPECT_TRUE(versionDite);
  // In these dialogs "bouton1" accepts and "bouton0" declines.
  d->findChild<QPushButton*>("bouton1")->click();
  ASSERT_TRUE(attendreQue([&] { return !commandes.isEmpty(); }));
  // Only the first four words are compared; anything after the delay is left free. The 20 matches
  // the seconds the banner announces.
  EXPECT_EQ(commandes.first().mid(0, 4), (QStringList{"shutdown", "/r", "/t", "20"}));
  EXPECT_TRUE(message().startsWith("Redémarrage dans 20 secondes."));
}

TEST_F(Maj, LeBandeauEtLesDialoguesSeMontrent) {
  ouvrirFenetre();
  const QJsonObject o = publier(120, 31457280 / 1024);
  s().proposer(VersionDistante::fromJson(o), true);
  ASSERT_TRUE(attendreQue([&] { return Surcouche::racine() && fenetre->findChild<QWidget*>("MajBandeau"); }));
  QWidget* bandeau = fenetre->findChild<QWidget*>("MajBandeau");
  ASSERT_TRUE(attendreQue([&] { return bandeau->isVisible(); }));
  EXPECT_TRUE(bandeau->isVisible());
  capturerSuccursales(QStringLiteral("bandeau_proposition"), fenetre);
  // A new page does not cover it.
  Navigateur::racine()->push(new QWidget);
  epuiserEvenements();
  EXPECT_TRUE(bandeau->isVisible());
  // An information banner removes itself, widget included, so the pointer taken above must not be
  // used after the wait that follows.
  s()._infoBandeau("Votre application est déjà à jour (version 2.100).", 50);
  EXPECT_TRUE(attendreQue([&] { return !fenetre->findChild<QWidget*>("MajBandeau"); }));

  // Starts as the opposite of the answer expected, so a dialog that never wrote its result would
  // fail the check. The refusal leaves it false, which serves the second dialog in the same way.
  bool reponse = true;
  bool fini = false;
  auto t = [](QPointer<QWidget> f, VersionDistante d, bool* r, bool* fin) -> QCoro::Task<> {
    *r = co_await dialogueConfirmationMaj(f, d);
    *fin = true;
  }(fenetre, VersionDistante::fromJson(o), &reponse, &fini);
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = fenetre->findChild<QDialog*>("DialogueConfirmationMaj")); }));
  epuiserEvenements();
  capturerSuccursales(QStringLiteral("dialogue_confirmation"), d);
  d->findChild<QPushButton*>("bouton0")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(reponse);

  // Without this, the wait for the second dialog's end would pass at once on the first one's flag.
  fini = false;
  auto t2 = [](QPointer<QWidget> f, bool* r, bool* fin) -> QCoro::Task<> {
    *r = co_await dialogueMajInstallee(f, "2.120", "120");
    *fin = true;
  }(fenetre, &reponse, &fini);
  ASSERT_TRUE(attendreQue([&] { return (d = fenetre->findChild<QDialog*>("DialogueMajInstallee")); }));
  epuiserEvenements();
  capturerSuccursales(QStringLiteral("dialogue_installee"), d);
  d->findChild<QPushButton*>("bouton1")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(reponse);
}

}  // namespace
