/*
 * Checks the loyalty screens against a real test database, from number and date formats up to the
 * hub, report, history sheet and ledger list. Tests seed ledger rows or preferences first, then
 * show a screen, wait until it reports that loading is over, and read labels by object name.
 * Screens take their settings from preferences, the test clock and static hooks such as the map
 * token source, so these must be set before a screen is shown. Hooks and pages that capture local
 * variables are removed at the end of the test that sets them.
 */
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QToolButton>
#include <QUrl>
#include <QUuid>

#include "auth/preferences_protegees.h"
#include "core/chemins.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "ecrans_fixture.h"
#include "fidelite/elements_fidelite.h"
#include "fidelite/fidelite_client_screen.h"
#include "fidelite/fidelite_comptes_screen.h"
#include "fidelite/fidelite_feuilles.h"
#include "fidelite/fidelite_rapport_screen.h"
#include "fidelite/fidelite_reseau_screen.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "succursales/position_poste_service.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"

namespace {

// U+202F, the narrow no-break space expected between thousands. It is a different character from
// the U+00A0 expected between an amount and its currency, and a plain space would fail these
// comparisons too.
const QChar kEspaceFine(0x202F);

TEST(FidFormats, ChiffresEtDates) {
  namespace fp = formatPoints;
  // Decimals appear as needed: 15000 and 10 carry no comma, while 2.456 keeps three digits. A
  // value that rounds to nothing, such as -0.0001, must read "0" with no minus sign left in front.
  EXPECT_EQ(montants::formatQuantiteFr(1234.5), QStringLiteral("1") + kEspaceFine + QStringLiteral("234,5"));
  EXPECT_EQ(montants::formatQuantiteFr(15000), QStringLiteral("15") + kEspaceFine + QStringLiteral("000"));
  EXPECT_EQ(montants::formatQuantiteFr(10), QStringLiteral("10"));
  EXPECT_EQ(montants::formatQuantiteFr(2.456), QStringLiteral("2,456"));
  EXPECT_EQ(montants::formatQuantiteFr(-0.0001), QStringLiteral("0"));
  // The reader returns an optional, and value_or(0) turns a missing value into 0. Unreadable text
  // and a null variant therefore both compare as 0, while "7,25" is read with its decimal comma.
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QStringLiteral("7,25")).value_or(0), 7.25);
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QStringLiteral("abc")).value_or(0), 0);
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QVariant()).value_or(0), 0);
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QVariant(12.5)).value_or(0), 12.5);
  EXPECT_EQ(FideliteRapportScreen::libellePeriode(QDate(2026, 12, 1), QDate(2026, 12, 15)),
            QStringLiteral("du 01/12/2026 au 15/12/2026"));
  // Two null dates mean that no period is set, which has its own wording instead of empty dates.
  EXPECT_EQ(FideliteRapportScreen::libellePeriode({}, {}), QStringLiteral("depuis toujours"));
  // February of a leap year: the last day must come from the calendar, 29 here, and both bounds
  // belong to the month.
  const auto [d, f] = FideliteClientScreen::bornesDuMois(QDate(2024, 2, 10));
  EXPECT_EQ(d, QDate(2024, 2, 1));
  EXPECT_EQ(f, QDate(2024, 2, 29));
}

TEST(FidFormats, LibellesDesMouvements) {
  // The source name is added for the two sponsor roles when it is not empty; without it the
  // sentence stops before "de". Role codes match by exact case, so "parrain" gives an empty label
  // just like an empty role.
  const struct {
    const char *role, *source, *attendu;
  } cas[] = {{"ACHETEUR", "", "Son achat"},
             {"PARRAIN", "Bo", "Comme parrain direct de Bo"},
             {"PARRAIN", "", "Comme parrain direct"},
             {"PARRAIN2", "Bo", "Comme parrain 2 de Bo"},
             {"PARRAIN2", "", "Comme parrain 2"},
             {"MONNAIE", "", "Monnaie gardée en points"},
             {"ENTREPRISE", "", "Part non distribuée"},
             {"ACHAT", "", "Points achetés"},
             {"parrain", "Bo", ""},
             {"", "", ""}};
  // The role is streamed into the failure message because the loop would otherwise not tell which
  // case broke.
  for (const auto& c : cas)
    EXPECT_EQ(FeuilleHistorique::libelleRole(QString::fromUtf8(c.role), QString::fromUtf8(c.source)),
              QString::fromUtf8(c.attendu))
        << c.role;
}

