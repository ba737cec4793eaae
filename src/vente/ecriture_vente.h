#pragma once

//! l'unique écrivain des lignes qu'une vente close laisse dans `ventes`, `clients`, `journaliers` et
//! `patients` (`ecritureVente` : `cloreLignes`, `ecrireRemise`, `ecrireJournalier`, `libererTable`,
//! `consommerPanier`, `ecrireConsultation`, `tenirCompteClient`, `chercherClient`, `fichePatient`,
//! `ligneConsultation`, `ecrireLigneVendue` pour ce qu'un secteur vend d'un coup sans panier), pour la
//! caisse comme pour la finalisation en ligne et hors ligne, la clôture d'une table du restaurant, la vente
//! d'une prestation du salon et les lignes du transport (billet et ses services, location de bus, paiement
//! d'un contrat de location : `ligneVenteTransport`, leurs écarts dits par l'article, ses colonnes propres
//! jamais une de celles que l'écrivain remplit), les paiements de l'hôpital, de l'hôtel, de l'école, des
//! abonnés et de la salle de sport, et l'abonnement d'un client (il est dans `vente`, sous les clients et
//! la caisse qui s'en servent), une ligne qu'un secteur bâtit à sa forme (`ecrireLigneSecteur`), ce qu'une
//! vente close devient ensuite (`supprimerLigne`, `supprimerLignesACredit`, `solderCredits`,
//! `retirerLignesPayees`, `retirerLignesDeCle`, `supprimerLigneDeLaSuccursale`, `supprimerFacture`,
//! `encaisserLignesAFacturer`, `redaterFacture`, `poserBordereau`, `nommerCategorie`,
//! `noterKilometrage`), le versement reçu sur un crédit (`ecrireVersement`), la fiche d'un client nouveau,
//! d'où qu'elle vienne (`inscrireClient`), et les lignes ouvertes du panier que remplissent les écrans de
//! vente, la caisse, le poste client du réseau local et les tables du restaurant (`ajouterLignePanier`,
//! `changerLignesPanier`, `retirerLignesPanier`, `convertirPanier`, `noterEnvoiCuisine`), avec leurs
//! structures communes (`SaisieVente`, `PreferencesVente`, `MontantsVente`, `ResultatVente`) ; ce qui
//! diffère entre ces chemins est une règle nommée de `ecritureVente::Regles`, que seul un préréglage
//! construit (`Regles::caisse()`, `Regles::finalisation()` ; celui d'un secteur est un
//! `ecritureVente::Prereglage` de sa vente, dans son dossier, lu par `ecritureVente::regles<Sorte>()`),
//! et « payé en entier » se compare en centimes. Chaque fonction qui écrit ouvre la portée `vente` : en
//! construction d'essai, la connexion refuse toute écriture de `ventes` faite hors d'elle, quelle qu'en
//! soit l'écriture SQL, sauf celles que la déclaration des propriétaires (`core/proprietaires.h`) laisse
//! avec leur raison au profil, au stock et à la succursale. Le test CTest `regle_ecrivain_vente` (script
//! `cmake/RegleEcrivainVente.cmake`, essai `regle_ecrivain_vente_essai`) refuse hors de cet écrivain une
//! structure propre à un chemin ou une autre définition de ses fonctions, et un `lireNombreVentes` écrit
//! ailleurs que `core/comptage_ventes.h`.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "core/executor.h"
#include "core/formats_date.h"
#include "core/preferences_session.h"
#include "core/taux_change.h"

// What the till's finalisation and the checkout's share: what they read, what they work out and the
// one writer of the rows a closed sale leaves in `ventes`, `clients`, `journaliers` and `patients`.

// The payment fields as typed when the sale was confirmed. The till fills the francs field of a dollar
// payment; the checkout the currencies and the order's details.
struct SaisieVente {
  QString client{};
  QString telephone{};
  QString montant{};
  QString montantFc{};
  QString deviseMontant = QStringLiteral("USD");
  QString remise{};
  QString deviseRemise = QStringLiteral("USD");
  QString modePaiement = QStringLiteral("Cash");
  bool payerEnUSD = false;
  QString dateRetrait{};  // also the patient's birth date in the medical sectors
  QString adresse{};
  QString detail{};
  QString bordereau{};
  // The currency the cashier said the money came in, for a basket of dollars and francs; empty when
  // not asked.
  QString deviseReglement{};
  // The loyalty reward the discount gives ("Mwamba/FC/10") and the key of this giving; empty for none.
  QString recompense{};
  QString iuRecompense{};
};

