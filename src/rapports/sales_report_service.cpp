/*
 * Gathers the figures of a sales report and turns them into a PDF file or into workbook rows. On
 * the PDF road produireFichier calls rassembler, which reads settings and lines and has them split
 * by currency on a pool thread, then ecrireRapport, which lays out and writes the document. Reads
 * go through _q, to the local database or the server as the context says. DonneesRapportVentes
 * carries the results from step to step, and the sales table must be built before the summary that
 * reads its totals. lignesClasseur stands apart and works on rows handed to it.
 */
#include "rapports/sales_report_service.h"

#include <qcoro/qcorofuture.h>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <bit>
#include <exception>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/connexion_sqlite.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/journee_commerciale.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/serveur_client.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"
#include "core/travailleur_base.h"
#include "impression/polices_pdf.h"
#include "tableur/export_excel_service.h"

namespace salesReportService {
namespace {
// The cashier value that means no filter. filtres drops the id_user condition and parametres drops
// its value on this same test, which keeps placeholders and values equal in number.
const QString kTous = QStringLiteral("tous");

// Report queries read on a connection of their own, so that a long period never stalls the screen.
// The takings by means scan the period's lines as the lines query does: they have a second one, and
// the payments and deleted lines a third, so that the scans run side by side.
TravailleurBase& travailleurRapportVentes(const RequeteRapportVentes& requete) {
  // The three are made on the first call and kept for later reports. An action that has no test
  // below reads on lignes.
  static TravailleurBase lignes, moyens, annexes;
  if (requete.action == QLatin1String("totaux_moyens")) return moyens;
  if (requete.action == QLatin1String("lignes_paiements") ||
      requete.action == QLatin1String("lignes_supprimees"))
    return annexes;
  return lignes;
}

// Not coroutines: no coroutine frame holds the job's lambda.
QCoro::Task<Rows> lireLocal(const RequeteRapportVentes& requete, const QString& sql,
                            const QVariantList& params) {
  // The lambda holds copies of the query and its values: it runs on the worker, perhaps after this
  // function has returned and its references have ended.
  return travailleurRapportVentes(requete).executer(
      [sql, params](ConnexionSqlite& c) { return c.rawQuery(sql, params); });
}

// The quantity of a line: the quantity in its unit of sale when set and not 0.
const QString kQte =
    QStringLiteral("(CASE WHEN qte_vente IS NOT NULL AND qte_vente <> 0 THEN qte_vente ELSE qte END)");

// The placeholders come in a fixed order that parametres follows: firm, branch, first day, last
// day, then the cashier if one is chosen. LIKE lets the branch be "%" for all of them, and BETWEEN
// includes both ends of the period. The axis is a column name, which SQL cannot bind as a value,
// so it goes into the text.
QString filtres(const QString& axe, const QString& caissier, int statut) {
  QString w = QStringLiteral(" FROM ventes WHERE idm = ? AND id_suc LIKE ? AND %1 BETWEEN ? AND ?").arg(axe);
  if (caissier != kTous) w += QStringLiteral(" AND id_user = ?");
  w += QStringLiteral(" AND status = %1").arg(statut);
  return w;
}

QString colonnesLignes(bool formeFrais, bool synthese) {
  // Replaces each %1 below. A line with qte 24 and qte_vente 2 counts for 2 times pv; with
  // qte_vente 0 or null it counts for 24.
  const QString q = kQte;
  // The aliases are the names by which the rows are read later: frais and montant in the fee form,
  // tot_pa, tot_pv and profit in the product form. In both, the amount due is quantity times
  // price, less the discount, plus the tax.
  if (formeFrais) {
    if (synthese)
      return QStringLiteral(
                 "date_operation AS date, facture, client, produit AS frais, SUM(%1) AS qte, SUM(remise) AS "
                 "remise, "
                 "SUM(tva) AS tva, SUM(%1 * pv) - SUM(remise) + SUM(tva) AS montant, devise")
          .arg(q);
    return QStringLiteral(
               "date_operation AS date, facture, client, produit AS frais, %1 AS qte, remise, tva, "
               "%1 * pv - remise + tva AS montant, devise")
        .arg(q);
  }
  // tot_pv_base exists in this form alone. It is the price before discount and tax, from which
  // valeursLigne works out an average selling price. The profit takes off the discount and leaves
  // the tax out.
  if (synthese)
    return QStringLiteral(
               "produit, devise, SUM(%1) AS qte, SUM(%1 * pa) AS tot_pa, SUM(%1 * pv) AS tot_pv_base, "
               "SUM(remise) AS remise, SUM(tva) AS tva, SUM(%1 * pv) - SUM(remise) + SUM(tva) AS tot_pv, "
               "SUM(%1 * pv) - SUM(%1 * pa) - SUM(remise) AS profit, client, facture, heure, unite_vente, "
               "qte_vente")
        .arg(q);
  return QStringLiteral(
             "produit, %1 AS qte, pa, pv, remise, tva, date_operation, heure, client, facture, devise, "
             "%1 * pa AS tot_pa, %1 * pv - remise + tva AS tot_pv, %1 * pv - %1 * pa - remise AS profit, "
             "unite_vente, qte_vente")
      .arg(q);
}

// Goes with the SUM columns of colonnesLignes, so both need the same flags. The currency is part
// of either key, which keeps amounts in different currencies out of one sum. Fees stay apart by
// invoice and client; products are merged across them.
QString groupe(bool formeFrais, bool synthese) {
  if (!synthese) return {};
  return formeFrais ? QStringLiteral(" GROUP BY facture, client, produit, devise")
                    : QStringLiteral(" GROUP BY produit, devise");
}

// Null alone becomes "N/A"; an empty text stays an empty cell.
QString texteOuNa(const QVariant& v) { return v.isNull() ? QStringLiteral("N/A") : v.toString(); }

}  // namespace
}  // namespace salesReportService

// --- settings and queries

QString SalesReportService::_resoudreAxe() { return JourneeCommerciale::axeActuel(); }

// Read once per report and then passed by value, so a preference changed during the reads cannot
// send half of them to the server and half to the local database.
ContexteRapportVentes SalesReportService::contexteCourant() {
  ContexteRapportVentes c;
  c.enLigne = preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui");
  c.axe = _resoudreAxe();
  return c;
}

// Chooses between the two forms of the whole report: fees with a receipt number and an amount, or
// products with quantities, prices and margins.
bool SalesReportService::secteurFrais(const QString& secteur) {
  static const QStringList frais{QStringLiteral("ECOLE"),           QStringLiteral("UNIVERSITE"),
                                 QStringLiteral("HOPITAL"),         QStringLiteral("CLINIQUE"),
                                 QStringLiteral("CABINET MEDICAL"), QStringLiteral("CENTRE DE SANTE")};
  return secteurParmi(secteur, frais);
}

