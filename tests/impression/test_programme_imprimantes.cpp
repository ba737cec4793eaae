#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "impression/etiquette_windows.h"
#include "impression/printer_services.h"
#include "support/dossier_build.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"

// The Linux printer program and CUPS exist only off Windows.
#ifdef MERUVA_DOSSIER_PROGRAMME
namespace {
// The Linux printer program, driven through the bridge on a state file.
class ProgrammeImprimantesTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    PrinterServices::definirDossierScript(dossierDuBuild(MERUVA_DOSSIER_PROGRAMME));
    _etat = QDir(dossier()).filePath("etat.json");
    qputenv("MERUVA_ETAT_IMPRIMANTES", _etat.toLocal8Bit());
  }
  void TearDown() override {
    qunsetenv("MERUVA_ETAT_IMPRIMANTES");
    PrinterServices::definirDossierScript({});
    TestDonnees::TearDown();
  }
  void ecrireEtat(const QJsonObject& e) {
    QFile f(_etat);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(e).toJson());
  }
  QJsonObject etat() {
    QFile f(_etat);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
  }
  QString _etat;
};

const QJsonObject kPort{{"port", "USB001"},
                        {"description", "Unknown Printer"},
                        {"appareil", "UnknownPrinter"},
                        {"genre", "thermique"},
                        {"libre", true},
                        {"brivex", false}};

TEST_F(ProgrammeImprimantesTest, DetectionSousSesFormes) {
  struct Cas {
    const char* titre;
    QJsonObject etat;
    size_t ports;
    QString erreur;
  };
  const std::vector<Cas> cas{
      {"liste", {{"ports", QJsonArray{kPort, kPort}}, {"spooler", "Running"}}, 2, ""},
      {"objet nu", {{"ports", QJsonArray{kPort}}, {"objetNu", true}}, 1, ""},
      {"BOM", {{"ports", QJsonArray{kPort}}, {"bom", true}}, 1, ""},
      {"muet", {{"muet", true}}, 0, "Le script d'imprimante n'a rien répondu."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    ecrireEtat(c.etat);
    const EtatImprimantes e = attendre(PrinterServices::detecter());
    EXPECT_EQ(e.erreur, c.erreur);
    ASSERT_EQ(e.ports.size(), c.ports);
    if (c.ports) {
      EXPECT_EQ(e.ports[0].port, "USB001");
      EXPECT_EQ(e.ports[0].nomAppareil(), "");
      EXPECT_EQ(e.utilisables().size(), c.ports);
    }
    EXPECT_TRUE(e.toutes.empty());
  }
}

TEST_F(ProgrammeImprimantesTest, InstallationSuppressionEtRefus) {
  ecrireEtat({{"ports", QJsonArray{kPort}}});
  const auto installe = attendre(PrinterServices::installer(*ModeleBrivex::de("E-40x30mm"), "USB001"));
  EXPECT_TRUE(PrinterServices::vrai(installe.value("ok")));
  EXPECT_EQ(installe.value("port").toString(), "USB001");
  EXPECT_EQ(attendre(PrinterServices::detecter()).toutes.at(0).nom, "BrivexPrinter E-40x30mm");

  const auto ote = attendre(PrinterServices::supprimer("BrivexPrinter E-40x30mm"));
  EXPECT_TRUE(PrinterServices::vrai(ote.value("ok")));
  EXPECT_FALSE(PrinterServices::vrai(ote.value("absente")));
  EXPECT_TRUE(PrinterServices::vrai(
      attendre(PrinterServices::supprimer("BrivexPrinter E-40x30mm")).value("absente")));

  QJsonObject e = etat();
  e["eleveRefuse"] = true;
  ecrireEtat(e);
  EXPECT_EQ(attendre(PrinterServices::installerReseau("192.168.1.30", "Bureau RH", "ipp"))
                .value("erreur")
                .toString(),
            QStringLiteral("L'autorisation de Windows a été refusée : rien n'a été installé."));
  // Not elevated: still answered.
  EXPECT_TRUE(
      PrinterServices::vrai(attendre(PrinterServices::tester(*ModeleBrivex::de("R-58mm"))).value("ok")));
  EXPECT_EQ(
      attendre(PrinterServices::avancerEtiquette(*ModeleBrivex::de("E-40x30mm"), 3)).value("mm").toInt(), 3);
}

TEST_F(ProgrammeImprimantesTest, EtiquettesEnvoyeesBrutes) {
  ecrireEtat({{"toutes", QJsonArray{QJsonObject{{"nom", "BrivexPrinter E-40x30mm"}, {"brivex", true}}}}});
  QImage page(320, 240, QImage::Format_RGBA8888);
  page.fill(Qt::white);
  const QByteArray flux = EtiquetteWindows::flux({page}, 24, 240, 320);
  struct UnePage : SpoolImpression {
    QImage page;
    std::vector<QImage> rasteriser(const QByteArray&, int) override { return {page}; }
  };
  auto service = std::make_shared<UnePage>();
  service->page = page;
  ServiceImpression::definir(service);
  EXPECT_TRUE(attendre(EtiquetteWindows::imprimer(24, 240, "BrivexPrinter E-40x30mm", 320, "%PDF")));
  EXPECT_FALSE(attendre(EtiquetteWindows::imprimer(24, 240, "BrivexPrinter E-50x30mm", 400, "%PDF")));
  ServiceImpression::definir(nullptr);
  const QJsonArray journal = etat()["journal"].toArray();
  ASSERT_EQ(journal.size(), 2);
  EXPECT_EQ(journal[0].toObject()["Nom"].toString(), "BrivexPrinter E-40x30mm");
  EXPECT_EQ(QByteArray::fromHex(journal[0].toObject()["octets"].toString().toLatin1()), flux);
}
}  // namespace
#endif
