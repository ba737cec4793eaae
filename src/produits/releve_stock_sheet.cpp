/*
 * Shows one product's stock movements over a chosen period in a dialog placed at the bottom of the
 * parent window. A click on the refresh button starts chargerMouvements(), which awaits
 * ReleveStock::charger() and stores the lines together with their period; rafraichir() then
 * redraws the footer and picks the waiting, empty or table page from _chargement and _lignes. The
 * counter _demande lets the newest request alone change what is stored. The PDF button passes the
 * stored lines to a handler kept in one static slot, shared by all sheets.
 */
#include "produits/releve_stock_sheet.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "produits/outils_catalogue.h"
#include "stock/ecran_stock_commun.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace releveStockSheet {
namespace {

// The function-local static is built at the first call, so definirExporteur() may run at any point
// of the start-up. Returning a reference lets the same function serve for setting and for reading
// the handler.
ReleveStockSheet::Exporteur& exporteur() {
  static ReleveStockSheet::Exporteur e;
  return e;
}

// The theme is asked at each call, so a colour is the one in force when the cell is built.
QColor vert() { return theme::couleurs().succes; }
QColor rouge() { return theme::couleurs().erreur; }

// Without a colour the cell keeps the table's own text colour. The caller must pass the new item
// on to setItem(), which takes ownership of it.
QTableWidgetItem* cellule(const QString& texte, bool nombre, std::optional<QColor> couleur = {},
                          bool gras = false) {
  auto* c = new QTableWidgetItem(texte);
  // With ItemIsEnabled alone the cell can be neither edited nor selected, yet it still reports
  // clicks, which the help of a line relies on.
  c->setFlags(Qt::ItemIsEnabled);
  if (nombre) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (couleur) c->setForeground(*couleur);
  if (gras) {
    police::gras(c);
  }
  return c;
}

// A quantity in its colour when above 0, else 0 in the text colour.
QTableWidgetItem* quantite(double q, const QColor& couleur) {
  return q > 0 ? cellule(montants::formatQuantiteFr(q), true, couleur) : cellule(QStringLiteral("0"), true);
}

}  // namespace
}  // namespace releveStockSheet

// Replaces any handler set before. Sheets already open keep the button visibility they got in
// their constructor.
void ReleveStockSheet::definirExporteur(Exporteur e) { releveStockSheet::exporteur() = std::move(e); }

