/*
 * Replaces category names by server ids in the products and sales of the local database.
 * updateCategoriesReferences() reads the categories of one idm, lets carte() reduce them to unique
 * name and id pairs, then has reecrireTable() go through "produits" and, once that is finished,
 * "ventes". Both passes fill the same Statistiques, which texteStatistiques() turns into the
 * message text. The work is cut into slices with a pause after each, so the database object must
 * outlive the whole run.
 */
#include "produits/reparation_categories.h"

#include <qcoro/qcorotimer.h>
#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "vente/ecriture_vente.h"

namespace reparationCategories {
namespace {

void journal(const QString& ligne) { qInfo().noquote() << ligne; }

// Rewrites one table's references; the counts go to `parNom` and the returned total.
// `textes`: the table, then the console texts of the rows found, of the progress and of the total.
QCoro::Task<int> reecrireTable(DatabaseService& db, QStringList textes, QList<QPair<QString, QString>> carte,
                               QString idm, QHash<QString, int>* parNom) {
  // The table name is joined into the SQL text, since a placeholder can only stand for a value;
  // hence the check before any use.
  const QString table = verifierIdentifiant(textes[0]);
  QHash<QString, QString> ids;
  QStringList marques;
  QVariantList args;
  for (const auto& [nom, id] : carte) {
    ids.insert(nom, id);
    marques << QStringLiteral("?");
    args << nom;
  }
  // The idm comes last because its placeholder follows those of the names: two names give "IN
  // (?,?) AND idm = ?" with three arguments.
  args << idm;
  // The rows are read in full before the first rewrite, so the slices walk a fixed list; rows
  // added during a pause are not part of this run.
  const Rows lignes = db.rawQuery(QStringLiteral("SELECT id, id_categorie FROM ") + table +
                                      QStringLiteral(" WHERE id_categorie IN (") +
                                      marques.join(QLatin1Char(',')) + QStringLiteral(") AND idm = ?"),
                                  args);
  journal(textes[1] + QString::number(lignes.size()));
  const QString maj =
      QStringLiteral("UPDATE ") + table + QStringLiteral(" SET id_categorie = ?, etat = 'no' WHERE id = ?");
  int total = 0;
  // 1200 rows give the slices 0-499, 500-999 and 1000-1199; std::min cuts the last one to the rows
  // left.
  for (int debut = 0; debut < lignes.size(); debut += ReparationCategories::kTranche) {
    const int fin = std::min<int>(debut + ReparationCategories::kTranche, lignes.size());
    for (int i = debut; i < fin; ++i) {
      const QString nom = lignes[i].value(QStringLiteral("id_categorie")).toString();
      const auto id = ids.constFind(nom);
      // A row whose text is not exactly a key of the map is left alone and not counted, so the
      // total can end below the number found.
      if (id == ids.constEnd()) continue;
      const QVariant ligne = lignes[i].value(QStringLiteral("id"));
      // Sales are written through ecritureVente inside a transaction, one per row, instead of by
      // the plain update used for products.
      if (table == QLatin1String("ventes"))
        db.transaction([&](Executor& t) { ecritureVente::nommerCategorie(t, ligne, *id); });
      else
        db.rawUpdate(maj, {*id, ligne});
      ++(*parNom)[nom];
      ++total;
    }
    // debut grows by 500, so this holds at 0, 5000, 10000 and so on: one progress line for every
    // ten slices.
    if (debut % 5000 == 0)
      journal(textes[2] + QString::number(total) + QLatin1Char('/') + QString::number(lignes.size()));
    // Lets the screen breathe between slices.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  }
  journal(textes[3] + QString::number(total));
  co_return total;
}

}  // namespace
}  // namespace reparationCategories

// The pairs ("A","1"), ("B","2"), ("A","3") give ("A","3"), ("B","2"): `place` remembers the index
// of each name, so a repeat overwrites the id without moving the entry. Pairs with an empty side
// are dropped, as are those whose name equals the id, where a rewrite would change nothing.
QList<QPair<QString, QString>> ReparationCategories::carte(const QList<QPair<QString, QString>>& categories) {
  QList<QPair<QString, QString>> c;
  QHash<QString, int> place;
  for (const auto& [nom, id] : categories) {
    if (nom.isEmpty() || id.isEmpty() || nom == id) continue;
    const auto p = place.constFind(nom);
    if (p != place.constEnd()) {
      c[*p].second = id;
    } else {
      place.insert(nom, int(c.size()));
      c.append({nom, id});
    }
  }
  return c;
}

QCoro::Task<ReparationCategories::Statistiques> ReparationCategories::updateCategoriesReferences(
    DatabaseService& db, QString idm) {
  Statistiques s;
  Requete requete;
  requete.columns << QStringLiteral("categorie") << QStringLiteral("id_enligne");
  requete.where = QStringLiteral("idm = ?");
  requete.whereArgs << idm;
  const Rows categories = db.query(QStringLiteral("categories"), requete);
  s.categories = int(categories.size());
  reparationCategories::journal(QStringLiteral("Nombre de catégories trouvées: ") +
                                QString::number(s.categories));
  QList<QPair<QString, QString>> lues;
  for (const Row& r : categories) {
    const QString nom = r.value(QStringLiteral("categorie")).toString();
    const QString id = r.value(QStringLiteral("id_enligne")).toString();
    lues.append({nom, id});
    // A name equal to its id is listed here though carte() drops it; its counts stay 0 and the
    // text leaves it out.
    if (!nom.isEmpty() && !id.isEmpty() && !s.noms.contains(nom)) {
      s.noms << nom;
      s.produits.insert(nom, 0);
      s.ventes.insert(nom, 0);
    }
  }
  const auto c = carte(lues);
  reparationCategories::journal(QStringLiteral("Catégories à mettre à jour: ") + QString::number(c.size()));
  // With no pair there would be no name to search for, so both passes are skipped and the totals
  // stay 0.
  if (!c.isEmpty()) {
    QStringList produits;
    produits << QStringLiteral("produits") << QStringLiteral("Produits à mettre à jour: ")
             << QStringLiteral("Produits mis à jour: ") << QStringLiteral("Total produits mis à jour: ");
    // The pointer into s stays valid across the pauses, because s lives in this coroutine's frame
    // until the awaited pass is done.
    s.totalProduits = co_await reparationCategories::reecrireTable(db, produits, c, idm, &s.produits);
    QStringList ventes;
    ventes << QStringLiteral("ventes") << QStringLiteral("Ventes à mettre à jour: ")
           << QStringLiteral("Ventes mises à jour: ") << QStringLiteral("Total ventes mises à jour: ");
    s.totalVentes = co_await reparationCategories::reecrireTable(db, ventes, c, idm, &s.ventes);
  }
  co_return s;
}

QString ReparationCategories::texteStatistiques(const Statistiques& s) {
  QStringList l{QStringLiteral("Mise à jour des catégories terminée avec succès !"),
                QString(),
                QStringLiteral("📊 **Statistiques de mise à jour** 📊"),
                QString(),
                QStringLiteral("• Nombre de catégories trouvées: ") + QString::number(s.categories),
                QStringLiteral("• Produits mis à jour: ") + QString::number(s.totalProduits),
                QStringLiteral("• Ventes mises à jour: ") + QString::number(s.totalVentes),
                QString()};
  // The details follow the order of s.noms, not that of the hashes, which have none. A name with 3
  // products and no sale gets its heading and the products line only.
  if (s.totalProduits > 0 || s.totalVentes > 0) {
    l << QStringLiteral("🔸 **Détails par catégorie:**");
    for (const QString& nom : s.noms) {
      const int p = s.produits.value(nom), v = s.ventes.value(nom);
      if (p == 0 && v == 0) continue;
      l << QString() << QStringLiteral("**") + nom + QStringLiteral(":**");
      if (p > 0) l << QStringLiteral("   - Produits: ") + QString::number(p);
      if (v > 0) l << QStringLiteral("   - Ventes: ") + QString::number(v);
    }
  }
  return l.join(QLatin1Char('\n'));
}
