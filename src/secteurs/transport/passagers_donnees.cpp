/*
 * Reads, checks and writes passenger rows, choosing on each call between the server and the local
 * table according to enLigne. A save goes through refus(), which the caller runs first, then
 * enregistrer(), which builds the row with ligne() and the key from iuPour(). Online, poster()
 * sends the form fields, and the reply passes through liste() for a read or verifierEcriture() for
 * a write, both of which throw on a bad answer. Offline, the database is awaited before its table
 * is used. Firm and branch come from the stored preferences, not from the caller.
 */
#include "secteurs/transport/passagers_donnees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/registre_transport.h"

namespace passagersDonnees {
namespace {
[[noreturn]] void lever(const QString& detail) { throw ErreurMeruva(QStringLiteral("Exception: ") + detail); }

// A missing or null message falls back to the general text, while an empty one is passed on as it
// is.
QString message(const QJsonObject& o) {
  const QJsonValue m = o.value(QStringLiteral("message"));
  return m.isUndefined() || m.isNull() ? QStringLiteral("Erreur serveur") : m.toVariant().toString();
}

// Only unparsable text throws here. Valid JSON that is not an object, such as [1], gives an empty
// object, which then fails the callers' test of "status" and ends as "Erreur serveur".
QJsonObject objet(const ReponseServeur& r) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(r.corps, &e);
  if (e.error != QJsonParseError::NoError)
    passagersDonnees::lever(QStringLiteral("FormatException: ") + e.errorString());
  return d.object();
}

// The answer of a write: another HTTP status than 200 reads as an error without message.
void verifierEcriture(const ReponseServeur& r) {
  // Status 0 is tested first because it also differs from 200: in the other order the reply's own
  // failure text would be lost.
  if (r.statutHttp == 0) passagersDonnees::lever(r.texteEchec());
  if (r.statutHttp != 200) passagersDonnees::lever(QStringLiteral("Erreur serveur"));
  const QJsonObject o = objet(r);
  if (o.value(QStringLiteral("status")).toString() != QLatin1String("success"))
    passagersDonnees::lever(message(o));
}

Rows liste(const ReponseServeur& r) {
  if (r.statutHttp == 0) passagersDonnees::lever(r.texteEchec());
  if (r.statutHttp != 200) passagersDonnees::lever(QStringLiteral("Erreur serveur (%1)").arg(r.statutHttp));
  const QJsonObject o = objet(r);
  if (o.value(QStringLiteral("status")).toString() != QLatin1String("success"))
    passagersDonnees::lever(message(o));
  const QJsonValue data = o.value(QStringLiteral("data"));
  // A success without data counts as an empty list; data of another type than an array is an
  // error.
  if (data.isUndefined() || data.isNull()) return {};
  if (!data.isArray()) passagersDonnees::lever(QStringLiteral("type de 'data' invalide : liste attendue"));
  Rows lignes;
  for (const QJsonValue& v : data.toArray()) {
    // One element that is not an object rejects the whole answer, so a partial list is never
    // returned.
    if (!v.isObject()) passagersDonnees::lever(QStringLiteral("type d'élément invalide : objet attendu"));
    lignes << v.toObject().toVariantMap();
  }
  return lignes;
}

// The fields are taken by value, so they live in this coroutine's frame until the request ends.
QCoro::Task<ReponseServeur> poster(ChampsFormulaire champs) {
  co_return co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(passagersDonnees::kChemin), champs, horloge::delaiMs(passagersDonnees::kDelaiMs));
}

// The row's fields in the order the endpoint takes them, each as text (15 travels as 15.0).
ChampsFormulaire champsPassager(const Row& l) {
  ChampsFormulaire f;
  for (const char* c : {"nom", "telephone", "adresse", "destination", "idm", "id_suc", "iu", "status",
                        "siege", "montant", "heure", "mode_paiement", "date_operation"}) {
    // A column absent from the row is still sent, as empty text, so the number and order of the
    // fields do not vary.
    const QVariant v = l.value(QString::fromLatin1(c));
    f.append({QString::fromLatin1(c),
              v.typeId() == QMetaType::Double ? montants::formatSimple(v.toDouble()) : v.toString()});
  }
  return f;
}

// q must already be in lower case, as only the stored value is lowered here. A null or missing
// column does not match.
bool contient(const Row& r, const char* colonne, const QString& q) {
  const QVariant v = r.value(QString::fromLatin1(colonne));
  return !v.isNull() && v.toString().toLower().contains(q);
}
}  // namespace

// Index 0 has to stay "Cash": the page selects that index for a blank form.
const QStringList& modesPaiement() {
  static const QStringList m{QStringLiteral("Cash"), QStringLiteral("Mobile Money"), QStringLiteral("Carte"),
                             QStringLiteral("Virement")};
  return m;
}

