// The formula clients' articles: 50,000 local rows of the branch, an import of 5,000 articles from the
// loopback stand-in (half already on the device, overwritten; half new), run by the articles screen's
// import from the request to the reloaded list. It is measured as built (no index on iu), then once
// more with a temporary index on iu dropped right after, to tell whether the schema needs one. Floor:
// the same lookups, updates and inserts by bare sqlite3, statements prepared once, one transaction.
// Then a 300-article collection sheet: the day's rows read, the table made, the PDF laid out and
// saved (worst of three, goal 1 s), beside a bare QPdfWriter painting the same cells.
//   ./build-bench/bench/bench_articles_abonnes
#include <sqlite3.h>

#include <qcoro/qcoronetworkreply.h>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <memory>
#include <string>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/abonnements/feuille_collecte_pdf.h"
#include "secteurs/abonnements/paiement_abonne_screen.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kLocalesBAA = 50000;
constexpr int kRecuesBAA = 5000;
constexpr int kFicheBAA = 300;
constexpr double kObjectifFicheBAA = 1000;
// Later than the 2026 dates given to the other rows, so the sheet's day holds the first 300 rows
// and no others.
const char* const kJourBAA = "2027-01-05";
const char* const kCategoriesBAA[] = {"Chemises", "Draps", "Costumes"};

// P and six digits, so row 42 is P000042. New articles start with N, which lets the clean-ups
// delete them by LIKE 'N%' without touching these.
std::string iuLocalBAA(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "P%06d", i);
  return b;
}

