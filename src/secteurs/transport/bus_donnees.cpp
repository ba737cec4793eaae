/*
 * Lists, edits and synchronises the buses of a firm's branch, on the local table or through the
 * transport endpoint. The enLigne flag picks the side for charger, ajouter, modifier and
 * supprimer, which let their exceptions out to the caller. exporter and importerDuServeur work
 * from the local table in both directions and report their outcome as an Issue carrying the text
 * to show. Deleting only sets status to '1': charger leaves such a row out, while the export still
 * sends it. Received rows go through importer, which matches each to a local row before merging
 * it.
 */
#include "secteurs/transport/bus_donnees.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "secteurs/transport/transport_api.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace busDonnees {
namespace {
const QString kTable = QStringLiteral("bus");

// The columns the form may change, shared by the addition and the edit. The key, firm, branch and
// status are absent, so an edit can neither move a bus nor bring a deleted one back.
Row changements(const busDonnees::SaisieBus& s) {
  return {{QStringLiteral("immatriculation"), s.immatriculation.trimmed()},
          {QStringLiteral("marque"), s.marque.trimmed()},
          {QStringLiteral("modele"), s.modele.trimmed()},
          {QStringLiteral("nb_places"), s.places}};
}

// An edit or a deletion aims at the bus's merge key in the firm, else at its local id.
void changerLocal(const busDonnees::Portee& p, const Row& bus, const Row& valeurs) {
  // The test on iu matters: an empty key in the condition would reach each bus of the firm stored
  // with an empty one. Both callers await the database before coming here.
  auto& db = DatabaseService::instance();
  const QString iu = enTexte::valeur(bus.value(QStringLiteral("iu")));
  if (!iu.isEmpty())
    db.update(kTable, valeurs, QStringLiteral("idm = ? AND iu = ?"), {p.idm, iu});
  else
    db.update(kTable, valeurs, QStringLiteral("id = ?"), {bus.value(QStringLiteral("id"))});
}

// A received value that the server may give as a number or a text.
QVariant valeurRecue(const Row& r, const char* cle, const QVariant& defaut) {
  const QVariant v = r.value(QString::fromLatin1(cle));
  return v.isNull() ? defaut : v;
}
}  // namespace
}  // namespace busDonnees

