#pragma once

#include <QString>
#include <optional>

#include "core/types.h"

// Readers of a pupil's frozen fee scale (`inscriptions_ecole.frais_detail`): the fees as they
// stood at enrolment, so that later tariff changes never alter what a pupil owes.
class InscriptionEcoleService {
 public:
  InscriptionEcoleService() = delete;
  // Empty, "no" or invalid JSON gives no lines.
  static Rows decoderBareme(const QString& texte);
  // The net amount of the first line with this fee code, or nothing.
  static std::optional<double> netDansBareme(const Rows& bareme, const QString& code);
  // Its currency, trimmed and upper-cased, or empty.
  static QString deviseDansBareme(const Rows& bareme, const QString& code);
};
