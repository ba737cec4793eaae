#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "profil/en_tete_profil.h"
#include "profil/identite_profil.h"
#include "profil/profil_local_service.h"
#include "profil/profile_screen.h"
#include "profil/section_profil.h"
#include "profil_fixture.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/avis.h"
#include "ui/champ_telephone_whatsapp.h"
#include "ui/erreur_champ.h"

namespace {

// Profile saves go to this path, so an empty list of its requests means that a save was refused
// before leaving.
const QString kSignup = QStringLiteral("/meruva/mob/signup10.php");

// Adds keyboard input, a save that can be waited for, and readers for the two local stores, the
// preferences and the login table.
class EcranProfil : public TestProfil {
 protected:
  // Fields are named champ_ followed by their key. The result is null when no such line edit
  // exists, as for the rows of a folded section.
  QLineEdit* champ(const QString& cle) {
    return ecran->findChild<QLineEdit*>(QStringLiteral("champ_") + cle);
  }
  // Sends key events instead of calling setText, which does not emit textEdited, so the screen
  // reacts as it does to a user. The old text is selected and replaced; an empty text needs
  // Backspace, because typing nothing would leave the old value in place.
  void saisir(const QString& cle, const QString& texte) {
    QLineEdit* e = champ(cle);
    e->selectAll();
    if (texte.isEmpty())
      QTest::keyClick(e, Qt::Key_Backspace);
    else
      QTest::keyClicks(e, texte);
  }
  // Presses "Modifier" and waits for the save to end.
  void modifier() {
    // Watching starts before the click. The signal also comes after a refused form, so callers can
    // wait here and then check that nothing was sent.
    QSignalSpy fin(ecran, &ProfileScreen::sauvegardeTerminee);
    cliquer(ecran, QStringLiteral("boutonModifier"));
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 40000));
  }
  QString pref(const char* cle) { return PreferencesStore::instance().texte(QLatin1String(cle)); }
  // The column name is joined into the SQL because a placeholder cannot stand for an identifier;
  // the tests pass literals. A login row for kEmail must exist, as first() needs one.
  QString colonneLogin(const char* colonne) {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT ") + QLatin1String(colonne) +
                      QStringLiteral(" FROM login WHERE email = ?"),
                  {QString::fromLatin1(kEmail)})
        .first()
        .value(QLatin1String(colonne))
        .toString();
  }
  void serveurInjoignable() { qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9"); }
  void serveurJoignable() { qputenv("MERUVA_SERVEUR", _serveurEssai->adresse().toUtf8()); }
};

// "Gestion des utilisateurs", reached from the menu, has its way back: the arrow, and Escape or
// Alt+Left from wherever the focus is once the menu has closed.
TEST_F(EcranProfil, GestionDesUtilisateursARevientAuProfil) {
  connecter(QStringLiteral("Admin"));
  // A small page with one focusable field stands in for the real one, so that the focus has
  // somewhere to land.
  Pages::enregistrer(QStringLiteral("GestionUtilisateursScreen"), [](const QVariantMap&) {
    auto* w = new QWidget;
    auto* recherche = new QLineEdit(w);
    recherche->setObjectName(QStringLiteral("rechercheUtilisateurs"));
    return w;
  });
  struct Cas {
    const char* nom;
    std::function<void(QWidget*)> revenir;
  };
  const Cas cas[] = {
      {"Échap", [](QWidget* f) { QTest::keyClick(f, Qt::Key_Escape); }},
      {"Alt+Gauche", [](QWidget* f) { QTest::keyClick(f, Qt::Key_Left, Qt::AltModifier); }},
  };
  // Each key gets a newly opened screen, so the navigation starts from depth 1 both times.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ouvrir();
    nav->activateWindow();
    // Key focus belongs to the active window, so the test waits for activation before giving the
    // focus to the button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav.get()));
    auto* bouton = ecran->findChild<QToolButton*>(QStringLiteral("menuProfil"));
    ASSERT_NE(bouton, nullptr);
    bouton->setFocus();
    QMenu* menu = bouton->menu();
    menu->popup(bouton->mapToGlobal(QPoint(0, bouton->height())));
    ASSERT_TRUE(attendreQue([&] { return menu->isVisible(); }));
    // The action fires while the menu is still shown, and the menu is hidden afterwards. Giving
    // the focus back at that moment could put it on the button of the screen now covered.
    ecran->findChild<QAction*>(QStringLiteral("menuGestionUtilisateurs"))->trigger();
    menu->hide();
    ASSERT_TRUE(attendreQue([&] { return nav->profondeur() == 2; }));
    epuiserEvenements();
    // Where the keys go once the window has them back.
    QWidget* focus = nav->window()->focusWidget();
    ASSERT_NE(focus, nullptr);
    // Keys typed now must reach the new page; with the focus left in the profile below, Escape
    // would miss it.
    EXPECT_TRUE(nav->courant()->isAncestorOf(focus) || focus == nav->courant())
        << focus->objectName().toStdString();
    c.revenir(focus);
    // Depth 1 with the same ecran on top shows that the page was left and the profile was not
    // rebuilt.
    EXPECT_TRUE(attendreQue([&] { return nav->profondeur() == 1 && nav->courant() == ecran; }));
  }
  Pages::retirer(QStringLiteral("GestionUtilisateursScreen"));
}

