/*
 * Carries subscribers, services, payments and zones to the server as form posts, and keeps the
 * local zones table in step with it. Posts differ by how they treat failure: strict throws on a
 * refusal, lecture turns it into an empty list, and nonLu only demands that a reply came. Services
 * and payments go through uneFois, so that a retry is not recorded twice. Rows already stored
 * locally leave in the background through envoyerLigne, which logs errors instead of throwing
 * them. syncZones sends the firm's zones, then merges the answer through fusionnerZones in one
 * transaction.
 */
#include "secteurs/abonnements/abonnes_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include "auth/mot_de_passe_local.h"
#include "core/api_http.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/operation_unique.h"
#include "core/taches.h"
#include "core/une_fois.h"

namespace abonnesService {
namespace {
const QString kZones = QStringLiteral("zones_abonnes");

QString colonne(const Row& r, const char* cle) { return r.value(QString::fromLatin1(cle)).toString(); }

// The ten subscriber fields of add_abonne and update_abonne, in the order sent.
ChampsFormulaire champsAbonne(const Row& a) {
  // The count and the unit cost pass through texteNombre, so they leave as decimal text such as
  // 12.0. The other fields go as the row holds them.
  return {{QStringLiteral("nom"), colonne(a, "nom")},
          {QStringLiteral("categorie"), colonne(a, "categorie")},
          {QStringLiteral("telephone"), colonne(a, "telephone")},
          {QStringLiteral("adresse"), colonne(a, "adresse")},
          {QStringLiteral("email"), colonne(a, "email")},
          {QStringLiteral("nombre_prestation"),
           AbonnesService::texteNombre(lecteurNombre::champ(a, "nombre_prestation"))},
          {QStringLiteral("cout_unit_prestation"),
           AbonnesService::texteNombre(lecteurNombre::champ(a, "cout_unit_prestation"))},
          {QStringLiteral("devise"), colonne(a, "devise")},
          {QStringLiteral("password"), colonne(a, "password")},
          {QStringLiteral("zone"), colonne(a, "zone")}};
}

// The opening fields of the subscriber and service calls; callers append their own after them.
ChampsFormulaire champsBase(const QString& action, const abonnes::Contexte& c) {
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc}};
}

// Zones are asked for by firm, so id_suc is not among the shared fields; addZone appends it
// itself.
ChampsFormulaire champsZone(const char* action, const QString& idm) {
  return {{QStringLiteral("action"), QString::fromLatin1(action)}, {QStringLiteral("idm"), idm}};
}

// Built outside the coroutine: GCC 12 mishandles brace lists in a coroutine body.
EnvoiManuel envoiLigne(const QString& table, const QString& chemin, const QString& idSuc, const QString& idm,
                       const QString& iu) {
  EnvoiManuel e;
  // The table name is spliced into the SQL because an identifier cannot be bound as a parameter.
  // It must stay a constant of the code, as the two names given to envoyerLigne are; the values
  // are bound.
  e.table = table;
  // One row at most, read when it leaves: the push carries the row's latest state.
  e.selection = QStringLiteral("id = (SELECT id FROM ") + table +
                QStringLiteral(" WHERE iu = ? AND idm = ? AND id_suc = ? ORDER BY id LIMIT 1)");
  // Same order as the placeholders in the selection: iu, idm, id_suc. Swapping two of them would
  // raise no error and simply find no row.
  e.arguments = {iu, idm, idSuc};
  e.chemin = chemin;
  e.champ = table;
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  e.tranche = 0;
  e.delaiMs = 10000;
  return e;
}

// The firm's zones as they are when sent, every column: only those still so take the answer's
// acknowledgement.
Rows zonesAEnvoyer(const QString& idm) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM zones_abonnes WHERE idm = ? ORDER BY id"), {idm});
}