// The first 300 rows are client C1's day; the others spread over 500 clients and a year.
void remplirBAA(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prestations_abonnes (description, prix, qte, date_operation, iu_formule, "
                     "formule, iu_client, client, mode, user, id_user, date_retrait, idm, id_suc, categorie, "
                     "iu, etat, status) VALUES (?, 0, ?, ?, 'F1', 'Pressing', ?, 'Client', 'Espèces', 'Awa', "
                     "'awa@exemple.cd', '2027-02-01', 'M1', 'S1', ?, ?, 'no', '0')",
                     -1, &st, nullptr);
  for (int i = 0; i < kLocalesBAA; ++i) {
    const bool fiche = i < kFicheBAA;
    const std::string desc = "Article local " + std::to_string(i);
    char client[16];
    // Rows past the first 300 take C2 to C501, so C1 has no others: row 300 goes to C302.
    std::snprintf(client, sizeof client, "C%d", fiche ? 1 : 2 + i % 500);
    char date[16];
    std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
    const std::string iu = iuLocalBAA(i);
    sqlite3_bind_text(st, 1, desc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, 1 + i % 4);
    sqlite3_bind_text(st, 3, fiche ? kJourBAA : date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, client, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, kCategoriesBAA[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Every even article is a known row past the sheet's day (overwritten), every odd one new.
QJsonArray recuesBAA() {
  QJsonArray a;
  for (int i = 0; i < kRecuesBAA; ++i) {
    // Even articles step by 18 rows: i = 0 is P000300, i = 2 is P000318 and the last, i = 4998, is
    // P045282, still inside the 50,000. They are therefore all distinct and none belongs to the
    // sheet's 300. The odd ones become N1 to N4999, which gives 2,500 updates and 2,500 inserts.
    const QString iu =
        i % 2 == 0 ? QString::fromStdString(iuLocalBAA(kFicheBAA + i * 9)) : QStringLiteral("N%1").arg(i);
    a.append(QJsonObject{{"description", QStringLiteral("Reçue %1").arg(i)},
                         {"prix", 0.0},
                         {"qte", 2.0},
                         {"date_operation", "2026-11-30"},
                         {"iu_formule", "F1"},
                         {"formule", "Pressing"},
                         {"iu_client", QStringLiteral("C%1").arg(2 + i % 500)},
                         {"client", "Client"},
                         {"mode", "Espèces"},
                         {"user", "Awa"},
                         {"id_user", "awa@exemple.cd"},
                         {"date_retrait", "2026-12-15"},
                         {"categorie", "Draps"},
                         {"etat", "ok"},
                         {"status", "0"},
                         {"iu", iu}});
  }
  return a;
}

// Puts the table back to 50,000 rows with no description in Reçue, the two things the counts after
// an import rest on. The new rows are deleted first, so the UPDATE has just the 2,500 overwritten
// ones to rename. Their other columns, such as qte and categorie, keep the imported values, so the
// next import writes the same content over them.
void remettreBAA() {
  DatabaseService& db = DatabaseService::instance();
  db.execute(QStringLiteral("DELETE FROM prestations_abonnes WHERE iu LIKE 'N%'"));
  db.execute(
      QStringLiteral("UPDATE prestations_abonnes SET description = 'Article local' WHERE description "
                     "LIKE 'Reçue%'"));
}

// The query must name its result n. An empty result reads as 0, through the default values of
// value() and toInt().
int comptesBAA(const char* sql) {
  return DatabaseService::instance()
      .rawQuery(QString::fromUtf8(sql))
      .value(0)
      .value(QStringLiteral("n"))
      .toInt();
}

// The import's writes alone, as bare sqlite3 does them.
double plancherImportBAA(const QString& chemin, const QJsonArray& recues, bool index) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  exec(db, "DELETE FROM prestations_abonnes WHERE iu LIKE 'N%'");
  // Built before the clock starts and dropped after it stops, so the time holds the index's use
  // and its upkeep by the inserts, not its making.
  if (index) exec(db, "CREATE INDEX plancher_iu ON prestations_abonnes (iu)");
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt *cherche = nullptr, *maj = nullptr, *ins = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT id FROM prestations_abonnes WHERE idm = 'M1' AND id_suc = 'S1' AND iu = ? LIMIT 1", -1,
      &cherche, nullptr);
  sqlite3_prepare_v2(
      db,
      "UPDATE prestations_abonnes SET description = ?, qte = ?, categorie = ?, etat = 'ok' WHERE "
      "idm = 'M1' AND id_suc = 'S1' AND iu = ?",
      -1, &maj, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO prestations_abonnes (description, qte, categorie, idm, id_suc, iu, etat, "
                     "status) VALUES (?, ?, ?, 'M1', 'S1', ?, 'ok', '0')",
                     -1, &ins, nullptr);
  for (const QJsonValue& v : recues) {
    const QJsonObject o = v.toObject();
    const std::string iu = o.value("iu").toString().toStdString();
    const std::string desc = o.value("description").toString().toStdString();
    sqlite3_bind_text(cherche, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    const bool connu = sqlite3_step(cherche) == SQLITE_ROW;
    sqlite3_reset(cherche);
    // Both statements number their parameters alike (description, qte, categorie, iu), which is
    // why one set of binds serves either. A change of order in one has to be made in the other.
    sqlite3_stmt* st = connu ? maj : ins;
    sqlite3_bind_text(st, 1, desc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, o.value("qte").toDouble());
    sqlite3_bind_text(st, 3, "Draps", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(cherche);
  sqlite3_finalize(maj);
  sqlite3_finalize(ins);
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  if (index) exec(db, "DROP INDEX plancher_iu");
  // Leaves the table ready for the second call, which then meets the same 2,500 inserts.
  exec(db, "DELETE FROM prestations_abonnes WHERE iu LIKE 'N%'");
  sqlite3_close(db);
  return ms;
}

// Built outside the coroutine: GCC 12 mishandles brace lists in a coroutine body.
ChampsFormulaire champsBAA() {
  return {{QStringLiteral("idm"), QStringLiteral("M1")}, {QStringLiteral("id_suc"), QStringLiteral("S1")}};
}

// A plain square drawn and encoded in memory, so the sheet has an image to embed without needing a
// file. It is called inside the sheet's timer, so this PNG encoding counts there.
QByteArray logoBAA() {
  QImage img(120, 120, QImage::Format_RGB32);
  img.fill(QColor(0x00, 0x20, 0x60));
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return png;
}

// The same 300 rows of five cells on 81 x 114 mm pages, with no layout library between.
double plancherFicheBAA(const Rows& lignes, const QString& chemin) {
  const auto t0 = std::chrono::steady_clock::now();
  {
    QPdfWriter w(chemin);
    w.setPageSize(QPageSize(QSizeF(81, 114), QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(72);
    QPainter p(&w);
    QFont f = p.font();
    f.setPointSizeF(11);
    p.setFont(f);
    // The first page starts at 200, leaving the room of a heading, and takes 6 lines (200 to 295);
    // the following ones start at 20 and take 16 (20 to 305). For 300 rows that makes 20 pages.
    double y = 200;
    int n = 0;
    for (const Row& r : lignes) {
      if (y > 310) {
        w.newPage();
        y = 20;
      }
      p.drawText(QPointF(4, y), QString::number(++n));
      p.drawText(QPointF(24, y), r.value(QStringLiteral("description")).toString());
      // The category's place in kCategoriesBAA gives the column: Draps is 1, so x = 150.
      // toStdString() matters, since it makes find compare the texts and not the pointers. A name
      // outside the list would give 3 and x = 230, the right edge of the page.
      const int col = int(std::find(std::begin(kCategoriesBAA), std::end(kCategoriesBAA),
                                    r.value(QStringLiteral("categorie")).toString().toStdString()) -
                          std::begin(kCategoriesBAA));
      p.drawText(QPointF(110 + col * 40, y),
                 QString::number(r.value(QStringLiteral("qte")).toDouble(), 'f', 1));
      y += 19;
    }
  }
  return msDepuisBench(t0);
}

// The stages follow one another on the same table: two imports through the screen, the request
// alone, the sheet, then the bare floors once the service is closed. serveur is borrowed and has
// to outlast the coroutine, which main ensures by holding banc until the run returns.
QCoro::Task<> mesurerBAA(int& code, ServeurEssai* serveur) {
  co_await DatabaseService::instance().database();
  const QString chemin = DatabaseService::instance().cheminFichier();
  const QJsonArray recues = recuesBAA();
  // The two lone requests below post to this same route and get the same body, so their times can
  // be set beside the import's.
  serveur->setComportement(
      QStringLiteral("/meruva/mob/recuperer_prestations.php"),
      {.statut = 200,
       .corps = QJsonDocument(QJsonObject{{"status", "success"}, {"prestations", recues}})
                    .toJson(QJsonDocument::Compact),
       .typeContenu = "application/json"});
  auto ecran = std::make_unique<PaiementAbonneScreen>(QStringLiteral("Kofi"), QStringLiteral("C1"),
                                                      QStringLiteral("Pressing"));
  co_await ecran->_loadDatesOperations();

  // As built, then with a temporary index on iu.
  double msImport[2] = {0, 0};
  bool justes[2] = {false, false};
  for (int avecIndex = 0; avecIndex < 2; ++avecIndex) {
    // Without this the second pass would find all 5,000 articles known and time updates alone, and
    // the comparison with the index would mean nothing.
    remettreBAA();
    if (avecIndex)
      DatabaseService::instance().execute(
          QStringLiteral("CREATE INDEX mesure_iu ON prestations_abonnes (iu)"));
    const auto t0 = std::chrono::steady_clock::now();
    co_await ecran->synchroniserPrestationsAbonnes();
    msImport[avecIndex] = msDepuisBench(t0);
    // Expects 52,500 rows in all and 5,000 named Reçue. The first count catches known articles
    // inserted again (55,000 if every article were), the second a known article left unwritten.
    justes[avecIndex] =
        comptesBAA("SELECT COUNT(*) AS n FROM prestations_abonnes") == kLocalesBAA + kRecuesBAA / 2 &&
        comptesBAA("SELECT COUNT(*) AS n FROM prestations_abonnes WHERE description LIKE 'Reçue%'") ==
            kRecuesBAA;
    if (avecIndex) DatabaseService::instance().execute(QStringLiteral("DROP INDEX mesure_iu"));
    std::printf("import de %d articles sur %d lignes locales, %s : %.0f ms%s\n", kRecuesBAA, kLocalesBAA,
                avecIndex ? "avec un second index temporaire sur iu" : "tel que construit",
                msImport[avecIndex], justes[avecIndex] ? "" : " — lignes inattendues");
  }
  remettreBAA();
  // What the network and the decoding take of it.
  const auto tReq = std::chrono::steady_clock::now();
  ReponseServeur r =
      co_await ApiHttp::post(QStringLiteral("/meruva/mob/recuperer_prestations.php"), champsBAA(), 10000);
  const bool lu = r.lireJson();
  const double msRequete = msDepuisBench(tReq);
  std::printf("dont la requête au serveur d'essai et le décodage de la réponse : %.0f ms%s\n", msRequete,
              lu ? "" : " (réponse illisible)");

  double msNu = 0;
  {
    // The network alone: no JSON decoding, just the body read to its end. msNu is later taken off
    // both import times to estimate what the device itself spends.
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(serveur->adresse() + QStringLiteral("/meruva/mob/recuperer_prestations.php")));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const auto tNu = std::chrono::steady_clock::now();
    QNetworkReply* rep = nam.post(req, QByteArrayLiteral("idm=M1&id_suc=S1"));
    co_await qCoro(rep).waitForFinished();
    const qsizetype octets = rep->readAll().size();
    rep->deleteLater();
    msNu = msDepuisBench(tNu);
    std::printf("le même POST nu par QNetworkAccessManager : %.0f ms, %lld octets\n", msNu,
                static_cast<long long>(octets));
  }

  // The sheet of the day's 300 articles.
  const QString dossierFiche = QDir::tempPath();
  double pireFiche = 0;
  int pages = 0;
  Rows lignes;
  // Timed from the read of the rows to the saved file. Keeping the worst of three makes a single
  // slow sheet fail the goal.
  for (int essai = 0; essai < 3; ++essai) {
    const auto t0 = std::chrono::steady_clock::now();
    lignes = co_await ecran->_getDetailsForDate(QString::fromLatin1(kJourBAA));
    const PaiementAbonneScreen::Tableau t = PaiementAbonneScreen::tableau(lignes);
    EntreesFeuilleCollecte e;
    e.date = QString::fromLatin1(kJourBAA);
    e.user = QStringLiteral("Awa");
    e.count = int(lignes.size());
    e.client = QStringLiteral("Kofi");
    e.lignes = lignes;
    e.categories = t.categories;
    e.totaux = t.totaux;
    e.logo = logoBAA();
    e.succursale = QStringLiteral("Pressing du Lac");
    e.adresse = QStringLiteral("Av. du Lac 12");
    e.telephone = QStringLiteral("0990001122");
    e.mention = QStringLiteral("Bon de dépôt");
    e.livreur = QStringLiteral("Awa");
    const QByteArray pdf = feuilleCollecte::produire(e);
    QSaveFile f(QDir(dossierFiche).filePath(QStringLiteral("bench_fiche_collecte.pdf")));
    // commit() puts the file in place, so the time includes it. A failure leaves the loop; if it
    // strikes the first sheet, pireFiche stays at 0 and the verdict refuses it.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit()) break;
    const double ms = msDepuisBench(t0);
    pireFiche = std::max(pireFiche, ms);
    // "/Type /Page" is also the start of "/Type /Pages", the page tree's own entry, so those are
    // taken off: 20 pages under one tree node count 21 - 1.
    pages = int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
  }
  QFile::remove(QDir(dossierFiche).filePath(QStringLiteral("bench_fiche_collecte.pdf")));
  const QString cheminPlancher = QDir(dossierFiche).filePath(QStringLiteral("bench_fiche_plancher.pdf"));
  const double plancherFiche = plancherFicheBAA(lignes, cheminPlancher);
  QFile::remove(cheminPlancher);
  ecran.reset();

  // Closed before the floors run, so that the service's connection doesn't contend with the bare
  // one for the file's locks. The screen has already gone by then.
  DatabaseService::instance().close();
  const double plancher = plancherImportBAA(chemin, recues, false);
  const double plancherIndex = plancherImportBAA(chemin, recues, true);
  // No goal for the import: the figure says whether an index on iu is needed.
  std::printf("import tel que construit : %.0f ms ; avec un index sur iu : %.0f ms\n", msImport[0],
              msImport[1]);
  std::printf("hors réception (moins le POST nu) : %.0f ms tel que construit, %.0f ms avec un index sur iu\n",
              msImport[0] - msNu, msImport[1] - msNu);
  std::printf(
      "plancher sqlite3 nu, mêmes recherches et écritures préparées une fois : %.0f ms sans index, "
      "%.0f ms avec un index sur iu\n",
      plancher, plancherIndex);
  std::printf(
      "fiche de collecte de %d articles (%d pages) lue, mise en page et écrite, pire de 3 : %.0f ms "
      "(objectif %.0f ms) ; plancher QPdfWriter nu : %.0f ms\n",
      int(lignes.size()), pages, pireFiche, kObjectifFicheBAA, plancherFiche);
  // No import time weighs here, only that both imports left the right rows. pireFiche > 0 rules
  // out a sheet that was never saved.
  code =
      justes[0] && justes[1] && lignes.size() == kFicheBAA && pireFiche > 0 && pireFiche < kObjectifFicheBAA
          ? 0
          : 1;
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  silencerJournalBench();
  // Built after app and held to the end of main, so the server answers for the whole run and goes
  // before the application does.
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}, {"nom", "Awa"}});
  remplirBAA(baseMigreeBench());
  ServeurEssai* s = &banc.serveur;
  // This lambda is no coroutine itself: it hands c and s to mesurerBAA, whose frame keeps them, so
  // nothing depends on the lambda outliving a suspension.
  return executerMesureBench(
      app, [s](int& c) { return mesurerBAA(c, s); }, QStringLiteral("bench_articles_abonnes"));
}
