/*
 * Checks how loyalty settings are read with their bounds, saved for the whole firm, and sent again
 * after a failed save. A save writes the recognised keys on the device and tries to send them to
 * the server; the reason for a refusal is then picked up by the message shown to the user. When no
 * answer comes, the values wait in a preference until a sync step sends them. The tests look at
 * three places: the device's preferences, the requests received and the server's own table.
 */
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite_fixture.h"
#include "support/delai_depasse.h"

namespace {

using FR = FideliteReglagesService;
const QString kCheminReglagesEssai = QStringLiteral("/meruva/mob/api_fidelite_reglages.php");

class FidReglages : public FidTest {
 protected:
  // Saving for the firm needs the administrator role, so it is the starting point here and the
  // refusal cases change it themselves.
  void SetUp() override {
    FidTest::SetUp();
    pref(QStringLiteral("role"), QStringLiteral("Admin"));
  }
  // Puts the delay factor back to 1, so that delays scaled in one test do not carry over to the
  // next.
  void TearDown() override {
    horloge::setFacteurDelais(1);
    FidTest::TearDown();
  }
  // Reads the server's table directly, so a check does not depend on the service under test. The
  // "<absent>" marker tells a missing row from one holding an empty value.
  QString serveurValeur(const QString& cle) {
    const Rows r = serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b.rawQuery(
          QStringLiteral("SELECT valeur FROM fidelite_reglages_essai WHERE idm = 'M1' AND cle = ?"), {cle});
    });
    return r.isEmpty() ? QStringLiteral("<absent>") : r.first().first().toString();
  }
};

TEST_F(FidReglages, LecturesBornees) {
  struct Cas {
    const char* cle;
    const char* valeur;  // nullptr: missing
    double attendu;
  };
  // The ceiling falls back to 50 when it is zero, negative, missing or unreadable, and stops at
  // 100. A point's value must be above zero or it becomes 1, while the threshold may be 0 and a
  // negative one is raised to it.
  const Cas cas[] = {
      {"fid_plafond_pct", "12,5", 12.5}, {"fid_plafond_pct", "0", 50},     {"fid_plafond_pct", "-5", 50},
      {"fid_plafond_pct", "150", 100},   {"fid_plafond_pct", nullptr, 50}, {"fid_plafond_pct", "x", 50},
      {"fid_valeur_point", "0", 1},      {"fid_valeur_point", "2,5", 2.5}, {"fid_valeur_point", "abc", 1},
      {"fid_seuil_mini", "-3", 0},       {"fid_seuil_mini", "40", 40},     {"fid_seuil_mini", nullptr, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.cle) + "=" + (c.valeur ? c.valeur : "absent"));
    const QString cle = QString::fromUtf8(c.cle);
    if (c.valeur)
      pref(cle, QString::fromUtf8(c.valeur));
    else
      PreferencesStore::instance().remove(cle);
    // Any key other than the first two is read as the threshold, so a new key in the table needs
    // its own branch here.
    const double lu = cle == QLatin1String("fid_plafond_pct")    ? FR::plafondPourcent()
                      : cle == QLatin1String("fid_valeur_point") ? FR::valeurDuPoint()
                                                                 : FR::seuilMinimum();
    EXPECT_DOUBLE_EQ(lu, c.attendu);
  }
  // Case matters in the stored text: "Oui" leaves the ceiling off, while "oui" turns the code
  // requirement on.
  pref(QStringLiteral("fid_plafond_actif"), QStringLiteral("Oui"));
  pref(QStringLiteral("fid_code_exige"), QStringLiteral("oui"));
  EXPECT_FALSE(FR::plafondActif());
  EXPECT_TRUE(FR::codeExige());
  // A blank point currency gives way to the general currency, which comes back as stored, leading
  // space included. The point's own currency is trimmed and wins once it is set.
  pref(QStringLiteral("fid_devise_point"), QStringLiteral("   "));
  EXPECT_EQ(FR::deviseDuPoint(), QStringLiteral("FC"));
  pref(QStringLiteral("devise"), QStringLiteral(" USD"));
  EXPECT_EQ(FR::deviseDuPoint(), QStringLiteral(" USD"));
  pref(QStringLiteral("fid_devise_point"), QStringLiteral(" CDF "));
  EXPECT_EQ(FR::deviseDuPoint(), QStringLiteral("CDF"));
}

