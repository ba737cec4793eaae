/*
 * Builds the common base of the school list screens: a search bar, a body showing the rows as
 * cards or as a table, and the dialogs that add, edit and delete them. A derived screen hands
 * construire a description of its list and supplies the card, the cells and the ouvrir... dialogs.
 * Data goes from recharger, which reads and filters the rows, to reconstruire, which reads the
 * counts, then to placerVue, which picks the page and fills it if outdated. Writes go to the
 * server or to the local database according to the mode, then start recharger again; a local write
 * also starts a send. Much of this runs as coroutines, so each checks that the screen still exists
 * after a wait before touching it.
 */
#include "secteurs/ecole/liste_ecole_screen.h"

#include <QDebug>
#include <QDialog>
#include <QGraphicsColorizeEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/ecole/structure_ecole.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte_glissante.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/liste_responsive.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace listeEcoleScreen {
namespace {
// Label given to the tasks started here; only the choice lists run under their parent level's own
// label.
const QString kTache = QStringLiteral("Liste école");
}  // namespace

namespace {
// These values are the indexes of the pages in _pile, so they must keep the order of the addWidget
// calls in construire, and of the names in page().
enum Page { kAttente, kErreur, kVide, kCartes, kTable };
}  // namespace

namespace {
// The round badge of a card, painted: a style sheet per card would cost more than the card itself.
class Badge : public QWidget {
 public:
  Badge(const QString& glyphe, const QColor& fond, QWidget* parent)
      : QWidget(parent), _glyphe(glyphe), _fond(fond) {
    setObjectName(QStringLiteral("badge"));
    // The size is fixed because the picture cache in paintEvent has no size in its key: badges of
    // different sizes would share one picture.
    setFixedSize(40, 40);
    setProperty("couleurBadge", fond.name());
  }

 protected:
  // Drawn once per glyph and colour: a colour emoji costs far more to draw than the rest of the card.
  void paintEvent(QPaintEvent*) override {
    static QHash<QString, QPixmap> dessins;
    const qreal dpr = devicePixelRatioF();
    // The pixel ratio is part of the key, so a window moved to a denser screen gets a sharp
    // picture of its own. At a ratio of 1.5 the 40 by 40 badge is drawn on 60 by 60 pixels.
    const QString cle = _glyphe + _fond.name() + QString::number(dpr);
    auto it = dessins.find(cle);
    if (it == dessins.end()) {
      QPixmap pm(size() * dpr);
      pm.setDevicePixelRatio(dpr);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(_fond);
      p.drawEllipse(QRect(QPoint(0, 0), size()));
      p.setPen(Qt::white);
      QFont f = font();
      f.setPixelSize(18);
      p.setFont(f);
      p.drawText(QRect(QPoint(0, 0), size()), Qt::AlignCenter, _glyphe);
      p.end();
      it = dessins.insert(cle, pm);
    }
    QPainter(this).drawPixmap(0, 0, *it);
  }

 private:
  QString _glyphe;
  QColor _fond;
};

// The button shows only an icon, so the tooltip text also serves as its accessible name for screen
// readers.
QToolButton* action(const QIcon& icone, const QString& bulle, const char* nom, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(nom));
  b->setIcon(icone);
  b->setIconSize(QSize(18, 18));
  b->setToolTip(bulle);
  b->setAccessibleName(bulle);
  b->setAutoRaise(true);
  return b;
}

// The pencil and the bin of the table's rows, drawn once for every row.
const QIcon& iconeModifier() {
  // Built at the first call rather than at program start, when no application object exists yet.
  // The points are fractions of the icon's size, so the drawing follows any size asked for.
  static const QIcon i = iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double w = t.width(), h = t.height();
        p.drawPolygon(
            QPolygonF({QPointF(w * 0.2, h * 0.8), QPointF(w * 0.25, h * 0.62), QPointF(w * 0.68, h * 0.19),
                       QPointF(w * 0.81, h * 0.32), QPointF(w * 0.38, h * 0.75)}));
        p.drawLine(QPointF(w * 0.58, h * 0.29), QPointF(w * 0.71, h * 0.42));
      },
      [] { return theme::couleurs().lien; });
  return i;
}

const QIcon& iconeSupprimer() {
  static const QIcon i = iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double w = t.width(), h = t.height();
        p.drawLine(QPointF(w * 0.2, h * 0.28), QPointF(w * 0.8, h * 0.28));
        p.drawLine(QPointF(w * 0.4, h * 0.28), QPointF(w * 0.43, h * 0.16));
        p.drawLine(QPointF(w * 0.43, h * 0.16), QPointF(w * 0.57, h * 0.16));
        p.drawLine(QPointF(w * 0.57, h * 0.16), QPointF(w * 0.6, h * 0.28));
        p.drawPolyline(QPolygonF({QPointF(w * 0.27, h * 0.28), QPointF(w * 0.32, h * 0.84),
                                  QPointF(w * 0.68, h * 0.84), QPointF(w * 0.73, h * 0.28)}));
        p.drawLine(QPointF(w * 0.44, h * 0.42), QPointF(w * 0.44, h * 0.7));
        p.drawLine(QPointF(w * 0.56, h * 0.42), QPointF(w * 0.56, h * 0.7));
      },
      [] { return theme::couleurs().erreur; });
  return i;
}
}  // namespace
}  // namespace listeEcoleScreen

