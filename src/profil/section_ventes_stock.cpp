/*
 * Builds the sales settings in one column: on/off rows handled by interrupteurAppareil, three
 * checkboxes that act as a single choice of default quantity, and a list for the order of batches.
 * The quantity and the batch order follow one path here: write the preference, then update the
 * value in memory, and on failure show the earlier value again. The quantity lives in a string
 * passed in by the caller, the batch order in the shared settings.
 */
#include "profil/section_ventes_stock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "profil/interrupteur_appareil.h"
#include "profil/reglages_profil.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"

namespace {
struct QuantiteVente {
  const char* libelle;
  const char* valeur;
};
// The label is what the user sees and the second text is what is stored: ticking 0.25 stores
// zero25.
constexpr QuantiteVente kQuantitesVente[] = {{"1", "one"}, {"0.5", "zero5"}, {"0.25", "zero25"}};

QLabel* libelleDeuxLignesVentes(QWidget* parent, const QString& haut, const QString& bas) {
  return libelle::enveloppe(haut + QStringLiteral("\n") + bas, parent);
}
}  // namespace

// quantiteVente is held by reference, so choisirQuantite changes the caller's own string, which
// must outlive this section.
SectionVentesStock::SectionVentesStock(ReglagesProfil& reglages, QString& quantiteVente, QWidget* parent)
    : QWidget(parent), _r(reglages), _quantite(quantiteVente) {
  QVBoxLayout* l = interrupteurAppareil::colonne(this);
  interrupteurAppareil::ligne(this, l, _r, QStringLiteral("ventes_credit_actif"),
                              QStringLiteral("Désactiver les ventes à crédit : "));

  auto* titre = new QLabel(QStringLiteral("Quantité par défaut"), this);
  police::gras(titre);
  l->addWidget(titre);
  auto* rangee = new QHBoxLayout;
  for (const QuantiteVente& q : kQuantitesVente) {
    const QString valeur = QLatin1String(q.valeur);
    auto* lib = new QLabel(QLatin1String(q.libelle), this);
    auto* s = new QCheckBox(this);
    s->setObjectName(QStringLiteral("quantite_") + valeur);
    s->setAccessibleName(QStringLiteral("Quantité par défaut ") + QLatin1String(q.libelle));
    lib->setBuddy(s);
    rangee->addStretch();
    rangee->addWidget(lib);
    rangee->addWidget(s);
    rangee->addStretch();
    _quantites.insert(valeur, s);
    connect(s, &QCheckBox::clicked, this, [this, valeur](bool on) { choisirQuantite(valeur, on); });
  }
  l->addLayout(rangee);
  // Must follow the loop, since it ticks the boxes held in _quantites.
  afficherQuantite();

  interrupteurAppareil::ligne(
      this, l, _r, QStringLiteral("vente_gros_detail"),
      QStringLiteral(
          "Vendre en gros et détail en tenant compte de nombre de pièces dans un carton ou paquet ?"));
  interrupteurAppareil::ligne(this, l, _r, QStringLiteral("clients_pre"),
                              QStringLiteral("Vendre aux clients pré-enregistrés ?  "));
  interrupteurAppareil::ligne(this, l, _r, QStringLiteral("vente_stock_insuffisant"),
                              QStringLiteral("Autoriser la vente même si le stock est insuffisant"));
  interrupteurAppareil::ligne(
      this, l, _r, QStringLiteral("convertir_total_usd"),
      QStringLiteral("Convertir le total en USD dans le rapport des ventes\n(si la période "
                     "est uniquement en FC, via le taux)"));

  auto* lots = disposition::ligne(12);
  lots->addWidget(libelleDeuxLignesVentes(this, QStringLiteral("Écoulement des lots à la vente"),
                                          QStringLiteral("(produits avec date d'expiration)")),
                  3);
  _ordreLots = new QComboBox(this);
  _ordreLots->setObjectName(QStringLiteral("choixOrdreLots"));
  _ordreLots->setAccessibleName(QStringLiteral("Écoulement des lots à la vente"));
  _ordreLots->addItem(QStringLiteral("Ancien lot d'abord"), QStringLiteral("croissant"));
  _ordreLots->addItem(QStringLiteral("Récent lot d'abord"), QStringLiteral("decroissant"));
  // findData gives -1 for a value that is not in the list, and max turns that into 0, so the first
  // entry, croissant, is shown. Nothing is stored by this.
  _ordreLots->setCurrentIndex(
      std::max(0, _ordreLots->findData(_r.texte(QStringLiteral("ordre_lots_vente")))));
  lots->addWidget(_ordreLots, 2);
  l->addLayout(lots);
  // activated reports a choice made by the user and not a call to setCurrentIndex, so neither the
  // first display nor the return to the old entry below writes the preference.
  connect(_ordreLots, &QComboBox::activated, this, [this](int i) {
    const QString valeur = _ordreLots->itemData(i).toString();
    try {
      PreferencesStore::instance().setString(QStringLiteral("ordre_lots_vente"), valeur);
      _r.textes.insert(QStringLiteral("ordre_lots_vente"), valeur);
    } catch (const std::exception&) {
      _ordreLots->setCurrentIndex(
          std::max(0, _ordreLots->findData(_r.texte(QStringLiteral("ordre_lots_vente")))));
    }
  });
}

// With one lit, a tap on it arrives as on = false: nothing is written and afficherQuantite ticks
// it again. A tap on zero5 writes zero5, then the redraw unticks one.
void SectionVentesStock::choisirQuantite(const QString& valeur, bool on) {
  // Only lighting another choice changes anything: the lit one cannot be turned off.
  if (on) {
    try {
      PreferencesStore::instance().setString(QStringLiteral("quantite_vente"), valeur);
      _quantite = valeur;
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Quantité de vente non enregistrée : ") + texteErreur(e);
    }
  }
  afficherQuantite();
}

// Ticks the box whose key equals the current value and unticks the rest; an unknown value leaves
// them all unticked.
void SectionVentesStock::afficherQuantite() {
  for (auto it = _quantites.cbegin(); it != _quantites.cend(); ++it)
    it.value()->setChecked(it.key() == _quantite);
}
