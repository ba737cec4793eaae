/*
 * Does the data work of the exchange desk: currency pairs with their two rates, and exchange
 * operations with the till movements that go with them. Pairs and operations have two paths,
 * online through the server and offline through the local tables produits_change and
 * operations_changes. An exchange passes the capital rule, the calculation and the funds check,
 * and is then recorded with one iu shared by the operation and its movements, by which a
 * cancellation finds them again. Business refusals come back as text in the result, while server
 * failures are thrown as ErreurMeruva. Deleting sets status to '1' and keeps the row.
 */
#include "secteurs/change/services_change.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/change_reglages.h"

// One address for pairs and one for operations; the action field of the form says what is asked.
const QString ServicesChange::kCheminPaires = QStringLiteral("/meruva/mob/api_produits_change.php");
const QString ServicesChange::kCheminOperations = QStringLiteral("/meruva/mob/api_operations_change.php");

namespace servicesChange {
namespace {
// Tails already given in the current second.
QString secondeDerniere;
// Goes with secondeDerniere: nouvelIu() empties the set when the second changes, so it holds the
// tails of one second at most. Neither has a lock, so the calls must come from one thread.
QSet<QString> queues;

// A rate or an amount as typed: one decimal comma or point, no other text.
std::optional<double> saisie(const QString& texte) {
  // Blank text gives no value rather than a rate of 0.
  const QString t = texte.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return lecteurNombre::lire(t);
}

// Doubles go through formatSimple() because QVariant's own text for them may use an exponent.
QString texte(const QVariant& v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return montants::formatSimple(v.toDouble());
  return v.toString();
}

}  // namespace
}  // namespace servicesChange

// Returns the JSON when the HTTP code is 200, the body is JSON and its status is true; everything
// else throws with the most precise text at hand. Example: a 500 whose JSON holds a message throws
// that message, and a 502 with an HTML page throws "HTTP 502".
QCoro::Task<QJsonObject> ServicesChange::poster(QString chemin, ChampsFormulaire champs, int delaiMs) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(chemin, champs, horloge::delaiMs(delaiMs));
  // Without an HTTP status there is no answer to read, so this test comes before the JSON is
  // looked at.
  if (r.statutHttp == 0 && !r.ok()) throw ErreurMeruva(r.texteEchec());
  const bool json = r.lireJson();
  if (r.statutHttp != 200) {
    if (json && !serveur::message(r.json).isEmpty()) throw ErreurMeruva(serveur::message(r.json));
    throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  }
  if (!json) throw ErreurMeruva(r.texteEchec());
  // A 200 can still carry a refusal: the status inside the body decides, and its message is what
  // the user gets to read.
  if (!serveur::status(r.json)) {
    const QString m = serveur::message(r.json);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
  }
  co_return r.json;
}

// An identifier is the current second followed by a tail from queueIu(). Within one second a tail
// already given is drawn again; in the next second it may serve once more, since the first part
// differs.
QString ServicesChange::nouvelIu() {
  const QString seconde = horloge::maintenant().toString(formatsDate::kHorodatage);
  if (seconde != servicesChange::secondeDerniere) {
    servicesChange::secondeDerniere = seconde;
    servicesChange::queues.clear();
  }
  QString queue;
  do {
    queue = queueIu();
  } while (servicesChange::queues.contains(queue));
  servicesChange::queues.insert(queue);
  return seconde + queue;
}

// Server and local rows may hold their numbers as text, so both pass here before use. An
// unreadable rate becomes 0, and so does an unreadable id, the value enregistrerPaire() takes for
// a new pair.
QVariantMap ServicesChange::normaliserPaire(QVariantMap paire) {
  paire.insert(QStringLiteral("id"), lecteurNombre::entier(paire.value(QStringLiteral("id"))).value_or(0));
  for (const char* c : {"taux_achat", "taux_vente"})
    paire.insert(QString::fromLatin1(c),
                 lecteurNombre::valeur(paire.value(QString::fromLatin1(c))).value_or(0));
  return paire;
}

