#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "documents/selecteur_image.h"
#include "guide/aide_flottant.h"
#include "guide/contact_page.h"
#include "guide/demande_assistance.h"
#include "guide/guide_meruva_vue.h"
#include "guide/liens_meruva.h"
#include "guide/notre_equipe.h"
#include "guide/pages_guide.h"
#include "guide_fixture.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/avis.h"
#include "ui/fournisseur_theme.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

const QString kCheminTicket = QStringLiteral("/ticketDemandeMeruva");
const QString kCheminContact = QStringLiteral("/meruva/mob/contact_groupevorsa.php");

// Does nothing unless MERUVA_CAPTURES names a folder. It then saves a light and a dark picture and
// puts back the theme found on entry, because later assertions read colours.
void capturerDemande(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  const bool avant = theme::estSombre();
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Queued repaints and style changes run before the grab, so the picture shows the theme just
    // applied.
    epuiserEvenements();
    w->grab().save(dossier + QLatin1Char('/') + nom + (sombre ? "_sombre.png" : "_clair.png"));
  }
  theme::appliquer(avant);
}

}  // namespace

// Base of the contact and team fixtures too. Those build their own navigator in nav, and this
// TearDown destroys it whichever method created it.
class DemandeAssistance : public TestGuide {
 protected:
  void SetUp() override {
    TestGuide::SetUp();
    if (HasFatalFailure()) return;
    // One stand-in plays both servers: the account server's contact details and the help server.
    _serveurAvant = qgetenv("MERUVA_SERVEUR");
    qputenv("MERUVA_SERVEUR", aide().adresse().toUtf8());
    // Returning true reports the link as opened. The address is kept fully encoded, so expected
    // values contain %20 and percent-encoded accents.
    ouvreurLien::setOuvertureExterne([this](const QUrl& u) {
      ouverts << u.toString(QUrl::FullyEncoded);
      return true;
    });
    enregistrerPagesContact();
  }
  void TearDown() override {
    // The handler captures this fixture, so it is removed before the fixture disappears.
    ouvreurLien::setOuvertureExterne({});
    // The screens are destroyed while the server still exists; TestGuide::TearDown stops it
    // afterwards.
    nav.reset();
    qputenv("MERUVA_SERVEUR", _serveurAvant);
    TestGuide::TearDown();
  }

  // Reuses one navigator, so a test can go back and open the form again as a new screen. The plain
  // widget pushed first gives back() a page to return to.
  DemandeAssistanceScreen* ouvrir() {
    if (!nav) {
      nav = std::make_unique<Navigateur>();
      nav->resize(1024, 600);
      nav->push(new QWidget);
      nav->show();
    }
    nav->push(QStringLiteral("DemandeAssistanceScreen"), {});
    // The cast is not checked at run time, so it relies on the page name pushed just above.
    auto* e = static_cast<DemandeAssistanceScreen*>(nav->courant());
    epuiserEvenements();
    return e;
  }
  static _NousJoindre* bloc(QWidget* e) {
    return static_cast<_NousJoindre*>(e->findChild<QWidget*>(QStringLiteral("_NousJoindre")));
  }
  // Replaces the whole text and clicks without waiting; the caller then waits for the dialog or
  // for the ticket.
  static void ecrireEtEnvoyer(DemandeAssistanceScreen* e, const QString& texte) {
    e->findChild<QPlainTextEdit*>(QStringLiteral("champDemande"))->setPlainText(texte);
    e->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"))->click();
  }
  // The text of the message dialog once it shows, closed after reading.
  static QString texteDire(DemandeAssistanceScreen* e) {
    // An empty result means that no dialog appeared in the time allowed. Deleting the dialog
    // matters when a test sends several times, since the next search by name would otherwise find
    // the old one.
    QDialog* d = nullptr;
    attendreQue([&] { return (d = e->findChild<QDialog*>(QStringLiteral("dialogueDemande"))) != nullptr; });
    if (!d) return {};
    const QString t = d->findChild<QLabel*>(QStringLiteral("texteDire"))->text();
    delete d;
    return t;
  }
  // The raw bodies are kept, since parsing them would lose the key order that one test checks.
  QList<QByteArray> tickets() const {
    QList<QByteArray> l;
    for (const RequeteHttp& r : _aide->requetesRecues(kCheminTicket)) l << r.corps;
    return l;
  }
  // The answer stays in force until another one is set for the path or effacerComportements is
  // called.
  void repondreTicket(int statut, const QByteArray& corps, const QByteArray& type = "application/json") {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.typeContenu = type;
    aide().setComportement(kCheminTicket, c);
  }

  std::unique_ptr<Navigateur> nav;
  QStringList ouverts;
  QByteArray _serveurAvant;
};

