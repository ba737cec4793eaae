// The treasury page's explicit exchange of the ledger with the server.
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "tresorerie/elements_tresorerie.h"
#include "tresorerie/tresorerie_comptes_page.h"
#include "ui/dialogue_date.h"

namespace et = elementsTreso;

namespace {
// Exports and imports the treasury ledger over a period chosen by the user. Both directions follow
// the same path: ask for the period, show a waiting dialog, post a form to the server, decode the
// answer, close the dialog, then report. Export reads the local tables and sends movements in
// batches, while import writes the received rows through _poser and reloads the page. Errors are
// kept as text inside the try block and shown only after the waiting dialog has closed. Since each
// wait can outlive the page, the page is watched through a QPointer and tested before its members
// are used again.
constexpr int kLotExportTreso = 400;
constexpr int kDelaiExportTreso = 90000;
constexpr int kDelaiImportTreso = 120000;

// Serialises at most `nombre` rows from `debut`, stopping at the end of the list. With 1000 rows,
// debut 800 and nombre 400, the bound is min(1000, 1200) = 1000, so 200 rows go out. A start past
// the end gives an empty JSON array.
QString jsonLignesTreso(const Rows& lignes, qsizetype debut, qsizetype nombre) {
  QJsonArray a;
  for (qsizetype i = debut; i < std::min(lignes.size(), debut + nombre); ++i)
    a.append(QJsonObject::fromVariantMap(lignes.at(i)));
  return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The two lists travel as JSON text inside ordinary form fields, so they must already be
// serialised here.
ChampsFormulaire champsExportTreso(const QString& idm, const QString& comptes, const QString& mouvements) {
  return {{QStringLiteral("action"), QStringLiteral("sync_export")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("comptes"), comptes},
          {QStringLiteral("mouvements"), mouvements}};
}

ChampsFormulaire champsImportTreso(const QString& idm, const QString& debut, const QString& fin) {
  return {{QStringLiteral("action"), QStringLiteral("sync_import")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("date_debut"), debut},
          {QStringLiteral("date_fin"), fin}};
}

// Accounts are not filtered by period: the whole set of the firm goes out, even when no movement
// falls between the dates.
Rows comptesAExporterTreso(const QString& idm) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM comptes_tresorerie WHERE idm = ?"), {idm});
}

// BETWEEN includes both ends, so movements of the first and of the last day are taken. The bounds
// are bound as text in the storage format.
Rows mouvementsAExporterTreso(const QString& idm, QDate debut, QDate fin) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM mouvements_tresorerie WHERE idm = ? AND date_operation BETWEEN ? AND ?"),
      {idm, debut.toString(formatsDate::kJourStocke), fin.toString(formatsDate::kJourStocke)});
}

// Separates three cases: an absent or null key gives nullopt, which _poser counts as zero rows; a
// list is returned, even empty; anything else throws, and _importer turns that into its error
// message.
std::optional<QJsonArray> listeRecueTreso(const QJsonObject& reponse, const QString& cle) {
  if (!reponse.contains(cle) || reponse.value(cle).isNull()) return std::nullopt;
  if (!reponse.value(cle).isArray())
    throw ErreurMeruva(QStringLiteral("« ") + cle + QStringLiteral(" » n'est pas une liste"));
  return reponse.value(cle).toArray();
}
}  // namespace

// The title is taken by value so that it lives in the coroutine's own frame during the wait. An
// empty result makes both callers stop without a message.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> TresorerieComptesPage::periode(QString titre) {
  co_return co_await dialogueDate::choisirPeriode(this, titre, QDate(2020, 1, 1),
                                                  horloge::maintenant().date());
}

QCoro::Task<> TresorerieComptesPage::_exporter() {
  QPointer<TresorerieComptesPage> self(this);
  const auto choix = co_await periode(QStringLiteral("Exporter la trésorerie"));
  if (!self || !choix) co_return;
  QPointer<QDialog> attente = _attendre(QStringLiteral("Export en cours…"));
  int ajouts = 0, majs = 0;
  QString erreur;
  bool rien = false;
  // Copied because the loop below does not stop when the page is destroyed: the batches carry on
  // without touching a member, and `self` is tested only before the final message.
  const QString idm = _idm;
  try {
    auto& base = DatabaseService::instance();
    co_await base.database();
    const Rows comptes = comptesAExporterTreso(idm);
    const Rows mouvements = mouvementsAExporterTreso(idm, choix->first, choix->second);
    rien = comptes.isEmpty() && mouvements.isEmpty();
    // The `debut == 0` case forces a first request when there are accounts but no movements. With
    // 1000 movements the passes start at 0, 400 and 800 and carry 400, 400 and 200 rows. Accounts
    // go with the first pass only; the later ones send an empty list.
    for (qsizetype debut = 0; !rien && (debut == 0 || debut < mouvements.size()); debut += kLotExportTreso) {
      // Built before the wait: a temporary of the awaited call would not survive it.
      const QString jsonComptes =
          debut == 0 ? jsonLignesTreso(comptes, 0, comptes.size()) : QStringLiteral("[]");
      const ChampsFormulaire champs =
          champsExportTreso(idm, jsonComptes, jsonLignesTreso(mouvements, debut, kLotExportTreso));
      const QString chemin = QString::fromLatin1(TresorerieService::kChemin);
      const int delai = horloge::delaiMs(kDelaiExportTreso);
      const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, champs, delai);
      const QJsonObject o = TresorerieService::decoder(r);
      // Each answer covers its own batch, so the counters add up over the passes; a missing or
      // unreadable counter adds 0.
      ajouts += int(lecteurNombre::entier(o.value(QStringLiteral("inserted"))).value_or(0));
      majs += int(lecteurNombre::entier(o.value(QStringLiteral("updated"))).value_or(0));
    }
  } catch (const std::exception& e) {
    erreur = QStringLiteral("Erreur export : ") + et::avecException(e);
  }
  if (attente) attente->accept();
  if (!self) co_return;
  if (!erreur.isEmpty())
    messageErreur(erreur);
  else if (rien)
    messageAttention(QStringLiteral("Aucune donnée à exporter sur cette période"));
  else
    messageSucces(QStringLiteral("Export terminé : %1 ajout(s), %2 mise(s) à jour").arg(ajouts).arg(majs));
}