// The school word comes from TermesSecteur, which is not given the sector here: rassembler sets it
// there beforehand.
QString SalesReportService::motPayeur(const QString& secteur) {
  if (!secteurFrais(secteur)) return QStringLiteral("Client");
  return estSecteurEcole(secteur) ? TermesSecteur::etudiant() : QStringLiteral("Patient");
}

QString SalesReportService::_requeteVentes(const QString& axe, const QString& caissier, bool formeFrais,
                                           bool synthese) {
  return QStringLiteral("SELECT ") + salesReportService::colonnesLignes(formeFrais, synthese) +
         salesReportService::filtres(axe, caissier, 0) + salesReportService::groupe(formeFrais, synthese);
}

// Shares its columns, filter and grouping with _requeteVentes, so a change to them reaches both.
// What differs is status 1 instead of 0 and the two delete columns, which generateDeletedTableRows
// reads.
QString SalesReportService::_requeteSupprimees(const QString& axe, const QString& caissier, bool formeFrais,
                                               bool synthese) {
  return QStringLiteral("SELECT delete_user, delete_time, ") +
         salesReportService::colonnesLignes(formeFrais, synthese) +
         salesReportService::filtres(axe, caissier, 1) + salesReportService::groupe(formeFrais, synthese);
}

// Four placeholders and no cashier, so callers pass the first four values of parametres. The
// period is taken on date_operation here, whatever axis the sales use.
QString SalesReportService::_requetePaiements() {
  return QStringLiteral(
      "SELECT montant, date_operation, client, facture, devise FROM journaliers WHERE idm = ? AND id_suc "
      "LIKE ? "
      "AND date_operation BETWEEN ? AND ? AND status = 0");
}

// A null, empty or blank means falls into one group under a label of its own. DISTINCT counts an
// invoice once within a group: three lines of the same invoice, paid in cash, give 1 and not 3.
QString SalesReportService::_requeteTotauxParMoyen(const QString& axe, const QString& caissier) {
  return QStringLiteral(
             "SELECT devise, CASE WHEN TRIM(COALESCE(mode_paiement, '')) = '' THEN 'Non precise' "
             "ELSE TRIM(mode_paiement) END AS moyen, SUM(%1 * pv - remise + tva) AS montant, "
             "COUNT(DISTINCT facture) AS factures")
             .arg(salesReportService::kQte) +
         salesReportService::filtres(axe, caissier, 0) + QStringLiteral(" GROUP BY devise, moyen");
}

// Gives four values for all cashiers and five for one. The order is that of the placeholders in
// filtres; swapping two would still run and return the wrong lines.
QVariantList SalesReportService::parametres(const QString& idm, const QString& filtreSuc,
                                            const EntreesRapportVentes& e) {
  QVariantList p{idm, filtreSuc, e.dateDebut, e.dateFin};
  if (e.caissier != salesReportService::kTous) p << e.caissier;
  return p;
}

// The server's counterpart of the SQL text and its values. The request grows with the action: five
// fields for the payments, seven for the takings by means, nine for the sales and deleted lines.
QList<QPair<QString, QString>> SalesReportService::champsEnLigne(const ContexteRapportVentes& ctx,
                                                                 const RequeteRapportVentes& r) {
  QList<QPair<QString, QString>> c{{QStringLiteral("action"), r.action},
                                   {QStringLiteral("idm"), r.idm},
                                   {QStringLiteral("id_suc"), r.idSuc},
                                   {QStringLiteral("date_debut"), r.dateDebut},
                                   {QStringLiteral("date_fin"), r.dateFin}};
  if (r.action == QLatin1String("lignes_paiements")) return c;
  c.append({QStringLiteral("caissier"), r.caissier});
  // The server is told whether the business day applies, by 1 or 0, and not the name of the local
  // column.
  c.append({QStringLiteral("journee"), ctx.journee() ? QStringLiteral("1") : QStringLiteral("0")});
  if (r.action == QLatin1String("lignes_ventes") || r.action == QLatin1String("lignes_supprimees")) {
    c.append({QStringLiteral("synthese"), r.synthese ? QStringLiteral("oui") : QStringLiteral("non")});
    c.append({QStringLiteral("forme"), r.formeFrais ? QStringLiteral("frais") : QStringLiteral("produits")});
  }
  return c;
}

// Passes the numeric fields of a server row through nombresRecus before anything is computed from
// them. An ErreurMeruva raised here makes _q refuse the whole answer.
Row SalesReportService::convertirLigneEnLigne(Row ligne) {
  static const QStringList cles{
      QStringLiteral("qte"),     QStringLiteral("pa"),          QStringLiteral("pv"),
      QStringLiteral("remise"),  QStringLiteral("tva"),         QStringLiteral("tot_pa"),
      QStringLiteral("tot_pv"),  QStringLiteral("tot_pv_base"), QStringLiteral("montant"),
      QStringLiteral("profit"),  QStringLiteral("qte_vente"),   QStringLiteral("qte_par_gros"),
      QStringLiteral("pv_gros"), QStringLiteral("total")};
  nombresRecus::exigerLigne(ligne, cles);
  return ligne;
}

// The parameters are values because the coroutine may be suspended long after the caller's
// temporaries are gone. The caller fills both descriptions of the read: sql and params serve the
// local road, requete the server and the choice of worker.
QCoro::Task<Rows> SalesReportService::_q(ContexteRapportVentes ctx, RequeteRapportVentes requete, QString sql,
                                         QVariantList params) {
  if (!ctx.enLigne) {
    co_await DatabaseService::instance().database();
    co_return co_await salesReportService::lireLocal(requete, sql, params);
  }
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), champsEnLigne(ctx, requete), kDelaiMs);
  QString erreur;
  Rows lignes;
  // The failures are told apart in order: an answer that is not JSON, a refusal by the server with
  // or without a message, then data of the wrong kind.
  if (!rep.lireJson()) {
    erreur = rep.texteEchec();
  } else if (!serveur::status(rep.json)) {
    erreur = serveur::message(rep.json);
    if (erreur.isEmpty()) erreur = QStringLiteral("Erreur API rapport");
  } else {
    const QJsonValue data = serveur::data(rep.json);
    // Null or absent data is an answer with no lines, and toArray gives an empty array for it. An
    // object, a text or a number is an error.
    if (!data.isArray() && !data.isNull() && !data.isUndefined())
      erreur = QStringLiteral("Erreur API rapport");
    try {
      for (const QJsonValue& v : data.toArray())
        lignes.append(convertirLigneEnLigne(v.toObject().toVariantMap()));
    } catch (const ErreurMeruva& e) {
      erreur = e.message();
    }
  }
  // Rows converted before a bad one go away with the throw, so a report is not built on part of an
  // answer.
  if (!erreur.isEmpty()) {
    qInfo().noquote() << QStringLiteral("SalesReportService._q (online) erreur: ") + erreur;
    throw ErreurMeruva(erreur);
  }
  co_return lignes;
}