// Lists the pairs of the current firm and branch. Errors go up to the caller, unlike in
// chargerOperations(), which logs them and returns an empty list.
QCoro::Task<QList<QVariantMap>> ServicesChange::chargerPaires(bool enLigne) {
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  QList<QVariantMap> paires;
  if (enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("list")},
                                  {QStringLiteral("idm"), idm},
                                  {QStringLiteral("id_suc"), idSuc}};
    const QJsonObject r = co_await poster(kCheminPaires, champs);
    for (const QJsonValue& v : serveur::data(r).toArray())
      paires << normaliserPaire(v.toObject().toVariantMap());
    co_return paires;
  }
  Executor* db = co_await DatabaseService::instance().database();
  const QVariantList args{idm, idSuc};
  for (const Row& r :
       db->rawQuery(QStringLiteral("SELECT * FROM produits_change WHERE status = '0' AND idm = ? "
                                   "AND id_suc = ? ORDER BY id DESC"),
                    args))
    paires << normaliserPaire(r);
  co_return paires;
}

// Gives the first reason to refuse the form, or an empty text when it can be saved. Equal
// currencies are tested after both are known to be filled, so two empty fields get the message
// about the missing currency.
QString ServicesChange::refusSaisie(const SaisiePaire& s) {
  if (s.provenance.isEmpty()) return QStringLiteral("Sélectionnez la devise de provenance");
  if (s.restituer.isEmpty()) return QStringLiteral("Sélectionnez la devise à restituer");
  if (s.provenance == s.restituer)
    return QStringLiteral("La devise de provenance et celle restituée doivent être différentes");
  if (s.operation.isEmpty()) return QStringLiteral("Choisissez l'opération (Multiplier ou Diviser)");
  if (s.typeTaux.isEmpty()) return QStringLiteral("Choisissez le type de taux (Achat ou Vente)");
  if (const auto achat = tauxChange::saisie(s.tauxAchat, QStringLiteral("Taux d'achat"), 0); !achat)
    return lecteurNombre::refusAvecRaison(QStringLiteral("Taux d'achat invalide"), achat.refus);
  if (const auto vente = tauxChange::saisie(s.tauxVente, QStringLiteral("Taux de vente"), 0); !vente)
    return lecteurNombre::refusAvecRaison(QStringLiteral("Taux de vente invalide"), vente.refus);
  return {};
}

// A question to confirm and not a refusal: enregistrerPaire() does not ask it, so the caller has
// to do so before saving. Example: buying at 2850 and selling at 2800 gives the text, while equal
// rates do not. Invalid rates give nothing here, as refusSaisie() reports them.
QString ServicesChange::avisTaux(const SaisiePaire& s) {
  const auto achat = tauxChange::saisie(s.tauxAchat, {}, 0), vente = tauxChange::saisie(s.tauxVente, {}, 0);
  if (!achat || !vente || !(*achat > *vente)) return {};
  return QStringLiteral(
             "Le taux d'achat (%1) dépasse le taux de vente (%2) : le bureau achèterait plus cher "
             "qu'il ne vend. Enregistrer quand même ?")
      .arg(montants::formatQuantiteFr(*achat), montants::formatQuantiteFr(*vente));
}

// The direction counts: USD to FC and FC to USD are two couples. The pair's own id is left out, or
// an edited pair would find itself and could not be saved. Offline, a deleted pair no longer
// counts, so its couple can be created again.
QCoro::Task<bool> ServicesChange::coupleExiste(SaisiePaire s, bool enLigne) {
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  if (enLigne) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("combination")},
                            {QStringLiteral("provenance"), s.provenance},
                            {QStringLiteral("restituer"), s.restituer},
                            {QStringLiteral("idm"), idm},
                            {QStringLiteral("id_suc"), idSuc}};
    if (s.id != 0) champs.append({QStringLiteral("exclude_id"), QString::number(s.id)});
    const QJsonObject r = co_await poster(kCheminPaires, champs);
    // A strict comparison: the JSON value true counts, while the text "true" or the number 1 would
    // not.
    co_return r.value(QStringLiteral("exists")) == QJsonValue(true);
  }
  Executor* db = co_await DatabaseService::instance().database();
  const QVariantList args{s.provenance, s.restituer, idm, idSuc, s.id};
  const Rows r =
      db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits_change WHERE provenance = ? AND "
                                  "restituer = ? AND idm = ? AND id_suc = ? AND status = '0' AND id <> ?"),
                   args);
  co_return r.value(0).value(QStringLiteral("n")).toLongLong() > 0;
}

