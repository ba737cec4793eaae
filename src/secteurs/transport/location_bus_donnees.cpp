/*
 * Serves the bus hire data through one interface with two implementations, one over the device's
 * tables and one over the server's endpoint; LocationBusDonnees::creer chooses between them.
 * Requests to the endpoint go through appelApiBrut, which throws unless the answer reports
 * success, and then through readers that check the shape of the data. The locationBus functions
 * also build the keys, the invoice numbers and the sale line of a hire. Such a line starts as a
 * ticket service line, gets the hire's own rules and fields, and is then either written locally or
 * sent as JSON.
 */
#include "secteurs/transport/location_bus_donnees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/json_brut.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "secteurs/transport/transport_api.h"

namespace locationBusDonnees {
namespace {

// Names the columns that ligneJson writes as numbers; its other columns go out as text.
bool estMontant(const QString& colonne) {
  static const QStringList m = {QStringLiteral("qte"), QStringLiteral("tot_pv"), QStringLiteral("pv"),
                                QStringLiteral("tot_pa"), QStringLiteral("pa")};
  return m.contains(colonne);
}

// A list whose entries must carry some keys as text.
Rows listeTexte(const QJsonValue& v, std::initializer_list<const char*> textes) {
  const Rows lignes = TransportApi::liste(v);
  for (const Row& l : lignes)
    for (const char* c : textes) {
      // A missing or null key passes, but a value of another type throws: for "facture", null is
      // accepted and the number 12 is not. Callers can then read these keys as text without
      // converting them.
      const QVariant x = l.value(QString::fromLatin1(c));
      if (!x.isNull() && x.typeId() != QMetaType::QString)
        throw ErreurMeruva(QStringLiteral("Format de '%1' invalide").arg(QString::fromLatin1(c)));
    }
  return lignes;
}

// A number that matches few invoices walks the branch's whole history before the page is full. Not a
// coroutine: no frame holds the job's lambda.
QCoro::Task<PageFacturesPayees> pagePayeesSurFil(TablesLocationBus t, PorteeLocationBus p, QString debut,
                                                 QString fin, QString recherche, int decalage, int taille) {
  // One worker serves all calls and is created on the first. The job copies everything it uses,
  // because it may run after this function has returned and its parameters are gone.
  static TravailleurBase lecteur;
  return lecteur.executer([=](ConnexionSqlite& c) {
    // One row more than the page tells whether another follows.
    PageFacturesPayees r{
        locationBusSql::facturesPayees(c, t, p, debut, fin, recherche, decalage, taille + 1)};
    // With a page of 50, 51 rows found set suite and the last one is dropped; 50 or fewer are
    // returned whole with suite false. Removing the extra row matters, since the next page would
    // show it again.
    r.suite = r.lignes.size() > taille;
    if (r.suite) r.lignes.removeLast();
    return r;
  });
}
}  // namespace
}  // namespace locationBusDonnees

namespace {
// ---- the device's tables

class LocationBusLocale final : public LocationBusDonnees {
 public:
  // Apart from the paged list and ajouterOperation, the methods wait for the database and then
  // call one locationBusSql function with the table names and the firm's branch.
  explicit LocationBusLocale(PorteeLocationBus p) : LocationBusDonnees(std::move(p)) {}

