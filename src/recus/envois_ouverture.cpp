/*
 * Posts local rows to the server as form fields holding JSON, through a chain of sends that
 * toutEnvoyer awaits one after another. A send reads the firm and branch from the preferences,
 * queries the local database, posts through posterEnvoi and interprets the reply. The day's sales
 * and stock entries, and the restaurant tables, are marked sent after a confirmed success;
 * products, daily records and waiters are posted without being marked here. A standard exception
 * is caught and logged inside the send that met it, so the next send still runs. The callbacks in
 * `suivi` are optional.
 */
#include "recus/envois_ouverture.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/registre_sync.h"
#include "core/serveur_client.h"
#include "core/termes_secteur.h"
#include "stock/stock_service.h"
#include "sync/lot_json.h"

// Held in coroutine frames: a named namespace, since GCC warns about frames holding types of an
// anonymous one.
namespace envois_detail {
// `succes` and `message` are filled only for a 200 reply holding a JSON object. A refusal by the
// server is thus statut 200 with succes false, while another status leaves the message empty.
struct ReponseEnvoi {
  int statut = 0;
  bool succes = false;
  QString message;
};
}  // namespace envois_detail
using envois_detail::ReponseEnvoi;

namespace {

QString cheminEnvoi(const char* fichier) {
  return QStringLiteral("/meruva/mob/") + QString::fromLatin1(fichier);
}

// `decalage` counts days from today: on 10 March, -3 gives 7 March. The text has the format of the
// stored days, so it can be compared directly with `date_operation`.
QString jourEnvoi(int decalage = 0) {
  return horloge::maintenant().date().addDays(decalage).toString(formatsDate::kJourStocke);
}

// The registry's own condition on the rows that may leave the device (an open basket may not).
QString conditionRegistre(const QString& table) {
  // The parentheses keep an OR inside the registry's condition from widening the firm, branch and
  // day filter it is appended to. A table without such a condition adds nothing to the query.
  for (const FicheSync& s : registreSync::specs())
    if (s.table == table && !s.extraWhere.isEmpty())
      return QStringLiteral(" AND (") + s.extraWhere + QLatin1Char(')');
  return {};
}

// Tables for which the registry names no state column use `etat`.
QString etatDe(const QString& table) {
  return registreSync::etatColDe(table).value_or(QStringLiteral("etat"));
}

// The day's unsent rows of the firm and branch.
Rows lignesDuJour(Executor& db, const QString& table, const QString& idm, const QString& idSuc) {
  // Table and column names cannot be bound, so they are concatenated; the callers pass literal
  // table names. The registry condition comes last and must contain no placeholder of its own,
  // because exactly three values are bound.
  return db.rawQuery(QStringLiteral("SELECT * FROM ") + table +
                         QStringLiteral(" WHERE idm = ? AND id_suc = ? AND ") + etatDe(table) +
                         QStringLiteral(" = 'no' AND date_operation = ?") + conditionRegistre(table),
                     {idm, idSuc, jourEnvoi()});
}

// One post of the opening sends; failures of the transport come back as exceptions.
QCoro::Task<ReponseEnvoi> posterEnvoi(QString chemin, ChampsFormulaire champs, int delaiMs) {
  ReponseServeur r = co_await ApiHttp::post(chemin, champs, horloge::delaiMs(delaiMs));
  ReponseEnvoi e;
  e.statut = r.statutHttp;
  // Status 0 means that no HTTP reply came, and leverSiEchec raises the transport error. Any other
  // status than 200 goes back to the caller as a value, with its body left unparsed.
  if (r.statutHttp == 0) r.leverSiEchec();
  if (r.statutHttp != 200) co_return e;
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  // A 200 reply whose body is not a JSON object, such as an HTML page or an array, is raised as an
  // error. Callers mark rows only after this function returns, so such a reply marks nothing.
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurMeruva(QStringLiteral("Reponse serveur invalide"));
  e.succes = serveur::status(doc.object());
  e.message = serveur::message(doc.object());
  co_return e;
}

void indiquer(const SuiviEnvois& suivi, bool actif) {
  if (suivi.indicateur) suivi.indicateur(actif);
}

// The opening balance of a product's barcode in its branch, as the push engine sends it.
std::optional<double> baseEnvoi(Executor& db, const Row& produit, const QString& idm, const QString& idSuc) {
  const QString bc = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  QString suc = produit.value(QStringLiteral("id_suc")).toString();
  // The product's own branch takes precedence; the caller's is used only when the row has none.
  if (suc.isEmpty()) suc = idSuc;
  // No value differs from zero here: without one, envoiProduitsFacture leaves `_base` out of the
  // product, while 0 is sent as a real balance.
  if (bc.isEmpty() || suc.isEmpty()) return std::nullopt;
  try {
    // Several initial reports add up, so 10 and 5 give 15, and COALESCE turns the null sum of no
    // rows into 0. The cast lets a status stored as a number or as text match '0'.
    const Rows r = db.rawQuery(
        QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS base FROM entre_sorties WHERE idm = ? AND id_suc = ? "
                       "AND barcode = ? AND operation = 'Report initial' AND CAST(status AS TEXT) = '0'"),
        {idm, suc, bc});
    return r.isEmpty() ? 0.0 : r.first().value(QStringLiteral("base")).toDouble();
  } catch (...) {
    // A failed query costs this product its `_base` but does not stop the others from being sent.
    return std::nullopt;
  }
}