// Adds to the shared fixture a way to write ledger rows directly, so a test can choose dates,
// statuses, branches and roles without going through a sale.
class FidEcransDivers : public FidEcrans {
 protected:
  // The defaults describe an active line (status 0) of branch S1 with no role. Points are a
  // variant so that whole and decimal numbers are both bound with their own type.
  static void ligneComplete(const QString& client, const QString& type, const QVariant& point,
                            const QString& jour, const QString& status = QStringLiteral("0"),
                            const QString& suc = QStringLiteral("S1"), const QString& role = {}) {
    // Lives until the function returns, so the raw write below runs inside this scope. The raw
    // DELETE in the report test opens the same scope.
    const proprietaires::PorteeEssai essai;
    // A null client name is stored as SQL NULL, not as empty text, which the ledger test relies
    // on. The phone is the same on all rows and contains a 5, which counts in the search for "5"
    // further down.
    base().rawUpdate(
        QStringLiteral("INSERT INTO gestion_fidelite (iu, client, telephone, facture, type, point, "
                       "date_operation, status, role, user, idm, id_suc, etat) "
                       "VALUES (?, ?, '0815', 'F-12', ?, ?, ?, ?, ?, 'Awa', 'M1', ?, 'ok')"),
        {QUuid::createUuid().toString(), client.isNull() ? QVariant() : QVariant(client), type, point, jour,
         status, role, suc});
  }
};

// ---------------------------------------------------------------- history sheet

TEST_F(FidEcransDivers, HistoriqueLignesEtVide) {
  // The account is opened with a phone, which is then replaced by blanks. A blank phone must count
  // as none: the sheet falls back to the account number and explains why the lists are empty.
  CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0888"), std::nullopt, true);
  poserTelephone(a, QStringLiteral("   "));
  pref(QStringLiteral("role"), QStringLiteral("User"));
  auto* e = montrer(new FideliteComptesScreen);
  // The task is started without waiting for its end, since it has to stay open while the test
  // looks for the dialog it shows.
  lancerTache(e->historique(a), QStringLiteral("test"));
  auto* f = static_cast<FeuilleHistorique*>(attendreDialogue(QStringLiteral("feuilleHistorique")));
  ASSERT_TRUE(f);
  // The counters and the "nothing yet" labels are read once loading has ended; before that they
  // would not yet reflect the answer.
  ASSERT_TRUE(attendreQue([f] { return !f->chargement(); }));
  EXPECT_EQ(texte(f, QStringLiteral("identiteHistorique")), QStringLiteral("Numéro ") + a.numero);
  EXPECT_EQ(texte(f, QStringLiteral("compteAchats")), QStringLiteral("(0)"));
  EXPECT_EQ(texte(f, QStringLiteral("comptePoints")), QStringLiteral("(0)"));
  EXPECT_TRUE(enfant<QLabel>(f, QStringLiteral("aucunAchat")));
  EXPECT_TRUE(enfant<QLabel>(f, QStringLiteral("aucunMouvement")));
  EXPECT_TRUE(textes(f).join('|').contains(QStringLiteral("Ce compte n'a pas de téléphone")));

  // The sheet is now fed by hand, without the database. Numbers come as int, double and text
  // ("1234", "3") on purpose, and the second movement lacks a date and an invoice.
  QVariantMap h;
  h.insert(QStringLiteral("achats"), QVariantList{QVariantMap{{"date_operation", "2024-03-05 14:20:00"},
                                                              {"facture", "F-1"},
                                                              {"total", 15000},
                                                              {"devise", "FC"},
                                                              {"articles", "3"}}});
  h.insert(QStringLiteral("points"), QVariantList{QVariantMap{{"date_operation", "2024-03-05"},
                                                              {"facture", "F-1"},
                                                              {"type", "Sortie"},
                                                              {"point", 12.5},
                                                              {"role", "ACHETEUR"}},
                                                  QVariantMap{{"date_operation", ""},
                                                              {"type", "Entree"},
                                                              {"point", "1234"},
                                                              {"role", "PARRAIN"},
                                                              {"source_nom", "Bo"}}});
  f->montrer(h);
  QStringList montants, rouges, premieres;
  // Collects the rows in the order they sit in the sheet: purchases first, then point movements.
  // The expected lists below depend on that order.
  for (QWidget* l : f->findChildren<QWidget*>(QStringLiteral("ligneHisto"))) {
    auto* m = enfant<QLabel>(l, QStringLiteral("montantLigne"));
    montants << m->text();
    if (m->property("rouge").toBool()) rouges << m->text();
    premieres << texte(l, QStringLiteral("premiereLigne"));
  }
  const QString mille = QStringLiteral("1") + kEspaceFine + QStringLiteral("234");
  // The sign comes from the type, not from the stored number: "Sortie" with 12.5 gives "- 12,5 pt"
  // and "Entree" with "1234" gives "+ 1 234 pt". Exits alone are flagged red.
  EXPECT_EQ(montants,
            (QStringList{QStringLiteral("15") + kEspaceFine + QStringLiteral("000\u00a0FC"),
                         QStringLiteral("- 12,5 pt"), QStringLiteral("+ ") + mille + QStringLiteral(" pt")}));
  EXPECT_EQ(rouges, QStringList{QStringLiteral("- 12,5 pt")});
  // The time of day is dropped from the purchase date. With neither date nor invoice, the
  // separator stays alone on the line.
  EXPECT_EQ(premieres, (QStringList{QStringLiteral("05/03/2024  ·  F-1"),
                                    QStringLiteral("05/03/2024  ·  F-1"), QStringLiteral("  ·  ")}));
  EXPECT_EQ(texte(f, QStringLiteral("compteAchats")), QStringLiteral("(1)"));
  const QString tout = textes(f).join('|');
  EXPECT_TRUE(tout.contains(QStringLiteral("3 article(s)")));
  EXPECT_TRUE(tout.contains(QStringLiteral("Comme parrain direct de Bo")));
  capturer(f, QStringLiteral("feuille_historique"));
}