// Issue holds a message and a colour name: orange for a refusal with nothing written, bleu for a
// change, vert for a creation. A server error is thrown by poster() instead.
QCoro::Task<ServicesChange::Issue> ServicesChange::enregistrerPaire(SaisiePaire s, bool enLigne) {
  if (const QString refus = refusSaisie(s); !refus.isEmpty())
    co_return Issue{refus, QStringLiteral("orange")};
  if (co_await coupleExiste(s, enLigne))
    co_return Issue{QStringLiteral("Ce couple de devises existe déjà"), QStringLiteral("orange")};
  // Relies on refusSaisie() having accepted both rates above: a blank rate has no value to
  // dereference.
  const double achat = *servicesChange::saisie(s.tauxAchat), vente = *servicesChange::saisie(s.tauxVente);
  // One list of columns feeds the online form and the local row, so a column added here reaches
  // both.
  QList<std::pair<QString, QVariant>> valeurs{
      {QStringLiteral("provenance"), s.provenance}, {QStringLiteral("restituer"), s.restituer},
      {QStringLiteral("taux_achat"), achat},        {QStringLiteral("taux_vente"), vente},
      {QStringLiteral("operation"), s.operation},   {QStringLiteral("type_taux"), s.typeTaux}};
  // Online, a pair a device pushed has a negative id.
  const bool modification = s.id != 0;
  // Firm, branch, status and iu are given at creation and left out of a change, so that an edited
  // pair keeps its owner and its identifier.
  if (!modification)
    valeurs << std::pair<QString, QVariant>{QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))}
            << std::pair<QString, QVariant>{QStringLiteral("id_suc"),
                                            preference::texte(QStringLiteral("idsuc"))}
            << std::pair<QString, QVariant>{QStringLiteral("status"), QStringLiteral("0")}
            << std::pair<QString, QVariant>{QStringLiteral("iu"), nouvelIu()};
  if (enLigne) {
    ChampsFormulaire champs{
        {QStringLiteral("action"), modification ? QStringLiteral("update") : QStringLiteral("insert")}};
    // A change names its firm: the server changes only that firm's rows.
    if (modification)
      champs << QPair<QString, QString>{QStringLiteral("id"), QString::number(s.id)}
             << QPair<QString, QString>{QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))};
    for (const auto& [c, v] : valeurs) champs.append({c, servicesChange::texte(v)});
    co_await poster(kCheminPaires, champs);
  } else {
    co_await DatabaseService::instance().database();
    Row ligne;
    for (const auto& [c, v] : valeurs) ligne.insert(c, v);
    if (modification) {
      const QVariantList args{s.id};
      DatabaseService::instance().update(QStringLiteral("produits_change"), ligne, QStringLiteral("id = ?"),
                                         args);
    } else {
      // 'no' marks a row still to be sent, as opposed to the 'ok' that importerOperations() gives
      // to rows coming from the server.
      ligne.insert(QStringLiteral("etat"), QStringLiteral("no"));
      DatabaseService::instance().insert(QStringLiteral("produits_change"), ligne, Conflit::Replace);
    }
  }
  co_return modification ? Issue{QStringLiteral("Service change modifié"), QStringLiteral("bleu")}
                         : Issue{QStringLiteral("Service change ajouté"), QStringLiteral("vert")};
}

// Sets a flag instead of removing the row: status '1' takes the pair out of the local lists, and
// etat 'no' marks the change itself as still to be sent.
QCoro::Task<> ServicesChange::supprimerPaire(qint64 id, bool enLigne) {
  if (enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("update_status")},
                                  {QStringLiteral("id"), QString::number(id)},
                                  {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
                                  {QStringLiteral("status"), QStringLiteral("1")}};
    co_await poster(kCheminPaires, champs, 10000);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const QVariantList args{id};
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE produits_change SET status = '1', etat = 'no' WHERE id = ?"), args);
}

// A type_taux other than "vente" takes the buying rate. Example: with 2800 for buying and 2850 for
// selling, "vente" gives 2850. An unreadable rate gives 0, and montantRemis() then gives 0 for
// both kinds of operation.
double ServicesChange::tauxApplique(const QVariantMap& paire) {
  const bool vente = paire.value(QStringLiteral("type_taux")).toString() == QLatin1String("vente");
  return lecteurNombre::valeur(
             paire.value(vente ? QStringLiteral("taux_vente") : QStringLiteral("taux_achat")))
      .value_or(0);
}