// The preferences a finalisation reads when it starts.
struct PreferencesVente : PreferencesSession {
  QString email;
  QString secteur;  // as stored
  QString clientsPre;
  QString tableIu;
  double taux = tauxChange::kDefaut;

  static PreferencesVente depuisStore();
  // The till compares sectors trimmed and in upper case.
  QString secteurMajuscules() const { return secteur.trimmed().toUpper(); }
};

// The sale's amounts, all in the currency of the basket's totals.
struct MontantsVente {
  QString devise;
  double total = 0;
  double remise = 0;
  double net = 0;
  double saisi = 0;  // the amount field alone
  double recu = 0;   // everything received, the till's francs of a dollar payment included
  bool credit = false;
  double reste = 0;  // the debt the client's record keeps
  // What the sale keeps of it: the change handed back is no payment towards any account.
  double encaisse() const { return std::min(recu, net); }
};

// Columns in the order they are sent: written locally as a row, posted online as ordered JSON.
using ColonnesFinalisation = QList<QPair<QString, QVariant>>;

struct ResultatVente {
  bool enregistre = false;
  QString refus;  // why the client was refused; nothing was written
  QString facture;
  QString cleVente;
  QString iup;
  bool dejaFaite = false;  // asked again after a cut: the server had it already, nothing was done twice
};

namespace finalisations {
// A typed amount of the field named `champ`: empty is 0, anything else must be an amount
// (ErreurMeruva naming the field and the reason).
double montantSaisi(const QString& texte, const QString& champ);
// The keys the receipt screen reads once a sale is closed; no loyalty points are given here, and the
// table and server handed over before the sale are kept.
void remettreRecu(const QString& facture, const QString& client, const QString& telephone,
                  const QString& modePaiement, const QString& iup);
}  // namespace finalisations

// The one writer of a closed sale's lines, consultation, consumption, client and day-book rows. The till,
// the checkout and a sector's own closing write them alike but for the rules below, which each names.
namespace ecritureVente {

struct Vente;
// One change a sector makes to its sold line, part of the sector's preset.
using RegleLigne = std::function<void(Row& ligne, const Vente& v)>;

// What a preset fixes of the writer's rules, read through `Regles`; no caller sets one of them.
struct Reglages {
  // The client's record is found by name, else by phone; otherwise by name alone.
  bool clientParTelephone = false;
  // The name and the phone together name the client: a known name with another phone is another client.
  bool clientParNomEtTelephone = false;
  // The register searched is the branch's live records.
  bool clientDeLaSuccursale = false;
  // The client is only registered: a new one gets a bare record (name, phone, key), a known one is left
  // as he is, and a sale with no name leaves none. Nothing of the sale goes on the record.
  bool clientInscritSeulement = false;
  // The register searched is the firm's (`idm`), deleted records included, and every record of the name
  // (or phone) is the client's; otherwise the live records, wherever they belong.
  bool clientDeLaFirme = false;
  // The client's record takes the sale's own figures (its net total, all received, what is left);
  // otherwise the sale is added to what the record held, and a new client's paid sale leaves it at 0.
  bool clientAuxChiffresDeLaVente = false;
  // What a client's record adds up is kept to the cent.
  bool soldeArrondi = true;
  // A new client's unknown e-mail and address.
  QString inconnu{};
  // Only goods leave the stock; otherwise everything but services.
  bool consommerProduitsSeulement = false;
  // The consumption movement is keyed and explained by the invoice; otherwise by the moment.
  bool consommationParFacture = true;
  // The seller's name and e-mail read "no" when missing.
  bool vendeurOuNo = false;
  // The consultation line is keyed by the patient; otherwise by its own time stamp.
  bool consultationCleePatient = true;
  // The consultation line is stamped with the clock as it is written, not as the sale began.
  bool heureAuMoment = true;
  // The patient record also blanks its stay fields.
  bool patientSejourBlanc = true;
  // A row written again replaces the one of the same key.
  bool remplacer = true;
  // The discount line follows the sale onto credit; otherwise it is always paid.
  bool remiseSuitLeCredit = false;
  // The discount line is paid in cash and keeps the client's phone; otherwise it is paid as the sale
  // and keeps no phone.
  bool remiseEnEspeces = false;
  // The discount line carries the table the sale closes (`tableIu`).
  bool remiseDeLaTable = false;
  // The discount line is keyed "REM_" and the sale's key, apart from the sale's other rows.
  bool remiseCleeAPart = false;
  // The day-book line names the seller and the payment mode.
  bool journalierDuVendeur = true;
  // The day-book line is keyed by the sale's moment ("JR" and its microseconds); otherwise by the sale.
  bool journalierCleeParMoment = false;
  // Lines left on credit are stamped with the sale's hour too.
  bool heureSurCredit = false;
  // A sector's own changes to its sold line, applied in turn after the rules above, before it is written.
  QList<RegleLigne> ligne{};

