#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What may happen once per thing, decided once for the whole firm. Each event is the row that
// records it in a synced table: the row in its "done" state names the thing and the occurrence
// (which pay-out, which payment). While the server answers, a device takes the thing from it in one
// conditional step before its own write; offline it writes alone, and the server refuses the loser
// at the push and keeps it as a conflict that every device of the firm lists until it is settled.
namespace uneFois {

struct Evenement {
  const char* nom;                              // the server's name of the event
  const char* libelle;                          // what the conflict list calls it
  const char* table;                            // the synced table of the row that records it
  QList<QPair<const char*, const char*>> fait;  // column = value: the row records the event
  const char* chose;                            // column naming the thing
  const char* occurrence;                       // column naming this occurrence of the event
  const char* dejaFait;                         // the refusal, followed by where and when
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
};

// Every once-only event of every sector.
const QList<Evenement>& evenements();
const Evenement* parNom(const QString& nom);
// The event a pushed row of `table` records, if it is in its done state.
const Evenement* pourLigne(const QString& table, const QJsonObject& ligne);
// Whether a row of the event's table stands in the event's done state.
bool estFait(const Evenement& e, const QJsonObject& ligne);
// The thing a row names: its columns' values joined by "/" ("S1/12" for a branch's room 12).
QString chose(const Evenement& e, const QJsonObject& ligne);

// The thing a row names, in words ("Carte n° 53740 · Mwamba Grace"). `autre` reads a column of
// another row by its table and key, empty when unknown.
using LectureAutre = std::function<QString(const QString& table, const QString& iu, const QString& colonne)>;
QString enMots(const Evenement& e, const QJsonObject& ligne, const LectureAutre& autre);
// When the row's occurrence was made on its device, as stored; empty when the row does not say.
QString momentFait(const Evenement& e, const QJsonObject& ligne);
// What the firm does about a refused occurrence of the event named `nom`.
QString aFaire(const QString& nom);

// This device among the firm's: drawn once and kept in the preferences.
QString poste();
// This device and its user on an online write whose route decides an event: the route's refusal to
// another device says where and by whom.
void signer(QList<QPair<QString, QString>>& champs);  // a ChampsFormulaire

// One take asked of the server: the event, the things (all or none), the occurrence's key and the
// row that will carry it, and what the conflict list would show.
struct Demande {
  QString evenement;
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

// Gives a granted take back, in the background, when the local write that follows it fails: the
// write calls fait() once it is done.
class RenduSiEchec {
 public:
  RenduSiEchec(Issue issue, QList<Demande> demandes);
  RenduSiEchec(Issue issue, Demande demande) : RenduSiEchec(issue, QList<Demande>{std::move(demande)}) {}
  ~RenduSiEchec();
  RenduSiEchec(const RenduSiEchec&) = delete;
  RenduSiEchec& operator=(const RenduSiEchec&) = delete;
  void fait() { _fait = true; }

 private:
  bool _accordee;
  QList<Demande> _demandes;
  bool _fait = false;
};

// The firm's open conflicts, newest first, each a row of the server's answer.
QCoro::Task<QList<QJsonObject>> conflits();
QCoro::Task<> regler(qint64 id);

inline constexpr char kChemin[] = "/meruva/mob/api_une_fois.php";
}  // namespace uneFois
