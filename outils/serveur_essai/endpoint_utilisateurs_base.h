#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/types.h"

class ConnexionSqlite;

// The stand-in's firms, branches and users, shared by every endpoint that signs people in or
// manages them. Passwords are kept as Argon2id hashes; the admin password is a firm setting the
// protocol hands back to devices, so it is kept as given.
//
//   entreprises (idm, entreprise, secteur, adresse, telephone, info, taux, devise, convertir_enfc,
//                mention_facture, mention_proforma, annee, logo, exiger_mdp_suppression, mdpadmin)
//   succursales (idsuc, idm, nomsuccursale)
//   utilisateurs (id, idm, idsuc, email UNIQUE, mdp, nom, role, civilite, caissier, permission flags...)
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
std::optional<Row> parEmail(ConnexionSqlite& base, const QString& email);
// The user whose password matches, with the firm's and branch's fields.
std::optional<Row> verifier(ConnexionSqlite& base, const QString& email, const QString& motDePasse);
void changerMotDePasse(ConnexionSqlite& base, qint64 id, const QString& motDePasse);
// The user record a successful sign-in answers (status "success"), the password as typed in `mdp`.
QJsonObject reponseConnexion(const Row& utilisateur, const QString& motDePasse);

}  // namespace utilisateurs_essai
