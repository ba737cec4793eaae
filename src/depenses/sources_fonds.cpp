/*
 * Offers the places an expense can be paid from, checks that the chosen one can bear it, and
 * prepares the matching debit or its cancellation. `charger` fills the labels, accounts and
 * balances the form shows; the remaining operations are static and work from an account's iu,
 * where an empty iu stands for the cashier's till. The till is reached through the functions held
 * by `CaisseEspeces::active()`, which may be null, and the accounts through `TresorerieService`.
 * Debits exist in two forms, a local write (`debit`) and steps for the server (`etapesDebit`),
 * built from the same movement.
 */
#include "depenses/sources_fonds.h"

#include <QDebug>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "depenses/caisse_especes.h"
#include "tresorerie/tresorerie_service.h"

const QString SourcesFonds::kSecteur = QStringLiteral("CHANGE ET MOBILE MONEY");
const QString SourcesFonds::kEspeces = QStringLiteral("Espèces (ma caisse)");

namespace sourcesFonds {
namespace {

// Shared by `debit` and `etapesDebit`, so the local write and the server step carry the same
// values. Only the part of the date before the first space is kept: "2024-05-03 à 10:15" gives
// "2024-05-03". Without a motif the label is trimmed to "Dépense".
MouvementCaisse mouvement(const Row& d) {
  MouvementCaisse m;
  m.libelle = (QStringLiteral("Dépense ") + enTexte::valeur(d.value(QStringLiteral("motif")))).trimmed();
  m.date = enTexte::valeur(d.value(QStringLiteral("date_operation"))).section(QLatin1Char(' '), 0, 0);
  m.devise = enTexte::valeur(d.value(QStringLiteral("devise")));
  m.idSuc = enTexte::valeur(d.value(QStringLiteral("id_suc")));
  m.reference = enTexte::valeur(d.value(QStringLiteral("iu")));
  m.type = QStringLiteral("DEPENSE");
  m.montant = lecteurNombre::champ(d, "montant");
  return m;
}
}  // namespace
}  // namespace sourcesFonds

bool SourcesFonds::secteurChange() {
  return estSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur")), kSecteur);
}

// The firm's currency is trimmed and put in upper case before the comparison: " usd " adds
// nothing, while "cdf" is appended as "CDF".
QStringList SourcesFonds::devisesEspeces() {
  QStringList d{QStringLiteral("USD"), QStringLiteral("FC"), QStringLiteral("FCFA"), QStringLiteral("EUR")};
  const QString firme = PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed().toUpper();
  if (!firme.isEmpty() && !d.contains(firme)) d << firme;
  return d;
}

QCoro::Task<QMap<QString, double>> SourcesFonds::_soldesEspeces() {
  QMap<QString, double> m;
  const CaisseEspeces* caisse = CaisseEspeces::active();
  if (!caisse) co_return m;
  // A copy: the frame keeps it for as long as the balances are read.
  const auto solde = caisse->solde;
  try {
    for (const QString& d : devisesEspeces()) m.insert(d, co_await solde(d));
  } catch (...) {
    // A failure stops the loop but keeps the balances already read, and it does not reach
    // `charger`: the accounts stay usable even when the till cannot be read. A currency missing
    // from the map simply has no balance line.
    qWarning().noquote() << QStringLiteral("Soldes de la caisse non lus : ") +
                                texteErreurCourante(std::current_exception());
  }
  co_return m;
}

// Works on local variables and assigns the members together after the last wait, so a failure
// midway never leaves half-filled lists. The early exits and the failure only lower `_charge` and
// keep the earlier lists, so the flag must be read before them.
QCoro::Task<bool> SourcesFonds::charger() {
  if (!secteurChange()) {
    _charge = false;
    co_return false;
  }
  try {
    const Rows comptes = co_await TresorerieService::comptes();
    if (comptes.isEmpty()) {
      _charge = false;
      co_return false;
    }
    const SoldesTresorerie soldes = co_await TresorerieService::soldesParCompte();
    // The till comes first and its label is taken from the start, so an account bearing the same
    // text receives a rank.
    QStringList modes{kEspeces};
    QMap<QString, QString> parLibelle;
    QMap<QString, QMap<QString, double>> soldesParLibelle;
    for (const Row& c : comptes) {
      const QString iu = enTexte::valeur(c.value(QStringLiteral("iu")));
      const QString nom = enTexte::valeur(c.value(QStringLiteral("nom"))).trimmed();
      // Without an iu there is nothing to debit, and without a name nothing to show.
      if (iu.isEmpty() || nom.isEmpty()) continue;
      const QString genre = enTexte::valeur(c.value(QStringLiteral("genre"))).trimmed();
      const QString base = genre.isEmpty() ? nom : nom + QStringLiteral(" (") + genre + QLatin1Char(')');
      // Two accounts of one name stay two sources: the later one shows a visible rank.
      QString libelle = base;
      // Ranks start at 2: three accounts named "Banque" of genre "USD" become "Banque (USD)",
      // "Banque (USD) (2)" and "Banque (USD) (3)".
      for (int n = 2; modes.contains(libelle); ++n)
        libelle = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
      modes << libelle;
      parLibelle.insert(libelle, iu);
      soldesParLibelle.insert(libelle, soldes.value(iu));
    }
    soldesParLibelle.insert(kEspeces, co_await _soldesEspeces());
    _modes = modes;
    _comptes = parLibelle;
    _soldes = soldesParLibelle;
    _charge = true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Sources de fonds indisponibles : ") + texteErreur(e);
    _charge = false;
  }
  co_return _charge;
}

