#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <functional>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// Physical inventories: sessions of one branch, one counted line per product, and the validation
// that turns every gap into an "Inventaire" journal movement. Each call takes the local tables or,
// on an online-only device, the firm's server, as the preference internet_only says at that call.
class InventaireService {
 public:
  struct Contexte {
    QString idm;
    QString idSuc;
    QString user;
    QString online;  // "oui" / "non"
  };
  static Contexte _ctx();

  static constexpr int kTaillePage = 50;

  // The new session's code.
  QCoro::Task<QString> creer(QString date, QString idSuc, QString note);
  QCoro::Task<Rows> sessions();
  QCoro::Task<Rows> succursales();
  // At most 50 countable products (id, produit, barcode, qte recomputed, pa).
  QCoro::Task<Rows> produitsPage(int page, QString recherche, QString idSuc);
  QCoro::Task<> sauverLigne(QString code, QString barcode, QString idSuc, QString produit, double compte,
                            double pa, double theorique);
  // Keyed by barcode as text.
  QCoro::Task<QMap<QString, Row>> lignes(QString code, QString idSuc);
  // Sorted by product name, by character code; each with its product's `devise` (empty when the
  // product has none).
  QCoro::Task<Rows> detail(QString code, QString idSuc);
  // nb_produits, nb_ecarts, valeur_ecart (online: the server's whole answer).
  QCoro::Task<QVariantMap> valider(QString code, QString idSuc);

  QCoro::Task<QJsonObject> _post(ChampsFormulaire champs);

  // The code made for a session created at this moment: "INV" + epoch ms, moved on by one ms
  // when the device already made that one (two sessions in the same millisecond).
  static QString nouveauCode();

  // Gaps are read as the decimals people typed: 10.0001 - 10 is a gap of exactly 0.0001, which
  // validation adjusts (at least 0.0001) but the counters do not count (above 0.0001).
  static double ecartDecimal(double ecart);
  static bool ecartAjuste(double ecart);
  static bool ecartCompte(double ecart);
};
