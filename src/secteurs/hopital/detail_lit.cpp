/*
 * Shows the beds of one room as a searchable grid of painted tiles. Rows are read into _tous,
 * narrowed by the search text and handed to the list model, which the delegate paints from
 * directly. Loading shows the whole list, so showEvent filters again right after it. A resize
 * computes the tile size and stores it in the model, where the delegate finds it. A click or Enter
 * on a tile ends in toucher, which warns on a free bed and otherwise pushes the patient's screen.
 */
#include "secteurs/hopital/detail_lit.h"

#include <QAbstractListModel>
#include <QDebug>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "secteurs/hopital/chambres_lits.h"
#include "secteurs/hopital/liste_peinte_hopital.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace detailLit {
namespace {
constexpr int kEcart = 8;
const QColor kBleu(0x15, 0x65, 0xC0);
}  // namespace
}  // namespace detailLit

class ModeleLits : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(_l.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= _l.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return _l[i.row()].value(QStringLiteral("code")).toString();
    return {};
  }
  // The swap sits inside a model reset, so the view drops its old indexes, the current one
  // included. After a load or a search, Enter opens nothing until a tile becomes current again.
  void remplacer(Rows l) {
    beginResetModel();
    _l = std::move(l);
    endResetModel();
  }
  const Rows& lignes() const { return _l; }
  // Written by DetailLit::disposer before it lays the grid out, then read back by the delegate as
  // the size of every tile.
  QSize tuile;

 private:
  Rows _l;
};

namespace detailLit {
namespace {
// A tile: bed sign, code in bold and the occupant's name; occupied beds on blue with white text.
class Delegate : public QStyledItemDelegate {
 public:
  Delegate(ModeleLits* m, QObject* parent) : QStyledItemDelegate(parent), _m(m) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return _m->tuile; }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    const Row& l = _m->lignes()[i.row()];
    const bool vide = chambresLits::litVide(l);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Half the gap is taken off each side, so 4 pixels from each of two neighbours leave 8 between
    // their cards.
    const QRectF carte = QRectF(o.rect).adjusted(kEcart / 2.0, kEcart / 2.0, -kEcart / 2.0, -kEcart / 2.0);
    p->setPen(vide ? QPen(c.separateur, 1) : Qt::NoPen);
    p->setBrush(vide ? c.surface : detailLit::kBleu);
    p->drawRoundedRect(carte, 12, 12);
    const QColor encre = vide ? (theme::estSombre() ? theme::accent() : detailLit::kBleu) : QColor(Qt::white);
    // The sign sits 18 above the centre to leave room below: counted from the card's centre, the
    // code fills -2 to 20 and the name, shifted by 20, fills 18 to 40.
    const QPointF m(carte.center().x(), carte.center().y() - 18);
    p->setPen(Qt::NoPen);
    p->setBrush(encre);
    p->drawRect(QRectF(m.x() - 20, m.y() - 12, 4, 24));
    p->drawRect(QRectF(m.x() - 20, m.y() + 4, 40, 5));
    p->drawRect(QRectF(m.x() + 16, m.y() + 4, 4, 8));
    p->drawRoundedRect(QRectF(m.x() - 14, m.y() - 4, 11, 7), 2, 2);
    p->drawRoundedRect(QRectF(m.x() - 1, m.y() - 3, 21, 6), 2, 2);
    QFont f = o.font;
    f.setBold(true);
    f.setPixelSize(15);
    p->setFont(f);
    p->setPen(vide ? c.texte : QColor(Qt::white));
    const QRectF texte(carte.left() + 4, m.y() + 16, carte.width() - 8, 22);
    const QString code = l.value(QStringLiteral("code")).toString();
    p->drawText(texte, Qt::AlignCenter, QFontMetrics(f).elidedText(code, Qt::ElideRight, int(texte.width())));
    if (!vide) {
      f.setBold(false);
      f.setPixelSize(10);
      p->setFont(f);
      const QString nom = l.value(QStringLiteral("nompatient")).toString();
      p->drawText(texte.translated(0, 20), Qt::AlignCenter,
                  QFontMetrics(f).elidedText(nom, Qt::ElideRight, int(texte.width())));
    }
    p->restore();
  }

 private:
  ModeleLits* _m;
};
}  // namespace
}  // namespace detailLit

