/*
 * Turns a counter deposit into one operationsCoopec row and two balanced livre_compta lines, all
 * tied together by one transaction id. Session values come from the preference store, and the
 * accounting codes come from the solde_epargne row found for the chosen account, so that lookup
 * has to succeed before anything is written. The id is then drawn and checked inside the same
 * transaction as the inserts, and the outcome comes back in an Issue holding the id, the account
 * row or the error text. The amount is expected to have gone through lireMontant beforehand, as
 * the saving step does not check it again.
 */
#include "secteurs/banque_coop/depot_coopec.h"

#include <chrono>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"

namespace depotCoopec {
namespace {
// Pads with a zero but does not cut: 7 gives 07, while 126 would stay 126, so callers must pass
// values below 100 to keep a fixed width.
QString deuxChiffres(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Looks through the given executor, so inside a transaction it sees the same state as the insert
// that follows.
bool idPris(Executor& db, const QString& id) {
  return !db.rawQuery(QStringLiteral("SELECT 1 FROM operationsCoopec WHERE idtrans = ? LIMIT 1"), {id})
              .isEmpty();
}

// Microseconds since the epoch on the services' clock, the sub-millisecond part from the real one.
QString lettrage() {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  // Milliseconds times 1000 leave three free digits for the remainder: 1700000000123 ms and 456
  // give 1700000000123456.
  return QString::number(horloge::epochMs() * 1000 + us % 1000);
}
}  // namespace
}  // namespace depotCoopec

namespace depotCoopec {
lecteurNombre::MontantSaisi lireMontant(const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  // Zero is refused here on top of the reader's default rules; the field name passed below is the
  // one the reader is given for its messages.
  regles.nonNul = true;
  return lecteurNombre::montant(texte, QStringLiteral("Montant"), regles);
}

QString idTransaction(const QDateTime& moment, const QString& idUtilisateur, const QString& tmp) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  // The year is reduced modulo 100 because the padding alone would leave four digits, so 2026
  // gives 26. The suffix from queueIu is the sole part that can differ between two calls with the
  // same arguments, which is what makes a second draw useful.
  return deuxChiffres(t.second()) + deuxChiffres(t.minute()) + deuxChiffres(t.hour()) +
         deuxChiffres(d.day()) + deuxChiffres(d.month()) + deuxChiffres(d.year() % 100) + QLatin1Char('E') +
         idUtilisateur + QLatin1Char('D') + tmp + queueIu();
}

// The caller's moment feeds the id, the operation date, the month, the year and the sys stamp, so
// these agree even if the clock passes midnight while saving. The two rows passed in only identify
// the member and the account; currency and ledger accounts are read back from the database.
Issue enregistrer(const Row& membre, const Row& compte, double montant, const QDateTime& moment) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  const QString idUser = p.texte(QStringLiteral("id"));
  const QString guichet = p.texte(QStringLiteral("id_guichet"), QStringLiteral("65"));
  const QString exercice = p.texte(QStringLiteral("exercice_c"), QStringLiteral("16"));
  const double taux = tauxChange::preference();
  const QString tmp = membre.value(QStringLiteral("tmp")).toString();

