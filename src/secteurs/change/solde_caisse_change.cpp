/*
 * Runs the ledger of the exchange tills and of the firm's bank, kept as rows of caisse_change that
 * name a holder, a branch, a currency and a direction. The balances computed here are sums,
 * entries minus exits over rows with status '0', so a movement is cancelled by changing its
 * status. Money passing between two holders is written as two rows under one reference. Most
 * operations fork on ctx.enLigne: online they post a form and check the JSON answer, otherwise
 * they use the local database, with linked writes in one transaction. importer and exporter join
 * the two sides by exchanging rows, matched on arrival by iu.
 */
#include "secteurs/change/solde_caisse_change.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/evenement_refuse.h"
#include "core/filtre_periode.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "secteurs/change/caisse_change_service.h"
#include "tresorerie/tresorerie_service.h"

// Fills both id_suc and caissier_iu on the bank's rows, which makes the bank one more holder in
// the same ledger. Code that wants tills only has to exclude it, as chargerSoldes does. The value
// is stored in rows and sent in forms, so changing it would cut existing bank rows off from these
// queries.
const QString SoldeCaisseChange::kBanque = QStringLiteral("__BANQUE__");

namespace soldeCaisseChange {
namespace {
// Used by the inserts only; the SELECT and UPDATE texts spell the table name out, so a rename has
// to touch both.
const QString kTable = QStringLiteral("caisse_change");
// Set through setPanneInitial and kept until set back. It makes enregistrerInitial fail between
// the treasury exit and the till row, online and locally, so that the undoing of the exit can be
// exercised.
bool panneInitial = false;

// Hands back the answer unread, whatever its HTTP status. The caller has to pass it to
// verifierFormulaire, objetSucces or decode, or a refusal would go unnoticed.
QCoro::Task<ReponseServeur> poster(ChampsFormulaire champs, int delaiMs) {
  co_return co_await ServeurClient::instance().postFormulaire(CaisseChangeService::kChemin, champs,
                                                              horloge::delaiMs(delaiMs));
}

// The answer of a form: "insufficient" carries what the holder has.
void verifierFormulaire(const ReponseServeur& r) {
  // decode has already thrown on a transport, HTTP or parsing failure. An answer that is an array
  // becomes an empty object here, matches neither accepted status and ends in the last throw.
  const QJsonObject o = SoldeCaisseChange::decode(r).toObject();
  const QString statut = serveur::texte(o.value(QStringLiteral("status")));
  // Kept apart from the other refusals because the exception carries a number the caller can show
  // or use. A `solde` that does not read gives 0 available.
  if (statut == QLatin1String("insufficient"))
    throw FondsInsuffisantsCaisse(SoldeCaisseChange::toDouble(o.value(QStringLiteral("solde")).toVariant()));
  if (statut == QLatin1String("success")) return;
  const QString m = serveur::message(o);
  throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
}

// A value that is missing or not an array gives no rows, and elements that are not objects are
// skipped. An absent `data` field therefore looks like an empty result, not like an error.
Rows lignes(const QJsonValue& v) {
  Rows lignes;
  for (const QJsonValue& e : v.toArray())
    if (e.isObject()) lignes << e.toObject().toVariantMap();
  return lignes;
}

// An object of amounts: non-objects give nothing, 0 amounts are left out.
QMap<QString, double> montantsJson(const QJsonValue& v) {
  QMap<QString, double> m;
  const QJsonObject o = v.toObject();
  for (auto it = o.begin(); it != o.end(); ++it) {
    // The zero test is exact, unlike the one in chargerSoldes, which compares in cents. An amount
    // that does not read becomes 0 and is left out like a true zero.
    const double x = SoldeCaisseChange::toDouble(it.value().toVariant());
    if (x != 0.0) m.insert(it.key(), x);
  }
  return m;
}

// Balance expression shared by the local queries. With entries of 100 and 50 and an exit of 30 it
// gives 150 - 30 = 120. A CASE without ELSE yields NULL, which SUM skips; a holder with no exit
// has a NULL second sum, and without its COALESCE the whole difference would be NULL.
QString soldeSql() {
  return QStringLiteral(
      "COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant END), 0) - "
      "COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant END), 0)");
}

// Stored as text beside date_operation, and the queries sort on it, so the format must keep time
// order when compared as text.
QString heure() { return horloge::maintenant().toString(formatsDate::kHeureSecondes); }

// Puts `action` first, then the pairs in the order given. Callers may append further fields, as
// the history requests do with their date bounds. Keys go through fromLatin1, so they must stay
// plain literals.
ChampsFormulaire champs(const char* action, std::initializer_list<QPair<const char*, QString>> valeurs) {
  ChampsFormulaire c{{QStringLiteral("action"), QString::fromLatin1(action)}};
  for (const auto& [cle, v] : valeurs) c.append({QString::fromLatin1(cle), v});
  return c;
}

// A row for money that enters with no giver in this ledger, such as the capital or an opening
// balance: `sens` is fixed to "entree" and there is no reference or contrepartie_iu. That is why
// supprimerOperation falls back on iu for such rows. `etat` starts at "no", where rows received
// from the server get "ok".
Row ligneSimple(const ContexteSoldeCaisse& ctx, const QString& iu, const QString& idSuc,
                const QString& caissier, const QString& nom, const QString& devise, double montant,
                const QString& type, const QString& libelle, const QString& date, const QString& heure) {
  return Row{{QStringLiteral("iu"), iu},
             {QStringLiteral("idm"), ctx.idm},
             {QStringLiteral("id_suc"), idSuc},
             {QStringLiteral("caissier_iu"), caissier},
             {QStringLiteral("caissier_nom"), nom},
             {QStringLiteral("devise"), devise},
             {QStringLiteral("sens"), QStringLiteral("entree")},
             {QStringLiteral("montant"), montant},
             {QStringLiteral("type"), type},
             {QStringLiteral("libelle"), libelle},
             {QStringLiteral("date_operation"), date},
             {QStringLiteral("heure"), heure},
             {QStringLiteral("user"), ctx.nom},
             {QStringLiteral("status"), QStringLiteral("0")},
             {QStringLiteral("etat"), QStringLiteral("no")}};
}

// The holder must cover the amount, to the cent.
void controlerFonds(Executor& ex, const ContexteSoldeCaisse& ctx, const QString& idSuc, const QString& devise,
                    double montant) {
  // With the funds rule off nothing is read and any amount passes; remettre then marks the exit
  // with sortieLibre.
  if (!ctx.reglesFonds) return;
  const double solde = CaisseChangeService::disponibleLocal(ex, idSuc, ctx.email, devise);
  // The result of parNom is dereferenced at once, so plafonds must keep an entry under
  // kSoldeCaisseChange. Its `tirages` supply the unit in which both amounts are compared.
  const plafonds::Lignes& sorties =
      plafonds::parNom(QString::fromLatin1(plafonds::kSoldeCaisseChange))->tirages;
  // Both sides are converted to the same units before comparing, because a balance summed from
  // doubles can differ from the typed amount in its last digits. Equality passes: with 100.00 in
  // the till, 100.00 may leave and 100.01 is refused.
  if (plafonds::unites(sorties, montant) > plafonds::unites(sorties, solde))
    throw FondsInsuffisantsCaisse(solde);
}

// Last id handed out by nouvelIu, remembered for the running process only. The loop there compares
// a new id with this one alone.
QString dernierIu;

// Without a treasury exit the list is empty, so there is nothing to draw and the till row is
// written by itself.
QList<plafonds::Demande> tiragesDe(const std::optional<Row>& sortie) {
  return sortie ? TresorerieService::tirages(*sortie) : QList<plafonds::Demande>();
}

// The till's opening row and the account's exit that funds it, both or neither.
std::function<bool()> ecritureInitial(const std::optional<Row>& sortie, const Row& ligne) {
  // Both rows are captured by copy. The returned function runs later, inside tirerPuisEcrire, when
  // the references received by ecritureInitial may no longer point to anything.
  return [sortie, ligne] {
    DatabaseService::instance().transaction([&](Executor& ex) {
      const proprietaires::Portee portee(proprietaires::Proprietaire::change);
      if (sortie) TresorerieService::_poserLigne(ex, *sortie);
      // Thrown after the treasury exit and before the till row, the point where a missing rollback
      // would show: the account would have paid and the till would have received nothing.
      if (panneInitial) throw ErreurMeruva(QStringLiteral("Panne simulée"));
      ex.insert(kTable, ligne, Conflit::Replace);
    });
    // Reached only when the transaction went through, since a failure leaves as an exception. The
    // function therefore never answers false.
    return true;
  };
}

// Fills what both sides of a movement have in common, with the same branch on each, as a hand-over
// needs. The holders, types and labels are left to the caller; enregistrerMouvementBanque also
// replaces both branches, one of them being the bank.
PaireCaisse paire(const QString& date, const QString& devise, const QString& heure, const QString& reference,
                  double montant, const QString& idSuc) {
  PaireCaisse p;
  p.date = date;
  p.devise = devise;
  p.heure = heure;
  p.reference = reference;
  p.montant = montant;
  p.idSucSortie = p.idSucEntree = idSuc;
  return p;
}

// Brings users from two sources to one shape: the local login table names the branch `idsuc`, the
// server `id_suc`. The fallbacks test whether the column is there, not whether it is filled, so a
// role present but empty stays empty and only a missing one becomes "User".
Row utilisateur(const Row& r, const char* colonneSuc) {
  QString role = enTexte::champ(r, "role");
  if (!r.contains(QStringLiteral("role"))) role = QStringLiteral("User");
  QString suc = enTexte::champ(r, colonneSuc);
  if (!r.contains(QString::fromLatin1(colonneSuc))) suc = enTexte::champ(r, "id_suc");
  return Row{{QStringLiteral("email"), enTexte::champ(r, "email")},
             {QStringLiteral("nom"), enTexte::champ(r, "nom")},
             {QStringLiteral("role"), role},
             {QStringLiteral("id_suc"), suc}};
}

// A later row of the same currency replaces the earlier one.
void poserOuverture(DonneesRapportCaisse& d, const QString& devise, double solde) {
  // ordreOuverture keeps the order in which currencies first came, which the map alone would lose.
  // The test has to precede the insert, or no currency would be listed. Receiving USD 10, CDF 5,
  // then USD 12 gives the order USD, CDF, with USD at 12.
  if (!d.ouverture.contains(devise)) d.ordreOuverture << devise;
  d.ouverture.insert(devise, solde);
}

// Reads a counter of the server's answer, rounded to the nearest whole number. A counter that is
// missing or does not read counts as 0, so the export totals go on without failing.
int entier(const QJsonValue& v) {
  return static_cast<int>(std::lround(SoldeCaisseChange::toDouble(v.toVariant())));
}
}  // namespace
}  // namespace soldeCaisseChange

