/*
 * Builds the row of a tax payment, records it, and looks up taxpayers and receipts. Each operation
 * that reads or writes data takes one of two paths on the context's enLigne: a form post to the
 * tax endpoint, or the local database once its opening has been awaited. A payment goes through
 * ligne, then enregistrer, which online turns the row into form fields through champs and cles.
 * Recording and the receipt lookup report failures by throwing, while the taxpayer search turns
 * them into an empty list.
 */
#include "secteurs/taxes/paiement_taxes.h"

#include <QDebug>
#include <QJsonArray>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/serveur_client.h"

namespace paiementTaxes {
namespace {
constexpr int kDelaiEnregistrement = 20000;
constexpr int kDelaiRecu = 15000;

ChampsFormulaire champsRecherche(const ContexteTaxes& c, const QString& texte) {
  return {{QStringLiteral("action"), QStringLiteral("search_contribuable")},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("q"), texte}};
}

ChampsFormulaire champsRecu(const ContexteTaxes& c, const QString& iu) {
  return {{QStringLiteral("action"), QStringLiteral("get_recu")},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("iu"), iu}};
}

// The text is wrapped once and bound three times, so "243" becomes "%243%" and finds a name, a
// code or a telephone holding it anywhere. The firm comes first in the arguments because its
// placeholder comes first in the statement.
Rows contribuablesLocaux(const ContexteTaxes& c, const QString& texte) {
  const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
  return DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT nom_contribuable, code_contribuable, telephone FROM contribuables WHERE idm=? AND "
          "status='0' AND (nom_contribuable LIKE ? OR code_contribuable LIKE ? OR telephone LIKE ?) "
          "LIMIT 10"),
      {c.idm, motif, motif, motif});
}

// The answer's body as a JSON object whatever the HTTP status; the failure's text otherwise.
QJsonObject corps(ReponseServeur& rep) {
  // A status of 0 means that no HTTP answer came, so there is no body to read.
  if (rep.statutHttp == 0) throw ErreurMeruva(QStringLiteral("Exception: ") + rep.texteEchec());
  // The failure is cleared before parsing so that an error status does not hide the JSON body,
  // whose own message the callers want to show.
  rep.echec = EchecServeur::Aucun;
  if (!rep.lireJson()) throw ErreurMeruva(QStringLiteral("Exception: ") + rep.texteEchec());
  return rep.json;
}
}  // namespace
}  // namespace paiementTaxes

namespace paiementTaxes {
// This list decides what champs sends and in which order. A key added to the row by ligne but not
// here reaches the local table and not the server.
const QStringList& cles() {
  static const QStringList c{QStringLiteral("date_operation"),
                             QStringLiteral("heure"),
                             QStringLiteral("libelle_taxes"),
                             QStringLiteral("iu_libelle_taxes"),
                             QStringLiteral("iu_service_taxes"),
                             QStringLiteral("nom_service"),
                             QStringLiteral("idm"),
                             QStringLiteral("id_suc"),
                             QStringLiteral("montant"),
                             QStringLiteral("devise"),
                             QStringLiteral("user"),
                             QStringLiteral("nom_user"),
                             QStringLiteral("mode_paiement"),
                             QStringLiteral("iu"),
                             QStringLiteral("code_contribuable"),
                             QStringLiteral("nom_contribuable"),
                             QStringLiteral("tel_contribuable"),
                             QStringLiteral("status")};
  return c;
}

const QStringList& modesDeSecours() {
  static const QStringList m{QStringLiteral("Cash"), QStringLiteral("Virement"), QStringLiteral("MPESA"),
                             QStringLiteral("Orange Money")};
  return m;
}

// The match is on a part of the name, in lower case: "Orange Money" becomes "orange money", holds
// "orange" and gives true, while "Virement" holds none of the words and gives false.
bool estModeMobile(const QString& mode) {
  const QString bas = mode.toLower();
  for (const char* mot : {"mpesa", "orange", "airtel", "afrimoney", "mobile money"})
    if (bas.contains(QLatin1String(mot))) return true;
  return false;
}

// Two identifiers meet here: the label's own iu goes under iu_libelle_taxes, and the payment's iu,
// given by the caller, goes under iu. The service's key also changes, from iu_service_taxe in the
// label to iu_service_taxes in the payment.
Row ligne(const Row& libelle, double montant, const QString& devise, const QString& mode,
          const ContribuableChoisi& contribuable, const QString& iu, const ContexteTaxes& c,
          const Collecteur& qui, const QDateTime& moment) {
  Row r;
  r.insert(QStringLiteral("date_operation"), moment.date().toString(formatsDate::kJourStocke));
  r.insert(QStringLiteral("heure"), moment.time().toString(formatsDate::kHeure));
  r.insert(QStringLiteral("libelle_taxes"), enTexte::champ(libelle, "libelle"));
  r.insert(QStringLiteral("iu_libelle_taxes"), enTexte::champ(libelle, "iu"));
  r.insert(QStringLiteral("iu_service_taxes"), enTexte::champ(libelle, "iu_service_taxe"));
  r.insert(QStringLiteral("nom_service"), enTexte::champ(libelle, "nom_service"));
  r.insert(QStringLiteral("idm"), c.idm);
  r.insert(QStringLiteral("id_suc"), c.idSuc);
  // The amount stays a number in the row, which lets the local report sum it; champs turns it into
  // text for the server.
  r.insert(QStringLiteral("montant"), montant);
  r.insert(QStringLiteral("devise"), devise);
  r.insert(QStringLiteral("user"), qui.email);
  r.insert(QStringLiteral("nom_user"), qui.nom);
  r.insert(QStringLiteral("mode_paiement"), mode);
  r.insert(QStringLiteral("iu"), iu);
  r.insert(QStringLiteral("code_contribuable"), contribuable.code);
  r.insert(QStringLiteral("nom_contribuable"), contribuable.nom);
  r.insert(QStringLiteral("tel_contribuable"), contribuable.telephone);
  r.insert(QStringLiteral("status"), QStringLiteral("0"));
  return r;
}

ChampsFormulaire champs(const Row& ligne) {
  ChampsFormulaire f{{QStringLiteral("action"), QStringLiteral("save_operation")}};
  for (const QString& cle : cles()) {
    const QVariant v = ligne.value(cle);
    f << qMakePair(cle,
                   cle == QLatin1String("montant") ? montants::formatSimple(v.toDouble()) : v.toString());
  }
  return f;
}

// The arguments are taken by value because the coroutine is suspended during the request and may
// outlive the caller's variables. Online, the payment is not written to the local table.
QCoro::Task<> enregistrer(ContexteTaxes c, Row ligne) {
  if (c.enLigne) {
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(taxesDonnees::kChemin), champs(ligne), kDelaiEnregistrement);
    const QJsonObject json = corps(rep);
    if (!serveur::status(json)) {
      const QString message = serveur::message(json);
      throw ErreurMeruva(QStringLiteral("Exception: ") +
                         (message.isEmpty() ? QStringLiteral("Erreur") : message));
    }
    co_return;
  }
  // The opening is awaited before the insert, which is a plain synchronous call. With
  // Conflit::Replace, recording the same iu again replaces the row instead of adding a second
  // payment.
  co_await DatabaseService::instance().database();
  DatabaseService::instance().insert(QStringLiteral("operations_paiement_taxes"), ligne, Conflit::Replace);
}

