/*
 * Shows the categories of the current idm as a searchable list and lets the user add, rename and
 * retire them in the local database. Rows go from DatabaseService through fetchCategories into
 * ModeleCategories, which a table and a card list share; afficherListe picks the view by width, or
 * the spinner or the empty notice. Both views draw with DelegueCat, whose clicks come back to the
 * screen as a row number and open a dialog. After a write the rows are read again, so the model is
 * not patched in place. An addition is then posted to the server by envoiCategories1, while the
 * veil covers the body. The database has to be opened and its statuses normalised before the first
 * read, which _initializeDatabase sees to.
 */
#include "produits/categories_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "guide/fiche_aide.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

const QString kTableCat = QStringLiteral("categories");

// noquote() keeps qInfo from wrapping the QString in quotes and escaping its accents.
void journalCat(const QString& ligne) { qInfo().noquote() << ligne; }

using ClicActionCat = std::function<void(int rang, bool supprimer)>;

// Draws the two round buttons of a row and turns clicks on them into actions.
void peindreBoutonsCat(QPainter* p, const QRect& cellule) {
  // The view lends one painter to all its cells, so the pen, brush, font and antialiasing changed
  // here are put back by restore().
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // The rectangles come from actionsCategorie, the same functions editorEvent and helpEvent use,
  // so the drawn circles and the clickable areas cannot drift apart.
  const QRect m = actionsCategorie::boutonModifier(cellule);
  const QRect s = actionsCategorie::boutonSupprimer(cellule);
  p->setPen(Qt::NoPen);
  QColor fondM = bleuMeruva();
  // An alpha of 40 out of 255 gives a tint of about 16 %, so the symbol drawn later in the full
  // colour stands out.
  fondM.setAlpha(40);
  p->setBrush(fondM);
  p->drawEllipse(m);
  QColor fondS = theme::couleurs().erreur;
  fondS.setAlpha(40);
  p->setBrush(fondS);
  p->drawEllipse(s);
  QFont f = p->font();
  f.setPixelSize(15);
  p->setFont(f);
  p->setPen(bleuMeruva());
  p->drawText(m, Qt::AlignCenter, QStringLiteral("✎"));
  p->setPen(theme::couleurs().erreur);
  p->drawText(s, Qt::AlignCenter, QStringLiteral("🗑"));
  p->restore();
}