// Takes a snapshot of the session. The operations receive it by value, so a preference changed
// while a request is pending does not alter the one under way, and its mode, user and funds rule
// stay consistent from start to end.
ContexteSoldeCaisse ContexteSoldeCaisse::lire() {
  ContexteSoldeCaisse c;
  c.enLigne = preference::estOui(QStringLiteral("internet_only"));
  c.reglesFonds = preference::estOui(QStringLiteral("solde_conditionne_sortie"));
  c.idm = preference::texte(QStringLiteral("idm"));
  c.idSuc = preference::texte(QStringLiteral("idsuc"));
  c.role = preference::texte(QStringLiteral("role"));
  c.email = preference::texte(QStringLiteral("email"));
  const EnteteEntreprise f = EnteteEntreprise::lire();
  c.nom = f.nom;
  c.nomSuccursale = f.succursale;
  c.entreprise = f.entreprise;
  c.adresse = f.adresse;
  c.telephone = f.telephone;
  return c;
}

// The amount goes into the text and is also kept as a number, so a caller does not have to read it
// back out of the message.
FondsInsuffisantsCaisse::FondsInsuffisantsCaisse(double disponible)
    : ErreurMeruva(QStringLiteral("Fonds insuffisants (disponible : ") +
                   montants::formatMontantDocument(disponible) + QLatin1Char(')')),
      _disponible(disponible) {}

void SoldeCaisseChange::setPanneInitial(bool oui) { soldeCaisseChange::panneInitial = oui; }

// The lookup is in capitals, so "depot" and "DEPOT" both give "Dépôt". A type not in the table
// comes back exactly as it was received, which keeps unknown rows readable. A new movement type
// needs its label here.
QString SoldeCaisseChange::typeFr(const QString& type) {
  static const QHash<QString, QString> kLibelles{
      {QStringLiteral("INITIAL"), QStringLiteral("Solde initial")},
      {QStringLiteral("DEPOT"), QStringLiteral("Dépôt")},
      {QStringLiteral("RETRAIT"), QStringLiteral("Retrait")},
      {QStringLiteral("FRAIS"), QStringLiteral("Frais de retrait")},
      {QStringLiteral("CHANGE_IN"), QStringLiteral("Change (entrée)")},
      {QStringLiteral("CHANGE_OUT"), QStringLiteral("Change (sortie)")},
      {QStringLiteral("DEPENSE"), QStringLiteral("Dépense")},
      {QStringLiteral("DISPATCH_OUT"), QStringLiteral("Dotation (sortie)")},
      {QStringLiteral("DISPATCH_IN"), QStringLiteral("Dotation (entrée)")},
      {QStringLiteral("RESTITUTION_OUT"), QStringLiteral("Restitution (sortie)")},
      {QStringLiteral("RESTITUTION_IN"), QStringLiteral("Restitution (entrée)")},
      {QStringLiteral("CAPITAL"), QStringLiteral("Capital déposé en banque")},
      {QStringLiteral("RETRAIT_BANQUE_OUT"), QStringLiteral("Retrait de banque (sortie banque)")},
      {QStringLiteral("RETRAIT_BANQUE_IN"), QStringLiteral("Retrait de banque (entrée agence)")},
      {QStringLiteral("DEPOT_BANQUE_OUT"), QStringLiteral("Dépôt en banque (sortie agence)")},
      {QStringLiteral("DEPOT_BANQUE_IN"), QStringLiteral("Dépôt en banque (entrée banque)")}};
  return kLibelles.value(type.toUpper(), type);
}

// For stored or received values, where an unreadable amount counts as 0. The caller cannot tell
// that from a real zero, so amounts typed by the user go through lireMontant, which gives a
// reason.
double SoldeCaisseChange::toDouble(const QVariant& valeur) {
  return lecteurNombre::valeur(valeur).value_or(0.0);
}

// Inside the class this method hides the namespace of the same name, hence the leading `::` on the
// formatting call. No amounts at all gives a dash, so a cell or line is not left blank.
QString SoldeCaisseChange::montants(const QMap<QString, double>& m) {
  if (m.isEmpty()) return QStringLiteral("—");
  QStringList parts;
  // QMap keeps its keys in plain character-code order.
  for (auto it = m.cbegin(); it != m.cend(); ++it)
    parts << ::montants::formatMontantDocument(it.value(), it.key());
  return parts.join(QStringLiteral("   "));
}

