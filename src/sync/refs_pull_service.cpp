/*
 * Pulls the reference tables page by page: it sends the stored cursor, applies the settings that
 * come with the answer, writes the page's rows in one transaction on the worker, then stores the
 * new cursor. pull() decides whether a run may start, executer() runs the request loop,
 * appliquerPageRefs opens the transaction and _appliquer writes one table's rows. A cursor is
 * saved only after its page is committed, so an interrupted run asks for that page again instead
 * of losing rows. The busy flag, the two times and the status text live in the single instance and
 * are shared by its callers.
 */
#include "sync/refs_pull_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/api_http.h"
#include "core/avis_reception.h"
#include "core/conflits_ouverts.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/preferences_store.h"
#include "core/recopies_reglages.h"
#include "core/reglages_entreprise.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "sync/pull_commun.h"
#include "sync/pull_registry.h"

namespace refs_pull_detail {
// Rows counted per label, in the order the labels first received rows.
struct ComptesPage {
  QList<QPair<QString, int>> parLabel;
  QStringList tables;  // those that received rows, in that order
  int total = 0;
  // Refusals of this page alone; executer gathers them over the pages and logs them once at the
  // end of the run.
  pull::Rejets rejets;
};
}  // namespace refs_pull_detail
using refs_pull_detail::ComptesPage;

namespace {
const QString kCheminRefs = QStringLiteral("/meruva/mob/api_refs_sync.php");
// Ceiling of one run: a longer backlog is spread over several runs, each going on from the saved
// cursor.
constexpr int kPagesRefs = 4;
constexpr qint64 kPeriodeRefsMs = 30000;

// The list keeps the labels in order of first arrival, which a hash would lose. A label that comes
// back on a later page adds to its entry: 3 rows, then 2, give 5.
void ajouterCompteRefs(QList<QPair<QString, int>>& comptes, const QString& label, int n) {
  for (auto& c : comptes)
    if (c.first == label) {
      c.second += n;
      return;
    }
  comptes.append({label, n});
}

// One transaction covers the whole page: an exception undoes the tables already written and is
// thrown again to the caller. `depuis` has to be the acknowledgement sequence read before the page
// was asked for.
ComptesPage appliquerPageRefs(ConnexionSqlite& c, const QByteArray& tablesBrutes,
                              const QList<PullSpec>& specs, const QString& idm, const QString& idsuc,
                              quint64 depuis) {
  QHash<QString, PullSpec> parCle;
  for (const PullSpec& s : specs) parCle.insert(s.cle, s);
  ComptesPage page;
  c.commencer();
  try {
    // The raw text is walked because it keeps the order in which the server wrote the tables; a
    // QJsonObject sorts its keys.
    for (const auto& [cle, brut] : pull::membresBruts(tablesBrutes)) {
      const auto regle = parCle.constFind(cle);
      if (regle == parCle.cend()) continue;
      const QJsonDocument d = QJsonDocument::fromJson(brut);
      if (!d.isObject()) continue;
      const QJsonArray lignes = d.object().value(QLatin1String("rows")).toArray();
      QStringList identite;
      for (const QJsonValue& v : d.object().value(QLatin1String("identite")).toArray())
        identite << v.toString();
      // Without identity columns no local row could be matched with a received one, so the table
      // is passed over.
      if (lignes.isEmpty() || identite.isEmpty()) continue;
      const int n =
          RefsPullService::_appliquer(c, *regle, identite, lignes, idm, idsuc, &page.rejets, depuis);
      page.total += n;
      // A table whose rows were all kept or refused is not listed, so that screens are not told to
      // read it again for nothing.
      if (n >= 1) {
        ajouterCompteRefs(page.parLabel, regle->label, n);
        if (!page.tables.contains(regle->table)) page.tables << regle->table;
      }
    }
    c.valider();
  } catch (...) {
    c.annuler();
    throw;
  }
  return page;
}

void logRefs(const QString& texte) { qInfo().noquote() << QStringLiteral("[RefsPull] ") + texte; }

// The firm's settings come with every answer: a change made on another device lands here.
QCoro::Task<> appliquerReglages(PreferencesStore& p, QJsonObject reponse) {
  // Both parts are optional: an answer without a `reglages` object or a numeric `conflits_ouverts`
  // leaves the values already held as they are.
  const QJsonValue reglages = reponse.value(QLatin1String("reglages"));
  if (reglages.isObject()) recopiesReglages::appliquer(reglages.toObject());
  if (reglages.isObject() && ReglagesEntreprise::appliquer(p, reglages.toObject().toVariantMap())) {
    Executor* db = co_await DatabaseService::instance().database();
    JourneeCommerciale::appliquerAuxDeclencheurs(*db);
  }
  // The firm's open conflicts ride with the settings, for the all-online devices too.
  if (const QJsonValue n = reponse.value(QLatin1String("conflits_ouverts")); n.isDouble())
    ConflitsOuverts::fixer(n.toInt(-1));
}
}  // namespace

