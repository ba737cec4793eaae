/*
 * Drives the branch page through its widgets and a few direct method calls, then checks the
 * outcome in four places: the local database, the preferences, the requests the test server
 * received and the last message shown. The fixture prepares database, preferences and window, and
 * each page test adds its own rows and settings before opening the page, because the opening
 * already reads and purges them. Most actions finish asynchronously, so the tests wait on a
 * condition before asserting. The final test needs none of this and checks the sector list alone.
 */
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "auth/contexte_connexion.h"
#include "auth/inscription.h"
#include "captures_succursales.h"
#include "core/avis_ecriture.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_succursales.h"
#include "serveur_essai/serveur_essai.h"
#include "succursales/succursal_page.h"
#include "succursales/succursal_page_service.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"

namespace {

// Serves both to script the test server's answers and to read back what it received, so it has to
// match the address the page posts to.
const QString kSuc = QStringLiteral("/meruva/mob/api_succursal.php");

// Signs in an Admin of firm 5, the combination the page accepts. A test that needs another role,
// current branch or sector overwrites the preference before calling ouvrir().
class PageSuccursales : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"role=Admin", "idm=5", "id=42"});
    // The copy runs on a worker: its connection tells the push through AvisEcriture.
    QObject::connect(&AvisEcriture::instance(), &AvisEcriture::ecriture,
                     [this](const QString& t) { notices << t; });
  }
  // Writes straight to the local table, without the server. The id is a QVariant so that a test
  // can store a null or an empty id, and the firm is fixed to 5 to agree with the idm preference.
  void local(const QVariant& id, const QString& nom, const QString& secteur) {
    DatabaseService::instance().insert(
        "succursal", {{"id_suc", id}, {"nom_succursal", nom}, {"secteur", secteur}, {"idm", "5"}});
  }
  // Returns once the opening has ended, so the purge and the first load are already visible to the
  // caller. The window is shown first because isVisible() on a child is false while its window is
  // hidden.
  SuccursalPage* ouvrir() {
    nav.resize(760, 600);
    nav.show();
    auto* p = new SuccursalPage;
    bool ouvert = false;
    QObject::connect(p, &SuccursalPage::ouvertureTerminee, [&ouvert] { ouvert = true; });
    nav.push(p);
    EXPECT_TRUE(attendreQue([&] { return ouvert; }));
    return p;
  }
  // Reads the filtered list in display order, so one comparison covers the search, the sorting and
  // the ids. A row with id 4 named Annexe gives "4|Annexe".
  QStringList noms(SuccursalPage* p) {
    QStringList l;
    for (const Row& r : p->filtres())
      l << r.value("id_suc").toString() + "|" + r.value("nom_succursal").toString();
    return l;
  }
  // Dialogs are found by object name under the navigator, and the lookup is repeated while waiting
  // because the dialog may not exist yet. It yields null when none appeared, hence the ASSERT_NE
  // in the callers before they use it.
  QDialog* dialogue(const QString& nom) {
    QDialog* d = nullptr;
    attendreQue([&] { return (d = nav.findChild<QDialog*>(nom)) && d->isVisible(); });
    return d;
  }
  // Sorted by id so that rows come back in insertion order, which the copy test relies on when it
  // indexes the result.
  Rows produits(const QString& idSuc) {
    return DatabaseService::instance().rawQuery("SELECT * FROM produits WHERE id_suc = ? ORDER BY id",
                                                {idSuc});
  }
  Navigateur nav;
  QStringList notices;
};

