/*
 * Brings the server's sales, stock movements and products into the local database, page by page.
 * pullDelta is the frequent path: it checks the settings, the spacing of calls and a small
 * sentinel request, then executerPull walks on from the saved cursor. completerJournalLocal walks
 * the whole journal under a cursor of its own and inserts the rows missing here. Pages are applied
 * on the database worker, one transaction each, and the cursor is saved after the commit, so an
 * interrupted page is received again and its rows are matched by iu. fichesServeur and
 * alignerSurServeur copy the server's quantities.
 */
#include "sync/journal_pull_service.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QJsonDocument>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

#include "core/api_http.h"
#include "core/avis_reception.h"
#include "core/cle_ligne.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/signal_stock.h"
#include "core/travailleur_base.h"
#include "stock/stock_service.h"
#include "sync/pull_commun.h"
#include "sync/pull_registry.h"

namespace journal_pull_detail {
// What one committed page did. The delta path fills barcodes and counts new products in nouveaux;
// the completion path leaves barcodes empty and counts all the rows it inserted.
struct PageAppliquee {
  QStringList barcodes;
  int nouveaux = 0;
  pull::Rejets rejets;
};
}  // namespace journal_pull_detail
using journal_pull_detail::PageAppliquee;

namespace {
const QString kCheminImport = QStringLiteral("/meruva/mob/api_dashboard_import.php");
// The most pages one round asks for. What is left waits for the next round, which resumes from the
// saved cursor.
constexpr int kPagesDelta = 8;
constexpr int kPagesCompletion = 400;
constexpr int kTrancheBaselines = 400;
// The wait after a round with nothing new runs from the round's start, and a probe due this close is
// due: the reception timer, of the same period, may end that much early (coarse timers) and would
// otherwise find it not quite due every other time, doubling the delay.
constexpr qint64 kMargeSondeMs = 2000;

// Takes a boolean, a non-zero number, or the texts "true" and "1"; anything else, a missing value
// included, is false.
bool vraiJournal(const QJsonValue& v) {
  if (v.isBool()) return v.toBool();
  if (v.isDouble()) return v.toDouble() != 0;
  const QString t = v.toString();
  return t == QLatin1String("true") || t == QLatin1String("1");
}

// Keeps the order of first appearance. cible and vus go together: the same set must be passed for
// as long as the list grows.
void ajouterDistincts(QStringList& cible, QSet<QString>& vus, const QStringList& source) {
  for (const QString& bc : source)
    if (!vus.contains(bc)) {
      vus.insert(bc);
      cible << bc;
    }
}

// A failure of the request itself (no answer came): an error for the caller.
void leverSiSansReponse(const ReponseServeur& r) {
  // An answer with an HTTP error status passes through: the callers judge it by its body.
  if (!r.ok() && r.statutHttp == 0) r.leverSiEchec();
}

// The server's row as the local table takes it: without the server's own bookkeeping, under the
// device's firm and branch, normalised barcode, state "ok", local non-null columns only; a stock
// movement's product as pull::idProduitRecu gives it.
pull::LigneSql ligneJournalPull(const QJsonObject& ligne, const QSet<QString>& cols, const QString& idm,
                                const QString& idsuc, const QString& barcode, bool mouvement) {
  static const QSet<QString> retirees{
      QStringLiteral("id"),         QStringLiteral("id_local"),    QStringLiteral("sync"),
      QStringLiteral("maj"),        QStringLiteral("sys"),         QStringLiteral("created_at"),
      QStringLiteral("updated_at"), QStringLiteral("sync_status"), QStringLiteral("device_id")};
  pull::LigneSql l;
  for (auto it = ligne.begin(); it != ligne.end(); ++it) {
    if (retirees.contains(it.key()) || !cols.contains(it.key())) continue;
    const QVariant v = pull::valeurSql(it.value());
    // A value without an SQL form is left out rather than written as null, so an update keeps what
    // the local column holds.
    if (!v.isValid()) continue;
    l.poser(it.key(), v);
  }
  if (mouvement && l.colonnes.contains(QStringLiteral("id_produit")))
    l.poser(QStringLiteral("id_produit"), pull::idProduitRecu(ligne.value(QLatin1String("id_produit"))));
  // Imposed after the copy: where the row lands is decided by the device's settings, not by what
  // the row says of its firm and branch.
  const std::pair<QString, QVariant> imposees[] = {{QStringLiteral("idm"), idm},
                                                   {QStringLiteral("id_suc"), idsuc},
                                                   {QStringLiteral("barcode"), barcode},
                                                   {QStringLiteral("etat"), QStringLiteral("ok")}};
  for (const auto& [c, v] : imposees)
    if (cols.contains(c)) l.poser(c, v);
  return l;
}

// Baselines and a shop's open baskets stay on their device; rows without a merge key cannot be merged.
bool ligneJournalIgnoree(const QJsonObject& ligne, bool ventes) {
  // Such rows are dropped silently, without being counted among the rejections.
  if (serveur::texte(ligne.value(QLatin1String("operation"))) == StockService::kReportInitial) return true;
  if (ventes && pull::panierDuPoste(ligne)) return true;
  return pull::iuInutilisable(serveur::texte(ligne.value(QLatin1String("iu"))));
}

// Written so that SQLite takes the table's iu index whatever its statistics say: on ventes that
// index does not hold id_suc, which must then not steer the choice towards the branch index.
QString sqlChercheParIu(const QString& table) {
  // The unary plus is what keeps SQLite from using id_suc to choose an index. The table name is
  // joined to the text, hence its check by verifierIdentifiant.
  const QString suc = table == QLatin1String("ventes") ? QStringLiteral("+id_suc") : QStringLiteral("id_suc");
  return QStringLiteral("SELECT id, etat FROM ") + verifierIdentifiant(table) +
         QStringLiteral(" WHERE idm = ? AND ") + suc + QStringLiteral(" = ? AND iu = ? LIMIT 1");
}

// Signed stock effect of a missing journal row, by the stock engine's rules.
double effetStockCompletion(const QJsonObject& ligne, bool ventes) {
  static const QSet<QString> ajouts{QStringLiteral("Entree"), QStringLiteral("Retour"),
                                    QStringLiteral("Inventaire")};
  static const QSet<QString> retraits{QStringLiteral("Sortie"), QStringLiteral("Perdu"),
                                      QStringLiteral("Avarie"), QStringLiteral("Transfert")};
  // Money lines, and services, never move stock.
  static const QSet<QString> naturesSansStock = [] {
    QSet<QString> n(StockService::naturesArgent().cbegin(), StockService::naturesArgent().cend());
    n.insert(QStringLiteral("service"));
    return n;
  }();
  const double qte = lecteurNombre::valeur(ligne.value(QLatin1String("qte")).toVariant()).value_or(0);
  QString status = serveur::texte(ligne.value(QLatin1String("status")));
  // For a movement, an empty status reads as "0" and any other than "0" has no effect. A quantity
  // of 5 gives +5 for "Entree" and -5 for "Sortie"; an operation in neither set gives 0.
  if (!ventes) {
    if (status.isEmpty()) status = QStringLiteral("0");
    if (status != QLatin1String("0")) return 0;
    const QString op = serveur::texte(ligne.value(QLatin1String("operation")));
    if (ajouts.contains(op)) return qte;
    if (retraits.contains(op)) return -qte;
    return 0;
  }
  // For a sale, status "1" has no effect, nor have the natures without stock or a line sold with
  // vendre_sans_stock at "oui". Any other sale of 5 gives -5.
  if (status == QLatin1String("1")) return 0;
  if (naturesSansStock.contains(serveur::texte(ligne.value(QLatin1String("nature"))).trimmed().toLower()))
    return 0;
  if (serveur::texte(ligne.value(QLatin1String("vendre_sans_stock"))) == QLatin1String("oui")) return 0;
  return -qte;
}

bool rejeteJournal(const QJsonObject& ligne, const QSet<QString>& numeriques, const QString& table,
                   const QString& cle, pull::Rejets* rejets) {
  // An empty reason means that the row is accepted. cle names the row in the rejections, which a
  // caller may leave out by passing null.
  const QString motif = pull::motifRejet(table, ligne, numeriques);
  if (motif.isEmpty()) return false;
  if (rejets) rejets->ajouter(table, cle, motif);
  return true;
}

// A received line the pull takes, with its iu and barcode; nothing when it is ignored or rejected (the
// rejection noted).
struct LigneJournal {
  QJsonObject ligne;
  QString iu, barcode;
};
std::optional<LigneJournal> ligneJournalPrise(const QJsonValue& v, bool ventes,
                                              const QSet<QString>& numeriques, const QString& table,
                                              pull::Rejets* rejets) {
  LigneJournal l{v.toObject(), {}, {}};
  // Ignored rows are set aside before the check, so a baseline or an open basket with a bad value
  // is not reported as a rejection.
  if (ligneJournalIgnoree(l.ligne, ventes)) return std::nullopt;
  l.iu = serveur::texte(l.ligne.value(QLatin1String("iu")));
  if (rejeteJournal(l.ligne, numeriques, table, l.iu, rejets)) return std::nullopt;
  l.barcode = StockService::bcStr(l.ligne.value(QLatin1String("barcode")).toVariant());
  return l;
}

// The live sheets of an answer by barcode; nullopt when the answer is no list of sheets.
std::optional<QHash<QString, QJsonObject>> lireFichesServeur(const QByteArray& corps) {
  const QJsonDocument doc = QJsonDocument::fromJson(corps);
  if (!doc.isObject() || !serveur::status(doc.object()) ||
      !doc.object().value(QLatin1String("data")).isArray())
    return std::nullopt;
  // An answer without live sheets gives an empty hash, which the caller can tell from the nullopt
  // of an unusable answer.
  QHash<QString, QJsonObject> fiches;
  for (const QJsonValue& v : doc.object().value(QLatin1String("data")).toArray()) {
    const QJsonObject ligne = v.toObject();
    const QString barcode = StockService::bcStr(ligne.value(QLatin1String("barcode")).toVariant());
    if (barcode.isEmpty()) continue;
    QString status = serveur::texte(ligne.value(QLatin1String("status")));
    if (status.isEmpty()) status = QStringLiteral("0");
    // An empty status counts as live. If two live sheets share a barcode, the later one replaces
    // the earlier.
    if (status == QLatin1String("0")) fiches.insert(barcode, ligne);
  }
  return fiches;
}

// The tables a committed page brought rows into, for the screens that show them.
QStringList tablesDeLaPage(const QJsonArray& ventes, const QJsonArray& entrees, const QJsonArray& produits) {
  // Judged by what the page held, not by what was written: a table is named even if its rows were
  // all ignored.
  QStringList t;
  if (!ventes.isEmpty()) t << QStringLiteral("ventes");
  if (!entrees.isEmpty()) t << QStringLiteral("entre_sorties");
  if (!produits.isEmpty()) t << QStringLiteral("produits");
  return t;
}

// "2024-03-05 14:20:00" gives "2024-03-05". Shorter texts are padded to ten characters, so an
// empty date becomes ten spaces, and the days can be compared as plain strings.
QString jourCompletion(const QString& date) { return date.left(10).leftJustified(10, QLatin1Char(' ')); }

PageAppliquee appliquerPageDelta(ConnexionSqlite& c, const QJsonArray& ventes, const QJsonArray& entrees,
                                 const QJsonArray& produits, const QString& idm, const QString& idsuc,
                                 quint64 depuis) {
  PageAppliquee page;
  // The recomputation reads each touched product's whole journal: mapped pages and a larger cache
  // spare most of the copying on a large branch.
  c.execute(QStringLiteral("PRAGMA mmap_size = 1073741824"));
  // A negative cache_size is in KiB, so this is 128 MiB; mmap_size above is in bytes, 1 GiB.
  c.execute(QStringLiteral("PRAGMA cache_size = -131072"));
  c.commencer();
  try {
    QSet<QString> vus;
    // Sales, movements, then products: the later steps need the movements' barcodes and the list
    // of new products, and all of them work on rows already written in this transaction.
    ajouterDistincts(page.barcodes, vus,
                     JournalPullService::_appliquerJournal(c, QStringLiteral("ventes"), ventes, idm, idsuc,
                                                           &page.rejets, depuis));
    const QStringList mouvements = JournalPullService::_appliquerJournal(
        c, QStringLiteral("entre_sorties"), entrees, idm, idsuc, &page.rejets, depuis);
    ajouterDistincts(page.barcodes, vus, mouvements);
    const QStringList nouveaux =
        JournalPullService::_appliquerProduits(c, produits, idm, idsuc, false, &page.rejets, depuis);
    // Only a movement received now or a product new here can leave a movement to point at its product.
    // A sale's barcode would make this walk its product's whole journal: on a large branch, most of
    // the page's time.
    pull::rattacherMouvements(c, idm, idsuc, mouvements + nouveaux);
    for (const QStringList& t : pull::tranches(nouveaux, kTrancheBaselines))
      StockService::reconstruireBaselineApresImport(c, idsuc, idm, t);
    // New products have just gone through the baseline step with the server's quantity, so they
    // are left out of the recomputation. If the page touched A, B and C and C is new, only A and B
    // are recomputed here.
    const QSet<QString> nouveauxSet(nouveaux.cbegin(), nouveaux.cend());
    QStringList aRecalculer;
    for (const QString& bc : page.barcodes)
      if (!nouveauxSet.contains(bc)) aRecalculer << bc;
    StockService::recomputeProduits(c, aRecalculer, idsuc, idm);
    c.valider();
    page.nouveaux = nouveaux.size();
  } catch (...) {
    // The page is undone as a whole and the error goes on to the caller, which then does not save
    // this page's cursor: the same page will be asked for again.
    c.annuler();
    throw;
  }
  return page;
}

PageAppliquee appliquerPageCompletion(ConnexionSqlite& c, const QJsonArray& ventes, const QJsonArray& entrees,
                                      const QJsonArray& produits, const QString& idm, const QString& idsuc) {
  // No stock is recomputed on this path: _completerTable corrects the baseline for each older row
  // it inserts, so that the current quantity still holds.
  PageAppliquee page;
  c.commencer();
  try {
    int n =
        JournalPullService::_completerTable(c, QStringLiteral("ventes"), ventes, idm, idsuc, &page.rejets);
    n += JournalPullService::_completerTable(c, QStringLiteral("entre_sorties"), entrees, idm, idsuc,
                                             &page.rejets);
    const QStringList nouveaux =
        JournalPullService::_appliquerProduits(c, produits, idm, idsuc, true, &page.rejets);
    n += nouveaux.size();
    QStringList touches = nouveaux;
    // All the movements received count, inserted or not, together with the new products; sales do
    // not. Duplicates and empty barcodes go before the lookup.
    for (const QJsonValue& v : entrees)
      touches << StockService::bcStr(v.toObject().value(QLatin1String("barcode")).toVariant());
    touches.removeDuplicates();
    touches.removeAll(QString());
    pull::rattacherMouvements(c, idm, idsuc, touches);
    for (const QStringList& t : pull::tranches(nouveaux, kTrancheBaselines))
      StockService::reconstruireBaselineApresImport(c, idsuc, idm, t);
    c.valider();
    page.nouveaux = n;
    return page;
  } catch (...) {
    c.annuler();
    throw;
  }
}

// Only the tick's own pulls: a pull a screen forced on this signal must not start another.
void signaler(bool permis, const QStringList& barcodes, int nouveaux) {
  if (permis && (!barcodes.isEmpty() || nouveaux > 0)) SignalStock::instance().lever();
}

const QString kPrefixeJournalPull = QStringLiteral("[JournalPull] ");

void logJournalPull(const QString& texte) { qInfo().noquote() << kPrefixeJournalPull + texte; }
}  // namespace

