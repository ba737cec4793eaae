/*
 * Computes what a table's open order amounts to and prints the open orders of all tables. Rows
 * come from the local queries or from the caller, and both kinds pass through the same functions:
 * calculerTotaux for lines, statsDepuis for figures per product, sommesDepuis for sums per
 * currency, grouperCommandes for the printed list. A missing currency is replaced by the desk's
 * through deviseBureau, and numbers are read through nombre, so a null or unreadable column counts
 * as 0 and does not stop a total.
 */
#include "secteurs/restaurant/chiffres_restaurant.h"

#include <QDebug>

#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/impression_routee.h"

namespace chiffresRestaurant {

double nombre(const QVariant& valeur) {
  if (const auto n = lecteurNombre::nombreNatif(valeur)) return *n;
  if (!valeur.isValid() || valeur.isNull()) return 0;
  return lecteurNombre::valeur(valeur.toString()).value_or(0);
}

QString deviseBureau(const QString& preference) {
  return preference.isEmpty() ? QStringLiteral("FC") : preference;
}

// An empty devise is taken as the desk's. With a rate of 0 or less the amount comes back
// unchanged, still in its own currency.
double versDevisePrincipale(const QString& devise, double montant, const QString& bureau, double taux) {
  const QString d = deviseBureau(bureau);
  const QString c = devise.isEmpty() ? d : devise;
  return taux > 0 ? conversionDevise::usdFc(montant, c, d, taux) : montant;
}

// Lines are first summed per currency, then each currency's sums are converted once. The discount
// comes off the amount with tax: ht 100, tva 16 and remise 10 give a ttc of 106.
TotauxRestaurant calculerTotaux(const Rows& lignes, const QString& bureau, double taux) {
  TotauxRestaurant t;
  const QString d = deviseBureau(bureau);
  for (const Row& l : lignes) {
    QString devise = l.value(QStringLiteral("devise")).toString();
    if (devise.isEmpty()) devise = d;
    auto it = std::find_if(t.parDevise.begin(), t.parDevise.end(),
                           [&](const auto& p) { return p.first == devise; });
    if (it == t.parDevise.end()) {
      t.parDevise.append({devise, MontantsDevise{}});
      // Appending can move the list's storage, so the iterator is taken again before it is used.
      it = std::prev(t.parDevise.end());
    }
    it->second.ht += nombre(l.value(QStringLiteral("tot_pv")));
    it->second.tva += nombre(l.value(QStringLiteral("tva")));
    it->second.remise += nombre(l.value(QStringLiteral("remise")));
  }
  for (auto& [devise, m] : t.parDevise) {
    m.ttc = m.ht + m.tva - m.remise;
    t.ht += versDevisePrincipale(devise, m.ht, d, taux);
    t.tva += versDevisePrincipale(devise, m.tva, d, taux);
    t.remise += versDevisePrincipale(devise, m.remise, d, taux);
  }
  // Derived from the converted totals, so the four overall figures agree with one another.
  t.ttc = t.ht + t.tva - t.remise;
  return t;
}

QString montantProduit(const Row& produit, double montant, const QString& bureau) {
  QString devise = produit.value(QStringLiteral("devise")).toString();
  if (devise.isEmpty()) devise = deviseBureau(bureau);
  return montants::formatMontant(montant, devise);
}

QStringList detailsProduit(const Row& produit, const StatsProduit& commande, const QString& bureau) {
  QStringList d{QStringLiteral("Quantité : ") + montants::formatQuantiteFr(commande.totalCount),
                QStringLiteral("Total: ") + montantProduit(produit, commande.montantDu(), bureau),
                QStringLiteral("Prix: ") +
                    montantProduit(produit, nombre(produit.value(QStringLiteral("pv"))), bureau)};
  // Only the exact text "Service" drops the stock line; a product with no nature still shows its
  // stock.
  if (produit.value(QStringLiteral("nature")).toString() != QLatin1String("Service"))
    d << QStringLiteral("En stock : ") +
             montants::formatQuantiteFr(nombre(produit.value(QStringLiteral("qte"))));
  return d;
}

// The prefix keeps a product id of 12 apart from a barcode that reads 12.
QString cleLigne(const Row& ligne) {
  const QString bc = ligne.value(QStringLiteral("barcode")).toString();
  return bc.isEmpty() ? QStringLiteral("id:") + ligne.value(QStringLiteral("id_produit")).toString() : bc;
}

// Must build the same text as cleLigne, or a product would not find its figures in StatsPanier:
// without a barcode, id 12 here and id_produit 12 on the line both give "id:12".
QString cleProduit(const Row& produit) {
  const QString bc = produit.value(QStringLiteral("barcode")).toString();
  return bc.isEmpty() ? QStringLiteral("id:") + produit.value(QStringLiteral("id")).toString() : bc;
}

// The column names are the aliases selected by statsLocales, capital in Remise included; a column
// missing from a row reads as 0.
StatsPanier statsDepuis(const Rows& lignes) {
  StatsPanier s;
  for (const Row& l : lignes)
    s.insert(cleLigne(l), StatsProduit{nombre(l.value(QStringLiteral("totalCount"))),
                                       nombre(l.value(QStringLiteral("totalMontant"))),
                                       nombre(l.value(QStringLiteral("Remise")))});
  return s;
}

Rows lignesTable(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  return db.rawQuery(
      QStringLiteral("SELECT * FROM ventes WHERE idm = ? AND id_suc = ? AND status = 3 AND tableid = ?"),
      {idm, idSuc, table});
}

// totalMontant is taken before the discount, which comes back apart as Remise;
// StatsProduit::montantDu subtracts it.
Rows statsLocales(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  // A line missing tot_pv or tva adds nothing to the amount, as SQL's sum of a null leaves it out.
  return db.rawQuery(
      QStringLiteral("SELECT barcode, id_produit, SUM(qte) AS totalCount, SUM(tot_pv + tva) AS totalMontant, "
                     "SUM(remise) AS Remise FROM ventes WHERE idm = ? AND id_suc = ? AND status = 3 "
                     "AND tableid = ? GROUP BY barcode, id_produit"),
      {idm, idSuc, table});
}

// somme becomes part of the SQL text and is not a bound value, so it must be an expression written
// in the code. The alias t is the name sommesDepuis reads, and MIN(id) puts the currency of the
// earliest line first.
QString requeteSommesTable(const QString& somme) {
  // Grouped by +devise: on the bare column the planner would walk the firm's open lines through the
  // currency index rather than the table's own few through the table index.
  return QStringLiteral("SELECT devise, ") + somme +
         QStringLiteral(
             " AS t FROM ventes WHERE idm = ? AND id_suc = ? AND status = 3 AND tableid = ? "
             "GROUP BY +devise ORDER BY MIN(id)");
}

SommesDevises sommesTable(Executor& db, const QString& somme, const QString& idm, const QString& idSuc,
                          const QString& iu, const QString& bureau) {
  return sommesDepuis(db.rawQuery(requeteSommesTable(somme), {idm, idSuc, iu}), bureau);
}

// Each column has its own COALESCE, so a line with tot_pv 50 and null tva and remise counts for
// 50, whereas the sum in statsLocales would leave that line out.
SommesDevises totalTable(Executor& db, const QString& idm, const QString& idSuc, const QString& iu,
                         const QString& bureau) {
  return sommesTable(db, QStringLiteral("SUM(COALESCE(tot_pv, 0) + COALESCE(tva, 0) - COALESCE(remise, 0))"),
                     idm, idSuc, iu, bureau);
}

// SQL groups a null currency apart from an empty one; both take the desk's currency here before
// they are added.
SommesDevises sommesDepuis(const Rows& rows, const QString& bureau) {
  monnaie::Sommes s;
  for (const Row& r : rows) {
    QString devise = r.value(QStringLiteral("devise")).toString().trimmed();
    if (devise.isEmpty()) devise = deviseBureau(bureau);
    s.ajouter(devise, nombre(r.value(QStringLiteral("t"))));
  }
  return s.liste();
}

QString texteSommes(const SommesDevises& sommes, const QString& separateur, const QString& bureau) {
  const QString enBureau = deviseBureau(bureau);
  // A copy, since the caller's list is const. Names are filled in without merging: an unnamed
  // amount beside one in the desk's currency stays a separate entry.
  SommesDevises nommees = sommes;
  for (auto& [devise, v] : nommees)
    if (devise.isEmpty()) devise = enBureau;
  return montants::parDevise(nommees, separateur, montants::formatMontant(0, enBureau));
}

// Compared in cents, so a tiny residue of floating-point addition does not pass for an amount.
// Currencies are judged one by one: a negative sum in one does not cancel a positive sum in
// another.
bool sommesPositives(const SommesDevises& sommes) {
  return std::any_of(sommes.begin(), sommes.end(),
                     [](const auto& p) { return montants::centimes(p.second) > 0; });
}

// Lines without a table id are left out; the order by id within a table keeps its lines in the
// order of their ids on the printed list.
CommandesParTable commandesLocales(Executor& db, const QString& idm, const QString& idSuc) {
  const Rows lignes = db.rawQuery(
      QStringLiteral("SELECT tableid, produit, qte FROM ventes WHERE idm = ? AND id_suc = ? AND status = 3 "
                     "AND tableid IS NOT NULL AND tableid <> '' ORDER BY tableid, id"),
      {idm, idSuc});
  return grouperCommandes(lignes);
}

CommandesParTable grouperCommandes(const Rows& lignes) {
  CommandesParTable c;
  // Maps a table id to its index in c, so the rows of one table need not be adjacent: tables 4, 2,
  // 4 give table 4 with two lines, then table 2. An index stays valid when the list grows, which a
  // reference into it might not.
  QHash<QString, int> rang;
  for (const Row& l : lignes) {
    const QString table = l.value(QStringLiteral("tableid")).toString();
    auto it = rang.find(table);
    if (it == rang.end()) {
      // The size is read before the append, so it is the index the new entry is about to take.
      it = rang.insert(table, int(c.size()));
      c.append({table, {}});
    }
    c[*it].second.append(
        {l.value(QStringLiteral("produit")).toString(), l.value(QStringLiteral("qte")).toString()});
  }
  return c;
}

QByteArray pdfCommandes(const CommandesParTable& commandes, const FormatPdf& format) {
  DocumentPdf doc(format);
  doc.setTitre(QStringLiteral("Rapport des ventes par table"));
  doc.ajouter<TextePdf>(QStringLiteral("Rapport des ventes par table"),
                        StylePdf{18, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<FiletPdf>(0.6, Qt::black, false, 0);
  doc.ajouter<EspacePdf>(10);
  for (const auto& [table, lignes] : commandes) {
    doc.ajouter<TextePdf>(QStringLiteral("Table n° ") + table, StylePdf{14, true});
    doc.ajouter<EspacePdf>(5);
    // The reference is to the element held by doc, so styles and rows set after this call still
    // reach the page when produire runs.
    auto& t = doc.ajouter<TableauPdf>(
        std::vector<ColonnePdf>{{QStringLiteral("Produit"), 0, 3}, {QStringLiteral("Quantité"), 0, 1}});
    t.styleEntete = StylePdf{10, true};
    t.styleCorps = StylePdf{10};
    for (const auto& [produit, qte] : lignes) t.ajouterLigne({produit, qte});
    doc.ajouter<EspacePdf>(20);
  }
  return doc.produire();
}

namespace {
// The orders are captured by value because the builder can run after imprimerCommandes has
// returned and its parameter is gone.
ConstructeurPdf constructeurCommandes(CommandesParTable commandes) {
  return
      [commandes](FormatPdf format) -> QCoro::Task<QByteArray> { co_return pdfCommandes(commandes, format); };
}
}  // namespace

// Not a coroutine itself: the empty test and its console line run at the call, before the returned
// task is awaited.
QCoro::Task<bool> imprimerCommandes(CommandesParTable commandes) {
  if (commandes.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Aucune vente avec status=3");
    // The lambda captures nothing, so its task does not depend on the temporary closure destroyed
    // at the end of this statement.
    return []() -> QCoro::Task<bool> { co_return false; }();
  }
  OptionsImpression options;
  options.format = FormatPdf::a4(20);
  options.nom = QStringLiteral("Rapport des ventes par table");
  return ImpressionRoutee::layoutPdf(constructeurCommandes(std::move(commandes)), UsageImpression::recu,
                                     options);
}

}  // namespace chiffresRestaurant
