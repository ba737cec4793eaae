/*
 * Shows the exits of a period and lets the user add one, record a return, delete one or produce
 * the PDF. Both views, a table on wide windows and cards on narrow ones, read the same model, and
 * afficher picks the page. Each action runs as a coroutine over the sortiesTravailleur functions
 * and, after a successful change, reloads the list through _load. The screen can be destroyed
 * during any wait, so the coroutines hold a QPointer to it and test it before touching members
 * again.
 */
#include "secteurs/personnel/sorties_travailleur_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "secteurs/personnel/suppression_personnel.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_flottant.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace sortiesTravailleurScreen {
namespace {
const QString kContexte = QStringLiteral("Sorties & déplacements");
// Width of the screen, in pixels, from which the table replaces the cards; 820 itself already
// gives the table.
constexpr int kLargeurTable = 820;
}  // namespace

namespace {
// Indexes of the pages in _pile. They hold because the constructor adds the empty notice, the
// table and the cards in this order.
enum Page { kVide, kTable, kCartes };
// Column numbers of the model, in the order of the titles given to it. The widths, the alignment,
// the texts and the click handler all refer to them.
enum Colonne { kNum, kDate, kNom, kMotif, kSortie, kRetour, kStatut, kAction };
}  // namespace

namespace {
// Orange for an exit still open, green for a closed one, shared by the card and the table's status
// column.
const QColor kOrange{0xEF, 0x6C, 0x00};
const QColor kVert{0x2E, 0x7D, 0x32};

// Falls back to "Travailleur" when the field is absent or null; an empty text that is present
// stays empty.
QString nom(const Row& l) {
  return l.contains(QStringLiteral("nom_travailleur")) && !l.value(QStringLiteral("nom_travailleur")).isNull()
             ? enTexte::champ(l, "nom_travailleur")
             : QStringLiteral("Travailleur");
}
QString tiret(const QString& t) { return t.isEmpty() ? QStringLiteral("—") : t; }
// Also the form in which times are saved and sent, not just shown: changing it changes the stored
// data.
QString heureMinute(const QTime& t) { return t.toString(formatsDate::kHeure); }

// One exit as a card: initial, name, state, motive, times, and its buttons.
class Carte : public QStyledItemDelegate {
 public:
  // The model is borrowed, not owned. Both callbacks are called without a test, so they must be
  // set.
  Carte(ModeleLignes* m, bool admin, std::function<void(const Row&)> retour,
        std::function<void(const Row&)> supprimer, QObject* parent)
      : QStyledItemDelegate(parent),
        _m(m),
        _admin(admin),
        _retour(std::move(retour)),
        _supprimer(std::move(supprimer)) {}
  // An open exit gets 32 pixels more, for its button. Once carte has trimmed 4 above and below,
  // 128 leaves a card 120 high: the text ends at 76 and the button runs from 82 to 112. In a card
  // of 96 the button would start at 50, over the times.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    return QSize(o.rect.width(), sortiesTravailleur::enCours(_m->ligne(i.row())) ? 128 : 96);
  }
  // This rectangle and the two after it serve both paint and editorEvent. Computing them in one
  // place is what keeps the clickable areas on the drawn ones.
  static QRectF carte(const QStyleOptionViewItem& o) { return QRectF(o.rect).adjusted(2, 4, -2, -4); }
  static QRectF corbeille(const QRectF& c) { return QRectF(c.right() - 40, c.top() + 8, 30, 26); }
  static QRectF boutonRetour(const QRectF& c) { return QRectF(c.right() - 200, c.bottom() - 38, 188, 30); }
  // Draws the card from scratch on each call. The painter is shared with the view, so its state is
  // saved first and restored at the end.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const Row l = _m->ligne(i.row());
    const theme::Couleurs& c = theme::couleurs();
    const QRectF r = carte(o);
    const bool dehors = sortiesTravailleur::enCours(l);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(c.separateur, 1));
    p->setBrush(c.surface);
    p->drawRoundedRect(r, 12, 12);
    const QRectF rond(r.left() + 12, r.top() + 12, 36, 36);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x00, 0x20, 0x60));
    p->drawEllipse(rond);
    // This local hides the function of the same name, hence the qualified call further down. It is
    // trimmed so that the initial is a letter rather than a space; a blank name gives "?".
    const QString nom = enTexte::champ(l, "nom_travailleur").trimmed();
    QFont g = o.font;
    g.setBold(true);
    p->setFont(g);
    p->setPen(Qt::white);
    p->drawText(rond, Qt::AlignCenter, nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper());
    p->setPen(c.texte);
    const QRectF ligne1(rond.right() + 10, r.top() + 10, r.width() - 180, 22);
    p->drawText(ligne1, Qt::AlignLeft | Qt::AlignVCenter, sortiesTravailleurScreen::nom(l));
    const QColor teinte = dehors ? sortiesTravailleurScreen::kOrange : sortiesTravailleurScreen::kVert;
    const QString etat = dehors ? QStringLiteral("En cours") : QStringLiteral("Revenu");
    // An administrator's badge moves left to make room for the bin. It then spans from 140 to 54
    // pixels off the right edge, and the bin starts at 40; without the bin it ends 14 off the
    // edge.
    const QRectF puce(r.right() - (_admin ? 140 : 100), r.top() + 10, 86, 22);
    QColor fond = teinte;
    fond.setAlphaF(0.12);
    p->setPen(Qt::NoPen);
    p->setBrush(fond);
    p->drawRoundedRect(puce, 11, 11);
    // On a dark theme the tint is brightened by 1.6 so that the label stays readable on its faint
    // background.
    p->setPen(theme::estSombre() ? teinte.lighter(160) : teinte);
    p->drawText(puce, Qt::AlignCenter, etat);
    if (_admin) {
      p->setPen(c.erreur);
      p->drawText(corbeille(r), Qt::AlignCenter, QStringLiteral("🗑"));
    }
    // Back to the normal font for the motive and times; the bold one is kept in g for the button.
    p->setFont(o.font);
    p->setPen(c.texte);
    p->drawText(QRectF(ligne1.left(), r.top() + 34, r.width() - 70, 20), Qt::AlignLeft | Qt::AlignVCenter,
                tiret(enTexte::champ(l, "motif")));
    p->setPen(c.discret);
    p->drawText(QRectF(ligne1.left(), r.top() + 56, r.width() - 70, 20), Qt::AlignLeft | Qt::AlignVCenter,
                enTexte::champ(l, "date_sortie") + QStringLiteral("   Sortie ") +
                    tiret(enTexte::champ(l, "heure_sortie")) + QStringLiteral("   Retour ") +
                    tiret(enTexte::champ(l, "heure_retour")));
    if (dehors) {
      p->setPen(QPen(c.lien, 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(boutonRetour(r), 8, 8);
      p->setFont(g);
      p->drawText(boutonRetour(r), Qt::AlignCenter, QStringLiteral("Enregistrer le retour"));
    }
    p->restore();
  }
  // Turns a release of the mouse into an action. The position and the item rectangle are both in
  // the viewport's coordinates, so they compare directly. Returning false leaves the event to the
  // view, as for a click beside the buttons.
  bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (e->type() != QEvent::MouseButtonRelease) return false;
    const QPointF pos = static_cast<QMouseEvent*>(e)->position();
    // A copy of the row, because a callback starts an action that may end in a reload replacing
    // the model's rows.
    const Row l = _m->ligne(i.row());
    const QRectF r = carte(o);
    // Same conditions as in paint: an undrawn button must not react. The bin is tested for
    // administrators alone, the return button for open exits alone.
    if (_admin && corbeille(r).contains(pos)) {
      _supprimer(l);
      return true;
    }
    if (sortiesTravailleur::enCours(l) && boutonRetour(r).contains(pos)) {
      _retour(l);
      return true;
    }
    return false;
  }

 private:
  ModeleLignes* _m;
  bool _admin;
  std::function<void(const Row&)> _retour, _supprimer;
};
}  // namespace
}  // namespace sortiesTravailleurScreen