// Turns a raw answer into JSON or throws, testing in turn the transport, the HTTP status, the
// first character and the full parse. It does not look at the `status` field: that belongs to
// objetSucces and verifierFormulaire.
QJsonValue SoldeCaisseChange::decode(const ReponseServeur& r) {
  // The ledger rows carry the firm id, these endpoints' only credential: the body stays out of the log.
  qInfo().noquote() << QStringLiteral("[CAISSE] HTTP ") + QString::number(r.statutHttp);
  // Writes the text to the log and builds the exception without throwing it; the `throw` stays at
  // each call so that the flow remains visible there.
  const auto echec = [](const QString& texte) {
    qInfo().noquote() << QStringLiteral("[CAISSE] ") + texte;
    return ErreurMeruva(texte);
  };
  // Status 0 means no HTTP answer came, and texteEchec holds the reason. Tested after the next
  // condition, it would be reported as a server unavailable with HTTP 0.
  if (r.statutHttp == 0) throw echec(r.texteEchec());
  if (r.statutHttp != 200)
    throw echec(QStringLiteral("Serveur indisponible (HTTP %1). Vérifiez que api_caisse_change.php est bien "
                               "déployé.")
                    .arg(r.statutHttp));
  QString corps = QString::fromUtf8(r.corps);
  // Blank characters ahead of the JSON are skipped, since they would otherwise make the
  // first-character test refuse a valid answer.
  qsizetype debut = 0;
  while (debut < corps.size() && corps.at(debut).isSpace()) ++debut;
  corps = corps.mid(debut);
  // Built before the two tests because both use it. The excerpt stops at 200 characters, so a
  // whole error page does not end up in a message.
  const QString nonJson =
      QStringLiteral(
          "Réponse non-JSON du serveur (api_caisse_change.php absent ou en erreur). Début "
          "de la réponse : ") +
      corps.left(200);
  // An HTML page or a printed warning stops here. A JSON body cut halfway starts correctly and is
  // caught by the parser just after, with the same message.
  if (!corps.startsWith(QLatin1Char('{')) && !corps.startsWith(QLatin1Char('['))) throw echec(nonJson);
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(corps.toUtf8(), &erreur);
  if (erreur.error != QJsonParseError::NoError) throw echec(nonJson);
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// For answers whose content is read next, or whose refusal has no special case. Writes that may be
// refused for lack of funds go through verifierFormulaire instead, which gives that refusal its
// own exception type.
QJsonObject SoldeCaisseChange::objetSucces(const ReponseServeur& r) {
  const QJsonObject o = decode(r).toObject();
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
  }
  return o;
}

// ---- balances and levels ----

QCoro::Task<Rows> SoldeCaisseChange::chargerSoldes(ContexteSoldeCaisse ctx) {
  // An admin gets every holder of the firm, anyone else only their own lines. Online this is asked
  // for by leaving id_suc and caissier_iu empty; locally by leaving out the holder filter. The
  // rows are grouped by branch, so a holder with money in two branches has a line for each.
  Rows brutes;
  if (ctx.enLigne) {
    const ChampsFormulaire champs =
        soldeCaisseChange::champs("get_soldes", {{"idm", ctx.idm},
                                                 {"id_suc", ctx.admin() ? QString() : ctx.idSuc},
                                                 {"caissier_iu", ctx.admin() ? QString() : ctx.email}});
    brutes = soldeCaisseChange::lignes(
        serveur::data(objetSucces(co_await soldeCaisseChange::poster(champs, 20000))));
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    // The values must follow the order of the question marks in the query below. The optional
    // holder filter comes last in the WHERE clause, so its value is added last.
    QVariantList args{ctx.idm, kBanque};
    QString filtre;
    if (!ctx.admin()) {
      filtre = QStringLiteral(" AND caissier_iu = ?");
      args << ctx.email;
    }
    // The COALESCE matters: comparing a NULL caissier_iu with `<>` gives NULL, and such a row
    // would silently disappear from the balances instead of just not being the bank.
    brutes = db->rawQuery(
        QStringLiteral("SELECT id_suc, caissier_iu, caissier_nom, devise, ") + soldeCaisseChange::soldeSql() +
            QStringLiteral(" AS solde FROM caisse_change WHERE status = '0' AND idm = ? AND "
                           "COALESCE(caissier_iu, '') <> ?") +
            filtre +
            QStringLiteral(" GROUP BY id_suc, caissier_iu, caissier_nom, devise "
                           "ORDER BY id_suc, caissier_nom, devise"),
        args);
  }
  Rows soldes;
  for (Row r : brutes) {
    const double s = toDouble(r.value(QStringLiteral("solde")));
    // Tested in cents because sums of doubles rarely fall on exact zero: 0.1 + 0.2 - 0.3 leaves
    // about 0.00000000000000006. Without this, emptied tills would stay listed at 0.00. A negative
    // balance is kept.
    if (::montants::centimes(s) == 0) continue;
    // The balance is put back as a double, so readers of the list get one type whether it came
    // from the server or from SQL.
    r.insert(QStringLiteral("solde"), s);
    soldes << r;
  }
  co_return soldes;
}

QCoro::Task<NiveauxCaisse> SoldeCaisseChange::chargerNiveaux(ContexteSoldeCaisse ctx,
                                                             QStringList succursales) {
  NiveauxCaisse n;
  // The bank and branch levels are for the admin. Anyone else gets the empty structure before a
  // request or query is made.
  if (!ctx.admin()) co_return n;
  if (ctx.enLigne) {
    const ChampsFormulaire champs0 = soldeCaisseChange::champs("get_niveaux", {{"idm", ctx.idm}});
    const QJsonObject o = objetSucces(co_await soldeCaisseChange::poster(champs0, 20000));
    n.banque = soldeCaisseChange::montantsJson(o.value(QStringLiteral("banque")));
    const QJsonObject agences = o.value(QStringLiteral("agences")).toObject();
    for (auto it = agences.begin(); it != agences.end(); ++it) {
      if (!it.value().isObject()) continue;
      const QJsonObject a = it.value().toObject();
      const QMap<QString, double> total = soldeCaisseChange::montantsJson(a.value(QStringLiteral("total")));
      // A branch whose total is empty is left out of `agences`, yet its holders are still recorded
      // below under the same id. Code reading `detenteurs` must not expect each of its keys to be
      // in `agences`.
      if (!total.isEmpty()) n.agences.append({it.key(), total});
      QList<DetenteurAgence> detenteurs;
      const QJsonObject d = a.value(QStringLiteral("detenteurs")).toObject();
      for (auto jt = d.begin(); jt != d.end(); ++jt) {
        const QJsonObject h = jt.value().toObject();
        detenteurs << DetenteurAgence{jt.key(), serveur::texte(h.value(QStringLiteral("nom"))),
                                      soldeCaisseChange::montantsJson(h.value(QStringLiteral("soldes")))};
      }
      // QJsonObject gives its entries in key order, here the holders' ids, so they are sorted
      // again by the label shown, ignoring case.
      std::sort(detenteurs.begin(), detenteurs.end(), [](const DetenteurAgence& x, const DetenteurAgence& y) {
        return x.libelle().toLower() < y.libelle().toLower();
      });
      n.detenteurs.insert(it.key(), detenteurs);
    }
    // Online the flag is deduced from the answer: it is true as soon as the bank has an amount in
    // some currency. Locally it is asked from capitalEnregistre.
    n.capital = !n.banque.isEmpty();
    co_return n;
  }
  Executor* db = co_await DatabaseService::instance().database();
  n.banque = co_await NiveauxTresorerieChange::enBanque(db, ctx.idm);
  try {
    n.capital = co_await NiveauxTresorerieChange::capitalEnregistre(db, ctx.idm);
  } catch (const std::exception& e) {
    // Unknown: offering to record a capital that may exist would invite a second one.
    qWarning().noquote() << QStringLiteral("SoldeCaisseChange.niveaux : ") + texteErreur(e);
    n.capital = true;
  }
  // The device's own branch comes first, then the ones given, with blanks and repeats dropped.
  // With own branch A and a list of A, blank, B, the levels are read for A then B; without the set
  // A would appear twice. The local path does not fill `detenteurs`.
  QStringList ids{ctx.idSuc};
  ids << succursales;
  QSet<QString> vus;
  for (const QString& id : std::as_const(ids)) {
    if (id.isEmpty() || vus.contains(id)) continue;
    vus.insert(id);
    const QMap<QString, double> m = co_await NiveauxTresorerieChange::dansAgence(db, id, ctx.idm);
    if (!m.isEmpty()) n.agences.append({id, m});
  }
  co_return n;
}