// One delegate class serves both views. With _carte set, an item is a whole card and holds the
// buttons itself; otherwise the buttons live in column 2 and the other columns use the standard
// drawing. Nothing here is a real button widget: painting, clicks and tooltips are all worked out
// from the item's rectangle.
class DelegueCat : public QStyledItemDelegate {
 public:
  DelegueCat(bool carte, ClicActionCat clic, QObject* parent)
      : QStyledItemDelegate(parent), _carte(carte), _clic(std::move(clic)) {}

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // The height is the same for all cards, which the setUniformItemSizes(true) of the card list
    // relies on. If it came to depend on the content, that setting would have to go.
    if (_carte) return {o.rect.width(), 76};
    return QStyledItemDelegate::sizeHint(o, i);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (_carte) return peindreCarte(p, o, i);
    if (i.column() == 2) {
      peindreBoutonsCat(p, o.rect);
      return;
    }
    QStyledItemDelegate::paint(p, o, i);
  }

  // The view passes mouse events to the delegate even with its edit triggers off, so this is where
  // clicks on the painted buttons are caught. Acting on the release, and returning true, ends the
  // handling there; a release elsewhere in the item falls through to the base class.
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (e->type() == QEvent::MouseButtonRelease && (_carte || i.column() == 2)) {
      const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
      if (actionsCategorie::boutonModifier(o.rect).contains(pos)) {
        // i.row() is a position in the filtered list, not a database id; the screen turns it into
        // an id when it opens the dialog.
        _clic(i.row(), false);
        return true;
      }
      if (actionsCategorie::boutonSupprimer(o.rect).contains(pos)) {
        _clic(i.row(), true);
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }

  // As the buttons are only painted, they have no tooltip of their own: the pointer position is
  // tested against the same two rectangles as the clicks.
  bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o,
                 const QModelIndex& i) override {
    if (_carte || i.column() == 2) {
      if (actionsCategorie::boutonModifier(o.rect).contains(e->pos())) {
        QToolTip::showText(e->globalPos(), QStringLiteral("Modifier"), v);
        return true;
      }
      if (actionsCategorie::boutonSupprimer(o.rect).contains(e->pos())) {
        QToolTip::showText(e->globalPos(), QStringLiteral("Supprimer"), v);
        return true;
      }
    }
    return QStyledItemDelegate::helpEvent(e, v, o, i);
  }

 private:
  void peindreCarte(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const auto& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Taking 4 pixels off the top and bottom turns the 76-pixel item into a 68-pixel card and
    // leaves 8 pixels between neighbouring cards.
    const QRect carte = o.rect.adjusted(0, 4, 0, -4);
    QPainterPath chemin;
    // The half-pixel inset centres the one-pixel outline on pixels; on whole coordinates
    // antialiasing would spread it over two rows and blur it.
    chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p->fillPath(chemin, c.surface);
    p->setPen(c.separateur);
    p->drawPath(chemin);
    const QRect rond(carte.left() + 14, carte.center().y() - 19, 38, 38);
    QColor fondRond = bleuMeruva();
    fondRond.setAlpha(36);
    p->setPen(Qt::NoPen);
    p->setBrush(fondRond);
    p->drawEllipse(rond);
    p->setPen(bleuMeruva());
    QFont f = o.font;
    f.setPixelSize(17);
    p->setFont(f);
    p->drawText(rond, Qt::AlignCenter, QStringLiteral("▦"));
    const int gauche = rond.right() + 14;
    // The text stops 10 pixels before the edit button. For an item 400 wide starting at 0, that
    // button begins at 315, so droite is 305; gauche is 51 + 14 = 65, which leaves 240 pixels for
    // the name.
    const int droite = actionsCategorie::boutonModifier(o.rect).left() - 10;
    QFont nom = o.font;
    nom.setBold(true);
    p->setFont(nom);
    p->setPen(c.texte);
    const QRect rNom(gauche, carte.top() + 12, droite - gauche, carte.height() / 2 - 10);
    // The list view hands over column 0, but the card needs two columns, so both texts are fetched
    // through siblingAtColumn. The elision is measured with the bold font that draws the name; the
    // normal font would underestimate its width.
    p->drawText(
        rNom, Qt::AlignLeft | Qt::AlignBottom,
        QFontMetrics(nom).elidedText(i.siblingAtColumn(0).data().toString(), Qt::ElideRight, rNom.width()));
    p->setFont(o.font);
    p->setPen(c.discret);
    const QRect rRef(gauche, carte.center().y() + 2, droite - gauche, carte.height() / 2 - 10);
    p->drawText(rRef, Qt::AlignLeft | Qt::AlignTop, i.siblingAtColumn(1).data().toString());
    p->restore();
    // Receives the full o.rect and not the reduced card, because editorEvent tests clicks against
    // o.rect. It comes after restore() so that it starts from the view's own painter state.
    peindreBoutonsCat(p, o.rect);
  }

  bool _carte;
  ClicActionCat _clic;
};

// Builds the shared frame of the three dialogs but does not show it: the caller fills `corps`, an
// output parameter, then calls open(). The dialog deletes itself once closed, so callers must not
// keep the pointer or read its fields after that.
QDialog* dialogueCat(QWidget* parent, const QString& titre, QVBoxLayout*& corps) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("dialogueCategorie"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setMinimumWidth(380);
  corps = disposition::colonne(d, {24, 20, 24, 16}, 14);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  corps->addWidget(t);
  poserVoile(d);
  return d;
}

// Cancel is wired here, but `valider` is handed back unconnected, as each dialog has its own
// action. The returned layout has no parent yet, and the caller must add it to the dialog's
// column.
QHBoxLayout* boutonsCat(QDialog* d, QPushButton*& valider, const QString& texte, const char* role) {
  auto* l = new QHBoxLayout;
  l->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerCategorie"));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  valider = bouton::simple(texte, d, role, QStringLiteral("validerCategorie"));
  l->addWidget(annuler);
  l->addWidget(valider);
  clavier::actionPrincipale(d, valider);
  clavier::retour(d);
  return l;
}

// The rows travel as one form field holding a compact JSON array in text form, next to the idm.
// toJson() yields UTF-8 bytes, hence fromUtf8.
ChampsFormulaire champsEnvoiCat(const QJsonArray& lignes, const QString& idm) {
  return {
      {QStringLiteral("categories"), QString::fromUtf8(QJsonDocument(lignes).toJson(QJsonDocument::Compact))},
      {QStringLiteral("idm"), idm}};
}

}  // namespace

namespace actionsCategorie {
// Anchored to the right edge and centred vertically, so it suits a narrow table cell as well as a
// full-width card. In a 110 by 48 cell at the origin, right() is 109, so the button starts at x =
// 109 - 12 - 32 = 65 and y = 23 - 16 = 7.
QRect boutonSupprimer(const QRect& cellule) {
  return {cellule.right() - 12 - 32, cellule.center().y() - 16, 32, 32};
}
// A shift of 40 for a width of 32 leaves 8 pixels between the two buttons. In the same 110-pixel
// cell this one starts at x = 25, so the fixed column width of the table has to grow if these
// sizes do.
QRect boutonModifier(const QRect& cellule) { return boutonSupprimer(cellule).translated(-40, 0); }
}  // namespace actionsCategorie