RefsPullService& RefsPullService::instance() {
  static RefsPullService service;
  return service;
}

// One position per firm and branch: idm 12 and idsuc 3 give "refs_pull_curseur_12_3", so a device
// moved to another branch does not continue from the former one's cursor.
QString RefsPullService::_cleCurseur(const QString& idm, const QString& idsuc) {
  return QStringLiteral("refs_pull_curseur_") + idm + QLatin1Char('_') + idsuc;
}

// An invalid time passes both delay tests of pull(), so the next call may start at once. The
// cursors in the preferences and the flag of a run in progress are left alone.
void RefsPullService::reinitialiser() {
  _derniereTentative = {};
  _dernierEchec = {};
  _status.clear();
}

QCoro::Task<int> RefsPullService::pull(bool periodique) {
  // No suspension point lies between this test and the assignment below, so a second call on the
  // same thread, made while a run waits for the server, returns 0 here.
  if (_occupe) co_return 0;
  _occupe = true;
  // Has to come after the flag is taken: placed before the test, it would clear the flag of the
  // run in progress when a second call is turned away.
  pull::Liberation liberer(_occupe);
  const PreferencesStore& p = PreferencesStore::instance();
  if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui")) co_return 0;
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || idsuc.isEmpty()) co_return 0;
  const QDateTime maintenant = horloge::maintenant();
  // As often as the engine's receptions; an unusable answer rests it two minutes, not half an hour, so
  // that a branch or a subscriber made elsewhere does not wait for the next half hour. The reception
  // itself is never spaced out: its timer may end a little early, and a pull of another phase (the
  // tick's) would otherwise make it skip a whole period.
  if (!periodique && _derniereTentative.isValid() && _derniereTentative.msecsTo(maintenant) < kPeriodeRefsMs)
    co_return 0;
  // This rest holds for the periodic reception too. Only an unusable answer starts it: a failed
  // connection throws in executer and sets the status text alone.
  if (_dernierEchec.isValid() && _dernierEchec.msecsTo(maintenant) < 120000) co_return 0;
  // Set once the checks have passed, so a call that was turned away does not push back the next
  // one. After a try, a caller 29 s later is held back and one 30 s later goes through.
  _derniereTentative = maintenant;
  const int total = co_await executer(idm, idsuc, p.texte(QStringLiteral("secteur")));
  co_return total;
}

QCoro::Task<> RefsPullService::reglagesSeuls() {
  PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  if (idm.isEmpty()) co_return;
  try {
    ChampsFormulaire champs =
        pull::champsPull(QStringLiteral("get_refs_depuis"), idm, p.texte(QStringLiteral("idsuc")));
    // No keys and no cursor are sent. Only the settings and the conflict count are read from the
    // answer; the stored cursor, the status and the times of pull() do not move.
    champs.append({QStringLiteral("cles"), QString()});
    champs.append({QStringLiteral("curseur"), QString()});
    ReponseServeur r = co_await ApiHttp::post(kCheminRefs, champs, horloge::delaiMs(20000));
    if (!r.lireJson() || !serveur::status(r.json)) co_return;
    co_await appliquerReglages(p, r.json);
  } catch (const std::exception& e) {
    logRefs(QStringLiteral("réglages de l'entreprise non reçus : ") + texteErreur(e));
  }
}

