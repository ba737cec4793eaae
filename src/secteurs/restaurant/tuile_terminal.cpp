/*
 * Draws the product cards of a terminal's list and turns the mouse and the keyboard on them into
 * two signals, a tap and a request for the editor. creerListeTuiles ties the parts together: the
 * model hands out whole product rows, the delegate paints from them, and the event filter holds
 * the swipe offset that the delegate asks for through a callback. Painting and hit testing both
 * take their rectangles from carte and bouton, so a change there moves both. The product search
 * and the texts of a table tile stand apart from the list.
 */
#include "secteurs/restaurant/tuile_terminal.h"

#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/recherche_trigrammes.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "ui/modele_lignes.h"
#include "ui/theme.h"

namespace {
constexpr int kBoutonTuileT = 92;
// Sideways travel in pixels from which a release is a swipe. The card already follows the pointer
// past 10 px, so a shorter swipe is drawn and then dropped.
constexpr int kGlissementTuileT = 40;
}  // namespace

// The desk's currency is read once here: a change of the preference shows only on a delegate built
// afterwards.
TuileTerminal::TuileTerminal(Stats stats, std::function<int(int)> glissement, QObject* parent)
    : QStyledItemDelegate(parent),
      _stats(std::move(stats)),
      _glissement(std::move(glissement)),
      _bureau(preference::texte(QStringLiteral("devise"))) {}

// `r` is the card as carte gives it, not the cell. With right() at 403 the button starts at x 301
// and ends at 392.
QRect TuileTerminal::bouton(const QRect& r) {
  return QRect(r.right() - kBoutonTuileT - 10, r.bottom() - 38, kBoutonTuileT, 30);
}

// One height whatever the product, as the list's uniform item sizes require.
QSize TuileTerminal::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), kHauteur);
}

