/*
 * Keeps a firm's treasury accounts and their movements, and works out balances, history and period
 * statements from them. Most operations start from contexte(): with internet_only at "oui" they
 * post a form to the server and decode its JSON answer, otherwise they await baseTreso() and use
 * the local SQLite tables. A balance is not stored but summed from the live movements (status
 * '0'), entries minus exits, so cancelling a row is enough to take it out of the figures. Writers
 * build their row through ligneTreso, then either send it or draw the exit from the firm's ceiling
 * before _poserLigne stores it. Amounts stay positive and the column sens gives their direction.
 */
#include "tresorerie/tresorerie_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <array>
#include <cmath>
#include <cstring>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/textes_recents.h"
#include "core/travailleur_base.h"

namespace {

const QString kTableComptesTreso = QStringLiteral("comptes_tresorerie");
const QString kTableMouvementsTreso = QStringLiteral("mouvements_tresorerie");
const QString kIntrouvableTreso = QStringLiteral("Compte de tresorerie introuvable");
const QString kMontantInvalideTreso = QStringLiteral("Montant invalide");
// Waits for the server, in milliseconds of real time; posterTreso passes them through
// horloge::delaiMs before use. Saving an account or a movement gets longer than listing, and a
// transfer longer still.
constexpr int kDelaiCourtTreso = 20000;
constexpr int kDelaiEcritureTreso = 25000;
constexpr int kDelaiTransfertTreso = 30000;

// Holds the random draw that _nouvelIu uses in place of the system generator. The static sits
// inside the function so that it is built at first use, whatever the start-up order of other
// globals, and the reference lets setTirage replace it. An empty function means that the system
// generator is used.
std::function<quint32(quint32)>& tirageTreso() {
  static std::function<quint32(quint32)> tirage;
  return tirage;
}

// Infinity is greater than zero, so the sign test alone would let it through; NaN fails both
// tests. Zero and negative amounts are refused because the direction of a movement is carried by
// sens, and a negative exit would raise the balance.
bool montantValideTreso(double montant) { return std::isfinite(montant) && montant > 0; }

// Amounts travel as decimal text with a point, never in exponent form.
QString champTreso(const QVariant& v) {
  // A null value goes out as an empty field, so the key is still present in the form.
  if (!v.isValid() || v.isNull()) return {};
  // Uses the fewest digits that read back to the same number: 1500000.0 gives "1500000" and 0.1
  // gives "0.1". Integers and texts take the plain conversion below.
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
  return v.toString();
}

// Turns each column of a row into a form field of the same name, so a column added to a row is
// also sent to the server without a change here.
ChampsFormulaire champsDeLigneTreso(const Row& ligne) {
  ChampsFormulaire champs;
  for (auto it = ligne.cbegin(); it != ligne.cend(); ++it) champs.append({it.key(), champTreso(it.value())});
  return champs;
}

QString aujourdhuiTreso() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }

// Several callers drop the returned executor and await this just to have the database obtained
// before they go through DatabaseService::instance() themselves. Keep it ahead of the first local
// query.
QCoro::Task<Executor*> baseTreso() { co_return co_await DatabaseService::instance().database(); }

// Sends a form and decodes the answer. Pass verifierStatut = false when the caller reads the
// status itself: with true, decoder turns a refusal into a general ErreurMeruva, and the
// "insufficient" status with its balance never reaches verifierTransfertTreso. The fields are
// taken by value so that they live in the coroutine frame while the request is pending.
QCoro::Task<QJsonObject> posterTreso(ChampsFormulaire champs, int delaiReelMs, bool verifierStatut = true) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(TresorerieService::kChemin), champs, horloge::delaiMs(delaiReelMs));
  co_return TresorerieService::decoder(r, verifierStatut);
}

// Elements of the data array that are not objects are skipped, and data that is not an array gives
// an empty list rather than an error.
Rows lignesDataTreso(const QJsonObject& reponse) {
  Rows lignes;
  for (const QJsonValue& v : serveur::data(reponse).toArray())
    if (v.isObject()) lignes << v.toObject().toVariantMap();
  return lignes;
}

// Shared by the local query and the server's answer, which both name their columns compte_iu,
// devise and solde. A row lacking its account or its currency is dropped, so no balance is
// gathered under an empty key.
void ajouterSoldeTreso(SoldesTresorerie& soldes, const Row& r) {
  const QString iu = enTexte::valeur(r.value(QStringLiteral("compte_iu")));
  const QString devise = enTexte::valeur(r.value(QStringLiteral("devise")));
  if (iu.isEmpty() || devise.isEmpty()) return;
  // Assigned, not added: the source must bring one row per account and currency. The local query
  // ensures it with its GROUP BY; for a repeated pair the last row would stand.
  soldes[iu][devise] = TresorerieService::enDouble(r.value(QStringLiteral("solde")));
}

// Balances over the live rows; `filtre` narrows them to one account or currency.
SoldesTresorerie soldesLocauxTreso(const QString& idm, const QString& filtre = {},
                                   const QVariantList& args = {}) {
  // Entries of 500 and 200 with an exit of 150 give 550. COALESCE matters for a group that has
  // movements in one direction only: the other SUM is NULL, and subtracting NULL would make the
  // whole balance NULL.
  const QString sql =
      QStringLiteral(
          "SELECT compte_iu, devise, COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant END), 0) - "
          "COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant END), 0) AS solde FROM mouvements_tresorerie "
          "WHERE status = '0' AND idm = ?") +
      filtre + QStringLiteral(" GROUP BY compte_iu, devise");
  SoldesTresorerie soldes;
  // The firm's idm is bound first because `filtre` is inserted after "idm = ?"; `args` must follow
  // the order of the placeholders in `filtre`.
  for (const Row& r : DatabaseService::instance().rawQuery(sql, QVariantList{idm} + args))
    ajouterSoldeTreso(soldes, r);
  return soldes;
}

// Turns a missing account into an error for the writers, which need its row for the name they
// copy. A withdrawn account is still found, since compte() looks among those too.
QCoro::Task<Row> compteExigeTreso(QString iu) {
  const std::optional<Row> c = co_await TresorerieService::compte(iu);
  if (!c) throw ErreurMeruva(kIntrouvableTreso);
  co_return *c;
}

// The result of parNom is dereferenced at once, so kSoldeTresorerie must stay a name that plafonds
// knows.
const plafonds::Plafond& plafondTreso() {
  return *plafonds::parNom(QString::fromLatin1(plafonds::kSoldeTresorerie));
}

// The account's balance in `devise` as the firm's ceiling reads this device's rows, in whole cents.
double soldePlafondTreso(Executor& db, const QString& idm, const QString& iu, const QString& devise) {
  // What the ceiling allows minus what has been drawn, both counted in cents and brought back to
  // currency units: 125050 allowed and 30000 drawn give 950.5. A currency without an entry counts
  // as 0.
  const plafonds::Etat e = plafonds::etatLocal(db, plafondTreso(), idm, iu);
  // The ceiling is looked up by trimmed upper-case code, so " usd" reads the figures of "USD".
  const QString d = devise.trimmed().toUpper();
  return double(e.plafond.value(d) - e.tire.value(d)) / 100.0;
}

// Both figures are converted by plafonds::unites before they are compared, so the decision is made
// in the ceiling's own units rather than on raw doubles. Only a strictly greater amount is
// refused: emptying an account to exactly zero is allowed.
void refuserAuDelaTreso(double montant, double dispo, const QString& devise) {
  const plafonds::Lignes& sorties = plafondTreso().tirages;
  if (plafonds::unites(sorties, montant) > plafonds::unites(sorties, dispo))
    throw FondsInsuffisants(dispo, devise);
}

// An early look at the funds, before any row is built; it throws FondsInsuffisants or returns
// quietly. Online it reads the server's balance, locally the state of the same ceiling that
// tirerPuisPoserTreso draws from afterwards. It reserves nothing, so the write that follows is
// judged again.
QCoro::Task<> controlerFondsTreso(QString compteIu, QString devise, double montant) {
  const TresorerieCtx ctx = TresorerieService::contexte();
  double dispo = 0;
  if (ctx.online) {
    dispo = co_await TresorerieService::disponible(compteIu, devise);
  } else {
    Executor* db = co_await baseTreso();
    dispo = soldePlafondTreso(*db, ctx.idm, compteIu, devise);
  }
  refuserAuDelaTreso(montant, dispo, devise);
}