// ---- model ----

void ModeleCategories::setLignes(Rows lignes) {
  // Replaces the whole content and lower-cases the names once, so a keystroke in the search does
  // not convert them again. _nomsMinuscules[k] must stay the name of _lignes[k], since filtrer
  // finds matches in the first and keeps their positions.
  _lignes = std::move(lignes);
  _nomsMinuscules.clear();
  _nomsMinuscules.reserve(size_t(_lignes.size()));
  for (const Row& r : _lignes)
    _nomsMinuscules.push_back(r.value(QStringLiteral("categorie")).toString().toLower());
  // Tells "read, but empty" from "not read yet"; afficherListe keeps the spinner until this is
  // set.
  _charge = true;
  // Reapplying the current search keeps the user's filter across a reload, and this call is also
  // what makes the views reset.
  filtrer(_recherche);
}

// Keeps in _visibles the positions of the rows whose name contains the text, ignoring case, in the
// order they were read. With "Boissons" and "Papeterie", the search "PAP" becomes "pap" and leaves
// {1}. An empty search is contained in any name, so all rows stay. Spaces are not trimmed and
// count as part of the search.
void ModeleCategories::filtrer(const QString& recherche) {
  beginResetModel();
  _recherche = recherche;
  const QString q = recherche.toLower();
  _visibles.clear();
  for (int i = 0; i < int(_nomsMinuscules.size()); ++i)
    if (_nomsMinuscules[size_t(i)].contains(q)) _visibles.push_back(i);
  endResetModel();
}

int ModeleCategories::rowCount(const QModelIndex& parent) const {
  // In a flat model a valid parent is a row, and a row has no children.
  return parent.isValid() ? 0 : int(_visibles.size());
}
int ModeleCategories::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant ModeleCategories::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // index.row() counts visible rows, so the row goes through ligne() and must not index _lignes
  // directly.
  const Row& r = ligne(index.row());
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return r.value(QStringLiteral("categorie")).toString();
      if (index.column() == 1) return r.value(QStringLiteral("id_enligne")).toString();
      // Column 2 has no text, because the delegate paints its buttons there.
      return {};
    case Qt::FontRole:
      if (index.column() == 0) {
        // Only the bold attribute is set on this font; the standard delegate takes the family and
        // size from the view's own font.
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::ForegroundRole:
      if (index.column() == 1) return theme::texteDiscret();
      return {};
    default:
      return {};
  }
}

QVariant ModeleCategories::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QStringList titres{QStringLiteral("Catégorie"), QStringLiteral("Réf. en ligne"),
                                  QStringLiteral("Actions")};
  // value() gives an empty string for a section out of range, where operator[] would assert.
  return titres.value(section);
}

// ---- screen ----