TEST_F(DemandeAssistance, LongueurMinimaleCorpsEtConfirmation) {
  DemandeAssistanceScreen* e = ouvrir();
  capturerDemande(nav.get(), QStringLiteral("demande_assistance"));
  // Only four characters remain once the spaces and the line break are trimmed, one fewer than the
  // five accepted further down.
  ecrireEtEnvoyer(e, QStringLiteral("  abcd \n"));
  EXPECT_EQ(texteDire(e), QStringLiteral("Décrivez votre demande en quelques mots."));
  laisserPasserTempsReel(50);  // a ticket, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(tickets().isEmpty());

  // No signed-in preferences at all: every preference key is there, empty, in the server's order.
  e->findChild<QPushButton*>(QStringLiteral("nature_commercial"))->click();
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("indiceNature"))->text(),
            QStringLiteral("Achat, abonnement, prix, livraison."));
  ecrireEtEnvoyer(e, QStringLiteral("  abcde \n"));
  // The number is filled in from the server's answer, so once it is there the request has surely
  // been received.
  ASSERT_TRUE(attendreQue([&] { return !e->numeroTicket().isEmpty(); }));
  ASSERT_EQ(tickets().size(), 1);
  // Compared byte for byte, which fixes the key order, the empty values and the trimmed message.
  // The token changes at every opening, so it is read from the screen.
  EXPECT_EQ(tickets().first(),
            QByteArray(R"({"idm":"","telephone":"","nom":"","entreprise":"","succursale":"",)"
                       R"("secteur":"","email":"","nature":"commercial","message":"abcde",)"
                       R"("tu":")") +
                e->tu().toUtf8() + "\"}");
  // Page 1 of the stack is the confirmation and page 0 the form.
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentIndex(), 1);
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("texteConfirmation"))->text(),
            QStringLiteral("Votre ticket 1234 est ouvert. Notre équipe vous recontacte au plus vite."));
  capturerDemande(nav.get(), QStringLiteral("demande_assistance_envoyee"));
}

TEST_F(DemandeAssistance, PreferencesEtJetonParOuverture) {
  PreferencesStore& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), QStringLiteral("F42"));
  // This preference is sent under another key, succursale.
  p.setString(QStringLiteral("nomsuccursale"), QStringLiteral("Gombe"));
  p.setString(QStringLiteral("secteur"), QStringLiteral("PHARMACIE"));
  DemandeAssistanceScreen* e = ouvrir();
  // A refusal keeps the form and the token for the next try.
  repondreTicket(200, R"({"ok":false,"erreur":"Compte suspendu."})");
  ecrireEtEnvoyer(e, QStringLiteral("Mon imprimante ne répond plus"));
  EXPECT_EQ(texteDire(e), QStringLiteral("Compte suspendu."));
  aide().effacerComportements();
  // The text is not typed again: a second ticket can leave only if the refusal kept a message of
  // at least five characters in the field.
  e->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"))->click();
  // The refused ticket counts as well, hence two.
  ASSERT_TRUE(attendreQue([&] { return tickets().size() == 2; }));
  const QJsonObject a = QJsonDocument::fromJson(tickets().at(0)).object();
  const QJsonObject b = QJsonDocument::fromJson(tickets().at(1)).object();
  // With equal tokens, a server can recognise the second ticket as a retry of the first.
  EXPECT_EQ(a.value("tu"), b.value("tu"));
  EXPECT_EQ(a.value("idm").toString(), QStringLiteral("F42"));
  EXPECT_EQ(a.value("succursale").toString(), QStringLiteral("Gombe"));
  EXPECT_EQ(a.value("secteur").toString(), QStringLiteral("PHARMACIE"));
  // No nature button was clicked, so this is the form's default.
  EXPECT_EQ(a.value("nature").toString(), QStringLiteral("assistance"));
  // The token is the time in milliseconds then a number below 2^30, digits only.
  const QString tu = e->tu();
  // A time in milliseconds has had thirteen digits since 2001, and the number appended can only
  // make the token longer.
  EXPECT_GE(tu.size(), 13);
  EXPECT_TRUE(std::all_of(tu.begin(), tu.end(), [](QChar c) { return c.isDigit(); }));
  nav->back();
  epuiserEvenements();
  DemandeAssistanceScreen* f = ouvrir();
  // Going back and opening again builds a new screen, which must draw a token of its own.
  EXPECT_NE(f->tu(), tu);
}

