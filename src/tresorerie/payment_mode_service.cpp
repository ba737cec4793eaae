/*
 * Reads, seeds, adds and removes payment accounts, picking between a form exchange with the server
 * and the local compte_tresorerie table by the online flag each caller passes. Free functions
 * build the form fields, decode the replies and write the local rows, which leaves the coroutines
 * to await and choose a branch. Errors end in different ways: getPaymentModes turns them into a
 * fallback list and the two write operations into text for the user, while comptes lets them
 * through. Locally the database is awaited before the table is touched, and an empty read leads to
 * one seeding and a second read.
 */
#include "tresorerie/payment_mode_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace {

const QString kMessageSansEntreprise = QStringLiteral("Entreprise inconnue sur cet appareil.");
const QString kRefusServeur = QStringLiteral("Refus du serveur");
constexpr int kDelaiComptesMs = 30000;
// A hung server would otherwise leave every cash screen's mode list waiting for ever.
constexpr int kDelaiModesMs = 20000;

QString idmPreference() { return PreferencesStore::instance().texte(QStringLiteral("idm")); }

// The answer as a JSON object, whatever its HTTP status; a request that got no answer or a body
// that is no JSON object throws.
QJsonObject objetReponseComptes(ReponseServeur r) {
  // A 4xx or 5xx answer is let past this point and parsed like the others, so that a refusal
  // message carried in its JSON body can still reach the user.
  if (r.statutHttp == 0) r.leverSiEchec();
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  // Two causes end here. If the request itself went well, the body is reported as unreadable; if
  // it had already failed, say a 500 with an HTML page, the first failure and its text are kept
  // because they tell more than a parse error.
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurServeur(r.ok() ? EchecServeur::ReponseIllisible : r.echec,
                        r.ok() ? texteEchecServeur(EchecServeur::ReponseIllisible) : r.texteEchec());
  return doc.object();
}

// Nothing means accepted, so a refusal must always carry a text: an empty server message is
// replaced by kRefusServeur, or the user would be shown a blank error.
std::optional<QString> issueEcriture(const QJsonObject& reponse) {
  if (serveur::status(reponse)) return std::nullopt;
  const QString message = serveur::message(reponse);
  return message.isEmpty() ? kRefusServeur : message;
}

// The coroutines below build no braced list of their own: GCC 12 cannot keep one in a coroutine
// frame. Field lists, rows and statements are made here.
QStringList repliModes() { return {QStringLiteral("Cash")}; }

void journaliserModes(const std::exception& e) {
  qInfo().noquote() << QStringLiteral("Erreur chargement modes paiement: ") + texteErreur(e);
}

ChampsFormulaire champsIdmModes(const QString& idm) { return {{QStringLiteral("idm"), idm}}; }

// The fields depend on the action: "lister" sends action and idm, "ajouter" adds compte,
// "supprimer" adds id and then compte. For the two writes compte is sent even when empty, so the
// server gets the same set of fields each time.
ChampsFormulaire champsComptesPaiement(const QString& action, const QString& idm, const QString& compte = {},
                                       std::optional<qint64> id = std::nullopt) {
  ChampsFormulaire champs{{QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}};
  if (id) champs.append({QStringLiteral("id"), QString::number(*id)});
  if (!compte.isEmpty() || action != QLatin1String("lister"))
    champs.append({QStringLiteral("compte"), compte});
  return champs;
}

// Stricter than objetReponseComptes: this endpoint answers with a bare JSON array, so another
// status than 200 or another shape throws. getPaymentModes catches it and falls back to its
// default list.
QStringList nomsDeReponseModes(ReponseServeur r) {
  if (r.statutHttp == 0) r.leverSiEchec();
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("API error %1").arg(r.statutHttp));
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError)
    throw ErreurMeruva(QStringLiteral("Réponse illisible : ") + erreur.errorString());
  if (!doc.isArray()) throw ErreurMeruva(QStringLiteral("Réponse illisible : liste attendue"));
  QStringList noms;
  for (const QJsonValue& v : doc.array()) noms << serveur::texte(v);
  return noms;
}

// Entries that are not objects are skipped, and data that is no array gives an empty list instead
// of an error.
Rows lignesDeReponseComptes(const QJsonObject& reponse) {
  Rows lignes;
  const QJsonValue data = serveur::data(reponse);
  if (data.isArray())
    for (const QJsonValue& v : data.toArray())
      if (v.isObject()) lignes << v.toObject().toVariantMap();
  return lignes;
}

// In name order, the first of several names that differ only by case standing for them all.
Rows comptesParNom(Rows brutes) {
  // The comparison is case-sensitive and puts capitals first, and the stable sort keeps the read
  // order of identical names. Both decide which spelling survives the loop below: from "cash",
  // "Cash" and "CASH", the order is "CASH", "Cash", "cash" and only "CASH" is kept.
  std::stable_sort(brutes.begin(), brutes.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("compte")).toString() < b.value(QStringLiteral("compte")).toString();
  });
  Rows lignes;
  QSet<QString> vus;
  for (const Row& r : brutes) {
    const QString nom = r.value(QStringLiteral("compte")).toString().toLower();
    if (vus.contains(nom)) continue;
    vus.insert(nom);
    lignes << r;
  }
  return lignes;
}