// Opens the screen for an administrator and then for another role. Most assertions compare with
// admin, so one list of expectations serves both.
TEST_F(EcranProfil, LeRoleAdminOuvreSesSectionsEtLesAutresNon) {
  for (const char* role : {"Admin", "User"}) {
    SCOPED_TRACE(role);
    // The preferences, the local login table and the server's users are emptied, so the second
    // role does not inherit the account of the first.
    PreferencesStore::instance().clear();
    DatabaseService::instance().execute(QStringLiteral("DELETE FROM login"));
    serveurEssai().avecBase(
        [](ConnexionSqlite& b) { b.execute(QStringLiteral("DELETE FROM utilisateurs")); });
    connecter(QString::fromLatin1(role));
    ouvrir();
    const bool admin = QLatin1String(role) == QLatin1String("Admin");
    EXPECT_EQ(ecran->findChild<QAction*>(QStringLiteral("menuGestionUtilisateurs"))->isVisible(), admin);
    EXPECT_EQ(ecran->findChild<QPushButton*>(QStringLiteral("boutonReinitialiser"))->isVisible(), admin);
    // For the other role these sections are absent, not merely hidden or folded.
    for (const char* s : {"Entreprise et sécurité", "Facture et reçu", "Reçus et comptabilité"})
      EXPECT_EQ(ecran->section(QString::fromUtf8(s)) != nullptr, admin) << s;
    SectionProfil* journee = ecran->section(QStringLiteral("Journée d'exploitation"));
    ASSERT_NE(journee, nullptr);
    EXPECT_EQ(ecran->findChild<QLabel*>(QStringLiteral("puceRole"))->text(),
              QStringLiteral("🛡 ") + QLatin1String(role));
    // The thousands separator is a narrow no-break space and the one before FC an ordinary
    // no-break space; a plain space would look the same and fail.
    EXPECT_EQ(ecran->findChild<QLabel*>(QStringLiteral("puceDevise"))->text(),
              QStringLiteral("💵 USD  ·  1 USD = 2\u202F800\u00a0FC"));

    // Only the name, the civility, the password and the font sizes are open to another role.
    for (const char* cle : {"taux", "entreprise", "nomsuccursale", "info"})
      EXPECT_EQ(champ(QString::fromLatin1(cle))->isReadOnly(), !admin) << cle;
    EXPECT_FALSE(champ(QStringLiteral("nom"))->isReadOnly());
    EXPECT_FALSE(champ(QStringLiteral("password"))->isReadOnly());
    EXPECT_EQ(ecran->findChild<ChampTelephoneWhatsapp*>(QStringLiteral("champ_telephone"))->isEnabled(),
              admin);
    // These stay read-only for the administrator as well.
    for (const char* cle : {"email", "role", "secteur", "modifier_vente"})
      EXPECT_TRUE(champ(QString::fromLatin1(cle))->isReadOnly()) << cle;

    // The sections are unfolded for the captures, and the second capture uses a taller window to
    // fit more of the page.
    if (admin) {
      journee->basculer();
      ecran->section(QStringLiteral("Cet appareil"))->basculer();
      ecran->section(QStringLiteral("Autorisations"))->basculer();
      capturer(QStringLiteral("admin"));
      nav->resize(1000, 2600);
      capturer(QStringLiteral("admin_long"));
    } else {
      capturer(QStringLiteral("user"));
    }
  }
}