// The zones, each reduced to what the server keeps, as sync_zones carries them.
QString zonesEnvoyees(const Rows& zones) {
  EcrivainJson j;
  j.debutTableau();
  for (const Row& z : zones) {
    j.debutObjet();
    // The five values are written as JSON strings, status included, because colonne reads every
    // column as text.
    for (const char* c : {"nom", "iu", "id_suc", "status", "date_creation"})
      j.cle(QString::fromLatin1(c)).chaine(colonne(z, c));
    j.finObjet();
  }
  j.finTableau();
  return QString::fromUtf8(j.texte());
}

}  // namespace
}  // namespace abonnesService

AbonnesService& AbonnesService::instance() {
  // Built at the first call; the language guarantees a single initialisation even if several
  // threads arrive together.
  static AbonnesService s;
  return s;
}

QString AbonnesService::nouvelIu() { return iuMicro12() + queueIu(); }

// Joins the clock in milliseconds to a random number from 1000 to 9999 (the upper bound is
// excluded), so the suffix always has four digits: 1700000000000 and 4821 give 17000000000004821.
// The draw starts again when the key was already handed out by this process or already belongs to
// one of the firm's zones. The set is needed because a key handed out may not be in the table yet.
QString AbonnesService::nouvelIuZone(const QString& idm) {
  static QMutex verrou;
  static QSet<QString> donnes;
  DatabaseService& db = DatabaseService::instance();
  for (;;) {
    const QString iu = QString::number(horloge::epochMs()) +
                       QString::number(QRandomGenerator::system()->bounded(1000, 10000));
    {
      // Held for the lookup alone and released before the query below, so that no thread waits on
      // the mutex while the database works.
      QMutexLocker l(&verrou);
      if (donnes.contains(iu)) continue;
    }
    // With the database not ready, the table is not consulted and only the set of keys already
    // handed out filters the draw.
    if (db.estPrete() &&
        !db.rawQuery(QStringLiteral("SELECT 1 FROM zones_abonnes WHERE idm = ? AND iu = ? LIMIT 1"),
                     {idm, iu})
             .isEmpty())
      continue;
    QMutexLocker l(&verrou);
    donnes.insert(iu);
    return iu;
  }
}

QString AbonnesService::hacherMotDePasse(const QString& motDePasse) {
  return MotDePasseLocal::hacher(motDePasse);
}

bool AbonnesService::verifierMotDePasse(const QString& saisi, const QString& stocke) {
  // A value that is no hash is no password: a clear text received from elsewhere never confirms.
  return MotDePasseLocal::estHache(stocke) && MotDePasseLocal::verifier(saisi, stocke);
}

QString AbonnesService::texteNombre(double valeur) {
  // QString::number writes a dot whatever the locale and rounds to two decimals: 12.346 becomes
  // "12.35". A single zero is dropped, so zero itself gives "0.0" and never "0." or an empty text.
  QString t = QString::number(valeur, 'f', 2);
  // Two decimals at most, at least one: 12 -> "12.0", 12.5 -> "12.5", 12.25 -> "12.25".
  if (t.endsWith(QLatin1Char('0'))) t.chop(1);
  return t;
}

namespace abonnesService {
namespace {
// A payment or a service written once: asked again after a cut (its key and moment `sauf` minted again),
// it is not done twice. A refusal reads as every refusal of the route.
QCoro::Task<QJsonObject> uneFois(ChampsFormulaire champs, QStringList sauf, int delaiMs) {
  // Taken before the fields are moved into the call below, which would leave nothing to read. The
  // fields named in `sauf` are set apart because they change from one try to the next and would
  // make a retry look like a new operation.
  const QString empreinte = operationUnique::empreinte(abonnes::kApiAbonnes, champs, sauf);
  try {
    co_return co_await operationUnique::ecrireSansCle(abonnes::kApiAbonnes, std::move(champs), empreinte,
                                                      delaiMs);
  } catch (const ErreurServeur&) {
    // Passed on with its type intact, as strict throws it for a cut, so a caller can tell it from
    // a refusal. Only the other errors gain the prefix.
    throw;
  } catch (const ErreurMeruva& e) {
    throw ErreurMeruva(QStringLiteral("Exception: ") + e.message());
  }
}
}  // namespace
}  // namespace abonnesService

