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
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/banque_coop/operation_form_sheet.h"
#include "secteurs/banque_coop/operations_coopec.h"
#include "ui/barre_titre.h"
#include "ui/clavier.h"

DetailCoopecScreen::DetailCoopecScreen(Row membre, QWidget* parent)
    : QWidget(parent), _membre(std::move(membre)) {
  setObjectName(QStringLiteral("DetailCoopecScreen"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  racine->addWidget(
      barreTitre(this, QStringLiteral("Détails de ") + _membre.value(QStringLiteral("nom")).toString()));
  _pile = new QStackedWidget(this);
  auto* vide = new QLabel(QStringLiteral("Aucun compte d'épargne trouvé"), _pile);
  vide->setObjectName(QStringLiteral("aucunCompte"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  auto* defile = new QScrollArea(_pile);
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  auto* contenu = new QWidget(defile);
  _cartes = new QVBoxLayout(contenu);
  _cartes->setContentsMargins(16, 16, 16, 80);
  _cartes->setSpacing(12);
  _cartes->addStretch(1);
  defile->setWidget(contenu);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);

  auto* ajouter = new QPushButton(QStringLiteral("+"), this);
  ajouter->setObjectName(QStringLiteral("ajouterOperation"));
  ajouter->setToolTip(QStringLiteral("Nouvelle opération"));
  ajouter->setProperty("role", "primaire");
  ajouter->setProperty("forme", "rond");
  ajouter->setFixedSize(56, 56);
  connect(ajouter, &QPushButton::clicked, this, &DetailCoopecScreen::ouvrirFormulaireOperation);
  // Floats over the list's bottom right corner.
  auto* pied = new QHBoxLayout;
  pied->setContentsMargins(0, 0, 20, 20);
  pied->addStretch(1);
  pied->addWidget(ajouter);
  racine->addLayout(pied);
  clavier::retour(this);
  clavier::premierFocus(this, ajouter);

  _idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  lancerTache(chargerComptes(), QStringLiteral("comptes membre coopec"));
}

QCoro::Task<> DetailCoopecScreen::chargerComptes() {
  const quint64 generation = ++_generation;
  QPointer<DetailCoopecScreen> self(this);
  const QString tmp = _membre.value(QStringLiteral("tmp")).toString();
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self || generation != _generation) co_return;
    const Rows comptes = operationsCoopec::comptesMembre(*db, _idm, tmp);
    QHash<QString, double> totaux;
    for (const Row& c : comptes) {
      const QString devise = c.value(QStringLiteral("devise")).toString();
      totaux.insert(devise, operationsCoopec::totalDepots(*db, tmp, devise));
    }
    _comptes = comptes;
    _depotsParDevise = totaux;
    redessiner();
  } catch (const std::exception& e) {
    qInfo().noquote() << texteErreur(e);
  }
}

void DetailCoopecScreen::redessiner() {
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    delete item->widget();
    delete item;
  }
  int i = 0;
  for (const Row& c : _comptes) {
    auto* carte = new QFrame(_cartes->parentWidget());
    carte->setObjectName(QStringLiteral("compte_%1").arg(i));
    carte->setProperty("role", "carte");
    auto* l = new QVBoxLayout(carte);
    l->setContentsMargins(16, 12, 16, 12);
    const QString devise = c.value(QStringLiteral("devise")).toString();
    const auto ligne = [carte, l](const QString& texte, const QString& nom, bool gras = false) {
      auto* lab = new QLabel(texte, carte);
      lab->setTextFormat(Qt::PlainText);
      lab->setObjectName(nom);
      if (gras) lab->setStyleSheet(QStringLiteral("font-weight: bold;"));
      l->addWidget(lab);
    };
    ligne(QStringLiteral("Compte: ") + c.value(QStringLiteral("compta")).toString(), QStringLiteral("compta"),
          true);
    ligne(QStringLiteral("Devise: ") + devise, QStringLiteral("devise"));
    ligne(QStringLiteral("Dépôts: ") + operationsCoopec::texteTotal(_depotsParDevise.value(devise, 0.0)),
          QStringLiteral("depots"));
    _cartes->insertWidget(i++, carte);
  }
  _pile->setCurrentIndex(_comptes.isEmpty() ? 0 : 1);
}

void DetailCoopecScreen::ouvrirFormulaireOperation() {
  QPointer<DetailCoopecScreen> self(this);
  auto* f = new OperationFormSheet(
      _membre, _comptes,
      [self] {
        if (self) lancerTache(self->chargerComptes(), QStringLiteral("comptes membre coopec"));
      },
      this);
  f->open();
}
