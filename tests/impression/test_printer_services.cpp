/*
 * Checks the layer between the application and the printer script: the model table, the sorting of
 * ports, the arguments sent, the options refused, the quoting, and how an answer becomes a state.
 * Most tests that launch something create a ScriptEssai first, which records the launches and
 * supplies the answers; ProgrammeReelEtDelai starts a shell script of its own instead. The calls
 * are coroutines, run to their end by attendre. The script folder and the delays are static in
 * PrinterServices, so a test that changes them puts them back.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFileInfo>

#include "impression/modeles_brivex.h"
#include "impression/printer_services.h"
#include "script_essai.h"
#include "support/fixtures.h"

namespace {
// The lookup is dereferenced unchecked: pass only codes the table holds.
ModeleBrivex modele(const char* code) { return *ModeleBrivex::de(QString::fromLatin1(code)); }

TEST(ModeleBrivex, TableEtRecherche) {
  const auto& t = ModeleBrivex::modeles();
  ASSERT_EQ(t.size(), 8u);
  // The checks go by position, so a model inserted before the fourth or the last breaks them.
  EXPECT_EQ(t[3].code, "E-40x30mm");
  EXPECT_EQ(t[3].libelle, QStringLiteral("Étiquettes 40 × 30 mm"));
  EXPECT_TRUE(t[3].etiquette);
  EXPECT_TRUE(t[7].pleinePage);
  EXPECT_EQ(t[7].nom(), "BrivexPrinter D-A5");
  struct Cas {
    QString nom;
    QString code;  // empty: nothing
  };
  // A bare code or the full Windows name must match exactly: another case, or the "(copie 1)"
  // suffix, finds nothing. One differently named 58 mm printer also maps to R-58mm.
  for (const auto& c : std::vector<Cas>{{"R-80mm", "R-80mm"},
                                        {"BrivexPrinter E-70x50mm", "E-70x50mm"},
                                        {"brivexprinter E-70x50mm", ""},
                                        {"BrivexPrinter E-70x50mm (copie 1)", ""},
                                        {"r-58mm", ""},
                                        {"Wumio Thermique 58mm", "R-58mm"},
                                        {"", ""}}) {
    const auto m = ModeleBrivex::de(c.nom);
    EXPECT_EQ(m ? m->code : QString(), c.code) << c.nom.toStdString();
  }
  EXPECT_EQ((ImprimanteBrivex{"BrivexPrinter D-A4", "USB001"}.modele()->code), "D-A4");
}

TEST(EtatImprimantes, PortsUtilisablesEtBureaux) {
  EtatImprimantes e;
  auto port = [](const char* nom, bool libre, const char* genre, bool brivex) {
    PortUsb p;
    p.port = nom;
    p.libre = libre;
    p.genre = genre;
    p.estBrivex = brivex;
    return p;
  };
  e.ports = {port("USB001", true, "bureau", false), port("USB002", false, "thermique", true),
             port("USB003", true, "", false), port("USB004", false, "", false)};
  auto noms = [](const std::vector<PortUsb>& ps) {
    QStringList r;
    for (const auto& p : ps) r << p.port;
    return r;
  };
  // USB002 is usable although taken, because it is the maker's. USB001 is free but of kind
  // "bureau", so it goes to the other list. USB004, taken and not the maker's, is in neither.
  EXPECT_EQ(noms(e.utilisables()), (QStringList{"USB002", "USB003"}));
  EXPECT_EQ(noms(e.bureauxAInstaller()), (QStringList{"USB001"}));
  e.toutes = {{"BrivexPrinter R-58mm", "", "USB002", "", true, false},
              {"Bureau", "pcl6", "IP_1", "10.0.0.9", false, true}};
  ASSERT_EQ(e.autres().size(), 1u);
  EXPECT_EQ(e.autres()[0].nom, "Bureau");
  PortUsb inconnu;
  inconnu.appareil = "UnknownPrinter";
  // The generic "UnknownPrinter" counts as no name at all.
  EXPECT_EQ(inconnu.nomAppareil(), "");
  inconnu.appareil = "TM-T20";
  EXPECT_EQ(inconnu.nomAppareil(), "TM-T20");
}

class PrinterServicesTest : public TestDonnees {};

TEST_F(PrinterServicesTest, ArgumentsDesActions) {
  ScriptEssai script;
  attendre(PrinterServices::avancerEtiquette(modele("E-40x30mm"), 0));
  attendre(PrinterServices::tester(modele("R-58mm")));
  attendre(PrinterServices::installerReseau("192.168.1.20", "Bureau 2e étage", "ipp"));
  attendre(PrinterServices::envoyerBrut("BrivexPrinter E-40x30mm", "/tmp/x.bin"));
  ASSERT_EQ(script.lancements.size(), 4u);
  auto apresSortie = [](const LancementScript& l) {
    // Skips the option and its path, which leaves the action's own options. Without -Sortie, i
    // would be -1 and mid(1) would start at the action's name, so the comparisons below would
    // fail.
    const auto i = l.arguments.indexOf("-Sortie");
    EXPECT_EQ(l.arguments.mid(0, 2).at(0), "-Action");
    return l.arguments.mid(i + 2);
  };
  // A gap of 0 is still sent, not taken for a missing value.
  EXPECT_EQ(apresSortie(script.lancements[0]), (QStringList{"-Modele", "E-40x30mm", "-EcartMm", "0"}));
  EXPECT_EQ(apresSortie(script.lancements[1]), (QStringList{"-Modele", "R-58mm"}));
  EXPECT_EQ(apresSortie(script.lancements[2]),
            (QStringList{"-Nom", "Bureau 2e étage", "-Adresse", "192.168.1.20", "-Protocole", "ipp"}));
  EXPECT_EQ(apresSortie(script.lancements[3]),
            (QStringList{"-Nom", "BrivexPrinter E-40x30mm", "-Fichier", "/tmp/x.bin"}));
  EXPECT_EQ(script.lancements[1].arguments[1], "tester");
  EXPECT_FALSE(script.lancements[1].eleve);
  // Installing asks for elevation and gets the longer delay, 300,000 ms against 120,000 for a
  // test.
  EXPECT_TRUE(script.lancements[2].eleve);
  EXPECT_EQ(script.lancements[1].delaiMs, 120000);
  EXPECT_EQ(script.lancements[2].delaiMs, 300000);
  // The answer lies in a private folder under its own name, and is gone after.
  const QFileInfo sortie(ScriptEssai::valeur(script.lancements[0], "-Sortie"));
  EXPECT_TRUE(sortie.fileName().startsWith("brivex_"));
  EXPECT_TRUE(sortie.fileName().endsWith(".json"));
  EXPECT_FALSE(sortie.exists());
  EXPECT_FALSE(QFileInfo::exists(sortie.path()));
}

TEST_F(PrinterServicesTest, DossierPriveDeLaReponse) {
  // Read during the launch, because the folder no longer exists once the answer has been taken.
  QFile::Permissions droits;
  ScriptEssai script([&](const LancementScript& l) {
    droits = QFileInfo(QFileInfo(ScriptEssai::valeur(l, "-Sortie")).path()).permissions();
    return std::optional<QByteArray>(R"({"ok":true})");
  });
  attendre(PrinterServices::tester(modele("R-58mm")));
  EXPECT_TRUE(droits & QFile::ReadOwner);
  EXPECT_FALSE(droits & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST_F(PrinterServicesTest, OptionsRefuseesSansLancer) {
  struct Cas {
    PrinterServices::Options options;
  };
  // Sets one field and leaves the others at their defaults, so each refusal can only come from
  // that field.
  auto o = [](auto f) {
    PrinterServices::Options x;
    f(x);
    return x;
  };
  // A value starting with "-" would be taken for an option by the script, an address needs four
  // numbers up to 255, and separators or line breaks are refused. Names of hosts don't pass as
  // addresses.
  const std::vector<PrinterServices::Options> cas{
      o([](auto& x) { x.modele = "X-99"; }),
      o([](auto& x) { x.port = "USB001 & calc"; }),
      o([](auto& x) { x.port = "COM1;"; }),
      o([](auto& x) { x.adresse = "192.168.1"; }),
      o([](auto& x) { x.adresse = "300.1.1.1"; }),
      o([](auto& x) { x.adresse = "imprimante.local"; }),
      o([](auto& x) { x.protocole = "http"; }),
      o([](auto& x) { x.pilote = "pcl5"; }),
      o([](auto& x) { x.nom = "-Action supprimer"; }),
      o([](auto& x) { x.nom = "Bureau\nx"; }),
      o([](auto& x) { x.fichier = "-Sortie"; }),
  };
  ScriptEssai script;
  for (const auto& c : cas) {
    const auto r = attendre(PrinterServices::_executer("installer", c));
    EXPECT_EQ(r.value("ok"), QVariant(false));
    EXPECT_FALSE(r.value("erreur").toString().isEmpty());
  }
  // The options are checked before anything starts: a refusal is an answer with ok false and a
  // text, with no launch recorded.
  EXPECT_TRUE(script.lancements.empty());
  // What passes: a real port, a two-word name with a quote, an address.
  PrinterServices::Options bon;
  bon.port = "IP_192.168.1.20";
  bon.nom = "Bureau \"RH\" 2";
  bon.adresse = "192.168.1.20";
  bon.pilote = "pcl6";
  EXPECT_EQ(attendre(PrinterServices::_executer("installer-bureau", bon)).value("ok"), QVariant(true));
}

TEST(PrinterServices, CitationWindows) {
  struct Cas {
    QString argument;
    QString attendu;
  };
  // Backslashes double only in front of a quote, so C:\Temp\f.bin stays as it is. In a quoted path
  // that ends in a backslash, the last one doubles, or it would escape the closing quote. An empty
  // argument becomes two quotes, or it would vanish from the command line.
  for (const auto& c : std::vector<Cas>{{"USB001", "USB001"},
                                        {"Bureau 2", "\"Bureau 2\""},
                                        {"a\"b", "\"a\\\"b\""},
                                        {"C:\\dos sier\\", "\"C:\\dos sier\\\\\""},
                                        {"x\\\"y", "\"x\\\\\\\"y\""},
                                        {"C:\\Temp\\f.bin", "C:\\Temp\\f.bin"},
                                        {"l'atelier", "l'atelier"},
                                        {"", "\"\""}})
    EXPECT_EQ(PrinterServices::citerWindows(c.argument), c.attendu) << c.argument.toStdString();
}

TEST_F(PrinterServicesTest, FichiersReponse) {
  struct Cas {
    const char* titre;
    std::optional<QByteArray> reponse;
    bool eleve;
    bool reussi;
    QString erreur;  // "*": any non-empty text
  };
  // Silence means two things: from an elevated launch it is read as the user's refusal, otherwise
  // as a script that said nothing. A byte order mark before the JSON is skipped. The text "true"
  // is not success, and no error text is made up for it.
  const std::vector<Cas> cas{
      {"BOM", QByteArray("\xEF\xBB\xBF  {\"ok\":true,\"mm\":33}\n"), false, true, ""},
      {"pas de réponse", std::nullopt, false, false, "Le script d'imprimante n'a rien répondu."},
      {"élévation refusée", std::nullopt, true, false,
       "L'autorisation de Windows a été refusée : rien n'a été installé."},
      {"JSON invalide", QByteArray("{\"ok\":tru"), false, false, "*"},
      {"pas un objet", QByteArray("[true]"), false, false, "*"},
      {"ok texte", QByteArray(R"({"ok":"true"})"), false, false, ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    ScriptEssai script([&](const LancementScript&) { return c.reponse; });
    PrinterServices::Options o;
    o.administrateur = c.eleve;
    const auto r = attendre(PrinterServices::_executer("detecter", o));
    EXPECT_EQ(PrinterServices::vrai(r.value("ok")), c.reussi);
    if (c.erreur == "*")
      EXPECT_FALSE(r.value("erreur").toString().isEmpty());
    else
      EXPECT_EQ(r.value("erreur").toString(), c.erreur);
  }
}

TEST_F(PrinterServicesTest, ScriptAbsent) {
  // The test's own folder holds no printer program.
  PrinterServices::definirDossierScript(dossier());
  const auto r = attendre(PrinterServices::tester(modele("R-58mm")));
  PrinterServices::definirDossierScript({});
  EXPECT_EQ(r.value("erreur").toString(),
            QStringLiteral("Les fichiers d'installation d'imprimante sont absents : réinstallez MERUVA."));
}

TEST_F(PrinterServicesTest, DetectionVersEtat) {
  // The answer gives a lone object for ports and a lone text for its printers; both must come out
  // as lists of one.
  ScriptEssai script([](const LancementScript&) {
    return std::optional<QByteArray>(R"({"ok":true,"spooler":"Running","impressionProtegee":true,
      "ports":{"port":"USB001","description":"Unknown printer","appareil":"UnknownPrinter","libre":true,
               "brivex":"true","imprimantes":"BrivexPrinter R-58mm"},
      "imprimantes":[{"nom":"BrivexPrinter R-58mm","port":"USB001"}]})");
  });
  const EtatImprimantes e = attendre(PrinterServices::detecter());
  EXPECT_TRUE(e.erreur.isEmpty());
  ASSERT_EQ(e.ports.size(), 1u);
  EXPECT_EQ(e.ports[0].port, "USB001");
  EXPECT_TRUE(e.ports[0].libre);
  EXPECT_FALSE(e.ports[0].estBrivex);  // only the JSON value true counts
  EXPECT_EQ(e.ports[0].imprimantes, QStringList{"BrivexPrinter R-58mm"});
  EXPECT_EQ(e.ports[0].nomAppareil(), "");
  EXPECT_TRUE(e.toutes.empty());
  ASSERT_EQ(e.installees.size(), 1u);
  EXPECT_EQ(e.installees[0].modele()->code, "R-58mm");
  EXPECT_EQ(e.spooler, "Running");
  EXPECT_TRUE(e.impressionProtegee);

  // Takes over from the first ScriptEssai, which is still alive. An answer with ok false and no
  // error text gets the general message.
  ScriptEssai enEchec([](const LancementScript&) { return std::optional<QByteArray>(R"({"ok":false})"); });
  const EtatImprimantes vide = attendre(PrinterServices::detecter());
  EXPECT_EQ(vide.erreur, QStringLiteral("Détection impossible."));
  EXPECT_TRUE(vide.ports.empty());
}

#ifndef Q_OS_WIN
// The real start of a program: its answer is read, and one that does not end is stopped in time.
TEST_F(PrinterServicesTest, ProgrammeReelEtDelai) {
  QDir(dossier()).mkpath("imprimantes");
  const QString chemin = QDir(dossier()).filePath("imprimantes/imprimante-thermique");
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // For R-80mm, exec replaces the shell with sleep, so stopping the started process leaves no
  // child behind, and the answer file is never written.
  f.write(
      "#!/bin/sh\n"
      "while [ $# -gt 0 ]; do case \"$1\" in -Sortie) out=\"$2\";; -Modele) m=\"$2\";; esac; shift; done\n"
      "[ \"$m\" = R-80mm ] && exec sleep 30\n"
      "printf '{\"ok\":true,\"modele\":\"%s\"}' \"$m\" > \"$out\"\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  PrinterServices::definirDossierScript(dossier());
  PrinterServices::definirDelais(500, 500);
  const auto r = attendre(PrinterServices::tester(modele("R-58mm")));
  EXPECT_EQ(r.value("modele").toString(), "R-58mm");
  QElapsedTimer chrono;
  chrono.start();
  const auto lent = attendre(PrinterServices::tester(modele("R-80mm")));
  // Far below the 30 seconds of sleep: the program was stopped, not waited for.
  EXPECT_LT(chrono.elapsed(), 10000);
  EXPECT_EQ(lent.value("erreur").toString(), "Le script d'imprimante n'a rien répondu.");
  PrinterServices::definirDelais(120000, 300000);
  PrinterServices::definirDossierScript({});
}

#endif

TEST(PrinterServices, Liste) {
  // A null value gives an empty list, a single value a list of one, and a list stays as it is.
  EXPECT_TRUE(PrinterServices::_liste(QVariant()).isEmpty());
  EXPECT_EQ(PrinterServices::_liste(QVariant("USB001")), QVariantList{"USB001"});
  EXPECT_EQ(PrinterServices::_liste(QVariantList{1, 2}).size(), 2);
}
}  // namespace