// Returns the answer's object only when its status is a success. A call without any HTTP reply
// throws ErreurServeur; a refusal throws ErreurMeruva with the server's message, or `sansObjet`
// when that message is empty.
QCoro::Task<QJsonObject> AbonnesService::strict(QString chemin, ChampsFormulaire champs, int delaiMs,
                                                QString sansObjet) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(chemin, std::move(champs), horloge::delaiMs(delaiMs));
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  // An HTTP error whose body is still a JSON object skips this block and reaches the status test,
  // so the server's own message is preferred to the general HTTP text.
  if (!doc.isObject()) {
    if (!r.ok()) throw ErreurServeur(r.echec, r.texteEchec());
    throw ErreurMeruva(QStringLiteral("Exception: ") + sansObjet);
  }
  const QJsonObject o = doc.object();
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(QStringLiteral("Exception: ") + (m.isEmpty() ? sansObjet : m));
  }
  co_return o;
}

// For reads where an empty list is an acceptable answer to a failure: the error is logged and the
// caller cannot tell it from a list that is really empty. Use strict, or getZonesOuEchec for
// zones, where that difference matters.
QCoro::Task<QJsonArray> AbonnesService::lecture(QString chemin, ChampsFormulaire champs, int delaiMs) {
  try {
    const QJsonObject o = co_await strict(std::move(chemin), std::move(champs), delaiMs);
    co_return serveur::data(o).toArray();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Lecture abonnés : ") + texteErreur(e);
  }
  co_return QJsonArray{};
}

// Only the absence of an HTTP reply throws. The body is not parsed, so a normal return means that
// the server answered, not that it accepted the change.
QCoro::Task<> AbonnesService::nonLu(QString chemin, ChampsFormulaire champs) {
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(std::move(chemin), std::move(champs), 0);
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
}

QCoro::Task<QJsonArray> AbonnesService::getAbonnes(abonnes::Contexte c) {
  const QJsonObject o = co_await strict(abonnes::kApiAbonnes,
                                        abonnesService::champsBase(QStringLiteral("get_abonnes"), c), 15000);
  const QJsonValue data = o.value(QStringLiteral("data"));
  // A success without a list is treated as an error, so that it is not taken for a firm with no
  // subscribers.
  if (!data.isArray()) throw ErreurMeruva(QStringLiteral("Exception: Réponse sans liste d'abonnés"));
  co_return data.toArray();
}

// Fetches the whole list to count it, and goes through lecture: 0 stands for no subscriber as well
// as for a failed read.
QCoro::Task<int> AbonnesService::compterAbonnes(abonnes::Contexte c) {
  const QJsonArray l = co_await lecture(abonnes::kApiAbonnes,
                                        abonnesService::champsBase(QStringLiteral("get_abonnes"), c), 12000);
  co_return int(l.size());
}

// The key and the creation date go out with the creation only; updateAbonne sends the server's id
// with the key instead, and no date.
QCoro::Task<> AbonnesService::addAbonne(abonnes::Contexte c, Row abonne) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("add_abonne"), c);
  champs << qMakePair(QStringLiteral("iu"), abonnesService::colonne(abonne, "iu"))
         << qMakePair(QStringLiteral("date_creation"), abonnesService::colonne(abonne, "date_creation"));
  champs += abonnesService::champsAbonne(abonne);
  co_await strict(abonnes::kApiAbonnes, champs, 15000);
}

QCoro::Task<> AbonnesService::updateAbonne(abonnes::Contexte c, QString idServeur, Row abonne) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("update_abonne"), c);
  champs << qMakePair(QStringLiteral("id"), idServeur)
         << qMakePair(QStringLiteral("iu"), abonnesService::colonne(abonne, "iu"));
  champs += abonnesService::champsAbonne(abonne);
  co_await strict(abonnes::kApiAbonnes, champs, 15000);
}