// ---------------------------------------------------------------- hub

TEST_F(FidEcransDivers, HubCartesParRoleEtRegles) {
  // Freezes "today" at 17 December 2026, so the day and month totals checked below do not depend
  // on when the test runs.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
  pref(QStringLiteral("devise"), QStringLiteral("USD"));
  pref(QStringLiteral("nombre_jour_point"), QStringLiteral("30"));
  struct Cas {
    const char* role;
    bool carte;
  };
  // The branch card depends on the exact role "Admin"; lower case "admin" is treated like an
  // ordinary user. The change card is absent in all three cases, as no MONNAIE line exists yet.
  for (const Cas c : {Cas{"User", false}, Cas{"admin", false}, Cas{"Admin", true}}) {
    pref(QStringLiteral("role"), QString::fromUtf8(c.role));
    auto* h = montrer(new FideliteReseauScreen);
    ASSERT_TRUE(attendreQue([h] { return h->charge(); }));
    EXPECT_EQ(enfant<QWidget>(h, QStringLiteral("cartePostes")) != nullptr, c.carte) << c.role;
    EXPECT_FALSE(enfant<QWidget>(h, QStringLiteral("carteMonnaie")));
    EXPECT_EQ(texte(h, QStringLiteral("regleValeurPoint")), QStringLiteral("1 pt = 1\u00a0USD"));
    EXPECT_EQ(texte(h, QStringLiteral("reglePlafond")),
              QStringLiteral("aucun : le client peut tout régler en points"));
    // A validity of 30 days left in the preferences makes the notice mention it, to say that
    // points no longer expire.
    EXPECT_TRUE(texte(h, QStringLiteral("noticeAnciensTaux"))
                    .endsWith(QStringLiteral("La validité de 30 jours : les points ne périment plus.")));
    if (c.carte) capturer(h->window(), QStringLiteral("hub"));
    // Leaves the hub so that the next role is read by a new screen.
    _nav->back();
  }

  // Change kept this month; the network off; the cap on.
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Entree"), 2.5, QStringLiteral("2026-12-17"), "0", "S1",
                QStringLiteral("MONNAIE"));
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Entree"), 1000, QStringLiteral("2026-12-02"), "0",
                "S1", QStringLiteral("MONNAIE"));
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Entree"), 7, QStringLiteral("2026-11-30"), "0", "S1",
                QStringLiteral("MONNAIE"));
  pref(QStringLiteral("fid_plafond_actif"), QStringLiteral("oui"));
  auto* h = montrer(new FideliteReseauScreen);
  ASSERT_TRUE(attendreQue([h] { return h->charge(); }));
  // The day counts the line of the 17th, 2.5. The month adds the line of the 2nd, so 2.5 + 1000 =
  // 1002.5. The 7 points of 30 November stay out.
  EXPECT_EQ(texte(h, QStringLiteral("monnaieJour")), QStringLiteral("2,5 point(s)"));
  EXPECT_EQ(texte(h, QStringLiteral("monnaieMois")),
            QStringLiteral("1") + kEspaceFine + QStringLiteral("002,5 point(s)"));
  capturer(h->window(), QStringLiteral("hub_monnaie"));
  _nav->back();

  // With the network off, the hub shows the banner and the plain earning rule, 1 point for 1000
  // USD, where the amount has no thousands space. A validity of 0 reads as no time limit, and the
  // old-rates notice disappears.
  reseau(false);
  reglerPreferences({"nombre_jour_point=0", "points_fidelite=1", "montant_points=1000"});
  h = montrer(new FideliteReseauScreen);
  ASSERT_TRUE(attendreQue([h] { return h->charge(); }));
  EXPECT_EQ(texte(h, QStringLiteral("banniereEteinte")),
            QStringLiteral("La fidélité parrainée est éteinte. Vous pouvez la rallumer dans le Profil."));
  EXPECT_EQ(texte(h, QStringLiteral("reglePointsGagnes")), QStringLiteral("1 pt pour 1000 USD"));
  EXPECT_EQ(texte(h, QStringLiteral("regleValidite")), QStringLiteral("sans limite de temps"));
  EXPECT_FALSE(enfant<QLabel>(h, QStringLiteral("noticeAnciensTaux")));
  capturer(h->window(), QStringLiteral("hub_eteint"));
}