TEST_F(DemandeAssistance, RefusEtPannes) {
  DemandeAssistanceScreen* e = ouvrir();
  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  // The first case sends "ok" as a string, which is not accepted as true, and an empty reason
  // falls back to the general message. A 403 with a JSON reason shows that reason. An HTML page,
  // or JSON that is not an object, is reported as a connection problem even with status 200.
  const Cas cas[] = {
      {200, R"({"ok":"true","erreur":""})", QStringLiteral("Envoi impossible pour le moment : réessayez.")},
      {403, R"({"erreur":"Ce compte n'a plus accès au support."})",
       QStringLiteral("Ce compte n'a plus accès au support.")},
      {502, "<html>502 Bad Gateway</html>",
       QStringLiteral("Envoi impossible : vérifiez votre connexion Internet, puis réessayez.")},
      {200, "[1,2]", QStringLiteral("Envoi impossible : vérifiez votre connexion Internet, puis réessayez.")},
  };
  for (const Cas& c : cas) {
    repondreTicket(c.statut, c.corps);
    ecrireEtEnvoyer(e, QStringLiteral("Le stock reste à zéro"));
    EXPECT_EQ(texteDire(e), c.attendu) << c.corps.constData();
    // The button must be usable again after each failure, since the next turn of the loop sends
    // through it.
    EXPECT_TRUE(e->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"))->isEnabled());
  }
  // "ok" without a number: the form stays, with no message.
  repondreTicket(200, R"({"ok":true})");
  ecrireEtEnvoyer(e, QStringLiteral("Le stock reste à zéro"));
  // Four tickets from the loop plus this one.
  ASSERT_TRUE(attendreQue([&] { return tickets().size() == 5; }));
  laisserPasserTempsReel(100);  // the answer, once read, would open its dialog meanwhile
  EXPECT_EQ(e->findChild<QDialog*>(QStringLiteral("dialogueDemande")), nullptr);
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentIndex(), 0);

  // A server that hangs: the button stays disabled, with its bar, until the time limit.
  ComportementEssai attente;
  // Ten minutes is far beyond the 40 s advanced below, so only the client's own limit can end the
  // request.
  attente.delaiMs = 10 * 60 * 1000;
  aide().setComportement(kCheminTicket, attente);
  ecrireEtEnvoyer(e, QStringLiteral("Le stock reste à zéro"));
  auto* bouton = e->findChild<QPushButton*>(QStringLiteral("boutonEnvoyer"));
  ASSERT_TRUE(attendreQue([&] { return tickets().size() == 6; }));
  EXPECT_FALSE(bouton->isEnabled());
  EXPECT_TRUE(e->findChild<QProgressBar*>(QStringLiteral("progressionEnvoi"))->isVisible());
  // Clicking a disabled button has no effect; the count at the end is still 6.
  bouton->click();
  // Delays are simulated here, so the limit is reached by moving the clock, not by waiting.
  EXPECT_TRUE(expirerRequetes(40000));
  EXPECT_EQ(texteDire(e),
            QStringLiteral("Envoi impossible : vérifiez votre connexion Internet, puis réessayez."));
  EXPECT_TRUE(bouton->isEnabled());
  EXPECT_EQ(tickets().size(), 6);
  aide().effacerComportements();
}

TEST_F(DemandeAssistance, NousJoindre) {
  // Only the telephone from the server: the built-in WhatsApp number and address stay.
  ComportementEssai partiel;
  partiel.statut = 200;
  partiel.corps = R"({"status":"success","telephone":"+243 900 11 22"})";
  partiel.typeContenu = "application/json";
  aide().setComportement(kCheminContact, partiel);
  DemandeAssistanceScreen* e = ouvrir();
  _NousJoindre* nj = bloc(e);
  // Once the new telephone shows, the partial answer has been applied, so the two checks that
  // follow do test the fallback values.
  ASSERT_TRUE(attendreQue([&] { return nj->coordonnees().telephone == QStringLiteral("+243 900 11 22"); }));
  EXPECT_EQ(nj->coordonnees().whatsapp, QString::fromUtf8(contactMeruva::kWhatsAppDefaut));
  EXPECT_EQ(nj->coordonnees().email, QString::fromUtf8(contactMeruva::kEmailDefaut));
  e->findChild<QPushButton*>(QStringLiteral("boutonAppeler"))->click();
  e->findChild<QPushButton*>(QStringLiteral("boutonWhatsApp"))->click();
  e->findChild<QPushButton*>(QStringLiteral("boutonEmail"))->click();
  // The telephone link keeps its plus sign and encodes the spaces, while the WhatsApp link is
  // reduced to digits. The order is that of the clicks.
  EXPECT_EQ(ouverts, (QStringList{"tel:+243%20900%2011%2022", "https://wa.me/243815550100",
                                  "mailto:contact@meruva.invalid"}));

  // The full answer, its WhatsApp number written with dashes; a refusal leaves the built-in details.
  aide().effacerComportements();
  nav->back();
  epuiserEvenements();
  nj = bloc(ouvrir());
  // This address differs from the built-in one, so its arrival proves that the full answer was
  // read.
  ASSERT_TRUE(
      attendreQue([&] { return nj->coordonnees().email == QStringLiteral("contact@groupevorsa.invalid"); }));
  // The links of the first opening are still in the list.
  ouverts.clear();
  nj->findChild<QPushButton*>(QStringLiteral("boutonWhatsApp"))->click();
  EXPECT_EQ(ouverts, QStringList{"https://wa.me/243970100201"});
  ComportementEssai refus;
  refus.statut = 200;
  // The telephone sent along with an error status must be ignored, hence a value that would be
  // noticed at once.
  refus.corps = R"({"status":"error","telephone":"0"})";
  aide().setComportement(kCheminContact, refus);
  nav->back();
  epuiserEvenements();
  nj = bloc(ouvrir());
  // One request per opening: the partial answer, the full one and this refusal.
  ASSERT_TRUE(attendreQue([&] { return aide().requetesRecues(kCheminContact).size() == 3; }));
  laisserPasserTempsReel(50);  // the refusal, once read, would change the number meanwhile
  EXPECT_EQ(nj->coordonnees().telephone, QString::fromUtf8(contactMeruva::kTelephoneDefaut));
}

