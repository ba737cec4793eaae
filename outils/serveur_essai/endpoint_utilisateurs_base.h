#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/types.h"

class ConnexionSqlite;

// The stand-in's firms, branches and users, shared by every endpoint that signs people in or
// manages them: a user added on the users screen signs in like the firm's Admin. Passwords are
// kept as Argon2id hashes and never handed back. The admin password is a firm setting that the
// sign-in hands back to devices: it is kept encrypted with a key file beside the database.
//
//   entreprises (idm, entreprise, secteur, adresse, telephone, info, taux, devise, convertir_enfc,
//                mention_facture, mention_proforma, annee, logo, exiger_mdp_suppression, mdpadmin)
//   succursales (idsuc, idm, nomsuccursale)
//   utilisateurs (id, idm, idsuc, email UNIQUE, mdp, nom, role, civilite, caissier, permission flags...,
//                 tel_agent, sms_sendername, donnees: the other fields of the users endpoint as JSON)
struct UtilisateurEssai {
  QString email;
  QString motDePasse;
  QString entreprise;
  QString secteur;
  QString nom;
  QString role = QStringLiteral("Admin");
  std::optional<qint64> idm;  // an existing firm; a new firm with its first branch otherwise
};

namespace utilisateurs_essai {

// Idempotent; every endpoint group that reads users calls it when it registers.
void creerTables(ConnexionSqlite& base);
// Gives the new user's id; throws ErreurMeruva when the e-mail is taken or a field is missing.
qint64 creerUtilisateur(ConnexionSqlite& base, const UtilisateurEssai& u);
// The user with the firm's and branch's fields, his other fields unfolded and the admin password
// readable; no password of his own.
std::optional<Row> parEmail(ConnexionSqlite& base, const QString& email);
// The same, when the password matches.
std::optional<Row> verifier(ConnexionSqlite& base, const QString& email, const QString& motDePasse);
void changerMotDePasse(ConnexionSqlite& base, qint64 id, const QString& motDePasse);
// The user record a successful sign-in answers (status "success"), the password as typed in `mdp`.
QJsonObject reponseConnexion(const Row& utilisateur, const QString& motDePasse);

// The users endpoint's view of a user: `username`, `id_suc`, `nom_succursale` and every field
// but the password.
QJsonObject fiche(const Row& utilisateur);
// Writes the fields of a user object (the endpoint's names or the device's columns) into his row:
// a non-empty `password` is hashed, an empty one changes nothing; `id` and `idm` are not fields.
void ecrireFiche(ConnexionSqlite& base, qint64 id, const QJsonObject& champs);
// A new user of the firm from such an object; gives his id. Throws when the username is taken.
qint64 ajouterFiche(ConnexionSqlite& base, const QString& idm, const QJsonObject& champs);
// The firm's users as the users endpoint lists them, oldest first.
QList<QJsonObject> fiches(ConnexionSqlite& base, const QString& idm);

// The firm's admin gate: whether deletions need the admin password, and that password.
void ecrireGardeAdmin(ConnexionSqlite& base, const QString& idm, const QString& exiger,
                      const QString& mdpadmin);

}  // namespace utilisateurs_essai
