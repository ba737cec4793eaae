/*
 * Drives the printer screen as a user would, with the Linux printer program working on a JSON
 * state file. A test writes the state and the stored choices, opens the screen, waits for
 * detection, clicks and answers dialogs; it then reads the widgets, the choices and the journal
 * that the program adds to the state file. Jobs for document printers end in a SpoolImpression,
 * which can be told to refuse or fail. Choices, roll width, banner, theme and script launcher are
 * global, so the fixture resets them around the tests.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "aide_pdf.h"
#include "core/preferences_store.h"
#include "impression/bandeau_imprimantes.h"
#include "impression/imprimantes_bureau.h"
#include "impression/imprimantes_choisies.h"
#include "impression/imprimantes_reseau.h"
#include "impression/largeur_ticket.h"
#include "impression/printer_services.h"
#include "impression/printer_services_screen.h"
#include "support/dossier_build.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/theme.h"

// Readable failures.

// The Linux printer program exists only off Windows.
#ifdef MERUVA_DOSSIER_PROGRAMME
namespace {
// With a generic device name and no brand, the card can only be titled by a general text.
const QJsonObject kPortInconnu{{"port", "USB001"},
                               {"description", "Unknown Printer"},
                               {"appareil", "UnknownPrinter"},
                               {"genre", "thermique"},
                               {"libre", true}};
// No device at all: the card calls it a free port, not a printer.
const QJsonObject kPortLibre{{"port", "USB002"}, {"description", "Port USB virtuel"}, {"libre", true}};
const QJsonObject kPortBureau{
    {"port", "USB003"}, {"description", "HP Unknown"}, {"appareil", "UnknownPrinter"},
    {"marque", "HP"},   {"genre", "bureau"},           {"libre", true}};
// Taken by printers that aren't the maker's: it has no card and shows up only when the
// installation dialog lists every port.
const QJsonObject kPortPartage{{"port", "USB004"},
                               {"description", "Epson"},
                               {"libre", false},
                               {"imprimantes", QJsonArray{"Epson Caisse", "Fax"}}};
const QJsonObject kPortBrivex{{"port", "USB005"},
                              {"libre", false},
                              {"brivex", true},
                              {"imprimantes", QJsonArray{"BrivexPrinter R-80mm"}}};

QJsonObject imprimante(const QString& nom, const QString& port, bool brivex, const QString& pilote = {},
                       const QString& adresse = {}) {
  // A printer counts as networked as soon as it has an address.
  return {{"nom", nom},       {"port", port},       {"brivex", brivex},
          {"pilote", pilote}, {"adresse", adresse}, {"reseau", !adresse.isEmpty()}};
}

// The usual computer: two free ports, one desktop printer plugged in, a shared port, two of the
// maker's printers and one named by hand, two office printers, a stopped spooler, protected mode.
QJsonObject etatComplet() {
  // "imprimantes" and "toutes" share three names and must agree on them. "Caisse bar" has to stay
  // third in "toutes", because the removal test takes it out by index 2.
  return {{"ports", QJsonArray{kPortInconnu, kPortLibre, kPortBureau, kPortPartage, kPortBrivex}},
          {"imprimantes", QJsonArray{QJsonObject{{"nom", "BrivexPrinter R-80mm"}, {"port", "USB005"}},
                                     QJsonObject{{"nom", "BrivexPrinter E-40x30mm"}, {"port", "USB006"}},
                                     QJsonObject{{"nom", "Caisse bar"}, {"port", "USB007"}}}},
          {"toutes", QJsonArray{imprimante("BrivexPrinter R-80mm", "USB005", true),
                                imprimante("BrivexPrinter E-40x30mm", "USB006", true),
                                imprimante("Caisse bar", "USB007", true),
                                imprimante("Bureau HP", "IP_10.0.0.9", false, "HP Universal", "10.0.0.9"),
                                imprimante("Canon Compta", "USB008", false, "Microsoft PCL6 Class Driver")}},
          {"spooler", "Stopped"},
          {"impressionProtegee", true}};
}

// Finds a visible top-level dialog by its object name, running events until it appears. A timeout
// gives null, so callers assert on the result; a very short msMax serves to check that a dialog
// does not open.
QDialog* dialogueOuvert(const QString& nom, int msMax = 60000) {
  QDialog* trouve = nullptr;
  attendreQue(
      [&] {
        for (auto* w : QApplication::topLevelWidgets())
          if (w->objectName() == nom && w->isVisible()) trouve = qobject_cast<QDialog*>(w);
        return trouve != nullptr;
      },
      msMax);
  return trouve;
}

QString texteDe(QWidget* parent, const char* nom) {
  // A null parent is accepted, and "<absent>" tells a missing label from an empty one, so a check
  // on text also proves that the label exists.
  auto* l = parent ? parent->findChild<QLabel*>(QString::fromLatin1(nom)) : nullptr;
  return l ? l->text() : QStringLiteral("<absent>");
}

// The screen is not built in SetUp but by ouvrir(), so that a test can write the state and the
// choices that the first detection and the first display depend on.
class PrinterServicesScreenTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    PrinterServices::definirDossierScript(dossierDuBuild(MERUVA_DOSSIER_PROGRAMME));
    _etat = QDir(dossier()).filePath("etat.json");
    // The started program inherits the environment, and learns from it which state file to use.
    qputenv("MERUVA_ETAT_IMPRIMANTES", _etat.toLocal8Bit());
    spool = SpoolImpression::installer();
    ImprimantesChoisies::choisirRecu({});
    ImprimantesChoisies::choisirDocument({});
    ImprimantesChoisies::choisirEtiquette({});
    LargeurTicket::choisir(std::nullopt);
    // The last banner is static: without this, a test could read the message left by the one
    // before.
    BandeauImprimantes::oublierDernier();
  }
  void TearDown() override {
    // The screen goes first and its pending events are run while the spool, the launcher and the
    // script folder are still in place.
    ecran.reset();
    epuiserEvenements();
    ImprimantesChoisies::choisirRecu({});
    ImprimantesChoisies::choisirDocument({});
    ImprimantesChoisies::choisirEtiquette({});
    LargeurTicket::choisir(std::nullopt);
    qunsetenv("MERUVA_ETAT_IMPRIMANTES");
    PrinterServices::definirDossierScript({});
    // The launchers set by tests capture local variables by reference, and those are gone by now,
    // so a launcher must not stay installed.
    PrinterServices::definirLanceur({});
    spool.reset();
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  void ecrireEtat(const QJsonObject& e) {
    QFile f(_etat);
    // The whole file is replaced, journal included: in a loop over cases, each starts with an
    // empty journal.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(e).toJson());
  }
  QJsonObject etat() {
    QFile f(_etat);
    // Read from disk at each call, so it can be polled while the program works. A missing file
    // gives an empty object.
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
  }
  QJsonObject derniereAction() { return etat()["journal"].toArray().last().toObject(); }
  void ouvrir(const QSize& taille = QSize(1024, 600)) {
    // Can be called again within a test: the new screen is built, then the old one is destroyed.
    // Pointers to the old screen's widgets are dead after that.
    ecran = std::make_unique<PrinterServicesScreen>();
    ecran->resize(taille);
    ecran->show();
    attendreDetection();
  }
  void attendreDetection() {
    // Both conditions are needed: a state from an earlier detection is still there while a new
    // search runs.
    ASSERT_TRUE(attendreQue([&] { return ecran->etat() && !ecran->recherche(); }, 60000));
    epuiserEvenements();
  }
  // Cards carry the printer's Windows name in their object name. They are looked up at each call,
  // so a test need not hold one across a refresh.
  QFrame* carte(const QString& nom) { return ecran->findChild<QFrame*>(QStringLiteral("carte_") + nom); }
  QPushButton* bouton(QWidget* dans, const char* nom) {
    // Passes a null container on as null, which lets a lookup of a card and then of its button be
    // chained.
    return dans ? dans->findChild<QPushButton*>(QString::fromLatin1(nom)) : nullptr;
  }
  QString bandeau() { return ecran->findChild<BandeauImprimantes*>()->texte(); }
  bool bandeauEnErreur() { return ecran->findChild<BandeauImprimantes*>()->erreur(); }
  void capturerEcran(const QString& nom) {
    epuiserEvenements();
    // No event loop runs here to delete what a closed dialog left (its veil).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    capturer(ecran->grab().toImage(), nom);
  }
  // The verdict dialog of a test, answered.
  void repondre(const char* bouton) {
    // Waiting for the verdict also waits for all that comes before it, such as an installation,
    // the detection after it and the sending of the test page.
    QDialog* d = dialogueOuvert("dialogueVerdictTest", 60000);
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(QString::fromLatin1(bouton))->click();
    epuiserEvenements();
  }

  std::unique_ptr<PrinterServicesScreen> ecran;
  std::shared_ptr<SpoolImpression> spool;
  QString _etat;
};

TEST_F(PrinterServicesScreenTest, ScriptAbsentPuisRetrouve) {
  // An empty folder stands for an installation without its printer files; the state file is
  // complete, so only the program is lacking.
  QTemporaryDir vide;
  PrinterServices::definirDossierScript(vide.path());
  ecrireEtat(etatComplet());
  ouvrir();
  EXPECT_EQ(texteDe(ecran.get(), "erreurDetection"),
            "Les fichiers d'installation d'imprimante sont absents : réinstallez MERUVA.");
  EXPECT_FALSE(carte("BrivexPrinter R-80mm"));
  EXPECT_FALSE(bouton(ecran.get(), "boutonAjouter"));
  // The desktop block exists from the start and is only hidden until a detection succeeds, unlike
  // the cards and the add button, which are not created.
  EXPECT_FALSE(ecran->findChild<BlocBureauWindows*>()->isVisible());
  auto* rechercher = bouton(ecran.get(), "boutonRechercher");
  ASSERT_TRUE(rechercher->isEnabled());

  PrinterServices::definirDossierScript(dossierDuBuild(MERUVA_DOSSIER_PROGRAMME));
  rechercher->click();
  // Checked before any event runs: the click itself starts the search and locks the button, so a
  // second click can't start another.
  EXPECT_TRUE(ecran->recherche());
  EXPECT_FALSE(rechercher->isEnabled());
  EXPECT_TRUE(ecran->findChild<QProgressBar*>("indicateurRecherche"));
  attendreDetection();
  EXPECT_EQ(texteDe(ecran.get(), "erreurDetection"), "<absent>");
  EXPECT_TRUE(carte("BrivexPrinter R-80mm"));
  EXPECT_TRUE(ecran->findChild<BlocBureauWindows*>()->isVisible());
}

TEST_F(PrinterServicesScreenTest, Alertes) {
  struct Cas {
    const char* spooler;
    bool protege;
    bool alerteSpooler;
  };
  // An empty spooler state is unknown and raises no alert. Any other state but "Running" does,
  // even "StartPending". The protected mode alert doesn't depend on the spooler.
  const Cas cas[] = {
      {"Running", false, false}, {"", true, false}, {"Stopped", false, true}, {"StartPending", true, true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.spooler);
    QJsonObject e = etatComplet();
    e["spooler"] = c.spooler;
    e["impressionProtegee"] = c.protege;
    ecrireEtat(e);
    ouvrir();
    EXPECT_EQ(ecran->findChild<QFrame*>("alerteSpooler") != nullptr, c.alerteSpooler);
    EXPECT_EQ(ecran->findChild<QFrame*>("alerteProtege") != nullptr, c.protege);
  }
}

TEST_F(PrinterServicesScreenTest, CartesIconesEtMarques) {
  ecrireEtat(etatComplet());
  ImprimantesChoisies::choisirRecu("BrivexPrinter R-80mm");
  ImprimantesChoisies::choisirEtiquette("BrivexPrinter R-80mm");
  // Choices are stored before the screen opens. A network printer is chosen by its IPP address, of
  // which the screen shows only the host.
  ImprimantesChoisies::choisirDocument("ipp://10.0.0.9:631/ipp/print");
  // These captures are costly, a full detection for each size and theme, so they run only when the
  // variable is set.
  if (!qEnvironmentVariableIsEmpty("MERUVA_CAPTURES")) {
    for (const QSize taille : {QSize(1024, 600), QSize(1366, 900)})
      for (const bool sombre : {false, true}) {
        theme::appliquer(sombre);
        ouvrir(taille);
        capturerEcran(
            QStringLiteral("printer_services_%1_%2").arg(taille.width()).arg(sombre ? "sombre" : "clair"));
      }
  }
  // The whole column, to see every section at once.
  theme::appliquer(false);
  ouvrir(QSize(1024, 2000));
  capturerEcran("printer_services_complet_clair");

  // Free ports not of kind "bureau", titled by their description.
  EXPECT_EQ(texteDe(ecran->findChild<QFrame*>("port_USB001"), "titrePort"),
            "Imprimante branchée, non installée");
  EXPECT_EQ(texteDe(ecran->findChild<QFrame*>("port_USB002"), "titrePort"), "Port d'imprimante libre");
  // A port shared by other printers gets no card.
  EXPECT_FALSE(ecran->findChild<QFrame*>("port_USB004"));
  auto* bloc = ecran->findChild<BlocBureauWindows*>();
  EXPECT_EQ(texteDe(bloc->findChild<QFrame*>("port_USB003"), "titrePort"),
            "Imprimante HP — branchée, non installée");
  EXPECT_EQ(texteDe(bloc->findChild<QFrame*>("port_USB003"), "sousTitrePort"), "Port USB003 · HP");

  struct Cas {
    QString nom;
    QString icone;
    QString ligne;
    bool boutons;
    bool etiquette;
  };
  // "Caisse bar" matches no model, so its line has no description and its card offers nothing but
  // removal. Only the label printer has the buttons for feeding and for the gap. A printer chosen
  // for two uses shows both marks, receipts first.
  const Cas cas[] = {
      {"BrivexPrinter R-80mm", "recu",
       "Reçus, rouleau 80 mm · port USB005 · utilisée pour les reçus · utilisée pour les étiquettes", true,
       false},
      {"BrivexPrinter E-40x30mm", "qr", "Étiquettes 40 × 30 mm · port USB006", true, true},
      {"Caisse bar", "recu", "port USB007", false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    QFrame* k = carte(c.nom);
    ASSERT_TRUE(k);
    const auto icones = k->findChildren<QWidget*>();
    // The icon is recognised by its dynamic property, whatever widget class draws it.
    const auto icone =
        std::find_if(icones.begin(), icones.end(), [](QWidget* w) { return w->property("icone").isValid(); });
    ASSERT_NE(icone, icones.end());
    EXPECT_EQ((*icone)->property("icone").toString(), c.icone);
    EXPECT_TRUE((*icone)->property("vert").toBool());
    EXPECT_EQ(texteDe(k, "sousTitreCarte"), c.ligne);
    EXPECT_EQ(bouton(k, "boutonTest") != nullptr, c.boutons);
    EXPECT_EQ(bouton(k, "boutonUsage") != nullptr, c.boutons);
    EXPECT_EQ(bouton(k, "boutonAvancer") != nullptr, c.etiquette);
    EXPECT_EQ(bouton(k, "boutonReglage") != nullptr, c.etiquette);
    EXPECT_TRUE(k->findChild<QToolButton*>("boutonRetirer"));
  }
  EXPECT_EQ(bouton(carte("BrivexPrinter R-80mm"), "boutonUsage")->text(), "Ne plus l'utiliser");
  EXPECT_EQ(bouton(carte("BrivexPrinter E-40x30mm"), "boutonUsage")->text(), "Utiliser pour les étiquettes");

  // The chosen printers card, live.
  auto* recus = ecran->findChild<QWidget*>("choisie_recus");
  EXPECT_EQ(texteDe(recus, "sousTitre"), "En direct : BrivexPrinter R-80mm");
  EXPECT_EQ(texteDe(ecran->findChild<QWidget*>("choisie_documents"), "sousTitre"), "En direct : 10.0.0.9");
  // Going back to the system's print window empties the choice, and the card below must lose its
  // receipt mark but keep the one for labels.
  recus->findChild<QToolButton*>("revenirSysteme")->click();
  epuiserEvenements();
  EXPECT_EQ(ImprimantesChoisies::recu(), "");
  EXPECT_EQ(texteDe(ecran->findChild<QWidget*>("choisie_recus"), "sousTitre"),
            "Fenêtre d'impression du système (comme avant)");
  EXPECT_EQ(texteDe(carte("BrivexPrinter R-80mm"), "sousTitreCarte"),
            "Reçus, rouleau 80 mm · port USB005 · utilisée pour les étiquettes");

  // The usage buttons, and the roll width that follows a receipt printer.
  bouton(carte("BrivexPrinter R-80mm"), "boutonUsage")->click();
  epuiserEvenements();
  EXPECT_EQ(ImprimantesChoisies::recu(), "BrivexPrinter R-80mm");
  // Choosing a receipt printer also sets the roll width from its model, here 80 mm.
  ASSERT_TRUE(LargeurTicket::choisie());
  EXPECT_EQ(LargeurTicket::choisie()->rouleauMm, 80);
  EXPECT_EQ(texteDe(ecran.get(), "libelleLargeur"), "Caisse standard");
  EXPECT_TRUE(bouton(ecran.get(), "largeur80")->isChecked());
  bouton(ecran.get(), "largeurHabituelle")->click();
  epuiserEvenements();
  EXPECT_FALSE(LargeurTicket::choisie());
  EXPECT_EQ(texteDe(ecran.get(), "libelleLargeur"), "Le ticket MERUVA de toujours.");
  bouton(ecran.get(), "largeur58")->click();
  // The width can be changed afterwards without touching the printer: 58 mm is kept although the
  // chosen model takes 80.
  EXPECT_EQ(LargeurTicket::choisie()->rouleauMm, 58);
  bouton(carte("BrivexPrinter E-40x30mm"), "boutonUsage")->click();
  epuiserEvenements();
  EXPECT_EQ(ImprimantesChoisies::etiquette(), "BrivexPrinter E-40x30mm");
  EXPECT_EQ(bouton(carte("BrivexPrinter E-40x30mm"), "boutonUsage")->text(), "Ne plus l'utiliser");
  // The same button takes the choice back: its text and its effect depend on whether this printer
  // is the one in use.
  bouton(carte("BrivexPrinter E-40x30mm"), "boutonUsage")->click();
  EXPECT_EQ(ImprimantesChoisies::etiquette(), "");
}

TEST_F(PrinterServicesScreenTest, OccupeSurLaBonneCarteEtAvance) {
  ecrireEtat(etatComplet());
  ImprimantesChoisies::reglerEcart("BrivexPrinter E-40x30mm", 3);
  ouvrir();
  // Each script is held at its start: the busy state is read while it runs, however fast the script
  // ends once let go.
  QString retenue;
  // The launcher below waits on this timer's timeout, so relache.start(0) lets the held script go.
  // It has to be started after the script is held, or the timeout passes with nobody waiting.
  QTimer relache;
  relache.setSingleShot(true);
  // Only feeding and testing are held; detection passes straight through. Once released, the
  // program still runs for real, so its journal and its answer are those of a normal run.
  PrinterServices::definirLanceur([&](LancementScript l) -> QCoro::Task<> {
    const QString action = l.arguments.value(l.arguments.indexOf(QStringLiteral("-Action")) + 1);
    if (action == QLatin1String("avancer") || action == QLatin1String("tester")) {
      retenue = action;
      co_await qCoro(&relache, &QTimer::timeout);
      retenue.clear();
    }
    co_await PrinterServices::lancerSysteme(l);
  });
  bouton(carte("BrivexPrinter E-40x30mm"), "boutonAvancer")->click();
  // Set by the click itself, before any script starts. The word in front of the name tells which
  // button of the card shows progress.
  EXPECT_EQ(ecran->occupe(), "avance BrivexPrinter E-40x30mm");
  ASSERT_TRUE(attendreQue([&] { return retenue == "avancer"; }));
  epuiserEvenements();
  EXPECT_EQ(bouton(carte("BrivexPrinter E-40x30mm"), "boutonAvancer")->text(), "Avance…");
  EXPECT_EQ(bouton(carte("BrivexPrinter E-40x30mm"), "boutonTest")->text(), "Imprimer la page de test");
  EXPECT_EQ(bouton(carte("BrivexPrinter R-80mm"), "boutonTest")->text(), "Imprimer la page de test");
  // One script at a time: while it runs, everything that would start another is disabled on all
  // cards. The usage button stays enabled, since it only changes a stored choice.
  for (const char* nom : {"boutonTest", "boutonReglage"})
    EXPECT_FALSE(bouton(carte("BrivexPrinter E-40x30mm"), nom)->isEnabled()) << nom;
  EXPECT_FALSE(bouton(carte("BrivexPrinter R-80mm"), "boutonTest")->isEnabled());
  EXPECT_FALSE(carte("BrivexPrinter R-80mm")->findChild<QToolButton*>("boutonRetirer")->isEnabled());
  EXPECT_FALSE(bouton(ecran.get(), "boutonAjouter")->isEnabled());
  EXPECT_FALSE(bouton(ecran.get(), "boutonRechercher")->isEnabled());
  EXPECT_FALSE(bouton(ecran->findChild<QFrame*>("port_USB001"), "boutonInstaller")->isEnabled());
  EXPECT_TRUE(bouton(carte("BrivexPrinter R-80mm"), "boutonUsage")->isEnabled());
  capturerEcran("printer_services_occupe");
  relache.start(0);
  ASSERT_TRUE(attendreQue([&] { return ecran->occupe().isEmpty(); }, 60000));
  // The gap of 3 mm stored for this printer before opening is the one announced and sent; the
  // journal holds it as text.
  EXPECT_EQ(bandeau(), "Papier avancé de 3 mm, soit une étiquette.");
  EXPECT_FALSE(bandeauEnErreur());
  // Success stays up for 7000 ms; the removal test expects 8000 for a failure.
  EXPECT_EQ(BandeauImprimantes::dernier().dureeMs, 7000);
  EXPECT_EQ(derniereAction()["EcartMm"].toString(), "3");

  // The test of a receipt model: "Envoi…" on its card, then the verdicts.
  struct Verdict {
    const char* carte;
    const char* bouton;
    const char* debut;
    bool erreur;
  };
  // A "no" is an error banner whose advice depends on the paper: the thermal side for a receipt
  // roll, the loading of the roll for labels.
  const Verdict verdicts[] = {
      {"BrivexPrinter R-80mm", "choix_oui", "Parfait : BrivexPrinter R-80mm est prête.", false},
      {"BrivexPrinter R-80mm", "choix_non", "Vérifiez le papier (face thermique vers la tête)", true},
      {"BrivexPrinter E-40x30mm", "choix_oui", "Parfait : BrivexPrinter E-40x30mm est prête.", false},
      {"BrivexPrinter E-40x30mm", "choix_non", "Vérifiez que le rouleau d'étiquettes est chargé", true},
  };
  for (const auto& v : verdicts) {
    SCOPED_TRACE(std::string(v.carte) + " " + v.bouton);
    bouton(carte(v.carte), "boutonTest")->click();
    // The launcher clears retenue on release, so this waits for the launch of this round and not
    // for the one before.
    ASSERT_TRUE(attendreQue([&] { return retenue == "tester"; }));
    epuiserEvenements();
    EXPECT_EQ(bouton(carte(v.carte), "boutonTest")->text(), "Envoi…");
    relache.start(0);
    QDialog* d = dialogueOuvert("dialogueVerdictTest", 60000);
    ASSERT_TRUE(d);
    const QString question = d->findChild<QLabel*>("texteQuestion")->text();
    // "E-" occurs in the names of label models only, and picks the question about a label with its
    // barcode.
    if (QString(v.carte).contains("E-"))
      EXPECT_EQ(question,
                "Une étiquette « BrivexPrinter E-40x30mm » avec le code-barres 2026090100033 et le nom « "
                "Brivex Printer » vient de partir. Est-elle bien sortie ?");
    else
      EXPECT_EQ(question, "La page de présentation BrivexPrinter vient de partir. Est-elle bien sortie ?");
    d->findChild<QPushButton*>(v.bouton)->click();
    epuiserEvenements();
    EXPECT_TRUE(bandeau().startsWith(QString::fromUtf8(v.debut))) << bandeau().toStdString();
    EXPECT_EQ(bandeauEnErreur(), v.erreur);
    EXPECT_EQ(derniereAction()["action"].toString(), "tester");
  }
}

TEST_F(PrinterServicesScreenTest, DialogueInstallation) {
  // Only a shared port and one of the maker's: nothing usable.
  QJsonObject e = etatComplet();
  // USB004 is taken by other printers and USB003 is of kind "bureau", so the dialog has no port to
  // offer until every port is asked for.
  e["ports"] = QJsonArray{kPortPartage, kPortBureau};
  ecrireEtat(e);
  ImprimantesChoisies::choisirRecu("BrivexPrinter R-80mm");
  ouvrir();
  EXPECT_FALSE(ecran->findChild<QFrame*>("port_USB001"));
  bouton(ecran.get(), "boutonAjouter")->click();
  auto* d = static_cast<DialogueInstallation*>(dialogueOuvert("DialogueInstallation"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), "Ajouter une BrivexPrinter");
  EXPECT_EQ(texteDe(d, "aucunPort"),
            "Aucun port libre : branchez l'imprimante, allumez-la, puis « Rechercher ».");
  EXPECT_FALSE(bouton(d, "confirmerInstallation")->isEnabled());
  EXPECT_EQ(texteDe(d, "nomWindows"), "Nom dans Windows : BrivexPrinter R-58mm");
  // The theme changes while the dialog is open, so it has to repaint itself.
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturer(d->grab().toImage(),
             QStringLiteral("installation_sans_port_%1").arg(sombre ? "sombre" : "clair"));
  }
  theme::appliquer(false);

  // Model chips follow the usage; the usage's first model becomes the chosen one.
  struct Usage {
    const char* bouton;
    QStringList modeles;
    const char* nom;
  };
  // Receipts come last, so that the R-80mm chip is on show for the click after the loop.
  const Usage usages[] = {
      {"usage_etiquettes", {"E-40x50mm", "E-40x30mm", "E-50x30mm", "E-70x50mm"}, "BrivexPrinter E-40x50mm"},
      {"usage_documents", {"D-A4", "D-A5"}, "BrivexPrinter D-A4"},
      {"usage_recus", {"R-58mm", "R-80mm"}, "BrivexPrinter R-58mm"},
  };
  for (const auto& u : usages) {
    bouton(d, u.bouton)->click();
    epuiserEvenements();
    QStringList puces;
    // Chips of another usage may still be children of the dialog, so only those visible in it are
    // counted.
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->objectName().startsWith("modele_") && b->isVisibleTo(d)) puces << b->text();
    EXPECT_EQ(puces, u.modeles) << u.bouton;
    EXPECT_EQ(texteDe(d, "nomWindows"), QStringLiteral("Nom dans Windows : ") + u.nom);
  }
  bouton(d, "modele_R-80mm")->click();
  epuiserEvenements();
  EXPECT_TRUE(bouton(d, "modele_R-80mm")->isChecked());

  // Every port, the shared one with its warning.
  d->findChild<QCheckBox*>("tousLesPorts")->setChecked(true);
  epuiserEvenements();
  auto* ports = d->findChild<QComboBox*>("listePorts");
  ASSERT_TRUE(ports);
  // Listing every port lets in both the shared one and the desktop one, in the order of the state
  // file.
  ASSERT_EQ(ports->count(), 2);
  EXPECT_EQ(ports->itemText(0), "USB004 — Epson Caisse, Fax");
  EXPECT_EQ(ports->itemText(1), "USB003 — imprimante non installée");
  EXPECT_EQ(texteDe(d, "portPartage"),
            "⚠️ Ce port sert déjà à : Epson Caisse, Fax. Ces imprimantes resteront, mais l'imprimante "
            "physique sera "
            "partagée.");
  EXPECT_TRUE(bouton(d, "confirmerInstallation")->isEnabled());
  epuiserEvenements();
  capturer(d->grab().toImage(), "installation_port_partage_clair");
  d->findChild<QComboBox*>("listePorts")->setCurrentIndex(1);
  // Setting the index from code does not emit activated, which Qt sends for a user's choice only,
  // so the test emits it. The warning must then go, since USB003 serves no other printer.
  Q_EMIT d->findChild<QComboBox*>("listePorts")->activated(1);
  epuiserEvenements();
  EXPECT_EQ(texteDe(d, "portPartage"), "<absent>");
  bouton(d, "annulerInstallation")->click();
  // After a cancel, the last action in the journal is still a detection: nothing was installed.
  ASSERT_TRUE(attendreQue([&] { return derniereAction()["action"].toString() == "detecter"; }));
  EXPECT_EQ(derniereAction()["action"].toString(), "detecter");
}

TEST_F(PrinterServicesScreenTest, InstallationChoisitLUsageEtTeste) {
  struct Cas {
    const char* portCarte;  // the free port card clicked, else the add button
    const char* usage;
    const char* modele;
    QString nom;
    int largeur;  // 0: none
    const char* verdict;
  };
  // The first and last cases start from a port's card, the second from the add button. The
  // document model has another verdict button, choix_ok, because its test page goes through the
  // print service and not through the script.
  const Cas cas[] = {
      {"port_USB001", "usage_recus", "modele_R-58mm", "BrivexPrinter R-58mm", 58, "choix_oui"},
      {nullptr, "usage_recus", "modele_R-80mm", "BrivexPrinter R-80mm", 80, "choix_oui"},
      {"port_USB002", "usage_documents", "modele_D-A5", "BrivexPrinter D-A5", 0, "choix_ok"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    QJsonObject e = etatComplet();
    // No printer is installed at the start, so the card found at the end can only come from this
    // installation.
    e["imprimantes"] = QJsonArray{};
    e["toutes"] = QJsonArray{};
    ecrireEtat(e);
    LargeurTicket::choisir(std::nullopt);
    ouvrir();
    bouton(c.portCarte ? static_cast<QWidget*>(ecran->findChild<QFrame*>(c.portCarte)) : ecran.get(),
           c.portCarte ? "boutonInstaller" : "boutonAjouter")
        ->click();
    auto* d = dialogueOuvert("DialogueInstallation");
    ASSERT_TRUE(d);
    auto* ports = d->findChild<QComboBox*>("listePorts");
    // A port's card preselects its own port: mid(5) drops "port_", so "port_USB002" gives
    // "USB002". The add button takes the first usable one, USB001.
    EXPECT_EQ(ports->currentData().toString(), c.portCarte ? QString(c.portCarte).mid(5) : "USB001");
    EXPECT_EQ(ports->itemText(0), "USB001 — imprimante non installée");
    EXPECT_EQ(ports->itemText(1), "USB002 — libre");
    bouton(d, c.usage)->click();
    epuiserEvenements();
    bouton(d, c.modele)->click();
    epuiserEvenements();
    bouton(d, "confirmerInstallation")->click();
    epuiserEvenements();
    // During an installation the busy text is the bare Windows name, with no word in front.
    EXPECT_EQ(ecran->occupe(), c.nom);
    // The banner announces the system's question before it appears, since the elevated script
    // can't go on until the user has answered.
    EXPECT_EQ(bandeau(), "Windows va demander votre autorisation : acceptez-la.");
    repondre(c.verdict);
    EXPECT_TRUE(carte(c.nom)) << "detected again";
    const QString port = c.portCarte ? QString(c.portCarte).mid(5) : "USB001";
    // A receipt model becomes the receipt printer and sets the roll width. A document model
    // becomes the document printer and leaves the width unset.
    if (c.largeur) {
      EXPECT_EQ(ImprimantesChoisies::recu(), c.nom);
      ASSERT_TRUE(LargeurTicket::choisie());
      EXPECT_EQ(LargeurTicket::choisie()->rouleauMm, c.largeur);
      EXPECT_EQ(bandeau(), QStringLiteral("Parfait : ") + c.nom + " est prête.");
    } else {
      EXPECT_EQ(ImprimantesChoisies::document(), c.nom);
      EXPECT_FALSE(LargeurTicket::choisie());
      // The receipt tests of the earlier cases went through the script, so the A5 page is the only
      // job in the spool.
      ASSERT_EQ(spool->travaux().size(), 1u);
      EXPECT_EQ(spool->travaux()[0]["tache"].toString(), "BrivexPrinter - page de test A5");
      EXPECT_EQ(bandeau(), QStringLiteral("Parfait : ") + c.nom + " est prête pour les documents.");
    }
    // The whole journal is searched: the detection and the test that follow the installation add
    // entries after it.
    const auto journal = etat()["journal"].toArray();
    bool installe = false;
    for (const auto& a : journal)
      if (a.toObject()["action"] == "installer") {
        installe = true;
        EXPECT_EQ(a.toObject()["Port"].toString(), port);
      }
    EXPECT_TRUE(installe);
  }
}

TEST_F(PrinterServicesScreenTest, InstallationRefusee) {
  QJsonObject e = etatComplet();
  // Makes the program behave as if the user had turned down the elevation.
  e["eleveRefuse"] = true;
  ecrireEtat(e);
  ouvrir();
  bouton(ecran->findChild<QFrame*>("port_USB001"), "boutonInstaller")->click();
  auto* d = dialogueOuvert("DialogueInstallation");
  ASSERT_TRUE(d);
  bouton(d, "confirmerInstallation")->click();
  // The banner first asks for the authorisation, so the wait is for a text that is neither that
  // one nor empty.
  ASSERT_TRUE(attendreQue(
      [&] {
        return bandeau() != "Windows va demander votre autorisation : acceptez-la." && !bandeau().isEmpty();
      },
      60000));
  EXPECT_TRUE(ecran->occupe().isEmpty());
  EXPECT_EQ(bandeau(), "L'autorisation de Windows a été refusée : rien n'a été installé.");
  EXPECT_TRUE(bandeauEnErreur());
  // The printer is chosen only after a successful installation; a refusal leaves the choices as
  // they were.
  EXPECT_EQ(ImprimantesChoisies::recu(), "");
  capturerEcran("printer_services_refus");
}

TEST_F(PrinterServicesScreenTest, FeuilleDAvance) {
  ecrireEtat(etatComplet());
  ouvrir();
  bouton(carte("BrivexPrinter E-40x30mm"), "boutonReglage")->click();
  auto* f = dialogueOuvert("FeuilleAvance");
  ASSERT_TRUE(f);
  EXPECT_TRUE(bouton(f, "ecart0")->isChecked());
  // The step is the label's height plus the gap: 30 + 0 = 30 mm here, 30 + 3 = 33 after the click
  // below. With nothing stored the gap starts at 0.
  EXPECT_EQ(texteDe(f, "pasObtenu"), "Pas obtenu : 30 mm");
  bouton(f, "ecart3")->click();
  EXPECT_EQ(texteDe(f, "pasObtenu"), "Pas obtenu : 33 mm");
  EXPECT_TRUE(texteDe(f, "detailPas").startsWith("30 mm (modèle) + 3 mm (écart). Ce total doit être égal"));
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    // The sheet is a window of its own: laid over the screen where it stands.
    QImage vue = ecran->window()->grab().toImage();
    QPainter p(&vue);
    // The sheet's corner is taken to global coordinates, then into those of the screen's window,
    // so it is painted where the user sees it.
    p.drawImage(ecran->window()->mapFromGlobal(f->mapToGlobal(QPoint(0, 0))), f->grab().toImage());
    p.end();
    capturer(vue, QStringLiteral("feuille_avance_%1").arg(sombre ? "sombre" : "clair"));
  }
  theme::appliquer(false);
  bouton(f, "enregistrerAvance")->click();
  ASSERT_TRUE(attendreQue([&] { return bandeau() == "Réglage enregistré : pas de 33 mm."; }));
  // The gap is kept under a key that ends in the printer's Windows name, so each printer has its
  // own.
  EXPECT_EQ(PreferencesStore::instance().getInt("etiquette_ecart_BrivexPrinter E-40x30mm"), 3);

  // Cancelled: nothing stored.
  bouton(carte("BrivexPrinter E-40x30mm"), "boutonReglage")->click();
  f = dialogueOuvert("FeuilleAvance");
  ASSERT_TRUE(f);
  EXPECT_TRUE(bouton(f, "ecart3")->isChecked());
  // The click changes only the sheet. The value is stored on saving, so the cancel leaves 3, which
  // the sheet also showed when it opened again.
  bouton(f, "ecart5")->click();
  bouton(f, "annulerAvance")->click();
  epuiserEvenements();
  EXPECT_EQ(ImprimantesChoisies::ecartDe("BrivexPrinter E-40x30mm"), 3);
}

TEST_F(PrinterServicesScreenTest, Retrait) {
  struct Cas {
    const char* titre;
    QString nom;
    bool recu, etiquette;
    bool absente;
    bool refuse;
    bool annule;
    QString usagesDialogue;  // empty: no orange line
    QString message;
    bool retiree;
  };
  // "x" means that the dialog's usage line is not compared. Only the first three cases remove the
  // printer; the refused and the cancelled ones must leave every choice in place.
  const std::vector<Cas> cas{
      {"sans usage", "BrivexPrinter E-40x30mm", false, false, false, false, false, "",
       "BrivexPrinter E-40x30mm a été retirée.", true},
      {"reçus et étiquettes", "BrivexPrinter R-80mm", true, true, false, false, false,
       "Elle sert actuellement pour les reçus et les étiquettes : ces impressions repasseront par la fenêtre "
       "du "
       "système jusqu'à ce que vous en choisissiez une autre.",
       "BrivexPrinter R-80mm a été retirée. reçus et étiquettes : choisissez une autre imprimante.", true},
      {"absente et utilisée", "Caisse bar", true, false, true, false, false,
       "Elle sert actuellement pour les reçus : ces impressions repasseront par la fenêtre du système "
       "jusqu'à ce "
       "que vous en choisissiez une autre.",
       "Caisse bar n'était plus installée sur ce poste.", true},
      {"refusée", "BrivexPrinter R-80mm", true, false, false, true, false, "x",
       "Retrait impossible : L'autorisation de Windows a été refusée : rien n'a été installé.", false},
      {"annulée", "BrivexPrinter R-80mm", true, false, false, false, true, "x", "", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    QJsonObject e = etatComplet();
    if (c.absente) {
      // Gone from "toutes" but still in "imprimantes": the card is drawn, and the removal finds
      // that there is nothing left to remove.
      QJsonArray toutes = e["toutes"].toArray();
      toutes.removeAt(2);  // "Caisse bar" is gone from the system
      e["toutes"] = toutes;
    }
    e["eleveRefuse"] = c.refuse;
    ecrireEtat(e);
    ImprimantesChoisies::choisirRecu(c.recu ? c.nom : QString());
    ImprimantesChoisies::choisirEtiquette(c.etiquette ? c.nom : QString());
    // Given to every case, to check that a removal also forgets the gap and that a refusal keeps
    // it.
    ImprimantesChoisies::reglerEcart(c.nom, 2);
    ouvrir();
    carte(c.nom)->findChild<QToolButton*>("boutonRetirer")->click();
    // Busy from the click on, before the user has confirmed, so no other action can start behind
    // the dialog.
    EXPECT_EQ(ecran->occupe(), "suppression " + c.nom);
    auto* d = dialogueOuvert("dialogueRetrait");
    ASSERT_TRUE(d);
    EXPECT_EQ(texteDe(d, "nomRetrait"), c.nom);
    if (c.usagesDialogue.isEmpty()) {
      EXPECT_EQ(texteDe(d, "usagesRetrait"), "<absent>");
    } else if (c.usagesDialogue != "x") {
      EXPECT_EQ(texteDe(d, "usagesRetrait"), c.usagesDialogue);
    }
    if (c.recu && c.etiquette) {
      for (const bool sombre : {false, true}) {
        theme::appliquer(sombre);
        epuiserEvenements();
        capturer(d->grab().toImage(), QStringLiteral("retrait_%1").arg(sombre ? "sombre" : "clair"));
      }
    }
    theme::appliquer(false);
    // Counted once the dialog is open and before the answer, so that any later entry comes from
    // that answer.
    const int avant = int(etat()["journal"].toArray().size());
    bouton(d, c.annule ? "annulerRetrait" : "confirmerRetrait")->click();
    // A removal is followed by a new search, so an empty busy text alone would be too early to
    // read the cards.
    ASSERT_TRUE(attendreQue([&] { return ecran->occupe().isEmpty() && !ecran->recherche(); }, 60000));
    epuiserEvenements();
    const auto journal = etat()["journal"].toArray();
    if (c.annule) {
      EXPECT_EQ(journal.size(), avant);
      EXPECT_EQ(ImprimantesChoisies::recu(), c.nom);
      continue;
    }
    EXPECT_EQ(bandeau(), c.message);
    EXPECT_EQ(bandeauEnErreur(), c.refuse);
    if (c.retiree) {
      EXPECT_EQ(BandeauImprimantes::dernier().dureeMs, 7000);
      // Both uses are emptied at once: a printer that no longer exists must not stay chosen for
      // either.
      EXPECT_EQ(ImprimantesChoisies::recu(), "");
      EXPECT_EQ(ImprimantesChoisies::etiquette(), "");
      EXPECT_FALSE(PreferencesStore::instance().containsKey("etiquette_ecart_" + c.nom));
      EXPECT_EQ(journal.last().toObject()["action"].toString(), "detecter");  // searched again
      EXPECT_FALSE(carte(c.nom));
    } else {
      EXPECT_EQ(BandeauImprimantes::dernier().dureeMs, 8000);
      EXPECT_EQ(ImprimantesChoisies::recu(), c.nom);
      EXPECT_EQ(ImprimantesChoisies::ecartDe(c.nom), 2);
      EXPECT_EQ(journal.size(), avant);  // the refused removal never ran, no new search
      EXPECT_TRUE(carte(c.nom));
    }
  }
}

// --- The desktop block, inside the screen.

TEST_F(PrinterServicesScreenTest, BlocBureauPremiereInstallationEtTests) {
  ecrireEtat(etatComplet());
  ouvrir(QSize(1024, 1400));
  auto* bloc = ecran->findChild<BlocBureauWindows*>();
  auto* autre = bloc->findChild<QFrame*>("carte_Bureau HP");
  ASSERT_TRUE(autre);
  // The subtitle gives the driver, then the address of a network printer or, without one, the
  // port, as for the next card.
  EXPECT_EQ(texteDe(autre, "sousTitreCarte"), "HP Universal · 10.0.0.9");
  EXPECT_EQ(texteDe(bloc->findChild<QFrame*>("carte_Canon Compta"), "sousTitreCarte"),
            "Microsoft PCL6 Class Driver · USB008");
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturer(bloc->grab().toImage(), QStringLiteral("bloc_bureau_%1").arg(sombre ? "sombre" : "clair"));
  }
  theme::appliquer(false);

  // The USB printer: driver dialog, then the document printer with an A4 test and no format dialog.
  bouton(bloc->findChild<QFrame*>("port_USB003"), "boutonInstaller")->click();
  auto* pilote = dialogueOuvert("dialoguePilote");
  ASSERT_TRUE(pilote);
  // The device name is generic, so the title is built from the brand; the same name is given to
  // the installed printer.
  EXPECT_EQ(pilote->windowTitle(), "Installer Imprimante HP");
  capturer(pilote->grab().toImage(), "bloc_bureau_pilote_clair");
  pilote->findChild<QRadioButton*>("pilote_ps")->click();
  // Each step is held at its start: the busy state is read while it runs, however fast the script
  // ends once let go.
  QStringList aRetenir{"installer-bureau", "detecter"};
  QString retenue;
  QTimer relache;
  relache.setSingleShot(true);
  // Holds each listed action once and in order: only the front of the list is compared. The first
  // "detecter" after the installation is held, and later ones pass because the list is empty by
  // then.
  PrinterServices::definirLanceur([&](LancementScript l) -> QCoro::Task<> {
    const QString action = l.arguments.value(l.arguments.indexOf(QStringLiteral("-Action")) + 1);
    if (!aRetenir.isEmpty() && action == aRetenir.front()) {
      retenue = aRetenir.takeFirst();
      co_await qCoro(&relache, &QTimer::timeout);
      retenue.clear();
    }
    co_await PrinterServices::lancerSysteme(l);
  });
  // Looked up at each use, since the detection in between may have replaced the port's card and
  // its button.
  const auto installer = [&] { return bouton(bloc->findChild<QFrame*>("port_USB003"), "boutonInstaller"); };
  bouton(pilote, "installerPilote")->click();
  ASSERT_TRUE(attendreQue([&] { return retenue == "installer-bureau"; }));
  // The busy text is the port and not a printer's name, because nothing is installed yet.
  EXPECT_EQ(bloc->occupe(), "USB003");
  EXPECT_EQ(installer()->text(), "Installation…");
  relache.start(0);
  // Installed, the list read again: the port is still listed meanwhile, and stays unclickable.
  ASSERT_TRUE(attendreQue([&] { return retenue == "detecter"; }));
  EXPECT_EQ(bloc->occupe(), "USB003");
  EXPECT_FALSE(installer()->isEnabled());
  relache.start(0);
  QDialog* verdict = dialogueOuvert("dialogueVerdictTest", 60000);
  ASSERT_TRUE(verdict);
  // Ten milliseconds are enough to look: the verdict is already open, and a format dialog would
  // have come before it. After an installation the test page is A4 without asking.
  EXPECT_FALSE(dialogueOuvert("dialogueFormatTest", 10));
  EXPECT_EQ(ImprimantesChoisies::document(), "Imprimante HP");
  ASSERT_EQ(spool->travaux().size(), 1u);
  EXPECT_EQ(spool->travaux()[0]["imprimante"].toString(), "Imprimante HP");
  EXPECT_EQ(spool->travaux()[0]["tache"].toString(), "BrivexPrinter - page de test A4");
  // Looks for the installation by its action, since it is not the last entry of the journal.
  // Without a match the empty object makes the checks below fail.
  const QJsonObject installation = [&] {
    for (const auto& a : etat()["journal"].toArray())
      if (a.toObject()["action"] == "installer-bureau") return a.toObject();
    return QJsonObject();
  }();
  EXPECT_EQ(installation["Pilote"].toString(), "ps");
  EXPECT_EQ(installation["Nom"].toString(), "Imprimante HP");
  // The universal driver message stayed while the test ran.
  EXPECT_EQ(BandeauImprimantes::dernier().texte,
            "Imprimante HP installée avec le pilote universel de Windows (Microsoft PS Class Driver) ✅ — si "
            "la page "
            "de test sort mal, installez le pilote du fabricant.");
  // This message holds advice for reading the test page, so it stays longer than the 7000 ms of a
  // plain success.
  EXPECT_EQ(BandeauImprimantes::dernier().dureeMs, 9000);
  // A page that came out wrong puts the blame on the universal driver, and the banner sends the
  // user to the manufacturer's.
  verdict->findChild<QPushButton*>("choix_faux")->click();
  epuiserEvenements();
  EXPECT_EQ(bandeau(),
            "Le pilote universel de Windows ne convient pas à ce modèle (fréquent sur les jets d'encre "
            "d'entrée de gamme). Installez le pilote du fabricant depuis son site (support.hp.com, "
            "canon.fr, epson.fr…) : MERUVA la retrouvera ici.");
  EXPECT_TRUE(bloc->findChild<QFrame*>("carte_Imprimante HP"));

  // A test chosen from a card: the format dialog, the busy marker, "Utiliser pour les documents" still works.
  auto* canon = bloc->findChild<QFrame*>("carte_Canon Compta");
  bouton(canon, "boutonTest")->click();
  auto* format = dialogueOuvert("dialogueFormatTest");
  ASSERT_TRUE(format);
  // Set before the format is clicked, since that click sends the job. The spool then turns it
  // down, and the screen words the message itself.
  spool->refusent.insert("Canon Compta");
  bouton(format, "formatA5")->click();
  ASSERT_TRUE(
      attendreQue([&] { return bandeau() == "Windows n'a pas accepté le document pour Canon Compta."; }));
  EXPECT_TRUE(bandeauEnErreur());
  EXPECT_TRUE(bloc->occupe().isEmpty());
  // A page that never left can't be judged, so no verdict is asked.
  EXPECT_FALSE(dialogueOuvert("dialogueVerdictTest", 50));
}

TEST_F(PrinterServicesScreenTest, BlocBureauOccupeEtUsage) {
  ecrireEtat(etatComplet());
  ImprimantesChoisies::choisirDocument("Bureau HP");
  ouvrir(QSize(1024, 1400));
  auto* bloc = ecran->findChild<BlocBureauWindows*>();
  auto* hp = bloc->findChild<QFrame*>("carte_Bureau HP");
  EXPECT_EQ(texteDe(hp, "sousTitreCarte"), "HP Universal · 10.0.0.9 · utilisée pour les documents");
  EXPECT_EQ(bouton(hp, "boutonUsage")->text(), "Ne plus l'utiliser");
  bouton(bloc->findChild<QFrame*>("carte_Canon Compta"), "boutonTest")->click();
  auto* format = dialogueOuvert("dialogueFormatTest");
  ASSERT_TRUE(format);
  // Unlike a refused job, this one ends in an error, whose own text the banner shows.
  spool->echouent.insert("Canon Compta");
  // While the format is asked, nothing is busy yet.
  EXPECT_EQ(bloc->occupe(), "");
  bouton(format, "formatA4")->click();
  ASSERT_TRUE(attendreQue([&] { return bandeau() == "Pilote d'imprimante en panne."; }));
  EXPECT_TRUE(bloc->occupe().isEmpty());

  // A removal under way disables everything but the usage buttons.
  bloc->findChild<QFrame*>("carte_Canon Compta")->findChild<QToolButton*>("boutonRetirer")->click();
  epuiserEvenements();
  EXPECT_EQ(bloc->occupe(), "suppression Canon Compta");
  // Found again after the events have run, because the cards may have been rebuilt with the new
  // busy state.
  hp = bloc->findChild<QFrame*>("carte_Bureau HP");
  EXPECT_FALSE(bouton(hp, "boutonTest")->isEnabled());
  EXPECT_FALSE(hp->findChild<QToolButton*>("boutonRetirer")->isEnabled());
  EXPECT_FALSE(bouton(bloc, "boutonReseau")->isEnabled());
  EXPECT_FALSE(bouton(bloc->findChild<QFrame*>("port_USB003"), "boutonInstaller")->isEnabled());
  auto* usage = bouton(bloc->findChild<QFrame*>("carte_Canon Compta"), "boutonUsage");
  EXPECT_TRUE(usage->isEnabled());
  // The choice can change while the removal dialog of that same printer is open; the cancel below
  // then leaves the card in place.
  usage->click();
  epuiserEvenements();
  EXPECT_EQ(ImprimantesChoisies::document(), "Canon Compta");
  auto* d = dialogueOuvert("dialogueRetrait");
  ASSERT_TRUE(d);
  bouton(d, "annulerRetrait")->click();
  ASSERT_TRUE(attendreQue([&] { return bloc->occupe().isEmpty(); }));
  EXPECT_TRUE(bloc->findChild<QFrame*>("carte_Canon Compta"));
}

TEST_F(PrinterServicesScreenTest, BlocBureauReseauParAdresse) {
  // Nothing answers IPP: a typed address is installed as raw printing.
  QTcpServer ferme;
  // Listening on a free port and closing it again gives a number where nothing answers, so the IPP
  // query fails at once.
  ASSERT_TRUE(ferme.listen(QHostAddress::LocalHost));
  ImprimantesReseau::definirPortIpp(ferme.serverPort());
  ferme.close();
  // No address of this machine means no local network to search: only the typed address is tried.
  ImprimantesReseau::definirAdresses([] { return QStringList(); });
  QJsonObject e = etatComplet();
  e["toutes"] = QJsonArray{};
  e["ports"] = QJsonArray{};
  e["imprimantes"] = QJsonArray{};
  ecrireEtat(e);
  ouvrir(QSize(1024, 1200));
  auto* bloc = ecran->findChild<BlocBureauWindows*>();
  EXPECT_TRUE(bloc->findChild<QLabel*>("texteAucuneImprimanteBureau")->isVisible());
  bouton(bloc, "boutonReseau")->click();
  auto* d = dialogueOuvert("RechercheReseau");
  ASSERT_TRUE(d);
  d->findChild<QLineEdit*>("champAdresse")->setText("127.0.0.1");
  bouton(d, "boutonAdresse")->click();
  QDialog* verdict = dialogueOuvert("dialogueVerdictTest", 30000);
  // Put back before the assertion, as TearDown restores neither of these and a failed wait would
  // leave them to the next tests.
  ImprimantesReseau::definirPortIpp(631);
  ImprimantesReseau::definirAdresses({});
  ASSERT_TRUE(verdict);
  const QJsonObject installation = [&] {
    for (const auto& a : etat()["journal"].toArray())
      if (a.toObject()["action"] == "installer-reseau") return a.toObject();
    return QJsonObject();
  }();
  EXPECT_EQ(installation["Adresse"].toString(), "127.0.0.1");
  // No printer answered with a name, so one is made from the raw printing port.
  EXPECT_EQ(installation["Nom"].toString(), "Imprimante (port 9100)");
  EXPECT_EQ(installation["Protocole"].toString(), "raw");
  EXPECT_EQ(ImprimantesChoisies::document(), "Imprimante (port 9100)");
  verdict->findChild<QPushButton*>("choix_ok")->click();
  epuiserEvenements();
  EXPECT_EQ(bandeau(), "Parfait : Imprimante (port 9100) est prête pour les documents.");
  auto* carteReseau = bloc->findChild<QFrame*>("carte_Imprimante (port 9100)");
  ASSERT_TRUE(carteReseau);
  const auto icones = carteReseau->findChildren<QWidget*>();
  EXPECT_TRUE(std::any_of(icones.begin(), icones.end(), [](QWidget* w) {
    return w->property("icone") == "wifi" && w->property("vert").toBool();
  }));
}

// These functions need no screen and no state file, so the test runs without the fixture.
TEST(BlocBureauWindows, TitresEtMessages) {
  PortUsb p;
  p.port = "USB003";
  p.appareil = "UnknownPrinter";
  p.marque = " HP ";
  // The brand's spaces are kept in the title. nomPort, which gives the name to install, trims the
  // end but not the double space inside.
  EXPECT_EQ(BlocBureauWindows::titrePort(p), "Imprimante  HP  — branchée, non installée");
  EXPECT_EQ(BlocBureauWindows::nomPort(p), "Imprimante  HP");
  // A true device name wins over the brand, in the title and in the name.
  p.appareil = "LaserJet M110";
  EXPECT_EQ(BlocBureauWindows::titrePort(p), "LaserJet M110 — branchée, non installée");
  EXPECT_EQ(BlocBureauWindows::nomPort(p), "LaserJet M110");

  struct Cas {
    QVariantMap reponse;
    QString message;
  };
  // The order of the tests matters: already installed wins over everything, then the
  // manufacturer's driver, even with ipp set, then IPP without a driver. What is left is the
  // universal driver, the only message with advice.
  const Cas cas[] = {
      {{{"imprimante", "P"}, {"deja", true}, {"fabricant", true}}, "P était déjà installée."},
      {{{"imprimante", "P"}, {"fabricant", true}, {"ipp", true}, {"pilote", "HP PCL"}},
       "P installée avec le pilote du fabricant (HP PCL) ✅"},
      {{{"imprimante", "P"}, {"ipp", true}}, "P installée en réseau, sans pilote (IPP) ✅"},
      {{{"imprimante", "P"}, {"pilote", "Microsoft PCL6 Class Driver"}},
       "P installée avec le pilote universel de Windows (Microsoft PCL6 Class Driver) ✅ — si la page de test "
       "sort "
       "mal, installez le pilote du fabricant."},
  };
  for (const auto& c : cas) EXPECT_EQ(BlocBureauWindows::messageInstallation(c.reponse), c.message);
}
}  // namespace
#endif