// A new firm finds its main branch under the id the server gave it, after sign-up and again after
// a sign-in: the screen's purge of invalid rows has nothing to remove.
TEST_F(PageSuccursales, LaSuccursalePrincipaleDeLInscriptionEstListee) {
  const inscription::Resultat r = attendre(inscription::envoyer({.nom = "Awa",
                                                                 .entreprise = "Kivu Boutique",
                                                                 .adresse = "Goma",
                                                                 .email = "awa@kivu.cd",
                                                                 .motDePasse = "secret123",
                                                                 .devise = "FC",
                                                                 .secteur = "PHARMACIE",
                                                                 .telephone = "243812345678",
                                                                 .telephoneValide = true,
                                                                 .deviceId = {},
                                                                 .deviceName = {}}));
  ASSERT_EQ(r.issue, inscription::Issue::Acceptee) << r.message.toStdString();
  // Stores the account locally from the server's answer; the idsuc and idm preferences read below
  // come from this step.
  attendre(inscription::enregistrerCompte(r.reponse, false));
  auto& prefs = PreferencesStore::instance();
  const QString idSuc = prefs.texte("idsuc");
  ASSERT_FALSE(idSuc.isEmpty());
  ASSERT_NE(idSuc, "0");
  const Rows lignes = DatabaseService::instance().rawQuery("SELECT * FROM succursal");
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes.first().value("idm").toString(), prefs.texte("idm"));
  EXPECT_EQ(lignes.first().value("secteur").toString(), "PHARMACIE");

  // Signing in again (same answer) keeps one row; a name changed on the account follows.
  QVariantMap reponse = contexte::depuisJson(r.reponse);
  // Only the name differs from the sign-up answer. The branch id stays the same, so the second
  // save has to update the existing row instead of adding one.
  reponse.insert("nomsuccursale", "Goma Centre");
  attendre(contexte::enregistrerUtilisateurLocal(reponse));
  auto* p = ouvrir();
  EXPECT_FALSE(p->refuse());
  EXPECT_EQ(noms(p), QStringList{idSuc + "|Goma Centre"});

  // An answer without a usable branch id writes nothing the purge would have to remove.
  for (const QVariant& id : {QVariant(""), QVariant("0"), QVariant::fromValue(nullptr)}) {
    // Works on a copy so that each pass starts from the full valid answer. The firm becomes 77,
    // which sets a wrongly written row apart from the existing one: the count would go from 1 to
    // 2.
    QVariantMap sans = reponse;
    sans.insert("idsuc", id);
    sans.insert("idm", "77");
    DatabaseService::instance().transaction(
        [&](Executor& e) { contexte::enregistrerSuccursaleLocale(e, sans); });
  }
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT * FROM succursal").size(), 1);
}

TEST_F(PageSuccursales, UnRoleAutreQuAdminEstRefuse) {
  // Replaces the Admin role from SetUp, and must come before the page is opened. The row with id 0
  // is bait: the purge would delete it, so its survival shows that the refusal comes first.
  PreferencesStore::instance().setString("role", "User");
  local("0", "Invalide", "");
  auto* p = ouvrir();
  EXPECT_TRUE(p->refuse());
  EXPECT_TRUE(p->findChild<QLabel*>("videSuccursales")->text().contains("administrateur"));
  EXPECT_FALSE(p->findChild<QPushButton*>("ajouterSuccursale")->isVisible());
  // Nothing touched: not even the purge.
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT * FROM succursal").size(), 1);
}