QCoro::Task<> TresorerieComptesPage::_importer() {
  QPointer<TresorerieComptesPage> self(this);
  const auto choix = co_await periode(QStringLiteral("Importer la trésorerie"));
  if (!self || !choix) co_return;
  QPointer<QDialog> attente = _attendre(QStringLiteral("Import en cours…"));
  int comptes = 0, mouvements = 0;
  QString erreur;
  try {
    const ChampsFormulaire champs = champsImportTreso(_idm, choix->first.toString(formatsDate::kJourStocke),
                                                      choix->second.toString(formatsDate::kJourStocke));
    const QString chemin = QString::fromLatin1(TresorerieService::kChemin);
    const int delai = horloge::delaiMs(kDelaiImportTreso);
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, champs, delai);
    const QJsonObject o = TresorerieService::decoder(r);
    // Unlike the export, the import needs the living page after each wait, because _poser is a
    // member and reads _idm.
    if (!self) co_return;
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    // Accounts and movements are written in two separate transactions, accounts first.
    comptes = _poser(QStringLiteral("comptes_tresorerie"), listeRecueTreso(o, QStringLiteral("comptes")));
    mouvements =
        _poser(QStringLiteral("mouvements_tresorerie"), listeRecueTreso(o, QStringLiteral("mouvements")));
  } catch (const std::exception& e) {
    erreur = QStringLiteral("Erreur import : ") + et::avecException(e);
  }
  if (attente) attente->accept();
  if (!self) co_return;
  if (!erreur.isEmpty()) {
    messageErreur(erreur);
    co_return;
  }
  messageSucces(
      QStringLiteral("Import terminé : %1 compte(s), %2 mouvement(s)").arg(comptes).arg(mouvements));
  co_await _load();
}

int TresorerieComptesPage::_poser(const QString& table, const std::optional<QJsonArray>& lignes) {
  if (!lignes || lignes->isEmpty()) return 0;
  // A table name cannot be a bound parameter in SQL, so it is checked before being joined to the
  // statements below.
  const QString t = verifierIdentifiant(table);
  auto& base = DatabaseService::instance();
  QSet<QString> colonnes;
  for (const Row& c : base.rawQuery(QStringLiteral("PRAGMA table_info(") + t + QLatin1Char(')')))
    colonnes.insert(c.value(QStringLiteral("name")).toString());
  if (colonnes.isEmpty()) return 0;
  const QString idm = _idm;
  // Written straight on the transaction: the rows came from the server and are not to be sent back.
  return base.transaction([&](Executor& e) {
    // A named object, so that it lasts until the lambda returns and covers every write of the
    // loop.
    const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
    int n = 0;
    for (const QJsonValue& v : *lignes) {
      Row recu = v.toObject().toVariantMap();
      // The received `id` is dropped: rows are matched by `iu` and firm, and an update must keep
      // the local `id`. A row without `iu` cannot be matched and is skipped, uncounted.
      recu.remove(QStringLiteral("id"));
      const QString iu = recu.value(QStringLiteral("iu")).toString();
      if (iu.isEmpty()) continue;
      recu.insert(QStringLiteral("idm"), idm);
      recu.insert(QStringLiteral("etat"), QStringLiteral("ok"));
      // Keeps only keys that are columns of the local table, since an unknown one would break the
      // statement, and only values that are not null. On an update, a null from the server
      // therefore leaves the local value as it was.
      Row garde;
      for (auto it = recu.cbegin(); it != recu.cend(); ++it)
        if (colonnes.contains(it.key()) && it.value().isValid() && !it.value().isNull())
          garde.insert(it.key(), it.value());
      // Read through the transaction's executor, so it sees rows written earlier in the loop: if
      // the same `iu` comes twice, the second updates the first, and both are counted.
      const Rows existant = e.rawQuery(
          QStringLiteral("SELECT id FROM ") + t + QStringLiteral(" WHERE iu = ? AND idm = ? LIMIT 1"),
          {iu, idm});
      if (existant.isEmpty())
        e.insert(t, garde, Conflit::Replace);
      else
        e.update(t, garde, QStringLiteral("id = ?"), {existant.first().value(QStringLiteral("id"))});
      ++n;
    }
    return n;
  });
}
