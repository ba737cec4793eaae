/*
 * Moves a member's operations between the local table and the server, and serves the history,
 * search, deletion, reprint and balances built on them. recevoirOperations guards recevoir, which
 * posts the request, parses the JSON and hands the rows to fusionner; the counts come back as text
 * through texteFusion. envoiOperations guards envoyer in the same way. The history, the deletion
 * and the accounts go through the server when the screen state is in online mode, else through the
 * local database. The two guards are static flags shared by the whole process.
 */
#include "secteurs/cooperative/suivi_operations.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/textes_recents.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace {
namespace oc = operationsCooperative;
}  // namespace

namespace suiviOperations {
namespace {
// One fetch and one send at a time: two interleaved fetches would both insert the same new rows.
bool& receptionEnCours() {
  // Returned by reference so that recevoirOperations can both test and set it. The flag is not
  // tied to a member: a fetch for one holds back a fetch for another.
  static bool enCours = false;
  return enCours;
}

// Kept apart from the fetch flag, so a send and a fetch may overlap.
bool& envoiEnCours() {
  static bool enCours = false;
  return enCours;
}

// The columns fusionner copies from a server row into a new local one. The server's own id is not
// among them, so it is not carried into the local table.
const char* const kColonnesInsertion[] = {
    "iu_membre", "iu_produit", "nom_produit",   "numero_compte",  "type",      "montant",    "devise",
    "operation", "sys",        "id_user",       "date_operation", "telephone", "depose_par", "idm",
    "id_suc",    "iu",         "mode_paiement", "status"};

// Built before the await: GCC 12 mishandles an initializer list inside an awaited expression.
QList<QPair<QString, QString>> champs(const QString& a, const QString& va, const QString& b,
                                      const QString& vb, const QString& c, const QString& vc,
                                      const QString& d = {}, const QString& vd = {}) {
  QList<QPair<QString, QString>> l{{a, va}, {b, vb}, {c, vc}};
  // The fourth pair depends on its name alone: a named field with an empty value is still sent.
  if (!d.isEmpty()) l.append({d, vd});
  return l;
}
}  // namespace
}  // namespace suiviOperations

namespace suiviOperations {
QCoro::Task<QString> envoyer(QString membreIu, QString iu);

// Holds the flag around envoyer, which turns the exceptions of the send into a returned text, so
// control comes back here to lower the flag after a failed send too.
QCoro::Task<QString> envoiOperations(QString membreIu, QString iu) {
  // One send of the member's rows at a time; the receipt's send of its one row runs beside it.
  const bool membre = iu.isEmpty();
  // Nothing is awaited between this test and the setting of the flag, so two calls on the same
  // thread cannot both pass.
  if (membre && envoiEnCours()) co_return QStringLiteral("Envoi déjà en cours");
  if (membre) envoiEnCours() = true;
  // The case was stored in membre beforehand because iu is moved from here and can no longer tell
  // the two cases apart.
  const QString echec = co_await suiviOperations::envoyer(std::move(membreIu), std::move(iu));
  if (membre) envoiEnCours() = false;
  co_return echec;
}

QCoro::Task<QString> envoyer(QString membreIu, QString iu) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  EnvoiManuel e;
  e.table = QStringLiteral("operations");
  // Both filters have three placeholders in the same order, so the third argument alone switches
  // between the whole member and one reference. Neither filters on status, which lets rows marked
  // as deleted reach the server.
  e.selection = iu.isEmpty() ? QStringLiteral("idm = ? AND id_suc = ? AND iu_membre = ?")
                             : QStringLiteral("idm = ? AND id_suc = ? AND iu = ?");
  e.arguments = {idm, idSuc, iu.isEmpty() ? membreIu : iu};
  e.chemin = kEnvoi;
  e.champ = QStringLiteral("operations");
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("idsuc"), idSuc}};
  e.tranche = 0;
  e.delaiMs = kDelaiEnvoiMs;
  // The table keeps no sending state: every later send sends the rows again.
  e.marquer = false;
  QString echec;
  try {
    const ResultatEnvoiManuel r = co_await envoiManuel::envoyer(e);
    // An empty text is the success signal, so having nothing to send is reported as a failure text
    // like the others.
    switch (r.issue) {
      case ResultatEnvoiManuel::Issue::Envoye:
        co_return QString();
      case ResultatEnvoiManuel::Issue::Rien:
        echec = QStringLiteral("Aucune donnée à synchroniser !");
        break;
      default:
        // A status of 503 gives "Erreur serveur : 503". With 0 or 200 the number would explain
        // nothing, so the result's own message is used.
        echec = r.statutHttp != 200 && r.statutHttp != 0
                    ? QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp)
                    : r.message;
    }
  } catch (const std::exception& ex) {
    echec = texteErreur(ex);
  }
  qInfo().noquote() << QStringLiteral("Envoi des opérations : ") + echec;
  co_return echec;
}

