/*
 * Lets the user pick the fee to be paid, from either the pupil's dues or the school's whole
 * catalogue. construire() draws the current list from _donnees and _tout, and activer() turns a
 * row number back into a fee, so both must follow the same row order. A payable fee is stored in
 * _choisi before accept() closes the dialog, whereas a settled one only shows a message.
 * Administrators can also open a discount from a due row, which replaces the dues and redraws the
 * list.
 */
#include "secteurs/ecole/choix_frais_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/montants.h"
#include "core/taches.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/theme.h"

namespace choixFraisDialog {
namespace {
// Marks a settled fee: struck through and in the discreet role. The row itself stays clickable,
// and activer() explains why it cannot be paid.
void barrer(QLabel* l) {
  QFont f = l->font();
  f.setStrikeOut(true);
  l->setFont(f);
  l->setProperty("role", "discret");
}
}  // namespace
}  // namespace choixFraisDialog

ChoixFraisDialog::ChoixFraisDialog(fraisEleve::Choix donnees, Row apprenant, bool admin, Remise remise,
                                   QWidget* parent)
    : QDialog(parent),
      _donnees(std::move(donnees)),
      _apprenant(std::move(apprenant)),
      _admin(admin),
      _remise(std::move(remise)),
      _tout(_donnees.dus.isEmpty()) {
  setObjectName(QStringLiteral("choixFrais"));
  setWindowTitle(QStringLiteral("Choisissez le libellé de Frais"));
  setModal(true);
  // Sized from the parent's window: 1000 by 800 gives 960 by 560. The width does not go below 420.
  if (parent) resize(std::max(parent->window()->width() - 40, 420), int(parent->window()->height() * 0.7));
  auto* l = disposition::colonne(this, {16, 14, 16, 14});
  l->addWidget(libelle::enveloppe(QStringLiteral("Choisissez le libellé de Frais"), this, "titre"));
  _sousTitre = libelle::enveloppe(QString(), this, "discret");
  _sousTitre->setObjectName(QStringLiteral("sousTitreChoix"));
  l->addWidget(_sousTitre);
  _bascule = new QPushButton(this);
  _bascule->setObjectName(QStringLiteral("basculerFrais"));
  _bascule->setProperty("role", "lien");
  connect(_bascule, &QPushButton::clicked, this, &ChoixFraisDialog::basculer);
  l->addWidget(_bascule, 0, Qt::AlignLeft);
  _liste = new QListWidget(this);
  _liste->setObjectName(QStringLiteral("listeFrais"));
  _liste->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click and a keyboard activation both lead to activer(), which works from the row number
  // alone.
  connect(_liste, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { activer(_liste->row(i)); });
  connect(_liste, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { activer(_liste->row(i)); });
  l->addWidget(_liste, 1);
  clavier::premierFocus(this, _liste);
  construire();
}

void ChoixFraisDialog::basculer() {
  _tout = !_tout;
  construire();
}

// Rebuilds the list from scratch. In the full view, row 0 is the general school fee and row k is
// catalogue entry k - 1; in the dues view, row k is entry k of _donnees.dus. A row added or moved
// here needs the same change in activer().
void ChoixFraisDialog::construire() {
  _liste->clear();
  _sousTitre->setText(_tout ? QStringLiteral("Tous les frais de l'établissement")
                            : QStringLiteral("Frais dus pour ") + _donnees.annee);
  _bascule->setText(_tout ? QStringLiteral("⏷  Afficher uniquement les frais dus")
                          : QStringLiteral("☰  Afficher tous les frais"));
  const auto ajouter = [this](QWidget* w) {
    auto* item = new QListWidgetItem(_liste);
    // A list item does not take its height from the widget placed on it, so the hint is copied,
    // with 8 pixels added as spacing.
    item->setSizeHint(w->sizeHint() + QSize(0, 8));
    _liste->setItemWidget(item, w);
  };
  if (_tout) {
    auto* w = new QWidget;
    auto* l = disposition::ligne(w, {10, 6, 10, 6});
    l->addWidget(libelle::enveloppe(QStringLiteral("Frais Scolaire : ") +
                                        _apprenant.value(QStringLiteral("tot_frais")).toString() +
                                        _donnees.deviseFirme,
                                    w),
                 1);
    ajouter(w);
    for (const Row& f : _donnees.catalogue) {
      const QString code = f.value(QStringLiteral("code")).toString();
      QString devise = f.value(QStringLiteral("devise")).toString();
      // A fee without a currency counts in the firm's, and payments are looked up in that same
      // currency.
      if (devise.isEmpty()) devise = _donnees.deviseFirme;
      const double du = fraisEleve::nombre(f.value(QStringLiteral("montant")));
      // Settled means a positive amount fully covered by payments: 50 due with 50 paid is settled,
      // with 20 paid it is not. A fee of 0 has no fixed amount to cover, and FRSC is excluded, so
      // neither is struck out. activer() repeats this test and must stay in agreement with it.
      const bool solde = code != QLatin1String("FRSC") && montants::centimes(du) > 0 &&
                         montants::centimes(du - fraisEleve::payeEn(_donnees.payesDevise, code, devise)) <= 0;
      auto* e = new QWidget;
      auto* l = disposition::ligne(e, {10, 6, 10, 6});
      auto* titre = libelle::enveloppe(fraisEleve::libelleChoix(f, _donnees.deviseFirme), e);
      if (solde) choixFraisDialog::barrer(titre);
      l->addWidget(titre, 1);
      if (solde) l->addWidget(libelle::enveloppe(QStringLiteral("✔"), e, "succes"));
      ajouter(e);
    }
    return;
  }
  for (int i = 0; i < _donnees.dus.size(); ++i) {
    const fraisEleve::LigneDue d =
        fraisEleve::ligneDue(_donnees.dus.at(i), _donnees.payesDevise, _donnees.deviseFirme);
    auto* e = new QWidget;
    auto* l = disposition::ligne(e, {10, 6, 10, 6});
    auto* col = new QVBoxLayout;
    auto* titre = libelle::enveloppe(d.code + QStringLiteral(" - ") + d.nom, e);
    police::gras(titre);
    if (d.solde) choixFraisDialog::barrer(titre);
    col->addWidget(titre);
    if (!d.remise.isEmpty()) {
      auto* r = libelle::enveloppe(d.detailRemise(), e, "accent");
      r->setObjectName(QStringLiteral("remiseLigne"));
      col->addWidget(r);
    }
    // The colour follows what remains, in centimes: above zero it is shown as an error, otherwise
    // as a success.
    col->addWidget(
        libelle::enveloppe(d.detailMontants(), e, montants::centimes(d.reste) > 0 ? "erreur" : "succes"));
    l->addLayout(col, 1);
    if (_admin) {
      auto* cadeau =
          bouton::outil(d.remise.isEmpty() ? QStringLiteral("🎁") : QStringLiteral("🎁✓"),
                        QStringLiteral("Bourse / réduction"), e, QStringLiteral("remise_") + d.code,
                        d.remise.isEmpty() ? "icone" : "icone-accent");
      connect(cadeau, &QToolButton::clicked, this,
              [this, i] { lancerTache(ouvrirRemise(i), QStringLiteral("Bourse / réduction")); });
      l->addWidget(cadeau);
    }
    if (d.solde) l->addWidget(libelle::enveloppe(QStringLiteral("✔"), e, "succes"));
    ajouter(e);
  }
}