  QCoro::Task<int> compterServices() override {
    Executor* db = co_await base();
    co_return locationBusSql::compterServices(*db, _t, _portee);
  }
  QCoro::Task<int> compterBus() override {
    Executor* db = co_await base();
    co_return locationBusSql::compterBus(*db, _t, _portee);
  }
  QCoro::Task<int> compterClients() override {
    Executor* db = co_await base();
    co_return locationBusSql::compterClients(*db, _t, _portee);
  }
  QCoro::Task<TotauxDevises> entreesMois(QString debut, QString fin) override {
    Executor* db = co_await base();
    co_return locationBusSql::entreesMois(*db, _t, _portee, debut, fin);
  }
  QCoro::Task<TotauxDevises> depensesMois(QString debut, QString fin) override {
    Executor* db = co_await base();
    co_return locationBusSql::depensesMois(*db, _t, _portee, debut, fin);
  }
  QCoro::Task<FacturesLocation> factures() override {
    Executor* db = co_await base();
    co_return locationBusSql::factures(*db, _t, _portee);
  }
  QCoro::Task<> supprimerFacture(qint64 id) override {
    Executor* db = co_await base();
    locationBusSql::supprimerFacture(*db, _t, _portee, id);
  }
  QCoro::Task<Rows> ventesClient(QString iuClient, QString nomClient) override {
    Executor* db = co_await base();
    co_return locationBusSql::ventesClient(*db, _t, _portee, iuClient, nomClient);
  }
  QCoro::Task<Row> clientParIu(QString iu) override {
    Executor* db = co_await base();
    const std::optional<Row> r = locationBusSql::clientParIu(*db, _t, _portee, iu);
    // An unknown client gives a row with its three keys and empty texts, not an empty row, so the
    // caller can read the keys without checking first.
    Row c{{QStringLiteral("client"), r ? enTexte::champ(*r, "client").trimmed() : QString()},
          {QStringLiteral("adresse"), r ? enTexte::champ(*r, "adresse").trimmed() : QString()},
          {QStringLiteral("tel"), r ? enTexte::champ(*r, "tel").trimmed() : QString()}};
    co_return c;
  }
  QCoro::Task<> encaisserClient(QString iuClient, QString facture, QString datePaie,
                                QString nomClient) override {
    Executor* db = co_await base();
    locationBusSql::encaisserClient(*db, _t, _portee, iuClient, facture, datePaie, nomClient);
  }
  QCoro::Task<Rows> ventesFacture(QString facture) override {
    Executor* db = co_await base();
    co_return locationBusSql::ventesFacture(*db, _t, _portee, facture);
  }
  QCoro::Task<Rows> facturesPayees(QString debut, QString fin, QString recherche) override {
    Executor* db = co_await base();
    co_return locationBusSql::facturesPayees(*db, _t, _portee, debut, fin, recherche);
  }
  QCoro::Task<PageFacturesPayees> pageFacturesPayees(QString debut, QString fin, QString recherche,
                                                     int decalage, int taille) override {
    // The pointer is not needed, as the read uses the worker's own connection; the wait only makes
    // sure the database call has finished before the worker starts.
    co_await base();
    co_return co_await locationBusDonnees::pagePayeesSurFil(_t, _portee, debut, fin, recherche, decalage,
                                                            taille);
  }
  QCoro::Task<> supprimerFacturePayee(QString facture) override {
    Executor* db = co_await base();
    locationBusSql::supprimerFacturePayee(*db, _t, _portee, facture);
  }
  QCoro::Task<> ajouterOperation(ligneVenteTransport::Ligne ligne) override {
    co_await base();
    // The line is written through the executor the transaction hands over, so the writing belongs
    // to that transaction.
    DatabaseService::instance().transaction([&](Executor& t) { ligne.ecrire(t); });
  }
  QCoro::Task<QStringList> chercherClients(QString texte) override {
    Executor* db = co_await base();
    co_return locationBusSql::chercherClients(*db, _t, _portee, texte);
  }
  QCoro::Task<QString> iuClientParNom(QString nom) override {
    Executor* db = co_await base();
    // No match gives a null text instead of an error, as the online version does when the answer
    // has no data.
    co_return locationBusSql::iuClientParNom(*db, _t, _portee, nom).value_or(QString());
  }
  QCoro::Task<Rows> bus() override {
    Executor* db = co_await base();
    co_return locationBusSql::busVivants(*db, _t, _portee);
  }
  QCoro::Task<Rows> produits() override {
    Executor* db = co_await base();
    co_return locationBusSql::produitsVivants(*db, _t, _portee);
  }

 private:
  // Not a coroutine itself: it hands on the task of the database service, which the methods above
  // await.
  static QCoro::Task<Executor*> base() { return DatabaseService::instance().database(); }
  TablesLocationBus _t;
};

// ---- the endpoint

class LocationBusEnLigne final : public LocationBusDonnees {
 public:
  LocationBusEnLigne(PorteeLocationBus p, QString chemin)
      : LocationBusDonnees(std::move(p)), _chemin(std::move(chemin)) {}

