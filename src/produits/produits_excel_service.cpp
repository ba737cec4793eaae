/*
 * Turns spreadsheet rows into products and products back into rows, and imports products either
 * through the server or into the local database. For an import, the rows are first checked and
 * turned into maps of text, one per product; the maps then go out as JSON batches or are written
 * in local transactions, as a preference decides. Titles, keys and row builders share one order of
 * thirteen columns, and a cell's index is the only link between them. On the local path, existing
 * names, categories and barcodes are loaded before the first batch and updated in memory as rows
 * are accepted, so duplicates inside the sheet are caught too.
 */
#include "produits/produits_excel_service.h"

#include <qcoro/qcorotimer.h>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <cmath>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "produits/creation_produit.h"
#include "stock/stock_service.h"
#include "tableur/cellule_classeur.h"

namespace produitsExcelService {
namespace {

const QString kCheminImport = QStringLiteral("/meruva/mob/api_import_produits.php");

// A row may hold fewer cells than there are columns; a missing cell reads as an empty one, so
// callers can use any column index without checking the row's length.
QString cellule(const QStringList& ligne, int i) {
  return i < ligne.size() ? ligne.at(i).trimmed() : QString();
}

}  // namespace
}  // namespace produitsExcelService

// Coroutine frames hold these: they cannot live in an anonymous namespace.
namespace produits_excel_detail {

// The firm's names and barcodes as the import finds them, read once.
struct Existant {
  QHash<QString, QString> categories;  // lower-case name -> id_enligne text
  QSet<QString> noms;                  // upper-case live names of the branch
  // Covers the whole firm, whatever the branch or status, while the names cover one branch: two
  // branches may carry the same name, but a code already used anywhere in the firm is not given to
  // a new product.
  QSet<QString> barcodes;
};

struct ContexteImport {
  QString idm, idsuc, devise, nom, email, jour;
  // Start of the run in microseconds. Row i uses debutUs + i as its stamp, which keeps the stamps
  // of one run distinct.
  qint64 debutUs = 0;
};

}  // namespace produits_excel_detail

namespace {
using produits_excel_detail::ContexteImport;
using produits_excel_detail::Existant;
}  // namespace

