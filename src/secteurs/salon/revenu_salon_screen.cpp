/*
 * Shows what the salon earned and owes over the chosen period, by currency. _loadData reads the
 * figures into _revenus, then dessiner rebuilds the whole page from that member, so the drawing
 * helpers never query anything themselves. A load happens on construction, when one of the
 * followed tables receives data, and when the screen shows again after being hidden. The helpers
 * at the top lay out cards that wrap to the available width and turn a set of sums into text
 * lines, one for each currency.
 */
#include "secteurs/salon/revenu_salon_screen.h"

#include <QDebug>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/salon/cadre_salon.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"

namespace revenuSalonScreen {
namespace {
namespace ss = situationSalon;
}  // namespace

namespace {
const QString kTache = QStringLiteral("Revenus");

// Qt Widgets has no wrapping row: items go left to right and start a new line when full.
class RangeeFluide : public QLayout {
 public:
  explicit RangeeFluide(QWidget* parent, int ecart) : QLayout(parent), _ecart(ecart) {
    setContentsMargins(0, 0, 0, 0);
  }
  // QLayout does not delete the items of a subclass, so they are freed here. The widgets inside
  // them belong to their parent widget, not to the layout. The loop ends because takeAt gives null
  // once the list is empty.
  ~RangeeFluide() override {
    while (QLayoutItem* i = takeAt(0)) delete i;
  }
  void addItem(QLayoutItem* i) override { _items << i; }
  int count() const override { return int(_items.size()); }
  // QList::value gives null for an index out of range, which is how Qt's own walks over a layout
  // find its end.
  QLayoutItem* itemAt(int i) const override { return _items.value(i); }
  QLayoutItem* takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
  Qt::Orientations expandingDirections() const override { return {}; }
  // The height depends on how many lines the width allows, so Qt must ask heightForWidth instead
  // of relying on sizeHint.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return placer(QRect(0, 0, w, 0), false); }
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    placer(r, true);
  }
  QSize sizeHint() const override { return minimumSize(); }
  // Large enough for the widest and the tallest item, so that each one fits alone on a line.
  QSize minimumSize() const override {
    QSize s;
    for (QLayoutItem* i : _items) s = s.expandedTo(i->minimumSize());
    return s;
  }

 private:
  // Walks the items once, for measuring (`appliquer` false) or for placing them, so both give the
  // same lines. Returns the height used. With a width of 100, a gap of 12 and three items of 40 by
  // 20, the first two start at 0 and 52; the third would start at 104 and goes to a second line at
  // y 32, for a height of 52.
  int placer(const QRect& r, bool appliquer) const {
    int x = r.x(), y = r.y(), haut = 0;
    for (QLayoutItem* i : _items) {
      const QSize t = i->sizeHint();
      // QRect::right() is x + width - 1, hence the + 1. The test on x keeps an item wider than the
      // row on its line instead of leaving an empty line above it.
      if (x > r.x() && x + t.width() > r.right() + 1) {
        x = r.x();
        y += haut + _ecart;
        haut = 0;
      }
      if (appliquer) i->setGeometry(QRect(QPoint(x, y), t));
      x += t.width() + _ecart;
      haut = std::max(haut, t.height());
    }
    return y + haut - r.y();
  }
  QList<QLayoutItem*> _items;
  int _ecart;
};

QLabel* gras(const QString& t, QWidget* parent, double echelle = 1) {
  auto* l = cadreSalon::libelle(t, nullptr, parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * echelle);
  l->setFont(f);
  return l;
}

QFrame* carte(QWidget* parent, const char* role = "carte") {
  auto* c = new QFrame(parent);
  c->setProperty("role", role);
  c->setFrameShape(QFrame::StyledPanel);
  return c;
}

// One formatted amount for each currency. Without any sum it still gives one line, so a card or a
// row never stays blank.
QStringList lignes(const monnaie::Sommes& m) {
  if (m.vide()) return {revenuSalonScreen::ss::videFormate()};
  QStringList l;
  for (const QString& d : m.devises()) l << montants::formatMontant(m.valeur(d), d);
  return l;
}
}  // namespace
}  // namespace revenuSalonScreen

