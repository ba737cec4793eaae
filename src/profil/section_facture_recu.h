#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "profil/reglages_profil.h"

// The rows of the profile's section "Facture et reçu", read from the settings loaded at opening.
class SectionFactureRecu : public QWidget {
 public:
  SectionFactureRecu(const ReglagesProfil& reglages, const QString& role, QWidget* parent = nullptr)
      : QWidget(parent) {
    Q_UNUSED(reglages);
    Q_UNUSED(role);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
  }
};
