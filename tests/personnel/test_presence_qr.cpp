/*
 * Drives the terminal page and the staff page's dialog that both show the attendance QR code,
 * through the real navigator and with a clock the tests set by hand. Expected addresses are built
 * in the tests and compared with what the widget holds, and also with what a decoder reads from
 * its picture. Preferences decide the firm and branch in the code, so each test sets or removes
 * them before it opens the page. The simulated clock is shared state: tests that turn on simulated
 * delays turn them off at the end.
 */
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "accueil/dashboard_demarrage.h"
#include "core/minuterie.h"
#include "core/serveur_client.h"
#include "presence_support.h"
#include "secteurs/personnel/gestion_personnel.h"
#include "secteurs/personnel/presence_qr.h"
#include "secteurs/personnel/presence_qr_screen.h"

namespace presenceQrTest {

namespace {
// Host and port come from the client's own base address, so the expected text follows the test
// server. The query is taken as given: the caller must already have percent-encoded it.
QString adresse(const QString& requete) {
  const QUrl base(ServeurClient::adresseBase());
  return "https://" + base.host() + ":" + QString::number(base.port()) + "/meruva/mob/presence_checkin.php?" +
         requete;
}

// Gives null when no action bears the name, and the callers trigger the result at once.
QAction* entree(PresenceQrScreen* e, const char* nom) {
  for (QAction* a : e->menu()->actions())
    if (a->objectName() == QLatin1String(nom)) return a;
  return nullptr;
}

// The label is searched at any depth below the widget and must exist, as its text is read without
// a check.
QString texte(QWidget* w, const char* nom) { return w->findChild<QLabel*>(QString::fromLatin1(nom))->text(); }
}  // namespace

class PresenceQrTest : public TestPresence {
 protected:
  // The terminal as the sector router leaves it: the only page of the navigator.
  PresenceQrScreen* terminal() {
    // The dashboard is pushed first so that replace has a page to take the place of. The depth
    // then stays at 1, which the tests rely on when they expect no way back.
    _nav->push(QStringLiteral("Dashboard"));
    const QString cible = dashboardDemarrage::cibleSecteur("PRESENCE", "VENTE EN GROS ET DETAIL", "");
    EXPECT_EQ(cible, "PresenceQrScreen");
    auto* e = qobject_cast<PresenceQrScreen*>(_nav->replace(cible));
    EXPECT_TRUE(e);
    libererPagesPresence();
    return e;
  }
};

// The values hold a space and an ampersand on purpose. "M 1&2" must come out as M%201%262; a bare
// ampersand would end the idm parameter early and start another one.
TEST_F(PresenceQrTest, TerminalSansRetourQrLuParZxing) {
  auto& p = PreferencesStore::instance();
  p.setString("idm", "M 1&2");
  p.setString("idsuc", "S&1");
  auto* e = terminal();
  EXPECT_EQ(_nav->profondeur(), 1);
  EXPECT_FALSE(e->findChild<QToolButton*>("retour")->isVisible());
  EXPECT_EQ(texte(e, "heureTerminal"), "08:00:00");
  EXPECT_EQ(texte(e, "dateTerminal"), "lundi 10 mars 2025");
  EXPECT_EQ(texte(e, "validiteTerminal"),
            "QR valable pour le 10/03/2025 — il se met à jour automatiquement chaque jour.");
  EXPECT_EQ(texte(e, "titreEcran"), "Bralima Kinshasa");
  const QString attendue = adresse("idm=M%201%262&suc=S%261&date=2025-03-10");
  EXPECT_EQ(e->qr()->texte(), attendue);
  // Reads the code from a picture of the whole page, so it must be decodable as drawn, among the
  // other texts, and not only held as the right string.
  EXPECT_EQ(lireCode(e->grab().toImage()), attendue);
  capturer(e, "terminal");

  // With a single page in the stack neither Escape nor back may leave the terminal.
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_FALSE(_nav->back());
  EXPECT_EQ(_nav->courant(), e);
}

TEST_F(PresenceQrTest, TerminalSansPreferencesEtTaillesAuxSixCents) {
  auto& p = PreferencesStore::instance();
  p.remove("idm");
  p.remove("idsuc");
  p.remove("entreprise");
  auto* e = terminal();
  EXPECT_EQ(e->qr()->texte(), adresse("idm=&suc=&date=2025-03-10"));
  EXPECT_EQ(texte(e, "titreEcran"), "Entreprise");
  // The two widths sit on either side of the limit: at 599 the code is 240 wide and the clock 52
  // pixels high, at 600 they are 300 and 64.
  for (const auto& [largeur, cote, police] : {std::tuple{599, 240, 52}, std::tuple{600, 300, 64}}) {
    _nav->resize(largeur, 700);
    epuiserEvenements();
    ASSERT_EQ(e->width(), largeur);
    EXPECT_EQ(e->qr()->width(), cote);
    EXPECT_EQ(e->findChild<QLabel*>("heureTerminal")->font().pixelSize(), police);
    if (largeur == 599) capturer(e, "terminal_etroit");
  }
}

// Starts two seconds before midnight. The first tick gives 23:59:59 and must not encode again; the
// second reaches the 11th, and the changed address costs exactly one more encoding.
TEST_F(PresenceQrTest, MinuitChangeLaDateSansReencoderChaqueSeconde) {
  horloge::simulerDelais(true);
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(23, 59, 58)));
  auto* e = terminal();
  ASSERT_TRUE(attendreQue([e] { return e->minuterie()->active(); }));
  const int avant = e->qr()->encodages();
  avancerHorloge(1000);
  EXPECT_EQ(texte(e, "heureTerminal"), "23:59:59");
  EXPECT_EQ(e->qr()->encodages(), avant);
  avancerHorloge(1000);
  EXPECT_EQ(texte(e, "heureTerminal"), "00:00:00");
  EXPECT_EQ(texte(e, "dateTerminal"), "mardi 11 mars 2025");
  EXPECT_TRUE(texte(e, "validiteTerminal").startsWith("QR valable pour le 11/03/2025"));
  EXPECT_TRUE(e->qr()->texte().endsWith("&date=2025-03-11"));
  EXPECT_EQ(e->qr()->encodages(), avant + 1);
  horloge::simulerDelais(false);
}

