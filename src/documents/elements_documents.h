#pragma once

#include <QString>
#include <QWidget>

#include "documents/icones_documents.h"
#include "ui/declarations_widgets.h"

// Pieces shared by the document screens: their bar, its buttons and logo, and the black canvas of
// the camera and scanner screens.
namespace elementsDocuments {
struct Barre {
  QWidget* cadre;
  QHBoxLayout* ligne;
  QToolButton* retour;
  QLabel* titre;
};
// Brand blue, else black; the back arrow leads, the title takes the free width (elided by the
// caller when needed).
Barre barre(QWidget* ecran, const QString& titre, bool noire = false);
QToolButton* bouton(QWidget* parent, const QString& nom, IconeDocument icone, const QString& aide);
// The product logo at the given height.
QWidget* logo(QWidget* parent, int hauteur);
// A label whose text is cut with an ellipsis to the width it is given.
QLabel* titreCoupe(const QString& texte, QWidget* parent);
// Its whole text stays in the property "texteComplet" (and the tooltip).
void setTitre(QLabel* etiquette, const QString& texte);
// Back to the page before, only while `ecran` is the current page: a late click after a push does nothing.
void retour(QWidget* ecran);
// Under the bar, taking the free height of `racine`: the camera's black canvas holding the screen's
// pages, the first one the white waiting ring.
QStackedWidget* corpsNoir(QWidget* ecran, QVBoxLayout* racine);
}  // namespace elementsDocuments

// Black, whatever the theme; its labels and buttons are drawn light like a bar's.
class FondNoir : public QWidget {
 public:
  explicit FondNoir(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};