QString SourcesFonds::_soldeSourceTexte(const QString& source, const QString& devise) const {
  if (!_charge) return {};
  QString d = devise.trimmed().toUpper();
  // An expense without a currency counts as "FC".
  if (d.isEmpty()) d = QStringLiteral("FC");
  const QMap<QString, double> s = _soldes.value(source);
  // Tests for presence and not for the amount: a balance of zero is shown, whereas an unknown
  // source or a currency that was not read gives no text.
  if (!s.contains(d)) return {};
  return QStringLiteral("Disponible : ") + montants::formatMontantDocument(s.value(d), d);
}

// The strings are taken by value because the coroutine outlives the call's temporaries. An empty
// result means the expense may go on.
QCoro::Task<std::optional<SourcesFonds::Refus>> SourcesFonds::verifier(QString compteIu, QString mode,
                                                                       QString devise, QString idSuc,
                                                                       double montant) {
  if (compteIu.isEmpty()) {
    const CaisseEspeces* caisse = CaisseEspeces::active();
    if (!caisse) co_return std::nullopt;
    // Copied for the same reason as in `_soldesEspeces`: the frame holds the function while its
    // answer is awaited.
    const auto refuser = caisse->refus;
    const QString refus = co_await refuser(devise, idSuc, montant);
    if (refus.isEmpty()) co_return std::nullopt;
    co_return Refus{refus, 4000};
  }
  const double dispo = co_await TresorerieService::disponible(compteIu, devise);
  // Compared through `centimes`, since raw doubles make 0.1 + 0.2 greater than 0.3. Spending the
  // exact balance is accepted.
  if (montants::centimes(montant) <= montants::centimes(dispo)) co_return std::nullopt;
  co_return Refus{mode + QStringLiteral(" ne dispose que de ") +
                      montants::formatMontantDocument(dispo, devise) +
                      QStringLiteral(". Dépense non enregistrée."),
                  6000};
}

// An account takes precedence over the till. This call only prepares the movement and returns the
// closure that writes it; the caller runs `poser` with the executor of its own transaction.
SourcesFonds::Debit SourcesFonds::debit(Executor& executor, const QString& compteIu, const Row& depense) {
  const MouvementCaisse m = sourcesFonds::mouvement(depense);
  const CaisseEspeces* caisse = CaisseEspeces::active();
  std::optional<Row> sortie;
  if (!compteIu.isEmpty())
    sortie = TresorerieService::sortieDepense(executor, compteIu, m.date, m.devise, m.idSuc, m.libelle,
                                              m.reference, m.montant);
  else if (caisse)
    sortie = caisse->mouvement(m);
  // Without an account or an active till, or when the source gives no movement, `poser` is an
  // empty function: it must be tested before it is called.
  if (!sortie) return {};
  // The exit falls with the expense, refused by the firm's ceiling or for its voucher's number.
  const QString cle = enTexte::valeur(depense.value(QLatin1String(evenementRefuse::kColonne)));
  // The key carried by the expense is used when it has one, otherwise its iu.
  sortie->insert(QLatin1String(evenementRefuse::kColonne), cle.isEmpty() ? m.reference : cle);
  if (!compteIu.isEmpty())
    return {TresorerieService::tirages(*sortie),
            [sortie = *sortie](Executor& ex) { TresorerieService::_poserLigne(ex, sortie); }};
  // `caisse` cannot be null here: with an empty iu, `sortie` was only set through it. The write
  // function and the row are copied into the closure, which does not depend on the till object
  // afterwards.
  return {caisse->tirages(*sortie),
          [ecrire = caisse->ecrire, sortie = *sortie](Executor& ex) { ecrire(ex, sortie); }};
}

// Concerns the till alone and does nothing when none is active.
QCoro::Task<> SourcesFonds::annuler(QString reference) {
  const CaisseEspeces* caisse = CaisseEspeces::active();
  if (!caisse) co_return;
  const auto annulerCaisse = caisse->annuler;
  co_await annulerCaisse(reference);
}

// The list can be empty: no active till, a till without a step function, or one that gives no step
// for this movement.
QCoro::Task<QList<ChampsFormulaire>> SourcesFonds::etapesDebit(QString compteIu, Row depense) {
  const MouvementCaisse m = sourcesFonds::mouvement(depense);
  QList<ChampsFormulaire> etapes;
  if (!compteIu.isEmpty()) {
    ChampsFormulaire e = co_await TresorerieService::champsDepense(compteIu, m.date, m.devise, m.idSuc,
                                                                   m.libelle, m.reference, m.montant);
    operationUnique::versChemin(e, QString::fromLatin1(TresorerieService::kChemin));
    etapes << e;
  } else if (const CaisseEspeces* caisse = CaisseEspeces::active(); caisse && caisse->etapeDebit) {
    if (const auto e = caisse->etapeDebit(m)) etapes << *e;
  }
  co_return etapes;
}

// Only the reference is known, not which source paid, so the accounts' cancellation is added in
// every case, after the till's own step when it has one.
QList<ChampsFormulaire> SourcesFonds::etapesAnnulation(const QString& reference) {
  QList<ChampsFormulaire> etapes;
  if (const CaisseEspeces* caisse = CaisseEspeces::active(); caisse && caisse->etapeAnnulation)
    if (const auto e = caisse->etapeAnnulation(reference)) etapes << *e;
  ChampsFormulaire compte = TresorerieService::champsAnnuler(reference);
  operationUnique::versChemin(compte, QString::fromLatin1(TresorerieService::kChemin));
  etapes << compte;
  return etapes;
}