namespace busDonnees {

// Empty input means 0 places, while nullopt means refused: "52" gives 52, "-1" and "10001" give
// nothing. The upper bound also makes the narrowing to int lossless.
std::optional<int> places(const QString& texte) {
  if (texte.trimmed().isEmpty()) return 0;
  const auto n = lecteurNombre::lireEntier(texte);
  if (!n || *n < 0 || *n > 10000) return std::nullopt;
  return int(*n);
}

// Both sides give live buses of the branch by plate. Locally NOCASE sorts "ab" and "AB" together.
QCoro::Task<Rows> charger(bool enLigne, Portee p) {
  if (enLigne) {
    const Row where{{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("id_suc"), p.idSuc}};
    const QString ordre = QStringLiteral("immatriculation"), sens = QStringLiteral("asc");
    Rows r = co_await TransportApi::lister(p.idm, ordre, sens, kTable, where);
    co_return r;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(QStringLiteral("SELECT * FROM bus WHERE idm = ? AND id_suc = ? AND status = '0' "
                                        "ORDER BY immatriculation COLLATE NOCASE ASC"),
                         {p.idm, p.idSuc});
}

// Keeps the order received. The search text is not trimmed, so a trailing blank must be found too;
// the break adds a bus once even when several fields match.
Rows filtrer(const Rows& bus, const QString& recherche) {
  const QString q = recherche.toLower();
  if (q.isEmpty()) return bus;
  Rows r;
  for (const Row& b : bus)
    for (const char* c : {"immatriculation", "marque", "modele"})
      if (enTexte::valeur(b.value(QString::fromLatin1(c))).toLower().contains(q)) {
        r << b;
        break;
      }
  return r;
}

// Ignores case and outer blanks: " ab 12 " meets "AB 12", but "AB12" does not. It knows only the
// rows given, so with those of charger a deleted bus does not hold its plate.
bool existe(const Rows& bus, const QString& immatriculation) {
  const QString cherchee = immatriculation.trimmed().toLower();
  for (const Row& b : bus)
    if (enTexte::valeur(b.value(QStringLiteral("immatriculation"))).trimmed().toLower() == cherchee)
      return true;
  return false;
}

// The new iu is drawn here, before the choice of side, so a bus has its merge key from the start
// whether it is stored locally or sent.
QCoro::Task<> ajouter(bool enLigne, Portee p, SaisieBus s, QString prefixeIu) {
  Row ligne = changements(s);
  ligne.insert(QStringLiteral("idm"), p.idm);
  ligne.insert(QStringLiteral("id_suc"), p.idSuc);
  ligne.insert(QStringLiteral("iu"), newIu(prefixeIu));
  ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
  if (enLigne) {
    co_await TransportApi::upsert(p.idm, ligne, kTable);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().insert(kTable, ligne);
}

QCoro::Task<> modifier(bool enLigne, Portee p, Row bus, SaisieBus s) {
  if (enLigne) {
    const QString iu = enTexte::valeur(bus.value(QStringLiteral("iu")));
    const Row champs = changements(s);
    // Left empty on purpose of the call: online the bus is designated by its iu.
    const QString id;
    co_await TransportApi::updateChamps(champs, p.idm, kTable, id, iu);
    co_return;
  }
  co_await DatabaseService::instance().database();
  changerLocal(p, bus, changements(s));
}

// An update, not a DELETE: the row stays with its key, so that the deletion can travel with the
// next export.
QCoro::Task<> supprimer(bool enLigne, Portee p, Row bus) {
  const Row valeurs{{QStringLiteral("status"), QStringLiteral("1")}};
  if (enLigne) {
    const QString iu = enTexte::valeur(bus.value(QStringLiteral("iu")));
    const QString id;
    co_await TransportApi::updateChamps(valeurs, p.idm, kTable, id, iu);
    co_return;
  }
  co_await DatabaseService::instance().database();
  changerLocal(p, bus, valeurs);
}

// No condition on status, so deleted buses are included.
Rows lignesExport(Executor& ex, const Portee& p) {
  return ex.rawQuery(QStringLiteral("SELECT * FROM bus WHERE idm = ? AND id_suc = ? ORDER BY id"),
                     {p.idm, p.idSuc});
}

// Merges received buses into the table and returns how many had an issue other than Gardee. Each
// one is matched first by iu, then by the plate of a live row, then by the plate of any row;
// without a match it is written under its plate, firm and branch.
int importer(Executor& ex, const Rows& recus, std::optional<quint64> depuis) {
  // Two mergers on one table: parId aims at the local row found, neuf identifies a bus by plate,
  // firm and branch when none was.
  FusionRecue parId(ex, QStringLiteral("bus"), {QStringLiteral("id")}, depuis);
  FusionRecue neuf(ex, QStringLiteral("bus"),
                   {QStringLiteral("immatriculation"), QStringLiteral("idm"), QStringLiteral("id_suc")},
                   depuis);
  int n = 0;
  for (const Row& r : recus) {
    const QString plaque = enTexte::valeur(r.value(QStringLiteral("immatriculation")));
    const QString idm = enTexte::valeur(r.value(QStringLiteral("idm")));
    const QString idSuc = enTexte::valeur(r.value(QStringLiteral("id_suc")));
    const QString iu = enTexte::valeur(r.value(QStringLiteral("iu")));
    // The plate is not among the values: a new row gets it from the key of neuf.
    const Row valeurs{{QStringLiteral("marque"), valeurRecue(r, "marque", QString())},
                      {QStringLiteral("modele"), valeurRecue(r, "modele", QString())},
                      {QStringLiteral("nb_places"), valeurRecue(r, "nb_places", 0)},
                      {QStringLiteral("status"), valeurRecue(r, "status", QStringLiteral("0")).toString()},
                      {QStringLiteral("iu"), iu}};
    // The test iu != '' keeps a bus received without a key from matching local rows that have
    // none. The descending id makes the newest row win within each pass below.
    const Rows candidats = ex.rawQuery(
        QStringLiteral("SELECT id, iu, immatriculation, status, etat FROM bus WHERE idm = ? AND id_suc = ? "
                       "AND ((iu = ? AND iu != '') OR immatriculation = ?) ORDER BY id DESC"),
        {idm, idSuc, iu, plaque});
    // One row per received bus: a deleted and a live row of one plate must not both take its key.
    std::optional<Row> cible;
    // Say row 9 is deleted with key K1 and row 7 is live without a key, both with the received
    // plate. Received with K1, the bus takes row 9; received without a key, it takes row 7 in the
    // next pass. Were both deleted, the last pass would take 9.
    for (const Row& c : candidats)
      if (!iu.isEmpty() && enTexte::valeur(c.value(QStringLiteral("iu"))) == iu) cible = cible ? cible : c;
    for (const Row& c : candidats)
      if (!cible && enTexte::valeur(c.value(QStringLiteral("immatriculation"))) == plaque &&
          enTexte::valeur(c.value(QStringLiteral("status"))) == QLatin1String("0"))
        cible = c;
    for (const Row& c : candidats)
      if (!cible && enTexte::valeur(c.value(QStringLiteral("immatriculation"))) == plaque) cible = c;
    // Found, it keeps its plate as this device has it.
    const FusionRecue::Issue issue = cible ? parId.ecrire({cible->value(QStringLiteral("id"))}, valeurs)
                                           : neuf.ecrire({plaque, idm, idSuc}, valeurs);
    if (issue != FusionRecue::Issue::Gardee) ++n;
  }
  return n;
}

QCoro::Task<Issue> exporter(Portee p) {
  try {
    co_await DatabaseService::instance().database();
    const Rows lignes = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM bus WHERE idm = ? AND id_suc = ? ORDER BY id"), {p.idm, p.idSuc});
    if (lignes.isEmpty()) co_return Issue{QStringLiteral("Aucune donnée à synchroniser !"), true};
    QJsonArray a;
    for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
    // The whole list travels as JSON text inside one form field, beside the firm and the branch.
    const ChampsFormulaire f{
        {QStringLiteral("bus"), QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact))},
        {QStringLiteral("idm"), p.idm},
        {QStringLiteral("idsuc"), p.idSuc}};
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(kCheminExport), f, horloge::delaiMs(kDelaiExportMs));
    // Status 0 means no HTTP answer came; tested first, it gives the failure's own text rather
    // than "code 0".
    if (r.statutHttp == 0) co_return Issue{r.texteEchec(), true};
    if (r.statutHttp != 200)
      co_return Issue{QStringLiteral("Erreur serveur (code %1)").arg(r.statutHttp), true};
    QJsonParseError e;
    // On unreadable text object() is merely empty, so the parse error can be tested afterwards.
    // Valid JSON that is no object passes that test and ends in "Erreur inconnue".
    const QJsonObject o = QJsonDocument::fromJson(r.corps, &e).object();
    if (e.error != QJsonParseError::NoError)
      co_return Issue{texteEchecServeur(EchecServeur::ReponseIllisible), true};
    // HTTP 200 is not enough: the body must itself say "success".
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("success"))
      co_return Issue{QStringLiteral("Bus synchronisés en ligne avec succès !")};
    const QString m = enTexte::valeur(o.value(QStringLiteral("message")).toVariant());
    co_return Issue{m.isEmpty() ? QStringLiteral("Erreur inconnue") : m, true};
  } catch (const std::exception& e) {
    co_return Issue{texteErreur(e), true};
  }
}