CategoriesScreen::CategoriesScreen(QWidget* parent) : QWidget(parent), _modele(this) {
  setObjectName(QStringLiteral("CategoriesScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  const BarreRetour br = barreRetour(this, QStringLiteral("retourCategories"),
                                     [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  QWidget* barre = br.barre;
  barre->setObjectName(QStringLiteral("barreCategories"));
  QHBoxLayout* lb = br.ligne;
  auto* titres = disposition::colonne(0);
  auto* titre = libelle::simple(QStringLiteral("Catégories"), barre, "titre");
  titres->addWidget(titre);
  _sousTitre = new QLabel(barre);
  _sousTitre->setObjectName(QStringLiteral("compteCategories"));
  titres->addWidget(_sousTitre);
  lb->addLayout(titres, 1);
  auto* logo = new QLabel(barre);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(32, 32),
                                 devicePixelRatioF()));
  lb->addWidget(logo);
  auto* menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menuCategories"));
  menu->setPopupMode(QToolButton::InstantPopup);
  menu->setAutoRaise(true);
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuCategoriesListe"));
  itemCommentCaMarche(m);
  m->addSeparator();
  // choixMenu decides on the data string, not on the visible label, so the label can be reworded
  // freely but the data must keep matching the comparisons there.
  m->addAction(QStringLiteral("Importer les Catégories"))->setData(QStringLiteral("Importer"));
  m->addAction(QStringLiteral("Exporter les Catégories"))->setData(QStringLiteral("Exporter"));
  connect(m, &QMenu::triggered, this, [this](QAction* a) { choixMenu(a->data().toString()); });
  menu->setMenu(m);
  lb->addWidget(menu);
  racine->addWidget(barre);

  _corps = new QWidget(this);
  auto* corps = disposition::colonne(_corps, {16, 12, 16, 12}, 10);
  _recherche = new QLineEdit(_corps);
  _recherche->setObjectName(QStringLiteral("rechercheCategories"));
  _recherche->setPlaceholderText(QStringLiteral("Rechercher une catégorie..."));
  _recherche->setClearButtonEnabled(true);
  _recherche->addAction(planche::loupeDiscrete(), QLineEdit::LeadingPosition);
  corps->addWidget(_recherche);

  _pile = new QStackedWidget(_corps);
  auto* chargement = new QWidget(_pile);
  auto* lc = new QVBoxLayout(chargement);
  lc->addWidget(new Anneau(36, chargement), 0, Qt::AlignCenter);
  // The spinner must be the first page added: afficherListe reaches it as widget(0), while the
  // other pages have their own pointers.
  _pile->addWidget(chargement);
  _vide = libelle::simple(QStringLiteral("Aucune catégorie trouvée."), _pile, "discret",
                          QStringLiteral("videCategories"));
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);

  // Shared by the two delegates. Both views show the same filtered model, so a row number means
  // the same thing from either one.
  const ClicActionCat clic = [this](int rang, bool supprimer) {
    if (supprimer)
      ouvrirSuppression(rang);
    else
      ouvrirModification(rang);
  };
  _table = new QTableView(_pile);
  _table->setObjectName(QStringLiteral("tableCategories"));
  // The table and the cards are set on one model, so crossing the width limit changes the look but
  // neither the rows nor the search.
  _table->setModel(&_modele);
  _table->setItemDelegate(new DelegueCat(false, clic, _table));
  _table->verticalHeader()->hide();
  _table->verticalHeader()->setDefaultSectionSize(48);
  _table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  _table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
  _table->horizontalHeader()->resizeSection(1, 240);
  _table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
  _table->horizontalHeader()->resizeSection(2, 110);
  _table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setShowGrid(false);
  _table->setWordWrap(false);
  _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  _pile->addWidget(_table);

  _cartes = new QListView(_pile);
  _cartes->setObjectName(QStringLiteral("cartesCategories"));
  _cartes->setModel(&_modele);
  _cartes->setItemDelegate(new DelegueCat(true, clic, _cartes));
  _cartes->setUniformItemSizes(true);
  _cartes->setSelectionMode(QAbstractItemView::NoSelection);
  _cartes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _cartes->setFrameShape(QFrame::NoFrame);
  _cartes->setProperty("role", "transparent");
  _cartes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _pile->addWidget(_cartes);
  corps->addWidget(_pile, 1);
  racine->addWidget(_corps, 1);

  // The veil lies over _corps outside any layout, so its size is set by hand in eventFilter,
  // resizeEvent and setEnvoi. The top bar and the + button belong to the screen itself and are not
  // under it.
  _voile = creerVoileOccupe(_corps, TeinteVoile::Ecran);
  _voile->setObjectName(QStringLiteral("voileCategories"));
  _voile->hide();
  _corps->installEventFilter(this);

  // This button floats over the body and is in no layout. resizeEvent looks it up by its object
  // name to place it, so the two names must stay identical.
  auto* plus = bouton::simple(QStringLiteral("+"), this, "primaire", QStringLiteral("ajouterCategorie"));
  plus->setToolTip(QStringLiteral("Ajouter une catégorie"));
  plus->setProperty("forme", "rond");
  plus->setFixedSize(56, 56);
  connect(plus, &QPushButton::clicked, this, &CategoriesScreen::ouvrirAjout);

  connect(_recherche, &QLineEdit::textChanged, this, &CategoriesScreen::_filterCategories);
  clavier::premierFocus(this, _recherche);
  clavier::actionPrincipale(this, plus);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });

  _sousTitre->setText(QStringLiteral("0 enregistré·s"));
  // Picks a first page at once, before the database task has delivered any rows.
  afficherListe();
  lancerTache(_initializeDatabase(), QStringLiteral("Ouverture des catégories"));
  // The callback redoes the read and the count, and a search in progress survives because
  // setLignes applies it again.
  suiviReception::suivre(this, {QStringLiteral("categories"), QStringLiteral("produits")}, [this] {
    fetchCategories();
    _getProductCount();
    afficherListe();
  });
}

CategoriesScreen::~CategoriesScreen() = default;

bool CategoriesScreen::enTable() const { return width() >= kLargeurTable; }