JournalPullService& JournalPullService::instance() {
  static JournalPullService service;
  return service;
}

// One cursor per firm and branch: after a change of branch, the pull starts from that branch's own
// position.
QString JournalPullService::_cle(const QString& idm, const QString& idsuc) {
  return QStringLiteral("journal_pull_maj_") + idm + QLatin1Char('_') + idsuc;
}

// Kept apart from the delta cursor, so the full walk does not move the position of the frequent
// pulls.
QString JournalPullService::_cleComplet(const QString& idm, const QString& idsuc) {
  return QStringLiteral("journal_complet_curseur_") + idm + QLatin1Char('_') + idsuc;
}

int JournalPullService::_recul() const {
  // The sentinel is one small request: a longer wait only leaves the other devices' sales unseen.
  const int n = std::clamp(_vides, 0, 3);
  // Seconds, doubling from 15 and held to 30: _vides at 0 gives 15, at 1 gives 30, at 2 would give
  // 60 and gives 30. The clamp above bounds the shift.
  return std::min(15 * (1 << n), 30);
}

// Forgets the pacing held in memory. The cursors saved in the preferences stay, and so does
// _occupe, which a pull under way still needs.
void JournalPullService::reinitialiser() {
  _derniereTentative = {};
  _vides = 0;
  _prochaineSonde = {};
  _dernierPullReel = {};
  _echecSentinelle = {};
  _status.clear();
}

