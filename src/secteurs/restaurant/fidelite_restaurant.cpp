/*
 * Works out what a restaurant table earns in loyalty points, what the client's balance is worth,
 * and how much of the bill that balance can pay, then writes both movements when the table is
 * closed. The balance is read into a SoldeTable, copied by appliquer into the desk's
 * EtatFideliteTable, and proposer turns that state into an amount or a refusal. The option
 * fidelite_reseau decides whether a credit goes through FideliteService or, without it, to the API
 * or the local database. Exceptions in the coroutines end as a console line and a fallback result,
 * so callers must look at the returned values.
 */
#include "secteurs/restaurant/fidelite_restaurant.h"

#include <QDebug>
#include <QJsonObject>

#include "caisse/points_panier.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/options_tenant.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "fidelite/fidelite_locale.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_repartition.h"
#include "fidelite/fidelite_service.h"
#include "secteurs/restaurant/api_rired.h"

namespace fideliteRestaurant {
namespace {
bool fideliteReseau() { return OptionsTenant::active(QStringLiteral("fidelite_reseau")); }
void journal(const QString& t) { qInfo().noquote() << t; }
// Up to 15 significant digits with no padding zeros: 12.0 is written "12" and 12.5 stays "12.5".
QString points(double v) { return QString::number(v, 'g', 15); }
}  // namespace
}  // namespace fideliteRestaurant

// The flag and both amounts are cleared together, so no amount outlives the payment it belonged
// to. The balance and the points to earn are left alone.
void EtatFideliteTable::retirerPaiement() {
  payeEnPoints = false;
  montantPoints = 0;
  montantPointsDevisePoints = 0;
}

bool EtatFideliteTable::boutonVisible() const { return active && reseau && solde > 0 && valeurSolde > 0; }

namespace fideliteRestaurant {

// Three ways to count, tried in this order: by amount when the preference asks for it, by the API
// when online, otherwise from the local database. The basket is taken by value because the
// coroutine goes on after its caller's own variables may be gone.
QCoro::Task<std::optional<PointsTable>> calculerPointsPanierTable(PanierTable p) {
  try {
    const double n =
        chiffresRestaurant::nombre(preference::texte(QStringLiteral("points_fidelite"), QStringLiteral("0")));
    const double m =
        chiffresRestaurant::nombre(preference::texte(QStringLiteral("montant_points"), QStringLiteral("0")));
    PointsTable r;
    // Points by amount: the totals with tax of all currencies are brought to the main currency
    // first. With n = 2 points per m = 1000, a table of 5500 earns 5500 / 1000 * 2 = 11; the
    // result is not rounded. An m of 0 earns nothing instead of dividing by zero. `roles` stays
    // unset here, which tells the caller to keep the ones it has.
    if (preference::estOui(QStringLiteral("ne_pas_considerer_point_par_produit"))) {
      double s = 0;
      for (const auto& [devise, montants] : p.parDevise)
        s += chiffresRestaurant::versDevisePrincipale(devise, montants.ttc, p.deviseBureau, p.tauxUSD);
      r.points = m > 0 ? s / m * n : 0;
      co_return r;
    }
    if (p.enLigne) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_points_panier_table")},
                                    {QStringLiteral("tableid"), p.table}};
      const auto rep = co_await apiRired::poster(champs);
      // A reply that is no success counts as 0 points, which is a result; only an exception ends
      // in "nothing", where the former points are kept.
      r.points = apiRired::succes(rep)
                     ? chiffresRestaurant::nombre(rep->value(QStringLiteral("totalpoint")).toVariant())
                     : 0;
      PointsParRole roles;
      if (rep && rep->contains(QStringLiteral("acheteur"))) {
        roles.acheteur = chiffresRestaurant::nombre(rep->value(QStringLiteral("acheteur")).toVariant());
        roles.parrain1 = chiffresRestaurant::nombre(rep->value(QStringLiteral("parrain1")).toVariant());
        roles.parrain2 = chiffresRestaurant::nombre(rep->value(QStringLiteral("parrain2")).toVariant());
      }
      // Set even when the reply names no role, so the roles of an earlier count are replaced and
      // not carried over to this one.
      r.roles = roles;
      co_return r;
    }
    Executor* db = co_await DatabaseService::instance().database();
    const PanierPoints panier{p.idm, p.idSuc, QString(), true, p.table};
    r.points = pointsPanier::sommePointsProduits(*db, panier);
    // The roles have a try of their own: if they fail, the points already summed above are still
    // returned, with default roles.
    try {
      r.roles = pointsPanier::pointsParRole(*db, panier);
    } catch (const std::exception&) {
      journal(QStringLiteral("[FIDELITE] points par role indisponibles ()"));
      r.roles = PointsParRole{};
    }
    co_return r;
  } catch (const std::exception& e) {
    journal(QStringLiteral("calculerPointsPanierTable: ") + texteErreur(e));
  }
  co_return std::nullopt;
}