class PageContact : public DemandeAssistance {
 protected:
  // Unlike ouvrir, this builds a new navigator at each call and so destroys the previous one.
  // Pointers to pages from an earlier call must not be used afterwards.
  ContactPage* ouvrirContact(int largeur = 1024, int hauteur = 600) {
    nav = std::make_unique<Navigateur>();
    nav->resize(largeur, hauteur);
    nav->push(new QWidget);
    nav->show();
    nav->push(QStringLiteral("ContactPage"), {});
    epuiserEvenements();
    return static_cast<ContactPage*>(nav->courant());
  }
  // The labels share one object name and come in the order telephone, WhatsApp, email.
  static QStringList valeurs(ContactPage* p) {
    QStringList l;
    for (QLabel* v : p->findChildren<QLabel*>(QStringLiteral("valeurContact"))) l << v->text();
    return l;
  }
  // The order is fixed, since tests pick buttons by index: 0 calls, 1 opens WhatsApp, 2 writes an
  // email.
  static QList<QPushButton*> boutons(ContactPage* p) {
    return {p->findChild<QPushButton*>(QStringLiteral("bouton_carteAppel")),
            p->findChild<QPushButton*>(QStringLiteral("bouton_carteWhatsApp")),
            p->findChild<QPushButton*>(QStringLiteral("bouton_carteEmail"))};
  }
};

TEST_F(PageContact, AdresseSeuleEtLiens) {
  ComportementEssai adresse;
  adresse.statut = 200;
  // Only the address is sent, so the company name and the three contact values must come from the
  // built-in details.
  adresse.corps = R"({"status":"success","adresse":"12, av. du Port"})";
  adresse.typeContenu = "application/json";
  aide().setComportement(kCheminContact, adresse);
  ContactPage* p = ouvrirContact();
  ASSERT_TRUE(attendreQue([&] { return !p->chargement(); }));
  EXPECT_EQ(p->findChild<QLabel*>(QStringLiteral("nomEntreprise"))->text(), QStringLiteral("Groupe VORSA"));
  EXPECT_EQ(p->findChild<QLabel*>(QStringLiteral("adresseContact"))->text(),
            QStringLiteral("12, av. du Port"));
  EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("ligneAdresse"))->isVisible());
  EXPECT_EQ(valeurs(p), (QStringList{QString::fromUtf8(contactMeruva::kTelephoneDefaut),
                                     QString::fromUtf8(contactMeruva::kWhatsAppDefaut),
                                     QString::fromUtf8(contactMeruva::kEmailDefaut)}));
  for (QPushButton* b : boutons(p)) b->click();
  // These links are not built like those of the assistance form: the WhatsApp link keeps the plus
  // sign and the encoded spaces, and the email link carries a subject and a body.
  EXPECT_EQ(
      ouverts,
      (QStringList{"tel:+243%20815%20550%20100", "https://wa.me/+243%20815%20550%20100",
                   "mailto:contact@meruva.invalid?subject=Saisir%20ici%20votre%20objet&body=Saisissez%20ici"
                   "%20votre%20message%2C%20en%20incluant%20le%20nom%20de%20votre%20entreprise%2C%20et%20num"
                   "%C3%A9ro%20de%20t%C3%A9l%C3%A9phone%2C"}));
  capturerDemande(nav.get(), QStringLiteral("contact_page"));

  // No telephone application: the red toast with the reason.
  ouvreurLien::setOuvertureExterne([](const QUrl&) { return false; });
  boutons(p)[0]->click();
  EXPECT_EQ(
      Avis::dernier(),
      QStringLiteral("Nous n'avons pas pu passer l'appel : Impossible d'ouvrir l'application téléphone."));
  // A space becomes %20 rather than a plus sign, and a "+" or "&" inside a value is escaped so
  // that it cannot pass for a separator. An empty value keeps its equals sign.
  EXPECT_EQ(ContactPage::encodeQueryParameters({{"a b", "c+d&e"}, {"x", ""}}),
            QStringLiteral("a%20b=c%2Bd%26e&x="));
}

TEST_F(PageContact, LargeurAdresseVideEtServeurMuet) {
  ComportementEssai blanc;
  blanc.statut = 200;
  // An address made of spaces counts as missing and hides its line, while the company name
  // replaces the built-in one.
  blanc.corps = R"({"status":"success","adresse":"   ","entreprise":"Vorsa SARL"})";
  blanc.typeContenu = "application/json";
  aide().setComportement(kCheminContact, blanc);
  ContactPage* p = ouvrirContact();
  ASSERT_TRUE(attendreQue([&] { return !p->chargement(); }));
  EXPECT_EQ(p->findChild<QLabel*>(QStringLiteral("nomEntreprise"))->text(), QStringLiteral("Vorsa SARL"));
  EXPECT_FALSE(p->findChild<QWidget*>(QStringLiteral("ligneAdresse"))->isVisible());
  // The column's width decides: 700 stacks the cards, 701 sets them side by side.
  QWidget* colonne = p->findChild<QWidget*>(QStringLiteral("carteAppel"))->parentWidget();
  for (const auto& [largeur, cote] : {std::pair{700, false}, std::pair{701, true}}) {
    colonne->setFixedWidth(largeur);
    epuiserEvenements();
    EXPECT_EQ(p->cotesACote(), cote) << largeur;
    // setFixedWidth moves both the minimum and the maximum, so both are loosened again after each
    // width.
    colonne->setMinimumWidth(0);
    colonne->setMaximumWidth(1100);
  }

  // A server that hangs: loading, buttons disabled, until the 15 s limit; then the built-in details.
  ComportementEssai attente;
  attente.delaiMs = 10 * 60 * 1000;
  aide().setComportement(kCheminContact, attente);
  // Replaces the navigator, so the earlier page and its column are gone from here on.
  p = ouvrirContact(1366, 768);
  // The clock has not moved yet, so the page must still be waiting for its answer.
  EXPECT_TRUE(p->chargement());
  EXPECT_FALSE(boutons(p)[2]->isEnabled());
  EXPECT_EQ(valeurs(p).first(), QStringLiteral("Chargement..."));
  capturerDemande(nav.get(), QStringLiteral("contact_page_chargement"));
  EXPECT_TRUE(expirerRequetes(15000));
  ASSERT_TRUE(attendreQue([&] { return !p->chargement(); }));
  EXPECT_TRUE(boutons(p)[2]->isEnabled());
  EXPECT_EQ(valeurs(p).first(), QString::fromUtf8(contactMeruva::kTelephoneDefaut));
  aide().effacerComportements();
}