QCoro::Task<> AbonnesService::deleteAbonne(abonnes::Contexte c, QString idServeur) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("delete_abonne"), c);
  champs << qMakePair(QStringLiteral("id"), idServeur);
  co_await strict(abonnes::kApiAbonnes, champs, 15000);
}

// The filter travels as the text 1 or 0, and a failed read comes back as an empty list.
QCoro::Task<QJsonArray> AbonnesService::getPrestations(abonnes::Contexte c, QString iuClient,
                                                       bool enAttenteSeules) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("get_prestations"), c);
  champs << qMakePair(QStringLiteral("iu_client"), iuClient)
         << qMakePair(QStringLiteral("pending_only"),
                      enAttenteSeules ? QStringLiteral("1") : QStringLiteral("0"));
  co_return co_await lecture(abonnes::kApiAbonnes, champs, 15000);
}

QCoro::Task<> AbonnesService::addPrestation(abonnes::Contexte c, Row l) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("add_prestation"), c);
  champs << qMakePair(QStringLiteral("iu"), abonnesService::colonne(l, "iu"))
         << qMakePair(QStringLiteral("iu_client"), abonnesService::colonne(l, "iu_client"))
         << qMakePair(QStringLiteral("nom_client"), abonnesService::colonne(l, "nom_client"))
         << qMakePair(QStringLiteral("date_operation"), abonnesService::colonne(l, "date_operation"))
         << qMakePair(QStringLiteral("heure_operation"), abonnesService::colonne(l, "heure_operation"))
         << qMakePair(QStringLiteral("montant"),
                      AbonnesService::texteNombre(lecteurNombre::champ(l, "montant")))
         << qMakePair(QStringLiteral("devise"), abonnesService::colonne(l, "devise"))
         << qMakePair(QStringLiteral("observation"), abonnesService::colonne(l, "observation"))
         << qMakePair(QStringLiteral("email_user"), abonnesService::colonne(l, "email_user"))
         << qMakePair(QStringLiteral("nom_user"), abonnesService::colonne(l, "nom_user"));
  // A retry brings a new key and a new hour, so neither may count when the two are compared. The
  // client, date, amount, currency and observation still do, and changing one of them makes
  // another service.
  const QStringList sauf{QStringLiteral("iu"), QStringLiteral("heure_operation")};
  co_await abonnesService::uneFois(std::move(champs), sauf, 15000);
}

QCoro::Task<> AbonnesService::cancelPrestation(abonnes::Contexte c, QString idServeur, QString iu) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("cancel_prestation"), c);
  champs << qMakePair(QStringLiteral("id"), idServeur) << qMakePair(QStringLiteral("iu"), iu);
  co_await strict(abonnes::kApiAbonnes, champs, 15000);
}

// Goes through strict rather than lecture: a failed read must throw, since an empty list would
// read as nothing owed.
QCoro::Task<QJsonArray> AbonnesService::getPendingTotals(abonnes::Contexte c) {
  const QJsonObject o = co_await strict(
      abonnes::kApiAbonnes, abonnesService::champsBase(QStringLiteral("get_pending_totals"), c), 15000);
  co_return serveur::data(o).toArray();
}

