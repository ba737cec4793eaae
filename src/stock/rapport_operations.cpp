/*
 * Reads the stock movements of a period, shapes them into a table and draws it as a PDF with a
 * heading and totals per currency. lireLocal fetches one row more than kLimite, limiter cuts the
 * surplus and sets the flag the heading prints, and pdf then works from the filled Donnees alone,
 * without the database. The labels of types() steer both the SQL filter and the optional columns.
 * colonnes and cellules take the same switches and must change together, since a cell meets its
 * heading by position alone.
 */
#include "stock/rapport_operations.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPainter>

#include "core/en_texte.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_pdf.h"
#include "stock/stock_service.h"

namespace rapportOperations {

// The labels are also keys: operationDuType, transferts and avecMotif compare against these exact
// strings, accents included, so a reworded label has to change there too.
const QStringList& types() {
  static const QStringList t{QStringLiteral("Entrées Stock"),    QStringLiteral("Sorties Stock"),
                             QStringLiteral("Transferts Stock"), QStringLiteral("Stock Perdu"),
                             QStringLiteral("Stock Avarie"),     QStringLiteral("Toutes")};
  return t;
}

QString operationDuType(const QString& type) {
  static const QHash<QString, QString> ops{{QStringLiteral("Entrées Stock"), QStringLiteral("Entree")},
                                           {QStringLiteral("Sorties Stock"), QStringLiteral("Sortie")},
                                           {QStringLiteral("Transferts Stock"), QStringLiteral("Transfert")},
                                           {QStringLiteral("Stock Perdu"), QStringLiteral("Perdu")},
                                           {QStringLiteral("Stock Avarie"), QStringLiteral("Avarie")}};
  // A label without an entry, "Toutes" among them, gives an empty string, which lireLocal takes as
  // no filter on the operation.
  return ops.value(type);
}

namespace stockRapportOperations {
namespace {
bool transferts(const QString& type) { return type == QLatin1String("Transferts Stock"); }

bool avecMotif(const QString& type) {
  return type == QLatin1String("Sorties Stock") || type == QLatin1String("Stock Perdu") ||
         type == QLatin1String("Stock Avarie") || type == QLatin1String("Toutes");
}

// Falls back on the branch id when the name reads as empty, so the cell still tells which branch
// it was.
QString nomSuccursale(const Row& l) {
  const QString nom = enTexte::champ(l, "succursale");
  return nom.isEmpty() ? enTexte::champ(l, "id_suc") : nom;
}

// An unreadable date prints as stored: today's date there would be a false date on paper.
QString date(const Row& l) {
  const QString brut = enTexte::champ(l, "date_operation");
  // The day is the first ten characters: "2024-03-05 14:20:00" is cut to "2024-03-05" before
  // parsing, and the time is not printed.
  const QDate d = QDate::fromString(brut.left(10), Qt::ISODate);
  return d.isValid() ? d.toString(formatsDate::kJour) : brut;
}

QString affichageDate(const QString& iso) {
  const QDate d = QDate::fromString(iso, Qt::ISODate);
  return d.isValid() ? d.toString(formatsDate::kJour) : iso;
}
}  // namespace
}  // namespace stockRapportOperations

// An admin's "Transferts Stock" gets 3 + 2 + 4 + 2 = 11 headings and no Motif; a non-admin's
// "Stock Perdu" over all branches gets 3 + 4 + 1 + 1 = 9.
QStringList colonnes(bool admin, const QString& type, bool toutesSuccursales) {
  QStringList c{QStringLiteral("#"), QStringLiteral("Produit"), QStringLiteral("Qté")};
  if (admin) c << QStringLiteral("PA") << QStringLiteral("Total PA");
  c << QStringLiteral("Opération") << QStringLiteral("en gros") << QStringLiteral("Utilisateur")
    << QStringLiteral("Date");
  // Transfers win over the all-branches switch, because Provenance already names the row's branch
  // and a Succursale column would repeat it.
  if (stockRapportOperations::transferts(type))
    c << QStringLiteral("Provenance") << QStringLiteral("Destination");
  else if (toutesSuccursales)
    c << QStringLiteral("Succursale");
  if (stockRapportOperations::avecMotif(type)) c << QStringLiteral("Motif");
  return c;
}

QStringList cellules(const Row& l, int rang, bool admin, const QString& type, bool toutesSuccursales) {
  // An unreadable number prints as a formatted 0; leaving the cell out would shift the following
  // ones under the wrong headings.
  auto nombre = [&l](const char* cle) {
    return montants::formatFr(lecteurNombre::valeur(l.value(QLatin1String(cle))).value_or(0));
  };
  QStringList c{QString::number(rang), enTexte::champ(l, "produit"), nombre("qte")};
  if (admin) c << nombre("pa") << nombre("tot_pa");
  c << enTexte::champ(l, "operation") << enTexte::champ(l, "qte_gros") << enTexte::champ(l, "user")
    << stockRapportOperations::date(l);
  if (stockRapportOperations::transferts(type))
    c << stockRapportOperations::nomSuccursale(l) << enTexte::champ(l, "destination_nom");
  else if (toutesSuccursales)
    c << stockRapportOperations::nomSuccursale(l);
  if (stockRapportOperations::avecMotif(type)) c << enTexte::champ(l, "motif");
  return c;
}

// Sums qte and tot_pa in one pass. `rang` maps a currency to its index in `t`, which stays right
// when append moves the list's storage. Rows in USD, FC, USD give USD index 0 and FC index 1, and
// the third row adds to entry 0.
QList<TotalDevise> totaux(const Rows& lignes, const QString& deviseDefaut) {
  QList<TotalDevise> t;
  QHash<QString, qsizetype> rang;
  for (const Row& l : lignes) {
    QString devise = enTexte::champ(l, "devise");
    if (devise.isEmpty()) devise = deviseDefaut;
    auto it = rang.constFind(devise);
    if (it == rang.cend()) {
      it = rang.insert(devise, t.size());
      t.append({devise, 0, 0});
    }
    t[*it].quantite += lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0);
    t[*it].montant += lecteurNombre::valeur(l.value(QStringLiteral("tot_pa"))).value_or(0);
  }
  return t;
}