// A removed account of the same exact name comes back with its old row id.
void ajouterLocal(const QString& nom, const QString& idm) {
  // The lookup has no test on status, so it finds live and removed rows alike. Adding a name that
  // is already live merely writes status 0 again and makes no second row.
  auto& db = DatabaseService::instance();
  const Rows existant = db.rawQuery(
      QStringLiteral("SELECT id FROM compte_tresorerie WHERE idm = ? AND compte = ? LIMIT 1"), {idm, nom});
  if (!existant.isEmpty())
    db.update(QStringLiteral("compte_tresorerie"), {{QStringLiteral("status"), 0}}, QStringLiteral("id = ?"),
              {existant.first().value(QStringLiteral("id"))});
  else
    db.insert(QStringLiteral("compte_tresorerie"), comptesPaiement::ligne(nom, idm));
}

// The row is marked with status 1 and not erased, which is what lets ajouterLocal find the name
// later and bring it back.
void supprimerLocal(qint64 id) {
  DatabaseService::instance().update(QStringLiteral("compte_tresorerie"), {{QStringLiteral("status"), 1}},
                                     QStringLiteral("id = ?"), {id});
}

}  // namespace

PaymentModeService& PaymentModeService::instance() {
  static PaymentModeService service;
  return service;
}

const QStringList& PaymentModeService::defauts() { return comptesPaiement::defauts(); }

bool PaymentModeService::enLigne() {
  return PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui");
}

QCoro::Task<QStringList> PaymentModeService::getPaymentModes(bool online) {
  const QString idm = idmPreference();
  if (idm.isEmpty()) co_return repliModes();
  QStringList noms;
  try {
    if (online) {
      const ReponseServeur r = co_await ServeurClient::instance().get(
          QString::fromLatin1(kCheminModes), champsIdmModes(idm), horloge::delaiMs(kDelaiModesMs));
      noms = nomsDeReponseModes(r);
    } else {
      co_await DatabaseService::instance().database();
      noms = comptesPaiement::noms(idm);
      // seedDefaults swallows its own errors, so this second read may still be empty; the test
      // after the try block then supplies the fallback.
      if (noms.isEmpty()) {
        co_await seedDefaults(idm);
        noms = comptesPaiement::noms(idm);
      }
    }
  } catch (const std::exception& e) {
    journaliserModes(e);
    noms.clear();
  }
  if (noms.isEmpty()) co_return repliModes();
  co_return noms;
}

// A failure is logged and goes no further, so callers must read the table again to know the
// outcome. The preference replaces an absent idm only: one given as an empty string ends the call
// without writing.
QCoro::Task<> PaymentModeService::seedDefaults(std::optional<QString> idm) {
  const QString firme = idm ? *idm : idmPreference();
  if (firme.isEmpty()) co_return;
  try {
    co_await DatabaseService::instance().database();
    comptesPaiement::semerDefauts(firme);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Seed modes de paiement ignoré: ") + texteErreur(e);
  }
}

// There is no try block here, unlike in getPaymentModes: a caller has to tell "no accounts" from
// "could not read them". An empty idm gives no rows without any access to server or database.
QCoro::Task<Rows> PaymentModeService::comptes(QString idm, bool online) {
  if (idm.isEmpty()) co_return Rows();
  if (online) {
    const ChampsFormulaire champs = champsComptesPaiement(QStringLiteral("lister"), idm);
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(kCheminComptes), champs, horloge::delaiMs(kDelaiComptesMs));
    co_return lignesDeReponseComptes(objetReponseComptes(r));
  }
  co_await DatabaseService::instance().database();
  Rows brutes = comptesPaiement::vivants(idm);
  if (brutes.isEmpty()) {
    co_await seedDefaults(idm);
    brutes = comptesPaiement::vivants(idm);
  }
  co_return comptesParNom(brutes);
}

// The parameters are taken by value because the coroutine suspends on the server or the database,
// and references to a caller's temporaries could be dead when it resumes. The name is trimmed
// before the test, so one made of spaces is refused.
QCoro::Task<std::optional<QString>> PaymentModeService::ajouterCompte(QString nom, QString idm, bool online) {
  nom = nom.trimmed();
  if (nom.isEmpty()) co_return QStringLiteral("Donnez un nom au compte.");
  if (idm.isEmpty()) co_return kMessageSansEntreprise;
  std::optional<QString> issue;
  try {
    if (online) {
      const ChampsFormulaire champs = champsComptesPaiement(QStringLiteral("ajouter"), idm, nom);
      const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
          QString::fromLatin1(kCheminComptes), champs, horloge::delaiMs(kDelaiComptesMs));
      issue = issueEcriture(objetReponseComptes(r));
    } else {
      co_await DatabaseService::instance().database();
      ajouterLocal(nom, idm);
    }
  } catch (const std::exception& e) {
    issue = texteErreur(e);
  }
  co_return issue;
}

// Locally the id alone selects the row; nom is used only in the server form, beside the id.
QCoro::Task<std::optional<QString>> PaymentModeService::supprimerCompte(qint64 id, QString idm, bool online,
                                                                        QString nom) {
  if (idm.isEmpty()) co_return kMessageSansEntreprise;
  std::optional<QString> issue;
  try {
    if (online) {
      const ChampsFormulaire champs = champsComptesPaiement(QStringLiteral("supprimer"), idm, nom, id);
      const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
          QString::fromLatin1(kCheminComptes), champs, horloge::delaiMs(kDelaiComptesMs));
      issue = issueEcriture(objetReponseComptes(r));
    } else {
      co_await DatabaseService::instance().database();
      supprimerLocal(id);
    }
  } catch (const std::exception& e) {
    issue = texteErreur(e);
  }
  co_return issue;
}
