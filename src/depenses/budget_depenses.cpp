/*
 * Sums expenses by category and currency and renders the result as a PDF table. The rows come from
 * either the local database or the server, in the same shape, and agreger folds them into a Budget
 * whose sorted lists fix the order of rows and columns. The pdf function only reads that Budget,
 * so both sources give the same document. Failures of the online read leave as exceptions carrying
 * a message fit for display.
 */
#include "depenses/budget_depenses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <algorithm>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "impression/blocs_pdf.h"

namespace budgetDepenses {
namespace {

constexpr QColor kMarine{0x00, 0x20, 0x60};

// Here `fin` is sent as the chosen day itself, unlike lireLocal, which moves its bound to the next
// day.
ChampsFormulaire champs(QDate debut, QDate fin, const QString& idm, const QString& idSuc) {
  return {{QStringLiteral("action"), QStringLiteral("get_budget")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("date_debut"), debut.toString(formatsDate::kJourStocke)},
          {QStringLiteral("date_fin"), fin.toString(formatsDate::kJourStocke)}};
}

double valeurMontant(const QVariant& v) {
  // A native number is used directly; only other values go through text.
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  return lecteurNombre::valeur(v.toString()).value_or(0.0);
}

// The navy band across the page: the firm, and the report's name under it.
class Bandeau : public BlocPdf {
 public:
  explicit Bandeau(QString entreprise) : _entreprise(std::move(entreprise)) {}
  DecoupePdf decouper(double largeur) const override {
    constexpr double kMarge = 10;
    const TexteMesurePdf nom =
        mesurerTextePdf(_entreprise, StylePdf{15, true, false, Qt::white}, largeur - 2 * kMarge);
    const TexteMesurePdf titre = mesurerTextePdf(QStringLiteral("Budget des dépenses"),
                                                 StylePdf{11, false, false, Qt::white}, largeur - 2 * kMarge);
    // Both lines go in a single slice whose height includes the padding: texts of 18 and 13 points
    // give 18 + 13 + 20 = 51, with the title drawn 28 below the top.
    TranchePdf t;
    t.hauteur = nom.hauteur + titre.hauteur + 2 * kMarge;
    // The measured texts and the height are captured by value, since the drawing runs after this
    // method has returned and `t` has been moved.
    t.dessiner = [nom, titre, h = t.hauteur](QPainter& p, double x, double y, double l) {
      p.fillRect(QRectF(x, y, l, h), budgetDepenses::kMarine);
      nom.dessiner(p, x + kMarge, y + kMarge);
      titre.dessiner(p, x + kMarge, y + kMarge + nom.hauteur);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _entreprise;
};

}  // namespace

QString cleCategorie(const QVariant& categorie) {
  // The test does not trim, so a category made only of spaces keeps its own key; cleDevise does
  // trim for its test, yet returns a non-blank currency with its spaces.
  const QString c = categorie.isNull() ? QString() : categorie.toString();
  return c.isEmpty() ? QStringLiteral("(Sans catégorie)") : c;
}

QString cleDevise(const QVariant& devise) {
  const QString d = devise.isNull() ? QString() : devise.toString();
  return d.trimmed().isEmpty() ? QStringLiteral("—") : d;
}

bool avantCodePoint(const QString& a, const QString& b) {
  // UTF-16 order differs from code points only past U+FFFF; compare whole characters.
  const QList<uint> ua = a.toUcs4(), ub = b.toUcs4();
  // This is a strict order, as std::sort requires, and a prefix comes before the longer text.
  // U+1F600 sorts after U+FF01 here, although its first UTF-16 unit, D83D, is smaller.
  return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

Rows lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idSuc) {
  QString sql = QStringLiteral(
      "SELECT categorie, COALESCE(devise, '') AS devise, SUM(montant) AS total FROM depenses "
      "WHERE idm = ?");
  // Values must be appended in the order of the question marks: firm, optional branch, start, end.
  QVariantList args{idm};
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  // Before the day after the end, as text: any time stored after the end day's date still counts.
  sql += QStringLiteral(
      " AND CAST(status AS TEXT) = '0' AND date_operation >= ? AND date_operation < ? "
      "GROUP BY categorie, COALESCE(devise, '')");
  args << debut.toString(formatsDate::kJourStocke) << fin.addDays(1).toString(formatsDate::kJourStocke);
  return DatabaseService::instance().rawQuery(sql, args);
}

// The parameters are taken by value because the coroutine suspends during the request and must not
// depend on the caller's objects.
QCoro::Task<Rows> lireEnLigne(QDate debut, QDate fin, QString idm, QString idSuc) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), budgetDepenses::champs(debut, fin, idm, idSuc),
      horloge::delaiMs(kDelaiMs));
  // The checks go from the outside in: transport, HTTP status, JSON, the server's own verdict,
  // then the list. Each one relies on the previous, and the first to fail gives the message.
  r.leverSiEchec();
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurMeruva(QStringLiteral("Réponse illisible du serveur"));
  const QJsonObject o = doc.object();
  if (!serveur::status(o)) {
    const QString message = serveur::message(o);
    throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Réponse refusée par le serveur") : message);
  }
  if (!o.value(QStringLiteral("data")).isArray()) throw ErreurMeruva(QStringLiteral("Réponse sans données"));
  Rows lignes;
  for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray())
    lignes.append(v.toObject().toVariantMap());
  co_return lignes;
}

