/*
 * Shows the buses of one branch as a searchable list of painted cards and runs the add, edit,
 * delete, export and import actions on them. Preferences give the firm, the branch and the online
 * flag; charger() fetches the rows into _tous, filtrer() derives _affiches from it for the model,
 * and afficher() picks the page to show. The dialogs keep their texts in four shared strings,
 * copied once into a SaisieBus on confirmation; a coroutine then does the write and awaits a
 * reload. Coroutines hold a QPointer to the screen and test it after waiting, since the screen may
 * be destroyed meanwhile.
 */
#include "secteurs/transport/bus_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/liste_responsive.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace busScreen {
namespace {
constexpr int kMarge = 12;
constexpr int kTuile = 44;
// Gap under a card. sizeHint adds it to the row height, and paint and editorEvent take it off
// again, so the three must keep using the same value.
constexpr int kEcart = 8;
const QColor kBleu(0x15, 0x65, 0xC0);

// A front view of a bus in a box of `t`.
void dessinBus(QPainter& p, const QRectF& t, const QColor& c) {
  p.save();
  p.translate(t.topLeft());
  // The shapes are laid out on a 24 x 24 grid and scaled to the box: the 26-pixel box used on a
  // card gives 26 / 24, about 1.08 pixels per unit. The pen width scales too.
  p.scale(t.width() / 24, t.height() / 24);
  p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(4, 3, 16, 15), 3, 3);
  p.drawLine(QPointF(4, 11), QPointF(20, 11));
  p.drawLine(QPointF(7, 6), QPointF(17, 6));
  // The outlines are done; from here the small shapes are filled.
  p.setBrush(c);
  p.drawEllipse(QPointF(8, 14.5), 1, 1);
  p.drawEllipse(QPointF(16, 14.5), 1, 1);
  p.drawRect(QRectF(6, 18, 2, 3));
  p.drawRect(QRectF(16, 18, 2, 3));
  p.restore();
}

// Same 24-unit grid. No brush is set here, so the painter must come without one, else the open
// body of the bin would be filled.
void dessinCorbeille(QPainter& p, const QRectF& t, const QColor& c) {
  p.save();
  p.translate(t.topLeft());
  p.scale(t.width() / 24, t.height() / 24);
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(5, 7), QPointF(19, 7));
  p.drawLine(QPointF(10, 4), QPointF(14, 4));
  QPainterPath corps;
  corps.moveTo(7, 7);
  corps.lineTo(8, 20);
  corps.lineTo(16, 20);
  corps.lineTo(17, 7);
  p.drawPath(corps);
  p.drawLine(QPointF(10.5, 10), QPointF(10.5, 17));
  p.drawLine(QPointF(13.5, 10), QPointF(13.5, 17));
  p.restore();
}

// A seat from the side in four strokes, again on the 24-unit grid: back, cushion and two legs.
void dessinSiege(QPainter& p, const QRectF& t, const QColor& c) {
  p.save();
  p.translate(t.topLeft());
  p.scale(t.width() / 24, t.height() / 24);
  p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(7, 4), QPointF(8, 14));
  p.drawLine(QPointF(8, 14), QPointF(17, 14));
  p.drawLine(QPointF(17, 14), QPointF(18, 20));
  p.drawLine(QPointF(8, 14), QPointF(7, 20));
  p.restore();
}

// Works on a copy, so the constant or theme colour passed in keeps its own alpha. The range is 0
// to 255: 36 covers about 14 %, 80 about 31 %.
QColor teinte(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}
}  // namespace
}  // namespace busScreen

namespace {
// The card of a bus, painted (no widget per row, so a big registry stays quick).
class CarteBusDelegue : public QStyledItemDelegate {
 public:
  // The model is not owned and is read by row number at each call, so it must live as long as the
  // view uses this delegate. The callbacks receive the number of the clicked row.
  CarteBusDelegue(ModeleLignes* m, std::function<void(int)> ouvrir, std::function<void(int)> supprimer,
                  QObject* parent)
      : QStyledItemDelegate(parent), _m(m), _ouvrir(std::move(ouvrir)), _supprimer(std::move(supprimer)) {}