namespace servicesChange {
namespace {
bool divise(const QVariantMap& paire) {
  return paire.value(QStringLiteral("operation")).toString() == QLatin1String("diviser");
}
// A rate of 0 gives 0 here; the plain division would put an infinite amount or a NaN into the
// rows.
double quotient(double x, double taux) { return taux == 0 ? 0.0 : x / taux; }

// Turns an optional movement into the list that tirages() takes; without a movement the list is
// empty.
QList<Row> presents(const std::optional<Row>& ligne) { return ligne ? QList<Row>{*ligne} : QList<Row>(); }

// The row and its movements stand or fall together: a till without its exchange, or the reverse,
// would leave the balances wrong.
std::function<bool()> ecriture(const QVariantMap& ligne, const std::optional<Row>& entree,
                               const std::optional<Row>& sortie) {
  // Captured by copy: the function is handed to plafonds::tirerPuisEcrire() to be run there, and
  // so depends on no variable of its caller.
  return [ligne, entree, sortie] {
    DatabaseService::instance().transaction([&](Executor& ex) {
      Row r = ligne;
      r.insert(QStringLiteral("etat"), QStringLiteral("no"));
      // Drops the fields the local table has no column for, which would make the insertion fail.
      // etat is set before this, so it goes through the same filter.
      r = DatabaseService::filtrerColonnes(ex, QStringLiteral("operations_changes"), r);
      ex.insert(QStringLiteral("operations_changes"), r, Conflit::Replace);
      CaisseChangeService::poser(ex, entree);
      CaisseChangeService::poser(ex, sortie);
    });
    return true;
  };
}
}  // namespace
}  // namespace servicesChange

// Example at a rate of 2850: multiplying, 100 USD gives 285000 FC; dividing, 285000 FC gives 100
// USD.
double ServicesChange::montantRemis(const QVariantMap& paire, double recu) {
  const double r = tauxApplique(paire);
  return servicesChange::divise(paire) ? servicesChange::quotient(recu, r) : recu * r;
}

// The gap between the amount converted at the buying rate and at the selling rate, in the currency
// handed out; type_taux plays no part. Example with 2800 and 2850: multiplying 100 gives 285000 -
// 280000 = 5000, and dividing 280000 gives 100 against 98.25, about 1.75. abs() is needed because
// the larger result changes side between the two operations.
double ServicesChange::profit(const QVariantMap& paire, double recu) {
  const double a = lecteurNombre::champ(paire, "taux_achat");
  const double v = lecteurNombre::champ(paire, "taux_vente");
  if (servicesChange::divise(paire))
    return std::abs(servicesChange::quotient(recu, v) - servicesChange::quotient(recu, a));
  return std::abs(recu * v - recu * a);
}

// nonNul also turns down an amount of 0, which would record an exchange of nothing.
lecteurNombre::MontantSaisi ServicesChange::lireMontant(const QString& texte) {
  lecteurNombre::ReglesMontant r;
  r.nonNul = true;
  return lecteurNombre::montant(texte, QStringLiteral("Montant reçu"), r);
}