QCoro::Task<Rows> SoldeCaisseChange::mouvementsDetenteur(ContexteSoldeCaisse ctx, BornesPeriode bornes,
                                                         QString iu, QString idSuc, QString recherche) {
  if (ctx.enLigne) {
    // The same action as in chargerHistorique, with `tous` added. The local counterpart is a query
    // with no condition on the movement type, where chargerHistorique keeps three types.
    ChampsFormulaire champs = soldeCaisseChange::champs("get_history", {{"tous", QStringLiteral("1")},
                                                                        {"idm", ctx.idm},
                                                                        {"id_suc", idSuc},
                                                                        {"caissier_iu", iu},
                                                                        {"search", recherche}});
    if (!bornes.vides()) {
      champs.append({QStringLiteral("date_debut"), bornes.borneDebut});
      champs.append({QStringLiteral("date_fin"), bornes.borneFin});
    }
    co_return soldeCaisseChange::lignes(
        serveur::data(objetSucces(co_await soldeCaisseChange::poster(champs, 25000))));
  }
  Executor* db = co_await DatabaseService::instance().database();
  QString sql =
      QStringLiteral("SELECT * FROM caisse_change WHERE status = '0' AND idm = ? AND caissier_iu = ?");
  QVariantList args{ctx.idm, iu};
  // The bank holds the firm's money whatever the branch.
  if (!idSuc.isEmpty() && iu != kBanque) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  // clause() gives the SQL condition together with its values. Both are appended at the same
  // point, so the question marks and the arguments stay aligned with the search terms that follow.
  if (!bornes.vides()) {
    const QPair<QString, QVariantList> periode = bornes.clause();
    sql += QStringLiteral(" AND ") + periode.first;
    args << periode.second;
  }
  const QString t = recherche.trimmed();
  if (!t.isEmpty()) {
    // The parentheses hold the OR terms together. Without them AND would bind tighter, and a match
    // on a later column would bring in rows of other firms, other holders or cancelled movements.
    sql += QStringLiteral(" AND (libelle LIKE ? OR caissier_nom LIKE ? OR devise LIKE ? OR type LIKE ?)");
    const QString motif = QLatin1Char('%') + t + QLatin1Char('%');
    args << motif << motif << motif << motif;
  }
  // The id settles the order of movements saved within the same second, latest first.
  sql += QStringLiteral(" ORDER BY date_operation DESC, heure DESC, id DESC");
  co_return db->rawQuery(sql, args);
}

// ---- movements ----

QString SoldeCaisseChange::nouvelIu() {
  QString iu;
  // Two saves in one millisecond still get two ids: the tail differs.
  do {
    iu = QStringLiteral("CC") + horloge::maintenant().toString(formatsDate::kHorodatageMs) + queueIu();
  } while (iu == soldeCaisseChange::dernierIu);
  soldeCaisseChange::dernierIu = iu;
  return iu;
}

lecteurNombre::MontantSaisi SoldeCaisseChange::lireMontant(const QString& texte) {
  // nonNul refuses an amount of 0. The result carries either the value or the reason for the
  // refusal, worded with the field name "Montant".
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  return lecteurNombre::montant(texte, QStringLiteral("Montant"), regles);
}

QList<Row> SoldeCaisseChange::lignesPaire(const ContexteSoldeCaisse& ctx, const PaireCaisse& p) {
  // Builds one side of the movement. Both share the reference, date, time and amount, have
  // opposite directions and name each other in contrepartie_iu. A reference CC1 gives the rows
  // CC1O for the exit and CC1I for the entry: the ids stay distinct, while cancelling by reference
  // reaches both. The plafonds::kSortieLibre key is on both rows but says "oui" on the exit alone.
  const auto ligne = [&](bool sortie) {
    return Row{{QStringLiteral("iu"), p.reference + (sortie ? QLatin1Char('O') : QLatin1Char('I'))},
               {QStringLiteral("idm"), ctx.idm},
               {QStringLiteral("id_suc"), sortie ? p.idSucSortie : p.idSucEntree},
               {QStringLiteral("caissier_iu"), sortie ? p.iuSortant : p.iuEntrant},
               {QStringLiteral("caissier_nom"), sortie ? p.nomSortant : p.nomEntrant},
               {QStringLiteral("devise"), p.devise},
               {QStringLiteral("sens"), sortie ? QStringLiteral("sortie") : QStringLiteral("entree")},
               {QStringLiteral("montant"), p.montant},
               {QStringLiteral("type"), sortie ? p.typeSortie : p.typeEntree},
               {QStringLiteral("reference"), p.reference},
               {QStringLiteral("contrepartie_iu"), sortie ? p.iuEntrant : p.iuSortant},
               {QStringLiteral("libelle"), sortie ? p.libelleSortie : p.libelleEntree},
               {QStringLiteral("date_operation"), p.date},
               {QStringLiteral("heure"), p.heure},
               {QStringLiteral("user"), ctx.nom},
               {QStringLiteral("status"), QStringLiteral("0")},
               {QStringLiteral("etat"), QStringLiteral("no")},
               {QString::fromLatin1(plafonds::kSortieLibre),
                sortie && p.sortieLibre ? QStringLiteral("oui") : QString()}};
  };
  return {ligne(true), ligne(false)};
}

void SoldeCaisseChange::insererPaire(Executor& ex, const ContexteSoldeCaisse& ctx, const PaireCaisse& p) {
  // Two inserts with nothing around them here: the caller must already be in a transaction, as
  // enregistrerMouvementBanque and remettre are, or a failure on the second would leave money gone
  // from one holder and received by nobody.
  const proprietaires::Portee portee(proprietaires::Proprietaire::change);
  for (const Row& l : lignesPaire(ctx, p)) ex.insert(soldeCaisseChange::kTable, l, Conflit::Replace);
}

double SoldeCaisseChange::soldeHorsLigne(Executor& ex, const ContexteSoldeCaisse& ctx, const QString& idSuc,
                                         const QString& iu, const QString& devise) {
  // A sum without GROUP BY gives one row even when nothing matches, and its COALESCE makes it 0. A
  // holder who never had this currency therefore reads as 0.
  const Rows r =
      ex.rawQuery(QStringLiteral("SELECT ") + soldeCaisseChange::soldeSql() +
                      QStringLiteral(" AS solde FROM caisse_change WHERE status = '0' AND idm = ? AND "
                                     "id_suc = ? AND caissier_iu = ? AND devise = ?"),
                  {ctx.idm, idSuc, iu, devise});
  return r.isEmpty() ? 0.0 : toDouble(r.first().value(QStringLiteral("solde")));
}

