/*
 * Turns a ticket typed at the counter into rows, records them on the device or through the server,
 * and closes the trip they belong to. `construire` lays out passenger, ticket line, service lines
 * and print ticket under one key, and the resulting `Vente` goes either to `enregistrerLocal`,
 * which writes in one database transaction, or to `enregistrerEnLigne`, which sends one grouped
 * call. The running-trip preferences are the shared state: the sale is built from them and
 * `cloturer` removes them as its last step, so a sale has to be built before the closing. Refusals
 * travel as exceptions, while `envoiVente` reports a failed push as false.
 */
#include "secteurs/transport/vente_billet.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/une_fois.h"
#include "secteurs/transport/course_en_cours.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/transport_api.h"
#include "vente/ecriture_vente.h"

namespace venteBillet {
namespace {
QString lirePreference(const char* cle) { return preferencesTransport::lire(cle); }

// The whole row travels in one form field, so it is packed as a single JSON object whose names are
// the row's column names.
QString json(const Row& r) {
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(r)).toJson(QJsonDocument::Compact));
}

// Being `[[noreturn]]`, it lets callers test a failure and carry on below without an else or a
// return. The prefix becomes part of the message that the catcher receives.
[[noreturn]] void lever(const QString& detail) { throw ErreurMeruva(QStringLiteral("Exception: ") + detail); }

// The form is taken by value because a coroutine may suspend: the parameter then lives in its
// frame instead of pointing at a caller's temporary. The reply comes back whatever its HTTP
// status, so the caller has to check it.
QCoro::Task<ReponseServeur> posterCourses(ChampsFormulaire f) {
  co_return co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(venteBillet::kCheminCourses), std::move(f),
      horloge::delaiMs(venteBillet::kDelaiCoursesMs));
}
}  // namespace

// Trimming makes a currency of blanks count as absent: "  " gives the trip's currency, " CDF "
// gives "CDF".
QString deviseService(const Row& service, const QString& deviseCourse) {
  const QString d = enTexte::champ(service, "devise").trimmed();
  return d.isEmpty() ? deviseCourse : d;
}

// A service without currency passes, since it is compared through the trip's own. Case is ignored,
// so "usd" may be ticked on a "USD" trip.
bool cochable(const Row& service, const QString& deviseCourse) {
  return deviseService(service, deviseCourse).compare(deviseCourse, Qt::CaseInsensitive) == 0;
}

// 25.0 gives "25" and 12.5 gives "12.5". Whole values use the fixed format so that a large fare
// keeps its digits instead of turning into an exponent. The finite test is needed because infinity
// equals its own floor.
QString montantInitial(double valeur) {
  if (std::isfinite(valeur) && valeur == std::floor(valeur)) return QString::number(valeur, 'f', 0);
  return QString::number(valeur, 'g', QLocale::FloatingPointShortest);
}

// The loop runs over the list, not over the ticked keys, so a ticked key that is no longer in the
// list adds nothing. With services of 5, 3 and 2 and the first two ticked, the result is 8.
double montantServices(const Rows& services, const QSet<QString>& coches) {
  double total = 0;
  for (const Row& s : services)
    if (coches.contains(enTexte::champ(s, "iu"))) total += lecteurNombre::champ(s, "montant");
  return total;
}

