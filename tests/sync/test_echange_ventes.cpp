#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "serveur_essai/endpoint_echange_ventes.h"
#include "serveur_essai/endpoint_envois_recu.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "sync/echange_ventes.h"
#include "sync/sales_import_export_service.h"
#include "sync_fixture.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

const QString kDebutEchange = QStringLiteral("2024-03-01");
const QString kFinEchange = QStringLiteral("2024-03-31");
const QString kCheminVentesEchange = QStringLiteral("/meruva/mob/sync_ventes.php");
const QString kCheminJournaliersEchange = QStringLiteral("/meruva/mob/sync_journaliers.php");
const QString kCheminRecupVentes = QStringLiteral("/meruva/mob/recuperer_ventes.php");
const QString kCheminRecupJournaliers = QStringLiteral("/meruva/mob/recuperer_journaliers.php");

QJsonObject avecEchange(QJsonObject base, const QJsonObject& extra) {
  for (auto it = extra.begin(); it != extra.end(); ++it) base.insert(it.key(), it.value());
  return base;
}

QJsonObject venteRecue(const QString& iu, const QJsonValue& barcode, const QJsonObject& extra = {}) {
  return avecEchange({{"iu", iu},
                      {"barcode", barcode},
                      {"qte", 2},
                      {"pv", 500},
                      {"pa", 300},
                      {"produit", "Savon"},
                      {"status", "0"},
                      {"idm", "M1"},
                      {"id_suc", "S1"},
                      {"id_produit", 4},
                      {"date_operation", "2024-03-12 09:00:00"}},
                     extra);
}

QJsonObject journalierRecu(const QJsonValue& iu, const QJsonObject& extra = {}) {
  return avecEchange({{"iu", iu},
                      {"client", "Kabila"},
                      {"facture", "F1"},
                      {"montant", 1500},
                      {"etat", "ok"},
                      {"status", "0"},
                      {"idm", "M1"},
                      {"id_suc", "S1"},
                      {"date_operation", "2024-03-12 10:00:00"}},
                     extra);
}

class EchangeVentesTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
  }
  void TearDown() override {
    serveurEssai().setIntercepteur(nullptr);
    EchangeVentes::_hideLoadingOverlay();
    SyncTest::TearDown();
  }
  static IssueEchange envoiVentes() {
    return attendre(SalesImportExportService::envoiVentes(kDebutEchange, kFinEchange));
  }
  static IssueEchange envoiJournaliers() {
    return attendre(SalesImportExportService::envoiJournaliers(kDebutEchange, kFinEchange));
  }
  static IssueEchange recevoirVentes() {
    return attendre(SalesImportExportService::recevoirVentes(kDebutEchange, kFinEchange));
  }
  static IssueEchange recevoirJournaliers() {
    return attendre(SalesImportExportService::recevoirJournaliers(kDebutEchange, kFinEchange));
  }
  static QString valeur(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? QStringLiteral("∅") : r.first().first().toString();
  }
  QList<int> lotsEnvoyes() {
    QList<int> tailles;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(kCheminVentesEchange))
      tailles << int(QJsonDocument::fromJson(r.champ(QStringLiteral("ventes")).toUtf8()).array().size());
    return tailles;
  }
};

TEST_F(EchangeVentesTest, ExportEnLotsDe400MarqueCeQuiEstClos) {
  ventes(399);
  const qint64 panier = vente({{QStringLiteral("status"), QStringLiteral("3")}});
  const qint64 credit = vente({{QStringLiteral("status"), QStringLiteral("5")}});
  const qint64 horsPeriode =
      vente({{QStringLiteral("date_operation"), QStringLiteral("2024-04-02 08:00:00")}});
  vente({{QStringLiteral("id_suc"), QStringLiteral("S2")}});

  // The second batch refused: the first stays sent, nothing is marked.
  int appels = 0;
  serveurEssai().setIntercepteur([&appels](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (!r.chemin.endsWith(QStringLiteral("sync_ventes.php")) || ++appels != 2) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Quota dépassé"}});
  });
  IssueEchange e = envoiVentes();
  EXPECT_EQ(e.message, QStringLiteral("Quota dépassé"));
  EXPECT_FALSE(e.succes);
  EXPECT_EQ(lotsEnvoyes(), (QList<int>{400, 1}));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE etat = 'no'")), 403);
  const RequeteHttp premiere = serveurEssai().requetesRecues(kCheminVentesEchange).first();
  EXPECT_EQ(premiere.champ(QStringLiteral("date_debut")), kDebutEchange);
  EXPECT_EQ(premiere.champ(QStringLiteral("date_fin")), kFinEchange);
  EXPECT_FALSE(premiere.aChamp(QStringLiteral("idsuc")));

  serveurEssai().setIntercepteur(nullptr);
  serveurEssai().oublierRequetes();
  e = envoiVentes();
  EXPECT_TRUE(e.succes);
  EXPECT_EQ(e.message,
            QStringLiteral("Ventes synchronisées en ligne avec succès pour la période 2024-03-01 au "
                           "2024-03-31!"));
  EXPECT_EQ(lotsEnvoyes(), (QList<int>{400, 1}));
  // Open baskets and lines on credit still change: they stay to send, as do rows outside the period.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE etat = 'ok'")), 399);
  for (const qint64 id : {panier, credit, horsPeriode})
    EXPECT_EQ(valeur(QStringLiteral("SELECT etat FROM ventes WHERE id = ?"), {id}), QStringLiteral("no"))
        << id;
}