TEST_F(PresenceQrTest, MenuScanRapportParSecteurEtDeconnexion) {
  for (const auto& [secteur, page] : {std::pair{"ECOLE", "RapportPresenceEcoleScreen"},
                                      std::pair{"UNIVERSITE", "RapportPresenceEcoleScreen"},
                                      std::pair{"HOTEL", "PresencesTravailleurScreen"}}) {
    PreferencesStore::instance().setString("secteur", secteur);
    auto* e = terminal();
    entree(e, "rapport")->trigger();
    EXPECT_EQ(_nav->courant()->objectName(), page) << secteur;
    _nav->back();
    entree(e, "scan")->trigger();
    EXPECT_EQ(_nav->courant()->objectName(), "PresenceScanTravailleurScreen");
    _nav->back();
  }
  auto* e = terminal();
  // Logging out may destroy the page along with its timer. The guarded pointer then turns null, so
  // the last check accepts a timer that is gone or one that is stopped.
  QPointer<Minuterie> m = e->minuterie();
  entree(e, "logout")->trigger();
  libererPagesPresence();
  EXPECT_TRUE(_nav->courant()->objectName().startsWith("LoginPage"));
  EXPECT_FALSE(PreferencesStore::instance().containsKey("idm"));
  EXPECT_TRUE(!m || !m->active());
}

TEST_F(PresenceQrTest, DialogueDuPersonnelHorlogeArreteeParFermerEtEchap) {
  auto& p = PreferencesStore::instance();
  // Without these preferences the dialog encodes default_idm and default_id_suc, whereas the
  // terminal leaves both values empty.
  p.remove("idm");
  p.remove("idsuc");
  horloge::simulerDelais(true);
  auto* g = qobject_cast<GestionPersonnel*>(_nav->push(QStringLiteral("GestionPersonnel")));
  ASSERT_TRUE(attendreQue([g] { return !g->chargement(); }));
  auto* bouton = g->findChild<QToolButton*>("qrPresence");
  EXPECT_EQ(bouton->toolTip(), "QR de pointage présence");
  for (const bool parEchap : {false, true}) {
    bouton->click();
    QDialog* d = dialogueVisible("dialogueQrPresence");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "QR de pointage présence");
    QPointer<Minuterie> m = d->findChild<Minuterie*>("horlogeQr");
    EXPECT_TRUE(m->active());
    auto* qr = d->findChild<QrPresence*>("qrPresence");
    EXPECT_EQ(qr->width(), 240);
    const QString attendue = adresse("idm=default_idm&suc=default_id_suc&date=2025-03-10");
    EXPECT_EQ(lireCode(qr->grab().toImage()), attendue);
    EXPECT_EQ(texte(d, "validiteQr"), "Valable pour le 10/03/2025");
    // Set one second after midnight, the clock shows 00:00:02 after the next tick, and the
    // validity text must have moved to the 11th.
    horloge::fixer(QDateTime(QDate(2025, 3, 11), QTime(0, 0, 1)));
    avancerHorloge(1000);
    EXPECT_EQ(texte(d, "heureQr"), "00:00:02");
    EXPECT_EQ(texte(d, "validiteQr"), "Valable pour le 11/03/2025");
    if (!parEchap) capturer(g, "dialogue_qr");
    if (parEchap)
      QTest::keyClick(d, Qt::Key_Escape);
    else
      d->findChild<QPushButton*>("fermerQr")->click();
    EXPECT_TRUE(!m || !m->active());
    EXPECT_FALSE(dialogueVisible("dialogueQrPresence"));
    // Back to the 10th at 08:00, since the second pass expects the same address, dated 2025-03-10,
    // when it opens the dialog again.
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
  }
  horloge::simulerDelais(false);
}

}  // namespace presenceQrTest
