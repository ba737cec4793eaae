/*
 * Turns one branch's product rows into a stock list: text cells for a PDF or a workbook, or the
 * bytes of the PDF. Rows read from the local database go through tableau(), which formats them and
 * sums them per currency in one pass, placing cells in the column order set by entetes(). The
 * workbook path joins titles, rows and totals itself, while renderProduitsPdf() gets them already
 * split in a plain struct. No state is kept between calls.
 */
#include "produits/rapport_stock.h"

#include <QDebug>

#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "produits/produits_excel_service.h"
#include "tableur/export_excel_service.h"

namespace rapportStock {
namespace {

// Running sums for one currency, as amounts in different currencies can't be added together.
// devise holds the grouping key, so it reads "FC" for products stored without a currency.
struct Groupe {
  QString devise;
  double pa = 0, pv = 0, profit = 0, qte = 0;
};

}  // namespace
}  // namespace rapportStock

// The column order is a contract: tableau() fills its cells in this order and writes its totals by
// index, so moving or adding a title means changing it too. Purchase price, its total and the
// profit belong to the 10-column admin layout; the other has 7.
QStringList RapportStock::entetes(bool admin) {
  if (admin)
    return {QStringLiteral("#"),        QStringLiteral("Produit"),  QStringLiteral("Code-barres"),
            QStringLiteral("Stock"),    QStringLiteral("PA"),       QStringLiteral("PV"),
            QStringLiteral("Total PA"), QStringLiteral("Total PV"), QStringLiteral("Profit"),
            QStringLiteral("Devise")};
  return {QStringLiteral("#"),     QStringLiteral("Produit"), QStringLiteral("Code-barres"),
          QStringLiteral("Stock"), QStringLiteral("PV"),      QStringLiteral("Total PV"),
          QStringLiteral("Devise")};
}

QString RapportStock::deuxDecimales(double x) {
  QString t = QString::number(x, 'f', 2);
  // A small negative such as -0.004 rounds to "-0.00"; the sign is dropped so that zero doesn't
  // look negative. -0.006 still gives "-0.01".
  return t == QLatin1String("-0.00") ? QStringLiteral("0.00") : t;
}

