/*
 * Reads and writes the gym's members, coaches, check-ins, level tests and payments, either through
 * the gym's route on the server or in the local database, as `enLigne` says. Online, a small
 * builder names the action and its fields, clientSalle::appel adds the reading mode and delay of
 * that action, and clientSalle::appeler posts it and throws ErreurMeruva when lireReponse returns
 * a failure text. Locally, the database is awaited first, then the write runs under the gym's
 * Portee. Check-ins and payments also ask uneFois for their day or period before a local write.
 * Deletions mark rows with status "1" instead of removing them, so the local reads filter on
 * status='0'.
 */
#include "secteurs/salle_sport/salle_donnees.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/database_service.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"
#include "core/une_fois_par_base.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "vente/ecriture_vente.h"

// Takes a snapshot: a preference changed later is not seen by a context already read.
ContexteSalle ContexteSalle::lire() {
  const PreferencesStore& p = PreferencesStore::instance();
  ContexteSalle c;
  // Only the exact text "oui" selects the server; a missing preference reads as "non" and works
  // locally.
  c.enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  c.idm = p.texte(QStringLiteral("idm"));
  c.idSuc = p.texte(QStringLiteral("idsuc"));
  c.nom = p.texte(QStringLiteral("nom"));
  c.email = p.texte(QStringLiteral("email"));
  c.devise = p.texte(QStringLiteral("devise"));
  if (c.devise.isEmpty()) c.devise = QStringLiteral("FC");
  c.role = p.texte(QStringLiteral("role"));
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  c.entreprise = firme.entreprise;
  c.adresse = firme.adresse;
  c.telephone = firme.telephone;
  c.nomSuccursale = firme.succursale;
  return c;
}

namespace {
using salleSport::texte;
}  // namespace

namespace salleDonnees {
namespace {
// Chooses the text the user sees when an answer is refused. A stricteTexte action hides the
// server's own message behind its fixed text: delete_coach gives "Échec suppression" whatever the
// server wrote. The others show the server's message, or "Réponse invalide" when there is none.
QString echecLecture(const clientSalle::Appel& a, const QString& message) {
  if (a.lecture == clientSalle::Lecture::stricteTexte) return a.texteRefus;
  return message.isEmpty() ? QStringLiteral("Réponse invalide") : message;
}

// The answer read one of the four ways; an empty optional text is success.
QString lireReponse(const clientSalle::Appel& a, const ReponseServeur& rep, clientSalle::Reponse& r) {
  // A tableau reading takes status 200 alone: a 204 fails here, while the other readings let it
  // through the wider test below.
  if (a.lecture == clientSalle::Lecture::tableau && rep.statutHttp != 200)
    return QStringLiteral("HTTP ") + QString::number(rep.statutHttp);
  // Tested before rep.ok() so that an HTTP error is reported by its number, such as "HTTP 500". A
  // status of 0 passes this test and is left to rep.ok().
  if (rep.statutHttp != 0 && (rep.statutHttp < 200 || rep.statutHttp >= 300))
    return QStringLiteral("HTTP ") + QString::number(rep.statutHttp);
  if (!rep.ok()) return rep.texteEchec();
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(rep.corps, &erreur);
  // A body that is not JSON, an empty one included, is a failure even under a 2xx status.
  if (erreur.error != QJsonParseError::NoError) return echecLecture(a, {});
  if (!doc.isObject())
    return a.lecture == clientSalle::Lecture::simple ? QStringLiteral("Réponse invalide")
                                                     : echecLecture(a, {});
  // Stored before the status test, since both that test and the message of a refusal are read from
  // it.
  r.objet = doc.object();
  // A simple reading does not look at the status flag: an answer marked as refused still goes on
  // to its `data`.
  if (a.lecture != clientSalle::Lecture::simple && !serveur::status(r.objet))
    return echecLecture(a, serveur::message(r.objet));
  const QJsonValue data = r.objet.value(QStringLiteral("data"));
  // Missing or null `data` means no rows and is a success, unless the call demands it as
  // appelAbonnes does.
  if (data.isUndefined() || data.isNull()) {
    if (a.dataExigee) return QStringLiteral("Réponse invalide");
  } else if (data.isArray()) {
    r.lignes = SalleDonnees::lignes(data.toArray());
  } else if (a.lecture != clientSalle::Lecture::tableau) {
    // Here `data` is neither a list nor null, for instance an object. The tableau reading accepts
    // it and its caller finds it in r.objet; the other three readings refuse it.
    return echecLecture(a, {});
  }
  return {};
}

// Keeps the pairs in the order given. Keys are read as Latin-1, so they must stay plain ASCII.
ChampsFormulaire champs(std::initializer_list<std::pair<const char*, QString>> l) {
  ChampsFormulaire c;
  for (const auto& [k, v] : l) c.append({QString::fromLatin1(k), v});
  return c;
}

// Leaves the delay and the need for `data` to the defaults of clientSalle::appel; a builder that
// wants others sets them itself.
clientSalle::Appel appelSalle(const char* action, ChampsFormulaire champs) {
  return clientSalle::appel(QString::fromLatin1(action), std::move(champs));
}

// A form's values in the order the gym's route reads them; the local row holds the same ones.
using ValeursFiche = QList<std::pair<const char*, QVariant>>;

// Flags are stored and sent as these two words; coachsPourTests filters on actif='oui', so the
// spelling must match.
QString ouiNon(bool oui) { return oui ? QStringLiteral("oui") : QStringLiteral("non"); }

// The row's key and firm are left out on purpose of reuse: the same list serves a new row, an edit
// and both forms, and an edit made from it cannot change which row it belongs to. Each value keeps
// its own type here; champsFiche turns it into text and ligneFiche does not.
ValeursFiche valeurs(const FicheAbonneSalle& f) {
  return {{"nom", f.nom},
          {"telephone", f.telephone},
          {"sexe", f.sexe},
          {"adresse", f.adresse},
          {"profession", f.profession},
          {"coaching", ouiNon(f.coaching)},
          {"montant_acces", f.montantAcces},
          {"montant_coaching", f.montantCoaching},
          {"devise", f.devise}};
}

// The coach's counterpart, chosen by overload, so that champsFiche, ligneFiche and nouvelleFiche
// serve both kinds of card. A field added here reaches the form and the local row together.
ValeursFiche valeurs(const FicheCoachSalle& f) {
  return {{"nom", f.nom},
          {"telephone", f.telephone},
          {"sexe", f.sexe},
          {"adresse", f.adresse},
          {"specialite", f.specialite},
          {"date_embauche", f.dateEmbauche},
          {"actif", ouiNon(f.actif)},
          {"montant_salaire", f.salaire},
          {"devise", f.devise}};
}

// Amounts go written as the route reads numbers.
ChampsFormulaire champsFiche(const ContexteSalle& c, const ValeursFiche& valeurs) {
  // Qualified because the variable being declared hides the function of the same name. The firm
  // and the branch come first, then the card's values in their listed order.
  ChampsFormulaire champs = salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}});
  for (const auto& [cle, v] : valeurs)
    champs.append({QString::fromLatin1(cle),
                   v.typeId() == QMetaType::Double ? montants::formatSimple(v.toDouble()) : v.toString()});
  return champs;
}

