/*
 * Builds the waiter list screen and runs the database work behind it. The constructor lays out the
 * header, search field, scrolling cards and add button, then starts a first load. A load fills
 * `_serveurs` and `_serveursAffiches`, and `_montrer` rebuilds the cards from the second list,
 * which the search narrows. Dialogues collect a name or a confirmation and pass it to a coroutine
 * that writes the row and then loads again. Each coroutine holds a QPointer to the screen, which
 * may be destroyed while the coroutine is suspended.
 */
#include "secteurs/restaurant/serveurs_screen.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

ServeursScreen::ServeursScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ServeursScreen"));
  setAutoFillBackground(true);
  // Comes first because the menu depends on `_secteur` and the subtitle on `_nomSuccursale`.
  lireRole();

  auto* racine = disposition::colonne(this, {}, 0);
  _menu = new QMenu(this);
  _menu->setObjectName(QStringLiteral("menuServeursListe"));
  if (estSecteur(_secteur, u"RESTAURANT")) {
    // The number is the tab SyncStatsScreen opens on: 1 for import, 0 for export.
    for (const auto& [texte, onglet] : QList<QPair<QString, int>>{
             {QStringLiteral("Importer les Serveurs"), 1}, {QStringLiteral("Exporter les Serveurs"), 0}}) {
      QAction* a = _menu->addAction(texte);
      a->setData(onglet == 1 ? QStringLiteral("Importer") : QStringLiteral("Exporter"));
      connect(a, &QAction::triggered, this, [this, onglet] {
        Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"),
                                   {{QStringLiteral("initialTab"), onglet}});
      });
    }
  }
  // planche::barre gets the address of this pointer through the options, so the search field can
  // be added to `lb` only after the bar is built.
  QVBoxLayout* lb = nullptr;
  planche::OptionsBarre o;
  o.nomRetour = QStringLiteral("retourServeurs");
  o.nomMenu = QStringLiteral("menuServeurs");
  o.colonne = &lb;
  const planche::Barre b = planche::barre(this, o, _menu);
  // Outside the RESTAURANT sector the menu has no entries, so its button is hidden.
  b.menu->setVisible(!_menu->isEmpty());
  planche::OptionsTitres t;
  t.titre = QStringLiteral("Serveurs");
  t.sousTitre = QLatin1Char(' ') + _nomSuccursale;
  t.nomSousTitre = QStringLiteral("succursaleServeurs");
  t.tailleSousTitre = 14;
  _sousTitre = planche::titres(b, t);
  QWidget* barre = b.barre;
  _recherche = saisie::champ(barre, QStringLiteral("rechercheServeurs"), QStringLiteral("Rechercher..."));
  _recherche->setToolTip(QStringLiteral("Rechercher un serveur"));
  _recherche->setMinimumHeight(40);
  _recherche->addAction(planche::loupe(), QLineEdit::LeadingPosition);
  _recherche->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 8px; }"));
  lb->addWidget(_recherche);
  racine->addWidget(barre);

  auto* defile = defilement::zone(this, QStringLiteral("defileServeurs"));
  _liste = surface::fond(defile, "transparent");
  // The last margin, 84, leaves room below the cards for the add button that floats over the list.
  _cartes = disposition::colonne(_liste, {12, 12, 12, 84}, 8);
  _vide = libelle::simple(QStringLiteral("Aucun serveur."), _liste, "discret");
  _vide->setObjectName(QStringLiteral("aucunServeur"));
  _vide->setAlignment(Qt::AlignCenter);
  // The empty-list label stays first in the layout and the stretch stays last. `_montrer` counts
  // on these two fixed items when it removes and inserts cards.
  _cartes->addWidget(_vide);
  _cartes->addStretch();
  defile->setWidget(_liste);
  racine->addWidget(defile, 1);

  auto* ajout = planche::boutonAjouter(this, "ajouterServeur", QStringLiteral("Ajouter un serveur"));
  connect(ajout, &QToolButton::clicked, this, [this] { _showAddServeurDialog(); });
  // resizeEvent uses this pointer directly, so it must be set before the widget receives its first
  // resize event.
  _ajout = ajout;

  connect(_recherche, &QLineEdit::textChanged, this, [this] { _filterServeurs(); });
  clavier::premierFocus(this, _recherche);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  // The load ends in `_montrer`, so it starts only once the list, its layout and the empty-list
  // label exist.
  lancerTache(_loadServeurs(), QStringLiteral("Serveurs"));
  suiviReception::suivre(this, {QStringLiteral("serveurs")}, [this] { return _loadServeurs(); });
}