ChampChoixEcole::ChampChoixEcole(QWidget* parent) : QLineEdit(parent) {}

// The base class handles the press first, so focus and cursor are in place before the list opens;
// only the left button opens it.
void ChampChoixEcole::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) Q_EMIT touche();
}

void ChampChoixEcole::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  // F4 opens the list in both kinds of field. Space and Enter do so only when the field is
  // read-only, since in an editable one they must type a space or validate. Returning here also
  // keeps Enter from going on to the dialog, where it would press the default button.
  if (k == Qt::Key_F4 || (isReadOnly() && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)))
    return Q_EMIT touche();
  QLineEdit::keyPressEvent(e);
}

ListeEcoleScreen::ListeEcoleScreen(QWidget* parent) : QWidget(parent) {}

ListeEcoleScreen::~ListeEcoleScreen() = default;

// To be called once, from the derived screen's constructor: it creates the widgets that the other
// methods use without checking. The pages are added to _pile in the order of the Page values.
void ListeEcoleScreen::construire(VueListeEcole vue) {
  _vue = std::move(vue);
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  racine->addWidget(cadreRegistre::barre(this, _vue.indication, &_champRecherche, &menu));
  const auto ouvrirStats = [this](int onglet) {
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), onglet}});
  };
  menu->addAction(_vue.menuImport, this, [ouvrirStats] { ouvrirStats(1); })
      ->setData(QStringLiteral("Importer"));
  menu->addAction(_vue.menuExport, this, [ouvrirStats] { ouvrirStats(0); })
      ->setData(QStringLiteral("Exporter"));
  // Each change of the text reads the list again rather than filtering the rows in memory;
  // recharger drops the answers that a later keystroke has overtaken.
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t;
    lancerTache(recharger(), listeEcoleScreen::kTache);
  });

  _corps = new QWidget(this);
  auto* col = disposition::colonne(_corps, {});
  _pile = new QStackedWidget(_corps);
  _pile->setContentsMargins(0, 0, 0, 0);
  _pile->setObjectName(QStringLiteral("pileListe"));
  auto* attente = new QWidget(_pile);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  _erreur = libelle::simple({}, _pile, "erreur");
  _erreur->setObjectName(QStringLiteral("erreurListe"));
  _erreur->setAlignment(Qt::AlignCenter);
  _erreur->setWordWrap(true);
  _pile->addWidget(_erreur);
  auto* vide = new QWidget(_pile);
  vide->setObjectName(QStringLiteral("videListe"));
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  auto* glyphe = libelle::simple(_vue.glypheVide, vide, "discret");
  glyphe->setStyleSheet(QStringLiteral("font-size: 64px;"));
  // The picture in grey, as the text under it.
  auto* gris = new QGraphicsColorizeEffect(glyphe);
  gris->setColor(QColor(0x9E, 0x9E, 0x9E));
  glyphe->setGraphicsEffect(gris);
  lv->addWidget(glyphe, 0, Qt::AlignHCenter);
  auto* texteVide = libelle::simple(_vue.vide, vide, "discret");
  texteVide->setObjectName(QStringLiteral("texteVide"));
  texteVide->setStyleSheet(QStringLiteral("font-size: 16px;"));
  lv->addWidget(texteVide, 0, Qt::AlignHCenter);
  lv->addStretch();
  _pile->addWidget(vide);

  _defile = defilement::zone(_pile, QStringLiteral("defileCartes"));
  _pile->addWidget(_defile);

  // Wide enough columns scroll sideways inside the table; the table itself scrolls down.
  auto* cadreTable = new QWidget(_pile);
  auto* lt = disposition::colonne(cadreTable, {12, 12, 12, 80});
  // One more column than the headings given, for the row buttons: with four headings the data
  // takes columns 0 to 3 and the buttons column 4, the nCol of remplirTable.
  _table = new QTableWidget(0, int(_vue.entetes.size()) + 1, cadreTable);
  lt->addWidget(_table);
  _table->setObjectName(QStringLiteral("tableListe"));
  QStringList entetes = _vue.entetes;
  entetes << QStringLiteral("Actions");
  _table->setHorizontalHeaderLabels(entetes);
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The columns share the width equally but never go under 120 pixels: six of them need 720, and a
  // narrower table scrolls sideways instead of squeezing them.
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  _table->horizontalHeader()->setMinimumSectionSize(120);
  _table->verticalHeader()->setDefaultSectionSize(48);
  _pile->addWidget(cadreTable);
  col->addWidget(_pile, 1);
  racine->addWidget(_corps, 1);

  // The veil covers the body only, so the search field stays usable while a load is running.
  _voile = creerVoileOccupe(_corps);
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { ouvrirAjout(); });
  clavier::premierFocus(this, _champRecherche);
  clavier::retour(this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });
  // Busy from the start; the first load begins once the screen's own constructor is over, as it
  // reads through the screen's overrides.
  occuper(+1);
  // recharger runs at once up to its first wait and counts itself busy before the start's own mark
  // is removed: the count goes 1, 2, 1 and does not touch 0. Otherwise the empty page could flash
  // before anything had been read.
  QMetaObject::invokeMethod(
      this,
      [this] {
        lancerTache(recharger(), listeEcoleScreen::kTache);
        occuper(-1);
      },
      Qt::QueuedConnection);
  suiviReception::suivre(this, {_vue.table}, [this] { return recharger(); });
}

