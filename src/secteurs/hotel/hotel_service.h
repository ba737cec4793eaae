#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

namespace ligneVenteHotel {
struct Paiement;
}

// What a refund may name besides its beneficiary, currency and amount.
struct OptionsRemboursementHotel {
  QString categorie = QStringLiteral("Remboursement hôtel");
  QString chambreNumero;
  QString modePaiement = QStringLiteral("Cash");
  std::optional<QString> motifPerso;
  QString numBordereau;
};

// What a deposit movement may add: the money row of a deposit paid in or handed back.
struct OptionsGarantieHotel {
  QString clientNom;
  QString clientTel;
  bool enCaisse = false;
  QString modePaiement = QStringLiteral("Cash");
  QString numBordereau;
};

// The deposit taken with a booking, in the currency it was paid in ("" for the reservation's).
struct AcompteHotel {
  QString modePaiement = QStringLiteral("Cash");
  double montant = 0;
  QString numBordereau;
  QString devise;
};

// The payment taken at check-in ("À l'arrivée").
struct PaiementCheckinHotel {
  QString modePaiement = QStringLiteral("Cash");
  double montant = 0;
  QString numBordereau;
};

// What a check-in wrote: the stay and, when paid on arrival, its money row ("" without one).
struct CheckinHotel {
  QString iuSejour;
  QString iuPaiement;
};

// The money of a check-out: one payment per currency, in order, and a refund in the stay's currency.
struct ArgentCheckoutHotel {
  QList<QPair<QString, double>> paiements;
  QString modePaiement = QStringLiteral("Cash");
  QString numBordereau;
  double remboursement = 0;
};

// A settlement of a stay's consumptions: the amounts collected per currency (only those whose money
// row and marks went through) and, online, the marks the server refused.
struct ReglementConsoHotel {
  QList<QPair<QString, double>> encaisse;
  QString reference;
  int lignes = 0;
};

// An invoice's figures per currency, each list in the order its currencies are first met: the total,
// what was collected, and what is still due on each currency of the totals (never below 0).
struct SoldesFactureHotel {
  QList<QPair<QString, double>> totaux;
  QList<QPair<QString, double>> payes;
  QList<QPair<QString, double>> soldes;
};

// The listed tenants' deposit balances and live rent months (newest first), by tenant `iu`.
struct ComptesLocatairesHotel {
  QHash<QString, double> soldes;
  QHash<QString, Rows> loyers;
};

// What a stay owes, per currency, the stay's currency first: its room and every consumption, less its
// invoices' discounts and every payment tied to it, whichever screen took it (the stay's own, its
// settled consumptions, its invoices' instalments).
struct DuSejourHotel {
  QString devise;
  double montantChambre = 0;
  QList<QPair<QString, double>> consoParDevise;
  QList<QPair<QString, double>> consoRegleesParDevise;
  // The stay's own, net: the larger of its paid amount and its deposit while it runs; once closed, the
  // paid amount its check-out wrote, what it handed back taken off.
  double dejaPaye = 0;
  double rembourse = 0;  // handed back at check-out out of the deposit
  double remiseFactures = 0;
  QList<QPair<QString, double>> payeFacturesParDevise;
  QList<QPair<QString, double>> totalParDevise;  // the room and every consumption
  QList<QPair<QString, double>> resteParDevise;  // only what is above nothing
  double reste = 0;                              // the stay's currency
  // What was received in the stay's currency (its own payments, settled consumptions, invoice
  // instalments): no refund goes above it.
  double recu = 0;
  double tropPercu = 0;
};

// What a list of stays needs to tell what each owes, read once for the whole list (the settings, the
// stays' live invoices, their consumptions and instalments); each stay's figure is reckoned only
// when a card asks for it.
struct ComptesSejoursHotel {
  Row config;
  QDateTime maintenant;
  QHash<QString, Rows> factures;   // by the stay's `iu`
  QHash<QString, Rows> consos;     // by the stay's `iu`
  QHash<QString, Rows> paiements;  // by the invoice's `iu`, each with its currency
  QSet<QString> lus;               // the stays whose consumptions and instalments are in
  DuSejourHotel du(const Row& sejour) const;
};