bool CategoriesScreen::eventFilter(QObject* o, QEvent* e) {
  // Follows the body itself, as the layout may resize it after the screen's own resizeEvent has
  // run. The event is then passed on, not swallowed.
  if (o == _corps && e->type() == QEvent::Resize) _voile->setGeometry(_corps->rect());
  return QWidget::eventFilter(o, e);
}

void CategoriesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (auto* plus = findChild<QPushButton*>(QStringLiteral("ajouterCategorie"))) {
    // Keeps 24 pixels from the bottom right corner: on an 800 by 600 screen the 56-pixel button
    // goes to (720, 520). raise() holds it above the body, which fills the same area.
    plus->move(width() - plus->width() - 24, height() - plus->height() - 24);
    plus->raise();
  }
  // The new width may have crossed kLargeurTable, in which case the other view has to take over.
  afficherListe();
  _voile->setGeometry(_corps->rect());
}

// Read from the preferences at each call rather than cached, so the next query follows a change of
// idm.
QString CategoriesScreen::idm() const { return PreferencesStore::instance().texte(QStringLiteral("idm")); }

// Builds a reference from the time and a suffix, and retries while a row already carries it. Both
// id_enligne and iu are checked because _ajouterCategorie writes the same value to the two
// columns. The check ignores idm and status, so retired rows and those of other idm count too. The
// base is fixed before the loop, so attempts differ by queueIu() alone.
QString CategoriesScreen::nouvelleReference() {
  auto& db = DatabaseService::instance();
  const QString base =
      QStringLiteral("A") + horloge::maintenant().toString(formatsDate::kHorodatage) + QStringLiteral("L");
  for (;;) {
    const QString ref = base + queueIu();
    if (db.rawQuery(QStringLiteral("SELECT 1 FROM categories WHERE id_enligne = ? OR iu = ? LIMIT 1"),
                    {ref, ref})
            .isEmpty())
      return ref;
  }
}

QCoro::Task<> CategoriesScreen::_initializeDatabase() {
  // The screen may be destroyed while the database opens. The QPointer then reads null, and the
  // coroutine must leave before touching any member.
  QPointer<CategoriesScreen> self(this);
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  // Has to precede the read: fetchCategories asks for status '0', and a row whose status is null
  // or empty would be missing from the list.
  modifierTable();
  fetchCategories();
  _getProductCount();
  afficherListe();
  Q_EMIT ouvertureTerminee();
}

// Gives status '0' to rows that have none, whatever their idm, and leaves a retired '1' alone.
// Running it at each opening is harmless, since normalised rows no longer match. A failure is
// logged and the opening goes on.
void CategoriesScreen::modifierTable() {
  auto& db = DatabaseService::instance();
  try {
    db.execute(QStringLiteral("UPDATE categories SET status='0' WHERE status IS NULL OR status='';"));
  } catch (const std::exception& e) {
    journalCat(QStringLiteral("modifierTable (normalisation status) : ") + texteErreur(e));
  }
}

// Reads the active rows of the current idm and hands them to the model, which redraws the views.
// No order is requested, so rows appear as the database returns them. If the query throws,
// setLignes is not reached and the model keeps what it had.
void CategoriesScreen::fetchCategories() {
  try {
    Requete r;
    r.where = QStringLiteral("idm = ? AND status = ?");
    r.whereArgs = {idm(), QStringLiteral("0")};
    _modele.setLignes(DatabaseService::instance().query(kTableCat, r));
    afficherListe();
  } catch (const std::exception& e) {
    journalCat(QStringLiteral("Erreur lors de la récupération des catégories : ") + texteErreur(e));
  }
}

// Uses the same conditions as fetchCategories but ignores the search: with 12 categories and 3
// matches, the subtitle still says 12. Call it after a write that changes the number of active
// rows. On an error the former text stays.
void CategoriesScreen::_getProductCount() {
  try {
    const Rows r = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT COUNT(*) as count FROM categories WHERE  idm = ? AND status = ?"),
        {idm(), QStringLiteral("0")});
    _compte = r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toInt();
    _sousTitre->setText(QString::number(_compte) + QStringLiteral(" enregistré·s"));
  } catch (const std::exception& e) {
    journalCat(QStringLiteral("Erreur lors du comptage des produits : ") + texteErreur(e));
  }
}

void CategoriesScreen::_filterCategories() {
  _modele.filtrer(_recherche->text());
  afficherListe();
}

// Decides the visible page: the spinner until the model has been loaded, then the empty notice
// when no row is visible, else the table or the cards. A search without a match leads to the same
// notice as an empty list, so this must be called after each filter, reload or resize.
void CategoriesScreen::afficherListe() {
  QWidget* page = _pile->widget(0);
  if (_modele.charge()) {
    if (_modele.rowCount() == 0)
      page = _vide;
    else
      page = enTable() ? static_cast<QWidget*>(_table) : _cartes;
  }
  if (_pile->currentWidget() != page) _pile->setCurrentWidget(page);
}

