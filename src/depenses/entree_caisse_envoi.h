#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>

#include "core/envoi_manuel.h"

// The uploads that follow each saved cash entry: the period's cash entries of this device's branch,
// whatever their state, and its unsent opening balances, each in one post.
namespace entreeCaisseEnvoi {
inline const QString kCheminEntrees = QStringLiteral("/meruva/mob/sync_approvisionner_caisse.php");
inline const QString kCheminSoldes = QStringLiteral("/meruva/mob/sync_solde_caisse.php");
inline constexpr int kDelaiMs = 10000;

QCoro::Task<ResultatEnvoiManuel> envoiEntreecaisse(QDate debut, QDate fin);
QCoro::Task<ResultatEnvoiManuel> envoiSoldeCaisse(QDate debut, QDate fin);
// What the screen shows once an upload is done; empty when it shows nothing.
QString messageEntrees(const ResultatEnvoiManuel& r);
QString messageSoldes(const ResultatEnvoiManuel& r);
// Uploads under way (tests wait for them before the program ends).
int envoisEnCours();
}  // namespace entreeCaisseEnvoi
