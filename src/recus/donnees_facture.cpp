/*
 * Gathers what a receipt needs for one invoice, either from the local database or from the server,
 * into the same DonneesFacture. The entry point chooses the source by a preference. The local path
 * waits for the database, fills the struct with plain queries, lets the registered sector readers
 * add their part, and may then replace the fee's total by the one the serving post counts. The
 * online path posts the same identifiers, checks the answer and turns its JSON into the struct.
 */
#include "recus/donnees_facture.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/termes_secteur.h"
#include "recus/contexte_secteurs.h"
#include "recus/totaux_facture.h"

const QString DonneesFacture::kCheminImprimer = QStringLiteral("/meruva/mob/api_imprimer.php");

namespace {

// Adds to what cumul already holds, so calls for several tables sum up. Codes are normalised first
// and a blank one counts as the working currency: with FC as working currency, a row of 100
// without devise and a row of 50 in "fc" give FC 150.
void ajouterParDevise(QMap<QString, double>& cumul, const Rows& lignes) {
  for (const Row& l : lignes) {
    QString d = enTexte::champ(l, "devise").trimmed().toUpper();
    if (d.isEmpty()) d = contexteSecteurs::deviseTravail();
    cumul[d] += lecteurNombre::champSouple(l, "somme");
  }
}

// Sums the client's business over the current month of the clock, not the month of the invoice.
// Sales count net of remise, and the payments of journaliers are added to them under the same
// currency codes.
void chargerTotalMois(DonneesFacture& c, const QString& client, const QString& idm, const QString& idSuc) {
  const QDate jour = horloge::maintenant().date();
  // The bounds run from the first to the last day, both included: on 14 February 2024 they are the
  // 1st and the 29th. They are compared as text with the first ten characters of date_operation,
  // so a time after the date does not push an operation of the last day out. This needs
  // kJourStocke to have the same layout as the stored day.
  const QString debut = QDate(jour.year(), jour.month(), 1).toString(formatsDate::kJourStocke);
  const QString fin = QDate(jour.year(), jour.month(), jour.daysInMonth()).toString(formatsDate::kJourStocke);
  const QVariantList args{client, idm, idSuc, debut, fin};
  auto& db = DatabaseService::instance();
  // "+id_suc" and "+status" keep SQLite on the customer index: the branch's indexes, and the one of
  // (idm, status, devise) that spares the GROUP BY its sort, walk every sale of the firm.
  const Rows ventes =
      db.rawQuery(QStringLiteral("SELECT devise, SUM(tot_pv - remise) AS somme FROM ventes "
                                 "WHERE client = ? AND idm = ? AND +id_suc = ? AND +status = '0' "
                                 "AND SUBSTR(date_operation, 1, 10) BETWEEN ? AND ? GROUP BY devise"),
                  args);
  const Rows paiements =
      db.rawQuery(QStringLiteral("SELECT devise, SUM(montant) AS somme FROM journaliers "
                                 "WHERE client = ? AND idm = ? AND id_suc = ? AND status = '0' "
                                 "AND SUBSTR(date_operation, 1, 10) BETWEEN ? AND ? GROUP BY devise"),
                  args);
  ajouterParDevise(c.totalCaParDevise, ventes);
  ajouterParDevise(c.totalCaParDevise, paiements);
  for (const Rows* r : {&ventes, &paiements})
    for (const Row& l : *r) c.totalCaClient += lecteurNombre::champSouple(l, "somme");
}

void chargerPatient(DonneesFacture& c, const QString& iup, const QString& idm, const QString& idSuc) {
  const Row p = contexteSecteurs::premiereLigne(
      QStringLiteral("SELECT nom, date_naissance, adresse, historique, total_facture, "
                     "total_paye FROM patients WHERE iu = ? AND idm = ? AND id_suc = ? LIMIT 1"),
      {iup, idm, idSuc});
  c.nomPatient = enTexte::champ(p, "nom");
  c.datenaisance = enTexte::champ(p, "date_naissance");
  c.adressePatient = enTexte::champ(p, "adresse");
  c.detailsuPatient = enTexte::champ(p, "historique");
  c.montantpatient = lecteurNombre::champSouple(p, "total_facture");
  c.montanpayepatient = lecteurNombre::champSouple(p, "total_paye");
  // The balance is worked out here and not read from the table: 150 billed and 100 paid leave 50,
  // and a patient who paid more than billed gets a negative figure.
  c.restepayerpatient = c.montantpatient - c.montanpayepatient;
}

// One query serves rentals and orders, which read different columns of the same row. An unknown
// ticket number gives an empty row, not an error.
Row ligneClientTicket(const QString& facture, const QString& idm, const QString& idSuc) {
  return contexteSecteurs::premiereLigne(
      QStringLiteral("SELECT date_debut, montant, montant_paye, montant_restant, date_retrait, "
                     "description FROM clients WHERE numero_ticket = ? AND idm = ? AND id_suc = ? "
                     "LIMIT 1"),
      {facture, idm, idSuc});
}

}  // namespace