Rows lireLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& debut,
               const QString& fin, const QString& type) {
  // The text range lets the journal's (idm, id_suc, date_operation) index narrow the read; date()
  // then keeps only readable dates inside the period.
  const QDate jourApres = QDate::fromString(fin, Qt::ISODate).addDays(1);
  // Currency and branch names come from subqueries with LIMIT 1 rather than joins: a missing match
  // gives NULL, and a duplicate barcode cannot multiply a movement and inflate the totals.
  // COALESCE makes tot_pa 0 when the quantity or price is NULL.
  QString sql = QStringLiteral(
      "SELECT e.produit, e.qte, e.pa, COALESCE(e.qte, 0) * COALESCE(e.pa, 0) AS tot_pa, e.operation, "
      "e.qte_gros, e.motif, e.user, e.date_operation, e.id_suc, e.destination, "
      "(SELECT p.devise FROM produits p WHERE p.idm = e.idm AND p.barcode = e.barcode LIMIT 1) AS devise, "
      "(SELECT s.nom_succursal FROM succursal s WHERE s.id_suc = e.id_suc AND s.idm = e.idm LIMIT 1) "
      "AS succursale, "
      "(SELECT s.nom_succursal FROM succursal s WHERE s.id_suc = e.destination AND s.idm = e.idm LIMIT 1) "
      "AS destination_nom "
      "FROM entre_sorties e WHERE e.idm = ? AND CAST(e.status AS TEXT) = '0' AND e.date_operation >= ? "
      "AND e.date_operation < ? AND date(e.date_operation) BETWEEN ? AND ?");
  // Bound in the order of the question marks. For a `fin` of 2024-03-31 the excluded upper bound
  // is 2024-04-01, so a movement stamped 2024-03-31 18:20:00 still counts. A `fin` that is not a
  // date serves as the bound itself.
  QVariantList args{idm, debut, jourApres.isValid() ? jourApres.toString(Qt::ISODate) : fin, debut, fin};
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND e.id_suc = ?");
    args << idSuc;
  }
  const QString op = operationDuType(type);
  if (!op.isEmpty()) {
    sql += QStringLiteral(" AND e.operation = ?");
    args << op;
  }
  // The id settles the order of movements that share a timestamp.
  sql += QStringLiteral(" ORDER BY e.date_operation DESC, e.id DESC LIMIT ?");
  // The extra row lets limiter tell a full report from a cut one.
  args << kLimite + 1;
  return db.rawQuery(sql, args);
}

// Exactly 5000 rows leave the flag false; 5001 set it and lose the last one. The flag is taken
// before the resize, as the size no longer tells afterwards.
void limiter(Donnees& d) {
  d.limite = d.lignes.size() > kLimite;
  if (d.limite) d.lignes.resize(kLimite);
}

