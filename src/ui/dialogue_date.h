#pragma once

//! `dialogueDate::attendre` pour attendre un dialogue qui se détruit en se fermant (une attente sur son
//! signal `finished` ne reprendrait jamais) ; `attendreOuvert` pour un dialogue déjà ouvert dont on lit
//! encore les champs après sa fermeture.

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QString>
#include <optional>
#include <utility>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The date picker and the period picker of the screens: modal dialogs over the screen's window,
// limited to [min, max]; nothing comes back when they are dismissed.
namespace dialogueDate {

// Opens the dialog under its veil and completes when it closes, with its result code (Rejected too
// when it goes with its window: then at the next turn of the event loop, once the window is gone).
QCoro::Task<int> attendre(QDialog* dialogue);
// Waits for a dialog the caller opened and lets it live, so its fields can still be read: its result
// code, Rejected when it went with its window (as for attendre).
QCoro::Task<int> attendreOuvert(QPointer<QDialog> dialogue);

// Where the picker opens: on the month's days, or on the list of years (a year chosen there shows
// its days), for dates picked far from today.
enum class Ouverture { Jours, Annees };

QCoro::Task<std::optional<QDate>> choisir(QWidget* parent, QString titre, QDate initiale, QDate min,
                                          QDate max, Ouverture ouverture = Ouverture::Jours);

// A plain calendar in a dialog titled "Choisir une date", opened on `choisie` and limited to [min, max],
// with "OK" and "Annuler" below it; a day clicked twice chooses too.
QCoro::Task<std::optional<QDate>> calendrierSimple(QWidget* ecran, QDate choisie, QDate min, QDate max);

// "Annuler" then "OK" at the right of a row, named annulerDate and okDate; the caller connects them.
struct Boutons {
  QHBoxLayout* rangee;
  QPushButton* annuler;
  QPushButton* ok;
};
Boutons boutons(QDialog* d);

// A date typed in a field beside a picker: "2026-12-21", "21/12/2026" or "1/2/2026"; nothing for
// anything else.
std::optional<QDate> lireSaisie(const QString& texte);

// One calendar: the first date clicked starts the period, the second ends it (an earlier one starts
// it again). It opens on `initiale` (the screen's current period), chosen already; without one, on
// today with nothing chosen. The button, `libelleOk`, is enabled once both ends are.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPeriode(QWidget* parent, QString aide, QDate min,
                                                                   QDate max,
                                                                   QString libelleOk = QStringLiteral("OK"),
                                                                   std::pair<QDate, QDate> initiale = {});

}  // namespace dialogueDate