TEST(GrilleEquipe, ColonnesEtTailles) {
  // The widths sit on either side of each threshold: 520, 900, 1300 and 1700. The last step goes
  // from 4 columns straight to 6.
  const std::pair<int, int> colonnes[] = {{519, 1},  {520, 2},  {899, 2},  {900, 3},
                                          {1299, 3}, {1300, 4}, {1699, 4}, {1700, 6}};
  for (const auto& [largeur, n] : colonnes) EXPECT_EQ(grilleEquipe(largeur).colonnes, n) << largeur;
  const GrilleEquipe a = grilleEquipe(400);
  // One column at 400 leaves 28 for the margins.
  EXPECT_DOUBLE_EQ(a.largeurCarte, 372);
  EXPECT_DOUBLE_EQ(a.tailleNom, 15);
  // Compared with a tolerance, as 12.9 has no exact binary form.
  EXPECT_NEAR(a.taillePoste, 12.9, 1e-9);
  EXPECT_DOUBLE_EQ(a.tailleVille, 12);
  EXPECT_DOUBLE_EQ(a.hauteurCarte, 120);
  const GrilleEquipe b = grilleEquipe(1000);
  // Three cards of 316 take 948 of the 1000. The remaining 52 agrees with the same 28 of margins
  // plus two gaps of 12.
  EXPECT_DOUBLE_EQ(b.largeurCarte, 316);
  EXPECT_DOUBLE_EQ(b.tailleNom, 19);
  EXPECT_DOUBLE_EQ(b.taillePoste, 16);
  EXPECT_DOUBLE_EQ(b.tailleVille, 15);
  EXPECT_NEAR(b.hauteurCarte, 421.35, 1e-9);
  // Two initials at most, from the first two words; the double space does not count as an empty
  // word.
  EXPECT_EQ(initialesEquipe(QStringLiteral("alpha  beta gamma")), QStringLiteral("AB"));
  EXPECT_EQ(initialesEquipe(QStringLiteral("  élodie ")), QStringLiteral("É"));
  EXPECT_EQ(initialesEquipe(QStringLiteral("   ")), QString());
  // A letter with a combining accent stays whole.
  EXPECT_EQ(initialesEquipe(QStringLiteral("e\u0301mile zoé")), QStringLiteral("E\u0301Z"));
}

class EquipeMeruva : public DemandeAssistance {
 protected:
  // The team view is a child of the page pushed, so it is searched for by name instead of being
  // taken as the current page.
  NotreEquipeVue* ouvrirEquipe(int largeur = 1024, int hauteur = 600) {
    nav = std::make_unique<Navigateur>();
    nav->resize(largeur, hauteur);
    nav->push(new QWidget);
    nav->show();
    nav->push(QStringLiteral("NotreEquipeScreen"), {});
    epuiserEvenements();
    return static_cast<NotreEquipeVue*>(
        nav->courant()->findChild<QWidget*>(QStringLiteral("NotreEquipeVue")));
  }
  // 0 while loading, 1 after a failure, 2 once an answer was accepted, even one without members.
  static int etat(NotreEquipeVue* v) { return v->findChild<QStackedWidget*>()->currentIndex(); }
};

