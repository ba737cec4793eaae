#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/serveur_client.h"

class QWidget;

// The sign-up of a new firm, without its screen: choices, checks, the request and what an
// accepted sign-up stores.
namespace inscription {

inline constexpr auto kCheminSignup = "/meruva/mob/signup.php";
inline constexpr auto kCheminCategories = "/meruva/mob/recuperer_categories.php";
inline constexpr auto kCheminMentions = "/mentions_legales_quovane.php";
// Preference holding the host of the legal-notices page; the account server's host when absent.
inline constexpr auto kCleHoteMentions = "hote_mentions_legales";
// The request gets an end, so that a silent server cannot keep the form busy for ever.
inline constexpr int kDelaiInscriptionMs = 30000;

const QStringList& devises();
// The portrait list and the landscape one differ only in the order of three names.
QStringList secteurs(bool paysage);

// What the form holds when "S'enregistrer" is pressed.
struct Saisie {
  QString nom, entreprise, adresse, email, motDePasse;
  QString devise, secteur;  // empty: nothing chosen
  QString telephone;        // last reported by the telephone field
  QString codePays = QStringLiteral("243");
  bool telephoneValide = false;
  QString deviceId, deviceName;
};

// Field name ("nom", "entreprise", "adresse", "devise", "secteur", "email", "mdp") -> message,
// for every field that fails. Only emptiness counts: spaces pass.
QMap<QString, QString> verifier(const Saisie& s);
bool telephoneAccepte(const Saisie& s);

// The form fields of the sign-up, in the order the server reads them.
ChampsFormulaire champsRequete(const Saisie& s);

// What the sign-up request came to.
enum class Issue { Acceptee, CodeRequis, Refusee, ErreurHttp, Echec };
struct Resultat {
  Issue issue = Issue::Echec;
  QJsonObject reponse;
  QString message;  // refusal text, or the error text of a failure
};
QCoro::Task<Resultat> envoyer(Saisie s);
// Reads an answer (or a code verification's answer) the way the screen does.
Resultat lireReponse(const ReponseServeur& r);

// Accepting: the sign-in keys, then the user row (portrait sets `meruva` to "oui" in the answer
// first). Throws when a write fails.
QCoro::Task<> enregistrerCompte(QJsonObject reponse, bool portrait);

// The firm's categories after sign-up; bars only while `ecran` lives. Never fails.
QCoro::Task<> synchroniserCategories(QPointer<QWidget> ecran);

// The legal-notices page address, and the way it opens (the system browser unless a test or an
// embedded view replaces it).
QUrl adresseMentionsLegales();
using OuvreurUrl = std::function<bool(const QUrl&)>;
void setOuvreurUrl(OuvreurUrl ouvreur);  // empty: back to the system browser
bool ouvrirMentionsLegales();

}  // namespace inscription
