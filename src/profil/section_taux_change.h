#pragma once

#include <QWidget>

struct ReglagesProfil;

// The section "Taux de change": a buying and a selling rate kept on the device exactly as typed.
class SectionTauxChange : public QWidget {
  Q_OBJECT
 public:
  SectionTauxChange(ReglagesProfil& reglages, QWidget* parent = nullptr);

 private:
  QWidget* champ(const QString& cle, const QString& libelle, const QString& notice);

  ReglagesProfil& _r;
};