// --- takings by payment means

TotauxParMoyen SalesReportService::lireTotauxParMoyen(const Rows& lignes) {
  TotauxParMoyen t;
  // Keeps the position of a currency in t and not a pointer to it, which a later append could
  // leave dangling.
  QHash<QString, int> rang;
  for (const Row& l : lignes) {
    const QString devise = l.value(QStringLiteral("devise")).toString().trimmed();
    QString moyen = l.value(QStringLiteral("moyen")).toString().trimmed();
    // The local query writes its label without accents; that label and an empty one both take the
    // spelling shown to the user.
    if (moyen.isEmpty() || moyen == QLatin1String("Non precise")) moyen = QStringLiteral("Non précisé");
    const QVariant m = l.value(QStringLiteral("montant"));
    const double montant = lecteurNombre::valeur(m).value_or(0);
    bool ok = false;
    // A count that does not read as a whole number becomes 0 and does not fail the report.
    int factures = l.value(QStringLiteral("factures")).toString().trimmed().toInt(&ok);
    if (!ok) factures = 0;
    // Both must be zero for the line to go: an amount of 0 over 2 invoices is still shown.
    if (montant == 0 && factures == 0) continue;
    const QString cle = devise.isEmpty() ? QStringLiteral("USD") : devise;
    auto it = rang.constFind(cle);
    if (it == rang.constEnd()) {
      it = rang.insert(cle, int(t.size()));
      t.append({cle, {}});
    }
    t[*it].second.append(EntreeMoyen{moyen, montant, factures});
  }
  // Largest amount first within a currency. The sort is stable, so equal amounts keep the order in
  // which they were read, while the currencies stay in order of first appearance.
  for (auto& [devise, entrees] : t)
    std::stable_sort(entrees.begin(), entrees.end(),
                     [](const EntreeMoyen& a, const EntreeMoyen& b) { return a.montant > b.montant; });
  return t;
}

// A failed read gives an empty result and a log line instead of an exception: the report still
// comes out, without this section.
QCoro::Task<TotauxParMoyen> SalesReportService::_totauxParMoyen(ContexteRapportVentes ctx,
                                                                RequeteRapportVentes requete,
                                                                QVariantList params) {
  // Changes this coroutine's own copy; the caller goes on using its request for the sales lines.
  requete.action = QStringLiteral("totaux_moyens");
  QString erreur;
  try {
    const Rows lignes = co_await _q(ctx, requete, _requeteTotauxParMoyen(ctx.axe, requete.caissier), params);
    co_return lireTotauxParMoyen(lignes);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // An online failure was already logged by the query runner.
  if (!ctx.enLigne) qInfo().noquote() << QStringLiteral("SalesReportService._totauxParMoyen : ") + erreur;
  co_return TotauxParMoyen{};
}

// The rows have the width of the sheet they are added to, so that it stays rectangular. The first
// one is blank and separates the section from what comes before; with no totals nothing is added,
// not even that row.
QList<QStringList> SalesReportService::_tableauMoyensExcel(const TotauxParMoyen& totaux, int largeur) {
  QList<QStringList> rows;
  if (totaux.isEmpty()) return rows;
  const auto l = [largeur](QStringList cellules) {
    while (cellules.size() < largeur) cellules << QString();
    // Cuts the rows if the sheet is narrower than four columns. The qMax matters because mid()
    // with a negative length returns the whole list.
    return cellules.mid(0, qMax(0, largeur));
  };
  rows << l({}) << l({QStringLiteral("VENTES : TOTAUX PAR DEVISE ET PAR MOYEN DE PAIEMENT")})
       << l({QStringLiteral("Devise"), QStringLiteral("Moyen de paiement"), QStringLiteral("Factures"),
             QStringLiteral("Total")});
  for (const auto& [devise, entrees] : totaux) {
    int factures = 0;
    double somme = 0;
    for (const EntreeMoyen& e : entrees) {
      rows << l({devise, e.moyen, QString::number(e.factures), ExportExcelService::nombre(e.montant)});
      factures += e.factures;
      somme += e.montant;
    }
    rows << l({devise, QStringLiteral("TOTAL ") + devise, QString::number(factures),
               ExportExcelService::nombre(somme)});
  }
  return rows;
}

// --- values

double SalesReportService::nombre(const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); }

// Groups rows while keeping the order in which currencies first appear: USD, FC, USD gives USD
// with two rows, then FC with one. Sales, payments and deleted lines all pass through it, which
// gives them comparable keys.
LignesParDevise SalesReportService::parDevise(const Rows& lignes, const QString& deviseDefaut) {
  LignesParDevise r;
  QHash<QString, int> rang;
  for (const Row& l : lignes) {
    const QVariant d = l.value(QStringLiteral("devise"));
    // The default replaces null alone. The text is kept as read, without trimming, and synthese
    // later matches these keys exactly.
    const QString devise = d.isNull() ? deviseDefaut : d.toString();
    auto it = rang.constFind(devise);
    if (it == rang.constEnd()) {
      it = rang.insert(devise, int(r.size()));
      r.append({devise, {}});
    }
    r[*it].second.append(l);
  }
  return r;
}