TEST_F(EquipeMeruva, ListeAvisEtAppel) {
  NotreEquipeVue* v = ouvrirEquipe();
  ASSERT_TRUE(attendreQue([&] { return etat(v) == 2; }));
  EXPECT_EQ(v->nbCartes(), 3);
  const RequeteHttp q = aide().requetesRecues(QStringLiteral("/equipe")).first();
  EXPECT_EQ(q.parametre(QStringLiteral("t")), QStringLiteral("groupe-vorsa"));
  EXPECT_EQ(q.parametre(QStringLiteral("format")), QStringLiteral("json"));
  auto* appel = v->findChild<QPushButton*>(QStringLiteral("boutonAppelerEquipe"));
  EXPECT_EQ(appel->text(), QStringLiteral("Appeler le +243 970 100 200"));
  // The label shows the number in groups, but the link is dialled without the spaces, unlike the
  // contact page's.
  appel->click();
  EXPECT_EQ(ouverts, QStringList{"tel:+243970100200"});
  // Three columns at this width: the cards of one row side by side.
  const QList<QWidget*> cartes = v->findChildren<QWidget*>(QStringLiteral("_Carte"));
  ASSERT_EQ(cartes.size(), 3);
  EXPECT_EQ(cartes[0]->y(), cartes[2]->y());
  // Waits for the request of a missing image so that the screenshot comes after it. The outcome is
  // not asserted.
  attendreQue([&] { return aide().requetesRecues(QStringLiteral("/medias/absente.png")).size() == 1; });
  epuiserEvenements();
  capturerDemande(nav.get(), QStringLiteral("notre_equipe"));
  // 480 is under the 520 limit of grilleEquipe, so the cards stack in one column with the 120
  // height of the list layout.
  nav->resize(480, 700);
  epuiserEvenements();
  EXPECT_GT(cartes[1]->y(), cartes[0]->y());
  EXPECT_EQ(cartes[0]->height(), 120);
  capturerDemande(nav.get(), QStringLiteral("notre_equipe_liste"));
}

TEST_F(EquipeMeruva, VideEchecEtReessayer) {
  ComportementEssai vide;
  vide.statut = 200;
  // An answer with a notice but no members is a success with an empty team, not a failure.
  vide.corps = QStringLiteral(R"({"avis":"Vérifiez l'identité de l'agent."})").toUtf8();
  // The header announces ISO-8859-1 while the bytes are UTF-8. The accents checked below show that
  // the body is read as UTF-8 whatever the header says.
  vide.typeContenu = "application/json; charset=ISO-8859-1";
  aide().setComportement(QStringLiteral("/equipe"), vide);
  NotreEquipeVue* v = ouvrirEquipe();
  ASSERT_TRUE(attendreQue([&] { return etat(v) == 2; }));
  EXPECT_EQ(v->findChild<QLabel*>(QStringLiteral("texteEquipeVide"))->text(),
            QStringLiteral("L'équipe sera bientôt présentée ici."));
  EXPECT_EQ(v->findChild<QLabel*>(QStringLiteral("texteAvis"))->text(),
            QStringLiteral("Vérifiez l'identité de l'agent."));
  // Without a telephone in the answer there is no call button at all, rather than a disabled one.
  EXPECT_EQ(v->findChild<QPushButton*>(QStringLiteral("boutonAppelerEquipe")), nullptr);

  ComportementEssai absent;
  absent.statut = 404;
  absent.corps = "{}";
  aide().setComportement(QStringLiteral("/equipe"), absent);
  v = ouvrirEquipe();
  ASSERT_TRUE(attendreQue([&] { return etat(v) == 1; }));
  capturerDemande(nav.get(), QStringLiteral("notre_equipe_echec"));
  // The normal answer has to be back before the retry is clicked.
  aide().effacerComportements();
  v->findChild<QPushButton*>(QStringLiteral("boutonReessayer"))->click();
  // Read straight after the click, before any event runs: the view returns to loading at once.
  EXPECT_EQ(etat(v), 0);
  ASSERT_TRUE(attendreQue([&] { return etat(v) == 2; }));
  EXPECT_EQ(v->nbCartes(), 3);
}

TEST_F(EquipeMeruva, FeuilleAideOutilsTutorielEquipe) {
  QStringList ouvertes;
  // Empty pages stand under the names the tools open, and their builders log which one was asked
  // for. They hold a reference to the local list ouvertes, so they are unregistered at the end of
  // the test.
  for (const char* nom : {"CallivaScreen", "PrinterServicesScreen", "BrivexBareCodeScreen"})
    Pages::enregistrer(QString::fromLatin1(nom), [&ouvertes, nom](const QVariantMap&) {
      ouvertes << QString::fromLatin1(nom);
      return new QWidget;
    });
  nav = std::make_unique<Navigateur>();
  nav->resize(1024, 600);
  nav->push(new QWidget);
  nav->show();
  for (const char* nom : {"CallivaScreen", "PrinterServicesScreen", "BrivexBareCodeScreen"}) {
    // Closing may delete the sheet. QPointer then turns null, which is why the check below accepts
    // either a null or a hidden dialog.
    QPointer<QDialog> d = showAideSheet(nav->courant());
    auto* onglets = d->findChild<QTabWidget*>(QStringLiteral("ongletsAide"));
    // Tabs are addressed by position: 2 is the tools, 3 the tutorial and 4 the team. Inserting a
    // tab shifts these numbers.
    EXPECT_EQ(onglets->tabText(3), QStringLiteral("Tutoriel"));
    EXPECT_NE(qobject_cast<GuideMeruvaVue*>(onglets->widget(3)), nullptr);
    EXPECT_EQ(onglets->widget(4)->objectName(), QStringLiteral("NotreEquipeVue"));
    onglets->setCurrentIndex(2);
    d->findChild<QAbstractButton*>(QStringLiteral("outil_") + QString::fromLatin1(nom))->click();
    epuiserEvenements();
    EXPECT_TRUE(d.isNull() || !d->isVisible());
    // Returns to the first page so that each tool starts from the same place.
    nav->back();
    epuiserEvenements();
  }
  EXPECT_EQ(ouvertes, (QStringList{"CallivaScreen", "PrinterServicesScreen", "BrivexBareCodeScreen"}));
  // The team tab reads the list once shown, before anyone has signed in.
  QPointer<QDialog> d = showAideSheet(nav->courant());
  auto* onglets = d->findChild<QTabWidget*>(QStringLiteral("ongletsAide"));
  onglets->setCurrentIndex(4);
  auto* vue = static_cast<NotreEquipeVue*>(onglets->widget(4));
  ASSERT_TRUE(attendreQue([&] { return vue->nbCartes() == 3; }));
  onglets->setCurrentIndex(2);
  epuiserEvenements();
  capturerDemande(d, QStringLiteral("feuille_aide_outils"));
  d->reject();
  for (const char* nom : {"CallivaScreen", "PrinterServicesScreen", "BrivexBareCodeScreen"})
    Pages::retirer(QString::fromLatin1(nom));
}