// Checks first, then writes: each refusal returns with its text in the first field and an empty
// row, before anything is recorded. recu is expected to come from lireMontant(). The arguments are
// taken by value, since the coroutine waits several times and the caller's variables may be gone
// by then.
QCoro::Task<ServicesChange::Operation> ServicesChange::enregistrerOperation(QVariantMap paire, double recu,
                                                                            QString client,
                                                                            QString telephone) {
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc")),
                email = preference::texte(QStringLiteral("email")),
                nom = preference::texte(QStringLiteral("nom"));
  // Read from the preferences here, whereas the other methods receive the mode as an argument.
  const bool enLigne = preference::estOui(QStringLiteral("internet_only"));
  Executor* db = co_await DatabaseService::instance().database();
  if (QString refus = co_await ChangeReglages::motifSiCapitalManquant(db, idm); !refus.isEmpty())
    co_return Operation{refus, {}, {}, false};
  const QString provenance = paire.value(QStringLiteral("provenance")).toString();
  const QString restituer = paire.value(QStringLiteral("restituer")).toString();
  const double remis = montantRemis(paire, recu);
  const double gain = profit(paire, recu);
  // When this is false the operation is still written, with a profit of 0, so the gain stays out
  // of totals summed from that column.
  const bool journalise = ChangeReglages::gainJournalisable(provenance);
  // Tests the currency handed out, the one that leaves the till. Offline, the limits are tested
  // once more at the time of writing, further down.
  if (QString refus = co_await CaisseChangeService::bloquerSiFondsInsuffisants(restituer, idSuc, remis);
      !refus.isEmpty())
    co_return Operation{refus, {}, {}, false};
  // Online, the same exchange asked again after a lost answer is the one the server may hold already.
  const QString empreinte = QStringList{QStringLiteral("change"),
                                        idSuc,
                                        email,
                                        provenance,
                                        restituer,
                                        enTexte::decimal(recu),
                                        client.trimmed(),
                                        telephone.trimmed()}
                                .join(QLatin1Char('|'));
  // The fingerprint holds no time, since a second try comes later than the first and must still
  // match it. Offline there is no answer to lose, so a new identifier is drawn for each exchange.
  const QString iu = enLigne ? operationUnique::reprise(empreinte, nouvelIu()) : nouvelIu();
  const QDateTime t = horloge::maintenant();
  const QString date = t.toString(formatsDate::kMomentStocke);
  // Feeds the server form and the local row alike. devise_profit is the currency handed out,
  // because profit() converts into it: for USD to FC the gain is in FC.
  const QList<std::pair<QString, QVariant>> valeurs{{QStringLiteral("date_operation"), date},
                                                    {QStringLiteral("provenance"), provenance},
                                                    {QStringLiteral("restituer"), restituer},
                                                    {QStringLiteral("montant_recu"), recu},
                                                    {QStringLiteral("montant_remis"), remis},
                                                    {QStringLiteral("taux_applique"), tauxApplique(paire)},
                                                    {QStringLiteral("profit"), journalise ? gain : 0.0},
                                                    {QStringLiteral("devise_profit"), restituer},
                                                    {QStringLiteral("user"), email},
                                                    {QStringLiteral("nom_user"), nom},
                                                    {QStringLiteral("client"), client.trimmed()},
                                                    {QStringLiteral("tel_client"), telephone.trimmed()},
                                                    {QStringLiteral("idm"), idm},
                                                    {QStringLiteral("id_suc"), idSuc},
                                                    {QStringLiteral("status"), QStringLiteral("0")},
                                                    {QStringLiteral("iu"), iu}};
  QVariantMap ligne;
  for (const auto& [c, v] : valeurs) ligne.insert(c, v);
  // The first ten characters of the stored moment are its day, which dates the two till movements.
  const QString jour = date.left(10);
  const QString sens = provenance + QStringLiteral(" → ") + restituer;
  if (enLigne) {
    // The operation and the till's two movements: one call the server does whole, once.
    operationUnique::Appel a;
    a.chemin = kCheminOperations;
    a.base = {{QStringLiteral("action"), QStringLiteral("operation")},
              {QStringLiteral("idm"), idm},
              {QStringLiteral("id_suc"), idSuc}};
    // The key contains the iu, so a repeated exchange that got its earlier iu back also gets the
    // same key, and the server can recognise it.
    a.cle = QStringLiteral("change:") + iu;
    a.empreinte = empreinte;
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("insert")}};
    for (const auto& [c, v] : valeurs) champs.append({c, servicesChange::texte(v)});
    // The operation is the first step; the entry and then the exit follow it in the same call.
    a.etapes << champs;
    for (auto m : {CaisseChangeService::champsMouvement(
                       jour, provenance, idSuc, QStringLiteral("Change reçu ") + sens, iu,
                       QStringLiteral("entree"), recu, QStringLiteral("CHANGE_IN")),
                   CaisseChangeService::champsMouvement(
                       jour, restituer, idSuc, QStringLiteral("Change remis ") + sens, iu,
                       QStringLiteral("sortie"), remis, QStringLiteral("CHANGE_OUT"))})
      if (m) {
        // A movement may be absent, and the call then carries the operation without it. Movements
        // belong to the till's address and not to a.chemin, so the step has to say so.
        operationUnique::versChemin(*m, CaisseChangeService::kChemin);
        a.etapes << *m;
      }
    const QJsonObject reponse = co_await operationUnique::envoyer(std::move(a));
    // The fingerprint is returned on this path only, for the caller to use; offline that field
    // stays empty. The last field tells whether the server had already done this exchange.
    co_return Operation{{}, ligne, empreinte, operationUnique::dejaFaite(reponse)};
  }
  // Same day, wording, reference and amounts as the online steps above; a change to one side must
  // be made to the other.
  const std::optional<Row> entree =
      CaisseChangeService::mouvement(jour, provenance, idSuc, QStringLiteral("Change reçu ") + sens, iu,
                                     QStringLiteral("entree"), recu, QStringLiteral("CHANGE_IN"));
  const std::optional<Row> sortie =
      CaisseChangeService::mouvement(jour, restituer, idSuc, QStringLiteral("Change remis ") + sens, iu,
                                     QStringLiteral("sortie"), remis, QStringLiteral("CHANGE_OUT"));
  // Just the exit is drawn against the limits, as money coming in cannot exceed them. A limit
  // exceeded becomes an ordinary refusal; other exceptions go up to the caller.
  try {
    co_await plafonds::tirerPuisEcrire(CaisseChangeService::tirages(servicesChange::presents(sortie)), idm,
                                       servicesChange::ecriture(ligne, entree, sortie));
  } catch (const plafonds::Depasse& d) {
    co_return Operation{d.message(), {}, {}, false};
  }
  co_return Operation{{}, ligne, {}, false};
}

