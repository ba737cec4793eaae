/*
 * Checks the list of payment accounts a cash screen can offer, read either from the local
 * compte_tresorerie table or from a test server. Names and account rows are fetched through one
 * service, whose asynchronous calls are awaited before each assertion. Local tests fill the table
 * directly and then look at what the service returns or changes. Online tests give the server a
 * canned answer for a path, then check the result, the request received or the log. Reading names
 * falls back to Cash when nothing usable comes back, while reading account rows online lets the
 * error through.
 */
#include "core/comptes_paiement.h"
#include "tresorerie/payment_mode_service.h"
#include "tresorerie/rapport_caisse_donnees.h"
#include "tresorerie/rapport_caisse_finances.h"
#include "tresorerie_fixture.h"

namespace {

const QString kCheminModes = QStringLiteral("/meruva/mob/get_payment_modes.php");
const QString kCheminComptesPaiement = QStringLiteral("/meruva/mob/api_comptes_paiement.php");

class ModesPaiement : public TresoTest {
 protected:
  static PaymentModeService& service() { return PaymentModeService::instance(); }
  // Waits for the asynchronous call, so the table and the server's request list can be inspected
  // as soon as this returns.
  static QStringList modes(bool online) { return attendre(service().getPaymentModes(online)); }
  static QStringList noms(const Rows& lignes) {
    QStringList n;
    for (const Row& r : lignes) n << r.value(QStringLiteral("compte")).toString();
    return n;
  }
  static Rows comptes(bool online = false) {
    return attendre(service().comptes(QStringLiteral("M1"), online));
  }
  // Writes straight to the table, past the service's trimming and name checks, so tests can create
  // blank, repeated or removed accounts. Status 0 is a live account, 1 a removed one. Returns the
  // new row's id.
  static qint64 inserer(const QString& nom, int status = 0, const QString& idm = QStringLiteral("M1")) {
    return base().insert(
        QStringLiteral("compte_tresorerie"),
        {{QStringLiteral("compte"), nom}, {QStringLiteral("idm"), idm}, {QStringLiteral("status"), status}});
  }
  // Counts rows of every firm and status, so a removed account still counts.
  static int lignes() { return entier(QStringLiteral("SELECT COUNT(*) FROM compte_tresorerie")); }
};

TEST_F(ModesPaiement, SixComptesParDefautDansLOrdreEtJamaisDeuxFois) {
  // Nothing has been seeded yet: the local read itself fills the empty table for the current firm.
  EXPECT_EQ(modes(false), PaymentModeService::defauts());
  EXPECT_EQ(PaymentModeService::defauts(),
            (QStringList{"Cash", "Carte bancaire", "MPESA", "Orange Money", "Airtel Money", "AfriMoney"}));
  attendre(service().seedDefaults());
  attendre(service().seedDefaults(QStringLiteral("M1")));
  EXPECT_EQ(modes(false), PaymentModeService::defauts());
  EXPECT_EQ(lignes(), 6);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(DISTINCT compte) FROM compte_tresorerie WHERE idm = 'M1'")),
            6);

  // Removed defaults still exist by name: nothing is seeded again.
  base().rawUpdate(QStringLiteral("UPDATE compte_tresorerie SET status = 1"));
  attendre(service().seedDefaults());
  EXPECT_EQ(lignes(), 6);
  // With every row removed, Cash is a fallback name with no account behind it, which is why the
  // account rows that follow are empty.
  EXPECT_EQ(modes(false), QStringList{"Cash"});
  EXPECT_TRUE(comptes().isEmpty());
}

TEST_F(ModesPaiement, SansEntreprise) {
  // Without this preference the service has no firm to read or seed for, even online, where the
  // request is not sent.
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  EXPECT_EQ(modes(false), QStringList{"Cash"});
  EXPECT_EQ(modes(true), QStringList{"Cash"});
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminModes).isEmpty());
  attendre(service().seedDefaults());
  EXPECT_EQ(lignes(), 0);
  EXPECT_TRUE(attendre(service().comptes({}, false)).isEmpty());
  // The missing firm is reported the same way in both modes, and nothing is inserted.
  for (bool online : {false, true}) {
    EXPECT_EQ(attendre(service().ajouterCompte(QStringLiteral("Wave"), {}, online)),
              QStringLiteral("Entreprise inconnue sur cet appareil."));
    EXPECT_EQ(attendre(service().supprimerCompte(1, {}, online, QStringLiteral("Wave"))),
              QStringLiteral("Entreprise inconnue sur cet appareil."));
  }
  EXPECT_EQ(lignes(), 0);
}

