/*
 * Shows the loyalty accounts as a searchable list and starts the work offered on each of them. A
 * search runs once at construction, again at each change of the field and after a successful form;
 * rechercher() numbers it, chercher() awaits the service, and afficher() rebuilds the column from
 * `_comptes`. A tile leads to the history by a tap, or through its menu to choisir(), which
 * launches the matching coroutine. Those coroutines open a sheet and wait for it, and the sheets
 * that change an account get a RetourFormulaire that refreshes the list. The role read at
 * construction decides what the menu offers and whether an existing code may be replaced.
 */
#include "fidelite/fidelite_comptes_screen.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "core/taches.h"
#include "fidelite/elements_fidelite.h"
#include "fidelite/fidelite_feuilles.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_service.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace ef = elementsFidelite;

namespace {
// The gate lives in a function-local static, built on first use, so installing it does not depend
// on the initialisation order of other globals. It starts empty, which reinitialiser() treats as a
// refusal.
FideliteComptesScreen::GardeAdmin& gardeAdminComptes() {
  static FideliteComptesScreen::GardeAdmin g;
  return g;
}

// A tile opens the client's history on a tap anywhere but its menu button.
class TuileCompte : public QFrame {
 public:
  std::function<void()> surTap;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The release must fall inside the tile, so a press that slides off before letting go opens
    // nothing. The menu button is a child that handles its own clicks, which therefore do not
    // reach this handler.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && surTap) surTap();
  }
};
}  // namespace

// Shared by all instances of the screen, and a later call replaces the gate set before.
void FideliteComptesScreen::setGardeAdmin(GardeAdmin garde) { gardeAdminComptes() = std::move(garde); }

FideliteComptesScreen::FideliteComptesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FideliteComptesScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(ef::barre(this, QStringLiteral("Comptes de fidélité")));

  auto* corps = disposition::colonne(nullptr, {16, 12, 16, 12}, 10);
  _recherche = ef::champRecherche(QStringLiteral("rechercheComptes"),
                                  QStringLiteral("Chercher par nom, téléphone ou numéro"));
  corps->addWidget(_recherche);

  _zone = ef::pileAttente();
  auto* videPage = new QWidget;
  auto* colVide = new QVBoxLayout(videPage);
  colVide->addStretch();
  colVide->addWidget(ef::pictogramme(QStringLiteral("cadeau"), 48, false), 0, Qt::AlignHCenter);
  _vide = libelle::enveloppe(QString(), nullptr, "discret");
  _vide->setObjectName(QStringLiteral("videComptes"));
  _vide->setAlignment(Qt::AlignCenter);
  colVide->addWidget(_vide);
  colVide->addStretch();
  // Clear of the floating button.
  QScrollArea* defile = ef::defilement(&_colonne, QMargins(0, 0, 0, 72), 0, &_liste);
  _liste->setObjectName(QStringLiteral("listeComptes"));
  // Page order matters: pileAttente() supplies page 0, this one becomes 1 and the list 2.
  // rechercher() and afficher() select them by these numbers.
  _zone->addWidget(videPage);
  _zone->addWidget(defile);
  corps->addWidget(_zone, 1);
  racine->addLayout(corps, 1);

  auto* nouveau =
      bouton::simple(QStringLiteral("+  Nouveau compte"), this, "primaire", QStringLiteral("nouveauCompte"));
  nouveau->setProperty("forme", "pilule");
  nouveau->setMinimumHeight(48);
  nouveau->setAccessibleName(QStringLiteral("Nouveau compte"));
  auto* basBouton = disposition::ligne(nullptr, {16, 0, 16, 16});
  basBouton->addStretch();
  basBouton->addWidget(nouveau);
  racine->addLayout(basBouton);

  connect(nouveau, &QPushButton::clicked, this,
          [this] { lancerTache(ouvrirCompte(), QStringLiteral("Nouveau compte de fidélité")); });
  connect(_recherche, &QLineEdit::textChanged, this, &FideliteComptesScreen::rechercher);
  clavier::retour(this);
  clavier::premierFocus(this, _recherche);

  // Read once, so a role stored later does not change the menus of a screen already built. With no
  // stored role the string is empty and proprietaire() is false.
  _role = PreferencesStore::instance().getString(QStringLiteral("role")).value_or(QString());
  rechercher();
  suiviReception::suivre(this, {QStringLiteral("fidelite_comptes")}, [this] { return rechercher(); });
}

// Puts the waiting page back and launches a search on the text now in the field. `_chargement`
// stays true until the answer to the newest search arrives, since chercher() drops the others.
void FideliteComptesScreen::rechercher() {
  _chargement = true;
  _zone->setCurrentIndex(0);
  // The counter tells the newest request from the ones still running. If "a" goes out as number 4
  // and "ab" as 5, an answer to 4 that lands last finds `_demandes` at 5 and is ignored.
  lancerTache(chercher(_recherche->text(), ++_demandes), QStringLiteral("Recherche des comptes de fidélité"));
}

