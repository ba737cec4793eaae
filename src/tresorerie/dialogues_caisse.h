#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

// Dialogs shared by the cash-report screens.
namespace dialoguesCaisse {
// Opens the dialog without blocking; its result code once it closes (Rejected when it goes with
// its window). The dialog is deleted afterwards.
QCoro::Task<int> attendre(QDialog* dialogue);
// A calendar limited to [min, max]; nothing when cancelled.
QCoro::Task<std::optional<QDate>> choisirDate(QWidget* ecran, QString titre, QDate initiale, QDate min,
                                              QDate max);
// One card per entry, the first highlighted; the chosen index, or nothing. With `annuler` the
// dialog carries an "Annuler" button.
QCoro::Task<std::optional<int>> choisirDansListe(QWidget* ecran, QString nom, QString titre,
                                                 QStringList entrees, bool annuler);
// "Rapport de Trésorerie Généré": the chosen button's text ("Annuler" when closed otherwise).
QCoro::Task<QString> optionsPdf(QWidget* ecran);
}  // namespace dialoguesCaisse
