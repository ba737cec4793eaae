/*
 * Exchanges the sales and payment lines of a chosen period with the server, in both directions. A
 * send reads the period's rows, posts them as JSON and checks the answer; a reception posts the
 * period, looks up which received rows are already here, then writes in one transaction. Sales
 * leave in batches, are marked as sent and, when received, have the stock baselines of their
 * products rebuilt; payment lines leave in one request and keep their state. Errors raised inside
 * the exchanges' try blocks become an IssueEchange carrying a message for the caller.
 */
#include "sync/sales_import_export_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/insertion_groupee.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "stock/stock_service.h"
#include "sync/lot_json.h"

namespace {
const QString kCheminEchange = QStringLiteral("/meruva/mob/");
const QString kDelaiEchange = QStringLiteral("Délai d'attente de la requête dépassé");
// Takes four arguments in this order: idm, id_suc, first day, last day. date() on each side drops
// the time, so a sale made at 23:59 on the last day is still in the period.
const QString kPeriodeEchange =
    QStringLiteral("idm = ? AND id_suc = ? AND date(date_operation) BETWEEN date(?) AND date(?)");

QString periodeTexte(const QString& debut, const QString& fin) {
  return debut + QStringLiteral(" au ") + fin;
}

// An error the step raises itself reads "Exception: " + its message, as the other clients show it.
ErreurMeruva exceptionEchange(const QString& message) {
  return ErreurMeruva(QStringLiteral("Exception: ") + message);
}

// A failed transport (time-out, no connection) as an error of its own text.
void leverTransportEchange(const ReponseServeur& r, bool delaiEnException) {
  // An answer with an HTTP status, even 500, passes through and is judged by the caller. The flag
  // changes only the text of a time-out: the receptions pass true and show the "Exception: " form,
  // the sends pass false and show the response's own text.
  if (r.statutHttp != 0) return;
  if (r.echec == EchecServeur::DelaiDepasse && delaiEnException) throw exceptionEchange(kDelaiEchange);
  throw ErreurMeruva(r.texteEchec());
}

// Fills r.json as a side effect and throws when the body cannot be read as JSON. The callers test
// the HTTP status first, so that an error page is reported by its status and not as bad JSON.
QJsonObject objetEchange(ReponseServeur& r) {
  if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
  return r.json;
}

// An absent member gives an invalid QVariant, with no default put in its place; ouDefautEchange is
// used for the columns that are given one.
QVariant telQuelEchange(const QJsonObject& o, const char* cle) {
  return o.value(QLatin1String(cle)).toVariant();
}
QVariant ouDefautEchange(const QJsonObject& o, const char* cle, const QVariant& defaut) {
  // Only an absent or null member takes the default: an empty text or a 0 is a value the server
  // sent and is kept.
  const QJsonValue v = o.value(QLatin1String(cle));
  return v.isUndefined() || v.isNull() ? defaut : v.toVariant();
}

// Identifiers of the received rows, without empty ones or repeats, in their order.
QStringList iusEchange(const QJsonArray& lignes) {
  QStringList ius;
  QSet<QString> vus;
  for (const QJsonValue& v : lignes) {
    const QString iu = serveur::texte(v.toObject().value(QStringLiteral("iu")));
    if (iu.isEmpty() || vus.contains(iu)) continue;
    vus.insert(iu);
    ius << iu;
  }
  return ius;
}

// Calls `lire` once per group with the placeholders and their arguments, because SQLite limits the
// parameters bound to one statement. With groups of 2, five identifiers would give "?,?", "?,?"
// and "?"; an empty list makes no call at all.
template <typename F>
void parGroupesEchange(const QStringList& ius, F&& lire) {
  for (qsizetype i = 0; i < ius.size(); i += SalesImportExportService::kGroupePresence) {
    const QStringList groupe = ius.mid(i, SalesImportExportService::kGroupePresence);
    QVariantList args;
    for (const QString& iu : groupe) args << iu;
    QStringList marques(groupe.size(), QStringLiteral("?"));
    lire(marques.join(QLatin1Char(',')), args);
  }
}

// The values given to the insertion in ecrireVentes are matched with these names by position
// alone. A column added, moved or removed here needs the same change there, or the values after it
// land in the wrong columns.
const QStringList kColonnesVentesRecues = {"pa",
                                           "pv",
                                           "qte",
                                           "tot_pa",
                                           "tot_pv",
                                           "status",
                                           "id_categorie",
                                           "produit",
                                           "tva",
                                           "nature",
                                           "id_produit",
                                           "mois",
                                           "annee",
                                           "facture",
                                           "client",
                                           "date_operation",
                                           "remise",
                                           "user",
                                           "idm",
                                           "id_suc",
                                           "mode_paiement",
                                           "tel_client",
                                           "operation",
                                           "id_user",
                                           "barcode",
                                           "iu",
                                           "tableid",
                                           "serveur",
                                           "print_rired",
                                           "id_enligne",
                                           "devise",
                                           "unite_vente",
                                           "qte_vente",
                                           "qte_par_gros",
                                           "date_expiration",
                                           "numero_lot",
                                           "etat",
                                           "categorie_rired",
                                           "heure",
                                           "pv_gros",
                                           "delete_user",
                                           "delete_time",
                                           "cle_evenement",
                                           "exces_confirme"};

// Each name is both a column of the table and the key read from the received object, so a new
// entry has to exist under the same name on both sides.
const QStringList kColonnesJournaliersRecus = {
    "client", "facture", "montant",        "etat",   "id_enligne", "status",        "idm",
    "id_suc", "iu",      "date_operation", "iduser", "user",       "mode_paiement", "devise"};
}  // namespace

