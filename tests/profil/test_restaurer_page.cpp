#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUuid>

#include "auth/mot_de_passe_local.h"
#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "profil/purge_donnees.h"
#include "profil/restaurer_page.h"
#include "serveur_essai/endpoint_echange_ventes.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

class Restaurer : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "auto_sync_active=non"});
    // A key of this run only: none is written in the sources.
    cle = QUuid::createUuid().toString(QUuid::Id128).left(20);
    PreferencesProtegees::ecrire(QStringLiteral("cle_purge"), cle);
    echange_essai::setClePurge(serveurEssai(), cle);
    executer(QStringLiteral("INSERT INTO login (nom, role, password) VALUES ('Chef', 'Admin', ?), "
                            "('Vendeur', 'User', ?)"),
             {MotDePasseLocal::hacher(QStringLiteral("secret")),
              MotDePasseLocal::hacher(QStringLiteral("autre"))});
    page = new RestaurerPage;
    nav.resize(800, 640);
    nav.push(page);
    nav.show();
  }
  void TearDown() override {
    attendreQue([this] { return !page || !page->occupe(); });
    TestServeurEssai::TearDown();
  }
  static void executer(const QString& sql, const QVariantList& args = {}) {
    semis(attendre(DatabaseService::instance().database())).rawUpdate(sql, args);
  }
  static int compte(const QString& sql, const QVariantList& args = {}) {
    const Rows r = DatabaseService::instance().rawQuery(sql, args);
    return r.isEmpty() ? 0 : r.first().first().toInt();
  }
  // What one action shows at its end.
  QString lancer(ActionPurge action, const QString& motDePasse = QStringLiteral("secret")) {
    BarreMessage::montrer(page, QStringLiteral("—"), 10);
    attendre(page->executer(action, motDePasse));
    return BarreMessage::dernier();
  }
  int purges(const char* fichier) {
    return int(
        serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/") + QString::fromLatin1(fichier)).size());
  }
  // Two firms' rows in every table the actions touch.
  static void peupler() {
    for (const char* idm : {"M1", "M2"}) {
      const QString m = QString::fromLatin1(idm);
      executer(
          QStringLiteral(
              "INSERT INTO produits (produit, barcode, qte, pa, pv, tot_pa, tot_pv, nature, idm, id_suc) "
              "VALUES ('Savon', '111', 7, 60, 100, 420, 700, 'Produit', ?, 'S1'), "
              "('Riz', '222', 3, 60, 100, 180, 300, 'Produit', ?, 'S2')"),
          {m, m});
      {
        const proprietaires::PorteeEssai essai;
        executer(
            QStringLiteral(
                "INSERT INTO ventes (produit, barcode, qte, status, etat, idm, id_suc, date_operation, iu) "
                "VALUES ('Savon', '111', 2, '0', 'ok', ?, 'S1', '2024-03-10 10:00:00', ?)"),
            {m, QStringLiteral("V") + m});
        executer(QStringLiteral(
                     "INSERT INTO journaliers (montant, etat, idm, id_suc, iu) VALUES (5, 'ok', ?, 'S1', ?)"),
                 {m, QStringLiteral("J") + m});
        executer(QStringLiteral("INSERT INTO clients (idm, id_suc) VALUES (?, 'S1')"), {m});
        executer(
            QStringLiteral(
                "INSERT INTO entre_sorties (barcode, produit, qte, operation, status, etat, idm, id_suc, "
                "date_operation, iu) VALUES ('111', 'Savon', 9, 'Entrée', '0', 'ok', ?, 'S1', "
                "'2024-03-01 08:00:00', ?)"),
            {m, QStringLiteral("E") + m});
      }
    }
  }

  QString cle;
  Navigateur nav;
  QPointer<RestaurerPage> page;
};