RapportStock::Tableau RapportStock::tableau(const Rows& produits, bool admin, bool pourClasseur) {
  Tableau t;
  QList<rapportStock::Groupe> groupes;
  // Currency to its index in groupes: the hash serves the lookup, while the list keeps the order
  // in which currencies first appear, which becomes the order of the total rows.
  QHash<QString, int> place;
  double quantiteTotale = 0;
  t.lignes.reserve(produits.size());
  int n = 0;
  // The PDF shows amounts in the French form; a workbook keeps the form it reads as numbers.
  const auto argent = [pourClasseur](double x) {
    return pourClasseur ? deuxDecimales(x) : montants::formatFr(x);
  };
  for (const Row& r : produits) {
    const double q = lecteurNombre::champ(r, "qte");
    const double pa = lecteurNombre::champ(r, "pa");
    const double pv = lecteurNombre::champ(r, "pv");
    QString devise = r.value(QStringLiteral("devise")).toString();
    if (pourClasseur) devise = devise.trimmed();
    // A product without a currency is summed under "FC", though its own currency cell stays empty.
    // For the PDF the text isn't trimmed, so "USD" and "USD " form two groups.
    const QString cle = devise.isEmpty() ? QStringLiteral("FC") : devise;
    auto it = place.constFind(cle);
    if (it == place.constEnd()) {
      it = place.insert(cle, int(groupes.size()));
      groupes.append({cle});
    }
    // Taken after the append above, which may move the list's elements, and so looked up again for
    // each product rather than kept.
    rapportStock::Groupe& g = groupes[*it];
    g.pa += q * pa;
    g.pv += q * pv;
    // With q = 3, pa = 2 and pv = 5 the group gains 6, 15 and a profit of 9. The sums use
    // unrounded values, so a total can differ slightly from the sum of the printed cells.
    g.profit += q * pv - q * pa;
    g.qte += q;
    quantiteTotale += q;
    QStringList l{QString::number(++n), r.value(QStringLiteral("produit")).toString(),
                  r.value(QStringLiteral("barcode")).toString(),
                  pourClasseur ? deuxDecimales(q) : montants::formatQuantiteFr(q)};
    if (admin) l << argent(pa);
    l << argent(pv);
    if (admin) l << argent(q * pa);
    l << argent(q * pv);
    if (admin) l << argent(q * pv - q * pa);
    l << devise;
    t.lignes.append(std::move(l));
  }
  const auto fmt = [pourClasseur](double x) {
    return pourClasseur ? ExportExcelService::nombre(x) : montants::formatQuantiteFr(x);
  };
  const auto argentTotal = [pourClasseur](double x) {
    return pourClasseur ? ExportExcelService::nombre(x) : montants::formatFr(x);
  };
  const int colonnes = int(entetes(admin).size());
  const auto ligneVide = [colonnes] {
    QStringList l;
    for (int i = 0; i < colonnes; ++i) l << QString();
    return l;
  };
  for (const rapportStock::Groupe& g : groupes) {
    QStringList l = ligneVide();
    l[1] = QStringLiteral("TOTAL ") + g.devise;
    l[3] = fmt(g.qte);
    if (admin) {
      // In the admin layout 6, 7 and 8 are Total PA, Total PV and Profit; in the 7-column layout
      // Total PV sits at 5. The unit price columns stay blank on total rows.
      l[6] = argentTotal(g.pa);
      l[7] = argentTotal(g.pv);
      l[8] = argentTotal(g.profit);
    } else {
      l[5] = argentTotal(g.pv);
    }
    l[colonnes - 1] = g.devise;
    t.totaux.append(l);
  }
  // Quantities add up across currencies but amounts don't, so this row carries a quantity alone.
  // With a single group it would repeat that group's figure.
  if (groupes.size() >= 2) {
    QStringList l = ligneVide();
    l[1] = QStringLiteral("QUANTITÉ TOTALE");
    l[3] = fmt(quantiteTotale);
    t.totaux.append(l);
  }
  QStringList nb = ligneVide();
  nb[1] = QStringLiteral("NOMBRE D'ARTICLES : ") + QString::number(produits.size());
  t.totaux.append(nb);
  t.groupes = int(groupes.size());
  return t;
}

Rows RapportStock::produitsLocaux(Executor& db, const QString& idm, const QString& idSuc, bool stock,
                                  bool import) {
  QStringList colonnes{QStringLiteral("produit"), QStringLiteral("barcode"), QStringLiteral("qte"),
                       QStringLiteral("pa"),      QStringLiteral("pv"),      QStringLiteral("devise")};
  if (import)
    colonnes << QStringLiteral("id_categorie") << QStringLiteral("stoc_risque") << QStringLiteral("dateexp")
             << QStringLiteral("nature");
  QString where = QStringLiteral("status = '0' AND idm = ? AND id_suc = ?");
  if (stock) where += QStringLiteral(" AND qte > 0");
  return db.query(QStringLiteral("produits"),
                  Requete{colonnes, where, {idm, idSuc}, QStringLiteral("produit COLLATE NOCASE ASC")});
}

QHash<QString, QString> RapportStock::categoriesImport(Executor& db, const QString& idm) {
  QHash<QString, QString> c;
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT id_enligne, categorie FROM categories WHERE idm = ?"), {idm})) {
    const QString id = r.value(QStringLiteral("id_enligne")).toString();
    // Categories without a server id are left out, since the id is the lookup key. If an id occurs
    // twice, the row read last wins.
    if (!id.isEmpty()) c.insert(id, r.value(QStringLiteral("categorie")).toString());
  }
  return c;
}