QCoro::Task<QString> SoldeCaisseChange::enregistrerCapital(ContexteSoldeCaisse ctx, QString date,
                                                           QString devise, double montant) {
  // The capital is a single entry with the bank as both branch and holder. It has no exit in front
  // of it, because no holder of this ledger gave the money.
  const QString iu = nouvelIu();
  const QString heure = soldeCaisseChange::heure();
  const QString libelle = QStringLiteral("Capital de départ déposé en banque");
  if (ctx.enLigne) {
    const ChampsFormulaire champs1 =
        soldeCaisseChange::champs("ligne_libre", {{"iu", iu},
                                                  {"idm", ctx.idm},
                                                  {"id_suc", kBanque},
                                                  {"caissier_iu", kBanque},
                                                  {"caissier_nom", QStringLiteral("Banque")},
                                                  {"devise", devise},
                                                  {"sens", QStringLiteral("entree")},
                                                  {"montant", enTexte::decimal(montant)},
                                                  {"type", QStringLiteral("CAPITAL")},
                                                  {"libelle", libelle},
                                                  {"date_operation", date},
                                                  {"heure", heure},
                                                  {"user", ctx.nom},
                                                  {"status", QStringLiteral("0")}});
    soldeCaisseChange::verifierFormulaire(co_await soldeCaisseChange::poster(champs1, 20000));
    co_return iu;
  }
  // The result is not used: database() is awaited so that the database is ready before the direct
  // insert that follows.
  co_await DatabaseService::instance().database();
  // Created after the last co_await, so it covers the insert and is not held while the coroutine
  // is suspended.
  const proprietaires::Portee portee(proprietaires::Proprietaire::change);
  DatabaseService::instance().insert(
      soldeCaisseChange::kTable,
      soldeCaisseChange::ligneSimple(ctx, iu, kBanque, kBanque, QStringLiteral("Banque"), devise, montant,
                                     QStringLiteral("CAPITAL"), libelle, date, heure),
      Conflit::Replace);
  co_return iu;
}

QCoro::Task<QString> SoldeCaisseChange::enregistrerMouvementBanque(ContexteSoldeCaisse ctx, QString date,
                                                                   QString devise, QString idSuc,
                                                                   bool retrait, double montant) {
  // One id is made before the fork and serves both modes: online it is sent as iu, locally it
  // becomes the reference of the two rows. A withdrawal of 500 takes 500 from the bank and adds
  // 500 to the signed-in user's till in idSuc; a deposit does the reverse.
  const QString iu = nouvelIu();
  const QString heure = soldeCaisseChange::heure();
  const QString libelle = retrait ? QStringLiteral("Retrait de banque") : QStringLiteral("Dépôt en banque");
  if (ctx.enLigne) {
    // sens_banque is seen from the bank, not from the till: a withdrawal is "sortie" although the
    // till receives the money.
    const ChampsFormulaire champs = soldeCaisseChange::champs(
        "mouvement_banque", {{"iu", iu},
                             {"idm", ctx.idm},
                             {"id_suc", idSuc},
                             {"sens_banque", retrait ? QStringLiteral("sortie") : QStringLiteral("entree")},
                             {"devise", devise},
                             {"montant", enTexte::decimal(montant)},
                             {"agent_iu", ctx.email},
                             {"agent_nom", ctx.nom},
                             {"date_operation", date},
                             {"heure", heure},
                             {"user", ctx.nom},
                             {"libelle", libelle}});
    soldeCaisseChange::verifierFormulaire(co_await soldeCaisseChange::poster(champs, 20000));
    co_return iu;
  }
  // The branch is left empty here because the two sides never share one: the bank has its own
  // marker as branch, and each case below sets both.
  PaireCaisse p = soldeCaisseChange::paire(date, devise, heure, iu, montant, QString());
  const QString banque = QStringLiteral("Banque");
  if (retrait) {
    p.idSucSortie = kBanque, p.iuSortant = kBanque, p.nomSortant = banque;
    p.typeSortie = QStringLiteral("RETRAIT_BANQUE_OUT");
    p.idSucEntree = idSuc, p.iuEntrant = ctx.email, p.nomEntrant = ctx.nom;
    p.typeEntree = QStringLiteral("RETRAIT_BANQUE_IN");
  } else {
    p.idSucSortie = idSuc, p.iuSortant = ctx.email, p.nomSortant = ctx.nom;
    p.typeSortie = QStringLiteral("DEPOT_BANQUE_OUT");
    p.idSucEntree = kBanque, p.iuEntrant = kBanque, p.nomEntrant = banque;
    p.typeEntree = QStringLiteral("DEPOT_BANQUE_IN");
  }
  p.libelleSortie = p.libelleEntree = libelle;
  co_await DatabaseService::instance().database();
  DatabaseService::instance().transaction([&](Executor& ex) { insererPaire(ex, ctx, p); });
  co_return iu;
}

QCoro::Task<QString> SoldeCaisseChange::enregistrerInitial(ContexteSoldeCaisse ctx, QString compteIu,
                                                           QString compteNom, QString date, QString devise,
                                                           QString idSuc, double montant) {
  const QString iu = nouvelIu();
  const QString heure = soldeCaisseChange::heure();
  // A name without an account is dropped, so neither the label nor the compte_nom column can
  // announce a source that no treasury account backs.
  if (compteIu.isEmpty()) compteNom.clear();
  const QString libelle = !compteIu.isEmpty() && !compteNom.isEmpty()
                              ? QStringLiteral("Solde initial - provenance : ") + compteNom
                              : QStringLiteral("Solde initial");
  const QString libelleTreso = QStringLiteral("Solde initial de la caisse de ") + ctx.nom;
  // Online the treasury exit and the till row are two separate calls that no transaction can join.
  // The exit goes first, so a refusal by the account stops everything before the till is touched;
  // if the second call then fails, the exit is cancelled by the iu they share.
  if (ctx.enLigne) {
    if (!compteIu.isEmpty())
      co_await TresorerieService::sortiePourCaisse(ctx.email, ctx.nom, compteIu, ctx.reglesFonds, date,
                                                   devise, montant, idSuc, libelleTreso, iu);
    // The language forbids co_await inside a catch block, and cancelling the exit is a co_await.
    // The exception is therefore put aside here and dealt with once the handler has ended.
    std::exception_ptr echec;
    try {
      if (soldeCaisseChange::panneInitial) throw ErreurMeruva(QStringLiteral("Panne simulée"));
      const ChampsFormulaire champs2 =
          soldeCaisseChange::champs("set_initial", {{"iu", iu},
                                                    {"idm", ctx.idm},
                                                    {"id_suc", idSuc},
                                                    {"caissier_iu", ctx.email},
                                                    {"caissier_nom", ctx.nom},
                                                    {"devise", devise},
                                                    {"montant", enTexte::decimal(montant)},
                                                    {"date_operation", date},
                                                    {"heure", heure},
                                                    {"user", ctx.nom},
                                                    {"libelle", libelle},
                                                    {"compte_iu", compteIu},
                                                    {"compte_nom", compteNom}});
      soldeCaisseChange::verifierFormulaire(co_await soldeCaisseChange::poster(champs2, 20000));
    } catch (...) {
      echec = std::current_exception();
    }
    if (echec) {
      // The money left the treasury for this till: without the till row it goes back.
      if (!compteIu.isEmpty()) {
        // A failure to cancel is logged and goes no further, so the caller receives the first
        // error, the one that explains why the opening balance was not recorded.
        try {
          co_await TresorerieService::annuler(iu);
        } catch (const std::exception& e) {
          qWarning().noquote() << QStringLiteral("[CAISSE] Sortie de trésorerie non annulée : ") +
                                      texteErreur(e);
        }
      }
      std::rethrow_exception(echec);
    }
    co_return iu;
  }
  Executor* db = co_await DatabaseService::instance().database();
  Row ligne = soldeCaisseChange::ligneSimple(ctx, iu, idSuc, ctx.email, ctx.nom, devise, montant,
                                             QStringLiteral("INITIAL"), libelle, date, heure);
  // The source account is kept on the row because supprimerOperation reads compte_iu to know that
  // cancelling this balance must also give the account its money back.
  ligne.insert(QStringLiteral("compte_iu"), compteIu);
  ligne.insert(QStringLiteral("compte_nom"), compteNom);
  // The exit is prepared here as a row; ecritureInitial writes it in the same transaction as the
  // till row. When there is none, the till row is written alone.
  std::optional<Row> sortie = TresorerieService::sortiePourCaisse(
      *db, ctx.email, ctx.nom, compteIu, ctx.reglesFonds, date, devise, montant, idSuc, libelleTreso, iu);
  // The till does not open on money the account no longer gave.
  if (sortie) {
    sortie->insert(QLatin1String(evenementRefuse::kColonne), iu);
    ligne.insert(QLatin1String(evenementRefuse::kColonne), iu);
  }
  // The account's money may have gone on another device first: its exit is drawn before the write.
  co_await plafonds::tirerPuisEcrire(soldeCaisseChange::tiragesDe(sortie), ctx.idm,
                                     soldeCaisseChange::ecritureInitial(sortie, ligne));
  co_return iu;
}

