#pragma once

//! les produits changés ailleurs depuis la dernière lecture (miroir en ligne, journal sinon) et leur report
//! dans les listes d'un écran de vente (`tirer`, `patcher`, règles en paramètres).

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/types.h"

class Executor;

// The products changed elsewhere since the last pull, patched into a sale screen's product lists
// (the shop's and the restaurant table's).
namespace deltaProduits {
using Lecture =
    std::function<Rows(Executor& db, const QString& idm, const QString& idSuc, const QStringList& barcodes)>;

// Online the mirror's changed rows, else the rows `lire` reads for the barcodes the journal names;
// `appliquer` gets them while `garde` lives. A failure is only logged, under `nom`.
QCoro::Task<> tirer(QPointer<QObject> garde, bool enLigne, bool force, QString idm, QString idSuc,
                    Lecture lire, QString nom, std::function<void(const Rows&)> appliquer);

struct Regles {
  std::function<QString(const QVariant&)> code;  // a barcode as the lists hold it
  bool enNombres = false;                        // qte, pv and pa read as numbers (0 when none)
  bool nomVideGarde = false;                     // an empty fresh name keeps the old one
};
// A listed row whose barcode a fresh row has leaves when that row is no longer live, else takes its
// qte, pv, pa and name. True when anything changed.
bool patcher(const Rows& fraiches, const QList<Rows*>& listes, const Regles& regles);
}  // namespace deltaProduits
