// Hotel invoices: issue per stay and per company, figures per currency, instalments and cancellation.
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <cmath>

#include "auth/permissions_utilisateur.h"
#include "core/bordereau.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/proprietaires.h"
#include "core/reglement_du.h"
#include "core/une_fois.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/tables_hotel.h"

namespace hotelServiceFactures {
namespace {
// The CAST lets a `status` stored as a number or as text compare equal to '0'. A row with another
// `status` does not hold its number.
const QString kSqlNumeroPris = QStringLiteral(
    "SELECT 1 FROM hotel_factures WHERE idm = ? AND numero = ? AND CAST(status AS TEXT) = '0' LIMIT 1");
constexpr qint64 kUnJourSec = 86400;
// For stays whose local id is already in hand, read straight from the table.
const QString kSqlConsosParId = QStringLiteral(
    "SELECT * FROM hotel_consommations WHERE idm = ? AND id_sejour = ? AND status = '0' ORDER BY id DESC");
}  // namespace
}  // namespace hotelServiceFactures

namespace hotelServiceFactures {
namespace {
// Holds the replaceable draw of number digits. It is empty until `_setTirageNumero` fills it, and
// the static local is created at first use.
std::function<QString()>& tirage() {
  static std::function<QString()> t;
  return t;
}

}  // namespace
}  // namespace hotelServiceFactures

// Outside the anonymous namespace: coroutine frames hold these.
namespace hotelServiceFactures {
// Amounts are signed: charges are positive; deposits, discounts and what is already paid are
// negative. The lines of one currency add up to what the invoice asks in it, which
// `totauxFactureParDevise` relies on.
struct LigneFacture {
  QString libelle;
  double montant;
  QString devise;
};
}  // namespace hotelServiceFactures

namespace hotelServiceFactures {
namespace {
// A quantity in a line label: the labels are stored in the invoice and sent with it, in the writing
// every device gives them (whole without decimals, else one decimal after a point).
QString qteLibelle(double x) {
  if (!std::isfinite(x)) return montants::formatQuantiteFr(0);
  // 2.0 is passed on as 2, and 1.25 as 1.3, a half being rounded away from zero.
  return montants::formatQuantiteFr(x == std::trunc(x) ? x : std::round(x * 10) / 10);
}

// `lignesDe` and `totauxFactureParDevise` read these three keys back, so renaming one breaks the
// invoices already stored.
QString jsonLignes(const QList<LigneFacture>& lignes) {
  EcrivainJson j;
  j.debutTableau();
  for (const LigneFacture& l : lignes)
    j.debutObjet()
        .cle(u"libelle")
        .chaine(l.libelle)
        .cle(u"montant")
        .reel(l.montant)
        .cle(u"devise")
        .chaine(l.devise)
        .finObjet();
  j.finTableau();
  return QString::fromUtf8(j.texte());
}

// Must follow the same rule as `activiteDepuis`, or the label would show another count than the
// client file.
double unites(const Row& sejour, const Row& config) {
  if (enTexte::champ(sejour, "statut") == QLatin1String("cloture"))
    return lecteurNombre::champ(sejour, "nb_unites");
  return hotelCalculs::unitesFacturees(sejour, config, horloge::maintenant());
}

// " x<qte>" and, when it shows, " · <date>".
QString suiteConso(const Row& c) {
  const QVariant q = c.value(QStringLiteral("qte"));
  // An absent quantity counts as one; a stored zero stays zero and is written " x0".
  const double qte = q.isNull() || !q.isValid() ? 1.0 : hotelCalculs::nombre(q);
  QString t = QStringLiteral(" x") + qteLibelle(qte);
  if (const QString d = hotelCalculs::fmtDateConso(c.value(QStringLiteral("date_conso"))); !d.isEmpty())
    t += QStringLiteral(" · ") + d;
  return t;
}

// The form of "save_facture": every value as text, absent ones as their defaults.
ChampsFormulaire champsFacture(const Row& f) {
  // The defaults are texts used as they stand, while a present number goes through
  // `enTexte::decimal`.
  const auto reel = [&f](const char* cle, const QString& defaut) {
    const QVariant v = f.value(QLatin1String(cle));
    return v.isNull() || !v.isValid() ? defaut : enTexte::decimal(hotelCalculs::nombre(v));
  };
  const auto txt = [&f](const char* cle, const QString& defaut = {}) {
    const QVariant v = f.value(QLatin1String(cle));
    return v.isNull() || !v.isValid() ? defaut : enTexte::valeur(v);
  };
  // A company invoice has no `sejour_iu` and a stay's invoice no period: these fields are still
  // sent, empty.
  return {{QStringLiteral("iu"), txt("iu")},
          {QStringLiteral("numero"), txt("numero")},
          {QStringLiteral("sejour_iu"), txt("sejour_iu")},
          {QStringLiteral("type"), txt("type", QStringLiteral("chambre"))},
          {QStringLiteral("client_nom"), txt("client_nom")},
          {QStringLiteral("societe"), txt("societe")},
          {QStringLiteral("lignes_json"), txt("lignes_json", QStringLiteral("[]"))},
          {QStringLiteral("montant_total"), reel("montant_total", QStringLiteral("0.0"))},
          {QStringLiteral("remise"), reel("remise", QStringLiteral("0"))},
          {QStringLiteral("devise"), txt("devise", QStringLiteral("FC"))},
          {QStringLiteral("periode_debut"), txt("periode_debut")},
          {QStringLiteral("periode_fin"), txt("periode_fin")}};
}
// The local row of an issued invoice: nothing collected yet, the whole total due.
Row ligneFacture(const Row& f, const QString& idm, const QString& idSuc) {
  const QString maintenant = hotelCalculs::ecrireDate(horloge::maintenant());
  // A null counts as absent, so a company invoice gets `id_sejour` 0 and an empty `sejour_iu`
  // rather than NULL columns.
  const auto ou = [&f](const char* cle, const QVariant& defaut) {
    const QVariant v = f.value(QLatin1String(cle));
    return v.isNull() || !v.isValid() ? defaut : v;
  };
  const double total = hotelCalculs::nombre(f.value(QStringLiteral("montant_total")));
  // "emise" is the first state; `encaisser` and `reglementDepart` move it to "partiel" or "payee",
  // `annulerFacture` to "annulee".
  return HotelService::_nouvelleLigne(
      {{QStringLiteral("iu"), ou("iu", QString())},
       {QStringLiteral("numero"), ou("numero", QString())},
       {QStringLiteral("sejour_iu"), ou("sejour_iu", QString())},
       {QStringLiteral("id_sejour"), ou("id_sejour", 0)},
       {QStringLiteral("id_client"), ou("id_client", 0)},
       {QStringLiteral("type"), ou("type", QStringLiteral("chambre"))},
       {QStringLiteral("client_nom"), ou("client_nom", QString())},
       {QStringLiteral("societe"), ou("societe", QString())},
       {QStringLiteral("lignes_json"), ou("lignes_json", QStringLiteral("[]"))},
       {QStringLiteral("montant_total"), total},
       {QStringLiteral("montant_paye"), 0.0},
       {QStringLiteral("solde"), total},
       {QStringLiteral("remise"), hotelCalculs::nombre(f.value(QStringLiteral("remise")))},
       {QStringLiteral("devise"), ou("devise", QStringLiteral("FC"))},
       {QStringLiteral("statut"), QStringLiteral("emise")},
       {QStringLiteral("date_emission"), maintenant},
       {QStringLiteral("periode_debut"), ou("periode_debut", QString())},
       {QStringLiteral("periode_fin"), ou("periode_fin", QString())}},
      idm, idSuc, maintenant);
}
}  // namespace
}  // namespace hotelServiceFactures