  QCoro::Task<int> compterServices() override {
    // The request is made in its own statement, so the temporaries of its field list are destroyed
    // before the coroutine suspends. The task holds its own values, since appelApi takes its
    // arguments by value. The methods below follow the same pattern.
    auto tache = appel("count_services", portee());
    const QJsonObject o = co_await std::move(tache);
    co_return locationBus::total(o);
  }
  QCoro::Task<int> compterBus() override {
    auto tache = appel("count_bus", portee());
    const QJsonObject o = co_await std::move(tache);
    co_return locationBus::total(o);
  }
  QCoro::Task<int> compterClients() override {
    auto tache = appel("count_clients", portee());
    const QJsonObject o = co_await std::move(tache);
    co_return locationBus::total(o);
  }
  QCoro::Task<TotauxDevises> entreesMois(QString debut, QString fin) override {
    // The raw request is used because totaux reads the currencies from the body's text, where
    // their order is still that of the server.
    auto tache = brut("get_entrees_mois", periode(debut, fin));
    const locationBus::ReponseApi r = co_await std::move(tache);
    co_return locationBus::totaux(r.corps, QStringLiteral("data"));
  }
  QCoro::Task<TotauxDevises> depensesMois(QString debut, QString fin) override {
    auto tache = brut("get_depenses_mois", periode(debut, fin));
    const locationBus::ReponseApi r = co_await std::move(tache);
    co_return locationBus::totaux(r.corps, QStringLiteral("data"));
  }
  QCoro::Task<FacturesLocation> factures() override {
    auto tache = brut("get_factures", portee());
    const locationBus::ReponseApi r = co_await std::move(tache);
    // An answer without its list would show the branch as owing nothing.
    const QJsonValue lignes = r.json.value(QStringLiteral("factures"));
    if (!lignes.isArray()) throw ErreurMeruva(QStringLiteral("Format des factures invalide"));
    FacturesLocation f;
    // The lines come from the parsed object, but the totals are read from the raw body to keep the
    // currencies in the order sent.
    f.lignes = TransportApi::liste(lignes);
    f.totaux = locationBus::totaux(r.corps, QStringLiteral("totals"));
    co_return f;
  }
  QCoro::Task<> supprimerFacture(qint64 id) override {
    auto tache = appel("delete_facture", avant("id", id));
    co_await std::move(tache);
  }
  QCoro::Task<Rows> ventesClient(QString iuClient, QString nomClient) override {
    // The client's iu travels under the field name id_produit, both here and when a client's
    // invoices are settled.
    locationBus::ChampsApi c = avant("id_produit", iuClient);
    c.append({cle("client"), nomClient.isNull() ? QString(QLatin1String("")) : nomClient});
    auto tache = appel("get_ventes_by_client", c);
    const QJsonObject o = co_await std::move(tache);
    co_return TransportApi::liste(o.value(QStringLiteral("data")));
  }
  QCoro::Task<Row> clientParIu(QString iu) override {
    auto tache = appel("get_client_by_iu", avant("iu", iu));
    const QJsonObject o = co_await std::move(tache);
    // toObject() gives an empty object when the data is absent or of another type, so the row is
    // still built with its three keys, as on the device.
    const QJsonObject d = o.value(QStringLiteral("data")).toObject();
    Row r{{QStringLiteral("client"), serveur::texte(d.value(QStringLiteral("client")))},
          {QStringLiteral("adresse"), serveur::texte(d.value(QStringLiteral("adresse")))},
          {QStringLiteral("tel"), serveur::texte(d.value(QStringLiteral("tel")))}};
    co_return r;
  }
  QCoro::Task<> encaisserClient(QString iuClient, QString facture, QString datePaie,
                                QString nomClient) override {
    locationBus::ChampsApi c = avant("id_produit", iuClient);
    c.append({cle("facture"), facture});
    c.append({cle("date_paie"), datePaie});
    c.append({cle("client"), nomClient.isNull() ? QString(QLatin1String("")) : nomClient});
    auto tache = appel("update_status_by_client", c);
    co_await std::move(tache);
  }
  QCoro::Task<Rows> ventesFacture(QString facture) override {
    auto tache = appel("get_ventes_by_facture", avant("facture", facture));
    const QJsonObject o = co_await std::move(tache);
    co_return TransportApi::liste(o.value(QStringLiteral("data")));
  }
  QCoro::Task<Rows> facturesPayees(QString debut, QString fin, QString recherche) override {
    locationBus::ChampsApi c = periode(debut, fin);
    c.append({cle("search"), recherche});
    auto tache = appel("get_paid_factures", c);
    const QJsonObject o = co_await std::move(tache);
    // Both keys must be text or null; an invoice number sent as a JSON number is refused, not
    // converted.
    co_return locationBusDonnees::listeTexte(o.value(QStringLiteral("data")), {"facture", "client_iu"});
  }
  QCoro::Task<PageFacturesPayees> pageFacturesPayees(QString debut, QString fin, QString recherche, int,
                                                     int) override {
    PageFacturesPayees page;
    // The request carries no offset or size, so the page holds the whole answer and suite keeps
    // its default. Callers cannot count on at most `taille` rows from this implementation.
    page.lignes = co_await facturesPayees(debut, fin, recherche);
    co_return page;
  }
  QCoro::Task<> supprimerFacturePayee(QString facture) override {
    auto tache = appel("delete_paid_facture", avant("facture", facture));
    co_await std::move(tache);
  }
  QCoro::Task<> ajouterOperation(ligneVenteTransport::Ligne ligne) override {
    // The server files the line under the firm the request names.
    auto tache =
        appel("add_operation", avant("data", QString::fromUtf8(locationBus::ligneJson(ligne.colonnes()))));
    co_await std::move(tache);
  }
  QCoro::Task<QStringList> chercherClients(QString texte) override {
    QStringList noms;
    // An empty search sends no request and gives no names.
    if (texte.isEmpty()) co_return noms;
    auto tache = appel("search_clients", avant("query", texte));
    const QJsonObject o = co_await std::move(tache);
    for (const Row& r : locationBusDonnees::listeTexte(o.value(QStringLiteral("data")), {"client"}))
      noms << r.value(QStringLiteral("client")).toString();
    co_return noms;
  }
  QCoro::Task<QString> iuClientParNom(QString nom) override {
    auto tache = appel("get_client_by_name", avant("client", nom));
    const QJsonObject o = co_await std::move(tache);
    const QJsonValue d = o.value(QStringLiteral("data"));
    // Absent data means that no client has this name and gives a null text. This test must come
    // before the next one, which treats whatever is not an object with a text "iu" as a malformed
    // answer.
    if (d.isNull() || d.isUndefined()) co_return QString();
    const QJsonValue iu = d.toObject().value(QStringLiteral("iu"));
    if (!d.isObject() || !iu.isString()) throw ErreurMeruva(QStringLiteral("Format de 'iu' invalide"));
    co_return iu.toString();
  }
  QCoro::Task<Rows> bus() override {
    auto tache = appel("get_bus", portee());
    const QJsonObject o = co_await std::move(tache);
    co_return locationBusDonnees::listeTexte(o.value(QStringLiteral("data")), {"immatriculation"});
  }
  QCoro::Task<Rows> produits() override {
    auto tache = appel("get_produits", portee());
    const QJsonObject o = co_await std::move(tache);
    co_return locationBusDonnees::listeTexte(o.value(QStringLiteral("data")), {"produit", "devise"});
  }