TEST_F(EcranProfil, UneSectionOuverteLeResteALaReouverture) {
  connecter();
  ouvrir();
  SectionProfil* s = ecran->section(QStringLiteral("Salle de sport"));
  // A section that does not apply to this account is not created, and section() gives null for it.
  EXPECT_EQ(s, nullptr);
  s = ecran->section(QStringLiteral("Entreprise et sécurité"));
  EXPECT_FALSE(s->estOuverte());
  EXPECT_EQ(s->corps(), nullptr);  // a closed section builds no rows
  s->basculer();
  // The key comes from the title in lower case, with spaces and accented letters turned into
  // underscores: "Entreprise et sécurité" gives entreprise_et_s_curit_. Renaming a section
  // therefore loses its stored state.
  EXPECT_EQ(PreferencesStore::instance().getBool(QStringLiteral("profil_section_entreprise_et_s_curit_")),
            true);
  ouvrir();
  // The second opening restores the state from the preference, while a section that was not
  // touched stays folded.
  EXPECT_TRUE(ecran->section(QStringLiteral("Entreprise et sécurité"))->estOuverte());
  EXPECT_FALSE(ecran->section(QStringLiteral("Produits"))->estOuverte());
  EXPECT_EQ(pref("quantite_vente"), QStringLiteral("one"));
}

TEST_F(EcranProfil, CarteDesZonesPourLeServiceAbonnementSeulement) {
  connecter();
  // Outer spaces and lower case in the sector must not prevent the match. The leading space also
  // tells the two cases apart in the assertion below.
  for (const char* secteur : {" service abonnement ", "SUPERMARCHE"}) {
    PreferencesStore::instance().setString(QStringLiteral("secteur"), QString::fromLatin1(secteur));
    PreferencesStore::instance().setString(QStringLiteral("gerer_par_zone"), QStringLiteral("oui"));
    ouvrir();
    auto* carte = ecran->findChild<QWidget*>(QStringLiteral("carteZoneAbonnes"));
    EXPECT_EQ(carte != nullptr, QLatin1String(secteur).startsWith(QLatin1Char(' '))) << secteur;
    if (!carte) continue;
    auto* zone = carte->findChild<QCheckBox*>(QStringLiteral("interrupteurGererParZone"));
    EXPECT_TRUE(zone->isChecked());
    zone->click();
    // The switch writes its preference at once, without a press on the save button.
    EXPECT_EQ(pref("gerer_par_zone"), QStringLiteral("non"));
    EXPECT_FALSE(zone->isChecked());
  }
}

TEST_F(EcranProfil, UneCleAbsenteLaisseLeChampVideSansJamaisNull) {
  connecter();
  PreferencesStore::instance().remove(QStringLiteral("info"));
  PreferencesStore::instance().remove(QStringLiteral("entreprise"));
  // The word null stored as text is treated like an absent key and must not be shown.
  PreferencesStore::instance().setString(QStringLiteral("nomsuccursale"), QStringLiteral("null"));
  ouvrir();
  EXPECT_EQ(champ(QStringLiteral("info"))->text(), QString());
  EXPECT_EQ(champ(QStringLiteral("nomsuccursale"))->text(), QString());
  // The header has a fallback name for display. It does not count as a value, since the save below
  // is still refused.
  EXPECT_EQ(ecran->findChild<QLabel*>(QStringLiteral("nomEntreprise"))->text(),
            QStringLiteral("Mon entreprise"));
  // The stored password never enters a field.
  EXPECT_EQ(champ(QStringLiteral("password"))->text(), QString());
  modifier();
  EXPECT_TRUE(serveurEssai().requetesRecues(kSignup).isEmpty());  // "Entreprise" is required
}