// The local counterpart of champsFiche: amounts stay numbers here instead of becoming text.
Row ligneFiche(const ValeursFiche& valeurs) {
  Row r;
  for (const auto& [cle, v] : valeurs) r.insert(QString::fromLatin1(cle), v);
  return r;
}

// A new member (`inscrit`, with the day of the sign-up) or coach: its values, its code, and the marks
// of a live row not yet sent.
Row nouvelleFiche(const ContexteSalle& c, const ValeursFiche& valeurs, bool inscrit) {
  // Starts from the card's values, then adds the keys that an edit must never touch. The clock is
  // read once, so the day of the sign-up and the moment of creation agree even around midnight.
  Row r = ligneFiche(valeurs);
  const QString iu = salleSport::nouvelIu();
  const QDateTime now = horloge::maintenant();
  r.insert(QStringLiteral("iu"), iu);
  // The QR code starts out as the row's own key, so the two columns hold the same text for a new
  // card.
  r.insert(QStringLiteral("qr_token"), iu);
  // Coaches get no such key, and champsAjout then sends none for them.
  if (inscrit) r.insert(QStringLiteral("date_inscription"), now.toString(formatsDate::kJourStocke));
  r.insert(QStringLiteral("date_creation"), now.toString(formatsDate::kMomentStocke));
  r.insert(QStringLiteral("idm"), c.idm);
  r.insert(QStringLiteral("id_suc"), c.idSuc);
  // status "0" is what the local reads ask for; without it the new card would not be listed.
  r.insert(QStringLiteral("status"), QStringLiteral("0"));
  r.insert(QStringLiteral("etat"), QStringLiteral("no"));
  return r;
}

// Takes the key, dates and marks from `r` rather than making new ones, so the server's row has the
// same iu as the Row handed back to the caller. `r` must therefore come from nouvelleFiche with
// the same values.
ChampsFormulaire champsAjout(const ContexteSalle& c, const ValeursFiche& valeurs, const Row& r) {
  ChampsFormulaire champs = champsFiche(c, valeurs);
  // The contains test matters for date_inscription: a coach's row lacks it, and the field is then
  // left out rather than sent empty.
  for (const char* k : {"iu", "qr_token", "date_inscription", "date_creation", "status", "etat"})
    if (r.contains(QString::fromLatin1(k)))
      champs.append({QString::fromLatin1(k), r.value(QString::fromLatin1(k)).toString()});
  return champs;
}

// Works on its own copy of the fields and puts the key last, which turns a card's form into an
// edit of one row.
ChampsFormulaire avecIu(ChampsFormulaire champs, const QString& iu) {
  champs.append({QStringLiteral("iu"), iu});
  return champs;
}

// A deletion is an update: status "1" hides the row from the reads that ask for status='0', and
// etat "no" marks the change as not yet sent.
Row suppression() {
  return {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}};
}

// Online the gym's route writes the row; locally it goes into `table`.
QCoro::Task<> inserer(bool enLigne, clientSalle::Appel appel, QString table, Row ligne) {
  if (enLigne) {
    // A refusal throws, so reaching the next line means that the server accepted the row. Nothing
    // is written locally in this case.
    co_await clientSalle::appeler(std::move(appel));
    co_return;
  }
  // Awaited only to have the database open; the pointer it gives is not needed, as the write goes
  // through the instance.
  co_await DatabaseService::instance().database();
  // Declared after the last co_await, so it lives for the write alone and is never held while the
  // coroutine is suspended.
  const proprietaires::Portee portee(proprietaires::Proprietaire::salle_sport);
  DatabaseService::instance().insert(table, ligne, Conflit::Replace);
}

// Online the gym's route; locally `valeurs` on the firm's row `iu` of `table`.
QCoro::Task<> maj(bool enLigne, QString idm, clientSalle::Appel appel, QString table, Row valeurs,
                  QString iu) {
  // Same split as in inserer. The form and the row of values are both built by the caller,
  // although only one of them is used.
  if (enLigne) {
    co_await clientSalle::appeler(std::move(appel));
    co_return;
  }
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::salle_sport);
  // The firm is part of the condition, so a key alone cannot reach another firm's row. Only the
  // columns present in `valeurs` change.
  DatabaseService::instance().update(table, valeurs, QStringLiteral("iu=? AND idm=?"), QVariantList{iu, idm});
}

// The calls, built outside the coroutines: GCC 12 mishandles brace lists in a coroutine body.
clientSalle::Appel appelAbonnes(const ContexteSalle& c) {
  clientSalle::Appel a =
      appelSalle("get_abonnes", salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}}));
  // Without this, an answer that lacks its `data` would pass for a gym with no members.
  a.dataExigee = true;
  return a;
}
// The branch's rows whose `data` is taken as it comes.
clientSalle::Appel appelSimple(const char* action, const ContexteSalle& c) {
  // The reading is overridden after the table has set it: get_abonnes and get_coachs are strict
  // there, but called through here their status flag is ignored.
  clientSalle::Appel a = appelSalle(action, salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}}));
  a.lecture = clientSalle::Lecture::simple;
  return a;
}
// The route takes a range; sending the same day as both ends asks for that day alone.
clientSalle::Appel appelPresences(const ContexteSalle& c, const QString& jour) {
  return appelSalle(
      "get_presences",
      salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}, {"date_debut", jour}, {"date_fin", jour}}));
}
// A check-in of a member or a coach (`qui`: "abonne" or "coach") as `action` sends it.
clientSalle::Appel appelAjoutPresence(const char* action, const QString& qui, const Row& p) {
  // `qui` completes two of the names: "coach" gives iu_coach and nom_coach. It must agree with the
  // keys of `p`, since a key the row lacks is sent as an empty text. The marks status and etat are
  // not sent.
  ChampsFormulaire champs;
  for (const QString& k :
       {QStringLiteral("idm"), QStringLiteral("id_suc"), QStringLiteral("iu_") + qui,
        QStringLiteral("nom_") + qui, QStringLiteral("date_presence"), QStringLiteral("heure"),
        QStringLiteral("jour_semaine"), QStringLiteral("source"), QStringLiteral("iu")})
    champs.append({k, texte(p.value(k))});
  return appelSalle(action, champs);
}

