/*
 * Shows a member's savings accounts as cards and keeps them current. Each load asks the database
 * for the accounts and for the deposit total of their currencies, stores both in the screen and
 * rebuilds the cards from that state. Loads start when the screen is built, through the reception
 * follower and when the deposit form calls back, so several may overlap; a generation counter lets
 * only the newest one write. The drawing step reads nothing but the stored rows and totals.
 */
#include "secteurs/banque_coop/detail_coopec_screen.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/banque_coop/operation_form_sheet.h"
#include "secteurs/banque_coop/operations_coopec.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/suivi_reception.h"

DetailCoopecScreen::DetailCoopecScreen(Row membre, QWidget* parent)
    : QWidget(parent), _membre(std::move(membre)) {
  setObjectName(QStringLiteral("DetailCoopecScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  // Reads the field and not the parameter, whose content was moved away in the initialiser list.
  racine->addWidget(
      barreTitre(this, QStringLiteral("Détails de ") + _membre.value(QStringLiteral("nom")).toString()));
  _pile = new QStackedWidget(this);
  auto* vide = libelle::simple(QStringLiteral("Aucun compte d'épargne trouvé"), _pile, {},
                               QStringLiteral("aucunCompte"));
  vide->setAlignment(Qt::AlignCenter);
  // The order of insertion matters: this empty page is index 0 and the scrolling list index 1, as
  // redessiner expects. Being first, it is also the page shown until a load completes.
  _pile->addWidget(vide);
  auto* defile = defilement::zone(_pile);
  auto* contenu = new QWidget(defile);
  _cartes = disposition::colonne(contenu, {16, 16, 16, 80}, 12);
  // This stretch stays the last item for the screen's whole life and pushes the cards to the top.
  _cartes->addStretch(1);
  defile->setWidget(contenu);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);

  auto* ajouter = bouton::simple(QStringLiteral("+"), this, "primaire", QStringLiteral("ajouterOperation"));
  ajouter->setToolTip(QStringLiteral("Nouvelle opération"));
  ajouter->setProperty("forme", "rond");
  ajouter->setFixedSize(56, 56);
  connect(ajouter, &QPushButton::clicked, this, &DetailCoopecScreen::ouvrirFormulaireOperation);
  // Floats over the list's bottom right corner.
  auto* pied = disposition::ligne(nullptr, {0, 0, 20, 20});
  pied->addStretch(1);
  pied->addWidget(ajouter);
  racine->addLayout(pied);
  clavier::retour(this);
  clavier::premierFocus(this, ajouter);

  // Must be set before the first load is launched, since the account query uses it.
  _idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  lancerTache(chargerComptes(), QStringLiteral("comptes membre coopec"));
  suiviReception::suivre(this, {QStringLiteral("solde_epargne"), QStringLiteral("operationsCoopec")},
                         [this]() -> QCoro::Task<> { return chargerComptes(); });
}

QCoro::Task<> DetailCoopecScreen::chargerComptes() {
  // Numbered before the wait: if load 3 is still waiting when load 4 starts, load 3 wakes to find
  // the counter at 4 and stops.
  const quint64 generation = ++_generation;
  QPointer<DetailCoopecScreen> self(this);
  const QString tmp = _membre.value(QStringLiteral("tmp")).toString();
  try {
    Executor* db = co_await DatabaseService::instance().database();
    // The pointer is tested first because reading _generation needs a living screen. There is no
    // further suspension after this point, so one check is enough.
    if (!self || generation != _generation) co_return;
    const Rows comptes = operationsCoopec::comptesMembre(*db, _idm, tmp);
    QHash<QString, double> totaux;
    for (const Row& c : comptes) {
      const QString devise = c.value(QStringLiteral("devise")).toString();
      // The total belongs to the member and the currency, not to the account: two accounts in the
      // same currency share one entry, and both cards show the same figure.
      totaux.insert(devise, operationsCoopec::totalDepots(*db, tmp, devise));
    }
    // Assigned only once every query has succeeded; a failure midway leaves the former rows,
    // totals and cards in place.
    _comptes = comptes;
    _depotsParDevise = totaux;
    redessiner();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Comptes du membre non rechargés : ") + texteErreur(e);
  }
}

void DetailCoopecScreen::redessiner() {
  // Stops at one item to spare the trailing stretch. takeAt hands over ownership, so the widget
  // and its layout item are both deleted here; the labels go with their card, which is their
  // parent.
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    delete item->widget();
    delete item;
  }
  int i = 0;
  for (const Row& c : _comptes) {
    auto* carte = carte::cadre(_cartes->parentWidget(), QStringLiteral("compte_%1").arg(i));
    auto* l = disposition::colonne(carte, {16, 12, 16, 12});
    const QString devise = c.value(QStringLiteral("devise")).toString();
    const auto ligne = [carte, l](const QString& texte, const QString& nom, bool gras = false) {
      auto* lab = libelle::simple(texte, carte, {}, nom);
      if (gras) lab->setStyleSheet(QStringLiteral("font-weight: bold;"));
      l->addWidget(lab);
    };
    ligne(QStringLiteral("Compte: ") + c.value(QStringLiteral("compta")).toString(), QStringLiteral("compta"),
          true);
    ligne(QStringLiteral("Devise: ") + devise, QStringLiteral("devise"));
    ligne(QStringLiteral("Dépôts: ") +
              montants::formatSimple(montants::arrondi(_depotsParDevise.value(devise, 0.0))),
          QStringLiteral("depots"));
    // Inserting at the running index keeps the query's order and places each card ahead of the
    // stretch.
    _cartes->insertWidget(i++, carte);
  }
  _pile->setCurrentIndex(_comptes.isEmpty() ? 0 : 1);
}

void DetailCoopecScreen::ouvrirFormulaireOperation() {
  QPointer<DetailCoopecScreen> self(this);
  auto* f = new OperationFormSheet(
      _membre, _comptes,
      [self] {
        // The guard covers a callback that arrives after the screen is gone. The form works on the
        // accounts as they were when it opened, while this reload refreshes the screen's own.
        if (self) lancerTache(self->chargerComptes(), QStringLiteral("comptes membre coopec"));
      },
      this);
  f->open();
}
