#pragma once

#include <QString>
#include <Qt>
#include <functional>

class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The frame shared by the customer and supplier registers.
namespace cadreRegistre {
// The brand bar: back to the home dashboard, the search field, the logo and a "⋮" menu the caller fills.
QFrame* barre(QWidget* ecran, const QString& indication, QLineEdit** recherche, QMenu** menu);

struct Liste {
  QStackedWidget* pile;  // the waiting ring, then the scrolled cards
  QScrollArea* defile;
  QVBoxLayout* cartes;
  QWidget* vide;
};
// `vide` builds the notice placed under the cards, for when there are none.
Liste liste(QWidget* ecran, const std::function<QWidget*(QWidget* porteur)>& vide,
            Qt::Alignment placementVide);
// Every card leaves the tree at once; each is deleted once the event that may come from it is over.
void vider(QVBoxLayout* cartes);
// The round add button in the bottom right corner, over the list.
void placerAjouter(QPushButton* ajouter, const QWidget* ecran);
}  // namespace cadreRegistre