// Passenger, ticket line and service lines carry the same key in the `evenementRefuse::kColonne`
// column, which ties the sale together as one event. All lines are priced in the trip's currency
// without a check here, so the caller must pass only services that `cochable` accepts.
Vente construire(const Saisie& s, const QDateTime& horodatage, const QDateTime& horodatageFacture) {
  // The stamp alone repeats when two sales fall in one millisecond: the tail keeps the key unique.
  const QString iu = QStringLiteral("ZEV") + horodatage.toString(formatsDate::kHorodatageMs) + queueIu();
  // The invoice number is taken from its own stamp and shared by the ticket and its service lines;
  // that is what groups them on one invoice.
  const QString facture = QStringLiteral("F") + horodatageFacture.toString(formatsDate::kHorodatageMs);
  const QString numero = lirePreference("numero_course");
  const QString destination = lirePreference("destination_libelle");
  const QString destinationIu = lirePreference("destination_iu");
  const QString devise =
      PreferencesStore::instance().texte(QStringLiteral("destination_devise"), QStringLiteral("USD"));
  const QString idm = lirePreference("idm");
  const QString idSuc = lirePreference("idsuc");
  const QString date = horodatage.toString(formatsDate::kJourStocke);
  Vente v;
  // The amount here is the fare alone. Ticked services appear in their own lines and in the
  // printed total, not in the passenger row.
  v.passager = Row{{QStringLiteral("nom"), s.nom},
                   {QStringLiteral("telephone"), s.telephone},
                   {QStringLiteral("adresse"), s.adresse},
                   {QStringLiteral("destination"), destination},
                   {QStringLiteral("idm"), idm},
                   {QStringLiteral("id_suc"), idSuc},
                   {QStringLiteral("iu"), iu},
                   {QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("siege"), enTexte::champ(s.siege, "nom")},
                   {QStringLiteral("montant"), s.montant},
                   {QStringLiteral("heure"), horodatage.toString(formatsDate::kHeureSecondes)},
                   {QStringLiteral("date_operation"), date},
                   {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
                   {QLatin1String(evenementRefuse::kColonne), iu}};
  namespace lvt = ligneVenteTransport;
  // Every line names the trip (its number, driver and the reading at departure) and the passenger.
  const auto ligne = [&](const QString& produit, const QString& cle, double montant,
                         const QString& cleLigne) {
    lvt::Ligne l = lvt::service(idm, idSuc, lirePreference("nom"), lirePreference("email"), produit, montant,
                                devise, facture, cleLigne, horodatage);
    l.saisie.client = s.nom;
    l.saisie.telephone = s.telephone;
    // The article fields carry trip data: `iu` and `categorie` take the key of the destination or
    // service, `barcode` and `serveurIu` the trip number, and `serveur` the driver.
    l.article.iu = l.article.categorie = cle;
    l.article.barcode = l.article.serveurIu = numero;
    l.article.serveur = lirePreference("chauffeur");
    // Two columns hold something other than their names say: `print_rired` takes the driver's key
    // and `date_expiration` the odometer reading at departure. Code that reads these lines back
    // must know it.
    l.article.propres = {{QStringLiteral("print_rired"), lirePreference("chauffeur_iu")},
                         {QStringLiteral("date_expiration"), lirePreference("kilometre_depart")},
                         {QLatin1String(evenementRefuse::kColonne), iu}};
    // Calling the lambda also appends to `v.ecritures`, so the order of calls is the order of that
    // list. The ticket has to be the first call: `enregistrerEnLigne` counts on index 0 being the
    // ticket and index i being service number i.
    v.ecritures << l;
    return l.colonnes();
  };
  v.ligneBillet = ligne(destination, destinationIu, s.montant, iu);
  double totalServices = 0;
  QVariantList servicesTicket;
  int rang = 0;
  for (const Row& service : s.services) {
    // Only a missing or null label becomes "Service"; an empty string is kept as it is.
    const QString libelle = service.value(QStringLiteral("libelle")).isNull()
                                ? QStringLiteral("Service")
                                : service.value(QStringLiteral("libelle")).toString();
    const double montant = lecteurNombre::champ(service, "montant");
    // The rank is raised before use, so the services of key K get K + "S1", K + "S2" and so on.
    // `enregistrerEnLigne` rebuilds the same suffixes when it resumes a sale, so the two must
    // change together.
    v.lignesServices << ligne(libelle, enTexte::champ(service, "iu"), montant,
                              iu + QStringLiteral("S") + QString::number(++rang));
    totalServices += montant;
    servicesTicket << QVariantMap{{QStringLiteral("libelle"), libelle}, {QStringLiteral("montant"), montant}};
  }
  // The printed amount is the full price: a fare of 20 with services of 5 and 3 gives `montant` 28
  // and `montant_transport` 20.
  v.ticket = QVariantMap{{QStringLiteral("client"), s.nom},
                         {QStringLiteral("telephone"), s.telephone},
                         {QStringLiteral("adresse"), s.adresse},
                         {QStringLiteral("destination"), destination},
                         {QStringLiteral("siege"), enTexte::champ(s.siege, "nom")},
                         {QStringLiteral("montant"), s.montant + totalServices},
                         {QStringLiteral("montant_transport"), s.montant},
                         {QStringLiteral("services"), servicesTicket},
                         {QStringLiteral("devise"), devise},
                         {QStringLiteral("facture"), facture}};
  return v;
}

namespace {
// The sale's rows, in one transaction with the seat read again.
void ecrireLocal(const Vente& v, const Row& siege) {
  DatabaseService& db = DatabaseService::instance();
  // One business event: a failure half-way would leave a seat sold without its line.
  const proprietaires::Portee portee(proprietaires::Proprietaire::transport);
  db.transaction([&](Executor& e) {
    // Checked inside the sale's transaction: another screen may have sold the seat meanwhile.
    const Rows actuel =
        e.rawQuery(QStringLiteral("SELECT nom, etat, occupant FROM sieges_engins WHERE id = ?"),
                   {siege.value(QStringLiteral("id"))});
    // The state is compared in lower case, so "Disponible" as `cloturer` writes it counts as free.
    // The throw comes before the first write of the transaction.
    if (!actuel.isEmpty() && enTexte::champ(actuel.first(), "etat").toLower() != QLatin1String("disponible"))
      throw ErreurMeruva(QStringLiteral("Le siège ") + enTexte::champ(actuel.first(), "nom") +
                         QStringLiteral(" est déjà occupé."));
    // A sale without a name stores no passenger row, yet the seat is still taken and the lines are
    // still written.
    if (!v.passager.value(QStringLiteral("nom")).toString().isEmpty())
      e.insert(QStringLiteral("passagers"),
               DatabaseService::filtrerColonnes(e, QStringLiteral("passagers"), v.passager),
               Conflit::Replace);
    // `etat_sync` set to "no" marks the seat as still to be sent to the server.
    const Row seat{{QStringLiteral("etat"), QStringLiteral("Occupé")},
                   {QStringLiteral("occupant"), v.passager.value(QStringLiteral("nom"))},
                   {QStringLiteral("etat_sync"), QStringLiteral("no")},
                   // The seat falls with its ticket and passenger should another device win it.
                   {QLatin1String(evenementRefuse::kColonne), v.passager.value(QStringLiteral("iu"))}};
    e.update(QStringLiteral("sieges_engins"),
             DatabaseService::filtrerColonnes(e, QStringLiteral("sieges_engins"), seat),
             QStringLiteral("id = ?"), {siege.value(QStringLiteral("id"))});
    // Each line is written through the transaction's own executor, so a failing line undoes the
    // seat and the passenger as well.
    for (const ligneVenteTransport::Ligne& l : v.ecritures) l.ecrire(e);
  });
}
}  // namespace

// The order matters: the seat is claimed from the server first, then the rows are written locally,
// and the claim is confirmed last. Both arguments are copies, so they stay valid across the
// suspensions.
QCoro::Task<> enregistrerLocal(Vente v, Row siege) {
  // Another device may be selling the same seat: the server gives it to one of them.
  const QString occupant = v.passager.value(QStringLiteral("nom")).toString();
  uneFois::Demande demande{uneFois::kSiegeCourse,
                           QStringList{enTexte::champ(siege, "iu")},
                           occupant,
                           enTexte::champ(siege, "iu"),
                           lecteurNombre::champ(v.ligneBillet, "pv"),
                           enTexte::champ(v.ligneBillet, "devise"),
                           enTexte::champ(siege, "nom")};
  // A seat sold without a name has no occupant to tell two sales apart: its own device decides.
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  // Without a seat key or an occupant the server is not asked and the issue stays `SansReponse`;
  // the check inside the local transaction is then what refuses a seat already taken.
  if (!demande.choses.first().isEmpty() && !occupant.isEmpty()) issue = co_await uneFois::prendre(demande);
  uneFois::RenduSiEchec rendu(issue, demande);
  // Awaited for its effect, not its result: `ecrireLocal` is synchronous and uses the service
  // instance directly, so the database has to be ready by then.
  co_await DatabaseService::instance().database();
  venteBillet::ecrireLocal(v, siege);
  // Reached only once the transaction has gone through. If `ecrireLocal` throws, `rendu` is
  // destroyed without this call.
  rendu.fait();
}

// The sale is taken by reference because its keys and invoice may be replaced by those of an
// earlier try. After the call, the caller must use this `v`, for the printed ticket too, and not a
// copy made before.
QCoro::Task<> enregistrerEnLigne(Vente& v, Row siege) {
  const QString idm = lirePreference("idm");
  const QString idSuc = lirePreference("idsuc");
  const QString enginId = enTexte::champ(siege, "id");
  const QString occupant = v.passager.value(QStringLiteral("nom")).toString();
  // The same sale asked again after a lost answer keeps its keys and invoice: the server may hold it.
  QStringList services;
  for (const Row& l : v.lignesServices)
    services << enTexte::champ(l, "id_produit") + QLatin1Char('=') +
                    enTexte::decimal(lecteurNombre::champ(l, "pv"));
  // The fingerprint says what is being sold, and leaves out the key, the invoice and the time
  // because `construire` makes new ones at each build. Typing the same sale again thus gives the
  // same text, while another seat, name, telephone, fare or set of services gives a different one.
  const QString empreinte = QStringList{QStringLiteral("billet"),
                                        idSuc,
                                        enginId,
                                        occupant,
                                        enTexte::champ(v.passager, "telephone"),
                                        enTexte::decimal(lecteurNombre::champ(v.ligneBillet, "pv")),
                                        services.join(QLatin1Char(','))}
                                .join(QLatin1Char('|'));
  const QString iu = enTexte::champ(v.ligneBillet, "iu");
  const QString facture = enTexte::champ(v.ligneBillet, "facture");
  const QStringList repris =
      operationUnique::reprise(empreinte, iu + QLatin1Char(' ') + facture).split(QLatin1Char(' '));
  // An equal key means nothing earlier is being resumed, and the sale keeps what `construire` gave
  // it. Otherwise each form of the sale has to take the old key and invoice: passenger, lines,
  // writer's entries and ticket.
  if (repris.size() == 2 && repris.first() != iu) {
    v.passager.insert(QStringLiteral("iu"), repris.first());
    v.ligneBillet.insert(QStringLiteral("iu"), repris.first());
    v.ligneBillet.insert(QStringLiteral("facture"), repris.last());
    // The suffix is i + 1 because this list holds services only: resuming key K, the first service
    // becomes K + "S1".
    for (qsizetype i = 0; i < v.lignesServices.size(); ++i) {
      v.lignesServices[i].insert(QStringLiteral("iu"),
                                 repris.first() + QStringLiteral("S") + QString::number(i + 1));
      v.lignesServices[i].insert(QStringLiteral("facture"), repris.last());
    }
    // Here the ticket sits at index 0 and keeps the bare key, so service entries use i itself:
    // index 1 becomes K + "S1", the same key as `lignesServices[0]`.
    for (qsizetype i = 0; i < v.ecritures.size(); ++i) {
      v.ecritures[i].cle =
          i == 0 ? repris.first() : repris.first() + QStringLiteral("S") + QString::number(i);
      v.ecritures[i].facture = repris.last();
    }
    v.ticket.insert(QStringLiteral("facture"), repris.last());
  }
  // The ticket and its service lines: one call the server does whole, once.
  operationUnique::Appel a;
  a.chemin = QString::fromLatin1(venteBillet::kCheminCourses);
  a.base = {{QStringLiteral("action"), QStringLiteral("operation")},
            {QStringLiteral("idm"), idm},
            {QStringLiteral("id_suc"), idSuc}};
  // Built after the replacement above, so a retry presents the same operation key as the first
  // attempt.
  a.cle = QStringLiteral("billet:") + enTexte::champ(v.ligneBillet, "iu");
  a.empreinte = empreinte;
  a.delaiMs = venteBillet::kDelaiCoursesMs;
  // The first step carries the passenger and the ticket line. The service steps below use the same
  // action but no passenger field, so the passenger is sent once.
  a.etapes << ChampsFormulaire{{QStringLiteral("action"), QStringLiteral("add_passager")},
                               {QStringLiteral("engin_id"), enginId},
                               {QStringLiteral("occupant"), occupant},
                               {QStringLiteral("passager"), venteBillet::json(v.passager)},
                               {QStringLiteral("vente"), venteBillet::json(v.ligneBillet)}};
  for (const Row& l : v.lignesServices)
    a.etapes << ChampsFormulaire{{QStringLiteral("action"), QStringLiteral("add_passager")},
                                 {QStringLiteral("engin_id"), enginId},
                                 {QStringLiteral("occupant"), occupant},
                                 {QStringLiteral("vente"), venteBillet::json(l)}};
  // The seat's route tells another device's sale where and by whom it was sold.
  for (ChampsFormulaire& etape : a.etapes) uneFois::signer(etape);
  co_await operationUnique::envoyer(std::move(a));
  // An exception from `envoyer` skips this line, which leaves the fingerprint open: the next try
  // of the same sale then finds its earlier key and invoice.
  operationUnique::faite(empreinte);
}

// True means that the server answered 200 with readable JSON whose status is "success". The
// refusals and network failures handled below log a message and give false, and the stored row is
// not modified here in any case.
QCoro::Task<bool> envoiVente(QString iu, QString vendreSansStockDefaut) {
  const QString idm = lirePreference("idm");
  const QString idSuc = lirePreference("idsuc");
  // The default replaces an absent preference only; a stored empty string is sent as it stands.
  const QString vss = PreferencesStore::instance()
                          .getString(QStringLiteral("vendre_sans_stock"))
                          .value_or(vendreSansStockDefaut);
  Executor* db = co_await DatabaseService::instance().database();
  // "+id_suc" keeps the planner on the (idm, iu) index: by branch it would sort the branch's lines.
  const Rows lignes = db->rawQuery(
      QStringLiteral(
          "SELECT * FROM ventes WHERE idm = ? AND +id_suc = ? AND iu = ? ORDER BY id DESC LIMIT 1"),
      {idm, idSuc, iu});
  if (lignes.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Aucune vente à synchroniser pour iu: ") + iu;
    co_return false;
  }
  // The `ventes` field holds a list, so even this single row is wrapped in an array.
  const QString ventes = QString::fromUtf8(
      QJsonDocument(QJsonArray{QJsonObject::fromVariantMap(lignes.first())}).toJson(QJsonDocument::Compact));
  ChampsFormulaire champs{{QStringLiteral("ventes"), ventes},
                          {QStringLiteral("idm"), idm},
                          {QStringLiteral("idsuc"), idSuc},
                          {QStringLiteral("vendre_sans_stock"), vss}};
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/sync_ventes.php"), std::move(champs), horloge::delaiMs(kDelaiPushMs));
  // Status 0 stands for no HTTP answer at all, hence the message about the connection. It is
  // tested before the general "not 200" case, which would otherwise swallow it.
  if (r.statutHttp == 0) {
    qInfo().noquote() << QStringLiteral("Pas de connexion internet ou erreur: ") + r.texteEchec();
    co_return false;
  }
  if (r.statutHttp != 200) {
    qInfo().noquote() << QStringLiteral("Erreur serveur pour vente ") + iu;
    co_return false;
  }
  if (!r.lireJson()) {
    qInfo().noquote() << QStringLiteral("Pas de connexion internet ou erreur: ") + r.texteEchec();
    co_return false;
  }
  if (r.json.value(QStringLiteral("status")).toString() == QLatin1String("success")) {
    qInfo().noquote() << QStringLiteral("✅ Vente synchronisée en ligne avec succès ! iu: ") + iu;
    co_return true;
  }
  qInfo().noquote() << r.json.value(QStringLiteral("message")).toVariant().toString();
  co_return false;
}

// Online, any answer other than a success object throws, so an empty list means that there are no
// seats and not that the call failed. Locally the rows come straight from the device's table.
QCoro::Task<Rows> chargerSieges(bool enLigne) {
  const QString idm = lirePreference("idm");
  const QString idSuc = lirePreference("idsuc");
  if (enLigne) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_sieges")},
                            {QStringLiteral("idm"), idm},
                            {QStringLiteral("id_suc"), idSuc}};
    const ReponseServeur r = co_await posterCourses(std::move(champs));
    if (r.statutHttp == 0) venteBillet::lever(r.texteEchec());
    if (r.statutHttp != 200)
      venteBillet::lever(QStringLiteral("Erreur serveur (") + QString::number(r.statutHttp) + ')');
    const QJsonDocument d = QJsonDocument::fromJson(r.corps);
    if (!d.isObject()) venteBillet::lever(QStringLiteral("Réponse invalide"));
    const QJsonObject o = d.object();
    if (o.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
      // The server's message is shown only when it is a JSON string; a missing, null or numeric
      // one gives the general text.
      const QJsonValue m = o.value(QStringLiteral("message"));
      venteBillet::lever(m.isString() ? m.toString() : QStringLiteral("Erreur serveur"));
    }
    co_return TransportApi::liste(o.value(QStringLiteral("data")));
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral(
          "SELECT * FROM sieges_engins WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY nom"),
      {idm, idSuc});
}