QCoro::Task<> FideliteComptesScreen::chercher(QString texte, int numero) {
  // The screen can be destroyed while the service answers, so no member may be touched after the
  // co_await before `self` is tested.
  QPointer<FideliteComptesScreen> self(this);
  QList<CompteFidelite> trouves;
  try {
    trouves = co_await FideliteService::chercher(texte);
  } catch (const std::exception&) {
    trouves.clear();  // the empty state, not an endless ring
  }
  // An older search ending last would contradict the field.
  if (!self || numero != _demandes) co_return;
  _comptes = trouves;
  _chargement = false;
  afficher();
}

void FideliteComptesScreen::afficher() {
  // The column is reused from one search to the next, so the old tiles must go before new ones are
  // added.
  disposition::vider(_colonne);
  if (_comptes.isEmpty()) {
    // An empty result has two meanings: with a blank field there is no account to show, otherwise
    // the search text matched none. Spaces alone count as blank.
    _vide->setText(
        _recherche->text().trimmed().isEmpty()
            ? QStringLiteral("Aucun compte de fidélité pour l'instant. Le bouton en bas en ouvre un.")
            : QStringLiteral("Aucun compte ne correspond à cette recherche."));
    _zone->setCurrentIndex(1);
    return;
  }
  for (int i = 0; i < _comptes.size(); ++i) {
    // Lines go between tiles, not before the first: three accounts give two separators.
    if (i > 0) {
      auto* filet = new QFrame;
      filet->setFrameShape(QFrame::HLine);
      filet->setProperty("role", "separateur");
      _colonne->addWidget(filet);
    }
    _colonne->addWidget(tuile(_comptes.at(i)));
  }
  _colonne->addStretch();
  _zone->setCurrentIndex(2);
}

QWidget* FideliteComptesScreen::tuile(const CompteFidelite& c) {
  auto* t = new TuileCompte;
  t->setObjectName(QStringLiteral("tuileCompte"));
  t->setProperty("iu", c.iu);
  t->setCursor(Qt::PointingHandCursor);
  auto* ligne = disposition::ligne(t, {4, 8, 4, 8}, 12);
  ligne->addWidget(ef::pictogramme(QStringLiteral("personne"), 32), 0, Qt::AlignTop);
  auto* col = disposition::colonne(2);
  auto* nom = libelle::enveloppe(c.client);
  nom->setObjectName(QStringLiteral("nomCompte"));
  police::gras(nom);
  col->addWidget(nom);
  const bool tel = !c.telephone.trimmed().isEmpty();
  auto* identite =
      libelle::enveloppe(tel ? c.telephone + QStringLiteral(" · numéro ") + c.numero
                             : QStringLiteral("Numéro ") + c.numero + QStringLiteral(" · pas de téléphone"),
                         nullptr, "discret");
  identite->setObjectName(QStringLiteral("identiteCompte"));
  col->addWidget(identite);
  auto* parrainage = libelle::enveloppe(c.libelleParrainage(), nullptr, "discret");
  parrainage->setObjectName(QStringLiteral("parrainageCompte"));
  col->addWidget(parrainage);
  if (!c.aUnCode) {
    auto* sansCode = libelle::enveloppe(QStringLiteral("Aucun code secret posé"), nullptr, "attention");
    sansCode->setObjectName(QStringLiteral("sansCode"));
    col->addWidget(sansCode);
  }
  ligne->addLayout(col, 1);
  auto* menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Actions"), nullptr,
                             QStringLiteral("menuCompte"), "icone");
  menu->setAutoRaise(true);
  ligne->addWidget(menu, 0, Qt::AlignVCenter);
  // The account is captured by value because the next search replaces `_comptes`, and a reference
  // into that list would dangle while the tile still exists.
  connect(menu, &QToolButton::clicked, this, [this, menu, c] {
    QMenu* m = menuDe(c, menu);
    // A new menu is built at each click with the button as parent; without this attribute the
    // closed ones would pile up until the tile is destroyed.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(menu->mapToGlobal(QPoint(0, menu->height())));
  });
  t->surTap = [this, c] { lancerTache(historique(c), QStringLiteral("Historique du client")); };
  return t;
}