// One stay from the guest's side: the room, the consumptions, the totals per currency (the stay's
// currency first, then the others as the consumptions first name them), what was already paid and
// what remains.
struct ActiviteSejourHotel {
  QString devise;
  double montantChambre = 0;
  int nbJours = 1;
  double nbUnites = 0;
  double unitesFacturees = 0;
  QString mode;
  Rows consommations;
  // In the stay's currency; the others stand in consoParDevise only.
  double totalConso = 0;
  QList<QPair<QString, double>> consoParDevise;
  QList<QPair<QString, double>> totalParDevise;
  QList<QPair<QString, double>> resteParDevise;
  double totalGeneral = 0;  // the room and totalConso: the stay's currency
  double acompte = 0;
  double dejaPaye = 0;
  double reste = 0;
  DuSejourHotel du;
};

// The hotel front office's one data service. Each screen makes its own; every operation reloads the
// firm, branch, mode and user from the preferences first, then works on the local hotel tables or,
// on an online-only device, through the hotel endpoint of the account server. Failures reach the
// caller as exceptions carrying the French text to show.
// The occupancy board's figures. Amounts per currency keep the order of the currencies' first
// appearance, which a map sorted by key would lose.
struct StatistiquesHotel {
  int chambresTotal = 0;
  int chambresOccupees = 0;
  int chambresLibres = 0;
  double taux = 0;
  int sejoursEncours = 0;
  int reservations = 0;
  int impayesN = 0;
  QList<QPair<QString, double>> impayes;
  int retardN = 0;
  QList<QPair<QString, double>> arrieres;
};
// The board's four lists, each in its source's order.
struct AlertesHotel {
  Rows departs;
  Rows arrivees;
  Rows noshow;
  Rows loyersRetard;
};

class HotelService {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_hotel_mobile.php";
  static constexpr int kDelaiMs = 30000;

  HotelService() = default;

  const QString& idm() const { return _idm; }
  const QString& idSuc() const { return _idSuc; }
  const QString& user() const { return _user; }
  bool online() const { return _internetOnly == QLatin1String("oui"); }

  // ---- frame
  void _ensure();
  ChampsFormulaire _base(const QString& action) const;
  // The decoded answer object. Fails on a transport failure, "HTTP <code>", an unreadable body, and an
  // answer whose `status` is present and not "success" (its message, else "Erreur serveur"); a JSON
  // value that is no object counts as such a refusal.
  QCoro::Task<QJsonObject> _post(ChampsFormulaire champs);
  // While one lives, the service's posts are gathered instead of sent; _enUnAppel then sends them as one
  // operation the server does in one transaction, once per `cle`: a retry after a cut finds it done
  // (operationUnique; `empreinte` when the key came from operationUnique::reprise).
  struct RecueilEtapes {
    explicit RecueilEtapes(HotelService& s) : _s(s), _avant(s._etapes) { _s._etapes = &etapes; }
    ~RecueilEtapes() { _s._etapes = _avant; }
    RecueilEtapes(const RecueilEtapes&) = delete;
    RecueilEtapes& operator=(const RecueilEtapes&) = delete;
    QList<ChampsFormulaire> etapes;
    HotelService& _s;
    QList<ChampsFormulaire>* _avant;  // an operation this one is part of
  };
  QCoro::Task<QJsonObject> _enUnAppel(QString cle, QList<ChampsFormulaire> etapes, QString empreinte = {});
  // `data` as rows (empty when it is no list); an element that is no object fails.
  QCoro::Task<Rows> _list(ChampsFormulaire champs);
  // Prefix, the last 12 digits of a microsecond clock that never gives the same value twice on this
  // device, and the random tail of row identifiers.
  static QString _iu(const QString& prefixe);
  // A new local row: `colonnes` with the firm and branch it belongs to, live, not yet sent, created
  // `maintenant`.
  static Row _nouvelleLigne(Row colonnes, const QString& idm, const QString& idSuc,
                            const QString& maintenant);
  qint64 _idLocal(const QString& table, const QString& iu) const;

