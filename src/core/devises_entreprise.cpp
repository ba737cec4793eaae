#include "core/devises_entreprise.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/preference.h"

namespace devisesEntreprise {

QString normaliser(const QString& devise) {
  const QString d = devise.trimmed().toUpper();
  // The francs' international code, as a desk's list or a workbook may write it: the lists and every
  // conversion know them as FC.
  return d == QLatin1String("CDF") ? QStringLiteral("FC") : d;
}

const QStringList& toutes() {
  static const QStringList l{QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("EURO"),
                             QStringLiteral("FCFA")};
  return l;
}

QString deFirme() {
  const QString d = normaliser(preference::texte(QStringLiteral("devise")));
  return d.isEmpty() || d == QLatin1String("NULL") || d == QLatin1String("NON") ? QStringLiteral("FC") : d;
}

QStringList liste(Executor& db, const QString& idm, const QString& deviseTravail) {
  QStringList l;
  const auto ajouter = [&l](const QString& d) {
    const QString n = normaliser(d);
    if (!n.isEmpty() && !l.contains(n)) l << n;
  };
  ajouter(deviseTravail);
  const qsizetype avant = l.size();
  try {
    for (const Row& r : db.rawQuery(
             QStringLiteral("SELECT devise FROM devises WHERE idm = ? AND status = '0' ORDER BY id"), {idm}))
      ajouter(r.value(QStringLiteral("devise")).toString());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Devises de l'entreprise : ") + texteErreur(e);
  }
  if (l.size() == avant)
    for (const char* d : {"USD", "FC"}) ajouter(QString::fromLatin1(d));
  return l;
}

}  // namespace devisesEntreprise
