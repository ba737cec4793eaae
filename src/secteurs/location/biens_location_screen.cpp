/*
 * Shows the goods a firm rents out as a grid of cards and runs the dialogs that add, edit, delete,
 * rent, bill and close them. A load reads the goods into _biens and the ends of their rentals into
 * _fins; the search text narrows _biens to _affiches, which the model hands to the card painter. A
 * tap picks its dialog from the state of the rental, a swipe leads to editing or deletion. The
 * dialogs write through _service, and a card shows a change once the goods have been read again.
 * The coroutines hold the board and its dialogs by QPointer and test them before using them after
 * a wait, because the user may have closed either meanwhile.
 */
#include "secteurs/location/biens_location_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/categories_produits.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/fournisseur_theme.h"
#include "ui/grille_tuiles.h"
#include "ui/icone_theme.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace biensLocationScreen {
namespace {

// These roles are the contract between the model's lambda in the constructor, which answers them,
// and Carte::paint, which asks for them. They start above Qt::UserRole so that they cannot collide
// with Qt's own roles.
constexpr int kRoleEtat = Qt::UserRole + 1;
constexpr int kRolePrix = Qt::UserRole + 2;
constexpr int kRoleClient = Qt::UserRole + 3;
// Pixels taken off the right and bottom of a cell when its card is drawn, which leaves the gap
// between neighbours.
constexpr int kEcart = 2;
const QColor kBleuLoue{0x15, 0x65, 0xC0};
const QColor kLibreSombre{0x37, 0x47, 0x4F};

// Adds a caption and then its field to `l`, so the order of the calls is the order on screen. The
// field belongs to `parent`; the caption doubles as the accessible name because the label is a
// separate widget.
QLineEdit* champ(const QString& libelle, const char* nom, QWidget* parent, QVBoxLayout* l) {
  l->addWidget(libelle::enveloppe(libelle, parent, "petit"));
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(nom));
  e->setAccessibleName(libelle);
  e->setMinimumHeight(36);
  l->addWidget(e);
  return e;
}

// The combo twin of champ(). It comes back with nothing selected, so currentText() is empty until
// the caller or the user chooses: a form submitted untouched sends an empty value rather than the
// first entry.
QComboBox* liste(const QString& libelle, const char* nom, const QStringList& valeurs, QWidget* parent,
                 QVBoxLayout* l) {
  l->addWidget(libelle::enveloppe(libelle, parent, "petit"));
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(nom));
  c->setAccessibleName(libelle);
  c->setMinimumHeight(36);
  c->addItems(valeurs);
  c->setPlaceholderText(libelle);
  // Filling an empty combo box selects its first entry, so the selection is cleared after
  // addItems; before it, the call would have no effect. The placeholder shows only while the index
  // is -1.
  c->setCurrentIndex(-1);
  l->addWidget(c);
  return c;
}

QPushButton* boutonAction(const QString& texte, const char* nom, const char* role, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, role, QLatin1String(nom));
  b->setMinimumHeight(36);
  return b;
}

// The dialogs' closing row: "Annuler" rejects, the action is the caller's.
QPushButton* rangee(QDialog* d, QVBoxLayout* l, const char* nomAnnuler, const QString& texte, const char* nom,
                    const char* role) {
  // The action button is returned unconnected, so the caller decides whether a click closes the
  // dialog. Forms use this to stay open when an entry is refused.
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = boutonAction(QStringLiteral("Annuler"), nomAnnuler, "discret", d);
  auto* action = boutonAction(texte, nom, role, d);
  boutons->addWidget(annuler);
  boutons->addWidget(action);
  l->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  return action;
}

// Draws six vertical bars on a grid of 18 units scaled to the icon's width: at 36 pixels a unit is
// 2, so the bar at 3 stands at x = 6 and runs from y = 8 to y = 28. The colour comes from the
// caller, so none is fixed here.
QIcon scanner() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setPen(QPen(c, 1.6));
    const double u = t.width() / 18;
    for (double x : {3.0, 5.0, 8.0, 9.5, 12.0, 14.5})
      p.drawLine(QPointF(x * u, 4 * u), QPointF(x * u, 14 * u));
  });
}

QString prix(const Row& b) {
  return montants::formatChamp(b, "prix") + QStringLiteral(" / ") + enTexte::champ(b, "frequence");
}

// The dates of a running rental as the good's row holds them.
QStringList periode(const Row& b) {
  const QString f = enTexte::champ(b, "frequence");
  const bool heure = f == QLatin1String("Heure");
  // Only hourly and daily rentals have dates to show. For another frequency the list is empty, and
  // callers that append it or loop over it simply add nothing.
  if (!heure && f != QLatin1String("Jour")) return {};
  const auto moment = [&b, heure](const char* jour, const char* h) {
    return enTexte::champ(b, jour) + QLatin1Char(' ') + (heure ? enTexte::champ(b, h) : QString());
  };
  // The start is listed without a test, the end only when the row holds one, so the result has one
  // or two lines.
  QStringList l{QStringLiteral("Début : ") + moment("date_debut", "heure_debut")};
  // A rental still running has no end yet: its row holds "no" there, which is no date to show.
  const QString fin = enTexte::champ(b, "date_fin").trimmed();
  if (!fin.isEmpty() && fin != QLatin1String("no"))
    l << QStringLiteral("fin : ") + moment("date_fin", "heure_fin");
  return l;
}

// A card: its colour tells the good's state; dragged, it uncovers the band of its swipe.
class Carte : public DelegueTuile {
 public:
  using DelegueTuile::DelegueTuile;
  // Works from the index's roles alone and never reaches the board. Colours are chosen at each
  // painting, which is why a change of theme needs a redraw but no reload.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    using E = BiensLocationScreen::EtatCarte;
    const bool sombre = theme::estSombre();
    // The state travels through the QVariant as an int and is cast back here, so the model must
    // store a value of this same enum.
    const auto etat = E(index.data(kRoleEtat).toInt());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Keeps the painting inside the card's own cell, whatever rectangle the swipe gives the card
    // below.
    p->setClipRect(option.rect);
    const QRectF r =
        bande(p, option, index, QRectF(option.rect).adjusted(0.5, 0.5, -0.5 - kEcart, -0.5 - kEcart),
              QStringLiteral("✎\nModifier"), QStringLiteral("🗑\nSupprimer"));
    // The order of the tests is the priority: late wins over rented, and the theme matters only
    // for a free good. A late card is therefore red in the dark theme too.
    carte(p, option, r,
          etat == E::EnRetard ? theme::kRougeErreur
          : etat == E::Loue   ? kBleuLoue
          : sombre            ? kLibreSombre
                              : QColor(Qt::white));
    // Late and rented cards have a strong fill in both themes and take white text; a free card
    // follows the theme, so its text does as well.
    p->setPen(etat == E::Libre ? theme::couleurs().texte : QColor(Qt::white));
    QList<Ligne> textes{{index.data(Qt::DisplayRole).toString(), 16}, {index.data(kRolePrix).toString(), 12}};
    // The client is shown only while a rental is running; a free card keeps two lines.
    if (etat != E::Libre) textes.append({index.data(kRoleClient).toString(), 11});
    lignes(p, option, r, textes);
    p->restore();
  }
};
}  // namespace
}  // namespace biensLocationScreen

