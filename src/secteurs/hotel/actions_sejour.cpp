/*
 * Lets hotel staff extend a guest's stay or cancel it and free the room, each as a coroutine that
 * returns true once the change has gone through. An extension opens a dialog that keeps a
 * quantity, previews the new exit and the extra charge, and hands the quantity back; the service
 * then writes it and a receipt is issued. A cancellation asks for confirmation, finds the room's
 * identifier from its number and calls the service. The screen can vanish during any wait, so both
 * coroutines hold it through a QPointer and test it before touching it again.
 */
#include "secteurs/hotel/actions_sejour.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/recus_hotel.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/voile.h"

namespace actionsSejour {
namespace {
// A stay with no rate mode counts as "nuitee", so the unit word in the dialog, the notice and the
// receipt is looked up from a non-empty mode. Though in an unnamed namespace, these helpers can be
// reached as actionsSejour::mode by the dialog class outside.
QString mode(const Row& s) {
  const QString m = enTexte::champ(s, "mode_tarif");
  return m.isEmpty() ? QStringLiteral("nuitee") : m;
}
// An empty currency falls back to "FC", which keeps the preview and the receipt on the same
// currency for one stay.
QString devise(const Row& s) {
  const QString d = enTexte::champ(s, "devise");
  return d.isEmpty() ? QStringLiteral("FC") : d;
}

// Adds a caption and value row to the layout and returns the value label, still empty, for the
// caller to fill. The object name goes on the value, not the caption, so a lookup by name finds
// the figure.
QLabel* recap(QVBoxLayout* l, QWidget* parent, const QString& libelle, const char* nom, bool gras) {
  auto* rangee = new QHBoxLayout;
  auto* g = new QLabel(libelle, parent);
  auto* v = new QLabel(parent);
  v->setObjectName(QString::fromLatin1(nom));
  // Plain text stops Qt from guessing at rich text, so a value holding markup characters shows as
  // written.
  v->setTextFormat(Qt::PlainText);
  v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* x : {g, v}) {
    QFont f = x->font();
    f.setPixelSize(gras ? 15 : 13);
    f.setBold(gras);
    x->setFont(f);
  }
  rangee->addWidget(g, 1);
  rangee->addWidget(v);
  l->addLayout(rangee);
  return v;
}
}  // namespace
}  // namespace actionsSejour

