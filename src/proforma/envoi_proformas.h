#pragma once

#include <qcoro/qcorotask.h>

#include "core/envoi_manuel.h"

// The device's unsent pro-forma lines of the firm and branch, open, validated or deleted, in one post
// to sync_proformas.php; accepted rows that did not change meanwhile are marked "ok". Failures are
// only logged: the rows stay to send.
namespace envoiProformas {
inline constexpr int kDelaiMs = 10000;
QCoro::Task<ResultatEnvoiManuel> envoiProformas();
}  // namespace envoiProformas