QCoro::Task<QStringList> JournalPullService::pullDelta(bool force, bool signalerStock, bool periodique) {
  // A call made while a pull runs gets an empty list at once: it is neither queued nor joined to
  // the other. The flag stays set across the waits, and no other line here clears it, so the guard
  // must exist before the next co_return.
  if (_occupe) co_return {};
  _occupe = true;
  pull::Liberation liberer(_occupe);
  const PreferencesStore& p = PreferencesStore::instance();
  if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui")) co_return {};
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || idsuc.isEmpty()) co_return {};
  const QDateTime maintenant = horloge::maintenant();
  // Calls that are neither forced nor periodic must be 15 seconds apart: one that comes 10 seconds
  // after the last attempt returns nothing.
  if (!force && !periodique && _derniereTentative.isValid() && _derniereTentative.msecsTo(maintenant) < 15000)
    co_return {};
  // Noted before the sentinel is asked, so an attempt that finds nothing spaces the next ones too.
  // _prochaineSonde is counted from it.
  _derniereTentative = maintenant;
  const QString curseur = p.texte(_cle(idm, idsuc));
  // A forced pull drops the back-off and goes to the server without asking the sentinel.
  if (force) {
    _vides = 0;
    _prochaineSonde = {};
  } else if (!co_await _doitInterroger(curseur, idm, idsuc, signalerStock)) {
    co_return {};
  }
  // Noted before the pull, whatever its outcome: for the ten minutes that follow, unforced calls
  // go through the back-off and the sentinel.
  _dernierPullReel = horloge::maintenant();
  QStringList barcodes = co_await executerPull(force, signalerStock, idm, idsuc);
  co_return barcodes;
}