// Follows the map link from tap to page: the token is escaped in the address, a second tap during
// the request is ignored, and a missing token ends in a message.
TEST_F(FidEcransDivers, HubCarteJetonEncodeEtSecondTapIgnore) {
  // A raw "+" may be read as a space and a raw "&" would start another parameter, so both must be
  // escaped. The "é" becomes two UTF-8 bytes, %C3%A9.
  EXPECT_EQ(QUrl(FideliteReseauScreen::adresseCarte(QStringLiteral("a+b&c=d é"))).query(QUrl::FullyEncoded),
            QStringLiteral("t=a%2Bb%26c%3Dd%20%C3%A9"));
  EXPECT_TRUE(FideliteReseauScreen::adresseCarte(QStringLiteral("x"))
                  .contains(QStringLiteral("/meruva/mob/carte_positions.php?t=x")));

  pref(QStringLiteral("role"), QStringLiteral("Admin"));
  int demandes = 0;
  std::optional<QString> reponse = QStringLiteral("a+b&c");
  // This token source counts its calls and answers after 150 ms, which leaves time for a second
  // tap while the first request is pending. It captures the answer by reference, so the test can
  // change it between taps.
  FideliteReseauScreen::setJetonCarte([&]() -> QCoro::Task<std::optional<QString>> {
    ++demandes;
    co_await attendreTantQueVit(qApp, std::chrono::milliseconds(150));
    co_return reponse;
  });
  QString url;
  // A bare widget is registered under the page name, so the address given to the page can be read
  // without loading a map.
  Pages::enregistrer(QStringLiteral("MyInAppWebView"), [&](const QVariantMap& a) {
    url = a.value(QStringLiteral("url")).toString();
    return new QWidget;
  });
  auto* h = montrer(new FideliteReseauScreen);
  ASSERT_TRUE(attendreQue([h] { return h->charge(); }));
  cliquer(h, QStringLiteral("ligneCarte"));
  // The flag must be up as soon as the first tap returns. The next tap then falls inside the wait,
  // and the counter stays at 1.
  EXPECT_TRUE(h->ouvertureCarte());
  cliquer(h, QStringLiteral("ligneCarte"));
  ASSERT_TRUE(attendreQue([&] { return !url.isEmpty(); }));
  EXPECT_EQ(demandes, 1);
  EXPECT_TRUE(url.endsWith(QStringLiteral("carte_positions.php?t=a%2Bb%26c")));
  _nav->back();

  // An empty optional now stands for a refused or failed request.
  reponse.reset();
  // The tap below would be ignored like the second one if the previous opening were still marked
  // as running.
  ASSERT_TRUE(attendreQue([h] { return !h->ouvertureCarte(); }));
  cliquer(h, QStringLiteral("ligneCarte"));
  ASSERT_TRUE(attendreQue([&] { return !barre(h).isEmpty(); }));
  EXPECT_EQ(barre(h),
            QStringLiteral("Carte indisponible : serveur injoignable, ou accès réservé au propriétaire."));
  EXPECT_EQ(demandes, 2);
  // Both hooks refer to local variables of this test and outlive it if left in place, so they are
  // removed before it returns.
  FideliteReseauScreen::setJetonCarte({});
  Pages::retirer(QStringLiteral("MyInAppWebView"));
}