// Replaces the draw used after a clash. The first number tried still comes from the clock, and an
// empty function brings the random draw back.
void HotelService::_setTirageNumero(std::function<QString()> tirage) {
  hotelServiceFactures::tirage() = std::move(tirage);
}

QString HotelService::_numeroFacture() const {
  // The last eight digits of the time in milliseconds times 1000: 1700000012345 becomes
  // 1700000012345000 and gives 12345000. The last three are thus zeros, and the same digits return
  // every 100 seconds.
  QString chiffres = QString::number(horloge::epochMs() * 1000).right(8);
  // Numbers taken from the clock repeat over time; a clash is drawn again.
  for (int essai = 0; essai < 1000; ++essai) {
    const QString numero = QStringLiteral("FH") + chiffres;
    // This reads the local table without waiting, so callers first await `database()`, even
    // online.
    if (DatabaseService::instance().rawQuery(hotelServiceFactures::kSqlNumeroPris, {_idm, numero}).isEmpty())
      return numero;
    // The random number is padded to eight digits, 42 becoming 00000042, so the numbers keep one
    // length.
    chiffres = hotelServiceFactures::tirage()
                   ? hotelServiceFactures::tirage()()
                   : QString::number(QRandomGenerator::global()->bounded(100000000u))
                         .rightJustified(8, QLatin1Char('0'));
  }
  // Reached after a thousand taken numbers; throwing here keeps the invoice from being issued
  // under a number in use.
  throw ErreurMeruva(QStringLiteral("Aucun numéro de facture libre."));
}

