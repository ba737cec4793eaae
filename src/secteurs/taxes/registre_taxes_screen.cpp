#include "secteurs/taxes/registre_taxes_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton_ajouter.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace {
const QString kContexteRT = QStringLiteral("Registre taxes");
constexpr int kParTrancheRT = 60;  // cards drawn at a time: a large register stays quick to show
}  // namespace

RegistreTaxesScreen::RegistreTaxesScreen(VueRegistreTaxes vue, QWidget* parent)
    : QWidget(parent), _vue(std::move(vue)), _ctx(ContexteTaxes::lire()) {
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, _vue.titre, &droite, QSize(35, 35)));
  if (_ctx.admin()) {
    auto* menu = new QToolButton(this);
    menu->setObjectName(QStringLiteral("menuRegistre"));
    menu->setText(QStringLiteral("⋮"));
    menu->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(menu);
    m->addAction(QStringLiteral("Ajouter"), this, [this] { ouvrirFormulaire(); });
    m->addAction(QStringLiteral("Importer"), this, [this] { lancerTache(importer(), kContexteRT); });
    m->addAction(QStringLiteral("Exporter"), this, [this] { lancerTache(exporter(), kContexteRT); });
    menu->setMenu(m);
    droite->addWidget(menu);
  }

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {12, 12, 12, 12});
  _recherche = saisie::champ(corps, QStringLiteral("recherche"), _vue.indication);
  _recherche->setClearButtonEnabled(true);
  connect(_recherche, &QLineEdit::textChanged, this, [this] {
    _affichees = taxesDonnees::filtrer(*_vue.registre, _toutes, _recherche->text());
    dessiner();
  });
  col->addWidget(_recherche);

  _pile = new QStackedWidget(corps);
  auto* attente = new QWidget(_pile);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* defile = defilement::zone(_pile, QStringLiteral("liste"));
  auto* porteur = surface::fond(defile, "transparent");
  _cartes = disposition::colonne(porteur, {0, 8, 0, 80}, 8);
  _cartes->addStretch();
  defile->setWidget(porteur);
  _pile->addWidget(defile);
  QScrollBar* barre = defile->verticalScrollBar();
  connect(barre, &QScrollBar::valueChanged, this, [this, barre](int v) {
    if (v >= barre->maximum() - 200 && _dessinees < _affichees.size()) ajouterCartes();
  });
  _vide = new QLabel(_vue.vide, _pile);
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setProperty("role", "discret");
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  // The layer covers the search and the list, not the title bar's menu nor the add button.
  _voile = creerVoileOccupe(corps);
  _voile->setObjectName(QStringLiteral("voileTaxes"));
  // The ring and its words on one card.
  if (auto* seul = _voile->findChild<Anneau*>()) seul->hide();
  auto* carte = carte::cadre(_voile);
  auto* dansCarte = disposition::colonne(carte, {28, 20, 28, 20});
  dansCarte->addWidget(new Anneau(36, carte), 0, Qt::AlignHCenter);
  dansCarte->addWidget(new QLabel(QStringLiteral("Veuillez patienter..."), carte), 0, Qt::AlignHCenter);
  static_cast<QVBoxLayout*>(_voile->layout())->addWidget(carte, 0, Qt::AlignCenter);

  if (_ctx.admin()) {
    _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter"));
    connect(_ajouter, &QPushButton::clicked, this, [this] { ouvrirFormulaire(); });
  }
  // After construction: the cards are drawn by the register's own overrides.
  QTimer::singleShot(0, this, [this] { lancerTache(charger(), kContexteRT); });
}

void RegistreTaxesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (_voile->parentWidget()) _voile->setGeometry(_voile->parentWidget()->rect());
  if (_ajouter) {
    _ajouter->adjustSize();
    _ajouter->move(width() - _ajouter->width() - 20, height() - _ajouter->height() - 20);
    _ajouter->raise();
  }
}