void TuileTerminal::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto& c = theme::couleurs();
  const Row produit = index.data(Qt::UserRole + 1).toMap();
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  // Without figures `commande` stays false: the card says "Erreur" but keeps the plain colours and
  // "Ajouter".
  const std::optional<StatsTable> s = _stats(id);
  const bool commande = s && s->totalCount > 0;
  const bool sombre = theme::estSombre();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setClipRect(option.rect);
  QRect r = carte(option.rect);
  if (const int decalage = _glissement(index.row()); decalage != 0) {
    // Under the card being swiped: what letting go does.
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x15, 0x65, 0xC0));
    p->drawRoundedRect(QRectF(r), 8, 8);
    QColor blanc(Qt::white);
    blanc.setAlphaF(0.7);
    p->setPen(blanc);
    // The strip the card uncovers, less a 16 px margin: a shift of 60 leaves 44 px of text at the
    // left, a shift of -60 leaves 44 px at the right.
    const QRect libre = decalage > 0 ? QRect(r.left() + 16, r.top(), decalage - 16, r.height())
                                     : QRect(r.right() + decalage, r.top(), -decalage - 16, r.height());
    p->drawText(libre, Qt::AlignVCenter | (decalage > 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::TextWordWrap,
                QStringLiteral("✎  Glissez à gauche ou à droite pour modifier ou ajouter"));
    // Moved only now, after the blue ground was drawn at rest: all that follows, button included,
    // is laid out from the shifted card.
    r.translate(decalage, 0);
  }
  const QColor jaune(0xFF, 0xC1, 0x07);
  if (commande) {
    // The glow of an ordered card.
    for (int i = 3; i >= 1; --i) {
      // Widest and faintest first: pens of 6, 4 and 2 px with alphas of 40, 80 and 120, so the
      // glow thickens toward the edge.
      QColor halo = jaune;
      halo.setAlpha(40 * (4 - i));
      p->setPen(QPen(halo, i * 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
    }
  }
  const QColor fond = commande ? (sombre ? QColor(0x4A, 0x3B, 0x0A) : QColor(0xFF, 0xF8, 0xD6))
                               : (sombre ? QColor(0x3A, 0x3F, 0x47) : QColor(Qt::white));
  p->setPen(QPen(commande ? jaune : c.bordureChamp, 1));
  p->setBrush(fond);
  p->drawRoundedRect(QRectF(r), 8, 8);
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(c.anneau, 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 7, 7);
  }
  const QColor bleu = sombre ? QColor(0x90, 0xCA, 0xF9) : QColor(0x0D, 0x47, 0xA1);
  const QColor vert = sombre ? QColor(0x81, 0xC7, 0x84) : QColor(0x1B, 0x5E, 0x20);
  const QColor encre = sombre ? QColor(0xEC, 0xEF, 0xF4) : QColor(0x21, 0x21, 0x21);
  const QRect b = bouton(r);
  const int gauche = r.left() + 14;
  // The right column takes a third of the card but at least 140 px. A card of 392 px gives 140 and
  // leaves 224 for the name, one of 600 gives 200 and 372.
  const int droiteLargeur = std::max(140, r.width() / 3);
  const int largeur = r.width() - droiteLargeur - 28;

  QFont nomF = option.font;
  nomF.setBold(true);
  nomF.setPointSizeF(nomF.pointSizeF() * 1.2);
  QFont petit = option.font;
  petit.setPointSizeF(petit.pointSizeF() * 0.95);
  int y = r.top() + 10;
  QString nom = produit.value(QStringLiteral("produit")).toString();
  if (nom.isEmpty()) nom = QStringLiteral("Sans nom");
  p->setFont(nomF);
  p->setPen(bleu);
  const int hNom = QFontMetrics(nomF).height();
  p->drawText(QRect(gauche, y, largeur, hNom), Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(nomF).elidedText(nom, Qt::ElideRight, largeur));
  y += hNom + 4;
  p->setFont(petit);
  const int hPetit = QFontMetrics(petit).height();
  if (!s) {
    p->setPen(c.erreur);
    p->drawText(QRect(gauche, y, largeur, hPetit), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Erreur"));
  } else {
    p->setPen(encre);
    p->drawText(QRect(gauche, y, largeur, hPetit), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Quantité : ") + montants::formatQuantiteFr(s->totalCount));
    y += hPetit + 2;
    p->setPen(vert);
    p->drawText(
        QRect(gauche, y, largeur, hPetit), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Total: ") + chiffresRestaurant::montantProduit(produit, s->montantDu(), _bureau));
  }

  const QRect droite(r.right() - droiteLargeur - 10, r.top() + 8, droiteLargeur, r.height() - 16);
  QFont prixF = option.font;
  prixF.setBold(true);
  prixF.setPointSizeF(prixF.pointSizeF() * 1.1);
  p->setFont(prixF);
  p->setPen(encre);
  const int hPrix = QFontMetrics(prixF).height();
  const QString prix = QStringLiteral("Prix: ") + chiffresRestaurant::montantProduit(
                                                      produit, lecteurNombre::champ(produit, "pv"), _bureau);
  // Cut at the left, unlike the name, so that the end of the amount stays readable.
  p->drawText(QRect(droite.left(), droite.top(), droite.width(), hPrix), Qt::AlignRight | Qt::AlignVCenter,
              QFontMetrics(prixF).elidedText(prix, Qt::ElideLeft, droite.width()));
  p->setFont(petit);
  p->drawText(
      QRect(droite.left(), droite.top() + hPrix + 2, droite.width(), hPetit),
      Qt::AlignRight | Qt::AlignVCenter,
      QStringLiteral("En stock : ") + montants::formatQuantiteFr(lecteurNombre::champ(produit, "qte")));
  p->setPen(Qt::NoPen);
  p->setBrush(commande ? (sombre ? QColor(0x3D, 0x5A, 0xFE) : theme::kBleuMarque) : theme::kVertSucces);
  p->drawRoundedRect(QRectF(b), 6, 6);
  p->setPen(Qt::white);
  p->drawText(b, Qt::AlignCenter, commande ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"));
  p->restore();
}

GestesTuiles::GestesTuiles(QListView* liste, ModeleLignes* modele)
    : QObject(liste), _liste(liste), _viewport(liste->viewport()), _modele(modele) {
  // The viewport receives the mouse and the list the keys, hence one filter on both.
  _viewport->installEventFilter(this);
  _liste->installEventFilter(this);
}

bool GlissementTuile::suivre(QListView* liste, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    _depart = static_cast<QMouseEvent*>(e)->position().toPoint();
    // Persistent, so the pressed tile is still the right one if rows move before the release. A
    // press beside the tiles gives an invalid index, and the moves and release that follow are
    // ignored.
    _appui = liste->indexAt(_depart);
    return true;
  }
  if (e->type() != QEvent::MouseMove || !_appui.isValid()) return false;
  const QPoint d = static_cast<QMouseEvent*>(e)->position().toPoint() - _depart;
  // Only a mostly sideways move shifts the tile: (14, 5) draws it 14 px aside, (14, 20) leaves the
  // offset as it was.
  if (std::abs(d.x()) > 10 && std::abs(d.x()) > std::abs(d.y())) {
    _rang = _appui.row();
    _decalage = d.x();
    liste->viewport()->update();
  }
  return true;
}

std::optional<GlissementTuile::Lacher> GlissementTuile::lacher(QListView* liste, QEvent* e) {
  if (e->type() != QEvent::MouseButtonRelease || !_appui.isValid()) return std::nullopt;
  // No row matches -1, so decalageDe gives 0 again and the repaint puts the card back in place.
  _rang = -1;
  _decalage = 0;
  liste->viewport()->update();
  const QPoint fin = static_cast<QMouseEvent*>(e)->position().toPoint();
  // Built before `_appui` is cleared, since it carries the tile. The travel runs from the press,
  // not from the last offset drawn.
  const Lacher l{fin, fin - _depart, _appui};
  _appui = QPersistentModelIndex();
  return l;
}

Row GestesTuiles::produitA(const QModelIndex& index) const { return _modele->ligne(index.row()); }

// True stops the event here, false lets the list have it too. Presses and moves go on to the list;
// a release is kept only when it made a signal.
bool GestesTuiles::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && o == _liste) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    const QModelIndex i = _liste->currentIndex();
    if (!i.isValid()) return false;
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
      Q_EMIT touche(produitA(i));
      return true;
    }
    if (k == Qt::Key_F2) {
      Q_EMIT edition(produitA(i), true);
      return true;
    }
    return false;
  }
  // Compared with the pointer kept: while the list is destroyed its viewport still sends events.
  if (o != _viewport) return false;
  // suivre comes first and takes presses and moves, so lacher only has releases to look at.
  if (_glissement.suivre(_liste, e)) return false;
  const auto lache = _glissement.lacher(_liste, e);
  if (!lache) return false;
  const QPoint fin = lache->fin;
  const QPoint d = lache->trajet;
  const Row produit = produitA(lache->index);
  // The place at rest: the offset is already reset, and `fin` is compared with the unshifted card.
  const QRect r = TuileTerminal::carte(_liste->visualRect(lache->index));
  if (produit.isEmpty()) return false;
  // A travel of (50, 30) is a swipe; (30, 45) is not, and the next test drops it.
  if (std::abs(d.x()) >= kGlissementTuileT && std::abs(d.x()) > std::abs(d.y())) {
    // The card stays in the list: a swipe only opens the editor.
    Q_EMIT edition(produit, false);
    return true;
  }
  // Too long for a tap though not a swipe, as in a vertical drag: (20, 25) counts 45 and does
  // nothing.
  if (d.manhattanLength() >= kGlissementTuileT) return false;
  // Tested before the card, which contains the button: the other way round each press on the
  // button would be a tap.
  if (TuileTerminal::bouton(r).contains(fin)) {
    Q_EMIT edition(produit, true);
    return true;
  }
  if (r.contains(fin)) {
    Q_EMIT touche(produit);
    return true;
  }
  return false;
}

