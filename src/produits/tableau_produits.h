#pragma once

#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

// The wide catalogue's rows: the name as a link and the row's actions are painted, not widgets, so
// that a page of rows costs no widget each. A click on a painted action, or the action of the same
// name on the view (keyboard) for the current row, runs it.
namespace tableauProduits {

enum Colonne { kIcone = 0, kNom, kCode, kStock, kPrix, kActions };
// The actions a row offers, in their order ("modifier", "inventorier", "etiquette", "supprimer").
constexpr int kActionsRole = Qt::UserRole + 1;
// True when the name opens the product form.
constexpr int kLienRole = Qt::UserRole + 2;

// Where the painted action of rank `rang` sits in its cell.
QRect zoneAction(const QRect& cellule, int rang);

using Declencheur = std::function<void(int ligne, const QString& action)>;

class Delegue : public QStyledItemDelegate {
 public:
  Delegue(Declencheur declencher, QObject* parent);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* e, QAbstractItemView* vue, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  Declencheur _declencher;
};

// One QAction per kind of action, a child of the view named after it, run on the current row; the
// keys trigger them: Enter edits, Ctrl+I takes stock, Ctrl+E prints the label, Delete deletes.
void ajouterRaccourcis(QAbstractItemView* vue, const Declencheur& declencher);

}  // namespace tableauProduits