// Works in three steps inside one transaction: collect the references, read their local statuses
// into a map, then compare each server row with the map and write the differences. The map avoids
// one query per row.
Fusion fusionner(const Rows& serveur, const QString& idm, const QString& idSuc,
                 std::optional<quint64> depuis) {
  Fusion f;
  // The server's statuses and the rows it holds that this device lacks, merged by the sector.
  const proprietaires::Portee cooperative(proprietaires::Proprietaire::cooperative);
  // The separator keeps the parts distinct: without it, "A1" with "2" and "A" with "12" would both
  // start with "A12" and could be taken for the same row.
  const auto cleDe = [](const QString& iu, const QString& m, const QString& s) {
    return iu + QChar(0x1f) + m + QChar(0x1f) + s;
  };
  DatabaseService::instance().transaction([&](Executor& ex) {
    QStringList ids;
    for (const Row& r : serveur)
      if (const QString iu = enTexte::champ(r, "iu"); !iu.isEmpty()) ids << iu;
    // The local statuses, read once before the writes, by slices the database accepts.
    QHash<QString, QString> locaux;
    // With 1200 references the slices hold 500, 500 and 200, since mid stops at the end of the
    // list. An empty list runs no query.
    for (qsizetype debut = 0; debut < ids.size(); debut += kIdentifiantsParRequete) {
      const QStringList tranche = ids.mid(debut, kIdentifiantsParRequete);
      QVariantList args;
      for (const QString& i : tranche) args << i;
      // Bound last because its placeholder comes after the IN list. A server row that names
      // another idm is therefore not found in the map and goes on to the write.
      args << idm;
      // One mark per reference of this slice; the count must equal the values bound before idm or
      // the query fails.
      QStringList marques(tranche.size(), QStringLiteral("?"));
      for (const Row& l :
           ex.rawQuery(QStringLiteral("SELECT iu, idm, id_suc, status FROM operations WHERE iu IN (") +
                           marques.join(QLatin1Char(',')) + QStringLiteral(") AND idm = ?"),
                       args))
        locaux.insert(cleDe(enTexte::champ(l, "iu"), enTexte::champ(l, "idm"), enTexte::champ(l, "id_suc")),
                      enTexte::champ(l, "status"));
    }
    // The key columns are named in the order in which ecrire gets their values further down: iu,
    // idm, id_suc. Changing one order means changing the other.
    FusionRecue fusion(ex, QStringLiteral("operations"),
                       {QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc")}, depuis);
    for (const Row& r : serveur) {
      const QString iu = enTexte::champ(r, "iu");
      // A row without a reference has no key to match, so it is skipped and appears in none of the
      // counts.
      if (iu.isEmpty()) continue;
      // A value the answer leaves out, or sends as null, takes its default.
      const QString rIdm = enTexte::champ(r, "idm").isEmpty() ? idm : enTexte::champ(r, "idm");
      const QString rSuc = enTexte::champ(r, "id_suc").isEmpty() ? idSuc : enTexte::champ(r, "id_suc");
      const QString statut =
          enTexte::champ(r, "status").isEmpty() ? QStringLiteral("0") : enTexte::champ(r, "status");
      const QString cle = cleDe(iu, rIdm, rSuc);
      const auto it = locaux.constFind(cle);
      // An equal status needs no write: local "0" against server "0" adds one to inchangees, while
      // local "0" against server "1" goes on to ecrire.
      if (it != locaux.constEnd() && *it == statut) {
        ++f.inchangees;
        continue;
      }
      // A known row takes only its status: the rest of an operation never changes once recorded.
      Row nouvelle;
      // The full row is prepared even when the reference is known, because ecrire is handed both
      // the status change and the row to insert.
      for (const char* c : kColonnesInsertion)
        nouvelle.insert(QString::fromLatin1(c), r.value(QString::fromLatin1(c)));
      // Replaces the raw value copied by the loop, so an absent or null status goes in as "0", the
      // value the history selects as live.
      nouvelle.insert(QStringLiteral("status"), statut);
      if (enTexte::champ(r, "devise").isEmpty())
        nouvelle.insert(QStringLiteral("devise"), QStringLiteral("USD"));
      fusionRecue::compter(fusion.ecrire({iu, rIdm, rSuc}, {{QStringLiteral("status"), statut}}, nouvelle),
                           f.nouvelles, f.modifiees, f.gardees);
      // A reference twice in one answer is written once.
      locaux.insert(cle, statut);
    }
  });
  return f;
}

// Counts of 3, 1 and 12 read "3 nouvelles, 1 status modifiés, 12 inchangées", followed by whatever
// texteGardees adds for the rows kept back.
QString texteFusion(const Fusion& f) {
  return QStringLiteral("Opérations synchronisées : ") + QString::number(f.nouvelles) +
         QStringLiteral(" nouvelles, ") + QString::number(f.modifiees) +
         QStringLiteral(" status modifiés, ") + QString::number(f.inchangees) +
         QStringLiteral(" inchangées") + fusionRecue::texteGardees(f.gardees);
}

QCoro::Task<Reception> recevoir(QString membreIu);

// recevoir reports the failures of the request and of the merge as a message instead of throwing,
// so the flag is lowered after those as well.
QCoro::Task<Reception> recevoirOperations(QString membreIu) {
  Reception res;
  if (receptionEnCours()) co_return res;
  receptionEnCours() = true;
  res = co_await suiviOperations::recevoir(membreIu);
  receptionEnCours() = false;
  co_return res;
}

QCoro::Task<Reception> recevoir(QString membreIu) {
  Reception res;
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  // Stops before any request: these two values identify the caller to the server and also complete
  // the keys in fusionner, where an empty one would give a key that matches no proper row.
  if (idm.isEmpty() || idSuc.isEmpty()) {
    res.message = QStringLiteral("Erreur : ID utilisateur ou succursale manquant !");
    co_return res;
  }
  try {
    const QList<QPair<QString, QString>> champs = suiviOperations::champs(
        QStringLiteral("idm"), idm, QStringLiteral("id_suc"), idSuc, QStringLiteral("iumembre"), membreIu);
    // Must be read before the request leaves. A row acknowledged while the answer is on its way
    // then counts as later than this mark, and the merge can keep it from taking an older status;
    // read after the await, the mark would hide that.
    const quint64 depuis = pull::sequenceAcquittements();
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        kReception, champs, horloge::delaiMs(kDelaiReceptionMs));
    // A zero status means no HTTP answer came. It is thrown so that the catch below adds the
    // synchronisation prefix, unlike an HTTP error, which returns its own text directly.
    if (r.statutHttp == 0) {
      throw ErreurMeruva(r.echec == EchecServeur::DelaiDepasse
                             ? QStringLiteral("Délai d'attente de la requête dépassé")
                             : r.texteEchec());
    }
    if (r.statutHttp != 200) {
      res.message = QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp) + QLatin1Char('.');
      co_return res;
    }
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
    // Valid JSON that is not an object, such as a bare array, is refused too, since the fields are
    // looked up by name.
    if (erreur.error != QJsonParseError::NoError || !doc.isObject())
      throw ErreurMeruva(texteEchecServeur(EchecServeur::ReponseIllisible));
    const QJsonObject o = doc.object();
    // An empty list is still a success, with every counter at zero. A refused status or a missing
    // "data" falls through to the server's message.
    if (serveur::status(o) && o.contains(QStringLiteral("data"))) {
      Rows lignes;
      // An element that is not an object becomes an empty row, which fusionner skips for want of a
      // reference.
      for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray())
        lignes << v.toObject().toVariantMap();
      res.fusion = fusionner(lignes, idm, idSuc, depuis);
      res.ok = true;
      res.message = texteFusion(res.fusion);
      co_return res;
    }
    const QString m = serveur::message(o);
    res.message = m.isEmpty() ? QStringLiteral("Aucune opération trouvée") : m;
  } catch (const std::exception& e) {
    // A database error in fusionner ends here too. The result then keeps ok at false and its
    // counters at zero, because they are assigned after the merge returns.
    res.message = QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e);
  }
  co_return res;
}