  // One rectangle serves the drawing and the click test, so what is seen is what reacts. A card
  // with right() at 399 and its centre at y 40 gives a 36 x 36 square at (351, 22).
  static QRect corbeille(const QRect& carte) {
    return QRect(carte.right() - busScreen::kMarge - 36, carte.center().y() - 18, 36, 36);
  }

  // Follows the same vertical steps as paint, under the same conditions, so a line added to one
  // must be added to the other. With both fonts 16 pixels high and every line present: 12 + 16 +
  // 28 + 20 + 12 = 88, then 8 for the gap, 96 in all.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QFont gras = o.font;
    gras.setBold(true);
    const int hl = QFontMetrics(o.font).height();
    const Row b = _m->ligne(i.row());
    int h = busScreen::kMarge + QFontMetrics(gras).height();
    if (!enTexte::champ(b, "marque").isEmpty() || !enTexte::champ(b, "modele").isEmpty()) h += 6 + hl + 6;
    if (b.value(QStringLiteral("nb_places")).toInt() > 0) h += 4 + hl;
    h += busScreen::kMarge;
    // The tile sets a minimum: a plate alone needs 12 + 16 + 12 = 40, less than 44 + 24 = 68, so
    // the row is 76 high with the gap. The width is left at 0, as paint takes the real one from
    // the option's rectangle.
    return {0, std::max(h, busScreen::kTuile + 2 * busScreen::kMarge) + busScreen::kEcart};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const theme::Couleurs& th = theme::couleurs();
    const Row b = _m->ligne(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Must stay the same rectangle as in editorEvent, or clicks would no longer match the painted
    // card.
    const QRect carte = o.rect.adjusted(0, 0, -1, -busScreen::kEcart);
    elementsTransport::fondCarte(p, o, carte, th.separateur);

    const QRect tuile(carte.left() + busScreen::kMarge,
                      carte.top() + (carte.height() - busScreen::kTuile) / 2, busScreen::kTuile,
                      busScreen::kTuile);
    QPainterPath t;
    t.addRoundedRect(QRectF(tuile), 10, 10);
    p->fillPath(t, busScreen::teinte(busScreen::kBleu, theme::estSombre() ? 80 : 36));
    busScreen::dessinBus(*p, QRectF(tuile).adjusted(9, 9, -9, -9),
                         theme::estSombre() ? busScreen::kBleu.lighter(170) : busScreen::kBleu);

    const QRect bin = corbeille(carte);
    const int x = tuile.right() + 14;
    // The text stops 8 pixels before the bin. On a card 400 pixels wide starting at 0, the tile
    // ends at 55, x is 69 and the bin starts at 351, which leaves 351 - 8 - 69 = 274.
    const int largeur = bin.left() - 8 - x;
    QFont gras = o.font;
    gras.setBold(true);
    const QFontMetrics fmg(gras), fm(o.font);
    int y = carte.top() + busScreen::kMarge;
    // Upper case is for display only: the row keeps the plate as stored, and an empty one is drawn
    // as N/A.
    const QString plaque = enTexte::champ(b, "immatriculation");
    p->setFont(gras);
    p->setPen(th.texte);
    p->drawText(
        QRect(x, y, largeur, fmg.height()), Qt::AlignLeft | Qt::AlignVCenter,
        fmg.elidedText(plaque.isEmpty() ? QStringLiteral("N/A") : plaque.toUpper(), Qt::ElideRight, largeur));
    y += fmg.height();
    QStringList puces;
    for (const char* c : {"marque", "modele"})
      if (!enTexte::champ(b, c).isEmpty()) puces << enTexte::champ(b, c);
    if (!puces.isEmpty()) {
      y += 6;
      int px = x;
      p->setFont(o.font);
      for (const QString& puce : puces) {
        // A pill is as wide as its text plus 16, capped by what is left of the line. With 274
        // pixels, a first pill of 200 leaves 274 - 206 = 68 for the second. At 16 or less no text
        // would fit, so the remaining pills are dropped.
        const int w = std::min(fm.horizontalAdvance(puce) + 16, x + largeur - px);
        if (w <= 16) break;
        const QRect r(px, y, w, fm.height() + 6);
        QPainterPath pp;
        pp.addRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
        p->fillPath(pp, busScreen::teinte(th.discret, theme::estSombre() ? 60 : 28));
        p->setPen(th.texte);
        p->drawText(r, Qt::AlignCenter, fm.elidedText(puce, Qt::ElideRight, w - 12));
        px += w + 6;
      }
      y += fm.height() + 6;
    }
    // A null or unreadable count converts to 0 and the seat line is left out; sizeHint drops its
    // height by the same test.
    const int n = b.value(QStringLiteral("nb_places")).toInt();
    if (n > 0) {
      y += 4;
      busScreen::dessinSiege(*p, QRectF(x, y, fm.height(), fm.height()), th.discret);
      p->setFont(o.font);
      p->setPen(th.discret);
      p->drawText(QRect(x + fm.height() + 6, y, largeur, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  QString::number(n) + QStringLiteral(" places"));
    }
    busScreen::dessinCorbeille(*p, QRectF(bin).adjusted(7, 7, -7, -7), th.erreur);
    p->restore();
  }

  // Turns the release of the left button into one of the two callbacks, since the cards hold no
  // child widgets to click. Other events and buttons keep the default handling.
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (e->type() == QEvent::MouseButtonRelease) {
      const auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton) {
        const QRect carte = o.rect.adjusted(0, 0, -1, -busScreen::kEcart);
        const QPoint pos = me->position().toPoint();
        // The bin lies inside the card, so it is tested first; in the other order a click on it
        // would open the edit dialog.
        if (corbeille(carte).contains(pos))
          _supprimer(i.row());
        else if (carte.contains(pos))
          _ouvrir(i.row());
        // The event counts as handled even in the gap between two cards, where neither callback
        // runs.
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }

 private:
  ModeleLignes* _m;
  std::function<void(int)> _ouvrir, _supprimer;
};
}  // namespace

namespace busScreen {
namespace {
// A list whose last card can scroll clear of the floating button.
class Vue : public QListView {
 public:
  using QAbstractScrollArea::setViewportMargins;
  using QListView::QListView;
};

// Places that are no whole number keep the dialog open on the field, never saved as 0.
bool placesRefusees(QDialog* d) {
  // Finds the field by the object name given in dialogue(). Only a text that busDonnees::places
  // cannot read, so that it gives no value, is refused; a dialog without the field is let through.
  auto* places = d->findChild<QLineEdit*>(QStringLiteral("places"));
  if (!places || busDonnees::places(places->text())) return false;
  erreurChamp::montrer(places, QStringLiteral("Nombre de places : ") + lecteurNombre::messageInvalide());
  return true;
}

// The object name matters beyond styling: placesRefusees() looks the field up by it.
QLineEdit* champ(QDialog* d, QVBoxLayout* l, const QString& nom, const QString& libelle,
                 const QString& indice, const QString& texte) {
  QLineEdit* c = elementsTransport::champ(l, d, nom, libelle);
  c->setText(texte);
  c->setPlaceholderText(indice);
  return c;
}
}  // namespace
}  // namespace busScreen

BusScreen::BusScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BusScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(this, QStringLiteral("Gestion des bus"), &droite);
  elementsTransport::dirigerRetour(barre, this, [this] { retour(); });
  // The branch name under the title.
  auto* titre = barre->findChild<QLabel*>(QStringLiteral("titreEcran"));
  // The cast is unchecked: the bar must have a QHBoxLayout and hold a label named titreEcran.
  auto* ligne = static_cast<QHBoxLayout*>(barre->layout());
  // Read before the removal: afterwards indexOf would give -1, and insertLayout would put the
  // column at the end of the bar.
  const int rang = ligne->indexOf(titre);
  ligne->removeWidget(titre);
  auto* colonneTitre = disposition::colonne(0);
  colonneTitre->addWidget(titre);
  _sousTitre = new QLabel(barre);
  _sousTitre->setObjectName(QStringLiteral("sousTitre"));
  // The branch name is data, so a name containing tags is shown as typed rather than rendered as
  // rich text.
  _sousTitre->setTextFormat(Qt::PlainText);
  _sousTitre->setProperty("role", "petit");
  colonneTitre->addWidget(_sousTitre);
  ligne->insertLayout(rang, colonneTitre, 1);

