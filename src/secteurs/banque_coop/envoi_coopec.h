#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The two posts that carry one transaction id's rows to the server: its operation rows, then its
// journal lines. They mark nothing; a transaction whose pair did not both go through waits in a
// list of ids kept in the preference store and goes again at the next chance.
struct EnvoiCoopec {
  const char* table;
  const char* colonneId;
  const char* chemin;  // under /meruva/mob/
  const char* champ;
  const char* raisonVide;
  const char* succes;
  const char* consoleDebut;
  const char* consoleFin;
  const char* consoleErreur;
  const char* statutDebut;
  const char* statutSucces;
};

namespace envoiCoopec {
extern const EnvoiCoopec kOperations;
extern const EnvoiCoopec kLivre;
inline constexpr auto kCleEnAttente = "coopec_envois_en_attente";
// The dashboard's status line; the deposit form has none.
using Statut = std::function<void(const QString&)>;

enum class Issue { Envoye, Echec, Rien };
// One send of the rows of `idtrans`. Messages reach `ecran` only while it lives; never throws.
QCoro::Task<Issue> envoyer(const EnvoiCoopec& envoi, QPointer<QWidget> ecran, QString idtrans,
                           Statut statut = {});
// Both sends, one after the other; the id joins the pending list unless both succeed (a table
// holding no row for it has nothing left to send).
// Gives whether nothing of it is left to send.
QCoro::Task<bool> envoyerTransaction(QPointer<QWidget> ecran, QString idtrans, Statut statut = {});
// Every pending id again, each pair in turn, without messages on screen.
QCoro::Task<> renvoyerEnAttente();
QStringList enAttente();
}  // namespace envoiCoopec