QCoro::Task<QStringList> JournalPullService::executerPull(bool force, bool signalerStock, QString idm,
                                                          QString idsuc) {
  PreferencesStore& p = PreferencesStore::instance();
  QStringList resultat;
  QSet<QString> vus;
  int nouveaux = 0;
  try {
    co_await DatabaseService::instance().database();
    const QString stocke = p.texte(_cle(idm, idsuc));
    QString depuis;
    QString curseur;
    // The saved position has two forms: a JSON object is sent as the cursor, and anything else, an
    // empty text included, as the starting date.
    if (stocke.startsWith(QLatin1Char('{')))
      curseur = stocke;
    else
      depuis = stocke;
    int nV = 0, nE = 0, nP = 0, pages = 0;
    pull::Rejets rejets;
    bool continuer = true;
    while (continuer && pages < kPagesDelta) {
      // Read before the request leaves. Taken after the answer, it would miss what was
      // acknowledged during the wait, and an older server row could then pass for newer than the
      // local one.
      const quint64 depuisAcquittements = pull::sequenceAcquittements();
      const ReponseServeur r = co_await ApiHttp::post(
          kCheminImport, pull::champsPull(QStringLiteral("get_journal_depuis"), idm, idsuc, depuis, curseur),
          horloge::delaiMs(60000));
      leverSiSansReponse(r);
      ++pages;
      if (!pull::commenceParObjet(r.corps)) {
        _status = QStringLiteral("réception delta : réponse non JSON (serveur non migré ?)");
        // Earlier pages of this round may already be committed, so the signal goes out and their
        // barcodes are returned. The cursor stays where the last good page left it.
        signaler(signalerStock && !force, resultat, nouveaux);
        co_return resultat;
      }
      const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
      const QJsonObject o = doc.object();
      if (!doc.isObject() || !serveur::status(o)) {
        _status = QStringLiteral("réception delta : ") +
                  (doc.isObject() ? serveur::message(o) : QStringLiteral("réponse invalide"));
        signaler(signalerStock && !force, resultat, nouveaux);
        co_return resultat;
      }
      const QJsonArray ventes = o.value(QLatin1String("ventes")).toArray();
      const QJsonArray entrees = o.value(QLatin1String("entrees")).toArray();
      const QJsonArray produits = o.value(QLatin1String("produits")).toArray();
      nV += ventes.size();
      nE += entrees.size();
      nP += produits.size();
      if (!ventes.isEmpty() || !entrees.isEmpty() || !produits.isEmpty()) {
        // The lambda runs on the worker, so it takes its own copies of the arrays and settings
        // instead of references into this coroutine.
        QCoro::Task<PageAppliquee> tache = pull::travailleur().executer(
            [ventes, entrees, produits, idm, idsuc, depuisAcquittements](ConnexionSqlite& c) {
              return appliquerPageDelta(c, ventes, entrees, produits, idm, idsuc, depuisAcquittements);
            });
        const PageAppliquee page = co_await std::move(tache);
        // Told after the commit, so a screen that reads again finds the new rows.
        AvisReception::signaler(tablesDeLaPage(ventes, entrees, produits));
        ajouterDistincts(resultat, vus, page.barcodes);
        nouveaux += page.nouveaux;
        rejets.ajouter(page.rejets);
      }
      const QJsonValue curseurRecu = o.value(QLatin1String("curseur"));
      if (curseurRecu.isObject() && !curseurRecu.toObject().isEmpty()) {
        // The cursor is kept in the server's own text, cut from the body, not written again from
        // the parsed object. If it is refused, the saved one stays and the round ends.
        const QString recu = QString::fromUtf8(pull::membreBrut(r.corps, QByteArrayLiteral("curseur")));
        continuer = pull::curseurAcceptable(recu, kPrefixeJournalPull);
        if (continuer) {
          curseur = recu;
          depuis.clear();
          p.setString(_cle(idm, idsuc), curseur);
          // The server says with "tronque" whether more pages follow. The loop also ends at
          // kPagesDelta.
          continuer = vraiJournal(o.value(QLatin1String("tronque")));
        }
      } else {
        // Without a cursor object, the server's own time becomes the starting date of the next
        // round, and this round ends after one page.
        const QString m = serveur::texte(o.value(QLatin1String("maintenant")));
        if (!m.isEmpty() && pull::curseurAcceptable(m, kPrefixeJournalPull)) p.setString(_cle(idm, idsuc), m);
        continuer = false;
      }
    }
    // Counts what was received, even if the rows were all ignored. The first empty round brings
    // _vides to 1, so the next probe is due 30 seconds after the attempt began, not after its end.
    if (nV + nE + nP < 1) {
      ++_vides;
      _prochaineSonde = _derniereTentative.addSecs(_recul());
    } else {
      _vides = 0;
      _prochaineSonde = {};
    }
    _status = QStringLiteral(
                  "réception delta : %1 vente(s), %2 mouvement(s), %3 produit(s) (%4 nouveau(x)) · %5 "
                  "stock(s) recalculé(s)")
                  .arg(nV)
                  .arg(nE)
                  .arg(nP)
                  .arg(nouveaux)
                  .arg(resultat.size());
    if (pages >= 2) _status += QStringLiteral(" · %1 pages").arg(pages);
    if (rejets.taille() > 0) _status += QStringLiteral(" · %1 ligne(s) rejetée(s)").arg(rejets.taille());
    rejets.journaliser(kPrefixeJournalPull);
    if (nV + nE + nP > 0) logJournalPull(_status);
    signaler(signalerStock && !force, resultat, nouveaux);
    co_return resultat;
  } catch (const std::exception& e) {
    // A failure goes no further than the status text. The pages committed before it keep their
    // cursor and are still signalled below.
    _status = QStringLiteral("réception delta : ") + texteErreur(e);
  }
  signaler(signalerStock && !force, resultat, nouveaux);
  co_return {};
}

