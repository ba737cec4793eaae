/*
 * Builds title bars, buttons and chips, and asks the user questions through dialogs run as
 * coroutines. A dialog is created under its screen, filled, opened through attendreDialogueHist,
 * read, then released with deleteLater. It is held in a QPointer because the screen can be
 * destroyed during the wait and take its child dialog with it. Code after the wait therefore tests
 * the pointer before touching the dialog or its fields, and a lost dialog gives the same answer as
 * a dismissed one.
 */
#include "recus/elements_historique.h"

#include <qcoro/qcorosignal.h>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/formats_date.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace {
// The first button rejects the dialog and the second accepts it, which is how attendreDialogueHist
// later learns the choice from the result code. The returned row has no parent layout yet, so the
// caller must add it to the dialog's own layout. The leading stretch pushes both buttons to the
// right.
QHBoxLayout* boutonsDialogueHist(QDialog* d, const QString& annuler, const QString& confirmer,
                                 const char* roleConfirmer) {
  auto* ligne = new QHBoxLayout;
  ligne->addStretch(1);
  auto* a = bouton::simple(annuler, d, "discret", QStringLiteral("annuler"));
  auto* c = bouton::simple(confirmer, d, roleConfirmer, QStringLiteral("confirmer"));
  QObject::connect(a, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(c, &QPushButton::clicked, d, &QDialog::accept);
  ligne->addWidget(a);
  ligne->addWidget(c);
  clavier::actionPrincipale(d, c);
  clavier::retour(d);
  return ligne;
}

QDateEdit* champDateHist(QDialog* d, const QString& nom, QDate valeur, QDate min, QDate max) {
  auto* e = new QDateEdit(d);
  e->setObjectName(nom);
  e->setCalendarPopup(true);
  e->setDisplayFormat(formatsDate::kJour);
  // The range is set before the value, so a starting day outside it is brought back to the nearest
  // bound.
  e->setDateRange(min, max);
  e->setDate(valeur);
  return e;
}

// Opens the dialog and waits for its end; false when it was dismissed or is gone.
QCoro::Task<bool> attendreDialogueHist(QPointer<QDialog> d) {
  poserVoile(d);
  d->open();
  // `finished` is emitted for acceptance and rejection alike, so a single wait covers both buttons
  // as well as closing the dialog.
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  // The pointer is tested again after the wait: a dialog destroyed meanwhile counts as refused,
  // whatever the code says.
  co_return d&& r == QDialog::Accepted;
}
}  // namespace

namespace elementsHistorique {
// The subtitle label is created empty in every bar. `sousTitre` may be null when the caller has no
// need to change it.
QFrame* barre(QWidget* ecran, const QString& titre, QLabel** sousTitre) {
  auto* b = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  b->setMinimumHeight(60);
  auto* ligne = disposition::ligne(b, {8, 4, 12, 4});
  auto* fleche =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), b, QStringLiteral("retour"), "retour");
  ligne->addWidget(fleche);
  auto* titres = disposition::colonne(0);
  titres->addWidget(libelle::simple(titre, b, "titre"));
  auto* sous = libelle::simple(QString(), b, "petit");
  sous->setObjectName(QStringLiteral("sousTitre"));
  titres->addWidget(sous);
  if (sousTitre) *sousTitre = sous;
  ligne->addLayout(titres, 1);
  return b;
}

QToolButton* bouton(const QString& texte, const QString& bulle, const QString& nom, QWidget* parent) {
  auto* b = bouton::outil(texte, bulle, parent, nom, "icone");
  // The tooltip doubles as the accessible name, so a screen reader announces the action and not
  // the button's displayed text.
  b->setAccessibleName(bulle);
  return b;
}

QPushButton* puce(const QString& texte, const QString& nom, QWidget* parent) {
  auto* p = bouton::simple(texte, parent, "puce", nom);
  p->setCheckable(true);
  // Checking one chip leaves its neighbours as they are; any exclusive choice is up to the screen.
  p->setAutoExclusive(false);
  return p;
}

QCoro::Task<bool> confirmer(QWidget* ecran, QString nom, QString titre, QString texte, QString annuler,
                            QString confirmer) {
  QPointer<QDialog> d = new QDialog(ecran);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setMinimumWidth(380);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(titre, d, "titre"));
  auto* t = libelle::simple(texte, d);
  t->setWordWrap(true);
  l->addWidget(t);
  l->addLayout(boutonsDialogueHist(d, annuler, confirmer, "primaire"));
  const bool oui = co_await attendreDialogueHist(d);
  // Closing a dialog only hides it. Without this release, every question asked would leave one
  // more hidden child under the screen.
  if (d) d->deleteLater();
  co_return oui;
}

QCoro::Task<std::optional<QDate>> choisirDate(QWidget* ecran, QString nom, QString titre, QDate initiale,
                                              QDate min, QDate max) {
  QPointer<QDialog> d = new QDialog(ecran);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(titre, d, "sous-titre"));
  auto* cal = new QCalendarWidget(d);
  cal->setObjectName(QStringLiteral("calendrier"));
  cal->setDateRange(min, max);
  cal->setSelectedDate(initiale);
  cal->setGridVisible(false);
  l->addWidget(cal);
  l->addLayout(boutonsDialogueHist(d, QStringLiteral("Annuler"), QStringLiteral("OK"), "primaire"));
  // A double click or Enter on a day accepts the dialog at once, with the same effect as the OK
  // button.
  QObject::connect(cal, &QCalendarWidget::activated, d, &QDialog::accept);
  clavier::premierFocus(d, cal);
  const bool ok = co_await attendreDialogueHist(d);
  std::optional<QDate> r;
  // `cal` is a child of the dialog, so it may be read only while `d` is still set, and before the
  // deletion is requested.
  if (ok && d) r = cal->selectedDate();
  if (d) d->deleteLater();
  co_return r;
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPeriode(QWidget* ecran, QDate debut, QDate fin,
                                                                   QDate min, QDate max) {
  QPointer<QDialog> d = new QDialog(ecran);
  d->setObjectName(QStringLiteral("choixPeriode"));
  d->setWindowTitle(QStringLiteral("Sélectionnez une période"));
  d->setMinimumWidth(360);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Sélectionnez une période"), d, "titre"));
  auto* form = new QFormLayout;
  QDateEdit* du = champDateHist(d, QStringLiteral("debut"), debut, min, max);
  QDateEdit* au = champDateHist(d, QStringLiteral("fin"), fin, min, max);
  form->addRow(QStringLiteral("Du"), du);
  form->addRow(QStringLiteral("Au"), au);
  l->addLayout(form);
  l->addLayout(boutonsDialogueHist(d, QStringLiteral("Annuler"), QStringLiteral("Valider"), "primaire"));
  clavier::premierFocus(d, du);
  const bool ok = co_await attendreDialogueHist(d);
  std::optional<std::pair<QDate, QDate>> r;
  // The two fields do not constrain each other, so the days are put in order here: "Du" 20 March
  // with "Au" 5 March returns 5 March to 20 March. Callers can rely on first <= second.
  if (ok && d) r = std::pair{std::min(du->date(), au->date()), std::max(du->date(), au->date())};
  if (d) d->deleteLater();
  co_return r;
}
}  // namespace elementsHistorique