// Same link, but with the token asked from the test server, to check that the server itself
// decides who may see the map.
TEST_F(FidEcransDivers, HubCarteParLeServeur) {
  // Creates an account straight in the server's database and reads back its idm. The first call
  // passes none and takes the one stored for the owner; the second passes that value, which ties
  // the cashier to the same owner.
  const auto creer = [this](const QString& email, const QString& role, std::optional<qint64> idm) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      UtilisateurEssai u;
      u.email = email;
      u.motDePasse = QStringLiteral("pw");
      u.entreprise = QStringLiteral("Quovane");
      u.secteur = QStringLiteral("boutique");
      u.role = role;
      u.idm = idm;
      const qint64 id = utilisateurs_essai::creerUtilisateur(b, u);
      return b.rawQuery(QStringLiteral("SELECT idm FROM utilisateurs WHERE id = ?"), {id})
          .first()
          .first()
          .toLongLong();
    });
  };
  const qint64 idm = creer(QStringLiteral("chef@q.cd"), QStringLiteral("Admin"), std::nullopt);
  creer(QStringLiteral("caisse@q.cd"), QStringLiteral("User"), idm);
  pref(QStringLiteral("idm"), QString::number(idm));
  // The local role stays "Admin" for both accounts, so the card is shown to the cashier too. The
  // refusal checked below therefore comes from the server, not from a hidden card.
  pref(QStringLiteral("role"), QStringLiteral("Admin"));
  PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, QStringLiteral("pw"));
  FideliteReseauScreen::setJetonCarte(&PositionPosteService::jetonCarte);
  QString url;
  Pages::enregistrer(QStringLiteral("MyInAppWebView"), [&](const QVariantMap& a) {
    url = a.value(QStringLiteral("url")).toString();
    return new QWidget;
  });
  for (const char* email : {"chef@q.cd", "caisse@q.cd"}) {
    // The user name is what changes between the two rounds; the stored password fits both
    // accounts.
    pref(QStringLiteral("username"), QString::fromUtf8(email));
    // Clears the owner's address, otherwise the cashier's round would find it and fail.
    url.clear();
    auto* h = montrer(new FideliteReseauScreen);
    ASSERT_TRUE(attendreQue([h] { return h->charge(); }));
    cliquer(h, QStringLiteral("ligneCarte"));
    if (QString::fromUtf8(email).startsWith(QStringLiteral("chef"))) {
      ASSERT_TRUE(attendreQue([&] { return !url.isEmpty(); }));
      EXPECT_TRUE(url.contains(QStringLiteral("/meruva/mob/carte_positions.php?t=")));
      _nav->back();  // the map page
    } else {
      // The server keeps the map to the owner: no token.
      ASSERT_TRUE(attendreQue([&] { return !barre(h).isEmpty(); }));
      EXPECT_TRUE(url.isEmpty());
    }
    _nav->back();
  }
  FideliteReseauScreen::setJetonCarte({});
  Pages::retirer(QStringLiteral("MyInAppWebView"));
}

// ---------------------------------------------------------------- report