  QMenu* menu = nullptr;
  _menu = elementsTransport::boutonMenu(barre, QStringLiteral("menuBus"), QStringLiteral("menuTransfertBus"),
                                        &menu);
  QAction* imp = menu->addAction(QStringLiteral("Importer les bus"));
  imp->setObjectName(QStringLiteral("importerBus"));
  QAction* exp = menu->addAction(QStringLiteral("Exporter les bus"));
  exp->setObjectName(QStringLiteral("exporterBus"));
  connect(imp, &QAction::triggered, this,
          [this] { lancerTache(importer(), QStringLiteral("Importer les bus")); });
  connect(exp, &QAction::triggered, this,
          [this] { lancerTache(exporter(), QStringLiteral("Exporter les bus")); });
  droite->addWidget(_menu);
  racine->addWidget(barre);

  auto* colonne = new QWidget;
  colonne->setObjectName(QStringLiteral("colonneBus"));
  auto* col = disposition::colonne(colonne, {16, 12, 16, 0}, 10);
  _champRecherche = saisie::champ(colonne, QStringLiteral("recherche"),
                                  QStringLiteral("Rechercher par immatriculation, marque ou modèle..."));
  _champRecherche->setAccessibleName(QStringLiteral("Rechercher un bus"));
  _champRecherche->setClearButtonEnabled(true);
  _champRecherche->setMinimumHeight(40);
  _champRecherche->addAction(elementsTransport::iconeRecherche(), QLineEdit::LeadingPosition);
  // Typing only filters the rows already loaded; no new load is started.
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& q) {
    _recherche = q;
    filtrer();
  });
  col->addWidget(_champRecherche);

  // The page order is fixed by afficher(): 0 is the page shown while loading and comes with the
  // stack, 1 is the empty page and 2 the list. Pages must be added in that order.
  _pile = elementsTransport::pileAttente(colonne);

  auto* vide = new QWidget(_pile);
  vide->setObjectName(QStringLiteral("vide"));
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch(1);
  auto* icone = new QLabel(vide);
  icone->setObjectName(QStringLiteral("iconeVide"));
  icone->setAlignment(Qt::AlignCenter);
  icone->setPixmap(iconeTheme([](QPainter& g, const QSizeF& t, const QColor& c) {
                     busScreen::dessinBus(g, QRectF(QPointF(), t), c);
                   }).pixmap(96, 96));
  lv->addWidget(icone);
  auto* texteVide =
      libelle::simple(QStringLiteral("Aucun bus trouvé"), vide, "discret", QStringLiteral("texteVide"));
  texteVide->setAlignment(Qt::AlignCenter);
  lv->addWidget(texteVide);
  lv->addStretch(2);
  _pile->addWidget(vide);

  _modele = new ModeleLignes(
      QStringLiteral("id"),
      [](const Row& r, int, int role) -> QVariant {
        // The delegate paints from the whole row, so the model has to give only the plate, which
        // also serves assistive tools.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return enTexte::champ(r, "immatriculation");
        return {};
      },
      this);
  // Vue makes the protected setViewportMargins callable; the 72 pixels at the bottom are room for
  // the floating button.
  auto* vue = new busScreen::Vue(_pile);
  vue->setViewportMargins(0, 0, 0, 72);
  _vue = vue;
  _vue->setObjectName(QStringLiteral("listeBus"));
  _vue->setProperty("role", "transparent");
  _vue->setFrameShape(QFrame::NoFrame);
  _vue->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _vue->setModel(_modele);
  // Lets the viewport receive hover events, from which the view knows the row under the pointer.
  _vue->viewport()->setAttribute(Qt::WA_Hover);
  // The row number is turned into a row at the moment of the click. supprimer() takes that row by
  // value, so a reload during its question cannot change which bus is meant.
  _vue->setItemDelegate(new CarteBusDelegue(
      _modele, [this](int rang) { ouvrirModification(_modele->ligne(rang)); },
      [this](int rang) {
        lancerTache(supprimer(_modele->ligne(rang)), QStringLiteral("Suppression du bus"));
      },
      _vue));
  // Second way to the edit dialog, for activations reported by the view itself, for instance from
  // the keyboard.
  connect(_vue, &QListView::activated, this,
          [this](const QModelIndex& i) { ouvrirModification(_modele->ligne(i.row())); });
  _pile->addWidget(_vue);
  col->addWidget(_pile, 1);
  racine->addWidget(new ListeResponsive(colonne, this), 1);

  // Added to no layout, so that it can float over the list; resizeEvent() places it.
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un bus"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { ouvrirAjout(); });
  clavier::retour(this, [this] { retour(); });
  clavier::premierFocus(this, _champRecherche);

  // These calls come last for a reason: lirePreferences() writes into _sousTitre and sets the _idm
  // that charger() tests, and afficher() needs the pages of the stack.
  lirePreferences();
  afficher();
  lancerTache(charger(), QStringLiteral("BusScreen"));
  // The follow-up may ask for a reload while another is running; the number taken in charger()
  // settles which one counts.
  suiviReception::suivre(this, {QStringLiteral("bus")}, [this] { return charger(); });
}