// The strings are taken by value because the coroutine outlives the caller's expression:
// references could dangle once it is suspended on the network.
QCoro::Task<int> RefsPullService::executer(QString idm, QString idsuc, QString secteur) {
  const QList<PullSpec> specs = PullRegistry::referencesPour(secteur);
  if (specs.isEmpty()) co_return 0;
  QStringList cles;
  for (const PullSpec& s : specs) cles << s.cle;
  PreferencesStore& p = PreferencesStore::instance();
  int total = 0;
  try {
    // Awaited for the opening alone, its result is not used here: a database that cannot open ends
    // the run before a request is sent.
    co_await DatabaseService::instance().database();
    QString curseur = p.texte(_cleCurseur(idm, idsuc));
    QList<QPair<QString, int>> comptes;
    pull::Rejets rejets;
    int pages = 0;
    bool continuer = true;
    while (continuer && pages < kPagesRefs) {
      // Read again for each page and before the request leaves. Read after the answer, an
      // acknowledgement received in the meantime would look older than the page, and the stale
      // copy could replace the local row.
      const quint64 depuis = pull::sequenceAcquittements();
      ChampsFormulaire champs = pull::champsPull(QStringLiteral("get_refs_depuis"), idm, idsuc);
      champs.append({QStringLiteral("cles"), cles.join(QLatin1Char(','))});
      champs.append({QStringLiteral("curseur"), curseur});
      const ReponseServeur r = co_await ApiHttp::post(kCheminRefs, champs, horloge::delaiMs(60000));
      // Only a request that got no HTTP status is treated as a transport error here. An answer
      // with an error status goes on, since its body may still be a JSON object with the server's
      // message.
      if (!r.ok() && r.statutHttp == 0) r.leverSiEchec();
      ++pages;
      if (!pull::commenceParObjet(r.corps)) {
        _dernierEchec = horloge::maintenant();
        _status = QStringLiteral("réception références : réponse non JSON (serveur non migré ?)");
        // The earlier pages of this run are committed, so their rows are still counted.
        co_return total;
      }
      const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
      const QJsonObject o = doc.object();
      if (!doc.isObject() || !serveur::status(o) || !o.value(QLatin1String("tables")).isObject()) {
        const QString message = doc.isObject() ? serveur::message(o) : QString();
        _dernierEchec = horloge::maintenant();
        _status = QStringLiteral("réception références : ") +
                  (message.isEmpty() ? QStringLiteral("réponse invalide") : message);
        co_return total;
      }
      co_await appliquerReglages(p, o);
      const QByteArray tables = pull::membreBrut(r.corps, QByteArrayLiteral("tables"));
      // The lambda captures copies, so the worker shares no data with this coroutine while it is
      // suspended.
      QCoro::Task<ComptesPage> tache =
          pull::travailleur().executer([tables, specs, idm, idsuc, depuis](ConnexionSqlite& c) {
            return appliquerPageRefs(c, tables, specs, idm, idsuc, depuis);
          });
      const ComptesPage page = co_await std::move(tache);
      // Committed: the screens showing those tables read them again.
      if (!page.tables.isEmpty()) AvisReception::signaler(page.tables);
      total += page.total;
      rejets.ajouter(page.rejets);
      for (const auto& [label, n] : page.parLabel) ajouterCompteRefs(comptes, label, n);
      const QJsonValue curseurRecu = o.value(QLatin1String("curseur"));
      if (curseurRecu.isObject() && !curseurRecu.toObject().isEmpty()) {
        // Kept as the server's own text: writing the parsed object out again would sort its keys.
        const QString recu = QString::fromUtf8(pull::membreBrut(r.corps, QByteArrayLiteral("curseur")));
        // A refused cursor also ends the loop, because the next request would bring the same page
        // again.
        continuer = pull::curseurAcceptable(recu, QStringLiteral("[RefsPull] "));
        if (continuer) {
          curseur = recu;
          // Saved page by page: if the third page fails, the next run starts from the cursor
          // received with the second.
          p.setString(_cleCurseur(idm, idsuc), curseur);
          const QJsonValue t = o.value(QLatin1String("tronque"));
          // Accepts true, 1 and "1"; an absent member or another value ends the loop.
          continuer = t.isBool() ? t.toBool() : t.toVariant().toString() == QLatin1String("1");
        }
      } else {
        continuer = false;
      }
    }
    rejets.journaliser(QStringLiteral("[RefsPull] "));
    const QString suffixeRejets =
        rejets.taille() > 0 ? QStringLiteral(" · %1 ligne(s) rejetée(s)").arg(rejets.taille()) : QString();
    if (total == 0) {
      _status = QStringLiteral("réception références : rien de neuf") + suffixeRejets;
    } else {
      // Two rows labelled "Succursales" read as "2 succursales" in the status.
      QStringList morceaux;
      for (const auto& [label, n] : comptes)
        morceaux << QString::number(n) + QLatin1Char(' ') + label.toLower();
      _status = QStringLiteral("réception références : ") + morceaux.join(QStringLiteral(", "));
      if (pages >= 2) _status += QStringLiteral(" · %1 pages").arg(pages);
      _status += suffixeRejets;
      logRefs(_status);
    }
    co_return total;
  } catch (const std::exception& e) {
    _status = QStringLiteral("réception références : ") + texteErreur(e);
  }
  co_return 0;
}

