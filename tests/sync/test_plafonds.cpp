// Two devices of one firm drawing on the same ceiling inside one pull period: what is paid never
// passes what is owed, online by the server's grant before the write, offline by the push refusing
// the draw that no longer fits and listing it as a conflict on both devices.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <tuple>

#include "caisse/appercu_ventes.h"
#include "caisse/fidelite_vente.h"
#include "caisse/finalisation_en_ligne.h"
#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "clients/credit_service.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"
#include "core/reglement_du.h"
#include "core/une_fois.h"
#include "fidelite/fidelite_service.h"
#include "recus/envois_ouverture.h"
#include "recus/historique_ventes_service.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/paiement_frais_dialog.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "secteurs/restaurant/cloture_restaurant.h"
#include "serveur_essai/endpoint_caisse.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/mouvement_stock.h"
#include "stock/stock_service.h"
#include "support/document_genere.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "sync/journal_pull_service.h"
#include "sync/refs_pull_service.h"
#include "synchro_postes.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "vente/panier_ventes.h"
#include "vente/stock_vente.h"

namespace {

const QString kClient = QStringLiteral("Mbuyi");

class Plafonds : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(_dossierB.isValid());
    std::tie(_idm, _idSuc) = serveurEssai().avecBase([](ConnexionSqlite& b) {
      UtilisateurEssai u;
      u.email = QStringLiteral("chef@exemple.cd");
      u.motDePasse = QStringLiteral("secret1");
      u.entreprise = QStringLiteral("Boutique Essai");
      u.secteur = QStringLiteral("VENTE EN GROS ET DETAIL");
      utilisateurs_essai::creerUtilisateur(b, u);
      const Row chef = utilisateurs_essai::parEmail(b, u.email).value();
      return std::pair{chef.value(QStringLiteral("idm")).toString(),
                       chef.value(QStringLiteral("idsuc")).toString()};
    });
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    horloge::simulerDelais(true);
    _adresse = qgetenv("MERUVA_SERVEUR");
    for (const QString& d : {dossier(), _dossierB.path()}) {
      ouvrirPoste(d);
      preparerPoste(d == dossier() ? QStringLiteral("1") : QStringLiteral("2"));
    }
    posteA();
  }
  void TearDown() override {
    qputenv("MERUVA_SERVEUR", _adresse);
    synchroPostes::attendreRepos();
    AutoSyncService::instance().reinitialiser();
    TestServeurEssai::TearDown();
  }

  void ouvrirPoste(const QString& dossierPoste) {
    synchroPostes::ouvrir(dossierPoste, [this] { ouvrirBasePrete(); });
  }
  void posteA() { ouvrirPoste(dossier()); }
  void posteB() { ouvrirPoste(_dossierB.path()); }
  static Executor& db() { return *attendre(DatabaseService::instance().database()); }
  void horsLigne(bool oui) { qputenv("MERUVA_SERVEUR", oui ? QByteArray("http://127.0.0.1:1") : _adresse); }

  void preparerPoste(const QString& n) {
    auto& p = PreferencesStore::instance();
    for (const auto& [cle, valeur] : {std::pair{"idm", _idm},
                                      {"idsuc", _idSuc},
                                      {"id", n},
                                      {"nom", QStringLiteral("Caissier ") + n},
                                      {"email", QStringLiteral("caissier%1@exemple.cd").arg(n)},
                                      {"secteur", QStringLiteral("VENTE EN GROS ET DETAIL")},
                                      {"devise", QStringLiteral("FC")},
                                      {"taux", QStringLiteral("2800")},
                                      {"role", QStringLiteral("Admin")},
                                      {"internet_only", QStringLiteral("non")},
                                      // A loyalty point is worth one unit of money.
                                      {"points_fidelite", QStringLiteral("1")},
                                      {"montant_points", QStringLiteral("1")}})
      p.setString(QLatin1String(cle), valeur);
    db().insert(QStringLiteral("produits"), {{"produit", "Article 111"},
                                             {"barcode", "111"},
                                             {"iu", "P111"},
                                             {"pa", 600.0},
                                             {"pv", 1000.0},
                                             {"qte", 200.0},
                                             {"nature", "Produit"},
                                             {"devise", "FC"},
                                             {"idm", _idm},
                                             {"id_suc", _idSuc},
                                             {"status", "0"},
                                             {"etat", "ok"}});
  }

  // A sale on credit at the till of `barcode` (1 000 FC a unit by default), its receipt's uploads done:
  // its invoice.
  QString vendreACredit(double quantite, const QString& barcode = QStringLiteral("111")) {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    const Row produit =
        db().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = ?"), {barcode}).value(0);
    EXPECT_TRUE(attendre(panier->ajouter(produit, quantite)).fait);
    const PreferencesVente p = PreferencesVente::depuisStore();
    const ContextePanier c = ContextePanier::depuisPreferences();
    SaisieVente s;
    s.client = kClient;
    s.deviseMontant = QStringLiteral("FC");
    s.montant = QStringLiteral("0");
    EtatFinalisation etat;
    etat.numeroFacture = panierCaisse::numeroFacture(QString(), 0, horloge::maintenant());
    const ResultatVente r = FinalisationVente(DatabaseService::instance())
                                .enregistrer(p, panierCaisse::chargerLignes(db(), c),
                                             panierCaisse::chargerTotaux(db(), c, p.devise), s, etat, "FAC");
    EXPECT_TRUE(r.enregistre);
    attendre(EnvoisOuverture::toutEnvoyer(p.secteur, r.facture, false, {}));
    return r.facture;
  }

  // The payment's refusal, empty when it was recorded.
  static QString payer(const QString& facture, double montant, const QString& devise = QStringLiteral("FC")) {
    try {
      attendre(CreditService().payer(kClient, devise, facture, QStringLiteral("Cash"), {}, montant));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // What this device holds as paid on the invoice, in cents.
  static qint64 payeLocal(const QString& facture) {
    return db()
        .rawQuery(QStringLiteral("SELECT SUM(centimes(montant)) AS c FROM journaliers WHERE facture = ? AND "
                                 "COALESCE(status, '') <> '1'"),
                  {facture})
        .value(0)
        .value(QStringLiteral("c"))
        .toLongLong();
  }
  // What the server kept of the firm's payments on the invoice, in cents; only those `caissier` took
  // when named.
  qint64 payeServeur(const QString& facture, const QString& caissier = {}) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT SUM(centimes(json_extract(donnees, '$.montant'))) AS c FROM "
                                   "auto_sync_lignes WHERE tbl = 'journaliers' AND idm = ? AND "
                                   "json_extract(donnees, '$.facture') = ? AND (?3 = '' OR "
                                   "json_extract(donnees, '$.user') = ?3)"),
                    {_idm, facture, caissier})
          .value(0)
          .value(QStringLiteral("c"))
          .toLongLong();
    });
  }

  // Five units of a good, known to the server with their opening balance, and to B by its pull.
  void mettreEnStock() {
    posteA();
    db().insert(QStringLiteral("produits"), {{"produit", "Article 222"},
                                             {"barcode", "222"},
                                             {"iu", "P222"},
                                             {"pa", 600.0},
                                             {"pv", 1000.0},
                                             {"qte", 5.0},
                                             {"nature", "Produit"},
                                             {"devise", "FC"},
                                             {"idm", _idm},
                                             {"id_suc", _idSuc},
                                             {"status", "0"},
                                             {"etat", "no"}});
    StockService::ensureReportInitial(db(), QStringLiteral("222"), _idSuc, _idm);
    synchroPostes::synchroniser();
    posteB();
    synchroPostes::synchroniser();
    ASSERT_EQ(stockLocal(), 5.0);
  }
  // A paid sale of the good at the checkout, as the device closes it: its refusal, empty when recorded.
  QString vendreDuStock(double quantite) {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    const Row produit =
        db().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = '222'")).value(0);
    EXPECT_TRUE(attendre(panier->ajouter(produit, quantite)).fait);
    const PreferencesVente p = PreferencesVente::depuisStore();
    const ContextePanier c = ContextePanier::depuisPreferences();
    const Rows lignes = panierCaisse::chargerLignes(db(), c);
    const TotauxPanier totaux = panierCaisse::chargerTotaux(db(), c, p.devise);
    SaisieVente s;
    s.client = kClient;
    s.deviseMontant = QStringLiteral("FC");
    s.montant = QString::number(quantite * 1000);
    EtatFinalisation etat;
    etat.numeroFacture = panierCaisse::numeroFacture(QString(), 0, horloge::maintenant());
    const ResultatVente r = attendre(stockVente::vendre(lignes, _idm, [&] {
      return FinalisationVente(DatabaseService::instance()).enregistrer(p, lignes, totaux, s, etat, "FAC");
    }));
    if (r.enregistre) return {};
    // A refused sale leaves its basket; the next one starts from an empty one.
    semis(db()).rawUpdate(QStringLiteral("DELETE FROM ventes WHERE status = 3"));
    return r.refus;
  }
  // The good's basket put by the sale entry, closed unpaid by "Ignorer" on the sales sheet.
  static QString ignorerDuStock(double quantite) {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    const Row produit =
        db().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = '222'")).value(0);
    EXPECT_TRUE(attendre(panier->ajouter(produit, quantite)).fait);
    Pages::enregistrer(QStringLiteral("AppercuVentes"), [](const QVariantMap&) { return new AppercuVentes; });
    enregistrerPagesVides({"ImprimerScreen"});
    Navigateur* nav = ouvrirNavigateur(1000, 760);
    auto* e = qobject_cast<AppercuVentes*>(nav->push(QStringLiteral("AppercuVentes")));
    EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
    const QString avant = BarreMessage::dernier();
    attendre(e->traiterIgnorer());
    const bool clos = nav->courant()->objectName() == QLatin1String("ImprimerScreen");
    // Not fermerEcran(): the test's clock stays fixed.
    delete nav;
    epuiserEvenements();
    if (clos) return {};
    semis(db()).rawUpdate(QStringLiteral("DELETE FROM ventes WHERE status = 3"));
    return BarreMessage::dernier() == avant ? QStringLiteral("ni close ni refusée") : BarreMessage::dernier();
  }
  // A restaurant table's order of the good, closed paid at the desk.
  QString cloreTableDuStock(double quantite) {
    semis(db()).insert(QStringLiteral("ventes"), {{"produit", "Article 222"},
                                                  {"barcode", "222"},
                                                  {"nature", "Produit"},
                                                  {"qte", quantite},
                                                  {"qte_vente", quantite},
                                                  {"pv", 1000.0},
                                                  {"tot_pv", quantite * 1000},
                                                  {"devise", "FC"},
                                                  {"status", 3},
                                                  {"tableid", "T1"},
                                                  {"vendre_sans_stock", "no"},
                                                  {"idm", _idm},
                                                  {"id_suc", _idSuc},
                                                  {"iu", QStringLiteral("LT%1").arg(++_lignesEnLigne)}});
    DemandeCloture d;
    d.client = kClient;
    d.recu = quantite * 1000;
    d.totalTTC = quantite * 1000;
    d.table = QStringLiteral("T1");
    d.nomTable = QStringLiteral("Terrasse");
    d.serveur = QStringLiteral("Marc");
    d.quand = horloge::maintenant();
    d.panier = PanierTable{_idm, _idSuc, QStringLiteral("T1"), false, {}, QStringLiteral("FC"), 0};
    const IssueCloture r = attendre(clotureRestaurant::cloturer(d, EtatFideliteTable{}));
    if (r.clos) return {};
    semis(db()).rawUpdate(QStringLiteral("DELETE FROM ventes WHERE status = 3"));
    return r.message;
  }
  // The same sale as a device that works online only makes it: its basket on the server, closed by the
  // server's checkout route in one call.
  QString vendreEnLigne(double quantite) {
    const PreferencesVente p = PreferencesVente::depuisStore();
    const Row ligne{{"iu", QStringLiteral("EL%1").arg(++_lignesEnLigne)},
                    {"idm", _idm},
                    {"id_suc", _idSuc},
                    {"facture", p.id},
                    {"produit", "Article 222"},
                    {"barcode", "222"},
                    {"nature", "Produit"},
                    {"qte", quantite},
                    {"qte_vente", quantite},
                    {"pv", 1000.0},
                    {"tot_pv", quantite * 1000},
                    {"devise", "FC"},
                    {"status", "3"}};
    ajouterLigneCaisseEssai(serveurEssai(), ligne);
    TotauxPanier totaux;
    totaux.totalsByCurrency = {{QStringLiteral("FC"), quantite * 1000}};
    SaisieVente s;
    s.client = kClient;
    s.deviseMontant = QStringLiteral("FC");
    s.montant = QString::number(quantite * 1000);
    auto etat = std::make_shared<EtatFinalisation>();
    etat->numeroFacture = QStringLiteral("FEL%1").arg(_lignesEnLigne);
    const ResultatVente r =
        attendre(FinalisationEnLigne(apiAppercu::appel(true)).enregistrer(p, {ligne}, totaux, s, etat));
    // A refused basket is emptied for the next sale.
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute(QStringLiteral("DELETE FROM caisse_ventes WHERE status = '3'"));
    });
    return r.enregistre ? QString() : r.refus;
  }
  // The good's units the server's checkout route sold.
  double venduEnLigne() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT COALESCE(SUM(json_extract(donnees, '$.qte')), 0) AS q FROM "
                             "auto_sync_lignes WHERE tbl = "
                             "'ventes' AND poste IS NULL AND json_extract(donnees, '$.barcode') = '222' AND "
                             "CAST(json_extract(donnees, '$.status') AS TEXT) = '0'"))
          .value(0)
          .value(QStringLiteral("q"))
          .toDouble();
    });
  }
  // The good's units sold and standing on this device, and its stock as the device figures it.
  static double venduLocal() {
    return db()
        .rawQuery(QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS q FROM ventes WHERE barcode = '222' AND "
                                 "CAST(status AS TEXT) IN ('0', '5')"))
        .value(0)
        .value(QStringLiteral("q"))
        .toDouble();
  }
  static double produitLocal() {
    return db()
        .rawQuery(QStringLiteral("SELECT qte FROM produits WHERE barcode = '222'"))
        .value(0)
        .value(QStringLiteral("qte"))
        .toDouble();
  }
  double stockLocal() const {
    return StockService::recomputeProduit(db(), QStringLiteral("222"), _idSuc, _idm).value_or(-1);
  }
  // An exit of the good as the stock form makes it: its refusal, empty when written.
  static QString sortirDuStock(double quantite) {
    const Row produit =
        db().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = '222'")).value(0);
    SaisieMouvement s;
    s.operation = QStringLiteral("Sortie");
    s.quantite = QString::number(quantite);
    s.pa = QStringLiteral("600");
    s.pv = QStringLiteral("1000");
    s.motif = QStringLiteral("Casse");
    try {
      attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), produit, s));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // The good's exits standing on this device, and those the server kept.
  static double sortiesStockLocales() {
    return db()
        .rawQuery(QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS q FROM entre_sorties WHERE barcode = '222' "
                                 "AND operation = 'Sortie' AND status = '0'"))
        .value(0)
        .value(QStringLiteral("q"))
        .toDouble();
  }
  double sortiesStockServeur() {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT COALESCE(SUM(json_extract(donnees, '$.qte')), 0) AS q FROM "
                                   "auto_sync_lignes WHERE tbl = 'entre_sorties' AND idm = ? AND "
                                   "json_extract(donnees, '$.barcode') = '222' AND "
                                   "json_extract(donnees, '$.operation') = 'Sortie'"),
                    {_idm})
          .value(0)
          .value(QStringLiteral("q"))
          .toDouble();
    });
  }
  // What the server kept of the firm's sold units of the good.
  double venduServeur() {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT COALESCE(SUM(json_extract(donnees, '$.qte')), 0) AS q FROM "
                             "auto_sync_lignes WHERE tbl = 'ventes' AND idm = ? AND json_extract(donnees, "
                             "'$.barcode') = '222' AND CAST(json_extract(donnees, '$.status') AS TEXT) "
                             "IN ('0', '5')"),
              {_idm})
          .value(0)
          .value(QStringLiteral("q"))
          .toDouble();
    });
  }

  // One conflict listed on each device, Caissier 2's occurrence refused and Caissier 1's kept; each
  // device receives first when `recevoir`.
  void conflitSurLesDeuxPostes(const QString& libelle, bool recevoir) {
    for (const bool surA : {true, false}) {
      SCOPED_TRACE(surA ? "A" : "B");
      surA ? posteA() : posteB();
      if (recevoir) synchroPostes::synchroniser();
      const QList<QJsonObject> l = attendre(uneFois::conflits());
      ASSERT_EQ(l.size(), 1);
      EXPECT_EQ(l.first().value(QStringLiteral("libelle")).toString(), libelle);
      EXPECT_EQ(l.first().value(QStringLiteral("utilisateur")).toString(), QStringLiteral("Caissier 2"));
      EXPECT_EQ(l.first().value(QStringLiteral("gagnant_utilisateur")).toString(),
                QStringLiteral("Caissier 1"));
    }
  }

  // The client's loyalty account, 20 points bought on this device.
  void acheterPoints() {
    CompteFidelite c;
    c.iu = _compte;
    c.client = kClient;
    const ResultatAchatPoints r = attendre(FideliteService::acheterPoints(c, QStringLiteral("Cash"), 20));
    ASSERT_FALSE(r.message) << r.message->toStdString();
    ASSERT_EQ(r.points, 20);
  }
  // A sale of `argent` paid with the balance this device read, its refusal or "".
  QString payerEnPoints(const QString& vente, double argent, double solde = 20) {
    try {
      attendre(FideliteService::payerAvecPoints(kClient, _compte, QStringLiteral("2025-06-02"),
                                                QStringLiteral("FAC") + vente, vente, {}, argent, solde,
                                                argent, solde));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  // The points spent from the account on this device, and as the server kept them.
  double sortiesLocales() {
    return db()
        .rawQuery(QStringLiteral("SELECT TOTAL(point) AS p FROM gestion_fidelite WHERE compte_iu = ? AND "
                                 "type = 'Sortie'"),
                  {_compte})
        .value(0)
        .value(QStringLiteral("p"))
        .toDouble();
  }
  double sortiesServeur() {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT TOTAL(json_extract(donnees, '$.point')) AS p FROM auto_sync_lignes "
                             "WHERE tbl = 'gestion_fidelite' AND idm = ? AND "
                             "json_extract(donnees, '$.compte_iu') = ? AND "
                             "json_extract(donnees, '$.type') = 'Sortie'"),
              {_idm, _compte})
          .value(0)
          .value(QStringLiteral("p"))
          .toDouble();
    });
  }
  // A pupil enrolled for the year with a 30 USD school fee frozen in its scale, known to the server and
  // to both devices, which are a school's.
  void inscrireEleve() {
    for (const bool surA : {true, false}) {
      surA ? posteA() : posteB();
      PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("ECOLE"));
      PreferencesStore::instance().setString(QStringLiteral("annee"), kAnnee);
    }
    posteA();
    semis(db()).insert(
        QStringLiteral("inscriptions_ecole"),
        {{"iu", "INS-MAT1"},
         {"matricule", "MAT1"},
         {"annee_scolaire", kAnnee},
         {"classe", "C1"},
         {"frais_detail", R"([{"code":"FRSC","libelle":"Frais scolaire","montant":30,"devise":"USD"}])"},
         {"idm", _idm},
         {"id_suc", _idSuc},
         {"status", "0"},
         {"etat", "no"}});
    synchroPostes::synchroniser();
    posteB();
    synchroPostes::synchroniser();
  }
  static Row eleve() {
    return {{"code", "MAT1"}, {"nom", "Ilunga"},    {"postnom", "Kabeya"},        {"prenom", "Marie"},
            {"classe", "C1"}, {"tutaire", "Mbuyi"}, {"tel_tutaire", "0812345678"}};
  }
  // The fee paid at the desk as this device records it: the refusal and what the fee may still take.
  struct IssueFrais {
    QString refus;
    std::optional<double> reste;
  };
  IssueFrais payerFrais(double montant, bool confirme = false) {
    PaiementScolaire::Saisie s;
    s.apprenant = eleve();
    s.codeFrais = QStringLiteral("FRSC");
    s.libelleFrais = QStringLiteral("Frais scolaire");
    s.montant = montant;
    s.devise = QStringLiteral("USD");
    s.date = QStringLiteral("2025-06-02");
    s.payePar = QStringLiteral("Mbuyi");
    s.telephone = QStringLiteral("0812345678");
    s.modePaiement = QStringLiteral("Cash");
    s.anneeScolaire = kAnnee;
    s.excesConfirme = confirme;
    s.idm = _idm;
    s.idSuc = _idSuc;
    s.user = PreferencesStore::instance().texte(QStringLiteral("nom"));
    EcoleDataService ecole;
    InscriptionEcoleService inscriptions;
    try {
      attendre(PaiementScolaire::enregistrerCaisse(ecole, inscriptions, s,
                                                   PaiementScolaire::horodater(horloge::maintenant())));
    } catch (const plafonds::Depasse& d) {
      return {d.message(), d.reste()};
    }
    return {};
  }
  // The pupil's live fee payments on this device, and as the server kept them, in cents.
  static qint64 fraisLocal() {
    return db()
        .rawQuery(QStringLiteral("SELECT SUM(centimes(tot_pv)) AS c FROM ventes WHERE barcode = 'MAT1' AND "
                                 "nature = 'PAIEMENT FRAIS' AND CAST(status AS TEXT) = '0'"))
        .value(0)
        .value(QStringLiteral("c"))
        .toLongLong();
  }
  qint64 fraisServeur() {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT SUM(centimes(json_extract(donnees, '$.tot_pv'))) AS c FROM "
                                   "auto_sync_lignes WHERE tbl = 'ventes' AND idm = ? AND "
                                   "json_extract(donnees, '$.barcode') = 'MAT1' AND "
                                   "CAST(json_extract(donnees, '$.status') AS TEXT) = '0'"),
                    {_idm})
          .value(0)
          .value(QStringLiteral("c"))
          .toLongLong();
    });
  }
  static inline const QString kAnnee = QStringLiteral("2024-2025");

  QString _compte = QStringLiteral("CF-MBUYI");
  QTemporaryDir _dossierB;
  int _lignesEnLigne = 0;
  QString _idm;
  QString _idSuc;
  QByteArray _adresse;
};

