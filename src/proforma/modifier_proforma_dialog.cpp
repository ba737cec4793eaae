#include "proforma/modifier_proforma_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cmath>

#include "auth/permissions_utilisateur.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "proforma/elements_proforma.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/voile.h"

namespace modifierProformaDialog {
namespace {
QLineEdit* champ(QWidget* parent, QVBoxLayout* l, const QString& libelle, const QString& nom,
                 const QString& valeur) {
  l->addWidget(libelle::simple(libelle, parent));
  auto* c = new QLineEdit(valeur, parent);
  c->setObjectName(nom);
  l->addWidget(c);
  return c;
}

// Empty reads as 0; text that is no number is refused under its field, and so is a negative quantity.
std::optional<double> lire(QLineEdit* champ) {
  const QString t = champ->text().trimmed();
  if (t.isEmpty()) return 0.0;
  const auto v = lecteurNombre::lire(t);
  if (!v || *v < 0) {
    erreurChamp::montrer(champ,
                         v ? QStringLiteral("Ne peut pas être négatif") : lecteurNombre::messageInvalide());
    return std::nullopt;
  }
  return v;
}

// An amount held to the money rules, empty for 0. While the field still shows the value it was
// filled with, that value stands: a discount per unit, a share of the lines' total, may have more
// decimals than anyone types.
std::optional<double> lireMontant(QLineEdit* champ, const QString& libelle, double montre) {
  if (champ->text() == elementsProforma::simple(montre)) return montre;
  return erreurChamp::lireMontant(champ, libelle);
}
}  // namespace
}  // namespace modifierProformaDialog

ModifierProformaDialog::ModifierProformaDialog(const ProduitProforma& produit, const FiguresProforma& figures,
                                               Enregistrer enregistrer, QWidget* parent)
    : QDialog(parent), _idProduit(produit.id), _enregistrer(std::move(enregistrer)) {
  setObjectName(QStringLiteral("modifierProforma"));
  setWindowTitle(produit.produit);
  setMinimumWidth(420);
  auto* l = disposition::colonne(this, {24, 20, 24, 16}, 6);
  auto* titre = libelle::simple(produit.produit.isEmpty() ? QStringLiteral("Sans nom") : produit.produit,
                                this, "titre");
  titre->setWordWrap(true);
  l->addWidget(titre);
  l->addSpacing(6);
  _nom = modifierProformaDialog::champ(this, l, QStringLiteral("Produit / Service"),
                                       QStringLiteral("nomProforma"), produit.produit);
  _quantite = modifierProformaDialog::champ(
      this, l, QStringLiteral("Quantité"), QStringLiteral("quantiteProforma"),
      elementsProforma::simple(figures.totalCount) +
          (figures.totalCount == std::floor(figures.totalCount) ? QStringLiteral(".0") : QString()));
  // The save reads a discount per unit: show the lines' discount per unit, so that an unchanged
  // save keeps it.
  _remiseMontree = figures.totalCount > 0 ? figures.Remise / figures.totalCount : figures.Remise;
  _prixMontre = produit.pv;
  _remise = modifierProformaDialog::champ(this, l, QStringLiteral("Remise"), QStringLiteral("remiseProforma"),
                                          elementsProforma::simple(_remiseMontree));
  // Without the right, the line keeps the discount it has.
  _remise->setEnabled(permissions::remisesAccordees());
  _prix =
      modifierProformaDialog::champ(this, l, QStringLiteral("Prix de vente"), QStringLiteral("prixProforma"),
                                    elementsProforma::simple(_prixMontre));
  const bool prixLibre =
      PreferencesStore::instance().texte(QStringLiteral("modifier_vente")) == QLatin1String("oui");
  _prix->setReadOnly(!prixLibre);
  _prix->setEnabled(prixLibre);
  _detail = modifierProformaDialog::champ(this, l, QStringLiteral("Détail supplémentaire"),
                                          QStringLiteral("detailProforma"), figures.nature);
  for (QLineEdit* c : {_quantite, _remise, _prix}) c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  l->addSpacing(12);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annulerProforma"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  _modifier =
      bouton::simple(QStringLiteral("Modifier"), this, "primaire", QStringLiteral("validerModifierProforma"));
  connect(_modifier, &QPushButton::clicked, this,
          [this] { lancerTache(modifier(), QStringLiteral("Modifier la ligne pro forma")); });
  boutons->addWidget(annuler);
  boutons->addWidget(_modifier);
  l->addLayout(boutons);
  clavier::premierFocus(this, _quantite);
  clavier::actionPrincipale(this, _modifier);
  clavier::retour(this);
  poserVoile(this);
}

QCoro::Task<> ModifierProformaDialog::modifier() {
  if (_enCours) co_return;
  const auto q = modifierProformaDialog::lire(_quantite);
  const auto r = modifierProformaDialog::lireMontant(_remise, QStringLiteral("Remise"), _remiseMontree);
  const auto p = modifierProformaDialog::lireMontant(_prix, QStringLiteral("Prix de vente"), _prixMontre);
  if (!q || !r || !p) co_return;
  SaisieProforma s{_idProduit, _nom->text(), _detail->text(), *q, *r, *p};
  QPointer<ModifierProformaDialog> self(this);
  _enCours = true;
  _modifier->setEnabled(false);
  co_await _enregistrer(s);
  if (!self) co_return;
  _enCours = false;
  _modifier->setEnabled(true);
  accept();
}