// The screen must not be null, since its window becomes the parent. The row is moved into _sejour,
// so the body has to read that member: the parameter is left moved from.
DialogueProlongation::DialogueProlongation(QWidget* ecran, Row sejour)
    : QDialog(ecran->window()), _sejour(std::move(sejour)) {
  setObjectName(QStringLiteral("dialogueProlongation"));
  setWindowTitle(QStringLiteral("Prolonger le séjour"));
  setMinimumWidth(380);
  auto* l = new QVBoxLayout(this);
  l->setSpacing(10);
  auto* titre = libelle::simple(QStringLiteral("Prolonger le séjour"), this, "titre");
  l->addWidget(titre);
  auto* client = new QLabel(enTexte::champ(_sejour, "client_nom") + QStringLiteral(" · Ch. ") +
                                enTexte::champ(_sejour, "chambre_numero"),
                            this);
  client->setObjectName(QStringLiteral("texteClient"));
  client->setTextFormat(Qt::PlainText);
  police::gras(client);
  l->addWidget(client);
  actionsSejour::recap(l, this, QStringLiteral("Sortie prévue aujourd'hui"), "texteSortieActuelle", false)
      ->setText(actionsSejour::sortieAffichee(_sejour));

  auto* rangee = new QHBoxLayout;
  _moins = bouton::simple(QStringLiteral("−"), this, {}, QStringLiteral("boutonMoins"));
  _moins->setAccessibleName(QStringLiteral("Moins"));
  _moins->setFixedSize(40, 36);
  // Text set here does not emit textEdited, so this "1" has to agree with the starting value of
  // _quantite.
  _champ = new QLineEdit(QStringLiteral("1"), this);
  _champ->setObjectName(QStringLiteral("champQuantite"));
  _champ->setAlignment(Qt::AlignCenter);
  _champ->setInputMethodHints(Qt::ImhDigitsOnly);
  _champ->setPlaceholderText(QStringLiteral("Durée en ") +
                             hotelCalculs::motUnite(actionsSejour::mode(_sejour)));
  _champ->setAccessibleName(_champ->placeholderText());
  auto* plus = bouton::simple(QStringLiteral("+"), this, {}, QStringLiteral("boutonPlus"));
  plus->setAccessibleName(QStringLiteral("Plus"));
  plus->setFixedSize(40, 36);
  rangee->addWidget(_moins);
  rangee->addWidget(elementsHotel::avecLibelle(_champ->placeholderText(), _champ, this), 1);
  rangee->addWidget(plus);
  l->addLayout(rangee);
  auto* filet = new QFrame(this);
  filet->setFrameShape(QFrame::HLine);
  l->addWidget(filet);
  _nouvelle =
      actionsSejour::recap(l, this, QStringLiteral("Nouvelle sortie prévue"), "texteNouvelleSortie", true);
  _supplement = actionsSejour::recap(l, this, QStringLiteral("Supplément chambre"), "texteSupplement", false);
  auto* aide =
      new QLabel(QStringLiteral("Le supplément s'ajoute à la note du séjour. Il est encaissé au départ, ou "
                                "plus tôt si le client règle d'avance."),
                 this);
  aide->setWordWrap(true);
  aide->setProperty("role", "petit");
  l->addWidget(aide);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("boutonAnnuler"));
  auto* prolonger =
      bouton::simple(QStringLiteral("Prolonger"), this, "primaire", QStringLiteral("boutonProlonger"));
  boutons->addWidget(annuler);
  boutons->addWidget(prolonger);
  l->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(prolonger, &QPushButton::clicked, this, &QDialog::accept);
  // Anything but a whole number of at least 1 counts 1; the field keeps what was typed.
  connect(_champ, &QLineEdit::textEdited, this, [this](const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    _quantite = ok && n >= 1 ? n : 1;
    maj();
  });
  connect(_moins, &QPushButton::clicked, this, [this] {
    // Keeps the quantity at 1 or more, in step with the disabled state set by maj().
    if (_quantite < 2) return;
    _champ->setText(QString::number(--_quantite));
    maj();
  });
  connect(plus, &QPushButton::clicked, this, [this] {
    _champ->setText(QString::number(++_quantite));
    maj();
  });
  clavier::retour(this);
  clavier::actionPrincipale(this, prolonger);
  clavier::premierFocus(this, _champ);
  // Fills the preview for the starting quantity. It must come after both recap labels and the
  // minus button exist, because maj() writes to all three.
  maj();
}

// Redraws everything that depends on _quantite, so each change of quantity must end with a call
// here. It only previews: nothing is saved. Three units at 20 show a supplement of 60 in the
// stay's currency.
void DialogueProlongation::maj() {
  _moins->setEnabled(_quantite >= 2);
  _nouvelle->setText(HotelService::apercuProlongation(_sejour, _quantite).toString(formatsDate::kMoment));
  _supplement->setText(montants::formatMontant(
      _quantite * hotelCalculs::nombre(_sejour.value(QStringLiteral("prix_unitaire"))),
      actionsSejour::devise(_sejour)));
}