TEST_F(ModesPaiement, CasseDesNoms) {
  // Insertion order matters: "cash" gets id 1 and "Cash" id 2, which the id check below relies on.
  inserer(QStringLiteral("cash"));
  inserer(QStringLiteral("Cash"));
  inserer(QStringLiteral("MPESA"));
  inserer(QStringLiteral(""));
  inserer(QStringLiteral("Autre firme"), 0, QStringLiteral("M2"));
  // Names differing only in case both stay here, while the blank one and the other firm's are left
  // out.
  EXPECT_EQ(modes(false), (QStringList{"cash", "Cash", "MPESA"})) << "insertion order, no de-duplication";
  const Rows c = comptes();
  // Account rows are compared without regard to case and sorted by name: "Cash" (id 2) sorts
  // before "cash" (id 1), so row 2 is kept although it was inserted later.
  EXPECT_EQ(noms(c), (QStringList{"Cash", "MPESA"})) << "the first in name order wins";
  EXPECT_EQ(c.first().value(QStringLiteral("id")).toLongLong(), 2);
  EXPECT_EQ(lignes(), 5) << "a firm with live rows is not seeded";
}

// Every local list of accounts comes from one reader: the firm's live, named accounts, each name once, oldest
// first; the cash reports' filters offer the same after their « Tous ».
TEST_F(ModesPaiement, UnSeulLecteurDesComptesVivants) {
  inserer(QStringLiteral("MPESA"));
  inserer(QStringLiteral("Retiré"), 1);
  inserer(QStringLiteral("Autre firme"), 0, QStringLiteral("M2"));
  inserer(QStringLiteral("  "));
  const qint64 wave = inserer(QStringLiteral("Wave"));
  inserer(QStringLiteral("MPESA"));
  inserer(QStringLiteral("Cash"));
  const QStringList attendus{"MPESA", "Wave", "Cash"};
  const Rows vivants = comptesPaiement::vivants(QStringLiteral("M1"));
  EXPECT_EQ(noms(vivants), attendus);
  // Wave is at index 1 because the removed, foreign and blank rows before it are skipped; the
  // second MPESA, inserted after it, is dropped as an exact repeat.
  EXPECT_EQ(vivants.value(1).value(QStringLiteral("id")).toLongLong(), wave);
  EXPECT_EQ(comptesPaiement::noms(QStringLiteral("M2")), QStringList{"Autre firme"});
  // The reader neither seeds nor falls back to Cash: a firm without accounts gets an empty list.
  EXPECT_TRUE(comptesPaiement::noms(QStringLiteral("M3")).isEmpty());

  EXPECT_EQ(modes(false), attendus);
  RapportCaisseScreenState caisse;
  caisse.idm = QStringLiteral("M1");
  attendre(caisse.chargerModesPaiement());
  EXPECT_EQ(caisse.comptes, QStringList{"Tous"} + attendus);
  RapportCaisseScreenFinancesState finances;
  attendre(finances.chargerModesPaiement());
  EXPECT_EQ(finances.comptes, QStringList{"Tous"} + attendus);
}

TEST_F(ModesPaiement, AjoutEtRetraitLocaux) {
  const qint64 mpesa = inserer(QStringLiteral("MPESA"));
  EXPECT_EQ(attendre(service().supprimerCompte(mpesa, QStringLiteral("M1"), false, QStringLiteral("MPESA"))),
            std::nullopt);
  // Removal only marks the row, which is what lets the next addition find it again.
  EXPECT_EQ(entier(QStringLiteral("SELECT status FROM compte_tresorerie WHERE id = ?"), {mpesa}), 1);

  // The name is trimmed before the lookup, so "  MPESA " matches the removed "MPESA" and sets the
  // same id back to status 0.
  EXPECT_EQ(attendre(service().ajouterCompte(QStringLiteral("  MPESA "), QStringLiteral("M1"), false)),
            std::nullopt);
  EXPECT_EQ(lignes(), 1) << "the removed row comes back";
  EXPECT_EQ(entier(QStringLiteral("SELECT status FROM compte_tresorerie WHERE id = ?"), {mpesa}), 0);

  EXPECT_EQ(attendre(service().ajouterCompte(QStringLiteral("mpesa"), QStringLiteral("M1"), false)),
            std::nullopt);
  EXPECT_EQ(lignes(), 2) << "names are compared exactly";
  // Spaces alone are empty once trimmed, so the addition is refused before any insert.
  EXPECT_EQ(attendre(service().ajouterCompte(QStringLiteral("   "), QStringLiteral("M1"), false)),
            QStringLiteral("Donnez un nom au compte."));
  EXPECT_EQ(lignes(), 2);
}