clientSalle::Appel appelPresencesCoach(const ContexteSalle& c, const QString& debut, const QString& fin,
                                       int delaiMs) {
  // Calls clientSalle::appel directly because appelSalle has no way to pass a delay. A delay of 0
  // or less keeps the one in the action table.
  return clientSalle::appel(
      QStringLiteral("get_presences_coach"),
      salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}, {"date_debut", debut}, {"date_fin", fin}}),
      false, delaiMs);
}
clientSalle::Appel appelCoachs(const ContexteSalle& c) {
  return appelSalle("get_coachs", salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}}));
}
// Names the row by the same pair, key and firm, as the local update in maj.
clientSalle::Appel appelSuppressionCoach(const ContexteSalle& c, const QString& iu) {
  return appelSalle("delete_coach", salleDonnees::champs({{"iu", iu}, {"idm", c.idm}}));
}
// The order must follow the placeholders of presencesCoach: firm, branch, first day, last day.
QVariantList argsPeriode(const QString& idm, const QString& suc, const QString& a, const QString& b) {
  return {idm, suc, a, b};
}
// No branch is sent: a member's tests are asked for by firm and member, as in the local query of
// tests().
clientSalle::Appel appelTests(const ContexteSalle& c, const QString& iu) {
  return appelSalle("get_tests", salleDonnees::champs({{"idm", c.idm}, {"iu_abonne", iu}}));
}
// The row is built once and serves both paths: appelAjoutTest reads its fields from it and the
// local insert takes it whole, so the key is the same whichever is used. The member's name is
// copied beside the key, as it was on the day of the test.
Row ligneTest(const ContexteSalle& c, const Row& abonne, const QString& coach, const QString& date,
              const QString& iuCoach, const QString& observation, double moyenne) {
  return {{QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("iu_abonne"), texte(abonne.value(QStringLiteral("iu")))},
          {QStringLiteral("nom_abonne"), texte(abonne.value(QStringLiteral("nom")))},
          {QStringLiteral("date_test"), date},
          {QStringLiteral("moyenne"), moyenne},
          {QStringLiteral("observation"), observation},
          {QStringLiteral("coach"), coach},
          {QStringLiteral("iu_coach"), iuCoach},
          {QStringLiteral("iu"), salleSport::nouvelIu()},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}
// The fields are picked by name from the row made by ligneTest; a column added there is not sent
// until its name is listed here too. The average alone goes through the number format, the rest as
// plain text.
clientSalle::Appel appelAjoutTest(const Row& t) {
  ChampsFormulaire champs;
  for (const char* k : {"idm", "id_suc", "iu_abonne", "nom_abonne", "date_test", "moyenne", "observation",
                        "coach", "iu_coach", "iu"}) {
    const QString cle = QString::fromLatin1(k);
    champs.append({cle, cle == QLatin1String("moyenne") ? montants::formatSimple(t.value(cle).toDouble())
                                                        : texte(t.value(cle))});
  }
  return appelSalle("add_test", champs);
}

// Firm, then person, then day, as the placeholders of the query in pointer() expect. `iu` is a
// member's or a coach's key, depending on the event.
QVariantList argsPresence(const QString& idm, const QString& iu, const QString& jour) {
  return {idm, iu, jour};
}
// Firm, branch, day: the order of the placeholders in presences().
QVariantList argsJour(const QString& idm, const QString& suc, const QString& jour) {
  return {idm, suc, jour};
}

clientSalle::Appel appelEcheances(const ContexteSalle& c) {
  return appelSalle("get_echeances_resume", salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}}));
}
clientSalle::Appel appelSuppressionAbonne(const ContexteSalle& c, const QString& iu) {
  return appelSalle("delete_abonne", salleDonnees::champs({{"iu", iu}, {"idm", c.idm}}));
}
// The branch goes along with the member here, while the local query of paiementsLocaux asks by
// firm and member only.
clientSalle::Appel appelPaiements(const ContexteSalle& c, const QString& iuAbonne) {
  return appelSalle("get_abonnements",
                    salleDonnees::champs({{"idm", c.idm}, {"id_suc", c.idSuc}, {"iu_abonne", iuAbonne}}));
}
// Carries both the payment's key and its sale's, the two that supprimerPaiement uses locally.
clientSalle::Appel appelSuppressionPaiement(const ContexteSalle& c, const QString& iu,
                                            const QString& iuVente) {
  return appelSalle("delete_abonnement",
                    salleDonnees::champs({{"idm", c.idm}, {"iu", iu}, {"iu_vente", iuVente}}));
}
// For queries with two placeholders; which value comes first depends on the query. Most callers
// pass firm then branch, but supprimerPaiement passes key then firm.
QVariantList args(const QString& a, const QString& b) { return {a, b}; }
}  // namespace
}  // namespace salleDonnees

namespace clientSalle {
// The call is taken by value, so the coroutine owns it while it waits for the server.
QCoro::Task<Reponse> appeler(Appel a) {
  ChampsFormulaire champs = a.champs;
  // The action is added here, at the head of the form, so builders must not add it themselves.
  // enregistrerPaiement, which does not come through here, adds its own.
  champs.prepend({QStringLiteral("action"), a.action});
  const ReponseServeur rep =
      co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs, a.delaiMs);
  Reponse r;
  const QString echec = salleDonnees::lireReponse(a, rep, r);
  // Failure leaves as an exception, so a caller never receives a half-read Reponse and an empty
  // `lignes` really means no rows.
  if (!echec.isEmpty()) throw ErreurMeruva(echec);
  co_return r;
}

namespace {
// One line per action. `refus` is used by the stricteTexte reading only, which is why the other
// lines leave it empty.
struct ActionSalle {
  const char* nom;
  Lecture lecture;
  const char* refus;
  int delaiMs;
};
// How each action's answer is read.
const ActionSalle kActionsSalle[] = {
    {"get_abonnes", Lecture::stricteMessage, "", kDelaiMs},
    {"add_abonne", Lecture::stricteMessage, "", kDelaiMs},
    {"update_abonne", Lecture::stricteMessage, "", kDelaiMs},
    {"delete_abonne", Lecture::stricteTexte, "Échec suppression", kDelaiMs},
    {"get_echeances_resume", Lecture::simple, "", kDelaiMs},
    {"get_abonnements", Lecture::simple, "", kDelaiMs},
    {"add_abonnement", Lecture::stricteMessage, "", 20000},
    {"delete_abonnement", Lecture::stricteTexte, "Échec suppression", kDelaiMs},
    {"get_coachs", Lecture::stricteMessage, "", kDelaiMs},
    {"add_coach", Lecture::stricteMessage, "", kDelaiMs},
    {"update_coach", Lecture::stricteMessage, "", kDelaiMs},
    {"delete_coach", Lecture::stricteTexte, "Échec suppression", kDelaiMs},
    {"get_presences", Lecture::simple, "", kDelaiMs},
    {"add_presence", Lecture::stricteTexte, "Échec pointage", kDelaiMs},
    {"get_presences_coach", Lecture::simple, "", kDelaiMs},
    {"add_presence_coach", Lecture::stricteTexte, "Échec pointage", kDelaiMs},
    {"get_tests", Lecture::simple, "", kDelaiMs},
    {"add_test", Lecture::stricteTexte, "Échec enregistrement", kDelaiMs},
    {"get_dashboard_counts", Lecture::tableau, "", kDelaiMs},
    {"get_presences_stats", Lecture::tableau, "", kDelaiMs},
    {"get_revenus_by_devise", Lecture::tableau, "", kDelaiMs},
};
}  // namespace