BusScreen::~BusScreen() = default;

// Called once, at construction, so loads and writes keep this firm, branch and mode for the life
// of the screen. exporter() and importer() read the firm and branch again themselves.
void BusScreen::lirePreferences() {
  _nomSuccursale = preference::nomSuccursale();
  // Only the exact text "oui" selects the online mode.
  _enLigne =
      preference::texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _idm = preference::texte(QStringLiteral("idm"));
  _idSuc = preference::texte(QStringLiteral("idsuc"));
  _sousTitre->setText(QStringLiteral(" ") + _nomSuccursale);
}

// Does nothing when no Navigateur is found for the screen.
void BusScreen::retour() {
  if (auto* n = Navigateur::de(this)) n->replace(QStringLiteral("Dashboard"));
}

// Keeps the button 20 pixels from the right and bottom edges and above its siblings. On an 800 x
// 600 screen, a 56 x 56 button goes to (724, 524).
void BusScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _ajouter->move(width() - _ajouter->width() - 20, height() - _ajouter->height() - 20);
  _ajouter->raise();
}

// Unreadable places turn into 0 here, so the dialogs call placesRefusees() before this.
busDonnees::SaisieBus BusScreen::champsDialogue() const {
  return {_plaque, _marque, _modeleBus, busDonnees::places(_places).value_or(0)};
}