QCoro::Task<> RegistreTaxesScreen::charger() {
  if (_ctx.idm.isEmpty()) co_return;  // the indicator stays, as nothing can be read
  QPointer<RegistreTaxesScreen> self(this);
  const int demande = ++_generation;
  _pile->setCurrentIndex(0);
  try {
    Rows lignes = co_await taxesDonnees::charger(*_vue.registre, _ctx);
    if (!self || demande != _generation) co_return;
    _toutes = std::move(lignes);
    _affichees = _toutes;
  } catch (const std::exception& e) {
    if (!self || demande != _generation) co_return;
    Avis::erreur(_vue.prefixeChargement + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  dessiner();
}

void RegistreTaxesScreen::dessiner() {
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    delete item->widget();
    delete item;
  }
  _dessinees = 0;
  ajouterCartes();
  _pile->setCurrentIndex(_affichees.isEmpty() ? 2 : 1);
}

// The next cards of the shown list; more come as the list is scrolled near its end.
void RegistreTaxesScreen::ajouterCartes() {
  const int fin = std::min<int>(_affichees.size(), _dessinees + kParTrancheRT);
  for (int i = _dessinees; i < fin; ++i) {
    const Row& l = _affichees.at(i);
    const QString iu = l.value(QStringLiteral("iu")).toString();
    auto* carte = carte::cadre(nullptr, QStringLiteral("carte"));
    auto* ligne = new QHBoxLayout(carte);
    if (QWidget* b = badge(l)) ligne->addWidget(b);
    auto* textes = new QVBoxLayout;
    auto* titre = new QLabel(titreCarte(l), carte);
    titre->setStyleSheet(QStringLiteral("font-weight: 600;"));
    textes->addWidget(titre);
    for (const QString& d : detailsCarte(l)) {
      auto* petit = new QLabel(d, carte);
      petit->setProperty("role", "petit");
      textes->addWidget(petit);
    }
    ligne->addLayout(textes, 1);
    if (_ctx.admin()) {
      auto* modifier = new QToolButton(carte);
      modifier->setObjectName(QStringLiteral("modifier"));
      modifier->setText(QStringLiteral("✎"));
      connect(modifier, &QToolButton::clicked, this, [this, l] { ouvrirFormulaire(l); });
      auto* suppr = new QToolButton(carte);
      suppr->setObjectName(QStringLiteral("supprimer"));
      suppr->setText(QStringLiteral("🗑"));
      suppr->setStyleSheet(QStringLiteral("color: #d32f2f;"));
      connect(suppr, &QToolButton::clicked, this, [this, iu] { lancerTache(supprimer(iu), kContexteRT); });
      ligne->addWidget(modifier);
      ligne->addWidget(suppr);
    }
    _cartes->insertWidget(i, carte);
  }
  _dessinees = fin;
}

void RegistreTaxesScreen::setOccupe(bool oui) {
  _occupe = oui;
  _voile->setGeometry(_voile->parentWidget()->rect());
  _voile->setVisible(oui);
  if (oui) _voile->raise();
  if (_ajouter) _ajouter->raise();
}

void RegistreTaxesScreen::ouvrirFormulaire(const std::optional<Row>& ligne) {
  if (!_ctx.admin()) return;
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("formulaireTaxes"), &corps);
  remplirFormulaire(corps, f, ligne);
  feuillesClients::montrer(f, this);
}

QCoro::Task<> RegistreTaxesScreen::sauver(QPointer<QDialog> feuille, std::optional<QString> iu) {
  if (_occupe) co_return;
  const QString refus = verifier(!iu);
  if (!refus.isEmpty()) {
    Avis::erreur(refus, Avis::kDureeCourteMs, window());
    co_return;
  }
  QPointer<RegistreTaxesScreen> self(this);
  setOccupe(true);
  try {
    const bool fait = co_await enregistrer(iu);
    if (!self) co_return;
    if (fait) {
      if (feuille) feuille->close();
      co_await charger();
      if (!self) co_return;
      Avis::succes(enregistre(!iu), Avis::kDureeCourteMs, window());
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setOccupe(false);
}

QCoro::Task<> RegistreTaxesScreen::supprimer(QString iu) {
  QPointer<RegistreTaxesScreen> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("dialogueSupprimer"), QStringLiteral("Supprimer"), _vue.questionSuppression,
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  if (!oui || !self) co_return;
  try {
    co_await taxesDonnees::supprimer(*_vue.registre, _ctx, iu);
    if (!self) co_return;
    co_await charger();
    if (self) Avis::succes(_vue.supprime, Avis::kDureeCourteMs, window());
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
}

QCoro::Task<> RegistreTaxesScreen::exporter() {
  if (_ctx.enLigne) {
    Avis::succes(QString::fromUtf8(_vue.registre->dejaEnLigne), Avis::kDureeCourteMs, window());
    co_return;
  }
  QPointer<RegistreTaxesScreen> self(this);
  setOccupe(true);
  try {
    const int n = co_await taxesDonnees::exporter(*_vue.registre, _ctx);
    if (self)
      Avis::succes(QString::number(n) + QString::fromUtf8(_vue.registre->motsExport), Avis::kDureeCourteMs,
                   window());
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur export: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  if (self) setOccupe(false);
}

QCoro::Task<> RegistreTaxesScreen::importer() {
  if (_ctx.enLigne) {
    Avis::succes(QString::fromUtf8(_vue.registre->dejaEnLigne), Avis::kDureeCourteMs, window());
    co_return;
  }
  QPointer<RegistreTaxesScreen> self(this);
  setOccupe(true);
  try {
    const int n = co_await taxesDonnees::importer(*_vue.registre, _ctx);
    if (!self) co_return;
    co_await charger();
    if (self)
      Avis::succes(QString::number(n) + QString::fromUtf8(_vue.registre->motsImport), Avis::kDureeCourteMs,
                   window());
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur import: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  if (self) setOccupe(false);
}
