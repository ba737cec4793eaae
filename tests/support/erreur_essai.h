#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/erreur.h"
#include "support/fixtures.h"

// The message of the refusal the task ends with, or "" when it goes through.
template <typename T>
QString messageErreur(QCoro::Task<T>&& t) {
  try {
    attendre(std::move(t));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  return {};
}