QMenu* FideliteComptesScreen::menuDe(const CompteFidelite& c, QWidget* parent) {
  auto* m = new QMenu(parent);
  m->setObjectName(QStringLiteral("menuTuile"));
  // `cle` is the object name, the action's data and the key that choisir() compares, so a key
  // changed here must be changed there too.
  auto entree = [&](const QString& cle, const QString& texte, bool actif) {
    QAction* a = m->addAction(texte);
    a->setObjectName(cle);
    a->setData(cle);
    a->setEnabled(actif);
    connect(a, &QAction::triggered, this, [this, cle, c] { choisir(cle, c); });
  };
  const bool owner = proprietaire();
  entree(QStringLiteral("historique"), QStringLiteral("Historique du client"), true);
  entree(QStringLiteral("modifier"), QStringLiteral("Corriger nom ou téléphone"), true);
  if (owner) entree(QStringLiteral("acheter"), QStringLiteral("Acheter des points"), true);
  // Three cases: an account without a code can get one from anybody, an owner can reset an
  // existing one, and for others the entry stays visible but disabled, its text saying who may do
  // it.
  entree(QStringLiteral("code"),
         !c.aUnCode ? QStringLiteral("Poser un code secret")
         : owner    ? QStringLiteral("Réinitialiser le code secret")
                    : QStringLiteral("Réinitialiser le code (propriétaire)"),
         owner || !c.aUnCode);
  return m;
}

// Maps a menu key to its coroutine; a key that matches none does nothing.
void FideliteComptesScreen::choisir(const QString& cle, const CompteFidelite& c) {
  if (cle == QStringLiteral("historique"))
    lancerTache(historique(c), QStringLiteral("Historique du client"));
  else if (cle == QStringLiteral("modifier"))
    lancerTache(modifier(c), QStringLiteral("Correction du compte"));
  else if (cle == QStringLiteral("acheter"))
    lancerTache(acheterPoints(c), QStringLiteral("Achat de points"));
  else if (cle == QStringLiteral("code"))
    lancerTache(reinitialiser(c), QStringLiteral("Code secret"));
}

namespace {
RetourFormulaire retourDeComptes(FideliteComptesScreen* ecran) {
  // The sheet may outlive the screen or finish after it, so the callback holds a QPointer and
  // skips the refresh once the screen is gone.
  QPointer<FideliteComptesScreen> e(ecran);
  return RetourFormulaire{QPointer<QWidget>(ecran), [e] {
                            if (e) e->rechercher();
                          }};
}
}  // namespace

// The account is taken by value because a coroutine parameter held by reference could dangle
// across the co_await. No RetourFormulaire is passed, as the history changes nothing to refresh.
QCoro::Task<> FideliteComptesScreen::historique(CompteFidelite c) {
  auto* f = new FeuilleHistorique(this, c);
  ef::placerEnBas(f, this, 0.85);
  co_await dialogueDate::attendre(f);
}

QCoro::Task<> FideliteComptesScreen::ouvrirCompte() {
  auto* f = new FeuilleNouveauCompte(this, retourDeComptes(this));
  ef::placerEnBas(f, this, 0.85);
  co_await dialogueDate::attendre(f);
}

QCoro::Task<> FideliteComptesScreen::modifier(CompteFidelite c) {
  auto* d = new DialogueCorrection(this, c, retourDeComptes(this));
  co_await dialogueDate::attendre(d);
}

// Setting a first code goes straight to the sheet. Replacing one must pass the owner test, then
// the admin gate, before the sheet opens.
QCoro::Task<> FideliteComptesScreen::reinitialiser(CompteFidelite c) {
  QPointer<FideliteComptesScreen> self(this);
  if (c.aUnCode) {
    // The menu already disables this entry for others, but the method is public and can be called
    // without the menu, so the role is tested again.
    if (!proprietaire()) {
      ef::resultat(this, QStringLiteral("Seul le propriétaire peut remplacer un code secret existant."),
                   false);
      co_return;
    }
    bool passe = false;
    // `passe` becomes true only through the gate's own answer: a gate that is not installed, or
    // that throws, leaves it false and the sheet stays closed.
    if (gardeAdminComptes()) {
      try {
        passe =
            co_await gardeAdminComptes()(this, QStringLiteral("Réinitialiser le code secret de ") + c.client);
      } catch (const std::exception&) {
        passe = false;
      }
    }
    if (!self || !passe) co_return;
  }
  auto* f = new FeuilleCode(this, c, retourDeComptes(this));
  ef::placerEnBas(f, this, 0.85);
  co_await dialogueDate::attendre(f);
}

QCoro::Task<> FideliteComptesScreen::acheterPoints(CompteFidelite c) {
  // Value and currency are read when the sheet opens and handed to it, so its displayed rate and
  // its preview use the same figures for as long as it is open.
  const double valeur = FideliteReglagesService::valeurDuPoint();
  const QString devise = FideliteReglagesService::deviseDuPoint();
  auto* f = new FeuilleAchatPoints(this, c, valeur, devise, retourDeComptes(this));
  ef::placerEnBas(f, this, 0.85);
  co_await dialogueDate::attendre(f);
}