TEST_F(EcranProfil, EnregistrementAccepteEcritPartoutEtChangeLeMotDePasse) {
  connecter();
  ouvrir();
  saisir(QStringLiteral("nom"), QStringLiteral("Kabila Mukendi"));
  // A space between thousands and a decimal comma are accepted; the stored and sent form is
  // 2850.5.
  saisir(QStringLiteral("taux"), QStringLiteral("2 850,5"));
  saisir(QStringLiteral("password"), QStringLiteral("nouveau7"));
  ecran->findChild<QLineEdit*>(QStringLiteral("champ_civilite"))->setFocus();
  // Civility is picked from a list, so Space on the field opens a dialog instead of typing.
  QTest::keyClick(champ(QStringLiteral("civilite")), Qt::Key_Space);
  QDialog* d = dialogue(QStringLiteral("dialogueCivilite"));
  ASSERT_NE(d, nullptr);
  capturer(QStringLiteral("civilite"), d);
  cliquer(d, QStringLiteral("dialogueCivilite_Mme"));
  modifier();

  const auto recues = serveurEssai().requetesRecues(kSignup);
  ASSERT_FALSE(recues.isEmpty());
  // Several requests may have arrived, since typing also starts silent saves; the last one carries
  // the final values.
  const auto& r = recues.last();
  EXPECT_EQ(r.champ(QStringLiteral("nom")), QStringLiteral("Kabila Mukendi"));
  EXPECT_EQ(r.champ(QStringLiteral("taux")), QStringLiteral("2850.5"));
  EXPECT_EQ(r.champ(QStringLiteral("civilite")), QStringLiteral("Mme"));
  EXPECT_EQ(r.champ(QStringLiteral("password")), QStringLiteral("nouveau7"));
  EXPECT_EQ(r.champ(QStringLiteral("code_pays")), QStringLiteral("243"));
  // The thirteen fields, and with a new password the current one, which the server asks as proof.
  // The silent save of the typed name may come last, once the new password is the credential.
  for (const RequeteHttp& q : recues) {
    QStringList noms;
    for (const auto& c : q.champs) noms << c.first;
    QStringList attendus = ProfilLocalService::champsEnvoyes();
    if (q.aChamp(QStringLiteral("ancien_password"))) attendus << QStringLiteral("ancien_password");
    EXPECT_EQ(noms, attendus);
  }
  // At least one request must carry the old password next to the new one, wherever it stands among
  // the requests received.
  const auto preuve = std::find_if(recues.cbegin(), recues.cend(), [](const RequeteHttp& q) {
    return q.aChamp(QStringLiteral("ancien_password"));
  });
  ASSERT_NE(preuve, recues.cend());
  EXPECT_EQ(preuve->champ(QStringLiteral("ancien_password")), QString::fromLatin1(kMotDePasse));
  EXPECT_EQ(preuve->champ(QStringLiteral("password")), QStringLiteral("nouveau7"));
  // The server's own check must now accept the new password and refuse the old one.
  serveurEssai().avecBase([](ConnexionSqlite& base) {
    const QString email = QString::fromLatin1(kEmail);
    EXPECT_TRUE(utilisateurs_essai::verifier(base, email, QStringLiteral("nouveau7")));
    EXPECT_FALSE(utilisateurs_essai::verifier(base, email, QString::fromLatin1(kMotDePasse)));
  });
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Profil mis à jour. Les autres postes l'auront à leur prochaine connexion."));
  EXPECT_EQ(pref("nom"), QStringLiteral("Kabila Mukendi"));
  EXPECT_EQ(pref("taux"), QStringLiteral("2850.5"));
  EXPECT_EQ(colonneLogin("civilite"), QStringLiteral("Mme"));
  EXPECT_FALSE(pref("id").isEmpty());
  EXPECT_EQ(PreferencesProtegees::lire(PreferencesProtegees::kPassword), QStringLiteral("nouveau7"));
  EXPECT_FALSE(colonneLogin("mdp").contains(QStringLiteral("nouveau7")));  // a verifier, never the text
  // The silent save of the typed name may still be on its way; it too ends with nothing pending.
  EXPECT_TRUE(attendreQue([] { return !ProfilLocalService::enAttente(); }));
  // Left in the field, the password would look like a new change at the next save.
  EXPECT_EQ(champ(QStringLiteral("password"))->text(), QString());
}

