#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

#include "core/erreur.h"
#include "core/taches.h"
#include "core/types.h"

class Executor;

// What is paid against what is owed, or spent against what is held, for the whole firm: the rows of
// one synced table draw on a thing (an invoice, a card) whose ceiling the rows of another give. While
// the server answers, a device asks it for each draw before its write, and the server grants it when
// the thing's draws so far and this one stay within the ceiling; offline the device acts alone and the
// push refuses the draw that no longer fits, listed with the firm's open conflicts.
namespace plafonds {

// Where a row keeps its amounts as a JSON list (a frozen fee scale): the entry whose `cle` is the
// thing's last part holds the amount, and the rows' `montant` and `devise` then name its fields.
struct Detail {
  const char* liste = nullptr;
  const char* cle = nullptr;
};

// Rows of a synced table: those that meet `filtre` (column = values, "a|b" one of them, "" also null,
// "!a" anything but), their thing in `chose` ("a/b": several columns, the thing their values so
// joined) and their amount, "a+b-c" of numeric columns or whole numbers (a card's "31" boxes, the
// same for every row).
struct Lignes {
  const char* table;
  QList<QPair<const char*, const char*>> filtre;
  const char* chose;
  const char* montant;
  const char* devise = nullptr;  // none: a count, compared in hundredths as well
  int decimales = 2;             // a count kept finer (points to the ten-thousandth) is compared so
  // The column naming where the thing is held, a product's branch: the thing then reads "lieu/chose".
  const char* lieu = nullptr;
  // The column whose value signs the amount: it adds for one of `entrees`, takes away for one of
  // `sorties` ("a|b"), and counts for nothing otherwise. None: every row adds.
  const char* sens = nullptr;
  const char* entrees = nullptr;
  const char* sorties = nullptr;
  Detail detail{};
};

struct Plafond {
  const char* nom;      // the server's name
  const char* libelle;  // what the conflict list calls it
  Lignes tirages;       // the rows that draw on the thing
  Lignes plafond;       // the rows whose sum is what the thing is owed or holds
  // Rows of other tables that the ceiling sums too, each by its own columns naming the same thing in
  // the same order ("-montant" takes away): a day's till holds its sales, cash entries and opening
  // balances, less its other expenses.
  QList<Lignes> plafondAussi{};
  const char* depasse;  // the refusal, followed by what is left and where and when the last draw was made
  const char* utilisateur = nullptr;  // column of a draw naming who made it
  const char* nomChose = nullptr;     // column of a draw the conflict list shows for the thing
  const char* prefixeChose = "";      // what the conflict list writes before the thing ("Facture ")
  const char* unite = "";             // what a count is of, as its refusal names it ("points")
  bool nomDansRefus = false;          // the refusal names the thing by `nomChose`
  // Where the server keeps the thing's opening balance: this column of the thing's latest row in
  // `ouvertureDe`, found by `plafond`'s lieu and chose, in place of the ceiling rows whose `sens` is
  // `ouvertureSens`, which each device keeps to itself. The server judges no thing without that row.
  const char* ouvertureDe = nullptr;
  const char* ouverture = nullptr;
  const char* ouvertureSens = nullptr;
  // Column of a draw naming the business event it belongs to: a draw refused at the push refuses the
  // event's every row.
  const char* evenement = nullptr;
  // Column of a draw saying "oui" when the user confirmed its excess, where the trade lets one stand:
  // such a draw is kept past the ceiling, by the server's take and by the push, and counts as drawn.
  const char* confirme = nullptr;
  // The ceiling rows whose `sens` is one of these ("a|b") take from what is held as a draw does (a
  // stock exit): drawn before they are written, and judged at the push, like a draw.
  const char* sortiesTirees = nullptr;
  // A currency that no ceiling row names holds nothing, in place of being left unjudged: a deposit
  // account that never received that currency lets none of it out.
  bool rienHorsDevises = false;
};

const QList<Plafond>& plafonds();
const Plafond* parNom(const QString& nom);
// `plafond`, then `plafondAussi`: every set of rows the ceiling sums.
QList<const Lignes*> lignesDuPlafond(const Plafond& p);

// Whether the row stands among `l`'s, its thing (empty when it names none) and its amount in cents.
bool compte(const Lignes& l, const QJsonObject& ligne);
QString chose(const Lignes& l, const QJsonObject& ligne);
qint64 centimes(const Lignes& l, const QJsonObject& ligne);
// An amount of `l` in the whole units it is compared in: cents, or finer for a count so kept.
qint64 unites(const Lignes& l, double montant);
QString devise(const Lignes& l, const QJsonObject& ligne);

// A thing's ceiling and its draws so far, per currency, in cents.
struct Etat {
  QHash<QString, qint64> plafond;
  QHash<QString, qint64> tire;
  bool rienHorsDevises = false;  // as the declaration's
};
// What a draw in `devise` may still take; none when the ceiling holds nothing in that currency (it
// cannot be judged without a rate, so the draw is not held back), unless rienHorsDevises.
std::optional<qint64> disponible(const Etat& e, const QString& devise);
// The refusal of a draw of `demande` units (unites()) that does not fit, empty when it fits:
// "Paiement refusé : il dépasse ce qui reste dû sur la facture (reste : 0,00 USD)", the thing's name
// after the refusal when given; the server adds where and when the last draw was made.
QString refus(const Plafond& p, const Etat& e, const QString& devise, qint64 demande,
              const QString& nomChose = {});
// What a draw in `devise` may still take, in the currency's own figure (0,5 for 50 cents); none as
// disponible() gives none.
std::optional<double> reste(const Plafond& p, const Etat& e, const QString& devise);
// The columns naming the thing: the lieu, then the `chose` ones.
QStringList colonnesChose(const Lignes& l);
// The thing's values for `l`'s columns, in order: its lieu, then its `chose` columns, then a detail's
// key; the last takes whatever the thing holds beyond the others.
QStringList partiesChose(const Lignes& l, const QString& chose);
// The condition that picks the thing's rows among `l`'s (its detail entry too), its values in `args`;
// `colonne` as for sqlSommes.
QString sqlChose(const Lignes& l, const QString& chose,
                 const std::function<QString(const char* colonne, bool texte)>& colonne, QVariantList& args);
// What a statement that sums `l`'s rows adds after its FROM table: the entries of a detail list.
QString sqlJointure(const Lignes& l, const std::function<QString(const char* colonne, bool texte)>& colonne);
// The thing's state as the device's own base holds it.
Etat etatLocal(Executor& db, const Plafond& p, const QString& idm, const QString& chose);

// The pieces of a statement that sums `l`'s rows per currency in cents, wherever the rows are kept:
// `colonne` names a column there, `texte` true for one compared as text (the thing, the filter).
struct SqlSommes {
  QString devise;    // the currency, upper case, "" for a count
  QString centimes;  // SUM of the amount in cents
  QString filtre;    // the filter's condition, its values in `args`
  QVariantList args;
};
SqlSommes sqlSommes(const Lignes& l, const std::function<QString(const char* colonne, bool texte)>& colonne);
// The sums of such a statement's rows, "devise" and "c" per row.
QHash<QString, qint64> sommes(const Rows& lignes);

// One draw asked of the server, carried by the row `iu` that the device writes next.
struct Demande {
  QString plafond;
  QString chose;
  QString iu;
  double montant = 0;
  QString devise;
  QString nomChose{};     // what the refusal calls the thing
  bool confirme = false;  // the user confirmed the excess: the server keeps it past the ceiling
};

// A draw the firm's ceiling refuses, its French text saying what is left (and, from the server, where
// and when the last draw was made): told apart from a failure by whoever shows it.
class Depasse : public ErreurMeruva {
 public:
  explicit Depasse(const QString& message, std::optional<double> reste = std::nullopt)
      : ErreurMeruva(message), _reste(reste) {}
  // What the thing may still take, where the server or the device said it: the excess question
  // is asked on it.
  std::optional<double> reste() const { return _reste; }