TEST_F(EchangeVentesTest, MessagesDesEnvois) {
  const QString vide = QStringLiteral("2024-03-01 au 2024-03-31!");
  EXPECT_EQ(envoiVentes().message, QStringLiteral("Aucune donnée à synchroniser pour la période ") + vide);
  EXPECT_EQ(envoiJournaliers().message,
            QStringLiteral("Aucune donnée à synchroniser pour les avances pour la période ") + vide);

  vente();
  inserer(QStringLiteral("journaliers"),
          {{QStringLiteral("iu"), QStringLiteral("J1")},
           {QStringLiteral("idm"), QStringLiteral("M1")},
           {QStringLiteral("id_suc"), QStringLiteral("S1")},
           {QStringLiteral("etat"), QStringLiteral("no")},
           {QStringLiteral("montant"), 1500},
           {QStringLiteral("date_operation"), QStringLiteral("2024-03-05 10:00:00")}});
  const struct {
    const char* nom;
    const char* chemin;
    ComportementEssai comportement;
    bool journaliers;
    QString attendu;
  } cas[] = {
      {"ventes 500", "sync_ventes.php", {.statut = 500, .corps = "panne"}, false, "Erreur serveur: 500"},
      {"ventes sans message",
       "sync_ventes.php",
       {.statut = 200, .corps = R"({"status":"error"})"},
       false,
       "Échec de la synchronisation"},
      {"ventes non JSON",
       "sync_ventes.php",
       {.statut = 200, .corps = "<html>"},
       false,
       "Erreur lors de l'export: "},
      {"journaliers 500",
       "sync_journaliers.php",
       {.statut = 500, .corps = "panne"},
       true,
       "Erreur lors de l'export des journaliers: Exception: Erreur serveur : 500"},
      {"journaliers refusés",
       "sync_journaliers.php",
       {.statut = 200, .corps = R"({"status":"error","message":"Non"})"},
       true,
       "Erreur lors de l'export des journaliers: Exception: Non"},
      {"journaliers",
       "",
       {},
       true,
       "Données journalières synchronisées en ligne avec succès pour la période 2024-03-01 au 2024-03-31!"},
  };
  for (const auto& c : cas) {
    serveurEssai().effacerComportements();
    if (*c.chemin)
      serveurEssai().setComportement(QStringLiteral("/meruva/mob/") + QString::fromLatin1(c.chemin),
                                     c.comportement);
    const IssueEchange e = c.journaliers ? envoiJournaliers() : envoiVentes();
    EXPECT_TRUE(e.message.startsWith(c.attendu)) << c.nom << ": " << e.message.toStdString();
  }
  // Payment lines sent by hand keep their state for the background push.
  EXPECT_EQ(valeur(QStringLiteral("SELECT etat FROM journaliers WHERE iu = 'J1'")), QStringLiteral("no"));
  EXPECT_EQ(envois_recu_essai::lignes(serveurEssai(), QStringLiteral("journaliers")), 1);
}

