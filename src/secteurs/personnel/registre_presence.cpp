/*
 * Reads, records, deletes and exchanges attendance rows for the register. Loading, deletion and
 * manual pointing branch on `enLigne`: the server through apiPresence::poster, or the local
 * database, where a pointing goes through ReglePresence::enregistrer. The import and the export
 * ignore that flag, since they carry rows between the two. An import flows from importer to
 * fusionner to Fusion, which runs on a worker and writes in one transaction. Contexte::lire
 * gathers the firm, the branch and the mode, and the coroutines take that Contexte by value so it
 * outlives their suspensions.
 */
#include "secteurs/personnel/registre_presence.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/travailleur_base.h"
#include "secteurs/personnel/api_presence_travailleur.h"

namespace registrePresence {
namespace {

// One worker shared by the merges, made at the first call and kept until the program ends.
TravailleurBase& filTravailleur() {
  static TravailleurBase fil;
  return fil;
}
// Milliseconds, as the `Ms` delays passed in the same place: 90 seconds for an exchange, which may
// carry many rows.
constexpr int kDelaiEchange = 90000;
constexpr int kTranche = 300;

// The rows under `data`. Missing or null `data` is an empty list, while another non-array value
// throws, so an unreadable answer is not shown as an empty register. An element that is not an
// object becomes an empty row.
Rows liste(const QJsonObject& o) {
  const QJsonValue d = o.value(QStringLiteral("data"));
  if (!d.isUndefined() && !d.isNull() && !d.isArray())
    throw ErreurMeruva(QStringLiteral("Réponse du serveur illisible"));
  Rows r;
  for (const QJsonValue& v : d.toArray()) r << v.toObject().toVariantMap();
  return r;
}

// Built outside the coroutines: GCC 12 rejects brace lists of pairs inside a co_await.
ChampsFormulaire champs(const registrePresence::Contexte& c) {
  // `id_suc` is sent even when empty, which is how the Contexte says all branches.
  return {{QStringLiteral("idm"), c.idm}, {QStringLiteral("id_suc"), c.idSuc}};
}
ChampsFormulaire periode(const registrePresence::Contexte& c, const QDate& debut, const QDate& fin) {
  ChampsFormulaire f = registrePresence::champs(c);
  f << qMakePair(QStringLiteral("date_debut"), debut.toString(formatsDate::kJourStocke))
    << qMakePair(QStringLiteral("date_fin"), fin.toString(formatsDate::kJourStocke));
  return f;
}

// Adds the placeholder and its argument together, or neither when all branches are shown.
// Arguments are bound by position, so call it after `idm` is in `args` and before the later
// conditions: with a branch, chargerPresences ends up with idm, idSuc, debut, fin.
void filtreSuc(const registrePresence::Contexte& c, QString& sql, QVariantList& args) {
  if (c.idSuc.isEmpty()) return;
  sql += QStringLiteral(" AND id_suc=?");
  args << c.idSuc;
}
}  // namespace
}  // namespace registrePresence

// Outside the anonymous namespace: the worker's frame holds it.
namespace registre_presence_detail {
// Carries its own copy of the firm and the rows, so the work on the worker needs nothing from the
// caller's frame.
struct Fusion {
  QString idm;
  QJsonArray recus;
  registrePresence::CompteImport operator()(ConnexionSqlite& x);
};
}  // namespace registre_presence_detail

namespace registrePresence {
// An invalid variant means the argument is absent and the device's branch applies; a valid but
// empty one is kept and means all branches. `idSucAppareil` is read in both cases because
// succursalePointage falls back on it.
Contexte Contexte::lire(const QVariant& idSuc, const QVariant& nomSuccursale) {
  Contexte c;
  c.idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("default_idm"));
  c.idSucAppareil = preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("default_id_suc"));
  c.idSuc = idSuc.isValid() ? idSuc.toString() : c.idSucAppareil;
  if (nomSuccursale.isValid())
    c.nomSuccursale = nomSuccursale.toString();
  else
    c.nomSuccursale =
        c.idSuc.isEmpty() ? QStringLiteral("Toutes les succursales") : preference::nomSuccursale();
  c.entreprise = preference::texte(QStringLiteral("entreprise"));
  c.nom = preference::renseigne(QStringLiteral("nom"), QStringLiteral("Utilisateur"));
  c.role = preference::texte(QStringLiteral("role"));
  // Exactly "oui" turns the online path on; a missing preference reads as "non".
  c.enLigne =
      preference::renseigne(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  return c;
}

