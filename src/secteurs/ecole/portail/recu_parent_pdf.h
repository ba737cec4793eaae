#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// One receipt of the parents' portal: the lines that share a `facture`, its other fields taken
// from the first of them.
struct RecuParent {
  QString facture, date, sys, mode, operation;
  bool payeParParent = false;
  QList<QJsonObject> lignes;
  // `sys` when it is not blank, else `date_operation`.
  QString dateAffichee() const;
  // The sum of `pv` per currency, in the order each currency first occurs.
  QList<QPair<QString, double>> totaux() const;
};

namespace recuParent {
// The value as text with every emoji-like character removed, runs of blanks made one, trimmed.
QString noEmoji(const QJsonValue& v);
// A JSON number as it is; anything else read as a decimal text ("0" when missing); 0 when unreadable.
double num(const QJsonValue& v);
// Receipts in the order their numbers first occur.
QList<RecuParent> grouper(const QList<QJsonObject>& lignes);

struct Document {
  QJsonObject ecole, apprenant, enfant;
  QString tuteur;
  QList<QJsonObject> situation;
  RecuParent recu;
  QDateTime maintenant;
};
// The A4 receipt; throws ErreurMeruva when it cannot be written.
QByteArray produire(const Document& d);
}  // namespace recuParent