// An exit not held to the balance says so, so that the firm's ceiling keeps it wherever it is judged.
Row libreSiNonControlee(Row sortie, bool controlee) {
  // The field is written in both cases: empty for an exit held to the balance, "oui" for one that
  // is not. The row therefore carries the choice with it to the server or to the local table.
  sortie.insert(QString::fromLatin1(plafonds::kSortieLibre), controlee ? QString() : QStringLiteral("oui"));
  return sortie;
}

// plafonds reads rows as JSON objects, hence the conversion and the list of one element.
QList<plafonds::Demande> tiragesTreso(const Row& ligne) {
  return plafonds::demandes(plafondTreso(), {QJsonObject::fromVariantMap(ligne)});
}

// Wraps a row writer into the form that plafonds::tirerPuisEcrire expects. true is reached only
// when the transaction returns normally; an exception leaves the lambda before that. The writer is
// moved into the lambda, so it does not depend on the caller's variables.
std::function<bool()> enTransactionTreso(std::function<void(Executor&)> poser) {
  return [poser = std::move(poser)] {
    DatabaseService::instance().transaction(poser);
    return true;
  };
}

// Drawn from the server before the write, in normal mode; the device's own look came first.
QCoro::Task<> tirerPuisPoserTreso(Row ligne, std::function<void(Executor&)> poser) {
  // The draw is computed from `ligne` alone, while `poser` may write more than that row: a
  // transfer passes its exit half here and a writer that stores both halves.
  co_await plafonds::tirerPuisEcrire(tiragesTreso(ligne), TresorerieService::contexte().idm,
                                     enTransactionTreso(std::move(poser)));
}

QString nomDeTreso(const Row& compte) { return enTexte::valeur(compte.value(QStringLiteral("nom"))); }

// Text made of spaces counts as missing and gives the default; other text comes back trimmed.
QString ouDefautTreso(const QString& texte, const QString& defaut) {
  const QString t = texte.trimmed();
  return t.isEmpty() ? defaut : t;
}

// A fresh identifier already in the local table is drawn again: writing a movement whose iu
// exists would overwrite it. `pris` tells whether a candidate is taken.
QString iuLibreTreso(const QString& prefix, const std::function<bool(const QString&)>& pris) {
  const TresorerieCtx ctx = TresorerieService::contexte();
  // Online, or before the local database is ready, there is no table to consult and the identifier
  // is taken as drawn. Local callers should therefore have the database opened before they ask for
  // one.
  if (ctx.online || !DatabaseService::instance().estPrete()) return TresorerieService::_nouvelIu(prefix);
  // Each try takes a new timestamp and new characters. The bound matters when clock and draw both
  // stand still, as a replaced draw can do: the search then ends with an error instead of looping
  // for good.
  for (int essai = 0; essai < 1000; ++essai) {
    const QString iu = TresorerieService::_nouvelIu(prefix);
    if (!pris(iu)) return iu;
  }
  throw ErreurMeruva(QStringLiteral("Impossible de créer un identifiant unique"));
}

// The coroutines build no braced list of their own (GCC 12 cannot keep one in a coroutine frame):
// field lists, rows and statements are made by the plain functions here.
ChampsFormulaire champsActionTreso(const QString& action, const QString& idm) {
  return {{QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}};
}

ChampsFormulaire champsComptesListerTreso(const QString& idm, bool avecSupprimes) {
  ChampsFormulaire champs = champsActionTreso(QStringLiteral("comptes_lister"), idm);
  champs.append(
      {QStringLiteral("avec_supprimes"), avecSupprimes ? QStringLiteral("1") : QStringLiteral("0")});
  return champs;
}

ChampsFormulaire champsSoldesTreso(const QString& idm) {
  ChampsFormulaire champs = champsActionTreso(QStringLiteral("soldes"), idm);
  champs.append({QStringLiteral("id_suc"), QString()});  // every branch
  return champs;
}

// Takes no idm argument because the account and movement rows carry their own idm column, which
// becomes a field like the others.
ChampsFormulaire champsAvecLigneTreso(const QString& action, const Row& ligne) {
  ChampsFormulaire champs{{QStringLiteral("action"), action}};
  champs += champsDeLigneTreso(ligne);
  return champs;
}

ChampsFormulaire champsCompteSupprimerTreso(const QString& idm, const QString& iu) {
  ChampsFormulaire champs = champsActionTreso(QStringLiteral("compte_supprimer"), idm);
  champs.append({QStringLiteral("iu"), iu});
  return champs;
}

// Both keys are sent even if one is empty. The arguments come in the order iu, reference, the
// reverse of annuler() and champsAnnuler(); as both are strings, the compiler cannot notice a
// swap.
ChampsFormulaire champsAnnulerTreso(const QString& idm, const QString& iu, const QString& reference) {
  ChampsFormulaire champs = champsActionTreso(QStringLiteral("mouvement_annuler"), idm);
  champs.append({QStringLiteral("iu"), iu});
  champs.append({QStringLiteral("reference"), reference});
  return champs;
}

QString jsonLigneTreso(const Row& ligne) {
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(ligne)).toJson(QJsonDocument::Compact));
}

// The two rows travel as JSON objects, their amounts as numbers.
ChampsFormulaire champsTransfertTreso(const QString& idm, const QString& reference, const Row& sortie,
                                      const Row& entree, bool controlerFonds) {
  ChampsFormulaire champs = champsActionTreso(QStringLiteral("transfert"), idm);
  champs.append({QStringLiteral("reference"), reference});
  champs.append({QStringLiteral("sortie"), jsonLigneTreso(sortie)});
  champs.append({QStringLiteral("entree"), jsonLigneTreso(entree)});
  // The same choice is also in the exit row, as the mark set by libreSiNonControlee. Both must
  // come from one controlerFonds value so that they do not contradict each other.
  champs.append(
      {QStringLiteral("controler_fonds"), controlerFonds ? QStringLiteral("1") : QStringLiteral("0")});
  return champs;
}

// Serves single movements as well as transfers, through _ecrire. It expects an answer decoded
// without the status check, and returns quietly only for the status "success"; an absent status is
// an error like any other.
void verifierTransfertTreso(const QJsonObject& reponse, const QString& devise) {
  const QString statut = reponse.value(QStringLiteral("status")).toString();
  // Tested before the general refusal so that the caller gets FondsInsuffisants with the balance
  // the server reports, not just a message.
  if (statut == QLatin1String("insufficient"))
    throw FondsInsuffisants(TresorerieService::enDouble(reponse.value(QStringLiteral("solde")).toVariant()),
                            devise);
  if (statut != QLatin1String("success")) {
    const QString message = serveur::message(reponse);
    throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Erreur serveur") : message);
  }
}

// Sorting ignores the case of ASCII letters: "banque" comes before "Caisse", where a plain text
// order would put the capital first.
Rows comptesLocauxTreso(const QString& idm, bool avecSupprimes) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM comptes_tresorerie WHERE idm = ?") +
          (avecSupprimes ? QString() : QStringLiteral(" AND status = '0'")) +
          QStringLiteral(" ORDER BY nom COLLATE NOCASE"),
      {idm});
}