QCoro::Task<bool> JournalPullService::_doitInterroger(QString curseur, QString idm, QString idsuc,
                                                      bool aSaPeriode) {
  const QDateTime maintenant = horloge::maintenant();
  // When no pull has gone through for ten minutes the answer is yes, without back-off or sentinel:
  // a wrong "nothing new" cannot hold the reception back for longer than that.
  if (_dernierPullReel.isValid() && _dernierPullReel.msecsTo(maintenant) < 600000) {
    // The back-off spaces the pulls screens ask for; the engine's own come at a period it never exceeds,
    // and one of another phase (the tick's) would otherwise make the next reception skip.
    if (!aSaPeriode && _prochaineSonde.isValid() && maintenant.msecsTo(_prochaineSonde) > kMargeSondeMs)
      co_return false;
    bool rienDeNeuf = false;
    // A position saved as a date has nothing to compare table by table, so the sentinel is not
    // asked and the pull goes ahead.
    if (curseur.startsWith(QLatin1Char('{'))) rienDeNeuf = co_await _sentinelleDitRien(curseur, idm, idsuc);
    if (rienDeNeuf) {
      // A "nothing new" from the sentinel counts as an empty round and lengthens the wait in the
      // same way.
      ++_vides;
      _prochaineSonde = _derniereTentative.addSecs(_recul());
      co_return false;
    }
  }
  co_return true;
}

QCoro::Task<bool> JournalPullService::_sentinelleDitRien(QString curseur, QString idm, QString idsuc) {
  // False means "cannot tell" as well as "there is news": in both cases the caller pulls. After a
  // failure the sentinel is left alone for ten minutes, and the pulls do without it.
  if (_echecSentinelle.isValid() && _echecSentinelle.msecsTo(horloge::maintenant()) < 600000) co_return false;
  const QJsonDocument doc = QJsonDocument::fromJson(curseur.toUtf8());
  if (!doc.isObject()) co_return false;
  const QJsonObject positions = doc.object();
  const QList<PullSpec> specs =
      PullRegistry::journalPour(PreferencesStore::instance().texte(QStringLiteral("secteur")));
  if (specs.isEmpty()) co_return false;
  QStringList cles;
  for (const PullSpec& s : specs) cles << s.cle;
  QJsonObject max;
  try {
    ChampsFormulaire champs = pull::champsPull(QStringLiteral("sentinelle"), idm, idsuc);
    champs.append({QStringLiteral("cles"), cles.join(QLatin1Char(','))});
    const ReponseServeur r = co_await ApiHttp::post(kCheminImport, champs, horloge::delaiMs(20000));
    leverSiSansReponse(r);
    const QJsonDocument rep = QJsonDocument::fromJson(r.corps);
    if (!pull::commenceParObjet(r.corps) || !rep.isObject() || !serveur::status(rep.object()) ||
        !rep.object().value(QLatin1String("max")).isObject()) {
      _echecSentinelle = horloge::maintenant();
      co_return false;
    }
    max = rep.object().value(QLatin1String("max")).toObject();
  } catch (const std::exception&) {
    _echecSentinelle = horloge::maintenant();
    co_return false;
  }
  // Every table of the sector must be shown to have nothing new; the first doubt ends in a pull. A
  // table absent from the answer is a doubt, while a null maximum means that it has nothing to
  // bring.
  for (const PullSpec& s : specs) {
    if (!max.contains(s.cle)) co_return false;
    const QJsonValue v = max.value(s.cle);
    if (v.isNull()) continue;
    const QJsonArray position = positions.value(s.cle).toArray();
    if (position.isEmpty()) co_return false;
    const QString premier = serveur::texte(position.at(0));
    if (premier.isEmpty()) co_return false;
    // Both are compared as text, which works for dates written from year to second. Against a
    // position at 10:00:00, a maximum of 09:59:59 is old, and one of 10:00:00 counts as news,
    // since another row may share that second.
    if (serveur::texte(v) >= premier) co_return false;
  }
  co_return true;
}

