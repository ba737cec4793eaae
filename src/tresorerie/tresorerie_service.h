#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/erreur.h"
#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// One movement of a statement: what the statement shows and sums, typed once as it is read.
struct MouvementReleve {
  QString devise;
  QString sens;  // "entree" or "sortie"
  double montant = 0;
  QString type;
  QString libelle;
  QString contrepartieNom;
  QString dateOperation;
  QString heure;
};
// Its texts move as they are when a long statement's list grows.
Q_DECLARE_TYPEINFO(MouvementReleve, Q_RELOCATABLE_TYPE);

// One account's statement over a period: the opening balance per currency and the live movements
// of the period, oldest first.
struct RapportTresorerie {
  QMap<QString, double> ouverture;
  QStringList ordreOuverture;  // the currencies of `ouverture` in the order they came
  QList<MouvementReleve> mouvements;

  // Sum of the amounts of the movements whose sens is `sens`, per currency.
  QMap<QString, double> _totaux(const QString& sens) const;
  // The opening currencies first, then those the movements bring, each once.
  QStringList devises() const;
  QMap<QString, double> cloture() const;
  bool estVide() const { return mouvements.isEmpty() && ouverture.isEmpty(); }
};

// The signed-in context, read afresh from the preferences by every operation.
struct TresorerieCtx {
  bool online = false;  // `internet_only` is "oui": the server is the record
  QString idm;
  QString idsuc;
  QString email;
  QString nom;
};

// A money-out movement refused because the account holds less.
class FondsInsuffisants : public ErreurMeruva {
 public:
  FondsInsuffisants(double disponible, const QString& devise);
  double disponible() const { return _disponible; }
  const QString& devise() const { return _devise; }

 private:
  double _disponible;
  QString _devise;
};

// Account iu -> currency -> balance.
using SoldesTresorerie = QMap<QString, QMap<QString, double>>;

// The values of a movement row that only some writers set.
struct AutresChampsMouvement {
  QString caissierIu;
  QString contrepartieIu;
  QString contrepartieNom;
  QString reference;
};

// The firm's treasury: named accounts (comptes_tresorerie) and the ledger of their movements
// (mouvements_tresorerie), from which every balance is computed. Each call works on the local
// tables, or only through the account server's endpoint when the device works online only.
// Refusals throw ErreurMeruva with the text a screen shows.
//
// A row never carries a sign (`sens` says which way the money went) and nothing is deleted:
// cancelling sets `status` to "1". The rows of one operation share a `reference`.
// Local writes set `etat` to "no" and send no write notice: the next push pass sends them.
class TresorerieService {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_tresorerie.php";
  static TresorerieCtx contexte();

  // Accounts, ordered by name (case ignored); live ones only unless avecSupprimes.
  static QCoro::Task<Rows> comptes(bool avecSupprimes = false);
  // Removed accounts are found too.
  static QCoro::Task<std::optional<Row>> compte(QString iu);
  // Over the live movements of the whole firm, every branch included.
  static QCoro::Task<SoldesTresorerie> soldesParCompte();
  static QCoro::Task<QMap<QString, double>> soldesCompte(QString iu);
  static QCoro::Task<double> disponible(QString iu, QString devise);

  // Gives the account's iu (a new one when iu is empty).
  static QCoro::Task<QString> enregistrerCompte(QString iu, QString nom, QString code, QString genre,
                                                QString institution, QString numeroCompte, QString devises,
                                                QString titulaire, QString telephone, QString note);
  static QCoro::Task<QString> codeLibre();
  // Refused while a balance is left on the account; its movements stay.
  static QCoro::Task<> supprimerCompte(QString iu);

