#pragma once

#include <QHash>
#include <QString>

// Only the answer to the latest request on a setting is applied: a request takes a token, and an
// answer whose token is no longer the last one for its setting is dropped.
class JetonsReglage {
 public:
  int prendre(const QString& cle) { return ++_derniers[cle]; }
  bool dernier(const QString& cle, int jeton) const { return _derniers.value(cle) == jeton; }

 private:
  QHash<QString, int> _derniers;
};
