#pragma once

#include <QWidget>

struct ReglagesProfil;

// The section "Produits": suppliers, expiry dates and storage locations on products.
class SectionProduits : public QWidget {
  Q_OBJECT
 public:
  SectionProduits(ReglagesProfil& reglages, QWidget* parent = nullptr);
};
