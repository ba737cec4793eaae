#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariant>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;
class QJsonObject;

// The firm's suppliers: the `fournisseurs` table on the device, or the supplier endpoint of the
// firm's server on an online-only device. Suppliers belong to the firm, not to a branch.
class FournisseursService {
 public:
  static const QString kChemin;  // "/meruva/mob/api_fournisseurs.php"
  static constexpr int kDelaiMs = 15000;

  struct Contexte {
    bool enLigne = false;
    QString idm, idSuc;
  };
  struct Saisie {
    QString nom, tel, email, adresse;
  };
  enum class Doublon { Aucun, Nom, Tel, Email };
  // The toast of a duplicate ("" for none).
  static QString message(Doublon d);

  // Epoch milliseconds and the random tail of newIu.
  static QString nouvelIu();
  // Rows whose name, telephone or e-mail holds `texte`, lower-cased.
  static Rows filtrer(const Rows& rows, const QString& texte);

  Contexte contexte;

  // Throw ErreurMeruva with the text the screen shows after "Erreur: ".
  QCoro::Task<Rows> charger();
  QCoro::Task<Doublon> ajouter(Saisie s);
  QCoro::Task<Doublon> modifier(QVariant id, Saisie s);
  QCoro::Task<> supprimer(QVariant id);
  // Local mode: the first rule that finds another live supplier of the firm.
  Doublon _checkFournisseurExists(const QString& nom, const QString& tel, const QString& email,
                                  const QVariant& excludeId = {});
  QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire champs);
};
