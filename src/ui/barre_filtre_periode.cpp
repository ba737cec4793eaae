#include "ui/barre_filtre_periode.h"

#include <QBoxLayout>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>

#include "core/horloge.h"
#include "core/taches.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/saisie.h"
#include "ui/theme.h"

namespace barreFiltrePeriode {
namespace {
BarreFiltrePeriode::Choix& choix() {
  static BarreFiltrePeriode::Choix c;
  return c;
}

const Periode kPeriodes[] = {Periode::tout,    Periode::aujourdhui, Periode::hier,
                             Periode::semaine, Periode::mois,       Periode::intervalle};
}  // namespace
}  // namespace barreFiltrePeriode

void BarreFiltrePeriode::setChoixIntervalle(Choix choix) { barreFiltrePeriode::choix() = std::move(choix); }

BarreFiltrePeriode::BarreFiltrePeriode(QString indication, SurChangement surChangement, QWidget* parent)
    : QWidget(parent), _surChangement(std::move(surChangement)) {
  setObjectName(QStringLiteral("barre_filtre_periode"));
  auto* col = disposition::colonne(this, {}, 6);
  _ligne = new QBoxLayout(QBoxLayout::LeftToRight);
  _ligne->setSpacing(8);
  col->addLayout(_ligne);

  auto* puces = new QWidget;
  auto* rangee = disposition::ligne(puces, {}, 6);
  for (const Periode p : barreFiltrePeriode::kPeriodes) {
    auto* b = new QPushButton(libellePeriode(p));
    b->setObjectName(QStringLiteral("puce_periode_%1").arg(static_cast<int>(p)));
    b->setProperty("role", "puce");
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this, b, p] {
      // The chip shows the owner's filter, never a click of its own.
      b->setChecked(_filtre.periode() == p);
      if (p == Periode::intervalle)
        lancerTache(choisirIntervalle(), QStringLiteral("Choix de la période"));
      else
        _surChangement(_filtre.copie(p));
    });
    rangee->addWidget(b);
    _puces << b;
  }
  rangee->addStretch();
  _bande = new QScrollArea;
  _bande->setObjectName(QStringLiteral("bande_periodes"));
  _bande->setWidget(puces);
  _bande->setWidgetResizable(true);
  _bande->setFrameShape(QFrame::NoFrame);
  _bande->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The strip scrolls by wheel or touch; a bar under the chips would crowd them.
  _bande->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _bande->setFixedHeight(puces->sizeHint().height() + 4);

  _recherche = saisie::champ(nullptr, QStringLiteral("recherche_periode"), indication);
  _recherche->addAction(iconeTheme(
                            [](QPainter& p, const QSizeF& t, const QColor& c) {
                              const double u = t.width() / 18.0;
                              p.setPen(QPen(c, 1.8 * u, Qt::SolidLine, Qt::RoundCap));
                              p.drawEllipse(QRectF(2.5 * u, 2.5 * u, 10 * u, 10 * u));
                              p.drawLine(QPointF(11 * u, 11 * u), QPointF(15.5 * u, 15.5 * u));
                            },
                            [] { return theme::texteDiscret(); }),
                        QLineEdit::LeadingPosition);
  _recherche->setClearButtonEnabled(true);
  for (QAction* a : _recherche->findChildren<QAction*>())
    if (a->objectName() == QLatin1String("_q_qlineeditclearaction"))
      a->setToolTip(QStringLiteral("Effacer la recherche"));
  connect(_recherche, &QLineEdit::textEdited, this,
          [this](const QString& t) { _surChangement(_filtre.copie({}, {}, {}, t)); });
  // The clear button changes the text without an edit signal.
  connect(_recherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t.isEmpty() && !_filtre.recherche().isEmpty() && !_recherche->signalsBlocked())
      _surChangement(_filtre.copie({}, {}, {}, QString()));
  });

  _resume = new QLabel;
  _resume->setObjectName(QStringLiteral("resume_periode"));
  _resume->setProperty("role", "indice");
  col->addWidget(_resume);
  disposer();
}

void BarreFiltrePeriode::disposer() {
  const bool large = width() >= kLargeurLigne;
  _ligne->removeWidget(_bande);
  _ligne->removeWidget(_recherche);
  if (large) {
    _ligne->setDirection(QBoxLayout::LeftToRight);
    _ligne->addWidget(_bande, 1);
    _recherche->setFixedWidth(280);
    _ligne->addWidget(_recherche);
  } else {
    _ligne->setDirection(QBoxLayout::TopToBottom);
    _recherche->setMinimumWidth(0);
    _recherche->setMaximumWidth(QWIDGETSIZE_MAX);
    _ligne->addWidget(_recherche);
    _ligne->addWidget(_bande);
  }
}

void BarreFiltrePeriode::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if ((e->oldSize().width() >= kLargeurLigne) != (e->size().width() >= kLargeurLigne) ||
      e->oldSize().width() < 0)
    disposer();
}

void BarreFiltrePeriode::afficher(const FiltrePeriode& filtre, std::optional<int> nombreLignes) {
  _filtre = filtre;
  for (int i = 0; i < _puces.size(); ++i)
    _puces[i]->setChecked(barreFiltrePeriode::kPeriodes[i] == filtre.periode());
  if (_recherche->text() != filtre.recherche()) {
    const QSignalBlocker bloque(_recherche);
    _recherche->setText(filtre.recherche());
  }
  _recherche->setCursorPosition(static_cast<int>(_recherche->text().size()));
  QString resume = filtre.resume();
  if (nombreLignes)
    resume += QStringLiteral(" · ") + QString::number(*nombreLignes) + QStringLiteral(" ligne") +
              (*nombreLignes == 1 ? QString() : QStringLiteral("s"));
  _resume->setText(resume);
}

QCoro::Task<> BarreFiltrePeriode::choisirIntervalle() {
  const QDate aujourdhui = horloge::maintenant().date();
  const std::pair<QDate, QDate> initiale =
      _filtre.debut() && _filtre.fin()
          ? std::pair{_filtre.debut()->date(), _filtre.fin()->date()}
          : std::pair{QDate(aujourdhui.year(), aujourdhui.month(), 1), aujourdhui};
  std::optional<std::pair<QDate, QDate>> choix;
  if (barreFiltrePeriode::choix()) {
    choix = barreFiltrePeriode::choix()(initiale);
  } else {
    QPointer<BarreFiltrePeriode> garde(this);
    choix = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Choisissez la période"),
                                                  QDate(2015, 1, 1), QDate(aujourdhui.year() + 1, 12, 31),
                                                  QStringLiteral("Appliquer"), initiale);
    if (!garde) co_return;
  }
  if (!choix) co_return;
  _surChangement(_filtre.copie(Periode::intervalle, QDateTime(choix->first, QTime(0, 0)),
                               QDateTime(choix->second, QTime(0, 0))));
}
