/*
 * Shows one pupil's fees in a panel that slides over the bottom of its parent widget. ouvrir reads
 * the lines, remplir turns them into table rows and placer sets the geometry before the sheet is
 * shown. No layout of the parent holds the sheet, so eventFilter follows the parent's resizes and
 * also turns drags of the handle into a new height. _lignes decides what is visible and is what
 * the button's callback receives, while _part keeps the panel's height as a fraction of the
 * parent's.
 */
#include "secteurs/ecole/detail_frais_reseau_sheet.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/annee_scolaire.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/ecole/registre_local_service.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace detailFraisReseauSheet {
namespace {
// Both limits are fractions of the parent's height, applied by placer.
constexpr double kPartMin = 0.5;
constexpr double kPartMax = 0.9;

// Leaving only ItemIsEnabled makes the cell neither selectable nor editable. An invalid colour,
// the default, keeps the table's own text colour.
QTableWidgetItem* cellule(const QString& texte, bool gras = false, const QColor& couleur = QColor()) {
  auto* it = new QTableWidgetItem(texte);
  it->setFlags(Qt::ItemIsEnabled);
  if (gras) {
    police::gras(it);
  }
  if (couleur.isValid()) it->setForeground(couleur);
  return it;
}
}  // namespace
}  // namespace detailFraisReseauSheet

DetailFraisReseauSheet::DetailFraisReseauSheet(QWidget* ecran, Row apprenant)
    : QDialog(ecran, Qt::Widget), _apprenant(std::move(apprenant)) {
  // A layer of the window, not a window of its own: it dims the screen and takes its clicks.
  setWindowFlags(Qt::Widget);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_NoSystemBackground);
  setObjectName(QStringLiteral("detailFraisReseau"));
  // reject() therefore also deletes the sheet, so a caller must not keep a plain pointer to it
  // once it can be closed.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* panneau = surface::fondPeint(this, "feuille", QStringLiteral("panneauDetailFraisReseau"));
  auto* col = disposition::colonne(panneau, {16, 8, 16, 16}, 10);
  _poignee = new QWidget(panneau);
  _poignee->setObjectName(QStringLiteral("poigneeDetailFraisReseau"));
  _poignee->setFixedSize(48, 5);
  _poignee->setAttribute(Qt::WA_StyledBackground);
  _poignee->setStyleSheet(QStringLiteral("background: #9E9E9E; border-radius: 2px;"));
  _poignee->setCursor(Qt::SizeVerCursor);
  _poignee->installEventFilter(this);
  col->addWidget(_poignee, 0, Qt::AlignHCenter);
  _titre =
      new QLabel(QStringLiteral("Détails des frais - ") + _apprenant.value(QStringLiteral("nom")).toString() +
                     QLatin1Char(' ') + _apprenant.value(QStringLiteral("postnom")).toString(),
                 panneau);
  _titre->setObjectName(QStringLiteral("titreDetailFraisReseau"));
  _titre->setTextFormat(Qt::PlainText);
  _titre->setAlignment(Qt::AlignCenter);
  _titre->setProperty("role", "sous-titre");
  col->addWidget(_titre);
  _table = new QTableWidget(0, 4, panneau);
  _table->setObjectName(QStringLiteral("tableDetailFraisReseau"));
  _table->horizontalHeader()->hide();
  _table->verticalHeader()->hide();
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setFocusPolicy(Qt::NoFocus);
  _table->setShowGrid(true);
  _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The columns have computed widths, so they must be set again whenever the viewport changes
  // size, for instance when a scroll bar appears.
  _table->viewport()->installEventFilter(this);
  col->addWidget(_table, 1);
  _vide = libelle::simple(QStringLiteral("Aucun frais trouvé"), panneau, {},
                          QStringLiteral("videDetailFraisReseau"));
  _vide->setAlignment(Qt::AlignCenter);
  col->addWidget(_vide, 3);
  _boutonGenerer = bouton::simple(QStringLiteral("🖨  Générer"), panneau, "primaire",
                                  QStringLiteral("genererDetailFraisReseau"));
  col->addWidget(_boutonGenerer);
  // remplir caps the table's height, and this stretch takes the space left under a short table.
  col->addStretch(1);
  connect(_boutonGenerer, &QPushButton::clicked, this, [this] {
    if (_generer) _generer(_lignes, _apprenant);
  });
  _boutonGenerer->hide();
  clavier::retour(this, [this] { reject(); });
  if (parentWidget()) parentWidget()->installEventFilter(this);
}

