// Two devices of one firm paying out of the same drawer inside one pull period: an exchange holder's
// till and a treasury account never pay out more than they hold in a currency, online by the server's
// grant before the write, offline by the push refusing the exit that no longer fits.
#include <gtest/gtest.h>

#include <functional>

#include "core/evenement_refuse.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "core/une_fois.h"
#include "depenses/depenses_service.h"
#include "depenses/sources_fonds.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/raccordement_change.h"
#include "secteurs/change/solde_caisse_change.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/deux_postes_cles.h"
#include "tresorerie/tresorerie_service.h"

namespace plafondsCaissesTest {

// One drawer, 100 USD and 50 000 FC in it, written on A, known to the server and, after one reception,
// to B. The same holder is signed in on both devices; the firm holds money out to the balance.
class PlafondsCaisses : public DeuxPostesCles {
 protected:
  struct Caisse {
    const char* nom;
    const char* table;
    const char* refus;    // the server's refusal
    const char* libelle;  // the conflict list's name of the ceiling
  };
  static QList<Caisse> caisses() {
    return {{"change", "caisse_change", "Sortie refusée : elle dépasse le solde de la caisse",
             "Sortie de la caisse de change"},
            {"tresorerie", "mouvements_tresorerie",
             "Sortie refusée : elle dépasse le solde du compte de trésorerie",
             "Sortie d'un compte de trésorerie"}};
  }

  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    secteur(SourcesFonds::kSecteur);
    // The till as a source of funds of the expenses, as the application plugs it in.
    raccorderChange();
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    sur(true);
    _compte = attendre(TresorerieService::enregistrerCompte(
        {}, QStringLiteral("Coffre"), {}, QStringLiteral("Coffre"), {}, {}, {}, {}, {}, {}));
    for (const auto& [devise, montant] : {std::pair{"USD", 100.0}, {"FC", 50000.0}}) {
      attendre(CaisseChangeService::enregistrerMouvement(
          kJour, QString::fromLatin1(devise), QStringLiteral("S1"), QStringLiteral("Fonds"),
          QStringLiteral("F1"), QStringLiteral("entree"), montant, QStringLiteral("INITIAL")));
      attendre(TresorerieService::apport(_compte, kJour, QString::fromLatin1(devise), QStringLiteral("Fonds"),
                                         montant));
    }
    synchroniser();
    sur(false);
    recevoir();
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }

