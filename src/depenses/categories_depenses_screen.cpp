/*
 * Shows the firm's expense categories and lets an administrator add or remove them. _charger()
 * reads the list and the role, stores both in the page's fields and hands over to montrer(), which
 * rebuilds the rows from those fields alone. _ajouter() and _supprimer() change no row themselves:
 * they call the service and then load again, so the page shows what the service returns. The
 * coroutines may outlive the page, so they hold a QPointer to it and test it after a wait before
 * touching a member.
 */
#include "depenses/categories_depenses_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/categories_depenses_service.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"

namespace ed = elementsDepenses;

CategoriesDepensesScreen::CategoriesDepensesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CategoriesDepensesScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QWidget* barre = ed::barre(this, QStringLiteral("Catégories de dépenses"), nullptr, &droite);
  racine->addWidget(barre);
  // The back button is found by its object name in the shared bar, and the navigator is looked up
  // on click; without one the click does nothing.
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, [this] {
    if (auto* n = Navigateur::de(this)) n->back();
  });
  auto* actualiser =
      bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), barre, QStringLiteral("actualiser"));
  actualiser->setAccessibleName(QStringLiteral("Actualiser"));
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_charger(), QStringLiteral("Catégories")); });
  droite->addWidget(actualiser);

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {16, 12, 16, 12}, 10);
  _ligneAjout = new QWidget(corps);
  auto* h = disposition::ligne(_ligneAjout, {});
  auto* bloc = disposition::colonne(2);
  auto* libelle = new QLabel(QStringLiteral("Nouvelle catégorie"), _ligneAjout);
  bloc->addWidget(libelle);
  _champ = new QLineEdit(_ligneAjout);
  _champ->setObjectName(QStringLiteral("nouvelleCategorie"));
  _champ->setPlaceholderText(QStringLiteral("Ex. : Frais de transport"));
  libelle->setBuddy(_champ);
  bloc->addWidget(_champ);
  h->addLayout(bloc, 1);
  auto* ajouter =
      bouton::simple(QStringLiteral("+  Ajouter"), _ligneAjout, "primaire", QStringLiteral("ajouter"));
  h->addWidget(ajouter, 0, Qt::AlignBottom);
  connect(ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(_ajouter(), QStringLiteral("Catégories")); });
  connect(_champ, &QLineEdit::returnPressed, this,
          [this] { lancerTache(_ajouter(), QStringLiteral("Catégories")); });
  // Both this line and the notice below stay hidden until montrer() runs, because the role is not
  // known before the first load.
  _ligneAjout->hide();
  col->addWidget(_ligneAjout);
  _reserve =
      new QLabel(QStringLiteral("Seul un Administrateur peut ajouter ou supprimer une catégorie."), corps);
  _reserve->setObjectName(QStringLiteral("reserve"));
  QFont fi = _reserve->font();
  fi.setItalic(true);
  _reserve->setFont(fi);
  _reserve->setProperty("role", "discret");
  _reserve->hide();
  col->addWidget(_reserve);
  _compte = new QLabel(corps);
  _compte->setObjectName(QStringLiteral("compte"));
  _compte->setProperty("role", "discret");
  col->addWidget(_compte);

  // Page 0 is the list and page 1 the waiting page: _charger() and montrer() switch by these
  // numbers, so the two must be added in this order.
  _pile = new QStackedWidget(corps);
  _pile->addWidget(ecranDepenses::listeDefilante(_pile, QString(), QMargins(0, 0, 0, 0), &_liste));
  _liste->setSpacing(0);
  ecranDepenses::ajouterAttente(_pile);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  clavier::premierFocus(this, _champ);
  clavier::actionPrincipale(this, actualiser);
  clavier::retour(this);
  lancerTache(_charger(), QStringLiteral("Catégories"));
  suiviReception::suivre(this, {QStringLiteral("categories_depenses")}, [this] { return _charger(); });
}

// _numero lets the newest load win: if load 4 is still waiting when load 5 starts, 4 resumes,
// finds 5 and leaves without touching the list, and 5 draws its own result.
QCoro::Task<> CategoriesDepensesScreen::_charger() {
  QPointer<CategoriesDepensesScreen> self(this);
  const quint64 numero = ++_numero;
  _chargement = true;
  _pile->setCurrentIndex(1);
  const bool admin = PreferencesStore::instance().texte(QStringLiteral("role")) == QLatin1String("Admin");
  CategoriesDepensesService service;
  Rows r;
  // A failure here is only logged: r stays empty and the steps below still run, so the waiting
  // page gives way to the empty text.
  try {
    r = co_await service.getCategories();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Catégories de dépenses non lues : ") + texteErreur(e);
  }
  // self comes first in the test, since _numero belongs to the page and may be gone with it.
  if (!self || numero != _numero) co_return;
  _categories = r;
  _admin = admin;
  _chargement = false;
  montrer();
  Q_EMIT charge();
}