// Whoever knows the e-mail and posts the profile with another password changes nothing on the
// server: neither the password nor the name nor the firm's identity.
TEST_F(EcranProfil, UnMotDePasseInconnuNeRemplaceRienSurLeServeur) {
  connecter();
  const QString email = QString::fromLatin1(kEmail);
  const struct {
    const char* cas;
    QString ancien;
  } cas[] = {{"sans preuve", QString()}, {"preuve fausse", QStringLiteral("devine1")}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    RequeteHttp r;
    r.champs = {{QStringLiteral("nom"), QStringLiteral("Pirate")},
                {QStringLiteral("password"), QStringLiteral("pirate99")},
                {QStringLiteral("email"), email},
                {QStringLiteral("entreprise"), QStringLiteral("Volée")}};
    // Without a proof the field is left out entirely rather than sent empty, so a missing and a
    // wrong proof are both covered.
    if (!c.ancien.isEmpty()) r.champs.append({QStringLiteral("ancien_password"), c.ancien});
    // Calls the server's handler directly, because the screen would add the right proof by itself.
    const QJsonObject o = QJsonDocument::fromJson(serveurEssai().appeler(kSignup, r).corps).object();
    EXPECT_NE(o.value("status").toString(), "success");
    EXPECT_EQ(o.value("message").toString(),
              "Mot de passe incorrect : reconnectez-vous avec votre mot de passe actuel.");
  }
  serveurEssai().avecBase([&](ConnexionSqlite& base) {
    EXPECT_FALSE(utilisateurs_essai::verifier(base, email, QStringLiteral("pirate99")));
    // The old password still works, and the name and firm keep their first values, so the refused
    // request was not written even in part.
    const auto u = utilisateurs_essai::verifier(base, email, QString::fromLatin1(kMotDePasse));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->value("nom").toString(), "Mukendi");
    EXPECT_EQ(u->value("entreprise").toString(), "Boutique Kin");
  });
}

// An empty password field means no change: the stored password is sent in its place.
TEST_F(EcranProfil, MotDePasseVideGardeLeCredentielCourtRefuse) {
  connecter();
  ouvrir();
  // Three characters are under the minimum of six, so nothing leaves.
  saisir(QStringLiteral("password"), QStringLiteral("abc"));
  modifier();
  EXPECT_TRUE(serveurEssai().requetesRecues(kSignup).isEmpty());
  EXPECT_EQ(erreurChamp::etiquette(champ(QStringLiteral("password")))->text(),
            QStringLiteral("Le mot de passe doit contenir au moins 6 caractères"));
  saisir(QStringLiteral("password"), QString());
  modifier();
  ASSERT_EQ(serveurEssai().requetesRecues(kSignup).size(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).first().champ(QStringLiteral("password")),
            QString::fromLatin1(kMotDePasse));
  // Thirteen fields, because ancien_password is not added when no new password was typed.
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).first().champs.size(), 13);

  // With the stored credential gone, an empty field has nothing to fall back on. The save is
  // refused and the count stays at 1.
  PreferencesProtegees::effacer(PreferencesProtegees::kPassword);
  modifier();
  EXPECT_EQ(erreurChamp::etiquette(champ(QStringLiteral("password")))->text(),
            QStringLiteral("Veuillez entrer un mot de passe"));
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).size(), 1);
}