// Each row is kept as a bare list in which position i belongs to column i of h.colonnes. That
// holds because the query text is built from the same column list.
LignesBrutes historiqueLocal(const QString& membreIu) {
  LignesBrutes h;
  h.colonnes = kColonnesHistorique;
  const int n = int(kColonnesHistorique.size());
  TextesRecents textes(n);
  // The second argument is the status: "0" selects the live rows, so those marked "1" by a
  // deletion stay out.
  DatabaseService::instance().parcourir(kSelectionHistorique, {membreIu, QStringLiteral("0")},
                                        [&](const ColonnesLues& l) {
                                          QVariantList v;
                                          v.reserve(n);
                                          for (int i = 0; i < n; ++i)
                                            v.append(l.texte(i) ? QVariant(textes.lire(l, i)) : l.valeur(i));
                                          h.lignes.append(std::move(v));
                                        });
  return h;
}

// A column the row lacks yields an invalid value rather than being skipped, which keeps the later
// values at their positions.
QVariantList valeursHistorique(const Row& ligne) {
  QVariantList v;
  v.reserve(kColonnesHistorique.size());
  for (const QString& c : kColonnesHistorique) v.append(ligne.value(c));
  return v;
}

// The state is tested once, before use. After the await this function reads the answer and a
// static helper, not the state, which may have been destroyed meanwhile.
QCoro::Task<LignesBrutes> getAllOperations(QPointer<OperationsScreenState> etat) {
  if (!etat) co_return LignesBrutes();
  if (etat->_modeEnLigne) {
    const QList<QPair<QString, QString>> champs = suiviOperations::champs(
        QStringLiteral("action"), QStringLiteral("get_operations_membre"), QStringLiteral("idm"),
        etat->_idmFirme, QStringLiteral("iu_membre"), etat->membreIu);
    const QJsonObject o = co_await etat->_apiEpargnePost(champs);
    LignesBrutes h;
    h.colonnes = kColonnesHistorique;
    for (const Row& r : OperationsScreenState::_apiListe(o.value(QStringLiteral("data"))))
      h.lignes.append(valeursHistorique(r));
    co_return h;
  }
  co_return historiqueLocal(etat->membreIu);
}

