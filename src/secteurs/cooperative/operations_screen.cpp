/*
 * Shows one member's savings and loan totals per currency, and drives the bottom sheet where a new
 * operation is entered. The data lives in an OperationsScreenState: widgets write choices into it,
 * and its change signal rebuilds the cards and, if open, the entry form from scratch. Nothing on
 * the form is therefore kept in the widgets themselves. Pickers and sheets open without blocking
 * and hand their result to a callback. Work that waits is a coroutine, which checks through a
 * QPointer that the screen still exists before going on.
 */
#include "secteurs/cooperative/operations_screen.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/cooperative/feuilles_operations.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace operationsScreen {
namespace {
// A sheet anchored to the bottom of the window, `part` of its height.
QDialog* feuille(QWidget* ecran, const QString& nom, double part) {
  // The parent is the top-level window and not the screen widget, so the sheet is not touched when
  // the screen's content is rebuilt.
  auto* d = new QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(nom);
  // Closing destroys the sheet, so a pointer kept beyond that has to be a QPointer. Hiding it does
  // not count as closing, which ouvrirRecu relies on.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  d->setModal(true);
  // The selector names this one dialog by its object name, so the rounded corners are not
  // inherited by pickers or child widgets.
  d->setStyleSheet(QStringLiteral("QDialog#%1 { border-top-left-radius: 16px; border-top-right-radius: 16px; "
                                  "background: palette(window); }")
                       .arg(nom));
  const QRect f = ecran->window()->geometry();
  const int h = int(f.height() * part);
  // The sheet is pushed down by whatever height it does not use. With a window 800 high and a part
  // of 0.9, h is 720 and the top edge sits 80 below the window's top.
  d->setGeometry(f.x(), f.y() + f.height() - h, f.width(), h);
  return d;
}

// A read-only field with its arrow: a click opens its picker.
void majChamp(QPushButton* b, const QString& texte, const QString& indice) {
  // The arrow goes with a value, while an empty text shows the hint alone in a dimmer colour. The
  // arrow is part of the button's text, so the value must be read from the state and not back from
  // the button.
  b->setText(texte.isEmpty() ? indice : texte + QStringLiteral("  ▾"));
  b->setStyleSheet(texte.isEmpty() ? QStringLiteral("text-align: left; padding: 8px; color: palette(mid);")
                                   : QStringLiteral("text-align: left; padding: 8px;"));
}
QPushButton* champ(QWidget* parent, const QString& nom, const QString& texte, const QString& indice) {
  auto* b = new QPushButton(parent);
  b->setObjectName(nom);
  majChamp(b, texte, indice);
  b->setMinimumHeight(38);
  return b;
}
// Emptied layouts: their widgets go at the next turn (one may be emitting), unnamed and hidden meanwhile.
void vider(QLayout* l) {
  // takeAt(0) detaches the first item and returns null once the layout is empty, which ends the
  // loop. The layout itself survives, ready to be filled again.
  while (QLayoutItem* i = l->takeAt(0)) {
    if (QWidget* w = i->widget()) {
      w->hide();
      // The old widgets exist until the event loop runs, next to the new ones that carry the same
      // names. Clearing the names of the whole subtree keeps findChild from returning a dying
      // widget, such as the previous "montant" field.
      for (QObject* o : w->findChildren<QObject*>()) o->setObjectName(QString());
      w->setObjectName(QString());
      w->deleteLater();
    } else if (QLayout* sous = i->layout()) {
      // A nested layout has to be emptied first: deleting it would leave its widgets alive under
      // their parent. The rows of cards made by _rangeeStats come through here.
      operationsScreen::vider(sous);
    }
    // takeAt hands over ownership of the item. For a widget this frees just the wrapper; for a
    // nested layout the item is the layout itself, now empty.
    delete i;
  }
}

QLabel* nouveauLibelle(QWidget* parent, const QString& t) {
  QLabel* l = libelle::simple(t, parent);
  police::gras(l);
  return l;
}

// A picker: a rounded dialog, a header with its title and a close button, one card per entry.
void choix(QWidget* parent, const QString& nom, const QString& titre, const QStringList& entrees, int courant,
           std::function<void(int)> choisir, const QString& vide = {}) {
  // Parented to the window, the picker outlives the field that opened it, which a choice may cause
  // to be rebuilt while the picker is still closing.
  auto* d = new QDialog(parent->window(), Qt::Dialog);
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* l = new QVBoxLayout(d);
  auto* entete = new QHBoxLayout;
  entete->addWidget(nouveauLibelle(d, titre), 1);
  auto* fermer = new QToolButton(d);
  fermer->setObjectName(QStringLiteral("fermerChoix"));
  fermer->setText(QStringLiteral("✕"));
  QObject::connect(fermer, &QToolButton::clicked, d, &QDialog::reject);
  entete->addWidget(fermer);
  l->addLayout(entete);
  auto* ligne = new QFrame(d);
  ligne->setFrameShape(QFrame::HLine);
  l->addWidget(ligne);
  // The explanatory text needs both an empty list and a text from the caller; otherwise an empty
  // list gives a picker with just its header.
  if (entrees.isEmpty() && !vide.isEmpty()) l->addWidget(new QLabel(vide, d));
  for (int i = 0; i < entrees.size(); ++i) {
    // The entry at index courant gets the tick and the bold style. Callers pass -1, which is also
    // what indexOf returns for no match, to have none marked.
    auto* b = bouton::simple(entrees[i] + (i == courant ? QStringLiteral("   ✓") : QString()), d, {},
                             QStringLiteral("choix_%1").arg(i));
    b->setStyleSheet(
        i == courant ? QStringLiteral("text-align: left; padding: 10px; font-weight: bold; color: %1;")
                           .arg(theme::estSombre() ? QStringLiteral("#90CAF9") : QStringLiteral("#1565C0"))
                     : QStringLiteral("text-align: left; padding: 10px;"));
    // The callback receives the position in the list given at opening, so the caller must be able
    // to map that index back to its own data. It is copied into the connection because choix has
    // returned long before the click, and it runs before the picker closes.
    QObject::connect(b, &QPushButton::clicked, d, [d, i, choisir] {
      choisir(i);
      d->accept();
    });
    l->addWidget(b);
  }
  l->addStretch();
  // The width leaves 40 pixels of the window free, up to a cap of 520: a window 400 wide gives
  // 360, one 1000 wide gives 520.
  d->resize(qMin(parent->window()->width() - 40, 520), d->sizeHint().height());
  // open() returns at once, so callbacks must not hold references to the caller's local variables.
  d->open();
}
}  // namespace
}  // namespace operationsScreen

