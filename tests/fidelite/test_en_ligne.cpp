/*
 * Runs the loyalty service in online mode against the test server, checking both the answers given
 * to callers and the requests that reached the server. The first test plays one customer story,
 * from sponsor chain to payment in points, so its later balances depend on the calls before them;
 * it then compares the recorded forms with the expected fields. The second makes the server fail
 * in five ways and repeats the same operations under each one. Both end by counting the rows of
 * the local loyalty tables, which must stay at zero in this mode.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <functional>
#include <memory>

#include "fidelite/fidelite_reglages_service.h"
#include "fidelite_fixture.h"

namespace {

using FS = FideliteService;

class FidEnLigne : public FidTest {
 protected:
  void SetUp() override {
    FidTest::SetUp();
    enLigne(true);
    // A point worth 10 is what the amounts of both tests are built on: 160 paid buys 16 points,
    // and 300 settled in points uses 30.
    pref(QStringLiteral("fid_valeur_point"), QStringLiteral("10"));
  }
  void TearDown() override {
    horloge::setFacteurDelais(1);
    serveurEssai().effacerComportements();
    epuiserEvenements();
    FidTest::TearDown();
  }
  // The names of the fields of the requests of one action, as sent.
  QStringList champsDe(const QString& action) {
    for (const RequeteHttp& r : serveurEssai().requetesRecues(kCheminFidEssai))
      if (r.valeur(QStringLiteral("action")) == action) {
        QStringList noms;
        for (const auto& [nom, valeur] : r.champs) noms << nom;
        return noms;
      }
    // With no request for the action the list is empty, which cannot equal a list that starts with
    // the three common fields, so an operation that sent nothing fails the check.
    return {};
  }
  QString champ(const QString& action, const QString& nom) {
    // The first request of the action wins, so for an action sent several times the checks are
    // about the earliest one.
    for (const RequeteHttp& r : serveurEssai().requetesRecues(kCheminFidEssai))
      if (r.valeur(QStringLiteral("action")) == action) return r.valeur(nom);
    // A marker rather than an empty string, so that a request that was not sent cannot pass for a
    // field sent empty.
    return QStringLiteral("<aucune requête>");
  }
  static int lignesLocales() {
    // One sum for both tables: counts cannot be negative, so a zero total proves that both are
    // empty.
    return entier(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM fidelite_comptes) + "
                       "(SELECT COUNT(*) FROM gestion_fidelite)"));
  }
};

TEST_F(FidEnLigne, ChaqueOperationPasseParLeServeurSansToucherLaBase) {
  const CompteFidelite x = ouvrir(QStringLiteral("Xavier"), QStringLiteral("0800"));
  const CompteFidelite p = ouvrir(QStringLiteral("Paul"), QStringLiteral("0801"), x);
  CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"), p);
  EXPECT_EQ(a.parrain2Iu, x.iu);
  EXPECT_EQ(attendre(FS::creerCompte(QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("Autre"),
                                     std::nullopt, QStringLiteral("0802")))
                .message,
            QStringLiteral("Ce numéro de téléphone a déjà un compte de fidélité."));
  EXPECT_EQ(attendre(FS::chercher(QString())).size(), 3);
  EXPECT_EQ(attendre(FS::parIu(p.iu))->client, QStringLiteral("Paul"));
  EXPECT_TRUE(attendre(FS::verifierCode(a, QStringLiteral("1234"))));
  // Putting Xavier under Ana would close the ring Ana, Paul, Xavier, Ana, so a reason must come
  // back.
  EXPECT_TRUE(attendre(FS::motifSiBoucle(x.iu, a.iu)).has_value());

  // Of the 100 points Ana keeps 80, and that is the value returned; the rest goes to her two
  // sponsors.
  EXPECT_DOUBLE_EQ(attendre(FS::crediterAchat(a, QStringLiteral("2026-03-01"), QStringLiteral("F1"),
                                              QStringLiteral("CU7A"), std::nullopt, 100)),
                   80);
  EXPECT_DOUBLE_EQ(attendre(FS::crediterMonnaie(a, QStringLiteral("2026-03-01"), QStringLiteral("F1"),
                                                QStringLiteral("CU7A"), 4)),
                   4);
  EXPECT_DOUBLE_EQ(attendre(FS::acheterPoints(a, QStringLiteral("Cash"), 160)).points, 16);
  SoldeFidelite s = attendre(FS::soldeDuClient(QStringLiteral("Ana"), QStringLiteral("0802")));
  // 80 from the purchase, 4 of change and 16 bought.
  EXPECT_DOUBLE_EQ(s.solde(), 100);
  EXPECT_EQ(s.compteIu, a.iu);
  EXPECT_EQ(attendre(FS::totauxParNature({}, {}, {})),
            (QVariantMap{{QStringLiteral("MONNAIE"), 4.0}, {QStringLiteral("ACHAT"), 16.0}}));
  EXPECT_DOUBLE_EQ(
      attendre(FS::monnaieGardeeEntre(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"))), 4);

  const ResultatFidelite m = attendre(FS::modifierCompte(a, QStringLiteral("Anne"), QStringLiteral("0802")));
  ASSERT_TRUE(m.ok());
  // Later calls need the returned copy, since the account now bears the name Anne and the payment
  // below is made under it.
  a = *m.compte;
  EXPECT_TRUE(attendre(FS::reinitialiserCode(QStringLiteral("9876"), a, QStringLiteral("9876"))).ok());
  EXPECT_TRUE(attendre(FS::verifierCode(a, QStringLiteral("9876"))));
  EXPECT_TRUE(attendre(FS::changerParrain(a, std::nullopt)).ok());

  // 300 at 10 a point uses 30 of the 100 points passed as the balance, which leaves 70.
  EXPECT_DOUBLE_EQ(attendre(FS::payerAvecPoints(QStringLiteral("Anne"), a.iu, QStringLiteral("2026-03-02"),
                                                QStringLiteral("F1"), QStringLiteral("CU7B"),
                                                QStringLiteral("0802"), 300, 100, 1000, 1000)),
                   30);
  // The server cancelled the invoice's gains and closed the rows: the balance is the remainder.
  EXPECT_DOUBLE_EQ(attendre(FS::soldeDuClient(QStringLiteral("Anne"), QStringLiteral("0802"))).solde(), 70);
  // The payment has already cancelled the gains of F1, so a second cancellation finds nothing.
  EXPECT_EQ(attendre(FS::annulerGainsFacture(QStringLiteral("F1"))), 0);
  const Rows rapport = attendre(FS::rapportPoints({}, {}, {}));
  ASSERT_FALSE(rapport.isEmpty());
  EXPECT_EQ(rapport.first().value(QStringLiteral("client")).toString(), QStringLiteral("Anne"));
  EXPECT_DOUBLE_EQ(rapport.first().value(QStringLiteral("restant")).toDouble(), 70);
  const QVariantMap h = attendre(FS::historiqueCompte(a));
  EXPECT_FALSE(h.value(QStringLiteral("points")).toList().isEmpty());

  EXPECT_EQ(lignesLocales(), 0);

  // The forms, field by field.
  const QStringList tete{QStringLiteral("action"), QStringLiteral("idm"), QStringLiteral("id_suc")};
  struct Cas {
    const char* action;
    QStringList champs;
  };
  const Cas cas[] = {
      {"lister", {"q", "limite"}},
      {"lire", {"iu"}},
      {"enregistrer", {"data"}},
      {"modifier", {"iu", "data"}},
      {"reinitialiser", {"iu", "data"}},
      {"points_renommer", {"ancien", "nouveau", "compte_iu"}},
      {"points_solde", {"client", "compte_iu", "telephone", "date_limite"}},
      {"points_enregistrer", {"data"}},
      {"points_payer",
       {"client", "compte_iu", "telephone", "facture", "iu_sortie", "iu_solde", "date_operation", "user",
        "solde", "reliquat", "annuler_gains"}},
      {"points_annuler_gains", {"facture"}},
      {"historique_compte", {"iu", "client", "telephone", "limite"}},
      {"points_totaux_nature", {"debut", "fin", "suc"}},
      {"points_rapport", {"suc", "debut", "fin"}},
      {"points_monnaie_total", {"debut", "fin", "suc"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(champsDe(QString::fromUtf8(c.action)), tete + c.champs);
    EXPECT_EQ(champ(QString::fromUtf8(c.action), QStringLiteral("idm")), QStringLiteral("M1"));
    EXPECT_EQ(champ(QString::fromUtf8(c.action), QStringLiteral("id_suc")), QStringLiteral("S1"));
  }
  // 100 points held less the 30 used, sent as text without decimals.
  EXPECT_EQ(champ(QStringLiteral("points_payer"), QStringLiteral("reliquat")), QStringLiteral("70"));
  EXPECT_EQ(champ(QStringLiteral("points_payer"), QStringLiteral("annuler_gains")), QStringLiteral("oui"));
  // The row key is built from the sale key: CU7B gives FID_CU7B_SOR.
  EXPECT_EQ(champ(QStringLiteral("points_payer"), QStringLiteral("iu_sortie")),
            QStringLiteral("FID_CU7B_SOR"));
  EXPECT_EQ(champ(QStringLiteral("points_renommer"), QStringLiteral("ancien")), QStringLiteral("Ana"));
  const QJsonObject cree =
      QJsonDocument::fromJson(champ(QStringLiteral("enregistrer"), QStringLiteral("data")).toUtf8()).object();
  EXPECT_EQ(cree.value(QStringLiteral("client")).toString(), QStringLiteral("Xavier"));
  EXPECT_EQ(cree.value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
  EXPECT_EQ(cree.value(QStringLiteral("code_hash")).toString().size(), 44);
}

TEST_F(FidEnLigne, PannesDuServeur) {
  // Opened before any failure is set, because the operations below need an existing account.
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  // Gate that holds the requests of the silent case. The interceptor keeps its own shared pointer
  // to it, so the gate lives as long as a held request may need it, and the atomic fields can be
  // used from whichever thread the interceptor runs on.
  struct Porte {
    ServeurEssai* serveur;
    std::atomic<bool> ouverte{false};
    // Requests received and requests released; when the two are equal, none is still held.
    std::atomic<int> entrees{0}, sorties{0};
  };
  const auto porte = std::make_shared<Porte>();
  porte->serveur = &serveurEssai();
  enum class Panne { RefusMessage, RefusSansMessage, Http500, PasJson, Silence };
  const auto poser = [this, porte](Panne p) {
    // Each failure starts from a server with no behaviour set, so the interceptor and the fixed
    // replies do not pile up.
    serveurEssai().effacerComportements();
    const QByteArray json = "application/json";
    switch (p) {
      case Panne::RefusMessage:
        serveurEssai().setComportement(kCheminFidEssai,
                                       {.statut = 200,
                                        .corps = R"({"status":"error","message":"Refus du serveur."})",
                                        .typeContenu = json});
        break;
      case Panne::RefusSansMessage:
        serveurEssai().setComportement(
            kCheminFidEssai, {.statut = 200, .corps = R"({"status":"error"})", .typeContenu = json});
        break;
      case Panne::Http500:
        serveurEssai().setComportement(kCheminFidEssai, {.statut = 500});
        break;
      case Panne::PasJson:
        serveurEssai().setComportement(kCheminFidEssai, {.statut = 200, .corps = "<html>"});
        break;
      case Panne::Silence:
        // Held until the client has given up on every request, then answered for real, late.
        serveurEssai().setIntercepteur([porte](const RequeteHttp&) -> std::optional<ReponseHttp> {
          // Counted before the wait, because the test moves the clock on seeing this number grow.
          ++porte->entrees;
          // Ends when the test opens the gate or when patienter returns false, so the loop has a
          // way out even if the gate stays shut.
          while (!porte->ouverte && porte->serveur->http().patienter(5)) {
          }
          ++porte->sorties;
          return std::nullopt;
        });
        break;
    }
    // A silent server's request gives up only when the test moves the clock.
    horloge::simulerDelais(p == Panne::Silence);
  };
  int vues = 0;
  // True once for each request received: with one arrival and vues at 0 it answers true and moves
  // vues to 1, then answers false until another request comes in.
  const auto recue = [porte, &vues] { return porte->entrees > vues && ++vues; };
  const auto fin = [&recue](auto tache) {
    // While delays are simulated, each request the server holds is made to give up: one operation
    // may try several in turn.
    if (!horloge::delaisSimules()) return attendre(std::move(tache));
    return attendre(
        std::move(tache),
        [&recue] {
          // The clock moves by one full client delay per held request, and only after that request
          // has arrived, so a second attempt is not timed out before it is sent.
          if (recue()) horloge::avancer(FS::kDelaiMs);
        },
        30000);
  };
  // The message expected, under one failure, from each of the five operations that report one.
  struct Cas {
    Panne panne;
    const char *creation, *parrain, *modification, *code, *achat;
  };
  // A message from the server is passed on as it is. Refused without one, creation, code change
  // and purchase say that the server refused, while the sponsor change and the account edit use
  // the unreachable wording. An error status, a body that is not JSON and silence all give the
  // same five texts.
  const Cas cas[] = {
      {Panne::RefusMessage, "Refus du serveur.", "Refus du serveur.", "Refus du serveur.",
       "Refus du serveur.", "Refus du serveur."},
      {Panne::RefusSansMessage, "Le serveur a refusé la création.",
       "Serveur injoignable : le parrain n'a pas été changé.", "Serveur injoignable : rien n'a été modifié.",
       "Le serveur a refusé le changement.", "Le serveur a refusé l'enregistrement."},
      {Panne::Http500, "Serveur injoignable : le compte n'a pas été créé.",
       "Serveur injoignable : le parrain n'a pas été changé.", "Serveur injoignable : rien n'a été modifié.",
       "Serveur injoignable : le code n'a pas été changé.",
       "Serveur injoignable : aucun point n'a été crédité."},
      {Panne::PasJson, "Serveur injoignable : le compte n'a pas été créé.",
       "Serveur injoignable : le parrain n'a pas été changé.", "Serveur injoignable : rien n'a été modifié.",
       "Serveur injoignable : le code n'a pas été changé.",
       "Serveur injoignable : aucun point n'a été crédité."},
      {Panne::Silence, "Serveur injoignable : le compte n'a pas été créé.",
       "Serveur injoignable : le parrain n'a pas été changé.", "Serveur injoignable : rien n'a été modifié.",
       "Serveur injoignable : le code n'a pas été changé.",
       "Serveur injoignable : aucun point n'a été crédité."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(int(c.panne));
    poser(c.panne);
    EXPECT_EQ(fin(FS::creerCompte(QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("Bo"),
                                  std::nullopt, QStringLiteral("0900")))
                  .message,
              QString::fromUtf8(c.creation));
    EXPECT_EQ(fin(FS::changerParrain(a, std::nullopt)).message, QString::fromUtf8(c.parrain));
    EXPECT_EQ(fin(FS::modifierCompte(a, QStringLiteral("Anne"), QStringLiteral("0802"))).message,
              QString::fromUtf8(c.modification));
    EXPECT_EQ(fin(FS::reinitialiserCode(QStringLiteral("5555"), a, QStringLiteral("5555"))).message,
              QString::fromUtf8(c.code));
    EXPECT_EQ(fin(FS::acheterPoints(a, QStringLiteral("Cash"), 100)).message, QString::fromUtf8(c.achat));
    // Lookups and ledger writes answer nothing rather than fail.
    EXPECT_TRUE(fin(FS::chercher(QString())).isEmpty());
    EXPECT_FALSE(fin(FS::parIu(a.iu)));
    EXPECT_FALSE(fin(FS::verifierCode(a, QStringLiteral("1234"))));
    EXPECT_DOUBLE_EQ(fin(FS::soldeDuClient(QStringLiteral("Ana"), QStringLiteral("0802"))).entree, 0);
    EXPECT_DOUBLE_EQ(fin(FS::crediterAchat(a, QStringLiteral("2026-03-01"), QStringLiteral("F1"),
                                           QStringLiteral("K"), std::nullopt, 10)),
                     0);
    // At 10 a point this payment would use 1 point; 0 tells the caller that none was spent.
    EXPECT_DOUBLE_EQ(fin(FS::payerAvecPoints(QStringLiteral("Ana"), a.iu, QStringLiteral("2026-03-02"),
                                             QStringLiteral("F1"), QStringLiteral("K"), {}, 10, 5, 10, 50)),
                     0);
    EXPECT_TRUE(fin(FS::rapportPoints({}, {}, {})).isEmpty());
    EXPECT_TRUE(fin(FS::totauxParNature({}, {}, {})).isEmpty());
    EXPECT_EQ(fin(FS::historiqueCompte(a)).value(QStringLiteral("points")).toList().size(), 0);
  }
  // Every request of the silent case was received, then answered after its client had given up: the
  // late answers write nothing either.
  const int retenues = porte->entrees;
  // Fourteen operations ran under this failure but seventeen requests came in, as some operations
  // send more than one.
  EXPECT_EQ(retenues, 17);
  porte->ouverte = true;
  EXPECT_TRUE(attendreQue([&] { return porte->sorties == retenues; }));
  // The interceptor is removed once no request is inside it.
  serveurEssai().effacerComportements();
  attendreQue([&] { return lignesLocales() == 0; });
  EXPECT_EQ(lignesLocales(), 0);
}

}  // namespace
