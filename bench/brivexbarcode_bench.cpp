// The label tool at a shop's full size. Goals: a 5,000-row CSV import under 10 s with the server
// unreachable, a recovery of 5,000 cards under 3 s, 200 labels in one PDF under 2 s, a preview
// redraw under 30 ms.
//   ./build-bench/bench/bench_brivexbarcode
#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "core/preferences_store.h"
#include "etiquettes/brivexbarcode_echange.h"
#include "etiquettes/brivexbarcode_etiquette.h"
#include "etiquettes/brivexbarcode_service.h"
#include "etiquettes/etiquette_panel.h"
#include "mesure_bench.h"
#include "serveur_essai/endpoint_brivexbarcode.h"
#include "serveur_essai/serveur_essai.h"
#include "tableur/spreadsheet_reader.h"

namespace {
constexpr int kCartesBB = 5000;
// Nothing listens there: every background push fails as on a shop without network.
const QByteArray kInjoignableBB = "http://127.0.0.1:9";

QString codeBB(int i) { return QStringLiteral("2%1").arg(100000000000LL + i); }

void ecrireCsvBB(const QString& chemin) {
  QFile f(chemin);
  f.open(QIODevice::WriteOnly);
  f.write("Nom;Prix;Devise;Code;Catégorie;Unité;Référence;Description\n");
  for (int i = 0; i < kCartesBB; ++i)
    f.write(QStringLiteral("Savon Kin %1;%2,5;USD;%3;Hygiène;pièce;R%1;Carton de 24\n")
                .arg(i)
                .arg(i % 90 + 1)
                .arg(codeBB(i))
                .toUtf8());
}

void afficherBB(const char* quoi, double ms, double but) {
  std::printf("%-46s %9.2f ms   but < %5.0f ms  %s\n", quoi, ms, but, ms < but ? "OK" : "MANQUÉ");
}

// Half the server's cards carry codes the import wrote (with spaces around), half are new.
void deposerBB(ServeurEssai& serveur, const QString& compte) {
  for (int i = 0; i < kCartesBB; ++i) {
    const QString code = i % 2 ? codeBB(i) : codeBB(kCartesBB + i);
    brx_essai::deposer(serveur, compte, QStringLiteral("tablette"), i + 1,
                       QJsonObject{{QStringLiteral("code"), QStringLiteral(" ") + code + QStringLiteral(" ")},
                                   {QStringLiteral("nom"), QStringLiteral("Serveur %1").arg(i)},
                                   {QStringLiteral("prix"), QStringLiteral("3.5")},
                                   {QStringLiteral("devise"), QStringLiteral("USD")},
                                   {QStringLiteral("statut"), QStringLiteral("0")},
                                   {QStringLiteral("maj_le"), QStringLiteral("2026-12-01T10:00:00.000")}});
  }
}

QCoro::Task<> mesurerBB(int& code, ServeurEssai& serveur, QString csv) {
  auto& svc = BrivexBareCodeService::instance();
  bool juste = true;

  qputenv("MERUVA_SERVEUR", kInjoignableBB);
  auto t0 = std::chrono::steady_clock::now();
  const brx_echange::BilanImport ajout = brx_echange::importer(SpreadsheetReader::readRows(csv), "USD");
  const double import = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  const brx_echange::BilanImport reprise = brx_echange::importer(SpreadsheetReader::readRows(csv), "USD");
  const double reimport = msDepuisBench(t0);
  juste = juste && ajout.ajoutes == kCartesBB && reprise.misAJour == kCartesBB;
  // The failed background pushes end before the stand-in answers for real.
  while (svc.pousseeEnCours()) co_await QCoro::sleepFor(std::chrono::milliseconds(20));

  qputenv("MERUVA_SERVEUR", serveur.adresse().toUtf8());
  deposerBB(serveur, svc.identifiantCompte());
  t0 = std::chrono::steady_clock::now();
  const int recues = co_await svc.tirer();
  const double recuperation = msDepuisBench(t0);
  const qint64 total = svc.base()
                           .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM brx_produits"))
                           .value(0)
                           .value("n")
                           .toLongLong();
  juste = juste && recues == kCartesBB && total == kCartesBB + kCartesBB / 2;

  ReglagesEtiquette r = BrxEtiquette::lire(PreferencesStore::instance(), std::make_pair(40.0, 30.0), false,
                                           codeBB(7), QStringLiteral("Boutique Matonge"),
                                           QStringLiteral("Savon Kin 7"), QStringLiteral("8.5 USD"));
  r.copies = QStringLiteral("200");
  t0 = std::chrono::steady_clock::now();
  const QByteArray pdf = BrxEtiquette::_construirePdf(r, codeBB(7));
  const double etiquettes = msDepuisBench(t0);
  juste = juste && pdf.startsWith("%PDF");

  // A redraw after each change of the label's width, as the designer's field asks for one.
  ApercuEtiquette apercu(&r, codeBB(7), nullptr);
  QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> traces;
  for (int i = 0; i < 40; ++i) {
    r.largeur = QString::number(30 + i);
    apercu.majTaille();
    t0 = std::chrono::steady_clock::now();
    apercu.render(&image);
    traces.push_back(msDepuisBench(t0));
  }
  const double pireTrace = *std::max_element(traces.begin(), traces.end());

  std::printf("BrivexBareCode : %d fiches\n", kCartesBB);
  afficherBB("import CSV de 5 000 lignes, serveur injoignable", import, 10000);
  afficherBB("  le même fichier importé de nouveau (mises à jour)", reimport, 10000);
  afficherBB("récupération de 5 000 fiches", recuperation, 3000);
  afficherBB("200 étiquettes 40 × 30 en un PDF", etiquettes, 2000);
  afficherBB("aperçu redessiné, pire de 40", pireTrace, 30);
  if (!juste) std::printf("ÉCHEC : comptes inattendus (%d reçues, %lld fiches)\n", recues, total);
  code = juste && import < 10000 && reimport < 10000 && recuperation < 3000 && etiquettes < 2000 &&
                 pireTrace < 30
             ? 0
             : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir donnees;
  QTemporaryDir dossierServeur;
  qputenv("MERUVA_DONNEES", donnees.path().toUtf8());
  ServeurEssai serveur(dossierServeur.path());
  serveur.http().setJournal(false);
  serveur.demarrer();
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.setString(QStringLiteral("brx_email"), QStringLiteral("boutique@exemple.cd"));
  const QString csv = donnees.filePath(QStringLiteral("fiches.csv"));
  ecrireCsvBB(csv);
  const int code = executerMesureBench(
      app, [&](int& c) { return mesurerBB(c, serveur, csv); }, QStringLiteral("bench_brivexbarcode"));
  serveur.arreter();
  return code;
}
