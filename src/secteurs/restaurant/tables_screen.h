#pragma once

#include "secteurs/restaurant/tableau_tables.h"

// The restaurant's tables board, opened without arguments: locally or, on an online-only device,
// through the board's endpoint with a poll of the tables version. A tap opens the device's order
// screen for the table and its waiter.
class TablesScreen : public TableauTables {
  Q_OBJECT
 public:
  explicit TablesScreen(QWidget* parent = nullptr);
  static OptionsTableau optionsTables();
};