  // ---- display (synchronous)
  static QString fmtDateConso(const QVariant& valeur);

  // ---- reads
  QCoro::Task<Row> getConfig();
  QCoro::Task<Rows> getChambres();
  QCoro::Task<Rows> getTarifs();
  QCoro::Task<Rows> getReservations();
  QCoro::Task<Rows> getSejours(QString statut);
  // The same for a long list, newest first: locally each stay holds only its `id` and the texts a
  // search looks in until `sejoursEntiers` reads the rest for the cards made; online the whole rows.
  QCoro::Task<Rows> sejoursAbreges(QString statut);
  static bool sejourAbrege(const Row& sejour) { return !sejour.contains(QStringLiteral("iu")); }
  // The whole local rows of these stays, by id.
  QHash<qint64, Row> sejoursEntiers(const QList<qint64>& ids);
  QCoro::Task<Rows> getConsommations(QString iuSejour);
  QCoro::Task<Rows> getFactures();
  QCoro::Task<Rows> getPaiements(QString iuFacture);
  QCoro::Task<Rows> getProduits(QString recherche);

  // ---- rooms
  // Refuses a number another live room of the branch already has (case and blanks aside).
  QCoro::Task<> saveChambre(Row chambre);
  // The live room of `chambres` other than `iu` that bears `numero`, if any.
  static std::optional<Row> chambreDeNumero(const Rows& chambres, const QString& numero, const QString& iu);
  QCoro::Task<> deleteChambre(QString iu);
  QCoro::Task<> setChambreStatut(QString iu, QString statut);

  // ---- settings and rates
  QCoro::Task<> saveConfig(Row config);
  QCoro::Task<> saveTarif(Row tarif);
  QCoro::Task<> deleteTarif(QString iu);

  // ---- billing arithmetic
  static double calculerUnites(const QDateTime& entree, const QString& cutoff, const QString& mode,
                               const QString& nuiteeType, const QDateTime& sortie);
  // `sortie`: now when not given.
  double unitesFacturees(const Row& sejour, const Row& config,
                         std::optional<QDateTime> sortie = std::nullopt) const;
  QCoro::Task<double> montantChambre(Row sejour);
  static QDateTime finDepuisQuantite(const QDateTime& debut, const QString& mode, int quantite);
  // {"unites", "total"}.
  QCoro::Task<Row> estimerSejour(QDateTime debut, QDateTime fin, QString mode, double prixUnitaire);
  static QString lignesPeriode(const QVariant& debut, const QVariant& fin,
                               const QString& libelleDebut = QStringLiteral("Entree"),
                               const QString& libelleFin = QStringLiteral("Sortie prevue"));
  QCoro::Task<std::optional<QString>> conflitChambre(QString numero, QDateTime debut, QDateTime fin,
                                                     QString excludeReservationIu = {},
                                                     QString excludeSejourIu = {});

  // ---- money received and paid out
  // One paid sale line; nothing (and "") when the amount is not above 0. Gives the line's `iu`.
  QCoro::Task<QString> enregistrerVenteHotel(QString client, QString telephone, QString devise,
                                             QString libelle, QString reference, QString modePaiement,
                                             double montant, QString nature, QString numBordereau);
  QCoro::Task<QString> enregistrerPaiementSejour(QString chambreNumero, QString client, QString telephone,
                                                 QString devise, QString modePaiement, double montant,
                                                 QString numBordereau, QString iuSejour);
  using OptionsRemboursement = OptionsRemboursementHotel;
  // One expense row; nothing when the amount is not above 0.
  QCoro::Task<> enregistrerRemboursement(QString beneficiaire, QString devise, double montant,
                                         OptionsRemboursement options = {});
  // "<debut> Ch. <room> - <name>", the room part left out without a room number.
  static QString libelleArgent(const QString& debut, const QString& chambreNumero, const QString& client);