QStringList JournalPullService::_appliquerJournal(Executor& tx, const QString& table,
                                                  const QJsonArray& lignes, const QString& idm,
                                                  const QString& idsuc, pull::Rejets* rejets,
                                                  std::optional<quint64> depuis) {
  // The server's rows, written as the reception writes them.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  QStringList appliques;
  if (lignes.isEmpty()) return appliques;
  const QSet<QString> cols = pull::colonnesLocales(tx, table);
  // A table without local columns takes nothing; the empty list tells the caller that no product
  // was touched.
  if (cols.isEmpty()) return appliques;
  const QSet<QString> numeriques = pull::colonnesNumeriques(tx, table);
  const bool ventes = table == QLatin1String("ventes");
  const QString cherche = sqlChercheParIu(table);
  // Inserts are held back and written in groups. avantLecture is therefore called before each
  // search: a row with the same iu earlier in the page may still be waiting, and the search would
  // miss it and add a second one.
  pull::InsertionsEnAttente insertions(tx, table);
  QSet<QString> vus;
  for (const QJsonValue& v : lignes) {
    const std::optional<LigneJournal> prise = ligneJournalPrise(v, ventes, numeriques, table, rejets);
    if (!prise) continue;
    const auto& [ligne, iu, barcode] = *prise;
    pull::LigneSql copie = ligneJournalPull(ligne, cols, idm, idsuc, barcode, !ventes);
    // Matched by iu alone: a barcode changed elsewhere must not make the row a second one here.
    insertions.avantLecture({iu});
    const Rows locale = tx.rawQuery(cherche, {idm, idsuc, iu});
    if (locale.isEmpty()) {
      insertions.ajouter(copie, iu);
    } else {
      const qint64 id = locale.first().value(QStringLiteral("id")).toLongLong();
      // A local row that must not be overwritten is skipped whole, so its barcode is not reported
      // and causes no recomputation.
      if (!pull::copieAEcrire(tx, table, QStringLiteral("etat"), id,
                              locale.first().value(QStringLiteral("etat")).toString(), depuis))
        continue;
      // A known movement keeps the product it names here.
      if (const qsizetype i = copie.colonnes.indexOf(QStringLiteral("id_produit")); !ventes && i >= 0) {
        // The two lists run in parallel: removing from one alone would shift each later value onto
        // the wrong column.
        copie.colonnes.removeAt(i);
        copie.valeurs.removeAt(i);
      }
      pull::mettreAJour(tx, table, id, copie);
    }
    // Reached for rows inserted or updated. Each barcode is returned once, in the order of the
    // page.
    if (!barcode.isEmpty() && !vus.contains(barcode)) {
      vus.insert(barcode);
      appliques << barcode;
    }
  }
  // The last group is still waiting here. Without this call its rows would be missing for the
  // steps that follow in the transaction.
  insertions.vider();
  return appliques;
}

// Returns the barcodes of the products inserted, not of those updated, since only the new ones
// need a baseline. With seulementManquants, products already known are left as they are.
QStringList JournalPullService::_appliquerProduits(Executor& tx, const QJsonArray& lignes, const QString& idm,
                                                   const QString& idsuc, bool seulementManquants,
                                                   pull::Rejets* rejets, std::optional<quint64> depuis) {
  // The columns taken from the server for new and known products alike. The quantity is not among
  // them: it is written on insertion alone, further down.
  static const QStringList champs{QStringLiteral("produit"),
                                  QStringLiteral("pa"),
                                  QStringLiteral("pv"),
                                  QStringLiteral("prix_gros"),
                                  QStringLiteral("remise"),
                                  QStringLiteral("id_categorie"),
                                  QStringLiteral("point"),
                                  QStringLiteral("point_acheteur"),
                                  QStringLiteral("point_parrain1"),
                                  QStringLiteral("point_parrain2"),
                                  QStringLiteral("stoc_risque"),
                                  QStringLiteral("dateexp"),
                                  QStringLiteral("tva"),
                                  QStringLiteral("nature"),
                                  QStringLiteral("emplacement"),
                                  QStringLiteral("fournisseur"),
                                  QStringLiteral("devise"),
                                  QStringLiteral("unite_base"),
                                  QStringLiteral("unite_gros"),
                                  QStringLiteral("qte_par_gros"),
                                  QStringLiteral("status")};
  QStringList inseres;
  if (lignes.isEmpty()) return inseres;
  const QSet<QString> cols = pull::colonnesLocales(tx, QStringLiteral("produits"));
  if (cols.isEmpty()) return inseres;
  // Only the columns taken from the server's row are checked.
  QSet<QString> numeriques = pull::colonnesNumeriques(tx, QStringLiteral("produits"));
  // The quantity is added to the checked columns because an insertion uses it, although it is not
  // in the list.
  numeriques.intersect(QSet<QString>(champs.cbegin(), champs.cend()) << QStringLiteral("qte"));
  for (const QJsonValue& v : lignes) {
    const QJsonObject ligne = v.toObject();
    const QString barcode = StockService::bcStr(ligne.value(QLatin1String("barcode")).toVariant());
    if (barcode.isEmpty()) continue;
    if (rejeteJournal(ligne, numeriques, QStringLiteral("produits"), barcode, rejets)) continue;
    const std::optional<pull::ProduitLocal> locale = pull::produitRecu(tx, idm, idsuc, ligne, {barcode});
    if (locale &&
        (seulementManquants || !pull::copieAEcrire(tx, QStringLiteral("produits"), QStringLiteral("etat"),
                                                   locale->id, locale->etat, depuis)))
      continue;
    if (locale) {
      // The known product may carry another barcode here. An answer that is not empty is a
      // refusal: the row joins the rejections and none of its fields are written.
      if (const QString refus = pull::suivreCodeBarres(tx, idm, idsuc, *locale, barcode); !refus.isEmpty()) {
        if (rejets) rejets->ajouter(QStringLiteral("produits"), barcode, refus);
        continue;
      }
    }
    pull::LigneSql l;
    for (const QString& c : champs) {
      if (!cols.contains(c)) continue;
      // Fields without a value are skipped, so a sheet that lacks a price does not erase the local
      // one.
      const QVariant valeur = pull::valeurSql(ligne.value(c));
      if (valeur.isValid()) l.poser(c, valeur);
    }
    if (cols.contains(QStringLiteral("etat"))) l.poser(QStringLiteral("etat"), QStringLiteral("ok"));
    if (locale) {
      // The stock of a known product follows its journal, never the server's figure.
      pull::mettreAJour(tx, QStringLiteral("produits"), locale->id, l);
      continue;
    }
    l.poser(QStringLiteral("barcode"), barcode);
    l.poser(QStringLiteral("idm"), idm);
    l.poser(QStringLiteral("id_suc"), idsuc);
    // The server's key: a key of this device's own would reach the server as a second product.
    if (cols.contains(QStringLiteral("iu")) && cleLigne::reelle(ligne.value(QLatin1String("iu")).toVariant()))
      l.poser(QStringLiteral("iu"), serveur::texte(ligne.value(QLatin1String("iu"))));
    if (cols.contains(QStringLiteral("qte"))) {
      const QVariant qte = pull::valeurSql(ligne.value(QLatin1String("qte")));
      // A new product whose sheet has no quantity starts at 0 rather than null.
      l.poser(QStringLiteral("qte"), qte.isValid() ? qte : QVariant(0));
    }
    pull::inserer(tx, QStringLiteral("produits"), l);
    inseres << barcode;
  }
  return inseres;
}

