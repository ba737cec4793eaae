#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

#include "core/serveur_client.h"
#include "core/taux_change.h"
#include "core/types.h"

class Executor;
class QJsonObject;

// Who works and in which money, read again from the preferences before every operation.
struct ContexteCredit {
  QString idm;
  QString idSuc;
  QString nom;
  QString email;
  bool enLigne = false;
  QString pivot = QStringLiteral("FC");
  double taux = tauxChange::kDefaut;

  static ContexteCredit lire();
  // Amount of `devise` (empty: the pivot) in the pivot. Pairs other than FC/USD count at par.
  double conv(const QString& devise, double montant) const;
};

// What a customer owes on credit sales and the money paid back, on the local database or through
// the firm's server on an online-only device. Customers are matched by name and firm.
//
// Maps returned:
//   unpaid invoice   facture, total, paye, reste (at least a cent), date ("yyyy-MM-dd" or ""),
//                    devise (pivot); locally also devise_vente, total_vente, paye_vente, reste_vente: the
//                    same in the invoice's own currency (its lines' one currency, else the pivot)
//   situation        montant, paye, restant, devise
//   allocation       status, alloue, reste_non_alloue (pivot), alloue_recu, reste_non_alloue_recu,
//                    devise_recue (as received), allocations [{facture, montant, nouveau_reste}] (pivot)
//   payments         lignes [journaliers columns + montant_pivot, annule], total, hors_facture, pivot
class CreditService {
 public:
  // What a customer owes in one currency: net of discounts and of what was paid.
  struct Du {
    QString devise;
    double total = 0;
    double paye = 0;
    double reste = 0;
    double rendre = 0;  // paid beyond what a sale now holds, once lines were taken back
  };
  // The customer's card: the open invoices' own figures per currency, the record's earlier debt (what its
  // remainder holds beyond them) in the record's currency; a record without invoices stands as it is.
  // `resumes`: the customer's, from resumesLocaux or resumesDesClientsACredit.
  static QList<Du> duClient(const ContexteCredit& ctx, const Row& fiche, const Rows& resumes);
  static QList<Du> duFiche(const Row& fiche, const QString& pivot);
  static QVariantList enVariant(const QList<Du>& du);
  static QList<Du> depuisVariant(const QVariant& v);

  static const QString kCheminCredit;  // "/meruva/mob/api_credit.php"
  static constexpr int kDelaiMs = 25000;
  static const QString kDetteAnterieure;  // "(dette antérieure)"

  CreditService();

  // Oldest first. Throws on a database or server failure.
  QCoro::Task<Rows> facturesNonSoldees(QString client);
  // The summary of one credit invoice, settled or not, with a_rendre and a_rendre_vente: what was paid
  // beyond its total. None online or when unknown.
  QCoro::Task<std::optional<Row>> resumeFacture(QString client, QString facture);
  QCoro::Task<double> soldeClient(QString client);
  // The empty situation for a customer without a record. Throws on a database or server failure, a
  // refusal or an amount that is no number.
  QCoro::Task<Row> situationClient(QString client);
  // Never throws online; a local failure reaches the caller.
  QCoro::Task<> recalculerCacheClient(QString client);
  QCoro::Task<QSet<QString>> clientsAvecCreditParFacture();
  // `montant` is what was received, in `devise` (empty: the pivot): the debt falls by its value in the
  // pivot and the payment rows keep the received currency. `reference` makes a server retry idempotent.
  QCoro::Task<Row> payer(QString client, QString devise, QString factureCible, QString mode,
                         QString reference, double montant);
  QCoro::Task<> annulerToutesLesDettes(QString client);
  QCoro::Task<Row> paiementsFacture(QString client, QString facture);
  QCoro::Task<Rows> articlesFacture(QString facture);
  QCoro::Task<> retirerArticle(Row ligne);
  QCoro::Task<> normaliserDatesJournaliers();
  QCoro::Task<> backfillSiNecessaire();
  double convertirVersPivot(const QString& devise, double montant);
  QString pivotCourant();

  // The local side on any connection (the backfill runs on a worker's). Writes are not reported to
  // the synchronisation engine: the caller does it after its commit.
  static Rows facturesLocales(Executor& db, const ContexteCredit& ctx, const QString& client);
  // Every credit invoice of the customer, settled ones too.
  static Rows resumesLocaux(Executor& db, const ContexteCredit& ctx, const QString& client);
  // The same for every customer with a credit line, in two reads: the register's cards.
  static QHash<QString, Rows> resumesDesClientsACredit(Executor& db, const ContexteCredit& ctx);
  static Row situationLocale(Executor& db, const ContexteCredit& ctx, const QString& client);
  static bool recalculerLocal(Executor& db, const ContexteCredit& ctx, const QString& client);
  // One share of a payment: the invoice it settles (empty: the earlier debt), in the pivot and as received,
  // and the key of the row that will carry it.
  struct Affectation {
    QString facture;
    double enPivot = 0;
    double recu = 0;
    double nouveauReste = 0;
    QString devise;
    QString iu;
  };
  static QList<Affectation> repartir(Executor& db, const ContexteCredit& ctx, const QString& client,
                                     const QString& devise, const QString& factureCible, double montant);
  // `parts`: as repartir gave them before the server was asked, so that the rows carry the keys it
  // granted.
  static Row payerLocal(Executor& db, const ContexteCredit& ctx, const QString& client, const QString& devise,
                        const QString& factureCible, const QString& mode, double montant,
                        std::optional<QList<Affectation>> parts = std::nullopt);
  // The ceiling a credit invoice's payments draw on.
  static constexpr char kPlafondDette[] = "dette_facture";

  // "JCR", twelve digits of epoch microseconds, unique on the device, and the random tail of newIu.
  static QString nouvelIu();

 private:
  QCoro::Task<Executor*> local();
  QCoro::Task<QJsonObject> post(ChampsFormulaire champs, bool refusEstErreur);

  ContexteCredit _ctx;
};