QCoro::Task<QJsonObject> AbonnesService::payAbonne(abonnes::Contexte c, abonnes::PaiementAbonne p) {
  // A form field holds text only, so the amounts travel as one JSON object whose keys are the
  // currencies, for instance USD and FC side by side in a single payment.
  EcrivainJson montants;
  montants.debutObjet();
  for (const auto& [devise, montant] : p.montants) montants.cle(devise).reel(montant);
  montants.finObjet();
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("pay_abonne"), c);
  champs << qMakePair(QStringLiteral("iu_client"), p.iuClient)
         << qMakePair(QStringLiteral("nom_client"), p.nomClient)
         << qMakePair(QStringLiteral("tel_client"), p.telClient)
         << qMakePair(QStringLiteral("date_operation"), p.dateOperation)
         << qMakePair(QStringLiteral("heure"), p.heure) << qMakePair(QStringLiteral("user"), p.user)
         << qMakePair(QStringLiteral("id_user"), p.idUser)
         << qMakePair(QStringLiteral("mode_paiement"), p.modePaiement)
         << qMakePair(QStringLiteral("montants"), QString::fromUtf8(montants.texte()))
         // The route refuses a bill line another device is paying, saying where.
         << qMakePair(QStringLiteral("poste"), uneFois::poste());
  // Only the hour is left out of the comparison. The date, the payment mode and the amounts remain
  // in it, so 10 then 20 dollars on the same day are two payments.
  const QStringList sauf{QStringLiteral("heure")};
  co_return co_await abonnesService::uneFois(std::move(champs), sauf, 20000);
}

QCoro::Task<QJsonArray> AbonnesService::getPaiements(abonnes::Contexte c, QString iuClient, QString debut,
                                                     QString fin) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("get_paiements"), c);
  champs << qMakePair(QStringLiteral("iu_client"), iuClient) << qMakePair(QStringLiteral("date_debut"), debut)
         << qMakePair(QStringLiteral("date_fin"), fin);
  co_return co_await lecture(abonnes::kApiAbonnes, champs, 20000);
}

QCoro::Task<> AbonnesService::deletePaiement(abonnes::Contexte c, QString iuVente) {
  ChampsFormulaire champs = abonnesService::champsBase(QStringLiteral("delete_paiement"), c);
  champs << qMakePair(QStringLiteral("iu"), iuVente);
  co_await strict(abonnes::kApiAbonnes, champs, 20000);
}

QCoro::Task<QJsonArray> AbonnesService::getZones(QString idm, int delaiMs) {
  co_return co_await lecture(abonnes::kApiZones, abonnesService::champsZone("get_zones", idm), delaiMs);
}

// Keeps apart what getZones merges: nullopt when there was no reply or the body is not JSON, an
// empty list when the server refused or sent something other than an object, and the zones
// otherwise. A caller can then keep its local zones on nullopt.
QCoro::Task<std::optional<QJsonArray>> AbonnesService::getZonesOuEchec(QString idm, int delaiMs) {
  const ChampsFormulaire champs = abonnesService::champsZone("get_zones", idm);
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(abonnes::kApiZones, champs,
                                                                             horloge::delaiMs(delaiMs));
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (r.statutHttp == 0 || doc.isNull()) co_return std::nullopt;
  if (!doc.isObject() || !serveur::status(doc.object())) co_return QJsonArray{};
  co_return serveur::data(doc.object()).toArray();
}

QCoro::Task<> AbonnesService::addZone(QString idm, QString idSuc, QString nom, QString iu,
                                      QString dateCreation) {
  ChampsFormulaire champs = abonnesService::champsZone("add_zone", idm);
  champs << qMakePair(QStringLiteral("id_suc"), idSuc) << qMakePair(QStringLiteral("nom"), nom)
         << qMakePair(QStringLiteral("iu"), iu) << qMakePair(QStringLiteral("date_creation"), dateCreation);
  co_await nonLu(abonnes::kApiZones, champs);
}

// A zone is designated by its key within the firm, not by a server id as a subscriber is, so it
// can be renamed before id_enligne is known.
QCoro::Task<> AbonnesService::updateZone(QString idm, QString iu, QString nom) {
  ChampsFormulaire champs = abonnesService::champsZone("update_zone", idm);
  champs << qMakePair(QStringLiteral("iu"), iu) << qMakePair(QStringLiteral("nom"), nom);
  co_await nonLu(abonnes::kApiZones, champs);
}