// Brings both forms of a product line to the same values. In detail, 3 units at cost 10 and price
// 15, discount 5 and tax 2, give a cost of 30, a total of 42 and a profit of 45 - 30 - 5 = 10. In
// a summary those totals come from the query and the unit prices are worked back from them.
ValeursLigneVente SalesReportService::valeursLigne(const Row& l, bool synthese) {
  ValeursLigneVente v;
  v.q = nombre(l.value(QStringLiteral("qte")));
  v.remise = nombre(l.value(QStringLiteral("remise")));
  v.tva = nombre(l.value(QStringLiteral("tva")));
  if (synthese) {
    v.totPa = nombre(l.value(QStringLiteral("tot_pa")));
    v.totPv = nombre(l.value(QStringLiteral("tot_pv")));
    v.profit = nombre(l.value(QStringLiteral("profit")));
    const QVariant base = l.value(QStringLiteral("tot_pv_base"));
    // Without the base column it is rebuilt by undoing the total's formula: discount 5 plus total
    // 42 less tax 2 gives 45.
    const double b = base.isNull() ? v.remise + v.totPv - v.tva : nombre(base);
    // An average over the group, 30 / 3 = 10 for the cost. With a quantity of zero or less there
    // is nothing to divide by, and the total itself is shown.
    v.pa = v.q > 0 ? v.totPa / v.q : v.totPa;
    v.pv = v.q > 0 ? b / v.q : b;
  } else {
    v.pa = nombre(l.value(QStringLiteral("pa")));
    v.pv = nombre(l.value(QStringLiteral("pv")));
    v.totPa = v.q * v.pa;
    v.totPv = v.q * v.pv - v.remise + v.tva;
    v.profit = v.q * v.pv - v.q * v.pa - v.remise;
  }
  const double qv = nombre(l.value(QStringLiteral("qte_vente")));
  // Left unset unless the unit is "gros", in any case of letters, with a positive quantity;
  // cellulesProduit then prints an empty cell and not 0.
  if (l.value(QStringLiteral("unite_vente")).toString().toLower() == QLatin1String("gros") && qv > 0)
    v.gros = qv;
  return v;
}

// The dollar equivalents need the setting, a positive rate and sales in FC alone, since the one
// rate is applied to every row of the summary. Written as a negation, the rate test also refuses
// NaN. The empty list is refused first because all_of is true on it.
bool SalesReportService::equivalentsUsd(bool convertir, double taux, const LignesParDevise& ventes) {
  if (!convertir || !(taux > 0) || ventes.isEmpty()) return false;
  return std::all_of(ventes.begin(), ventes.end(),
                     [](const auto& p) { return p.first.trimmed().toUpper() == QLatin1String("FC"); });
}

// --- tables

QStringList SalesReportService::colonnesVentes(const DonneesRapportVentes& d) {
  if (d.formeFrais)
    return {QStringLiteral("#"),     QStringLiteral("Date"),   QStringLiteral("Numéro reçu"), d.payeur,
            QStringLiteral("Frais"), QStringLiteral("Montant")};
  // The order of these columns is repeated by cellulesProduit and totalProduit, with the same
  // tests on synthese, gros and admin. A column added in one place alone shifts the figures under
  // the wrong headings.
  QStringList c{QStringLiteral("#")};
  if (!d.synthese) c << QStringLiteral("Date");
  c << QStringLiteral("Produit") << QStringLiteral("Client") << QStringLiteral("Facture")
    << QStringLiteral("Qté");
  if (d.gros) c << QStringLiteral("Vendu. en gros");
  if (d.admin) c << QStringLiteral("PA");
  c << QStringLiteral("PV");
  if (d.admin) c << QStringLiteral("Total PA");
  c << QStringLiteral("Remise");
  if (d.admin) c << QStringLiteral("Profit");
  c << QStringLiteral("TVA") << QStringLiteral("Total PV");
  return c;
}

QStringList SalesReportService::colonnesSupprimees(const DonneesRapportVentes& d) {
  QStringList c = colonnesVentes(d);
  const int gros = int(c.indexOf(QStringLiteral("Vendu. en gros")));
  // indexOf gives -1 when the wholesale column is not shown, hence the test before writing.
  if (gros >= 0) c[gros] = QStringLiteral("Vendu en gros");
  // Kept at the end, as generateDeletedTableRows appends the user and the time after the ordinary
  // cells.
  c << QStringLiteral("Supprimé par") << QStringLiteral("Date suppression");
  return c;
}

namespace salesReportService {
namespace {
// The cells of one product line, in the columns of colonnesVentes.
// Amounts repeat across a month's lines (quantities, prices, zero discounts): each distinct value is
// formatted once. Keyed by its bits, so that -0 keeps a text of its own.
class Montants {
 public:
  const QString& operator()(double v) {
    auto it = _textes.find(std::bit_cast<quint64>(v));
    if (it == _textes.end()) it = _textes.emplace(std::bit_cast<quint64>(v), montants::formatFr(v, 2)).first;
    return it->second;
  }

 private:
  std::unordered_map<quint64, QString> _textes;
};

// A fee line's cells: rank, date, invoice, client, fee and amount.
QStringList cellulesFrais(const Row& l, int n, double m, Montants& montant) {
  // Six cells in the order of the fee form of colonnesVentes: the invoice goes under "Numéro reçu"
  // and the client under the payer's word.
  return {QString::number(n),
          texteOuNa(l.value(QStringLiteral("date"))),
          texteOuNa(l.value(QStringLiteral("facture"))),
          texteOuNa(l.value(QStringLiteral("client"))),
          texteOuNa(l.value(QStringLiteral("frais"))),
          montants::formatFr(m, 2)};
}

QStringList cellulesProduit(const DonneesRapportVentes& d, const Row& l, int n, const ValeursLigneVente& v,
                            Montants& montant) {
  QStringList c;
  // The widest line has 14 cells, in detail with wholesale and Admin columns, and a deleted one
  // adds 2.
  c.reserve(16);  // a month is tens of thousands of rows: no regrowth per cell
  c << QString::number(n);
  if (!d.synthese) c << texteOuNa(l.value(QStringLiteral("date_operation")));
  c << texteOuNa(l.value(QStringLiteral("produit"))) << texteOuNa(l.value(QStringLiteral("client")))
    << texteOuNa(l.value(QStringLiteral("facture"))) << montants::formatFr(v.q, 2);
  if (d.gros) c << (v.gros ? montants::formatFr(*v.gros, 2) : QString());
  if (d.admin) c << montants::formatFr(v.pa, 2);
  c << montants::formatFr(v.pv, 2);
  if (d.admin) c << montants::formatFr(v.totPa, 2);
  c << montants::formatFr(v.remise, 2);
  if (d.admin) c << montants::formatFr(v.profit, 2);
  c << montants::formatFr(v.tva, 2) << montants::formatFr(v.totPv, 2);
  return c;
}

// Follows the columns of cellulesProduit, with empty cells where a sum means nothing, such as unit
// prices and the wholesale quantity. The label falls under the product's name.
QStringList totalProduit(const DonneesRapportVentes& d, const QString& devise, const TotauxDevise& t) {
  QStringList c{QString()};
  if (!d.synthese) c << QString();
  c << QStringLiteral("TOTAL ") + devise << QString() << QString() << montants::formatFr(t.qte);
  if (d.gros) c << QString();
  if (d.admin) c << QString();
  c << QString();
  if (d.admin) c << montants::formatFr(t.totPa);
  c << montants::formatFr(t.remise);
  if (d.admin) c << montants::formatFr(t.profit);
  c << montants::formatFr(t.tva) << montants::formatFr(t.totPv);
  return c;
}

// Leaves t.montant alone: for products generateTableRows sets it from totPv once the lines are
// added.
void ajouter(TotauxDevise& t, const ValeursLigneVente& v) {
  t.qte += v.q;
  t.totPa += v.totPa;
  t.totPv += v.totPv;
  t.profit += v.profit;
  t.remise += v.remise;
  t.tva += v.tva;
}
}  // namespace
}  // namespace salesReportService