TEST_F(FidReglages, EnregistrementPourToutelEntreprise) {
  // The unknown key sits between two known ones: it must be dropped from the request and from the
  // device without stopping the others.
  const ChampsFormulaire valeur{{QStringLiteral("fid_valeur_point"), QStringLiteral("25")},
                                {QStringLiteral("inconnu"), QStringLiteral("x")},
                                {QStringLiteral("fid_devise_point"), QStringLiteral("USD")}};
  pref(QStringLiteral("role"), QStringLiteral("ADMIN"));
  EXPECT_TRUE(attendre(FR::enregistrer(valeur)));
  EXPECT_EQ(
      FR::message(true, QStringLiteral("Valeur du point")),
      QStringLiteral("Valeur du point enregistré pour toute l'entreprise. Les autres postes l'appliqueront "
                     "dans la minute."));
  // After a successful save there is no reason to add, so the failure wording ends at its first
  // sentence.
  EXPECT_EQ(FR::message(false, QStringLiteral("Valeur du point")),
            QStringLiteral("Valeur du point enregistré."));
  const auto recue = serveurEssai().requetesRecues(kCheminReglagesEssai).last();
  EXPECT_EQ(recue.valeur(QStringLiteral("action")), QStringLiteral("ecrire_fidelite_reglages"));
  EXPECT_EQ(recue.valeur(QStringLiteral("id")), QStringLiteral("U7"));
  EXPECT_FALSE(recue.aChamp(QStringLiteral("inconnu")));
  EXPECT_EQ(serveurValeur(QStringLiteral("fid_devise_point")), QStringLiteral("USD"));
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("inconnu"), QStringLiteral("<absent>")),
            QStringLiteral("<absent>"));

  // Each refusal keeps the value on this device and gives its reason.
  struct Cas {
    const char* nom;
    std::function<void(ServeurEssai&)> preparer;
    ChampsFormulaire reglages;
    const char* raison;
  };
  // Shared by every case but the first, and compared again in the loop to know whether a threshold
  // of 10 should be on the device.
  const ChampsFormulaire dix{{QStringLiteral("fid_seuil_mini"), QStringLiteral("10")}};
  // The first three cases are settled by the keys or the session, the others by the server's
  // answer. A refusal's own text is shown when it has one, and a general sentence otherwise. A
  // body that is not JSON is reported like a lost connection, to be sent later. Each replaced
  // answer serves once, so it does not reach into the next case.
  const Cas cas[] = {
      {"aucune cle reconnue",
       [](ServeurEssai&) {},
       {{QStringLiteral("autre"), QStringLiteral("1")}},
       "Aucun réglage reconnu."},
      {"session incomplete", [](ServeurEssai&) { pref(QStringLiteral("id"), QString()); }, dix,
       "Session incomplète : reconnectez-vous."},
      {"pas administrateur", [](ServeurEssai&) { pref(QStringLiteral("role"), QStringLiteral("Caissier")); },
       dix,
       "Enregistré sur ce poste seulement : seul l'administrateur applique un réglage à tous les postes."},
      {"http 500",
       [](ServeurEssai& t) { t.setComportement(kCheminReglagesEssai, {.statut = 500, .fois = 1}); }, dix,
       "Le serveur a répondu 500."},
      {"refus sans message",
       [](ServeurEssai& t) {
         t.setComportement(
             kCheminReglagesEssai,
             {.statut = 200, .corps = R"({"status":"error"})", .typeContenu = "application/json", .fois = 1});
       },
       dix, "Réponse inattendue du serveur."},
      {"refus avec message",
       [](ServeurEssai& t) {
         t.setComportement(kCheminReglagesEssai, {.statut = 200,
                                                  .corps = R"({"status":"error","message":"Non."})",
                                                  .typeContenu = "application/json",
                                                  .fois = 1});
       },
       dix, "Non."},
      {"corps illisible",
       [](ServeurEssai& t) {
         t.setComportement(kCheminReglagesEssai, {.statut = 200, .corps = "<html>", .fois = 1});
       },
       dix, "Enregistré sur ce poste. Les autres postes l'auront dès que la connexion revient."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case starts from a complete administrator session, as earlier cases blank the id or
    // change the role. The threshold is removed too, or the 10 left by one case would satisfy the
    // check of the next.
    pref(QStringLiteral("id"), QStringLiteral("U7"));
    pref(QStringLiteral("role"), QStringLiteral("admin"));
    PreferencesStore::instance().remove(QStringLiteral("fid_seuil_mini"));
    c.preparer(serveurEssai());
    EXPECT_FALSE(attendre(FR::enregistrer(c.reglages)));
    // The message takes its reason from the save just made, so it has to be read before another
    // save replaces it.
    EXPECT_EQ(FR::message(false, QStringLiteral("Seuil")),
              QStringLiteral("Seuil enregistré. ") + QString::fromUtf8(c.raison));
    if (c.reglages == dix) {
      EXPECT_DOUBLE_EQ(FR::seuilMinimum(), 10);
    }
  }
}