  // ---- A line of a sector's own shape, sold outright or money received on an account (a ticket, a
  // hire, a rental's payment, a patient's stay or consultation, a hotel's payment).
  // The line is keyed by the sale's key (the article's key names only what it pays, `id_produit`);
  // otherwise by its invoice.
  bool ligneCleeParLaVente = false;
  // The line is owed until an invoice collects it (status 6); otherwise it is paid at the sale.
  bool ligneAFacturer = false;
  // The sold line is stamped with the sale's hour.
  bool ligneALHeure = false;
  // Money received on an account: nothing was bought in, so no purchase price or cost.
  bool ligneSansAchat = false;
  // No article: the line names no barcode, category, server or table, and moves no stock (`qte_vente` 0).
  bool ligneSansArticle = false;
  // The line keeps its day alone: no month and year columns.
  bool ligneSansMois = false;
  // Served by nobody: the line leaves its server and the server's key NULL, whatever the sale holds.
  bool ligneSansServeur = false;
  // The line names no phone: NULL, as against one typed empty.
  bool ligneSansTelephone = false;
  // What the sale does not know of the line (its barcode, category, phone, server, table) is left
  // unwritten, NULL as stored; otherwise written empty.
  bool ligneSansInconnus = false;
};

// The preset of one kind of sale, named by a type of that sale's own: a sector specialises it in its
// own folder, beside the test of the columns its sale leaves, with a static `regles(...)`.
template <typename Sorte>
struct Prereglage;

// A preset's rules, the till's and the checkout's here and a sector's as its `Prereglage`: they are
// built only there, so a caller takes a whole preset and never reproduces one setting by setting.
class Regles {
 public:
  static Regles caisse();
  static Regles finalisation();
  const Reglages* operator->() const { return &_reglages; }

 private:
  template <typename>
  friend struct Prereglage;
  explicit Regles(Reglages r) : _reglages(std::move(r)) {}
  Reglages _reglages;
};

// The rules of the sale `Sorte`, as its preset gives them.
template <typename Sorte, typename... Args>
Regles regles(Args&&... args) {
  return Prereglage<Sorte>::regles(std::forward<Args>(args)...);
}

// One sale as the writer needs it, inside the sale's one transaction.
struct Vente {
  Executor& t;
  const PreferencesVente& p;
  const SaisieVente& s;
  const MontantsVente& m;
  const Regles& regles;
  QDateTime quand;
  QString facture;
  QString cleVente;
  QString idPatient;
  QString idConsultation;
  // The client's order: still open (pickup to come) or closed at the sale.
  bool commandeSuivie = false;
  // The currency the client's record keeps its debt in; none keeps the sale's amounts unconverted.
  std::optional<QString> deviseClient{};