namespace produitsExcelService {
namespace {
produits_excel_detail::Existant lireExistant(Executor& db, const QString& idm, const QString& idsuc) {
  produits_excel_detail::Existant e;
  try {
    const LignesBrutes cats = db.rawQueryListes(
        QStringLiteral("SELECT categorie, id_enligne FROM categories WHERE idm = ?"), {idm});
    for (const QVariantList& l : cats.lignes) {
      const QString ref = l.value(1).toString();
      // Keys are trimmed and lower-cased, so "Boissons" and " boissons" are one category; if the
      // table holds both, the last one read wins. An empty reference is stored as "0".
      e.categories.insert(l.value(0).toString().trimmed().toLower(),
                          ref.isEmpty() ? QStringLiteral("0") : ref);
    }
    // The cast makes a status kept as the number 0 or as the text "0" compare alike below.
    const LignesBrutes prods = db.rawQueryListes(
        QStringLiteral("SELECT produit, barcode, id_suc, CAST(status AS TEXT) FROM produits WHERE idm = ?"),
        {idm});
    e.noms.reserve(prods.lignes.size());
    e.barcodes.reserve(prods.lignes.size());
    for (const QVariantList& l : prods.lignes) {
      if (l.value(2).toString() == idsuc && l.value(3).toString() == QLatin1String("0"))
        e.noms.insert(l.value(0).toString().trimmed().toUpper());
      // Collected before any test on branch or status: the name of a product that is no longer
      // live can be imported again, but its barcode stays reserved.
      const QString bc = l.value(1).toString().trimmed();
      if (!bc.isEmpty()) e.barcodes.insert(bc);
    }
  } catch (const std::exception& ex) {
    // A failed read does not stop the import: what was loaded so far is returned, and the
    // duplicate checks rest on that.
    qWarning().noquote() << QStringLiteral("Import produits : lecture de l'existant impossible : ") +
                                texteErreur(ex);
  }
  return e;
}

// Keeps the last 13 digits, the ones that change from row to row: 1750000123456789 gives
// 0000123456789, and 42 is padded to 0000000000042. The kept digits repeat every 10^13
// microseconds, about 116 days, so a caller must still check that the code is free.
QString code13(qint64 n) {
  const QString t = QString::number(n);
  return t.size() > 13 ? t.right(13) : t.rightJustified(13, QLatin1Char('0'));
}

// The reference a category gets, unique on the device, as the categories screen makes it.
QString referenceCategorie(Executor& t) {
  const QString base =
      QStringLiteral("A") + horloge::maintenant().toString(formatsDate::kHorodatage) + QStringLiteral("L");
  for (;;) {
    const QString ref = base + queueIu();
    // Both columns are searched because a new category stores the same reference in both. The base
    // stays fixed and only the tail from queueIu changes between tries. The query runs on the
    // batch's own executor, so it also sees categories inserted earlier in the same transaction.
    if (t.rawQuery(QStringLiteral("SELECT 1 FROM categories WHERE id_enligne = ? OR iu = ? LIMIT 1"),
                   {ref, ref})
            .isEmpty())
      return ref;
  }
}

// The order is a contract with the value list given to entreesIns in ecrireLot: values are matched
// by position, so a column added or moved here must be added or moved there as well.
const QStringList& colonnesEntree() {
  static const QStringList c{QStringLiteral("produit"),      QStringLiteral("id_produit"),
                             QStringLiteral("operation"),    QStringLiteral("qte"),
                             QStringLiteral("user"),         QStringLiteral("date_operation"),
                             QStringLiteral("pa"),           QStringLiteral("pv"),
                             QStringLiteral("provenance"),   QStringLiteral("num"),
                             QStringLiteral("destination"),  QStringLiteral("barcode"),
                             QStringLiteral("status"),       QStringLiteral("id_user"),
                             QStringLiteral("iu"),           QStringLiteral("idm"),
                             QStringLiteral("id_suc"),       QStringLiteral("type_entree"),
                             QStringLiteral("qte_gros"),     QStringLiteral("qte_detail"),
                             QStringLiteral("qte_par_gros"), QStringLiteral("numero_facture"),
                             QStringLiteral("etat"),         QStringLiteral("fournisseur")};
  return c;
}

// Writes one batch; throws with the batch rolled back.
void ecrireLot(Executor& t, const QList<ProduitClasseur>& produits, int debut, int fin,
               const produits_excel_detail::ContexteImport& c, produits_excel_detail::Existant& e,
               ResultatImportProduits& r, bool& categorieCreee) {
  auto produitsIns = t.insertionEnBloc(CreationProduit::kTableProduits, CreationProduit::colonnesCreation(),
                                       Conflit::Replace);
  auto entreesIns = StockService::insertionMouvements(t, colonnesEntree(), Conflit::Replace);
  int importes = 0, ignores = 0;
  for (int i = debut; i < fin; ++i) {
    const ProduitClasseur& p = produits.at(i);
    const QString nom = p.value(QStringLiteral("produit")).trimmed();
    const QString cleNom = nom.toUpper();
    // The name set also holds the rows already accepted in this run, so the second "Sucre 1kg" of
    // a sheet is ignored just like one that was in the database. Case and outer spaces make no
    // difference.
    if (nom.isEmpty() || e.noms.contains(cleNom)) {
      ++ignores;
      continue;
    }
    const double pv = ProduitsExcelService::_lireNombre(p.value(QStringLiteral("pv")));
    double pa = ProduitsExcelService::_lireNombre(p.value(QStringLiteral("pa")));
    // A missing or zero purchase price takes the sale price, so a row with only pv = 800 is stored
    // with pa = 800 and its stock value is not zero. Written as a negation, the test would catch
    // NaN as well.
    if (!(pa > 0)) pa = pv;
    const double qte = ProduitsExcelService::_lireNombre(p.value(QStringLiteral("qte")));
    const QString nature = p.value(QStringLiteral("nature"), QStringLiteral("Produit")).trimmed();
    // The index runs over the whole product list and not over the batch, so two batches never
    // share a stamp.
    const qint64 tampon = c.debutUs + i;
    QString barcode = p.value(QStringLiteral("barcode")).trimmed();
    // A missing or already used barcode does not reject the row: the product gets a code made from
    // its stamp.
    if (barcode.isEmpty() || e.barcodes.contains(barcode)) {
      barcode = code13(tampon);
      // Stepping by 1 would try the codes that the next rows start from; the wide step jumps over
      // those neighbours. The number of tries is bounded, so a crowded range cannot hold the
      // transaction open forever.
      for (int k = 1; e.barcodes.contains(barcode) && k <= ProduitsExcelService::kEssaisCodeMax; ++k)
        barcode = code13(tampon + 7919LL * k);
      // Every candidate taken: a duplicate code would merge two products' stock.
      if (e.barcodes.contains(barcode)) {
        ++ignores;
        continue;
      }
    }
    // Reserved only here, after the last test that can skip the row, so an ignored row takes
    // neither a name nor a code from those that follow.
    e.noms.insert(cleNom);
    e.barcodes.insert(barcode);

    const QString cat = p.value(QStringLiteral("categorie")).trimmed();
    // Stays empty when the row names no category, which differs from the "0" given to a known
    // category that has no reference.
    QString idCategorie;
    if (!cat.isEmpty()) {
      const QString cle = cat.toLower();
      const auto trouve = e.categories.constFind(cle);
      if (trouve != e.categories.cend()) {
        idCategorie = trouve->isEmpty() ? QStringLiteral("0") : *trouve;
      } else {
        // The category is created in the same transaction as the product that names it, so a
        // rollback removes both. Its spelling is that of the first row that used it.
        idCategorie = referenceCategorie(t);
        t.insert(QStringLiteral("categories"),
                 {{QStringLiteral("categorie"), cat},
                  {QStringLiteral("idm"), c.idm},
                  {QStringLiteral("status"), QStringLiteral("0")},
                  {QStringLiteral("etat"), QStringLiteral("no")},
                  {QStringLiteral("id_enligne"), idCategorie},
                  {QStringLiteral("iu"), idCategorie}},
                 Conflit::Replace);
        // Without this entry, the next row of the same category would create it a second time.
        e.categories.insert(cle, idCategorie);
        categorieCreee = true;
      }
    }
    const qint64 risque = qint64(ProduitsExcelService::_lireNombre(p.value(QStringLiteral("stoc_risque"))));
    const double pointA = ProduitsExcelService::_lireNombre(p.value(QStringLiteral("point_acheteur")));
    const double point1 = ProduitsExcelService::_lireNombre(p.value(QStringLiteral("point_parrain1")));
    const double point2 = ProduitsExcelService::_lireNombre(p.value(QStringLiteral("point_parrain2")));
    const QString devise = p.value(QStringLiteral("devise")).trimmed();
    // Values are matched by position with CreationProduit::colonnesCreation(), so the two must
    // change together. The two products are the stock's value at cost and at sale price: 500 and
    // 800 with a quantity of 50 give 25000 and 40000. The returned id links the stock entry below
    // to this product.
    const qint64 id = produitsIns->ajouter({nom,
                                            pa,
                                            pv,
                                            0.0,
                                            0.0,
                                            0.0,
                                            idCategorie,
                                            qte,
                                            c.idm,
                                            c.idsuc,
                                            barcode,
                                            pa * qte,
                                            pv * qte,
                                            risque,
                                            nature,
                                            QString(),
                                            QString(),
                                            p.value(QStringLiteral("dateexp")),
                                            0.0,
                                            pointA,
                                            point1,
                                            point2,
                                            devise,
                                            QString(),
                                            QString(),
                                            0.0,
                                            QStringLiteral("0"),
                                            QStringLiteral("no")});
    // A service, or a product without stock, gets its product row but no stock movement. The
    // comparison ignores case, so "Service" and "SERVICE" are treated alike.
    if (qte > 0 && nature.toLower() != QLatin1String("service")) {
      const QString st = QString::number(tampon);
      // The stamp alone can meet another device's on the server: the merge key gets a random tail.
      const QString iu = QStringLiteral("E") + st + queueIu();
      // Positional again, in the order of colonnesEntree(). The same iu fills both the merge key
      // and numero_facture, while num is built from the e-mail and the bare stamp.
      entreesIns->ajouter({nom,
                           id,
                           QStringLiteral("Entree"),
                           qte,
                           c.nom,
                           c.jour,
                           pa,
                           pv,
                           QStringLiteral("stock"),
                           QStringLiteral("EL") + c.email + QLatin1Char('_') + st,
                           c.idsuc,
                           barcode,
                           QStringLiteral("0"),
                           c.email,
                           iu,
                           c.idm,
                           c.idsuc,
                           QString(),
                           0.0,
                           0.0,
                           0.0,
                           iu,
                           QStringLiteral("no"),
                           QString()});
    }
    ++importes;
  }
  // Reached only when each row of the batch has been handled; an exception on the way leaves the
  // caller's counts as they were.
  r.imported += importes;
  r.ignored += ignores;
}

// A zero-delay timer fires on the next pass of the event loop, so awaiting it lets pending events,
// such as repaints and input, be handled before the next batch takes the thread again.
QCoro::Task<> laisserRespirer() {
  QTimer t;
  t.setSingleShot(true);
  t.start(0);
  co_await t;
}

}  // namespace
}  // namespace produitsExcelService

