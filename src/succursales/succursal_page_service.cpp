/*
 * Reads and repairs the local branch and product rows behind the branches screen: it orders the
 * sector list, drops unusable branch rows, mirrors a server branch, filters the shown entries and
 * copies products from one branch to another. The sector list, built on first use, is the one
 * thing kept between calls; the rest works on the Executor or the rows it is handed. No function
 * here opens a transaction, so the caller decides what belongs together.
 */
#include "succursales/succursal_page_service.h"

#include <QSet>

#include "auth/inscription.h"
#include "core/executor.h"
#include "core/iu_util.h"

namespace succursalPage {

const QStringList& secteurs() {
  // The sign-up form's landscape order, but for the service station after the bus rental.
  static const QStringList liste = [] {
    QStringList l = inscription::secteurs(true);
    // move puts the entry at the index the bus rental held, and the bus rental slides up by one:
    // from [A, STATION, B, BUS], move(1, 3) gives [A, B, BUS, STATION]. Both names must be in the
    // list, as indexOf gives -1 for a missing one.
    l.move(l.indexOf(QStringLiteral("STATION SERVICE")),
           l.indexOf(QStringLiteral("LOCATION BUS AUX ENTREPRISES")));
    return l;
  }();
  return liste;
}

int nettoyerInvalides(Executor& db) {
  return db.rawUpdate(QStringLiteral(
      "DELETE FROM succursal WHERE id_suc IS NULL OR id_suc = '' OR id_suc = '0' OR id_suc = 'null'"));
}

void refleter(Executor& db, const QString& idm, const QString& idSuc, const QString& nom,
              const QString& secteur) {
  // The update comes first because it leaves the other columns of an existing row alone; the
  // insert runs when no row was touched.
  const int n = db.rawUpdate(
      QStringLiteral("UPDATE succursal SET nom_succursal = ?, secteur = ? WHERE id_suc = ? AND idm = ?"),
      {nom, secteur, idSuc, idm});
  if (n == 0)
    db.insert(QStringLiteral("succursal"),
              {{QStringLiteral("nom_succursal"), nom},
               {QStringLiteral("secteur"), secteur},
               {QStringLiteral("idm"), idm},
               {QStringLiteral("id_suc"), idSuc}},
              Conflit::Replace);
}

Rows filtrer(const Rows& liste, const QString& recherche) {
  const QString q = recherche.toLower();
  if (q.isEmpty()) return liste;
  Rows r;
  for (const Row& s : liste)
    if (s.value(QStringLiteral("nom_succursal")).toString().toLower().contains(q) ||
        s.value(QStringLiteral("secteur")).toString().toLower().contains(q))
      r << s;
  return r;
}

ResultatCopie copierProduits(Executor& db, const QString& source, const QString& cible,
                             const QString& idUtilisateur) {
  ResultatCopie r;
  const LignesBrutes lignes =
      db.rawQueryListes(QStringLiteral("SELECT * FROM produits WHERE id_suc = ?"), {source});
  r.sources = int(lignes.lignes.size());
  if (r.sources == 0) return r;

  QSet<QString> presents;
  for (const Row& p : db.rawQuery(
           QStringLiteral("SELECT barcode FROM produits WHERE id_suc = ? AND barcode IS NOT NULL"), {cible}))
    presents.insert(p.value(QStringLiteral("barcode")).toString());

  QStringList colonnes;
  QList<int> rangs;
  // Two kinds of index: rangBarcode points into the source row, the others into valeurs, which has
  // no id. With columns id, barcode, qte, rangQte is 1 although qte sits at 2 in the source.
  int rangBarcode = -1, rangQte = -1, rangPa = -1, rangPv = -1, rangSuc = -1, rangIu = -1, rangEtat = -1;
  for (int i = 0; i < lignes.colonnes.size(); ++i) {
    const QString& c = lignes.colonnes[i];
    // Keeps the source row's own id out of an insert that replaces on conflict.
    if (c == QLatin1String("id")) continue;
    const int rang = int(colonnes.size());
    colonnes << verifierIdentifiant(c);
    rangs << i;
    if (c == QLatin1String("barcode")) rangBarcode = i;
    if (c == QLatin1String("qte")) rangQte = rang;
    if (c == QLatin1String("tot_pa")) rangPa = rang;
    if (c == QLatin1String("tot_pv")) rangPv = rang;
    if (c == QLatin1String("id_suc")) rangSuc = rang;
    if (c == QLatin1String("iu")) rangIu = rang;
    if (c == QLatin1String("etat")) rangEtat = rang;
  }
  auto insertion = db.insertionEnBloc(QStringLiteral("produits"), colonnes, Conflit::Replace);
  QVariantList valeurs;
  for (const QVariantList& ligne : lignes.lignes) {
    // Matched on the barcode as SQL compares it: a NULL one matches nothing, so it is copied each time.
    const QVariant barcode = rangBarcode < 0 ? QVariant() : ligne[rangBarcode];
    if (!barcode.isNull() && presents.contains(barcode.toString())) {
      ++r.ignores;
      continue;
    }
    valeurs.clear();
    for (int i : rangs) valeurs << ligne[i];
    for (int rang : {rangQte, rangPa, rangPv})
      if (rang >= 0) valeurs[rang] = 0;
    if (rangSuc >= 0) valeurs[rangSuc] = cible;
    if (rangIu >= 0) valeurs[rangIu] = newIu(idUtilisateur);
    if (rangEtat >= 0) valeurs[rangEtat] = QStringLiteral("no");
    insertion->ajouter(valeurs);
    // Counts what this run adds too: with A, A, B in the source and B in the target, one row is
    // copied and two are ignored.
    if (!barcode.isNull()) presents.insert(barcode.toString());
    ++r.copies;
  }
  return r;
}

}  // namespace succursalPage