SortiesTravailleurScreen::SortiesTravailleurScreen(const QString& idSuc, const QString& nomSuccursale,
                                                   QWidget* parent)
    : QWidget(parent), _ctx(sortiesTravailleur::Contexte::lire(idSuc, nomSuccursale)) {
  setObjectName(QStringLiteral("SortiesTravailleurScreen"));
  // The first period runs from the first of the current month to today: opened on 17 March, it
  // shows 1 to 17 March.
  const QDate aujourdhui = horloge::maintenant().date();
  _start = QDate(aujourdhui.year(), aujourdhui.month(), 1);
  _end = aujourdhui;
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Sorties & déplacements"), &droite));
  // The layout pointer is captured by value, so this helper has to come after barreTitre, which
  // fills it in.
  const auto outil = [this, droite](const char* nom, const QString& texte, const QString& aide) {
    auto* b = bouton::outil(texte, aide, this, QString::fromLatin1(nom));
    b->setAccessibleName(aide);
    b->setAutoRaise(true);
    droite->addWidget(b);
    return b;
  };
  connect(outil("actualiser", QStringLiteral("⟳"), QStringLiteral("Actualiser")), &QToolButton::clicked, this,
          [this] { lancerTache(_load(), sortiesTravailleurScreen::kContexte); });
  connect(outil("rapport", QStringLiteral("🗎"), QStringLiteral("Rapport PDF")), &QToolButton::clicked,
          this, [this] { lancerTache(_openReport(), sortiesTravailleurScreen::kContexte); });

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {12, 6, 12, 12});
  auto* succ = new QLabel(corps);
  succ->setObjectName(QStringLiteral("succursale"));
  // The branch name is data; as plain text, any markup characters in it are shown as typed.
  succ->setTextFormat(Qt::PlainText);
  succ->setProperty("role", "petit");
  succ->setText(fontMetrics().elidedText(
      _ctx.nomSuccursale.isEmpty() ? QStringLiteral("Travailleurs") : _ctx.nomSuccursale, Qt::ElideRight,
      600));
  col->addWidget(succ);
  auto* periode = new QHBoxLayout;
  // Creates both date buttons through the addresses of their members, so that they get the same
  // size and layout.
  for (QPushButton** b : {&_du, &_au}) {
    *b = new QPushButton(corps);
    (*b)->setMinimumHeight(44);
    periode->addWidget(*b);
  }
  _du->setObjectName(QStringLiteral("du"));
  _au->setObjectName(QStringLiteral("au"));
  connect(_du, &QPushButton::clicked, this,
          [this] { lancerTache(_pick(true), sortiesTravailleurScreen::kContexte); });
  connect(_au, &QPushButton::clicked, this,
          [this] { lancerTache(_pick(false), sortiesTravailleurScreen::kContexte); });
  col->addLayout(periode);
  _barre = barreAttente::creer(corps, QStringLiteral("chargementSorties"), 3);
  _barre->hide();
  col->addWidget(_barre);

  // The role was read with the context, so the buttons offered stay the same for the life of the
  // screen.
  const bool admin = _ctx.admin();
  // Feeds the table with texts, colours, tooltips and alignment; the cards take the raw rows from
  // the same model. Roles not handled fall through to an empty QVariant, which leaves the view's
  // default.
  _modele = new ModeleLignes(
      QStringLiteral("iu"),
      [this, admin](const Row& l, int colonne, int role) -> QVariant {
        const bool dehors = sortiesTravailleur::enCours(l);
        if (role == Qt::DisplayRole) {
          switch (colonne) {
            // The callback receives a row and not its index, so the number is found by searching
            // the list: the first row is at 0 and shows 1.
            case sortiesTravailleurScreen::kNum:
              return QString::number(_modele->lignes().indexOf(l) + 1);
            case sortiesTravailleurScreen::kDate:
              return enTexte::champ(l, "date_sortie");
            case sortiesTravailleurScreen::kNom:
              return sortiesTravailleurScreen::nom(l);
            case sortiesTravailleurScreen::kMotif:
              return sortiesTravailleurScreen::tiret(enTexte::champ(l, "motif"));
            case sortiesTravailleurScreen::kSortie:
              return sortiesTravailleurScreen::tiret(enTexte::champ(l, "heure_sortie"));
            case sortiesTravailleurScreen::kRetour:
              return sortiesTravailleurScreen::tiret(enTexte::champ(l, "heure_retour"));
            case sortiesTravailleurScreen::kStatut:
              return dehors ? QStringLiteral("En cours") : QStringLiteral("Revenu");
            // An administrator sees both signs on an open exit and the bin alone on a closed one.
            // For others a closed exit has no action left and shows a dash.
            case sortiesTravailleurScreen::kAction: {
              QStringList a;
              if (dehors) a << QStringLiteral("↩ Retour");
              if (admin) a << QStringLiteral("🗑");
              return a.isEmpty() ? QStringLiteral("—") : a.join(QStringLiteral("   "));
            }
          }
        }
        if (role == Qt::ForegroundRole && colonne == sortiesTravailleurScreen::kStatut)
          return dehors ? sortiesTravailleurScreen::kOrange : sortiesTravailleurScreen::kVert;
        if (role == Qt::ToolTipRole && colonne == sortiesTravailleurScreen::kAction)
          return dehors  ? QStringLiteral("Enregistrer le retour")
                 : admin ? QStringLiteral("Supprimer")
                         : QVariant();
        if (role == Qt::TextAlignmentRole && colonne != sortiesTravailleurScreen::kNom &&
            colonne != sortiesTravailleurScreen::kMotif && colonne != sortiesTravailleurScreen::kDate)
          return int(Qt::AlignCenter);
        return {};
      },
      this,
      {QStringLiteral("N°"), QStringLiteral("Date"), QStringLiteral("Travailleur"), QStringLiteral("Motif"),
       QStringLiteral("Sortie"), QStringLiteral("Retour"), QStringLiteral("Statut"),
       QStringLiteral("Action")});
  // The pages are added in the order of the Page enum; inserting one elsewhere would make afficher
  // show the wrong page.
  _pile = new QStackedWidget(corps);
  auto* vide = libelle::simple(QStringLiteral("Aucune sortie sur cette période"), _pile, "discret",
                               QStringLiteral("vide"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _table = new QTableView(_pile);
  _table->setObjectName(QStringLiteral("tableSorties"));
  _table->setModel(_modele);
  _table->verticalHeader()->hide();
  // The table is read-only; its actions go through the clicked signal below.
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The motive takes what the fixed columns leave. They add up to 674, so at the 820 threshold,
  // less 24 of margins, it still has about 122 pixels before the frame and any scroll bar.
  _table->horizontalHeader()->setSectionResizeMode(sortiesTravailleurScreen::kMotif, QHeaderView::Stretch);
  _table->setColumnWidth(sortiesTravailleurScreen::kNum, 44);
  _table->setColumnWidth(sortiesTravailleurScreen::kDate, 100);
  _table->setColumnWidth(sortiesTravailleurScreen::kNom, 180);
  for (int c : {sortiesTravailleurScreen::kSortie, sortiesTravailleurScreen::kRetour})
    _table->setColumnWidth(c, 70);
  _table->setColumnWidth(sortiesTravailleurScreen::kStatut, 90);
  _table->setColumnWidth(sortiesTravailleurScreen::kAction, 120);
  connect(_table, &QTableView::clicked, this, [this, admin](const QModelIndex& i) {
    if (i.column() != sortiesTravailleurScreen::kAction) return;
    const Row l = _modele->ligne(i.row());
    const bool dehors = sortiesTravailleur::enCours(l);
    // Both buttons share the cell: the return at its left, the deletion at its right.
    const QRect cellule = _table->visualRect(i);
    // The clicked signal carries no position, so it is taken from the cursor and mapped to the
    // viewport, the system visualRect uses.
    const int x = _table->viewport()->mapFromGlobal(QCursor::pos()).x();
    // The last third of the cell stands for the bin. For a cell starting at 600 and 120 wide, the
    // limit is 680: a click at 650 means the return, one at 700 the deletion.
    const bool aDroite = x > cellule.left() + cellule.width() * 2 / 3;
    // The split matters when both signs are present. On an open exit a user who is not an
    // administrator gets the return wherever the cell is clicked; on a closed one an administrator
    // gets the deletion.
    if (dehors && !(admin && aDroite))
      lancerTache(_cloturerForm(l), sortiesTravailleurScreen::kContexte);
    else if (admin)
      lancerTache(_deleteSortie(l), sortiesTravailleurScreen::kContexte);
  });
  _pile->addWidget(_table);
  _cartes = new QListView(_pile);
  _cartes->setObjectName(QStringLiteral("cartesSorties"));
  _cartes->setModel(_modele);
  _cartes->setFrameShape(QFrame::NoFrame);
  _cartes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The delegate belongs to the list view, like its captures of the screen: it goes away with the
  // view, which is itself a descendant of this widget.
  _cartes->setItemDelegate(new sortiesTravailleurScreen::Carte(
      _modele, admin,
      [this](const Row& l) { lancerTache(_cloturerForm(l), sortiesTravailleurScreen::kContexte); },
      [this](const Row& l) { lancerTache(_deleteSortie(l), sortiesTravailleurScreen::kContexte); }, _cartes));
  _pile->addWidget(_cartes);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  // A child of the screen rather than of the layout, because it floats over the list; resizeEvent
  // places it. It stays disabled until afficher finds at least one worker to choose.
  _nouvelle = bouton::simple(QStringLiteral("+  Nouvelle sortie"), this, "primaire",
                             QStringLiteral("nouvelleSortie"));
  _nouvelle->setProperty("forme", "pilule");
  _nouvelle->setMinimumHeight(48);
  _nouvelle->setEnabled(false);
  connect(_nouvelle, &QPushButton::clicked, this,
          [this] { lancerTache(_openForm(), sortiesTravailleurScreen::kContexte); });
  clavier::retour(this);
  clavier::premierFocus(this, _du);
  // The labels and the page are set before any data arrives. _init comes after the widgets are
  // built because a coroutine runs at once up to its first real wait: in local mode that can be
  // the entire loading.
  majPeriode();
  afficher();
  lancerTache(_init(), sortiesTravailleurScreen::kContexte);
  // The callback reruns all of _init, since the two tables named here feed the workers and motives
  // as well as the list.
  suiviReception::suivre(this, {QStringLiteral("sorties_travailleur"), QStringLiteral("travailleurs")},
                         [this] { return _init(); });
}

const Rows& SortiesTravailleurScreen::sorties() const { return _modele->lignes(); }

void SortiesTravailleurScreen::majPeriode() {
  _du->setText(QStringLiteral("Du\n") + _start.toString(formatsDate::kJour));
  _au->setText(QStringLiteral("Au\n") + _end.toString(formatsDate::kJour));
}

// Brings the widgets in line with the state: loading bar, button, page. It changes no data, so it
// can be called after any change. An empty list shows the notice whatever the width.
void SortiesTravailleurScreen::afficher() {
  _barre->setVisible(_chargement);
  _nouvelle->setEnabled(!_travailleurs.isEmpty());
  if (_modele->lignes().isEmpty())
    _pile->setCurrentIndex(sortiesTravailleurScreen::kVide);
  else
    _pile->setCurrentIndex(width() >= sortiesTravailleurScreen::kLargeurTable
                               ? sortiesTravailleurScreen::kTable
                               : sortiesTravailleurScreen::kCartes);
}

// The floating button has no layout to move it, so it is placed again here. afficher follows
// because the new width may cross the limit between cards and table.
void SortiesTravailleurScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  boutonFlottant::placer(_nouvelle, this);
  afficher();
}