// Builds the rows of one currency and closes them with their total. It also records that total in
// d, which is why d is not const here and why tableauVentes clears the list before the first call.
QList<LigneTableauVentes> SalesReportService::generateTableRows(DonneesRapportVentes& d, const Rows& lignes,
                                                                const QString& devise) {
  QList<LigneTableauVentes> rows;
  rows.reserve(lignes.size() + 1);
  TotauxDevise t;
  salesReportService::Montants montants;
  // Starts again for each currency, so the numbers in the PDF run within a block; lignesClasseur
  // numbers its lines straight through.
  int n = 0;
  for (const Row& l : lignes) {
    ++n;
    if (d.formeFrais) {
      const double m = nombre(l.value(QStringLiteral("montant")));
      t.montant += m;
      rows.append({LigneTableauVentes::Corps, salesReportService::cellulesFrais(l, n, m, montants)});
    } else {
      const ValeursLigneVente v = valeursLigne(l, d.synthese);
      salesReportService::ajouter(t, v);
      rows.append({LigneTableauVentes::Corps, salesReportService::cellulesProduit(d, l, n, v, montants)});
    }
  }
  if (d.formeFrais) {
    rows.append({LigneTableauVentes::Total,
                 {QString(), QString(), QString(), QStringLiteral("TOTAL ") + devise, QString(),
                  montants::formatFr(t.montant, 2)}});
  } else {
    t.montant = t.totPv;
    rows.append({LigneTableauVentes::Total, salesReportService::totalProduit(d, devise, t)});
  }
  // What synthese looks up by currency; the summary does not add the lines a second time.
  d.totauxVentes.append({devise, t});
  return rows;
}

// Makes the same rows as generateTableRows with two cells more, but keeps its totals to itself: d
// is const, so deleted lines cannot enter the summary.
QList<LigneTableauVentes> SalesReportService::generateDeletedTableRows(const DonneesRapportVentes& d,
                                                                       const Rows& lignes,
                                                                       const QString& devise) {
  QList<LigneTableauVentes> rows;
  TotauxDevise t;
  salesReportService::Montants montants;
  int n = 0;
  for (const Row& l : lignes) {
    ++n;
    const QString par = salesReportService::texteOuNa(l.value(QStringLiteral("delete_user")));
    const QString quand = salesReportService::texteOuNa(l.value(QStringLiteral("delete_time")));
    if (d.formeFrais) {
      const double m = nombre(l.value(QStringLiteral("montant")));
      t.montant += m;
      rows.append(
          {LigneTableauVentes::Corps, salesReportService::cellulesFrais(l, n, m, montants) << par << quand});
    } else {
      const ValeursLigneVente v = valeursLigne(l, d.synthese);
      salesReportService::ajouter(t, v);
      rows.append({LigneTableauVentes::Corps, salesReportService::cellulesProduit(d, l, n, v, montants)
                                                  << par << quand});
    }
  }
  if (d.formeFrais)
    rows.append({LigneTableauVentes::Total,
                 {QString(), QString(), QString(), QStringLiteral("TOTAL ") + devise, QString(),
                  montants::formatFr(t.montant, 2), QString(), QString()}});
  else
    rows.append({LigneTableauVentes::Total, salesReportService::totalProduit(d, devise, t)
                                                << QString() << QString()});
  return rows;
}

void SalesReportService::construirePaiements(DonneesRapportVentes& d) {
  // Cleared first, so that a second call replaces the rows and totals and does not double them.
  d.lignesPaiements.clear();
  d.totauxPaiements.clear();
  // With a single currency the sub-heading would say no more than the total row, so it is left
  // out.
  const bool plusieurs = d.paiements.size() > 1;
  for (const auto& [devise, lignes] : d.paiements) {
    if (plusieurs)
      d.lignesPaiements.append({LigneTableauVentes::SousTitre, {QString(), devise, QString(), QString()}});
    double somme = 0;
    for (const Row& l : lignes) {
      const QVariant client = l.value(QStringLiteral("client"));
      const double m = nombre(l.value(QStringLiteral("montant")));
      somme += m;
      d.lignesPaiements.append({LigneTableauVentes::Corps,
                                {client.isNull() ? QStringLiteral("Inconnu") : client.toString(),
                                 salesReportService::texteOuNa(l.value(QStringLiteral("facture"))),
                                 salesReportService::texteOuNa(l.value(QStringLiteral("date_operation"))),
                                 montants::formatFr(m, 2)}});
    }
    d.lignesPaiements.append(
        {LigneTableauVentes::Total,
         {QString(), QString(), QStringLiteral("TOTAL ") + devise, montants::formatFr(somme, 2)}});
    d.lignesPaiements.append({LigneTableauVentes::Espace, {QString(), QString(), QString(), QString()}});
    // Kept apart from the printed rows for synthese, which takes it as the advances of that
    // currency.
    d.totauxPaiements.append({devise, somme});
  }
}

// Joins the sales and payments totals by currency. The rows follow d.ventes, and the figures come
// from d.totauxVentes, which tableauVentes must have filled before.
QList<SyntheseDevise> SalesReportService::synthese(const DonneesRapportVentes& d) {
  QList<SyntheseDevise> s;
  for (const auto& [devise, lignes] : d.ventes) {
    SyntheseDevise r;
    r.devise = devise;
    for (const auto& [cle, t] : d.totauxVentes)
      if (cle == devise) {
        // The fee form sums montant and leaves totPv untouched, so the figure has to be chosen by
        // form.
        r.ventes = d.formeFrais ? t.montant : t.totPv;
        r.totPa = t.totPa;
        r.profit = t.profit;
        r.remise = t.remise;
        r.tva = t.tva;
      }
    for (const auto& [cle, total] : d.totauxPaiements)
      if (cle == devise) r.avances = total;
    s.append(r);
  }
  return s;
}

