/*
 * Keeps the till ledger caisse_change, in which each movement is an entry or an exit of one
 * currency for one cashier and branch. Depending on the internet_only preference the coroutines
 * post to the server or write to the local database; the overloads taking an Executor write inside
 * the caller's transaction, and the champs methods only prepare the form. gestionActive gates
 * every write, and fondsControles decides whether exits are held to the balance. Cancelling marks
 * rows by their reference and does not delete them locally. The coroutines log their failures and
 * do not throw them.
 */
#include "secteurs/change/caisse_change_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <cmath>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"

// One address serves every request; the action field tells them apart: get_soldes, add_mouvement
// or delete_operation.
const QString CaisseChangeService::kChemin = QStringLiteral("/meruva/mob/api_caisse_change.php");

namespace caisseChangeService {
namespace {
// Only the exact text "oui" switches a setting on; an empty value or any other spelling counts as
// off.
bool preferenceOui(const char* cle) {
  return preference::texte(QString::fromLatin1(cle)) == QLatin1String("oui");
}
bool enLigne() { return preferenceOui("internet_only"); }
// An empty branch stands for the one in the device's preferences. Balance reads and writes both
// pass through here, so they agree on the branch.
QString succursale(const QString& idSuc) {
  return idSuc.isEmpty() ? preference::texte(QStringLiteral("idsuc")) : idSuc;
}

// Tails already given in the current millisecond: CHANGE_IN and CHANGE_OUT are written back to
// back and the server keeps one row per iu.
qint64 msDernier = -1;
QSet<QString> queuesDuMs;

// Draws tails until one has not been used in this millisecond. If two movements fall in the same
// one and the second draws the first one's tail, it draws again; once the clock moves on, the
// timestamp already differs and the set is emptied, so it stays small.
QString idMouvement(const QDateTime& t) {
  const qint64 ms = t.toMSecsSinceEpoch();
  if (ms != msDernier) {
    msDernier = ms;
    queuesDuMs.clear();
  }
  QString queue;
  do {
    queue = queueIu();
  } while (queuesDuMs.contains(queue));
  queuesDuMs.insert(queue);
  return QStringLiteral("CC") + t.toString(formatsDate::kHorodatageMs) + queue;
}

// Builds the row for both the local table and the server form. A single clock reading gives the id
// and heure, while date_operation is the caller's day and may be another one. Status "0" marks a
// live movement, the only kind soldeDisponible's query adds up. The kSortieLibre column says "oui"
// only for an exit made while funds are not controlled; it is empty for entries and for controlled
// exits.
Row ligne(const QString& date, const QString& devise, const QString& idSuc, const QString& libelle,
          const QString& reference, const QString& sens, double montant, const QString& type) {
  const QDateTime t = horloge::maintenant();
  return Row{
      // The clock alone could repeat within a millisecond on two devices: the tail keeps it unique.
      {QStringLiteral("iu"), idMouvement(t)},
      {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
      {QStringLiteral("id_suc"), succursale(idSuc)},
      {QStringLiteral("caissier_iu"), preference::texte(QStringLiteral("email"))},
      {QStringLiteral("caissier_nom"), preference::texte(QStringLiteral("nom"))},
      {QStringLiteral("user"), preference::texte(QStringLiteral("nom"))},
      {QStringLiteral("devise"), devise},
      {QStringLiteral("sens"), sens},
      {QStringLiteral("montant"), montant},
      {QStringLiteral("type"), type},
      {QStringLiteral("reference"), reference},
      {QStringLiteral("libelle"), libelle},
      {QStringLiteral("date_operation"), date},
      {QStringLiteral("heure"), t.toString(formatsDate::kHeureSecondes)},
      {QStringLiteral("status"), QStringLiteral("0")},
      {QString::fromLatin1(plafonds::kSortieLibre),
       sens == QLatin1String("sortie") && !CaisseChangeService::fondsControles() ? QStringLiteral("oui")
                                                                                 : QString()},
  };
}

// The name must be a registered ceiling, since the result of the lookup is dereferenced at once.
const plafonds::Plafond& plafondCaisse() {
  return *plafonds::parNom(QString::fromLatin1(plafonds::kSoldeCaisseChange));
}

// Takes the fields by value: the coroutine then owns them while it is suspended, whatever becomes
// of the caller's copy.
QCoro::Task<ReponseServeur> poster(ChampsFormulaire champs, int delaiMs) {
  co_return co_await ServeurClient::instance().postFormulaire(CaisseChangeService::kChemin, champs,
                                                              horloge::delaiMs(delaiMs));
}
}  // namespace
}  // namespace caisseChangeService

bool CaisseChangeService::gestionActive() {
  return caisseChangeService::preferenceOui("gestion_solde_caisse");
}

// Needs both settings: the condition on exits has no effect while till management is off.
bool CaisseChangeService::fondsControles() {
  return gestionActive() && caisseChangeService::preferenceOui("solde_conditionne_sortie");
}

// Works from the ceiling's own state, keyed by branch and cashier joined with a slash. Amounts
// there are whole hundredths: 50000 taken in and 62550 drawn give -125.50. The currency is trimmed
// and put in capitals to match the keys, so " usd" finds USD.
double CaisseChangeService::disponibleLocal(Executor& db, const QString& idSuc, const QString& caissier,
                                            const QString& devise) {
  const plafonds::Plafond& p = caisseChangeService::plafondCaisse();
  const plafonds::Etat e =
      plafonds::etatLocal(db, p, preference::texte(QStringLiteral("idm")),
                          caisseChangeService::succursale(idSuc) + QLatin1Char('/') + caissier);
  // A till that paid out more than it took in (funds left free) shows what it lacks.
  const QString d = devise.trimmed().toUpper();
  return double(e.plafond.value(d) - e.tire.value(d)) / 100.0;
}

// Gives what the rows would draw on the till ceiling. They are turned into JSON objects because
// that is the form plafonds::demandes reads.
QList<plafonds::Demande> CaisseChangeService::tirages(const QList<Row>& lignes) {
  QList<QJsonObject> l;
  for (const Row& r : lignes) l << QJsonObject::fromVariantMap(r);
  return plafonds::demandes(caisseChangeService::plafondCaisse(), l);
}

// Entries less exits of the signed-in cashier. A result of 0 can mean an empty till, a currency
// the server does not list, or a failed read: the caller cannot tell them apart.
QCoro::Task<double> CaisseChangeService::soldeDisponible(QString devise, QString idSuc) {
  try {
    const QString suc = caisseChangeService::succursale(idSuc);
    if (caisseChangeService::enLigne()) {
      const ChampsFormulaire champs{
          {QStringLiteral("action"), QStringLiteral("get_soldes")},
          {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("caissier_iu"), preference::texte(QStringLiteral("email"))}};
      ReponseServeur r = co_await caisseChangeService::poster(champs, 15000);
      // lireJson comes first because the status test reads the json it prepares.
      if (!r.lireJson() || r.statutHttp != 200 || !serveur::status(r.json)) co_return 0.0;
      for (const QJsonValue& v : serveur::data(r.json).toArray()) {
        const QJsonObject o = v.toObject();
        if (serveur::texte(o.value(QStringLiteral("devise"))) == devise)
          co_return lecteurNombre::valeur(o.value(QStringLiteral("solde"))).value_or(0.0);
      }
      co_return 0.0;
    }
    Executor* db = co_await DatabaseService::instance().database();
    const QVariantList args{preference::texte(QStringLiteral("idm")), suc,
                            preference::texte(QStringLiteral("email")), devise};
    // Entries of 300 and 120 with an exit of 80 give 340. Cancelled rows carry status 1 and drop
    // out, and COALESCE turns the sum over no rows into 0 instead of null.
    const Rows r = db->rawQuery(
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant ELSE 0 END), 0) - "
                       "COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant ELSE 0 END), 0) AS solde "
                       "FROM caisse_change WHERE idm = ? AND id_suc = ? AND caissier_iu = ? AND devise = ? "
                       "AND status = '0'"),
        args);
    co_return r.value(0).value(QStringLiteral("solde")).toDouble();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Solde de caisse illisible : ") + texteErreur(e);
    co_return 0.0;
  }
}