// A sale is known by its iu and barcode together, joined as "A1|61" for iu A1 and barcode 61.
// COALESCE turns a null barcode into an empty text, giving "A1|", the form that ecrireVentes
// builds for a line without one. Changing the form on one side only would make known lines look
// new.
QSet<QString> SalesImportExportService::ventesConnues(Executor& db, const QJsonArray& lignes) {
  QSet<QString> connues;
  parGroupesEchange(iusEchange(lignes), [&](const QString& marques, const QVariantList& args) {
    for (const Row& r :
         db.rawQuery(QStringLiteral("SELECT iu, COALESCE(barcode,'') AS bc FROM ventes WHERE iu IN (") +
                         marques + ")",
                     args))
      connues.insert(r.value(QStringLiteral("iu")).toString() + QLatin1Char('|') +
                     r.value(QStringLiteral("bc")).toString());
  });
  return connues;
}

// A payment line is known by its iu alone, where a sale needs its barcode too.
QSet<QString> SalesImportExportService::journaliersConnus(Executor& db, const QJsonArray& lignes) {
  QSet<QString> connus;
  parGroupesEchange(iusEchange(lignes), [&](const QString& marques, const QVariantList& args) {
    for (const Row& r :
         db.rawQuery(QStringLiteral("SELECT iu FROM journaliers WHERE iu IN (") + marques + ")", args))
      connus.insert(r.value(QStringLiteral("iu")).toString());
  });
  return connus;
}