// Bills one stay and returns the `iu` of the new invoice. The lines and `total` are built side by
// side: each amount taken off the total also gets a negative line, so a step added to one needs
// its match in the other. The permission for the discount is checked before anything is read.
QCoro::Task<QString> HotelService::genererFactureSejour(Row s, double remise) {
  permissions::exigerRemiseAccordee(remise);
  _ensure();
  // As at check-out: a negative discount would raise the total without a line to show it.
  const double d = std::max(0.0, remise);
  const QString devise = enTexte::champOu(s, "devise", QStringLiteral("FC"));
  const Row config = co_await getConfig();
  const double chambre = hotelCalculs::montantChambre(s, config, horloge::maintenant());
  const Rows consos = co_await getConsommations(enTexte::champ(s, "iu"));
  QList<hotelServiceFactures::LigneFacture> lignes{
      {QStringLiteral("Chambre ") + enTexte::champ(s, "chambre_numero") + QStringLiteral(" · ") +
           hotelServiceFactures::qteLibelle(hotelServiceFactures::unites(s, config)) + QLatin1Char(' ') +
           libellesCodes::libelleCode(enTexte::champOu(s, "mode_tarif", QStringLiteral("nuitee"))),
       chambre, devise}};
  // `k` adds up the unpaid consumptions in the stay's currency. Those in another currency appear
  // as lines only, since `total` is an amount in one currency.
  double k = 0;
  monnaie::Sommes reglees;
  for (const Row& c : consos) {
    const QString dc = enTexte::champOu(c, "devise", devise);
    const double m = lecteurNombre::champ(c, "montant");
    lignes.append({enTexte::champ(c, "libelle") + hotelServiceFactures::suiteConso(c), m, dc});
    // A consumption already paid during the stay is listed, not charged again.
    if (consoReglee(c))
      reglees.ajouter(dc, m);
    else if (dc == devise)
      k += m;
  }
  // Offsets the paid consumptions listed above. With 3000 paid and 2000 unpaid, the lines are
  // +3000, +2000 and -3000, and `k` is 2000: both come to 2000.
  for (const auto& [dr, m] : reglees)
    if (monnaie::positif(m)) lignes.append({QStringLiteral("Consommations déjà réglées"), -m, dr});
  // What an earlier invoice of the stay bills is not billed again: its total and its own discount.
  const FacturesSejourHotel anterieures = co_await facturesDuSejour(enTexte::champ(s, "iu"));
  double dejaFacture = 0;
  for (const Row& e : anterieures.factures) {
    const QString de = enTexte::champOu(e, "devise", QStringLiteral("FC"));
    const QString libelle = QStringLiteral("Déjà facturé (") + enTexte::champ(e, "numero") + QLatin1Char(')');
    for (const auto& [dl, t] : totauxFactureParDevise(e)) {
      // In the invoice's own currency, the discount is added back to the total. An invoice of
      // 10000 less 1000 stores 9000 and 1000 and covers 10000; counting 9000 would bill the
      // discounted 1000 again. For other currencies the sum of the lines is used.
      const double couvert =
          dl == de ? lecteurNombre::champ(e, "montant_total") + lecteurNombre::champ(e, "remise") : t;
      if (!monnaie::positif(couvert)) continue;
      lignes.append({libelle, -couvert, dl});
      // Coverage in another currency shows in the lines alone, as the consumptions in that
      // currency do.
      if (dl == devise) dejaFacture += couvert;
    }
  }
  // Held at zero when earlier invoices cover more than the stay now amounts to.
  double total = monnaie::auMoinsZero(chambre + k - dejaFacture);
  const double acompte = lecteurNombre::champ(s, "acompte");
  // The deposit comes off here even after an earlier invoice, because that invoice's total was
  // already net of it. A room at 50000 with a deposit of 10000 was billed 40000; then 50000 -
  // 40000 - 10000 leaves 0.
  if (monnaie::positif(acompte)) {
    lignes.append({QStringLiteral("Acompte déjà versé (réservation)"), -acompte, devise});
    total = monnaie::auMoinsZero(total - acompte);
  }
  // Paid on the stay beyond its deposit, so not due again on its invoice: at arrival on an open stay,
  // at check-out on one paid then, either on one paid at both.
  const double auDepart = montants::arrondi(lecteurNombre::champ(s, "montant_paye") - std::max(0.0, acompte));
  if (monnaie::positif(auDepart)) {
    const bool arrivee = enTexte::champ(s, "paiement_timing") == QLatin1String("checkin");
    const bool cloture = enTexte::champ(s, "statut") == QLatin1String("cloture");
    const QString libelle = !arrivee  ? QStringLiteral("Encaissé au check-out")
                            : cloture ? QStringLiteral("Déjà encaissé sur le séjour")
                                      : QStringLiteral("Encaissé à l'arrivée");
    lignes.append({libelle, -auDepart, devise});
    total = monnaie::auMoinsZero(total - auDepart);
  }
  // A deposit partly handed back at check-out: what went back is owed on the deposit line again.
  const bool cloture = enTexte::champ(s, "statut") == QLatin1String("cloture");
  // The reverse difference: a deposit of 20000 with 15000 left as paid means 5000 went back. It
  // cannot be positive together with `auDepart`. On a stay still open the gap is not read as a
  // refund.
  const double rendu = montants::arrondi(std::max(0.0, acompte) - lecteurNombre::champ(s, "montant_paye"));
  if (cloture && monnaie::positif(acompte) && monnaie::positif(rendu)) {
    // No more than the deposit itself can be owed again, even if the paid amount is negative.
    const double r = std::min(rendu, acompte);
    lignes.append({QStringLiteral("Remboursé au départ"), r, devise});
    // Worked out afresh from the amounts before any was held at zero. With 18000 to bill, a
    // deposit of 20000 and 5000 handed back, the result is 3000; adding 5000 to a total already
    // raised to 0 would give 5000.
    total = monnaie::auMoinsZero(chambre + k - dejaFacture - acompte + r);
  }
  // The discount takes off what this invoice bills in its currency, never more.
  reglementDu::exigerRemise(d, total, devise);
  total = monnaie::auMoinsZero(montants::arrondi(total - d));
  // Added after the refund line and before the sums below, which must include the discount to tell
  // whether anything is left.
  if (monnaie::positif(d)) lignes.append({QStringLiteral("Remise"), -d, devise});
  // A settled stay gets no invoice of nothing: once closed, something must be left to bill.
  if (cloture || !anterieures.factures.isEmpty()) {
    // An open stay without an earlier invoice skips this test and may get an invoice of zero.
    // Otherwise the other currencies count too: a stay settled in FC with an unpaid 5 USD
    // consumption still gets its invoice.
    bool reste = monnaie::positif(total);
    monnaie::Sommes parDevise;
    for (const hotelServiceFactures::LigneFacture& l : lignes) parDevise.ajouter(l.devise, l.montant);
    for (const auto& [dl, v] : parDevise)
      if (dl != devise && monnaie::positif(v)) reste = true;
    if (!reste)
      throw ErreurMeruva(anterieures.factures.isEmpty()
                             ? QStringLiteral("Ce séjour est réglé : il n'y a rien à facturer.")
                             : QStringLiteral("Ce séjour est déjà entièrement facturé."));
  }
  const QString iu = _iu(QStringLiteral("HFA"));
  // Needed online as well: `_numeroFacture`, called while the row is built, queries the local
  // database.
  co_await DatabaseService::instance().database();
  // `total` and `remise` are stored apart, the total being net of the discount. Later invoices of
  // the stay add the two to learn what this one covered.
  const Row f{{QStringLiteral("iu"), iu},
              {QStringLiteral("numero"), _numeroFacture()},
              {QStringLiteral("sejour_iu"), enTexte::champ(s, "iu")},
              {QStringLiteral("id_sejour"), s.value(QStringLiteral("id")).toLongLong()},
              {QStringLiteral("type"), QStringLiteral("chambre")},
              {QStringLiteral("client_nom"), enTexte::champ(s, "client_nom")},
              {QStringLiteral("societe"), enTexte::champ(s, "societe")},
              {QStringLiteral("lignes_json"), hotelServiceFactures::jsonLignes(lignes)},
              {QStringLiteral("montant_total"), total},
              {QStringLiteral("remise"), d},
              {QStringLiteral("devise"), devise}};
  co_await _insererFacture(f);
  co_return iu;
}