bool DonneesFacture::estSecteurMedical(const QString& s) { return secteurMedical(s); }

bool DonneesFacture::estSecteurLocation(const QString& s) { return secteurParmi(s, secteursLocation()); }

bool DonneesFacture::estFrequenceAnnuelle(const QString& frequence) {
  return frequence == QStringLiteral("Annee") || frequence == QStringLiteral("Année");
}

// The restaurant is tested apart from the clientele list but is treated alike: chargerLocal reads
// its amounts, pickup date and description from the clients table.
bool DonneesFacture::estSecteurCommande(const QString& s) {
  return secteurParmi(s, secteursClientele()) || estSecteur(s, u"RESTAURANT");
}

DonneesFacture DonneesFacture::fromJson(const QJsonObject& o) {
  DonneesFacture c;
  // Entries that are not objects are skipped. The others keep the server's own keys, which have to
  // be those chargerLocal writes (produit, qte, pv, total and so on) for a page to read both
  // sources alike.
  for (const QJsonValue& v : o.value(QLatin1String("produits")).toArray())
    if (v.isObject()) c.produits << v.toObject().toVariantMap();
  c.classeApprenant = serveur::texte(o.value(QLatin1String("classeApprenant")));
  c.sectionApprenant = serveur::texte(o.value(QLatin1String("sectionApprenant")));
  c.optionApprenant = serveur::texte(o.value(QLatin1String("optionApprenant")));
  c.totalAPayer = o.value(QLatin1String("totalAPayer")).toDouble();
  c.totalPaye = o.value(QLatin1String("totalPaye")).toDouble();
  c.soldeFrais = o.value(QLatin1String("soldeFrais")).toDouble();
  c.deviseFrais = serveur::texte(o.value(QLatin1String("deviseFrais"))).trimmed().toUpper();
  c.nomPatient = serveur::texte(o.value(QLatin1String("nomPatient")));
  c.datenaisance = serveur::texte(o.value(QLatin1String("datenaisance")));
  c.adressePatient = serveur::texte(o.value(QLatin1String("adressePatient")));
  c.detailsuPatient = serveur::texte(o.value(QLatin1String("detailsuPatient")));
  c.montantpatient = o.value(QLatin1String("montantpatient")).toDouble();
  c.montanpayepatient = o.value(QLatin1String("montanpayepatient")).toDouble();
  c.restepayerpatient = o.value(QLatin1String("restepayerpatient")).toDouble();
  c.datedebut1 = serveur::texte(o.value(QLatin1String("datedebut1")));
  c.mois = serveur::texte(o.value(QLatin1String("mois")));
  c.annee = serveur::texte(o.value(QLatin1String("annee")));
  c.montant = o.value(QLatin1String("montant")).toDouble();
  c.montantPaye = o.value(QLatin1String("montantPaye")).toDouble();
  c.montantRestant = o.value(QLatin1String("montantRestant")).toDouble();
  c.dateretrait = serveur::texte(o.value(QLatin1String("dateretrait")));
  c.detailsup = serveur::texte(o.value(QLatin1String("detailsup")));
  c.totalCaClient = o.value(QLatin1String("totalCaClient")).toDouble();
  const QJsonValue parDevise = o.value(QLatin1String("totalCaParDevise"));
  // Anything but an object is ignored, such as the [] that PHP's json_encode gives for an empty
  // array; the map then stays empty.
  if (parDevise.isObject()) {
    const QJsonObject m = parDevise.toObject();
    for (auto it = m.begin(); it != m.end(); ++it) {
      const QString cle = it.key().trimmed().toUpper();
      if (cle.isEmpty()) continue;
      // Added and not assigned, because two keys can become one once trimmed and put in upper
      // case: "usd" with 10 and "USD " with 5 give USD 15.
      c.totalCaParDevise[cle] += lecteurNombre::souple(it.value().toVariant());
    }
  }
  return c;
}