// An Admin's requests name no branch, other roles name their own. This serves the server requests;
// the local query of chargerOperations() filters on the current branch whatever the role.
QString ServicesChange::scopeIdSuc() {
  return preference::texte(QStringLiteral("role")) == QLatin1String("Admin")
             ? QString()
             : preference::texte(QStringLiteral("idsuc"));
}

// Falls back to user, which enregistrerOperation() fills with the e-mail, when the name is missing
// or blank.
QString ServicesChange::operateur(const QVariantMap& operation) {
  const QString nom = operation.value(QStringLiteral("nom_user")).toString().trimmed();
  return nom.isEmpty() ? operation.value(QStringLiteral("user")).toString() : nom;
}

// Converts text and leaves the rest alone: "285000" becomes 285000, "abc" becomes 0, and a field
// that is missing or null stays so instead of turning into 0.
QVariantMap ServicesChange::coerceOperation(QVariantMap operation) {
  for (const char* c : {"montant_recu", "montant_remis", "taux_applique", "profit"}) {
    const QString cle = QString::fromLatin1(c);
    const QVariant v = operation.value(cle);
    if (v.typeId() == QMetaType::QString)
      operation.insert(cle, lecteurNombre::valeur(v.toString()).value_or(0));
  }
  if (const QVariant id = operation.value(QStringLiteral("id")); id.typeId() == QMetaType::QString)
    operation.insert(QStringLiteral("id"), lecteurNombre::entier(id.toString()).value_or(0));
  return operation;
}

// The last day is the first of the next month less one day, which needs no table of month lengths:
// 1 February leads to 1 March, then back to 28 or 29 February.
std::pair<QDate, QDate> ServicesChange::moisCourant() {
  const QDate j = horloge::maintenant().date();
  const QDate debut(j.year(), j.month(), 1);
  return {debut, debut.addMonths(1).addDays(-1)};
}

// Newest first when read locally. An invalid date leaves that side of the period open. A standard
// exception is logged and gives an empty list, so an empty result can mean a failure as well as a
// period without operations.
QCoro::Task<QList<QVariantMap>> ServicesChange::chargerOperations(QDate debut, QDate fin, bool enLigne) {
  QList<QVariantMap> ops;
  try {
    const QString idm = preference::texte(QStringLiteral("idm"));
    if (enLigne) {
      const ChampsFormulaire champs{
          {QStringLiteral("action"), QStringLiteral("list")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), scopeIdSuc()},
          {QStringLiteral("date_debut"),
           debut.isValid() ? debut.toString(formatsDate::kJourStocke) : QString()},
          {QStringLiteral("date_fin"), fin.isValid() ? fin.toString(formatsDate::kJourStocke) : QString()}};
      const QJsonObject r = co_await poster(kCheminOperations, champs);
      for (const QJsonValue& v : serveur::data(r).toArray())
        ops << coerceOperation(v.toObject().toVariantMap());
      co_return ops;
    }
    Executor* db = co_await DatabaseService::instance().database();
    QString sql =
        QStringLiteral("SELECT * FROM operations_changes WHERE status = '0' AND idm = ? AND id_suc = ?");
    QVariantList args{idm, preference::texte(QStringLiteral("idsuc"))};
    if (debut.isValid()) {
      sql += QStringLiteral(" AND date_operation >= ?");
      args << debut.toString(formatsDate::kJourStocke);
    }
    if (fin.isValid()) {
      sql += QStringLiteral(" AND date_operation < ?");
      // The end is the next day, excluded. Stored moments carry a time, so comparing with the last
      // day itself would lose what was done during it: a period up to the 31st reads everything
      // before the 1st.
      args << fin.addDays(1).toString(formatsDate::kJourStocke);
    }
    // The id settles the order of operations recorded in the same second.
    sql += QStringLiteral(" ORDER BY date_operation DESC, id DESC");
    for (const Row& r : db->rawQuery(sql, args)) ops << coerceOperation(r);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement opérations: ") + texteErreur(e);
    // Drops rows read before the failure, so that a partial list is not taken for the whole
    // period.
    ops.clear();
  }
  co_return ops;
}