TEST_F(FidReglages, SauvegardeNonParvenueRenvoyeeUneFois) {
  CaptureJournal journal;
  {
    // Both failing saves are held until the end: a late answer would write the key after all. Both are
    // written, once let go, before the retry: written after it, the stale 30 would win.
    DelaiDepasse pendu(serveurEssai(), kCheminReglagesEssai, 0.01, DelaiDepasse::Lachee::Traitee);
    EXPECT_FALSE(attendre(FR::enregistrer({{QStringLiteral("fid_code_exige"), QStringLiteral("oui")},
                                           {QStringLiteral("fid_plafond_pct"), QStringLiteral("30")}})));
    EXPECT_TRUE(journal.contient(QStringLiteral("FideliteReglages : envoi impossible (")));
    // The setting already applies on this device although its sending failed.
    EXPECT_TRUE(FR::codeExige());
    // A later save of a key that fails too replaces the kept value.
    EXPECT_FALSE(attendre(FR::enregistrer({{QStringLiteral("fid_plafond_pct"), QStringLiteral("40")}})));
    // Both saves reached the server (and are held there) before they are let go.
    ASSERT_TRUE(
        attendreQue([this] { return serveurEssai().requetesRecues(kCheminReglagesEssai).size() >= 2; }));
  }
  serveurEssai().effacerComportements();
  // Forgetting the two failed requests lets the count further down cover the retry alone.
  serveurEssai().oublierRequetes();

  // The sync pass's step after a clean pass sends it once, then nothing is left to send.
  int suites = 0;
  // The wrapped step counts its runs. It must run on both passes, whether or not there is
  // something to send, hence the 2 expected below.
  auto etape = FR::avantEtape([&suites](QString, QString) -> QCoro::Task<> {
    ++suites;
    co_return;
  });
  attendre(etape(QStringLiteral("M1"), QStringLiteral("S1")));
  attendre(etape(QStringLiteral("M1"), QStringLiteral("S1")));
  EXPECT_EQ(suites, 2);
  const auto recues = serveurEssai().requetesRecues(kCheminReglagesEssai);
  // One request carries what is left of both failed saves: the "oui" of the first, and the 40 that
  // replaced its 30.
  ASSERT_EQ(recues.size(), 1);
  EXPECT_EQ(recues.first().valeur(QStringLiteral("fid_plafond_pct")), QStringLiteral("40"));
  EXPECT_EQ(serveurValeur(QStringLiteral("fid_code_exige")), QStringLiteral("oui"));
  EXPECT_EQ(serveurValeur(QStringLiteral("fid_plafond_pct")), QStringLiteral("40"));
  // The waiting values are cleared once the server has accepted them, which is why the second pass
  // sent nothing.
  EXPECT_FALSE(PreferencesStore::instance().containsKey(FR::kCleEnAttente));
}

}  // namespace
