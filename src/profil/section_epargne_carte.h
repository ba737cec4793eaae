#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
struct ReglagesProfil;

// The section "Épargne à la carte": the price and currency proposed for a new savings card.
class SectionEpargneCarte : public QWidget {
  Q_OBJECT
 public:
  SectionEpargneCarte(ReglagesProfil& reglages, QWidget* parent = nullptr);

 private:
  void surPrix(const QString& texte);

  ReglagesProfil& _r;
  QLineEdit* _prix;
  QComboBox* _devise;
};
