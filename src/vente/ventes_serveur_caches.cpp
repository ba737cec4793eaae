#include "vente/ventes_serveur_caches.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/preference.h"

namespace {

FiguresVente figuresDeLigne(const Row& r) {
  FiguresVente f;
  f.totalMontant = nombresVente::toDouble(r.value(QStringLiteral("totalMontant")));
  f.totalCount = nombresVente::toDouble(r.value(QStringLiteral("totalCount")));
  f.Remise = nombresVente::toDouble(r.value(QStringLiteral("Remise")));
  return f;
}

// id_produit is a text column: an integer key counts, a text one when it reads as 1 or more.
std::optional<qint64> cleProduit(const QVariant& v) {
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  bool ok = false;
  const qint64 id = v.toString().trimmed().toLongLong(&ok);
  if (!ok || id < 1) return std::nullopt;
  return id;
}
}  // namespace

VentesServeurCaches& VentesServeurCaches::instance() {
  static VentesServeurCaches c;
  return c;
}

void VentesServeurCaches::viderCaches() {
  auto& c = instance();
  c._ventesStatsCache.clear();
  c._loadingProductIds.clear();
  qInfo().noquote() << QStringLiteral("Tous les caches de VentesServeurScreen ont été réinitialisés");
}

FiguresVente VentesServeurCaches::lireMontantEtNombreVentes(Executor& db, qint64 idProduit) {
  auto& cache = instance()._ventesStatsCache;
  if (const auto it = cache.constFind(idProduit); it != cache.cend()) return *it;
  try {
    const Rows r = db.rawQuery(
        QStringLiteral("SELECT SUM(tot_pv + tva) AS totalMontant, SUM(qte) AS totalCount, SUM(remise) AS "
                       "Remise FROM ventes WHERE status = 3 AND idm = ? AND id_suc = ? AND facture = ? AND "
                       "id_produit = ?"),
        {preference::texte("idm"), preference::texte("idsuc"), preference::texte("id"), idProduit});
    const FiguresVente f = r.isEmpty() ? FiguresVente{} : figuresDeLigne(r.first());
    cache.insert(idProduit, f);
    return f;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur stats: ") + texteErreur(e);
    return {};
  }
}

QHash<qint64, FiguresVente> VentesServeurCaches::figuresGroupees(Executor& db, const QList<qint64>& ids) {
  QHash<qint64, FiguresVente> resultat;
  if (ids.isEmpty()) return resultat;
  QStringList marques;
  QVariantList args;
  for (qint64 id : ids) {
    marques << QStringLiteral("?");
    args << id;
  }
  args << preference::texte("idm") << preference::texte("idsuc") << preference::texte("id");
  const Rows rows = db.rawQuery(
      QStringLiteral("SELECT id_produit, SUM(tot_pv + tva) AS totalMontant, SUM(qte) AS totalCount, "
                     "SUM(remise) AS Remise FROM ventes WHERE id_produit IN (") +
          marques.join(QLatin1Char(',')) +
          QStringLiteral(") AND status = 3 AND idm = ? AND id_suc = ? AND facture = ? GROUP BY id_produit"),
      args);
  for (const Row& r : rows)
    if (const auto id = cleProduit(r.value(QStringLiteral("id_produit"))))
      resultat.insert(*id, figuresDeLigne(r));
  return resultat;
}

QHash<qint64, FiguresVente> VentesServeurCaches::statsVentesGroupees(Executor& db, const QList<qint64>& ids) {
  try {
    return figuresGroupees(db, ids);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur stats groupées: ") + texteErreur(e);
    return {};
  }
}