namespace {
// Positions in the history's column order: the search runs over every row at each keystroke.
QList<int> rangs(std::initializer_list<const char*> cles) {
  QList<int> r;
  // "iu" gives 1 and "montant" gives 4. A name absent from the history's columns gives -1, for
  // which contient reads an invalid value and finds no match.
  for (const char* c : cles) r << int(kColonnesHistorique.indexOf(QLatin1String(c)));
  return r;
}

bool contient(const QVariantList& l, const QList<int>& rangs, const QString& recherche) {
  for (const int i : rangs) {
    const QVariant v = l.value(i);
    // The stored value is lower-cased here but the search is not: "USD" matches "us" and does not
    // match "US", so callers pass lower case.
    if (v.isValid() && !v.isNull() && enTexte::valeur(v).toLower().contains(recherche)) return true;
  }
  return false;
}
}  // namespace

bool correspond(const QVariantList& l, const QString& recherche) {
  // The list hides the function of the same name, hence the qualified call. Being static, it is
  // computed at the first call and not for every row.
  static const QList<int> rangs = suiviOperations::rangs(
      {"iu", "date_operation", "montant", "devise", "operation", "type", "numero_compte"});
  return recherche.isEmpty() || contient(l, rangs, recherche);
}

// There is no separate case for an empty search: every text contains the empty one, so a row then
// matches as soon as one of the four values is not null.
bool correspondPied(const QVariantList& l, const QString& recherche) {
  static const QList<int> rangs = suiviOperations::rangs({"iu", "date_operation", "montant", "devise"});
  return contient(l, rangs, recherche);
}