TEST_F(ModesPaiement, ServeurEnPanneDonneCash) {
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    bool arrete;
    QString ligne;
  };
  const Cas cas[] = {
      {"HTTP 500", {.statut = 500, .corps = "panne"}, false, QStringLiteral("API error 500")},
      {"page HTML",
       {.statut = 200, .corps = "<html><body>Erreur</body></html>", .typeContenu = "text/html"},
       false,
       QStringLiteral("Réponse illisible")},
      {"pas une liste",
       {.statut = 200, .corps = "{\"status\":\"success\"}"},
       false,
       QStringLiteral("Réponse illisible")},
      {"serveur qui ne répond pas", {.delaiMs = 3000}, false, QStringLiteral("Délai")},
      {"serveur injoignable", {}, true, QStringLiteral("Pas de connexion")},
  };
  // The stopped server must remain the last case, since nothing in the loop starts it again.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    serveurEssai().effacerComportements();
    serveurEssai().setComportement(kCheminModes, c.comportement);
    if (c.arrete) serveurEssai().arreter();
    // A hang meets the 20 s limit shrunk to 200 ms; the other cases keep it whole.
    horloge::setFacteurDelais(c.comportement.delaiMs > 0 ? 0.01 : 1);
    // A fresh capture for each case keeps an earlier case's log line from satisfying this one's
    // check.
    CaptureJournal journal;
    EXPECT_EQ(modes(true), QStringList{"Cash"});
    EXPECT_TRUE(journal.contient(QStringLiteral("Erreur chargement modes paiement: ") + c.ligne))
        << journal.lignes().join(QLatin1Char('\n')).toStdString();
  }
}

TEST_F(ModesPaiement, ModesEnLigne) {
  EXPECT_EQ(modes(true), PaymentModeService::defauts());
  const RequeteHttp r = serveurEssai().requetesRecues(kCheminModes).first();
  EXPECT_EQ(r.methode, QStringLiteral("GET"));
  EXPECT_EQ(r.parametre(QStringLiteral("idm")), QStringLiteral("M1"));
  EXPECT_EQ(lignes(), 0) << "online, the local table is left alone";

  CaptureJournal journal;
  serveurEssai().setComportement(kCheminModes, {.statut = 200, .corps = "[]"});
  // An empty list is a valid answer: it gives Cash as a failure does, but logs no error, as the
  // last check confirms.
  EXPECT_EQ(modes(true), QStringList{"Cash"});
  serveurEssai().setComportement(kCheminModes, {.statut = 200, .corps = "[\"Cash\", 12, \"cash\"]"});
  // Online names are kept as the server sends them: the number 12 becomes text and both spellings
  // of cash remain.
  EXPECT_EQ(modes(true), (QStringList{"Cash", "12", "cash"}));
  EXPECT_FALSE(journal.contient(QStringLiteral("Erreur chargement")));
}

TEST_F(ModesPaiement, ComptesEnLigne) {
  const QString m1 = QStringLiteral("M1");
  EXPECT_EQ(attendre(service().ajouterCompte(QStringLiteral(" Wave "), m1, true)), std::nullopt);
  Rows c = comptes(true);
  EXPECT_EQ(noms(c).last(), QStringLiteral("Wave"));
  // Removal needs the id the server assigned, so it is read back from the listing.
  const qint64 id = c.last().value(QStringLiteral("id")).toLongLong();
  EXPECT_EQ(attendre(service().supprimerCompte(id, m1, true, QStringLiteral("Wave"))), std::nullopt);
  // Read before the next listing, which uses the same path and would become the last request.
  const RequeteHttp suppression = serveurEssai().requetesRecues(kCheminComptesPaiement).last();
  EXPECT_EQ(suppression.champ(QStringLiteral("id")), QString::number(id));
  EXPECT_EQ(suppression.champ(QStringLiteral("compte")), QStringLiteral("Wave"));
  EXPECT_EQ(noms(comptes(true)), PaymentModeService::defauts());

  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    QString message;
  };
  const Cas cas[] = {
      {"refus sans message",
       {.statut = 200, .corps = "{\"status\":\"error\"}"},
       QStringLiteral("Refus du serveur")},
      {"refus",
       {.statut = 200, .corps = "{\"status\":\"error\",\"message\":\"Nom pris\"}"},
       QStringLiteral("Nom pris")},
      {"HTTP 500",
       {.statut = 500, .corps = "<html>panne</html>"},
       QStringLiteral("Serveur indisponible (HTTP 500).")},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    serveurEssai().setComportement(kCheminComptesPaiement, k.comportement);
    // Additions and removals return the failure as text instead of throwing: the server's own
    // message if it gives one, a general refusal if not, and the HTTP status for a 500.
    EXPECT_EQ(attendre(service().ajouterCompte(QStringLiteral("Wave"), m1, true)), k.message);
    EXPECT_EQ(attendre(service().supprimerCompte(3, m1, true, QStringLiteral("Wave"))), k.message);
  }
  // The listing passes its failures on; a body without a list gives none.
  serveurEssai().setComportement(kCheminComptesPaiement, {.statut = 200, .corps = "<html></html>"});
  // Unlike the names, which turn an unreadable page into Cash, the account listing throws.
  EXPECT_THROW(comptes(true), ErreurMeruva);
  serveurEssai().setComportement(kCheminComptesPaiement,
                                 {.statut = 200, .corps = "{\"status\":\"success\"}"});
  EXPECT_TRUE(comptes(true).isEmpty());
}

}  // namespace
