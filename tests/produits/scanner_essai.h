#pragma once

#include "ui/attente_page.h"

// Stands in for the scanner page in tests: answers the code it is given.
class ScannerEssai : public PageReponse {
  Q_OBJECT
 public:
  using PageReponse::PageReponse;
};
