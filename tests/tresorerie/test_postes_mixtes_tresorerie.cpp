// One device of the firm 100 % internet, the other normal: the accounts, movements and currencies written
// on either are on the other after one reception, the way back from all-online keeps them, and money
// drawn online is no longer there to draw on the normal device.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/auto_sync_service.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"
#include "tresorerie/devises_page.h"
#include "tresorerie/tresorerie_service.h"

namespace postesMixtesTresorerieTest {

class PostesMixtesTresorerie : public DeuxPostesCles {
 protected:
  // The sector whose devices sync the accounts and currencies.
  void poste(bool a) {
    a ? posteA() : posteB();
    secteur(QStringLiteral("CHANGE ET MOBILE MONEY"));
  }
  static QString jour() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }
  static QString compte(const QString& iu, const QString& nom, const QString& code) {
    return attendre(TresorerieService::enregistrerCompte(iu, nom, code, QStringLiteral("caisse"), {}, {},
                                                         QStringLiteral("USD"), {}, {}, {}));
  }
  static QString refus(QCoro::Task<>&& t) {
    try {
      attendre(std::move(t));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // The device's live accounts "name balance-in-cents" and how many movements it holds cancelled.
  static QStringList tresorerie() {
    QStringList l;
    for (const Row& c : base().rawQuery(
             QStringLiteral("SELECT iu, nom FROM comptes_tresorerie WHERE status = '0' ORDER BY nom")))
      l << QStringLiteral("%1 %2")
               .arg(c.value(QStringLiteral("nom")).toString())
               .arg(montants::centimes(
                   attendre(TresorerieService::disponible(c.value(QStringLiteral("iu")).toString(), "USD"))));
    l << QStringLiteral("annulés %1")
             .arg(base()
                      .rawQuery(QStringLiteral(
                          "SELECT COUNT(*) AS n FROM mouvements_tresorerie WHERE status = '1'"))
                      .value(0)
                      .value(QStringLiteral("n"))
                      .toInt());
    return l;
  }
  static QStringList devises() {
    QStringList l;
    for (const Row& d : base().rawQuery(
             QStringLiteral("SELECT devise, status FROM devises WHERE idm = 'M1' ORDER BY devise")))
      l << d.value(QStringLiteral("devise")).toString() + QLatin1Char(' ') +
               d.value(QStringLiteral("status")).toString();
    return l;
  }
  // A post of the currencies page's form; the answer's status.
  static QString devisesEnLigne(ChampsFormulaire champs) {
    champs.prepend({QStringLiteral("idm"), QStringLiteral("M1")});
    ReponseServeur r = attendre(
        ServeurClient::instance().postFormulaire(QStringLiteral("/meruva/mob/api_devises.php"), champs));
    EXPECT_TRUE(r.lireJson());
    return r.json.value(QStringLiteral("status")).toString();
  }
};

// B, normal, has a till with 100 USD; A, 100 % internet, renames it, opens a bank, moves 60 USD into it,
// pays 5 USD in and cancels that, opens and removes a spare account. B, after one reception, holds all
// of it and refuses to draw 50 USD from the 40 left; A, back to normal, imports it.
TEST_F(PostesMixtesTresorerie, LesComptesEtMouvementsEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  poste(false);
  const QString caisse = compte({}, QStringLiteral("Caisse"), QStringLiteral("C1"));
  attendre(TresorerieService::apport(caisse, jour(), "USD", QStringLiteral("Fonds"), 100));
  synchroniser();

  poste(true);
  synchroPostes::toutEnLigne();
  const Rows deB = attendre(TresorerieService::comptes());
  ASSERT_EQ(deB.size(), 1);
  EXPECT_EQ(compte(caisse, QStringLiteral("Caisse centrale"), QStringLiteral("C1")), caisse);
  const QString banque = compte({}, QStringLiteral("Banque"), QStringLiteral("C2"));
  attendre(TresorerieService::transfert(banque, caisse, true, jour(), "USD", QStringLiteral("Dépôt"), 60));
  attendre(TresorerieService::apport(banque, jour(), "USD", QStringLiteral("Erreur"), 5));
  for (const Row& m : attendre(TresorerieService::historique(banque, {}, QStringLiteral("Erreur"))))
    attendre(TresorerieService::annuler(m.value(QStringLiteral("reference")).toString(),
                                        m.value(QStringLiteral("iu")).toString()));
  attendre(TresorerieService::supprimerCompte(compte({}, QStringLiteral("Réserve"), QStringLiteral("C3"))));
  const QStringList attendu{"Banque 6000", "Caisse centrale 4000", "annulés 1"};

  poste(false);
  recevoir();
  EXPECT_EQ(tresorerie(), attendu);
  EXPECT_FALSE(
      refus(TresorerieService::retrait(caisse, true, jour(), "USD", QStringLiteral("Achat"), 50)).isEmpty());

  poste(true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(tresorerie(), attendu);
}

// B, normal, has USD and EUR; A's currencies page, 100 % internet, renames EUR, removes USD and adds CDF:
// B holds them so after one reception, A after its import, each code once.
TEST_F(PostesMixtesTresorerie, LesDevisesEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  poste(false);
  for (const char* code : {"USD", "EUR"})
    base().insert(QStringLiteral("devises"), {{QStringLiteral("devise"), QLatin1String(code)},
                                              {QStringLiteral("idm"), QStringLiteral("M1")},
                                              {QStringLiteral("status"), QStringLiteral("0")},
                                              {QStringLiteral("etat"), QStringLiteral("no")},
                                              {QStringLiteral("iu"), QStringLiteral("DV") + code}});
  synchroniser();

  poste(true);
  synchroPostes::toutEnLigne();
  ReponseServeur liste = attendre(ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_devises.php"),
      {{QStringLiteral("action"), QStringLiteral("list")}, {QStringLiteral("idm"), QStringLiteral("M1")}}));
  ASSERT_TRUE(liste.lireJson());
  const QJsonArray deB = liste.json.value(QStringLiteral("data")).toArray();
  ASSERT_EQ(deB.size(), 2);
  for (const QJsonValue& v : deB) {
    const QString id = QString::number(v[QStringLiteral("id")].toInteger());
    if (v[QStringLiteral("devise")] == QLatin1String("EUR"))
      EXPECT_EQ(devisesEnLigne({{QStringLiteral("action"), QStringLiteral("update")},
                                {QStringLiteral("id"), id},
                                {QStringLiteral("devise"), QStringLiteral("EURO")}}),
                QStringLiteral("success"));
    else
      EXPECT_EQ(devisesEnLigne({{QStringLiteral("action"), QStringLiteral("update_status")},
                                {QStringLiteral("id"), id},
                                {QStringLiteral("status"), QStringLiteral("1")}}),
                QStringLiteral("success"));
  }
  EXPECT_EQ(devisesEnLigne({{QStringLiteral("action"), QStringLiteral("insert")},
                            {QStringLiteral("devise"), QStringLiteral("CDF")},
                            {QStringLiteral("status"), QStringLiteral("0")},
                            {QStringLiteral("etat"), QStringLiteral("no")},
                            {QStringLiteral("iu"), QStringLiteral("DVCDF")}}),
            QStringLiteral("success"));
  // A form that sends no key: the currency gets one, and is the firm's as any other.
  EXPECT_EQ(devisesEnLigne({{QStringLiteral("action"), QStringLiteral("insert")},
                            {QStringLiteral("devise"), QStringLiteral("XOF")},
                            {QStringLiteral("status"), QStringLiteral("0")}}),
            QStringLiteral("success"));
  const QStringList attendu{"CDF 0", "EURO 0", "USD 1", "XOF 0"};

  poste(false);
  recevoir();
  EXPECT_EQ(devises(), attendu);

  poste(true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(devises(), attendu);
}

// A, normal, exports from its currencies page a code it keeps under its key and one it has no key for:
// B receives both after one reception; A's later change of the first reaches B on that same row.
TEST_F(PostesMixtesTresorerie, LesDevisesExporteesArriventAuxAutresPostesSousLeurCle) {
  poste(true);
  for (const auto& [code, iu] : {std::pair{"CDF", "DVCDF"}, std::pair{"XAF", ""}})
    base().insert(QStringLiteral("devises"), {{QStringLiteral("devise"), QLatin1String(code)},
                                              {QStringLiteral("idm"), QStringLiteral("M1")},
                                              {QStringLiteral("status"), QStringLiteral("0")},
                                              {QStringLiteral("etat"), QStringLiteral("ok")},
                                              {QStringLiteral("iu"), QLatin1String(iu)}});
  {
    DevisesPage page;
    attendre(page._exporterDevises());
  }

  poste(false);
  recevoir();
  EXPECT_EQ(devises(), (QStringList{"CDF 0", "XAF 0"}));

  poste(true);
  base().rawUpdate(QStringLiteral("UPDATE devises SET status = '1', etat = 'no' WHERE iu = 'DVCDF'"));
  synchroniser();
  poste(false);
  recevoir();
  EXPECT_EQ(devises(), (QStringList{"CDF 1", "XAF 0"}));
}

// A is 100 % internet, B normal, an account holding 100 USD written on B and known to the server.
class PostesMixtesSortie : public PostesMixtesTresorerie {
 protected:
  void SetUp() override {
    PostesMixtesTresorerie::SetUp();
    if (HasFatalFailure()) return;
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    poste(false);
    poste(true);
    synchroPostes::toutEnLigne();
    poste(false);
    _caisse = compte({}, QStringLiteral("Caisse"), QStringLiteral("C1"));
    attendre(TresorerieService::apport(_caisse, jour(), "USD", QStringLiteral("Fonds"), 100));
    synchroniser();
  }
  void TearDown() override {
    horloge::reinitialiser();
    PostesMixtesTresorerie::TearDown();
  }
  QString _caisse;
  static QString retrait(const QString& compteIu, double montant) {
    return refus(TresorerieService::retrait(compteIu, true, jour(), "USD", QStringLiteral("Achat"), montant));
  }
  // The live withdrawals the server keeps, in cents.
  QList<qint64> retraitsServeur() {
    QList<qint64> l;
    for (const Row& r : serveurEssai().avecBase([](ConnexionSqlite& b) {
           return b.rawQuery(QStringLiteral(
               "SELECT json_extract(donnees, '$.montant') AS m FROM auto_sync_lignes WHERE "
               "tbl = 'mouvements_tresorerie' AND json_extract(donnees, '$.type') = 'RETRAIT' AND "
               "json_extract(donnees, '$.status') = '0' ORDER BY rowid"));
         }))
      l << montants::centimes(r.value(QStringLiteral("m")).toDouble());
    return l;
  }
};

// The parameter: A draws first (true) or B does.
class PostesMixtesSortieOrdre : public PostesMixtesSortie, public ::testing::WithParamInterface<bool> {};

// One device withdraws 80, the other, before any pull, is refused the same 80 by the server, saying
// where and when, and writes nothing; 20 still go.
TEST_P(PostesMixtesSortieOrdre, UnRetraitFaitSurUnPosteEstRefuseALAutreAvantSaReception) {
  const bool aPremier = GetParam();
  const QString& caisse = _caisse;
  poste(aPremier);
  ASSERT_EQ(retrait(caisse, 80), QString());
  poste(!aPremier);
  horloge::avancer(2000);
  EXPECT_EQ(retrait(caisse, 80),
            QStringLiteral("Sortie refusée : elle dépasse le solde du compte de trésorerie (reste : ") +
                montants::formatMontant(20, QStringLiteral("USD")) +
                QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier ") +
                (aPremier ? QLatin1Char('1') : QLatin1Char('2')) + QStringLiteral(")."));
  if (aPremier) {
    EXPECT_TRUE(base()
                    .rawQuery(QStringLiteral("SELECT iu FROM mouvements_tresorerie WHERE type = 'RETRAIT'"))
                    .isEmpty())
        << "B, refused, writes nothing";
  }
  EXPECT_EQ(retrait(caisse, 20), QString()) << "what is left still goes";

  // B's push brings its kept withdrawal, and nothing of the refused one is anywhere.
  poste(false);
  synchroniser();
  QList<qint64> serveur = retraitsServeur();
  std::sort(serveur.begin(), serveur.end());
  EXPECT_EQ(serveur, (QList<qint64>{2000, 8000}));
}

// A withdraws 80 online and cancels it, then posts a 60 expense whose answer is lost and posts it again:
// the retry is done, once; B, before any pull, may take the 40 left and no more.
TEST_F(PostesMixtesSortie, UnRetraitAnnuleEnLigneRendSonMontantEtUnEnvoiRepeteNeCompteQuUneFois) {
  poste(true);
  ASSERT_EQ(retrait(_caisse, 80), QString());
  for (const Row& m : attendre(TresorerieService::historique(_caisse, {}, {})))
    if (m.value(QStringLiteral("type")) == QLatin1String("RETRAIT"))
      attendre(TresorerieService::annuler(m.value(QStringLiteral("reference")).toString(),
                                          m.value(QStringLiteral("iu")).toString()));
  const ChampsFormulaire depense = attendre(TresorerieService::champsDepense(
      _caisse, jour(), QStringLiteral("USD"), QStringLiteral("S1"), QStringLiteral("Loyer"), {}, 60));
  for (int envoi = 0; envoi < 2; ++envoi) {
    ReponseServeur r = attendre(
        ServeurClient::instance().postFormulaire(QStringLiteral("/meruva/mob/api_tresorerie.php"), depense));
    ASSERT_TRUE(r.lireJson());
    EXPECT_EQ(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("success")) << envoi;
  }

  poste(false);
  EXPECT_NE(retrait(_caisse, 40.01), QString());
  EXPECT_EQ(retrait(_caisse, 40), QString());
}

INSTANTIATE_TEST_SUITE_P(Ordres, PostesMixtesSortieOrdre, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EnLigneDAbord") : std::string("NormalDAbord");
                         });

}  // namespace postesMixtesTresorerieTest
