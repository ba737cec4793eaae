/*
 * Serves the trip endpoint: one handler picks listing, sale or closing from the request's action,
 * and a separate reader returns a firm's sale lines. Both writing actions pass through publieCE,
 * which runs the write and publishes it inside one transaction. A sale can be refused after its
 * seat hold was written, so the handler opens an outer transaction when the caller has none and
 * leaves it by exception to drop the partial work. The answer is kept outside these transactions,
 * so a refusal still reaches the device.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_courses.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

// api_courses.php: the trip page's seats, its sales and the trip's closing, over the devices' pushed
// seats and passengers (read as tr_sieges_engins, tr_passagers); what it writes, the sale lines too, is
// a pushed row.
namespace {
// A null data leaves the key out, while an empty array is still sent as an empty list, so a trip
// without seats can be told from an answer that carries no list.
ReponseHttp reponseCE(bool succes, const QString& message, const QJsonArray* data = nullptr) {
  QJsonObject o{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                {QStringLiteral("message"), message}};
  if (data) o.insert(QStringLiteral("data"), *data);
  return ReponseHttp::json(o);
}

// A sale's line and, with the ticket, its passenger on the seat, the seat held for this occupant.
ReponseHttp vendreSiegeCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  // Text that is not valid JSON parses to an empty object, so a missing or broken sale ends in the
  // refusal for a missing iu, before anything is written.
  const QJsonObject vente = QJsonDocument::fromJson(r.valeur(QStringLiteral("vente")).toUtf8()).object();
  const QString iu = vente.value(QStringLiteral("iu")).toString();
  if (iu.isEmpty()) return reponseCE(false, QStringLiteral("Vente sans iu"));
  // A seat another device took or sold is refused, where and when; this sale is kept as the seat's.
  const Rows siege =
      b.rawQuery(QStringLiteral("SELECT iu, status FROM tr_sieges_engins WHERE id = ? AND idm = ?"),
                 {r.valeur(QStringLiteral("engin_id")), idm});
  // tenirEnLigne hands back a refusal text, empty when the hold succeeded. An engin_id that
  // matches no seat of this firm skips the hold.
  if (!siege.isEmpty()) {
    const QString non = une_fois_essai::tenirEnLigne(
        b, QStringLiteral("sieges_engins"), idm,
        {{QStringLiteral("iu"), siege.first().value(QStringLiteral("iu")).toString()},
         {QStringLiteral("etat"), QStringLiteral("Occupé")},
         {QStringLiteral("occupant"), r.valeur(QStringLiteral("occupant"))},
         {QStringLiteral("status"), siege.first().value(QStringLiteral("status")).toString()}},
        r.valeur(QStringLiteral("poste")), r.valeur(QStringLiteral("utilisateur")));
    if (!non.isEmpty()) return reponseCE(false, non);
  }
  // Checks the seat row itself as well as the hold: a seat occupied by A refuses B but lets A
  // through again. COALESCE matters because a NULL occupant compared with B would yield NULL, not
  // true, and the occupied seat would slip past this test.
  if (!b.rawQuery(
            QStringLiteral("SELECT 1 FROM tr_sieges_engins WHERE id = ? AND idm = ? AND etat = 'Occupé' "
                           "AND COALESCE(occupant, '') <> ?"),
            {r.valeur(QStringLiteral("engin_id")), idm, r.valeur(QStringLiteral("occupant"))})
           .isEmpty())
    return reponseCE(false, QStringLiteral("Siège déjà vendu sur un autre poste."));
  QJsonObject ligne = vente;
  ligne.remove(QStringLiteral("id"));
  lignes_poussees_essai::deposer(b, QStringLiteral("ventes"), idm, idSuc, ligne);
  const QJsonObject p = QJsonDocument::fromJson(r.valeur(QStringLiteral("passager")).toUtf8()).object();
  // The passenger is optional: without a name the sale line and the seat are still written, and
  // tr_passagers gets no row.
  if (!p.isEmpty() && !p.value(QStringLiteral("nom")).toString().isEmpty()) {
    QVariantList v;
    // Binding is by position, so this list must keep the order of the INSERT's columns and stay as
    // long as its thirteen markers. A key absent from the passenger binds an empty value.
    for (const char* c : {"nom", "telephone", "adresse", "destination", "idm", "id_suc", "iu", "status",
                          "siege", "montant", "heure", "mode_paiement", "date_operation"})
      v << p.value(QString::fromLatin1(c)).toVariant();
    b.rawInsert(QStringLiteral("INSERT INTO tr_passagers (nom, telephone, adresse, destination, idm, id_suc, "
                               "iu, status, siege, montant, heure, mode_paiement, date_operation) VALUES (?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                v);
  }
  b.rawUpdate(
      QStringLiteral("UPDATE tr_sieges_engins SET etat = 'Occupé', occupant = ? WHERE id = ? AND idm = ?"),
      {r.valeur(QStringLiteral("occupant")), r.valeur(QStringLiteral("engin_id")), idm});
  return reponseCE(true, QStringLiteral("Passager ajouté"));
}

// The seats and passengers the route writes are pushed rows, which every device's next reception carries.
template <typename F>
ReponseHttp publieCE(ConnexionSqlite& b, const QString& idm, F&& ecrire) {
  std::optional<ReponseHttp> reponse;
  dansTransaction(b, [&] {
    // Built before ecrire runs and asked to publish after it, all within the transaction, so the
    // rows and their publication are committed together.
    lignes_poussees_essai::EcrituresDuPoste ecritures(
        b, {QStringLiteral("tr_sieges_engins"), QStringLiteral("tr_passagers")});
    reponse = ecrire();
    ecritures.publier(idm);
  });
  return *reponse;
}

ReponseHttp coursesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const auto corps = [&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QLatin1String("get_sieges")) {
      QJsonArray a;
      for (const Row& l : b.rawQuery(
               QStringLiteral("SELECT * FROM %1 WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY nom")
                   .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("tr_sieges_engins"))),
               {idm, idSuc}))
        a << QJsonObject::fromVariantMap(l);
      return reponseCE(true, QString(), &a);
    }
    if (action == QLatin1String("add_passager")) {
      // Inside a caller's transaction a refusal is only returned, not thrown: whoever opened that
      // transaction has to read the status and decide whether to undo it.
      if (b.dansTransaction()) return publieCE(b, idm, [&] { return vendreSiegeCE(b, r); });
      // Asked alone, the seat's hold and the sale's rows still stand or fall together.
      struct RefusCE {};
      std::optional<ReponseHttp> reponse;
      try {
        dansTransaction(b, [&] {
          reponse = publieCE(b, idm, [&] { return vendreSiegeCE(b, r); });
          // reponse is assigned before the throw, so the refusal text survives while the exception
          // carries control out of the transaction. The catch swallows it because a refusal is an
          // ordinary answer here.
          if (!serveur::status(QJsonDocument::fromJson(reponse->corps).object())) throw RefusCE{};
        });
      } catch (const RefusCE&) {
      }
      return *reponse;
    }
    if (action == QLatin1String("cloturer_course"))
      return publieCE(b, idm, [&] {
        // The last condition limits the update to seats that still have something to clear, so
        // closing the same trip twice changes nothing the second time. Passengers and sale lines
        // are left as they are.
        b.rawUpdate(
            QStringLiteral(
                "UPDATE tr_sieges_engins SET etat = 'Disponible', occupant = '' WHERE status = '0' "
                "AND idm = ? AND id_suc = ? AND (etat <> 'Disponible' OR COALESCE(occupant, '') <> '')"),
            {idm, idSuc});
        return reponseCE(true, QStringLiteral("Course clôturée"));
      });
    return reponseCE(false, QStringLiteral("Action inconnue"));
  };
  return serveur.avecBase(corps);
}
}  // namespace

void enregistrerCourses(ServeurEssai& serveur) {
  // The handler keeps a reference to the server, which must therefore outlive the registration.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_courses.php"),
                   [&serveur](const RequeteHttp& r) { return coursesEssai(serveur, r); });
}

namespace courses_essai {
QJsonArray lignes(ServeurEssai& serveur, const QString& idm) {
  QJsonArray a;
  serveur.avecBase([&](ConnexionSqlite& b) {
    // Each sale is stored as JSON text in donnees and parsed back into an object; the NULL poste
    // is what marks a line no device sent.
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT donnees FROM auto_sync_lignes WHERE tbl = 'ventes' AND "
                                   "idm = ? AND poste IS NULL ORDER BY iu"),
                    {idm}))
      a << QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
  });
  return a;
}
}  // namespace courses_essai
