/*
 * Holds the rules of a rental: reading stored dates, expected end, amounts, lateness and penalty,
 * and the rows written when a contract is saved or closed. A save goes in two steps: construire
 * prepares the contract, the optional sale and the receipt without touching storage, then
 * enregistrer writes them. Saving and closing either send one request to the server or run one
 * local transaction, depending on enLigne, so contract, item and sale change together on the
 * device. contratsActifs does the reverse for the board, attaching running contracts to the items
 * they occupy. The calculations take the current time as a parameter instead of reading the clock.
 */
#include "secteurs/transport/contrat_location.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/migration_service.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/transport/registre_transport.h"
#include "secteurs/transport/transport_api.h"
#include "secteurs/transport/vente_billet.h"

// A rental's sale follows the ticket sale's rules with one setting switched on. Starting from a
// copy of those settings means a change to the ticket rules reaches rentals as well.
ecritureVente::Regles ecritureVente::Prereglage<contratLocation::Saisie>::regles() {
  Reglages r = ecritureVente::regles<ligneVenteTransport::Billet>()._reglages;
  r.ligneSansInconnus = true;
  return Regles(r);
}

namespace contratLocation {
namespace {

QString json(const Row& r) {
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(r)).toJson(QJsonDocument::Compact));
}

}  // namespace
}  // namespace contratLocation

