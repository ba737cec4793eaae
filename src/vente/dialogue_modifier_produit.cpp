/*
 * Edits one basket line's quantity, discount, price, sale unit and lot, and hands the result to a
 * callback. The constructor builds the fields, then chargerPreferences picks retail or wholesale
 * mode and fills them. _gros is the shared state: it decides whether the quantity field counts
 * units or packs, and the conversions and stock checks depend on it. Typing gives early feedback
 * through verifierQuantite, but valider makes the binding checks before closing and calling back.
 */
#include "vente/dialogue_modifier_produit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "auth/permissions_utilisateur.h"
#include "core/en_texte.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "vente/panier_ventes.h"

DialogueModifierProduit::DialogueModifierProduit(Entrees entrees, OnValider onValider,
                                                 OnValiderAvecLot onValiderAvecLot, QWidget* parent)
    : QDialog(parent),
      _e(std::move(entrees)),
      _onValider(std::move(onValider)),
      _onValiderAvecLot(std::move(onValiderAvecLot)) {
  setObjectName(QStringLiteral("DialogueModifierProduit"));
  setWindowTitle(_e.produit);
  setMinimumWidth(380);
  auto* racine = disposition::colonne(this, {24, 20, 24, 18}, 10);
  auto* titre = libelle::enveloppe(_e.produit, this, "titre", QStringLiteral("titreEditeur"));
  racine->addWidget(titre);

  auto champ = [&](const QString& libelle, const char* nom) {
    auto* l = new QLabel(libelle, this);
    racine->addWidget(l);
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nom));
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    l->setBuddy(e);
    racine->addWidget(e);
    return e;
  };
  _qteController = champ(QStringLiteral("Quantité"), "champQuantite");
  _remiseController = champ(QStringLiteral("Remise"), "champRemise");
  _pvController = champ(QStringLiteral("Prix de vente"), "champPrix");
  _pvController->setEnabled(_e.prixModifiable);
  // Without the right, the line keeps the discount it has.
  _remiseController->setEnabled(permissions::remisesAccordees());

  // Equal prices leave nothing to switch, so there is no box and _gros stays false.
  if (_e.prixGros != _e.pv) {
    _caseGros = new QCheckBox(this);
    _caseGros->setObjectName(QStringLiteral("caseGros"));
    // clicked fires for the user only; toggled would also fire on the setChecked inside
    // basculerPrix and call it again.
    connect(_caseGros, &QCheckBox::clicked, this, [this] { basculerPrix(); });
    racine->addWidget(_caseGros);
  }
  // A lot can be chosen only if the callback that receives it was given.
  if (!_e.lots.isEmpty() && _onValiderAvecLot) {
    auto* l = new QLabel(QStringLiteral("Lot à écouler"), this);
    racine->addWidget(l);
    _lots = new QComboBox(this);
    _lots->setObjectName(QStringLiteral("choixLot"));
    // Carries an empty string as data, which valider reads as no lot chosen.
    _lots->addItem(QStringLiteral("Automatique (recommandé)"), QString());
    // The first to expire first; a lot without a date last.
    QList<LotRestant> lots = _e.lots;
    std::stable_sort(lots.begin(), lots.end(), [](const LotRestant& a, const LotRestant& b) {
      // When just one of the two has a date, that one comes first. Dates are otherwise compared as
      // text, and the stable sort keeps equal ones in their given order.
      if (a.dateExpiration.isEmpty() != b.dateExpiration.isEmpty()) return b.dateExpiration.isEmpty();
      return a.dateExpiration < b.dateExpiration;
    });
    for (const LotRestant& lot : std::as_const(lots)) {
      QString texte = QStringLiteral("Lot ") + lot.numeroLot;
      if (!lot.dateExpiration.isEmpty()) texte += QStringLiteral(" — exp. ") + lot.dateExpiration;
      texte += QStringLiteral(" (") + montants::formatQuantiteFr(lot.quantite) + QLatin1Char(')');
      _lots->addItem(texte, lot.numeroLot);
    }
    l->setBuddy(_lots);
    racine->addWidget(_lots);
  }

  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annulerEditeur"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  auto* valider =
      bouton::simple(QStringLiteral("Valider"), this, "primaire", QStringLiteral("validerEditeur"));
  connect(valider, &QPushButton::clicked, this, &DialogueModifierProduit::valider);
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  racine->addSpacing(6);
  racine->addLayout(boutons);

  chargerPreferences();
  // textEdited reacts to typing only, so filling the field from code triggers no stock check.
  connect(_qteController, &QLineEdit::textEdited, this, [this] { verifierQuantite(); });
  clavier::premierFocus(this, _qteController);
  clavier::actionPrincipale(this, valider);
  clavier::retour(this);
}

void DialogueModifierProduit::chargerPreferences() {
  const QString venteGrosDetail = PreferencesStore::instance().texte(QStringLiteral("vente_gros_detail"));
  // Set before the fields are filled: the quantity, price and discount shown all depend on it.
  _gros = venteGrosDetail == QLatin1String("oui") && _e.prixGros != _e.pv;
  _qteController->setText(montants::formatQuantiteFr(quantiteAffichee()));
  _pvController->setText(montants::formatQuantiteFr(_gros ? _e.prixGros : _e.pv));
  _remiseController->setText(montants::formatQuantiteFr(remiseParUnite()));
  if (_caseGros) {
    _caseGros->setChecked(_gros);
    _caseGros->setText(_gros ? QStringLiteral("Désactiver le prix de gros")
                             : QStringLiteral("Appliquer le prix de gros"));
  }
}

