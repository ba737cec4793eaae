/*
 * Paints workers as table rows or cards without creating widgets per row. modele() builds the
 * model and hangs the picture cache under it; table() and cartes() then go through brancher(),
 * which installs the delegate, the hover filter and the keyboard actions, so the model must come
 * first. Buttons are only drawn: boutonTable() and cadreCarte() give their rectangles to painting,
 * clicks, tooltips, hover and zoneBouton() alike, which keeps what is seen and what reacts in
 * step. The card chooser has its own delegate and its own cache, and reads its rows from the
 * items.
 */
#include "secteurs/personnel/liste_travailleurs.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImageReader>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "core/en_texte.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/personnel/personnel_service.h"
#include "ui/modele_lignes.h"
#include "ui/theme.h"

namespace listeTravailleurs {
namespace {
const QString kContexte = QStringLiteral("Gestion du personnel");
// Must stay the position of "Actions" in the header list of modele(): painting and hit testing
// both compare columns with it.
constexpr int kColonneActions = 6;
// The height is a tight budget. The texts end at 10 + name height + 4 + 24 + 3 × 18, that is 92
// plus the name's height below the card's top, and the buttons start at 115. A name line up to 23
// pixels high fits; a taller one runs into the buttons.
constexpr int kHauteurCarte = 154;
constexpr int kEcartCartes = 8;
// Room under the last card for the floating "+" button.
constexpr int kPiedCartes = 80;
// Pictures are kept at twice the largest avatar: enough to draw sharp, small to keep.
constexpr int kCotePhoto = 104;

// Trims for the test only: a text with blanks around it is returned as it came.
QString ouTiret(const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("—") : t; }

// The trim also removes the joining space when the title or the name is missing, so an empty title
// with "Kasa" gives "Kasa".
QString nomComplet(const Row& l) {
  return (enTexte::champ(l, "civilite") + QLatin1Char(' ') + enTexte::champ(l, "nom")).trimmed();
}

// Salary and bonus are added as numbers before formatting; text that cannot be read as an amount
// counts as 0.
QString paye(const Row& l) {
  const double t = personnel::montant(l.value(QStringLiteral("salaire"))) +
                   personnel::montant(l.value(QStringLiteral("prime")));
  return montants::formatMontant(t, enTexte::champ(l, "devise"));
}

// Indexed by Bouton, like the icons and texts below: the three arrays and the enum must keep the
// same order, and an index must stay within 0 to 2.
const char* const kNomsBoutons[3] = {"carte", "modifier", "desactiver"};
const QString& iconeBouton(int b) {
  static const QString icones[3] = {QStringLiteral("🪪"), QStringLiteral("✎"), QStringLiteral("⊘")};
  return icones[b];
}
const QString& texteBouton(int b) {
  static const QString textes[3] = {QStringLiteral("Carte"), QStringLiteral("Modifier"),
                                    QStringLiteral("Désactiver")};
  return textes[b];
}
// The table shows icons alone, so its card button gets a longer label; the cards already print the
// word.
const QString& infobulle(int b, bool table) {
  static const QString carte = QStringLiteral("Carte de service");
  return table && b == listeTravailleurs::Carte ? carte : texteBouton(b);
}

// The worker's picture as first read or downloaded, shared by the table and the cards. A picture
// that arrives later redraws the views.
class Photos : public QObject {
 public:
  explicit Photos(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("photosTravailleurs")); }