  // Movements. controlerFonds: refuse with FondsInsuffisants beyond the balance (the firm setting
  // solde_conditionne_sortie).
  static QCoro::Task<> apport(QString compteIu, QString date, QString devise, QString motif, double montant);
  static QCoro::Task<> retrait(QString compteIu, bool controlerFonds, QString date, QString devise,
                               QString motif, double montant);
  // Both halves or neither; gives the transfer's reference.
  static QCoro::Task<QString> transfert(QString versIu, QString depuisIu, bool controlerFonds, QString date,
                                        QString devise, QString motif, double montant);
  // An expense paid from an account; the expenses screen checks the funds itself.
  static QCoro::Task<> depense(QString compteIu, QString date, QString devise, QString idSuc, QString libelle,
                               QString reference, double montant);
  // Its form online, for a step of the expense's own call.
  static QCoro::Task<ChampsFormulaire> champsDepense(QString compteIu, QString date, QString devise,
                                                     QString idSuc, QString libelle, QString reference,
                                                     double montant);
  // The same movement as it will be written on a caller's transaction (local only, by _poserLigne), so
  // that it stands or falls with the expense written beside it; its draws (tirages()) go first.
  static Row sortieDepense(Executor& executor, const QString& compteIu, const QString& date,
                           const QString& devise, const QString& idSuc, const QString& libelle,
                           const QString& reference, double montant);
  // Money handed to a cashier's till; the till row's iu as reference makes a repeat update the same
  // movement. No amount or no account: nothing is written.
  static QCoro::Task<> sortiePourCaisse(QString caissierEmail, QString caissierNom, QString compteIu,
                                        bool controlerFonds, QString date, QString devise, double montant,
                                        QString idSuc, QString libelle, QString reference);
  // The same exit as it will be written on a caller's transaction (local only, by _poserLigne), so that
  // it stands or falls with the till row written beside it; none when nothing is due. Refused with
  // FondsInsuffisants beyond this device's balance.
  static std::optional<Row> sortiePourCaisse(Executor& executor, const QString& caissierEmail,
                                             const QString& caissierNom, const QString& compteIu,
                                             bool controlerFonds, const QString& date, const QString& devise,
                                             double montant, const QString& idSuc, const QString& libelle,
                                             const QString& reference);
  // What a movement about to be written draws on the firm's ceiling of its account: an exit's amount.
  static QList<plafonds::Demande> tirages(const Row& ligne);
  // Every row of the reference, else the one row of iu.
  static QCoro::Task<> annuler(QString reference, QString iu = {});
  static ChampsFormulaire champsAnnuler(const QString& reference, const QString& iu = {});
  static void annuler(Executor& executor, const QString& reference, const QString& iu = {});

  // Newest first, at most 300; empty account or branch: all of them. The search looks at the
  // label, the account, the counterpart and the currency.
  static QCoro::Task<Rows> historique(QString compteIu, QString idSuc, QString recherche);
  // The French label of a movement type; an unknown type comes back as given.
  static QString typeFr(const QString& type);
  // Dates "yyyy-MM-dd", both included; an empty branch counts every branch.
  static QCoro::Task<RapportTresorerie> rapport(QString compteIu, QString debut, QString fin, QString idSuc);
  // The same for several accounts, in their order, read in one go.
  static QCoro::Task<QList<RapportTresorerie>> rapports(QStringList comptesIu, QString debut, QString fin,
                                                        QString idSuc);

  // A server answer: throws the unavailable, non-JSON or refusal text. With verifierStatut off the
  // object comes back whatever its status.
  static QJsonObject decoder(const ReponseServeur& reponse, bool verifierStatut = true);
  // Absent: 0; a number as is; text read with a decimal comma or point; anything else 0.
  static double enDouble(const QVariant& valeur);

  static QString nouvelIuCompte();
  static QString nouvelIuMouvement();
  // prefix + local "yyyyMMddHHmmssSSS" + 4 random characters of an alphabet without I, O, 0, 1.
  static QString _nouvelIu(const QString& prefix);
  // The random source of the identifiers (bound -> value below it); none: the system's.
  static void setTirage(std::function<quint32(quint32)> tirage);

  static Row _ligneBase(const TresorerieCtx& ctx, const QString& compteIu, const QString& compteNom,
                        const QString& date, const QString& devise, const std::optional<QString>& idSuc,
                        double montant, const QString& iu, const QString& libelle, const QString& sens,
                        const QString& type, const AutresChampsMouvement& autres = {});
  static QCoro::Task<> _ecrire(Row ligne);
  // One row on the database or a transaction opened on it; a row whose iu exists updates it.
  static void _poserLigne(Executor& executor, const Row& ligne);
};