ListeTuiles creerListeTuiles(QWidget* parent, QObject* proprietaire, const QString& suffixe,
                             TuileTerminal::Stats stats) {
  ListeTuiles t{};
  t.liste = new QListView(parent);
  t.liste->setObjectName(QStringLiteral("listeProduits") + suffixe);
  t.liste->setFrameShape(QFrame::NoFrame);
  t.liste->setProperty("role", "transparent");
  t.liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  t.liste->setUniformItemSizes(true);
  t.liste->setSelectionMode(QAbstractItemView::NoSelection);
  // Role UserRole + 1 carries the whole row, which the delegate's paint reads back; the two must
  // change together.
  t.modele = new ModeleLignes(
      QStringLiteral("id"),
      [](const Row& l, int, int role) -> QVariant {
        if (role == Qt::DisplayRole) return l.value(QStringLiteral("produit"));
        if (role == Qt::UserRole + 1) return l;
        return {};
      },
      proprietaire);
  t.liste->setModel(t.modele);
  // Made before the delegate, whose callback keeps this bare pointer. Both are children of the
  // view and go with it.
  GestesTuiles* gestes = new GestesTuiles(t.liste, t.modele);
  t.gestes = gestes;
  t.liste->setItemDelegate(new TuileTerminal(
      std::move(stats), [gestes](int rang) { return gestes->decalageDe(rang); }, t.liste));
  return t;
}

// An empty `textePlie` is contained in any text, so it matches each product.
bool produitCorrespond(const Row& produit, const QString& textePlie) {
  return rechercheTrigrammes::plier(produit.value(QStringLiteral("produit")).toString())
             .contains(textePlie) ||
         rechercheTrigrammes::plier(produit.value(QStringLiteral("barcode")).toString()).contains(textePlie);
}

Rows filtrerProduits(const Rows& produits, const QString& texte) {
  // Folded once for the whole list. A text that folds to nothing filters nothing, and the products
  // keep their order.
  const QString t = rechercheTrigrammes::plier(texte);
  if (t.isEmpty()) return produits;
  Rows filtres;
  for (const Row& p : produits)
    if (produitCorrespond(p, t)) filtres << p;
  return filtres;
}

SommesTuileTable::SommesTuileTable(const QModelIndex& index, int role) {
  // The model gives either a string, said as it stands, or the sums; with a string `sommes` stays
  // empty.
  const QVariant v = index.data(role);
  if (v.typeId() == QMetaType::QString)
    inconnu = v.toString();
  else
    sommes = v.value<SommesDevises>();
  occupee = chiffresRestaurant::sommesPositives(sommes);
}

QColor SommesTuileTable::fond() const {
  return occupee ? theme::kOrangeAvertissement : (theme::estSombre() ? QColor(0x42, 0x42, 0x42) : Qt::white);
}

QStringList SommesTuileTable::lignes() const {
  if (!inconnu.isEmpty()) return {inconnu};
  // The desk's currency is handed over only when there are no sums to name their own.
  const QString bureau = sommes.isEmpty() ? preference::texte(QStringLiteral("devise")) : QString();
  return chiffresRestaurant::texteSommes(sommes, QStringLiteral("\n"), bureau).split(QLatin1Char('\n'));
}

QString serveurTuileTable(const QString& serveur) {
  // A name of 18 characters becomes 17 and "..", so the longest text shown has 19.
  return serveur.size() <= 17 ? serveur : serveur.left(17) + QStringLiteral("..");
}