QCoro::Task<Rows> chercherContribuables(ContexteTaxes c, QString texte) {
  try {
    if (c.enLigne) {
      // The lenient form: the list is read whatever the status says.
      ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
          QString::fromLatin1(taxesDonnees::kChemin), champsRecherche(c, texte), 15000);
      // Another status or an unreadable body gives an empty list without a warning; the log below
      // is for exceptions.
      if (rep.statutHttp != 200 || !rep.lireJson()) co_return Rows{};
      Rows lignes;
      for (const QJsonValue& v : rep.json.value(QLatin1String("data")).toArray())
        lignes << v.toObject().toVariantMap();
      co_return lignes;
    }
    co_await DatabaseService::instance().database();
    co_return contribuablesLocaux(c, texte);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur recherche contribuable: ") + texteErreur(e);
    co_return Rows{};
  }
}

// The service's name needs its own alias because o.* already brings a nom_service column, and a
// row holds one value per key.
QString sqlRecu() {
  return QStringLiteral(
      "SELECT o.*, (SELECT s.nom_service FROM services_taxes s WHERE s.iu = o.iu_service_taxes LIMIT 1) AS "
      "nom_service_lu FROM operations_paiement_taxes o WHERE o.iu=? AND o.idm=? AND o.status='0' LIMIT 1");
}

QCoro::Task<std::optional<Row>> chercherRecu(ContexteTaxes c, QString iu) {
  // An empty iu ends the search before any request or query.
  if (iu.isEmpty()) co_return std::nullopt;
  if (c.enLigne) {
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(taxesDonnees::kChemin), champsRecu(c, iu), kDelaiRecu);
    const QJsonObject json = corps(rep);
    if (!serveur::status(json)) {
      const QString message = serveur::message(json);
      // The refusal has its own type, so a caller can tell the server's "no" from a failed
      // exchange by catching RefusRecu before ErreurMeruva.
      throw RefusRecu(message.isEmpty() ? QStringLiteral("Reçu introuvable") : message);
    }
    const QJsonValue data = json.value(QLatin1String("data"));
    // Without this test, a list or a missing value would pass through toObject as an empty
    // receipt.
    if (!data.isObject()) throw ErreurMeruva(QStringLiteral("la réponse ne contient pas de reçu"));
    co_return data.toObject().toVariantMap();
  }
  co_await DatabaseService::instance().database();
  const Rows lignes = DatabaseService::instance().rawQuery(sqlRecu(), {iu, c.idm});
  if (lignes.isEmpty()) co_return std::nullopt;
  // The row is copied because the result list is const. The take below also removes the helper
  // key, and a service absent from the register leaves the name null.
  Row r = lignes.first();
  // The services register's name, not the copy taken at payment time.
  r.insert(QStringLiteral("nom_service"), r.take(QStringLiteral("nom_service_lu")));
  co_return r;
}

}  // namespace paiementTaxes
