#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "caisse/caisse_panier.h"
#include "core/serveur_client.h"

// How a call of the till endpoint ended.
struct ReponseCaisse {
  ReponseServeur brute;
  bool json = false;  // status 200 and a JSON object
  QJsonObject corps;

  bool succes() const;
  QString statut() const;
  QString message() const;
};

// The till's calls to /meruva/mob/api_caisse.php on an online-only device.
namespace apiCaisse {
extern const QString kChemin;
// Limits in real milliseconds; tests shorten them through the clock's factor.
inline constexpr int kDelaiMs = 10000;
inline constexpr int kDelaiSecondEssaiMs = 20000;
inline constexpr int kDelaiValidationMs = 20000;

QCoro::Task<ReponseCaisse> poster(ChampsFormulaire champs, int delaiMs = kDelaiMs);

// The scanned product as the server records it, its members in the order the server reads them.
QByteArray donneesVente(const Row& produit, double quantite, const ReglagesCaisse& r, const QString& iu,
                        const QDateTime& quand);
// "enregistrer_vente"; past the first limit the very same fields go once more, with the same iu.
QCoro::Task<ReponseCaisse> enregistrerVente(Row produit, double quantite, ReglagesCaisse r, QDateTime quand);
ChampsFormulaire champsModifierVente(const ReglagesCaisse& r, const EditionCaisse& e, const QDateTime& quand);
ChampsFormulaire champsPanier(const ReglagesCaisse& r, const QString& action);
}  // namespace apiCaisse