namespace salesReportService {
namespace {
// Per currency: a sub-heading and a spacer around each block only when there are several.
template <typename F>
QList<LigneTableauVentes> parBlocs(const LignesParDevise& lignes, int largeur, F&& bloc) {
  QList<LigneTableauVentes> rows;
  const bool plusieurs = lignes.size() > 1;
  for (const auto& [devise, l] : lignes) {
    if (plusieurs) {
      // Empty cells across the whole table with the currency in the second one, so the width must
      // be at least 2; the narrowest table here has 6 columns.
      QStringList c(largeur);
      c[1] = devise;
      rows.append({LigneTableauVentes::SousTitre, c});
    }
    rows << bloc(l, devise);
    if (plusieurs) rows.append({LigneTableauVentes::Espace, QStringList(largeur)});
  }
  return rows;
}
}  // namespace
}  // namespace salesReportService

QList<LigneTableauVentes> SalesReportService::tableauVentes(DonneesRapportVentes& d) {
  // The blocks below append their totals; without this, building the table twice would leave two
  // entries per currency.
  d.totauxVentes.clear();
  return salesReportService::parBlocs(
      d.ventes, int(colonnesVentes(d).size()),
      [&d](const Rows& l, const QString& devise) { return generateTableRows(d, l, devise); });
}

QList<LigneTableauVentes> SalesReportService::tableauSupprimees(const DonneesRapportVentes& d) {
  return salesReportService::parBlocs(
      d.supprimees, int(colonnesSupprimees(d).size()),
      [&d](const Rows& l, const QString& devise) { return generateDeletedTableRows(d, l, devise); });
}

QStringList SalesReportService::colonnesSynthese(const DonneesRapportVentes& d) {
  if (d.formeFrais)
    return {QStringLiteral("Devise"), QStringLiteral("Total Paiements"), QStringLiteral("Total Avances"),
            QStringLiteral("Total Général")};
  QStringList c{QStringLiteral("Devise")};
  if (d.admin) c << QStringLiteral("Total PA");
  c << QStringLiteral("Total PV");
  if (d.admin) c << QStringLiteral("Profit");
  c << QStringLiteral("Remise") << QStringLiteral("TVA") << QStringLiteral("Avances")
    << QStringLiteral("Total Général");
  return c;
}

// The figures are listed in the order of colonnesSynthese, under the same tests on formeFrais and
// admin. Both functions must change together.
QList<LigneTableauVentes> SalesReportService::tableauSynthese(const DonneesRapportVentes& d) {
  QList<LigneTableauVentes> rows;
  const QString libelle =
      QStringLiteral("≈ USD (taux ") + montants::formatQuantiteFr(d.taux) + QLatin1Char(')');
  const auto usdEq = [&d](double x) { return montants::formatFr(x / d.taux, 2); };
  for (const SyntheseDevise& s : synthese(d)) {
    // Hides the namespace of the same name as a variable, yet montants::formatFr still resolves: a
    // name before :: is looked up among namespaces and types.
    QList<double> montants;
    if (d.formeFrais) {
      montants << s.ventes << s.avances << s.general();
    } else {
      if (d.admin) montants << s.totPa;
      montants << s.ventes;
      if (d.admin) montants << s.profit;
      montants << s.remise << s.tva << s.avances << s.general();
    }
    // The two rows are filled side by side so that each equivalent falls under its amount: at a
    // rate of 2000, 500 000 FC is matched by 250.
    QStringList c{s.devise}, eq{libelle};
    for (double m : montants) {
      c << montants::formatFr(m, 2);
      eq << usdEq(m);
    }
    rows.append({LigneTableauVentes::Total, c});
    // The flag was set with a positive rate as a condition, so the divisions that are shown have a
    // valid divisor.
    if (d.equivalentsUsd) rows.append({LigneTableauVentes::Equivalent, eq});
  }
  return rows;
}

// --- gathering

namespace salesReportService {
namespace {
// A month is tens of thousands of rows: their split by currency and the payment rows are made on
// a pool thread, where the rows are also freed, so that the screen keeps its pace.
QFuture<DonneesRapportVentes> repartir(DonneesRapportVentes d, Rows ventes, Rows paiements, Rows supprimees,
                                       const QString& deviseDefaut, bool convertir) {
  // The rows are moved into the lambda and the job works on its own data, with nothing shared with
  // the calling thread. It is mutable because it empties those captures.
  return QtConcurrent::run([d = std::move(d), ventes = std::move(ventes), paiements = std::move(paiements),
                            supprimees = std::move(supprimees), deviseDefaut, convertir]() mutable {
    using S = SalesReportService;
    // exchange hands the rows over as a temporary, freed at the end of the statement: the raw list
    // does not stay in memory beside its grouped copy while the next one is split.
    d.ventes = S::parDevise(std::exchange(ventes, {}), deviseDefaut);
    // Looks at the currencies of d.ventes, so it has to follow the split above it; in the same way
    // construirePaiements needs d.paiements.
    d.equivalentsUsd = S::equivalentsUsd(convertir, d.taux, d.ventes);
    d.paiements = S::parDevise(std::exchange(paiements, {}), deviseDefaut);
    S::construirePaiements(d);
    d.supprimees = S::parDevise(std::exchange(supprimees, {}), deviseDefaut);
    // A capture is not a local variable, so a plain return would copy the whole data set; the move
    // is needed.
    return std::move(d);
  });
}
}  // namespace
}  // namespace salesReportService