// An empty string lets the exit through; any other is the refusal to show. With funds not
// controlled it answers without reading a balance.
QCoro::Task<QString> CaisseChangeService::bloquerSiFondsInsuffisants(QString devise, QString idSuc,
                                                                     double montant) {
  if (!fondsControles()) co_return QString();
  // Stays 0 if the local read fails, so a controlled exit is then refused.
  double solde = 0;
  if (caisseChangeService::enLigne()) {
    solde = co_await soldeDisponible(devise, idSuc);
  } else {
    try {
      Executor* db = co_await DatabaseService::instance().database();
      solde = disponibleLocal(*db, idSuc, preference::texte(QStringLiteral("email")), devise);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Solde de caisse illisible : ") + texteErreur(e);
    }
  }
  // The firm's ceiling, where the device decides it, compares as the server does.
  const plafonds::Lignes& sorties = caisseChangeService::plafondCaisse().tirages;
  // Both amounts are converted by the same rule before comparing, and equality passes: an exit may
  // empty the till exactly.
  if (plafonds::unites(sorties, montant) <= plafonds::unites(sorties, solde)) co_return QString();
  co_return QStringLiteral("Fonds insuffisants : disponible ") +
      montants::formatMontantDocument(solde, devise);
}

// For a caller that already has a transaction open: the movement is written through its executor
// and so stands or falls with its other writes. Returns false when mouvement gave no row.
bool CaisseChangeService::enregistrerMouvement(Executor& executor, const QString& date, const QString& devise,
                                               const QString& idSuc, const QString& libelle,
                                               const QString& reference, const QString& sens, double montant,
                                               const QString& type) {
  const std::optional<Row> ligne = mouvement(date, devise, idSuc, libelle, reference, sens, montant, type);
  poser(executor, ligne);
  return ligne.has_value();
}