TEST_F(FidEcransDivers, RapportPorteesPeriodeEtPied) {
  // Names the current branch, which the scope list must show last, marked "(ici)", after the whole
  // company and the other branches found in the ledger.
  pref(QStringLiteral("nomsuccursale"), QStringLiteral("Gombe"));
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Entree"), 1234.5, QStringLiteral("2026-12-05"));
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Sortie"), 34.5, QStringLiteral("2026-12-20"));
  ligneComplete(QStringLiteral("Bo"), QStringLiteral("Entree"), 10, QStringLiteral("2026-11-05"), "0", "3");
  ligneComplete(QStringLiteral("Firme"), QStringLiteral("Entree"), 4, QStringLiteral("2026-11-05"), "0", "3",
                QStringLiteral("ENTREPRISE"));
  auto* r = montrer(new FideliteRapportScreen);
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  QStringList libelles;
  for (const auto& c : r->choixSuccursales()) libelles << c.second;
  EXPECT_EQ(libelles, (QStringList{QStringLiteral("Toute l'entreprise"), QStringLiteral("Succursale 3"),
                                   QStringLiteral("Gombe (ici)")}));
  // Four movements but two clients: the company's own share, with role ENTREPRISE, is not a client
  // line.
  EXPECT_EQ(r->lignes().size(), 2);
  EXPECT_EQ(texte(r, QStringLiteral("nombreClients")), QStringLiteral("2 client(s)"));
  // Earned is 1234.5 + 10 = 1244.5, without the company's 4. Spent is 34.5, which leaves 1244.5 -
  // 34.5 = 1210.
  EXPECT_EQ(texte(r, QStringLiteral("totalGagnes")),
            QStringLiteral("1") + kEspaceFine + QStringLiteral("244,5"));
  EXPECT_EQ(texte(r, QStringLiteral("totalDepenses")), QStringLiteral("34,5"));
  EXPECT_EQ(texte(r, QStringLiteral("totalRestants")),
            QStringLiteral("1") + kEspaceFine + QStringLiteral("210"));
  EXPECT_FALSE(enfant<QWidget>(r, QStringLiteral("carteNatures"))->isHidden());
  EXPECT_TRUE(enfant<QToolButton>(r, QStringLiteral("exporterPdf"))->isEnabled());
  capturer(r->window(), QStringLiteral("rapport"));

  // The task waits on its dialog, so it is started first and the dates are then chosen in that
  // dialog.
  lancerTache(r->choisirPeriode(), QStringLiteral("test"));
  choisirDansLeDialogue(QDate(2026, 12, 1), QDate(2026, 12, 15));
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  // Branch 3 has no movement from 1 to 15 December, since Bo's line there dates from November.
  // Period and branch must apply together.
  r->choisirSuccursale(QStringLiteral("3"));
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  EXPECT_TRUE(texte(r, QStringLiteral("aidePortee"))
                  .startsWith(QStringLiteral(
                      "Points gagnés et dépensés du 01/12/2026 au 15/12/2026 dans cette succursale.")));
  // Balances ignore the scope: both clients stay, with nothing earned there.
  EXPECT_EQ(r->lignes().size(), 2);
  EXPECT_EQ(enfant<QPushButton>(r, QStringLiteral("periode"))->text(), QStringLiteral("Période choisie"));
  r->retirerPeriode();
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  EXPECT_TRUE(texte(r, QStringLiteral("aidePortee")).contains(QStringLiteral("depuis toujours")));
  _nav->back();

  // Without a branch name, the current branch gets a generic label in the list.
  pref(QStringLiteral("nomsuccursale"), QString());
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("DELETE FROM gestion_fidelite"));
  }
  // A movement of 0 points does not fill the report: the empty message shows, the export is
  // disabled, and the card and footer are hidden.
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Entree"), 0, QStringLiteral("2026-12-05"));
  r = montrer(new FideliteRapportScreen);
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  EXPECT_EQ(r->choixSuccursales().last().second, QStringLiteral("Cette succursale"));
  EXPECT_EQ(texte(r, QStringLiteral("videRapport")),
            QStringLiteral("Aucun point enregistré pour le moment."));
  EXPECT_FALSE(enfant<QToolButton>(r, QStringLiteral("exporterPdf"))->isEnabled());
  EXPECT_TRUE(enfant<QWidget>(r, QStringLiteral("carteNatures"))->isHidden());
  EXPECT_TRUE(enfant<QWidget>(r, QStringLiteral("piedRapport"))->isHidden());
  // Choosing a branch is enough to change the empty message, even with no period set, since the
  // scope may now be the reason for the empty list.
  r->choisirSuccursale(QStringLiteral("S1"));
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  EXPECT_EQ(texte(r, QStringLiteral("videRapport")),
            QStringLiteral("Aucun point enregistré dans cette succursale sur la période choisie."));
}

// The report reads on a worker: a scope changed while the first read runs shows only the second
// answer, never the first one in between.
TEST_F(FidEcransDivers, RapportLanceDeuxFoisNAppliqueQueLaSeconde) {
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Entree"), 50, QStringLiteral("2026-12-05"));
  ligneComplete(QStringLiteral("Bo"), QStringLiteral("Entree"), 10, QStringLiteral("2026-11-05"), "0", "3");
  auto* r = montrer(new FideliteRapportScreen);
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  ASSERT_EQ(r->lignes().size(), 2);
  auto* liste = enfant<QListView>(r, QStringLiteral("listeRapport"));
  ASSERT_NE(liste, nullptr);
  // Each answer applied to the list resets its model, so the number of resets tells how many
  // answers were applied. The spy is set after the first load, which must not count.
  QSignalSpy remises(liste->model(), &QAbstractItemModel::modelReset);
  // Both calls run without returning to the event loop between them, so the second read is asked
  // for before the first answer can be applied.
  r->poserPeriode(QDate(2026, 11, 1), QDate(2026, 11, 30));
  r->choisirSuccursale(QStringLiteral("3"));
  EXPECT_TRUE(r->chargement());
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  laisserPasserTempsReel(50);  // the first read, were it still applied, would land meanwhile
  EXPECT_EQ(remises.count(), 1) << "the first answer was applied too";
  QStringList clients;
  for (const Row& l : r->lignes()) clients << l.value(QStringLiteral("client")).toString();
  // Sorted because this test checks who is listed, not in which order.
  clients.sort();
  // Ana keeps her balance but earned nothing in branch 3: both rows, Bo's earnings only.
  EXPECT_EQ(clients, (QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}));
  for (const Row& l : r->lignes())
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("accumule")).toDouble(),
                     l.value(QStringLiteral("client")) == QStringLiteral("Bo") ? 10 : 0);
}