Budget agreger(const Rows& lignes) {
  Budget b;
  for (const Row& l : lignes) {
    const QString c = cleCategorie(l.value(QStringLiteral("categorie")));
    const QString d = cleDevise(l.value(QStringLiteral("devise")));
    const double v = valeurMontant(l.value(QStringLiteral("total")));
    // Adding rather than assigning matters because several rows can share a key: a null category
    // with 10 USD and an empty one with 5 USD give a single figure of 15, and 15 in the USD total.
    b.figures[c][d] += v;
    b.totaux[d] += v;
  }
  b.categories = b.figures.keys();
  b.devises = b.totaux.keys();
  // Hash keys come in no particular order, so without these sorts rows and columns could change
  // places between two runs.
  std::sort(b.categories.begin(), b.categories.end(), avantCodePoint);
  std::sort(b.devises.begin(), b.devises.end(), avantCodePoint);
  return b;
}

QByteArray pdf(const Budget& b, const EnteteBudget& e, int* pages) {
  DocumentPdf doc(FormatPdf::a4().avecMarge(20));
  doc.setTitre(QStringLiteral("Budget des dépenses"));
  doc.ajouterBloc(std::make_unique<Bandeau>(e.entreprise));
  doc.ajouterBloc(std::make_unique<EspacePdf>(8));
  doc.ajouterBloc(std::make_unique<TextePdf>(
      QStringLiteral("Succursale : ") + e.succursale + QStringLiteral("    Période : ") +
          e.debut.toString(formatsDate::kJour) + QStringLiteral(" → ") + e.fin.toString(formatsDate::kJour),
      StylePdf{10}));
  doc.ajouterBloc(std::make_unique<TextePdf>(
      QStringLiteral("Édité le ") + e.edition.toString(formatsDate::kMomentStockeMinute), StylePdf{9}));
  doc.ajouterBloc(std::make_unique<EspacePdf>(8));
  std::vector<ColonnePdf> colonnes{{QStringLiteral("Catégorie"), 0, 2, AlignementPdf::gauche}};
  for (const QString& d : b.devises) colonnes.push_back({d, 0, 1, AlignementPdf::droite});
  // The document keeps the table and `t` refers to it, so its rows have to be added before
  // produire is called.
  auto& t = doc.ajouter<TableauPdf>(std::move(colonnes));
  t.styleEntete = StylePdf{9, true, false, Qt::white};
  t.styleCorps = StylePdf{9};
  t.fondEntete = kMarine;
  t.couleurBordure = QColor(0xE0, 0xE0, 0xE0);
  t.zebre = true;
  for (const QString& c : b.categories) {
    QStringList l{c};
    for (const QString& d : b.devises) {
      const double v = b.montant(c, d);
      // A pair with no expense reads as 0, so it shows the same dash as a sum that comes to
      // exactly zero. The TOTAL row below has no such case and prints its zeros.
      l << (v == 0 ? QStringLiteral("-") : montants::formatFr(v));
    }
    t.ajouterLigne(l);
  }
  QStringList total{QStringLiteral("TOTAL")};
  for (const QString& d : b.devises) total << montants::formatFr(b.totaux.value(d));
  t.ajouterLigne(total);
  QByteArray octets = doc.produire();
  // The page count is read after produire, once the layout has been done.
  if (pages) *pages = doc.nombrePages();
  return octets;
}

}  // namespace budgetDepenses
