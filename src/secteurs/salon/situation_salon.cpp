/*
 * Works out how sales over a period are shared between the salon and its hairdressers, and records
 * or cancels what the hairdressers are paid. dues does it per hairdresser and revenus for the
 * whole branch; both load the live percentages first, then pass sales through base and parts, so
 * they follow one rule. A payment is written as two rows with the same iu, one in
 * paiementcoiffeurs and one among the expenses. Cancelling changes their status instead of erasing
 * them, and totals are kept by currency.
 */
#include "secteurs/salon/situation_salon.h"

#include <QDebug>
#include <algorithm>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/registre_sync.h"
#include "depenses/depense_ligne.h"

namespace situationSalon {
namespace {
// Stands in for a null only; an empty text is passed on as it is.
QString deviseOuUsd(const QVariant& v) { return v.isNull() ? QStringLiteral("USD") : v.toString(); }

// Live services of the branch: iu → (hairdresser %, owner %).
QHash<QString, std::pair<double, double>> pourcentagesLus(Executor& t, const QString& idm,
                                                          const QString& idSuc) {
  QHash<QString, std::pair<double, double>> s;
  const LignesBrutes l = t.rawQueryListes(
      QStringLiteral("SELECT iu, pourcentage_coiffeur, pourcentage_proprietaire FROM services_salon "
                     "WHERE idm = ? AND id_suc = ? AND status = '0'"),
      {idm, idSuc});
  // A null percentage reads as 0, and of two rows with the same iu the later one read wins.
  for (const QVariantList& r : l.lignes)
    s.insert(r.value(0).toString(), {r.value(1).toDouble(), r.value(2).toDouble()});
  return s;
}
}  // namespace

// Both bounds become text in the format payment dates are stored in, so that BETWEEN compares like
// with like. Both days are included, and a debut after fin matches nothing.
Periode Periode::de(const QDate& debut, const QDate& fin) {
  return {debut.toString(formatsDate::kJourStocke), fin.toString(formatsDate::kJourStocke)};
}

// Ends today, not on the last day of the month.
Periode Periode::moisCourant() {
  const QDate j = horloge::maintenant().date();
  return de(QDate(j.year(), j.month(), 1), j);
}

// What a sale brings in after its discount, never below zero. The test is made in cents but the
// value is returned unrounded: 10 000 less 2 500 gives 7 500, and 10 000 less 12 000 gives 0.
double base(double totPv, double remise) {
  const double b = totPv - remise;
  return montants::centimes(b) <= 0 ? 0.0 : b;
}

// An amount that cannot be read counts as 0 rather than stopping the sum.
monnaie::Sommes _aggregateByDevise(const Rows& lignes, const QString& colonne) {
  monnaie::Sommes p;
  for (const Row& l : lignes)
    p.ajouter(situationSalon::deviseOuUsd(l.value(QStringLiteral("devise"))),
              lecteurNombre::valeur(l.value(colonne)).value_or(0));
  return p;
}

QString videFormate() { return montants::formatMontant(0, QStringLiteral("USD")); }

// The hairdresser's percentage alone sets the split and the owner gets the remainder, so the two
// parts add up to the base. A base of 7 500 at 40 % gives 3 000 to the hairdresser and 4 500 to
// the owner; a stored 120 counts as 100 and leaves the owner 0.
Parts parts(double base, const std::pair<double, double>* pourcentages, bool avecCoiffeur) {
  // No live service, no hairdresser to pay or no share named: the whole line is the salon's.
  const double taux = pourcentages && avecCoiffeur ? std::clamp(pourcentages->first, 0.0, 100.0) : 0.0;
  const double coiffeurs = montants::centimes(taux) > 0 ? base * taux / 100.0 : 0.0;
  return {base - coiffeurs, coiffeurs};
}

// Hairdressers, services, sales and payments are read inside one transaction, so that the amounts
// belong together.
Dues dues(const QString& idm, const QString& idSuc, const Periode& p) {
  Dues r;
  DatabaseService::instance().transaction([&](Executor& t) {
    r.coiffeurs =
        t.rawQuery(QStringLiteral("SELECT * FROM coiffeurs WHERE idm = ? AND id_suc = ? AND status = '0'"),
                   {idm, idSuc});
    const auto services = pourcentagesLus(t, idm, idSuc);
    for (const Row& c : r.coiffeurs) {
      // This key links the tables: a sale holds it in tableid and a payment in id_coiffeur.
      const QString h = c.value(QStringLiteral("iu")).toString();
      Situation s;
      // Read from idx_ventes_coiffeur_date alone.
      const LignesBrutes ventes = t.rawQueryListes(
          QStringLiteral("SELECT id_produit, tot_pv, remise, devise FROM ventes WHERE idm = ? AND id_suc = ? "
                         "AND status = '0' AND tableid = ? AND date_operation BETWEEN ? AND ?"),
          {idm, idSuc, h, p.debut, p.fin});
      for (const QVariantList& v : ventes.lignes) {
        const auto it = services.constFind(v.value(0).toString());
        // A sale whose id_produit is not the iu of a live service owes the hairdresser nothing,
        // the same result that parts gives in revenus when it gets no percentages.
        if (it == services.cend()) continue;
        s.aPayer.ajouter(situationSalon::deviseOuUsd(v.value(3)),
                         parts(base(v.value(1).toDouble(), v.value(2).toDouble()), &*it, true).coiffeurs);
      }
      const LignesBrutes pay = t.rawQueryListes(
          QStringLiteral("SELECT montant, devise FROM paiementcoiffeurs WHERE id_coiffeur = ? AND idm = ? "
                         "AND id_suc = ? AND date_paiement BETWEEN ? AND ? AND status = '0'"),
          {h, idm, idSuc, p.debut, p.fin});
      for (const QVariantList& v : pay.lignes)
        s.paye.ajouter(situationSalon::deviseOuUsd(v.value(1)),
                       lecteurNombre::valeur(v.value(0)).value_or(0));
      s.reste = s.aPayer.moins(s.paye);
      // Filed under the local id, which the screen uses to find it again, and not under the iu
      // used in the queries.
      r.parId.insert(c.value(QStringLiteral("id")).toLongLong(), s);
    }
  });
  return r;
}

// Unlike dues, this also counts sales that name no hairdresser or no live service: they enter the
// takings and go to the owner in full.
Revenus revenus(const QString& idm, const QString& idSuc, const Periode& p) {
  Revenus r;
  DatabaseService::instance().transaction([&](Executor& t) {
    const auto services = pourcentagesLus(t, idm, idSuc);
    const LignesBrutes ventes = t.rawQueryListes(
        QStringLiteral("SELECT id_produit, tot_pv, remise, devise, tableid FROM ventes WHERE idm = ? AND "
                       "id_suc = ? AND status = '0' AND date_operation BETWEEN ? AND ?"),
        {idm, idSuc, p.debut, p.fin});
    // Every takings line is split, so that the two parts add up to the takings in each currency.
    for (const QVariantList& v : ventes.lignes) {
      const QString devise = situationSalon::deviseOuUsd(v.value(3));
      const double b = base(v.value(1).toDouble(), v.value(2).toDouble());
      r.recettes.ajouter(devise, b);
      const auto it = services.constFind(v.value(0).toString());
      const Parts x = parts(b, it == services.cend() ? nullptr : &*it, !v.value(4).toString().isEmpty());
      r.partProprietaire.ajouter(devise, x.proprietaire);
      r.partCoiffeurs.ajouter(devise, x.coiffeurs);
    }
    r.du = r.partCoiffeurs;
    // IFNULL keeps expenses that have no iu, because NULL NOT IN a filled list is not true. IS NOT
    // NULL protects the list itself, where a single NULL would shut out every expense.
    r.depenses = _aggregateByDevise(
        // A hairdresser's payment is counted under what was paid to them, not again here.
        t.rawQuery(
            QStringLiteral("SELECT montant, devise FROM depenses WHERE idm = ? AND id_suc = ? "
                           "AND status = '0' AND date_operation BETWEEN ? AND ? AND IFNULL(iu, '') NOT IN "
                           "(SELECT iu FROM paiementcoiffeurs WHERE idm = ? AND iu IS NOT NULL)"),
            {idm, idSuc, p.debut, p.fin, idm}),
        QStringLiteral("montant"));
    r.paye = _aggregateByDevise(
        t.rawQuery(
            QStringLiteral("SELECT montant, devise FROM paiementcoiffeurs WHERE status = '0' AND idm = ? "
                           "AND id_suc = ? AND date_paiement BETWEEN ? AND ?"),
            {idm, idSuc, p.debut, p.fin}),
        QStringLiteral("montant"));
    r.reste = r.du.moins(r.paye);
  });
  return r;
}

// Gives nothing for a text that is not a number or an amount not above zero in cents, so a caller
// that gets a value can record it.
std::optional<double> montantPaiement(const QString& texte) {
  const auto m = lecteurNombre::lire(texte);
  if (!m || montants::centimes(*m) <= 0) return std::nullopt;
  return m;
}

QString iuPaiement(const QString& idm, const QDateTime& moment) {
  // Seconds alone give two payments of one second the same key, and a cancel would take both.
  return QStringLiteral("PAY") + idm + moment.toString(formatsDate::kHorodatage) + newIu().right(4);
}

// Writes the payment and its expense and returns the iu they share. That shared key is what lets a
// cancellation find both rows and revenus leave the expense out.
QString _enregistrerPaiement(const Row& coiffeur, const QString& devise, double montant) {
  const PreferencesStore& pr = PreferencesStore::instance();
  const QString idm = pr.texte(QStringLiteral("idm")), idSuc = pr.texte(QStringLiteral("idsuc")),
                nomUser = pr.texte(QStringLiteral("nom")), email = pr.texte(QStringLiteral("email"));
  // One reading of the clock serves the key, the day, the month and the year, so a payment made
  // around midnight cannot carry two dates.
  const QDateTime moment = horloge::maintenant();
  const QString iu = iuPaiement(idm, moment), jour = moment.toString(formatsDate::kJourStocke);
  const QString nom = coiffeur.value(QStringLiteral("nom")).toString();
  const Row paiement{{QStringLiteral("id_coiffeur"), coiffeur.value(QStringLiteral("iu")).toString()},
                     {QStringLiteral("coiffeur"), nom},
                     {QStringLiteral("montant"), montant},
                     {QStringLiteral("devise"), devise},
                     {QStringLiteral("date_paiement"), jour},
                     {QStringLiteral("idm"), idm},
                     {QStringLiteral("id_suc"), idSuc},
                     {QStringLiteral("user"), nomUser},
                     {QStringLiteral("iu"), iu},
                     {QStringLiteral("status"), QStringLiteral("0")}};
  const Row depense{{QStringLiteral("motif"), QStringLiteral("Paiement coiffeur - ") + nom},
                    {QStringLiteral("categorie"), QStringLiteral("Salaire coiffeur")},
                    {QStringLiteral("montant"), montant},
                    {QStringLiteral("mois"), moment.toString(formatsDate::kMois)},
                    {QStringLiteral("annee"), moment.toString(formatsDate::kAnnee)},
                    {QStringLiteral("date_operation"), jour},
                    {QStringLiteral("beneficiaire"), nom},
                    {QStringLiteral("user"), nomUser},
                    {QStringLiteral("status"), QStringLiteral("0")},
                    {QStringLiteral("delete_user"), QStringLiteral("no")},
                    {QStringLiteral("delete_time"), QStringLiteral("no")},
                    {QStringLiteral("id_user"), email},
                    {QStringLiteral("idm"), idm},
                    {QStringLiteral("etat"), QStringLiteral("no")},
                    {QStringLiteral("id_enligne"), 0},
                    {QStringLiteral("iu"), iu},
                    {QStringLiteral("devise"), devise},
                    {QStringLiteral("type_depense"), QStringLiteral("Paiement coiffeur")},
                    {QStringLiteral("mode_paiement"), QStringLiteral("Espèces")},
                    {QStringLiteral("id_suc"), idSuc}};
  // One transaction, so that a failure on the expense does not leave the payment standing alone.
  DatabaseService::instance().transaction([&](Executor& t) {
    t.insert(QStringLiteral("paiementcoiffeurs"),
             DatabaseService::filtrerColonnes(t, QStringLiteral("paiementcoiffeurs"), paiement),
             Conflit::Replace);
    depenseLigne::inserer(t, depense);
  });
  return iu;
}

// Sets status to 1 on both rows. They stay in their tables, and the totals and the history leave
// them out by asking for status 0.
void _supprimerPaiement(const QString& iu) {
  const PreferencesStore& pr = PreferencesStore::instance();
  const QString idm = pr.texte(QStringLiteral("idm")), idSuc = pr.texte(QStringLiteral("idsuc"));
  // Meant for the expense row; the payment's own update changes just its status.
  Row annulation{{QStringLiteral("status"), QStringLiteral("1")},
                 {QStringLiteral("delete_user"), pr.texte(QStringLiteral("email"))},
                 {QStringLiteral("delete_time"), horloge::maintenant().toString(formatsDate::kMomentStocke)}};
  // Marked to send, as the database service does for its own updates.
  if (const auto col = registreSync::etatColDe(depenseLigne::kTable))
    annulation.insert(*col, QStringLiteral("no"));
  // One condition fits both tables, as the two rows were written with the same iu, idm and id_suc.
  const QString where = QStringLiteral("iu = ? AND idm = ? AND id_suc = ?");
  DatabaseService::instance().transaction([&](Executor& t) {
    t.update(QStringLiteral("paiementcoiffeurs"), {{QStringLiteral("status"), QStringLiteral("1")}}, where,
             {iu, idm, idSuc});
    depenseLigne::modifier(t, annulation, where, {iu, idm, idSuc});
  });
}

// Uses the same conditions as the payments read in dues, so for one hairdresser and period the
// history lists what makes up the paid total, latest day first.
Rows paiements(const QString& coiffeurIu, const Periode& p) {
  const PreferencesStore& pr = PreferencesStore::instance();
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM paiementcoiffeurs WHERE id_coiffeur = ? AND idm = ? AND id_suc = ? "
                     "AND date_paiement BETWEEN ? AND ? AND status = '0' ORDER BY date_paiement DESC"),
      {coiffeurIu, pr.texte(QStringLiteral("idm")), pr.texte(QStringLiteral("idsuc")), p.debut, p.fin});
}

QString montantHistorique(const Row& paiement) {
  return montants::formatMontant(lecteurNombre::champ(paiement, "montant"),
                                 paiement.value(QStringLiteral("devise")).toString());
}

}  // namespace situationSalon