  // ---- reservations and deposits
  // Writes the reservation over the firm's row of its `iu` (a new "HRE" one when it has none) and,
  // for a "reservee" one with a room `chambre_iu`, reserves that room. Gives the `iu`.
  QCoro::Task<QString> saveReservation(Row reservation);
  QCoro::Task<QString> enregistrerAcompteVente(QString chambreNumero, QString client, QString telephone,
                                               QString devise, QString modePaiement, double montant,
                                               QString numBordereau, QString iuReservation);
  // Takes the reservation's live deposit lines out of the takings and sets its `acompte` to 0. Online
  // the reservation row (read from the server when not given) is saved again with 0.
  QCoro::Task<> annulerAcompteVente(QString iuReservation, Row reservation = {});
  // The reservation's live deposit lines as received, oldest first (`tot_pv`, `devise`,
  // `mode_paiement`, `num_bordereau`, `iu`); none online, where the device keeps no money row.
  QCoro::Task<Rows> acomptesRecus(QString iuReservation);
  using Acompte = AcompteHotel;
  // A booking: the reservation, its room reserved and its deposit line, locally in one transaction,
  // online posted in that order (the first failure stops and reaches the caller). Gives the deposit
  // line's `iu` ("" without a deposit). The money line keeps the deposit as paid; the reservation
  // keeps it in its own currency at the day's rate, refused when the two cannot be converted.
  QCoro::Task<QString> reserver(Row reservation, Acompte acompte);
  QCoro::Task<> changerStatutReservation(QString iu, QString statut, QString iuChambre);
  // The names the hotel knows (stays, reservations, the shop's customers), one per name.
  QCoro::Task<Rows> clientsConnus();
  static Rows _dedupeClients(const Rows& lignes);

  // ---- stays in progress
  // The planned exit an extension by `quantite` units would give, counted from the later of the
  // planned exit and now.
  static QDateTime apercuProlongation(const Row& sejour, int quantite);
  // Nothing when done (the new exit written into `*sejour` too), else why it was refused. `sejour`
  // must outlive the call.
  QCoro::Task<std::optional<QString>> prolongerSejour(Row* sejour, int quantite);
  QCoro::Task<> annulerSejour(QString iuSejour, QString iuChambre);

  // ---- check-in, consumptions, check-out
  // The stay row, the room "occupee", the reservation "honoree" and the payment on arrival: locally
  // in one transaction, online posted in that order (the first failure stops and reaches the caller).
  QCoro::Task<CheckinHotel> checkin(Row valeurs, QString iuChambre, QString iuReservation,
                                    PaiementCheckinHotel paiement = {});
  QCoro::Task<QString> checkinSejour(Row valeurs, QString iuChambre, QString iuReservation);
  // The identity details as stored: `client_type` first, then each filled key in the given order;
  // "" when only the type would be written.
  static QString infosJson(const QString& clientType, const QList<QPair<QString, QString>>& champs);

  // The row, its stock exit and the product's recomputed stock commit together (locally).
  QCoro::Task<> ajouterConsommation(QString devise, qint64 idProduit, QString iuSejour, QString libelle,
                                    QString source, double prixUnitaire, double quantite);
  QCoro::Task<> supprimerConsommation(QString iu);
  static bool consoReglee(const Row& conso);
  static QList<QPair<QString, double>> consoDuesParDevise(const Rows& consos, const QString& deviseSejour);
  // Per currency, its money row and the marks of its rows go together; a currency that fails stays
  // due. Throws the first failure when none went through.
  QCoro::Task<ReglementConsoHotel> payerConsommations(QString modePaiement, QString numBordereau, Row sejour);
  QCoro::Task<> marquerConsoPayee(QString iu, QString paiementIu, QString datePaiement, double montant);