namespace soldeCaisseChange {
namespace {
// A hand-over between the signed-in user and `autre`: a dotation goes from the admin to a cashier, a
// restitution from a cashier back to an admin. The money always leaves the signed-in user.
struct Remise {
  const char* action;
  // Needed for the online form only, to say which of the two people fills the admin_ fields and
  // which the user_ fields. The local pair just needs who gives and who receives.
  bool versCaissier;
  QString motif, typeSortie, typeEntree;
};
// All parameters are taken by value because this is a coroutine started by functions that return
// its task without awaiting it. Their own arguments are gone by the time it resumes, so a
// reference would dangle.
QCoro::Task<QString> remettre(Remise r, ContexteSoldeCaisse ctx, Row autre, QString date, QString devise,
                              QString idSuc, double montant) {
  const QString iu = SoldeCaisseChange::nouvelIu();
  const QString heure = soldeCaisseChange::heure();
  const QString oIu = enTexte::champ(autre, "email"), oNom = enTexte::champ(autre, "nom");
  if (ctx.enLigne) {
    // The form wants fixed roles whatever the direction. When admin A funds cashier B, admin is A
    // and user is B; when B hands money back to A, B is the one signed in, and admin is still A
    // and user still B.
    const QString adminIu = r.versCaissier ? ctx.email : oIu, adminNom = r.versCaissier ? ctx.nom : oNom,
                  userIu = r.versCaissier ? oIu : ctx.email, userNom = r.versCaissier ? oNom : ctx.nom;
    const ChampsFormulaire champs = soldeCaisseChange::champs(
        r.action, {{"iu", iu},
                   {"idm", ctx.idm},
                   {"id_suc", idSuc},
                   {"devise", devise},
                   {"montant", enTexte::decimal(montant)},
                   {"admin_iu", adminIu},
                   {"admin_nom", adminNom},
                   {"user_iu", userIu},
                   {"user_nom", userNom},
                   {"date_operation", date},
                   {"heure", heure},
                   {"user", ctx.nom},
                   {"check_funds", ctx.reglesFonds ? QStringLiteral("1") : QStringLiteral("0")}});
    // A refusal for lack of funds comes out as FondsInsuffisantsCaisse, the type the local path
    // also throws, so the caller handles both modes alike. Online, check_funds tells the server
    // whether the rule applies.
    verifierFormulaire(co_await soldeCaisseChange::poster(champs, 20000));
    co_return iu;
  }
  PaireCaisse p = paire(date, devise, heure, iu, montant, idSuc);
  p.iuSortant = ctx.email, p.nomSortant = ctx.nom, p.typeSortie = r.typeSortie;
  p.libelleSortie = r.motif + QStringLiteral(" a ") + oNom;
  p.iuEntrant = oIu, p.nomEntrant = oNom, p.typeEntree = r.typeEntree;
  p.libelleEntree = r.motif + QStringLiteral(" recue de ") + ctx.nom;
  p.sortieLibre = !ctx.reglesFonds;
  Executor* db = co_await DatabaseService::instance().database();
  // A first check on this device's own rows, before tirerPuisEcrire is called: an amount the till
  // plainly lacks is refused without drawing anything.
  controlerFonds(*db, ctx, idSuc, devise, montant);
  try {
    // The function captures by reference, which holds because it is awaited here, in the frame
    // that owns p, ctx and the amounts.
    co_await plafonds::tirerPuisEcrire(CaisseChangeService::tirages(SoldeCaisseChange::lignesPaire(ctx, p)),
                                       ctx.idm, [&] {
                                         DatabaseService::instance().transaction([&](Executor& ex) {
                                           // Checked again inside the transaction. The co_await
                                           // above lets other code run, so the balance read
                                           // earlier may have dropped; read here, it is the one
                                           // the insert is based on.
                                           controlerFonds(ex, ctx, idSuc, devise, montant);
                                           SoldeCaisseChange::insererPaire(ex, ctx, p);
                                         });
                                         return true;
                                       });
  } catch (const plafonds::Depasse& d) {
    // Where the firm's other devices took the money first: the holder has what is left.
    throw FondsInsuffisantsCaisse(d.reste().value_or(0), d.message());
  }
  co_return iu;
}
}  // namespace
}  // namespace soldeCaisseChange

QCoro::Task<QString> SoldeCaisseChange::enregistrerDotation(ContexteSoldeCaisse ctx, QString date,
                                                            QString devise, QString idSuc, Row caissier,
                                                            double montant) {
  // Not a coroutine itself: it moves its arguments into remettre and returns that task. `true`
  // makes the signed-in user the admin and `caissier` the receiver.
  return soldeCaisseChange::remettre({"dispatch", true, QStringLiteral("Dotation"),
                                      QStringLiteral("DISPATCH_OUT"), QStringLiteral("DISPATCH_IN")},
                                     std::move(ctx), std::move(caissier), std::move(date), std::move(devise),
                                     std::move(idSuc), montant);
}

QCoro::Task<QString> SoldeCaisseChange::enregistrerRestitution(ContexteSoldeCaisse ctx, Row admin,
                                                               QString date, QString devise, QString idSuc,
                                                               double montant) {
  // `false` turns the roles round: the signed-in user is the cashier who gives, and `admin`
  // receives. In this signature the other person comes right after the context, while
  // enregistrerDotation takes them just before the amount.
  return soldeCaisseChange::remettre({"restitution", false, QStringLiteral("Restitution"),
                                      QStringLiteral("RESTITUTION_OUT"), QStringLiteral("RESTITUTION_IN")},
                                     std::move(ctx), std::move(admin), std::move(date), std::move(devise),
                                     std::move(idSuc), montant);
}

