/*
 * Reads the open basket of a user or a table, totals it by currency and works out the invoice
 * number it will get. Open lines have status 3 and are keyed by `tableid` in table sectors, or
 * else by the user's id in `facture`; the reads, the conversion and the currency backfill must
 * keep to that same key. Totals stay separate per currency, and only USD and FC are ever added
 * together, through the exchange rate. Opening a basket fills in missing currencies first, then
 * loads lines and totals, then proposes a number, which numeroFactureLibre can move on to a free
 * one when the sale is written.
 */
#include "caisse/panier_caisse.h"

#include <QDebug>
#include <QRegularExpression>

#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"
#include "vente/ecriture_vente.h"

namespace {
// The only two currencies that convert into each other here; the converted totals leave out any
// other.
const QString kUsdPanier = QStringLiteral("USD");
const QString kFcPanier = QStringLiteral("FC");
}  // namespace

// Gives 0 for a currency the basket does not have as well as for one whose total is 0; contient()
// tells the two apart.
double TotauxPanier::totalDe(const QString& devise) const {
  for (const auto& [d, v] : totalsByCurrency)
    if (d == devise) return v;
  return 0;
}

bool TotauxPanier::contient(const QString& devise) const {
  for (const auto& p : totalsByCurrency)
    if (p.first == devise) return true;
  return false;
}

ContextePanier ContextePanier::depuisPreferences() {
  const PreferencesVente p = PreferencesVente::depuisStore();
  ContextePanier c;
  c.idm = p.idm;
  c.idSuc = p.idSuc;
  c.secteur = p.secteur;
  // This id is also the basket key outside table sectors: open lines carry it in `facture` until
  // they are closed.
  c.idUtilisateur = p.id;
  c.tableIu = p.tableIu;
  c.devise = p.devise;
  c.taux = p.taux;
  return c;
}

bool ContextePanier::parTable() const { return panierCaisse::secteurParTable(secteur); }