// The order of construction matters: the bar, the search field, the model and the grid must exist
// before _init starts, because a load reads the search text, fills the model, sizes the grid and
// writes the subtitle.
BiensLocationScreen::BiensLocationScreen(QWidget* parent) : QWidget(parent), _service(ContexteBiens::lire()) {
  // Set first because _init awaits it. The setter inside it writes to _sousTitre, which
  // _construireBarre creates before _init is launched.
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("BiensLocationScreen"));
  setAutoFillBackground(true);
  const QDateTime t = horloge::maintenant();
  // Months count from 1 and the list from 0: June is 6 and reads entry 5. This month and year are
  // the first choice offered by the rent payment dialog, until the user picks others there.
  _moisChoisi = BiensService::mois().value(t.date().month() - 1);
  _anneeChoisie = QString::number(t.date().year());

  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(_construireBarre());
  auto* corps = disposition::colonne(nullptr, {10, 10, 10, 10}, 8);
  _recherche = saisie::champ(this, QStringLiteral("rechercheBiens"), QStringLiteral("Rechercher..."));
  _recherche->setAccessibleName(QStringLiteral("Rechercher..."));
  _recherche->setMinimumHeight(36);
  _recherche->addAction(planche::loupe(), QLineEdit::LeadingPosition);
  _recherche->addAction(biensLocationScreen::scanner(), QLineEdit::TrailingPosition);
  corps->addWidget(_recherche);

  // Turns a goods row into what a card needs. The state is worked out against the clock when its
  // role is asked for, not stored with the row, so a card can turn late without the goods being
  // read again.
  _modele = new ModeleLignes(
      QStringLiteral("id"),
      [this](const Row& b, int, int role) -> QVariant {
        switch (role) {
          case Qt::DisplayRole:
          case Qt::AccessibleTextRole:
            return enTexte::champ(b, "nom");
          case biensLocationScreen::kRolePrix:
            return biensLocationScreen::prix(b);
          case biensLocationScreen::kRoleClient:
            return enTexte::champ(b, "client");
          case biensLocationScreen::kRoleEtat:
            return int(etat(b));
          default:
            return {};
        }
      },
      this);
  GrilleTuiles::Options grille;
  // Passed as a function, not a number, because the column count depends on the board's width at
  // the time it is asked for.
  grille.colonnes = [this] { return colonnes(); };
  grille.nomMenu = QStringLiteral("actionsBien");
  _grille = new GrilleTuiles(std::move(grille), this);
  _grille->setObjectName(QStringLiteral("grilleBiens"));
  _grille->setModel(_modele);
  _grille->setItemDelegate(new biensLocationScreen::Carte(_grille));
  _grille->setProperty("role", "transparent");
  // The grid reports a rank among the displayed cards. It is turned into a row through the model,
  // not through _biens, whose ranks differ as soon as a search filters the list.
  connect(_grille, &GrilleTuiles::ouverte, this, [this](int rang) { _ouvrirCarte(_modele->ligne(rang)); });
  connect(_grille, &GrilleTuiles::glissee, this,
          [this](int rang, bool droite) { _glisser(_modele->ligne(rang), droite); });
  corps->addWidget(_grille, 1);
  racine->addLayout(corps, 1);

  _attente = new Anneau(36, this);
  _attente->setObjectName(QStringLiteral("envoiBiensEnCours"));
  _attente->hide();

  _ajout = planche::boutonAjouter(this, "ajouterBien", QStringLiteral("Ajouter un bien"));
  connect(_ajout, &QToolButton::clicked, this, [this] { _ouvrirAjout(); });

  connect(_recherche, &QLineEdit::textChanged, this, [this] { _filterTables(); });
  // The theme provider may be absent, hence the test. Redrawing is enough because Carte::paint
  // picks its colours anew.
  if (auto* tp = FournisseurTheme::instance())
    connect(tp, &FournisseurTheme::modeChange, this, [this] { _modele->redessiner(); });
  clavier::premierFocus(this, _recherche);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  // A constructor cannot await, so the first load is launched as a task and the board appears
  // empty until it ends.
  lancerTache(_init(), QStringLiteral("Ouverture des biens en location"));
  // The same _init serves as the reload for these tables, so it has to stay repeatable: it must
  // not build widgets or add connections.
  suiviReception::suivre(
      this, {QStringLiteral("biens"), QStringLiteral("categories"), QStringLiteral("paiementloyer")},
      [this] { return _init(); });
}

BiensLocationScreen::~BiensLocationScreen() {
  // The view's model reads this board's state: it goes while the board is still whole.
  GrilleTuiles* grille = _grille;
  // Cleared before the delete so that _dimensionner, which tests this pointer, does nothing if it
  // is reached while the view is being torn down.
  _grille = nullptr;
  delete grille;
}

QListView* BiensLocationScreen::grille() const { return _grille; }

// Runs its steps one after the other and leaves as soon as the board is gone. A failed read of the
// goods or the categories is logged and does not stop the rest, so _ouvert means that the opening
// has run to its end, not that both reads succeeded.
QCoro::Task<> BiensLocationScreen::_init() {
  QPointer<BiensLocationScreen> self(this);
  // The loads wait for the tables, which an older database may lack.
  co_await BiensService::preparerTables();
  if (!self) co_return;
  co_await _fetchTables();
  if (!self) co_return;
  try {
    // categories() is a plain call that cannot wait, so the opening of the database is awaited
    // before it. _fetchTables and the count do the same.
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    // Assigned only when the read succeeds; after an exception the previous list stays in use.
    _categories = _service.categories();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Catégories non rechargées : ") + texteErreur(e);
  }
  if (!self) co_return;
  co_await lireNombreVentes();
  if (self) _ouvert = true;
}

