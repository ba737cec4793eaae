#include "core/bordereau.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// Compared whole, after flattening.
const QStringList& motsEspeces() {
  static const QStringList mots{QStringLiteral("cash"),    QStringLiteral("espece"),
                                QStringLiteral("especes"), QStringLiteral("espèce"),
                                QStringLiteral("espèces"), QStringLiteral("liquide"),
                                QStringLiteral("comptant")};
  return mots;
}

// Looked for anywhere in the flattened mode.
const QStringList& motsMobileMoney() {
  static const QStringList mots{
      QStringLiteral("mpesa"),        QStringLiteral("m-pesa"),    QStringLiteral("orange money"),
      QStringLiteral("airtel"),       QStringLiteral("afrimoney"), QStringLiteral("africell"),
      QStringLiteral("mobile money"), QStringLiteral("momo"),      QStringLiteral("flexpay")};
  return mots;
}

// "om" (Orange Money's short name) only as a word of its own: as two letters anywhere it would
// take "Compte bancaire" or "Nom du client" for mobile money.
bool contientMotOm(const QString& plat) {
  static const QRegularExpression motOm(QStringLiteral("(^|[^\\p{L}\\p{N}])om($|[^\\p{L}\\p{N}])"));
  return motOm.match(plat).hasMatch();
}
}  // namespace

QString Bordereau::propre(const QString& numero) {
  QString s = numero.simplified();
  if (s.size() > kLongueurMax) {
    int fin = kLongueurMax;
    // Never cut a character in two.
    if (s.at(fin - 1).isHighSurrogate()) --fin;
    s.truncate(fin);
    s = s.trimmed();
  }
  return s;
}

QString Bordereau::_plat(const QString& mode) { return mode.toLower().simplified(); }

bool Bordereau::pertinent(const QString& mode) {
  const QString plat = _plat(mode);
  if (plat.isEmpty()) return false;
  if (motsEspeces().contains(plat)) return false;
  for (const QString& mot : motsMobileMoney())
    if (plat.contains(mot)) return false;
  return !contientMotOm(plat);
}

void Bordereau::poser(Row& row, const QString& numero) {
  const QString n = propre(numero);
  if (!n.isEmpty()) row.insert(QStringLiteral("num_bordereau"), n);
}

QString Bordereau::ligneRecu(const QString& numero) {
  const QString n = propre(numero);
  return n.isEmpty() ? QString() : QStringLiteral("N° bordereau : ") + n;
}
