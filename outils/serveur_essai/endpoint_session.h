#pragma once

#include <QString>

class ServeurEssai;

// Accounts known to the session endpoints (e-mail verification, lost password) and the SMS
// credit of their firm.
void ajouterCompteSession(ServeurEssai& serveur, const QString& email, const QString& telephone,
                          const QString& idm, bool emailVerifie = false, int soldeSms = 0);
int soldeSmsSession(ServeurEssai& serveur, const QString& idm);
// The code that "envoyer_otp" sent to that account ("" when none).
QString codeOtpSession(ServeurEssai& serveur, const QString& email);

// How the next payments end on the mobile-money gateway: "accepte" (after `attentes` pending
// answers), "refuse" (likewise), "silence" (pending for ever), "demande_refusee" (the payment
// request itself is refused) or "sans_id" (accepted without a transaction id). A parent's purchase
// (`tel_parent`) is credited to the parent's account (compteSmsParent), read with soldeSmsSession. The SMS
// price of the "no_credit" answer is `prixSms` as written.
void scenarioPaiementSms(ServeurEssai& serveur, const QString& issue, int attentes = 1,
                         const QString& prixSms = QStringLiteral("0.05"));
