#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class Executor;

// The signed-in context every screen reads from the preference store, and the local `login` row
// that lets the same user sign in later without a network. Sign-in and sign-up both write it.
//
// `email` is always written last: a non-empty `email` is what the home router takes for a signed-in
// user, so a failure midway must not leave a half context behind it.
namespace contexte {

// A server answer as a record: JSON null stays null, numbers keep their JSON text form.
QVariantMap depuisJson(const QJsonObject& reponse);
// Text form of a record value: "null" when missing or null, whole numbers without ".0".
QString texteValeur(const QVariant& valeur);

struct OptionsContexte {
  // The record is a local `login` row (offline sign-in) rather than a server answer: the cashier
  // flag is then read from the column `caisser`.
  bool depuisLigneLocale = false;
  // The user's password to keep (protected); empty keeps none.
  QString motDePasse;
  // `meruva` from the record (portrait offline) rather than "oui".
  bool meruvaDuRecord = false;
  // Start the device-position report once `idm` and `email` are written.
  bool rapportPosition = true;
};

// The fixed list of keys with their defaults (portrait sign-in, sign-up, every offline sign-in),
// with the currency, franc-invoicing, admin-gate and firm-option appliers. Throws when a write fails.
void ecrireContexte(const QVariantMap& record, const OptionsContexte& options);

// Landscape online sign-in: every top-level field of the answer under its own name (passwords
// excepted, `mdpadmin` protected), then the typed password (protected) and `meruva` = "oui".
void ecrireContexteComplet(const QVariantMap& reponse, const QString& motDePasseSaisi);

// Stores the user's branch of a sign-in or sign-up answer (`idm`, `idsuc`, `nomsuccursale`,
// `secteur`) in `succursal` under its own id, once; an answer without a usable id stores nothing.
void enregistrerSuccursaleLocale(Executor& db, const QVariantMap& reponse);

// Writes or updates the user's `login` row from the answer: fields that are columns, `caissier`
// into `caisser`, passwords hashed. Never throws (logs).
QCoro::Task<> enregistrerUtilisateurLocal(QVariantMap reponse);

// The firm's business-day settings a sign-in answer carries (`journee_reglages`): the non-empty ones
// become the device's preferences, then the triggers' copy is refreshed. Anything but an object is
// ignored. Never throws (logs).
QCoro::Task<> recopierJourneeReglages(QJsonValue reglages);

// The savings-card permission flags with their defaults.
const QList<QPair<QString, QString>>& drapeauxCartes();

}  // namespace contexte