// Both branches ask for the same thing: live services of this branch (`status` "0"), by ascending
// label. A change to the filter or the order belongs in both, or the two modes would show
// different lists.
QCoro::Task<Rows> chargerServices(bool enLigne) {
  const QString idm = lirePreference("idm");
  const QString idSuc = lirePreference("idsuc");
  if (enLigne) {
    const Row filtre{{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("id_suc"), idSuc}};
    const QString ordre = QStringLiteral("libelle");
    const QString sens = QStringLiteral("asc");
    const QString table = QStringLiteral("services_transport");
    co_return co_await TransportApi::lister(idm, ordre, sens, table, filtre);
  }
  Executor* db = co_await DatabaseService::instance().database();
  // NOCASE keeps "bagage" and "Bagage" side by side; SQLite folds only the ASCII letters this way.
  co_return db->rawQuery(QStringLiteral("SELECT * FROM services_transport WHERE status = '0' AND idm = ? AND "
                                        "id_suc = ? ORDER BY libelle COLLATE NOCASE ASC"),
                         {idm, idSuc});
}

// No value means that the reading is accepted. With a departure of 1200, a return of 1200 passes
// and 1199 is refused; a negative return gets the same message as text that is no number. When the
// departure itself cannot be read, the comparison is skipped so that the trip can still be closed.
std::optional<QString> refusKmRetour(const QString& kilometrage, const QString& depart) {
  if (kilometrage.trimmed().isEmpty()) return std::nullopt;
  const auto retour = lecteurNombre::lire(kilometrage);
  if (!retour || *retour < 0)
    return QStringLiteral("Kilométrage retour : ") + lecteurNombre::messageInvalide();
  const auto debut = lecteurNombre::lire(depart);
  if (debut && *retour < *debut)
    return QStringLiteral("Le kilométrage retour (") + montants::formatQuantiteFr(*retour) +
           QStringLiteral(") est inférieur au kilométrage de départ (") + montants::formatQuantiteFr(*debut) +
           QStringLiteral(").");
  return std::nullopt;
}