 private:
  static QString cle(const char* nom) { return QString::fromLatin1(nom); }
  locationBus::ChampsApi portee() const {
    return {{cle("idm"), _portee.idm}, {cle("id_suc"), _portee.idSuc}};
  }
  // One field, then the firm and branch.
  locationBus::ChampsApi avant(const char* nom, const QVariant& valeur) const {
    return locationBus::ChampsApi{{cle(nom), valeur}} + portee();
  }
  locationBus::ChampsApi periode(const QString& debut, const QString& fin) const {
    return portee() + locationBus::ChampsApi{{cle("startDate"), debut}, {cle("endDate"), fin}};
  }
  QCoro::Task<QJsonObject> appel(const char* action, locationBus::ChampsApi champs) {
    // The path and the action are copied into the task, so once started it reads nothing more from
    // this object.
    return locationBus::appelApi(_chemin, cle(action), std::move(champs));
  }
  QCoro::Task<locationBus::ReponseApi> brut(const char* action, locationBus::ChampsApi champs) {
    return locationBus::appelApiBrut(_chemin, cle(action), std::move(champs));
  }
  QString _chemin;
};
}  // namespace

ecritureVente::Regles ecritureVente::Prereglage<SaisieLocation>::regles() {
  // Starts from a copy of the ticket's settings and changes one, so a hire line keeps its own key
  // and follows later changes to the ticket's rules.
  Reglages r = ecritureVente::regles<ligneVenteTransport::Billet>()._reglages;
  r.ligneAFacturer = true;
  return Regles(r);
}