// Holds the counts only. The error text is not among them, so a caller that needs to know whether
// the run stopped early must read erreur on the result itself.
QMap<QString, int> ResultatImportProduits::carte() const {
  return {{QStringLiteral("imported"), imported},
          {QStringLiteral("ignored"), ignored},
          {QStringLiteral("online"), online},
          {QStringLiteral("sansDevise"), sansDevise}};
}

const QStringList& ProduitsExcelService::entetes() {
  static const QStringList e{QStringLiteral("Produit"),         QStringLiteral("Prix d'Achat"),
                             QStringLiteral("Prix de Vente"),   QStringLiteral("Qté"),
                             QStringLiteral("Catégorie"),       QStringLiteral("Stock minimum"),
                             QStringLiteral("Date expiration"), QStringLiteral("Nature"),
                             QStringLiteral("Code barre"),      QStringLiteral("Devise"),
                             QStringLiteral("Points acheteur"), QStringLiteral("Points parrain 1"),
                             QStringLiteral("Points parrain 2")};
  return e;
}

// Index for index the same columns as entetes(): position 5 is "Stock minimum" there and
// stoc_risque here. The indices written out in parser (numeric columns, date and currency) rely on
// this order too, so inserting a column shifts them all.
const QStringList& ProduitsExcelService::cles() {
  static const QStringList c{QStringLiteral("produit"),
                             QStringLiteral("pa"),
                             QStringLiteral("pv"),
                             QStringLiteral("qte"),
                             QStringLiteral("categorie"),
                             QStringLiteral("stoc_risque"),
                             QStringLiteral("dateexp"),
                             QStringLiteral("nature"),
                             QStringLiteral("barcode"),
                             QStringLiteral("devise"),
                             QStringLiteral("point_acheteur"),
                             QStringLiteral("point_parrain1"),
                             QStringLiteral("point_parrain2")};
  return c;
}

