#pragma once

#include <QHash>
#include <QWidget>

class QRadioButton;
struct ReglagesProfil;

// The section "Salle de sport": how subscribers record their visit (one model at a time).
class SectionSalleSport : public QWidget {
  Q_OBJECT
 public:
  SectionSalleSport(ReglagesProfil& reglages, QWidget* parent = nullptr);

 private:
  void choisir(const QString& modele);
  void afficher();

  ReglagesProfil& _r;
  QHash<QString, QRadioButton*> _choix;
};