// The minutes are stored signed, negative when early, hence the absolute value for "avance": -12
// shows "Avance 12 min". Any other class, "non_defini" included, gives a grey dash, and unreadable
// minutes count as 0.
Libelle statutArrivee(const Row& l) {
  const QString s = enTexte::champ(l, "statut_arrivee");
  const int m = int(lecteurNombre::entier(l.value(QStringLiteral("minutes_ecart_arrivee"))).value_or(0));
  if (s == QLatin1String("retard")) return {QStringLiteral("Retard %1 min").arg(m), QColor(0xE5, 0x39, 0x35)};
  if (s == QLatin1String("avance"))
    return {QStringLiteral("Avance %1 min").arg(std::abs(m)), QColor(0x1E, 0x88, 0xE5)};
  if (s == QLatin1String("a_lheure")) return {QStringLiteral("À l'heure"), QColor(0x43, 0xA0, 0x47)};
  return {QStringLiteral("—"), QColor(0x75, 0x75, 0x75)};
}

// An early departure is stored negative and shown without its sign, while overtime is stored
// positive and gets a plus: -15 gives "Anticipé 15 min" and 20 gives "+20 min".
Libelle statutDepart(const Row& l) {
  const QString s = enTexte::champ(l, "statut_depart");
  const int m = int(lecteurNombre::entier(l.value(QStringLiteral("minutes_ecart_depart"))).value_or(0));
  if (s == QLatin1String("anticipe"))
    return {QStringLiteral("Anticipé %1 min").arg(std::abs(m)), QColor(0xF5, 0x7C, 0x00)};
  if (s == QLatin1String("supplementaire"))
    return {QStringLiteral("+%1 min").arg(m), QColor(0x00, 0x89, 0x7B)};
  if (s == QLatin1String("a_lheure")) return {QStringLiteral("À l'heure"), QColor(0x43, 0xA0, 0x47)};
  return {QStringLiteral("—"), QColor(0x75, 0x75, 0x75)};
}

QCoro::Task<Rows> chargerTravailleurs(Contexte c) {
  if (c.enLigne) {
    const ChampsFormulaire f = registrePresence::champs(c);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("get_travailleurs"), f, apiPresence::kDelaiHorairesMs);
    co_return registrePresence::liste(o);
  }
  // `iu`, `nom` and `telephone` are what a pointing copies into its row, and `id_suc` is what
  // succursalePointage reads, so these columns must stay in the selection.
  QString sql = QStringLiteral("SELECT iu, nom, telephone, fonction, id_suc FROM travailleurs WHERE idm=?");
  QVariantList args{c.idm};
  filtreSuc(c, sql, args);
  sql += QStringLiteral(" AND status='0' ORDER BY nom ASC");
  co_return DatabaseService::instance().rawQuery(sql, args);
}

QCoro::Task<Rows> chargerPresences(Contexte c, QDate debut, QDate fin) {
  if (c.enLigne) {
    const ChampsFormulaire f = registrePresence::periode(c, debut, fin);
    const QJsonObject o = co_await apiPresence::poster(QStringLiteral("get_presences_travailleur"), f,
                                                       apiPresence::kDelaiEnregistrementMs);
    co_return registrePresence::liste(o);
  }
  QString sql = QStringLiteral("SELECT * FROM presences_travailleur WHERE idm=?");
  QVariantList args{c.idm};
  filtreSuc(c, sql, args);
  // Both end days are included. The comparison is on text, which follows the calendar because days
  // are stored as "yyyy-MM-dd".
  sql += QStringLiteral(
      " AND status='0' AND date_presence BETWEEN ? AND ? ORDER BY date_presence DESC, "
      "heure_arrivee DESC");
  args << debut.toString(formatsDate::kJourStocke) << fin.toString(formatsDate::kJourStocke);
  co_return DatabaseService::instance().rawQuery(sql, args);
}

