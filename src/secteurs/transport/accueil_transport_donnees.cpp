/*
 * Gathers the figures of the transport home into one Chiffres, from either of two sources. charger
 * picks the source: the endpoint's JSON goes through depuisReponse and completer, while the local
 * tables go through chiffresLocaux, which runs SQL on an Executor. Both routes end with the same
 * rule: each currency in devises has an entry in ventes, depenses and solde, at 0 when nothing was
 * found. The small helpers poser and montant carry that rule, a lookup of an absent currency
 * giving 0.
 */
#include "secteurs/transport/accueil_transport_donnees.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/serveur_client.h"
#include "secteurs/transport/transport_api.h"

namespace accueilTransportDonnees {
namespace {
// Counts the live rows (status '0') of the firm and branch. No day enters the condition, so the
// count covers the whole register, whereas the amounts cover one day. The table name is
// concatenated because an SQL placeholder cannot stand for an identifier.
qint64 compter(Executor& db, const char* table, const QString& idm, const QString& idSuc) {
  // The table names are this file's constants.
  const Rows r = db.rawQuery(QStringLiteral("SELECT COUNT(*) as total FROM ") + QString::fromLatin1(table) +
                                 QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ?"),
                             {idm, idSuc});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("total")).toLongLong();
}

// Reads the "total" column of the first row; no row or a NULL gives 0.
double total(const Rows& r) {
  if (r.isEmpty()) return 0;
  const QVariant v = r.first().value(QStringLiteral("total"));
  return v.isNull() ? 0 : v.toDouble();
}

// Every currency of the day gets its row on all three cards.
void completer(accueilTransport::Chiffres& c) {
  // The defaults serve only when neither sales nor expenses brought a currency. Sales of 100 USD
  // and expenses of 500 CDF give two rows: USD 100, 0 and 100, then CDF 0, 500 and -500.
  if (c.devises.isEmpty()) c.devises = accueilTransport::devisesParDefaut();
  for (const QString& d : c.devises) {
    bool dansVentes = false, dansDepenses = false;
    for (const auto& p : c.ventes) dansVentes = dansVentes || p.first == d;
    for (const auto& p : c.depenses) dansDepenses = dansDepenses || p.first == d;
    if (!dansVentes) c.ventes.append({d, 0.0});
    if (!dansDepenses) c.depenses.append({d, 0.0});
    accueilTransport::poser(
        c.solde, d, accueilTransport::montant(c.ventes, d) - accueilTransport::montant(c.depenses, d));
  }
}

accueilTransport::Chiffres depuisReponse(const QJsonObject& o) {
  accueilTransport::Chiffres c;
  // A reply without "compteurs" gives an empty object here, so the four counters fall to 0 instead
  // of failing.
  const QJsonObject compteurs = o.value(QStringLiteral("compteurs")).toObject();
  // "12.0" counts 0: the server writes its counters as plain integers.
  const auto compteur = [&compteurs](const char* cle) {
    return lecteurNombre::entier(compteurs.value(QLatin1String(cle))).value_or(0);
  };
  c.passagers = compteur("passagers");
  c.sieges = compteur("sieges_engins");
  c.destinations = compteur("destination_libelle");
  c.locations = compteur("loc_items");
  // poser replaces, it does not add: if the reply gave USD twice in one list, the later amount
  // would stand.
  for (const auto& [cle, carte] : {std::pair{"ventes", &c.ventes}, std::pair{"depenses", &c.depenses}})
    for (const Row& r : TransportApi::liste(o.value(QString::fromLatin1(cle))))
      accueilTransport::poser(*carte, r.value(QStringLiteral("devise")).toString(),
                              nombresRecus::champ(r, "total"));
  // poser leaves one entry per currency, so the sales need no duplicate test; the expenses then
  // add only currencies not yet listed.
  for (const auto& p : c.ventes) c.devises << p.first;
  for (const auto& p : c.depenses)
    if (!c.devises.contains(p.first)) c.devises << p.first;
  // Must come after devises is filled: on an empty list completer would take the default
  // currencies and leave the reply's own without a balance.
  accueilTransportDonnees::completer(c);
  return c;
}
}  // namespace
}  // namespace accueilTransportDonnees

