/*
 * Posts the rows of a transaction id to the server in two sends described by constant tables, and
 * remembers the ids that still have to go. A send reads the rows, posts them as JSON in a form
 * field and reduces the answer to sent, failed or nothing to send. The pair of results then
 * decides whether the id stays in the pending list of the preference store, which a later pass
 * walks through again. Screens are held by weak pointers, because they may close while a request
 * is waiting.
 */
#include "secteurs/banque_coop/envoi_coopec.h"

#include <QDebug>
#include <QWidget>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "ui/barre_message.h"

namespace envoiCoopec {
// clang-format off
const EnvoiCoopec kOperations{"operationsCoopec", "idtrans", "sync_operations_coopec.php", "operations_coopec",
    "Aucune opération trouvée sur cette période.", "Opérations exportées avec succès !",
    "syncro opérations en cours", "syncro opérations terminée", "******** erreur opérations : ",
    "Synchronisation des opérations en cours...", "Opérations exportées avec succès"};
const EnvoiCoopec kLivre{"livre_compta", "id_compta", "sync_livre_compta.php", "livre_compta",
    "Aucune écriture trouvée sur cette période.", "Livre comptable exporté avec succès !",
    "debut syncro livre compta", "fin syncro livre compta", "******** erreur livre compta : ",
    "Synchronisation des données comptables en cours ...", "Données comptables envoyées avec succès ..."};
// clang-format on

namespace {
QString depuisUtf8(const char* t) { return QString::fromUtf8(t); }

void marquerEnAttente(const QString& id, bool enAttente) {
  auto& p = PreferencesStore::instance();
  // Qualified because the boolean parameter hides the function of the same name.
  QStringList ids = envoiCoopec::enAttente();
  // Leaves when the list already agrees, which avoids duplicates and needless writes: with A
  // pending, marking A again changes nothing, while marking B gives A, B.
  if (enAttente == ids.contains(id)) return;
  if (enAttente)
    ids << id;
  else
    ids.removeAll(id);
  p.setStringList(QString::fromLatin1(envoiCoopec::kCleEnAttente), ids);
}

}  // namespace
}  // namespace envoiCoopec

namespace envoiCoopec::detail {
struct EchecEnvoi {
  QString texte;  // as the message and the console show it; empty when the rows were taken
  bool rien = false;
};

// The description is held by reference across the waits, so it must outlive the task, as the two
// constants do; the id is passed by value and lives in the coroutine itself.
QCoro::Task<EchecEnvoi> poster(const EnvoiCoopec& e, QString idtrans) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  Executor* db = co_await DatabaseService::instance().database();
  // Table and column names cannot be bound as parameters, so they are joined in from the constant
  // description, while the id and session values are bound.
  const LignesBrutes lignes = db->rawQueryListes(
      QStringLiteral("SELECT * FROM ") + envoiCoopec::depuisUtf8(e.table) + QStringLiteral(" WHERE ") +
          envoiCoopec::depuisUtf8(e.colonneId) + QStringLiteral(" = ? AND idm = ? AND idsuc = ?"),
      {idtrans, idm, idsuc});
  // Nothing is posted for an empty result; the flag lets the caller tell this case from a real
  // failure although both carry a text.
  if (lignes.lignes.isEmpty())
    co_return EchecEnvoi{QStringLiteral("Exception: ") + envoiCoopec::depuisUtf8(e.raisonVide), true};
  const ChampsFormulaire champs{
      {envoiCoopec::depuisUtf8(e.champ),
       QString::fromUtf8(envoiManuel::tableauJson(lignes.colonnes, lignes.lignes, 0, lignes.lignes.size()))},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("idsuc"), idsuc},
      {QStringLiteral("debut"), QStringLiteral("debutStr")},
      {QStringLiteral("fin"), QStringLiteral("finStr")}};
  ReponseServeur r = co_await ApiHttp::post(
      QStringLiteral("/meruva/mob/") + envoiCoopec::depuisUtf8(e.chemin), champs, horloge::delaiMs(15000));
  // The checks go from transport to content: no HTTP status, then a status other than 200, then
  // unreadable JSON, and lastly the server's own verdict. lireJson has to come before r.json is
  // used.
  if (r.statutHttp == 0) co_return EchecEnvoi{r.texteEchec()};
  if (r.statutHttp != 200)
    co_return EchecEnvoi{QStringLiteral("Exception: Erreur serveur : ") + QString::number(r.statutHttp)};
  if (!r.lireJson()) co_return EchecEnvoi{r.texteEchec()};
  if (r.json.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
    // Going through a variant also keeps a message that is not a string, such as the number 42; a
    // missing or null one becomes empty and gets the fallback text.
    const QString message = r.json.value(QStringLiteral("message")).toVariant().toString();
    co_return EchecEnvoi{QStringLiteral("Exception: ") +
                         (message.isEmpty() ? QStringLiteral("Erreur inconnue") : message)};
  }
  co_return EchecEnvoi{};
}
}  // namespace envoiCoopec::detail

