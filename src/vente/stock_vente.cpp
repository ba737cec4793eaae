#include "vente/stock_vente.h"

#include <QJsonObject>

#include "core/executor.h"
#include "core/preference.h"

namespace stockVente {
namespace {
const plafonds::Plafond& stock() { return *plafonds::parNom(QString::fromLatin1(plafonds::kStockProduit)); }

// The sale's write as a draw's writer; a lambda held in a coroutine's frame has no linkage for GCC.
std::function<bool()> ecritureVente(const std::function<ResultatVente()>& ecrire, ResultatVente& r) {
  return [&ecrire, &r] {
    r = ecrire();
    return r.enregistre;
  };
}
}  // namespace

QList<plafonds::Demande> demandes(const Rows& lignes) {
  QList<QJsonObject> vendues;
  for (const Row& l : lignes) {
    // Judged as the line will stand once the sale closes it.
    QJsonObject v = QJsonObject::fromVariantMap(l);
    v.insert(QStringLiteral("status"), QStringLiteral("0"));
    vendues << v;
  }
  return plafonds::demandes(stock(), vendues);
}

QString refusLocal(Executor& db, const QString& idm, const QList<plafonds::Demande>& demandes) {
  return plafonds::refusLocal(db, idm, demandes);
}

QCoro::Task<ResultatVente> vendre(Rows lignes, QString idm, std::function<ResultatVente()> ecrire) {
  // A firm that sells beyond its stock has nothing to draw.
  const QList<plafonds::Demande> d = preference::estOui(QStringLiteral("vente_stock_insuffisant"))
                                         ? QList<plafonds::Demande>()
                                         : demandes(lignes);
  if (d.isEmpty()) co_return ecrire();
  ResultatVente r;
  ResultatVente refuse;
  try {
    co_await plafonds::tirerPuisEcrire(d, idm, ecritureVente(ecrire, r));
  } catch (const plafonds::Depasse& e) {
    refuse.refus = e.message();
  }
  if (!refuse.refus.isEmpty()) co_return refuse;
  co_return r;
}

}  // namespace stockVente
