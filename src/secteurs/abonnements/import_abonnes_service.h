#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

// The workbook import of subscribers: each row a subscriber and as many unpaid service lines as his
// agreed number of services, at his unit cost. Locally written on a worker connection of its own,
// in one transaction (a failed row ends alone); online, posted one by one. A subscriber already in
// the branch, or met earlier in the workbook, by name and telephone, is not imported again (online,
// within the workbook only). Widget-free.
namespace importAbonnes {
// More lines than this for one row is a typing slip, not a contract: the row is refused.
inline constexpr int kLignesMax = 1000;

// Spaces dropped; with both "," and "." the points go; then a comma is the decimal point; not a
// number: 0 (such a row is refused, see `refus`).
double _num(const QVariant& valeur);
// The number of service lines a row asks for: its count, halves away from zero.
qint64 nombreLignes(const QVariantMap& ligne);
// Why a row cannot be imported (a count above the cap, a count or cost that is no finite number or
// text that is no number, a negative cost).
std::optional<QString> refus(const QVariantMap& ligne);

struct Resultat {
  int abonnes = 0;
  int prestations = 0;
  int doublons = 0;  // rows of subscribers already there
};
// The rows into the branch of the signed-in firm; the pushes of what was written locally are
// queued after it, never awaited.
QCoro::Task<Resultat> insertAbonnesBulk(QVariantList rows, QString idSuc);
}  // namespace importAbonnes
