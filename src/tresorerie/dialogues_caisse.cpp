/*
 * Builds the modal dialogs of the cash reports and turns each into an answer that a coroutine can
 * await. Each function lays out its dialog on the one made by nouveauDialogueCaisse, connects
 * buttons that write the choice into a shared value before closing it, then suspends in attendre.
 * The dialog is deleted once closed, so the answer is read from that shared value and not from a
 * widget.
 */
#include "tresorerie/dialogues_caisse.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace dialoguesCaisse {
namespace {

QDialog* nouveauDialogueCaisse(QWidget* ecran, const QString& nom, const QString& titre) {
  // Parented to the top-level window rather than to the screen itself, so the dialog is modal over
  // that window and goes with it. A null screen gives a dialog without a parent.
  auto* d = new QDialog(ecran ? ecran->window() : nullptr);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  return d;
}

}  // namespace

QCoro::Task<int> attendre(QDialog* dialogue) { return dialogueDate::attendre(dialogue); }

QCoro::Task<std::optional<QDate>> choisirDate(QWidget* ecran, QString titre, QDate initiale, QDate min,
                                              QDate max) {
  auto* d = nouveauDialogueCaisse(ecran, QStringLiteral("selecteurDateCaisse"), titre);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(titre, d, "titre"));
  auto* cal = new QCalendarWidget(d);
  cal->setObjectName(QStringLiteral("calendrier"));
  cal->setDateRange(min, max);
  // An initial day outside the range opens on the nearest bound: with min on 10 March, 5 March
  // opens on 10 March. std::clamp requires min to be no later than max.
  cal->setSelectedDate(std::clamp(initiale, min, max));
  l->addWidget(cal);
  const auto [rangee, annuler, ok] = dialogueDate::boutons(d);
  l->addLayout(rangee);
  // Held jointly by the button's lambda and this coroutine, so the day outlives the calendar,
  // which is gone when attendre returns.
  auto choisie = std::make_shared<QDate>();
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, [d, cal, choisie] {
    *choisie = cal->selectedDate();
    d->accept();
  });
  // Enter or a double-click on a day goes through the OK button, so the day is copied by the same
  // lambda before the dialog closes.
  QObject::connect(cal, &QCalendarWidget::activated, ok, &QPushButton::click);
  clavier::premierFocus(d, cal);
  clavier::actionPrincipale(d, ok);
  const int code = co_await attendre(d);
  // The day stays null unless OK ran, so both the result code and the date must agree before a
  // choice is returned.
  if (code != QDialog::Accepted || !choisie->isValid()) co_return std::nullopt;
  co_return *choisie;
}

QCoro::Task<std::optional<int>> choisirDansListe(QWidget* ecran, QString nom, QString titre,
                                                 QStringList entrees, bool annuler) {
  auto* d = nouveauDialogueCaisse(ecran, nom, titre);
  d->setMinimumWidth(380);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(titre, d, "titre"));
  auto* zone = defilement::zone(d);
  auto* corps = surface::fond(zone, "transparent");
  auto* lc = disposition::colonne(corps, {});
  // -1 means that no entry was clicked; an empty list can only end that way.
  auto choix = std::make_shared<int>(-1);
  for (int i = 0; i < entrees.size(); ++i) {
    auto* b = bouton::simple(entrees[i], corps, i == 0 ? "primaire" : "secondaire",
                             QStringLiteral("entree%1").arg(i));
    b->setIcon(d->style()->standardIcon(i == 0 ? QStyle::SP_DialogYesButton : QStyle::SP_DirHomeIcon));
    b->setMinimumHeight(44);
    // The index is captured by value, since the loop variable is gone by the time of the click.
    // The choice is stored before accept, which ends the wait.
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, i] {
      *choix = i;
      d->accept();
    });
    lc->addWidget(b);
  }
  lc->addStretch();
  zone->setWidget(corps);
  l->addWidget(zone);
  if (annuler) {
    auto* a = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
    QObject::connect(a, &QPushButton::clicked, d, &QDialog::reject);
    auto* r = new QHBoxLayout;
    r->addStretch();
    r->addWidget(a);
    l->addLayout(r);
  }
  clavier::retour(d);
  const int code = co_await attendre(d);
  if (code != QDialog::Accepted || *choix < 0) co_return std::nullopt;
  co_return *choix;
}

QCoro::Task<QString> optionsPdf(QWidget* ecran) {
  auto* d = nouveauDialogueCaisse(ecran, QStringLiteral("optionsRapportCaisse"),
                                  QStringLiteral("Rapport de Trésorerie Généré"));
  auto* l = new QVBoxLayout(d);
  auto* haut = new QHBoxLayout;
  auto* icone = new QLabel(d);
  icone->setPixmap(d->style()->standardIcon(QStyle::SP_FileIcon).pixmap(28, 28));
  haut->addWidget(icone);
  haut->addWidget(libelle::simple(QStringLiteral("Rapport de Trésorerie Généré"), d, "titre"), 1);
  l->addLayout(haut);
  l->addWidget(new QLabel(QStringLiteral("Que souhaitez-vous faire avec ce rapport ?"), d));
  auto* rangee = new QHBoxLayout;
  // Starting from "Annuler" covers a dialog closed without any button. All four buttons accept, so
  // the result code tells nothing and is ignored below; only this text counts.
  auto choix = std::make_shared<QString>(QStringLiteral("Annuler"));
  const QStringList boutons{QStringLiteral("Sauvegarder"), QStringLiteral("Afficher"),
                            QStringLiteral("Partager"), QStringLiteral("Annuler")};
  QPushButton* premier = nullptr;
  for (const QString& t : boutons) {
    auto* b = bouton::simple(t, d, t == QLatin1String("Annuler") ? "discret" : "secondaire", t.toLower());
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, t] {
      *choix = t;
      d->accept();
    });
    rangee->addWidget(b);
    if (!premier) premier = b;
  }
  l->addLayout(rangee);
  clavier::premierFocus(d, premier);
  clavier::retour(d);
  co_await attendre(d);
  co_return *choix;
}

}  // namespace dialoguesCaisse
