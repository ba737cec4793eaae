#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/types.h"

// What a client post's body to the register's routes may carry, read without touching anything:
// the serving post stores only rows of its own firm and branch, numbers that are finite and within
// their column's sense, bounded texts, and no file path. A refusal is a French message.
namespace corpsRegistre {

// Past this a body is refused before it is parsed.
inline constexpr qsizetype kCorpsMax = 64 * 1024;
inline constexpr qsizetype kTexteMax = 255;
inline constexpr double kMontantMax = 1e12;

// The keys of a pupil as the form builds it, and of a school payment row, in the order a client
// post sends them.
QStringList clesApprenant();
QStringList clesVente();

struct Hote {
  QString idm, idSuc;
};

struct Lecture {
  Row ligne;
  QString refus;  // empty when the body is accepted
  int statut = 400;
  bool ok() const { return refus.isEmpty(); }
};

// The firm and branch a read route's path names: the host's own, else the refusal (403). The row a
// client asks for is always one of the host's.
Lecture lireChez(const QString& idm, const QString& idSuc, const Hote& hote);
// A refusal of a row of another firm or branch, with the same words as a body naming one.
Lecture etrangere();

// The bodies below are refused first for a firm or branch that is not the host's, whatever else is
// wrong with them: that is the reason a client must be told.
// A pupil for insertApprenant and updateApprenant (its keys, then idm and id_suc, the host's).
Lecture lireApprenant(const QByteArray& corps, const Hote& hote);
// A payment row for POST /ventes: its `iu` is required.
Lecture lireVente(const QByteArray& corps, const Hote& hote);
// The five keys of totalPaye (categorie, operation, barcode, idm, idsuc).
Lecture lireTotalPaye(const QByteArray& corps, const Hote& hote);

}  // namespace corpsRegistre