QCoro::Task<> ServicesChange::supprimerOperation(qint64 id, QString iu, bool enLigne) {
  if (enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("update_status")},
                                  {QStringLiteral("id"), QString::number(id)},
                                  {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
                                  {QStringLiteral("status"), QStringLiteral("1")}};
    // A cancelled exchange no longer moves the till: both in one call, and cancelling twice is once.
    operationUnique::Appel a;
    a.chemin = kCheminOperations;
    a.base = {{QStringLiteral("action"), QStringLiteral("operation")},
              {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"))},
              {QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc"))}};
    // Built from the id and the iu, so asking twice for the same cancellation gives the same key.
    // The prefix keeps it apart from the "change:" key under which the operation was created.
    a.cle = QStringLiteral("annulation_change:") + QString::number(id) + QLatin1Char(':') + iu;
    a.etapes << champs;
    // The movements are found by their reference, so without an iu there is nothing to look for,
    // and with the till switched off the step is left out too.
    if (const QString ref = iu.trimmed(); !ref.isEmpty() && CaisseChangeService::gestionActive()) {
      ChampsFormulaire caisse{{QStringLiteral("action"), QStringLiteral("delete_operation")},
                              {QStringLiteral("reference"), ref}};
      operationUnique::versChemin(caisse, CaisseChangeService::kChemin);
      a.etapes << caisse;
    }
    a.delaiMs = 10000;
    co_await operationUnique::envoyer(std::move(a));
    co_return;
  }
  co_await DatabaseService::instance().database();
  // Both changes in one transaction, as when the exchange was written: a cancelled operation whose
  // movements remained would leave the till wrong.
  DatabaseService::instance().transaction([&](Executor& ex) {
    const QVariantList args{id};
    ex.rawUpdate(QStringLiteral("UPDATE operations_changes SET status = '1', etat = 'no' WHERE id = ?"),
                 args);
    // iu is the reference that enregistrerOperation() put on the two movements.
    CaisseChangeService::annulerMouvement(ex, iu);
  });
}

// Copies the server's operations of a period into the local table: a row whose iu is known has its
// status refreshed, the others are inserted. The request and the list of known identifiers come
// before the transaction, so it is not held open during a wait. A failed answer therefore changes
// nothing locally.
QCoro::Task<ServicesChange::Transfert> ServicesChange::importerOperations(QDate debut, QDate fin) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("sync_import")},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("id_suc"), scopeIdSuc()},
                                {QStringLiteral("date_debut"), debut.toString(formatsDate::kJourStocke)},
                                {QStringLiteral("date_fin"), fin.toString(formatsDate::kJourStocke)}};
  const QJsonObject r = co_await poster(kCheminOperations, champs, 120000);
  const QJsonValue data = r.value(QStringLiteral("data"));
  // Missing or null data means no rows. Another type is refused, because toArray() would turn it
  // into an empty list and the import would look successful.
  if (!data.isUndefined() && !data.isNull() && !data.isArray())
    throw ErreurMeruva(QStringLiteral("Réponse inattendue du serveur"));
  Executor* db = co_await DatabaseService::instance().database();
  // Read once for the firm, which saves a query per imported row.
  QSet<QString> connus;
  const QVariantList argsIdm{idm};
  for (const Row& l :
       db->rawQuery(QStringLiteral("SELECT iu FROM operations_changes WHERE idm = ?"), argsIdm))
    connus.insert(l.value(QStringLiteral("iu")).toString());
  Transfert t;
  const QJsonArray lignes = data.toArray();
  DatabaseService::instance().transaction([&](Executor& ex) {
    const auto colonnes = DatabaseService::colonnesDe(ex, QStringLiteral("operations_changes"));
    // One prepared statement per set of columns: server rows mostly share theirs.
    QHash<QString, std::shared_ptr<InsertionEnBloc>> blocs;
    for (const QJsonValue& v : lignes) {
      QVariantMap ligne = coerceOperation(v.toObject().toVariantMap());
      // The id is the server's own numbering. Kept, it could replace an unrelated local row, since
      // the insertion uses Conflit::Replace.
      ligne.remove(QStringLiteral("id"));
      // It came from the server: sending it back would only duplicate it there.
      ligne.insert(QStringLiteral("etat"), QStringLiteral("ok"));
      if (ligne.value(QStringLiteral("status")).toString().isEmpty())
        ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
      const QString iu = ligne.value(QStringLiteral("iu")).toString();
      if (!iu.isEmpty() && connus.contains(iu)) {
        const QString status = ligne.value(QStringLiteral("status")).toString();
        const QVariantList args{status.isEmpty() ? QStringLiteral("0") : status, iu, idm};
        // Touches the status and nothing else, so a cancellation made elsewhere arrives while the
        // local amounts and etat stay as they are.
        ex.rawUpdate(QStringLiteral("UPDATE operations_changes SET status = ? WHERE iu = ? AND idm = ?"),
                     args);
        ++t.misesAJour;
      } else {
        QStringList noms;
        QVariantList valeurs;
        // Skips the server's fields that have no local column. When the columns could not be read,
        // the whole row is kept.
        for (auto it = ligne.cbegin(); it != ligne.cend(); ++it)
          if (!colonnes || colonnes->contains(it.key())) {
            noms << it.key();
            valeurs << it.value();
          }
        // QVariantMap runs through its keys in sorted order, so rows with the same fields give the
        // same text and share one statement.
        const QString cle = noms.join(QLatin1Char(','));
        // blocs lives inside the lambda, so its statements are released before transaction() goes
        // on to its end.
        auto& bloc = blocs[cle];
        if (!bloc) bloc = ex.insertionEnBloc(QStringLiteral("operations_changes"), noms, Conflit::Replace);
        bloc->ajouter(valeurs);
        ++t.ajouts;
      }
    }
  });
  t.lignes = int(lignes.size());
  co_return t;
}