// No condition on status: a withdrawn account is still found by its iu, as in the online path,
// which searches the list that includes the withdrawn ones.
std::optional<Row> compteLocalTreso(const QString& idm, const QString& iu) {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM comptes_tresorerie WHERE idm = ? AND iu = ? LIMIT 1"), {idm, iu});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

// An account without live movements has no group in the result, and value() then gives an empty
// map.
QMap<QString, double> soldesLocauxCompteTreso(const QString& idm, const QString& iu) {
  return soldesLocauxTreso(idm, QStringLiteral(" AND compte_iu = ?"), {iu}).value(iu);
}

// Gives 0 when the account has no live movement in that currency. The currency is compared as
// stored, so it must be spelled as in the rows.
double disponibleLocalTreso(const QString& idm, const QString& iu, const QString& devise) {
  return soldesLocauxTreso(idm, QStringLiteral(" AND compte_iu = ? AND devise = ?"), {iu, devise})
      .value(iu)
      .value(devise, 0.0);
}

// The online counterpart of compteLocalTreso, over a list already received. The row is returned as
// a copy, so it does not depend on the list's lifetime.
std::optional<Row> parIuTreso(const Rows& lignes, const QString& iu) {
  for (const Row& c : lignes)
    if (enTexte::valeur(c.value(QStringLiteral("iu"))) == iu) return c;
  return std::nullopt;
}

// Two names clash when they differ only by case or by outer spaces: a stored " Banque A " blocks
// "banque a". `nom` must arrive trimmed, as enregistrerCompte gives it.
void verifierNomLibreTreso(const Rows& vivants, const QString& iu, const QString& nom) {
  for (const Row& autre : vivants) {
    // The account being edited is skipped, otherwise saving it under its unchanged name would be
    // refused.
    if (enTexte::valeur(autre.value(QStringLiteral("iu"))) == iu) continue;
    if (enTexte::valeur(autre.value(QStringLiteral("nom"))).trimmed().toLower() == nom.toLower())
      throw ErreurMeruva(QStringLiteral("Un compte porte deja ce nom : ") + nom);
  }
}

Row ligneCompteTreso(const TresorerieCtx& ctx, const QString& iu, const QString& nom, const QString& code,
                     const QString& genre, const QString& institution, const QString& numeroCompte,
                     const QString& devises, const QString& titulaire, const QString& telephone,
                     const QString& note) {
  // Name and code come in already trimmed by enregistrerCompte; the other texts are trimmed here.
  // The row is written with status '0', so saving a withdrawn account makes it live again.
  // date_creation is left out on purpose: it is added for a new account only.
  return {{QStringLiteral("iu"), iu},
          {QStringLiteral("code"), code},
          {QStringLiteral("nom"), nom},
          {QStringLiteral("genre"), genre.trimmed()},
          {QStringLiteral("institution"), institution.trimmed()},
          {QStringLiteral("numero_compte"), numeroCompte.trimmed()},
          {QStringLiteral("devises"), devises.trimmed()},
          {QStringLiteral("titulaire"), titulaire.trimmed()},
          {QStringLiteral("telephone"), telephone.trimmed()},
          {QStringLiteral("note"), note.trimmed()},
          {QStringLiteral("idm"), ctx.idm},
          {QStringLiteral("id_suc"), ctx.idsuc},
          {QStringLiteral("user"), ctx.nom},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

// A new account gets today's creation date; an edit keeps its own.
void ecrireCompteLocalTreso(Row ligne, const QString& iu, const QString& idm) {
  auto& base = DatabaseService::instance();
  // The local writes set etat to 'no' in the same way, here as in retirerCompteLocalTreso,
  // _poserLigne and annulerSurTreso. A new local write to these tables should do so too. The rows
  // sent to the server do not carry the column.
  ligne.insert(QStringLiteral("etat"), QStringLiteral("no"));
  const Rows existant = base.rawQuery(
      QStringLiteral("SELECT id FROM comptes_tresorerie WHERE iu = ? AND idm = ? LIMIT 1"), {iu, idm});
  base.transaction([&](Executor& e) {
    if (existant.isEmpty()) {
      ligne.insert(QStringLiteral("date_creation"), aujourdhuiTreso());
      e.insert(kTableComptesTreso, ligne, Conflit::Replace);
    } else {
      // Updating by id keeps the row's id and the columns that `ligne` does not name,
      // date_creation among them. A Replace insert would delete the old row and lose them.
      e.update(kTableComptesTreso, ligne, QStringLiteral("id = ?"),
               {existant.first().value(QStringLiteral("id"))});
    }
  });
}

// Codes are compared in upper case: with CPT001 and cpt002 taken, the result is CPT003. The number
// is padded to three digits but may grow beyond them, so 1000 gives CPT1000. The caller passes the
// withdrawn accounts as well, so that their codes are not given out again.
QString premierCodeLibreTreso(const Rows& comptes) {
  QSet<QString> pris;
  for (const Row& c : comptes) pris.insert(enTexte::valeur(c.value(QStringLiteral("code"))).toUpper());
  for (int n = 1; n <= 9999; ++n) {
    const QString code = QStringLiteral("CPT%1").arg(n, 3, 10, QLatin1Char('0'));
    if (!pris.contains(code)) return code;
  }
  // Reached when all the numbers up to 9999 are taken: the code then carries the current time
  // instead of a number.
  return QStringLiteral("CPT") + horloge::maintenant().toString(formatsDate::kHeureCompacte);
}

// Balances are judged in cents, because summed doubles can leave a residue: 0.1 + 0.2 - 0.3 gives
// about 5.5e-17, which should not hold an account back. A negative balance blocks as well. The
// remaining currencies are gathered first, so one message names them all.
void refuserSiSoldeTreso(const QMap<QString, double>& soldes) {
  QStringList restes;
  for (auto it = soldes.cbegin(); it != soldes.cend(); ++it)
    if (montants::centimes(it.value()) != 0) restes << montants::formatMontant(it.value(), it.key());
  if (!restes.isEmpty())
    throw ErreurMeruva(QStringLiteral("Ce compte porte encore un solde (") +
                       restes.join(QStringLiteral(", ")) +
                       QStringLiteral("). Transferez-le avant de le retirer."));
}

// The row stays in the table with status '1'. The account's movements keep an account to point to,
// and its identifier and code still count as taken when new ones are chosen. An unknown iu changes
// no row and raises no error.
void retirerCompteLocalTreso(const QString& idm, const QString& iu) {
  DatabaseService::instance().transaction([&](Executor& e) {
    e.rawUpdate(
        QStringLiteral("UPDATE comptes_tresorerie SET status = '1', etat = 'no' WHERE iu = ? AND idm = ?"),
        {iu, idm});
  });
}

// One movement row for the writers, the rarer fields last.
Row ligneTreso(const TresorerieCtx& ctx, const QString& compteIu, const Row& compte, const QString& date,
               const QString& devise, const std::optional<QString>& idSuc, double montant, const QString& iu,
               const QString& libelle, const QString& sens, const QString& type,
               const QString& caissierIu = {}, const QString& contrepartieIu = {},
               const QString& contrepartieNom = {}, const QString& reference = {}) {
  // The account's name is copied into the row as it is at this moment, so renaming the account
  // later does not touch the movements already written. Callers that need a later optional
  // argument pass an empty QString() for those before it.
  AutresChampsMouvement autres;
  autres.caissierIu = caissierIu;
  autres.contrepartieIu = contrepartieIu;
  autres.contrepartieNom = contrepartieNom;
  autres.reference = reference;
  return TresorerieService::_ligneBase(ctx, compteIu, nomDeTreso(compte), date, devise, idSuc, montant, iu,
                                       libelle, sens, type, autres);
}

// Both halves on one transaction: either both are stored or neither.
std::function<void(Executor&)> poserTransfertTreso(const Row& sortie, const Row& entree) {
  // The rows are captured by copy because the lambda runs later, inside the transaction opened
  // once the draw has gone through, when the references given to this function may no longer be
  // valid.
  return [sortie, entree](Executor& tx) {
    TresorerieService::_poserLigne(tx, sortie);
    TresorerieService::_poserLigne(tx, entree);
  };
}

std::function<void(Executor&)> poserLigneTreso(const Row& ligne) {
  return [ligne](Executor& tx) { TresorerieService::_poserLigne(tx, ligne); };
}

void annulerSurTreso(Executor& e, const QString& idm, const QString& reference, const QString& iu) {
  // The reference wins when both are given. It cancels all the rows that share it, so both halves
  // of a transfer go together, whereas an iu names one half. A cancelled row keeps its data and
  // merely leaves the sums, which read status '0'.
  const bool parReference = !reference.isEmpty();
  // Must stay alive until the statement below has run: the write is made inside this scope, as in
  // _poserLigne.
  const proprietaires::Portee portee(proprietaires::Proprietaire::tresorerie);
  e.rawUpdate(
      QStringLiteral("UPDATE mouvements_tresorerie SET status = '1', etat = 'no' WHERE idm = ? AND ") +
          (parReference ? QStringLiteral("reference = ?") : QStringLiteral("iu = ?")),
      {idm, parReference ? reference : iu});
}

// Opens its own transaction. Code that already holds one calls annulerSurTreso through the
// Executor overload of annuler instead, so that the cancellation stands or falls with its other
// writes.
void annulerLocalTreso(const QString& idm, const QString& reference, const QString& iu) {
  DatabaseService::instance().transaction([&](Executor& e) { annulerSurTreso(e, idm, reference, iu); });
}

constexpr int kDelaiHistoriqueTreso = 25000;
constexpr int kDelaiRapportTreso = 30000;
// Sent to the server as the limit and bound locally as LIMIT, so both paths ask for the same
// number of rows.
constexpr int kLimiteHistoriqueTreso = 300;

ChampsFormulaire champsHistoriqueTreso(const QString& idm, const QString& compteIu, const QString& idSuc,
                                       const QString& recherche) {
  ChampsFormulaire champs = champsActionTreso(QStringLiteral("historique"), idm);
  champs.append({QStringLiteral("compte_iu"), compteIu});
  champs.append({QStringLiteral("id_suc"), idSuc});
  champs.append({QStringLiteral("recherche"), recherche});
  champs.append({QStringLiteral("limite"), QString::number(kLimiteHistoriqueTreso)});
  return champs;
}

ChampsFormulaire champsRapportTreso(const QString& idm, const QString& compteIu, const QString& debut,
                                    const QString& fin, const QString& idSuc) {
  ChampsFormulaire champs = champsActionTreso(QStringLiteral("rapport"), idm);
  champs.append({QStringLiteral("compte_iu"), compteIu});
  champs.append({QStringLiteral("id_suc"), idSuc});
  champs.append({QStringLiteral("date_debut"), debut});
  champs.append({QStringLiteral("date_fin"), fin});
  return champs;
}

// The firm's live rows, narrowed to one account and one branch when they are given.
QString conditionTreso(const QString& idm, const QString& compteIu, const QString& idSuc,
                       QVariantList& args) {
  QString condition = QStringLiteral("status = '0' AND idm = ?");
  // `args` is overwritten, not extended, and its values follow the order of the placeholders.
  // Callers add their own conditions after this text and their own values after these; mixing the
  // order would bind a value to the wrong column.
  args = {idm};
  if (!compteIu.isEmpty()) {
    condition += QStringLiteral(" AND compte_iu = ?");
    args << compteIu;
  }
  if (!idSuc.isEmpty()) {
    condition += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  return condition;
}

// The newest rows of the firm come first through the read index idx_mt_histo (made at opening).
Rows historiqueLocalTreso(const QString& idm, const QString& compteIu, const QString& idSuc,
                          const QString& recherche) {
  QVariantList args;
  QString condition = conditionTreso(idm, compteIu, idSuc, args);
  const QString texte = recherche.trimmed();
  // The search text is looked for anywhere in four columns, and the same pattern is bound once for
  // each of the four placeholders. SQLite's LIKE ignores the case of ASCII letters, so "caisse"
  // also finds "Caisse".
  if (!texte.isEmpty()) {
    condition += QStringLiteral(
        " AND (libelle LIKE ? OR compte_nom LIKE ? OR contrepartie_nom LIKE ? OR devise LIKE ?)");
    const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
    args << motif << motif << motif << motif;
  }
  // Added last because the placeholder of LIMIT closes the statement, after those of the search.
  args << kLimiteHistoriqueTreso;
  // id settles the order of rows that share the same date and hour, so the list does not shuffle
  // between two readings.
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM mouvements_tresorerie WHERE ") + condition +
          QStringLiteral(" ORDER BY date_operation DESC, heure DESC, id DESC LIMIT ?"),
      args);
}

RapportTresorerie rapportLocalTreso(ConnexionSqlite& base, const QString& idm, const QString& compteIu,
                                    const QString& debut, const QString& fin, const QString& idSuc) {
  // The statement comes from two queries with the same filters: an opening balance per currency
  // from the rows strictly before `debut`, then the movements from `debut` to `fin`, both days
  // included. For a period starting on 1 March, a row of 28 February counts in the opening and one
  // of 1 March in the movements, so none is counted twice. `debut` and `fin` must be written in
  // the form of date_operation, as SQLite compares them directly.
  QVariantList args;
  QString condition = conditionTreso(idm, compteIu, idSuc, args);
  RapportTresorerie r;
  for (const Row& l : base.rawQuery(
           QStringLiteral("SELECT devise, COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant END), 0) - "
                          "COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant END), 0) AS solde "
                          "FROM mouvements_tresorerie WHERE ") +
               // "+" keeps the date off the index: the account's own rows (balance index) are far fewer
               // than the firm's rows before the start (history index).
               condition + QStringLiteral(" AND +date_operation < ? GROUP BY devise"),
           args + QVariantList{debut})) {
    const QString devise = enTexte::valeur(l.value(QStringLiteral("devise")));
    // The map sorts its keys, so the order in which currencies arrive is kept in a separate list.
    // The test must come before the insert, otherwise the currency would already be present and
    // never be listed.
    if (!r.ouverture.contains(devise)) r.ordreOuverture << devise;
    r.ouverture.insert(devise, TresorerieService::enDouble(l.value(QStringLiteral("solde"))));
  }
  // A long period brings tens of thousands of rows: each is read in place into its movement, and
  // building a list of values per row on the way cost as much as the query itself.
  TextesRecents textes;
  // Read from the oldest to the newest, the reverse of the history. The connection is a parameter
  // because this runs on the worker's thread and must use the worker's own.
  base.parcourir(
      QStringLiteral("SELECT devise, sens, montant, type, libelle, contrepartie_nom, "
                     "date_operation, heure FROM mouvements_tresorerie WHERE ") +
          condition +
          QStringLiteral(" AND date_operation >= ? AND date_operation <= ? "
                         "ORDER BY date_operation, heure, id"),
      args + QVariantList{debut, fin}, [&](const ColonnesLues& l) {
        // The numbers are positions in the SELECT above, from 0 for devise to 7 for heure, and the
        // values fill MouvementReleve in its declared order. Changing the column list means
        // changing both.
        r.mouvements.emplaceBack(MouvementReleve{
            textes.lire(l, 0), textes.lire(l, 1), TresorerieService::enDouble(l.valeur(2)), textes.lire(l, 3),
            textes.lire(l, 4), textes.lire(l, 5), textes.lire(l, 6), textes.lire(l, 7)});
      });
  return r;
}

// A period's movements can be tens of thousands of rows: read off the UI thread, every account in one
// job, as each hop between the threads waits for the other to be scheduled, which on a busy machine
// costs more than an account's read. Not a coroutine: no frame holds the job's lambda.
QCoro::Task<QList<RapportTresorerie>> rapportsSurFilTreso(QString idm, QStringList comptesIu, QString debut,
                                                          QString fin, QString idSuc) {
  // One worker, created at the first call and shared by the later ones.
  static TravailleurBase lecteur;
  // Everything is captured by value: the job runs on another thread after this function has
  // returned, when its parameters are gone. The reports come back in the order of `comptesIu`, one
  // per entry.
  return lecteur.executer([=](ConnexionSqlite& c) {
    QList<RapportTresorerie> rapports;
    rapports.reserve(comptesIu.size());
    for (const QString& compteIu : comptesIu)
      rapports << rapportLocalTreso(c, idm, compteIu, debut, fin, idSuc);
    return rapports;
  });
}

// Builds the same structure as rapportLocalTreso from the server's answer. "ouverture" and
// "mouvements" are read at the top level of the object, not under the data key that the lists use.
RapportTresorerie rapportServeurTreso(const QJsonObject& reponse) {
  RapportTresorerie r;
  for (const QJsonValue& v : reponse.value(QStringLiteral("ouverture")).toArray()) {
    const QJsonObject o = v.toObject();
    const QString devise = serveur::texte(o.value(QStringLiteral("devise")));
    if (!r.ouverture.contains(devise)) r.ordreOuverture << devise;
    // Amounts received go through nombresRecus::exiger with the name of their field instead of
    // enDouble, which would turn an unreadable figure into 0 and leave a statement that looks
    // right but is not.
    r.ouverture.insert(devise,
                       nombresRecus::exiger(o.value(QStringLiteral("solde")), QStringLiteral("solde")));
  }
  for (const QJsonValue& v : reponse.value(QStringLiteral("mouvements")).toArray())
    if (v.isObject()) {
      const QJsonObject o = v.toObject();
      // A missing field becomes an empty string. The lambda refers to `o`, so it must not outlive
      // this turn of the loop.
      const auto champ = [&o](const char* nom) { return o.value(QLatin1String(nom)).toVariant().toString(); };
      r.mouvements << MouvementReleve{
          champ("devise"),
          champ("sens"),
          nombresRecus::exiger(o.value(QStringLiteral("montant")), QStringLiteral("montant")),
          champ("type"),
          champ("libelle"),
          champ("contrepartie_nom"),
          champ("date_operation"),
          champ("heure")};
    }
  return r;
}

}  // namespace

// Adds up one direction, separately for each currency, since amounts in different currencies
// cannot be summed. A currency without movement in that direction is absent from the map, not
// zero.
QMap<QString, double> RapportTresorerie::_totaux(const QString& sens) const {
  QMap<QString, double> totaux;
  for (const MouvementReleve& m : mouvements)
    if (m.sens == sens) totaux[m.devise] += m.montant;
  return totaux;
}

// Currencies of the opening come first, in the order received, then those met only in the
// movements. An opening in USD followed by movements in CDF and USD gives USD, CDF. Movements
// without a currency add nothing to the list.
QStringList RapportTresorerie::devises() const {
  QStringList liste = ordreOuverture;
  for (const MouvementReleve& m : mouvements)
    if (!m.devise.isEmpty() && !liste.contains(m.devise)) liste << m.devise;
  return liste;
}

// Opening plus entries minus exits for each currency: 100 + 50 - 30 gives 120. value() supplies 0
// for what is missing, so a currency that first appears during the period starts from zero, and
// one without movements closes at its opening balance.
QMap<QString, double> RapportTresorerie::cloture() const {
  const QMap<QString, double> entrees = _totaux(QStringLiteral("entree"));
  const QMap<QString, double> sorties = _totaux(QStringLiteral("sortie"));
  QMap<QString, double> resultat;
  for (const QString& d : devises())
    resultat.insert(d, ouverture.value(d) + entrees.value(d) - sorties.value(d));
  return resultat;
}

// The balance and currency are kept beside the formatted message, so that they remain available as
// values and need not be read back from the text.
FondsInsuffisants::FondsInsuffisants(double disponible, const QString& devise)
    : ErreurMeruva(QStringLiteral("Fonds insuffisants : disponible ") +
                   montants::formatMontant(disponible, devise)),
      _disponible(disponible),
      _devise(devise) {}

// Preferences are read at each call, not kept. Operations store the result in a local variable
// where several steps must agree on the same firm and mode. Only the exact text "oui" selects the
// server; an absent or different value means local work.
TresorerieCtx TresorerieService::contexte() {
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("internet_only")) == QLatin1String("oui"), p.texte(QStringLiteral("idm")),
          p.texte(QStringLiteral("idsuc")), p.texte(QStringLiteral("email")), p.texte(QStringLiteral("nom"))};
}