// B's payment sheet was filled while A took the same debt: the server refuses B's before any row is
// written; what still fits passes, part-payments adding up to the invoice.
TEST_F(Plafonds, UneDetteNEstPasRembourseeDeuxFoisEnLigne) {
  const QString facture = vendreACredit(4);
  synchroPostes::synchroniser();
  posteB();
  synchroPostes::synchroniser();

  posteA();
  ASSERT_EQ(payer(facture, 3000), QString());
  // Before A's push and B's pull: only the server knows.
  posteB();
  horloge::avancer(3000);
  EXPECT_EQ(payer(facture, 4000),
            QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur la facture (reste : ") +
                montants::formatMontant(1000, QStringLiteral("FC")) +
                QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier 1)."));
  EXPECT_EQ(payeLocal(facture), 0) << "refused online, B writes nothing";
  EXPECT_EQ(payer(facture, 1000), QString()) << "the rest still fits";
  EXPECT_EQ(payer(facture, 500).left(14), QStringLiteral("Paiement refus")) << "and then nothing more";
  synchroPostes::synchroniser();
  posteA();
  synchroPostes::synchroniser();
  EXPECT_EQ(payeServeur(facture), 400000);
  EXPECT_EQ(payeLocal(facture), 400000);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

// A repays part of a credit sale; B, working online only, pays the whole invoice before anything of A
// reaches it: the credit route refuses it by the same rule, saying where and when, and writes nothing,
// while the rest still fits. The route's payment then holds A's next draw too.
TEST_F(Plafonds, EnModeToutEnLigneLaDetteNEstPasRembourseeDeuxFois) {
  const QString facture = vendreACredit(4);
  synchroPostes::synchroniser();
  ASSERT_EQ(payer(facture, 3000), QString());
  posteB();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  horloge::avancer(3000);
  const auto payeParLaRoute = [&] { return payeServeur(facture, QStringLiteral("Caissier 2")); };
  EXPECT_EQ(payer(facture, 4000),
            QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur la facture (reste : ") +
                montants::formatMontant(1000, QStringLiteral("FC")) +
                QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier 1)."));
  EXPECT_EQ(payeParLaRoute(), 0) << "refused, the route writes nothing";
  EXPECT_EQ(payer(facture, 1000), QString()) << "the rest still fits";
  EXPECT_EQ(payeParLaRoute(), 100000);
  posteA();
  EXPECT_EQ(payer(facture, 500).left(14), QStringLiteral("Paiement refus"))
      << "the route's payment counts for A";
}

// A 20 USD credit invoice, repaid whole on one device while the other works in the other mode: the
// repayment reaches the other at its next reception (or at once, online), the same debt is refused
// there before that, and leaving the all-online mode keeps the payment.
class PlafondsMixtes : public Plafonds {
 protected:
  QString vendreEnDollarsACredit() {
    db().insert(QStringLiteral("produits"), {{"produit", "Article 333"},
                                             {"barcode", "333"},
                                             {"iu", "P333"},
                                             {"pa", 10.0},
                                             {"pv", 20.0},
                                             {"qte", 50.0},
                                             {"nature", "Produit"},
                                             {"devise", "USD"},
                                             {"idm", _idm},
                                             {"id_suc", _idSuc},
                                             {"status", "0"},
                                             {"etat", "ok"}});
    const QString facture = vendreACredit(1, QStringLiteral("333"));
    synchroPostes::synchroniser();
    posteB();
    synchroPostes::synchroniser();
    EXPECT_TRUE(encoreDue(facture)) << "B knows the debt";
    posteA();
    return facture;
  }
  // The refusal of a repayment the invoice no longer holds, nothing of it left.
  static bool refuseSansReste(const QString& refus) {
    return refus.startsWith(
        QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur la facture (reste : ") +
        montants::formatMontant(0, QStringLiteral("USD")) + QLatin1Char(')'));
  }
  static bool encoreDue(const QString& facture) {
    for (const Row& f : attendre(CreditService().facturesNonSoldees(kClient)))
      if (f.value(QStringLiteral("facture")).toString() == facture) return true;
    return false;
  }
};

TEST_F(PlafondsMixtes, LeRemboursementEnLigneArriveAuPosteNormal) {
  const QString facture = vendreEnDollarsACredit();
  synchroPostes::toutEnLigne();
  ASSERT_EQ(payer(facture, 20, QStringLiteral("USD")), QString());
  EXPECT_FALSE(encoreDue(facture));
  EXPECT_EQ(payeServeur(facture, QStringLiteral("Caissier 1")), 2000) << "a pushed payment line";

  posteB();
  horloge::avancer(3000);
  const QString refus = payer(facture, 20, QStringLiteral("USD"));
  EXPECT_TRUE(refuseSansReste(refus)) << refus.toStdString() << " (before B's pull)";
  EXPECT_EQ(payeLocal(facture), 0);
  synchroPostes::synchroniser();
  EXPECT_EQ(payeLocal(facture), 2000);
  EXPECT_FALSE(encoreDue(facture)) << "paid on B after one reception";

  posteA();
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(payeLocal(facture), 2000) << "the way back keeps it";
  EXPECT_FALSE(encoreDue(facture));
}

TEST_F(PlafondsMixtes, LeRemboursementDuPosteNormalCompteEnLigne) {
  const QString facture = vendreEnDollarsACredit();
  ASSERT_EQ(payer(facture, 20, QStringLiteral("USD")), QString());

  posteB();
  synchroPostes::toutEnLigne();
  horloge::avancer(3000);
  const QString refus = payer(facture, 20, QStringLiteral("USD"));
  EXPECT_TRUE(refuseSansReste(refus)) << refus.toStdString() << " (before A's push)";
  posteA();
  synchroPostes::synchroniser();
  posteB();
  EXPECT_FALSE(encoreDue(facture)) << "the online route reads A's pushed payment";
  EXPECT_EQ(payeServeur(facture), 2000) << "B's refused payment wrote nothing";
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(payeLocal(facture), 2000);
  EXPECT_FALSE(encoreDue(facture));
}

// Both devices take the whole debt with the server out of reach: each acts alone; at the push the
// server keeps the first, refuses the second in French and lists it, once, on both devices.
TEST_F(Plafonds, HorsLigneLeSecondRemboursementEstUnConflitListe) {
  const QString facture = vendreACredit(2);
  synchroPostes::synchroniser();
  posteB();
  synchroPostes::synchroniser();

  horsLigne(true);
  EXPECT_EQ(payer(facture, 2000), QString());
  posteA();
  EXPECT_EQ(payer(facture, 2000), QString());
  horsLigne(false);
  synchroPostes::synchroniser();
  posteB();
  CaptureJournal journal;
  synchroPostes::synchroniser();
  EXPECT_TRUE(journal.contient(QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur la facture")))
      << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(payeServeur(facture), 200000) << "the server keeps one payment";
  synchroPostes::synchroniser();
  conflitSurLesDeuxPostes(QStringLiteral("Remboursement d'une vente à crédit"), false);
}

// The last units, sold on A, are refused to B before its pull, saying what is left, where and when;
// B writes nothing and what is left still sells.
TEST_F(Plafonds, LesDerniersArticlesNeSeVendentPasDeuxFoisEnLigne) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  posteA();
  ASSERT_EQ(vendreDuStock(4), QString());
  posteB();
  horloge::avancer(3000);
  EXPECT_EQ(vendreDuStock(3), QStringLiteral("Vente refusée : le stock ne suffit plus pour « Article 222 » "
                                             "(reste : 1) ; dernier enregistré sur un autre poste à 09:00 "
                                             "(Caissier 1)."));
  EXPECT_EQ(venduLocal(), 0) << "refused online, B writes nothing";
  EXPECT_EQ(vendreDuStock(1), QString()) << "what is left still sells";
  EXPECT_EQ(vendreDuStock(1).left(13), QStringLiteral("Vente refusée")) << "and then nothing more";
  synchroPostes::synchroniser();
  posteA();
  synchroPostes::synchroniser();
  EXPECT_EQ(venduServeur(), 5);
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroPostes::synchroniser();
    EXPECT_EQ(stockLocal(), 0) << (surA ? "A" : "B");
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

// However B closes a sale of goods (the till, "Ignorer" on the sales sheet, a restaurant table), it
// draws on the firm's stock: before its pull it is refused the units A sold and writes nothing, what
// is left still sells, and once both have synchronised every device holds the same stock.
class ClotureDuStock;
struct CheminVente {
  const char* nom;
  QString (*vendre)(ClotureDuStock& f, double quantite);
};
void PrintTo(const CheminVente& c, std::ostream* os) { *os << c.nom; }

class ClotureDuStock : public Plafonds, public ::testing::WithParamInterface<CheminVente> {
 public:
  static QString caisse(ClotureDuStock& f, double q) { return f.vendreDuStock(q); }
  static QString ignorer(ClotureDuStock&, double q) { return ignorerDuStock(q); }
  static QString table(ClotureDuStock& f, double q) { return f.cloreTableDuStock(q); }
};

TEST_P(ClotureDuStock, LeSecondPosteNeRevendPasCeQueLePremierAVendu) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  posteA();
  ASSERT_EQ(vendreDuStock(4), QString());
  posteB();
  horloge::avancer(2600);
  const QString refus = GetParam().vendre(*this, 3);
  EXPECT_TRUE(
      refus.startsWith(QStringLiteral("Vente refusée : le stock ne suffit plus pour « Article 222 » "
                                      "(reste : 1) ; dernier enregistré sur un autre poste")))
      << refus.toStdString();
  EXPECT_EQ(venduLocal(), 0) << "refused online, B writes nothing";
  EXPECT_EQ(GetParam().vendre(*this, 1), QString()) << "what is left still sells";
  synchroPostes::synchroniser();
  posteA();
  synchroPostes::synchroniser();
  EXPECT_EQ(venduServeur(), 5);
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    synchroPostes::synchroniser();
    EXPECT_EQ(stockLocal(), 0) << (surA ? "A" : "B");
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

INSTANTIATE_TEST_SUITE_P(Plafonds, ClotureDuStock,
                         ::testing::Values(CheminVente{"Caisse", &ClotureDuStock::caisse},
                                           CheminVente{"Ignorer", &ClotureDuStock::ignorer},
                                           CheminVente{"TableRestaurant", &ClotureDuStock::table}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Both devices sell the last units with the server out of reach: at the push the server keeps A's
// sale, refuses B's whole sale and lists it on both devices; B's line leaves its stock and totals.
TEST_F(Plafonds, HorsLigneLaVenteDeTropEstRefuseeEntiereEtListee) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  horsLigne(true);
  posteA();
  ASSERT_EQ(vendreDuStock(4), QString());
  posteB();
  ASSERT_EQ(vendreDuStock(3), QString()) << "alone, B decides on what it knows";
  horsLigne(false);
  posteA();
  synchroPostes::synchroniser();
  posteB();
  CaptureJournal journal;
  synchroPostes::synchroniser();
  EXPECT_TRUE(
      journal.contient(QStringLiteral("Vente refusée : le stock ne suffit plus pour « Article 222 »")))
      << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(venduServeur(), 4) << "the server keeps one sale";
  EXPECT_EQ(venduLocal(), 4) << "B's sale is marked refused, A's is pulled";
  EXPECT_EQ(produitLocal(), 1) << "and the stock B shows follows at once";
  conflitSurLesDeuxPostes(QStringLiteral("Vente au-delà du stock"), true);
}

// A stock exit takes from the firm's stock as a sale does: B, before its pull, is refused the units A
// sold and writes nothing, and what is left still goes out. Offline both take out the last units: the
// server keeps A's exit, refuses B's and lists it.
TEST_F(Plafonds, UneSortieDeStockNeReprendPasCeQuUnAutrePosteAVendu) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  posteA();
  ASSERT_EQ(vendreDuStock(4), QString());
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(sortirDuStock(3), QStringLiteral("Vente refusée : le stock ne suffit plus pour « Article 222 » "
                                             "(reste : 1) ; dernier enregistré sur un autre poste à 09:00 "
                                             "(Caissier 1)."));
  EXPECT_EQ(sortiesStockLocales(), 0);
  EXPECT_EQ(sortirDuStock(1), QString());
  synchroPostes::synchroniser();
  posteA();
  synchroPostes::synchroniser();
  EXPECT_EQ(sortiesStockServeur(), 1);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

TEST_F(Plafonds, HorsLigneLaSortieDeTropEstRefuseeEtListee) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  horsLigne(true);
  posteA();
  ASSERT_EQ(sortirDuStock(4), QString());
  posteB();
  ASSERT_EQ(sortirDuStock(3), QString()) << "alone, B decides on what it knows";
  horsLigne(false);
  posteA();
  synchroPostes::synchroniser();
  posteB();
  synchroPostes::synchroniser();
  EXPECT_EQ(sortiesStockServeur(), 4) << "the server keeps one exit";
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 1);
}

// What an all-online device's screens write on the firm's stock through the routes is judged as a push
// is, whatever the route: an exit taking the units the other device was granted is refused whole, and a
// sale deleted online gives its units back at once. The other device, normal, acts inside one pull
// period; once both have synchronised the server holds what each case allows.
class StockEnLigne;
struct CasStockEnLigne {
  const char* nom;
  // The two devices' writes; the refusal of the last one, empty when it was recorded.
  QString (*jouer)(StockEnLigne& f);
  const char* refus;  // how that refusal starts; empty: recorded
  double venduServeur;
  double sortiesServeur;
};
void PrintTo(const CasStockEnLigne& c, std::ostream* os) { *os << c.nom; }

class StockEnLigne : public Plafonds, public ::testing::WithParamInterface<CasStockEnLigne> {
 public:
  // B's sale of 4 is granted by the server, its rows not pushed yet; A, all-online, takes out 3.
  static QString sortieApresUneVenteAccordee(StockEnLigne& f) {
    f.serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_auto_sync.php"),
                                     ComportementEssai{.statut = 503});
    f.posteB();
    EXPECT_EQ(f.vendreDuStock(4), QString());
    f.posteA();
    synchroPostes::toutEnLigne();
    horloge::avancer(2600);
    const QString refus = sortirDuStock(3);
    f.serveurEssai().effacerComportements();
    return refus;
  }
  // A sells 4 and pushes them, then, all-online, deletes the line from the history; B, which never
  // received the sale, sells 3.
  static QString venteSupprimeeEnLigne(StockEnLigne& f) {
    f.posteA();
    EXPECT_EQ(f.vendreDuStock(4), QString());
    synchroPostes::synchroniser();
    synchroPostes::toutEnLigne();
    const QDate jour = horloge::maintenant().date();
    Rows vendues;
    for (const Row& l : attendre(historiqueVentes::chargerEnLigne(f._idm, f._idSuc, jour, jour)))
      if (l.value(QStringLiteral("produit")).toString() == QLatin1String("Article 222")) vendues << l;
    EXPECT_EQ(vendues.size(), 1);
    if (vendues.isEmpty()) return QStringLiteral("pas de vente en ligne");
    attendre(historiqueVentes::supprimerEnLigne(vendues.first(), QStringLiteral("Caissier 1"),
                                                horloge::maintenant()));
    f.posteB();
    horloge::avancer(2600);
    return f.vendreDuStock(3);
  }
};

TEST_P(StockEnLigne, LaRouteTientLeStockCommeUnEnvoi) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  const QString refus = GetParam().jouer(*this);
  const QString attendu = QString::fromUtf8(GetParam().refus);
  if (attendu.isEmpty())
    EXPECT_EQ(refus, QString());
  else
    EXPECT_TRUE(refus.startsWith(attendu)) << refus.toStdString();
  posteB();
  synchroPostes::synchroniser();
  EXPECT_EQ(venduServeur(), GetParam().venduServeur);
  EXPECT_EQ(sortiesStockServeur(), GetParam().sortiesServeur);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0) << "a refused route lists nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Plafonds, StockEnLigne,
    ::testing::Values(
        CasStockEnLigne{"SortieApresUneVenteAccordee", &StockEnLigne::sortieApresUneVenteAccordee,
                        "Vente refusée : le stock ne suffit plus pour « Article 222 » (reste : 1)", 4, 0},
        CasStockEnLigne{"VenteSupprimeeEnLigne", &StockEnLigne::venteSupprimeeEnLigne, "", 3, 0}),
    [](const auto& i) { return std::string(i.param.nom); });

// A device that works online only closes its sale in one call: the server's route draws the basket's
// goods as a checkout's grant does, before it writes anything.
TEST_F(Plafonds, LaCaisseEnLigneSeuleTientLeStockDeLaFirme) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  posteA();
  ASSERT_EQ(vendreDuStock(4), QString());
  posteB();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  horloge::avancer(3000);
  EXPECT_EQ(vendreEnLigne(3), QStringLiteral("Vente refusée : le stock ne suffit plus pour « Article 222 » "
                                             "(reste : 1) ; dernier enregistré sur un autre poste à 09:00 "
                                             "(Caissier 1)."));
  EXPECT_EQ(venduEnLigne(), 0) << "nothing of the sale is written";
  EXPECT_EQ(vendreEnLigne(1), QString());
  EXPECT_EQ(vendreEnLigne(1).left(13), QStringLiteral("Vente refusée"));
  EXPECT_EQ(venduEnLigne(), 1);
  posteA();
  EXPECT_EQ(vendreDuStock(1).left(13), QStringLiteral("Vente refusée")) << "the online sale counts for A too";
}

// A pushed line taken back gives its units back, whether the push that took it back came after the one
// that sold it or carried both copies of the line: all five units then sell again. So does a line sent
// again without its kind, which its text alone would not have judged.
TEST_F(Plafonds, UneLigneRepriseRendSonStockAuLotSuivantCommeDansLeSien) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  QHash<QString, int> lids;  // one local id per line, as the device sends it again
  const auto ligne = [&](const QString& iu, double quantite, const char* status,
                         const char* nature = "Produit") {
    if (!lids.contains(iu)) lids.insert(iu, int(lids.size()) + 1);
    return QJsonObject{{"_lid", lids.value(iu)},
                       {"iu", iu},
                       {"idm", _idm},
                       {"id_suc", _idSuc},
                       {"produit", "Article 222"},
                       {"barcode", "222"},
                       {"nature", nature},
                       {"qte", quantite},
                       {"pv", 1000},
                       {"tot_pv", quantite * 1000},
                       {"devise", "FC"},
                       {"facture", "FAC-" + iu},
                       {"status", status}};
  };
  // How many of the batch's rows the stand-in kept.
  const auto pousser = [&](const QJsonArray& lot) {
    RequeteHttp r;
    r.champs = {
        {QStringLiteral("action"), QStringLiteral("sync_ventes")},
        {QStringLiteral("idm"), _idm},
        {QStringLiteral("id_suc"), _idSuc},
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(lot).toJson(QJsonDocument::Compact))}};
    const QJsonObject rep =
        QJsonDocument::fromJson(
            serveurEssai().appeler(QStringLiteral("/meruva/mob/api_auto_sync.php"), r).corps)
            .object();
    return rep.value(QStringLiteral("acked")).toArray().size();
  };
  ASSERT_EQ(pousser({ligne(QStringLiteral("L1"), 4, "0")}), 1);
  ASSERT_EQ(pousser({ligne(QStringLiteral("V1"), 5, "0")}), 0) << "only one unit is left";
  ASSERT_EQ(pousser({ligne(QStringLiteral("L1"), 4, "1")}), 1);
  EXPECT_EQ(pousser({ligne(QStringLiteral("V2"), 5, "0")}), 1) << "taken back by a later push";
  ASSERT_EQ(pousser({ligne(QStringLiteral("V2"), 5, "1")}), 1);
  ASSERT_EQ(pousser({ligne(QStringLiteral("L2"), 5, "0"), ligne(QStringLiteral("L2"), 5, "1")}), 2);
  EXPECT_EQ(pousser({ligne(QStringLiteral("V3"), 5, "0")}), 1) << "taken back in the push that sold it";
  ASSERT_EQ(pousser({ligne(QStringLiteral("V3"), 5, "0", "")}), 1);
  EXPECT_EQ(pousser({ligne(QStringLiteral("V4"), 5, "0")}), 1) << "the line without its kind draws nothing";
}