// May be called before or after ouvrir: with no lines read yet the button stays hidden, and
// remplir repeats the same test once they are there. An empty function hides the button.
void DetailFraisReseauSheet::setGenerer(std::function<void(const Rows&, const Row&)> generer) {
  _generer = std::move(generer);
  _boutonGenerer->setVisible(_generer && !vide());
}

bool DetailFraisReseauSheet::vide() const { return _lignes.isEmpty(); }

// Only a balance strictly above zero in montants::centimes takes the error colour; a fee paid
// exactly or overpaid takes the success colour.
QColor DetailFraisReseauSheet::couleurSolde(double solde) {
  return montants::centimes(solde) > 0 ? theme::couleurs().erreur : theme::couleurs().succes;
}

// The lines must be read before remplir, which builds the rows and decides which widgets show. The
// sheet is a child widget, so raise() is needed to bring it above its siblings.
void DetailFraisReseauSheet::ouvrir() {
  auto& p = PreferencesStore::instance();
  try {
    _lignes = registreLocal::fraisDetails(p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")),
                                          anneeScolaire::courante(),
                                          _apprenant.value(QStringLiteral("code")).toString());
  } catch (const std::exception&) {
    // A failed read shows as an empty sheet.
    _lignes.clear();
  }
  remplir();
  placer(_part);
  show();
  raise();
  setFocus();
}

// With no lines only the empty notice stays visible and the table is left as it was, hidden.
void DetailFraisReseauSheet::remplir() {
  const bool rien = _lignes.isEmpty();
  _vide->setVisible(rien);
  _titre->setVisible(!rien);
  _table->setVisible(!rien);
  _boutonGenerer->setVisible(!rien && _generer);
  if (rien) return;
  const theme::Couleurs& th = theme::couleurs();
  _table->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }").arg(th.discret.name()));
  // Two rows are added to the fees: the headings in row 0, since the real header is hidden, and
  // the total in the last row. Three fees give five rows, with the total in row 4.
  _table->setRowCount(int(_lignes.size()) + 2);
  const QStringList entetes{QStringLiteral("Libellé"), QStringLiteral("À payer"), QStringLiteral("Payé"),
                            QStringLiteral("Solde")};
  for (int c = 0; c < 4; ++c) {
    QTableWidgetItem* it = detailFraisReseauSheet::cellule(entetes[c], true);
    // A factor below 100 makes darker() lighten the colour, so the heading row stands out from the
    // total row in a dark theme as well as in a light one.
    it->setBackground(th.survol.darker(theme::estSombre() ? 80 : 110));
    _table->setItem(0, c, it);
  }
  double du = 0, paye = 0;
  for (int i = 0; i < _lignes.size(); ++i) {
    const Row& l = _lignes[i];
    const double a = lecteurNombre::champ(l, "totalAPayer"), p = lecteurNombre::champ(l, "totalPaye");
    du += a;
    paye += p;
    _table->setItem(i + 1, 0, detailFraisReseauSheet::cellule(l.value(QStringLiteral("libelle")).toString()));
    _table->setItem(i + 1, 1, detailFraisReseauSheet::cellule(montants::formatFixe(a)));
    _table->setItem(i + 1, 2, detailFraisReseauSheet::cellule(montants::formatFixe(p)));
    _table->setItem(i + 1, 3,
                    detailFraisReseauSheet::cellule(montants::formatFixe(a - p), false, couleurSolde(a - p)));
  }
  const int t = int(_lignes.size()) + 1;
  const QStringList total{QStringLiteral("TOTAL"), montants::formatFixe(du), montants::formatFixe(paye),
                          montants::formatFixe(du - paye)};
  for (int c = 0; c < 4; ++c) {
    QTableWidgetItem* it =
        detailFraisReseauSheet::cellule(total[c], true, c == 3 ? couleurSolde(du - paye) : QColor());
    it->setBackground(th.survol);
    _table->setItem(t, c, it);
  }
  _table->resizeRowsToContents();
  // The frame counts twice, for the top and bottom edges; the row heights are final only after
  // resizeRowsToContents.
  int h = 2 * _table->frameWidth();
  for (int l = 0; l < _table->rowCount(); ++l) h += _table->rowHeight(l);
  // As tall as its rows while they fit; beyond, it scrolls.
  _table->setMaximumHeight(h);
  largeursColonnes();
}