// ---- identifiers and server answers ----

void TresorerieService::setTirage(std::function<quint32(quint32)> tirage) {
  // Passing an empty function brings back the system generator, because _nouvelIu tests the
  // function before calling it.
  tirageTreso() = std::move(tirage);
}

// Prefix, timestamp to the millisecond, then four drawn characters: 32 to the power 4 gives
// 1,048,576 endings for the same millisecond. Uniqueness is likely but not checked here;
// iuLibreTreso does that against the local table.
QString TresorerieService::_nouvelIu(const QString& prefix) {
  // Thirty-two characters, leaving out I, O, 0 and 1, which are easily confused when read. The
  // length must match the 32 used in the draw and in the modulo below.
  static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  QString iu = prefix + horloge::maintenant().toString(formatsDate::kHorodatageMs);
  for (int i = 0; i < 4; ++i) {
    const quint32 n = tirageTreso() ? tirageTreso()(32) : QRandomGenerator::system()->bounded(32u);
    // The modulo keeps the index inside the alphabet even when a replaced draw ignores its bound:
    // 35 becomes 3 and gives 'D'.
    iu += QLatin1Char(kAlphabet[n % 32]);
  }
  return iu;
}

// The lookup has no condition on status, so the identifier of a withdrawn account still counts as
// taken. It matters because saving under an existing iu edits that account.
QString TresorerieService::nouvelIuCompte() {
  const QString idm = contexte().idm;
  return iuLibreTreso(QStringLiteral("CT"), [&](const QString& iu) {
    return !DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT 1 FROM comptes_tresorerie WHERE idm = ? AND iu = ? LIMIT 1"),
                          {idm, iu})
                .isEmpty();
  });
}