  // Looks a picture up by its source: photo_url unless it is empty or "no", else photo when it
  // starts with "http", else photo as a local path. Runs during painting, so it never waits: a
  // local file is read at once, while a download starts in the background and a null image is
  // returned meanwhile, which makes the avatar show initials.
  QImage image(const Row& l) {
    const QString url = enTexte::champ(l, "photo_url").trimmed();
    const QString photo = enTexte::champ(l, "photo").trimmed();
    const QString distante = !url.isEmpty() && url != QLatin1String("no") ? url
                             : photo.startsWith(QLatin1String("http"))    ? photo
                                                                          : QString();
    const QString cle = distante.isEmpty() ? photo : distante;
    if (cle.isEmpty() || cle == QLatin1String("no")) return {};
    if (const auto it = _images.constFind(cle); it != _images.cend()) return *it;
    // The null entry goes in before the read or download. Without it each repaint would start the
    // same download again, or try an unreadable file again; with it a failure stays quiet until
    // oublier().
    _images.insert(cle, QImage());
    if (!distante.isEmpty()) {
      // An address that is neither http nor https starts no download and keeps its null entry.
      if (!listeTravailleurs::adressePhoto(l).isEmpty()) lancerTache(telecharger(distante, _tour), kContexte);
    } else if (const QString f = personnel::photoLocale(photo); !f.isEmpty()) {
      _images.insert(cle, reduite(f));
    }
    return _images.value(cle);
  }

  // Clearing alone is not enough: a download started earlier would still write its old picture
  // into the emptied cache. Raising _tour makes it drop its result.
  void oublier() {
    _images.clear();
    ++_tour;
  }
  // Held through QPointer, so a viewport destroyed before a download ends is skipped instead of
  // being reached through a dangling pointer.
  void suivre(QWidget* zone) { _zones << QPointer<QWidget>(zone); }

 private:
  // Lets the decoder scale while reading, so the full-size picture is not kept in memory. A 4000
  // by 3000 photo comes out at about 138 by 104: the short side meets the limit, so a circle can
  // still be covered. When the format does not tell its size, the picture is read unscaled.
  static QImage reduite(const QString& fichier) {
    QImageReader lecteur(fichier);
    // Applies the orientation stored in the file, so that photos taken with a turned camera are
    // drawn upright.
    lecteur.setAutoTransform(true);
    QSize s = lecteur.size();
    if (s.isValid() && (s.width() > kCotePhoto || s.height() > kCotePhoto)) {
      s.scale(kCotePhoto, kCotePhoto, Qt::KeepAspectRatioByExpanding);
      lecteur.setScaledSize(s);
    }
    return lecteur.read();
  }