// `connues` comes by value because the method adds to it the lines it writes, without touching the
// caller's set.
int SalesImportExportService::ecrireVentes(Executor& tx, const QJsonArray& lignes, QSet<QString> connues) {
  // Stays alive until the method returns, so it covers the insertions, the updates and the
  // rebuilding of the baselines at the end.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  QHash<QString, QStringList> barcodesParBranche;
  // The sets answer the repeat test quickly, while the lists beside them keep each branch's
  // barcodes once and in order of arrival.
  QHash<QString, QSet<QString>> dejaNotes;
  // With Replace, a new line that clashes with a stored one on a unique key takes its place
  // instead of failing the whole reception.
  InsertionGroupee insertion(tx, QStringLiteral("ventes"), kColonnesVentesRecues, Conflit::Replace);
  int inseres = 0;
  for (const QJsonValue& v : lignes) {
    const QJsonObject o = v.toObject();
    // An open basket somewhere else is not a sale yet.
    if (serveur::texte(o.value(QLatin1String("status"))) == QLatin1String("3")) continue;
    // A missing or unreadable number counts as 0, so one bad price gives a zero total and does not
    // stop the import.
    const double pa = lecteurNombre::valeur(o.value(QLatin1String("pa")).toVariant()).value_or(0);
    const double pv = lecteurNombre::valeur(o.value(QLatin1String("pv")).toVariant()).value_or(0);
    const double qte = lecteurNombre::valeur(o.value(QLatin1String("qte")).toVariant()).value_or(0);
    const qint64 idServeur = lecteurNombre::entier(o.value(QLatin1String("id"))).value_or(0);
    const QString bc = StockService::bcStr(telQuelEchange(o, "barcode"));
    const QString idm = serveur::texte(o.value(QLatin1String("idm")));
    const QString idSuc = serveur::texte(o.value(QLatin1String("id_suc")));
    // Noted before the test for known lines, so that a product whose sale only changes status has
    // its baseline rebuilt as well.
    if (!bc.isEmpty()) {
      const QString branche = idm + QLatin1Char('|') + idSuc;
      if (!dejaNotes[branche].contains(bc)) {
        dejaNotes[branche].insert(bc);
        barcodesParBranche[branche] << bc;
      }
    }
    const QString iu = serveur::texte(o.value(QLatin1String("iu")));
    // Has to be built like the keys of ventesConnues, with the barcode as bcStr gives it, which is
    // also the form stored below.
    const QString paire = iu + QLatin1Char('|') + bc;
    if (connues.contains(paire)) {
      // Only the status of a line the device holds with nothing left to send (perhaps written
      // just before in this answer).
      insertion.vider();
      // A line still to send (etat 'no') is excluded by the WHERE, so the server's status does not
      // replace a change made here. A null etat is compared as an empty text and the line is
      // updated.
      tx.rawUpdate(
          QStringLiteral("UPDATE OR REPLACE ventes SET status = ?, etat = 'ok' WHERE iu = ? AND "
                         "COALESCE(barcode,'') = ? AND idm = ? AND id_suc = ? AND COALESCE(etat,'') <> 'no'"),
          {telQuelEchange(o, "status"), iu, bc, telQuelEchange(o, "idm"), telQuelEchange(o, "id_suc")});
      continue;
    }
    // The totals are computed here and not read from the answer: pa 2, pv 3 and qte 4 store 8 and
    // 12. The product id belongs to the device that wrote the sale, so 17 is stored as "No17" and
    // cannot pass for a local product's id. The server's own id goes to id_enligne; the local id
    // is left to the database.
    insertion.ajouter(
        {pa, pv, qte, pa * qte, pv * qte, telQuelEchange(o, "status"), telQuelEchange(o, "id_categorie"),
         telQuelEchange(o, "produit"), telQuelEchange(o, "tva"), telQuelEchange(o, "nature"),
         QStringLiteral("No") + serveur::texte(o.value(QLatin1String("id_produit"))),
         telQuelEchange(o, "mois"), telQuelEchange(o, "annee"), telQuelEchange(o, "facture"),
         telQuelEchange(o, "client"), telQuelEchange(o, "date_operation"), telQuelEchange(o, "remise"),
         telQuelEchange(o, "user"), telQuelEchange(o, "idm"), telQuelEchange(o, "id_suc"),
         telQuelEchange(o, "mode_paiement"), telQuelEchange(o, "tel_client"), telQuelEchange(o, "operation"),
         telQuelEchange(o, "id_user"), bc, telQuelEchange(o, "iu"), telQuelEchange(o, "tableid"),
         telQuelEchange(o, "serveur"), telQuelEchange(o, "print_rired"), idServeur,
         telQuelEchange(o, "devise"), ouDefautEchange(o, "unite_vente", QString()),
         ouDefautEchange(o, "qte_vente", 0.0), ouDefautEchange(o, "qte_par_gros", 0.0),
         ouDefautEchange(o, "date_expiration", QString()), ouDefautEchange(o, "numero_lot", QString()),
         QStringLiteral("ok"),
         // What the firm's other devices read from the line: its category, its time,
         // who deleted it, the event it belongs to.
         telQuelEchange(o, "categorie_rired"), telQuelEchange(o, "heure"), telQuelEchange(o, "pv_gros"),
         ouDefautEchange(o, "delete_user", QStringLiteral("no")),
         ouDefautEchange(o, "delete_time", QStringLiteral("no")), telQuelEchange(o, "cle_evenement"),
         telQuelEchange(o, "exces_confirme")});
    // Counts new lines only; a change of status is not included in the result.
    ++inseres;
    // The same line twice in one answer is written once.
    connues.insert(paire);
  }
  // Writes the lines still waiting in the group, so that the baselines below are rebuilt with all
  // the received sales in the table.
  insertion.vider();
  for (auto it = barcodesParBranche.cbegin(); it != barcodesParBranche.cend(); ++it) {
    // The key "12|3" splits into idm 12 and branch 3, and the call below takes the branch first. A
    // key that does not split into exactly two parts is skipped.
    const QStringList parts = it.key().split(QLatin1Char('|'));
    if (parts.size() != 2) continue;
    for (qsizetype i = 0; i < it.value().size(); i += kGroupeStock)
      StockService::reconstruireBaselineApresImport(tx, parts[1], parts[0], it.value().mid(i, kGroupeStock));
  }
  return inseres;
}

