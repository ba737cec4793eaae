#pragma once

#include "core/erreur.h"

// A movement the form's checks turn down: shown as it is, unlike a failed write.
class RefusMouvement : public ErreurMeruva {
 public:
  using ErreurMeruva::ErreurMeruva;
};
