/*
 * Checks the board of branch activity at three levels: the label and colour of a last-activity
 * time, the reading of a server answer, and the modal that shows the lines and refreshes them. The
 * first two are tables of cases that pass the current time in, so they need neither clock nor
 * server. The modal tests fix the application's clock, fill the test server for firm 7 and find
 * the widgets by object name. They follow the modal from loading to lines, then through failure,
 * retry and closing.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "captures_succursales.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/endpoint_succursales.h"
#include "serveur_essai/serveur_essai.h"
#include "succursales/succursales_status.h"
#include "support/serveur_essai_fixture.h"
#include "sync/envoi_sync_dialog.h"
#include "ui/navigateur.h"

namespace {

const QString kStatut = QStringLiteral("/meruva/mob/api_succursales_status.php");

// The cases sit on the edges of each range. 23 h 59 min 59 s is still green and 30 h is orange; 71
// h 59 min 59 s stays orange and reads 2 days, since days are cut down, while 72 h turns red. 45
// days read as 2 months, not 1, and 400 days give the date itself.
TEST(StatutSuccursales, CouleurEtLibelleDUneDerniereActivite) {
  const QDateTime base(QDate(2025, 3, 1), QTime(8, 0));
  const std::optional<QString> espace = QStringLiteral("2025-03-01 08:00:00");
  // An absent time, the text "null" and blanks all mean no sale. A text that is no date is shown
  // as it came, in grey.
  struct Cas {
    std::optional<QString> lastSys;
    QDateTime maintenant;
    QString label;
    CouleurStatut couleur;
  };
  const QList<Cas> cas = {
      {espace, base.addSecs(59), "À l'instant", CouleurStatut::Vert},
      {espace, base.addSecs(-3600), "À l'instant", CouleurStatut::Vert},  // a future time
      {QStringLiteral("2025-03-01T08:00:00"), base.addSecs(59 * 60), "il y a 59 min", CouleurStatut::Vert},
      {espace, base.addSecs(23 * 3600 + 3599), "il y a 23 h", CouleurStatut::Vert},
      {espace, base.addSecs(30 * 3600), "il y a 1 j", CouleurStatut::Orange},
      {espace, base.addSecs(71 * 3600 + 59 * 60 + 59), "il y a 2 j", CouleurStatut::Orange},
      {espace, base.addSecs(72 * 3600), "il y a 3 j", CouleurStatut::Rouge},
      {espace, base.addDays(45), "il y a 2 mois", CouleurStatut::Rouge},
      {espace, base.addDays(400), "depuis le 01/03/2025", CouleurStatut::Rouge},
      {std::nullopt, base, "Aucune vente enregistrée", CouleurStatut::Gris},
      {QStringLiteral("null"), base, "Aucune vente enregistrée", CouleurStatut::Gris},
      {QStringLiteral("  "), base, "Aucune vente enregistrée", CouleurStatut::Gris},
      {QStringLiteral("hier"), base, "hier", CouleurStatut::Gris},
  };
  for (const Cas& c : cas) {
    // EXPECT lets the loop go on, so the trace is what tells which case failed.
    SCOPED_TRACE((c.lastSys.value_or("<absent>") + " @ " + c.maintenant.toString(Qt::ISODate)).toStdString());
    EXPECT_EQ(computeLabel(c.lastSys, c.maintenant), c.label);
    EXPECT_EQ(computeColor(c.lastSys, c.maintenant), c.couleur);
  }
}

// The first answer has a notice before its JSON, which must not spoil the reading; its second line
// has no name and gets a dash. Success without "data" is an empty list, but "data" holding an
// object instead of an array is an unexpected answer.
TEST(StatutSuccursales, ChaqueReponseDonneSesLignesOuSonMessage) {
  const QDateTime maintenant(QDate(2025, 3, 1), QTime(9, 0));
  // Longer than the 120 characters the message keeps: the 12 of the two opening tags, then 108 of
  // the 200 x.
  const QByteArray page = "<html><body>" + QByteArray(200, 'x') + "</body></html>";
  struct Cas {
    int statut;
    QByteArray corps;
    QStringList lignes;  // nom|label
    std::optional<QString> message;
  };
  const QList<Cas> cas = {
      {200,
       R"(Notice: x {"status":"success","data":[{"nom":"A","last_sys":"2025-03-01 08:59:30"},{"secteur":"PME","last_sys":null}]})",
       {"A|À l'instant", "—|Aucune vente enregistrée"},
       std::nullopt},
      {200, R"({"status":"success"})", {}, std::nullopt},
      {200, page, {}, "Réponse serveur inattendue:\n" + QString::fromUtf8(page.left(120))},
      {200,
       R"({"status":"success","data":{"nom":"A"}})",
       {},
       QStringLiteral("Réponse serveur inattendue:\n{\"status\":\"success\",\"data\":{\"nom\":\"A\"}}")},
      {200, R"({"status":"error","message":"idm inconnu"})", {}, "idm inconnu"},
      {200, R"({"status":"error"})", {}, "Erreur serveur inconnue"},
      {500, R"({"status":"success","data":[]})", {}, "Erreur HTTP 500"},
      {0, {}, {}, "Pas de connexion"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.corps.toStdString());
    // The status comes before the body: 500 gives its own message even over a valid success.
    // Status 0 gives the text passed here as third argument.
    const ResultatStatuts r = lireStatuts(c.statut, c.corps, QStringLiteral("Pas de connexion"), maintenant);
    QStringList lignes;
    for (const SucStatus& s : r.lignes) lignes << s.nom + "|" + s.label;
    EXPECT_EQ(lignes, c.lignes);
    EXPECT_EQ(r.message, c.message);
  }
}

class TableauStatut : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 3, 4), QTime(8, 0)));
    PreferencesStore::instance().setString("idm", "7");
  }
  // The fixed time and the delay factor belong to the whole program; left as they are, they would
  // carry over into the next test.
  void TearDown() override {
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  SuccursalesStatusModal* ouvrir() {
    nav.resize(900, 640);
    nav.show();
    // A plain page goes in first, so that the modal has a current page to take as parent and to
    // lie over.
    nav.push(new QWidget);
    auto* m = new SuccursalesStatusModal(nav.courant());
    nav.push(m);
    return m;
  }
  // Text and tooltip are joined so that one comparison covers both: the tooltip keeps the time as
  // the server sent it, beside the relative label.
  QStringList libelles(SuccursalesStatusModal* m) {
    QStringList l;
    for (auto* label : m->findChildren<QLabel*>("labelStatut")) l << label->text() + "|" + label->toolTip();
    return l;
  }
  Navigateur nav;
};

TEST_F(TableauStatut, LignesDuServeurPuisDonneesPerimeesPuisFermeture) {
  succursalesEssai::ajouter(serveurEssai(), "7", "Centre", "PME", "2025-03-04 07:59:30");
  succursalesEssai::ajouter(serveurEssai(), "7", "Gare", "", "2025-03-01T08:00:00");
  succursalesEssai::ajouter(serveurEssai(), "7", "Nord", "HOTEL");
  succursalesEssai::ajouter(serveurEssai(), "8", "Autre firme", "", "2025-03-04 07:00:00");
  // The first answer is held back, so that the loading state shows.
  serveurEssai().setComportement(kStatut, {.delaiMs = 300, .fois = 1});
  horloge::setFacteurDelais(0.02);  // the 15 s refresh every 300 ms
  auto* m = ouvrir();
  EXPECT_TRUE(m->chargement());
  epuiserEvenements();
  capturerSuccursales("statut_chargement", &nav);
  ASSERT_TRUE(attendreQue([&] { return !m->chargement(); }));
  // With the clock at 4 March 08:00, Centre is 30 s old and Gare exactly 72 h, hence 3 days. The
  // branch of firm 8 must not appear, since the preferences name firm 7.
  EXPECT_EQ(libelles(m), (QStringList{"À l'instant|2025-03-04 07:59:30", "il y a 3 j|2025-03-01T08:00:00",
                                      "Aucune vente enregistrée|Aucune vente"}));
  EXPECT_EQ(m->findChild<QLabel*>("piedStatut")->text(), "Mise à jour auto · dernière à 08:00:00");
  EXPECT_TRUE(m->findChild<PulseDot*>()->anime());
  capturerSuccursales("statut_lignes", &nav);

  // A failed timed refresh keeps the lines under the stale strip.
  serveurEssai().setComportement(kStatut, {.statut = 500, .corps = "boom"});
  // Nothing is clicked here: the message can only come from a refresh started by the timer.
  ASSERT_TRUE(attendreQue([&] { return m->message().has_value(); }));
  EXPECT_EQ(libelles(m).size(), 3);
  auto* bande = m->findChild<QWidget*>("bandePerimee");
  EXPECT_TRUE(bande->isVisible());
  EXPECT_EQ(m->findChild<QLabel*>("textePerime")->text(), "Données périmées — Erreur HTTP 500");
  capturerSuccursales("statut_perime", &nav);

  m->findChild<QToolButton*>("fermerStatut")->click();
  EXPECT_FALSE(m->minuterie()->isActive());
  ASSERT_TRUE(attendreQue([] {
    return serveurClientSuivi::requetesEnCours() == 0;
  }));  // the refresh under way at the close has its answer
  // Cleared only once no request is under way, or a refresh sent before the close could be
  // counted. The 700 ms that follow span more than two periods of 300 ms.
  serveurEssai().oublierRequetes();
  // The refresh is a real timer, which no event marks: past a few periods, one would have left.
  laisserPasserTempsReel(700);
  EXPECT_TRUE(serveurEssai().requetesRecues(kStatut).isEmpty());
}

TEST_F(TableauStatut, UnePremiereReponseRateeFinitLeChargementEtReessayer) {
  // Status 200 with a body that is not JSON counts as a failure. It is served once, so the retry
  // reaches the ordinary endpoint.
  serveurEssai().setComportement(kStatut, {.statut = 200, .corps = "<b>Fatal error</b> in api", .fois = 1});
  auto* m = ouvrir();
  ASSERT_TRUE(attendreQue([&] { return !m->chargement(); }));
  auto* message = m->findChild<QLabel*>("messageStatut");
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->text(), "Réponse serveur inattendue:\n<b>Fatal error</b> in api");
  capturerSuccursales("statut_erreur", &nav);

  // The firm has no branch: an empty list is a success.
  m->findChild<QPushButton*>("reessayerStatut")->click();
  // Both conditions are needed: just after the click the old message may still stand, and the end
  // of loading alone could be seen too early.
  ASSERT_TRUE(attendreQue([&] { return !m->chargement() && !m->message(); }));
  EXPECT_TRUE(m->findChild<QLabel*>("texteVideStatut")->isVisible());
  EXPECT_EQ(m->findChild<QLabel*>("piedStatut")->text(), "Mise à jour auto · dernière à 08:00:00");
  capturerSuccursales("statut_vide", &nav);
  EXPECT_EQ(serveurEssai().requetesRecues(kStatut).last().valeur("idm"), "7");
}

TEST_F(TableauStatut, SansIdmLeMessageLeDit) {
  // Takes away what SetUp wrote. Loading must still end, with a message in place of lines.
  PreferencesStore::instance().remove("idm");
  auto* m = ouvrir();
  ASSERT_TRUE(attendreQue([&] { return !m->chargement(); }));
  EXPECT_EQ(m->message(), "idm introuvable dans les préférences.");
}

}  // namespace
