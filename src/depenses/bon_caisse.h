#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/types.h"

// A one-page A4 voucher proving money left or entered the till: the branch heading, a title, a
// framed block with the number, the date, labelled lines and the amount, and signature zones.
// Exit and entry vouchers of every writer are made here.
struct BonCaisse {
  QString succursale, info, adresse, telephone;
  QString titre;
  QString numero, date;
  QList<QPair<QString, QString>> details;  // label, value; each value on at most two lines
  QString libelleMontant = QStringLiteral("Montant:");
  QString montant;
  QStringList signatures;  // zone titles, spread evenly across the page
};

namespace bonCaisse {
// The PDF (A4 portrait, 2 cm margins). Throws ErreurMeruva when it cannot be written.
QByteArray produire(const BonCaisse& bon);
// The branch heading read from the preferences (nomsuccursale, adresse, telephone, info).
BonCaisse avecEntete();
// "#,##0.00" in French, a space and the currency (nothing after the space without one).
QString montantDevise(const QVariant& montant, const QVariant& devise);

// The exit voucher of one expense row.
BonCaisse _buildBonDeSortieContent(const Row& depense);
// Sent to the document printer (or the print dialog); false when the dialog was cancelled.
QCoro::Task<bool> _printBonDeSortie(Row depense);
}  // namespace bonCaisse