int SalesImportExportService::ecrireJournaliers(Executor& tx, const QJsonArray& lignes,
                                                const QSet<QString>& connus) {
  // Rows the server sent: written as received, whoever wrote them there.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  auto insertion = tx.insertionEnBloc(QStringLiteral("journaliers"), kColonnesJournaliersRecus);
  int inseres = 0;
  for (const QJsonValue& v : lignes) {
    const QJsonObject o = v.toObject();
    const QString iu = serveur::texte(o.value(QLatin1String("iu")));
    // A line without an iu could not be recognised at the next reception and would be added again
    // each time, so it is not written.
    if (iu.isEmpty() || connus.contains(iu)) continue;
    QVariantList valeurs;
    // The values follow the column list's order. The iu is written in the text form used for the
    // comparison above, so that the next reception finds it again.
    for (const QString& c : kColonnesJournaliersRecus)
      valeurs << (c == QLatin1String("iu") ? QVariant(iu) : o.value(c).toVariant());
    insertion->ajouter(valeurs);
    ++inseres;
  }
  return inseres;
}

QCoro::Task<IssueEchange> SalesImportExportService::envoiVentes(QString debut, QString fin) {
  const QString idm = preference::texte("idm");
  const QString idSuc = preference::texte("idsuc");
  try {
    Executor* db = co_await DatabaseService::instance().database();
    // These rows are kept in memory until the end: the same list is sent and later handed to
    // marquerLotEnvoye.
    const Rows lignes = db->rawQuery(
        QStringLiteral("SELECT * FROM ventes WHERE ") + kPeriodeEchange + QStringLiteral(" ORDER BY id"),
        {idm, idSuc, debut, fin});
    if (lignes.isEmpty())
      co_return IssueEchange{QStringLiteral("Aucune donnée à synchroniser pour la période ") +
                                 periodeTexte(debut, fin) + QStringLiteral("!"),
                             false};
    // The last batch holds what remains. Nothing is marked inside the loop: if the third batch is
    // refused, the method returns and the rows of the first two keep their state as well, so a new
    // send of the period includes them again.
    for (qsizetype i = 0; i < lignes.size(); i += kLotVentes) {
      const qsizetype n = std::min<qsizetype>(kLotVentes, lignes.size() - i);
      const ChampsFormulaire champs{{QStringLiteral("ventes"), tableauJsonLignes(lignes, i, n)},
                                    {QStringLiteral("idm"), idm},
                                    {QStringLiteral("date_debut"), debut},
                                    {QStringLiteral("date_fin"), fin}};
      ReponseServeur r = co_await ApiHttp::post(kCheminEchange + QStringLiteral("sync_ventes.php"), champs,
                                                horloge::delaiMs(kDelaiEnvoiVentesMs));
      leverTransportEchange(r, false);
      // Returned and not thrown, so the message reaches the caller without the prefix that the
      // catch below adds.
      if (r.statutHttp != 200)
        co_return IssueEchange{QStringLiteral("Erreur serveur: ") + QString::number(r.statutHttp), false};
      const QJsonObject o = objetEchange(r);
      if (!serveur::status(o)) {
        const QString m = serveur::message(o);
        co_return IssueEchange{m.isEmpty() ? QStringLiteral("Échec de la synchronisation") : m, false};
      }
    }
    // The executor is asked for again after the network waits, and `db`, obtained before them, is
    // not used past this point.
    Executor* apres = co_await DatabaseService::instance().database();
    // Open baskets and lines on credit still change, and a line edited since it was read keeps
    // its changes to send.
    marquerLotEnvoye(*apres, QStringLiteral("ventes"), lignes,
                     QStringLiteral("CAST(status AS TEXT) NOT IN ('3', '5')"));
    co_return IssueEchange{QStringLiteral("Ventes synchronisées en ligne avec succès pour la période ") +
                               periodeTexte(debut, fin) + QStringLiteral("!"),
                           true};
  } catch (...) {
    // Catches what is not a std::exception too, so a failure of the try block comes back as a
    // message and not through the awaiting caller.
    const QString e = texteErreurCourante(std::current_exception());
    qWarning().noquote() << QStringLiteral("Export des ventes non fait : ") + e;
    co_return IssueEchange{QStringLiteral("Erreur lors de l'export: ") + e, false};
  }
}