namespace panierCaisse {

bool secteurParTable(const QString& secteur) {
  return secteurParmi(secteur, {u"RESTAURANT", u"SALON DE COIFFURE MIXTE"});
}

// A missing or unreadable figure counts as 0, so one bad field does not lose the line. With tot_pv
// 100, tva 16 and remise 10 the line is worth 106.
double totalLigne(const Row& l) {
  return lecteurNombre::valeur(l.value(QStringLiteral("tot_pv"))).value_or(0) +
         lecteurNombre::valeur(l.value(QStringLiteral("tva"))).value_or(0) -
         lecteurNombre::valeur(l.value(QStringLiteral("remise"))).value_or(0);
}

// Replaces `qte` by `qte_vente` when the latter is positive, on a copy. A line with qte 24 and
// qte_vente 2 shows 2; with qte_vente empty or 0 it keeps 24.
Row ligneAffichee(const Row& ligne) {
  Row copie = ligne;
  const double qteVente = lecteurNombre::valeur(ligne.value(QStringLiteral("qte_vente"))).value_or(0);
  if (qteVente > 0) copie.insert(QStringLiteral("qte"), qteVente);
  return copie;
}

// Filters on the same status, `idm`, `id_suc` and key as chargerTotaux, so that the lines shown
// and the totals describe one basket. Change both together.
Rows chargerLignes(Executor& db, const ContextePanier& c) {
  Requete r;
  if (c.parTable()) {
    r.where = QStringLiteral("status = ? AND idm = ? AND id_suc = ? AND tableid = ?");
    r.whereArgs = {QStringLiteral("3"), c.idm, c.idSuc, c.tableIu};
  } else {
    r.where = QStringLiteral("status = ? AND idm = ? AND id_suc = ? AND facture = ?");
    r.whereArgs = {3, c.idm, c.idSuc, c.idUtilisateur};
  }
  Rows lignes;
  for (const Row& l : db.query(QStringLiteral("ventes"), r)) lignes << ligneAffichee(l);
  return lignes;
}

// Expects one entry per currency, as the grouped query gives. A repeated currency replaces the
// earlier total and is not added to it: USD 5 then USD 7 leaves 7.
TotauxPanier convertir(const QList<QPair<QString, QVariant>>& lignes, const QString& deviseTravail,
                       double taux) {
  TotauxPanier t;
  t.defaultCurrency = deviseTravail;
  for (const auto& [devise, valeur] : lignes) {
    const double total = lecteurNombre::valeur(valeur).value_or(0);
    bool remplace = false;
    for (auto& p : t.totalsByCurrency)
      if (p.first == devise) p.second = total, remplace = true;
    if (!remplace) t.totalsByCurrency.append({devise, total});
  }
  const double fc = t.totalDe(kFcPanier);
  const double usd = t.totalDe(kUsdPanier);
  const double r = tauxChange::effectif(taux);
  // At an effective rate of 2000, 10 USD and 20000 FC make 40000 when working in FC and 20
  // otherwise. Any working currency but FC gives a dollar figure.
  t.convertedTotal = deviseTravail == kFcPanier ? fc + usd * r : usd + fc / r;
  return t;
}

int ramenerLignesALaDevise(Executor& t, const QString& idm, const QString& idSuc, bool parTable,
                           const QString& cle, const QString& devise, double taux) {
  // The column name is one of two constants, so it can be joined into the SQL; the values
  // themselves are bound.
  const QString colonne = parTable ? QStringLiteral("tableid") : QStringLiteral("facture");
  const QString panier =
      QStringLiteral("status = 3 AND idm = ? AND id_suc = ? AND ") + colonne + QStringLiteral(" = ?");
  int changees = 0;
  // Works currency by currency, with one factor and one update for each. For a basket in USD and
  // FC settled in USD, only the FC lines are rewritten.
  for (const Row& d :
       t.rawQuery(QStringLiteral("SELECT DISTINCT devise FROM ventes WHERE ") + panier, {idm, idSuc, cle})) {
    const QString de = d.value(QStringLiteral("devise")).toString();
    // Only USD and FC convert into each other; any other currency stays as it was sold.
    const double facteur = convertirVersDeviseTotal(de, devise, 1.0, taux);
    // A factor of 1 means there is nothing to convert, which is also how a pair without a rate
    // shows up. Lines with no currency are skipped too, as there is nothing to convert them from.
    if (de.isEmpty() || de == devise || facteur == 1.0) continue;
    changees += ecritureVente::convertirPanier(t, idm, idSuc, colonne, cle, de, devise, facteur);
  }
  return changees;
}

// The database does the sums, one row per currency, and convertir() adds the converted total. An
// empty basket gives no rows, hence no currencies and a total of 0.
TotauxPanier chargerTotaux(Executor& db, const ContextePanier& c, const QString& deviseTravail) {
  const QString colonne = c.parTable() ? QStringLiteral("tableid") : QStringLiteral("facture");
  const QString cle = c.parTable() ? c.tableIu : c.idUtilisateur;
  const Rows rows =
      db.rawQuery(QStringLiteral("SELECT devise, SUM(tot_pv + tva - remise) AS total\nFROM ventes\n"
                                 "WHERE status = 3 AND idm = ? AND id_suc = ? AND %1 = ?\nGROUP BY devise")
                      .arg(colonne),
                  {c.idm, c.idSuc, cle});
  QList<QPair<QString, QVariant>> lignes;
  for (const Row& r : rows)
    lignes.append({r.value(QStringLiteral("devise")).toString(), r.value(QStringLiteral("total"))});
  return convertir(lignes, deviseTravail, c.taux);
}

// Adds the lines whatever their currency, so the result has a meaning only for a basket in a
// single currency; montantAPayer keeps to that.
double totalGeneral(const Rows& lignes) {
  double s = 0;
  for (const Row& l : lignes) s += totalLigne(l);
  return s;
}

// With one currency the lines are summed as they stand, without going through the rate; from two
// on, the converted total is used.
double montantAPayer(const Rows& lignes, const TotauxPanier& t) {
  return t.totalsByCurrency.size() < 2 ? totalGeneral(lignes) : t.convertedTotal;
}

// The currency of a basket that has only one wins over the preference: lines all in FC show FC
// even when the preference is USD. An empty or mixed basket follows the preference, then USD.
QString deviseAffichage(const TotauxPanier& t, const QString& devise) {
  if (t.totalsByCurrency.size() == 1) return t.totalsByCurrency.first().first;
  return devise.isEmpty() ? kUsdPanier : devise;
}

// Goes by the currencies present, not by their amounts: a basket with a USD total of 0 beside FC
// lines is still mixed.
bool panierMixte(const TotauxPanier& t) { return t.contient(kUsdPanier) && t.contient(kFcPanier); }

// Unlike convertedTotal, which follows the working currency, this takes the currency asked for,
// such as the one the client pays in.
double totalEn(const TotauxPanier& t, const QString& devise, double taux) {
  double total = 0;
  // As the converted total: a currency other than these two stays on its own lines.
  for (const auto& [d, v] : t.totalsByCurrency)
    if (d == kUsdPanier || d == kFcPanier) total += convertirVersDeviseTotal(d, devise, v, taux);
  return total;
}

std::optional<QString> deviseReglement(const TotauxPanier& t, const QString& affichage,
                                       const QString& secteur, const SaisieVente& s) {
  // The question arises only for a mixed basket; any other is settled in the currency it is shown
  // in.
  if (!panierMixte(t)) return affichage;
  const auto convertible = [](const QString& d) { return d == kUsdPanier || d == kFcPanier; };
  // Where the sector lets the user choose the currency of the amount paid, that choice comes
  // before the separate settlement answer, and it counts only if it is USD or FC.
  if (secteurAvecSelecteurDeviseMontant(secteur) && convertible(s.deviseMontant)) return s.deviseMontant;
  if (convertible(s.deviseReglement)) return s.deviseReglement;
  // No usable answer: the caller must ask for one, and the finalisation turns this into an error
  // rather than pick a currency.
  return std::nullopt;
}

// A mixed basket gets one figure in USD, while a basket in one currency gets its equivalent in the
// other. At 2000, 10 USD alone shows 20000 FC. With neither currency there is no line to show.
std::optional<LigneTotalConverti> ligneTotalConverti(const TotauxPanier& t, double taux) {
  const double r = tauxChange::effectif(taux);
  const bool aUsd = t.contient(kUsdPanier);
  const bool aFc = t.contient(kFcPanier);
  const double usd = t.totalDe(kUsdPanier);
  const double fc = t.totalDe(kFcPanier);
  if (aUsd && aFc)
    return LigneTotalConverti{QStringLiteral("Total converti (USD)"), usd + fc / r, kUsdPanier};
  if (aUsd) return LigneTotalConverti{QStringLiteral("Total converti (FC)"), usd * r, kFcPanier};
  if (aFc) return LigneTotalConverti{QStringLiteral("Total converti (USD)"), fc / r, kUsdPanier};
  return std::nullopt;
}

QString numeroFacture(const QString& prefixe, int dejaUtilisees, const QDateTime& moment) {
  if (prefixe.isEmpty()) return QStringLiteral("F") + moment.toString(formatsDate::kHorodatage);
  // Pads to at least six digits: prefix A with 41 invoices used gives A000042, and past 999999 the
  // number simply grows longer. The count is widened before adding 1 so that the largest int does
  // not overflow.
  return prefixe + QStringLiteral("%1").arg(qint64(dejaUtilisees) + 1, 6, 10, QLatin1Char('0'));
}

int compteFactures(Executor& db, const QString& idm, const QString& idSuc) {
  // The figure the schema keeps by triggers; without them (a table rebuilt by hand), the count itself.
  if (db.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = "
                                 "'ventes_factures_ai'"))
          .isEmpty()) {
    // Open baskets are left out, as their `facture` holds a user's id and not an invoice number.
    const Rows r = db.rawQuery(
        QStringLiteral("SELECT COUNT(DISTINCT facture) as count FROM ventes WHERE idm = ? AND id_suc = ? AND "
                       "status != ?"),
        {idm, idSuc, QStringLiteral("3")});
    return r.isEmpty()
               ? 0
               : int(lecteurNombre::entierTronque(r.first().value(QStringLiteral("count"))).value_or(0));
  }
  const Rows r = db.rawQuery(QStringLiteral("SELECT n FROM _meruva_factures WHERE idm = ? AND id_suc = ?"),
                             {idm, idSuc});
  // No row means no invoice yet for this pair, so the first prefixed number ends in 000001.
  return r.isEmpty() ? 0
                     : int(lecteurNombre::entierTronque(r.first().value(QStringLiteral("n"))).value_or(0));
}

