/*
 * Saves a profile on the device, posts it to the server and keeps the whole of it as one pending
 * update until a post is accepted. Callers write locally first, then call pousser, and on its
 * result either forget or store the pending copy; rejouerSiEnAttente posts later from the stored
 * JSON. A changed password is applied locally only after the server accepted it, since pousser
 * needs the earlier one as proof. The reason of the last failure lives in one static string, read
 * by message and derniereErreur.
 */
#include "profil/profil_local_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <cmath>

#include "auth/mot_de_passe_local.h"
#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace {
// Built on first use and shared by all calls, so a later pousser replaces the reason left by an
// earlier one.
QString& derniereErreurProfil() {
  static QString e;
  return e;
}

void journalProfil(const QString& debut, const QString& erreur) {
  qInfo().noquote() << debut + erreur + QStringLiteral(")");
}

QString emailCourantProfil() { return PreferencesStore::instance().texte(QStringLiteral("email")); }
}  // namespace

const QString ProfilLocalService::kChemin = QStringLiteral("/meruva/mob/signup10.php");

const QStringList& ProfilLocalService::champsEnvoyes() {
  static const QStringList c{QStringLiteral("nom"),
                             QStringLiteral("password"),
                             QStringLiteral("taux"),
                             QStringLiteral("email"),
                             QStringLiteral("civilite"),
                             QStringLiteral("entreprise"),
                             QStringLiteral("info"),
                             QStringLiteral("adresse"),
                             QStringLiteral("telephone"),
                             QStringLiteral("code_pays"),
                             QStringLiteral("mentionfacture"),
                             QStringLiteral("nomsuccursale"),
                             QStringLiteral("mentionproforma")};
  return c;
}

// Two names differ between the form sent and the device. An empty result means that
// enregistrerLocal skips the field: password, email and code_pays fall there.
QString ProfilLocalService::cleLocale(const QString& champ) {
  if (champ == QLatin1String("mentionfacture")) return QStringLiteral("mention_facture");
  if (champ == QLatin1String("mentionproforma")) return QStringLiteral("mention_proforma");
  static const QStringList locaux{QStringLiteral("nom"),        QStringLiteral("civilite"),
                                  QStringLiteral("entreprise"), QStringLiteral("info"),
                                  QStringLiteral("adresse"),    QStringLiteral("telephone"),
                                  QStringLiteral("taux"),       QStringLiteral("nomsuccursale")};
  return locaux.contains(champ) ? champ : QString();
}

QCoro::Task<> ProfilLocalService::enregistrerLocal(ProfilTexte profil) {
  QList<QPair<QString, QString>> colonnes;
  for (auto it = profil.cbegin(); it != profil.cend(); ++it) {
    const QString cle = cleLocale(it.key());
    if (!cle.isEmpty()) colonnes.append({cle, it.value()});
  }
  auto& prefs = PreferencesStore::instance();
  // The preferences are written before the database is tried, so a failure there still leaves the
  // new identity on the device.
  prefs.ecrireEnLot([&] {
    for (const auto& [cle, valeur] : colonnes) prefs.setString(cle, valeur);
  });
  const QString email = emailCourantProfil();
  // With no column the statement would read SET followed by WHERE, and with no email there is no
  // row to aim at.
  if (email.isEmpty() || colonnes.isEmpty()) co_return;
  try {
    auto& db = DatabaseService::instance();
    co_await db.database();
    // A profile of nom = A and taux = 2 gives "UPDATE login SET nom = ?, taux = ? WHERE email = ?"
    // with the values A, 2 and the email, which must stay last to meet the last placeholder.
    QStringList affectations;
    QVariantList valeurs;
    for (const auto& [cle, valeur] : colonnes) {
      affectations.append(cle + QStringLiteral(" = ?"));  // names from the table above only
      valeurs.append(valeur);
    }
    valeurs.append(email);
    db.rawUpdate(QStringLiteral("UPDATE login SET ") + affectations.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE email = ?"),
                 valeurs);
  } catch (const std::exception& e) {
    journalProfil(QStringLiteral("ProfilLocal : table login non mise a jour ("), texteErreur(e));
  }
}