QCoro::Task<SoldeTable> calculerSoldeClient(QString nom, QString telephone) {
  SoldeTable s;
  try {
    const SoldeFidelite f = co_await FideliteService::soldeDuClient(nom, telephone.trimmed());
    s.solde = f.solde();
    s.valeur = f.valeurArgent;
    s.compteIu = f.compteIu;
    s.devise = f.devise;
    s.reseau = fideliteReseau();
    // The scheme's rules are only read on the network. Without it they keep the struct's defaults,
    // and appliquer does not copy them.
    if (s.reseau) {
      s.valeurPoint = FideliteReglagesService::valeurDuPoint();
      s.plafondActif = FideliteReglagesService::plafondActif();
      s.plafondPourcent = FideliteReglagesService::plafondPourcent();
      s.seuilMinimum = FideliteReglagesService::seuilMinimum();
    }
    journal(QStringLiteral("[FIDELITE] rired solde client=\"") + nom + QStringLiteral("\" compte=\"") +
            s.compteIu + QStringLiteral("\" ") + points(s.solde) + QStringLiteral(" pt(s), ") +
            montants::formatConsole(s.valeur, s.devise));
  } catch (const std::exception& e) {
    journal(QStringLiteral("calculerSoldeClient (rired): ") + texteErreur(e));
    // Figures read before the failure are dropped, so a half-read balance is never shown. Only
    // `reseau` survives, at the value reached: still false when the balance read itself threw.
    const bool reseau = s.reseau;
    s = SoldeTable{};
    s.reseau = reseau;
  }
  co_return s;
}

// Touches the balance and the rules only. The points to earn and a points payment already applied
// stay as they are, so a payment based on the former balance has to be withdrawn separately with
// retirerPaiement.
void appliquer(EtatFideliteTable& e, const SoldeTable& s) {
  e.solde = s.solde;
  e.valeurSolde = s.valeur;
  e.compteIu = s.compteIu;
  e.devisePoints = s.devise;
  e.reseau = s.reseau;
  if (s.reseau) {
    e.valeurPoint = s.valeurPoint;
    e.plafondActif = s.plafondActif;
    e.plafondPourcent = s.plafondPourcent;
    e.seuilMinimum = s.seuilMinimum;
  }
}

double tableVersPoint(const EtatFideliteTable& e, const QString& deviseBureau, double taux, double montant) {
  // With no points' currency the target is the desk's own, so both sides of the conversion are the
  // same.
  const QString cible = e.devisePoints.isEmpty() ? deviseBureau : e.devisePoints;
  return convertirVersDeviseTotal(deviseBureau, cible, montant, taux);
}

double pointVersTable(const EtatFideliteTable& e, const QString& deviseBureau, double taux, double montant) {
  const QString source = e.devisePoints.isEmpty() ? deviseBureau : e.devisePoints;
  return convertirVersDeviseTotal(source, deviseBureau, montant, taux);
}

// Changes nothing in `e`: the caller copies the amounts into the state once the payment is
// accepted. When `applique` is false, `message` holds the reason and both amounts are 0.
PropositionPoints proposer(const EtatFideliteTable& e, double totalTTC, const QString& deviseBureau,
                           double taux) {
  PropositionPoints p;
  if (montants::centimes(totalTTC) <= 0) {
    p.message = QStringLiteral("Cette table n'a rien a encaisser.");
    return p;
  }
  // The ceiling and the threshold are applied in the points' currency, so the table's total is
  // converted before the call and the answer `b` is converted back below.
  const double b = RepartitionPoints::argentPayableEnPoints(
      e.plafondActif, e.plafondPourcent, e.seuilMinimum, e.solde,
      tableVersPoint(e, deviseBureau, taux, totalTTC), e.valeurPoint);
  // Written as a negation so that a NaN is refused as well as zero and negative amounts.
  if (!(b > 0)) {
    // The threshold is blamed only when it is the cause: with a minimum of 50 and a balance of 20
    // the client is told both figures, while a balance of exactly 50 gets the general refusal.
    if (e.seuilMinimum > 0 && e.solde < e.seuilMinimum)
      p.message = QStringLiteral("Il faut au moins ") + montants::formatQuantiteFr(e.seuilMinimum) +
                  QStringLiteral(" points pour payer. Ce client en a ") +
                  montants::formatQuantiteFr(e.solde) + QLatin1Char('.');
    else
      p.message = QStringLiteral("Ces points ne peuvent pas etre utilises sur cette table.");
    return p;
  }
  p.applique = true;
  // The round trip between currencies may land slightly above the total; the cap keeps the
  // discount within the bill. For a total of 100 and a converted value of 100.01, the amount is
  // 100.
  p.montant = std::min(pointVersTable(e, deviseBureau, taux, b), totalTTC);
  // Converted again from the capped amount rather than taken from `b`, so the two fields describe
  // the same sum.
  p.montantPoints = tableVersPoint(e, deviseBureau, taux, p.montant);
  return p;
}

QString texteRegle(double montant, const QString& deviseBureau) {
  return QStringLiteral("Reglee en points : ") +
         montants::formatMontant(montant, chiffresRestaurant::deviseBureau(deviseBureau)) +
         QStringLiteral(" de remise. Cette table ne rapporte aucun point.");
}