// Gathers the stays of one company that began in the period into a single invoice. It returns no
// value when none is found, which is not an error; otherwise it returns the `iu` of the invoice.
QCoro::Task<std::optional<QString>> HotelService::genererFactureSociete(QDateTime debut, QDateTime fin,
                                                                        QString societe, double remise) {
  permissions::exigerRemiseAccordee(remise);
  _ensure();
  const double d = std::max(0.0, remise);
  // Open stays come before closed ones, and this order matters: the first stay retained gives the
  // invoice its currency.
  Rows tous = co_await getSejours(QStringLiteral("en_cours"));
  tous += co_await getSejours(QStringLiteral("cloture"));
  const QString cle = societe.trimmed().toLower();
  // A day is added so that the last one counts in full: with `fin` at 31 May 00:00, an arrival on
  // 31 May at 18:00 is kept. The bound itself is included.
  const QDateTime borne = fin.addSecs(hotelServiceFactures::kUnJourSec);
  Rows retenus;
  for (const Row& s : tous) {
    if (enTexte::champ(s, "societe").trimmed().toLower() != cle) continue;
    const auto entree = hotelCalculs::lireDate(s.value(QStringLiteral("date_entree")));
    // Unlike in the clients' history, a stay whose arrival cannot be read is left out: nothing
    // places it in the period billed.
    if (!entree || *entree < debut || *entree > borne) continue;
    retenus << s;
  }
  if (retenus.isEmpty()) co_return std::nullopt;
  const QString devise = enTexte::champOu(retenus.first(), "devise", QStringLiteral("FC"));
  const Row config = co_await getConfig();
  const QDateTime maintenant = horloge::maintenant();
  double k = 0;
  monnaie::Sommes acomptes;
  QList<hotelServiceFactures::LigneFacture> lignes;
  for (const Row& s : retenus) {
    const double chambre = hotelCalculs::montantChambre(s, config, maintenant);
    const QString ds = enTexte::champOu(s, "devise", devise);
    // Rooms in another currency are listed but stay out of `k`, which becomes the invoice total.
    if (ds == devise) k += chambre;
    // Deposits are set aside by currency and taken off once, after the loop, not stay by stay.
    if (const double a = lecteurNombre::champ(s, "acompte"); a != 0) acomptes.ajouter(ds, a);
    lignes.append({enTexte::champ(s, "client_nom") + QStringLiteral(" · Ch. ") +
                       enTexte::champ(s, "chambre_numero") + QStringLiteral(" · ") +
                       hotelServiceFactures::qteLibelle(hotelServiceFactures::unites(s, config)) +
                       QLatin1Char(' ') + libellesCodes::libelleCode(enTexte::champ(s, "mode_tarif")),
                   chambre, ds});
    // A local stay row carries its own id: no lookup by `iu` for each of hundreds of stays.
    const qint64 idLocal = s.value(QStringLiteral("id")).toLongLong();
    Rows consos;
    // The direct query is for local rows with an id; online, or without one, the consumptions are
    // asked for by `iu`.
    if (!online() && idLocal > 0)
      consos = DatabaseService::instance().rawQuery(hotelServiceFactures::kSqlConsosParId, {_idm, idLocal});
    else
      consos = co_await getConsommations(enTexte::champ(s, "iu"));
    for (const Row& c : consos) {
      const QString dc = enTexte::champOu(c, "devise", devise);
      const double m = lecteurNombre::champ(c, "montant");
      lignes.append(
          {QStringLiteral("   • ") + enTexte::champ(c, "libelle") + hotelServiceFactures::suiteConso(c), m,
           dc});
      // Same rule as for the rooms: an amount in another currency has its line but no part in the
      // total.
      if (dc == devise) k += m;
    }
  }
  // One deposits line per currency; only the invoice currency's come off its total.
  for (const auto& [da, a] : acomptes)
    if (monnaie::positif(a)) lignes.append({QStringLiteral("Acomptes déjà versés (réservations)"), -a, da});
  // The inner floor keeps a negative sum of deposits from raising the invoice. The outer one stops
  // at zero when deposits exceed the charges: 80000 less 100000 gives 0.
  const double facture = monnaie::auMoinsZero(k - monnaie::auMoinsZero(acomptes.valeur(devise)));
  // The discount is checked against the amount left after deposits, before its line and its
  // subtraction.
  reglementDu::exigerRemise(d, facture, devise);
  if (monnaie::positif(d)) lignes.append({QStringLiteral("Remise"), -d, devise});
  const double total = monnaie::auMoinsZero(montants::arrondi(facture - d));
  const QString iu = _iu(QStringLiteral("HFA"));
  co_await DatabaseService::instance().database();
  // There is no `sejour_iu` or `id_sejour`, as several stays are billed; `type` and the period
  // tell it apart from a stay's invoice.
  const Row f{{QStringLiteral("iu"), iu},
              {QStringLiteral("numero"), _numeroFacture()},
              {QStringLiteral("type"), QStringLiteral("consolidee")},
              {QStringLiteral("client_nom"), societe},
              {QStringLiteral("societe"), societe},
              {QStringLiteral("lignes_json"), hotelServiceFactures::jsonLignes(lignes)},
              {QStringLiteral("montant_total"), total},
              {QStringLiteral("remise"), d},
              {QStringLiteral("devise"), devise},
              {QStringLiteral("periode_debut"), hotelCalculs::ecrireDate(debut)},
              {QStringLiteral("periode_fin"), hotelCalculs::ecrireDate(fin)}};
  co_await _insererFacture(f);
  co_return iu;
}