QCoro::Task<> supprimer(Contexte c, QString iu) {
  if (c.enLigne) {
    ChampsFormulaire f{{QStringLiteral("idm"), c.idm}};
    f << qMakePair(QStringLiteral("iu"), iu);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("delete_presence"), f, apiPresence::kDelaiScanMs);
    // The online path leaves the local table alone; a refusal is thrown, so returning normally
    // means the server accepted.
    if (!serveur::status(o)) {
      const QString m = serveur::message(o);
      throw ErreurMeruva(QStringLiteral("Exception: ") +
                         (m.isEmpty() ? QStringLiteral("Échec de la suppression") : m));
    }
    co_return;
  }
  const proprietaires::Portee personnel(proprietaires::Proprietaire::personnel);
  // The row stays in the table with `status` '1'. Queries on status '0' no longer see it, so the
  // worker's day can be pointed again, while exporter still sends it and so passes the deletion
  // on.
  DatabaseService::instance().update(
      ReglePresence::kTable,
      Row{{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("iu=? AND idm=?"), {iu, c.idm});
}

// A worker's branch made of blanks counts as none. With all branches shown, a worker of branch
// "B2" is pointed in "B2", and one without a branch in the device's.
QString succursalePointage(const Contexte& c, const Row& travailleur) {
  if (!c.idSuc.isEmpty()) return c.idSuc;
  const QString propre = enTexte::champ(travailleur, "id_suc").trimmed();
  return propre.isEmpty() ? c.idSucAppareil : propre;
}

// The scanned time is added when it differs from the counted one: pointed at 08:25 with a
// tolerance of 10, the text is "Arrivée enregistrée à 08:15 (scan 08:25, tolérance -10 min)."
QString messageManuel(const ResultatPointage& r) {
  const bool arrivee = r.type == QLatin1String("arrivee");
  if (r.refuse) return ReglePresence::messageRefus(r);
  if (!arrivee) return QStringLiteral("Départ enregistré à ") + r.heure + QLatin1Char('.');
  QString m = QStringLiteral("Arrivée enregistrée à ") + r.heure;
  if (r.heure != r.heurePointee)
    m += QStringLiteral(" (scan ") + r.heurePointee + QStringLiteral(", tolérance -") +
         QString::number(r.tolerance) + QStringLiteral(" min)");
  return m + QLatin1Char('.');
}

// Returns the text to show on both paths. Online, a refusal comes back as text too and is not
// thrown, so the caller can't tell it from a success by the return alone.
QCoro::Task<QString> pointer(Contexte c, Row travailleur, QString type, QDate date, QString heure) {
  const QString suc = succursalePointage(c, travailleur);
  const QString jour = date.toString(formatsDate::kJourStocke);
  if (c.enLigne) {
    ChampsFormulaire f{{QStringLiteral("idm"), c.idm}};
    f << qMakePair(QStringLiteral("id_suc"), suc)
      << qMakePair(QStringLiteral("iu_travailleur"), enTexte::champ(travailleur, "iu"))
      << qMakePair(QStringLiteral("nom_travailleur"), enTexte::champ(travailleur, "nom"))
      << qMakePair(QStringLiteral("telephone"), enTexte::champ(travailleur, "telephone"))
      << qMakePair(QStringLiteral("type"), type) << qMakePair(QStringLiteral("date_presence"), jour)
      << qMakePair(QStringLiteral("heure"), heure);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("add_presence_manuelle"), f, apiPresence::kDelaiScanMs);
    const QString m = serveur::message(o);
    // The server's own wording comes first, whether it accepted or refused; the texts below serve
    // when it sent none.
    if (!m.isEmpty()) co_return m;
    if (!serveur::status(o)) co_return QStringLiteral("Échec du pointage");
    // The server may have counted another time than the one sent, so its `heure` is preferred and
    // the typed one is the fallback.
    QString h = serveur::texte(o.value(QStringLiteral("heure")));
    if (h.isEmpty()) h = heure;
    co_return (type == QLatin1String("arrivee") ? QStringLiteral("Arrivée") : QStringLiteral("Départ")) +
        QStringLiteral(" enregistré à ") + h + QLatin1Char('.');
  }
  const Pointage p{travailleur, type, jour, heure, QStringLiteral("manuel"), c.idm, suc};
  co_return messageManuel(co_await ReglePresence::enregistrer(p));
}

}  // namespace registrePresence