TEST_F(FidEcransDivers, RapportPdfTroisPagesEtSauvegarde) {
  // With no company name, the first page must carry the application's name instead.
  pref(QStringLiteral("entreprise"), QString());
  // Enough clients to run onto a third page. The names avoid the word "Client", which the checks
  // below use to spot the table header.
  for (int i = 0; i < 110; ++i)
    ligneComplete(QStringLiteral("Membre %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Entree"),
                  10 + i, QStringLiteral("2026-12-05"));
  auto* r = montrer(new FideliteRapportScreen);
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  int pages = 0;
  // The page count given back through the pointer is compared with the count read from the
  // finished document.
  const QByteArray pdf = r->pdf(&pages);
  EXPECT_EQ(pages, 3);
  const PdfLu doc(pdf);
  ASSERT_TRUE(doc.ouvert());
  ASSERT_EQ(doc.pages(), 3);
  const QStringList texte = doc.textes();
  EXPECT_TRUE(texte[0].contains(QStringLiteral("MERUVA")));
  EXPECT_TRUE(texte[0].contains(QStringLiteral("RAPPORT DES POINTS DE FIDÉLITÉ")));
  // The table header belongs to the first page alone. The search respects case, so the "110
  // client(s)" total on the last page does not match it.
  EXPECT_TRUE(texte[0].contains(QStringLiteral("Client")));
  EXPECT_FALSE(texte[1].contains(QStringLiteral("Client")));
  EXPECT_FALSE(texte[2].contains(QStringLiteral("Client")));
  EXPECT_TRUE(texte[2].contains(QStringLiteral("110 client(s)")));
  EXPECT_TRUE(texte[2].contains(QStringLiteral("Restants n'est pas Gagnés moins Dépensés")));
  // The note about branch figures must be absent for the whole company; it appears on the last
  // page once a branch is chosen, as checked next.
  EXPECT_FALSE(texte.join(' ').contains(QStringLiteral("sont ceux de cette succursale")));

  r->choisirSuccursale(QStringLiteral("S1"));
  ASSERT_TRUE(attendreQue([r] { return !r->chargement(); }));
  const PdfLu doc2(r->pdf());
  ASSERT_TRUE(doc2.ouvert());
  EXPECT_TRUE(doc2.texte(doc2.pages() - 1).contains(QStringLiteral("sont ceux de cette succursale")));

  QStringList poussees;
  // Catches the reader page and keeps the path it receives, which is how the test learns where the
  // file was saved.
  Pages::enregistrer(QStringLiteral("LirePDF"), [&](const QVariantMap& a) {
    poussees << a.value(QStringLiteral("chemin")).toString();
    return new QWidget;
  });
  // The export first shows a dialog; saving from it writes the file and then opens the reader on
  // it.
  cliquer(r, QStringLiteral("exporterPdf"));
  QDialog* d = attendreDialogue(QStringLiteral("RapportGenere"));
  ASSERT_TRUE(d);
  capturer(d, QStringLiteral("rapport_genere"));
  cliquer(d, QStringLiteral("sauvegarder"));
  ASSERT_TRUE(attendreQue([&] { return !poussees.isEmpty(); }));
  EXPECT_TRUE(poussees.first().contains(QStringLiteral("/Quovane/points_fidelite_")));
  EXPECT_TRUE(QFile::exists(poussees.first()));
  Pages::retirer(QStringLiteral("LirePDF"));
}

// ---------------------------------------------------------------- ledger lines