// Return in the field and the button both lead here. The field is emptied only after a successful
// addition, so a refused label stays there to be corrected.
QCoro::Task<> CategoriesDepensesScreen::_ajouter() {
  QPointer<CategoriesDepensesScreen> self(this);
  const QString texte = _champ->text().trimmed();
  if (texte.isEmpty()) co_return;
  CategoriesDepensesService service;
  bool ok = false;
  try {
    ok = co_await service.ajouter(texte);
  } catch (const std::exception&) {
    co_return;  // a failed request leaves the list as it is, without a message
  }
  if (!self) co_return;
  if (!ok) {
    ed::info(this, QStringLiteral("Cette catégorie existe déjà."));
    co_return;
  }
  _champ->clear();
  co_await _charger();
}

// The row is taken by value: a load finishing while the question is open replaces _categories, and
// the copy still holds the label and iu asked about.
QCoro::Task<> CategoriesDepensesScreen::_supprimer(Row categorie) {
  QPointer<CategoriesDepensesScreen> self(this);
  const QString libelle = categorie.value(QStringLiteral("libelle")).toString();
  const bool oui =
      co_await ed::confirmer(this, QStringLiteral("Supprimer"),
                             QStringLiteral("Supprimer la catégorie « ") + libelle + QStringLiteral(" » ?"),
                             QStringLiteral("Supprimer"), true);
  if (!self || !oui) co_return;
  CategoriesDepensesService service;
  try {
    co_await service.supprimer(categorie.value(QStringLiteral("iu")).toString());
  } catch (const std::exception&) {
    co_return;
  }
  if (self) co_await _charger();
}

void CategoriesDepensesScreen::montrer() {
  _ligneAjout->setVisible(_admin);
  _reserve->setVisible(!_admin);
  _compte->setText(QString::number(_categories.size()) + QStringLiteral(" catégorie(s)"));
  cadreRegistre::vider(_liste);
  if (_categories.isEmpty()) {
    auto* vide =
        libelle::simple(QStringLiteral("Aucune catégorie."), nullptr, "discret", QStringLiteral("vide"));
    _liste->addWidget(vide);
  }
  for (const Row& c : _categories) {
    auto* ligne = new QFrame;
    ligne->setObjectName(QStringLiteral("ligneCategorie"));
    ligne->setFrameShape(QFrame::NoFrame);
    auto* h = disposition::ligne(ligne, {4, 8, 4, 8});
    h->addWidget(new QLabel(QStringLiteral("🏷")));
    auto* textes = disposition::colonne(0);
    auto* l = new QLabel(c.value(QStringLiteral("libelle")).toString());
    // Without this, QLabel would guess the format, and a label holding HTML tags would be drawn as
    // markup instead of as typed.
    l->setTextFormat(Qt::PlainText);
    textes->addWidget(l);
    const QString type = c.value(QStringLiteral("type_defaut")).toString();
    if (!type.isEmpty()) {
      auto* t = new QLabel(type);
      t->setProperty("role", "petit");
      textes->addWidget(t);
    }
    h->addLayout(textes, 1);
    const QString iu = c.value(QStringLiteral("iu")).toString();
    // The defaults the service serves from memory have an empty iu, by which supprimer() could not
    // find them, so they get no button even for an administrator.
    if (_admin && !iu.isEmpty()) {
      auto* suppr =
          bouton::simple(QStringLiteral("Supprimer"), nullptr, "danger", QStringLiteral("supprimer_") + iu);
      // c is captured by copy because the loop variable refers into _categories, which the next
      // load replaces.
      connect(suppr, &QPushButton::clicked, this,
              [this, c] { lancerTache(_supprimer(c), QStringLiteral("Catégories")); });
      h->addWidget(suppr);
    }
    _liste->addWidget(ligne);
    auto* sep = new QFrame;
    sep->setFrameShape(QFrame::HLine);
    sep->setProperty("role", "separateur");
    _liste->addWidget(sep);
  }
  // The stretch takes the spare height, so that a short list stays at the top.
  _liste->addStretch();
  _pile->setCurrentIndex(0);
}