registrePresence::CompteImport registre_presence_detail::Fusion::operator()(ConnexionSqlite& x) {
  // The firm's rows the server gave, merged by this sector's import: received, as a reception's are.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  registrePresence::CompteImport n;
  QSet<QString> connus;
  // Read once, so the loop looks keys up in memory instead of querying per row. There is no filter
  // on `status`: a row deleted here is known too and is not inserted a second time.
  for (const Row& l : x.rawQuery(QStringLiteral("SELECT iu FROM presences_travailleur WHERE idm=?"), {idm}))
    connus.insert(l.value(QStringLiteral("iu")).toString());
  x.commencer();
  try {
    for (const QJsonValue& v : recus) {
      Row r = v.toObject().toVariantMap();
      // The server's `id` does not number this table's rows. Kept, it could match another local
      // row, which Conflit::Replace would then overwrite.
      r.remove(QStringLiteral("id"));
      const QString iu = r.value(QStringLiteral("iu")).toString();
      // A row without identity cannot be matched again: it would come back as new at every import.
      if (iu.isEmpty()) continue;
      if (connus.contains(iu)) {
        // A known row keeps its local hours and classes and takes just the deletion state; a
        // missing or null status counts as live, "0". It is counted in `majs` even when the status
        // was already the same.
        const QVariant s = r.value(QStringLiteral("status"));
        x.rawUpdate(QStringLiteral("UPDATE presences_travailleur SET status=? WHERE iu=? AND idm=?"),
                    {s.isNull() || !s.isValid() ? QStringLiteral("0") : s.toString(), iu, idm});
        ++n.majs;
        continue;
      }
      x.insert(ReglePresence::kTable, DatabaseService::filtrerColonnes(x, ReglePresence::kTable, r),
               Conflit::Replace);
      // A key that comes twice in one import is then handled as known: the first row adds 1 to
      // `ajouts`, the second 1 to `majs`.
      connus.insert(iu);
      ++n.ajouts;
    }
    x.valider();
  } catch (...) {
    // One failing row undoes the whole merge, so a partly imported period is not left behind; the
    // exception still reaches the caller.
    x.annuler();
    throw;
  }
  return n;
}

namespace registrePresence {
// Both parameters are taken by value and moved into the functor.
QCoro::Task<CompteImport> fusionner(QString idm, QJsonArray recus) {
  co_await DatabaseService::instance().database();
  // Named first: a temporary aggregate in the awaited call is destroyed twice by the compiler.
  const registre_presence_detail::Fusion fusion{std::move(idm), std::move(recus)};
  co_return co_await filTravailleur().executer(fusion);
}

QCoro::Task<CompteImport> importer(Contexte c, QDate debut, QDate fin) {
  ChampsFormulaire f{{QStringLiteral("table"), ReglePresence::kTable}};
  // The form holds `table`, then the firm, the branch and the two days. An answer without `data`
  // merges nothing and gives two zero counts.
  f << registrePresence::periode(c, debut, fin);
  const QJsonObject o = co_await apiPresence::poster(QStringLiteral("sync_import"), f, kDelaiEchange);
  const QJsonValue d = o.value(QStringLiteral("data"));
  if (!d.isUndefined() && !d.isNull() && !d.isArray())
    throw ErreurMeruva(QStringLiteral("Réponse du serveur illisible"));
  co_return co_await fusionner(c.idm, d.toArray());
}

QCoro::Task<int> exporter(Contexte c, QDate debut, QDate fin) {
  // Unlike chargerPresences there is no filter on `status`, so deleted rows leave with their '1'
  // and the deletion travels as well.
  QString sql = QStringLiteral("SELECT * FROM presences_travailleur WHERE idm=?");
  QVariantList args{c.idm};
  filtreSuc(c, sql, args);
  sql += QStringLiteral(" AND date_presence BETWEEN ? AND ?");
  args << debut.toString(formatsDate::kJourStocke) << fin.toString(formatsDate::kJourStocke);
  const Rows lignes = DatabaseService::instance().rawQuery(sql, args);
  int total = 0;
  // 650 rows make three requests of 300, 300 and 50; an empty period sends none and returns 0. The
  // slices go one after another, each awaited before the next.
  for (qsizetype i = 0; i < lignes.size(); i += kTranche) {
    QJsonArray tranche;
    for (qsizetype j = i; j < std::min(lignes.size(), i + kTranche); ++j)
      tranche.append(QJsonObject::fromVariantMap(lignes.at(j)));
    ChampsFormulaire f{{QStringLiteral("table"), ReglePresence::kTable}};
    f << qMakePair(QStringLiteral("idm"), c.idm)
      << qMakePair(QStringLiteral("rows"),
                   QString::fromUtf8(QJsonDocument(tranche).toJson(QJsonDocument::Compact)));
    const QJsonObject o = co_await apiPresence::poster(QStringLiteral("sync_export"), f, kDelaiEchange);
    // A slice the server refused is no export of nothing: the screen says so.
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("error"))
      throw ErreurMeruva(o.value(QStringLiteral("message")).toString().isEmpty()
                             ? QStringLiteral("Export refusé par le serveur")
                             : o.value(QStringLiteral("message")).toString());
    total += int(lecteurNombre::entier(o.value(QStringLiteral("total"))).value_or(0));
  }
  co_return total;
}
}  // namespace registrePresence