TEST_F(FidEcransDivers, LignesDuMoisRechercheEtAnnulation) {
  // The list opens on the current month, so the fixed clock makes that month December 2026.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
  // Three lines must show: the first and last day of the month and one with no client. Status 5
  // does not hide a line, status 1 does. The others fall one day outside the month on either side,
  // are cancelled, or belong to another branch.
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Entree"), 12.0, QStringLiteral("2026-12-01"));
  ligneComplete(QStringLiteral("Ana"), QStringLiteral("Sortie"), -3.0, QStringLiteral("2026-12-31"), "5");
  ligneComplete(QString(), QStringLiteral("Entree"), 0.0, QStringLiteral("2026-12-10"));
  ligneComplete(QStringLiteral("Hors mois"), QStringLiteral("Entree"), 1, QStringLiteral("2027-01-01"));
  ligneComplete(QStringLiteral("Hors mois"), QStringLiteral("Entree"), 1, QStringLiteral("2026-11-30"));
  ligneComplete(QStringLiteral("Annulee"), QStringLiteral("Entree"), 1, QStringLiteral("2026-12-10"), "1");
  ligneComplete(QStringLiteral("Autre suc"), QStringLiteral("Entree"), 1, QStringLiteral("2026-12-10"), "0",
                "S2");
  auto* e = montrer(new FideliteClientScreen);
  // This list is already loaded when the screen is shown, so no wait is needed before reading it.
  ASSERT_FALSE(e->chargement());
  const auto clients = [&] {
    QStringList l;
    for (const Row& r : e->affichees()) l << r.value(QStringLiteral("client")).toString();
    return l;
  };
  EXPECT_EQ(clients(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Ana"), QString()}));
  QStringList points, sens;
  for (QWidget* c : e->findChildren<QWidget*>(QStringLiteral("carteLigne"))) {
    points << texte(c, QStringLiteral("pointsLigne"));
    sens << texte(c, QStringLiteral("sensLigne"));
  }
  // Here the sign is that of the stored value, -3, while the direction label comes from the type.
  // A line of 0 points still reads as a credit because it is an entry.
  EXPECT_EQ(points,
            (QStringList{QStringLiteral("12 pts"), QStringLiteral("-3 pts"), QStringLiteral("0 pts")}));
  EXPECT_EQ(sens, (QStringList{QStringLiteral("Crédit"), QStringLiteral("Débit"), QStringLiteral("Crédit")}));
  capturer(e->window(), QStringLiteral("lignes"));

  // The search ignores case and looks at the movement type too: "entree" finds the two entries and
  // leaves out the exit.
  saisir(e, QStringLiteral("rechercheLignes"), QStringLiteral("entree"));
  EXPECT_EQ(e->affichees().size(), 2);
  saisir(e, QStringLiteral("rechercheLignes"),
         QStringLiteral("5"));  // status 5, and the phone 0815 of every line
  EXPECT_EQ(e->affichees().size(), 3);
  saisir(e, QStringLiteral("rechercheLignes"), QStringLiteral("zzz"));
  EXPECT_TRUE(e->affichees().isEmpty());
  EXPECT_TRUE(enfant<QLabel>(e, QStringLiteral("aucunClient"))->isVisible());
  // Clears the filter so that the full list is back and index 2 below points at the line without a
  // client.
  saisir(e, QStringLiteral("rechercheLignes"), QString());

  // The id is taken before the removal, so the row can be read again in the database once it has
  // left the screen.
  const qint64 id = e->affichees().at(2).value(QStringLiteral("id")).toLongLong();
  lancerTache(e->confirmerSuppression(id, QStringLiteral("ce client")), QStringLiteral("test"));
  QDialog* d = attendreDialogue(QStringLiteral("confirmationSuppression"));
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, QStringLiteral("question")),
            QStringLiteral("Voulez-vous vraiment supprimer le client ce client ?"));
  capturer(d, QStringLiteral("lignes_confirmation"));
  cliquer(d, QStringLiteral("supprimer"));
  ASSERT_TRUE(attendreQue([&] { return barre(e) == QStringLiteral("Client supprimé avec succès"); }));
  EXPECT_EQ(e->affichees().size(), 2);
  // Removing a line keeps its row and marks it: status becomes 1 and etat becomes "no".
  const Rows r =
      base().rawQuery(QStringLiteral("SELECT status, etat FROM gestion_fidelite WHERE id = ?"), {id});
  EXPECT_EQ(r.first().value(QStringLiteral("status")).toString(), QStringLiteral("1"));
  EXPECT_EQ(r.first().value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
  // Two cancelled lines in all: the one seeded as such and the one just removed. No other row was
  // touched.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM gestion_fidelite WHERE status = '1'")), 2);

  lancerTache(e->choisirPeriode(), QStringLiteral("test"));
  choisirDansLeDialogue(QDate(2026, 11, 1), QDate(2027, 1, 31));
  // From November to January, the four lines are Ana's two and the two dated just outside
  // December. Cancelled lines and the other branch stay out of the wider period as well.
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 4; }));
  // Refreshing also drops the chosen period and returns to the current month, where Ana's two
  // lines remain.
  cliquer(e, QStringLiteral("actualiser"));
  EXPECT_EQ(e->lignes().size(), 2);
}

}  // namespace
