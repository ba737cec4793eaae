#pragma once

#include <QString>

// The user and branch the withdrawals screen and its form work for, read once when the screen opens.
struct ContexteRetrait {
  QString idsuc, idm, nom, caissier;
};