TEST_F(PageSuccursales, LOuverturePurgeLesLignesInvalidesEtLaRechercheLitLeSecteur) {
  // Makes 3 the current branch, which decides which card goes without a switch button. The four
  // rows that follow cover the invalid forms of an id: null, empty, "0" and the word "null".
  PreferencesStore::instance().setString("idsuc", "3");
  for (const QVariant& id : {QVariant(), QVariant(""), QVariant("0"), QVariant("null")})
    local(id, "Invalide", "");
  local("3", "Centre", "PHARMACIE");
  local("4", "Annexe", "HOPITAL");
  local("6", "boutique", "PME");
  // Has to exist before the page opens, since the purge writes its log line during the opening.
  CaptureJournal journal;
  auto* p = ouvrir();
  EXPECT_TRUE(journal.contient("Succursales invalides supprimées"));
  // Upper case sorts before lower case.
  EXPECT_EQ(noms(p), (QStringList{"4|Annexe", "3|Centre", "6|boutique"}));
  EXPECT_EQ(p->findChild<QLabel*>("compteSuccursales")->text(), "3 enregistrée·s");
  // The current branch's card has no switch button.
  EXPECT_EQ(p->findChild<QWidget*>("carte_3")->findChild<QToolButton*>("basculerSuccursale"), nullptr);
  EXPECT_NE(p->findChild<QWidget*>("carte_4")->findChild<QToolButton*>("basculerSuccursale"), nullptr);
  capturerSuccursales("page_liste", &nav);

  p->_toggleSearch();
  // No name contains "hop"; Annexe is found through its sector HOPITAL, which also shows that case
  // is ignored.
  p->findChild<QLineEdit*>("rechercheSuccursales")->setText("hop");
  EXPECT_EQ(noms(p), QStringList{"4|Annexe"});
  p->findChild<QLineEdit*>("rechercheSuccursales")->setText("zzz");
  EXPECT_EQ(p->findChild<QLabel*>("videSuccursales")->text(), "Aucun résultat");
  capturerSuccursales("page_recherche", &nav);
  // Closing the search drops the filter as well, so the three branches return although "zzz" was
  // still typed.
  p->_toggleSearch();
  EXPECT_EQ(noms(p).size(), 3);

  // The switch moves the button to the former current branch's card.
  p->findChild<QWidget*>("carte_4")->findChild<QToolButton*>("basculerSuccursale")->click();
  QDialog* d = dialogue("dialogueBasculerSuccursale");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLabel*>("question")->text(),
            "Voulez-vous basculer vers \"Annexe\" ?\nSecteur : HOPITAL");
  capturerSuccursales("page_basculer", d);
  d->findChild<QPushButton*>("valider")->click();
  // The switch completes after the click returns, so the preference is awaited. The sector
  // preference has to follow the branch: HOPITAL is the one stored with Annexe.
  ASSERT_TRUE(attendreQue([] { return PreferencesStore::instance().texte("idsuc") == "4"; }));
  EXPECT_EQ(PreferencesStore::instance().texte("idsuc"), "4");
  EXPECT_EQ(PreferencesStore::instance().texte("secteur"), "HOPITAL");
  EXPECT_EQ(Avis::dernier(), "Succursale changée");
  EXPECT_NE(p->findChild<QWidget*>("carte_3")->findChild<QToolButton*>("basculerSuccursale"), nullptr);
  EXPECT_EQ(p->findChild<QWidget*>("carte_4")->findChild<QToolButton*>("basculerSuccursale"), nullptr);
}

TEST_F(PageSuccursales, AjoutChampRequisPuisAjoutLocalParLImport) {
  auto* p = ouvrir();
  p->findChild<QPushButton*>("ajouterSuccursale")->click();
  QDialog* d = dialogue("dialogueAjoutSuccursale");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QComboBox*>("secteur")->currentText(), "VENTE EN GROS ET DETAIL");
  EXPECT_EQ(d->findChild<QComboBox*>("secteur")->count(), 38);
  // Submitting with an empty name stops at the field error. The empty request list also shows that
  // opening the page sent nothing to this address.
  d->findChild<QPushButton*>("valider")->click();
  auto* nom = d->findChild<QLineEdit*>("nom");
  ASSERT_NE(erreurChamp::etiquette(nom), nullptr);
  EXPECT_EQ(erreurChamp::etiquette(nom)->text(), "Champ requis");
  EXPECT_TRUE(serveurEssai().requetesRecues(kSuc).isEmpty());
  capturerSuccursales("page_ajout", d);

  CaptureJournal journal;
  nom->setText("Kinshasa Gare");
  d->findChild<QComboBox*>("secteur")->setCurrentText("HOTEL");
  d->findChild<QPushButton*>("valider")->click();
  // Checked right after the click, before any waiting: the form locks at once, so the name cannot
  // change and the dialog cannot be cancelled while the request is pending.
  EXPECT_TRUE(nom->isReadOnly());
  EXPECT_FALSE(d->findChild<QPushButton*>("annuler")->isEnabled());
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Succursale ajoutée avec succès"; }));
  // The server assigns the id, so it is read from there and then expected in the page's list. That
  // match shows the local row came from the import that follows the add. The server calls the
  // field idsuc, the local table id_suc.
  const Rows serveur = succursalesEssai::lire(serveurEssai(), "5");
  ASSERT_EQ(serveur.size(), 1);
  const QString id = serveur.first().value("idsuc").toString();
  EXPECT_EQ(noms(p), QStringList{id + "|Kinshasa Gare"});
  EXPECT_EQ(p->liste().first().value("secteur").toString(), "HOTEL");
  EXPECT_TRUE(journal.contient("Réponse add: "));
  EXPECT_TRUE(journal.contient("Réponse serveur get: "));
  EXPECT_FALSE(p->occupe());
  // The dialog may outlive the success message for a moment, so its disappearance is awaited.
  EXPECT_TRUE(attendreQue([&] { return !nav.findChild<QDialog*>("dialogueAjoutSuccursale"); }));
}

