#pragma once

#include <QColor>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/table_rired.h"

class QListView;
class ModeleLignes;

// A product card of the network terminals' table screens: name and what the table holds of it at
// the left, price, stock and "Ajouter" or "Modifier" at the right, yellow once ordered. The figures
// are read each time the card is drawn (none: "Erreur").
class TuileTerminal : public QStyledItemDelegate {
 public:
  using Stats = std::function<std::optional<StatsTable>(qint64 id)>;
  TuileTerminal(Stats stats, std::function<int(int rang)> glissement, QObject* parent);

  static constexpr int kHauteur = 96;
  static QRect bouton(const QRect& carte);
  static QRect carte(const QRect& cellule) { return cellule.adjusted(4, 3, -4, -3); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Stats _stats;
  std::function<int(int)> _glissement;
  QString _bureau;  // the currency of a product that names none
};

// A press on a list's tile followed sideways: past 10 px the tile is drawn `decalage` pixels aside.
struct GlissementTuile {
  struct Lacher {
    QPoint fin;
    QPoint trajet;
    QModelIndex index;
  };
  // The press and the move; true when `e` was one of them (the caller lets it go on).
  bool suivre(QListView* liste, QEvent* e);
  // The release of a pressed tile: where it ended, how far it went and the tile.
  std::optional<Lacher> lacher(QListView* liste, QEvent* e);
  int decalageDe(int rang) const { return rang == _rang ? _decalage : 0; }

 private:
  QPoint _depart;
  QPersistentModelIndex _appui;
  int _rang = -1;
  int _decalage = 0;
};

// Taps, swipes and the card's button on a list of TuileTerminal cards, mouse or keyboard.
class GestesTuiles : public QObject {
  Q_OBJECT
 public:
  GestesTuiles(QListView* liste, ModeleLignes* modele);
  int decalageDe(int rang) const { return _glissement.decalageDe(rang); }

 Q_SIGNALS:
  void touche(const Row& produit);
  void edition(const Row& produit, bool bouton);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  Row produitA(const QModelIndex& index) const;

  QListView* _liste;
  QObject* _viewport;
  ModeleLignes* _modele;
  GlissementTuile _glissement;
};

class QWidget;

// The product list of a terminal: the view, its model of products by `id`, the painted cards and their
// gestures, under the object name "listeProduits" + suffix.
struct ListeTuiles {
  QListView* liste;
  ModeleLignes* modele;
  GestesTuiles* gestes;
};
ListeTuiles creerListeTuiles(QWidget* parent, QObject* proprietaire, const QString& suffixe,
                             TuileTerminal::Stats stats);
// The search of a products column: name or barcode containing the text, in any case and whatever the
// accents of the name ("cable" finds "Câble"); `textePlie` is the text through rechercheTrigrammes::plier.
bool produitCorrespond(const Row& produit, const QString& textePlie);
Rows filtrerProduits(const Rows& produits, const QString& texte);

// What a table tile of the boards shows of its open sums, as its model gives them under `role`.
struct SommesTuileTable {
  SommesTuileTable(const QModelIndex& index, int role);
  SommesDevises sommes;
  QString inconnu;  // said in place of the sums while they are not known
  bool occupee;     // an open amount: the card is orange
  QColor fond() const;
  // One line per currency (amounts of two currencies are never added); the desk's currency at nothing
  // when there are none.
  QStringList lignes() const;
};
// The waiter shown on a table tile: whole up to 17 characters, else cut with "..".
QString serveurTuileTable(const QString& serveur);