// The strings are taken by value, here and in the other coroutines, because a reference parameter
// could dangle once the coroutine suspends and the caller's temporaries are gone.
QCoro::Task<DonneesFacture> DonneesFacture::chargerDonneesFacture(QString client, QString facture,
                                                                  QString idm, QString iup, QString idSuc,
                                                                  QString secteur, QString totCa) {
  // An unset preference reads as "non", and any value other than the exact "oui" loads from the
  // local database.
  if (PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non")) ==
      QLatin1String("oui"))
    co_return co_await chargerDonneesFactureEnLigne(client, facture, idm, iup, idSuc, secteur, totCa);
  co_return co_await chargerDonneesFactureLocal(client, facture, idm, iup, idSuc, secteur, totCa);
}

namespace {
// Fills c from the local database without suspending, so its reference parameters need only live
// through the call. The database must be ready before it runs. It returns the fee given by the
// sector readers, which the caller needs to question the serving post.
std::optional<FraisPaye> chargerLocal(DonneesFacture& c, const QString& client, const QString& facture,
                                      const QString& idm, const QString& iup, const QString& idSuc,
                                      const QString& secteur, const QString& totCa) {
  // Lines of status '1' are left out. COALESCE keeps those whose status is NULL: in SQL, NULL <>
  // '1' is not true, so they would vanish from the receipt without it.
  for (const Row& l : DatabaseService::instance().rawQuery(
           QStringLiteral(
               "SELECT produit, qte, qte_vente, pv, barcode, devise, remise, tva FROM ventes "
               "WHERE facture = ? AND idm = ? AND id_suc = ? AND COALESCE(status, '') <> '1' ORDER BY id"),
           {facture, idm, idSuc})) {
    const double qteVente = lecteurNombre::champSouple(l, "qte_vente");
    // qte_vente wins unless it reads as 0: with qte_vente 0, qte 3 and pv 200, the line has a
    // quantity of 3 and a total of 600.
    const double qte = qteVente != 0 ? qteVente : lecteurNombre::champSouple(l, "qte");
    const double pv = lecteurNombre::champSouple(l, "pv");
    // total is quantity times price before remise and tva, which travel beside it as stored. The
    // quantity put in the row is the one chosen above, so qte and total agree.
    c.produits << Row{{QStringLiteral("produit"), l.value(QStringLiteral("produit"))},
                      {QStringLiteral("qte"), qte},
                      {QStringLiteral("pv"), pv},
                      {QStringLiteral("total"), qte * pv},
                      {QStringLiteral("barcode"), l.value(QStringLiteral("barcode"))},
                      {QStringLiteral("devise"), l.value(QStringLiteral("devise"))},
                      {QStringLiteral("remise"), l.value(QStringLiteral("remise"))},
                      {QStringLiteral("tva"), l.value(QStringLiteral("tva"))}};
  }
  // The readers find the sale lines already in c. The loads below run after them, so a field
  // written by both keeps the value set below.
  const std::optional<FraisPaye> frais = contexteSecteurs::lire(secteur, c, facture, idm, idSuc);
  // Two more queries run, so the month's total is loaded on request only. An empty client is
  // refused because the queries would otherwise add up the rows stored with an empty client.
  if (totCa == QLatin1String("oui") && !client.isEmpty()) chargerTotalMois(c, client, idm, idSuc);
  if (DonneesFacture::estSecteurMedical(secteur)) chargerPatient(c, iup, idm, idSuc);
  const bool location = DonneesFacture::estSecteurLocation(secteur);
  const bool commande = DonneesFacture::estSecteurCommande(secteur);
  if (location || commande) {
    // Read once for both blocks below, since a sector found in both lists needs the same row
    // twice.
    const Row ticket = ligneClientTicket(facture, idm, idSuc);
    if (location) {
      c.datedebut1 = enTexte::champ(ticket, "date_debut");
      // The month and year of the rent come from the payment recorded under this invoice; the
      // ticket row gives just the start date.
      const Row loyer = contexteSecteurs::premiereLigne(
          QStringLiteral(
              "SELECT mois, annee FROM paiementloyer WHERE facture = ? AND idm = ? AND id_suc = ? LIMIT 1"),
          {facture, idm, idSuc});
      c.mois = enTexte::champ(loyer, "mois");
      c.annee = enTexte::champ(loyer, "annee");
    }
    if (commande) {
      c.montant = lecteurNombre::champSouple(ticket, "montant");
      c.montantPaye = lecteurNombre::champSouple(ticket, "montant_paye");
      c.montantRestant = lecteurNombre::champSouple(ticket, "montant_restant");
      c.dateretrait = enTexte::champ(ticket, "date_retrait");
      c.detailsup = enTexte::champ(ticket, "description");
      // Older restaurant rows hold the word "null" for no description.
      if (c.detailsup == QLatin1String("null")) c.detailsup.clear();
    }
  }
  return frais;
}

// Built outside the coroutines: GCC 12 cannot keep a braced list in a coroutine frame.
ChampsFormulaire champsContexte(const QString& client, const QString& facture, const QString& idm,
                                const QString& iup, const QString& idSuc, const QString& secteur,
                                const QString& totCa) {
  // Some keys differ from the parameters: iup travels as idpatient and totCa as tot_ca. The fields
  // are sent whatever the sector, which goes along with them.
  return {{QStringLiteral("action"), QStringLiteral("get_facture_data")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("facture"), facture},
          {QStringLiteral("secteur"), secteur},
          {QStringLiteral("client"), client},
          {QStringLiteral("idpatient"), iup},
          {QStringLiteral("tot_ca"), totCa}};
}

// The keys do not follow the names of the values: the fee's code goes as categorie, the year as
// operation and the pupil's matricule as barcode. Renaming one to suit its value would change the
// request the serving post receives.
QJsonObject corpsTotalPaye(const QString& matricule, const QString& codeFrais, const QString& idm,
                           const QString& idSuc, const QString& annee) {
  return {{QStringLiteral("categorie"), codeFrais},
          {QStringLiteral("operation"), annee},
          {QStringLiteral("barcode"), matricule},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("idsuc"), idSuc}};
}