QCoro::Task<IssueEchange> SalesImportExportService::envoiJournaliers(QString debut, QString fin) {
  const QString idm = preference::texte("idm");
  const QString idSuc = preference::texte("idsuc");
  try {
    Executor* db = co_await DatabaseService::instance().database();
    const Rows lignes = db->rawQuery(
        QStringLiteral("SELECT * FROM journaliers WHERE ") + kPeriodeEchange + QStringLiteral(" ORDER BY id"),
        {idm, idSuc, debut, fin});
    // Tested before the request, so an empty period is reported as a failure without the server
    // being called.
    if (lignes.isEmpty())
      co_return IssueEchange{
          QStringLiteral("Aucune donnée à synchroniser pour les avances pour la période ") +
              periodeTexte(debut, fin) + QStringLiteral("!"),
          false};
    // The period goes in a single request, whatever its number of rows. The branch field is named
    // idsuc here, while recevoirJournaliers sends id_suc: the names differ between the server's
    // scripts and cannot be shared blindly.
    const ChampsFormulaire champs{
        {QStringLiteral("journaliers"), tableauJsonLignes(lignes, 0, lignes.size())},
        {QStringLiteral("idm"), idm},
        {QStringLiteral("idsuc"), idSuc},
        {QStringLiteral("date_debut"), debut},
        {QStringLiteral("date_fin"), fin}};
    ReponseServeur r = co_await ApiHttp::post(kCheminEchange + QStringLiteral("sync_journaliers.php"), champs,
                                              horloge::delaiMs(kDelaiEnvoiJournaliersMs));
    leverTransportEchange(r, false);
    // Thrown, unlike in envoiVentes, so the text passes through the catch and gains both prefixes:
    // "Erreur lors de l'export des journaliers: Exception: Erreur serveur : 500".
    if (r.statutHttp != 200)
      throw exceptionEchange(QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp));
    const QJsonObject o = objetEchange(r);
    if (!serveur::status(o)) throw exceptionEchange(serveur::message(o));
    // Payment lines keep their state: the background push still sends those left to send.
    co_return IssueEchange{
        QStringLiteral("Données journalières synchronisées en ligne avec succès pour la période ") +
            periodeTexte(debut, fin) + QStringLiteral("!"),
        true};
  } catch (...) {
    const QString e = texteErreurCourante(std::current_exception());
    qWarning().noquote() << QStringLiteral("Export des journaliers non fait : ") + e;
    co_return IssueEchange{QStringLiteral("Erreur lors de l'export des journaliers: ") + e, false};
  }
}

