/*
 * Applies the loyalty rules of a sale for two callers, told apart by CopiePoints: the checkout
 * (Appercu) and the till (Caisse). calculerSoldeClient gathers a client's figures, appliquer
 * copies them into EtatFidelite, and payerAppercu or payerCaisse works out from that state what
 * points can pay, without writing anything. avecRecompense surrounds the writing of the sale with
 * the taking of its reward. Once the sale is recorded, apresVente debits the points spent, credits
 * those earned, converts the change and reloads the balance, in that order, and ecrireCles passes
 * the result to the receipt. Loyalty errors caught after the sale end as log lines or cashier
 * notices, because the sale already stands.
 */
#include "caisse/fidelite_vente.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QSet>

#include "caisse/panier_caisse.h"
#include "caisse/points_panier.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/options_tenant.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/transmission_recu.h"
#include "core/une_fois.h"
#include "fidelite/fidelite_locale.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_repartition.h"
#include "fidelite/fidelite_service.h"
#include "vente/ecriture_vente.h"

namespace fideliteVente {
namespace {

bool fideliteReseau() { return OptionsTenant::active(QStringLiteral("fidelite_reseau")); }
// The balance the receipt reads back as a number, and the journal's: machine writing.
QString deuxDecimales(double v) { return QString::number(v, 'f', 2); }

// noquote keeps QDebug from wrapping the text in quotation marks and escaping those it already
// contains.
void journal(const QString& t) { qInfo().noquote() << t; }

// insertionfidelite: credits the points of the sale and fills the receipt keys it owns.
QCoro::Task<> insertionfidelite(CopiePoints copie, IssueFidelite& i, VenteFidelite v, AppelApiAppercu api) {
  // `e` refers to the state inside `i`, so what is changed here goes back to apresVente with the
  // issue. As `i` is a reference held across waits, the caller must await this task before letting
  // `i` go.
  EtatFidelite& e = i.etat;
  const bool caisse = copie == CopiePoints::Caisse;
  try {
    const QString jours = preference::texte("nombre_jour_point");
    // First value for the receipt: the points of the whole basket. The network branch replaces it
    // with 0 or with the buyer's own share.
    e.pointFacture = enTexte::lisible(QVariant(e.totalPoint));
    i.pointFacture = e.pointFacture;
    if (fideliteReseau()) {
      const DetailAcheteur d = co_await FideliteService::compteDeLAcheteurDetail(v.client, v.telephone);
      // Without an account nothing is credited and the receipt shows 0. The cashier is warned only
      // when several clients share the name, a case the telephone can settle.
      if (!d.compte) {
        e.pointFacture = QStringLiteral("0");
        i.pointFacture = e.pointFacture;
        i.validitePoints.clear();
        // apresVente does not reload the balance at the till when points were earned, so it is
        // filled in here; the checkout gets its own from the reload.
        if (caisse) i.soldePointsRestant = enTexte::lisible(QVariant(e.soldePoints));
        if (d.ambigu)
          i.avis << AvisFidelite{
              QStringLiteral("Aucun point attribué : plusieurs clients portent le nom « ") + v.client +
                  QStringLiteral(" ». Le téléphone du client est ce qui permet de le "
                                 "distinguer."),
              7000, false};
        co_return;
      }
      std::optional<PointsParRole> roles;
      // An empty split is passed as no split at all, and the service then has only `totalPoint` to
      // go by.
      if (!pointsPanier::aucunRole(e.pointsParRole)) roles = e.pointsParRole;
      // The value returned is the buyer's part, not the basket's total. With 100 points before and
      // 20 credited to the buyer, the receipt shows 20 and the till's balance 120.
      const double acheteur = co_await FideliteService::crediterAchat(*d.compte, v.jour, v.facture,
                                                                      v.cleVente, roles, e.totalPoint);
      e.pointFacture = enTexte::lisible(QVariant(acheteur));
      i.pointFacture = e.pointFacture;
      i.validitePoints.clear();
      if (caisse) i.soldePointsRestant = enTexte::lisible(QVariant(e.soldePoints + acheteur));
      co_return;
    }
    // Outside the network, points have an expiry date counted from the day of the sale; the
    // network branch leaves it empty.
    const QString validite = fideliteVente::validite(v.jour, jours);
    // The `iu` is built from the sale's key, so writing the same sale again gives the same
    // identifier: key A7 gives FID_A7_ENT.
    Row ligne{{"client", v.client},
              {"date_operation", v.jour},
              {"telephone", v.telephone},
              {"facture", v.facture},
              {"iu", QStringLiteral("FID_") + v.cleVente + QStringLiteral("_ENT")},
              {"type", QStringLiteral("Entree")},
              {"user", v.nomUtilisateur},
              {"point", e.totalPoint},
              {"idm", preference::texte("idm")},
              {"id_suc", preference::texte("idsuc")}};
    if (v.enLigne) {
      ChampsAppercu champs;
      for (auto it = ligne.cbegin(); it != ligne.cend(); ++it) champs.append({it.key(), it.value()});
      co_await pointsPanier::crediterUneFois(api, std::move(champs));
    } else {
      // These two columns belong to the local row alone; the fields sent through the API do not
      // include them.
      ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
      ligne.insert(QStringLiteral("etat"), QStringLiteral("no"));
      auto& db = DatabaseService::instance();
      // Awaited before the transaction, whose body is an ordinary lambda and cannot wait for
      // anything itself.
      co_await db.database();
      const QString table = QStringLiteral("gestion_fidelite");
      // The table has no unique key: a rewrite of the sale updates its row rather than adding one.
      db.transaction([&](Executor& t) {
        fideliteLocale::ecrireLigne(t, ligne.value(QStringLiteral("idm")).toString(),
                                    DatabaseService::filtrerColonnes(t, table, ligne));
      });
    }
    // Reached only if the write did not throw, so an expiry date and an increased balance are not
    // printed for points that failed to be stored. With 40 points and 5 earned, the balance given
    // is 45.
    i.pointFacture = e.pointFacture;
    i.validitePoints = validite;
    i.soldePointsRestant = caisse ? enTexte::lisible(QVariant(e.soldePoints + e.totalPoint))
                                  : deuxDecimales(e.soldePoints + e.totalPoint);
  } catch (const std::exception& ex) {
    // The error stops here: the sale is already recorded, and a failed credit must not make it
    // look refused.
    journal(QStringLiteral("Erreur insertionfidelite: ") + texteErreur(ex));
  }
}

// Turns the change the client left into points, added to what insertionfidelite has already put on
// the receipt. The early returns and the final notice separate no account, no rate, success and
// failure.
QCoro::Task<> crediterMonnaie(IssueFidelite& i, VenteFidelite v) {
  EtatFidelite& e = i.etat;
  try {
    const auto compte = co_await FideliteService::compteDeLAcheteur(v.client, v.telephone);
    if (!compte) {
      i.avis << AvisFidelite{
          QStringLiteral("Monnaie non transformée : ce client n'a pas de compte de fidélité."), 4000, false};
      co_return;
    }
    const double points = RepartitionPoints::pointsPourMontant(
        e.montantMonnaieEnPoints, lecteurNombre::valeur(preference::texte("montant_points")).value_or(0),
        lecteurNombre::valeur(preference::texte("points_fidelite")).value_or(0));
    // No gain rate is set, so there is nothing to credit. No notice is added here;
    // choixMonnaieEnPoints already shows one in the payment dialog.
    if (points <= 0) co_return;
    const double credites =
        co_await FideliteService::crediterMonnaie(*compte, v.jour, v.facture, v.cleVente, points);
    if (credites > 0) {
      // Added to the points of the purchase, an empty text counting as 0: 20 earned and 5 from the
      // change give 25.
      e.pointFacture =
          enTexte::lisible(QVariant(lecteurNombre::valeur(i.pointFacture).value_or(0) + credites));
      i.pointFacture = e.pointFacture;
      i.soldePointsRestant =
          deuxDecimales(lecteurNombre::valeur(i.soldePointsRestant).value_or(0) + credites);
      // Needed for a client not marked for loyalty, for whom apresVente left this false:
      // ecrireCles would otherwise leave out the points just credited.
      i.clesEcrites = true;
      co_return;
    }
  } catch (const std::exception& ex) {
    journal(QStringLiteral("[FIDELITE] monnaie en points : ") + texteErreur(ex));
  }
  // Reached both after an exception and when the service credited nothing, so the cashier learns
  // in either case that the change was not converted.
  i.avis << AvisFidelite{QStringLiteral("Monnaie non transformée : l'enregistrement n'a pas abouti."), 4000,
                         false};
}

// The points payment; false when it was due and not written.
QCoro::Task<bool> payer(CopiePoints copie, IssueFidelite& i, VenteFidelite v) {
  const EtatFidelite& e = i.etat;
  const bool caisse = copie == CopiePoints::Caisse;
  try {
    // What the points paid, in their own currency as the balance's value is: a sale in francs never
    // spends a dollar balance as if its francs were dollars.
    const double argent = e.pointsUtilises;
    double depenses = 0;
    try {
      depenses = co_await FideliteService::payerAvecPoints(v.client, e.compteFidelite, v.jour, v.facture,
                                                           v.cleVente, v.telephone, argent, e.soldePoints,
                                                           argent, e.valeurArgent);
    } catch (const plafonds::Depasse& refus) {
      // The firm's ceiling refused it, another device having spent the balance first: the cashier
      // is told why.
      i.motifEchec = refus.message();
      // `motifEchec` is filled before the exception leaves this block, because apresVente adds it
      // to the failure notice.
      throw;
    }
    // The discount has already been given on the sale, so a debit of zero points counts as a
    // failure and not as a payment of nothing.
    if (depenses <= 0) throw ErreurMeruva(QStringLiteral("aucun point débité"));
    if (!caisse)
      journal(QStringLiteral("[FIDELITE] payé avec les points : ") + enTexte::lisible(QVariant(depenses)) +
              QStringLiteral(" pt(s) sur ") + enTexte::lisible(QVariant(e.soldePoints)) +
              QStringLiteral(", compte=\"") + e.compteFidelite + QLatin1Char('"'));
    co_return true;
  } catch (const std::exception& ex) {
    journal((caisse ? QStringLiteral("[FIDELITE] caisse : paiement en points non ecrit (")
                    : QStringLiteral("[FIDELITE] paiement en points non écrit (")) +
            texteErreur(ex) + QLatin1Char(')'));
  }
  co_return false;
}

}  // namespace

// Reads the balance for both callers; the ambiguity of the name and the reward are looked up for
// the checkout only. An error is logged and gives back empty figures instead of being thrown.
QCoro::Task<SoldeCharge> calculerSoldeClient(DemandeSolde d) {
  SoldeCharge s;
  const bool appercu = d.copie == CopiePoints::Appercu;
  try {
    const QString tel = d.telephone.trimmed();
    const SoldeFidelite f = co_await FideliteService::soldeDuClient(d.client, tel);
    s.entree = f.entree;
    s.sortie = f.sortie;
    s.soldePoints = f.solde();
    s.valeurArgent = f.valeurArgent;
    s.compteIu = f.compteIu;
    s.devise = f.devise;
    if (appercu && d.fideliteClient && fideliteReseau())
      s.ambigu = (co_await FideliteService::compteDeLAcheteurDetail(d.client, tel)).ambigu;
    if (appercu) {
      // The reward has its own handler, so a failure there loses the reward alone and keeps the
      // balance already read.
      try {
        s.recompense = co_await FideliteRecompense::pour(d.client, d.deviseTotal, tel, d.total);
      } catch (const std::exception& ex) {
        journal(QStringLiteral("[RECOMPENSE] calcul impossible : ") + texteErreur(ex));
        s.recompense = ResultatRecompense{};
      }
    }
    s.reseau = fideliteReseau();
    // Outside the network these settings keep their defaults in `s`, and appliquer does not copy
    // them.
    if (s.reseau) {
      s.valeurDuPoint = FideliteReglagesService::valeurDuPoint();
      s.plafondActif = FideliteReglagesService::plafondActif();
      s.plafondPourcent = FideliteReglagesService::plafondPourcent();
      s.seuilMinimum = FideliteReglagesService::seuilMinimum();
    }
    journal(QStringLiteral("[FIDELITE] solde client=") + d.client + QStringLiteral(" compte=") + s.compteIu +
            QStringLiteral(" entree=") + enTexte::lisible(QVariant(s.entree)) + QStringLiteral(" sortie=") +
            enTexte::lisible(QVariant(s.sortie)) + QStringLiteral(" solde=") +
            enTexte::lisible(QVariant(s.soldePoints)) + QStringLiteral(" valeur=") +
            ::montants::formatConsole(s.valeurArgent, s.devise));
  } catch (const std::exception& ex) {
    journal(QStringLiteral("Erreur calculerSoldeClient: ") + texteErreur(ex));
    // Figures read before the failure are thrown away together, so no payment can rest on a
    // half-loaded balance. The network flag alone is kept as it stood.
    const bool reseau = s.reseau;
    s = SoldeCharge{};
    s.reseau = reseau;
  }
  co_return s;
}

// Copies a loaded balance into the state of the sale. Fields that concern the payment in progress,
// such as `remiseParPoints` and `pointsUtilises`, are left alone.
void appliquer(EtatFidelite& e, const SoldeCharge& s, CopiePoints copie) {
  e.soldePoints = s.soldePoints;
  e.valeurArgent = s.valeurArgent;
  e.compteFidelite = s.compteIu;
  e.fideliteReseau = s.reseau;
  if (copie == CopiePoints::Appercu) {
    e.nomAmbigu = s.ambigu;
    e.recompense = s.recompense;
    e.paiementPointsReseau = s.reseau;
    // At the checkout the currency is replaced only in network mode; elsewhere payerAppercu uses
    // the default currency. The till takes the loaded currency in both modes.
    if (s.reseau) e.devisePoints = s.devise;
  } else {
    e.devisePoints = s.devise;
  }
  // When the network is off, the ceiling, threshold and point value already in the state are kept,
  // not reset.
  if (s.reseau) {
    e.valeurDuPoint = s.valeurDuPoint;
    e.plafondActif = s.plafondActif;
    e.plafondPourcent = s.plafondPourcent;
    e.seuilMinimum = s.seuilMinimum;
  }
}

// The figure to promise the buyer. If a basket of 30 points gives the buyer 20 and sponsors the
// rest, this returns 20; without the network or without a split it returns 30.
double pointsDeLAchat(const EtatFidelite& e) {
  if (fideliteReseau() && !pointsPanier::aucunRole(e.pointsParRole)) return e.pointsParRole.acheteur;
  return e.totalPoint;
}

// Words the reason why nothing can be paid with points. The threshold comes first because it can
// be explained with figures: with a minimum of 50 and a balance of 30, the message names both. A
// threshold of 0 means there is none.
QString refusPaiement(const EtatFidelite& e, CopiePoints copie) {
  if (e.seuilMinimum > 0 && e.seuilMinimum > e.soldePoints)
    return QStringLiteral("Il faut au moins ") + ::montants::formatQuantiteFr(e.seuilMinimum) +
           QStringLiteral(" points pour payer. Ce client en a ") +
           ::montants::formatQuantiteFr(e.soldePoints) + QLatin1Char('.');
  return copie == CopiePoints::Caisse
             ? QStringLiteral("Ces points ne peuvent pas etre utilises sur cet achat.")
             : QStringLiteral("Ces points ne peuvent pas être utilisés sur cet achat.");
}

// Computes what the balance can pay on a checkout sale and changes nothing itself; the caller
// stores the result. During the calculation `r.remise` is in the balance's currency and `v` is the
// same amount in the display currency, so the two must be reduced together.
PaiementPoints payerAppercu(const EtatFidelite& e, double total, const QString& deviseParDefaut,
                            const QString& deviseAffichage,
                            const std::function<double(const QString&, double)>& versAffichage) {
  PaiementPoints r;
  r.deviseRemise = e.paiementPointsReseau && !e.devisePoints.isEmpty()
                       ? e.devisePoints
                       : (deviseParDefaut.isEmpty() ? QStringLiteral("USD") : deviseParDefaut);
  r.remise = e.valeurArgent;
  double v = versAffichage(r.deviseRemise, r.remise);
  // Caps the payment at the total by scaling both amounts. A balance worth 10 that displays as 25,
  // on a total of 20, becomes 10 × 20 / 25 = 8, with `v` at 20. Testing v > 0 protects the
  // division.
  if (v > total && v > 0) {
    r.remise *= total / v;
    v = total;
  }
  if (e.paiementPointsReseau) {
    const double p = RepartitionPoints::argentPayableEnPoints(
        e.plafondActif, e.plafondPourcent, e.seuilMinimum, e.soldePoints, total, e.valeurDuPoint);
    if (p <= 0) {
      r.message = refusPaiement(e, CopiePoints::Appercu);
      return r;
    }
    // Same scaling for the limit: with 8 and 20 as above and `p` at 15, the balance pays 8 × 15 /
    // 20 = 6 and `v` becomes 15.
    if (v > p) {
      r.remise *= p / v;
      v = p;
    }
  }
  r.applique = true;
  // The points pay this much of their own money; the discount field takes it in the sale's currency, to
  // the cent and never above the sale, so that reading it back cannot exceed what it stands for.
  r.pointsUtilises = r.remise;
  r.deviseRemise = deviseAffichage;
  // From here `r.remise` changes currency, which is why `pointsUtilises` is saved first. The
  // minimum matters when rounding to the cent goes up and would pass the total.
  r.remise = std::min(double(::montants::centimes(v)) / 100, total);
  r.valeurAffichee = r.remise;
  r.totalApresRemise = std::max(total - r.remise, 0.0);
  return r;
}

// Converts an amount from the points' currency to the sale's. An empty `devisePoints` means that
// the points are already counted in the sale's currency.
double pointVersTotal(const EtatFidelite& e, const QString& devise, double taux, double montant) {
  const QString source = e.devisePoints.isEmpty() ? devise : e.devisePoints;
  return convertirVersDeviseTotal(source, devise, montant, taux);
}

// The reverse of pointVersTotal, with the same meaning for an empty currency; payerCaisse uses the
// two as a pair.
double totalVersPoint(const EtatFidelite& e, const QString& devise, double taux, double montant) {
  const QString cible = e.devisePoints.isEmpty() ? devise : e.devisePoints;
  return convertirVersDeviseTotal(devise, cible, montant, taux);
}

// The till's version: limits are worked out in the points' currency and the discount in the
// sale's. At 2,000 francs to the dollar, a total of 100,000 francs is 50 dollars; if points may
// pay 20 of them, the discount is 40,000 francs and 60,000 remain. `deviseRemise` and
// `valeurAffichee` are not filled here, unlike in payerAppercu.
PaiementPoints payerCaisse(const EtatFidelite& e, double totalAPayer, const QString& devise, double taux) {
  PaiementPoints r;
  // Tested first so that an empty basket gets its own message and is not reported as a refusal of
  // the points.
  if (totalAPayer <= 0) {
    r.message = QStringLiteral("Le panier est vide.");
    return r;
  }
  const double p = RepartitionPoints::argentPayableEnPoints(
      e.plafondActif, e.plafondPourcent, e.seuilMinimum, e.soldePoints,
      totalVersPoint(e, devise, taux, totalAPayer), e.valeurDuPoint);
  if (p <= 0) {
    r.message = refusPaiement(e, CopiePoints::Caisse);
    return r;
  }
  r.applique = true;
  r.remise = std::min(double(::montants::centimes(pointVersTotal(e, devise, taux, p))) / 100, totalAPayer);
  // Converted back from the rounded and capped discount, not taken from `p`, so the money debited
  // matches what the client was really given.
  r.pointsUtilises = totalVersPoint(e, devise, taux, r.remise);
  r.totalApresRemise = totalAPayer - r.remise;
  return r;
}

// Names the reward a sale really gives, as client/currency/rank, for example CLIENT A/USD/10. The
// result is empty if the reward was not granted, if the discount stands for points, if the sale
// has no client name, or if the discount is unreadable or below one cent.
QString recompenseDonnee(const EtatFidelite& e, const SaisieVente& s) {
  const ResultatRecompense& r = e.recompense;
  const QString client = s.client.trimmed();
  if (!r.accordee || e.remiseParPoints || client.isEmpty() ||
      ::montants::centimes(lecteurNombre::lire(s.remise).value_or(0)) <= 0)
    return {};
  return client + QLatin1Char('/') + r.devise + QLatin1Char('/') + QString::number(r.rangAtteint);
}

namespace {
// Names the reward on the sale; the take to ask for it, none when the sale gives no reward.
QList<uneFois::Demande> priseRecompense(const EtatFidelite& e, SaisieVente& s) {
  // Written even when empty, so that a name left in `s` by an earlier attempt does not stay on a
  // sale without a reward.
  s.recompense = recompenseDonnee(e, s);
  if (s.recompense.isEmpty()) return {};
  // Two devices giving the same rank to the same client build the same `recompense` text, while
  // this identifier is made for the present attempt. The sale carries both.
  s.iuRecompense = newIu(QStringLiteral("REC"));
  return {uneFois::Demande{uneFois::kRecompenseFidelite,
                           {s.recompense},
                           s.iuRecompense,
                           s.iuRecompense,
                           e.recompense.remise,
                           e.recompense.devise,
                           s.client.trimmed()}};
}
}  // namespace

// Takes the reward before the sale is written, so a refusal leaves no sale to undo. `ecrire`
// receives the entry with the reward's name and identifier already filled in.
QCoro::Task<ResultatVente> avecRecompense(EtatFidelite e, SaisieVente s,
                                          std::function<QCoro::Task<ResultatVente>(SaisieVente)> ecrire) {
  // Must come before `s` is moved into `ecrire`, since it is what writes the reward into `s`.
  const QList<uneFois::Demande> prise = priseRecompense(e, s);
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  if (!prise.isEmpty()) {
    try {
      issue = co_await uneFois::prendre(prise.first());
    } catch (const ErreurMeruva& x) {
      // Given a type of its own, so the caller can tell a refused reward from a sale that failed
      // to be written.
      throw RecompenseRefusee(x.message());
    }
  }
  uneFois::RenduSiEchec rendu(issue, prise);
  ResultatVente r = co_await ecrire(std::move(s));
  // fait() is called only for a recorded sale. If `ecrire` throws or records nothing, the guard
  // goes out of scope without it.
  if (r.enregistre) rendu.fait();
  co_return r;
}

// Gathers what the loyalty steps need to know about a recorded sale. `remiseTypee` is not filled
// here: the checkout must set it itself when points pay, because apresVente tests it before any
// debit.
VenteFidelite venteEnregistree(const ResultatVente& r, const PreferencesVente& p, const QString& client,
                               const QString& telephone, const QDateTime& quand, bool enLigne) {
  VenteFidelite v;
  v.client = client;
  v.telephone = telephone;
  // Written in the stored day format, the one validite parses again to compute the expiry.
  v.jour = quand.date().toString(formatsDate::kJourStocke);
  v.facture = r.facture;
  v.cleVente = r.cleVente;
  v.nomUtilisateur = p.nom;
  v.enLigne = enLigne;
  return v;
}

// Last day of validity: 25 January with "10" gives 4 February. The result is empty when the number
// of days is not a whole number of at least 1 or when the date cannot be read.
QString validite(const QString& jour, const QString& jours) {
  bool ok = false;
  const int n = jours.trimmed().toInt(&ok);
  const QDate d = QDate::fromString(jour, formatsDate::kJourStocke);
  if (!ok || n < 1 || !d.isValid()) return {};
  return d.addDays(n).toString(formatsDate::kJourStocke);
}

// Settles the loyalty side of a recorded sale and returns the new state, the receipt values and
// the notices to show. The sale stands whatever happens here: a failed debit is reported through
// `paiementEchoue` and a notice.
QCoro::Task<IssueFidelite> apresVente(CopiePoints copie, EtatFidelite e, VenteFidelite v,
                                      AppelApiAppercu api) {
  IssueFidelite i;
  // The steps below modify this copy, while the conditions that choose them read `e`, so an early
  // step cannot change which later ones run.
  i.etat = e;
  const bool caisse = copie == CopiePoints::Caisse;
  const bool client = !v.client.isEmpty();
  i.clesEcrites = e.fideliteClient;
  // At the checkout a discount must still be typed: if it was emptied after points were chosen,
  // nothing is due. The till has no such test.
  const bool paiementDu =
      e.fideliteClient && e.remiseParPoints && e.soldePoints > 0 && (caisse || v.remiseTypee > 0);
  if (paiementDu) {
    const bool paye = co_await fideliteVente::payer(copie, i, v);
    if (!paye) {
      i.paiementEchoue = true;
      i.avis << AvisFidelite{
          i.motifEchec.isEmpty() ? kEchecPaiement : kEchecPaiement + QLatin1Char(' ') + i.motifEchec, 6000,
          true};
    }
  }
  // A sale marked as paid with points earns none, even if the debit above failed.
  const bool gagne = e.fideliteClient && client && !e.remiseParPoints;
  if (gagne) {
    co_await insertionfidelite(copie, i, v, api);
  } else if (e.fideliteClient) {
    i.etat.pointFacture = QStringLiteral("0");
    i.pointFacture = QStringLiteral("0");
    i.validitePoints.clear();
  }
  // Comes after the credit, because it adds to the points text written there, and before the
  // reload, so that the balance read back can include the converted change.
  if (!caisse && e.fideliteReseau && e.monnaieEnPoints && e.montantMonnaieEnPoints > 0)
    co_await crediterMonnaie(i, v);
  // The checkout reloads the balance after every named sale; the till only when no points came in.
  if (!client || !e.fideliteClient) {
    // An unnamed sale or a client outside loyalty has no balance to read, so the receipt value is
    // set to 0 without asking the service.
    i.soldePointsRestant = QStringLiteral("0");
  } else if (!caisse || !gagne) {
    try {
      DemandeSolde d;
      d.copie = copie;
      d.client = v.client;
      d.telephone = v.telephone;
      d.fideliteClient = true;
      const SoldeCharge s = co_await calculerSoldeClient(d);
      appliquer(i.etat, s, copie);
      i.soldePointsRestant = deuxDecimales(i.etat.soldePoints);
      if (i.etat.remiseParPoints) i.pointFacture = QStringLiteral("0");
    } catch (const std::exception& ex) {
      journal(QStringLiteral("Erreur maj solde points: ") + texteErreur(ex));
    }
  }
  co_return i;
}

// When the sale produced no loyalty figures, points and validity are passed as nullopt, not as
// empty texts; the balance is sent in both cases.
void ecrireCles(const IssueFidelite& i) {
  if (i.clesEcrites)
    TransmissionRecu::ecrirePoints(i.pointFacture, i.validitePoints, i.soldePointsRestant);
  else
    TransmissionRecu::ecrirePoints(std::nullopt, std::nullopt, i.soldePointsRestant);
}

// The keys starting with an underscore are those sousTitreSuggestion reads for an account; `_fid`
// is what sets it apart from an ordinary client suggestion.
QVariantMap suggestionDeCompte(const CompteFidelite& c) {
  return {{"client", c.client},  {"tel", c.telephone},    {"_fid", true},
          {"_numero", c.numero}, {"_aUnCode", c.aUnCode}, {"_parrain", c.parrainNom}};
}

// Joins only the parts that exist. An account without telephone, numbered 12, with a code but no
// sponsor, reads "n° 12 · sans parrain"; an ordinary client shows the telephone or nothing.
QString sousTitreSuggestion(const QVariantMap& s) {
  QStringList parts;
  const QString tel = s.value(QStringLiteral("tel")).toString();
  if (!tel.isEmpty()) parts << tel;
  if (s.value(QStringLiteral("_fid")).toBool()) {
    const QString numero = s.value(QStringLiteral("_numero")).toString();
    if (!numero.isEmpty()) parts << QStringLiteral("n° ") + numero;
    if (!s.value(QStringLiteral("_aUnCode")).toBool()) parts << QStringLiteral("sans code");
    if (s.value(QStringLiteral("_parrain")).toString().isEmpty()) parts << QStringLiteral("sans parrain");
  }
  return parts.join(QStringLiteral(" · "));
}

// Puts the accounts first and removes the ordinary suggestions that bear the same name, ignoring
// case and outer spaces: the account "Client A" hides " client a ". The order within each list is
// kept.
QList<QVariantMap> fusionner(const QList<QVariantMap>& comptes, const QList<QVariantMap>& suggestions) {
  QSet<QString> noms;
  for (const QVariantMap& c : comptes)
    noms.insert(c.value(QStringLiteral("client")).toString().trimmed().toLower());
  QList<QVariantMap> r = comptes;
  for (const QVariantMap& s : suggestions)
    if (!noms.contains(s.value(QStringLiteral("client")).toString().trimmed().toLower())) r << s;
  return r;
}

// Looks up accounts for the name field, asking for 12 at most. Outside loyalty or the network it
// answers an empty list without calling the service.
QCoro::Task<QList<QVariantMap>> comptesFidelite(QString texte, bool fideliteClient) {
  QList<QVariantMap> r;
  if (!fideliteClient || !fideliteReseau()) co_return r;
  try {
    const QList<CompteFidelite> comptes = co_await FideliteService::chercher(texte, 12);
    for (const CompteFidelite& c : comptes) r << suggestionDeCompte(c);
  } catch (const std::exception& ex) {
    journal(QStringLiteral("Comptes de fidélité : recherche impossible (") + texteErreur(ex) +
            QLatin1Char(')'));
    // A failed search gives an empty list, so the ordinary suggestions already shown can still be
    // used.
    r.clear();
  }
  co_return r;
}

}  // namespace fideliteVente