  // The address is taken by value because the coroutine outlives the paint that started it. It is
  // also the cache key, so the result replaces the null entry put there by image().
  QCoro::Task<> telecharger(QString adresse, int tour) {
    QPointer<Photos> self(this);
    ReponseServeur r =
        co_await ServeurClient::instance().get(adresse, ChampsFormulaire(), horloge::delaiMs(20000));
    // After the wait the cache may be gone, or emptied by oublier(); `self` has to be tested
    // before its _tour is read.
    if (!self || tour != self->_tour || r.statutHttp != 200) co_return;
    QImage i;
    if (!i.loadFromData(r.corps)) co_return;
    if (i.width() > kCotePhoto || i.height() > kCotePhoto)
      i = i.scaled(kCotePhoto, kCotePhoto, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    self->_images.insert(adresse, i);
    // The views were painted with initials while the picture was on its way; nothing else tells
    // them to draw again.
    for (const QPointer<QWidget>& z : std::as_const(self->_zones))
      if (z) z->update();
  }

  // Keyed by address or local path. A null image means "asked for, nothing to draw", which differs
  // from a missing key.
  QHash<QString, QImage> _images;
  QList<QPointer<QWidget>> _zones;
  // Number of times the cache was emptied; a download carries the value it started with.
  int _tour = 0;
};

// The cache belongs to the model, so the table and the cards built on one model download a photo
// once. Gives null without a model.
Photos* photos(const QAbstractItemModel* m) { return m ? m->findChild<Photos*>() : nullptr; }

// Gives an empty row for an index of another kind of model; the card chooser therefore reads
// Qt::UserRole instead.
Row ligne(const QModelIndex& i) {
  const auto* m = qobject_cast<const ModeleLignes*>(i.model());
  return m ? m->ligne(i.row()) : Row();
}

void dessinerAvatar(QPainter* p, const QRectF& r, const QModelIndex& i) {
  const Row l = listeTravailleurs::ligne(i);
  Photos* photos = listeTravailleurs::photos(i.model());
  listeTravailleurs::peindreAvatar(*p, r, listeTravailleurs::initiales(enTexte::champ(l, "nom")),
                                   photos ? photos->image(l) : QImage());
}

// The icons are colour emoji: drawn as text, each paint decodes their bitmaps again.
QPixmap icone(const QString& texte, const QColor& couleur, const QFont& f, const QSize& taille, qreal dpr) {
  // The key names everything the pixmap depends on. Leaving out the colour or the pixel ratio
  // would hand back an icon in the old theme's ink, or a blurred one after a move to another
  // screen.
  const QString cle = QStringLiteral("travailleurs/") + texte + couleur.name() + f.key() +
                      QString::number(taille.width()) + QLatin1Char('x') + QString::number(taille.height()) +
                      QLatin1Char('@') + QString::number(dpr);
  QPixmap pm;
  if (QPixmapCache::find(cle, &pm)) return pm;
  // Allocated in device pixels but painted in logical ones: 28 by 28 at a ratio of 1.5 holds 42 by
  // 42 pixels, and the drawing below still uses 28.
  pm = QPixmap(taille * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter q(&pm);
  q.setFont(f);
  q.setPen(couleur);
  q.drawText(QRect(QPoint(), taille), Qt::AlignCenter, texte);
  // Painting has to be finished before the pixmap is copied into the cache.
  q.end();
  QPixmapCache::insert(cle, pm);
  return pm;
}

// A flat button as the style sheet draws tool buttons: the hover fill only.
void dessinerBouton(QPainter* p, const QRect& r, const QString& texte, bool survole, bool rouge,
                    const QFont& f, bool icone) {
  const auto& c = theme::couleurs();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (survole) {
    p->setPen(Qt::NoPen);
    p->setBrush(c.survol);
    p->drawRoundedRect(QRectF(r), 6, 6);
  }
  const QColor encre = rouge ? c.erreur : c.texte;
  // Only the icon form goes through the pixmap cache; plain words are drawn directly.
  if (icone) {
    p->drawPixmap(r.topLeft(),
                  listeTravailleurs::icone(texte, encre, f, r.size(), p->device()->devicePixelRatioF()));
  } else {
    p->setFont(f);
    p->setPen(encre);
    p->drawText(r, Qt::AlignCenter, texte);
  }
  p->restore();
}

// Buttons 28 wide every 30 pixels, after a margin of 4. In a cell starting at 600 they begin at
// 604, 634 and 664, and the last one ends 92 pixels into the cell.
QRect boutonTable(const QRect& cellule, int b) {
  // Three fit in the actions column of a window 820 wide.
  return {cellule.left() + 4 + b * 30, cellule.center().y() - 14, 28, 28};
}

QFont petite(const QFont& base) {
  QFont f = base;
  f.setPixelSize(11);
  return f;
}

// Where each part of a card sits in its row.
struct CadreCarte {
  QRect carte, avatar;
  int x = 0;  // left edge of the texts
  QRect boutons[3];
};

// Computes a card's layout from its row rectangle. The gap lies above the card: for a row at 0, 0
// the card covers 8 to 161, the avatar starts at 10, 18, the texts at x = 72 and the buttons span
// 123 to 150. QRect::right() and bottom() name the last pixel inside, hence the + 1. Button widths
// follow the text, so painting and hit testing must pass the same font or clicks land beside the
// drawn buttons.
CadreCarte cadreCarte(const QRect& ligne, const QFont& police) {
  CadreCarte c;
  c.carte = QRect(ligne.left(), ligne.top() + kEcartCartes, ligne.width(), kHauteurCarte);
  c.avatar = QRect(c.carte.left() + 10, c.carte.top() + 10, 52, 52);
  c.x = c.avatar.right() + 1 + 10;
  const QFontMetrics fm(police);
  int x = c.x - 2;
  for (int b = 0; b < 3; ++b) {
    const int w = fm.horizontalAdvance(texteBouton(b)) + 20;
    c.boutons[b] = QRect(x, c.carte.bottom() - 10 - 28, w, 28);
    x += w + 4;
  }
  return c;
}

// Tells which button lies at `pos`, in viewport coordinates like visualRect(). In the table the
// other columns are ruled out first, since the offsets of boutonTable() would fit inside them too.
// No value means the point is on none of the three.
std::optional<int> boutonSous(const QAbstractItemView* vue, const QModelIndex& i, const QPoint& pos) {
  if (!i.isValid()) return std::nullopt;
  const bool table = qobject_cast<const QTableView*>(vue) != nullptr;
  if (table && i.column() != kColonneActions) return std::nullopt;
  const QRect r = vue->visualRect(i);
  const CadreCarte cadre = cadreCarte(r, vue->font());
  for (int b = 0; b < 3; ++b)
    if ((table ? boutonTable(r, b) : cadre.boutons[b]).contains(pos)) return b;
  return std::nullopt;
}

// The option only says that the mouse is over the item, so the cursor position decides which
// button. An empty result never equals `b`, so between two buttons none lights up.
bool survole(const QStyleOptionViewItem& o, const QModelIndex& i, int b) {
  const auto* vue = qobject_cast<const QAbstractItemView*>(o.widget);
  if (!vue || !(o.state & QStyle::State_MouseOver)) return false;
  const QPoint pos = vue->viewport()->mapFromGlobal(QCursor::pos());
  return boutonSous(vue, i, pos) == b;
}

class Delegue : public QStyledItemDelegate {
 public:
  Delegue(bool table, listeTravailleurs::Clic clic, QObject* parent)
      : QStyledItemDelegate(parent), _table(table), _clic(std::move(clic)) {}

  // The last card's row is longer: 8 + 154 = 162 pixels for the others, 162 + 80 = 242 for it.
  // cadreCarte() ignores the extra height, so the last card keeps its size.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (_table) return QStyledItemDelegate::sizeHint(o, i);
    const bool dernier = i.row() == i.model()->rowCount() - 1;
    return {o.rect.width(), kEcartCartes + listeTravailleurs::kHauteurCarte + (dernier ? kPiedCartes : 0)};
  }

  // Columns 0, 1 and the actions are painted by hand, the rest by Qt from the model's text. The
  // style draws the item's panel first, so hand-painted cells keep the same background as their
  // neighbours.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (!_table) return peindreCarte(p, o, i);
    if (i.column() != 0 && i.column() != 1 && i.column() != kColonneActions)
      return QStyledItemDelegate::paint(p, o, i);
    QStyleOptionViewItem fond(o);
    initStyleOption(&fond, i);
    fond.text.clear();
    const QWidget* w = o.widget;
    (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewItem, &fond, p, w);
    if (i.column() == 0) {
      const QRect r = o.rect;
      dessinerAvatar(p, QRectF(r.center().x() - 17.5, r.center().y() - 17.5, 36, 36), i);
    } else if (i.column() == 1) {
      peindreNomFonction(p, o, listeTravailleurs::ligne(i));
    } else {
      for (int b = 0; b < 3; ++b)
        dessinerBouton(p, boutonTable(o.rect, b), iconeBouton(b), survole(o, i, b),
                       b == listeTravailleurs::Desactiver, o.font, true);
    }
  }