TEST_F(Restaurer, ControlesAvantTouteRequete) {
  // The dialog refuses an empty password under its field.
  QDialog* d = page->ouvrirConfirmation(ActionPurge::Tout);
  auto* champ = d->findChild<QLineEdit*>(QStringLiteral("motDePasse"));
  d->findChild<QPushButton*>(QStringLiteral("confirmer"))->click();
  ASSERT_NE(erreurChamp::etiquette(champ), nullptr);
  EXPECT_EQ(erreurChamp::etiquette(champ)->text(), QStringLiteral("Veuillez saisir votre mot de passe"));
  // A typed password does not outlive its dialog.
  champ->setText(QStringLiteral("secret"));
  d->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
  epuiserEvenements();
  d = page->ouvrirConfirmation(ActionPurge::Ventes);
  EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("motDePasse"))->text().isEmpty());
  d->reject();

  peupler();
  EXPECT_EQ(lancer(ActionPurge::Tout, QStringLiteral("autre")),
            QStringLiteral("Mot de passe incorrect ou vous n'êtes pas administrateur"));
  EXPECT_EQ(lancer(ActionPurge::Tout, QStringLiteral("faux")),
            QStringLiteral("Mot de passe incorrect ou vous n'êtes pas administrateur"));
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  EXPECT_EQ(lancer(ActionPurge::Tout), QStringLiteral("Aucun IDM trouvé"));
  EXPECT_EQ(purges("restaurer.php"), 0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM produits")), 4);
  EXPECT_FALSE(page->occupe());
}

TEST_F(Restaurer, LignesNonEnvoyeesBloquentVentesPasClients) {
  peupler();
  {
    const proprietaires::PorteeEssai essai;
    for (int i = 0; i < 3; ++i)
      executer(QStringLiteral("INSERT INTO ventes (idm, id_suc, etat, iu) VALUES ('M1', 'S1', 'no', ?)"),
               {QStringLiteral("N%1").arg(i)});
    executer(QStringLiteral("INSERT INTO ventes (idm, id_suc, etat, iu) VALUES ('M1', 'S1', 'rejete', 'Q')"));
    for (int i = 0; i < 2; ++i)
      executer(QStringLiteral("INSERT INTO journaliers (idm, id_suc, etat, iu) VALUES ('M1', 'S1', 'no', ?)"),
               {QStringLiteral("JN%1").arg(i)});
  }
  QCoro::Task<> t = page->executer(ActionPurge::Ventes, QStringLiteral("secret"));
  QDialog* refus = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (refus = nav.findChild<QDialog*>(QStringLiteral("purgeImpossible"))); }));
  EXPECT_EQ(refus->windowTitle(), QStringLiteral("Purge impossible pour le moment"));
  EXPECT_EQ(refus->findChild<QLabel*>(QStringLiteral("texteNonEnvoyes"))->text(),
            QStringLiteral(
                "5 ligne(s) n'ont pas encore été envoyées au serveur (3 dans ventes, 2 dans journaliers). "
                "Les purger maintenant les perdrait définitivement.\n\nOuvrez Synchronisation → « Tout "
                "envoyer maintenant », attendez « passe terminée », puis revenez."));
  refus->findChild<QPushButton*>(QStringLiteral("ok"))->click();
  attendre(std::move(t));
  EXPECT_EQ(purges("restaurerventes.php"), 0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M1'")), 5);

  // Clients go with the payment lines, whatever is left to send.
  EXPECT_EQ(lancer(ActionPurge::Clients), QStringLiteral("Données des clients supprimées avec succès!"));
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM clients WHERE idm = 'M1'")), 0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM journaliers WHERE idm = 'M1'")), 0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M1'")), 5);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM clients WHERE idm = 'M2'")), 1);
}

TEST_F(Restaurer, ReponsesDuServeur) {
  peupler();
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/restaurerclients.php"),
                                 {.statut = 500, .corps = "panne du serveur"});
  EXPECT_EQ(lancer(ActionPurge::Clients), QStringLiteral("Erreur lors de la suppression: panne du serveur"));
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM clients")), 2);
  serveurEssai().effacerComportements();

  // A key the server does not know: refused, and the key shows nowhere.
  CaptureJournal journal;
  PreferencesProtegees::ecrire(QStringLiteral("cle_purge"), QStringLiteral("X").repeated(20));
  EXPECT_EQ(lancer(ActionPurge::Tout),
            QStringLiteral("Erreur lors de la suppression des données: Accès refusé"));
  PreferencesProtegees::ecrire(QStringLiteral("cle_purge"), cle);
  EXPECT_EQ(lancer(ActionPurge::Tout), QStringLiteral("Données supprimées avec succès!"));
  const auto requete = serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/restaurer.php")).last();
  EXPECT_EQ(requete.champ(QStringLiteral("cle")), cle);
  EXPECT_EQ(requete.champ(QStringLiteral("idm")), QStringLiteral("M1"));
  for (const QString& l : journal.lignes()) EXPECT_FALSE(l.contains(cle)) << l.toStdString();
  EXPECT_FALSE(BarreMessage::dernier().contains(cle));
  // Kept encrypted at rest.
  QFile preferences(dossier() + QStringLiteral("/preferences.json"));
  ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
  EXPECT_FALSE(preferences.readAll().contains(cle.toUtf8()));

  serveurEssai().arreter();
  const QString m = lancer(ActionPurge::Clients);
  EXPECT_TRUE(m.startsWith(QStringLiteral("Erreur de connexion: "))) << m.toStdString();
  EXPECT_FALSE(page->occupe());
  EXPECT_TRUE(page->bouton(ActionPurge::Clients)->isVisible());
}

