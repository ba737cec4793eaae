#pragma once

#include <QString>
#include <optional>

#include "core/serveur_http.h"

class ServeurEssai;
class ConnexionSqlite;

// A pupil of a school as the stand-in's portal knows it, with the guardian's contacts.
struct EnfantPortailEssai {
  QString telephone;  // as the school recorded it
  QString email;
  QString idm;
  QString ecole;
  QString matricule;
  QString nomComplet;
  QString section;  // codes, for the announcements' targets
  QString option;
  QString classe;
  QString genre;
  QString idSuc = QStringLiteral("1");
};

void ajouterEnfantPortail(ServeurEssai& serveur, const EnfantPortailEssai& enfant);
// The account of a parent's SMS credit: one form of the number however it is written ("tel:" and
// its last nine digits), for the purchase, the look-up and the code sent.
QString compteSmsParent(const QString& telephone);
// The parent's SMS credit (the one the SMS purchase credits).
void creditParentPortail(ServeurEssai& serveur, const QString& telephone, int solde);
int soldeParentPortail(ServeurEssai& serveur, const QString& telephone);
// Tests only: the last one-time code sent to the telephone, "" when none.
QString dernierCodePortail(ServeurEssai& serveur, const QString& telephone);
// The fee rows (a JSON list text) of a parent's children at a school for a year; an empty year is
// the one chosen by default.
void situationPortail(ServeurEssai& serveur, const QString& telephone, const QString& idm,
                      const QString& annee, const QString& data);
void profilPortail(ServeurEssai& serveur, const QString& telephone, const QString& nom, const QString& email);
QString emailProfilPortail(ServeurEssai& serveur, const QString& telephone);
// A school's SMS credit (shared with the SMS purchase).
void creditEcolePortail(ServeurEssai& serveur, const QString& idm, int solde);
// The child actions (situation, attendance, payable fees, balance, payment record, receipts, path),
// refused for a pupil who is no child of the signed-in parent (cleParent, from the token); nothing
// for another action.
std::optional<ReponseHttp> actionEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r,
                                               const QString& cleParent);
// A pupil's data under a key: "situation:<annee>", "presences", "recus" or "parcours" (a JSON text). A
// fee row's `paye` is what was paid apart from the firm's payment rows, which the answers add to it, as
// they add those rows to the receipts.
void donneesEnfantPortail(ServeurEssai& serveur, const QString& idm, const QString& matricule,
                          const QString& cle, const QByteArray& json);
// How many of the firms' school payment rows bear an invoice number.
int paiementsFraisPortail(ServeurEssai& serveur, const QString& facture);
