/*
 * Shows the bill of a departing stay and turns the user's choice into a one-word answer that the
 * caller reads back. The constructor builds the part that stays fixed from the figures in `_info`,
 * while `maj` rebuilds the part that depends on the discount: the balance lines, the payment block
 * and the buttons. Typing in the discount field updates `_remise` and `_refusRemise`, then calls
 * `maj`, so both must be settled before each redraw. Amounts travel as ordered pairs of currency
 * and value, and nothing is converted between currencies. This dialog records nothing itself; the
 * chosen button stores the answer and closes it.
 */
#include "secteurs/hotel/dialogue_checkout.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "auth/permissions_utilisateur.h"
#include "core/bordereau.h"
#include "core/en_texte.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/recus_hotel.h"
#include "ui/bouton.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace hotelDialogueCheckout {
namespace {

// `_ligneRecap`: the label at the left, the value at the right; 15 and bold when `gras`, else 13.
void recap(QVBoxLayout* l, QWidget* parent, const QString& libelle, const QString& valeur, const QString& nom,
           bool gras = false, const QColor& couleur = {}) {
  // The label gets the stretch and the value keeps its own width, so the amounts line up on the
  // right edge. The value label carries `nom` itself and the text label carries `nom` followed by
  // "Libelle", which keeps the two apart when looked up by object name.
  auto* rangee = new QHBoxLayout;
  auto* g = ::libelle::enveloppe(libelle, parent, {}, nom + QStringLiteral("Libelle"));
  auto* v = libelle::enveloppe(valeur, parent, {}, nom);
  v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* x : {g, v}) {
    QFont f = x->font();
    f.setPixelSize(gras ? 15 : 13);
    f.setBold(gras);
    x->setFont(f);
    // The default `QColor` is invalid, so a line given no colour keeps the one its style already
    // sets.
    if (couleur.isValid()) x->setStyleSheet(QStringLiteral("color: %1;").arg(couleur.name()));
  }
  rangee->addWidget(g, 1);
  rangee->addWidget(v);
  l->addLayout(rangee);
}

QFrame* filet(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::HLine);
  return f;
}

// The colour is read from the theme at each call, so a line drawn by a later `maj` takes the
// colours in force at that moment.
QColor vert() { return theme::couleurs().succes; }
QColor rouge() { return theme::couleurs().erreur; }
QColor orange() { return theme::kOrangeAvertissement; }
}  // namespace
}  // namespace hotelDialogueCheckout

// Two shapes are accepted: a map, which comes out in key order, and a list of two-item lists,
// which keeps its own order. In a list, an entry without exactly two items is skipped. A missing
// key gives an invalid variant and therefore an empty result, which callers treat as nothing to
// show.
DialogueCheckout::Montants DialogueCheckout::_mapDev(const QVariant& valeur) {
  Montants m;
  if (valeur.typeId() == QMetaType::QVariantMap) {
    const QVariantMap x = valeur.toMap();
    for (auto it = x.begin(); it != x.end(); ++it) m.append({it.key(), hotelCalculs::nombre(it.value())});
    return m;
  }
  if (valeur.typeId() != QMetaType::QVariantList) return m;
  for (const QVariant& e : valeur.toList()) {
    const QVariantList p = e.toList();
    if (p.size() == 2) m.append({p.at(0).toString(), hotelCalculs::nombre(p.at(1))});
  }
  return m;
}

// With 50 USD and 20 EUR left on a USD stay, a discount of 10 gives 40 USD and 20 EUR. A discount
// of 50 drops the USD pair altogether and leaves 20 EUR. The pair must disappear rather than stay
// at zero, because `maj` takes an empty list to mean that nothing is left to collect.
DialogueCheckout::Montants DialogueCheckout::resteAff(const Montants& reste, const QString& devise,
                                                      double remise) {
  Montants r;
  for (const auto& [d, v] : reste) {
    if (d == devise && monnaie::positif(remise)) {
      // The floor keeps a discount larger than the balance from producing a negative amount to
      // pay.
      const double x = std::max(0.0, v - remise);
      if (monnaie::positif(x)) r.append({d, x});
      continue;
    }
    r.append({d, v});
  }
  return r;
}