void ServeursScreen::lireRole() {
  _nomSuccursale = preference::nomSuccursale();
  _secteur = preference::texte(QStringLiteral("secteur"), QStringLiteral("secteur"));
  // The subtitle does not exist yet when the constructor calls this, hence the test.
  if (_sousTitre) _sousTitre->setText(QLatin1Char(' ') + _nomSuccursale);
}

void ServeursScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The button belongs to no layout, so it is placed by hand, 20 pixels from the right and bottom
  // edges. In a screen 400 wide, a button 50 wide goes to x = 330.
  _ajout->move(width() - _ajout->width() - 20, height() - _ajout->height() - 20);
  _ajout->raise();
}

// Reads the branch's rows with status '0' and replaces both lists. If the query fails, a warning
// is logged and the lists and cards stay as they were.
QCoro::Task<> ServeursScreen::_loadServeurs() {
  QPointer<ServeursScreen> self(this);
  const auto idm = PreferencesStore::instance().getString(QStringLiteral("idm"));
  const auto idSuc = PreferencesStore::instance().getString(QStringLiteral("idsuc"));
  // Leaving before a number is taken means this call does not cancel a load already in progress.
  if (!idm || !idSuc) co_return;
  // Loads can overlap. If load 1 finishes after load 2 has started, `_numero` is 2, so load 1
  // drops its rows.
  const quint64 numero = ++_numero;
  Rows r;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    r = db->rawQuery(QStringLiteral("SELECT * FROM serveurs WHERE idm = ? AND id_suc = ? AND status = '0'"),
                     {*idm, *idSuc});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Serveurs non rechargés : ") + texteErreur(e);
    co_return;
  }
  // Only the latest load sets the lists.
  if (!self || numero != _numero) co_return;
  _serveurs = r;
  _serveursAffiches = r;
  _montrer();
  // Emitted once the cards are rebuilt, so a listener finds the lists and the widgets in step.
  // Failed or outdated loads emit nothing.
  Q_EMIT serveursCharges();
}

// Searches the rows in memory without a new query. Both sides are lowercased and the text may sit
// anywhere in the name: "AR" finds "Marc". An empty field keeps every row.
void ServeursScreen::_filterServeurs() {
  const QString texte = _recherche->text().toLower();
  _serveursAffiches.clear();
  for (const Row& s : _serveurs)
    if (texte.isEmpty() || s.value(QStringLiteral("nom")).toString().toLower().contains(texte))
      _serveursAffiches << s;
  _montrer();
}