TEST_F(Restaurer, EffetsLocauxDeChaqueAction) {
  const QString reportsM1 =
      QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE idm = 'M1' AND operation = 'Report initial'");
  const struct {
    ActionPurge action;
    const char* endpoint;
    const char* message;
    QStringList videes;
    QStringList gardees;
  } cas[] = {
      {ActionPurge::Ventes,
       "restaurerventes.php",
       "Données des ventes supprimées avec succès!",
       {"ventes", "journaliers"},
       {"produits", "clients", "entre_sorties"}},
      {ActionPurge::Entrees,
       "restaurerentrees.php",
       "Données des entrées/sorties supprimées avec succès!",
       {},
       {"produits", "clients", "ventes", "journaliers"}},
      {ActionPurge::Clients,
       "restaurerclients.php",
       "Données des clients supprimées avec succès!",
       {"clients", "journaliers"},
       {"produits", "ventes", "entre_sorties"}},
      {ActionPurge::Tout,
       "restaurer.php",
       "Données supprimées avec succès!",
       {"produits", "clients", "ventes", "journaliers", "entre_sorties"},
       {}},
  };
  EnregistreurSons sons;
  for (const auto& c : cas) {
    {
      const proprietaires::PorteeEssai essai;
      for (const char* t : {"produits", "ventes", "journaliers", "clients", "entre_sorties"})
        executer(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    }
    peupler();
    EXPECT_EQ(lancer(c.action), QString::fromUtf8(c.message)) << c.endpoint;
    EXPECT_EQ(purges(c.endpoint), 1) << c.endpoint;
    for (const QString& t : c.videes)
      EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE idm = 'M1'")), 0)
          << c.endpoint << " " << t.toStdString();
    for (const QString& t : c.gardees)
      EXPECT_GT(compte(QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE idm = 'M1'")), 0)
          << c.endpoint << " " << t.toStdString();
    // The other firm keeps everything.
    EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M2'")), 1) << c.endpoint;
    if (c.action == ActionPurge::Entrees) {
      EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE idm = 'M1' AND operation <> "
                                      "'Report initial'")),
                0);
    }
    if (c.action == ActionPurge::Ventes || c.action == ActionPurge::Entrees) {
      // Re-anchored: each product keeps the quantity it showed, from a fresh journal.
      EXPECT_EQ(compte(QStringLiteral("SELECT qte FROM produits WHERE idm = 'M1' AND barcode = '111'")), 7);
      EXPECT_EQ(compte(QStringLiteral("SELECT qte FROM produits WHERE idm = 'M1' AND barcode = '222'")), 3);
      EXPECT_EQ(compte(reportsM1 + QStringLiteral(" AND barcode = '111' AND id_suc = 'S1'")), 1)
          << c.endpoint;
      EXPECT_EQ(compte(reportsM1 + QStringLiteral(" AND barcode = '222' AND id_suc = 'S2'")), 1)
          << c.endpoint;
    }
  }
  EXPECT_EQ(sons.sons().size(), 4);
  EXPECT_EQ(sons.sons().first(), sons::kIntro);
}

TEST_F(Restaurer, ProduitsPuisMouvementsEtRemiseAZero) {
  peupler();
  EXPECT_EQ(lancer(ActionPurge::Stock), QStringLiteral("Quantités des produits réinitialisées avec succès!"));
  EXPECT_EQ(purges("restaurerstock.php"), 1);
  EXPECT_EQ(purges("restaurerproduit.php"), 0);
  EXPECT_EQ(
      compte(QStringLiteral("SELECT COUNT(*) FROM produits WHERE idm = 'M1' AND (qte <> 0 OR tot_pa <> 0 OR "
                            "tot_pv <> 0)")),
      0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM produits WHERE idm = 'M2' AND qte <> 0")), 2);
  EXPECT_GT(
      compte(QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE idm = 'M1' AND operation = 'Report "
                            "initial'")),
      0);

  // The products' erasure goes on with the stock movements' on its own.
  attendre(page->executer(ActionPurge::Produits, QStringLiteral("secret")));
  ASSERT_TRUE(attendreQue([this] { return purges("restaurerentrees.php") == 1 && !page->occupe(); }));
  ASSERT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == QStringLiteral("Données des entrées/sorties supprimées avec succès!");
  }));
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM produits WHERE idm = 'M1'")), 0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE idm = 'M1'")), 0);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Données des entrées/sorties supprimées avec succès!"));
}