TEST_F(EchangeVentesTest, ImportDesVentes) {
  for (const char* bc : {"111", "123", "999"})
    inserer(QStringLiteral("produits"), {{QStringLiteral("produit"), QStringLiteral("P")},
                                         {QStringLiteral("barcode"), QString::fromLatin1(bc)},
                                         {QStringLiteral("qte"), 10.0},
                                         {QStringLiteral("nature"), QStringLiteral("Produit")},
                                         {QStringLiteral("idm"), QStringLiteral("M1")},
                                         {QStringLiteral("id_suc"), QStringLiteral("S1")}});
  vente({{QStringLiteral("iu"), QStringLiteral("C")},
         {QStringLiteral("barcode"), QStringLiteral("123")},
         {QStringLiteral("etat"), QStringLiteral("ok")}});
  vente({{QStringLiteral("iu"), QStringLiteral("D")},
         {QStringLiteral("barcode"), QStringLiteral("123")},
         {QStringLiteral("etat"), QStringLiteral("no")}});
  echange_essai::deposer(
      serveurEssai(), QStringLiteral("ventes"),
      {venteRecue("A", "111"), venteRecue("B", "222", {{"status", "3"}}),
       venteRecue("C", 123.0, {{"status", "5"}}), venteRecue("D", "123", {{"status", "4"}}),
       venteRecue("H", "111", {{"date_operation", "2024-04-01"}})});
  // The same line twice in one answer: written once.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (!r.chemin.endsWith(QStringLiteral("recuperer_ventes.php"))) return std::nullopt;
    const QJsonArray l{venteRecue("A", "111",
                                  {{"id", 7},
                                   {"categorie_rired", "SALLE_ACCES"},
                                   {"heure", "09:30:00"},
                                   {"delete_user", "Caissier 1"}}),
                       venteRecue("B", "222", {{"status", "3"}}),
                       venteRecue("C", 123.0, {{"status", "5"}}),
                       venteRecue("D", "123", {{"status", "4"}}),
                       venteRecue("E", "111"),
                       venteRecue("E", "111")};
    return ReponseHttp::json(QJsonObject{{"status", "success"}, {"ventes", l}});
  });
  const IssueEchange e = recevoirVentes();
  EXPECT_TRUE(e.succes) << e.message.toStdString();
  EXPECT_EQ(e.message,
            QStringLiteral("Ventes importées avec succès pour la période 2024-03-01 au 2024-03-31!"));
  const RequeteHttp q = serveurEssai().requetesRecues(kCheminRecupVentes).first();
  EXPECT_EQ(q.champ(QStringLiteral("idsuc")), QStringLiteral("S1"));
  EXPECT_EQ(q.champ(QStringLiteral("date_debut")), kDebutEchange);

  const Rows a = base().rawQuery(QStringLiteral("SELECT * FROM ventes WHERE iu = 'A'"));
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0].value(QStringLiteral("etat")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(a[0].value(QStringLiteral("id_produit")).toString(), QStringLiteral("No4"));
  EXPECT_EQ(a[0].value(QStringLiteral("id_enligne")).toInt(), 7);
  EXPECT_DOUBLE_EQ(a[0].value(QStringLiteral("tot_pv")).toDouble(), 1000);
  EXPECT_DOUBLE_EQ(a[0].value(QStringLiteral("tot_pa")).toDouble(), 600);
  EXPECT_EQ(a[0].value(QStringLiteral("categorie_rired")).toString(), QStringLiteral("SALLE_ACCES"));
  EXPECT_EQ(a[0].value(QStringLiteral("heure")).toString(), QStringLiteral("09:30:00"));
  EXPECT_EQ(a[0].value(QStringLiteral("delete_user")).toString(), QStringLiteral("Caissier 1"));
  EXPECT_EQ(valeur(QStringLiteral("SELECT delete_user || delete_time FROM ventes WHERE iu = 'E'")),
            QStringLiteral("nono"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE iu = 'B'")), 0);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE iu = 'E'")), 1);
  // 123.0 is the local "123": refreshed; a line with changes to send keeps them.
  EXPECT_EQ(valeur(QStringLiteral("SELECT status FROM ventes WHERE iu = 'C'")), QStringLiteral("5"));
  EXPECT_EQ(valeur(QStringLiteral("SELECT status FROM ventes WHERE iu = 'D'")), QStringLiteral("0"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE iu IN ('C', 'D')")), 2);
  // Stock rebuilt for the barcodes received, not the open basket's nor the others.
  const QString reports =
      QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Report initial' AND barcode = ?");
  EXPECT_GT(entier(reports, {QStringLiteral("111")}), 0);
  EXPECT_GT(entier(reports, {QStringLiteral("123")}), 0);
  EXPECT_EQ(entier(reports, {QStringLiteral("999")}), 0);
  EXPECT_EQ(entier(reports, {QStringLiteral("222")}), 0);
}

TEST_F(EchangeVentesTest, ImportDesVentesEnEchec) {
  echange_essai::deposer(serveurEssai(), QStringLiteral("ventes"),
                         {venteRecue("A", "111"), venteRecue("BOUM", "111")});
  semis(base()).execute(
      QStringLiteral("CREATE TRIGGER boum_echange BEFORE INSERT ON ventes WHEN NEW.iu = 'BOUM' "
                     "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
  IssueEchange e = recevoirVentes();
  EXPECT_TRUE(e.message.startsWith(QStringLiteral("Erreur: "))) << e.message.toStdString();
  EXPECT_TRUE(e.message.contains(QStringLiteral("disque plein"))) << e.message.toStdString();
  // Rolled back whole.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes")), 0);
  semis(base()).execute(QStringLiteral("DROP TRIGGER boum_echange"));

  const QString kDelaiDepasse = QStringLiteral("Erreur: Exception: Délai d'attente de la requête dépassé");
  const struct {
    const char* nom;
    ComportementEssai comportement;
    QString attendu;
  } cas[] = {
      {"500", {.statut = 500, .corps = "panne"}, "Erreur lors de la récupération des ventes"},
      {"sans ventes",
       {.statut = 200, .corps = R"({"status":"success"})"},
       "Aucune vente trouvée pour cette période"},
      {"refus",
       {.statut = 200, .corps = R"({"status":"error","message":"Période fermée"})"},
       "Période fermée"},
      {"non JSON", {.statut = 200, .corps = "<html>"}, "Erreur: "},
      {"délai", {.retenue = std::make_shared<std::atomic<bool>>(true)}, kDelaiDepasse},
  };
  for (const auto& c : cas) {
    serveurEssai().effacerComportements();
    serveurEssai().setComportement(kCheminRecupVentes, c.comportement);
    // Only the held answer meets a shortened wait: an answer that comes must never race it.
    horloge::setFacteurDelais(c.attendu == kDelaiDepasse ? 0.001 : 1.0);
    e = recevoirVentes();
    if (c.comportement.retenue) c.comportement.retenue->store(false);
    EXPECT_TRUE(e.message.startsWith(c.attendu)) << c.nom << ": " << e.message.toStdString();
    EXPECT_FALSE(e.succes) << c.nom;
  }
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes")), 0);
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  e = recevoirVentes();
  EXPECT_TRUE(e.toast);
  EXPECT_EQ(e.message, QStringLiteral("Erreur : ID utilisateur manquant !"));
}

TEST_F(EchangeVentesTest, ImportDesPaiements) {
  inserer(QStringLiteral("journaliers"), {{QStringLiteral("iu"), QStringLiteral("J2")},
                                          {QStringLiteral("idm"), QStringLiteral("M1")},
                                          {QStringLiteral("id_suc"), QStringLiteral("S9")},
                                          {QStringLiteral("montant"), 1}});
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (!r.chemin.endsWith(QStringLiteral("recuperer_journaliers.php"))) return std::nullopt;
    const QJsonArray l{journalierRecu("J1", {{"etat", "no"}, {"id_enligne", 33}}),
                       journalierRecu(QJsonValue()), journalierRecu("J2")};
    return ReponseHttp::json(QJsonObject{{"status", "success"}, {"data", l}});
  });
  IssueEchange e = recevoirJournaliers();
  EXPECT_EQ(
      e.message,
      QStringLiteral("Données de paiement importés avec succès pour la période 2024-03-01 au 2024-03-31!"));
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminRecupJournaliers).first().champ(QStringLiteral("id_suc")),
            QStringLiteral("S1"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM journaliers")), 2);
  // The server's state and id as sent; the line known in another branch left alone.
  EXPECT_EQ(valeur(QStringLiteral("SELECT etat FROM journaliers WHERE iu = 'J1'")), QStringLiteral("no"));
  EXPECT_EQ(valeur(QStringLiteral("SELECT id_enligne FROM journaliers WHERE iu = 'J1'")),
            QStringLiteral("33"));
  EXPECT_EQ(valeur(QStringLiteral("SELECT montant FROM journaliers WHERE iu = 'J2'")), QStringLiteral("1"));

  serveurEssai().setIntercepteur(nullptr);
  serveurEssai().setComportement(kCheminRecupJournaliers,
                                 {.statut = 200, .corps = R"({"status":"success"})"});
  EXPECT_EQ(recevoirJournaliers().message, QStringLiteral("Aucun journalier trouvé pour cette période"));
  PreferencesStore::instance().remove(QStringLiteral("idsuc"));
  e = recevoirJournaliers();
  EXPECT_TRUE(e.toast);
  EXPECT_EQ(e.message, QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"));
}

TEST_F(EchangeVentesTest, AllerRetourParLeServeur) {
  vente({{QStringLiteral("iu"), QStringLiteral("R1")}});
  EXPECT_TRUE(envoiVentes().succes);
  semis(base()).execute(QStringLiteral("DELETE FROM ventes"));
  EXPECT_TRUE(recevoirVentes().succes);
  EXPECT_EQ(valeur(QStringLiteral("SELECT etat FROM ventes WHERE iu = 'R1'")), QStringLiteral("ok"));
}

void capturerEchange(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  laisserPasserTempsReel(30);  // an image for review: fades and slides end, which no event marks
  epuiserEvenements();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QPixmap image = w->window()->grab();
  for (QDialog* d : w->window()->findChildren<QDialog*>())
    if (d->isVisible())
      QPainter(&image).drawPixmap(d->geometry().topLeft() - w->window()->mapToGlobal(QPoint(0, 0)),
                                  d->grab());
  image.save(dossier + QStringLiteral("/echange_") + nom +
             (theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair")) +
             QStringLiteral(".png"));
}

QDialog* dialoguePeriode(QWidget* w) {
  QDialog* d = nullptr;
  attendreQue([&] {
    for (QDialog* c : w->window()->findChildren<QDialog*>(QStringLiteral("periodeEchange")))
      if (c->isVisible()) d = c;
    return d != nullptr;
  });
  return d;
}

TEST_F(EchangeVentesTest, DialogueCoucheEtMessages) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    semis(base()).execute(QStringLiteral("DELETE FROM ventes"));
    Navigateur nav;
    nav.resize(900, 600);
    auto* ecran = new QLabel(QStringLiteral("Caisse"));
    nav.push(ecran);
    nav.show();
    horloge::fixer(QDateTime(QDate(2024, 3, 12), QTime(9, 0)));

    // Cancelled: nothing starts.
    EchangeVentes::recevoirVentesEtJournaliers(ecran);
    QDialog* d = dialoguePeriode(ecran);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QDateEdit*>(QStringLiteral("dateDebut"))->date(), QDate(2024, 3, 12));
    d->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
    laisserPasserTempsReel(50);  // a read, were one asked, would reach the stand-in meanwhile
    EXPECT_TRUE(serveurEssai().requetesRecues(kCheminRecupVentes).isEmpty());
    EXPECT_EQ(EchangeVentes::couche(), nullptr);

    echange_essai::deposer(serveurEssai(), QStringLiteral("ventes"), {venteRecue("A", "111")});
    serveurEssai().setComportement(kCheminRecupVentes, {.delaiMs = 400, .fois = 1});
    EnregistreurSons sons;
    EchangeVentes::recevoirVentesEtJournaliers(ecran);
    d = dialoguePeriode(ecran);
    ASSERT_NE(d, nullptr);
    capturerEchange(ecran, QStringLiteral("periode"));
    d->findChild<QPushButton*>(QStringLiteral("confirmer"))->click();
    ASSERT_TRUE(attendreQue([] { return EchangeVentes::couche() != nullptr; }));
    EXPECT_EQ(EchangeVentes::couche()->geometry(), nav.window()->rect());
    capturerEchange(ecran, QStringLiteral("chargement"));
    ASSERT_TRUE(attendreQue(
        [] { return BarreMessage::dernier().startsWith(QStringLiteral("Données de paiement")); }));
    epuiserEvenements();
    EXPECT_EQ(EchangeVentes::couche(), nullptr);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE iu = 'A'")), 1);
    capturerEchange(ecran, QStringLiteral("message"));
    serveurEssai().oublierRequetes();

    // The export's success rings once, then the payments' empty period shows.
    EchangeVentes::envoiVentesEtJournaliers(ecran);
    d = dialoguePeriode(ecran);
    ASSERT_NE(d, nullptr);
    d->findChild<QPushButton*>(QStringLiteral("confirmer"))->click();
    ASSERT_TRUE(
        attendreQue([] { return BarreMessage::dernier().startsWith(QStringLiteral("Aucune donnée")); }));
    EXPECT_EQ(sons.sons(), QStringList{sons::kSynchro});
    horloge::reinitialiser();
  }
  theme::appliquer(false);
}

}  // namespace
