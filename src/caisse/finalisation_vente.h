#pragma once

#include <algorithm>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "caisse/panier_caisse.h"
#include "core/taux_change.h"
#include "core/types.h"
#include "vente/ecriture_vente.h"

class DatabaseService;
class Executor;

// Lives as long as the checkout screen: every attempt uses one invoice number, and the guards keep
// a second attempt from writing the discount line or the payment line twice.
struct EtatFinalisation {
  QString numeroFacture{};
  QString factureCourante{};
  QString factureRemiseEcrite{};
  QString factureJournalierEcrit{};
  // Online: the key of the sale's call, kept while the sale may have been done without the device
  // knowing (its answer lost), so that asking again does not do it twice. An invoice number alone
  // is not enough: the server's count of invoices, which numbers them, goes down when one is deleted.
  QString cleEnLigne{};
};

// What a full finalisation works out before it writes, locally and online alike: its moment, the
// keys it mints and the path that the sector and the amounts choose.
struct CadreFinalisation {
  QDateTime maintenant;
  QString heure;
  QString jour;
  QString cleVente;
  QString idPatient;
  QString idConsultation;
  bool listeA = false;
  bool listeC = false;
  bool medical = false;
  bool parTable = false;
  QString etatCommande;
  QString dateRetrait;
  QString deviseClient;

  static CadreFinalisation pour(const PreferencesVente& p, const MontantsVente& m, const SaisieVente& s);
  // An amount of the sale as a client record holds it, in the client's currency.
  double enDeviseClient(const MontantsVente& m, double x, double taux) const;
};

namespace finalisations {
// The currency the sale is booked in (panierCaisse::deviseReglement); throws ErreurMeruva when a basket
// of dollars and francs does not say which one the money came in.
QString deviseReglementExigee(const TotauxPanier& totaux, const QString& affichage, const QString& secteur,
                              const SaisieVente& s);
}  // namespace finalisations

namespace secteursCaisse {
bool listeA(const QString& secteur);
bool listeB(const QString& secteur);
bool listeC(const QString& secteur);
bool medical(const QString& secteur);
}  // namespace secteursCaisse

// The database work of the checkout's two ways of closing a basket, without widgets, so that the
// till runs the same. Each runs in one transaction: on an error nothing stays written.
class FinalisationVente {
 public:
  explicit FinalisationVente(DatabaseService& db) : _db(db) {}

  // Throws ErreurMeruva with the field message when an amount is no number.
  static MontantsVente montants(const Rows& ventes, const TotauxPanier& totaux, const PreferencesVente& p,
                                const SaisieVente& s);

  // The full finalisation. A client refused by `clients_pre` gives `enregistre` false with nothing
  // written. Errors reach the caller after the rollback.
  ResultatVente enregistrer(const PreferencesVente& p, const Rows& ventes, const TotauxPanier& totaux,
                            const SaisieVente& s, EtatFinalisation& etat, const QString& prefixeFacture = {});
  // Closes the basket as paid, without amounts, its lines in the currency the money came in.
  ResultatVente ignorer(const PreferencesVente& p, const TotauxPanier& totaux, const SaisieVente& s,
                        EtatFinalisation& etat, const QString& prefixeFacture = {});

  // Stores the deposit reference on every line of the invoice; logs its failure and goes on.
  void poserBordereau(const QString& facture, const QString& modePaiement, const QString& bordereau,
                      const QString& idm, const QString& idSuc);

 private:
  DatabaseService& _db;
};
