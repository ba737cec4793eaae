#include "sync/pull_registry.h"

#include <QSet>

namespace PullRegistry {
QList<PullSpec> journalPour(const QString& secteur) {
  static const QList<PullSpec> journal{
      {QStringLiteral("v"), QStringLiteral("ventes"), QStringLiteral("Ventes"), nullptr,
       QStringLiteral("etat"), true},
      {QStringLiteral("e"), QStringLiteral("entre_sorties"), QStringLiteral("Mouvements de stock"), nullptr,
       QStringLiteral("etat"), true},
      {QStringLiteral("p"), QStringLiteral("produits"), QStringLiteral("Produits"), nullptr,
       QStringLiteral("etat"), true},
  };
  QList<PullSpec> r;
  for (const PullSpec& s : journal)
    if (s.applicable(secteur)) r << s;
  return r;
}

const QList<PullSpec>& _references() {
  static const QList<PullSpec> refs = [] {
    // The journal pull brings these. An inventory is a reference like the others: one opened or closed
    // on a device of the branch, or online, is on every other at its next pull.
    const QSet<QString> exclues{QStringLiteral("ventes"), QStringLiteral("entre_sorties"),
                                QStringLiteral("produits")};
    QSet<QString> vues;
    QList<PullSpec> l;
    for (const FicheSync& s : registreSync::specs()) {
      if (exclues.contains(s.table) || vues.contains(s.table)) continue;
      vues.insert(s.table);
      l << PullSpec{s.table, s.table, s.label, s.secteur, s.etatCol, true};
    }
    // Made on the server, which numbers them: no device sends them, every device takes them back.
    l << PullSpec{QStringLiteral("succursal"),
                  QStringLiteral("succursal"),
                  QStringLiteral("Succursales"),
                  nullptr,
                  QString(),
                  false};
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