// Runs from the surest sign to the loosest: a readable price, even 0, means data; then the exact
// first title means a header; then words found anywhere in the row decide.
bool ProduitsExcelService::_estEntete(const QStringList& ligne) {
  // A product row holds its prices: "Produit papaye" at 500 and 800 is data.
  if (lecteurNombre::lireCellule(produitsExcelService::cellule(ligne, 1)) ||
      lecteurNombre::lireCellule(produitsExcelService::cellule(ligne, 2)))
    return false;
  // The first column's own title, whatever else the row holds (a sheet of names only).
  if (SpreadsheetReader::_norm(produitsExcelService::cellule(ligne, 0)) == QLatin1String("produit"))
    return true;
  // Catches headers worded differently: "Nom du produit, PA, PV" passes through "produit" and
  // "pa", while "Nom du produit, Prix, Total" has no second word and is taken as data.
  const QString t = ligne.join(QLatin1Char(' ')).toLower();
  if (!t.contains(QLatin1String("produit"))) return false;
  return t.contains(QLatin1String("pa")) || t.contains(QLatin1String("achat")) ||
         t.contains(QLatin1String("vente")) || t.contains(QLatin1String("qt"));
}

QList<ProduitClasseur> ProduitsExcelService::parser(const LignesTableur& rows) {
  // The numeric columns: an empty cell is 0, anything else a number from 0 up to its column's
  // bound. Past the bounds no real product lies, and the stock's totals (price times quantity)
  // would lose their cents.
  struct ColonneNombre {
    // Position in entetes(), used both to fetch the cell and to name the column in the refusal
    // message.
    int indice;
    celluleClasseur::BornesNombre bornes;
  };
  static const ColonneNombre numeriques[] = {{1, {1e12, false}}, {2, {1e12, false}}, {3, {1e9, false}},
                                             {5, {1e9, true}},   {10, {1e9, false}}, {11, {1e9, false}},
                                             {12, {1e9, false}}};
  constexpr int kDateExp = 6;
  constexpr int kDevise = 9;
  QList<ProduitClasseur> produits;
  // Empty rows above the table are skipped, and only the first filled row may be a header; a title
  // repeated further down is read as a product. A sheet with no filled row gives an empty list.
  const int premiere = int(SpreadsheetReader::premiereLigneRemplie(rows));
  if (premiere >= rows.size()) return produits;
  const int debut = _estEntete(rows.at(premiere)) ? premiere + 1 : premiere;
  produits.reserve(rows.size() - debut);
  for (int i = debut; i < rows.size(); ++i) {
    const QStringList& l = rows.at(i);
    // Comes before the number and date checks, so a row without a product name, such as a line of
    // totals, cannot make the sheet be refused.
    if (produitsExcelService::cellule(l, 0).isEmpty()) continue;  // all-empty rows too
    // These cells are only checked here; the map keeps their text, and ecrireLot turns it into
    // numbers later. The first bad cell throws, so the caller gets the whole sheet or nothing. The
    // message carries i + 1 because rows count from 0: index 4 is row 5, with skipped rows
    // included.
    for (const ColonneNombre& c : numeriques)
      if (const celluleClasseur::NombreLu n = celluleClasseur::nombre(
              produitsExcelService::cellule(l, c.indice), i + 1, entetes().at(c.indice), c.bornes);
          !n)
        throw ErreurFormatTableur(n.refus);
    const celluleClasseur::DateLue exp =
        celluleClasseur::date(produitsExcelService::cellule(l, kDateExp), i + 1, entetes().at(kDateExp));
    if (!exp) throw ErreurFormatTableur(exp.refus);
    ProduitClasseur p;
    // Fills each key, even for a short row, with the raw trimmed text; the inserts after it then
    // replace the values that need a stored form, so they must stay below this loop.
    for (int c = 0; c < cles().size(); ++c) p.insert(cles().at(c), produitsExcelService::cellule(l, c));
    // Stored as the product form stores them: the day as "yyyy-MM-dd", the currency as its list writes it.
    p.insert(cles().at(kDateExp), *exp.valeur);
    p.insert(cles().at(kDevise), devisesEntreprise::normaliser(p.value(cles().at(kDevise))));
    // The key exists even when the cell was empty, so the default passed to value() in ecrireLot
    // would not apply; the default nature has to be set here.
    if (p.value(QStringLiteral("nature")).isEmpty())
      p.insert(QStringLiteral("nature"), QStringLiteral("Produit"));
    produits.append(p);
  }
  return produits;
}