TEST_F(EcranProfil, RefusDuServeurAvecOuSansMessage) {
  connecter();
  ouvrir();
  // Four kinds of failure: a refusal with and without a message, a 200 that is not JSON, and an
  // HTTP error. The local save stands in each, hence the common start of the notice.
  const struct {
    QByteArray corps;
    int statut;
    QString notice;
  } cas[] = {{R"({"status":"error","message":"Compte suspendu"})", 200, QStringLiteral("Compte suspendu")},
             {R"({"status":"error"})", 200, QStringLiteral("Le serveur a refusé.")},
             {"<html>panne</html>", 200, QStringLiteral("Le serveur a renvoyé une réponse inattendue.")},
             {"oups", 500, QStringLiteral("Le serveur a répondu 500.")}};
  for (const auto& c : cas) {
    serveurEssai().setComportement(kSignup, {0, c.statut, c.corps, QByteArrayLiteral("application/json")});
    modifier();
    EXPECT_EQ(Avis::dernier(), QStringLiteral("Enregistré sur ce poste. ") + c.notice);
    // The change is kept for a later attempt even after an explicit refusal.
    EXPECT_TRUE(ProfilLocalService::enAttente());
    // The pending update carries the password: it is never readable in the store.
    EXPECT_FALSE(pref("profil_maj_en_attente").contains(QString::fromLatin1(kMotDePasse)));
  }
}

TEST_F(EcranProfil, HorsLigneEnAttentePuisRejoueALOuvertureSuivante) {
  connecter();
  ouvrir();
  saisir(QStringLiteral("nom"), QStringLiteral("Hors Ligne"));
  serveurInjoignable();
  // The save still ends without a connection: what was typed is stored here and marked as pending.
  modifier();
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral(
                "Enregistré sur ce poste. Pas de connexion : enregistré sur ce poste, et envoyé dès que le "
                "réseau revient."));
  EXPECT_TRUE(ProfilLocalService::enAttente());
  EXPECT_EQ(pref("nom"), QStringLiteral("Hors Ligne"));
  // The screen is closed and its last request settled before the server comes back. Otherwise a
  // late try could send the change and leave nothing for the reopening to replay.
  fermer();
  ASSERT_TRUE(attendreQue([] {
    return serveurClientSuivi::requetesEnCours() == 0;
  }));  // the try under way at the close has its answer
  serveurJoignable();
  // Starting from an empty list makes the count of 1 below stand for the replay alone.
  serveurEssai().oublierRequetes();
  ouvrir();
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("La modification faite hors ligne vient d'être envoyée au serveur."));
  EXPECT_FALSE(ProfilLocalService::enAttente());
  ASSERT_EQ(serveurEssai().requetesRecues(kSignup).size(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).first().champ(QStringLiteral("nom")),
            QStringLiteral("Hors Ligne"));
}

TEST_F(EcranProfil, SaisieRapideUnSeulEnvoiSilencieux) {
  // Set before the screen opens, so that the pause after typing lasts a tenth of its length.
  horloge::setFacteurDelais(0.1);
  connecter();
  ouvrir();
  QSignalSpy lance(ecran, &ProfileScreen::silencieuxLance);
  saisir(QStringLiteral("nom"), QStringLiteral("Mbuyi"));
  saisir(QStringLiteral("taux"), QStringLiteral("2 850,5"));
  // Two fields have been typed but the pause has not elapsed, so nothing has been launched yet.
  EXPECT_TRUE(lance.isEmpty());
  EXPECT_TRUE(attendreQue([&] { return serveurEssai().requetesRecues(kSignup).size() == 1; }));
  // The silent save waits on a real timer, which no event marks: a second one would have left meanwhile.
  laisserPasserTempsReel(300);
  EXPECT_EQ(lance.size(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).size(), 1);
  // A silent save writes the same two local stores as a full one, with the rate already
  // normalised.
  EXPECT_EQ(pref("nom"), QStringLiteral("Mbuyi"));
  EXPECT_EQ(pref("taux"), QStringLiteral("2850.5"));
  EXPECT_EQ(colonneLogin("taux"), QStringLiteral("2850.5"));
  EXPECT_TRUE(attendreQue([] { return !ProfilLocalService::enAttente(); }));

  // A rate that does not normalise is not stored silently.
  saisir(QStringLiteral("taux"), QStringLiteral("1"));
  laisserPasserTempsReel(400);  // as above: past the pause, a save would be under way
  // A rate must be greater than 1, so typing "1" launches nothing and the earlier value stays.
  EXPECT_EQ(lance.size(), 1);
  EXPECT_EQ(pref("taux"), QStringLiteral("2850.5"));
}

