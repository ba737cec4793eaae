#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QSet>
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

// One row as the import writes it, or the refusal that names its row and column.
struct LigneImport {
  QString refus;  // not empty: the row is left out
  double nombre = 0;
  double cout = 0;
  QString devise;     // as the form lists it ("usd" is USD); empty stays empty
  qint64 lignes = 0;  // service lines: the count, halves away from zero
};
// The row's numbers through the workbook cell reader, its currency among the form's. `rang`, from 0,
// gives the row's place when the row does not carry its sheet row.
LigneImport lire(const QVariantMap& ligne, qsizetype rang);

// A subscriber is known by name and telephone, whatever the case and the blanks.
QString cle(const QString& nom, const QString& telephone);
// The keys of the branch's live subscribers that a local import leaves out; none online, where only
// the workbook's own repeats are.
QSet<QString> dejaEnregistres(const QString& idSuc);

// What an import of these rows writes: the preview's figures.
struct Prevision {
  int abonnes = 0;
  qint64 prestations = 0;
  int doublons = 0;
  int refuses = 0;
};
enum class Sort { Importe, Doublon, Refuse };
// Each row's fate, in order, the keys in `connus` taken as already there.
QList<Sort> sorts(const QVariantList& rows, QSet<QString> connus);
Prevision prevoir(const QVariantList& rows, const QSet<QString>& connus);

struct Resultat {
  int abonnes = 0;
  int prestations = 0;
  int doublons = 0;  // rows of subscribers already there
};
// The rows into the branch of the signed-in firm; the pushes of what was written locally are
// queued after it, never awaited.
QCoro::Task<Resultat> insertAbonnesBulk(QVariantList rows, QString idSuc);
}  // namespace importAbonnes