// Builds the call in two steps: the table gives the reading, the refusal text and the delay, then
// the caller's delay may replace the last. An action absent from the table gets no error and keeps
// the defaults of Appel.
Appel appel(const QString& action, ChampsFormulaire champs, bool dataExigee, int delaiMs) {
  Appel a;
  a.action = action;
  a.champs = std::move(champs);
  a.dataExigee = dataExigee;
  for (const ActionSalle& s : kActionsSalle)
    if (action == QLatin1String(s.nom)) {
      a.lecture = s.lecture;
      // UTF-8 here and Latin-1 for the names: the refusal texts have accents, the action names
      // have none.
      a.texteRefus = QString::fromUtf8(s.refus);
      a.delaiMs = s.delaiMs;
    }
  // Must come after the loop, which would overwrite it. With 0, add_abonnement keeps its 20000;
  // with 5000, it waits 5000.
  if (delaiMs > 0) a.delaiMs = delaiMs;
  return a;
}

// Read from the same table as appel(), in its order, so an action added there is listed here
// without further change.
QStringList actions() {
  QStringList l;
  for (const ActionSalle& s : kActionsSalle) l << QString::fromLatin1(s.nom);
  return l;
}
}  // namespace clientSalle

// Gives one row per element, in order. An element that is not an object becomes an empty row
// instead of being skipped, so the count stays that of the list.
Rows SalleDonnees::lignes(const QJsonArray& a) {
  Rows r;
  r.reserve(a.size());
  for (const QJsonValue& v : a) r << v.toObject().toVariantMap();
  return r;
}

// Leaves both amounts as numbers, whether they were stored as numbers or as text; a missing one is
// added as 0.
Row SalleDonnees::normaliserAbonne(Row r) {
  for (const QString& k : {QStringLiteral("montant_acces"), QStringLiteral("montant_coaching")})
    r.insert(k, salleSport::montantValeur(r.value(k)));
  return r;
}

// A column that a screen newly needs must be added to this list, or it will read as missing
// offline while the server's answer may hold it. NOCASE folds ASCII letters only, so a name
// starting with "É" sorts after "Z".
Rows SalleDonnees::abonnesLocaux(Executor& db, const QString& idm, const QString& idSuc) {
  // What the register, its form and its documents show: a large gym pays for every column of every row.
  return db.rawQuery(
      QStringLiteral("SELECT id, iu, qr_token, nom, telephone, sexe, adresse, profession, coaching, "
                     "date_inscription, montant_acces, montant_coaching, devise FROM abonnes_salle "
                     "WHERE idm=? AND id_suc=? AND status='0' ORDER BY nom COLLATE NOCASE"),
      {idm, idSuc});
}

// Gives one row per member and category, with its latest due date. MAX compares text, which
// matches the calendar as long as dates are written year first: "2025-02-01" comes after
// "2025-01-31".
salleSport::Echeances SalleDonnees::echeancesLocales(Executor& db, const QString& idm, const QString& idSuc) {
  // Read by position: a large gym has three rows per member here.
  const LignesBrutes l = db.rawQueryListes(
      QStringLiteral(
          "SELECT iu_abonne, categorie, MAX(date_echeance) date_echeance FROM abonnements_salle WHERE "
          "idm=? AND id_suc=? AND status='0' GROUP BY iu_abonne, categorie"),
      {idm, idSuc});
  salleSport::Echeances e;
  // Only a first size for the hash: 300 rows make room for 150 members, and it grows if there are
  // more.
  e.reserve(l.lignes.size() / 2);
  for (const QVariantList& r : l.lignes) {
    // The positions follow the SELECT: 0 is the member, 1 the category, 2 the date. Moving a
    // column there means changing them here.
    const QString iu = texte(r.value(0)), date = texte(r.value(2));
    // Rows without a member or a date are dropped, so a member with no due date has no entry at
    // all rather than an empty one.
    if (!iu.isEmpty() && !date.isEmpty()) e[iu].insert(texte(r.value(1)), date);
  }
  return e;
}

// Covers the whole firm: a payment taken for this member in another branch is listed too. Several
// payments of one day come latest inserted first, thanks to the id.
Rows SalleDonnees::paiementsLocaux(Executor& db, const QString& idm, const QString& iuAbonne) {
  return db.rawQuery(QStringLiteral("SELECT * FROM abonnements_salle WHERE idm=? AND iu_abonne=? AND "
                                    "status='0' ORDER BY date_paiement DESC, id DESC"),
                     {idm, iuAbonne});
}

// `lectureSimple` counts online only, where it makes the call ignore the status flag and accept an
// answer without `data`. Both paths then meet in the loop that turns the amounts into numbers.
QCoro::Task<Rows> SalleDonnees::abonnes(bool lectureSimple) const {
  Rows lignes;
  if (_c.enLigne) {
    // Chosen before the co_await: GCC 12 destroys a conditional's temporary twice in a coroutine.
    clientSalle::Appel a = salleDonnees::appelAbonnes(_c);
    if (lectureSimple) a = salleDonnees::appelSimple("get_abonnes", _c);
    lignes = (co_await clientSalle::appeler(std::move(a))).lignes;
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    // The static query is used here so that code already holding an Executor can run the same one
    // without this coroutine.
    lignes = abonnesLocaux(*db, _c.idm, _c.idSuc);
  }
  // Guarantees callers that both amounts exist and are numbers, whichever path the rows took.
  for (Row& r : lignes)
    for (const QString& k : {QStringLiteral("montant_acces"), QStringLiteral("montant_coaching")}) {
      auto it = r.find(k);
      if (it != r.end())
        *it = salleSport::montantValeur(*it);
      else
        r.insert(k, 0.0);
    }
  co_return lignes;
}