bool ListeEcoleScreen::enTable() const { return _pile->currentIndex() == listeEcoleScreen::kTable; }

QString ListeEcoleScreen::page() const {
  static const char* kNoms[] = {"attente", "erreur", "vide", "cartes", "table"};
  return QString::fromLatin1(kNoms[_pile->currentIndex()]);
}

QString ListeEcoleScreen::texteErreurListe() const { return _erreur->text(); }

int ListeEcoleScreen::dureeSucces() const { return Avis::kDureeCourteMs; }

// A new width can cross kLargeurTable, so the page is chosen again. A page already filled and
// still up to date is shown as it is, which keeps going back and forth cheap.
void ListeEcoleScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(_corps->rect());
  cadreRegistre::placerAjouter(_ajouter, this);
  if (_pile) placerVue();
}

// A count and not a flag, because loads and sends overlap: with one of each the count goes 0, 1,
// 2, 1, 0 and the veil leaves only at the last step. Each +1 needs its -1. The page is placed
// again since the empty page depends on being idle.
void ListeEcoleScreen::occuper(int delta) {
  _occupations = std::max(0, _occupations + delta);
  _voile->setGeometry(_corps->rect());
  _voile->setVisible(occupe());
  if (occupe()) _voile->raise();
  _ajouter->raise();
  placerVue();
}