  // The first ten keys of the check-out summary, from the stay and the settings alone.
  static Row checkoutInfoAvecConfig(const Row& sejour, const Row& config);
  static Row checkoutInfoAvecConsos(const Row& sejour, const Row& config, const Rows& consos,
                                    const Rows& factures = {}, const Rows& paiementsFactures = {});
  QCoro::Task<Row> checkoutInfo(Row sejour);
  // The one reckoning of what a stay owes; `factures` and `paiementsFactures` are the stay's live
  // invoices and their instalments (an instalment without currency is in the stay's).
  static DuSejourHotel duDepuis(const Row& sejour, double montantChambre, const Rows& consos,
                                const Rows& factures, const Rows& paiementsFactures);
  // The stay's live invoices and all their instalments, read for `duDepuis`.
  struct FacturesSejourHotel {
    Rows factures;
    Rows paiements;
  };
  QCoro::Task<FacturesSejourHotel> facturesDuSejour(QString iuSejour);
  // What a check-out settles on the stay's open invoices, oldest first: the discount it grants (in
  // `devise`, the stay's), then the money it collects per currency, each up to what an invoice still
  // bills. The invoices' changed columns (with `iu`), the instalments to write (naming their invoice
  // by `iu_facture` too) and what is left of the discount and the money. Both modes settle by it.
  struct ReglementDepartHotel {
    Rows factures;
    Rows paiements;
    double remiseRestante = 0;
    QList<QPair<QString, double>> encaisseRestant;
  };
  ReglementDepartHotel reglementDepart(const FacturesSejourHotel& f, const QString& devise, double remise,
                                       QList<QPair<QString, double>> encaisse, const QString& mode,
                                       const QString& numBordereau) const;
  // What the stays owe: locally one read of each kind for the whole list, online a read per stay.
  QCoro::Task<ComptesSejoursHotel> dusSejours(Rows sejours);
  // The settings and the branch's live stay invoices alone: a long list adds the rest of the stays
  // it shows with `completerDus`.
  QCoro::Task<ComptesSejoursHotel> comptesSejours();
  // Locally, the consumptions of `sejours` and their invoices' instalments not in `r` yet, one read
  // of each kind.
  void completerDus(ComptesSejoursHotel& r, const Rows& sejours);
  // {"nb_unites", "montant"}; closes the stay and frees the room.
  QCoro::Task<Row> checkoutSejour(Row sejour, QString iuChambre, double remise);
  // The check-out and its money: closing with the settlement of the stay's invoices, the room freed,
  // the payments and the refund, locally in one transaction, online posted in that order (the
  // settlement goes with the closing). Adds "reference", the last payment row's `iu`.
  QCoro::Task<Row> cloturerSejour(Row sejour, QString iuChambre, double remise, ArgentCheckoutHotel argent);
  // ---- tenants, rent ledger and deposit account
  // Live tenants of the branch by name.
  QCoro::Task<Rows> getLocataires();
  // Writes the tenant (a new "HLC" one when it has no `iu`) and, for a new one, its initial deposit
  // as a "depot" movement without a sale line. Gives the `iu`.
  QCoro::Task<QString> saveLocataire(Row locataire, double garantieInitiale);
  // The tenant leaves the list (its rows stay) and the room it held, when named, is freed.
  QCoro::Task<> supprimerLocataire(QString iu, QString iuChambre);
  // The local row number that rent and deposit rows point to; 0 for an unknown tenant.
  qint64 _idLocalLocataire(const QString& iu) const;
  // The tenant's live months, newest first.
  QCoro::Task<Rows> getLoyers(QString iuLocataire);
  // A month settled without money (months paid before the tenant was followed here).
  QCoro::Task<> enregistrerLoyer(QString devise, QString iuLocataire, QString periode, double du,
                                 double paye);
  // A month refused at the push while its opening stands gives back only its refused instalments.
  static void raccorderRefus();
  // One instalment: the month, the deposit drawn for it and the money received, locally together.
  // Gives {montant_paye, statut, date_paiement}; online, only those the answer holds.
  QCoro::Task<Row> ajouterTrancheLoyer(QString nom, QString tel, QString devise, QString iuLocataire,
                                       QString mode, double deduit, double du, double recu,
                                       QString numBordereau, QString periode);
  QCoro::Task<QString> enregistrerPaiementLoyer(QString nom, QString tel, QString devise, QString iuLocataire,
                                                QString mode, double montant, QString numBordereau,
                                                QString periode);
  // Cancelling moves no money: the money rows written with the month or movement stay.
  QCoro::Task<> annulerLoyer(QString iu);
  // The tenant's live movements, newest first.
  QCoro::Task<Rows> getGaranties(QString iuLocataire);
  using OptionsGarantie = OptionsGarantieHotel;
  // A movement; `enCaisse` adds the money it brings in ("depot") or pays back ("restitution").
  QCoro::Task<> addGarantie(QString iuLocataire, QString type, QString devise, QString motif, double montant,
                            OptionsGarantie options = {});
  QCoro::Task<> annulerGarantie(QString iu);
  // Deposits less every other live movement; may be negative.
  QCoro::Task<double> soldeGarantie(QString iuLocataire);
  // The same balances and the months of getLoyers for every tenant listed: locally two statements for
  // the whole list, online a request of each per tenant.
  QCoro::Task<ComptesLocatairesHotel> comptesLocataires(Rows locataires);
  // Throws when taking `montant` off the tenant's deposit would bring its balance below 0.
  QCoro::Task<> verifierRetraitGarantie(QString iuLocataire, double montant, QString devise);
  QCoro::Task<QString> enregistrerGarantieVente(QString nom, QString tel, QString devise, QString iuLocataire,
                                                QString mode, double montant, QString numBordereau);

