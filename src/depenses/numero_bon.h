#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/types.h"
#include "core/une_fois.h"

// A voucher's number is given once by the firm: an expense's or a withdrawal's (one space, the
// `depenses` rows), a till top-up's (`approvisionner_caisse`). Each voucher is an event of its own key.
namespace numeroBon {

// The row with its voucher's event key, as every write of a voucher carries it (online too, where the
// route decides the number by it).
Row marquer(Row ligne);

// The take of a voucher's number, the row marked.
struct Prise {
  Row ligne;
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  uneFois::Demande demande;
  QString refus;  // the number is taken: this device's text, or the server's saying where and when
};
// Refuses a number one of this device's rows holds, then takes it from the server. A granted take is
// given back by a RenduSiEchec unless the write that follows is done.
QCoro::Task<Prise> prendre(const char* evenement, Row ligne);

// Whether an online route's refusal is the declaration's, shown as it is.
bool estRefus(const char* evenement, const QString& texte);

}  // namespace numeroBon
