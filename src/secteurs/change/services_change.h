#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <QVariantMap>

#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"

class Executor;

// The desk's rate pairs (table produits_change) and the exchange operations made with them (table
// operations_changes), on this device or, online-only, through the firm's server.
class ServicesChange {
 public:
  ServicesChange() = delete;
  static const QString kCheminPaires;      // "/meruva/mob/api_produits_change.php"
  static const QString kCheminOperations;  // "/meruva/mob/api_operations_change.php"

  // The fields posted; the answer object when its status is "success", else throws with the
  // server's message, "Erreur serveur", "HTTP <code>" or the transport's error.
  static QCoro::Task<QJsonObject> poster(QString chemin, ChampsFormulaire champs, int delaiMs = 15000);

  // Date and time to the second, then a random tail never given twice on this device: it is the
  // receipt number, the ledger reference and the merge key with the server.
  static QString nouvelIu();

  // The live pairs of the firm and branch, newest first; server rows get integer ids and numeric rates.
  static QCoro::Task<QList<QVariantMap>> chargerPaires(bool enLigne);
  static QVariantMap normaliserPaire(QVariantMap paire);

  struct SaisiePaire {
    qint64 id = 0;  // 0: new pair
    QString provenance, restituer, operation, typeTaux, tauxAchat, tauxVente;
  };
  // The first refusal of the entry, empty when it can be saved.
  static QString refusSaisie(const SaisiePaire& s);
  // The question asked before a pair whose buying rate is above its selling rate is saved (a desk
  // buys below what it sells at: a rate typed in the wrong field, or a slip); empty otherwise.
  static QString avisTaux(const SaisiePaire& s);
  static QCoro::Task<bool> coupleExiste(SaisiePaire s, bool enLigne);
  // Validates, checks the pair is not there already, writes it. Gives the message and its kind
  // ("orange", "vert", "bleu"); throws on a database or server failure.
  struct Issue {
    QString message, couleur;
  };
  static QCoro::Task<Issue> enregistrerPaire(SaisiePaire s, bool enLigne);
  static QCoro::Task<> supprimerPaire(qint64 id, bool enLigne);

  // The pair's rate applied to the customer; the amount handed back; the desk's margin.
  static double tauxApplique(const QVariantMap& paire);
  static double montantRemis(const QVariantMap& paire, double recu);
  static double profit(const QVariantMap& paire, double recu);
  // The amount received as typed: above zero, or refused with its reason.
  static lecteurNombre::MontantSaisi lireMontant(const QString& texte);

  struct Operation {
    QString refus;      // the capital or funds rule's text; nothing written
    QVariantMap ligne;  // the recorded row
    // Online: what the caller marks done (operationUnique::faite) once the receipt is shown, and whether
    // the server had it already (a retry after a cut).
    QString empreinte;
    bool dejaFaite = false;
  };
  // Records one exchange and its two ledger movements (locally in one transaction); throws on a
  // database or server failure.
  static QCoro::Task<Operation> enregistrerOperation(QVariantMap paire, double recu, QString client,
                                                     QString telephone);

  // Empty for an Admin (every branch of the firm), else the device's branch.
  static QString scopeIdSuc();
  // Amounts and id read as numbers when they come as text (0 when they do not read).
  static QVariantMap coerceOperation(QVariantMap operation);
  // Who served the operation, as every screen and document names them: the stored name, the
  // e-mail only when no name was stored.
  static QString operateur(const QVariantMap& operation);
  // The live operations of the days from `debut` to `fin` included, newest first; null dates: every
  // day. Locally the device's branch, online the branch scope. Empty on any failure.
  static QCoro::Task<QList<QVariantMap>> chargerOperations(QDate debut, QDate fin, bool enLigne);
  // The first and last day of the current month.
  static std::pair<QDate, QDate> moisCourant();
  // Marks the operation deleted and cancels its two ledger movements; throws on failure.
  static QCoro::Task<> supprimerOperation(qint64 id, QString iu, bool enLigne);

  struct Transfert {
    int ajouts = 0, misesAJour = 0, lignes = 0;
  };
  // The server's operations of the days merged by iu, in one transaction; throws on failure.
  static QCoro::Task<Transfert> importerOperations(QDate debut, QDate fin);
  // The firm's rows of the days (every branch and status) sent in batches of 400; throws on failure.
  static QCoro::Task<Transfert> exporterOperations(QDate debut, QDate fin);
};