std::optional<Row> CaisseChangeService::mouvement(const QString& date, const QString& devise,
                                                  const QString& idSuc, const QString& libelle,
                                                  const QString& reference, const QString& sens,
                                                  double montant, const QString& type) {
  // Written as a negation so that NaN is refused too; a test for montant <= 0 would let it
  // through.
  if (!gestionActive() || !(montant > 0)) return std::nullopt;
  Row ligne = caisseChangeService::ligne(date, devise, idSuc, libelle, reference, sens, montant, type);
  // Set on the local row only: the form built by champsMouvement goes without etat. Cancelling
  // writes the same value again.
  ligne.insert(QStringLiteral("etat"), QStringLiteral("no"));
  return ligne;
}

void CaisseChangeService::poser(Executor& executor, const std::optional<Row>& ligne) {
  // The scope must be a named variable, alive until the insert below has run; an unnamed temporary
  // would end before it.
  const proprietaires::Portee portee(proprietaires::Proprietaire::change);
  if (ligne) executor.insert(QStringLiteral("caisse_change"), *ligne);
}

// The server counterpart of mouvement: same conditions and same row, but returned as form fields
// for the caller to send.
std::optional<ChampsFormulaire> CaisseChangeService::champsMouvement(
    const QString& date, const QString& devise, const QString& idSuc, const QString& libelle,
    const QString& reference, const QString& sens, double montant, const QString& type) {
  if (!gestionActive() || !(montant > 0)) return std::nullopt;
  const Row ligne = caisseChangeService::ligne(date, devise, idSuc, libelle, reference, sens, montant, type);
  // The server holds a controlled exit to the till's balance as the firm's other writes left it.
  const bool controle = sens == QLatin1String("sortie") && fondsControles();
  ChampsFormulaire champs{
      {QStringLiteral("action"), QStringLiteral("add_mouvement")},
      {QStringLiteral("check_funds"), controle ? QStringLiteral("1") : QStringLiteral("0")}};
  for (auto it = ligne.cbegin(); it != ligne.cend(); ++it) champs.append({it.key(), it.value().toString()});
  return champs;
}

// The standalone variant, for a movement that belongs to no open transaction. The caller learns
// nothing of the outcome: the server's reply is not examined, and an exception ends in the log.
QCoro::Task<> CaisseChangeService::enregistrerMouvement(QString date, QString devise, QString idSuc,
                                                        QString libelle, QString reference, QString sens,
                                                        double montant, QString type) {
  if (!gestionActive() || !(montant > 0)) co_return;
  try {
    if (caisseChangeService::enLigne()) {
      if (const auto champs = champsMouvement(date, devise, idSuc, libelle, reference, sens, montant, type))
        co_await caisseChangeService::poster(*champs, 20000);
      co_return;
    }
    // Awaited before the transaction, whose body is an ordinary lambda and cannot wait for the
    // database itself.
    co_await DatabaseService::instance().database();
    DatabaseService::instance().transaction([&](Executor& ex) {
      // The Executor as first argument selects the synchronous overload, not this coroutine again.
      enregistrerMouvement(ex, date, devise, idSuc, libelle, reference, sens, montant, type);
    });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Mouvement de caisse ignoré : ") + texteErreur(e);
  }
}

// Sets status 1 on every row under the reference, so both sides of an operation booked with the
// same one leave the balance together. The rows remain in the table. True means the update was
// issued, even if no row matched.
bool CaisseChangeService::annulerMouvement(Executor& executor, const QString& reference) {
  const QString ref = reference.trimmed();
  // An empty reference must stop here: it would match every movement booked without one.
  if (ref.isEmpty() || !gestionActive()) return false;
  const proprietaires::Portee portee(proprietaires::Proprietaire::change);
  executor.update(
      QStringLiteral("caisse_change"),
      {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("idm = ? AND reference = ?"), {preference::texte(QStringLiteral("idm")), ref});
  return true;
}

// Prepares the cancellation for a caller that sends it itself, under the same two conditions as
// the local one.
std::optional<ChampsFormulaire> CaisseChangeService::champsAnnulation(const QString& reference) {
  const QString ref = reference.trimmed();
  if (ref.isEmpty() || !gestionActive()) return std::nullopt;
  ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("delete_operation")},
                          {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
                          {QStringLiteral("reference"), ref}};
  operationUnique::versChemin(champs, kChemin);
  return champs;
}

QCoro::Task<> CaisseChangeService::annulerMouvement(QString reference) {
  // Trimmed as in the other two cancelling methods, so a reference with stray spaces finds the
  // same rows on either route.
  reference = reference.trimmed();
  if (reference.isEmpty() || !gestionActive()) co_return;
  try {
    if (caisseChangeService::enLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("delete_operation")},
                                    {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
                                    {QStringLiteral("reference"), reference}};
      co_await caisseChangeService::poster(champs, 20000);
      co_return;
    }
    co_await DatabaseService::instance().database();
    // The Executor overload does the work; its result is dropped, as this route reports nothing
    // back.
    DatabaseService::instance().transaction([&](Executor& ex) { annulerMouvement(ex, reference); });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Annulation de caisse ignorée : ") + texteErreur(e);
  }
}