  // Acts on the release of the left button and returns true, so a click on a button goes no
  // further; a click elsewhere takes the usual way.
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      const auto* vue = qobject_cast<const QAbstractItemView*>(o.widget);
      const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
      if (const auto b = boutonSous(vue, i, pos)) {
        _clic(listeTravailleurs::Bouton(*b), listeTravailleurs::ligne(i));
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }

  bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o,
                 const QModelIndex& i) override {
    if (e->type() == QEvent::ToolTip) {
      if (const auto b = boutonSous(v, i, e->pos())) {
        QToolTip::showText(e->globalPos(), listeTravailleurs::infobulle(*b, _table), v);
        return true;
      }
    }
    return QStyledItemDelegate::helpEvent(e, v, o, i);
  }

 private:
  static void peindreNomFonction(QPainter* p, const QStyleOptionViewItem& o, const Row& l) {
    const auto& c = theme::couleurs();
    p->save();
    QFont gras = o.font;
    gras.setBold(true);
    const QFontMetrics fg(gras), fn(o.font);
    const QRect r = o.rect.adjusted(4, 0, -4, 0);
    // Centres the two lines as one block: with heights of 18 and 16 the block starts 17 pixels
    // above the middle.
    const int haut = r.center().y() - (fg.height() + fn.height()) / 2;
    p->setPen(c.texte);
    p->setFont(gras);
    p->drawText(QRect(r.left(), haut, r.width(), fg.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fg.elidedText(listeTravailleurs::nomComplet(l), Qt::ElideRight, r.width()));
    p->setFont(o.font);
    p->drawText(QRect(r.left(), haut + fg.height(), r.width(), fn.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fn.elidedText(enTexte::champ(l, "fonction"), Qt::ElideRight, r.width()));
    p->restore();
  }

  static void peindreCarte(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
    const auto& c = theme::couleurs();
    const Row l = listeTravailleurs::ligne(i);
    const CadreCarte cadre = cadreCarte(o.rect, o.font);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath bord;
    // The half-pixel inset puts the one-pixel border on whole pixels; on the edge itself it would
    // smear over two.
    bord.addRoundedRect(QRectF(cadre.carte).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p->fillPath(bord, c.surface);
    const bool focus = (o.state & QStyle::State_HasFocus) != 0;
    p->setPen(QPen(focus ? c.anneau : c.separateur, focus ? 2 : 1));
    p->drawPath(bord);
    p->restore();
    dessinerAvatar(p, QRectF(cadre.avatar), i);

    p->save();
    const int droite = cadre.carte.right() - 12;
    const int largeur = droite - cadre.x;
    QFont nom = o.font;
    nom.setWeight(QFont::DemiBold);
    const QFontMetrics fNom(nom);
    int y = cadre.carte.top() + 10;
    p->setFont(nom);
    p->setPen(c.texte);
    p->drawText(QRect(cadre.x, y, largeur, fNom.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fNom.elidedText(listeTravailleurs::nomComplet(l), Qt::ElideRight, largeur));
    y += fNom.height() + 4;
    const QFont petite = listeTravailleurs::petite(o.font);
    const QFontMetrics fp(petite);
    p->setFont(petite);
    p->setPen(c.discret);
    // The function and the pay side by side, as chips of one line.
    int x = cadre.x;
    // Draws one chip and moves `x` past it, so the order of the calls is the order on screen. A
    // text 60 wide gives a chip of 76 and the next one starts 82 further on. The clamp to 0 keeps
    // a negative width out of the eliding when no room is left.
    const auto puce = [&](const QString& texte, int largeurMax) {
      const QString t = fp.elidedText(texte, Qt::ElideRight, std::max(0, largeurMax - 16));
      const QRect r(x, y, fp.horizontalAdvance(t) + 16, 20);
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(Qt::NoPen);
      p->setBrush(c.survol);
      p->drawRoundedRect(QRectF(r), 10, 10);
      p->restore();
      p->drawText(r, Qt::AlignCenter, t);
      x = r.right() + 1 + 6;
    };
    const QString fonction = enTexte::champ(l, "fonction");
    // Capped at half the line so that a long function leaves room for the pay. Without a function
    // the pay moves to the left edge.
    if (!fonction.isEmpty()) puce(fonction, largeur / 2);
    puce(listeTravailleurs::paye(l), droite - x);
    y += 24;
    const QString lignes[3] = {QStringLiteral("☎ ") + ouTiret(enTexte::champ(l, "telephone")),
                               QStringLiteral("# ") + ouTiret(enTexte::champ(l, "iu")),
                               QStringLiteral("Entrée : ") + ouTiret(enTexte::champ(l, "date_entree"))};
    for (const QString& t : lignes) {
      p->drawText(QRect(cadre.x, y, largeur, 18), Qt::AlignLeft | Qt::AlignVCenter,
                  fp.elidedText(t, Qt::ElideRight, largeur));
      y += 18;
    }
    p->restore();
    for (int b = 0; b < 3; ++b)
      dessinerBouton(p, cadre.boutons[b], listeTravailleurs::texteBouton(b), survole(o, i, b),
                     b == listeTravailleurs::Desactiver, o.font, false);
  }

  bool _table;
  listeTravailleurs::Clic _clic;
};

// Hover over the painted buttons: the row under the mouse is drawn again, the hand shows on a button.
class Survol : public QObject {
 public:
  explicit Survol(QAbstractItemView* vue) : QObject(vue), _vue(vue) {
    // Without tracking, moves would arrive only while a mouse button is held down.
    vue->viewport()->setMouseTracking(true);
    vue->viewport()->installEventFilter(this);
  }

 protected:
  // Returns false in each case: the filter watches, and the view still gets its own events. On
  // Leave `i` stays invalid, so the last row is redrawn without its hover and the cursor is given
  // back.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseMove && e->type() != QEvent::Leave) return false;
    QModelIndex i;
    bool main = false;
    if (e->type() == QEvent::MouseMove) {
      const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
      i = _vue->indexAt(pos);
      main = boutonSous(_vue, i, pos).has_value();
    }
    // The row being left has to be redrawn as well, or its button would stay lit.
    if (_dernier.isValid()) _vue->viewport()->update(_vue->visualRect(_dernier));
    if (i.isValid()) _vue->viewport()->update(_vue->visualRect(i));
    _dernier = i;
    if (main)
      _vue->viewport()->setCursor(Qt::PointingHandCursor);
    else
      _vue->viewport()->unsetCursor();
    return false;
  }

 private:
  QAbstractItemView* _vue;
  // Persistent, because rows may be added or removed between two moves; the index follows its row
  // or turns invalid with it.
  QPersistentModelIndex _dernier;
};

// Draws the chooser's lines from the row stored in each item. These items are not backed by a
// ModeleLignes, hence a private picture cache that lives as long as the delegate.
class DelegueChoix : public QStyledItemDelegate {
 public:
  explicit DelegueChoix(QObject* parent) : QStyledItemDelegate(parent), _photos(new Photos(this)) {}
  Photos* photos() const { return _photos; }

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {o.rect.width(), 60};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    QStyleOptionViewItem fond(o);
    initStyleOption(&fond, i);
    fond.text.clear();
    const QWidget* w = o.widget;
    (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewItem, &fond, p, w);
    const Row l = i.data(Qt::UserRole).toMap();
    const QRect r = o.rect;
    listeTravailleurs::peindreAvatar(*p, QRectF(r.left() + 12, r.center().y() - 19.5, 40, 40),
                                     listeTravailleurs::initiales(enTexte::champ(l, "nom")),
                                     _photos->image(l));
    const QRect marque(r.right() - 40, r.center().y() - 14, 30, 28);
    p->drawPixmap(marque.topLeft(),
                  listeTravailleurs::icone(iconeBouton(listeTravailleurs::Carte), c.texte, o.font,
                                           marque.size(), p->device()->devicePixelRatioF()));
    const int x = r.left() + 12 + 40 + 12;
    // Room between the avatar and the mark: in a row 320 wide the mark starts at 279 and the texts
    // at 64, which leaves 279 - 8 - 64 = 207.
    const int largeur = marque.left() - 8 - x;
    p->save();
    QFont gras = o.font;
    gras.setWeight(QFont::DemiBold);
    const QFontMetrics fg(gras);
    const QFont petite = listeTravailleurs::petite(o.font);
    const QFontMetrics fp(petite);
    const int haut = r.center().y() - (fg.height() + 2 + fp.height()) / 2;
    p->setFont(gras);
    p->setPen(c.texte);
    p->drawText(QRect(x, haut, largeur, fg.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fg.elidedText(listeTravailleurs::nomComplet(l), Qt::ElideRight, largeur));
    p->setFont(petite);
    p->setPen(c.discret);
    p->drawText(
        QRect(x, haut + fg.height() + 2, largeur, fp.height()), Qt::AlignLeft | Qt::AlignVCenter,
        fp.elidedText(enTexte::champ(l, "fonction") + QStringLiteral(" · Mat. ") + enTexte::champ(l, "iu"),
                      Qt::ElideRight, largeur));
    p->restore();
  }

 private:
  Photos* _photos;
};

// Wiring shared by both views. The model must already carry its picture cache, otherwise the
// viewport is not registered and a downloaded photo would wait for some other repaint.
void brancher(QAbstractItemView* vue, ModeleLignes* modele, const listeTravailleurs::Clic& clic, bool table) {
  vue->setModel(modele);
  // A view does not take ownership of its delegate; the parent given here frees it.
  vue->setItemDelegate(new Delegue(table, clic, vue));
  // Qt still passes mouse events to the delegate's editorEvent() without edit triggers, so the
  // painted buttons keep working.
  vue->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vue->setSelectionMode(QAbstractItemView::NoSelection);
  // A card row is 162 pixels high; scrolling by item would jump a whole card at a time.
  vue->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  new Survol(vue);
  if (Photos* photos = listeTravailleurs::photos(modele)) photos->suivre(vue->viewport());
  for (int b = 0; b < 3; ++b) {
    auto* a = new QAction(infobulle(b, table), vue);
    a->setObjectName(QLatin1String(kNomsBoutons[b]));
    if (b == listeTravailleurs::Desactiver) a->setShortcut(QKeySequence::Delete);
    // The shortcut answers only while this view has the focus. The table and the cards both bind
    // Delete, and a wider scope would make the key ambiguous or act on the wrong view.
    a->setShortcutContext(Qt::WidgetShortcut);
    vue->addAction(a);
    QObject::connect(a, &QAction::triggered, vue, [vue, modele, clic, b] {
      // Works on the current row, which exists even though selection is turned off; with no
      // current row the key does nothing.
      const QModelIndex i = vue->currentIndex();
      if (i.isValid()) clic(listeTravailleurs::Bouton(b), modele->ligne(i.row()));
    });
  }
  QObject::connect(vue, &QAbstractItemView::activated, vue, [modele, clic](const QModelIndex& i) {
    clic(listeTravailleurs::Modifier, modele->ligne(i.row()));
  });
}
}  // namespace

// The model supplies text for the display role only. Columns 0 and 6 answer nothing because the
// delegate draws the avatar and the buttons itself.
ModeleLignes* modele(QObject* parent) {
  auto* m = new ModeleLignes(
      QStringLiteral("id"),
      [](const Row& l, int colonne, int role) -> QVariant {
        if (role != Qt::DisplayRole) return {};
        switch (colonne) {
          case 1:
            return nomComplet(l);
          case 2:
            return ouTiret(enTexte::champ(l, "telephone"));
          case 3:
            return ouTiret(enTexte::champ(l, "iu"));
          case 4:
            return paye(l);
          case 5:
            return ouTiret(enTexte::champ(l, "date_entree"));
          default:
            return {};
        }
      },
      parent,
      {QString(), QStringLiteral("Nom / Fonction"), QStringLiteral("Téléphone"), QStringLiteral("Matricule"),
       QStringLiteral("Salaire"), QStringLiteral("Entrée"), QStringLiteral("Actions")});
  // Owned by the model, and found again through it by photos().
  new Photos(m);
  return m;
}

QTableView* table(ModeleLignes* modele, Clic clic, QWidget* parent) {
  auto* t = new QTableView(parent);
  t->setObjectName(QStringLiteral("tableTravailleurs"));
  brancher(t, modele, clic, true);
  t->verticalHeader()->hide();
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  t->horizontalHeader()->setMinimumSectionSize(40);
  // These six columns take 702 pixels and the last one stretches over the rest, where the three
  // buttons need 92.
  const int largeurs[6] = {52, 200, 120, 120, 120, 90};
  for (int c = 0; c < 6; ++c) t->setColumnWidth(c, largeurs[c]);
  t->horizontalHeader()->setStretchLastSection(true);
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // One fixed height for all rows: room for the 36-pixel avatar and the 28-pixel buttons, with no
  // measuring per row.
  t->verticalHeader()->setDefaultSectionSize(52);
  return t;
}

QListView* cartes(ModeleLignes* modele, Clic clic, QWidget* parent) {
  auto* l = new QListView(parent);
  l->setObjectName(QStringLiteral("cartesTravailleurs"));
  l->setFrameShape(QFrame::NoFrame);
  l->setProperty("role", "transparent");
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lays the cards out again when the view is resized.
  l->setResizeMode(QListView::Adjust);
  brancher(l, modele, clic, false);
  return l;
}

// Uses the rectangles that painting uses. Gives an empty one without a model or when `rang` is
// outside the rows.
QRect zoneBouton(QAbstractItemView* vue, int rang, Bouton bouton) {
  if (!vue->model() || rang < 0 || rang >= vue->model()->rowCount()) return {};
  if (qobject_cast<QTableView*>(vue))
    return boutonTable(vue->visualRect(vue->model()->index(rang, kColonneActions)), bouton);
  return cadreCarte(vue->visualRect(vue->model()->index(rang, 0)), vue->font()).boutons[bouton];
}

// The view owns the delegate, but the caller still has to install it.
QAbstractItemDelegate* delegueChoix(QAbstractItemView* vue) {
  auto* d = new DelegueChoix(vue);
  d->photos()->suivre(vue->viewport());
  return d;
}

void oublierPhotos(ModeleLignes* modele) {
  if (Photos* p = photos(modele)) p->oublier();
}

// First letters of the first two words, in capitals: " anna  maria kasa " gives "AM". A blank name
// gives "?".
QString initiales(const QString& nom) {
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  const QStringList mots = nom.trimmed().split(blancs, Qt::SkipEmptyParts);
  QString r;
  for (int i = 0; i < mots.size() && i < 2; ++i) r += mots.at(i).left(1).toUpper();
  return r.isEmpty() ? QStringLiteral("?") : r;
}

void peindreAvatar(QPainter& p, const QRectF& cercle, const QString& initiales, const QImage& image) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath rond;
  rond.addEllipse(cercle);
  if (!image.isNull()) {
    p.setClipPath(rond);
    const QSize cote = cercle.size().toSize();
    // Scaled to cover the circle, then centred: a 138 by 104 picture in a 40-pixel circle becomes
    // 53 by 40 and sticks out 6.5 pixels on each side, which the clip cuts off.
    const QImage i = image.scaled(cote, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPointF(cercle.left() + (cercle.width() - i.width()) / 2.0,
                        cercle.top() + (cercle.height() - i.height()) / 2.0),
                i);
    p.restore();
    return;
  }
  p.fillPath(rond, theme::kBleuMarque);
  QFont f = p.font();
  f.setBold(true);
  // The letters follow the circle: 17 pixels in a circle of 52, 12 in one of 36, and no less than
  // 8.
  f.setPixelSize(std::max(8, int(cercle.width() * 0.34)));
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(cercle, Qt::AlignCenter, initiales);
  p.restore();
}

// Chooses the address exactly as Photos::image() does. The two must change together, since image()
// downloads its own choice on the strength of this answer.
QString adressePhoto(const Row& l) {
  const QString url = enTexte::champ(l, "photo_url").trimmed();
  const QString photo = enTexte::champ(l, "photo").trimmed();
  const QString distante = !url.isEmpty() && url != QLatin1String("no") ? url
                           : photo.startsWith(QLatin1String("http"))    ? photo
                                                                        : QString();
  const QString schema = QUrl(distante).scheme().toLower();
  return schema == QLatin1String("http") || schema == QLatin1String("https") ? distante : QString();
}

}  // namespace listeTravailleurs
