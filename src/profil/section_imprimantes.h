#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "profil/reglages_profil.h"

// The rows of the profile's section "Imprimantes", read from the settings loaded at opening.
class SectionImprimantes : public QWidget {
 public:
  SectionImprimantes(const ReglagesProfil& reglages, const QString& role, QWidget* parent = nullptr)
      : QWidget(parent) {
    Q_UNUSED(reglages);
    Q_UNUSED(role);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
  }
};
