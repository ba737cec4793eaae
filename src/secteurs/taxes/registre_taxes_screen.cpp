/*
 * Runs the list screen of a tax register: it loads the rows, filters them as the user types, draws
 * them as cards and starts the add, edit, delete, import and export actions. VueRegistreTaxes
 * brings the register and its wording, while a subclass supplies the card texts, the form and the
 * save. charger fills _toutes and _affichees, then dessiner clears the cards and ajouterCartes
 * draws them slice by slice, with _dessinees as the position reached. The coroutines here hold a
 * QPointer to the screen and test it after waiting, since the screen may be destroyed meanwhile.
 */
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
#include "secteurs/taxes/ecran_taxes.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton_ajouter.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace registreTaxesScreen {
namespace {
const QString kContexte = QStringLiteral("Registre taxes");
constexpr int kParTranche = 60;  // cards drawn at a time: a large register stays quick to show
}  // namespace
}  // namespace registreTaxesScreen

// The context is read once, here, so the rights and the firm stay the same for the life of the
// screen.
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
    m->addAction(QStringLiteral("Importer"), this,
                 [this] { lancerTache(importer(), registreTaxesScreen::kContexte); });
    m->addAction(QStringLiteral("Exporter"), this,
                 [this] { lancerTache(exporter(), registreTaxesScreen::kContexte); });
    menu->setMenu(m);
    droite->addWidget(menu);
  }

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {12, 12, 12, 12});
  _recherche = ecranTaxes::recherche(corps, _vue.indication);
  // Filtering starts from _toutes each time, not from the rows shown, so that erasing a letter
  // brings rows back.
  connect(_recherche, &QLineEdit::textChanged, this, [this] {
    _affichees = taxesDonnees::filtrer(*_vue.registre, _toutes, _recherche->text());
    dessiner();
  });
  col->addWidget(_recherche);

  _pile = ecranTaxes::pile(corps);
  auto* defile = defilement::zone(_pile, QStringLiteral("liste"));
  auto* porteur = surface::fond(defile, "transparent");
  _cartes = disposition::colonne(porteur, {0, 8, 0, 80}, 8);
  // The stretch keeps the cards at the top and must stay the last item: dessiner and ajouterCartes
  // both count on it.
  _cartes->addStretch();
  defile->setWidget(porteur);
  // The order of the pages matters, as they are chosen by number: 0 the indicator, 1 this list, 2
  // the empty label added below.
  _pile->addWidget(defile);
  QScrollBar* barre = defile->verticalScrollBar();
  // Draws the next slice within 200 pixels of the end: with a maximum of 3000, from 2800 on. The
  // new cards raise the maximum, and the test on _dessinees stops this once the whole list is
  // drawn.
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
  _voile = ecranTaxes::voile(corps, QStringLiteral("voileTaxes"));

  if (_ctx.admin()) {
    _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter"));
    connect(_ajouter, &QPushButton::clicked, this, [this] { ouvrirFormulaire(); });
  }
  // After construction: the cards are drawn by the register's own overrides.
  QTimer::singleShot(0, this, [this] { lancerTache(charger(), registreTaxesScreen::kContexte); });
  suiviReception::suivre(this, {QString::fromLatin1(_vue.registre->table)}, [this] { return charger(); });
}

// The layer and the add button are put in no layout here, so they are placed by hand at each
// resize. _ajouter is null for a user who is not an administrator.
void RegistreTaxesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (_voile->parentWidget()) _voile->setGeometry(_voile->parentWidget()->rect());
  if (_ajouter) ecranTaxes::placerAjouter(_ajouter, this);
}

// Loads can overlap, for a save, an import or the callback given to suivre may start one while
// another waits. Each takes a number from _generation and only the newest may touch the screen: if
// load 1 answers after load 2 has begun, 1 differs from 2 and its rows are dropped.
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
    // An outdated failure stays silent too, and leaves the page to the newer load.
    if (!self || demande != _generation) co_return;
    Avis::erreur(_vue.prefixeChargement + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  // Also reached after a failure: the indicator gives way to the rows of the last good load, or to
  // the empty label when there are none.
  dessiner();
}

void RegistreTaxesScreen::dessiner() {
  // Stops at one item, the stretch. takeAt only detaches an item from the layout, so the card and
  // its item are both deleted here.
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
  // With 130 rows, successive calls stop at 60, 120 and 130.
  const int fin = std::min<int>(_affichees.size(), _dessinees + registreTaxesScreen::kParTranche);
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
      // The row is captured by value, because _affichees may be replaced before the click.
      connect(modifier, &QToolButton::clicked, this, [this, l] { ouvrirFormulaire(l); });
      auto* suppr = new QToolButton(carte);
      suppr->setObjectName(QStringLiteral("supprimer"));
      suppr->setText(QStringLiteral("🗑"));
      suppr->setStyleSheet(QStringLiteral("color: #d32f2f;"));
      connect(suppr, &QToolButton::clicked, this,
              [this, iu] { lancerTache(supprimer(iu), registreTaxesScreen::kContexte); });
      ligne->addWidget(modifier);
      ligne->addWidget(suppr);
    }
    // Index i is the place just before the stretch, since the layout already holds i cards; the
    // layout also gives the card its parent.
    _cartes->insertWidget(i, carte);
  }
  _dessinees = fin;
}

void RegistreTaxesScreen::setOccupe(bool oui) {
  _occupe = oui;
  ecranTaxes::occuper(_voile, _ajouter, oui);
}

void RegistreTaxesScreen::ouvrirFormulaire(const std::optional<Row>& ligne) {
  if (!_ctx.admin()) return;
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("formulaireTaxes"), &corps);
  remplirFormulaire(corps, f, ligne);
  feuillesClients::montrer(f, this);
}

// No iu means an addition, hence !iu for verifier and enregistre. The form is checked before the
// screen turns busy, and a second call during a save returns at once.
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
      // The sheet may have been closed and destroyed during the save, hence its own QPointer.
      if (feuille) feuille->close();
      // charger reports its own failure, so a reload that fails is not announced as a failed save.
      co_await charger();
      if (!self) co_return;
      Avis::succes(enregistre(!iu), Avis::kDureeCourteMs, window());
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  // Reached after a success, a refusal or a failure alike; the early returns above skip it only
  // when the screen is gone.
  setOccupe(false);
}

// iu is taken by value, as the card whose button started this may be deleted while the question is
// open.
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

// Not a coroutine itself: it hands transferer's task on. The last entry is empty because an export
// changes no row shown, where importer passes charger to reload the list.
QCoro::Task<> RegistreTaxesScreen::exporter() {
  return ecranTaxes::transferer(this, _ctx.enLigne,
                                {QString::fromUtf8(_vue.registre->dejaEnLigne),
                                 QString::fromUtf8(_vue.registre->motsExport),
                                 QStringLiteral("Erreur export: "),
                                 [this](bool oui) { setOccupe(oui); },
                                 [this] { return taxesDonnees::exporter(*_vue.registre, _ctx); },
                                 {}});
}

QCoro::Task<> RegistreTaxesScreen::importer() {
  return ecranTaxes::transferer(
      this, _ctx.enLigne,
      {QString::fromUtf8(_vue.registre->dejaEnLigne), QString::fromUtf8(_vue.registre->motsImport),
       QStringLiteral("Erreur import: "), [this](bool oui) { setOccupe(oui); },
       [this] { return taxesDonnees::importer(*_vue.registre, _ctx); }, [this] { return charger(); }});
}