namespace oc = operationsCooperative;

// Builds the fixed frame once: title bar, menu, scroll area and button. What depends on loaded
// data goes into _corps later, through redessiner. The state object is created first because the
// title and subtitle already read the member's name, phone and type from it.
OperationsScreen::OperationsScreen(const QVariantMap& args, QWidget* parent)
    : QWidget(parent), _etat(new OperationsScreenState(args, this)) {
  setObjectName(QStringLiteral("OperationsScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, _etat->membreNomComplet, &droite));
  QToolButton* menu = boutonMenu(this, QStringLiteral("menuOperations"));
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuOperationsListe"));
  // Each word is both the label shown and the object name that the handler below compares. A word
  // changed here and not there would fall through to the last branch and start the export.
  for (const char* entree : {"Situation", "Historique", "Importer", "Exporter"}) {
    QAction* a = m->addAction(QString::fromUtf8(entree));
    a->setObjectName(QString::fromUtf8(entree));
  }
  connect(m, &QMenu::triggered, this, [this](QAction* a) {
    const QString v = a->objectName();
    if (v == u"Situation")
      _showSituationMembreBottomSheet();
    else if (v == u"Historique")
      _showHistoriqueOperationsBottomSheet();
    else if (v == u"Importer")
      lancerTache(recevoirOperations(), QStringLiteral("Import des opérations"));
    else
      lancerTache(envoiOperations(), QStringLiteral("Envoi des opérations"));
  });
  menu->setMenu(m);
  menu->setPopupMode(QToolButton::InstantPopup);
  droite->addWidget(menu);
  auto* sous = libelle::simple(_etat->membreTelephone + QStringLiteral(" - ") + _etat->membreType, this, {},
                               QStringLiteral("sousTitreMembre"));
  sous->setStyleSheet(QStringLiteral("color: grey; padding: 4px 16px;"));
  racine->addWidget(sous);
  // The waiting label and the scroll area have the same stretch and take turns in the same space,
  // according to _chargement.
  _attente = new QLabel(QStringLiteral("Chargement..."), this);
  _attente->setAlignment(Qt::AlignCenter);
  racine->addWidget(_attente, 1);
  auto* defil = defilement::zone(this, QStringLiteral("corpsOperations"));
  _contenu = new QWidget(defil);
  _corps = disposition::colonne(_contenu, {16, 12, 16, 80});
  defil->setWidget(_contenu);
  racine->addWidget(defil, 1);
  auto* bas = new QHBoxLayout;
  auto* nouvelle =
      bouton::simple(QStringLiteral("+  Nouvelle opération"), this, {}, QStringLiteral("nouvelleOperation"));
  nouvelle->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 22px; "
                                         "padding: 12px 28px; font-weight: bold; }")
                              .arg(theme::kBleuMarque.name()));
  connect(nouvelle, &QPushButton::clicked, this, &OperationsScreen::_showOperationBottomSheet);
  bas->addStretch();
  bas->addWidget(nouvelle);
  bas->addStretch();
  racine->addLayout(bas);
  racine->addSpacing(12);
  // Hidden until the first change signal, so the screen opens on the waiting text and not on an
  // empty body.
  defil->hide();
  // The single place where a change of state reaches the widgets. Code that alters _etat directly
  // must emit change or call redessiner, or the screen keeps showing old values.
  connect(_etat, &OperationsScreenState::change, this, [this, defil] {
    _attente->setVisible(_etat->_chargement);
    defil->setVisible(!_etat->_chargement);
    redessiner();
  });
  connect(_etat, &OperationsScreenState::message, this,
          [this](const QString& t, OperationsScreenState::Genre g) {
            // A notice goes on the entry sheet while that is visible, since the sheet is modal and
            // covers most of the window. When it is closed, or hidden behind a receipt, the window
            // is used.
            QWidget* f = _feuille && _feuille->isVisible() ? static_cast<QWidget*>(_feuille) : window();
            switch (g) {
              case OperationsScreenState::Genre::Erreur:
                Avis::erreur(t, 4000, f);
                break;
              case OperationsScreenState::Genre::Succes:
                Avis::succes(t, 4000, f);
                break;
              case OperationsScreenState::Genre::Attention:
                Avis::attention(t, 4000, f);
                break;
              default:
                Avis::info(t, 4000, f);
            }
          });
  connect(_etat, &OperationsScreenState::ouvrirRecu, this, [this](const QVariantMap& t) { ouvrirRecu(t); });
  // Started after the connections above: a QCoro task runs at once up to its first suspension, and
  // a signal emitted in that stretch would otherwise find no listener.
  lancerTache(_etat->_initApp(), QStringLiteral("Opérations du membre"));
  // These five names lead to a complete reload through _initApp. The separate registration below
  // for compte_tresorerie just reloads the payment modes.
  suiviReception::suivre(
      this,
      {QStringLiteral("operations"), QStringLiteral("produit_credit"), QStringLiteral("produit_epargne"),
       QStringLiteral("comptes_credit"), QStringLiteral("comptes_epargne")},
      [this] { return _etat->_initApp(); });
  suiviReception::suivre(this, {QStringLiteral("compte_tresorerie")},
                         [this] { _etat->chargerModesPaiement(); });
}

