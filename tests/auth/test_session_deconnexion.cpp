/*
 * Checks what signing out does to the shared preferences store and to the screen stack. The first
 * test fills the store with keys of both kinds, runs LogoutService::reinitialiserPreferences and
 * compares what is left, value and type. The second checks the list of kept keys itself, and the
 * third signs out from a widget inside a real Navigateur. The tests work on the one
 * PreferencesStore::instance(), so the exact key count in the first holds only if the store starts
 * empty.
 */
#include <QVBoxLayout>
#include <QWidget>

#include "auth/deconnexion_ecran.h"
#include "auth/logout_service.h"
#include "auth/preferences_protegees.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/navigateur.h"

namespace {
class SessionDeconnexion : public TestDonnees {};
TEST_F(SessionDeconnexion, GardeLesClesDeLEntrepriseEtDeLAppareilAvecLeurType) {
  auto& p = PreferencesStore::instance();
  // Signed-in user's keys: all go.
  reglerPreferences({"email=a@b.cd", "role=Admin", "acces_caisse=oui"});
  p.setBool("email_verifie", true);
  p.setInt("email_status_ms", 123);
  p.setString("cle_inconnue", "x");
  PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, "secret-utilisateur");
  PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, "secret-admin");
  // Kept keys, one of each type.
  p.setInt("auto_sync_last_ok_ms", 1700000000123);
  p.setBool("isDarkMode", false);
  p.setDouble("taux_vente", 2850.5);
  p.setString("devise", "USD");
  p.setBool("jc_actif", true);
  p.setString("onboarding", "oui");
  p.setString("imprimante_recu", "Ticket 80");
  p.setInt("ticket_largeur_mm", 58);
  p.setBool("stock_rebase_requis", true);
  p.setString("server_url", "https://exemple.cd");
  p.setBool("dime_active_envoi", true);
  p.setBool("vente_gros_detail_active_envoi", false);
  p.setInt("service_card_model", 4);
  p.setBool("service_card_show_entree", false);
  p.setString("ecole_card_templates", R"([{"id":"tpl_1"}])");
  p.setString("travailleur_card_preset_tweaks", R"({"3":{"fs":1.2}})");

  LogoutService::reinitialiserPreferences(p);

  struct Cas {
    const char* cle;
    QVariant attendu;
  };
  // Integers are wrapped as qint64 because a bare 58 would make a QVariant of type int, and the
  // type comparison below would then fail.
  const Cas gardees[] = {{"auto_sync_last_ok_ms", QVariant::fromValue<qint64>(1700000000123)},
                         {"isDarkMode", false},
                         {"taux_vente", 2850.5},
                         {"devise", QString("USD")},
                         {"jc_actif", true},
                         {"onboarding", QString("oui")},
                         {"imprimante_recu", QString("Ticket 80")},
                         {"ticket_largeur_mm", QVariant::fromValue<qint64>(58)},
                         {"stock_rebase_requis", true},
                         {"server_url", QString("https://exemple.cd")},
                         {"dime_active_envoi", true},
                         {"vente_gros_detail_active_envoi", false},
                         {"service_card_model", QVariant::fromValue<qint64>(4)},
                         {"service_card_show_entree", false},
                         {"ecole_card_templates", QString(R"([{"id":"tpl_1"}])")},
                         {"travailleur_card_preset_tweaks", QString(R"({"3":{"fs":1.2}})")}};
  for (const auto& c : gardees) {
    const QVariant v = p.valeur(c.cle);
    // The type is compared on its own because QVariant equality converts between numeric types: an
    // int 58 equals a qint64 58, so the value check alone would miss a key that came back with
    // another type.
    EXPECT_EQ(v.typeId(), c.attendu.typeId()) << c.cle;
    EXPECT_EQ(v, c.attendu) << c.cle;
  }
  for (const char* partie :
       {"email", "role", "acces_caisse", "email_verifie", "email_status_ms", "cle_inconnue"})
    EXPECT_FALSE(p.containsKey(partie)) << partie;
  EXPECT_FALSE(PreferencesProtegees::lire(PreferencesProtegees::kPassword).has_value());
  EXPECT_EQ(PreferencesProtegees::lire(PreferencesProtegees::kMdpAdmin).value_or(QString()), "secret-admin");
  // Absent before, absent after: no default is written.
  EXPECT_FALSE(p.containsKey("fid_valeur_point"));
  // Sixteen kept keys plus the administrator password give 17. The exact count catches a key that
  // survives the sign-out without being named in either loop above.
  EXPECT_EQ(p.getKeys().size(), int(std::size(gardees)) + 1);  // + mdpadmin
}

TEST_F(SessionDeconnexion, LaListeCompteLesCentDouzeClesEtLEtatDeLAppareil) {
  const QStringList& l = LogoutService::clesConservees();
  EXPECT_EQ(l.size(), 112 + 7 + 12);
  // A set drops duplicates, so equal sizes mean that no key is listed twice. Without this, a
  // repeated key could hide a missing one in the total of 131.
  EXPECT_EQ(QSet<QString>(l.begin(), l.end()).size(), l.size());
  EXPECT_EQ(l.first(), "mf_entete");
  EXPECT_TRUE(l.contains("convertir_enfc"));
  // A first download of the firm's data cut short is tried again at the next sign-in.
  EXPECT_TRUE(l.contains("import_initial_attendu"));
  EXPECT_FALSE(l.contains("password"));
  EXPECT_TRUE(LogoutService::estConservee("jc_actif_active_envoi"));
}

TEST_F(SessionDeconnexion, OuvreLaConnexionSelonLaFormeDeLaFenetre) {
  struct Cas {
    QSize taille;
    const char* page;
  };
  // The square window pins the boundary: with equal sides it gets LoginPage, like the 600 by 900
  // one.
  for (const Cas& c :
       {Cas{{1280, 800}, "LoginPageWindows"}, Cas{{600, 900}, "LoginPage"}, Cas{{800, 800}, "LoginPage"}}) {
    // The window lives on the stack and owns the navigator, so each case starts with a fresh stack
    // of screens.
    QWidget fenetre;
    auto* nav = new Navigateur(&fenetre);
    (new QVBoxLayout(&fenetre))->addWidget(nav);
    fenetre.resize(c.taille);
    auto* dessous = new QWidget;
    dessous->setObjectName("Accueil");
    nav->push(dessous);
    auto* ecran = new QWidget;
    ecran->setObjectName("Dashboard");
    nav->push(ecran);
    auto* bouton = new QWidget(ecran);  // the menu item calling the sign-out
    PreferencesStore::instance().setString("email", "a@b.cd");
    // Only the button is passed, never the navigator, so the sign-out has to find the navigator
    // starting from that widget.
    deconnexionEcran::deconnecter(bouton);
    // Two screens were pushed. The sign-in page on top with a depth still at 2 means that it
    // replaced Dashboard; laid over it, the depth would be 3.
    EXPECT_EQ(nav->courant()->objectName(), c.page) << c.taille.width();
    EXPECT_EQ(nav->profondeur(), 2);  // screens below stay
    EXPECT_FALSE(PreferencesStore::instance().containsKey("email"));
  }
}

}  // namespace