namespace contratLocation {

// Tries the stored format first, then ISO after replacing spaces with "T", which accepts a day and
// time separated by a space. Empty, null or unreadable values come back as an invalid date, not as
// an error, so callers test isValid.
QDateTime lireDate(const QVariant& v) {
  const QString t = v.isNull() || !v.isValid() ? QString() : v.toString().trimmed();
  if (t.isEmpty()) return {};
  QDateTime d = QDateTime::fromString(t, formatsDate::kMomentStocke);
  if (!d.isValid())
    d = QDateTime::fromString(QString(t).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
  return d;
}

// Puts the time left or overrun into the tariff's own unit. Time left rounds weeks and months up,
// an overrun rounds them down: 8 days left on a weekly tariff reads "Reste 2 sem", 8 days late
// reads "Dépassé de 1 sem". A tariff outside the four known ones shows days while time remains and
// a bare "Dépassé" afterwards.
QString tempsRestant(const Row& contrat, const QString& typeTarif, const QDateTime& maintenant) {
  const QDateTime debut = lireDate(contrat.value(QStringLiteral("date_debut")));
  const QDateTime fin = lireDate(contrat.value(QStringLiteral("date_fin_prevue")));
  if (!debut.isValid() || !fin.isValid()) return QStringLiteral("Erreur calcul");
  const bool depasse = maintenant > fin;
  // The two ends are swapped according to the case so that the count is not negative and the
  // divisions below cut towards zero in both.
  const qint64 secondes = depasse ? fin.secsTo(maintenant) : maintenant.secsTo(fin);
  // Hours and days are whole ones: 30 hours left on a daily tariff shows 1 day.
  const qint64 heures = secondes / 3600, jours = secondes / 86400;
  const QString t = typeTarif;
  if (depasse) {
    const QString p = QStringLiteral("Dépassé de ");
    if (t == QLatin1String("HEURE")) return p + QString::number(heures) + QStringLiteral(" h");
    if (t == QLatin1String("JOUR")) return p + QString::number(jours) + QStringLiteral(" j");
    if (t == QLatin1String("SEMAINE")) return p + QString::number(jours / 7) + QStringLiteral(" sem");
    if (t == QLatin1String("MOIS")) return p + QString::number(jours / 30) + QStringLiteral(" mois");
    return QStringLiteral("Dépassé");
  }
  const QString p = QStringLiteral("Reste ");
  if (t == QLatin1String("HEURE")) return p + QString::number(heures) + QStringLiteral(" h");
  if (t == QLatin1String("SEMAINE")) return p + QString::number((jours + 6) / 7) + QStringLiteral(" sem");
  if (t == QLatin1String("MOIS")) return p + QString::number((jours + 29) / 30) + QStringLiteral(" mois");
  return p + QString::number(jours) + QStringLiteral(" j");
}

// Text that is not a whole number, such as an empty field or "2.5", counts as 1, so the form can
// show an end and a total while the user types.
int quantite(const QString& texte) {
  bool ok = false;
  const int q = texte.trimmed().toInt(&ok);
  return ok ? q : 1;
}

// An empty amount means nothing paid or no deposit, so it reads as zero instead of being refused.
// Other unreadable text comes back with its reason in refus.
lecteurNombre::MontantSaisi montantSaisi(const QString& texte, const QString& champ) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::montant(texte, champ, regles);
}

// A month is a fixed 30 days, and an empty or unknown tariff counts in days. Two units of SEMAINE
// add 14 days. The unit is a qint64 so that the product is too: 1000 months make 2,592,000,000
// seconds, more than an int holds.
QDateTime finPrevue(const QDateTime& debut, const QString& typeTarif, int q) {
  const QString t = typeTarif.isEmpty() ? QStringLiteral("JOUR") : typeTarif;
  qint64 unite = 86400;
  if (t == QLatin1String("HEURE"))
    unite = 3600;
  else if (t == QLatin1String("SEMAINE"))
    unite = 7 * 86400;
  else if (t == QLatin1String("MOIS"))
    unite = 30 * 86400;
  return debut.addSecs(unite * q);
}

// The rest does not go below zero when more was paid than planned. It is compared in centimes
// because products of doubles leave residues: 3 times 0.1 is slightly more than 0.3, and without
// the test a contract paid in full would still owe a trace.
Montants calculer(const Row& item, int q, double dejaPaye, double payeMaintenant) {
  Montants m;
  m.totalPrevu = lecteurNombre::champ(item, "prix_unitaire") * q;
  m.dejaPaye = dejaPaye;
  m.payeMaintenant = payeMaintenant;
  m.totalApres = dejaPaye + payeMaintenant;
  const double reste = m.totalPrevu - m.totalApres;
  m.reste = montants::centimes(reste) > 0 ? reste : 0;
  return m;
}

// One tenth of the contract's unit price for each full day late, whatever the tariff's unit. At a
// price of 50, two and a half days late count as 2 days and cost 10; less than a full day costs
// nothing, and so does an end that cannot be read. The price is the one stored in the contract,
// not the item's current one.
double penalite(const Row& contrat, const QDateTime& maintenant) {
  const QDateTime fin = lireDate(contrat.value(QStringLiteral("date_fin_prevue")));
  if (!fin.isValid() || maintenant <= fin) return 0;
  const qint64 jours = fin.secsTo(maintenant) / 86400;
  return jours >= 1 ? lecteurNombre::champ(contrat, "prix_unitaire") * 0.1 * double(jours) : 0;
}

// Builds what a save needs and writes nothing, so a refused or failed save leaves no trace from
// here. An existing contract gives a short row of changed columns; a new one gives the complete
// row.
Enregistrement construire(const Row& item, const std::optional<Row>& existant, const Saisie& s,
                          const QString& idm, const QString& idSuc, const QDateTime& moment) {
  const QString idUser = PreferencesStore::instance().texte(QStringLiteral("id_user"));
  // Numbers made from the clock get a tail so two saves in one second stay apart.
  const QString stamp = moment.toString(formatsDate::kHorodatage) + queueIu();
  const QString jour = moment.toString(formatsDate::kJourStocke);
  // Earlier payments come from the stored contract, and m.totalApres adds the new one. That sum is
  // what goes into montant_paye, which therefore holds the running total and not the last payment.
  const double deja = existant ? lecteurNombre::champ(*existant, "montant_paye") : 0;
  const Montants m = calculer(item, s.quantite, deja, s.payeMaintenant);
  // An existing contract keeps its renter and start: its end follows from the stored start.
  const QDateTime debut = existant ? lireDate(existant->value(QStringLiteral("date_debut"))) : s.debut;
  // If the stored start cannot be read, the form's start stands in, so the end is still worked out
  // from a valid date.
  const QDateTime debutValide = debut.isValid() ? debut : s.debut;
  const QDateTime fin = finPrevue(debutValide, enTexte::champ(item, "type_tarification"), s.quantite);
  Enregistrement e;
  if (existant) {
    // The iu tells the server which contract to change; the local write removes it and finds the
    // row by id. The end and the total cover the whole quantity from the original start: going
    // from 2 to 3 days means entering 3, not 1.
    e.contrat = {{QStringLiteral("iu"), enTexte::champ(*existant, "iu")},
                 {QStringLiteral("date_fin_prevue"), fin.toString(formatsDate::kMomentStocke)},
                 {QStringLiteral("total_prevu"), m.totalPrevu},
                 {QStringLiteral("montant_paye"), m.totalApres},
                 {QStringLiteral("caution"), s.caution},
                 {QStringLiteral("date_operation"), jour},
                 {QStringLiteral("quantite"), s.quantite}};
  } else {
    // The contract number, its iu and the invoice number of the sale below share one stamp, which
    // ties the three records together. The price is copied from the item, so the penalty later
    // relies on what was agreed here.
    e.contrat = {{QStringLiteral("numero_contrat"), QStringLiteral("LOC-") + stamp},
                 {QStringLiteral("id_client"), QString()},
                 {QStringLiteral("nom_client"), s.nom},
                 {QStringLiteral("tel"), s.telephone},
                 {QStringLiteral("adresse"), s.adresse},
                 {QStringLiteral("piece_identite"), s.piece},
                 {QStringLiteral("numero_piece"), s.numeroPiece},
                 {QStringLiteral("civilite"), s.civilite},
                 {QStringLiteral("type"), s.type},
                 {QStringLiteral("id_item"), item.value(QStringLiteral("id"))},
                 {QStringLiteral("iu_item"), enTexte::champ(item, "iu")},
                 {QStringLiteral("date_debut"), debutValide.toString(formatsDate::kMomentStocke)},
                 {QStringLiteral("date_fin_prevue"), fin.toString(formatsDate::kMomentStocke)},
                 {QStringLiteral("date_operation"), jour},
                 {QStringLiteral("prix_unitaire"), item.value(QStringLiteral("prix_unitaire"))},
                 {QStringLiteral("quantite"), s.quantite},
                 {QStringLiteral("total_prevu"), m.totalPrevu},
                 {QStringLiteral("caution"), s.caution},
                 {QStringLiteral("montant_paye"), m.totalApres},
                 {QStringLiteral("penalite"), 0.0},
                 {QStringLiteral("total_final"), m.totalPrevu},
                 {QStringLiteral("statut"), QStringLiteral("en_cours")},
                 {QStringLiteral("etat_retour"), QString()},
                 {QStringLiteral("km_depart"), 0.0},
                 {QStringLiteral("km_retour"), 0.0},
                 {QStringLiteral("idm"), idm},
                 {QStringLiteral("id_suc"), idSuc},
                 {QStringLiteral("iu"), stamp},
                 {QStringLiteral("etat"), QStringLiteral("en_cours")},
                 {QStringLiteral("status"), QStringLiteral("0")}};
  }
  // The sale carries this payment alone, not the contract's total: with 100 paid before and 20
  // now, it is for 20. An amount under one centime makes no sale, and the form then shows no
  // receipt.
  if (montants::centimes(s.payeMaintenant) > 0) {
    ligneVenteTransport::Ligne l = ligneVenteTransport::service(
        idm, idSuc, idUser, idUser, enTexte::champ(item, "designation"), s.payeMaintenant,
        enTexte::champ(item, "devise"), QStringLiteral("F") + stamp, stamp, moment);
    l.regles = ecritureVente::regles<Saisie>();
    l.saisie.client = existant ? enTexte::champ(*existant, "nom_client") : s.nom;
    l.article.iu = enTexte::champ(item, "id");
    l.article.barcode = QString();
    e.vente = l;
  }
  // For an existing contract the prepared row lacks the renter and the number, so the receipt
  // takes them from the stored one. Quantity, end and amounts come from the new calculation in
  // both cases.
  const Row& source = existant ? *existant : e.contrat;
  e.recu = {{QStringLiteral("numero_contrat"), enTexte::champ(source, "numero_contrat")},
            {QStringLiteral("client"), enTexte::champ(source, "nom_client")},
            {QStringLiteral("telephone"), enTexte::champ(source, "tel")},
            {QStringLiteral("adresse"), enTexte::champ(source, "adresse")},
            {QStringLiteral("article"), enTexte::champ(item, "designation")},
            {QStringLiteral("categorie"), enTexte::champ(item, "categorie")},
            {QStringLiteral("type_tarif"), enTexte::champ(item, "type_tarification")},
            {QStringLiteral("quantite"), s.quantite},
            {QStringLiteral("date_debut"), debutValide.toString(formatsDate::kMoment)},
            {QStringLiteral("date_fin_prevue"), fin.toString(formatsDate::kMoment)},
            {QStringLiteral("total_prevu"), m.totalPrevu},
            {QStringLiteral("total_paye"), m.totalApres},
            {QStringLiteral("montant_paye_maintenant"), m.payeMaintenant},
            {QStringLiteral("reste"), m.reste},
            {QStringLiteral("devise"), enTexte::champ(item, "devise")},
            {QStringLiteral("caution"), s.caution},
            {QStringLiteral("operateur"), idUser}};
  return e;
}

// The parameters are taken by value because a coroutine outlives the call's arguments once it
// suspends. The caller keeps its own Enregistrement for the receipt.
QCoro::Task<> enregistrer(bool enLigne, Enregistrement e, Row item, std::optional<Row> existant,
                          QString idm) {
  if (enLigne) {
    ChampsFormulaire f{{QStringLiteral("action"), QStringLiteral("save_contrat")},
                       {QStringLiteral("idm"), idm},
                       {QStringLiteral("contrat"), contratLocation::json(e.contrat)}};
    // The item's new state and occupant go along for a new contract only; on a running one the
    // item is already rented. Contract, item and sale travel in a single request.
    if (!existant) {
      f.append({QStringLiteral("item_id"), enTexte::champ(item, "id")});
      f.append({QStringLiteral("item_etat"), QStringLiteral("LOUE")});
      f.append({QStringLiteral("occupant"), enTexte::champ(e.contrat, "nom_client")});
    }
    if (e.vente) f.append({QStringLiteral("vente"), contratLocation::json(e.vente->colonnes())});
    co_await TransportApi::post(f);
    co_return;
  }
  DatabaseService& db = DatabaseService::instance();
  // The database is awaited before the transaction because the body below is an ordinary function
  // that cannot suspend: it runs to its end or throws.
  co_await db.database();
  // One business event: a failed item update must not leave a contract behind (a retry made two).
  db.transaction([&](Executor& x) {
    if (existant) {
      Row champs = e.contrat;
      // The key must stay as it is, so it is left out of the columns to update. The etat_sync mark
      // goes on the row in the same statement as the change.
      champs.remove(QStringLiteral("iu"));
      champs.insert(QStringLiteral("etat_sync"), QStringLiteral("no"));
      x.update(QStringLiteral("loc_contrats"), champs, QStringLiteral("id = ?"),
               {existant->value(QStringLiteral("id"))});
    } else {
      x.insert(QStringLiteral("loc_contrats"),
               DatabaseService::filtrerColonnes(x, QStringLiteral("loc_contrats"), e.contrat),
               Conflit::Replace);
      x.update(QStringLiteral("loc_items"),
               {{QStringLiteral("etat"), QStringLiteral("LOUE")},
                {QStringLiteral("occupant"), e.contrat.value(QStringLiteral("nom_client"))},
                {QStringLiteral("etat_sync"), QStringLiteral("no")}},
               QStringLiteral("id = ?"), {item.value(QStringLiteral("id"))});
    }
    // Inside the transaction, so a payment is not recorded without its contract, nor the
    // contract's paid total raised without the sale.
    if (e.vente) e.vente->ecrire(x);
  });
  // Sent after the transaction has ended, so what goes out is already stored on the device.
  if (e.vente) co_await venteBillet::envoiVente(e.vente->cle, QStringLiteral("non"));
}

// Ends the contract and frees the item. The final total is the planned one plus the penalty, so
// 150 planned and 10 of penalty give 160; the sum already paid is not changed here. The penalty is
// worked out on the device in both modes, and the server receives the result.
QCoro::Task<> cloturer(bool enLigne, Row contrat, Row item, QDateTime maintenant) {
  const double p = penalite(contrat, maintenant);
  const Row champs{{QStringLiteral("date_retour_reelle"), maintenant.toString(formatsDate::kMomentStocke)},
                   {QStringLiteral("penalite"), p},
                   {QStringLiteral("total_final"), lecteurNombre::champ(contrat, "total_prevu") + p},
                   {QStringLiteral("statut"), QStringLiteral("termine")},
                   {QStringLiteral("etat_retour"), QStringLiteral("BON")}};
  if (enLigne) {
    const ChampsFormulaire f{
        {QStringLiteral("action"), QStringLiteral("cloturer_contrat")},
        {QStringLiteral("idm"), PreferencesStore::instance().texte(QStringLiteral("idm"))},
        {QStringLiteral("contrat_iu"), enTexte::champ(contrat, "iu")},
        {QStringLiteral("contrat_id"), enTexte::champ(contrat, "id")},
        {QStringLiteral("champs"), contratLocation::json(champs)},
        {QStringLiteral("item_id"), enTexte::champ(item, "id")}};
    co_await TransportApi::post(f);
    co_return;
  }
  DatabaseService& db = DatabaseService::instance();
  co_await db.database();
  // Both rows change together: a closed contract whose item stayed rented, or a free item with a
  // running contract, would mislead the board.
  db.transaction([&](Executor& x) {
    Row c = champs;
    c.insert(QStringLiteral("etat_sync"), QStringLiteral("no"));
    x.update(QStringLiteral("loc_contrats"), c, QStringLiteral("id = ?"),
             {contrat.value(QStringLiteral("id"))});
    x.update(QStringLiteral("loc_items"),
             {{QStringLiteral("etat"), QStringLiteral("DISPONIBLE")},
              {QStringLiteral("occupant"), QString()},
              {QStringLiteral("etat_sync"), QStringLiteral("no")}},
             QStringLiteral("id = ?"), {item.value(QStringLiteral("id"))});
  });
}

// Gives the running contract of each rented item, keyed by the item's id in the source being read.
// Items without one are absent from the result.
QCoro::Task<QHash<qint64, Row>> contratsActifs(bool enLigne, QString idm, QString idSuc) {
  Rows lignes;
  if (enLigne) {
    // These conditions match those of the local query, and both sources are read newest first; the
    // final loop depends on that order.
    const Row filtre{{QStringLiteral("statut"), QStringLiteral("en_cours")},
                     {QStringLiteral("status"), QStringLiteral("0")},
                     {QStringLiteral("id_suc"), idSuc}};
    lignes = co_await TransportApi::lister(idm, QStringLiteral("sys"), QStringLiteral("desc"),
                                           QStringLiteral("loc_contrats"), filtre);
  } else {
    co_await DatabaseService::instance().database();
    lignes = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM loc_contrats WHERE statut = 'en_cours' AND status = '0' "
                       "ORDER BY sys DESC, id DESC"));
  }
  // The item is named by its key: its id is this device's own, or the server's, and another device's
  // contract holds the id it had there.
  const Rows items = co_await registreTransport::charger(enLigne, QStringLiteral("loc_items"));
  QHash<QString, qint64> parCle;
  QSet<qint64> ids;
  for (const Row& i : items) {
    const qint64 id = qint64(TransportApi::nombre(i.value(QStringLiteral("id"))));
    ids.insert(id);
    // Items without a key are left out of this table, otherwise they would all share the empty key
    // and the last would win. Their ids stay in ids, so they can still be matched by id_item.
    if (const QString cle = enTexte::champ(i, "iu"); !cle.isEmpty()) parCle.insert(cle, id);
  }
  QHash<qint64, Row> r;
  for (const Row& l : lignes) {
    const QString cle = enTexte::champ(l, "iu_item");
    // The key goes first and the stored id serves when the key is empty or unknown. A contract
    // holding id_item 7 from another device, with the key of the item that is 3 here, goes to item
    // 3.
    const qint64 item = !cle.isEmpty() && parCle.contains(cle)
                            ? parCle.value(cle)
                            : qint64(TransportApi::nombre(l.value(QStringLiteral("id_item"))));
    // Contracts whose item is not in the loaded register are dropped. As the rows come newest
    // first, keeping the first one met for an item keeps its latest contract.
    if (ids.contains(item) && !r.contains(item)) r.insert(item, l);  // the most recent one
  }
  co_return r;
}
}  // namespace contratLocation
