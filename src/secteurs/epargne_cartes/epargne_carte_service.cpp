/*
 * Serves the savings-card screens from two sources: the server's form endpoint when the device is
 * online-only, the SQL functions of epargneSql otherwise. An operation reloads the identity and
 * permissions, then branches on online(): the remote path goes through formulaire, a POST and
 * decoder, the local one awaits the database and runs a query or a transaction. The fields set by
 * refresh() are shared by the whole instance and stamp the rows and forms built here, so it runs
 * before contexte(), ligneOperation() or a POST. Local deposits and withdrawals first obtain an
 * agreement through plafonds or uneFois, then write.
 */
#include "secteurs/epargne_cartes/epargne_carte_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <algorithm>

#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/une_fois.h"
#include "secteurs/epargne_cartes/epargne_permissions.h"

namespace epargneCarteService {
namespace {
QString chemin() { return QString::fromLatin1(EpargneCarteService::kChemin); }
QString table(const char* t) { return QString::fromLatin1(t); }

// A deposit's rows, written after its draw: built outside the coroutine, which GCC 12 cannot hand a
// lambda.
std::function<bool()> ecritureDepot(Row depot, bool premier) {
  // Captured by value: the function handed back is called after this one has returned, when
  // references to `depot` and `premier` would dangle. The inner lambda can capture by reference
  // because the transaction runs it before it returns.
  return [=] {
    // A first deposit writes two rows, the deposit and its fee. Sharing one transaction keeps a
    // failure on the second from leaving a deposit without its fee.
    DatabaseService::instance().transaction(
        [&](Executor& tx) { epargneSql::ecrireDepot(tx, depot, premier); });
    // Reached only when the transaction did not throw, so the result is never false: a failed
    // write leaves as an exception.
    return true;
  };
}

// Money is paid against a member and a card number: two of either would split it between them.
void refuserMembreEnDouble(const QString& idm, const Row& v, const QString& sauf) {
  // The three values are trimmed here and the stored ones in the query, so stray spaces do not
  // hide a match; both names also go through lower(). "ABC " and "abc" with the same first name
  // and phone are one member.
  const QString nom = v.value(QStringLiteral("nom")).toString().trimmed();
  const QString prenom = v.value(QStringLiteral("prenom")).toString().trimmed();
  const QString tel = v.value(QStringLiteral("telephone")).toString().trimmed();
  // Without a name or a phone there is too little to tell two people apart, so such a row passes
  // unchecked. An empty first name is still compared: it matches a stored one that is empty or
  // NULL.
  if (nom.isEmpty() || tel.isEmpty()) return;
  // Looks through the whole firm, not just the branch, and only at live members (status '0'), so a
  // deleted member does not block being entered again. `iu <> sauf` leaves out the row being
  // saved, which would otherwise collide with itself on an update.
  if (!DatabaseService::instance()
           .rawQuery(
               QStringLiteral("SELECT 1 FROM membres_epargnes_cartes WHERE idm = ? AND status = '0' AND "
                              "iu <> ? AND lower(trim(nom)) = lower(?) AND "
                              "lower(trim(COALESCE(prenom, ''))) = lower(?) AND trim(telephone) = ? LIMIT 1"),
               {idm, sauf, nom, prenom, tel})
           .isEmpty())
    throw ErreurMeruva(QStringLiteral("Un membre avec ce nom et ce téléphone existe déjà."));
}

void refuserCarteEnDouble(const QString& idm, const QString& numero) {
  // Cards without a number are allowed and never compared with one another, so a firm may hold
  // several.
  if (numero.trimmed().isEmpty()) return;
  // Compares trimmed text, not numbers: "12 " meets "12" but "012" does not. A card already paid
  // out keeps status '0', so its number stays taken; only a deleted card gives its number back.
  if (!DatabaseService::instance()
           .rawQuery(QStringLiteral("SELECT 1 FROM cartes_membres WHERE idm = ? AND status = '0' AND "
                                    "trim(numero) = ? LIMIT 1"),
                     {idm, numero.trimmed()})
           .isEmpty())
    throw ErreurMeruva(QStringLiteral("Ce numéro de carte existe déjà."));
}

// Builds the fields of a POST: the action and identity first, then `champs`, each value turned to
// text by enTexte::formulaire. Both _post and _ecrireUneFois come through here, so a deposit's
// form has the same layout as a read's.
ChampsFormulaire formulaire(const QString& action, const QString& idm, const QString& idSuc,
                            const Row& champs) {
  Row tout{
      {QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  // Inserted after the three base fields, so a key present in both takes the value from `champs`.
  // A caller must therefore not use "action" as a column name: it would change the route asked
  // for.
  for (auto it = champs.begin(); it != champs.end(); ++it) tout.insert(it.key(), it.value());
  ChampsFormulaire f;
  for (auto it = tout.begin(); it != tout.end(); ++it)
    f << qMakePair(it.key(), enTexte::formulaire(it.value(), QString()));
  return f;
}

// Turns a raw reply into JSON or throws. The checks run from the outside in: transport, HTTP code,
// shape of the body, then the `status` the server puts in it. Past this point callers only deal
// with an accepted array or object.
QJsonValue decoder(const ReponseServeur& r) {
  if (r.statutHttp != 200) {
    // Code 0 means no HTTP answer came, so the reply raises its own, more precise error. Any other
    // code but 200 is reported by number, 500 giving "HTTP 500".
    if (r.statutHttp == 0) r.leverSiEchec();
    throw ErreurServeur(EchecServeur::ErreurHttp, QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  }
  const QString corps = r.texte().trimmed();
  // Keeps the first 120 characters of the body for the error text, enough to recognise an HTML
  // page or a server warning without showing all of it.
  const QString nonJson = QStringLiteral("Réponse non-JSON: ") + corps.left(120);
  // Checked before parsing so that plain text or HTML is refused whatever the parser would make of
  // it. An empty body fails here too, as it starts with neither bracket.
  if (!corps.startsWith(QLatin1Char('{')) && !corps.startsWith(QLatin1Char('[')))
    throw ErreurServeur(EchecServeur::ReponseIllisible, nonJson);
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(corps.toUtf8(), &erreur);
  if (erreur.error != QJsonParseError::NoError) throw ErreurServeur(EchecServeur::ReponseIllisible, nonJson);
  if (doc.isArray()) return doc.array();
  const QJsonObject o = doc.object();
  // An object is accepted when it has no `status` at all or a favourable one; a bare array,
  // returned above, has no place for a status. A refusal becomes an exception carrying the
  // server's message, or "Erreur serveur" when that message is empty.
  if (!o.contains(QStringLiteral("status")) || serveur::status(o)) return o;
  const QString m = serveur::message(o);
  throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
}

Rows lignes(const QJsonValue& reponse) {
  const QJsonValue liste = reponse.isObject() ? reponse.toObject().value(QStringLiteral("data")) : reponse;
  Rows lignes;
  // A missing or null list counts as no rows, not as an error. An accepted object without `data`
  // thus gives an empty list.
  if (!liste.isArray()) return lignes;
  for (const QJsonValue& v : liste.toArray()) {
    // One entry that is no object fails the whole list. Skipping it would show a shortened list,
    // or import part of a batch, with nothing to tell the user.
    if (!v.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide du serveur : ligne non objet."));
    lignes << v.toObject().toVariantMap();
  }
  return lignes;
}

// `data` of an object answer, or the answer itself; anything else is an empty object.
QJsonObject objet(const QJsonValue& reponse) {
  if (!reponse.isObject()) return {};
  const QJsonObject o = reponse.toObject();
  const QJsonValue d = o.value(QStringLiteral("data"));
  // Only an absent `data` falls back to the answer itself: {"count": 3} and {"data": {"count": 3}}
  // both lead to the count. A `data` that is null or a list becomes an empty object, and the
  // figures read from it fall to 0.
  if (d.isUndefined()) return o;
  return d.toObject();
}

// A number, or text that reads as one, else 0.

Row solde(double depot, double retrait, double frais) {
  // The one place where the balance is worked out, for server and local sums alike. With 1500
  // deposited, nothing withdrawn and a fee of 500, `solde` is 1000.
  return Row{{QStringLiteral("depot"), depot},
             {QStringLiteral("retrait"), retrait},
             {QStringLiteral("frais"), frais},
             {QStringLiteral("solde"), depot - retrait - frais}};
}

// The array is opened and closed even with no rows, so an empty table is still sent as a JSON
// list.
QByteArray jsonLignes(const Rows& lignes) {
  EcrivainJson j;
  j.debutTableau();
  for (const Row& l : lignes) j.valeur(l);
  j.finTableau();
  return j.texte();
}

// A form holds only text, so each of the three tables travels as one field containing a JSON
// array. The keys are the ones lotRecu reads on the way back.
Row formulaireTransfert(const LotEpargne& lot) {
  return Row{{QStringLiteral("membres"), QString::fromUtf8(jsonLignes(lot.membres))},
             {QStringLiteral("cartes"), QString::fromUtf8(jsonLignes(lot.cartes))},
             {QStringLiteral("operations"), QString::fromUtf8(jsonLignes(lot.operations))}};
}

// Sorts a downloaded batch into its three tables. A table missing from the answer becomes an empty
// list and the import then leaves that table alone.
LotEpargne lotRecu(const QJsonValue& reponse) {
  QJsonObject o = reponse.toObject();
  // The envelope is opened only when `data` is an object; otherwise the three lists are looked for
  // at the top level. This differs from objet(), which gives up on a `data` of another type.
  if (o.value(QStringLiteral("data")).isObject()) o = o.value(QStringLiteral("data")).toObject();
  LotEpargne lot;
  lot.membres = epargneCarteService::lignes(o.value(QStringLiteral("membres")));
  lot.cartes = epargneCarteService::lignes(o.value(QStringLiteral("cartes")));
  lot.operations = epargneCarteService::lignes(o.value(QStringLiteral("operations")));
  return lot;
}

// Starts a row with a single field; callers add the rest. Call it with its namespace: in `Row
// champs = epargneCarteService::champs(...)` the local variable already hides the bare name.
Row champs(const char* cle, const QVariant& valeur) { return Row{{QString::fromLatin1(cle), valeur}}; }
Row periode(const QString& debut, const QString& fin) {
  return Row{{QStringLiteral("date_debut"), debut}, {QStringLiteral("date_fin"), fin}};
}
}  // namespace
}  // namespace epargneCarteService

EpargneCarteService& EpargneCarteService::instance() {
  static EpargneCarteService s;
  return s;
}

// Reads the whole identity again, so a change of account, branch or mode in the preferences takes
// effect at the next operation without a restart. The instance is shared: an operation that
// resumes after a co_await sees the values of the latest reload.
void EpargneCarteService::refresh() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"), QStringLiteral("0"));
  _idSuc = p.texte(QStringLiteral("idsuc"), QStringLiteral("inconnu"));
  _internetOnly = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _nomUser = p.texte(QStringLiteral("nom"));
  _user = p.texte(QStringLiteral("email"));
  // Rows are stamped with `user` and the permission filters compare against it, so an account
  // without an e-mail is known by its name instead of an empty string.
  if (_user.isEmpty()) _user = _nomUser;
  EpargnePermissions::charger(p);
}

QString EpargneCarteService::genIu() {
  // The clock has millisecond steps: two rows in one tick take the next microsecond.
  return QString::number(microUnique()) + queueIu();
}

QString EpargneCarteService::nowSys() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

// Gathers the firm, the branch and the two permission filters for the SQL functions. A user
// without limits has no filter, passed on as an empty string, which the queries take as
// "everyone".
ContexteEpargne EpargneCarteService::contexte() const {
  return ContexteEpargne{_idm, _idSuc, EpargnePermissions::filtreMembres().value_or(QString()),
                         EpargnePermissions::filtreOperations().value_or(QString())};
}

// Builds a live operation row (status "0") for a deposit, a withdrawal or a card's sale. Each call
// mints a new `iu`, so build the row once per operation and reuse it: calling again for the same
// deposit would make a second one. The date is the operation's own, `sys` the moment of entry.
Row EpargneCarteService::ligneOperation(const QString& date, const QString& devise, const QString& iuCarte,
                                        const QString& iuMembre, const QString& membre, double mise,
                                        double montant, int cases, const QString& operation,
                                        const QString& sys) const {
  return Row{{QStringLiteral("date_operation"), date},
             {QStringLiteral("montant"), montant},
             {QStringLiteral("devise"), devise},
             {QStringLiteral("mise"), mise},
             {QStringLiteral("nombre_case"), cases},
             {QStringLiteral("iu_carte"), iuCarte},
             {QStringLiteral("iu_membre"), iuMembre},
             {QStringLiteral("membre"), membre},
             {QStringLiteral("operation"), operation},
             {QStringLiteral("iu"), genIu()},
             {QStringLiteral("status"), QStringLiteral("0")},
             {QStringLiteral("idm"), _idm},
             {QStringLiteral("id_suc"), _idSuc},
             {QStringLiteral("sys"), sys},
             {QStringLiteral("user"), _user},
             {QStringLiteral("nom_user"), _nomUser}};
}

// Takes its arguments by value so that the coroutine's frame holds them across the wait. The
// identity is read from the fields as they stand, so the caller must have run refresh() before.
QCoro::Task<QJsonValue> EpargneCarteService::_post(QString action, Row champs) {
  const ChampsFormulaire f = epargneCarteService::formulaire(action, _idm, _idSuc, champs);
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(epargneCarteService::chemin(), f,
                                                                             horloge::delaiMs(kDelaiMs));
  co_return epargneCarteService::decoder(r);
}

QCoro::Task<> EpargneCarteService::_ecrireUneFois(QString action, Row champs) {
  const ChampsFormulaire f = epargneCarteService::formulaire(action, _idm, _idSuc, champs);
  const QString chemin = epargneCarteService::chemin();
  // `iu` and `sys` are minted anew at each attempt. Left in the fingerprint, they would make a
  // second try of the same deposit look like another deposit; without them, the same card, date
  // and amount give the same fingerprint.
  const QStringList sauf{QStringLiteral("iu"), QStringLiteral("sys")};
  const QString empreinte = operationUnique::empreinte(chemin, f, sauf);
  // The complete form is sent, `iu` and `sys` included; only the fingerprint leaves them out.
  co_await operationUnique::ecrireSansCle(chemin, f, empreinte, kDelaiMs);
}

QCoro::Task<Rows> EpargneCarteService::_postList(QString action, Row champs) {
  const QJsonValue reponse = co_await _post(std::move(action), std::move(champs));
  co_return epargneCarteService::lignes(reponse);
}

// ---- members ---------------------------------------------------------------------------------------

QCoro::Task<Rows> EpargneCarteService::getMembres(QString recherche) {
  refresh();
  if (online()) {
    Row champs = epargneCarteService::champs("q", recherche);
    champs.insert(QStringLiteral("limit"), QString());
    champs.insert(QStringLiteral("offset"), QStringLiteral("0"));
    // The server has to apply the permission itself, so the filter travels with the request. The
    // local query takes the same value from contexte().
    champs.insert(QStringLiteral("user_filtre"), contexte().filtreMembres);
    co_return co_await _postList(QStringLiteral("get_membres"), champs);
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::membres(*db, contexte(), recherche);
}

// Saves a new member and returns its `iu`, the key its cards will refer to. Identity, status and
// moment are set after the caller's values and replace any given under the same names.
QCoro::Task<QString> EpargneCarteService::addMembre(Row valeurs) {
  refresh();
  const QString iuDonne = valeurs.value(QStringLiteral("iu")).toString();
  // An `iu` supplied by the caller is kept, so the caller can know the key beforehand; otherwise
  // one is minted.
  const QString iu = iuDonne.isEmpty() ? genIu() : iuDonne;
  valeurs.insert(QStringLiteral("iu"), iu);
  valeurs.insert(QStringLiteral("idm"), _idm);
  valeurs.insert(QStringLiteral("id_suc"), _idSuc);
  valeurs.insert(QStringLiteral("status"), QStringLiteral("0"));
  valeurs.insert(QStringLiteral("user"), _user);
  valeurs.insert(QStringLiteral("nom_user"), _nomUser);
  valeurs.insert(QStringLiteral("sys"), nowSys());
  if (online()) {
    // The reply is awaited for its errors alone: the key returned is the one sent, not one read
    // from the answer.
    co_await _post(QStringLiteral("add_membre"), valeurs);
    co_return iu;
  }
  // Awaited although the handle is not kept: the check and the insert below use the service
  // synchronously and need its database ready.
  co_await DatabaseService::instance().database();
  epargneCarteService::refuserMembreEnDouble(_idm, valeurs, iu);
  DatabaseService::instance().insert(epargneCarteService::table(epargneSql::kMembres), valeurs,
                                     Conflit::Replace);
  co_return iu;
}

// Changes only the columns in `valeurs`, for the row matched by `iu` within the firm. Online, `iu`
// has to join the form, as it is the only thing that tells the server which member is meant.
QCoro::Task<> EpargneCarteService::updateMembre(QString iu, Row valeurs) {
  refresh();
  if (online()) {
    valeurs.insert(QStringLiteral("iu"), iu);
    co_await _post(QStringLiteral("update_membre"), valeurs);
    co_return;
  }
  co_await DatabaseService::instance().database();
  epargneCarteService::refuserMembreEnDouble(_idm, valeurs, iu);
  DatabaseService::instance().update(epargneCarteService::table(epargneSql::kMembres), valeurs,
                                     QStringLiteral("iu = ? AND idm = ?"), QVariantList{iu, _idm});
}

// Marks the member with status "1" and keeps the row. Reads that ask for status '0' stop showing
// it, while its past cards and operations still have a member to refer to.
QCoro::Task<> EpargneCarteService::deleteMembre(QString iu) {
  refresh();
  if (online()) {
    co_await _post(QStringLiteral("delete_membre"), epargneCarteService::champs("iu", iu));
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(epargneCarteService::table(epargneSql::kMembres),
                                     epargneCarteService::champs("status", QStringLiteral("1")),
                                     QStringLiteral("iu = ? AND idm = ?"), QVariantList{iu, _idm});
}

// ---- cards -----------------------------------------------------------------------------------------

QCoro::Task<Rows> EpargneCarteService::getCartes(QString iuMembre) {
  refresh();
  if (online()) {
    Row champs = epargneCarteService::champs("iu_membre", iuMembre);
    // "oui" asks the server for what cartesActives selects locally: cards still running, without
    // those paid out.
    champs.insert(QStringLiteral("only_active"), QStringLiteral("oui"));
    champs.insert(QStringLiteral("user_filtre"), contexte().filtreMembres);
    co_return co_await _postList(QStringLiteral("get_cartes"), champs);
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::cartesActives(*db, contexte(), iuMembre);
}

// Creates a card and, when it was sold at a price, the operation that records the sale. The card
// and its sale share `sys` but have separate `iu`; the sale points to the card through `iu_carte`.
QCoro::Task<QString> EpargneCarteService::addCarte(Row valeurs, QString devisePrix, QString nomMembre,
                                                   double prix) {
  refresh();
  const QString iuDonne = valeurs.value(QStringLiteral("iu")).toString();
  const QString iu = iuDonne.isEmpty() ? genIu() : iuDonne;
  const QString sys = nowSys();
  valeurs.insert(QStringLiteral("iu"), iu);
  valeurs.insert(QStringLiteral("idm"), _idm);
  valeurs.insert(QStringLiteral("id_suc"), _idSuc);
  valeurs.insert(QStringLiteral("status"), QStringLiteral("0"));
  // A new card starts "en cours". ecrireRetrait moves it to "fait", and the lists of running and
  // archived cards are split on these two values.
  valeurs.insert(QStringLiteral("status_retrait"), QStringLiteral("en cours"));
  valeurs.insert(QStringLiteral("user"), _user);
  valeurs.insert(QStringLiteral("nom_user"), _nomUser);
  valeurs.insert(QStringLiteral("sys"), sys);
  const QString devise =
      devisePrix.isEmpty() ? valeurs.value(QStringLiteral("devise")).toString() : devisePrix;
  if (online()) {
    // The sale's details are added to a copy, as fields of the form. On this path no sale row is
    // built here: the server receives the price, its currency and the member's name.
    Row champs = valeurs;
    champs.insert(QStringLiteral("prix_carte"), montants::formatSimple(prix));
    champs.insert(QStringLiteral("devise_carte"), devise);
    champs.insert(QStringLiteral("membre"), nomMembre);
    co_await _post(QStringLiteral("add_carte"), champs);
    co_return iu;
  }
  Row vente;
  // A free card leaves `vente` empty and nothing is inserted for it. The sale has the operation
  // "carte" and 0 boxes, and the balance sums only deposits, withdrawals and fees, so the price
  // paid for a card never counts as savings.
  if (prix > 0) {
    vente = ligneOperation(valeurs.value(QStringLiteral("date_operation")).toString(), devise, iu,
                           valeurs.value(QStringLiteral("iu_membre")).toString(), nomMembre,
                           lecteurNombre::champ(valeurs, "mise"), prix, 0, QStringLiteral("carte"), sys);
  }
  co_await DatabaseService::instance().database();
  // Checked before the transaction opens, so a number already in use is refused with nothing
  // written.
  epargneCarteService::refuserCarteEnDouble(_idm, valeurs.value(QStringLiteral("numero")).toString());
  // The card and its sale are saved together or not at all: a sale without its card would be money
  // attached to nothing.
  DatabaseService::instance().transaction([&](Executor& tx) {
    epargneSql::inserer(tx, epargneCarteService::table(epargneSql::kCartes), valeurs);
    if (!vente.isEmpty()) epargneSql::inserer(tx, epargneCarteService::table(epargneSql::kOperations), vente);
  });
  co_return iu;
}

// ---- deposits, withdrawals, balance -----------------------------------------------------------------

QCoro::Task<bool> EpargneCarteService::hasDepot(QString iuCarte) {
  refresh();
  if (online()) {
    const QJsonValue r =
        co_await _post(QStringLiteral("has_depot"), epargneCarteService::champs("iu_carte", iuCarte));
    // A count that is missing or unreadable is taken as 0, that is, as no deposit yet. addDepot
    // relies on this answer to decide on the fee.
    co_return lecteurNombre::valeur(epargneCarteService::objet(r).value(QStringLiteral("count")).toVariant())
            .value_or(0) > 0;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::aDepot(*db, contexte(), iuCarte);
}

// Records `cases` boxes at `mise` each: 3 boxes at 500 make a deposit of 1500. The card's first
// deposit also brings a fee of one stake, here 500, leaving a balance of 1000.
QCoro::Task<> EpargneCarteService::addDepot(QString date, QString devise, QString iuCarte, QString iuMembre,
                                            QString membre, double mise, int cases) {
  // Must stay first: hasDepot also runs refresh(), and ligneOperation below stamps the row with
  // the fields it loads. The question also has to be asked before the write, after which the card
  // would always have a deposit.
  const bool premier = !(co_await hasDepot(iuCarte));
  const Row depot = ligneOperation(date, devise, iuCarte, iuMembre, membre, mise, cases * mise, cases,
                                   QStringLiteral("depot"), nowSys());
  if (online()) {
    Row champs = depot;
    // The fee is not sent as a row; the server is only told whether this is the card's first
    // deposit.
    champs.insert(QStringLiteral("premier"), premier ? QStringLiteral("oui") : QStringLiteral("non"));
    co_await _ecrireUneFois(QStringLiteral("add_depot"), champs);
    co_return;
  }
  // The card's boxes are the firm's: another device may be filling the same card.
  Row evenement = depot;
  evenement.insert(QLatin1String(evenementRefuse::kColonne), enTexte::champ(depot, "iu"));
  // The pointer is followed at once, so kCasesCarte must remain a name that plafonds knows.
  const plafonds::Plafond& boites = *plafonds::parNom(QString::fromLatin1(plafonds::kCasesCarte));
  const QList<QJsonObject> lignes{QJsonObject::fromVariantMap(evenement)};
  // The write is handed over, not run here, so that the boxes are drawn before any row exists. The
  // row carries its own `iu` as event key, and the fee, copied from it later, carries the same
  // one.
  co_await plafonds::tirerPuisEcrire(plafonds::demandes(boites, lignes), _idm,
                                     epargneCarteService::ecritureDepot(evenement, premier));
}

// Pays a card out. The amount comes from the caller and is not compared here with the balance;
// what is guarded is that the card is paid once, by the claim below and again by ecrireRetrait
// inside the transaction.
QCoro::Task<> EpargneCarteService::addRetrait(QString date, QString devise, QString iuCarte, QString iuMembre,
                                              QString membre, double mise, double montant) {
  refresh();
  Row retrait = ligneOperation(date, devise, iuCarte, iuMembre, membre, mise, montant, 0,
                               QStringLiteral("retrait"), nowSys());
  if (online()) {
    // The route refuses a card another device pays out, saying where.
    Row champs = retrait;
    champs.insert(QStringLiteral("poste"), uneFois::poste());
    co_await _ecrireUneFois(QStringLiteral("add_retrait"), champs);
    co_return;
  }
  // Another device may be paying the same card out: the server decides which one does.
  const QString iu = enTexte::champ(retrait, "iu");
  // The claim is for the card (`iuCarte`), while the withdrawal's `iu` says which payment asks for
  // it. Two devices paying the same card thus compete for the same thing with different payments.
  const uneFois::Demande demande{
      uneFois::kRetraitCarte, QStringList{iuCarte}, iu, iu, montant, devise, membre};
  // The guard is built as soon as the claim is granted and covers everything up to fait(),
  // including the opening of the database and a refusal by ecrireRetrait.
  uneFois::RenduSiEchec rendu(co_await uneFois::prendre(demande), demande);
  // The pay-out is its own event: refused whole when another device paid the card out first.
  retrait.insert(QLatin1String(evenementRefuse::kColonne), iu);
  co_await DatabaseService::instance().database();
  DatabaseService::instance().transaction([&](Executor& tx) { epargneSql::ecrireRetrait(tx, retrait); });
  // Called last, once the transaction has returned. Any earlier and a write that then failed would
  // already be counted as done.
  rendu.fait();
}

// Takes three sums from either source and passes them to solde(), so a balance sent by the server
// is ignored in favour of the same subtraction used locally.
QCoro::Task<Row> EpargneCarteService::getSolde(QString iuCarte) {
  refresh();
  Row sommes;
  if (online()) {
    const QJsonValue r =
        co_await _post(QStringLiteral("get_solde_carte"), epargneCarteService::champs("iu_carte", iuCarte));
    sommes = epargneCarteService::objet(r).toVariantMap();
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    sommes = epargneSql::sommesCarte(*db, contexte(), iuCarte);
  }
  co_return epargneCarteService::solde(lecteurNombre::champ(sommes, "depot"),
                                       lecteurNombre::champ(sommes, "retrait"),
                                       lecteurNombre::champ(sommes, "frais"));
}

QCoro::Task<Rows> EpargneCarteService::getOperationsCarte(QString iuCarte) {
  refresh();
  if (online())
    co_return co_await _postList(QStringLiteral("get_operations_carte"),
                                 epargneCarteService::champs("iu_carte", iuCarte));
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::operationsCarte(*db, contexte(), iuCarte);
}

// Locally, removing a deposit takes its fee along, and a deposit or fee of a paid card is refused;
// both happen in supprimerOperation, in one transaction, so a deposit is never removed with its
// fee left behind.
QCoro::Task<> EpargneCarteService::deleteOperation(QString iu) {
  refresh();
  if (online()) {
    co_await _post(QStringLiteral("delete_operation"), epargneCarteService::champs("iu", iu));
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().transaction(
      [&](Executor& tx) { epargneSql::supprimerOperation(tx, _idm, iu); });
}

// ---- periods and figures -----------------------------------------------------------------------------

QCoro::Task<Rows> EpargneCarteService::getOperationsPeriode(QString debut, QString fin, QString operation,
                                                            QString user) {
  refresh();
  // The permission wins over the request: a user limited to his own operations gets those even if
  // the screen asks for someone else's. `user` counts only when there is no limit.
  const QString filtre = contexte().filtreOperations.isEmpty() ? user : contexte().filtreOperations;
  if (online()) {
    Row champs = epargneCarteService::periode(debut, fin);
    champs.insert(QStringLiteral("user"), filtre);
    champs.insert(QStringLiteral("operation"), operation);
    co_return co_await _postList(QStringLiteral("get_operations_periode"), champs);
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::operationsPeriode(*db, contexte(), debut, fin, filtre, operation);
}

QCoro::Task<Rows> EpargneCarteService::getHistoriquePeriode(QString debut, QString fin, QString recherche) {
  refresh();
  // The search is not forwarded here, so a caller has to filter these rows itself. They also have
  // every column of an operation, where the local query returns a short list.
  if (online()) co_return co_await getOperationsPeriode(debut, fin);
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::historiquePeriode(*db, contexte(), debut, fin, contexte().filtreOperations,
                                          recherche);
}

QCoro::Task<Rows> EpargneCarteService::getCartesArchivees(QString debut, QString fin, QString recherche) {
  refresh();
  if (online()) {
    Row champs = epargneCarteService::periode(debut, fin);
    champs.insert(QStringLiteral("q"), recherche);
    champs.insert(QStringLiteral("user_filtre"), contexte().filtreMembres);
    co_return co_await _postList(QStringLiteral("get_cartes_archivees"), champs);
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::cartesArchivees(*db, contexte(), debut, fin, recherche);
}

QCoro::Task<Row> EpargneCarteService::getStats() {
  refresh();
  if (online()) {
    Row champs = epargneCarteService::champs("user_filtre", contexte().filtreMembres);
    // Two permissions apply to one set of figures: the first limits members and cards, this one
    // the savings per currency. A user may be limited in one and not in the other.
    champs.insert(QStringLiteral("user_ops"), contexte().filtreOperations);
    const QJsonValue r = co_await _post(QStringLiteral("get_stats"), champs);
    co_return epargneCarteService::objet(r).toVariantMap();
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::stats(*db, contexte());
}

// Lists the users who can be chosen as a filter. Empty names are dropped here for the server's
// list and by the query for the local one.
QCoro::Task<QStringList> EpargneCarteService::getUsers() {
  refresh();
  if (online()) {
    QStringList u;
    const Rows lignes = co_await _postList(QStringLiteral("get_users"));
    for (const Row& r : lignes)
      if (const QString x = r.value(QStringLiteral("user")).toString(); !x.isEmpty()) u << x;
    co_return u;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::users(*db, contexte());
}

QCoro::Task<Rows> EpargneCarteService::getDepensesPeriode(QString debut, QString fin) {
  refresh();
  if (online())
    co_return co_await _postList(QStringLiteral("get_depenses_periode"),
                                 epargneCarteService::periode(debut, fin));
  Executor* db = co_await DatabaseService::instance().database();
  co_return epargneSql::depensesPeriode(*db, contexte(), debut, fin);
}

// ---- transfer ----------------------------------------------------------------------------------------

QCoro::Task<int> EpargneCarteService::exportVersServeur(QString debut, QString fin) {
  refresh();
  Executor* db = co_await DatabaseService::instance().database();
  // Reads the local tables without looking at online(): the transfer exists to carry local rows to
  // the server. The period limits cards and operations, while the members of the branch all go.
  const Row champs =
      epargneCarteService::formulaireTransfert(epargneSql::lignesPeriode(*db, contexte(), debut, fin));
  const QJsonValue r = co_await _post(QStringLiteral("sync_import"), champs);
  // The count is the server's own; an answer without a readable one gives 0, which does not by
  // itself mean that the sending failed, since failures throw.
  co_return int(
      lecteurNombre::valeur(epargneCarteService::objet(r).value(QStringLiteral("count")).toVariant())
          .value_or(0));
}

// Downloads, decodes, then writes. The answer is fully read before the transaction opens, so a cut
// or a malformed row leaves the local tables as they were. The result counts rows added or
// updated, not rows received.
QCoro::Task<int> EpargneCarteService::importerDepuisServeur(QString debut, QString fin) {
  refresh();
  const QJsonValue r =
      co_await _post(QStringLiteral("sync_export"), epargneCarteService::periode(debut, fin));
  const LotEpargne lot = epargneCarteService::lotRecu(r);
  co_await DatabaseService::instance().database();
  const QString idm = _idm;
  co_return DatabaseService::instance().transaction(
      [&](Executor& tx) { return epargneSql::importer(tx, idm, lot); });
}
