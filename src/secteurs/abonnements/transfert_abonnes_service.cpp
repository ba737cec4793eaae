/*
 * Moves a branch's subscribers and their service lines between the local database and the server,
 * in both directions. Each direction handles the subscribers first and whole, then the lines,
 * which alone are limited to the chosen period. An export describes its rows as an EnvoiManuel and
 * leaves the sending to envoiManuel; an import checks the answer and its columns before merging in
 * a transaction. The outcome comes back as an Issue to show, and on import the exceptions of both
 * tables are turned into one.
 */
#include "secteurs/abonnements/transfert_abonnes_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/proprietaires.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace transfertAbonnes {
namespace {
constexpr int kTranche = 400;
// Both are in milliseconds: 90 s for a send and 120 s for a read, the latter passed through
// horloge::delaiMs first.
constexpr int kDelaiEnvoi = 90000;
constexpr int kDelaiLecture = 120000;

// An absent date becomes an empty text, which the request builders below take as "no limit".
QString texteDate(const std::optional<QDate>& d) {
  return d ? d->toString(formatsDate::kJourStocke) : QString();
}

// Why a table's export stopped, for the red message.
QString raison(const ResultatEnvoiManuel& r) {
  // The HTTP status goes before the server's message: a 500 is told as "HTTP 500" whatever the
  // message says. Only 0 and 200 let the message through.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    return QStringLiteral("HTTP ") + QString::number(r.statutHttp);
  return r.message.isEmpty() ? QStringLiteral("refus du serveur") : r.message;
}

Issue erreurExport(const QString& table, const ResultatEnvoiManuel& r) {
  return {Issue::Genre::Erreur,
          QStringLiteral("Erreur exportation: ") + table + QStringLiteral(" : ") + raison(r)};
}

ChampsFormulaire champsImport(const QString& idm, const QString& idSuc, const QString& debut,
                              const QString& fin) {
  ChampsFormulaire c{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  // Each limit is sent on its own, so a period open at one end reaches the server; the export's
  // filter needs both dates.
  if (!debut.isEmpty()) c << qMakePair(QStringLiteral("date_debut"), debut);
  if (!fin.isEmpty()) c << qMakePair(QStringLiteral("date_fin"), fin);
  return c;
}

// The received rows, each checked against the table's own columns before any SQL names its keys.
QList<QVariantMap> lignesRecues(Executor& db, const QString& table, const QJsonValue& valeur) {
  if (!valeur.isArray()) throw ErreurMeruva(QStringLiteral("réponse sans liste de ") + table);
  // The names come from the table as it stands on this device. A table name cannot be bound as a
  // parameter, so it is checked before it is joined to the SQL.
  QSet<QString> colonnes;
  for (const Row& c :
       db.rawQuery(QStringLiteral("PRAGMA table_info(") + verifierIdentifiant(table) + QLatin1Char(')')))
    colonnes.insert(c.value(QStringLiteral("name")).toString());
  QList<QVariantMap> lignes;
  // One unreadable row or unknown column rejects the whole list, so a table is never merged from
  // part of an answer.
  for (const QJsonValue& v : valeur.toArray()) {
    if (!v.isObject()) throw ErreurMeruva(QStringLiteral("ligne illisible dans ") + table);
    QVariantMap l = v.toObject().toVariantMap();
    for (auto it = l.cbegin(); it != l.cend(); ++it)
      if (!colonnes.contains(it.key()))
        throw ErreurMeruva(QStringLiteral("colonne inconnue de ") + table + QStringLiteral(" : ") + it.key());
    lignes << l;
  }
  return lignes;
}

// A local row still to send keeps its own values; the others take the server's copy. A row without
// its iu names no subscriber or line here (a name or a phone is no key: two subscribers may share
// them) and is left out, as the reception leaves it: stored, it would be stored again at every import.
// Gives how many were left out.
int fusionner(const QString& table, const QList<QVariantMap>& lignes, const QString& idm,
              const QString& idSuc, quint64 depuis) {
  // Must stay a named variable: it lasts until the function returns and so covers the whole
  // transaction, where an unnamed temporary would end on this very line.
  const proprietaires::Portee portee(proprietaires::Proprietaire::abonnements);
  int sansCle = 0;
  DatabaseService::instance().transaction([&](Executor& ex) {
    FusionRecue fusion(ex, table, {QStringLiteral("idm"), QStringLiteral("id_suc"), QStringLiteral("iu")},
                       depuis);
    // The branch's rows read once: the table has no index on iu.
    fusion.lireDAvance(QStringLiteral("idm = ? AND id_suc = ?"), {idm, idSuc});
    // Taken by copy because keys are removed from the row below. The test trims the iu, but the
    // row is written under the iu as received.
    for (QVariantMap l : lignes) {
      const QString iu = l.value(QStringLiteral("iu")).toString();
      if (pull::iuInutilisable(iu.trimmed())) {
        ++sansCle;
        continue;
      }
      // The three key columns are given to ecrire separately, and the server's own id is dropped
      // so that it does not land in the local table.
      for (const char* c : {"id", "idm", "id_suc", "iu"}) l.remove(QString::fromLatin1(c));
      // Replaces any state the server sent: a row that has just come from there is not waiting to
      // be sent.
      l.insert(QStringLiteral("status_sync"), QStringLiteral("ok"));
      fusion.ecrire({idm, idSuc, iu}, l);
    }
  });
  return sansCle;
}

EnvoiManuel envoi(const QString& champ, const QString& idSuc, const QString& idm, const QString& table,
                  const QString& page, const QString& debut, const QString& fin) {
  EnvoiManuel e;
  e.table = table;
  e.selection = QStringLiteral("idm = ? AND id_suc = ?");
  e.arguments = {idm, idSuc};
  // The period applies only when both dates are given. date() drops the time, so a line entered at
  // 18:45 on the last day is still included. The two values join `arguments` in the order of their
  // placeholders.
  if (!debut.isEmpty() && !fin.isEmpty()) {
    e.selection += QStringLiteral(" AND date(date_operation) BETWEEN date(?) AND date(?)");
    e.arguments << debut << fin;
  }
  e.chemin = page;
  e.champ = champ;
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  e.tranche = kTranche;
  e.delaiMs = kDelaiEnvoi;
  return e;
}
}  // namespace

// The branch's id comes before the firm's here, the reverse of exportAll. Both are plain strings,
// so swapping them would compile and select the wrong rows.
QCoro::Task<ResultatEnvoiManuel> _exportTable(QString champ, QString idSuc, QString idm, QString table,
                                              QString page, QString startStr, QString endStr) {
  co_return co_await envoiManuel::envoyer(envoi(champ, idSuc, idm, table, page, startStr, endStr));
}

QCoro::Task<Issue> exportAll(QString idm, QString idSuc, std::optional<QDate> debut,
                             std::optional<QDate> fin) {
  const QString d = texteDate(debut), f = texteDate(fin);
  const QString abonnesT = QStringLiteral("abonnes_service"), lignesT = QStringLiteral("prestation_abonnes");
  const ResultatEnvoiManuel a = co_await _exportTable(abonnesT, idSuc, idm, abonnesT, abonnes::kSyncAbonnes);
  // Only a refusal or a failure stops the export, and the lines are then not sent. Having no
  // subscriber to send is no error, and the lines still get their turn.
  if (a.issue == ResultatEnvoiManuel::Issue::Refuse || a.issue == ResultatEnvoiManuel::Issue::Echec)
    co_return erreurExport(abonnesT, a);
  const ResultatEnvoiManuel p =
      co_await _exportTable(lignesT, idSuc, idm, lignesT, abonnes::kSyncPrestations, d, f);
  if (p.issue == ResultatEnvoiManuel::Issue::Refuse || p.issue == ResultatEnvoiManuel::Issue::Echec)
    co_return erreurExport(lignesT, p);
  // One table sent is enough for a success; the warning needs both to have sent nothing.
  if (!a.envoye() && !p.envoye())
    co_return Issue{Issue::Genre::Attention,
                    QStringLiteral("Aucune donnée à synchroniser pour la période choisie.")};
  co_return Issue{Issue::Genre::Succes, QStringLiteral("Exportation des abonnés terminée avec succès.")};
}

// Gives the number of rows left out for want of a usable iu, not the number imported; any failure
// is thrown.
QCoro::Task<int> _importTable(QString idSuc, QString idm, QString cle, QString table, QString page,
                              QString startStr, QString endStr) {
  verifierIdentifiant(table);
  // Noted before the request, so that the merge can recognise local rows acknowledged while the
  // answer was on its way.
  const quint64 depuis = pull::sequenceAcquittements();
  ReponseServeur r = co_await ApiHttp::post(page, champsImport(idm, idSuc, startStr, endStr),
                                            horloge::delaiMs(kDelaiLecture));
  // Without an HTTP status there is no answer to read, so the transport's own text is used. The
  // body is parsed only after a 200.
  if (r.statutHttp == 0) throw ErreurMeruva(r.texteEchec());
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurMeruva(texteEchecServeur(EchecServeur::ReponseIllisible));
  const QJsonObject o = doc.object();
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("refus du serveur") : m);
  }
  // An answer without the key means there is nothing to import, whereas a key that holds something
  // other than a list is refused by lignesRecues.
  if (!o.contains(cle)) co_return 0;
  Executor* db = co_await DatabaseService::instance().database();
  const QList<QVariantMap> lignes = lignesRecues(*db, table, o.value(cle));
  if (lignes.isEmpty()) co_return 0;
  co_return transfertAbonnes::fusionner(table, lignes, idm, idSuc, depuis);
}

