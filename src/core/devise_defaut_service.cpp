/*
 * Saves an invoice setting on the device and, for an administrator, on the server, and applies the
 * working currency received from it. `enregistrerReglageFacture` does the saving for both this
 * service and the franc invoicing one, each passing its own string for the reason.
 * `DeviseDefautService::message` then builds the screen text from the result and that string, so
 * it follows the save.
 */
#include "core/devise_defaut_service.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString DeviseDefautService::kChemin = QStringLiteral("/meruva/mob/api_facture_reglages.php");

namespace {

// One string for the whole process: each save that ends replaces or clears it.
QString& raisonDevise() {
  static QString raison;
  return raison;
}

// Built outside the coroutine: GCC 12 cannot keep a braced list in a coroutine frame.
ChampsFormulaire champsReglageFacture(const ReglageFacture& r, const QString& idm, const QString& id) {
  return {{QStringLiteral("action"), r.action},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id"), id},
          {r.cle, r.valeur}};
}

}  // namespace

// Works from the nearest store outwards: preference, `login` row, then server. A false result
// therefore often means that the device has the new value and the firm does not. `raison` must
// outlive the suspension, and `reglage` is taken by value for the same reason.
QCoro::Task<bool> enregistrerReglageFacture(ReglageFacture reglage, QString* raison) {
  PreferencesStore& prefs = PreferencesStore::instance();
  try {
    prefs.setString(reglage.cle, reglage.valeur);
  } catch (const std::exception& e) {
    *raison = texteErreur(e);
    // Nothing else is tried when the preference itself cannot be written.
    co_return false;
  }
  const QString email = prefs.texte(QStringLiteral("email"));
  if (!email.isEmpty()) {
    // An offline sign-in reads the setting back from the user's row.
    try {
      // A failure here is only logged: the preference is already saved and the server can still be
      // reached.
      DatabaseService::instance().update(QStringLiteral("login"), Row{{reglage.cle, reglage.valeur}},
                                         QStringLiteral("email = ?"), {email});
    } catch (const std::exception& e) {
      qWarning().noquote() << reglage.prefixeJournal + QStringLiteral(" : table login non mise a jour (") +
                                  texteErreur(e) + QLatin1Char(')');
    }
  }

  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString id = prefs.texte(QStringLiteral("id"));
  // Tested after the local writes, which stay in place without a complete session.
  if (idm.isEmpty() || id.isEmpty()) {
    *raison = QStringLiteral("Session incomplète : reconnectez-vous.");
    co_return false;
  }
  // " Admin " passes, as the role is trimmed and lowered. Other roles stop here with the setting
  // applied locally.
  if (prefs.texte(QStringLiteral("role")).trimmed().toLower() != QLatin1String("admin")) {
    *raison = reglage.raisonNonAdministrateur;
    co_return false;
  }

  const ChampsFormulaire champs = champsReglageFacture(reglage, idm, id);
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      DeviseDefautService::kChemin, champs, horloge::delaiMs(DeviseDefautService::kDelaiRequeteMs));
  const ReponseReglage lue = lireReponseReglage(r);
  switch (lue.nature) {
    case ReponseReglage::StatutHttp:
      *raison = QStringLiteral("Le serveur a répondu %1.").arg(lue.statutHttp);
      co_return false;
    case ReponseReglage::Succes:
      // Removes the reason an earlier failed save may have left, which `message` would otherwise
      // find.
      raison->clear();
      co_return true;
    case ReponseReglage::Autre:
      *raison = lue.raison;
      co_return false;
    case ReponseReglage::SansReponse:
      break;
  }
  // Reached only without an answer from the server: the technical error goes to the log and the
  // user gets a plainer text.
  qInfo().noquote() << reglage.prefixeJournal + QStringLiteral(" : envoi impossible (") + lue.erreur +
                           QLatin1Char(')');
  *raison = QStringLiteral("Appliqué sur ce poste. Les autres postes l'auront dès que la connexion revient.");
  co_return false;
}

std::optional<QString> DeviseDefautService::lire(const QVariant& valeur) {
  // " usd " gives "USD", and a null sent as the text "null" counts as no value.
  const QString code = valeur.toString().trimmed().toUpper();
  if (code.isEmpty() || code == QLatin1String("NULL")) return std::nullopt;
  return code;
}

void DeviseDefautService::appliquerDepuisServeur(PreferencesStore& prefs, const QVariant& valeur) {
  if (const auto code = lire(valeur)) prefs.setString(QStringLiteral("devise"), *code);
}

QCoro::Task<bool> DeviseDefautService::enregistrer(QString code) {
  // An empty code is refused before any write, so the current currency stays.
  const std::optional<QString> lu = lire(code);
  if (!lu) {
    raisonDevise() = QStringLiteral("Devise vide.");
    co_return false;
  }
  // Stores the cleaned code, not the text received.
  ReglageFacture reglage{QStringLiteral("devise"), *lu, QStringLiteral("ecrire_devise"),
                         QStringLiteral("DeviseDefaut"),
                         QStringLiteral("Appliqué sur ce poste seulement : seul l'administrateur change la "
                                        "devise de l'entreprise.")};
  co_return co_await enregistrerReglageFacture(std::move(reglage), &raisonDevise());
}

QString DeviseDefautService::message(bool resultat, const QString& code) {
  const QString h = QStringLiteral("Devise de travail : ") + code + QLatin1Char('.');
  // Case is ignored, so "fc" draws no warning; "EUR" does, whether or not the save succeeded.
  const QString majuscules = code.toUpper();
  const QString w =
      majuscules == QLatin1String("FC") || majuscules == QLatin1String("USD")
          ? QString()
          : QStringLiteral(
                " L'application ne connaît pas de taux pour cette monnaie : les conversions et les "
                "équivalences ne s'imprimeront pas.");
  if (resultat)
    return h +
           QStringLiteral(
               " Enregistrée pour la succursale : les autres postes l'appliqueront dans la minute.") +
           w;
  // Either the reason or the warning may be empty, and the trim removes the space that would then
  // be left.
  return (h + QLatin1Char(' ') + raisonDevise() + w).trimmed();
}

QString DeviseDefautService::raisonDerniereSauvegarde() { return raisonDevise(); }

void DeviseDefautService::reinitialiserEtat() { raisonDevise().clear(); }