QCoro::Task<Issue> importerDuServeur(Portee p) {
  // Refused before any request; the only Issue here built with a third value.
  if (p.idm.isEmpty()) co_return Issue{QStringLiteral("Erreur : ID utilisateur manquant !"), true, true};
  const QString prefixe = QStringLiteral("Erreur lors de la synchronisation : ");
  const ChampsFormulaire f{{QStringLiteral("idm"), p.idm}, {QStringLiteral("idsuc"), p.idSuc}};
  // Taken before the request leaves. Read after the reply, it would also cover acknowledgements
  // that came in during the wait.
  const quint64 depuis = pull::sequenceAcquittements();
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kCheminImport), f, horloge::delaiMs(kDelaiImportMs));
  // Tested ahead of the HTTP status so that a time-out keeps its own message.
  if (r.echec == EchecServeur::DelaiDepasse)
    co_return Issue{prefixe + QStringLiteral("Délai d'attente de la requête dépassé"), true};
  if (r.statutHttp == 0) co_return Issue{prefixe + r.texteEchec(), true};
  if (r.statutHttp != 200) co_return Issue{QStringLiteral("Erreur serveur : %1.").arg(r.statutHttp), true};
  QJsonParseError e;
  const QJsonObject o = QJsonDocument::fromJson(r.corps, &e).object();
  if (e.error != QJsonParseError::NoError)
    co_return Issue{prefixe + texteEchecServeur(EchecServeur::ReponseIllisible), true};
  const QJsonValue bus = o.value(QStringLiteral("bus"));
  // A missing or null "bus" counts as no data even under "success"; an empty array passes and goes
  // on to the merge.
  if (o.value(QStringLiteral("status")).toString() != QLatin1String("success") || bus.isUndefined() ||
      bus.isNull()) {
    const QString m = enTexte::valeur(o.value(QStringLiteral("message")).toVariant());
    co_return Issue{m.isEmpty() ? QStringLiteral("Aucune donnée reçue") : m, true};
  }
  try {
    const Rows recus = TransportApi::liste(bus);
    co_await DatabaseService::instance().database();
    // The rows are merged in one transaction, importer searching and writing through tx. Its count
    // is not used, so the closing message is the same when nothing changed.
    DatabaseService::instance().transaction([&](Executor& tx) { importer(tx, recus, depuis); });
  } catch (const std::exception& ex) {
    co_return Issue{prefixe + texteErreur(ex), true};
  }
  co_return Issue{QStringLiteral("Bus importés avec succès!")};
}
}  // namespace busDonnees