// Widths in the ratio 3 : 2 : 2 : 2 of the table's width.
void DetailFraisReseauSheet::largeursColonnes() {
  const int w = _table->viewport()->width();
  if (w <= 0) return;
  // Integer division drops fractions, so the last column takes what remains and the row fills the
  // viewport exactly: 500 pixels give 166, 111, 111 and 112.
  int reste = w;
  for (int c = 0; c < 3; ++c) {
    const int l = w * (c == 0 ? 3 : 2) / 9;
    _table->setColumnWidth(c, l);
    reste -= l;
  }
  _table->setColumnWidth(3, reste);
}

// The sheet itself covers the whole parent, to dim it and catch clicks, and only the inner panel
// takes the fraction. With a parent 800 high, a part of 0.5 gives a panel 400 high starting at y =
// 400. Out-of-range parts are clamped, so _part always holds the height in use.
void DetailFraisReseauSheet::placer(double part) {
  QWidget* hote = parentWidget();
  if (!hote) return;
  _part = std::clamp(part, detailFraisReseauSheet::kPartMin, detailFraisReseauSheet::kPartMax);
  setGeometry(hote->rect());
  // Found by object name, which must stay the one given in the constructor.
  auto* panneau = findChild<QWidget*>(QStringLiteral("panneauDetailFraisReseau"));
  const int h = int(hote->height() * _part);
  panneau->setGeometry(0, hote->height() - h, hote->width(), h);
}

// Fills the sheet with translucent black and stops there, so the dialog's own painting never
// covers the screen behind. The panel is a child and paints itself.
bool DetailFraisReseauSheet::event(QEvent* e) {
  if (e->type() == QEvent::Paint) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    return true;
  }
  return QDialog::event(e);
}

// A press on the dimmed window above the sheet closes it.
void DetailFraisReseauSheet::mousePressEvent(QMouseEvent* e) {
  auto* panneau = findChild<QWidget*>(QStringLiteral("panneauDetailFraisReseau"));
  if (!panneau->geometry().contains(e->position().toPoint())) reject();
}

// Resizes of the parent and of the table's viewport are acted on but still passed along; only the
// handle's mouse events are consumed.
bool DetailFraisReseauSheet::eventFilter(QObject* o, QEvent* e) {
  if (o == parentWidget() && e->type() == QEvent::Resize) placer(_part);
  if (o == _table->viewport() && e->type() == QEvent::Resize) largeursColonnes();
  if (o != _poignee) return QDialog::eventFilter(o, e);
  const bool souris = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
                      e->type() == QEvent::MouseButtonRelease;
  if (!souris) return QDialog::eventFilter(o, e);
  auto* m = static_cast<QMouseEvent*>(e);
  const int hauteur = parentWidget() ? parentWidget()->height() : 1;
  if (e->type() == QEvent::MouseButtonPress) {
    // Global coordinates are used because the handle moves with the panel during the drag, which
    // would shift local ones. A _departGlisse of -1 means no drag is under way.
    _departGlisse = int(m->globalPosition().y());
    _partDepart = _part;
    return true;
  }
  if (e->type() == QEvent::MouseMove && _departGlisse >= 0) {
    // Computed from the height at the press, not from the last move, so errors do not add up.
    // Moving down lowers the panel: from 0.7, a drag of 160 pixels in a parent 800 high gives 0.5.
    placer(_partDepart - (m->globalPosition().y() - _departGlisse) / hauteur);
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease && _departGlisse >= 0) {
    // _part cannot tell how far the drag went, since placer clamps it at 0.5, so the unclamped
    // value is worked out again. From 0.7 in a parent 800 high, it takes more than 240 pixels down
    // to fall below 0.4 and close.
    const double voulu = _partDepart - (m->globalPosition().y() - _departGlisse) / hauteur;
    _departGlisse = -1;
    // Dragged well below its lowest height: the sheet goes away.
    if (voulu < detailFraisReseauSheet::kPartMin - 0.1) reject();
    return true;
  }
  return QDialog::eventFilter(o, e);
}