  // ---- invoices
  // Gives the new invoice's `iu`. A negative discount counts as none. Bills only what no earlier live
  // invoice of the stay bills; refused when nothing is left.
  QCoro::Task<QString> genererFactureSejour(Row sejour, double remise);
  // Stays in progress and closed with something left to bill: no live invoice of their own, or more
  // due than their open invoices bill.
  QCoro::Task<Rows> sejoursAFacturer();
  // Nothing (and nothing stored) when no stay of the company began in the period.
  QCoro::Task<std::optional<QString>> genererFactureSociete(QDateTime debut, QDateTime fin, QString societe,
                                                            double remise);
  QCoro::Task<> _insererFacture(Row facture);
  // "FH" and 8 digits, drawn again while a live invoice of the firm on this device carries it.
  QString _numeroFacture() const;
  // Tests: the 8 digits a clashing number is drawn again from (random ones otherwise).
  static void _setTirageNumero(std::function<QString()> tirage);
  static QList<QPair<QString, double>> totauxFactureParDevise(const Row& facture);
  QCoro::Task<SoldesFactureHotel> soldesFacture(Row facture);
  // One instalment: the payment row and the invoice's collected amount, balance and status, locally
  // in one transaction. An empty currency is the invoice's.
  QCoro::Task<> encaisser(QString devise, Row facture, QString modePaiement, QString note,
                          QString numBordereau, double montant);
  QCoro::Task<> annulerFacture(QString iu);

  // ---- guests
  QCoro::Task<ActiviteSejourHotel> activiteSejour(Row sejour);
  static ActiviteSejourHotel activiteDepuis(const Row& sejour, const Row& config, const Rows& consommations,
                                            const QDateTime& maintenant, const Rows& factures = {},
                                            const Rows& paiementsFactures = {});
  // Stays in progress and closed whose arrival falls within the days of the period (an unreadable
  // arrival is always kept) and whose name, company, telephone and room hold the search; newest first.
  QCoro::Task<Rows> historiqueClients(QDateTime debut, QDateTime fin, QString recherche);
  static Rows filtrerHistorique(Rows sejours, const QDateTime& debut, const QDateTime& fin,
                                const QString& recherche);

  // ---- occupation planning
  // Per room, in the rooms' order (a number met twice keeps its first place and its last states): the
  // state of each of the 14 days from the start's date, by day key "yyyy-MM-dd".
  using PlanningHotel = QList<QPair<QString, QHash<QString, QString>>>;
  static QString _jour(const QDate& jour);
  QCoro::Task<PlanningHotel> planning(QDateTime debut);
  static PlanningHotel planningDepuis(const Rows& chambres, const Rows& sejoursEnCours,
                                      const Rows& reservations, const QDateTime& debut);