TEST_F(PageSuccursales, LesEchecsDuServeurDonnentLeursMessages) {
  auto* p = ouvrir();
  // One forced answer and the message each of the three operations shows for it. An empty import
  // text means that the import stays silent.
  struct Cas {
    ComportementEssai comportement;
    QString ajout;
    QString modification;
    QString import;
  };
  // The first case pairs status 500 with a body that claims success, so the HTTP status must win
  // over the body. The others answer 200 with unreadable JSON, an error without a message and an
  // error whose message is shown as received.
  const QList<Cas> cas = {
      {{.statut = 500, .corps = R"({"status":"success"})"},
       "Erreur serveur (500)",
       "Erreur serveur (500)",
       ""},
      {{.statut = 200, .corps = "<html>oops"},
       "Erreur de connexion au serveur. Vérifier votre connexion internet.",
       "Erreur de connexion au serveur",
       "Erreur de connexion"},
      {{.statut = 200, .corps = R"({"status":"error"})"},
       "Erreur inconnue",
       "Erreur mise à jour",
       "Aucune donnée"},
      {{.statut = 200, .corps = R"({"status":"error","message":"Quota atteint"})"},
       "Quota atteint",
       "Quota atteint",
       "Quota atteint"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.comportement.corps.toStdString());
    serveurEssai().setComportement(kSuc, c.comportement);
    Avis::toast("-");
    EXPECT_FALSE(attendre(p->_addSuccursal("X", "PME")));
    EXPECT_EQ(Avis::dernier(), c.ajout);
    EXPECT_FALSE(attendre(p->_updateSuccursal("1", "X", "PME")));
    EXPECT_EQ(Avis::dernier(), c.modification);
    // The dash is a marker: if the import shows nothing, it is still the last message. Without it,
    // the text left by the update would be read instead.
    Avis::toast("-");
    attendre(p->synchroniserCategories());
    EXPECT_EQ(Avis::dernier(), c.import.isEmpty() ? "-" : c.import);
    EXPECT_FALSE(p->occupe());
  }
  // The stand-in refuses a name of spaces, which is sent as typed.
  serveurEssai().effacerComportements();
  EXPECT_FALSE(attendre(p->_addSuccursal("  ", "PME")));
  // Being the last request, the add was not followed by a reload of the list after its refusal.
  EXPECT_EQ(serveurEssai().requetesRecues(kSuc).last().valeur("nom_succursal"), "  ");
  EXPECT_EQ(Avis::dernier(), "Le nom de la succursale est requis.");
}

TEST_F(PageSuccursales, ModifierLaSuccursaleCouranteReecritSesPreferences) {
  // Two firms own a branch on the server. The local row and the preference carry a sector that the
  // server does not have, so the dialog's value can only come from the local side.
  const qint64 id = succursalesEssai::ajouter(serveurEssai(), "5", "Centre", "PME");
  const qint64 autreFirme = succursalesEssai::ajouter(serveurEssai(), "8", "Ailleurs", "PME");
  local(QString::number(id), "Centre", "SECTEUR ANCIEN");
  auto& prefs = PreferencesStore::instance();
  prefs.setString("idsuc", QString::number(id));
  prefs.setString("secteur", "SECTEUR ANCIEN");
  auto* p = ouvrir();
  p->findChild<QWidget*>("carte_" + QString::number(id))
      ->findChild<QToolButton*>("modifierSuccursale")
      ->click();
  QDialog* d = dialogue("dialogueModifierSuccursale");
  ASSERT_NE(d, nullptr);
  // A sector outside the list is kept as it is until another is chosen.
  EXPECT_EQ(d->findChild<QComboBox*>("secteur")->currentText(), "SECTEUR ANCIEN");
  EXPECT_EQ(d->findChild<QLabel*>("titreDialogue")->text(),
            "Modifier la succursale \n" + QString::number(id));
  capturerSuccursales("page_modifier", d);
  d->findChild<QLineEdit*>("nom")->setText("Centre-ville");
  d->findChild<QComboBox*>("secteur")->setCurrentText("HOPITAL");
  CaptureJournal journal;
  d->findChild<QPushButton*>("valider")->click();
  // Waits for the page to be idle as well as for the message, so that the list and preferences are
  // read after all the work has ended.
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Succursale modifiée" && !p->occupe(); }));
  EXPECT_TRUE(journal.contient("Réponse update: "));
  EXPECT_EQ(prefs.texte("nomsuccursale"), "Centre-ville");
  EXPECT_EQ(prefs.texte("secteur"), "HOPITAL");
  EXPECT_EQ(noms(p), QStringList{QString::number(id) + "|Centre-ville"});
  EXPECT_EQ(serveurEssai().requetesRecues(kSuc).last().valeur("idm"), "5");

  // Another firm's branch id changes nothing there.
  EXPECT_FALSE(attendre(p->_updateSuccursal(QString::number(autreFirme), "Pris", "PME")));
  EXPECT_EQ(succursalesEssai::lire(serveurEssai(), "8").first().value("nomsuccursale").toString(),
            "Ailleurs");
}