QCoro::Task<Rows> charger(bool enLigne, QDate debut, QDate fin) {
  const QString idm = preferencesTransport::lire("idm");
  const QString idSuc = preferencesTransport::lire("idsuc");
  // ligne() writes date_operation with this same format, and the local query compares it as text,
  // so reading and writing must keep using one format.
  const QString d = debut.toString(formatsDate::kJourStocke);
  const QString f = fin.toString(formatsDate::kJourStocke);
  if (enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_passagers")},
                                  {QStringLiteral("idm"), idm},
                                  {QStringLiteral("id_suc"), idSuc},
                                  {QStringLiteral("date_debut"), d},
                                  {QStringLiteral("date_fin"), f}};
    const ReponseServeur r = co_await passagersDonnees::poster(champs);
    co_return passagersDonnees::liste(r);
  }
  Executor* db = co_await DatabaseService::instance().database();
  // BETWEEN includes both ends, so equal dates read a single day. Status '0' is what ligne()
  // writes, and supprimer() turns it into '1', which takes the row out of this list.
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM passagers WHERE status = '0' AND idm = ? AND id_suc = ? AND "
                     "date_operation BETWEEN ? AND ? ORDER BY sys DESC"),
      {idm, idSuc, d, f});
}

Rows filtrer(const Rows& lignes, const QString& requete) {
  if (requete.isEmpty()) return lignes;
  // Lowered once for all the rows. The query is not trimmed: a lone space finds only rows with a
  // space in one of the searched columns.
  const QString q = requete.toLower();
  Rows r;
  for (const Row& l : lignes)
    if (contient(l, "nom", q) || contient(l, "telephone", q) || contient(l, "destination", q) ||
        contient(l, "siege", q))
      r << l;
  return r;
}

std::optional<QString> refus(const Saisie& s) {
  if (s.nom.isEmpty()) return QStringLiteral("Le nom du passager est requis");
  if (s.destination.isEmpty()) return QStringLiteral("La destination est requise");
  if (s.montant.isEmpty()) return QStringLiteral("Le montant est requis");
  // Reached only with a non-empty amount, so the refusal can give the reason why the text is not
  // accepted as a number.
  if (const auto m = lecteurNombre::montant(s.montant, QStringLiteral("Montant")); !m)
    return lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), m.refus);
  return std::nullopt;
}

Row ligne(const Saisie& s, const QString& iu) {
  // The clock is read once, so that heure and date_operation belong to the same moment even around
  // midnight.
  const QDateTime maintenant = horloge::maintenant();
  return {{QStringLiteral("nom"), s.nom},
          {QStringLiteral("telephone"), s.telephone},
          {QStringLiteral("adresse"), s.adresse},
          {QStringLiteral("destination"), s.destination},
          {QStringLiteral("idm"), preferencesTransport::lire("idm")},
          {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("siege"), s.siege},
          {QStringLiteral("montant"), lecteurNombre::lire(s.montant).value_or(0)},
          {QStringLiteral("heure"), maintenant.toString(formatsDate::kHeureSecondes)},
          {QStringLiteral("mode_paiement"), s.modePaiement},
          {QStringLiteral("date_operation"), maintenant.date().toString(formatsDate::kJourStocke)}};
}

QString iuPour(const Rows& chargees, std::optional<qint64> id) {
  if (id)
    for (const Row& r : chargees) {
      bool ok = false;
      // ok is tested after the conversion has set it. An id that is not a number converts to 0,
      // and without the test it would pass for a passenger with id 0.
      if (r.value(QStringLiteral("id")).toString().toLongLong(&ok) != *id || !ok) continue;
      const QString iu = r.value(QStringLiteral("iu")).toString();
      if (!iu.isEmpty()) return iu;
      // The edited row was found but has no key: searching further is pointless and a new key is
      // made.
      break;
    }
  return registreTransport::nouvelIu();
}

// The row, its time and its key are fixed before the first wait. Parameters are held by value, so
// the caller may change its form or its list meanwhile.
QCoro::Task<> enregistrer(bool enLigne, Saisie s, std::optional<qint64> id, Rows chargees) {
  const Row l = ligne(s, iuPour(chargees, id));
  if (enLigne) {
    ChampsFormulaire champs = champsPassager(l);
    // Prepended in reverse order: id goes in first and action after it, which sends action, id,
    // nom and so on. An addition sends no id.
    if (id) champs.prepend({QStringLiteral("id"), QString::number(*id)});
    champs.prepend(
        {QStringLiteral("action"), id ? QStringLiteral("update_passager") : QStringLiteral("add_passager")});
    const ReponseServeur r = co_await passagersDonnees::poster(champs);
    verifierEcriture(r);
    co_return;
  }
  // Awaited for the opening of the database; the update or insert below then runs without
  // suspending.
  co_await DatabaseService::instance().database();
  if (id)
    DatabaseService::instance().update(QStringLiteral("passagers"), l, QStringLiteral("id = ?"), {*id});
  else
    DatabaseService::instance().insert(QStringLiteral("passagers"), l, Conflit::Replace);
}

QCoro::Task<> supprimer(bool enLigne, qint64 id) {
  if (enLigne) {
    // The firm is named: the server strikes off only a line of the sender's firm.
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("update_status")},
                                  {QStringLiteral("id"), QString::number(id)},
                                  {QStringLiteral("idm"), preferencesTransport::lire("idm")},
                                  {QStringLiteral("status"), QStringLiteral("1")}};
    const ReponseServeur r = co_await passagersDonnees::poster(champs);
    verifierEcriture(r);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // Marked to send as well: a deletion left unmarked would never reach the server.
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE passagers SET status = '1', etat = 'no' WHERE id = ?"), {id});
}
}  // namespace passagersDonnees