QCoro::Task<Rows> SoldeCaisseChange::chargerCaissiers(ContexteSoldeCaisse ctx) {
  // Unlike the other loaders here, this one does not throw on a database or server failure: it
  // logs and gives an empty list. A caller cannot tell that from a firm without users.
  Rows liste;
  try {
    if (ctx.enLigne) {
      const ChampsFormulaire champs5 = soldeCaisseChange::champs("get_caissiers", {{"idm", ctx.idm}});
      const ReponseServeur r = co_await soldeCaisseChange::poster(champs5, 20000);
      for (const Row& u : soldeCaisseChange::lignes(serveur::data(objetSucces(r))))
        liste << soldeCaisseChange::utilisateur(u, "id_suc");
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      for (const Row& u :
           db->rawQuery(QStringLiteral("SELECT email, nom, role, idsuc FROM login WHERE idm = ? ORDER BY id"),
                        {ctx.idm}))
        liste << soldeCaisseChange::utilisateur(u, "idsuc");
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[CAISSE] Utilisateurs indisponibles : ") + texteErreur(e);
    // Rows already added are dropped, so a failure partway gives no list rather than a shortened
    // one that would pass for complete.
    liste.clear();
  }
  co_return liste;
}

// ---- report ----

QCoro::Task<DonneesRapportCaisse> SoldeCaisseChange::chargerRapport(ContexteSoldeCaisse ctx, QString caissier,
                                                                    QString debut, QString fin,
                                                                    QString idSuc) {
  DonneesRapportCaisse d;
  if (ctx.enLigne) {
    const ChampsFormulaire champs6 = soldeCaisseChange::champs("get_report", {{"idm", ctx.idm},
                                                                              {"id_suc", idSuc},
                                                                              {"caissier_iu", caissier},
                                                                              {"date_debut", debut},
                                                                              {"date_fin", fin}});
    const QJsonObject o = objetSucces(co_await soldeCaisseChange::poster(champs6, 25000));
    for (const Row& r : soldeCaisseChange::lignes(o.value(QStringLiteral("ouverture"))))
      soldeCaisseChange::poserOuverture(d, enTexte::champ(r, "devise"),
                                        toDouble(r.value(QStringLiteral("solde"))));
    d.mouvements = soldeCaisseChange::lignes(o.value(QStringLiteral("mouvements")));
    co_return d;
  }
  Executor* db = co_await DatabaseService::instance().database();
  // Condition shared by the two queries below, which each add their own dates after it. Its values
  // in `args` must keep the order in which the conditions are appended. With neither branch nor
  // holder given, the bank's rows are part of the report too.
  QString base = QStringLiteral("status = '0' AND idm = ?");
  QVariantList args{ctx.idm};
  if (!idSuc.isEmpty()) {
    base += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  if (!caissier.isEmpty()) {
    base += QStringLiteral(" AND caissier_iu = ?");
    args << caissier;
  }
  // The opening balance takes the rows strictly before `debut`, and the movements take `debut` to
  // `fin` included. A row dated `debut` is thus counted once, as a movement, and opening plus
  // movements gives the closing balance of `fin`.
  for (const Row& r :
       db->rawQuery(QStringLiteral("SELECT devise, ") + soldeCaisseChange::soldeSql() +
                        QStringLiteral(" AS solde FROM caisse_change WHERE ") + base +
                        QStringLiteral(" AND date_operation < ? GROUP BY devise ORDER BY devise"),
                    args + QVariantList{debut}))
    soldeCaisseChange::poserOuverture(d, enTexte::champ(r, "devise"),
                                      toDouble(r.value(QStringLiteral("solde"))));
  // The report's columns only: a month holds tens of thousands of movements, each converted column
  // by column.
  d.mouvements = db->rawQuery(
      QStringLiteral("SELECT iu, date_operation, heure, caissier_nom, libelle, type, devise, sens, montant "
                     "FROM caisse_change WHERE ") +
          base +
          QStringLiteral(
              " AND date_operation >= ? AND date_operation <= ? ORDER BY date_operation, heure, id"),
      args + QVariantList{debut, fin});
  co_return d;
}

// ---- history and transfer ----

QCoro::Task<Rows> SoldeCaisseChange::chargerHistorique(ContexteSoldeCaisse ctx, QString debut, QString fin,
                                                       QString recherche) {
  // Trimmed before the fork, so a search made of blanks filters nothing in either mode.
  recherche = recherche.trimmed();
  if (ctx.enLigne) {
    ChampsFormulaire champs =
        soldeCaisseChange::champs("get_history", {{"idm", ctx.idm},
                                                  {"id_suc", ctx.admin() ? QString() : ctx.idSuc},
                                                  {"caissier_iu", ctx.admin() ? QString() : ctx.email},
                                                  {"search", recherche}});
    if (!debut.isEmpty() && !fin.isEmpty()) {
      champs.append({QStringLiteral("date_debut"), debut});
      champs.append({QStringLiteral("date_fin"), fin});
    }
    co_return soldeCaisseChange::lignes(
        serveur::data(objetSucces(co_await soldeCaisseChange::poster(champs, 25000))));
  }
  Executor* db = co_await DatabaseService::instance().database();
  // Only the giving side of each hand-over is listed, beside the opening balances. Adding
  // DISPATCH_IN or RESTITUTION_IN would show the same operation twice to an admin. A cashier,
  // filtered on their own email, sees the balances they opened and the money they gave.
  QString sql = QStringLiteral(
      "SELECT * FROM caisse_change WHERE status = '0' AND idm = ? AND type IN ('INITIAL', 'DISPATCH_OUT', "
      "'RESTITUTION_OUT')");
  QVariantList args{ctx.idm};
  if (!ctx.admin()) {
    sql += QStringLiteral(" AND id_suc = ? AND caissier_iu = ?");
    args << ctx.idSuc << ctx.email;
  }
  // The period applies only when both bounds are given; one alone is ignored and every day is
  // returned, as in the online form.
  if (!debut.isEmpty() && !fin.isEmpty()) {
    sql += QStringLiteral(" AND date_operation >= ? AND date_operation <= ?");
    args << debut << fin;
  }
  if (!recherche.isEmpty()) {
    sql += QStringLiteral(" AND (libelle LIKE ? OR caissier_nom LIKE ? OR devise LIKE ?)");
    const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
    args << motif << motif << motif;
  }
  sql += QStringLiteral(" ORDER BY date_operation DESC, heure DESC, id DESC");
  co_return db->rawQuery(sql, args);
}

QCoro::Task<> SoldeCaisseChange::supprimerOperation(ContexteSoldeCaisse ctx, Row ligne) {
  const QString iu = enTexte::champ(ligne, "iu");
  // A reference means the movement has two rows, and both must be cancelled or the transfer would
  // leave a balance on one side. A row without one, such as an opening balance or the capital, is
  // cancelled by its own iu.
  const QString reference = enTexte::champ(ligne, "reference");
  // An opening balance taken from a treasury account gives the account its money back.
  const bool sortieTreso = enTexte::champ(ligne, "type").toUpper() == QLatin1String("INITIAL") &&
                           !enTexte::champ(ligne, "compte_iu").isEmpty() && !iu.isEmpty();
  if (ctx.enLigne) {
    const ChampsFormulaire champs = soldeCaisseChange::champs(
        "delete_operation", {{"idm", ctx.idm}, {"iu", iu}, {"reference", reference}});
    // The content of the answer is not needed, but objetSucces throws on a refusal. The treasury
    // is therefore not given its money back while the till row is still live on the server.
    objetSucces(co_await soldeCaisseChange::poster(champs, 20000));
    if (sortieTreso) co_await TresorerieService::annuler(iu);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // The till rows and the treasury exit are cancelled together or not at all. Rows are kept with
  // status '1', which takes them out of the balances, and `etat` returns to "no" because the row
  // has changed since the server last had it.
  DatabaseService::instance().transaction([&](Executor& ex) {
    const proprietaires::Portee portee(proprietaires::Proprietaire::change);
    if (!reference.isEmpty())
      ex.rawUpdate(QStringLiteral("UPDATE caisse_change SET status = '1', etat = 'no' WHERE idm = ? AND "
                                  "reference = ?"),
                   {ctx.idm, reference});
    else
      ex.rawUpdate(
          QStringLiteral("UPDATE caisse_change SET status = '1', etat = 'no' WHERE idm = ? AND iu = ?"),
          {ctx.idm, iu});
    if (sortieTreso) TresorerieService::annuler(ex, iu);
  });
}

// Merges rows by iu. One already present gets the received status and nothing else, so its local
// amount and labels stay; an unknown one is inserted whole. Three rows of which one is known give
// 2 in ajouts and 1 in misesAJour, even if its status was already right. It opens no transaction:
// the caller must, as importer does.
BilanTransfertCaisse SoldeCaisseChange::fusionner(Executor& ex, const QString& idm, const Rows& lignes) {
  // The firm's ledger as the server holds it.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  // The position in this list is the bit number used in `presentes`, which holds 32 at most for
  // the 17 columns here. `status` and `etat` are left out on purpose, because their values are
  // worked out for each row and added at the end.
  static const QStringList kColonnes{QStringLiteral("iu"),
                                     QStringLiteral("idm"),
                                     QStringLiteral("id_suc"),
                                     QStringLiteral("caissier_iu"),
                                     QStringLiteral("caissier_nom"),
                                     QStringLiteral("devise"),
                                     QStringLiteral("sens"),
                                     QStringLiteral("montant"),
                                     QStringLiteral("type"),
                                     QStringLiteral("reference"),
                                     QStringLiteral("contrepartie_iu"),
                                     QStringLiteral("libelle"),
                                     QStringLiteral("date_operation"),
                                     QStringLiteral("heure"),
                                     QStringLiteral("user"),
                                     QStringLiteral("compte_iu"),
                                     QStringLiteral("compte_nom")};
  // Rows of every status count as known, cancelled ones included, so a cancelled row met again has
  // its status updated instead of being inserted a second time.
  QSet<QString> connus;
  // The firm's whole ledger: one list of values per row rather than a map.
  for (const QVariantList& v :
       ex.rawQueryListes(QStringLiteral("SELECT iu FROM caisse_change WHERE idm = ?"), {idm}).lignes)
    connus.insert(enTexte::valeur(v.value(0)));
  BilanTransfertCaisse bilan;
  // One prepared insert per set of columns the server sent; its rows mostly share one.
  QHash<quint32, std::shared_ptr<InsertionEnBloc>> blocs;
  QVariantList valeurs;
  for (const Row& r : lignes) {
    const QString iu = enTexte::champ(r, "iu");
    const auto statut = r.constFind(QStringLiteral("status"));
    if (!iu.isEmpty() && connus.contains(iu)) {
      // A row sent without a status is taken as live. The `IS NOT` in the query compares NULL as a
      // value, so a local row with no status is corrected too, which `<>` would skip.
      const QString s = statut == r.cend() ? QStringLiteral("0") : enTexte::valeur(*statut);
      // Setting a status it already has would still rewrite the row's entries in every index
      // holding the status, and the commit would write those pages.
      ex.rawUpdate(QStringLiteral("UPDATE caisse_change SET status = ? WHERE idm = ? AND iu = ? AND "
                                  "status IS NOT ?"),
                   {s, idm, iu, s});
      ++bilan.misesAJour;
      continue;
    }
    // One bit for each column the row carries. A row with iu, idm and devise only, at positions 0,
    // 1 and 5, gives 1 + 2 + 32 = 35. Absent columns are left out of the insert, so the table's
    // own defaults apply instead of a forced null.
    quint32 presentes = 0;
    valeurs.clear();
    for (qsizetype i = 0; i < kColonnes.size(); ++i) {
      const auto it = r.constFind(kColonnes.at(i));
      if (it == r.cend()) continue;
      presentes |= 1u << i;
      valeurs << *it;
    }
    // The ledger's live rows are '0' everywhere; a row the server already holds is not sent back.
    valeurs << (statut == r.cend() || enTexte::valeur(*statut).isEmpty() ? QVariant(QStringLiteral("0"))
                                                                         : *statut)
            << QStringLiteral("ok");
    // Rows with the same mask share one prepared insert, made when the mask is first met. A batch
    // with two shapes of rows prepares two statements, however many rows it holds.
    auto& bloc = blocs[presentes];
    if (!bloc) {
      QStringList noms;
      for (qsizetype i = 0; i < kColonnes.size(); ++i)
        if (presentes & (1u << i)) noms << kColonnes.at(i);
      // The column names are gathered in the order of kColonnes and end with status then etat,
      // exactly as `valeurs` was filled. Changing one order without the other would put values in
      // the wrong columns.
      bloc = ex.insertionEnBloc(soldeCaisseChange::kTable,
                                noms << QStringLiteral("status") << QStringLiteral("etat"), Conflit::Replace);
    }
    bloc->ajouter(valeurs);
    ++bilan.ajouts;
  }
  return bilan;
}

QCoro::Task<BilanTransfertCaisse> SoldeCaisseChange::importer(ContexteSoldeCaisse ctx, QString debut,
                                                              QString fin) {
  // Goes to the server whatever ctx.enLigne says, since its purpose is to fill the local table. An
  // admin receives every branch, anyone else is limited to their own.
  const ChampsFormulaire champs7 =
      soldeCaisseChange::champs("sync_import", {{"idm", ctx.idm},
                                                {"id_suc", ctx.admin() ? QString() : ctx.idSuc},
                                                {"date_debut", debut},
                                                {"date_fin", fin}});
  const QJsonObject o = objetSucces(co_await soldeCaisseChange::poster(champs7, 120000));
  const Rows lignes = soldeCaisseChange::lignes(o.value(QStringLiteral("data")));
  co_await DatabaseService::instance().database();
  // The transaction opens once the download is complete, so the database is not held during the
  // wait for the server, and a failure in the merge leaves the local table as it was.
  co_return DatabaseService::instance().transaction(
      [&](Executor& ex) { return fusionner(ex, ctx.idm, lignes); });
}

QCoro::Task<std::optional<BilanTransfertCaisse>> SoldeCaisseChange::exporter(ContexteSoldeCaisse ctx,
                                                                             QString debut, QString fin) {
  Executor* db = co_await DatabaseService::instance().database();
  // No condition on the status: cancelled rows are sent as well, so the server can learn of
  // deletions and not only of new movements.
  const Rows lignes = db->rawQuery(
      QStringLiteral(
          "SELECT * FROM caisse_change WHERE idm = ? AND date_operation >= ? AND date_operation <= ?"),
      {ctx.idm, debut, fin});
  // An empty period gives no value at all, which the caller can tell apart from an export that ran
  // and changed nothing, where both counters are 0.
  if (lignes.isEmpty()) co_return std::nullopt;
  BilanTransfertCaisse bilan;
  // Each batch is a request of its own. With kLot at 2, five rows would go as 0-1, 2-3 and 4, the
  // std::min stopping the last at the end of the list. If a batch fails the exception ends the
  // export, but the batches before it have already been accepted by the server.
  for (qsizetype i = 0; i < lignes.size(); i += kLot) {
    QJsonArray lot;
    for (qsizetype j = i; j < std::min<qsizetype>(i + kLot, lignes.size()); ++j)
      lot.append(QJsonObject::fromVariantMap(lignes.at(j)));
    const ChampsFormulaire champs = soldeCaisseChange::champs(
        "sync_export",
        {{"idm", ctx.idm},
         {"operations", QString::fromUtf8(QJsonDocument(lot).toJson(QJsonDocument::Compact))}});
    const QJsonObject o = objetSucces(co_await soldeCaisseChange::poster(champs, 90000));
    // The counters add up over the batches, so the result covers the whole period and not the last
    // request alone.
    bilan.ajouts += soldeCaisseChange::entier(o.value(QStringLiteral("inserted")));
    bilan.misesAJour += soldeCaisseChange::entier(o.value(QStringLiteral("updated")));
  }
  co_return bilan;
}