// Credits the points the table earned. `pointFacture` keeps its "0" unless a write went through,
// so a failure never shows points that were not given.
QCoro::Task<CreditFidelite> insertionfidelite(EtatFideliteTable e, QString client, QString jour,
                                              QString facture, QString base, QString nomUtilisateur,
                                              QString telephone, bool enLigne) {
  CreditFidelite c;
  // Derived from `base` alone: a base of "123" gives "FID_123_ENT", and the same base gives the
  // same identifier again.
  const QString iu = QStringLiteral("FID_") + base + QStringLiteral("_ENT");
  try {
    if (fideliteReseau()) {
      const DetailAcheteur d = co_await FideliteService::compteDeLAcheteurDetail(client, telephone);
      // Without one definite account nothing is credited. A name shared by several accounts also
      // produces a notice, since a telephone number would settle it.
      if (!d.compte) {
        journal(QStringLiteral("[FIDELITE] aucun compte : aucun point") +
                (d.ambigu ? QStringLiteral(" (plusieurs comptes a ce nom)") : QString()));
        if (d.ambigu)
          c.avisAmbigu = QStringLiteral("Aucun point attribué : plusieurs clients portent le nom « ") +
                         client +
                         QStringLiteral(" ». Le téléphone du client est ce qui permet de le distinguer.");
        co_return c;
      }
      std::optional<PointsParRole> roles;
      // When no role holds points the optional stays empty, and the credit rests on
      // `pointsAGagner`.
      if (!pointsPanier::aucunRole(e.roles)) roles = e.roles;
      const double credites =
          co_await FideliteService::crediterAchat(*d.compte, jour, facture, base, roles, e.pointsAGagner);
      // The figure is the one the service returned, which may differ from the points that were to
      // be earned.
      c.pointFacture = points(credites);
      co_return c;
    }
    const QString idm = preference::texte(QStringLiteral("idm"));
    const QString idSuc = preference::texte(QStringLiteral("idsuc"));
    if (enLigne) {
      const ChampsAppercu champs{{QStringLiteral("client"), client},
                                 {QStringLiteral("date_operation"), jour},
                                 {QStringLiteral("telephone"), telephone},
                                 {QStringLiteral("facture"), facture},
                                 {QStringLiteral("iu"), iu},
                                 {QStringLiteral("type"), QStringLiteral("Entree")},
                                 {QStringLiteral("user"), nomUtilisateur},
                                 {QStringLiteral("point"), e.pointsAGagner},
                                 {QStringLiteral("idm"), idm},
                                 {QStringLiteral("id_suc"), idSuc}};
      co_await pointsPanier::crediterUneFois(&pointsPanier::appelerApiFidelite, champs);
    } else {
      // The executor returned is dropped because the transaction hands its own to the callback.
      // The wait comes first because the transaction is an ordinary call that cannot suspend.
      co_await DatabaseService::instance().database();
      DatabaseService::instance().transaction([&](Executor& t) {
        fideliteLocale::ecrireLigne(t, idm,
                                    Row{{"client", client},
                                        {"date_operation", jour},
                                        {"telephone", telephone},
                                        {"facture", facture},
                                        {"status", QStringLiteral("0")},
                                        {"iu", iu},
                                        {"type", QStringLiteral("Entree")},
                                        {"user", nomUtilisateur},
                                        {"etat", QStringLiteral("no")},
                                        {"point", e.pointsAGagner},
                                        {"idm", idm},
                                        {"id_suc", idSuc}});
      });
    }
    // Reached only after the write; an exception above jumps over it.
    c.pointFacture = montants::formatSimple(e.pointsAGagner);
  } catch (const std::exception& ex) {
    journal(QStringLiteral("insertionfidelite (rired): ") + texteErreur(ex));
  }
  co_return c;
}

// Debits the points spent. True also covers a table with nothing to debit: one not paid in points,
// or a balance that is not above 0.
QCoro::Task<bool> _ecrirePaiementPointsRired(EtatFideliteTable e, QString client, QString jour,
                                             QString facture, QString base, QString telephone,
                                             double totalTTC) {
  if (!e.payeEnPoints || !(e.solde > 0)) co_return true;
  try {
    const double depenses = co_await FideliteService::payerAvecPoints(client, e.compteIu, jour, facture, base,
                                                                      telephone, e.montantPointsDevisePoints,
                                                                      e.solde, totalTTC, e.valeurSolde);
    journal(QStringLiteral("[FIDELITE] rired : ") + points(depenses) +
            QStringLiteral(" pt(s) depense(s) sur ") + points(e.solde) + QStringLiteral(", compte=\"") +
            e.compteIu + QLatin1Char('"'));
    // A debit of 0 without an exception is a failure too: it is logged and falls through to false.
    if (depenses > 0) co_return true;
    journal(QStringLiteral("[FIDELITE] rired : paiement en points non ecrit (aucun point debite)"));
  } catch (const std::exception& ex) {
    journal(QStringLiteral("[FIDELITE] rired : paiement en points non ecrit (") + texteErreur(ex) +
            QLatin1Char(')'));
  }
  co_return false;
}

}  // namespace fideliteRestaurant