QString genererNumeroFacture(Executor& db, const QString& prefixe, const QString& idm, const QString& idSuc,
                             const QDateTime& moment) {
  if (prefixe.isEmpty()) return numeroFacture({}, 0, moment);
  try {
    // If the count cannot be read, the number falls back to the dated form, so that a database
    // error does not keep the checkout from opening.
    return numeroFacture(prefixe, compteFactures(db, idm, idSuc), moment);
  } catch (const std::exception&) {
    return numeroFacture({}, 0, moment);
  }
}

namespace {
bool numeroPris(Executor& db, const QString& numero, const QString& idm, const QString& idSuc) {
  return !db.rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE idm = ? AND id_suc = ? AND facture = ? AND "
                                     "status != ? LIMIT 1"),
                      {idm, idSuc, numero, QStringLiteral("3")})
              .isEmpty();
}

// The number after this one in its own form, or empty when the form is not one the checkout makes.
QString numeroSuivant(const QString& numero, const QString& prefixe) {
  static const QRegularExpression formeDate(QStringLiteral("^F(\\d{14})$"));
  if (!prefixe.isEmpty() && numero.startsWith(prefixe)) {
    bool ok = false;
    // Everything after the prefix must be a number: with prefix A, A000041 gives A000042, while
    // A00X falls through to the dated form and then to empty.
    const qint64 n = numero.mid(prefixe.size()).toLongLong(&ok);
    if (ok) return prefixe + QStringLiteral("%1").arg(n + 1, 6, 10, QLatin1Char('0'));
  }
  const auto m = formeDate.match(numero);
  if (m.hasMatch()) {
    const auto t = QDateTime::fromString(m.captured(1), formatsDate::kHorodatage);
    // Adding the second through the date type carries over minutes, days and months, so 23:59:59
    // is followed by midnight of the next day.
    if (t.isValid()) return numeroFacture({}, 0, t.addSecs(1));
  }
  return {};
}
}  // namespace