QCoro::Task<std::optional<QJsonObject>> ProfilLocalService::pousser(ProfilTexte profil) {
  ChampsFormulaire champs;
  // A field absent from the profile goes as an empty text, so the request carries all the names
  // each time.
  for (const QString& c : champsEnvoyes()) champs.append({c, profil.value(c)});
  // The server changes a password only for whoever proves the current one.
  const QString actuel = PreferencesProtegees::lire(PreferencesProtegees::kPassword).value_or(QString());
  // With old1234 stored and new5678 in the profile, old1234 goes along; when the two are equal, or
  // none is stored, the field is left out.
  if (!actuel.isEmpty() && actuel != profil.value(QStringLiteral("password")))
    champs.append({QStringLiteral("ancien_password"), actuel});
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kChemin, champs, kDelaiMs);
  QString& raison = derniereErreurProfil();
  // Status 0 stands for no HTTP answer at all; only this failure is also logged.
  if (r.statutHttp == 0) {
    raison =
        QStringLiteral("Pas de connexion : enregistré sur ce poste, et envoyé dès que le réseau revient.");
    journalProfil(QStringLiteral("ProfilLocal : envoi impossible ("),
                  r.detail.isEmpty() ? r.texteEchec() : r.detail);
    co_return std::nullopt;
  }
  if (r.statutHttp != 200) {
    raison = QStringLiteral("Le serveur a répondu ") + QString::number(r.statutHttp) + QStringLiteral(".");
    co_return std::nullopt;
  }
  if (!r.lireJson()) {
    raison = QStringLiteral("Le serveur a renvoyé une réponse inattendue.");
    co_return std::nullopt;
  }
  if (serveur::status(r.json)) {
    raison.clear();
    co_return r.json;
  }
  const QString message = serveur::message(r.json);
  raison = message.isEmpty() ? QStringLiteral("Le serveur a refusé.") : message;
  co_return std::nullopt;
}

void ProfilLocalService::mettreEnAttente(const ProfilTexte& profil) {
  // There is a single slot: a second call replaces the profile waiting there. A write failure is
  // logged, not thrown.
  try {
    QJsonObject o;
    for (auto it = profil.cbegin(); it != profil.cend(); ++it) o.insert(it.key(), it.value());
    PreferencesProtegees::ecrire(PreferencesProtegees::kProfilEnAttente,
                                 QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
  } catch (const std::exception& e) {
    journalProfil(QStringLiteral("ProfilLocal : mise en attente impossible ("), texteErreur(e));
  }
}

void ProfilLocalService::oublierAttente() {
  PreferencesProtegees::effacer(PreferencesProtegees::kProfilEnAttente);
}

bool ProfilLocalService::enAttente() {
  return PreferencesStore::instance().containsKey(PreferencesProtegees::kProfilEnAttente);
}

QCoro::Task<bool> ProfilLocalService::rejouerSiEnAttente() {
  if (!enAttente()) co_return false;
  const auto texte = PreferencesProtegees::lire(PreferencesProtegees::kProfilEnAttente);
  const QJsonDocument doc = QJsonDocument::fromJson(texte.value_or(QString()).toUtf8());
  // Content that cannot be read or is no JSON object is dropped, or it would be tried again at
  // each replay.
  if (!texte || !doc.isObject()) {
    oublierAttente();
    co_return false;
  }
  ProfilTexte profil;
  const QJsonObject o = doc.object();
  for (auto it = o.constBegin(); it != o.constEnd(); ++it)
    profil.insert(it.key(), serveur::texte(it.value()));
  const auto reponse = co_await pousser(profil);
  // Offline or refused, the update stays pending for another try.
  if (!reponse) co_return false;
  const QString mdp = profil.value(QStringLiteral("password"));
  // After the send, because pousser compares the profile's password with the stored one to decide
  // on ancien_password; stored earlier, the two would be equal and the proof left out.
  if (!mdp.isEmpty()) co_await appliquerMotDePasse(mdp);
  oublierAttente();
  co_return true;
}

QCoro::Task<> ProfilLocalService::appliquerMotDePasse(QString motDePasse) {
  // Outside the try: a failure here reaches the caller, while one on the login row is only logged.
  PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, motDePasse);
  const QString email = emailCourantProfil();
  if (email.isEmpty()) co_return;
  try {
    auto& db = DatabaseService::instance();
    co_await db.database();
    db.rawUpdate(QStringLiteral("UPDATE login SET mdp = ?, password = ? WHERE email = ?"),
                 {MotDePasseLocal::hacher(motDePasse), MotDePasseLocal::hacher(motDePasse), email});
  } catch (const std::exception& e) {
    journalProfil(QStringLiteral("ProfilLocal : mot de passe local non ecrit ("), texteErreur(e));
  }
}

QString ProfilLocalService::message(bool envoye) {
  if (envoye)
    return QStringLiteral("Profil mis à jour. Les autres postes l'auront à leur prochaine connexion.");
  const QString raison = derniereErreurProfil();
  return QStringLiteral("Enregistré sur ce poste. ") +
         (raison.isEmpty() ? QStringLiteral("L'envoi au serveur se fera dès que la connexion revient.")
                           : raison);
}

QString ProfilLocalService::derniereErreur() { return derniereErreurProfil(); }

void ProfilLocalService::reinitialiserEtat() { derniereErreurProfil().clear(); }