QCoro::Task<> AbonnesService::deleteZone(QString idm, QString iu) {
  ChampsFormulaire champs = abonnesService::champsZone("delete_zone", idm);
  champs << qMakePair(QStringLiteral("iu"), iu);
  co_await nonLu(abonnes::kApiZones, champs);
}

// Takes the executor as a parameter, so it can also read inside a transaction. Only status 0 is
// listed, which is also the status fusionnerZones gives a received zone that carries none.
Rows AbonnesService::zonesLocales(Executor& db, const QString& idm) {
  return db.rawQuery(
      QStringLiteral("SELECT * FROM zones_abonnes WHERE idm = ? AND status = ? ORDER BY nom ASC"),
      {idm, QStringLiteral("0")});
}

namespace abonnesService {
namespace {
// One row sent by its iu; a failure is logged under `quoi` and the row stays to send.
QCoro::Task<> envoyerLigne(QString table, QString chemin, QString quoi, QString idSuc, QString idm,
                           QString iu) {
  // Without a key the selection could not designate a row, so nothing is sent.
  if (iu.isEmpty()) co_return;
  try {
    const EnvoiManuel e = envoiLigne(table, chemin, idSuc, idm, iu);
    co_await envoiManuel::envoyer(e);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Envoi de ") + quoi + iu + QStringLiteral(" : ") + texteErreur(e);
  }
}
}  // namespace
}  // namespace abonnesService

// Not a coroutine itself: it hands back the task of envoyerLigne, whose parameters are taken by
// value and so survive this call.
QCoro::Task<> AbonnesService::syncAbonneBackground(QString idSuc, QString idm, QString iu) {
  return abonnesService::envoyerLigne(QStringLiteral("abonnes_service"), abonnes::kSyncAbonnes,
                                      QStringLiteral("l'abonné "), idSuc, idm, iu);
}

// The references are copied into the coroutine's own parameters, so the caller's strings may
// disappear before the send ends.
void AbonnesService::lancerSyncAbonne(const QString& idSuc, const QString& idm, const QString& iu) {
  lancerTache(syncAbonneBackground(idSuc, idm, iu), QStringLiteral("Envoi d'un abonné"));
}

QCoro::Task<> AbonnesService::syncPrestationBackground(QString idSuc, QString idm, QString iu) {
  return abonnesService::envoyerLigne(QStringLiteral("prestation_abonnes"), abonnes::kSyncPrestations,
                                      QStringLiteral("la prestation "), idSuc, idm, iu);
}

// Sends the rows one at a time, in the order of the list. A failure ends inside envoyerLigne, so a
// row that could not leave does not hold back the next ones.
QCoro::Task<> AbonnesService::syncPrestationsBatchBackground(QStringList ius, QString idSuc, QString idm) {
  for (const QString& iu : ius) co_await syncPrestationBackground(idSuc, idm, iu);
}

void AbonnesService::lancerSyncPrestations(const QStringList& ius, const QString& idSuc, const QString& idm) {
  lancerTache(syncPrestationsBatchBackground(ius, idSuc, idm), QStringLiteral("Envoi des prestations"));
}

QCoro::Task<> AbonnesService::syncZones(QString idm, QString idSuc) {
  try {
    co_await DatabaseService::instance().database();
    // This snapshot serves twice: it is what the request carries, and what the merge compares with
    // the table afterwards. Reading the rows again after the answer would acknowledge edits the
    // server never received.
    const Rows envoyees = abonnesService::zonesAEnvoyer(idm);
    ChampsFormulaire champs = abonnesService::champsZone("sync_zones", idm);
    champs << qMakePair(QStringLiteral("zones"), abonnesService::zonesEnvoyees(envoyees));
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(abonnes::kApiZones, champs,
                                                                               horloge::delaiMs(25000));
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    // No reply, an unreadable body or a refusal ends here without touching the table, so no zone
    // is marked as sent.
    if (r.statutHttp == 0 || !doc.isObject() || !serveur::status(doc.object())) co_return;
    // Awaited again because other code may have run while the request was out.
    co_await DatabaseService::instance().database();
    const QJsonArray recues = doc.object().value(QStringLiteral("data")).toArray();
    // One merge, one transaction: a failure half-way leaves the table as it was.
    DatabaseService::instance().transaction(
        [&](Executor& ex) { fusionnerZones(ex, idm, idSuc, recues, envoyees); });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Envoi des zones : ") + texteErreur(e);
  }
}

