#pragma once

#include <QWidget>

struct ReglagesProfil;

// The section "Secteur et modules": the foot of the service cards, subscription services, the
// hotel home variant and the renewal-date rule of subscriptions.
class SectionSecteurModules : public QWidget {
  Q_OBJECT
 public:
  // `secteur` is the identity field "Secteur": a hotel sector gets the row of the former hotel home.
  SectionSecteurModules(ReglagesProfil& reglages, const QString& secteur, QWidget* parent = nullptr);
};