TEST(FeuilleAideTextes, VersionBaseEtBoutique) {
  QCoreApplication::setApplicationVersion(QStringLiteral("2.3.1"));
  QCoreApplication::instance()->setProperty("buildNumber", QStringLiteral("57"));
  EXPECT_EQ(aideFlottant::ligneVersion(), QStringLiteral("Version 2.3.1 (build 57)"));
  // Without a version the whole line is empty, even though the build number is still set.
  QCoreApplication::setApplicationVersion(QString());
  EXPECT_EQ(aideFlottant::ligneVersion(), QString());
  struct Cas {
    int atteinte;
    QString texte;
    bool enRetard;
  };
  // The target is 64. At 63 the text gives both versions and is marked late; at 65, beyond the
  // target, it shows plainly and is not late; 0 gives no text.
  for (const Cas& c : {Cas{63, QStringLiteral("Base de données : v63 sur v64 — mise à jour en cours"), true},
                       Cas{64, QStringLiteral("Base de données : v64"), false},
                       Cas{65, QStringLiteral("Base de données : v65"), false}, Cas{0, QString(), false}}) {
    const aideFlottant::LigneBase l = aideFlottant::ligneBase(c.atteinte, 64);
    EXPECT_EQ(l.texte, c.texte) << c.atteinte;
    EXPECT_EQ(l.enRetard, c.enRetard) << c.atteinte;
  }
  EXPECT_EQ(aideFlottant::libelleBoutique(359), QStringLiteral("Boutique"));
  // 360 is the first width to get the long label.
  EXPECT_EQ(aideFlottant::libelleBoutique(360), QStringLiteral("Notre boutique"));
  const QStringList& s = aideFlottant::secteurs();
  // The sheet shows one chip per entry, so the next test expects the same count.
  EXPECT_EQ(s.size(), 38);
  EXPECT_EQ(s.first(), QStringLiteral("Vente en gros et détail"));
  EXPECT_EQ(s.last(), QStringLiteral("Parking"));
}