  QString jour() const { return quand.date().toString(formatsDate::kJourStocke); }
  QString heure() const { return quand.toString(formatsDate::kHeure); }
  void inserer(const QString& table, const Row& valeurs) const;
  // An amount of the sale as the client's record holds it.
  double dette(double x) const;
};

// The consultation line that replaces a medical basket, keyed by `cle`.
ColonnesFinalisation ligneConsultation(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                       const PreferencesVente& p, const QStringList& produits,
                                       const QString& facture, const QDateTime& quand, const QString& heure,
                                       const QString& cle, const QString& idConsultation);
// The consultation's patient record.
ColonnesFinalisation fichePatient(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                  const PreferencesVente& p, const QString& idPatient,
                                  const QString& idConsultation);
// Written locally, a row of sent fields is marked as not yet sent.
Row rangee(const ColonnesFinalisation& champs);
// The sale's "Remise" line, in the order it is sent.
ColonnesFinalisation ligneRemise(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                 const PreferencesVente& p, const QString& facture, const QDateTime& quand,
                                 const QString& cle);
// What a sector sells outright, without a basket.
struct Article {
  QString iu;  // the product's or service's key, also its barcode
  QString produit;
  QString categorie;
  QVariant prix;  // its purchase and selling price alike, as stored
  double qte = 1;
  QString nature;
  QString unite;
  QString serveur;  // who served it, and his record's key
  QString serveurIu;
  // Where the line departs from the article's key and the sale's moment: the barcode, the day and the
  // hour it was typed for. None keeps the key, the sale's day and no hour.
  std::optional<QString> barcode{};
  std::optional<QString> jour{};
  std::optional<QString> heure{};
  // The sector's own columns, none of those the writer fills (a trip's driver, a bus's model).
  Row propres{};
  // Its total before the discount: the stored price read as a number, times the quantity.
  double brut() const;
};
// The paid line of an article sold outright, keyed by its invoice: its total before the discount, the
// discount beside it and never above it, in the sale's currency, under the sale's rules (keyed by `cle`
// where they say so), with the article's departures and the slip number typed with it.
ColonnesFinalisation ligneVendue(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                 const PreferencesVente& p, const QString& facture, const QString& cle,
                                 const QDateTime& quand, const Article& a);
// A line sold outright and paid at once (a sector's service, money received on an account), holding all
// the writer needs: posted as `colonnes()` and written as `ecrire()`, so the two cannot differ.
struct LigneDirecte {
  explicit LigneDirecte(Regles r) : regles(std::move(r)) {}
  Regles regles;
  PreferencesVente preferences;  // the firm, the branch and who records it
  SaisieVente saisie;            // the client, his phone, the payment mode
  MontantsVente montants;
  Article article;
  QString facture;
  QString cle;
  QDateTime quand;
  QString evenement;  // the event the line belongs to and falls with, when it is one