// The push tells most sale lines apart from the text they came in: a line of a good is judged however
// its text writes the kind, and one whose kind is empty is no draw. Six units of a stock of five.
TEST_F(Plafonds, UneVenteDuStockEstJugeeQuelQueSoitSonTexte) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  struct Cas {
    const char* nature;  // the member as written
    int gardees;
  };
  const Cas cas[] = {
      {R"("nature":"Produit")", 0},
      {R"("nature" : "Produit")", 0},
      {R"("n\u0061ture":"Produit")", 0},
      {R"("client":"nature","nature":"Produit")", 0},
      {R"("nature":"","remarque":"nature")", 1},
      {R"("nature":null)", 1},
  };
  int n = 0;
  for (const Cas& c : cas) {
    ++n;
    const QString texte =
        QStringLiteral(R"([{"_lid":%1,"iu":"T%1","idm":"%2","id_suc":"%3","produit":"Article 222",)"
                       R"("barcode":"222",%4,"qte":6,"pv":1000,"tot_pv":6000,"devise":"FC",)"
                       R"("facture":"FAC-T%1","status":"0"}])")
            .arg(n)
            .arg(_idm, _idSuc, QString::fromUtf8(c.nature));
    RequeteHttp r;
    r.champs = {{QStringLiteral("action"), QStringLiteral("sync_ventes")},
                {QStringLiteral("idm"), _idm},
                {QStringLiteral("id_suc"), _idSuc},
                {QStringLiteral("data"), texte}};
    const QJsonObject rep =
        QJsonDocument::fromJson(
            serveurEssai().appeler(QStringLiteral("/meruva/mob/api_auto_sync.php"), r).corps)
            .object();
    EXPECT_EQ(rep.value(QStringLiteral("acked")).toArray().size(), c.gardees) << c.nature;
  }
}