  // The device in use, its holder and the firm's rule on money out.
  void sur(bool a) {
    a ? posteA() : posteB();
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("email"), QStringLiteral("awa@exemple.cd"));
    p.setString(QStringLiteral("gestion_solde_caisse"), QStringLiteral("oui"));
    p.setString(QStringLiteral("solde_conditionne_sortie"),
                _controle ? QStringLiteral("oui") : QStringLiteral("non"));
  }

  // The link back: A pushes, then B.
  void revenirEnLigne() {
    horsLigne(false);
    sur(true);
    synchroniser();
    sur(false);
    synchroniser();
  }

  // Money out of the drawer, as its form records it on the device in use: the refusal, empty when
  // recorded.
  QString sortir(const Caisse& c, double montant, const char* devise = "USD") {
    try {
      if (QLatin1String(c.nom) == QLatin1String("change")) {
        attendre(SoldeCaisseChange::enregistrerDotation(
            ContexteSoldeCaisse::lire(), kJour, QString::fromLatin1(devise), QStringLiteral("S1"),
            {{QStringLiteral("email"), QStringLiteral("bea@exemple.cd")},
             {QStringLiteral("nom"), QStringLiteral("Bea")}},
            montant));
      } else {
        attendre(TresorerieService::retrait(_compte, _controle, kJour, QString::fromLatin1(devise),
                                            QStringLiteral("Retrait"), montant));
      }
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    return {};
  }
  // Money out of the drawer by another writer than its own form: an expense paid from it, or a
  // holder's till opened from the account.
  struct Voie {
    const char* nom;
    Caisse caisse;
    const char* devise;
    double solde;  // what the drawer holds in that currency
    bool ouverture = false;
  };
  static QList<Voie> voies() {
    const QList<Caisse> c = caisses();
    return {{"dépense de la caisse", c.at(0), "USD", 100},
            {"dépense du compte", c.at(1), "USD", 100},
            {"ouverture d'une caisse", c.at(1), "FC", 50000, true}};
  }
  static QString modePaiement(const Voie& v) {
    return QLatin1String(v.caisse.nom) == QLatin1String("change") ? SourcesFonds::kEspeces
                                                                  : QStringLiteral("Coffre (Coffre)");
  }
  // The refusal, empty when recorded; an expense under its own voucher number, or a new one.
  QString prendre(const Voie& v, double montant, const QString& numero = {}) {
    const QString devise = QString::fromLatin1(v.devise);
    if (v.ouverture) {
      try {
        attendre(SoldeCaisseChange::enregistrerInitial(ContexteSoldeCaisse::lire(), _compte,
                                                       QStringLiteral("Coffre"), kJour, devise,
                                                       QStringLiteral("S1"), montant));
      } catch (const std::exception& e) {
        return texteErreur(e);
      }
      return {};
    }
    const bool caisse = QLatin1String(v.caisse.nom) == QLatin1String("change");
    const QString iu = numero.isEmpty() ? QStringLiteral("DEP%1").arg(++_depenses) : numero;
    const Row depense{{QStringLiteral("motif"), QStringLiteral("Carburant")},
                      {QStringLiteral("categorie"), QStringLiteral("Energie")},
                      {QStringLiteral("montant"), montant},
                      {QStringLiteral("date_operation"), kJour},
                      {QStringLiteral("beneficiaire"), QStringLiteral("Station")},
                      {QStringLiteral("mois"), QStringLiteral("06")},
                      {QStringLiteral("annee"), QStringLiteral("2025")},
                      {QStringLiteral("user"), QStringLiteral("Awa")},
                      {QStringLiteral("idm"), QStringLiteral("M1")},
                      {QStringLiteral("id_suc"), QStringLiteral("S1")},
                      {QStringLiteral("iu"), iu},
                      {QStringLiteral("status"), QStringLiteral("0")},
                      {QStringLiteral("devise"), devise},
                      {QStringLiteral("mode_paiement"), modePaiement(v)}};
    const IssueDepense i = attendre(depensesService::_saveDepense(depense, caisse ? QString() : _compte));
    return i.ok() ? QString() : i.message;
  }
  // The live rows the way writes beside the drawer's exit, on the device in use: the expenses, or the
  // opened tills.
  qint64 ecrits(const Voie& v, const QString& statut = QStringLiteral("0")) const {
    const QString sql = v.ouverture
                            ? QStringLiteral(
                                  "SELECT COUNT(*) FROM caisse_change WHERE status = ? AND devise = ? AND "
                                  "compte_iu = ?")
                            : QStringLiteral(
                                  "SELECT COUNT(*) FROM depenses WHERE status = ? AND devise = ? AND "
                                  "mode_paiement = ?");
    return base()
        .rawQuery(sql, {statut, QString::fromLatin1(v.devise), v.ouverture ? _compte : modePaiement(v)})
        .value(0)
        .first()
        .toLongLong();
  }

  // The drawer's rows among its table's.
  QString filtreCaisse(const Caisse& c) const {
    return QLatin1String(c.nom) == QLatin1String("change") ? QStringLiteral("caissier_iu = 'awa@exemple.cd'")
                                                           : QStringLiteral("compte_iu = '%1'").arg(_compte);
  }
  // What went out of the drawer in the currency, in cents: on the device in use, on the server.
  qint64 sortiLocal(const Caisse& c, const char* devise = "USD") const {
    return base()
        .rawQuery(
            QStringLiteral("SELECT SUM(centimes(montant)) FROM %1 WHERE sens = 'sortie' AND status = '0' "
                           "AND devise = ? AND %2")
                .arg(QLatin1String(c.table), filtreCaisse(c)),
            {QString::fromLatin1(devise)})
        .value(0)
        .first()
        .toLongLong();
  }
  qint64 sortiServeur(const Caisse& c, const char* devise = "USD") {
    const QString filtre = QLatin1String(c.nom) == QLatin1String("change")
                               ? QStringLiteral("json_extract(donnees, '$.caissier_iu') = 'awa@exemple.cd'")
                               : QStringLiteral("json_extract(donnees, '$.compte_iu') = '%1'").arg(_compte);
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT SUM(centimes(json_extract(donnees, '$.montant'))) FROM auto_sync_lignes "
                             "WHERE tbl = ? AND idm = 'M1' AND json_extract(donnees, '$.sens') = 'sortie' "
                             "AND json_extract(donnees, '$.devise') = ? AND %1")
                  .arg(filtre),
              {QString::fromLatin1(c.table), QString::fromLatin1(devise)})
          .value(0)
          .first()
          .toLongLong();
    });
  }
  static QStringList libellesConflits() {
    QStringList l;
    for (const QJsonObject& c : attendre(uneFois::conflits()))
      l << c.value(QStringLiteral("libelle")).toString();
    l.sort();
    return l;
  }

  static inline const QString kJour = QStringLiteral("2025-06-02");
  QString _compte;
  int _depenses = 0;
  bool _controle = true;
};