// Shows or hides the busy veil. The geometry is refreshed first so that it covers the body at its
// present size, and raise() puts it above the list.
void CategoriesScreen::setEnvoi(bool envoi) {
  _envoi = envoi;
  _voile->setGeometry(_corps->rect());
  _voile->setVisible(envoi);
  if (envoi) _voile->raise();
}

void CategoriesScreen::ouvrirAjout() {
  QVBoxLayout* corps = nullptr;
  QDialog* d = dialogueCat(this, QStringLiteral("Ajouter une catégorie"), corps);
  auto* champ = saisie::champ(d, QStringLiteral("champCategorie"), QStringLiteral("Nom de la catégorie"));
  corps->addWidget(champ);
  QPushButton* valider = nullptr;
  corps->addLayout(boutonsCat(d, valider, QStringLiteral("Ajouter"), "primaire"));
  connect(valider, &QPushButton::clicked, this, [this, d, champ] {
    // The text is copied before accept(), because closing the dialog also deletes the field.
    const QString nom = champ->text();
    d->accept();
    lancerTache(_ajouterCategorie(nom), QStringLiteral("Ajout d'une catégorie"));
  });
  clavier::premierFocus(d, champ);
  // open() returns at once, unlike exec(); the rest of the work happens in the lambda above.
  d->open();
}

void CategoriesScreen::ouvrirModification(int rang) {
  if (rang < 0 || rang >= _modele.rowCount()) return;
  // A copy, not a reference: the list can be reloaded while the dialog is being prepared or shown.
  const Row ligne = _modele.ligne(rang);
  QVBoxLayout* corps = nullptr;
  QDialog* d = dialogueCat(this, QStringLiteral("Modifier la catégorie"), corps);
  auto* champ = new QLineEdit(ligne.value(QStringLiteral("categorie")).toString(), d);
  champ->setObjectName(QStringLiteral("champCategorie"));
  champ->setPlaceholderText(QStringLiteral("Nom de la catégorie"));
  corps->addWidget(champ);
  QPushButton* valider = nullptr;
  corps->addLayout(boutonsCat(d, valider, QStringLiteral("Enregistrer"), "primaire"));
  // The id is captured instead of the row number. If a reload puts another category at row 2 while
  // the dialog is open, the update still goes to the one the user chose.
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  connect(valider, &QPushButton::clicked, this, [this, d, champ, id] {
    const QString nom = champ->text();
    d->accept();
    _modifierCategorie(id, nom);
  });
  clavier::premierFocus(d, champ);
  d->open();
}

// Asks for confirmation only; the role is checked in _supprimerCategorie once the user has
// confirmed. As for a rename, the id is taken now because the row number may change meanwhile.
void CategoriesScreen::ouvrirSuppression(int rang) {
  if (rang < 0 || rang >= _modele.rowCount()) return;
  const qint64 id = _modele.ligne(rang).value(QStringLiteral("id")).toLongLong();
  QVBoxLayout* corps = nullptr;
  QDialog* d = dialogueCat(this, QStringLiteral("Supprimer la catégorie"), corps);
  auto* texte = libelle::enveloppe(QStringLiteral("Êtes-vous sûr de vouloir supprimer cette catégorie ?"), d);
  corps->addWidget(texte);
  QPushButton* valider = nullptr;
  corps->addLayout(boutonsCat(d, valider, QStringLiteral("Supprimer"), "danger"));
  connect(valider, &QPushButton::clicked, this, [this, d, id] {
    d->accept();
    _supprimerCategorie(id);
  });
  d->open();
}

// Inserts the category locally, refreshes the list, then sends the row. The name is taken by
// value, because a reference could dangle once the coroutine is suspended. A duplicate or a
// database error ends it before anything is sent.
QCoro::Task<> CategoriesScreen::_ajouterCategorie(QString nom) {
  QString reference;
  try {
    auto& db = DatabaseService::instance();
    const QString firme = idm();
    reference = nouvelleReference();
    Requete r;
    // Both sides are upper-cased, so "boissons" is refused when "Boissons" exists. Only active
    // rows of the same idm count: a retired category does not block its name from being used
    // again.
    r.where = QStringLiteral("UPPER(categorie) = ? AND idm = ? AND status = ?");
    r.whereArgs = {nom.toUpper(), firme, QStringLiteral("0")};
    r.limit = 1;
    if (!db.query(kTableCat, r).isEmpty()) {
      Avis::info(QStringLiteral("La catégorie existe déjà !"), 3000, window());
      co_return;
    }
    // Status "0" is what makes the row visible to fetchCategories, and the shared reference is how
    // envoiCategories1 finds it afterwards.
    db.insert(kTableCat,
              {{QStringLiteral("categorie"), nom},
               {QStringLiteral("id_enligne"), reference},
               {QStringLiteral("idm"), firme},
               {QStringLiteral("status"), QStringLiteral("0")},
               {QStringLiteral("iu"), reference},
               {QStringLiteral("etat"), QStringLiteral("no")}},
              Conflit::Replace);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lors de l'ajout : ") + texteErreur(e), 4000, window());
    co_return;
  }
  // Refreshing before the network call shows the new category right away. If the sending then
  // fails, the local row stays.
  fetchCategories();
  _getProductCount();
  co_await envoiCategories1(reference);
}