// A firm that sells beyond its stock: neither the grant nor the push holds the second sale back.
TEST_F(Plafonds, VendreSansStockSuffisantLaisseLesDeuxVentes) {
  mettreEnStock();
  if (HasFatalFailure()) return;
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    PreferencesStore::instance().setString(QStringLiteral("vente_stock_insuffisant"), QStringLiteral("oui"));
  }
  posteA();
  ASSERT_EQ(vendreDuStock(4), QString());
  posteB();
  EXPECT_EQ(vendreDuStock(3), QString());
  horsLigne(true);
  EXPECT_EQ(vendreDuStock(2), QString());
  horsLigne(false);
  synchroPostes::synchroniser();
  posteA();
  synchroPostes::synchroniser();
  EXPECT_EQ(venduServeur(), 9);
  EXPECT_EQ(stockLocal(), -4);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

// A points payment spends the whole balance the device read and writes back what it left. B, not yet
// pulled, still reads 20 points: the server refuses B's payment whether A spent all or part of the
// balance, and B writes nothing; once A's payment has come, B spends what A left.
TEST_F(Plafonds, DesPointsNeSontPasDepensesDeuxFoisEnLigne) {
  for (const double depenseA : {20.0, 8.0}) {
    SCOPED_TRACE(depenseA);
    _compte = QStringLiteral("CF-%1").arg(depenseA);
    posteA();
    acheterPoints();
    synchroPostes::synchroniser();
    posteB();
    synchroPostes::synchroniser();

    posteA();
    const QString vente = QStringLiteral("%1").arg(depenseA);
    ASSERT_EQ(payerEnPoints(QStringLiteral("A") + vente, depenseA), QString());
    posteB();
    horloge::avancer(2600);
    // B's till after its sale, as it pays with the balance it read.
    EtatFidelite e;
    e.fideliteClient = e.remiseParPoints = true;
    e.soldePoints = e.pointsUtilises = e.valeurArgent = 20;
    e.compteFidelite = _compte;
    VenteFidelite v;
    v.client = kClient;
    v.jour = QStringLiteral("2025-06-02");
    v.facture = QStringLiteral("FACB") + vente;
    v.cleVente = QStringLiteral("B") + vente;
    const IssueFidelite i = attendre(fideliteVente::apresVente(CopiePoints::Caisse, e, v, {}));
    EXPECT_TRUE(i.paiementEchoue);
    ASSERT_FALSE(i.avis.isEmpty());
    EXPECT_EQ(i.avis.first().texte,
              fideliteVente::kEchecPaiement +
                  QStringLiteral(" Paiement refusé : il dépasse les points du compte de fidélité (reste : 0 "
                                 "points) ; dernier enregistré sur un autre poste à %1 (Caissier 1).")
                      .arg(horloge::maintenant().addMSecs(-2600).toString(QStringLiteral("HH:mm"))));
    EXPECT_EQ(sortiesLocales(), 0) << "refused online, B writes nothing";
    posteA();
    synchroPostes::synchroniser();
    posteB();
    synchroPostes::synchroniser();
    const double laisse = 20 - depenseA;
    if (laisse > 0) {
      EXPECT_EQ(payerEnPoints(QStringLiteral("B2") + vente, laisse, laisse), QString());
    }
    synchroPostes::synchroniser();
    EXPECT_EQ(sortiesServeur(), 20 + laisse) << "A's whole balance, then what it left";
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

// Offline both devices spend the same 20 points: the push keeps A's, refuses B's in French and lists
// it on both devices.
TEST_F(Plafonds, HorsLigneLesPointsDepensesDeuxFoisSontUnConflitListe) {
  acheterPoints();
  synchroPostes::synchroniser();
  posteB();
  synchroPostes::synchroniser();

  horsLigne(true);
  posteA();
  EXPECT_EQ(payerEnPoints(QStringLiteral("A"), 20), QString());
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(payerEnPoints(QStringLiteral("B"), 20), QString()) << "offline each device acts alone";
  horsLigne(false);
  posteA();
  synchroPostes::synchroniser();
  posteB();
  CaptureJournal journal;
  synchroPostes::synchroniser();
  EXPECT_TRUE(
      journal.contient(QStringLiteral("Paiement refusé : il dépasse les points du compte de fidélité")))
      << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(sortiesServeur(), 20) << "the server keeps one payment";
  conflitSurLesDeuxPostes(QStringLiteral("Paiement en points de fidélité"), true);
}

// All-online, the account's ledger is the server's: its route refuses the second payment by the same
// rule, and B is told why.
TEST_F(Plafonds, EnModeToutEnLigneLesPointsNeSontDepensesQuUneFois) {
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  }
  posteA();
  acheterPoints();
  EXPECT_EQ(payerEnPoints(QStringLiteral("A"), 20), QString());
  posteB();
  horloge::avancer(2600);
  EXPECT_EQ(
      payerEnPoints(QStringLiteral("B"), 20),
      QStringLiteral("Paiement refusé : il dépasse les points du compte de fidélité (reste : 0 points)."));
  EXPECT_EQ(payerEnPoints(QStringLiteral("A"), 20), QString()) << "a payment sent again is the same payment";
  EXPECT_EQ(sortiesServeur(), 20);
}

// A pays the school fee; B, 2 s later and before its pull, is told by the server that nothing is left
// and may still record the payment as an excess once confirmed: it then stands, with no conflict.
TEST_F(Plafonds, UnFraisScolaireNEstPasPayeDeuxFoisEnLigne) {
  inscrireEleve();
  posteA();
  ASSERT_EQ(payerFrais(30).refus, QString());
  posteB();
  horloge::avancer(2000);
  const IssueFrais refus = payerFrais(30);
  EXPECT_EQ(refus.refus,
            QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur ce frais (reste : ") +
                montants::formatMontant(0, QStringLiteral("USD")) +
                QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier 1)."));
  EXPECT_EQ(refus.reste, std::optional<double>(0));
  EXPECT_EQ(fraisLocal(), 0) << "refused online, B writes nothing";
  EXPECT_EQ(payerFrais(30, true).refus, QString()) << "a confirmed excess stands";
  synchroPostes::synchroniser();
  posteA();
  synchroPostes::synchroniser();
  EXPECT_EQ(fraisServeur(), 6000);
  EXPECT_EQ(fraisLocal(), 6000);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), _idm), 0);
}