// A rate that is no rate is refused under its field, kept nowhere and never sent, not even along with
// another field's silent save.
TEST_F(EcranProfil, UnTauxQuiNEnEstPasNiGardeNiEnvoye) {
  horloge::setFacteurDelais(0.1);
  connecter();
  ouvrir();
  // The rate before any typing, which has to survive each refusal.
  const QString garde = pref("taux");
  // Zero, a word and a negative number; the message for the word quotes what was typed.
  for (const auto& [saisi, refus] :
       {std::pair{"0", "Taux de change : un taux doit être supérieur à 1."},
        std::pair{"abc", "Taux de change : « abc » n'est pas un nombre."},
        std::pair{"-2800", "Taux de change : un taux doit être supérieur à 1."}}) {
    SCOPED_TRACE(saisi);
    saisir(QStringLiteral("taux"), QString::fromUtf8(saisi));
    modifier();
    ASSERT_NE(erreurChamp::etiquette(champ(QStringLiteral("taux"))), nullptr);
    EXPECT_EQ(erreurChamp::etiquette(champ(QStringLiteral("taux")))->text(), QString::fromUtf8(refus));
    EXPECT_EQ(pref("taux"), garde);
  }
  // "-2800" is still in the rate field when typing the name triggers the silent save, which must
  // take the stored rate in its place.
  saisir(QStringLiteral("nom"), QStringLiteral("Mbuyi"));
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kSignup).isEmpty(); }));
  // Checks each request and not just the last, since a single one with the bad rate would be
  // enough to reach the server.
  for (const auto& r : serveurEssai().requetesRecues(kSignup))
    EXPECT_EQ(r.champ(QStringLiteral("taux")), garde);
  EXPECT_TRUE(attendreQue([] { return !ProfilLocalService::enAttente(); }));
  EXPECT_EQ(pref("taux"), garde);
}

TEST_F(EcranProfil, UnAdminAuTelephoneInvalideNePeutEnregistrer) {
  connecter();
  ouvrir();
  auto* tel = ecran->findChild<ChampTelephoneWhatsapp*>(QStringLiteral("champ_telephone"));
  auto* saisie = tel->findChild<QLineEdit*>();
  saisie->selectAll();
  // Two digits are no valid telephone number. The refusal concerns the whole save, so nothing is
  // sent and the local values stay as they were.
  QTest::keyClicks(saisie, QStringLiteral("12"));
  modifier();
  EXPECT_TRUE(serveurEssai().requetesRecues(kSignup).isEmpty());
  EXPECT_EQ(pref("telephone"), QStringLiteral("243990000001"));
  EXPECT_EQ(colonneLogin("nom"), QStringLiteral("Mukendi"));
}