// A send of the day's rows of one table, marked sent (with the extra condition) on success.
QCoro::Task<> envoiDuJour(QString table, const char* fichier, const char* champ, QString extraMarquage,
                          SuiviEnvois suivi) {
  indiquer(suivi, true);
  try {
    const QString idm = preference::texte("idm");
    Executor* db = co_await DatabaseService::instance().database();
    const Rows lignes = lignesDuJour(*db, table, idm, preference::texte("idsuc"));
    // There is no early exit on an empty list: a day with nothing left to send is still posted.
    ChampsFormulaire champs{{QString::fromLatin1(champ), tableauJsonLignes(lignes)},
                            {QStringLiteral("idm"), idm}};
    const ReponseEnvoi r = co_await posterEnvoi(cheminEnvoi(fichier), champs, EnvoisOuverture::kDelaiEnvoiMs);
    // Marking needs both a 200 status and the server's own confirmation. Otherwise the rows keep
    // their state, and another send on the same day selects them again.
    if (r.statut == 200) {
      if (r.succes) {
        Executor* apres = co_await DatabaseService::instance().database();
        // The rows passed are those read before the post, not a fresh selection, so a row recorded
        // during the network wait is not in the list. `extraMarquage` narrows the marking further;
        // envoiVentesJour uses it for sales on credit.
        marquerLotEnvoye(*apres, table, lignes, extraMarquage);
      } else {
        qInfo().noquote() << r.message;
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Lignes restées à envoyer : ") + texteErreur(e);
  }
  // Reached after a success, a refusal or a caught exception, so the indicator switched on above
  // is switched off again.
  indiquer(suivi, false);
}

// Every row of the firm and branch of a restaurant table (deleted and sent ones too), in one post.
// Only the tables' rows are marked sent, and only those left unchanged since they were read.
QCoro::Task<> envoiParTable(QString table, const char* fichier, const char* champ, const char* champSuc,
                            QString succes, SuiviEnvois suivi) {
  // Whether a message callback exists also changes the flow: with one, an empty table ends in a
  // message and no post; without one, the empty list is posted.
  const bool parle = bool(suivi.message);
  const bool tables = table == QLatin1String("tbl");
  const auto dire = [&suivi](const QString& t) {
    if (suivi.message) suivi.message(t);
  };
  indiquer(suivi, true);
  try {
    const QString idm = preference::texte("idm");
    const QString idSuc = preference::texte("idsuc");
    Executor* db = co_await DatabaseService::instance().database();
    const Rows lignes = db->rawQuery(
        QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE idm = ? AND id_suc = ?"),
        {idm, idSuc});
    if (parle && lignes.isEmpty()) {
      dire(QStringLiteral("Exception: Aucune donnée à synchroniser !"));
    } else {
      ChampsFormulaire champs{{QString::fromLatin1(champ), tableauJsonLignes(lignes)},
                              {QStringLiteral("idm"), idm},
                              {QString::fromLatin1(champSuc), idSuc}};
      const ReponseEnvoi r =
          co_await posterEnvoi(cheminEnvoi(fichier), champs, EnvoisOuverture::kDelaiEnvoiMs);
      // posterEnvoi has already raised transport failures, so this branch covers replies with
      // another HTTP status. They are shown as a general server error because their body was not
      // read.
      if (r.statut != 200) {
        dire(QStringLiteral("Exception: Erreur serveur"));
      } else if (r.succes) {
        if (tables) {
          Executor* apres = co_await DatabaseService::instance().database();
          marquerLotEnvoye(*apres, table, lignes);
          qInfo().noquote() << QStringLiteral("Tables synchronisees en ligne avec succes !");
        }
        dire(succes);
      } else {
        // A refusal for tables goes to `messageTables` when that callback is set, and a refusal
        // for another table goes to the log. In both cases the general message callback, if
        // present, receives the text as well.
        if (tables && suivi.messageTables)
          suivi.messageTables(r.message);
        else if (!tables)
          qInfo().noquote() << r.message;
        dire(r.message);
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Lignes restées à envoyer : ") + texteErreur(e);
    dire(texteErreur(e));
  }
  indiquer(suivi, false);
}
}  // namespace

namespace EnvoisOuverture {
// Decides whether toutEnvoyer goes on to the tables and waiters after the sends common to every
// sector.
bool avecTables(const QString& secteur) {
  return secteurParmi(secteur, {u"RESTAURANT", u"SALON DE COIFFURE MIXTE"});
}

QCoro::Task<> toutEnvoyer(QString secteur, QString facture, bool reseauLocal, SuiviEnvois suivi) {
  // On the local network only the invoice's products are skipped; the day's sales, the stock
  // entries and the daily records are still posted.
  if (reseauLocal)
    qInfo().noquote() << QStringLiteral("reseau local client");
  else
    co_await envoiProduitsFacture(facture, suivi);
  co_await envoiVentesJour(suivi);
  co_await envoiEntreesJour(suivi);
  co_await envoiJournaliers(suivi);
  if (!avecTables(secteur)) co_return;
  co_await envoiTables(suivi);
  co_await envoiServeurs(suivi);
}

// Sends the products sold on one invoice, found through the barcodes of its sale lines. DISTINCT
// keeps a product sold on several lines from being listed twice. The server's answer is only
// logged, and the products' state is left unchanged.
QCoro::Task<> envoiProduitsFacture(QString facture, SuiviEnvois suivi) {
  indiquer(suivi, true);
  try {
    const QString idm = preference::texte("idm");
    const QString idSuc = preference::texte("idsuc");
    Executor* db = co_await DatabaseService::instance().database();
    QVariantList codes;
    for (const Row& r :
         db->rawQuery(QStringLiteral("SELECT DISTINCT barcode FROM ventes WHERE facture = ? AND idm = ? "
                                     "AND id_suc = ?"),
                      {facture, idm, idSuc}))
      codes << r.value(QStringLiteral("barcode"));
    Rows produits;
    if (codes.isEmpty()) {
      qInfo().noquote() << QStringLiteral("Aucun produit trouve dans cette facture !");
    } else {
      // One placeholder per code: three codes give "?,?,?". The values are bound in the same order
      // as the query, firm and branch first and then the codes, so the two must change together.
      // The empty case was handled above, so the list holds at least one placeholder.
      const QString places = QStringList(codes.size(), QStringLiteral("?")).join(QLatin1Char(','));
      produits =
          db->rawQuery(QStringLiteral("SELECT * FROM produits WHERE CAST(status AS TEXT) = '0' AND idm = ? "
                                      "AND id_suc = ? AND barcode IN (") +
                           places + QStringLiteral(") ORDER BY id DESC"),
                       QVariantList{idm, idSuc} + codes);
      if (produits.isEmpty()) qInfo().noquote() << QStringLiteral("Aucune donnee a synchroniser !");
    }
    if (!produits.isEmpty()) {
      // `_base` is added to the rows in memory just before they are turned into JSON; nothing is
      // written to the `produits` table.
      for (Row& p : produits)
        if (const auto base = baseEnvoi(*db, p, idm, idSuc)) p.insert(QStringLiteral("_base"), *base);
      ChampsFormulaire champs{{QStringLiteral("produits"), tableauJsonLignes(produits)},
                              {QStringLiteral("idm"), idm},
                              {QStringLiteral("idsuc"), idSuc},
                              {QStringLiteral("vendre_sans_stock"), preference::texte("vendre_sans_stock")}};
      const ReponseEnvoi r = co_await posterEnvoi(cheminEnvoi("sync_produits1ok.php"), champs, kDelaiEnvoiMs);
      if (r.statut != 200)
        qInfo().noquote() << QStringLiteral("Erreur serveur sync produits");
      else if (!r.succes)
        qInfo().noquote() << r.message;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur de synchronisation: ") + texteErreur(e);
  }
  indiquer(suivi, false);
}

QCoro::Task<> envoiVentesJour(SuiviEnvois suivi) {
  // Lines on credit go with the day's sales but stay to send until they are paid.
  co_await envoiDuJour(QStringLiteral("ventes"), "sync_ventes.php", "ventes",
                       QStringLiteral("CAST(status AS TEXT) <> '5'"), suivi);
}

// No extra marking condition is given, unlike for the sales.
QCoro::Task<> envoiEntreesJour(SuiviEnvois suivi) {
  co_await envoiDuJour(QStringLiteral("entre_sorties"), "sync_entrees.php", "entrees", {}, suivi);
}

// Posts a sliding window of four days, today and the three before: on 10 March, the rows from 7 to
// 10 March. There is no filter on the state and no marking, so a row goes out again on later calls
// while it stays in the window. The post has its own time limit, and `suivi` is not used.
QCoro::Task<> envoiJournaliers(SuiviEnvois suivi) {
  try {
    const QString idm = preference::texte("idm");
    const QString idSuc = preference::texte("idsuc");
    Executor* db = co_await DatabaseService::instance().database();
    // Both bounds are compared as stored text, which relies on the day format sorting in date
    // order.
    const Rows lignes =
        db->rawQuery(QStringLiteral("SELECT * FROM journaliers WHERE idm = ? AND id_suc = ? AND "
                                    "date_operation >= ? AND date_operation <= ?"),
                     {idm, idSuc, jourEnvoi(-3), jourEnvoi()});
    // With nothing in the window the send ends here, without a post.
    if (lignes.isEmpty()) co_return;
    ChampsFormulaire champs{{QStringLiteral("journaliers"), tableauJsonLignes(lignes)},
                            {QStringLiteral("idm"), idm},
                            {QStringLiteral("idsuc"), idSuc}};
    const ReponseEnvoi r =
        co_await posterEnvoi(cheminEnvoi("sync_journaliers.php"), champs, kDelaiJournaliersMs);
    if (r.statut == 200 && !r.succes) qInfo().noquote() << r.message;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Journaliers restés à envoyer : ") + texteErreur(e);
  }
}

// The form field for the branch is `idsuc` here but `id_suc` for the waiters, so the two calls are
// not interchangeable. `suivi` is moved because it is not used again.
QCoro::Task<> envoiTables(SuiviEnvois suivi) {
  co_await envoiParTable(QStringLiteral("tbl"), "sync_tables.php", "tables", "idsuc",
                         QStringLiteral("Tables synchronisées en ligne avec succès !"), std::move(suivi));
}

QCoro::Task<> envoiServeurs(SuiviEnvois suivi) {
  // Waiter rows keep their state: the engine's own push acknowledges them.
  co_await envoiParTable(QStringLiteral("serveurs"), "sync_serveurs.php", "serveurs", "id_suc",
                         QStringLiteral("Serveurs synchronisées en ligne avec succès !"), std::move(suivi));
}
}  // namespace EnvoisOuverture
