#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/taches.h"
#include "core/types.h"

// What may happen once per thing, decided once for the whole firm. Each event is the row that
// records it in a synced table: the row in its "done" state names the thing and the occurrence
// (which pay-out, which payment). While the server answers, a device takes the thing from it in one
// conditional step before its own write; offline it writes alone, and the server refuses the loser
// at the push and keeps it as a conflict that every device of the firm lists until it is settled.
namespace uneFois {

// The server's names of the events: callers name an event by its constant, so that a misspelt name
// does not build.
inline constexpr char kRetraitCarte[] = "retrait_carte";
inline constexpr char kPaiementPrestation[] = "paiement_prestation";
inline constexpr char kSiegeCourse[] = "siege_course";
inline constexpr char kCheckoutSejour[] = "checkout_sejour";
inline constexpr char kOccupationChambre[] = "occupation_chambre";
inline constexpr char kSoldeFactureHotel[] = "solde_facture_hotel";
inline constexpr char kLoyerMois[] = "loyer_mois";
inline constexpr char kLoyerBien[] = "loyer_bien";
inline constexpr char kRecompenseFidelite[] = "recompense_fidelite";
inline constexpr char kSortieTicketParking[] = "sortie_ticket_parking";
inline constexpr char kMoisSalle[] = "mois_salle";
inline constexpr char kPresenceSalle[] = "presence_salle";
inline constexpr char kPresenceCoach[] = "presence_coach";
inline constexpr char kNuitsChambre[] = "nuits_chambre";
inline constexpr char kPresenceEcole[] = "presence_ecole";
inline constexpr char kPresenceTravailleur[] = "presence_travailleur";
inline constexpr char kLitHopital[] = "lit_hopital";
inline constexpr char kCompteEpargne[] = "compte_epargne";
inline constexpr char kCompteCredit[] = "compte_credit";
inline constexpr char kNumeroProforma[] = "numero_proforma";
inline constexpr char kNumeroBonSortie[] = "numero_bon_sortie";
inline constexpr char kNumeroBonEntree[] = "numero_bon_entree";
// A voucher's event key starts so: its row is told from the rows other events write in the same table
// under their own keys (a counter exchange's cash entry and hand-back).
inline constexpr char kCleBon[] = "bon-";

// Once per thing, or once per thing and each step of the range its row covers (a member's month, a
// room's night): the row then holds every step, all or none.
enum class Genre { chose, periode };
enum class Pas {
  jour,  // the start's day, or each day from start to end, both included
  nuit,  // each night from the start's day to the day before the end's; a same-day use holds its day
  mois,  // each month from the start's day on while before the end; a row that ends on its start
         // (a day pass) holds that day
};
struct Etendue {
  Pas pas = Pas::jour;
  const char* debut = nullptr;  // column of the start, a date or a moment
  const char* fin = nullptr;    // column of the end; none for a single day
};

// A column of the row and the values that mean the row stands done; with `aucune`, the values that
// mean it does not (a bed stands taken while it names any patient); with `prefixe`, the values the
// column's text starts with (a voucher's event key).
struct Etat {
  const char* colonne;
  QList<const char*> valeurs;
  bool aucune = false;
  bool prefixe = false;
};

struct Evenement {
  const char* nom;         // the server's name of the event, one of the constants above
  const char* libelle;     // what the conflict list calls it
  const char* table;       // the synced table of the row that records it
  QList<Etat> fait;        // every column holds one of its values: the row records the event
  const char* chose;       // column(s), "a,b", naming the thing
  const char* occurrence;  // column naming this occurrence of the event
  const char* dejaFait;    // the refusal, followed by where and when
  Genre genre = Genre::chose;
  Etendue etendue = {};  // the range a row of genre periode covers
  const char* montant = nullptr;
  const char* devise = nullptr;
  const char* utilisateur = nullptr;
  const char* nomChose = nullptr;  // column the conflict list shows for the thing
  // The thing in words for the conflict list, pieces joined by " · ": each a prefix and a column of
  // the row, "table.colonne@cle" for a column of the row of `table` the row names by its key `cle`
  // (a card's number), with ":date" for a date shown as a date.
  QList<QPair<const char*, const char*>> enMots = {};
  const char* moment = nullptr;  // column(s), "a+b", of when the occurrence was made on its device
  const char* aFaire = nullptr;  // what the firm does about the refused occurrence
  // The row is the thing itself, updated in place by each occurrence (a seat, a bed) rather than one
  // row per occurrence: a refused row goes back to the firm's copy, never out of sight.
  bool ligneChose = false;
};

// Every once-only event of every sector.
const QList<Evenement>& evenements();
const Evenement* parNom(const QString& nom);
// The event a pushed row of `table` records, if it is in its done state.
const Evenement* pourLigne(const QString& table, const QJsonObject& ligne);
// Whether the event's rows are its things (see ligneChose; a thing named by the row's own key is one).
bool ligneEstLaChose(const Evenement& e);
// Whether a row of the event's table stands in the event's done state.
bool estFait(const Evenement& e, const QJsonObject& ligne);
// The thing a row names: its columns' values joined by "/" ("S1/12" for a branch's room 12).
QString chose(const Evenement& e, const QJsonObject& ligne);
// Every thing the row holds: its thing, or for a range one per step ("S1/12/2027-01-01" for a night);
// none when a column is missing or the range cannot be read.
QStringList choses(const Evenement& e, const QJsonObject& ligne);
// The first of `lignes` that records the event for another occurrence and holds a thing `ligne`
// would hold: the device's own refusal, decided as the server decides it.
std::optional<QJsonObject> tenuePar(const Evenement& e, const QList<QJsonObject>& lignes,
                                    const QJsonObject& ligne);
std::optional<QJsonObject> tenuePar(const Evenement& e, const Rows& lignes, const Row& ligne);

// The thing a row names, in words ("Carte n° 53740 · Mwamba Grace"). `autre` reads a column of
// another row by its table and key, empty when unknown.
using LectureAutre = std::function<QString(const QString& table, const QString& iu, const QString& colonne)>;
QString enMots(const Evenement& e, const QJsonObject& ligne, const LectureAutre& autre);
// When the row's occurrence was made on its device, as stored; empty when the row does not say.
QString momentFait(const Evenement& e, const QJsonObject& ligne);
// What the firm does about a refused occurrence of the event named `nom`.
QString aFaire(const QString& nom);

// The columns of `table` its events' done state, thing and occurrence read; none when no event is
// recorded in that table.
QStringList colonnesSuivies(const QString& table);
// What a write that puts a row of `table` into an event's done state is refused with (in test builds,
// by the device's connection) when the occurrence the row names was never asked of `prendre`; empty
// when it may. `ancien` is the row before an update, empty for an insert. A row already done that keeps
// its thing and occurrence (a sync mark, a note) is no new occurrence; rows received, the schema's and
// a fixture's are written freely.
QString refusHorsDecision(const QString& table, const QJsonObject& ancien, const QJsonObject& nouveau);

// This device among the firm's: drawn once and kept in the preferences.
QString poste();
// This device and its user on an online write whose route decides an event: the route's refusal to
// another device says where and by whom.
void signer(QList<QPair<QString, QString>>& champs);  // a ChampsFormulaire

// One take asked of the server: the event, the things (all or none), the occurrence's key and the
// row that will carry it, and what the conflict list would show.
struct Demande {
  const char* evenement;  // one of the constants above
  QStringList choses;
  QString occurrence;
  QString iuLigne;
  double montant = 0;
  QString devise;
  QString libelle;
};

enum class Issue { Accordee, SansReponse };
// Accordee on the server's yes, SansReponse when it cannot be reached or cannot decide (the caller
// then acts as offline); the refusal of a thing another occurrence holds is thrown as ErreurMeruva
// with the server's French text.
QCoro::Task<Issue> prendre(Demande d);
// Gives a take back after the local write failed, so that the thing is not held in vain.
QCoro::Task<> rendre(QString evenement, QStringList choses, QString occurrence);
// Several takes of one write (a payment in two currencies): all of them, or the first refusal thrown
// with the ones already granted given back.
QCoro::Task<Issue> prendreTout(QList<Demande> demandes);
QCoro::Task<> rendreTout(QList<Demande> demandes);

inline constexpr char kTacheRendre[] = "Une fois : rendre";
// Gives a granted take back, in the background, when the local write that follows it fails: the
// write calls fait() once it is done.
using RenduSiEchec = RenduSiEchecDe<Issue, Demande, &rendreTout, kTacheRendre>;

// The firm's open conflicts, newest first, each a row of the server's answer.
QCoro::Task<QList<QJsonObject>> conflits();
QCoro::Task<> regler(qint64 id);

inline constexpr char kChemin[] = "/meruva/mob/api_une_fois.php";
}  // namespace uneFois