// Needed because a number built from a count can already be in use. With invoices 1 to 5 and
// number 2 deleted, the count is 4 and proposes 5, which is taken, so the loop moves on to 6.
QString numeroFactureLibre(Executor& db, const QString& numero, const QString& prefixe, const QString& idm,
                           const QString& idSuc) {
  QString n = numero;
  while (numeroPris(db, n, idm, idSuc)) {
    const QString suivant = numeroSuivant(n, prefixe);
    // A form with no known successor ends the search, and the number is returned as it is; without
    // this exit the loop would go on with an empty number.
    if (suivant.isEmpty()) return n;
    n = suivant;
  }
  return n;
}

// Only the basket's own lines need a currency for its totals: the whole table's backfill is the
// till's, and at a million lines it would cost every checkout opening a full scan.
void deviseAuxLignesDuPanier(DatabaseService& db, const ContextePanier& c) {
  const QString devise = PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed();
  // Without a preferred currency there is nothing to fill in, and without `idm` the basket cannot
  // be identified.
  if (devise.isEmpty() || c.idm.isEmpty()) return;
  // A failure is logged and goes no further, so the basket still opens with its lines as they
  // were.
  try {
    db.transaction([&](Executor& t) {
      ecritureVente::changerLignesPanier(
          t, {{QStringLiteral("devise"), devise}, {QStringLiteral("etat"), QStringLiteral("no")}},
          QStringLiteral("idm = ? AND id_suc = ? AND status = ? AND ") +
              (c.parTable() ? QStringLiteral("tableid") : QStringLiteral("facture")) +
              QStringLiteral(" = ? AND (devise IS NULL OR devise = ?)"),
          {c.idm, c.idSuc, 3, c.parTable() ? c.tableIu : c.idUtilisateur, QString()});
    });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur devise du panier: ") + texteErreur(e);
  }
}

OuverturePanier ouvrir(DatabaseService& db, Executor& e, const ContextePanier& c,
                       const QString& deviseTravail, const QString& prefixeFacture, const QDateTime& moment) {
  // Must come before the reads: a line still without a currency would form a group of its own in
  // the totals and stay out of the converted one.
  if (!c.idUtilisateur.isEmpty()) deviseAuxLignesDuPanier(db, c);
  OuverturePanier o;
  if (!c.idUtilisateur.isEmpty()) {
    o.lignes = chargerLignes(e, c);
    o.totaux = chargerTotaux(e, c, deviseTravail);
  }
  // A number is proposed even without a user, when lines and totals stay empty. It is not
  // reserved, so the finalisation checks it again as it writes.
  o.numeroFacture = genererNumeroFacture(e, prefixeFacture, c.idm, c.idSuc, moment);
  return o;
}

}  // namespace panierCaisse
