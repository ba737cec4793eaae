#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

// Pieces shared by the catalogue, its sheets and the deleted-lines log.
namespace outilsCatalogue {

// Opens the dialog (modal, veiled) and completes with its result once it is finished; -1 when it
// was destroyed first. The dialog is deleted later.
QCoro::Task<int> attendreDialogue(QPointer<QDialog> d);

// A calendar from 1 January 2000 to today, opened on today; nothing when left without a choice.
QCoro::Task<std::optional<QDate>> choisirDate(QPointer<QWidget> ecran);

// A read-only date field with a calendar action: a click (or Enter) opens the calendar and writes
// the chosen day as "yyyy-MM-dd"; `apres` runs after a choice.
QLineEdit* champDate(const QString& nom, const QString& libelle, QWidget* parent,
                     std::function<void()> apres = {});

}  // namespace outilsCatalogue
