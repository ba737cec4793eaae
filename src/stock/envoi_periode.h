#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "stock/mouvement_stock.h"

struct FicheAide;
class QWidget;

// The stock entry screen's period send and help sheet.
namespace envoiPeriode {
inline constexpr int kDelaiMs = 60000;

// Every movement of the signed-in branch dated within the period (deleted and already sent ones
// too, opening balances never), in one post; gives the text to show.
QCoro::Task<QString> envoyer(QString debut, QString fin);
// "Sélectionner la période": both dates, or nothing when cancelled.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> _showDateRangePickerDialog(QPointer<QWidget> ecran);
// Asks the period, sends it behind the busy layer and says how it went at the bottom of the screen.
QCoro::Task<> envoiVentesPeriode(QPointer<QWidget> ecran, std::function<void(bool)> occupe);

FicheAide construireFiche(const ReglagesMouvement& r);
}  // namespace envoiPeriode