QWidget* BiensLocationScreen::_construireBarre() {
  _menu = new QMenu(this);
  _menu->setObjectName(QStringLiteral("menuBiensListe"));
  // The menu actions outlive this function, so they capture this helper by value; a reference to
  // it would dangle when they are triggered.
  const auto pousser = [this](const QString& page, const QVariantMap& args) {
    Navigateur::de(this)->push(page, args);
  };
  // Import and export open the same page and differ only in the tab asked for: 1 here, 0 for the
  // export.
  _menu->addAction(QStringLiteral("Importer les Biens"), this, [pousser] {
    pousser(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  });
  _menu->addAction(QStringLiteral("Exporter les Biens"), this, [pousser] {
    pousser(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  });
  _menu->addAction(QStringLiteral("Ventes"), this,
                   [pousser] { pousser(QStringLiteral("VentesScreen"), {}); });
  planche::OptionsBarre o;
  o.nomRetour = QStringLiteral("retourBiens");
  o.nomMenu = QStringLiteral("menuBiens");
  o.nommes = true;
  const planche::Barre b = planche::barre(this, o, _menu);
  planche::OptionsTitres t;
  t.titre = QStringLiteral("Location");
  t.nomTitre = QStringLiteral("titreBiens");
  // A placeholder until the count has been read; the setter in comptage() replaces it.
  t.sousTitre = QStringLiteral("0 bien·s");
  t.nomSousTitre = QStringLiteral("nombreBiens");
  t.enveloppe = true;
  _sousTitre = planche::titres(b, t);
  return b.barre;
}

// The lower bounds are inclusive: 1200 pixels give 8 columns, 1199 give 6, 800 still 6, and 799
// give 3.
int BiensLocationScreen::colonnes() const {
  const int w = width();
  if (w >= 1200) return 8;
  if (w >= 800) return 6;
  return 3;
}

// A good that is not rented is free whatever _fins holds. For a rented one, a missing entry in
// _fins is passed on as nullopt, so the card still shows as rented or late and never as free.
BiensLocationScreen::EtatCarte BiensLocationScreen::etat(const Row& bien) const {
  if (!BiensService::loue(bien)) return EtatCarte::Libre;
  const auto it = _fins.constFind(enTexte::champ(bien, "iu"));
  const std::optional<FinLocation> fin = it == _fins.cend() ? std::nullopt : std::optional(*it);
  return BiensService::retard(bien, fin, horloge::maintenant()).enRetard ? EtatCarte::EnRetard
                                                                         : EtatCarte::Loue;
}

// Does nothing once the destructor has cleared _grille.
void BiensLocationScreen::_dimensionner() {
  if (_grille) _grille->dimensionner();
}

// The add button and the waiting ring are positioned by hand rather than by the layout, so they
// have to be placed again at each new size. The grid follows because its column count depends on
// the width.
void BiensLocationScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  planche::placer(this, _ajout, _attente);
  _dimensionner();
}

void BiensLocationScreen::_barre(const QString& texte, const QColor& fond) {
  BarreMessage::montrer(this, texte, 4000, fond);
}

void BiensLocationScreen::_echec(const QString& prefixe, const std::exception& e) {
  _barre(prefixe + texteErreur(e), theme::kRougeErreur);
}

// ---------------------------------------------------------------------------------------------
// Loads

QCoro::Task<> BiensLocationScreen::_fetchTables() {
  QPointer<BiensLocationScreen> self(this);
  // Each load takes a number. If load 1 is still waiting when load 2 starts, _numero becomes 2;
  // load 1 then finds 1 against 2 and leaves the board alone.
  const quint64 numero = ++_numero;
  // The results are gathered in locals and reach the members only at the end, so a failed or
  // outdated load leaves the displayed goods untouched.
  Rows lignes;
  QHash<QString, FinLocation> fins;
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    lignes = _service.biens();
    // Has its own handler so that a failure here costs only the ends of the rentals: the user is
    // told, `fins` stays empty and the goods are still shown.
    try {
      fins = BiensService::finsLocation(lignes);
    } catch (const std::exception& e) {
      _echec(QStringLiteral("Erreur récupération client : "), e);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Biens non rechargés : ") + texteErreur(e);
    // Without goods there is nothing to show: the previous board remains and biensCharges is not
    // emitted.
    co_return;
  }
  // Only the latest load sets the board: an older one finishing late is dropped.
  if (numero != _numero) co_return;
  _biens = lignes;
  _fins = fins;
  // Filters with the text as it stands now, since the user may have typed during the wait.
  _affiches = BiensService::filtrer(_biens, _recherche->text());
  _montrer();
  // Emitted after the model has been filled, so a listener finds the new cards in place.
  Q_EMIT biensCharges();
}

// Bundles what a count needs: the owner, the reader, the setter, the prefix of an error and the
// log function. The reader and the setter capture the board itself, so the result must not be used
// beyond the board's life.
ComptageVentes BiensLocationScreen::comptage() {
  return {this,
          [this]() -> QCoro::Task<std::optional<double>> {
            // A lambda's captures live in the closure and not in the coroutine's frame. This local
            // pointer does live in the frame, so it can still be tested after the wait if the
            // board and its closure are gone.
            QPointer<BiensLocationScreen> self(this);
            co_await DatabaseService::instance().database();
            if (!self) co_return std::nullopt;
            const int n = _service.compter();
            // A negative count means there is no figure to give and becomes nullopt; 0 is a real
            // count and is passed on.
            if (n < 0) co_return std::nullopt;
            co_return n;
          },
          [this](double n) {
            _nombre = int(n);
            _sousTitre->setText(QString::number(_nombre) + QStringLiteral(" bien·s"));
          },
          QStringLiteral("Erreur lors du comptage des ventes : "),
          [](const QString& ligne) { qDebug().noquote() << ligne; }};
}

// Works on the goods already in memory, so typing in the search field does not read the database.
void BiensLocationScreen::_filterTables() {
  _affiches = BiensService::filtrer(_biens, _recherche->text());
  _montrer();
}

// Shared by loading and searching. The grid is sized after the model is filled, so that it is
// measured with the rows it will show.
void BiensLocationScreen::_montrer() {
  _modele->remplacer(_affiches);
  _dimensionner();
}

QCoro::Task<> BiensLocationScreen::_envoyer() {
  QPointer<BiensLocationScreen> self(this);
  // Counts the sends under way, because changes can follow each other before the server answers.
  // With two running, the first to finish brings 2 down to 1 and the ring stays; the second
  // reaches 0, hides it and emits envoisFinis.
  ++_envois;
  _attente->show();
  // Brings the ring above its sibling widgets, the grid among them, which would otherwise cover
  // it.
  _attente->raise();
  co_await BiensService::envoyer();
  if (!self) co_return;
  if (--_envois == 0) {
    _attente->hide();
    Q_EMIT envoisFinis();
  }
}

// Every change of a good: the goods go to the server, the board and its count are read again.
QCoro::Task<> BiensLocationScreen::_apresChangement() {
  QPointer<BiensLocationScreen> self(this);
  // Launched, not awaited: the board is refreshed from the local data at once, while the send goes
  // on by itself.
  lancerTache(_envoyer(), QStringLiteral("Envoi des biens"));
  co_await _fetchTables();
  if (self) co_await lireNombreVentes();
}

// A sound that fails is reported and goes no further, so the receipt still opens and a settled
// delay is still confirmed after it.
void BiensLocationScreen::jouerSonClic() {
  try {
    LecteurSon::instance().jouer(sons::kLivechat);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
}

void BiensLocationScreen::_ouvrirRecu() {
  jouerSonClic();
  Navigateur::de(this)->push(QStringLiteral("ImprimerScreen"));
}

// ---------------------------------------------------------------------------------------------
// Dialogs

QDialog* BiensLocationScreen::_dialogue(const char* nom, const QString& titre) {
  // The callers cast the layout of this dialog to QVBoxLayout without a check, so
  // planche::dialogue has to keep giving it one.
  return planche::dialogue(this, nom, titre, 380, 8, true, QStringLiteral("titreDialogue"));
}

// The signal follows the opening, so a listener receives a dialog that is already built and
// opened.
void BiensLocationScreen::_ouvrir(QDialog* d) {
  planche::ouvrir(d);
  Q_EMIT dialogueOuvert(d);
}

// Opens its own dialog and closes no other. After a refused entry the form therefore stays
// underneath with what was typed.
void BiensLocationScreen::showMyModal(const QString& message) {
  QDialog* d = _dialogue("informationBiens", QStringLiteral("Information"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  auto* texte = libelle::enveloppe(message, d);
  texte->setObjectName(QStringLiteral("texteInformation"));
  l->addWidget(texte);
  auto* ok = biensLocationScreen::boutonAction(QStringLiteral("OK"), "okInformation", "primaire", d);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(ok, 0, Qt::AlignRight);
  clavier::actionPrincipale(d, ok);
  _ouvrir(d);
}

void BiensLocationScreen::_ouvrirAjout() {
  try {
    // Read again at each opening so that categories added since the last load are offered. A
    // failure keeps the list from before.
    _categories = _service.categories();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Catégories non rechargées : ") + texteErreur(e);
  }
  QDialog* d = _dialogue("ajouterBien", QStringLiteral("Ajouter un bien"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  auto* nom = biensLocationScreen::champ(QStringLiteral("Nom du bien"), "nomBien", d, l);
  auto* categorie =
      biensLocationScreen::liste(QStringLiteral("Catégorie"), "categorieBien", _categories, d, l);
  auto* prix = biensLocationScreen::champ(QStringLiteral("Prix"), "prixBien", d, l);
  auto* tva = biensLocationScreen::champ(QStringLiteral("TVA"), "tvaBien", d, l);
  auto* devise =
      biensLocationScreen::liste(QStringLiteral("Devise"), "deviseBien", BiensService::devises(), d, l);
  // findText gives -1 when the firm's currency is not in the list, which leaves the box with no
  // selection.
  devise->setCurrentIndex(devise->findText(devisesEntreprise::deFirme()));
  auto* frequence = biensLocationScreen::liste(QStringLiteral("Fréquence de location"), "frequenceBien",
                                               BiensService::frequences(), d, l);
  auto* ajouter = biensLocationScreen::rangee(d, l, "annulerBien", QStringLiteral("Ajouter"),
                                              "confirmerAjouterBien", "primaire");
  // The fields are captured as pointers and read at the click, so the entry holds what the form
  // shows then. They live as long as the button that triggers this, since both belong to the
  // dialog.
  connect(ajouter, &QPushButton::clicked, this, [=, this] {
    _enregistrer(
        d,
        {nom->text(), categorie->currentText(), prix->text(), tva->text(), devise->currentText(),
         frequence->currentText()},
        [this](const SaisieBien& s) {
          // An empty string tells _enregistrer that there is nothing to say. A name already taken
          // is not an exception here but a notice, so the form closes and the message follows.
          return _service.ajouter(s) ? QString()
                                     : QLatin1Char('"') + s.nom + QStringLiteral("\" existe déjà.");
        },
        QStringLiteral("Ajout d'un bien"));
  });
  clavier::actionPrincipale(d, ajouter);
  clavier::premierFocus(d, nom);
  _ouvrir(d);
}

// Common end of the add and edit forms, with three outcomes. A RefusBiens keeps the form open and
// reloads nothing; a normal return closes it and shows the notice if there is one; another
// exception closes it with an error bar. The last two go on to the reload.
void BiensLocationScreen::_enregistrer(QDialog* d, const SaisieBien& s,
                                       const std::function<QString(const SaisieBien&)>& ecrire,
                                       const QString& tache) {
  try {
    // The write comes before accept() so that a refusal leaves the form on screen to be corrected.
    const QString avis = ecrire(s);
    d->accept();
    if (!avis.isEmpty()) showMyModal(avis);
  } catch (const RefusBiens& r) {
    showMyModal(r.message());
    return;
  } catch (const std::exception& e) {
    d->accept();
    _echec(QStringLiteral("Erreur : "), e);
  }
  // Reached after an unexpected failure as well, so the board shows what the database really
  // holds.
  lancerTache(_apresChangement(), tache);
}

void BiensLocationScreen::_showEditDialog(const Row& bien) {
  QDialog* d = _dialogue("modifierBien", QStringLiteral("Modifier"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  auto* nom = biensLocationScreen::champ(QStringLiteral("Nom"), "nomBien", d, l);
  nom->setText(enTexte::champ(bien, "nom"));
  auto* prix = biensLocationScreen::champ(QStringLiteral("Prix"), "prixBien", d, l);
  // The stored price is read as a number and written back in the French format, so the field
  // starts in the notation used by the other amounts on this board.
  prix->setText(montants::formatFr(lecteurNombre::champ(bien, "prix")));
  auto* tva = biensLocationScreen::champ(QStringLiteral("TVA"), "tvaBien", d, l);
  tva->setText(montants::formatQuantiteFr(lecteurNombre::champ(bien, "tva")));
  // The good's own category is passed along with the list because the findText below selects
  // nothing for a value the list lacks, and saving would then send an empty category.
  auto* categorie = biensLocationScreen::liste(
      QStringLiteral("Catégorie"), "categorieBien",
      categoriesProduits::avecLaSienne(_categories, enTexte::champ(bien, "categorie")), d, l);
  categorie->setCurrentIndex(categorie->findText(enTexte::champ(bien, "categorie")));
  auto* devise =
      biensLocationScreen::liste(QStringLiteral("Devise"), "deviseBien", BiensService::devises(), d, l);
  devise->setCurrentIndex(devise->findText(enTexte::champ(bien, "devise")));
  auto* frequence = biensLocationScreen::liste(QStringLiteral("Fréquence"), "frequenceBien",
                                               BiensService::frequences(), d, l);
  frequence->setCurrentIndex(frequence->findText(enTexte::champ(bien, "frequence")));
  auto* enregistrer = biensLocationScreen::rangee(d, l, "annulerBien", QStringLiteral("Enregistrer"),
                                                  "enregistrerBien", "primaire");
  // Taken out now because `bien` is a reference that may be gone by the time the user clicks; the
  // handler keeps its own copy of the id.
  const qint64 id = bien.value(QStringLiteral("id")).toLongLong();
  connect(enregistrer, &QPushButton::clicked, this, [=, this] {
    _enregistrer(
        d,
        {nom->text(), categorie->currentText(), prix->text(), tva->text(), devise->currentText(),
         frequence->currentText()},
        [this, id](const SaisieBien& s) {
          // Editing has no notice of its own, so the empty string lets the form close silently. A
          // refusal arrives as an exception and is handled by _enregistrer.
          _service.modifier(id, s);
          return QString();
        },
        QStringLiteral("Modification d'un bien"));
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, nom);
  _ouvrir(d);
}

void BiensLocationScreen::_confirmerSuppression(const Row& bien) {
  QDialog* d = _dialogue("supprimerBien",
                         QStringLiteral("Supprimer ") + enTexte::champ(bien, "nom") + QStringLiteral(" ?"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  l->addWidget(libelle::enveloppe(QStringLiteral("Êtes-vous sûr de vouloir supprimer cet élément ?"), d));
  auto* supprimer = biensLocationScreen::rangee(d, l, "annulerBien", QStringLiteral("Supprimer"),
                                                "confirmerSupprimerBien", "danger");
  const qint64 id = bien.value(QStringLiteral("id")).toLongLong();
  connect(supprimer, &QPushButton::clicked, this, [=, this] {
    // Closes first, unlike the forms: there is no entry to correct, so a refusal is shown over the
    // board alone. A refusal also ends here without a reload, while another failure goes on to it.
    d->accept();
    try {
      _service.supprimer(id);
    } catch (const RefusBiens& r) {
      showMyModal(r.message());
      return;
    } catch (const std::exception& e) {
      _echec(QStringLiteral("Erreur : "), e);
    }
    lancerTache(_apresChangement(), QStringLiteral("Suppression d'un bien"));
  });
  // The focus starts on "Annuler" and no main keyboard action is declared, unlike in the forms, so
  // that a key pressed by reflex does not delete the good.
  clavier::premierFocus(d, d->findChild<QPushButton*>(QStringLiteral("annulerBien")));
  _ouvrir(d);
}

// The form that opens a rental. Typing the number of periods drives the rest: the totals, the
// amount and, for a month or a year, the guarantee are recomputed from it. Saving hands a snapshot
// of the fields to _louer, which closes the form only when the rental is recorded.
void BiensLocationScreen::_showDetailDialog(const Row& bien) {
  const QString frequence = enTexte::champ(bien, "frequence");
  const QString devise = enTexte::champ(bien, "devise");
  const bool horaire = frequence == QLatin1String("Heure");
  QDialog* d = _dialogue("locationBien", QStringLiteral("Location ") + enTexte::champ(bien, "nom"));
  auto* racine = static_cast<QVBoxLayout*>(d->layout());
  // The form scrolls inside a window as low as 600, its buttons always in view.
  auto* zone = defilement::zone(d, QStringLiteral("defilementLocation"));
  zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* corps = surface::fond(zone, "transparent");
  auto* l = disposition::colonne(corps, {0, 0, 8, 0}, 8);
  auto* totaux = libelle::enveloppe(QString(), d, "sous-titre");
  totaux->setObjectName(QStringLiteral("totauxLocation"));
  // Stays hidden until the number typed gives a total of at least one cent.
  totaux->hide();
  l->addWidget(totaux);
  l->addWidget(libelle::enveloppe(biensLocationScreen::prix(bien), d, "discret"));
  auto* client = biensLocationScreen::champ(QStringLiteral("Nom du client"), "clientLocation", d, l);
  auto* tel = biensLocationScreen::champ(QStringLiteral("Téléphone"), "telLocation", d, l);
  auto* nombre = biensLocationScreen::champ(BiensService::libelleNombre(frequence), "nombreLocation", d, l);
  l->addWidget(libelle::enveloppe(QStringLiteral("Date de début"), d, "petit"));
  const QDateTime maintenant = horloge::maintenant();
  // The button's text is the only place where the chosen date is kept. It is read back with the
  // same format by the picker and at saving, so the uses of kJourStocke in this form must change
  // together.
  auto* date = biensLocationScreen::boutonAction(maintenant.date().toString(formatsDate::kJourStocke),
                                                 "dateDebutLocation", "secondaire", d);
  date->setAccessibleName(QStringLiteral("Date de début"));
  l->addWidget(date);
  // Stays null unless the good is rented by the hour; the connection and the saving below test it
  // for that reason.
  QPushButton* heure = nullptr;
  if (horaire) {
    l->addWidget(libelle::enveloppe(QStringLiteral("Heure de début"), d, "petit"));
    heure = biensLocationScreen::boutonAction(maintenant.time().toString(formatsDate::kHeure),
                                              "heureDebutLocation", "secondaire", d);
    heure->setAccessibleName(QStringLiteral("Heure de début"));
    l->addWidget(heure);
  }
  auto* montant = biensLocationScreen::champ(QStringLiteral("Montant"), "montantLocation", d, l);
  // Starts as the price of one period and is replaced by the computed total as soon as a number is
  // typed.
  montant->setText(montants::formatFr(lecteurNombre::champ(bien, "prix")));
  auto* champDevise = biensLocationScreen::champ(QStringLiteral("Devise"), "deviseLocation", d, l);
  champDevise->setText(devise);
  champDevise->setReadOnly(true);
  auto* garantie = new QCheckBox(QStringLiteral("Garantie applicable ?"), d);
  garantie->setObjectName(QStringLiteral("garantieLocation"));
  l->addWidget(garantie);
  // The guarantee fields sit in one widget so that the check box shows or hides them together,
  // captions included.
  auto* blocGarantie = new QWidget(d);
  auto* lg = disposition::colonne(blocGarantie, {}, 8);
  auto* valeur =
      biensLocationScreen::champ(QStringLiteral("Valeur de la garantie"), "valeurGarantie", blocGarantie, lg);
  valeur->setReadOnly(true);
  auto* nature =
      biensLocationScreen::liste(QStringLiteral("Nature de garantie"), "natureGarantie",
                                 {QStringLiteral("Argent Cash"), QStringLiteral("Bien")}, blocGarantie, lg);
  auto* description = biensLocationScreen::champ(QStringLiteral("Description de la garantie"),
                                                 "descriptionGarantie", blocGarantie, lg);
  blocGarantie->setVisible(false);
  l->addWidget(blocGarantie);
  connect(garantie, &QCheckBox::toggled, blocGarantie,
          [blocGarantie](bool on) { blocGarantie->setVisible(on); });
  // Runs at each change of the number. Text that cannot be read counts as 0, so typing "abc" asks
  // for the preview of 0 periods. The amount is overwritten each time, so a figure typed by hand
  // holds only if the number is not touched afterwards.
  connect(nombre, &QLineEdit::textChanged, d, [=](const QString& t) {
    const ApercuLocation a = BiensService::apercu(bien, lecteurNombre::lire(t).value_or(0));
    // Compared in cents, so that a tiny floating-point remainder is not taken for a total.
    totaux->setVisible(montants::centimes(a.total) > 0);
    totaux->setText(QStringLiteral("Total : ") + montants::formatMontant(a.total, devise) +
                    QStringLiteral("\nTVA: ") + montants::formatMontant(a.tva, devise));
    montant->setText(montants::formatFr(a.total));
    if (frequence == QLatin1String("Mois") || frequence == QStringLiteral("Année")) {
      // A monthly or yearly rental is guaranteed by one total.
      garantie->setChecked(true);
      valeur->setText(montants::formatFr(a.total));
    }
  });
  // The pickers and the saving wait while the user may close the form; this pointer becomes null
  // when the dialog is destroyed.
  QPointer<QDialog> garde(d);
  connect(date, &QPushButton::clicked, d, [this, garde, date] {
    // This coroutine captures nothing and gets what it needs as parameters. Parameters are copied
    // into its frame, whereas the closure `choix` disappears when the handler returns, long before
    // a date is picked; a capture would then dangle.
    auto choix = [](QPointer<BiensLocationScreen> self, QPointer<QDialog> d,
                    QPushButton* b) -> QCoro::Task<> {
      const QDate initiale = QDate::fromString(b->text(), formatsDate::kJourStocke);
      const auto j = co_await dialogueDate::choisir(d, QStringLiteral("Date de début"), initiale,
                                                    QDate(2000, 1, 1), QDate(2101, 12, 31));
      // `b` is a plain pointer, but it belongs to the dialog, so testing `d` covers it as well.
      // Leaving the picker without a date keeps the one already shown.
      if (self && d && j) b->setText(j->toString(formatsDate::kJourStocke));
    };
    lancerTache(choix(this, garde, date), QStringLiteral("Date de début d'une location"));
  });
  if (heure)
    connect(heure, &QPushButton::clicked, d, [this, garde, heure] {
      // Written without captures for the same reason as the date picker: its closure is gone while
      // it waits.
      auto choix = [](QPointer<BiensLocationScreen> self, QPointer<QDialog> d,
                      QPushButton* b) -> QCoro::Task<> {
        const auto h =
            co_await dialogueHeure::choisir(d, QStringLiteral("Heure de début"), horloge::maintenant().time(),
                                            QStringLiteral("selecteurHeureLocation"));
        if (self && d && h) b->setText(h->toString(formatsDate::kHeure));
      };
      lancerTache(choix(this, garde, heure), QStringLiteral("Heure de début d'une location"));
    });
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler =
      biensLocationScreen::boutonAction(QStringLiteral("Annuler"), "annulerLocation", "discret", d);
  auto* enregistrer =
      biensLocationScreen::boutonAction(QStringLiteral("Enregistrer"), "enregistrerLocation", "primaire", d);
  boutons->addWidget(annuler);
  boutons->addWidget(enregistrer);
  zone->setWidget(corps);
  // Leaves 150 pixels of the window for what surrounds the form, but never goes under 240. A
  // window 600 high gives 450; one 350 high would give 200 and gets 240. Contents needing 760 are
  // then held to 450 and scroll.
  const int hauteurMax = std::max(240, window()->height() - 150);
  zone->setMinimumHeight(std::min(corps->sizeHint().height() + 60, hauteurMax));  // room for the totals
  // The horizontal scroll bar is off, so the zone must be at least as wide as its contents: a part
  // cut off at the side could not be reached.
  zone->setMinimumWidth(corps->sizeHint().width() + 12);
  racine->addWidget(zone, 1);
  racine->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // Copies the fields into a plain structure before the task starts, so that _louer does not
  // depend on widgets that may vanish while the server answers. The dialog is not closed here;
  // _louer does it on success.
  connect(enregistrer, &QPushButton::clicked, this, [=, this] {
    SaisieLocation s;
    s.client = client->text();
    s.tel = tel->text();
    s.nombre = nombre->text();
    s.dateDebut = QDate::fromString(date->text(), formatsDate::kJourStocke);
    s.heureDebut = heure ? heure->text() : QString();
    s.montant = montant->text();
    s.garantie = garantie->isChecked();
    s.valeurGarantie = valeur->text();
    s.natureGarantie = nature->currentText();
    s.descriptionGarantie = description->text();
    lancerTache(_louer(garde, enregistrer, bien, s), QStringLiteral("Location d'un bien"));
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, client);
  _ouvrir(d);
}

void BiensLocationScreen::_showDetailsDialog(const Row& bien) {
  QDialog* d = _dialogue("bienLoue", QStringLiteral("Bien loué"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  QStringList lignes{QStringLiteral("Nom : ") + enTexte::champ(bien, "nom"),
                     QStringLiteral("Prix : ") + biensLocationScreen::prix(bien),
                     QStringLiteral("Client : ") + enTexte::champ(bien, "client")};
  // Adds one or two date lines for an hourly or daily rental.
  lignes << biensLocationScreen::periode(bien);
  auto* texte = libelle::enveloppe(lignes.join(QLatin1Char('\n')), d);
  texte->setObjectName(QStringLiteral("detailsBienLoue"));
  l->addWidget(texte);
  // Must come before the closing row so that the notice stands above the buttons. The text it
  // returns is kept for the bar shown after the closing.
  const QString reste = _avisReste(bien, d, l);
  auto* cloturer = biensLocationScreen::rangee(d, l, "annulerBienLoue", QStringLiteral("Clôturer"),
                                               "cloturerBienLoue", "danger");
  // accept() comes last inside the try, so a closing that fails leaves the dialog open and another
  // attempt possible.
  connect(cloturer, &QPushButton::clicked, this, [=, this] {
    try {
      _service.cloturer(bien);
      _barre(QStringLiteral("Clôturé avec succès !") + reste, theme::kVertSucces);
      lancerTache(_fetchTables(), QStringLiteral("Biens en location"));
      d->accept();
    } catch (const std::exception& e) {
      _echec(QStringLiteral("Erreur lors de la clôture : "), e);
    }
  });
  // The focus starts on the button that changes nothing, since the other one ends the rental.
  clavier::premierFocus(d, d->findChild<QPushButton*>(QStringLiteral("annulerBienLoue")));
  _ouvrir(d);
}

// Adds a notice to the dialog when the rental still has something owed, and returns the sentence
// to append to the success message. With nothing owed it adds no widget and returns an empty
// string, so callers can append the result without a test.
QString BiensLocationScreen::_avisReste(const Row& bien, QDialog* d, QVBoxLayout* l) {
  double reste = 0;
  try {
    // A failed read leaves the rest at 0: it is logged and the dialog opens without the notice,
    // rather than not at all.
    reste = BiensService::resteDu(bien);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Reste dû d'une location non lu : ") + texteErreur(e);
  }
  // Works in cents because sums of doubles leave remainders: 0.1 + 0.2 - 0.3 is not exactly 0, yet
  // it is no debt. A negative rest shows nothing either.
  if (montants::centimes(reste) <= 0) return {};
  // Closing does not settle it: the rest stays on the client's credit, and the closing says so.
  const QString montant = montants::formatMontant(reste, enTexte::champ(bien, "devise"));
  auto* avis = libelle::enveloppe(
      QStringLiteral("Reste à payer : ") + montant + QStringLiteral(" (laissé au crédit du client)"), d,
      "erreur");
  avis->setObjectName(QStringLiteral("resteLocation"));
  l->addWidget(avis);
  // The leading space is there because this follows "Clôturé avec succès !" in the bar.
  return QStringLiteral(" Reste dû au crédit du client : ") + montant + QLatin1Char('.');
}

void BiensLocationScreen::_showDetailPaieDialog(const Row& bien) {
  QDialog* d = _dialogue("paiementLoyer", QStringLiteral("Paiement pour ") + enTexte::champ(bien, "nom"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Début : ") + enTexte::champ(bien, "date_debut") + QLatin1Char(' '), d));
  // "Libérer" ends the rental too: what its first periods still owe is said before it.
  _avisReste(bien, d, l);
  auto* montant = biensLocationScreen::champ(QStringLiteral("Montant"), "montantLoyer", d, l);
  montant->setText(montants::formatFr(lecteurNombre::champ(bien, "prix")));
  auto* mois = biensLocationScreen::liste(QStringLiteral("Mois"), "moisLoyer", BiensService::mois(), d, l);
  mois->setCurrentIndex(mois->findText(_moisChoisi));
  QStringList annees;
  // The years offered run from 2019 to 2059 inclusive. With a year outside that range findText
  // gives -1 and the box opens with no selection.
  for (int a = 2019; a <= 2059; ++a) annees << QString::number(a);
  auto* annee = biensLocationScreen::liste(QStringLiteral("Année"), "anneeLoyer", annees, d, l);
  annee->setCurrentIndex(annee->findText(_anneeChoisie));
  // The choice stays with the board for the next payment.
  connect(mois, &QComboBox::currentTextChanged, this, [this](const QString& t) { _moisChoisi = t; });
  connect(annee, &QComboBox::currentTextChanged, this, [this](const QString& t) { _anneeChoisie = t; });
  auto* boutons = new QHBoxLayout;
  auto* liberer =
      biensLocationScreen::boutonAction(QStringLiteral("Libérer"), "libererLoyer", "secondaire", d);
  auto* enregistrer =
      biensLocationScreen::boutonAction(QStringLiteral("Enregistrer"), "enregistrerLoyer", "primaire", d);
  boutons->addWidget(liberer);
  boutons->addStretch();
  boutons->addWidget(enregistrer);
  l->addLayout(boutons);
  // Closes the dialog before freeing the good, so an error appears over the board. The reload
  // follows success and failure alike.
  connect(liberer, &QPushButton::clicked, this, [=, this] {
    d->accept();
    try {
      _service.liberer(bien);
    } catch (const std::exception& e) {
      _echec(QStringLiteral("Erreur : "), e);
    }
    lancerTache(_fetchTables(), QStringLiteral("Biens en location"));
  });
  // The choices are read at the click and passed as copies. _payerLoyer receives the dialog and
  // the button as guarded pointers and closes the dialog itself once the payment is recorded.
  connect(enregistrer, &QPushButton::clicked, this, [=, this] {
    lancerTache(_payerLoyer(d, enregistrer, bien, mois->currentText(), annee->currentText(), montant->text()),
                QStringLiteral("Paiement d'un loyer"));
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, montant);
  _ouvrir(d);
}

// The row and the entry are taken by value so that they live in the coroutine's frame; references
// to the handler's copies could dangle once the dialog is destroyed.
QCoro::Task<> BiensLocationScreen::_louer(QPointer<QDialog> d, QPointer<QPushButton> bouton, Row bien,
                                          SaisieLocation s) {
  QPointer<BiensLocationScreen> self(this);
  // One rental at a time: a second tap while the server answers would ask for the months again.
  if (bouton) bouton->setEnabled(false);
  // A copy of the service in this frame, so that the call under way does not rest on a member of a
  // board that may be destroyed meanwhile.
  const BiensService service = _service;
  std::optional<ResultatLocation> r;
  // The outcome is only noted in the handlers. The button is then restored in one place, and the
  // board tested once, before anything is shown.
  std::optional<QString> refus;
  std::optional<QString> echec;
  try {
    r = co_await service.louer(std::move(bien), std::move(s));
  } catch (const RefusBiens& x) {
    refus = x.message();
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // Comes before the test on the board, so the button is given back on success, refusal and
  // failure alike.
  if (bouton) bouton->setEnabled(true);
  if (!self) co_return;
  // A refusal is shown in orange and a failure in red. Both leave the form open with its entries,
  // so the user can correct them or try again.
  if (refus) {
    _barre(*refus, theme::kOrangeAvertissement);
    co_return;
  }
  if (echec) {
    _barre(QStringLiteral("Erreur : ") + *echec, theme::kRougeErreur);
    co_return;
  }
  // From here on `r` holds a result, since the exceptions caught above have set `refus` or `echec`
  // and returned. That is why it is read below without a test.
  lancerTache(_fetchTables(), QStringLiteral("Biens en location"));
  if (d) d->accept();
  // Recorded: the form has done its work, as the rental that opens its receipt.
  if (!r->complete)
    _barre(QStringLiteral("Enregistrement effectué avec succès."), theme::kVertSucces);
  else
    _ouvrirRecu();
}

// Follows the same pattern as _louer: values in the frame, button disabled during the wait,
// outcome handled after it. A recorded payment closes the dialog and opens the receipt page.
QCoro::Task<> BiensLocationScreen::_payerLoyer(QPointer<QDialog> d, QPointer<QPushButton> bouton, Row bien,
                                               QString mois, QString annee, QString montant) {
  QPointer<BiensLocationScreen> self(this);
  // One payment at a time: a second tap while the server answers would ask for the month again.
  if (bouton) bouton->setEnabled(false);
  const BiensService service = _service;
  std::optional<QString> echec;
  // Both kinds of failure share `echec`; this flag only chooses the colour, orange for a refusal
  // and red for the rest.
  bool refus = false;
  try {
    co_await service.payerLoyer(std::move(bien), std::move(mois), std::move(annee), std::move(montant));
  } catch (const RefusBiens& r) {
    // The message of a refusal is shown as it is, while an unexpected error below gets a prefix
    // saying which step failed.
    echec = r.message();
    refus = true;
  } catch (const std::exception& e) {
    echec = QStringLiteral("Erreur lors de l'insertion : ") + texteErreur(e);
  }
  if (bouton) bouton->setEnabled(true);
  if (!self) co_return;
  if (echec) {
    _barre(*echec, refus ? theme::kOrangeAvertissement : theme::kRougeErreur);
    co_return;
  }
  if (d) d->accept();
  _ouvrirRecu();
}

// Shown when a rental has passed its end. The caller computes `unites` and `du`; the amount can be
// changed only if the preference allows it, and saving settles the delay and closes the rental.
void BiensLocationScreen::_showExpiredDialog(const Row& bien, qint64 unites, double du) {
  // Only the exact value "oui" unlocks the amount; another value leaves it read-only.
  const bool modifiable = PreferencesStore::instance().texte(QStringLiteral("modifier_vente")) == "oui";
  QDialog* d = _dialogue(
      "retardBien", enTexte::champ(bien, "client") + QStringLiteral(" - ") + enTexte::champ(bien, "nom"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  auto* texte = libelle::enveloppe(QStringLiteral("Montant dû pour ") + QString::number(unites) +
                                       QLatin1Char(' ') + enTexte::champ(bien, "frequence").toLower() +
                                       QStringLiteral("(s) écoulé(e)(s) de retard :"),
                                   d);
  texte->setObjectName(QStringLiteral("texteRetard"));
  l->addWidget(texte);
  // Adds nothing for a monthly or yearly rental, whose period list is empty.
  for (const QString& p : biensLocationScreen::periode(bien))
    l->addWidget(libelle::enveloppe(p, d, "discret"));
  auto* montant = new QLineEdit(montants::formatFr(du), d);
  montant->setObjectName(QStringLiteral("montantRetard"));
  montant->setAccessibleName(QStringLiteral("Montant"));
  montant->setMinimumHeight(36);
  montant->setReadOnly(!modifiable);
  l->addWidget(montant);
  const QString reste = _avisReste(bien, d, l);
  auto* enregistrer = biensLocationScreen::rangee(d, l, "annulerRetard", QStringLiteral("Enregistrer"),
                                                  "enregistrerRetard", "primaire");
  connect(enregistrer, &QPushButton::clicked, this, [=, this] {
    try {
      // The amount is read from the field at the click, so a permitted change counts. An empty
      // result means no invoice, and then no sound is played.
      const QString facture = _service.reglerRetard(bien, unites, montant->text());
      if (!facture.isEmpty()) jouerSonClic();
      lancerTache(_fetchTables(), QStringLiteral("Biens en location"));
      _barre(QStringLiteral("Clôturé avec succès !") + reste, theme::kVertSucces);
    } catch (const RefusBiens& r) {
      _barre(r.message(), theme::kOrangeAvertissement);
      // Returns before accept(), so a refused amount can be corrected in the open dialog. An
      // unexpected failure reports itself and falls through to the closing.
      return;
    } catch (const std::exception& e) {
      _echec(QStringLiteral("Erreur : "), e);
    }
    d->accept();
  });
  clavier::actionPrincipale(d, enregistrer);
  // A read-only amount has nothing to type, so the focus goes to the button instead. The cast
  // gives both branches a common type, which QLineEdit and QPushButton pointers lack.
  clavier::premierFocus(d, modifiable ? static_cast<QWidget*>(montant) : enregistrer);
  _ouvrir(d);
}

// ---------------------------------------------------------------------------------------------
// Taps and swipes

void BiensLocationScreen::_ouvrirCarte(const Row& bien) {
  // Failures while reading the state are caught here, so a tap on a card ends in an error bar
  // rather than an exception thrown through the signal.
  try {
    const QString f = enTexte::champ(bien, "frequence");
    const auto it = _fins.constFind(enTexte::champ(bien, "iu"));
    // The dialogs of a running rental need its end, so a good with no entry in _fins gets the
    // rental form, as a free one does.
    if (!BiensService::loue(bien) || it == _fins.cend()) return _showDetailDialog(bien);
    const Retard r = BiensService::retard(bien, *it, horloge::maintenant());
    // Lateness is tested before the frequency, so a late rental of any kind goes to the settling
    // dialog. The amount due is the price of one period times the late periods: 3 periods at 50
    // open it with 150.
    if (r.enRetard)
      return _showExpiredDialog(bien, r.unites,
                                bien.value(QStringLiteral("prix")).toDouble() * double(r.unites));
    // A short rental is closed as a whole, whereas a monthly or yearly one is paid period by
    // period, hence the two dialogs. With another frequency the tap opens nothing.
    if (f == QLatin1String("Heure") || f == QLatin1String("Jour")) return _showDetailsDialog(bien);
    if (f == QLatin1String("Mois") || f == QStringLiteral("Année")) return _showDetailPaieDialog(bien);
  } catch (const std::exception& e) {
    _echec(QStringLiteral("Erreur clique card : "), e);
  }
}

void BiensLocationScreen::_glisser(const Row& bien, bool versLaDroite) {
  // The direction must agree with the two labels Carte::paint passes for the bands, "Modifier"
  // first and "Supprimer" second. A swipe to the left only asks for confirmation; nothing is
  // deleted yet.
  if (versLaDroite)
    _showEditDialog(bien);
  else
    _confirmerSuppression(bien);
}
