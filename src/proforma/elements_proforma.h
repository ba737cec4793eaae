#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// The title bar the pro-forma screens share: an optional back arrow, the title with an optional
// line under it, and the product logo at the right.
struct BarreProforma {
  QWidget* barre = nullptr;
  QToolButton* retour = nullptr;  // null when the bar has none
  QLabel* titre = nullptr;
  QLabel* sousTitre = nullptr;  // null when the bar has none
};

namespace elementsProforma {
BarreProforma barre(QWidget* ecran, const QString& nom, const QString& titre, bool avecRetour,
                    bool avecSousTitre);
// A number in its plain decimal form (3, 2.5).
QString simple(double v);
}  // namespace elementsProforma