// Builds the widgets but loads nothing: the caller has to start chargerMouvements(), or the user
// has to press refresh. The parent may be null; the sheet then gets no fixed size or position.
ReleveStockSheet::ReleveStockSheet(const ContexteCatalogue& ctx, const Row& produit, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      _ctx(ctx),
      _barcode(produit.value(QStringLiteral("barcode")).toString()),
      _produit(produit.value(QStringLiteral("produit")).toString()) {
  setObjectName(QStringLiteral("releveStock"));
  setWindowTitle(QStringLiteral("Relevé Stock — ") + _produit);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  if (QWidget* w = parentWidget()) {
    // A parent of 1400 x 800 gives a sheet of 1000 x 680, moved by (200, 120) from the parent's
    // corner: centred, with both bottom edges level. The size must be set first, since the move
    // reads width() and height(). A dialog is a window of its own, hence the mapping to screen
    // coordinates.
    setFixedSize(std::min(w->width(), 1000), int(w->height() * 0.85));
    move(w->mapToGlobal(QPoint((w->width() - width()) / 2, w->height() - height())));
  }
  auto* l = disposition::colonne(this, {}, 0);

  auto* entete = surface::fondPeint(this, "barre");
  auto* he = disposition::ligne(entete, {16, 10, 8, 10});
  auto* titre = libelle::simple(QString(), entete, "titre");
  titre->setObjectName(QStringLiteral("titreReleve"));
  titre->setMinimumWidth(80);
  // Ignored keeps a long product name from asking for more width than the sheet has; the tooltip
  // still gives the whole title.
  titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  const QString texteTitre = QStringLiteral("Relevé Stock — ") + _produit;
  titre->setText(texteTitre);
  titre->setToolTip(texteTitre);
  he->addWidget(titre, 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), entete,
                               QStringLiteral("fermerReleve"), "retour");
  connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
  he->addWidget(fermer);
  l->addWidget(entete);

  auto* filtres = disposition::ligne(nullptr, {16, 12, 16, 8}, 8);
  _debut = outilsCatalogue::champDate(QStringLiteral("dateDebut"), QStringLiteral("Date début"), this);
  _fin = outilsCatalogue::champDate(QStringLiteral("dateFin"), QStringLiteral("Date fin"), this);
  _debut->setText(QStringLiteral("2020-01-01"));
  _fin->setText(horloge::maintenant().date().toString(formatsDate::kJourStocke));
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this,
                                   QStringLiteral("actualiser"), "icone-accent");
  connect(actualiser, &QToolButton::clicked, this, &ReleveStockSheet::lancerTacheReleve);
  _pdf = bouton::outil(QStringLiteral("PDF"), QStringLiteral("Exporter PDF"), this,
                       QStringLiteral("exporterPdf"), "icone-accent");
  // Read once, here: a handler has to be installed before the sheet is built for the button to
  // show.
  _pdf->setVisible(bool(releveStockSheet::exporteur()));
  connect(_pdf, &QToolButton::clicked, this, &ReleveStockSheet::exporter);
  for (auto* c : {_debut, _fin}) filtres->addWidget(c, 1);
  filtres->addWidget(actualiser);
  filtres->addWidget(_pdf);
  l->addLayout(filtres);

  _corps = new QStackedWidget(this);
  auto* attente = barreAttente::creer(_corps, QStringLiteral("attente"));
  attente->setMaximumWidth(220);
  auto* pageAttente = new QWidget(_corps);
  auto* va = new QVBoxLayout(pageAttente);
  va->addStretch();
  va->addWidget(attente, 0, Qt::AlignHCenter);
  va->addStretch();
  auto* vide = libelle::simple(QStringLiteral("Aucun mouvement stock trouvé"), _corps, "discret");
  vide->setObjectName(QStringLiteral("aucunMouvement"));
  vide->setAlignment(Qt::AlignCenter);
  _table = new QTableWidget(0, 5, _corps);
  _table->setObjectName(QStringLiteral("tableMouvements"));
  _table->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Libellé"),
                                     QStringLiteral("Entrée"), QStringLiteral("Sortie"),
                                     QStringLiteral("Solde")});
  QFont grasEntete = _table->horizontalHeader()->font();
  grasEntete.setBold(true);
  _table->horizontalHeader()->setFont(grasEntete);
  _table->verticalHeader()->hide();
  _table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  _table->horizontalHeader()->setMinimumSectionSize(90);
  _table->setMouseTracking(true);
  // The help of a line shows on a tap and stays 7 seconds.
  connect(_table, &QTableWidget::cellClicked, this, [this](int r, int c) {
    // Only the label column carries help. The TOTAL row's label has no tooltip, so a click there
    // ends here as well.
    auto* item = _table->item(r, c);
    if (c != 1 || !item || item->toolTip().isEmpty()) return;
    QToolTip::showText(QCursor::pos(), item->toolTip(), _table, {}, 7000);
  });
  // The order of these three calls sets the indexes rafraichir() uses: 0 waiting, 1 no movement, 2
  // table.
  _corps->addWidget(pageAttente);
  _corps->addWidget(vide);
  _corps->addWidget(_table);
  l->addWidget(_corps, 1);

  auto* pied = surface::fondPeint(this, "panneau");
  auto* hp = disposition::ligne(pied, {16, 8, 16, 8});
  _nbMouvements = libelle::simple(QString(), pied);
  _nbMouvements->setObjectName(QStringLiteral("nbMouvements"));
  _soldeFinal = new TexteColore(QString(), pied);
  _soldeFinal->setObjectName(QStringLiteral("soldeFinal"));
  police::gras(_soldeFinal);
  auto* boutonFermer = bouton::simple(QStringLiteral("Fermer"), pied, "secondaire", QStringLiteral("fermer"));
  connect(boutonFermer, &QPushButton::clicked, this, &QDialog::reject);
  hp->addWidget(_nbMouvements);
  hp->addSpacing(24);
  hp->addWidget(_soldeFinal);
  hp->addStretch();
  hp->addWidget(boutonFermer);
  l->addWidget(pied);

  clavier::premierFocus(this, actualiser);
  // _chargement starts as true, so this first call shows the waiting page and a footer computed
  // from no lines.
  rafraichir();
}

// A click handler can't await a coroutine, so the load is handed to lancerTache() with a name for
// the task.
void ReleveStockSheet::lancerTacheReleve() {
  lancerTache(chargerMouvements(), QStringLiteral("relevé stock"));
}