double DialogueModifierProduit::quantiteAffichee() const {
  // With 12 units per pack, 24 basket units show as 2 in wholesale mode. A pack size of 0 falls
  // back to units, which also avoids dividing by zero.
  return _gros && _e.qteParGros > 0 ? _e.qte / _e.qteParGros : _e.qte;
}

// The basket discount is stored over the whole quantity and the save multiplies the typed one by the
// quantity: the field holds it per unit of the quantity shown, so an unchanged confirmation keeps it.
double DialogueModifierProduit::remiseParUnite() const {
  const double q = quantiteAffichee();
  // A discount of 6 over 24 units shows as 0.25 per unit, or 3 per pack of 12. With no basket
  // discount, the product's own is proposed.
  return _e.remise != 0 && q > 0 ? _e.remise / q : _e.remiseProduit;
}

bool DialogueModifierProduit::controleStock() const {
  return _e.nature == QLatin1String("Produit") && !_e.venteSansStock;
}

QString DialogueModifierProduit::erreurQuantite() const {
  // Reads the message back from the field's error label, so the result is empty unless that label
  // is visible on screen.
  const QLabel* l = erreurChamp::etiquette(_qteController);
  return l && l->isVisible() ? l->text() : QString();
}

void DialogueModifierProduit::verifierQuantite() {
  if (!controleStock()) return;
  // Unreadable text counts as 0 here, so it raises no stock error while typing; valider reports
  // it.
  double v = lecteurNombre::lire(_qteController->text()).value_or(0);
  const bool enGros = _gros && _e.qteParGros > 0;
  if (enGros) v *= _e.qteParGros;
  // `stock` excludes what the basket already holds, so that is added back: stock 12 and 24 in the
  // basket allow 36 units, shown as 3 for packs of 12.
  const double max = _e.stock + _e.qte;
  // The limit in the unit the field is typed in: packs in wholesale mode.
  if (v > max)
    erreurChamp::montrer(_qteController, QStringLiteral("Quantité max: ") +
                                             montants::formatQuantiteFr(enGros ? max / _e.qteParGros : max));
  else
    erreurChamp::effacer(_qteController);
}

void DialogueModifierProduit::basculerPrix() {
  _gros = !_gros;
  // Replaces whatever price was typed. The quantity text is left alone and is read in the new unit
  // from now on.
  _pvController->setText(montants::formatQuantiteFr(_gros ? _e.prixGros : _e.pv));
  if (_caseGros) {
    _caseGros->setChecked(_gros);
    _caseGros->setText(_gros ? QStringLiteral("Désactiver le prix de gros")
                             : QStringLiteral("Appliquer le prix de gros"));
  }
}

// An empty field gives `repli`; unreadable text gives nothing and leaves a message on the field.
std::optional<double> DialogueModifierProduit::lire(QLineEdit* champ, double repli) {
  if (champ->text().trimmed().isEmpty()) return repli;
  const std::optional<double> v = lecteurNombre::lire(champ->text());
  if (!v) erreurChamp::montrer(champ, lecteurNombre::messageInvalide());
  return v;
}

std::optional<double> DialogueModifierProduit::lireMontant(QLineEdit* champ, const QString& libelle,
                                                           double repli, double montre) {
  if (champ->text().trimmed().isEmpty()) return repli;
  // Returns the exact value behind unchanged text, not its formatted form: a discount of 10 over 3
  // units is 3.333..., and rereading rounded text would not multiply back to 10.
  if (champ->text() == montants::formatQuantiteFr(montre)) return montre;
  return erreurChamp::lireMontant(champ, libelle, lecteurNombre::ReglesMontant{});
}

void DialogueModifierProduit::valider() {
  // An emptied quantity stands for the basket quantity in the unit shown.
  const auto q = lire(_qteController, _gros && _e.qteParGros > 0 ? _e.qte / _e.qteParGros : _e.qte);
  // Emptied: the line's own discount, none when it has none.
  const auto remise = lireMontant(_remiseController, QStringLiteral("Remise"),
                                  _e.remise != 0 ? remiseParUnite() : 0.0, remiseParUnite());
  const auto prix =
      lireMontant(_pvController, QStringLiteral("Prix de vente"), _e.pv, _gros ? _e.prixGros : _e.pv);
  // Tested after all three reads, so every bad field shows its message at once.
  if (!q || !remise || !prix) return;
  // Zero takes the line out; below it is no quantity.
  if (*q < 0) {
    erreurChamp::montrer(_qteController, QStringLiteral("Quantité invalide"));
    return;
  }
  // Checked again because the live check only displays a message, and does not run when the sale
  // unit is switched.
  if (controleStock()) {
    // Stock is counted in units: 2 packs of 12 are compared as 24.
    const double retail = _gros && _e.qteParGros > 0 ? *q * _e.qteParGros : *q;
    if (retail > _e.stock + _e.qte) {
      erreurChamp::montrer(_qteController, QStringLiteral("Quantité invalide"));
      return;
    }
  }
  const bool gros = _caseGros ? _gros : false;
  // The dialog is accepted before the callback, so the caller's action runs with it already
  // closed.
  accept();
  // The lot callback takes precedence: when both are set, _onValider is not called.
  if (_onValiderAvecLot) {
    const QString lot = _lots ? _lots->currentData().toString() : QString();
    QString date;
    // The combo box holds only the lot number, so its date is looked up here, first match first.
    // The automatic choice leaves both empty.
    for (const LotRestant& l : _e.lots)
      if (l.numeroLot == lot && !lot.isEmpty()) {
        date = l.dateExpiration;
        break;
      }
    // The quantity goes out in the unit shown, so the receiver needs `gros` to tell 2 packs from 2
    // units.
    _onValiderAvecLot(*q, *remise, *prix, gros, lot, date);
  } else if (_onValider) {
    _onValider(*q, *remise, *prix, gros);
  }
}
