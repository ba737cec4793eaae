#include "produits/copie_produits.h"

#include "core/executor.h"

namespace produitsCopieProduits {
namespace {
const QString kFiltreSource = QStringLiteral(
    "s.idm = ? AND s.id_suc = ? AND CAST(s.status AS TEXT) = '0' AND s.barcode IS NOT NULL AND s.barcode <> "
    "''");

int entier(const QJsonValue& v) { return v.toVariant().toString().trimmed().toInt(); }
}  // namespace
}  // namespace produitsCopieProduits

ResultatCopie CopieProduits::copierLocal(Executor& db, const QString& idm, const QString& source,
                                         const QString& cible, qint64 secondes) {
  QStringList colonnes;
  for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(produits)"))) {
    const QString nom = c.value(QStringLiteral("name")).toString();
    if (nom != QLatin1String("id")) colonnes << verifierIdentifiant(nom);
  }
  ResultatCopie r;
  const Rows n = db.rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM produits s WHERE ") + produitsCopieProduits::kFiltreSource,
      {idm, source});
  r.sources = n.isEmpty() ? 0 : n.first().value(QStringLiteral("n")).toInt();
  if (r.sources == 0) return r;

  // Values bound in the order their marks stand in the text.
  QStringList valeurs;
  QVariantList args;
  const QString hasard =
      QStringLiteral("substr('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789', (abs(random()) % 36) + 1, 1)");
  for (const QString& c : colonnes) {
    if (c == QLatin1String("qte") || c == QLatin1String("tot_pa") || c == QLatin1String("tot_pv")) {
      valeurs << QStringLiteral("0");
    } else if (c == QLatin1String("id_suc")) {
      valeurs << QStringLiteral("?");
      args << cible;
    } else if (c == QLatin1String("iu")) {
      // A key built from the clock: the random tail keeps two devices' copies of one second apart.
      valeurs << QStringLiteral("'CP' || s.barcode || '_' || ? || '_' || ? || ") + hasard + " || " + hasard +
                     " || " + hasard + " || " + hasard;
      args << cible << QString::number(secondes);
    } else if (c == QLatin1String("etat")) {
      valeurs << QStringLiteral("'no'");
    } else {
      valeurs << QStringLiteral("s.") + c;
    }
  }
  args << idm << source << cible;
  r.copies = db.rawUpdate(
      QStringLiteral("INSERT INTO produits (") + colonnes.join(QStringLiteral(", ")) +
          QStringLiteral(") SELECT ") + valeurs.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM produits s WHERE ") + produitsCopieProduits::kFiltreSource +
          QStringLiteral(
              " AND NOT EXISTS (SELECT 1 FROM produits t WHERE t.barcode = s.barcode AND t.idm = s.idm "
              "AND t.id_suc = ? AND CAST(t.status AS TEXT) = '0')"),
      args);
  r.ignores = r.sources - r.copies;
  return r;
}

QCoro::Task<ResultatCopie> CopieProduits::copierEnLigne(ContexteCatalogue c, QString source, QString cible) {
  ChampsFormulaire champs;
  champs.append({QStringLiteral("idm"), c.idm});
  champs.append({QStringLiteral("id_suc_source"), source});
  champs.append({QStringLiteral("id_suc_cible"), cible});
  const QJsonObject rep =
      co_await CatalogueService::appelerLeServeur(c.internetOnly, QStringLiteral("copier_produits"), champs);
  ResultatCopie r;
  r.copies = produitsCopieProduits::entier(rep.value(QStringLiteral("copies")));
  r.ignores = produitsCopieProduits::entier(rep.value(QStringLiteral("ignores")));
  r.sources = r.copies + r.ignores;
  co_return r;
}

QString CopieProduits::messageFin(const ResultatCopie& r) {
  return QStringLiteral("Copie terminée : ") + QString::number(r.copies) +
         QStringLiteral(" produit(s) copié(s), ") + QString::number(r.ignores) +
         QStringLiteral(" déjà présent(s) (ignorés)");
}
