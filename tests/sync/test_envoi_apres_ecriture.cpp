#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/api_http.h"
#include "core/connexion_sqlite.h"
#include "core/proprietaires.h"
#include "core/travailleur_base.h"
#include "support/document_genere.h"
#include "support/semis_essai.h"
#include "sync/pull_registry.h"
#include "sync_fixture.h"

namespace testEnvoiApresEcriture {
namespace {

// The sectors that have tables of their own.
const QStringList& secteursEssai() {
  static const QStringList s{QStringLiteral("RESTAURANT"),
                             QStringLiteral("SALON DE COIFFURE MIXTE"),
                             QStringLiteral("ECOLE"),
                             QStringLiteral("UNIVERSITE"),
                             QStringLiteral("CENTRE DE SANTE"),
                             QStringLiteral("CABINET MEDICAL"),
                             QStringLiteral("CLINIQUE"),
                             QStringLiteral("HOPITAL"),
                             QStringLiteral("SALLE DE SPORT"),
                             QStringLiteral("PARKING"),
                             QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"),
                             QStringLiteral("CHANGE ET MOBILE MONEY"),
                             QStringLiteral("EPARGNE A LA CARTE"),
                             QStringLiteral("TRANSPORT ET LOGISTIQUE"),
                             QStringLiteral("LOCATION BUS AUX ENTREPRISES"),
                             QStringLiteral("SERVICE ABONNEMENT"),
                             QStringLiteral("EPARGNE ET CREDIT"),
                             QStringLiteral("DorvelBank")};
  return s;
}

// A sector whose passes send the table.
QString secteurDe(const FicheSync& s) {
  if (!s.secteur) return QStringLiteral("VENTE EN GROS ET DETAIL");
  for (const QString& secteur : secteursEssai())
    if (s.applicable(secteur)) return secteur;
  return {};
}

class EnvoiApresEcriture : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    simulerTemps();
  }
  // The row to send, with the columns the table has: every column that must hold a value holds one.
  static Row ligne(Executor& e, const FicheSync& s, const QString& iu) {
    Row r{{QStringLiteral("idm"), QStringLiteral("M1")},
          {QStringLiteral("id_suc"), QStringLiteral("S1")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("operation"), QStringLiteral("Entree")},
          {QStringLiteral("date_operation"), QStringLiteral("2025-06-02")},
          {s.etatCol, QStringLiteral("no")}};
    for (const Row& c : e.rawQuery(QStringLiteral("PRAGMA table_info(") + s.table + QLatin1Char(')'))) {
      const QString nom = c.value(QStringLiteral("name")).toString();
      if (c.value(QStringLiteral("notnull")).toInt() == 1 && c.value(QStringLiteral("dflt_value")).isNull() &&
          c.value(QStringLiteral("pk")).toInt() == 0 && !r.contains(nom))
        r.insert(nom, c.value(QStringLiteral("type")).toString().contains(QLatin1String("TEXT"))
                          ? QVariant(QStringLiteral("x"))
                          : QVariant(1));
    }
    return DatabaseService::filtrerColonnes(e, s.table, r);
  }
  // Two seconds after the write, not one millisecond before, a pass sends the row.
  void attendreEnvoi(const FicheSync& s, const QString& iu) {
    const int passes = moteur().passesLancees();
    avancerMs(1999);
    EXPECT_EQ(moteur().passesLancees(), passes);
    avancerMs(1);
    EXPECT_EQ(moteur().passesLancees(), passes + 1);
    ASSERT_TRUE(attendreQue([] { return !moteur().passeEnCours(); }));
    EXPECT_TRUE(auto_sync_essai::ligne(serveurEssai(), s.table, iu).has_value());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ") + s.table + QStringLiteral(" WHERE ") +
                     s.etatCol + QStringLiteral(" = 'no'")),
              0);
  }
};

// Whatever code writes a synchronised table, in a transaction of its own and without a word to the
// engine, the write layer wakes the push: no table is left to the ten-minute tick.
TEST_F(EnvoiApresEcriture, ChaqueTableSynchroniseeEstEnvoyeeDeuxSecondesApresSonEcriture) {
  for (const FicheSync& s : registreSync::specs()) {
    SCOPED_TRACE(s.table.toStdString());
    const QString secteur = secteurDe(s);
    ASSERT_FALSE(secteur.isEmpty());
    PreferencesStore::instance().setString(QStringLiteral("secteur"), secteur);
    const QString iu = iuUnique(QStringLiteral("T"));
    base().transaction([&](Executor& e) {
      const proprietaires::PorteeEssai essai;
      e.insert(s.table, ligne(e, s, iu));
    });
    attendreEnvoi(s, iu);
    if (HasFatalFailure()) return;
  }
}

