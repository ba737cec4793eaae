/*
 * Turns rows of savings-card operations and expenses into figures per currency, then lays those
 * figures out as PDF documents. The calculating functions come first and the document builders
 * call them on the same rows, so a table and its totals agree. Amounts in different currencies are
 * kept apart throughout, and no conversion takes place. Nothing is stored between calls: the
 * period, the rows, the print context and the current time all come in as arguments, and the
 * caller owns the document returned.
 */
#include "secteurs/epargne_cartes/rapports_epargne.h"

#include <algorithm>

#include "core/monnaie.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"

namespace rapportsEpargne {
namespace {
using carnetEpargne::nombre;
using carnetEpargne::texte;

double valeur(const Row& r, const char* cle) { return nombre(r.value(QLatin1String(cle))); }

// The index of `devise` in `liste`, appended when first met.
template <typename T>
T& entree(QList<T>& liste, const QString& devise) {
  // The match is exact, so "USD" and "usd" would be two entries. The returned reference points
  // into the list and holds only until the next append, which is why callers finish with it before
  // asking for another currency.
  for (T& e : liste)
    if (e.devise == devise) return e;
  liste.append(T{});
  liste.last().devise = devise;
  return liste.last();
}

std::unique_ptr<BlocPdf> texteSimple(const QString& t) { return std::make_unique<TextePdf>(t); }
}  // namespace

QList<QPair<QString, double>> totauxParDevise(const Rows& operations) {
  monnaie::Sommes t;
  // The operation code is not looked at: a deposit of 100 and a withdrawal of 30 in one currency
  // total 130. Pass rows of a single kind when the total has to mean something.
  for (const Row& r : operations) t.ajouter(texte(r, "devise"), valeur(r, "montant"));
  return t.liste();
}

QList<Situation> situation(const Rows& operations) {
  QList<Situation> s;
  for (const Row& r : operations) {
    // The entry is created before the code is examined, so a currency seen only on card sales
    // still gets its column in the report, with nothing added to it.
    Situation& e = entree(s, texte(r, "devise"));
    const QString op = texte(r, "operation");
    const double m = valeur(r, "montant");
    if (op == QLatin1String("depot"))
      e.depots += m;
    else if (op == QLatin1String("retrait"))
      e.retraits += m;
    else if (op == QLatin1String("frais"))
      e.frais += m;
  }
  return s;
}

QList<Profit> profit(const Rows& operations, const Rows& depenses) {
  QList<Profit> p;
  for (const Row& r : operations) {
    const QString op = texte(r, "operation");
    // The entry is requested only for fees and card sales, so a currency that has only deposits or
    // withdrawals is absent from the result.
    if (op == QLatin1String("frais") || op == QLatin1String("carte"))
      entree(p, texte(r, "devise")).entrees += valeur(r, "montant");
  }
  // Expenses carry their amount under "total", not "montant". With fees of 5, a card sale of 2 and
  // an expense of 3 in one currency, entrees gains 7 and sorties 3. A currency met only here is
  // appended after those of the operations.
  for (const Row& d : depenses) entree(p, texte(d, "devise")).sorties += valeur(d, "total");
  return p;
}

rapportPdf::Paires statistiquesAgent(const Rows& operations) {
  // One currency's figures: its sums per operation code, in the order met.
  struct ChiffresDevise {
    QString devise;
    QList<QPair<QString, double>> codes;
    double cartes = 0, mises = 0;
    // A code that never occurred counts as 0, which lets the savings total be computed for an
    // agent with, say, deposits but no withdrawals.
    double code(const char* c) const {
      for (const auto& [k, v] : codes)
        if (k == QLatin1String(c)) return v;
      return 0;
    }
  };
  QList<ChiffresDevise> devises;
  int vendues = 0;
  for (const Row& r : operations) {
    ChiffresDevise& d = entree(devises, texte(r, "devise"));
    const QString op = texte(r, "operation");
    const double m = valeur(r, "montant");
    // A list searched in sequence, rather than a sorted map, keeps the codes in the order they
    // first appear, and the printed lines follow that order.
    auto it = std::find_if(d.codes.begin(), d.codes.end(), [&](const auto& p) { return p.first == op; });
    if (it == d.codes.end())
      d.codes.append({op, m});
    else
      it->second += m;
    // A card sale is also summed under its own code above, so its amount shows on both the "carte"
    // line and the "Valeur cartes" line. The number sold runs across all currencies.
    if (op == QLatin1String("carte")) {
      d.cartes += m;
      ++vendues;
    }
    // The stake is added for every row, whatever its operation code.
    d.mises += valeur(r, "mise");
  }
  rapportPdf::Paires lignes;
  for (const ChiffresDevise& d : devises) {
    const QString suffixe = QStringLiteral(" (") + d.devise + QLatin1Char(')');
    for (const auto& [code, somme] : d.codes)
      lignes.append({code + suffixe, montants::formatMontant(somme, d.devise)});
    // Deposits of 100, withdrawals of 30 and fees of 5 print 65. Card sales do not enter this
    // figure.
    lignes.append({QStringLiteral("Total épargne") + suffixe,
                   montants::formatMontant(d.code("depot") - d.code("retrait") - d.code("frais"), d.devise)});
    lignes.append({QStringLiteral("Valeur cartes") + suffixe, montants::formatMontant(d.cartes, d.devise)});
    lignes.append({QStringLiteral("Somme des mises") + suffixe, montants::formatMontant(d.mises, d.devise)});
  }
  // Added outside the loop, so the result has at least this line, reading 0 when there are no
  // operations.
  lignes.append({QStringLiteral("Cartes vendues"), QString::number(vendues)});
  return lignes;
}

QString periode(const QString& du, const QString& au) { return du + QStringLiteral(" au ") + au; }

std::unique_ptr<DocumentPdf> documentOperations(const carnetEpargne::ContextePdf& c, const QString& titre,
                                                const QString& du, const QString& au, const Rows& operations,
                                                const QDateTime& maintenant) {
  QList<QStringList> lignes;
  int n = 1;
  // Each row's five cells must stay in the order of the five columns declared below. Numbering
  // starts at 1 and follows the order of the rows received.
  for (const Row& r : operations)
    lignes.append({QString::number(n++), texte(r, "date_operation"), texte(r, "membre"), texte(r, "numero"),
                   montants::formatMontant(valeur(r, "montant"), texte(r, "devise"))});
  auto doc = carnetEpargne::document();
  doc->ajouterBloc(carnetEpargne::barreTitre(c, titre));
  doc->ajouterBloc(carnetEpargne::blocInfos(
      c, {{QStringLiteral("Période"), periode(du, au)}, {QStringLiteral("Agent"), c.user}}, maintenant));
  doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("#"), false, 0.5},
                                        {QStringLiteral("Date"), false, 1.2},
                                        {QStringLiteral("Membre"), false, 2},
                                        {QStringLiteral("N° carte"), false, 1},
                                        {QStringLiteral("Montant"), true, 1.4}},
                                       lignes, 9, 9));
  // The deposits' totals carry no currency after them: the label names it.
  rapportPdf::Paires t;
  for (const auto& [devise, total] : totauxParDevise(operations))
    t.append({QStringLiteral("Total ") + devise, montants::formatFr(total)});
  if (!t.isEmpty()) doc->ajouterBloc(rapportPdf::totaux(t));
  return doc;
}