// At B's desk the server's answer asks the question one device asks of an excess, on what the server
// says is left: "Non" writes nothing, "Enregistrer" records the payment.
TEST_F(Plafonds, LeGuichetDuSecondPosteDemandeLExcedentQueDitLeServeur) {
  inscrireEleve();
  posteA();
  ASSERT_EQ(payerFrais(20).refus, QString());
  posteB();
  horloge::avancer(2000);
  auto* d = new DialoguePaiementFrais({{"apprenant", eleve()}});
  d->resize(900, 700);
  d->show();
  ASSERT_TRUE(attendreQue([&] { return d->pret(); }));
  // B's own figures still say 30 owed.
  d->choisir(QStringLiteral("FRSC"), QStringLiteral("Frais scolaire"), QStringLiteral("USD"), 30, 30);
  d->findChild<QLineEdit*>(QStringLiteral("champMontant"))->setText(QStringLiteral("25"));
  for (const char* reponse : {"non", "oui"}) {
    SCOPED_TRACE(reponse);
    d->enregistrer();
    QDialog* q = attendreFenetre(QStringLiteral("dialogueExces"));
    ASSERT_TRUE(q);
    QStringList textes;
    for (QLabel* l : q->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.contains(reglementDu::question(
        reglementDu::verifier(25, 10, QStringLiteral("USD"), reglementDu::Exces::aConfirmer),
        QStringLiteral("USD"))))
        << textes.join(" | ").toStdString();
    q->findChild<QPushButton*>(QLatin1String(reponse))->click();
    epuiserEvenements();
    if (QString::fromLatin1(reponse) == QLatin1String("non")) {
      EXPECT_EQ(fraisLocal(), 0);
    }
  }
  ASSERT_TRUE(attendreQue([&] { return fraisLocal() == 2500; }));
  delete d;
}