RevenuSalonScreen::RevenuSalonScreen(QWidget* parent)
    : PagePeriodeSalon({QStringLiteral("RevenuSalonScreen"), QStringLiteral("Revenus"),
                        revenuSalonScreen::kTache, QStringLiteral("defilement"), true},
                       parent) {
  _menu->addAction(QStringLiteral("Situation des Coiffeurs"), this,
                   [this] { Navigateur::de(this)->push(QStringLiteral("SituationCoiffeursScreen")); });
  // Called from the constructor, this runs this class's own _loadData, never an override of a
  // further subclass.
  _loadData();
  // These are the tables whose reception starts a new load.
  suiviReception::suivre(this,
                         {QStringLiteral("depenses"), QStringLiteral("paiementcoiffeurs"),
                          QStringLiteral("services_salon"), QStringLiteral("ventes")},
                         [this] { return _loadData(); });
}

// Back from the dues screen pushed over this one: its payments change the figures.
void RevenuSalonScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // On the first show _recouvert is still false, so the load made by the constructor is not
  // repeated.
  if (_recouvert) _loadData();
  _recouvert = false;
}

void RevenuSalonScreen::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  _recouvert = true;
}

void RevenuSalonScreen::_loadData() {
  const PreferencesStore& p = PreferencesStore::instance();
  try {
    // Assigned only once the query has succeeded: an exception leaves _revenus as it was.
    _revenus =
        revenuSalonScreen::ss::revenus(p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")),
                                       revenuSalonScreen::ss::Periode::de(_debut, _fin));
  } catch (const std::exception& e) {
    // The database's own words stay in the log; the figures already shown stay too.
    qWarning().noquote() << QStringLiteral("Revenus du salon : ") + texteErreur(e);
    cadreSalon::message(this, QStringLiteral("Impossible de charger les revenus de la période."), true);
  }
  // Runs after a failure too, so the page has its sections even when the very first load fails.
  dessiner();
}

// The returned widget has no parent yet; the caller must add it to a layout, which then takes it
// over. Each currency gets its own card, named after it ("carteUSD"), since amounts of different
// currencies are not added together.
QWidget* RevenuSalonScreen::_buildCardList(const monnaie::Sommes& m) {
  auto* porteur = new QWidget;
  auto* flux = new revenuSalonScreen::RangeeFluide(porteur, 12);
  if (m.vide()) {
    auto* c = revenuSalonScreen::carte(porteur);
    auto* l = new QVBoxLayout(c);
    auto* t = cadreSalon::libelle(QStringLiteral("Aucune donnée"), "discret", c);
    t->setObjectName(QStringLiteral("aucuneDonnee"));
    l->addWidget(t);
    flux->addWidget(c);
    return porteur;
  }
  for (const QString& d : m.devises()) {
    auto* c = revenuSalonScreen::carte(porteur, "carteBleue");
    c->setObjectName(QStringLiteral("carte") + d);
    c->setStyleSheet(QStringLiteral("QFrame{background:#1e66c8;border-radius:10px;} QLabel{color:white;}"));
    auto* l = disposition::colonne(c, {14, 10, 14, 10});
    l->addWidget(revenuSalonScreen::gras(d, c, 1.25));
    auto* v = revenuSalonScreen::gras(montants::formatMontant(m.valeur(d), d), c);
    v->setObjectName(QStringLiteral("montant"));
    l->addWidget(v);
    flux->addWidget(c);
  }
  return porteur;
}

// `couleur` is a style sheet colour such as "#d32f2f". The label takes the spare width, which
// pushes the amounts to the right, side by side when there are several currencies.
QWidget* RevenuSalonScreen::_buildStatRow(const QString& libelle, const monnaie::Sommes& m,
                                          const char* couleur) {
  auto* r = new QWidget;
  auto* l = disposition::ligne(r, {0, 4, 0, 4}, 12);
  l->addWidget(cadreSalon::libelle(libelle, nullptr, r), 1);
  for (const QString& t : revenuSalonScreen::lignes(m)) {
    auto* v = revenuSalonScreen::gras(t, r);
    v->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(couleur)));
    l->addWidget(v);
  }
  return r;
}

