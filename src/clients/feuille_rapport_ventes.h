#pragma once

//! les parties des feuilles de rapport des ventes sur une période (tête, boutons Du / Au, liste des lignes
//! et leur carte, place de la feuille).

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

#include "core/types.h"
#include "ui/declarations_widgets.h"

struct ReponseServeur;

// The parts the sales report sheets (per customer, per waiter) share: the sheet over the caller,
// its head, the period's two date buttons, the list of lines and the sheet's place.
namespace feuilleRapportVentes {
// Opens the sheet, runs its first reads and completes when it closes.
QCoro::Task<> ouvrir(QDialog* feuille, std::function<QCoro::Task<>()> init, QString nomTache);
// Makes `feuille` a modal bottom sheet deleted when closed; its layout, with the handle.
QVBoxLayout* preparer(QDialog* feuille);
// The head: `icone` at the left, the title, then the close button "fermer". Gives the title.
QLabel* entete(QDialog* feuille, QVBoxLayout* racine, QWidget* icone, const QString& titre);
// The buttons "du" and "au". A click asks for a day from `jour(debut)`, and a day chosen while
// the sheet lives goes to `choisi(debut, jour)`.
std::pair<QPushButton*, QPushButton*> dates(QDialog* feuille, QVBoxLayout* racine,
                                            std::function<QDate(bool)> jour,
                                            std::function<void(bool, QDate)> choisi);
// A day picked for one bound; the other follows so that the period stays in order.
void choisir(QDate& debut, QDate& fin, bool estDebut, const QDate& jour);
// The lines' list: one card per line drawn by the view, for the thousands a period may hold.
QListView* liste(QDialog* feuille, const QString& nom);
// What a line's card shows (CarteVente's roles): product, total in its currency (`deviseDefaut` when
// the line has none), quantity, price and discount, and the day.
QVariant carte(const Row& r, int role, const QString& deviseDefaut, double (*nombre)(const QVariant&));
// At most 640 wide, 92 % of the window high, at the bottom of the caller's window.
void placer(QDialog* feuille, QWidget* ecran);
// The rows of the server's answer to a sheet's read, `nombres` read as numbers; an unreadable answer, a
// refusal or one of `nombres` that is no number throws, with the server's message ("Erreur requête"
// when it gives none).
Rows lignesReponse(ReponseServeur rep, const QStringList& nombres);
}  // namespace feuilleRapportVentes