// Marks the operation locally or asks the server to delete it. A refusal or a database error
// thrown here is stored in the task and reaches the caller when it awaits.
QCoro::Task<> supprimerOperationHybride(QPointer<OperationsScreenState> etat, Row ligne) {
  if (!etat) co_return;
  // The button is hidden from the others; the deletion checks it again.
  if (etat->_role != QLatin1String("Admin"))
    throw ErreurMeruva(QStringLiteral("Seul un administrateur peut supprimer une opération"));
  const QString iu = enTexte::champ(ligne, "iu");
  const QString op = enTexte::champ(ligne, "operation");
  const QString type = enTexte::champ(ligne, "type");
  // The fee of a withdrawal and the interest of a grant go with it.
  QString compagnon;
  // Anything else, such as a withdrawal of another type, leaves the companion reference empty, and
  // then a single row is marked.
  if (op == QLatin1String("retrait") && type == QLatin1String("Epargne"))
    compagnon = oc::referenceCompagnon(QLatin1Char('F'), iu);
  else if (op == QLatin1String("octroi"))
    compagnon = oc::referenceCompagnon(QLatin1Char('I'), iu);
  if (etat->_modeEnLigne) {
    const QList<QPair<QString, QString>> champs = suiviOperations::champs(
        QStringLiteral("action"), QStringLiteral("delete_operation"), QStringLiteral("idm"), etat->_idmFirme,
        QStringLiteral("id"), enTexte::champ(ligne, "id"), QStringLiteral("iu"), iu);
    // The companion reference is not sent: the server gets the id and the reference of the
    // operation and nothing about the linked row.
    co_await etat->_apiEpargnePost(champs);
    co_return;
  }
  const QString id = enTexte::champ(ligne, "id");
  const QString membre = enTexte::champ(ligne, "iu_membre");
  const proprietaires::Portee cooperative(proprietaires::Proprietaire::cooperative);
  DatabaseService::instance().transaction([&](Executor& ex) {
    // The row stays in the table with status "1": historiqueLocal leaves it out while envoyer
    // still selects it, which is how the server can learn of the deletion.
    ex.rawUpdate(QStringLiteral("UPDATE operations SET status = '1' WHERE id = ?"), {id});
    // Needs a reference of at least two characters. The member and the operation names narrow the
    // match, so another row that happens to carry the companion reference is left alone.
    if (!compagnon.isEmpty() && iu.size() > 1)
      ex.rawUpdate(QStringLiteral("UPDATE operations SET status = '1' WHERE iu = ? AND iu_membre = ? AND "
                                  "operation IN ('frais', 'Taux interet')"),
                   {compagnon, membre});
  });
}