// Both paths give the same shape, member then category then date, and both drop rows without a
// member or a date.
QCoro::Task<salleSport::Echeances> SalleDonnees::echeances() const {
  if (_c.enLigne) {
    salleSport::Echeances e;
    const clientSalle::Reponse reponse = co_await clientSalle::appeler(salleDonnees::appelEcheances(_c));
    for (const Row& r : reponse.lignes) {
      const QString iu = texte(r.value(QStringLiteral("iu_abonne"))),
                    date = texte(r.value(QStringLiteral("date_echeance")));
      // A second row for the same member and category replaces the first. The local query cannot
      // give two, as it groups by that pair.
      if (!iu.isEmpty() && !date.isEmpty()) e[iu].insert(texte(r.value(QStringLiteral("categorie"))), date);
    }
    co_return e;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return echeancesLocales(*db, _c.idm, _c.idSuc);
}

// Two cards are the same member when name and telephone both match. Case and extra spaces in the
// name do not count, nor do spaces in the number: "A  B" with "081 22" equals "a b" with "08122".
bool SalleDonnees::enDouble(const Rows& abonnes, const FicheAbonneSalle& f, const QString& sauf) {
  // Removes plain spaces only: numbers that differ by a dot or a country prefix stay different.
  const auto telephone = [](QString t) { return t.remove(QLatin1Char(' ')); };
  const QString nom = f.nom.simplified(), tel = telephone(f.telephone);
  // With either one blank nothing can be told apart, so members without a telephone may share a
  // name.
  if (nom.isEmpty() || tel.isEmpty()) return false;
  // `sauf` is the key of the card being edited, which would otherwise match itself; a new member
  // passes an empty text.
  for (const Row& a : abonnes)
    if (texte(a.value(QStringLiteral("iu"))) != sauf &&
        texte(a.value(QStringLiteral("nom"))).simplified().compare(nom, Qt::CaseInsensitive) == 0 &&
        telephone(texte(a.value(QStringLiteral("telephone")))) == tel)
      return true;
  return false;
}

namespace salleDonnees {
namespace {
// The same member twice would split their payments and check-ins between two cards.
QCoro::Task<> refuserAbonneEnDouble(const SalleDonnees& donnees, FicheAbonneSalle f, QString sauf) {
  // Awaited into a named value: GCC 12 mishandles a co_await inside a call's arguments.
  const Rows abonnes = co_await donnees.abonnes(true);
  // Thrown before the caller writes anything. Locally the comparison covers the live members of
  // the current branch, since that is what abonnes() reads.
  if (SalleDonnees::enDouble(abonnes, f, sauf))
    throw ErreurMeruva(QStringLiteral("Un abonné avec ce nom et ce téléphone existe déjà."));
}
}  // namespace
}  // namespace salleDonnees

// The row is made once, after the duplicate check, and feeds both the form and the local insert.
// The caller gets that same row back with its new key, without having to read it again.
QCoro::Task<Row> SalleDonnees::ajouterAbonne(FicheAbonneSalle f) const {
  co_await salleDonnees::refuserAbonneEnDouble(*this, f, QString());
  const Row r = salleDonnees::nouvelleFiche(_c, salleDonnees::valeurs(f), true);
  co_await salleDonnees::inserer(
      _c.enLigne,
      salleDonnees::appelSalle("add_abonne", salleDonnees::champsAjout(_c, salleDonnees::valeurs(f), r)),
      QStringLiteral("abonnes_salle"), r);
  co_return r;
}

QCoro::Task<> SalleDonnees::modifierAbonne(QString iu, FicheAbonneSalle f) const {
  // Passes its own key as the exception: saving a card with its name and number unchanged would be
  // refused without it.
  co_await salleDonnees::refuserAbonneEnDouble(*this, f, iu);
  co_await salleDonnees::maj(
      _c.enLigne, _c.idm,
      salleDonnees::appelSalle(
          "update_abonne", salleDonnees::avecIu(salleDonnees::champsFiche(_c, salleDonnees::valeurs(f)), iu)),
      QStringLiteral("abonnes_salle"), salleDonnees::ligneFiche(salleDonnees::valeurs(f)), iu);
}

// Not a coroutine itself: it hands back the task of maj, which takes its arguments by value, so
// nothing depends on this function's locals once it has returned.
QCoro::Task<> SalleDonnees::supprimerAbonne(QString iu) const {
  return salleDonnees::maj(_c.enLigne, _c.idm, salleDonnees::appelSuppressionAbonne(_c, iu),
                           QStringLiteral("abonnes_salle"), salleDonnees::suppression(), iu);
}

// The day's check-ins for this branch, latest hour first. pointer() looks wider, over the whole
// firm, so it may refuse a person whose check-in is not in this list.
QCoro::Task<Rows> SalleDonnees::presences(QDate jour) const {
  const QString j = jour.toString(formatsDate::kJourStocke);
  if (_c.enLigne) co_return (co_await clientSalle::appeler(salleDonnees::appelPresences(_c, j))).lignes;
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM presences_gym WHERE idm=? AND id_suc=? AND status='0' AND "
                     "date_presence=? ORDER BY heure DESC"),
      salleDonnees::argsJour(_c.idm, _c.idSuc, j));
}