// Rebuilds every section from _debut, _fin and _revenus. Widgets of an earlier drawing must not be
// kept across a call, because viderCorps comes first.
void RevenuSalonScreen::dessiner() {
  QWidget* page = viderCorps();
  const auto titre = [&](const QString& t, const QString& icone) {
    auto* w = new QWidget(page);
    auto* l = disposition::ligne(w, {0, 8, 0, 0});
    auto* i = cadreSalon::libelle(icone, nullptr, w);
    i->setStyleSheet(QStringLiteral("color:#1e66c8;"));
    l->addWidget(i);
    l->addWidget(revenuSalonScreen::gras(t, w, 1.1), 1);
    _corps->addWidget(w);
  };
  auto* periode = revenuSalonScreen::carte(page);
  auto* lp = new QVBoxLayout(periode);
  lp->addWidget(revenuSalonScreen::gras(QStringLiteral("Période sélectionnée"), periode));
  auto* bornes = cadreSalon::libelle(
      _debut.toString(formatsDate::kJour) + QStringLiteral(" - ") + _fin.toString(formatsDate::kJour),
      nullptr, periode);
  bornes->setObjectName(QStringLiteral("periode"));
  lp->addWidget(bornes);
  _corps->addWidget(periode);

  titre(QStringLiteral("Total des recettes"), QStringLiteral("💰"));
  auto* recettes = _buildCardList(_revenus.recettes);
  recettes->setObjectName(QStringLiteral("recettes"));
  _corps->addWidget(recettes);

  titre(QStringLiteral("Répartition"), QStringLiteral("◔"));
  auto* rep = new QWidget(page);
  auto* lr = disposition::ligne(rep, {});
  // `nom` is both the card's object name and the style selector, so the two must stay equal. The
  // selector is needed because QLabel is itself a QFrame: a plain QFrame rule would also give the
  // labels the background and rounded corners.
  const auto part = [&](const QString& t, const monnaie::Sommes& m, const char* nom, const char* fond) {
    auto* c = revenuSalonScreen::carte(rep);
    c->setObjectName(QLatin1String(nom));
    c->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:10px;} QLabel{color:#1b1b1b;}")
                         .arg(QLatin1String(nom), QLatin1String(fond)));
    auto* l = new QVBoxLayout(c);
    l->addWidget(revenuSalonScreen::gras(t, c));
    for (const QString& s : revenuSalonScreen::lignes(m)) l->addWidget(cadreSalon::libelle(s, nullptr, c));
    lr->addWidget(c, 1);
  };
  part(QStringLiteral("Part Propriétaire"), _revenus.partProprietaire, "partProprietaire", "#d6e8fb");
  part(QStringLiteral("Part Coiffeurs"), _revenus.partCoiffeurs, "partCoiffeurs", "#fde3c4");
  _corps->addWidget(rep);

  titre(QStringLiteral("Dépenses"), QStringLiteral("🧾"));
  auto* dep = _buildCardList(_revenus.depenses);
  dep->setObjectName(QStringLiteral("depenses"));
  _corps->addWidget(dep);

  titre(QStringLiteral("Situation des coiffeurs (global)"), QStringLiteral("👥"));
  auto* sit = revenuSalonScreen::carte(page);
  sit->setObjectName(QStringLiteral("situationGlobale"));
  auto* ls = new QVBoxLayout(sit);
  ls->addWidget(_buildStatRow(QStringLiteral("Total à payer"), _revenus.du, "#e67e00"));
  ls->addWidget(_buildStatRow(QStringLiteral("Total payé"), _revenus.paye, "#2e9d3f"));
  ls->addWidget(_buildStatRow(QStringLiteral("Reste à payer"), _revenus.reste, "#d32f2f"));
  _corps->addWidget(sit);
  // Takes the height left over, so the sections stay packed at the top.
  _corps->addStretch(1);
}