  // ---- occupancy board
  QCoro::Task<StatistiquesHotel> statistiques();
  QCoro::Task<AlertesHotel> alertes();
  // Rent rows with money still due whose month is not after the current one: {locataire, periode, du,
  // paye, devise}. Months without a row are not counted here.
  QCoro::Task<Rows> loyersEnRetard();
  static Rows loyersEnRetardDepuis(const QList<QPair<Row, Rows>>& locatairesEtLoyers,
                                   const QDateTime& maintenant);
  static StatistiquesHotel statistiquesDepuis(const Rows& chambres, const Rows& sejoursEnCours,
                                              const Rows& reservations, const Rows& factures,
                                              const Rows& loyersRetard);
  static AlertesHotel alertesDepuis(const Rows& sejoursEnCours, const Rows& reservations, Rows loyersRetard,
                                    const QDateTime& maintenant);

  // ---- room status report
  // Natural order of room numbers: 2 before 10, A2 before A10 before B1, 101 before 101b.
  static int comparerNumeros(const QString& a, const QString& b);
  // Every live room with its state derived now from the stays in progress and the pending
  // reservations, its occupant and its next reservation; in natural order of numbers.
  QCoro::Task<Rows> etatChambres();
  static Rows etatsDepuis(const Rows& chambres, const Rows& sejoursEnCours, const Rows& reservations,
                          const QDateTime& maintenant);

 private:
  QList<ChampsFormulaire>* _etapes = nullptr;  // while one operation's posts are gathered
  // The online action's rows, or the local statement's; a link table and `iu` add the linked row's
  // local id as the last value.
  QCoro::Task<Rows> _lire(ChampsFormulaire enLigne, QString sql, QVariantList args, QString tableLien = {},
                          QString iuLien = {});
  // Saves a room, rate or settings row by its `iu` (a new one with the prefix when empty): posts the
  // action's fields online; locally updates the firm's row of that `iu` or inserts it.
  QCoro::Task<> _enregistrer(QString table, QString prefixe, QString action,
                             QList<QPair<QString, QVariant>> champs, Row source);
  // Sets columns on the firm's rows of that `iu` locally, or posts the action with `iu` and the extra
  // fields online; nothing for an empty `iu`.
  QCoro::Task<> _marquer(QString table, QString action, QString iu, Row valeurs, ChampsFormulaire enLigne);
  // The money line of `enregistrerVenteHotel`, taken now by this service's user, firm and branch.
  ligneVenteHotel::Paiement _paiement(const QString& client, const QString& telephone, const QString& devise,
                                      const QString& libelle, const QString& reference,
                                      const QString& modePaiement, double montant, const QString& nature,
                                      const QString& numBordereau) const;
  QCoro::Task<> _posterVente(Row ligne);
  // The expense row of `enregistrerRemboursement` (and of a returned deposit), and its post.
  Row _ligneRemboursement(const QString& beneficiaire, const QString& devise, double montant,
                          const OptionsRemboursement& options) const;
  QCoro::Task<> _posterRemboursement(Row ligne);
  Row _ligneReservation(const Row& source, const QString& iu) const;
  QCoro::Task<> _posterReservation(Row ligne);

  // Tenant rows and their money: the expense line of a returned deposit, and the tenant's local id
  // on a transaction.
  Row _ligneRestitution(const QString& nom, const QString& devise, double montant, const QString& mode,
                        const QString& numBordereau) const;
  Row _ligneMouvement(qint64 idLocataire, const QString& iuLocataire, const QString& type,
                      const QString& devise, const QString& motif, double montant) const;

  QString _idm = QStringLiteral("0");
  QString _idSuc = QStringLiteral("0");
  QString _internetOnly = QStringLiteral("non");
  QString _user;
};