// Empty or unreadable text counts as 0 instead of failing. For products that come from a sheet,
// parser has already refused the bad cells by then.
double ProduitsExcelService::_lireNombre(const QString& texte) {
  return lecteurNombre::lireCellule(texte).value_or(0);
}

// Writes a stored number so that the import can read it again. The value is first taken as a
// stored number and only then as cell text; what neither reading accepts, or what is not finite,
// becomes an empty cell.
QString ProduitsExcelService::_nombreRelisible(const QVariant& valeur) {
  // A stored "1.125" is the number it says; "1.5E-3" too.
  std::optional<double> lu = lecteurNombre::valeur(valeur);
  if (!lu) lu = lecteurNombre::lireCellule(valeur.toString());
  if (!lu || !std::isfinite(*lu)) return {};
  const double d = *lu;
  // Whole numbers are written digit by digit, since the 'g' format may switch to an exponent for a
  // value such as 1000000. The 1e15 limit keeps the cast well within the range of qint64.
  if (d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
  // The shortest text that reads back as the same double: 0.1 stays "0.1" without trailing digits.
  return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Gives the day alone, or an empty text for no date: blank, "null" and the zero date "0000-00-00"
// all end up empty.
QString ProduitsExcelService::dateIso(const QVariant& valeur) {
  const QString t = valeur.toString().trimmed();
  if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ||
      t.startsWith(QLatin1String("0000")))
    return {};
  static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
  // The day is cut from the text and not converted, so no time zone can move it:
  // "2026-12-31T23:30:00Z" gives "2026-12-31".
  if (iso.match(t).hasMatch()) return t.left(10);
  // The compact form: yyyyMMdd, possibly followed by a time.
  static const QRegularExpression compact(
      QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(T[0-9:.]*(Z|[+-]\\d{2}:?\\d{2})?)?$"));
  const QRegularExpressionMatch m = compact.match(t);
  QDate d;
  // "20261231T1030Z" gives 31 December 2026, whereas "20261345" matches the pattern but builds an
  // invalid QDate, so the result is empty. Text in neither form is left to Qt's own ISO parser.
  if (m.hasMatch())
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  else
    d = QDateTime::fromString(t, Qt::ISODate).date();
  return d.isValid() ? d.toString(formatsDate::kJourStocke) : QString();
}

// Gives the header followed by sample products in the column order of entetes(), so the filled-in
// model can be read back by parser.
LignesTableur ProduitsExcelService::modeleRows() {
  struct Ex {
    const char* nom;
    const char *pa, *pv, *qte, *cat, *min, *exp;
    const char* nature;
    const char* devise;
  };
  static const Ex ex[] = {
      {"Savon de toilette", "500", "800", "50", "Hygiène", "5", "", "Produit", "FC"},
      {"Sucre 1kg", "1500", "2000", "80", "Alimentation", "10", "2026-12-31", "Produit", "FC"},
      {"Riz 25kg", "35000", "42000", "20", "Alimentation", "3", "2027-06-30", "Produit", "FC"},
      {"Huile 5L", "18000", "22000", "30", "Alimentation", "5", "2026-10-15", "Produit", "FC"},
      {"Farine 1kg", "1200", "1800", "60", "Alimentation", "10", "2026-09-30", "Produit", "FC"},
      {"Lait en poudre 400g", "4500", "6000", "40", "Alimentation", "5", "2026-08-31", "Produit", "FC"},
      {"Eau minérale 1.5L", "600", "1000", "120", "Boissons", "20", "2026-12-01", "Produit", "FC"},
      {"Jus d'orange 1L", "2500", "3500", "35", "Boissons", "5", "2026-07-20", "Produit", "FC"},
      {"Coca-Cola 1.5L", "2000", "3000", "48", "Boissons", "12", "2026-11-30", "Produit", "FC"},
      {"Café moulu 250g", "3500", "5000", "25", "Alimentation", "5", "2027-01-31", "Produit", "FC"},
      {"Dentifrice", "1800", "2800", "45", "Hygiène", "8", "2027-03-31", "Produit", "FC"},
      {"Brosse à dents", "800", "1500", "70", "Hygiène", "10", "", "Produit", "FC"},
      {"Shampoing 400ml", "4000", "5500", "30", "Hygiène", "5", "2027-02-28", "Produit", "FC"},
      {"Papier hygiénique (paquet)", "3000", "4500", "40", "Hygiène", "8", "", "Produit", "FC"},
      {"Cahier 200 pages", "700", "1200", "100", "Fournitures", "20", "", "Produit", "FC"},
      {"Stylo bille (bleu)", "200", "500", "200", "Fournitures", "30", "", "Produit", "FC"},
      {"Piles AA (paquet de 4)", "2500", "4000", "35", "Divers", "5", "", "Produit", "FC"},
      {"Ampoule LED", "3000", "5000", "25", "Divers", "5", "", "Produit", "FC"},
      {"Consultation", "0", "10000", "0", "Services", "0", "", "Service", "FC"},
      {"Livraison", "0", "5", "0", "Services", "0", "", "Service", "USD"},
      {"Ciment 50kg", "20", "25", "15", "Matériaux", "3", "", "Produit", "USD"},
  };
  LignesTableur rows{entetes()};
  int n = 0;
  for (const Ex& e : ex) {
    ++n;
    // Rows 19 and 20 are the two services, which carry no barcode. The test goes by position, so
    // adding or moving a sample above them means changing these numbers. The other codes come from
    // the row number: row 1 gives 600000000001.
    const QString code = (n == 19 || n == 20) ? QString()
                                              : QStringLiteral("6000000000") +
                                                    QString::number(n).rightJustified(2, QLatin1Char('0'));
    rows.append({QString::fromUtf8(e.nom), QString::fromUtf8(e.pa), QString::fromUtf8(e.pv),
                 QString::fromUtf8(e.qte), QString::fromUtf8(e.cat), QString::fromUtf8(e.min),
                 QString::fromUtf8(e.exp), QString::fromUtf8(e.nature), code, QString::fromUtf8(e.devise),
                 QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
  }
  return rows;
}

// The reverse of parser: starts with the header row and puts each cell at its index in entetes(),
// with numbers and dates in a form the import accepts.
LignesTableur ProduitsExcelService::lignesPourImport(const Rows& produits,
                                                     const QHash<QString, QString>& categories) {
  LignesTableur rows{entetes()};
  rows.reserve(produits.size() + 1);
  const auto texte = [](const Row& p, const char* cle) {
    return p.value(QString::fromLatin1(cle)).toString().trimmed();
  };
  for (const Row& p : produits) {
    QString cat = texte(p, "categorie");
    // A product that holds only its category's reference gets the name from the map; a reference
    // the map does not know leaves the cell empty.
    if (cat.isEmpty()) cat = categories.value(p.value(QStringLiteral("id_categorie")).toString());
    const QString nature = texte(p, "nature");
    rows.append(
        {texte(p, "produit"), _nombreRelisible(p.value(QStringLiteral("pa"))),
         _nombreRelisible(p.value(QStringLiteral("pv"))), _nombreRelisible(p.value(QStringLiteral("qte"))),
         cat, _nombreRelisible(p.value(QStringLiteral("stoc_risque"))),
         dateIso(p.value(QStringLiteral("dateexp"))), nature.isEmpty() ? QStringLiteral("Produit") : nature,
         texte(p, "barcode"), texte(p, "devise"), _nombreRelisible(p.value(QStringLiteral("point_acheteur"))),
         _nombreRelisible(p.value(QStringLiteral("point_parrain1"))),
         _nombreRelisible(p.value(QStringLiteral("point_parrain2")))});
  }
  return rows;
}

// Each product is written with all the keys of cles(), in that order, and with the text held in
// its map; a key the map lacks goes out as an empty text.
QByteArray ProduitsExcelService::jsonLot(const QList<ProduitClasseur>& lot) {
  EcrivainJson w;
  w.debutTableau();
  for (const ProduitClasseur& p : lot) {
    w.debutObjet();
    for (const QString& c : cles()) w.cle(c).chaine(p.value(c));
    w.finObjet();
  }
  w.finTableau();
  return w.texte();
}

// The list is taken by value because the coroutine fills in currencies and must keep the rows
// across its suspensions.
QCoro::Task<ResultatImportProduits> ProduitsExcelService::importer(QList<ProduitClasseur> produits,
                                                                   Progression progression) {
  auto& prefs = PreferencesStore::instance();
  ResultatImportProduits r;
  const QString deviseDefaut = prefs.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  // Done before the two paths split, so both see a currency on each product, and sansDevise tells
  // how many had none of their own.
  for (ProduitClasseur& p : produits)
    if (p.value(QStringLiteral("devise")).trimmed().isEmpty()) {
      p.insert(QStringLiteral("devise"), deviseDefaut);
      ++r.sansDevise;
    }
  const int total = int(produits.size());
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString idsuc = prefs.texte(QStringLiteral("idsuc"));

  if (prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui")) {
    r.online = 1;
    for (int debut = 0; debut < total; debut += kLotEnLigne) {
      const QList<ProduitClasseur> lot = produits.mid(debut, kLotEnLigne);
      const ChampsFormulaire champs{{QStringLiteral("idm"), idm},
                                    {QStringLiteral("id_suc"), idsuc},
                                    {QStringLiteral("devise"), deviseDefaut},
                                    {QStringLiteral("data"), QString::fromUtf8(jsonLot(lot))}};
      const ReponseServeur rep = co_await ApiHttp::post(produitsExcelService::kCheminImport, champs,
                                                        horloge::delaiMs(kDelaiEnLigneMs));
      const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
      // A batch that fails adds to neither count and the loop goes on with the next one, so on
      // this path imported plus ignored can be lower than the total.
      if (rep.statutHttp == 200 && doc.isObject() && serveur::status(doc.object())) {
        r.imported += serveur::texte(doc.object().value(QStringLiteral("imported"))).toInt();
        r.ignored += serveur::texte(doc.object().value(QStringLiteral("ignored"))).toInt();
      }
      // The last batch may be short, hence the minimum: batches of 200 over 450 products would
      // report 200, 400 and 450. Progress counts the products handled, whether or not their batch
      // was accepted.
      if (progression) progression(std::min(debut + kLotEnLigne, total), total);
    }
    co_return r;
  }

  // Built once for the whole run, so each batch uses the same day and the same starting stamp,
  // even when the import passes midnight. Milliseconds times 1000 leaves room to add the row
  // index.
  produits_excel_detail::ContexteImport c{idm,
                                          idsuc,
                                          deviseDefaut,
                                          prefs.texte(QStringLiteral("nom")),
                                          prefs.texte(QStringLiteral("email")),
                                          horloge::maintenant().toString(formatsDate::kJourStocke),
                                          horloge::maintenant().toMSecsSinceEpoch() * 1000};
  auto& db = DatabaseService::instance();
  produits_excel_detail::Existant existant =
      produitsExcelService::lireExistant(*co_await db.database(), idm, idsuc);
  // Each batch has its own transaction: when a later one fails, the earlier ones stay written and
  // counted.
  for (int debut = 0; debut < total; debut += kLotLocal) {
    const int fin = std::min(debut + kLotLocal, total);
    // Counts go to a separate result first and are added to r only after the transaction has
    // returned, so r never includes rows that were rolled back.
    ResultatImportProduits lot;
    bool creee = false;
    try {
      db.transaction([&](Executor& t) {
        produitsExcelService::ecrireLot(t, produits, debut, fin, c, existant, lot, creee);
      });
    } catch (const std::exception& e) {
      // The run stops here: the sets' entries of the rolled-back batch no longer matter.
      r.erreur = texteErreur(e);
      break;
    }
    r.imported += lot.imported;
    r.ignored += lot.ignored;
    if (progression) progression(fin, total);
    // Placed after the progress call, so that the new figure can be painted before the next batch
    // blocks the thread.
    co_await produitsExcelService::laisserRespirer();
  }
  co_return r;
}