namespace actionsSejour {

// Gives "-" both when no exit is stored and when formatting yields nothing, so the label is never
// blank.
QString sortieAffichee(const Row& s) {
  if (enTexte::champ(s, "date_sortie_prevue").isEmpty()) return QStringLiteral("-");
  // An unreadable exit shows as the hotel shows any stored date.
  const QString t = HotelService::fmtDateConso(s.value(QStringLiteral("date_sortie_prevue")));
  return t.isEmpty() ? QStringLiteral("-") : t;
}

// Parameters are taken by value because the coroutine outlives the caller's expression: references
// could dangle after the first co_await. False covers a closed screen, a dismissed dialog, a
// refusal and an error alike.
QCoro::Task<bool> _prolonger(QPointer<QWidget> ecran, Row sejour) {
  if (!ecran) co_return false;
  const QString mot = hotelCalculs::motUnite(actionsSejour::mode(sejour));
  const double prix = hotelCalculs::nombre(sejour.value(QStringLiteral("prix_unitaire")));
  // The local hides the function of the same name from here on, hence the qualified call.
  const QString devise = actionsSejour::devise(sejour);
  // The dialog is a child of the screen's window and can be destroyed with it during the wait; the
  // QPointer then turns null, which the two tests after the wait rely on.
  QPointer<QDialog> d = new DialogueProlongation(ecran, sejour);
  poserVoile(d);
  d->open();
  const bool accepte = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  // The quantity is read before the dialog is released. The cast holds because the pointer was
  // filled with a DialogueProlongation just above.
  const int quantite = d ? static_cast<DialogueProlongation*>(d.data())->quantite() : 1;
  if (d) d->deleteLater();
  if (!accepte || !ecran) co_return false;
  // Saved before the service call, which receives the row by pointer: the receipt later reads the
  // same field as the new exit, so reading the old one afterwards would lose it.
  const QString ancienne = enTexte::champ(sejour, "date_sortie_prevue");
  HotelService service;
  // Two kinds of failure are kept apart: a filled value is the service's reason for refusing,
  // shown to the user, while an exception is reported as a failed save. An empty value means
  // success.
  std::optional<QString> refus;
  try {
    refus = co_await service.prolongerSejour(&sejour, quantite);
  } catch (const std::exception& e) {
    if (ecran) elementsHotel::echecEnregistrement(ecran, texteErreur(e));
    co_return false;
  }
  // Nothing is awaited past this point, so this one test covers the remaining uses of the screen.
  if (!ecran) co_return false;
  if (refus) {
    Avis::erreur(QStringLiteral("Prolongation impossible : ") + *refus, Avis::kDureeLongueMs,
                 ecran->window());
    co_return false;
  }
  Avis::succes(QStringLiteral("Séjour prolongé de ") + QString::number(quantite) + QLatin1Char(' ') + mot +
                   QLatin1Char('.'),
               3000, ecran->window());
  // Same product as the dialog's preview, with the price read before the service could alter the
  // row.
  const double montant = quantite * prix;
  const QString note =
      QStringLiteral("Prolongation de ") + QString::number(quantite) + QLatin1Char(' ') + mot +
      QStringLiteral(".\n") +
      HotelService::lignesPeriode(ancienne, sejour.value(QStringLiteral("date_sortie_prevue")),
                                  QStringLiteral("Ancienne sortie prevue"),
                                  QStringLiteral("NOUVELLE SORTIE PREVUE")) +
      QStringLiteral("Supplement chambre: ") + montants::formatMontant(montant, devise) +
      QStringLiteral("\nNon encaisse ici : s'ajoute a la note du sejour, reglable avant le depart.");
  recusHotel::_recuPaiement(ecran, enTexte::champ(sejour, "chambre_numero"),
                            enTexte::champ(sejour, "client_nom"), enTexte::champ(sejour, "client_tel"),
                            devise, note, montant, enTexte::champ(sejour, "iu"), QString(),
                            QStringLiteral("PROLONGATION DE SÉJOUR"));
  co_return true;
}

// Cancels without billing, after an explicit yes. The rooms list serves only to turn the stay's
// room number into the room's "iu".
QCoro::Task<bool> _annulerSejour(QPointer<QWidget> ecran, Row sejour, Rows chambres) {
  const bool oui = co_await elementsHotel::confirmer(
      ecran, QStringLiteral("dialogueAnnulerSejour"), QStringLiteral("Annuler / Libérer la chambre"),
      QStringLiteral("Annuler le séjour de ") + enTexte::champ(sejour, "client_nom") +
          QStringLiteral(" (Ch. ") + enTexte::champ(sejour, "chambre_numero") +
          QStringLiteral(
              ") et libérer la chambre, SANS facturer ?\n\nAction réservée à l'Admin (correction / "
              "récupération de chambre)."),
      QStringLiteral("Non"), QStringLiteral("Oui, libérer"));
  if (!oui || !ecran) co_return false;
  QString iuChambre;
  // The first room with the same number wins. With no match the identifier stays empty and the
  // service is still called with it.
  for (const Row& c : chambres)
    if (enTexte::champ(c, "numero") == enTexte::champ(sejour, "chambre_numero")) {
      iuChambre = enTexte::champ(c, "iu");
      break;
    }
  HotelService service;
  const bool fait =
      co_await elementsHotel::ecrire(ecran, service.annulerSejour(enTexte::champ(sejour, "iu"), iuChambre));
  // A failed write ends here without a notice of its own; the success message needs both a
  // completed write and a live screen, so a screen closed meanwhile yields false even if the write
  // went through.
  if (!fait || !ecran) co_return false;
  Avis::info(QStringLiteral("Séjour annulé, chambre libérée."), 4000, ecran->window());
  co_return true;
}

}  // namespace actionsSejour