QString TresorerieService::nouvelIuMouvement() {
  const QString idm = contexte().idm;
  // A transfer's halves take the identifier as reference and as the stem of their own.
  return iuLibreTreso(QStringLiteral("MT"), [&](const QString& iu) {
    // Four clashes are looked for: a row with this iu, with the iu plus 'O', with the iu plus 'I',
    // or with it as reference. A free candidate can then serve a single movement or a transfer
    // without another check.
    return !DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT 1 FROM mouvements_tresorerie WHERE idm = ? AND "
                                         "(iu IN (?, ?, ?) OR reference = ?) LIMIT 1"),
                          {idm, iu, iu + QLatin1Char('O'), iu + QLatin1Char('I'), iu})
                .isEmpty();
  });
}

// Checks go from the outside in: transport, HTTP status, shape of the body, JSON syntax, then the
// status inside the answer. The order makes the error name the first thing that failed. With
// verifierStatut false the last check is left to the caller.
QJsonObject TresorerieService::decoder(const ReponseServeur& r, bool verifierStatut) {
  // No answer at all (time-out, no connection): the client's own failure.
  if (!r.ok() && (r.statutHttp == 0 || r.echec != EchecServeur::ErreurHttp)) r.leverSiEchec();
  // Any code but 200 stops here, so the body of an error page is never parsed.
  if (r.statutHttp != 200)
    throw ErreurMeruva(
        QStringLiteral("Serveur indisponible (HTTP %1). Verifiez que api_tresorerie.php est bien deploye.")
            .arg(r.statutHttp));
  QString corps = r.texte();
  // Leading blanks and line breaks are skipped so that the test on the first character sees the
  // real start of the answer.
  qsizetype debut = 0;
  while (debut < corps.size() && corps.at(debut).isSpace()) ++debut;
  corps = corps.mid(debut);
  // Captures the trimmed body by reference and quotes its first 200 characters, enough to
  // recognise an HTML page or a PHP message without filling the dialog.
  const auto nonJson = [&] {
    return ErreurMeruva(
        QStringLiteral("Reponse non-JSON du serveur (api_tresorerie.php absent ou en erreur). "
                       "Debut de la reponse : ") +
        corps.left(200));
  };
  // Catches a page or plain text before the parser does; a body that starts well but is cut short
  // is caught by the parse error below, with the same message.
  if (!corps.startsWith(QLatin1Char('{')) && !corps.startsWith(QLatin1Char('['))) throw nonJson();
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(corps.toUtf8(), &erreur);
  if (erreur.error != QJsonParseError::NoError) throw nonJson();
  // A JSON array passes the two tests above, but object() then gives an empty object.
  const QJsonObject objet = doc.object();
  if (verifierStatut && !serveur::status(objet)) {
    const QString message = serveur::message(objet);
    throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Erreur serveur") : message);
  }
  return objet;
}

// A value that cannot be read counts as 0. That suits sums over local rows; amounts received from
// the server are first put through nombresRecus.
double TresorerieService::enDouble(const QVariant& valeur) {
  return lecteurNombre::valeur(valeur).value_or(0);
}