namespace stockRapportOperations {
namespace {
// The firm on the left, the report's own lines on the right, aligned right.
class Entete : public BlocPdf {
 public:
  explicit Entete(const Donnees& d) {
    _gauche = {{d.entreprise, 16, true, false},
               {QStringLiteral("Succursale: ") + d.succursale, 10, false, false},
               {QStringLiteral("Adresse: ") + d.adresse, 10, false, false},
               {QStringLiteral("Téléphone: ") + d.telephone, 10, false, false}};
    _droite = {
        {QStringLiteral("Rapport des Opérations Stock"), 14, true, false},
        {QStringLiteral("Type: ") + d.type, 10, false, false},
        {QStringLiteral("Agent: ") + d.agent, 10, false, false},
        {QStringLiteral("Date: ") + d.genereLe, 10, false, false},
        {QStringLiteral("Période: ") + affichageDate(d.debut) + QStringLiteral(" - ") + affichageDate(d.fin),
         10, false, false}};
    // The sentence carries the figure as plain text, so it has to follow any change of kLimite.
    if (d.limite)
      _droite.append({QStringLiteral("Rapport limité aux 5000 premières lignes"), 10, false, true});
  }
  // Yields the heading as one slice, as tall as the taller column plus 6. The width is ignored
  // because lines are elided, not wrapped. The drawing function keeps `this`, so the block must
  // outlive the drawing.
  DecoupePdf decouper(double) const override {
    auto hauteur = [](const QList<Ligne>& ls) {
      double h = 0;
      for (const auto& l : ls)
        h += QFontMetricsF(polices_pdf::police(l.taille, l.gras), appareilMesurePdf()).height();
      return h;
    };
    const double h = std::max(hauteur(_gauche), hauteur(_droite));
    DecoupePdf d;
    d.tranches.push_back(TranchePdf{h + 6, [this](QPainter& p, double x, double y, double l) {
                                      colonne(p, _gauche, x, y, l / 2, Qt::AlignLeft);
                                      colonne(p, _droite, x + l / 2, y, l / 2, Qt::AlignRight);
                                    }});
    return d;
  }

 private:
  struct Ligne {
    QString texte;
    double taille;
    bool gras;
    bool rouge;
  };
  // Uses the same fonts and measuring device as decouper, so the lines fit the height reserved
  // there.
  static void colonne(QPainter& p, const QList<Ligne>& ls, double x, double y, double l, Qt::Alignment a) {
    for (const auto& li : ls) {
      const QFont f = polices_pdf::police(li.taille, li.gras);
      const QFontMetricsF m(f, appareilMesurePdf());
      p.setFont(f);
      p.setPen(li.rouge ? QColor(0xC6, 0x28, 0x28) : QColor(0x21, 0x21, 0x21));
      p.drawText(QRectF(x, y, l, m.height()), a | Qt::AlignVCenter,
                 m.elidedText(li.texte, Qt::ElideRight, l));
      y += m.height();
    }
  }
  QList<Ligne> _gauche, _droite;
};

double poids(const QString& colonne) {
  static const QHash<QString, double> poids{
      {QStringLiteral("#"), 0.45},        {QStringLiteral("Produit"), 2.1},
      {QStringLiteral("Qté"), 0.8},       {QStringLiteral("PA"), 0.8},
      {QStringLiteral("Opération"), 1.2}, {QStringLiteral("Utilisateur"), 1.2},
      {QStringLiteral("Date"), 1.15},     {QStringLiteral("Motif"), 1.5},
      {QStringLiteral("en gros"), 0.8}};
  // Headings not listed, such as Total PA, Succursale or Provenance, weigh 1.
  return poids.value(colonne, 1);
}

bool droite(const QString& colonne) {
  return colonne == QStringLiteral("Qté") || colonne == QLatin1String("PA") ||
         colonne == QLatin1String("Total PA");
}
}  // namespace
}  // namespace stockRapportOperations

QByteArray pdf(const Donnees& d) {
  auto doc = rapportPdf::document(QStringLiteral("Rapport des Opérations Stock"));
  doc->ajouterBloc(std::make_unique<stockRapportOperations::Entete>(d));
  doc->ajouter<FiletPdf>(1.5, QColor(0x21, 0x21, 0x21), false, 4);
  QList<rapportPdf::ColonneRapport> cols;
  for (const QString& c : colonnes(d.admin, d.type, d.toutesSuccursales))
    cols.append({c, stockRapportOperations::droite(c), stockRapportOperations::poids(c)});
  QList<QStringList> lignes;
  lignes.reserve(d.lignes.size());
  for (int i = 0; i < d.lignes.size(); ++i)
    lignes.append(cellules(d.lignes.at(i), i + 1, d.admin, d.type, d.toutesSuccursales));
  doc->ajouterBloc(rapportPdf::tableau(cols, std::move(lignes)));
  QList<QStringList> lignesTotaux;
  // Totals cover the rows in `d.lignes`, so after limiter has cut a report they sum what is
  // printed, not the whole period.
  for (const TotalDevise& t : totaux(d.lignes, d.deviseDefaut))
    lignesTotaux.append({t.devise, montants::formatFr(t.quantite), montants::formatFr(t.montant)});
  doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("Devise"), false, 1},
                                        {QStringLiteral("Quantité"), true, 1},
                                        {QStringLiteral("Montant Total"), true, 1}},
                                       std::move(lignesTotaux)));
  const StylePdf signature{10, true, false, QColor(0x21, 0x21, 0x21), AlignementPdf::droite};
  doc->ajouter<TextePdf>(QStringLiteral("Signature"), signature);
  doc->ajouter<EspacePdf>(30);
  doc->ajouter<TextePdf>(d.agent,
                         StylePdf{10, false, false, QColor(0x21, 0x21, 0x21), AlignementPdf::droite});
  return doc->produire();
}

}  // namespace rapportOperations
