/*
 * Asks the user for a period through two dialogs, one for an export and one for an import, built
 * from the same date rows and button pair. A caller awaits demander(), which shows the dialog,
 * waits for it to close and reads the period only if it was accepted. A click on a row starts a
 * coroutine that opens the calendar of choisirDateSync() and, once a date is chosen, stores it and
 * refreshes the labels. The event loop keeps running during these waits, so a picker's coroutines
 * check that the dialog still exists before touching it.
 */
#include "sync/periode_dialogs.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_calendrier.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace {

// A line "Date de début" / "Date de fin" with its date and a calendar icon; the whole line is the button.
// The start and end rows, one under the other; a click runs its own choice.
std::pair<QPushButton*, QPushButton*> lignesPeriode(QDialog* d, QVBoxLayout* l,
                                                    std::function<QCoro::Task<>()> choisirDebut,
                                                    std::function<QCoro::Task<>()> choisirFin) {
  const auto ligne = [d, l](const QString& nom, std::function<QCoro::Task<>()> choisir) {
    auto* b = new QPushButton(d);
    b->setObjectName(nom);
    b->setProperty("role", "secondaire");
    b->setIcon(iconeCalendrier::filaire());
    b->setMinimumHeight(40);
    l->addWidget(b);
    // The lambda only hands over the task made by choisir() and is no coroutine itself, so no
    // suspended code depends on its captures. With d as context object, the connection ends with
    // the dialog.
    QObject::connect(b, &QPushButton::clicked, d,
                     [choisir] { lancerTache(choisir(), QStringLiteral("Période")); });
    return b;
  };
  // The layout stacks the rows in the order of these two calls, so the start comes above the end.
  QPushButton* debut = ligne(QStringLiteral("dateDebut"), std::move(choisirDebut));
  return {debut, ligne(QStringLiteral("dateFin"), std::move(choisirFin))};
}

// "Annuler" and the dialog's action at the bottom right; the action has the first focus.
void boutonsPeriode(QDialog* d, QVBoxLayout* l, const QString& texte, const QString& nom, const char* role) {
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* action = bouton::simple(texte, d, role, nom);
  // These two results are what demander() tests: a period is returned for Accepted alone.
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(action, &QPushButton::clicked, d, &QDialog::accept);
  rangee->addWidget(annuler);
  rangee->addWidget(action);
  l->addLayout(rangee);
  clavier::premierFocus(d, action);
}
}  // namespace

QCoro::Task<int> attendreDialogueSync(QDialog* dialogue) { return dialogueDate::attendre(dialogue); }

QCoro::Task<std::optional<QDate>> choisirDateSync(QWidget* parent, QString titre, QDate initiale, QDate min,
                                                  QDate max) {
  // Owned by the top-level window of the asking widget, so it goes with that window; without a
  // parent it stands alone.
  auto* d = new QDialog(parent ? parent->window() : nullptr);
  d->setObjectName(QStringLiteral("selecteurDate"));
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* l = disposition::colonne(d, {18, 16, 18, 14});
  l->addWidget(libelle::simple(titre, d, "titre"));
  auto* cal = new QCalendarWidget(d);
  cal->setObjectName(QStringLiteral("calendrier"));
  cal->setDateRange(min, max);
  // std::clamp needs min not after max. The pickers below keep to this: a start is chosen between
  // 2019-01-01 and 2100-01-01, and the end row then passes that start as min with the same upper
  // limit.
  cal->setSelectedDate(std::clamp(initiale, min, max));
  cal->setGridVisible(false);
  l->addWidget(cal);
  const auto [rangee, annuler, ok] = dialogueDate::boutons(d);
  l->addLayout(rangee);
  // Stays invalid unless OK is clicked. It lives in the coroutine frame, which is suspended while
  // the dialog is open, so the OK handler can write to it by reference.
  QDate choisie;
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, [d, cal, &choisie] {
    choisie = cal->selectedDate();
    d->accept();
  });
  // Activating a day goes through the OK button rather than straight to accept(): choisie must be
  // filled first, or the dialog would close as accepted with an invalid date and the result would
  // be empty.
  QObject::connect(cal, &QCalendarWidget::activated, ok, &QPushButton::click);
  clavier::premierFocus(d, cal);
  const int code = co_await attendreDialogueSync(d);
  if (code != QDialog::Accepted || !choisie.isValid()) co_return std::nullopt;
  co_return choisie;
}