// A worker's connection, an update and a raw statement wake it the same way; the engine's own
// marking of the rows sent does not start another pass.
TEST_F(EnvoiApresEcriture, TravailleurMiseAJourEtRequeteBruteReveillentLEnvoi) {
  PreferencesStore::instance().setString(QStringLiteral("secteur"),
                                         QStringLiteral("VENTE EN GROS ET DETAIL"));
  const FicheSync ventes = specDe(QStringLiteral("ventes"));
  const QString a = iuUnique(QStringLiteral("W"));
  TravailleurBase fil;
  attendre(fil.executer([&](ConnexionSqlite& c) {
    dansTransaction(c, [&] { semis(c).insert(ventes.table, ligne(c, ventes, a)); });
  }));
  attendreEnvoi(ventes, a);

  semis(base()).update(QStringLiteral("ventes"), {{QStringLiteral("pv"), 700.0}}, QStringLiteral("iu = ?"),
                       {a});
  attendreEnvoi(ventes, a);
  EXPECT_EQ(auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), a)->value("pv").toDouble(), 700);

  semis(base()).rawUpdate(QStringLiteral("UPDATE ventes SET pv = 800, etat = 'no' WHERE iu = ?"), {a});
  attendreEnvoi(ventes, a);

  const int passes = moteur().passesLancees();
  avancerMs(10000);
  EXPECT_EQ(moteur().passesLancees(), passes) << "the rows marked sent wake nothing";
}

// In the all-online mode the shop reads the server's products: those the devices pushed are there,
// with the stock their opening balance gives, as the other devices' pulls figure it.
TEST_F(EnvoiApresEcriture, LeLecteurEnLigneLitLesProduitsEnvoyes) {
  PreferencesStore::instance().setString(QStringLiteral("secteur"),
                                         QStringLiteral("VENTE EN GROS ET DETAIL"));
  const FicheSync produits = specDe(QStringLiteral("produits"));
  const QString iu = iuUnique(QStringLiteral("P"));
  base().transaction([&](Executor& e) {
    Row r = ligne(e, produits, iu);
    r.insert(QStringLiteral("barcode"), QStringLiteral("777"));
    r.insert(QStringLiteral("produit"), QStringLiteral("Savon vert"));
    r.insert(QStringLiteral("qte"), 12.0);
    e.insert(QStringLiteral("produits"), r);
    Row report = ligne(e, specDe(QStringLiteral("entre_sorties")), iu + QStringLiteral("R"));
    report.insert(QStringLiteral("barcode"), QStringLiteral("777"));
    report.insert(QStringLiteral("operation"), QStringLiteral("Report initial"));
    report.insert(QStringLiteral("qte"), 12.0);
    semis(e).insert(QStringLiteral("entre_sorties"), report);
  });
  attendreEnvoi(produits, iu);
  ReponseServeur rep = attendre(ApiHttp::post(QStringLiteral("/meruva/mob/api_produits.php"),
                                              {{QStringLiteral("action"), QStringLiteral("get_produits")},
                                               {QStringLiteral("idm"), QStringLiteral("M1")},
                                               {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                               {QStringLiteral("page"), QStringLiteral("0")},
                                               {QStringLiteral("pageSize"), QStringLiteral("50")}},
                                              10000));
  rep.lireJson();
  const QJsonArray data = rep.json.value(QStringLiteral("data")).toArray();
  ASSERT_EQ(data.size(), 1) << rep.corps.toStdString();
  EXPECT_EQ(data.first().toObject().value(QStringLiteral("produit")).toString(),
            QStringLiteral("Savon vert"));
  EXPECT_EQ(data.first().toObject().value(QStringLiteral("qte")).toDouble(), 12);
  EXPECT_EQ(rep.json.value(QStringLiteral("total")).toInt(), 1);
}

// The sync document's table of the synchronised tables, as the registries make it.
QString tableDesTables() {
  QSet<QString> journal, references;
  for (const PullSpec& p : PullRegistry::journalPour(QString())) journal.insert(p.table);
  for (const PullSpec& p : PullRegistry::_references()) references.insert(p.table);
  QString t = QStringLiteral(
      "| Table | Libellé | Secteurs | Envoi (`api_auto_sync.php`) | Réception |\n|---|---|---|---|---|\n");
  for (const FicheSync& s : registreSync::specs()) {
    QStringList secteurs;
    for (const QString& secteur : secteursEssai())
      if (s.secteur && s.applicable(secteur)) secteurs << secteur;
    const QString reception =
        journal.contains(s.table)      ? QStringLiteral("journal (`api_dashboard_import.php`)")
        : references.contains(s.table) ? QStringLiteral("références (`api_refs_sync.php`)")
                                       : QStringLiteral("aucune");
    t += QStringLiteral("| `%1` | %2 | %3 | `%4` | %5 |\n")
             .arg(s.table, s.label, s.secteur ? secteurs.join(QStringLiteral(", ")) : QStringLiteral("tous"),
                  s.action, reception);
  }
  // The tables only the server writes, which the devices take back without sending them.
  for (const PullSpec& p : PullRegistry::_references())
    if (!registreSync::contient(p.table))
      t += QStringLiteral(
               "| `%1` | %2 | tous | aucun (le serveur l'écrit) | références (`api_refs_sync.php`) |\n")
               .arg(p.table, p.label);
  return t;
}

// Every synchronised table has its way back to the other devices, and the sync document lists them as
// the registries do.
TEST(TablesSynchronisees, ChaqueTableAUneReceptionEtLaDocLesListe) {
  const QString table = tableDesTables();
  QStringList sansReception;
  for (const QString& l : table.split(QLatin1Char('\n')))
    if (l.endsWith(QLatin1String("| aucune |"))) sansReception << l.section(QLatin1Char('`'), 1, 1);
  EXPECT_EQ(sansReception, QStringList{});

  documentGenere::verifier(QStringLiteral("docs/synchronisation.md"), QStringLiteral("tables synchronisées"),
                           table);
}

}  // namespace
}  // namespace testEnvoiApresEcriture