void OperationsScreen::ouvrirRecu(const QVariantMap& transaction, QDialog* feuille) {
  // With no navigator there is nowhere to show the receipt, so the method returns before hiding
  // any sheet.
  Navigateur* nav = Navigateur::de(this);
  if (!nav) return;
  // The history sheet passes itself in. A call without a sheet, as from the state's ouvrirRecu
  // signal, falls back on the entry sheet, which may be null.
  QPointer<QDialog> f = feuille ? feuille : _feuille.data();
  // The receipt covers the screen: the sheet waits under it until the screen is shown again.
  if (f && f->isVisible()) {
    // Hiding and not closing keeps the sheet alive with its contents, and does not emit finished,
    // so the statistics are not reloaded here.
    f->hide();
    // The connection lasts as long as the sheet and hears of later page changes too. The flag lets
    // it bring the sheet back once; each new receipt makes a fresh connection with its own flag.
    // It is held by pointer because the lambda cannot modify its own captures.
    auto cachee = std::make_shared<bool>(true);
    connect(nav, &Navigateur::pageChangee, f, [this, f, cachee](QWidget* page) {
      if (page != this || !f || !*cachee) return;
      *cachee = false;
      f->show();
    });
  }
  // Pushed last, once the sheet is hidden and the return is being listened for. A page change to
  // the receipt itself is ignored, as that page is not this screen.
  nav->push(QStringLiteral("ImpressionTransaction"), transaction);
}

void OperationsScreen::_showSituationMembreBottomSheet() {
  auto* d = new FeuilleSituationMembre(this, _etat);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->open();
}

void OperationsScreen::_showHistoriqueOperationsBottomSheet() {
  // The history sheet opens receipts through this callback and passes itself along, so that it is
  // the one hidden and shown again, not the entry sheet.
  auto* d = new FeuilleHistoriqueOperations(
      this, _etat, [ecran = QPointer<OperationsScreen>(this)](const QVariantMap& t, QDialog* feuille) {
        if (ecran) ecran->ouvrirRecu(t, feuille);
      });
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->open();
}

// Runs an import between two redraws: the first hides the cards behind the waiting text, the last
// shows them again with fresh totals. Statistics are reloaded when the import succeeded, and an
// empty message shows no notice.
QCoro::Task<> OperationsScreen::recevoirOperations() {
  // The user may leave the screen while the coroutine is suspended. After each co_await this
  // pointer is tested before any member is touched, and a new co_await added here needs the same
  // test.
  QPointer<OperationsScreen> self(this);
  _etat->_chargement = true;
  Q_EMIT _etat->change();
  const suiviOperations::Reception r = co_await suiviOperations::recevoirOperations(_etat->membreIu);
  if (!self) co_return;
  if (!r.message.isEmpty()) {
    if (r.ok)
      Avis::info(r.message, 4000, window());
    else
      Avis::erreur(r.message, 4000, window());
  }
  // Awaited before _chargement is cleared, so the waiting text gives way to totals that already
  // include the import.
  if (r.ok) co_await _etat->_chargerStatistiques();
  if (!self) co_return;
  _etat->_chargement = false;
  Q_EMIT _etat->change();
}

// Same course as recevoirOperations, but without reloading the statistics at the end.
QCoro::Task<> OperationsScreen::envoiOperations() {
  QPointer<OperationsScreen> self(this);
  _etat->_chargement = true;
  Q_EMIT _etat->change();
  const QString echec = co_await suiviOperations::envoiOperations(_etat->membreIu);
  if (!self) co_return;
  // The awaited call returns a text, and an empty one stands for success.
  if (echec.isEmpty())
    Avis::info(QStringLiteral("opérations synchronisés en ligne avec succès !"), 4000, window());
  _etat->_chargement = false;
  Q_EMIT _etat->change();
}

// Throws away the cards and builds them again from the state. It may run inside a click handler of
// a widget it replaces, which is why vider defers the deletions.
void OperationsScreen::redessiner() {
  operationsScreen::vider(_corps);
  _buildEpargneCards();
  _buildCreditCards();
  // The stretch was removed with everything else by vider, so it has to be put back each time to
  // hold the cards at the top.
  _corps->addStretch();
  // An open entry sheet shows the same state and is refilled too. _feuille becomes null when the
  // sheet is destroyed, which also keeps remplirFeuille from using a form that went with it.
  if (_feuille) remplirFeuille();
}

