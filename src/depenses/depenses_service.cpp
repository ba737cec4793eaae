/*
 * Lists, records, cancels and uploads expenses for the screen. The list, the save, the
 * cancellation and the worker list each read a fresh ContexteDepenses and go either to the server
 * or to the local base. Online, a save, or a cancellation with money to reverse, goes through
 * enUnAppel as one operation of several steps. Locally, a save writes the row and its debit in one
 * transaction, while a cancellation changes the status first and then reverses the movements. The
 * list and the cancellation throw on failure; the save reports through IssueDepense, and the
 * worker list and suggestions fall back to an empty list.
 */
#include "depenses/depenses_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/journee_commerciale.h"
#include "core/lecteur_nombre.h"
#include "core/operation_unique.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "depenses/depense_ligne.h"
#include "depenses/numero_bon.h"
#include "depenses/sources_fonds.h"
#include "tresorerie/tresorerie_service.h"

ContexteDepenses ContexteDepenses::lire() {
  const PreferencesStore& p = PreferencesStore::instance();
  ContexteDepenses c;
  // Online mode needs the exact text "oui"; any other value, "Oui" included, means local mode.
  c.online = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  c.idm = p.texte(QStringLiteral("idm"));
  c.idsuc = p.texte(QStringLiteral("idsuc"));
  c.nom = p.texte(QStringLiteral("nom"));
  c.email = p.texte(QStringLiteral("email"));
  c.nomSuccursale = preference::nomSuccursale();
  c.role = p.texte(QStringLiteral("role"));
  return c;
}

namespace depensesService {
namespace {

// A number as the server reads it: a point and at least one decimal (12 gives "12.0").
QString nombreServeur(double v) {
  // The shortest form gives the fewest digits that read back as the same double, so 0.1 stays
  // "0.1". The 'f' format keeps exponents out, and QString::number writes a point whatever the
  // user's locale.
  QString t = QString::number(v, 'f', QLocale::FloatingPointShortest);
  if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
  return t;
}

// The variant's type decides the form sent: a double 1500 goes as "1500.0", while an integer or a
// text is left to enTexte::valeur.
QString valeurServeur(const QVariant& v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return nombreServeur(v.toDouble());
  return enTexte::valeur(v);
}

// The parameters are taken by value because the coroutine suspends at the post, when a caller's
// temporaries may be gone. The object is returned without looking at its status: the caller must
// test it.
QCoro::Task<QJsonObject> poster(ChampsFormulaire champs, int delaiMs, QString erreurHttp) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(delaiMs));
  // A status of 0 is not treated as an HTTP error here; it goes on to leverSiEchec below.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(erreurHttp.isEmpty() ? QStringLiteral("HTTP ") + QString::number(r.statutHttp)
                                            : erreurHttp);
  r.leverSiEchec();
  const QJsonDocument d = QJsonDocument::fromJson(r.corps);
  // Malformed JSON gives a null document, so this refuses it along with a bare array.
  if (!d.isObject()) throw ErreurMeruva(QStringLiteral("Réponse illisible du serveur"));
  co_return d.object();
}
}  // namespace

const QStringList& categoriesPersonnel() {
  // Built once, at the first call, so the returned reference stays valid afterwards.
  static const QStringList c{QStringLiteral("Primes"),
                             QStringLiteral("Frais de Mission"),
                             QStringLiteral("Autres Charges du Personnel"),
                             QStringLiteral("Soins médicaux"),
                             QStringLiteral("Avance sur Salaire"),
                             QStringLiteral("Salaires et Charges Sociales")};
  return c;
}

const QStringList& devisesFormulaire() { return devisesEntreprise::toutes(); }

// The period ends on `j` itself, not at the end of the week, month or year. "month" has no test of
// its own: it shares the last line with any unknown key.
std::pair<QDate, QDate> periodeRapide(const QString& cle, QDate j) {
  if (cle == QLatin1String("today")) return {j, j};
  // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday (3) goes back 2 days to
  // Monday, and a Monday goes back 0.
  if (cle == QLatin1String("week")) return {j.addDays(-(j.dayOfWeek() - 1)), j};
  if (cle == QLatin1String("year")) return {QDate(j.year(), 1, 1), j};
  return {QDate(j.year(), j.month(), 1), j};
}