// Returns the number of rows written by the merge, acknowledgements not counted. Example: A and B
// were sent and the answer holds A and C. A is acknowledged and receives its server id, C is
// inserted, B stays to send, and the result is 2. Call it inside a transaction, since it writes in
// several steps.
int AbonnesService::fusionnerZones(Executor& ex, const QString& idm, const QString& idSuc,
                                   const QJsonArray& zones, const Rows& envoyees) {
  // An empty answer acknowledges nothing and brings nothing, so the table is left alone.
  if (zones.isEmpty()) return 0;
  QSet<QString> recues;
  for (const QJsonValue& v : zones)
    if (const QString iu = serveur::texte(v.toObject().value(QStringLiteral("iu"))); !iu.isEmpty())
      recues.insert(iu);
  // The answer acknowledges the zones it holds; one edited here while the request was out stays to send.
  Rows acquittees;
  for (const Row& z : envoyees)
    if (recues.contains(abonnesService::colonne(z, "iu"))) acquittees << z;
  // Has to precede the updates below: they change id_enligne, and a row would then no longer be as
  // it was when sent, which is the condition for its acknowledgement.
  marquerLotEnvoye(ex, abonnesService::kZones, acquittees);
  int ecrites = 0;
  QSet<QString> connues;
  // Read for all firms, without a filter on idm, because the update below also finds its row by iu
  // alone.
  for (const QVariantList& l : ex.rawQueryListes(QStringLiteral("SELECT iu FROM zones_abonnes")).lignes)
    connues.insert(l.value(0).toString());
  for (const QJsonValue& v : zones) {
    const QJsonObject z = v.toObject();
    const QString iu = serveur::texte(z.value(QStringLiteral("iu")));
    // Without its key a zone could never be matched again: each push would add it once more.
    if (iu.isEmpty()) continue;
    // A server id that is absent or unreadable is stored as 0.
    const qint64 idEnLigne = lecteurNombre::entierTronque(z.value(QStringLiteral("id_enligne"))).value_or(0);
    // A zone already here takes only its server id from the answer. Its local name and status
    // stay, so a change made while the request was out is not overwritten.
    if (connues.contains(iu)) {
      ecrites += ex.update(abonnesService::kZones, {{QStringLiteral("id_enligne"), idEnLigne}},
                           QStringLiteral("iu = ?"), {iu});
      continue;
    }
    // A zone first met in the answer is stored as already synchronised, since the server is where
    // it came from. It belongs to the firm that asked, and to the caller's `idSuc` when the answer
    // names none.
    ex.insert(
        abonnesService::kZones,
        {{QStringLiteral("nom"), serveur::texte(z.value(QLatin1String("nom")))},
         {QStringLiteral("idm"), idm},
         {QStringLiteral("id_suc"), serveur::texteOu(z.value(QLatin1String("id_suc")), idSuc)},
         {QStringLiteral("status"), serveur::texteOu(z.value(QLatin1String("status")), QStringLiteral("0"))},
         {QStringLiteral("iu"), iu},
         {QStringLiteral("status_sync"), QStringLiteral("ok")},
         {QStringLiteral("etat"), QStringLiteral("ok")},
         {QStringLiteral("id_enligne"), idEnLigne},
         {QStringLiteral("date_creation"), serveur::texte(z.value(QLatin1String("date_creation")))}},
        Conflit::Replace);
    // If the answer repeats a key, its second occurrence takes the update path instead of
    // inserting the zone again.
    connues.insert(iu);
    ++ecrites;
  }
  return ecrites;
}