 private:
  std::optional<double> _reste;
};

// The draws of rows about to be written, each as it will stand: one per row that draws, carried by its
// `iu`, none for a row of no amount.
QList<Demande> demandes(const Plafond& p, const QList<QJsonObject>& lignes);
// Whether a row of the ceiling's table takes from what is held (its sens one of `sortiesTirees`).
bool sortieTiree(const Plafond& p, const QJsonObject& ligne);
// The draws of rows of the ceiling's table about to be written: one per sortieTiree row.
QList<Demande> demandesSorties(const Plafond& p, const QList<QJsonObject>& lignes);

enum class Issue { Accordee, SansReponse };
// All the draws of one write or none. Accordee on the server's yes; SansReponse when it cannot be
// reached or cannot judge (the caller acts as offline); a draw that does not fit is thrown as
// Depasse with the server's French text.
QCoro::Task<Issue> tirer(QList<Demande> demandes);
// Gives granted draws back once the write that follows them failed.
QCoro::Task<> rendre(QList<Demande> demandes);

inline constexpr char kTacheRendre[] = "Plafond : rendre";
// Gives the draws back, in the background, unless the write calls fait().
using RenduSiEchec = RenduSiEchecDe<Issue, Demande, &rendre, kTacheRendre>;

// What this device's base refuses of `demandes`, the draws of one thing together; empty when all fit.
QString refusLocal(Executor& db, const QString& idm, const QList<Demande>& demandes);
// Checked on this device, then drawn from the server in one request (all or none), then `ecrire`,
// which says whether it wrote. A draw that does not fit writes nothing and is thrown as Depasse;
// offline the device decides alone.
QCoro::Task<> tirerPuisEcrire(QList<Demande> demandes, QString idm, std::function<bool()> ecrire);

inline constexpr char kChemin[] = "/meruva/mob/api_plafonds.php";
// A product's units in one branch, where the firm does not sell beyond its stock.
inline constexpr char kStockProduit[] = "stock_produit";
// A pupil's fee for a school year, in one branch.
inline constexpr char kFraisScolaire[] = "frais_scolaire";
// What a co-op member repays on a loan account, and withdraws from a savings account.
inline constexpr char kRemboursementPret[] = "remboursement_pret";
inline constexpr char kSoldeEpargne[] = "solde_epargne";
// A savings card's boxes, 31 at most, and what a tenant's guarantee holds against its deductions and
// refunds.
inline constexpr char kCasesCarte[] = "cases_carte";
inline constexpr char kGarantieLocataire[] = "garantie_locataire";
// What a consultation is paid against its cost.
inline constexpr char kCoutConsultation[] = "cout_consultation";
// What a holder's exchange drawer, and a treasury account, hold per currency.
inline constexpr char kSoldeCaisseChange[] = "solde_caisse_change";
inline constexpr char kSoldeTresorerie[] = "solde_tresorerie";
// What an exchange counter's cashier holds of one currency for one day, against what its exchanges
// hand back.
inline constexpr char kCaisseDuJour[] = "caisse_du_jour";
// Column of an exit saying "oui" when the firm does not hold its exits to the balance.
inline constexpr char kSortieLibre[] = "sortie_libre";
}  // namespace plafonds