int RefsPullService::_appliquer(Executor& tx, const PullSpec& regle, const QStringList& identite,
                                const QJsonArray& lignes, const QString& idm, const QString& idsuc,
                                pull::Rejets* rejets, std::optional<quint64> depuis) {
  // Columns that are not copied from the server's row. Its `id` above all: it would change the key
  // of the local row or collide with another's.
  static const QSet<QString> retirees{QStringLiteral("id"),          QStringLiteral("id_local"),
                                      QStringLiteral("maj"),         QStringLiteral("sync"),
                                      QStringLiteral("created_at"),  QStringLiteral("updated_at"),
                                      QStringLiteral("sync_status"), QStringLiteral("device_id")};
  // Compared after trimming and lowering, so " NO " counts as empty too. Several unrelated rows
  // can carry such a value, and they would all match the same local row.
  static const QSet<QString> clesVides{QString(), QStringLiteral("inconnu"), QStringLiteral("null"),
                                       QStringLiteral("no"), QStringLiteral("0")};
  const QSet<QString> cols = pull::colonnesLocales(tx, regle.table);
  // The first identity column has to exist here, since it is the one tested for an empty key in
  // the loop below.
  if (cols.isEmpty() || identite.isEmpty() || !cols.contains(identite.first())) return 0;
  const QSet<QString> numeriques = pull::colonnesNumeriques(tx, regle.table);
  // Identity columns the local table lacks are dropped and the match rests on the others. Those
  // kept come from `cols`, already checked as identifiers, which is what allows joining them into
  // the SQL text.
  QStringList gardees;
  for (const QString& c : identite)
    if (cols.contains(c) && !gardees.contains(c)) gardees << c;
  const bool aEtat = !regle.etatCol.isEmpty() && cols.contains(regle.etatCol);
  // When true, the branch written and searched for is this device's, whatever the row says. It is
  // false for the branches table, whose id_suc is its own key and has to come from the row.
  const bool sucDuDevice = regle.brancheDuPoste && cols.contains(QStringLiteral("id_suc")) &&
                           gardees.contains(QStringLiteral("id_suc"));
  // With the identity iu, idm and a state column etat this gives "SELECT id, etat FROM ... WHERE
  // iu = ? AND idm = ? LIMIT 1".
  QString cherche = QStringLiteral("SELECT id") + (aEtat ? QStringLiteral(", ") + regle.etatCol : QString()) +
                    QStringLiteral(" FROM ") + verifierIdentifiant(regle.table) + QStringLiteral(" WHERE ");
  for (qsizetype i = 0; i < gardees.size(); ++i)
    cherche += (i ? QStringLiteral(" AND ") : QString()) + gardees[i] + QStringLiteral(" = ?");
  cherche += QStringLiteral(" LIMIT 1");

  int ecrites = 0;
  int ignorees = 0;
  for (const QJsonValue& v : lignes) {
    const QJsonObject ligne = v.toObject();
    if (clesVides.contains(serveur::texte(ligne.value(identite.first())).trimmed().toLower())) continue;
    if (const QString motif = pull::motifRejet(regle.table, ligne, numeriques); !motif.isEmpty()) {
      if (rejets) rejets->ajouter(regle.table, serveur::texte(ligne.value(identite.first())), motif);
      continue;
    }
    pull::LigneSql copie;
    for (auto it = ligne.begin(); it != ligne.end(); ++it) {
      if (retirees.contains(it.key()) || !cols.contains(it.key())) continue;
      // A null from the server is left out of the copy: an update keeps the local value and an
      // insertion leaves the column to its default.
      const QVariant valeur = pull::valeurSql(it.value());
      if (valeur.isValid()) copie.poser(it.key(), valeur);
    }
    if (cols.contains(QStringLiteral("idm"))) copie.poser(QStringLiteral("idm"), idm);
    if (sucDuDevice) copie.poser(QStringLiteral("id_suc"), idsuc);
    // Marks the row as having nothing to send; otherwise the push would return it to the server it
    // came from.
    if (aEtat) copie.poser(regle.etatCol, QStringLiteral("ok"));
    if (copie.estVide()) continue;
    // The arguments follow the order of `gardees`, as the placeholders do. idm and id_suc take the
    // same values as in the copy: searched with the row's own, a row stored under this branch
    // might not be found at the next pull and would be inserted twice.
    QVariantList args;
    for (const QString& c : gardees) {
      if (c == QLatin1String("idm"))
        args << idm;
      else if (c == QLatin1String("id_suc") && sucDuDevice)
        args << idsuc;
      else
        args << serveur::texte(ligne.value(c));
    }
    tx.execute(QStringLiteral("SAVEPOINT refs_ligne"));
    try {
      const Rows locale = tx.rawQuery(cherche, args);
      if (locale.isEmpty()) {
        pull::inserer(tx, regle.table, copie);
        ++ecrites;
      } else if (const qint64 id = locale.first().value(QStringLiteral("id")).toLongLong();
                 pull::copieAEcrire(tx, regle.table, aEtat ? regle.etatCol : QString(), id,
                                    aEtat ? locale.first().value(regle.etatCol).toString() : QString(),
                                    depuis)) {
        // A local row that copieAEcrire keeps counts neither as written nor as skipped.
        pull::mettreAJour(tx, regle.table, id, copie);
        ++ecrites;
      }
      tx.execute(QStringLiteral("RELEASE refs_ligne"));
    } catch (const std::exception& e) {
      // ROLLBACK TO undoes the row but leaves the savepoint open; the RELEASE after it closes it,
      // so that savepoints do not pile up over the page.
      tx.execute(QStringLiteral("ROLLBACK TO refs_ligne"));
      tx.execute(QStringLiteral("RELEASE refs_ligne"));
      // Each skipped row is counted, but only the first three of a table are detailed in the log
      // for a page.
      if (++ignorees <= 3)
        logRefs(regle.table + QStringLiteral(" : ligne ignorée (") + texteErreur(e) + QLatin1Char(')'));
    }
  }
  if (ignorees > 0)
    logRefs(regle.table +
            QStringLiteral(" : %1 ligne(s) ignorée(s) sur %2 — schéma local incompatible ; l'import "
                           "complet reste la voie pour elles")
                .arg(ignorees)
                .arg(lignes.size()));
  return ecrites;
}