TEST_F(PageSuccursales, LaCopieDesProduitsEntreDeuxSuccursales) {
  local("1", "Source", "PME");
  local("2", "Cible", "PME");
  auto& db = DatabaseService::instance();
  // Quantity and totals are non-zero and etat is "ok", so the values expected on the copies prove
  // a reset. The iu joins barcode and branch: A3 in branch 2 gives "IUA32".
  const auto produit = [&](const QVariant& barcode, const QString& suc, int status) {
    db.insert("produits", {{"produit", "P" + barcode.toString()},
                           {"barcode", barcode},
                           {"pa", 2},
                           {"pv", 3},
                           {"qte", 5},
                           {"tot_pa", 10},
                           {"tot_pv", 15},
                           {"idm", "5"},
                           {"id_suc", suc},
                           {"iu", "IU" + barcode.toString() + suc},
                           {"etat", "ok"},
                           {"status", status}});
  };
  produit("A1", "1", 0);
  produit("A2", "1", 1);  // deleted: stays deleted
  produit("A3", "1", 0);
  produit(QVariant(), "1", 0);
  produit("", "1", 0);
  produit("A3", "2", 0);  // already in the target
  auto* p = ouvrir();

  attendre(p->_copyProductsBetweenSuccursals("1", "1"));
  EXPECT_EQ(Avis::dernier(), "Les succursales doivent être différentes");
  attendre(p->_copyProductsBetweenSuccursals("9", "2"));
  EXPECT_EQ(Avis::dernier(), "Aucun produit trouvé dans la source");
  EXPECT_TRUE(notices.isEmpty());

  // Matched on the barcode: an empty one matches only an empty one, a missing one never matches.
  attendre(p->_copyProductsBetweenSuccursals("1", "2"));
  EXPECT_EQ(Avis::dernier(), "Copie terminée: 4 copiés, 1 ignorés");
  // One notice for the whole copy, not one per row: four products were written and the count is 1.
  EXPECT_TRUE(attendreQue([&] { return notices.count("produits") == 1; })) << notices.join(',').toStdString();
  const Rows cible = produits("2");
  ASSERT_EQ(cible.size(), 5);
  QSet<QString> ius;
  // Skips the first row, the A3 that was in the target beforehand and keeps its quantity of 5.
  for (const Row& r : cible.mid(1)) {
    SCOPED_TRACE(r.value("barcode").toString().toStdString());
    EXPECT_EQ(r.value("qte").toDouble(), 0);
    EXPECT_EQ(r.value("tot_pa").toDouble(), 0);
    EXPECT_EQ(r.value("tot_pv").toDouble(), 0);
    EXPECT_EQ(r.value("pv").toDouble(), 3);
    EXPECT_EQ(r.value("etat").toString(), "no");
    EXPECT_TRUE(r.value("iu").toString().startsWith("ZEV42"));
    ius << r.value("iu").toString();
  }
  EXPECT_EQ(ius.size(), 4);
  EXPECT_EQ(cible[1].value("barcode").toString(), "A1");
  EXPECT_EQ(cible[2].value("barcode").toString(), "A2");
  EXPECT_EQ(cible[2].value("status").toInt(), 1);
  EXPECT_TRUE(cible[3].value("barcode").isNull());
  EXPECT_EQ(cible[4].value("barcode").toString(), "");
  EXPECT_EQ(produits("1").size(), 5);  // the source is untouched

  // On the second run A1, A2, A3 and the empty barcode all find a match, giving 4 ignored. The
  // product without a barcode is copied again, so the target grows from 5 to 6.
  attendre(p->_copyProductsBetweenSuccursals("1", "2"));
  EXPECT_EQ(Avis::dernier(), "Copie terminée: 1 copiés, 4 ignorés");
  EXPECT_EQ(produits("2").size(), 6);
  EXPECT_TRUE(attendreQue([&] { return notices.count("produits") == 2; })) << notices.join(',').toStdString();

  // Through the dialog, which offers every branch of the list.
  p->findChild<QToolButton*>("menuSuccursales")->menu()->findChild<QAction*>("menuCopier")->trigger();
  // (A tax collection firm, which keeps no products, is not offered the copy.)
  {
    // The sector is set before the second page is built, as its menu is inspected straight after
    // construction, and is restored afterwards for the rest of the test.
    const QString secteur = PreferencesStore::instance().texte("secteur");
    PreferencesStore::instance().setString("secteur", "COLLECTE DES TAXES / PAIEMENTS");
    auto taxes = std::make_unique<SuccursalPage>();
    bool ouvert = false;
    QObject::connect(taxes.get(), &SuccursalPage::ouvertureTerminee, [&ouvert] { ouvert = true; });
    EXPECT_FALSE(
        taxes->findChild<QToolButton*>("menuSuccursales")->menu()->findChild<QAction*>("menuCopier"));
    // The opening runs even though this page is never pushed; waiting for it keeps the page from
    // being destroyed halfway through.
    EXPECT_TRUE(attendreQue([&] { return ouvert; }));
    PreferencesStore::instance().setString("secteur", secteur);
  }
  QDialog* d = dialogue("dialogueCopierProduits");
  ASSERT_NE(d, nullptr);
  auto* valider = d->findChild<QPushButton*>("valider");
  EXPECT_FALSE(valider->isEnabled());
  // The button needs both choices. Index 0 in both boxes selects the same branch twice, which the
  // form accepts and the copy itself then refuses.
  d->findChild<QComboBox*>("source")->setCurrentIndex(0);
  EXPECT_FALSE(valider->isEnabled());
  d->findChild<QComboBox*>("cible")->setCurrentIndex(0);
  EXPECT_TRUE(valider->isEnabled());
  capturerSuccursales("page_copier", d);
  valider->click();
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Les succursales doivent être différentes"; }));
}

}  // namespace

TEST(SuccursalPageSecteurs, LOrdreDuFormulaireDeSuccursale) {
  const QStringList l = succursalPage::secteurs();
  // The add dialog's box is expected to hold 38 entries too, so a sector added to the list changes
  // both tests. The set of the same size rules out duplicates.
  ASSERT_EQ(l.size(), 38);
  EXPECT_EQ(QSet<QString>(l.begin(), l.end()).size(), 38);
  EXPECT_EQ(l.first(), "VENTE EN GROS ET DETAIL");
  // The slice below covers zero-based positions 24 to 33, leaving four entries after it, the last
  // being PARKING.
  EXPECT_EQ(l.last(), "PARKING");
  // Where it parts from the sign-up form: the savings sector before the NGOs, the service station last of
  // the transport group.
  EXPECT_EQ(l.mid(24, 10),
            (QStringList{"BOULANGERIE / PATISSERIE", "EPARGNE ET CREDIT", "ONG", "TRANSPORT ET LOGISTIQUE",
                         "COLLECTE DES TAXES / PAIEMENTS", "AGENCE DE FRET", "CHANGE ET MOBILE MONEY",
                         "LOCATION BUS AUX ENTREPRISES", "STATION SERVICE", "SERVICE ABONNEMENT"}));
}