// Reads the settings, runs the four reads and returns the data ready for layout, except for
// d.totauxVentes, filled when the sales table is built. A failed read of the sales, payments or
// deleted lines ends in an exception; the takings by means are merely left empty.
QCoro::Task<DonneesRapportVentes> SalesReportService::rassembler(EntreesRapportVentes e) {
  DonneesRapportVentes d;
  d.entrees = e;
  const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("N/A"),
                                                         .adresse = QStringLiteral("N/A"),
                                                         .telephone = QStringLiteral("N/A"),
                                                         .nom = QStringLiteral("N/A")});
  d.agent = firme.nom;
  d.entreprise = firme.entreprise;
  d.adresse = firme.adresse;
  d.telephone = firme.telephone;
  const QString idm = preference::texte("idm", QStringLiteral("0"));
  const ContexteRapportVentes ctx = contexteCourant();

  // No branch chosen becomes "%", which matches every branch in LIKE; the same value is sent to
  // the server as id_suc.
  d.filtreSuc = e.idSuc.isEmpty() ? QStringLiteral("%") : e.idSuc;
  // The name follows the same choice: all branches, else the name given with the request, else the
  // one in the preferences.
  d.nomSuccursale = e.idSuc.isEmpty()            ? QStringLiteral("Toutes les succursales")
                    : !e.nomSuccursale.isEmpty() ? e.nomSuccursale
                                                 : preference::nomSuccursale();
  d.role = preference::texte("role", QStringLiteral("User"));
  const QString deviseDefaut = preference::texte("devise", QStringLiteral("USD"));
  const QString secteur = preference::texte("secteur", QStringLiteral("COMMERCE"));
  // Before motPayeur below, whose word for a student comes from TermesSecteur.
  TermesSecteur::setSecteur(secteur);
  d.dateStamp = QDateTime::currentDateTime().toString(formatsDate::kMomentStocke);

  d.synthese = e.synthese == QLatin1String("oui");
  d.admin = d.role == QLatin1String("Admin");
  d.formeFrais = secteurFrais(secteur);
  d.payeur = motPayeur(secteur);
  d.gros = preference::texte("vente_gros_detail", QStringLiteral("non")) == QLatin1String("oui");
  const bool convertir =
      preference::texte("convertir_total_usd", QStringLiteral("non")) == QLatin1String("oui");
  d.taux = tauxChange::rapport();

  const QVariantList params = parametres(idm, d.filtreSuc, e);
  // Filled by position, so the order of the fields matters. The two copies that follow differ from
  // it by their action alone.
  RequeteRapportVentes r{QStringLiteral("lignes_ventes"),
                         idm,
                         d.filtreSuc,
                         e.dateDebut,
                         e.dateFin,
                         e.caissier,
                         d.synthese,
                         d.formeFrais};
  RequeteRapportVentes rPaiements = r, rSupprimees = r;
  rPaiements.action = QStringLiteral("lignes_paiements");
  rSupprimees.action = QStringLiteral("lignes_supprimees");
  const QString sqlSupprimees = _requeteSupprimees(ctx.axe, e.caissier, d.formeFrais, d.synthese);
  // Locally the takings by means, the payments and the deleted lines are read while the lines are; the
  // server is asked one thing at a time.
  std::optional<QCoro::Task<TotauxParMoyen>> moyens;
  std::optional<QCoro::Task<Rows>> lectPaiements, lectSupprimees;
  if (!ctx.enLigne) {
    // A QCoro task starts running as soon as it is created, so these three reads are under way
    // before the sales lines are asked for.
    moyens.emplace(_totauxParMoyen(ctx, r, params));
    // The payments query has no cashier, so a fifth value, if there is one, is cut off.
    lectPaiements.emplace(_q(ctx, rPaiements, _requetePaiements(), params.mid(0, 4)));
    lectSupprimees.emplace(_q(ctx, rSupprimees, sqlSupprimees, params));
  }
  Rows ventes, paiements, supprimees;
  std::exception_ptr echec;
  try {
    ventes = co_await _q(ctx, r, _requeteVentes(ctx.axe, e.caissier, d.formeFrais, d.synthese), params);
    // Online the requests follow one another inside the try, so a failure of the sales lines means
    // the later ones are not sent.
    if (!moyens) d.moyens = co_await _totauxParMoyen(ctx, r, params);
    if (!lectPaiements) {
      paiements = co_await _q(ctx, rPaiements, _requetePaiements(), params.mid(0, 4));
      supprimees = co_await _q(ctx, rSupprimees, sqlSupprimees, params);
    }
  } catch (...) {
    // Kept for later because co_await is not allowed inside a catch block, and the reads already
    // started still have to be awaited.
    echec = std::current_exception();
  }
  // Awaited even after a failure: a task may not die while its read runs.
  if (moyens) d.moyens = co_await std::move(*moyens);
  // An empty optional means the online road, where the rows were read above. Each read has its own
  // try, so that the failure of the first does not skip the wait for the second.
  for (auto [lecture, lignes] : {std::pair{&lectPaiements, &paiements}, {&lectSupprimees, &supprimees}}) {
    if (!*lecture) continue;
    try {
      *lignes = co_await std::move(**lecture);
    } catch (...) {
      // The first failure is the one reported; later ones are dropped.
      if (!echec) echec = std::current_exception();
    }
  }
  // Thrown once no read is running any more, and before the rows are split.
  if (echec) std::rethrow_exception(echec);
  QFuture<DonneesRapportVentes> reparties = salesReportService::repartir(
      std::move(d), std::move(ventes), std::move(paiements), std::move(supprimees), deviseDefaut, convertir);
  co_return co_await reparties;
}

namespace salesReportService {
// Out of the anonymous namespace: a coroutine's frame holds it.
struct FichierEcrit {
  // One or the other is filled: the path after a success, the message after a failure.
  QString chemin, erreur;
};
namespace {

// The document laid out and written on a pool thread.
QFuture<FichierEcrit> ecrireRapport(DonneesRapportVentes d) {
  return QtConcurrent::run([d = std::move(d)]() mutable {
    // An error leaves the pool thread as text in the result, and produireFichier throws it again
    // for its own caller.
    try {
      const QString chemin =
          copieTravail::ecrire(SalesReportService::produirePdf(d), QStringLiteral("ventes"));
      // An empty path is how a failed write shows here; thrown as an error, it takes the same way
      // out as a failed layout.
      if (chemin.isEmpty())
        throw ErreurMeruva(QStringLiteral("Le fichier du rapport n'a pas pu être écrit."));
      return FichierEcrit{chemin, {}};
    } catch (const std::exception& ex) {
      return FichierEcrit{{}, texteErreur(ex)};
    }
  });
}
}  // namespace
}  // namespace salesReportService

// Returns the path of the finished PDF, or an empty string when continuer says that the report is
// no longer wanted. Failures come out as exceptions, so empty does not mean an error. continuer
// must hold a function, as it is called without a test.
QCoro::Task<QString> SalesReportService::produireFichier(EntreesRapportVentes e,
                                                         std::function<bool()> continuer) {
  DonneesRapportVentes d = co_await rassembler(e);
  // Asked here so that a report dropped during the reads costs no layout, and again after the
  // writing.
  if (!continuer()) co_return QString();
  polices_pdf::famille();  // registered here, before the worker draws with it
  // A long period is thousands of rows: layout and file stay off the UI thread.
  const salesReportService::FichierEcrit f = co_await salesReportService::ecrireRapport(std::move(d));
  if (!f.erreur.isEmpty()) throw ErreurMeruva(f.erreur);
  if (!continuer()) {
    QFile::remove(f.chemin);  // closed meanwhile: nothing is left behind
    co_return QString();
  }
  co_return f.chemin;
}

// --- workbook rows

