#pragma once

#include <QWidget>

// The small line pictures of the update views, drawn at each paint in the current theme's colours.
class PictoMaj : public QWidget {
 public:
  enum class Sorte { MiseAJour, Telecharge, Info, Coche, Nouveau, Historique, NuageCoupe };
  PictoMaj(Sorte sorte, QWidget* parent, int cote = 22);
  Sorte sorte() const { return _sorte; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Sorte _sorte;
};
