#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

namespace cartes {
// A slider's step grid: minimum + i x step, the step being the range over the number of steps.
struct PasCurseur {
  double min;
  double max;
  int pas;
  // Rounded to two decimals, so that 100 % is exactly 1.0 whatever the float error of min + i x step.
  double valeur(int i) const;
  // The nearest step of a value limited to the range.
  int indice(double v) const;
};
// A factor in percent, rounded to a whole number.
int pourcent(double facteur);
}  // namespace cartes

// One row: the label in small text (92 wide), the slider, the value text in bold (40 wide, right-aligned).
// The slider sits at the value limited to its range; the value itself is reported only when the user moves
// it, so a stored value outside the range is kept until then.
class CurseurCompact : public QWidget {
 public:
  using Texte = std::function<QString(double)>;
  using Changement = std::function<void(double)>;
  CurseurCompact(const QString& libelle, cartes::PasCurseur pas, Texte texte, Changement changement,
                 QWidget* parent = nullptr);
  // Shows a value without reporting it.
  void afficher(double valeur);
  QSlider* curseur() const { return _curseur; }
  QLabel* valeurTexte() const { return _valeur; }

 private:
  cartes::PasCurseur _pas;
  Texte _texte;
  QSlider* _curseur;
  QLabel* _valeur;
};
