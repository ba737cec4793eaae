#pragma once

#include "secteurs/restaurant/tableau_tables.h"

// The board of invoice reservations: the same tbl rows as the tables board, always local, each
// opening the standalone order screen without a waiter.
class ReservationsScreen : public TableauTables {
  Q_OBJECT
 public:
  explicit ReservationsScreen(QWidget* parent = nullptr);
  static OptionsTableau optionsReservations();
};