// `ecran` must not be null, since its window becomes the dialog's parent. The widgets are created
// from top to bottom in display order, and `maj` comes last because it uses the variable block,
// the payment block and the button row.
DialogueCheckout::DialogueCheckout(QWidget* ecran, Row sejour, Row info, QStringList modes, bool admin)
    : QDialog(ecran->window()), _sejour(std::move(sejour)), _info(std::move(info)), _admin(admin) {
  setObjectName(QStringLiteral("dialogueCheckout"));
  setWindowTitle(QStringLiteral("Check-out"));
  setMinimumWidth(440);
  _devise = _info.value(QStringLiteral("devise")).toString();
  const QString mode = _info.value(QStringLiteral("mode")).toString();
  // A key missing from `_info` reads as 0, which hides the optional lines below that require a
  // positive value.
  const auto n = [this](const char* cle) { return _info.value(QLatin1String(cle)).toDouble(); };
  const auto montant = [](double v, const QString& d) { return montants::formatMontant(v, d); };
  auto* l = new QVBoxLayout(this);
  l->setSpacing(6);
  auto* titre =
      libelle::enveloppe(QStringLiteral("Check-out"), this, "titre", QStringLiteral("titreDialogue"));
  l->addWidget(titre);
  auto* client = libelle::enveloppe(enTexte::champ(_sejour, "client_nom") + QStringLiteral(" · Ch. ") +
                                        enTexte::champ(_sejour, "chambre_numero"),
                                    this, {}, QStringLiteral("texteClient"));
  police::gras(client);
  l->addWidget(client);
  hotelDialogueCheckout::recap(l, this, QStringLiteral("Durée réservée : "),
                               libellesCodes::quantiteUnites(n("unites_prevu"), mode),
                               QStringLiteral("texteDureeReservee"));
  hotelDialogueCheckout::recap(l, this, QStringLiteral("Durée écoulée : "),
                               libellesCodes::quantiteUnites(n("unites_reel"), mode),
                               QStringLiteral("texteDureeEcoulee"));
  hotelDialogueCheckout::recap(l, this, QStringLiteral("Durée facturée : "),
                               libellesCodes::quantiteUnites(n("unites_facturees"), mode),
                               QStringLiteral("texteDureeFacturee"), true);
  // The overrun line appears only when units were exceeded, and puts the extra units in the label
  // and their price in the value.
  if (n("depassement") > 0)
    hotelDialogueCheckout::recap(
        l, this, QStringLiteral("⚠ Dépassement : +") + libellesCodes::quantiteUnites(n("depassement"), mode),
        QStringLiteral("  (+") + montant(n("supplement"), _devise) + QLatin1Char(')'),
        QStringLiteral("texteDepassement"), true, hotelDialogueCheckout::rouge());
  l->addWidget(hotelDialogueCheckout::filet(this));
  hotelDialogueCheckout::recap(l, this, QStringLiteral("Chambre"), montant(n("montant_chambre"), _devise),
                               QStringLiteral("texteChambre"));
  const Montants conso = _mapDev(_info.value(QStringLiteral("conso_par_devise")));
  const Montants dues = _mapDev(_info.value(QStringLiteral("conso_dues_par_devise")));
  for (const auto& [d, v] : conso)
    hotelDialogueCheckout::recap(l, this, QStringLiteral("Consommations (") + d + QLatin1Char(')'),
                                 montant(v, d), QStringLiteral("texteConso_") + d);
  // The settled part is the total minus what is still due in the same currency: 30 consumed with
  // 12 due shows "- 18". A currency absent from `dues` counts as 0 due, so its whole consumption
  // shows as settled.
  for (const auto& [d, v] : conso) {
    double due = 0;
    for (const auto& [dd, vv] : dues)
      if (dd == d) due = vv;
    if (monnaie::positif(v - due))
      hotelDialogueCheckout::recap(l, this, QStringLiteral("dont déjà réglées (") + d + QLatin1Char(')'),
                                   QStringLiteral("- ") + montant(v - due, d),
                                   QStringLiteral("texteReglees_") + d, false, hotelDialogueCheckout::vert());
  }
  if (monnaie::positif(n("deja_paye")))
    hotelDialogueCheckout::recap(l, this, QStringLiteral("Déjà payé (") + _devise + QLatin1Char(')'),
                                 QStringLiteral("- ") + montant(n("deja_paye"), _devise),
                                 QStringLiteral("texteDejaPaye"));
  // Taken through the stay's invoices: the balance below already counts it.
  if (monnaie::positif(n("remise_factures")))
    hotelDialogueCheckout::recap(l, this, QStringLiteral("Remise sur facture (") + _devise + QLatin1Char(')'),
                                 QStringLiteral("- ") + montant(n("remise_factures"), _devise),
                                 QStringLiteral("texteRemiseFactures"), false, hotelDialogueCheckout::vert());
  for (const auto& [d, v] : _mapDev(_info.value(QStringLiteral("paye_factures_par_devise"))))
    if (monnaie::positif(v))
      hotelDialogueCheckout::recap(l, this, QStringLiteral("Payé sur facture (") + d + QLatin1Char(')'),
                                   QStringLiteral("- ") + montant(v, d),
                                   QStringLiteral("textePayeFactures_") + d);
  // Offered only to a user allowed to grant discounts.
  if (!_mapDev(_info.value(QStringLiteral("reste_par_devise"))).isEmpty() &&
      permissions::remisesAccordees()) {
    _champRemise = saisie::champ(this, QStringLiteral("champRemise"), QStringLiteral("0 si aucune"));
    _champRemise->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Remise accordée (") + _devise + QLatin1Char(')'),
                                            _champRemise, this));
    // This runs at each keystroke. The text is parsed first, and only a readable amount is then
    // checked against the balance in the stay's currency, so the message shown is about the first
    // problem met.
    connect(_champRemise, &QLineEdit::textChanged, this, [this](const QString& t) {
      // A refused discount grants nothing and holds the buttons; the field says why.
      lecteurNombre::ReglesMontant regles;
      // Clearing the field means no discount instead of an error.
      regles.videVautZero = true;
      const lecteurNombre::MontantSaisi m =
          lecteurNombre::montant(t, QStringLiteral("Remise accordée"), regles);
      _remise = m ? *m : 0;
      _refusRemise = m.refus;
      if (_refusRemise.isEmpty()) {
        // The balance stays at 0 when nothing is left in the stay's currency, for instance when
        // only consumptions in another currency remain. The discount is then checked against 0.
        double du = 0;
        for (const auto& [d, v] : _mapDev(_info.value(QStringLiteral("reste_par_devise"))))
          if (d == _devise) du = v;
        _refusRemise = reglementDu::refusRemise(_remise, du, _devise, QStringLiteral("Remise accordée"));
        // A refused amount is reset before the redraw, so `remise()` and `resteApresRemise()` do
        // not apply it.
        if (!_refusRemise.isEmpty()) _remise = 0;
      }
      maj();
    });
  }
  // `maj` empties and refills this layout, and finds the widget to parent its new labels on
  // through the layout. Lines added here would be lost at the next redraw.
  auto* variable = surface::fond(this, "transparent");
  _variable = disposition::colonne(variable, {}, 6);
  l->addWidget(variable);

  // The payment fields sit in a widget of their own so that `maj` can hide them together without
  // losing what was chosen or typed.
  _blocMode = surface::fond(this, "transparent");
  auto* lm = disposition::colonne(_blocMode, {});
  _mode = new QComboBox(_blocMode);
  _mode->setObjectName(QStringLiteral("choixMode"));
  _mode->addItems(modes);
  // `indexOf` gives -1 when "Cash" is not offered, and the floor then selects the first mode.
  _mode->setCurrentIndex(std::max(0, int(modes.indexOf(QStringLiteral("Cash")))));
  lm->addWidget(elementsHotel::avecLibelle(QStringLiteral("Mode de paiement"), _mode, _blocMode));
  _bordereau = new ChampBordereau(true, true, _blocMode);
  _bordereau->setObjectName(QStringLiteral("champBordereau"));
  // The signal is connected only further down, after the initial selection, so the first mode has
  // to be passed by hand.
  _bordereau->setMode(_mode->currentText());
  lm->addWidget(_bordereau);
  l->addWidget(_blocMode);
  connect(_mode, &QComboBox::currentTextChanged, _bordereau, &ChampBordereau::setMode);

  _boutons = new QHBoxLayout;
  // The stretch takes index 0 of the row and pushes the buttons to the right. `maj` relies on that
  // position when it removes the old buttons.
  _boutons->addStretch();
  l->addLayout(_boutons);
  clavier::retour(this);
  if (_champRemise) clavier::premierFocus(this, _champRemise);
  maj();
}