namespace envoiCoopec {
QStringList enAttente() {
  return PreferencesStore::instance()
      .getStringList(QString::fromLatin1(kCleEnAttente))
      .value_or(QStringList());
}

QCoro::Task<Issue> envoyer(const EnvoiCoopec& envoi, QPointer<QWidget> ecran, QString idtrans,
                           Statut statut) {
  // Noted before the wait to tell a caller that gave no screen from one whose screen closed
  // meanwhile. Both end without a message bar.
  const bool avecEcran = !ecran.isNull();
  qInfo().noquote() << depuisUtf8(envoi.consoleDebut);
  if (statut) statut(depuisUtf8(envoi.statutDebut));
  detail::EchecEnvoi issue;
  try {
    issue = co_await detail::poster(envoi, idtrans);
  } catch (const std::exception& ex) {
    issue.texte = texteErreur(ex);
  }
  const QString& echec = issue.texte;
  // The pointer is tested again after the wait, since the screen may have been destroyed or hidden
  // during the request.
  const bool montrer = avecEcran && ecran && ecran->isVisible();
  if (echec.isEmpty()) {
    if (montrer) BarreMessage::montrer(ecran, depuisUtf8(envoi.succes), 4000);
    if (statut && ecran) statut(depuisUtf8(envoi.statutSucces));
  } else {
    if (montrer) BarreMessage::montrer(ecran, QStringLiteral("Erreur : ") + echec, 4000);
    // Compared by address, so this recognises the constant itself and not a copy with the same
    // content.
    if (statut && ecran && &envoi == &kOperations)
      statut(QStringLiteral("Erreur ! Vérifier votre connexion internet, puis réessayez"));
    qInfo().noquote() << depuisUtf8(envoi.consoleErreur) + echec;
  }
  qInfo().noquote() << depuisUtf8(envoi.consoleFin);
  co_return echec.isEmpty() ? Issue::Envoye : issue.rien ? Issue::Rien : Issue::Echec;
}

QCoro::Task<bool> envoyerTransaction(QPointer<QWidget> ecran, QString idtrans, Statut statut) {
  const Issue operations = co_await envoyer(kOperations, ecran, idtrans, statut);
  // Sent even when the first post failed, as each table is handled on its own.
  const Issue livre = co_await envoyer(kLivre, ecran, idtrans, statut);
  // Only Echec keeps the id pending. Envoye with Rien clears it, whereas Envoye with Echec keeps
  // it, and the next pass posts both tables again.
  const bool reste = operations == Issue::Echec || livre == Issue::Echec;
  marquerEnAttente(idtrans, reste);
  co_return !reste;
}

QCoro::Task<> renvoyerEnAttente() {
  // One pass at a time: the home may open again while a pass still waits for the server.
  static bool enCours = false;
  if (enCours) co_return;
  enCours = true;
  try {
    // enAttente returns a list of its own, so the loop is not disturbed when envoyerTransaction
    // removes ids from the stored one.
    for (const QString& id : enAttente()) co_await envoyerTransaction(nullptr, id);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Transactions en attente non renvoyées : ") +
                                texteErreurCourante(std::current_exception());
  }
  // Reached after a failure too, since the catch swallows everything; otherwise the flag would
  // stay set and block later passes until the program restarts.
  enCours = false;
}
}  // namespace envoiCoopec