void ChoixFraisDialog::activer(int rang) {
  // QListWidget::row() gives -1 for an item that is not in the list.
  if (rang < 0) return;
  if (_tout) {
    if (rang == 0) {
      // The general school fee carries no amounts: both optional values stay empty.
      _choisi = Choisi{QStringLiteral("FRSC"), QStringLiteral("Frais Scolaire"), _donnees.deviseFirme,
                       std::nullopt, std::nullopt};
      accept();
      return;
    }
    if (rang - 1 >= _donnees.catalogue.size()) return;
    const Row& f = _donnees.catalogue.at(rang - 1);
    const QString code = f.value(QStringLiteral("code")).toString();
    const QString nom = f.value(QStringLiteral("nom")).toString();
    QString devise = f.value(QStringLiteral("devise")).toString();
    if (devise.isEmpty()) devise = _donnees.deviseFirme;
    const double du = fraisEleve::nombre(f.value(QStringLiteral("montant")));
    // The dialog stays open after the message so that another fee can be chosen.
    if (code != QLatin1String("FRSC") && montants::centimes(du) > 0 &&
        montants::centimes(du - fraisEleve::payeEn(_donnees.payesDevise, code, devise)) <= 0) {
      BarreMessage::montrer(this, QStringLiteral("« ") + nom +
                                      QStringLiteral(" » est déjà soldé. Aucun paiement à effectuer."));
      return;
    }
    const bool frsc = code == QLatin1String("FRSC");
    // The two optional values are the full amount and what is left of it: 50 with 20 already paid
    // gives 50 and 30. A fee of 0 gives 0 and no remainder, and FRSC gives neither.
    _choisi = Choisi{code, nom, devise, frsc ? std::nullopt : std::optional<double>(du),
                     frsc || montants::centimes(du) <= 0
                         ? std::nullopt
                         : std::optional<double>(montants::arrondi(
                               du - fraisEleve::payeEn(_donnees.payesDevise, code, devise)))};
    accept();
    return;
  }
  if (rang >= _donnees.dus.size()) return;
  // Computed from the same data as the drawn row, so the decision matches what the user sees.
  const fraisEleve::LigneDue d =
      fraisEleve::ligneDue(_donnees.dus.at(rang), _donnees.payesDevise, _donnees.deviseFirme);
  if (d.solde) {
    BarreMessage::montrer(this, QStringLiteral("« ") + d.nom + QStringLiteral(" » est déjà soldé (reste ") +
                                    montants::formatMontant(d.reste, d.devise) +
                                    QStringLiteral("). Aucun paiement à effectuer."));
    return;
  }
  // For a due, both values are the remainder.
  _choisi = Choisi{d.code, d.nom, d.devise, d.reste, d.reste};
  accept();
}

QCoro::Task<> ChoixFraisDialog::ouvrirRemise(int rang) {
  // Without a discount callback, or with a row outside the dues, nothing happens.
  if (!_remise || rang < 0 || rang >= _donnees.dus.size()) co_return;
  QPointer<ChoixFraisDialog> self(this);
  const std::optional<Rows> bareme = co_await _remise(_donnees.dus.at(rang), _donnees.dus);
  // No returned scale means no change, and the list is left as it was.
  if (!self || !bareme) co_return;
  // The whole scale as saved, not filtered again.
  _donnees.dus = *bareme;
  // Amounts, discount lines and gift icons are all worked out again from the new dues.
  construire();
}