  // Recorded by `nom` (`email`) for the firm's branch.
  void vendeur(const QString& nom, const QString& email, const QString& idm, const QString& idSuc);
  // `montant` in `devise` is the total, the net and what was received.
  void payee(const QString& devise, double montant);
  // As sent, before a sector's own rules (they are applied in the transaction).
  Row colonnes() const;
  // Inside the event's transaction; gives the line as written.
  Row ecrire(Executor& t) const;
};
// The day-book line of what a sale left on credit received, in the order it is sent.
ColonnesFinalisation ligneJournalier(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                     const PreferencesVente& p, const QString& jour, const QString& facture,
                                     const QString& cle);

// How the client's record was found.
enum class Client { Nouveau, ParNom, ParTelephone };
// Which record the sale's client and phone go to, before anything is written.
Client chercherClient(const Vente& v);

// The basket's goods leave the stock as the consultation's consumption and the basket is dropped;
// gives the names of what it held.
QStringList consommerPanier(const Vente& v);
// A medical sector's basket becomes one consultation line at the amount it keeps of what was received,
// on the registered patient's record when he has one, else on a new one; gives that record's key.
QString ecrireConsultation(const Vente& v);
// The live patient of the branch the till names ("nom prénom", "prénom nom" or the name alone) whose
// telephone, when both are known, is the one typed.
std::optional<Row> patientInscrit(Executor& t, const PreferencesVente& p, const QString& nom,
                                  const QString& telephone);
// The client's record learns the sale: a new record for a new client, the sale added to a live one.
void tenirCompteClient(const Vente& v, Client trouve);
void ecrireRemise(const Vente& v);
// Gives the line as written; the table's default marks it to send.
Row ecrireLigneVendue(const Vente& v, const Article& a);
void ecrireJournalier(const Vente& v);
// The basket's lines, those whose `colonne` holds `valeur`, become the invoice's: left on credit, or paid
// at the sale's hour. `paiement` also writes the payment mode and the client's phone.
void cloreLignes(const Vente& v, const QString& colonne, const QString& valeur, bool credit,
                 bool paiement = true);
// The table the sale served (`tableIu`) has no waiter again.
void libererTable(const Vente& v);

// What a new client's record says of an e-mail or an address nobody typed, at the till and wherever a
// record is made without them.
inline const QString kInconnu = QStringLiteral("inconnu");
// The one way a client's record is made: named, of the firm's branch, live, under its own key (the
// table's default would be shared by every such record); `autres` holds what else is known of him.
void inscrireClient(Executor& t, const QString& client, const QString& idm, const QString& idSuc,
                    const QString& iu, const Row& autres = {}, Conflit conflit = Conflit::Replace);

// ---- The basket's lines, open (status 3) until the sale closes them, as the screens that fill it write
// them; each call writes the row as given (the caller keeps to the table's columns).
qint64 ajouterLignePanier(Executor& t, const Row& ligne, Conflit conflit = Conflit::Aucun);
// The lines `ou` selects (a basket's, or one by its id) take `valeurs`.
int changerLignesPanier(Executor& t, const Row& valeurs, const QString& ou, const QVariantList& args = {});
// The lines `ou` selects leave the basket. A table's open line is marked deleted (status 1, to send) rather
// than removed: the firm's other devices hold it too, and drop it when they receive it so.
int retirerLignesPanier(Executor& t, const QString& ou, const QVariantList& args = {});
// The open lines in `de` of the basket whose `colonne` (its invoice or its table) holds `cle` are priced
// in `vers`, each amount times `facteur`; gives how many changed.
int convertirPanier(Executor& t, const QString& idm, const QString& idSuc, const QString& colonne,
                    const QVariant& cle, const QString& de, const QString& vers, double facteur);
// A kitchen or bar slip carried `unites` of the line `id`: they are no longer due. `imprime` marks the line
// printed; `aEnvoyer` also marks it to send.
void noterEnvoiCuisine(Executor& t, const QVariant& id, double unites, bool imprime, bool aEnvoyer);
// A line a sector builds in its own shape (a hire, a rental's payment), of the table's columns alone.
qint64 ecrireLigneSecteur(Executor& t, const Row& ligne, Conflit conflit = Conflit::Replace);

// ---- What happens to a sale's lines after it was closed, each marked to send again.
// A sold line taken back by `qui` at `quand` (as stored); false when it was deleted already, from another
// screen or device, and nothing was changed.
bool supprimerLigne(Executor& t, const QVariant& id, const QString& qui, const QString& quand);
// The lines of `barcode` an invoice left on credit, taken back; gives how many there were.
int supprimerLignesACredit(Executor& t, const QString& idm, const QString& idSuc, const QString& facture,
                           const QString& barcode);
// Every line left on credit to `client` counts as paid: his debts are written off.
void solderCredits(Executor& t, const QString& idm, const QString& client);
// The invoice's live lines and its payments are moved to `jour` (as stored), in every branch when `idSuc`
// is empty.
void redaterFacture(Executor& t, const QString& idm, const QString& idSuc, const QString& facture,
                    const QString& jour);
// The lines of `iu` are taken back as `marque` says (a payment deleted with what it paid).
void retirerLignesDeCle(Executor& t, const QString& iu, const QString& idm, const Row& marque);
// The line `id` names its category by the category's key.
void nommerCategorie(Executor& t, const QVariant& id, const QString& categorie);
// The bus hire's lines, in `table`: the device's `ventes`, or the stand-in server's copy of them, which
// shares the hire's statements. The line `id` of the branch is deleted.
int supprimerLigneDeLaSuccursale(Executor& t, const QString& table, qint64 id, const QString& idm,
                                 const QString& idSuc);
// Every line of the branch's invoice is deleted.
int supprimerFacture(Executor& t, const QString& table, const QString& facture, const QString& idm,
                     const QString& idSuc);
// The lines a client owes until an invoice collects them (status 6), his by his record's key, or by his
// name when he has none, are paid under `facture` on `jour`.
int encaisserLignesAFacturer(Executor& t, const QString& table, const QString& idm, const QString& idSuc,
                             const QString& iuClient, const QString& nomClient, const QString& facture,
                             const QString& jour);
// The slip number of a payment by bank or mobile money goes on every line of the invoice.
void poserBordereau(Executor& t, const QString& numero, const QString& idm, const QString& idSuc,
                    const QString& facture);
// The lines of a trip (`tableid`) keep the vehicle's mileage when the trip is closed, in `numero_lot`.
void noterKilometrage(Executor& t, const QString& idm, const QString& idSuc, const QString& trajet,
                      const QString& kilometrage);
// The paid lines of `nature` an invoice holds (a reservation's deposits) are withdrawn.
void retirerLignesPayees(Executor& t, const QString& idm, const QString& facture, const QString& nature);
// The day-book line of money received towards an invoice left on credit (none: an earlier debt), by the
// seller `p` names, in the sale's currency `m.devise`; `evenement`, the key of the event it is part of.
void ecrireVersement(Executor& t, const PreferencesVente& p, const SaisieVente& s, const MontantsVente& m,
                     const QString& jour, const QString& facture, const QString& cle,
                     Conflit conflit = Conflit::Aucun, const QVariant& evenement = {});

}  // namespace ecritureVente