// ---- accounts and balances ----

QCoro::Task<Rows> TresorerieService::comptes(bool avecSupprimes) {
  const TresorerieCtx ctx = contexte();
  // Without a firm there is nothing to list, and the server is not contacted.
  if (ctx.idm.isEmpty()) co_return Rows();
  if (ctx.online) {
    const QJsonObject reponse =
        co_await posterTreso(champsComptesListerTreso(ctx.idm, avecSupprimes), kDelaiCourtTreso);
    co_return lignesDataTreso(reponse);
  }
  co_await baseTreso();
  co_return comptesLocauxTreso(ctx.idm, avecSupprimes);
}

QCoro::Task<std::optional<Row>> TresorerieService::compte(QString iu) {
  if (iu.isEmpty()) co_return std::nullopt;
  const TresorerieCtx ctx = contexte();
  if (ctx.online) {
    // The account is picked out of the full list, withdrawn ones included, so each online lookup
    // costs a list request. Operations that look up two accounts, such as a transfer, make two.
    const Rows tous = co_await comptes(true);
    co_return parIuTreso(tous, iu);
  }
  if (ctx.idm.isEmpty()) co_return std::nullopt;
  co_await baseTreso();
  co_return compteLocalTreso(ctx.idm, iu);
}

QCoro::Task<SoldesTresorerie> TresorerieService::soldesParCompte() {
  const TresorerieCtx ctx = contexte();
  if (ctx.idm.isEmpty()) co_return SoldesTresorerie();
  if (ctx.online) {
    const QJsonObject reponse = co_await posterTreso(champsSoldesTreso(ctx.idm), kDelaiCourtTreso);
    SoldesTresorerie soldes;
    for (Row r : lignesDataTreso(reponse)) {
      // Comes before ajouterSoldeTreso, which reads the figure with enDouble and would take an
      // unreadable balance for 0.
      nombresRecus::exigerLigne(r, {QStringLiteral("solde")});
      ajouterSoldeTreso(soldes, r);
    }
    co_return soldes;
  }
  co_await baseTreso();
  co_return soldesLocauxTreso(ctx.idm);
}

// Locally one account (or one currency of it) is summed alone: the same figures as the firm's
// balances, through the balance index.
QCoro::Task<QMap<QString, double>> TresorerieService::soldesCompte(QString iu) {
  const TresorerieCtx ctx = contexte();
  if (iu.isEmpty() || ctx.idm.isEmpty()) co_return QMap<QString, double>();
  if (ctx.online) {
    const SoldesTresorerie soldes = co_await soldesParCompte();
    co_return soldes.value(iu);
  }
  co_await baseTreso();
  co_return soldesLocauxCompteTreso(ctx.idm, iu);
}

// Gives 0 for an empty account, currency or firm as well as for an account without movements, so
// the caller cannot tell these apart from a true zero. Online, the balances of the whole firm are
// fetched to read one figure.
QCoro::Task<double> TresorerieService::disponible(QString iu, QString devise) {
  const TresorerieCtx ctx = contexte();
  if (iu.isEmpty() || devise.isEmpty() || ctx.idm.isEmpty()) co_return 0.0;
  if (ctx.online) {
    const SoldesTresorerie soldes = co_await soldesParCompte();
    co_return soldes.value(iu).value(devise, 0.0);
  }
  co_await baseTreso();
  co_return disponibleLocalTreso(ctx.idm, iu, devise);
}

// Creates an account when `iu` is empty, edits the named one otherwise, and returns the identifier
// in both cases. The checks on the name come before any write, so a refusal leaves nothing behind.
QCoro::Task<QString> TresorerieService::enregistrerCompte(QString iu, QString nom, QString code,
                                                          QString genre, QString institution,
                                                          QString numeroCompte, QString devises,
                                                          QString titulaire, QString telephone,
                                                          QString note) {
  nom = nom.trimmed();
  if (nom.isEmpty()) throw ErreurMeruva(QStringLiteral("Le nom du compte est obligatoire"));
  const TresorerieCtx ctx = contexte();
  // Opened before the identifier is chosen: iuLibreTreso skips its search for duplicates while the
  // local database is not ready.
  if (!ctx.online) co_await baseTreso();
  const bool nouveau = iu.isEmpty();
  if (nouveau) iu = nouvelIuCompte();
  code = code.trimmed();
  // A code is made up for a new account only; an edit that clears the code keeps it empty.
  if (nouveau && code.isEmpty()) code = co_await codeLibre();
  // Only live accounts are compared, so the name of a withdrawn account can be used again.
  const Rows vivants = co_await comptes();
  verifierNomLibreTreso(vivants, iu, nom);

  Row ligne = ligneCompteTreso(ctx, iu, nom, code, genre, institution, numeroCompte, devises, titulaire,
                               telephone, note);
  if (ctx.online) {
    // Online the creation date has to travel with the row; locally ecrireCompteLocalTreso adds it
    // after finding that the account does not exist yet.
    if (nouveau) ligne.insert(QStringLiteral("date_creation"), aujourdhuiTreso());
    co_await posterTreso(champsAvecLigneTreso(QStringLiteral("compte_enregistrer"), ligne),
                         kDelaiEcritureTreso);
    co_return iu;
  }
  co_await baseTreso();
  ecrireCompteLocalTreso(ligne, iu, ctx.idm);
  co_return iu;
}

QCoro::Task<QString> TresorerieService::codeLibre() {
  const Rows tous = co_await comptes(true);
  co_return premierCodeLibreTreso(tous);
}

// The balances are read and judged before the account is touched: one currency that is not at zero
// throws and leaves it live. An empty iu does nothing.
QCoro::Task<> TresorerieService::supprimerCompte(QString iu) {
  if (iu.isEmpty()) co_return;
  const QMap<QString, double> soldes = co_await soldesCompte(iu);
  refuserSiSoldeTreso(soldes);
  const TresorerieCtx ctx = contexte();
  if (ctx.online) {
    co_await posterTreso(champsCompteSupprimerTreso(ctx.idm, iu), kDelaiCourtTreso);
    co_return;
  }
  co_await baseTreso();
  retirerCompteLocalTreso(ctx.idm, iu);
}

// ---- movements ----

Row TresorerieService::_ligneBase(const TresorerieCtx& ctx, const QString& compteIu, const QString& compteNom,
                                  const QString& date, const QString& devise,
                                  const std::optional<QString>& idSuc, double montant, const QString& iu,
                                  const QString& libelle, const QString& sens, const QString& type,
                                  const AutresChampsMouvement& autres) {
  // heure is the moment of writing, while date_operation is the date given by the caller, so a
  // backdated movement carries today's hour. Without an idSuc the row takes the user's own branch;
  // an empty idSuc is a given value and stays empty.
  return {{QStringLiteral("iu"), iu},
          {QStringLiteral("compte_iu"), compteIu},
          {QStringLiteral("compte_nom"), compteNom},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("sens"), sens},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("type"), type},
          {QStringLiteral("reference"), autres.reference},
          {QStringLiteral("contrepartie_iu"), autres.contrepartieIu},
          {QStringLiteral("contrepartie_nom"), autres.contrepartieNom},
          {QStringLiteral("caissier_iu"), autres.caissierIu},
          {QStringLiteral("libelle"), libelle},
          {QStringLiteral("date_operation"), date},
          {QStringLiteral("heure"), horloge::maintenant().toString(formatsDate::kHeureSecondes)},
          {QStringLiteral("user"), ctx.nom},
          {QStringLiteral("idm"), ctx.idm},
          {QStringLiteral("id_suc"), idSuc ? *idSuc : ctx.idsuc},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

// Common end of the single-row writers: deposits, withdrawals, expenses and the funding of a till.
// The row must be complete, as nothing is added online and only etat is added locally.
QCoro::Task<> TresorerieService::_ecrire(Row ligne) {
  if (contexte().online) {
    // The server holds an exit to the account's balance as the firm's other writes left it.
    verifierTransfertTreso(
        co_await posterTreso(champsAvecLigneTreso(QStringLiteral("mouvement_ajouter"), ligne),
                             kDelaiEcritureTreso, false),
        enTexte::valeur(ligne.value(QStringLiteral("devise"))));
    co_return;
  }
  co_await baseTreso();
  // The row is used twice: to compute the draw and, copied into the writer, to be stored.
  co_await tirerPuisPoserTreso(ligne, poserLigneTreso(ligne));
}

