#include "ui/dialogue_date.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
QDialog* nouveauDialogueDate(QWidget* parent, const QString& nom, const QString& titre) {
  auto* d = new QDialog(parent ? parent->window() : nullptr);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  return d;
}

// Enter in the calendar's year field takes the year typed, on the same day and month, and leaves the
// picker open: it is no OK, which would keep the date shown before.
class AnneeSaisieDate : public QObject {
 public:
  AnneeSaisieDate(QCalendarWidget* cal, QSpinBox* annee) : QObject(annee), _cal(cal), _annee(annee) {
    annee->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int touche = static_cast<QKeyEvent*>(e)->key();
    if (touche != Qt::Key_Return && touche != Qt::Key_Enter) return false;
    _annee->interpretText();
    const QDate choisie = _cal->selectedDate();
    const QDate dansLAnnee(_annee->value(), choisie.month(), 1);
    const QDate date(_annee->value(), choisie.month(), std::min(choisie.day(), dansLAnnee.daysInMonth()));
    _cal->setFocus(Qt::OtherFocusReason);  // closes the field
    if (date.isValid()) {
      _cal->setSelectedDate(std::clamp(date, _cal->minimumDate(), _cal->maximumDate()));
      _cal->setCurrentPage(_cal->selectedDate().year(), _cal->selectedDate().month());
    }
    return true;
  }

 private:
  QCalendarWidget* _cal;
  QSpinBox* _annee;
};