// Inserts the rows whose iu is unknown here and returns their number; rows already present are not
// changed.
int JournalPullService::_completerTable(Executor& tx, const QString& table, const QJsonArray& lignes,
                                        const QString& idm, const QString& idsuc, pull::Rejets* rejets) {
  if (lignes.isEmpty()) return 0;
  // The server's rows missing here, and the baselines that counted them already.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  const QSet<QString> cols = pull::colonnesLocales(tx, table);
  if (cols.isEmpty()) return 0;
  const QSet<QString> numeriques = pull::colonnesNumeriques(tx, table);
  const bool ventes = table == QLatin1String("ventes");
  const QString cherche = sqlChercheParIu(table);
  struct Baseline {
    qint64 id = 0;
    QString jour;
  };
  // One search per barcode, and a product without a baseline is remembered too. The quantity is
  // not kept: the update works on the stored value, so several rows of one product add up.
  QHash<QString, std::optional<Baseline>> baselines;
  int inseres = 0;
  for (const QJsonValue& v : lignes) {
    const std::optional<LigneJournal> prise = ligneJournalPrise(v, ventes, numeriques, table, rejets);
    if (!prise) continue;
    const auto& [ligne, iu, barcode] = *prise;
    // Inserts are written at once here, not grouped, so a row that comes twice in a page is found
    // the second time.
    if (!tx.rawQuery(cherche, {idm, idsuc, iu}).isEmpty()) continue;
    pull::inserer(tx, table, ligneJournalPull(ligne, cols, idm, idsuc, barcode, !ventes));
    ++inseres;
    if (barcode.isEmpty()) continue;
    const double effet = effetStockCompletion(ligne, ventes);
    // Without a stock effect there is nothing to give back, and the search for the baseline is
    // spared.
    if (StockService::estNul(effet)) continue;
    if (!baselines.contains(barcode)) {
      const Rows b = tx.rawQuery(
          QStringLiteral(
              "SELECT id, date_operation FROM entre_sorties WHERE idm = ? AND id_suc = ? AND barcode = ? "
              "AND operation = ? AND CAST(COALESCE(status, '0') AS TEXT) = '0' ORDER BY id LIMIT 1"),
          {idm, idsuc, barcode, StockService::kReportInitial});
      baselines.insert(
          barcode, b.isEmpty()
                       ? std::nullopt
                       : std::optional(Baseline{
                             b.first().value(QStringLiteral("id")).toLongLong(),
                             jourCompletion(b.first().value(QStringLiteral("date_operation")).toString())}));
    }
    const std::optional<Baseline>& base = baselines[barcode];
    if (!base) continue;
    // Example: a baseline of 50 dated 2024-03-10 and a missing sale of 3 dated 2024-03-05. The
    // effect is -3, the baseline becomes 50 - (-3) = 53, and the sale brings the product back to
    // 50. A row of the same day, or without a date, leaves the baseline alone.
    const QString jour = jourCompletion(serveur::texte(ligne.value(QLatin1String("date_operation"))));
    // A row dated before the baseline is already counted in it: the baseline gives its share back.
    if (!jour.trimmed().isEmpty() && jour < base->jour)
      tx.rawUpdate(QStringLiteral("UPDATE entre_sorties SET qte = COALESCE(qte, 0) - ? WHERE id = ?"),
                   {effet, base->id});
  }
  return inseres;
}

