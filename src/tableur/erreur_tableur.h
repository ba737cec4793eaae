#pragma once

#include "core/erreur.h"

// A spreadsheet refused for its type or its content. Callers show its message unchanged; other
// errors (file, zip, UTF-8, XML) they show after words of their own.
class ErreurFormatTableur : public ErreurMeruva {
 public:
  using ErreurMeruva::ErreurMeruva;
};
