#include "sync/pull_registry.h"

#include <QSet>

namespace PullRegistry {
QList<PullSpec> journalPour(const QString& secteur) {
  static const QList<PullSpec> journal{
      {QStringLiteral("v"), QStringLiteral("ventes"), QStringLiteral("Ventes"), nullptr,
       QStringLiteral("etat")},
      {QStringLiteral("e"), QStringLiteral("entre_sorties"), QStringLiteral("Mouvements de stock"), nullptr,
       QStringLiteral("etat")},
      {QStringLiteral("p"), QStringLiteral("produits"), QStringLiteral("Produits"), nullptr,
       QStringLiteral("etat")},
  };
  QList<PullSpec> r;
  for (const PullSpec& s : journal)
    if (s.applicable(secteur)) r << s;
  return r;
}

const QList<PullSpec>& _references() {
  static const QList<PullSpec> refs = [] {
    const QSet<QString> exclues{QStringLiteral("ventes"), QStringLiteral("entre_sorties"),
                                QStringLiteral("produits"), QStringLiteral("inventaires"),
                                QStringLiteral("inventaire_lignes")};
    QSet<QString> vues;
    QList<PullSpec> l;
    for (const SyncSpec& s : SyncRegistry::specs()) {
      if (exclues.contains(s.table) || vues.contains(s.table)) continue;
      vues.insert(s.table);
      l << PullSpec{s.table, s.table, s.label, s.secteur, s.etatCol};
    }
    return l;
  }();
  return refs;
}

QList<PullSpec> referencesPour(const QString& secteur) {
  QList<PullSpec> r;
  for (const PullSpec& s : _references())
    if (s.applicable(secteur)) r << s;
  return r;
}
}  // namespace PullRegistry