// The answer's failure in words, or empty when it is a usable context.
QString erreurContexte(ReponseServeur& r) {
  // The checks go from transport to content, and the first failure gives the message. A statutHttp
  // of 0 passes this test and is left to ok() below.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    return QStringLiteral("HTTP ") + QString::number(r.statutHttp);
  if (!r.ok()) return r.texteEchec();
  // Looking for the opening brace first turns away an HTML page or a JSON array. lireJson is
  // called for its effect too: the status test below, and later fromJson, read r.json.
  if (!r.corps.trimmed().startsWith('{') || !r.lireJson()) {
    // The raw answer goes to the log because the message returned says only that it is invalid.
    qInfo().noquote() << QStringLiteral("[api_imprimer] reponse non-JSON: ") + r.texte();
    return QStringLiteral("Reponse serveur invalide");
  }
  // An HTTP 200 can still carry a refusal in its body; the server's own message is preferred, with
  // a general one when it gives none, since an empty string would mean success here.
  if (!serveur::status(r.json)) {
    const QString m = serveur::message(r.json);
    return m.isEmpty() ? QStringLiteral("Erreur API imprimer") : m;
  }
  return {};
}
}  // namespace

QCoro::Task<DonneesFacture> DonneesFacture::chargerDonneesFactureLocal(QString client, QString facture,
                                                                       QString idm, QString iup,
                                                                       QString idSuc, QString secteur,
                                                                       QString totCa) {
  // chargerLocal queries without waiting, so the wait for the database has to come before it.
  co_await DatabaseService::instance().database();
  DonneesFacture c;
  const std::optional<FraisPaye> frais = chargerLocal(c, client, facture, idm, iup, idSuc, secteur, totCa);
  // Without a fee from a reader there is nothing to ask, and no request leaves. Otherwise the
  // serving post's count replaces the local one and the balance has to be worked out again: with
  // 500 due and 300 counted, soldeFrais becomes 200.
  if (frais && PreferencesStore::instance().texte(QStringLiteral("reseau_local")) == QLatin1String("oui")) {
    c.totalPaye = co_await chercherTotalPaye(frais->matricule, frais->code, idm, idSuc, frais->annee);
    c.soldeFrais = c.totalAPayer - c.totalPaye;
  }
  co_return c;
}