// The calendar of the pickers: every day of a six-week month and the Sunday column shown whole, the
// year typed in its field taken by Enter.
QCalendarWidget* calendrierDate(QDialog* d, QDate min, QDate max) {
  auto* cal = new QCalendarWidget(d);
  cal->setObjectName(QStringLiteral("calendrier"));
  cal->setDateRange(min, max);
  cal->setGridVisible(false);
  cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  if (auto* annee = cal->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
    new AnneeSaisieDate(cal, annee);
  const QFontMetrics fm(cal->font());
  const int colonne =
      std::max(fm.horizontalAdvance(QStringLiteral("dim.")), fm.horizontalAdvance(QStringLiteral("30"))) + 22;
  const int ligne = fm.height() + 14;
  const auto* navigation = cal->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
  const int barre = navigation ? navigation->sizeHint().height() : fm.height() + 16;
  cal->setMinimumSize(std::max(7 * colonne + 8, 300), barre + 7 * ligne + 8);
  return cal;
}

// The list of years a picker may open on: a year taken by a click or by Enter (which the dialog
// would otherwise read as OK) turns the picker to its days, on the same day and month.
class AnneesDate : public QObject {
 public:
  AnneesDate(QListWidget* liste, QCalendarWidget* cal) : QObject(liste), _liste(liste), _cal(cal) {
    liste->installEventFilter(this);
    QObject::connect(liste, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { choisir(it); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int touche = static_cast<QKeyEvent*>(e)->key();
    if (touche != Qt::Key_Return && touche != Qt::Key_Enter) return false;
    choisir(_liste->currentItem());
    return true;
  }

 private:
  void choisir(QListWidgetItem* it) {
    if (!it) return;
    const int an = it->data(Qt::UserRole).toInt();
    const QDate avant = _cal->selectedDate();
    const QDate date(an, avant.month(), std::min(avant.day(), QDate(an, avant.month(), 1).daysInMonth()));
    _cal->setSelectedDate(std::clamp(date, _cal->minimumDate(), _cal->maximumDate()));
    _cal->setCurrentPage(_cal->selectedDate().year(), _cal->selectedDate().month());
    _liste->hide();
    _cal->show();
    _cal->setFocus(Qt::OtherFocusReason);
  }

  QListWidget* _liste;
  QCalendarWidget* _cal;
};

QListWidget* listeAnneesDate(QDialog* d, QCalendarWidget* cal) {
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeAnnees"));
  liste->setViewMode(QListView::IconMode);
  liste->setFlow(QListView::LeftToRight);
  liste->setWrapping(true);
  liste->setResizeMode(QListView::Adjust);
  liste->setMovement(QListView::Static);
  liste->setUniformItemSizes(true);
  const QFontMetrics fm(liste->font());
  liste->setGridSize(QSize(fm.horizontalAdvance(QStringLiteral("0000")) + 36, fm.height() + 22));
  const int choisie = cal->selectedDate().year();
  for (int an = cal->minimumDate().year(); an <= cal->maximumDate().year(); ++an) {
    auto* it = new QListWidgetItem(QString::number(an), liste);
    it->setData(Qt::UserRole, an);
    it->setTextAlignment(Qt::AlignCenter);
    it->setSizeHint(liste->gridSize() - QSize(6, 6));
    if (an == choisie) liste->setCurrentItem(it);
  }
  liste->setMinimumSize(cal->minimumSize());
  new AnneesDate(liste, cal);
  return liste;
}

QHBoxLayout* boutonsDialogueDate(QDialog* d, QPushButton** ok) {
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerDate"));
  *ok = new QPushButton(QStringLiteral("OK"), d);
  (*ok)->setObjectName(QStringLiteral("okDate"));
  (*ok)->setProperty("role", "primaire");
  rangee->addWidget(annuler);
  rangee->addWidget(*ok);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  clavier::retour(d);
  return rangee;
}
// The dialog's result code once it closes; nothing when it goes first, with its window.
QCoro::Task<std::optional<int>> finDialogueDate(QPointer<QDialog> d) {
  if (!d) co_return std::nullopt;
  // The token dies when the dialog closes, or with the dialog and its window: either ends the wait.
  QPointer<QObject> jeton = new QObject(d);
  auto code = std::make_shared<std::optional<int>>();
  QObject::connect(d, &QDialog::finished, d, [jeton, code](int r) {
    *code = r;
    delete jeton.data();
  });
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  // Gone with its window, which is still being destroyed: the awaiters go on at the next turn, once
  // their guards on that window read null.
  if (!*code) co_await attendreTantQueVit(QCoreApplication::instance(), std::chrono::milliseconds(0));
  co_return *code;
}
}  // namespace

namespace dialogueDate {

Boutons boutons(QDialog* d) {
  Boutons b{new QHBoxLayout, nullptr, nullptr};
  b.rangee->addStretch();
  b.annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerDate"));
  b.ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("okDate"));
  b.rangee->addWidget(b.annuler);
  b.rangee->addWidget(b.ok);
  return b;
}

QCoro::Task<int> attendreOuvert(QPointer<QDialog> d) {
  const std::optional<int> code = co_await finDialogueDate(d);
  co_return code.value_or(QDialog::Rejected);
}

QCoro::Task<int> attendre(QDialog* dialogue) {
  poserVoile(dialogue);
  dialogue->open();
  const std::optional<int> code = co_await finDialogueDate(dialogue);
  // Only a dialog that closed is still whole: one going with its window is not touched.
  if (code) dialogue->deleteLater();
  co_return code.value_or(QDialog::Rejected);
}

QCoro::Task<std::optional<QDate>> calendrierSimple(QWidget* ecran, QDate choisie, QDate min, QDate max) {
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("choixDate"));
  d->setWindowTitle(QStringLiteral("Choisir une date"));
  auto* l = new QVBoxLayout(d);
  QPointer<QCalendarWidget> cal = new QCalendarWidget(d);
  cal->setObjectName(QStringLiteral("calendrier"));
  cal->setLocale(QLocale(QLocale::French, QLocale::France));
  cal->setDateRange(min, max);
  cal->setSelectedDate(choisie);
  l->addWidget(cal);
  auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
  QObject::connect(boutons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(boutons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  QObject::connect(cal, &QCalendarWidget::activated, d, &QDialog::accept);
  l->addWidget(boutons);
  clavier::premierFocus(d, cal);
  const int code = co_await attendre(d);
  if (code != QDialog::Accepted || !cal) co_return std::nullopt;
  co_return cal->selectedDate();
}

QCoro::Task<std::optional<QDate>> choisir(QWidget* parent, QString titre, QDate initiale, QDate min,
                                          QDate max, Ouverture ouverture) {
  QDialog* d = nouveauDialogueDate(parent, QStringLiteral("selecteurDate"), titre);
  auto* l = disposition::colonne(d, {18, 16, 18, 14});
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  auto* cal = calendrierDate(d, min, max);
  cal->setSelectedDate(std::clamp(initiale, min, max));
  l->addWidget(cal);
  QListWidget* annees = nullptr;
  if (ouverture == Ouverture::Annees) {
    annees = listeAnneesDate(d, cal);
    l->insertWidget(l->indexOf(cal), annees);
    cal->hide();
    // Placed once the dialog has its size, so that the chosen year is in view.
    QTimer::singleShot(0, annees, [annees] {
      annees->scrollToItem(annees->currentItem(), QAbstractItemView::PositionAtCenter);
    });
  }
  QPushButton* ok = nullptr;
  l->addLayout(boutonsDialogueDate(d, &ok));
  auto choisie = std::make_shared<QDate>();
  QObject::connect(ok, &QPushButton::clicked, d, [d, cal, choisie] {
    *choisie = cal->selectedDate();
    d->accept();
  });
  QObject::connect(cal, &QCalendarWidget::activated, ok, &QPushButton::click);
  clavier::actionPrincipale(d, ok);
  clavier::premierFocus(d, annees ? static_cast<QWidget*>(annees) : cal);
  const int code = co_await attendre(d);
  if (code != QDialog::Accepted || !choisie->isValid()) co_return std::nullopt;
  co_return *choisie;
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPeriode(QWidget* parent, QString aide, QDate min,
                                                                   QDate max, QString libelleOk,
                                                                   std::pair<QDate, QDate> initiale) {
  QDialog* d = nouveauDialogueDate(parent, QStringLiteral("selecteurPeriode"), aide);
  auto* l = disposition::colonne(d, {18, 16, 18, 14}, 10);
  l->addWidget(libelle::enveloppe(aide, d, "titre"));
  auto* bornes = libelle::enveloppe(QString(), d, "discret");
  bornes->setObjectName(QStringLiteral("bornesPeriode"));
  l->addWidget(bornes);
  auto* cal = calendrierDate(d, min, max);
  l->addWidget(cal);
  QPushButton* ok = nullptr;
  l->addLayout(boutonsDialogueDate(d, &ok));
  ok->setText(libelleOk);
  auto debut = std::make_shared<QDate>(), fin = std::make_shared<QDate>();
  if (initiale.first.isValid() && initiale.second.isValid() && initiale.first <= initiale.second) {
    *debut = std::clamp(initiale.first, min, max);
    *fin = std::clamp(initiale.second, min, max);
  }
  cal->setSelectedDate(fin->isValid() ? *fin : std::clamp(horloge::maintenant().date(), min, max));
  const std::function<void()> afficher = [=] {
    const QString vide = QStringLiteral("—");
    bornes->setText(QStringLiteral("Du ") + (debut->isValid() ? debut->toString(formatsDate::kJour) : vide) +
                    QStringLiteral(" au ") + (fin->isValid() ? fin->toString(formatsDate::kJour) : vide));
    cal->setDateTextFormat(QDate(), QTextCharFormat());
    if (debut->isValid()) {
      QTextCharFormat f;
      f.setBackground(theme::accent());
      f.setForeground(theme::couleurs().surAccent);
      for (QDate j = *debut; j <= (fin->isValid() ? *fin : *debut); j = j.addDays(1))
        cal->setDateTextFormat(j, f);
    }
    ok->setEnabled(debut->isValid() && fin->isValid());
  };
  QObject::connect(cal, &QCalendarWidget::clicked, d, [=](QDate j) {
    if (!debut->isValid() || fin->isValid() || j < *debut) {
      *debut = j;
      *fin = QDate();
    } else {
      *fin = j;
    }
    afficher();
  });
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  afficher();
  clavier::actionPrincipale(d, ok);
  clavier::premierFocus(d, cal);
  const int code = co_await attendre(d);
  if (code != QDialog::Accepted || !debut->isValid() || !fin->isValid()) co_return std::nullopt;
  co_return std::make_pair(*debut, *fin);
}

std::optional<QDate> lireSaisie(const QString& texte) {
  const QString t = texte.trimmed();
  for (const QString& forme : {formatsDate::kJourStocke, formatsDate::kJour, formatsDate::kJourSaisiCourt}) {
    const QDate d = QDate::fromString(t, forme);
    if (d.isValid()) return d;
  }
  return std::nullopt;
}

}  // namespace dialogueDate