QWidget* OperationsScreen::_buildStatCard(const QString& devise, const QColor& couleur, const QString& icone,
                                          const QString& titre, double montant) {
  auto* c = new QFrame(_contenu);
  // The name combines currency and title, for instance "carte_USD_Solde", because cards with the
  // same title exist for several currencies.
  c->setObjectName(QStringLiteral("carte_") + devise + QLatin1Char('_') + titre);
  c->setAttribute(Qt::WA_StyledBackground);
  // QLabel derives from QFrame, so the first rule reaches the labels as well and gives them the
  // card's own colour.
  c->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 12px; } QLabel { color: white; }")
                       .arg(couleur.name()));
  c->setMinimumWidth(170);
  auto* l = new QVBoxLayout(c);
  l->addWidget(new QLabel(icone + QStringLiteral("  ") + titre, c));
  auto* m = new QLabel(montants::formatMontant(montant, devise), c);
  m->setObjectName(QStringLiteral("montant"));
  // font() returns a read-only reference, so the size is changed on a copy and set back: 10 points
  // become 12.
  QFont f = m->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.2);
  m->setFont(f);
  l->addWidget(m);
  return c;
}

namespace operationsScreen {
namespace {
QWidget* vide(QWidget* parent, const QString& icone, const QString& texte) {
  auto* b = new QLabel(icone + QStringLiteral("  ") + texte, parent);
  b->setObjectName(QStringLiteral("aucuneOperation"));
  b->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.18); border-radius: 12px; padding: 18px;"));
  return b;
}
QWidget* entete(QWidget* parent, const QString& devise, const QString& texte) {
  auto* w = new QWidget(parent);
  auto* l = disposition::ligne(w, {0, 12, 0, 4});
  auto* d = new QLabel(devise, w);
  d->setStyleSheet(QStringLiteral("background: rgba(21,101,192,0.2); border-radius: 6px; padding: 2px 8px;"));
  l->addWidget(d);
  l->addWidget(nouveauLibelle(w, texte));
  l->addStretch();
  return w;
}
}  // namespace
}  // namespace operationsScreen

void OperationsScreen::_buildEpargneCards() {
  if (_etat->_statsEpargne.isEmpty()) {
    _corps->addWidget(operationsScreen::vide(_contenu, QStringLiteral("🐷"),
                                             QStringLiteral("Aucune opération d'épargne ou cotisation")));
    return;
  }
  // One row per entry of the statistics. The three amounts, balance included, are taken as they
  // stand and not recomputed here. For an ONG the wording alone changes.
  for (const StatEpargne& s : _etat->_statsEpargne)
    _rangeeStats(
        s.devise, _etat->estOng() ? QStringLiteral("Cotisation") : QStringLiteral("Epargne"),
        {{QColor(0x2E, 0x7D, 0x32), QStringLiteral("⬆"), QStringLiteral("Dépôts"), s.total_depot},
         {QColor(0xB3, 0x4A, 0x00), QStringLiteral("⬇"), QStringLiteral("Retraits"), s.total_retrait},
         {QColor(0x15, 0x65, 0xC0), QStringLiteral("👛"), QStringLiteral("Solde"), s.solde}});
}

void OperationsScreen::_buildCreditCards() {
  if (_etat->_statsCredit.isEmpty()) {
    _corps->addWidget(
        operationsScreen::vide(_contenu, QStringLiteral("💳"), QStringLiteral("Aucune opération de crédit")));
    return;
  }
  for (const StatCredit& s : _etat->_statsCredit) {
    // The loan figures come from chiffresPret, so a change in how the remaining balance is worked
    // out belongs there and not in this display.
    const operationsCooperative::ChiffresPret c = operationsCooperative::chiffresPret(s);
    _rangeeStats(s.devise, _etat->estOng() ? QStringLiteral("Emprunts") : QStringLiteral("Crédit"),
                 {{QColor(0x00, 0x79, 0x6B), QStringLiteral("⊕"), QStringLiteral("Octroi"), c.octroi},
                  {QColor(0x00, 0x83, 0x8F), QStringLiteral("%"), QStringLiteral("Intérêts"), c.interet},
                  {QColor(0x30, 0x3F, 0x9F), QStringLiteral("⇄"), QStringLiteral("Rembours."), c.rembours},
                  {QColor(0xC6, 0x28, 0x28), QStringLiteral("⚠"), QStringLiteral("Pénalité"), c.penalite},
                  {QColor(0x51, 0x2D, 0xA8), QStringLiteral("↘"), QStringLiteral("Solde"), c.reste}});
  }
}

// Appends a currency header and one line of cards to the end of _corps, so the order of calls in
// redessiner is the order on the screen.
void OperationsScreen::_rangeeStats(const QString& devise, const QString& titre,
                                    std::initializer_list<Chiffre> chiffres) {
  _corps->addWidget(operationsScreen::entete(_contenu, devise, titre));
  auto* ligne = new QHBoxLayout;
  for (const Chiffre& c : chiffres)
    ligne->addWidget(_buildStatCard(devise, c.couleur, c.icone, c.libelle, c.valeur));
  ligne->addStretch();
  _corps->addLayout(ligne);
}

// ---- entry sheet ----