// Day, hour and weekday all come from the one `moment`, so a check-in around midnight cannot mix
// two days. ajouterPresenceCoach reuses this row and swaps the person's columns.
Row SalleDonnees::lignePresence(const ContexteSalle& c, const Row& abonne, const QString& source,
                                const QDateTime& moment) {
  return {{QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("iu_abonne"), texte(abonne.value(QStringLiteral("iu")))},
          {QStringLiteral("nom_abonne"), texte(abonne.value(QStringLiteral("nom")))},
          {QStringLiteral("date_presence"), moment.date().toString(formatsDate::kJourStocke)},
          {QStringLiteral("heure"), moment.toString(formatsDate::kHeure)},
          {QStringLiteral("jour_semaine"), salleSport::jourSemaine(moment.date())},
          {QStringLiteral("source"), source},
          {QStringLiteral("iu"), salleSport::nouvelIu()},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}

namespace salleDonnees {
namespace {
// Once a day, as the event `evenement` declares it: online the gym's route says whether the day's
// check-in was already there; locally the person's rows of the day over every branch of the firm (one
// check-in a day wherever one trains), then the server's take, then the write.
QCoro::Task<SalleDonnees::Pointage> pointer(bool enLigne, QString idm, clientSalle::Appel appel,
                                            const char* evenement, Row p) {
  // The name must be one that uneFois declares, as the result is dereferenced at once. The
  // declaration gives the table, the person's column and the day's column, which lets one routine
  // serve members and coaches.
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(evenement));
  const QString dejaFait = QString::fromUtf8(e.dejaFait) + QLatin1Char('.');
  if (enLigne) {
    // Must precede the call: it works on the fields, which are moved away in the next statement.
    uneFois::signer(appel.champs);
    const clientSalle::Reponse r = co_await clientSalle::appeler(std::move(appel));
    // No `duplicate` in the answer reads as false, thus as a check-in made. An empty Pointage is
    // success; one with a text explains why nothing was recorded.
    if (!r.objet.value(QStringLiteral("duplicate")).toBool()) co_return {};
    // The server's own wording is preferred, with the declared text as the fallback.
    const QString ou = r.objet.value(QStringLiteral("message")).toString();
    co_return {ou.isEmpty() ? dejaFait : ou};
  }
  Executor* db = co_await DatabaseService::instance().database();
  // SQL placeholders stand for values only, so the table and column names have to be joined into
  // the text of the query.
  const QString table = QString::fromLatin1(e.table), colonne = QString::fromLatin1(e.chose);
  // The declaration's own columns, never typed text.
  const Rows jour = db->rawQuery(
      QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE idm=? AND ") + colonne +
          QStringLiteral("=? AND ") + QLatin1String(e.etendue.debut) + QStringLiteral("=?"),
      argsPresence(idm, texte(p.value(colonne)), texte(p.value(QLatin1String(e.etendue.debut)))));
  // The query has no filter on status, so rows marked as deleted reach this test too; which rows
  // hold the day is decided by tenuePar. Being told here spares the request to the server.
  if (uneFois::tenuePar(e, jour, p)) co_return {dejaFait};
  const QString iu = texte(p.value(QStringLiteral("iu")));
  // The 0 and the empty text stand where enregistrerPaiement gives its amount and currency: a
  // check-in has neither.
  const uneFois::Demande d{evenement, uneFois::choses(e, QJsonObject::fromVariantMap(p)), iu, iu, 0,
                           {},        texte(p.value(QLatin1String(e.nomChose)))};
  // This starting value is kept only when prendre throws, and the refusal then returns before it
  // is used.
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  QString refus;
  try {
    issue = co_await uneFois::prendre(d);
  } catch (const ErreurMeruva& x) {
    refus = x.message();
  }
  // A refusal becomes a Pointage to show, as for a day already taken, instead of an exception.
  // Nothing has been written at this point.
  if (!refus.isEmpty()) co_return {refus};
  // Must exist before the insert: if the insert throws, the function is left without fait() and
  // `rendu` is destroyed knowing that the write did not happen.
  uneFois::RenduSiEchec rendu(issue, d);
  const proprietaires::Portee portee(proprietaires::Proprietaire::salle_sport);
  DatabaseService::instance().insert(table, p, Conflit::Replace);
  // Only after the insert has returned; called earlier, it would report a row that might still
  // fail.
  rendu.fait();
  co_return {};
}
}  // namespace
}  // namespace salleDonnees

QCoro::Task<SalleDonnees::Pointage> SalleDonnees::ajouterPresence(Row abonne, QString source) const {
  // One row for both uses: the form is filled from `p` and the local insert writes it, so they
  // share key and hour.
  const Row p = lignePresence(_c, abonne, source, horloge::maintenant());
  return salleDonnees::pointer(_c.enLigne, _c.idm,
                               salleDonnees::appelAjoutPresence("add_presence", QStringLiteral("abonne"), p),
                               uneFois::kPresenceSalle, p);
}

// Inactive coaches are listed too, unlike in the local query of coachsPourTests.
QCoro::Task<Rows> SalleDonnees::coachs() const {
  if (_c.enLigne) co_return (co_await clientSalle::appeler(salleDonnees::appelCoachs(_c))).lignes;
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM coachs_salle WHERE idm=? AND id_suc=? AND status='0' ORDER BY "
                     "nom COLLATE NOCASE"),
      salleDonnees::args(_c.idm, _c.idSuc));
}

QCoro::Task<Row> SalleDonnees::ajouterCoach(FicheCoachSalle f) const {
  // `false` leaves out the sign-up day, which a coach does not have. No duplicate check is made
  // here, in contrast with ajouterAbonne.
  const Row r = salleDonnees::nouvelleFiche(_c, salleDonnees::valeurs(f), false);
  co_await salleDonnees::inserer(
      _c.enLigne,
      salleDonnees::appelSalle("add_coach", salleDonnees::champsAjout(_c, salleDonnees::valeurs(f), r)),
      QStringLiteral("coachs_salle"), r);
  co_return r;
}

// Hands back the task of maj directly, as supprimerAbonne does; the key goes into the form for the
// server and into the condition for the local update.
QCoro::Task<> SalleDonnees::modifierCoach(QString iu, FicheCoachSalle f) const {
  return salleDonnees::maj(
      _c.enLigne, _c.idm,
      salleDonnees::appelSalle(
          "update_coach", salleDonnees::avecIu(salleDonnees::champsFiche(_c, salleDonnees::valeurs(f)), iu)),
      QStringLiteral("coachs_salle"), salleDonnees::ligneFiche(salleDonnees::valeurs(f)), iu);
}

QCoro::Task<> SalleDonnees::supprimerCoach(QString iu) const {
  return salleDonnees::maj(_c.enLigne, _c.idm, salleDonnees::appelSuppressionCoach(_c, iu),
                           QStringLiteral("coachs_salle"), salleDonnees::suppression(), iu);
}

// Both ends are included: the same day twice gives that day, and a first day later than the last
// gives no rows locally. `delaiMs` has no effect offline.
QCoro::Task<Rows> SalleDonnees::presencesCoach(QDate debut, QDate fin, int delaiMs) const {
  const QString a = debut.toString(formatsDate::kJourStocke), b = fin.toString(formatsDate::kJourStocke);
  if (_c.enLigne)
    co_return (co_await clientSalle::appeler(salleDonnees::appelPresencesCoach(_c, a, b, delaiMs))).lignes;
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM presences_coach WHERE idm=? AND id_suc=? AND status='0' AND "
                     "date_presence BETWEEN ? AND ? ORDER BY date_presence DESC, heure DESC"),
      salleDonnees::argsPeriode(_c.idm, _c.idSuc, a, b));
}

QCoro::Task<SalleDonnees::Pointage> SalleDonnees::ajouterPresenceCoach(Row coach, QString source) const {
  // Built with an empty member to share the date, hour and marks. The two member columns, left
  // blank by this, are then replaced by the coach's pair, so the row names one person only.
  Row p = lignePresence(_c, {}, source, horloge::maintenant());
  p.remove(QStringLiteral("iu_abonne"));
  p.remove(QStringLiteral("nom_abonne"));
  p.insert(QStringLiteral("iu_coach"), texte(coach.value(QStringLiteral("iu"))));
  p.insert(QStringLiteral("nom_coach"), texte(coach.value(QStringLiteral("nom"))));
  return salleDonnees::pointer(
      _c.enLigne, _c.idm, salleDonnees::appelAjoutPresence("add_presence_coach", QStringLiteral("coach"), p),
      uneFois::kPresenceCoach, p);
}