QCoro::Task<IssueEchange> SalesImportExportService::recevoirVentes(QString debut, QString fin) {
  const QString idm = preference::texte("idm");
  const QString idSuc = preference::texte("idsuc");
  // Only idm is required here. The third member is set to true just for a missing identity, in
  // both receptions, and no request has been sent at that point.
  if (idm.isEmpty())
    co_return IssueEchange{QStringLiteral("Erreur : ID utilisateur manquant !"), false, true};
  try {
    const ChampsFormulaire champs{{QStringLiteral("idm"), idm},
                                  {QStringLiteral("idsuc"), idSuc},
                                  {QStringLiteral("date_debut"), debut},
                                  {QStringLiteral("date_fin"), fin}};
    ReponseServeur r = co_await ApiHttp::post(kCheminEchange + QStringLiteral("recuperer_ventes.php"), champs,
                                              horloge::delaiMs(kDelaiRecevoirVentesMs));
    leverTransportEchange(r, true);
    // The HTTP status goes to the log alone; the caller gets a general message.
    if (r.statutHttp != 200) {
      qInfo().noquote() << QStringLiteral("Erreur recupération ventes : ") + QString::number(r.statutHttp) +
                               QStringLiteral(".");
      co_return IssueEchange{QStringLiteral("Erreur lors de la récupération des ventes"), false};
    }
    const QJsonObject o = objetEchange(r);
    // Both the status and the member are required. An answer whose `ventes` is an empty array
    // passes this test and ends as a success with nothing written.
    if (!serveur::status(o) || !o.contains(QStringLiteral("ventes"))) {
      const QString m = serveur::message(o);
      qInfo().noquote() << m;
      co_return IssueEchange{m.isEmpty() ? QStringLiteral("Aucune vente trouvée pour cette période") : m,
                             false};
    }
    const QJsonArray lignes = o.value(QStringLiteral("ventes")).toArray();
    Executor* db = co_await DatabaseService::instance().database();
    // No co_await stands between this look-up and the end of the transaction, so no other
    // coroutine of this thread can add a sale in between and make the set out of date. A
    // suspension added here would break that.
    const QSet<QString> connues = ventesConnues(*db, lignes);
    // The lines and the stock baselines share one transaction, so neither is kept without the
    // other. The count it returns is not used in the message.
    DatabaseService::instance().transaction([&](Executor& tx) { return ecrireVentes(tx, lignes, connues); });
    co_return IssueEchange{QStringLiteral("Ventes importées avec succès pour la période ") +
                               periodeTexte(debut, fin) + QStringLiteral("!"),
                           true};
  } catch (...) {
    const QString e = texteErreurCourante(std::current_exception());
    qWarning().noquote() << QStringLiteral("Erreur lors de la synchronisation (reception des ventes) : ") + e;
    co_return IssueEchange{QStringLiteral("Erreur: ") + e, false};
  }
}

QCoro::Task<IssueEchange> SalesImportExportService::recevoirJournaliers(QString debut, QString fin) {
  const QString idm = preference::texte("idm");
  const QString idSuc = preference::texte("idsuc");
  // The branch is required as well here, whereas recevoirVentes asks for idm alone.
  if (idm.isEmpty() || idSuc.isEmpty())
    co_return IssueEchange{QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"), false, true};
  try {
    const ChampsFormulaire champs{{QStringLiteral("idm"), idm},
                                  {QStringLiteral("id_suc"), idSuc},
                                  {QStringLiteral("date_debut"), debut},
                                  {QStringLiteral("date_fin"), fin}};
    ReponseServeur r = co_await ApiHttp::post(kCheminEchange + QStringLiteral("recuperer_journaliers.php"),
                                              champs, horloge::delaiMs(kDelaiRecevoirJournaliersMs));
    leverTransportEchange(r, true);
    if (r.statutHttp != 200) {
      qInfo().noquote() << QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp) +
                               QStringLiteral(".");
      co_return IssueEchange{QStringLiteral("Erreur lors de la récupération des journaliers"), false};
    }
    const QJsonObject o = objetEchange(r);
    // The lines come under `data` in this answer, not under the table's name as the sales do.
    if (!serveur::status(o) || !o.contains(QStringLiteral("data"))) {
      const QString m = serveur::message(o);
      co_return IssueEchange{m.isEmpty() ? QStringLiteral("Aucun journalier trouvé pour cette période") : m,
                             false};
    }
    const QJsonArray lignes = o.value(QStringLiteral("data")).toArray();
    Executor* db = co_await DatabaseService::instance().database();
    // A payment line already here is skipped and not updated, so a change made to it on the server
    // does not arrive through this reception.
    const QSet<QString> connus = journaliersConnus(*db, lignes);
    DatabaseService::instance().transaction(
        [&](Executor& tx) { return ecrireJournaliers(tx, lignes, connus); });
    co_return IssueEchange{QStringLiteral("Données de paiement importés avec succès pour la période ") +
                               periodeTexte(debut, fin) + QStringLiteral("!"),
                           true};
  } catch (...) {
    // Reached from the request, the reading of the answer or the transaction alike; the message is
    // logged and returned with the failure.
    const QString e = texteErreurCourante(std::current_exception());
    qWarning().noquote() << QStringLiteral("Erreur lors de la synchronisation : ") + e;
    co_return IssueEchange{QStringLiteral("Erreur: ") + e, false};
  }
}