void OperationsScreen::_showOperationBottomSheet() {
  // One entry sheet at a time. The pointer stays set while the sheet is hidden behind a receipt,
  // so a second one cannot be opened then either.
  if (_feuille) return;
  _feuille = operationsScreen::feuille(this, QStringLiteral("feuilleOperation"), 0.9);
  auto* l = new QVBoxLayout(_feuille);
  auto* entete = new QHBoxLayout;
  entete->addWidget(new QLabel(QStringLiteral("➕"), _feuille));
  auto* noms = new QVBoxLayout;
  auto* nom = operationsScreen::nouveauLibelle(_feuille, _etat->membreNomComplet);
  QFont f = nom->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  nom->setFont(f);
  noms->addWidget(nom);
  auto* tel = new QLabel(_etat->membreTelephone, _feuille);
  tel->setStyleSheet(QStringLiteral("color: grey;"));
  noms->addWidget(tel);
  entete->addLayout(noms, 1);
  auto* fermer = new QToolButton(_feuille);
  fermer->setObjectName(QStringLiteral("fermerFeuille"));
  fermer->setText(QStringLiteral("✕"));
  connect(fermer, &QToolButton::clicked, _feuille, &QDialog::reject);
  entete->addWidget(fermer);
  l->addLayout(entete);
  auto* trait = new QFrame(_feuille);
  trait->setFrameShape(QFrame::HLine);
  l->addWidget(trait);
  auto* defil = defilement::zone(_feuille);
  l->addWidget(defil, 1);
  _formulaire = new QWidget(defil);
  // This layout stays for the life of the sheet; remplirFeuille empties and refills it, and casts
  // it to QVBoxLayout without a check, so its type must not change.
  new QVBoxLayout(_formulaire);
  defil->setWidget(_formulaire);
  // finished comes on both accept and reject, so the totals are brought up to date however the
  // sheet is left.
  connect(_feuille, &QDialog::finished, this,
          [this] { lancerTache(_etat->_chargerStatistiques(), QStringLiteral("Statistiques du membre")); });
  remplirFeuille();
  _feuille->show();
}

