#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <optional>

#include "core/serveur_client.h"

// The lost-password requests, made while nobody is signed in: they read and write no preference.
namespace recuperation {
inline const QString kChemin = QStringLiteral("/meruva/mob/recuperation_mdp.php");
inline const QString kCheminPaiement = QStringLiteral("/meruva/mob/process_payment_sms.php");
inline const QString kCheminStatut = QStringLiteral("/prelk/mob/transactionid_brivexpos.php");
inline constexpr double kMontantPack = 1.5;

// Posts the fields; gives the answer's JSON object. A failure throws an ErreurMeruva whose text is
// the description shown after "Erreur : ".
QCoro::Task<QJsonObject> poster(ChampsFormulaire champs);
// The price of one SMS from the answer's `prix_sms`, when it reads as a number (through
// `lecteurNombre`: "0,02" is two cents too).
std::optional<double> lirePrix(const QJsonValue& prix);
// SMS in the 1.5 $ pack at that price; 30 when the price is not above 0.
int quantiteAnnoncee(double prix);
// The answer's field as text, trimmed; empty when it is missing or null.
QString champRenseigne(const QJsonObject& reponse, const QString& cle);
// " Il reste <solde> SMS." when the answer gives the credit left, else nothing.
QString messageSolde(const QJsonObject& reponse);
}  // namespace recuperation