// Sends the firm's local operations of the period, oldest first. Status is not filtered, so
// cancelled ones go too and the server learns of them. etat is neither tested nor changed, so a
// second run sends the same rows again.
QCoro::Task<ServicesChange::Transfert> ServicesChange::exporterOperations(QDate debut, QDate fin) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  Executor* db = co_await DatabaseService::instance().database();
  const QVariantList args{idm, debut.toString(formatsDate::kJourStocke),
                          fin.addDays(1).toString(formatsDate::kJourStocke)};
  const Rows lignes = db->rawQuery(QStringLiteral("SELECT * FROM operations_changes WHERE idm = ? AND "
                                                  "date_operation >= ? AND date_operation < ? ORDER BY "
                                                  "date_operation, id"),
                                   args);
  Transfert t;
  // Counts the rows read locally; what the server did with them is in ajouts and misesAJour.
  t.lignes = int(lignes.size());
  constexpr int kLot = 400;
  // Batches keep a request to 400 rows at most: 950 rows make three requests of 400, 400 and 150.
  // If one fails, poster() throws and the batches already accepted stay on the server. Without
  // rows no request is sent.
  for (int i = 0; i < lignes.size(); i += kLot) {
    QJsonArray lot;
    for (int j = i; j < std::min<int>(i + kLot, lignes.size()); ++j)
      lot.append(QJsonObject::fromVariantMap(lignes[j]));
    const ChampsFormulaire champs{
        {QStringLiteral("action"), QStringLiteral("sync_export")},
        {QStringLiteral("idm"), idm},
        {QStringLiteral("operations"), QString::fromUtf8(QJsonDocument(lot).toJson(QJsonDocument::Compact))}};
    const QJsonObject r = co_await poster(kCheminOperations, champs, 90000);
    // Added up over the batches; a count missing from an answer adds 0.
    t.ajouts += int(lecteurNombre::entierTronque(r.value(QStringLiteral("inserted"))).value_or(0));
    t.misesAJour += int(lecteurNombre::entierTronque(r.value(QStringLiteral("updated"))).value_or(0));
  }
  co_return t;
}