// Rebuilds the whole form from the state, because the choice of type or product decides which
// fields exist. Whatever the user enters must have been stored in _etat beforehand or it is lost
// here.
void OperationsScreen::remplirFeuille() {
  auto* l = static_cast<QVBoxLayout*>(_formulaire->layout());
  // Must be read before vider, which hides the old field and clears its name. Without it, a redraw
  // in the middle of typing would take the focus away from the amount.
  const bool focusMontant = _formulaire->findChild<QLineEdit*>(QStringLiteral("montant")) &&
                            _formulaire->findChild<QLineEdit*>(QStringLiteral("montant"))->hasFocus();
  operationsScreen::vider(l);
  OperationsScreenState& e = *_etat;
  auto ajouter = [&](const QString& libelle, QWidget* w) {
    l->addWidget(operationsScreen::nouveauLibelle(_formulaire, libelle));
    l->addWidget(w);
  };
  auto* type = operationsScreen::champ(_formulaire, QStringLiteral("champType"), e._typeOperationController,
                                       QStringLiteral("Sélectionnez le type"));
  // Handlers read the state again at the moment of the click, and capture no reference to local
  // variables, since they run long after this method has returned.
  connect(type, &QPushButton::clicked, this, [this] {
    operationsScreen::choix(this, QStringLiteral("choixType"), QStringLiteral("Type d'opération"),
                            _etat->_typesCompte, int(_etat->_typesCompte.indexOf(_etat->_typeOperation)),
                            [this](int i) { _etat->_onTypeOperationChange(_etat->_typesCompte[i]); });
  });
  ajouter(QStringLiteral("Type opération"), type);
  // Epargne and Cotisation share the savings accounts. For a type that is neither of these nor
  // Credit, the account row is left out altogether.
  const bool epargne =
      e._typeOperation == QLatin1String("Epargne") || e._typeOperation == QLatin1String("Cotisation");
  const bool credit = e._typeOperation == QLatin1String("Credit");
  if (epargne || credit) {
    const Rows& comptes = credit ? e._comptesCreditMembre : e._comptesEpargneMembre;
    const QString libelle = credit
                                ? (comptes.isEmpty() ? QStringLiteral("Numéro de compte crédit (provisoire)")
                                                     : QStringLiteral("Numéro de compte crédit"))
                                : QStringLiteral("Numéro de compte");
    const QString indice = comptes.isEmpty() ? (credit ? QStringLiteral("Aucun compte crédit")
                                                       : QStringLiteral("Aucun compte épargne"))
                                             : QStringLiteral("Sélectionnez le compte");
    auto* rang = new QWidget(_formulaire);
    auto* rl = disposition::ligne(rang, {});
    const QString texte = credit ? e._compteCreditController : e._compteEpargneController;
    auto* champ = operationsScreen::champ(rang, QStringLiteral("champCompte"), texte, indice);
    // With no account there is nothing to pick, so the text is set again without the arrow that
    // champ added. The missing click connection below goes with it.
    if (comptes.isEmpty()) champ->setText(texte.isEmpty() ? indice : texte);
    rl->addWidget(champ, 1);
    auto* plus = bouton::outil(QStringLiteral("+"), QStringLiteral("Ajouter un nouveau compte"), rang,
                               QStringLiteral("ajouterCompte"));
    rl->addWidget(plus);
    // A Cotisation also opens an account of kind Epargne, as the flag distinguishes credit from
    // the rest. The button is there even when the member has no account yet.
    connect(plus, &QToolButton::clicked, this, [this, credit] {
      _showAjouterCompteBottomSheet(credit ? QStringLiteral("Credit") : QStringLiteral("Epargne"));
    });
    if (!comptes.isEmpty())
      connect(champ, &QPushButton::clicked, this, [this, credit] {
        // The list is fetched again through _etat because the reference comptes belongs to the
        // method that built the form.
        const Rows& cs = credit ? _etat->_comptesCreditMembre : _etat->_comptesEpargneMembre;
        const QString courant =
            (credit ? _etat->_numeroCompteCredit : _etat->_numeroCompteEpargne).value_or(QString());
        QStringList entrees;
        int ici = -1;
        for (const Row& c : cs) {
          QString t = enTexte::champ(c, "numero_compte") + QLatin1Char('\n') +
                      enTexte::champ(c, "nom_produit") + QStringLiteral(" - ") + enTexte::champ(c, "devise");
          // A loan account also shows what is still owed on the amount granted: 500 granted and
          // 120 repaid give a balance of 380. Interest and penalties do not enter into it.
          if (credit)
            t += QStringLiteral("\nSolde: ") +
                 montants::formatMontant(oc::nombre(c.value("octroi")) - oc::nombre(c.value("rembours")),
                                         enTexte::champ(c, "devise"));
          // Taken before the entry is appended, the size of the list equals the index this entry
          // is about to get.
          if (enTexte::champ(c, "numero_compte") == courant) ici = int(entrees.size());
          entrees << t;
        }
        operationsScreen::choix(this, QStringLiteral("choixCompte"),
                                credit ? QStringLiteral("Compte crédit") : QStringLiteral("Comptes"), entrees,
                                ici, [this, credit](int i) {
                                  const Rows& cs2 =
                                      credit ? _etat->_comptesCreditMembre : _etat->_comptesEpargneMembre;
                                  const QString n = enTexte::champ(cs2.value(i), "numero_compte");
                                  credit ? _etat->choisirCompteCredit(n) : _etat->choisirCompteEpargne(n);
                                });
      });
    ajouter(libelle, rang);
  }
  auto* produit = operationsScreen::champ(_formulaire, QStringLiteral("champProduit"), e._produitController,
                                          QStringLiteral("Sélectionnez le produit"));
  connect(produit, &QPushButton::clicked, this, [this] {
    // The list is copied into the callback below, so the chosen index refers to exactly the
    // products that were displayed.
    const Rows liste = _etat->_getProduitsList();
    QStringList entrees;
    int ici = -1;
    for (const Row& p : liste) {
      // The optional is tested before it is dereferenced. With no product chosen, ici stays at -1
      // and nothing is ticked.
      if (_etat->_nomProduitChoisi && enTexte::champ(p, "produit") == *_etat->_nomProduitChoisi)
        ici = int(entrees.size());
      entrees << enTexte::champ(p, "produit");
    }
    operationsScreen::choix(
        this, QStringLiteral("choixProduit"), QStringLiteral("Produit ou catégorie"), entrees, ici,
        [this, liste](int i) { _etat->choisirProduit(liste[i]); },
        QStringLiteral("Aucun produit disponible"));
  });
  ajouter(QStringLiteral("Produit ou catégorie"), produit);
  auto* montant = new QLineEdit(e._montantController, _formulaire);
  montant->setObjectName(QStringLiteral("montant"));
  montant->setPlaceholderText(QStringLiteral("0.00"));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // textEdited fires for typing and not for text set by code. Storing the text at each keystroke
  // lets it survive a rebuild, and no redraw is asked for, so the cursor is not disturbed.
  connect(montant, &QLineEdit::textEdited, this, [this](const QString& t) { _etat->_montantController = t; });
  ajouter(QStringLiteral("Montant"), montant);
  if (focusMontant) montant->setFocus();
  // The operation field appears once a product has been chosen.
  if (e._nomProduitChoisi) {
    auto* op = operationsScreen::champ(_formulaire, QStringLiteral("champOperation"), e._operationController,
                                       QStringLiteral("Sélectionnez l'opération"));
    connect(op, &QPushButton::clicked, this, [this] {
      // The picker shows readable labels, while the state needs the codes. Both lists have the
      // same order, so the index chosen among the labels finds the code in the captured copy.
      const QStringList codes = _etat->_getOperationsList();
      QStringList entrees;
      for (const QString& c : codes) entrees << libellesCodes::libelleCode(c);
      operationsScreen::choix(this, QStringLiteral("choixOperation"), QStringLiteral("Opération"), entrees,
                              int(codes.indexOf(_etat->_operationChoisie.value_or(QString()))),
                              [this, codes](int i) { _etat->choisirOperation(codes[i]); });
    });
    ajouter(QStringLiteral("Opération"), op);
  }
  auto* devise = operationsScreen::champ(_formulaire, QStringLiteral("champDevise"), e._deviseController,
                                         QStringLiteral("Sélectionnez la devise"));
  connect(devise, &QPushButton::clicked, this, [this] {
    operationsScreen::choix(this, QStringLiteral("choixDevise"), QStringLiteral("Devise"), _etat->_devises,
                            int(_etat->_devises.indexOf(_etat->_deviseChoisie.value_or(QString()))),
                            [this](int i) { _etat->choisirDevise(_etat->_devises[i]); });
  });
  ajouter(QStringLiteral("Devise"), devise);
  auto* mode = operationsScreen::champ(_formulaire, QStringLiteral("champPaiement"), e._paymentController,
                                       QStringLiteral("Cash"));
  connect(mode, &QPushButton::clicked, this, [this] {
    // The -1 means that no mode is ticked, even when one is already set.
    operationsScreen::choix(this, QStringLiteral("choixPaiement"), QStringLiteral("Mode de paiement"),
                            _etat->_modesPaiement, -1, [this](int i) {
                              // The state is written directly here, without going through one of
                              // its methods, so the redraw has to be requested by hand for the
                              // field to show the new mode.
                              _etat->_paymentController = _etat->_modesPaiement[i];
                              redessiner();
                            });
  });
  ajouter(QStringLiteral("Mode de paiement"), mode);
  if (e._produitChoisi && !e._produitChoisi->isEmpty() && !e.estOng()) {
    auto* carte = new QFrame(_formulaire);
    carte->setObjectName(QStringLiteral("detailsProduit"));
    carte->setAttribute(Qt::WA_StyledBackground);
    carte->setStyleSheet(
        QStringLiteral("QFrame#detailsProduit { background: rgba(21,101,192,0.12); border-radius: 10px; }"));
    auto* cl = new QVBoxLayout(carte);
    cl->addWidget(operationsScreen::nouveauLibelle(carte, QStringLiteral("📋 Détails du produit")));
    const Row& p = *e._produitChoisi;
    // A missing key gives a dash, while a value that is present, even zero, is formatted as a
    // number.
    auto reel = [&](const char* c) {
      return p.contains(c) ? montants::formatSimple(oc::nombre(p.value(c))) : QStringLiteral("-");
    };
    auto texte = [&](const char* c) {
      return enTexte::champ(p, c).isEmpty() ? QStringLiteral("-") : enTexte::champ(p, c);
    };
    // Savings products and loan products carry different keys, so the type decides which three
    // lines are read.
    const QList<QPair<QString, QString>> lignes =
        e.typeEpargne()
            ? QList<QPair<QString, QString>>{{QStringLiteral("📈 DAT:"), reel("pourcentage_dat") + "%"},
                                             {QStringLiteral("💰 Retrait:"),
                                              reel("pourcentage_retrait") + "%"},
                                             {QStringLiteral("🔄 Fréquence:"), texte("frequence_interet")}}
            : QList<QPair<QString, QString>>{
                  {QStringLiteral("📊 Taux:"), reel("taux") + "%"},
                  {QStringLiteral("⚠️ Pénalité:"), reel("pourcentage_penalite") + "%"},
                  {QStringLiteral("💳 Remboursement:"), texte("mode_remboursement")}};
    for (const auto& [a, b] : lignes) {
      auto* r = new QHBoxLayout;
      r->addWidget(new QLabel(a, carte));
      auto* v = libelle::simple(b, carte);
      r->addWidget(v, 1);
      cl->addLayout(r);
    }
    l->addWidget(carte);
  }
  _enregistrer = bouton::simple(QStringLiteral("💾  Enregistrer l'opération"), _formulaire, {},
                                QStringLiteral("enregistrerOperation"));
  // The form may be rebuilt while a save is running; taking the enabled state from _etat keeps the
  // new button disabled as well.
  _enregistrer->setEnabled(!e._enregistrementEnCours);
  _enregistrer->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: white; padding: 12px; border-radius: 8px; "
                     "font-weight: bold; } QPushButton:disabled { background: grey; }")
          .arg(theme::kBleuMarque.name()));
  // The inner lambda captures nothing and takes the screen as a parameter. Parameters are copied
  // into the coroutine's frame, whereas captures would live in a temporary lambda that is gone by
  // the time the coroutine resumes.
  connect(_enregistrer, &QPushButton::clicked, this, [this] {
    lancerTache(
        [](QPointer<OperationsScreen> s) -> QCoro::Task<> {
          if (s) co_await s->_etat->_enregistrerOperation();
        }(this),
        QStringLiteral("Enregistrement"));
  });
  l->addWidget(_enregistrer);
  l->addStretch();
}