namespace locationBus {
QString horodatage(const QDateTime& moment) { return moment.toString(formatsDate::kHorodatage); }

QString iuLigne(const QDateTime& moment) {
  // Seconds alone give two hires of one second the same key; newIu's tail is unique on the device.
  return QStringLiteral("LB") + horodatage(moment) + newIu().right(4);
}

// Neither this number nor the next has the tail that iuLigne adds: they depend on the moment
// alone, so the same moment gives the same number. The prefix tells the two kinds apart.
QString numeroEncaissement(const QDateTime& moment) { return QStringLiteral("FACT") + horodatage(moment); }
QString numeroReleve(const QDateTime& moment) { return QStringLiteral("F") + horodatage(moment); }

// Fixes both which columns are sent to the server and their order. A column the line carries but
// this list lacks is not sent, so a new one has to be added here too.
const QStringList& colonnesLigne() {
  static const QStringList c = {
      "produit", "client",       "id_produit",     "qte",        "devise",  "tot_pv",    "pv",
      "tot_pa",  "pa",           "date_operation", "idm",        "id_suc",  "status",    "barcode",
      "heure",   "id_categorie", "mois",           "annee",      "facture", "operation", "id_user",
      "user",    "iu",           "nature",         "tel_client", "tableid", "serveur",   "print_rired"};
  return c;
}

ligneVenteTransport::Ligne ligne(const SaisieLocation& s, const QDateTime& moment, const QString& idm,
                                 const QString& idSuc, const QString& email, const QString& nom) {
  // The key is made once and kept, because a second call would end in a different tail. The whole
  // text keys the line, and without its "LB" it serves as the invoice number, so the two always
  // match.
  const QString iu = iuLigne(moment);
  ligneVenteTransport::Ligne l = ligneVenteTransport::service(idm, idSuc, nom, email, s.service, s.montant,
                                                              s.devise, iu.mid(2), iu, moment);
  // service() has set the ticket's rules, so this must come after it to put the hire's rules in
  // their place.
  l.regles = ecritureVente::regles<SaisieLocation>();
  l.saisie.client = s.client;
  l.article.iu = s.iuClient;
  l.article.barcode = enTexte::champ(s.serviceChoisi, "barcode").trimmed();
  l.article.categorie = enTexte::champ(s.serviceChoisi, "id_categorie").trimmed();
  // Dated and timed as typed, filed in the month entered.
  l.article.jour = s.date;
  l.article.heure = s.heure;
  // The bus is stored in the server fields: s.bus as the server's iu, its marque as the server and
  // its modele in print_rired.
  l.article.serveurIu = s.bus;
  l.article.serveur = enTexte::champ(s.busChoisi, "marque").trimmed();
  l.article.propres = {{QStringLiteral("print_rired"), enTexte::champ(s.busChoisi, "modele").trimmed()}};
  return l;
}

QByteArray ligneJson(const Row& l) {
  EcrivainJson j;
  j.debutObjet();
  for (const QString& c : colonnesLigne()) {
    // Every listed column is written, even one the line lacks: a missing amount such as tot_pv
    // becomes 0 and a missing text such as tel_client becomes the word "null".
    const QVariant v = l.value(c);
    j.cle(c);
    if (locationBusDonnees::estMontant(c))
      j.reel(v.toDouble());
    else
      j.chaine(v.isNull() ? QStringLiteral("null") : v.toString());
  }
  j.finObjet();
  return j.texte();
}

QList<QPair<QString, QString>> formulaire(const QString& action, const ChampsApi& champs) {
  // The action goes first, then the fields in the order given. A null value is sent as the word
  // "null", so the field is still present in the form.
  QList<QPair<QString, QString>> f{{QStringLiteral("action"), action}};
  for (const auto& [nom, valeur] : champs)
    f.append({nom, valeur.isNull() ? QStringLiteral("null") : valeur.toString()});
  return f;
}

QCoro::Task<QJsonObject> appelApi(QString chemin, QString action, ChampsApi champs) {
  // For callers that need only the parsed answer; the failures thrown by the raw call pass
  // straight through.
  const ReponseApi r = co_await appelApiBrut(std::move(chemin), std::move(action), std::move(champs));
  co_return r.json;
}

QCoro::Task<ReponseApi> appelApiBrut(QString chemin, QString action, ChampsApi champs) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      chemin, formulaire(action, champs), horloge::delaiMs(kDelaiMs));
  // Status 0 has no HTTP code to show, so the reply's own failure text is used. Another code than
  // 200 is reported by its number, as in "HTTP 500", and its body is not read.
  if (r.statutHttp == 0) throw ErreurMeruva(r.texteEchec());
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &e);
  if (e.error != QJsonParseError::NoError)
    throw ErreurMeruva(texteEchecServeur(EchecServeur::ReponseIllisible));
  // A body that is a JSON array gives an empty object here, which has no status and so ends as an
  // error. Success needs the exact text "success"; the HTTP code 200 alone is not enough.
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("status")).toString() == QLatin1String("success"))
    co_return ReponseApi{o, r.corps};
  const QString m = serveur::texte(o.value(QStringLiteral("message")));
  throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur API") : m);
}