// The header, the "À propos" tab's actions and the colours that follow the theme, before sign-in.
TEST_F(EquipeMeruva, FeuilleAideEnTeteAProposEtTheme) {
  QCoreApplication::setApplicationVersion(QStringLiteral("2.3.1"));
  QCoreApplication::instance()->setProperty("buildNumber", QStringLiteral("57"));
  // The sheet's database line needs an open base; once it is ready, the version shown equals the
  // target.
  ouvrirBasePrete();
  QVariantMap pousse;
  // Keeps the arguments passed to the web screen, so the title and address can be checked without
  // loading anything.
  Pages::enregistrer(QStringLiteral("_EcranWeb"), [&pousse](const QVariantMap& a) {
    pousse = a;
    return new QWidget;
  });
  nav = std::make_unique<Navigateur>();
  nav->resize(1366, 768);
  nav->push(new QWidget);
  nav->show();
  auto* themes = new FournisseurTheme(nav.get());
  epuiserEvenements();
  // The colours checked first belong to the light theme, so the test makes sure of its starting
  // point.
  ASSERT_FALSE(themes->isDarkMode());

  QPointer<QDialog> d = showAideSheet(nav->courant());
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("texteVersion"))->text(),
            QStringLiteral("Version 2.3.1 (build 57)"));
  auto* base = d->findChild<QLabel*>(QStringLiteral("_VersionBase"));
  // The line stays hidden until the version has been read, hence the wait.
  ASSERT_TRUE(attendreQue([&] { return base->isVisible(); }));
  EXPECT_EQ(base->text(),
            QStringLiteral("Base de données : v") + QString::number(MigrationService::kVersionCible));
  auto* boutique = d->findChild<QPushButton*>(QStringLiteral("_BoutonBoutique"));
  EXPECT_EQ(boutique->text(), QStringLiteral("Notre boutique"));
  auto* theme = d->findChild<QAbstractButton*>(QStringLiteral("boutonTheme"));
  EXPECT_EQ(theme->accessibleName(), QStringLiteral("Passer en mode sombre"));
  EXPECT_EQ(d->findChildren<QLabel*>(QStringLiteral("puceSecteur")).size(), 38);
  EXPECT_EQ(d->findChildren<QWidget*>(QStringLiteral("_feature")).size(), 7);
  // The colour is searched for in the text of the label's style sheet, so the match depends on how
  // its hexadecimal digits are written, lower case included.
  const auto style = [&](const char* tuile) {
    return d->findChild<QWidget*>(QString::fromLatin1(tuile))
        ->findChild<QLabel*>(QStringLiteral("libelleAction"))
        ->styleSheet();
  };
  EXPECT_TRUE(style("actionWhatsApp").contains(QStringLiteral("128c4b")))
      << style("actionWhatsApp").toStdString();
  EXPECT_TRUE(style("actionEmail").contains(QStringLiteral("002060")));

  // Each tab at both sizes, in both themes.
  auto* onglets = d->findChild<QTabWidget*>(QStringLiteral("ongletsAide"));
  // One name per tab, in tab order. The loop below runs up to onglets->count(), so adding a tab
  // requires adding a name here.
  const char* noms[] = {"a_propos", "espace_parent", "outils", "tutoriel", "equipe"};
  for (const QSize taille : {QSize(1366, 768), QSize(1024, 600)}) {
    nav->resize(taille);
    epuiserEvenements();
    // Centres a sheet 760 wide over the bottom 86 % of the window. At 1366 x 768 it starts at x =
    // 303 and y = 107, with a height of 660.
    d->setGeometry(QRect(nav->mapToGlobal(QPoint((taille.width() - 760) / 2, taille.height() * 14 / 100)),
                         QSize(760, taille.height() * 86 / 100)));
    for (int i = 0; i < onglets->count(); ++i) {
      onglets->setCurrentIndex(i);
      epuiserEvenements();
      capturerDemande(
          d, QStringLiteral("feuille_aide_%1_%2").arg(QString::fromLatin1(noms[i])).arg(taille.width()));
    }
  }

  // The tools' heading follows a theme switch while the sheet is open.
  auto* titreOutils = d->findChild<QLabel*>(QStringLiteral("titreOutils"));
  EXPECT_TRUE(titreOutils->styleSheet().contains(QStringLiteral("002060")));
  // Applied while the sheet is open, so widgets that already exist have to restyle themselves.
  theme::appliquer(true);
  epuiserEvenements();
  EXPECT_FALSE(titreOutils->styleSheet().contains(QStringLiteral("002060")))
      << titreOutils->styleSheet().toStdString();
  EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("puceSecteur"))
                  ->styleSheet()
                  .contains(QStringLiteral("255, 255, 255")));
  theme::appliquer(false);
  epuiserEvenements();
  EXPECT_TRUE(titreOutils->styleSheet().contains(QStringLiteral("002060")));

  // The links close the sheet first; the shop opens its web screen.
  d->findChild<QAbstractButton*>(QStringLiteral("actionWhatsApp"))->click();
  epuiserEvenements();
  EXPECT_TRUE(d.isNull() || !d->isVisible());
  d = showAideSheet(nav->courant());
  d->findChild<QAbstractButton*>(QStringLiteral("actionEmail"))->click();
  // One link from each of two sheets: a click closes its sheet, so a new one is opened for the
  // next.
  EXPECT_EQ(ouverts, (QStringList{QStringLiteral("https://wa.me/243815550100"),
                                  QStringLiteral("mailto:contact@meruva.invalid?subject=Contact%20MERUVA")}));
  epuiserEvenements();
  d = showAideSheet(nav->courant());
  d->findChild<QPushButton*>(QStringLiteral("_BoutonBoutique"))->click();
  epuiserEvenements();
  EXPECT_TRUE(d.isNull() || !d->isVisible());
  EXPECT_EQ(pousse.value(QStringLiteral("titre")).toString(), QStringLiteral("Notre boutique"));
  EXPECT_EQ(pousse.value(QStringLiteral("url")).toString(), LiensMeruva::adresseBoutique().toString());
  // Leaves the shop page before the sheet is shown again.
  nav->back();

  // The theme tile switches, and the next sheet offers the way back.
  d = showAideSheet(nav->courant());
  d->findChild<QAbstractButton*>(QStringLiteral("boutonTheme"))->click();
  epuiserEvenements();
  EXPECT_TRUE(themes->isDarkMode());
  d = showAideSheet(nav->courant());
  EXPECT_EQ(d->findChild<QAbstractButton*>(QStringLiteral("boutonTheme"))->accessibleName(),
            QStringLiteral("Passer en mode clair"));
  d->reject();
  // The theme belongs to the whole process, so light is restored for what follows.
  themes->basculerTheme();
  epuiserEvenements();

  // A narrow window: the short label.
  nav->resize(340, 600);
  epuiserEvenements();
  d = showAideSheet(nav->courant());
  // A window of 340 is under the 360 limit of libelleBoutique.
  EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("_BoutonBoutique"))->text(),
            QStringLiteral("Boutique"));
  d->reject();
  // The builder refers to the local map pousse, so it is withdrawn before that map goes out of
  // scope.
  Pages::retirer(QStringLiteral("_EcranWeb"));
  // The version is set on the application itself and would otherwise carry over into later tests.
  QCoreApplication::setApplicationVersion(QString());
}