QCoro::Task<> ListeEcoleScreen::recharger() {
  // The screen can be closed during a wait. This pointer then becomes null, and the coroutine must
  // leave without touching a member.
  QPointer<ListeEcoleScreen> self(this);
  // Numbers the request so that only the latest one counts. If "a" starts request 1 and "ab"
  // request 2, and 1 answers last, 1 no longer equals _demande: its rows, its error and its redraw
  // are all dropped.
  const int demande = ++_demande;
  occuper(+1);
  try {
    // The reading is a member function of the data service chosen by the derived screen in _vue.
    Rows lues = structureEcole::idsEntiers(co_await (_data.*_vue.lecture)());
    if (!self) co_return;
    if (demande == _demande) {
      _toutes = std::move(lues);
      // _toutes keeps the whole list, which the duplicate check needs; _affichees is what the
      // search leaves of it. The search text is read here, after the wait, so it is the current
      // one.
      _affichees = structureEcole::filtrer(_toutes, _recherche, _vue.recherche);
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    if (demande == _demande) echecChargement(texteErreur(e));
  }
  // Done for overtaken requests too, or the busy count would never come back to zero.
  occuper(-1);
  // The redraw also follows a failed read: _affichees was not touched, so the rows of the last
  // good read come back under the error notice.
  if (demande == _demande) redessiner();
}

void ListeEcoleScreen::redessiner() { lancerTache(reconstruire(), listeEcoleScreen::kTache); }

QCoro::Task<> ListeEcoleScreen::reconstruire() {
  QPointer<ListeEcoleScreen> self(this);
  // Same principle as _demande, for redraws: when a newer one has started during the wait, this
  // one stops and leaves the page to it, even if its own counts failed.
  const int dessin = ++_dessin;
  _etat = Etat::Attente;
  placerVue();
  // An empty list has no counts to read and goes straight on to the empty page.
  if (!_affichees.isEmpty()) {
    try {
      co_await lireComptes();
    } catch (const std::exception& e) {
      if (!self || dessin != _dessin) co_return;
      echecComptes(texteErreur(e));
      placerVue();
      co_return;
    }
    if (!self || dessin != _dessin) co_return;
  }
  // Both views are marked outdated, but placerVue fills only the one that fits the width. The
  // other is filled if a resize ever shows it.
  _cartesAJour = _tableAJour = false;
  _etat = Etat::Pret;
  placerVue();
}

// Unlike a failed load, which only shows a notice over the old rows, failed counts replace the
// list by the error page until the next redraw.
void ListeEcoleScreen::echecComptes(const QString& texte) {
  _erreur->setText(QStringLiteral("Erreur : ") + texte);
  _etat = Etat::Erreur;
}

void ListeEcoleScreen::echecChargement(const QString& texte) {
  Avis::erreur(_vue.echec + texte, Avis::kDureeLongueMs, window());
}

// The step executerSuppression waits for. The row's id is enough here, as supprimerParId finds the
// iu itself when online.
QCoro::Task<> ListeEcoleScreen::supprimerLigne(Row ligne) {
  return supprimerParId(ligne.value(QStringLiteral("id")).toLongLong());
}

void ListeEcoleScreen::placerVue() {
  // The order of the tests matters. An error wins over everything; the empty page shows only when
  // idle, because an empty list during a load does not yet mean there is nothing; waiting comes
  // before the two views, so they are not filled with rows whose counts are still being read.
  if (_etat == Etat::Erreur)
    _pile->setCurrentIndex(listeEcoleScreen::kErreur);
  else if (_affichees.isEmpty() && !occupe())
    _pile->setCurrentIndex(listeEcoleScreen::kVide);
  else if (_etat == Etat::Attente)
    _pile->setCurrentIndex(listeEcoleScreen::kAttente);
  else if (width() >= kLargeurTable) {
    if (!_tableAJour) remplirTable();
    _pile->setCurrentIndex(listeEcoleScreen::kTable);
  } else {
    if (!_cartesAJour) remplirCartes();
    _pile->setCurrentIndex(listeEcoleScreen::kCartes);
  }
}

// The new cards are built off screen and take the old ones' place in one step, the scroll kept.
void ListeEcoleScreen::remplirCartes() {
  auto* porteur = surface::fond(nullptr, "transparent");
  auto* lp = disposition::colonne(porteur, {12, 12, 12, 90}, 8);
  for (const Row& l : _affichees) lp->addWidget(creerCarte(l));
  lp->addStretch(1);
  // Read before the old cards are taken out, since the bar's range changes with the content; put
  // back below once the new cards are in place.
  const int defilement = _defile->verticalScrollBar()->value();
  // takeWidget hands the old cards over to the caller, who must delete them. deleteLater lets a
  // card that is still inside an event handler finish first.
  if (QWidget* ancien = _defile->takeWidget()) ancien->deleteLater();
  _defile->setWidget(new ListeResponsive(porteur));
  _defile->verticalScrollBar()->setValue(defilement);
  _cartesAJour = true;
}

void ListeEcoleScreen::remplirTable() {
  _tableAJour = true;
  const theme::Couleurs& couleurs = theme::couleurs();
  _table->setRowCount(int(_affichees.size()));
  // Index of the buttons' column as well as the number of data columns.
  const int nCol = int(_vue.entetes.size());
  for (int i = 0; i < _affichees.size(); ++i) {
    const Row& l = _affichees.at(i);
    const QList<CelluleEcole> c = cellules(l);
    for (int j = 0; j < nCol; ++j) {
      // value(j) gives an empty cell when the screen returns fewer cells than headings, where
      // at(j) would go out of range.
      const CelluleEcole cel = c.value(j);
      auto* item = new QTableWidgetItem(cel.texte);
      if (cel.gras) {
        QFont f = _table->font();
        f.setBold(true);
        item->setFont(f);
      }
      const QByteArray role(cel.role);
      if (role == "discret")
        item->setForeground(couleurs.discret);
      else if (role == "accent")
        item->setForeground(couleurs.lien);
      else if (role == "erreur")
        item->setForeground(couleurs.erreur);
      _table->setItem(i, j, item);
    }
    auto* actions = new QWidget;
    auto* la = disposition::ligne(actions, {4, 0, 4, 0});
    auto* modifier = listeEcoleScreen::action(listeEcoleScreen::iconeModifier(), QStringLiteral("Modifier"),
                                              "modifier", actions);
    auto* suppr = listeEcoleScreen::action(listeEcoleScreen::iconeSupprimer(), QStringLiteral("Supprimer"),
                                           "supprimer", actions);
    // The lambda holds its own copy of the row, so the button still works on the row it was drawn
    // for after _affichees has been replaced.
    connect(modifier, &QToolButton::clicked, this, [this, l] { ouvrirModification(l); });
    connect(suppr, &QToolButton::clicked, this, [this, l] { ouvrirSuppression(l); });
    la->addWidget(modifier);
    la->addWidget(suppr);
    la->addStretch();
    _table->setCellWidget(i, nCol, actions);
  }
}

// A theme change redraws the table, whose colours are set per cell.
void ListeEcoleScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) {
    // Only the table is marked outdated. The pile is tested because such an event can arrive
    // before construire has run.
    _tableAJour = false;
    if (_pile) placerVue();
  }
}

