/*
 * Builds the form that opens a trip, fills its lists from the rows handed over at construction,
 * and starts the trip when the main button is pressed. Each row's entry carries its iu as item
 * data, so the form deals in keys and looks the full rows up again in _listes. Choosing a
 * destination rewrites the amount and the currency. commencer() takes a copy of the form, checks
 * it, then waits on CourseEnCours::ouvrir while _enCours keeps a second start out. showEvent()
 * places the dialog over its parent's window.
 */
#include "secteurs/transport/nouvelle_course_sheet.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/transport_api.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace et = elementsTransport;

namespace nouvelleCourseSheet {
namespace {

// The first entry holds an empty string as data, so a list left untouched yields an empty key in
// saisie() rather than the text "Choisir…". StrongFocus lets a click or Tab give focus, but not
// the mouse wheel.
QComboBox* choix(QWidget* parent, const QString& nom, const QString& libelle) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  c->setAccessibleName(libelle);
  c->setMinimumHeight(40);
  c->setFocusPolicy(Qt::StrongFocus);
  c->addItem(QStringLiteral("Choisir…"), QString());
  return c;
}

// A vehicle's label: its plate, then its make and seats when it has them.
QString libelleBus(const Row& b) {
  QString t = enTexte::champ(b, "immatriculation");
  const QString marque = enTexte::champ(b, "marque");
  // Without a make the label stops at the plate, even when the seats are known. With make X and 18
  // seats it ends in "  ·  X  ·  18 pl.".
  if (marque.isEmpty()) return t;
  t += QStringLiteral("  ·  ") + marque;
  const QString places = enTexte::champ(b, "nb_places");
  if (!places.isEmpty()) t += QStringLiteral("  ·  ") + places + QStringLiteral(" pl.");
  return t;
}
}  // namespace
}  // namespace nouvelleCourseSheet