// Each table is merged in its own transaction. If the lines fail after the subscribers went
// through, the error is told but the subscribers already merged stay.
QCoro::Task<Issue> importAll(QString idm, QString idSuc, std::optional<QDate> debut,
                             std::optional<QDate> fin) {
  const QString abonnesT = QStringLiteral("abonnes_service"), lignesT = QStringLiteral("prestation_abonnes");
  int sansCle = 0;
  try {
    sansCle += co_await _importTable(idSuc, idm, abonnesT, abonnesT, abonnes::kRecupererAbonnes);
    sansCle += co_await _importTable(idSuc, idm, lignesT, lignesT, abonnes::kRecupererPrestations,
                                     texteDate(debut), texteDate(fin));
  } catch (const std::exception& e) {
    co_return Issue{Issue::Genre::Erreur, QStringLiteral("Erreur importation: ") + texteErreur(e)};
  }
  // The count covers both tables: 2 subscribers and 3 lines without a usable iu are told as 5. The
  // other rows have been merged, hence a warning and not an error.
  if (sansCle > 0)
    co_return Issue{
        Issue::Genre::Attention,
        QStringLiteral("Importation des abonnés terminée ; %1 ligne(s) du serveur sans identifiant "
                       "ignorée(s).")
            .arg(sansCle)};
  co_return Issue{Issue::Genre::Succes, QStringLiteral("Importation des abonnés terminée.")};
}
}  // namespace transfertAbonnes
