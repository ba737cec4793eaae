#pragma once

#include <QString>

class ServeurEssai;

// The tables board's endpoint, api_ventes_rired_mobile.php, over the restaurant stand-in's tables,
// open lines and waiters. Its tables version moves at every table write it takes; a total that is
// not whole comes back as text with a decimal comma ("12,5"), as a French server may send it.
namespace ventes_rired_mobile_essai {
// Another device wrote a table: the branch's version moves on.
void changerVersion(ServeurEssai& serveur, const QString& idm, const QString& idSuc);
}  // namespace ventes_rired_mobile_essai