// Online the coaches are taken as the server sends them, with the status flag ignored; locally
// only the active ones are kept.
QCoro::Task<Rows> SalleDonnees::coachsPourTests() const {
  if (_c.enLigne)
    co_return (co_await clientSalle::appeler(salleDonnees::appelSimple("get_coachs", _c))).lignes;
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM coachs_salle WHERE idm=? AND id_suc=? AND status='0' AND "
                     "actif='oui' ORDER BY nom COLLATE NOCASE"),
      salleDonnees::args(_c.idm, _c.idSuc));
}

// Oldest first, so the results read as a progression; the id settles the order of two tests on one
// day.
QCoro::Task<Rows> SalleDonnees::tests(QString iuAbonne) const {
  if (_c.enLigne) co_return (co_await clientSalle::appeler(salleDonnees::appelTests(_c, iuAbonne))).lignes;
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM tests_niveau_salle WHERE idm=? AND iu_abonne=? AND status='0' "
                     "ORDER BY date_test ASC, id ASC"),
      salleDonnees::args(_c.idm, iuAbonne));
}

// The test's key and marks are added by ligneTest. A server refusal comes out as an exception,
// since there is no value to return.
QCoro::Task<> SalleDonnees::ajouterTest(Row abonne, QString coach, QString date, QString iuCoach,
                                        QString observation, double moyenne) const {
  const Row t = salleDonnees::ligneTest(_c, abonne, coach, date, iuCoach, observation, moyenne);
  co_await salleDonnees::inserer(_c.enLigne, salleDonnees::appelAjoutTest(t),
                                 QStringLiteral("tests_niveau_salle"), t);
}

QCoro::Task<Rows> SalleDonnees::paiements(QString iuAbonne) const {
  if (_c.enLigne)
    co_return (co_await clientSalle::appeler(salleDonnees::appelPaiements(_c, iuAbonne))).lignes;
  Executor* db = co_await DatabaseService::instance().database();
  co_return paiementsLocaux(*db, _c.idm, iuAbonne);
}

// Online the request goes through operationUnique, locally through a period asked of uneFois and
// then one transaction. In both cases a failure leaves as an exception, so returning normally
// means that the payment is recorded.
QCoro::Task<> SalleDonnees::enregistrerPaiement(PaiementSalle p) const {
  if (_c.enLigne) {
    // This path bypasses clientSalle::appeler, so the action has to be put at the head by hand.
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("add_abonnement")}};
    champs += p.champsEnLigne(_c);
    uneFois::signer(champs);
    // Its keys and hour are minted again by a new try: the same payment is not paid twice.
    const QStringList sauf{QStringLiteral("iu"), QStringLiteral("iu_vente"), QStringLiteral("heure")};
    const QString chemin = QString::fromLatin1(clientSalle::kChemin);
    // Taken after signing and before the fields are moved into the request. The three names in
    // `sauf` are left out: a second try at 10:01 of a payment first sent at 10:00 has a new key
    // and hour, yet these do not alter the fingerprint.
    const QString empreinte = operationUnique::empreinte(chemin, champs, sauf);
    // The call to clientSalle::appel serves only to look up this action's delay, 20000 in the
    // table, so that the value is kept in one place.
    co_await operationUnique::ecrireSansCle(chemin, std::move(champs), empreinte,
                                            clientSalle::appel(QStringLiteral("add_abonnement"), {}).delaiMs);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // Built before the period is asked for, because the request takes what it reserves from this
  // very row; the same row is then inserted.
  const Row abonnement = p.ligneAbonnement(_c);
  // Another device may be taking the same period: the server gives it to one payment, before any row.
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kMoisSalle));
  const uneFois::Demande periode{uneFois::kMoisSalle,
                                 uneFois::choses(e, QJsonObject::fromVariantMap(abonnement)),
                                 p.iu,
                                 p.iu,
                                 p.montant,
                                 p.devise,
                                 texte(p.abonne.value(QStringLiteral("nom")))};
  // A refusal is not caught here, unlike in pointer(): the exception leaves the function before
  // either row is written.
  const uneFois::Issue issue = co_await uneFois::prendre(periode);
  // Placed before the transaction so that an exception inside it destroys `rendu` without fait().
  uneFois::RenduSiEchec rendu(issue, periode);
  // Left to the engine's next pass: the two rows must leave together or not at all.
  const proprietaires::Portee portee(proprietaires::Proprietaire::salle_sport);
  DatabaseService::instance().transaction([&](Executor& tx) {
    tx.insert(QStringLiteral("abonnements_salle"), abonnement, Conflit::Replace);
    // Uses `tx` and not the instance, so the sale line belongs to the same transaction as the
    // subscription.
    p.ecrireVente(tx, _c);
  });
  rendu.fait();
}

// Marks the payment and its sale together in one transaction, so the sale cannot remain counted
// for a payment that is gone.
QCoro::Task<> SalleDonnees::supprimerPaiement(QString iu, QString iuVente) const {
  if (_c.enLigne) {
    co_await clientSalle::appeler(salleDonnees::appelSuppressionPaiement(_c, iu, iuVente));
    co_return;
  }
  co_await DatabaseService::instance().database();
  const QVariantList argsAbonnement = salleDonnees::args(iu, _c.idm);
  const Row marque = salleDonnees::suppression();
  const proprietaires::Portee portee(proprietaires::Proprietaire::salle_sport);
  DatabaseService::instance().transaction([&](Executor& tx) {
    tx.update(QStringLiteral("abonnements_salle"), marque, QStringLiteral("iu=? AND idm=?"), argsAbonnement);
    // A payment with no sale key has only its own row to mark; without this test the removal would
    // run with an empty key.
    if (!iuVente.isEmpty()) ecritureVente::retirerLignesDeCle(tx, iuVente, _c.idm, marque);
  });
}

