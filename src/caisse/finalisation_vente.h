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

class DatabaseService;
class Executor;

// What the payment dialog hands over, as typed.
struct SaisieFinalisation {
  QString client{};
  QString telephone{};
  QString montant{};
  QString deviseMontant = QStringLiteral("USD");
  QString remise{};
  QString deviseRemise = QStringLiteral("USD");
  QString modePaiement = QStringLiteral("Cash");
  QString dateRetrait{};  // also the patient's birth date in the medical sectors
  QString adresse{};
  QString detail{};
  QString bordereau{};
};

// The checkout's preferences a finalisation reads.
struct PreferencesFinalisation {
  QString idm;
  QString idSuc;
  QString secteur;
  QString nom;
  QString id;
  QString email;
  QString clientsPre;
  QString devise;
  QString tableIu;
  double taux = tauxChange::kDefaut;

  static PreferencesFinalisation depuisStore();
};

// Lives as long as the checkout screen: every attempt uses one invoice number, and the guards keep
// a second attempt from writing the discount line or the payment line twice.
struct EtatFinalisation {
  QString numeroFacture{};
  QString factureCourante{};
  QString factureRemiseEcrite{};
  QString factureJournalierEcrit{};
};

struct ResultatFinalisation {
  bool enregistre = false;
  QString refus;  // shown at the bottom of the checkout when the client is refused
  QString facture;
  QString cleVente;
  QString iup;
};

// Amounts worked out from the basket and the typed fields, in the display currency.
struct MontantsFinalisation {
  QString deviseAffichage;
  double total = 0;
  double recu = 0;
  double remise = 0;
  double net = 0;
  // What the sale keeps of the amount received: the change handed back is no payment towards any
  // account.
  double encaisse() const { return std::min(recu, net); }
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
  bool credit = false;
  double resteDette = 0;
  QString etatCommande;
  QString dateRetrait;
  QString deviseClient;

  static CadreFinalisation pour(const PreferencesFinalisation& p, const MontantsFinalisation& m,
                                const SaisieFinalisation& s);
  // An amount of the sale as a client record holds it, in the client's currency.
  double enDeviseClient(const MontantsFinalisation& m, double x, double taux) const;
};

// Columns in the order they are sent: written locally as a row, posted online as ordered JSON.
using ColonnesFinalisation = QList<QPair<QString, QVariant>>;

namespace secteursCaisse {
bool listeA(const QString& secteur);
bool listeB(const QString& secteur);
bool listeC(const QString& secteur);
bool medical(const QString& secteur);
}  // namespace secteursCaisse

// The database work of the checkout's two ways of closing a basket, without widgets, so that the
// till runs the same. Each runs in one transaction: on an error nothing stays written.
// The invoice's discount line, its columns in the order they are sent: written locally and, on an
// online-only device, posted as ordered JSON.
ColonnesFinalisation ligneRemiseFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                             const PreferencesFinalisation& p, const QString& facture,
                                             const QDateTime& quand, const QString& cleVente);

// The consultation's patient record, in the order its fields are sent.
ColonnesFinalisation fichePatientFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                              const PreferencesFinalisation& p, const QString& idPatient,
                                              const QString& idConsultation);

// The consultation line that replaces a medical basket, in the order its columns are sent.
ColonnesFinalisation ligneConsultationFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                                   const PreferencesFinalisation& p,
                                                   const QStringList& produits, const QString& facture,
                                                   const QDateTime& quand, const QString& heure,
                                                   const QString& idPatient, const QString& idConsultation);

// The day-book line of a sale left on credit, in the order its columns are sent.
ColonnesFinalisation ligneJournalierFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                                 const PreferencesFinalisation& p, const CadreFinalisation& f,
                                                 const QString& facture);

class FinalisationVente {
 public:
  explicit FinalisationVente(DatabaseService& db) : _db(db) {}

  // Throws ErreurMeruva with the field message when an amount is no number.
  static MontantsFinalisation montants(const Rows& ventes, const TotauxPanier& totaux,
                                       const PreferencesFinalisation& p, const SaisieFinalisation& s);

  // The full finalisation. A client refused by `clients_pre` gives `enregistre` false with nothing
  // written. Errors reach the caller after the rollback.
  ResultatFinalisation enregistrer(const PreferencesFinalisation& p, const Rows& ventes,
                                   const TotauxPanier& totaux, const SaisieFinalisation& s,
                                   EtatFinalisation& etat, const QString& prefixeFacture = {});
  // Closes the basket as paid, without amounts.
  ResultatFinalisation ignorer(const PreferencesFinalisation& p, const SaisieFinalisation& s,
                               EtatFinalisation& etat, const QString& prefixeFacture = {});

  // Stores the deposit reference on every line of the invoice; logs its failure and goes on.
  void poserBordereau(const QString& facture, const QString& modePaiement, const QString& bordereau,
                      const QString& idm, const QString& idSuc);

 private:
  DatabaseService& _db;
};