LignesTableur RapportStock::_construireLignesProduitsExcel(const Rows& produits, bool admin) {
  const QStringList titres = entetes(admin);
  const Tableau t = tableau(produits, admin, true);
  LignesTableur l;
  l.reserve(t.lignes.size() + t.totaux.size() + 2);
  l.append(titres);
  l.append(t.lignes);
  QStringList vide;
  for (int i = 0; i < titres.size(); ++i) vide << QString();
  l.append(vide);
  l.append(t.totaux);
  return l;
}

LignesTableur RapportStock::_construireLignesProduitsImport(const Rows& produits,
                                                            const QHash<QString, QString>& cats) {
  return ProduitsExcelService::lignesPourImport(produits, cats);
}

QByteArray RapportStock::renderProduitsPdf(const DonneesRapportStock& d, int* pages) {
  FormatPdf paysage = FormatPdf::a4();
  std::swap(paysage.largeur, paysage.hauteur);
  DocumentPdf doc(paysage.avecMarge(20));
  doc.setTitre(d.titre);
  doc.setPagination(true);

  // The header's lines stack in one column block.
  struct PileRapportStock : BlocPdf {
    std::vector<std::unique_ptr<BlocPdf>> blocs;
    DecoupePdf decouper(double largeur) const override {
      DecoupePdf r;
      // The temporary returned by decouper() lives until the inner loop ends, because the range
      // binds to its member; that makes moving its slices out valid.
      for (const auto& b : blocs)
        for (auto& t : b->decouper(largeur).tranches) r.tranches.push_back(std::move(t));
      return r;
    }
  };
  auto pile = std::make_unique<PileRapportStock>();
  pile->blocs.push_back(std::make_unique<TextePdf>(d.entreprise, StylePdf{18, true}));
  pile->blocs.push_back(
      std::make_unique<TextePdf>(QStringLiteral("Succursale : ") + d.nomSuccursale, StylePdf{14}));
  if (!d.adresse.isEmpty()) pile->blocs.push_back(std::make_unique<TextePdf>(d.adresse, StylePdf{12}));
  if (!d.telephone.isEmpty())
    pile->blocs.push_back(std::make_unique<TextePdf>(QStringLiteral("Tél : ") + d.telephone, StylePdf{12}));
  pile->blocs.push_back(std::make_unique<EspacePdf>(8));
  pile->blocs.push_back(std::make_unique<TextePdf>(d.titre, StylePdf{14, true}));
  pile->blocs.push_back(std::make_unique<TextePdf>(
      QStringLiteral("Généré le ") + d.dateGen + QStringLiteral(" par ") + d.user, StylePdf{9}));
  pile->blocs.push_back(std::make_unique<FiletPdf>(0.6, QColor(0x9E, 0x9E, 0x9E)));
  doc.setEntete(std::move(pile));

  std::vector<ColonnePdf> colonnes;
  for (int i = 0; i < d.headers.size(); ++i) {
    ColonnePdf c{d.headers[i]};
    // Right-aligns from numericFrom up to, but not including, the last column, the currency. With
    // numericFrom = 3 and 10 headers that is columns 3 to 8.
    const bool nombre = i >= d.numericFrom && i < d.headers.size() - 1;
    c.alignement = nombre ? AlignementPdf::droite : AlignementPdf::gauche;
    if (i == 0)
      c.largeurFixe = 36;
    else if (i == 1)
      c.poids = 3.2;
    else if (i == 2)
      c.poids = 1.8;
    else if (i == d.headers.size() - 1)
      c.largeurFixe = 46;
    colonnes.push_back(c);
  }
  auto tab = std::make_unique<TableauPdf>(std::move(colonnes));
  tab->styleEntete = StylePdf{8, true};
  tab->styleCorps = StylePdf{8};
  tab->fondEntete = QColor(0xE0, 0xE0, 0xE0);
  tab->couleurBordure = QColor(0x9E, 0x9E, 0x9E);
  tab->remplissage = 3;
  for (const QStringList& l : d.rows) tab->ajouterLigne(l);
  for (const QStringList& l : d.totalRows) tab->ajouterLigne(l);
  doc.ajouterBloc(std::move(tab));
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}