// The body must read _listes and not listes, which has already been moved from.
NouvelleCourseSheet::NouvelleCourseSheet(CourseEnCours::Listes listes, bool enLigne, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), _listes(std::move(listes)), _enLigne(enLigne) {
  setObjectName(QStringLiteral("nouvelleCourse"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(QStringLiteral("Nouvelle course"));
  setModal(true);
  auto* col = disposition::colonne(this, {20, 10, 20, 18}, 8);
  auto* poignee = surface::cadre(this, "poignee");
  poignee->setFixedSize(44, 5);
  col->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* titre =
      libelle::simple(QStringLiteral("Nouvelle course"), this, "titre", QStringLiteral("titreFeuille"));
  col->addWidget(titre);

  col->addWidget(libelle::simple(QStringLiteral("Destination"), this, "petit"));
  _destination =
      nouvelleCourseSheet::choix(this, QStringLiteral("destination"), QStringLiteral("Destination"));
  for (const Row& d : _listes.destinations)
    _destination->addItem(enTexte::champ(d, "libelle"), enTexte::champ(d, "iu"));
  col->addWidget(_destination);

  col->addWidget(libelle::simple(QStringLiteral("Montant"), this, "petit"));
  auto* ligneMontant = new QHBoxLayout;
  _montant = new QLineEdit(this);
  _montant->setObjectName(QStringLiteral("montant"));
  _montant->setAccessibleName(QStringLiteral("Montant"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _montant->setMinimumHeight(40);
  _devise = new QLabel(this);
  _devise->setObjectName(QStringLiteral("deviseMontant"));
  _devise->setTextFormat(Qt::PlainText);
  _devise->setProperty("role", "accent");
  ligneMontant->addWidget(_montant, 1);
  ligneMontant->addWidget(_devise);
  col->addLayout(ligneMontant);

  col->addWidget(libelle::simple(QStringLiteral("Chauffeur"), this, "petit"));
  _chauffeur = nouvelleCourseSheet::choix(this, QStringLiteral("chauffeur"), QStringLiteral("Chauffeur"));
  for (const Row& c : _listes.chauffeurs)
    _chauffeur->addItem(enTexte::champ(c, "nom"), enTexte::champ(c, "iu"));
  col->addWidget(_chauffeur);

  // Without vehicles neither the caption nor the list is created and _vehicule stays null, which
  // saisie() has to test.
  if (!_listes.bus.isEmpty()) {
    col->addWidget(libelle::simple(QStringLiteral("Véhicule (facultatif)"), this, "petit"));
    _vehicule =
        nouvelleCourseSheet::choix(this, QStringLiteral("vehicule"), QStringLiteral("Véhicule (facultatif)"));
    for (const Row& b : _listes.bus)
      _vehicule->addItem(nouvelleCourseSheet::libelleBus(b), enTexte::champ(b, "iu"));
    col->addWidget(_vehicule);
  }

  col->addWidget(libelle::simple(QStringLiteral("Kilométrage de départ"), this, "petit"));
  _kilometrage = new QLineEdit(this);
  _kilometrage->setObjectName(QStringLiteral("kilometrage"));
  _kilometrage->setAccessibleName(QStringLiteral("Kilométrage de départ"));
  _kilometrage->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _kilometrage->setMinimumHeight(40);
  col->addWidget(_kilometrage);

  col->addSpacing(6);
  auto* boutons = disposition::ligne(12);
  auto* annuler =
      bouton::simple(QStringLiteral("ANNULER"), this, "secondaire", QStringLiteral("annuler"), 44);
  _commencer = bouton::simple(QStringLiteral("COMMENCER"), this, "succes", QStringLiteral("commencer"), 44);
  boutons->addWidget(annuler, 1);
  boutons->addWidget(_commencer, 1);
  col->addLayout(boutons);

  // Connected only now because the slot writes to _montant and _devise, which must exist by then.
  connect(_destination, &QComboBox::currentIndexChanged, this, &NouvelleCourseSheet::destinationChoisie);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(_commencer, &QPushButton::clicked, this,
          [this] { lancerTache(commencer(), QStringLiteral("Nouvelle course")); });
  clavier::retour(this);
  clavier::actionPrincipale(this, _commencer);
  clavier::premierFocus(this, _destination);
  // Run once by hand, since the signal was not connected while the list was being filled: it sets
  // the starting state, with an empty amount and the currency hidden.
  destinationChoisie();
}

// Runs on each change of destination and replaces whatever amount was typed before. The
// placeholder's empty key is meant to find no row, which empties the amount and hides the
// currency.
void NouvelleCourseSheet::destinationChoisie() {
  const std::optional<Row> d =
      CourseEnCours::trouver(_listes.destinations, _destination->currentData().toString());
  if (!d) {
    _montant->clear();
    _devise->clear();
    _devise->hide();
    return;
  }
  const QVariant fare = d->value(QStringLiteral("montant"));
  // A missing or null fare leaves the field empty instead of showing a zero that nobody entered.
  _montant->setText(fare.isNull() ? QString() : et::texteChamp(TransportApi::nombre(fare)));
  _devise->setText(enTexte::champ(*d, "devise"));
  _devise->setVisible(!_devise->text().isEmpty());
}

// The values are positional: they must stay in the order in which Saisie declares its fields. All
// are strings, so a swap would still compile.
CourseEnCours::Saisie NouvelleCourseSheet::saisie() const {
  return {_destination->currentData().toString(), _chauffeur->currentData().toString(),
          _vehicule ? _vehicule->currentData().toString() : QString(), _montant->text(),
          _kilometrage->text()};
}

// Ends with commencementTermine on a refusal, a failed lookup, a failed opening or a success. It
// stays silent when a start is already running or when the sheet was destroyed during the wait.
QCoro::Task<> NouvelleCourseSheet::commencer() {
  QPointer<NouvelleCourseSheet> self(this);
  if (_enCours) co_return;
  // This copy is what gets sent: edits made in the fields while the opening is pending do not
  // alter it.
  const CourseEnCours::Saisie s = saisie();
  if (const std::optional<QString> r = CourseEnCours::refus(s)) {
    BarreMessage::montrer(this, *r, et::kDureeMessageMs, et::couleur(et::Ton::Refus));
    Q_EMIT commencementTermine();
    co_return;
  }
  const std::optional<Row> destination = CourseEnCours::trouver(_listes.destinations, s.destinationIu);
  const std::optional<Row> chauffeur = CourseEnCours::trouver(_listes.chauffeurs, s.chauffeurIu);
  if (!destination || !chauffeur) {
    Avis::toast(QStringLiteral("Destination ou chauffeur introuvable"), Avis::Longueur::Courte, std::nullopt,
                window());
    Q_EMIT commencementTermine();
    co_return;
  }
  // Nothing suspends between the test of _enCours and this line, so two calls cannot both get
  // through. The flag also covers direct calls to this public method, which the disabled button
  // would not stop.
  _enCours = true;
  _commencer->setEnabled(false);
  QString echec;
  try {
    co_await CourseEnCours::ouvrir(_enLigne, *destination, *chauffeur,
                                   CourseEnCours::trouver(_listes.bus, s.busIu), CourseEnCours::montant(s),
                                   s.kilometrage);
  } catch (const std::exception& e) {
    // The handler only keeps the text, because the widgets may be touched only after the check of
    // self below.
    echec = texteErreur(e);
  }
  // The sheet may have been destroyed while the coroutine was suspended; from here on, members are
  // used only if it still exists.
  if (!self) co_return;
  _enCours = false;
  _commencer->setEnabled(true);
  if (!echec.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Erreur: ") + echec, et::kDureeMessageMs,
                          et::couleur(et::Ton::Echec));
    Q_EMIT commencementTermine();
    co_return;
  }
  // Emitted before accept(), so listeners are told while the sheet has not yet closed.
  Q_EMIT commencementTermine();
  accept();
}

void NouvelleCourseSheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Anchored to the bottom of the window, as tall as its content.
  if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr) {
    // In a 1000 x 800 window with a content height of 500, the sheet is 560 wide and sits at x =
    // (1000 - 560) / 2 = 220, y = 300. A 400-wide window gives a width of 400 at x = 0, and
    // content taller than the window is cut to its height.
    const int l = std::min(w->width(), 560);
    const int h = std::min(sizeHint().height(), w->height());
    // The dialog is a top-level window, so its geometry is in screen coordinates and the position
    // must be mapped from the parent window.
    setGeometry(QRect(w->mapToGlobal(QPoint((w->width() - l) / 2, w->height() - h)), QSize(l, h)));
  }
}