// Runs the three loads one after the other, workers first so that the new-exit button becomes
// usable early. The screen is tested after each wait, since the next call would use its members.
// _pret turns true after the first full pass, even if a load failed, as each handles its own
// errors.
QCoro::Task<> SortiesTravailleurScreen::_init() {
  QPointer<SortiesTravailleurScreen> self(this);
  co_await _loadTravailleurs();
  if (!self) co_return;
  co_await _loadMotifs();
  if (!self) co_return;
  co_await _load();
  if (self) _pret = true;
}

QCoro::Task<> SortiesTravailleurScreen::_loadTravailleurs() {
  QPointer<SortiesTravailleurScreen> self(this);
  try {
    // Received in a local variable first: a failure or a closed screen leaves _travailleurs
    // untouched.
    Rows t = co_await sortiesTravailleur::chargerTravailleurs(_ctx);
    if (!self) co_return;
    _travailleurs = std::move(t);
  } catch (const std::exception&) {
    // Silent: the previous list stays.
  }
  if (self) afficher();
}

QCoro::Task<> SortiesTravailleurScreen::_loadMotifs() {
  QPointer<SortiesTravailleurScreen> self(this);
  try {
    QStringList m = co_await sortiesTravailleur::chargerMotifs(_ctx);
    if (!self) co_return;
    _motifs = std::move(m);
  } catch (const std::exception&) {
    // Silent: the previous list stays.
  }
}