ExportDateRangePicker::ExportDateRangePicker(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExportDateRangePicker"));
  setWindowTitle(QStringLiteral("Exporter les données"));
  setModal(true);
  setMinimumWidth(400);
  const QDateTime maintenant = horloge::maintenant();
  // Both bounds come from one reading of the clock. Opened on 18 March at 14:30, the period runs
  // from 1 March 00:00 to 18 March 14:30.
  _debut = QDateTime(QDate(maintenant.date().year(), maintenant.date().month(), 1), QTime(0, 0));
  _fin = maintenant;
  auto* l = disposition::colonne(this, {20, 18, 20, 14}, 10);
  auto* titre = libelle::simple(QStringLiteral("⇪  Exporter les données"), this, "titre");
  l->addWidget(titre);
  auto* note =
      new QLabel(QStringLiteral("Les tables avec date (ventes, entrées, dépenses...) seront filtrées par "
                                "période. Les tables de référence (produits, clients...) seront exportées "
                                "en totalité."),
                 this);
  note->setObjectName(QStringLiteral("note"));
  note->setProperty("role", "discret");
  note->setWordWrap(true);
  l->addWidget(note);
  // The button pointers have no value before this assignment, so afficher() can only be called
  // after it.
  std::tie(_boutonDebut, _boutonFin) = lignesPeriode(
      this, l, [this] { return choisirDebut(); }, [this] { return choisirFin(); });
  boutonsPeriode(this, l, QStringLiteral("⇪  Exporter"), QStringLiteral("exporter"), "succes");
  afficher();
}

// Uses the same keys and value type as the import dialog, so both answers can be read in the same
// way.
QVariantMap ExportDateRangePicker::reponse() const {
  return {{QStringLiteral("start"), _debut}, {QStringLiteral("end"), _fin}};
}

// The labels are not bound to the dates: each change of _debut or _fin has to be followed by this
// call.
void ExportDateRangePicker::afficher() {
  _boutonDebut->setText(QStringLiteral("Date de début      ") + _debut.toString(formatsDate::kJour));
  _boutonFin->setText(QStringLiteral("Date de fin      ") + _fin.toString(formatsDate::kJour));
}

// Cancelling the calendar leaves the period as it was. The dialog can be destroyed during the
// wait, hence the guarded pointer tested before any member is used.
QCoro::Task<> ExportDateRangePicker::choisirDebut() {
  QPointer<ExportDateRangePicker> self(this);
  const std::optional<QDate> d = co_await choisirDateSync(
      this, QStringLiteral("Date de début"), _debut.date(), QDate(2019, 1, 1), QDate(2100, 1, 1));
  if (!self || !d) co_return;
  _debut = QDateTime(*d, QTime(0, 0));
  // Keeps the end from preceding the start. With an end of 10 March 14:30, choosing 20 March as
  // the start moves both to 20 March 00:00; choosing 10 March leaves the end at 14:30.
  if (_debut > _fin) _fin = _debut;
  afficher();
}

// The calendar starts at the current start date, so the chosen end, set at midnight like the
// start, is never before it.
QCoro::Task<> ExportDateRangePicker::choisirFin() {
  QPointer<ExportDateRangePicker> self(this);
  const std::optional<QDate> d = co_await choisirDateSync(this, QStringLiteral("Date de fin"), _fin.date(),
                                                          _debut.date(), QDate(2100, 1, 1));
  if (!self || !d) co_return;
  _fin = QDateTime(*d, QTime(0, 0));
  afficher();
}

