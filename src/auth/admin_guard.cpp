/*
 * Decides whether a protected action may go on, and keeps the setting behind that decision.
 * Sign-in data and enregistrer() write the switch and the admin password to the preferences;
 * actif() reads both back. autoriser() lets the action through when the gate is inactive and
 * otherwise hands over to verifier(), which opens the prompt with _correspond() as its test.
 */
#include "auth/admin_guard.h"

#include <sodium.h>

#include <QPointer>
#include <QWidget>

#include "auth/admin_guard_dialog.h"
#include "auth/preferences_protegees.h"
#include "core/en_texte.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString AdminGuard::kCleCondition = QStringLiteral("conditionner_suppression_commande");
const QString AdminGuard::kChemin = QStringLiteral("/meruva/mob/api_securite_admin.php");

namespace {
// Hashing first gives two digests of equal length, which sodium_memcmp needs, whatever the lengths
// of the texts.
bool egauxTempsConstant(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  unsigned char hx[crypto_generichash_BYTES], hy[crypto_generichash_BYTES];
  crypto_generichash(hx, sizeof hx, reinterpret_cast<const unsigned char*>(x.constData()),
                     static_cast<unsigned long long>(x.size()), nullptr, 0);
  crypto_generichash(hy, sizeof hy, reinterpret_cast<const unsigned char*>(y.constData()),
                     static_cast<unsigned long long>(y.size()), nullptr, 0);
  return sodium_memcmp(hx, hy, sizeof hx) == 0;
}

// Built outside the coroutine: GCC 12 chokes on string literals in a braced list there.
ChampsFormulaire champsGarde(const QString& ouiNon, const QString& mdp) {
  auto& prefs = PreferencesStore::instance();
  return {{QStringLiteral("action"), QStringLiteral("set")},
          {QStringLiteral("idm"), prefs.texte(QStringLiteral("idm"))},
          {QStringLiteral("email"), prefs.texte(QStringLiteral("email"))},
          {QStringLiteral("password"),
           PreferencesProtegees::lire(PreferencesProtegees::kPassword).value_or(QString())},
          {QStringLiteral("exiger"), ouiNon},
          {QStringLiteral("mdpadmin"), mdp}};
}
}  // namespace

void AdminGuard::appliquerDepuisConnexion(PreferencesStore& prefs, const QVariantMap& record) {
  // Only the exact text "oui" turns the switch on; another usable value, such as "1", is stored as
  // "non".
  const QString exiger = enTexte::champ(record, "exiger_mdp_suppression");
  if (!exiger.isEmpty() && exiger != QLatin1String("null"))
    prefs.setString(kCleCondition,
                    exiger == QLatin1String("oui") ? QStringLiteral("oui") : QStringLiteral("non"));

  // The older name counts only when the newer one is absent or null.
  const QVariant mdp = record.value(QStringLiteral("mdpadmin"));
  // Trimming comes before the test, so " null " is ignored just like "null".
  const QString propre =
      enTexte::valeur(mdp.isNull() ? record.value(QStringLiteral("mdp_admin")) : mdp).trimmed();
  if (!propre.isEmpty() && propre != QLatin1String("null"))
    PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, propre);
}

QString AdminGuard::mdpDepuis(PreferencesStore&) {
  const QString mdp =
      PreferencesProtegees::lire(PreferencesProtegees::kMdpAdmin).value_or(QString()).trimmed();
  if (mdp == QLatin1String("null") || mdp == QLatin1String("no")) return {};
  return mdp;
}

// The switch alone is not enough: with "oui" stored but no usable admin password, the gate counts
// as inactive and autoriser() does not ask.
bool AdminGuard::actif() {
  auto& prefs = PreferencesStore::instance();
  return prefs.texte(kCleCondition) == QLatin1String("oui") && !mdpDepuis(prefs).isEmpty();
}

bool AdminGuard::_correspond(const QString& saisi, const QString& mdpAdmin, const QString& mdpPropre) {
  const QString t = saisi.trimmed();
  // Blank input is refused before any comparison, and an empty stored password is skipped below,
  // so "nothing typed" cannot match "nothing stored".
  if (t.isEmpty()) return false;
  // Both comparisons always run, so the time says nothing about which one matched.
  const bool admin = !mdpAdmin.isEmpty() && egauxTempsConstant(mdpAdmin, t);
  const bool propre = !mdpPropre.isEmpty() && egauxTempsConstant(mdpPropre, t);
  return admin || propre;
}

QCoro::Task<bool> AdminGuard::autoriser(QWidget* contexte, QString raison) {
  if (!actif()) co_return true;
  // The pointer turns null if the widget is destroyed, so a vanished screen reads as a refusal.
  QPointer<QWidget> ecran(contexte);
  if (!ecran || !ecran->isVisible()) co_return false;
  co_return co_await verifier(ecran.data(), raison);
}

QCoro::Task<bool> AdminGuard::verifier(QWidget* contexte, QString raison) {
  auto& prefs = PreferencesStore::instance();
  const QString mdpAdmin = mdpDepuis(prefs);
  QString propre;
  // The user's own password is a second accepted answer only for the role "Admin"; for other roles
  // it stays empty and _correspond() skips it.
  if (prefs.texte(QStringLiteral("role")) == QLatin1String("Admin"))
    propre = PreferencesProtegees::lire(PreferencesProtegees::kPassword).value_or(QString());
  QPointer<QWidget> ecran(contexte);
  if (!ecran || !ecran->isVisible()) co_return false;
  // Both passwords are captured by value because the test runs later, while the dialog is open. A
  // preference changed in the meantime does not affect that prompt.
  DialogueAdminGuard::Accepte accepte = [mdpAdmin, propre](const QString& saisi) {
    return _correspond(saisi, mdpAdmin, propre);
  };
  co_return co_await DialogueAdminGuard::demander(ecran.data(), raison, std::move(accepte));
}

QCoro::Task<bool> AdminGuard::enregistrer(bool exiger, QString motDePasse) {
  auto& prefs = PreferencesStore::instance();
  const QString ouiNon = exiger ? QStringLiteral("oui") : QStringLiteral("non");
  const QString mdp = motDePasse.trimmed();
  // The local writes come before the request, so the new setting already applies here while the
  // server is being asked, and remains if it refuses.
  prefs.setString(kCleCondition, ouiNon);
  PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, mdp);
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kChemin, champsGarde(ouiNon, mdp),
                                                                       horloge::delaiMs(kDelaiRequeteMs));
  // The order matters: lireJson() has to succeed before r.json is read, and it runs only on a
  // successful reply.
  co_return r.ok() && r.lireJson() &&
      r.json.value(QStringLiteral("status")).toString() == QLatin1String("success");
}