QCoro::Task<DonneesFacture> DonneesFacture::chargerDonneesFactureEnLigne(QString client, QString facture,
                                                                         QString idm, QString iup,
                                                                         QString idSuc, QString secteur,
                                                                         QString totCa) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      kCheminImprimer, champsContexte(client, facture, idm, iup, idSuc, secteur, totCa), delaiEnLigneMs);
  // Has to run before fromJson, as it also parses the body into r.json.
  const QString erreur = erreurContexte(r);
  if (!erreur.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Erreur chargerDonneesFactureEnLigne: ") + erreur;
    // An empty context would print a receipt with nothing sold as if all went well.
    throw ErreurMeruva(erreur);
  }
  co_return fromJson(r.json);
}

QCoro::Task<double> DonneesFacture::chercherTotalPaye(QString matricule, QString codeFrais, QString idm,
                                                      QString idSuc, QString annee) {
  // Trailing slashes are cut so that adding "/totalPaye" gives a single one. An unset preference
  // leaves an empty base, which the scheme test below refuses.
  QString base = PreferencesStore::instance().texte(QStringLiteral("server_url")).trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // An address without its scheme would send the pupil's fee query to the firm's account server.
  if (!base.startsWith(QLatin1String("http://")) && !base.startsWith(QLatin1String("https://")))
    throw ErreurMeruva(QStringLiteral("Adresse du serveur invalide : ") + base +
                       QStringLiteral("/totalPaye"));
  // The serving post answers only the devices paired with it.
  ReponseServeur r = co_await ServeurClient::instance().envoyer(
      QByteArrayLiteral("POST"), base + QStringLiteral("/totalPaye"),
      QByteArrayLiteral("application/json; charset=utf-8"),
      QJsonDocument(corpsTotalPaye(matricule, codeFrais, idm, idSuc, annee)).toJson(QJsonDocument::Compact),
      PreferencesProtegees::entetesServeurLocal(), delaiTotalPayeMs);
  // A refusal is raised here with the body's text, which may say why. A statutHttp of 0 goes on to
  // leverSiEchec.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("Erreur ") + QString::number(r.statutHttp) + QStringLiteral(": ") +
                       r.texte());
  r.lireJson();
  r.leverSiEchec();
  co_return r.json.value(QLatin1String("totalPaye")).toDouble(0);
}