QList<QStringList> SalesReportService::lignesClasseur(const EntreesRapportVentes& e,
                                                      const QString& entreprise, const QString& nomSuccursale,
                                                      bool journee, bool synthese, bool admin,
                                                      bool formeFrais, const QString& payeur,
                                                      const Rows& lignes, const TotauxParMoyen& moyens) {
  QStringList entete;
  if (formeFrais) {
    entete = {
        QStringLiteral("N"),     QStringLiteral("Date"),  QStringLiteral("Facture"), payeur,
        QStringLiteral("Frais"), QStringLiteral("Qte"),   QStringLiteral("Remise"),  QStringLiteral("TVA"),
        QStringLiteral("Total"), QStringLiteral("Devise")};
  } else {
    // The width varies with the flags: 9 columns for a summary without costs, 14 for the detail
    // seen by an Admin, 10 for the fee form. The cells further down repeat the same tests in the
    // same order.
    entete << QStringLiteral("N");
    if (!synthese) entete << QStringLiteral("Date") << QStringLiteral("Heure");
    entete << QStringLiteral("Facture") << QStringLiteral("Client") << QStringLiteral("Produit")
           << QStringLiteral("Qte");
    if (admin) entete << QStringLiteral("PA");
    if (!synthese) entete << QStringLiteral("PV");
    entete << QStringLiteral("Remise") << QStringLiteral("TVA") << QStringLiteral("Total");
    if (admin) entete << QStringLiteral("Profit");
    entete << QStringLiteral("Devise");
  }
  const int w = int(entete.size());
  // Rows of one text are padded to the full width, so that the sheet is rectangular from the title
  // down.
  const auto ligne = [w](const QString& premier) {
    QStringList l(w);
    l[0] = premier;
    return l;
  };
  const auto texte = [](const Row& l, const char* cle) {
    return l.value(QString::fromLatin1(cle)).toString();
  };

  struct Somme {
    double total = 0, remise = 0, tva = 0, qte = 0, profit = 0;
  };
  QList<QPair<QString, Somme>> sommes;
  QList<QStringList> corps;
  int n = 0;
  for (const Row& l : lignes) {
    ++n;
    const double qte = SalesReportService::nombre(l.value(QStringLiteral("qte")));
    const double remise = SalesReportService::nombre(l.value(QStringLiteral("remise")));
    const double tva = SalesReportService::nombre(l.value(QStringLiteral("tva")));
    // The two forms name their amount differently in the query, montant for fees and tot_pv for
    // products; from here on it is simply the total.
    const double total = SalesReportService::nombre(
        l.value(formeFrais ? QStringLiteral("montant") : QStringLiteral("tot_pv")));
    const double profit = SalesReportService::nombre(l.value(QStringLiteral("profit")));
    const QString devise = texte(l, "devise").trimmed();
    QStringList c;
    if (formeFrais) {
      c << QString::number(n) << texte(l, "date") << texte(l, "facture") << texte(l, "client")
        << texte(l, "frais") << montants::formatFixe(qte) << montants::formatFixe(remise)
        << montants::formatFixe(tva) << montants::formatFixe(total) << devise;
    } else {
      c << QString::number(n);
      if (!synthese) c << texte(l, "date_operation") << texte(l, "heure");
      c << texte(l, "facture") << texte(l, "client") << texte(l, "produit") << montants::formatFixe(qte);
      if (admin) {
        // A summary line has no unit cost: the average, as the PDF shows it.
        const double pa =
            synthese ? SalesReportService::nombre(l.value(QStringLiteral("tot_pa"))) / (qte > 0 ? qte : 1)
                     : SalesReportService::nombre(l.value(QStringLiteral("pa")));
        c << montants::formatFixe(pa);
      }
      if (!synthese) c << montants::formatFixe(SalesReportService::nombre(l.value(QStringLiteral("pv"))));
      c << montants::formatFixe(remise) << montants::formatFixe(tva) << montants::formatFixe(total);
      if (admin) c << montants::formatFixe(profit);
      c << devise;
    }
    corps << c;
    // Lines without a currency are added up under "-", while their own cell stays empty.
    const QString cle = devise.isEmpty() ? QStringLiteral("-") : devise;
    auto it = std::find_if(sommes.begin(), sommes.end(), [&](const auto& p) { return p.first == cle; });
    // insert returns the place of the new entry, which replaces the end iterator so that the sums
    // below have somewhere to go. The currencies keep the order of their first line.
    if (it == sommes.end()) it = sommes.insert(sommes.end(), {cle, Somme{}});
    it->second.total += total;
    it->second.remise += remise;
    it->second.tva += tva;
    it->second.qte += qte;
    it->second.profit += profit;
  }

  QList<QStringList> rows;
  rows << ligne(entreprise)
       << ligne(synthese ? QStringLiteral("Rapport des ventes - recettes (synthese)")
                         : QStringLiteral("Rapport des ventes - recettes"))
       << ligne(QStringLiteral("Periode : ") + e.dateDebut + QStringLiteral(" au ") + e.dateFin);
  // Explains to the reader why a sale made after midnight may belong to the day before.
  if (journee)
    rows << ligne(QStringLiteral(
        "Journees d'exploitation : chaque journee se termine le lendemain a l'heure reglee dans le profil"));
  rows << ligne(QStringLiteral("Succursale : ") + nomSuccursale)
       << ligne(QStringLiteral("Caissier : ") + e.caissier) << ligne({}) << entete << corps << ligne({});
  // Finds a column by its heading, as its position depends on the flags. It gives -1 for an absent
  // one: Qte, Remise, TVA and Total are in both forms, Profit is not and is tested before use.
  // Renaming a heading means renaming it here too.
  const auto col = [&entete](const char* nom) { return int(entete.indexOf(QString::fromLatin1(nom))); };
  double qteTotale = 0;
  for (const auto& [cle, s] : sommes) {
    QStringList t = ligne(QStringLiteral("TOTAL ") + cle);
    t[col("Qte")] = ExportExcelService::nombre(s.qte);
    t[col("Remise")] = ExportExcelService::nombre(s.remise);
    t[col("TVA")] = ExportExcelService::nombre(s.tva);
    t[col("Total")] = ExportExcelService::nombre(s.total);
    if (col("Profit") >= 0) t[col("Profit")] = ExportExcelService::nombre(s.profit);
    // The currency is the last column in both forms.
    t[w - 1] = cle;
    rows << t;
    qteTotale += s.qte;
  }
  // Quantities can be added across currencies, amounts cannot, so this row fills the quantity
  // alone. With one currency it would repeat the total above.
  if (sommes.size() > 1) {
    QStringList t = ligne(QStringLiteral("QUANTITE TOTALE"));
    t[col("Qte")] = ExportExcelService::nombre(qteTotale);
    rows << t;
  }
  rows << ligne(QStringLiteral("NOMBRE DE LIGNES : ") + QString::number(n));
  // Adds nothing when there are no takings by means, and otherwise pads its four columns to the
  // width of this sheet.
  rows << _tableauMoyensExcel(moyens, w);
  return rows;
}