void ServeursScreen::_montrer() {
  // Removes whatever lies between the label and the stretch. With three cards the count is 5, and
  // three passes bring it to 2. takeAt hands over the layout item but does not delete its widget,
  // so both are deleted here.
  while (_cartes->count() > 2) {
    QLayoutItem* it = _cartes->takeAt(1);
    delete it->widget();
    delete it;
  }
  _vide->setVisible(_serveursAffiches.isEmpty());
  for (int i = 0; i < _serveursAffiches.size(); ++i) {
    // The click handler captures this copy, so it stays valid when a later load or search replaces
    // the list.
    const Row s = _serveursAffiches[i];
    auto* carte = carte::cadre(_liste);
    carte->setAttribute(Qt::WA_StyledBackground);
    auto* h = disposition::ligne(carte, {6, 4, 6, 4});
    // The object name carries the position in the displayed list, not the id, so it can change
    // after a search.
    auto* nom = bouton::simple(s.value(QStringLiteral("nom")).toString(), carte, "transparent",
                               QStringLiteral("serveur_") + QString::number(i));
    nom->setFlat(true);
    nom->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 10px 8px; font-size: 15px; }"));
    nom->setToolTip(QStringLiteral("Modifier"));
    connect(nom, &QPushButton::clicked, this, [this, s] { _showEditServeurDialog(s); });
    h->addWidget(nom, 1);
    auto* supprimer = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), carte,
                                    QStringLiteral("supprimerServeur_") + QString::number(i));
    supprimer->setAccessibleName(QStringLiteral("Supprimer"));
    supprimer->setStyleSheet(
        QStringLiteral("QToolButton { color: #D32F2F; font-size: 20px; padding: 4px 8px; "
                       "border: none; background: transparent; }"
                       "QToolButton:focus { border: 2px solid #FFB74D; border-radius: 6px; }"));
    const QString id = s.value(QStringLiteral("id")).toString();
    connect(supprimer, &QToolButton::clicked, this, [this, id] { _showDeleteConfirmationDialog(id); });
    h->addWidget(supprimer);
    // Inserting just before the stretch keeps the cards in list order: the first goes to index 1,
    // the second to index 2.
    _cartes->insertWidget(_cartes->count() - 1, carte);
  }
}

// Builds the name dialogue shared by adding and renaming, and returns it unopened so the caller
// can fill the field first. The cast requires planche::dialogue to install a QVBoxLayout.
QDialog* ServeursScreen::_dialogueNom(const char* nom, const QString& titre, const QString& indication,
                                      const QString& libelle, std::function<void(QString)> action) {
  QDialog* d = planche::dialogue(this, nom, titre, 360, 12, false);
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  auto* champ = saisie::champ(d, QStringLiteral("nomServeur"), indication);
  champ->setToolTip(indication.trimmed());
  champ->setMinimumHeight(34);
  l->addWidget(champ);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerServeur"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* ok = bouton::simple(libelle, d, "primaire", QStringLiteral("confirmerServeur"));
  connect(ok, &QPushButton::clicked, d, [d, champ, action] {
    // The name is copied before the dialogue closes, so the action no longer depends on the field.
    const QString texte = champ->text();
    d->accept();
    action(texte);
  });
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  l->addLayout(boutons);
  clavier::actionPrincipale(d, ok);
  clavier::premierFocus(d, champ);
  return d;
}

void ServeursScreen::_showAddServeurDialog() {
  QDialog* d = _dialogueNom(
      "ajouterServeurDialogue", QStringLiteral("Ajouter "), QStringLiteral("Nom "), QStringLiteral("Ajouter"),
      [this](QString nom) { lancerTache(_addServeur(nom), QStringLiteral("Ajouter un serveur")); });
  // The signal follows the opening, so a listener receives a dialogue that planche::ouvrir has
  // already handled.
  planche::ouvrir(d);
  Q_EMIT dialogueOuvert(d);
}

// Inserts a waiter unless the name is already stored. A duplicate or an error shows a message and
// returns without reloading, since the list has not changed.
QCoro::Task<> ServeursScreen::_addServeur(QString nom) {
  QPointer<ServeursScreen> self(this);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    // Every stored row counts, deleted ones and other branches' included.
    const bool existe =
        !db->rawQuery(QStringLiteral("SELECT 1 FROM serveurs WHERE nom = ? LIMIT 1"), {nom}).isEmpty();
    if (existe) {
      if (self) BarreMessage::montrer(this, QStringLiteral("Serveur déjà existant"), 4000);
      co_return;
    }
    // The row takes idm and idsuc from the preferences, the same pair of keys that the load
    // filters on.
    DatabaseService::instance().insert(
        QStringLiteral("serveurs"),
        tablesRestaurant::ligneServeur(*db, nom, preference::texte(QStringLiteral("idm")),
                                       preference::texte(QStringLiteral("idsuc"))),
        Conflit::Replace);
  } catch (const std::exception& e) {
    if (self) BarreMessage::montrer(this, QStringLiteral("Erreur : ") + texteErreur(e), 4000);
    co_return;
  }
  if (self) co_await _loadServeurs();
}

