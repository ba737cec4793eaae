/*
 * Builds the customer reports: it reads or receives sales, debt, delivery and loyalty rows,
 * reduces them to totals, and lays them out as a Cadre of header pairs, columns, text cells and
 * totals that produire() turns into PDF bytes. The three customer lists go straight from rows to a
 * finished Liste, while the turnover and loyalty functions stop at the Cadre and leave the
 * rendering to the caller. For turnover the order is sourcesLocales() or sourcesEnLigne(), then
 * grouper(), then appliquerRemise(), then cadreCA(), because each step reads what the one before
 * it filled. For loyalty, grouperFidelite() merges the rows per customer and prices the remaining
 * points with computeEquiv() before cadreFideliteGlobal() prints them. No state is kept between
 * calls: database, settings, rates and clock values come in as arguments, except that
 * ReglagesFidelite::lire() reads the preferences store.
 */
#include "clients/rapports_clients.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "clients/credit_service.h"
#include "core/conversion_devise.h"
#include "core/en_texte.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "impression/rapport_pdf.h"

namespace rapportsClients {
namespace {

QString maintenantTexte(const QDateTime& t) { return t.toString(formatsDate::kMomentStockeMinute); }

}  // namespace

// ---- the frame ----

QByteArray produire(const Cadre& c, int* pages) {
  // The blocks appear in the order they are added: title bar, header pairs, table, totals. Each
  // row of c.lignes is expected to hold one cell per entry of c.colonnes, which the builders below
  // ensure by adding optional columns and their cells under the same condition.
  auto doc = rapportPdf::document(c.titre, QStringLiteral("Page %1/%2"));
  doc->ajouterBloc(rapportPdf::barreTitre(c.entreprise, c.succursale, c.titre));
  doc->ajouterBloc(rapportPdf::infos(c.infos));
  QList<rapportPdf::ColonneRapport> colonnes;
  for (const Colonne& col : c.colonnes) colonnes.append({col.titre, col.droite, col.poids});
  doc->ajouterBloc(rapportPdf::tableau(colonnes, c.lignes, c.taillePolice));
  doc->ajouterBloc(rapportPdf::totaux(c.totaux));
  QByteArray pdf = doc->produire();
  // The page count is read after doc->produire(), once the document has been laid out; a null
  // pointer means the caller does not want it.
  if (pages) *pages = doc->nombrePages();
  return pdf;
}

// ---- customer lists ----

QString sucLabel(const QString& idSuc, const QHash<QString, QString>& nomsSuc, const QString& idSucPropre,
                 const QString& nomSucPropre) {
  // The cases run from general to specific: an empty id means every branch, then the known names
  // are searched, then the device's own branch, whose name may be missing from the map. An id that
  // matches nothing is shown as it is, so the label is not blank.
  if (idSuc.isEmpty()) return QStringLiteral("Toutes");
  if (nomsSuc.contains(idSuc)) return nomsSuc.value(idSuc);
  if (idSuc == idSucPropre && !nomSucPropre.isEmpty()) return nomSucPropre;
  return idSuc;
}

// An empty idSuc keeps all the rows, the same convention as in sucLabel(). Otherwise the id is
// compared as exact text, and the order of the rows is preserved, which the stable sorts of the
// lists rely on for ties.
Rows clientsForReport(const Rows& charges, const QString& idSuc) {
  if (idSuc.isEmpty()) return charges;
  Rows r;
  for (const Row& c : charges)
    if (enTexte::champ(c, "id_suc") == idSuc) r.append(c);
  return r;
}

// SQLite's 'now' is in UTC, so around New Year this year can differ from the one on the local
// clock. strftime gives text, hence the cast; an empty result falls through the default values to
// 0.
int anneeUtcBase(Executor& db) {
  return db.rawQuery(QStringLiteral("SELECT CAST(strftime('%Y', 'now') AS INTEGER) AS a"))
      .value(0)
      .value(QStringLiteral("a"))
      .toInt();
}

// The range is half open: from 1 January of annee up to, but excluding, 1 January of the next
// year. Dates are compared as text, so a 31 December value that carries a time of day is still
// counted, which a "<= 31 December" bound would lose. The status is cast to text so that 0 stored
// as a number and '0' stored as text both match. Tax is added here, unlike in sourcesLocales().
QHash<QString, double> caAnnee(Executor& db, const QString& idm, int annee) {
  // One grouped read instead of one query per customer: the same sums, keyed by the exact name.
  const Rows rows = db.rawQuery(
      QStringLiteral("SELECT client, SUM(COALESCE(tot_pv, 0) - COALESCE(remise, 0) + COALESCE(tva, 0)) AS ca "
                     "FROM ventes WHERE idm = ? AND CAST(status AS TEXT) IN ('0', '5') "
                     "AND date_operation >= ? AND date_operation < ? GROUP BY client"),
      {idm, QStringLiteral("%1-01-01").arg(annee), QStringLiteral("%1-01-01").arg(annee + 1)});
  // A customer without a matching sale has no entry; the lists read the map with value(), which
  // then gives 0.
  QHash<QString, double> ca;
  for (const Row& r : rows) ca.insert(enTexte::champ(r, "client"), lecteurNombre::champ(r, "ca"));
  return ca;
}

namespace {
// Header pairs shared by the three lists. The period line exists only when periode is set, and
// libelleNombre names what n counts, customers in two lists and orders in the third.
Paires infosListe(const EnteteListe& e, std::optional<QString> periode, const QString& libelleNombre, int n) {
  Paires p{{QStringLiteral("Adresse"), e.adresse},
           {QStringLiteral("Tél"), e.telephone},
           {QStringLiteral("Agent"), e.agent},
           {QStringLiteral("Date"), maintenantTexte(e.maintenant)}};
  if (periode) p.append({QStringLiteral("Période"), *periode});
  p.append({QStringLiteral("Succursale"), e.succursale});
  p.append({libelleNombre, QString::number(n)});
  return p;
}

// Closes a list once its rows and totals are complete, since the row count and the PDF are both
// taken from c at this point. The message stays unset here; the lists set it on their early
// return, when there is nothing to print and no PDF is made.
Liste finirListe(Cadre c, const QString& nomFichier) {
  Liste l;
  l.lignes = int(c.lignes.size());
  l.nomFichier = nomFichier;
  l.pdf = produire(c);
  return l;
}
}  // namespace

// The rows are taken by value because they are sorted in place, which must not reorder the
// caller's list.
Liste listeClients(const EnteteListe& e, Rows clients, const QHash<QString, double>& ca) {
  if (clients.isEmpty()) return {{}, QStringLiteral("Aucun client à afficher."), {}, 0};
  // Case is ignored, and names that differ only by case keep their incoming order. The comparison
  // is by character code and not by language rules, so a name starting with "É" comes after those
  // starting with "Z".
  std::stable_sort(clients.begin(), clients.end(), [](const Row& a, const Row& b) {
    return enTexte::champ(a, "client").toLower() < enTexte::champ(b, "client").toLower();
  });
  Cadre c{e.entreprise, e.nomSuccursale, QStringLiteral("Liste des clients")};
  c.infos = infosListe(e, std::nullopt, QStringLiteral("Clients"), int(clients.size()));
  c.colonnes = {{QStringLiteral("#"), false, 0.4},
                {QStringLiteral("Client"), false, 2},
                {QStringLiteral("Tél"), false, 1.3},
                {QStringLiteral("Email"), false, 1.8},
                {QStringLiteral("Adresse"), false, 1.8}};
  // This condition must stay the same as the one that adds the cell in the loop and the one that
  // adds the total, or the rows and the header would no longer have the same width.
  if (e.avecCA) c.colonnes.append({QStringLiteral("C.A."), true, 1.3});
  double total = 0;
  for (int i = 0; i < clients.size(); ++i) {
    const Row& r = clients[i];
    QStringList l{QString::number(i + 1), enTexte::champ(r, "client"), enTexte::champ(r, "tel"),
                  enTexte::champ(r, "email"), enTexte::champ(r, "adresse")};
    if (e.avecCA) {
      // The lookup uses the name exactly as stored, without trimming or lowering, because
      // caAnnee() keys its map by that same text.
      const double v = ca.value(enTexte::champ(r, "client"));
      total += v;
      l << montants::formatFr(v);
    }
    c.lignes.append(l);
  }
  c.totaux = {{QStringLiteral("Nombre de clients"), QString::number(clients.size())}};
  if (e.avecCA)
    c.totaux.append({QStringLiteral("C.A. total (année)"), montants::formatMontant(total, e.devise)});
  return finirListe(std::move(c), QStringLiteral("listeClients"));
}

// Keeps the customers who still owe something, largest balance first. Filtering comes before the
// count, the numbering and the totals, so all of them describe the printed rows only.
Liste clientsAvecDette(const EnteteListe& e, Rows clients, const QHash<QString, double>& ca) {
  const auto solde = [](const Row& r) {
    return lecteurNombre::champ(r, "montant") - lecteurNombre::champ(r, "montant_paye");
  };
  // The balance is tested in centimes rather than as a raw double. With montant 500, a
  // montant_paye of 500 gives 0 and one of 600 gives -100, and both customers leave the list; 450
  // leaves a balance of 50 and stays.
  clients.erase(std::remove_if(clients.begin(), clients.end(),
                               [&](const Row& r) { return montants::centimes(solde(r)) <= 0; }),
                clients.end());
  if (clients.isEmpty()) return {{}, QStringLiteral("Aucun client avec un solde impayé."), {}, 0};
  // Equal balances keep their incoming order.
  std::stable_sort(clients.begin(), clients.end(),
                   [&](const Row& a, const Row& b) { return solde(a) > solde(b); });
  Cadre c{e.entreprise, e.nomSuccursale, QStringLiteral("Clients avec dette")};
  c.infos = infosListe(e, std::nullopt, QStringLiteral("Clients"), int(clients.size()));
  c.colonnes = {{QStringLiteral("#"), false, 0.4},   {QStringLiteral("Client"), false, 2},
                {QStringLiteral("Tél"), false, 1.3}, {QStringLiteral("Montant"), true, 1.2},
                {QStringLiteral("Payé"), true, 1.2}, {QStringLiteral("Solde"), true, 1.2}};
  if (e.avecCA) c.colonnes.append({QStringLiteral("C.A."), true, 1.2});
  double tm = 0, tp = 0, ts = 0, tca = 0;
  for (int i = 0; i < clients.size(); ++i) {
    const Row& r = clients[i];
    const double m = lecteurNombre::champ(r, "montant"), p = lecteurNombre::champ(r, "montant_paye");
    tm += m;
    tp += p;
    ts += m - p;
    QStringList l{QString::number(i + 1), enTexte::champ(r, "client"), enTexte::champ(r, "tel"),
                  montants::formatFr(m),  montants::formatFr(p),       montants::formatFr(m - p)};
    if (e.avecCA) {
      const double v = ca.value(enTexte::champ(r, "client"));
      tca += v;
      l << montants::formatFr(v);
    }
    c.lignes.append(l);
  }
  c.totaux = {{QStringLiteral("Montant total"), montants::formatMontant(tm, e.devise)},
              {QStringLiteral("Total payé"), montants::formatMontant(tp, e.devise)},
              {QStringLiteral("Solde dû"), montants::formatMontant(ts, e.devise)}};
  if (e.avecCA) c.totaux.append({QStringLiteral("C.A. année"), montants::formatMontant(tca, e.devise)});
  return finirListe(std::move(c), QStringLiteral("dettesClients"));
}

// Both ends of the period are included. The bounds become yyyy-MM-dd text, whose alphabetical
// order is also the order of time, so plain string comparison is enough as long as date_retrait is
// stored in that form. The turnover column of the other two lists has no place here: e.avecCA is
// not consulted.
Liste clientsALivrer(const EnteteListe& e, Rows clients, const QDate& debut, const QDate& fin) {
  const QString d = debut.toString(Qt::ISODate), f = fin.toString(Qt::ISODate);
  clients.erase(std::remove_if(clients.begin(), clients.end(),
                               [&](const Row& r) {
                                 const QString retrait = enTexte::champ(r, "date_retrait");
                                 // Closed orders are dropped first, then those without a usable
                                 // pickup date: the empty text and the word "inconnu" are stored
                                 // values that cannot be placed in a period. An empty text would
                                 // also sort before any date.
                                 return enTexte::champ(r, "status_commande") == QLatin1String("clos") ||
                                        retrait.isEmpty() || retrait == QLatin1String("inconnu") ||
                                        retrait < d || retrait > f;
                               }),
                clients.end());
  if (clients.isEmpty()) return {{}, QStringLiteral("Aucun client à livrer sur cette période."), {}, 0};
  // Earliest pickup first, again by text order; orders of the same day keep their incoming order.
  std::stable_sort(clients.begin(), clients.end(), [](const Row& a, const Row& b) {
    return enTexte::champ(a, "date_retrait") < enTexte::champ(b, "date_retrait");
  });
  Cadre c{e.entreprise, e.nomSuccursale, QStringLiteral("Clients à livrer")};
  c.infos = infosListe(e, d + QStringLiteral("  -  ") + f, QStringLiteral("Commandes"), int(clients.size()));
  // Nine columns share the page width here, against seven at most in the two lists above, so the
  // table uses its own font size.
  c.taillePolice = 8;
  c.colonnes = {{QStringLiteral("#"), false, 0.4},      {QStringLiteral("Client"), false, 1.6},
                {QStringLiteral("Tél"), false, 1.1},    {QStringLiteral("Description"), false, 1.8},
                {QStringLiteral("Dépôt"), false, 1.1},  {QStringLiteral("Retrait"), false, 1.1},
                {QStringLiteral("Montant"), true, 1.1}, {QStringLiteral("Payé"), true, 1.1},
                {QStringLiteral("Solde"), true, 1.1}};
  double tm = 0, tp = 0;
  for (int i = 0; i < clients.size(); ++i) {
    const Row& r = clients[i];
    const double m = lecteurNombre::champ(r, "montant"), p = lecteurNombre::champ(r, "montant_paye");
    tm += m;
    tp += p;
    c.lignes.append({QString::number(i + 1), enTexte::champ(r, "client"), enTexte::champ(r, "tel"),
                     enTexte::champ(r, "description"), enTexte::champ(r, "date_depot"),
                     enTexte::champ(r, "date_retrait"), montants::formatFr(m), montants::formatFr(p),
                     montants::formatFr(m - p)});
  }
  // The balances are not clipped at zero: an order paid 120 for an amount of 100 shows -20 and
  // lowers the total due by as much. This differs from clientsAvecDette(), which removes such rows
  // before adding up.
  c.totaux = {{QStringLiteral("Montant total"), montants::formatMontant(tm, e.devise)},
              {QStringLiteral("Total payé"), montants::formatMontant(tp, e.devise)},
              {QStringLiteral("Solde dû"), montants::formatMontant(tm - tp, e.devise)}};
  return finirListe(std::move(c), QStringLiteral("clientsLivraison"));
}

// ---- turnover by customer ----

double convertir(const QString& source, const QString& cible, double montant, double taux) {
  // Codes are compared without outer spaces or case, so " usd" and "USD" are the same currency and
  // the amount returns untouched, without using the rate.
  const QString s = source.trimmed().toUpper(), c = cible.trimmed().toUpper();
  if (s == c) return montant;
  const auto franc = [](const QString& x) {
    return x.contains(QLatin1String("FC")) || x.contains(QLatin1String("CDF")) ||
           x.contains(QLatin1String("FRANC"));
  };
  const auto dollar = [](const QString& x) {
    return x.contains(QLatin1String("USD")) || x.contains(QLatin1Char('$'));
  };
  // A customer's currency is written freely ("Francs", "CDF", "$"): named by its kind first.
  const auto code = [&](const QString& x) {
    // The dollar test comes first, so a text that matches both kinds counts as USD. "Francs"
    // becomes "FRANCS" above, contains "FRANC" and so yields "FC"; a text that matches neither
    // kind is passed on in upper case.
    return dollar(x) ? QStringLiteral("USD") : franc(x) ? QStringLiteral("FC") : x;
  };
  return conversionDevise::usdFc(montant, code(s), code(c), taux);
}

// Adds the amounts at face value, whatever their currency: 100 in USD and 50 000 in FC give 50
// 100. grouper() uses it as a sort key at a point where no rate has been given; the converted
// figure is total_conv, filled by appliquerRemise().
double caTotal(const LigneCA& ligne) {
  double s = 0;
  for (const auto& [dv, v] : ligne.amounts) s += v;
  return s;
}

// Reduces a value to characters up to U+00FF, replacing the common symbols beyond that range with
// plain equivalents. "Café — 5 €" becomes "Café - 5 EUR": "é" is within the range and stays, the
// dash and the euro sign are replaced. A null value gives an empty text.
QString pdfSafe(const QVariant& valeur) {
  if (valeur.isNull()) return {};
  static const QList<QPair<QString, QString>> remplacements = {
      {QStringLiteral("\u2192"), QStringLiteral("-")},
      {QStringLiteral("\u2190"), QStringLiteral("-")},
      {QStringLiteral("\u2194"), QStringLiteral("-")},
      {QStringLiteral("\u27F6"), QStringLiteral("-")},
      {QStringLiteral("\u2022"), QStringLiteral("-")},
      {QStringLiteral("\u00B7"), QStringLiteral("-")},
      {QStringLiteral("\u2013"), QStringLiteral("-")},
      {QStringLiteral("\u2014"), QStringLiteral("-")},
      {QStringLiteral("\u21D2"), QStringLiteral("=>")},
      {QStringLiteral("\u2026"), QStringLiteral("...")},
      {QStringLiteral("\u201C"), QStringLiteral("\"")},
      {QStringLiteral("\u201D"), QStringLiteral("\"")},
      {QStringLiteral("\u2018"), QStringLiteral("'")},
      {QStringLiteral("\u2019"), QStringLiteral("'")},
      {QStringLiteral("\u2116"), QStringLiteral("No")},
      {QStringLiteral("\u20AC"), QStringLiteral("EUR")},
      {QStringLiteral("\u2713"), QString()},
      {QStringLiteral("\u2714"), QString()},
      {QStringLiteral("\u2705"), QString()},
      {QStringLiteral("\u2605"), QStringLiteral("*")},
      {QStringLiteral("\u2606"), QStringLiteral("*")},
      {QStringLiteral("\u2122"), QStringLiteral("(TM)")}};
  QString s = valeur.toString();
  // The replacements must run before the filter below, which would otherwise delete the arrows,
  // curly quotes and euro sign instead of translating them.
  for (const auto& [de, vers] : remplacements) s.replace(de, vers);
  QString r;
  r.reserve(s.size());
  // Whatever is still outside the range is dropped without a substitute, so a name written
  // entirely in another script comes out empty.
  for (const QChar ch : s)
    if (ch.unicode() <= 0xFF && !ch.isSurrogate()) r.append(ch);
  return r;
}

// Adds up sales net of discount and daily entries, per customer and currency, for rows with status
// 0. The bounds are used as given and both are included. A customer present in both tables yields
// separate entries, which grouper() later merges.
QList<LigneSource> sourcesLocales(Executor& db, const QString& idm, const QString& idSuc,
                                  const QString& debut, const QString& fin, const QString& defaut) {
  const QString suc = idSuc.isEmpty() ? QString() : QStringLiteral(" AND id_suc = ?");
  // A null or empty currency is replaced inside the query, so that those rows fall in the same
  // group as the ones that name the default currency.
  const QString dv = QStringLiteral("CASE WHEN devise IS NULL OR devise = '' THEN ? ELSE devise END");
  // UNION ALL is required: if a customer has 100 in the same currency in both tables, the two
  // result rows are identical and a plain UNION would keep one of them, turning 200 into 100.
  const QString sql =
      QStringLiteral(
          "SELECT client, %1 AS dv, SUM(COALESCE(tot_pv, 0) - COALESCE(remise, 0)) AS t FROM ventes "
          "WHERE idm = ?%2 AND status = 0 AND date_operation >= ? AND date_operation <= ? "
          "GROUP BY client, dv "
          "UNION ALL "
          "SELECT client, %1 AS dv, SUM(COALESCE(montant, 0)) AS t FROM journaliers "
          "WHERE idm = ?%2 AND status = 0 AND date_operation >= ? AND date_operation <= ? "
          "GROUP BY client, dv")
          .arg(dv, suc);
  // The values must follow the question marks in the text: default currency, idm, branch if any,
  // start, end, once for each half. That makes ten values with a branch and eight without; a
  // filter added to the SQL needs its value added in this loop at the same position.
  QVariantList args;
  for (int i = 0; i < 2; ++i) {
    args << defaut << idm;
    if (!idSuc.isEmpty()) args << idSuc;
    args << debut << fin;
  }
  QList<LigneSource> sources;
  for (const Row& r : db.rawQuery(sql, args))
    sources.append({enTexte::champ(r, "client"), enTexte::champ(r, "dv"), lecteurNombre::champ(r, "t")});
  return sources;
}

// Gives received JSON the same shape as sourcesLocales(), so that grouper() does not need to know
// where the figures come from.
QList<LigneSource> sourcesEnLigne(const QJsonArray& data, const QString& defaut) {
  QList<LigneSource> sources;
  for (const QJsonValue& v : data) {
    const QJsonObject o = v.toObject();
    // A name sent as a number is turned into text, 12 into "12". A missing or null name becomes
    // empty, and grouper() then leaves that entry out.
    const QString client = o.value(QStringLiteral("client")).isString()
                               ? o.value(QStringLiteral("client")).toString()
                               : o.value(QStringLiteral("client")).toVariant().toString();
    QString dv = o.value(QStringLiteral("devise")).toVariant().toString();
    if (dv.isEmpty()) dv = defaut;
    // The presence of the key decides, not its value: a "montant" that is there but null is still
    // the one read, and "ca" is used only when "montant" is absent. The chosen key goes to
    // exiger() along with the value.
    const QString cle =
        o.contains(QStringLiteral("montant")) ? QStringLiteral("montant") : QStringLiteral("ca");
    sources.append({client, dv, nombresRecus::exiger(o.value(cle), cle)});
  }
  return sources;
}

// Merges the sources into one line per customer, with one amount per currency, and collects the
// currencies that become columns in cadreCA(). Names and currency codes are matched exactly, so
// two spellings give two lines or two columns.
RapportCA grouper(const QList<LigneSource>& sources, const QString& defaut) {
  RapportCA r;
  // Maps a customer to a position in r.lignes rather than to a pointer, since appending can move
  // the lines in memory. The positions hold until the sort below, after which the index is no
  // longer used.
  QHash<QString, int> index;
  QSet<QString> devises;
  for (const LigneSource& s : sources) {
    // Skipped before the currency is recorded, so a currency that has only zero amounts does not
    // produce an empty column.
    if (s.client.isEmpty() || s.t == 0) continue;
    const QString dv = s.dv.isEmpty() ? defaut : s.dv;
    devises.insert(dv);
    auto it = index.find(s.client);
    if (it == index.end()) {
      it = index.insert(s.client, int(r.lignes.size()));
      r.lignes.append(LigneCA{s.client, {}, 0, 0});
    }
    auto& amounts = r.lignes[*it].amounts;
    auto a = std::find_if(amounts.begin(), amounts.end(), [&](const auto& p) { return p.first == dv; });
    if (a == amounts.end())
      amounts.append({dv, s.t});
    else
      a->second += s.t;
  }
  std::stable_sort(r.lignes.begin(), r.lignes.end(),
                   [](const LigneCA& a, const LigneCA& b) { return caTotal(a) > caTotal(b); });
  // A QSet has no defined order; sorting gives the currency columns the same order on every run.
  r.devises = QStringList(devises.begin(), devises.end());
  std::sort(r.devises.begin(), r.devises.end());
  return r;
}

// Converts each line into one currency and derives its discount: a total_conv of 2 000 at 5
// percent gives a remise of 100. It must run before cadreCA(), which prints both fields without
// computing them.
void appliquerRemise(RapportCA& r, double pourcentage, const QString& devise, double taux) {
  for (LigneCA& l : r.lignes) {
    // Restarting from zero lets the function be called again on the same report with another rate,
    // currency or percentage, without adding to the earlier result.
    l.total_conv = 0;
    for (const auto& [dv, v] : l.amounts) l.total_conv += convertir(dv, devise, v, taux);
    l.remise = l.total_conv * pourcentage / 100;
  }
}

// Lays out a report that is already grouped and converted. The middle columns vary with the data,
// one per currency of r.devises, between the customer and the two converted columns.
Cadre cadreCA(const EnteteCA& e, const RapportCA& r) {
  const QString pct = montants::formatQuantiteFr(e.pourcentage);
  Cadre c{e.entreprise, e.nomSuccursale, QStringLiteral("Chiffre d'affaire par client")};
  c.infos = {{QStringLiteral("Adresse"), e.adresse},
             {QStringLiteral("Tél"), e.telephone},
             {QStringLiteral("Agent"), e.agent},
             {QStringLiteral("Date"), maintenantTexte(e.maintenant)},
             {QStringLiteral("Période"), e.debut.toString(formatsDate::kJour) + QStringLiteral("  -  ") +
                                             e.fin.toString(formatsDate::kJour)},
             {QStringLiteral("Succursale"), e.succursale},
             {QStringLiteral("Clients"), QString::number(r.lignes.size())},
             {QStringLiteral("Remise appliquée"),
              pct + QStringLiteral(" %  (taux ") + montants::formatQuantiteFr(e.taux) + QLatin1Char(')')}};
  c.colonnes = {{QStringLiteral("#"), false, 0.4}, {QStringLiteral("Client"), false, 2}};
  for (const QString& dv : r.devises) c.colonnes.append({dv, true, 1.2});
  c.colonnes.append({QStringLiteral("Total ") + e.devise, true, 1.4});
  c.colonnes.append(
      {QStringLiteral("Remise ") + pct + QStringLiteral("% (") + e.devise + QLatin1Char(')'), true, 1.9});
  QHash<QString, double> parDevise;
  double totalConv = 0, totalRemise = 0;
  for (int i = 0; i < r.lignes.size(); ++i) {
    const LigneCA& l = r.lignes[i];
    QStringList cellules{QString::number(i + 1), pdfSafe(l.client)};
    // The cells follow r.devises, the same order as the headers, and not the order of l.amounts,
    // which depends on which source came first. A customer without a given currency still gets a
    // cell, "-", to keep the columns aligned. grouper() leaves at most one amount per currency, so
    // taking the match without adding is enough.
    for (const QString& dv : r.devises) {
      double v = 0;
      for (const auto& [d, m] : l.amounts)
        if (d == dv) v = m;
      parDevise[dv] += v;
      cellules << (v == 0 ? QStringLiteral("-") : montants::formatFr(v));
    }
    cellules << montants::formatFr(l.total_conv) << montants::formatFr(l.remise);
    totalConv += l.total_conv;
    totalRemise += l.remise;
    c.lignes.append(cellules);
  }
  // The totals per currency stay unconverted; the general total after them is the sum of the
  // converted lines.
  for (const QString& dv : r.devises) c.totaux.append({dv, montants::formatFr(parDevise.value(dv))});
  c.totaux.append(
      {QStringLiteral("Total général (") + e.devise + QLatin1Char(')'), montants::formatFr(totalConv)});
  c.totaux.append({QStringLiteral("Remise ") + QString::number(std::round(e.pourcentage), 'f', 0) +
                       QStringLiteral("% (") + e.devise + QLatin1Char(')'),
                   montants::formatFr(totalRemise)});
  return c;
}

// ---- loyalty ----

ReglagesFidelite ReglagesFidelite::lire() {
  // The numbers are kept as the text found in the settings and parsed in computeEquiv(), which
  // chooses the fallback for unreadable text according to the mode. With the defaults, one point
  // is worth one unit of currency.
  const auto& p = PreferencesStore::instance();
  ReglagesFidelite r;
  r.devise = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  r.montantPoints = p.texte(QStringLiteral("montant_points"), QStringLiteral("1"));
  r.pointsFidelite = p.texte(QStringLiteral("points_fidelite"), QStringLiteral("1"));
  r.parUtilisation = p.texte(QStringLiteral("ne_pas_considerer_point_par_produit"), QStringLiteral("non"));
  r.montantUtilisation = p.texte(QStringLiteral("montant_points_utilisation"), QStringLiteral("1"));
  r.pointsUtilisation = p.texte(QStringLiteral("points_fidelite_utilisation"), QStringLiteral("1"));
  return r;
}

// Money value of a number of points, by one of two pairs of settings. With "oui", 150 points at 10
// points for 500 give 150 / 10 × 500 = 7 500. Otherwise 30 points at 2 points for 1 000 give 30 ×
// (1 000 / 2) = 15 000.
double computeEquiv(double solde, const ReglagesFidelite& r) {
  const auto lire = [](const QString& t, double sinon) { return lecteurNombre::valeur(t).value_or(sinon); };
  if (r.parUtilisation == QLatin1String("oui")) {
    // Unreadable text counts as 0 here, which makes the value 0, whereas the other mode falls back
    // to 1. In both modes the test on p prevents a division by zero.
    const double p = lire(r.pointsUtilisation, 0), m = lire(r.montantUtilisation, 0);
    return p > 0 && solde > 0 ? solde / p * m : 0;
  }
  const double m = lire(r.montantPoints, 1), p = lire(r.pointsFidelite, 1);
  return p > 0 ? solde * (m / p) : 0;
}

QPair<QDate, QDate> periodeFiltre(const QString& cle, const QDate& j) {
  if (cle == QLatin1String("today")) return {j, j};
  if (cle == QLatin1String("semaine")) {
    // dayOfWeek() is 1 for Monday and 7 for Sunday, so the week starts on Monday: a Thursday, 4,
    // goes back three days, and a Sunday goes back six.
    const QDate debut = j.addDays(-(j.dayOfWeek() - 1));
    return {debut, debut.addDays(6)};
  }
  if (cle == QLatin1String("annee")) return {QDate(j.year(), 1, 1), QDate(j.year(), 12, 31)};
  // Any other key, an unknown one included, means the current month; daysInMonth() gives the right
  // last day for February and leap years.
  return {QDate(j.year(), j.month(), 1), QDate(j.year(), j.month(), j.daysInMonth())};
}

// One customer's movements of one type, newest first. Rows whose status is 1 are left out. The
// COALESCE matters for rows without a status: in SQL, NULL <> '1' is not true, so without it they
// would disappear as well.
Rows lignesFidelite(Executor& db, const QString& idm, const QString& idSuc, const QString& client,
                    const QString& type, const QString& debut, const QString& fin) {
  return db.rawQuery(
      QStringLiteral(
          "SELECT * FROM gestion_fidelite WHERE client = ? AND type = ? AND idm = ? AND id_suc = ? "
          "AND COALESCE(CAST(status AS TEXT), '') <> '1' AND date_operation >= ? AND date_operation <= ? "
          "ORDER BY date_operation DESC"),
      {client, type, idm, idSuc, debut, fin});
}

// Earned and used points are summed in one pass, each CASE counting the rows of its own type and 0
// for the others. A customer who only used points in the period is therefore still listed, with 0
// earned. Rows without a status are kept, as in lignesFidelite().
Rows rapportFideliteLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& debut,
                          const QString& fin) {
  return db.rawQuery(
      QStringLiteral(
          "SELECT client, SUM(CASE WHEN type = 'Entree' THEN COALESCE(point, 0) ELSE 0 END) AS pts_cumul, "
          "SUM(CASE WHEN type = 'Sortie' THEN COALESCE(point, 0) ELSE 0 END) AS pts_utilise "
          "FROM gestion_fidelite WHERE idm = ? AND id_suc = ? "
          "AND COALESCE(CAST(status AS TEXT), '') <> '1' AND date_operation >= ? AND date_operation <= ? "
          "GROUP BY client ORDER BY pts_cumul DESC"),
      {idm, idSuc, debut, fin});
}