// Last step of both kinds of invoice. Online, the form is posted and no local row is written here;
// otherwise `ligneFacture` completes the row with its opening state.
QCoro::Task<> HotelService::_insererFacture(Row f) {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("save_facture"));
    c.append(hotelServiceFactures::champsFacture(f));
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().insert(tablesHotel::kFactures,
                                     hotelServiceFactures::ligneFacture(f, _idm, _idSuc), Conflit::Replace);
}

// ---- figures and collection ------------------------------------------------------------------------

QList<QPair<QString, double>> HotelService::totauxFactureParDevise(const Row& f) {
  const QString devise = enTexte::champOu(f, "devise", QStringLiteral("FC"));
  monnaie::Sommes totaux;
  // A text that is not valid JSON gives a document that is not an array: no line is read and the
  // stored total serves below.
  const QJsonDocument doc =
      QJsonDocument::fromJson(enTexte::champOu(f, "lignes_json", QStringLiteral("[]")).toUtf8());
  if (doc.isArray())
    for (const QJsonValue& v : doc.array()) {
      if (!v.isObject()) continue;
      const Row l = v.toObject().toVariantMap();
      // A line without a currency is in the invoice's own.
      totaux.ajouter(enTexte::champOu(l, "devise", devise), lecteurNombre::champ(l, "montant"));
    }
  // Without usable lines the invoice still has a total, in its own currency, so balances can be
  // computed.
  if (totaux.vide()) totaux.ajouter(devise, lecteurNombre::champ(f, "montant_total"));
  return totaux.liste();
}

namespace hotelServiceFactures {
namespace {
// Adds up instalments by currency; one without a currency counts in `devise`, which callers set to
// the invoice's own.
monnaie::Sommes payes(const Rows& paiements, const QString& devise) {
  monnaie::Sommes p;
  for (const Row& r : paiements)
    p.ajouter(enTexte::champOu(r, "devise", devise), lecteurNombre::champ(r, "montant"));
  return p;
}
}  // namespace
}  // namespace hotelServiceFactures

// Gives, by currency, what the invoice asks, what was paid and what remains. A payment in one
// currency is not converted to settle another.
QCoro::Task<SoldesFactureHotel> HotelService::soldesFacture(Row f) {
  const Rows paiements = co_await getPaiements(enTexte::champ(f, "iu"));
  SoldesFactureHotel r;
  r.totaux = totauxFactureParDevise(f);
  const monnaie::Sommes payes =
      hotelServiceFactures::payes(paiements, enTexte::champOu(f, "devise", QStringLiteral("FC")));
  r.payes = payes.liste();
  r.soldes = monnaie::Sommes(r.totaux).restes(payes).liste();
  co_return r;
}