// Reads the row back by its reference and posts it with all its columns. Two kinds of failure are
// told apart: an answer that refuses shows the server's message, while exceptions show a general
// text and leave the detail in the log. Neither undoes the local insertion.
QCoro::Task<> CategoriesScreen::envoiCategories1(QString reference) {
  QPointer<CategoriesScreen> self(this);
  const QString firme = idm();
  setEnvoi(true);
  try {
    Requete r;
    r.where = QStringLiteral("idm = ? AND id_enligne = ?");
    r.whereArgs = {firme, reference};
    const Rows lignes = DatabaseService::instance().query(kTableCat, r);
    if (lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Aucune donnée à synchroniser !"));
    QJsonArray tableau;
    for (const Row& l : lignes) tableau.append(QJsonObject::fromVariantMap(l));
    const ChampsFormulaire champs = champsEnvoiCat(tableau, firme);
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/sync_categories.php"), champs, kDelaiEnvoiMs);
    // After the wait the screen may be gone. Leaving here also skips setEnvoi and the signal, as
    // both belong to the destroyed object.
    if (!self) co_return;
    // The order matters: the HTTP code first, then lireJson(), and only then rep.json, whose
    // content means nothing until the parsing has succeeded.
    if (rep.statutHttp != 200) throw ErreurMeruva(QStringLiteral("Erreur serveur"));
    if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
    if (!serveur::status(rep.json)) {
      const QString message = serveur::message(rep.json);
      BarreMessage::montrer(this, message.isEmpty() ? QStringLiteral("Erreur API") : message, 4000);
    }
  } catch (const std::exception& e) {
    journalCat(QStringLiteral("❌ envoiCategories1 : ") + texteErreur(e));
    BarreMessage::montrer(this, QStringLiteral("Erreur Exception"), 4000);
  }
  // Reached after a success, a refusal or a caught exception alike, so the veil does not stay up
  // and envoiTermine is still emitted.
  setEnvoi(false);
  Q_EMIT envoiTermine();
}

// Changes the name alone and finds the row by id. The count is not redone, since the number of
// rows is the same. The reload applies the current search again, so a renamed category can leave
// the list if its new name no longer matches.
void CategoriesScreen::_modifierCategorie(qint64 id, const QString& nom) {
  try {
    DatabaseService::instance().update(kTableCat, {{QStringLiteral("categorie"), nom}},
                                       QStringLiteral("id = ?"), {id});
    fetchCategories();
    Avis::succes(QStringLiteral("Catégorie modifiée avec succès !"), 3000, window());
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lors de la modification : ") + texteErreur(e), 4000, window());
  }
}

void CategoriesScreen::_supprimerCategorie(qint64 id) {
  // The comparison is exact and case-sensitive, and the role is read when the action runs, not
  // when the screen opens.
  if (PreferencesStore::instance().texte(QStringLiteral("role")) != QLatin1String("Admin")) {
    BarreMessage::montrer(
        this,
        QStringLiteral("Vous n'êtes pas autorisé à effectuer cette action. Seul un utilisateur "
                       "avec le rôle Admin peut modifier une catégorie."),
        4000);
    return;
  }
  try {
    // Nothing is erased: status "1" takes the row out of the list and the count, which both ask
    // for "0". The row stays in the table, so nouvelleReference still treats its reference as
    // taken.
    DatabaseService::instance().update(kTableCat, {{QStringLiteral("status"), QStringLiteral("1")}},
                                       QStringLiteral("id = ?"), {id});
    fetchCategories();
    _getProductCount();
    Avis::succes(QStringLiteral("Catégorie désactivée avec succès !"), 3000, window());
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lors de la désactivation : ") + texteErreur(e), 4000, window());
  }
}

// Receives the data string of the chosen menu action. Import and export open the same screen and
// differ by the starting tab, 1 or 0; a value that matches none of the cases does nothing.
void CategoriesScreen::choixMenu(const QString& valeur) {
  if (valeur == QLatin1String(kValeurCommentCaMarche)) {
    afficherCommentCaMarche(this, fiche());
  } else if (valeur == QLatin1String("Importer")) {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  } else if (valeur == QLatin1String("Exporter")) {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  }
}

// Fills the help sheet with text shown to the user as it stands, so it has to be kept in step with
// the screen by hand.
FicheAide CategoriesScreen::fiche() {
  FicheAide f;
  f.titre = QStringLiteral("Catégories");
  f.aQuoiCaSert = QStringLiteral(
      "Regrouper vos articles par famille, pour les retrouver vite et pour savoir ce que chaque famille vous "
      "rapporte.");
  // One string holding three paragraphs, separated by the blank lines added between the pieces.
  f.casPratique =
      QStringLiteral(
          "Votre boutique vend 300 articles. Sans catégories, votre rapport de fin de mois vous dit une "
          "seule chose : « vous avez fait 2 400 000 FC ». Utile, mais vous ne savez pas quoi en faire.") +
      QStringLiteral("\n\n") +
      QStringLiteral(
          "Avec quatre familles - Boissons, Alimentation, Entretien, Papeterie - le même rapport vous dit "
          "que les Boissons font la moitié de votre chiffre, et que la Papeterie en fait 3 %. Là, vous "
          "savez quoi commander davantage, et quel rayon ne mérite peut-être plus la place qu'il occupe.") +
      QStringLiteral("\n\n") +
      QStringLiteral(
          "Et au quotidien, quand un client demande un stylo, vous filtrez sur Papeterie au lieu de faire "
          "défiler 300 lignes.");
  f.commentFaire = {
      QStringLiteral(
          "Touchez le bouton + pour créer une famille. Donnez-lui un nom court et évident : Boissons, "
          "pas « Produits liquides vendus au détail »."),
      QStringLiteral(
          "Restez large au début. Quatre ou cinq familles suffisent pour commencer ; vous affinerez "
          "quand vous verrez ce que vos rapports vous apprennent."),
      QStringLiteral("Touchez une catégorie existante pour la renommer."),
      QStringLiteral("Pour supprimer, assurez-vous d'abord qu'aucun article ne l'utilise encore."),
  };
  // Each entry pairs a heading with its explanation.
  f.aSavoir = {
      {QStringLiteral("Une catégorie, c'est une famille"),
       QStringLiteral(
           "Boissons, Médicaments, Pièces détachées, Papeterie. C'est la façon dont VOUS rangez votre "
           "magasin dans votre tête. Il n'y a pas de bonne liste universelle : la bonne liste est celle "
           "qui vous parle.")},
      {QStringLiteral("Où vous vous en servez"),
       QStringLiteral(
           "Au moment de créer un produit, le champ Catégorie vous demande de choisir dans cette liste. "
           "Si elle est vide, vous ne pouvez rien choisir. Le bouton + du champ Catégorie, dans l'écran "
           "Nouveau produit, permet d'en créer une sans quitter votre saisie.")},
      {QStringLiteral("Ce que ça change dans vos rapports"),
       QStringLiteral(
           "Les rapports de vente et de bénéfice peuvent être lus famille par famille. C'est ce qui "
           "transforme un chiffre global en information utile : savoir que les Boissons rapportent plus "
           "que l'Alimentation vous dit où mettre votre argent.")},
      {QStringLiteral("Combien en créer"),
       QStringLiteral(
           "Assez pour que ce soit utile, assez peu pour que ce soit rapide. Trente familles pour 300 "
           "articles, c'est trop : vous passerez votre temps à choisir. Cinq à dix suffisent dans la "
           "plupart des commerces.")},
      {QStringLiteral("Renommer une catégorie"),
       QStringLiteral(
           "Sans danger : les articles la suivent. Si d'anciens articles gardent l'ancien nom, le menu "
           "de l'écran Produits propose « Actualiser les Catégories » pour les réaligner.")},
      {QStringLiteral("Importer et exporter"),
       QStringLiteral(
           "Importer récupère les catégories que le serveur possède. Exporter envoie celles que cet "
           "appareil a créées hors ligne. En usage normal, MERUVA s'en occupe seul dès que vous avez du "
           "réseau ; ces boutons servent à forcer le passage.")},
  };
  f.ouCaMene = QStringLiteral(
      "Les catégories créées ici s'offrent dans le champ Catégorie de Nouveau produit. Et c'est dans vos "
      "rapports "
      "de vente que vous en verrez le bénéfice, famille par famille.");
  return f;
}