// Reloads the list for the current period. Several calls can overlap, for instance when the dates
// are changed quickly, and the counter lets the latest one win.
QCoro::Task<> SortiesTravailleurScreen::_load() {
  QPointer<SortiesTravailleurScreen> self(this);
  // Each call takes a number. If request 1 is still waiting when request 2 starts, _genSorties is
  // 2, and the late answer to 1 is dropped instead of overwriting the newer period.
  const int demande = ++_genSorties;
  _chargement = true;
  afficher();
  try {
    Rows l = co_await sortiesTravailleur::charger(_ctx, _start, _end);
    if (!self || demande != _genSorties) co_return;
    _modele->remplacer(std::move(l));
  } catch (const std::exception& e) {
    // The failure of an outdated request is dropped as well, without a message. For the current
    // one the rows already shown stay in place.
    if (!self || demande != _genSorties) co_return;
    Avis::erreur(QStringLiteral("Erreur de chargement : ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  // Reached by the latest request alone, on success or failure, so an outdated one cannot hide the
  // bar while another is still waiting.
  _chargement = false;
  afficher();
}

// Keeps _start no later than _end by dragging the other bound along. With 1 to 15 March, choosing
// 20 March as start gives 20 to 20 March; choosing an end before the start moves the start in the
// same way. It does not reload: _pick does.
void SortiesTravailleurScreen::setBorne(bool debut, QDate jour) {
  if (debut) {
    _start = jour;
    if (_start > _end) _end = _start;
  } else {
    _end = jour;
    if (_end < _start) _start = _end;
  }
  majPeriode();
}

QCoro::Task<> SortiesTravailleurScreen::_pick(bool debut) {
  QPointer<SortiesTravailleurScreen> self(this);
  const auto j = co_await dialogueDate::choisir(this, debut ? QStringLiteral("Du") : QStringLiteral("Au"),
                                                debut ? _start : _end, QDate(2020, 1, 1), QDate(2100, 1, 1));
  // A cancelled choice gives an empty result and leaves the period as it was, with no reload.
  if (!self || !j) co_return;
  setBorne(debut, *j);
  co_await _load();
}

// Builds and shows the entry sheet, then returns without waiting for it. _openForm waits for its
// end and disposes of it.
QDialog* SortiesTravailleurScreen::feuilleSortie() {
  QPointer<SortiesTravailleurScreen> self(this);
  QVBoxLayout* corps = nullptr;
  QPointer<QDialog> f = feuillesClients::feuille(this, QStringLiteral("feuilleSortie"), &corps);
  auto* titre = libelle::simple(QStringLiteral("Nouvelle sortie / déplacement"), f, "titre");
  corps->addWidget(titre);
  corps->addWidget(new QLabel(QStringLiteral("Travailleur"), f));
  auto* choix = new QComboBox(f);
  choix->setObjectName(QStringLiteral("travailleurSortie"));
  for (const Row& t : _travailleurs) choix->addItem(enTexte::champ(t, "nom"));
  choix->setCurrentIndex(0);
  corps->addWidget(choix);
  // A copy, so the suggestions stay those known when the sheet opened, even if _motifs is reloaded
  // meanwhile.
  const QStringList motifs = _motifs;
  // Filters without regard to case and anywhere in the motive: "ban" finds "Dépôt à la Banque". A
  // blank entry lists them all. The text typed is what gets saved, so a motive outside the list is
  // accepted.
  auto* motif = new ChampSuggestions(
      [motifs](QString texte) -> QCoro::Task<QStringList> {
        QStringList r;
        for (const QString& m : motifs)
          if (texte.trimmed().isEmpty() || m.contains(texte.trimmed(), Qt::CaseInsensitive)) r << m;
        co_return r;
      },
      {QStringLiteral("Motif"), QString()}, f);
  motif->setObjectName(QStringLiteral("motifSortie"));
  motif->champ()->setObjectName(QStringLiteral("motifSortie_champ"));
  corps->addWidget(motif);
  // What the three buttons stand for. An empty retour means the worker is still out, which a QTime
  // at midnight could not express.
  struct Saisie {
    QDate date;
    QTime sortie;
    std::optional<QTime> retour;
  };
  // Shared by the closures and by any picker still open, so it outlives the sheet if that closes
  // during a choice. The date and exit time start at the present moment.
  auto s = std::make_shared<Saisie>(
      Saisie{horloge::maintenant().date(), horloge::maintenant().time(), std::nullopt});
  auto* ligne = new QHBoxLayout;
  auto* date = new QPushButton(f);
  date->setObjectName(QStringLiteral("dateSortie"));
  auto* sortie = new QPushButton(f);
  sortie->setObjectName(QStringLiteral("heureSortie"));
  ligne->addWidget(date);
  ligne->addWidget(sortie);
  corps->addLayout(ligne);
  auto* retour = new QPushButton(f);
  retour->setObjectName(QStringLiteral("heureRetour"));
  corps->addWidget(retour);
  // Rewrites the three labels from the shared entry; called once at the start and again after each
  // confirmed choice.
  const std::function<void()> maj = [date, sortie, retour, s] {
    date->setText(QStringLiteral("Date\n") + s->date.toString(formatsDate::kJour));
    sortie->setText(QStringLiteral("Heure sortie\n") + sortiesTravailleurScreen::heureMinute(s->sortie));
    retour->setText(QStringLiteral("Heure retour (optionnel)\n") +
                    (s->retour ? sortiesTravailleurScreen::heureMinute(*s->retour) : QStringLiteral("—")));
  };
  maj();
  // Opens the picker for one button: 0 is the date, 1 the exit time, 2 the return time.
  const auto pick = [f, s, maj](int quoi) {
    // The coroutine takes everything as parameters and captures nothing. Parameters are kept in
    // its frame, whereas captures live in the lambda object, a temporary that is gone once the
    // first wait returns control.
    lancerTache(
        [](QPointer<QDialog> d, std::shared_ptr<Saisie> x, std::function<void()> m, int q) -> QCoro::Task<> {
          if (q == 0) {
            // The latest day offered is today, so an exit cannot be dated in the future from this
            // sheet.
            const auto j = co_await dialogueDate::choisir(d, QStringLiteral("Date"), x->date,
                                                          QDate(2020, 1, 1), horloge::maintenant().date());
            if (!d || !j) co_return;
            x->date = *j;
          } else {
            // The picker opens on the time already chosen; a return not yet set starts from the
            // current time.
            const QTime depart = q == 1 ? x->sortie : x->retour.value_or(horloge::maintenant().time());
            const auto h = co_await dialogueHeure::choisir(
                d, q == 1 ? QStringLiteral("Heure sortie") : QStringLiteral("Heure retour"), depart);
            // Leaving on a cancel comes before the assignment, so the optional return is created
            // by a confirmed choice alone and otherwise remains a dash.
            if (!d || !h) co_return;
            (q == 1 ? x->sortie : x->retour.emplace()) = *h;
          }
          m();
        }(f, s, maj, quoi),
        sortiesTravailleurScreen::kContexte);
  };
  connect(date, &QPushButton::clicked, f, [pick] { pick(0); });
  connect(sortie, &QPushButton::clicked, f, [pick] { pick(1); });
  connect(retour, &QPushButton::clicked, f, [pick] { pick(2); });
  auto* enregistrer =
      bouton::simple(QStringLiteral("ENREGISTRER"), f, "primaire", QStringLiteral("enregistrerSortie"));
  corps->addWidget(enregistrer);
  connect(enregistrer, &QPushButton::clicked, f, [this, self, f, choix, motif, s, enregistrer] {
    // An empty combo box has index -1, and there is then no worker to save for.
    if (choix->currentIndex() < 0) return;
    // Trimmed before the test, so spaces alone count as no motive and the sheet stays open for
    // correction.
    const QString texte = motif->champ()->text().trimmed();
    if (texte.isEmpty()) {
      Avis::attention(QStringLiteral("Veuillez indiquer le motif."), Avis::kDureeCourteMs, f);
      return;
    }
    // Blocks a second click while the save is under way, which would record the exit twice. The
    // failure branch enables the button again; on success the sheet closes.
    enregistrer->setEnabled(false);
    enregistrer->setText(QStringLiteral("…"));
    // As with the pickers, the coroutine has parameters and no captures. The entry goes in as a
    // copy of *s, so what is saved is what the sheet showed at the click, even if a time is
    // changed during the wait.
    lancerTache(
        [](QPointer<SortiesTravailleurScreen> ecran, QPointer<QDialog> d, QPointer<QPushButton> b,
           sortiesTravailleur::Contexte c, Row t, QString m, Saisie x) -> QCoro::Task<> {
          try {
            // An absent return time is passed as an empty string, the mark of an open exit. The
            // sheet is closed after this call and not before, so a refusal, such as a missing
            // arrival, leaves the entry in place.
            co_await sortiesTravailleur::enregistrer(
                c, t, m, x.date, sortiesTravailleurScreen::heureMinute(x.sortie),
                x.retour ? sortiesTravailleurScreen::heureMinute(*x.retour) : QString());
            // The sheet, its button and the screen can disappear separately during the save, so
            // each has its own guarded pointer. The motives are reloaded before the list so that a
            // new one is proposed the next time.
            if (!ecran) co_return;
            if (d) d->accept();
            Avis::succes(QStringLiteral("Sortie enregistrée"), Avis::kDureeCourteMs, ecran->window());
            co_await ecran->_loadMotifs();
            if (ecran) co_await ecran->_load();
          } catch (const std::exception& e) {
            if (!ecran) co_return;
            if (b) {
              b->setEnabled(true);
              b->setText(QStringLiteral("ENREGISTRER"));
            }
            Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeCourteMs,
                         d ? d.data() : nullptr);
          }
        }(self, f, enregistrer, _ctx, _travailleurs.value(choix->currentIndex()), texte, *s),
        sortiesTravailleurScreen::kContexte);
  });
  feuillesClients::montrer(f, this);
  return f;
}

QCoro::Task<> SortiesTravailleurScreen::_openForm() {
  // The button is already disabled without workers; this covers a list that has become empty by
  // the time the task runs.
  if (_travailleurs.isEmpty()) co_return;
  QPointer<QDialog> f = feuilleSortie();
  co_await dialogueDate::attendre(f);
  // Deferred deletion, once the wait is over. The sheet may already have been destroyed with the
  // screen, hence the test. A save still running sees its pointers to the sheet become null and
  // goes on.
  if (f) f->deleteLater();
}

// Asks for the return time, starting from now, and hands it to _cloturer. The row comes by value
// since a reload during the choice may replace those of the model.
QCoro::Task<> SortiesTravailleurScreen::_cloturerForm(Row sortie) {
  QPointer<SortiesTravailleurScreen> self(this);
  const auto h =
      co_await dialogueHeure::choisir(this, QStringLiteral("Heure de retour"), horloge::maintenant().time());
  if (!self || !h) co_return;
  co_await _cloturer(sortie, sortiesTravailleurScreen::heureMinute(*h));
}

// Saves the return and reloads the list instead of editing the row in place, so the screen shows
// what the database or server now holds. On failure the row stays open and can be tried again.
QCoro::Task<> SortiesTravailleurScreen::_cloturer(Row sortie, QString heure) {
  QPointer<SortiesTravailleurScreen> self(this);
  try {
    co_await sortiesTravailleur::cloturer(_ctx, enTexte::champ(sortie, "iu"), heure);
    if (!self) co_return;
    Avis::succes(QStringLiteral("Retour enregistré"), Avis::kDureeCourteMs, window());
    co_await _load();
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
}

QCoro::Task<> SortiesTravailleurScreen::_deleteSortie(Row sortie) {
  // The views already hide the bin from other roles; this test keeps the rule for any other caller
  // of the method.
  if (!_ctx.admin()) {
    Avis::attention(QStringLiteral("Seul un administrateur peut supprimer une sortie."), Avis::kDureeCourteMs,
                    window());
    co_return;
  }
  const QString iu = enTexte::champ(sortie, "iu");
  const QString nom = enTexte::champ(sortie, "nom_travailleur");
  // Gathers the question, the success message and two callbacks, one for the deletion and one for
  // the reload. The deletion holds its own copies of the context and iu, so it does not depend on
  // the screen's members.
  SuppressionPersonnel s{
      iu,
      QStringLiteral("dialogueSupprimerSortie"),
      QStringLiteral("Supprimer la sortie"),
      QStringLiteral("Supprimer la sortie de « ") + (nom.isEmpty() ? QStringLiteral("ce travailleur") : nom) +
          QStringLiteral(" » du ") + enTexte::champ(sortie, "date_sortie") + QStringLiteral(" ?"),
      QStringLiteral("Sortie supprimée."),
      [ctx = _ctx, iu] { return sortiesTravailleur::supprimer(ctx, iu); },
      [this] { return _load(); }};
  co_await supprimerLignePersonnel(this, std::move(s));
}

// Prints the rows the model holds, in their displayed order, without a new query. An empty list is
// refused with a notice before any file is written.
QCoro::Task<> SortiesTravailleurScreen::_openReport() {
  QPointer<SortiesTravailleurScreen> self(this);
  if (_modele->lignes().isEmpty()) {
    Avis::attention(QStringLiteral("Aucune donnée à exporter sur cette période."), Avis::kDureeCourteMs,
                    window());
    co_return;
  }
  const PreferencesStore& p = PreferencesStore::instance();
  QString copie;
  try {
    const QByteArray pdf = sortiesTravailleur::pdf(
        _modele->lignes(), {_start, _end, p.texte(QStringLiteral("entreprise")), _ctx.nomSuccursale,
                            p.texte(QStringLiteral("nom")), horloge::maintenant()});
    copie = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("sorties_travailleur"));
    // The writer signals a failure by an empty path; throwing sends it to the same handler as an
    // error in building the PDF.
    if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Écriture du PDF impossible"));
  } catch (const std::exception& e) {
    // As for the other failures of this report, only the log hears of it.
    qWarning().noquote() << QStringLiteral("Rapport des sorties : ") + texteErreur(e);
    co_return;
  }
  // Set once the file has been written, so a failed attempt leaves the path of the previous
  // report.
  _dernierPdf = copie;
  rapportGenere::Options o;
  o.boutons = {rapportGenere::Partager, rapportGenere::Afficher, rapportGenere::Sauvegarder};
  o.textePartage = QStringLiteral("sorties_travailleur.pdf");
  // Here too an empty path means failure. It becomes an exception so that the caller of this
  // callback cannot take it for a saved copy.
  o.sauvegarde = [](const QString& travail) {
    const QString c = rapportGenere::sauvegarder(travail, QStringLiteral("sorties"));
    if (c.isEmpty()) throw ErreurMeruva(QStringLiteral("copie impossible"));
    return c;
  };
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, std::move(o));
}