void BusScreen::message(const QString& texte, bool erreur) {
  const QColor fond = erreur ? theme::kRougeErreur : QColor();
  // Tests read the colour of what happened.
  if (BarreMessage* b = BarreMessage::montrer(this, texte, 4000, fond)) b->setProperty("couleur", fond);
}

// The flag outranks the rows in afficher(), so a path that sets it must also clear it or hand over
// to a load that will; otherwise the waiting page stays.
void BusScreen::setChargement(bool oui) {
  _chargement = oui;
  afficher();
}

// A search without result shows the same page as a branch without buses.
void BusScreen::afficher() {
  if (_chargement)
    _pile->setCurrentIndex(0);
  else
    _pile->setCurrentIndex(_affiches.isEmpty() ? 1 : 2);
}

// _tous is left untouched, so clearing or shortening the search brings rows back without a load.
void BusScreen::filtrer() {
  _affiches = busDonnees::filtrer(_tous, _recherche);
  _modele->remplacer(_affiches);
  afficher();
}

QCoro::Task<> BusScreen::charger() {
  // Without a firm nothing is loaded, and the waiting page is not shown.
  if (_idm.isEmpty()) co_return;
  QPointer<BusScreen> self(this);
  // Loads can overlap. If load 1 is still waiting when load 2 starts, it later finds 1 against 2,
  // drops its rows and its error, and leaves the waiting page for load 2 to end.
  const int generation = ++_generation;
  setChargement(true);
  QString echec;
  try {
    const busDonnees::Portee p = portee();
    Rows lus = co_await busDonnees::charger(_enLigne, p);
    if (!self) co_return;
    // Only the latest load's rows are shown.
    if (generation == _generation) {
      _tous = std::move(lus);
      filtrer();
    }
  } catch (const std::exception& e) {
    // The error goes no further than this method: the rows on screen stay, a message is shown
    // below, and a caller awaiting the load is not told.
    echec = texteErreur(e);
  }
  if (!self || generation != _generation) co_return;
  if (!echec.isEmpty()) message(QStringLiteral("Chargement des bus impossible : ") + echec, true);
  setChargement(false);
}