QCoro::Task<> cloturer(bool enLigne, QString kilometrage) {
  // The check comes before any call or write, so a refused reading leaves the trip running and the
  // user can correct it.
  if (const auto refus = refusKmRetour(kilometrage, lirePreference("kilometre_depart")))
    throw ErreurMeruva(*refus);
  const QString idm = lirePreference("idm");
  const QString idSuc = lirePreference("idsuc");
  const QString numero = lirePreference("numero_course");
  const QString courseIu = lirePreference("course_iu");
  // Past the check above, a reading that does not parse can only be a blank one, so 0 is what a
  // trip closed without a reading stores. The same fields serve the online step and the local
  // update.
  const Row champs{
      {QStringLiteral("km_retour"), lecteurNombre::lire(kilometrage).value_or(0)},
      {QStringLiteral("date_retour"), horloge::maintenant().toString(formatsDate::kMomentStocke)},
      {QStringLiteral("statut"), QStringLiteral("cloturee")}};
  if (enLigne) {
    // The seats freed and the trip row closed in one call: a cut never leaves a trip open on freed
    // seats, and a retry closes it once.
    ChampsFormulaire sieges{{QStringLiteral("action"), QStringLiteral("cloturer_course")},
                            {QStringLiteral("numero_course"), numero},
                            {QStringLiteral("kilometre"), kilometrage}};
    operationUnique::Appel a;
    a.chemin = QString::fromLatin1(venteBillet::kCheminCourses);
    a.base = {{QStringLiteral("action"), QStringLiteral("operation")},
              {QStringLiteral("idm"), idm},
              {QStringLiteral("id_suc"), idSuc}};
    // The key holds no time: trip number, trip row key and device are the same at each attempt,
    // which lets a retry be recognised as the same closing.
    a.cle = QStringLiteral("cloture:") + numero + QLatin1Char(':') + courseIu + QLatin1Char(':') +
            uneFois::poste();
    a.etapes << sieges;
    // A trip without a row key has no row to close, so the call then frees the seats and nothing
    // more.
    if (!courseIu.isEmpty()) {
      ChampsFormulaire course =
          TransportApi::champsMaj(champs, idm, QStringLiteral("courses_transport"), {}, courseIu);
      // The trip row is updated through another endpoint than the seats, so this step carries its
      // own path in place of `a.chemin`.
      operationUnique::versChemin(course, QString::fromLatin1(TransportApi::kChemin));
      a.etapes << course;
    }
    a.delaiMs = venteBillet::kDelaiCoursesMs;
    // Handlers are tried in order, so `ErreurServeur` has to come first to pass through unchanged;
    // other `ErreurMeruva` failures are raised again with the prefix that `lever` adds. Either way
    // the function leaves before the preferences are touched, and the trip can be closed again.
    try {
      co_await operationUnique::envoyer(std::move(a));
    } catch (const ErreurServeur&) {
      throw;
    } catch (const ErreurMeruva& e) {
      venteBillet::lever(e.message());
    }
  }
  bool ligneEcrite = courseIu.isEmpty() || enLigne;
  if (!enLigne) {
    co_await DatabaseService::instance().database();
    DatabaseService& db = DatabaseService::instance();
    // Seats, lines and the trip row close together; the freed seats are marked to send, or the
    // server and the next fetch would keep them taken.
    const proprietaires::Portee portee(proprietaires::Proprietaire::transport);
    db.transaction([&](Executor& e) {
      // Frees all live seats of the branch, not just those sold on this trip.
      e.rawUpdate(
          QStringLiteral("UPDATE sieges_engins SET etat = 'Disponible', occupant = '', etat_sync = 'no' "
                         "WHERE status = '0' AND idm = ? AND id_suc = ?"),
          {idm, idSuc});
      ecritureVente::noterKilometrage(e, idm, idSuc, numero, kilometrage);
      if (!courseIu.isEmpty()) {
        // Works on a copy because `etat` belongs to the local row: "no" marks it as still to be
        // sent, and `champs` stays as the online step uses it.
        Row c = champs;
        c.insert(QStringLiteral("etat"), QStringLiteral("no"));
        e.update(QStringLiteral("courses_transport"),
                 DatabaseService::filtrerColonnes(e, QStringLiteral("courses_transport"), c),
                 QStringLiteral("iu = ? AND idm = ?"), {courseIu, idm});
      }
    });
    ligneEcrite = true;
  }
  PreferencesStore& p = PreferencesStore::instance();
  // Runs only after the server call or the local transaction has succeeded, since each failure
  // above throws. Clearing the keys earlier would lose the trip number and row key that a retry
  // needs.
  p.ecrireEnLot([&] {
    if (ligneEcrite) p.remove(QStringLiteral("course_iu"));
    // These keys describe the trip. The signed-in ones, such as `idm` and `idsuc`, are left alone
    // because the next trip and the loaders still read them.
    static const char* const cles[] = {"numero_course",       "destination_iu",     "destination_libelle",
                                       "destination_montant", "destination_devise", "chauffeur",
                                       "kilometre_depart"};
    for (const char* k : cles) p.remove(QString::fromLatin1(k));
  });
}

}  // namespace venteBillet