// Offline both devices take the fee: at the push the server keeps A's payment, refuses B's, lists it on
// both devices and B's payment leaves B's figures.
TEST_F(Plafonds, HorsLigneLeFraisScolairePayeDeuxFoisEstUnConflitListe) {
  inscrireEleve();
  horsLigne(true);
  posteA();
  ASSERT_EQ(payerFrais(30).refus, QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(payerFrais(30).refus, QString()) << "offline each device acts alone";
  horsLigne(false);
  posteA();
  synchroPostes::synchroniser();
  posteB();
  CaptureJournal journal;
  synchroPostes::synchroniser();
  EXPECT_TRUE(journal.contient(QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur ce frais")))
      << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(fraisServeur(), 3000) << "the server keeps one payment";
  conflitSurLesDeuxPostes(QStringLiteral("Paiement de frais scolaires"), true);
  EXPECT_EQ(fraisLocal(), 3000) << "B's payment is set aside, A's pulled";
}

// All-online, the school's payment route holds the same ceiling: B is told what is left and may confirm
// the excess, as on the desk of a normal device.
TEST_F(Plafonds, EnModeToutEnLigneLeFraisScolaireTientLePlafondDeLaFirme) {
  inscrireEleve();
  for (const bool surA : {true, false}) {
    surA ? posteA() : posteB();
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  }
  posteA();
  ASSERT_EQ(payerFrais(20).refus, QString());
  posteB();
  horloge::avancer(2000);
  const IssueFrais refus = payerFrais(30);
  EXPECT_EQ(refus.refus.left(57),
            QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur ce frais"));
  EXPECT_EQ(refus.reste, std::optional<double>(10));
  EXPECT_EQ(fraisServeur(), 2000) << "nothing of B's payment is written";
  EXPECT_EQ(payerFrais(10).refus, QString()) << "what is left still goes";
  EXPECT_EQ(payerFrais(5, true).refus, QString()) << "and a confirmed excess";
  EXPECT_EQ(fraisServeur(), 3500);
}

// The account server contract's list of ceilings, as the code's list makes it.
QString lignesEnMots(const plafonds::Lignes& l) {
  QStringList filtre;
  for (const auto& [colonne, admises] : l.filtre) {
    // "a|b" one of them, "" also empty, "!a" anything but: in words, a table cell holds no "|".
    QString a = QString::fromUtf8(admises);
    const bool sauf = a.startsWith(QLatin1Char('!'));
    if (sauf) a.remove(0, 1);
    QStringList valeurs;
    for (const QString& v : a.split(QLatin1Char('|')))
      valeurs << (v.isEmpty() ? QStringLiteral("vide") : QStringLiteral("« %1 »").arg(v));
    filtre << QStringLiteral("`%1` %2 %3")
                  .arg(QLatin1String(colonne), sauf ? QStringLiteral("≠") : QStringLiteral("="),
                       valeurs.join(QStringLiteral(" ou ")));
  }
  const auto valeurs = [](const char* v) {
    return QStringLiteral("« %1 »").arg(
        QString::fromUtf8(v).split(QLatin1Char('|')).join(QStringLiteral(" », « ")));
  };
  QStringList chose = plafonds::colonnesChose(l);
  if (l.detail.cle) chose << QString::fromLatin1(l.detail.cle);
  return QStringLiteral("`%1` (%2), `%3`%4 par `%5`%6")
      .arg(QLatin1String(l.table), filtre.join(QStringLiteral(", ")),
           l.detail.liste ? QStringLiteral("%1` de l'entrée de `%2")
                                .arg(QLatin1String(l.montant), QLatin1String(l.detail.liste))
                          : QString::fromLatin1(l.montant),
           l.sens ? QStringLiteral(" ajouté pour `%1` = %2, retiré pour %3")
                        .arg(QLatin1String(l.sens), valeurs(l.entrees), valeurs(l.sorties))
                  : QString(),
           chose.join(QStringLiteral("`/`")),
           l.devise ? QStringLiteral(" en `%1`").arg(QLatin1String(l.devise))
                    : (l.decimales != 2 ? QStringLiteral(", un compte à %1 décimales").arg(l.decimales)
                                        : QString()));
}

QString tablePlafonds() {
  QString t = QStringLiteral("| Plafond | Tirages | Plafond de la chose | Refus |\n|---|---|---|---|\n");
  for (const plafonds::Plafond& p : plafonds::plafonds()) {
    QStringList plafond;
    for (const plafonds::Lignes* l : plafonds::lignesDuPlafond(p)) plafond << lignesEnMots(*l);
    t += QStringLiteral("| `%1` : %2 | %3%7 | %4%5 | « %6 … » |\n")
             .arg(QLatin1String(p.nom), QString::fromUtf8(p.libelle), lignesEnMots(p.tirages),
                  plafond.join(QStringLiteral(" ; plus ")),
                  p.ouvertureDe ? QStringLiteral(" ; sur le serveur, « %1 » lu dans `%2`.`%3`")
                                      .arg(QString::fromUtf8(p.ouvertureSens), QLatin1String(p.ouvertureDe),
                                           QLatin1String(p.ouverture))
                                : QString(),
                  QString::fromUtf8(p.depasse))
             .arg(p.confirme
                      ? QStringLiteral(" ; gardé au-delà quand `%1` = « oui »").arg(QLatin1String(p.confirme))
                      : QString());
  }
  return t;
}

TEST(ToutCeQuiAUnPlafond, LeContratDuServeurLesListeCommeLeCode) {
  documentGenere::verifier(QStringLiteral("docs/serveur_de_compte.md"), QStringLiteral("plafonds"),
                           tablePlafonds());
}

}  // namespace