void ServeursScreen::_showEditServeurDialog(const Row& serveur) {
  // Only the id is kept for the callback, which may run after the row reference has gone.
  const QString id = serveur.value(QStringLiteral("id")).toString();
  QDialog* d = _dialogueNom("modifierServeurDialogue", QStringLiteral("Modifier"), QStringLiteral("Nom"),
                            QStringLiteral("Modifier"), [this, id](QString nom) {
                              lancerTache(_updateServeur(id, nom), QStringLiteral("Renommer un serveur"));
                            });
  // Finds the field by the object name given in `_dialogueNom`; the two strings must stay
  // identical, or the lookup returns null.
  d->findChild<QLineEdit*>(QStringLiteral("nomServeur"))
      ->setText(serveur.value(QStringLiteral("nom")).toString());
  planche::ouvrir(d);
  Q_EMIT dialogueOuvert(d);
}

QCoro::Task<> ServeursScreen::_updateServeur(QString id, QString nom) {
  QPointer<ServeursScreen> self(this);
  try {
    // The handle is not needed here, as the write goes through the service. If this await throws,
    // the update is skipped.
    co_await DatabaseService::instance().database();
    DatabaseService::instance().update(QStringLiteral("serveurs"), {{QStringLiteral("nom"), nom}},
                                       QStringLiteral("id = ?"), {id});
  } catch (const std::exception& e) {
    if (self) BarreMessage::montrer(this, QStringLiteral("Erreur : ") + texteErreur(e), 4000);
  }
  // Runs after an error too, so the cards go back to the names actually stored.
  if (self) co_await _loadServeurs();
}

void ServeursScreen::_showDeleteConfirmationDialog(const QString& id) {
  QDialog* d =
      planche::dialogue(this, "supprimerServeurDialogue", QStringLiteral("Confirmation"), 360, 12, false);
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  l->addWidget(libelle::simple(QStringLiteral("Voulez-vous vraiment supprimer ce serveur ?"), d));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerServeur"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* supprimer =
      bouton::simple(QStringLiteral("Supprimer"), d, "danger", QStringLiteral("confirmerServeur"));
  connect(supprimer, &QPushButton::clicked, this, [this, d, id] {
    d->accept();
    lancerTache(_deleteServeur(id), QStringLiteral("Supprimer un serveur"));
  });
  boutons->addWidget(annuler);
  boutons->addWidget(supprimer);
  l->addLayout(boutons);
  // Focus starts on the cancel button, so a key pressed straight after opening does not land on
  // the delete button.
  clavier::premierFocus(d, annuler);
  planche::ouvrir(d);
  Q_EMIT dialogueOuvert(d);
}

QCoro::Task<> ServeursScreen::_deleteServeur(QString id) {
  QPointer<ServeursScreen> self(this);
  try {
    co_await DatabaseService::instance().database();
    // The row is marked, not removed: status '1' takes it out of the load, which selects '0',
    // while its name still counts in the duplicate check of `_addServeur`.
    DatabaseService::instance().update(QStringLiteral("serveurs"),
                                       {{QStringLiteral("status"), QStringLiteral("1")}},
                                       QStringLiteral("id = ?"), {id});
  } catch (const std::exception& e) {
    if (self) BarreMessage::montrer(this, QStringLiteral("Erreur : ") + texteErreur(e), 4000);
  }
  if (self) co_await _loadServeurs();
}