// A pays 80 USD out; B, 2 s later and before its pull, is refused by the server saying what is left,
// where and when, and writes nothing; what is left, and the drawer's francs, still go.
TEST_F(PlafondsCaisses, UneSortieNePrendPasDeuxFoisLeSoldeEnLigne) {
  for (const Caisse& c : caisses()) {
    SCOPED_TRACE(c.nom);
    sur(true);
    ASSERT_EQ(sortir(c, 80), QString());
    sur(false);
    horloge::avancer(2000);
    EXPECT_EQ(sortir(c, 80),
              QString::fromUtf8(c.refus) + QStringLiteral(" (reste : ") +
                  montants::formatMontant(20, QStringLiteral("USD")) +
                  QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier 1)."));
    EXPECT_EQ(sortiLocal(c), 0) << "refused online, B writes nothing";
    EXPECT_EQ(sortir(c, 20), QString()) << "the rest still fits";
    EXPECT_EQ(sortir(c, 30000, "FC"), QString()) << "each currency holds its own";
    EXPECT_EQ(sortir(c, 0.01).left(15), QStringLiteral("Sortie refusée ")) << "and then nothing more";
  }
  synchroniser();
  sur(true);
  synchroniser();
  for (const Caisse& c : caisses()) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(sortiServeur(c), 10000);
    EXPECT_EQ(sortiLocal(c), 10000);
    EXPECT_EQ(sortiServeur(c, "FC"), 3000000);
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// The same for the money an expense or a till's opening takes from the drawer: drawn before it is
// written, B is refused and writes neither the exit nor the expense or till beside it.
TEST_F(PlafondsCaisses, UneDepenseOuUneOuvertureTireAvantDEcrire) {
  for (const Voie& v : voies()) {
    SCOPED_TRACE(v.nom);
    const QString devise = QString::fromLatin1(v.devise);
    sur(true);
    ASSERT_EQ(prendre(v, v.solde * 0.8), QString());
    sur(false);
    horloge::avancer(2000);
    EXPECT_EQ(prendre(v, v.solde * 0.8),
              QString::fromUtf8(v.caisse.refus) + QStringLiteral(" (reste : ") +
                  montants::formatMontant(v.solde * 0.2, devise) +
                  QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier 1)."));
    EXPECT_EQ(sortiLocal(v.caisse, v.devise), 0);
    EXPECT_EQ(ecrits(v), 0);
  }
  for (const Voie& v : voies()) {
    SCOPED_TRACE(v.nom);
    EXPECT_EQ(prendre(v, v.solde * 0.2), QString()) << "the rest still fits";
    EXPECT_EQ(ecrits(v), 1);
  }
  synchroniser();
  sur(true);
  synchroniser();
  for (const Voie& v : voies()) {
    SCOPED_TRACE(v.nom);
    EXPECT_EQ(sortiServeur(v.caisse, v.devise), montants::centimes(v.solde));
    EXPECT_EQ(sortiLocal(v.caisse, v.devise), montants::centimes(v.solde));
    EXPECT_EQ(ecrits(v), 2);
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// Offline both devices pay 80 USD out of 100: each acts alone; at the push the server keeps A's,
// refuses B's and lists it with its ceiling's name, on both devices.
TEST_F(PlafondsCaisses, HorsLigneLaSecondeSortieEstUnConflitListe) {
  horsLigne(true);
  for (const Caisse& c : caisses()) {
    SCOPED_TRACE(c.nom);
    sur(true);
    ASSERT_EQ(sortir(c, 80), QString());
    sur(false);
    horloge::avancer(2000);
    ASSERT_EQ(sortir(c, 80), QString()) << "offline each device acts alone";
  }
  revenirEnLigne();
  for (const Caisse& c : caisses()) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(sortiServeur(c), 8000) << "the server keeps one exit";
  }
  EXPECT_EQ(libellesConflits(),
            (QStringList{"Sortie d'un compte de trésorerie", "Sortie de la caisse de change"}));
}

// Offline each device takes 80 out of 100 by an expense or a till's opening: at the push the server
// keeps A's, and B's refused exit takes its whole event with it: B's expense, or the till it opened,
// leaves every device's figures, kept readable, marked refused.
TEST_F(PlafondsCaisses, HorsLigneLaSortieRefuseeEmporteSonEvenement) {
  horsLigne(true);
  for (const Voie& v : voies()) {
    SCOPED_TRACE(v.nom);
    sur(true);
    ASSERT_EQ(prendre(v, v.solde * 0.8), QString());
    sur(false);
    horloge::avancer(2000);
    ASSERT_EQ(prendre(v, v.solde * 0.8), QString()) << "offline each device acts alone";
  }
  revenirEnLigne();
  sur(true);
  recevoir();
  for (const bool a : {true, false}) {
    sur(a);
    for (const Voie& v : voies()) {
      SCOPED_TRACE(std::string(v.nom) + (a ? " / A" : " / B"));
      EXPECT_EQ(sortiServeur(v.caisse, v.devise), montants::centimes(v.solde * 0.8));
      EXPECT_EQ(sortiLocal(v.caisse, v.devise), montants::centimes(v.solde * 0.8));
      EXPECT_EQ(ecrits(v), 1);
      EXPECT_EQ(ecrits(v, QString::fromLatin1(evenementRefuse::kStatut)), 1);
    }
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 3);
}

// Offline each device pays 30 USD out by an expense under the same voucher number, well within the
// drawer: at the push the server keeps A's voucher, and B's exit falls with its expense, on every device.
TEST_F(PlafondsCaisses, HorsLigneUnBonDonneDeuxFoisEmporteSaSortie) {
  const QList<Voie> depenses = voies().mid(0, 2);
  horsLigne(true);
  for (const Voie& v : depenses) {
    SCOPED_TRACE(v.nom);
    const QString numero = QStringLiteral("BON-") + QLatin1String(v.caisse.nom);
    sur(true);
    ASSERT_EQ(prendre(v, 30, numero), QString());
    sur(false);
    horloge::avancer(2000);
    ASSERT_EQ(prendre(v, 30, numero), QString()) << "offline each device acts alone";
  }
  revenirEnLigne();
  sur(true);
  recevoir();
  for (const bool a : {true, false}) {
    sur(a);
    for (const Voie& v : depenses) {
      SCOPED_TRACE(std::string(v.nom) + (a ? " / A" : " / B"));
      EXPECT_EQ(sortiServeur(v.caisse, v.devise), 3000);
      EXPECT_EQ(sortiLocal(v.caisse, v.devise), 3000);
      EXPECT_EQ(ecrits(v), 1);
    }
  }
  EXPECT_EQ(libellesConflits(), (QStringList{"Bon de sortie de caisse", "Bon de sortie de caisse"}));
}

// Where the firm lets the drawer go below its balance, both offline exits stand at the push: the
// ceiling counts them and refuses neither.
TEST_F(PlafondsCaisses, SansControleDesFondsLesDeuxSortiesRestent) {
  _controle = false;
  horsLigne(true);
  for (const Caisse& c : caisses()) {
    SCOPED_TRACE(c.nom);
    sur(true);
    ASSERT_EQ(sortir(c, 80), QString());
    sur(false);
    ASSERT_EQ(sortir(c, 80), QString());
  }
  revenirEnLigne();
  for (const Caisse& c : caisses()) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(sortiServeur(c), 16000);
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// Two all-online devices whose own looks both passed: the online route judges each exit by the same
// declaration, over the firm's pushed rows and its own, and refuses the one that no longer fits.
TEST_F(PlafondsCaisses, EnModeToutEnLigneLaRouteRefuseLaSortieDeTrop) {
  const auto poster = [this](const Caisse& c, const QString& iu) {
    const bool change = QLatin1String(c.nom) == QLatin1String("change");
    ChampsFormulaire f{{QStringLiteral("idm"), QStringLiteral("M1")},
                       {QStringLiteral("id_suc"), QStringLiteral("S1")},
                       {QStringLiteral("iu"), iu},
                       {QStringLiteral("devise"), QStringLiteral("USD")},
                       {QStringLiteral("sens"), QStringLiteral("sortie")},
                       {QStringLiteral("montant"), QStringLiteral("80")},
                       {QStringLiteral("status"), QStringLiteral("0")}};
    if (change)
      f << qMakePair(QStringLiteral("action"), QStringLiteral("add_mouvement"))
        << qMakePair(QStringLiteral("caissier_iu"), QStringLiteral("awa@exemple.cd"))
        << qMakePair(QStringLiteral("check_funds"), QStringLiteral("1"));
    else
      f << qMakePair(QStringLiteral("action"), QStringLiteral("mouvement_ajouter"))
        << qMakePair(QStringLiteral("compte_iu"), _compte);
    ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
        change ? CaisseChangeService::kChemin : QString::fromLatin1(TresorerieService::kChemin), f, 20000));
    EXPECT_TRUE(r.lireJson());
    return r.json;
  };
  for (const Caisse& c : caisses()) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(poster(c, QStringLiteral("EL1")).value(QStringLiteral("status")).toString(),
              QStringLiteral("success"));
    const QJsonObject refus = poster(c, QStringLiteral("EL2"));
    EXPECT_EQ(refus.value(QStringLiteral("status")).toString(), QStringLiteral("insufficient"));
    EXPECT_DOUBLE_EQ(refus.value(QStringLiteral("solde")).toDouble(), 20);
  }
}

}  // namespace plafondsCaissesTest