// Stores a row on the caller's transaction, so several calls succeed or fail together. A row whose
// iu and idm already exist is updated in place: writing the same movement twice does not count it
// twice.
void TresorerieService::_poserLigne(Executor& executor, const Row& ligne) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::tresorerie);
  // Works on a copy so that etat does not slip into the caller's row.
  Row copie = ligne;
  copie.insert(QStringLiteral("etat"), QStringLiteral("no"));
  const QString iu = enTexte::valeur(copie.value(QStringLiteral("iu")));
  const QString idm = enTexte::valeur(copie.value(QStringLiteral("idm")));
  // Without both keys an existing row cannot be recognised, and the row goes straight to the
  // insert.
  if (!iu.isEmpty() && !idm.isEmpty()) {
    const Rows existant = executor.rawQuery(
        QStringLiteral("SELECT id FROM mouvements_tresorerie WHERE iu = ? AND idm = ? LIMIT 1"), {iu, idm});
    if (!existant.isEmpty()) {
      executor.update(kTableMouvementsTreso, copie, QStringLiteral("id = ?"),
                      {existant.first().value(QStringLiteral("id"))});
      return;
    }
  }
  executor.insert(kTableMouvementsTreso, copie, Conflit::Replace);
}

// Money coming in cannot overdraw the account, so there is no check of funds. The amount is judged
// first, before any request or query.
QCoro::Task<> TresorerieService::apport(QString compteIu, QString date, QString devise, QString motif,
                                        double montant) {
  if (!montantValideTreso(montant)) throw ErreurMeruva(kMontantInvalideTreso);
  const Row c = co_await compteExigeTreso(compteIu);
  const Row ligne = ligneTreso(contexte(), compteIu, c, date, devise, std::nullopt, montant,
                               nouvelIuMouvement(), ouDefautTreso(motif, QStringLiteral("Apport de fonds")),
                               QStringLiteral("entree"), QStringLiteral("APPORT"));
  co_await _ecrire(ligne);
}

QCoro::Task<> TresorerieService::retrait(QString compteIu, bool controlerFonds, QString date, QString devise,
                                         QString motif, double montant) {
  if (!montantValideTreso(montant)) throw ErreurMeruva(kMontantInvalideTreso);
  const Row c = co_await compteExigeTreso(compteIu);
  // Placed before the row is built, so a refused withdrawal does not use up an identifier.
  if (controlerFonds) co_await controlerFondsTreso(compteIu, devise, montant);
  const Row ligne = libreSiNonControlee(
      ligneTreso(contexte(), compteIu, c, date, devise, std::nullopt, montant, nouvelIuMouvement(),
                 ouDefautTreso(motif, QStringLiteral("Retrait de fonds")), QStringLiteral("sortie"),
                 QStringLiteral("RETRAIT")),
      controlerFonds);
  co_await _ecrire(ligne);
}

// Moves money between two accounts as two rows, an exit and an entry of the same amount in the
// same currency, and returns the reference that links them. Passing that reference to annuler()
// cancels both halves.
QCoro::Task<QString> TresorerieService::transfert(QString versIu, QString depuisIu, bool controlerFonds,
                                                  QString date, QString devise, QString motif,
                                                  double montant) {
  if (!montantValideTreso(montant)) throw ErreurMeruva(kMontantInvalideTreso);
  if (versIu.isEmpty() || depuisIu.isEmpty())
    throw ErreurMeruva(QStringLiteral("Choisissez le compte de depart et le compte d'arrivee"));
  // The same account on both sides would give an exit and an entry that cancel out, two rows for
  // no change.
  if (versIu == depuisIu)
    throw ErreurMeruva(QStringLiteral("Le compte de depart et le compte d'arrivee sont les memes"));
  const Row depuis = co_await compteExigeTreso(depuisIu);
  const Row vers = co_await compteExigeTreso(versIu);
  if (controlerFonds) co_await controlerFondsTreso(depuisIu, devise, montant);

  const TresorerieCtx ctx = contexte();
  // One identifier serves as reference and as stem: a reference ending in "K7QA" gives halves
  // ending in "K7QAO" for the exit and "K7QAI" for the entry.
  const QString reference = nouvelIuMouvement();
  motif = motif.trimmed();
  const Row sortie = libreSiNonControlee(
      ligneTreso(ctx, depuisIu, depuis, date, devise, std::nullopt, montant, reference + QLatin1Char('O'),
                 motif.isEmpty() ? QStringLiteral("Transfert vers ") + nomDeTreso(vers) : motif,
                 QStringLiteral("sortie"), QStringLiteral("TRANSFERT_OUT"), QString(), versIu,
                 nomDeTreso(vers), reference),
      controlerFonds);
  // Mirror of the exit: account and counterpart change places, and the default wording names the
  // account the money came from. A reason typed by the user goes on both halves unchanged. Only
  // the exit can be marked as free of the balance.
  const Row entree =
      ligneTreso(ctx, versIu, vers, date, devise, std::nullopt, montant, reference + QLatin1Char('I'),
                 motif.isEmpty() ? QStringLiteral("Transfert depuis ") + nomDeTreso(depuis) : motif,
                 QStringLiteral("entree"), QStringLiteral("TRANSFERT_IN"), QString(), depuisIu,
                 nomDeTreso(depuis), reference);
  // Both halves leave in one request, so the server receives the transfer whole and never a lone
  // exit.
  if (ctx.online) {
    const QJsonObject reponse =
        co_await posterTreso(champsTransfertTreso(ctx.idm, reference, sortie, entree, controlerFonds),
                             kDelaiTransfertTreso, false);
    verifierTransfertTreso(reponse, devise);
    co_return reference;
  }
  co_await baseTreso();
  // Only the exit is drawn from the ceiling, then both rows are stored in one transaction.
  co_await tirerPuisPoserTreso(sortie, poserTransfertTreso(sortie, entree));
  co_return reference;
}

namespace {
// An expense's movement out of an account, as written online and through the write layer alike.
QCoro::Task<Row> ligneDepenseTreso(QString compteIu, QString date, QString devise, QString idSuc,
                                   QString libelle, QString reference, double montant, QString iu) {
  // Shared by depense and champsDepense. The row does not get the free-exit mark, so it stays held
  // to the balance wherever the ceiling judges it. The current user's email goes in as
  // caissier_iu.
  if (!montantValideTreso(montant)) throw ErreurMeruva(kMontantInvalideTreso);
  const Row c = co_await compteExigeTreso(compteIu);
  const TresorerieCtx ctx = TresorerieService::contexte();
  co_return ligneTreso(ctx, compteIu, c, date, devise, idSuc, montant, iu,
                       ouDefautTreso(libelle, QStringLiteral("Depense")), QStringLiteral("sortie"),
                       QStringLiteral("DEPENSE"), ctx.email, QString(), QString(), reference);
}
}  // namespace

QCoro::Task<> TresorerieService::depense(QString compteIu, QString date, QString devise, QString idSuc,
                                         QString libelle, QString reference, double montant) {
  const Row ligne = co_await ligneDepenseTreso(compteIu, date, devise, idSuc, libelle, reference, montant,
                                               nouvelIuMouvement());
  co_await _ecrire(ligne);
}

QCoro::Task<ChampsFormulaire> TresorerieService::champsDepense(QString compteIu, QString date, QString devise,
                                                               QString idSuc, QString libelle,
                                                               QString reference, double montant) {
  // Writes and sends nothing: it returns the same fields that _ecrire would post for this expense.
  // The identifier is fixed here, so sending these fields again names the same movement.
  const Row ligne = co_await ligneDepenseTreso(compteIu, date, devise, idSuc, libelle, reference, montant,
                                               nouvelIuMouvement());
  co_return champsAvecLigneTreso(QStringLiteral("mouvement_ajouter"), ligne);
}