// Returns the number of rows added once the walk has reached the end. nullopt means that it has
// not: no firm or branch, an unusable answer, or the page limit. A request without an answer is
// raised to the caller.
QCoro::Task<std::optional<int>> JournalPullService::completerJournalLocal() {
  PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || idsuc.isEmpty()) co_return std::nullopt;
  co_await DatabaseService::instance().database();
  const QString cle = _cleComplet(idm, idsuc);
  QString curseur = p.texte(cle);
  // No saved cursor means a walk from the start: sales, movements and products each begin at the
  // year 2000, row 0.
  if (curseur.isEmpty())
    curseur = QStringLiteral(
        R"({"v":["2000-01-01 00:00:00",0],"e":["2000-01-01 00:00:00",0],"p":["2000-01-01 00:00:00",0]})");
  int ajoutees = 0;
  int pages = 0;
  pull::Rejets rejets;
  bool tronque = true;
  // At most 400 pages per call, so a server that kept answering "tronque" could not hold the walk
  // forever.
  while (pages < kPagesCompletion) {
    const ReponseServeur r = co_await ApiHttp::post(
        kCheminImport, pull::champsPull(QStringLiteral("get_journal_depuis"), idm, idsuc, QString(), curseur),
        horloge::delaiMs(90000));
    leverSiSansReponse(r);
    if (!pull::commenceParObjet(r.corps)) co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    const QJsonObject o = doc.object();
    const QJsonValue curseurRecu = o.value(QLatin1String("curseur"));
    // Stricter than the delta pull, which accepts an answer without a cursor: this walk could not
    // go on without one.
    if (!doc.isObject() || !serveur::status(o) || !curseurRecu.isObject() || curseurRecu.toObject().isEmpty())
      co_return std::nullopt;
    const QJsonArray ventes = o.value(QLatin1String("ventes")).toArray();
    const QJsonArray entrees = o.value(QLatin1String("entrees")).toArray();
    const QJsonArray produits = o.value(QLatin1String("produits")).toArray();
    tronque = vraiJournal(o.value(QLatin1String("tronque")));
    curseur = QString::fromUtf8(pull::membreBrut(r.corps, QByteArrayLiteral("curseur")));
    // Refused before its rows are applied: the walk resumes from the kept cursor.
    if (!pull::curseurAcceptable(curseur, kPrefixeJournalPull)) co_return std::nullopt;
    if (!ventes.isEmpty() || !entrees.isEmpty() || !produits.isEmpty()) {
      QCoro::Task<PageAppliquee> tache =
          pull::travailleur().executer([ventes, entrees, produits, idm, idsuc](ConnexionSqlite& c) {
            return appliquerPageCompletion(c, ventes, entrees, produits, idm, idsuc);
          });
      const PageAppliquee page = co_await std::move(tache);
      AvisReception::signaler(tablesDeLaPage(ventes, entrees, produits));
      ajoutees += page.nouveaux;
      rejets.ajouter(page.rejets);
    }
    // Saved for each page once its rows are committed, empty pages included. If the worker throws,
    // this line is not reached and the page is asked for again next time.
    p.setString(cle, curseur);
    ++pages;
    if (!tronque) break;
  }
  rejets.journaliser(kPrefixeJournalPull);
  const QString suffixeRejets =
      rejets.taille() > 0 ? QStringLiteral(" · %1 ligne(s) rejetée(s)").arg(rejets.taille()) : QString();
  // The end was reached: the cursor is removed, so a later reconciliation checks the whole journal
  // again from the start.
  if (!tronque) {
    p.remove(cle);
    _status = QStringLiteral("réconciliation : %1 ligne(s) manquante(s) ajoutée(s) en %2 page(s)")
                  .arg(ajoutees)
                  .arg(pages) +
              suffixeRejets;
    logJournalPull(_status);
    co_return ajoutees;
  }
  // Stopped by the page limit with more to come. The cursor stays saved, and the next call goes on
  // from there.
  _status =
      QStringLiteral("réconciliation : %1 ligne(s) ajoutée(s), suite au prochain passage").arg(ajoutees) +
      suffixeRejets;
  logJournalPull(_status);
  co_return std::nullopt;
}

// Gives the live sheets by barcode, or nullopt without a firm and branch or with an unusable
// answer. A caller should not take nullopt for a branch without products.
QCoro::Task<std::optional<QHash<QString, QJsonObject>>> JournalPullService::fichesServeur() {
  const PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || idsuc.isEmpty()) co_return std::nullopt;
  const ReponseServeur r = co_await ApiHttp::post(
      kCheminImport, pull::champsPull(QStringLiteral("get_produits"), idm, idsuc), horloge::delaiMs(120000));
  leverSiSansReponse(r);
  if (!pull::commenceParObjet(r.corps)) co_return std::nullopt;
  // The whole branch's sheets: read off the UI thread.
  co_return co_await QtConcurrent::run(&lireFichesServeur, r.corps);
}

QCoro::Task<int> JournalPullService::alignerSurServeur(QStringList barcodes,
                                                       QHash<QString, QJsonObject> fiches) {
  const PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  // Nothing to align without a firm, a branch or a barcode, and the database is not opened for it.
  if (idm.isEmpty() || idsuc.isEmpty() || barcodes.isEmpty()) co_return 0;
  co_await DatabaseService::instance().database();
  QCoro::Task<int> tache = pull::travailleur().executer([barcodes, fiches, idm, idsuc](ConnexionSqlite& c) {
    QStringList alignes;
    c.commencer();
    try {
      for (const QString& brut : barcodes) {
        const QString bc = StockService::bcStr(brut);
        const auto fiche = fiches.constFind(bc);
        // A product without a live sheet on the server keeps its local quantity; it is not set to
        // 0.
        if (fiche == fiches.cend()) continue;
        const double qte = lecteurNombre::valeur(fiche->value(QLatin1String("qte")).toVariant()).value_or(0);
        // A barcode counts as aligned if a local row was updated, and once even if the list names
        // it twice.
        if (c.rawUpdate(
                QStringLiteral("UPDATE produits SET qte = ? WHERE barcode = ? AND idm = ? AND id_suc = ?"),
                {qte, bc, idm, idsuc}) > 0 &&
            !alignes.contains(bc))
          alignes << bc;
      }
      // In the same transaction as the quantities: a failure here also undoes them, so no product
      // keeps a new quantity beside an old baseline.
      for (const QStringList& t : pull::tranches(alignes, kTrancheBaselines))
        StockService::reconstruireBaselineApresImport(c, idsuc, idm, t);
      c.valider();
    } catch (...) {
      c.annuler();
      throw;
    }
    // The number of distinct products aligned, which can be less than the number of barcodes asked
    // for.
    return static_cast<int>(alignes.size());
  });
  co_return co_await std::move(tache);
}