  Issue issue;
  auto& service = DatabaseService::instance();
  // This lookup stands before the try block, so an exception raised here goes to the caller and
  // does not become Etat::Erreur. Filtering on idm as well as iu keeps the match within the
  // signed-in institution.
  const Rows soldes = service.rawQuery(QStringLiteral("SELECT * FROM solde_epargne WHERE iu = ? AND idm = ?"),
                                       {compte.value(QStringLiteral("iu")).toString(), idm});
  if (soldes.isEmpty()) {
    issue.etat = Issue::Etat::CompteIntrouvable;
    return issue;
  }
  const Row& s = soldes.first();
  // Stored before any write, so the caller has the account row even when the saving itself ends in
  // Etat::Erreur.
  issue.solde = s;
  const QString dateOp = moment.toString(formatsDate::kJourStocke);
  const QString mois = moment.toString(formatsDate::kMois);
  const QString annee = moment.toString(formatsDate::kAnnee);
  const QVariant devise = s.value(QStringLiteral("devise"));
  const QVariant indiv = s.value(QStringLiteral("compta_indiv"));
  try {
    // The id reaches issue.idtrans only when the whole lambda has returned; after an exception it
    // stays empty.
    issue.idtrans = service.transaction([&](Executor& db) {
      QString id;
      // The moment, user and member do not change between turns, so a new turn differs by its
      // random suffix. The test has to precede the insert below, which is made with
      // Conflit::Replace and must not meet an existing id.
      do {
        id = idTransaction(moment, idUser, tmp);
      } while (idPris(db, id));
      const Row operation{
          {QStringLiteral("idmemb"), tmp},
          {QStringLiteral("id_produit"), compte.value(QStringLiteral("id_produit")).toString()},
          {QStringLiteral("type"), QStringLiteral("LongTerme")},
          {QStringLiteral("operation"), QStringLiteral("depot")},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("idsuc"), idsuc},
          {QStringLiteral("id_agent"), idUser},
          {QStringLiteral("date_operation"), dateOp},
          {QStringLiteral("categorie"), compte.value(QStringLiteral("categorie")).toString()},
          {QStringLiteral("idtrans"), id},
          {QStringLiteral("mode_paiement"), QStringLiteral("ESPECES")},
          {QStringLiteral("status_retrait"), 0},
          {QStringLiteral("mois"), mois},
          {QStringLiteral("annee"), annee},
          {QStringLiteral("id_exercice"), exercice},
          {QStringLiteral("id_sous_compte"), compte.value(QStringLiteral("iu")).toString()},
          {QStringLiteral("compte_secondaire"), s.value(QStringLiteral("compta_secondaire"))},
          {QStringLiteral("compte_indiv"), indiv},
          {QStringLiteral("classe_compta"), QStringLiteral("3")},
          {QStringLiteral("compte_principal"), s.value(QStringLiteral("compta_principal"))},
          {QStringLiteral("id_guichet"), guichet},
          {QStringLiteral("libelle"), QStringLiteral("depot")},
          {QStringLiteral("delete_status"), 0},
          {QStringLiteral("op_groupe"), tmp},
          {QStringLiteral("date_update"), dateOp},
          {QStringLiteral("montant_update"), montant},
          {QStringLiteral("sys"), moment.toString(formatsDate::kMomentStocke)},
      };
      // Throwing leaves the lambda before the journal lines are written, and the text ends up in
      // issue.message through the catch below.
      if (db.insert(QStringLiteral("operationsCoopec"), operation, Conflit::Replace) == -1)
        throw ErreurMeruva(QStringLiteral("Exception: Erreur insertion opération"));
      // Taken once so that both journal lines carry the same value. The namespace prefix is
      // required, because the variable being declared already hides the function of that name.
      const QString lettrage = depotCoopec::lettrage();
      // Columns common to both sides of the entry. id_compta holds the operation's idtrans, which
      // is how the journal lines are found again from the transaction id.
      Row ligne{
          {QStringLiteral("devise"), devise},
          {QStringLiteral("id_compta"), id},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("idsuc"), idsuc},
          {QStringLiteral("mois"), mois},
          {QStringLiteral("annee"), annee},
          {QStringLiteral("date_operation"), dateOp},
          {QStringLiteral("user"), idUser},
          {QStringLiteral("mode_paiement"), QStringLiteral("ESPECES")},
          {QStringLiteral("lettrage"), lettrage},
          {QStringLiteral("code_journal"), QStringLiteral("JFN1")},
          {QStringLiteral("exercice"), exercice},
          {QStringLiteral("montant_reel"), montant},
          {QStringLiteral("idmemb"), tmp},
          {QStringLiteral("taux_applique"), taux},
          {QStringLiteral("type_journal"), QStringLiteral("FINANCIER")},
          {QStringLiteral("op"), s.value(QStringLiteral("categorie"))},
      };
      // Cash side: the money enters the till, so account 57 is debited. For a deposit of 50 this
      // line has debit 50 and credit 0, and the next one debit 0 and credit 50, which keeps the
      // entry balanced.
      Row debit = ligne;
      debit.insert(
          {{QStringLiteral("compte"), QStringLiteral("57")},
           {QStringLiteral("libelle"), QStringLiteral("Caisse pour dépôt compte ") + indiv.toString()},
           {QStringLiteral("debit"), montant},
           {QStringLiteral("credit"), 0.0},
           {QStringLiteral("role"), QStringLiteral("Debit")},
           {QStringLiteral("compte_secondaire"), QStringLiteral("570")},
           {QStringLiteral("compta_indiv"), QStringLiteral("570")},
           {QStringLiteral("classe_compta"), QStringLiteral("5")}});
      db.insert(QStringLiteral("livre_compta"), debit);
      // Member side, started again from the common columns so that nothing set on the debit line
      // carries over. Its accounts come from the solde_epargne row, not from constants.
      Row credit = ligne;
      credit.insert({{QStringLiteral("compte"), s.value(QStringLiteral("compta_principal"))},
                     {QStringLiteral("libelle"), QStringLiteral("Depot compte ") + indiv.toString()},
                     {QStringLiteral("debit"), 0.0},
                     {QStringLiteral("credit"), montant},
                     {QStringLiteral("role"), QStringLiteral("Credit")},
                     {QStringLiteral("compte_secondaire"), s.value(QStringLiteral("compta_secondaire"))},
                     {QStringLiteral("compta_indiv"), indiv},
                     {QStringLiteral("classe_compta"), QStringLiteral("3")}});
      db.insert(QStringLiteral("livre_compta"), credit);
      return id;
    });
    // Reached only after the transaction call has returned, so this state implies a filled
    // idtrans.
    issue.etat = Issue::Etat::Enregistre;
  } catch (const std::exception& e) {
    issue.etat = Issue::Etat::Erreur;
    issue.message = texteErreur(e);
  }
  return issue;
}
}  // namespace depotCoopec