std::unique_ptr<DocumentPdf> documentSituation(const carnetEpargne::ContextePdf& c, const QString& du,
                                               const QString& au, const Rows& operations,
                                               const QDateTime& maintenant) {
  auto doc = carnetEpargne::document();
  doc->ajouterBloc(carnetEpargne::barreTitre(c, QStringLiteral("Situation globale")));
  doc->ajouterBloc(carnetEpargne::blocInfos(
      c, {{QStringLiteral("Période"), periode(du, au)}, {QStringLiteral("Agent"), c.user}}, maintenant));
  const QList<Situation> s = situation(operations);
  // With no operations there are no currency columns to build, so the document ends after its
  // heading and this sentence.
  if (s.isEmpty()) {
    doc->ajouterBloc(texteSimple(QStringLiteral("Aucune opération sur la période.")));
    return doc;
  }
  QList<rapportPdf::ColonneRapport> colonnes{{QStringLiteral("Rubrique"), false, 1.2}};
  // Each row starts with its label, and the loop adds one column and one cell per row for each
  // currency. Two currencies thus give three columns and three cells in every row. The indexes 0
  // to 3 below depend on this order.
  QList<QStringList> lignes{{QStringLiteral("Dépôt")},
                            {QStringLiteral("Retrait")},
                            {QStringLiteral("Frais")},
                            {QStringLiteral("Solde")}};
  for (const Situation& e : s) {
    colonnes.append({e.devise, true, 1});
    lignes[0] << montants::formatMontant(e.depots, e.devise);
    lignes[1] << montants::formatMontant(e.retraits, e.devise);
    lignes[2] << montants::formatMontant(e.frais, e.devise);
    lignes[3] << montants::formatMontant(e.solde(), e.devise);
  }
  doc->ajouterBloc(rapportPdf::tableau(colonnes, lignes, 9, 9));
  return doc;
}