// Works out every derived value once, so that the local row, the form, the sale line and the
// receipt all show the same keys and dates. Preparing twice gives two different payments, as each
// call mints its own key.
PaiementSalle PaiementSalle::preparer(Row abonne, QString categorie, QDateTime moment, QString devise,
                                      QString mode, double montant, int mois, QString echeanceActuelle,
                                      const ContexteSalle& c) {
  PaiementSalle p;
  p.abonne = std::move(abonne);
  p.categorie = std::move(categorie);
  p.moment = std::move(moment);
  p.devise = std::move(devise);
  p.mode = std::move(mode);
  p.montant = montant;
  // A day pass always counts as 1, whatever number of months was chosen on the screen.
  p.mois = p.categorie == QLatin1String("JOUR") ? 1 : mois;
  p.echeanceActuelle = std::move(echeanceActuelle);
  p.user = c.nom;
  p.email = c.email;
  const QDateTime now = horloge::maintenant();
  p.iu = salleSport::nouvelIu();
  // The sale's key is derived from the payment's: "123456789012abcd" gives "V123456789012abcd".
  // The two stay distinct and either can be recognised from the other.
  p.iuVente = QStringLiteral("V") + p.iu;
  p.date = p.moment.date().toString(formatsDate::kJourStocke);
  // The hour is that of the entry while the date is that of the payment: one dated yesterday but
  // entered today at 14:05 keeps yesterday's date with 14:05.
  p.heure = now.toString(formatsDate::kHeure);
  p.moisTexte = p.moment.date().toString(formatsDate::kMois);
  p.annee = p.moment.date().toString(formatsDate::kAnnee);
  // Read from `p` because the parameters were moved from above, and after p.mois is settled. By
  // the rule stated for calculerEcheance, a due date of 2025-03-10 renewed on 2025-03-01 for 1
  // month becomes 2025-04-10; renewed on 2025-03-15, it becomes 2025-04-15.
  p.echeance = salleSport::calculerEcheance(p.echeanceActuelle, p.categorie, p.moment, p.mois)
                   .toString(formatsDate::kJourStocke);
  // Must be given the same due date, category and moment as the line above, or the start and the
  // end would describe different periods.
  p.debut =
      salleSport::debutPeriode(p.echeanceActuelle, p.categorie, p.moment).toString(formatsDate::kJourStocke);
  return p;
}

// `statut` and `status` are two columns: the queries here filter on the second, where "0" is a
// live row. The month, the year, the e-mail and the telephone are not kept here; only
// champsEnLigne sends them.
Row PaiementSalle::ligneAbonnement(const ContexteSalle& c) const {
  return {{QStringLiteral("iu_abonne"), texte(abonne.value(QStringLiteral("iu")))},
          {QStringLiteral("nom_abonne"), texte(abonne.value(QStringLiteral("nom")))},
          {QStringLiteral("categorie"), categorie},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("date_debut"), debut},
          {QStringLiteral("date_echeance"), echeance},
          {QStringLiteral("date_paiement"), date},
          {QStringLiteral("heure"), heure},
          {QStringLiteral("mode_paiement"), mode},
          {QStringLiteral("statut"), QStringLiteral("actif")},
          {QStringLiteral("iu_vente"), iuVente},
          {QStringLiteral("user"), user},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}

// Specialises the sale writer for gym payments; ligneVente below picks these rules up through
// regles<PaiementSalle>().
ecritureVente::Regles ecritureVente::Prereglage<PaiementSalle>::regles() {
  Reglages r;
  r.ligneSansAchat = true;
  r.ligneSansInconnus = true;
  return Regles(r);
}

namespace salleDonnees {
namespace {
// The payment's sale line, as the device writes it and as the gym's server writes it for a payment
// posted online.
ecritureVente::LigneDirecte ligneVente(const PaiementSalle& p, const ContexteSalle& c) {
  // Both ecrireVente and PaiementSalle::ligneVente start from this line, so what is written and
  // what is shown as columns cannot differ.
  ecritureVente::LigneDirecte l(ecritureVente::regles<PaiementSalle>());
  l.vendeur(p.user, p.email, c.idm, c.idSuc);
  l.saisie.client = texte(p.abonne.value(QStringLiteral("nom")));
  l.saisie.telephone = texte(p.abonne.value(QStringLiteral("telephone")));
  l.saisie.modePaiement = p.mode;
  l.payee(p.devise, p.montant);
  ecritureVente::Article& a = l.article;
  a.iu = texte(p.abonne.value(QStringLiteral("iu")));
  // Needs the client's name, so it comes after l.saisie.client has been filled.
  a.produit = salleSport::produitVente(p.categorie, l.saisie.client);
  a.prix = p.montant;
  a.nature = QStringLiteral("Service");
  a.unite = QStringLiteral("detail");
  // A service of no stock, under the member rather than a bar code, paid at the hour it was taken
  // whatever day it is dated, filed under the gym's own category.
  a.barcode = QString();
  a.heure = p.heure;
  // One unit at the full amount, however many months are paid: 3 months for 60 make a line of 1 at
  // 60, not 3 at 20.
  a.propres.insert(QStringLiteral("qte_vente"), 1);
  a.propres.insert(QStringLiteral("categorie_rired"), salleSport::categorieVente(p.categorie));
  // Invoice number and line key are both the sale's key, the one supprimerPaiement gives to
  // retirerLignesDeCle to find this line again.
  l.facture = l.cle = p.iuVente;
  // The sale is dated by the payment's chosen moment, while a.heure above keeps the hour of entry.
  l.quand = p.moment;
  return l;
}
}  // namespace
}  // namespace salleDonnees

// Opens no transaction of its own: the caller passes the executor of the one that also inserts the
// subscription.
void PaiementSalle::ecrireVente(Executor& t, const ContexteSalle& c) const {
  salleDonnees::ligneVente(*this, c).ecrire(t);
}

// The same line as ecrireVente, given as columns without writing anything.
Row PaiementSalle::ligneVente(const ContexteSalle& c) const {
  return salleDonnees::ligneVente(*this, c).colonnes();
}

// Holds both the subscription's fields and those the sale needs, since one request covers the two.
// The action is not included and the signature is not made: enregistrerPaiement adds them. The
// amount goes as formatted text, where ligneAbonnement keeps a number.
ChampsFormulaire PaiementSalle::champsEnLigne(const ContexteSalle& c) const {
  return salleDonnees::champs({{"idm", c.idm},
                               {"id_suc", c.idSuc},
                               {"iu_abonne", texte(abonne.value(QStringLiteral("iu")))},
                               {"nom_abonne", texte(abonne.value(QStringLiteral("nom")))},
                               {"categorie", categorie},
                               {"montant", montants::formatSimple(montant)},
                               {"devise", devise},
                               {"date_debut", debut},
                               {"date_echeance", echeance},
                               {"date_paiement", date},
                               {"heure", heure},
                               {"mois", moisTexte},
                               {"annee", annee},
                               {"mode_paiement", mode},
                               {"user", user},
                               {"id_user", email},
                               {"tel_client", texte(abonne.value(QStringLiteral("telephone")))},
                               {"iu", iu},
                               {"iu_vente", iuVente}});
}

// `iu` is the sale's key here, not the payment's: the receipt carries the same number as the
// invoice of the sale line.
QVariantMap PaiementSalle::recu() const {
  return {{QStringLiteral("nom"), texte(abonne.value(QStringLiteral("nom")))},
          {QStringLiteral("telephone"), texte(abonne.value(QStringLiteral("telephone")))},
          {QStringLiteral("categorie"), categorie},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("mode_paiement"), mode},
          {QStringLiteral("date_paiement"), date},
          {QStringLiteral("date_echeance"), echeance},
          {QStringLiteral("iu"), iuVente},
          {QStringLiteral("user"), user}};
}