QWidget* ListeEcoleScreen::creerCarte(const Row& ligne) {
  const CarteEcole c = carte(ligne);
  auto* w = new CarteGlissante;
  w->accepterClavier();
  w->setObjectName(QStringLiteral("carte"));
  auto* l = disposition::ligne(w, {12, 10, 12, 10}, 12);
  l->addWidget(new listeEcoleScreen::Badge(c.glyphe, c.badge, w), 0, Qt::AlignVCenter);
  auto* textes = new QGridLayout;
  textes->setHorizontalSpacing(8);
  textes->setVerticalSpacing(2);
  auto* titre = libelle::simple(c.titre, w, {}, QStringLiteral("titreCarte"));
  police::gras(titre);
  textes->addWidget(titre, 0, 0);
  auto* droite = libelle::simple(c.droite, w, "discret");
  droite->setObjectName(QStringLiteral("droiteCarte"));
  textes->addWidget(droite, 0, 1, Qt::AlignRight);
  auto* sous = libelle::simple(c.sous, w, c.roleSous);
  sous->setObjectName(QStringLiteral("sousCarte"));
  textes->addWidget(sous, 1, 0);
  // The second line's right-hand text is optional; without it the grid cell stays empty and no
  // blank label is created.
  if (!c.droiteSous.isEmpty()) {
    auto* ds = libelle::simple(c.droiteSous, w, "petit");
    ds->setObjectName(QStringLiteral("droiteSousCarte"));
    textes->addWidget(ds, 1, 1, Qt::AlignRight);
  }
  // The left column takes all the spare width, which pushes the right-hand texts to the card's
  // edge.
  textes->setColumnStretch(0, 1);
  l->addLayout(textes, 1);
  connect(w, &CarteGlissante::modifier, this, [this, ligne] { ouvrirModification(ligne); });
  connect(w, &CarteGlissante::supprimer, this, [this, ligne] { ouvrirSuppression(ligne); });
  return w;
}

// Searches the displayed rows only, so a row the current search hides is not found. The writing
// methods accept an iu from the caller, which then replaces this lookup.
QString ListeEcoleScreen::iuPour(qint64 id) const { return structureEcole::iuDe(_affichees, id); }

QCoro::Task<bool> ListeEcoleScreen::ajouterLigne(Row valeurs) {
  // Compared with the whole list as last read, not the filtered one, so a row hidden by the search
  // still counts. False tells executerEnregistrement to show the duplicate message and keep the
  // dialog open.
  if (structureEcole::doublon(_toutes, enTexte::champ(valeurs, "nom"), enTexte::champ(valeurs, "code")))
    co_return false;
  // The settings are read again before the mode is tested, since the writes below depend on it.
  _data.refresh();
  QPointer<ListeEcoleScreen> self(this);
  // The iu is made here for both modes, before the row is written anywhere. Online edits and
  // deletions find the row by it, local ones by id.
  valeurs.insert(QStringLiteral("iu"), structureEcole::nouvelIu());
  if (_data.online()) {
    co_await _data.addRefOnline(_vue.table, valeurs);
    if (self) lancerTache(recharger(), listeEcoleScreen::kTache);
    co_return true;
  }
  const QString idm = _data.idm();
  const QString idSuc = _data.idSuc();
  // An empty identifier is stored as "no", not as an empty text.
  valeurs.insert(QStringLiteral("idm"), idm.isEmpty() ? QStringLiteral("no") : idm);
  valeurs.insert(QStringLiteral("id_suc"), idSuc.isEmpty() ? QStringLiteral("no") : idSuc);
  // Waited for before the insert, which is a plain call and cannot wait for the database itself.
  co_await DatabaseService::instance().database();
  DatabaseService::instance().insert(_vue.table, valeurs, Conflit::Replace);
  if (self) apresEcritureLocale();
  co_return true;
}