// Combines the stored operation with the member and product as they stand in the tables now, so
// the client's name and the fee rate are the current ones.
QVariantMap transactionReimpression(const Row& o, const QString& succursaleNom) {
  auto& db = DatabaseService::instance();
  const QString type = enTexte::champ(o, "type");
  Row membre;
  // An unknown member leaves this row empty; the client's name then falls back to the depositor,
  // then to "Client", and the client type stays empty.
  if (const QString m = enTexte::champ(o, "iu_membre"); !m.isEmpty()) {
    const Rows l = db.rawQuery(QStringLiteral("SELECT * FROM membres_epargne WHERE iu = ? LIMIT 1"), {m});
    if (!l.isEmpty()) membre = l.first();
  }
  QString client;
  if (!membre.isEmpty())
    client = (enTexte::champ(membre, "nom") + QLatin1Char(' ') + enTexte::champ(membre, "postnom") +
              QLatin1Char(' ') + enTexte::champ(membre, "prenom"))
                 .trimmed();
  else
    client = enTexte::champ(o, "depose_par").isEmpty() ? QStringLiteral("Client")
                                                       : enTexte::champ(o, "depose_par");
  Row produit;
  if (const QString p = enTexte::champ(o, "iu_produit"); !p.isEmpty()) {
    // A table name cannot be a bound parameter, so the type merely picks one of two fixed names.
    // Every type other than "Credit" is looked up among the savings products.
    const QString table = type == QLatin1String("Credit") ? QStringLiteral("produit_credit")
                                                          : QStringLiteral("produit_epargne");
    const Rows l =
        db.rawQuery(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE iu = ? LIMIT 1"), {p});
    if (!l.isEmpty()) produit = l.first();
  }
  const double montant = oc::nombre(o.value(QStringLiteral("montant")));
  // The fee is worked out again, not read from its own row: a savings withdrawal of 200 at 2.5
  // percent gives 200 * 2.5 / 100 = 5. Other operations keep 0.
  double frais = 0;
  if (enTexte::champ(o, "operation") == QLatin1String("retrait") && type == QLatin1String("Epargne"))
    frais = montant * oc::nombre(produit.value(QStringLiteral("pourcentage_retrait"))) / 100;
  return {
      {QStringLiteral("type"), type},
      {QStringLiteral("produit"), enTexte::champ(o, "nom_produit")},
      {QStringLiteral("operation"), enTexte::champ(o, "operation")},
      {QStringLiteral("montant"), montant},
      {QStringLiteral("devise"), enTexte::champ(o, "devise")},
      {QStringLiteral("client"), client},
      {QStringLiteral("type_client"), membre.isEmpty() ? QString() : enTexte::champ(membre, "type_membre")},
      {QStringLiteral("numero_compte"), enTexte::champ(o, "numero_compte")},
      {QStringLiteral("frais"), frais},
      {QStringLiteral("mode_paiement"), enTexte::champ(o, "mode_paiement")},
      {QStringLiteral("succursaleNom"), succursaleNom},
      {QStringLiteral("date"), enTexte::champ(o, "date_operation")},
      {QStringLiteral("iu"), enTexte::champ(o, "iu")},
      {QStringLiteral("produit_details"), QVariantMap(produit)}};
}

// Both branches return the savings accounts first and the credit accounts second; the pair has no
// names, so callers depend on that order.
QCoro::Task<std::pair<Rows, Rows>> chargerSituationComptes(QPointer<OperationsScreenState> etat) {
  if (!etat) co_return std::pair<Rows, Rows>();
  if (etat->_modeEnLigne) {
    const QList<QPair<QString, QString>> champs = suiviOperations::champs(
        QStringLiteral("action"), QStringLiteral("get_situation_membre"), QStringLiteral("idm"),
        etat->_idmFirme, QStringLiteral("iu_membre"), etat->membreIu);
    const QJsonObject o = co_await etat->_apiEpargnePost(champs);
    Rows epargne = OperationsScreenState::_apiListe(o.value(QStringLiteral("comptes_epargne")));
    Rows credit = OperationsScreenState::_apiListe(o.value(QStringLiteral("comptes_credit")));
    // The loop goes over pointers because an initializer list of the lists themselves would hold
    // copies. Amounts present are turned into numbers in place, and absent ones are not added.
    for (Rows* l : {&epargne, &credit})
      for (Row& r : *l)
        for (const char* c : {"entree", "sortie", "interet", "octroi", "rembours", "penalite", "taux"})
          if (r.contains(QString::fromLatin1(c)))
            r.insert(QString::fromLatin1(c), oc::nombre(r.value(QString::fromLatin1(c))));
    co_return std::pair{epargne, credit};
  }
  auto& db = DatabaseService::instance();
  const QString membre = etat->membreIu;
  // The order by id is stable, and it also settles the order in which totauxParDevise lists the
  // currencies.
  co_return std::pair{
      db.rawQuery(
          QStringLiteral("SELECT * FROM comptes_epargne WHERE iu_membre = ? AND status = '0' ORDER BY id"),
          {membre}),
      db.rawQuery(
          QStringLiteral("SELECT * FROM comptes_credit WHERE iu_membre = ? AND status = '0' ORDER BY id"),
          {membre})};
}

// `entree` already holds the interest rows: adding `interet` again would count them twice.
double soldeEpargne(const Row& c) {
  // With 500 in, 20 of it interest, and 120 out, the balance is 500 - 120 = 380.
  return oc::nombre(c.value(QStringLiteral("entree"))) - oc::nombre(c.value(QStringLiteral("sortie")));
}

// `taux` holds the interest booked with the grants, in money.
double soldeCredit(const Row& c) {
  // The four amounts are matched by position, all of them doubles: swapping two would compile and
  // change the balance silently.
  return oc::soldePret(
      oc::nombre(c.value(QStringLiteral("octroi"))), oc::nombre(c.value(QStringLiteral("taux"))),
      oc::nombre(c.value(QStringLiteral("rembours"))), oc::nombre(c.value(QStringLiteral("penalite"))));
}

// The balance is passed as a function so that savings and credit share this code; the caller has
// to pair soldeEpargne or soldeCredit with the right accounts.
QList<std::pair<QString, double>> totauxParDevise(const Rows& comptes, double (*solde)(const Row&)) {
  QList<std::pair<QString, double>> totaux;
  const auto ajouter = [&](const Row& r, double solde) {
    QString devise = enTexte::champ(r, "devise");
    if (devise.isEmpty()) devise = QStringLiteral("N/A");
    // A linear search keeps the order of first appearance: USD 10, CDF 500, USD 5 gives USD 15,
    // then CDF 500. Accounts without a currency share the "N/A" total.
    for (auto& [d, t] : totaux)
      if (d == devise) {
        t += solde;
        return;
      }
    totaux.append({devise, solde});
  };
  for (const Row& r : comptes) ajouter(r, solde(r));
  // Rounded once, after the sums; rounding each account first would let the small differences add
  // up.
  for (auto& [d, t] : totaux) t = montants::arrondi(t);
  return totaux;
}
}  // namespace suiviOperations