// An explicit choice wins whatever the role. The empty text an administrator gets makes
// fetchDepenses leave out its branch condition in local mode.
QString filtreSuccursale(const ContexteDepenses& ctx, const QString& idChoisi) {
  if (!idChoisi.isEmpty()) return idChoisi;
  return ctx.admin() ? QString() : ctx.idsuc;
}

namespace {
// A long period holds thousands of rows: read off the UI thread. Not a coroutine: no frame holds
// the job's lambda.
QCoro::Task<Rows> lireSurFil(QString sql, QVariantList args) {
  // One worker serves every call; it is created by the first one.
  static TravailleurBase lecteur;
  // The job copies the query and its arguments, since it may run after this function has returned.
  // It reads through the connection it is handed, not through DatabaseService.
  return lecteur.executer([=](ConnexionSqlite& c) { return c.rawQuery(sql, args); });
}
}  // namespace

QCoro::Task<Rows> fetchDepenses(QString idSuc, QDate debut, QDate fin) {
  const ContexteDepenses ctx = ContexteDepenses::lire();
  // Both modes receive the bounds as text in the stored day format.
  const QString d = debut.toString(formatsDate::kJourStocke);
  const QString f = fin.toString(formatsDate::kJourStocke);
  if (ctx.online) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_depenses")},
                                  {QStringLiteral("idm"), ctx.idm},
                                  {QStringLiteral("id_suc"), idSuc},
                                  {QStringLiteral("date_debut"), d},
                                  {QStringLiteral("date_fin"), f}};
    ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(15000));
    // The order matters: r.json is examined once lireJson has succeeded and the HTTP status is
    // 200. The three failures end in the same message.
    if (!r.lireJson() || r.statutHttp != 200 || !serveur::status(r.json))
      throw ErreurMeruva(QStringLiteral("Erreur chargement distant"));
    Rows lignes;
    for (const QJsonValue& v : serveur::data(r.json).toArray()) {
      Row l = v.toObject().toVariantMap();
      // An amount that came as text is turned into a number, as the callers of a local row would
      // find it; an unreadable one counts as 0 and its row stays in the list.
      if (l.value(QStringLiteral("montant")).typeId() == QMetaType::QString)
        l.insert(QStringLiteral("montant"),
                 lecteurNombre::valeur(l.value(QStringLiteral("montant"))).value_or(0));
      // Ids are brought to a 64-bit integer, whether they came as text ("12") or as a JSON number.
      // The contains() test keeps a row without an id as it is, instead of giving it id 0.
      if (l.value(QStringLiteral("id")).typeId() == QMetaType::QString)
        l.insert(QStringLiteral("id"), l.value(QStringLiteral("id")).toString().toLongLong());
      else if (l.contains(QStringLiteral("id")))
        l.insert(QStringLiteral("id"), l.value(QStringLiteral("id")).toLongLong());
      lignes << l;
    }
    co_return lignes;
  }
  // Awaited for its completion alone: the query itself runs on the worker's connection.
  co_await DatabaseService::instance().database();
  // Cancelling writes status "1", so a cancelled expense drops out of this list.
  QString sql = QStringLiteral("SELECT * FROM depenses WHERE status = ? AND idm = ?");
  QVariantList args;
  // The arguments must follow the order of the question marks: status, firm, the branch when there
  // is one, then the two days.
  args << QStringLiteral("0") << ctx.idm;
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  // The date axis is SQL text, which a question mark cannot stand for, so it is joined into the
  // query. BETWEEN includes both ends: the same day twice gives that whole day, and a start after
  // the end gives no row.
  sql += QStringLiteral(" AND date(") + JourneeCommerciale::axeActuel() +
         QStringLiteral(") BETWEEN date(?) AND date(?) ORDER BY id DESC");
  args << d << f;
  co_return co_await lireSurFil(sql, args);
}

// Online, the iu is looked for in the rows the caller already holds; locally `charges` is ignored
// and the base is asked. An error becomes an empty text, with which changeDepenseStatus cancels
// the expense without any reversal.
QCoro::Task<QString> _referenceDepense(qint64 id, Rows charges) {
  try {
    if (ContexteDepenses::lire().online) {
      // Ids are compared as text, so the type the row holds its id in need not be qint64.
      for (const Row& r : charges)
        if (enTexte::valeur(r.value(QStringLiteral("id"))) == QString::number(id))
          co_return enTexte::valeur(r.value(QStringLiteral("iu")));
      co_return QString();
    }
    co_await DatabaseService::instance().database();
    const QVariantList args{id};
    const Rows r = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT iu FROM depenses WHERE id = ? LIMIT 1"), args);
    co_return r.isEmpty() ? QString() : enTexte::valeur(r.first().value(QStringLiteral("iu")));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Référence de dépense illisible : ") + texteErreur(e);
    co_return QString();
  }
}