ChampsFormulaire TresorerieService::champsAnnuler(const QString& reference, const QString& iu) {
  // The arguments change places on the way: this method takes reference first, the helper takes iu
  // first.
  return champsAnnulerTreso(contexte().idm, iu, reference);
}

// Builds an expense row without storing it, for a caller that already holds an executor. The
// account is read through that executor, so it is seen as the caller's own transaction sees it.
// Unlike depense(), it does not look at the mode and reads the local table in all cases.
Row TresorerieService::sortieDepense(Executor& executor, const QString& compteIu, const QString& date,
                                     const QString& devise, const QString& idSuc, const QString& libelle,
                                     const QString& reference, double montant) {
  if (!montantValideTreso(montant)) throw ErreurMeruva(kMontantInvalideTreso);
  const TresorerieCtx ctx = contexte();
  const Rows c =
      executor.rawQuery(QStringLiteral("SELECT * FROM comptes_tresorerie WHERE idm = ? AND iu = ? LIMIT 1"),
                        {ctx.idm, compteIu});
  if (compteIu.isEmpty() || c.isEmpty()) throw ErreurMeruva(kIntrouvableTreso);
  return ligneTreso(ctx, compteIu, c.first(), date, devise, idSuc, montant, nouvelIuMouvement(),
                    ouDefautTreso(libelle, QStringLiteral("Depense")), QStringLiteral("sortie"),
                    QStringLiteral("DEPENSE"), ctx.email, QString(), QString(), reference);
}

QList<plafonds::Demande> TresorerieService::tirages(const Row& ligne) { return tiragesTreso(ligne); }

// An invalid amount or an empty account means that no treasury account is involved, and the method
// returns without an error, where retrait would throw. An unknown account still throws.
QCoro::Task<> TresorerieService::sortiePourCaisse(QString caissierEmail, QString caissierNom,
                                                  QString compteIu, bool controlerFonds, QString date,
                                                  QString devise, double montant, QString idSuc,
                                                  QString libelle, QString reference) {
  if (!montantValideTreso(montant) || compteIu.isEmpty()) co_return;
  const Row c = co_await compteExigeTreso(compteIu);
  if (controlerFonds) co_await controlerFondsTreso(compteIu, devise, montant);
  // The identifier is derived, not drawn: reference "R7" gives "MTCR7". Writing the same funding
  // again locally therefore updates its row instead of adding a second exit. The cashier's email
  // fills both caissier_iu and contrepartie_iu.
  const Row ligne = libreSiNonControlee(
      ligneTreso(contexte(), compteIu, c, date, devise, idSuc, montant, QStringLiteral("MTC") + reference,
                 ouDefautTreso(libelle, QStringLiteral("Dotation de la caisse de ") + caissierNom),
                 QStringLiteral("sortie"), QStringLiteral("DOTATION_CAISSE"), caissierEmail, caissierEmail,
                 caissierNom, reference),
      controlerFonds);
  co_await _ecrire(ligne);
}

// The same exit for a caller that holds its own transaction: the row is returned, not stored, and
// nullopt stands for the cases where the other overload does nothing. The identifier and wording
// must stay the same in both.
std::optional<Row> TresorerieService::sortiePourCaisse(Executor& executor, const QString& caissierEmail,
                                                       const QString& caissierNom, const QString& compteIu,
                                                       bool controlerFonds, const QString& date,
                                                       const QString& devise, double montant,
                                                       const QString& idSuc, const QString& libelle,
                                                       const QString& reference) {
  if (!montantValideTreso(montant) || compteIu.isEmpty()) return std::nullopt;
  const TresorerieCtx ctx = contexte();
  const Rows c =
      executor.rawQuery(QStringLiteral("SELECT * FROM comptes_tresorerie WHERE idm = ? AND iu = ? LIMIT 1"),
                        {ctx.idm, compteIu});
  if (c.isEmpty()) throw ErreurMeruva(kIntrouvableTreso);
  if (controlerFonds)
    refuserAuDelaTreso(montant, soldePlafondTreso(executor, ctx.idm, compteIu, devise), devise);
  return libreSiNonControlee(
      ligneTreso(ctx, compteIu, c.first(), date, devise, idSuc, montant, QStringLiteral("MTC") + reference,
                 ouDefautTreso(libelle, QStringLiteral("Dotation de la caisse de ") + caissierNom),
                 QStringLiteral("sortie"), QStringLiteral("DOTATION_CAISSE"), caissierEmail, caissierEmail,
                 caissierNom, reference),
      controlerFonds);
}

void TresorerieService::annuler(Executor& executor, const QString& reference, const QString& iu) {
  // With neither key the statement would look for rows whose iu is empty; returning here keeps
  // such rows out of reach.
  if (reference.isEmpty() && iu.isEmpty()) return;
  annulerSurTreso(executor, contexte().idm, reference, iu);
}

QCoro::Task<> TresorerieService::annuler(QString reference, QString iu) {
  if (reference.isEmpty() && iu.isEmpty()) co_return;
  const TresorerieCtx ctx = contexte();
  if (ctx.online) {
    co_await posterTreso(champsAnnulerTreso(ctx.idm, iu, reference), kDelaiCourtTreso);
    co_return;
  }
  co_await baseTreso();
  annulerLocalTreso(ctx.idm, reference, iu);
}

// ---- history and statement ----

QString TresorerieService::typeFr(const QString& type) {
  // The lookup ignores case, so "apport" gives "Apport de fonds". An unknown type is returned as
  // received, which leaves something readable on screen.
  static const QHash<QString, QString> kLibelles{
      {QStringLiteral("APPORT"), QStringLiteral("Apport de fonds")},
      {QStringLiteral("RETRAIT"), QStringLiteral("Retrait de fonds")},
      {QStringLiteral("TRANSFERT_OUT"), QStringLiteral("Transfert (sortie)")},
      {QStringLiteral("TRANSFERT_IN"), QStringLiteral("Transfert (entree)")},
      {QStringLiteral("DOTATION_CAISSE"), QStringLiteral("Dotation a une caisse")},
      {QStringLiteral("RETOUR_CAISSE"), QStringLiteral("Retour d'une caisse")},
      {QStringLiteral("DEPENSE"), QStringLiteral("Depense")},
      {QStringLiteral("AJUSTEMENT"), QStringLiteral("Ajustement")}};
  return kLibelles.value(type.toUpper(), type);
}

// An empty account, branch or search text does not narrow the local list.
QCoro::Task<Rows> TresorerieService::historique(QString compteIu, QString idSuc, QString recherche) {
  const TresorerieCtx ctx = contexte();
  if (ctx.online) {
    const QJsonObject reponse = co_await posterTreso(
        champsHistoriqueTreso(ctx.idm, compteIu, idSuc, recherche), kDelaiHistoriqueTreso);
    co_return lignesDataTreso(reponse);
  }
  co_await baseTreso();
  co_return historiqueLocalTreso(ctx.idm, compteIu, idSuc, recherche);
}

QCoro::Task<RapportTresorerie> TresorerieService::rapport(QString compteIu, QString debut, QString fin,
                                                          QString idSuc) {
  const QStringList compte{compteIu};
  const QList<RapportTresorerie> r = co_await rapports(compte, debut, fin, idSuc);
  // value(0) gives an empty report rather than failing if the list came back empty.
  co_return r.value(0);
}

QCoro::Task<QList<RapportTresorerie>> TresorerieService::rapports(QStringList comptesIu, QString debut,
                                                                  QString fin, QString idSuc) {
  const TresorerieCtx ctx = contexte();
  if (ctx.online) {
    QList<RapportTresorerie> liste;
    // One request after another, so the reports follow the order of `comptesIu`. A failure on one
    // account throws and drops those already received, so the caller never gets a partial list.
    for (const QString& compteIu : comptesIu) {
      const QJsonObject reponse =
          co_await posterTreso(champsRapportTreso(ctx.idm, compteIu, debut, fin, idSuc), kDelaiRapportTreso);
      liste << rapportServeurTreso(reponse);
    }
    co_return liste;
  }
  co_await baseTreso();
  // Locally the accounts are read together in a single job on the worker's thread, with the same
  // order in the result.
  co_return co_await rapportsSurFilTreso(ctx.idm, comptesIu, debut, fin, idSuc);
}