// An empty list of modes leaves the combo box without text, and the answer falls back to "Cash".
QString DialogueCheckout::modePaiement() const {
  const QString m = _mode->currentText();
  return m.isEmpty() ? QStringLiteral("Cash") : m;
}
// A number typed before switching to a mode that takes no slip is ignored: the result is empty
// unless the current mode calls for one.
QString DialogueCheckout::numBordereau() const {
  return Bordereau::pertinent(modePaiement()) ? Bordereau::propre(_bordereau->champ()->text()) : QString();
}
DialogueCheckout::Montants DialogueCheckout::resteApresRemise() const {
  return resteAff(_mapDev(_info.value(QStringLiteral("reste_par_devise"))), _devise, _remise);
}

// The answer is stored before `accept`, so it is already there when the caller is told that the
// dialog has closed. Rejecting leaves it empty.
void DialogueCheckout::_repondre(const QString& reponse) {
  _reponse = reponse;
  accept();
}

// Rebuilds everything that depends on the discount. It can run any number of times, because it
// first clears the old lines and, further down, the old buttons. The balance after discount and
// the overpayment together decide which lines and which buttons appear.
void DialogueCheckout::maj() {
  QWidget* parent = _variable->parentWidget();
  elementsHotel::vider(_variable);
  const auto montant = [](double v, const QString& d) { return montants::formatMontant(v, d); };
  if (!_refusRemise.isEmpty()) {
    auto* e = libelle::enveloppe(_refusRemise, parent, "erreur", QStringLiteral("erreurRemise"));
    _variable->addWidget(e);
  }
  if (monnaie::positif(_remise))
    hotelDialogueCheckout::recap(_variable, parent, QStringLiteral("Remise"),
                                 QStringLiteral("- ") + montant(_remise, _devise),
                                 QStringLiteral("texteRemise"), false, hotelDialogueCheckout::vert());
  _variable->addWidget(hotelDialogueCheckout::filet(parent));
  const Montants reste = resteApresRemise();
  const double trop = _info.value(QStringLiteral("trop_percu")).toDouble();
  // An empty balance has two outcomes: an overpayment to give back, or a plain zero in green.
  if (reste.isEmpty()) {
    if (monnaie::positif(trop))
      hotelDialogueCheckout::recap(_variable, parent, QStringLiteral("TROP-PERÇU (départ anticipé)"),
                                   montant(trop, _devise), QStringLiteral("texteTropPercu"), true,
                                   hotelDialogueCheckout::orange());
    else
      hotelDialogueCheckout::recap(_variable, parent, QStringLiteral("RESTE À PAYER"), montant(0, _devise),
                                   QStringLiteral("texteReste"), true, hotelDialogueCheckout::vert());
  } else {
    // A single currency gets the general heading. With several, each line names its own currency,
    // as their amounts cannot be added up.
    for (const auto& [d, v] : reste)
      hotelDialogueCheckout::recap(
          _variable, parent,
          reste.size() == 1 ? QStringLiteral("RESTE À PAYER")
                            : QStringLiteral("Reste à payer (") + d + QLatin1Char(')'),
          montant(v, d), QStringLiteral("texteReste_") + d, true, hotelDialogueCheckout::rouge());
    // An overpayment in the stay's currency can coexist with a balance in another one, so it is
    // shown here too, without bold.
    if (monnaie::positif(trop))
      hotelDialogueCheckout::recap(
          _variable, parent, QStringLiteral("Trop-perçu à rembourser (") + _devise + QLatin1Char(')'),
          montant(trop, _devise), QStringLiteral("texteTropPercu"), false, hotelDialogueCheckout::orange());
  }
  // The mode and slip number are asked for only when there is something to collect; a discount
  // that clears the balance hides them.
  _blocMode->setVisible(!reste.isEmpty());

  // Index 0 is the stretch, so removal always takes index 1 until the stretch is alone.
  while (_boutons->count() > 1) {
    QLayoutItem* it = _boutons->takeAt(1);
    if (QWidget* w = it->widget()) {
      // `deleteLater` waits for the event loop, so the old button is hidden at once to keep it
      // from showing beside its replacements. The layout item belongs to this code after `takeAt`
      // and is deleted directly.
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  const auto bouton = [this](const QString& texte, const char* nom, const char* role,
                             const QString& reponse) {
    auto* b = bouton::simple(texte, this, role, QString::fromLatin1(nom));
    if (QLatin1String(role) == QLatin1String("avertissement"))
      b->setStyleSheet(
          QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                         "padding: 6px 14px; font-weight: bold; } QPushButton:focus { border: 2px solid "
                         "%2; }")
              .arg(theme::kOrangeAvertissement.name(), theme::couleurs().anneau.name()));
    connect(b, &QPushButton::clicked, this, [this, reponse] {
      // An empty answer stands for closing without a decision, which works even while the discount
      // is refused. The other buttons do nothing until the refusal is cleared.
      if (reponse.isEmpty())
        reject();
      else if (_refusRemise.isEmpty())
        _repondre(reponse);
    });
    _boutons->addWidget(b);
    return b;
  };
  bouton(QStringLiteral("Fermer"), "boutonFermer", "discret", QString());
  QPushButton* principal = nullptr;
  // With a balance, collecting is the main action, and only an admin may also free the room
  // without payment. An overpayment offers the refund or leaving it, and a settled stay offers
  // just the release.
  if (!reste.isEmpty()) {
    if (_admin)
      bouton(QStringLiteral("Libérer sans encaisser"), "boutonLibererSansEncaisser", "avertissement",
             QStringLiteral("liberer"));
    // The doubled ampersand displays as a single one; Qt would take a lone one as a keyboard
    // shortcut marker.
    principal = bouton(QStringLiteral("Encaisser && libérer"), "boutonEncaisser", "primaire",
                       QStringLiteral("encaisser"));
  } else if (monnaie::positif(trop)) {
    bouton(QStringLiteral("Ne rien rembourser"), "boutonNeRienRembourser", "secondaire",
           QStringLiteral("liberer"));
    principal = bouton(QStringLiteral("Rembourser && libérer"), "boutonRembourser", "avertissement",
                       QStringLiteral("rembourser"));
  } else {
    principal = bouton(QStringLiteral("Libérer"), "boutonLiberer", "primaire", QStringLiteral("liberer"));
  }
  // Each redraw makes new buttons, so the main action must be registered again. Each of the three
  // branches sets `principal`, so it is not null here.
  clavier::actionPrincipale(this, principal);
  // The number of lines changes between redraws, and the window is resized to fit them.
  adjustSize();
}
