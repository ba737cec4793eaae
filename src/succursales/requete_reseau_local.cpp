/*
 * Turns the text of a request's path and query into checked numbers and a checked basket line,
 * throwing RefusRequete at the first bad value. notice() combines the other readers.
 */
#include "succursales/requete_reseau_local.h"

#include <QRegularExpression>
#include <cmath>

#include "core/serveur_http.h"

namespace requeteReseauLocal {

qint64 entier(const QString& segment) {
  bool ok = false;
  const qint64 n = segment.toLongLong(&ok);
  // Empty text, "12.5" and a number beyond 64 bits all fail here.
  if (!ok) throw RefusRequete(QStringLiteral("Nombre entier invalide : ") + segment.left(40));
  return n;
}

double reel(const QString& segment) {
  bool ok = false;
  const double x = segment.toDouble(&ok);
  if (!ok || !std::isfinite(x)) throw RefusRequete(QStringLiteral("Nombre invalide : ") + segment.left(40));
  return x;
}

std::optional<LigneTerminal> ligne(const RequeteHttp& r) {
  const QString iu = r.parametre(QStringLiteral("iu"));
  const QString qte = r.parametre(QStringLiteral("ligne"));
  // Only both missing means no line; one alone fails a check below.
  if (iu.isEmpty() && qte.isEmpty()) return std::nullopt;
  static const QRegularExpression cle(QStringLiteral("^[A-Za-z0-9_.:-]{1,80}$"));
  if (!cle.match(iu).hasMatch())
    throw RefusRequete(QStringLiteral("Identifiant de ligne invalide : ") + iu.left(80));
  bool ok = false;
  const double q = qte.toDouble(&ok);
  if (!ok || !std::isfinite(q) || q < 0 || q > kQteLigneMax)
    throw RefusRequete(QStringLiteral("Quantité de ligne invalide : ") + qte.left(40));
  return LigneTerminal{iu, q};
}

Notice notice(const RequeteHttp& r, const char* const (&cles)[4]) {
  Notice n;
  n.id = entier(r.captures.value(QString::fromLatin1(cles[0])));
  // Called for its exception alone.
  for (int i = 1; i < 4; ++i) reel(r.captures.value(QString::fromLatin1(cles[i])));
  n.ligne = ligne(r);
  return n;
}

}  // namespace requeteReseauLocal