// Lists the stays for which an invoice can still be issued: those never billed, unless closed and
// settled, and those owing more than their invoices already claim.
QCoro::Task<Rows> HotelService::sejoursAFacturer() {
  _ensure();
  Rows tous = co_await getSejours(QStringLiteral("en_cours"));
  tous += co_await getSejours(QStringLiteral("cloture"));
  // The invoices, payments and dues of all the stays are obtained in one call, so the loop below
  // waits on nothing.
  const ComptesSejoursHotel comptes = co_await dusSejours(tous);
  Rows r;
  for (const Row& s : tous) {
    const Rows factures = comptes.factures.value(enTexte::champ(s, "iu"));
    // A closed stay that owes nothing is settled: there is nothing left to bill.
    if (factures.isEmpty()) {
      // A stay still open and never billed is listed whatever it owes.
      if (enTexte::champ(s, "statut") != QLatin1String("cloture") || !comptes.du(s).resteParDevise.isEmpty())
        r << s;
      continue;
    }
    // What the stay's invoices still leave to pay, by currency. That part of the debt is already
    // billed and must not put the stay back on the list.
    monnaie::Sommes ouvert;
    for (const Row& f : factures) {
      const monnaie::Sommes payes =
          hotelServiceFactures::payes(comptes.paiements.value(enTexte::champ(f, "iu")),
                                      enTexte::champOu(f, "devise", QStringLiteral("FC")));
      ouvert.ajouter(monnaie::Sommes(totauxFactureParDevise(f)).restes(payes));
    }
    const DuSejourHotel du = comptes.du(s);
    // If the stay owes 34000 and its invoices have 30000 open, 4000 is unbilled and the stay is
    // listed; at 30000 and 30000 it is not. One currency is enough, and the break keeps a stay
    // from being added twice.
    for (const auto& [d, v] : du.resteParDevise)
      if (monnaie::positif(montants::arrondi(v - ouvert.valeur(d)))) {
        r << s;
        break;
      }
  }
  co_return r;
}

// Records one instalment on an invoice. The amounts are checked and the resulting state worked out
// first, for both paths; then it is posted online, or written locally in one transaction.
QCoro::Task<> HotelService::encaisser(QString devise, Row f, QString mode, QString note, QString numBordereau,
                                      double montant) {
  _ensure();
  const QString c = enTexte::champOu(f, "devise", QStringLiteral("FC"));
  // Without a currency, the payment is in the invoice's own.
  if (devise.isEmpty()) devise = c;
  const QString iuFacture = enTexte::champ(f, "iu");
  const Rows paiements = co_await getPaiements(iuFacture);
  const monnaie::Sommes totaux(totauxFactureParDevise(f));
  monnaie::Sommes payes = hotelServiceFactures::payes(paiements, c);
  // An instalment settles what is due in its currency, never more: a surplus would be money the
  // invoice cannot account for.
  const double du = monnaie::reste(totaux.valeur(devise), payes.valeur(devise));
  if (!monnaie::positif(montant))
    throw ErreurMeruva(QStringLiteral("Montant reçu : un paiement doit être supérieur à 0."));
  reglementDu::verifier(montant, du, devise, reglementDu::Exces::refuse);
  // The new instalment is counted from here on, so the status, paid amount and balance below
  // describe the invoice after it.
  payes.ajouter(devise, montant);
  // Settled means settled in every currency: with the FC part paid and 10 USD open, the invoice is
  // "partiel".
  bool toutPaye = true;
  for (const auto& [d, t] : totaux)
    if (monnaie::positif(monnaie::reste(t, payes.valeur(d)))) toutPaye = false;
  const QString statut = toutPaye ? QStringLiteral("payee") : QStringLiteral("partiel");
  // The paid amount and balance are kept in the invoice's currency. An instalment in USD on an
  // invoice in FC leaves both unchanged, yet may change the status.
  const double paye = payes.valeur(c);
  const double solde = monnaie::reste(totaux.valeur(c), paye);
  const QString iu = _iu(QStringLiteral("HPA"));
  if (online()) {
    ChampsFormulaire champs = _base(QStringLiteral("encaisser_facture"));
    champs.append({{QStringLiteral("iu"), iu},
                   {QStringLiteral("iu_facture"), iuFacture},
                   {QStringLiteral("montant"), enTexte::decimal(montant)},
                   {QStringLiteral("devise"), devise},
                   {QStringLiteral("mode_paiement"), mode},
                   {QStringLiteral("note"), note},
                   {QStringLiteral("montant_paye"), enTexte::decimal(paye)},
                   {QStringLiteral("solde"), enTexte::decimal(solde)},
                   {QStringLiteral("statut"), statut},
                   {QStringLiteral("user"), _user}});
    // The field is sent only when a number remains after `Bordereau::propre`.
    if (const QString b = Bordereau::propre(numBordereau); !b.isEmpty())
      champs.append({QStringLiteral("num_bordereau"), b});
    // The route tells another device settling the same invoice where and by whom it was settled.
    uneFois::signer(champs);
    co_await _post(champs);
    co_return;
  }
  // The instalment that settles the invoice is taken from the server: another device may be settling it.
  QList<uneFois::Demande> prise;
  if (toutPaye)
    prise << uneFois::Demande{uneFois::kSoldeFactureHotel,    {iuFacture}, iu, iuFacture, montant, devise,
                              enTexte::champ(f, "client_nom")};
  // A partial instalment makes no request and keeps this value.
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  if (!prise.isEmpty()) issue = co_await uneFois::prendre(prise.first());
  // Created before the writes, so that an exception in them leaves the method without reaching
  // `rendu.fait()`.
  uneFois::RenduSiEchec rendu(issue, prise);
  co_await DatabaseService::instance().database();
  // One reading of the clock dates both the payment and its row.
  const QString maintenant = hotelCalculs::ecrireDate(horloge::maintenant());
  Row ligne = _nouvelleLigne({{QStringLiteral("iu"), iu},
                              {QStringLiteral("id_facture"), _idLocal(tablesHotel::kFactures, iuFacture)},
                              {QStringLiteral("iu_facture"), iuFacture},
                              {QStringLiteral("montant"), montant},
                              {QStringLiteral("devise"), devise},
                              {QStringLiteral("mode_paiement"), mode},
                              {QStringLiteral("date_paiement"), maintenant},
                              {QStringLiteral("user"), _user},
                              {QStringLiteral("note"), note}},
                             _idm, _idSuc, maintenant);
  Bordereau::poser(ligne, numBordereau);
  // The settling instalment is the settlement's event: another device's settlement refuses it whole.
  if (toutPaye) ligne.insert(QLatin1String(evenementRefuse::kColonne), iu);
  const QString idm = _idm;
  // The instalment and the invoice it settles go together or not at all.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().transaction([&](Executor& ex) {
    // Read again inside the write: the invoice may have been settled since it was drawn.
    const Rows actuelle = ex.rawQuery(
        QStringLiteral("SELECT statut FROM hotel_factures WHERE iu = ? AND idm = ?"), {iuFacture, idm});
    // The invoice in `f` may be old, and the method has waited several times since it was called,
    // so the stored status decides. Without a local row the text is empty and passes both tests.
    const QString avant = actuelle.isEmpty() ? QString() : enTexte::champ(actuelle.first(), "statut");
    if (avant == QLatin1String("payee"))
      throw ErreurMeruva(QStringLiteral("Facture déjà réglée : rouvrez-la pour voir ses paiements."));
    if (avant == QLatin1String("annulee")) throw ErreurMeruva(QStringLiteral("Facture annulée."));
    // Comes after the two refusals; as they throw, a settled or cancelled invoice gets no payment.
    ex.insert(tablesHotel::kPaiements, ligne, Conflit::Replace);
    Row maj{{QStringLiteral("montant_paye"), paye},
            {QStringLiteral("solde"), solde},
            {QStringLiteral("statut"), statut},
            {QStringLiteral("etat"), QStringLiteral("no")}};
    // The settling instalment's `iu` goes on the invoice and, in the event column, on the payment
    // too, so the two can be matched.
    if (toutPaye) {
      maj.insert(QStringLiteral("iu_reglement"), iu);
      maj.insert(QLatin1String(evenementRefuse::kColonne), iu);
    }
    ex.update(tablesHotel::kFactures, DatabaseService::filtrerColonnes(ex, tablesHotel::kFactures, maj),
              QStringLiteral("iu = ? AND idm = ?"), {iuFacture, idm});
  });
  // Reached only when the transaction has gone through.
  rendu.fait();
}