namespace accueilTransport {
const QStringList& devisesParDefaut() {
  static const QStringList d{QStringLiteral("USD"), QStringLiteral("CDF"), QStringLiteral("FCFA")};
  return d;
}

// The binding is by reference, so the assignment changes the list itself and the currency keeps
// its place.
void poser(MontantsDevises& m, const QString& devise, double valeur) {
  for (auto& [d, v] : m)
    if (d == devise) {
      v = valeur;
      return;
    }
  m.append({devise, valeur});
}

double montant(const MontantsDevises& m, const QString& devise) {
  for (const auto& [d, v] : m)
    if (d == devise) return v;
  return 0;
}

// A code outside the list is its own symbol, as FCFA is; CDF and FC share one.
QString formatCurrency(double valeur, const QString& code) {
  QString symbole = code;
  if (code == QLatin1String("USD"))
    symbole = QStringLiteral("$");
  else if (code == QLatin1String("EUR"))
    symbole = QStringLiteral("€");
  else if (code == QLatin1String("GBP"))
    symbole = QStringLiteral("£");
  else if (code == QLatin1String("JPY"))
    symbole = QStringLiteral("¥");
  else if (code == QLatin1String("CDF") || code == QLatin1String("FC"))
    symbole = QStringLiteral("FC");
  // No "-0,00" for a balance nil to the cent.
  const double affiche = montants::centimes(valeur) == 0 ? 0.0 : valeur;
  return montants::formatDeviseDevant(affiche, symbole);
}

Chiffres chiffresLocaux(Executor& db, const QString& idm, const QString& idSuc, const QDate& jour) {
  Chiffres c;
  c.passagers = accueilTransportDonnees::compter(db, "passagers", idm, idSuc);
  c.sieges = accueilTransportDonnees::compter(db, "sieges_engins", idm, idSuc);
  c.destinations = accueilTransportDonnees::compter(db, "destination_libelle", idm, idSuc);
  c.locations = accueilTransportDonnees::compter(db, "loc_items", idm, idSuc);
  // date_operation is compared as text for equality, so the day must be written in the stored
  // format.
  const QString j = jour.toString(formatsDate::kJourStocke);
  // One grouped pass per table rather than two statements per currency: each expense of the
  // branch is read once, whatever the number of currencies of the day.
  const QVariantList args{idm, idSuc, j};
  MontantsDevises ventes, depenses;
  // A sale of 100 with a discount of 10 and a tax of 16 adds 106. SUM skips a row where one of the
  // three columns is NULL, and COALESCE turns a group with nothing to add into 0.
  for (const Row& r : db.rawQuery(
           QStringLiteral(
               "SELECT devise, COALESCE(SUM(tot_pv - remise + tva), 0) as total FROM ventes WHERE status = "
               "'0' AND idm = ? AND id_suc = ? AND date_operation = ? AND devise IS NOT NULL GROUP BY "
               "devise ORDER BY devise"),
           args))
    poser(ventes, r.value(QStringLiteral("devise")).toString(), accueilTransportDonnees::total({r}));
  for (const Row& r : db.rawQuery(
           QStringLiteral(
               "SELECT devise, COALESCE(SUM(montant), 0) as total FROM depenses WHERE status = '0' AND "
               "idm = ? AND id_suc = ? AND date_operation = ? AND devise IS NOT NULL GROUP BY devise "
               "ORDER BY devise"),
           args))
    poser(depenses, r.value(QStringLiteral("devise")).toString(), accueilTransportDonnees::total({r}));
  // Sales in CDF and USD with expenses in FCFA and USD give the order CDF, USD, FCFA.
  for (const auto& p : ventes) c.devises << p.first;
  for (const auto& p : depenses)
    if (!c.devises.contains(p.first)) c.devises << p.first;
  if (c.devises.isEmpty()) c.devises = devisesParDefaut();
  // Rebuilds the lists in the order of devises, so that one index means the same currency in all
  // of them.
  for (const QString& d : c.devises) {
    const double v = montant(ventes, d), e = montant(depenses, d);
    c.ventes.append({d, v});
    c.depenses.append({d, e});
    c.solde.append({d, v - e});
  }
  return c;
}

// The parameters are taken by value because the coroutine may outlive the caller's variables while
// it waits. Online, the local database is not opened.
QCoro::Task<Chiffres> charger(bool enLigne, QString idm, QString idSuc, QDate jour) {
  if (enLigne) {
    const ChampsFormulaire f{{QStringLiteral("action"), QStringLiteral("stats_dashboard")},
                             {QStringLiteral("idm"), idm},
                             {QStringLiteral("id_suc"), idSuc},
                             {QStringLiteral("date"), jour.toString(formatsDate::kJourStocke)}};
    const QJsonObject o = co_await TransportApi::post(f);
    co_return accueilTransportDonnees::depuisReponse(o);
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return chiffresLocaux(*db, idm, idSuc, jour);
}
}  // namespace accueilTransport