// The query groups by the stored name, while this groups by the trimmed one, so "Ana" and "Ana "
// become a single line. The merged line keeps the place of its first row, and the lines are not
// sorted again.
QList<LigneFidelite> grouperFidelite(const Rows& rows, const ReglagesFidelite& reglages) {
  QList<LigneFidelite> lignes;
  QHash<QString, int> index;
  for (const Row& r : rows) {
    const QString nom = enTexte::champ(r, "client").trimmed();
    if (nom.isEmpty()) continue;
    auto it = index.find(nom);
    if (it == index.end()) {
      it = index.insert(nom, int(lignes.size()));
      lignes.append(LigneFidelite{nom});
    }
    lignes[*it].cumul += lecteurNombre::champ(r, "pts_cumul");
    lignes[*it].utilise += lecteurNombre::champ(r, "pts_utilise");
  }
  // A second pass, because the remainder is right only once every row of a customer has been
  // added.
  for (LigneFidelite& l : lignes) {
    // More points used than earned in the period gives 0 and not a negative remainder: 80 earned
    // and 100 used leave 0, so the equivalent is 0 too.
    l.restant = std::max(0.0, l.cumul - l.utilise);
    l.equivalent = computeEquiv(l.restant, reglages);
  }
  return lignes;
}

// Prints the movements in the order received. Only the exact type "Entree" gets the earning
// titles; any other value gets those for used points.
Cadre cadreFideliteClient(const QString& entreprise, const QString& nomSuccursale, const QString& agent,
                          const QString& client, const QString& type, const Rows& lignes,
                          const std::optional<QDate>& debut, const std::optional<QDate>& fin,
                          const QDateTime& maintenant) {
  const bool entree = type == QLatin1String("Entree");
  Cadre c{
      entreprise, nomSuccursale,
      (entree ? QStringLiteral("Historique Cumul Points") : QStringLiteral("Historique Utilisation Points")) +
          QStringLiteral(" — ") + client};
  // Summed ahead of the table because the header shows the total as well as the footer.
  double total = 0;
  for (const Row& r : lignes) total += lecteurNombre::champ(r, "point");
  c.infos = {{QStringLiteral("Client"), client},
             {QStringLiteral("Agent"), agent},
             {QStringLiteral("Date"), maintenantTexte(maintenant)}};
  // The period is shown only when both ends are known; with a single date the line is left out.
  if (debut && fin)
    c.infos.append({QStringLiteral("Période"), debut->toString(formatsDate::kJour) + QStringLiteral("  -  ") +
                                                   fin->toString(formatsDate::kJour)});
  c.infos.append({QStringLiteral("Total points"), montants::formatFr(total)});
  c.colonnes = {{QStringLiteral("#"), false, 0.4},
                {QStringLiteral("Date"), false, 1.2},
                {QStringLiteral("Facture"), false, 1.6},
                {QStringLiteral("Agent"), false, 1.6},
                {QStringLiteral("Points"), true, 1}};
  for (int i = 0; i < lignes.size(); ++i) {
    const Row& r = lignes[i];
    c.lignes.append({QString::number(i + 1), enTexte::champ(r, "date_operation"),
                     enTexte::champ(r, "facture"), enTexte::champ(r, "user"),
                     montants::formatFr(lecteurNombre::champ(r, "point"))});
  }
  c.totaux = {
      {QStringLiteral("Enregistrements"), QString::number(lignes.size())},
      {QStringLiteral("Total points ") + (entree ? QStringLiteral("cumulés") : QStringLiteral("utilisés")),
       montants::formatFr(total)}};
  return c;
}