// ---- account opening sheet ----

void OperationsScreen::_showAjouterCompteBottomSheet(const QString& kind) {
  // The draft of this sheet, separate from the main form's state: choices made here stay in it
  // until the account is created, and cancelling drops them. It is shared by pointer because the
  // handlers that fill it run after this method has returned.
  struct Saisie {
    QString produit, iu, devise;
    Rows produits;
  };
  auto saisie = std::make_shared<Saisie>();
  saisie->produits = OperationsScreenState::produitsOuverture(kind);
  // The product already chosen in the main form is proposed first, with its identifier; both
  // optionals must be set, as the name comes from one and the iu from the other.
  if (_etat->_nomProduitChoisi && _etat->_produitChoisi) {
    saisie->produit = *_etat->_nomProduitChoisi;
    saisie->iu = enTexte::champ(*_etat->_produitChoisi, "iu");
  }
  saisie->devise = _etat->_deviseChoisie.value_or(QString());
  QDialog* d = operationsScreen::feuille(this, QStringLiteral("feuilleOuvertureCompte"), 0.7);
  auto* l = new QVBoxLayout(d);
  auto* titre = operationsScreen::nouveauLibelle(
      d, (kind == QLatin1String("Credit") ? QStringLiteral("💳 ") : QStringLiteral("🏦 ")) +
             QStringLiteral("Créer un nouveau compte ") + kind);
  l->addWidget(titre);
  l->addWidget(new QLabel(QStringLiteral("Client: ") + _etat->membreNomComplet, d));
  l->addWidget(operationsScreen::nouveauLibelle(d, QStringLiteral("Numéro de compte")));
  auto* rang = new QHBoxLayout;
  auto* numero = new QLineEdit(_etat->_genererNumeroCompte(), d);
  numero->setObjectName(QStringLiteral("numeroCompte"));
  rang->addWidget(numero, 1);
  auto* nouveau = new QToolButton(d);
  nouveau->setObjectName(QStringLiteral("nouveauNumero"));
  nouveau->setText(QStringLiteral("⟳"));
  // The sheet is the context object, so the connection goes away with it and cannot reach a
  // destroyed number field.
  connect(nouveau, &QToolButton::clicked, d,
          [this, numero] { numero->setText(_etat->_genererNumeroCompte()); });
  rang->addWidget(nouveau);
  l->addLayout(rang);
  l->addWidget(operationsScreen::nouveauLibelle(d, QStringLiteral("Produit ou catégorie")));
  auto* produit = operationsScreen::champ(d, QStringLiteral("champProduitCompte"), saisie->produit,
                                          QStringLiteral("Appuyez pour sélectionner"));
  l->addWidget(produit);
  l->addWidget(operationsScreen::nouveauLibelle(d, QStringLiteral("Devise")));
  auto* devise = operationsScreen::champ(d, QStringLiteral("champDeviseCompte"), saisie->devise,
                                         QStringLiteral("Appuyez pour sélectionner"));
  l->addWidget(devise);
  auto* note = new QLabel(
      QStringLiteral("* Si vous sélectionnez un produit différent, le formulaire principal sera mis à jour"),
      d);
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: grey; font-style: italic;"));
  l->addWidget(note);
  auto* choisi = new QLabel(d);
  choisi->setObjectName(QStringLiteral("produitSelectionne"));
  choisi->setStyleSheet(
      QStringLiteral("background: rgba(46,125,50,0.15); border-radius: 8px; padding: 8px;"));
  l->addWidget(choisi);
  // Brings both fields and the summary line into step with the draft, and must be called after
  // each change to it. It is captured by value, with pointers to widgets that belong to the sheet.
  auto rafraichir = [saisie, produit, devise, choisi] {
    operationsScreen::majChamp(produit, saisie->produit, QStringLiteral("Appuyez pour sélectionner"));
    operationsScreen::majChamp(devise, saisie->devise, QStringLiteral("Appuyez pour sélectionner"));
    choisi->setText(QStringLiteral("Produit sélectionné: ") + saisie->produit);
    choisi->setVisible(!saisie->produit.isEmpty());
  };
  // Called once at the start as well, so the summary line is hidden when no product was carried
  // over.
  rafraichir();
  connect(produit, &QPushButton::clicked, d, [d, saisie, rafraichir] {
    QStringList entrees;
    int ici = -1;
    for (const Row& p : saisie->produits) {
      if (enTexte::champ(p, "produit") == saisie->produit) ici = int(entrees.size());
      entrees << enTexte::champ(p, "produit");
    }
    // The sheet is passed as parent, so the picker opens above it and takes its width from it. A
    // dialog is its own window.
    operationsScreen::choix(d, QStringLiteral("choixProduitCompte"),
                            QStringLiteral("Sélectionner un produit"), entrees, ici,
                            [saisie, rafraichir](int i) {
                              // Name and identifier are set together, so that the account is
                              // created for the product displayed.
                              saisie->produit = enTexte::champ(saisie->produits[i], "produit");
                              saisie->iu = enTexte::champ(saisie->produits[i], "iu");
                              rafraichir();
                            });
  });
  connect(devise, &QPushButton::clicked, d, [this, d, saisie, rafraichir] {
    operationsScreen::choix(d, QStringLiteral("choixDeviseCompte"), QStringLiteral("Sélectionner une devise"),
                            _etat->_devises, int(_etat->_devises.indexOf(saisie->devise)),
                            [this, saisie, rafraichir](int i) {
                              saisie->devise = _etat->_devises[i];
                              rafraichir();
                            });
  });
  auto* boutons = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, {}, QStringLiteral("annulerCompte"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* creer = bouton::simple(QStringLiteral("Créer le compte"), d, {}, QStringLiteral("creerCompte"));
  creer->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: white; padding: 10px; border-radius: 8px; } "
                     "QPushButton:disabled { background: grey; }")
          .arg(theme::kBleuMarque.name()));
  boutons->addWidget(annuler);
  boutons->addWidget(creer);
  l->addStretch();
  l->addLayout(boutons);
  connect(creer, &QPushButton::clicked, d, [this, d, kind, numero, saisie, creer] {
    // Disabled before the task starts, so a second click cannot create a second account while the
    // first request is pending.
    creer->setEnabled(false);
    // As with the save button, all that is needed is passed as parameters and lives in the
    // coroutine's frame. The shared draft thus stays valid if the sheet is closed during the wait.
    // A number made of blanks alone is sent as an empty string.
    lancerTache(
        [](QPointer<OperationsScreen> s, QPointer<QDialog> d, QPointer<QPushButton> b, QString kind,
           QString numero, std::shared_ptr<Saisie> saisie) -> QCoro::Task<> {
          if (!s) co_return;
          const QString refus =
              co_await s->_etat->creerCompte(kind, numero, saisie->produit, saisie->iu, saisie->devise);
          // Enabled again whatever the outcome; the pointer is null if the sheet was destroyed
          // meanwhile.
          if (b) b->setEnabled(true);
          if (!s || !d) co_return;
          if (!refus.isEmpty()) {
            // A refusal is shown on this sheet, which stays open with its entries so that the user
            // can correct them.
            Avis::erreur(refus, 4000, d);
            co_return;
          }
          // accept() closes the sheet and so destroys it, which is why the success notice is
          // attached to the entry sheet, or to the window if there is none.
          d->accept();
          Avis::succes(QStringLiteral("Compte ") + kind + QStringLiteral(" créé avec succès !"), 4000,
                       s->_feuille ? static_cast<QWidget*>(s->_feuille) : s->window());
        }(this, d, creer, kind, numero->text().trimmed().isEmpty() ? QString() : numero->text(), saisie),
        QStringLiteral("Ouverture de compte"));
  });
  d->show();
}
