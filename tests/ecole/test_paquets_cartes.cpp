/*
 * Runs the export and import of card templates against the test server and checks both what the
 * user is told and what comes back. Each test loads an EtatCarte for a card kind, runs a cartes
 * coroutine to its end through lancer and reads the messages that dire collected. The round trip
 * also reads the server's request log, to check the action and kind sent by each call. The failure
 * test replaces the endpoint's answer, or lets it time out, and expects messages starting with a
 * fixed prefix.
 */
#include <QDir>
#include <QFile>
#include <QWidget>

#include "cartes/etat_carte.h"
#include "cartes/paquet_modeles.h"
#include "core/chemins.h"
#include "ecole_support.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/paquets_cartes_ecole.h"
#include "support/delai_depasse.h"
#include "ui/theme.h"

namespace {
QCoro::Task<> finirPaquetsEcole(QCoro::Task<> t, bool* fini) {
  co_await std::move(t);
  *fini = true;
}

class PaquetsCartesServeur : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    chemins::setDossierDocuments(dossier() + "/Documents");
    ecran.show();
  }
  // The local suivi keeps the coroutine alive, and with it the pointer to fini, until the wait is
  // over. A failed ASSERT here leaves this helper, not the test that called it.
  void lancer(QCoro::Task<> t) {
    bool fini = false;
    auto suivi = finirPaquetsEcole(std::move(t), &fini);
    ASSERT_TRUE(attendreQue([&] { return fini; }));
  }
  void exporter(EtatCarte& e) {
    lancer(cartes::exportTemplatesServer(&ecran, &e, serveurPaquetsCartes(), dire()));
  }
  void importer(EtatCarte& e) {
    lancer(cartes::importTemplatesServer(&ecran, &e, &PreferencesStore::instance(), serveurPaquetsCartes(),
                                         dire()));
  }
  cartes::DireCarte dire() {
    return [this](const QString& t, QColor c) { messages.append({t, c}); };
  }
  QString dernier() const { return messages.isEmpty() ? QString() : messages.last().first; }
  QWidget ecran;
  QList<QPair<QString, QColor>> messages;
};

TEST_F(PaquetsCartesServeur, EachKindMakesItsRoundTripThroughTheAccount) {
  const QString fond = dossier() + "/fond.jpg";
  QFile f(fond);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("image");
  f.close();
  EtatCarte travail = EtatCarte::charger(GenreCarte::travailleur, PreferencesStore::instance());
  CustomTemplate t = CustomTemplate::blank(3);
  t.name = "Atelier";
  t.rectoBg = fond;
  travail.templates << t;
  EtatCarte eleve = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  importer(eleve);
  EXPECT_EQ(dernier(), "Aucun modèle enregistré en ligne pour ce compte.");
  EXPECT_EQ(messages.last().second, theme::kOrangeAvertissement);

  exporter(travail);
  EXPECT_EQ(messages.value(messages.size() - 2).first, "Envoi des modèles au serveur…");
  EXPECT_EQ(dernier(), "1 modèle(s) sauvegardé(s) en ligne ✔");
  // The worker's template is read back by the subscriber kind because both travel as "service";
  // the pupil kind has its own "ecole" bundle.
  EtatCarte abonne = EtatCarte::charger(GenreCarte::abonne, PreferencesStore::instance());
  importer(abonne);
  EXPECT_EQ(dernier(), "1 modèle(s) importé(s) depuis le serveur ✔");
  ASSERT_EQ(abonne.templates.size(), 1);
  EXPECT_EQ(abonne.templates[0].name, "Atelier");
  QFile recu(abonne.templates[0].rectoBg);
  ASSERT_TRUE(recu.open(QIODevice::ReadOnly));
  EXPECT_EQ(recu.readAll(), "image");
  // The service bundle is not the school's.
  importer(eleve);
  EXPECT_EQ(dernier(), "Aucun modèle enregistré en ligne pour ce compte.");

  CustomTemplate u = CustomTemplate::blank(0);
  u.name = "Élèves";
  eleve.templates << u;
  exporter(eleve);
  EtatCarte eleve2 = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  // Emptied so that the one template found after the import can only come from the server.
  eleve2.templates.clear();
  importer(eleve2);
  EXPECT_EQ(dernier(), "1 modèle(s) importé(s) depuis le serveur ✔");
  EXPECT_EQ(eleve2.templates.value(0).name, "Élèves");
  // In call order: empty pupil import, worker export, subscriber import, pupil import still empty,
  // pupil export, pupil import.
  const auto req = serveurEssai().requetesRecues(EcoleDataService::kEndpointCartes);
  QStringList kinds;
  for (const auto& r : req) kinds << r.valeur("action") + ":" + r.valeur("kind");
  EXPECT_EQ(kinds, QStringList(
                       {"get:ecole", "save:service", "get:service", "get:ecole", "save:ecole", "get:ecole"}));
}

TEST_F(PaquetsCartesServeur, RefusalsAndSilenceAreReportedInRed) {
  EtatCarte e = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  e.templates << CustomTemplate::blank(0);
  struct Cas {
    int statut;
    QByteArray corps;
    QString envoi, import;
  };
  // Three shapes of failure: a refusal whose message is repeated to the user, an HTTP 500 where
  // just the prefix is checked, and a body that is not JSON, for which each direction has its own
  // fallback text.
  const QList<Cas> cas = {
      {200, R"({"status":"error","message":"Compte suspendu"})", "Envoi impossible : Compte suspendu",
       "Import impossible : Compte suspendu"},
      {500, R"({"status":"error"})", "Envoi impossible : ", "Import impossible : "},
      {200, "<html>panne</html>", "Envoi impossible : Envoi échoué",
       "Import impossible : Récupération échouée"},
  };
  for (const Cas& c : cas) {
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    serveurEssai().setComportement(EcoleDataService::kEndpointCartes, k);
    exporter(e);
    EXPECT_TRUE(dernier().startsWith(c.envoi)) << dernier().toStdString();
    EXPECT_EQ(messages.last().second, QColor(cartes::kRougeCarte));
    importer(e);
    EXPECT_TRUE(dernier().startsWith(c.import)) << dernier().toStdString();
    EXPECT_EQ(messages.last().second, QColor(cartes::kRougeCarte));
  }
  // A server that does not answer within its 60 s.
  serveurEssai().effacerComportements();
  {
    // Scoped to the block, so the simulated timeout is over before the message is checked.
    DelaiDepasse pendu(serveurEssai(), EcoleDataService::kEndpointCartes);
    importer(e);
  }
  EXPECT_TRUE(dernier().startsWith("Import impossible : ")) << dernier().toStdString();
  EXPECT_TRUE(dernier().contains("Délai")) << dernier().toStdString();
  // The template added at the start is still the single one: four failed imports neither dropped
  // nor doubled it.
  EXPECT_EQ(e.templates.size(), 1);
}
}  // namespace
