#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// A sale line's card in a list: the product and its total, then the detail and the day in small
// type. The model gives the texts through the roles below.
class CarteVente : public QStyledItemDelegate {
 public:
  enum Role { TotalRole = Qt::UserRole + 1, DetailRole, DateRole };

  struct Style {
    int rayon = 16;
    QFont::Weight poidsTotal = QFont::DemiBold;
    bool nomFort = false;     // the product drawn in the total's weight
    int largeurNomMax = 320;  // 0: no cap
    int ecartNom = 8;         // between the product and the total
  };

  explicit CarteVente(QObject* parent, Style style);
  explicit CarteVente(QObject* parent) : CarteVente(parent, Style{}) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Style _style;
};