// The fields of this section are checked when it is unfolded. While it is folded they have no
// widgets under which an error could be shown.
TEST_F(EcranProfil, EntrepriseEtSecuriteValideeSeulementOuverte) {
  connecter();
  PreferencesStore::instance().remove(QStringLiteral("meruva"));
  ouvrir();
  // Closed: nothing checked, the loaded (empty) text is written.
  modifier();
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).size(), 1);
  // The key removed above exists again with an empty text, and that did not hold the save back.
  EXPECT_TRUE(PreferencesStore::instance().containsKey(QStringLiteral("meruva")));
  EXPECT_EQ(pref("meruva"), QString());

  ecran->section(QStringLiteral("Entreprise et sécurité"))->basculer();
  auto* meruva = ecran->findChild<QLineEdit*>(QStringLiteral("champ_meruva"));
  ASSERT_NE(meruva, nullptr);
  // The administrator password is loaded into its field, unlike the login password, which stays
  // out of its own.
  EXPECT_EQ(ecran->findChild<QLineEdit*>(QStringLiteral("champ_mdpadmin"))->text(),
            QStringLiteral("admin99"));
  modifier();
  // The same empty value is refused once the section is open, and the request count stays at 1.
  EXPECT_EQ(erreurChamp::etiquette(meruva)->text(), QStringLiteral("Veuillez entrer oui ou non"));
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).size(), 1);
  QTest::keyClicks(meruva, QStringLiteral("oui"));
  auto* mdp = ecran->findChild<QLineEdit*>(QStringLiteral("champ_mdpadmin"));
  mdp->selectAll();
  QTest::keyClicks(mdp, QStringLiteral("gardien8"));
  modifier();
  EXPECT_EQ(serveurEssai().requetesRecues(kSignup).size(), 2);
  EXPECT_EQ(pref("meruva"), QStringLiteral("oui"));
  // Read back from the protected preferences, which is where the save has to put it.
  EXPECT_EQ(PreferencesProtegees::lire(PreferencesProtegees::kMdpAdmin), QStringLiteral("gardien8"));
  // The owner's save sends the admin gate again.
  EXPECT_FALSE(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_securite_admin.php")).isEmpty());
}

TEST_F(EcranProfil, TaillesDePoliceDeCinqAQuarante) {
  // The User role is enough here, since font sizes are open to it.
  connecter(QStringLiteral("User"));
  ouvrir();
  champ(QStringLiteral("taille_entete"))->setFocus();
  // Return on the field opens the list of sizes.
  QTest::keyClick(champ(QStringLiteral("taille_entete")), Qt::Key_Return);
  QDialog* d = dialogue(QStringLiteral("dialogueTaille"));
  ASSERT_NE(d, nullptr);
  const auto boutons = d->findChildren<QPushButton*>();
  // From 5 to 40 in steps of 1 makes 40 − 5 + 1 = 36 buttons, labelled with one decimal.
  EXPECT_EQ(boutons.size(), 36);
  EXPECT_EQ(boutons.first()->text(), QStringLiteral("5.0"));
  EXPECT_EQ(boutons.last()->text(), QStringLiteral("40.0"));
  cliquer(d, QStringLiteral("dialogueTaille_14.0"));
  // The choice is stored as soon as it is made, with no press on the save button.
  EXPECT_EQ(pref("taille_entete"), QStringLiteral("14.0"));
  EXPECT_EQ(champ(QStringLiteral("taille_entete"))->text(), QStringLiteral("14.0"));
}

TEST_F(EcranProfil, PanneauDeChargementAvantLesChargeurs) {
  connecter();
  // The window is built by hand here, to look at the screen before its loaders have finished. The
  // loading state has to be there as soon as the screen is shown.
  nav = std::make_unique<Navigateur>();
  nav->resize(1000, 720);
  ecran = new ProfileScreen;
  nav->push(ecran);
  nav->show();
  EXPECT_TRUE(ecran->enChargement());
  EXPECT_TRUE(ecran->findChild<QWidget*>(QStringLiteral("panneauChargement"))->isVisible());
  capturer(QStringLiteral("chargement"), nullptr, 0);
  // Loading ends in later events, so the spy is still in time here. Both the end of the loading
  // state and the signal are waited for before the panel is checked.
  QSignalSpy email(ecran, &ProfileScreen::emailCharge);
  EXPECT_TRUE(attendreQue([&] { return !ecran->enChargement() && !email.isEmpty(); }));
  EXPECT_FALSE(ecran->findChild<QWidget*>(QStringLiteral("panneauChargement"))->isVisible());
}

}  // namespace