// The pointer is guarded because the dialog may be gone when the wait ends; its dates are then
// unreadable and the answer is empty, as after a cancel.
QCoro::Task<std::optional<QVariantMap>> ExportDateRangePicker::demander(QWidget* parent) {
  QPointer<ExportDateRangePicker> d = new ExportDateRangePicker(parent ? parent->window() : nullptr);
  const int code = co_await attendreDialogueSync(d);
  if (code != QDialog::Accepted || !d) co_return std::nullopt;
  co_return d->reponse();
}

ImportDateRangePicker::ImportDateRangePicker(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ImportDateRangePicker"));
  setWindowTitle(QStringLiteral("Sélectionner la période"));
  setModal(true);
  setMinimumWidth(380);
  const QDate aujourdhui = horloge::maintenant().date();
  _debut = QDate(aujourdhui.year(), aujourdhui.month(), 1);
  // The length of the month gives its last day: in February 2024 the period runs from the 1st to
  // the 29th.
  _fin = QDate(aujourdhui.year(), aujourdhui.month(), aujourdhui.daysInMonth());
  auto* l = disposition::colonne(this, {20, 18, 20, 14}, 10);
  l->addWidget(libelle::simple(QStringLiteral("Sélectionner la période"), this, "titre"));
  std::tie(_boutonDebut, _boutonFin) = lignesPeriode(
      this, l, [this] { return choisirDebut(); }, [this] { return choisirFin(); });
  boutonsPeriode(this, l, QStringLiteral("Importer"), QStringLiteral("importer"), "primaire");
  afficher();
}

// The dates are held without a time, so midnight is added to both here; the end is the beginning
// of its day.
QVariantMap ImportDateRangePicker::reponse() const {
  return {{QStringLiteral("start"), QDateTime(_debut, QTime(0, 0))},
          {QStringLiteral("end"), QDateTime(_fin, QTime(0, 0))}};
}

void ImportDateRangePicker::afficher() {
  _boutonDebut->setText(QStringLiteral("Date de début      ") + _debut.toString(formatsDate::kJour));
  _boutonFin->setText(QStringLiteral("Date de fin      ") + _fin.toString(formatsDate::kJour));
}

// Unlike the export dialog, only the start changes. With an end of 30 April, choosing 20 May
// leaves 20 May to 30 April until the end is chosen again.
QCoro::Task<> ImportDateRangePicker::choisirDebut() {
  QPointer<ImportDateRangePicker> self(this);
  const std::optional<QDate> d = co_await choisirDateSync(this, QStringLiteral("Date de début"), _debut,
                                                          QDate(2019, 1, 1), QDate(2100, 1, 1));
  if (!self || !d) co_return;
  // The period is taken as chosen: an end before the start stays so.
  _debut = *d;
  afficher();
}

// The start is the lower limit here, so choosing an end restores the order of the two dates. In
// the case of 20 May to 30 April, the calendar opens on 20 May.
QCoro::Task<> ImportDateRangePicker::choisirFin() {
  QPointer<ImportDateRangePicker> self(this);
  // An end before the start cannot be offered again: the picker then opens on the start.
  const std::optional<QDate> d = co_await choisirDateSync(this, QStringLiteral("Date de fin"),
                                                          std::max(_fin, _debut), _debut, QDate(2100, 1, 1));
  if (!self || !d) co_return;
  _fin = *d;
  afficher();
}

// Same course as the export dialog: the answer is read after the wait, and only from an accepted
// dialog that still exists.
QCoro::Task<std::optional<QVariantMap>> ImportDateRangePicker::demander(QWidget* parent) {
  QPointer<ImportDateRangePicker> d = new ImportDateRangePicker(parent ? parent->window() : nullptr);
  const int code = co_await attendreDialogueSync(d);
  if (code != QDialog::Accepted || !d) co_return std::nullopt;
  co_return d->reponse();
}