// Each call takes a number. If a second call starts while the first is waiting, _demande is 2 when
// the first resumes with demande 1: its lines are dropped and the waiting page stays until the
// second one ends.
QCoro::Task<> ReleveStockSheet::chargerMouvements() {
  // The sheet can be closed and destroyed while the load is suspended, so self is tested after the
  // wait, before any member is touched.
  QPointer<ReleveStockSheet> self(this);
  const int demande = ++_demande;
  _chargement = true;
  rafraichir();
  // Both dates are read before the wait. The fields may change during it, and the period stored
  // with the lines must be the one that was asked for.
  const QString debut = ReleveStock::normaliserDate(_debut->text());
  const QString fin = ReleveStock::normaliserDate(_fin->text());
  try {
    QList<LigneReleve> lignes = co_await ReleveStock::charger(_ctx, _barcode, debut, fin);
    if (!self) co_return;
    if (demande == _demande) {
      // Shown only once whole: a load failing midway keeps the former lines and their totals.
      _lignes = std::move(lignes);
      _debutCharge = debut;
      _finCharge = fin;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement mouvements stock: ") + texteErreur(e);
    if (!self) co_return;
  }
  // Reached after a failure too, so an error ends the waiting page and brings back the former
  // lines, or the empty page if there were none.
  if (demande == _demande) _chargement = false;
  rafraichir();
}

// Redraws from _lignes and _chargement alone, so it can be called in any state. The footer comes
// before the early returns, which keeps it in step with _lignes while loading or when the list is
// empty.
void ReleveStockSheet::rafraichir() {
  const TotauxReleve t = ReleveStock::totaux(_lignes);
  _nbMouvements->setText(QStringLiteral("Mouvements: ") + QString::number(_lignes.size()));
  _soldeFinal->setText(QStringLiteral("Solde final: ") + montants::formatQuantiteFr(t.net()));
  const double net = t.net();
  // The colour is given as a function that looks the theme up whenever it is called; net is copied
  // because the function outlives this call. A balance of 0 counts as green.
  _soldeFinal->setCouleur([net] { return net >= 0 ? releveStockSheet::vert() : releveStockSheet::rouge(); });
  if (_chargement) {
    _corps->setCurrentIndex(0);
    return;
  }
  if (_lignes.isEmpty()) {
    _corps->setCurrentIndex(1);
    return;
  }
  // One row more than the lines, for the total: 12 lines give 13 rows, with TOTAL in row 12.
  // setItem() deletes the item it replaces, so a redraw needs no clearing first.
  _table->setRowCount(int(_lignes.size()) + 1);
  const QColor bleu = theme::accent();
  for (int i = 0; i < _lignes.size(); ++i) {
    const LigneReleve& l = _lignes[i];
    _table->setItem(i, 0, releveStockSheet::cellule(l.date, false));
    const QString aide = ReleveStock::texteAide(l);
    auto* libelle =
        releveStockSheet::cellule(aide.isEmpty() ? l.libelle : l.libelle + QStringLiteral("  ℹ️"), false);
    // An empty help text is stored as an empty tooltip, which is how the click handler tells a
    // line without help.
    libelle->setToolTip(aide);
    _table->setItem(i, 1, libelle);
    _table->setItem(i, 2, releveStockSheet::quantite(l.entree, releveStockSheet::vert()));
    _table->setItem(i, 3, releveStockSheet::quantite(l.sortie, releveStockSheet::rouge()));
    _table->setItem(
        i, 4,
        releveStockSheet::cellule(montants::formatQuantiteFr(l.solde), true,
                                  l.solde >= 0 ? releveStockSheet::vert() : releveStockSheet::rouge(), true));
  }
  const int n = int(_lignes.size());
  _table->setItem(n, 0, releveStockSheet::cellule(QStringLiteral("TOTAL"), false, bleu, true));
  _table->setItem(n, 1, releveStockSheet::cellule(QString(), false));
  _table->setItem(
      n, 2,
      releveStockSheet::cellule(montants::formatQuantiteFr(t.entree), true, releveStockSheet::vert(), true));
  _table->setItem(
      n, 3,
      releveStockSheet::cellule(montants::formatQuantiteFr(t.sortie), true, releveStockSheet::rouge(), true));
  _table->setItem(
      n, 4,
      releveStockSheet::cellule(montants::formatQuantiteFr(net), true,
                                net >= 0 ? releveStockSheet::vert() : releveStockSheet::rouge(), true));
  // Has to follow the filling, as the width is measured on the dates and on the TOTAL cell.
  _table->resizeColumnToContents(0);
  _corps->setCurrentIndex(2);
}

void ReleveStockSheet::exporter() {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!releveStockSheet::exporteur()) return;
  // The period of the lines shown, not the fields' texts: a date picked without "Actualiser" would
  // title one period over another period's lines.
  releveStockSheet::exporteur()(this, ExportReleve{_barcode, _produit, _debutCharge, _finCharge, _lignes});
}