std::unique_ptr<DocumentPdf> documentProfit(const carnetEpargne::ContextePdf& c, const QString& du,
                                            const QString& au, const Rows& operations, const Rows& depenses,
                                            const QDateTime& maintenant) {
  auto doc = carnetEpargne::document();
  doc->ajouterBloc(carnetEpargne::barreTitre(c, QStringLiteral("Rapport de profit")));
  doc->ajouterBloc(
      carnetEpargne::blocInfos(c,
                               {{QStringLiteral("Période"), periode(du, au)},
                                {QStringLiteral("Agent"), c.user},
                                {QStringLiteral("Entrées"), QStringLiteral("Frais + achats de cartes")},
                                {QStringLiteral("Sorties"), QStringLiteral("Dépenses")}},
                               maintenant));
  const QList<Profit> p = profit(operations, depenses);
  // This can be reached with operations present: a period holding only deposits and withdrawals,
  // without expenses, yields no entry.
  if (p.isEmpty()) {
    doc->ajouterBloc(texteSimple(QStringLiteral("Aucune donnée sur la période.")));
    return doc;
  }
  QList<rapportPdf::ColonneRapport> colonnes{{QStringLiteral("Rubrique"), false, 1.2}};
  // Same construction as in documentSituation: indexes 0 to 2 below rely on the order of these
  // labels, and each currency must extend all three rows.
  QList<QStringList> lignes{
      {QStringLiteral("Entrées")}, {QStringLiteral("Sorties")}, {QStringLiteral("Bénéfice")}};
  for (const Profit& e : p) {
    colonnes.append({e.devise, true, 1});
    lignes[0] << montants::formatMontant(e.entrees, e.devise);
    lignes[1] << montants::formatMontant(e.sorties, e.devise);
    lignes[2] << montants::formatMontant(e.benefice(), e.devise);
  }
  doc->ajouterBloc(rapportPdf::tableau(colonnes, lignes, 9, 9));
  return doc;
}

std::unique_ptr<DocumentPdf> documentAgent(const carnetEpargne::ContextePdf& c, const QString& agent,
                                           const QString& du, const QString& au, const Rows& operations,
                                           const QDateTime& maintenant) {
  QList<QStringList> lignes;
  int n = 1;
  for (const Row& r : operations) {
    // The stake and the amount of a row are both formatted in that row's own currency, so one
    // table can mix currencies.
    const QString devise = texte(r, "devise");
    lignes.append({QString::number(n++), texte(r, "date_operation"), texte(r, "membre"), texte(r, "numero"),
                   montants::formatMontant(valeur(r, "mise"), devise), texte(r, "operation"),
                   montants::formatMontant(valeur(r, "montant"), devise)});
  }
  auto doc = carnetEpargne::document();
  doc->ajouterBloc(carnetEpargne::barreTitre(c, QStringLiteral("Rapport des opérations par agent")));
  // "Agent" is here the person reported on, taken from the argument, whereas the other reports
  // print the user of the context.
  doc->ajouterBloc(
      carnetEpargne::blocInfos(c,
                               {{QStringLiteral("Agent"), agent},
                                {QStringLiteral("Période"), periode(du, au)},
                                {QStringLiteral("Opérations"), QString::number(operations.size())}},
                               maintenant));
  doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("#"), false, 0.5},
                                        {QStringLiteral("Date"), false, 1.2},
                                        {QStringLiteral("Membre"), false, 1.8},
                                        {QStringLiteral("N°"), false, 0.8},
                                        {QStringLiteral("Mise"), true, 1.2},
                                        {QStringLiteral("Opération"), false, 1},
                                        {QStringLiteral("Montant"), true, 1.3}},
                                       lignes, 8, 8));
  doc->ajouter<EspacePdf>(10);
  doc->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Statistiques"), StylePdf{11, true}));
  doc->ajouter<EspacePdf>(4);
  QList<QStringList> stats;
  // No empty case is needed, since the statistics contain at least the count of cards sold.
  for (const auto& [l, v] : statistiquesAgent(operations)) stats.append({l, v});
  doc->ajouterBloc(rapportPdf::tableau(
      {{QStringLiteral("Indicateur"), false, 2}, {QStringLiteral("Valeur"), true, 1}}, stats, 9, 9));
  return doc;
}
}  // namespace rapportsEpargne