namespace hotelServiceFactures {
namespace {
// The reverse of `jsonLignes`, for an invoice that gets one more line. Text that is not a JSON
// array gives no lines, and an entry that is not an object is skipped. Only the label, amount and
// currency survive the round trip.
QList<LigneFacture> lignesDe(const Row& f) {
  QList<LigneFacture> lignes;
  const QString devise = enTexte::champOu(f, "devise", QStringLiteral("FC"));
  const QJsonDocument doc =
      QJsonDocument::fromJson(enTexte::champOu(f, "lignes_json", QStringLiteral("[]")).toUtf8());
  for (const QJsonValue& v : doc.array()) {
    if (!v.isObject()) continue;
    const Row l = v.toObject().toVariantMap();
    lignes.append({enTexte::champ(l, "libelle"), lecteurNombre::champ(l, "montant"),
                   enTexte::champOu(l, "devise", devise)});
  }
  return lignes;
}
}  // namespace
}  // namespace hotelServiceFactures

// Spreads the discount and the money of a check-out over the stay's invoices. Nothing is written
// here: it returns the invoice changes and payment rows to store, with whatever discount and money
// the invoices could not absorb.
HotelService::ReglementDepartHotel HotelService::reglementDepart(const FacturesSejourHotel& fs,
                                                                 const QString& devise, double remise,
                                                                 QList<QPair<QString, double>> encaisse,
                                                                 const QString& mode,
                                                                 const QString& numBordereau) const {
  ReglementDepartHotel r;
  // A negative discount counts as none.
  r.remiseRestante = monnaie::auMoinsZero(remise);
  monnaie::Sommes restant;
  // Zero and negative amounts are dropped, so each entry left has money to spread.
  for (const auto& [d, v] : encaisse)
    if (monnaie::positif(v)) restant.ajouter(d, v);
  r.encaisseRestant = restant.liste();
  const QString maintenant = hotelCalculs::ecrireDate(horloge::maintenant());
  // The invoices come newest first.
  for (auto it = fs.factures.crbegin(); it != fs.factures.crend(); ++it) {
    const Row& f = *it;
    const QString df = enTexte::champOu(f, "devise", QStringLiteral("FC"));
    const QString iuFacture = enTexte::champ(f, "iu");
    // `fs.paiements` mixes the payments of all the stay's invoices; those of this one are picked
    // out by `iu_facture`.
    Rows siens;
    for (const Row& p : fs.paiements)
      if (enTexte::champ(p, "iu_facture") == iuFacture) siens << p;
    monnaie::Sommes totaux(totauxFactureParDevise(f));
    monnaie::Sommes payes = hotelServiceFactures::payes(siens, df);
    // Holds only the columns to change, with the `iu` that names the row; it is kept at the end if
    // something changed. The reverse walk means the oldest invoice is served first.
    Row maj{{QStringLiteral("iu"), f.value(QStringLiteral("iu"))},
            {QStringLiteral("etat"), QStringLiteral("no")}};
    // The discount is the stay's currency and only an invoice in it takes it.
    const auto ouvert = [&](const QString& d) { return monnaie::reste(totaux.valeur(d), payes.valeur(d)); };
    // `ouvert` refers to `totaux` and `payes` themselves, so each call sees the discount and
    // payments applied so far.
    bool change = false;
    if (df == devise) {
      // The discount goes before the money. With 10000 open, a discount of 2000 and 9000 received,
      // the discount leaves 8000, the payment takes 8000, and 1000 goes on to the next invoice.
      const double rem = std::min(r.remiseRestante, ouvert(devise));
      if (monnaie::positif(rem)) {
        QList<hotelServiceFactures::LigneFacture> lignes = hotelServiceFactures::lignesDe(f);
        lignes.append({QStringLiteral("Remise au départ"), -rem, devise});
        maj.insert(QStringLiteral("lignes_json"), hotelServiceFactures::jsonLignes(lignes));
        maj.insert(QStringLiteral("remise"), montants::arrondi(lecteurNombre::champ(f, "remise") + rem));
        // The total falls by what `remise` rises, so their sum does not change as long as the
        // total stays above zero. `genererFactureSejour` uses that sum as the amount already
        // billed.
        maj.insert(QStringLiteral("montant_total"),
                   monnaie::auMoinsZero(montants::arrondi(lecteurNombre::champ(f, "montant_total") - rem)));
        // Lowers the working total as well; otherwise `ouvert` would still ask for the discounted
        // part and take money for it.
        totaux.ajouter(devise, -rem);
        r.remiseRestante = montants::arrondi(r.remiseRestante - rem);
        change = true;
      }
    }
    QString dernierPaiement;
    // Marks where this invoice's payments begin in the shared list, for the loop that stamps them
    // below.
    const qsizetype premierPaiement = r.paiements.size();
    // The entries are taken by reference: what is used here is gone when the next invoice is
    // reached.
    for (auto& [d, disponible] : r.encaisseRestant) {
      const double m = std::min(disponible, ouvert(d));
      if (!monnaie::positif(m)) continue;
      // Each currency gets its own payment with its own `iu`; the last one made will name the
      // settlement.
      dernierPaiement = _iu(QStringLiteral("HPA"));
      Row ligne = _nouvelleLigne({{QStringLiteral("iu"), dernierPaiement},
                                  {QStringLiteral("id_facture"), f.value(QStringLiteral("id")).toLongLong()},
                                  {QStringLiteral("iu_facture"), iuFacture},
                                  {QStringLiteral("montant"), m},
                                  {QStringLiteral("devise"), d},
                                  {QStringLiteral("mode_paiement"), mode},
                                  {QStringLiteral("date_paiement"), maintenant},
                                  {QStringLiteral("user"), _user},
                                  {QStringLiteral("note"), QStringLiteral("Encaissé au check-out")}},
                                 _idm, _idSuc, maintenant);
      Bordereau::poser(ligne, numBordereau);
      r.paiements << ligne;
      payes.ajouter(d, m);
      // Rounded after the subtraction, so that no tiny remainder is carried to the next invoice.
      disponible = montants::arrondi(disponible - m);
      change = true;
    }
    // An invoice that took neither discount nor money is left out, and its row stays untouched.
    if (!change) continue;
    bool toutPaye = true;
    for (const auto& [d, t] : totaux)
      if (monnaie::positif(ouvert(d))) toutPaye = false;
    const double paye = payes.valeur(df);
    // The paid amount and balance are in the invoice's currency, as in `encaisser`, while the
    // status looks at all its currencies.
    maj.insert(QStringLiteral("montant_paye"), paye);
    maj.insert(QStringLiteral("solde"), ouvert(df));
    // The discount alone can bring an invoice to "payee". There is then no payment to name, and
    // `iu_reglement` is not set.
    maj.insert(QStringLiteral("statut"), toutPaye ? QStringLiteral("payee") : QStringLiteral("partiel"));
    // The instalment that settled it names the settlement, as the invoices screen's does.
    if (toutPaye && !dernierPaiement.isEmpty()) {
      maj.insert(QStringLiteral("iu_reglement"), dernierPaiement);
      // Its instalments of this check-out, in every currency, fall with it.
      maj.insert(QLatin1String(evenementRefuse::kColonne), dernierPaiement);
      // Starting at `premierPaiement` leaves alone the payments made for the invoices handled
      // before this one.
      for (qsizetype i = premierPaiement; i < r.paiements.size(); ++i)
        r.paiements[i].insert(QLatin1String(evenementRefuse::kColonne), dernierPaiement);
    }
    r.factures << maj;
  }
  return r;
}

// Changes the status alone: the invoice row, its lines and its recorded payments remain. On the
// local path, `encaisser` then refuses any further instalment on it.
QCoro::Task<> HotelService::annulerFacture(QString iu) {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("annuler_facture"));
    c.append({QStringLiteral("iu"), iu});
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  // The match on `_idm` as well as `iu` keeps the change to the current owner's rows; if none
  // matches, nothing changes.
  DatabaseService::instance().update(
      tablesHotel::kFactures,
      {{QStringLiteral("statut"), QStringLiteral("annulee")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("iu = ? AND idm = ?"), {iu, _idm});
}