// Builds the form from the four shared strings, so the caller sets them first. open() returns at
// once; the caller then connects the button named "valider", in time because no click is handled
// before control is back in the event loop.
QDialog* BusScreen::dialogue(const QString& titre, const QString& bouton, bool focusPlaque) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueBus"));
  d->setWindowTitle(titre);
  d->setModal(true);
  // The dialog deletes itself once closed, so the returned pointer is good only while it is open.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {20, 18, 20, 16}, 6);
  auto* t = new QLabel(titre, d);
  t->setObjectName(QStringLiteral("titreDialogue"));
  t->setProperty("role", "titre");
  l->addWidget(t);
  l->addSpacing(6);
  QLineEdit* plaque =
      busScreen::champ(d, l, QStringLiteral("immatriculation"), QStringLiteral("Immatriculation"),
                       QStringLiteral("Immatriculation *"), _plaque);
  plaque->setInputMethodHints(Qt::ImhPreferUppercase);
  QLineEdit* marque =
      busScreen::champ(d, l, QStringLiteral("marque"), QStringLiteral("Marque"), QString(), _marque);
  QLineEdit* modele =
      busScreen::champ(d, l, QStringLiteral("modele"), QStringLiteral("Modèle"), QString(), _modeleBus);
  QLineEdit* places = busScreen::champ(d, l, QStringLiteral("places"), QStringLiteral("Places"),
                                       QStringLiteral("Nombre de places"), _places);
  // Guides on-screen keyboards only. Letters from a physical keyboard still get in, hence the
  // check in placesRefusees().
  places->setInputMethodHints(Qt::ImhDigitsOnly);
  // Each edit goes straight to the shared strings. Fields left alone already agree with them,
  // since they were filled from them.
  connect(plaque, &QLineEdit::textChanged, this, [this](const QString& s) { _plaque = s; });
  connect(marque, &QLineEdit::textChanged, this, [this](const QString& s) { _marque = s; });
  connect(modele, &QLineEdit::textChanged, this, [this](const QString& s) { _modeleBus = s; });
  connect(places, &QLineEdit::textChanged, this, [this](const QString& s) { _places = s; });
  l->addSpacing(10);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* valider = bouton::simple(bouton, d, "primaire", QStringLiteral("valider"));
  rangee->addWidget(annuler);
  rangee->addWidget(valider);
  l->addLayout(rangee);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  clavier::retour(d);
  clavier::actionPrincipale(d, valider);
  // The casts give both branches of the conditional the common type QWidget*.
  clavier::premierFocus(d, focusPlaque ? static_cast<QWidget*>(plaque) : static_cast<QWidget*>(annuler));
  poserVoile(d);
  d->open();
  return d;
}

// The shared strings still hold the texts of the previous dialog, so they are emptied before the
// form is filled from them.
QDialog* BusScreen::ouvrirAjout() {
  _plaque.clear();
  _marque.clear();
  _modeleBus.clear();
  _places.clear();
  QDialog* d = dialogue(QStringLiteral("Ajouter un bus"), QStringLiteral("Ajouter"), true);
  connect(d->findChild<QPushButton*>(QStringLiteral("valider")), &QPushButton::clicked, this, [this, d] {
    if (busScreen::placesRefusees(d)) return;
    // Copied before the write starts: a dialog opened while it runs would overwrite the shared
    // strings.
    const busDonnees::SaisieBus s = champsDialogue();
    d->accept();
    lancerTache(ajouter(s), QStringLiteral("Ajout du bus"));
  });
  return d;
}

// An empty row opens nothing and gives null.
QDialog* BusScreen::ouvrirModification(const Row& bus) {
  if (bus.isEmpty()) return nullptr;
  _plaque = enTexte::champ(bus, "immatriculation");
  _marque = enTexte::champ(bus, "marque");
  _modeleBus = enTexte::champ(bus, "modele");
  // A missing or null count is shown as 0, and confirming passes that 0 on.
  _places = bus.value(QStringLiteral("nb_places")).isNull()
                ? QStringLiteral("0")
                : QString::number(bus.value(QStringLiteral("nb_places")).toInt());
  QDialog* d = dialogue(QStringLiteral("Modifier le bus"), QStringLiteral("Modifier"), false);
  // The row is captured by value: the list may be reloaded while the dialog is open, and the edit
  // must still concern the bus it was opened for.
  connect(d->findChild<QPushButton*>(QStringLiteral("valider")), &QPushButton::clicked, this, [this, d, bus] {
    if (busScreen::placesRefusees(d)) return;
    const busDonnees::SaisieBus s = champsDialogue();
    d->accept();
    lancerTache(modifier(bus, s), QStringLiteral("Modification du bus"));
  });
  return d;
}