TEST_F(Restaurer, AppareilDUneSeuleEntreprise) {
  // Emptied whole where only the firm's rows live; a row of no firm stays.
  {
    const proprietaires::PorteeEssai essai;
    executer(
        QStringLiteral("INSERT INTO ventes (idm, id_suc, etat, iu) VALUES ('M1', 'S1', 'ok', 'A'), "
                       "('M1', 'S2', 'ok', 'B')"));
    executer(QStringLiteral("INSERT INTO clients (idm, id_suc) VALUES ('M1', 'S1'), ('', 'S1')"));
  }
  EXPECT_EQ(lancer(ActionPurge::Tout), QStringLiteral("Données supprimées avec succès!"));
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ventes")), 0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM clients")), 1);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM clients WHERE idm = ''")), 1);
}

// Tables whose triggers see each deleted row go in batches, run after run until none is left, on the
// worker's connection; the screen's own connection sees the result and writes on.
TEST_F(Restaurer, ToutParLotsHorsDuFilDeLInterface) {
  PurgeDonnees::setLotSuppression(2);
  {
    const proprietaires::PorteeEssai essai;
    for (int i = 0; i < 7; ++i)
      executer(QStringLiteral("INSERT INTO ventes (idm, id_suc, etat, iu) VALUES (?, 'S1', 'ok', ?)"),
               {i < 6 ? "M1" : "M2", QStringLiteral("L%1").arg(i)});
  }
  for (int i = 0; i < 5; ++i)
    executer(
        QStringLiteral("INSERT INTO produits (produit, barcode, idm, id_suc) VALUES ('P', ?, 'M1', 'S1')"),
        {QString::number(i)});
  EXPECT_EQ(lancer(ActionPurge::Tout), QStringLiteral("Données supprimées avec succès!"));
  PurgeDonnees::setLotSuppression(20000);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M1'")), 0);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M2'")), 1);
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM produits")), 0);
  executer(QStringLiteral(
      "INSERT INTO produits (produit, barcode, idm, id_suc) VALUES ('Neuf', 'N', 'M1', 'S1')"));
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM produits")), 1);
}

TEST_F(Restaurer, RecalageImpossibleMontreApresLeSucces) {
  peupler();
  executer(
      QStringLiteral("CREATE TRIGGER recalage_refuse BEFORE INSERT ON entre_sorties WHEN NEW.operation = "
                     "'Report initial' BEGIN SELECT RAISE(ABORT, 'journal verrouillé'); END"));
  horloge::setFacteurDelais(0.05);
  CaptureJournal journal;
  EXPECT_EQ(lancer(ActionPurge::Ventes), QStringLiteral("Données des ventes supprimées avec succès!"));
  EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M1'")), 0);
  EXPECT_TRUE(journal.contient(QStringLiteral("rebaseline apres purge: ")));
  attendreQue([] { return BarreMessage::dernier().startsWith(QStringLiteral("Recalage")); });
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Recalage du stock impossible : ")))
      << BarreMessage::dernier().toStdString();
  EXPECT_TRUE(BarreMessage::dernier().contains(QStringLiteral("journal verrouillé")));
}

void capturerPurge(QWidget* w, QDialog* d, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  epuiserEvenements();
  QPixmap image = w->window()->grab();
  if (d) {
    QPainter g(&image);
    g.fillRect(image.rect(), QColor(0, 0, 0, 80));
    g.drawPixmap(d->geometry().topLeft() - w->window()->mapToGlobal(QPoint(0, 0)), d->grab());
  }
  image.save(dossier + QStringLiteral("/restaurer_") + nom +
             (theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair")) +
             QStringLiteral(".png"));
}

TEST_F(Restaurer, Captures) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerPurge(page, nullptr, QStringLiteral("ecran"));
    QDialog* d = page->ouvrirConfirmation(ActionPurge::Ventes);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Suppression Définitive des Ventes"));
    capturerPurge(page, d, QStringLiteral("confirmation"));
    d->reject();
    epuiserEvenements();
  }
  theme::appliquer(false);
}

}  // namespace