// Prints the lines of grouperFidelite() as they are, without recomputing the remainder or the
// equivalent. The devise argument only labels the amounts; nothing is converted.
Cadre cadreFideliteGlobal(const QString& entreprise, const QString& nomSuccursale, const QString& agent,
                          const QList<LigneFidelite>& lignes, const QDate& debut, const QDate& fin,
                          const QString& devise, const QDateTime& maintenant) {
  Cadre c{entreprise, nomSuccursale, QStringLiteral("Rapport Fidélité Clients")};
  c.infos = {{QStringLiteral("Agent"), agent},
             {QStringLiteral("Date"), maintenantTexte(maintenant)},
             {QStringLiteral("Période"), debut.toString(formatsDate::kJour) + QStringLiteral("  -  ") +
                                             fin.toString(formatsDate::kJour)},
             {QStringLiteral("Clients"), QString::number(lignes.size())}};
  c.colonnes = {{QStringLiteral("#"), false, 0.4},         {QStringLiteral("Client"), false, 2},
                {QStringLiteral("Pts Cumulés"), true, 1},  {QStringLiteral("Pts Utilisés"), true, 1},
                {QStringLiteral("Pts Restants"), true, 1}, {QStringLiteral("Équivalent"), true, 1.4}};
  double tc = 0, tu = 0, tr = 0, te = 0;
  for (int i = 0; i < lignes.size(); ++i) {
    const LigneFidelite& l = lignes[i];
    tc += l.cumul;
    tu += l.utilise;
    // Adds remainders already clipped per customer, so the total can exceed earned minus used.
    // With 80 earned and 100 used for one customer, 50 and 10 for another, it gives 0 + 40 = 40,
    // while 130 - 110 is 20.
    tr += l.restant;
    te += l.equivalent;
    c.lignes.append({QString::number(i + 1), l.client, montants::formatFr(l.cumul),
                     montants::formatFr(l.utilise), montants::formatFr(l.restant),
                     montants::formatMontant(l.equivalent, devise)});
  }
  c.totaux = {{QStringLiteral("Total cumulés"), montants::formatFr(tc)},
              {QStringLiteral("Total utilisés"), montants::formatFr(tu)},
              {QStringLiteral("Total restants"), montants::formatFr(tr)},
              {QStringLiteral("Équivalent total"), montants::formatMontant(te, devise)}};
  return c;
}

}  // namespace rapportsClients