DetailLit::DetailLit(QString descriptionChambre, double tarifJournalier, QString codeChambre, QWidget* parent)
    : QWidget(parent),
      _descriptionChambre(std::move(descriptionChambre)),
      _tarifJournalier(tarifJournalier),
      _codeChambre(std::move(codeChambre)) {
  setObjectName(QStringLiteral("DetailLit"));
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = barreTitre(this, _descriptionChambre);
  racine->addWidget(barre);
  auto* code = new QLabel(_codeChambre, this);
  code->setObjectName(QStringLiteral("codeChambre"));
  code->setProperty("role", "discret");
  code->setContentsMargins(56, 0, 0, 0);
  racine->addWidget(code);
  _recherche = listePeinteHopital::recherche(
      this, racine, QMargins(detailLit::kEcart, detailLit::kEcart, detailLit::kEcart, 0),
      QStringLiteral("Rechercher"));
  connect(_recherche, &QLineEdit::textChanged, this, &DetailLit::_filterAdmissions);

  _modele = new ModeleLits(this);
  _grille = new QListView(this);
  _grille->setObjectName(QStringLiteral("grilleLits"));
  _grille->setModel(_modele);
  _grille->setItemDelegate(new detailLit::Delegate(_modele, _grille));
  _grille->setViewMode(QListView::IconMode);
  _grille->setFlow(QListView::LeftToRight);
  _grille->setWrapping(true);
  _grille->setResizeMode(QListView::Adjust);
  _grille->setMovement(QListView::Static);
  _grille->setUniformItemSizes(true);
  _grille->setSelectionMode(QAbstractItemView::NoSelection);
  _grille->setFrameShape(QFrame::NoFrame);
  _grille->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _grille->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _grille->setContentsMargins(detailLit::kEcart / 2, detailLit::kEcart / 2, detailLit::kEcart / 2,
                              detailLit::kEcart / 2);
  // value() yields an empty row when the index is out of range, and toucher ignores an empty row.
  connect(_grille, &QListView::clicked, this,
          [this](const QModelIndex& i) { toucher(_modele->lignes().value(i.row())); });
  _grille->installEventFilter(this);
  racine->addWidget(_grille, 1);
  _loadAdmissions();
  suiviReception::suivre(this, {QStringLiteral("admissionHopital")}, [this] { return _loadAdmissions(); });
}

Rows DetailLit::affiches() const { return _modele->lignes(); }

// If the read throws, the assignment never happens: _tous keeps its former rows, the error goes to
// the log only, and the grid is refilled with those rows.
void DetailLit::_loadAdmissions() {
  try {
    _tous = chambresLits::litsDeChambre(_codeChambre);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur chargement lits : ") + texteErreur(e);
  }
  // The search text is not applied to this first result.
  _modele->remplacer(_tous);
}

// Filters from the full _tous, not from the rows on show, so shortening the search text brings
// beds back without another read.
void DetailLit::_filterAdmissions() {
  _modele->remplacer(chambresLits::filtrerLits(_tous, _recherche->text()));
}

bool DetailLit::eventFilter(QObject* o, QEvent* e) {
  if (o == _grille && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Enter on the current tile acts as a click and is consumed here; with no current tile it goes
    // on to the base class.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && _grille->currentIndex().isValid()) {
      toucher(_modele->lignes().value(_grille->currentIndex().row()));
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

// Back from a patient's file, a discharge or an admission may have changed the beds.
void DetailLit::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, as when a minimised window is restored, and
  // does not trigger a read.
  if (!e->spontaneous()) {
    _loadAdmissions();
    _filterAdmissions();
  }
}

void DetailLit::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  disposer();
}

// Columns follow the screen's width; tiles are a little taller than wide.
void DetailLit::disposer() {
  // Must be at least 1, as it divides twice below.
  _colonnes = chambresLits::colonnesDetail(width());
  // From the screen's own width: the grid has not been laid out anew yet.
  const int utile = width() - detailLit::kEcart - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // With a width of 324, a 16 pixel scroll bar and 3 columns, utile is 300 and w is 100; cote is
  // 308 / 3 = 102, and h is 100 * 132 / 102 = 129. The floors of 40 and 32 keep the sizes positive
  // on a very narrow screen and the divisor cote above zero.
  const int w = qMax(40, utile / _colonnes);
  const int cote = qMax(32, (width() - detailLit::kEcart * (_colonnes - 1)) / _colonnes);
  const int h = w * (cote + 30) / cote;
  // Stored before the two calls below, because the delegate's sizeHint reads it when the view lays
  // out its tiles.
  _modele->tuile = QSize(w, h);
  _grille->setGridSize(_modele->tuile);
  _grille->doItemsLayout();
}

// Shared by the click and the Enter key. The room code and daily rate come from the constructor,
// the bed and patient from the row.
void DetailLit::toucher(const Row& l) {
  if (l.isEmpty()) return;
  if (chambresLits::litVide(l)) {
    Avis::attention(
        QStringLiteral("Ce lit est vide! Il faut commencer par enregistrer un patient hospitalisé."), 4000,
        window());
    return;
  }
  Navigateur::de(this)->push(
      QStringLiteral("Traitementpatient"),
      {{QStringLiteral("codeLit"), l.value(QStringLiteral("code")).toString()},
       {QStringLiteral("codeChambre"), _codeChambre},
       {QStringLiteral("tarifJournalier"), _tarifJournalier},
       {QStringLiteral("idPatient"), l.value(QStringLiteral("codepatient")).toString()},
       {QStringLiteral("nomPatient"), l.value(QStringLiteral("nompatient")).toString()},
       {QStringLiteral("iuHospital"), l.value(QStringLiteral("iu_hospital")).toString()}});
}