namespace {
// The firm names the row as the sender's own: the server changes no other firm's row.
ChampsFormulaire champsStatut(const QString& idm, qint64 id, const QString& nom, const QString& moment) {
  return {{QStringLiteral("action"), QStringLiteral("update_status")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id"), QString::number(id)},
          {QStringLiteral("status"), QStringLiteral("1")},
          {QStringLiteral("delete_user"), nom},
          {QStringLiteral("delete_time"), moment}};
}

// The expense's write and its money's, online, in one call the server does whole; the same
// operation sent again after a lost answer is not done twice.
// Whether the server had it already (a retry after a cut).
QCoro::Task<bool> enUnAppel(const ContexteDepenses& ctx, QString idSuc, QString empreinte,
                            QList<ChampsFormulaire> etapes) {
  operationUnique::Appel a;
  a.chemin = kChemin;
  a.base = {{QStringLiteral("action"), QStringLiteral("operation")},
            {QStringLiteral("idm"), ctx.idm},
            {QStringLiteral("id_suc"), idSuc}};
  // The key starts with the fingerprint's first part: "depense|..." gives "depense:" followed by
  // what reprise returns for that fingerprint. The fingerprint must therefore be the same from one
  // attempt to the next.
  a.cle = empreinte.section(QLatin1Char('|'), 0, 0) + QLatin1Char(':') +
          operationUnique::reprise(empreinte, newIu());
  a.empreinte = empreinte;
  a.etapes = std::move(etapes);
  a.delaiMs = 20000;
  const QJsonObject r = co_await operationUnique::envoyer(std::move(a));
  // Reached when envoyer has returned normally. If it throws, the operation is not marked as done,
  // so a later attempt with the same fingerprint can still be matched to it.
  operationUnique::faite(empreinte);
  co_return operationUnique::dejaFaite(r);
}

// Nothing is written here: the returned function does the work when it is called. It holds its own
// copies of the row and of `poser`, since it outlives the references given.
std::function<bool()> ecritureAvecDebit(const Row& ligne, const SourcesFonds::Debit& debit) {
  return [ligne, poser = debit.poser] {
    DatabaseService::instance().transaction([&](Executor& ex) {
      depenseLigne::inserer(ex, ligne);
      // Outside the exchange sector the debit is default-made and has nothing to post, hence the
      // test. Inside it, the posting shares the transaction of the insert.
      if (poser) poser(ex);
    });
    return true;
  };
}

SourcesFonds::Debit debitDe(Executor& db, bool change, const QString& compteIu, const Row& ligne) {
  return change ? SourcesFonds::debit(db, compteIu, ligne) : SourcesFonds::Debit{};
}
}  // namespace

// Changes the expense row alone; the reversal of its money is left to changeDepenseStatus. Online,
// a refusal is thrown with the server's message, or "Erreur" when it gives none.
QCoro::Task<> _updateDepenseStatus(qint64 id, QString nom, QString moment) {
  if (const ContexteDepenses ctx = ContexteDepenses::lire(); ctx.online) {
    const ChampsFormulaire champs = champsStatut(ctx.idm, id, nom, moment);
    const QJsonObject r =
        co_await depensesService::poster(champs, 10000, QStringLiteral("Erreur mise à jour"));
    if (!serveur::status(r)) {
      const QString m = serveur::message(r);
      throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur") : m);
    }
    co_return;
  }
  co_await DatabaseService::instance().database();
  const Row valeurs{{QStringLiteral("status"), QStringLiteral("1")},
                    {QStringLiteral("delete_user"), nom},
                    {QStringLiteral("delete_time"), moment}};
  const QVariantList args{id};
  // A named local, so that it lives until the update below is over; an unnamed temporary would end
  // on this very line.
  const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
  DatabaseService::instance().update(depenseLigne::kTable, valeurs, QStringLiteral("id = ?"), args);
}

// The server path with money to reverse is one operation. The other cases update the status first,
// and reversals then follow in local mode for the exchange sector when the iu is known.
QCoro::Task<> changeDepenseStatus(qint64 id, Rows charges) {
  const ContexteDepenses ctx = ContexteDepenses::lire();
  const QDateTime t = horloge::maintenant();
  // Day and time come from the same instant, so a cancellation at midnight cannot pair one day
  // with the other's hour.
  const QString moment =
      t.toString(formatsDate::kJourStocke) + QStringLiteral(" à ") + t.toString(formatsDate::kHeure);
  const QString reference = co_await _referenceDepense(id, charges);
  if (ctx.online && !reference.isEmpty() && SourcesFonds::secteurChange()) {
    QList<ChampsFormulaire> etapes;
    etapes << champsStatut(ctx.idm, id, ctx.nom, moment);
    etapes << SourcesFonds::etapesAnnulation(reference);
    // The fingerprint, such as "annulation_depense|firm|12|iu", leaves out `moment`: it changes at
    // each attempt and would make a retry look like a new operation.
    co_await enUnAppel(ctx, ctx.idsuc,
                       QStringLiteral("annulation_depense|") + ctx.idm + QLatin1Char('|') +
                           QString::number(id) + QLatin1Char('|') + reference,
                       std::move(etapes));
    co_return;
  }
  co_await _updateDepenseStatus(id, ctx.nom, moment);
  // The iu is what ties the movements to the expense: without it there is nothing to look them up
  // by.
  if (reference.isEmpty() || !SourcesFonds::secteurChange()) co_return;
  co_await SourcesFonds::annuler(reference);
  // A treasury failure is logged and the cancellation still counts as done, whereas a failure of
  // SourcesFonds::annuler above goes up to the caller.
  try {
    co_await TresorerieService::annuler(reference);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Annulation trésorerie ignorée : ") + texteErreur(e);
  }
}

// Outside an anonymous namespace: a coroutine frame holds it.
struct CompteEnvoiDepenses {
  // Number of live objects of this type. It is a plain int without locking, so they must be
  // created and destroyed on one thread.
  static inline int enCours = 0;
  CompteEnvoiDepenses() { ++enCours; }
  ~CompteEnvoiDepenses() { --enCours; }
  // Copying is forbidden because a copy would lower the count when destroyed without having raised
  // it.
  CompteEnvoiDepenses(const CompteEnvoiDepenses&) = delete;
  CompteEnvoiDepenses& operator=(const CompteEnvoiDepenses&) = delete;
};

int envoisEnCours() { return CompteEnvoiDepenses::enCours; }

QCoro::Task<ResultatEnvoiManuel> envoiDepenses() {
  // Lives in the coroutine's frame, across the suspension, so the count goes down again on a
  // return as well as on an exception.
  const CompteEnvoiDepenses compte;
  const ContexteDepenses ctx = ContexteDepenses::lire();
  EnvoiManuel e;
  e.table = depenseLigne::kTable;
  // The two question marks are filled by `arguments` in the same order. Rows with etat 'no' are
  // those still waiting to be sent.
  e.selection = QStringLiteral("idm = ? AND id_suc = ? AND etat = 'no'");
  e.arguments = {ctx.idm, ctx.idsuc};
  e.chemin = kCheminEnvoi;
  e.champ = QStringLiteral("depenses");
  e.autresChamps = {{QStringLiteral("idm"), ctx.idm}, {QStringLiteral("idsuc"), ctx.idsuc}};
  e.tranche = 500;
  e.delaiMs = 60000;
  const ResultatEnvoiManuel r = co_await envoiManuel::envoyer(e);
  // The outcome is written to the console and nothing more; the caller receives the same result
  // and decides what to show.
  switch (r.issue) {
    case ResultatEnvoiManuel::Issue::Rien:
      qInfo().noquote() << QStringLiteral("Aucune donnée à synchroniser");
      break;
    case ResultatEnvoiManuel::Issue::Refuse:
      // The most telling reason first: an HTTP status other than 200, then the server's own
      // message, then a general text.
      qInfo().noquote() << (r.statutHttp != 200
                                ? QStringLiteral("Erreur serveur ") + QString::number(r.statutHttp)
                                : (r.message.isEmpty() ? QStringLiteral("Échec de la synchronisation")
                                                       : r.message));
      break;
    case ResultatEnvoiManuel::Issue::Echec:
      qInfo().noquote() << QStringLiteral("Erreur envoi dépenses : ") + r.message;
      break;
    case ResultatEnvoiManuel::Issue::Envoye:
      break;
  }
  co_return r;
}

lecteurNombre::MontantSaisi lireMontant(const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  // Refuses zero; the other rules keep their defaults.
  regles.nonNul = true;
  return lecteurNombre::montant(texte, QStringLiteral("Montant"), regles);
}

// Synchronous, so the base must already be open. Status is not looked at either: the number of a
// cancelled expense still counts as taken.
bool numeroExiste(const QString& iu) {
  return !DatabaseService::instance()
              .rawQuery(QStringLiteral("SELECT id FROM depenses WHERE iu = ? LIMIT 1"), {iu})
              .isEmpty();
}

// Should several rows share the iu, the one with the highest id is returned; nullopt means there
// is none.
std::optional<Row> lireParIu(const QString& iu) {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM depenses WHERE iu = ? ORDER BY id DESC LIMIT 1"), {iu});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

// Funds are checked first, then the voucher number is settled, then the expense and its debit are
// written. Each refusal comes back as an IssueDepense rather than an exception.
QCoro::Task<IssueDepense> _saveDepense(Row ligne, QString compteIu) {
  const ContexteDepenses ctx = ContexteDepenses::lire();
  // Read once, so that the check and the debit follow the same rule even though the coroutine
  // suspends between them.
  const bool change = SourcesFonds::secteurChange();
  try {
    const double montant = ligne.value(QStringLiteral("montant")).toDouble();
    if (change) {
      const auto refus = co_await SourcesFonds::verifier(
          compteIu, enTexte::valeur(ligne.value(QStringLiteral("mode_paiement"))),
          enTexte::valeur(ligne.value(QStringLiteral("devise"))),
          enTexte::valeur(ligne.value(QStringLiteral("id_suc"))), montant);
      // Leaving here comes before any voucher number is taken, so there is none to give back.
      if (refus) co_return IssueDepense{IssueDepense::Nature::Refusee, refus->texte, refus->dureeMs};
    }
    if (ctx.online) {
      ligne = numeroBon::marquer(std::move(ligne));
      ChampsFormulaire champs;
      // Each column of the row becomes a form field, after marquer has completed the row.
      for (auto it = ligne.cbegin(); it != ligne.cend(); ++it)
        champs.append({it.key(), valeurServeur(it.value())});
      champs.append({QStringLiteral("action"), QStringLiteral("add_depense")});
      // The route decides the voucher's number for the firm, saying where and by whom when it is taken.
      uneFois::signer(champs);
      // The expense and its debit (a change firm's till or account): both kept or neither.
      QList<ChampsFormulaire> etapes;
      // Copied, not moved: the fingerprint below still reads `champs`. The expense comes before
      // its debit in the operation.
      etapes << champs;
      if (change) etapes << co_await SourcesFonds::etapesDebit(compteIu, ligne);
      // Without its voucher number and key: asked again from the same sheet or entered again in a new
      // one, the same expense is the same operation.
      QStringList empreinte;
      // "depense" must stay first, as enUnAppel takes the text before the first bar as the key's
      // prefix. Each field adds "name=value", for instance "montant=1500.0", so changing the
      // amount makes a different operation.
      empreinte << QStringLiteral("depense") << ctx.idm << compteIu;
      for (const auto& champ : champs)
        if (champ.first != QLatin1String("iu") && champ.first != QLatin1String(evenementRefuse::kColonne))
          empreinte << champ.first + QLatin1Char('=') + champ.second;
      bool deja = false;
      try {
        deja = co_await enUnAppel(ctx, enTexte::valeur(ligne.value(QStringLiteral("id_suc"))),
                                  empreinte.join(QLatin1Char('|')), std::move(etapes));
      } catch (const ErreurMeruva& x) {
        // A refusal of the voucher number alone becomes NumeroPris; any other error is thrown
        // again to the outer handlers.
        if (!numeroBon::estRefus(uneFois::kNumeroBonSortie, x.message())) throw;
        co_return IssueDepense{IssueDepense::Nature::NumeroPris, x.message(), 6000};
      }
      // An earlier attempt had reached the server although its answer was lost: this is still a
      // success, with a message of its own.
      if (deja)
        co_return IssueDepense{IssueDepense::Nature::Enregistree,
                               QString::fromUtf8(operationUnique::kDejaFaite)};
      co_return IssueDepense{IssueDepense::Nature::Enregistree,
                             QStringLiteral("Dépense enregistrée sur le serveur")};
    }
    // The row is moved away here: from now on prise.ligne is the one to use.
    const numeroBon::Prise prise = co_await numeroBon::prendre(uneFois::kNumeroBonSortie, std::move(ligne));
    if (!prise.refus.isEmpty()) co_return IssueDepense{IssueDepense::Nature::NumeroPris, prise.refus, 6000};
    // Set up as soon as the number is taken, so that any later exception finds it in place. It
    // must stay alive until fait() below.
    uneFois::RenduSiEchec rendu(prise.issue, prise.demande);
    Executor* db = co_await DatabaseService::instance().database();
    // The debit carries the voucher's key: the expense and its debit stand or fall together, an
    // expense without its movement would overstate the cash.
    const SourcesFonds::Debit debit = debitDe(*db, change, compteIu, prise.ligne);
    // The firm's other devices may have taken the money first: the debit is drawn before the write.
    co_await plafonds::tirerPuisEcrire(debit.tirages, ctx.idm, ecritureAvecDebit(prise.ligne, debit));
    // Called once the write is over; earlier, a failed write would pass for a finished one.
    rendu.fait();
    // The default values already mean a recorded expense, with an empty message.
    co_return IssueDepense{};
  } catch (const plafonds::Depasse& d) {
    // Handlers are tried in order: placed first, this one keeps a passed ceiling as a refusal with
    // its own text, instead of a general error.
    co_return IssueDepense{IssueDepense::Nature::Refusee, d.message(), 6000};
  } catch (const std::exception& e) {
    co_return IssueDepense{IssueDepense::Nature::Erreur,
                           QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e)};
  }
}

// Both modes give rows with the same two columns, nom and iu. Failures are logged and give an
// empty list, so the caller cannot tell them from a firm without workers.
QCoro::Task<Rows> _getTravailleursList() {
  const ContexteDepenses ctx = ContexteDepenses::lire();
  if (!ctx.online) {
    try {
      co_await DatabaseService::instance().database();
      const QVariantList args{ctx.idm};
      // NOCASE ignores case for the ASCII letters alone: "adam" sorts before "Bob", but accented
      // letters are not folded.
      co_return DatabaseService::instance().rawQuery(
          QStringLiteral(
              "SELECT nom, iu FROM travailleurs WHERE status = '0' AND idm = ? ORDER BY nom COLLATE NOCASE"),
          args);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Exception API travailleurs : ") + texteErreur(e);
      co_return Rows{};
    }
  }
  try {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_travailleurs")},
                                  {QStringLiteral("idm"), ctx.idm},
                                  {QStringLiteral("id_suc"), QString()}};
    ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(12000));
    if (r.statutHttp != 0 && r.statutHttp != 200) {
      qInfo().noquote() << QStringLiteral("HTTP erreur travailleurs : ") + QString::number(r.statutHttp);
      co_return Rows{};
    }
    r.leverSiEchec();
    // An unreadable body gives an empty object here, not an exception; the status test that
    // follows decides.
    const QJsonObject o = QJsonDocument::fromJson(r.corps).object();
    if (!serveur::status(o)) {
      qInfo().noquote() << QStringLiteral("Erreur API travailleurs : ") + serveur::message(o);
      co_return Rows{};
    }
    Rows lignes;
    for (const QJsonValue& v : serveur::data(o).toArray()) {
      const QJsonObject t = v.toObject();
      lignes << Row{{QStringLiteral("nom"), serveur::texte(t.value(QStringLiteral("nom")))},
                    {QStringLiteral("iu"), serveur::texte(t.value(QStringLiteral("iu")))}};
    }
    co_return lignes;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Exception API travailleurs : ") + texteErreur(e);
    co_return Rows{};
  }
}

// Suggestions come from the local base, so online mode and an empty text give none.
QCoro::Task<QStringList> rechercher(QString colonne, QString texte) {
  const ContexteDepenses ctx = ContexteDepenses::lire();
  if (ctx.online || texte.isEmpty()) co_return QStringList{};
  try {
    co_await DatabaseService::instance().database();
    const Rows r = depenseLigne::valeursPrecedentes(colonne, texte, ctx.idm, ctx.idsuc);
    QStringList l;
    for (const Row& x : r) {
      // A value that is not text, a null for instance, gives up the whole list, not just that
      // entry.
      if (x.value(QStringLiteral("v")).typeId() != QMetaType::QString) co_return QStringList{};
      l << x.value(QStringLiteral("v")).toString();
    }
    co_return l;
  } catch (...) {
    // Nothing is logged: a failed lookup simply leaves the field without suggestions.
    co_return QStringList{};
  }
}

}  // namespace depensesService