// The arguments are taken by value because a coroutine outlives the caller's statement: a
// reference could dangle after the first wait. Online the row is found by its iu, and without one
// nothing is sent; locally it is found by id, and only the columns in valeurs change.
QCoro::Task<> ListeEcoleScreen::modifierLigne(qint64 id, Row valeurs, std::optional<QString> iuDonne) {
  _data.refresh();
  QPointer<ListeEcoleScreen> self(this);
  if (_data.online()) {
    const QString iu = iuDonne ? *iuDonne : iuPour(id);
    if (!iu.isEmpty()) co_await _data.updateRefOnline(_vue.table, iu, valeurs);
    if (self) lancerTache(recharger(), listeEcoleScreen::kTache);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(_vue.table, valeurs, QStringLiteral("id=?"), {id});
  if (self) apresEcritureLocale();
}

QCoro::Task<> ListeEcoleScreen::supprimerParId(qint64 id, std::optional<QString> iuDonne) {
  // The refusal returns normally instead of throwing, so executerSuppression takes it as done and
  // closes the confirmation, leaving only the notice.
  if (!structureEcole::admin()) {
    Avis::erreur(structureEcole::kRefusSuppression, 4000, window());
    co_return;
  }
  _data.refresh();
  QPointer<ListeEcoleScreen> self(this);
  if (_data.online()) {
    const QString iu = iuDonne ? *iuDonne : iuPour(id);
    if (!iu.isEmpty()) co_await _data.deleteRefOnline(_vue.table, iu);
    if (self) lancerTache(recharger(), listeEcoleScreen::kTache);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // A local deletion only marks the row: it stays in the table with status "1", and
  // apresEcritureLocale then starts the send.
  DatabaseService::instance().update(_vue.table, {{QStringLiteral("status"), QStringLiteral("1")}},
                                     QStringLiteral("id=?"), {id});
  if (self) apresEcritureLocale();
}

// Two separate tasks: the list shows the change without waiting for the send, which may be slow.
void ListeEcoleScreen::apresEcritureLocale() {
  lancerTache(recharger(), listeEcoleScreen::kTache);
  lancerTache(envoyer(), listeEcoleScreen::kTache);
}

QCoro::Task<> ListeEcoleScreen::envoyer() {
  QPointer<ListeEcoleScreen> self(this);
  occuper(+1);
  const bool ok = co_await structureEcole::pousser(_vue.table, _vue.chemin, _vue.champ);
  if (!self) co_return;
  occuper(-1);
  // Only a successful send is announced; a false result passes without a message, the local write
  // being already done.
  if (ok) Avis::succes(_vue.succesEnvoi, dureeSucces(), window());
}

// Gives a dialog that is built but not shown: the caller adds its fields to corps, connects the
// main button, which does nothing by itself, then opens it. It deletes itself when closed, so the
// returned pointers must not be used after that without testing d.
ListeEcoleScreen::Dialogue ListeEcoleScreen::dialogue(const QString& nom, const QString& titre,
                                                      const QString& bouton, const char* role, bool annuler) {
  Dialogue r;
  r.d = new QDialog(this);
  r.d->setObjectName(nom);
  r.d->setWindowTitle(titre);
  r.d->setAttribute(Qt::WA_DeleteOnClose);
  r.d->setModal(true);
  // Between 300 and 420 pixels, and 40 less than the window in between: a window of 400 gives 360,
  // one of 320 gives 300 and one of 1000 gives 420.
  r.d->setMinimumWidth(std::min(420, std::max(300, window()->width() - 40)));
  poserVoile(r.d);
  auto* l = disposition::colonne(r.d, {20, 18, 20, 16}, 10);
  auto* t = libelle::simple(titre, r.d, "titre");
  t->setObjectName(QStringLiteral("titreDialogue"));
  t->setWordWrap(true);
  l->addWidget(t);
  r.zone = new QWidget(r.d);
  r.corps = disposition::colonne(r.zone, {}, 6);
  l->addWidget(r.zone);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  if (annuler) {
    auto* a = bouton::simple(QStringLiteral("Annuler"), r.d, {}, QStringLiteral("annuler"));
    connect(a, &QPushButton::clicked, r.d, &QDialog::reject);
    boutons->addWidget(a);
  }
  r.principal = bouton::simple(bouton, r.d, role, QStringLiteral("principal"));
  r.principal->setMinimumHeight(40);
  r.principal->setDefault(true);
  boutons->addWidget(r.principal);
  l->addLayout(boutons);
  return r;
}

QLineEdit* ListeEcoleScreen::champ(Dialogue& d, const QString& libelle, const char* nom,
                                   const QString& valeur) {
  d.corps->addWidget(::libelle::simple(libelle, d.zone, "discret"));
  auto* c = new QLineEdit(valeur, d.zone);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  c->setMinimumHeight(36);
  d.corps->addWidget(c);
  return c;
}

ChampChoixEcole* ListeEcoleScreen::champChoix(Dialogue& d, const QString& libelle, const char* nom,
                                              const QString& valeur, bool saisissable) {
  d.corps->addWidget(::libelle::simple(libelle, d.zone, "discret"));
  auto* c = new ChampChoixEcole(d.zone);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  c->setText(valeur);
  // When typing is not allowed the value can come only from the list, and Space and Enter then
  // open it too (see keyPressEvent).
  c->setReadOnly(!saisissable);
  c->setMinimumHeight(36);
  // A small chevron tells it opens a list.
  c->addAction(iconeTheme([](QPainter& p, const QSizeF& t, const QColor& couleur) {
                 p.setRenderHint(QPainter::Antialiasing);
                 p.setPen(QPen(couleur, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                 const double w = t.width(), h = t.height();
                 p.drawPolyline(QPolygonF(
                     {QPointF(w * 0.3, h * 0.4), QPointF(w * 0.5, h * 0.6), QPointF(w * 0.7, h * 0.4)}));
               }),
               QLineEdit::TrailingPosition);
  d.corps->addWidget(c);
  return c;
}

// Gives an edit, which has no result, the shape brancherEnregistrement expects. Reaching the end
// counts as success; an exception passes through to executerEnregistrement.
QCoro::Task<bool> ListeEcoleScreen::puisVrai(QCoro::Task<> tache) {
  co_await std::move(tache);
  co_return true;
}

void ListeEcoleScreen::etatEnregistrement(const Dialogue& d, bool enCours, const QString& texteBouton) {
  // The dialog may have been closed during the save, and its fields and button are gone with it.
  if (!d.d) return;
  d.zone->setEnabled(!enCours);
  d.principal->setEnabled(!enCours);
  d.principal->setText(enCours ? QStringLiteral("Veuillez patienter...") : texteBouton);
}

void ListeEcoleScreen::brancherEnregistrement(const Dialogue& d, std::function<QCoro::Task<bool>()> action,
                                              std::function<bool()> verifier) {
  // Taken now, while the button still has its own label: during a save it reads "Veuillez
  // patienter..." and this text is what is put back.
  const QString texte = d.principal->text();
  connect(d.principal, &QPushButton::clicked, d.d, [this, d, texte, action, verifier] {
    // A check that fails stops here without a message, so verifier has to tell the user itself.
    if (!d.principal->isEnabled() || (verifier && !verifier())) return;
    lancerTache(executerEnregistrement(d, texte, action), listeEcoleScreen::kTache);
  });
  clavier::actionPrincipale(d.d, d.principal);
}

// The action is a by-value parameter, so it and what it captured live until its coroutine has
// finished. Whatever goes wrong, the dialog stays open with what was typed, ready for another try.
QCoro::Task<> ListeEcoleScreen::executerEnregistrement(Dialogue d, QString texte,
                                                       std::function<QCoro::Task<bool>()> action) {
  QPointer<ListeEcoleScreen> self(this);
  etatEnregistrement(d, true, texte);
  try {
    const bool fait = co_await action();
    if (!self) co_return;
    if (fait && d.d) {
      d.d->accept();
    } else {
      // False from the action means a duplicate, hence the fixed message; other failures arrive as
      // exceptions below.
      etatEnregistrement(d, false, texte);
      Avis::erreur(structureEcole::kDoublon, Avis::kDureeLongueMs, window());
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    etatEnregistrement(d, false, texte);
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
}

QCoro::Task<> ListeEcoleScreen::executerSuppression(Dialogue d, Row ligne) {
  QPointer<ListeEcoleScreen> self(this);
  // Disabled during the deletion so that a second click cannot start another; enabled again only
  // if it fails.
  if (d.d) d.principal->setEnabled(false);
  try {
    co_await supprimerLigne(ligne);
    if (self && d.d) d.d->accept();
  } catch (const std::exception& e) {
    // The confirmation stays open, silently.
    qInfo().noquote() << QStringLiteral("Suppression échouée : ") + texteErreur(e);
    if (self && d.d) d.principal->setEnabled(true);
  }
}

void ListeEcoleScreen::ouvrirSuppression(const Row& ligne) {
  Dialogue d = dialogue(QStringLiteral("dialogueSuppression"), QStringLiteral("Confirmer la suppression"),
                        QStringLiteral("Supprimer"), "danger", true);
  auto* q = libelle::simple(_vue.questionSuppression, d.zone);
  q->setObjectName(QStringLiteral("question"));
  q->setWordWrap(true);
  d.corps->addWidget(q);
  connect(d.principal, &QPushButton::clicked, d.d,
          [this, d, ligne] { lancerTache(executerSuppression(d, ligne), listeEcoleScreen::kTache); });
  clavier::premierFocus(d.d, d.principal);
  d.d->open();
}

// Shows the rows as "code - name" buttons, in a sheet or in a scrolling dialog, and passes on only
// the code. limiterHauteur has an effect on the sheet alone.
void ListeEcoleScreen::ouvrirChoixCode(const Rows& lignes, const QString& nom, const QString& titre,
                                       bool enFeuille, bool limiterHauteur,
                                       std::function<void(const QString&)> choix) {
  QVBoxLayout* corps = nullptr;
  QDialog* f = nullptr;
  if (enFeuille) {
    f = feuillesClients::feuille(this, nom, &corps);
  } else {
    f = new QDialog(this);
    f->setObjectName(nom);
    f->setWindowTitle(titre);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->setModal(true);
    poserVoile(f);
    auto* defile = defilement::zone(f);
    auto* porteur = new QWidget(defile);
    corps = new QVBoxLayout(porteur);
    defile->setWidget(porteur);
    (new QVBoxLayout(f))->addWidget(defile);
  }
  corps->addWidget(libelle::simple(titre, f, "sous-titre"));
  for (const Row& l : lignes) {
    const QString code = enTexte::champ(l, "code");
    auto* b = bouton::simple(code + QStringLiteral(" - ") + enTexte::champ(l, "nom"), f, {},
                             QStringLiteral("choix"));
    b->setProperty("code", code);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
    connect(b, &QPushButton::clicked, f, [f, choix, code] {
      // The code is handed over before the close, which leads to the deletion of the dialog and of
      // this button.
      choix(code);
      f->close();
    });
    corps->addWidget(b);
  }
  corps->addStretch();
  if (enFeuille) {
    feuillesClients::montrer(f, this);
    if (limiterHauteur && window()) {
      // At most half the window's height, with the bottom edge kept in place: in a window 800
      // high, a sheet at y 200 and 600 high becomes 400 high at y 400, and still ends at 800.
      const int h = std::min(f->height(), window()->height() / 2);
      f->setGeometry(f->x(), f->y() + f->height() - h, f->width(), h);
    }
  } else {
    f->adjustSize();
    // Sized to the content, within the window: in a 900 by 600 window, a content 200 high gives
    // 420 by 230, and one 700 high gives 420 by 520 and scrolls.
    f->resize(
        std::min(420, window()->width() - 40),
        std::min(f->findChild<QScrollArea*>()->widget()->sizeHint().height() + 30, window()->height() - 80));
    f->open();
  }
}

// The field is held by a QPointer because its dialog can be closed while the list is being read or
// while the choice is open; the code chosen is then simply dropped.
QCoro::Task<> ListeEcoleScreen::choisirCode(QPointer<QLineEdit> champ,
                                            QCoro::Task<Rows> (EcoleDataService::*lecture)(), QString nom,
                                            QString titre, QString vide, bool enFeuille,
                                            bool limiterHauteur) {
  QPointer<ListeEcoleScreen> self(this);
  Rows lignes;
  try {
    lignes = co_await (_data.*lecture)();
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  // With nothing to choose from, a short notice replaces an empty list.
  if (lignes.isEmpty()) {
    Avis::info(vide, Avis::kDureeCourteMs, window());
    co_return;
  }
  ouvrirChoixCode(lignes, nom, titre, enFeuille, limiterHauteur, [champ](const QString& code) {
    if (champ) champ->setText(code);
  });
}

void ListeEcoleScreen::brancherParent(ChampChoixEcole* champ, const Dialogue& d, const NiveauParent& parent,
                                      bool enFeuille, bool limiter) {
  // The dialog is the connection's context, so the link ends with it. parent is copied into the
  // lambda because the reference may be gone by the time of the click.
  connect(champ, &ChampChoixEcole::touche, d.d, [this, champ, parent, enFeuille, limiter] {
    lancerTache(choisirCode(champ, parent.lecture, parent.nomChoix, parent.titreChoix, parent.vide, enFeuille,
                            limiter),
                parent.tache);
  });
}

void ListeEcoleScreen::ouvrirAjoutSous(const QString& titre, const NiveauParent& parent,
                                       std::function<QCoro::Task<bool>(QString, QString, QString)> ajouter) {
  Dialogue d =
      dialogue(QStringLiteral("dialogueAjout"), titre, QStringLiteral("Enregistrer"), "primaire", false);
  QLineEdit* nom = champ(d, QStringLiteral("Nom"), "nom");
  QLineEdit* code = champ(d, QStringLiteral("Code"), "code");
  ChampChoixEcole* choix = champChoix(d, parent.libelle, parent.nom, {});
  brancherParent(choix, d, parent, parent.feuilleAjout, parent.limiterAjout);
  // The texts are read at the click, not now. The plain field pointers are fine here because the
  // fields and this connection belong to the same dialog.
  brancherEnregistrement(d, [nom, code, choix, ajouter = std::move(ajouter)] {
    return ajouter(nom->text(), code->text(), choix->text());
  });
  d.d->open();
  nom->setFocus();
}

// Only the name and the parent's code can be edited; the row's own code is not shown. There is no
// duplicate answer on this path: the edit either succeeds or throws.
void ListeEcoleScreen::ouvrirModificationSous(
    const Row& ligne, const QString& titre, const NiveauParent& parent,
    std::function<QCoro::Task<>(qint64, QString, QString)> modifier) {
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  Dialogue d =
      dialogue(QStringLiteral("dialogueModification"), titre, QStringLiteral("Modifier"), "primaire", false);
  QLineEdit* nom = champ(d, QStringLiteral("Nom"), "nom", enTexte::champ(ligne, "nom"));
  ChampChoixEcole* choix = champChoix(d, parent.libelle, parent.nom, enTexte::champ(ligne, parent.colonne));
  // When editing, the choice always opens as a sheet of full height, whereas adding follows the
  // parent level's own settings.
  brancherParent(choix, d, parent, true, false);
  brancherEnregistrement(d, [id, nom, choix, modifier = std::move(modifier)] {
    return puisVrai(modifier(id, nom->text(), choix->text()));
  });
  d.d->open();
  nom->setFocus();
}