int total(const QJsonObject& reponse) {
  const QJsonValue v = reponse.value(QStringLiteral("total"));
  // A missing total counts as 0, while a present one must be a whole JSON number: 12 and 12.0 give
  // 12, but 12.5 and the text "12" throw.
  if (v.isUndefined() || v.isNull()) return 0;
  const double d = v.toDouble();
  // The bound of 2e9 lies below the largest 32-bit int, 2147483647, so the conversion below cannot
  // overflow.
  if (!v.isDouble() || d != std::floor(d) || std::abs(d) > 2e9)
    throw ErreurMeruva(QStringLiteral("Format de 'total' invalide"));
  return int(d);
}

TotauxDevises totaux(QByteArrayView corps, const QString& cle) {
  const auto invalide = [] { return ErreurMeruva(QStringLiteral("Format des totaux invalide")); };
  // Walks the members of the body until the wanted key and returns at its first occurrence. An
  // empty object there gives an empty list, which is a valid answer with no currency.
  for (const auto& [nom, brut] : jsonBrut::membres(corps)) {
    if (nom != cle) continue;
    // QJsonObject sorts its keys: the order met is the text's own.
    if (!brut.startsWith('{')) throw invalide();
    TotauxDevises t;
    for (const auto& [devise, valeur] : jsonBrut::membres(brut)) {
      // The amount is still raw text, and wrapping it in brackets makes it a document that
      // QJsonDocument can parse: 1500.5 becomes [1500.5]. Text that does not parse gives an empty
      // array, so the size check refuses it along with quoted numbers and null.
      const QJsonArray a = QJsonDocument::fromJson('[' + valeur + ']').array();
      if (a.size() != 1 || !a.first().isDouble()) throw invalide();
      t.append({devise, a.first().toDouble()});
    }
    return t;
  }
  // Reached when the key is absent: this throws instead of returning no totals, which would look
  // like a month without any movement.
  throw invalide();
}
}  // namespace locationBus

std::unique_ptr<LocationBusDonnees> LocationBusDonnees::creer(const QString& modeDonnees,
                                                              PorteeLocationBus portee, QString chemin) {
  // Only the exact text "oui" selects the endpoint. Any other value, an empty one included,
  // selects the device's tables, and the path is then ignored.
  if (modeDonnees == QLatin1String("oui"))
    return std::make_unique<LocationBusEnLigne>(std::move(portee), std::move(chemin));
  return std::make_unique<LocationBusLocale>(std::move(portee));
}