// Parameters are taken by value because the coroutine goes on after the caller's own variables are
// gone.
QCoro::Task<> BusScreen::ajouter(busDonnees::SaisieBus s) {
  QPointer<BusScreen> self(this);
  // The dialog is already closed at this point, so the refusal is shown on the screen itself.
  if (s.immatriculation.trimmed().isEmpty()) {
    message(QStringLiteral("L'immatriculation est obligatoire"), false);
    co_return;
  }
  // Checked against _tous rather than _affiches, so a bus hidden by the search counts as well.
  if (busDonnees::existe(_tous, s.immatriculation)) {
    message(QStringLiteral("Ce bus existe déjà (immatriculation identique)"), false);
    co_return;
  }
  try {
    const busDonnees::Portee p = portee();
    const QString prefixe = preference::texte(QStringLiteral("id"));
    co_await busDonnees::ajouter(_enLigne, p, s, prefixe);
    if (!self) co_return;
    // Awaited before the message, so the list has been refreshed when the success is announced.
    co_await charger();
    if (self) message(QStringLiteral("Bus ajouté avec succès"), false);
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Ajout impossible : ") + texteErreur(e), true);
  }
}

// `bus` is the row as it stood when the dialog opened, and `s` holds the new values.
QCoro::Task<> BusScreen::modifier(Row bus, busDonnees::SaisieBus s) {
  QPointer<BusScreen> self(this);
  if (s.immatriculation.trimmed().isEmpty()) {
    message(QStringLiteral("L'immatriculation est obligatoire"), false);
    co_return;
  }
  try {
    const busDonnees::Portee p = portee();
    co_await busDonnees::modifier(_enLigne, p, bus, s);
    if (!self) co_return;
    co_await charger();
    if (self) message(QStringLiteral("Bus modifié avec succès"), false);
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Modification impossible : ") + texteErreur(e), true);
  }
}

QCoro::Task<> BusScreen::supprimer(Row bus) {
  QPointer<BusScreen> self(this);
  if (bus.isEmpty()) co_return;
  // The wait for the answer can be long: a screen gone by then, or a refusal, ends here with
  // nothing written.
  auto question =
      questionConfirmation::demander(this, QStringLiteral("confirmation"), QStringLiteral("Confirmation"),
                                     QStringLiteral("Voulez-vous vraiment supprimer ce bus ?"),
                                     QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  const bool oui = co_await std::move(question);
  if (!self || !oui) co_return;
  try {
    const busDonnees::Portee p = portee();
    co_await busDonnees::supprimer(_enLigne, p, bus);
    if (!self) co_return;
    co_await charger();
    if (self) message(QStringLiteral("Bus supprimé avec succès"), false);
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Suppression impossible : ") + texteErreur(e), true);
  }
}

QCoro::Task<> BusScreen::exporter() {
  QPointer<BusScreen> self(this);
  setChargement(true);
  const busDonnees::Portee p{preference::texte(QStringLiteral("idm")),
                             preference::texte(QStringLiteral("idsuc"))};
  // Failures must come back inside the Issue: an exception would skip the setChargement(false)
  // below.
  const busDonnees::Issue i = co_await busDonnees::exporter(p);
  if (!self) co_return;
  message(i.message, false);
  setChargement(false);
}

QCoro::Task<> BusScreen::importer() {
  QPointer<BusScreen> self(this);
  setChargement(true);
  const busDonnees::Portee p{preference::texte(QStringLiteral("idm")),
                             preference::texte(QStringLiteral("idsuc"))};
  const busDonnees::Issue i = co_await busDonnees::importerDuServeur(p);
  if (!self) co_return;
  if (i.toast)
    Avis::toast(i.message, Avis::Longueur::Courte, std::nullopt, window());
  else
    message(i.message, false);
  setChargement(false);
  // Runs after the flag is cleared, as a task of its own that sets it again. A failed import
  // leaves the shown rows alone.
  if (!i.echec) lancerTache(charger(), QStringLiteral("BusScreen"));
}
